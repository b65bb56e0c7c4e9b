#include "local/servers/realtime/LocalCrowd.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "engine/MainLoop.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/FrameCodec.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "testing/EngineTest.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::testing {
namespace {

using quorinnet::Message;
using quorinnet::PayloadStream;

// One loop of a 100 m road and a 20 m link, forward; the same loop backward.
LocalCrowd::Plan LoopPlan(int count) {
  LocalCrowd::Plan p;
  p.count = count;
  p.courses = {{{1, true, 100}, {2, true, 20}}, {{1, false, 100}, {2, false, 20}}};
  p.originMs = 50'000;
  return p;
}

TEST(LocalCrowd, SteadySpeedBalancesRollingAndAir) {
  // 200 W = v (0.004 x 80 x 9.81 + 0.5 x 1.225 x 0.3 x v^2): 3.1392 v + 0.18375 v^3 = 200.
  EXPECT_NEAR(LocalCrowd::SteadySpeed(200), 9.733f, 0.003f);
  // 100 W: 3.1392 v + 0.18375 v^3 = 100 gives 7.47 m/s.
  EXPECT_NEAR(LocalCrowd::SteadySpeed(100), 7.47f, 0.01f);
  EXPECT_EQ(LocalCrowd::SteadySpeed(0), 0.0f);
}

TEST(LocalCrowd, RidersAreSpreadAlongTheirCourseAndFollowItsRoads) {
  const LocalCrowd crowd(LoopPlan(4));  // riders 0 and 2 forward, 1 and 3 backward
  // At the origin: each course's two riders are half a loop (60 m) apart.
  for (int k = 0; k < 4; ++k) {
    const double v = crowd.Speed(k);
    ASSERT_GT(v, 7.0) << k;
    ASSERT_LT(v, 12.0) << k;
    const double start = k < 2 ? 0 : 60;
    for (double target : {30.0, 105.0, 125.0}) {  // on road 1, on the link, round again on road 1
      double t = (target - start) / v;
      if (t < 0) t += 120 / v;
      const int64_t ms = 50'000 + static_cast<int64_t>(t * 1000 + 0.5);
      const double along = std::fmod(start + v * (static_cast<double>(ms - 50'000) / 1000), 120.0);
      const LocalCrowd::Place p = crowd.PlaceAt(k, ms);
      const bool forward = k % 2 == 0;
      EXPECT_EQ(p.forward, forward) << k;
      if (along < 100) {
        EXPECT_EQ(p.road, 1) << k << " at " << along;
        EXPECT_NEAR(p.distance, forward ? along : 100 - along, 0.01) << k;
        EXPECT_EQ(p.nextRoad, 2);
      } else {
        EXPECT_EQ(p.road, 2) << k << " at " << along;
        EXPECT_NEAR(p.distance, forward ? along - 100 : 120 - along, 0.01) << k;
        EXPECT_EQ(p.nextRoad, 1);
      }
      EXPECT_EQ(p.nextForward, forward);
    }
  }
  // Lanes sit on the side of the travel direction.
  EXPECT_GT(crowd.Offset(0), 0);
  EXPECT_LT(crowd.Offset(1), 0);
}

TEST(LocalCrowd, FramesCarryEveryRiderOnceWithinTheSizeLimit) {
  const LocalCrowd crowd(LoopPlan(500));
  auto frames = crowd.FramesAt(80'000, 1200);
  std::map<uint32_t, int> seen;
  for (auto& f : frames) {
    EXPECT_LE(f.size(), 1200u);
    auto list = quorinnet::FrameCodec::DataToBoardCastProtocol(std::make_shared<const std::vector<uint8_t>>(f));
    ASSERT_TRUE(list);
    for (auto& p : *list) {
      ASSERT_EQ(p.msgno, Message::MSG_RIDING_INFO_SYNC);
      proto::MsgRidingState s;
      ASSERT_TRUE(s.ParseFromString(p.stream->ReadAllText()));
      EXPECT_EQ(proto::GetServerTime(s), 80'000);
      ++seen[s.id()];
    }
  }
  ASSERT_EQ(seen.size(), 500u);
  EXPECT_EQ(seen.begin()->first, 100001u);
  EXPECT_EQ(seen.rbegin()->first, 100500u);
  for (auto& [id, n] : seen) EXPECT_EQ(n, 1) << id;
}

// With a near distance a listener gets the states of the riders around it only: along its road
// without a ground position, on the ground with one.
TEST(LocalCrowd, NearDistanceKeepsTheStatesOfTheRidersAroundTheListener) {
  LocalCrowd::Plan plan = LoopPlan(240);
  plan.nearMeters = 10;
  const LocalCrowd alongRoad(plan);
  plan.groundPosition = [](int road, float d) -> std::pair<float, float> {
    return road == 1 ? std::pair{d, 0.0f} : std::pair{100.0f - d * 5, 3.0f};  // road 2 folds back
  };
  const LocalCrowd onGround(plan);
  proto::MsgRidingState listener;
  proto::Clear(listener);
  proto::SetRoadInfo(listener, 1, 1, 2, 1);
  proto::SetDistance(listener, 95);
  const int64_t ms = 70'000;
  auto idsIn = [](const std::vector<std::vector<uint8_t>>& frames) {
    std::set<uint32_t> ids;
    for (auto& f : frames) {
      auto list = quorinnet::FrameCodec::DataToBoardCastProtocol(std::make_shared<const std::vector<uint8_t>>(f));
      if (!list) continue;
      for (auto& p : *list) {
        proto::MsgRidingState s;
        if (s.ParseFromString(p.stream->ReadAllText())) ids.insert(s.id());
      }
    }
    return ids;
  };
  for (const LocalCrowd* crowd : {&alongRoad, &onGround}) {
    std::set<uint32_t> expected;
    for (int k = 0; k < crowd->Count(); ++k) {
      const LocalCrowd::Place p = crowd->PlaceAt(k, ms);
      const bool near = crowd == &alongRoad
                            ? p.road == 1 && std::abs(p.distance - 95) <= 10
                            : std::hypot(crowd->plan().groundPosition(p.road, p.distance).first - 95,
                                         crowd->plan().groundPosition(p.road, p.distance).second) <= 10;
      EXPECT_EQ(crowd->IsNear(k, ms, listener), near) << k;
      if (near) expected.insert(crowd->plan().firstId + static_cast<uint32_t>(k));
    }
    ASSERT_GT(expected.size(), 5u);
    ASSERT_LT(expected.size(), 120u);
    EXPECT_EQ(idsIn(crowd->FramesFor(ms, listener)), expected);
  }
  // Ground: the riders on road 2 within 10 m of the listener (road 2's first 3 m lie there).
  int onRoad2 = 0;
  for (int k = 0; k < onGround.Count(); ++k) {
    const LocalCrowd::Place p = onGround.PlaceAt(k, ms);
    onRoad2 += p.road == 2 && onGround.IsNear(k, ms, listener);
  }
  EXPECT_GT(onRoad2, 0);
  // Without a near distance every rider's state goes.
  EXPECT_EQ(idsIn(LocalCrowd(LoopPlan(240)).FramesFor(ms, listener)).size(), 240u);
}

// The frames and the map reports are the states and the report that protobuf writes one by one,
// packed in order: over crowds of every size, with and without a near distance and a ground,
// listeners anywhere, map offsets that wrap below zero and frame limits down to one state.
TEST(LocalCrowd, FramesAndMapReportsAreThoseWrittenOneByOne) {
  std::mt19937 rng(134);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // One moment filled anew in every round, as the server keeps it: crowds of other sizes, with
  // and without ground positions, must leave nothing of theirs in it.
  LocalCrowd::Moment kept;
  for (int round = 0; round < 60; ++round) {
    LocalCrowd::Plan plan;
    plan.count = round == 0 ? 0 : static_cast<int>(rng() % 700);
    const float a = static_cast<float>(uniform(20, 3000)), b = static_cast<float>(uniform(5, 400));
    plan.courses = {{{1, true, a}, {2, true, b}}, {{1, false, a}, {2, false, b}}};
    if (round % 3 == 0) plan.courses.push_back({{3, round % 2 == 0, b}});
    if (round % 7 == 3) plan.courses.push_back({{4, true, 0.0f}});  // a course of no length: riders stay put
    plan.firstId = 1 + rng() % 3'000'000;
    // Server times of today's clock too (six-byte words), as the app's rides have them.
    plan.originMs = static_cast<int64_t>(rng() % 100'000) + (round % 2 == 1 ? 1'700'000'000'000 : 0);
    plan.nearMeters = round % 4 == 0 ? 0 : static_cast<float>(uniform(0.5, 300));
    if (round % 5 != 1)
      plan.groundPosition = [scale = static_cast<float>(uniform(-40, 40))](int road, float d) -> std::pair<float, float> {
        return {d * scale * 0.1f + static_cast<float>(road) * 7.3f, std::sin(d * 0.01f) * scale * 30};
      };
    // Offsets that wrap below zero (five-byte words), and none at all beside ids from 1, so
    // that words of one, two and three bytes come too.
    plan.miniMapOffset = round % 3 == 2 ? 0 : static_cast<int32_t>(rng() % 4'000'000) - 2'000'000;
    if (round % 3 == 2) plan.firstId = 1;
    const LocalCrowd crowd(plan);
    const int64_t ms = plan.originMs + static_cast<int64_t>(rng() % 20'000'000) - 1'000'000;
    const size_t maxBytes = std::vector<size_t>{40, 120, 1200, 4000}[rng() % 4];
    proto::MsgRidingState listener;
    proto::Clear(listener);
    const int road = 1 + static_cast<int>(rng() % 3);
    proto::SetRoadInfo(listener, static_cast<uint32_t>(road), 1, 2, 1);
    proto::SetDistance(listener, uniform(0, a));
    const float own = static_cast<float>(proto::GetDistance(listener));

    auto near = [&](int k) {
      if (plan.nearMeters <= 0) return true;
      const LocalCrowd::Place p = crowd.PlaceAt(k, ms);
      if (!plan.groundPosition) return p.road == road && std::abs(p.distance - own) <= plan.nearMeters;
      const auto [x, z] = plan.groundPosition(p.road, p.distance);
      const auto [ox, oz] = plan.groundPosition(road, own);
      return std::hypot(x - ox, z - oz) <= plan.nearMeters;
    };
    auto packed = [&](auto&& include) {
      std::vector<std::vector<uint8_t>> frames;
      std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries;
      size_t bytes = 2;
      auto flush = [&] {
        std::vector<uint8_t> frame;
        if (!entries.empty() && quorinnet::FrameCodec::CreateCombinedFrame(entries, frame)) frames.push_back(frame);
        entries.clear();
        bytes = 2;
      };
      for (int k = 0; k < crowd.Count(); ++k) {
        if (!include(k)) continue;
        const std::string body = crowd.StateAt(k, ms).SerializeAsString();
        if (!entries.empty() && bytes + body.size() + 3 > maxBytes) flush();
        entries.emplace_back(Message::MSG_RIDING_INFO_SYNC, std::vector<uint8_t>(body.begin(), body.end()));
        bytes += body.size() + 3;
      }
      flush();
      return frames;
    };
    EXPECT_TRUE(crowd.FramesFor(ms, listener, maxBytes) == packed(near)) << round;
    EXPECT_TRUE(crowd.FramesAt(ms, maxBytes) == packed([](int) { return true; })) << round;
    crowd.MomentAt(ms, kept);
    // The moment worked out course by course holds each rider's own place, to the bit.
    ASSERT_EQ(kept.places.size(), static_cast<size_t>(crowd.Count())) << round;
    for (int k = 0; k < crowd.Count(); ++k) {
      const LocalCrowd::Place p = crowd.PlaceAt(k, ms), &q = kept.places[static_cast<size_t>(k)];
      ASSERT_TRUE(p.road == q.road && p.forward == q.forward && p.nextRoad == q.nextRoad &&
                  p.nextForward == q.nextForward && std::bit_cast<uint32_t>(p.distance) == std::bit_cast<uint32_t>(q.distance))
          << round << " rider " << k;
    }
    EXPECT_TRUE(crowd.FramesFor(kept, listener, maxBytes) == packed(near)) << round;
    const std::string report = crowd.MiniMapBytesAt(kept);
    EXPECT_TRUE(report == crowd.MiniMapAt(ms).SerializeAsString()) << round;
    proto::MsgUserMiniMapMessage parsed;
    ASSERT_TRUE(parsed.ParseFromString(report)) << round;
    EXPECT_EQ(parsed.positions_size(), plan.groundPosition ? plan.count : 0) << round;
  }
}

// Mini-map words round as lround does, to the bit: halves away from zero, the floats just
// below and above them, whole figures, both signs, where the fast rounding hands over (2^30)
// and past it, and random figures of every size.
TEST(LocalCrowd, RoundingIsLroundsToTheBit) {
  std::vector<float> cases = {0.f, -0.f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f,
                              0.50000006f, -0.50000006f, 1e-30f, -1e-30f, 8388607.5f, -8388607.5f, 8388608.f,
                              16777217.f, 0x1p30f, -0x1p30f, std::nextafter(0x1p30f, 0.f),
                              -std::nextafter(0x1p30f, 0.f), 0x1p31f * 0.75f, -0x1p31f * 0.75f, 0x1p31f,
                              -0x1p31f, 3e9f, -3e9f, 1e12f, -1e12f};
  for (float h = 0.5f; h < 1e7f; h = h * 3 + 0.5f) {
    cases.push_back(std::nextafter(h, 0.f));
    cases.push_back(std::nextafter(h, 1e9f));
    cases.push_back(-std::nextafter(h, 0.f));
  }
  std::mt19937 rng(260);
  for (int i = 0; i < 20000; ++i) {
    uint32_t bits = static_cast<uint32_t>(rng());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v) && std::fabs(v) < 0x1p31f * 0.75f) cases.push_back(v);
    cases.push_back(std::uniform_real_distribution<float>(-5000, 5000)(rng));
  }
  for (float v : cases) EXPECT_EQ(LocalCrowd::Round(v), static_cast<int32_t>(std::lround(v))) << v;
}

// The place along a course is fmod's to the bit: next to multiples of the length (where the
// rounded quotient is one off), at zero and below, far out, and for figures that are not numbers.
TEST(LocalCrowd, PlacesAlongACourseAreFmodsToTheBit) {
  auto same = [](double x, double len) {
    return std::bit_cast<uint64_t>(LocalCrowd::Wrap(x, len)) == std::bit_cast<uint64_t>(std::fmod(x, len));
  };
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (double len : {1.0, 0.1, 120.0, 1234.5678, 7919.123456789, 3e-300, 1e300})
    for (double k : {0.0, 1.0, 3.0, 10.0, 12345.0, 9.0e15, 1e30}) {
      const double m = k * len;
      for (double x : {m, std::nextafter(m, 0.0), std::nextafter(m, inf), m + len / 2, -m, -0.0, inf, -inf, nan})
        EXPECT_TRUE(same(x, len)) << x << " " << len;
    }
  EXPECT_TRUE(same(5.0, 0.0) || std::isnan(LocalCrowd::Wrap(5.0, 0.0)));
  EXPECT_TRUE(same(5.0, -3.0));
  EXPECT_TRUE(same(5.0, nan));
  std::mt19937_64 rng(134);
  for (int i = 0; i < 200'000; ++i) {
    const double len = std::uniform_real_distribution<double>(0.5, 20'000)(rng);
    const double x = i % 4 == 0 ? static_cast<double>(rng() % 1'000'000) * len * (1 + (i % 3 - 1) * 1e-16)
                                : std::uniform_real_distribution<double>(-1e3, 2e8)(rng);
    ASSERT_TRUE(same(x, len)) << x << " " << len;
  }
  // And a rider's place is what its spacing along the course and its speed give, through fmod.
  LocalCrowd::Plan plan = LoopPlan(501);
  plan.courses.push_back({{3, true, 7.25f}});
  const LocalCrowd crowd(plan);
  for (int k = 0; k < crowd.Count(); ++k)
    for (int64_t ms : {int64_t{0}, int64_t{49'999}, int64_t{50'000}, int64_t{3'600'000} + k, int64_t{10'800'000} * 7 + k * 13}) {
      const size_t n = plan.courses.size(), ci = static_cast<size_t>(k) % n;
      float len = 0;  // summed as the crowd sums it
      for (const auto& seg : plan.courses[ci]) len += std::max(0.0f, seg.length);
      const int onCourse = (plan.count - static_cast<int>(ci) + static_cast<int>(n) - 1) / static_cast<int>(n);
      const double start = static_cast<double>(k / static_cast<int>(n)) * len / std::max(1, onCourse);
      double along = std::fmod(start + crowd.Speed(k) * static_cast<double>(ms - plan.originMs) / 1000.0, len);
      if (along < 0) along += len;
      const auto& course = plan.courses[ci];
      size_t i = 0;
      while (i + 1 < course.size() && along >= course[i].length) along -= course[i++].length;
      const double d = std::min<double>(along, course[i].length);
      const LocalCrowd::Place p = crowd.PlaceAt(k, ms);
      EXPECT_EQ(p.road, course[i].road) << k << " " << ms;
      EXPECT_EQ(std::bit_cast<uint32_t>(p.distance),
                std::bit_cast<uint32_t>(static_cast<float>(course[i].forward ? d : course[i].length - d)))
          << k << " " << ms;
    }
}

TEST(LocalCrowd, EachCrowdRiderHasItsOwnProfile) {
  const LocalCrowd crowd(LoopPlan(50));
  auto a = crowd.ProfileOf(100001), b = crowd.ProfileOf(100050);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id(), 100001u);
  EXPECT_EQ(a->username(), "Crowd 100001");
  EXPECT_EQ(b->username(), "Crowd 100050");
  for (auto& p : {*a, *b}) {
    EXPECT_GE(p.weight(), 600);
    EXPECT_LT(p.weight(), 900);
    EXPECT_TRUE(p.IsInitialized());
  }
  EXPECT_FALSE(crowd.ProfileOf(100000));
  EXPECT_FALSE(crowd.ProfileOf(100051));
}

// A report too long for one frame goes in parts of whole entries: each part a report of the same
// second within the size, the parts' entries together the report's, in order.
TEST(LocalCrowd, AMapReportTooLongForOneFrameGoesInPartsOfWholeEntries) {
  auto entriesOf = [](const std::vector<std::string>& parts, uint32_t second) {
    std::vector<std::string> out;
    for (const std::string& part : parts) {
      proto::MsgUserMiniMapMessage m;
      EXPECT_TRUE(m.ParseFromString(part));
      EXPECT_EQ(m.servertimesec(), second);
      for (const auto& e : m.positions()) out.push_back(e.SerializeAsString());
    }
    return out;
  };
  for (int count : {0, 1, 50, 5000}) {
    LocalCrowd::Plan plan = LoopPlan(count);
    plan.originMs = 1'700'000'000'000;  // a second of three bytes
    plan.miniMapOffset = -2'000'000;    // words of five bytes
    plan.groundPosition = [](int road, float d) -> std::pair<float, float> { return {d * 3, road * 40.0f}; };
    const LocalCrowd crowd(plan);
    const LocalCrowd::Moment at = crowd.MomentAt(plan.originMs + 90'000);
    const std::string report = crowd.MiniMapBytesAt(at);
    proto::MsgUserMiniMapMessage whole;
    ASSERT_TRUE(whole.ParseFromString(report));
    const std::vector<std::string> expected = entriesOf({report}, whole.servertimesec());
    for (size_t most : {size_t{40}, size_t{64}, size_t{1000}, quorinnet::FrameCodec::kMaxSinglePayload}) {
      const auto parts = LocalCrowd::SplitMiniMapReport(report, most);
      ASSERT_FALSE(parts.empty());
      for (const std::string& part : parts) EXPECT_LE(part.size(), most) << count << " " << most;
      if (report.size() <= most) {
        EXPECT_EQ(parts, std::vector<std::string>{report});
      }
      EXPECT_EQ(entriesOf(parts, whole.servertimesec()), expected) << count << " " << most;
    }
  }
  // Five thousand riders do not fit in one frame.
  LocalCrowd::Plan plan = LoopPlan(5000);
  plan.groundPosition = [](int road, float d) -> std::pair<float, float> { return {d, road * 1.0f}; };
  const LocalCrowd crowd(plan);
  EXPECT_GT(crowd.MiniMapBytesAt(crowd.MomentAt(60'000)).size(), quorinnet::FrameCodec::kMaxSinglePayload);
}

class CrowdServerTest : public EngineTest {};

// Connects `link` to the local server with the local token, its messages to `dispatcher`.
void ConnectToServer(quorinnet::EnetClientThread& link, quorinnet::MessageDispatcher& dispatcher,
                     const LocalRealtimeServer& server) {
  link.SetMessageDispatcher(&dispatcher);
  link.Config("127.0.0.1", server.Port());
  link.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
}

TEST_F(CrowdServerTest, TheServerAnswersAListenersStateWithTheCrowdOfThatMoment) {
  LocalRealtimeServer server;
  ASSERT_TRUE(server.Start());
  LocalCrowd::Plan plan = LoopPlan(300);
  plan.listeners = {7};
  plan.groundPosition = [](int road, float d) -> std::pair<float, float> { return {d * 0.5f, road * 10.0f}; };
  server.SetCrowd(std::make_shared<const LocalCrowd>(plan));
  struct Client {
    quorinnet::EnetClientThread link;
    quorinnet::MessageDispatcher dispatcher;
    std::map<uint32_t, proto::MsgRidingState> states;
    std::vector<std::string> miniMaps;
  };
  Client listener, other;
  for (Client* c : {&listener, &other}) {
    c->dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [c](int32_t, PayloadStream* s) {
      proto::MsgRidingState st;
      if (s && st.ParseFromString(s->ReadAllText())) c->states[st.id()] = st;
    });
    c->dispatcher.SetDispatcher(Message::MSG_MAP_BIKE_ICONS, [c](int32_t, PayloadStream* s) {
      if (s) c->miniMaps.push_back(s->ReadAllText());
    });
    ConnectToServer(c->link, c->dispatcher, server);
  }
  auto ready = [](Client& c) { return c.link.Status() == quorinnet::EnetClientThread::LinkStatus::Ready; };
  ASSERT_TRUE(loop().RunUntil([&] { return ready(listener) && ready(other); }, 5));
  auto send = [](Client& c, uint32_t id, int64_t ms) {
    proto::MsgRidingState s;
    proto::Clear(s);
    s.set_id(id);
    proto::SetServerTime(s, ms);
    c.link.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(s.SerializeAsString()));
  };
  send(other, 8, 61'000);     // not a listener: echoed to the listener, no crowd in answer
  send(listener, 7, 62'000);  // a listener: the crowd of 62 s answers
  ASSERT_TRUE(loop().RunUntil([&] {
    return listener.states.size() == 301 && other.states.count(7) && !listener.miniMaps.empty();
  }, 5)) << listener.states.size();
  const LocalCrowd& crowd = *server.Crowd();
  for (int k = 0; k < 300; ++k) {
    const proto::MsgRidingState& got = listener.states.at(100001u + static_cast<uint32_t>(k));
    EXPECT_EQ(proto::GetServerTime(got), 62'000);
    EXPECT_EQ(got.SerializeAsString(), crowd.StateAt(k, 62'000).SerializeAsString()) << k;
  }
  EXPECT_EQ(other.states.size(), 1u);  // only the listener's own state
  // The mini-map report of that moment too, every rider on it, to the listener alone.
  ASSERT_EQ(listener.miniMaps.size(), 1u);
  EXPECT_EQ(listener.miniMaps[0], crowd.MiniMapAt(62'000).SerializeAsString());
  EXPECT_EQ(crowd.MiniMapAt(62'000).positions_size(), 300);
  EXPECT_TRUE(other.miniMaps.empty());
  server.SetCrowd(nullptr);
}

// A crowd whose report is too long for one frame reaches the listener in parts: every rider on
// its map, once.
TEST_F(CrowdServerTest, AMapReportOfFiveThousandRidersReachesTheListenerInParts) {
  LocalRealtimeServer server;
  ASSERT_TRUE(server.Start());
  LocalCrowd::Plan plan = LoopPlan(5000);
  plan.listeners = {7};
  plan.nearMeters = 1;  // few states: the report is the point
  plan.groundPosition = [](int road, float d) -> std::pair<float, float> { return {d * 0.5f, road * 10.0f}; };
  server.SetCrowd(std::make_shared<const LocalCrowd>(plan));
  quorinnet::EnetClientThread link;
  quorinnet::MessageDispatcher dispatcher;
  std::mutex m;
  std::vector<std::string> reports;
  dispatcher.SetDispatcher(Message::MSG_MAP_BIKE_ICONS, [&](int32_t, PayloadStream* s) {
    std::lock_guard lock(m);
    if (s) reports.push_back(s->ReadAllText());
  });
  ConnectToServer(link, dispatcher, server);
  ASSERT_TRUE(loop().RunUntil([&] { return link.Status() == quorinnet::EnetClientThread::LinkStatus::Ready; }, 5));
  proto::MsgRidingState st;
  proto::Clear(st);
  st.set_id(7);
  proto::SetServerTime(st, 62'000);
  link.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(st.SerializeAsString()));
  const LocalCrowd& crowd = *server.Crowd();
  const std::vector<std::string> parts = LocalCrowd::SplitMiniMapReport(
      crowd.MiniMapBytesAt(crowd.MomentAt(62'000)), quorinnet::FrameCodec::kMaxSinglePayload);
  ASSERT_GT(parts.size(), 1u);
  ASSERT_TRUE(loop().RunUntil([&] {
    std::lock_guard lock(m);
    return reports.size() >= parts.size();
  }, 5));
  std::set<uint32_t> ids;
  std::lock_guard lock(m);
  EXPECT_EQ(reports, parts);
  for (const std::string& r : reports) {
    proto::MsgUserMiniMapMessage report;
    ASSERT_TRUE(report.ParseFromString(r));
    for (const auto& e : report.positions()) EXPECT_TRUE(ids.insert(e.id()).second) << e.id();
  }
  EXPECT_EQ(ids.size(), 5000u);
  server.SetCrowd(nullptr);
}

// A combined send of a list handed over and of one kept by the caller alike: every tap sees each
// entry whole, in order, and a peer gets each message of the frame.
TEST_F(CrowdServerTest, ACombinedSendReachesTheTapsAndThePeersWholeHandedOverOrKept) {
  LocalRealtimeServer server;
  ASSERT_TRUE(server.Start());
  std::mutex m;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> tapped;
  const int tap = server.AddTap([&](int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
    std::lock_guard lock(m);
    if (peer == 0) tapped.emplace_back(msgno, payload);
  });
  quorinnet::EnetClientThread link;
  quorinnet::MessageDispatcher dispatcher;
  std::vector<std::string> popups, states;
  dispatcher.SetDispatcher(Message::MSG_PUSH_POPUP, [&](int32_t, PayloadStream* s) { popups.push_back(s ? s->ReadAllText() : ""); });
  dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [&](int32_t, PayloadStream* s) { states.push_back(s ? s->ReadAllText() : ""); });
  ConnectToServer(link, dispatcher, server);
  ASSERT_TRUE(loop().RunUntil([&] { return link.Status() == quorinnet::EnetClientThread::LinkStatus::Ready; }, 5));
  proto::MsgRidingState st;
  proto::Clear(st);
  st.set_id(42);
  const std::string state = st.SerializeAsString();
  const std::vector<std::pair<int32_t, std::vector<uint8_t>>> kept = {
      {Message::MSG_PUSH_POPUP, {'{', '"', 'a', '"', ':', '1', '}'}},
      {Message::MSG_RIDING_INFO_SYNC, std::vector<uint8_t>(state.begin(), state.end())}};
  auto handed = kept;
  server.SendCombinedToAll(std::move(handed), false);
  server.SendCombinedToAll(kept, false);
  ASSERT_TRUE(loop().RunUntil([&] { return popups.size() == 2 && states.size() == 2; }, 5));
  EXPECT_EQ(popups, (std::vector<std::string>{R"({"a":1})", R"({"a":1})"}));
  EXPECT_EQ(states, (std::vector<std::string>{state, state}));
  server.RemoveTap(tap);  // no tap call runs past this
  auto twice = kept;
  twice.insert(twice.end(), kept.begin(), kept.end());
  EXPECT_EQ(tapped, twice);
}

// Each message the server sends reaches the listeners there are when it is sent, the tap first
// and then the others in the order they were added: one set, added or removed is followed from
// the next message on, also when a listener adds one or removes itself from its own call.
TEST_F(CrowdServerTest, ServerMessagesReachTheListenersOfTheirMoment) {
  LocalRealtimeServer server;
  ASSERT_TRUE(server.Start());
  std::mutex m;
  std::vector<std::string> calls;
  auto listener = [&](std::string name) {
    return [&m, &calls, name](int peer, int32_t, const std::vector<uint8_t>& payload) {
      std::lock_guard lock(m);
      if (peer == 0) calls.push_back(name + std::string(payload.begin(), payload.end()));
    };
  };
  auto send = [&](const std::string& text, std::vector<std::string> want) {
    const size_t before = [&] { std::lock_guard lock(m); return calls.size(); }();
    server.SendToAll(Message::MSG_PUSH_POPUP, text, true);
    ASSERT_TRUE(loop().RunUntil([&] { std::lock_guard lock(m); return calls.size() >= before + want.size(); }, 5)) << text;
    loop().RunFor(0.05);  // nothing more comes
    std::lock_guard lock(m);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()), want) << text;
  };
  server.SetTap(listener("A"));
  const int b = server.AddTap(listener("B"));
  server.AddTap(listener("C"));
  send("1", {"A1", "B1", "C1"});
  server.RemoveTap(b);
  send("2", {"A2", "C2"});
  server.SetTap(listener("a"));
  send("3", {"a3", "C3"});
  int d = 0;
  bool first = true;
  d = server.AddTap([&](int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
    listener("D")(peer, msgno, payload);
    if (!std::exchange(first, false)) return;
    server.AddTap(listener("E"));
    server.RemoveTap(d);
  });
  send("4", {"a4", "C4", "D4"});
  send("5", {"a5", "C5", "E5"});
  server.SetTap(nullptr);
  send("6", {"C6", "E6"});
}

}  // namespace
}  // namespace quorin::testing
