#include "shell/GameController.h"
#include "shell/RiderName.h"

#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/BeforeLoginLoad.h"
#include "shell/HubMessages.h"
#include "shell/Resources.h"
#include "shell/RootManagers.h"
#include "shell/ShellScenes.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "shell/GuideUI.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/UserDeviceMan.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

struct Sent {
  std::string page, event, body;
};

struct TestManagerA : RootManager {
  static inline std::vector<int>* order = nullptr;
  TestManagerA() { order->push_back(8); }
};
struct TestManagerB : RootManager {
  TestManagerB() { TestManagerA::order->push_back(26); }
};

class GameControllerTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = std::make_unique<quorin::testing::TempDataDir>();
    Resources::Clear();
    RegisterShellScenes();
    GameController::sendDataCollection = [this](const std::string& p, const std::string& e, const std::string& b) {
      sent.push_back({p, e, b});
    };
  }
  void TearDown() override {
    EngineTest::TearDown();
    GameController::sendDataCollection = nullptr;
    GameController::writeFreeRideEnd = nullptr;
    Resources::Clear();
    data.reset();
  }
  GameController* StartApp() {
    engine::SceneManager::LoadSceneAsync(0);
    loop().RunFrames(6);
    return GameController::manager;
  }
  std::unique_ptr<quorin::testing::TempDataDir> data;
  std::vector<Sent> sent;
};

// The desktop's locale for the length of a test.
class ScopedLanguageEnv {
 public:
  explicit ScopedLanguageEnv(const char* lang) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", lang, 1);
  }
  ~ScopedLanguageEnv() {
    unsetenv("LANG");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(GameControllerTest, StartsThroughLauncherIntoLoginWithOneRoot) {
  auto* root = StartApp();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(engine::SceneManager::ActiveScene().name(), "Login");
  EXPECT_TRUE(root->gameObject()->persistent());
  EXPECT_EQ(root->gameObject()->name(), "GameController");
  EXPECT_EQ(root->version, GameController::appVersion);
  // A second login scene (after a logout) finds the root and creates nothing.
  engine::SceneManager::LoadSceneAsync(1);
  loop().RunFrames(3);
  EXPECT_EQ(GameController::manager, root);
  // A second root made from the template destroys itself.
  auto dup = Resources::Instantiate("Prefabs/GameController", nullptr);
  loop().RunFrame();
  EXPECT_TRUE(dup->destroyed());
  EXPECT_EQ(GameController::manager, root);
  EXPECT_FALSE(root->gameObject()->destroyed());
}

// The two toasts of the root: the full-screen one in the screen's middle, the top one with its
// plate at the top of the screen, clear of the middle where pages hold their content.
TEST_F(GameControllerTest, TheTopToastStandsAtTheTopOfTheScreen) {
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  auto* root = StartApp();
  ASSERT_TRUE(root && root->topWarningAlert && root->fullScreenWarningAlert);
  root->topWarningAlert->Show("Map downloaded");
  root->fullScreenWarningAlert->Show("Saved");
  loop().RunFrames(3);
  // Canvas y runs up from the screen's bottom edge.
  const engine::Rect top = engine::ui::RectTransform::WorldRectOf(root->topWarningAlert->ground->gameObject());
  const engine::Rect full = engine::ui::RectTransform::WorldRectOf(root->fullScreenWarningAlert->ground->gameObject());
  EXPECT_GT(top.y, 1080 - 200) << top.y;
  EXPECT_LT(top.y + top.height, 1080) << top.y + top.height;
  EXPECT_NEAR(top.x + top.width / 2, 960, 1);
  // The full-screen toast, with no control on the screen and the top toast in the top band,
  // stands in the bottom band.
  EXPECT_NEAR(full.y, WarningAlert::kEdgeMargin, 1) << full.y;
  EXPECT_NEAR(full.x + full.width / 2, 960, 1);
}

// A first start takes the desktop's language and keeps it in the record (whatever the server).
TEST_F(GameControllerTest, FirstStartWritesFreshSettingsInTheDesktopsLanguage) {
  ScopedLanguageEnv lang("zh_CN.UTF-8");
  auto* root = StartApp();
  ASSERT_TRUE(root->settingsInfo);
  EXPECT_EQ(root->settingsInfo->language, "zh-cn");
  auto file = SystemSettingsInfo::ParseSystemInfo();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->language, "zh-cn");
  EXPECT_EQ(file->tipVolumeValue, 0.6f);
  EXPECT_TRUE(file->roadTurnOn);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt("ChangeLanguage", 0), 1);

  // Next start keeps a changed file, the rider's English too: the China region does not turn
  // the stored language back to Chinese at each start.
  file->bgVolumeValue = 0.9f;
  file->language = "en";
  ASSERT_TRUE(SystemSettingsInfo::SaveSystemInfo(*file));
  ASSERT_EQ(root->gameServerType, GameServerType::China);
  root->InitSettingsInfo();
  EXPECT_EQ(root->settingsInfo->bgVolumeValue, 0.9f);
  EXPECT_EQ(root->settingsInfo->language, "en");
  // Without the marker the old file is discarded once.
  engine::KeyValueStore::Get().DeleteKey("ChangeLanguage");
  root->InitSettingsInfo();
  EXPECT_EQ(root->settingsInfo->bgVolumeValue, 0.5f);
}

// The language texts take the rider's settings record, with no source installed by hand.
TEST_F(GameControllerTest, LanguageTextsFollowTheSettingsRecord) {
  ScopedLanguageEnv lang("zh_CN.UTF-8");
  std::map<std::string, std::string> assets = {
      {"Assets/_AB/Locales/url.json", R"({"FileName":"en.json,zh.json"})"},
      {"Assets/_AB/Locales/en.json", R"({"id":"en","languageName":"English","QUIT GAME":"Quit game"})"},
      {"Assets/_AB/Locales/zh.json", R"({"id":"zh-cn","languageName":"中文","QUIT GAME":"退出游戏"})"},
  };
  I18N::SetLoader([&](const std::string& address, std::function<void(std::optional<std::string>)> done) {
    auto it = assets.find(address);
    done(it == assets.end() ? std::nullopt : std::optional<std::string>(it->second));
  });
  auto* root = StartApp();
  ASSERT_NE(I18N::manager, nullptr);
  I18N::manager->InitTranslation();
  loop().RunFrames(3);
  EXPECT_EQ(I18N::manager->currentLang, "zh-cn");
  EXPECT_EQ(I18N::GetText("QUIT GAME"), "退出游戏");
  root->settingsInfo->language = "en";
  I18N::manager->InitTranslation();
  loop().RunFrames(3);
  EXPECT_EQ(I18N::manager->currentLang, "en");
  I18N::SetLoader(nullptr);
}

// Start-up steps after the record is read: the memory class sets the graphics level on the very
// first start only, the level is applied, and the stored volumes reach the players.
TEST_F(GameControllerTest, StartUpAppliesMemoryClassLevelAndVolumes) {
  struct Case { int32_t memoryMB; int32_t highest; std::vector<int32_t> disabled; };
  const Case cases[] = {{1199, 0, {1, 2}}, {1200, 1, {2}}, {3199, 1, {2}}, {3200, 2, {}}};
  for (const auto& c : cases) {
    UserDeviceMan devices;
    UserDeviceMan::systemMemoryMB = [&] { return c.memoryMB; };
    engine::KeyValueStore::Get().DeleteKey("isFristOpenGame");
    SystemSettingsInfo record;
    devices.ExecuteDisplayRule(record);
    EXPECT_EQ(devices.highestQuality, c.highest) << c.memoryMB;
    EXPECT_EQ(devices.disableIndex, c.disabled) << c.memoryMB;
    EXPECT_EQ(record.graphQuality, c.highest) << c.memoryMB;
  }
  engine::KeyValueStore::Get().DeleteKey("isFristOpenGame");

  std::vector<std::pair<std::string, float>> pushed;
  GameController::soundVolumes = {[&](float v) { pushed.emplace_back("music", v); },
                                  [&](float v) { pushed.emplace_back("game", v); },
                                  [&](float v) { pushed.emplace_back("prompt", v); },
                                  [&](int v) { pushed.emplace_back("speaker", static_cast<float>(v)); }};
  std::vector<int32_t> applied;
  GameQualitySetting::apply = [&](int32_t level, bool) { applied.push_back(level); };
  UserDeviceMan::systemMemoryMB = [] { return 2048; };
  auto* root = StartApp();
  ASSERT_NE(root->Get<UserDeviceMan>(), nullptr);
  // First start on a 2 GB phone: level 1, in the file too, applied once.
  EXPECT_EQ(root->settingsInfo->graphQuality, 1);
  EXPECT_EQ(SystemSettingsInfo::ParseSystemInfo()->graphQuality, 1);
  EXPECT_EQ(applied, std::vector<int32_t>{1});
  EXPECT_EQ(root->gameQualitySetting->qualityIndex, 1);
  EXPECT_FALSE(root->gameQualitySetting->fogOn);
  // Fresh volumes: music 0.5, game 0.5, prompt 0.6, speaker 0.5 x 100.
  const std::vector<std::pair<std::string, float>> fresh = {{"music", 0.5f}, {"game", 0.5f}, {"prompt", 0.6f}, {"speaker", 50}};
  EXPECT_EQ(pushed, fresh);

  // A later start keeps the rider's level, even on a bigger phone, and pushes the stored volumes.
  auto file = *SystemSettingsInfo::ParseSystemInfo();
  file.graphQuality = 0;
  file.voiceVolume = 0.337f;
  ASSERT_TRUE(SystemSettingsInfo::SaveSystemInfo(file));
  UserDeviceMan::systemMemoryMB = [] { return 8192; };
  pushed.clear();
  root->InitSettingsInfo();
  EXPECT_EQ(root->settingsInfo->graphQuality, 0);
  EXPECT_EQ(applied.back(), 0);
  EXPECT_EQ(root->Get<UserDeviceMan>()->highestQuality, 2);  // classified again, level kept
  ASSERT_EQ(pushed.size(), 4u);
  EXPECT_EQ(pushed[3].second, 33);  // 33.7 cut toward zero
  GameController::soundVolumes = {};
  GameQualitySetting::apply = nullptr;
  UserDeviceMan::systemMemoryMB = nullptr;
}

TEST_F(GameControllerTest, NothingReachesTheLogServerBeforeConsent) {
  auto* root = StartApp();
  root->OnApplicationPause(true);
  root->OnApplicationPause(false);
  loop().RunFrames(3);
  EXPECT_TRUE(sent.empty());
  root->privacyAgreed = true;
  loop().RunFrames(2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].page, "app");
  EXPECT_EQ(sent[0].event, "start");
  auto body = nlohmann::ordered_json::parse(sent[0].body);
  std::vector<std::string> keys;
  for (auto& [k, v] : body.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"ClientType", "System", "Model", "graphics", "processer", "systemMem",
                                            "graphicsMem", "settingsInfo"}));
  EXPECT_TRUE(body["settingsInfo"].is_string());
  root->OnApplicationPause(true);
  root->OnApplicationPause(false);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].event, "hide");
  EXPECT_EQ(sent[2].event, "show");
}

TEST_F(GameControllerTest, ErgAndModeSwitches) {
  auto* root = StartApp();
  int ergMessages = 0;
  root->tinyMsgHub.Subscribe<ErgMessage>([&](const ErgMessage& m) {
    ++ergMessages;
    EXPECT_EQ(m.sender, root);
  });
  root->ErgOn(true);
  root->ErgOn(true);
  root->ErgOn(false);
  EXPECT_EQ(ergMessages, 3);
  EXPECT_FALSE(root->ErgOn());

  int ends = 0;
  GameController::writeFreeRideEnd = [&] { ++ends; };
  root->CurMatchType(MatchType::FreeRide);
  root->CurMatchType(MatchType::FreeRide);
  EXPECT_EQ(ends, 0);
  root->CurMatchType(MatchType::Workout);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(root->CurMatchType(), MatchType::Workout);
  EXPECT_EQ(root->GetSeverType(), 1);
  root->isGaoguang = true;
  root->settingsInfo->graphQuality = 0;
  EXPECT_TRUE(root->BMinimalistState());
  root->settingsInfo->graphQuality = 2;
  EXPECT_TRUE(root->CanDoGameRecord());
}

TEST_F(GameControllerTest, ManagersAreBuiltInSlotOrder) {
  std::vector<int> order;
  TestManagerA::order = &order;
  ASSERT_TRUE(ManagerSlots::Install(26, "slopeTransMan", [] { return std::make_unique<TestManagerB>(); }));
  ASSERT_TRUE(ManagerSlots::Install(8, "equipMan", [] { return std::make_unique<TestManagerA>(); }));
  EXPECT_FALSE(ManagerSlots::Install(26, "equipMan", nullptr));
  EXPECT_FALSE(ManagerSlots::Install(35, "tinyMsgHub", nullptr));
  auto* root = StartApp();
  EXPECT_EQ(order, (std::vector<int>{8, 26}));
  // The shell's own device-memory manager (slot 2) is always there.
  EXPECT_EQ(root->BuiltSlots(), (std::vector<int>{2, 8, 26}));
  EXPECT_NE(root->Get<TestManagerB>(), nullptr);
  ManagerSlots::Uninstall(8);
  ManagerSlots::Uninstall(26);
}

// The kept lookup follows the root: a root that ended hands out nothing, the next root its own.
TEST_F(GameControllerTest, KeptManagerLookupFollowsTheRoot) {
  std::vector<int> order;
  TestManagerA::order = &order;
  ASSERT_TRUE(ManagerSlots::Install(8, "equipMan", [] { return std::make_unique<TestManagerA>(); }));
  EXPECT_EQ(CurrentRootManager<TestManagerA>(), nullptr);
  auto* first = StartApp();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->Get<TestManagerA>(), nullptr);
  EXPECT_EQ(CurrentRootManager<TestManagerA>(), first->Get<TestManagerA>());
  EXPECT_EQ(CurrentRootManager<TestManagerB>(), nullptr);  // no such slot built
  engine::GameObject::Destroy(first->gameObject());
  loop().RunFrame();
  ASSERT_EQ(GameController::manager, nullptr);
  EXPECT_EQ(CurrentRootManager<TestManagerA>(), nullptr);
  auto* second = StartApp();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CurrentRootManager<TestManagerA>(), second->Get<TestManagerA>());
  EXPECT_EQ(order, (std::vector<int>{8, 8}));
  ManagerSlots::Uninstall(8);
}

// The platform's back key, pressed as a rider would: each press offers the quit dialog.
TEST_F(GameControllerTest, BackKeyOffersTheQuitDialogEveryTime) {
  auto* root = StartApp();
  ASSERT_NE(root->infoConfirmAlert, nullptr);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Escape);
  loop().RunFrames(2);
  EXPECT_TRUE(root->infoConfirmAlert->IsShown());
  EXPECT_EQ(root->infoConfirmAlert->contentText->text, "是否退出？");
  root->infoConfirmAlert->cancelBtn->Click();
  EXPECT_FALSE(loop().Quitting());
  EXPECT_FALSE(root->infoConfirmAlert->IsShown());
  engine::ui::Input::PressKey(engine::ui::KeyCode::Escape);
  loop().RunFrames(2);
  ASSERT_TRUE(root->infoConfirmAlert->IsShown());
  root->infoConfirmAlert->confirmBtn->Click();
  EXPECT_TRUE(loop().Quitting());
}

TEST_F(GameControllerTest, SmallRootOperations) {
  auto* root = StartApp();
  // The spinning-task device check passes at once, once.
  int passed = 0;
  GameController::CheckSpinningDevice([&] { ++passed; });
  GameController::CheckSpinningDevice({});
  EXPECT_EQ(passed, 1);
  // The simplified bike: chosen in the settings and not on a rower.
  ConnectMode machine = ConnectMode::Bicycle;
  SceneFlow::connectMode = [&] { return machine; };
  root->settingsInfo->subModel = 1;
  EXPECT_TRUE(root->IsUseSimplifiedBike());
  machine = ConnectMode::Rower;
  EXPECT_FALSE(root->IsUseSimplifiedBike());
  machine = ConnectMode::SpinningBike;
  root->settingsInfo->subModel = 0;
  EXPECT_FALSE(root->IsUseSimplifiedBike());
  SceneFlow::connectMode = {};
  // The training-stress panel and the team panels.
  ASSERT_NE(root->tssDescriptionGo, nullptr);
  root->ChangeTssDescriptionStatus(true);
  EXPECT_TRUE(root->tssDescriptionGo->activeSelf());
  root->ChangeTssDescriptionStatus(false);
  EXPECT_FALSE(root->tssDescriptionGo->activeSelf());
  auto enroll = engine::GameObject::Create("TeamEnroll"), info = engine::GameObject::Create("TeamInfo");
  root->teamEnrollPanel = enroll.get();
  root->matchTeamInfoPanel = info.get();
  root->HideTeamPanels();
  EXPECT_FALSE(enroll->activeSelf());
  EXPECT_FALSE(info->activeSelf());
  root->teamEnrollPanel = root->matchTeamInfoPanel = nullptr;
  // The login-scene state is made once; another type is refused.
  struct LoginState { int page = 3; };
  LoginState* first = root->GetLoginData<LoginState>();
  ASSERT_NE(first, nullptr);
  first->page = 5;
  EXPECT_EQ(root->GetLoginData<LoginState>()->page, 5);
  EXPECT_EQ(root->GetLoginData<int>(), nullptr);
  // A failed upload block: one log-server record with the error's arguments.
  root->HandleUploadError("uploader", nlohmann::json{{"code", 612}, {"message", "no such block"}});
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().page, "qiniu");
  EXPECT_EQ(sent.back().event, "ResumableBlockPut");
  EXPECT_EQ(sent.back().body, R"({"ResumableBlockPut":{"code":612,"message":"no such block"}})");
}

// The guide overlay's show condition: in a ride only while no panel covers it, elsewhere only
// on the home scene.
TEST_F(GameControllerTest, GuideOverlayShowsOnlyWhereItIsSeen) {
  auto* root = StartApp();
  ASSERT_NE(root->guideUI, nullptr);
  auto* guide = root->guideUI->GetComponent<GuideUI>();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->CanShow());  // login scene, no ride
  std::optional<RideDisplayPanels> display = RideDisplayPanels{};
  GameController::rideDisplay = [&] { return display; };
  EXPECT_TRUE(guide->CanShow());
  display->pauseActive = true;
  EXPECT_FALSE(guide->CanShow());
  display->pauseActive = false;
  display->qualityDialogShown = true;
  EXPECT_FALSE(guide->CanShow());
  display->qualityDialogShown = false;
  root->infoConfirmAlert->ShowWithText("Tips", "x", {}, {}, "YES", "NO");
  EXPECT_FALSE(guide->CanShow());
  root->infoConfirmAlert->cancelBtn->Click();
  EXPECT_TRUE(guide->CanShow());
  GameController::rideDisplay = nullptr;
}

// The guest panel blocks a guest's action; turning the guest into an account hides it and walks
// on to the new rider's pages.
TEST_F(GameControllerTest, GuestPanelAndHandOverToAnAccount) {
  auto* root = StartApp();
  Resources::RegisterTemplate("Pages/LoginInHomaPage", [](engine::GameObject* parent) {
    return engine::GameObject::Create("LoginInHomaPage", parent);
  });
  EXPECT_FALSE(root->CheckShowGuestLogin());  // no guest account
  root->haveGuest = true;
  root->guestUid = 9;
  root->bGuestLogined = true;
  root->userInfo.id = 9;
  EXPECT_TRUE(root->CheckShowGuestLogin());
  ASSERT_NE(root->loginInHomePagePanel, nullptr);
  EXPECT_EQ(root->loginInHomePagePanel->name(), "QuickLoginUI");
  EXPECT_EQ(root->loginInHomePagePanel->parent(), root->topPanel);
  EXPECT_TRUE(root->loginInHomePagePanel->activeSelf());

  std::vector<std::string> calls;
  auto& h = GameController::guestHooks;
  h.requestUserProfile = [&] { calls.push_back("profile"); };
  h.requestAvatars = [&] { calls.push_back("avatars"); };
  h.requestUserInfo = [&](std::function<void()> done) { calls.push_back("info"); done(); };
  h.requestHomepageMsg = [&](std::function<void()>, std::function<void()>) { calls.push_back("home"); };
  int refreshed = 0;
  h.refreshCreatePlayer = [&] { ++refreshed; };
  int homeMessages = 0;
  root->tinyMsgHub.Subscribe<HomepageUIMessage>([&](const HomepageUIMessage&) { ++homeMessages; });
  root->RequestAfterGuestToAccount(false);
  EXPECT_FALSE(root->bGuestLogined);
  EXPECT_FALSE(root->loginInHomePagePanel->activeSelf());
  EXPECT_EQ(calls, (std::vector<std::string>{"profile", "avatars", "info"}));
  EXPECT_EQ(homeMessages, 1);
  EXPECT_EQ(refreshed, 1);
  EXPECT_FALSE(root->CheckShowGuestLogin());  // no longer a guest
  calls.clear();
  root->RequestAfterGuestToAccount(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"profile", "avatars", "info", "home"}));
  EXPECT_EQ(homeMessages, 1);
  GameController::guestHooks = {};
}

TEST_F(GameControllerTest, RiderRecordsKeepAUsableWheelDiameter) {
  auto* root = StartApp();
  struct Row {
    uint32_t bwd, stored;
  };
  for (Row r : {Row{899, 2050}, Row{900, 900}, Row{2600, 2600}, Row{2601, 2050}, Row{0, 2050}}) {
    sync_messages::UserInfo other;
    other.id = 42;
    other.BWD = r.bwd;
    root->UpdateUser(other);
    sync_messages::UserInfo got;
    ASSERT_TRUE(root->TryGetUser(42, got));
    EXPECT_EQ(got.BWD, r.stored) << r.bwd;
  }
  sync_messages::UserInfo me;
  me.id = 7;
  me.BWD = 3000;
  root->UpdateUserInfo(me, "tok", "ref");
  EXPECT_EQ(root->userInfo.BWD, 2050u);
  EXPECT_EQ(root->serverToken, "tok");
  EXPECT_TRUE(root->IsUserExist(7));
  EXPECT_FALSE(root->IsUserExist(8));
  root->RemoveAllUser();
  EXPECT_FALSE(root->IsUserExist(42));
}

TEST_F(GameControllerTest, AttributeChangeSendsOnlyAChangedFtp) {
  auto* root = StartApp();
  std::vector<float> sent;
  GameController::sendFtpToTrainer = [&](float ftp) { sent.push_back(ftp); };
  root->userInfo.FTP = 200;
  root->userInfo.birthday = {1990, 3, 7};
  sync_messages::UserAttrChange change;
  change.FTP = 200;
  change.weight = 70;
  change.birth = "1985-x-2";
  root->UpdateAttr(change);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(root->userInfo.weight, 70);
  EXPECT_EQ(root->userInfo.birthday.year, 1985);
  EXPECT_EQ(root->userInfo.birthday.month, 3);  // the failing part and after stay
  change.FTP = 250;
  root->UpdateAttr(change);
  EXPECT_EQ(sent, (std::vector<float>{250}));
  GameController::sendFtpToTrainer = nullptr;
}

TEST(GameControllerResolutions, OnlyUsableRatiosListedOnce) {
  auto list = GameController::BuildResolutions(
      {{2400, 1080}, {1320, 1000}, {799, 600}, {1920, 1080}, {1280, 800}, {1024, 768}, {800, 600}, {1920, 1080}});
  EXPECT_EQ(list, (std::vector<std::string>{"1920X1080", "1280X800", "1024X768", "800X600"}));
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// One name for a rider wherever a page shows them: the own profile's for the signed-in rider,
// the bots named as the other riders, an unnamed rider by their id.
TEST_F(GameControllerTest, ARiderIsShownByOneName) {
  auto* root = StartApp();
  ASSERT_NE(root, nullptr);
  root->userInfo.id = 1001;
  root->userInfo.nickname = "Local Rider";
  struct Case {
    uint32_t uid;
    const char* name;
    const char* shown;
  } cases[] = {{1001, "Rider 1001", "Local Rider"}, {1001, "", "Local Rider"},   {5000, "player5000", "Rider 5000"},
               {5999, "player5999", "Rider 5999"},  {2001, "Rider 2001", "Rider 2001"}, {2001, "", "Rider 2001"},
               {4000, "player4000", "player4000"},  {5001, "player5000", "player5000"}};
  for (const Case& c : cases) EXPECT_EQ(ShownRiderName(c.uid, c.name), c.shown) << c.uid << " " << c.name;
  root->userInfo.nickname.clear();
  EXPECT_EQ(ShownRiderName(1001, "Rider 1001"), "Rider 1001");
}

}  // namespace
}  // namespace quorin
