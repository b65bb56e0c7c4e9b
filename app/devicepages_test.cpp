// The device pages as the app composes them: from the home page's device entry the rider pairs
// the simulated trainer, power meter and heart-rate strap through the search panel and picks the
// power source; a device that never answers ends in the failure dialog whose retry searches
// again; a device that refuses with reason 14 gets the fixed text.
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppHome.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "devices/pages/DeviceGuideUI.h"
#include "devices/pages/DevicePageRules.h"
#include "devices/pages/DeviceSearchItem.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceUI.h"
#include "devices/pages/LimitCheckerUI.h"
#include "rewards/levels/RiderLevels.h"
#include "devices/pages/ShowDeviceDataUI.h"
#include "app/AppDisplay.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "devices/pages/VornaPowerDataUI.h"
#include "devices/control/LimitChecker.h"
#include "ride/driver/BikeManager.h"
#include "engine/MainLoop.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/plugins/sim/SimPageProtocol.h"
#include "ride/bike/MBike.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "foundation/widgets/SlidingWidgets.h"
#include "events/store/EventManager.h"
#include "series/SeriesManager.h"
#include "home/HomepageUI.h"
#include "home/SportTypeUI.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using engine::sim::SimBluetooth;

constexpr const char* kTrainer = "5A:00:00:00:00:01";
constexpr const char* kMeter = "5A:00:00:00:00:02";
constexpr const char* kStrap = "5A:00:00:00:00:03";
constexpr const char* kSilent = "5A:00:00:00:00:0A";
constexpr const char* kPaired = "5A:00:00:00:00:0B";

class AppDevicePagesTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    RideScriptOptions opt;
    ASSERT_TRUE(RideScript::Parse("signin", &opt.actions, &error)) << error;
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    auto script = SimBluetooth::DefaultScript();
    engine::sim::SimDevice silent;
    silent.uuid = kSilent;
    silent.name = "QUORIN SIM SILENT";
    silent.serviceBits = 16;
    silent.hangsOnConnect = true;
    script.devices.push_back(silent);
    engine::sim::SimDevice paired = silent;
    paired.uuid = kPaired;
    paired.name = "QUORIN SIM PAIRED";
    paired.hangsOnConnect = false;
    paired.refuseReason = 14;
    script.devices.push_back(paired);
    SimBluetooth::Install(script);
    hadPermissions = engine::PluginRegistry::Has(engine::SimPermissions::kClassName);
    engine::SimPermissions::Install();
    engine::SimPermissions::SetGranted("android.permission.ACCESS_FINE_LOCATION", true);
    if (!BLEBridge::manager) {
      hubObject = engine::GameObject::Create("BLEBridge");
      hubObject->DontDestroyOnLoad();
      hubObject->AddComponent<BLEBridge>();
    }
    loop().RunFrames(2);
  }
  void TearDown() override {
    engine::MainLoop::Reset();
    SimBluetooth::Uninstall();
    // The app's composition installs the permission service once for the process: a fresh
    // one goes back where one was.
    engine::SimPermissions::Uninstall();
    if (hadPermissions) engine::SimPermissions::Install();
    testing::DataDirTest::TearDown();
  }
  bool hadPermissions = false;
  static engine::MainLoop& loop() { return engine::MainLoop::Get(); }

  // Opens the device page from the home page's entry (no device yet: the "connect" button).
  DeviceUI* OpenFromHome() {
    auto* home = HomepageUI::instance;
    if (!home) return nullptr;
    home->SetUIStatusOnce();
    if (!home->noConnectBtn->Click()) return nullptr;
    loop().RunFrames(3);
    return DeviceUI::instance;
  }
  // Taps the slot's row on the overview and waits for the device's row in the search list.
  DeviceSearchItem* SearchFor(DeviceUI* page, BLEType slot, const std::string& uuid) {
    auto* row = page->deviceTypePanelUi->RowOf(slot);
    if (!row || !row->button->Click()) return nullptr;
    DeviceSearchItem* found = nullptr;
    loop().RunUntil([&] { return (found = page->deviceSearchPanelUi->RowOf(uuid)) != nullptr; }, 5);
    return found;
  }

  LocalServices services;
  std::shared_ptr<engine::GameObject> hubObject;
};

TEST_F(AppDevicePagesTest, PairsThreeDevicesFromTheHomeEntryAndPicksThePowerSource) {
  auto* page = OpenFromHome();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(UIManager::instance->IsPage(UIPageType::Device));
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->gameObject()->activeInHierarchy(); }, 5));
  ASSERT_TRUE(page->deviceTypePanelUi->bikeButton->Click());
  auto* hub = BLEBridge::manager;
  EXPECT_EQ(hub->connectMode(), ConnectMode::Bicycle);

  struct Pair {
    BLEType slot;
    const char* uuid;
  };
  for (Pair p : {Pair{BLEType::Fec, kTrainer}, Pair{BLEType::Power, kMeter}, Pair{BLEType::Heart, kStrap}}) {
    SCOPED_TRACE(p.uuid);
    auto* row = SearchFor(page, p.slot, p.uuid);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(hub->pause_re_connect);
    ASSERT_TRUE(row->itemButton->Click());
    ASSERT_TRUE(loop().RunUntil([&] { return !page->deviceSearchPanelUi->gameObject()->activeSelf(); }, 5));
    auto dev = hub->GetDeviceInfoByType(p.slot);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->UUID, p.uuid);
    EXPECT_EQ(dev->connectStatus, 1);
    EXPECT_FALSE(hub->pause_re_connect);
  }
  // Five seconds after the strap connected, the page's report names the heart-rate slot
  // (upload type 5); the hub's own report at the connection itself says "Connect Success".
  auto sawHeart = [&] {
    for (auto& req : services.Logs().Requests())
      if (req.path == "/quorin/event/device/connect" && req.body.find("\"type\":5") != std::string::npos &&
          req.body.find(kStrap) != std::string::npos &&
          req.body.find("\"message\":\"connect Success\"") != std::string::npos)
        return true;
    return false;
  };
  loop().RunFor(4.5);
  EXPECT_FALSE(sawHeart());
  EXPECT_TRUE(loop().RunUntil(sawHeart, 5));
  EXPECT_TRUE(loop().RunUntil([&] { return services.Http().LastRequest("/api/v2/match/device/connect").has_value(); }, 5));

  // Back with a trainer and a power meter: the power-source choice; confirm stays off until a tap.
  ASSERT_TRUE(page->deviceTypePanelUi->backButton->Click());
  loop().RunFrames(2);
  auto* power = page->powerSelectPanel;
  ASSERT_TRUE(power->gameObject()->activeInHierarchy());
  ASSERT_EQ(power->items.size(), 2u);
  EXPECT_FLOAT_EQ(power->items[0].x, -74);
  EXPECT_FLOAT_EQ(power->items[1].x, 74);
  EXPECT_FALSE(power->NextButton->IsInteractable());
  ASSERT_TRUE(power->items[1].button->Click());
  loop().RunFrames(1);
  ASSERT_TRUE(power->NextButton->Click());
  loop().RunFrames(2);
  EXPECT_EQ(hub->defaultPowerDevice, ToInt(BLEType::Power));
  EXPECT_EQ(hub->defaulPowerDeviceUUID, kMeter);
  EXPECT_EQ(BLEBridge::hooks.store.getInt("DefaultPowerDevice", -1), ToInt(BLEType::Power));
  EXPECT_FALSE(UIManager::instance->IsPage(UIPageType::Device));
}

// Every device list's heading, in the rider's language, fits its line under the back button:
// it stands centred and whole rather than running through its box with its start cut off.
TEST_F(AppDevicePagesTest, EveryDeviceListHeadingFitsItsLine) {
  auto* page = OpenFromHome();
  ASSERT_NE(page, nullptr);
  auto* panel = page->deviceSearchPanelUi;
  ASSERT_NE(panel->naviMsg, nullptr);
  const float box = engine::ui::RectTransform::Of(panel->naviMsg->gameObject())->rect().width;
  for (int s = 0; s < kBLETypeCount; ++s) {
    const auto slot = static_cast<BLEType>(s);
    SCOPED_TRACE(DevicePageRules::NaviMsg(slot));
    panel->SetSearchDevice(slot);
    const auto* text = panel->naviMsg->childText;
    EXPECT_NE(text->text, DevicePageRules::NaviMsg(slot));  // the language table's wording
    EXPECT_LE(text->PreferredWidth(), box) << text->text;
    EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(text->gameObject())->anchoredPosition().x, 0);
  }
}

TEST_F(AppDevicePagesTest, ATimedOutConnectShowsTheFailureAndRetrySearchesAgain) {
  auto* page = OpenFromHome();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->gameObject()->activeInHierarchy(); }, 5));
  auto* panel = page->deviceSearchPanelUi;
  auto* row = SearchFor(page, BLEType::Fec, kSilent);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->itemButton->Click());
  loop().RunFrames(2);
  EXPECT_EQ(panel->connectingUUID, kSilent);
  // While it connects, no other row takes taps and only its row spins.
  auto* other = panel->RowOf(kTrainer);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->itemButton->Click());
  EXPECT_TRUE(row->loadingImage->gameObject()->activeSelf());

  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 25));
  EXPECT_GT(loop().UnscaledTime(), 20.0);
  EXPECT_TRUE(panel->connectingUUID.empty());
  EXPECT_EQ(BLEBridge::manager->GetDeviceInfoByType(BLEType::Fec), nullptr);
  EXPECT_EQ(alert->cancelText->text, "Retry");
  EXPECT_EQ(alert->contentText->text, "The device did not connect. Try again; if it keeps failing, upload your device's details and photos so we can support it.");
  ASSERT_TRUE(loop().RunUntil([&] { return services.Logs().LastRequest("/quorin/event/device/fail").has_value(); }, 5));
  auto fail = services.Logs().LastRequest("/quorin/event/device/fail");
  EXPECT_NE(fail->body.find("\"message\":\"time out\""), std::string::npos);
  EXPECT_NE(fail->body.find("QUORIN SIM SILENT"), std::string::npos);

  alert->CancelButtonOnClick();
  loop().RunFrames(1);
  EXPECT_TRUE(panel->Searching());
  EXPECT_EQ(panel->RowCount(), 0);
  EXPECT_TRUE(loop().RunUntil([&] { return panel->RowOf(kTrainer) != nullptr; }, 5));
}

TEST_F(AppDevicePagesTest, ARefusedConnectWithReason14ShowsTheForgetDeviceText) {
  auto* page = OpenFromHome();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->gameObject()->activeInHierarchy(); }, 5));
  auto* row = SearchFor(page, BLEType::Fec, kPaired);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->itemButton->Click());
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 5));
  EXPECT_EQ(alert->contentText->text, "Connection failed: forget this device in the Bluetooth settings, then connect it again");
  ASSERT_TRUE(loop().RunUntil([&] { return services.Logs().LastRequest("/quorin/event/device/fail").has_value(); }, 5));
  auto fail = services.Logs().LastRequest("/quorin/event/device/fail");
  EXPECT_NE(fail->body.find("\"message\":\"error\""), std::string::npos);
}

TEST_F(AppDevicePagesTest, TheStartEntryChecksDevicesAndQuickConnectOpensTheLockedPage) {
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  auto* gc = GameController::manager;
  auto* alert = gc->infoConfirmAlert;
  ASSERT_TRUE(home->startBtn->Click());
  loop().RunFrames(1);
  ASSERT_TRUE(alert->IsShown());
  EXPECT_EQ(alert->contentText->text, "No device is connected: connect a smart trainer, power meter or speed sensor to ride");
  EXPECT_EQ(alert->confirmText->text, "Quick connect");
  EXPECT_EQ(HomeFreeRideState(), FreeRideEntry::None);

  alert->ConfirmButtonOnClick();
  loop().RunFrames(3);
  EXPECT_TRUE(gc->isLockChangeBleConnectMode);
  ASSERT_TRUE(UIManager::instance->IsPage(UIPageType::Device));
  auto* page = DeviceUI::instance;
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->gameObject()->activeInHierarchy(); }, 5));
  // The sport is locked while the rider connects.
  ASSERT_TRUE(page->deviceTypePanelUi->rowerButton->Click());
  EXPECT_EQ(BLEBridge::manager->connectMode(), ConnectMode::Bicycle);
  ASSERT_TRUE(loop().RunUntil([&] { return gc->fullScreenWarningAlert->warningText->text == "The mode cannot be switched now"; }, 5));

  auto* row = SearchFor(page, BLEType::Fec, kTrainer);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->itemButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return BLEBridge::manager->GetConnectionStatusByType(0) == 1; }, 5));
  loop().RunFrames(2);
  ASSERT_TRUE(page->deviceTypePanelUi->backButton->Click());
  loop().RunFrames(2);
  EXPECT_FALSE(gc->isLockChangeBleConnectMode);
  EXPECT_EQ(BLEBridge::manager->defaulPowerDeviceUUID, kTrainer);  // the only source is taken
  EXPECT_FALSE(UIManager::instance->IsPage(UIPageType::Device));

  // With the trainer the check passes at once and the free ride is entered.
  UIManager::instance->ShowPage(UIPageType::HomePage);
  loop().RunFrames(1);
  ASSERT_TRUE(home->startBtn->Click());
  EXPECT_EQ(CheckDeviceBeforeEnter::instance->lastTipKey(), "");
  EXPECT_NE(HomeFreeRideState(), FreeRideEntry::None);
  EXPECT_FALSE(gc->isWatchingMode);
}

TEST_F(AppDevicePagesTest, TheFirstUseGuideFollowsThePagesAndReportsOnce) {
  ASSERT_NE(HomepageUI::instance, nullptr);
  UIManager::instance->ShowPage(UIPageType::SportType);
  loop().RunFrames(1);  // the page wires its buttons at its first frame
  ASSERT_TRUE(HomepageUI::hooks.makeDeviceGuide);
  HomepageUI::hooks.makeDeviceGuide();
  auto* guide = DeviceGuideUI::instance;
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(HomepageUI::hooks.deviceGuideExists());
  EXPECT_EQ(guide->currentstep, 0);
  EXPECT_TRUE(loop().RunUntil([&] { return services.Logs().LastRequest("/quorin/event/DeviceGuideUI/newer").has_value(); }, 5));
  // The rider confirms the bicycle: the device page opens at the slot step, its back button hidden.
  auto* sport = UIManager::instance->GetPage(UIPageType::SportType)->GetComponent<SportTypeUI>();
  ASSERT_NE(sport, nullptr);
  ASSERT_TRUE(sport->bikeBtn->Click());
  ASSERT_TRUE(sport->confirmButton->Press());
  ASSERT_TRUE(loop().RunUntil([&] { return guide->currentstep == 1; }, 5));
  auto* page = DeviceUI::instance;
  ASSERT_NE(page, nullptr);
  loop().RunFrames(3);
  EXPECT_FALSE(page->deviceTypePanelUi->backButton->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(guide->PointerPosition().x, -261);
  EXPECT_FLOAT_EQ(guide->PointerPosition().y, -109);
  // Tapping the trainer slot opens the search: the device step, and the challenge is reported.
  ASSERT_TRUE(page->deviceTypePanelUi->RowOf(BLEType::Fec)->button->Click());
  loop().RunFrames(2);
  EXPECT_EQ(guide->currentstep, 2);
  EXPECT_TRUE(page->deviceTypePanelUi->backButton->gameObject()->activeSelf());
  auto reported = [&] {
    int n = 0;
    for (auto& req : services.Http().Requests())
      if (req.method == "POST" && req.path.starts_with("/api/v2/match/riding/challenge/") && req.path.ends_with("/complete")) ++n;
    return n;
  };
  ASSERT_TRUE(loop().RunUntil([&] { return reported() == 1; }, 5));
  // Skipping now ends the guide without a second report.
  guide->skipStepBtn->onClick.Invoke();
  loop().RunFor(1);
  EXPECT_EQ(DeviceGuideUI::instance, nullptr);
  EXPECT_EQ(reported(), 1);
}

TEST_F(AppDevicePagesTest, ARaceCountsASpeedSensorOnlyWhenItsEventAllowsIt) {
  auto* page = OpenFromHome();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->gameObject()->activeInHierarchy(); }, 5));
  auto* row = SearchFor(page, BLEType::Speed, "5A:00:00:00:00:05");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->itemButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return BLEBridge::manager->GetConnectionStatusByType(ToInt(BLEType::Speed)) == 1; }, 5));
  auto* em = EventManager::Instance();
  ASSERT_NE(em, nullptr);
  auto* check = CheckDeviceBeforeEnter::Ensure();
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    EventInfo event;
    event.allowSpeedDevice = allowed;
    em->selectedInfo = event;
    bool entered = false;
    check->CheckTipConnectTargetDevice(MatchType::Match, [&] { entered = true; });
    EXPECT_EQ(check->lastTipKey().empty(), allowed) << check->lastTipKey();
    if (!allowed) GameController::manager->infoConfirmAlert->Close(GameController::manager->infoConfirmAlert->dialogID);
  }
  em->selectedInfo.reset();
}

TEST_F(AppDevicePagesTest, ASeriesLegCountsASpeedSensorOnlyWhenTheLegAllowsIt) {
  auto* page = OpenFromHome();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->gameObject()->activeInHierarchy(); }, 5));
  auto* series = SeriesManager::Instance();
  ASSERT_NE(series, nullptr);
  auto* check = CheckDeviceBeforeEnter::Ensure();
  auto* alert = GameController::manager->infoConfirmAlert;
  struct Row {
    bool sensor, allowed, enters;
  };
  const Row rows[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("sensor ") + (r.sensor ? "on" : "off") + ", leg allows " + (r.allowed ? "it" : "none"));
    if (r.sensor && BLEBridge::manager->GetConnectionStatusByType(ToInt(BLEType::Speed)) != 1) {
      auto* row = SearchFor(page, BLEType::Speed, "5A:00:00:00:00:05");
      ASSERT_NE(row, nullptr);
      ASSERT_TRUE(row->itemButton->Click());
      ASSERT_TRUE(loop().RunUntil([&] { return BLEBridge::manager->GetConnectionStatusByType(ToInt(BLEType::Speed)) == 1; }, 5));
    }
    auto leg = std::make_shared<api::SeriesEventInfo>();
    leg->allow_speed_device = r.allowed;
    series->selectedSeriesEventInfo = leg;
    bool entered = false;
    check->CheckTipConnectTargetDevice(MatchType::Competition, [&] { entered = true; });
    EXPECT_EQ(entered, r.enters);
    EXPECT_EQ(check->lastTipKey().empty(), r.enters) << check->lastTipKey();
    if (!r.enters) alert->Close(alert->dialogID);
  }
  series->selectedSeriesEventInfo.reset();
}

// The in-ride device page is the data menu's equipment tab and shows the ride's live values.
// The device page is a page: opened from the home page's entry, its ground covers the home
// page, whose banner a person no longer sees under it.
TEST_F(AppDevicePagesTest, TheDevicePageCoversTheHomePagesBanner) {
  std::string error;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  engine::GameObject* banner = home->gameObject()->FindDeep("ActivityBannerContanier");
  ASSERT_NE(banner, nullptr);
  engine::GameObject* slides = banner->FindDeep("container");
  ASSERT_TRUE(loop().RunUntil([&] { return slides && slides->activeInHierarchy(); }, 10));
  loop().RunFor(1);
  const engine::Rect r = engine::ui::RectTransform::WorldRectOf(banner), screen = engine::ui::Canvas::ScreenRect();
  auto shot = [&] {
    loop().RunFrames(2);
    return engine::ScreenCapture::CaptureScreenshotAsImage();
  };
  const engine::Image before = shot();
  ASSERT_NE(OpenFromHome(), nullptr);
  loop().RunFor(1);
  const engine::Image after = shot();
  ASSERT_EQ(before.width(), after.width());
  const float sx = static_cast<float>(before.width()) / screen.width, sy = static_cast<float>(before.height()) / screen.height;
  const engine::Color32 ground{27, 30, 39, 255};
  auto near = [](engine::Color32 a, engine::Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24; };
  // The banner's own pixels (those that are not the page ground's colour) before, and how
  // many of them the screen still shows with the device page open.
  int bannerPixels = 0, stillSeen = 0;
  for (float y = r.y + 4; y < r.y + r.height - 4; y += 6)
    for (float x = r.x + 4; x < r.x + r.width - 4; x += 6) {
      const int px = static_cast<int>((x - screen.x) * sx), py = static_cast<int>((screen.y + screen.height - y) * sy);
      if (px < 0 || py < 0 || px >= before.width() || py >= before.height()) continue;
      const engine::Color32 a = before.GetPixel(px, py);
      if (near(a, ground)) continue;
      ++bannerPixels;
      stillSeen += after.GetPixel(px, py) == a;
    }
  ASSERT_GT(bannerPixels, 500);
  EXPECT_LT(stillSeen * 20, bannerPixels) << stillSeen << " of " << bannerPixels << " banner pixels still seen";
}

TEST(AppInRideDevicePageTest, TheEquipmentTabShowsLiveValues) {
  testing::TempDataDir dir;
  const bool hadPermissions = engine::PluginRegistry::Has(engine::SimPermissions::kClassName);
  engine::SimPermissions::Install();
  engine::SimPermissions::SetGranted("android.permission.ACCESS_FINE_LOCATION", true);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.1; finish");
  opt.rider = {RiderStep{0, 240, 90, 150}};
  std::string trainer, strap;
  int trainerOutput = -1;
  bool tabOpened = false;
  opt.eachSecond = [&](int second) {
    if (second != 3 || !TrainingDataUI::instance) return;
    TrainingDataUI::instance->Open(TrainingDataUIType::EquipmentUI);
    engine::MainLoop::Get().RunFrames(3);
    auto* page = GameDeviceUI::instance;
    if (!page || !page->gameObject()->activeInHierarchy()) return;
    tabOpened = page->deviceTypePanelUi->gameObject()->activeInHierarchy();
    if (auto* row = page->deviceTypePanelUi->RowOf(BLEType::Fec)) trainer = row->valueText->text;
    trainerOutput = SimBluetooth::Instance()->OutputPower(kTrainer);
    if (auto* row = page->deviceTypePanelUi->RowOf(BLEType::Heart)) strap = row->valueText->text;
    TrainingDataUI::instance->Close();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(tabOpened);
  // The trainer's own output in the ride's resistance (it follows the road, so it is read from
  // the simulated trainer, allowing for the notification in between).
  ASSERT_TRUE(trainer.ends_with("W")) << trainer;
  int shown = std::stoi(trainer);
  EXPECT_GT(shown, 100);
  EXPECT_NEAR(shown, trainerOutput, 15);
  EXPECT_EQ(strap, "150 bpm");
  engine::MainLoop::Reset();
  engine::SimPermissions::Uninstall();
  if (hadPermissions) engine::SimPermissions::Install();
}

// In a free ride on the maker's energy-generating trainer the display shows its pedal analysis
// and energy state, the power-limit indicator follows the ride's own checker, and the drag-level
// pop-up waits on the root object.
TEST(AppInRideDeviceWidgetsTest, TheRideShowsPedalAnalysisAndTheLimitIndicator) {
  testing::TempDataDir dir;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.1; finish");
  opt.rider = {RiderStep{0, 200, 90, 140}};
  opt.pageProtocolTrainer = true;
  bool analysis = false, unusedShown = true, generatingShown = false, popupOnRoot = false, effect = false;
  std::string left, right, smooth;
  bool limitIcon = true, lockTip = false, levelsShown = false;
  std::string lockSprite;
  opt.eachSecond = [&](int second) {
    if (second != 4) return;
    auto& loop = engine::MainLoop::Get();
    // The trainer becomes the power source and says it generates electricity (its pedal page);
    // the rider wears its dressing.
    PowerSelectPanel::SetDefaultPowerDevice(BLEType::Fec);
    engine::sim::SimPageDevice trainerPage;
    trainerPage.enabled = true;
    auto page = engine::sim::SimPageProtocol::Reply(trainerPage, {0x80, 0xF2, 0x01, 0xF2, 0x12});
    if (page.size() > 21) page[21] = 2;
    SimBluetooth::Instance()->SendPage(kTrainer, page);
    sync_messages::UserDressInfo* dress = nullptr;
    if (BikeManager::manager && BikeManager::manager->primaryBike) {
      dress = &BikeManager::manager->primaryBike->userInfo.dressInfo;
      dress->rid = "F_VornaE_01";
      dress->visible = true;
    }
    loop.RunFor(0.6);  // one refresh
    effect = dress && dress->effectPlay;
    if (auto* ui = VornaPowerDataUI::instance) {
      analysis = ui->dataObj->activeInHierarchy();
      left = ui->leftBalanceText->text;
      right = ui->rightBalanceText->text;
      smooth = ui->leftCadenceSmoothText->text;
      unusedShown = ui->UnusedelectricEnergyObj->activeInHierarchy();
      generatingShown = ui->electricEnergyObj->activeInHierarchy();
    }
    if (auto* popup = ShowDeviceDataUI::instance; popup && GameController::manager)
      popupOnRoot = popup->gameObject()->parent() == GameController::manager->gameObject();
    auto* limits = BikeManager::manager ? BikeManager::manager->limitChecker.get() : nullptr;
    auto* indicator = LimitCheckerUI::instance;
    if (!limits || !indicator) return;
    limitIcon = indicator->limitCheckImage->gameObject()->activeInHierarchy();
    // A lock of the ride's checker shows on the indicator in the next frame.
    limits->isLockStatus = true;
    limits->lockPowerTime = 600;
    loop.RunFrames(1);
    lockTip = indicator->limitCheck->activeInHierarchy();
    lockSprite = indicator->limitCheckImage->sprite;
    // The tip's improve button opens the rider-level page over the ride.
    if (indicator->improveLevel->Press()) {
      loop.RunFrames(1);
      auto* levels = engine::GameObject::FindObject("RiderLevelsUI");
      levelsShown = levels && levels->activeInHierarchy() && levels->GetComponent<RiderLevelsUI>();
    }
    limits->isLockStatus = false;
    limits->lockPowerTime = 0;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(analysis);
  // The balance comes from the power meter (even), the smoothness from the trainer's page, which
  // has none.
  EXPECT_EQ(right, "50%");
  EXPECT_EQ(left, "50%");
  EXPECT_EQ(smooth, "--");
  EXPECT_TRUE(generatingShown);
  EXPECT_FALSE(unusedShown);
  EXPECT_TRUE(effect);
  EXPECT_TRUE(popupOnRoot);
  EXPECT_FALSE(limitIcon);  // 200 W is under every limit
  EXPECT_TRUE(lockTip);
  EXPECT_EQ(lockSprite, "limit_locked");
  EXPECT_TRUE(levelsShown);
  engine::MainLoop::Reset();
}

// A trainer reporting its drag level, paired during a free ride: after the silent baseline a
// change shows the rider's gear.
TEST(AppInRideDeviceWidgetsTest, ADragLevelChangeShowsTheGearInAFreeRide) {
  testing::TempDataDir dir;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.3; finish");
  opt.rider = {RiderStep{0, 180, 85, 130}};
  constexpr const char* kDrag = "5A:00:00:00:00:0D";
  opt.simDevices = [](engine::sim::SimBluetoothScript& script) {
    engine::sim::SimDevice drag;
    drag.uuid = kDrag;
    drag.name = "DRAG TRAINER";
    drag.model = 84;
    drag.serviceBits = 16;
    drag.profiles = {engine::sim::SimProfile::IndoorBike};
    drag.dragLevel = 30;
    script.devices.push_back(drag);
  };
  bool paired = false, shown = false, silentBaseline = true;
  std::string name, output, gearText;
  // The pop-up on the screen (a plate 260 x 90 whose middle stands 300 above the screen's):
  // the gear read-out's lime edge and the white level drawn there.
  std::string error;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  auto popupPixels = [](int* lime, int* white) {
    engine::Image img = engine::ScreenCapture::CaptureScreenshotAsImage();
    *lime = *white = 0;
    for (int y = 195; y < 285; ++y)
      for (int x = 830; x < 1090; ++x) {
        engine::Color32 c = img.GetPixel(x, y);
        *lime += c.g > 200 && c.r > 140 && c.b < 110;
        *white += c.r > 235 && c.g > 235 && c.b > 235;
      }
  };
  int limeBefore = -1, limeShown = 0, whiteShown = 0, whiteBefore = 0;
  opt.eachSecond = [&](int second) {
    auto& loop = engine::MainLoop::Get();
    auto* hub = BLEBridge::manager;
    auto* popup = ShowDeviceDataUI::instance;
    if (!hub || !popup) return;
    if (second == 1) {
      hub->StartScan(ToInt(BLEType::SpinningBike));
      loop.RunFor(1.5);
      for (auto& info : hub->ListSearchable(ToInt(BLEType::SpinningBike)))
        if (info.uuid == kDrag) hub->Connect(BLEType::SpinningBike, info);
      hub->StopScan();
      paired = loop.RunUntil([&] { return hub->GetConnectionStatusByType(ToInt(BLEType::SpinningBike)) == 1; }, 5);
    }
    if (second > 1 && second < 8 && popup->shouDataGO->activeSelf()) silentBaseline = false;
    if (second == 14) {
      popupPixels(&limeBefore, &whiteBefore);
      engine::sim::SimBluetooth::Instance()->SetDragLevel(kDrag, 40);
      shown = loop.RunUntil([&] { return popup->shouDataGO->activeSelf(); }, 5);
      popupPixels(&limeShown, &whiteShown);
      name = popup->nameText->text;
      output = popup->outputText->text;
      gearText = I18N::GetText("Gear");
      if (gearText.empty()) gearText = "Gear";
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(paired);
  EXPECT_TRUE(silentBaseline);
  ASSERT_TRUE(shown);
  EXPECT_EQ(output, "L12");  // ceil(40 x 0.3)
  EXPECT_EQ(name, gearText);
  EXPECT_GT(limeShown, limeBefore + 100) << "the gear plate's edge drawn";
  EXPECT_GT(whiteShown, whiteBefore + 40) << "its texts drawn";
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
