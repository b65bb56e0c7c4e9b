#include "app/AppServices.h"

#include "app/AppCamps.h"
#include "app/AppSummaryMembers.h"
#include "app/AppExplore.h"
#include "app/AppRowing.h"
#include "app/AppRowBanks.h"
#include "app/AppRowRace.h"
#include "app/AppRowRaceResult.h"
#include "app/AppRealRoute.h"
#include "app/AppMapView.h"
#include "app/AppSeries.h"
#include "app/AppHistory.h"
#include "app/AppQuality.h"
#include "app/AppRewards.h"
#include "app/AppCampaigns.h"
#include "app/AppEquip.h"
#include "app/AppSocial.h"
#include "app/AppExploreSocial.h"
#include "app/AppVideo.h"
#include "app/AppChallenges.h"
#include "app/AppLaunchers.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceTypeManager.h"
#include "devices/control/LimitChecker.h"
#include "devices/control/TrainerControl.h"
#include "devices/vrel/VrelManager.h"
#include "net/http/SmartHTTP.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/SoundMixer.h"
#include "settings/MediaVolumes.h"
#include "engine/ui/Input.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "services/OutsideApps.h"
#include "shell/update/UpdateProtoUI.h"
#include "account/login/AccountUtil.h"
#include "services/ShellServices.h"
#include "foundation/UtilFiles.h"
#include "net/http/Telemetry.h"
#include "net/pictures/ImageCache.h"
#include "net/realtime/ParseHelper.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "records/QuorinSTManager.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/assets/AddressableManager.h"
#include "engine/storage/KeyValueStore.h"
#include "app/AppRide.h"
#include "app/AppAccountPages.h"
#include "app/AppSettings.h"
#include "app/AppVoice.h"
#include "app/AppPreviews.h"
#include "app/AppResults.h"
#include "app/AppShowroom.h"
#include "devices/bridge/BLEBridge.h"
#include "foundation/widgets/ChoiceItems.h"
#include "foundation/widgets/ScrollAndPointer.h"
#include "foundation/widgets/ToggleWidgets.h"
#include "shell/GameController.h"
#include "devices/control/TrainerCommands.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"

namespace quorin {
namespace {

// Whether this start of the app sent the offline queue after sign-in yet.
bool queueSentSignedIn = false;

// The scene hooks of the app; returns the listener's token.
int InstallSceneHooks() {
  queueSentSignedIn = false;
  // The session object starts beside the root object, in the login scene, and asks for the
  // diagnostics switch (sent once the rider has signed in). The root handles the back key
  // itself, each frame.
  return engine::SceneManager::AddSceneLoadedListener([](const engine::Scene&) {
    engine::MainLoop::Post([] {
      // Once per session object, whoever made it (the login scene makes its own).
      static std::weak_ptr<engine::GameObject> asked;
      if (GameController::manager) {
        NetworkController* net = NetworkController::manager ? NetworkController::manager : NetworkController::Create();
        if (asked.expired() || asked.lock().get() != net->gameObject()) {
          asked = net->gameObject()->Handle();
          net->SetLogPanel();
        }
      }
    });
    // The first scene after sign-in sends the offline queue again.
    if (!queueSentSignedIn && GameController::manager && GameController::manager->logined) {
      queueSentSignedIn = true;
      RecordRetransmissionMan::TryToReTransmission();
    }
  });
}

}  // namespace

DeviceTypeManager& AppDeviceTypes() {
  static DeviceTypeManager types;
  return types;
}

// The widget kit's links to the parts above it: the rider's machine, profile step and the
// root's TSS description panel.
static void InstallWidgetLinks() {
  MultipleChoiceItem::machineIsSpinningOrRower = [] {
    auto* hub = BLEBridge::manager;
    return hub && (hub->connectMode() == ConnectMode::SpinningBike || hub->connectMode() == ConnectMode::Rower);
  };
  ToggleEffect::profileStep = [] {
    auto* gc = GameController::manager;
    return gc ? static_cast<int>(gc->userInfo.completeStep) : 0;
  };
  TssDescription::changeStatus = [](bool show) {
    if (auto* gc = GameController::manager) gc->ChangeTssDescriptionStatus(show);
  };
}

void InstallAppServices() {
  // The scene hooks go with the scene manager's listeners when the engine is reset (a new run
  // in the same process), so they are put back on every call.
  static int sceneListener = -1;
  if (sceneListener >= 0) engine::SceneManager::RemoveSceneLoadedListener(sceneListener);
  sceneListener = InstallSceneHooks();
  InstallAppQuality();
  InstallAppSettingsScenes();
  InstallAppAccountPages();
  InstallAppPreviews();  // previews, web pages, sharing and help (each call: tests reset them)
  InstallAppResults();   // the finish page of every ride
  InstallAppVideo();     // the finish highlight video of a race
  InstallAppHistory();   // the activity history, record details and the Strava binding page
  app::InstallAppExplore();  // free rides on chosen routes and the explore map
  app::InstallSummaryMembers();  // each ride summary names the class, workout or event it rode
  app::InstallAppRowing();  // free rowing, rowing classes and the rowing history
  app::InstallAppRowRace();  // rower-room races: course, race control, standings, result
  app::InstallAppRowBanks();  // the race course's bank tiles and the race screen's lanes, voice and finish camera
  app::InstallAppRowRaceResult();  // stored rower-room race results in the history
  app::InstallAppRewards();  // medals, avatars, levels and the appearance panels
  app::InstallAppCampaigns();  // activities, the task centre and the home banners
  app::InstallAppEquip();    // the equipment store, page, codes and outfit effects
  app::InstallAppSocial();   // rider pages, follows, evaluations, the survey and the feedback pages
  app::InstallAppExploreSocial();  // explore's riders met share the rider pages' like locks
  InstallAppRealRoute();  // real-route rides on the route profile
  InstallAppSeries();     // the series store and the series leg entry
  app::InstallAppCamps();  // the training camps: store, camp page, camp course rides
  InstallAppMapView();    // the map view of real-route competitions
  app::InstallAppShowroom();  // the home scene's showroom
  app::InstallAppChallenges();  // the challenge and competition pages
  app::InstallAppLaunchers();   // the notices' and task jumps' links to the launcher
  // The app's mixer: the ride loading mutes its master level while the ride scene loads and the
  // home page sets it to 0 dB, through the sound manager (which also holds the class music
  // silent while the level is negative).
  static auto mixer = std::make_shared<engine::AudioMixer>("MainMixer");
  InstallAppSounds(mixer);
  // Every start finds the platform's permission and system services: a window run's desktop
  // ones went with it.
  InstallPlatformStandIns();
  static bool installed = false;
  if (installed) return;
  installed = true;

  app::InstallAppVoice();
  RegisterTrainerControl();
  InstallShellServices();
  InstallWidgetLinks();

  // The root's data-collection events (start, hide/show, upload errors, map downloads, medal
  // errors, settings) reach the log server only once the rider has agreed to the privacy policy.
  GameController::sendDataCollection = [](const std::string& page, const std::string& event,
                                          const std::string& body) {
    auto* gc = GameController::manager;
    if (!gc || !gc->privacyAgreed) return;
    Telemetry::SendEventToDataCollection(page, event, body);
  };
  // The consent page's, the login alert's and the login page's links open in the system browser.
  UpdateProtoUI::openUrl = Util::OpenURL;

  // The device layer's server calls and log-server events go through the session; identifying
  // posts only with the rider's consent.
  DeviceLog::Install({[] { return GameController::manager && GameController::manager->privacyAgreed; },
                      [](const std::string& category, const std::string& name, const std::string& body) {
                        NetworkController::SendDeviceEvent(category, name, body);
                      },
                      [](const std::string& path, const std::string& body) {
                        NetworkController::PostDeviceLog(path, body);
                      }});
  auto& hooks = BLEBridge::hooks;
  hooks.userId = [] { return NetworkController::SignedInUserIdText(); };
  hooks.powerShow = [] {
    auto* gc = GameController::manager;
    return gc && gc->settingsInfo && gc->settingsInfo->powerShow;
  };
  hooks.fetch = [](const std::string& path, std::function<void(bool, const nlohmann::json&)> done) {
    NetworkController::FetchForDevices(path, std::move(done));
  };

  // The maker's page protocol: its session starts when such a device connects; the server scene
  // list comes through the pipeline with the rider's token.
  VrelManager::Install();
  VrelManager::hooks.serverTimeMs = [] {
    return NetworkController::manager ? NetworkController::manager->GetServerTime() : int64_t{0};
  };
  VrelManager::hooks.fetchScenes = [](const std::string& path, std::function<void(int, const nlohmann::json&)> done) {
    auto* gc = GameController::manager;
    SmartHTTP::GET(
        NetworkController::HttpReqUrl() + path, gc ? gc->serverToken : "",
        [done](const nlohmann::json& data) {
          if (done) done(200, data);
        },
        [done](int64_t code) {
          if (done) done(static_cast<int>(code), nlohmann::json());
        });
  };

  // Boot-configuration values owned by the device layer.
  BootConfigApi::receivers.wkgLimit = [](const nlohmann::json& j) { return LimitChecker::SetWKGLimitData(j); };
  BootConfigApi::receivers.traditionalStation = [](const std::string& t) { return AppDeviceTypes().ParseDevice(t); };
  BootConfigApi::receivers.supportedDeviceBrands = [](const nlohmann::json& j) {
    return AppDeviceTypes().ParseSupportBand(j);
  };

  // The blank-device check of the races reads the record of the default power device.
  SocialApi::socialHooks.powerDeviceRecord = []() -> std::optional<api::BlankDeviceRecord> {
    auto* bridge = BLEBridge::manager;
    auto device = bridge ? bridge->GetDeviceInfoByType(bridge->defaultPowerDevice) : nullptr;
    if (!device) return std::nullopt;
    api::BlankDeviceRecord record;
    record.manufactureName = device->ManufacturerNameString();
    record.manufactureId = device->ManufactorId;
    record.bleName = device->Name;
    record.modelId = device->ModelId();
    record.modelName = device->ModelNumberString();
    record.serialNumber = device->SerialNumberString();
    return record;
  };

  // The rider's machine, for the endpoints with rowing paths and the recommendations per machine.
  SceneFlow::connectMode = [] { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; };

  // The server's diagnostics switch names the account of the last login.
  ProfileApi::profileHooks.rememberedAccountName = [] { return Util::GetUsernameFromSettings(); };

  // The asset manager in its slot; the boot configuration's map table feeds it and the scene
  // flow's labels of the downloadable maps.
  AddressableManager::Install();
  BootConfigApi::receivers.mapInfo = [](const nlohmann::json& list) {
    auto* am = AddressableManager::Instance();
    if (!am || !am->ParseMapInfo(list)) return false;
    SceneFlow::downloadMapLabels.clear();
    for (const auto& [id, m] : am->mapInfoDic)
      if (SceneFlow::IsZudadMap(static_cast<uint32_t>(id))) SceneFlow::downloadMapLabels[static_cast<uint32_t>(id)] = m.mapLabel;
    return true;
  };

  // The rider's stored language (the settings record) picks the language texts.
  I18N::SetStoredLanguageSource([]() -> std::optional<std::string> {
    auto* gc = GameController::manager;
    if (!gc || !gc->settingsInfo || gc->settingsInfo->language.empty()) return std::nullopt;
    return gc->settingsInfo->language;
  });

  // Every parse of the rider's profile stores the nickname.
  sync_messages::ParseHelper::SetNicknameStore([](const std::string& nickname) {
    engine::KeyValueStore::Get().SetString("QRNnickname", nickname);
  });

  // The session's device rule of the races and the picture cache cleared on the server's word.
  // (The races' own "speed devices allowed" flags belong to their records, which are not built:
  // every race counts as not allowing them.)
  NetworkController::isRestrictedDevice = [](MatchType type) {
    auto* hub = BLEBridge::manager;
    if (!hub || hub->connectMode() != ConnectMode::SpinningBike) return false;
    if (type != MatchType::Match && type != MatchType::Competition && type != MatchType::DateRidingMatch) return false;
    auto bike = hub->GetDeviceInfoByType(BLEType::SpinningBike);
    return bike && bike->ModelId() == 9;
  };

  // Telemetry of the device layer: the smart shifter's mapped buttons and every device
  // connection.
  VrelManager::hooks.sendExchange = [](int key, int function) { Telemetry::SendZOLOExchangeMsg(key, function); };
  // The quit flow deletes the record file of the ride scene that is up.
  Util::QuitHooks().recordFile = [] {
    return app::RideComposition::current ? app::RideComposition::current->record.man.FullName() : std::string();
  };

  // Race result bodies take the ride's values from the driver of the ride scene that is up.
  ResultApi::resultHooks.fillRaceInputs = [](api::RaceResultInputs& in) {
    auto* ride = app::RideComposition::current;
    BikeManager* bm = ride ? ride->driver : nullptr;
    if (!bm || !bm->primaryBike) return;
    in.NP = bm->statsData.NP;
    in.avgPower = bm->statsData.AvgPower(false);
    in.riderMass = bm->primaryBike->Muser;
    in.heartrate = bm->statsData.AvgHeartRate(false);
    in.cal = bm->statsData.calorie;
    if (auto* hub = BLEBridge::manager) in.device = hub->GetDeviceType();
    in.limit = bm->limitChecker ? bm->limitChecker->lockNumbersCount : 0;
    in.key = ride->record.man.FullName().substr(ride->record.man.FullName().find_last_of('/') + 1);
    in.tamperCount = TrainerCommands::GetTamperCount();
    in.startRidingTime = bm->startRidingTime;
    in.serverNowMs = bm->ServerNow();
    // The record's riding time as the finish check fixed it (a series leg's time at its line).
    in.recordRidingTime = ride->uploads.man.recordRidingTime;
    in.hasBoat = true;
    in.strokes = static_cast<float>(bm->primaryBike->strokeCount);
  };
  ResultApi::resultHooks.setRecordRidingTime = [](double seconds) {
    if (auto* ride = app::RideComposition::current) ride->uploads.man.recordRidingTime = seconds;
  };
  ResultApi::resultHooks.lockSpeed = [] {
    auto* ride = app::RideComposition::current;
    if (ride && ride->driver && ride->driver->primaryBike) ride->driver->primaryBike->LockSpeed();
  };
  ResultApi::resultHooks.showOtherPanels = [] {
    if (GameUIControl::instance) GameUIControl::instance->SetOtherUIVisable(true);
  };
  ResultApi::resultHooks.forceQuit = [] { Util::ForceQuitGame(nullptr); };
  ResultApi::resultHooks.clearManifest = [] { QuorinSTManager::ClearManiFile(); };
  ResultApi::resultHooks.isCheat = [] {
    auto* ride = app::RideComposition::current;
    return ride && ride->driver && ride->driver->limitChecker && ride->driver->limitChecker->IsCheat();
  };

  // The offline queue is sent at start and again once the rider has signed in.
  RecordRetransmissionMan::TryToReTransmission();
  // A ride whose record waited for space on the disk goes out as soon as it is written whole.
  QuorinSTManager::onPendingWritten = [](const std::string&) { RecordRetransmissionMan::TryToReTransmission(); };

  // What the rider hears is mixed through the mixer's groups.
  engine::SoundMixer::Get().SetMixer(mixer);
  SceneFlow::setMasterVolume = [](float db) {
    if (StaticSoundMan::instance) StaticSoundMan::instance->SetMasterVolume(db);
    else mixer->master()->SetVolumeDb(db);
  };
  // The settings pages and the volume owners.
  InstallAppSettings();

  // The terrain label of the music classes' "HY" map.
  SceneFlow::updateTerrainLabel = [](int index) { AddressableInfo::UpdateTerrainLabel(index); };

}

}  // namespace quorin
