#include "net/session/NetworkController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <random>
#include <set>
#include <utility>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SettleChecks.h"
#include "engine/WebRequest.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilFiles.h"
#include "foundation/UtilTables.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/LogRecords.h"
#include "net/http/Telemetry.h"
#include "net/proto/Profile.pb.h"
#include "net/pictures/ImageCache.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/realtime/NetManager.h"
#include "net/realtime/NetworkInfo.h"
#include "net/realtime/ParseHelper.h"
#include "net/session/SessionExit.h"
#include "net/proto/Positions.pb.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/assets/AddressableManager.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin {
namespace {

using quorin::testing::LocalHttpServer;
using quorinnet::Message;
using quorinnet::PayloadStream;
using quorinnet::Protocol;

constexpr const char* kToken = "local-token";

// A tiny ride driver: records what the session hands it.
struct TestRide : SessionRide {
  std::vector<uint32_t> states;
  std::vector<uint32_t> turns;
  bool readyAtStart = true;
  float distance = 0;
  int uploads = 0;
  void Start() override { finishInit = readyAtStart; }
  std::function<void()> during;  // run once while the next state is handled
  void RespondAction(const proto::MsgRidingState& s) override {
    if (during) std::exchange(during, {})();
    states.push_back(s.id());
  }
  void RespondTurnAround(const sync_messages::TurnAroundMsg& t) override { turns.push_back(t.id); }
  float RiddenDistance() const override { return distance; }
  void UploadRecordAndShowResult() override { ++uploads; }
};

// The exit loading scene's stand-in (its page is the ride display's): home after a second.
class ExitLoading : public engine::Component {
 public:
  void Start() override { StartCoroutine(Run()); }

 private:
  engine::Task<void> Run() {
    co_await engine::WaitSeconds(1.0);
    engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  }
};

class SessionTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = std::make_unique<quorin::testing::TempDataDir>();
    quorinnet::NetworkInfo::Reset();
    SceneFlow::ResetForTests();
    ASSERT_TRUE(api.Start());
    ASSERT_TRUE(logs.Start());
    engine::AppConfig::Set("api_base_cn_test", api.BaseUrl());
    engine::AppConfig::Set("log_base_url", logs.BaseUrl());
    ServerConfig::SetServerType(ServerType::CN_TEST);
    logs.RoutePrefix("POST", "/", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    api.Route("POST", "/api/v2/stuffs/error/log",
              [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
    Resources::Clear();
    RegisterShellScenes();
    // Stand-ins for the scenes this folder does not build.
    engine::SceneManager::Register(0, "Launcher", [] {});
    engine::SceneManager::Register(1, "Login", [] {});
    engine::SceneManager::Register(5, "Map6", [] { engine::GameObject::Create("BikeManager")->AddComponent<TestRide>(); });
    engine::SceneManager::Register(SceneFlow::kExitLoadingScene, "ExitLoading",
                                   [] { engine::GameObject::Create("ExitLoading")->AddComponent<ExitLoading>(); });
    gc = Resources::Instantiate("Prefabs/GameController", nullptr)->GetComponent<GameController>();
    gc->serverToken = kToken;
    gc->logined = true;
    gc->userInfo.id = 7;
    net = NetworkController::Create();
    loop().RunFrames(2);
  }
  void TearDown() override {
    engine::WebRequest::CancelAll();
    loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 5);
    EngineTest::TearDown();
    NetworkController::pinger = nullptr;
    NetworkController::localClock = nullptr;
    NetworkController::isRestrictedDevice = nullptr;
    HttpEnvironment::Set(nullptr);
    engine::AppConfig::ResetOverrides();
    ServerConfig::ResetServerType();
    SceneFlow::ResetForTests();
    Resources::Clear();
    api.Stop();
    logs.Stop();
    rt.Stop();
    data.reset();
  }

  // The room-entry route answering with a node list that leads to the local real-time server.
  void RouteEntry(bool withNode = true) {
    ASSERT_TRUE(rt.Running() || rt.Start());
    int port = rt.Port();
    api.Route("POST", "/api/v3/room/entry", [port, withNode](const auto&) {
      nlohmann::json data = {{"room", {{"rid", 31}, {"row", 2}, {"space", 1.5}}},
                             {"position", 4},
                             {"medal_process", nlohmann::json::array()},
                             {"regitment_config", {{"relative_distance", 10.0}, {"relative_user_factor", 0.5}}}};
      if (withNode)
        data["access_node"] = {{"recommend_node", "local"},
                               {"nodes", {{{"nid", 3}, {"name", "local"}, {"domain", "127.0.0.1"}, {"port", port}}}}};
      return LocalHttpServer::Reply::Json(nlohmann::json({{"code", 200}, {"data", data}}).dump());
    });
  }
  void Enter(MatchType type = MatchType::FreeRide) {
    net->SendEnterRoom(type, 6, 1, true, 0, 0, 0, [this] { ++succ; }, [this] { ++fail; });
  }
  bool Wait(const std::function<bool()>& done, double wall = 10) { return loop().RunUntil(done, wall); }
  bool EnterAndConnect() {
    RouteEntry();
    Enter();
    return Wait([&] { return net->isConnected && succ == 1; });
  }

  std::unique_ptr<quorin::testing::TempDataDir> data;
  LocalHttpServer api, logs;
  quorin::testing::LocalRealtimeServer rt;
  GameController* gc = nullptr;
  NetworkController* net = nullptr;
  int succ = 0, fail = 0;
};

// --- clocks ------------------------------------------------------------------------------------

TEST_F(SessionTest, ServerTimeFollowsFixedClockAndIsCorrectedOntoTheLocalClock) {
  int64_t local = 1'700'000'000'000;
  NetworkController::localClock = [&local] { return local; };
  EXPECT_EQ(net->GetServerTime(), local);  // before the first sync

  const int64_t S = 1'800'000'000'000;
  sync_messages::SyncTimeMsg m;
  m.__serverTime = S;
  m.__localTime = local;
  auto stream = PayloadStream::FromText(m.ToJson());
  net->OnSyncTimeReceive(Message::MSG_SYNC_TIME, &stream);
  EXPECT_EQ(net->status, 3);
  EXPECT_TRUE(net->isConnected);

  double t0 = engine::Time::fixedTime();
  loop().RunFor(2.0);
  local += 2000;
  double dt = engine::Time::fixedTime() - t0;
  EXPECT_EQ(net->GetServerTime(), S + static_cast<int64_t>(std::nearbyint(dt * 1000)));

  // The local clock ran 1.5 s further than the fixed-step clock: the pair is corrected.
  local += 1500;
  EXPECT_EQ(net->GetServerTime(), S + 3500);

  // More than 1000 s of fixed-step time: re-based, and the estimate stays continuous.
  double now = engine::Time::fixedTime();
  int64_t before = net->GetServerTime(now);
  local += 1200'000;
  EXPECT_EQ(net->GetServerTime(now + 1200), before + 1200'000);
  EXPECT_DOUBLE_EQ(net->clientFixTime, now + 1200);

  // A calibration reply that asks for calibration is ignored; an unreadable one closes.
  m.needCalibratTime = true;
  m.__serverTime = 5;
  stream = PayloadStream::FromText(m.ToJson());
  net->OnSyncTimeReceive(Message::MSG_SYNC_TIME, &stream);
  EXPECT_GT(quorinnet::NetworkInfo::Get().server_time, 5);
  stream = PayloadStream::FromText("not json");
  net->OnSyncTimeReceive(Message::MSG_SYNC_TIME, &stream);
  EXPECT_EQ(net->status, 1);
}

// The estimate, the pair left behind, the fix time and the local clock's reads, over drifts on
// both sides of the correction and fix times past the re-base, against the clock written out
// plainly: the pair read afresh for every comparison.
TEST_F(SessionTest, ServerTimeMatchesThePlainClockOverDriftsAndRebases) {
  using Values = quorinnet::NetworkInfo::Values;
  struct Plain {
    Values v;
    double fix;
    int64_t (*clock)();
    int64_t Run(double now, double fixedNow) {
      for (int round = 0;; ++round) {
        if (v.server_time < 0) return clock();
        double elapsed = now - fix;
        auto estimate = static_cast<int64_t>(std::nearbyint(elapsed * 1000.0)) + v.server_time;
        if (elapsed > 1000) {
          fix = now;
          v.local_time += estimate - v.server_time;
          v.server_time = estimate;
        }
        if (clock() + v.server_time - estimate - v.local_time < 1001 || round > 0) return estimate;
        int64_t t = clock();
        v.server_time += t - v.local_time;
        v.local_time = t;
        fix = fixedNow;
        now = fixedNow;
      }
    }
  };
  static int64_t local = 0;
  static int reads = 0;
  auto clock = +[] { ++reads; return local; };
  NetworkController::localClock = clock;
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> pick(0, 6);
  const double fixed = engine::Time::fixedTime();
  const double fixes[] = {fixed, fixed - 999.9995, fixed - 1000.0004, fixed - 3600.25, fixed + 0.5};
  const int64_t leads[] = {0, 1000, 1001, -4000, 250'000, 999, 1'000'000};
  for (int i = 0; i < 200; ++i) {
    Values start;
    start.server_time = i % 23 == 0 ? -1 : 1'800'000'000'000 + rng() % 100'000;
    start.local_time = 1'700'000'000'000 + rng() % 100'000;
    const double fix = fixes[i % 5];
    const double now = fixed + (i % 3) * 0.0166;
    const double elapsed = now - fix;
    // The local clock ahead of (or behind) what the fixed-step clock says passed.
    local = start.local_time + static_cast<int64_t>(std::nearbyint(elapsed * 1000.0)) + leads[pick(rng)];
    quorinnet::NetworkInfo::Update([&](Values& x) { x = start; });
    net->clientFixTime = fix;
    Plain plain{start, fix, clock};
    reads = 0;
    const int64_t want = plain.Run(now, fixed);
    const int wantReads = reads;
    reads = 0;
    EXPECT_EQ(net->GetServerTime(now), want) << i;
    EXPECT_EQ(reads, wantReads) << i;
    const Values after = quorinnet::NetworkInfo::Get();
    EXPECT_EQ(after.server_time, plain.v.server_time) << i;
    EXPECT_EQ(after.local_time, plain.v.local_time) << i;
    EXPECT_DOUBLE_EQ(net->clientFixTime, plain.fix) << i;
  }
}

TEST_F(SessionTest, HeartBeatOnlyForSignedInRider) {
  api.Route("GET", "/api/v2/match/user/heart_beat",
            [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
  gc->logined = false;
  net->KeepHeartBeat();
  loop().RunFrames(3);
  gc->logined = true;
  net->KeepHeartBeat();  // restarts: the new loop beats at once, the old one is gone
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v2/match/user/heart_beat").size() == 1; }));
  EXPECT_EQ(api.RequestsTo("/api/v2/match/user/heart_beat")[0].Header("Authorization").find(kToken) != std::string::npos,
            true);
  loop().RunFor(179);
  loop().RunFrames(2);
  EXPECT_EQ(api.RequestsTo("/api/v2/match/user/heart_beat").size(), 1u);
  loop().RunFor(2);
  EXPECT_TRUE(Wait([&] { return api.RequestsTo("/api/v2/match/user/heart_beat").size() == 2; }));
}

// --- room entry and connection against the local servers ---------------------------------------

TEST_F(SessionTest, RiderEntersConnectsKeepsTimeSeesPeersAndReconnects) {
  rt.SetServerTimeOffset(250'000);
  ASSERT_TRUE(EnterAndConnect());
  auto req = api.LastRequest("/api/v3/room/entry");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->body, R"({"type":2,"map":6,"lid":1,"direction":true,"rid":0,"sid":0,"cid":0,"recover":0,"observer":0})");
  EXPECT_EQ(net->status, 4);
  EXPECT_EQ(net->roomMan.roomId, 31);
  EXPECT_EQ(net->enterRoomInfo.position, 4);
  EXPECT_FLOAT_EQ(net->enterRoomInfo.distanceAfterCoach, 5.0f);
  EXPECT_EQ(net->serverStatus.nid, 3);
  EXPECT_EQ(net->host, "127.0.0.1");
  EXPECT_TRUE(net->shouldReconnect);
  EXPECT_EQ(gc->CurMatchType(), MatchType::FreeRide);

  // Server time: the server's clock (local + 250 s) within the round trip.
  int64_t est = net->GetServerTime();
  int64_t truth = NetManager::GetTime() + 250'000;
  float rtt = net->GetRoundTripTime();
  EXPECT_LT(rtt, 999);  // traffic arrives: the link's own round trip
  EXPECT_LE(std::llabs(est - truth), static_cast<int64_t>(rtt) + 50);

  // A calibration pass: ten requests, only the ninth without duringCab.
  size_t before = rt.CountReceived(Message::MSG_SYNC_TIME);
  engine::StartDetached(net->SyncTime());
  ASSERT_TRUE(Wait([&] { return rt.CountReceived(Message::MSG_SYNC_TIME) >= before + 10; }));
  std::vector<bool> cab;
  for (auto& r : rt.ReceivedMessages())
    if (r.msgno == Message::MSG_SYNC_TIME)
      cab.push_back(nlohmann::json::parse(std::string(r.payload.begin(), r.payload.end())).value("duringCab", false));
  cab.erase(cab.begin(), cab.begin() + static_cast<long>(before));
  EXPECT_EQ(cab, (std::vector<bool>{true, true, true, true, true, true, true, true, false, true}));

  // Another rider's state reaches the ride; a pop-up that is not "kick" changes nothing.
  auto ride = engine::GameObject::Create("BikeManager");
  auto* bike = ride->AddComponent<TestRide>();
  quorinnet::EnetClientThread other;
  quorinnet::MessageDispatcher otherDispatch;
  other.SetMessageDispatcher(&otherDispatch);
  other.Config("127.0.0.1", rt.Port());
  other.Connect(NetworkController::ConnectTracker::CreateConnectMsg());
  ASSERT_TRUE(Wait([&] { return rt.HandshakenPeers() == 2; }));
  proto::MsgRidingState s;
  proto::Clear(s);
  s.set_id(99);
  s.set_symbol(static_cast<uint32_t>(MatchType::FreeRide) << 24);
  ASSERT_TRUE(s.IsInitialized()) << s.InitializationErrorString();
  other.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(s.SerializeAsString()), false);
  ASSERT_TRUE(Wait([&] { return !bike->states.empty(); }));
  EXPECT_EQ(bike->states[0], 99u);
  rt.SendToAll(Message::MSG_PUSH_POPUP, R"({"style":"notice"})");
  rt.SendToAll(Message::MSG_SERVER_MAINTAIN, R"({"time":1})");
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  EXPECT_FALSE(net->beKicked);
  other.Disconnect();

  // The server goes away and comes back: the session reconnects and says so.
  int reconnects = 0;
  auto token = gc->tinyMsgHub.Subscribe<ReconectENetMsg>([&](const ReconectENetMsg&) { ++reconnects; });
  int voiceRejoins = 0;
  auto voice = gc->tinyMsgHub.Subscribe<quorinnet::GVoiceReConnect>([&](const auto&) { ++voiceRejoins; });
  ASSERT_TRUE(rt.Restart());
  ASSERT_TRUE(Wait([&] { return reconnects == 1; }));
  EXPECT_EQ(voiceRejoins, 1);  // the voice pages are asked to rejoin once the handshake is done
  gc->tinyMsgHub.Unsubscribe(voice);
  EXPECT_TRUE(net->isConnected);
  EXPECT_EQ(net->reconnectTracker._status, ConnectTrackerStatus::ReconnectAvailiable);
  EXPECT_EQ(net->status, 4);

  // A kick pop-up signs the rider out and ends the session.
  rt.SendToAll(Message::MSG_PUSH_POPUP, R"({"style":"kick"})");
  ASSERT_TRUE(Wait([&] { return net->beKicked; }));
  EXPECT_FALSE(gc->logined);
  EXPECT_EQ(net->status, 1);
  EXPECT_FALSE(net->shouldReconnect);
  gc->tinyMsgHub.Unsubscribe(token);
}

TEST_F(SessionTest, CalibrationEveryTenMinutesOnlyWhileSynced) {
  ASSERT_TRUE(EnterAndConnect());
  loop().RunFor(1);
  size_t before = rt.CountReceived(Message::MSG_SYNC_TIME);
  net->status = 1;  // as if not synced: the 600 s check skips the pass
  loop().RunFor(600);
  loop().RunFor(3);
  EXPECT_EQ(rt.CountReceived(Message::MSG_SYNC_TIME), before);
  net->status = 4;
  loop().RunFor(600);
  EXPECT_TRUE(Wait([&] { return rt.CountReceived(Message::MSG_SYNC_TIME) == before + 10; }));
  EXPECT_EQ(net->status, 4);  // a sync result does not lower the status
}

TEST_F(SessionTest, RefusedFirstConnectTellsTheRiderAndTheCaller) {
  ASSERT_TRUE(rt.Start());
  rt.SetExpectedToken("someone-else");
  RouteEntry();
  Enter();
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_EQ(succ, 1);  // the launcher heard of the connect, then of its refusal
  EXPECT_FALSE(net->shouldReconnect);
  EXPECT_EQ(net->status, 1);
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
}

TEST_F(SessionTest, OneReconnectRoutineAtATimeTenSecondsApart) {
  NetworkController::localClock = [] {
    return 1'700'000'000'000 + static_cast<int64_t>(engine::Time::unscaledTime() * 1000);
  };
  ASSERT_TRUE(EnterAndConnect());
  auto tokens = [&] { return rt.PresentedTokens().size(); };
  ASSERT_TRUE(rt.Restart());
  ASSERT_TRUE(Wait([&] { return net->reconnectTracker._status == ConnectTrackerStatus::ReconnectAvailiable; }));
  size_t afterFirst = tokens();
  int64_t firstAttempt = net->reconnectTracker.startTime;

  ASSERT_TRUE(rt.Restart());
  ASSERT_TRUE(Wait([&] { return !net->isConnected && net->Reconnecting(); }));
  net->OnRecvConnectionOut(0, nullptr);  // a second notice: still one routine
  net->OnRecvConnectionOut(0, nullptr);
  ASSERT_TRUE(Wait([&] { return tokens() > afterFirst; }, 20));
  EXPECT_GT(net->reconnectTracker.startTime - firstAttempt, 9999);
  loop().RunFor(1);
  EXPECT_EQ(tokens(), afterFirst + 1);

  // DisConnect while a reconnect waits: nothing connects afterwards.
  ASSERT_TRUE(Wait([&] { return net->isConnected; }));
  ASSERT_TRUE(rt.Restart());
  ASSERT_TRUE(Wait([&] { return net->Reconnecting(); }));
  net->DisConnect();
  size_t atStop = tokens();
  loop().RunFor(12);
  EXPECT_EQ(tokens(), atStop);
  EXPECT_FALSE(net->Reconnecting());
}

TEST_F(SessionTest, EntryFailuresAlwaysReachTheCaller) {
  // Without "access_node" (a music race entry keeps the status).
  RouteEntry(false);
  Enter(MatchType::MusicMatch);
  ASSERT_TRUE(Wait([&] { return fail == 1; }));
  EXPECT_EQ(succ, 0);
  EXPECT_EQ(net->status, 1);
  EXPECT_FALSE(gc->inRequestEnterRoom);

  // A transport failure: the default failure toast and the login views' event as well.
  int netErrors = 0;
  auto tok = gc->tinyMsgHub.Subscribe<LoginEventMsg>([&](const LoginEventMsg& m) {
    netErrors += m.event == LoginViewEvent::NetError;
  });
  api.FailNext("/api/v3/room/entry", LocalHttpServer::Reply::Status(502));
  Enter();
  ASSERT_TRUE(Wait([&] { return fail == 2; }));
  EXPECT_FALSE(gc->inRequestEnterRoom);
  EXPECT_EQ(netErrors, 1);
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
  gc->tinyMsgHub.Unsubscribe(tok);
  engine::SceneManager::LoadSceneAsync(1);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().name() == "Login"; }));
  gc->fullScreenWarningAlert->Hide();
  net->disconnectCallback(0);
  EXPECT_EQ(gc->fullScreenWarningAlert->warningText->text, "Network Error");

  // A reply without the room record.
  api.Route("POST", "/api/v3/room/entry",
            [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"position":1}})"); });
  Enter();
  ASSERT_TRUE(Wait([&] { return fail == 3; }));
  EXPECT_EQ(succ, 0);
}

TEST_F(SessionTest, RefusalCodesShowTheirDialogThenCallBack) {
  struct Case {
    int code;
    bool dialog;
  };
  for (Case c : {Case{424, true}, Case{425, true}, Case{426, true}, Case{427, true}, Case{428, true},
                 Case{440, true}, Case{429, false}}) {
    SCOPED_TRACE(c.code);
    api.Route("POST", "/api/v3/room/entry", [c](const auto&) {
      return LocalHttpServer::Reply::Json(R"({"code":)" + std::to_string(c.code) + R"(,"data":{}})");
    });
    int before = fail;
    Enter();
    if (c.dialog) {
      ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
      EXPECT_EQ(fail, before);
      gc->infoConfirmAlert->ConfirmButtonOnClick();
    }
    ASSERT_TRUE(Wait([&] { return fail == before + 1; }));
    EXPECT_FALSE(gc->inRequestEnterRoom);
    loop().RunFrames(3);
  }
}

TEST_F(SessionTest, EntryGuardIgnoresASecondEntryWithinSixSeconds) {
  api.Route("POST", "/api/v3/room/entry", [](const auto&) {
    return LocalHttpServer::Reply::Json(
        R"({"code":200,"data":{"room":{"rid":1,"row":0,"space":1},"position":0,"medal_process":[]}})");
  });
  Enter();
  ASSERT_TRUE(Wait([&] { return fail == 1; }));  // no access node
  gc->inRequestEnterRoom = true;                 // as after a successful entry
  Enter();
  loop().RunFrames(10);
  EXPECT_EQ(api.RequestsTo("/api/v3/room/entry").size(), 1u);

  // A restricted device gets its dialog and sends nothing.
  gc->inRequestEnterRoom = false;
  NetworkController::isRestrictedDevice = [](MatchType t) { return t == MatchType::Match; };
  Enter(MatchType::Match);
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_FALSE(gc->inRequestEnterRoom);
  loop().RunFrames(10);
  EXPECT_EQ(api.RequestsTo("/api/v3/room/entry").size(), 1u);
}

// --- node choice -------------------------------------------------------------------------------

TEST_F(SessionTest, NodeChoicePrefersTheRecommendedThenListOrderThenTheLast) {
  struct Case {
    std::set<std::string> answering;
    int chosen;
  };
  for (Case c : {Case{{"a", "b", "c"}, 2}, Case{{"a", "c"}, 1}, Case{{"c"}, 3}, Case{{}, 3}}) {
    NetworkController::pinger = [c](const std::string& d, double) { return c.answering.count(d) > 0; };
    nlohmann::json node = {{"recommend_node", "B"},
                           {"nodes",
                            {{{"nid", 1}, {"name", "A"}, {"domain", "a"}, {"port", 1}},
                             {{"nid", 2}, {"name", "B"}, {"domain", "b"}, {"port", 2}},
                             {{"nid", 3}, {"name", "C"}, {"domain", "c"}, {"port", 3}}}}};
    bool done = false;
    engine::StartDetached(net->SelectNid(node, [&] { done = true; }));
    ASSERT_TRUE(Wait([&] { return done; }));
    EXPECT_EQ(net->serverStatus.nid, c.chosen);
  }
  // A node that never answers in time costs 2 s, then the next one is tried.
  auto release = std::make_shared<std::atomic<bool>>(false);  // the worker may outlive the test
  NetworkController::pinger = [release](const std::string& d, double) {
    while (d == "b" && !*release) std::this_thread::yield();
    return true;
  };
  bool done = false;
  engine::StartDetached(net->SelectNid(nlohmann::json{{"recommend_node", "B"},
                                                      {"nodes",
                                                       {{{"nid", 2}, {"name", "B"}, {"domain", "b"}},
                                                        {{"nid", 3}, {"name", "C"}, {"domain", "c"}}}}},
                                       [&] { done = true; }));
  loop().RunFor(1.5);
  EXPECT_FALSE(done);
  loop().RunFor(1.0);
  EXPECT_TRUE(Wait([&] { return done; }));
  EXPECT_EQ(net->serverStatus.nid, 3);
  *release = true;
}

// While frames wait for outside work, a node's echo is taken at the first poll whether it came at
// once or took a few frames' time: the node is chosen at the same moment of the ride.
TEST_F(SessionTest, NodeChoiceTakesTheEchoAtTheFirstPollHoweverLongItTook) {
  struct Held {
    int id = engine::SettleChecks::Add([] { return engine::SettleChecks::WorkUnderWay() == 0; });
    ~Held() { engine::SettleChecks::Remove(id); }
  } held;
  const nlohmann::json node = {{"recommend_node", "A"}, {"nodes", {{{"nid", 1}, {"name", "A"}, {"domain", "a"}, {"port", 1}}}}};
  std::vector<double> chosenAfter;
  for (int echoMs : {0, 80}) {
    NetworkController::pinger = [echoMs](const std::string&, double) {
      std::this_thread::sleep_for(std::chrono::milliseconds(echoMs));
      return true;
    };
    bool done = false;
    const double start = loop().UnscaledTime();
    engine::StartDetached(net->SelectNid(node, [&] { done = true; }));
    ASSERT_TRUE(Wait([&] { return done; }));
    chosenAfter.push_back(loop().UnscaledTime() - start);
    EXPECT_EQ(net->serverStatus.nid, 1);
  }
  EXPECT_DOUBLE_EQ(chosenAfter[0], chosenAfter[1]);
  EXPECT_LT(chosenAfter[0], 0.1);
}

// --- handlers and sends ------------------------------------------------------------------------

TEST_F(SessionTest, HandlersRouteToTheRideTheRecordsAndTheHub) {
  auto dispatch = [](int32_t msgno, const std::string& body) {
    Protocol p{msgno, PayloadStream::FromText(body)};
    quorinnet::MessageDispatcher::Instance().DispatchOneMessage(p);
  };
  // A rider state that does not parse (power missing) is logged with its bytes and its rider.
  engine::Log::StartCapture();
  dispatch(Message::MSG_RIDING_INFO_SYNC, std::string("\x08\x2a\x18\x05", 4));  // id 42, speed 5
  EXPECT_TRUE(engine::Log::CapturedContains("rider state unreadable: 082a1805 rider 42"));
  engine::Log::StopCapture();

  // Nearby riders outside a ride: dropped, the session and sign-in stay.
  net->status = 4;
  proto::MsgUserPositionsMessage pos;
  pos.set_servertimesec(10);
  dispatch(Message::MSG_NEAR_BY_PLAYER, pos.SerializeAsString());
  EXPECT_EQ(net->status, 4);
  EXPECT_TRUE(gc->logined);

  auto ride = engine::GameObject::Create("BikeManager");
  auto* bike = ride->AddComponent<TestRide>();
  // A newer report is kept by the ride and told on the hub, the same riders in both.
  std::vector<std::string> told;
  auto nearby = gc->tinyMsgHub.Subscribe<NearByPositionsMsg>(
      [&](const NearByPositionsMsg& m) { told.push_back(m.positions.SerializePartialAsString()); });
  for (uint32_t id : {7u, 9u}) {
    auto* p = pos.add_positions();
    p->set_id(id), p->set_totaldistance(id * 10), p->set_power(200), p->set_speed(800), p->set_roadno(3);
    p->mutable_position()->set_x(id), p->mutable_position()->set_z(2);
  }
  const std::string sent = pos.SerializePartialAsString();
  dispatch(Message::MSG_NEAR_BY_PLAYER, sent);
  pos.set_servertimesec(5);
  dispatch(Message::MSG_NEAR_BY_PLAYER, pos.SerializeAsString());  // older: not stored
  gc->tinyMsgHub.Unsubscribe(nearby);
  ASSERT_TRUE(bike->nearByDatas);
  EXPECT_EQ(bike->nearByDatas->servertimesec(), 10u);
  EXPECT_EQ(bike->nearByDatas->SerializePartialAsString(), sent);
  EXPECT_EQ(told, std::vector<std::string>{sent});
  EXPECT_GT(bike->nearByReceiveTime, 0);

  // Competition riders only reach a Competition ride.
  proto::MsgRidingState s;
  proto::Clear(s);
  s.set_id(5);
  s.set_symbol(static_cast<uint32_t>(MatchType::Competition) << 24);
  gc->CurMatchType(MatchType::FreeRide);
  dispatch(Message::MSG_RIDING_INFO_SYNC, s.SerializePartialAsString());
  gc->CurMatchType(MatchType::Competition);
  dispatch(Message::MSG_RIDING_INFO_SYNC, s.SerializePartialAsString());
  EXPECT_EQ(bike->states, (std::vector<uint32_t>{5}));
  // A state that reaches the ride while it handles another leaves that one as it came.
  proto::MsgRidingState inner = s;
  inner.set_id(6);
  bike->during = [&] { dispatch(Message::MSG_RIDING_INFO_SYNC, inner.SerializePartialAsString()); };
  dispatch(Message::MSG_RIDING_INFO_SYNC, s.SerializePartialAsString());
  EXPECT_EQ(bike->states, (std::vector<uint32_t>{5, 6, 5}));
  dispatch(Message::MSG_RIDING_TURN_AROUND, R"({"id":8,"timestamp":1,"targetDistance":2.5})");
  EXPECT_EQ(bike->turns, (std::vector<uint32_t>{8}));

  // Profiles into the rider records.
  proto::Profiles ps;
  struct P {
    int weight, sex;
    float kg;
    int32_t sexOut;
    uint32_t skin;
  };
  uint32_t id = 100;
  for (P p : {P{1500, 0x21, 150, 1, 2}, P{2500, 0, 200, 0, 0}, P{100, 1, 20, 1, 0}}) {
    auto* x = ps.add_profiles();
    x->set_id(id++);
    x->set_username("r");
    x->set_avatar(1);
    x->set_sex(p.sex);
    x->set_weight(p.weight);
    x->set_height(1755);
    x->set_platform(1);
  }
  dispatch(Message::MSG_REQUEST_PROFILE, ps.SerializeAsString());
  id = 100;
  for (P p : {P{1500, 0x21, 150, 1, 2}, P{2500, 0, 200, 0, 0}, P{100, 1, 20, 1, 0}}) {
    sync_messages::UserInfo u;
    ASSERT_TRUE(gc->TryGetUser(id++, u));
    EXPECT_FLOAT_EQ(u.weight, p.kg);
    EXPECT_EQ(u.sex, p.sexOut);
    EXPECT_EQ(u.skin, p.skin);
    EXPECT_EQ(u.avatar, "P50001");
    EXPECT_EQ(u.height, 175);
  }

  // Finishers of a race reach the hub; the top toast names other riders only.
  int finishes = 0;
  auto tok = gc->tinyMsgHub.Subscribe<MatchAchievementMsg>([&](const MatchAchievementMsg&) { ++finishes; });
  gc->CurMatchType(MatchType::Match);
  dispatch(Message::MSG_MATCH_ACHIEVEMENT, R"({"id":7,"rank":1,"username":"me"})");
  EXPECT_FALSE(gc->topWarningAlert->IsShown());
  dispatch(Message::MSG_MATCH_ACHIEVEMENT, R"({"id":9,"rank":2,"username":"you"})");
  EXPECT_EQ(finishes, 2);
  EXPECT_TRUE(gc->topWarningAlert->IsShown());
  gc->tinyMsgHub.Unsubscribe(tok);

  // Sends obey the session status.
  net->isConnected = true;
  net->status = 3;
  size_t q = net->enetClient->QueuedCount();
  net->PublishStatus(s);
  EXPECT_EQ(net->enetClient->QueuedCount(), q);
  net->RequestUserProfile({1, 2});
  EXPECT_EQ(net->enetClient->QueuedCount(), q + 1);
  net->status = 4;
  net->PublishStatus(s);
  EXPECT_EQ(net->enetClient->QueuedCount(), q + 2);
}

// Mini-map reports of thousands of riders and of a few by turns, with damaged ones between,
// reach the hub as protobuf reads each body (a damaged one not at all).
TEST_F(SessionTest, MapReportsOfBothSizesReachTheHubAsProtobufReadsThem) {
  std::mt19937 rng(260);
  auto body = [&](int entries) {
    proto::MsgUserMiniMapMessage r;
    r.set_servertimesec(rng());
    for (int i = 0; i < entries; ++i) {
      auto* e = r.add_positions();
      e->set_id(1000 + i), e->set_x(rng() % 100000), e->set_z(rng() % 100000);
    }
    std::string b = r.SerializeAsString();
    if (rng() % 6 == 0) b.resize(b.size() / 2);  // cut short
    return b;
  };
  std::string expected;
  int published = 0, wanted = 0;
  auto tok = gc->tinyMsgHub.Subscribe<UpdateMapIconsMessage>([&](const UpdateMapIconsMessage& m) {
    ++published;
    EXPECT_EQ(m.icons.SerializeAsString(), expected);
  });
  for (int i = 0; i < 60; ++i) {
    const std::string b = body(i % 2 ? static_cast<int>(rng() % 5) : 500 + static_cast<int>(rng() % 400));
    proto::MsgUserMiniMapMessage plain;
    if (plain.ParseFromArray(b.data(), static_cast<int>(b.size()))) ++wanted, expected = plain.SerializeAsString();
    Protocol p{Message::MSG_MAP_BIKE_ICONS, PayloadStream::FromText(b)};
    quorinnet::MessageDispatcher::Instance().DispatchOneMessage(p);
    ASSERT_EQ(published, wanted) << i;
  }
  gc->tinyMsgHub.Unsubscribe(tok);
  EXPECT_GT(wanted, 40);
}

// A profile request's body is its JSON value as printed, for no rider, one, several and the
// widest ids.
TEST(ProfileRequestTextTest, IsTheJsonValuePrinted) {
  const std::vector<std::vector<uint32_t>> cases = {
      {}, {0}, {7}, {2001, 2002}, {4294967295u, 10, 999, 1000, 0}, {123456789, 1, 22, 333, 4444, 55555}};
  for (const auto& ids : cases)
    EXPECT_EQ(NetworkController::ProfileRequestText(ids), nlohmann::json({{"uids", ids}}).dump()) << ids.size();
}

// --- scene flow --------------------------------------------------------------------------------

TEST_F(SessionTest, SceneAndMapLookups) {
  for (auto [map, scene] : std::vector<std::pair<uint32_t, int>>{{650, 11}, {8, 8}, {12, 5}, {6, 5}, {9, 7}})
    EXPECT_EQ(SceneFlow::GetTargetSence(map), scene) << map;
  gc->rideSelections.seriesEvent = SeriesEventInfo{};
  gc->rideSelections.seriesEvent->isfitLine = true;
  EXPECT_EQ(SceneFlow::GetRideScene(MatchType::Competition), 8);
  SceneFlow::connectMode = [] { return ConnectMode::Rower; };
  EXPECT_EQ(SceneFlow::GetRideScene(MatchType::FreeRide), 9);
  EXPECT_EQ(SceneFlow::GetRideScene(MatchType::RowerRoomMatch), 10);
  EXPECT_EQ(SceneFlow::SceneMapTypeOf(5), TargetSceneMapType::DefaultMap);
  EXPECT_EQ(SceneFlow::SceneMapTypeOf(11), TargetSceneMapType::ZudAd);
  EXPECT_EQ(SceneFlow::SceneMapTypeOf(7), TargetSceneMapType::None);
  EXPECT_EQ(SceneFlow::GetRouteConfigPath(), "Assets/_AB/Maps//_RouteConfig.json");
  BackAnchorInfo b(MatchType::MusicWorkout);
  EXPECT_EQ(b.GetId(), "");
  b.AddIds({"3", "4"});
  EXPECT_EQ(b.GetId(), "3");
}

TEST_F(SessionTest, LoadingReachesTheRideSceneAndExitReturnsHome) {
  ASSERT_TRUE(EnterAndConnect());
  // A picture in memory from the home pages and a route name too long for the loading label.
  ImageCache::cachedImageDic["http://pictures/cover.png"] =
      engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2), "cover");
  gc->CurMatchType(MatchType::FreeRide);
  gc->rideSelections.freeRide = FreeRideRouteInfo{std::string(300, 'W'), 7, false, ""};
  engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
  ASSERT_TRUE(Wait([] { return engine::GameObject::FindObject("UISceneLoadingCtrl") != nullptr; }));
  loop().RunFrames(1);
  auto* loading = engine::GameObject::FindObject("UISceneLoadingCtrl")->GetComponent<UISceneLoadingCtrl>();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(ImageCache::cachedImageDic.empty());
  ASSERT_GT(loading->className.size(), 3u);
  EXPECT_LT(loading->className.size(), 300u);
  EXPECT_EQ(loading->className.substr(loading->className.size() - 3), "...");
  std::string kept = loading->className.substr(0, loading->className.size() - 3);
  EXPECT_LT(Util::GetNumString(loading->classNameText, kept), 523.0f);
  EXPECT_EQ(loading->classNameText->text, loading->className);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 5; }));
  double loadedAt = engine::Time::time();
  EXPECT_FALSE(gc->sceneLoaded);
  ASSERT_TRUE(Wait([&] { return gc->sceneLoaded; }));
  EXPECT_GE(engine::Time::time() - loadedAt, 1.9);
  EXPECT_GE(engine::Time::time(), 5.0);  // 3 s shortest screen + 2 s after the set-up
  EXPECT_EQ(engine::GameObject::FindObject("UISceneLoadingCtrl"), nullptr);
  EXPECT_LE(std::llabs(gc->sceneLoadedCompleteTime - net->GetServerTime()), 1000);

  Util::ExitGame();  // a session exists: through the exit-loading scene to home
  EXPECT_EQ(net->status, 3);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 6; }));
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 2; }));

  net->DisConnect();
  Util::ExitGame();  // no session: to the launcher
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }));
}

// A ride on a downloadable map adds its label to the stored list of cached maps.
TEST_F(SessionTest, LoadedDownloadableMapIsRememberedAsCached) {
  ASSERT_TRUE(EnterAndConnect());
  engine::SceneManager::Register(11, "Zudad", [] { engine::GameObject::Create("BikeManager")->AddComponent<TestRide>(); });
  SceneFlow::downloadMapLabels[650] = "HY";
  SceneFlow::rideMaps.freeRideMapId = 650;
  gc->CurMatchType(MatchType::FreeRide);
  engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 11; }));
  ASSERT_TRUE(Wait([&] { return gc->sceneLoaded; }));
  EXPECT_EQ(AddressableManager::GetCachedMaps(), (std::vector<std::string>{"HY", ""}));
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("cachedMap", ""), "HY|");
}

TEST_F(SessionTest, LoadingGivesUpAndGoesHomeWhenAStepHangs) {
  SceneFlow::sessionWaitLimit = 5;
  SceneFlow::setUpWaitLimit = 5;
  net->status = 3;  // synced but never placed in a room
  engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 2; }));
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
  EXPECT_EQ(net->status, 1);

  // A ride scene whose set-up never finishes.
  engine::SceneManager::Register(5, "Map6", [] {
    engine::GameObject::Create("BikeManager")->AddComponent<TestRide>()->readyAtStart = false;
  });
  net->status = 4;
  engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 5; }));
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 2; }));
  EXPECT_FALSE(gc->sceneLoaded);
}

TEST_F(SessionTest, AMusicRaceLoadsItsRideWhileTheSessionIsOnlySynced) {
  SceneFlow::sessionWaitLimit = 5;
  net->status = 3;  // the race is set in the ride, after the loading
  gc->CurMatchType(MatchType::MusicMatch);
  engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
  const int rideScene = SceneFlow::GetRideScene(MatchType::MusicMatch);
  ASSERT_TRUE(Wait([rideScene] { return engine::SceneManager::ActiveScene().buildIndex() == rideScene; }));
  EXPECT_FALSE(gc->fullScreenWarningAlert->IsShown());
  EXPECT_EQ(net->status, 3);
}

TEST_F(SessionTest, ClosingPromptsDependOnTheScene) {
  // Ride scene of the default map: the network prompt; "EXIT" leaves or uploads by distance.
  for (float metres : {400.0f, 600.0f}) {
    SCOPED_TRACE(metres);
    net->status = 4;
    engine::SceneManager::LoadSceneAsync(5);
    ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 5 && SessionRide::Current(); }));
    auto* ride = static_cast<TestRide*>(SessionRide::Current());
    ride->distance = metres;
    net->CloseConnection(true);
    EXPECT_EQ(net->status, 1);
    ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
    gc->infoConfirmAlert->CancelButtonOnClick();  // "EXIT"
    if (metres > 500) {
      EXPECT_EQ(ride->uploads, 1);
    } else {
      EXPECT_EQ(ride->uploads, 0);
      ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }));
    }
  }
  // Home: a toast, then signed out to the launcher.
  engine::SceneManager::LoadSceneAsync(2);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 2; }));
  net->CloseConnection(true);
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
  EXPECT_TRUE(gc->logined);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }));
  EXPECT_FALSE(gc->logined);
  // Login scene: the quit prompt, but not after a kick-off.
  engine::SceneManager::LoadSceneAsync(1);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 1; }));
  gc->infoConfirmAlert->CancelButtonOnClick();
  net->beKicked = true;
  net->CloseConnection(true);
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  net->beKicked = false;
  net->CloseConnection(true);
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
}

// The pipeline's view is filled in place each frame: a frame without the root shows the
// defaults again, not what the last signed-in frame left.
TEST_F(SessionTest, PipelineViewFallsBackToDefaultsWithoutTheRoot) {
  ASSERT_TRUE(EnterAndConnect());
  auto env = HttpEnvironment::Get();
  ASSERT_EQ(env->StoredUserId(), "7");
  ASSERT_EQ(env->SignedInUserId(), std::optional<uint32_t>(7));
  ASSERT_FALSE(env->ServerToken().empty());
  const std::string session = env->SessionId();
  GameController* root = GameController::manager;
  GameController::manager = nullptr;
  loop().RunFrame();
  EXPECT_EQ(env->StoredUserId(), "");
  EXPECT_EQ(env->SignedInUserId(), std::nullopt);
  EXPECT_EQ(env->ServerToken(), "");
  EXPECT_EQ(env->AppVersion(), "1.0.0");
  EXPECT_EQ(env->ShareBehaviorId(), "");
  EXPECT_EQ(env->GameType(), 0);
  EXPECT_EQ(env->SessionId(), session);
  GameController::manager = root;
  loop().RunFrame();
  EXPECT_EQ(env->StoredUserId(), "7");
  EXPECT_EQ(env->SignedInUserId(), std::optional<uint32_t>(7));
  // The view is published again only when a figure changed: one changing alone still reaches
  // it the next frame.
  root->serverToken = "renewed token";
  loop().RunFrame();
  EXPECT_EQ(env->ServerToken(), "renewed token");
  Util::FreshShowID();
  loop().RunFrame();
  EXPECT_EQ(env->ShowId(), Util::GetShowID());
  EXPECT_EQ(env->ServerToken(), "renewed token");
}

// A text of the view changed to another of its length (in place, one character, or the last
// one), to an empty one and back reaches the view the next frame.
TEST_F(SessionTest, PipelineTextsChangedInPlaceReachTheViewNextFrame) {
  ASSERT_TRUE(EnterAndConnect());
  auto env = HttpEnvironment::Get();
  GameController* root = GameController::manager;
  const std::string version = GameController::appVersion;
  const std::string token = root->serverToken;
  ASSERT_GE(token.size(), 2u);
  std::string edited = token;
  for (size_t at : {size_t{0}, token.size() / 2, token.size() - 1}) {
    edited[at] = edited[at] == 'z' ? 'y' : 'z';
    root->serverToken.assign(edited);  // the same room, the same length
    loop().RunFrame();
    EXPECT_EQ(env->ServerToken(), edited) << at;
  }
  // Every length up to past two words, each character changed in its place alone.
  for (size_t n = 1; n <= 40; ++n) {
    std::string text(n, 'a');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
    root->serverToken = text;
    loop().RunFrame();
    ASSERT_EQ(env->ServerToken(), text) << n;
    for (size_t at = 0; at < n; ++at) {
      std::string changed = text;
      changed[at] = '#';
      root->serverToken.assign(changed);
      loop().RunFrame();
      ASSERT_EQ(env->ServerToken(), changed) << n << " " << at;
      root->serverToken.assign(text);
      loop().RunFrame();
      ASSERT_EQ(env->ServerToken(), text) << n << " " << at;
    }
  }
  root->serverToken.clear();
  loop().RunFrame();
  EXPECT_EQ(env->ServerToken(), "");
  root->serverToken = token;
  GameController::appVersion = std::string(version.size(), '9');
  loop().RunFrame();
  EXPECT_EQ(env->ServerToken(), token);
  EXPECT_EQ(env->AppVersion(), std::string(version.size(), '9'));
  GameController::appVersion = version;
  loop().RunFrame();
  EXPECT_EQ(env->AppVersion(), version);
}

// A request made in the frame the language changed carries the new language, not the one the
// last frame published.
TEST_F(SessionTest, ARequestRightAfterALanguageChangeAsksInTheNewLanguage) {
  ASSERT_TRUE(EnterAndConnect());
  std::shared_ptr<engine::GameObject> holder;
  if (!I18N::manager) holder = engine::GameObject::Create("Texts"), holder->AddComponent<I18N>();
  I18N* texts = I18N::manager;
  ASSERT_NE(texts, nullptr);
  texts->trans["en"] = nlohmann::json{{"Hello", "Hello"}};
  texts->trans["zh-cn"] = nlohmann::json{{"Hello", "你好"}};
  ASSERT_TRUE(texts->ChangeLang("zh-cn"));
  loop().RunFrame();
  auto env = HttpEnvironment::Get();
  ASSERT_EQ(env->Language(), "zh-cn");
  ASSERT_TRUE(texts->ChangeLang("en"));
  EXPECT_EQ(env->Language(), "en");  // no frame in between
  if (holder) engine::GameObject::DestroyImmediate(holder.get());
}

TEST_F(SessionTest, KickOffByHttpSignsOutToTheLauncher) {
  ASSERT_TRUE(EnterAndConnect());
  EXPECT_EQ(HttpEnvironment::Get()->StoredUserId(), "7");
  // The pipeline's environment is the session's: code 599 signs the rider out.
  api.Route("GET", "/api/x", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":599,"data":{}})"); });
  int calls = 0;
  SmartHTTP::GET(api.BaseUrl() + "/api/x", kToken, [&](const nlohmann::json&) { ++calls; }, [&](int64_t) { ++calls; });
  ASSERT_TRUE(Wait([&] { return net->beKicked; }));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(gc->logined);
  EXPECT_EQ(net->status, 1);
  ASSERT_TRUE(Wait([] { return engine::SceneManager::ActiveScene().buildIndex() == 0; }));
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(HttpEnvironment::Get()->IsGuest(), false);
  EXPECT_EQ(HttpEnvironment::Get()->StoredUserId(), "");  // signed out
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

TEST_F(SessionTest, DeviceLayerServicesHonourConsent) {
  api.Route("GET", "/api/v2/device/profile",
            [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"k":1}})"); });
  std::optional<std::pair<bool, nlohmann::json>> got;
  NetworkController::FetchForDevices("/api/v2/device/profile", [&](bool ok, const nlohmann::json& d) { got.emplace(ok, d); });
  ASSERT_TRUE(Wait([&] { return got.has_value(); }));
  EXPECT_TRUE(got->first);
  EXPECT_EQ(got->second.value("k", 0), 1);
  ASSERT_EQ(api.RequestsTo("/api/v2/device/profile").size(), 1u);
  EXPECT_EQ(api.RequestsTo("/api/v2/device/profile")[0].Header("Authorization"), "");  // no token, signed in or not
  got.reset();
  NetworkController::FetchForDevices("/api/v2/device/missing", [&](bool ok, const nlohmann::json& d) { got.emplace(ok, d); });
  ASSERT_TRUE(Wait([&] { return got.has_value(); }));
  EXPECT_FALSE(got->first);

  gc->privacyAgreed = false;
  EXPECT_FALSE(NetworkController::PostDeviceLog("/quorin/Upload/SN", R"({"SN":"X1"})"));
  gc->privacyAgreed = true;
  EXPECT_TRUE(NetworkController::PostDeviceLog("/quorin/Upload/SN", R"({"SN":"X1"})"));
  ASSERT_TRUE(Wait([&] { return logs.RequestsTo("/quorin/Upload/SN").size() == 1; }));
  EXPECT_EQ(NetworkController::SignedInUserIdText(), "7");
}

// With the session in place, a parse of the rider's own profile keeps the nickname under the key
// the login pages greet with.
TEST_F(SessionTest, ProfileParseKeepsTheNickname) {
  auto info = sync_messages::ParseHelper::ParseUserInfo(nlohmann::json::parse(R"({
    "height": 178, "weight": 70, "first_name": "Ana", "last_name": "Lind",
    "mhr_mode": 1, "MHR": 190, "LTHR": 165, "sex": 1, "birthday": "1990-3-7", "age": 35,
    "nickname": "Ana R", "id": 4242, "skin": 2, "FTP": 250, "spin_ability": 180,
    "login_at": 1766700000123, "ability": "B", "experience": 900, "point": 12,
    "complete_step": 2, "gold": 30, "avatar": "P50003",
    "equipment": {"normal": {
      "bicycle": {"rid": "1", "eid": "9", "attribute": {"weight": 7.5, "posture": 1, "aerodynamic": 0.3}, "addition": 2},
      "dress": {"rid": "2", "eid": "d4", "visible": true}}},
    "BWD": 3, "followNum": "12", "socialNum": "4", "fansNum": "5",
    "email": "a@b.c", "tac": "46", "mobile": "700", "has_password": true,
    "wechat": {"is_bound": true, "nickname": "w"}, "apple": {"is_bound": false, "nickname": "ap"},
    "is_auth": 1, "auth_info": {"show_name": "A*", "show_idcard": "1***"}
  })"));
  ASSERT_TRUE(info);
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("QRNnickname", ""), "Ana R");
}

// A device connection reaches the log server as an event and the API as the device-connect
// notice, with the rider's token, both with the device information.
TEST_F(SessionTest, DeviceConnectionIsToldToTheApi) {
  api.Route("POST", "/api/v2/match/device/connect",
            [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
  const std::string body = R"({"name":"QUORIN SIM TRAINER","result":"Connect Success"})";
  NetworkController::SendDeviceEvent("device", "connect", body);
  NetworkController::SendDeviceEvent("device", "disconnect", body);
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v2/match/device/connect").size() == 1 &&
                                logs.RequestsTo("/quorin/event/device/connect").size() == 1; }));
  auto notice = api.LastRequest("/api/v2/match/device/connect");
  EXPECT_EQ(notice->body, body);
  EXPECT_EQ(notice->Header("Authorization"), kToken);
  EXPECT_EQ(logs.LastRequest("/quorin/event/device/connect")->body, body);
  EXPECT_TRUE(api.RequestsTo("/api/v2/match/device/disconnect").empty());
}

// The session's own environment fills the common headers and the riding-setting click from the
// root, the Util ids and the device layer's machine: no test environment stands in.
TEST_F(SessionTest, SessionEnvironmentFillsHeadersAndClicksFromTheApp) {
  api.Route("GET", "/api/h", [](const auto&) { return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})"); });
  SceneFlow::connectMode = [] { return ConnectMode::SpinningBike; };
  Util::lastLogNid = 17;
  gc->SetCurMatchTypeDirectly(MatchType::Match);
  gc->rideSelections.event = SelectedEventInfo{"Crit", 50, false, ""};
  loop().RunFrames(1);  // the session refreshes its snapshot each frame
  auto get = [&] {
    int done = 0;
    SmartHTTP::GET(api.BaseUrl() + "/api/h", kToken, [&](const nlohmann::json&) { ++done; }, [&](int64_t) { ++done; });
    EXPECT_TRUE(Wait([&] { return done == 1; }));
    return *api.LastRequest("/api/h");
  };
  auto first = get();
  EXPECT_EQ(first.Header("mode"), "1");
  EXPECT_EQ(first.Header("Nid"), "17");
  EXPECT_EQ(first.Header("SessionId"), Util::GetSessionUUID());
  EXPECT_EQ(first.Header("ShowId"), Util::GetShowID());
  EXPECT_EQ(first.Header("DeviceId"), Util::GetDeviceUUID());

  // Log records carry the same node and session facts.
  BaseResult record;
  EXPECT_EQ(record.Nid, "17");
  EXPECT_EQ(record.SessionId, Util::GetSessionUUID());
  EXPECT_EQ(record.DeviceId, Util::GetDeviceUUID());

  // Back from the background: a new show id, the same session id.
  gc->OnApplicationPause(true);
  gc->OnApplicationPause(false);
  loop().RunFrames(1);
  auto second = get();
  EXPECT_NE(second.Header("ShowId"), first.Header("ShowId"));
  EXPECT_EQ(second.Header("ShowId"), Util::GetShowID());
  EXPECT_EQ(second.Header("SessionId"), first.Header("SessionId"));

  // In Match on a spinning bike the click carries the event id and the spinning game type.
  EXPECT_EQ(Telemetry::GetShareBehaviorId(), "50");
  Telemetry::SentRidingSettingClickMsg("Riding", "Music", "", "");
  ASSERT_TRUE(Wait([&] { return logs.RequestsTo("/quorin/btn-click/Riding/Music").size() == 1; }));
  EXPECT_EQ(logs.LastRequest("/quorin/btn-click/Riding/Music")->body, R"({"id":"50","type":117})");
  Util::lastLogNid = 0;
  SceneFlow::connectMode = {};
}

}  // namespace
}  // namespace quorin
