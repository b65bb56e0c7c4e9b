/*
 * Draws a two-step page, authorise then connect, and a tile that sums up the same state and opens
 * that page. Neither keeps a copy of the connection: they read the EcologyManager at each refresh.
 * A click goes to the manager, and its outcome comes back as a hub message that triggers the
 * redraw. Widgets have to exist before Start wires the listeners, and the hub subscriptions last
 * from Start to OnDestroy, also while the object is hidden.
 */
#include "devices/pages/ecology/EcologyUI.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/pages/ecology/EcologyManager.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "services/OutsideApps.h"

namespace quorin {

namespace {

constexpr const char* kPage = "Ecology";

// Takes 0xRRGGBB and scales each byte to 0..1, with alpha fixed at 1. For example 0x00A8D3 gives
// 0, 168/255 = 0.66 and 211/255 = 0.83.
engine::Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

// Chooses the route in ShowPage and HidePage: build index 2 goes through the UIManager, any other
// scene uses the in-ride page.
bool AtHome() { return engine::SceneManager::ActiveScene().buildIndex() == 2; }

// Asked for afresh at each use and checked for null, also inside dialog callbacks that may run
// long after the click.
EcologyManager* Eco() { return EcologyManager::Ensure(); }

// Null while there is no GameController; callers then skip the dialog and carry on.
InfoConfirmAlert* Alert() {
  auto* gc = GameController::manager;
  return gc ? gc->infoConfirmAlert : nullptr;
}

MessageHub* Hub() {
  auto* gc = GameController::manager;
  return gc ? &gc->tinyMsgHub : nullptr;
}

engine::ui::Image* BackgroundOf(engine::ui::Button* b) { return b->gameObject()->GetComponent<engine::ui::Image>(); }

}  // namespace

// ------------------------------------------------------------------ tutorial animation

void EcologyCourseDetailAnim::OnEnable() {
  // With a mark missing nothing moves and `sequence` stays empty, a state OnDisable accepts.
  if (!target || !startTF || !endTF) return;
  target->transform().SetLocalPosition(startTF->transform().localPosition());
  // The lambdas capture this copy instead of `this`, so a running tween keeps moving the object it
  // began with even if `target` is reassigned.
  auto* moved = target;
  sequence = engine::ui::Tween::To([moved] { return moved->transform().localPosition(); },
                                   [moved](engine::Vector3 v) { moved->transform().SetLocalPosition(v); },
                                   endTF->transform().localPosition(), time)
                 ->SetEase(ease)
                 ->SetLink(target);
}

// The tween is killed before the position is put back, since a live one could write over it.
// Resetting here means the next show does not begin with the slide at its end mark.
void EcologyCourseDetailAnim::OnDisable() {
  if (sequence) sequence->Kill();
  sequence.reset();
  if (target && startTF) target->transform().SetLocalPosition(startTF->transform().localPosition());
}

// ------------------------------------------------------------------ page

EcologyUI* EcologyUI::Build(engine::GameObject* parent, bool inRide) {
  auto* root = DialogKit::MakeRect(parent, "EcologyUI", {0, 0}, {720, 480});
  // Hidden before the component is added: Start and OnEnable work on widget pointers that are null
  // until the lines below fill them.
  root->SetActive(false);
  auto* page = root->AddComponent<EcologyUI>();
  PageGround::MakeShade(root);
  page->inRide_ = inRide;
  DialogKit::AddEdge(DialogKit::MakeImage(root, "bg", {0, 0}, {720, 480}, Hex(0x1B1E27)));
  DialogKit::MakeText(root, "title", {0, 200}, {500, 40}, Tr("华为运动健康"), 22);
  page->closeBtn = DialogKit::MakeButton(root, "closeBtn", {330, 200}, {40, 40}, "×").first;
  DialogKit::MakeText(root, "step1", {-200, 90}, {200, 30}, Tr("1. 授权App"), 16);
  // The label stays empty here because its text depends on the authorisation; Refresh writes it.
  std::tie(page->loginBtn, page->loginLabel) = DialogKit::MakeButton(root, "loginBtn", {120, 90}, {200, 50}, "");
  page->loginSignGO = DialogKit::MakeImage(root, "loginSignGO", {250, 90}, {24, 24}, Hex(0x00A8D3))->gameObject();
  DialogKit::MakeText(root, "step2", {-200, 0}, {200, 30}, Tr("2. 连接设备"), 16);
  std::tie(page->connectBtn, page->connectLabel) = DialogKit::MakeButton(root, "connectBtn", {120, 0}, {200, 50}, "");
  page->connectSignGO = DialogKit::MakeImage(root, "connectSignGO", {250, 0}, {24, 24}, Hex(0x00A8D3))->gameObject();
  // Placed exactly over the connect button, whose label Refresh blanks while this is visible.
  page->connectLoadingGO = DialogKit::MakeImage(root, "connectLoadingGO", {120, 0}, {30, 30}, Hex(0xFFFFFF))->gameObject();
  page->courseBtn = DialogKit::MakeButton(root, "courseBtn", {0, -120}, {240, 40}, Tr("连接教程")).first;
  page->courseDetailTF = DialogKit::MakeRect(root, "courseDetailTF", {0, 0}, {720, 480});
  DialogKit::MakeImage(page->courseDetailTF, "bg", {0, 0}, {720, 480}, Hex(0x252935));
  auto* slide = DialogKit::MakeRect(page->courseDetailTF, "slide", {0, -40}, {600, 300});
  auto* anim = page->courseDetailTF->AddComponent<EcologyCourseDetailAnim>();
  anim->target = slide;
  // The marks are 1 by 1 rects used for their positions alone: the slide rises from y = -80 to y =
  // -40.
  anim->startTF = DialogKit::MakeRect(page->courseDetailTF, "start", {0, -80}, {1, 1});
  anim->endTF = DialogKit::MakeRect(page->courseDetailTF, "end", {0, -40}, {1, 1});
  page->closeCourseBtn = DialogKit::MakeButton(page->courseDetailTF, "closeCourseBtn", {330, 200}, {40, 40}, "×").first;
  page->courseDetailButton =
      DialogKit::MakeButton(page->courseDetailTF, "courseDetailButton", {0, -190}, {240, 40}, Tr("查看帮助")).first;
  page->courseDetailTF->SetActive(false);
  if (inRide) inRide = page;
  return page;
}

// Does nothing when the scene's route has no target, that is no UIManager at home or no in-ride
// page elsewhere.
void EcologyUI::ShowPage() {
  if (AtHome()) {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::EcologyUI);
  } else if (inRide) {
    inRide->gameObject()->SetActive(true);
  }
}

void EcologyUI::HidePage() {
  if (AtHome()) {
    // The IsPage check keeps a hide request from touching the manager when it is not on this page.
    if (UIManager::instance && UIManager::instance->IsPage(UIPageType::EcologyUI))
      UIManager::instance->HidePage(UIPageType::EcologyUI);
  } else if (inRide) {
    inRide->gameObject()->SetActive(false);
  }
}

void EcologyUI::Start() {
  // A second run would add each listener again, so one click would send its request twice.
  if (started_) return;
  started_ = true;
  closeBtn->onClick.AddListener([this] { gameObject()->SetActive(false); });
  loginBtn->onClick.AddListener([this] { OnClickLogin(); });
  connectBtn->onClick.AddListener([this] { OnClickConnect(); });
  courseBtn->onClick.AddListener([this] { courseDetailTF->SetActive(true); });
  closeCourseBtn->onClick.AddListener([this] { courseDetailTF->SetActive(false); });
  courseDetailButton->onClick.AddListener([] {
    auto* eco = Eco();
    std::string url = eco ? eco->huaweiHelpUrl : "";
    // A set `openURL` replaces the shell's opener entirely; either way a false result ends up in
    // the log and the rider sees no message.
    bool opened = openURL ? openURL(url) : Util::OpenURL(url);
    if (!opened) engine::Log::Warning("[Ecology] the help page address does not open: '", url, "'");
  });
  if (auto* hub = Hub()) {
    // The recheck runs first because it consumes `requestFreshAuthStatus` and may raise a dialog;
    // the redraw then follows for solicited and unsolicited answers alike.
    updateAuthToken = hub->Subscribe<ReceiveEcologyAuthStatus>([this](const ReceiveEcologyAuthStatus&) {
      RecheckResult();
      Refresh();
    });
    updateConnectToken = hub->Subscribe<ReceiveEcologyConnectStatus>([this](const ReceiveEcologyConnectStatus&) { Refresh(); });
  }
  // The first draw happens here, as OnEnable skips its own until `started_` is set.
  Refresh();
}

void EcologyUI::OnEnable() {
  if (started_) Refresh();
}

void EcologyUI::OnDestroy() {
  // The hub's callbacks capture `this`, so they must be gone before the object is.
  if (auto* hub = Hub()) {
    hub->Unsubscribe(updateAuthToken);
    hub->Unsubscribe(updateConnectToken);
  }
  // Cleared only if it still points here, so destroying an old page does not drop a newer one.
  if (inRide == this) inRide = nullptr;
}

void EcologyUI::Report(const std::string& button) {
  if (reportClick) reportClick(kPage, button);
  else Telemetry::SendButtonClickEvent(kPage, button);
}

// `done` selects the muted colours. Refresh also passes true for a step that cannot be used yet,
// so it means "nothing to press here" and not strictly "completed".
void EcologyUI::SetStep(engine::ui::Button* btn, engine::ui::Text* label, bool done, const std::string& text) {
  if (auto* img = BackgroundOf(btn)) img->color = done ? btnSuccColor : btnFailColor;
  label->color = done ? textSuccColor : textFailColor;
  label->SetText(text);
}

void EcologyUI::Refresh() {
  auto* eco = Eco();
  bool auth = eco && eco->IsAuth();
  SetStep(loginBtn, loginLabel, auth, auth ? Tr("取消授权") : Tr("点击授权"));
  loginSignGO->SetActive(auth);
  // While a session starts or ends both buttons are locked. The early return matters: the code
  // below would enable them again. The connect sign keeps whatever state the previous refresh gave
  // it.
  if (eco && (eco->IsStartingSport() || eco->IsEndingSport())) {
    loginBtn->SetInteractable(false);
    connectBtn->SetInteractable(false);
    if (auto* img = BackgroundOf(connectBtn)) img->color = btnSuccColor;
    connectLabel->SetText("");
    connectLoadingGO->SetActive(true);
    return;
  }
  connectLoadingGO->SetActive(false);
  // Either machine type counts, whatever mode the bridge is in.
  bool connected = eco && (eco->IsConnetedEcologyBike() || eco->IsConnetedEcologyRower());
  if (auth && connected) {
    SetStep(connectBtn, connectLabel, true, Tr("断开连接"));
    connectBtn->SetInteractable(true);
    connectSignGO->SetActive(true);
  } else if (auth) {
    SetStep(connectBtn, connectLabel, false, Tr("连接设备"));
    connectBtn->SetInteractable(true);
    connectSignGO->SetActive(false);
  } else {
    // Also reached when a session stands without authorisation; the button is then disabled even
    // though a machine is connected.
    SetStep(connectBtn, connectLabel, true, Tr("连接设备"));
    connectBtn->SetInteractable(false);
    connectSignGO->SetActive(false);
  }
  // Undoes the lock from the busy branch above, so login is usable in every settled state.
  loginBtn->SetInteractable(true);
}

void EcologyUI::OnClickLogin() {
  auto* eco = Eco();
  if (!eco) return;
  // Withdrawing waits for a confirmation, while logging in is sent at once and the dialog
  // afterwards only offers to check the result.
  if (eco->IsAuth()) {
    if (auto* alert = Alert())
      alert->ShowWithText(
          "Tips", Tr("您是否要取消对华为运动健康的授权？"),
          [this] {
            if (auto* e = Eco()) {
              // The session is ended before the authorisation it runs under is withdrawn.
              e->EndSport();
              e->CancelScope();
            }
            Report("CancelScope");
          },
          {}, Tr("取消授权"), Tr("再想想"));
  } else {
    eco->LoginHealth();
    Report("LoginHealth");
    if (auto* alert = Alert())
      alert->ShowWithText(
          "Tips", Tr("请刷新账户绑定状态"),
          [this] {
            // Set before the check is sent, so the answer's message finds the flag and
            // RecheckResult knows the rider asked.
            requestFreshAuthStatus = true;
            if (auto* e = Eco()) e->CheckLoginStatus();
          },
          {}, Tr("我知道了"), "", ConfirmAlertType::Single);
  }
  loginBtn->SetInteractable(false);
  connectBtn->SetInteractable(false);
  Refresh();
}

void EcologyUI::OnClickConnect() {
  auto* eco = Eco();
  if (!eco) return;
  // Disconnecting needs a confirmation and is reported only once given; connecting is reported and
  // started immediately.
  if (eco->IsConnetedEcologyBike() || eco->IsConnetedEcologyRower()) {
    if (auto* alert = Alert())
      alert->ShowWithText(
          "Tips", Tr("您是否要断开连接？"),
          [this] {
            Report("EndSport");
            if (auto* e = Eco()) e->EndSport();
          },
          {}, Tr("确定"), Tr("取消"));
  } else {
    Report("StartSport");
    eco->StartSport();
  }
  loginBtn->SetInteractable(false);
  connectBtn->SetInteractable(false);
  // Redraws from the manager's state: after StartSport the busy branch keeps the lock, while
  // behind an open disconnect dialog the buttons become usable again.
  Refresh();
}

void EcologyUI::RecheckResult() {
  auto* eco = Eco();
  // A missing manager counts as not authorised.
  if (requestFreshAuthStatus && !(eco && eco->IsAuth()))
    if (auto* alert = Alert())
      alert->ShowWithText("Tips", Tr("您的连接前准备未完成，请按步骤检查您的连接前准备工作。"), {}, {}, Tr("我知道了"), "",
                          ConfirmAlertType::Single);
  // Cleared whatever the result, so one request yields at most one dialog and later unsolicited
  // messages stay silent.
  requestFreshAuthStatus = false;
}

// ------------------------------------------------------------------ tile

EcologyTypeItem* EcologyTypeItem::Create(engine::GameObject* parent, engine::Vector2 pos, bool inRide) {
  auto* go = DialogKit::MakeRect(parent, "EcologyTypeItem", pos, {140, inRide ? 200.0f : 236.0f});
  go->SetActive(false);  // shown once its widgets stand
  auto* item = go->AddComponent<EcologyTypeItem>();
  item->bg = go->AddComponent<engine::ui::Image>();
  item->bg->color = Hex(0x252935);
  item->selfBtn = go->AddComponent<engine::ui::Button>();
  // These two images are never shown: they only hold a sprite and a colour, which Refresh copies
  // to `bg`.
  item->ecologyConnectBg = DialogKit::MakeImage(go, "ecologyConnectBg", {0, 0}, {1, 1}, Hex(0x343D5A));
  item->ecologyDisconnectBg = DialogKit::MakeImage(go, "ecologyDisconnectBg", {0, 0}, {1, 1}, Hex(0x252935));
  item->ecologyConnectBg->gameObject()->SetActive(false);
  item->ecologyDisconnectBg->gameObject()->SetActive(false);
  item->nameText = DialogKit::MakeText(go, "nameText", {0, 30}, {130, 24}, Tr("华为运动健康"), 14);
  item->tipText = DialogKit::MakeText(go, "tipText", {0, 0}, {130, 24}, "", 12);
  item->valueText = DialogKit::MakeText(go, "valueText", {0, -30}, {130, 28}, "", 18);
  go->SetActive(true);
  return item;
}

bool EcologyTypeItem::Connected() const {
  auto* eco = Eco();
  return eco && (eco->IsConnetedEcologyBike() || eco->IsConnetedEcologyRower());
}

void EcologyTypeItem::Start() {
  if (started_) return;
  started_ = true;
  // Repeats the choice made in EcologyUI::Report, which is private, and files the click under the
  // same page name.
  selfBtn->onClick.AddListener([] {
    EcologyUI::ShowPage();
    if (EcologyUI::reportClick) EcologyUI::reportClick(kPage, "TypeItemBtn");
    else Telemetry::SendButtonClickEvent(kPage, "TypeItemBtn");
  });
  if (auto* hub = Hub()) {
    updateAuthToken = hub->Subscribe<ReceiveEcologyAuthStatus>([this](const ReceiveEcologyAuthStatus&) { Refresh(); });
    updateConnectToken = hub->Subscribe<ReceiveEcologyConnectStatus>([this](const ReceiveEcologyConnectStatus&) { Refresh(); });
  }
}

void EcologyTypeItem::OnEnable() {
  // Bringing the tile into view closes the page it opens.
  EcologyUI::HidePage();
  Refresh();
}

void EcologyTypeItem::Refresh() {
  auto* eco = Eco();
  bool connected = Connected();
  // An authorised, connected tile gets no text here; the branch below writes the machine's name,
  // and does so for a connected tile without authorisation too.
  if (!(eco && eco->IsAuth())) tipText->SetText(Tr("授权App"));
  else if (!connected) tipText->SetText(Tr("发现设备"));
  if (connected) {
    bg->SetSprite(ecologyConnectBg->sprite);
    bg->color = ecologyConnectBg->color;
    valueText->gameObject()->SetActive(true);
    nameText->color = connectColor;
    // The name follows the bridge's mode and not the session: every mode but Rower, and a missing
    // bridge, reads as the spinning bike.
    tipText->SetText(BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower ? Tr("划船机") : Tr("动感单车"));
  } else {
    bg->SetSprite(ecologyDisconnectBg->sprite);
    bg->color = ecologyDisconnectBg->color;
    valueText->gameObject()->SetActive(false);
    nameText->color = disconnectColor;
  }
}

void EcologyTypeItem::Update() {
  // Connected() is true only with a manager present, which lets the next line use Eco() unchecked.
  if (!Connected()) return;
  valueText->SetText(std::to_string(Eco()->deviceData.Power()) + "W");
}

void EcologyTypeItem::OnDestroy() {
  // As in the page, the subscriptions capture `this` and must not outlive it.
  if (auto* hub = Hub()) {
    hub->Unsubscribe(updateAuthToken);
    hub->Unsubscribe(updateConnectToken);
  }
}

}  // namespace quorin
