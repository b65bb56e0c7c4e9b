// The device ecosystems as the app composes them, on a simulated phone of the health service's
// maker: the rider authorises and connects the linked spinning bike on the ecosystem page opened
// from the device overview's tile, rides on its power while the trainer control steers it once a
// second, and the finish page tells the survey service valid attributes; a session the service
// paused restarts at the next ride entry. On another maker's phone the kit hears nothing, and a
// Merach account linked on the outside-accounts page takes the waiting first record once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ctime>
#include <map>
#include <sstream>

#include "local/LocalEcology.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/pages/DeviceUI.h"
#include "devices/pages/ecology/EcologyManager.h"
#include "devices/pages/ecology/EcologyUI.h"
#include "engine/MainLoop.h"
#include "engine/SystemInfo.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/plugins/health/SimHealthKit.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/plugins/survey/SimSurvey.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/plugins/webview/SimWebView.h"
#include "engine/web/WebView.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "results/history/ActivityRecordManager.h"
#include "results/history/MakerAccounts.h"
#include "results/history/StravaConnect.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using engine::SimHealthKit;
using engine::SimSurvey;

class AppEcologyTest : public testing::DataDirTest {
 protected:
  void Begin(const std::string& phone, bool signIn = true) {
    engine::SystemInfo::SetDeviceModel(phone);
    SimHealthKit::Install();
    SimSurvey::Install();
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    engine::sim::SimBluetooth::Install(engine::sim::SimBluetooth::DefaultScript());
    hadPermissions = engine::PluginRegistry::Has(engine::SimPermissions::kClassName);
    engine::SimPermissions::Install();
    engine::SimPermissions::SetGranted("android.permission.ACCESS_FINE_LOCATION", true);
    if (signIn) {
      ASSERT_NO_FATAL_FAILURE(rider.Ride("signin", kAlone));
      MakeHub();
    }
  }
  void MakeHub() {
    if (!BLEBridge::manager) {
      hubObject = engine::GameObject::Create("BLEBridge");
      hubObject->DontDestroyOnLoad();
      hubObject->AddComponent<BLEBridge>();
    }
    loop().RunFrames(2);
    BLEBridge::manager->SetMode(ConnectMode::SpinningBike);
  }
  // From the home page's device entry: the overview's ecosystem tile, its page, authorise and
  // connect the linked bike.
  void ConnectOnThePage() {
    MakeHub();
    auto* page = OpenDevicePage();
    ASSERT_NE(page, nullptr);
    auto* overview = page->deviceTypePanelUi;
    ASSERT_TRUE(loop().RunUntil([&] { return overview->gameObject()->activeInHierarchy(); }, 5));
    ASSERT_NE(overview->ecologyItem, nullptr);  // third, beside the bike and the strap
    EXPECT_EQ(overview->ecologyItem->tipText->text, "Authorise the app");
    ASSERT_TRUE(overview->ecologyItem->selfBtn->Click());
    loop().RunFrames(2);
    ASSERT_TRUE(UIManager::instance->IsPage(UIPageType::EcologyUI));
    auto* eco = UIManager::instance->GetPage(UIPageType::EcologyUI)->GetComponentInChildren<EcologyUI>();
    ASSERT_NE(eco, nullptr);
    // Authorise in the health service, come back, let the app check.
    ASSERT_TRUE(eco->loginBtn->Click());
    ASSERT_TRUE(Confirm());
    ASSERT_TRUE(loop().RunUntil([&] { return EcologyManager::manager->IsAuth(); }, 5));
    ASSERT_TRUE(loop().RunUntil([&] { return eco->connectBtn->IsInteractable(); }, 5));
    ASSERT_TRUE(eco->connectBtn->Click());
    ASSERT_TRUE(loop().RunUntil([&] { return EcologyManager::manager->IsConnetedEcologyBike(); }, 5));
    loop().RunFrames(2);
    EXPECT_EQ(eco->connectLabel->text, "Disconnect");
    EXPECT_EQ(overview->ecologyItem->tipText->text, "Spin bike");
    auto bike = BLEBridge::manager->GetDeviceInfoByType(BLEType::SpinningBike);
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->Name, "Huawei Health Spinning Bike");
    // The server knows the virtual machine's registration date: 40 days.
    auto* makers = EcologyStandIns(services.Http());
    ASSERT_NE(makers, nullptr);
    makers->SetActiveAt(bike->SN(), std::time(nullptr) - 40 * 86400 - 600);
    ASSERT_TRUE(eco->closeBtn->Click());
    ASSERT_TRUE(page->deviceTypePanelUi->backButton->Click());
    loop().RunFrames(3);
  }
  void TearDown() override {
    engine::MainLoop::Reset();
    engine::sim::SimBluetooth::Uninstall();
    engine::SimPermissions::Uninstall();
    if (hadPermissions) engine::SimPermissions::Install();
    SimHealthKit::Uninstall();
    SimSurvey::Uninstall();
    engine::SystemInfo::SetDeviceModel(std::nullopt);
    testing::DataDirTest::TearDown();
  }
  static engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  DeviceUI* OpenDevicePage() {
    auto* home = HomepageUI::instance;
    if (!home) return nullptr;
    home->SetUIStatusOnce();
    if (!home->noConnectBtn->Click()) return nullptr;
    loop().RunFrames(3);
    return DeviceUI::instance;
  }
  bool Confirm() {
    auto* alert = GameController::manager->infoConfirmAlert;
    if (!alert || !alert->IsShown()) return false;
    return alert->confirmBtn->Press();
  }
  static SimHealthKit::State& kit() { return SimHealthKit::Script(); }

  SignedInRider rider;
  LocalServices& services = rider.services;
  std::shared_ptr<engine::GameObject> hubObject;
  bool hadPermissions = false;
};

TEST_F(AppEcologyTest, AHealthServiceBikeIsConnectedOnItsPageRiddenAndReportedToTheSurvey) {
  Begin("HUAWEI ELS-AN00", false);
  kit().machine = SimHealthKit::Machine::SpinningBike;
  kit().data.power = 210;
  kit().data.cadence = 85;
  size_t rideStart = 0, secondEntry = 0;
  std::vector<std::string> attrs;
  // The free ride's bot rides along; the two scripted riders do not.
  RideScriptOptions opt = rider.Script("signin; freeride; start; ride 2; finish; freeride; start");
  opt.peers = false;
  opt.afterAction = [&](size_t index) {
    if (index == 0) {
      ConnectOnThePage();
      rideStart = kit().Commands().size();
      return !HasFatalFailure() && EcologyManager::manager && EcologyManager::manager->IsConnetedEcologyBike();
    }
    if (index == 4) {
      attrs = SimSurvey::Attributes("riding_end");
      // The service pauses the session at home: the next ride entry ends and restarts it.
      SimHealthKit::SendState(EcologyDeviceState::SPORT_STATUS_PAUSED);
      loop().RunFrames(2);
      EXPECT_TRUE(EcologyManager::manager->isActivelyStop);
      secondEntry = kit().Commands().size();
    }
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  const RideResult& r = rider.result;

  // Two minutes' free ride on its power: a resistance command to the kit each second.
  int resistance = 0;
  for (size_t i = rideStart; i < secondEntry; ++i) resistance += kit().Commands()[i].method == "SendResistance";
  EXPECT_GE(resistance, 115);
  EXPECT_LE(resistance, 135);
  EXPECT_GT(r.distance, 500);
  EXPECT_TRUE(r.resultShown);
  // The finish page told the survey: every attribute is JSON.
  ASSERT_GE(attrs.size(), 5u);
  std::map<std::string, nlohmann::json> byKey;
  for (auto& a : attrs) {
    auto j = nlohmann::json::parse(a, nullptr, false);
    ASSERT_TRUE(j.is_object()) << a;
    byKey[j["keyData"].get<std::string>()] = j["valueData"];
  }
  EXPECT_EQ(byKey["game_type"], "FreeRide");
  EXPECT_TRUE(byKey["software"].is_string());
  EXPECT_TRUE(byKey.count("devicebrand"));
  EXPECT_EQ(byKey["F0"], 0);
  EXPECT_EQ(byKey["M0"], 40);
  ASSERT_EQ(SimSurvey::InitKeys().size(), 1u);
  EXPECT_EQ(SimSurvey::InitKeys()[0].size(), 36u);
  // The second entry ended and restarted the paused session.
  std::vector<std::string> after;
  for (size_t i = secondEntry; i < kit().Commands().size(); ++i)
    if (kit().Commands()[i].method != "SendResistance") after.push_back(kit().Commands()[i].method);
  ASSERT_GE(after.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4),
            (std::vector<std::string>{"endSport", "unregisterSportData", "startSport", "registerSportData"}));
  EXPECT_TRUE(EcologyManager::manager->IsConnetedEcologyBike());
}

TEST_F(AppEcologyTest, OnAnotherMakersPhoneThereIsNoTileAndTheKitHearsNothing) {
  Begin("Pixel 7");
  auto* page = OpenDevicePage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->gameObject()->activeInHierarchy(); }, 5));
  EXPECT_EQ(page->deviceTypePanelUi->ecologyItem, nullptr);
  EXPECT_EQ(page->deviceTypePanelUi->rows.size(), 2u);
  EXPECT_TRUE(kit().Commands().empty());
}

TEST_F(AppEcologyTest, LinkingMerachUploadsTheWaitingFirstRecordOnce) {
  Begin("Pixel 7");
  auto* makers = EcologyStandIns(services.Http());
  ASSERT_NE(makers, nullptr);
  // A ride on a Merach machine was recorded while no Merach account was linked.
  engine::KeyValueStore::Get().SetString("merachDeviceRecord" + std::to_string(services.RiderId()), "merach-first-1");
  ASSERT_TRUE(ActivityRecordManager::Instance()->HasMerachFirstRecord());
  auto* sc = StravaConnect::Instance();
  ASSERT_NE(sc, nullptr);
  sc->Show("");
  auto* merach = sc->merachConnect;
  ASSERT_NE(merach, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return merach->bindBtn->gameObject()->activeInHierarchy(); }, 5));
  EXPECT_FALSE(merach->unBindBtn->gameObject()->activeSelf());
  ASSERT_TRUE(merach->bindBtn->Click());
  auto opened = engine::SimSystem::Opened();
  ASSERT_FALSE(opened.empty());
  std::string addr = opened.back().substr(std::string("url:").size());
  EXPECT_EQ(addr.rfind(services.ApiBaseUrl() + LocalMakers::kLinkPath, 0), 0u) << addr;
  // The rider links on the maker's page in the browser.
  auto browserHost = engine::GameObject::Create("Browser");
  auto* browser = browserHost->AddComponent<engine::web::WebView>();
  browser->Init(false, true, "");
  browser->OnMessage([&](const std::string& m) {
    if (m == "approve") browser->Load(services.ApiBaseUrl() + LocalMakers::kApprovePath + "?maker=merach&uid=1001");
  });
  browser->Load(addr);
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* v = engine::SimWebView::Current();
    return v && v->title() == "Link merach";
  }, 5));
  ASSERT_TRUE(engine::SimWebView::Current()->Press("approve"));
  ASSERT_TRUE(loop().RunUntil([&] { return makers->Linked("merach"); }, 5));
  // "OK" reads the profile again: linked, and the waiting record goes to the maker once.
  ASSERT_TRUE(Confirm());
  ASSERT_TRUE(loop().RunUntil([&] { return !ActivityRecordManager::Instance()->HasMerachFirstRecord(); }, 5));
  EXPECT_EQ(makers->Uploads("merach"), std::vector<std::string>{"merach-first-1"});
  EXPECT_TRUE(merach->unBindBtn->gameObject()->activeSelf());
  // Shown again: no second upload; unlinking asks first.
  sc->gameObject()->SetActive(false);
  sc->Show("");
  loop().RunFor(1);
  EXPECT_EQ(makers->Uploads("merach").size(), 1u);
  ASSERT_TRUE(merach->unBindBtn->Click());
  ASSERT_TRUE(Confirm());
  ASSERT_TRUE(loop().RunUntil([&] { return merach->bindBtn->gameObject()->activeSelf(); }, 5));
  EXPECT_EQ(makers->Unlinks("merach"), 1);
  browserHost.reset();
}

}  // namespace
}  // namespace quorin::app
