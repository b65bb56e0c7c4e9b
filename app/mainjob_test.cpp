// The main job's ride, as scripts/run rides it but two minutes long in virtual time: the rider
// signs in on the local services, rides the fixture world and finishes; the record is uploaded
// once and decodes, and the distance is the one the power buys on the ridden grades.
#include <cstdio>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "app/AppServices.h"
#include "devices/bridge/BLEBridge.h"
#include "foundation/widgets/ChoiceItems.h"
#include "foundation/widgets/ScrollAndPointer.h"
#include "foundation/widgets/ToggleWidgets.h"
#include "local/LocalEvents.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/WebRequest.h"
#include "foundation/UtilFiles.h"
#include "records/RecordInspector.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "foundation/InfoConfirmAlert.h"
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
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish");
  opt.bots = false;
  opt.rider = {RiderStep{0, 220, 88, 142}};
  opt.peers = false;  // the physics check is for a rider riding alone
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  RideResult& r = rider.result;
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
  // The statistics start with the record; the bike may roll a few metres before (countdown).
  EXPECT_NEAR(r.distance, r.distances.back(), 10);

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
  EXPECT_NEAR(static_cast<double>(samples), r.recordSamples, 1);
  EXPECT_GE(samples, 120u);
  EXPECT_NE(text.find("ACT_END"), std::string::npos);
  EXPECT_EQ(text.find("ERROR"), std::string::npos);
}

// The ride's storage token goes only to the signed-in rider: without a sign-in, or with a
// token the account server never issued (or one it has revoked), the route answers 401 as the
// other routes do and the storage is never asked.
TEST_F(MainJobTest, StorageTokensGoOnlyToTheSignedInRider) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin", true)));
  const std::string token = services.Accounts().TokenOf(LocalServices::kRiderAccount);
  ASSERT_FALSE(token.empty());
  auto ask = [&](const std::string& authorization) {
    engine::WebRequest::Request req;
    req.method = "POST";
    req.url = services.ApiBaseUrl() + "/api/v2/stuffs/record/uptoken";
    if (!authorization.empty()) req.headers = {{"Authorization", authorization}};
    req.body = R"({"key":"MATCH_1001-log.st","size":10,"code":"0"})";
    std::optional<nlohmann::json> reply;
    engine::WebRequest::Send(req, [&](const engine::WebRequest::Response& r) { reply = nlohmann::json::parse(r.body, nullptr, false); });
    EXPECT_TRUE(engine::MainLoop::Get().RunUntil([&] { return reply.has_value(); }, 10));
    return reply.value_or(nlohmann::json());
  };
  for (const std::string& wrong : {std::string(), std::string("made-up"), token + "0"}) {
    SCOPED_TRACE("Authorization '" + wrong + "'");
    const nlohmann::json reply = ask(wrong);
    EXPECT_EQ(reply.value("code", 0), 401) << reply;
    EXPECT_FALSE(reply.contains("data")) << reply;
  }
  const nlohmann::json granted = ask(token);
  ASSERT_EQ(granted.value("code", 0), 200) << granted;
  EXPECT_EQ(granted.value("data", "").size(), 64u) << granted;
  services.Accounts().RevokeTokens();
  EXPECT_EQ(ask(token).value("code", 0), 401);
}

// The values of `key=` in every row of `kind` of a printed record.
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

// The whole composition on a ride that completes the fixture line by itself: the scenes from
// the launcher back to home, the trainer steered every second by the road's grade, the
// request headers with the rider's machine and node, the record with the power meter's pedal
// balance and positions in the fixture map's projection.
TEST_F(MainJobTest, TheAppWalksItsScenesAndItsPartsWorkTogether) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 4; finish");
  opt.peers = false;
  opt.rider = {RiderStep{0, 220, 88, 142}};
  // The rider's race starts in an hour of the ride's clock: home lists it as starting soon.
  LocalEventFixture::startAt = opt.epochMs / 1000 + 3600;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  std::ostringstream& out = rider.out;
  RideResult& r = rider.result;

  std::vector<std::string> scenes{"launcher", "login", "home", "loading", "ride (DownloadMap)", "exit loading", "home"};
  EXPECT_EQ(r.scenes, scenes) << out.str();
  // The home page after sign-in and again after the ride, with the local servers' data: the
  // rider's nickname, level 2 of the thresholds 0, 100, 300, 600 for 250 points of experience,
  // the stars won on the challenge under way (none yet), the three notices and the soon-start
  // race. A rider new on this
  // device chose the machine on the sport type page first; the free ride came from the start
  // button.
  EXPECT_TRUE(r.machineChosen);
  EXPECT_EQ(r.homeVisits, 2);
  EXPECT_EQ(r.homeNickname, LocalServices::kRiderNickname);
  EXPECT_EQ(r.homeLevel, "lv.2");
  EXPECT_EQ(r.homeStars, "0");
  EXPECT_EQ(r.homeNotices, 3);
  EXPECT_EQ(r.homeSoonStart, 1);
  EXPECT_GE(services.Http().RequestsTo("/api/v2/match/home").size(), 2u);
  EXPECT_GE(services.Http().RequestsTo("/api/v2/match/homepage/getNoticeMsg").size(), 2u);
  // The free ride's line (1500 m) ended by the display's own finish check, then the quit flow
  // uploaded it with the line's result text and showed the result page.
  EXPECT_TRUE(r.finishedByRoute);
  EXPECT_GT(r.distance, 1500);
  EXPECT_TRUE(r.resultShown);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/line/rank").size(), 1u);
  // The real result page showed the ride's own totals and the server's rank of the line (1).
  auto text = [&r](const char* name) {
    auto it = r.resultTexts.find(name);
    return it == r.resultTexts.end() ? std::string("(none)") : it->second;
  };
  auto fixed = [](double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::string(buf);
  };
  EXPECT_EQ(text("DistanceText"), fixed(r.distance / 1000, 1));
  EXPECT_EQ(text("ApText"), fixed(r.avgPower, 1));
  EXPECT_EQ(text("KcalText"), fixed(r.calories, 1));
  EXPECT_EQ(text("BestRankText"), "1");
  EXPECT_NE(text("ResultTimeText"), "--");
  EXPECT_NE(r.freeRideResult.find("\"lid\""), std::string::npos) << r.freeRideResult;
  // The exit loading screen showed the server's riding picture (fetched once into the cache).
  EXPECT_EQ(services.Http().RequestsTo("/pictures/riding.png").size(), 1u);
  // The boot configuration's drafting switch reached the bikes.
  EXPECT_EQ(r.breakingWind, LocalServices::kBreakingWind);

  // A grade command every second once the ride runs, holding the road's grade of the second
  // at the trainer difficulty of the rider's settings (70 %: 6 % rides as 4.2 %; descents at
  // half of it); the
  // fixture roads climb gently, under the 1-point step of the trainer's ramp.
  ASSERT_EQ(r.trainerCommands.size(), r.slopes.size());
  for (size_t i = 5; i < r.slopes.size(); ++i) {
    EXPECT_GT(r.trainerCommands[i], r.trainerCommands[i - 1]) << "second " << i;
    // The trainer's step falls inside the second: its grade lies between the road's grade at
    // the second's start and at its end.
    auto trainer = [](float slope) { return slope > 0 ? 0.7f * slope : 0.35f * slope; };
    float a = trainer(r.slopes[i - 1]), b = trainer(r.slopes[i]);
    EXPECT_GE(r.trainerGrades[i], std::min(a, b) - 0.05f) << "second " << i;
    EXPECT_LE(r.trainerGrades[i], std::max(a, b) + 0.05f) << "second " << i;
  }

  // Requests after sign-in carry the rider's machine (bicycle, 0), the node of the sign-in and
  // room entry, and the run's session and show ids of the utility family.
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].Header("mode"), "0");
  EXPECT_EQ(summaries[0].Header("Nid"), std::to_string(LocalServices::kNodeId));
  EXPECT_EQ(summaries[0].Header("SessionId"), Util::GetSessionUUID());
  // The language texts and the requests follow the language of the rider's settings record.
  auto* root = GameController::manager;
  ASSERT_TRUE(root && root->settingsInfo);
  EXPECT_FALSE(root->settingsInfo->language.empty());
  EXPECT_EQ(summaries[0].Header("Language"), root->settingsInfo->language);
  EXPECT_EQ(summaries[0].Header("ShowId"), Util::GetShowID());
  // Each connected device (trainer, power meter, strap) was announced to the API.
  auto notices = services.Http().RequestsTo("/api/v2/match/device/connect");
  ASSERT_GE(notices.size(), 3u);
  for (auto& n : notices) EXPECT_TRUE(nlohmann::json::parse(n.body, nullptr, false).is_object()) << n.body;

  // The uploaded record: the power meter's balance (50 % with the right-pedal flag: 128 + 50)
  // and places around the fixture map's reference point (47.3 N, 8.5 E), not the built-in
  // world's.
  auto object = services.Storage().Object(r.recordKey);
  ASSERT_TRUE(object);
  std::istringstream in(*object);
  std::ostringstream rows;
  ASSERT_TRUE(RecordInspector::Print(in, rows)) << rows.str();
  auto balance = Column(rows.str(), "RECORD", "balance");
  auto lat = Column(rows.str(), "RECORD", "lat"), lon = Column(rows.str(), "RECORD", "lon");
  ASSERT_GT(balance.size(), 200u);
  ASSERT_EQ(lat.size(), balance.size());
  for (size_t i = 0; i < balance.size(); ++i) {
    EXPECT_EQ(balance[i], 178) << "sample " << i;
    EXPECT_NEAR(lat[i], 47.3, 0.05) << "sample " << i;
    EXPECT_NEAR(lon[i], 8.5, 0.05) << "sample " << i;
  }
}

TEST_F(MainJobTest, QuitUnder500MetresKeepsNoRecord) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 0.5; finish", &opt.actions, &error));
  opt.printSeconds = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
  EXPECT_LT(r.distance, 500);
  EXPECT_TRUE(r.discarded);
  // The room's two other riders reached the ride through the real-time server, beside the bots.
  for (uint32_t id : {2001u, 2002u})
    EXPECT_NE(std::find(r.nearbyIds.begin(), r.nearbyIds.end(), id), r.nearbyIds.end()) << id;
  EXPECT_FALSE(r.resultShown);
  EXPECT_FALSE(std::filesystem::exists(r.recordPath));
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/riding/record").empty());
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/stuffs/record/uptoken").empty());
}

TEST_F(MainJobTest, SignInOnANewServerTypesThePasswordAgain) {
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

// A free ride the app lost (it ended mid-ride) is offered on the home page at the next start;
// YES enters the free ride again through room entry and the loading scene, continuing the
// saved record.
TEST_F(MainJobTest, AnUnfinishedFreeRideIsOfferedAndResumedAtTheNextStart) {
  std::string error;
  std::ostringstream out;
  std::string recordPath;
  float ridden = 0;
  {
    LocalServices services;
    ASSERT_TRUE(services.Start(&error)) << error;
    RideScriptOptions opt;
    ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 1", &opt.actions, &error));
    opt.printSeconds = false;
    opt.peers = false;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error;
    recordPath = r.recordPath;
    ASSERT_FALSE(r.distances.empty()) << "the free ride was not ridden a second\n" << out.str();
    ridden = r.distances.back();
    engine::MainLoop::Reset();  // the app ends with the ride under way
  }
  ASSERT_TRUE(std::filesystem::exists(recordPath));
  LocalServices services;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error));
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  auto& loop = engine::MainLoop::Get();
  auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(loop.RunUntil([&] { return alert->IsShown(); }, 10)) << "no resume question on the home page";
  alert->confirmBtn->Press();
  ASSERT_TRUE(loop.RunUntil([] { return RideComposition::current && RideComposition::current->driver &&
                                         RideComposition::current->driver->finishInit; }, 30));
  EXPECT_EQ(services.Http().RequestsTo("/api/v3/room/entry").size(), 1u);
  EXPECT_EQ(RideComposition::current->record.man.FullName(), recordPath);
  // The saved seconds are back in the ride's statistics: the distance goes on from there.
  EXPECT_EQ(RideComposition::current->record.restored.outcome, RestoredRide::Outcome::Restored);
  EXPECT_NEAR(RideComposition::current->driver->statsData.AccumulateDistance(), ridden, 30);
  engine::MainLoop::Reset();
}

// The widget kit's links reach the real root object and device hub the app installs.
TEST_F(MainJobTest, WidgetLinksReadTheRiderMachineProfileAndRootPanel) {
  InstallAppServices();
  auto root = engine::GameObject::Create("GameController");
  auto* gc = root->AddComponent<GameController>();
  auto hubGo = engine::GameObject::Create("BLEBridge");
  auto* hub = hubGo->AddComponent<BLEBridge>();
  loop().RunFrames(2);
  ASSERT_TRUE(MultipleChoiceItem::machineIsSpinningOrRower);
  EXPECT_FALSE(MultipleChoiceItem::machineIsSpinningOrRower());
  hub->SetMode(ConnectMode::SpinningBike);
  EXPECT_TRUE(MultipleChoiceItem::machineIsSpinningOrRower());
  gc->userInfo.completeStep = sync_messages::CreatePlayerState::HaveRigestered;
  EXPECT_EQ(ToggleEffect::profileStep(), 1);
  auto panel = engine::GameObject::Create("TssDescription");
  panel->SetActive(false);
  gc->tssDescriptionGo = panel.get();
  TssDescription::changeStatus(true);
  EXPECT_TRUE(panel->activeSelf());
  gc->tssDescriptionGo = nullptr;
}

TEST(RideScriptParse, ActionsAndRiderSteps) {
  std::vector<RideAction> a;
  std::string error;
  ASSERT_TRUE(RideScript::Parse(" signin;connect;freeride; start ; ride 2.5; finish;", &a, &error)) << error;
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[4].kind, RideAction::Kind::Ride);
  EXPECT_DOUBLE_EQ(a[4].minutes, 2.5);
  ASSERT_TRUE(RideScript::Parse("signin; voice 4711", &a, &error)) << error;
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1].kind, RideAction::Kind::Voice);
  EXPECT_EQ(a[1].text, "4711");
  for (const char* bad : {"", "ride", "ride -1", "ride 5 now", "fly", "signin; ride x", "musicrace", "musicrace 3", "voice",
                          "voice 1 2"})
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
