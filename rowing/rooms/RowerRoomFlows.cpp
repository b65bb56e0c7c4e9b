// The flows of RowerRoomManager: the room check, the decision, the join or rejoin and its error
// dialog, the ways in (hall row, keypad, invitation, home page, link), entering the race, the
// heartbeat, returning to the hall, the room page's requests (status, start, leave, create,
// change, member names), bots, the configuration and hall lists and the race ranks.
//
// No answer of a room request is logged whole: room answers carry the room's password.
#include <string>

#include "engine/Clipboard.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/RoomApi.h"
#include "net/api/RoomMessages.h"
#include "net/api/records/FieldReader.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/http/Telemetry.h"
#include "rooms/RoomFlowKit.h"
#include "net/session/NetworkController.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin {

using nlohmann::json;

namespace {

// The selfId hook wins when it is set, otherwise the signed-in user's id counts. Without a
// controller the result is 0, so callers test that a room's owner is not 0 before comparing;
// otherwise a room without an owner would match a rider without an id.
uint32_t Self() {
  if (RowerRoomManager::selfId) return RowerRoomManager::selfId();
  return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0;
}

using roomflow::Fill;
using roomflow::Publish;

void Dialog(const std::string& text, std::function<void()> yes, bool twoButtons, const std::string& confirm) {
  roomflow::Dialog("[RowerRoom]", text, std::move(yes), twoButtons, confirm);
}

void Toast(const std::string& key) {
  auto* gc = GameController::manager;
  const std::string text = Tr(key);
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
  else engine::Log::Warning("[RowerRoom] ", text);
}

std::string RoomUrl(std::string_view pattern, int room) { return api::ApiCall::Url(RequestUrl::Format(pattern, room)); }

// The url is taken by value so that the coroutine's frame owns it while the request is out; a
// reference to a caller's temporary would dangle after the first suspension.
engine::Task<TaskableAccessResult> Get(std::string url) {
  auto t = TaskableHTTP::Get(std::move(url), api::ApiCall::Token());
  co_return co_await std::move(t);
}
engine::Task<TaskableAccessResult> Post(std::string url, std::string body) {
  auto t = TaskableHTTP::Post(std::move(url), api::ApiCall::Token(), std::move(body));
  co_return co_await std::move(t);
}

constexpr const char* kServerError = "Error on the server side. Please try again later.";

}  // namespace

void RowerRoomManager::EmptyClipboardOfInvitation() {
  // An invitation is picked up once; whatever else the rider copied stays.
  const std::string text = engine::Clipboard::GetText();
  if (text.empty()) return;
  // Both codes are tested for being empty first, because find("") succeeds at position 0: without
  // the test an unset code would match whatever text was copied and wipe it.
  const bool invitation = (!inviteInUse_.empty() && text.find(inviteInUse_) != std::string::npos) ||
                          (!roomSettingInfo.code.empty() && text.find(roomSettingInfo.code) != std::string::npos);
  if (invitation) engine::Clipboard::SetText("");
}

// Writes to the static record of RoomApi and not to this object, which is why it can be const.
// Call it once ParseMatchDetail has filled detailInfo; EnterTask does so just before it sends the
// room entry.
void RowerRoomManager::MirrorRaceForUpload() const {
  // The race result's upload reads the race of the session's room record.
  RoomApi::rowerRoomManager.roomID = roomID;
  RoomApi::rowerRoomManager.eid = detailInfo.eid;
  RoomApi::rowerRoomManager.detailInfo.eid = detailInfo.eid;
}

// Without a UIManager or without the page the answer is false. activeInHierarchy also counts a
// page as hidden when one of its parents is inactive.
bool RowerRoomManager::PageShown(int page) const {
  auto* ui = UIManager::instance;
  engine::GameObject* go = ui ? ui->GetPage(static_cast<UIPageType>(page)) : nullptr;
  return go && go->activeInHierarchy();
}

// --- the check and the decision ---------------------------------------------------------------

engine::Task<std::optional<RoomCheckState>> RowerRoomManager::CheckRoomInfo(RoomJoinType joinType, int roomId) {
  EmptyClipboardOfInvitation();
  // The shared flag is copied into the coroutine's frame because the manager may go away while the
  // request is out. The copy stays readable then, and it is tested after the await before a member
  // is touched. The other coroutines and delayed callbacks that use the manager follow the same
  // pattern.
  auto alive = alive_;
  auto r = co_await Get(RoomUrl(RequestUrl::rowerCheckRoomInfo, roomId));
  if (!*alive) co_return std::nullopt;
  // A request that got no answer is only logged. A refusal by the server goes to JoinRoomErrorCode
  // below, which may open a dialog. In both cases the caller gets nullopt and has nothing more to
  // report.
  if (r.hasError()) {
    engine::Log::Warning("[RowerRoom] room check failed: ", *r.exception);
    co_return std::nullopt;
  }
  if (r.serverCode == 200 && !r.serverData.is_null()) {
    RoomCheckState s;
    if (auto err = RoomCheckState::Read(r.serverData, s); !err.empty()) {
      engine::Log::Warning("[RowerRoom] room check unreadable: ", err);
      co_return std::nullopt;
    }
    s.password.clear();  // the client decides nothing by the room's password
    co_return s;
  }
  JoinRoomErrorCode(joinType, r.code(), r.error);
  co_return std::nullopt;
}

// The order of the tests is the rule: a running race comes before a full room, and a full room
// before the password. A full room with watch 1 gives Tip5 and true even if "1234" was typed. With
// room to spare, open 2 and "0420" typed, the result is Tip1 and true: the password is only seen
// to be present here, and the server judges it at the join. With nothing typed, open 2 gives Tip7
// and true for watch 1, otherwise Tip8 and false.
std::pair<std::string, bool> RowerRoomManager::Decide(RoomJoinType joinType, const std::string& typedPassword,
                                                      const RoomCheckState& s) {
  const bool watch = s.watch == 1;
  if (s.isGaming) {
    if (watch) return {"RowerRoomJoinRoomTip2", true};
    return {joinType == RoomJoinType::Code ? "RowerRoomJoinRoomTip3" : "RowerRoomJoinRoomTip4", false};
  }
  if (s.full) return watch ? std::pair<std::string, bool>{"RowerRoomJoinRoomTip5", true}
                           : std::pair<std::string, bool>{"RowerRoomJoinRoomTip6", false};
  if (s.open == 1 || !typedPassword.empty()) return {"RowerRoomJoinRoomTip1", true};
  return watch ? std::pair<std::string, bool>{"RowerRoomJoinRoomTip7", true}
               : std::pair<std::string, bool>{"RowerRoomJoinRoomTip8", false};
}

void RowerRoomManager::CheckRoomResultHandle(RoomJoinType joinType, int roomId, std::string roomPassword,
                                             const RoomCheckState& state) {
  // The owner is let through before Decide runs, so neither a full room nor a running race brings
  // up a question for him.
  if (state.owner != 0 && static_cast<uint32_t>(state.owner) == Self()) {
    RequestJoinRoom(joinType, roomId, "", state);  // the owner needs no password
    return;
  }
  auto [tip, joinable] = Decide(joinType, roomPassword, state);
  // Coming back from the home page asks nothing. A rider who keeps a room goes on even when Decide
  // says no, because JoinTask then uses the rejoin request instead of a new join. If he neither
  // may join nor keeps a room, nothing happens.
  if (joinType == RoomJoinType::HomePage) {
    if (joinable || isKeepRowerRoom) RequestJoinRoom(RoomJoinType::HomePage, roomId, roomPassword, state);
    return;
  }
  std::string text = Tr(tip);
  // In the hall the tip stands alone. The other ways in put it into a sentence with the room's
  // name, since the rider has not just picked that room from a list.
  if (joinType != RoomJoinType::Hall)
    text = Fill(Tr(joinable ? "RowerRoomInviteTitleJoin" : "RowerRoomInviteTitleNoJoin"), state.name, text);
  if (!joinable) {
    Dialog(text, {}, false, "YES");
    return;
  }
  // The dialog is answered at some later time, so its callback holds copies of the room's state
  // and password and tests the flag again before it joins.
  auto alive = alive_;
  Dialog(
      text,
      [this, alive, joinType, roomId, roomPassword, state] {
        if (*alive) RequestJoinRoom(joinType, roomId, roomPassword, state);
      },
      true, "YES");
}

engine::Task<void> RowerRoomManager::CheckThenDecide(RoomJoinType joinType, int roomId, std::string password) {
  auto alive = alive_;
  auto state = co_await CheckRoomInfo(joinType, roomId);
  // An empty state means that CheckRoomInfo has already logged or shown the reason, so the flow
  // just ends.
  if (!*alive || !state) co_return;
  CheckRoomResultHandle(joinType, roomId, std::move(password), *state);
}

void RowerRoomManager::ClickRoomHall(int roomId) { engine::StartDetached(ClickRoomHallTask(roomId)); }

// Sorts a tapped row into three ways: the owner joins at once, a room that needs no typed password
// goes on to the tip dialog, and the rest open the password page. That page leads back through
// ClickRoomInputPassword, which checks the room afresh because its state may have changed while
// the rider typed.
engine::Task<void> RowerRoomManager::ClickRoomHallTask(int roomId) {
  auto alive = alive_;
  auto state = co_await CheckRoomInfo(RoomJoinType::Hall, roomId);
  if (!*alive || !state) co_return;
  if (state->owner != 0 && static_cast<uint32_t>(state->owner) == Self()) {
    RequestJoinRoom(RoomJoinType::Hall, roomId, "", *state);
  } else if (state->open == 1 || state->isGaming || state->full) {
    // Watching a full or running room needs no password: none is sent.
    CheckRoomResultHandle(RoomJoinType::Hall, roomId, "", *state);
  } else {
    Publish<RowerRoomHallStatusClose>();
    // The room and the kind of view are set before the page is shown and the message published, so
    // that whoever handles either already finds the tapped room.
    clickRoomId = roomId;
    roomShowType = RoomShowType::InputPassword;
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RowerRoomUI);
    Publish<ShowRowerRoomRoomMsg>();
  }
}

void RowerRoomManager::ClickRoomInputPassword(int roomId, std::string password) {
  engine::StartDetached(CheckThenDecide(RoomJoinType::Password, roomId, std::move(password)));
}

// Takes a scanned or pasted code whose data was already looked up. Data that is no object, has
// another type than 15 or has no readable room number is dropped without a notice. So is a code
// that arrives while the rider is on the room's home view or keeps a room.
void RowerRoomManager::CheckCode(RoomJoinType joinType, const std::string& code, std::string password,
                                 const json& data) {
  if (!data.is_object()) return;
  int64_t type = 0;
  if (!data.contains("type") || !api::ReadInteger(data["type"], type) || type != 15) return;
  if (PageShown(static_cast<int>(UIPageType::RowerRoomUI)) && roomShowType == RoomShowType::HomePage) return;
  // Remembered before the machine is checked, because EmptyClipboardOfInvitation compares the
  // clipboard with this code. The check that follows then removes the invitation, so it is not
  // picked up a second time.
  inviteInUse_ = code;
  if (api::ApiCall::Machine() != ConnectMode::Rower) {
    Toast("RowerRoomModeChange");
    return;
  }
  if (isKeepRowerRoom) return;
  int64_t no = 0;
  if (!data.contains("no") || !api::ReadInteger(data["no"], no)) return;
  engine::StartDetached(CheckThenDecide(joinType, static_cast<int>(no), std::move(password)));
}

void RowerRoomManager::JoinRoomFromHomepage() {
  // The old heartbeat ends before the rejoin; a successful race entry starts a new one if the
  // rider takes part.
  StopHeartBeatCor();
  // A rejoin carries no password: the server knows its members.
  engine::StartDetached(CheckThenDecide(RoomJoinType::HomePage, roomID, ""));
}

// The link counts as a hall entry, so the tip appears without the room's name. Unlike a tap on a
// hall row it opens no password page: a waiting room that is not full and has open 2 ends in Tip7
// or Tip8, depending on watch.
void RowerRoomManager::HandleRoomLink(int roomId) {
  engine::StartDetached(CheckThenDecide(RoomJoinType::Hall, roomId, ""));
}

// --- the join ----------------------------------------------------------------------------------

void RowerRoomManager::RequestJoinRoom(RoomJoinType joinType, int roomId, std::string roomPassword,
                                       const RoomCheckState& state) {
  engine::StartDetached(JoinTask(joinType, roomId, std::move(roomPassword), state));
}

engine::Task<void> RowerRoomManager::JoinTask(RoomJoinType joinType, int roomId, std::string roomPassword,
                                              RoomCheckState state) {
  auto alive = alive_;
  auto& kv = engine::KeyValueStore::Get();
  // The stored room and race are read before the request and kept as locals. The eid goes into the
  // body, and both decide below whether the rider goes straight into the race.
  const int storedRoom = kv.GetInt(kRoomIdKey, 0);
  const int storedEid = kv.GetInt(kEidKey, 0);
  RoomJoin body;
  body.eid = storedEid;
  body.password = std::move(roomPassword);
  body.cmd = joinType == RoomJoinType::Code ? 1 : 0;
  // A rider who has entered a race of the room is still known to the server, so he takes the
  // rejoin address; isKeepRowerRoom is set by a successful entry in EnterTask.
  const auto pattern = isKeepRowerRoom ? RequestUrl::rowerRoomRejoinRoom : RequestUrl::rowerRoomJoinRoom;
  auto r = co_await Post(RoomUrl(pattern, roomId), body.Body());
  if (!*alive) co_return;
  if (r.hasError()) {
    engine::Log::Warning("[RowerRoom] join failed: ", *r.exception);
    co_return;
  }
  if (r.serverCode != 200 || r.serverData.is_null()) {
    JoinRoomErrorCode(joinType, r.code(), r.error);
    co_return;
  }
  JoinRoomEvent(body.cmd);
  if (auto err = ParseRoomInfo(r.serverData); !err.empty()) {
    engine::Log::Warning("[RowerRoom] join answer unreadable: ", err);
    co_return;
  }
  // For the stored room, the rider goes straight into the race if its eid differs from the one he
  // last entered. With room 57 and eid 95001 stored, a checked state with eid 95002 enters that
  // race, while 95001 shows the room page. For another room only a running race is entered
  // directly. The state is the one from the check, not from the join's answer.
  const bool direct = storedRoom == roomId ? storedEid != state.eid : state.isGaming;
  if (direct) {
    RequestEnterGame(roomId, state.eid);
  } else {
    if (joinType == RoomJoinType::HomePage) isEnterRoomFromHomePage = true;
    // Stored as soon as the rider is in the room. From then on a refusal with code 404 or 420
    // reads "dissolved" instead of "does not exist". The stored eid is left alone until a race is
    // really entered.
    kv.SetInt(kRoomIdKey, roomId);
    kv.Save();
    roomState = RowerRoomRoomState::WaitingStart;
    roomShowType = RoomShowType::HomePage;
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RowerRoomUI);
    Publish<ShowRowerRoomRoomMsg>();
  }
  if (joinType == RoomJoinType::Hall) Publish<RowerRoomHallStatusClose>();
}

// Serves both the room check and the join, so a code must mean the same in both. Code 420 with
// room 57 stored gives RowerRoomDissolved, and with no room stored or kept it gives
// RowerRoomNotExist. A code without a row, such as 499, is only logged.
void RowerRoomManager::JoinRoomErrorCode(RoomJoinType joinType, int64_t code, const std::string& errorMessage) {
  if (joinType == RoomJoinType::HomePage) isEnterRoomFromHomePage = true;
  const bool stored = engine::KeyValueStore::Get().GetInt(kRoomIdKey, 0) != 0 || isKeepRowerRoom;
  std::string key;
  bool gone = false;
  if (code == 404 || code == 420) {
    key = stored ? "RowerRoomDissolved" : "RowerRoomNotExist";
    gone = true;
  } else if (code == 405) {
    key = "RowerRoomInviteNoRoom";
  } else if (code == 421) {
    key = "RowerRoomCanNotWatch";
  } else if (code == 422) {
    key = "RowerRoomMatchFull";
  } else if (code == 423) {
    key = "RowerRoomPasswordWatch";
  }
  engine::Log::Info("[RowerRoom] refused with code ", code, " ", errorMessage);
  if (key.empty()) return;
  auto alive = alive_;
  Dialog(
      Tr(key),
      [this, alive, gone] {
        if (!*alive) return;
        // Decided when the button is pressed, not when the dialog opens: the rider may have left
        // the page by then. Refusals such as a full race leave the page open unless the rider
        // keeps a room.
        if ((gone || isKeepRowerRoom) && PageShown(static_cast<int>(UIPageType::RowerRoomUI))) DissolveRoom();
      },
      false, Tr("I see"));
}

void RowerRoomManager::JoinRoomEvent(int cmd) {
  Telemetry::SendButtonClickEvent("RowerRoomMatch", "joinRoom", json{{"type", cmd}}.dump());
}

// --- entering the race -------------------------------------------------------------------------

void RowerRoomManager::RequestEnterGame() { RequestEnterGame(roomID, Eid()); }

// entryAttempt_ holds the number of the running entry, 0 for none, and entrySerial_ only counts
// up. Late answers carry their own number, so they cannot act on a newer entry: if entry 1 is cut
// off by leaving, the serial goes to 2 and the next entry is 3.
void RowerRoomManager::RequestEnterGame(int roomId, int eid) {
  if (entryAttempt_ != 0) {
    engine::Log::Info("[RowerRoom] an entry runs already");
    return;
  }
  const uint64_t attempt = ++entrySerial_;
  entryAttempt_ = attempt;
  engine::StartDetached(EnterTask(roomId, eid, attempt));
}

// Enters in a fixed order: read the race detail, report the entry to the room, wait for the
// session's guard, fill the records the ride uses, then send the room entry. Each await is
// followed by a test of the attempt, because leaving the room can end the entry in between.
engine::Task<void> RowerRoomManager::EnterTask(int roomId, int eid, uint64_t attempt) {
  auto alive = alive_;
  auto* gc = GameController::manager;
  EmptyClipboardOfInvitation();
  if (gc) gc->CurMatchType(MatchType::RowerRoomMatch);
  if (hooks.requestAdSpace) hooks.requestAdSpace();
  // The race detail.
  auto d = co_await Get(api::ApiCall::Url(RequestUrl::Format(RequestUrl::rowerRoomGetMatchDetail, eid)));
  // An outdated attempt returns without EntryFailed: whatever ended it has already set the room's
  // state.
  if (!*alive || attempt != entryAttempt_) co_return;
  std::string why;
  // Three kinds of failure end in one text: no answer, a refusal, or a detail that cannot be read.
  // An empty text means that detailInfo is filled and the entry may go on.
  if (d.hasError()) why = *d.exception;
  else if (d.serverCode != 200 || d.serverData.is_null()) why = "code " + std::to_string(d.code());
  else why = ParseMatchDetail(d.serverData);
  if (!why.empty()) {
    engine::Log::Warning("[RowerRoom] race detail: ", why);
    EntryFailed(attempt);
    co_return;
  }
  // The room entry is only logged; the ride room follows at once.
  engine::StartDetached([](int room) -> engine::Task<void> {
    auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomEntryGame, room), "");
    if (r.hasError()) engine::Log::Warning("[RowerRoom] room entry failed: ", *r.exception);
    else engine::Log::Info("[RowerRoom] room entry code ", r.serverCode);
  }(roomId));
  // An earlier entry of the session still holds its guard: wait for it instead of being dropped.
  co_await engine::WaitUntil([] { return !GameController::manager || !GameController::manager->inRequestEnterRoom; });
  if (!*alive || attempt != entryAttempt_) co_return;
  auto* net = NetworkController::manager;
  // The wait above also ends when the controller is gone, so the controller is tested again here
  // before it is used.
  if (!net || !GameController::manager) {
    EntryFailed(attempt);
    co_return;
  }
  SceneFlow::rideMaps.rowerRoomMapId = detailInfo.map_id;
  GameController::manager->rideSelections.rowerRoomDetail = RowerRoomDetailInfo{detailInfo.name, detailInfo.eid};
  MirrorRaceForUpload();
  // Ends an entry that gets neither callback in time, which would otherwise block later ones
  // through entryAttempt_. After a success entryAttempt_ is 0, or the number of a later entry, so
  // the timer does nothing.
  Util::DelayExecuteWithSecond(static_cast<float>(kEntryGuardSeconds), [this, alive, attempt] {
    if (*alive && attempt == entryAttempt_) EntryFailed(attempt);
  });
  net->SendEnterRoom(
      MatchType::RowerRoomMatch, detailInfo.map_id, 0, true, detailInfo.eid, detailInfo.eid, 0,
      [this, alive, roomId, eid, attempt] {
        // The room was entered after the timer or the rider gave up on it. The entry is closed
        // again, and neither the stored room nor the state changes.
        if (!*alive || attempt != entryAttempt_) return roomflow::CloseLateEntry("[RowerRoom]");
        entryAttempt_ = 0;
        api::ApiCall::HideOverlay();
        auto& kv = engine::KeyValueStore::Get();
        // The eid is stored only here, once the ride room has accepted the rider. JoinTask relies
        // on this to tell a race already entered from a new one.
        kv.SetInt(kRoomIdKey, roomId);
        kv.SetInt(kEidKey, eid);
        kv.Save();
        roomState = RowerRoomRoomState::Gaming;
        isKeepRowerRoom = true;
        // The loading picture may run this later, so the flag is tested again. Only a participant
        // starts the heartbeat; a watcher sends none.
        auto load = [this, alive] {
          if (!*alive) return;
          if (hooks.loadRideScene) hooks.loadRideScene();
          else engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
          Telemetry::SendEventToDataCollection("RowerRoomMatch", "enterMatch");
          if (IsSelfParticipant()) StartHeartBeatCor();
        };
        if (hooks.handleLoadingImage) hooks.handleLoadingImage(load);
        else load();
      },
      [this, alive, attempt] {
        if (*alive) EntryFailed(attempt);
      });
}

// The timer, the network's refusal and the early failures all end here, and the comparison lets
// only the first of them through. A rider who is leaving keeps the LeaveRoom state. Otherwise the
// room waits again and the message lets the page resume its status requests.
void RowerRoomManager::EntryFailed(uint64_t attempt) {
  if (attempt != entryAttempt_) return;
  entryAttempt_ = 0;
  api::ApiCall::HideOverlay();
  if (roomState == RowerRoomRoomState::LeaveRoom) return;
  roomState = RowerRoomRoomState::WaitingStart;
  Publish<RowerRoomStartRoomStatus>();
}

// --- heartbeat ---------------------------------------------------------------------------------

void RowerRoomManager::StartHeartBeatCor() {
  // Stopping first keeps a single loop running however often this is called.
  StopHeartBeatCor();
  auto* gc = GameController::manager;
  std::weak_ptr<engine::GameObject> host;
  if (gc && gc->gameObject()) host = gc->gameObject()->Handle();
  heartBeat_ = engine::StartRoutine(HeartBeatRoutine(), host);
}

void RowerRoomManager::StopHeartBeatCor() {
  if (heartBeat_) heartBeat_.Stop();
  heartBeat_ = engine::RoutineHandle{};
}

bool RowerRoomManager::HeartBeatRunning() const { return heartBeat_ && heartBeat_.IsRunning(); }

// The first beat goes out at once and the wait follows. Each request runs detached, so a slow
// answer does not delay the next beat.
engine::Task<void> RowerRoomManager::HeartBeatRoutine() {
  auto alive = alive_;
  while (*alive) {
    RequestHeartBeat();
    co_await engine::WaitSeconds(kHeartBeatSeconds);
  }
}

void RowerRoomManager::RequestHeartBeat() {
  if (roomID == 0) return;
  // The room number is handed over as an argument and no member is used, so this request may
  // outlive the manager without testing the flag.
  engine::StartDetached([](int room) -> engine::Task<void> {
    auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomHeartBeat, room), "");
    if (r.hasError()) engine::Log::Warning("[RowerRoom] heartbeat failed: ", *r.exception);
    else if (r.serverCode != 200) engine::Log::Warning("[RowerRoom] heartbeat code ", r.serverCode);
  }(roomID));
}

void RowerRoomManager::DissolveRoom() {
  Publish<CloseRowerRoomRoomMsg>();
  if (UIManager::instance) {
    UIManager::instance->DestoryPage(UIPageType::RowerRoomUI);
    UIManager::instance->ShowPage(UIPageType::RowerRoomHallUI);
  }
  // Published last, after the hall page has been shown, so that the hall can receive it.
  Publish<RowerRoomHallStatus>();
}

// --- the room page's requests -------------------------------------------------------------------

void RowerRoomManager::RequestRoomStatus(std::function<void()> applied) {
  auto alive = alive_;
  // Everything is passed as parameters and nothing is captured. The parameters are copied into the
  // coroutine's frame, whereas captures would live in the lambda object, which is destroyed at the
  // end of this statement while the request is still out.
  engine::StartDetached([](RowerRoomManager* self, std::shared_ptr<bool> alive, int room,
                           std::function<void()> applied) -> engine::Task<void> {
    auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomGetRoomStatus, room), "");
    if (!*alive) co_return;
    if (r.hasError()) {
      engine::Log::Warning("[RowerRoom] status failed: ", *r.exception);
      co_return;
    }
    if (r.serverCode == 200 && r.serverData.is_object()) {
      int64_t ts = 0;
      if (!r.serverData.contains("timestamp") || !api::ReadInteger(r.serverData["timestamp"], ts)) {
        engine::Log::Warning("[RowerRoom] status without a readable timestamp");
        co_return;
      }
      // Answers can overtake each other. With 1000 held, answers stamped 998 or 1000 are dropped
      // and 1001 is read. The callback runs only for an answer that was applied, so a caller can
      // measure by it how long news has been missing.
      if (ts <= self->serverStatusTime) co_return;  // an older or repeated answer
      if (auto err = self->ParseRoomState(r.serverData); !err.empty()) {
        engine::Log::Warning("[RowerRoom] status unreadable: ", err);
        co_return;
      }
      if (applied) applied();
      co_return;
    }
    const int64_t code = r.code();
    engine::Log::Warning("[RowerRoom] status code ", code);
    // A refusal is to be expected once the rider has left, so it raises no dialog. In the room
    // only 420 and 421 end the stay; another code, such as 403, is logged and the page may ask
    // again.
    if (self->roomState == RowerRoomRoomState::None || self->roomState == RowerRoomRoomState::LeaveRoom) co_return;
    if (code != 420 && code != 421) co_return;
    // The status requests are stopped before the question opens; otherwise the next refusal would
    // bring the same question again.
    Publish<RowerRoomStopRoomStatus>();
    Dialog(Tr(code == 421 ? "RowerRoomQuitBecauseOfSetting" : "RowerRoomDissolved"),
           [self, alive] {
             if (*alive) self->DissolveRoom();
           },
           false, code == 421 ? "YES" : Tr("I see"));
  }(this, alive, roomID, std::move(applied)));
}

// The overlay stays up on success, because the race entry that follows hides it when it succeeds
// or fails. Here it is hidden only on failure, and an answer with code 200 but no readable eid
// counts as one.
void RowerRoomManager::RequestStartGame(std::function<void(int)> succ, std::function<void()> fail) {
  api::ApiCall::ShowOverlay();
  auto alive = alive_;
  engine::StartDetached([](std::shared_ptr<bool> alive, int room, std::function<void(int)> succ,
                           std::function<void()> fail) -> engine::Task<void> {
    auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomStartGame, room), "");
    if (!*alive) co_return;
    int64_t eid = 0;
    if (!r.hasError() && r.serverCode == 200 && r.serverData.is_object() && r.serverData.contains("eid") &&
        api::ReadInteger(r.serverData["eid"], eid)) {
      if (succ) succ(static_cast<int>(eid));
      co_return;
    }
    api::ApiCall::HideOverlay();
    // A request without an answer becomes -1, which matches no toast below; fail is still called.
    const int64_t code = r.hasError() ? -1 : r.code();
    engine::Log::Warning("[RowerRoom] start code ", code);
    if (fail) fail();
    if (code == 420) Toast("RowerRoomDissolved");
    else if (code == 421) Toast("Only the homeowner can start the race");
    else if (code == 423) Toast("RowerRoomStartGameError");
    else if (code == 424) Toast("RowerRoomStartGameErrorReady");
  }(alive, roomID, std::move(succ), std::move(fail)));
}

engine::Task<bool> RowerRoomManager::RequestLeaveRoom() {
  auto alive = alive_;
  // Set before the request goes out, so that a status refusal or a failed entry arriving meanwhile
  // neither opens a dialog nor puts the room back to waiting. If the server refuses the leave, the
  // state returns to WaitingStart.
  roomState = RowerRoomRoomState::LeaveRoom;
  ++entrySerial_;
  entryAttempt_ = 0;  // a running entry ends here
  auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomLeaveRoom, roomID), "");
  if (!*alive) co_return false;
  if (r.hasError() || r.serverCode != 200) {
    engine::Log::Warning("[RowerRoom] leave refused: ", r.hasError() ? *r.exception : std::to_string(r.code()));
    roomState = RowerRoomRoomState::WaitingStart;
    co_return false;
  }
  if (IsHouseowner()) engine::Clipboard::SetText("");
  co_return true;
}

// Sends settingBefore and returns 200 once the new room is read, -1 if there was no answer, an
// unreadable one or the manager is gone, and otherwise the server's code for the caller to show.
engine::Task<int64_t> RowerRoomManager::RequestCreateRoom() {
  auto alive = alive_;
  auto r = co_await Post(api::ApiCall::Url(RequestUrl::rowerRoomCreateRoom), settingBefore.Body());
  if (!*alive || r.hasError()) co_return -1;
  if (r.serverCode == 200 && !r.serverData.is_null()) {
    if (auto err = ParseRoomInfo(r.serverData); !err.empty()) {
      engine::Log::Warning("[RowerRoom] create answer unreadable: ", err);
      co_return -1;
    }
    // The owner is in the new room as a join would have put him there.
    roomState = RowerRoomRoomState::WaitingStart;
    engine::KeyValueStore::Get().SetInt(kRoomIdKey, roomID);
    Telemetry::SendEventToDataCollection("RowerRoomMatch", "createRoom");
    co_return 200;
  }
  co_return r.code();
}

// Sends the whole of settingBefore for the current room, not just the changed fields. The result
// follows the same rule as creating: 200, -1 or the server's code.
engine::Task<int64_t> RowerRoomManager::RequestModifyRoomSetting() {
  auto alive = alive_;
  auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomSettingModify, roomID), settingBefore.Body());
  if (!*alive || r.hasError()) co_return -1;
  if (r.serverCode == 200 && !r.serverData.is_null()) {
    if (auto err = ParseRoomInfo(r.serverData); !err.empty()) {
      engine::Log::Warning("[RowerRoom] change answer unreadable: ", err);
      co_return -1;
    }
    Telemetry::SendEventToDataCollection("RowerRoomMatch", "modifySetting");
    co_return 200;
  }
  co_return r.code();
}

// A name already held calls succ at once, before this returns; otherwise succ runs after the
// answer. On failure it is not called, so a caller must not wait for it.
void RowerRoomManager::GetUserInfo(uint32_t uid, std::function<void()> succ) {
  if (memberInfos.count(uid)) {
    if (succ) succ();
    return;
  }
  auto alive = alive_;
  engine::StartDetached([](RowerRoomManager* self, std::shared_ptr<bool> alive, int room, uint32_t uid,
                           std::function<void()> succ) -> engine::Task<void> {
    json body = {{"uids", json::array({uid})}};
    auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomGetUserInfo, room), body.dump());
    if (!*alive || r.hasError() || r.serverCode != 200 || !r.serverData.is_object() ||
        !r.serverData.contains("u_info"))
      co_return;
    if (auto err = self->ParseMemberInfo(r.serverData["u_info"]); !err.empty()) {
      engine::Log::Warning("[RowerRoom] member names unreadable: ", err);
      co_return;
    }
    if (succ) succ();
  }(this, alive, roomID, uid, std::move(succ)));
}

// --- bots, lists and ranks -----------------------------------------------------------------------

engine::Task<bool> RowerRoomManager::RequestAddRebot(int level) {
  auto alive = alive_;
  auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomAddRebot, roomID), AddRebot{level}.Body());
  if (!*alive || r.hasError()) co_return false;
  if (r.serverCode == 200) co_return true;
  // The codes have their own meaning for each request: 421 is the owner rule here but a room that
  // cannot be watched in a join. A code without a row, such as 422, shows the general server
  // error.
  switch (r.code()) {
    case 420: Toast("RowerRoomDissolved"); break;
    case 421: Toast("RowerRoomRebotOnlyOwner"); break;
    case 423: Toast("RowerRoomFull"); break;
    case 424: Toast("RowerRoomRebotSettingError"); break;
    case 425: Toast("RowerRoomRebotAddError"); break;
    default: Toast(kServerError);
  }
  co_return false;
}

void RowerRoomManager::RequestRemoveRebot(int uid) {
  engine::StartDetached([](int room, int uid) -> engine::Task<void> {
    auto r = co_await Post(RoomUrl(RequestUrl::rowerRoomRemoveRebot, room), RemoveRebot{uid}.Body());
    if (r.hasError()) {
      engine::Log::Warning("[RowerRoom] remove bot failed: ", *r.exception);
      co_return;
    }
    // Success changes nothing here: the seats are not touched by this request.
    if (r.serverCode == 200) co_return;
    switch (r.code()) {
      case 420: Toast("RowerRoomDissolved"); break;
      case 421: Toast("RowerRoomRebotDeleteOnlyOwner"); break;
      case 422: Toast("RowerRoomRebotDeleteOnly"); break;
      default: Toast(kServerError);
    }
  }(roomID, uid));
}

engine::Task<bool> RowerRoomManager::RequestSettingData() {
  auto alive = alive_;
  auto r = co_await Get(api::ApiCall::Url(RequestUrl::rowerRoomSetting));
  if (!*alive || r.hasError() || r.serverCode != 200 || r.serverData.is_null()) co_return false;
  // Read into a local first and moved over only when complete, so an unreadable answer leaves the
  // configuration held so far in use.
  RowerRoomSettingParse parse;
  if (auto err = RowerRoomSettingParse::Read(r.serverData, parse); !err.empty()) {
    engine::Log::Warning("[RowerRoom] configuration unreadable: ", err);
    co_return false;
  }
  rowerRoomSettingParse = std::move(parse);
  co_return true;
}

engine::Task<bool> RowerRoomManager::RequestHallData() {
  auto alive = alive_;
  auto r = co_await Get(api::ApiCall::Url(RequestUrl::rowerRoomHallData));
  if (!*alive || r.hasError() || r.serverCode != 200 || !r.serverData.is_array()) co_return false;
  // The list is taken whole or not at all: one unreadable row returns false and hallItemList keeps
  // its former rows.
  std::vector<HallItemData> list;
  for (const auto& row : r.serverData) {
    HallItemData item;
    if (auto err = HallItemData::Read(row, item); !err.empty()) {
      engine::Log::Warning("[RowerRoom] hall row unreadable: ", err);
      co_return false;
    }
    list.push_back(std::move(item));
  }
  hallItemList = std::move(list);
  co_return true;
}

// The callback runs only when the ranks were read completely. No failure is reported to the
// caller, only to the log.
void RowerRoomManager::FetchRank(int eid, std::function<void()> callback) {
  auto alive = alive_;
  engine::StartDetached([](RowerRoomManager* self, std::shared_ptr<bool> alive, int eid,
                           std::function<void()> callback) -> engine::Task<void> {
    auto r = co_await Get(api::ApiCall::Url(RequestUrl::Format(RequestUrl::rowMatchFinishUrl, eid)));
    if (!*alive) co_return;
    if (r.hasError() || r.serverCode != 200 || r.serverData.is_null()) {
      engine::Log::Warning("[RowerRoom] ranks not read");
      co_return;
    }
    if (auto err = self->Parse(r.serverData); !err.empty()) {
      engine::Log::Warning("[RowerRoom] ranks unreadable: ", err);
      co_return;
    }
    if (callback) callback();
  }(this, alive, eid, std::move(callback)));
}

// The old list is cleared first and the parse stops at the first bad row, keeping those before it:
// of two rows whose second lacks strokes, one stays and the error is returned. In that case myRank
// is not touched.
std::string RowerRoomManager::Parse(const json& j) {
  UnlimitRankList.clear();
  if (!j.is_object() || !j.contains("ranks") || !j["ranks"].is_array()) return "ranks: no list";
  for (size_t i = 0; i < j["ranks"].size(); ++i) {
    UnlimitSceneRankInfo row;
    if (auto err = ReadUnlimitSceneRank(j["ranks"][i], row); !err.empty()) return err;
    UnlimitRankList.push_back(std::move(row));
  }
  UnlimitSceneRankInfo mine;
  // A missing or unreadable own row is no error. It empties myRank, so that the rider's result of
  // an earlier race is not shown with this list.
  if (j.contains("my") && ReadUnlimitSceneRank(j["my"], mine).empty()) myRank = mine;
  else myRank.reset();
  return "";
}

// Type 0 gives the map's name, any other value its ready picture. The text is empty until the
// configuration is loaded, or when the room's map is not in it.
std::string RowerRoomManager::MapInfo(int type) const {
  if (!rowerRoomSettingParse) return "";
  for (const auto& m : rowerRoomSettingParse->map)
    if (m.id == roomSettingInfo.map_id) return type == 0 ? m.name : m.ready_img;
  return "";
}

// Looks up the room's did in the configuration and, like MapInfo, gives an empty text when it is
// not found.
std::string RowerRoomManager::Distance() const {
  if (!rowerRoomSettingParse) return "";
  for (const auto& d : rowerRoomSettingParse->distance)
    if (d.id == roomSettingInfo.did) return d.Name();
  return "";
}

}  // namespace quorin
