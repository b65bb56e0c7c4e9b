/*
 * Shows one organiser's page and lets the user follow, unfollow or like that organiser. OnEnable
 * takes the organiser's id from the RuzoRMan store and calls GetRuzoRInfo, which parses the
 * answer, stores it and has setContent draw it. A successful follow or like fetches the page
 * again, so the counts shown are the server's. After a like the button rests for kLikePause;
 * OnDisable saves that pause per organiser in the store, and OnEnable resumes it with the time
 * spent away added.
 */
#include "events/pages/RuzoRMainPage.h"
#include "foundation/DialogKit.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "foundation/UtilColor.h"
#include "net/api/ApiCall.h"
#include "net/pictures/ImageCache.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/UIManager.h"

namespace quorin {

namespace {
using json = nlohmann::json;
}  // namespace

// A missing or null member keeps its default; one of the wrong type refuses the whole answer.
// Reading goes into a local record, so `out` is untouched on failure.
std::string RuzoRPageInfo::Parse(const json& data, RuzoRPageInfo& out) {
  if (!data.is_object()) return "organiser page: not an object";
  RuzoRPageInfo r;
  // Takes a string as it is and turns a number into its digits, so a count sent as 12 or as "12"
  // ends up the same.
  auto text = [&](const char* k, std::string& v) {
    if (!data.contains(k) || data[k].is_null()) return true;
    if (data[k].is_string()) v = data[k].get<std::string>();
    else if (data[k].is_number()) v = data[k].dump();  // counts sent as numbers
    else return false;
    return true;
  };
  auto num = [&](const char* k, int& v) {
    if (!data.contains(k) || data[k].is_null()) return true;
    if (!data[k].is_number_integer()) return false;
    v = data[k].get<int>();
    return true;
  };
  if (!num("oid", r.oid) || !text("name", r.name) || !text("logo", r.logo) || !text("followNum", r.followNum) ||
      !text("socialNum", r.socialNum) || !num("isFollow", r.isFollow) || !text("desc", r.desc))
    return "organiser page: a member of the wrong type";
  out = std::move(r);
  return "";
}

// Made at the first call and shared by all callers, so saved pauses and the last organiser read do
// not depend on a page object being alive.
RuzoRMan& RuzoRMan::Get() {
  static RuzoRMan store;
  return store;
}

RuzoRMainPage* RuzoRMainPage::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RuzoRMainPage", parent);
  auto* p = go->AddComponent<RuzoRMainPage>();
  auto* g = go.get();
  // Makes a box with a centred label and a button on it. The label is handed back through `label`
  // when the caller wants to set its text later.
  auto button = [&](engine::GameObject* at, const char* name, engine::Vector2 pos, engine::ui::Text** label) {
    auto* box = panels::MakeBox(at, name, pos, {200, 60}, Util::GetColorFromString("#C0FF35"));
    box->GetComponent<engine::ui::Image>()->raycastTarget = true;
    auto* t = panels::MakeText(box, "Text", {0, 0}, {200, 60}, 20);
    if (label) *label = t;
    return box->AddComponent<engine::ui::Button>();
  };
  // The page covers the pages under it (and takes their taps).
  panels::MakeBox(g, "Bg", {0, 0}, {1920, 1080}, Util::GetColorFromString("#1B1E27"))
      ->GetComponent<engine::ui::Image>()
      ->raycastTarget = true;
  p->titleText = panels::MakeText(g, "TitleText", {760, 24}, {400, 64}, 32);
  // The organiser's card: logo, name and counts, the follow and like buttons at its right end;
  // what the organiser says about itself under it.
  panels::MakeBox(g, "Card", {170, 110}, {1580, 220}, Util::GetColorFromString("#232733"));
  panels::MakeText(g, "AboutTitle", {200, 370}, {600, 36}, 20, engine::ui::TextAnchor::MiddleLeft)->text = Tr("About");
  p->titleText->text = Tr("Organiser");
  // A neutral square until the organiser's logo arrives.
  p->headImage = panels::MakeBox(g, "HeadImage", {200, 140}, {160, 160}, Util::GetColorFromString("#3A3F4D"))
                     ->GetComponent<engine::ui::Image>();
  p->nameText = panels::MakeText(g, "NameText", {400, 140}, {600, 60}, 30, engine::ui::TextAnchor::MiddleLeft);
  p->followNumText = panels::MakeText(g, "FollowNumText", {400, 210}, {160, 40}, 22);
  p->followTip = panels::MakeText(g, "FollowTip", {400, 250}, {160, 30}, 16);
  p->supportNumText = panels::MakeText(g, "SupportNumText", {600, 210}, {160, 40}, 22);
  p->supportTip = panels::MakeText(g, "SupportTip", {600, 250}, {160, 30}, 16);
  p->infoText = panels::MakeText(g, "InfoText", {200, 416}, {1500, 400}, 20, engine::ui::TextAnchor::UpperLeft);
  // The follow and unfollow nodes share one place; setContent shows one and hides the other
  // according to isFollow.
  p->followObj = panels::MakeNode(g, "FollowObj", {0, 0}, {1290, 140}, {200, 60});
  p->followButton = button(p->followObj, "FollowButton", {0, 0}, &p->watchText);
  p->cancelFollowObj = panels::MakeNode(g, "CancelFollowObj", {0, 0}, {1290, 140}, {200, 60});
  p->cancelFollowButton = button(p->cancelFollowObj, "CancelFollowButton", {0, 0}, &p->unWatchText);
  engine::ui::Text* supportLabel = nullptr;
  p->supportButton = button(g, "SupportButton", {1510, 140}, &supportLabel);
  p->backButton = DialogKit::MakeBackButton(g, "BackButton").first;
  for (auto* label : {supportLabel, p->watchText, p->unWatchText}) label->color = Util::GetColorFromString("#14161C");
  p->followAddTip = panels::MakeText(g, "FollowAddTip", {1290, 204}, {200, 40}, 20)->gameObject();
  p->supportAddTip = panels::MakeText(g, "SupportAddTip", {1510, 204}, {200, 40}, 20)->gameObject();
  p->followAddTip->GetComponent<engine::ui::Text>()->text = "+1";
  p->supportAddTip->GetComponent<engine::ui::Text>()->text = "+1";
  p->followAddTip->SetActive(false);
  p->supportAddTip->SetActive(false);
  p->followButton->onClick.AddListener([p] { p->OnFollowClick(); });
  p->cancelFollowButton->onClick.AddListener([p] { p->OnFollowClick(); });
  p->supportButton->onClick.AddListener([p] { p->OnSupportClick(); });
  p->backButton->onClick.AddListener([p] { p->OnBackButtonClick(); });
  // OnEnable and OnDisable do nothing until this is set, because they use widgets made above. The
  // defaults go in before OnEnable, so dashes show until the first answer.
  p->built_ = true;
  p->SetUserDefaultInfo();
  p->OnEnable();  // made shown, as the page manager opens it
  return p;
}

void RuzoRMainPage::Awake() {
  // One organiser page: a second copy removes itself.
  if (Instance && Instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  Instance = this;
}

// Only the registered page clears Instance; a second copy removing itself must leave the first one
// registered.
void RuzoRMainPage::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// Picks up the organiser chosen in the store and any like pause left running for it. A saved time
// of 0 means no pause was running. If the page was left 4 s into the pause and 3 s have passed
// since, the timer resumes at 7 s, or the button is freed if that reaches kLikePause.
void RuzoRMainPage::OnEnable() {
  if (!built_) return;
  RuzoRMan& store = RuzoRMan::Get();
  currentRuzoRId = store.ruzoR_id;
  auto stay = store.stayPageTimeDicRuzoR.find(currentRuzoRId);
  auto left = store.leavePageDateDicRuzoR.find(currentRuzoRId);
  if (stay != store.stayPageTimeDicRuzoR.end() && stay->second != 0 && left != store.leavePageDateDicRuzoR.end()) {
    // Counts whole seconds: 3.9 s away adds 3, so a resumed pause can end slightly late but not
    // early.
    const auto away = std::chrono::duration_cast<std::chrono::seconds>(store.now() - left->second).count();
    const float resumed = stay->second + static_cast<float>(away);
    if (resumed < kLikePause) {
      isCanSupport = false;
      supportButton->SetInteractable(false);
      timer = resumed;
    } else {
      SetSupportButtonEnable();
    }
  } else {
    SetSupportButtonEnable();
  }
  GetRuzoRInfo();
}

// The timer runs only during a pause; SetSupportButtonEnable ends it and puts the timer back to 0.
void RuzoRMainPage::Update() {
  if (isCanSupport) return;
  timer += static_cast<float>(engine::Time::deltaTime());
  if (timer >= kLikePause) SetSupportButtonEnable();
}

// Saves under currentRuzoRId, the organiser this page was showing, since the store's ruzoR_id may
// name another by now.
void RuzoRMainPage::OnDisable() {
  if (!built_) return;
  RuzoRMan& store = RuzoRMan::Get();
  if (isCanSupport) {
    // The 0 makes OnEnable ignore a leaving time still stored from an earlier visit.
    store.stayPageTimeDicRuzoR[currentRuzoRId] = 0;
  } else {
    store.stayPageTimeDicRuzoR[currentRuzoRId] = timer;
    store.leavePageDateDicRuzoR[currentRuzoRId] = store.now();
  }
  // Must follow the saving above, as it sets the timer to 0 and isCanSupport to true.
  SetSupportButtonEnable();
  SetUserDefaultInfo();
}

void RuzoRMainPage::SetSupportButtonEnable() {
  isCanSupport = true;
  timer = 0;
  supportButton->SetInteractable(true);
}

// Clears what the last organiser left behind, so its name, counts or logo do not show while the
// next one loads.
void RuzoRMainPage::SetUserDefaultInfo() {
  nameText->text = "---";
  followNumText->text = "-";
  supportNumText->text = "-";
  infoText->text = "";
  isFollow = false;
  headImage->sprite.clear();
}

void RuzoRMainPage::GetRuzoRInfo() {
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // The id is kept with the request, so the answer can be compared with the organiser shown when
  // it arrives.
  const int oid = currentRuzoRId;
  api::ApiCall::Get(
      "/api/v1/blue/info?oid=" + std::to_string(oid),
      [this, alive, oid](const json& data) -> std::string {
        RuzoRPageInfo info;
        if (std::string err = RuzoRPageInfo::Parse(data, info); !err.empty()) return err;
        // Stored before drawing, because setContent takes its data from the store and not from an
        // argument.
        RuzoRMan::Get().ruzoRPageInfo = info;
        // A page since moved on to another organiser keeps its own.
        if (!alive.expired() && oid == currentRuzoRId && gameObject()->activeInHierarchy()) setContent();
        return "";
      },
      [](int64_t code) { engine::Log::Warning("code : ", code); });
}

void RuzoRMainPage::setContent() {
  const auto& info = RuzoRMan::Get().ruzoRPageInfo;
  if (!info) return;
  // A logo of only spaces or tabs counts as none, and the neutral square stays.
  if (info->logo.find_first_not_of(" \t") != std::string::npos)
    engine::StartDetached(ImageCache::DownloadImage(info->logo, ImageTarget::Of(headImage), [img = headImage, alive = gameObject()->Handle()] {
      if (!alive.expired()) img->color = engine::Color::White();  // the logo in its own colours
    }));
  nameText->text = info->name;
  followNumText->text = info->followNum;
  supportNumText->text = info->socialNum;
  infoText->text = info->desc;
  // Any value other than 0 counts as following.
  isFollow = info->isFollow != 0;
  followTip->text = Tr("UserFans");
  supportTip->text = Tr("UserSupport");
  if (auto* label = supportButton->gameObject()->GetComponentInChildren<engine::ui::Text>()) label->text = Tr("Give a like");
  watchText->text = Tr("UserWatch");
  unWatchText->text = Tr("UserWatchCancel");
  followObj->SetActive(!isFollow);
  cancelFollowObj->SetActive(isFollow);
}

// Shows a "+1" for kMarkSeconds. The coroutine gets a weak handle as its parameter, so it neither
// keeps the mark alive nor touches it once it is destroyed.
void RuzoRMainPage::ShowMark(engine::GameObject* mark) {
  mark->SetActive(true);
  std::weak_ptr<engine::GameObject> m = mark->Handle();
  StartCoroutine([](std::weak_ptr<engine::GameObject> go) -> engine::Task<void> {
    co_await engine::WaitSeconds(kMarkSeconds);
    if (auto g = go.lock()) g->SetActive(false);
  }(m));
}

// Serves both the follow and the unfollow button. The direction is fixed at the press and
// captured, so the answer is handled by what was asked even if isFollow changes meanwhile.
void RuzoRMainPage::OnFollowClick() {
  const bool unfollow = isFollow;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::Body body;
  body["oid"] = currentRuzoRId;
  api::ApiCall::Post(
      unfollow ? "/api/v1/blue/vCancelFollow" : "/api/v1/blue/vFollow", body,
      [this, alive, unfollow](const json&) -> std::string {
        if (alive.expired()) return "";
        isFollow = !unfollow;
        // Brings the new follower count, and setContent then sets isFollow and the visible button
        // from the server's answer.
        GetRuzoRInfo();
        api::ApiCall::Toast((unfollow ? Tr("CancelUserWatch") : Tr("UserWatchSucc")));
        if (!unfollow) ShowMark(followAddTip);
        return "";
      },
      [](int64_t code) { engine::Log::Warning("code : ", code); });
}

void RuzoRMainPage::OnSupportClick() {
  // Stops a second like during the pause even if this is called by something other than the
  // button.
  if (!isCanSupport) return;
  // The pause starts with the press; a failed like does not end it.
  isCanSupport = false;
  supportButton->SetInteractable(false);
  timer = 0;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::Body body;
  body["oid"] = currentRuzoRId;
  api::ApiCall::Post(
      "/api/v1/blue/vSocial", body,
      [this, alive](const json&) -> std::string {
        if (alive.expired()) return "";
        // The like count is read back from the server; nothing is added to the number on screen
        // here.
        GetRuzoRInfo();
        ShowMark(supportAddTip);
        return "";
      },
      [](int64_t code) { engine::Log::Warning("code : ", code); });
}

// Asks the page manager to destroy the page, not just hide it. Without a UIManager the press does
// nothing.
void RuzoRMainPage::OnBackButtonClick() {
  if (UIManager::instance) UIManager::instance->DestoryPage(UIPageType::RuzoRMainPage);
}

}  // namespace quorin
