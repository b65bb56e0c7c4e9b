/*
 * Checks a typed team name, then either posts a team enrolment or hands the name to the callback
 * given to Show. Show stores the mode and the callback; the enrol and create buttons both lead to
 * JoinOrCreate, which calls EnrollMatch when isEnrollSelf is set and the callback otherwise. The
 * reply handlers of EnrollMatch hold copied values and reach the dialog through the static
 * instance, so a reply may arrive after the dialog is hidden or destroyed. Hiding the object runs
 * OnDisable, which drops the callback and the text, so anything still needed must be copied first.
 */
#include "events/pages/TeamEnrollPanel.h"

#include "account/login/AccountUtil.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/TeamEnrolledTip.h"
#include "events/store/EventManager.h"
#include "foundation/UtilColor.h"
#include "home/previews/WebViewCommon.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "services/SystemCopyBuffer.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace {

using json = nlohmann::json;

// The blanks are single ASCII bytes, so cutting at them cannot split a UTF-8 sequence. For " Alpha
// " the first kept index is 1 and the last is 5, which gives five bytes.
std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  const size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

void Tips(const std::string& text) {
  MatchDetailPopup(text, false, Tr("YES"), "", {}, {});
}

// The event page on `eid` (one frame after the page is shown, as the page builds first).
void OpenEventPage(int eid) {
  // Only the hook receives `eid`. Without it the page shows em->selectedInfo, so the caller has to
  // select the event first, as EnrollMatch does.
  if (TeamEnrollPanel::hooks.openEventPage) return TeamEnrollPanel::hooks.openEventPage(eid);
  if (!UIManager::instance) return;
  UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
  engine::MainLoop::Post([] {
    EventManager* em = EventManager::Instance();
    // Looked up inside the posted step because it runs later, when the page or the selection may
    // be gone.
    if (!MatchDetailUI::Instance || !em || !em->selectedInfo) return;
    MatchDetailUI::Instance->SetInfoType("match");
    MatchDetailUI::Instance->SetEventInfo(*em->selectedInfo);
  });
}

}  // namespace

// Counts lead bytes and expects valid UTF-8: "队" is three bytes but one unit.
size_t TeamEnrollPanel::Utf16Units(const std::string& text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

// The trimmed name is written even when it is refused. Characters are tested before length, so a
// long name with a forbidden character gets the character message; exactly 20 units still pass.
std::string TeamEnrollPanel::NameProblem(const std::string& typed, std::string* name) {
  std::string n = Trim(typed);
  if (name) *name = n;
  if (n.empty() || Util::IsInputHaveSpecialChar(n)) return Tr("团体名不允许使用特殊符号");
  if (Utf16Units(n) > kMaxNameUnits) return Tr("团体名不允许超过20个字符");
  return "";
}

std::string TeamEnrollPanel::RefusalText(int64_t code) {
  switch (code) {
    case 450: return Tr("不允许个人报名");
    case 451: return Tr("不允许团体报名");
    case 452: return Tr("只有体验店可以创建团体");
    case 453: return Tr("该比赛团体已经存在");
    case 454: return Tr("该比赛团体不存在无法加入");
    case 455: return Tr("该团体人数已满，无法加入");
    default: return "";
  }
}

TeamEnrollPanel* TeamEnrollPanel::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("TeamEnrollPanel", parent);
  auto* p = go->AddComponent<TeamEnrollPanel>();
  panels::MakeBox(go.get(), "Bg", {610, 290}, {700, 500}, {0, 0, 0, 0.85f});
  auto* field = panels::MakeBox(go.get(), "InputName", {660, 400}, {600, 70}, {1, 1, 1, 0.1f});
  p->inputName = field->AddComponent<engine::ui::InputField>();
  p->inputName->textComponent = panels::MakeText(field, "Text", {10, 0}, {580, 70}, 22);
  p->tipTxt = panels::MakeText(go.get(), "TipTxt", {1160, 480}, {100, 30}, 16);
  auto button = [&](const char* name, engine::Vector2 pos, engine::Vector2 size) {
    auto* box = panels::MakeBox(go.get(), name, pos, size, Util::GetColorFromString("#C0FF35"));
    box->GetComponent<engine::ui::Image>()->raycastTarget = true;
    panels::MakeText(box, "Text", {0, 0}, size, 20);
    return box->AddComponent<engine::ui::Button>();
  };
  p->btnEnroll = button("BtnEnroll", {680, 620}, {260, 70});
  p->btnCreate = button("BtnCreate", {980, 620}, {260, 70});
  p->btnClose = button("BtnClose", {1240, 300}, {60, 60});
  p->btnEnroll->onClick.AddListener([p] { p->OnEnroll(); });
  p->btnCreate->onClick.AddListener([p] { p->OnCreate(); });
  p->btnClose->onClick.AddListener([p] { p->OnClose(); });
  // The first dialog built keeps both shared pointers; a later one does not replace it.
  if (!instance) instance = p;
  if (auto* gc = GameController::manager; gc && !gc->teamEnrollPanel) gc->teamEnrollPanel = go.get();
  // OnDisable uses inputName, so the field has to exist before the object is deactivated.
  go->SetActive(false);
  return p;
}

// Each pointer is cleared only if it refers to this dialog, so destroying a second one leaves the
// first registered.
void TeamEnrollPanel::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (auto* gc = GameController::manager; gc && gc->teamEnrollPanel == gameObject())
    gc->teamEnrollPanel = nullptr;
}

// Counts the raw input, while NameProblem measures the trimmed name: "  Alpha  " shows 9/20
// although only 5 units are checked.
void TeamEnrollPanel::Update() {
  tipTxt->text = std::to_string(Utf16Units(inputName->text())) + "/20";
}

void TeamEnrollPanel::OnDisable() {
  enrollBack = nullptr;
  inputName->SetText("");
}

void TeamEnrollPanel::Show(int matchType, bool canShowCreate, bool enrollSelf,
                           std::function<void()> callback) {
  enrollBack = std::move(callback);
  isEnrollSelf = enrollSelf;
  inMatchType = matchType;
  gameObject()->SetActive(true);
  if (auto* gc = GameController::manager) inputName->SetText(gc->teamName);
  btnCreate->gameObject()->SetActive(canShowCreate);
  // Set here as well, so the dialog does not open with the count of its previous use.
  tipTxt->text = std::to_string(Utf16Units(inputName->text())) + "/20";
}

// Closing is a cancel: the pending callback is not run, and OnDisable then drops it.
void TeamEnrollPanel::OnClose() {
  if (auto* gc = GameController::manager) gc->teamName.clear();
  inputName->SetText("");
  gameObject()->SetActive(false);
}

void TeamEnrollPanel::JoinOrCreate(int joinOrCreate) {
  std::string name;
  // A refused name leaves the dialog open with its text, so the rider can correct it.
  if (std::string problem = NameProblem(inputName->text(), &name); !problem.empty())
    return Tips(problem);
  if (isEnrollSelf) {
    if (inMatchType == 0) {
      EventManager* em = EventManager::Instance();
      if (!em || !em->selectedInfo) {
        engine::Log::Warning("[TeamEnroll] no event selected");
        return;
      }
      return EnrollMatch(std::to_string(em->selectedInfo->organiser_match_id),
                         std::to_string(em->selectedInfo->eid), name, joinOrCreate);
    }
    const int64_t sid = hooks.selectedSeriesId ? hooks.selectedSeriesId() : 0;
    // A series has no event id: its own id travels as `omid`, with `eid` empty, and later becomes
    // the code in the invitation.
    return EnrollMatch(std::to_string(sid), "", name, joinOrCreate);
  }
  auto* gc = GameController::manager;
  if (gc) {
    // Stored before the callback runs, so that it can read the name and the choice from the
    // controller.
    gc->teamName = name;
    gc->isCreateTeam = joinOrCreate;
  }
  auto back = enrollBack;  // hiding the dialog clears it
  gameObject()->SetActive(false);
  // Called after hiding, so a callback that shows the dialog again is not undone by the hide.
  if (back) back();
}

void TeamEnrollPanel::EnrollMatch(const std::string& omid, const std::string& eid,
                                  const std::string& teamName, int joinOrCreate) {
  api::ApiCall::Body body;
  body["eid"] = eid;
  body["omid"] = omid;
  for (const char* k : {"name", "phone", "wxno", "address", "birth", "email"}) body[k] = "";
  body["sex"] = "A";
  for (const char* k : {"lat", "lng", "detailAddress", "enrollAddress", "gid"}) body[k] = "";
  body["team_name"] = teamName;
  body["is_create_team"] = joinOrCreate;
  // Copied now because another Show may change inMatchType before the reply arrives.
  const int kind = inMatchType;
  auto hide = [] {
    if (instance) instance->gameObject()->SetActive(false);
  };
  // The failure handler is given only a number, so the last callback leaves the whole reply here
  // for it. Until then it is JSON null, which the is_object test turns away.
  auto reply = std::make_shared<json>();
  api::ApiCall::PostWithReply(
      "/api/v1/blue/enroll", body,
      [kind, omid, eid, teamName, joinOrCreate, hide](const json&) -> std::string {
        std::string code = omid;
        if (kind != 0) {
          if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::SeriesUI);
          JumpToSeriesDetailListUI msg;
          msg.seriesId = std::atoi(omid.c_str());
          if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(msg);
        } else {
          code = eid;
          const int id = std::atoi(eid.c_str());
          // Selects the enrolled event again, since the selection may have changed while the
          // request ran.
          if (EventManager* em = EventManager::Instance())
            if (const EventInfo* stored = em->GetEventInfoById(id)) em->selectedInfo = *stored;
          auto opened = [id] { OpenEventPage(id); };
          if (MatchDetailUI::hooks.fetchEvent)
            MatchDetailUI::hooks.fetchEvent(id, opened, [] {});
          else if (auto* net = NetworkController::manager)
            net->GetEventInfo(
                id,
                [opened, id] {
                  if (EventManager* em = EventManager::Instance()) em->AdoptRaceData(id);
                  opened();
                },
                [] {});
        }
        // The tip does not depend on the event being read again: if that fetch fails the page is
        // not opened, but the enrolment is still announced.
        if (TeamEnrolledTip::instance)
          TeamEnrolledTip::instance->ShowTip(teamName, kind, code, joinOrCreate);
        hide();
        return "";
      },
      [reply, hide](int64_t code) {
        if (std::string text = RefusalText(code); !text.empty()) Tips(text);
        const json r = *reply;
        hide();
        if (!r.is_object()) return;
        // A reply without a code reads as 0 and can still show its error text.
        const int64_t serverCode = JsonValue(r, "code", int64_t{0});
        if (serverCode == 200) return;
        auto* gc = GameController::manager;
        // For a rider who is not a guest, 599 ends here and the reply's error text is not shown; a
        // guest goes on to that text.
        if (serverCode == 599 && gc && !gc->bGuestLogined) {
          if (WebViewCommon::instance && WebViewCommon::instance->webView)
            WebViewCommon::instance->CloseRiraWebView();
          gc->HideTeamPanels();
          return Tips(Tr("alreadyLogin"));
        }
        // The server's own reason replaces the fixed text (the dialog shows the latest).
        if (auto it = r.find("error"); it != r.end() && it->is_string() && !it->get<std::string>().empty())
          Tips(it->get<std::string>());
      },
      [reply](const json& r) { *reply = r; });
}

}  // namespace quorin
