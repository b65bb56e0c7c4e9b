// A ride over the local real-time server: the own rider and two peers, each on its own ENet
// client. Virtual time runs in one-second steps; between them the test waits (frozen virtual
// time) until the server has passed the states on, so the ride is the same on every run.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/realtime/NetworkInfo.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "testing/EngineTest.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin {
namespace {

using quorinnet::EnetClientThread;
using quorinnet::Message;
using quorinnet::MessageDispatcher;
using quorinnet::PayloadStream;

constexpr double kWallWait = 5.0;

// One ENet client: sends states, collects the states the server passes on.
struct Link {
  EnetClientThread client;
  MessageDispatcher dispatcher;
  std::vector<proto::MsgRidingState> received;
  std::function<void(const proto::MsgRidingState&)> onState;
  explicit Link(uint16_t port) {
    client.SetMessageDispatcher(&dispatcher);
    client.Config("127.0.0.1", port);
    dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [this](int32_t, PayloadStream* s) {
      proto::MsgRidingState st;
      if (!s || !st.ParseFromString(s->ReadAllText())) return;
      received.push_back(st);
      if (onState) onState(st);
    });
    client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
  }
  size_t CountFrom(uint32_t id) const {
    size_t n = 0;
    for (auto& s : received) n += s.id() == id;
    return n;
  }
  void Send(const proto::MsgRidingState& s) {
    client.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(s.SerializeAsString()));
  }
};

// The ride's session over a link (server clock = the ride's local clock).
struct LinkSession : IRideSession {
  Link* link = nullptr;
  int64_t GetServerTime() override { return RideClock::Now(); }
  void AdjustLocalTime() override {}
  int64_t GetServerTimeDiff(int64_t) override { return 0; }
  bool PublishStatus(const proto::MsgRidingState& s) override {
    if (link->client.Status() != EnetClientThread::LinkStatus::Ready) return false;
    link->Send(s);
    return true;
  }
};

class RideRealtimeTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    quorinnet::NetworkInfo::Reset();
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  }
  void TearDown() override {
    root.reset();
    RideClock::Set(nullptr);
    server.Stop();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // Waits on the sockets with virtual time standing still.
  bool WaitFrozen(const std::function<bool()>& done) { return loop().RunUntilFrozen(done, kWallWait); }
  quorin::testing::LocalRealtimeServer server;
  std::shared_ptr<engine::GameObject> root;
};

TEST_F(RideRealtimeTest, RiderAndTwoPeersRideForMinutes) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  ASSERT_TRUE(server.Start());
  Link own(server.Port()), peerA(server.Port()), peerB(server.Port());
  ASSERT_TRUE(WaitFrozen([&] {
    for (Link* l : {&own, &peerA, &peerB})
      if (l->client.Status() != EnetClientThread::LinkStatus::Ready) return false;
    return true;
  }));

  LinkSession session;
  session.link = &own;
  ridetest::FakeDevices trainer;
  trainer.power = 240;
  trainer.heart = 135;
  trainer.cadence = 90;
  root = engine::GameObject::Create("Ride");
  // The ride goes before the session, devices, links and world it points at.
  struct RideFirst {
    std::shared_ptr<engine::GameObject>& ride;
    ~RideFirst() {
      if (ride) engine::GameObject::DestroyImmediate(ride.get());
      ride.reset();
    }
  } rideFirst{root};
  BikeManager* bm = root->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->devices = &trainer;
  bm->matchType = MatchType::FreeRide;
  bm->spawnBots = false;
  bm->user.id = 1001;
  bm->user.weight = 72;
  bm->user.sex = 1;
  bm->predefinedLines = {1, 2, 1, 2, 1, 2};
  bm->routeDirs = std::vector<bool>(6, true);
  own.onState = [bm](const proto::MsgRidingState& s) { bm->RespondAction(s); };
  loop().RunFrame(1 / 60.0);
  ASSERT_TRUE(bm->finishInit);

  float dA = 50, dB = 20;
  const int seconds = 120;  // two simulated minutes, the peers staying on road 1
  for (int second = 0; second < seconds; ++second) {
    int64_t t = RideClock::Now();
    proto::MsgRidingState a = biketest::State(t, 7.5f, 0, dA, 1, true, 2, true, 190);
    a.set_id(2001);
    proto::MsgRidingState b = biketest::State(t, 9.0f, 0, dB, 1, true, 2, true, 280);
    b.set_id(2002);
    peerA.Send(a);
    peerB.Send(b);
    dA += 7.5f;
    dB += 9.0f;
    size_t wantA = own.CountFrom(2001) + 1, wantB = own.CountFrom(2002) + 1;
    ASSERT_TRUE(WaitFrozen([&] { return own.CountFrom(2001) >= wantA && own.CountFrom(2002) >= wantB; })) << second;
    loop().RunFrames(60);
  }
  // The server got one own state a second and passed it to both peers.
  ASSERT_TRUE(WaitFrozen([&] {
    return peerA.CountFrom(1001) >= static_cast<size_t>(bm->publishedCount) &&
           peerB.CountFrom(1001) >= static_cast<size_t>(bm->publishedCount);
  }));
  EXPECT_NEAR(bm->publishedCount, seconds, 1);
  EXPECT_EQ(server.CountReceived(Message::MSG_RIDING_INFO_SYNC) >= static_cast<size_t>(bm->publishedCount), true);
  const proto::MsgRidingState& lastOwn = peerA.received.back();
  EXPECT_EQ(lastOwn.id(), 1001u);
  EXPECT_EQ(lastOwn.power(), 240u);
  EXPECT_EQ(lastOwn.heartrate(), 135u);

  // The rider rode by its power; the samples and totals add up.
  MBike* me = bm->primaryBike;
  EXPECT_GT(me->AccumulateDistance(), seconds * 4.0f);
  const RidingStatusData& s = bm->statsData;
  EXPECT_NEAR(static_cast<int>(s.powerlst.size()), seconds, 1);
  float energy = 0;
  for (float p : s.powerlst) energy += p;
  EXPECT_NEAR(s.calorie, energy / 990, 0.01);
  EXPECT_NEAR(s.AccumulateDistance(), me->AccumulateDistance(), me->Speed() * 1.1f);

  // The peers stand where their states put them (the state's distance plus a second's ride).
  MBike* pa = bm->GetPlayerById(2001);
  MBike* pb = bm->GetPlayerById(2002);
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  EXPECT_NEAR(pa->CurrentDistance(), dA, 8);
  EXPECT_NEAR(pb->CurrentDistance(), dB, 10);
  EXPECT_EQ(pb->Power(), 280);
}

}  // namespace
}  // namespace quorin
