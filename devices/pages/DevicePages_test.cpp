/*
 * Drives the device pages from rule functions up to whole pages over a simulated Bluetooth
 * plug-in. The rule tests are tables of inputs and expected results. The page tests share a
 * fixture that installs the simulation, then builds the hub, then the page, and subclasses add
 * devices, dialogs or a network trainer to it. Time moves only when a test runs the main loop, so
 * waits such as 3.5 s are simulated frames. Hooks, the current device table and the saved choices
 * are static, so the tests that set them also put them back.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "foundation/UtilColor.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "devices/pages/DevicePageRules.h"
#include "devices/pages/DeviceSearchItem.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "foundation/widgets/TextEffects.h"
#include "devices/pages/DeviceUI.h"
#include "devices/pages/HomeConnectedDeviceItem.h"
#include "devices/pages/DeviceBrandList.h"
#include "devices/pages/DeviceTypeItem.h"
#include "devices/vrel/VrelManager.h"
#include "devices/network/WahooNetManager.h"
#include "engine/plugins/mdns/SimMDNS.h"
#include "testing/NetworkTrainer.h"
#include "devices/pages/LimitCheckerUI.h"
#include "devices/pages/ShowDeviceDataUI.h"
#include "devices/pages/VornaPowerDataUI.h"
#include "devices/control/LimitChecker.h"
#include "shell/I18N.h"
#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/render/LayoutCheck.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include <cmath>
#include "foundation/InfoConfirmAlert.h"
#include "foundation/LargeInfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/HubMessages.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::sim::SimBluetooth;

// The pairs -45/-46 and -89/-90 stand on either side of the two limits, so moving a limit by one
// dBm fails a row.
TEST(DevicePageRulesTest, SignalBands) {
  struct Case {
    int rssi, picture;
  } cases[] = {{0, 2}, {-45, 2}, {-46, 1}, {-89, 1}, {-90, 0}, {-127, 0}};
  for (auto c : cases) EXPECT_EQ(DevicePageRules::SignalIndex(c.rssi), c.picture) << c.rssi;
}

// The first four rows show that models 81 and 83 decide by themselves, in or out of the home page.
// The rows named BIKE with model 0 then switch one condition at a time, and the rider is asked
// only when none of them stands in the way.
TEST(DevicePageRulesTest, FlywheelKindOfAConnectedSpinningBike) {
  struct Case {
    int model;
    const char* name;
    bool power, net, home, homeScene;
    std::optional<DeviceFlywheel> set;
    bool ask;
  } cases[] = {
      {81, "BIKE", false, false, true, true, DeviceFlywheel::DeadFly, false},
      {81, "BIKE", true, false, false, false, DeviceFlywheel::DeadFly, false},
      {83, "BIKE", false, false, true, true, DeviceFlywheel::LiveFly, false},
      {83, "BIKE", false, false, false, false, DeviceFlywheel::LiveFly, false},
      {0, "MERACH-S01", false, false, true, true, DeviceFlywheel::DeadFly, false},
      {0, "MERACH-S01", false, false, false, false, std::nullopt, false},  // in a ride: kept
      {0, "BIKE", true, false, true, true, std::nullopt, false},           // measures power
      {0, "BIKE", false, true, true, true, std::nullopt, false},           // network trainer
      {0, "BIKE", false, false, true, true, std::nullopt, true},           // the rider chooses
      {0, "BIKE", false, false, true, false, std::nullopt, false},         // home page, not home scene
      {0, "BIKE", false, false, false, false, std::nullopt, false},        // in a ride
  };
  for (auto& c : cases) {
    auto d = DevicePageRules::Flywheel(c.model, c.name, c.power, c.net, c.home, c.homeScene);
    EXPECT_EQ(d.set, c.set) << c.model << " " << c.name << " home " << c.home;
    EXPECT_EQ(d.askRider, c.ask) << c.model << " " << c.name << " home " << c.home;
  }
}

TEST(DevicePageRulesTest, SlotValues) {
  struct Case {
    BLEType slot;
    float power, speed, cadence, heart;
    int speedCadenceBit;
    bool ftmsSpeed, supportPower;
    const char* shown;
  } cases[] = {
      {BLEType::Fec, 201.6f, 0, 0, 0, 0, false, false, "202 W"},
      {BLEType::Power, -3, 0, 0, 0, 0, false, false, "0 W"},
      {BLEType::Speed, 0, 10, 0, 0, 0, false, false, "74 KM/H"},  // 10 rev/s x 2.05 m x 3.6 = 73.8
      {BLEType::Speed, 0, 31.4f, 0, 0, 0, true, false, "31 KM/H"},
      {BLEType::Speed, 0, 10, 0, 0, 2, false, false, "CADENCE MODE"},
      {BLEType::Cadence, 0, 0, 88.5f, 0, 1, false, false, "SPEED MODE"},
      {BLEType::Cadence, 0, 0, 88.4f, 0, 3, false, false, "88 RPM"},
      {BLEType::Heart, 0, 0, 0, 141, 0, false, false, "141 BPM"},
      {BLEType::SpinningBike, 150, 0, 70, 0, 0, false, true, "150 W"},
      {BLEType::SpinningBike, 150, 0, 70, 0, 1, false, false, "SPEED MODE"},
      {BLEType::SpinningBike, 150, 0, 70, 0, 0, false, false, "70 RPM"},
  };
  for (auto& c : cases) {
    // A new status for each row, so no field of the row before can leak into the next reading.
    DeviceStatus dev;
    dev.SetPower(c.power);
    dev.SetSpeed(c.speed);
    dev.SetCadence(c.cadence);
    dev.SetHeart(c.heart);
    dev.speedCadenceBit = c.speedCadenceBit;
    dev.FTMS_SupportSpeedData = c.ftmsSpeed;
    dev.supportPower = c.supportPower;
    // No unit mapper is passed, so the unit keys themselves appear after the space, as in "202 W".
    EXPECT_EQ(DevicePageRules::SlotValue(c.slot, dev), c.shown) << ToInt(c.slot) << " " << c.shown;
  }
  DeviceStatus stale;  // nothing reported yet: -1 reads as 0
  EXPECT_EQ(DevicePageRules::SlotValue(BLEType::Heart, stale), "0 BPM");
}

// Follows one tile through a link that works and one that is lost, then asks the static Value for
// texts without a tile.
TEST(HomeDeviceTileTest, NamesAndValuesByLink) {
  auto tile = engine::GameObject::Create("tile");
  DeviceStatus belt;
  belt.Name = "BELT";
  belt.SetHeart(72);
  belt.connectStatus = 1;
  auto* item = HomeConnectedDeviceItem::Fill(tile.get(), BLEType::Heart, belt);
  EXPECT_EQ(item->valueText->text, "72 BPM");
  EXPECT_EQ(item->nameText->text, "HEART RATE BELT");
  belt.connectStatus = 2;
  // The same item is filled again, so both texts and the colour must be replaced and nothing of
  // the connected state may stay.
  item->SetContent(BLEType::Heart, belt);
  EXPECT_EQ(item->valueText->text, "--");
  EXPECT_EQ(item->nameText->text, "NO SIGNAL");
  EXPECT_FLOAT_EQ(item->nameText->color.b, 0x14 / 255.0f);  // "#FFDB14"
  DeviceStatus sensor;
  sensor.SetSpeed(10);
  EXPECT_EQ(HomeConnectedDeviceItem::Value(BLEType::Speed, sensor), "74 KM/H");
  sensor.speedCadenceBit = 2;
  // The home tile differs from the overview's row here: a sensor set to cadence gives the speed
  // tile an empty text, where SlotValue gives "CADENCE MODE".
  EXPECT_EQ(HomeConnectedDeviceItem::Value(BLEType::Speed, sensor), "");
  DeviceStatus spin;
  spin.SetCadence(61.6f);
  EXPECT_EQ(HomeConnectedDeviceItem::Value(BLEType::SpinningBike, spin), "62 RPM");
  // The flag starts false, so a true afterwards can only come from Value. For the rower it is the
  // flag that is checked, not the returned text.
  bool keep = false;
  HomeConnectedDeviceItem::Value(BLEType::Rower, spin, &keep);
  EXPECT_TRUE(keep);
}

// Drawn in the side menu, a trainer's long name keeps to its two lines, clear of the picture
// above it and the value under it.
class HomeDeviceTileDrawnTest : public engine::render::test::RenderTest {};

TEST_F(HomeDeviceTileDrawnTest, ALongNameKeepsToItsBandOfTheTile) {
  engine::GameObject* canvas = MakeCanvas("Menu");
  DeviceStatus trainer;
  trainer.Name = "QUORIN SIM TRAINER";
  trainer.connectStatus = 1;
  // The tile is 100 by 100 units and the name has three words, long enough to need wrapping at
  // that width.
  auto* item = HomeConnectedDeviceItem::Fill(MakeRect(canvas, "tile", {0, 0}, {100, 100}), BLEType::Fec, trainer);
  EXPECT_EQ(item->valueText->text, "0 W");
  using Kind = engine::render::LayoutFinding::Kind;
  // Only overflow and overlap findings fail the test; other kinds of finding are let through.
  for (const auto& f : engine::render::LayoutCheck::Run())
    EXPECT_TRUE(f.kind != Kind::TextOverflow && f.kind != Kind::Overlap) << f.Describe();
}

// Checks the two halves of the device check apart from any page: which slots satisfy a mode, and
// which tip is shown. In a competition on a bicycle the speed flag adds the Speed slot and changes
// the tip from POWER to FECORORSPEED.
TEST(DeviceCheckRulesTest, RequirementsAndTipKeys) {
  using B = BLEType;
  struct Case {
    MatchType mode;
    ConnectMode machine;
    bool allowSpeed;
    std::vector<BLEType> slots;
    const char* key;
  } cases[] = {
      {MatchType::FreeRide, ConnectMode::Bicycle, false, {B::Fec, B::Power, B::Speed}, "TIP CONNECT FECORORSPEED"},
      {MatchType::FreeRide, ConnectMode::SpinningBike, false, {B::Cadence, B::Power, B::SpinningBike},
       "TIP CONNECT SPINNINGBIKEORCADENCE"},
      {MatchType::Workout, ConnectMode::Rower, false, {B::Rower}, "TIP CONNECT ROWER"},
      {MatchType::Competition, ConnectMode::Bicycle, true, {B::Fec, B::Power, B::Speed, B::SpinningBike},
       "TIP CONNECT FECORORSPEED"},
      {MatchType::Competition, ConnectMode::Bicycle, false, {B::Fec, B::Power, B::SpinningBike}, "TIP CONNECT POWER"},
      {MatchType::Match, ConnectMode::SpinningBike, false, {B::Fec, B::Power, B::SpinningBike},
       "TIP CONNECT SPINNINGBIKE"},
      {MatchType::MusicWorkout, ConnectMode::Bicycle, false, {B::Cadence, B::SpinningBike}, "TIP CONNECT CADENCE"},
      {MatchType::MusicMatch, ConnectMode::SpinningBike, false, {B::Cadence, B::SpinningBike},
       "TIP CONNECT SPINNINGBIKEORCADENCE"},
  };
  for (auto& c : cases) {
    auto r = CheckDeviceBeforeEnter::RequirementOf(c.mode, c.machine, c.allowSpeed);
    // The slot lists are compared as vectors, so their order counts as well as their content.
    EXPECT_EQ(r.slots, c.slots) << static_cast<int>(c.mode);
    EXPECT_EQ(r.key, c.key) << static_cast<int>(c.mode);
  }
  auto bike = CheckDeviceBeforeEnter::RequirementOf(MatchType::FreeRide, ConnectMode::Bicycle, false);
  // The last two arguments are "in game" and "has a device". In game the key gets the INGAME
  // prefix; outside a game it gets NO without a device and no prefix with one.
  EXPECT_EQ(CheckDeviceBeforeEnter::TipKey(bike, ConnectMode::Bicycle, true, false), "INGAME TIP CONNECT FECORORSPEED");
  EXPECT_EQ(CheckDeviceBeforeEnter::TipKey(bike, ConnectMode::Bicycle, false, false), "NO TIP CONNECT FECORORSPEED");
  EXPECT_EQ(CheckDeviceBeforeEnter::TipKey(bike, ConnectMode::Bicycle, false, true), "TIP CONNECT FECORORSPEED");
  // The rower's tip has one form, so the loops below run through the four combinations and expect
  // the same key.
  auto rower = CheckDeviceBeforeEnter::RequirementOf(MatchType::FreeRow, ConnectMode::Rower, false);
  for (bool inGame : {false, true})
    for (bool have : {false, true})
      EXPECT_EQ(CheckDeviceBeforeEnter::TipKey(rower, ConnectMode::Rower, inGame, have), "TIP CONNECT ROWER");
}

// The home device page over the real hub and the simulated Bluetooth plug-in.
class DevicePageTest : public testing::DataDirTest {
 protected:
  // The order matters: the simulated Bluetooth and the location permission are in place before the
  // hub exists, and the hub runs two frames before the page is built on it. Another two frames let
  // the page's own start-up run before a test touches its panels.
  void SetUp() override {
    testing::DataDirTest::SetUp();
    BLEBridge::hooks = BLEBridgeHooks{};
    auto script = SimBluetooth::DefaultScript();
    // One meter with both a power and a speed/cadence profile. It gives the sharing tests a device
    // that fits several slots at once.
    engine::sim::SimDevice corvel;
    corvel.uuid = "5A:00:00:00:00:0C";
    corvel.name = "corvel meter";
    corvel.serviceBits = 2 | 4;
    corvel.profiles = {engine::sim::SimProfile::CyclingPower, engine::sim::SimProfile::SpeedCadence};
    script.devices.push_back(corvel);
    // Subclasses change the script here, after the default devices and the meter were added and
    // before it is installed. A subclass that clears the list therefore removes the meter too.
    Customize(script);
    SimBluetooth::Install(script);
    engine::SimPermissions::Install();
    engine::SimPermissions::SetGranted("android.permission.ACCESS_FINE_LOCATION", true);
    // The log's events are collected as "category/name body" strings in a member, so tests can
    // compare the last one.
    DeviceLog::Install({.privacyAgreed = [] { return true; },
                        .sendEvent = [this](const std::string& c, const std::string& n, const std::string& b) {
                          events.push_back(c + "/" + n + " " + b);
                        },
                        .postLog = {}});
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    hubObject = engine::GameObject::Create("BLEBridge");
    hub = hubObject->AddComponent<BLEBridge>();
    loop().RunFrames(2);
    page = DeviceUI::Build(canvas.get());
    loop().RunFrames(2);
    panel = page->deviceSearchPanelUi;
  }
  void TearDown() override {
    // The loop goes first, so no frame can run the pages against a simulation that has been
    // removed.
    engine::MainLoop::Reset();
    SimBluetooth::Uninstall();
    engine::SimPermissions::Uninstall();
    // The installed sink captured this fixture's address; replacing it keeps a later event from
    // reaching a destroyed object.
    DeviceLog::Install({});
    BLEBridge::hooks = BLEBridgeHooks{};
    testing::DataDirTest::TearDown();
  }
  virtual void Customize(engine::sim::SimBluetoothScript&) {}
  static engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  // The panel is made visible first and then given its slot, the order the tests keep for the
  // in-ride page as well.
  void Search(BLEType slot) {
    page->ShowPage(DevicePageType::Search);
    panel->SetSearchDevice(slot);
  }
  // Goes the rider's way: search, wait for the row, tap it, wait for the panel to close. The
  // result is null when the row is missing or the slot stayed empty, so callers assert on it.
  std::shared_ptr<DeviceStatus> Connect(BLEType slot, const std::string& uuid) {
    Search(slot);
    // The scan begins two seconds after the search, which leaves 1.5 s for the device to be found.
    loop().RunFor(3.5);
    auto* row = panel->RowOf(uuid);
    EXPECT_NE(row, nullptr) << uuid;
    // The expectation above only records the failure; without this return the tap below would go
    // through a null row.
    if (!row) return nullptr;
    row->itemButton->onClick.Invoke();
    // The panel hides itself once the slot is filled. The wait gives up after 5 s, and the lookup
    // below then tells whether a device arrived.
    loop().RunUntil([&] { return !panel->gameObject()->activeSelf(); }, 5);
    return hub->GetDeviceInfoByType(slot);
  }

  std::vector<std::string> events;
  std::shared_ptr<engine::GameObject> canvas, hubObject;
  BLEBridge* hub = nullptr;
  DeviceUI* page = nullptr;
  DeviceSearchPanelUI* panel = nullptr;
};

TEST_F(DevicePageTest, TheDiscoveryReportGivesOneRowPerDeviceAndSkipsShortEntries) {
  Search(BLEType::Fec);
  // The search is logged at once with the number of its slot, before the scan starts.
  EXPECT_EQ(events.back(), "device/search/ble {\"type\":1}");
  // While a search runs, the hub's automatic reconnecting is held back.
  EXPECT_TRUE(hub->pause_re_connect);
  // The scan itself has not started; the report is filled by hand.
  hub->devicesString =
      "AA:01,TRAINER ONE,22,0,0,-40,16,2,1,2,89;"   // model 22, hardware 2: " V2"
      "AA:02,TRAINER TWO,22,0,0,-60,16,1,1,2,89;"   // hardware 1: no suffix
      "AA:03,SHORT,0,0,0,-60,16,1,1,2;"             // ten fields: skipped
      "AA:04,HEART ONLY,0,0,0,-95,8,1,1,2,89;"      // cannot serve the trainer slot
      "AA:01,TRAINER ONE,22,0,0,-95,16,2,1,2,89;";  // the same device again: its row is refreshed
  loop().RunFrames(1);
  // With no scan running, the rows counted below can come only from the text set by hand.
  EXPECT_FALSE(SimBluetooth::Instance()->IsScanning());
  // Five entries give two rows: one has too few fields, one cannot serve the slot, and the last
  // repeats a device already listed.
  EXPECT_EQ(panel->RowCount(), 2);
  auto* one = panel->RowOf("AA:01");
  auto* two = panel->RowOf("AA:02");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(panel->RowOf("AA:03"), nullptr);
  EXPECT_EQ(panel->RowOf("AA:04"), nullptr);
  EXPECT_TRUE(one->modelText->text.ends_with(" V2"));
  EXPECT_FALSE(two->modelText->text.ends_with(" V2"));
  // The repeated entry reports -95, below -89, so the picture falls from 2 to 0. The other
  // device's -60 lies in the medium band.
  EXPECT_EQ(one->signalIndex, 0);  // the later entry's signal
  EXPECT_EQ(two->signalIndex, 1);
  EXPECT_EQ(hub->GetBleVersion("AA:02"), "1,0.102");  // firmware 1.2 reads (1 * 100 + 2) / 1000
  // An empty report adds nothing; the scan starts two seconds after the search.
  hub->devicesString.clear();
  loop().RunFrames(1);
  EXPECT_EQ(panel->RowCount(), 2);
  // So far only a few frames have passed since the search, so 2.1 s more is what carries it over
  // the two-second delay.
  loop().RunFor(2.1);
  EXPECT_TRUE(SimBluetooth::Instance()->IsScanning());
}

// The slot's headline: a short one stands centred and still; a longer one starts with its left
// edge at the box's left edge, runs left 2 units a step and comes back in from the right, and
// nothing of it is drawn outside its box.
TEST_F(DevicePageTest, TheHeadlineStandsCentredWhenItFitsAndRunsThroughItsBoxWhenLonger) {
  // The renderer below has the same size, which lets the test use a world x as a pixel column. The
  // size is global, so the end of the test sets it back.
  engine::ui::Canvas::SetScreenSize(1280, 720);
  engine::render::Renderer renderer(1280, 720);
  struct Case {
    BLEType slot;
    bool runs;
  };
  // One text that fits its box and two that are longer, on the same panel one after another, so
  // each search must also reset the position the previous text ran to.
  for (Case c : {Case{BLEType::SpinningBike, false}, Case{BLEType::Power, true}, Case{BLEType::Heart, true}}) {
    SCOPED_TRACE(static_cast<int>(c.slot));
    Search(c.slot);
    SlideLeftText* head = panel->naviMsg;
    ASSERT_NE(head, nullptr);
    auto* text = engine::ui::RectTransform::Of(head->childText->gameObject());
    const float box = engine::ui::RectTransform::Of(head->gameObject())->rect().width;
    const float wide = head->childText->PreferredWidth();
    EXPECT_EQ(head->childText->text, DevicePageRules::NaviMsg(c.slot));
    EXPECT_EQ(wide > box, c.runs);
    // The text is placed by its centre. With a text 500 wide in a box of 300, aligned left edges
    // mean x = (500 - 300) / 2 = 100, and the first step of 2 makes it 98.
    const float x0 = text->anchoredPosition().x;
    // Its left edge at the box's left edge, and the first step at once.
    EXPECT_FLOAT_EQ(x0, c.runs ? (wide - box) * 0.5f - 2 : 0);
    loop().RunFrames(30);
    const float x1 = text->anchoredPosition().x;
    if (!c.runs) {
      EXPECT_FLOAT_EQ(x1, 0);
      continue;
    }
    // Thirty frames must carry the text more than 30 units to the left, so a text that stops after
    // its first step fails here.
    EXPECT_LT(x1, x0 - 30);
    EXPECT_EQ(std::fmod(x0 - x1, 2.0f), 0);  // whole steps of 2 units
    // Drawn: ink inside the box; left and right of it the frame is as without the text.
    const engine::Rect r = engine::ui::RectTransform::Of(head->gameObject())->WorldRect();
    // The frame is drawn with the text and again without it. Where the two pictures differ, the
    // text left ink, whatever the background looks like.
    renderer.DrawFrame();
    engine::Image with = renderer.FrameImage();
    head->childText->gameObject()->SetActive(false);
    renderer.DrawFrame();
    engine::Image without = renderer.FrameImage();
    head->childText->gameObject()->SetActive(true);
    // World y grows upwards while image rows count from the top, so the middle of the box is
    // flipped: a middle at 620 is row 720 - 620 = 100.
    const int y = 720 - static_cast<int>(r.y + r.height * 0.5f);
    int inside = 0, outside = 0;
    for (int x = 0; x < 1280; ++x) {
      const bool differs = !(with.GetPixel(x, y) == without.GetPixel(x, y));
      const auto ux = static_cast<float>(x);
      // One unit on each side of both edges is counted neither as inside nor as outside, since an
      // edge can fall within a pixel.
      if (ux > r.x + 1 && ux < r.x + r.width - 1) inside += differs;
      else if (ux < r.x - 1 || ux > r.x + r.width + 1) outside += differs;
    }
    // The ink inside must be more than zero; otherwise a text that was not drawn at all would pass
    // the check for ink outside.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // Beyond its own width it comes back in from the right.
    loop().RunUntil([&] { return text->anchoredPosition().x > x1; }, 30);
    EXPECT_LE(text->anchoredPosition().x, wide);
    // After the jump the text stands at most 4 units short of its own width, so it really enters
    // from the right and does not appear in the middle.
    EXPECT_GT(text->anchoredPosition().x, wide - 4);
  }
  engine::ui::Canvas::SetScreenSize(1920, 1080);
}

// A found device's name longer than its box pauses 1 s, then slides left 10 units a second
// whatever the frame rate, until its end shows; a name that fits stays put.
TEST_F(DevicePageTest, ALongDeviceNameSlidesAtTenUnitsASecondAtAnyFrameRate) {
  Search(BLEType::Fec);
  struct Case {
    // Each case gives a name, a frame length and the place expected after three seconds.
    const char* name;
    double frame;
    float after3s;  // x after 1 s of pause and 2 s of sliding
  };
  // The short name must not move. The long one slides for two seconds at 10 units a second, which
  // gives -20 at 30 and at 120 frames a second alike.
  for (Case c : {Case{"KICKR", 1.0 / 30, 0}, Case{"KICKR CORE 5A0C SMART TRAINER WITH CLIMB AND HEADWIND", 1.0 / 30, -20},
                 Case{"KICKR CORE 5A0C SMART TRAINER WITH CLIMB AND HEADWIND", 1.0 / 120, -20}}) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(1 / c.frame) + " fps");
    auto* row = DeviceSearchItem::Create(panel->itemParent, "5A:00:00:00:00:0C");
    row->SetContent(c.name, "Wahoo", -40, 22, 0, 1, false, {});
    EXPECT_EQ(row->nameText->text, c.name);
    auto* name = engine::ui::RectTransform::Of(row->nameText->gameObject());
    // Three seconds are 90 frames at 1/30 s and 360 at 1/120 s. A slide counted in frames instead
    // of time would end four times as far in the last case.
    const auto frames = static_cast<int>(std::lround(3 / c.frame));
    for (int f = 0; f < frames; ++f) loop().RunFrame(c.frame);
    // The tolerance of 0.6 leaves room for a frame more or less at the end of the pause: one frame
    // at 30 a second moves a third of a unit.
    EXPECT_NEAR(name->anchoredPosition().x, c.after3s, 0.6f);
    // Removed at once, not at the end of a frame, so the next case starts without this row under
    // the same parent.
    engine::GameObject::DestroyImmediate(row->gameObject());
  }
}

// The help link under the list reads as a link: a line of underscores as wide as its caption
// (to the nearest underscore), centred under it, worked out each time the panel shows.
TEST_F(DevicePageTest, TheHelpLinkIsUnderlinedAsWideAsItsCaption) {
  // Two passes, because the underscores are worked out at each showing. The second pass catches a
  // line that is right only the first time, or one that grows.
  for (int shown = 0; shown < 2; ++shown) {
    Search(BLEType::Heart);
    loop().RunFrames(4);  // the layout first, then the underscores
    engine::GameObject* button = panel->noScanDeviceButton->gameObject();
    auto* caption = button->Find("Text")->GetComponent<engine::ui::Text>();
    auto* line = button->GetComponent<TextUnderLine>();
    ASSERT_NE(line, nullptr);
    const float captionWidth = engine::ui::RectTransform::Of(caption->gameObject())->rect().width;
    // The caption's box must be as wide as its words, because the underline is measured from the
    // box.
    EXPECT_NEAR(captionWidth, caption->PreferredWidth(), 0.5f);
    const std::string one = "_";
    // One underscore is measured in the caption's font at the underline's own size, since the two
    // texts may differ in size.
    const float underscore = caption->GetFont().MeasureWidth(one, static_cast<float>(line->underlineText->fontSize));
    ASSERT_GT(underscore, 0);
    // For example, a caption 203 wide with underscores of 10 gives 20.3, so 20 underscores.
    const auto n = static_cast<size_t>(std::nearbyint(captionWidth / underscore));
    EXPECT_EQ(line->underlineText->text, std::string(n, '_'));
    const engine::Rect under = engine::ui::RectTransform::Of(line->underlineText->gameObject())->WorldRect();
    const engine::Rect words = engine::ui::RectTransform::Of(caption->gameObject())->WorldRect();
    // Rounding to the nearest underscore can miss by half of one at most; the extra 0.5 covers the
    // layout's own rounding.
    EXPECT_NEAR(under.width, words.width, underscore * 0.5f + 0.5f);
    EXPECT_NEAR(under.x + under.width * 0.5f, words.x + words.width * 0.5f, 0.5f);
    EXPECT_LT(under.y, words.y + words.height * 0.5f);  // below the caption's middle
    // Switching to the overview hides the search panel, so the next pass shows it afresh.
    page->ShowPage(DevicePageType::Type);
  }
}

TEST_F(DevicePageTest, BackWithinTwoSecondsStartsNoScan) {
  Search(BLEType::Heart);
  // One second is half of the delay before the scan, so the search is still waiting when the rider
  // goes back.
  loop().RunFor(1.0);
  ASSERT_TRUE(panel->backButton->Click());
  // Runs past the moment the scan would have begun, so a start that was delayed but not cancelled
  // would be seen.
  loop().RunFor(3.0);
  EXPECT_FALSE(SimBluetooth::Instance()->IsScanning());
  // Leaving the search must also let the hub reconnect again; the flag left set would keep lost
  // devices away.
  EXPECT_FALSE(hub->pause_re_connect);
  EXPECT_TRUE(page->deviceTypePanelUi->gameObject()->activeSelf());
}

// Covers the rows that come from the hub's own devices and not from the scan: who is offered, with
// what signal, and that a tap shares the device.
TEST_F(DevicePageTest, ConnectedDevicesAreOfferedToOtherSlotsButNeverAsDiscoveries) {
  ASSERT_NE(Connect(BLEType::Power, "5A:00:00:00:00:0C"), nullptr);  // the corvel meter
  ASSERT_NE(Connect(BLEType::Cadence, "5A:00:00:00:00:05"), nullptr);
  // Searching the speed slot: both connected devices can serve it and show as strong
  // candidates; neither shows as a discovery of its own.
  Search(BLEType::Speed);
  loop().RunFor(3.5);
  auto* csc = panel->RowOf("5A:00:00:00:00:05");
  ASSERT_NE(csc, nullptr);
  // A connected device is listed with the strong picture without a measured strength of its own.
  EXPECT_EQ(csc->signalIndex, 2);
  ASSERT_NE(panel->RowOf("5A:00:00:00:00:0C"), nullptr);
  // Sharing the sensor fills the slot at once and closes the panel.
  csc->itemButton->onClick.Invoke();
  ASSERT_TRUE(loop().RunUntil([&] { return !panel->gameObject()->activeSelf(); }, 2));
  // Both slots must hold the very same status object. Two copies would drift apart as soon as one
  // of them received data.
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Speed), hub->GetDeviceInfoByType(BLEType::Cadence));
  // Filling the speed slot opens the model choice, because a speed sensor needs a trainer model to
  // estimate power. It is hidden by hand so that it does not cover the next steps.
  EXPECT_TRUE(page->speedDeviceOptionPanel->gameObject()->activeSelf());
  page->speedDeviceOptionPanel->gameObject()->SetActive(false);
  // The corvel meter is not offered to the power slot it would measure for.
  hub->UnlinkDevice(BLEType::Power);
  // The meter now fills the speed slot although it could also measure power, which is the state
  // the next search starts from.
  ASSERT_NE(Connect(BLEType::Speed, "5A:00:00:00:00:0C"), nullptr);
  Search(BLEType::Power);
  // Half a second is less than the delay of the scan, so this looks only at the rows offered from
  // connected devices.
  loop().RunFor(0.5);
  EXPECT_EQ(panel->RowOf("5A:00:00:00:00:0C"), nullptr);
}

TEST_F(DevicePageTest, APowerSourceWhoseSlotEmptiedKeepsTheEarlierDefault) {
  ASSERT_NE(Connect(BLEType::Fec, "5A:00:00:00:00:01"), nullptr);
  ASSERT_NE(Connect(BLEType::Power, "5A:00:00:00:00:02"), nullptr);
  // The trainer is made the default first, so there is an earlier choice that can be kept.
  ASSERT_TRUE(PowerSelectPanel::SetDefaultPowerDevice(BLEType::Fec));
  page->ShowPage(DevicePageType::PowerSelect);
  auto* power = page->powerSelectPanel;
  ASSERT_EQ(power->items.size(), 2u);
  // The rider marks the power meter, and the meter then leaves before the choice is confirmed.
  power->OnClickDeviceTypeItem(BLEType::Power);
  hub->UnlinkDevice(BLEType::Power);
  power->OnClickNextButton();
  // The slot's number and the device's uuid are checked together, since the two must go on naming
  // the same device.
  EXPECT_EQ(hub->defaultPowerDevice, ToInt(BLEType::Fec));
  EXPECT_EQ(hub->defaulPowerDeviceUUID, "5A:00:00:00:00:01");
  PowerSelectPanel::SetDefaultPowerDeviceByNoDevice();
  EXPECT_EQ(hub->defaulPowerDeviceUUID, "");
  // The fallback -1 tells a stored 0 from a missing entry: clearing the default writes the store
  // as well as the hub.
  EXPECT_EQ(BLEBridge::hooks.store.getInt("DefaultPowerDevice", -1), 0);
}

// The same check is run with a device in the wrong slot, with a reconnecting trainer and with a
// connected one. Only the last may call the success function.
TEST_F(DevicePageTest, TheCheckPassesOnlyWithAConnectedRequiredSlot) {
  auto* check = canvas->AddComponent<CheckDeviceBeforeEnter>();
  int succ = 0, fail = 0;
  // A heart-rate belt is connected, but it is not among the slots a free ride accepts.
  ASSERT_NE(Connect(BLEType::Heart, "5A:00:00:00:00:03"), nullptr);
  check->CheckTipConnectTargetDevice(MatchType::FreeRide, [&] { ++succ; }, [&] { ++fail; });
  EXPECT_EQ(succ, 0);
  EXPECT_EQ(check->lastTipKey(), "INGAME TIP CONNECT FECORORSPEED");  // not on the home scene
  // The mode being checked is remembered while the check is unsatisfied; ResetData at the end puts
  // it to -1.
  EXPECT_EQ(check->curCheckMatchType, static_cast<int>(MatchType::FreeRide));
  auto trainer = Connect(BLEType::Fec, "5A:00:00:00:00:01");
  ASSERT_NE(trainer, nullptr);
  trainer->connectStatus = 3;  // reconnecting does not count
  check->CheckTipConnectTargetDevice(MatchType::FreeRide, [&] { ++succ; });
  EXPECT_EQ(succ, 0);
  trainer->connectStatus = 1;
  check->CheckTipConnectTargetDevice(MatchType::FreeRide, [&] { ++succ; });
  EXPECT_EQ(succ, 1);
  // Passing also empties the tip, so an old tip cannot be shown for a check that succeeded.
  EXPECT_EQ(check->lastTipKey(), "");
  check->ResetData();
  EXPECT_EQ(check->curCheckMatchType, -1);
}

// Nothing within reach: the no-device dialogs of both panels.
class EmptyRoomTest : public DevicePageTest {
 protected:
  // Removes the default devices and the fixture's meter, so a search here finds nothing at all.
  void Customize(engine::sim::SimBluetoothScript& s) override { s.devices.clear(); }
  // Both dialogs hang on one controller: the home panel uses the large one and the in-ride panel
  // the plain one.
  void SetUp() override {
    DevicePageTest::SetUp();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    gc->infoConfirmAlert = InfoConfirmAlert::Create(canvas.get());
    gc->largeInfoConfirmAlert = LargeInfoConfirmAlert::Create(canvas.get());
    loop().RunFrames(1);
  }
  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
};

TEST_F(EmptyRoomTest, HomeShowsTheNoDeviceDialogOnceTenSecondsIntoTheSearch) {
  Search(BLEType::Fec);
  // The time limit is bracketed: nothing at 9.5 s, shown at 10.5 s.
  loop().RunFor(9.5);
  EXPECT_FALSE(gc->largeInfoConfirmAlert->IsShown());
  loop().RunFor(1.0);
  EXPECT_TRUE(gc->largeInfoConfirmAlert->IsShown());
  EXPECT_EQ(gc->largeInfoConfirmAlert->dialogID, 1);
  EXPECT_EQ(gc->largeInfoConfirmAlert->contentText->text, DevicePageRules::kNoDeviceText);
  // Twenty more seconds would allow two further dialogs if the timer repeated. The unchanged id
  // shows that none was opened.
  loop().RunFor(20);
  EXPECT_EQ(gc->largeInfoConfirmAlert->dialogID, 1);  // once per search
}

TEST_F(EmptyRoomTest, InRideTheNoDeviceDialogRepeatsEveryFifteenSeconds) {
  // The in-ride page is built beside the home page, which stays unsearched, so a dialog can come
  // only from the ride's panel.
  auto* ride = GameDeviceUI::Build(canvas.get());
  loop().RunFrames(2);
  ride->ShowPage(DevicePageType::Search);
  ride->deviceSearchPanelUi->SetSearchDevice(BLEType::Heart);
  loop().RunFor(14.5);
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  loop().RunFor(16.5);  // 31 s: at 15 s and 30 s; the second waits behind the first
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, DevicePageRules::kNoDeviceText);
  // The dialog of 30 s is queued while that of 15 s is still open, so one entry waits and none is
  // lost.
  EXPECT_EQ(gc->infoConfirmAlert->popData.size(), 1u);
  // Its one button opens the compatible-device list on the support site (a setting).
  std::string opened;
  // The comma expression stores the address in the local string and then returns true, which tells
  // the caller that the page was opened.
  DeviceSearchPanelUI::hooks.openURL = [&](const std::string& url) { return opened = url, true; };
  engine::AppConfig::Set("support_site_url", "https://help.quorin.test");
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  // The opened address is the configured site followed by the fixed path, with no separator added.
  EXPECT_EQ(opened, "https://help.quorin.test/hc/en-us/categories/900000253506-What-You-Need-to-Ride");
  // The hook refers to a local string, so it must be cleared before the test returns.
  DeviceSearchPanelUI::hooks = {};
  engine::AppConfig::ResetOverrides();
}

// The low seven bits are the right side's share and the left side gets the rest: 133 is 128 + 5,
// so right 5% and left 95%. A share of 0 or above 100 gives no value on either side, while 100
// leaves the left side "--", not "0%".
TEST(RideDeviceWidgetsTest, PedalBalanceAndSmoothnessTexts) {
  struct Balance {
    uint32_t byte;
    const char *left, *right;
  } balances[] = {
      {178, "50%", "50%"},  // top bit set: 50
      {0, "--", "--"},      {100, "--", "100%"}, {5, "95%", "5%"},
      {133, "95%", "5%"},   {101, "--", "--"},   {229, "--", "--"},  // 101 after the flag
      {128, "--", "--"},
  };
  for (auto& b : balances) {
    auto [left, right] = VornaPowerDataUI::BalanceTexts(b.byte);
    EXPECT_EQ(left, b.left) << b.byte;
    EXPECT_EQ(right, b.right) << b.byte;
  }
  // The expected texts fit half of the value with the fraction dropped: 91 gives 45% and 200 gives
  // 100%. Zero and values above 200 show "--".
  struct Smooth {
    uint32_t v;
    const char* text;
  } smooth[] = {{0, "--"}, {1, "0%"}, {2, "1%"}, {91, "45%"}, {200, "100%"}, {201, "--"}, {254, "--"}};
  for (auto& c : smooth) EXPECT_EQ(VornaPowerDataUI::SmoothText(c.v), c.text) << c.v;
}

// The two rings of the pedal panel turn half a turn a second in opposite directions, every frame
// but the one whose refresh finds no analysis (no trainer here); their turn is the Euler turn's
// exact bits whenever their energy block shows (hidden, their angles run on and the turn is
// set when it shows again); a spectator's panel hides itself and the rings stand.
TEST(VornaPowerDataUITest, TheRingsTurnHalfATurnASecondInOppositeDirectionsUntilSpectating) {
  engine::MainLoop::Reset();
  auto& loop = engine::MainLoop::Get();
  VornaPowerDataUI::hooks = {};
  bool spectating = false;
  // The hook reads a local flag by reference, so setting the flag later turns the panel into a
  // spectator's without building it again.
  VornaPowerDataUI::hooks.inObserverMode = [&] { return spectating; };
  auto root = engine::GameObject::Create("Display");
  auto* ui = VornaPowerDataUI::Build(root.get());
  ui->electricObj->SetActive(true);  // as an energy device's refresh would show it
  // Checks the angles first and then the drawn turn. The angles may differ by rounding, but the
  // turn must match the one computed from the panel's own angle exactly.
  auto expectTurns = [&](float a1, float a2, const char* when) {
    EXPECT_NEAR(ui->Angle1(), a1, 1e-3) << when;
    EXPECT_NEAR(ui->Angle2(), a2, 1e-3) << when;
    // A hidden block keeps the turn it had, so only the angles can be checked while it is off.
    if (!ui->electricObj->activeSelf()) return;  // unseen
    const engine::Quaternion want1 = engine::Quaternion::Euler(0, 0, ui->Angle1()),
                             want2 = engine::Quaternion::Euler(0, 0, ui->Angle2()),
                             got1 = ui->animImage1->gameObject()->transform().localRotation(),
                             got2 = ui->animImage2->gameObject()->transform().localRotation();
    // The bytes are compared, not the numbers, so even a difference in the last bit of a component
    // fails.
    EXPECT_EQ(std::memcmp(&want1, &got1, sizeof want1), 0) << when;
    EXPECT_EQ(std::memcmp(&want2, &got2, sizeof want2), 0) << when;
  };
  // The panel's refresh clock, as it counts frame times.
  float clock = 0;
  // The first sum is the time that passed; the second leaves out the frames in which the panel
  // refreshed and the rings stood still.
  double ridden = 0, turned = 0;
  int frames = 0, refreshes = 0;
  auto frame = [&] {
    loop.RunFrames(1);
    const double dt = engine::Time::deltaTime();
    // Added up in float like the panel's clock. A double would round differently and could put the
    // refresh in another frame.
    clock += static_cast<float>(dt);
    const bool refresh = clock > 0.5f;
    // Half a second is taken off and the clock is not set to zero, so the remainder carries into
    // the next interval as it does in the panel.
    if (refresh) clock -= 0.5f, ++refreshes;
    ridden += dt;
    if (!refresh) turned += dt;
    ++frames;
  };
  while (ridden < 0.4) frame();
  ASSERT_GT(frames, 1);
  // At 0.4 s no refresh may have come yet, or the angles below would be short by one frame.
  ASSERT_EQ(refreshes, 0);
  expectTurns(static_cast<float>(-180 * ridden), static_cast<float>(180 * ridden), "before the first refresh");
  // The refresh past 0.5 s finds no analysis: that frame the rings stand.
  while (ridden < 0.6) frame();
  ASSERT_EQ(refreshes, 1);
  // Proves that at least one frame was left out; without it the check over the refresh would test
  // nothing new.
  EXPECT_LT(turned, ridden);
  expectTurns(static_cast<float>(-180 * turned), static_cast<float>(180 * turned), "over the refresh");
  EXPECT_FALSE(ui->dataObj->activeSelf());
  // The block hidden over the next refresh and shown again: the rings show the turn of the
  // angles they ran on to, from the first frame it shows.
  ui->electricObj->SetActive(false);
  while (ridden < 1.3) frame();
  // The refreshes fall just after 0.5 s and 1.0 s, so by 1.3 s there are two.
  ASSERT_EQ(refreshes, 2);
  expectTurns(static_cast<float>(-180 * turned), static_cast<float>(180 * turned), "hidden");
  ui->electricObj->SetActive(true);
  // A single frame is run, so the turn must already be right in the first frame the block shows.
  frame();
  expectTurns(static_cast<float>(-180 * turned), static_cast<float>(180 * turned), "shown again");
  // Past a whole turn the angle wraps within one turn.
  loop.RunFor(2.5);
  // The rings have turned well past 360 degrees in total by now, at 180 a second, so an angle that
  // only accumulates would break these bounds.
  EXPECT_GT(ui->Angle1(), -360.0f);
  EXPECT_LT(ui->Angle2(), 360.0f);
  const float a1 = ui->Angle1(), a2 = ui->Angle2();
  spectating = true;
  // Long enough for many frames, all of which must leave the noted angles alone once the panel has
  // hidden itself.
  loop.RunFor(0.3);
  EXPECT_FALSE(ui->gameObject()->activeSelf());
  EXPECT_EQ(ui->Angle1(), a1);
  EXPECT_EQ(ui->Angle2(), a2);
  // The panel is destroyed before the hooks are cleared and the loop is reset, so it has no
  // further frame to run without them.
  root.reset();
  VornaPowerDataUI::hooks = {};
  engine::MainLoop::Reset();
}

// The scene and the mode choose one of three displays. Scene 2 shows the level itself, the
// workouts in scene 5 a target power in percent, and the other modes there a gear.
TEST(RideDeviceWidgetsTest, DragLevelByWhereTheRiderIs) {
  struct Case {
    uint32_t level;
    int scene;
    MatchType mode;
    const char *key, *output;
    float fill;
    int background, picture;
  } cases[] = {
      {40, 2, MatchType::FreeRide, "Drag", "40", 40 * 0.0084f + 0.08f, 0, 0},
      {40, 5, MatchType::Workout, "Target power", "90<size=14> % </size>", 40 * 0.0084f + 0.08f, 1, 0},
      {40, 5, MatchType::TeamWorkout, "Target power", "90<size=14> % </size>", 40 * 0.0084f + 0.08f, 1, 0},
      {40, 5, MatchType::FreeRide, "Gear", "L12", 40 * 0.0081f + 0.095f, 2, 1},
      {41, 5, MatchType::Match, "Gear", "L13", 41 * 0.0081f + 0.095f, 2, 1},  // 12.3 rounds up
      {40, 5, MatchType::Relax, "Gear", "L12", 40 * 0.0081f + 0.095f, 2, 1},
  };
  for (auto& c : cases) {
    // The level becomes a fill fraction: 40 * 0.0084 + 0.08 = 0.416 for drag and target power, 40
    // * 0.0081 + 0.095 = 0.419 for a gear. The gear number is 0.3 of the level rounded up, so 40
    // gives L12.
    auto s = ShowDeviceDataUI::ForLevel(c.level, c.scene, c.mode);
    EXPECT_EQ(s.nameKey, c.key) << static_cast<int>(c.mode);
    EXPECT_EQ(s.output, c.output) << static_cast<int>(c.mode);
    EXPECT_NEAR(s.fill, c.fill, 1e-5) << static_cast<int>(c.mode);
    EXPECT_EQ(s.background, c.background);
    EXPECT_EQ(s.fillPicture, c.picture);
  }
  // Only the listed models are watched for drag levels; the second loop takes close neighbours
  // such as 85 to show that this is no range.
  for (int m : {84, 268, 576, 577}) EXPECT_TRUE(ShowDeviceDataUI::Watched(m)) << m;
  for (int m : {0, 85, 86, 333}) EXPECT_FALSE(ShowDeviceDataUI::Watched(m)) << m;
}

// The power-limit indicator over a ride's checker, second by second of a limit and a lock.
class LimitIndicatorTest : public ::testing::Test {
 protected:
  // The texts come from a small dictionary where {0} is the rider's level and {1} the minutes. The
  // hooks hand the panel this fixture's own checker and ability, so a test changes members and
  // runs one frame.
  void SetUp() override {
    root = engine::GameObject::Create("Root");
    i18n = root->AddComponent<I18N>();
    i18n->current_dict = nlohmann::json{{"limitCheckerWarnInfo", "level {0} over"},
                                        {"limitCheckerLockInfo", "level {0} locked {1} min"}};
    LimitCheckerUI::hooks = {};
    LimitCheckerUI::hooks.limitChecker = [this] { return &limits; };
    LimitCheckerUI::hooks.riderAbility = [this] { return ability; };
    ui = LimitCheckerUI::Build(root.get());
  }
  // The hooks captured this fixture, so they are cleared before it goes.
  void TearDown() override {
    LimitCheckerUI::hooks = {};
    engine::MainLoop::Reset();
  }
  bool IconShown() const { return ui->limitCheckImage->gameObject()->activeSelf(); }
  bool TipShown() const { return ui->limitCheck->activeSelf(); }
  std::shared_ptr<engine::GameObject> root;
  I18N* i18n = nullptr;
  LimitChecker limits;
  std::string ability = "pro1";
  LimitCheckerUI* ui = nullptr;
};

TEST_F(LimitIndicatorTest, BlinksThenWarnsThenKeepsTheIcon) {
  // The icon appears at 8 s and the tip at 11 s. The tip leaves again after 20 s, while the icon
  // stays as long as the limit lasts.
  struct Step {
    int seconds;
    bool icon, tip;
  } steps[] = {{7, false, false}, {8, true, false}, {10, true, false}, {11, true, true},
               {20, true, true},  {21, true, false}, {30, true, false}};
  for (auto s : steps) {
    // Both counters get the same value, as in a single limit that has gone on without a break.
    limits.limitPowerTime = s.seconds;
    limits.continuedLimitPowerTime = s.seconds;
    engine::MainLoop::Get().RunFrames(1);
    EXPECT_EQ(IconShown(), s.icon) << s.seconds;
    EXPECT_EQ(TipShown(), s.tip) << s.seconds;
    // Picture 0 is the one for a limit; the lock in the next test uses picture 1.
    EXPECT_EQ(ui->limitCheckImage->sprite, ui->limitCheckImageSprite[0]);
  }
  // The ability "pro1" reads as level 3. The text is still set although the last step has already
  // hidden the tip.
  EXPECT_EQ(ui->powerTip->text, "level 3 over");
  EXPECT_FLOAT_EQ(ui->powerTip->color.g, 1.0f);
  // The tip's arrow stands on the plate's bottom edge, right over the icon it points down at.
  const engine::Vector3 icon = ui->limitCheckImage->gameObject()->transform().localPosition();
  const engine::Vector3 plate = ui->limitCheck->transform().localPosition();
  const engine::Vector3 arrow = ui->tipArrow->transform().localPosition();
  const float plateHalf = engine::ui::RectTransform::Of(ui->limitCheck)->sizeDelta.y / 2;
  const float arrowHalf = engine::ui::RectTransform::Of(ui->tipArrow)->sizeDelta.y / 2;
  const float iconHalf = engine::ui::RectTransform::Of(ui->limitCheckImage->gameObject())->sizeDelta.y / 2;
  // The arrow's position is relative to the plate, so the two are added before they are compared
  // with the icon. For example, a plate at 40 and an arrow at -15 point at 25.
  EXPECT_NEAR(plate.x + arrow.x, icon.x, 0.5f);
  EXPECT_NEAR(arrow.y + arrowHalf, -plateHalf, arrowHalf);
  // The arrow's lower end must not reach into the icon, and the next line allows a gap of 12 units
  // at most, so it neither covers the icon nor floats away from it.
  EXPECT_GE(plate.y + arrow.y - arrowHalf, icon.y + iconHalf);
  EXPECT_LE(plate.y + arrow.y - arrowHalf - (icon.y + iconHalf), 12);
  auto* arrowImage = ui->tipArrow->GetComponent<engine::ui::Image>();
  ASSERT_NE(arrowImage, nullptr);  // drawn, not an empty place
  EXPECT_FALSE(arrowImage->sprite.empty());
  // The limit ends: both go.
  limits.limitPowerTime = 0;
  // One frame is enough for both to disappear; the other counter still holds 30 and must not keep
  // them.
  engine::MainLoop::Get().RunFrames(1);
  EXPECT_FALSE(IconShown());
  EXPECT_FALSE(TipShown());
}

// The minutes are the whole minutes left plus one: 599 s is 9 + 1 = 10, 120 s is 3 and 59 s is 1,
// while a full 600 s still reads 10. An empty or unknown ability counts as level 1, the same as
// "normal".
TEST_F(LimitIndicatorTest, TheLockTellsTheMinutesLeft) {
  struct Case {
    int left;
    std::string ability;
    const char* text;
  } cases[] = {{600, "pro1", "level 3 locked 10 min"},
               {599, "normal", "level 1 locked 10 min"},
               {120, "pro", "level 4 locked 3 min"},
               {59, "pro2", "level 2 locked 1 min"},
               {59, "", "level 1 locked 1 min"},
               {59, "elite", "level 1 locked 1 min"}};
  limits.isLockStatus = true;
  for (auto& c : cases) {
    limits.lockPowerTime = c.left;
    ability = c.ability;
    engine::MainLoop::Get().RunFrames(1);
    EXPECT_EQ(ui->powerTip->text, c.text) << c.left;
    // Locked, the icon and the tip show without the limit counters being raised; both are still at
    // their starting values here.
    EXPECT_TRUE(IconShown());
    EXPECT_TRUE(TipShown());
  }
  EXPECT_EQ(ui->limitCheckImage->sprite, ui->limitCheckImageSprite[1]);
  EXPECT_EQ(ui->iconTip->sprite, ui->iconTipSprite[1]);
  EXPECT_EQ(ui->powerTip->color, Util::AccentColor());
  // Hidden by the display: the tip goes, whatever the checker says.
  ui->SetShowState(false);
  engine::MainLoop::Get().RunFrames(1);
  // The checker is still locked, so only the display's own switch can have hidden the tip.
  EXPECT_FALSE(TipShown());
}

// A trainer that reports its drag level, over the real hub.
class DragLevelTest : public DevicePageTest {
 protected:
  static constexpr const char* kDrag = "5A:00:00:00:00:0D";
  // Adds a spinning bike whose model, 84, is one of those the pop-up watches. It starts at level
  // 30, the value the baseline is expected to take.
  void Customize(engine::sim::SimBluetoothScript& s) override {
    engine::sim::SimDevice drag;
    drag.uuid = kDrag;
    drag.name = "DRAG TRAINER";
    drag.model = 84;
    drag.serviceBits = 16;
    drag.profiles = {engine::sim::SimProfile::IndoorBike};
    drag.dragLevel = 30;
    s.devices.push_back(drag);
  }
};

TEST_F(DragLevelTest, TheFirstLevelIsASilentBaselineAndOnlyChangesOfTwoShow) {
  // The pop-up exists before the trainer connects, so it sees the link from its beginning.
  auto* popup = ShowDeviceDataUI::Create(canvas.get());
  ASSERT_NE(Connect(BLEType::SpinningBike, kDrag), nullptr);
  ASSERT_EQ(hub->GetDeviceInfoByType(BLEType::SpinningBike)->ModelId(), 84);
  auto* sim = SimBluetooth::Instance();
  bool shown = false;
  // Within the 8 s baseline nothing shows, whatever the device reports.
  sim->SetDragLevel(kDrag, 44);
  // Four steps of half a second, with a look after each, so a pop-up that flashed in between is
  // noticed and not only one still open at the end.
  for (int i = 0; i < 4 && !shown; ++i) {
    loop().RunFor(0.5);
    shown = popup->shouDataGO->activeSelf();
  }
  // The level goes back to 30 before the baseline is taken, so the 44 reported meanwhile must
  // leave no trace.
  sim->SetDragLevel(kDrag, 30);
  // The flag turns true when the baseline is taken. The limit of 15 s leaves ample room after the
  // 8 s.
  ASSERT_TRUE(loop().RunUntil([&] { return popup->fristCheck; }, 15));
  EXPECT_FALSE(shown);
  EXPECT_EQ(popup->curData, 30u);
  sim->SetDragLevel(kDrag, 31);  // under 2: not shown
  loop().RunFor(2);
  EXPECT_FALSE(popup->shouDataGO->activeSelf());
  // Whether it is counted from 30 or from 31, the step to 40 is at least 9 and clearly above the
  // limit of two.
  sim->SetDragLevel(kDrag, 40);
  ASSERT_TRUE(loop().RunUntil([&] { return popup->shouDataGO->activeSelf(); }, 5));
  // The time is taken at the frame the pop-up was first seen, so its showing time is measured to
  // within a frame or so.
  double from = loop().Time();
  EXPECT_EQ(popup->curData, 40u);
  EXPECT_EQ(popup->nameText->text, "Target power");  // no home scene, no ride mode
  EXPECT_EQ(popup->outputText->text, "90<size=14> % </size>");
  ASSERT_TRUE(loop().RunUntil([&] { return !popup->shouDataGO->activeSelf(); }, 5));
  EXPECT_NEAR(loop().Time() - from, 1.6, 0.1);  // 1.5 s, then 0.1 s after the last slot
  // The rider's tap hides a shown pop-up at once.
  sim->SetDragLevel(kDrag, 50);
  ASSERT_TRUE(loop().RunUntil([&] { return popup->shouDataGO->activeSelf(); }, 5));
  // The click comes right after the pop-up opened, long before its own time is up, and no frame
  // runs before the check.
  ASSERT_TRUE(popup->clickBtn->Click());
  EXPECT_FALSE(popup->shouDataGO->activeSelf());
  // Unlinking the trainer clears the baseline: the next device starts with a new one.
  hub->UnlinkDevice(BLEType::SpinningBike);
  // No frame runs between unlinking and this check, so the baseline is cleared by the unlinking
  // itself and not by a later poll.
  EXPECT_FALSE(popup->fristCheck);
}

// The speed-trainer model choice over the boot configuration's table.
class SpeedTrainerChoiceTest : public DevicePageTest {
 protected:
  // Loads a table of three models by two makers. The third row's numbers are the setting 5 and the
  // coefficients 5, 6, 7 and 8, which the tests below look for. ParseData comes last because it
  // needs the current table and the store.
  void SetUp() override {
    DevicePageTest::SetUp();
    ASSERT_TRUE(types.ParseDevice("1,Acme,阿克米,Roller,滚筒,2,0.1,0.2,0.3,0.4\n"
                                  "2,Acme,阿克米,Pro,专业,3,1,2,3,4\n"
                                  "3,Birch,桦,Mag 5,磁控,5,5,6,7,8\n"
                                  "end"));
    DeviceTypeManager::current = &types;
    SpeedDeviceOptionPanel::ParseData();
  }
  // The current table points into this fixture and the two choices are static, so they would
  // otherwise reach the next test.
  void TearDown() override {
    DeviceTypeManager::current = nullptr;
    SpeedDeviceOptionPanel::selectInfo.reset();
    GameSpeedDeviceOptionPanel::selectInfo.reset();
    DevicePageTest::TearDown();
  }
  // Hidden first, so that the page's call is a new showing that builds the rows and not a call on
  // a panel already open.
  SpeedDeviceOptionPanel* Show() {
    auto* p = page->speedDeviceOptionPanel;
    p->gameObject()->SetActive(false);
    page->ShowSpeedTypePanel();
    loop().RunFrames(1);
    return p;
  }
  // Falls back to -1 when nothing is stored, a value none of the expected coefficients has.
  float Num(int i) { return BLEBridge::hooks.store.getFloat(SpeedDeviceOptionPanel::kNumKeys[i], -1); }
  DeviceTypeManager types;
};

// Follows a choice from the tap to the store, then shows the panel again and takes a choice back.
TEST_F(SpeedTrainerChoiceTest, OneModelAcrossMakersIsChosenAndItsCoefficientsAndNameKept) {
  auto* p = Show();
  auto rows = p->Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The rows show the names in capitals, but the saved name further down keeps the spelling of the
  // table.
  EXPECT_EQ(rows[0]->lable->text, "ROLLER");
  EXPECT_EQ(rows[2]->lable->text, "MAG 5");
  // Confirming needs a choice, and neither this run nor the store has one yet.
  EXPECT_FALSE(p->confirmBtn->IsInteractable());  // nothing saved yet
  ASSERT_TRUE(rows[1]->hardwareNameToggle->Click());
  ASSERT_TRUE(rows[2]->hardwareNameToggle->Click());  // another maker's model
  loop().RunFrames(1);
  // The three rows form one group although they belong to two makers: marking the third releases
  // the second.
  EXPECT_FALSE(rows[1]->hardwareNameToggle->isOn());
  EXPECT_FALSE(rows[1]->setting->gameObject()->activeSelf());
  EXPECT_TRUE(rows[2]->setting->gameObject()->activeSelf());
  EXPECT_EQ(rows[2]->setting->text, "      USER SETTING 5");
  EXPECT_EQ(rows[2]->toggleClickBg->color, Util::AccentColor());
  // The home panel and the in-ride panel each hold a choice of their own, and a tap in one must
  // reach both.
  ASSERT_TRUE(GameSpeedDeviceOptionPanel::selectInfo.has_value());  // one tap sets both
  EXPECT_EQ(GameSpeedDeviceOptionPanel::selectInfo->deviceEnName, "Mag 5");
  EXPECT_TRUE(p->confirmBtn->IsInteractable());
  ASSERT_TRUE(p->confirmBtn->Click());
  EXPECT_FALSE(p->gameObject()->activeSelf());
  // The keys are in the order of the coefficients, so they read back as 5, 6, 7 and 8.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Num(i), 5.0f + i) << i;
  EXPECT_EQ(BLEBridge::hooks.store.getString(SpeedDeviceOptionPanel::kKey, ""), "Mag 5");

  // Untoggling a row that is not the choice changes nothing; untoggling the choice clears it.
  p = Show();
  rows = p->Rows();
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(rows[0]->hardwareNameToggle->Click());
  // This row reports that it is off while another is the choice. Such reports also come from the
  // row that loses its mark, so they must not wipe the new choice.
  rows[1]->IsSelected(false);
  ASSERT_TRUE(SpeedDeviceOptionPanel::selectInfo.has_value());
  EXPECT_EQ(SpeedDeviceOptionPanel::selectInfo->deviceEnName, "Roller");
  // A second tap on the chosen row takes its mark away, which empties the choice and switches
  // confirm off again.
  ASSERT_TRUE(rows[0]->hardwareNameToggle->Click());
  loop().RunFrames(1);
  EXPECT_FALSE(SpeedDeviceOptionPanel::selectInfo.has_value());
  EXPECT_FALSE(p->confirmBtn->IsInteractable());
}

// Covers what a new run makes of the store: the four coefficients and the name must come back as
// one choice.
TEST_F(SpeedTrainerChoiceTest, ARestoredChoiceKeepsItsModelName) {
  auto& store = BLEBridge::hooks.store;
  // "numA" of exactly -1 counts as nothing saved.
  store.setFloat("numA", -1);
  SpeedDeviceOptionPanel::ParseData();
  EXPECT_FALSE(SpeedDeviceOptionPanel::selectInfo.has_value());
  const float nums[4] = {1, 2, 3, 4};
  // The coefficients match the second row of the table, whose model is the saved name "Pro".
  for (int i = 0; i < 4; ++i) store.setFloat(SpeedDeviceOptionPanel::kNumKeys[i], nums[i]);
  store.setString(SpeedDeviceOptionPanel::kKey, "Pro");
  SpeedDeviceOptionPanel::ParseData();  // the next run
  // ParseData belongs to the home panel but must restore the in-ride panel's choice as well.
  ASSERT_TRUE(GameSpeedDeviceOptionPanel::selectInfo.has_value());
  // Shown again: no row is marked, confirm is on, and confirming writes the same choice.
  auto* p = Show();
  for (auto* row : p->Rows()) EXPECT_FALSE(row->hardwareNameToggle->isOn());
  EXPECT_TRUE(p->confirmBtn->IsInteractable());
  // The stored name is emptied so that the name read at the end can only have been written by the
  // confirm button.
  store.setString(SpeedDeviceOptionPanel::kKey, "");
  ASSERT_TRUE(p->confirmBtn->Click());
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Num(i), nums[i]) << i;
  // The name must come from the restored choice, since no row is marked that could supply it.
  EXPECT_EQ(store.getString(SpeedDeviceOptionPanel::kKey, ""), "Pro");
}

TEST_F(SpeedTrainerChoiceTest, WithoutTheBootConfigurationNoMakerShows) {
  // Both the models and the order of makers are emptied, which leaves the panel nothing to list.
  DeviceTypeManager empty;  // before the boot configuration
  empty.deviceInfoDic.clear();
  empty.makerOrder.clear();
  // The static pointer now names a local object, so the last line must point it back before the
  // test returns.
  DeviceTypeManager::current = &empty;
  auto* ride = GameDeviceUI::Build(canvas.get());
  loop().RunFrames(2);
  auto* p = ride->speedDeviceOptionPanel;
  ride->ShowSpeedTypePanel();
  loop().RunFrames(1);
  EXPECT_TRUE(p->Rows().empty());
  // Without rows nothing can be chosen, so confirm must stay off and the empty panel cannot store
  // anything.
  EXPECT_FALSE(p->confirmBtn->IsInteractable());
  DeviceTypeManager::current = &types;
}

// Bicycle rows follow from the index: ZOLO is number 5, so 118 + 126 * 5 = 748 in a ride and -365
// + 146 * 5 = 365 at home. The phone's maker changes only the two-slot layouts, and a slot foreign
// to the machine is parked at x 500.
TEST(DevicePageRulesTest, OverviewRowsBySportAndPhoneMaker) {
  using B = BLEType;
  using M = ConnectMode;
  struct Case {
    B slot;
    M mode;
    bool huawei, inRide;
    float x, y;
  } cases[] = {
      {B::Fec, M::Bicycle, false, false, -365, 0},     {B::Heart, M::Bicycle, false, false, 73, 0},
      {B::ZOLO, M::Bicycle, true, false, 365, 0},      {B::Fec, M::Bicycle, false, true, 118, -121},
      {B::Heart, M::Bicycle, false, true, 496, -121},  {B::ZOLO, M::Bicycle, false, true, 748, -121},
      {B::Rower, M::Bicycle, false, false, 500, -24},  {B::SpinningBike, M::Bicycle, false, true, 500, 0},
      {B::SpinningBike, M::SpinningBike, false, false, -74, -24},
      {B::Heart, M::SpinningBike, false, false, 74, -24},
      {B::SpinningBike, M::SpinningBike, true, false, -184, -24},
      {B::Heart, M::SpinningBike, true, false, -36, -24},
      {B::Rower, M::Rower, false, true, -63, 0},       {B::Heart, M::Rower, false, true, 63, 0},
      {B::Rower, M::Rower, true, true, -138, 0},       {B::Heart, M::Rower, true, true, -10, 0},
      {B::Fec, M::SpinningBike, false, false, 500, -24}, {B::Power, M::Rower, false, true, 500, 0},
  };
  for (auto& c : cases) {
    auto p = DevicePageRules::RowPosition(c.slot, c.mode, c.huawei, c.inRide);
    EXPECT_FLOAT_EQ(p.x, c.x) << ToInt(c.slot) << " mode " << static_cast<int>(c.mode) << " ride " << c.inRide;
    EXPECT_FLOAT_EQ(p.y, c.y) << ToInt(c.slot) << " mode " << static_cast<int>(c.mode) << " ride " << c.inRide;
  }
  EXPECT_TRUE(DevicePageRules::IsHuaweiPhone("HUAWEI ELS-AN00"));
  EXPECT_TRUE(DevicePageRules::IsHuaweiPhone("Huawei Mate"));
  EXPECT_FALSE(DevicePageRules::IsHuaweiPhone("Pixel 7"));
  // An empty model name finds no match and so takes the layout for other phones.
  EXPECT_FALSE(DevicePageRules::IsHuaweiPhone(""));
}

// The overview's sport change and slot taps, over the real hub, with the root's dialogs.
class OverviewTest : public DevicePageTest {
 protected:
  // Adds what the overview needs beyond the page: a controller with a rider, the dialogs and a
  // count of sport messages. The phone model is fixed, so row positions do not depend on the
  // machine the tests run on.
  void SetUp() override {
    DevicePageTest::SetUp();
    DeviceTypePanelUI::phoneModel = [] { return std::string("Pixel 7"); };
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    // The rider's id is part of the key that HasSet reads.
    gc->userInfo.id = 4242;
    gc->infoConfirmAlert = InfoConfirmAlert::Create(canvas.get());
    gc->fullScreenWarningAlert = WarningAlert::Create(canvas.get(), "FullScreenWarningAlert");
    token = gc->tinyMsgHub.Subscribe<ChangeSportTypeMessage>([this](const ChangeSportTypeMessage&) { ++sportMessages; });
    hub->SetMode(ConnectMode::Bicycle);
    page->ShowPage(DevicePageType::Type);
    loop().RunFrames(1);
    overview = page->deviceTypePanelUi;
  }
  // The phone model is a static function, so it is cleared for the tests that follow.
  void TearDown() override {
    DeviceTypePanelUI::phoneModel = nullptr;
    DevicePageTest::TearDown();
  }
  std::string Toast() const { return gc->fullScreenWarningAlert->warningText->text; }
  // Reads the rider's own mark that a sport was chosen; 0 when none is stored.
  int HasSet() { return BLEBridge::hooks.store.getInt("hasSetSportTypeMode4242", 0); }
  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
  std::optional<SubscriptionToken> token;
  int sportMessages = 0;
  DeviceTypePanelUI* overview = nullptr;
};

TEST_F(OverviewTest, ASportChangeAsksFirstWhileADeviceIsConnected) {
  ASSERT_NE(Connect(BLEType::Heart, "5A:00:00:00:00:03"), nullptr);
  page->ShowPage(DevicePageType::Type);
  loop().RunFrames(1);
  // The current sport again: nothing changes, no dialog, the pages are still told.
  ASSERT_TRUE(overview->bikeButton->Click());
  // Even with a belt connected, tapping the current sport asks nothing and does not count as a
  // choice, yet the message goes out.
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(sportMessages, 1);
  EXPECT_EQ(HasSet(), 0);
  // To the rower with the belt connected: asked first; the message does not wait.
  hub->SetDeviceFlywheel(DeviceFlywheel::LiveFly);
  // The flywheel was set to LiveFly just before, so its value at the end tells whether this way of
  // changing touched it.
  ASSERT_TRUE(overview->rowerButton->Click());
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "Are you sure you want to disconnect this device?");
  EXPECT_EQ(sportMessages, 2);
  // The mode waits for the answer although the message was already sent, so a receiver cannot take
  // the message as proof of the new mode.
  EXPECT_EQ(hub->connectMode(), ConnectMode::Bicycle);
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  loop().RunFrames(1);
  EXPECT_EQ(hub->connectMode(), ConnectMode::Rower);
  // Confirming disconnects the belt too, although the rower also lists a heart-rate slot.
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Heart), nullptr);
  EXPECT_EQ(HasSet(), 1);
  EXPECT_EQ(Toast(), "已切换到划船机模式");
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::LiveFly);  // unchanged
  // The rower's two rows on a phone of another maker.
  ASSERT_EQ(overview->rows.size(), 2u);
  EXPECT_EQ(overview->rows[0].slot, BLEType::Rower);
  EXPECT_FLOAT_EQ(overview->rows[0].pos.x, -74);
  EXPECT_FLOAT_EQ(overview->rows[1].pos.x, 74);
}

// With no device connected there is nothing to ask about, so the change, the toast and the
// flywheel kind follow in the same tap.
TEST_F(OverviewTest, WithoutDevicesTheSportChangesAtOnceAndSetsTheFlywheel) {
  ASSERT_TRUE(overview->spinButton->Click());
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(hub->connectMode(), ConnectMode::SpinningBike);
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::DeadFly);
  EXPECT_EQ(Toast(), "Switch to spinning mode");
  // The machine chosen is the one lit in the accent.
  auto lit = [](engine::ui::Button* b) { return b->gameObject()->GetComponent<engine::ui::Image>()->color == Util::AccentColor(); };
  EXPECT_TRUE(lit(overview->spinButton));
  EXPECT_FALSE(lit(overview->bikeButton));
  EXPECT_FALSE(lit(overview->rowerButton));
  ASSERT_TRUE(overview->bikeButton->Click());
  // The kind follows the machine in both directions: DeadFly for the spinning bike, LiveFly for
  // the bicycle.
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::LiveFly);
  EXPECT_TRUE(lit(overview->bikeButton));
  EXPECT_FALSE(lit(overview->spinButton));
  ASSERT_EQ(overview->rows.size(), 6u);
  EXPECT_EQ(overview->rows[3].slot, BLEType::Heart);
  // Locked by the device check: refused with the toast, nothing stored or changed.
  BLEBridge::hooks.store.setInt("hasSetSportTypeMode4242", 0);
  // The earlier taps already stored the mark, so it was set back to 0 first; otherwise a refusal
  // that still stored it would go unseen.
  gc->isLockChangeBleConnectMode = true;
  int before = sportMessages;
  // The button still accepts the click while locked. The refusal happens in its handler, before
  // the mode, the mark or the message is touched.
  ASSERT_TRUE(overview->rowerButton->Click());
  EXPECT_EQ(hub->connectMode(), ConnectMode::Bicycle);
  EXPECT_EQ(HasSet(), 0);
  EXPECT_EQ(sportMessages, before);
  // Toasts queue up, so the test waits until the old ones are gone and taps again to read the
  // refusal's own text.
  loop().RunFor(5);  // the earlier toasts go first
  ASSERT_TRUE(overview->rowerButton->Click());
  loop().RunFrames(1);
  EXPECT_EQ(Toast(), "无法切换模式");
}

TEST_F(OverviewTest, AFilledSlotIsRemovedAfterAskingAtHomeAndAtOnceInARide) {
  ASSERT_NE(Connect(BLEType::Heart, "5A:00:00:00:00:03"), nullptr);
  page->ShowPage(DevicePageType::Type);
  loop().RunFrames(1);
  // At home a tap on a filled slot asks first, and the device stays until the answer is given.
  ASSERT_TRUE(overview->RowOf(BLEType::Heart)->button->Click());
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_NE(hub->GetDeviceInfoByType(BLEType::Heart), nullptr);
  // Cancelling must leave the device in place, and the row must be ready to ask again.
  gc->infoConfirmAlert->CancelButtonOnClick();
  EXPECT_NE(hub->GetDeviceInfoByType(BLEType::Heart), nullptr);
  ASSERT_TRUE(overview->RowOf(BLEType::Heart)->button->Click());
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Heart), nullptr);

  // The in-ride page works on the same hub, so a belt connected there is the one its overview
  // shows.
  auto* ride = GameDeviceUI::Build(canvas.get());
  loop().RunFrames(2);
  ride->ShowPage(DevicePageType::Search);
  ride->deviceSearchPanelUi->SetSearchDevice(BLEType::Heart);
  loop().RunFor(3.5);
  auto* row = ride->deviceSearchPanelUi->RowOf("5A:00:00:00:00:03");
  ASSERT_NE(row, nullptr);
  row->itemButton->onClick.Invoke();
  // Waits for the slot itself to fill, as the assertion after the tap concerns the device and not
  // the panel.
  ASSERT_TRUE(loop().RunUntil([&] { return hub->GetDeviceInfoByType(BLEType::Heart) != nullptr; }, 5));
  ride->ShowPage(DevicePageType::Type);
  loop().RunFrames(1);
  EXPECT_FALSE(ride->deviceTypePanelUi->bikeButton->gameObject()->activeSelf());  // no sport choice
  // Heart is number 3 in bicycle mode: 118 + 126 * 3 = 496.
  EXPECT_FLOAT_EQ(ride->deviceTypePanelUi->RowOf(BLEType::Heart)->pos.x, 496);
  ASSERT_TRUE(ride->deviceTypePanelUi->RowOf(BLEType::Heart)->button->Click());
  // In a ride the device is gone directly after the tap, with no question and without another
  // frame.
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Heart), nullptr);
  // With Bluetooth off a tap on an empty slot explains why nothing is searched, and the home
  // overview's state follows without reopening.
  EXPECT_EQ(overview->naviBleStatusImage->sprite, "ble_on");
  EXPECT_FALSE(overview->naviBleStatusText->gameObject()->activeSelf());
  // Switched off while both pages exist; three frames are enough for the home overview to notice
  // by itself.
  SimBluetooth::Instance()->SetBluetooth(false);
  loop().RunFrames(3);
  EXPECT_EQ(overview->naviBleStatusImage->sprite, "ble_off");
  EXPECT_TRUE(overview->naviBleStatusText->gameObject()->activeSelf());
  // The in-ride overview has no Bluetooth button at all, so code shared by both pages must allow
  // for null here.
  EXPECT_EQ(ride->deviceTypePanelUi->naviBleStatusButton, nullptr);
  ASSERT_TRUE(ride->deviceTypePanelUi->RowOf(BLEType::Fec)->button->Click());
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text,
            "Bluetooth is turned off, you will not be able to search for and connect to devices via Bluetooth.");
}

// A front value of 1 or 2 names the small or the big ring and another value shows "--"; a rear
// value of 0 shows "--" as well. So 5 and 2 read as the big ring and gear 5.
TEST(DeviceSlotRowTest, SmartShifterTexts) {
  struct Gear {
    int rear, front;
    const char* text;
  } gears[] = {{0, 1, "小盘/--"}, {3, 0, "--/3档"}, {5, 2, "大盘/5档"}, {11, 1, "小盘/11档"}, {0, 3, "--/--"}};
  for (auto g : gears) EXPECT_EQ(DeviceTypeItem::GearText(g.rear, g.front), g.text) << g.rear << "/" << g.front;
  // The scene number is written in decimal digits, padded to an even count: 3 becomes 03 and 123
  // becomes 0123. The number of trailing F digits stays ten, so the text gets longer for a large
  // scene number.
  struct Scene {
    int n;
    const char* data;
  } scenes[] = {{3, "0903FFFFFFFFFF"}, {12, "0912FFFFFFFFFF"}, {123, "090123FFFFFFFFFF"}, {0, "0900FFFFFFFFFF"}};
  for (auto c : scenes) EXPECT_EQ(DeviceTypeItem::SceneSwitchData(c.n), c.data) << c.n;
  // The warning colour includes 5 percent and ends before 6.
  EXPECT_FLOAT_EQ(DeviceTypeItem::BatteryColour(5).g, 0x4B / 255.0f);  // "#F94B4B"
  EXPECT_FLOAT_EQ(DeviceTypeItem::BatteryColour(6).g, 1.0f);
}

// Slot rows of the overview over the real hub: colours by link, the brand strip, the shifter.
class SlotRowTest : public OverviewTest {
 protected:
  static constexpr const char* kShifter = "5A:00:00:00:00:0E";
  // A simulated shifter with a battery at 5 percent, the highest charge that still shows the
  // warning colour.
  void Customize(engine::sim::SimBluetoothScript& s) override {
    engine::sim::SimDevice shifter;
    shifter.uuid = kShifter;
    shifter.name = "zolo1 shifter";
    shifter.page.enabled = true;
    shifter.page.shifting = true;
    shifter.page.model = 298;
    shifter.page.battery = 5;
    s.devices.push_back(shifter);
  }
  void SetUp() override {
    OverviewTest::SetUp();
    DeviceTypeManager::current = &types;
    nlohmann::json brands = {{"spin_bike", nlohmann::json::array()},
                             {"heartrate", nlohmann::json::array()},
                             {"boat", nlohmann::json::array()}};
    // Four heart-rate brands, one more than the strip has pictures for, while the machines' lists
    // stay empty. This gives the strip both of its special cases.
    for (int i = 0; i < 4; ++i)
      brands["heartrate"].push_back({{"key", "b" + std::to_string(i)}, {"name", "Brand " + std::to_string(i)}, {"thumb", ""}});
    ASSERT_TRUE(types.ParseSupportBand(brands));
  }
  void TearDown() override {
    DeviceTypeManager::current = nullptr;
    OverviewTest::TearDown();
  }
  // Null when the machine does not list the slot. The overview can rebuild its rows, so the tests
  // ask again after a change of page or sport.
  DeviceTypeItem* Row(BLEType slot) {
    auto* r = overview->RowOf(slot);
    return r ? r->item : nullptr;
  }
  DeviceTypeManager types;
};

// Takes one heart-rate row through its three states: empty, connected and without signal.
TEST_F(SlotRowTest, ColoursFollowTheSlotAndItsLink) {
  auto* heart = Row(BLEType::Heart);
  ASSERT_NE(heart, nullptr);
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(heart->bgImage->color.g, 0x29 / 255.0f);  // "#252935"
  // An empty slot shows neither a name nor a value, and before a search has run it does not claim
  // that a device is nearby.
  EXPECT_FALSE(heart->deviceNameText->gameObject()->activeSelf());
  EXPECT_FALSE(heart->valueText->gameObject()->activeSelf());
  EXPECT_FALSE(heart->findDeviceText->gameObject()->activeSelf());
  ASSERT_NE(Connect(BLEType::Heart, "5A:00:00:00:00:03"), nullptr);
  page->ShowPage(DevicePageType::Type);
  // A second gives the belt time to report and the row time to pick the value up.
  loop().RunFor(1);
  heart = Row(BLEType::Heart);
  EXPECT_FLOAT_EQ(heart->bgImage->color.g, 0x3D / 255.0f);  // "#343D5A"
  EXPECT_FLOAT_EQ(heart->deviceNameText->color.g, 0xA8 / 255.0f);  // "#00A8D3"
  EXPECT_TRUE(heart->valueText->gameObject()->activeSelf());
  EXPECT_TRUE(heart->valueText->text.ends_with("BPM")) << heart->valueText->text;
  EXPECT_FALSE(heart->noSignalText->gameObject()->activeSelf());
  // The search found other devices: the trainer row says one is nearby.
  EXPECT_TRUE(Row(BLEType::Fec)->findDeviceText->gameObject()->activeSelf());
  // The strap loses its link: no-signal marks, no value.
  SimBluetooth::Instance()->DropLink("5A:00:00:00:00:03", 30);
  // The row notices the lost link by itself. The page is not opened again, so the item fetched
  // above is still the one shown.
  ASSERT_TRUE(loop().RunUntil([&] { return heart->noSignalText->gameObject()->activeSelf(); }, 10));
  EXPECT_FALSE(heart->valueText->gameObject()->activeSelf());
  // The type and the name both change colour, so the row reads as lost even where the value is
  // simply missing.
  EXPECT_FLOAT_EQ(heart->typeText->color.r, 0xC1 / 255.0f);
  EXPECT_FLOAT_EQ(heart->deviceNameText->color.r, 0xC1 / 255.0f);
}

TEST_F(SlotRowTest, TheBrandStripShowsAtHomeOutsideTheBicycleMode) {
  loop().RunFrames(1);
  auto* heart = Row(BLEType::Heart);
  EXPECT_FALSE(heart->brandObject->activeSelf());  // bicycle: never
  // Without the strip the content sits at another height, so hiding the strip must also move the
  // content.
  EXPECT_FLOAT_EQ(heart->contentObject->transform().localPosition().y, DeviceTypeItem::kContentWithoutBrands);
  ASSERT_TRUE(overview->spinButton->Click());
  loop().RunFrames(1);
  // The sport change brought a new set of rows, so the row is fetched again.
  heart = Row(BLEType::Heart);
  EXPECT_TRUE(heart->brandObject->activeSelf());
  EXPECT_FLOAT_EQ(heart->contentObject->transform().localPosition().y, DeviceTypeItem::kContentWithBrands);
  // The fourth picture is not a brand but the button that opens the whole list; four brands are
  // the smallest number that shows it.
  EXPECT_TRUE(heart->supportBrandImgs[3]->gameObject()->activeSelf());  // more than three: the list button
  // The machine's list is empty: the strip stands without pictures.
  EXPECT_TRUE(Row(BLEType::SpinningBike)->brandObject->activeSelf());
  // An empty list hides the four pictures but not the strip, so its row keeps the same height as
  // the others.
  for (auto* img : Row(BLEType::SpinningBike)->supportBrandImgs) EXPECT_FALSE(img->gameObject()->activeSelf());
  // The list button opens the slot's brand list, sliding in.
  heart->supportBrandImgs[3]->gameObject()->GetComponent<engine::ui::Button>()->onClick.Invoke();
  auto* list = page->deviceBrandListUI;
  ASSERT_TRUE(list->gameObject()->activeSelf());
  EXPECT_EQ(list->title->text, "DeviceBrandSupportOfHeart");
  ASSERT_EQ(list->entries.size(), 4u);
  EXPECT_EQ(list->entries[2].text->text, "Brand 2");
  // The list opens from the side and must have arrived at x 0 within 0.4 s.
  loop().RunFor(0.4);
  EXPECT_NEAR(engine::ui::RectTransform::Of(list->rect)->anchoredPosition().x, 0, 0.5);
  list->closeButton->onClick.Invoke();
  EXPECT_FALSE(list->gameObject()->activeSelf());
  // The in-ride page has no strip.
  auto* ride = GameDeviceUI::Build(canvas.get());
  loop().RunFrames(2);
  ride->ShowPage(DevicePageType::Type);
  loop().RunFrames(1);
  // The in-ride row has no strip object at all, which is why null is expected here and not a
  // hidden object.
  EXPECT_EQ(ride->deviceTypePanelUi->RowOf(BLEType::Heart)->item->brandObject, nullptr);
}

TEST_F(SlotRowTest, TheShifterRowShowsBatteryAndGearsAndSwitchesScenes) {
  // Installed before the shifter connects, so the session can follow the device from its first
  // data.
  VrelManager::Install();
  ASSERT_NE(Connect(BLEType::ZOLO, kShifter), nullptr);
  page->ShowPage(DevicePageType::Type);
  auto* zolo = Row(BLEType::ZOLO);
  ASSERT_NE(zolo, nullptr);
  // Battery and gears arrive as data some time after the link, so both are waited for and not read
  // at once.
  ASSERT_TRUE(loop().RunUntil([&] { return zolo->valueText->text == "大盘/5档"; }, 10)) << zolo->valueText->text;
  EXPECT_TRUE(zolo->powerObj->activeSelf());
  ASSERT_TRUE(loop().RunUntil([&] { return zolo->powerText->text == "5%"; }, 10)) << zolo->powerText->text;
  EXPECT_FLOAT_EQ(zolo->powerSlider->color.g, 0x4B / 255.0f);
  // The server's scenes arrive: one entry each; the device stores scene 2 but not scene 9.
  auto dev = hub->GetDeviceInfoByType(BLEType::ZOLO);
  // The scenes are put into the session by hand and then announced with the same messages the row
  // listens to. The status is a reference, so the messages carry what was just written.
  auto& z = VrelManager::Session(dev).zoloStatus;
  z.serverSceneList = {ServerSceneInfo{2, "Climb", {}}, ServerSceneInfo{9, "Sprint", {}}};
  z.currentSceneNumber = 2;
  gc->tinyMsgHub.Publish(ZoloSceneListMsg{{}, z.serverSceneList, z.localScenesList});
  gc->tinyMsgHub.Publish(ZoloCurrentSceneMsg{{}, z.serverSceneList, 2, std::nullopt});
  ASSERT_EQ(zolo->sceneItems.size(), 2u);
  EXPECT_EQ(zolo->zoloSceneType->text, "Climb");
  // The line of the last entry is hidden, so nothing is drawn below the end of the list.
  EXPECT_FALSE(zolo->sceneItems[1]->line->activeSelf());
  zolo->changeSceneBtn->onClick.Invoke();
  EXPECT_TRUE(zolo->zoloSceneParent->activeSelf());
  // The number of writes is noted first, so that the command found later is known to be new.
  size_t writes = SimBluetooth::Instance()->Writes().size();
  zolo->sceneItems[0]->button->onClick.Invoke();
  // Picking a scene closes the list before the question is answered.
  EXPECT_FALSE(zolo->zoloSceneParent->activeSelf());
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "确认要切换场景吗？");
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  auto& all = SimBluetooth::Instance()->Writes();
  ASSERT_GT(all.size(), writes);
  // The command holds the text SceneSwitchData gives for scene 2, "0902FFFFFFFFFF", here in
  // lower-case hex.
  EXPECT_NE(all.back().hex.find("22e40902ffffffffff"), std::string::npos) << all.back().hex;
  // A scene the device does not store: the toast, nothing sent.
  loop().RunFor(5);
  // Counted again after the wait, since other traffic with the device may have gone out meanwhile.
  writes = all.size();
  zolo->sceneItems[1]->button->onClick.Invoke();
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  loop().RunFrames(1);
  // The scene is refused after the rider confirmed but before anything is written, so the device
  // keeps its scene.
  EXPECT_EQ(SimBluetooth::Instance()->Writes().size(), writes);
  EXPECT_EQ(Toast(), "切换场景失败");
  // The sessions outlive the fixture's objects, so they are dropped here.
  VrelManager::ResetSessions();
}

// A network trainer found on the local network is offered and connected like a Bluetooth one.
class NetworkTrainerRowTest : public DevicePageTest {
 protected:
  void SetUp() override {
    DevicePageTest::SetUp();
    // The network manager is a single shared instance, so it is shut down before its hooks are
    // installed again.
    WahooNetManager::Instance().Shutdown();
    WahooNetManager::InstallHooks();
    ASSERT_TRUE(trainer.Start());
    trainer.SetRider(180, 90, 30);
    trainer.SetNotifyInterval(0.05);
    // Announced only after the trainer has started, because its port is not known before.
    engine::sim::SimMDNS::Install({{"KICKR NET 1234", "127.0.0.1", trainer.Port(), "0x1826,0x1818", "SN1234"}});
    // A network device is identified by address and port, in the place where a Bluetooth device
    // has its own address.
    uuid = "127.0.0.1:" + std::to_string(trainer.Port());
  }
  void TearDown() override {
    // The client side stops first, so it does not see the trainer vanish and try to connect again
    // during the clean-up.
    WahooNetManager::Instance().Shutdown();
    trainer.Stop();
    engine::sim::SimMDNS::Uninstall();
    DevicePageTest::TearDown();
  }
  testing::NetworkTrainer trainer;
  std::string uuid;
};

TEST_F(NetworkTrainerRowTest, TheTrainerRowConnectsOverTheNetwork) {
  Search(BLEType::Fec);
  DeviceSearchItem* row = nullptr;
  // The condition also stores the row it found, so the pointer can be used directly afterwards.
  ASSERT_TRUE(loop().RunUntil([&] { return (row = panel->RowOf(uuid)) != nullptr; }, 10));
  EXPECT_EQ(row->nameText->text, "KICKR NET 1234");
  row->itemButton->onClick.Invoke();
  // Waits for a power above zero and not just for the link, which proves that measured data comes
  // through.
  ASSERT_TRUE(loop().RunUntil([&] {
    auto d = hub->GetDeviceInfoByType(BLEType::Fec);
    return d && d->connectStatus == 1 && d->Power() > 0;
  }, 10));
  auto d = hub->GetDeviceInfoByType(BLEType::Fec);
  EXPECT_TRUE(d->isNetDevice);
  EXPECT_EQ(d->UUID, uuid);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(trainer.NotificationsEnabled());
  // The overview's row shows the network trainer's own power.
  page->ShowPage(DevicePageType::Type);
  // The trainer was set to 180 W, so the exact text shows that the value is its own and not an
  // estimate.
  ASSERT_TRUE(loop().RunUntil([&] { return page->deviceTypePanelUi->RowOf(BLEType::Fec)->valueText->text == "180 W"; }, 5))
      << page->deviceTypePanelUi->RowOf(BLEType::Fec)->valueText->text;
  // Not offered to the heart-rate slot.
  Search(BLEType::Heart);
  // Longer than the two-second delay of a scan, so the trainer had its chance to appear and was
  // left out on purpose.
  loop().RunFor(2.5);
  EXPECT_EQ(panel->RowOf(uuid), nullptr);
}

// The in-ride search's failure dialog: one RETRY button that searches again.
class InRideFailureTest : public OverviewTest {
 protected:
  // Two trainers that fail in different ways: one does not answer a connect, the other refuses
  // with reason 14.
  void Customize(engine::sim::SimBluetoothScript& s) override {
    engine::sim::SimDevice silent;
    silent.uuid = "5A:00:00:00:00:0A";
    silent.name = "QUORIN SIM SILENT";
    silent.serviceBits = 16;
    silent.hangsOnConnect = true;
    s.devices.push_back(silent);
    // Starts as a copy of the silent one, so the hanging must be switched off or the refusal would
    // not be reached.
    engine::sim::SimDevice refusing = silent;
    refusing.uuid = "5A:00:00:00:00:0B";
    refusing.name = "QUORIN SIM PAIRED";
    refusing.hangsOnConnect = false;
    refusing.refuseReason = 14;
    s.devices.push_back(refusing);
  }
};

TEST_F(InRideFailureTest, ATimedOutOrRefusedConnectOffersRetry) {
  auto* ride = GameDeviceUI::Build(canvas.get());
  loop().RunFrames(2);
  auto* search = ride->deviceSearchPanelUi;
  struct Case {
    const char* uuid;
    double within;
    std::string text;
  } cases[] = {{"5A:00:00:00:00:0A", 25, DevicePageRules::kFailText},
               {"5A:00:00:00:00:0B", 5, DevicePageRules::kForgetDeviceText}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.uuid);
    ride->ShowPage(DevicePageType::Search);
    search->SetSearchDevice(BLEType::Fec);
    DeviceSearchItem* row = nullptr;
    ASSERT_TRUE(loop().RunUntil([&] { return (row = search->RowOf(c.uuid)) != nullptr; }, 5));
    double from = loop().UnscaledTime();
    row->itemButton->onClick.Invoke();
    auto* alert = gc->infoConfirmAlert;
    // The wait is 5 s longer than the limit, so a dialog that comes late fails with its measured
    // time and not just as missing.
    ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, c.within + 5));
    EXPECT_LT(loop().UnscaledTime() - from, c.within);
    EXPECT_EQ(alert->contentText->text, c.text);
    EXPECT_FALSE(alert->cancelBtn->gameObject()->activeInHierarchy());  // one button
    // A failed connect must not leave a half-connected device in the slot.
    EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Fec), nullptr);
    alert->ConfirmButtonOnClick();
    loop().RunFrames(1);
    EXPECT_TRUE(search->Searching());
    // Retrying empties the list first, so the row of the device that just failed cannot be tapped
    // from the old search.
    EXPECT_EQ(search->RowCount(), 0);
    // A working trainer turns up again, which shows that the retry really scans and does not only
    // look like a search.
    EXPECT_TRUE(loop().RunUntil([&] { return search->RowOf("5A:00:00:00:00:01") != nullptr; }, 5));
  }
}

TEST_F(OverviewTest, LeavingSettlesThePowerSourceButARideKeepsItsDefault) {
  ASSERT_NE(Connect(BLEType::Speed, "5A:00:00:00:00:05"), nullptr);
  page->ShowPage(DevicePageType::Type);
  loop().RunFrames(1);
  // Only a speed sensor: it becomes the source and the page closes.
  ASSERT_TRUE(overview->backButton->Click());
  // With a single possible source there is nothing to choose, so the power selection stays closed
  // and the sensor is taken.
  EXPECT_EQ(hub->defaultPowerDevice, ToInt(BLEType::Speed));
  EXPECT_EQ(hub->defaulPowerDeviceUUID, "5A:00:00:00:00:05");
  EXPECT_FALSE(page->powerSelectPanel->gameObject()->activeSelf());
  // In a ride the sensor goes; leaving the tab keeps the default the ride has.
  auto* ride = GameDeviceUI::Build(canvas.get());
  loop().RunFrames(2);
  hub->UnlinkDevice(BLEType::Speed);
  // False tells that no source was found. In a ride this leaves the default alone, so the device
  // can take its place again when it returns.
  EXPECT_FALSE(ride->SettlePowerSource());
  EXPECT_EQ(hub->defaulPowerDeviceUUID, "5A:00:00:00:00:05");
  // At home the same leaves no default.
  overview->OnClickBack();
  // At home the same state clears the default, so the next ride does not wait for a sensor that
  // was removed.
  EXPECT_EQ(hub->defaulPowerDeviceUUID, "");
}

TEST_F(DevicePageTest, TheFlywheelKindIsSetByTheTapAndNextOnlyCloses) {
  std::function<void()> guideAction;
  int guideStep = -1;
  // The panel hands its step and an action to this hook. Here they are stored in locals, so the
  // hook must be cleared before the test ends.
  FlywheelTypePanelUI::registerGuideStep = [&](int step, std::function<void()> action) {
    guideStep = step;
    guideAction = std::move(action);
  };
  auto* fly = page->flywheelTypePanelUi;
  fly->gameObject()->SetActive(true);
  loop().RunFrames(1);
  // The step is registered when the panel shows, before the rider has chosen anything.
  EXPECT_EQ(guideStep, 15);
  EXPECT_FALSE(fly->nextButton->IsInteractable());
  EXPECT_EQ(fly->leftBg->sprite, fly->leftImageSprites[0]);
  ASSERT_TRUE(fly->leftButton->Click());
  // The tap itself stores the kind in the hub; the next button is needed only to close the panel.
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::LiveFly);
  EXPECT_FLOAT_EQ(fly->leftIcon->color.a, 1.0f);
  ASSERT_TRUE(fly->rightButton->Click());
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::DeadFly);
  EXPECT_EQ(fly->rightBg->sprite, fly->rightImageSprites[1]);
  // The side not chosen is dimmed to 0.6, so the first choice must lose its mark when the other is
  // tapped.
  EXPECT_FLOAT_EQ(fly->leftIcon->color.a, 0.6f);
  EXPECT_TRUE(fly->nextButton->IsInteractable());
  // Closed without confirming: the kind stays; shown again it starts unmarked and disabled.
  fly->gameObject()->SetActive(false);
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::DeadFly);
  fly->gameObject()->SetActive(true);
  // Opening again clears the marks but not the stored kind, so the rider must tap once more before
  // going on.
  EXPECT_FALSE(fly->nextButton->IsInteractable());
  EXPECT_EQ(fly->rightBg->sprite, fly->rightImageSprites[0]);
  ASSERT_TRUE(fly->leftButton->Click());
  ASSERT_TRUE(guideAction);
  // A side was tapped just before, because next works only after a choice; the guide's action goes
  // the same way as the button.
  guideAction();  // the guide presses next
  EXPECT_FALSE(fly->gameObject()->activeSelf());
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::LiveFly);
  FlywheelTypePanelUI::registerGuideStep = nullptr;
}

// A speed sensor without crank data: its speed row shows km/h, the cadence slot it also serves
// says it measures speed.
class SpeedOnlySensorTest : public DevicePageTest {
 protected:
  // The sensor can be offered for speed and for cadence but sends speed data only, which makes the
  // two slots differ.
  void Customize(engine::sim::SimBluetoothScript& s) override {
    engine::sim::SimDevice sensor;
    sensor.uuid = "5A:00:00:00:00:0F";
    sensor.name = "QUORIN SIM SPEED";
    sensor.serviceBits = 4;
    sensor.profiles = {engine::sim::SimProfile::SpeedOnly};
    s.devices.push_back(sensor);
  }
};

TEST_F(SpeedOnlySensorTest, TheCadenceRowSaysSpeedMode) {
  ASSERT_NE(Connect(BLEType::Speed, "5A:00:00:00:00:0F"), nullptr);
  // The model choice opened when the speed slot was filled; it is closed so that the next search
  // starts from a plain page.
  page->speedDeviceOptionPanel->gameObject()->SetActive(false);
  // The same sensor is now shared with the cadence slot, so both rows read one device.
  ASSERT_NE(Connect(BLEType::Cadence, "5A:00:00:00:00:0F"), nullptr);
  page->ShowPage(DevicePageType::Type);
  auto* overview = page->deviceTypePanelUi;
  ASSERT_TRUE(loop().RunUntil([&] { return overview->RowOf(BLEType::Cadence)->valueText->text == "SPEED MODE"; }, 5))
      << overview->RowOf(BLEType::Cadence)->valueText->text;
  // A bit field of 1 means speed without cadence: 1 & 2 is 0, so the cadence row names the mode in
  // place of a number.
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Speed)->speedCadenceBit, 1);
  EXPECT_TRUE(overview->RowOf(BLEType::Speed)->valueText->text.ends_with("KM/H"));
}

}  // namespace
}  // namespace quorin
