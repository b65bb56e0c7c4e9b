#include "app/AppHistory.h"

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/ui/RectTransform.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/MyActivityUI.h"
#include "results/history/StravaConnect.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/settings/SettingsHooks.h"

namespace quorin {

namespace {

// The history page in the page manager's table (added to what is there).
void AddHistoryPage() {
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) table = j;
  }
  table["Activities"] = "MyActivityUI";
  Resources::SetText("Pages/url", table.dump());
}

}  // namespace

void InstallAppHistory() {
  ActivityRecordManager::InstallSlot();
  ActivityRecordManager::hooks.text = [](const std::string& key) { return I18N::GetText(key); };
  ActivityRecordManager::hooks.merachDeviceConnected = [] {
    return BLEBridge::manager && BLEBridge::manager->IsConnectingIrakeDevice();
  };
  AddHistoryPage();
  Resources::RegisterTemplate("Pages/MyActivityUI", [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create("MyActivityUI", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    go->SetActive(false);
    go->AddComponent<MyActivityUI>()->Build();
    go->SetActive(true);
    return go;
  });
  // The finish page's upload bar and the settings page open the binding page.
  auto& bar = GameResultShareWith3rdUI::hooks;
  bar.connectStrava = [](std::function<void()> closed, const std::string& key) {
    if (auto* sc = StravaConnect::Instance()) sc->ConnectStrava(std::move(closed), key);
  };
  bar.openPlatformPage = [](const std::string& key) {
    if (auto* sc = StravaConnect::Instance()) sc->Show(key);
  };
  bar.platformPageShown = [] { return StravaConnect::IsShown(); };
  bar.hasMerachFirstRecord = [] { return ActivityRecordManager::Instance()->HasMerachFirstRecord(); };
  SettingsHooks::Get().showStravaConnect = [] {
    if (auto* sc = StravaConnect::Instance()) sc->Show("");
  };
}

}  // namespace quorin
