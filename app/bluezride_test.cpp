// Rides on a fake bluetoothd: the app's own command line with the BlueZ back-end pointed at a
// private bus, where a fake BlueZ offers a trainer, a power meter and a heart-rate strap. The
// scripted rider scans, connects all three, rides, and the trainer's control point gets the
// trainer control commands byte for byte; a dropped trainer comes back and the ride goes on;
// bad devices and a vanishing adapter leave a finished ride with its record intact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppCommandLine.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "engine/plugins/bluez/BluezBluetooth.h"
#include "engine/plugins/bluez/BluezProfiles.h"
#include "local/LocalServices.h"
#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTManager.h"
#include "records/RecordStrictCheck.h"
#include "testing/FakeBluez.h"
#include "testing/PrivateBus.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

constexpr const char* kTrainer = "5A:00:00:00:00:01";
constexpr const char* kMeter = "5A:00:00:00:00:02";
constexpr const char* kStrap = "5A:00:00:00:00:03";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Status(const char* uuid) {
  auto* hub = BLEBridge::manager;
  auto d = hub ? hub->GetDeviceInfoByUUID(uuid) : nullptr;
  return d ? d->connectStatus : -1;
}

// Steps the app until `done` or 10 s of wall-clock time (the fake answers in its own time).
bool Until(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine::MainLoop::Get().RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class BluezRideTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    std::string why;
    if (!bus.Start(&why)) GTEST_SKIP() << why;
  }
  void StartFake(std::vector<testing::FakeBluezDevice> devices = testing::FakeBluez::ThreeDevices()) {
    fake = std::make_unique<testing::FakeBluez>(bus.Address(), std::move(devices));
    std::string why;
    ASSERT_TRUE(fake->Start(&why)) << why;
  }
  // The app's command line with the BlueZ back-end on the private bus.
  int Run(const std::string& script, const std::function<void(int)>& eachSecond) {
    std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", data().Path(), "--quiet",
                                     "--no-peers", "--no-bots", "--set", "bluetooth_backend=bluez",
                                     "--set", "bluetooth_bus_address=" + bus.Address(), "--script", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [&](RideScriptOptions& opt) {
      opt.eachSecond = [&](int s) {
        std::string text = ReadFile(QuorinSTManager::GetFileFullName(QuorinSTManager::manifestFileName));
        if (!text.empty()) manifest = text;
        if (auto* b = engine::bluez::BluezBluetooth::Instance()) status = b->Status(), lastError = b->LastError();
        // Each ridden second waits for the strap's next beat: the fake's stream keeps up with
        // the fast scripted clock.
        if (fake && fake->IsConnected(kStrap)) {
          auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
          while (fake->Notifications(kStrap) <= beats && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          beats = fake->Notifications(kStrap);
        }
        if (eachSecond) eachSecond(s);
      };
    };
    hooks.finished = [&](LocalServices& services, const RideResult& r) {
      result = r;
      if (auto object = services.Storage().Object(r.recordKey)) record = *object;
    };
    std::ostringstream o, e;
    int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), o, e, hooks);
    out = o.str() + e.str();
    return rc;
  }
  // The record as the storage kept it passes every strict rule.
  void ExpectStrictRecord() {
    ASSERT_FALSE(record.empty()) << "the object storage holds no " << result.recordKey;
    ASSERT_FALSE(manifest.empty());
    std::istringstream in(record);
    auto breaches = RecordStrictCheck::Check(in, {result.recordPath, manifest});
    std::string listed;
    for (const auto& b : breaches) listed += RecordStrictCheck::Describe(b) + "\n";
    EXPECT_TRUE(breaches.empty()) << listed;
  }
  std::vector<std::vector<uint8_t>> ControlPoint(uint8_t op) const {
    std::vector<std::vector<uint8_t>> out;
    for (auto& w : fake->Writes())
      if (w.address == kTrainer && w.characteristic == "2ad9" && !w.bytes.empty() && w.bytes[0] == op) out.push_back(w.bytes);
    return out;
  }

  testing::PrivateBus bus;
  std::unique_ptr<testing::FakeBluez> fake;
  RideResult result;
  std::string out, record, manifest, status, lastError;
  int beats = 0;
};

TEST_F(BluezRideTest, AWorkoutOnTheFakeStackSteersTheTrainerInErgAndSurvivesADrop) {
  StartFake();
  int droppedAt = -1, backAt = -1;
  int rc = Run("signin; connect; workout 501; start; ride 1.7; finish", [&](int s) {
    if (s == 10) {
      fake->DropLink(kTrainer);
      if (Until([] { return Status(kTrainer) == 2; })) droppedAt = s;
    }
    if (s == 15) {
      fake->ReturnLink(kTrainer);
      if (Until([] { return Status(kTrainer) == 1; })) backAt = s;
    }
  });
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("connected trainer QUORIN FAKE TRAINER, power meter QUORIN FAKE PM and heart-rate strap QUORIN FAKE HR"),
            std::string::npos) << out;
  EXPECT_EQ(status, "ready");
  // The scans asked bluetoothd for the kinds the hub searched.
  EXPECT_FALSE(fake->Filter().empty());
  // The trainer was taken under control, then held each step's target: "05" and the power
  // little-endian, with response (the first step is 50 % of 200 W).
  EXPECT_FALSE(ControlPoint(0x00).empty());
  auto erg = ControlPoint(0x05);
  ASSERT_FALSE(erg.empty());
  EXPECT_EQ(erg.front(), (std::vector<uint8_t>{0x05, 0x64, 0x00}));
  for (auto& w : fake->Writes())
    if (w.characteristic == "2ad9") {
      EXPECT_EQ(w.type, "request");
    }
  // 5 s without the trainer, then it was back and the ride went on to its end.
  EXPECT_EQ(droppedAt, 10);
  EXPECT_EQ(backAt, 15);
  EXPECT_GE(fake->ConnectCalls(kTrainer), 2);
  EXPECT_TRUE(fake->IsConnected(kMeter) || fake->ConnectCalls(kMeter) == 1);
  EXPECT_GE(result.seconds, 100) << out;
  EXPECT_FALSE(result.discarded) << out;
  EXPECT_GT(result.avgPower, 150) << out;
  EXPECT_GT(result.avgHeartRate, 130) << out;
  ExpectStrictRecord();
}

TEST_F(BluezRideTest, AFreeRideSendsTheGradeAndKeepsItsRecordThroughBadInput) {
  StartFake();
  int rc = Run("signin; connect; freeride; start; ride 1.7; finish", [&](int s) {
    if (s == 8) fake->Notify(kMeter, "2a63", {0x21});  // a power notification cut short
    if (s == 12) fake->Notify(kStrap, "2a37", {});     // and an empty one
    if (s == 90) {
      fake->RemoveAdapter();  // the adapter unplugged mid-ride
      Until([] { return Status(kTrainer) == 5; });
    }
  });
  ASSERT_EQ(rc, 0) << out;
  // Every simulation command is the seven bytes of the trainer control: 0x11, no wind,
  // the grade in 0.01 % signed little-endian, rolling resistance 0.004 (0x28) and the wind
  // resistance factor 1 (0x33, 0.51 kg/m).
  auto grades = ControlPoint(0x11);
  ASSERT_FALSE(grades.empty());
  for (auto& g : grades) {
    ASSERT_EQ(g.size(), 7u);
    EXPECT_EQ(g[1], 0x00);
    EXPECT_EQ(g[2], 0x00);
    EXPECT_EQ(g[5], 0x28);
    EXPECT_EQ(g[6], 0x33);
    const auto grade = static_cast<int16_t>(g[3] | (g[4] << 8));
    EXPECT_LE(std::abs(grade), 2000);
  }
  // The adapter's loss is Bluetooth off for the hub and said in the status; the ride finished
  // and kept its record.
  EXPECT_EQ(status, "no adapter");
  EXPECT_NE(lastError.find("adapter"), std::string::npos) << lastError;
  EXPECT_EQ(Status(kTrainer), -1);  // the app's hub is gone with the run
  EXPECT_GE(result.seconds, 100) << out;
  EXPECT_FALSE(result.discarded) << out;
  EXPECT_TRUE(result.resultShown) << out;
  ExpectStrictRecord();
}

// The maker's trainer speaks its page protocol over BlueZ: the hub's page session writes its
// requests to the private characteristic and takes the trainer's identity pages.
TEST_F(BluezRideTest, TheMakersTrainerAnswersItsPagesOnThePrivateCharacteristic) {
  auto devices = testing::FakeBluez::ThreeDevices();
  devices[0].name = "VORNA FAKE TRAINER";
  devices[0].page.enabled = true;
  devices[0].page.model = 321;
  devices[0].services.push_back({engine::bluez::BluezProfiles::kMakerService,
                                 {{engine::bluez::BluezProfiles::kPageProtocol, {"write-without-response", "notify"}, {}, {}, false}}});
  StartFake(devices);
  bool vrel = false;
  int model = -1;
  int rc = Run("signin; connect; freeride; start; ride 0.3; finish", [&](int s) {
    if (s != 10) return;
    Until([] {
      auto d = BLEBridge::manager ? BLEBridge::manager->GetDeviceInfoByUUID(kTrainer) : nullptr;
      return d && d->ModelId() == 321;
    });
    if (auto d = BLEBridge::manager->GetDeviceInfoByUUID(kTrainer)) vrel = d->vrel, model = d->ModelId();
  });
  ASSERT_EQ(rc, 0) << out;
  EXPECT_TRUE(vrel);
  EXPECT_EQ(model, 321);
  size_t requests = 0;
  for (auto& w : fake->Writes())
    if (w.characteristic == engine::bluez::BluezProfiles::kPageProtocol) {
      ++requests;
      EXPECT_EQ(w.address, kTrainer);
      EXPECT_EQ(w.type, "command");
    }
  EXPECT_GT(requests, 0u);
}

// Other makers' devices at addresses of their own, with names and device texts longer than ten
// characters: the scripted rider takes the first trainer, meter and strap the scan offers; the
// trainer is asked for control 3 s of wall time after its services resolve; the ride's device
// entries keep the first ten characters of the long texts.
TEST_F(BluezRideTest, TheScansFirstDevicesAreTakenAndTheTrainerAskedForControlThreeSecondsLater) {
  auto devices = testing::FakeBluez::ThreeDevices();
  const std::vector<std::string> addresses = {"C4:7E:10:20:30:01", "C4:7E:10:20:30:02", "C4:7E:10:20:30:03"};
  const std::vector<std::string> names = {"Northwind Road Trainer", "Crankwise Power Meter", "Pulsefield Chest Strap"};
  for (size_t i = 0; i < devices.size(); ++i) {
    devices[i].address = addresses[i];
    devices[i].name = names[i];
  }
  StartFake(devices);
  int rc = Run("signin; connect; freeride; start; ride 1.7; finish", {});
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("connected trainer " + names[0] + ", power meter " + names[1] + " and heart-rate strap " + names[2]),
            std::string::npos) << out;
  // Request Control once the trainer's services are there, 3 s later by the wall clock.
  auto resolved = fake->ResolvedAt(addresses[0]);
  ASSERT_TRUE(resolved);
  std::vector<std::chrono::steady_clock::time_point> control, simulation;
  for (auto& w : fake->Writes())
    if (w.address == addresses[0] && w.characteristic == "2ad9" && !w.bytes.empty()) {
      if (w.bytes[0] == 0x00) control.push_back(w.at);
      if (w.bytes[0] == 0x11) simulation.push_back(w.at);
    }
  ASSERT_FALSE(control.empty());
  const double after = std::chrono::duration<double>(control.front() - *resolved).count();
  EXPECT_GE(after, 2.9);
  EXPECT_LT(after, 6.0);
  // The simulation parameters go out at the control loop's pace, before GO as while riding:
  // never three within half a second.
  ASSERT_GT(simulation.size(), 5u);
  for (size_t i = 2; i < simulation.size(); ++i)
    EXPECT_GE(std::chrono::duration<double>(simulation[i] - simulation[i - 2]).count(), 0.5) << "writes " << i - 2 << " to " << i;
  // The device entries: the makers' names cut to ten characters, the short model numbers left out.
  ASSERT_FALSE(record.empty()) << out;
  std::map<std::string, std::string> makers;
  int entries = 0;
  auto handlers = QuorinSTDecoder::Handlers::IgnoreAll();
  handlers.dFunc = [&](const st::DeviceEvent& e) {
    ++entries;
    EXPECT_FALSE(e.has_model_number_string()) << e.uuid();
    if (e.has_manufactuner_name_string()) makers[e.uuid()] = e.manufactuner_name_string();
    return false;
  };
  ASSERT_TRUE(QuorinSTDecoder::DecodeBytes(reinterpret_cast<const uint8_t*>(record.data()), record.size(), handlers).ok());
  EXPECT_GE(entries, 3);
  EXPECT_EQ(makers[addresses[0]], "Fake Train");
  EXPECT_EQ(makers[addresses[1]], "Fake Meter");
  EXPECT_EQ(makers[addresses[2]], "Fake Strap");
  ExpectStrictRecord();
}

TEST_F(BluezRideTest, WithoutBluetoothdTheScriptSaysWhatIsMissing) {
  // Nobody owns org.bluez on the bus: the run ends at connect and says why.
  int rc = Run("signin; connect; freeride; start; ride 0.2; finish", {});
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("Bluetooth is not available: no bluetoothd"), std::string::npos) << out;
}

}  // namespace
}  // namespace quorin::app
