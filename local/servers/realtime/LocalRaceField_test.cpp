#include "local/servers/realtime/LocalRaceField.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/realtime/MsgRidingStateOps.h"

namespace quorin::testing {
namespace {

// A race from 100 s of server time on a loop of a 100 m road and a 20 m link; two riders.
LocalRaceField Field() {
  LocalRaceField::Plan p;
  p.symbol = (4u << 24) | 7001;
  p.riders = [] {
    return std::vector<LocalRaceField::Rider>{{2001, "Rider 2001", 10, 1.5f, 70}, {2002, "Rider 2002", 5, 2.5f, 70}};
  };
  p.course = {{1, true, 100}, {2, true, 20}};
  p.startMs = [] { return int64_t{100'000}; };
  p.waitMs = 60'000;
  p.openMs = 600'000;
  return LocalRaceField(p);
}

TEST(LocalRaceField, RidersWaitOnTheLineThenRideTheCourseRoundUntilTheRaceCloses) {
  const LocalRaceField field = Field();
  struct Case {
    int64_t ms;
    size_t rider;
    int road;
    float distance, speed;
    uint32_t total;
  } cases[] = {
      {50'000, 0, 1, 0, 0, 0},         // waiting on the line
      {100'000, 1, 1, 0, 0, 0},        // the start
      {105'000, 0, 1, 50, 10, 50},     // under way on road 1
      {111'000, 0, 2, 10, 10, 110},    // on the link
      {130'000, 0, 1, 60, 10, 300},    // round again: 300 m ridden, 60 m into the loop
      {130'000, 1, 1, 30, 5, 150},     // the slower rider at its own pace
  };
  for (const Case& c : cases) {
    const std::vector<proto::MsgRidingState> states = field.StatesAt(c.ms);
    ASSERT_EQ(states.size(), 2u) << c.ms;
    const proto::MsgRidingState& s = states[c.rider];
    EXPECT_EQ(proto::GetCurRoadInfo(s).first, static_cast<uint32_t>(c.road)) << c.ms;
    EXPECT_NEAR(proto::GetDistance(s), c.distance, 0.01) << c.ms;
    EXPECT_NEAR(proto::GetSpeed(s), c.speed, 0.01) << c.ms;
    EXPECT_EQ(s.totaldistance(), c.total) << c.ms;
    EXPECT_EQ(s.symbol(), field.plan().symbol);
    EXPECT_EQ(proto::GetServerTime(s), c.ms);
  }
  // Before the wait and once the race has closed the field is off the road.
  EXPECT_TRUE(field.StatesAt(39'999).empty());
  EXPECT_TRUE(field.StatesAt(700'000).empty());
  EXPECT_TRUE(field.EntriesAt(700'000).empty());
  ASSERT_EQ(field.EntriesAt(130'000).size(), 2u);
  EXPECT_EQ(field.EntriesAt(130'000)[0].totaldistance(), 300u);
  EXPECT_EQ(field.ProfileOf(2002)->username(), "Rider 2002");
}

// Each rider's finish is told once, when the race's rider's answers pass its moment: the faster
// one after 12 s, the slower after 24 s of a 120 m race.
TEST(LocalRaceField, FinishesAreToldAsTheyHappen) {
  LocalRaceField::Plan plan = Field().plan();
  plan.distance = 120;
  const LocalRaceField field(plan);
  EXPECT_TRUE(field.FinishesBetween(100'000, 111'999).empty());
  const std::vector<std::string> first = field.FinishesBetween(111'999, 113'000);
  ASSERT_EQ(first.size(), 1u);
  const nlohmann::json told = nlohmann::json::parse(first[0]);
  EXPECT_EQ(told["id"], 2001);
  EXPECT_EQ(told["rank"], 1);
  EXPECT_EQ(told["score"], 12.0);
  EXPECT_EQ(told["username"], "Rider 2001");
  const std::vector<std::string> both = field.FinishesBetween(100'000, 130'000);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(both[1])["rank"], 2);
  // The race's results give the ranks when they are known (a tie here).
  plan.rankOf = [](uint32_t, int64_t) { return 1; };
  EXPECT_EQ(nlohmann::json::parse(LocalRaceField(plan).FinishesBetween(100'000, 130'000)[1])["rank"], 1);
  EXPECT_FALSE(field.ProfileOf(2003));
}

TEST(LocalRaceField, OnlyTheRacesRidersAreAnswered) {
  const LocalRaceField field = Field();
  auto state = [&](uint32_t id, uint32_t symbol, int64_t ms, bool spectator) {
    proto::MsgRidingState s;
    proto::Clear(s);
    s.set_id(id);
    s.set_symbol(symbol);
    proto::SetServerTime(s, ms);
    proto::SetZeroSpeed(s, spectator);
    return s;
  };
  const uint32_t race = field.plan().symbol;
  EXPECT_TRUE(field.Answers(state(7, race, 130'000, false)));
  EXPECT_FALSE(field.Answers(state(7, race + 1, 130'000, false)));  // another activity
  EXPECT_FALSE(field.Answers(state(7, race, 130'000, true)));       // a spectator
  EXPECT_FALSE(field.Answers(state(2001, race, 130'000, false)));   // one of its own
  EXPECT_FALSE(field.Answers(state(7, race, 700'000, false)));      // closed
  // A race without a start is not on the road.
  LocalRaceField::Plan unset = field.plan();
  unset.startMs = [] { return int64_t{0}; };
  EXPECT_FALSE(LocalRaceField(unset).Answers(state(7, race, 130'000, false)));
}

}  // namespace
}  // namespace quorin::testing
