#include "app/AppDevicePages.h"

#include "app/AppEcology.h"

#include "app/AppRide.h"
#include "app/AppServices.h"
#include "devices/control/LimitChecker.h"
#include "devices/pages/LimitCheckerUI.h"
#include "devices/pages/ShowDeviceDataUI.h"
#include "devices/pages/VornaPowerDataUI.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "rewards/levels/RiderLevels.h"
#include "events/store/EventManager.h"
#include "series/SeriesManager.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "devices/pages/DeviceGuideUI.h"
#include "devices/pages/DevicePagesInstall.h"
#include "devices/pages/HomeConnectedDeviceItem.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceUI.h"
#include "home/HomepageUI.h"
#include "home/guide/GuideManager.h"
#include "home/OptionsUI.h"
#include "home/previews/HelpCentre.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "shell/UIManager.h"
#include "services/OutsideApps.h"

namespace quorin::app {

namespace {

// The in-ride device widgets read the ride driver; the drag-level pop-up lives on the root object.
void InstallDeviceWidgets() {
  VornaPowerDataUI::hooks.inObserverMode = [] {
    auto* ride = RideComposition::current;
    return ride && ride->display && ride->display->observer && ride->display->observer();
  };
  VornaPowerDataUI::hooks.lastPowerData = []() -> const BLEBridge::PowerData* {
    auto* bm = BikeManager::manager;
    if (!bm || bm->statsData.powerDataList.empty()) return nullptr;
    return &bm->statsData.powerDataList.back();
  };
  VornaPowerDataUI::hooks.totalElectricEnergy = [] {
    return BikeManager::manager ? static_cast<double>(BikeManager::manager->statsData.TotalElectricEnergy()) : 0.0;
  };
  VornaPowerDataUI::hooks.totalUnusedElectricEnergy = [] {
    return BikeManager::manager ? static_cast<double>(BikeManager::manager->statsData.TotalUnusedElectricEnergy()) : 0.0;
  };
  VornaPowerDataUI::hooks.primaryDress = []() -> sync_messages::UserDressInfo* {
    auto* bm = BikeManager::manager;
    return bm && bm->primaryBike ? &bm->primaryBike->userInfo.dressInfo : nullptr;
  };
  LimitCheckerUI::hooks.limitChecker = []() -> LimitChecker* {
    auto* bm = BikeManager::manager;
    return bm ? bm->limitChecker.get() : nullptr;
  };
  // The limit tip's improve button: the rider-level page on a canvas of its own under the root
  // (made on first use); the page's close button switches the canvas off again.
  LimitCheckerUI::hooks.openRiderLevels = [] {
    auto* gc = GameController::manager;
    if (!gc) return;
    engine::GameObject* canvas = gc->gameObject()->Find("RiderLevelCanvas");
    if (!canvas) {
      auto go = engine::GameObject::Create("RiderLevelCanvas", gc->gameObject());
      go->AddComponent<engine::ui::Canvas>();
      RiderLevelsUI::Build(go.get(), true)->gameObject()->SetActive(true);
      canvas = go.get();
    }
    canvas->SetActive(true);
  };
  // A race reads whether its event lets a speed sensor count as the power source.
  CheckDeviceBeforeEnter::hooks.eventAllowsSpeed = [] {
    auto* em = EventManager::Instance();
    return em && em->selectedInfo && em->selectedInfo->allowSpeedDevice;
  };
  // A series leg (a Competition) reads the same from the selected leg.
  CheckDeviceBeforeEnter::hooks.seriesAllowsSpeed = [] {
    auto* sm = SeriesManager::Instance();
    return sm && sm->selectedSeriesEventInfo && sm->selectedSeriesEventInfo->allow_speed_device;
  };
  static bool rideJoined = false;
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      if (!ride.display || !ride.display->layer1) return;
      VornaPowerDataUI::Build(ride.display->layer1);
      LimitCheckerUI::Build(ride.display->layer1);
    };
  }
  // Scene listeners go with a reset (a new run in the same process): put back on every call.
  static int sceneListener = -1;
  if (sceneListener >= 0) engine::SceneManager::RemoveSceneLoadedListener(sceneListener);
  sceneListener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene&) {
    if (!ShowDeviceDataUI::instance && GameController::manager) ShowDeviceDataUI::Create(GameController::manager->gameObject());
  });
}

}  // namespace

void InstallAppDevicePages() {
  InstallDeviceWidgets();
  InstallAppEcology();
  // The flywheel choice lets the first-use guide press its next button.
  FlywheelTypePanelUI::registerGuideStep = [](int step, std::function<void()> action) {
    if (auto* gm = GuideManager::Get()) gm->RegisterAdditionCallback(step, std::move(action));
  };
  // The speed-trainer models come with the boot configuration; a saved choice is restored.
  DeviceTypeManager::current = &AppDeviceTypes();
  SpeedDeviceOptionPanel::ParseData();
  RegisterDevicePages();
  DeviceSearchPanelUI::hooks.openHelpCentre = [](int entry) {
    HelpUIDataManager::Get().selectItemIndex = entry;
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::HelpIndex, true);
  };
  DeviceSearchPanelUI::hooks.openURL = [](const std::string& url) { return Util::OpenURL(url); };
  HomepageUI::hooks.resetDeviceCheck = [] {
    if (auto* check = CheckDeviceBeforeEnter::Ensure()) check->ResetData();
  };
  GameDeviceUI::recheckDevices = [] {
    auto* check = CheckDeviceBeforeEnter::instance;
    if (check && check->curCheckMatchType != -1)
      check->CheckTipConnectTargetDevice(static_cast<MatchType>(check->curCheckMatchType));
  };
  // The in-ride device page on the data menu's equipment tab; leaving the tab settles the
  // power source there (the choice opens when several devices could give power).
  TrainingDataUI::buildEquipmentPage = [](engine::GameObject* page) { GameDeviceUI::Build(page); };
  TrainingDataUI::leaveEquipmentPage = [](std::function<void()> done) {
    auto* ui = GameDeviceUI::instance;
    return ui && ui->SettlePowerSource(std::move(done));
  };
  // The first-use device guide of a new rider.
  HomepageUI::hooks.makeDeviceGuide = [] {
    if (DeviceGuideUI::instance) return;
    if (auto* parent = UIManager::instance ? UIManager::instance->gameObject() : nullptr) DeviceGuideUI::Create(parent);
  };
  HomepageUI::hooks.deviceGuideExists = [] { return DeviceGuideUI::instance != nullptr; };
  // The side menu's device tiles.
  OptionsUI::fillTile = [](engine::GameObject* tile, BLEType slot, const DeviceStatus& device) {
    HomeConnectedDeviceItem::Fill(tile, slot, const_cast<DeviceStatus&>(device));
  };
  // The home start entry goes through the device check first.
  auto& start = HomepageUI::hooks.entries[UIPageType::QuickPlayUI];
  if (start) {
    auto enter = start;
    start = [enter] {
      if (auto* check = CheckDeviceBeforeEnter::Ensure()) check->CheckTipConnectTargetDevice(MatchType::FreeRide, enter);
      else enter();
    };
  }
}

}  // namespace quorin::app
