/*
 * Builds and runs the tabbed settings container and the panel that shows the system page alone.
 * Build makes the nodes while the root is inactive and fills the fields; Start then adds the
 * listeners and collects the tabs. In the container, pageType indexes togglesList, pagesList and
 * interfacesList alike, so the three must keep the same order. A tab change or a step back passes
 * through CheckDataChanged, which may wait for the rider's answer, before ShowPage or the hiding
 * runs. Update polls the shown tab each frame and sets the save button from it.
 */
#include "settings/SettingsUI.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsMessages.h"
#include "foundation/UtilColor.h"

namespace quorin {
namespace {

// A tab of another subsystem that is not in the app: it never has changes.
class EmptySettingTab : public engine::Component, public SettingInterface {
 public:
  // Reports success at once, so an action waiting for the save still runs.
  void SaveSettings(std::function<void()> succeed) override {
    if (succeed) succeed();
  }
  bool IsAnythingChanged() override { return false; }
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}
};

// The component matters even on an empty page: Start collects one SettingInterface per page, and a
// page without one would shift the tabs after it.
engine::GameObject* EmptyTab(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakePanel(parent, name);
  go->AddComponent<EmptySettingTab>();
  return go;
}

void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// `confirm` is a text key, translated here. Without a dialog neither `ok` nor `cancel` runs, so
// the step that needed the answer does not happen and the changes stay on the page.
void AskSaveSettings(const std::string& confirm, std::function<void()> ok,
                     std::function<void()> cancel) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[Settings] no dialog to ask about unsaved settings");
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", Tr("Save Settings?"), std::move(ok),
                                     std::move(cancel), Tr(confirm),
                                     Tr("Cancel"));
}

}  // namespace

// The name becomes the front part of a click report: type 1 with the suffix "Tab" gives
// "AccountTab". An unknown type is reported by its number, 7 as "7".
std::string SettingsUI::PageTypeName(int type) {
  switch (type) {
    case 0:
      return "SystemSettingsUI";
    case 1:
      return "Account";
    case 2:
      return "ContactCustomerUI";
    default:
      return std::to_string(type);
  }
}

SettingsUI* SettingsUI::Build(engine::GameObject* parent) {
  auto page = engine::GameObject::Create("SettingsUI", parent);
  engine::ui::RectTransform::Of(page.get())->SetStretch();
  // Inactive until the end of Build, so that the page does not go live with half its fields set.
  page->SetActive(false);
  auto* ui = page->AddComponent<SettingsUI>();
  // The page covers the one it opened over.
  DialogKit::MakeImage(page.get(), "bg", {0, 0}, {1920, 1080}, {0.106f, 0.118f, 0.153f, 1})->raycastTarget = true;
  // The tabs level with the back button.
  auto* bar = DialogKit::MakeRect(page.get(), "tabs", {0, 540 - DialogKit::kBackButtonMargin.y - DialogKit::kBackButtonSize.y / 2}, {1400, 70});
  ui->backOptionsBtn =
      DialogKit::MakeBackButton(page.get(), "backOptionsBtn").first;
  auto [save, saveText] =
      DialogKit::MakeButton(page.get(), "saveBtn", {760, -480}, {220, 60}, Tr("APPLY"));
  ui->saveBtn = save;
  ui->saveBtnText = saveText;
  ui->toggleGroup = bar->AddComponent<engine::ui::ToggleGroup>();
  ui->toggleSwitchAnim = bar->AddComponent<ToggleSwitchAnim>();
  ui->toggleSwitchAnim->animPlayMode = ToggleSwitchAnim::ToggleSwitchAnimPlayMode::Manual;
  ui->toggleSwitchAnim->toggleGroup = ui->toggleGroup;
  const char* names[3] = {"SYSTEM SETTINGS", "ACCOUNT", "CUSTOMER SERVICE"};
  for (int i = 0; i < 3; ++i) {
    auto* go = DialogKit::MakeRect(bar, "toggle" + std::to_string(i),
                                   {-260.0f + 260.0f * static_cast<float>(i), 0}, {240, 56});
    auto* check =
        DialogKit::MakeImage(go, "Checkmark", {0, 0}, {240, 56}, Util::AccentColor());
    auto* label = DialogKit::MakeText(go, "Label", {0, 0}, {240, 40}, Tr(names[i]));
    auto* t = go->AddComponent<engine::ui::Toggle>();
    t->graphic = check;
    t->SetGroup(ui->toggleGroup);
    ui->togglesList.push_back(t);
    ui->toggleSwitchAnim->targetToggles.push_back(t);
    ui->toggleSwitchAnim->targetTexts.push_back(label);
  }
  auto* content = DialogKit::MakeRect(page.get(), "pages", {0, -10}, {1800, 860});  // between the tabs and the bottom row
  // The order of these pushes is the tab number: it must match the names above, PageTypeName and
  // the toggles.
  ui->pagesList.push_back(SystemSettingsUI::Build(content)->gameObject());
  // The tab builders are read here, so one installed later does not change a container already
  // built.
  ui->pagesList.push_back(accountTab ? accountTab(content) : EmptyTab(content, "AccountTab"));
  ui->pagesList.push_back(contactTab ? contactTab(content)
                                     : EmptyTab(content, "ContactCustomerTab"));
  ui->versionText = DialogKit::MakeText(page.get(), "versionText", {-700, -505}, {400, 30});
  // Between the tabs' pages (down to -440) and the version line, left of the system tab's
  // action rows (from x -430).
  ui->termServiceBtn = DialogKit::MakeButton(page.get(), "termServiceBtn", {-780, -463}, {200, 40},
                                             Tr("Terms of Service"))
                           .first;
  ui->privacyPolicyBtn = DialogKit::MakeButton(page.get(), "privacyPolicyBtn", {-570, -463},
                                               {200, 40}, Tr("Privacy Policy"))
                             .first;
  page->SetActive(true);
  return ui;
}

SystemSettingsUI* SettingsUI::SystemSettings() const {
  return pagesList.empty() ? nullptr : pagesList[0]->GetComponent<SystemSettingsUI>();
}

// Null until Start has filled interfacesList, and for a pageType outside it. CheckDataChanged
// takes null as nothing to save.
SettingInterface* SettingsUI::Current() const {
  return pageType >= 0 && pageType < static_cast<int>(interfacesList.size())
             ? interfacesList[static_cast<size_t>(pageType)]
             : nullptr;
}

void SettingsUI::Start() {
  // A second pass would add each listener twice, and one click would then save or ask twice.
  if (started_) return;
  started_ = true;
  if (termServiceBtn)
    termServiceBtn->onClick.AddListener([] {
      auto& h = SettingsHooks::Get();
      if (h.openUrl && h.termsUrl) h.openUrl(h.termsUrl());
    });
  if (privacyPolicyBtn)
    privacyPolicyBtn->onClick.AddListener([] {
      auto& h = SettingsHooks::Get();
      if (h.openUrl && h.privacyUrl) h.openUrl(h.privacyUrl());
    });
  SetActive(termServiceBtn ? termServiceBtn->gameObject() : nullptr, pageType == 0);
  SetActive(privacyPolicyBtn ? privacyPolicyBtn->gameObject() : nullptr, pageType == 0);
  saveBtn->SetInteractable(false);
  if (saveBtnText) saveBtnText->SetText(Tr("APPLY"));
  if (versionText) versionText->SetText(Tr("Quorin Version {0}", GameController::appVersion));
  interfacesList.clear();
  for (auto* page : pagesList)
    for (auto& c : page->components())
      if (auto* tab = dynamic_cast<SettingInterface*>(c.get())) {
        interfacesList.push_back(tab);
        break;
      }
  if (backOptionsBtn) backOptionsBtn->onClick.AddListener([this] { Back(); });
  for (size_t i = 0; i < togglesList.size(); ++i)
    togglesList[i]->onValueChanged.AddListener([this, i](bool on) {
      // Switching off is ignored, as is the tab already shown, so relighting the current toggle
      // asks and reports nothing.
      if (on && static_cast<int>(i) != pageType) OnTabToggle(static_cast<int>(i));
    });
  if (toggleGroup) toggleGroup->SetAllTogglesOff();
  if (!togglesList.empty()) togglesList[0]->SetIsOnWithoutNotify(true);
  if (pagesList.size() > 0) SetActive(pagesList[0], true);
  for (size_t i = 1; i < pagesList.size(); ++i) SetActive(pagesList[i], false);
  saveBtn->onClick.AddListener([this] {
    if (auto* tab = Current()) tab->SaveSettings(nullptr);
    ClickReport("Save");
  });
  if (auto* gc = GameController::manager)
    jumpAccountToken =
        gc->tinyMsgHub.Subscribe<JumpToAccountSettingUI>([this](const JumpToAccountSettingUI& m) {
          // SetIsOn notifies the listener above, so a jump asks about unsaved changes like a tap
          // does. An index without a toggle is ignored.
          if (m.index >= 0 && m.index < static_cast<int>(togglesList.size()))
            togglesList[static_cast<size_t>(m.index)]->SetIsOn(true);
        });
}

void SettingsUI::OnTabToggle(int index) {
  // The lit toggle stays on the shown tab until the switch has happened (a refused or failed
  // save leaves the rider where the page is).
  if (pageType >= 0 && pageType < static_cast<int>(togglesList.size()))
    togglesList[static_cast<size_t>(pageType)]->SetIsOnWithoutNotify(true);
  // The answer can come long after this call, when the page may be gone, so the callback checks
  // the handle before it touches a member.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  CheckDataChanged([this, self, index] {
    if (auto s = self.lock(); !s || s->destroyed()) return;
    togglesList[static_cast<size_t>(index)]->SetIsOnWithoutNotify(true);
    ShowPage(index);
    ClickReport("Tab");
  });
}

void SettingsUI::ClickReport(const std::string& suffix) const {
  if (SettingsHooks::Get().clickReport)
    SettingsHooks::Get().clickReport(PageTypeName(pageType) + suffix, "SettingsUI");
}

void SettingsUI::Update() {
  // Stays true for the customer service tab, whose button reads SAVE IMAGE and needs no change
  // first. Tabs 0 and 1 need a change and correct input: a changed page with wrong input keeps the
  // button off.
  bool want = true;
  if (pageType == 0 || pageType == 1) {
    auto* tab = Current();
    want = tab && tab->IsAnythingChanged() && tab->IsCorrectInput();
  }
  if (saveBtn->interactable() != want) saveBtn->SetInteractable(want);
}

void SettingsUI::OnDestroy() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(jumpAccountToken);
}

void SettingsUI::CheckDataChanged(std::function<void()> callback) {
  auto* tab = Current();
  if (!tab || !tab->IsAnythingChanged()) {
    if (callback) callback();
    return;
  }
  AskSaveSettings(
      "OK", [tab, callback] { tab->SaveSettings(callback); },
      [tab, callback] {
        // Restored before the callback, because Back's callback may switch to tab 0 and so come
        // through this check again.
        tab->RecoveryData();
        if (callback) callback();
      });
}

// Switches at once and asks nothing; a caller that may leave unsaved changes goes through
// CheckDataChanged first.
void SettingsUI::ShowPage(int type) {
  pageType = type;
  for (size_t i = 0; i < interfacesList.size() && i < pagesList.size(); ++i)
    SetActive(pagesList[i], static_cast<int>(i) == type);
  if (toggleSwitchAnim) toggleSwitchAnim->PlayAnim();
  SetActive(termServiceBtn ? termServiceBtn->gameObject() : nullptr, pageType == 0);
  SetActive(privacyPolicyBtn ? privacyPolicyBtn->gameObject() : nullptr, pageType == 0);
  if (saveBtnText) saveBtnText->SetText(Tr(type == 2 ? "SAVE IMAGE" : "APPLY"));
}

// The camera turn and the two messages at the end do not wait for the answer; hiding the page and
// OptionsUIMessage do.
void SettingsUI::Back() {
  if (auto* cam = engine::GameObject::FindObject("Camera_00"))
    cam->transform().SetRotation(engine::Quaternion::Identity());
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  CheckDataChanged([this, self] {
    if (auto s = self.lock(); !s || s->destroyed()) return;
    // Leaves the container on tab 0 for the next opening. From another tab this runs OnTabToggle,
    // with the changes already saved or restored by now.
    if (!togglesList.empty()) togglesList[0]->SetIsOn(true);
    auto publish = [] {
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(OptionsUIMessage{});
    };
    // A container that the page manager does not hold, such as one built straight under a parent,
    // is only deactivated, and the message is published here instead of through HidePage.
    if (UIManager::instance && UIManager::instance->GetPage(UIPageType::Settings) == gameObject()) {
      UIManager::instance->HidePage(UIPageType::Settings, publish);
    } else {
      gameObject()->SetActive(false);
      publish();
    }
  });
  if (auto* gc = GameController::manager) {
    gc->tinyMsgHub.Publish(HomepageUIMessage{});
    gc->tinyMsgHub.Publish(RefreshActivity{});
  }
}

// --- the settings panel ---------------------------------------------------------------------

SettingHelpUI* SettingHelpUI::Build(engine::GameObject* parent,
                                    const SystemSettingsUI::Layout& layout,
                                    engine::ui::Button* back) {
  auto panel = engine::GameObject::Create("SettingHelpUI", parent);
  engine::ui::RectTransform::Of(panel.get())->SetStretch();
  panel->SetActive(false);
  auto* ui = panel->AddComponent<SettingHelpUI>();
  ui->systemSettingsUI = SystemSettingsUI::Build(panel.get(), layout);
  ui->languageParent = ui->systemSettingsUI->languageParent;
  ui->powerModePatent = ui->systemSettingsUI->powerModeSelect
                            ? ui->systemSettingsUI->powerModeSelect->gameObject()->parent()
                            : nullptr;
  ui->saveBtn = DialogKit::MakeButton(panel.get(), "saveBtn", {760, -480}, {220, 60}, Tr("SAVE")).first;
  if (back) {
    // The host's own listeners could otherwise close the panel beside the question about unsaved
    // changes.
    back->onClick.RemoveAllListeners();
    ui->backBtn = back;
  } else {
    ui->backBtn =
        DialogKit::MakeBackButton(panel.get(), "backBtn").first;
  }
  panel->SetActive(true);
  return ui;
}

void SettingHelpUI::Start() {
  if (started_) return;
  started_ = true;
  if (auto* gc = GameController::manager; gc && gc->gameServerType == GameServerType::China)
    SetActive(powerModePatent, false);
  // Close is the success step: a save that fails leaves the panel open with its changes.
  saveBtn->onClick.AddListener([this] { systemSettingsUI->SaveSettings([this] { Close(); }); });
  if (backBtn)
    backBtn->onClick.AddListener([this] {
      if (!systemSettingsUI->IsAnythingChanged()) {
        Close();
        return;
      }
      AskSaveSettings(
          "VERIFY", [this] { saveBtn->onClick.Invoke(); },
          [this] {
            // In a ride the panel is only hidden and shown again later, so dropped changes must be
            // undone here or they would still be on the page.
            systemSettingsUI->RecoveryData();
            Close();
          });
    });
}

bool SettingHelpUI::RideResultShown() {
  auto& hooks = SettingsHooks::Get();
  // An unset hook reads as no result page, and the ride is asked first, so rideResultShown is
  // called only in a ride.
  return hooks.rideResultShown && hooks.inRide && hooks.inRide() && hooks.rideResultShown();
}

// A panel opened over a result page already up stays for the rider.
void SettingHelpUI::OnEnable() { resultShown_ = RideResultShown(); }

void SettingHelpUI::Update() {
  bool want = systemSettingsUI && systemSettingsUI->IsAnythingChanged();
  // The colours are set when the state flips, and once on the first frame even if the button
  // already has the wanted state.
  if (saveBtn->interactable() != want || !saveLookSet_) {
    saveBtn->SetInteractable(want);
    // The main action in the accent colour once there is something to save; dimmed before.
    saveLookSet_ = true;
    if (auto* plateImage = saveBtn->gameObject()->GetComponent<engine::ui::Image>())
      plateImage->color = want ? Util::AccentColor() : engine::Color{0.23f, 0.25f, 0.31f, 1};
    if (auto* label = saveBtn->gameObject()->GetComponentInChildren<engine::ui::Text>())
      label->color = want ? engine::Color::White() : engine::Color{0.62f, 0.65f, 0.7f, 1};
  }
  if (plate) FitPlate();
  // When the ride's result page comes up under the open panel, a panel with nothing unsaved
  // steps aside for it; one with changes stays, its save lit, until the rider saves them or
  // goes back (which asks about them).
  const bool result = RideResultShown();
  // Acts only on the change from not shown to shown, not on each frame of a result page.
  if (result && !resultShown_ && !want) gameObject()->SetActive(false);
  resultShown_ = result;
}

void SettingHelpUI::FitPlate() {
  if (!plate || !systemSettingsUI) return;
  constexpr float kWidth = 1000, kHead = 104, kFoot = 90;
  float rowsHeight = 0;
  for (const auto& row : systemSettingsUI->rows)
    if (row.go->activeSelf()) rowsHeight += row.height + SystemSettingsUI::kRowGap;
  // The plate in the screen's middle: the rows start where the block they make is centred.
  const float rowsTop = (rowsHeight + kFoot - kHead) / 2;
  // With rowsHeight 600 the plate is 794 high, its top at 397, and the rows start 104 below that,
  // at 293. Rows are stacked again only when this value moves, not each frame.
  if (systemSettingsUI->rowsTop != rowsTop) {
    systemSettingsUI->rowsTop = rowsTop;
    systemSettingsUI->StackRows();
  }
  const float height = rowsHeight + kHead + kFoot;
  auto* rt = engine::ui::RectTransform::Of(plate->gameObject());
  rt->sizeDelta = {kWidth, height};
  rt->SetAnchoredPosition({0, 0});
  // The head: the back button at the plate's top left, the title in its middle; the foot: Save.
  if (backBtn) {
    // A host's button may be anchored to a corner, so it is first tied to the centre. At a width
    // of 100 its centre lands at x -426, its left edge 24 inside the plate.
    auto* back = engine::ui::RectTransform::Of(backBtn->gameObject());
    back->anchorMin = back->anchorMax = back->pivot = {0.5f, 0.5f};
    back->SetAnchoredPosition({-kWidth / 2 + 24 + back->sizeDelta.x / 2, height / 2 - 50});
  }
  if (title) engine::ui::RectTransform::Of(title->gameObject())->SetAnchoredPosition({0, height / 2 - 50});
  engine::ui::RectTransform::Of(saveBtn->gameObject())->SetAnchoredPosition({kWidth / 2 - 140, -height / 2 + 45});
}

void SettingHelpUI::Close() {
  auto& hooks = SettingsHooks::Get();
  // The hooks are shared by the whole app, so a set login hook does not tell where this panel
  // stands; the ride decides first.
  if (hooks.inRide && hooks.inRide()) {
    gameObject()->SetActive(false);
  } else if (hooks.closeLoginSettingPanel) {
    hooks.closeLoginSettingPanel();
  } else {
    gameObject()->SetActive(false);
  }
}

}  // namespace quorin
