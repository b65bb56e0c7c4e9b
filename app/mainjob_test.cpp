// The main job's ride, as scripts/run rides it but two minutes long in virtual time: the rider
// signs in on the local services, rides the fixture world and finishes; the record is uploaded
// once and decodes, and the distance is the one the power buys on the ridden grades.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/LocalServices.h"
#include "app/RideScript.h"
#include "engine/MainLoop.h"
#include "records/RecordInspector.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// Resistance (N) of the rider's bike at speed `v` on `slope` percent: rolling, grade and air.
float Resistance(const RideResult& r, float v, float slope) {
  float m = r.riderMass + r.bikeMass;
  return r.additionResist *
         (m * 0.004f * 9.81f + m * slope * 9.81f / 100 + v * r.airDensity * r.dragArea * 0.5f * 0.88f * v);
}

// The distance `power` rides over the seconds [from, to) of `slopes` from speed `v` (m/s).
float RiddenByPhysics(const RideResult& r, float power, size_t from, size_t to, float v) {
  float m = r.riderMass + r.bikeMass, d = 0;
  const float dt = 1.0f / 60;
  for (size_t i = from; i < to; ++i)
    for (int k = 0; k < 60; ++k) {
      v += dt * (power / std::max(v, 0.5f) - Resistance(r, v, r.slopes[i])) / m;
      d += v * dt;
    }
  return d;
}

class MainJobTest : public testing::DataDirTest {};

TEST_F(MainJobTest, ScriptedFreeRideIsRecordedAndMatchesThePhysics) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 2; finish", &opt.actions, &error)) << error;
  opt.rider = {RiderStep{0, 220, 88, 142}};
  opt.printSeconds = false;
  opt.peers = false;  // the physics check is for a rider riding alone
  opt.bots = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_EQ(r.riderId, services.RiderId());
  EXPECT_EQ(r.seconds, 120);
  EXPECT_NEAR(r.avgPower, 220, 1);
  EXPECT_NEAR(r.avgHeartRate, 142, 3);  // the first second has no reading yet

  // The distance the power buys on the ridden grades, from the speed of the tenth second on.
  ASSERT_EQ(r.slopes.size(), 120u);
  ASSERT_EQ(r.distances.size(), 120u);
  float v10 = r.distances[10] - r.distances[9];
  float expected = RiddenByPhysics(r, 220, 11, 120, v10);
  float ridden = r.distances[119] - r.distances[10];
  std::ostringstream perSecond;
  perSecond << "mass " << r.riderMass << " + " << r.bikeMass << ", CdA " << r.dragArea << ", air " << r.airDensity << ", resist " << r.additionResist << "\n";
  for (size_t i = 0; i < r.distances.size(); ++i) perSecond << i << ": " << r.distances[i] << " m at " << r.slopes[i] << " %\n";
  EXPECT_NEAR(ridden, expected, expected * 0.03f) << perSecond.str();
  EXPECT_NEAR(r.distance, r.distances.back(), 1);

  // The record was closed, uploaded exactly once with one summary, and the uploaded file decodes
  // entry by entry: a sample a second and the activity end.
  ASSERT_TRUE(r.recordClosed);
  EXPECT_TRUE(r.resultShown);
  ASSERT_FALSE(r.recordKey.empty());
  EXPECT_EQ(services.Storage().CompletedCount(r.recordKey), 1);
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  auto summary = nlohmann::json::parse(summaries[0].body, nullptr, false);
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(summary.value("fitUrl", ""), r.recordKey);
  auto object = services.Storage().Object(r.recordKey);
  ASSERT_TRUE(object);
  std::istringstream in(*object);
  std::ostringstream rows;
  EXPECT_TRUE(RecordInspector::Print(in, rows)) << rows.str();
  std::string text = rows.str();
  size_t samples = 0;
  for (size_t at = text.find("  RECORD  "); at != std::string::npos; at = text.find("  RECORD  ", at + 1)) ++samples;
  EXPECT_NEAR(static_cast<double>(samples), 120, 1);
  EXPECT_NE(text.find("ACT_END"), std::string::npos);
  EXPECT_EQ(text.find("ERROR"), std::string::npos);
}

TEST_F(MainJobTest, QuitUnder500MetresKeepsNoRecord) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 0.5; finish", &opt.actions, &error));
  opt.printSeconds = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_LT(r.distance, 500);
  EXPECT_TRUE(r.discarded);
  EXPECT_FALSE(r.resultShown);
  EXPECT_FALSE(std::filesystem::exists(r.recordPath));
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/riding/record").empty());
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/stuffs/record/uptoken").empty());
}

TEST_F(MainJobTest, SignInOnANewServerIgnoresTheTokenOfTheLastRun) {
  RideScriptOptions opt;
  std::string error;
  ASSERT_TRUE(RideScript::Parse("signin", &opt.actions, &error));
  std::ostringstream out;
  for (int run = 0; run < 2; ++run) {
    LocalServices services;  // a new server each run: the last run's token means nothing to it
    ASSERT_TRUE(services.Start(&error)) << error;
    RideResult r = RideScript::Run(services, opt, out);
    EXPECT_TRUE(r.ok) << run << ": " << r.failedStep << ": " << r.error;
    engine::MainLoop::Reset();  // the app ends; the data folder stays
  }
}

TEST(RideScriptParse, ActionsAndRiderSteps) {
  std::vector<RideAction> a;
  std::string error;
  ASSERT_TRUE(RideScript::Parse(" signin;connect;freeride; start ; ride 2.5; finish;", &a, &error)) << error;
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[4].kind, RideAction::Kind::Ride);
  EXPECT_DOUBLE_EQ(a[4].minutes, 2.5);
  for (const char* bad : {"", "ride", "ride -1", "ride 5 now", "fly", "signin; ride x"})
    EXPECT_FALSE(RideScript::Parse(bad, &a, &error)) << bad;
  std::vector<RiderStep> s;
  ASSERT_TRUE(RideScript::ParseRider("0:180/80/130, 120:250/90/150", &s, &error)) << error;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].power, 250);
  EXPECT_DOUBLE_EQ(s[1].fromSecond, 120);
  for (const char* bad : {"", "0:180/80", "0:180/80/130,0:200/80/130", "0:-5/80/130", "0:180/80/130x"})
    EXPECT_FALSE(RideScript::ParseRider(bad, &s, &error)) << bad;
}

}  // namespace
}  // namespace quorin::app
