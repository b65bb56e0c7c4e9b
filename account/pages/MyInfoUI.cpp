/*
 * Builds the rider's own page with its two tabs, and keeps the tabs, their pages and the medal
 * badge in agreement. The index of a tab is also the index of its page, its ground and its text,
 * and pageType holds the one on show. Build makes the whole tree while the page is inactive; the
 * first OnEnable then wires the listeners, and every OnEnable refreshes the tabs and the badge and
 * starts the slide-in. Hub messages repeat those refreshes until OnDestroy unsubscribes. The
 * optional hooks let other code fill the tabs and follow the camera state.
 */
#include "account/pages/MyInfoUI.h"

#include "account/pages/DetailInfoUI.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/ProfileMessages.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "net/api/ContentApi.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin {
namespace {

// In tab order, 0 and 1. The loop in Build counts to 2 on its own, so a new name needs that loop
// changed too.
constexpr const char* kTabNames[] = {"Info", "Medals"};

// An unset connectMode counts as not being a rower, which leaves the medals tab visible.
bool Rower() { return SceneFlow::connectMode && SceneFlow::connectMode() == ConnectMode::Rower; }

// The panels slide in a frame after the page shows; the tab that is on keeps its page alone.
engine::Task<void> AnimateNextFrame(MyInfoUI* ui) {
  co_await engine::NextFrame();
  if (!ui->anim) co_return;
  ui->anim->InitAnim();
  // Must follow InitAnim, which works on pages[0] through targetCat: with pageType 1, this call
  // makes sure page 0 ends up off.
  ui->showPage(ui->pageType);
}

}  // namespace

MyInfoUI* MyInfoUI::Build(engine::GameObject* parent) {
  auto page = engine::GameObject::Create("MyInfoUI", parent);
  engine::ui::RectTransform::Of(page.get())->SetStretch();
  // Kept inactive until the end, so that OnEnable finds the buttons, tabs and pages in place.
  page->SetActive(false);
  auto* ui = page->AddComponent<MyInfoUI>();
  auto* go = page.get();
  PageGround::MakeGround(go);
  ui->backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  auto* tabs = DialogKit::MakeRect(go, "toggleGroup", {0, 440}, {600, 60});
  ui->toggleGroup = tabs->AddComponent<engine::ui::ToggleGroup>();
  auto* content = DialogKit::MakeRect(go, "pages", {0, -40}, {1600, 860});
  for (int i = 0; i < 2; ++i) {
    // The centres come out at -150 and 150; at 280 wide the tabs span -290 to -10 and 10 to 290,
    // inside the 600 of the group.
    auto* tab = DialogKit::MakeRect(tabs, std::string("toggle") + std::to_string(i),
                                    {-150.0f + 300.0f * static_cast<float>(i), 0}, {280, 56});
    auto* toggle = tab->AddComponent<engine::ui::Toggle>();
    toggle->SetGroup(ui->toggleGroup);
    ui->toggles.push_back(toggle);
    ui->togglesBg.push_back(DialogKit::MakeImage(tab, "bg", {0, 0}, {280, 56}, {53 / 255.f, 59 / 255.f, 76 / 255.f, 1}));
    ui->togglesText.push_back(DialogKit::MakeText(tab, "Label", {0, 0}, {260, 40}, Tr(kTabNames[i])));
    ui->pages.push_back(
        DialogKit::MakeRect(content, std::string("page") + std::to_string(i), {0, 0}, {1600, 860}));
  }
  // A child of the medals tab, so it disappears with the tab when UpdateUI hides that. At 16
  // square it covers 112 to 128 across and 12 to 28 up, touching the tab's top edge.
  ui->medalRemindImg = DialogKit::MakeImage(ui->toggles[1]->gameObject(), "medalRemindImg",
                                            {120, 20}, {16, 16}, LoginWidgets::HexColor("#FF4D4F"));
  ui->showroomView = DialogKit::MakeRect(ui->pages[0], "showroomView", kShowroomPos, kShowroomSize)
                         ->AddComponent<engine::ui::RawImage>();
  ui->showroomView->color = PageGround::kPageGround;  // the page's ground until the rider is drawn
  ui->showroomView->raycastTarget = false;  // a drag over the rider turns the showroom's camera
  ui->detailInfo = DetailInfoUI::Build(ui->pages[0]);
  ui->anim = go->AddComponent<InfoAnim>();
  ui->anim->targetInfo = ui->detailInfo->gameObject();
  ui->anim->targetCat = ui->pages[0];
  // Called before the page is activated, so the tabs' contents exist at the first show; the hook
  // therefore has to be set before Build.
  if (hooks.fillTab)
    for (size_t i = 0; i < ui->pages.size(); ++i) hooks.fillTab(static_cast<int>(i), ui->pages[i]);
  page->SetActive(true);
  return ui;
}

void MyInfoUI::Awake() {
  if (auto* gc = GameController::manager)
    uiToken = gc->tinyMsgHub.Subscribe<FreshMyInfoUIStatus>(
        [this](const FreshMyInfoUIStatus&) { UpdateUI(); });
}

void MyInfoUI::FirstShow() {
  backBtn->onClick.AddListener([this] { Back(); });
  for (size_t i = 0; i < toggles.size(); ++i) {
    int index = static_cast<int>(i);
    toggles[i]->onValueChanged.AddListener([this, index](bool on) {
      // Choosing a tab also switches the other one off, and that event is ignored here, as is a
      // tab whose page is already on show.
      if (!on || index == pageType) return;
      showPage(index);
      SetTogglesColor(index);
      UpdateRemindState();
    });
  }
  toggleGroup->SetAllTogglesOff(false);
  toggles[0]->SetIsOnWithoutNotify(true);
  // The listeners skip the tab that pageType already names, so the first page and its colours are
  // set directly.
  showPage(pageType);
  SetTogglesColor(pageType);
  if (auto* gc = GameController::manager) {
    medalToken = gc->tinyMsgHub.Subscribe<MedalRefreshMsg>(
        [this](const MedalRefreshMsg&) { UpdateRemindState(); });
    achivementToken = gc->tinyMsgHub.Subscribe<AchivementRefreshMsg>(
        [this](const AchivementRefreshMsg&) { UpdateRemindState(); });
  }
}

void MyInfoUI::OnEnable() {
  if (!backBtn) return;
  // FirstShow adds listeners and subscriptions, so running it on every show would stack them and
  // handle each tap several times.
  if (!shown_) {
    shown_ = true;
    FirstShow();
  }
  UpdateUI();
  UpdateRemindState();
  engine::StartRoutine(AnimateNextFrame(this), gameObject()->Handle());
}

void MyInfoUI::OnDisable() {
  if (anim) anim->ResetState();
}

// The hub's callbacks captured this page and must not outlive it.
void MyInfoUI::OnDestroy() {
  if (auto* gc = GameController::manager) {
    gc->tinyMsgHub.Unsubscribe(uiToken);
    gc->tinyMsgHub.Unsubscribe(medalToken);
    gc->tinyMsgHub.Unsubscribe(achivementToken);
  }
}

void MyInfoUI::showPage(int type) {
  pageType = type;
  // The hook gets true for page 0, which holds the showroom view, and false otherwise. It is
  // called again with the same value after the slide-in starts, so it has to bear repeats.
  if (hooks.setOrbitFreeze) hooks.setOrbitFreeze(type == 0);
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetActive(static_cast<int>(i) == type);
}

void MyInfoUI::SetTogglesColor(int type) {
  for (size_t i = 0; i < togglesBg.size(); ++i) {
    DialogKit::SetTabLook(togglesBg[i]->gameObject()->parent(), static_cast<int>(i) == type, togglesBg[i]);
  }
}

// The badge shows for a new medal only while the medals tab is off. The flag is read, not cleared:
// if it is still set when the rider returns to the first tab, the badge comes back.
void MyInfoUI::UpdateRemindState() {
  bool fresh = ContentApi::contentData.homepageMsgInfo.isHaveNewMedal;
  bool onMedals = toggles.size() > 1 && toggles[1]->isOn();
  medalRemindImg->gameObject()->SetActive(fresh && !onMedals);
}

void MyInfoUI::UpdateUI() {
  bool rower = Rower();
  // Starts at 1 because the first tab stays in every mode.
  for (size_t i = 1; i < toggles.size(); ++i) toggles[i]->gameObject()->SetActive(!rower);
}

void MyInfoUI::Back() {
  // Set with notification on purpose: coming from the medals tab, the listener runs showPage(0)
  // and the colours, so the next show starts on the first tab, which FirstShow no longer arranges.
  toggles[0]->SetIsOn(true);
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::HomePage, true);
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
  if (auto* cam = engine::GameObject::FindObject("Camera_00"))
    cam->transform().SetLocalRotation(engine::Quaternion::Identity());
  if (hooks.resetOrbit) hooks.resetOrbit();
}

}  // namespace quorin
