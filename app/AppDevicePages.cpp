#include "app/AppDevicePages.h"

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "devices/pages/DeviceGuideUI.h"
#include "devices/pages/DevicePagesInstall.h"
#include "devices/pages/HomeConnectedDeviceItem.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceUI.h"
#include "home/HomepageUI.h"
#include "home/OptionsUI.h"
#include "home/previews/HelpCentre.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "shell/UIManager.h"
#include "shell/services/OutsideApps.h"

namespace quorin::app {

void InstallAppDevicePages() {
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
