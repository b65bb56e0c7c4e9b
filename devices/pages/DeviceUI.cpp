/*
 * Runs the device pages at home and in a ride: the overview of slots, the power-source choice, the
 * flywheel choice and the two roots that hold them. A root shows one page at a time through
 * ShowPage. A tapped slot is either disconnected or handed to the search panel, and leaving the
 * overview first settles which device measures power, which may open the choice instead of
 * closing. Each root is built inactive and activated once its panels are attached, because its
 * start-up reads them. Scanning starts after the root is shown and stops when it is destroyed.
 */
#include "devices/pages/DeviceUI.h"

#include "devices/pages/ecology/EcologyManager.h"
#include "devices/pages/ecology/EcologyUI.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/pages/DeviceBrandList.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceTypeItem.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "net/http/HttpEnvironment.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "services/PermissionUtils.h"

namespace quorin {

// Each is set by its root's Awake and cleared by its OnDestroy, so it is null whenever that root
// doesn't exist and users have to test it.
DeviceUI* DeviceUI::instance = nullptr;
GameDeviceUI* GameDeviceUI::instance = nullptr;

namespace {

// Read anew at each use and possibly null; dialog answers call it again instead of keeping an old
// pointer.
BLEBridge* Hub() { return BLEBridge::manager; }


bool AtHomeScene() { return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kHomeScene; }

// Rows of the power-source choice by the number of offered slots: (x, y) per row.
const std::vector<std::pair<float, float>>& PowerLayout(size_t count, bool inRide) {
  // Indexed by the number of candidates: two at home stand at x = -74 and 74. A count above 3 uses
  // the row of three, so callers must stop at the layout's size. The tables are static, which
  // keeps the returned reference valid.
  static const std::vector<std::vector<std::pair<float, float>>> kHome = {
      {}, {{0, 0}}, {{-74, 0}, {74, 0}}, {{-148, 0}, {0, 0}, {148, 0}}};
  static const std::vector<std::vector<std::pair<float, float>>> kRide = {
      {}, {{0, 16}}, {{-63, 16}, {63, 16}}, {{-126, 16}, {0, 16}, {126, 16}}};
  return (inRide ? kRide : kHome)[std::min<size_t>(count, 3)];
}

// The back button's power-source rule: a connected spinning bike is the source on its machine;
// otherwise several candidates open the choice, one is taken, and none clears the default
// (not in a ride, where the ride keeps what it had). True when the choice opened.
bool SettlePower(DevicePageRoot* root, bool inRide) {
  auto* hub = Hub();
  // False tells the caller to go on closing, as there is nothing to settle.
  if (!hub) return false;
  if (hub->connectMode() == ConnectMode::SpinningBike) {
    // With the machine's slot empty the earlier default is left alone.
    if (hub->GetDeviceInfoByType(BLEType::SpinningBike)) PowerSelectPanel::SetDefaultPowerDevice(BLEType::SpinningBike);
    return false;
  }
  std::vector<int> types;
  int count = hub->GetDefaultDeviceCountAndDeviceTypes(types);
  if (count > 1) {
    root->ShowPage(DevicePageType::PowerSelect);
    hub->StoreConnectedDevice();
    return true;
  }
  // With exactly one candidate its slot is taken without asking; types[0] exists because the count
  // is 1.
  if (count == 1) PowerSelectPanel::SetDefaultPowerDevice(static_cast<BLEType>(types[0]));
  else if (!inRide) PowerSelectPanel::SetDefaultPowerDeviceByNoDevice();
  return false;
}

}  // namespace

// ------------------------------------------------------------------ overview

DeviceTypePanelUI* DeviceTypePanelUI::Build(engine::GameObject* parent, DevicePageRoot* root, bool inRide) {
  auto* go = DialogKit::MakePanel(parent, inRide ? "GameDeviceTypePanelUI" : "DeviceTypePanelUI");
  // Inactive before the component is added, so that OnEnable, which builds the rows, waits until
  // the panel is really shown.
  go->SetActive(false);
  auto* p = go->AddComponent<DeviceTypePanelUI>();
  p->root = root;
  p->inRide_ = inRide;
  // In the ride the overview is a small panel; at home a page of its own: the back button and
  // the title across the top, the machines under them and the slots, drawn larger, below.
  p->backButton = inRide ? DialogKit::MakeButton(go, "backButton", {-300, 300}, {80, 50}, Tr("BACK")).first
                         : DialogKit::MakeBackButton(go, "backButton").first;
  if (!inRide) DialogKit::MakePageTitle(go, "titleText", Tr("Devices"));
  // At home the tabs are 180 wide and 200 apart, leaving gaps of 20; in the ride they are 120 wide
  // and 150 apart, leaving 30.
  const float tabY = inRide ? 220 : 330, tabStep = inRide ? 150 : 200;
  const engine::Vector2 tab = inRide ? engine::Vector2{120, 50} : engine::Vector2{180, 60};
  p->bikeButton = DialogKit::MakeButton(go, "bikeButton", {-tabStep, tabY}, tab, Tr("BIKE")).first;
  p->spinButton = DialogKit::MakeButton(go, "spinButton", {0, tabY}, tab, Tr("SPIN BIKE")).first;
  p->rowerButton = DialogKit::MakeButton(go, "rowerButton", {tabStep, tabY}, tab, Tr("ROWER")).first;
  p->rowParent = DialogKit::MakeRect(go, "rows", {0, inRide ? -40.0f : -60.0f}, {868, 236});
  // Scaling the parent enlarges the rows together with their spacing, so row positions stay in
  // unscaled units: 868 by 236 is drawn about 1389 by 378.
  if (!inRide) p->rowParent->transform().SetLocalScale({1.6f, 1.6f, 1});
  // The raw pointer is fine in these handlers because the buttons are children of the panel's own
  // object.
  p->backButton->onClick.AddListener([p] { p->OnClickBack(); });
  p->bikeButton->onClick.AddListener([p] { p->ChangeSport(ConnectMode::Bicycle); });
  p->spinButton->onClick.AddListener([p] { p->ChangeSport(ConnectMode::SpinningBike); });
  p->rowerButton->onClick.AddListener([p] { p->ChangeSport(ConnectMode::Rower); });
  // The in-ride overview has no sport choice and no Bluetooth state.
  if (inRide) {
    // The buttons are built even here because Refresh colours them. Returning now leaves
    // naviBleStatusImage null, which SetBleButtonsState checks.
    for (auto* b : {p->bikeButton, p->spinButton, p->rowerButton}) b->gameObject()->SetActive(false);
    return p;
  }
  // The Bluetooth state in the top-right corner, level with the back button.
  p->naviBleStatusButton = DialogKit::MakeButton(go, "naviBleStatusButton", {856, 476}, {64, 64}, "").first;
  p->naviBleStatusImage = DialogKit::MakeImage(p->naviBleStatusButton->gameObject(), "naviBleStatusImage", {0, 0}, {44, 44});
  p->naviBleStatusText = DialogKit::MakeText(go, "naviBleStatusText", {680, 476}, {260, 40}, Tr("Bluetooth is off"), 20);
  p->naviBleStatusText->alignment = engine::ui::TextAnchor::MiddleRight;
  p->naviBleStatusButton->onClick.AddListener([] {
    auto* gc = GameController::manager;
    auto* hub = Hub();
    // The button explains the missing Bluetooth, so a tap does nothing while it is on.
    if (!gc || !gc->infoConfirmAlert || !hub || hub->bleStatus) return;
    gc->infoConfirmAlert->ShowWithText(
        Tr("TIPS"),
        Tr("Bluetooth is turned off, you will not be able to search for and connect to devices via Bluetooth."), {},
        {}, Tr("DETERMINE"), "", ConfirmAlertType::Single);
  });
  return p;
}

// Rows are rebuilt at each showing, so a sport changed while the panel was hidden is picked up.
// The Bluetooth icon is set here too, since Update touches it only on a change.
void DeviceTypePanelUI::OnEnable() {
  Refresh();
  if (!inRide_) SetBleButtonsState(_currentBleStatus);
}

// Compares with the last state shown, so sprite and text are set once per change and not each
// frame.
void DeviceTypePanelUI::Update() {
  auto* hub = Hub();
  if (inRide_ || !hub || hub->bleStatus == _currentBleStatus) return;
  _currentBleStatus = hub->bleStatus;
  SetBleButtonsState(_currentBleStatus);
}

void DeviceTypePanelUI::SetBleButtonsState(bool on) {
  if (!naviBleStatusImage) return;
  naviBleStatusImage->SetSprite(naviBleStatusImageSprites[on ? 1 : 0]);
  naviBleStatusText->gameObject()->SetActive(!on);
}

// Throws the rows away and builds them for the current sport. Pointers from RowOf or into `rows`
// are dead afterwards. Without a hub the bicycle's slots are shown.
void DeviceTypePanelUI::Refresh() {
  auto* hub = Hub();
  for (auto& r : rows) engine::GameObject::Destroy(r.button->gameObject());
  rows.clear();
  ConnectMode mode = hub ? hub->connectMode() : ConnectMode::Bicycle;
  // The machine the slots are for stands in the accent, the others on the kit's slate.
  const std::pair<engine::ui::Button*, ConnectMode> sports[] = {
      {bikeButton, ConnectMode::Bicycle}, {spinButton, ConnectMode::SpinningBike}, {rowerButton, ConnectMode::Rower}};
  // A button that is missing or has no image is skipped.
  for (const auto& [button, sport] : sports)
    if (auto* plate = button ? button->gameObject()->GetComponent<engine::ui::Image>() : nullptr)
      plate->color = sport == mode ? Util::AccentColor() : engine::Color{0.23f, 0.25f, 0.31f, 1};
  // The phoneModel hook, when set, takes the place of the model the device reports.
  std::string model = phoneModel ? phoneModel() : HttpEnvironment::Get()->Device().deviceModel;
  bool huawei = DevicePageRules::IsHuaweiPhone(model);
  // Numbers the objects in slot order, DeviceBtn0 upwards, starting again at each refresh.
  int index = 0;
  for (BLEType slot : DevicePageRules::SlotsOf(mode)) {
    engine::Vector2 pos = DevicePageRules::RowPosition(slot, mode, huawei, inRide_);
    auto* item = DeviceTypeItem::Create(rowParent, "DeviceBtn" + std::to_string(index++), pos, !inRide_);
    item->SetDeviceType(slot, false, [this](BLEType t) { OnClickSlot(t); });
    rows.push_back({slot, item->button, item->deviceNameText, item->valueText, pos, item});
  }
  // The health ecosystem's tile stands third on the maker's phones for the two machines.
  if (ecologyItem) engine::GameObject::Destroy(ecologyItem->gameObject());
  // The tile isn't part of `rows`, so it is destroyed apart and nulled; otherwise the next refresh
  // would destroy it a second time when no new tile is made.
  ecologyItem = nullptr;
  if (huawei && mode != ConnectMode::Bicycle) {
    // The manager has to exist before the tile that shows its state.
    EcologyManager::Ensure();
    ecologyItem = EcologyTypeItem::Create(rowParent, inRide_ ? engine::Vector2{136, 0} : engine::Vector2{142, -24}, inRide_);
  }
}

// Without a controller nothing can hold the lock, so the sport counts as free.
bool DeviceTypePanelUI::SportLocked() {
  auto* gc = GameController::manager;
  return gc && gc->isLockChangeBleConnectMode;
}

// Null when the current sport has no such slot. The pointer is valid until the next Refresh.
const DeviceTypePanelUI::Row* DeviceTypePanelUI::RowOf(BLEType slot) const {
  for (auto& r : rows)
    if (r.slot == slot) return &r;
  return nullptr;
}

// Only notes the wish in _selectConnectMode; the hub keeps the old sport until ChangeSportType
// runs, which may wait for the rider's answer.
void DeviceTypePanelUI::ChangeSport(ConnectMode mode) {
  auto* hub = Hub();
  if (!hub) return;
  if (SportLocked()) {
    // Locked by the device check: the sport stays and the rider is told.
    auto* gc = GameController::manager;
    // Tapping the sport already in use gives no warning, as nothing was refused.
    if (hub->connectMode() != mode && gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(Tr("无法切换模式"));
    return;
  }
  _selectConnectMode = mode;
  SetSportType();
}

// Tells whether a sport change would cost the rider a device. A slot counts as soon as it holds
// one, linked or not. The bicycle looks at its six slots; the two machines look at the machine
// itself, the heart-rate slot and the health ecosystem.
bool DeviceTypePanelUI::GetCurConnectState() const {
  auto* hub = Hub();
  if (!hub) return false;
  auto has = [hub](BLEType t) { return hub->GetDeviceInfoByType(t) != nullptr; };
  switch (hub->connectMode()) {
    case ConnectMode::Bicycle:
      for (BLEType t : {BLEType::Cadence, BLEType::Fec, BLEType::Heart, BLEType::Power, BLEType::Speed, BLEType::ZOLO})
        if (has(t)) return true;
      return false;
    case ConnectMode::SpinningBike:
    case ConnectMode::Rower: {
      BLEType machine = hub->connectMode() == ConnectMode::Rower ? BLEType::Rower : BLEType::SpinningBike;
      auto* eco = EcologyManager::manager;
      return has(machine) || has(BLEType::Heart) || (eco && eco->IsConnectEcologyInCurMode());
    }
  }
  return false;
}

// Changes at once when no device would be lost, otherwise asks first. Refresh must follow
// ChangeSportType in both branches, because the rows are built from the hub's mode. Choosing the
// current sport leaves hub and rows alone.
void DeviceTypePanelUI::SetSportType() {
  auto* hub = Hub();
  auto* gc = GameController::manager;
  if (hub && hub->connectMode() != _selectConnectMode) {
    if (GetCurConnectState() && gc && gc->infoConfirmAlert) {
      // The answer may come after the page is gone, so it checks the handle before using `this`.
      auto alive = gameObject()->Handle();
      gc->infoConfirmAlert->ShowWithText(
          Tr("DISCONNECT"), Tr("Are you sure you want to disconnect this device?"),
          [this, alive] {
            if (!alive.lock()) return;
            ChangeSportType();
            Refresh();
          },
          {}, Tr("DETERMINE"), Tr("CANCEL"));
    } else {
      ChangeSportType();
      Refresh();
    }
  }
  if (gc) gc->tinyMsgHub.Publish(ChangeSportTypeMessage{});
}

// Applies _selectConnectMode to the hub, then the flywheel kind that goes with it: live for the
// bicycle, dead for the spinning bike. The rower leaves the kind as it was.
void DeviceTypePanelUI::ChangeSportType() {
  auto* hub = Hub();
  if (!hub) return;
  auto* gc = GameController::manager;
  auto& store = BLEBridge::hooks.store;
  // Kept per user: user 42 gets the key "hasSetSportTypeMode42". Skipped when no store is
  // attached.
  if (store.setInt && gc) store.setInt("hasSetSportTypeMode" + std::to_string(gc->userInfo.id), 1);
  hub->SetMode(_selectConnectMode);
  auto toast = [gc](const std::string& text) {
    if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  };
  switch (_selectConnectMode) {
    case ConnectMode::Bicycle:
      hub->SetDeviceFlywheel(DeviceFlywheel::LiveFly);
      toast(Tr("Switch to bicycle mode"));
      break;
    case ConnectMode::SpinningBike:
      toast(Tr("Switch to spinning mode"));
      hub->SetDeviceFlywheel(DeviceFlywheel::DeadFly);
      break;
    case ConnectMode::Rower: toast(Tr("已切换到划船机模式")); break;
  }
}

// The order of the cases matters: ecosystem machine, then a device in the slot, then Bluetooth,
// then search. Because Bluetooth is tested only after the disconnects, a slot can be emptied while
// it is off.
void DeviceTypePanelUI::OnClickSlot(BLEType slot) {
  auto* hub = Hub();
  if (!hub) return;
  auto* gc = GameController::manager;
  auto* eco = EcologyManager::manager;
  if (eco && ((slot == BLEType::SpinningBike && eco->IsConnetedEcologyBike()) ||
              (slot == BLEType::Rower && eco->IsConnetedEcologyRower()))) {
    // The ecosystem's machine is disconnected through its session.
    auto end = [] {
      if (auto* e = EcologyManager::manager) e->EndSport();
    };
    if (gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(Tr("DISCONNECT"), Tr("断开华为HiLink连接的设备"), end, {}, Tr("DETERMINE"),
                                         Tr("CANCEL"));
    else
      end();
    return;
  }
  if (hub->GetDeviceInfoByType(slot)) {
    // Saving comes after the unlink, so the stored devices no longer include this one. Only the
    // slot is captured, and the hub is fetched again when the answer arrives.
    auto unlink = [slot] {
      if (auto* h = Hub()) {
        h->UnlinkDevice(slot);
        h->StoreConnectedDevice();
      }
    };
    // In a ride the device goes at once; at home the rider confirms.
    if (inRide_ || !gc || !gc->infoConfirmAlert) unlink();
    else
      gc->infoConfirmAlert->ShowWithText(Tr("DISCONNECT"), Tr("Are you sure you want to disconnect this device?"),
                                         unlink, {}, Tr("DETERMINE"), Tr("CANCEL"));
    return;
  }
  if (!hub->bleStatus) {
    engine::Log::Info("[DevicePages] Bluetooth is off; no search");
    if (gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(
          Tr("TIPS"),
          Tr("Bluetooth is turned off, you will not be able to search for and connect to devices via Bluetooth."), {},
          {}, Tr("DETERMINE"), "", ConfirmAlertType::Single);
    return;
  }
  // The page is switched first so that the search panel is active when it gets its slot; this also
  // hides the overview.
  root->ShowPage(DevicePageType::Search);
  if (search) search->SetSearchDevice(slot);
}

// At home, leaving lifts the sport lock and turns the camera back to its neutral rotation, even if
// the power choice then keeps the pages open.
void DeviceTypePanelUI::OnClickBack() {
  if (!inRide_) {
    if (auto* gc = GameController::manager) gc->isLockChangeBleConnectMode = false;
    if (auto* camera = engine::GameObject::FindObject("Camera_00"))
      camera->transform().SetLocalRotation(engine::Quaternion::Identity());
  }
  // When the choice has opened, onBack must not run; the choice panel's CONFIRM does the closing.
  if (SettlePower(root, inRide_)) return;
  if (onBack) onBack();
}

// ------------------------------------------------------------------ power source

PowerSelectPanel* PowerSelectPanel::Build(engine::GameObject* parent, DevicePageRoot* root, bool inRide) {
  auto* go = DialogKit::MakePanel(parent, inRide ? "GamePowerSelectPanel" : "PowerSelectPanel");
  // Inactive from the start, because OnEnable builds the tiles from the candidates at the moment
  // of showing.
  go->SetActive(false);
  auto* p = go->AddComponent<PowerSelectPanel>();
  p->root = root;
  p->inRide = inRide;
  // The question the tiles answer, above them.
  DialogKit::MakeText(go, "titleText", {0, 165}, {640, 40}, Tr("Which device measures your power?"), 24)->alignment =
      engine::ui::TextAnchor::MiddleCenter;
  p->itemParent = DialogKit::MakeRect(go, "itemParent", {0, 0}, {600, 200});
  p->NextButton = DialogKit::MakeButton(go, "NextButton", {0, -200}, {200, 50}, Tr("CONFIRM")).first;
  p->NextButton->onClick.AddListener([p] { p->OnClickNextButton(); });
  return p;
}

// Returns true only when the hub took the slot as the source; the choice is saved in that case
// alone.
bool PowerSelectPanel::SetDefaultPowerDevice(BLEType deviceType) {
  auto* hub = Hub();
  if (!hub) return false;
  if (!hub->SetDefaultPowerDevice(ToInt(deviceType))) {
    // The slot emptied meanwhile: the earlier default stays rather than an empty one.
    engine::Log::Warning("[DevicePages] power source slot ", ToInt(deviceType), " is empty; default kept");
    return false;
  }
  hub->StoreConnectedDevice();
  return true;
}

void PowerSelectPanel::SetDefaultPowerDeviceByNoDevice() {
  auto* hub = Hub();
  if (!hub) return;
  // Written directly, because SetDefaultPowerDevice goes through the hub, which refuses an empty
  // slot. The result is the trainer slot with no device behind it.
  hub->defaultPowerDevice = ToInt(BLEType::Fec);
  hub->defaulPowerDeviceUUID.clear();
  hub->StoreConnectedDevice();
}

// Builds one tile per candidate at each showing and relies on OnDisable having emptied `items`, or
// tiles would double. Candidates beyond the layout's three places get no tile.
void PowerSelectPanel::OnEnable() {
  auto* hub = Hub();
  std::vector<int> types;
  if (hub) hub->GetDefaultDeviceCountAndDeviceTypes(types);
  const auto& layout = PowerLayout(types.size(), inRide);
  for (size_t i = 0; i < types.size() && i < layout.size(); ++i) {
    BLEType slot = static_cast<BLEType>(types[i]);
    // The row shows the slot and its device like an overview row, with a selection mark.
    auto* row = DeviceTypeItem::Create(itemParent, std::string("item") + std::to_string(types[i]),
                                       {layout[i].first, layout[i].second}, false);
    row->SetDeviceType(slot, true, [this](BLEType t) { OnClickDeviceTypeItem(t); });
    auto* mark = DialogKit::MakeImage(row->gameObject(), "selectImage", {0, 100}, {20, 20});
    // No tile is preselected, so CONFIRM stays disabled until the rider taps one.
    mark->gameObject()->SetActive(false);
    items.push_back({slot, row->button, mark, layout[i].first, layout[i].second});
  }
}

// The tile's button sits on the tile's root object, so destroying that object takes the mark and
// texts with it.
void PowerSelectPanel::OnDisable() {
  for (auto& it : items) engine::GameObject::Destroy(it.button->gameObject());
  items.clear();
}

const PowerSelectPanel::Item* PowerSelectPanel::ItemOf(BLEType slot) const {
  for (auto& it : items)
    if (it.slot == slot) return &it;
  return nullptr;
}

// Sets the mark on each tile, not only the tapped one, so at most one slot is selected.
void PowerSelectPanel::OnClickDeviceTypeItem(BLEType deviceType) {
  for (auto& it : items) it.selectImage->gameObject()->SetActive(it.slot == deviceType);
  _defaulPowerDeviceType = deviceType;
}

// The marks themselves are the selection state; CONFIRM is usable while one of them is showing.
void PowerSelectPanel::Update() {
  bool any = false;
  for (auto& it : items) any = any || it.selectImage->gameObject()->activeSelf();
  NextButton->SetInteractable(any);
}

// Closes even if the slot emptied meanwhile and the earlier default was kept. At home the whole
// page closes without the home-page message; in a ride only this panel hides, then the callback
// given to SettlePowerSource runs.
void PowerSelectPanel::OnClickNextButton() {
  SetDefaultPowerDevice(_defaulPowerDeviceType);
  if (!inRide) {
    if (DeviceUI::instance) DeviceUI::instance->Close(false);
    return;
  }
  gameObject()->SetActive(false);
  if (_closeFunc) _closeFunc();
}

// ------------------------------------------------------------------ speed-trainer model, flywheel

FlywheelTypePanelUI* FlywheelTypePanelUI::Build(engine::GameObject* parent) {
  // Only builds the widgets; Start connects the buttons, and NEXT stays disabled until a kind is
  // tapped.
  auto* go = DialogKit::MakePanel(parent, "FlywheelTypePanelUI");
  go->SetActive(false);
  auto* p = go->AddComponent<FlywheelTypePanelUI>();
  p->leftButton = DialogKit::MakeButton(go, "leftButton", {-100, 0}, {160, 160}, Tr("LIVE FLYWHEEL")).first;
  p->rightButton = DialogKit::MakeButton(go, "rightButton", {100, 0}, {160, 160}, Tr("DEAD FLYWHEEL")).first;
  p->leftBg = DialogKit::MakeImage(p->leftButton->gameObject(), "leftBg", {0, 0}, {160, 160});
  p->leftIcon = DialogKit::MakeImage(p->leftButton->gameObject(), "leftIcon", {0, 20}, {80, 80});
  p->rightBg = DialogKit::MakeImage(p->rightButton->gameObject(), "rightBg", {0, 0}, {160, 160});
  p->rightIcon = DialogKit::MakeImage(p->rightButton->gameObject(), "rightIcon", {0, 20}, {80, 80});
  p->nextButton = DialogKit::MakeButton(go, "nextButton", {0, -160}, {200, 50}, Tr("NEXT")).first;
  p->nextButton->SetInteractable(false);
  return p;
}

void FlywheelTypePanelUI::Start() {
  leftButton->onClick.AddListener([this] { OnClickLeftButton(); });
  rightButton->onClick.AddListener([this] { OnClickRightButton(); });
  nextButton->onClick.AddListener([this] { OnClickNextButton(); });
  // The first-use guide moves past this panel by pressing next.
  if (registerGuideStep) {
    // The guide may keep this step longer than the panel lives, so it holds a handle and also
    // rejects an object already marked destroyed.
    auto self = gameObject()->Handle();
    registerGuideStep(kGuideStep, [self] {
      auto go = self.lock();
      if (!go || go->destroyed()) return;
      if (auto* p = go->GetComponent<FlywheelTypePanelUI>()) p->nextButton->onClick.Invoke();
    });
  }
}

// The tap writes the kind to the hub at once, so leaving without NEXT doesn't undo it.
void FlywheelTypePanelUI::OnClickLeftButton() {
  nextButton->SetInteractable(true);
  if (auto* hub = Hub()) hub->SetDeviceFlywheel(DeviceFlywheel::LiveFly);
  SetTypeStatus(true, false);
}

void FlywheelTypePanelUI::OnClickRightButton() {
  nextButton->SetInteractable(true);
  if (auto* hub = Hub()) hub->SetDeviceFlywheel(DeviceFlywheel::DeadFly);
  SetTypeStatus(false, true);
}

// The kind was set by the tap; confirming only closes.
void FlywheelTypePanelUI::OnClickNextButton() { gameObject()->SetActive(false); }

// Clears the marks so the next showing starts without a choice; the kind set in the hub stays.
void FlywheelTypePanelUI::OnDisable() {
  SetTypeStatus(false, false);
  nextButton->SetInteractable(false);
}

// Each side takes sprite 1 when selected and 0 otherwise, and the icon of an unselected side fades
// to 0.6 alpha. False for both is the state before a choice.
void FlywheelTypePanelUI::SetTypeStatus(bool leftSelect, bool rightSelect) {
  leftBg->SetSprite(leftImageSprites[leftSelect ? 1 : 0]);
  rightBg->SetSprite(rightImageSprites[rightSelect ? 1 : 0]);
  leftIcon->color = {1, 1, 1, leftSelect ? 1.0f : 0.6f};
  rightIcon->color = {1, 1, 1, rightSelect ? 1.0f : 0.6f};
}

// ------------------------------------------------------------------ home root

DeviceUI* DeviceUI::Build(engine::GameObject* parent, const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  // Kept inactive until the panels are attached; OnEnable would otherwise run without them and
  // ShowPage would use null pointers.
  go->SetActive(false);
  auto* ui = go->AddComponent<DeviceUI>();
  ui->deviceTypePanelUi = DeviceTypePanelUI::Build(go.get(), ui, false);
  ui->deviceSearchPanelUi = DeviceSearchPanelUI::Build(go.get(), ui, false);
  // The overview reaches the search panel through this pointer; without it a tapped slot would
  // open the page but never set what to search for.
  ui->deviceTypePanelUi->search = ui->deviceSearchPanelUi;
  ui->deviceTypePanelUi->onBack = [ui] { ui->Close(true); };
  ui->powerSelectPanel = PowerSelectPanel::Build(go.get(), ui, false);
  ui->flywheelTypePanelUi = FlywheelTypePanelUI::Build(go.get());
  ui->speedDeviceOptionPanel = SpeedDeviceOptionPanel::Build(go.get());
  ui->deviceBrandListUI = DeviceBrandList::Build(go.get());
  go->SetActive(true);
  return ui;
}

// The first root wins and a second one destroys itself. Its registered_ stays false, which keeps
// its OnEnable and OnDestroy from starting or stopping the scan of the first.
void DeviceUI::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  registered_ = true;
}

void DeviceUI::OnEnable() {
  if (registered_ && deviceTypePanelUi) StartCoroutine(OnShown());
}

// Puts up the overview if none of the four pages is showing, waits for the location permission
// request, then starts the scan. The result of the request isn't used here.
engine::Task<void> DeviceUI::OnShown() {
  // The question stands over the overview, not over an empty page.
  if (!deviceTypePanelUi->gameObject()->activeSelf() && !deviceSearchPanelUi->gameObject()->activeSelf() &&
      !powerSelectPanel->gameObject()->activeSelf() && !flywheelTypePanelUi->gameObject()->activeSelf())
    ShowPage(DevicePageType::Type);
  co_await PermissionUtils::PerMission(PermissionUtils::PermissionType::Location);
  if (auto* hub = Hub()) hub->SearchOperation(true);
  // Goes to the overview even if another page was open when the root was shown.
  ShowPage(DevicePageType::Type);
}

// Only the registered root stops the scan; a rejected duplicate returns first and leaves the
// running one alone.
void DeviceUI::OnDestroy() {
  if (!registered_) return;
  if (auto* hub = Hub()) hub->SearchOperation(false);
  if (instance == this) instance = nullptr;
}

// Hides all four pages before showing one, so asking for the open page again restarts it through
// OnDisable and OnEnable. The array must follow the order of DevicePageType. The speed and brand
// panels aren't listed and keep their state.
void DeviceUI::ShowPage(DevicePageType type) {
  engine::GameObject* panels[] = {deviceTypePanelUi->gameObject(), deviceSearchPanelUi->gameObject(),
                                  powerSelectPanel->gameObject(), flywheelTypePanelUi->gameObject()};
  for (auto* p : panels) p->SetActive(false);
  int i = static_cast<int>(type);
  if (i >= 0 && i < 4) panels[i]->SetActive(true);
}

// Lies over the current page, which stays active below.
void DeviceUI::ShowSpeedTypePanel() { speedDeviceOptionPanel->gameObject()->SetActive(true); }

void DeviceUI::ShowBrands(BLEType bleType) {
  if (deviceBrandListUI) deviceBrandListUI->Show(bleType);
}

// Only for a spinning bike in its own mode. The rules get the model, name, power support and
// network flag, and either name the kind, which is set silently, or ask for the rider's choice.
void DeviceUI::ShowFlywheelTypePanel() {
  auto* hub = Hub();
  if (!hub || hub->connectMode() != ConnectMode::SpinningBike) return;
  auto dev = hub->GetDeviceInfoByType(BLEType::SpinningBike);
  if (!dev) return;
  auto d = DevicePageRules::Flywheel(dev->ModelId(), dev->Name, dev->supportPower, dev->isNetDevice, true,
                                     AtHomeScene());
  if (d.set) hub->SetDeviceFlywheel(*d.set);
  else if (d.askRider) flywheelTypePanelUi->gameObject()->SetActive(true);  // on top of the current panel
}

// On the home scene the UI manager hides the page, and with a message the home page is told from
// the manager's callback. On other scenes, or without a manager, the root is just deactivated and
// no message is sent.
void DeviceUI::Close(bool withMessage) {
  if (AtHomeScene() && UIManager::instance) {
    if (withMessage) {
      UIManager::instance->HidePage(UIPageType::Device, [] {
        if (auto* hub = BLEBridge::hooks.hub ? BLEBridge::hooks.hub() : nullptr) hub->Publish(HomepageUIMessage{});
      });
    } else {
      UIManager::instance->HidePage(UIPageType::Device);
    }
    return;
  }
  gameObject()->SetActive(false);
}

// ------------------------------------------------------------------ in-ride root

GameDeviceUI* GameDeviceUI::Build(engine::GameObject* parent, const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  // Inactive until the panels are attached, for the same reason as the home root. This root has no
  // flywheel panel and no brand list, and onBack is left for its owner to set.
  go->SetActive(false);
  auto* ui = go->AddComponent<GameDeviceUI>();
  ui->deviceTypePanelUi = DeviceTypePanelUI::Build(go.get(), ui, true);
  ui->deviceSearchPanelUi = DeviceSearchPanelUI::Build(go.get(), ui, true);
  ui->deviceTypePanelUi->search = ui->deviceSearchPanelUi;
  ui->powerSelectPanel = PowerSelectPanel::Build(go.get(), ui, true);
  ui->speedDeviceOptionPanel = GameSpeedDeviceOptionPanel::Build(go.get());
  go->SetActive(true);
  return ui;
}

// Same rule as the home root: one instance, and a duplicate never gets registered_.
void GameDeviceUI::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  registered_ = true;
}

void GameDeviceUI::OnEnable() {
  if (registered_ && deviceTypePanelUi) StartCoroutine(OnShown());
}

engine::Task<void> GameDeviceUI::OnShown() {
  // The ride menu builds its pages shown and hides them at once: only a tab still shown a frame
  // later asks for the permission.
  co_await engine::NextFrame();
  // Tests the hierarchy and not just this object, since the menu may hide a parent.
  if (!gameObject()->activeInHierarchy()) co_return;
  co_await PermissionUtils::PerMission(PermissionUtils::PermissionType::Location);
  if (auto* hub = Hub()) hub->SearchOperation(true);
  // Runs last, so the overview appears only once the permission request has returned.
  ShowPage(DevicePageType::Type);
}

void GameDeviceUI::OnDestroy() {
  // A duplicate must not stop the scan that the registered root started.
  if (!registered_) return;
  if (auto* hub = Hub()) hub->SearchOperation(false);
  if (instance == this) instance = nullptr;
}

// Works like the home version but with three pages; the flywheel type has no panel here, so asking
// for it hides all of them.
void GameDeviceUI::ShowPage(DevicePageType type) {
  engine::GameObject* panels[] = {deviceTypePanelUi->gameObject(), deviceSearchPanelUi->gameObject(),
                                  powerSelectPanel->gameObject()};
  for (auto* p : panels) p->SetActive(false);
  int i = static_cast<int>(type);
  if (i >= 0 && i < 3) panels[i]->SetActive(true);
}

void GameDeviceUI::ShowSpeedTypePanel() { speedDeviceOptionPanel->gameObject()->SetActive(true); }

// Never asks the rider during a ride: a kind the rules are sure of is set, and otherwise the
// current one stays.
void GameDeviceUI::ShowFlywheelTypePanel() {
  auto* hub = Hub();
  if (!hub || hub->connectMode() != ConnectMode::SpinningBike) return;
  auto dev = hub->GetDeviceInfoByType(BLEType::SpinningBike);
  if (!dev) return;
  auto d = DevicePageRules::Flywheel(dev->ModelId(), dev->Name, dev->supportPower, dev->isNetDevice, false);
  if (d.set) hub->SetDeviceFlywheel(*d.set);
}

// recheckDevices is optional; without it a new connection needs no further step here.
void GameDeviceUI::AfterConnected() {
  if (recheckDevices) recheckDevices();
}

// The callback is stored before the rule runs, because the choice may open at once and its CONFIRM
// calls it. On false no choice opened and the callback isn't called, so the caller has to go on by
// itself.
bool GameDeviceUI::SettlePowerSource(std::function<void()> closeFunc) {
  powerSelectPanel->SetCloseFunc(std::move(closeFunc));
  return SettlePower(this, true);
}

}  // namespace quorin
