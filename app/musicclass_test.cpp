// Music classes end to end on the local services: a rider on a simulated spinning bike follows
// a music class link, the class and its music are downloaded, the rider is counted in (card,
// count, "GO"), the tracks switch at the step ends and the tip is heard, the class ends on the
// result row with score, completion and rank; a second entry downloads nothing.
#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppCommandLine.h"
#include "app/AppRide.h"
#include "engine/text/Texts.h"
#include "local/LocalMusic.h"
#include "foundation/widgets/InputWidgets.h"
#include "home/guide/HomeGuideUI.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/Log.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioDecode.h"
#include "engine/media/AudioProbe.h"
#include "engine/media/AudioSource.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/WavWriter.h"
#include "engine/MainLoop.h"
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"
#include "engine/storage/Paths.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/GamePauseUI.h"
#include "ride/hud/scene/RidingSetting.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "settings/MediaVolumes.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicDownloadingUI.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/MusicFreeRideUI.h"
#include "workouts/music/MusicManager.h"
#include "workouts/music/MusicTrainingResultItem.h"
#include "workouts/music/MusicTrainingResultUI.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ScoreManager.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;
using F = LocalMusicFixture;

class MusicClassTest : public testing::DataDirTest {
 protected:
  // The media player's calls are this test's alone: a fresh player plug-in (and its log) each.
  void SetUp() override {
    testing::DataDirTest::SetUp();
    // The app starts afresh: no class (with its media addresses on an earlier test's servers)
    // is kept from before.
    EventApi::raceData = {};
    engine::SimNativeAVPlayer::Install();
  }
};

size_t FileRequests(LocalServices& services) {
  size_t n = 0;
  for (const char* t : F::kTracks)
    n += services.Http().RequestsTo(std::string(F::kFilePrefix) + t).size();
  return n + services.Http().RequestsTo(std::string(F::kFilePrefix) + F::kTip).size();
}

// What the countdown widget shows, frame by frame (each change once), and the countdown clips
// the sound manager's common source starts.
struct CountDownWatch : engine::Component {
  CountDownAnim* widget = nullptr;
  std::vector<std::string> seen, heard;
  void Update() override {
    StaticSoundMan* sound = StaticSoundMan::instance;
    engine::AudioSource* common = sound ? sound->common : nullptr;
    if (common && common->clip && common->isPlaying() && common->clip.get() != lastClip_ &&
        common->clip->name.rfind("countdown_", 0) == 0)
      heard.push_back(common->clip->name);
    lastClip_ = common && common->isPlaying() ? common->clip.get() : nullptr;
    if (!widget || !widget->gameObject()->activeInHierarchy()) return;
    std::string now;
    if (widget->bg && widget->bg->activeSelf())
      now = "card " + widget->tagetSpinCadenceText->text;
    else if (widget->timeText && widget->timeText->gameObject()->activeSelf())
      now = widget->timeText->text;
    if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
    if (!now.empty() && NewRiderGuideUI::isInGuide) underWalkthrough = true;
  }
  bool underWalkthrough = false;  // the count-in ran while the new-rider walkthrough was open

 private:
  const engine::AudioClip* lastClip_ = nullptr;
};

MusicTrainingUI* Page() {
  if (!RideComposition::current) return nullptr;
  auto* go = RideComposition::current->gameObject()->Find("MusicTrainingUI");
  return go ? go->GetComponent<MusicTrainingUI>() : nullptr;
}

TEST_F(MusicClassTest, ASpinningClassIsDownloadedCountedInRiddenToItsMusicAndEndsOnItsResultRow) {
  engine::Log::SetEcho(getenv("MUSIC_ECHO") == nullptr ? false : true);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  CountDownWatch* watch = nullptr;
  auto prior = RideComposition::onBuilt;
  RideComposition::onBuilt = [&](RideComposition& ride) {
    if (prior) prior(ride);
    auto* w = ride.gameObject()->AddComponent<CountDownWatch>();
    if (auto* go = ride.gameObject()->Find("CountDown"))
      w->widget = go->GetComponent<CountDownAnim>();
    watch = w;
  };
  RideScriptOptions opt;
  // The class is 60 s (three 20 s steps at 80, 90 and 100 rpm); the rider holds 80 rpm.
  opt.rider = {{0, 180, 80, 120}};
  opt.spinningBike = true;
  ASSERT_TRUE(RideScript::Parse("signin; connect; music 601; start; ride 1.2; finish", &opt.actions,
                                &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::vector<std::string> played, tips;
  std::vector<std::string> countIn, countInHeard;
  bool countInUnderWalkthrough = false;
  std::map<std::string, std::string> row;
  opt.eachSecond = [&](int) {
    if (auto* page = Page()) {
      played = page->played;
      tips = page->tipsPlayed;
    }
    if (watch) countIn = watch->seen, countInHeard = watch->heard, countInUnderWalkthrough = watch->underWalkthrough;
  };
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    engine::GameObject* go =
        ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->FindDeep("MusicTrainingResultItem")
                               : nullptr;
    auto* item = go ? go->GetComponent<MusicTrainingResultItem>() : nullptr;
    if (!item) return;
    engine::MainLoop::Get().RunFor(1);  // the rank reply
    row = {{"total", item->totalScoreText->text},    {"completion", item->completionText->text},
           {"rank", item->rankText->text},           {"time", item->timeText->text},
           {"evaluation", item->evaluateText->text}, {"hold", item->cadenceHoldText->text},
           {"cadence", item->cadenceScoreText->text}, {"cadence parts", item->cadenceSplitText->text}};
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  RideComposition::onBuilt = prior;
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();

  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/mclass/66").size(), 1u);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/music/601").size(), 1u);
  // Every track and the tip were fetched once, without the rider's token, and are whole.
  EXPECT_EQ(FileRequests(services), 4u);
  EXPECT_EQ(
      services.Http().RequestsTo(std::string(F::kFilePrefix) + F::kTip)[0].Header("Authorization"),
      "");
  const fs::path folder = fs::path(engine::Paths::PersistentDataPath()) / "LocalMusic";
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(fs::file_size(folder / F::kTracks[i]), F::Mp3(F::kStepSeconds[i], F::kTrackHz[i]).size())
        << F::kTracks[i];
  // The tip is a 3 s tone as FFmpeg reads it back (the encoder adds under a frame of delay).
  EXPECT_EQ(fs::file_size(folder / F::kTip), F::Mp3(F::kTipSeconds, F::kTipHz).size());
  EXPECT_NEAR(engine::AudioFileLength((folder / F::kTip).string()), F::kTipSeconds, 0.1);

  // The download page reached the whole class (0.96 MB) and went once the class was entered.
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc && gc->musicLoadingUI);
  auto* page = gc->musicLoadingUI->GetComponent<MusicDownloadingUI>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->showText->text, "1.0MB/1.0MB");
  EXPECT_FALSE(gc->musicLoadingUI->activeSelf());

  // The rider's first spinning class opened the three-page walkthrough, and the count-in waited
  // for it to close.
  EXPECT_EQ(r.walkthroughPages, 3);
  EXPECT_FALSE(countInUnderWalkthrough);
  // Each page was read and its button tapped where it is drawn: a title, a line and a caption.
  ASSERT_EQ(r.walkthroughShown.size(), 3u);
  EXPECT_EQ(r.walkthroughShown[0].substr(0, 30), "Welcome to your first class | ");
  EXPECT_EQ(r.walkthroughShown[1].substr(0, 28), "Cadence and hand position | ");
  EXPECT_NE(r.walkthroughShown[1].find("hand position. Holding them"), std::string::npos);
  auto caption = [](const std::string& key) {
    std::string t = I18N::GetText(key);
    return " | " + (t.empty() ? key : t);
  };
  auto endsWith = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(endsWith(r.walkthroughShown[0], caption("NEXT"))) << r.walkthroughShown[0];
  EXPECT_TRUE(endsWith(r.walkthroughShown[2], caption("START"))) << r.walkthroughShown[2];
  // The rider was counted in: the first step's target card, 3, 2, 1 and "GO"; six seconds
  // before each of the first two step ends the next target and a count of 4.
  ASSERT_GE(countIn.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(countIn.begin(), countIn.begin() + 5),
            (std::vector<std::string>{"card " + Tr("Cadence:{0}", 80), "3", "2", "1", Tr("GO")}));
  EXPECT_NE(std::find(countIn.begin(), countIn.end(), "card " + Tr("Cadence:{0}", 90)), countIn.end());
  EXPECT_NE(std::find(countIn.begin(), countIn.end(), "card " + Tr("Cadence:{0}", 100)), countIn.end());
  // Each number and the closing word sounded with its own clip.
  ASSERT_GE(countInHeard.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(countInHeard.begin(), countInHeard.begin() + 4),
            (std::vector<std::string>{"countdown_3", "countdown_2", "countdown_1", "countdown_0"}));
  // The tracks switched at the step ends and the tip (due at 5 s) was heard.
  EXPECT_EQ(played, (std::vector<std::string>{"track1.mp3", "track2.mp3", "track3.mp3"}));
  EXPECT_EQ(tips, (std::vector<std::string>{"tip1.mp3"}));

  // The class's room entry: mode 7 on the class's map and first road.
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(
      entries[0].body,
      R"({"type":7,"map":601,"lid":1,"direction":true,"rid":0,"sid":601,"cid":66,"recover":0,"observer":0})");

  // The class ended by itself on its result row: ridden to its end, its rank the place its
  // total (710, sent before the rank was asked for) takes below the class's other riders.
  ASSERT_FALSE(row.empty()) << out.str();
  EXPECT_EQ(row["rank"], "45");
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/music/601/rank").size(), 1u);
  EXPECT_EQ(row["time"].substr(0, 6), "00:01:") << row["time"];
  // 20 s on target (5 each, a streak of 20 paying 400), nothing at 90 and 100 rpm, the
  // continuity of 60 s, and 60 s of power (0.1 x 600) and heart rate (0.15 x 600).
  EXPECT_EQ(row["total"], "710");
  EXPECT_EQ(row["hold"], "20");
  // The cadence score is the ride's points (the score its ring ended on) and the continuity's.
  EXPECT_EQ(row["cadence"], "560");
  EXPECT_EQ(row["cadence parts"], Tr("{0} + {1} for no stops", 500, 60));
  // Finished (40), fewer than 30 stopped or off-target seconds (30 and 30).
  EXPECT_EQ(row["completion"], "100%");
  EXPECT_EQ(row["evaluation"], Tr("Exerllent! Congratulations on your perfect performance!"));

  // The record carries the class's scores: cadence 560 (points, streak, continuity), power 60,
  // heart 90; its completions, the rider's spinning ability and the longest streak.
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  auto summary = nlohmann::json::parse(summaries[0].body, nullptr, false);
  ASSERT_TRUE(summary.is_object()) << summaries[0].body;
  EXPECT_EQ(summary.value("mwid", 0), F::kWorkoutId);
  EXPECT_EQ(summary["scores"], nlohmann::json::array({560, 60, 90}));
  EXPECT_EQ(summary["complete_scores"], nlohmann::json::array({40, 30, 30}));
  EXPECT_EQ(summary.value("ability", 0), 150);
  EXPECT_EQ(summary.value("cadence_hits", 0), 20);

  // A second entry of the same class downloads nothing.
  RideScriptOptions second = opt;
  second.actions.clear();
  second.atResultPage = nullptr;
  second.eachSecond = nullptr;
  ASSERT_TRUE(RideScript::Parse("signin; music 601", &second.actions, &error)) << error;
  RideResult again = RideScript::Run(services, second, out);
  ASSERT_TRUE(again.ok) << again.failedStep << ": " << again.error << "\n" << out.str();
  EXPECT_EQ(again.walkthroughPages, 0);  // shown once per rider
  EXPECT_EQ(FileRequests(services), 4u);
  EXPECT_EQ(services.Http().RequestsTo("/api/v3/room/entry").size(), 2u);
}

// A music free ride on a dead-flywheel spinning bike: the rider chooses the 30 min goal, class 18
// is fetched, downloaded and ridden in place (still in the free ride's mode) to its length;
// its result is kept and the goal dialog offered again; the ride ends on the goal's row.
TEST_F(MusicClassTest, AThirtyMinuteGoalOnADeadFlywheelRidesClassEighteen) {
  engine::Log::SetEcho(getenv("MUSIC_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.rider = {{0, 180, 85, 120}};
  opt.spinningBike = true;
  opt.flywheel = DeviceFlywheel::DeadFly;
  ASSERT_TRUE(RideScript::Parse("signin; connect; musicfreeride; start; ride 31; finish",
                                &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  bool offered = false, offeredAgain = false;
  int goalSecond = 0, endSecond = 0;
  std::vector<std::string> played;
  MatchType modeDuringGoal = MatchType::Relax;
  int rows = -1;
  opt.eachSecond = [&](int second) {
    RideComposition* ride = RideComposition::current;
    engine::GameObject* go = ride ? ride->gameObject()->Find("MusicFreeRideUI") : nullptr;
    auto* page = go ? go->GetComponent<MusicFreeRideUI>() : nullptr;
    auto* m = MusicFreeRideManager::Instance();
    if (!page || !m) return;
    if (second == 3 && page->goalAlert->gameObject()->activeSelf()) {
      offered = true;
      page->goalAlert->timeSelect->rightBtn->onClick.Invoke();  // "30 min", one to the right
      page->goalAlert->confirmBtn->Click();
    }
    if (m->DuringMusicFreeRide()) {
      if (!goalSecond) goalSecond = second;
      modeDuringGoal = GameController::manager->CurMatchType();
    }
    if (goalSecond && !endSecond && !m->DuringMusicFreeRide() && !m->infoList.empty()) {
      endSecond = second;
      offeredAgain = page->goalAlert->gameObject()->activeSelf();
    }
    if (auto* cls = ride->gameObject()->Find("MusicTrainingUI"))
      played = cls->GetComponent<MusicTrainingUI>()->played;
  };
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    engine::GameObject* section =
        ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->FindDeep("MusicTrainingResultUI")
                               : nullptr;
    rows =
        section
            ? static_cast<int>(
                  section->GetComponent<MusicTrainingResultUI>()->musicTrainingResultItems.size())
            : -1;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(offered);
  // Class 18 (the dead flywheel's 30 min class), never the live one's.
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/music/18").size(), 1u);
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/workout/music/42").empty());
  ASSERT_GT(goalSecond, 0);
  EXPECT_EQ(modeDuringGoal, MatchType::MusicFreeRide);
  // Its three tracks, one every ten minutes; its length reached on the class clock (30 min
  // after its count-in), the goal dialog offered again.
  EXPECT_EQ(played, (std::vector<std::string>{"goal1.mp3", "goal2.mp3", "goal3.mp3"}));
  ASSERT_GT(endSecond, 0);
  EXPECT_GE(endSecond - goalSecond, 1800);
  EXPECT_LE(endSecond - goalSecond, 1800 + 15);
  EXPECT_TRUE(offeredAgain);
  auto* m = MusicFreeRideManager::Instance();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->infoList.size(), 1u);
  EXPECT_EQ(m->infoList[0].trainingName, "Goal 18");
  EXPECT_EQ(m->infoList[0].completion, 100);  // finished, on target (85 rpm) throughout
  EXPECT_EQ(rows, 1);
}

// A class ride killed half-way (the app went without finishing it) is offered again on the
// home page; the rider goes back in: the class resumes at its riding time on the current
// step's own track, its music not fetched again, and is ridden to its end.
TEST_F(MusicClassTest, AClassKilledMidWayResumesOnTheCurrentStepsTrack) {
  engine::Log::SetEcho(getenv("MUSIC_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};
  opt.spinningBike = true;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  float killedAt = 0;
  opt.eachSecond = [&](int) {
    if (BikeManager::manager && BikeManager::manager->primaryBike)
      killedAt = static_cast<float>(BikeManager::manager->primaryBike->CadenceRidingTime());
  };
  ASSERT_TRUE(
      RideScript::Parse("signin; connect; music 601; start; ride 0.5", &opt.actions, &error))
      << error;
  std::ostringstream out;
  RideResult first = RideScript::Run(services, opt, out);
  ASSERT_TRUE(first.ok) << first.failedStep << ": " << first.error << "\n" << out.str();
  ASSERT_GT(killedAt, 25);  // in the second step (20..40 s)

  RideScriptOptions again = opt;
  again.actions.clear();
  std::vector<std::string> played;
  float resumedAt = -1;
  again.eachSecond = [&](int) {
    if (auto* page = Page()) {
      played = page->played;
      if (resumedAt < 0 && BikeManager::manager)
        resumedAt = static_cast<float>(BikeManager::manager->primaryBike->CadenceRidingTime());
    }
  };
  ASSERT_TRUE(RideScript::Parse("signin; resume; start; ride 1; finish", &again.actions, &error))
      << error;
  RideResult second = RideScript::Run(services, again, out);
  ASSERT_TRUE(second.ok) << second.failedStep << ": " << second.error << "\n" << out.str();
  EXPECT_NEAR(resumedAt, killedAt, 3);
  // The second step's track at once (not the first step's), then the third at 40 s.
  EXPECT_EQ(played, (std::vector<std::string>{"track2.mp3", "track3.mp3"}));
  EXPECT_EQ(FileRequests(services), 4u);  // nothing downloaded again
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[1].body.find("\"recover\":1"), std::string::npos) << entries[1].body;
  EXPECT_TRUE(second.resultShown);
}


// What the platform's media player is told during a class: one player per track made while
// the one before plays, each started in turn and the one before stopped at the step end, the
// track paused while the rider stops pedalling and resumed when he pedals on, paused with the
// riding bar's pause button and resumed from the pause page, the music
// lowered under the coach's tip, the rider's music volume applied and muted under a negative
// master level, and the last track stopped when the class ends.
TEST_F(MusicClassTest, TheClassTracksPlayInOrderOnTheMediaPlayerAndFollowPauseAndVolume) {
  engine::Log::SetEcho(getenv("MUSIC_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  // 80 rpm, a stop of the pedals in the second step, then 80 rpm again.
  opt.rider = {{0, 180, 80, 120}, {34, 0, 0, 120}, {42, 180, 80, 120}};
  opt.spinningBike = true;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  ASSERT_TRUE(RideScript::Parse("signin; connect; music 601; start; ride 1.5; finish", &opt.actions,
                                &error))
      << error;
  float riding = 0;
  bool volumeSet = false, masterSet = false;
  int pausedAt = -1;
  opt.eachSecond = [&](int second) {
    auto* bm = BikeManager::manager;
    riding = bm && bm->primaryBike ? static_cast<float>(bm->primaryBike->CadenceRidingTime()) : 0;
    auto* gc = GameController::manager;
    // In the second step the rider pauses the class with the riding bar's pause button and
    // plays on from the pause page 3 s later.
    auto* page = Page();
    RideComposition* ride = RideComposition::current;
    if (pausedAt < 0 && riding > 26 && page && ride && ride->display && ride->display->ridingSetting) {
      auto* bar = ride->display->ridingSetting->GetComponentInChildren<RidingSetting>(true);
      if (bar && bar->pauseBtn->gameObject()->activeInHierarchy() && bar->pauseBtn->Click()) pausedAt = second;
    }
    if (pausedAt >= 0 && second == pausedAt + 3 && page && page->pausePage->gameObject()->activeSelf())
      page->pausePage->playBtn->onClick.Invoke();
    // In the third step the rider's saved music volume is 0.4; a little later the master
    // level goes below 0.
    if (!volumeSet && riding > 44 && gc && gc->settingsInfo) {
      volumeSet = true;
      gc->settingsInfo->bgVolumeValue = 0.4f;
    }
    if (volumeSet && !masterSet && riding > 50 && StaticSoundMan::instance) {
      masterSet = true;
      StaticSoundMan::instance->SetMasterVolume(-10);
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  ASSERT_TRUE(volumeSet && masterSet) << riding;
  ASSERT_GE(pausedAt, 0) << "the pause button was not offered";
  // The media player's calls, its players numbered in the order this class made them (the
  // platform numbers them over the process's life).
  std::vector<std::string> calls;
  std::map<std::string, size_t> made;
  for (const auto& c : engine::SimNativeAVPlayer::Calls()) {
    const size_t open = c.find('('), end = open == std::string::npos ? open : c.find_first_of(",)", open);
    if (end == std::string::npos) {
      calls.push_back(c);
      continue;
    }
    auto it = made.emplace(c.substr(open + 1, end - open - 1), made.size() + 1).first;
    calls.push_back(c.substr(0, open + 1) + std::to_string(it->second) + c.substr(end));
  }
  if (getenv("MUSIC_ECHO"))
    for (const auto& c : calls) std::cerr << c << "\n";

  // One player per track, in order, each made while the one before plays.
  const std::string folder = (fs::path(engine::Paths::PersistentDataPath()) / "LocalMusic").string();
  std::vector<std::string> created, transport;
  for (const auto& c : calls) {
    if (c.rfind("Create(", 0) == 0) created.push_back(c);
    // Start, pause and stop, each run of one call counted once.
    const bool t = c.rfind("Play(", 0) == 0 || c.rfind("Pause(", 0) == 0 || c.rfind("Stop(", 0) == 0;
    if (t && (transport.empty() || transport.back() != c)) transport.push_back(c);
  }
  EXPECT_EQ(created, (std::vector<std::string>{"Create(1, " + folder + "/track1.mp3)",
                                               "Create(2, " + folder + "/track2.mp3)",
                                               "Create(3, " + folder + "/track3.mp3)"}));
  // Held through the count-in, started at "GO", paused while the pedals stood and resumed,
  // paused and resumed with the class's pause page, stopped at each step end for the next
  // track, and the last one stopped at the end.
  EXPECT_EQ(transport, (std::vector<std::string>{"Pause(1)", "Play(1)", "Pause(1)", "Play(1)", "Stop(1)",
                                                 "Play(2)", "Pause(2)", "Play(2)", "Stop(2)", "Play(3)",
                                                 "Stop(3)"}));
  auto at = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
  EXPECT_LT(at("Create(3, " + folder + "/track3.mp3)"), at("Play(2)"));
  // Each track starts at the rider's music volume (0.5), never louder; the coach's tip lowers
  // it to a tenth; the saved volume of 0.4 reaches the playing track, and a negative master
  // level mutes it.
  std::vector<std::string> volumes;
  for (const auto& c : calls)
    if (c.rfind("SetVolume(", 0) == 0 && (volumes.empty() || volumes.back() != c)) volumes.push_back(c);
  for (const char* v : {"SetVolume(1, 0.05)", "SetVolume(3, 0.4)", "SetVolume(3, 0)"})
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), v), volumes.end()) << v;
  for (const char* v : {"SetVolume(1, 1)", "SetVolume(2, 1)", "SetVolume(3, 1)"})
    EXPECT_EQ(std::find(volumes.begin(), volumes.end(), v), volumes.end()) << v;
  EXPECT_LT(at("SetVolume(3, 0.4)"), at("SetVolume(3, 0)"));
  // Muted to the end: nothing louder reached the track after the master level went down.
  for (auto i = static_cast<size_t>(at("SetVolume(3, 0)")); i < calls.size(); ++i)
    EXPECT_TRUE(calls[i].rfind("SetVolume(", 0) != 0 || calls[i] == "SetVolume(3, 0)") << calls[i];
  EXPECT_TRUE(r.resultShown);
}

// A class detail the session fetches gets its music manager at once: the store holds the class
// and the root's music manager is the one made for its three tracks and one tip.
TEST_F(MusicClassTest, AFetchedClassGetsItsMusicManager) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  auto* net = NetworkController::manager;
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(MusicManager::Current()->maxMusicIndex, -1);  // no class yet
  bool fetched = false;
  net->GetMusicCourseInfo(F::kWorkoutId, [&] { fetched = true; });
  ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return fetched; }, 10));
  engine::MainLoop::Get().RunFrames(1);
  TrainingMan* tm = TrainingMan::Instance();
  ASSERT_NE(tm, nullptr);
  EXPECT_TRUE(tm->musicWorkoutDict.count(F::kWorkoutId));
  MusicManager* music = MusicManager::Current();
  EXPECT_EQ(music->maxMusicIndex, static_cast<int>(std::size(F::kTracks)) - 1);
  EXPECT_EQ(music->maxTipIndex, 0);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

// The amplitude of the `hz` component of the left channel of `s` (interleaved stereo) over
// frames [from, to).
double ToneAmplitude(const std::vector<float>& s, int64_t from, int64_t to, double hz) {
  const double w = 2 * M_PI * hz / engine::kMixRate;
  double re = 0, im = 0;
  for (int64_t i = from; i < to; ++i) {
    const double v = s[static_cast<size_t>(2 * i)];
    re += v * std::cos(w * static_cast<double>(i));
    im -= v * std::sin(w * static_cast<double>(i));
  }
  return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

double Db(double ratio) { return 20 * std::log10(ratio); }

// What the class plays at one second of the run, as the app holds it.
struct Moment {
  int64_t frame = 0;  // of the WAV file
  int track = 0;      // 1..3 while a track plays, else 0
  bool tip = false;
  bool pausePage = false;
  float volume = 0;   // the track player's volume
  bool operator==(const Moment& o) const {
    return track == o.track && tip == o.tip && pausePage == o.pausePage && volume == o.volume;
  }
};

TEST_F(MusicClassTest, TheClassIsHeardInTheSoundFileTracksInOrderTipsOverDuckedMusicSilentWhenPausedOrMuted) {
  const fs::path wav = fs::path(engine::Paths::PersistentDataPath()) / "class.wav";
  std::vector<std::string> args = {"quorin",       "--local-services", "--quiet",
                                   "--no-peers",   "--no-bots",        "--audio-out",
                                   wav.string(),   "--script",         "signin; connect; music 601; start; ride 1.5; finish"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<Moment> moments;
  int64_t firstFrame = 0;
  float riding = 0;
  int pausedAt = -1;
  bool volumeSet = false, masterSet = false;
  int64_t goFrame = -1;
  CommandLineHooks hooks;
  hooks.adjust = [&](RideScriptOptions& opt) {
    firstFrame = std::llround(engine::MainLoop::Get().UnscaledTime() * engine::kMixRate);
    opt.afterAction = [&](size_t index) {
      if (opt.actions[index].kind == RideAction::Kind::Start)
        goFrame = engine::SoundMixer::Get().FramesRendered() - firstFrame;
      return true;
    };
    opt.spinningBike = true;
    opt.rider = {{0, 180, 80, 120}};
    opt.eachSecond = [&](int second) {
      auto* bm = BikeManager::manager;
      riding = bm && bm->primaryBike ? static_cast<float>(bm->primaryBike->CadenceRidingTime()) : 0;
      auto* page = Page();
      Moment m;
      m.frame = engine::SoundMixer::Get().FramesRendered() - firstFrame;
      NativeAVPlayer* track = NativeAVPlayer::classTrack ? NativeAVPlayer::classTrack() : nullptr;
      if (track && track->IsPlaying())
        for (int i = 0; i < 3; ++i)
          if (fs::path(track->filePath).filename() == F::kTracks[i]) m.track = i + 1;
      m.volume = track ? track->currentVolume : 0;
      m.tip = StaticSoundMan::instance && StaticSoundMan::instance->TipPlaying();
      m.pausePage = page && page->pausePage->gameObject()->activeSelf();
      moments.push_back(m);
      // In the second step the rider holds the class on its pause page for 3 s; in the third
      // the saved music volume becomes 0.4, and a little later the master level goes below 0.
      RideComposition* ride = RideComposition::current;
      if (pausedAt < 0 && riding > 26 && page && ride && ride->display && ride->display->ridingSetting) {
        auto* bar = ride->display->ridingSetting->GetComponentInChildren<RidingSetting>(true);
        if (bar && bar->pauseBtn->gameObject()->activeInHierarchy() && bar->pauseBtn->Click()) pausedAt = second;
      }
      if (pausedAt >= 0 && second == pausedAt + 3 && page && page->pausePage->gameObject()->activeSelf())
        page->pausePage->playBtn->onClick.Invoke();
      auto* gc = GameController::manager;
      if (!volumeSet && riding > 44 && gc && gc->settingsInfo) {
        volumeSet = true;
        gc->settingsInfo->bgVolumeValue = 0.4f;
      }
      if (volumeSet && !masterSet && riding > 50 && StaticSoundMan::instance) {
        masterSet = true;
        StaticSoundMan::instance->SetMasterVolume(-10);
      }
    };
  };
  std::string folder;
  hooks.finished = [&](LocalServices&, const RideResult&) {
    folder = (fs::path(engine::Paths::PersistentDataPath()) / "LocalMusic").string();
  };
  std::ostringstream out, err;
  const int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
  ASSERT_EQ(rc, 0) << out.str() << err.str();
  ASSERT_GE(pausedAt, 0) << "the pause button was not offered";
  ASSERT_TRUE(volumeSet && masterSet) << riding;

  int channels = 0, rate = 0;
  const std::vector<float> sound = engine::ReadWav16(wav.string(), &channels, &rate);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(rate, engine::kMixRate);
  ASSERT_GE(static_cast<int64_t>(sound.size() / 2), moments.back().frame);
  // The level of each track as served, at full volume.
  double full[3];
  for (int i = 0; i < 3; ++i) {
    auto pcm = engine::DecodeAudioFile((fs::path(folder) / F::kTracks[i]).string());
    ASSERT_TRUE(pcm) << F::kTracks[i];
    full[i] = ToneAmplitude(pcm->samples, 4800, pcm->frames() - 4800, F::kTrackHz[i]);
    EXPECT_NEAR(full[i], F::kToneLevel, 0.02) << F::kTracks[i];
  }

  // The class counts its rider in with beeps: three short ones on the numbers and a higher one
  // on "GO", before the first track plays.
  ASSERT_GT(goFrame, 6 * engine::kMixRate);
  {
    const int64_t win = engine::kMixRate / 10;
    int numbers = 0, go = 0;
    bool inNumber = false, inGo = false;
    for (int64_t at = goFrame - 6 * engine::kMixRate; at + win <= goFrame; at += win) {
      const double low = ToneAmplitude(sound, at, at + win, 660), high = ToneAmplitude(sound, at, at + win, 1320);
      const bool n = low > 0.02 && low > high, g = high > 0.02 && high > low;
      numbers += n && !inNumber;
      go += g && !inGo;
      inNumber = n;
      inGo = g;
      EXPECT_LT(ToneAmplitude(sound, at, at + win, F::kTrackHz[0]), F::kToneLevel * 1e-2) << "music before GO";
    }
    EXPECT_EQ(numbers, 3);
    EXPECT_EQ(go, 1);
  }

  std::vector<int> order;
  int levelChecks = 0, tipChecks = 0, pauseChecks = 0, muteChecks = 0;
  for (size_t k = 1; k < moments.size(); ++k) {
    const Moment& a = moments[k - 1];
    const Moment& m = moments[k];
    if (!(a == m)) continue;  // something changed within this second
    // The second between the two moments, less the frames around the changes.
    const int64_t from = a.frame + 4800, to = m.frame - 2400;
    if (to - from < 9600) continue;
    double amp[4];
    for (int i = 0; i < 3; ++i) amp[i] = ToneAmplitude(sound, from, to, F::kTrackHz[i]);
    amp[3] = ToneAmplitude(sound, from, to, F::kTipHz);
    const std::string at = "at frame " + std::to_string(from);
    if (m.track > 0 && m.volume > 0) {
      const int i = m.track - 1;
      for (int j = 0; j < 3; ++j) {
        if (j == i) continue;
        EXPECT_LT(amp[j], amp[i] / 30) << at << ": track " << m.track << " and " << F::kTrackHz[j] << " Hz";
      }
      if (order.empty() || order.back() != m.track) order.push_back(m.track);
      if (!m.tip) {
        // The music as loud as the rider's music volume, within 1 dB.
        EXPECT_NEAR(Db(amp[i] / full[i]), Db(m.volume), 1.0) << at << ": volume " << m.volume;
        EXPECT_LT(amp[3], 1e-3) << at;
        ++levelChecks;
      } else {
        // The coach is heard; the music under it at a tenth of the rider's volume.
        EXPECT_GT(amp[3], F::kToneLevel * 0.3) << at;
        EXPECT_NEAR(Db(amp[i] / full[i]), Db(m.volume), 1.0) << at << ": ducked volume " << m.volume;
        EXPECT_LT(m.volume, 0.06f) << at;
        ++tipChecks;
      }
    } else if (m.pausePage || (m.track > 0 && m.volume == 0)) {
      for (double v : amp) EXPECT_LT(v, F::kToneLevel * 1e-3) << at << (m.pausePage ? ": paused" : ": muted");
      ++(m.pausePage ? pauseChecks : muteChecks);
    }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_GE(levelChecks, 20);
  EXPECT_GE(tipChecks, 1);
  EXPECT_GE(pauseChecks, 1);
  EXPECT_GE(muteChecks, 3);
  // The track volumes seen: the rider's 0.5 and, later, the saved 0.4.
  bool saw05 = false, saw04 = false;
  for (const Moment& m : moments) {
    saw05 |= m.track > 0 && !m.tip && std::fabs(m.volume - 0.5f) < 1e-4;
    saw04 |= m.track > 0 && !m.tip && std::fabs(m.volume - 0.4f) < 1e-4;
  }
  EXPECT_TRUE(saw05 && saw04);
}

}  // namespace
}  // namespace quorin::app
