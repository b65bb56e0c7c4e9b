/*
 * Runs the device hub against a simulated Bluetooth plug-in and against records placed in its
 * slots by hand. BLEBridgeTest installs a script, starts the hub and runs the main loop, so
 * search, connection, service reports and data travel through the hub's callbacks; HubSlotsTest
 * calls the hub directly for rules about slots. Plain tests cover discovery entries, model names
 * and the trainer table. The hub's hooks are static and outlive a hub, so both fixtures set them
 * afresh before creating one. Tests wait by running the loop for a number of seconds.
 */
#include "devices/bridge/BLEBridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceMessages.h"
#include "devices/bridge/DeviceTypeManager.h"
#include "devices/bridge/DeviceUtils.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/plugins/sim/SimProfiles.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::sim::SimBluetooth;
constexpr const char* kTrainer = "5A:00:00:00:00:01";
constexpr const char* kPm = "5A:00:00:00:00:02";
constexpr const char* kHr = "5A:00:00:00:00:03";
constexpr const char* kRower = "5A:00:00:00:00:04";
constexpr const char* kCsc = "5A:00:00:00:00:05";

// Fixture for tests that need simulated devices. It collects the device log's events and posts as
// text, so a test can search them for a name, an address or a serial number.
class BLEBridgeTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    BLEBridge::hooks = BLEBridgeHooks{};
    auto script = SimBluetooth::DefaultScript();
    // One steady step, so expected values do not depend on when a test reads them: 200 W, 90 rpm,
    // 36 km/h, 140 beats and 24 strokes a minute.
    script.rider.steps = {{1e9, 200, 90, 36, 140, 24}};
    // Called before Install, so that a derived fixture can still add devices to the script. As
    // SetUp runs after construction, the derived override is the one reached.
    Customize(script);
    SimBluetooth::Install(script);
    // The log asks for consent through the lambda, so a test can change `consent` while the hub is
    // running. Events are kept as "category/name body". The lambdas point into this fixture, which
    // is why TearDown installs an empty set.
    DeviceLog::Install({.privacyAgreed = [this] { return consent; },
                        .sendEvent = [this](const std::string& c, const std::string& n, const std::string& b) {
                          events.push_back(c + "/" + n + " " + b);
                        },
                        .postLog = [this](const std::string& p, const std::string& b) { posts.push_back(p + " " + b); }});
  }
  void TearDown() override {
    // The hub goes first, while the loop, the simulator and the hooks it may still use are in
    // place.
    if (hubObject) engine::GameObject::DestroyImmediate(hubObject.get());
    hubObject.reset();
    engine::MainLoop::Reset();
    SimBluetooth::Uninstall();
    DeviceLog::Install({});
    BLEBridge::hooks = BLEBridgeHooks{};
    testing::DataDirTest::TearDown();
  }
  virtual void Customize(engine::sim::SimBluetoothScript&) {}

  // Two frames let the hub start and hear from the plug-in; the first test finds bleStatus true
  // right after. `hub` is a plain pointer into hubObject and is invalid once that object is
  // destroyed.
  BLEBridge& StartHub() {
    hubObject = engine::GameObject::Create("BLEBridge");
    hub = hubObject->AddComponent<BLEBridge>();
    loop().RunFrames(2);
    return *hub;
  }
  // Searches for `type`, then connects the discovered device with that uuid into the slot.
  std::shared_ptr<DeviceStatus> FindAndConnect(BLEType type, const std::string& uuid) {
    hub->StartScan(ToInt(type));
    loop().RunFor(1.5);
    bool listed = false;
    // ListSearchable returns a list of its own, so connecting inside the loop does not disturb the
    // walk.
    for (auto& info : hub->ListSearchable(ToInt(type))) {
      if (info.uuid != uuid) continue;
      listed = true;
      hub->Connect(type, info);
    }
    // An expectation is used because googletest's ASSERT macros cannot stand in a function that
    // returns a value. Callers check the returned record themselves.
    EXPECT_TRUE(listed) << uuid << " not listed for search " << ToInt(type);
    hub->StopScan();
    // Time for the connection, the service reports and the first data. The search type is still
    // set meanwhile, and it decides which further slots the device fills.
    loop().RunFor(1.0);
    return hub->GetDeviceInfoByUUID(uuid);
  }

  std::shared_ptr<engine::GameObject> hubObject;
  BLEBridge* hub = nullptr;
  bool consent = true;
  std::vector<std::string> events, posts;
};

TEST_F(BLEBridgeTest, SimulatedDevicesAreFoundConnectedAndReadIntoTheirSlots) {
  auto& h = StartHub();
  // The object was created as "BLEBridge", yet it is found under the name with the underscores, so
  // the hub has renamed it.
  EXPECT_EQ(engine::GameObject::FindObject("__BLEBridge"), hubObject.get());
  EXPECT_TRUE(h.bleStatus);
  auto trainer = FindAndConnect(BLEType::Fec, kTrainer);
  auto pm = FindAndConnect(BLEType::Power, kPm);
  auto hr = FindAndConnect(BLEType::Heart, kHr);
  ASSERT_TRUE(trainer && pm && hr);
  EXPECT_EQ(trainer->connectStatus, 1);
  EXPECT_TRUE(trainer->supportFTMS);
  EXPECT_EQ(trainer->SerialNumberString(), "SIMT0001");
  EXPECT_EQ(trainer->softVersion, "1.5");
  // the trainer's cadence fills the free cadence slot on its first data; the power meter
  // searched as a power meter also offers itself as cadence, but the slot is taken by then.
  EXPECT_EQ(h.GetDeviceInfoByType(BLEType::Cadence), trainer);
  // The count is the number of slots that hold the record: here Fec and Cadence.
  EXPECT_EQ(trainer->refCount, 2);
  EXPECT_FLOAT_EQ(trainer->speed(), 36.0f);
  EXPECT_EQ(pm->Power(), 200);
  EXPECT_NEAR(pm->cadence(), 90, 1);  // crank times are quantised to 1/1024 s
  EXPECT_EQ(pm->LeftRightBalance(), 178u);

  ASSERT_TRUE(h.SetDefaultPowerDevice(ToInt(BLEType::Power)));
  h.GetPower();
  h.GetPower();
  EXPECT_EQ(h.GetPower(), 200);
  EXPECT_NEAR(h.GetCadence(), 90, 0.01);  // the trainer's cadence
  EXPECT_FLOAT_EQ(h.GetHeartRate(), 140);
  // the trainer lost mid-ride: the power meter's crank data carries the cadence on, until
  // the meter goes too.
  trainer->connectStatus = 2;
  // The readers average three samples, so two reads are thrown away to let the third rest on the
  // power meter's values alone.
  h.GetCadence();
  h.GetCadence();
  EXPECT_NEAR(h.GetCadence(), 90, 1);
  pm->connectStatus = 2;
  // With neither source connected the reader returns 0 at once, without letting older samples fade
  // out.
  EXPECT_EQ(h.GetCadence(), 0);
  // The links themselves were not cut, just the status fields changed. They are set back so that
  // the mode change below meets connected devices.
  trainer->connectStatus = pm->connectStatus = 1;

  // rower mode: a new machine unlinks the bike devices; the rower then serves power.
  h.SetMode(ConnectMode::Rower);
  EXPECT_FALSE(h.GetDeviceInfoByType(BLEType::Fec));
  EXPECT_FALSE(SimBluetooth::Instance()->IsConnected(kTrainer));
  auto rower = FindAndConnect(BLEType::Rower, kRower);
  ASSERT_TRUE(rower);
  // A longer run gives the rower time to count strokes, which the check on strokeCount needs.
  loop().RunFor(3.0);
  EXPECT_EQ(rower->Power(), 200);
  EXPECT_FLOAT_EQ(rower->strokeRate(), 24.0f);
  EXPECT_GT(rower->strokeCount, 0);
  EXPECT_EQ(h.GetPower(), 200);
}

// Uses records made by hand, so the test sets the samples and no simulated device adds its own.
TEST_F(BLEBridgeTest, ReadersAverageThreeAndStalePowerIsNotAveragedIn) {
  auto& h = StartHub();
  auto d = std::make_shared<DeviceStatus>();
  d->Name = "PM";
  d->UUID = "X1";
  d->connectStatus = 1;
  h.bleDevs[ToInt(BLEType::Power)] = d;
  EXPECT_EQ(h.GetPower(), 0);  // no power source chosen
  ASSERT_TRUE(h.SetDefaultPowerDevice(ToInt(BLEType::Power)));
  for (float p : {200.f, 210.f, 220.f}) {
    d->SetPower(p);
    h.GetPower();
  }
  d->SetPower(230);
  // The window holds the last three reads: (210 + 220 + 230) / 3 = 220. The first sample, 200, has
  // dropped out.
  EXPECT_EQ(h.GetPower(), 220);
  bool show = true;
  BLEBridge::hooks.powerShow = [&] { return show; };
  d->SetPower(240);
  // While powerShow returns true the latest value is given as it is. The average would have been
  // (220 + 230 + 240) / 3 = 230.
  EXPECT_EQ(h.GetPower(), 240);
  show = false;
  // the meter stays connected but goes silent: no -1 ever reaches the average.
  loop().RunFor(5.1);
  EXPECT_EQ(d->Power(), -1);
  EXPECT_EQ(h.GetPower(), 0);
  d->SetPower(100);
  // Had the samples from before the silence been kept, the result would lie well above 100.
  EXPECT_EQ(h.GetPower(), 100);  // the buffer starts afresh
  // A lost link gives 0 even though the value of 100 is still fresh.
  d->connectStatus = 2;
  EXPECT_EQ(h.GetPower(), 0);

  // Fitness Machine speed in km/h becomes wheel revolutions per second.
  auto t = std::make_shared<DeviceStatus>();
  t->Name = "T";
  t->UUID = "T1";
  t->connectStatus = 1;
  t->FTMS_SupportSpeedData = true;
  t->SetSpeed(36);
  h.bleDevs[ToInt(BLEType::Speed)] = t;
  // 36 km/h is 10 m/s, and on a wheel of 2.05 m around that is about 4.88 revolutions a second.
  EXPECT_NEAR(h.GetSpeed(), 36 / 3.6 / 2.05, 1e-4);
}

TEST_F(BLEBridgeTest, SharedRecordsUnlinkByTheirSlotRules) {
  auto& h = StartHub();
  auto trainer = FindAndConnect(BLEType::Fec, kTrainer);
  ASSERT_TRUE(trainer);
  h.CopyDeviceTo(BLEType::Heart, kTrainer);
  EXPECT_EQ(trainer->refCount, 3);  // Fec, Cadence (first data) and Heart
  // Heart is a borrowed slot for the trainer, so emptying it lowers the count and leaves the link
  // up.
  h.UnlinkDevice(BLEType::Heart);
  EXPECT_EQ(trainer->refCount, 2);
  EXPECT_TRUE(SimBluetooth::Instance()->IsConnected(kTrainer));
  h.UnlinkDevice(BLEType::Fec);  // the trainer's own slot takes its other slots with it
  EXPECT_FALSE(h.GetDeviceInfoByType(BLEType::Cadence));
  EXPECT_FALSE(SimBluetooth::Instance()->IsConnected(kTrainer));

  auto csc = FindAndConnect(BLEType::Speed, kCsc);
  ASSERT_TRUE(csc);
  h.CopyDeviceTo(BLEType::Cadence, kCsc);
  // Unlike the trainer's, this link survives the loss of the slot it was connected for, since
  // Cadence still holds the record. It is closed when that last slot is emptied as well.
  h.UnlinkDevice(BLEType::Speed);
  EXPECT_TRUE(SimBluetooth::Instance()->IsConnected(kCsc));
  EXPECT_EQ(h.GetDeviceInfoByType(BLEType::Cadence), csc);
  h.UnlinkDevice(BLEType::Cadence);
  EXPECT_FALSE(SimBluetooth::Instance()->IsConnected(kCsc));
}

TEST_F(BLEBridgeTest, NewDeviceInAnOccupiedSlotUnlinksTheOldOne) {
  auto& h = StartHub();
  auto first = FindAndConnect(BLEType::Heart, kHr);
  ASSERT_TRUE(first);
  // The entry is written by hand instead of being taken from a search, so a power meter can be put
  // into the heart slot. What matters here is that it has another address.
  BLEBriefInfo other;
  other.uuid = kPm;
  other.name = "QUORIN SIM PM";
  h.Connect(BLEType::Heart, other);
  loop().RunFor(1.0);
  EXPECT_EQ(h.GetDeviceInfoByType(BLEType::Heart)->UUID, kPm);
  EXPECT_FALSE(SimBluetooth::Instance()->IsConnected(kHr));  // not left connected and unowned
  // The test still owns the old record through `first`, so it can see that no slot counts on it
  // any more.
  EXPECT_EQ(first->refCount, 0);
}

TEST_F(BLEBridgeTest, UnlinkSelfLeavesTheRecordsOwnSlot) {
  auto& h = StartHub();
  auto pm = std::make_shared<DeviceStatus>();
  pm->Name = "restored";
  pm->UUID = "R1";
  // Type 0 is also the number of the Fec slot, which holds another record here. Unlinking by type
  // would remove that one, so UnlinkSelf has to look for the slot that holds this very record.
  pm->DeviceType = 0;  // restored records keep type 0
  auto hr = std::make_shared<DeviceStatus>();
  hr->Name = "other";
  hr->UUID = "R0";
  h.bleDevs[ToInt(BLEType::Fec)] = hr;
  h.bleDevs[ToInt(BLEType::Power)] = pm;
  bool told = false;
  // Comparing addresses proves that the hook was given this record and not a copy or the other
  // device.
  BLEBridge::hooks.onUnlinkSelf = [&](const DeviceStatus& d) { told = &d == pm.get(); };
  pm->UnlinkSelf();
  EXPECT_FALSE(h.GetDeviceInfoByType(BLEType::Power));
  EXPECT_EQ(h.GetDeviceInfoByType(BLEType::Fec), hr);
  EXPECT_TRUE(told);
}

TEST_F(BLEBridgeTest, ConnectionStatusMachine) {
  auto& h = StartHub();
  auto hr = FindAndConnect(BLEType::Heart, kHr);
  ASSERT_TRUE(hr);
  // The text is the address and a reason code; the reason ends up in failReason and the status
  // becomes 2.
  h.OnDeviceConnectionStatusFail(std::string(kHr) + ",14");
  EXPECT_EQ(hr->connectStatus, 2);
  EXPECT_EQ(hr->failReason, 14);
  ASSERT_FALSE(events.empty());
  EXPECT_NE(events.back().find("device/lost"), std::string::npos);
  // A remembered device stays at 4 through failed and started attempts, which is how the reconnect
  // loop still recognises it. This failure also comes without a reason code, so the text has no
  // comma.
  hr->connectStatus = 4;
  h.OnDeviceConnectionStatusFail(kHr);
  h.OnDeviceConnectionStatusStart(kHr);
  EXPECT_EQ(hr->connectStatus, 4);
  h.OnDeviceConnectionStatusFail("unknown,14");  // ignored

  // Bluetooth off, then on: live records go to 5, then 4, and the loop reconnects them.
  hr->connectStatus = 1;
  SimBluetooth::Instance()->SetBluetooth(false);
  // The plug-in's report reaches the hub while the loop runs, so the status is not checked
  // straight after the switch.
  loop().RunFrames(2);
  EXPECT_EQ(hr->connectStatus, 5);
  SimBluetooth::Instance()->SetBluetooth(true);
  loop().RunFrames(2);
  EXPECT_TRUE(h.ReconnectLoopRunning());
  loop().RunFor(2.0);
  EXPECT_EQ(hr->connectStatus, 1);
  // The loop does not end in the moment of connecting, so it gets further time to notice that
  // nothing is left to reconnect.
  loop().RunFor(2.0);
  EXPECT_FALSE(h.ReconnectLoopRunning());
  EXPECT_FALSE(SimBluetooth::Instance()->IsScanning());
}

// The body of the first event named `name` ("device/connect"), parsed.
nlohmann::ordered_json EventBody(const std::vector<std::string>& events, const std::string& name) {
  // The space after the name is part of the comparison, so "device/connect" does not match an
  // event whose name merely begins that way. What follows the space is the JSON body.
  for (auto& e : events)
    if (e.rfind(name + " ", 0) == 0) return nlohmann::ordered_json::parse(e.substr(name.size() + 1));
  // Marks the test as failed but lets it go on with a null value.
  ADD_FAILURE() << "no event " << name;
  return {};
}
// ordered_json keeps members in the order they were written, so comparing these lists checks the
// order as well as the names.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(BLEBridgeTest, ConnectionIsPublishedOnTheRootHubAndLoggedAsWholeRecords) {
  // The root controller must exist before the hub connects anything, because the messages are
  // published on its hub and would otherwise have no subscriber.
  auto root = engine::GameObject::Create("GameController");
  root->AddComponent<GameController>();
  ASSERT_TRUE(GameController::manager);
  std::vector<int> connected;
  int homepage = 0;
  auto& rootHub = GameController::manager->tinyMsgHub;
  auto t1 =
      rootHub.Subscribe<ConnectDeviceSuccMsg>([&](const ConnectDeviceSuccMsg& m) { connected.push_back(m.type); });
  auto t2 = rootHub.Subscribe<HomepageUIMessage>([&](const HomepageUIMessage&) { ++homepage; });
  auto& h = StartHub();
  auto hr = FindAndConnect(BLEType::Heart, kHr);
  ASSERT_TRUE(hr);
  // Comparing the whole list also shows that the message came once and for no other slot.
  EXPECT_EQ(connected, std::vector<int>{ToInt(BLEType::Heart)});

  // The connect body is the device-information record alone, its members in record order,
  // FunctionName unset.
  auto body = EventBody(events, "device/connect");
  EXPECT_EQ(Keys(body), (std::vector<std::string>{"type", "message", "FunctionName", "protocal", "SN", "name", "uuid",
                                                  "manufacturerID", "modelNo", "manufacturer_name_string",
                                                  "model_number_string", "C_Info"}));
  EXPECT_EQ(body["message"], "Connect Success");
  EXPECT_TRUE(body["FunctionName"].is_null());
  EXPECT_EQ(body["protocal"], "BLE");
  EXPECT_EQ(body["name"], "QUORIN SIM HR");
  // The address may appear because this fixture gives privacy consent by default.
  EXPECT_EQ(body["uuid"], kHr);
  // The device-information texts are read after the connection: empty texts are sent as null.
  EXPECT_TRUE(body["SN"].is_null());
  EXPECT_TRUE(body["model_number_string"].is_null());

  // The firmware event is a whole version record: the sender's facts, then the versions.
  auto version = EventBody(events, "device/firmversion");
  EXPECT_EQ(Keys(version), (std::vector<std::string>{"result", "code", "Language", "Version", "System", "Platform",
                                                     "Nid", "DeviceId", "SessionId", "FunctionName", "info"}));
  // The hardware version is sent as a number and the software version as text.
  EXPECT_EQ(version["info"],
            nlohmann::ordered_json::parse(R"({"uuid":"5A:00:00:00:00:03","hdversion":1,"softversion":"1.5"})"));

  h.SetDeviceFlywheel(DeviceFlywheel::LiveFly);
  EXPECT_EQ(homepage, 1);
  // The subscriptions hold references to local variables, so they are removed before those go out
  // of scope. The root object is then destroyed, since `manager` would otherwise carry it into
  // later tests.
  rootHub.Unsubscribe(t1);
  rootHub.Unsubscribe(t2);
  engine::GameObject::DestroyImmediate(root.get());
}

TEST_F(BLEBridgeTest, DroppedLinkCountsAsReconnectionWhenThePlugInRestoresIt) {
  auto& h = StartHub();
  auto pm = FindAndConnect(BLEType::Power, kPm);
  ASSERT_TRUE(pm);
  // The simulator breaks the link and restores it by itself after two seconds; the test asks for
  // no connection.
  SimBluetooth::Instance()->DropLink(kPm, 2.0);
  // Still inside the two seconds, so the loss is visible. The next run brings the total to 2.7
  // seconds, past the return of the link.
  loop().RunFor(0.2);
  EXPECT_EQ(pm->connectStatus, 2);
  loop().RunFor(2.5);
  EXPECT_EQ(pm->connectStatus, 1);
  bool reconnect = false;
  // The event is looked for among all that were logged, as other events may follow it.
  for (auto& e : events) reconnect |= e.find("device/reconnect") != std::string::npos;
  EXPECT_TRUE(reconnect);
  EXPECT_EQ(pm->Power(), 200);
  (void)h;
}

TEST_F(BLEBridgeTest, RememberedDevicesComeBackAndReconnect) {
  auto& h = StartHub();
  auto trainer = FindAndConnect(BLEType::Fec, kTrainer);
  FindAndConnect(BLEType::Heart, kHr);
  ASSERT_TRUE(trainer);
  // The trainer now holds Fec, Cadence and Heart, so the stored list has three entries for one
  // device, each with refCount 3.
  h.CopyDeviceTo(BLEType::Heart, kTrainer);  // replaces the strap (which is unlinked)
  h.SetDefaultPowerDevice(ToInt(BLEType::Fec));
  h.StoreConnectedDevice();
  std::ifstream in(h.DeviceListPath());
  auto list = nlohmann::json::parse(in);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["refCount"], 3);
  EXPECT_EQ(list[0]["serial_number_string"], "SIMT0001");
  EXPECT_EQ(list[0]["softVersion"], "1.5");

  // a fresh run of the app: the hub restores the slots and the reconnect loop connects them.
  engine::GameObject::DestroyImmediate(hubObject.get());
  // The hub and the simulator are both replaced, so what comes back can only have come from the
  // stored files.
  hubObject.reset();
  SimBluetooth::Uninstall();
  SimBluetooth::Install(SimBluetooth::DefaultScript());
  auto& again = StartHub();
  auto restored = again.GetDeviceInfoByType(BLEType::Fec);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->connectStatus, 4);
  EXPECT_EQ(restored->refCount, 3);
  // Comparing pointers shows that the three entries became one shared record and not three with
  // the same address.
  EXPECT_EQ(again.GetDeviceInfoByType(BLEType::Cadence), restored);
  EXPECT_EQ(again.GetDeviceInfoByType(BLEType::Heart), restored);
  EXPECT_EQ(again.defaulPowerDeviceUUID, kTrainer);
  again.SearchOperation(false);
  // The enable report is given by hand here; it is what sets the reconnect loop going.
  again.OnBleStatusEnable("");
  loop().RunFor(2.0);
  EXPECT_EQ(restored->connectStatus, 1);
  EXPECT_TRUE(SimBluetooth::Instance()->IsConnected(kTrainer));
}

TEST_F(BLEBridgeTest, SwitchedOffRememberedTrainerIsAskedForOnceASecond) {
  {
    // The list is written before the hub starts, because the hub reads it while starting. Members
    // left out, such as isNetDevice, take their defaults. The stream is closed at the end of this
    // block, so the text is on disk by then.
    std::ofstream out(std::filesystem::path(data().Path()) / "device.dog");
    out << R"([{"index":0,"name":"QUORIN SIM TRAINER","uuid":"5A:00:00:00:00:01","refCount":1,"supportFTMS":1}])";
  }
  // Switched off before the hub exists, so that even the first request fails.
  SimBluetooth::Instance()->SetPowered(kTrainer, false);
  auto& h = StartHub();
  auto t = h.GetDeviceInfoByType(BLEType::Fec);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->connectStatus, 4);
  EXPECT_TRUE(t->supportFTMS);
  loop().RunFor(4.5);  // the enable report started the loop
  // At one request a second, 4.5 seconds leave room for at least four. The lower bound lets the
  // first one come early.
  EXPECT_GE(SimBluetooth::Instance()->ConnectRequests(kTrainer), 4);
  EXPECT_EQ(t->connectStatus, 4);  // each failure leaves it remembered
  SimBluetooth::Instance()->SetPowered(kTrainer, true);
  // Enough for one more request after power returns.
  loop().RunFor(1.5);
  EXPECT_EQ(t->connectStatus, 1);
  loop().RunFor(1.5);
  EXPECT_FALSE(h.ReconnectLoopRunning());
  EXPECT_GT(t->speed(), 0);
}

TEST_F(BLEBridgeTest, BrokenDeviceListEmptiesTheSlots) {
  {
    std::ofstream out(std::filesystem::path(data().Path()) / "device.dog");
    // The first entry is complete and the second lacks its uuid. The failure must also remove the
    // first device, so that no half-read list stays in the slots.
    out << R"([{"index":1,"name":"PM","uuid":"A","refCount":1},{"index":2,"name":"S","refCount":1}])";
  }
  // Capture begins before the hub, since the message is logged while the hub starts.
  engine::Log::StartCapture();
  auto& h = StartHub();
  EXPECT_TRUE(engine::Log::CapturedContains("bleDevs all is null"));
  engine::Log::StopCapture();
  for (int i = 0; i < kBLETypeCount; ++i) EXPECT_FALSE(h.GetDeviceInfoByType(i));
}

TEST_F(BLEBridgeTest, RideRecordKeepsTenCharactersOfLongDeviceTexts) {
  auto& h = StartHub();
  // The record is put straight into the slot, so its texts are exactly those set here and nothing
  // arrives from a device to change them.
  auto d = std::make_shared<DeviceStatus>();
  d->Name = "HR";
  d->UUID = "H1";
  d->SetManufacturerNameString("Acme");                  // short: left out
  d->SetModelNumberString("HeartStrap Pro Series 2");    // long: cut to 10
  h.bleDevs[ToInt(BLEType::Heart)] = d;
  std::vector<DeviceEventEntry> entries;
  h.DumpDevices([&](const DeviceEventEntry& e) { entries.push_back(e); });
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Type, 5);
  // A short text is absent from the entry, not empty: the field is an optional without a value.
  EXPECT_FALSE(entries[0].ManufactunerNameString);
  EXPECT_EQ(entries[0].ModelNumberString, "HeartStrap");

  // Exactly 10 characters is not longer than 10; characters count whole, not by bytes.
  struct Case {
    std::string text;
    std::optional<std::string> kept;
  };
  // "Quorin Sim" has 10 characters and is left out, while "Quorin Sims" has 11 and is cut to 10.
  // "Zürich Räder" has 12 characters in 14 bytes; a cut after 10 bytes would split the "ä", and
  // the expected text keeps it whole.
  for (const Case& c : {Case{"Quorin Sim", std::nullopt}, Case{"Quorin Sims", "Quorin Sim"},
                        Case{"Zürich Räder", "Zürich Räd"}}) {
    d->SetManufacturerNameString(c.text);
    entries.clear();
    h.DumpDevices([&](const DeviceEventEntry& e) { entries.push_back(e); });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ManufactunerNameString, c.kept) << c.text;
  }
  // The list is filled again with one entry, so the entry written by the copy below is the second.
  entries.clear();
  h.DumpDevices([&](const DeviceEventEntry& e) { entries.push_back(e); });

  // a copy while a ride is recorded writes its own entry.
  BLEBridge::hooks.isRecording = [] { return true; };
  BLEBridge::hooks.recordWriter = [&](const DeviceEventEntry& e) { entries.push_back(e); };
  h.CopyDeviceTo(BLEType::Cadence, "H1");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Type, 4);
}

TEST_F(BLEBridgeTest, AddressesAndSerialsNeedPrivacyConsent) {
  // Set before the hub starts, so that nothing is logged with consent first.
  consent = false;
  auto& h = StartHub();
  auto hr = FindAndConnect(BLEType::Heart, kHr);
  ASSERT_TRUE(hr);
  EXPECT_TRUE(posts.empty());  // no serial upload
  // Without at least one event the loop below would pass while checking nothing.
  ASSERT_FALSE(events.empty());
  for (auto& e : events) {
    EXPECT_EQ(e.find(kHr), std::string::npos) << e;
    EXPECT_EQ(e.find("SIMH0003"), std::string::npos) << e;
  }
  // Consent is asked for when an event is sent, so the disconnect that follows may name the
  // address without restarting the hub.
  consent = true;
  h.DisconnectByUUID(kHr);
  EXPECT_NE(events.back().find(kHr), std::string::npos);
}

TEST_F(BLEBridgeTest, WritePathReachesTheDeviceAndItsAnswerComesBack) {
  auto& h = StartHub();
  auto trainer = FindAndConnect(BLEType::Fec, kTrainer);
  ASSERT_TRUE(trainer);
  // The control answer sets this flag, so it must still be false before the first write.
  EXPECT_FALSE(trainer->ftmsInitialed);
  h.WriteCharacteristicFTMS(kTrainer, {0x00});              // request control
  // The power is sent low byte first: 0x2C, 0x01 is 0x012C, which is 300.
  h.WriteCharacteristicFTMSWithRetry(kTrainer, {0x05, 0x2C, 0x01});  // 300 W target
  loop().RunFor(1.0);
  auto& writes = SimBluetooth::Instance()->Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].hex, "052c01");  // commands travel as lower-case hex
  EXPECT_TRUE(trainer->ftmsInitialed);
  // The reading has moved from the rider's 200 W to the target, so the command acted on the device
  // and its data came back.
  EXPECT_EQ(trainer->Power(), 300);
}

// Checks what a device may be searched as, given its service bits, name, maker and model. Names
// can change the answer: 0x10 alone gives SpinningBike to "SMB1-xyz" but adds Fec for "KICKR CORE
// 1234". With 0x03 the trainer bit wins and Power is not offered.
TEST(DiscoveryTest, SearchCapabilitiesFromServicesNamesAndModels) {
  struct Case {
    int bits;
    const char* name;
    int manu, model;
    std::vector<BLEType> want;
  };
  using T = BLEType;
  const Case cases[] = {
      {0x01, "T", 0, 0, {T::Fec}},
      {0x03, "T", 0, 0, {T::Fec}},
      {0x04, "CSC", 0, 0, {T::Speed, T::Cadence, T::SpinningBike}},
      {0x10, "KICKR CORE 1234", 0, 0, {T::Fec, T::SpinningBike}},
      {0x10, "SMB1-xyz", 0, 0, {T::SpinningBike}},
      {0x02, "KICKR BIKE", 0, 0, {T::Fec}},
      {0x10, "Merach-MR636-1234", 0, 0, {T::SpinningBike}},
      {0x04, "S", 255, 7, {T::Cadence}},
      {0x20, "R", 0, 0, {T::Rower}},
      {0x00, "zolo1 shifter", 0, 0, {T::ZOLO}},
  };
  for (const auto& c : cases) {
    auto s = DeviceSearchable::TransformDeviceBit(c.bits, c.name, c.manu, c.model);
    // The whole bit set is compared, so a type offered in excess fails as much as a missing one.
    DeviceSearchable want;
    for (T t : c.want) want.SetSearchable(t);
    EXPECT_EQ(s.bit, want.bit) << c.name << " bits " << c.bits;
  }
}

TEST(DiscoveryTest, EntryFields) {
  // The signal strength is given as "x", which is not a number, and is read as -127. This entry
  // has eleven fields and is accepted.
  auto v = BLEBriefInfo::FromList(SplitFields("AA,VORNA 123,0,1,2,x,1,3,12,34,65535"));
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->isVrel);
  EXPECT_EQ(v->softVersion, "1.234");
  EXPECT_DOUBLE_EQ(v->npsVersion, 1.234);
  EXPECT_EQ(v->manuId, 255);
  EXPECT_EQ(v->rssi, -127);
  auto w = BLEBriefInfo::FromList(SplitFields("BB,HR,0,0,0,-50,8,1,10,5,1,1"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->softVersion, "1.5");
  EXPECT_TRUE(w->isVrel);
  // Ten fields are too few, and the entry is refused as a whole.
  EXPECT_FALSE(BLEBriefInfo::FromList(SplitFields("CC,HR,0,0,0,-50,8,1,10,5")));
  EXPECT_EQ(DeviceUtils::GetIrakeDeviceModel("MERACH-MR-636-01"), "MR636");
  EXPECT_TRUE(DeviceUtils::IsIrake636("MERACH-MR-636-01"));
  EXPECT_EQ(DeviceUtils::GetModelName("MERACH-S01"), "S01");
  EXPECT_EQ(DeviceUtils::GetUploadDeviceType(BLEType::Rower), 8);
  EXPECT_EQ(DeviceUtils::GetUploadDeviceType(BLEType::ZOLO), 9);
}

// Model checks asked again and again, with other names and models in between, as the panels
// ask each frame: every answer is that of its own two names.
TEST(DeviceUtilsTest, ModelChecksAnswerForTheirOwnNamesHowEverOftenAsked) {
  // Either side may be in capitals, and the model may be part of a longer word, as "s01" is in
  // "s01x". An empty name or an empty model gives false.
  struct Case {
    const char *name, *model;
    bool is;
  } cases[] = {{"MERACH-S01", "s01", true},      {"MERACH-S01", "636", false},  {"MERACH-MR-636-01", "636", true},
               {"MERACH-MR-636-01", "s01", false}, {"QUORIN SIM TRAINER", "s01", false}, {"MRK-s01x", "S01", true},
               {"", "s01", false},                {"MERACH-S01", "", false}};
  for (int round = 0; round < 3; ++round)
    for (const Case& c : cases) {
      // Asked twice in a row and again in later rounds, so an answer kept from the last question,
      // or from an earlier one, would show if it were given for the wrong pair.
      EXPECT_EQ(DeviceUtils::IsDeviceModel(c.name, c.model), c.is) << c.name << " " << c.model;
      EXPECT_EQ(DeviceUtils::IsDeviceModel(c.name, c.model), c.is) << c.name << " " << c.model;
    }
}

// The model check against its plain reading (the model part of the name, lowered, holding the
// lowered model), for names with and without dashes, whose other parts hold the model or not.
TEST(DeviceUtilsTest, ModelCheckMatchesTheModelPartOfTheName) {
  const char* names[] = {"MERACH S01",  "S01",        "s01-",        "-s01",         "a-s01",      "a-S01-b",
                         "a-b-s01",     "a-s-01-b",   "a-s0-1b-c",   "x-y-z-s01",    "MRK-MR667",  "QUORIN SIM TRAINER",
                         "-",           "--",         "---",         "a--s01",       "S01-S01",    "a-b-c-d-s01"};
  const char* models[] = {"s01", "S01", "mr667", "689", "b", "-"};
  for (const char* name : names)
    for (const char* model : models) {
      // The expected answer is worked out through GetIrakeDeviceModel, which takes "MR636" from
      // "MERACH-MR-636-01", joined without the dash. The faster check has to agree with it, also
      // where the name yields no model part.
      const std::string part = DeviceUtils::GetIrakeDeviceModel(name);
      const bool plain =
          !part.empty() && DeviceUtils::Lower(part).find(DeviceUtils::Lower(model)) != std::string::npos;
      EXPECT_EQ(DeviceUtils::IsDeviceModel(name, model), plain) << name << " " << model;
    }
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// Fixture for slot rules. No simulator is installed here, so records enter through Put and reports
// are made by calling the hub's methods.
class HubSlotsTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    BLEBridge::hooks = BLEBridgeHooks{};
    go = engine::GameObject::Create("BLEBridge");
    hub = go->AddComponent<BLEBridge>();
    loop().RunFrames(1);
  }
  void TearDown() override {
    engine::GameObject::DestroyImmediate(go.get());
    go.reset();
    testing::DataDirTest::TearDown();
  }
  // Places a connected record in a slot without going through Connect. Name and address are the
  // same text, so one string serves for both, and the name is not empty because the hub drops
  // nameless records. refCount keeps its starting value of 1.
  std::shared_ptr<DeviceStatus> Put(BLEType slot, const std::string& uuid) {
    auto d = std::make_shared<DeviceStatus>();
    d->Name = uuid;
    d->UUID = uuid;
    d->DeviceType = ToInt(slot);
    d->connectStatus = 1;
    hub->bleDevs[ToInt(slot)] = d;
    return d;
  }
  std::shared_ptr<engine::GameObject> go;
  BLEBridge* hub = nullptr;
};

TEST_F(HubSlotsTest, ConnectedRecordsThatCanServeAnotherSlot) {
  auto bike = Put(BLEType::Fec, "BIKE");
  bike->FTMS_SupportHeartData = true;
  bike->supportPower = true;
  hub->bleDevs[ToInt(BLEType::Cadence)] = bike;
  // The heart flag is enough while the bike is a Bluetooth device.
  auto heart = hub->FilterConnectedDevice(ToInt(BLEType::Heart));
  ASSERT_EQ(heart.size(), 1u);
  auto cadence = hub->FilterConnectedDevice(ToInt(BLEType::Cadence));
  ASSERT_EQ(cadence.size(), 1u);  // listed once, with its first slot
  EXPECT_EQ(cadence[0].first, ToInt(BLEType::Fec));
  bike->isNetDevice = true;
  // Without supportPower the bike has just its FTMS flags left, and a network device is not
  // offered for those.
  bike->supportPower = false;
  EXPECT_TRUE(hub->FilterConnectedDevice(ToInt(BLEType::Heart)).empty());
}

// The other maker's console: the machine slot of the mode (trainer, or spinning bike) holds a
// console of that kind, or one whose name's model part holds "s01".
TEST_F(HubSlotsTest, TheOtherMakersConsoleIsTheModesMachineNamedSo) {
  const char* names[] = {"MERACH-S01", "MERACH S01", "S01", "mrk-s01x", "a-b-s0-1", "x-S0-1-y", "QUORIN SIM TRAINER", "-", ""};
  for (ConnectMode mode : {ConnectMode::Bicycle, ConnectMode::SpinningBike}) {
    hub->SetMode(mode);
    const BLEType machine = mode == ConnectMode::SpinningBike ? BLEType::SpinningBike : BLEType::Fec;
    const BLEType other = mode == ConnectMode::SpinningBike ? BLEType::Fec : BLEType::SpinningBike;
    for (const char* name : names)
      for (int thirdType : {0, 1, 2}) {
        // The slots are emptied before each arrangement, so a console from the previous case
        // cannot answer for this one.
        hub->bleDevs = {};
        const std::string part = DeviceUtils::GetIrakeDeviceModel(name);
        // A deviceThirdType of 1 is enough whatever the name is. For 0 and 2 the model part of the
        // name decides, so "MERACH-S01" counts and "QUORIN SIM TRAINER" does not.
        const bool plain = thirdType == 1 || (!part.empty() && DeviceUtils::Lower(part).find("s01") != std::string::npos);
        auto d = Put(machine, "M");
        d->Name = name;
        d->deviceThirdType = thirdType;
        EXPECT_EQ(hub->IsConnectingIrakeDevice_S01(), plain) << name << " " << thirdType;
        hub->bleDevs = {};
        // The same console in the other mode's machine slot must not count, even with a matching
        // name or type.
        auto elsewhere = Put(other, "O");
        elsewhere->Name = name;
        elsewhere->deviceThirdType = thirdType;
        EXPECT_FALSE(hub->IsConnectingIrakeDevice_S01()) << name << " " << thirdType;
      }
  }
}

TEST_F(HubSlotsTest, ServiceReportsFillFurtherSlotsOnlyForTheRunningSearch) {
  auto pm = Put(BLEType::Power, "PM");
  // In a speed search the heart report sets the flag and fills no slot. The same report is
  // repeated below in a power search, where it does fill one.
  hub->CurrentScanDeviceType = ToInt(BLEType::Speed);
  hub->OnDeviceSupport("OnDeviceSupportHeart", "PM");
  EXPECT_TRUE(pm->supportHeart);
  EXPECT_FALSE(hub->GetDeviceInfoByType(BLEType::Heart));
  hub->CurrentScanDeviceType = ToInt(BLEType::Power);
  hub->OnDeviceSupport("OnDeviceSupportPower", "PM");
  hub->OnDeviceSupport("OnDeviceSupportHeart", "PM");
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Cadence), pm);
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Heart), pm);
  // One for its own slot and one for each of the two copies.
  EXPECT_EQ(pm->refCount, 3);
  hub->OnDeviceSupport("OnDeviceSupportPower", "nobody");  // ignored

  // Concept2 monitors get their identity from the name.
  auto c2 = Put(BLEType::Rower, "PM5 430012345");
  // Put uses the address as the name, so the method finds the record and then reads the serial
  // number from the same text.
  hub->GetSubscribeForC2(c2->UUID);
  EXPECT_EQ(c2->ManufacturerNameString(), "Concept2");
  EXPECT_EQ(c2->SerialNumberString(), "430012345");
}

TEST_F(HubSlotsTest, PowerSourceCodeAndPedalAnalysis) {
  auto pm = Put(BLEType::Power, "PM");
  // A power meter in its slot is not yet a source: the code stays 0 until one is chosen.
  EXPECT_EQ(hub->GetDeviceType(), 0);
  hub->SetDefaultPowerDevice(ToInt(BLEType::Power));
  EXPECT_EQ(hub->GetDeviceType(), 1);
  auto csc = Put(BLEType::Speed, "CSC");
  hub->SetDefaultPowerDevice(ToInt(BLEType::Speed));
  EXPECT_EQ(hub->GetDeviceType(), 3);
  // The choice remains, but a source that is not connected is reported as 0.
  csc->connectStatus = 2;
  EXPECT_EQ(hub->GetDeviceType(), 0);
  EXPECT_EQ(BLEBridge::GetDeviceTypeKey(6), "Spin Bike");

  pm->SetPower(200);
  pm->SetAngle(DeviceStatus::RightStart, 64);
  auto trainer = Put(BLEType::Fec, "T");
  trainer->SetPower(200);
  trainer->SetAngle(DeviceStatus::LeftStartPeak, 128);
  trainer->SetAngle(DeviceStatus::RightStart, 32);
  // Angles are stored in steps of 360/256 degrees, so 128 is 180 and 32 is 45. Taking the right
  // side from the meter, whose value is 64, would have given 90.
  auto phase = hub->GetPowerPhase();  // the meter has no left start peak: all from the trainer
  EXPECT_EQ(phase.leftStartPeakAngle, 180u);
  EXPECT_EQ(phase.rightStartAngle, 45u);
}

// A record is found by exactly its address, the first slot's of two alike, among addresses that
// share their last character, their length or a prefix; the power source code follows it.
TEST_F(HubSlotsTest, RecordsAreFoundByExactlyTheirAddress) {
  // "AA:02" is used twice, for Cadence and ZOLO, to see which slot wins. The others differ by one
  // character, in the first part or in length, so a comparison cut short would find the wrong
  // record.
  const BLEType slots[] = {BLEType::Fec, BLEType::Power, BLEType::Cadence, BLEType::Heart, BLEType::Speed, BLEType::ZOLO};
  const char* addresses[] = {"AA:01", "AB:01", "AA:02", "AA:0", "AA:010", "AA:02"};
  for (size_t i = 0; i < std::size(slots); ++i) Put(slots[i], addresses[i])->Name = "rec" + std::to_string(i);
  hub->bleDevs[ToInt(BLEType::Rower)] = nullptr;
  // The plain search that the hub must agree with: slots in index order and the full text
  // compared.
  auto plain = [&](const std::string& uuid) -> std::shared_ptr<DeviceStatus> {
    for (auto& d : hub->bleDevs)
      if (d && d->UUID == uuid) return d;
    return nullptr;
  };
  int found = 0;
  for (const char* q : {"AA:01", "AB:01", "AA:02", "AA:0", "AA:010", "BA:01", "AA:03", "AA:", "", "aa:01"}) {
    EXPECT_EQ(hub->GetDeviceInfoByUUID(q), plain(q)) << q;
    found += plain(q) != nullptr;
  }
  // Five of the ten questions have an answer. This guards against both searches finding nothing
  // and agreeing on it.
  EXPECT_EQ(found, 5);
  EXPECT_EQ(hub->GetDeviceInfoByUUID("AA:02")->Name, "rec2");  // the earlier slot's of the two
  hub->defaultPowerDevice = ToInt(BLEType::Speed);
  for (const char* q : {"AB:01", "AA:010", "AC:01", ""}) {
    hub->defaulPowerDeviceUUID = q;
    auto d = plain(q);
    // The record is looked up by the saved address, while the code comes from the chosen type:
    // "AB:01" sits in the Power slot and still gives the code for Speed. An empty address gives 0.
    EXPECT_EQ(hub->GetDeviceType(), d && !std::string(q).empty() ? ToInt(BLEType::Speed) + 1 : 0) << q;
  }
  hub->GetDeviceInfoByUUID("AB:01")->connectStatus = 2;
  hub->defaulPowerDeviceUUID = "AB:01";
  EXPECT_EQ(hub->GetDeviceType(), 0);
}

TEST_F(HubSlotsTest, OneHubNamelessRecordsAndTheSavedMode) {
  auto pm = Put(BLEType::Power, "PM");
  auto second = engine::GameObject::Create("BLEBridge2");
  // The second hub gives way: `manager` still points to the first, whose slots are untouched.
  second->AddComponent<BLEBridge>();
  loop().RunFrames(2);
  EXPECT_EQ(BLEBridge::manager, hub);
  EXPECT_TRUE(second->destroyed() || !engine::GameObject::FindObject("BLEBridge2"));
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Power), pm);

  hub->SetMode(ConnectMode::Bicycle);  // first time: nothing saved yet, so everything goes
  EXPECT_FALSE(hub->GetDeviceInfoByType(BLEType::Power));
  pm = Put(BLEType::Power, "PM");
  hub->SetMode(ConnectMode::Bicycle);  // the saved machine: nothing unlinked
  EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Power), pm);

  pm->Name.clear();
  // The nameless record is removed by the hub's own frame work, so one frame has to pass.
  loop().RunFrames(1);
  EXPECT_FALSE(hub->GetDeviceInfoByType(BLEType::Power));
}

TEST_F(HubSlotsTest, ControlGrantedOnARowerResetsIt) {
  auto r = Put(BLEType::Rower, "iRow R1");
  std::vector<uint8_t> b{0x80, 0x00, 0x01};
  auto sim = engine::sim::SimBluetooth::DefaultScript();
  // The fixture runs without a simulator, so one is installed here and the hub is attached to it
  // by hand. Both steps are undone at the end, in reverse order.
  engine::sim::SimBluetooth::Install(sim);
  hub->BLETBInit();
  // In 800001 the bytes are the answer marker, the command answered (0x00, request control) and
  // the result 1 for success. The name contains "irow" in other letter case, so the reset command
  // is sent.
  EXPECT_TRUE(hub->OnNotification("OnFTMSControl", "iRow R1,800001"));
  EXPECT_TRUE(r->ftmsInitialed);
  auto& w = engine::sim::SimBluetooth::Instance()->Writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].method, "WriteCharacteristicFTMSWithRetry");
  EXPECT_EQ(w[0].hex, "01");
  // The same answer with result 3 is a refusal: the call returns false.
  EXPECT_FALSE(hub->OnNotification("OnFTMSControl", "iRow R1,800003"));
  EXPECT_FALSE(hub->OnNotification("OnFTMSControl", "iRow R1,80000"));  // odd digits
  EXPECT_FALSE(hub->OnNotification("OnHeart", "nobody,0048"));
  hub->BLETBRelease();
  engine::sim::SimBluetooth::Uninstall();
}

// Each notification method reaches its own reader, through the callback registered for it
// (whose kind was found once) and by name alike; any other name is read by none.
TEST_F(HubSlotsTest, EveryNotificationReachesItsReaderByCallbackAndByName) {
  namespace sp = engine::sim;
  // `taken` is the expected result of OnNotification, and `read` checks the record afterwards, so
  // a reader that returns true without storing the value is noticed too.
  struct Case {
    const char* method;
    std::string payload;
    bool taken;
    std::function<bool(const DeviceStatus&)> read;
  };
  const Case cases[] = {
      {"OnPower", sp::SimProfiles::Hex(sp::SimProfiles::CyclingPower(231, 100, 3, 2048)), true,
       [](const DeviceStatus& d) { return d.Power() == 231; }},
      {"OnHeart", sp::SimProfiles::Hex(sp::SimProfiles::HeartRate(143)), true,
       [](const DeviceStatus& d) { return d.heart() == 143; }},
      {"OnFTMSIndoorBike", sp::SimProfiles::Hex(sp::SimProfiles::IndoorBikeData(30.5f, 88, 247, 0)), true,
       [](const DeviceStatus& d) { return d.Power() == 247 && d.cadence() == 88; }},
      {"OnFTMSRower", sp::SimProfiles::Hex(sp::SimProfiles::RowerData(24, 10, 50, 120, 180, 30)), true,
       [](const DeviceStatus& d) { return d.Power() == 180; }},
      {"OnDeviceInfoSn", "SN-77", true, [](const DeviceStatus& d) { return d.SerialNumberString() == "SN-77"; }},
      {"OnDeviceInfoManu", "Maker", true, [](const DeviceStatus& d) { return d.ManufacturerNameString() == "Maker"; }},
      {"OnDeviceInfoMode", "M-3", true, [](const DeviceStatus& d) { return d.ModelNumberString() == "M-3"; }},
      {"OnBattery", "64", true, [](const DeviceStatus& d) { return d.Power() < 0 && d.heart() < 0; }},
      {"OnPower", "2100C8", false, [](const DeviceStatus& d) { return d.Power() < 0; }},  // too short
      {"OnHeart", "0G48", false, [](const DeviceStatus& d) { return d.heart() < 0; }},    // not hex
      {"OnNoSuchNote", "0048", false, [](const DeviceStatus& d) { return d.heart() < 0 && d.Power() < 0; }},
  };
  for (const Case& c : cases) {
    hub->bleDevs = {};
    // One record for each path, in different slots, so a value stored through the callback cannot
    // pass for one stored by name.
    auto byCallback = Put(BLEType::Power, "CB");
    auto byName = Put(BLEType::Heart, "NM");
    for (auto& d : {byCallback, byName}) d->supportFTMSRower = true;
    const bool handled = hub->Receive(c.method, "CB," + c.payload);
    // Receive tells whether a callback is registered, not whether the reader took the data: a
    // power payload that is too short is still handled, while OnNotification returns false for it.
    EXPECT_EQ(handled, BLEBridge::NoteOf(c.method) != BLEBridge::Note::Other) << c.method;
    EXPECT_EQ(hub->OnNotification(c.method, "NM," + c.payload), c.taken) << c.method;
    EXPECT_TRUE(c.read(*byCallback)) << c.method << " by callback";
    EXPECT_TRUE(c.read(*byName)) << c.method << " by name";
  }
  EXPECT_TRUE(hub->OnNotification("OnData", "no comma needed"));
}

TEST(DeviceTypeManagerTest, SpeedTrainerTableAndBrands) {
  DeviceTypeManager m;
  ASSERT_TRUE(m.ParseDevice(m.data));
  ASSERT_EQ(m.deviceInfoDic.size(), 2u);  // the last line "104001" is skipped
  const auto& tacx = m.deviceInfoDic["Tacx"];
  ASSERT_EQ(tacx.size(), 1u);
  EXPECT_EQ(tacx[0].deviceEnName, "Booster");
  EXPECT_EQ(tacx[0].userSettingLevel, 2);
  EXPECT_FLOAT_EQ(tacx[0].numC, 1.3566f);
  // One field that cannot be read as a number makes the whole parse fail.
  EXPECT_FALSE(m.ParseDevice("1,a,b,c,d,2,x,0,0,0\nend"));

  auto brands = nlohmann::json::parse(R"({"spin_bike":[{"key":"k","name":"N","thumb":"t"}],"heartrate":[]})");
  // The missing list makes the result false, but the brands read before it are kept, as the next
  // checks show.
  EXPECT_FALSE(m.ParseSupportBand(brands));  // "boat" missing
  ASSERT_EQ(m.supportBandDict[BLEType::SpinningBike].size(), 1u);
  EXPECT_EQ(m.supportBandDict[BLEType::SpinningBike][0].name, "N");
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// Adds a trainer that speaks FE-C to the default script and otherwise works like BLEBridgeTest.
class FecTrainerTest : public BLEBridgeTest {
 protected:
  void Customize(engine::sim::SimBluetoothScript& s) override {
    engine::sim::SimDevice fec;
    fec.uuid = "5A:00:00:00:00:0F";
    fec.name = "QUORIN SIM FEC";
    // Bit 1 makes the device searchable as Fec, so FindAndConnect can find it with that type.
    fec.serviceBits = 1;
    fec.profiles = {engine::sim::SimProfile::FecTrainer};
    s.devices.push_back(fec);
  }
};

TEST_F(FecTrainerTest, FecTrainerAndSpeedSensorReachTheReaders) {
  auto& h = StartHub();
  auto fec = FindAndConnect(BLEType::Fec, "5A:00:00:00:00:0F");
  auto csc = FindAndConnect(BLEType::Speed, kCsc);
  ASSERT_TRUE(fec && csc);
  EXPECT_TRUE(fec->supportFEC);
  EXPECT_EQ(fec->Power(), 200);
  // wheelSpeed is in metres a second: 36 / 3.6 = 10.
  EXPECT_NEAR(fec->wheelSpeed, 10.0, 0.01);  // 36 km/h
  h.SetDefaultPowerDevice(ToInt(BLEType::Fec));
  EXPECT_EQ(h.GetPower(), 200);
  // The speed sensor counts whole revolutions, so it needs some seconds of events. The wide
  // tolerance below allows for the rounding.
  loop().RunFor(2.0);
  // 36 km/h on a 2.05 m wheel is 4.88 revolutions a second (whole revolutions per event).
  EXPECT_NEAR(h.GetSpeed(), 36 / 3.6 / 2.05, 0.6);
  EXPECT_EQ(h.GetDeviceInfoByType(BLEType::Cadence), nullptr);  // a speed search does not take cadence
}

}  // namespace
}  // namespace quorin
