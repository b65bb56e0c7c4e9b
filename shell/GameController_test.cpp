#include "shell/GameController.h"

#include <nlohmann/json.hpp>

#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/BeforeLoginLoad.h"
#include "shell/HubMessages.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "foundation/InfoConfirmAlert.h"
#include "engine/ui/Button.h"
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

TEST_F(GameControllerTest, FirstStartWritesFreshSettingsAndChinaLanguageStaysInMemory) {
  auto* root = StartApp();
  ASSERT_TRUE(root->settingsInfo);
  EXPECT_EQ(root->settingsInfo->language, "zh-cn");
  auto file = SystemSettingsInfo::ParseSystemInfo();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->language, "en");
  EXPECT_EQ(file->tipVolumeValue, 0.6f);
  EXPECT_TRUE(file->roadTurnOn);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt("ChangeLanguage", 0), 1);

  // Next start keeps a changed file.
  file->bgVolumeValue = 0.9f;
  ASSERT_TRUE(SystemSettingsInfo::SaveSystemInfo(*file));
  root->InitSettingsInfo();
  EXPECT_EQ(root->settingsInfo->bgVolumeValue, 0.9f);
  // Without the marker the old file is discarded once.
  engine::KeyValueStore::Get().DeleteKey("ChangeLanguage");
  root->InitSettingsInfo();
  EXPECT_EQ(root->settingsInfo->bgVolumeValue, 0.5f);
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
  EXPECT_EQ(root->BuiltSlots(), (std::vector<int>{8, 26}));
  EXPECT_NE(root->Get<TestManagerB>(), nullptr);
  ManagerSlots::Uninstall(8);
  ManagerSlots::Uninstall(26);
}

TEST_F(GameControllerTest, BackKeyOffersTheQuitDialogEveryTime) {
  auto* root = StartApp();
  ASSERT_NE(root->infoConfirmAlert, nullptr);
  root->OnBackKey();
  EXPECT_TRUE(root->infoConfirmAlert->IsShown());
  EXPECT_EQ(root->infoConfirmAlert->contentText->text, "是否退出？");
  root->infoConfirmAlert->cancelBtn->Click();
  EXPECT_FALSE(loop().Quitting());
  root->OnBackKey();
  root->infoConfirmAlert->confirmBtn->Click();
  EXPECT_TRUE(loop().Quitting());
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
