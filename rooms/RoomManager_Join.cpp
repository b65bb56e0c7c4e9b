// The join flow of RoomManager: the room check, the decision tables, the join or rejoin, the
// error dialogs, the hall click, the keypad, the invitation and the room link.
#include <string>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/records/FieldReader.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/http/Telemetry.h"
#include "rooms/RoomFlowKit.h"
#include "rooms/RoomManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using nlohmann::json;

namespace {

// Gives 0 while there is no GameController, so callers test the room's owner against 0 first;
// otherwise a room without an owner would count as the rider's own.
uint32_t SelfId() {
  return GameController::manager ? static_cast<uint32_t>(GameController::manager->userInfo.id) : 0;
}

using roomflow::Fill;
using roomflow::Publish;

void Dialog(const std::string& text, std::function<void()> yes, bool twoButtons, const std::string& confirm) {
  roomflow::Dialog("[Room]", text, std::move(yes), twoButtons, confirm);
}

void FullScreenToast(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  else engine::Log::Warning("[Room] ", text);
}

// Returns an empty string on success and the reason otherwise. Only a non-object is refused: a
// missing field, or one of the wrong kind, keeps its default. The result is built in a local, so a
// refusal leaves out untouched.
std::string ReadCheck(const json& d, BasicRoomCheckState& out) {
  if (!d.is_object()) return "check: not an object";
  BasicRoomCheckState s;
  auto i32 = [&](const char* k, int32_t& f) {
    int64_t n = 0;
    if (d.contains(k) && api::ReadInteger(d[k], n)) f = static_cast<int32_t>(n);
  };
  // Takes a boolean or an integer, where nonzero means true. A value of another kind, such as the
  // string "1", leaves the default in place.
  auto flag = [&](const char* k, bool& f) {
    if (!d.contains(k)) return;
    if (d[k].is_boolean()) f = d[k].get<bool>();
    else if (d[k].is_number_integer()) f = d[k].get<int64_t>() != 0;
  };
  i32("no", s.no), i32("open", s.open), i32("watch", s.watch), i32("eid", s.eid), i32("owner", s.owner);
  i32("type", s.type);
  flag("full", s.full), flag("isGaming", s.isGaming);
  if (d.contains("name") && d["name"].is_string()) s.name = d["name"].get<std::string>();
  if (d.contains("password") && d["password"].is_string()) s.password = d["password"].get<std::string>();
  out = std::move(s);
  return "";
}

}  // namespace

// Returns a text key and whether a join may be sent at all. The flag is also true when the rider
// may only watch, so it does not promise a seat. The order of the tests is the rule: in a race
// room running comes before full, and full before the password.
std::pair<std::string, bool> RoomManager::Decide(RoomJoinType joinType, const std::optional<std::string>& roomPassword,
                                                 const BasicRoomCheckState& s) {
  // An open room matches whatever was typed. A closed one needs both passwords present and equal:
  // "0420" against "0420" matches, while "1111", an empty string or no password does not, and a
  // check without a password never matches.
  const bool matches = s.open == 1 || (roomPassword && s.password && *roomPassword == *s.password);
  const bool watch = s.watch == 1;
  if (s.type == static_cast<int>(RoomType::Single)) {
    if (s.isGaming) {
      // The password and open are ignored once a race runs. With type 11, running, open 1 and
      // watch 0 the answer is still no, worded Tip3 for an invitation code and Tip4 for other ways
      // in.
      if (watch) return {"RoomJoinRoomTip2", true};
      return {joinType == RoomJoinType::Code ? "RoomJoinRoomTip3" : "RoomJoinRoomTip4", false};
    }
    if (s.full) return watch ? std::pair<std::string, bool>{"RoomJoinRoomTip5", true} : std::pair<std::string, bool>{"RoomJoinRoomTip6", false};
    if (matches) return {"RoomJoinRoomTip1", true};
    return watch ? std::pair<std::string, bool>{"RoomJoinRoomTip7", true} : std::pair<std::string, bool>{"RoomJoinRoomTip8", false};
  }
  // not shown here: the keys of the texts CheckRoomResultHandle shows through Tr
  if (s.full) {
    if (watch) return {"训练人数已满，是否加入观战?", true};  // not shown: a key for Tr
    return {"训练人数已满，不允许观战，无法加入", false};  // not shown: a key for Tr
  }
  // isGaming is not consulted for these rooms, so a running type 12 room that is not full still
  // accepts a matching password.
  if (matches) return {"是否加入训练?", true};  // not shown: a key for Tr
  if (watch) return {"未识别到正确的参训密码，是否加入观战？", true};  // not shown: a key for Tr
  return {"未识别到正确的参训密码，且不允许观战，无法加入", false};  // not shown: a key for Tr
}

// Gives no value on any failure, and callers then simply stop. The rider hears only of a refusal
// by the server, through JoinRoomErrorCode; a transport error or an unreadable answer is just
// logged.
engine::Task<std::optional<BasicRoomCheckState>> RoomManager::CheckRoomInfo(RoomJoinType joinType, int32_t roomId) {
  // This happens before the request and whatever its outcome, so every way into a room that runs
  // the check empties the clipboard.
  engine::Clipboard::SetText("");
  auto task = TaskableHTTP::Get(api::ApiCall::Url(RequestUrl::Format(RequestUrl::roomCheckRoomInfo, roomId)),
                                api::ApiCall::Token());
  auto r = co_await std::move(task);
  if (r.hasError()) {
    engine::Log::Warning("[Room] room check failed: ", *r.exception);
    co_return std::nullopt;
  }
  if (r.serverCode == 200 && !r.serverData.is_null()) {
    BasicRoomCheckState s;
    if (auto err = ReadCheck(r.serverData, s); !err.empty()) {
      engine::Log::Warning("[Room] room check unreadable: ", err);
      co_return std::nullopt;
    }
    co_return s;
  }
  JoinRoomErrorCode(joinType, false, r.code(), r.error);
  co_return std::nullopt;
}

// Turns a finished check into a join, a question or a refusal. The room's owner skips both the
// table and the dialog, and the home page never shows a dialog here.
void RoomManager::CheckRoomResultHandle(RoomJoinType joinType, int32_t roomId, std::optional<std::string> roomPassword,
                                        const BasicRoomCheckState& state) {
  if (state.owner != 0 && static_cast<uint32_t>(state.owner) == SelfId()) {
    RequestJoinRoom(joinType, roomId, roomPassword, state);
    return;
  }
  auto [message, joinable] = Decide(joinType, roomPassword, state);
  if (joinType == RoomJoinType::HomePage) {
    // A kept room is joined even when Decide says no, leaving the verdict to the server. Without
    // isKeepRoom a negative decision ends here silently.
    if (joinable || isKeepRoom) RequestJoinRoom(RoomJoinType::HomePage, roomId, roomPassword, state);
    return;
  }
  std::string text = Tr(message);
  // An invitation wraps the table's text in a title with the room's name, for example "join
  // Invited: ..." when the title pattern is "join {0}: {1}".
  if (joinType == RoomJoinType::Code)
    text = Fill(Tr(joinable ? "RoomInviteTitleJoin" : "RoomInviteTitleNoJoin"), state.name, text);
  if (joinable) {
    // The button may be pressed after this manager is gone, so the callback holds the shared flag
    // and tests it before using this. It also copies state, because the reference belongs to a
    // coroutine that has ended by then.
    auto alive = alive_;
    Dialog(
        text,
        [this, alive, joinType, roomId, roomPassword, state] {
          if (*alive) RequestJoinRoom(joinType, roomId, roomPassword, state);
        },
        true, Tr("YES"));
  } else {
    Dialog(text, {}, false, Tr("YES"));
  }
}

void RoomManager::RequestJoinRoom(RoomJoinType joinType, int32_t roomId, std::optional<std::string> roomPassword,
                                  const BasicRoomCheckState& state) {
  // JoinTask takes its arguments by value: it runs on after this call returns, when the caller's
  // state may no longer exist.
  engine::StartDetached(JoinTask(joinType, roomId, std::move(roomPassword), state));
}

// Posts the join and then either enters the running ride or shows the room page. A transport error
// or an unreadable answer is only logged; a refusal goes to JoinRoomErrorCode.
engine::Task<void> RoomManager::JoinTask(RoomJoinType joinType, int32_t roomId, std::optional<std::string> roomPassword,
                                         BasicRoomCheckState state) {
  auto alive = alive_;
  auto& kv = engine::KeyValueStore::Get();
  // Both stored values are read before the request and before kRoomId is overwritten below,
  // because the choice between ride and room page compares them with the check.
  const int storedRoom = kv.GetInt(kRoomId, 0);
  const int storedEid = kv.GetInt(kRoomEid, 0);
  api::ApiCall::Body body;
  body["eid"] = storedEid;
  // No password is sent as null, which differs from the empty string the hall click passes for an
  // open room.
  body["password"] = roomPassword ? api::ApiCall::Body(*roomPassword) : api::ApiCall::Body(nullptr);
  body["cmd"] = joinType == RoomJoinType::Code ? 1 : 0;
  const auto pattern = isKeepRoom ? RequestUrl::roomRejoinRoom : RequestUrl::roomJoinRoom;
  auto task = TaskableHTTP::Post(api::ApiCall::Url(RequestUrl::Format(pattern, roomId)), api::ApiCall::Token(),
                                 api::ApiCall::BodyText(body));
  auto r = co_await std::move(task);
  // The manager may have been destroyed during the wait, so this test must come before any member
  // is touched.
  if (!*alive) co_return;
  if (r.hasError()) {
    engine::Log::Warning("[Room] join failed: ", *r.exception);
    co_return;
  }
  if (r.serverCode != 200 || r.serverData.is_null()) {
    JoinRoomErrorCode(joinType, false, r.code(), r.error);
    co_return;
  }
  // Sent as soon as the server accepts, so a join whose answer cannot be parsed is still reported.
  JoinRoomEvent(body["cmd"].get<int>(), roomId, state.type);
  if (auto err = ParseRoomInfo(r.serverData); !err.empty()) {
    engine::Log::Warning("[Room] join answer unreadable: ", err);
    co_return;
  }
  // For the room already stored, a changed event id means a ride has started since: stored 0 and
  // checked 555 enters directly, stored 555 and checked 555 shows the room page. For another room
  // isGaming decides.
  const bool direct = storedRoom == roomId ? storedEid != state.eid : state.isGaming;
  if (direct) {
    DelayEnterGame(roomId, state.eid);
  } else {
    if (joinType == RoomJoinType::HomePage) isEnterRoomFromHomePage = true;
    kv.SetInt(kRoomId, roomId);
    kv.Save();
    roomState = RoomRoomState::WaitingStart;
    // Set before the message is published, since the room page picks its view from roomShowType
    // when ShowRoomRoomMsg arrives.
    roomShowType = RoomShowType::HomePage;
    ShowPage(static_cast<int>(UIPageType::RoomUI));
    Publish<ShowRoomRoomMsg>();
  }
  // Reached on both branches but only after a successful join; a refused one leaves the hall open.
  if (joinType == RoomJoinType::Hall) Publish<RoomHallStatusClose>();
}

void RoomManager::JoinRoomErrorCode(RoomJoinType joinType, bool checkCode, int64_t code, const std::string& errorMessage) {
  if (joinType == RoomJoinType::HomePage) isEnterRoomFromHomePage = true;
  // Any nonzero stored room counts, even if its number differs from the one being joined.
  const bool stored = engine::KeyValueStore::Get().GetInt(kRoomId, 0) != 0 || isKeepRoom;
  std::string key;
  bool dissolved = false;
  // This row must stay first: with a stored or kept room, 404 reads as dissolved even when
  // checkCode is set. Without one, checkCode changes the wording of 404 but not of 420.
  if ((code == 404 || code == 420) && stored) {
    key = "RoomDissolved", dissolved = true;
  } else if (code == 404 && checkCode) {
    key = "RoomInviteNoRoom";
  } else if (code == 404 || code == 420) {
    key = "RoomNotExist", dissolved = true;
  } else if (code == 405) {
    key = "RoomInviteNoRoom";
  } else if (code == 421) {
    key = "RoomCanNotWatch";
  } else if (code == 422) {
    key = "RoomMatchFull";
  } else if (code == 423) {
    key = "RoomPasswordWatch";
  }
  engine::Log::Info("[Room] join refused with code ", code, " ", errorMessage);
  // A code without a row, such as 500, is logged and shows nothing.
  if (key.empty()) return;
  const std::string text = Tr(key);
  if (text.empty()) return;
  auto alive = alive_;
  Dialog(
      text,
      [this, alive, dissolved] {
        if (!*alive) return;
        // isKeepRoom and the active page are read when the button is pressed, not when the error
        // came. For a kept room any listed code closes the room page, not just the dissolved ones.
        if ((dissolved || isKeepRoom) && PageActive(static_cast<int>(UIPageType::RoomUI))) DissolveRoom();
      },
      false, Tr("I see"));
}

void RoomManager::JoinRoomEvent(int cmd, int32_t roomid, int type) {
  json body = {{"cmd", cmd}, {"room_no", roomid}, {"type", type}};
  Telemetry::SendButtonClickEvent("DateRiding", "joinRoom", body.dump());
}

void RoomManager::ClickRoomHall(int32_t roomId) { engine::StartDetached(ClickRoomHallTask(roomId)); }

engine::Task<void> RoomManager::ClickRoomHallTask(int32_t roomId) {
  auto alive = alive_;
  auto state = co_await CheckRoomInfo(RoomJoinType::Hall, roomId);
  if (!*alive || !state) co_return;
  // The check's password only words the decision: the join sends what the rider holds.
  if (state->owner != 0 && static_cast<uint32_t>(state->owner) == SelfId()) {
    RequestJoinRoom(RoomJoinType::Hall, roomId, std::nullopt, *state);
  } else if (state->open == 1) {
    CheckRoomResultHandle(RoomJoinType::Hall, roomId, std::string(), *state);
  } else if ((state->isGaming && state->type != static_cast<int>(RoomType::Group)) || state->full) {
    // Only the gaming, full and watch rules apply here, whatever the password.
    CheckRoomResultHandle(RoomJoinType::Hall, roomId, std::nullopt, *state);
  } else {
    // What remains is a closed room where a password can still decide, including a running group
    // room that is not full. clickRoomId carries the room number to the keypad.
    Publish<RoomHallStatusClose>();
    clickRoomId = roomId;
    roomShowType = RoomShowType::InputPassword;
    ShowPage(static_cast<int>(UIPageType::RoomUI));
    Publish<ShowRoomRoomMsg>();
  }
}

void RoomManager::ClickRoomInputPassword(int32_t roomId, std::string password) {
  // The room is checked again instead of reusing the hall's answer, so the typed password is
  // judged against the room's present state.
  engine::StartDetached(CheckThenDecide(RoomJoinType::Password, roomId, std::move(password)));
}

engine::Task<void> RoomManager::CheckThenDecide(RoomJoinType joinType, int32_t roomId,
                                                std::optional<std::string> password) {
  auto alive = alive_;
  auto state = co_await CheckRoomInfo(joinType, roomId);
  if (!*alive || !state) co_return;
  CheckRoomResultHandle(joinType, roomId, std::move(password), *state);
}

void RoomManager::JoinRoomFromHomepage() {
  StopHeartBeatCor();
  // A member holds the room's password from the room answer (kept in memory only).
  std::optional<std::string> held;
  // An empty password becomes no password, so the join sends null.
  if (!basicRoomSettingInfo.password.empty()) held = basicRoomSettingInfo.password;
  engine::StartDetached(CheckThenDecide(RoomJoinType::HomePage, roomID, held));
}

// Filters an invitation before any request. Each test ends it silently except the rower's, which
// shows a toast; that test precedes the isKeepRoom one, so a rower with a kept room still sees it.
void RoomManager::CheckCode(RoomJoinType joinType, const std::string& code, std::string password, const json& data) {
  (void)code;
  if (!data.is_object()) return;
  const int64_t type = JsonValue(data, "type", 0);
  if (type != 11 && type != 16) return;
  if (PageActive(static_cast<int>(UIPageType::RoomUI)) && roomShowType == RoomShowType::HomePage) return;
  if (api::ApiCall::Machine() == ConnectMode::Rower) {
    FullScreenToast(Tr("请切换至自行车模式或者动感单车模式，然后重试"));
    return;
  }
  if (isKeepRoom) return;
  int64_t no = 0;
  if (!data.contains("no") || !api::ReadInteger(data["no"], no)) return;
  std::optional<std::string> pw;
  if (!password.empty()) pw = std::move(password);
  engine::StartDetached(CheckThenDecide(joinType, static_cast<int32_t>(no), std::move(pw)));
}

void RoomManager::HandleRoomLink(int32_t num) {
  ShowPage(static_cast<int>(UIPageType::RoomUI));
  // Must precede the call below, which takes the room number from roomID.
  roomID = num;
  JoinRoomFromHomepage();
}

}  // namespace quorin
