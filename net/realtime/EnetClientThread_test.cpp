#include "net/realtime/EnetClientThread.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/SettleChecks.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/LinkTraffic.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/realtime/NetManager.h"
#include "net/realtime/NetworkInfo.h"
#include "net/realtime/SessionMessages.h"
#include "testing/EngineTest.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::quorinnet {
namespace {

using LinkStatus = EnetClientThread::LinkStatus;
constexpr double kWait = 5.0;  // wall seconds for a real-socket condition

// One client with its own dispatcher that records what reaches the main thread.
struct Rider {
  EnetClientThread client;
  MessageDispatcher dispatcher;
  std::vector<std::pair<int32_t, std::string>> got;  // number, payload (main thread)
  std::vector<LinkStatus> statuses;
  MessageHub hub;
  int voiceRejoins = 0;  // GVoiceReConnect publications
  SubscriptionToken voiceToken;

  explicit Rider(uint16_t port) {
    client.SetMessageDispatcher(&dispatcher);
    client.SetMessageHub(&hub);
    voiceToken = hub.Subscribe<GVoiceReConnect>([this](const GVoiceReConnect&) { ++voiceRejoins; });
    client.Config("127.0.0.1", port);
    client.SetStatusCallback([this](LinkStatus s, const std::string&) { statuses.push_back(s); });
    for (int32_t n : {Message::MSG_CONNECTION_CLOSED, Message::MSG_HEARTBEAT, Message::MSG_RIDING_INFO_SYNC,
                      Message::MSG_SYNC_TIME, Message::MSG_CONNECT_ENET, Message::MSG_PUSH_POPUP})
      dispatcher.SetDispatcher(n, [this](int32_t msgno, PayloadStream* s) {
        got.emplace_back(msgno, s ? s->ReadAllText() : std::string("<none>"));
      });
  }
  void Connect(const std::string& token) {
    client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":")" + token + R"("})")});
  }
  size_t Count(int32_t msgno) const {
    size_t n = 0;
    for (auto& [m, p] : got) n += m == msgno;
    return n;
  }
  void SendState(uint32_t id) {
    proto::MsgRidingState s;
    proto::Clear(s);
    s.set_id(id);
    proto::SetSpeed(s, 8.5);
    client.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(s.SerializeAsString()));
  }
  std::vector<uint32_t> StateIds() const {
    std::vector<uint32_t> ids;
    for (auto& [m, p] : got) {
      proto::MsgRidingState s;
      if (m == Message::MSG_RIDING_INFO_SYNC && s.ParseFromString(p)) ids.push_back(s.id());
    }
    return ids;
  }
};

class EnetClientThreadTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    NetworkInfo::Reset();
    ASSERT_TRUE(server.Start());
    server.SetExpectedToken("tok-abc");
  }
  bool WaitFor(const std::function<bool()>& done) { return loop().RunUntil(done, kWait); }
  // Connects both with the server's token; true once both are through their handshakes.
  bool BothReady(Rider& a, Rider& b) {
    a.Connect("tok-abc");
    b.Connect("tok-abc");
    return WaitFor([&] { return a.client.Status() == LinkStatus::Ready && b.client.Status() == LinkStatus::Ready; });
  }
  quorin::testing::LocalRealtimeServer server;
};

TEST_F(EnetClientThreadTest, TwoRidersShakeHandsSyncTimeAndSeeEachOther) {
  engine::Log::StartCapture();
  server.SetServerTimeOffset(60'000);
  Rider a(server.Port()), b(server.Port());
  a.Connect("tok-abc");
  b.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return a.client.Status() == LinkStatus::Ready && b.client.Status() == LinkStatus::Ready; }));
  EXPECT_EQ(a.statuses, (std::vector<LinkStatus>{LinkStatus::Connecting, LinkStatus::LinkUp, LinkStatus::Ready}));
  EXPECT_EQ(a.voiceRejoins, 1);
  EXPECT_EQ(b.voiceRejoins, 1);

  // The handshake hands over the best time sync, then the connect reply.
  ASSERT_EQ(a.got.size(), 2u);
  EXPECT_EQ(a.got[0].first, Message::MSG_SYNC_TIME);
  EXPECT_EQ(a.got[1], std::make_pair(Message::MSG_CONNECT_ENET, std::string(R"({"statusCode":200})")));
  sync_messages::SyncTimeMsg sync;
  ASSERT_TRUE(sync_messages::SyncTimeMsg::FromJson(a.got[0].second, sync));
  EXPECT_NEAR(static_cast<double>(sync.__serverTime - sync.__localTime), 60'000.0, 200.0);
  EXPECT_EQ(server.CountReceived(Message::MSG_SYNC_TIME), 20u);  // ten exchanges each

  a.SendState(1);
  b.SendState(2);
  ASSERT_TRUE(WaitFor([&] { return !a.StateIds().empty() && !b.StateIds().empty(); }));
  EXPECT_EQ(a.StateIds(), std::vector<uint32_t>{2});
  EXPECT_EQ(b.StateIds(), std::vector<uint32_t>{1});
  for (const auto& r : server.ReceivedMessages())
    if (r.msgno == Message::MSG_RIDING_INFO_SYNC) {
      EXPECT_TRUE(r.unsequenced && !r.reliable);
    }

  // Heartbeats are answered by the worker and never reach the main thread.
  server.SendToAll(Message::MSG_HEARTBEAT, "{}");
  server.SendToAll(Message::MSG_PUSH_POPUP, R"({"style":"kick"})");
  ASSERT_TRUE(WaitFor([&] { return server.CountReceived(Message::MSG_HEARTBEAT) == 2 && a.Count(Message::MSG_PUSH_POPUP) == 1; }));
  EXPECT_EQ(a.Count(Message::MSG_HEARTBEAT), 0u);
  for (const auto& r : server.ReceivedMessages())
    if (r.msgno == Message::MSG_HEARTBEAT) {
      EXPECT_TRUE(r.reliable);
      EXPECT_EQ(std::string(r.payload.begin(), r.payload.end()), "{}");
    }

  // The token reaches the server and never the log.
  EXPECT_EQ(server.PresentedTokens(), (std::vector<std::string>{"tok-abc", "tok-abc"}));
  EXPECT_FALSE(engine::Log::CapturedContains("tok-abc"));
  engine::Log::StopCapture();
}

// The app's local clock may be a simulated ride's (a year behind here): the time-sync requests
// still carry the machine's UTC clock and the round trips are measured on it, while the result
// handed to the app pairs the server's time with the app's own clock.
TEST_F(EnetClientThreadTest, TimeSyncRequestsCarryTheMachineClockAndResultsTheAppClock) {
  const int64_t ride = 1'766'000'000'000;
  server.SetClock([&] { return ride; });
  Rider a(server.Port());
  a.client.SetClock([&] { return ride; });
  const int64_t before = NetManager::GetTime();
  a.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return a.client.Status() == LinkStatus::Ready; }));
  // Later: a time-sync series of the running link (its delay starts over), answered, handed on.
  NetworkInfo::SetDelay(9999);
  sync_messages::SyncTimeMsg again;
  again.localTime = NetManager::GetTime();
  again.serverTime = -1;
  // A time sync is waited for by the very next frame, whatever the answer window.
  const uint64_t atOnce = engine::SettleChecks::AskedAtOnceCount();
  a.client.SendEnetMessage(Message::MSG_SYNC_TIME, PayloadStream::FromText(again.ToJson()), true);
  EXPECT_EQ(engine::SettleChecks::AskedAtOnceCount(), atOnce + 1);
  ASSERT_TRUE(WaitFor([&] { return a.Count(Message::MSG_SYNC_TIME) == 2; }));
  const int64_t after = NetManager::GetTime();

  size_t requests = 0;
  for (const auto& r : server.ReceivedMessages()) {
    if (r.msgno != Message::MSG_SYNC_TIME) continue;
    sync_messages::SyncTimeMsg m;
    ASSERT_TRUE(sync_messages::SyncTimeMsg::FromJson(std::string(r.payload.begin(), r.payload.end()), m));
    EXPECT_GE(m.localTime, before);
    EXPECT_LE(m.localTime, after);
    ++requests;
  }
  EXPECT_EQ(requests, 11u);
  EXPECT_LT(NetworkInfo::Delay(), 1000.0f);  // a real round trip on this machine, not a year
  for (const auto& [msgno, payload] : a.got) {
    if (msgno != Message::MSG_SYNC_TIME) continue;
    sync_messages::SyncTimeMsg handed;
    ASSERT_TRUE(sync_messages::SyncTimeMsg::FromJson(payload, handed));
    EXPECT_EQ(handed.__localTime, ride);
    EXPECT_NEAR(static_cast<double>(handed.__serverTime - ride), 0.0, 500.0);
  }
}

TEST_F(EnetClientThreadTest, RefusedHandshakeStopsSendingAndReportsIt) {
  Rider r(server.Port());
  r.SendState(7);  // queued before the connection
  r.Connect("wrong");
  ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Refused; }));
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0], std::make_pair(Message::MSG_CONNECT_ENET, std::string(R"({"statusCode":401})")));
  // The worker still services the link (heartbeats answered) but sends nothing queued.
  server.SendRawToAll({0x00, 0x02, 0x00, 0x01});
  ASSERT_TRUE(WaitFor([&] { return server.CountReceived(Message::MSG_HEARTBEAT) == 1; }));
  server.SendRawToAll({0x00, 0x02, 0x00, 0x01});
  ASSERT_TRUE(WaitFor([&] { return server.CountReceived(Message::MSG_HEARTBEAT) == 2; }));
  EXPECT_EQ(server.CountReceived(Message::MSG_SYNC_TIME), 0u);
  EXPECT_EQ(server.CountReceived(Message::MSG_RIDING_INFO_SYNC), 0u);
  EXPECT_EQ(r.client.QueuedCount(), 1u);  // kept for the next accepted handshake
  EXPECT_EQ(r.voiceRejoins, 0);            // a refused handshake asks no voice page to rejoin
  // Kept, not on their way: a wait for the answers does not wait for them, nor for one queued
  // after the refusal.
  EXPECT_EQ(LinkTraffic::queued.load(), 0);
  r.SendState(8);
  EXPECT_EQ(r.client.QueuedCount(), 2u);
  EXPECT_EQ(LinkTraffic::queued.load(), 0);

  server.SetExpectedToken("wrong");
  r.Connect("wrong");
  EXPECT_EQ(LinkTraffic::queued.load(), 2);  // on their way again, after this handshake
  ASSERT_TRUE(WaitFor([&] { return server.CountReceived(Message::MSG_RIDING_INFO_SYNC) == 2; }));
  EXPECT_EQ(r.client.QueuedCount(), 0u);
  EXPECT_EQ(LinkTraffic::queued.load(), 0);
  EXPECT_EQ(r.Count(Message::MSG_CONNECTION_CLOSED), 0u);  // the replaced worker is not notified
}

TEST_F(EnetClientThreadTest, ServerRestartIsReportedAndTheClientReconnects) {
  Rider r(server.Port());
  r.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Ready; }));
  EXPECT_EQ(r.voiceRejoins, 1);
  ASSERT_TRUE(server.Restart());
  ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Lost; }));
  EXPECT_EQ(r.Count(Message::MSG_CONNECTION_CLOSED), 1u);
  EXPECT_FALSE(r.client.IsRunning());
  EXPECT_EQ(r.voiceRejoins, 1);  // losing the link is not a rejoin

  server.SetExpectedToken("tok-abc");
  r.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Ready; }));
  EXPECT_EQ(r.voiceRejoins, 2);  // the handshake after the reconnect asks again
  r.SendState(3);
  ASSERT_TRUE(WaitFor([&] { return server.CountReceived(Message::MSG_RIDING_INFO_SYNC) == 1; }));
}

TEST_F(EnetClientThreadTest, QueuedFramesGoOutInOrderAfterTheHandshake) {
  Rider r(server.Port());
  const std::pair<int32_t, const char*> queued[] = {
      {Message::MSG_RIDING_TURN_AROUND, R"({"id":1})"}, {Message::MSG_MUSICMATCH_START_MATCH, R"({"type":1})"},
      {Message::MSG_RIDING_TURN_AROUND, R"({"id":2})"}, {Message::MSG_MUSICMATCH_CAN_START_GAME, R"({"mrid":4})"}};
  for (auto& [n, body] : queued) ASSERT_EQ(r.client.SendEnetMessage(n, PayloadStream::FromText(body)), FrameError::None);
  EXPECT_EQ(r.client.SendEnetMessage(Message::MSG_MATCH_COMPLETE, PayloadStream::FromText(std::string(40000, 'x'))),
            FrameError::PayloadTooLong);
  r.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return server.ReceivedMessages().size() >= 11 + 4; }));  // 4103, 10 x 1001, 4 queued
  std::vector<std::string> reliable, unsequenced;
  for (const auto& m : server.ReceivedMessages()) {
    if (m.msgno == Message::MSG_SYNC_TIME || m.msgno == Message::MSG_CONNECT_ENET) continue;
    (m.reliable ? reliable : unsequenced).emplace_back(m.payload.begin(), m.payload.end());
  }
  EXPECT_EQ(reliable, (std::vector<std::string>{R"({"type":1})", R"({"mrid":4})"}));
  EXPECT_EQ(unsequenced.size(), 2u);
  EXPECT_EQ(server.CountReceived(Message::MSG_MATCH_COMPLETE), 0u);
}

TEST_F(EnetClientThreadTest, TheServersLogOfALongRideStaysBoundedWhileItsCountsStayWhole) {
  Rider r(server.Port());
  r.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Ready; }));
  // Reliable frames, each with its number: none may be lost on the way.
  const int total = static_cast<int>(2 * quorin::testing::LocalRealtimeServer::kKeptReceived) + 10;
  for (int i = 0; i < total; ++i)
    ASSERT_EQ(r.client.SendEnetMessage(Message::MSG_MUSICMATCH_START_MATCH, PayloadStream::FromText(std::to_string(i))),
              FrameError::None);
  ASSERT_TRUE(loop().RunUntil([&] { return server.CountReceived(Message::MSG_MUSICMATCH_START_MATCH) == size_t(total); }, 30));
  const auto kept = server.ReceivedMessages();
  EXPECT_GE(kept.size(), quorin::testing::LocalRealtimeServer::kKeptReceived);
  EXPECT_LE(kept.size(), 2 * quorin::testing::LocalRealtimeServer::kKeptReceived);
  // The latest are kept, in order.
  std::vector<std::string> latest;
  for (const auto& m : kept)
    if (m.msgno == Message::MSG_MUSICMATCH_START_MATCH) latest.emplace_back(m.payload.begin(), m.payload.end());
  ASSERT_FALSE(latest.empty());
  for (size_t i = 0; i < latest.size(); ++i) EXPECT_EQ(latest[i], std::to_string(total - latest.size() + i)) << i;
  EXPECT_EQ(server.CountReceived(Message::MSG_CONNECT_ENET), 1u);  // counted though no longer kept
}

// Polls `done` for up to `seconds` of wall time without running the main loop.
bool PollWithoutFrames(const std::function<bool()>& done, double seconds = kWait) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::yield();
  }
  return true;
}

TEST_F(EnetClientThreadTest, QueuedFramesWakeTheWorkerAndArrivalsWakeTheMainThread) {
  Rider a(server.Port()), b(server.Port());
  ASSERT_TRUE(BothReady(a, b));

  // A queued frame goes out with the main loop standing still: the worker takes it itself.
  const uint64_t seen = b.client.Arrivals();
  a.SendState(1);
  EXPECT_TRUE(PollWithoutFrames([&] { return server.CountReceived(Message::MSG_RIDING_INFO_SYNC) == 1; }));
  EXPECT_EQ(a.client.QueuedCount(), 0u);

  // The other rider's worker hands the echo to the main thread and wakes whoever waits for it;
  // the state is there once the posted work runs.
  EXPECT_TRUE(b.client.WaitForArrivals(seen, std::chrono::steady_clock::now() + std::chrono::seconds(5)));
  EXPECT_TRUE(b.StateIds().empty());
  ASSERT_TRUE(WaitFor([&] { return !b.StateIds().empty(); }));
  EXPECT_EQ(b.StateIds(), std::vector<uint32_t>{1});

  // Nothing new: the wait ends at its deadline.
  loop().RunFrame();
  const uint64_t now = b.client.Arrivals();
  EXPECT_FALSE(b.client.WaitForArrivals(now, std::chrono::steady_clock::now() + std::chrono::milliseconds(30)));

  // Frames queued in a burst keep their order.
  for (uint32_t id = 10; id < 20; ++id) a.SendState(id);
  ASSERT_TRUE(WaitFor([&] { return b.StateIds().size() == 11; }));
  std::vector<uint32_t> expected{1};
  for (uint32_t id = 10; id < 20; ++id) expected.push_back(id);
  EXPECT_EQ(b.StateIds(), expected);
}

// The timer rounds (each 20 ms) a real-time thread has had since `start`.
uint64_t TimerRoundsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<uint64_t>((std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(20));
}

// How often the process's real-time threads (the links' workers, the local server) have gone
// to sleep so far: each wake-up, even one after which the thread finds nothing to do and sleeps
// on, counts one. `threads`, when given, is set to how many such threads there are.
uint64_t RealtimeThreadSleeps(size_t* threads = nullptr) {
  uint64_t sleeps = 0;
  if (threads) *threads = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "rt-link" && name != "rt-server") continue;
    if (threads) ++*threads;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sleeps += std::stoull(line.substr(24));
  }
  return sleeps;
}

// While frames wait for the answers of a server on this machine they do the rounds of the
// links and the server themselves: a packet one of them sends wakes neither the server's thread
// nor a link's worker, which sleep on their wake-ups alone (and wake on their own only for
// ENet's timers). A burst from the server wakes the links to take it as it comes. Once the
// frames no longer wait, the threads watch their sockets again.
TEST_F(EnetClientThreadTest, WhileFramesWaitForTheAnswersTheirPacketsWakeNoThread) {
  Rider a(server.Port()), b(server.Port());
  ASSERT_TRUE(BothReady(a, b));

  const int check = engine::SettleChecks::Add([] { return true; });
  loop().RunFrame();
  ASSERT_TRUE(engine::SettleChecks::FramesAwaitAnswers());
  // Past the threads' next timer round: each sleeps as the frames now wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  size_t threads = 0;
  const uint64_t sleeps = RealtimeThreadSleeps(&threads);
  const auto statesStart = std::chrono::steady_clock::now();
  constexpr uint32_t kStates = 40;
  for (uint32_t id = 1; id <= kStates; ++id) {
    const uint64_t seen = b.client.Arrivals();
    a.SendState(id);  // sent at once on this thread
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (b.client.Arrivals() == seen && std::chrono::steady_clock::now() < deadline) engine::SettleChecks::Help();
    ASSERT_GT(b.client.Arrivals(), seen) << "state " << id;
  }
  // Each state and its acknowledgements would wake the server and both workers; asleep on
  // their wake-ups, they woke only for their timers meanwhile (each thread's every 20 ms: a
  // machine too busy to go through the states at once gives them more time to count).
  const uint64_t timerRounds = TimerRoundsSince(statesStart) + 1;
  EXPECT_LT(RealtimeThreadSleeps() - sleeps, kStates / 4 + threads * timerRounds) << threads << " threads, " << timerRounds;
  ASSERT_TRUE(WaitFor([&] { return b.StateIds().size() == kStates; }));

  // A link that goes straight after a state: the server takes the state before the link's
  // disconnect (read together, ENet would drop the state).
  {
    Rider c(server.Port());
    c.Connect("tok-abc");
    ASSERT_TRUE(WaitFor([&] { return c.client.Status() == LinkStatus::Ready; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the server sleeps as before
    const size_t states = server.CountReceived(Message::MSG_RIDING_INFO_SYNC);
    c.SendState(99);
    c.client.Disconnect();
    EXPECT_TRUE(PollWithoutFrames([&] { return server.ConnectedPeers() == 2; }));
    EXPECT_EQ(server.CountReceived(Message::MSG_RIDING_INFO_SYNC), states + 1);
  }

  // A burst of unsequenced packets, far more than a sleeping link's socket holds, sent by this
  // thread's rounds of the server: the link takes every one as it comes. Left asleep, the
  // link's socket holds under 2,000 of them (some 600 to 1,900). A machine so busy
  // that the woken link does not run for a while loses some too, now and then: a burst is
  // sent again, up to three times, and one of them must arrive whole.
  constexpr size_t kBurst = 2500;
  const std::string popup(120, 'p');
  std::vector<size_t> taken;
  for (int attempt = 0; attempt < 3 && (taken.empty() || taken.back() != kBurst); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const size_t before = b.Count(Message::MSG_PUSH_POPUP);
    for (size_t i = 0; i < kBurst; ++i) server.SendToAll(Message::MSG_PUSH_POPUP, popup, /*reliable=*/false);
    WaitFor([&] { return b.Count(Message::MSG_PUSH_POPUP) - before == kBurst; });
    taken.push_back(b.Count(Message::MSG_PUSH_POPUP) - before);
  }
  EXPECT_EQ(taken.back(), kBurst) << ::testing::PrintToString(taken);

  engine::SettleChecks::Remove(check);
  loop().RunFrame();
  ASSERT_FALSE(engine::SettleChecks::FramesAwaitAnswers());
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // With the loop standing still and no frame helping, the server takes the state itself.
  const uint64_t seen = b.client.Arrivals();
  a.SendState(kStates + 1);
  EXPECT_TRUE(b.client.WaitForArrivals(seen, std::chrono::steady_clock::now() + std::chrono::seconds(5)));
  ASSERT_TRUE(WaitFor([&] { return b.StateIds().size() == kStates + 2; }));  // the last rider's too
  EXPECT_EQ(b.StateIds().back(), kStates + 1);
}

TEST_F(EnetClientThreadTest, WhatIsPostedBeforeARoundLeavesWithTheAnswersToWhatItReads) {
  Rider a(server.Port()), b(server.Port());
  ASSERT_TRUE(BothReady(a, b));
  const int check = engine::SettleChecks::Add([] { return true; });
  loop().RunFrame();
  ASSERT_TRUE(engine::SettleChecks::FramesAwaitAnswers());
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the server sleeps on its wake-up

  // Each time a state of `a` waits in the server's socket when a popup for both is posted: the
  // round that sends the popup reads the state too, and `b` gets the popup and the state in
  // one datagram (`a` the popup alone). Sent apart, that is three datagrams a time.
  constexpr size_t kTimes = 10;
  const uint64_t before = server.DatagramsSent();
  const size_t states = server.CountReceived(Message::MSG_RIDING_INFO_SYNC);
  const auto timesStart = std::chrono::steady_clock::now();
  for (size_t i = 1; i <= kTimes; ++i) {
    a.SendState(static_cast<uint32_t>(i));  // sent at once on this thread
    server.SendToAll(Message::MSG_PUSH_POPUP, "popup " + std::to_string(i), /*reliable=*/false);
    ASSERT_TRUE(PollWithoutFrames([&] { return server.CountReceived(Message::MSG_RIDING_INFO_SYNC) == states + i; }))
        << "time " << i;
  }
  // A timer's ping, or the server's own round taking a state first, may add one now and then:
  // one for each of the server's timer rounds (every 20 ms) over the time the states took.
  const uint64_t timerRounds = TimerRoundsSince(timesStart);
  EXPECT_LE(server.DatagramsSent() - before, 2u * kTimes + 2 + timerRounds) << timerRounds << " timer rounds";
  engine::SettleChecks::Remove(check);
  // Each popup reached both, and each state `b`, in the order they were sent.
  ASSERT_TRUE(WaitFor([&] { return b.StateIds().size() == kTimes && b.Count(Message::MSG_PUSH_POPUP) == kTimes; }));
  ASSERT_TRUE(WaitFor([&] { return a.Count(Message::MSG_PUSH_POPUP) == kTimes; }));
  std::vector<uint32_t> ids(kTimes);
  std::iota(ids.begin(), ids.end(), 1u);
  EXPECT_EQ(b.StateIds(), ids);
}

// Frames that the handlers of a round's messages send wait in the queue, in order, and go out
// together once that dispatch is over (while frames wait for the answers, a send otherwise goes
// out at once on this thread, one round of the link for each).
TEST_F(EnetClientThreadTest, FramesSentWhileARoundIsDispatchedGoOutTogetherAfterIt) {
  Rider a(server.Port()), b(server.Port());
  ASSERT_TRUE(BothReady(a, b));
  const int check = engine::SettleChecks::Add([] { return true; });
  loop().RunFrame();
  ASSERT_TRUE(engine::SettleChecks::FramesAwaitAnswers());
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the threads sleep on their wake-ups
  // The rounds of the links and the server done here, and what they post run, until `done`.
  auto helpUntil = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      engine::SettleChecks::Help();
      loop().RunPosted();
    }
    return done();
  };
  constexpr uint32_t kStates = 20;
  size_t sentAtOnce = 0;  // sends after which nothing was left queued
  bool handled = false;
  a.dispatcher.SetDispatcher(Message::MSG_PUSH_POPUP, [&](int32_t, PayloadStream*) {
    for (uint32_t id = 1; id <= kStates; ++id) {
      a.SendState(id);
      sentAtOnce += a.client.QueuedCount() == 0;
    }
    handled = true;
  });
  server.SendToAll(Message::MSG_PUSH_POPUP, "p", /*reliable=*/true);
  ASSERT_TRUE(helpUntil([&] { return handled; }));
  // (The worker's own timer rounds may take a few meanwhile.)
  EXPECT_LT(sentAtOnce, kStates / 2);
  ASSERT_TRUE(helpUntil([&] { return b.StateIds().size() == kStates; })) << b.StateIds().size();
  std::vector<uint32_t> expected;
  for (uint32_t id = 1; id <= kStates; ++id) expected.push_back(id);
  EXPECT_EQ(b.StateIds(), expected);
  // Outside a dispatch a send goes at once again.
  a.SendState(kStates + 1);
  EXPECT_TRUE(helpUntil([&] { return b.StateIds().size() == kStates + 1; }));
  engine::SettleChecks::Remove(check);
}

TEST_F(EnetClientThreadTest, DisconnectStopsCleanlyWithTheLinkLostNotice) {
  Rider r(server.Port());
  r.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Ready; }));
  NetworkInfo::SetServerTime(123);
  r.client.Disconnect();
  EXPECT_FALSE(r.client.IsRunning());  // joined, not killed
  EXPECT_EQ(NetworkInfo::Get().server_time, -1);
  ASSERT_TRUE(WaitFor([&] { return r.Count(Message::MSG_CONNECTION_CLOSED) == 1; }));
  EXPECT_EQ(r.client.Status(), LinkStatus::Lost);
  EXPECT_TRUE(WaitFor([&] { return server.ConnectedPeers() == 0; }));  // the server was told
}

TEST_F(EnetClientThreadTest, MappedAndNamedAddressesAreUsedAsIPv4) {
  for (const char* host : {"::ffff:127.0.0.1", "localhost"}) {
    Rider r(server.Port());
    r.client.Config(host, server.Port());
    r.Connect("tok-abc");
    EXPECT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Ready; })) << host;
  }
}

// To a server on this machine the link proposes ENet's largest datagrams (the peer takes the
// size the connect carries), so that a crowd's second of states goes in a third of the datagrams.
TEST_F(EnetClientThreadTest, AServerOnThisMachineIsOfferedTheLargestDatagrams) {
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
  ASSERT_NE(host, nullptr);
  {
    Rider r(host->address.port);
    r.Connect("tok-abc");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWait);
    ENetEvent ev{};
    bool connected = false;
    while (!connected && std::chrono::steady_clock::now() < deadline)
      connected = enet_host_service(host, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT;
    ASSERT_TRUE(connected);
    EXPECT_EQ(ev.peer->mtu, static_cast<enet_uint32>(ENET_PROTOCOL_MAXIMUM_MTU));
    EXPECT_GT(ENET_PROTOCOL_MAXIMUM_MTU, ENET_HOST_DEFAULT_MTU);
  }
  enet_host_destroy(host);
}

TEST_F(EnetClientThreadTest, BrokenLinksEndWithAnErrorAndTheNotice) {
  engine::Log::StartCapture();
  {
    Rider r(server.Port());
    r.client.Config("127.0.0.1", 0);
    r.Connect("tok-abc");
    ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Lost; }));
    EXPECT_EQ(r.Count(Message::MSG_CONNECTION_CLOSED), 1u);
    EXPECT_TRUE(engine::Log::CapturedContains("[ENET]: deal msg exception  port 0 out of range"));
  }
  {
    server.SetSyncTimeReplyOverride("not json");
    Rider r(server.Port());
    r.Connect("tok-abc");
    ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Lost; }));
    EXPECT_EQ(r.Count(Message::MSG_CONNECTION_CLOSED), 1u);
    EXPECT_EQ(r.Count(Message::MSG_CONNECT_ENET), 0u);
  }
  engine::Log::StopCapture();
}

TEST_F(EnetClientThreadTest, MalformedServerFramesAreDropped) {
  Rider r(server.Port());
  r.Connect("tok-abc");
  ASSERT_TRUE(WaitFor([&] { return r.client.Status() == LinkStatus::Ready; }));
  server.SendRawToAll({0xFF, 0xFF, 0x02, 0x01, 0x01});
  server.SendRawToAll({0x00, 0x09, 0x01, 0x01});
  server.SendRawToAll({0x00});
  server.SendToAll(Message::MSG_CONNECTION_CLOSED, "");  // local-only number: not a link loss
  server.SendCombinedToAll({{Message::MSG_CONNECTION_CLOSED, {'x'}}});
  server.SendCombinedToAll({{Message::MSG_PUSH_POPUP, {'{', '}'}}, {Message::MSG_HEARTBEAT, {'{', '}'}}});
  ASSERT_TRUE(WaitFor([&] { return r.Count(Message::MSG_PUSH_POPUP) == 1; }));
  // A heartbeat inside a combined frame is handed on, not answered.
  EXPECT_TRUE(WaitFor([&] { return r.Count(Message::MSG_HEARTBEAT) == 1; }));
  EXPECT_EQ(server.CountReceived(Message::MSG_HEARTBEAT), 0u);
  EXPECT_EQ(r.client.Status(), LinkStatus::Ready);
  EXPECT_EQ(r.Count(Message::MSG_CONNECTION_CLOSED), 0u);
  EXPECT_EQ(r.client.SendEnetMessage(Message::MSG_CONNECTION_CLOSED, PayloadStream::FromText("{}")),
            FrameError::MessageNumberOutOfRange);
}

}  // namespace
}  // namespace quorin::quorinnet
