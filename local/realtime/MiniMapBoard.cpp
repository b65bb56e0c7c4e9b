/*
 * Keeps the latest position and server time of each rider heard through the server's tap, and
 * builds a report from them when a connected peer's own state opens a new server second. Time
 * comes from the states, not from the machine's clock. One mutex guards the shared maps and the
 * last report, and the send waits until it is released.
 */
#include "local/realtime/MiniMapBoard.h"

#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::testing {
namespace {
using quorinnet::Message;
constexpr int64_t kForgetMs = 3000;  // a rider silent this long is left out of the report
}  // namespace

MiniMapBoard::MiniMapBoard(LocalRealtimeServer& server) : server_(server) {
  tap_ = server_.AddTap([this](int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
    OnMessage(peer, msgno, payload);
  });
}

MiniMapBoard::~MiniMapBoard() { server_.RemoveTap(tap_); }

void MiniMapBoard::SetSilent(uint32_t id, bool silent) {
  std::lock_guard lock(m_);
  if (silent) silent_.insert(id);
  else silent_.erase(id);
}

size_t MiniMapBoard::ReportsSent() const {
  std::lock_guard lock(m_);
  return reports_;
}

proto::MsgUserMiniMapMessage MiniMapBoard::LastReport() const {
  std::lock_guard lock(m_);
  return last_;
}

void MiniMapBoard::OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
  if (msgno != Message::MSG_RIDING_INFO_SYNC) return;
  proto::MsgRidingState st;
  if (!proto::ParseRidingState(payload.data(), payload.size(), st)) return;
  const int64_t ms = proto::GetServerTime(st);
  proto::MsgUserMiniMapMessage report;
  {
    std::lock_guard lock(m_);
    // Dropped before it is stored, so a silent rider's own state brings it no report either.
    if (silent_.count(st.id())) return;
    Rider& r = riders_[st.id()];
    r.serverMs = ms;
    r.x = st.position().x();
    r.z = st.position().z();
    // A client's state of a new server second gets that second's report.
    if (peer <= 0) return;
    // States at 10'100 and 10'600 both fall in second 10 and share one report; 11'000 brings the
    // next.
    int64_t second = ms / 1000;
    auto last = lastSecond_.find(peer);
    if (last != lastSecond_.end() && last->second == second) return;
    lastSecond_[peer] = second;
    report.set_servertimesec(static_cast<uint32_t>(second));
    for (auto& [id, rider] : riders_) {
      // With ms at 13'000, a rider last heard at 10'000 still counts and one at 9'999 does not. It
      // stays in riders_ and reappears with its next state.
      if (silent_.count(id) || ms - rider.serverMs > kForgetMs) continue;
      auto* e = report.add_positions();
      e->set_id(id);
      e->set_x(rider.x);
      e->set_z(rider.z);
    }
    ++reports_;
    last_ = report;
  }
  server_.SendTo(peer, Message::MSG_MAP_BIKE_ICONS, report.SerializeAsString());
}

}  // namespace quorin::testing
