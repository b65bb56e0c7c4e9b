// Music races end to end on the local services: the rider on a simulated spinning bike follows
// the race link, the race class is downloaded, the real-time server pairs the rider with a
// second rider on its own connection, both confirm without a touch, the race starts for both
// at the same second, each sees the other's score, and the finish page shows the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "app/AppRide.h"
#include "app/LocalMusic.h"
#include "app/LocalMusicRace.h"
#include "app/LocalServices.h"
#include "app/RideScript.h"
#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ContentApi.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "testing/TempDataDir.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "workouts/musicrace/MusicMatchResultUI.h"
#include "workouts/musicrace/MusicMatchWindow.h"

namespace quorin::app {
namespace {

constexpr uint32_t kRivalId = 7002;
const std::string kRivalToken = "local-token";

class MusicRaceTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    // The race opens 19:00-22:00 local time; the scripted ride runs at 19:33 UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    engine::Log::SetEcho(getenv("MUSIC_ECHO") != nullptr);
    ContentApi::contentData.quickPlayPage.musicMatchMwid = LocalMusicFixture::kWorkoutId;
    ContentApi::contentData.quickPlayPage.allowedTimeList = {68400, 79200};
    priorMap_ = SceneFlow::rideMaps.musicMatchMapId;
    SceneFlow::rideMaps.musicMatchMapId = LocalServices::kFixtureMapId;
    // The fixture world has roads 1 and 2, not map 6's: as many as the race's directions.
    JoinEventManager::musicMatchLines = [] {
      std::vector<int> lines(JoinEventManager::DefaultMusicLines().size());
      for (size_t i = 0; i < lines.size(); ++i) lines[i] = 1 + static_cast<int>(i % 2);
      return lines;
    };
  }
  void TearDown() override {
    SceneFlow::rideMaps.musicMatchMapId = priorMap_;
    JoinEventManager::musicMatchLines = nullptr;
    ContentApi::contentData.quickPlayPage = {};
    testing::DataDirTest::TearDown();
  }
  uint32_t priorMap_ = 6;
};

MusicMatchWindow* Window() {
  if (!RideComposition::current || !RideComposition::current->display) return nullptr;
  auto* root = RideComposition::current->display->uiLayerParent;
  engine::GameObject* go = root ? root->FindDeep("MusicMatchWindow") : nullptr;
  return go ? go->GetComponent<MusicMatchWindow>() : nullptr;
}

TEST_F(MusicRaceTest, TwoRidersArePairedConfirmedStartedTogetherAndGetOppositeVerdicts) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  services.Board().SetProfile(kRivalId, "Rival Rider", 68);
  LocalMusicRace race(services, [] { return RideClock::Now(); });
  race.AddRider(kRivalToken, kRivalId, "Rival Rider", 0);
  LocalMusicRaceRival rival;
  ASSERT_TRUE(rival.Start(services.RealtimePort(), kRivalToken, kRivalId));
  rival.AskForRace(1, LocalMusicFixture::kWorkoutId);

  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};  // 80 rpm: the first step's target
  opt.spinningBike = true;
  opt.flywheel = DeviceFlywheel::DeadFly;
  ASSERT_TRUE(RideScript::Parse("signin; connect; musicrace 1; start; ride 1.3; finish", &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::vector<std::string> firstCountdown;
  int64_t appStart = 0;
  float seenRivalScore = 0;
  bool rivalBlue = true, appBlue = false;
  opt.eachSecond = [&](int second) {
    // The rival scores 3 a ridden second for its first 50 s, its streak the seconds so far.
    const int raced = std::min(second, 50);
    rival.SendState(RideClock::Now(), 3 * raced, raced, 5.5 * second);
    if (auto* m = MusicMatchManager::Instance()) {
      appStart = m->musicMatchInfo.startTime;
      rivalBlue = m->IsBlueTeam(kRivalId);
      appBlue = m->IsBlueTeam(services.RiderId());
    }
    if (auto* w = Window(); w && firstCountdown.empty()) firstCountdown = w->countdownShown;
    if (auto* bm = BikeManager::manager)
      if (MBike* b = bm->GetPlayerById(kRivalId)) seenRivalScore = b->elevationOrScore;
  };
  std::string verdict, blueTotal, redTotal;
  bool resultFound = false;
  std::vector<std::string> rowNames, rowScores;
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    engine::GameObject* go = ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->FindDeep("MusicMatchResultUI") : nullptr;
    auto* panel = go ? go->GetComponent<MusicMatchResultUI>() : nullptr;
    resultFound = panel != nullptr;
    if (!panel) return;
    engine::MainLoop::Get().RunFor(2);  // the result reply
    verdict = panel->resultImage->gameObject()->activeSelf() ? panel->resultImage->sprite : "";
    blueTotal = panel->blueTeamTotalScore->text;
    redTotal = panel->redTeamTotalScore->text;
    for (auto* row : panel->musicMatchResultItem)
      if (row->gameObject()->activeSelf()) {
        rowNames.push_back(row->userNameText->text);
        rowScores.push_back(row->scoreText->text);
      }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  ASSERT_TRUE(resultFound) << out.str();

  // Paired once, each confirmed 3 s after the pairing by itself (the rival at once).
  EXPECT_EQ(race.PairingsSent(), 1u);
  EXPECT_EQ(race.StartsSent(), 1u);
  auto delays = race.ConfirmDelays();
  ASSERT_EQ(delays.count(services.RiderId()), 1u);
  EXPECT_NEAR(static_cast<double>(delays[services.RiderId()]), 3000, 100);
  // Both got the same start; a single race: one blue, one red.
  EXPECT_TRUE(rival.Paired());
  EXPECT_EQ(rival.BeginAt(), appStart);
  EXPECT_NE(appBlue, rivalBlue);
  ASSERT_FALSE(firstCountdown.empty());
  // Each saw the other's score: the app the rival's bike, the server the app's states.
  EXPECT_GT(seenRivalScore, 0.0f);
  auto [appScore, appStreak] = race.ScoreOf(services.RiderId());
  EXPECT_GT(appScore, 0);
  EXPECT_GT(appStreak, 0);

  // The result: the same totals for both, opposite verdicts.
  nlohmann::json result = race.ResultOf(rival.Meid());
  ASSERT_TRUE(result.is_object()) << "race " << rival.Meid();
  const int code = result["result"].get<int>();
  ASSERT_NE(code, 2) << result.dump();  // the app's score is far above 3 a second
  const char* appVerdict = MusicMatchVerdictSprite(MusicMatchVerdictFor(appBlue, code));
  const char* rivalVerdict = MusicMatchVerdictSprite(MusicMatchVerdictFor(rivalBlue, code));
  EXPECT_NE(std::string(appVerdict), rivalVerdict);
  EXPECT_EQ(verdict, appVerdict);
  const auto [rivalScore, rivalStreak] = race.ScoreOf(kRivalId);
  EXPECT_GT(rivalStreak, 0);
  const int blueScore = appBlue ? appScore : rivalScore, redScore = appBlue ? rivalScore : appScore;
  EXPECT_EQ(rivalScore, 150);
  EXPECT_EQ(blueTotal, "Blue Team total score:" + std::to_string(blueScore));
  EXPECT_EQ(redTotal, "Red Team total score:" + std::to_string(redScore));
  ASSERT_EQ(rowNames.size(), 2u);
  // The winner's row first.
  EXPECT_EQ(rowNames[0], LocalServices::kRiderNickname) << out.str();
  EXPECT_EQ(rowScores[0], std::to_string(appScore));
  EXPECT_EQ(rowNames[1], "Rival Rider");
}

TEST_F(MusicRaceTest, OutsideTheOpeningWindowTheRaceLinkShowsGameNotStarted) {
  ContentApi::contentData.quickPlayPage.allowedTimeList = {0, 3600};
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  LocalMusicRace race(services, [] { return RideClock::Now(); });
  RideScriptOptions opt;
  opt.spinningBike = true;
  ASSERT_TRUE(RideScript::Parse("signin; connect; musicrace 1", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedStep, "musicrace");
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc && gc->infoConfirmAlert);
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->titleText->text, "Game Not Started");
  const std::string content = gc->infoConfirmAlert->contentText->text;
  EXPECT_EQ(content.substr(content.size() - 9), "0:00-1:00");
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/music/601").size(), 0u);
  EXPECT_EQ(race.PairingsSent(), 0u);
}

}  // namespace
}  // namespace quorin::app
