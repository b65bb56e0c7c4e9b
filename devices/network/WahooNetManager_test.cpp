#include "devices/network/WahooNetManager.h"

#include <gtest/gtest.h>

#include "devices/control/ControlTestSupport.h"
#include "devices/control/LimitChecker.h"
#include "devices/control/SlopeTransMan.h"
#include "devices/control/TrainerGrade.h"
#include "devices/network/MDNSManager.h"
#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"
#include "engine/plugins/mdns/SimMDNS.h"
#include "shell/GameController.h"
#include "testing/NetworkTrainer.h"

namespace quorin {
namespace {

using engine::sim::SimMDNS;
using testing::NetworkTrainer;

std::vector<uint8_t> Bytes(const std::string& hex) { return *HexUtil::StringToByteArray(hex); }

// An Indoor Bike Data notification frame as a trainer sends it.
std::vector<uint8_t> Notification(float speedKmh, float cadence, int power) {
  std::vector<uint8_t> payload = NetworkTrainer::CharacteristicUuid(0x2AD2);
  auto v = NetworkTrainer::IndoorBikeValue(speedKmh, cadence, power);
  payload.insert(payload.end(), v.begin(), v.end());
  std::vector<uint8_t> f = {0x01, 0x06, 0x00, 0x00, 0x00, static_cast<uint8_t>(payload.size())};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

TEST(NetworkFrames, CommandFramesAndTheStreamReader) {
  // Version 01, message id 04 (write), sequence EE, response code 00, then the payload length.
  EXPECT_EQ(WahooNetManager::SlopeFrame(2.5f), "0104ee000017" "00002ad900001000800000805f9b34fb" "110000fa00282d");
  EXPECT_EQ(WahooNetManager::SlopeFrame(-3.5f), "0104ee000017" "00002ad900001000800000805f9b34fb" "110000a2fe282d");
  EXPECT_EQ(WahooNetManager::TargetPowerFrame(250), "0104ee000013" "00002ad900001000800000805f9b34fb" "05fa00");

  auto a = Notification(25, 90, 200), b = Notification(30, 80, 150);
  WahooNetManager::FrameReader r;
  auto got = r.Push(a.data(), 9);  // half a frame
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->empty());
  std::vector<uint8_t> rest(a.begin() + 9, a.end());
  rest.insert(rest.end(), b.begin(), b.end());  // the other half joined with a whole frame
  rest.insert(rest.end(), a.begin(), a.begin() + 3);
  got = r.Push(rest.data(), rest.size());
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0], a);
  EXPECT_EQ((*got)[1], b);
  EXPECT_EQ(r.Pending(), 3u);

  WahooNetManager::FrameReader bad;
  std::vector<uint8_t> junk = {0x02, 0x06, 0, 0, 0, 0};
  EXPECT_FALSE(bad.Push(junk.data(), junk.size()));
  std::vector<uint8_t> huge = {0x01, 0x06, 0, 0, 0x03, 0xFB};  // 1019 bytes announced
  WahooNetManager::FrameReader big;
  EXPECT_FALSE(big.Push(huge.data(), huge.size()));
}

class WahooNetTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    WahooNetManager::Instance().Shutdown();
    WahooNetManager::InstallHooks();
    ASSERT_TRUE(trainer.Start());
    trainer.SetRider(180, 90, 30);
    trainer.SetNotifyInterval(0.05);
    SimMDNS::Install({{"KICKR NET 1234", "127.0.0.1", trainer.Port(), "0x1826,0x1818", "SN1234"}});
    uuid = "127.0.0.1:" + std::to_string(trainer.Port());
  }
  void TearDown() override {
    WahooNetManager::Instance().Shutdown();
    trainer.Stop();
    SimMDNS::Uninstall();
    SlopeTransMan::hooks = {};
    ControlTest::TearDown();
  }
  WahooNetManager& net() { return WahooNetManager::Instance(); }
  bool Until(const std::function<bool()>& done, double wall = 5.0) { return loop().RunUntil(done, wall); }
  std::shared_ptr<DeviceStatus> DiscoverAndConnect() {
    hub->StartScan(ToInt(BLEType::Fec));
    EXPECT_TRUE(Until([&] { return net().scanDeviceDic.count(uuid) > 0; }));
    hub->StopScan();
    if (!net().scanDeviceDic.count(uuid)) return nullptr;
    hub->Connect(BLEType::Fec, net().scanDeviceDic.at(uuid));
    EXPECT_TRUE(Until([&] {
      auto d = hub->GetDeviceInfoByUUID(uuid);
      return d && d->connectStatus == 1 && trainer.NotificationsEnabled() && d->Power() >= 0;
    }));
    return hub->GetDeviceInfoByUUID(uuid);
  }

  NetworkTrainer trainer;
  std::string uuid;
};

TEST_F(WahooNetTest, DiscoveryTextsBecomeNetworkDevices) {
  engine::Log::StartCapture();
  auto* mdns = MDNSManager::Ensure();
  mdns->OnMDNSDataReceived("KICKR;10.0.0.9;36866;0x1826,0x1818;SN9");
  mdns->OnMDNSDataReceived("KICKR;10.0.0.8;36866;0x1826");
  mdns->OnMDNSDataReceived("KICKR;10.0.0.7;port;0x1826;SN7");
  ASSERT_EQ(net().scanDeviceDic.count("10.0.0.9:36866"), 1u);
  EXPECT_EQ(net().scanDeviceDic.size(), 1u);
  EXPECT_TRUE(engine::Log::CapturedContains("Invalid mDNS data: KICKR;10.0.0.8;36866;0x1826"));
  const auto& info = net().scanDeviceDic.at("10.0.0.9:36866");
  EXPECT_TRUE(info.isNetDevice);
  EXPECT_EQ(info.name, "KICKR");
  const auto& e = net().netEntities.at("10.0.0.9:36866");
  EXPECT_TRUE(e.SupportFtms && e.SupportPower && !e.SupportFec);
  EXPECT_EQ(e.DeviceServiceBit, 0x12);
  EXPECT_TRUE(info.deviceBit.CanSearchBy(BLEType::Fec));
  engine::Log::StopCapture();
}

TEST_F(WahooNetTest, FoundConnectedControlledAndKeptAlive) {
  auto* rootObject = engine::GameObject::Create("GameController").get();
  auto* root = rootObject->AddComponent<GameController>();
  auto d = DiscoverAndConnect();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isNetDevice && d->supportFTMS);
  // The subscription write: four frames, Indoor Bike Data notifications on.
  auto frames = trainer.Frames();
  ASSERT_GE(frames.size(), 4u);
  std::string sub;
  for (int i = 0; i < 4; ++i) sub += HexUtil::ByteArrayToString(frames[i]);
  EXPECT_EQ(sub, WahooNetManager::kSubscription);
  EXPECT_FLOAT_EQ(d->Power(), 180);
  EXPECT_FLOAT_EQ(d->speed(), 30);

  // A second connect while connected only reports.
  net().ConnectDevice(uuid);
  loop().RunFrames(2);
  EXPECT_NE(std::find_if(events.begin(), events.end(),
                         [](const std::string& e) { return e.rfind("WahooNet/Connected-True-Connecting-False", 0) == 0; }),
            events.end());

  // The control loop: a free-ride grade, then a workout's ERG target; the trainer follows.
  SlopeTransMan stm;
  stm.SetGradeAndTargetPowerThreadOn();
  TrainerGrade::Reset();
  root->CurMatchType(MatchType::FreeRide);
  ride.slopeForCal = 2.5f;
  EXPECT_TRUE(Until([&] { return trainer.GradePercent() > 2.49f; }));
  auto writes = trainer.ControlWrites();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(HexUtil::ByteArrayToString(writes.back()), "110000fa00282d");
  EXPECT_TRUE(Until([&] { return d->Power() == trainer.OutputPower() && d->Power() > 180; }));
  root->CurMatchType(MatchType::Workout);
  root->ErgOn(true);
  ride.targetPower = 220;
  EXPECT_TRUE(Until([&] { return trainer.TargetPower() == 220 && d->Power() == 220; }));

  // Keep-alive: two zero bytes every 3 s, every interval.
  stm.Empty();
  EXPECT_TRUE(Until([&] { return trainer.KeepAlives() > 0; }));
  int before = trainer.KeepAlives();
  loop().RunFor(30.0);
  EXPECT_TRUE(Until([&] { return trainer.KeepAlives() >= before + 10; }));
  EXPECT_LE(trainer.KeepAlives(), before + 11);
  EXPECT_EQ(trainer.Garbage(), 0);
  engine::GameObject::DestroyImmediate(rootObject);
}

TEST_F(WahooNetTest, SplitAndJoinedFramesAreAllRead) {
  trainer.SetChunking(NetworkTrainer::Chunking::Joined);
  auto d = DiscoverAndConnect();
  ASSERT_TRUE(d);
  EXPECT_TRUE(Until([&] { return trainer.NotificationsSent() >= 10; }));
  trainer.SetChunking(NetworkTrainer::Chunking::Split);
  int sent = trainer.NotificationsSent();
  EXPECT_TRUE(Until([&] { return trainer.NotificationsSent() >= sent + 6; }));
  trainer.SetNotifyInterval(3600);
  // Every notification sent reaches the hub, both halves of a split one and both of a pair.
  EXPECT_TRUE(Until([&] { return net().framesReceived == trainer.NotificationsSent(); }));
  // The trainer speaks again within 50 ms, with the new rider, whatever it last sent.
  trainer.SetRider(190, 90, 30);
  trainer.SetNotifyInterval(0.05);
  EXPECT_TRUE(Until([&] { return d->Power() == 190; }));
}

TEST_F(WahooNetTest, ADroppedConnectionUnlinksAndTheTrainerCanBeFoundAgain) {
  auto d = DiscoverAndConnect();
  ASSERT_TRUE(d);
  trainer.DropConnection();
  EXPECT_TRUE(Until([&] { return !hub->GetDeviceInfoByUUID(uuid) && net().GetConnectedDeviceList().empty(); }));
  EXPECT_EQ(net().scanDeviceDic.count(uuid), 0u);  // a new discovery is needed
  loop().RunFrames(2);
  EXPECT_NE(std::find(events.begin(), events.end(), "WahooNet/msgError-" + uuid + " {}"), events.end());
  net().SendHeaeHeart();  // nothing open: nothing to write, nothing breaks

  auto again = DiscoverAndConnect();
  ASSERT_TRUE(again);
  EXPECT_EQ(trainer.Connections(), 2);
  net().SendTargetPower(uuid, 250, 0);
  EXPECT_TRUE(Until([&] { return trainer.TargetPower() == 250; }));

  // A trainer that is not there: the connect fails and the slot is unlinked.
  trainer.Stop();
  hub->UnlinkDevice(BLEType::Fec);
  BLEBriefInfo gone;
  gone.uuid = uuid;
  gone.name = "GONE";
  gone.isNetDevice = true;
  hub->Connect(BLEType::Fec, gone);
  EXPECT_TRUE(Until([&] { return !hub->GetDeviceInfoByUUID(uuid); }));
  EXPECT_FALSE(net().IsConnectingDevice(uuid));
}

TEST_F(WahooNetTest, NotificationsDriveTheBikeThroughThePowerLimit) {
  auto d = Place(BLEType::Fec, "10.0.0.9:36866");
  d->isNetDevice = true;
  ASSERT_TRUE(hub->SetDefaultPowerDevice(ToInt(BLEType::Fec)));
  LimitChecker limits;
  ride.limits = &limits;
  ride.limit = [](int p) { return std::min(p, 300); };  // the ride's limit is capping at 300 W now
  // Four notifications a second: once a second through the ride's limit, the others capped
  // the way the last sample was (here: not limited, so unchanged).
  for (int i = 0; i < 8; ++i) {
    net().OnReceivedMessage(d->UUID, Notification(30, 90, 400 + i));
    loop().RunFor(0.25);
  }
  EXPECT_EQ(ride.limitCalls, 2);
  EXPECT_EQ(ride.powersSet.size(), 8u);
  EXPECT_FLOAT_EQ(ride.powersSet[0], 300);
  EXPECT_FLOAT_EQ(ride.powersSet[1], 401);
  EXPECT_FLOAT_EQ(d->speed(), 30);
  // While the checker limits, every reading between samples is capped too.
  LimitChecker::hooks.riderWeight = [] { return 70.0f; };
  limits.userlimitValueList = {{1, 0}};
  for (int i = 0; i < 10; ++i) limits.PowerIn(400);
  ASSERT_TRUE(limits.LimitSelf());
  ride.powersSet.clear();
  net().OnReceivedMessage(d->UUID, Notification(30, 90, 500));
  EXPECT_FLOAT_EQ(ride.powersSet.back(), 70);  // 1 W/kg x 70 kg
  LimitChecker::hooks = {};
  // Frames that are not notifications, or not Indoor Bike Data, change nothing.
  size_t n = ride.powersSet.size();
  net().OnReceivedMessage(d->UUID, Bytes("010401000000"));
  auto other = Notification(30, 90, 100);
  other[9] = 0xD9;  // the control point's notification, not Indoor Bike Data
  net().OnReceivedMessage(d->UUID, other);
  EXPECT_EQ(ride.powersSet.size(), n);
}

}  // namespace
}  // namespace quorin
