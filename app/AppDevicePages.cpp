#include "app/AppDevicePages.h"

#include "devices/pages/DevicePagesInstall.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "home/previews/HelpCentre.h"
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
}

}  // namespace quorin::app
