/*
 * Sends the requests of date-riding, online and rower rooms, stores answers in the static room
 * objects and runs the caller's callbacks. Most requests go through ApiCall with lambdas: the
 * success one returns an error text, empty when the reply was read, and the failure one gets a
 * code. Status and member polls of online and rower rooms are detached coroutines instead. A
 * status answer whose timestamp is not newer than the stored one is dropped without a callback.
 * When a room is gone, a dialog leads to a Dissolve method, which publishes a close message and
 * switches the page.
 */
#include "net/api/RoomApi.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "net/api/RoomMessages.h"
#include "net/api/records/FieldReader.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

using api::ApiCall;
using nlohmann::json;
using Body = api::ApiCall::Body;

namespace {
using api::Call;

// Passed to switchPage in pairs: the room's own page first, then the page to go back to.
constexpr int kDateRidingUI = 33, kQuickPlayUI = 28, kRoomUI = 44, kRoomHallUI = 45, kRowerRoomUI = 36,
              kRowerRoomHallUI = 35;

// Without a GameController the id reads 0, and participant and member type lookups then run with
// 0.
int64_t SelfId() { return GameController::manager ? GameController::manager->userInfo.id : 0; }

// The message is default-built, so its type alone tells subscribers what happened. Without a
// GameController it is dropped silently.
template <typename T>
void Publish() {
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(T{});
}

// The global confirm dialog: title "Tips", centred text, height 160, title size 20, no close.
void Dialog(const std::string& key, Util::NoneParamFunction yes, Util::NoneParamFunction no,
            const std::string& confirm, bool twoButtons) {
  // With no dialog to show, neither yes nor no runs, so what a caller put into them does not
  // happen; only the log tells.
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[API] no confirm dialog for ", key);
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", Tr(key), std::move(yes), std::move(no), confirm, "NO",
                                     twoButtons ? ConfirmAlertType::Double : ConfirmAlertType::Single, 20, 160,
                                     engine::ui::TextAnchor::MiddleCenter, false, false);
}

// Online rooms log their clicks through this helper too, so they also appear under "DateRiding".
void Click(const char* button, const Body& body) { Telemetry::SendButtonClickEvent("DateRiding", button, body.dump()); }

std::string RoomPath(std::string_view pattern, const std::string& roomID) {
  // The id is text from the caller; escaping keeps a slash or question mark in it from changing
  // the path.
  return RequestUrl::Format(pattern, RequestUrl::EscapePathText(roomID));
}

// The "started" dialog of create and first join.
void StartedDialog(Util::NoneParamFunction enterGame) {
  // The join answer must be in dateRidingMan already, because IsSelfParticipant reads it to choose
  // the question. Answering NO clears the room data again.
  auto& room = RoomApi::dateRidingMan;
  const char* key = room.IsSelfParticipant(SelfId())
                        ? "The game has started in this room. Do you want to enter the game?"
                        : "The game has started in this room. Would you like to join us?";
  Dialog(key, std::move(enterGame), [] { RoomApi::dateRidingMan.CleanData(); }, "YES", true);
}

// Reads the "eid" of a start answer.
std::string StartEid(const json& data, int& eid) {
  // An empty text means success. eid is written even when reading failed, so callers check the
  // text before using it.
  api::FieldReader r(data, "start answer");
  eid = static_cast<int>(r.Int("eid"));
  return r.error();
}

// Awaitable requests.
engine::Task<TaskableAccessResult> AwaitPost(std::string path, std::string body) {
  // path and body are parameters by value: the coroutine keeps them in its own frame, while
  // references could point to strings that are gone when it resumes.
  auto task = TaskableHTTP::Post(ApiCall::Url(path), ApiCall::Token(), std::move(body));
  co_return co_await std::move(task);
}

// The status poll of online and rower rooms.
engine::Task<void> StatusPoll(api::OnlineRoom* room, bool rower, std::string path, Util::NoneParamFunction succ,
                              RoomApi::Fail fail) {
  // room is a plain pointer held across the wait. Both callers pass a static member of RoomApi,
  // which outlives the request; the address of a local room would not do.
  auto r = co_await AwaitPost(std::move(path), "");
  // A failed request says nothing about the room itself, so it is reported to fail and no dialog
  // opens.
  if (r.hasError()) {
    engine::Log::Warning("Request Room Status Error ", *r.exception);
    Call(fail, r.code());
    co_return;
  }
  // A 200 without data is no success: it skips this block and is reported to fail below.
  if (r.serverCode == 200 && !r.serverData.is_null()) {
    int64_t ts = 0;
    if (!r.serverData.is_object() || !r.serverData.contains("timestamp") ||
        !api::ReadInteger(r.serverData["timestamp"], ts)) {
      engine::Log::Warning("Request Room Status Error timestamp unreadable");
      Call(fail, -1);
      co_return;
    }
    // Polls can overlap and answers can arrive out of order. With 500 stored, an answer stamped
    // 500 or 480 is dropped and 501 is read. Neither callback runs for a dropped one, so callers
    // must not count on one callback per poll.
    if (room->serverStatusTime >= ts) co_return;  // an older or repeated answer
    // The parseOnlineRoomState hook, when set, takes the place of the common parser for online
    // rooms; rower rooms use ParseRoomState in either case.
    auto err = !rower && RoomApi::parseOnlineRoomState ? RoomApi::parseOnlineRoomState(r.serverData)
                                                       : api::ParseRoomState(r.serverData, *room);
    if (!err.empty()) {
      engine::Log::Warning("Request Room Status Error ", err);
      Call(fail, -1);
      co_return;
    }
    Call(succ);
    co_return;
  }
  int64_t code = r.code();
  engine::Log::Warning("[API] room status code ", code, " ", r.error);
  // Runs before the state check below, so a caller that marks the room as left in fail gets no
  // dialog on top.
  Call(fail, code);
  if (room->roomState == api::RoomRoomState::None || room->roomState == api::RoomRoomState::LeaveRoom) co_return;
  // Only these two codes end the stay in the room; other failures leave the page as it is.
  if (code != 420 && code != 421) co_return;
  if (rower) {
    // The stop message goes out before the dialog opens, not when it is confirmed. The page
    // changes only once the player presses the button.
    Publish<RowerRoomStopRoomStatus>();
    Dialog(code == 421 ? "RowerRoomQuitBecauseOfSetting" : "RowerRoomDissolved", RoomApi::DissolveRowerRoom, {},
           code == 421 ? "YES" : Tr("I see"), false);
  } else {
    Publish<RoomStopRoomStatus>();
    Dialog(code == 421 ? "RoomQuitBecauseOfSetting" : "RoomDissolved", RoomApi::DissolveRoom, {},
           code == 421 ? Tr("我知道了") : Tr("I see"), false);
  }
}

engine::Task<void> MemberPoll(api::OnlineRoom* room, std::string path, uint32_t uid, Util::NoneParamFunction succ,
                              RoomApi::Fail fail) {
  // One member is asked for, but the server takes a list: uid 7 gives {"uids":[7]}.
  json body = json::object();
  body["uids"] = json::array();
  body["uids"].push_back(uid);
  auto r = co_await AwaitPost(std::move(path), body.dump());
  if (r.hasError() || r.serverCode != 200) {
    engine::Log::Warning("[API] room members code ", r.code(), " ", r.error);
    Call(fail, r.code());
    co_return;
  }
  // The conditional yields a copy, which the reference keeps alive until the function ends.
  // Without u_info, a null value is handed on and ParseMemberInfo decides whether that is an
  // error.
  const json& list = r.serverData.is_object() && r.serverData.contains("u_info") ? r.serverData["u_info"] : json();
  if (auto err = api::ParseMemberInfo(list, room->members); !err.empty()) {
    engine::Log::Warning("[API] room members unreadable: ", err);
    // As in StatusPoll, -1 tells the caller that an answer came but could not be read.
    Call(fail, -1);
    co_return;
  }
  Call(succ);
}

}  // namespace

// Doubles as the confirm action of dialogs. switchPage is a hook that may be unset; then just the
// close message goes out.
void RoomApi::DissolveDateRidingRoom() {
  Publish<CloseDateRidingRoomMsg>();
  if (switchPage) switchPage(kDateRidingUI, kQuickPlayUI);
}

// The hall status message comes last, after the switch to the hall page. Date-riding rooms lack
// this step, as they return to the quick-play page.
void RoomApi::DissolveRoom() {
  Publish<CloseRoomRoomMsg>();
  if (switchPage) switchPage(kRoomUI, kRoomHallUI);
  Publish<RoomHallStatus>();
}

void RoomApi::DissolveRowerRoom() {
  Publish<CloseRowerRoomRoomMsg>();
  if (switchPage) switchPage(kRowerRoomUI, kRowerRoomHallUI);
  Publish<RowerRoomHallStatus>();
}

// --- date-riding rooms ---------------------------------------------------------------------------

void RoomApi::DateRidingCreateRoom(std::string roomID, Util::NoneParamFunction joinRoom,
                                   Util::NoneParamFunction enterGame) {
  Body body = {{"room_no", roomID}};
  ApiCall::ShowOverlay();
  Click("CreateRoom", body);
  ApiCall::Post(
      std::string(RequestUrl::dateRidingCreateRoom), body,
      [joinRoom, enterGame](const json& data) -> std::string {
        // Parsed straight into the live room. A non-zero Eid afterwards means that the race has
        // begun, so the player is asked first; with 0 the room is joined at once.
        if (auto err = api::ParseJoinRoom(data, dateRidingMan); !err.empty()) return err;
        if (dateRidingMan.Eid != 0) StartedDialog(enterGame);
        else Call(joinRoom);
        ApiCall::HideOverlay();
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("[API] DateRidingCreateRoom code ", code);
        // Codes not listed here are logged without a toast.
        if (code == 421) ApiCall::Toast(Tr("Room already exists"));
        else if (code == 422) ApiCall::Toast(Tr("The room is full, please try again later"));
        else if (code == 423) ApiCall::Toast(Tr("Route does not exist. Please choose a new route"));
      });
}

void RoomApi::DateRidingJoinRoom(std::string roomID, Util::NoneParamFunction joinRoom,
                                 Util::NoneParamFunction enterGame) {
  // tag identifies the room this client knows. The tag in the answer is compared with it to tell
  // that room from a new one under the same number.
  Body body = {{"room_no", roomID}, {"tag", dateRidingMan.createRoomIDTime}};
  ApiCall::ShowOverlay();
  Click("JoinRoom", body);
  ApiCall::Post(
      std::string(RequestUrl::dateRidingJoinRoom), body,
      [joinRoom, enterGame](const json& data) -> std::string {
        // Both numbers are checked before the live room is touched, so an answer lacking them
        // changes nothing.
        api::FieldReader r(data, "join answer");
        int64_t tag = r.Int("tag");
        int64_t eid = r.Int("eid");
        if (!r.ok()) return r.error();
        auto& room = dateRidingMan;
        // A first join takes over the server's tag. A kept ride compares instead: with tag 100
        // kept, an answer of 105 means that the old room is gone. With equal tags eid decides: 0
        // means there is no race to return to, the known eid leads straight back in, and another
        // eid means a different race has started, which the player is asked about.
        if (!room.isKeepDateRiding) {
          room.createRoomIDTime = tag;
          if (auto err = api::ParseJoinRoom(data, room); !err.empty()) return err;
          if (eid == 0) Call(joinRoom);
          else StartedDialog(enterGame);
        } else if (room.createRoomIDTime != tag) {
          Dialog("The room is disbanded", DissolveDateRidingRoom, {}, Tr("I see"), false);
        } else if (eid == 0) {
          Dialog("The room does not exist, please check and rejoin", DissolveDateRidingRoom, {},
                 Tr("I GOT IT! "), false);
        } else if (eid == room.Eid) {
          if (auto err = api::ParseJoinRoom(data, room); !err.empty()) return err;
          Call(joinRoom);
        } else {
          // Both answers parse the reply first; a reply that cannot be read was refused above.
          api::DateRidingRoom check = room;
          // Parsing into a copy proves the answer readable without changing the live room before
          // the player has decided.
          if (auto err = api::ParseJoinRoom(data, check); !err.empty()) return err;
          // data is captured by copy: the button may be pressed long after this callback has
          // returned, when the reference may no longer be valid.
          Dialog("The game has started in this room. Would you like to join us?",
                 [data, enterGame] { api::ParseJoinRoom(data, dateRidingMan); Call(enterGame); },
                 [data, joinRoom] { api::ParseJoinRoom(data, dateRidingMan); Call(joinRoom); }, "YES", true);
        }
        ApiCall::HideOverlay();
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("[API] DateRidingJoinRoom code ", code);
        // Read when the failure arrives and captured by value, so the dialog acts on the state of
        // that moment even if the flag changes while it is open.
        bool keep = dateRidingMan.isKeepDateRiding;
        if (code == 421) {
          Dialog("The room is abnormal. Please open a new room",
                 [keep] {
                   if (keep) DissolveDateRidingRoom();
                   else Publish<CloseDateRidingRoomMsg>();
                 },
                 {}, "YES", false);
        } else if (code == 404 && keep) {
          // A kept ride has a room page to leave, so 404 asks for a confirmation. Otherwise a
          // toast is enough, and its callback sends the close message.
          Dialog("The room is disbanded", DissolveDateRidingRoom, {}, Tr("I see"), false);
        } else if (code == 404) {
          ApiCall::Toast(Tr("The room does not exist, please check and rejoin"),
                [] { Publish<CloseDateRidingRoomMsg>(); });
        }
      });
}

void RoomApi::DateRidingLeaveRoom(std::string roomID, Util::NoneParamFunction succ, Fail fail) {
  Body body = {{"room_no", roomID}};
  ApiCall::ShowOverlay();
  Click("LeaveRoom", body);
  ApiCall::Post(
      std::string(RequestUrl::dateRidingLeaveRoom), body,
      [succ](const json&) -> std::string {
        // The overlay is still up while the caller's code runs.
        Call(succ);
        ApiCall::HideOverlay();
        return "";
      },
      [fail](int64_t code) {
        // 403 changes just the log text; fail gets the code either way.
        engine::Log::Warning(code == 403 ? "[API] leaving the room was refused: " : "[API] DateRidingLeaveRoom code ",
                             code);
        Call(fail, code);
      });
}

void RoomApi::DateRidingEntryGame(std::string roomID, int eid, Fail fail) {
  // member_type is worked out from the local room at the call, so that room must be up to date by
  // then.
  Body body = {{"room_no", roomID}, {"eid", eid}, {"member_type", dateRidingMan.MemberType(SelfId())}};
  Click("EntryGame", body);
  ApiCall::Post(
      std::string(RequestUrl::dateRidingEntryGame), body,
      [](const json& data) -> std::string {
        // The answer is only logged and there is no success callback; callers hear of failures
        // alone.
        engine::Log::Info("[API] DateRidingEntryGame ", data.dump());
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] DateRidingEntryGame code ", code);
        Call(fail, code);
      });
}

namespace {

// Shared by date-riding and online rooms. online decides whether code 424 shows its toast, which
// reports a network timeout and asks the player to try again later.
void StartGame(const std::string& path, const Body& body, bool online, RoomApi::EidCallback succ,
               Util::NoneParamFunction fail) {
  ApiCall::ShowOverlay();
  Click("StartGame", body);
  ApiCall::Post(
      path, body,
      [succ](const json& data) -> std::string {
        int eid = 0;
        // An answer without a readable eid is turned down here, so succ does not get a wrong race
        // number.
        if (auto err = StartEid(data, eid); !err.empty()) return err;
        if (succ) succ(eid);
        ApiCall::HideOverlay();
        return "";
      },
      [online, fail](int64_t code) {
        engine::Log::Warning("[API] start game code ", code);
        Call(fail);
        if (code == 420) ApiCall::Toast(Tr("The room is disbanded"));
        else if (code == 421) ApiCall::Toast(Tr("Only the homeowner can start the race"));
        else if (code == 423) ApiCall::Toast(Tr("Race route is invalid, please reset and start race"));
        else if (code == 424 && online) ApiCall::Toast(Tr("网络超时，请稍后再试"));
      });
}

}  // namespace

void RoomApi::DateRidingStartGame(std::string roomID, EidCallback succ, Util::NoneParamFunction fail) {
  StartGame(std::string(RequestUrl::dateRidingStartGame), Body{{"room_no", roomID}}, false, std::move(succ),
            std::move(fail));
}

void RoomApi::DateRidingSetRoutes(std::string roomID, int id, int type, Util::NoneParamFunction succ, Fail fail) {
  Body body = {{"room_no", roomID}, {"id", id}, {"type", type}};
  ApiCall::ShowOverlay();
  ApiCall::Post(
      std::string(RequestUrl::dateRidingSetRoute), body,
      [succ](const json&) -> std::string {
        // Hidden before succ, so an overlay that succ puts up for a follow-up request is not taken
        // down again.
        ApiCall::HideOverlay();
        Call(succ);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] DateRidingSetRoutes code ", code);
        Call(fail, code);
        if (code == 420) ApiCall::Toast(Tr("The room is disbanded"));
        else if (code == 421) ApiCall::Toast(Tr("Only the homeowner can set the content of the ride"));
        else if (code == 422) ApiCall::Toast(Tr("Race route is invalid, please reset and start race"));
      });
}

void RoomApi::DateRidingGetRoomStatus(std::string roomID, Util::NoneParamFunction succ, Fail fail) {
  ApiCall::Post(
      std::string(RequestUrl::dateRidingGetRoomStatus), json{{"room_no", roomID}},
      [succ](const json& data) -> std::string {
        api::FieldReader r(data, "room status");
        int64_t ts = r.Int("timestamp");
        if (!r.ok()) return r.error();
        // The empty return accepts the answer without running succ, so a repeated status does not
        // start the caller's update again.
        if (ts <= dateRidingMan.curUpdateStatusTime) return "";  // older or repeated
        if (auto err = api::ParseRoomState(data, dateRidingMan); !err.empty()) return err;
        Call(succ);
        return "";
      },
      [fail](int64_t code) {
        Call(fail, code);
        // 421 stays silent when the state is None, so a late answer after leaving opens no dialog;
        // fail has run by now and may have set that state. 420 shows its dialog in any state.
        if (code == 421 && dateRidingMan.roomState != api::DateRidingRoomState::None) {
          Publish<DateRidingStopRoomStatus>();
          Dialog("You've left the room", [] { Publish<CloseDateRidingRoomMsg>(); }, {}, "YES", false);
        } else if (code == 420) {
          Publish<DateRidingStopRoomStatus>();
          Dialog("The room is disbanded", DissolveDateRidingRoom, {}, Tr("I see"), false);
        }
      });
}

void RoomApi::DateRidingGetRideContents(std::string url, int add, Util::JsonDataParamFunction success,
                                        Util::NoneParamFunction fail) {
  ApiCall::ShowOverlay();
  ApiCall::GetSplit(
      url,
      [add, success](const json& data) -> std::string {
        // success runs after the list has been read into dateRidingMan, so it can use either the
        // raw data or the room.
        if (auto err = api::ParseMatchList(data, add != 0, dateRidingMan); !err.empty()) return err;
        if (success) success(data);
        ApiCall::HideOverlay();
        return "";
      },
      // A network failure gets the common handling and then `fail` too, so that the caller's
      // paging does not stay blocked.
      [fail](int64_t code) {
        // A handler given here replaces the common one, so that one is fetched and called by hand.
        // It may be empty, hence the test.
        if (auto common = ApiCall::DefaultFailure()) common(code);
        Call(fail);
        ApiCall::HideOverlay();
      },
      [fail](int64_t) {
        Call(fail);
        ApiCall::HideOverlay();
      });
}

void RoomApi::DateRidingGetUserInfo(uint32_t uids, Util::NoneParamFunction succ, Fail fail) {
  json body = json::object();
  body["uids"] = json::array({uids});
  // The empty argument sits in the network handler's place, so fail is passed for server codes
  // only.
  ApiCall::PostSplit(
      std::string(RequestUrl::dateRidingGetUserInfo), body,
      [succ](const json& data) -> std::string {
        const json& list = data.is_object() && data.contains("u_info") ? data["u_info"] : json();
        if (auto err = api::ParseMemberInfo(list, dateRidingMan.members); !err.empty()) return err;
        Call(succ);
        return "";
      },
      {},
      [fail](int64_t code) {
        engine::Log::Warning("[API] DateRidingGetUserInfo code ", code);
        Call(fail, code);
      });
}

void RoomApi::DateRidingGetDetail(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction error) {
  ApiCall::ShowOverlay();
  ApiCall::Get(
      std::string(RequestUrl::getEventUrl) + std::to_string(eid),
      [succ](const json& data) -> std::string {
        // eid is checked before anything is stored, so an unreadable answer leaves the former
        // detail and Eid in place, still belonging together.
        api::FieldReader r(data, "room detail");
        int64_t detailEid = r.Int("eid");
        if (!r.ok()) return r.error();
        dateRidingMan.detail = data;
        dateRidingMan.Eid = detailEid;
        Call(succ);
        ApiCall::HideOverlay();
        return "";
      },
      [error](int64_t code) {
        engine::Log::Warning("[API] DateRidingGetDetail code ", code);
        Call(error);
      });
}

void RoomApi::DateRidingClickBtn(Util::NoneParamFunction succ, Fail fail) {
  ApiCall::ShowOverlay();
  ApiCall::PostSplit(
      std::string(RequestUrl::dateRidingClickBtn), json{{"type", 7}},
      [succ](const json&) -> std::string {
        ApiCall::HideOverlay();
        Call(succ);
        return "";
      },
      {},
      [fail](int64_t code) {
        engine::Log::Warning("[API] DateRidingClickBtn code ", code);
        Call(fail, code);
      });
}

// --- online rooms --------------------------------------------------------------------------------

void RoomApi::RoomLeaveRoom(int roomID, Util::NoneParamFunction succ, Fail fail) {
  Body body = {{"room_no", roomID}};
  ApiCall::ShowOverlay();
  Click("LeaveRoom", body);
  // The room number is an int here, so the path needs none of the escaping that RoomPath gives to
  // text ids.
  ApiCall::Post(
      RequestUrl::Format(RequestUrl::roomLeaveRoom, roomID), body,
      [succ](const json&) -> std::string {
        Call(succ);
        ApiCall::HideOverlay();
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning(code == 403 ? "[API] leaving the room was refused: " : "[API] RoomLeaveRoom code ", code);
        Call(fail, code);
      });
}

void RoomApi::RoomEntryGame(std::string roomID, int eid, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  // Member type, id and type are taken from the local room as it stands at the call; later changes
  // are not sent.
  Body body = {{"room_no", roomID},
               {"eid", eid},
               {"member_type", roomManager.MemberType(SelfId())},
               {"id", roomManager.basicRoomSettingInfo.id},
               {"type", roomManager.basicRoomSettingInfo.type}};
  Click("EntryGame", body);
  ApiCall::Post(
      RoomPath(RequestUrl::roomEntryGame, roomID), body,
      [succ](const json& data) -> std::string {
        engine::Log::Info("[API] RoomEntryGame ", data.dump());
        Call(succ);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] RoomEntryGame code ", code);
        Call(fail);
      });
}

void RoomApi::RoomStartGame(std::string roomID, EidCallback succ, Util::NoneParamFunction fail) {
  // The true turns on the toast for code 424.
  StartGame(RoomPath(RequestUrl::roomStartGame, roomID),
            Body{{"room_no", roomID}, {"type", roomManager.basicRoomSettingInfo.type}}, true, std::move(succ),
            std::move(fail));
}

void RoomApi::RoomGetRoomStatus(std::string roomID, Util::NoneParamFunction succ, Fail fail) {
  // Nobody waits for the coroutine; its outcome reaches the caller through succ and fail alone.
  // The path is built before it starts, so a later change of room does not redirect a running
  // poll.
  engine::StartDetached(
      StatusPoll(&roomManager, false, RoomPath(RequestUrl::roomGetRoomStatus, roomID), std::move(succ), std::move(fail)));
}

void RoomApi::RoomGetUserInfo(uint32_t uids, Util::NoneParamFunction succ, Fail fail) {
  // The room number comes from roomManager and not from the caller, so it must be set before this
  // is called.
  engine::StartDetached(MemberPoll(&roomManager, RequestUrl::Format(RequestUrl::roomGetUserInfo, roomManager.roomID),
                                   uids, std::move(succ), std::move(fail)));
}

void RoomApi::RoomGetDetail(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction error) {
  ApiCall::ShowOverlay();
  Telemetry::SendEventToDataCollection("DateRiding", "RoomGetDetail");
  // Shared by both requests below, so the caller gets error the same way whichever of them fails,
  // with the overlay already hidden.
  auto onError = [error](int64_t code) {
    engine::Log::Warning("[API] RoomGetDetail code ", code);
    ApiCall::HideOverlay();
    Call(error);
  };
  ApiCall::Get(
      std::string(RequestUrl::getEventUrl) + std::to_string(eid),
      [succ, onError](const json& data) -> std::string {
        // Parsed into a local first, so an unreadable answer leaves detailInfo as it was.
        api::RoomDetailInfo detail;
        if (auto err = api::ParseRoomDetail(data, detail); !err.empty()) return err;
        // Stored before the workout is fetched: if that second request fails, error runs although
        // detailInfo already holds the new room.
        roomManager.detailInfo = detail;
        ApiCall::HideOverlay();
        // Only this type needs its workout loaded before the caller goes on; the others finish
        // here.
        if (detail.type != "room_regiment") {
          Call(succ);
          return "";
        }
        auto& workouts = EventApi::raceData.workoutDict;
        auto cached = workouts.find(detail.wid);
        // An entry with 0 steps does not count as loaded and is fetched again.
        if (cached != workouts.end() && cached->second.stepCount > 0) {
          Call(succ);
          return "";
        }
        int64_t wid = detail.wid;
        ApiCall::Get(
            std::string(RequestUrl::getWorkoutUrl) + std::to_string(wid),
            [wid, succ](const json& w) -> std::string {
              if (auto err = EventApi::StoreWorkout(w, wid, EventApi::raceData.workoutDict); !err.empty()) return err;
              Call(succ);
              ApiCall::HideOverlay();
              return "";
            },
            onError);
        // Empty because the detail itself was read; the workout request reports later through its
        // own lambdas.
        return "";
      },
      onError);
}

// The unnamed int is not used: each answer replaces routes as a whole, while
// DateRidingGetRideContents passes its add flag on to the parser.
void RoomApi::RoomGetRideContents(std::string url, int, Util::JsonDataParamFunction success,
                                  Util::NoneParamFunction fail) {
  ApiCall::ShowOverlay();
  ApiCall::GetSplit(
      url,
      [success](const json& data) -> std::string {
        roomManager.routes = data;
        if (success) success(data);
        ApiCall::HideOverlay();
        return "";
      },
      // A network failure gets the common handling and then `fail` too, so that the caller's
      // paging does not stay blocked.
      [fail](int64_t code) {
        if (auto common = ApiCall::DefaultFailure()) common(code);
        Call(fail);
        ApiCall::HideOverlay();
      },
      [fail](int64_t) {
        Call(fail);
        ApiCall::HideOverlay();
      });
}

// --- rower rooms ---------------------------------------------------------------------------------

void RoomApi::RowerRoomEntryGame(std::string roomId, int eid, Fail fail) {
  // The path names the room and the body is empty; eid serves the log only.
  ApiCall::Post(
      RoomPath(RequestUrl::rowerRoomEntryGame, roomId), Body(),
      [eid](const json& data) -> std::string {
        engine::Log::Info("[API] RowerRoomEntryGame ", eid, " ", data.dump());
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] RowerRoomEntryGame code ", code);
        Call(fail, code);
      });
}

void RoomApi::RowerRoomStartGame(std::string roomID, EidCallback succ, Util::NoneParamFunction fail) {
  // Does not go through StartGame: no click is logged, the body is empty, some codes have other
  // texts, and on success the overlay stays up.
  ApiCall::ShowOverlay();
  ApiCall::Post(
      RoomPath(RequestUrl::rowerRoomStartGame, roomID), Body(),
      [succ](const json& data) -> std::string {
        int eid = 0;
        if (auto err = StartEid(data, eid); !err.empty()) return err;
        if (succ) succ(eid);  // the caller hides the overlay
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] RowerRoomStartGame code ", code);
        // The caller hides the overlay on success only, so the failure path has to do it here.
        ApiCall::HideOverlay();
        Call(fail);
        if (code == 420) ApiCall::Toast(Tr("RowerRoomDissolved"));
        else if (code == 421) ApiCall::Toast(Tr("Only the homeowner can start the race"));
        else if (code == 423) ApiCall::Toast(Tr("RowerRoomStartGameError"));
        else if (code == 424) ApiCall::Toast(Tr("RowerRoomStartGameErrorReady"));
      });
}

void RoomApi::RowerRoomGetRoomStatus(std::string roomID, Util::NoneParamFunction succ, Fail fail) {
  engine::StartDetached(StatusPoll(&rowerRoomManager, true, RoomPath(RequestUrl::rowerRoomGetRoomStatus, roomID),
                                   std::move(succ), std::move(fail)));
}

void RoomApi::RowerRoomGetUserInfo(uint32_t uids, Util::NoneParamFunction succ, Fail fail) {
  // The path is fixed from the room number held now, so a change of room during the request does
  // not alter where it goes.
  engine::StartDetached(MemberPoll(&rowerRoomManager,
                                   RequestUrl::Format(RequestUrl::rowerRoomGetUserInfo, rowerRoomManager.roomID), uids,
                                   std::move(succ), std::move(fail)));
}

void RoomApi::RowerRoomGetDetail(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction error) {
  ApiCall::Get(
      RequestUrl::Format(RequestUrl::rowerRoomGetMatchDetail, eid),
      [succ](const json& data) -> std::string {
        api::FieldReader r(data, "rower detail");
        int64_t detailEid = r.Int("eid");
        if (!r.ok()) return r.error();
        // The reply is kept both here and in detailInfo.raw. Both are set together with eid, so
        // they describe the same race.
        rowerMatchDetail = data;
        rowerRoomManager.detailInfo.eid = detailEid;
        rowerRoomManager.detailInfo.raw = data;
        Call(succ);
        return "";
      },
      [error](int64_t code) {
        engine::Log::Warning("[API] RowerRoomGetDetail code ", code);
        // This method shows no overlay itself. On failure it takes down one that a caller may have
        // left up; on success that is left to the caller.
        ApiCall::HideOverlay();
        Call(error);
      });
}

}  // namespace quorin
