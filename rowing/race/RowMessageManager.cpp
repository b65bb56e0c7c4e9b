/*
 * Keeps the last position message of each participant, ranks them, and uses that to pick the rider
 * to watch and to end a ride. UpdateData merges the driver's nearby snapshot into rowRoomDataDic,
 * and UpdateRank rebuilds the sorted lists and live ranks from it, so ranks are only as new as the
 * last UpdateRank. SwitchView follows the leader from the sorted list, while CheckAllComplete
 * reads the stored messages directly. Check starts a loop on the driver that calls EndWatchStep
 * about once a second. Hooks that are set take the place of the shared managers.
 */
#include "rowing/race/RowMessageManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/SceneFlow.h"

namespace quorin {
namespace {

using Position = RowMessageManager::Position;

RowerRoomManager* Rooms() { return RowerRoomManager::Instance(); }

}  // namespace

RowMessageManager* RowMessageManager::current = nullptr;

// Returns an empty string on success and an error text otherwise. Parsing fills a local first, so
// a bad message leaves `out` untouched. Both keys are optional, but an id such as -1 or 4294967296
// in top3 rejects the whole message.
std::string UnlimitSceneWatchInfo::Read(const nlohmann::json& j, UnlimitSceneWatchInfo& out) {
  if (!j.is_object()) return "watch list: not an object";
  UnlimitSceneWatchInfo w;
  if (j.contains("count")) {
    if (!j["count"].is_number_integer()) return "watch list: count is not a whole number";
    w.count = j["count"].get<int>();
  }
  if (j.contains("top3")) {
    if (!j["top3"].is_array()) return "watch list: top3 is not a list";
    for (const auto& id : j["top3"]) {
      if (!id.is_number_unsigned() || id.get<uint64_t>() > UINT32_MAX) return "watch list: top3 holds a bad id";
      w.top3.push_back(id.get<uint32_t>());
    }
  }
  out = std::move(w);
  return "";
}

BikeManager* RowMessageManager::Driver() const { return hooks.driver ? hooks.driver() : BikeManager::manager; }

void RowMessageManager::UpdateData() {
  BikeManager* bm = Driver();
  if (!bm || !bm->nearByDatas) return;
  Take(*bm->nearByDatas);
}

void RowMessageManager::Take(const proto::MsgUserPositionsMessage& received) {
  // Messages are merged, not replaced: a participant missing from this snapshot keeps the last
  // stored position. Once the own symbol is known, entries with another symbol are dropped.
  for (const auto& p : received.positions()) {
    if (findSelfSymbol && p.symbol() != selfSymbol) continue;
    const bool participant = hooks.isParticipant ? hooks.isParticipant(p.id()) : (Rooms() && Rooms()->IsParticipant(p.id()));
    if (!participant) continue;
    rowRoomDataDic[p.id()] = p;
  }
}

void RowMessageManager::LearnSelfSymbol(uint32_t symbol) {
  // The first symbol learned stays; later calls change nothing.
  if (findSelfSymbol) return;
  selfSymbol = symbol;
  findSelfSymbol = true;
}

void RowMessageManager::UpdateRank() {
  mbikeByDistanceList.clear();
  for (const auto& [uid, p] : rowRoomDataDic) mbikeByDistanceList.push_back(p);
  // One key order: farther first, then by uid, so equal distances keep a defined order.
  std::sort(mbikeByDistanceList.begin(), mbikeByDistanceList.end(), [](const Position& a, const Position& b) {
    if (a.totaldistance() != b.totaldistance()) return a.totaldistance() > b.totaldistance();
    return a.id() < b.id();
  });
  liveRanks_.clear();
  for (size_t i = 0; i < mbikeByDistanceList.size(); ++i) {
    Position& p = mbikeByDistanceList[i];
    const uint32_t server = p.position().x();
    // A server rank of 0 means none was sent, and the place in the distance order is used instead.
    // At index 1, x = 0 gives rank 2, while x = 5 gives rank 5.
    const int rank = server != 0 ? static_cast<int>(server) : static_cast<int>(i + 1);
    liveRanks_[p.id()] = rank;
    p.mutable_position()->set_x(static_cast<uint32_t>(rank));  // a copy: the stored message keeps what came
  }
  // Copied after the ranks are written, so the road-ordered list carries them too.
  msgByRoadList = mbikeByDistanceList;
  std::sort(msgByRoadList.begin(), msgByRoadList.end(), [](const Position& a, const Position& b) {
    if (a.roadno() != b.roadno()) return a.roadno() < b.roadno();
    return a.id() < b.id();
  });
}

int RowMessageManager::LiveRank(uint32_t uid) const {
  auto it = liveRanks_.find(uid);
  return it == liveRanks_.end() ? 0 : it->second;
}

// Riders with a rank come first, lowest rank on top; the rest follow by distance, farthest first.
// Ranks 2, 0 and 1 end up as 1, 2, 0, even if the unranked rider has rowed farthest.
void RowMessageManager::SortForRankPanel(std::vector<Position>& list) {
  std::sort(list.begin(), list.end(), [](const Position& a, const Position& b) {
    const bool ra = a.position().x() != 0, rb = b.position().x() != 0;
    if (ra != rb) return ra;
    if (ra && a.position().x() != b.position().x()) return a.position().x() < b.position().x();
    if (a.totaldistance() != b.totaldistance()) return a.totaldistance() > b.totaldistance();
    return a.id() < b.id();
  });
}

// The own distance is read from the local bike instead of the last stored message. For others it
// is the stored value, or 0 when nothing has been received from them.
float RowMessageManager::GetFocusTotalDistance(uint32_t bikeID) const {
  const uint32_t self = hooks.selfId ? hooks.selfId() : RowerRoomManager::SelfUid();
  BikeManager* bm = Driver();
  if (bm && bm->primaryBike && (bikeID == self || bikeID == bm->primaryBike->bikeID))
    return bm->primaryBike->AccumulateDistance();
  auto it = rowRoomDataDic.find(bikeID);
  return it == rowRoomDataDic.end() ? 0.0f : static_cast<float>(it->second.totaldistance());
}

// A negative result means that no race distance is known; callers test for it before comparing.
float RowMessageManager::RaceDistance() const {
  if (hooks.raceDistance) return hooks.raceDistance().value_or(-1.0f);
  RowerRoomManager* rooms = Rooms();
  return rooms && rooms->detailInfo.eid != 0 ? static_cast<float>(rooms->detailInfo.distance) : -1.0f;
}

// Finds the farthest rider who is still racing. With a 2000 m race and riders at 2000, 1800 and
// 1500, the one at 1800 is returned, provided the driver has a peer for that id. The list must
// have been built by UpdateRank.
std::optional<Position> RowMessageManager::GetInfoByFirst() const {
  const float distance = RaceDistance();
  if (distance < 0) return std::nullopt;
  BikeManager* bm = Driver();
  for (const auto& p : mbikeByDistanceList) {
    if (static_cast<float>(p.totaldistance()) >= distance) continue;
    if (!rowRoomDataDic.count(p.id())) continue;
    if (!bm || !bm->peers.count(p.id())) continue;
    return p;
  }
  return std::nullopt;
}

void RowMessageManager::SwitchView() {
  BikeManager* bm = Driver();
  if (!bm || (!hooks.isSelfParticipant && !Rooms())) return;
  const bool participant = hooks.isSelfParticipant ? hooks.isSelfParticipant() : Rooms()->IsSelfParticipant();
  if (participant) {
    bm->SwitchPlayerView(bm->primaryBike);
    return;
  }
  auto leader = GetInfoByFirst();
  if (!leader) return;
  auto it = bm->peers.find(leader->id());
  if (it != bm->peers.end() && it->second) bm->SwitchPlayerView(it->second);
}

// Hands out a snapshot only if its server second is later than `mark`, then moves the mark on.
// Each caller has its own mark, so one check does not use up the snapshot for the other.
const proto::MsgUserPositionsMessage* RowMessageManager::Fresh(uint32_t& mark) const {
  BikeManager* bm = Driver();
  if (!bm || !bm->nearByDatas) return nullptr;
  const uint32_t sec = bm->nearByDatas->servertimesec();
  if (sec <= mark) return nullptr;
  mark = sec;
  return &*bm->nearByDatas;
}

// False also means that no newer snapshot has come since the last call, not just that the focused
// rider is absent.
bool RowMessageManager::GetFoucusInNearBy() {
  BikeManager* bm = Driver();
  const auto* fresh = Fresh(focusMark_);
  if (!bm || !fresh || !bm->GetFocusPlayer()) return false;
  const uint32_t focus = bm->GetFocusPlayer()->bikeID;
  for (const auto& p : fresh->positions()) {
    if (p.id() != focus) continue;
    return hooks.isParticipant ? hooks.isParticipant(p.id()) : (Rooms() && Rooms()->IsParticipant(p.id()));
  }
  return false;
}

bool RowMessageManager::GetParticipantInNearBy() {
  const auto* fresh = Fresh(watchMark_);
  if (!fresh) return false;
  for (const auto& p : fresh->positions())
    if (hooks.isParticipant ? hooks.isParticipant(p.id()) : (Rooms() && Rooms()->IsParticipant(p.id()))) return true;
  return false;
}

void RowMessageManager::CheckFocusExist() {
  focusTimer += 0.5f;
  if (GetFoucusInNearBy()) {
    focusTimer = 0;
    return;
  }
  // Each call adds 0.5, so the view switches on the 601st call in a row without the focused rider,
  // when the timer reaches 300.5.
  if (focusTimer > 300) {
    SwitchView();
    focusTimer = 0;
  }
}

// A seated rider without a stored message counts as unfinished. An unknown distance gives false,
// and an empty seat list with a known distance gives true.
bool RowMessageManager::CheckAllComplete() const {
  const float distance = RaceDistance();
  std::vector<uint32_t> seated;
  if (hooks.participants) {
    seated = hooks.participants();
  } else if (Rooms()) {
    for (const auto& [uid, info] : Rooms()->participantInfoDic) seated.push_back(uid);
  }
  if (distance < 0 || (!hooks.participants && !Rooms())) return false;
  for (uint32_t uid : seated) {
    auto it = rowRoomDataDic.find(uid);
    if (it == rowRoomDataDic.end() || static_cast<float>(it->second.totaldistance()) < distance) return false;
  }
  return true;
}

void RowMessageManager::QuitRide() {
  // The dialog may be answered after the race scene was left, and then there is no ride to drop.
  if (hooks.inRaceScene && !hooks.inRaceScene()) return;
  if (hooks.dropRideAndExit) hooks.dropRideAndExit();
}

// Returns whether the loop should go on. A participant's loop ends here only when all have
// finished; the countdown is for watchers.
bool RowMessageManager::EndWatchStep() {
  const bool participant = hooks.isSelfParticipant ? hooks.isSelfParticipant() : (Rooms() && Rooms()->IsSelfParticipant());
  if (CheckAllComplete()) {
    if (!participant && hooks.dialog) hooks.dialog(Tr("所有参赛选手已完赛"), true, [this] { QuitRide(); });
    if (hooks.publishEnded) hooks.publishEnded();
    return false;
  }
  if (participant) return true;
  if (GetParticipantInNearBy()) {
    // Seeing a participant restarts the countdown. From 300, the next 300 steps without one bring
    // it to 0 and the 301st shows the dialog, about five minutes at one step a second.
    count = 300;
  } else if (count < 1) {
    if (hooks.dialog) hooks.dialog(Tr("All riders have quit the game"), false, [this] { QuitRide(); });
    return false;
  } else {
    --count;
  }
  return true;
}

void RowMessageManager::Check() {
  const bool started = hooks.raceStarted ? hooks.raceStarted() : (Rooms() && Rooms()->RowerRoomStart());
  BikeManager* bm = Driver();
  if (!started || endWatchStarted_ || !bm) return;
  // Set once, so repeated calls to Check do not start a second loop.
  endWatchStarted_ = true;
  // `self` is a parameter, not a capture: parameters are copied into the coroutine frame, while
  // captures would be gone with the temporary lambda after the first suspension.
  bm->StartCoroutine([](RowMessageManager* self) -> engine::Task<void> {
    for (;;) {
      const bool inScene = self->hooks.inRaceScene
                               ? self->hooks.inRaceScene()
                               : engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRowerRoomScene;
      if (!inScene) co_return;
      co_await engine::WaitSecondsRealtime(1.0);
      if (!self->EndWatchStep()) co_return;
    }
  }(this));
}

}  // namespace quorin
