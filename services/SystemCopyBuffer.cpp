/*
 * Turns clipboard text into a room lookup at the server or a team invitation dialog. CopyBuffer
 * filters the text, offers it to CheckOtherCode first, and otherwise cuts out the code and
 * password between localized markers and passes them to CheckCode. That starts a coroutine which
 * sends the request and routes the reply by its type to one of the static hooks. Texts that are
 * filtered out stay on the clipboard.
 */
#include "services/SystemCopyBuffer.h"

#include <algorithm>
#include <charconv>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/http/CredentialFilter.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/TaskableHTTP.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin {
namespace {

constexpr const char* kIdentifyPath = "/api/v2/match/tip/identify";

InfoConfirmAlert* Alert() { return GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; }

void ShowTip(const std::string& textKey) {
  if (auto* alert = Alert())
    alert->ShowWithText("Tips", I18N::GetText(textKey), {}, {}, Tr("I see"), "NO",
                        ConfirmAlertType::Single);
  else
    engine::Log::Warning("[SystemCopyBuffer] no dialog for ", textKey);
}

bool Contains(const std::string& text, const std::string& part) {
  // An empty part counts as absent, although find would report it at position 0; otherwise an
  // empty marker would match every text.
  return !part.empty() && text.find(part) != std::string::npos;
}

// Fills the first "{0}" of a language text.
std::string Format1(std::string text, const std::string& arg) {
  auto at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, arg);
  return text;
}

}  // namespace

void SystemCopyBuffer::AddMyCode(const std::string& text) {
  if (!IsMyCode(text)) myCodes.push_back(text);
}

bool SystemCopyBuffer::IsMyCode(const std::string& text) const {
  return std::find(myCodes.begin(), myCodes.end(), text) != myCodes.end();
}

std::string SystemCopyBuffer::SubstringSingle(const std::string& source, const std::string& start,
                                              const std::string& end) {
  if (start.empty() || end.empty()) return "";
  auto from = source.find(start);
  if (from == std::string::npos) return "";
  // The search for the end begins behind the start marker. With "[Room code: " as start, "Hi [Room
  // code: 884211]" gives from = 3 + 12 = 15 and to = 21, hence the six characters of the code.
  from += start.size();
  auto to = source.find(end, from);
  if (to == std::string::npos) return "";
  return source.substr(from, to - from);
}

void SystemCopyBuffer::CopyBuffer() {
  std::string text = engine::Clipboard::GetText();
  if (text.empty()) return;
  // What another app copied is the rider's own business: only its length is logged.
  engine::Log::Info("CopyBuffer>>>>>>>>>>>>>>>>>>>>> (", text.size(), " bytes)");
  if (IsMyCode(text)) return;
  const std::string codeMarker = Tr("RoomInviteCode");
  if (!Contains(text, codeMarker) || isShowGuideUI) return;
  // Returning before the clipboard is touched lets a later call on the home scene still find the
  // invitation.
  if (engine::SceneManager::ActiveScene().buildIndex() != SceneFlow::kHomeScene) return;
  // Must come before the room parsing: a team text carries the same code marker, so its "42-3"
  // would otherwise be sent to the server as a room code.
  if (CheckOtherCode(text)) {
    engine::Log::Info("非 好友约骑 SystemCopyBuffer--->");
    return;
  }
  const std::string passwordMarker = Tr("RoomInvitePassword");
  std::string code, password;
  // With a password the code ends at the password marker, not at "]": "[Room code: 884211
  // Password: 9931]" splits into 884211 and 9931. If the password marker stands before the code
  // marker, the code comes out empty and the text is left alone.
  if (Contains(text, passwordMarker)) {
    code = SubstringSingle(text, codeMarker, passwordMarker);
    password = SubstringSingle(text, passwordMarker, "]");
  } else {
    code = SubstringSingle(text, codeMarker, "]");
  }
  // Invitation codes open rooms: the log names only their length.
  engine::Log::Info("SystemCopyBuffer---> code of ", code.size(), " characters, password:", password.empty() ? "" : "***");
  if (code.empty()) return;
  // Emptied before the request starts, so another read while the reply is pending does not send
  // the code again.
  engine::Clipboard::SetText("");
  CheckCode(RoomJoinType::Code, code, password);
}

bool SystemCopyBuffer::CheckOtherCode(const std::string& text) {
  if (!Contains(text, kTeamMarker)) return false;
  // Without a connectMode hook a bicycle is assumed and the invitation goes ahead.
  ConnectMode mode = SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle;
  if (mode != ConnectMode::Bicycle && mode != ConnectMode::SpinningBike) {
    ShowTip("teamMatchCodeTip");
    // True means "this was a team text", not "it was opened"; it keeps CopyBuffer from trying it
    // as a room code.
    return true;
  }
  const std::string teamName = SubstringSingle(text, "“", "”");
  const std::string tip = Format1(Tr("teamInviteTip"), teamName);
  const std::string idAndType = SubstringSingle(text, Tr("RoomInviteCode"), "]");
  // "<id>-<type>": a text without the type part, or with a type that is not a number, names
  // nothing we can open; it is left alone.
  auto dash = idAndType.find('-');
  int type = 0;
  // A dash at 0 means an empty id, as in "-1". The missing dash has to be caught here, since npos
  // + 1 wraps to 0 and the whole text would be taken for the type.
  if (dash == std::string::npos || dash == 0) {
    engine::Log::Warning("[SystemCopyBuffer] team invitation without id and type");
    return true;
  }
  const std::string idText = idAndType.substr(0, dash), typeText = idAndType.substr(dash + 1);
  // from_chars reports errors without throwing but stops at the first character that doesn't fit,
  // so the end pointers are compared below as well: "42-3" gives id 42 and type 3, while "42-3x"
  // is refused.
  auto [p, ec] = std::from_chars(typeText.data(), typeText.data() + typeText.size(), type);
  int id = 0;
  auto [q, ec2] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
  if (typeText.empty() || ec != std::errc() || p != typeText.data() + typeText.size() || ec2 != std::errc() ||
      q != idText.data() + idText.size()) {
    engine::Log::Warning("[SystemCopyBuffer] team invitation with an unreadable id or type");
    return true;
  }
  engine::Clipboard::SetText("");
  engine::Log::Info("团体参赛 团队名字：", teamName, "  口令：", idText.size(), " characters  类型：", type);
  auto* gc = GameController::manager;
  if (gc) {
    gc->HideTeamPanels();
    // Set before the rider answers; No clears it again and Yes leaves it in place.
    gc->teamName = teamName;
  }
  auto* alert = Alert();
  if (!alert) return true;
  alert->ShowWithText(
      "Tips", tip,
      [type, id] {
        // Type 0 names an event and any other type a series: "77-0" opens event 77, "42-3" series
        // 42. The series page is shown before the message with the id is published.
        if (type != 0) {
          if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::SeriesUI);
          JumpToSeriesDetailListUI msg;
          msg.seriesId = id;
          if (GameController::manager) GameController::manager->tinyMsgHub.Publish(msg);
        } else if (hooks.openTeamEvent) {
          hooks.openTeamEvent(id);
        } else {
          engine::Log::Warning("[SystemCopyBuffer] no event page for team invitations");
        }
      },
      [] {
        if (GameController::manager) GameController::manager->teamName.clear();
      },
      Tr("Yes"), Tr("No"));
  return true;
}

void SystemCopyBuffer::CheckCode(RoomJoinType joinType, const std::string& code, const std::string& password) {
  auto task = CheckCodeTask(joinType, code, password);
  if (GameController::manager) engine::StartRoutine(std::move(task), GameController::manager->gameObject()->Handle());
  else engine::StartDetached(std::move(task));
}

// The strings are taken by value because the coroutine goes on after CheckCode has returned, when
// references to its arguments could dangle. Being static, it doesn't need the manager to stay
// alive.
engine::Task<void> SystemCopyBuffer::CheckCodeTask(RoomJoinType joinType, std::string code, std::string password) {
  const std::string url =
      ServerConfig::HttpReqUrl() + kIdentifyPath + "?code=" + RequestUrl::EscapeQueryValue(code);
  engine::Log::Info("Request Check Code--->", kIdentifyPath, "?code=***");
  const std::string token = GameController::manager ? GameController::manager->serverToken : "";
  TaskableAccessResult r = co_await TaskableHTTP::Get(url, token);
  // A failed request that carries an exception is only logged; the rider sees no dialog, as
  // nothing is known about the room.
  if (r.httpError() && r.exception) {
    engine::Log::Warning("request Setting Data error ", *r.exception);
    co_return;
  }
  if (r.code() == 200 && !r.serverData.is_null()) {
    // Only this copy is scrubbed for the log; the hooks below get the reply unchanged.
    nlohmann::json shown = r.serverData;
    CredentialFilter::ScrubJson(shown);
    engine::Log::Info("Request Check Code--->", shown.dump());
    // A missing type, or one that is not an integer, becomes -1, which matches no branch and so
    // hands nothing on.
    int type = r.serverData.is_object() && r.serverData.contains("type") && r.serverData["type"].is_number_integer()
                   ? r.serverData["type"].get<int>()
                   : -1;
    if (type == 11 || type == 16) {
      if (hooks.roomCheckCode) hooks.roomCheckCode(joinType, code, password, r.serverData);
      else engine::Log::Warning("[SystemCopyBuffer] no room manager for type ", type);
    } else if (type == 15) {
      if (hooks.rowerRoomCheckCode) hooks.rowerRoomCheckCode(joinType, code, password, r.serverData);
      else engine::Log::Warning("[SystemCopyBuffer] no rower-room manager");
    }
    co_return;
  }
  // Reached when the code is not 200 or the reply holds no data; both are shown to the rider as a
  // room that isn't there.
  engine::Log::Info("Request Check Code---> code ", r.code());
  ShowTip("RoomInviteNoRoom");
}

}  // namespace quorin
