/*
 * Turns the messages heard through the server's tap into replies. Profile requests are answered at
 * once from the given profiles, then from the crowd and the race field. A riding state first
 * updates its sender's entry, and only then may bring a connected peer the ranked list and the
 * leaders drawn from it. The mutex covers the stored entries, settings and counters; replies are
 * sent after it is released.
 */
#include "local/realtime/NearbyBoard.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "local/servers/realtime/LocalCrowd.h"
#include "local/servers/realtime/LocalRaceField.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::testing {

namespace {
using quorinnet::Message;
constexpr int64_t kForgetMs = 5000;  // a rider silent this long leaves the board
}  // namespace

NearbyBoard::NearbyBoard(LocalRealtimeServer& server) : server_(server) {
  server_.SetTap([this](int peer, int32_t msgno, const std::vector<uint8_t>& payload) { OnMessage(peer, msgno, payload); });
}

// The tap's lambda holds this board's address, so it is taken off before the members go. The
// server must outlive the board.
NearbyBoard::~NearbyBoard() { server_.SetTap(nullptr); }

void NearbyBoard::SetProfile(uint32_t id, const std::string& name, float weightKg) {
  std::lock_guard lock(m_);
  profiles_[id] = {name, weightKg};
}

void NearbyBoard::SetSilent(bool silent) {
  std::lock_guard lock(m_);
  silent_ = silent;
}

void NearbyBoard::SetSkip(std::function<bool(const std::vector<uint8_t>&)> skip) {
  std::lock_guard lock(m_);
  skip_ = std::move(skip);
}

size_t NearbyBoard::ListsSent() const {
  std::lock_guard lock(m_);
  return lists_;
}

size_t NearbyBoard::ProfileReplies() const {
  std::lock_guard lock(m_);
  return profileReplies_;
}

proto::MsgUserPositionsMessage NearbyBoard::LastList() const {
  std::lock_guard lock(m_);
  return last_;
}

// Reads riders_ without locking, so the caller must hold m_; locking here again would deadlock, as
// std::mutex is not recursive.
proto::MsgUserPositionsMessage NearbyBoard::ListAt(int64_t serverMs,
                                                   const std::vector<proto::MsgUserPositionMessage>& field) const {
  std::vector<Rider> fieldRiders;
  for (const auto& e : field) fieldRiders.push_back({e, serverMs});
  std::vector<const Rider*> order;
  for (auto& [id, r] : riders_)
    if (serverMs - r.serverMs <= kForgetMs) order.push_back(&r);
  // Pointers are taken only now that fieldRiders is full; growing the vector afterwards would
  // leave them dangling.
  for (const Rider& r : fieldRiders) order.push_back(&r);
  // Farthest first, and the lower id first on equal distance, so that ties keep the same order
  // from one list to the next.
  std::stable_sort(order.begin(), order.end(), [](const Rider* a, const Rider* b) {
    if (a->entry.totaldistance() != b->entry.totaldistance()) return a->entry.totaldistance() > b->entry.totaldistance();
    return a->entry.id() < b->entry.id();
  });
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(static_cast<uint32_t>(serverMs / 1000));
  for (const Rider* r : order) *list.add_positions() = r->entry;
  list.set_onlineusersnum(static_cast<uint32_t>(order.size()));
  return list;
}

void NearbyBoard::OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
  if (msgno == Message::MSG_REQUEST_PROFILE && peer > 0) {
    // With exceptions turned off, unreadable text gives a discarded value, which is not an object
    // and so ends at the next line.
    auto req = nlohmann::json::parse(payload.begin(), payload.end(), nullptr, false);
    if (!req.is_object() || !req.contains("uids") || !req["uids"].is_array()) return;
    proto::Profiles reply;
    auto crowd = server_.Crowd();  // the scripted crowd's riders have profiles of their own
    auto field = server_.RaceField();  // and so have a race's riders
    {
      std::lock_guard lock(m_);
      for (auto& uid : req["uids"]) {
        // Negative numbers, fractions and strings are passed over without spoiling the rest of the
        // request.
        if (!uid.is_number_unsigned()) continue;
        auto it = profiles_.find(uid.get<uint32_t>());
        if (it == profiles_.end()) {
          // Reached only when the board has no profile for the id, so a given profile wins over
          // the crowd's, and the crowd's over the race field's. An id unknown to all three adds
          // nothing.
          if (auto p = crowd ? crowd->ProfileOf(uid.get<uint32_t>()) : std::nullopt) *reply.add_profiles() = *p;
          else if (auto f = field ? field->ProfileOf(uid.get<uint32_t>()) : std::nullopt) *reply.add_profiles() = *f;
          continue;
        }
        proto::Profile* p = reply.add_profiles();
        p->set_id(it->first);
        p->set_username(it->second.name);
        p->set_avatar(0);
        p->set_sex(1);
        // Sent in tenths of a kilogram: 71.5 becomes 715.
        p->set_weight(static_cast<int32_t>(it->second.weight * 10));
        p->set_height(1800);
        p->set_platform(0);
      }
      // No reply at all, rather than an empty one, when none of the ids is known.
      if (reply.profiles_size() == 0) return;
      ++profileReplies_;
    }
    server_.SendTo(peer, Message::MSG_REQUEST_PROFILE, reply.SerializeAsString());
    return;
  }
  if (msgno != Message::MSG_RIDING_INFO_SYNC) return;
  proto::MsgRidingState st;
  if (!proto::ParseRidingState(payload.data(), payload.size(), st)) return;
  int64_t ms = proto::GetServerTime(st);
  proto::MsgUserPositionsMessage list, leaders;
  proto::MsgTopRankMessage top;
  // A scripted crowd that tells its listener who is near leaves the lists to the crowd.
  auto crowd = server_.Crowd();
  // This holds back only the lists; the state is still stored below, so other riders see this one.
  bool crowdLists = peer > 0 && crowd && crowd->plan().sendsNearby && crowd->Answers(st.id());
  // A rider of a race has the race's riders on its lists.
  auto field = server_.RaceField();
  const std::vector<proto::MsgUserPositionMessage> fieldEntries =
      peer > 0 && field && field->Answers(st) ? field->EntriesAt(ms) : std::vector<proto::MsgUserPositionMessage>{};
  {
    std::lock_guard lock(m_);
    // Stored before any of the checks that may return, so the board stays current through silence,
    // skipped states and the states of peer 0.
    Rider& r = riders_[st.id()];
    r.serverMs = ms;
    r.entry.set_id(st.id());
    r.entry.set_totaldistance(st.totaldistance());
    r.entry.set_power(st.power());
    r.entry.set_speed(st.speed());
    r.entry.set_roadno(st.roadno());
    r.entry.set_ridingtime(st.ridingtime());
    // Integer division drops the remainder: 1250 becomes 12.
    r.entry.set_distance(st.distance() / 100);
    r.entry.set_symbol(st.symbol());
    *r.entry.mutable_position() = st.position();
    // A client's state of a new server second gets that second's lists.
    if (peer == 0 || silent_ || crowdLists || ms / 1000 <= lastSecond_[peer]) return;
    // Runs under m_, so the predicate must not call this board's public methods. It comes before
    // the second is marked as used, so a skipped state does not cost the peer that second's list.
    if (skip_ && skip_(payload)) return;
    // A peer not seen before starts at 0, so its first list needs a server time of at least 1000
    // ms. A state from an earlier second than the last list gets nothing.
    lastSecond_[peer] = ms / 1000;
    list = ListAt(ms, fieldEntries);
    last_ = list;
    ++lists_;
    top.set_servertimesec(list.servertimesec());
    for (int i = 0; i < list.positions_size() && i < 3; ++i) *top.add_thirdranks() = list.positions(i);
    top.mutable_myrank()->set_id(st.id());
    // The sender was stored above with this same ms, so it is within the time limit and on the
    // list. Index 1 gives rank 2.
    for (int i = 0; i < list.positions_size(); ++i)
      if (list.positions(i).id() == st.id()) top.mutable_myrank()->set_rank(static_cast<uint32_t>(i + 1));
  }
  server_.SendTo(peer, Message::MSG_NEAR_BY_PLAYER, list.SerializeAsString());
  server_.SendTo(peer, Message::MSG_TOP_RANK, top.SerializeAsString());
}

}  // namespace quorin::testing
