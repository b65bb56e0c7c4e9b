// The scripted ride is the same ride at any pace: ridden as fast as the local services answer,
// paced to the wall clock or on a machine busy with other work, the same script gives the same
// bytes.
// And a crowd scripted by the local real-time server reaches the ride over the real link: every
// rider is placed where its states put it, and the nearby boards keep them in road order; in the
// app's ride the riders near the rider get bikes and count among the riders nearby.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <fstream>
#include <map>
#include <sstream>

#include "local/LocalQuiet.h"
#include "local/LocalServices.h"
#include "app/RideCrowd.h"
#include "app/RideScript.h"
#include "app/AppSound.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "ride/bike/RideContext.h"
#include "engine/SettleChecks.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/LinkTraffic.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/routes/NearbyBoard.h"
#include "testing/TempDataDir.h"
#include "local/servers/realtime/LocalCrowd.h"

namespace quorin::app {
namespace {

using quorinnet::Message;
using quorinnet::PayloadStream;

// What a ride leaves behind: the record as the storage took it, the manifest as it stood after
// the last ridden second, the summary's upload body, the ride's lines and its sound file (the
// whole run, the upload and the way home included).
struct Ridden {
  RideResult result;
  std::string record, manifest, upload, lines, sound;
};

enum class Pace { Full, WallClock, Loaded };

// Threads that keep every core of the machine busy while they live.
class Load {
 public:
  Load() {
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      spinners_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
      });
  }
  ~Load() {
    stop_ = true;
    for (auto& t : spinners_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rides `script` once on fresh local services with the two scripted riders, the bots and a
// small crowd, at `pace`.
Ridden RideOnce(const std::string& script, Pace pace) {
  Ridden out;
  engine::MainLoop::Reset();
  testing::TempDataDir data;
  LocalServices services;
  std::string error;
  EXPECT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  EXPECT_TRUE(RideScript::Parse(script, &opt.actions, &error)) << error;
  opt.realtime = pace == Pace::WallClock;
  opt.crowd = 40;
  // The manifest names the record by its path in the run's own data folder.
  opt.eachSecond = [&](int) {
    out.manifest = ReadAll(QuorinSTManager::GetFileFullName(QuorinSTManager::manifestFileName));
    for (size_t at; (at = out.manifest.find(data.Path())) != std::string::npos;) out.manifest.replace(at, data.Path().size(), "<data>");
  };
  const std::string wav = data.Path() + "/ride.wav";
  AppSound speakers;
  EXPECT_TRUE(speakers.Start(SoundOptions{wav}, false, &error)) << error;
  std::ostringstream log;
  {
    std::optional<Load> load;
    if (pace == Pace::Loaded) load.emplace();
    out.result = RideScript::Run(services, opt, log);
  }
  speakers.Stop();
  out.sound = ReadAll(wav);
  // The per-second lines ("00:01  0.001 km ..."); the others name the run's own folder.
  std::istringstream lines(log.str());
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 6 && line[2] == ':' && line[5] == ' ') out.lines += line + "\n";
  EXPECT_TRUE(out.result.ok) << out.result.failedStep << ": " << out.result.error;
  if (auto object = services.Storage().Object(out.result.recordKey)) out.record = *object;
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  if (!summaries.empty()) out.upload = summaries.back().body;
  engine::MainLoop::Reset();
  return out;
}

// Two minutes with the scripted riders, the bot and a crowd: ridden as fast as the services
// answer, paced to the wall clock and with every core of the machine busy, the same record,
// manifest, upload, per-second lines and sound file, byte for byte.
TEST(RidePace, SameScriptAtAnyPaceAndUnderLoadGivesTheSameBytes) {
  const std::string script = "signin; connect; freeride; start; ride 2; finish";
  Ridden fast = RideOnce(script, Pace::Full);
  ASSERT_EQ(fast.result.seconds, 120);
  ASSERT_FALSE(fast.record.empty());
  ASSERT_FALSE(fast.manifest.empty());
  ASSERT_FALSE(fast.upload.empty());
  EXPECT_GT(fast.result.nearbyRiders, 2) << fast.lines;
  EXPECT_LT(fast.result.rideWallSeconds, 60.0);
  std::string wallClockSound;
  for (Pace pace : {Pace::WallClock, Pace::Loaded}) {
    SCOPED_TRACE(pace == Pace::WallClock ? "at the wall clock's pace" : "under load");
    Ridden other = RideOnce(script, pace);
    ASSERT_EQ(other.result.seconds, 120);
    if (pace == Pace::WallClock) {
      EXPECT_GE(other.result.rideWallSeconds, 120.0);
    }
    EXPECT_EQ(other.result.distances, fast.result.distances);
    EXPECT_TRUE(other.record == fast.record) << "the records differ (" << other.record.size() << " and " << fast.record.size() << " bytes)";
    EXPECT_EQ(other.manifest, fast.manifest);
    EXPECT_EQ(other.upload, fast.upload);
    EXPECT_EQ(other.lines, fast.lines);
    // The sound of the whole run, the upload and the way home included: a process's first run
    // is heard differently from its later ones, so the later two are compared.
    EXPECT_GT(other.sound.size(), 44u + 120u * 48000 * 4);
    if (pace == Pace::WallClock) wallClockSound = other.sound;
    else EXPECT_TRUE(other.sound == wallClockSound) << "the sound files differ (" << other.sound.size() << " and "
                                                    << wallClockSound.size() << " bytes)";
  }
}

// While the local services run, the frame after a message to the real-time server waits for the
// server's answer, slow or not; a handshake the server leaves unanswered holds the frames only for
// the patience, and the frames after go on at once.
TEST(LocalQuietTest, FramesWaitForTheServersAnswersAndGiveUpOnAnUnansweredHandshake) {
  constexpr int32_t kPing = 4242, kPong = 4243;
  engine::MainLoop::Reset();
  auto& loop = engine::MainLoop::Get();
  testing::LocalRealtimeServer server;
  ASSERT_TRUE(server.Start());
  server.AddTap([&server](int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
    if (msgno != kPing) return;
    // A slow answer, sent later from the server's queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server.SendTo(peer, kPong, std::string(payload.begin(), payload.end()));
  });
  LocalQuiet quiet;
  quiet.Install();
  quorinnet::MessageDispatcher dispatcher;
  std::vector<std::string> answers;
  dispatcher.SetDispatcher(kPong, [&](int32_t, PayloadStream* s) { answers.push_back(s ? s->ReadAllText() : ""); });
  quorinnet::EnetClientThread client;
  client.SetMessageDispatcher(&dispatcher);
  client.Config("127.0.0.1", server.Port());
  client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
  loop.RunFrame();  // waits for the handshake
  loop.RunFrame();
  ASSERT_EQ(client.Status(), quorinnet::EnetClientThread::LinkStatus::Ready);
  for (int i = 0; i < 3; ++i) {
    client.SendEnetMessage(kPing, PayloadStream::FromText("ping " + std::to_string(i)), true);
    loop.RunFrame();
    ASSERT_EQ(answers.size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(answers.back(), "ping " + std::to_string(i));
  }
  // A link whose handshake the server leaves unanswered.
  server.SetSilent(true);
  quorinnet::EnetClientThread unanswered;
  unanswered.SetMessageDispatcher(&dispatcher);
  unanswered.Config("127.0.0.1", server.Port());
  unanswered.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
  auto start = std::chrono::steady_clock::now();
  loop.RunFrame();
  const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(held, LocalQuiet::kPatienceSeconds);
  EXPECT_LT(held, engine::SettleChecks::kSettleWallSeconds);
  start = std::chrono::steady_clock::now();
  loop.RunFrames(10);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(answers.size(), 3u);
  unanswered.Disconnect();
  server.SetSilent(false);
  // The server answers again: the frames wait for it again.
  server.SetSilent(false);
  client.SendEnetMessage(kPing, PayloadStream::FromText("again"), true);
  loop.RunFrame();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers.back(), "again");
  client.Disconnect();
  quiet.Remove();
  engine::MainLoop::Reset();
}

// The link's counts are the process's: packets lost before the services started again (a link
// that went with the server's answers on their way, in an earlier run) hold no frame of the next.
TEST(LocalQuietTest, PacketsLostBeforeItsStartHoldNoFrame) {
  engine::MainLoop::Reset();
  auto& loop = engine::MainLoop::Get();
  quorinnet::LinkTraffic::serverSent.fetch_add(3);  // sent, never taken
  quorinnet::LinkTraffic::clientSent.fetch_add(2);  // sent, never taken
  LocalQuiet quiet;
  quiet.Install();
  const auto start = std::chrono::steady_clock::now();
  loop.RunFrames(3);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), LocalQuiet::kPatienceSeconds / 2);
  EXPECT_TRUE(quiet.Quiet());
  quiet.Remove();
  quorinnet::LinkTraffic::serverSent.fetch_sub(3);
  quorinnet::LinkTraffic::clientSent.fetch_sub(2);
  engine::MainLoop::Reset();
}

// States that come while a second is ridden wait for the next second; the rest passes.
TEST(HeldStatesTest, HoldsTheScriptedRidersStatesUntilReleasedAndStandsAsideAfter) {
  quorinnet::MessageDispatcher d;
  std::vector<std::string> got;  // "<handler>:<rider>"
  auto handler = [&got](const char* name) {
    return [&got, name](int32_t, PayloadStream* s) {
      proto::MsgRidingState st;
      ASSERT_TRUE(s && st.ParseFromArray(s->Data(), static_cast<int>(s->Size())));
      got.push_back(std::string(name) + ":" + std::to_string(st.id()));
    };
  };
  auto send = [&d](uint32_t id) {
    proto::MsgRidingState st;
    proto::Clear(st);
    st.set_id(id);
    std::string b = st.SerializeAsString();
    quorinnet::Protocol p{Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(b)};
    d.DispatchOneMessage(p);
  };
  d.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, handler("link"));
  auto original = d.Handler(Message::MSG_RIDING_INFO_SYNC);
  {
    HeldStates held(d, {7, 8});
    ASSERT_TRUE(held.Cover());
    send(7);  // not holding: passes at once
    held.Hold(true);
    send(8);
    send(9);  // not a scripted rider
    send(7);
    EXPECT_EQ(got, (std::vector<std::string>{"link:7", "link:9"}));
    EXPECT_EQ(held.Size(), 2u);
    held.Hold(false);
    held.Release();
    EXPECT_EQ(got, (std::vector<std::string>{"link:7", "link:9", "link:8", "link:7"}));
    EXPECT_EQ(held.Size(), 0u);

    // The link's owner registers a new handler: held states go to it, and the hold covers it again.
    held.Hold(true);
    send(8);
    d.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, handler("new"));
    held.Release();
    EXPECT_EQ(got.back(), "new:8");
    ASSERT_TRUE(held.Cover());
    send(7);
    EXPECT_EQ(got.back(), "new:8");
    held.Release();
    EXPECT_EQ(got.back(), "new:7");
    held.Hold(true);
    send(8);  // dropped with the hold
  }
  // Gone: the handler it stood in front of is back, nothing held comes late.
  EXPECT_NE(d.Handler(Message::MSG_RIDING_INFO_SYNC), original);  // the new one, not the first
  size_t before = got.size();
  send(8);
  ASSERT_EQ(got.size(), before + 1);
  EXPECT_EQ(got.back(), "new:8");

  // Gone while another handler stands: that one stays.
  {
    HeldStates held(d, {7});
    ASSERT_TRUE(held.Cover());
    d.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, handler("third"));
  }
  send(7);
  EXPECT_EQ(got.back(), "third:7");

  // Gone while a later hold stands in front of it: its stand-in, still called behind the later
  // one, passes every state on.
  {
    auto first = std::make_unique<HeldStates>(d, std::set<uint32_t>{7});
    ASSERT_TRUE(first->Cover());
    first->Hold(true);
    HeldStates second(d, {9});
    ASSERT_TRUE(second.Cover());
    send(7);
    EXPECT_EQ(first->Size(), 1u);
    EXPECT_EQ(got.back(), "third:7");
    first.reset();
    send(7);
    EXPECT_EQ(got.back(), "third:7");
    EXPECT_EQ(got.size(), before + 3);
  }
  d.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, {});
  HeldStates none(d, {7});
  EXPECT_FALSE(none.Cover());
}

// A hold tells its riders' states from the rest by the rider id in their bytes, as the full
// reader gives it: ids of one to five bytes, written longer than they need, first or after
// another field, in states too short for the quick look, cut off inside the id, or with no id.
TEST(HeldStatesTest, TellsItsRidersByTheIdTheFullReaderGives) {
  std::mt19937 rng(1342);
  auto varint = [](std::string& out, uint64_t v, int padding) {
    while (v >= 0x80 || padding > 0) {
      if (v < 0x80) --padding;
      out += static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    out += static_cast<char>(v);
  };
  const uint32_t widths[] = {0x7F, 0x3FFF, 0x1FFFFF, 0xFFFFFFF, 0xFFFFFFFF};
  for (int round = 0; round < 3000; ++round) {
    const uint32_t top = widths[round % 5];
    const uint32_t id = std::uniform_int_distribution<uint32_t>(0, top)(rng);
    std::string bytes;
    switch (round % 7) {
      case 0: bytes += '\x10', varint(bytes, 5, 0); [[fallthrough]];  // another field first
      default: bytes += '\x08', varint(bytes, id, round % 3 == 0 ? static_cast<int>(rng() % 3) : 0); break;
      case 1: bytes += '\x10', varint(bytes, id, 0); break;  // no id at all
    }
    if (round % 11 == 0) bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));  // cut off
    else
      for (int i = std::uniform_int_distribution<int>(0, 6)(rng); i > 0; --i) bytes += '\x18', varint(bytes, rng() % 300, 0);
    const uint32_t read = proto::RiderIdInBytes(bytes.data(), bytes.size());
    // The hold's riders: the id itself, a neighbour in its top bits, or both with another.
    const uint32_t near = id ^ (1u << std::uniform_int_distribution<int>(0, 31)(rng));
    std::set<uint32_t> riders;
    switch (round % 4) {
      case 0: riders = {id}; break;
      case 1: riders = {near}; break;
      case 2: riders = {id, near}; break;
      default: riders = {near, near + 1}; break;
    }
    quorinnet::MessageDispatcher d;
    int passed = 0;
    d.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [&passed](int32_t, PayloadStream*) { ++passed; });
    HeldStates held(d, riders);
    ASSERT_TRUE(held.Cover());
    held.Hold(true);
    quorinnet::Protocol p{Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(bytes)};
    d.DispatchOneMessage(p);
    const bool want = riders.count(read) != 0;
    ASSERT_EQ(held.Size(), want ? 1u : 0u) << "round " << round << " id " << id << " read " << read;
    ASSERT_EQ(passed, want ? 0 : 1) << "round " << round;
  }
}

// The ride driver on the fixture world with the local server's crowd over a real link.
class CrowdRideTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
  }
  void TearDown() override {
    root.reset();
    RideClock::Set(nullptr);
    DataDirTest::TearDown();
  }
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> root;
};

// The fixture crowd's ground under a place is the point that far along its road's key points,
// to the bit, read from the road itself: at both ends, past them, between points and at random,
// and nothing for a road the crowd does not ride.
TEST_F(CrowdRideTest, TheFixtureCrowdsGroundFollowsItsRoadsKeyPoints) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  const testing::LocalCrowd::Plan plan = FixtureCrowdPlan(*world.net, 10, 1001, 0);
  ASSERT_TRUE(plan.groundPosition);
  auto plain = [&](int road, float d) -> std::pair<float, float> {
    CatmullRomSpline* r = road == 1 || road == 2 ? world.net->GetRouteById(road) : nullptr;
    if (!r || !r->data || r->keyPointArray().size() < 2) return {0, 0};
    const std::vector<engine::Vector3>& pts = r->keyPointArray();
    const float total = r->totalDistance();
    float f = std::clamp(total > 0 ? d / total : 0.0f, 0.0f, 1.0f) * static_cast<float>(pts.size() - 1);
    size_t i = std::min(static_cast<size_t>(f), pts.size() - 2);
    float t = f - static_cast<float>(i);
    return {pts[i].x + (pts[i + 1].x - pts[i].x) * t, pts[i].z + (pts[i + 1].z - pts[i].z) * t};
  };
  std::mt19937 rng(260);
  int compared = 0;
  for (int road : {-1, 0, 1, 2, 3, 4, 7}) {
    CatmullRomSpline* r = world.net->GetRouteById(road);
    const float total = r && r->data ? r->totalDistance() : 100.0f;
    std::vector<float> ds = {0.0f, -3.0f, total, total + 5.0f, total / 3, std::nextafter(total, 0.0f), 1e-3f};
    for (int i = 0; i < 300; ++i) ds.push_back(std::uniform_real_distribution<float>(-10, total + 10)(rng));
    for (float d : ds) {
      const auto [x, z] = plan.groundPosition(road, d);
      const auto [px, pz] = plain(road, d);
      ASSERT_EQ(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(px)) << road << " " << d;
      ASSERT_EQ(std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(pz)) << road << " " << d;
      compared += road == 1 || road == 2;
    }
  }
  EXPECT_GT(compared, 600);
  // The two roads are there and apart: the ground is not nothing everywhere.
  EXPECT_NE(plan.groundPosition(1, 10.0f), (std::pair<float, float>{0, 0}));
}

TEST_F(CrowdRideTest, FewHundredRidersArePlacedAsTheirStatesSayAndKeptInRoadOrder) {
  constexpr int kCrowd = 300;
  constexpr uint32_t kRider = 1001;
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  root = engine::GameObject::Create("Ride");
  BikeManager* bm = root->AddComponent<BikeManager>();
  bm->routeNet = world.net;
  bm->session = &session;
  bm->record = &record;
  bm->devices = &devices;
  bm->matchType = MatchType::FreeRide;
  bm->spawnBots = false;
  bm->user.id = kRider;
  bm->user.weight = 72;
  bm->predefinedLines = {1, 2, 1, 2, 1, 2};
  bm->routeDirs = std::vector<bool>(6, true);
  devices.power = 200;
  devices.cadence = 85;
  loop().RunFor(2);
  ASSERT_TRUE(bm->finishInit);

  testing::LocalRealtimeServer server;
  ASSERT_TRUE(server.Start());
  auto crowd = std::make_shared<const testing::LocalCrowd>(
      FixtureCrowdPlan(*world.net, kCrowd, kRider, session.GetServerTime()));
  server.SetCrowd(crowd);
  quorinnet::MessageDispatcher dispatcher;
  std::map<uint32_t, proto::MsgRidingState> last;  // the latest state of each crowd rider
  dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [&](int32_t, PayloadStream* s) {
    proto::MsgRidingState st;
    if (!s || !st.ParseFromString(s->ReadAllText())) return;
    last[st.id()] = st;
    bm->RespondAction(st);
  });
  quorinnet::EnetClientThread client;
  client.SetMessageDispatcher(&dispatcher);
  client.Config("127.0.0.1", server.Port());
  client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
  ASSERT_TRUE(loop().RunUntilFrozen(
      [&] { return client.Status() == quorinnet::EnetClientThread::LinkStatus::Ready; }, 10));

  // Twenty seconds: each second the rider's state goes out and the crowd's answer comes in.
  for (int second = 0; second < 20; ++second) {
    const int64_t now = session.GetServerTime();
    proto::MsgRidingState own = bm->primaryBike->MakeState(now);
    own.set_id(kRider);
    client.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(own.SerializeAsString()));
    ASSERT_TRUE(WaitOnLink(client, [&] {
      if (last.size() < static_cast<size_t>(kCrowd)) return false;
      for (auto& [id, s] : last)
        if (proto::GetServerTime(s) != now) return false;
      return true;
    }, 10)) << "second " << second << ": " << last.size() << " riders heard";
    loop().RunFor(1);
  }
  // Up to the frame of the once-a-second tick: the boards were just re-sorted.
  for (size_t published = session.published.size(); session.published.size() == published;) loop().RunFrame(1 / 60.0);

  // Every crowd rider has a bike on the road and in the direction of its last state, where the
  // crowd is now (the state's place moved on by its speed), away from road ends.
  const int64_t now = session.GetServerTime();
  ASSERT_EQ(bm->GetPeers().size(), static_cast<size_t>(kCrowd));
  int checked = 0;
  for (int k = 0; k < kCrowd; ++k) {
    const uint32_t id = crowd->plan().firstId + static_cast<uint32_t>(k);
    MBike* b = bm->GetPlayerById(id);
    ASSERT_NE(b, nullptr) << id;
    const proto::MsgRidingState& s = last.at(id);
    auto [road, dir] = proto::GetCurRoadInfo(s);
    const testing::LocalCrowd::Place p = crowd->PlaceAt(k, now);
    const float length = world.road(p.road)->totalDistance();
    if (p.road != static_cast<int>(road) || p.distance < 15 || p.distance > length - 15) continue;
    ASSERT_NE(b->Tracker(), nullptr);
    EXPECT_EQ(b->Tracker()->route->id, p.road) << id;
    EXPECT_EQ(b->Direction(), dir != 0) << id;
    EXPECT_NEAR(b->CurrentDistance(), p.distance, 2.0f) << id;
    ++checked;
  }
  EXPECT_GT(checked, kCrowd / 2);

  // The boards of road 1 and 2 hold every bike on them, heads first (largest distance). The
  // tick re-places each bike once, so riders who passed one another in the last second may
  // still be out of order by what one gained on the other in it (under 3.5 m here).
  size_t onBoards = 0;
  for (int roadId : {1, 2})
    for (NearbyBoard* board : {world.road(roadId)->forwardBoards.get(), world.road(roadId)->backwarBoards.get()}) {
      float previous = 1e9f;
      int count = 0;
      for (BoardNode* n = board->Head(); n; n = n->Next(), ++count) {
        EXPECT_LE(n->CurrentDistance(), previous + 3.5f) << "road " << roadId << " bike " << n->bike->bikeID << (n->bike == bm->primaryBike ? " (own)" : "") << " dir " << n->bike->Direction() << " prev " << (n->Previous() ? n->Previous()->bike->bikeID : 0);
        previous = n->CurrentDistance();
        EXPECT_EQ(n->bike->Tracker()->route->id, roadId);
        EXPECT_EQ(n->List(), board);
        if (n->bike != bm->primaryBike) ++onBoards;
      }
      EXPECT_EQ(count, board->Count());
    }
  EXPECT_EQ(onBoards, static_cast<size_t>(kCrowd));
  client.Disconnect();
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

// The app's scripted ride among a few hundred riders of the local crowd: the riders near the
// rider come with full states and their profiles, get bikes where their states put them, kept in
// road order, and count in "riders nearby"; the others stay on the mini-map reports.
TEST(CrowdRide, TheRidersNearTheRiderGetBikesWhereTheCrowdIsAndCountAsNearby) {
  engine::MainLoop::Reset();
  testing::TempDataDir data;
  constexpr int kCrowd = 300;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.5; finish");
  opt.crowd = kCrowd;
  int near = 0, placed = 0, crowdBikes = -1, ordered = 0;
  opt.eachSecond = [&](int second) {
    if (second != 25) return;
    BikeManager* bm = BikeManager::manager;
    auto crowd = services.Realtime().Crowd();
    ASSERT_TRUE(bm && bm->primaryBike && crowd);
    // Looked at as the crowd's states of the next second have come in (a bike stands where its
    // last state put it until the next one comes).
    const int64_t asked = RideClock::Now();
    engine::MainLoop::Get().RunUntil(
        [&] {
          for (auto& [id, bike] : bm->GetPeers())
            if (crowd->IsCrowdId(id) && bike->lastRecvStatusStamp > asked) return true;
          return false;
        },
        1.5);
    engine::MainLoop::Get().RunFrames(1);
    const int64_t now = NetworkController::manager->GetServerTime();
    const proto::MsgRidingState own = bm->primaryBike->MakeState(now);
    // The ride's camera follows the rider from behind: it sees the rider and the road ahead,
    // not the road behind it.
    ASSERT_TRUE(bm->hooks.inView);
    const FixRouteControl* me = bm->primaryBike->bikeController;
    const engine::Vector3 heading = me->target_rotation * engine::Vector3::Forward();
    EXPECT_TRUE(bm->hooks.inView(me->target_pos));
    EXPECT_TRUE(bm->hooks.inView(me->target_pos + heading * 20));
    EXPECT_FALSE(bm->hooks.inView(me->target_pos - heading * 20));
    // Well inside the near distance: a rider's first state asks for its profile and the next
    // makes its bike, and riders meeting head-on close in at up to 20 m/s.
    testing::LocalCrowd::Plan inner = crowd->plan();
    inner.nearMeters = kCrowdNearMeters / 2;
    const testing::LocalCrowd well(inner);
    crowdBikes = 0;
    for (auto& [id, bike] : bm->GetPeers()) crowdBikes += crowd->IsCrowdId(id);
    for (int k = 0; k < kCrowd; ++k) {
      if (!well.IsNear(k, now, own)) continue;
      ++near;
      const uint32_t id = crowd->plan().firstId + static_cast<uint32_t>(k);
      MBike* b = bm->GetPlayerById(id);
      EXPECT_NE(b, nullptr) << id;
      if (!b) continue;
      EXPECT_EQ(b->userInfo.nickname, "Crowd " + std::to_string(id));  // its profile was answered
      const testing::LocalCrowd::Place p = crowd->PlaceAt(k, now);
      const float length = bm->routeNet->GetRouteById(p.road)->totalDistance();
      if (p.distance < 15 || p.distance > length - 15 || !b->Tracker()) continue;
      EXPECT_EQ(b->Tracker()->route->id, p.road) << id;
      EXPECT_EQ(b->Direction(), p.forward) << id;
      EXPECT_NEAR(b->CurrentDistance(), p.distance, 2.0f) << id;
      ++placed;
    }
    // The boards hold the bikes heads first; the last re-sort was up to a second ago, so two
    // riders may be out of order by what one gained on the other since (under 7 m here).
    for (int road : {1, 2}) {
      CatmullRomSpline* r = bm->routeNet->GetRouteById(road);
      for (NearbyBoard* board : {r->forwardBoards.get(), r->backwarBoards.get()}) {
        float previous = 1e9f;
        for (BoardNode* n = board->Head(); n; n = n->Next()) {
          EXPECT_LE(n->CurrentDistance(), previous + 7.0f) << "road " << road << " bike " << n->bike->bikeID;
          previous = n->CurrentDistance();
          EXPECT_EQ(n->bike->Tracker()->route->id, road);
          ordered += crowd->IsCrowdId(n->bike->bikeID);
        }
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  RideResult& r = rider.result;
  EXPECT_GT(near, 5);
  EXPECT_GT(placed, near / 2);
  EXPECT_GE(crowdBikes, near);
  EXPECT_LT(crowdBikes, kCrowd);  // the far riders have no bike
  EXPECT_EQ(ordered, crowdBikes);
  // The result counts the crowd's riders among the riders nearby.
  int crowdNearby = 0;
  for (uint32_t id : r.nearbyIds) crowdNearby += id >= 100001 && id < 100001 + kCrowd;
  EXPECT_GT(crowdNearby, 5);
  std::ostringstream summary;
  RideScript::PrintSummary(r, summary);
  EXPECT_NE(summary.str().find("riders nearby " + std::to_string(r.nearbyRiders) + "\n"), std::string::npos);
  EXPECT_GT(r.nearbyRiders, crowdNearby);  // with the scripted riders and the bot
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
