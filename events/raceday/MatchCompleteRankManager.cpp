/*
 * Merges the server's finisher list and single finish messages into one map by uid, and puts
 * provisional riders into a second map for the places after the highest known one. Storing a
 * finisher drops that rider's provisional entry, and each leader update rebuilds the provisional
 * map from nothing. These paths end in Publish, which copies both maps, sorted by rank, to
 * MatchFinishers; the small add, remove and clear methods leave that to their caller. The curve
 * pass reads only the finisher map and fills fitDataManager.
 */
#include "events/raceday/MatchCompleteRankManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "events/store/EventManager.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"

namespace quorin {

MatchCompleteRankManager* MatchCompleteRankManager::Instance() {
  auto* gc = GameController::manager;
  return gc ? gc->Get<MatchCompleteRankManager>() : nullptr;
}

// Each element is stored and published as soon as it passes its checks, so an error return leaves
// the finishers before the bad element in place.
std::string MatchCompleteRankManager::ParseData(const nlohmann::json& list) {
  if (!list.is_array()) return "finishers: not a list";
  for (const auto& e : list) {
    // The object test comes first so that a bare number or text in the list gives an error. Once
    // "uid" has passed, e is known to be an object, which is why the "score" check can call
    // contains directly.
    auto integer = [&e](const char* k) { return e.is_object() && e.contains(k) && e[k].is_number_integer(); };
    auto text = [&e](const char* k) { return e.is_object() && e.contains(k) && e[k].is_string(); };
    if (!integer("uid")) return "finishers: \"uid\" missing or not an integer";
    if (!text("username")) return "finishers: \"username\" missing or not a text";
    if (!e.contains("score") || !e["score"].is_number()) return "finishers: \"score\" missing";
    if (!integer("distance")) return "finishers: \"distance\" missing or not an integer";
    if (!integer("rank")) return "finishers: \"rank\" missing or not an integer";
    if (!text("header")) return "finishers: \"header\" missing or not a text";
    MatchCompleteData d;
    d.uid = e["uid"].get<uint32_t>();
    d.username = e["username"].get<std::string>();
    d.score = e["score"].get<double>();
    // A missing key becomes an engaged empty text, whereas provisional riders leave the optional
    // unset.
    d.key = text("key") ? e["key"].get<std::string>() : std::string();
    d.distance = static_cast<double>(e["distance"].get<int64_t>());
    d.rank = e["rank"].get<int>();
    d.header = e["header"].get<std::string>();
    UpdateDataToServerList(d);
  }
  return "";
}

bool MatchCompleteRankManager::IsValidMatchType() const {
  if (hooks.mode) return hooks.mode() == MatchType::Match;
  auto* gc = GameController::manager;
  return gc && gc->CurMatchType() == MatchType::Match;
}

void MatchCompleteRankManager::ReceiveMatchAchievement(const sync_messages::MatchResultInfo& info) {
  if (!IsValidMatchType() || !IsValidRank(info.rank)) return;
  UpdateDataToServerList(CreateMatchCompleteData(info));
}

bool MatchCompleteRankManager::KnownUser(uint32_t uid, std::string& nickname,
                                         std::string& avatar) const {
  if (hooks.knownUser) return hooks.knownUser(uid, nickname, avatar);
  auto* gc = GameController::manager;
  sync_messages::UserInfo u;
  if (!gc || !gc->TryGetUser(uid, u)) return false;
  nickname = u.nickname;
  avatar = u.avatar;
  return true;
}

void MatchCompleteRankManager::RequestUserProfile(uint32_t uid) {
  if (hooks.requestProfile) return hooks.requestProfile(uid);
  if (auto* net = NetworkController::manager) net->RequestUserProfile({uid});
}

// Not a plain getter: an unknown uid also sends a profile request. A known user with an empty
// avatar returns "" without one.
std::string MatchCompleteRankManager::GetHeader(uint32_t uid) {
  std::string name, avatar;
  if (KnownUser(uid, name, avatar)) return avatar;
  RequestUserProfile(uid);
  return "";
}

MatchCompleteData MatchCompleteRankManager::CreateMatchCompleteData(
    const sync_messages::MatchResultInfo& info) {
  MatchCompleteData d;
  d.uid = info.id;
  d.username = info.username;
  d.score = info.score;
  d.rank = info.rank;
  // The finisher is given the full race distance here; it isn't taken from the message.
  if (hooks.raceDistance) {
    d.distance = hooks.raceDistance();
  } else if (EventManager* em = EventManager::Instance();
             em && em->selectedInfo && em->selectedInfo->matchInfo) {
    d.distance = em->selectedInfo->matchInfo->distance;
  }
  // A repeated message has no avatar or key of its own, so both are carried over from the stored
  // entry. They are copied now because storing the result erases that entry. No second avatar wait
  // is started on this path.
  if (const MatchCompleteData* known = GetServerDataById(info.id)) {
    d.header = known->header;
    d.key = known->key;
    return d;
  }
  d.header = GetHeader(info.id);
  // The profile reply comes over the real-time channel: the avatar is awaited for a while.
  if (d.header.empty()) engine::StartDetached(AwaitAvatar(info.id));
  return d;
}

// Polls until the user is known or the time limit passes, then patches the stored finisher. A user
// who is known but has no avatar ends the wait too, with nothing changed.
engine::Task<void> MatchCompleteRankManager::AwaitAvatar(uint32_t uid) {
  ++profileWaits;
  const double until = engine::MainLoop::Get().UnscaledTime() + kProfileWaitSeconds;
  std::string name, avatar;
  co_await engine::WaitUntil([&] {
    return KnownUser(uid, name, avatar) || engine::MainLoop::Get().UnscaledTime() >= until;
  });
  MatchCompleteRankManager* self = Instance();
  if (!self) self = this;
  if (avatar.empty()) co_return;
  // Looked up by uid only after the wait, since the list may have been cleared or the entry
  // replaced in the meantime.
  auto it = self->dataServerRankDic.find(uid);
  if (it == self->dataServerRankDic.end()) co_return;
  it->second.header = avatar;
  self->Publish();
}

// Counts the places after the highest finisher, not the gaps before it: with only place 2 known
// the answer is 1, for place 3. A listed rank beyond 3 would go negative, hence the clamp to 0.
int MatchCompleteRankManager::CalculateMissingRank() const {
  if (dataServerRankDic.empty()) return 3;
  int highest = 0;
  for (const auto& [_, d] : dataServerRankDic) highest = std::max(highest, d.rank);
  return std::max(0, 3 - highest);
}

void MatchCompleteRankManager::UpdateRankDataByNearPosition(
    const std::vector<proto::MsgUserPositionMessage>* leaders) {
  // Cleared before the early return, so an empty leader list or a full podium also publishes an
  // empty provisional list.
  dataNearRankDic.clear();
  const int missing = CalculateMissingRank();
  if (!leaders || leaders->empty() || missing == 0) return Publish();
  std::vector<const proto::MsgUserPositionMessage*> sorted;
  sorted.reserve(leaders->size());
  for (const auto& p : *leaders) sorted.push_back(&p);
  // Farthest first; riders level on distance keep the order they arrived in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
    return a->totaldistance() > b->totaldistance();
  });
  // First open place: 3 missing gives 1, 2 missing gives 2, 1 missing gives 3.
  int next = 4 - std::min(3, missing);
  for (const auto* p : sorted) {
    if (next > 3) break;
    // A finisher can still be among the leaders. Skipping doesn't advance next, so the place goes
    // to the following rider.
    if (IsHaveServerDataById(p->id())) continue;
    MatchCompleteData d;
    d.uid = p->id();
    std::string name, avatar;
    if (KnownUser(p->id(), name, avatar)) {
      d.username = name;
      d.header = avatar;
    }
    d.rank = next++;
    d.distance = p->totaldistance();
    AddDataToNearList(d);
  }
  Publish();
}

namespace {
template <class Map>
std::vector<MatchCompleteData> Sorted(const Map& m) {
  std::vector<MatchCompleteData> out;
  out.reserve(m.size());
  for (const auto& [_, d] : m) out.push_back(d);
  MatchCompleteRankManager::Sort(out);
  return out;
}
template <class Map>
const MatchCompleteData* ById(const Map& m, uint32_t uid) {
  auto it = m.find(uid);
  return it == m.end() ? nullptr : &it->second;
}
// Should two entries share a rank, the one with the lower uid is returned, as the map is walked in
// uid order. The pointer refers into the map and ends with its entry.
template <class Map>
const MatchCompleteData* ByRank(const Map& m, int rank) {
  for (const auto& [_, d] : m)
    if (d.rank == rank) return &d;
  return nullptr;
}
}  // namespace

void MatchCompleteRankManager::Sort(std::vector<MatchCompleteData>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const MatchCompleteData& a, const MatchCompleteData& b) { return a.rank < b.rank; });
}

std::vector<MatchCompleteData> MatchCompleteRankManager::GetServerCompleteDatas() const {
  return Sorted(dataServerRankDic);
}
std::vector<MatchCompleteData> MatchCompleteRankManager::GetNearByCompleteDatas() const {
  return Sorted(dataNearRankDic);
}
const MatchCompleteData* MatchCompleteRankManager::GetServerDataById(uint32_t uid) const {
  return ById(dataServerRankDic, uid);
}
const MatchCompleteData* MatchCompleteRankManager::GetNearDataById(uint32_t uid) const {
  return ById(dataNearRankDic, uid);
}
// Finishers take precedence over provisional entries.
const MatchCompleteData* MatchCompleteRankManager::GetAllDataById(uint32_t uid) const {
  if (const auto* d = GetServerDataById(uid)) return d;
  return GetNearDataById(uid);
}
const MatchCompleteData* MatchCompleteRankManager::GetServerDataByRank(int rank) const {
  return ByRank(dataServerRankDic, rank);
}
const MatchCompleteData* MatchCompleteRankManager::GetNearDataByRank(int rank) const {
  return ByRank(dataNearRankDic, rank);
}

// Keeps a rider out of the provisional map once finished. The argument must not refer to an entry
// of either map, because both are erased before it is copied.
void MatchCompleteRankManager::UpdateDataToServerList(const MatchCompleteData& d) {
  dataServerRankDic.erase(d.uid);
  dataNearRankDic.erase(d.uid);
  AddDataToServerList(d);
  Publish();
}
void MatchCompleteRankManager::AddDataToServerList(const MatchCompleteData& d) {
  dataServerRankDic[d.uid] = d;
}
void MatchCompleteRankManager::AddDataToNearList(const MatchCompleteData& d) {
  dataNearRankDic[d.uid] = d;
}
void MatchCompleteRankManager::RemoveServerDataToList(const MatchCompleteData* d) {
  if (d) dataServerRankDic.erase(d->uid);
}
void MatchCompleteRankManager::RemoveNearDataToList(const MatchCompleteData* d) {
  if (d) dataNearRankDic.erase(d->uid);
}
// Provisional places are derived from the finishers' places, so they are dropped along with them.
void MatchCompleteRankManager::ClearServerRankList() {
  dataServerRankDic.clear();
  dataNearRankDic.clear();
}
void MatchCompleteRankManager::ClearNearRankList() { dataNearRankDic.clear(); }

void MatchCompleteRankManager::ResetData() {
  ClearServerRankList();
  fitDataManager.Clearfitdata();
  Publish();
}

// Clears the store first, so it ends up holding curves from this pass alone. Without a fetchCurve
// hook nothing is fetched and the result is still true.
engine::Task<bool> MatchCompleteRankManager::GetFitData() {
  fitDataManager.Clearfitdata();
  // The uids and keys are copied up front because finish messages may change the map while a fetch
  // is awaited, which could invalidate an iterator held across it.
  std::vector<std::pair<uint32_t, std::string>> todo;
  for (const auto& [uid, d] : dataServerRankDic) todo.emplace_back(uid, d.key.value_or(""));
  for (const auto& [uid, key] : todo) {
    if (!hooks.fetchCurve) break;
    std::optional<nlohmann::json> data = co_await hooks.fetchCurve(uid, key);
    if (!data) continue;  // that finisher has no curve
    if (auto err = fitDataManager.ParseCompetitionHistoryData(uid, *data); !err.empty()) {
      engine::Log::Warning("[Event] the curve of rider ", uid, " is unreadable: ", err);
      co_return false;
    }
  }
  co_return true;
}

// Copies both lists whole, so the rows hold no pointers into the maps.
void MatchCompleteRankManager::Publish() const {
  MatchFinishers& f = MatchFinishers::Get();
  f.server = GetServerCompleteDatas();
  f.nearBy = GetNearByCompleteDatas();
}

}  // namespace quorin
