// Rides with a network trainer found through a fake avahi-daemon: the app's own command line
// with the Avahi back-end pointed at a private bus, where the fake announces the local
// network-trainer stand-in. The scripted rider finds it, connects over TCP, rides a workout
// that steers it, and keeps a strict record; services that cannot be resolved or name no
// services are passed over, and a trainer whose address refuses ends the script with a clear
// reason.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppCommandLine.h"
#include "devices/network/WahooNetManager.h"
#include "engine/plugins/mdns/AvahiMDNS.h"
#include "local/LocalServices.h"
#include "records/QuorinSTManager.h"
#include "records/RecordStrictCheck.h"
#include "testing/FakeAvahi.h"
#include "testing/NetworkTrainer.h"
#include "testing/PrivateBus.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class NetworkTrainerRideTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    std::string why;
    if (!bus.Start(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(trainer.Start());
    trainer.SetRider(200, 85, 30);
    trainer.SetNotifyInterval(0.02);
  }
  void TearDown() override {
    WahooNetManager::Instance().Shutdown();
    trainer.Stop();
    testing::DataDirTest::TearDown();
  }
  void StartFake(std::vector<testing::FakeAvahiService> services) {
    fake = std::make_unique<testing::FakeAvahi>(bus.Address(), std::move(services));
    std::string why;
    ASSERT_TRUE(fake->Start(&why)) << why;
  }
  testing::FakeAvahiService Served(const std::string& name) const {
    return {name, "127.0.0.1", static_cast<uint16_t>(trainer.Port()), {"services=0x1826,0x1818", "serial=NT42"}};
  }
  // The app's command line with the Avahi back-end on the private bus (Bluetooth simulated).
  int Run(const std::string& script) {
    std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", data().Path(), "--quiet",
                                     "--no-peers", "--no-bots", "--set", "mdns_backend=avahi",
                                     "--set", "mdns_bus_address=" + bus.Address(), "--script", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [&](RideScriptOptions& opt) {
      opt.eachSecond = [&](int) {
        std::string text = ReadFile(QuorinSTManager::GetFileFullName(QuorinSTManager::manifestFileName));
        if (!text.empty()) manifest = text;
        if (auto* a = engine::mdns::AvahiMDNS::Instance()) status = a->Status(), lastError = a->LastError();
        // Each ridden second waits for the trainer's next notification: its stream keeps up
        // with the fast scripted clock.
        if (trainer.Connected()) {
          auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
          while (trainer.NotificationsSent() <= notes && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          notes = trainer.NotificationsSent();
        }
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

  testing::PrivateBus bus;
  testing::NetworkTrainer trainer;
  std::unique_ptr<testing::FakeAvahi> fake;
  RideResult result;
  std::string out, record, manifest, status, lastError;
  int notes = 0;
};

// Found, connected and ridden for a minute and a half: the workout's ERG targets travel to the trainer in
// network frames, the record is strict; the services that failed to resolve or named no
// services left a reason and nothing else.
TEST_F(NetworkTrainerRideTest, ATrainerFoundThroughAvahiIsConnectedAndRidden) {
  auto timesOut = Served("A TIMES OUT");
  timesOut.failResolve = true;
  auto bare = Served("A BARE RECORD");
  bare.txt = {"model=1"};
  StartFake({timesOut, bare, Served("QUORIN NET TRAINER")});
  int rc = Run("signin; connect; workout 501; start; ride 1.5; finish");
  ASSERT_EQ(rc, 0) << out;
  const std::string uuid = "127.0.0.1:" + std::to_string(trainer.Port());
  EXPECT_NE(out.find("connected trainer QUORIN NET TRAINER (network " + uuid + ")"), std::string::npos) << out;
  EXPECT_EQ(status, "stopped");  // the scan ended once the trainer was connected
  EXPECT_FALSE(lastError.empty());
  EXPECT_GE(fake->Resolves(), 3);
  EXPECT_GE(trainer.Connections(), 1);
  EXPECT_TRUE(trainer.NotificationsEnabled());
  // The first step holds 50 % of 200 W: "05" and 100 W little-endian.
  auto writes = trainer.ControlWrites();
  std::vector<std::vector<uint8_t>> erg;
  for (auto& w : writes)
    if (!w.empty() && w[0] == 0x05) erg.push_back(w);
  ASSERT_FALSE(erg.empty()) << writes.size() << " control writes";
  EXPECT_EQ(erg.front(), (std::vector<uint8_t>{0x05, 0x64, 0x00}));
  EXPECT_EQ(trainer.Garbage(), 0);
  EXPECT_GE(result.seconds, 85) << out;
  EXPECT_FALSE(result.discarded) << out;

  ASSERT_FALSE(record.empty()) << "the object storage holds no " << result.recordKey;
  ASSERT_FALSE(manifest.empty());
  std::istringstream in(record);
  auto breaches = RecordStrictCheck::Check(in, {result.recordPath, manifest});
  std::string listed;
  for (const auto& b : breaches) listed += RecordStrictCheck::Describe(b) + "\n";
  EXPECT_TRUE(breaches.empty()) << listed;
}

// Nothing to ride: the script stops at "connect" with the reason, never hangs or crashes.
TEST_F(NetworkTrainerRideTest, ARefusingAddressOrAMissingDaemonEndsTheScriptWithTheReason) {
  struct Case {
    const char* name;
    bool daemon;
    std::string expected;
  } cases[] = {
      {"refusing", true, "the network trainer QUORIN GONE at 127.0.0.1:"},
      {"no daemon", false, "no network trainer was found (Avahi: no avahi-daemon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.reset();
    // A port held by a socket that never listens: it refuses every connection, and no other
    // process can take it while the case runs.
    int held = -1;
    if (c.daemon) {
      held = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      socklen_t len = sizeof addr;
      ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&addr), &len), 0);
      auto service = Served("QUORIN GONE");
      service.port = ntohs(addr.sin_port);
      StartFake({service});
    }
    int rc = Run("signin; connect; freeride; start; ride 1; finish");
    if (held >= 0) ::close(held);
    EXPECT_NE(rc, 0) << out;
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    EXPECT_EQ(trainer.Connections(), 0);
    WahooNetManager::Instance().Shutdown();
  }
}

}  // namespace
}  // namespace quorin::app
