// The BlueZ plug-in against a fake bluetoothd on a private bus: the callbacks the device hub
// gets are the simulated plug-in's, the bytes on the bus are the hub's commands, and a bus
// without Bluetooth, a dropped link and bad devices give a clear status, never a crash.
#include "engine/plugins/bluez/BluezBluetooth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/AppConfig.h"
#include "engine/plugins/bluez/BluetoothBackend.h"
#include "engine/plugins/bluez/BluezProfiles.h"
#include "engine/plugins/sim/SimProfiles.h"
#include "testing/FakeBluez.h"
#include "testing/PrivateBus.h"

namespace quorin::engine::bluez {
namespace {

using testing::FakeBluez;
// The three devices FakeBluez::ThreeDevices() yields. Tests that edit that list go by index: entry
// 0 is the trainer and entry 2 the strap, so its order matters to them.
constexpr const char* kTrainer = "5A:00:00:00:00:01";
constexpr const char* kMeter = "5A:00:00:00:00:02";
constexpr const char* kStrap = "5A:00:00:00:00:03";

// Stands in for the device hub: records every callback by method name.
class Recorder : public MessageReceiver {
 public:
  // Callbacks in order of arrival as (method, text). Methods() relies on that order. Handlers and
  // test bodies both run on the main thread, so there is no lock.
  std::vector<std::pair<std::string, std::string>> got;
  // Registers one handler per method name. A callback missing from this list is never recorded,
  // and a test waiting for it would run into the 10 s limit of Until, so new callbacks have to be
  // added here.
  void Awake() override {
    for (const char* m : {"OnBleStatusEnable", "OnBleStatusDisable", "OnBleScanning", "OnBleScanOff", "OnBleDiscover",
                          "OnDeviceConnectionStatusStart", "OnDeviceConnectionStatusSuccess",
                          "OnDeviceConnectionStatusFail", "OnDeviceSupportFTMS", "OnDeviceSupportPower",
                          "OnDeviceSupportHeart", "OnDeviceSupportBattery", "OnDeviceInfoManu", "OnDeviceInfoMode",
                          "OnDeviceInfoSn", "OnFTMSIndoorBike", "OnPower", "OnHeart", "OnFTMSControl", "OnBattery",
                          "OnData", "OnDeviceReceiveCC05", "OnDeviceLightInfo"}) {
      std::string name = m;
      On(name, [this, name](const std::string& t) { got.emplace_back(name, t); });
    }
  }
  // Returns a copy, empty if the method never came, so callers must know there is an entry before
  // they use back().
  std::vector<std::string> Texts(const std::string& method) const {
    std::vector<std::string> out;
    for (auto& [m, t] : got)
      if (m == method) out.push_back(t);
    return out;
  }
  // Both parts must match exactly; each comparison adds 0 or 1. A test for "exactly once"
  // therefore also catches a callback reported twice.
  size_t Count(const std::string& method, const std::string& text) const {
    size_t n = 0;
    for (auto& [m, t] : got) n += m == method && t == text;
    return n;
  }
  // The methods about one device, in order (discovery texts left out).
  std::vector<std::string> Methods(const std::string& uuid) const {
    std::vector<std::string> out;
    // rfind with position 0 can only match at the start, which makes it a starts-with test. It
    // accepts both a bare address and "address,payload", and skips texts such as the "4" of
    // OnBleScanning.
    for (auto& [m, t] : got)
      if (m != "OnBleDiscover" && t.rfind(uuid, 0) == 0) out.push_back(m);
    return out;
  }
};

// Fixture that joins a private bus, a fake bluetoothd, the recorder and the plug-in object. Tests
// call Start, then wait with Until, since results come from a bus thread and are only seen once
// the main loop runs.
class BluezBluetoothTest : public ::testing::Test {
 public:  // the bad-input cases act on the fixture
  void SetUp() override {
    MainLoop::Reset();
    std::string why;
    if (!bus.Start(&why)) GTEST_SKIP() << why;
    // The name has to be the plug-in's kHubObject, because callbacks are addressed to the object
    // by name. Under another name the recorder would get nothing.
    auto go = GameObject::Create("__BLEBridge");
    rec = go->AddComponent<Recorder>();
  }
  // Takes things down from the user to the used: plug-in object, class, fake, then the main loop
  // with the recorder's object. It must also work when nothing was built, as the bad-input test
  // calls it right after the first SetUp.
  void TearDown() override {
    plugin.reset();
    BluezBluetooth::Uninstall();
    fake.reset();
    MainLoop::Reset();
  }
  // The fake with these devices, and the plug-in on the bus, initialised.
  void Start(std::vector<testing::FakeBluezDevice> devices = FakeBluez::ThreeDevices(), bool withFake = true) {
    std::string why;
    // Without the fake the bus runs but nobody owns org.bluez, and `devices` is ignored.
    if (withFake) {
      fake = std::make_unique<FakeBluez>(bus.Address(), std::move(devices));
      ASSERT_TRUE(fake->Start(&why)) << why;
    }
    // 2 s for quick calls and 5 s for a connect, well below the defaults of 5 and 30. Both stay
    // under the 10 s of Until, so a call that times out can still show its callback within one
    // wait.
    BluezBluetooth::Install({bus.Address(), 2, 5});
    // The object is created by class name, so Install has to come first; Valid() then confirms the
    // class was found.
    plugin = std::make_unique<PluginObject>(BluezBluetooth::kClassName);
    ASSERT_TRUE(plugin->Valid());
    // Only starts the work. Whether Bluetooth is on arrives later as OnBleStatusEnable or
    // OnBleStatusDisable.
    plugin->Call("BLETBInit");
  }
  // Steps the main loop until `done` or 10 s of wall-clock time went by (the bus is real).
  bool Until(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline and before any frame runs, so one that already
    // holds returns true at once.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Running a frame is what delivers the messages posted by the bus thread; sleeping alone
      // would never change what the recorder holds.
      MainLoop::Get().RunFrames(1);
      // Leaves the processor to the bus thread and the fake between frames, instead of spinning
      // through the wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Meant for a fresh fixture, where three successes in total mean one for each device. The scan
  // it starts is left running, which the reconnect test needs.
  void ConnectAll() {
    plugin->Call("StartScan", {int64_t{-1}});
    // Looks at the last text only, so all three addresses must stand in one text: OnBleDiscover is
    // expected to carry the whole list, not just the newest device.
    ASSERT_TRUE(Until([&] {
      auto d = rec->Texts("OnBleDiscover");
      return !d.empty() && d.back().find(kStrap) != std::string::npos && d.back().find(kTrainer) != std::string::npos &&
             d.back().find(kMeter) != std::string::npos;
    }));
    // The connects are issued without waiting for one another, so their successes may come in any
    // order.
    for (const char* u : {kTrainer, kMeter, kStrap}) plugin->Call("Connect", {std::string(u)});
    ASSERT_TRUE(Until([&] { return rec->Texts("OnDeviceConnectionStatusSuccess").size() >= 3; }));
  }

  // Members are destroyed in reverse order, so the bus outlives the fake and the plug-in that talk
  // over it.
  testing::PrivateBus bus;
  std::unique_ptr<FakeBluez> fake;
  // Borrowed from the game object made in SetUp; the fixture never deletes it.
  Recorder* rec = nullptr;
  std::unique_ptr<PluginObject> plugin;
};

TEST_F(BluezBluetoothTest, ScansWithTheKindsFilterAndListsEachDeviceOnce) {
  Start();
  ASSERT_TRUE(Until([&] { return !rec->Texts("OnBleStatusEnable").empty(); }));
  EXPECT_EQ(BluezBluetooth::Instance()->Status(), "ready");
  plugin->Call("StartScan", {int64_t{4}});  // heart-rate straps
  ASSERT_TRUE(Until([&] {
    auto d = rec->Texts("OnBleDiscover");
    return !d.empty() && d.back().find(kStrap) != std::string::npos;
  }));
  // Kind 4 must reach bluetoothd as one full 128-bit UUID, the heart-rate service 180d, and
  // nothing else.
  EXPECT_EQ(fake->Filter(), std::vector<std::string>{"0000180d-0000-1000-8000-00805f9b34fb"});
  EXPECT_EQ(rec->Texts("OnBleScanning"), std::vector<std::string>{"4"});
  // Only the strap is listed here, so its entry starts the text. The signal strength is negative,
  // so cutting at the first ",-" leaves the fixed fields before it; the check after that covers
  // the fields behind it.
  std::string text = rec->Texts("OnBleDiscover").back();
  EXPECT_EQ(text.find(kTrainer), std::string::npos) << text;
  // address, name, no ANT numbers, the signal strength, the heart-rate bit, no versions, no maker.
  EXPECT_EQ(text.substr(0, text.find(",-")), "5A:00:00:00:00:03,QUORIN FAKE HR,0,0,0");
  EXPECT_NE(text.find(",8,0,0,0,0"), std::string::npos) << text;

  // Widens the scan without a StopScan in between. The strap, already listed by the narrower scan,
  // is the one that could now appear twice.
  plugin->Call("StartScan", {int64_t{-1}});
  ASSERT_TRUE(Until([&] {
    auto d = rec->Texts("OnBleDiscover");
    return !d.empty() && d.back().find(kTrainer) != std::string::npos && d.back().find(kMeter) != std::string::npos;
  }));
  text = rec->Texts("OnBleDiscover").back();
  for (const char* u : {kTrainer, kMeter, kStrap}) {
    size_t at = text.find(u);
    ASSERT_NE(at, std::string::npos) << text;
    // A second search from just past the first hit must find nothing.
    EXPECT_EQ(text.find(u, at + 1), std::string::npos) << "listed twice: " << text;
  }
  // The trainer's maker id comes from its manufacturer data (0xFFFF), its bits from FTMS.
  EXPECT_NE(text.find(",16,0,0,0,65535"), std::string::npos) << text;
  plugin->Call("StopScan");
  ASSERT_TRUE(Until([&] { return !rec->Texts("OnBleScanOff").empty(); }));
  // OnBleScanOff is what the hub hears; this checks separately that the discovery on the bus has
  // ended too.
  EXPECT_TRUE(Until([&] { return !fake->Discovering(); }));
}

TEST_F(BluezBluetoothTest, ConnectsReportsServicesAndStreamsNotificationsAsTheSimulatedPluginDoes) {
  Start();
  ConnectAll();
  // One text of every stream must be in before back() is used below. Three serial numbers are
  // awaited because device information follows the success report, one device at a time or mixed.
  ASSERT_TRUE(Until([&] {
    return !rec->Texts("OnFTMSIndoorBike").empty() && !rec->Texts("OnPower").empty() && !rec->Texts("OnHeart").empty() &&
           rec->Texts("OnDeviceInfoSn").size() >= 3 && !rec->Texts("OnBattery").empty();
  }));
  // Start, success, the profiles, then what the device tells of itself.
  auto trainer = rec->Methods(kTrainer);
  // Guards the three indexed reads that follow.
  ASSERT_GE(trainer.size(), 3u);
  EXPECT_EQ(trainer[0], "OnDeviceConnectionStatusStart");
  EXPECT_EQ(trainer[1], "OnDeviceConnectionStatusSuccess");
  EXPECT_EQ(trainer[2], "OnDeviceSupportFTMS");
  EXPECT_EQ(rec->Count("OnDeviceSupportPower", kMeter), 1u);
  EXPECT_EQ(rec->Count("OnDeviceSupportBattery", kMeter), 1u);
  EXPECT_EQ(rec->Count("OnDeviceSupportHeart", kStrap), 1u);
  EXPECT_EQ(rec->Count("OnDeviceInfoManu", std::string(kTrainer) + ",Fake Trainer Co"), 1u);
  EXPECT_EQ(rec->Count("OnDeviceInfoMode", std::string(kMeter) + ",PM-1"), 1u);
  EXPECT_EQ(rec->Count("OnDeviceInfoSn", std::string(kStrap) + ",HR0003"), 1u);
  EXPECT_EQ(rec->Count("OnBattery", std::string(kMeter) + ",57"), 1u);
  // The bytes each characteristic sent, in the simulated plug-in's text.
  EXPECT_EQ(rec->Texts("OnFTMSIndoorBike").back(),
            std::string(kTrainer) + "," + sim::SimProfiles::Hex(sim::SimProfiles::IndoorBikeData(30.0f, 85.0f, 200)));
  // First the flags byte 00, meaning an 8-bit rate, then 8C, which is 140 beats per minute.
  EXPECT_EQ(rec->Texts("OnHeart").back(), std::string(kStrap) + ",008C");
  // Compares a prefix: 17 characters of address, a comma and 10 hex digits make 28. Those five
  // bytes are the flags 0x0021, the power C800 read low byte first as 200 W, and the balance byte
  // 64. The crank data that the flags announce comes after the cut and is not compared.
  EXPECT_EQ(rec->Texts("OnPower").back().substr(0, 28), std::string(kMeter) + ",2100C80064");
  // A second connect of a connected device answers at once.
  plugin->Call("Connect", {std::string(kStrap)});
  EXPECT_TRUE(Until([&] { return rec->Count("OnDeviceConnectionStatusSuccess", kStrap) == 2; }));
  // The second success was answered from the plug-in's own state: the bus saw just one Connect for
  // the strap.
  EXPECT_EQ(fake->ConnectCalls(kStrap), 1);
}

TEST_F(BluezBluetoothTest, WritesTheControlPointWithResponseAndPassesItsIndication) {
  Start();
  ConnectAll();
  // Three control-point commands: request control, a target power, and simulation parameters.
  // Lower-case hex is accepted as well.
  plugin->Call("WriteCharacteristicFTMSWithRetry", {std::string(kTrainer), std::string("00")});
  plugin->Call("WriteCharacteristicFTMS", {std::string(kTrainer), std::string("05c800")});
  plugin->Call("WriteCharacteristicFTMS", {std::string(kTrainer), std::string("110000f4012833")});
  ASSERT_TRUE(Until([&] { return fake->Writes().size() >= 3; }));
  // Read by index below, so the writes must reach the device in the order of the calls.
  auto w = fake->Writes();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].bytes, (std::vector<uint8_t>{0x00}));
  // Op code 05 with C8 00, low byte first: 0x00C8 is 200 W.
  EXPECT_EQ(w[1].bytes, (std::vector<uint8_t>{0x05, 0xC8, 0x00}));
  // Op code 11: wind 0, then F4 01 as 0x01F4 = 500, a grade of 5.00 %, then rolling resistance
  // 0x28 and wind coefficient 0x33.
  EXPECT_EQ(w[2].bytes, (std::vector<uint8_t>{0x11, 0x00, 0x00, 0xF4, 0x01, 0x28, 0x33}));
  for (auto& x : w) {
    EXPECT_EQ(x.characteristic, "2ad9");
    EXPECT_EQ(x.type, "request");  // the control point takes writes with response
  }
  // The indication that answers the power command: 80 marks a response, 05 repeats the op code, 01
  // is success.
  EXPECT_TRUE(Until([&] { return rec->Count("OnFTMSControl", std::string(kTrainer) + ",800501") == 1; }));
  // A write the device has no characteristic for, and one that is not hex, reach nothing.
  plugin->Call("WriteCharaterictisWahoo", {std::string(kTrainer), std::string("42c800")});
  plugin->Call("WriteCharacteristicFTMS", {std::string(kTrainer), std::string("0x5")});
  // A valid write sent last as a marker. Once it arrives, the two calls before it have been dealt
  // with, and a total of four shows they wrote nothing.
  plugin->Call("WriteCharacteristicFTMS", {std::string(kTrainer), std::string("07")});
  ASSERT_TRUE(Until([&] { return fake->Writes().size() >= 4; }));
  EXPECT_EQ(fake->Writes().back().bytes, std::vector<uint8_t>{0x07});
  EXPECT_EQ(fake->Writes().size(), 4u);
}

// The maker's light / bike-computer and page-protocol characteristics and the console's
// keep-alive and ride-data characteristics take the hub's bytes as they are; the page
// protocol's and the light's notifications reach the hub.
TEST_F(BluezBluetoothTest, WritesTheMakersAndTheConsolesCharacteristicsAndPassesTheirReplies) {
  // The list is extended before Start, which hands it on to the fake. The flags chosen here decide
  // the write type expected below: "write" gives "request", "write-without-response" gives
  // "command".
  auto devices = FakeBluez::ThreeDevices();
  devices[0].services.push_back({BluezProfiles::kMakerService,
                                 {{BluezProfiles::kBikeComputerWrite, {"write"}, {}, {}, false},
                                  {BluezProfiles::kBikeComputerNotify, {"notify"}, {}, {}, false},
                                  {BluezProfiles::kPageProtocol, {"write-without-response", "notify"}, {}, {}, false}}});
  devices[0].services.push_back({BluezProfiles::kConsoleService,
                                 {{BluezProfiles::kConsoleHeart, {"write-without-response"}, {}, {}, false},
                                  {BluezProfiles::kConsoleData, {"write"}, {}, {}, false}}});
  Start(devices);
  ConnectAll();
  // One row per hub method, with the characteristic and write type it must end in. In the
  // ride-data row the values stand low byte first: B80B is 0x0BB8 = 3000 for 30.00 km/h, E803 is
  // 1000 m, 3200 is 50 kcal and 5802 is 600 s.
  struct Case {
    const char* method;
    std::string hex;
    const char* characteristic;
    const char* type;
  } cases[] = {
      {"SendBikeComputerMsg", "400204", BluezProfiles::kBikeComputerWrite, "request"},
      {"BLETBWriteCC05", "A10300", BluezProfiles::kPageProtocol, "command"},
      {"SendIrakeHeartPacket", "AA01000155", BluezProfiles::kConsoleHeart, "command"},
      // 30 km/h, 1000 m, 50 kcal, 600 s and the check byte.
      {"SendIrakeDeviceDataPacket", "AA110103B80B0FE80300001232001E58022055", BluezProfiles::kConsoleData, "request"},
  };
  for (const auto& c : cases) plugin->Call(c.method, {std::string(kTrainer), c.hex});
  ASSERT_TRUE(Until([&] { return fake->Writes().size() >= 4; }));
  auto writes = fake->Writes();
  ASSERT_EQ(writes.size(), 4u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BluezProfiles::ParseHex(c.hex, &bytes));
    // Found by characteristic rather than by position, so the order of the four writes is left
    // open. This works because no two rows share a characteristic.
    auto it = std::find_if(writes.begin(), writes.end(), [&](const testing::FakeBluezWrite& w) { return w.characteristic == c.characteristic; });
    ASSERT_NE(it, writes.end());
    EXPECT_EQ(it->address, kTrainer);
    EXPECT_EQ(it->bytes, bytes);
    EXPECT_EQ(it->type, c.type);
  }
  fake->Notify(kTrainer, BluezProfiles::kPageProtocol, {0xA1, 0x03, 0x00, 0x01});
  fake->Notify(kTrainer, BluezProfiles::kBikeComputerNotify, {0x40, 0x02, 0x00});
  // Each notifying characteristic has its own callback, with the bytes as upper-case hex after the
  // address.
  EXPECT_TRUE(Until([&] { return rec->Count("OnDeviceReceiveCC05", std::string(kTrainer) + ",A1030001") == 1; }));
  EXPECT_TRUE(Until([&] { return rec->Count("OnDeviceLightInfo", std::string(kTrainer) + ",400200") == 1; }));
  // A device without these characteristics gets none of the writes.
  plugin->Call("BLETBWriteCC05", {std::string(kMeter), std::string("A10300")});
  // Marker write to a device that does have the characteristic: when it shows up as the fifth, the
  // meter's write before it has been dropped.
  plugin->Call("SendBikeComputerMsg", {std::string(kTrainer), std::string("400203")});
  ASSERT_TRUE(Until([&] { return fake->Writes().size() >= 5; }));
  MainLoop::Get().RunFrames(5);
  EXPECT_EQ(fake->Writes().size(), 5u);
  EXPECT_EQ(fake->Writes().back().address, kTrainer);
  // The error of the dropped write is still there after the later write went through, so a success
  // does not clear it.
  EXPECT_NE(BluezBluetooth::Instance()->LastError().find("no characteristic"), std::string::npos) << BluezBluetooth::Instance()->LastError();
}

TEST_F(BluezBluetoothTest, ADroppedLinkIsReportedAndReconnectedWhenTheDeviceIsSeenAgain) {
  Start();
  ConnectAll();
  fake->DropLink(kTrainer);
  ASSERT_TRUE(Until([&] { return rec->Count("OnDeviceConnectionStatusFail", kTrainer) == 1; }));
  // Baseline for the stream: growth past it after the return shows that notifications were
  // subscribed again on the new link.
  size_t bikeBefore = rec->Texts("OnFTMSIndoorBike").size();
  // Still in reach of a scan (the hub keeps one running while it reconnects), the device
  // comes back: connected again in the background, with no start report.
  fake->ReturnLink(kTrainer);
  ASSERT_TRUE(Until([&] { return rec->Count("OnDeviceConnectionStatusSuccess", kTrainer) == 2; }));
  // Still the one start from ConnectAll; the background reconnect adds a success only.
  EXPECT_EQ(rec->Count("OnDeviceConnectionStatusStart", kTrainer), 1u);
  EXPECT_TRUE(Until([&] { return rec->Texts("OnFTMSIndoorBike").size() > bikeBefore + 2; }));
  // A device the hub let go stays away when it comes back.
  plugin->Call("Disconnect", {std::string(kStrap)});
  // The link must be down on the bus first, otherwise the return below would meet a strap that is
  // still connected.
  ASSERT_TRUE(Until([&] { return !fake->IsConnected(kStrap); }));
  fake->ReturnLink(kStrap);
  MainLoop::Get().RunFrames(20);
  EXPECT_EQ(fake->ConnectCalls(kStrap), 1);
  // A disconnect the hub asked for is not reported as a failure.
  EXPECT_EQ(rec->Count("OnDeviceConnectionStatusFail", kStrap), 0u);
}

// What goes wrong on the bus side, each a clear status and no crash.
TEST_F(BluezBluetoothTest, BadInputFromTheBusGivesAClearStatus) {
  // A case may alter the device list before the fake starts, then provokes something and checks
  // the outcome. `devices` may be left empty; `act` and `check` are called without a test, so each
  // row must supply both, if need be as an empty lambda.
  struct Case {
    const char* name;
    std::function<void(std::vector<testing::FakeBluezDevice>&)> devices;
    std::function<void(BluezBluetoothTest&)> act;
    std::function<void(BluezBluetoothTest&)> check;
  };
  std::vector<Case> cases = {
      {"a notification shorter than its profile reaches the hub as sent",
       {},
       [](BluezBluetoothTest& t) { t.fake->Notify(kStrap, "2a37", {0x00}); },
       [](BluezBluetoothTest& t) {
         // The single flags byte, with no rate behind it, is passed on rather than dropped or
         // padded.
         EXPECT_TRUE(t.Until([&] { return t.rec->Count("OnHeart", std::string(kStrap) + ",00") == 1; }));
       }},
      {"a strap without the heart-rate service it advertises is refused",
       [](std::vector<testing::FakeBluezDevice>& d) { d[2].services.erase(d[2].services.begin()); },
       [](BluezBluetoothTest&) {},
       [](BluezBluetoothTest& t) {
         EXPECT_EQ(t.rec->Count("OnDeviceConnectionStatusFail", kStrap), 1u);
         EXPECT_EQ(t.rec->Count("OnDeviceSupportHeart", kStrap), 0u);
         EXPECT_NE(BluezBluetooth::Instance()->LastError().find("does not offer"), std::string::npos);
         t.plugin->Call("Connect", {std::string(kStrap)});
         EXPECT_TRUE(t.Until([&] { return t.rec->Count("OnDeviceConnectionStatusFail", kStrap) == 2; }));
         // The refusal is remembered: the second Connect fails without another Connect on the bus.
         EXPECT_EQ(t.fake->ConnectCalls(kStrap), 1);
       }},
      {"a refused write is retried where the hub asks for it and reported",
       [](std::vector<testing::FakeBluezDevice>& d) { d[0].services[0].chars[2].failWrites = true; },
       [](BluezBluetoothTest& t) {
         t.plugin->Call("WriteCharacteristicFTMSWithRetry", {std::string(kTrainer), std::string("00")});
         t.plugin->Call("WriteCharacteristicFTMS", {std::string(kTrainer), std::string("05c800")});
       },
       [](BluezBluetoothTest& t) {
         EXPECT_TRUE(t.Until([&] { return t.fake->Writes().size() >= 4; }));
         // The retrying method tries three times and the plain one once, so 3 + 1 = 4 writes reach
         // the fake.
         EXPECT_EQ(t.fake->Writes().size(), 4u);  // three tries, then one
         // Every failed try gives its own OnData, four in all.
         EXPECT_TRUE(t.Until([&] { return t.rec->Texts("OnData").size() >= 4; }));
         EXPECT_NE(BluezBluetooth::Instance()->LastError().find("org.bluez.Error.Failed"), std::string::npos);
         // A refused write leaves the link up.
         EXPECT_EQ(t.rec->Count("OnDeviceConnectionStatusFail", kTrainer), 0u);
       }},
      {"the adapter vanishing ends the links and switches Bluetooth off",
       {},
       [](BluezBluetoothTest& t) { t.fake->RemoveAdapter(); },
       [](BluezBluetoothTest& t) {
         EXPECT_TRUE(t.Until([&] { return !t.rec->Texts("OnBleStatusDisable").empty(); }));
         EXPECT_EQ(BluezBluetooth::Instance()->Status(), "no adapter");
         t.plugin->Call("Connect", {std::string(kTrainer)});
         // A connect without an adapter must still be answered. The bound is "at least one"
         // because the ended link may already have given a failure of its own.
         EXPECT_TRUE(t.Until([&] { return t.rec->Count("OnDeviceConnectionStatusFail", kTrainer) >= 1; }));
       }},
      {"the adapter switched off",
       {},
       [](BluezBluetoothTest& t) { t.fake->SetPowered(false); },
       [](BluezBluetoothTest& t) {
         EXPECT_TRUE(t.Until([&] { return !t.rec->Texts("OnBleStatusDisable").empty(); }));
         EXPECT_EQ(BluezBluetooth::Instance()->Status(), "adapter off");
         t.fake->SetPowered(true);
         // The second enable, after the one from the start, comes without another BLETBInit: the
         // plug-in follows the adapter's power by itself.
         EXPECT_TRUE(t.Until([&] { return t.rec->Texts("OnBleStatusEnable").size() == 2; }));
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run SetUp once, so each case first takes that fixture, or the previous
    // case's, down and builds a new one. The last one is left to gtest's own TearDown.
    TearDown();
    SetUp();
    auto devices = FakeBluez::ThreeDevices();
    if (c.devices) c.devices(devices);
    Start(devices);
    plugin->Call("StartScan", {int64_t{-1}});
    ASSERT_TRUE(Until([&] {
      auto d = rec->Texts("OnBleDiscover");
      return !d.empty() && d.back().find(kStrap) != std::string::npos && d.back().find(kTrainer) != std::string::npos;
    }));
    // The meter takes no part in these cases, so it is neither awaited nor connected.
    for (const char* u : {kTrainer, kStrap}) plugin->Call("Connect", {std::string(u)});
    // The strap may succeed or fail, because one case makes it fail on purpose; the trainer must
    // succeed in all of them.
    ASSERT_TRUE(Until([&] {
      return rec->Count("OnDeviceConnectionStatusSuccess", kTrainer) == 1 &&
             rec->Count("OnDeviceConnectionStatusSuccess", kStrap) + rec->Count("OnDeviceConnectionStatusFail", kStrap) >= 1;
    }));
    c.act(*this);
    c.check(*this);
  }
}

TEST_F(BluezBluetoothTest, NoBluetoothOnTheBusIsBluetoothOff) {
  Start({}, false);  // nobody owns org.bluez
  ASSERT_TRUE(Until([&] { return !rec->Texts("OnBleStatusDisable").empty(); }));
  EXPECT_EQ(BluezBluetooth::Instance()->Status(), "no bluetoothd");
  plugin->Call("StartScan", {int64_t{-1}});
  plugin->Call("Connect", {std::string(kTrainer)});
  // The hub gets an answer even with nobody to connect through, instead of waiting for good. As
  // this call came after StartScan, it also marks the point where a scanning report would be due.
  ASSERT_TRUE(Until([&] { return rec->Count("OnDeviceConnectionStatusFail", kTrainer) == 1; }));
  EXPECT_TRUE(rec->Texts("OnBleScanning").empty());
  std::string why;
  EXPECT_FALSE(BluezBluetooth::Available(bus.Address(), 2, &why));
  EXPECT_NE(why.find("bluetoothd"), std::string::npos) << why;
  // bluetoothd starting later is found.
  fake = std::make_unique<FakeBluez>(bus.Address(), FakeBluez::ThreeDevices());
  ASSERT_TRUE(fake->Start(&why)) << why;
  // Found through the bus alone; BLETBInit is not called again.
  EXPECT_TRUE(Until([&] { return !rec->Texts("OnBleStatusEnable").empty(); }));
  EXPECT_TRUE(BluezBluetooth::Available(bus.Address(), 2, &why)) << why;
}

TEST_F(BluezBluetoothTest, NoBusIsBluetoothOff) {
  // Does not use Start, which would install the plug-in on the fixture's working bus. "no bus" is
  // kept apart from "no bluetoothd", where the bus answers but org.bluez has no owner.
  BluezBluetooth::Install({"unix:path=/nonexistent/quorin-bus", 2, 5});
  plugin = std::make_unique<PluginObject>(BluezBluetooth::kClassName);
  plugin->Call("BLETBInit");
  ASSERT_TRUE(Until([&] { return !rec->Texts("OnBleStatusDisable").empty(); }));
  EXPECT_EQ(BluezBluetooth::Instance()->Status(), "no bus");
  EXPECT_FALSE(BluezBluetooth::Available("unix:path=/nonexistent/quorin-bus", 1));
}

// The setting picks the back-end; scripted runs keep the simulation unless it was given, and
// "auto" takes BlueZ only where the bus has an adapter.
TEST_F(BluezBluetoothTest, TheBackendSettingChoosesThePlugin) {
  using Kind = BluetoothBackend::Kind;
  // Points the probe at the private bus, so the result does not depend on the machine's own
  // Bluetooth.
  AppConfig::Set(BluetoothBackend::kBusSetting, bus.Address());
  // The rows show the precedence: a scripted run gets the simulation only while no value is given,
  // an explicit "auto" probes the bus even then, "bluez" holds without a bluetoothd, and "sim"
  // holds with one. An unknown value gives BlueZ here, as no value does under the same conditions.
  struct Case {
    const char* value;  // nullptr: not given
    bool scripted, bluezRunning;
    Kind expected;
  } cases[] = {
      {nullptr, true, true, Kind::Sim},   {nullptr, false, true, Kind::Bluez}, {nullptr, false, false, Kind::Sim},
      {"auto", true, true, Kind::Bluez},  {"auto", true, false, Kind::Sim},    {"sim", false, true, Kind::Sim},
      {"bluez", true, false, Kind::Bluez}, {"bogus", false, true, Kind::Bluez},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value ? c.value : "(default)") + (c.scripted ? " scripted" : "") +
                 (c.bluezRunning ? " with bluetoothd" : ""));
    std::string why;
    // The fake is kept from row to row and started only when it is needed and absent.
    if (c.bluezRunning && !fake) {
      fake = std::make_unique<FakeBluez>(bus.Address(), FakeBluez::ThreeDevices());
      ASSERT_TRUE(fake->Start(&why)) << why;
    } else if (!c.bluezRunning) {
      // Destroying the fake takes org.bluez off the bus for this row.
      fake.reset();
    }
    if (c.value) AppConfig::Set(BluetoothBackend::kSetting, c.value);
    else AppConfig::Unset(BluetoothBackend::kSetting);
    EXPECT_EQ(BluetoothBackend::Choose(c.scripted, &why), c.expected) << why;
  }
  // Settings are static and outlive the fixture, so they are removed for the tests that follow.
  AppConfig::Unset(BluetoothBackend::kSetting);
  AppConfig::Unset(BluetoothBackend::kBusSetting);
}

TEST(BluezProfilesTest, UuidsBitsAndTexts) {
  // Short and Full convert between the 4-digit form and the 128-bit form on the Bluetooth base
  // UUID; Short also lowers the case and drops a "0x".
  EXPECT_EQ(BluezProfiles::Short("00002A37-0000-1000-8000-00805F9B34FB"), "2a37");
  EXPECT_EQ(BluezProfiles::Short("0x1826"), "1826");
  EXPECT_EQ(BluezProfiles::Full("180d"), "0000180d-0000-1000-8000-00805f9b34fb");
  // With no service data the fitness machine counts as a bike, bit 16. In the next check the data
  // bytes 10 00 read as 0x0010, bit 4, and the result is 32 instead of 16.
  EXPECT_EQ(BluezProfiles::ServiceBits({BluezProfiles::Full("1826")}, {}), 16);
  // The fitness machine's service data names a rower (type bit 4).
  EXPECT_EQ(BluezProfiles::ServiceBits({BluezProfiles::Full("1826")}, {{BluezProfiles::Full("1826"), {0x01, 0x10, 0x00}}}), 32);
  // The bits of several services add up, here to 15, and short UUIDs are taken as well as full
  // ones.
  EXPECT_EQ(BluezProfiles::ServiceBits({"1818", "1816", BluezProfiles::kFecService, "180d"}, {}), 1 | 2 | 4 | 8);
  // A name cannot break the discovery text apart.
  EXPECT_EQ(BluezProfiles::DiscoveryEntry("AA", "a,b;c", -50, 8, 0), "AA,a b c,0,0,0,-50,8,0,0,0,0");
  std::vector<uint8_t> b;
  EXPECT_TRUE(BluezProfiles::ParseHex("05C8ff", &b));
  EXPECT_EQ(b, (std::vector<uint8_t>{0x05, 0xC8, 0xFF}));
  // Three digits do not make whole bytes, so an odd length is refused, as is a character outside
  // the hex digits.
  EXPECT_FALSE(BluezProfiles::ParseHex("05c", &b));
  EXPECT_FALSE(BluezProfiles::ParseHex("0g", &b));
}

}  // namespace
}  // namespace quorin::engine::bluez
