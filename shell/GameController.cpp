/*
 * Runs the life of the game's single root object: Awake claims the static pointer, builds the
 * managers and hands the utility code its callbacks, Start loads the settings and queues the
 * app-start event, and Update polls for keys. Outside services are reached through static hooks,
 * most of them tested before use because they may not be installed. Callbacks that can run later
 * read the static pointer again instead of capturing the object, so they find null once the root
 * has ended. The settings record, the rider records and the consent flag are the state these steps
 * share.
 */
#include "shell/GameController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilFiles.h"
#include "foundation/UtilHooks.h"
#include "engine/Scene.h"
#include "engine/ui/Input.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/RideModeUtil.h"
#include "shell/RootManagers.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "shell/UserDeviceMan.h"

namespace quorin {

GameController* GameController::manager = nullptr;

namespace {
// Raised when a root builds its managers and again when a root is destroyed. The count starts at
// 1, so the first root's managers get 2, and 0 stays free to mean that no managers were built. A
// new root at a reused address is therefore still told apart from the old one.
uint64_t rootGeneration = 1;
}  // namespace

uint64_t RootGeneration() { return rootGeneration; }

// A duplicate root returns before isInstance_ is set, which also turns its Start and Update into
// no-ops. The managers are built before `manager` points here, so a manager's constructor cannot
// reach this root through it.
void GameController::Awake() {
  if (manager && manager != this) {
    // A second root destroys its own object and leaves the first untouched.
    engine::GameObject::Destroy(gameObject());
    return;
  }
  gameServerType = GameServerType::China;
  engine::Log::Info("国内服");
  // Has to come before BuildAll, which works from the installed slots. A manager already installed
  // in this slot is kept.
  if (!ManagerSlots::IsInstalled(UserDeviceMan::kSlot)) UserDeviceMan::Install();
  managers_ = ManagerSlots::BuildAll();
  managersGeneration_ = ++rootGeneration;
  NormalizeWheelDiameter(userInfo);
  gameObject()->DontDestroyOnLoad();
  manager = this;
  isInstance_ = true;
  // The utility families read texts, the current ride and the rider's identity through these.
  Util::SetRootHost(gameObject()->Handle());
  Util::SetTextSource({[] { return I18N::manager && I18N::manager->initFinish; },
                       [](const std::string& key) { return I18N::GetText(key); }});
  // With no root the ride type reads as -1.
  Util::SetActivitySource({[] { return manager ? static_cast<int>(manager->CurMatchType()) : -1; },
                           [](int type) -> uint32_t {
                             if (!manager) return 0;
                             int id = Util::GetMatchId(static_cast<MatchType>(type), manager->rideSelections);
                             // The result is unsigned, so a negative id must become 0; -1 would
                             // otherwise wrap to 4294967295.
                             return id < 0 ? 0 : static_cast<uint32_t>(id);
                           }});
  // The language texts follow the rider's settings record.
  I18N::SetStoredLanguageSource([]() -> std::optional<std::string> {
    if (!manager || !manager->settingsInfo) return std::nullopt;
    return manager->settingsInfo->language;
  });
  // The token, version and address are looked up at each call, so a token stored later by
  // UpdateUserInfo is used without installing this again.
  Util::SetRequestIdentity({[] { return manager ? manager->serverToken : std::string(); },
                            [] { return appVersion; },
                            [] { return engine::AppConfig::GetString("api_base_url"); }});
}

std::vector<int> GameController::BuiltSlots() const {
  std::vector<int> slots;
  for (auto& [s, m] : managers_) slots.push_back(s);
  return slots;
}

void GameController::Start() {
  if (!isInstance_) return;
  gameObject()->SetName("GameController");
  if (setLogPanel) setLogPanel();
  // The settings are loaded before OnApplicationStart, because its event carries a copy of them.
  InitSettingsInfo();
  ajc_ = std::make_unique<engine::PluginObject>("com.test.fullscreenlib.FullScreenAdapter");
  ajc_->Call("StartScreenAdapation");
  OnApplicationStart();
  version = appVersion;
}

void GameController::Update() {
  if (!isInstance_) return;
  if (fetchInput) fetchInput();
  if (engine::ui::Input::GetKeyDown(engine::ui::KeyCode::Escape)) OnBackKey();
}

void GameController::OnDestroy() {
  ++rootGeneration;
  // A duplicate root also passes through here, and the comparison keeps it from clearing the
  // pointer to the root that stays.
  if (manager == this) manager = nullptr;
}

void GameController::CurMatchType(MatchType type) {
  // The hook runs before the mode changes, so it still sees FreeRide as the current one. Setting
  // FreeRide again writes nothing, and SetCurMatchTypeDirectly bypasses this step.
  if (type != MatchType::FreeRide && curMatchType_ == MatchType::FreeRide && writeFreeRideEnd) writeFreeRideEnd();
  curMatchType_ = type;
}

void GameController::ErgOn(bool on) {
  // Stored before publishing, so a subscriber that asks ErgOn() gets the new value.
  ergOn_ = on;
  ErgMessage m;
  m.sender = this;
  tinyMsgHub.Publish(m);
}

bool GameController::BMinimalistState() const {
  // Until the settings are loaded, isGaoguang alone decides.
  return !isGaoguang || (settingsInfo && settingsInfo->graphQuality == 0);
}

// The signed-in rider's own record wins over an entry with the same id in userInfos. When nothing
// is found, `out` is left untouched.
bool GameController::TryGetUser(uint32_t uid, sync_messages::UserInfo& out) const {
  if (uid == userInfo.id) {
    out = userInfo;
    return true;
  }
  auto it = userInfos.find(uid);
  if (it == userInfos.end()) return false;
  out = it->second;
  return true;
}

bool GameController::IsUserExist(uint32_t uid) const { return uid == userInfo.id || userInfos.count(uid) > 0; }

void GameController::NormalizeWheelDiameter(sync_messages::UserInfo& record) {
  // Values out of range are replaced, not moved to the nearest limit: 899 and 3000 both become
  // 2050, while 900 and 2600 stay.
  if (record.BWD < 900 || record.BWD > 2600) record.BWD = 2050;
}

void GameController::UpdateUserInfo(const sync_messages::UserInfo& record, const std::string& token,
                                    const std::string& refresh) {
  userInfo = record;
  NormalizeWheelDiameter(userInfo);
  serverToken = token;
  refreshToken = refresh;
}

void GameController::UpdateUser(const sync_messages::UserInfo& record) {
  auto copy = record;
  NormalizeWheelDiameter(copy);
  // std::move is only a cast here, so copy.id is still intact when the key is read. An existing
  // record with this id is replaced whole.
  userInfos[copy.id] = std::move(copy);
}

void GameController::UpdateAttr(const sync_messages::UserAttrChange& change) {
  userInfo.firstName = change.firstName;
  userInfo.lastName = change.lastName;
  userInfo.weight = change.weight;
  userInfo.height = change.height;
  // Compared with a small tolerance because FTP is held as a float: 200 to 200 sends nothing, 200
  // to 250 sends 250.
  if (std::fabs(userInfo.FTP - static_cast<float>(change.FTP)) > 1e-4f) {
    // Stored before the hook runs, and the hook's exceptions are caught, so a failing trainer
    // loses neither the new FTP nor the fields copied below.
    userInfo.FTP = static_cast<float>(change.FTP);
    try {
      if (sendFtpToTrainer) sendFtpToTrainer(userInfo.FTP);
    } catch (const std::exception& e) {
      engine::Log::Error("UpdateAttr: ", e.what());
    }
  }
  userInfo.birthday.ParseString(change.birth);  // a bad part leaves the rest as it was
  userInfo.age = change.age;
  userInfo.LTHR = change.LTHR;
  userInfo.mhrMode = static_cast<sync_messages::HeartRateType>(change.mhrMode);
  userInfo.MHR = change.MHR;
  userInfo.spinAbility = change.spinAbility;
  userInfo.skin = change.skin;
}

bool GameController::IsUseSimplifiedBike() const {
  // Without a connectMode hook the machine counts as a bicycle, and the setting alone decides.
  ConnectMode machine = SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle;
  return settingsInfo && settingsInfo->subModel >= 1 && machine != ConnectMode::Rower;
}

void GameController::HideTeamPanels() {
  if (teamEnrollPanel) teamEnrollPanel->SetActive(false);
  if (matchTeamInfoPanel) matchTeamInfoPanel->SetActive(false);
}

void GameController::ChangeTssDescriptionStatus(bool show) {
  if (tssDescriptionGo) tssDescriptionGo->SetActive(show);
}

bool GameController::CheckShowGuestLogin() {
  if (!haveGuest) return false;
  // The panel is created once and reused by later calls. If it cannot be created, the return value
  // is unaffected, so the guest is still held back.
  if (bGuestLogined && !loginInHomePagePanel) {
    auto panel = topPanel ? Resources::Instantiate("Pages/LoginInHomaPage", topPanel) : nullptr;
    if (panel) {
      panel->SetName("QuickLoginUI");
      loginInHomePagePanel = panel.get();
    } else {
      engine::Log::Warning("[Root] the guest panel cannot be opened");
    }
  }
  // This also hides an open panel once the guest login flag is cleared.
  if (loginInHomePagePanel) loginInHomePagePanel->SetActive(bGuestLogined);
  return bGuestLogined && userInfo.id != 0 && userInfo.id == guestUid;
}

// The profile and avatar requests are sent without waiting for them; the remaining steps hang on
// the user-info reply alone.
void GameController::RequestAfterGuestToAccount(bool isRegist) {
  if (loginInHomePagePanel) loginInHomePagePanel->SetActive(false);
  bGuestLogined = false;
  auto& h = guestHooks;
  if (h.requestUserProfile) h.requestUserProfile();
  if (h.requestAvatars) h.requestAvatars();
  if (!h.requestUserInfo) {
    engine::Log::Warning("[Root] no user-info request installed; the guest hand-over stops here");
    return;
  }
  h.requestUserInfo([isRegist] {
    // The reply may arrive after the root has ended, so the pointer is read now and checked.
    auto* gc = manager;
    if (!gc) return;
    // A known rider's pages are only told to refresh. A newly registered rider goes on to the
    // home-page request, which picks the page to open.
    if (!isRegist) {
      HomepageUIMessage m;
      m.sender = gc;
      gc->tinyMsgHub.Publish(m);
      if (guestHooks.refreshCreatePlayer) guestHooks.refreshCreatePlayer();
      return;
    }
    // Captures nothing and is copied into both callbacks below, since this scope is gone by the
    // time they run.
    auto show = [](UIPageType page) {
      if (UIManager::instance) UIManager::instance->ShowPage(page);
      else engine::Log::Warning("[Root] no page manager for page ", static_cast<int>(page));
    };
    if (!guestHooks.requestHomepageMsg) {
      engine::Log::Warning("[Root] no home-page request installed");
      return;
    }
    guestHooks.requestHomepageMsg([show] { show(UIPageType::CreatePlayer); },
                                  [show] {
                                    show(UIPageType::HomePage);
                                    auto* root = manager;
                                    bool spinning = SceneFlow::connectMode &&
                                                    SceneFlow::connectMode() == ConnectMode::SpinningBike;
                                    if (root && spinning && root->isEnterGuideTest) {
                                      show(UIPageType::GameGuideResult);
                                      // Cleared after showing, so the guide result appears once
                                      // for each guide test.
                                      root->isEnterGuideTest = false;
                                    }
                                  });
  });
}

void GameController::EnterSpinWorkout(const MusicWorkoutInfo& musicWorkout) {
  // Stored before the hooks are checked, so the class is on record even when it cannot be entered.
  // The same id overwrites the earlier entry.
  musicWorkoutDict[musicWorkout.id] = musicWorkout;
  if (!joinMusicWorkout || !enterMusicWorkout) {
    engine::Log::Warning("[Root] music classes cannot be downloaded or entered here");
    return;
  }
  // The class is captured by copy, because the caller's reference may no longer be valid when the
  // download ends.
  joinMusicWorkout(musicWorkout, [musicWorkout] {
    // Checked again because the hook can be removed while the download runs.
    if (!enterMusicWorkout) return;
    enterMusicWorkout(musicWorkout, [] {
      if (manager && manager->musicLoadingUI) manager->musicLoadingUI->SetActive(false);
    });
  });
}

void GameController::CheckSpinningDevice(const std::function<void()>& success) {
  // Calling an empty std::function would throw, so a missing callback is skipped.
  if (success) success();
}

void GameController::HandleUploadError(const std::string& sender, const nlohmann::json& error) {
  try {
    nlohmann::ordered_json body;
    body["ResumableBlockPut"] = error;
    // With the replace handler, invalid UTF-8 in the error text becomes a replacement character;
    // the default handler would throw and the record would be lost. The -1 keeps the JSON on one
    // line.
    std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    engine::Log::Warning("[Upload] block upload failed (", sender, ")");
    if (sendDataCollection) sendDataCollection("qiniu", "ResumableBlockPut", text);
  } catch (const std::exception& e) {
    engine::Log::Error("HandleUploadError:", e.what());
  }
}

bool GameController::GuideShowCondition() const {
  bool dialogShown = infoConfirmAlert && infoConfirmAlert->IsShown();
  std::optional<RideDisplayPanels> display = rideDisplay ? rideDisplay() : std::nullopt;
  if (!dialogShown && display && !display->trainingDataActive && !display->pauseActive &&
      !display->qualityDialogShown)
    return true;
  // A ride display exists but something covers it, so the scene test below must not let the guide
  // through.
  if (display) return false;
  return engine::SceneManager::ActiveScene().buildIndex() == 2;
}

void GameController::OnBackKey() {
  // Without a dialog to ask with, the back key quits at once.
  if (!infoConfirmAlert) {
    engine::MainLoop::Get().Quit(0);
    return;
  }
  infoConfirmAlert->ShowWithText("Tips", Tr("是否退出？"), [] { engine::MainLoop::Get().Quit(0); }, {}, "YES", "NO");
}

void GameController::OnApplicationPause(bool paused) {
  // Requests made after the return carry a new show id.
  if (!paused) Util::FreshShowID();
  // Nothing reaches the log server before the rider has agreed to the privacy policy.
  if (!privacyAgreed) return;
  if (sendDataCollection) sendDataCollection("app", paused ? "hide" : "show", "");
  if (!paused && readClipboardInvites) readClipboardInvites();
}

void GameController::ScreenAdaptation(const std::string& size) {
  engine::Log::Info("ScreenAdaptation:Landscape size:", size);
  // An empty text or "0" clears the flag; any other text sets it.
  isLiuHai = !size.empty() && size != "0";
}

std::vector<std::string> GameController::BuildResolutions(const std::vector<std::pair<int, int>>& offered) {
  std::vector<std::string> list;
  for (auto [w, h] : offered) {
    std::string text = std::to_string(w) + "X" + std::to_string(h);
    if (std::find(list.begin(), list.end(), text) != list.end()) continue;
    // Runs before the division, so a height of 0 never reaches it.
    if (w < 800 || h < 600) continue;
    float ratio = static_cast<float>(w) / static_cast<float>(h);
    // Both bounds are exclusive. 1920X1080 (1.78) and 1024X768 (1.333) pass, while 2400X1080
    // (2.22) and 1320X1000 (1.32) are dropped.
    if (ratio < 1.8f && ratio > 1.33f) list.push_back(text);
  }
  return list;
}

void GameController::InitSettingsInfo() {
  resolvingsList = BuildResolutions(screenResolutions);
  auto& store = engine::KeyValueStore::Get();
  // A store that could not be opened (a full or broken disk) says nothing of a first start: the
  // settings saved before stay.
  if (!store.HasKey("ChangeLanguage") && !store.FilePath().empty()) {
    // The old file is deleted before the marker is saved. If the app stops in between, the next
    // start deletes again instead of keeping the old record.
    SystemSettingsInfo::DelFile();
    store.SetInt("ChangeLanguage", 1);
    store.Save();
  }
  settingsInfo = SystemSettingsInfo::ParseSystemInfo();
  if (!settingsInfo) {
    engine::Log::Info("Load local setting");
    std::string current = std::to_string(currentResolution.first) + "X" + std::to_string(currentResolution.second);
    auto it = std::find(resolvingsList.begin(), resolvingsList.end(), current);
    // A current resolution that BuildResolutions filtered out, such as 2400X1080, falls back to
    // index 0.
    int idx = it == resolvingsList.end() ? 0 : static_cast<int>(it - resolvingsList.begin());
    settingsInfo = SystemSettingsInfo::Fresh(idx);
    // A first start speaks the desktop's language, as a phone takes its system language; the
    // rider's later choice is kept in the record.
    settingsInfo->language = engine::texts::SystemLanguage();
  }
  // Must run before the level is applied and the record saved, because it can change graphQuality.
  // On a first start with 2048 MB it sets level 1, and both the display and the file then get 1.
  if (auto* devices = Get<UserDeviceMan>()) devices->ExecuteDisplayRule(*settingsInfo);
  gameQualitySetting->SetQualityValue(settingsInfo->graphQuality, true);
  std::string error;
  // A failed save is only logged; the settings still hold for this run.
  if (!SystemSettingsInfo::SaveSystemInfo(*settingsInfo, &error)) engine::Log::Error("[Settings] ", error);
  // The stored language holds in every region: the China region turning it to Chinese after each
  // start would undo the rider's choice of the settings page at the next start.
  const auto& s = *settingsInfo;
  if (soundVolumes.musicVolume) soundVolumes.musicVolume(s.bgVolumeValue);
  if (soundVolumes.gameSound) soundVolumes.gameSound(s.envirVolumeValue);
  if (soundVolumes.commonSound) soundVolumes.commonSound(s.tipVolumeValue);
  // The cast cuts toward zero: 0.337 becomes 33.7 and is sent as 33.
  if (soundVolumes.speakerLevel) soundVolumes.speakerLevel(static_cast<int>(s.voiceVolume * 100));
}

void GameController::OnApplicationStart() {
  // A weak handle, so a long wait for consent does not keep the object alive.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  engine::StartRoutine(
      [](GameController* root) -> engine::Task<void> {
        // A named awaiter: GCC 12 destroys lambda temporaries of a co_await expression twice.
        engine::WaitUntil consent([root] { return root->privacyAgreed; });
        co_await consent;
        // Built only after consent, so it reports the settings as they are then, including changes
        // made during the wait. The ordered JSON type keeps the keys in the order written here.
        nlohmann::ordered_json body;
        body["ClientType"] = "LinuxHeadless";
        body["System"] = "Linux";
        body["Model"] = "headless";
        body["graphics"] = "graphicsDeviceName:none;graphicsDeviceVersion:none";
        body["processer"] = "processorType:x86_64;processorFrequency:0";
        body["systemMem"] = 0;
        body["graphicsMem"] = 0;
        if (root->settingsInfo) {
          const auto& s = *root->settingsInfo;
          nlohmann::ordered_json j;
          j["powerShow"] = s.powerShow;
          j["graphQuality"] = s.graphQuality;
          j["screenSizeIdx"] = s.screenSizeIdx;
          j["bgVolumeValue"] = s.bgVolumeValue;
          j["envirVolumeValue"] = s.envirVolumeValue;
          j["tipVolumeValue"] = s.tipVolumeValue;
          j["language"] = s.language;
          j["voiceVolume"] = s.voiceVolume;
          j["videoVoiceVolume"] = s.videoVoiceVolume;
          j["subModel"] = s.subModel;
          j["roadIntension"] = s.roadIntension;
          j["dualPowerOn"] = s.dualPowerOn;
          j["roadTurnOn"] = s.roadTurnOn;
          j["videoAutoPlayTurnOn"] = s.videoAutoPlayTurnOn;
          // The settings go in as a JSON string inside the JSON body, not as a nested object, so a
          // reader has to parse them a second time.
          body["settingsInfo"] = j.dump();
        }
        if (sendDataCollection) sendDataCollection("app", "start", body.dump());
      }(this),
      self);
}

void GameController::CheckInitAPM() {
  engine::Log::Info("APM  CheckInitAPM=", initAPM);
  // No crash-reporting service exists on this platform; the switch is only logged.
}

}  // namespace quorin
