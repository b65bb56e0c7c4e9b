#include "app/AppSettings.h"

#include "foundation/DialogKit.h"

#include <cstdlib>

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "account/login/LoginPageCtrl.h"
#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/vrel/VrelManager.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/media/ToneSynth.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilTables.h"
#include "net/api/ContentApi.h"
#include "net/http/Telemetry.h"
#include "net/pictures/ImageCache.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/map/ChooseRoadBtn.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "services/OutsideApps.h"
#include "settings/MediaVolumes.h"
#include "settings/SettingsEntry.h"
#include "settings/SettingsHooks.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "settings/SystemSettingsUI.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/devicestatus/SimDeviceStatus.h"
#include "ride/hud/panels/StatusIndicators.h"

namespace quorin {
namespace {

// The trainer of the settings' slot: FE-C when cycling, the spinning bike when spinning.
std::shared_ptr<DeviceStatus> SettingsDevice() {
  auto* bridge = BLEBridge::manager;
  if (!bridge) return nullptr;
  switch (bridge->connectMode()) {
    case ConnectMode::Bicycle:
      return bridge->GetDeviceInfoByType(BLEType::Fec);
    case ConnectMode::SpinningBike:
      return bridge->GetDeviceInfoByType(BLEType::SpinningBike);
    default:
      return nullptr;
  }
}

engine::Task<void> SendRoadTurn(std::shared_ptr<DeviceStatus> device, bool on,
                                std::function<void(bool)> done) {
  auto& session = VrelManager::Session(device);
  co_await session.SendRoadTurn(device->UUID, on);
  auto* now = VrelManager::Find(device->UUID);
  done(now && now->receiveRoadTurnOn == MessageStatus::receive);
}

// A ride's settings page: the road-feel row carries the button that explains road feel in a
// dialog (beside the row's title, where the switch rows have their "?").
void PlaceRoadTip(SystemSettingsUI& page) {
  engine::GameObject* row = page.roadIntensionGo;
  if (!row || row->FindDeep("RoadTip")) return;
  engine::ui::Button* button = DialogKit::MakeButton(row, "RoadTip", {-120, 0}, {40, 40}, "?").first;
  button->gameObject()->AddComponent<RoadTip>()->button = button;
}

void InstallHooks() {
  auto& h = SettingsHooks::Get();
  h.roadDevice = []() -> std::optional<SettingsRoadDevice> {
    auto d = SettingsDevice();
    if (!d) return std::nullopt;
    return SettingsRoadDevice{d->UUID, d->connectStatus == 1, d->vrel};
  };
  h.queryRoadTurn = [](const std::string& uuid) {
    auto d = SettingsDevice();
    if (d && d->UUID == uuid) VrelManager::Session(d).QueryRoadTurn(uuid);
  };
  h.sendRoadTurn = [](const std::string& uuid, bool on, std::function<void(bool)> done) {
    auto d = SettingsDevice();
    if (!d || d->UUID != uuid) {
      done(false);
      return;
    }
    engine::StartDetached(SendRoadTurn(d, on, std::move(done)));
  };
  h.isRowing = [] {
    return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower;
  };
  h.getShowChart = []() -> std::optional<bool> {
    if (!GameUIControl::instance) return std::nullopt;
    return GameUIControl::instance->showChart;
  };
  h.setShowChart = [](bool on) {
    if (GameUIControl::instance) GameUIControl::instance->showChart = on;
  };
  h.clickReport = [](const std::string& page, const std::string& button) {
    Telemetry::SentRidingSettingClickMsg(page, button, "", "");
  };
  // The page's events go the way of every data-collection event (consent first).
  h.dataCollection = [](const std::string& page, const std::string& event,
                        const std::string& body) {
    if (GameController::sendDataCollection) GameController::sendDataCollection(page, event, body);
  };
  h.openUrl = [](const std::string& url) { Util::OpenURL(url); };
  h.termsUrl = [] { return Util::protocolInfo.serverUrl; };
  h.privacyUrl = [] { return Util::protocolInfo.privacyUrl; };
  h.isEmailValid = [](const std::string& e) { return Util::IsEmailAvailalbe(e); };
  h.isPasswordValid = [](const std::string& p) { return Util::IsPasswordAvailable(p); };
  h.exportAccountInfo = [](std::function<void()> fail, std::function<void()> success) {
    AccountApi::ExportAccountInfo(std::move(fail), std::move(success));
  };
  h.checkAccountHaveEmail = [](std::function<void()> done) {
    AccountApi::CheckAccountHaveEmail(std::move(done));
  };
  h.passwordCheck = [](const std::string& password, std::function<void()> success,
                       std::function<void(int)> fail) {
    AccountApi::PasswordCheck(password, std::move(success), std::move(fail));
  };
  h.deleteAccount = [](std::function<void()> success, std::function<void()> fail) {
    AccountApi::DeleteAccount(std::move(success), std::move(fail));
  };
  h.getUserProfile = [](std::function<void()> done) {
    if (NetworkController::manager) NetworkController::manager->GetUserProfile(std::move(done));
  };
  h.nowMs = [] { return NetManager::GetTime(); };
  h.startToQuitGame = [] { Util::StartToQuitGame(); };
  h.quitApp = [] { engine::MainLoop::Get().Quit(0); };
  h.clearImageCache = [] { ImageCache::ClearImageCache(); };
  h.clearActivities = [] { ContentApi::contentData.activeDic.clear(); };
  h.disconnect = [] {
    if (NetworkController::manager) NetworkController::manager->DisConnect();
  };
  h.inRide = [] { return app::RideComposition::current && app::RideComposition::current->driver; };
  h.rideResultShown = [] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; };
  h.rideSettingsPageBuilt = [](SystemSettingsUI& page) { PlaceRoadTip(page); };
  h.closeLoginSettingPanel = [] { LoginData::ChangeSettingPanelStatus(false); };
}

}  // namespace

void InstallAppSettingsScenes() {
  // The page templates and the scene listeners go with a reset (a new run in the same
  // process): put back on every call.
  InstallSettingsPages();
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  // The login page's settings panel gets the settings page once the login page has started.
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() != SceneFlow::kLoginScene) return;
    Util::DelayFrameForTask(2, [] {
      auto* login = LoginPageCtrl::manager;
      if (login && login->settingsHelp)
        FillLoginSettingsPanel(login->settingsHelp, login->settingsBackBtn);
    });
  });
}

void InstallAppSounds(std::shared_ptr<engine::AudioMixer> mixer) {
  // The sources of an earlier run went with the engine's reset; their manager goes with them.
  StaticSoundMan::Uninstall();
  StaticSoundMan::Install(std::move(mixer));
  // The buttons' click: a short high tick.
  if (StaticSoundMan::instance && StaticSoundMan::instance->click) {
    static const auto tick = engine::SynthTone(0.03, {{2000, 0.25f}}, 0.001, 0.025);
    StaticSoundMan::instance->click->clip = engine::AudioClip::FromSamples("click", tick);
  }
}

void InstallAppSettings() {
  // Every button of the kit clicks when pressed.
  DialogKit::buttonMade = [](engine::GameObject* button) { button->AddComponent<ButtonSoundEffect>(); };
  // The status bar's battery: the phone's level as its device-status service reports it (this
  // platform's is the simulated one); no answer reads as a full battery.
  if (!engine::PluginRegistry::Has(engine::sim::SimDeviceStatus::kClassName))
    engine::sim::SimDeviceStatus::Install();
  NetBatteryUI::batteryLevel = [] {
    engine::PluginObject status(engine::sim::SimDeviceStatus::kClassName);
    if (!status.Valid()) return 1.0f;
    const std::string text = status.CallString("batteryLevel");
    char* end = nullptr;
    const float level = std::strtof(text.c_str(), &end);
    return end && end != text.c_str() ? level : 1.0f;
  };
  // The in-ride menu's options page holds the settings page (without the account buttons and
  // the map clearing of the home settings); leaving the page saves what changed.
  TrainingDataUI::buildOptionsPage = [](engine::GameObject* page) -> SettingInterface* {
    SystemSettingsUI::Layout layout;
    layout.accountButtons = false;
    layout.deleteMaps = false;
    SystemSettingsUI* settings = SystemSettingsUI::Build(page, layout);
    PlaceRoadTip(*settings);
    return settings;
  };
  GameController::soundVolumes = {[](float v) { NativeAVPlayer::ClassMusic().SetVolume(v); },
                                  [](float v) {
                                    if (StaticSoundMan::instance)
                                      StaticSoundMan::instance->SetGameSound(v);
                                  },
                                  [](float v) {
                                    if (StaticSoundMan::instance)
                                      StaticSoundMan::instance->SetCommonSound(v);
                                  },
                                  [](int level) { VoiceManager::SetSpeakerLevel(level); }};
  InstallHooks();
}

}  // namespace quorin
