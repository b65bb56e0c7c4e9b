// The race facts of the spectator views: the three adapters over an event, a series leg and any
// other mode, and the distance, time-gap and elevation rules of the race information views.
#include <gtest/gtest.h>

#include "ride/routes/RouteData.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {
namespace {

EventInfo RaceEvent(bool withRaceBlock) {
  EventInfo e;
  e.eid = 7001;
  e.map_id = 601;
  e.lines = {4, 2};
  e.directions = {false, true};
  e.stage = "Stage 3";
  e.label = "ITT";
  e.event_logo = "https://127.0.0.1/logo.png";
  e.isSteeringFeel = true;
  if (withRaceBlock) e.matchInfo = MatchEventInfo{0, 2000, 120, 3600, 35};
  return e;
}

TEST(RaceDataProviderTest, AdaptersAnswerByTheirRecord) {
  std::optional<EventInfo> race = RaceEvent(true), workout = RaceEvent(false), none;
  RaceDataProvider::EventMatchAdapter a(&race), b(&workout), c(&none);
  EXPECT_EQ(a.Distance(), 2000);
  EXPECT_EQ(a.Elevation(), 120);
  EXPECT_EQ(a.StartDistance(), 35);
  EXPECT_EQ(a.Lines(), (std::vector<int>{4, 2}));
  EXPECT_EQ(a.Directions(), (std::vector<bool>{false, true}));
  EXPECT_EQ(a.eid(), 7001);
  EXPECT_EQ(a.map_id(), 601);
  EXPECT_TRUE(a.isSteeringFeel());
  EXPECT_EQ(a.stage() + "/" + a.label(), "Stage 3/ITT");
  // A group workout has no race block: unknown distances, its roads and texts.
  EXPECT_EQ(b.Distance(), -1);
  EXPECT_EQ(b.Elevation(), -1);
  EXPECT_EQ(b.StartDistance(), -1);
  EXPECT_EQ(b.Lines().size(), 2u);
  EXPECT_EQ(b.event_logo(), "https://127.0.0.1/logo.png");
  // Nothing selected: the null adapter's answers.
  RaceDataProvider::NullMatchAdapter n;
  for (const RaceDataProvider::IMatchInfo* info : {static_cast<const RaceDataProvider::IMatchInfo*>(&c),
                                                    static_cast<const RaceDataProvider::IMatchInfo*>(&n)}) {
    EXPECT_EQ(info->Distance(), -1);
    EXPECT_TRUE(info->Lines().empty());
    EXPECT_EQ(info->eid(), -1);
    EXPECT_EQ(info->map_id(), 0);
    EXPECT_FALSE(info->isSteeringFeel());
    EXPECT_EQ(info->stage(), "");
  }
  // The adapter reads the record at every call.
  race->matchInfo->distance = 2500;
  EXPECT_EQ(a.Distance(), 2500);
}

TEST(RaceDataProviderTest, SeriesLegsAndOtherModes) {
  SeriesLegFacts leg;
  leg.distance = 30000;
  leg.elevation = 400;
  leg.startDistance = 12;
  leg.lines = {1};
  leg.stage = "Leg 2";
  leg.meid = 88;
  leg.map_id = 9;
  const SeriesLegFacts* selected = nullptr;
  RaceDataProvider::selectedSeriesLeg = [&] { return selected; };
  RaceDataProvider provider;
  auto info = provider.GetMatchInfo(3);
  EXPECT_EQ(info->eid(), -1);  // no leg selected yet
  EXPECT_EQ(info->Distance(), -1);
  selected = &leg;
  EXPECT_EQ(info->eid(), 88);  // the leg id
  EXPECT_EQ(info->Distance(), 30000);
  EXPECT_EQ(info->StartDistance(), 12);
  leg.isfitLine = true;  // a real-world route file: distances unknown, roads and texts kept
  EXPECT_EQ(info->Distance(), -1);
  EXPECT_EQ(info->Elevation(), -1);
  EXPECT_EQ(info->StartDistance(), -1);
  EXPECT_EQ(info->Lines(), std::vector<int>{1});
  EXPECT_EQ(info->stage(), "Leg 2");
  for (int mode : {0, 1, 2, 5, 15}) {
    auto other = provider.GetMatchInfo(mode);
    EXPECT_EQ(other->Distance(), -1) << mode;
    EXPECT_EQ(other->map_id(), 0) << mode;
  }
  RaceDataProvider::selectedSeriesLeg = nullptr;
}

TEST(RaceInfoCalculatorTest, DistancesAndGaps) {
  struct {
    float d;
    const char* text;
  } distances[] = {{500, "500.0 m"}, {999.96f, "1000.0 m"}, {1000, "1.0 km"}, {12345, "12.3 km"}, {-1, "-1.0 m"}};
  for (const auto& c : distances) EXPECT_EQ(RaceInfoCalculator::FormatDistance(c.d), c.text) << c.d;
  EXPECT_EQ(RaceInfoCalculator::CalculateTimeDiff(1500, 1000, 500), "+01:40");
  EXPECT_EQ(RaceInfoCalculator::CalculateTimeDiff(1000, 1500, 500), "+01:40");  // ahead: also "+"
  EXPECT_EQ(RaceInfoCalculator::CalculateTimeDiff(1000, 1000, 800), "+00:00");
  EXPECT_EQ(RaceInfoCalculator::CalculateTimeDiff(1500, 1000, 0), "--");
  EXPECT_EQ(RaceInfoCalculator::CalculateTimeDiff(1500, 1000, -3), "--");
}

TEST(RaceInfoCalculatorTest, ElevationOnARoad) {
  RouteData road;
  road.totalDistance = 4;
  road.elevations = {10, 11, 12, 13, 14};
  EXPECT_EQ(RaceInfoCalculator::GetElevationAtDistance(&road, 2.9f, true), 12);
  EXPECT_EQ(RaceInfoCalculator::GetElevationAtDistance(&road, 99, true), 14);   // beyond the end
  EXPECT_EQ(RaceInfoCalculator::GetElevationAtDistance(&road, -5, true), 10);   // before the start
  EXPECT_EQ(RaceInfoCalculator::GetElevationAtDistance(&road, 0, false), 14);   // from the end
  EXPECT_EQ(RaceInfoCalculator::GetElevationAtDistance(&road, 1, false), 13);
  EXPECT_EQ(RaceInfoCalculator::GetElevationAtDistance(nullptr, 1, true), -1);
  RouteData empty;
  EXPECT_EQ(RaceInfoCalculator::GetElevationAtDistance(&empty, 1, true), -1);
}

}  // namespace
}  // namespace quorin
