// A race on a recorded real-world route ridden through the app on the local services: the route
// file downloaded with the race's detail and loaded into the route profile, the race entered, the
// bike's grade and the trainer's following the profile rather than the fixture world's roads,
// and the record's positions placed on the route.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/AppRide.h"
#include "local/LocalSeries.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "records/RecordInspector.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class RealRouteRideTest : public testing::DataDirTest {};

std::vector<double> Column(const std::string& rows, const std::string& kind, const std::string& key) {
  std::vector<double> out;
  std::istringstream in(rows);
  for (std::string line; std::getline(in, line);) {
    if (line.find("  " + kind + "  ") == std::string::npos) continue;
    size_t at = line.find(" " + key + "=");
    if (at != std::string::npos) out.push_back(std::strtod(line.c_str() + at + key.size() + 2, nullptr));
  }
  return out;
}

TEST_F(RealRouteRideTest, TheRaceFollowsTheRouteProfileAndRecordsItsPlaces) {
  using F = LocalRealRouteFixture;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt = rider.Script("signin; connect; realrace; ride 5; finish", kAlone);
  ASSERT_TRUE(RideScript::ParseRider("0:350/90/150", &opt.rider, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  std::ostringstream& out = rider.out;
  RideResult& r = rider.result;
  // A race records from its start: its own file, uploaded under its name.
  const std::string recordPath = r.recordPath;
  EXPECT_EQ(r.recordKey, std::filesystem::path(recordPath).filename().string());
  auto object = services.Storage().Object(r.recordKey);
  const std::string stored = object ? *object : std::string();
  ASSERT_NE(out.str().find("real-route race 7002 entered"), std::string::npos) << out.str();

  // The route file was fetched once, as a plain download without the rider's token.
  auto files = services.Http().RequestsTo("/routes/7002.pb");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Header("Authorization"), "");
  EXPECT_EQ(CompRouteDataMan::Instance().Count(), F::Points().size());

  // The bike rode the profile's grades: 4 % up to 1000 m, -2 % after it; the trainer held them
  // at the rider's difficulty (70 % of climbs, 35 % of descents) once its ramp had reached them.
  ASSERT_EQ(r.slopes.size(), r.distances.size());
  ASSERT_EQ(r.trainerGrades.size(), r.slopes.size());
  int climb = 0, descent = 0, held = 0;
  float reached = 0;
  for (size_t i = 1; i < r.slopes.size(); ++i) {
    const float d = r.distances[i], g = r.slopes[i];
    reached = std::max(reached, d);
    if (d > 20 && d < 980) climb += std::abs(g - 4) < 0.01f ? 1 : -1000;
    if (d > 1020) descent += std::abs(g + 2) < 0.01f ? 1 : -1000;
    auto trainer = [](float s) { return s > 0 ? 0.7f * s : 0.35f * s; };
    if (i >= 10 && std::abs(r.slopes[i - 10] - g) < 0.01f && std::abs(r.slopes[i - 5] - g) < 0.01f) {
      EXPECT_NEAR(r.trainerGrades[i], trainer(g), 0.05f) << "second " << i;
      ++held;
    }
  }
  EXPECT_GT(held, 60);
  EXPECT_GT(climb, 60) << out.str();
  EXPECT_GT(descent, 5) << "reached " << reached << " m";

  // The record's places lie on the route at the recorded distance (it heads due north).
  ASSERT_FALSE(stored.empty()) << "no record at " << recordPath;
  std::istringstream record(stored);
  std::ostringstream rows;
  ASSERT_TRUE(RecordInspector::Print(record, rows)) << rows.str();
  auto lat = Column(rows.str(), "RECORD", "lat"), lon = Column(rows.str(), "RECORD", "lon"),
       dist = Column(rows.str(), "RECORD", "distance");
  ASSERT_GT(lat.size(), 200u);
  ASSERT_EQ(lat.size(), dist.size());
  for (size_t i = 0; i < lat.size(); ++i) {
    EXPECT_NEAR(lat[i], F::kStartLat + dist[i] / 111320.0, 1e-4) << "sample " << i << " at " << dist[i] << " m";
    EXPECT_NEAR(lon[i], F::kStartLng, 1e-5) << "sample " << i;
  }
}

}  // namespace
}  // namespace quorin::app
