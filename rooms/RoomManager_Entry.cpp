// The ride entry of RoomManager (the staggered delay by seat, the ride mode, the event detail, the
// room entry, the real-time entry with one retry, the loading scene), the heartbeat of a riding
// participant, leaving the room, and the rowing rank fetch.
#include <sstream>

#include "engine/Clipboard.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/UtilDelay.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "rooms/RoomFlowKit.h"
#include "rooms/RoomManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"

namespace quorin {

using nlohmann::json;

namespace {

// Without a GameController the message is dropped silently, so callers need no check of their own.
template <typename T>
void Publish() {
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(T{});
}


// Default stream formatting keeps the number short for the telemetry text: 1.2 becomes "1.2",
// where std::to_string would give "1.200000".
std::string DelayText(double d) {
  std::ostringstream s;
  s << d;
  return s.str();
}

}  // namespace

void RoomManager::RequestEnterGame() { DelayEnterGame(roomID, Eid()); }

// Seats enter in groups of three, because EnterDelay divides integers: seats 0 to 2 wait 0.2 s,
// seats 3 to 5 wait 1.2 s, seat 7 waits 2.2 s. The overlay shown here stays up through the whole
// chain; EnterSucceeded or EntryFailed takes it down.
void RoomManager::DelayEnterGame(int32_t roomId, int32_t eid) {
  api::ApiCall::ShowOverlay();
  const double delay = EnterDelay(seat);
  Telemetry::SendEventToDataCollection("DateRiding", "DelayEnterGame---" + DelayText(delay));
  const uint64_t attempt = ++entryAttempt_;
  auto alive = alive_;
  Util::DelayExecuteWithSecond(static_cast<float>(delay), [this, alive, roomId, eid, attempt] {
    // A second call during the wait raises entryAttempt_, so the earlier timer finds another
    // number and starts nothing. The later callbacks of the chain repeat this test before they go
    // on.
    if (*alive && attempt == entryAttempt_) EnterChain(roomId, eid, attempt);
  });
}

void RoomManager::GuardStep(uint64_t attempt) {
  // A step that never answers (a workout that cannot be loaded, a refused device, the entry's
  // own guard against a second call) counts as a failure once its own guard runs out; a step
  // that answers hands over to the next one, which starts its guard afresh.
  const uint64_t step = ++entryStep_;
  auto alive = alive_;
  Util::DelayExecuteWithSecond(static_cast<float>(kEntryGuardSeconds), [this, alive, attempt, step] {
    // Both numbers must still match. If step 7 answers in time, the next GuardStep makes
    // entryStep_ 8 and the timer of step 7 does nothing; a chain that ended has already changed
    // entryAttempt_.
    if (*alive && attempt == entryAttempt_ && step == entryStep_) {
      engine::Log::Warning("[Room] an entry step gave no answer within ", kEntryGuardSeconds, " s");
      EntryFailed(attempt, Tr("NetworkError"));
    }
  });
}

void RoomManager::EnterChain(int32_t roomId, int32_t eid, uint64_t attempt) {
  auto* gc = GameController::manager;
  // The match type must be set before the later steps: SendEnterRoom sends it, and EnterSucceeded
  // picks the workout and isKeepRoom by it. Group selects the workout ride and Single the match
  // ride; with any other room type the current value stays.
  if (gc) {
    if (basicRoomSettingInfo.type == static_cast<int>(RoomType::Group)) gc->CurMatchType(MatchType::DateRidingWorkout);
    else if (basicRoomSettingInfo.type == static_cast<int>(RoomType::Single)) gc->CurMatchType(MatchType::DateRidingMatch);
  }
  auto alive = alive_;
  GuardStep(attempt);
  FetchDetail(attempt, [this, alive, roomId, eid, attempt] {
    if (!*alive || attempt != entryAttempt_) return;
    // SendEnterRoom takes the front element of both lists, which is undefined on an empty vector,
    // so a detail lacking either one ends the chain here.
    if (detailInfo.lines.empty() || detailInfo.directions.empty()) {
      engine::Log::Warning("[Room] the room's ride names no route line");
      EntryFailed(attempt, Tr("Race route is invalid, please reset and start race"));
      return;
    }
    if (!NetworkController::manager) {
      EntryFailed(attempt, Tr("NetworkError"));
      return;
    }
    // A room on a real route rides its profile: the route file is loaded before the entry.
    if (detailInfo.isFitLine) GuardStep(attempt);
    // The success callback tests the attempt itself, while the failure callback tests only that
    // the manager is alive, since EntryFailed compares the attempt. The last callback lets
    // LoadRoute discard a file that arrives after the chain ended.
    LoadRoute([this, alive, roomId, eid, attempt] {
      if (*alive && attempt == entryAttempt_) EnterRoom(roomId, eid, attempt);
    }, [this, alive, attempt] {
      if (*alive) EntryFailed(attempt, Tr("The route could not be loaded. Please try again."));
    }, [this, alive, attempt] { return *alive && attempt == entryAttempt_; });
  });
}

void RoomManager::LoadRoute(std::function<void()> loaded, std::function<void()> failed, std::function<bool()> wanted) {
  if (!detailInfo.isFitLine) return loaded();
  auto refused = [failed] {
    engine::Log::Warning("Get Route Error");
    if (failed) failed();
  };
  // Both hooks are needed, one to fetch the bytes and one to read them, so a missing parser is
  // refused before anything is downloaded.
  const auto& fetch = EventApi::eventHooks.getEventFitData;
  if (!fetch || !EventApi::eventHooks.parseRouteData) {
    engine::Log::Warning("[Room] no route file loader");
    return refused();
  }
  // The callbacks capture no `this`, only copies of the functions passed in, so LoadRoute itself
  // needs no alive check; the caller's callbacks carry their own.
  fetch(detailInfo.eid, detailInfo.fitLineHash, detailInfo.fitLineUrl,
        [loaded, refused, wanted](const std::vector<uint8_t>& bytes) {
          // A file that comes after its entry ended replaces no route a later ride may ride.
          if (wanted && !wanted()) {
            engine::Log::Warning("[Room] the room's route file came after its entry ended; it is not read");
            return;
          }
          if (std::string err = EventApi::eventHooks.parseRouteData(bytes); !err.empty()) {
            engine::Log::Warning("[Room] the room's route file cannot be read: ", err);
            return refused();
          }
          loaded();
        },
        refused);
}

// Entry takes two requests in sequence: RoomEntryGame first, and only its success leads to
// SendEnterRoom. A failure of the first ends the chain at once; only the second is tried again.
void RoomManager::EnterRoom(int32_t roomId, int32_t eid, uint64_t attempt) {
  auto alive = alive_;
  GuardStep(attempt);
  NetworkController::manager->RoomEntryGame(
      std::to_string(roomId), Eid(),
      [this, alive, eid, attempt] {
        if (*alive && attempt == entryAttempt_) SendEnterRoom(eid, attempt, false);
      },
      [this, alive, attempt] {
        if (*alive) EntryFailed(attempt, Tr("NetworkError"));
      });
}

// Runs `succ` once the ride detail is parsed and, for a team workout, its workout is in the shared
// table too. Either request failing goes through `fail`, which ends the chain with the network
// message.
void RoomManager::FetchDetail(uint64_t attempt, std::function<void()> succ) {
  auto alive = alive_;
  auto fail = [this, alive, attempt](int64_t code) {
    engine::Log::Warning("[Room] room ride detail code ", code);
    if (*alive) EntryFailed(attempt, Tr("NetworkError"));
  };
  Telemetry::SendEventToDataCollection("DateRiding", "RoomGetDetail");
  api::ApiCall::Get(
      std::string(RequestUrl::getEventUrl) + std::to_string(Eid()),
      [this, alive, attempt, succ, fail](const json& data) -> std::string {
        // Tested before ParseDetail, so an answer for an ended chain does not overwrite
        // detailInfo. The empty return reports no error for it.
        if (!*alive || attempt != entryAttempt_) return "";
        if (auto err = ParseDetail(data); !err.empty()) return err;
        if (!IsTeamWorkout()) {
          succ();
          return "";
        }
        const int64_t wid = detailInfo.regimentInfo ? detailInfo.regimentInfo->wid : 0;
        auto& workouts = EventApi::raceData.workoutDict;
        // An entry with a step count of 0 does not count as loaded: it is fetched again, like a
        // workout that is not in the table.
        if (auto it = workouts.find(wid); it != workouts.end() && it->second.stepCount > 0) {
          succ();
          return "";
        }
        // The workout request gets its own full guard time instead of what the detail request left
        // over.
        GuardStep(attempt);
        api::ApiCall::Get(
            std::string(RequestUrl::getWorkoutUrl) + std::to_string(wid),
            [wid, succ](const json& w) -> std::string {
              if (auto err = EventApi::StoreWorkout(w, wid, EventApi::raceData.workoutDict); !err.empty()) return err;
              succ();
              return "";
            },
            fail);
        return "";
      },
      fail);
}

// Called with lastTry false first and, after a reported failure, once more with true, so at most
// two requests go out per chain. Silence is not retried: the guard started for each try ends the
// chain instead. The caller must have checked that lines and directions are not empty, as
// EnterChain does.
void RoomManager::SendEnterRoom(int32_t eid, uint64_t attempt, bool lastTry) {
  auto* net = NetworkController::manager;
  auto* gc = GameController::manager;
  if (!net || !gc) return EntryFailed(attempt, Tr("NetworkError"));
  auto alive = alive_;
  SceneFlow::rideMaps.roomMapId = detailInfo.map_id;
  GuardStep(attempt);
  net->SendEnterRoom(
      gc->CurMatchType(), detailInfo.map_id, detailInfo.lines.front(), detailInfo.directions.front(), detailInfo.rid,
      static_cast<int>(detailInfo.eid), 0,
      [this, alive, eid, attempt] {
        // A success that arrives after the chain ended must not start a ride, so it is handed to
        // CloseLateEntry, which is called without touching the manager.
        if (*alive && attempt == entryAttempt_) return EnterSucceeded(eid, attempt);
        roomflow::CloseLateEntry("[Room]");
      },
      [this, alive, eid, attempt, lastTry] {
        if (!*alive || attempt != entryAttempt_) return;
        // The room page resumes only after the last try.
        if (!lastTry) SendEnterRoom(eid, attempt, true);
        else EntryFailed(attempt, Tr("NetworkError"));
      },
      0, false);
}

void RoomManager::EnterSucceeded(int32_t eid, uint64_t attempt) {
  (void)attempt;
  entryAttempt_ = 0;  // the chain is done: its guard no longer applies
  auto* gc = GameController::manager;
  if (gc && gc->CurMatchType() == MatchType::DateRidingWorkout && hooks.selectWorkout && detailInfo.regimentInfo)
    hooks.selectWorkout(detailInfo.regimentInfo->wid);
  if (gc) {
    // The entry request named only the first line; the ride is given the whole list.
    gc->predefinedLines.assign(detailInfo.lines.begin(), detailInfo.lines.end());
    gc->rideSelections.roomDetail =
        RoomDetailInfo{detailInfo.name, static_cast<int>(detailInfo.eid), detailInfo.isSteeringFeel, detailInfo.steeringFeel};
  }
  api::ApiCall::HideOverlay();
  roomState = RoomRoomState::Gaming;
  auto& kv = engine::KeyValueStore::Get();
  kv.SetInt(kRoomId, roomID);
  kv.SetInt(kRoomEid, eid);
  kv.Save();
  // Only the match ride keeps the room; a workout ride, or a missing controller, sets this to
  // false.
  isKeepRoom = gc && gc->CurMatchType() == MatchType::DateRidingMatch;
  auto alive = alive_;
  // May run later, when the loading image hook calls it back, hence its own alive check. Only
  // participants start the heartbeat, so a watching rider sends none.
  auto load = [this, alive] {
    if (!*alive) return;
    if (hooks.loadRideScene) hooks.loadRideScene();
    else engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
    Telemetry::SendEventToDataCollection("RoomMatch", "enterMatch");
    if (IsSelfParticipant()) StartHeartBeatCor();
  };
  if (hooks.handleLoadingImage) hooks.handleLoadingImage(load);
  else load();
}

void RoomManager::EntryFailed(uint64_t attempt, const std::string& message) {
  // The first failure resets the number to 0, so a guard and a failed answer from the same chain
  // do not both show a message.
  if (attempt != entryAttempt_) return;  // an older chain, or one that already ended
  entryAttempt_ = 0;
  api::ApiCall::HideOverlay();
  // A rider who is leaving keeps the LeaveRoom state; going on would put the room back to
  // WaitingStart and resume its page.
  if (roomState == RoomRoomState::LeaveRoom) return;
  roomState = RoomRoomState::WaitingStart;
  Publish<RoomStartRoomStatus>();
  if (!message.empty()) api::ApiCall::Toast(message);
}

// --- heartbeat --------------------------------------------------------------------------------

void RoomManager::StartHeartBeatCor() {
  // Stopping the old routine first keeps a repeated start from running two loops side by side.
  StopHeartBeatCor();
  auto* gc = GameController::manager;
  std::weak_ptr<engine::GameObject> host;
  if (gc && gc->gameObject()) host = gc->gameObject()->Handle();
  heartBeat_ = engine::StartRoutine(HeartBeatRoutine(), host);
}

void RoomManager::StopHeartBeatCor() {
  if (heartBeat_) heartBeat_.Stop();
  // The handle is cleared as well, so HeartBeatRunning reports false from here on.
  heartBeat_ = engine::RoutineHandle{};
}

bool RoomManager::HeartBeatRunning() const { return heartBeat_ && heartBeat_.IsRunning(); }

engine::Task<void> RoomManager::HeartBeatRoutine() {
  // The local copy keeps the flag readable after a wait, even if the manager was destroyed
  // meanwhile. The first beat goes out at once, then one every 30 s; the loop does not wait for
  // answers, and a failed beat does not end it.
  auto alive = alive_;
  while (*alive) {
    RequestHeartBeat();
    co_await engine::WaitSeconds(kHeartBeatSeconds);
  }
}

void RoomManager::RequestHeartBeat() {
  if (roomID == 0) return;  // a room that was left gets no beat
  // The room number is passed as a parameter, which the coroutine frame copies. A capture would
  // dangle, because the lambda object is gone after this statement while the request is still
  // running.
  engine::StartDetached([](int32_t room) -> engine::Task<void> {
    auto task = TaskableHTTP::Post(api::ApiCall::Url(RequestUrl::Format(RequestUrl::roomHeartBeat, room)),
                                   api::ApiCall::Token(), "");
    auto r = co_await std::move(task);
    if (r.hasError()) engine::Log::Warning("[Room] heartbeat failed: ", *r.exception);
    else if (r.serverCode != 200) engine::Log::Warning("[Room] heartbeat code ", r.serverCode);
  }(roomID));
}

// Ends the beat and the wish to keep the room without telling the server; roomID and the rest of
// the record stay, unlike after RequestLeaveRoom.
void RoomManager::Popup() {
  StopHeartBeatCor();
  isKeepRoom = false;
}

// --- leave ------------------------------------------------------------------------------------

void RoomManager::RequestLeaveRoom() { engine::StartDetached(LeaveTask()); }

engine::Task<void> RoomManager::LeaveTask() {
  auto alive = alive_;
  roomState = RoomRoomState::LeaveRoom;
  // If the chain runs as attempt 1, this makes the number 2, and its pending callbacks and guard
  // no longer match.
  ++entryAttempt_;  // a running entry chain ends here
  StopHeartBeatCor();
  QuitVoice();
  // The address needs roomID, so CleanData can only come after the request is built.
  auto task = TaskableHTTP::Post(api::ApiCall::Url(RequestUrl::Format(RequestUrl::roomLeaveRoom, roomID)),
                                 api::ApiCall::Token(), "");
  auto r = co_await std::move(task);
  if (!*alive) co_return;
  // Without a readable answer the room record is kept, though the state, heartbeat and voice have
  // already been ended above. Any other code, such as 404, still reaches CleanData.
  if (r.hasError() || r.serverCode < 0) {
    engine::Log::Warning("RequestLeaveRoom ", r.exception.value_or("unreadable answer"));
    co_return;
  }
  // Ownership has to be read before CleanData forgets the room.
  if (r.serverCode == 200 && IsHouseowner()) engine::Clipboard::SetText("");
  CleanData();
}

// --- rowing ranks -----------------------------------------------------------------------------

void RoomManager::FetchRank(int32_t eid, std::function<void()> callback) {
  // `callback` runs only after Parse accepted the ranks; on a failed request, a refused answer or
  // a destroyed manager it is not called, so a caller must not wait on it.
  auto alive = alive_;
  api::ApiCall::Get(
      "/api/v2/match/row/event/" + std::to_string(eid) + "/rank",
      [this, alive, callback](const json& data) -> std::string {
        if (!*alive) return "";
        if (auto err = Parse(data); !err.empty()) return err;
        if (callback) callback();
        return "";
      },
      [](int64_t code) { engine::Log::Warning("[Room] rank code ", code); });
}

}  // namespace quorin
