// The Avahi plug-in against a fake avahi-daemon on a private bus: resolved services reach the
// scene object as the simulated plug-in's discovery texts; a failed resolve, a TXT record
// without its fields and a bus without the daemon give a clear status and send nothing.
#include "engine/plugins/mdns/AvahiMDNS.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/AppConfig.h"
#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/mdns/MDNSBackend.h"
#include "testing/FakeAvahi.h"
#include "testing/PrivateBus.h"

namespace quorin::engine::mdns {
namespace {

using testing::FakeAvahi;
using testing::FakeAvahiService;

class Receiver : public MessageReceiver {
 public:
  std::vector<std::string> got;
  void Awake() override {
    On("OnMDNSDataReceived", [this](const std::string& t) { got.push_back(t); });
  }
};

bool Until(const std::function<bool()>& done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MainLoop::Get().RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class AvahiMDNSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::Reset();
    std::string why;
    if (!bus.Start(&why)) GTEST_SKIP() << why;
    receiver = GameObject::Create(AvahiMDNS::kObjectName)->AddComponent<Receiver>();
  }
  void TearDown() override {
    plugin.reset();
    AvahiMDNS::Uninstall();
    fake.reset();
    MainLoop::Reset();
  }
  void StartFake(std::vector<FakeAvahiService> services) {
    fake = std::make_unique<FakeAvahi>(bus.Address(), std::move(services));
    std::string why;
    ASSERT_TRUE(fake->Start(&why)) << why;
  }
  void StartPlugin(const std::string& address) {
    AvahiMDNS::Install({address});
    plugin = std::make_unique<PluginObject>(AvahiMDNS::kClassName);
    plugin->Call("startDiscovery");
  }
  std::string Status() { return AvahiMDNS::Instance()->Status(); }

  testing::PrivateBus bus;
  std::unique_ptr<FakeAvahi> fake;
  std::unique_ptr<PluginObject> plugin;
  Receiver* receiver = nullptr;
};

TEST_F(AvahiMDNSTest, ResolvedTrainersArriveAsDiscoveryTextsAndBadOnesAreSkipped) {
  StartFake({
      {"TRAINER 1", "192.168.1.20", 36866, {"services=0x1826,0x1818", "serial=SN1"}},
      {"TIMES OUT", "192.168.1.21", 36866, {"services=0x1826", "serial=SN2"}, true},
      {"NO FIELDS", "192.168.1.22", 36866, {"model=x"}},
      {"SEMI;COLON", "192.168.1.23", 4000, {"Services=0x1826", "serial=S;3"}},
      {"A PRINTER", "192.168.1.30", 631, {"services=0x1826"}, false, "_ipp._tcp"},
  });
  StartPlugin(bus.Address());
  // The failing resolve and the record without fields are asked for too: wait for all four.
  ASSERT_TRUE(Until([&] {
    return receiver->got.size() >= 2 && fake->Resolves() >= 4 && !AvahiMDNS::Instance()->LastError().empty();
  })) << Status();
  MainLoop::Get().RunFrames(3);
  std::vector<std::string> expected = {"TRAINER 1;192.168.1.20;36866;0x1826,0x1818;SN1", "SEMI COLON;192.168.1.23;4000;0x1826;S 3"};
  std::sort(receiver->got.begin(), receiver->got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(receiver->got, expected);
  EXPECT_EQ(Status(), "browsing");
  EXPECT_EQ(fake->BrowsedTypes(), std::vector<std::string>{"_quorin-trainer._tcp"});

  // A trainer switched on later is reported while browsing.
  receiver->got.clear();
  fake->Announce({"TRAINER 2", "192.168.1.24", 36867, {"services=0x1826", "serial=SN4"}});
  ASSERT_TRUE(Until([&] { return receiver->got.size() == 1; }));
  EXPECT_EQ(receiver->got[0], "TRAINER 2;192.168.1.24;36867;0x1826;SN4");

  // Stopping frees the browser; nothing more is reported until discovery starts again, which
  // reports every trainer once more.
  plugin->Call("stopDiscovery");
  ASSERT_TRUE(Until([&] { return fake->OpenBrowsers() == 0; }));
  EXPECT_EQ(Status(), "stopped");
  receiver->got.clear();
  fake->Announce({"TRAINER 3", "192.168.1.25", 36868, {"services=0x1826"}});
  MainLoop::Get().RunFor(0.2);
  EXPECT_TRUE(receiver->got.empty());
  plugin->Call("startDiscovery");
  ASSERT_TRUE(Until([&] { return receiver->got.size() == 4; })) << receiver->got.size();
  EXPECT_EQ(fake->Browsers(), 2);
}

// Without the daemon or without a bus the plug-in says so and sends nothing; the back-end
// setting takes Avahi only when asked or where the daemon runs.
TEST_F(AvahiMDNSTest, AMissingDaemonOrBusIsAStatusAndTheSettingChoosesThePlugin) {
  struct Case {
    std::string address;
    const char* status;
  } cases[] = {{bus.Address(), "no avahi-daemon"}, {"unix:path=/nonexistent/quorin-bus", "no bus"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    StartPlugin(c.address);
    EXPECT_TRUE(Until([&] { return Status() == c.status; }, 15)) << Status();
    EXPECT_FALSE(AvahiMDNS::Instance()->LastError().empty());
    EXPECT_TRUE(receiver->got.empty());
    plugin.reset();
    AvahiMDNS::Uninstall();
  }

  using Kind = MDNSBackend::Kind;
  AppConfig::Set(MDNSBackend::kBusSetting, bus.Address());
  struct Choice {
    const char* value;  // nullptr: not given
    bool scripted, daemon;
    Kind expected;
  } choices[] = {
      {nullptr, true, true, Kind::Sim},  {nullptr, false, true, Kind::Avahi}, {nullptr, false, false, Kind::Sim},
      {"auto", true, true, Kind::Avahi}, {"sim", false, true, Kind::Sim},     {"avahi", true, false, Kind::Avahi},
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(std::string(c.value ? c.value : "(default)") + (c.scripted ? " scripted" : "") + (c.daemon ? " with daemon" : ""));
    if (c.daemon && !fake) StartFake({});
    if (!c.daemon) fake.reset();
    if (c.value) AppConfig::Set(MDNSBackend::kSetting, c.value);
    else AppConfig::Unset(MDNSBackend::kSetting);
    std::string why;
    EXPECT_EQ(MDNSBackend::Choose(c.scripted, &why), c.expected) << why;
  }
  AppConfig::Unset(MDNSBackend::kSetting);
  AppConfig::Unset(MDNSBackend::kBusSetting);
}

}  // namespace
}  // namespace quorin::engine::mdns
