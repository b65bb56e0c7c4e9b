// The in-ride display root on the fixture world: which mode display shows for the mode and the
// view, the quit dialogs by distance and mode, the forced end with its upload and result page,
// the countdown and the hold-to-stop button.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

#include <unistd.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/detail/ActiveFlagsGeneration.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "engine/Scene.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameLoadingUI.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/RenderTestSupport.h"
#include "ride/hud/GamePauseUI.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/HudUtil.h"
#include "ride/hud/LimitUI.h"
#include "ride/hud/RideQuit.h"
#include "ride/routes/FixtureWorld.h"
#include "engine/AppConfig.h"
#include "net/api/ResultApi.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"
#include "engine/WebRequest.h"
#include "foundation/StringExtension.h"
#include "net/pictures/PictureHolder.h"
#include "engine/image/Image.h"

namespace quorin {
namespace {

// Uploads that record what was asked and answer at once.
struct FakeUploads : IRideUploads {
  std::vector<std::string> calls;
  bool condition = false;
  void CheckFinish(const std::function<void()>& a) override {
    if (condition && a) {
      condition = false;
      calls.push_back("finish");
      a();
    }
  }
  void UploadFreeRide(std::function<void()> d) override { calls.push_back("freeride"), d(); }
  void UploadCommonRecord(std::function<void()> d) override { calls.push_back("common"), d(); }
  void UploadCompetition(std::function<void()> d) override { calls.push_back("competition"), d(); }
  void UploadFitRoute(std::function<void()> d) override { calls.push_back("fitroute"), d(); }
};

class HudTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    world = std::make_unique<fixtures::FixtureWorld>();
    ASSERT_TRUE(world->ok()) << world->error;
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
    // An English table where each text is its key in capitals is enough to see the lookups.
    i18nRoot = engine::GameObject::Create("I18N");
    i18nRoot->AddComponent<I18N>()->current_dict = nlohmann::json{
        {"QUIT GAME", "Quit?"}, {Util::kQuitLongContent, "Sure?"}, {Util::kQuitShortContent, "Too short"},
        {"Congratulations on completing the route.", "Well done!"}, {"Riding time: {0}", "Time: {0}"}};
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->devices = &devices;
    bm->matchType = MatchType::FreeRide;
    bm->spawnBots = false;
    bm->user.id = 7;
    bm->user.weight = 70;
    GameUIControl::uploads = &uploads;
    ui = root->AddComponent<GameUIControl>();
    auto& h = Util::QuitHooks();
    h = {};
    h.dialog = [this](const std::string& title, const std::string& content, const std::string&, const std::string&,
                      Util::NoneParamFunction yes, Util::NoneParamFunction no) {
      dialogs.push_back(title + "|" + content);
      this->yes = yes;
      this->no = no;
    };
    h.exitGame = [this] { ++exits; };
    h.recordFile = [this] { return recordFile; };
    loop().RunFrame(1 / 60.0);
    ASSERT_TRUE(bm->primaryBike);
  }
  void TearDown() override {
    Util::QuitHooks() = {};
    GameUIControl::uploads = nullptr;
    root.reset();
    gcRoot.reset();
    if (i18nRoot) engine::GameObject::DestroyImmediate(i18nRoot.get());
    i18nRoot.reset();
    world.reset();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  void Ridden(float m) { bm->primaryBike->bikeController->accumulateDistance = m; }

  std::unique_ptr<fixtures::FixtureWorld> world;
  std::shared_ptr<engine::GameObject> gcRoot, i18nRoot, root;
  GameController* gc = nullptr;
  BikeManager* bm = nullptr;
  GameUIControl* ui = nullptr;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
  FakeUploads uploads;
  std::vector<std::string> dialogs;
  Util::NoneParamFunction yes, no;
  int exits = 0;
  std::string recordFile;
};

TEST_F(HudTest, ModeDisplayFollowsModeAndView) {
  ASSERT_TRUE(ui->isInit);
  EXPECT_EQ(GameUIControl::instance, ui);
  // A free ride puts the power chart into its own display.
  EXPECT_EQ(ui->powerChart->parent(), ui->freeRideGameUI);
  struct Case {
    MatchType mode;
    bool own;
    engine::GameObject* GameUIControl::*shown;
  };
  const Case cases[] = {
      {MatchType::FreeRide, true, &GameUIControl::freeRideGameUI},
      {MatchType::Relax, true, &GameUIControl::freeRideGameUI},
      {MatchType::Workout, true, &GameUIControl::normalTrainingUI},
      {MatchType::Match, true, &GameUIControl::eventMatchUI},
      {MatchType::FreeRide, false, &GameUIControl::otherDataUI},
      {MatchType::Workout, false, &GameUIControl::normalTrainingUI},
  };
  for (const Case& c : cases) {
    ui->matchType = [&c] { return c.mode; };
    ui->ownView = [&c] { return c.own; };
    ui->SwitchGameUI();
    EXPECT_TRUE((ui->*c.shown)->activeSelf()) << static_cast<int>(c.mode) << " own " << c.own;
    int shownCount = 0;
    for (auto* go : {ui->freeRideGameUI, ui->normalTrainingUI, ui->eventMatchUI, ui->otherDataUI, ui->exploreGameUI,
                     ui->musicTrainingUI, ui->teamWorkoutUI})
      shownCount += go->activeSelf();
    EXPECT_EQ(shownCount, 1) << static_cast<int>(c.mode) << " own " << c.own;
  }
  // Another rider in a workout: the other rider's data stays hidden; the map only where the mode has one.
  ui->matchType = [] { return MatchType::Workout; };
  ui->ownView = [] { return false; };
  ui->SwitchGameUI();
  EXPECT_FALSE(ui->otherDataUI->activeSelf());
  EXPECT_FALSE(ui->gameMapUI->activeSelf());
}

// The mode displays are not looked at again while the mode, the music part and the view stand
// and no object was shown or hidden: after each pass they are as a pass that looks at every one
// of them leaves them (one with other wishes than the pass before), through modes and views
// changing and other code showing and hiding them.
TEST_F(HudTest, ModeDisplaysStandAsAFullPassLeavesThem) {
  ASSERT_TRUE(ui->isInit);
  const MatchType modes[] = {MatchType::FreeRide, MatchType::Workout, MatchType::Match, MatchType::MusicFreeRide,
                             MatchType::TeamWorkout, MatchType::RowerRoomMatch, MatchType::ExploreFreeRide};
  MatchType mode = MatchType::FreeRide;
  bool own = true, music = false;
  ui->matchType = [&] { return mode; };
  ui->ownView = [&] { return own; };
  ui->duringMusicFreeRide = [&] { return music; };
  std::vector<engine::GameObject*> panels = {
      ui->gameMapUI,      ui->unlimitSceneRowGameUI, ui->teamWorkoutUI,   ui->dateridingWorkoutUI, ui->musicTeamUI,
      ui->musicMatchUI,   ui->freeRideGameUI,        ui->exploreGameUI,   ui->freeRowGameUI,       ui->rowerTrainingUI,
      ui->normalTrainingUI, ui->musicTrainingUI,     ui->eventMatchUI,    ui->dateRidingUI,        ui->musicFreeRideUI,
      ui->otherDataUI};
  auto states = [&] {
    std::vector<bool> s;
    for (auto* go : panels) s.push_back(go->activeSelf());
    return s;
  };
  std::mt19937 rng(5);
  int kept = 0;
  for (int step = 0; step < 3000; ++step) {
    switch (rng() % 8) {
      case 0: mode = modes[rng() % std::size(modes)]; break;
      case 1: own = !own; break;
      case 2: music = !music; break;
      case 3: panels[rng() % panels.size()]->SetActive(rng() % 2 == 0); break;  // another path
      default: break;
    }
    const uint64_t before = engine::detail::ActiveFlagsGeneration();
    ui->SwitchGameUI();
    kept += engine::detail::ActiveFlagsGeneration() == before;
    const std::vector<bool> after = states();
    // A full pass: one with the music part turned first, so that this one has other wishes than
    // the last (over the same panels: the other view leaves some alone).
    music = !music;
    ui->SwitchGameUI();
    music = !music;
    ui->SwitchGameUI();
    ASSERT_EQ(states(), after) << "step " << step << " mode " << static_cast<int>(mode) << " own " << own;
  }
  EXPECT_GT(kept, 1500);
}

TEST_F(HudTest, QuitDialogByDistanceAndMode) {
  // Under 500 m: the short dialog; YES deletes the record file and leaves, without upload.
  recordFile = (std::filesystem::temp_directory_path() / ("hud_quit_test_" + std::to_string(getpid()) + ".st")).string();
  std::ofstream(recordFile) << "x";
  Ridden(499);
  Util::StartToQuitGame();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "Quit?|Too short");
  yes();
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(std::filesystem::exists(recordFile));
  EXPECT_TRUE(uploads.calls.empty());
  EXPECT_FALSE(ui->isShowGameResult);

  // Over 500 m: the long dialog; NO keeps riding, YES uploads the free ride and shows the result.
  Ridden(501);
  Util::StartToQuitGame();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1], "Quit?|Sure?");
  no();
  EXPECT_FALSE(gc->ridingEnd);
  Util::StartToQuitGame();
  yes();
  EXPECT_TRUE(gc->ridingEnd);
  EXPECT_EQ(uploads.calls, std::vector<std::string>{"freeride"});
  EXPECT_TRUE(ui->isShowGameResult);
  EXPECT_TRUE(ui->gameResultUI->gameObject()->activeSelf());
  EXPECT_EQ(exits, 1);

  // A rower: over 100 m the long dialog, under it the rower's own text, whatever the language.
  bm->connectMode = ConnectMode::Rower;
  Ridden(150);
  Util::StartToQuitGame();
  EXPECT_EQ(dialogs.back(), "Quit?|Sure?");
  no();
  Ridden(80);
  Util::StartToQuitGame();
  EXPECT_EQ(dialogs.back(), "Quit?|" + Util::kQuitShortRowerContent);
  no();
  bm->connectMode = ConnectMode::Bicycle;

  // A team ride under 500 m still gets the long dialog and marks the short exit; NO clears it.
  gc->SetCurMatchTypeDirectly(MatchType::TeamWorkout);
  Ridden(100);
  Util::StartToQuitGame();
  EXPECT_EQ(dialogs.back(), "Quit?|Sure?");
  EXPECT_TRUE(ui->isExitWithIn500);
  no();
  EXPECT_FALSE(ui->isExitWithIn500);
}

TEST_F(HudTest, FinishActionsByMode) {
  // Workout: the finish action uploads the common record and shows the result page.
  ui->matchType = [] { return MatchType::Workout; };
  uploads.condition = true;
  loop().RunFrames(2);
  EXPECT_EQ(uploads.calls, (std::vector<std::string>{"finish", "common"}));
  EXPECT_TRUE(ui->isShowGameResult);
  // Match has no finish action here.
  uploads.calls.clear();
  ui->matchType = [] { return MatchType::Match; };
  uploads.condition = true;
  loop().RunFrames(2);
  EXPECT_TRUE(uploads.calls.empty());
  // FreeRide route completed: the language texts with the time as minutes, seconds and
  // hundredths (125.5 s is 02:05.50), the manifest stored, the ride goes on as Relax.
  std::string toast, second;
  int size = 0, stores = 0;
  ui->matchType = nullptr;
  ui->toast = [&](const std::string& t, const std::string& line, float, int font) {
    toast = t;
    second = line;
    size = font;
  };
  ui->storeManifest = [&stores] { return ++stores, true; };
  ui->totalRidingTime = 125.5f;
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  uploads.condition = true;
  loop().RunFrames(2);
  EXPECT_EQ(toast, "Well done!");
  EXPECT_EQ(second, "Time: 02:05.50");
  EXPECT_EQ(size, 70);
  EXPECT_EQ(stores, 1);
  EXPECT_TRUE(gc->freeRideTip197);
  EXPECT_FALSE(ui->limitUI->Shown());
  EXPECT_EQ(gc->CurMatchType(), MatchType::Relax);

  // With the power limit flagged: only the fair-play notice, no toast and no manifest; still Relax.
  toast.clear();
  ASSERT_TRUE(bm->limitChecker);
  bm->limitChecker->lockNumbersCount = 2;
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  uploads.condition = true;
  loop().RunFrames(2);
  EXPECT_TRUE(toast.empty());
  EXPECT_EQ(stores, 1);
  EXPECT_TRUE(ui->limitUI->Shown());
  EXPECT_EQ(gc->CurMatchType(), MatchType::Relax);
  ui->limitUI->confirmButton->Click();
  EXPECT_FALSE(ui->limitUI->Shown());

  // The rooms' and team rides' own finish hooks run once, when the end condition holds; a hook
  // that replaces itself while it runs ends its run (the next finish runs the new one).
  struct HookCase {
    MatchType mode;
    std::function<void()>* hook;
  };
  for (HookCase c : {HookCase{MatchType::DateRidingWorkout, &GameUIControl::roomWorkoutFinish},
                     HookCase{MatchType::TeamWorkout, &GameUIControl::teamWorkoutFinish},
                     HookCase{MatchType::RowerRoomMatch, &GameUIControl::rowerRoomFinish}}) {
    std::string ran;
    std::function<void()>* hook = c.hook;
    *hook = [hook, &ran, tag = std::string("first")] {
      *hook = [&ran] { ran += "|second"; };
      ran += tag;  // read from the running hook after it was replaced
    };
    gc->SetCurMatchTypeDirectly(c.mode);
    uploads.calls.clear();
    loop().RunFrames(2);
    EXPECT_TRUE(ran.empty()) << "nothing before the end condition holds";
    uploads.condition = true;
    loop().RunFrames(2);
    EXPECT_EQ(ran, "first");
    uploads.condition = true;
    loop().RunFrames(1);
    EXPECT_EQ(ran, "first|second");
    EXPECT_EQ(uploads.calls, (std::vector<std::string>{"finish", "finish"}));
    *hook = nullptr;
  }
}

// A series race (and a real-route ride) that reaches its distance sends its result first; the
// record upload of its own kind and the result page follow once the server has taken it.
TEST_F(HudTest, SeriesRaceFinishSendsTheResultThenUploads) {
  quorin::testing::LocalHttpServer api;
  // The server answers only once the test has seen that nothing was uploaded before the answer
  // (on a busy machine the answer could otherwise come within the frames looked at). The gate
  // opens when the test ends too, so that the server's thread never waits past it.
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::vector<std::string> paths;
    void Open() {
      std::lock_guard lock(m);
      open = true;
      cv.notify_all();
    }
    ~Gate() { Open(); }
  } gate;
  api.RoutePrefix("POST", "/api/", [&gate](const auto& r) {
    std::unique_lock lock(gate.m);
    gate.paths.push_back(r.path);
    gate.cv.wait(lock, [&gate] { return gate.open; });
    return quorin::testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})");
  });
  auto paths = [&gate] {
    std::lock_guard lock(gate.m);
    return gate.paths;
  };
  ASSERT_TRUE(api.Start());
  engine::AppConfig::Set("api_base_url", api.BaseUrl());
  struct Case {
    MatchType mode;
    std::string GameController::*result;
    const char* upload;
    std::string sentTo;  // the result's address
  };
  for (const Case& c : {Case{MatchType::Competition, &GameController::CompetitionResult, "competition", "/api/v3/challenge/rank/55"},
                        Case{MatchType::FitRoute, &GameController::FitRouteResult, "fitroute", "/api/v2/match/myLine/end"}}) {
    ResultApi::ResetAccepted();
    {
      std::lock_guard lock(gate.m);
      gate.paths.clear();
      gate.open = false;
    }
    uploads.calls.clear();
    ui->isShowGameResult = false;
    int stores = 0;
    ui->storeManifest = [&stores] { return ++stores, true; };
    gc->*c.result = R"({"eid":55,"ridingTime":1700.0})";
    gc->SetCurMatchTypeDirectly(c.mode);
    uploads.condition = true;
    loop().RunFrames(2);
    EXPECT_EQ(uploads.calls, std::vector<std::string>{"finish"}) << c.upload;  // nothing uploaded before the answer
    gate.Open();
    ASSERT_TRUE(loop().RunUntil([&] { return ui->isShowGameResult; }, 10.0)) << c.upload;
    const std::vector<std::string> sent = paths();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), c.sentTo), 1) << c.upload << " " << ::testing::PrintToString(sent);
    EXPECT_EQ(uploads.calls, (std::vector<std::string>{"finish", c.upload}));
    EXPECT_TRUE((gc->*c.result).empty()) << c.upload;
    EXPECT_EQ(stores, 2) << c.upload;  // once with the result text, once after it was sent
    EXPECT_TRUE(bm->primaryBike->lockSpeed) << c.upload;
  }
  engine::AppConfig::ResetOverrides();
  ResultApi::ResetAccepted();
}

// A class scored to its end: uploaded, then the result page and the music stopped; a new rider's
// first class leaves the ride instead.
TEST_F(HudTest, ClassFinishUploadsThenShowsTheResultOrLeaves) {
  int stops = 0;
  ui->closeMusic = [&stops] { ++stops; };
  gc->SetCurMatchTypeDirectly(MatchType::MusicWorkout);
  uploads.condition = true;
  loop().RunFrames(2);
  EXPECT_EQ(uploads.calls, (std::vector<std::string>{"finish", "common"}));
  EXPECT_TRUE(ui->isShowGameResult);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(bm->primaryBike->lockSpeed);
  ui->isShowGameResult = false;
  gc->bEnterFirstRidingClass = true;
  uploads.calls.clear();
  uploads.condition = true;
  loop().RunFrames(2);
  EXPECT_EQ(uploads.calls, (std::vector<std::string>{"finish", "common"}));
  EXPECT_FALSE(ui->isShowGameResult);
  EXPECT_TRUE(gc->isEnterGuideTest);
  EXPECT_EQ(stops, 2);
}

// Uploads answer after network round trips; by then the rider may have left the ride scene.
TEST_F(HudTest, AnUploadAnsweringAfterTheRideSceneIsGoneDoesNothing) {
  struct HeldUploads : FakeUploads {
    std::vector<std::function<void()>> held;
    void UploadCommonRecord(std::function<void()> d) override { held.push_back(std::move(d)); }
  } late;
  GameUIControl::uploads = &late;
  int stops = 0;
  ui->closeMusic = [&stops] { ++stops; };
  for (MatchType mode : {MatchType::MusicWorkout, MatchType::Workout}) {
    gc->SetCurMatchTypeDirectly(mode);
    late.condition = true;
    loop().RunFrames(2);
  }
  ASSERT_EQ(late.held.size(), 2u);
  engine::GameObject::DestroyImmediate(root.get());  // the ride scene goes, with the display
  root.reset();
  loop().RunFrames(2);
  for (auto& answer : late.held) answer();
  EXPECT_EQ(stops, 0);
  EXPECT_FALSE(gc->isEnterGuideTest);
}

TEST_F(HudTest, QuitRidingTimeAndModeSteps) {
  // Clock time counts the restored part of the ride: 90 s ridden now plus 600 s before a crash.
  bm->startRidingTime = 1'000'000;
  bm->statsData.ctx.lastRacingTime = 600;
  Util::QuitHooks().serverTime = [] { return int64_t{1'090'000}; };
  Ridden(501);
  Util::ForceQuitGame({});
  EXPECT_FLOAT_EQ(ui->totalRidingTime, 690);
  EXPECT_EQ(uploads.calls, std::vector<std::string>{"freeride"});

  // A race asks for its ranking before quitting, fills the rank page, and quits on both answers.
  for (bool answered : {true, false}) {
    uploads.calls.clear();
    int ranked = 0, pages = 0;
    Util::QuitHooks().fetchEventRank = [&](std::function<void(bool)> done) {
      ++ranked;
      EXPECT_TRUE(uploads.calls.empty());  // nothing uploaded before the answer
      done(answered);
    };
    Util::QuitHooks().showRankResult = [&pages] { ++pages; };
    gc->SetCurMatchTypeDirectly(MatchType::Match);
    Util::StartToQuitGame();
    yes();
    EXPECT_EQ(ranked, 1);
    EXPECT_EQ(pages, answered ? 1 : 0);
    EXPECT_EQ(uploads.calls, std::vector<std::string>{"common"});
  }

  // A class: declining resumes the scoring; confirming uploads and stops the music; the short
  // dialog's YES discards the record, stops the music and resumes the scoring.
  int resumes = 0, musicStops = 0, tags = 0;
  Util::QuitHooks().resumeScoring = [&resumes] { ++resumes; };
  Util::QuitHooks().stopMusic = [&musicStops] { ++musicStops; };
  Util::QuitHooks().resetTags = [&tags] { ++tags; };
  gc->SetCurMatchTypeDirectly(MatchType::MusicWorkout);
  uploads.calls.clear();
  Util::StartToQuitGame();
  no();
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(musicStops, 0);
  Util::StartToQuitGame();
  yes();
  EXPECT_EQ(uploads.calls, std::vector<std::string>{"common"});
  EXPECT_EQ(musicStops, 1);
  EXPECT_EQ(tags, 1);  // the forced quit clears the per-ride marks
  Ridden(100);
  Util::StartToQuitGame();
  yes();
  EXPECT_EQ(musicStops, 2);
  EXPECT_EQ(tags, 2);
  EXPECT_GE(resumes, 3);

  // A team ride takes the time of its samples (from the ride's start, plus the restored part).
  gc->SetCurMatchTypeDirectly(MatchType::TeamWorkout);
  bm->statsData.ctx.startRidingTime = bm->ServerNow() - 30'000;
  Util::ForceQuitGame({});
  EXPECT_NEAR(ui->totalRidingTime, 630, 0.01);

  // A series race: over 500 m the long dialog uploads the competition and shows the result.
  gc->SetCurMatchTypeDirectly(MatchType::Competition);
  ui->isShowGameResult = false;
  uploads.calls.clear();
  Ridden(800);
  Util::QuitCompetition();
  EXPECT_EQ(dialogs.back(), "Quit?|Sure?");
  yes();
  EXPECT_EQ(uploads.calls, std::vector<std::string>{"competition"});
  EXPECT_TRUE(ui->isShowGameResult);
  EXPECT_TRUE(gc->ridingEnd);
}

class HudUtilTest : public quorin::testing::EngineTest {};

TEST_F(HudUtilTest, PowerBandsAndReferenceHeartRate) {
  struct Case {
    float r;
    ConnectMode mode;
    int band;
  };
  // Strict comparisons from the top: a ratio equal to a limit falls in the band below.
  const Case cases[] = {
      {1.51f, ConnectMode::Bicycle, 6}, {1.5f, ConnectMode::Bicycle, 5},   {1.06f, ConnectMode::Bicycle, 4},
      {0.95f, ConnectMode::Bicycle, 3}, {0.9f, ConnectMode::Bicycle, 2},   {0.6f, ConnectMode::Bicycle, 1},
      {0.55f, ConnectMode::Bicycle, 0}, {0, ConnectMode::Bicycle, 0},      {1.06f, ConnectMode::SpinningBike, 8},
      {1.05f, ConnectMode::Rower, 7},   {0.95f, ConnectMode::Rower, 6},    {0.85f, ConnectMode::SpinningBike, 5},
      {0.8f, ConnectMode::Rower, 4},    {0.7f, ConnectMode::Rower, 3},     {0.6f, ConnectMode::Rower, 2},
      {0.45f, ConnectMode::Rower, 1},   {0.44f, ConnectMode::SpinningBike, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Util::GetFTPColorIdx(c.r, c.mode), c.band) << c.r << " mode " << static_cast<int>(c.mode);

  auto root = engine::GameObject::Create("GameController");
  auto* gc = root->AddComponent<GameController>();
  gc->userInfo.id = 42;
  gc->userInfo.age = 40;
  EXPECT_FLOAT_EQ(Util::GetStandardHeartRate(42), 180);  // 220 - age without a maximum
  gc->userInfo.MHR = 191;
  EXPECT_FLOAT_EQ(Util::GetStandardHeartRate(42), 191);
  gc->userInfo.LTHR = 168;
  gc->userInfo.mhrMode = sync_messages::HeartRateType::LactateThresholdHeartRate;
  EXPECT_FLOAT_EQ(Util::GetStandardHeartRate(42), 168);
  EXPECT_FLOAT_EQ(Util::GetStandardHeartRate(43), 0);  // another rider
  root.reset();
}

TEST_F(HudTest, CountDownAndHoldToStop) {
  auto go = engine::GameObject::Create("CountDown", root.get());
  auto* cd = go->AddComponent<CountDownAnim>();
  std::vector<int> clips;
  cd->audioClips = 3;
  cd->playClip = [&clips](int c) { clips.push_back(c); };
  std::vector<std::string> seen;
  bool done = false;
  double startedAt = loop().Time();
  cd->ShowCountDown(3, [&] { done = true; }, "GO");
  while (!done && loop().Time() - startedAt < 10) {
    loop().RunFrame(1 / 60.0);
    if (seen.empty() || seen.back() != cd->timeText->text) seen.push_back(cd->timeText->text);
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "GO"}));
  EXPECT_NEAR(loop().Time() - startedAt, 4, 0.2);
  EXPECT_FALSE(go->activeSelf());
  // Clip 3 is beyond the three clips: silent; 2 and 1 twice (count and tween), 0 with the word.
  EXPECT_EQ(clips, (std::vector<int>{2, 2, 1, 1, 0}));

  auto pauseCanvas = engine::GameObject::Create("PauseCanvas");
  pauseCanvas->AddComponent<engine::ui::Canvas>();
  auto pauseGo = engine::GameObject::Create("Pause", pauseCanvas.get());
  engine::ui::RectTransform::Of(pauseGo.get())->SetStretch();
  auto* pause = pauseGo->AddComponent<GamePauseUI>();
  int stops = 0, plays = 0;
  pause->SetStopBtn([&] { ++stops; });
  pause->SetPlayBtn([&] { ++plays; });
  pause->SetPlayBtn([&] { ++plays; });
  pause->playBtn->Press();
  EXPECT_EQ(plays, 2);
  // The stop button is the kit's hold-to-confirm button: 1.5 s of holding changes nothing.
  loop().RunFrame();
  ASSERT_TRUE(engine::ui::EventSystem::PressOn(pause->stopBtn->gameObject()));
  loop().RunFor(1.0);
  EXPECT_NEAR(pause->stopBtn->Progress(), 0.5f, 0.02f);
  loop().RunFor(0.5);
  engine::ui::EventSystem::Release();
  loop().RunFor(2);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(pause->stopBtn->Progress(), 0.0f);
  ASSERT_TRUE(engine::ui::EventSystem::PressOn(pause->stopBtn->gameObject()));
  loop().RunFor(2.05);
  EXPECT_EQ(stops, 1);
  engine::ui::EventSystem::Release();
  engine::ui::EventSystem::Reset();
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

class ExitLoadingTest : public quorin::testing::EngineTest {};

TEST_F(ExitLoadingTest, ProgressPassesItsStepsAndTheHomeSceneLoads) {
  bool homeBuilt = false;
  engine::SceneManager::Register(GameLoadingUI::kHomeScene, "Home", [&homeBuilt] { homeBuilt = true; });
  auto go = engine::GameObject::Create("GameLoadingUI");
  go->DontDestroyOnLoad();
  engine::Log::StartCapture();
  auto* ui = go->AddComponent<GameLoadingUI>();
  ui->matchType = [] { return MatchType::FreeRow; };
  double start = loop().UnscaledTime();
  double at30 = -1, at60 = -1;
  while (ui->progressShown.size() < 4 && loop().UnscaledTime() - start < 5) {
    loop().RunFrame(1 / 60.0);
    if (ui->progressShown.size() == 2 && at30 < 0) at30 = loop().UnscaledTime();
    if (ui->progressShown.size() == 3 && at60 < 0) at60 = loop().UnscaledTime();
  }
  EXPECT_EQ(ui->progressShown, (std::vector<float>{0, 30, 60, 100}));
  EXPECT_GE(at60 - at30, 1.0 - 1e-6);
  EXPECT_TRUE(homeBuilt);
  // No "rowing" picture from the server: only logged, the scene still loads.
  EXPECT_TRUE(engine::Log::CapturedContains("没有rowing loading"));
  engine::GameObject::DestroyImmediate(go.get());
}

// The exit loading screen shows the server's "riding" picture: downloaded into the picture
// cache the first time, from the cached file (no request) the next time.
class ExitLoadingPictureTest : public quorin::testing::DataDirTest {};

TEST_F(ExitLoadingPictureTest, ServerPictureComesThroughTheDiskCache) {
  const std::string png = engine::Image(4, 4, {20, 40, 60, 255}).EncodeToPNG();
  quorin::testing::LocalHttpServer server;
  server.Route("GET", "/loading.png", [&png](const auto&) {
    quorin::testing::LocalHttpServer::Reply r;
    r.body = png;
    r.contentType = "image/png";
    return r;
  });
  ASSERT_TRUE(server.Start());
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  gc->loadingImageDic["riding"] = {"loading_riding", server.BaseUrl() + "/loading.png", StringExtension::ConvertToMD5(png)};
  engine::SceneManager::Register(GameLoadingUI::kHomeScene, "Home", [] {});

  for (size_t requests : {1u, 1u}) {
    auto go = engine::GameObject::Create("GameLoadingUI");
    go->DontDestroyOnLoad();
    auto* ui = go->AddComponent<GameLoadingUI>();
    ui->matchType = [] { return MatchType::FreeRide; };
    loop().RunFrames(2);
    ASSERT_TRUE(loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 10));
    loop().RunFrames(2);
    EXPECT_EQ(ui->loadingPageImg->sprite, "loading_riding");
    EXPECT_TRUE(PictureHolder::SpriteOf(ui->loadingPageImg));
    EXPECT_EQ(server.RequestCount(), requests);
    EXPECT_TRUE(std::filesystem::exists(data().Path() + "/NetImageCache/loading_riding"));
    engine::GameObject::DestroyImmediate(go.get());
  }
  engine::GameObject::DestroyImmediate(gcRoot.get());
}

// After a ride that showed its sponsor's loading picture on the way in, the way home shows it
// again (rowing keeps its own picture), and the sponsor data goes once the picture is chosen.
TEST_F(ExitLoadingTest, TheSponsorPictureOfTheWayInComesBackAndIsThenForgotten) {
  engine::SceneManager::Register(GameLoadingUI::kHomeScene, "Home", [] {});
  auto sponsor = engine::Sprite::Create(
      std::make_shared<engine::Texture2D>(engine::Image(2, 2, {200, 10, 10, 255}), "sponsor_loading"), "sponsor_loading");
  struct Case {
    MatchType mode;
    bool shownOnTheWayIn, expectSponsor;
  };
  for (const Case c : {Case{MatchType::Match, true, true}, Case{MatchType::Match, false, false},
                       Case{MatchType::RowerRoomMatch, true, false}}) {
    int cleared = 0;
    GameLoadingUI::hooks.sponsorPicture = [&]() -> std::shared_ptr<engine::Sprite> {
      return c.shownOnTheWayIn && cleared == 0 ? sponsor : nullptr;
    };
    GameLoadingUI::hooks.clearSponsor = [&] { ++cleared; };
    auto go = engine::GameObject::Create("GameLoadingUI");
    go->DontDestroyOnLoad();
    auto* ui = go->AddComponent<GameLoadingUI>();
    ui->matchType = [m = c.mode] { return m; };
    loop().RunFrames(2);
    EXPECT_EQ(PictureHolder::SpriteOf(ui->loadingPageImg) == sponsor, c.expectSponsor) << static_cast<int>(c.mode);
    EXPECT_EQ(cleared, 1);
    engine::GameObject::DestroyImmediate(go.get());
  }
  GameLoadingUI::hooks = {};
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// The pause panel's stop ring as the rider sees it: after one of the two seconds of holding,
// its right half is drawn and its left half is not.
class PauseRingTest : public engine::render::test::RenderTest {};

TEST_F(PauseRingTest, StopRingIsHalfFilledAfterOneSecond) {
  auto* canvas = MakeCanvas("PauseCanvas");
  auto* pauseGo = MakeRect(canvas, "Pause", {}, {200, 100});
  auto* pause = pauseGo->AddComponent<GamePauseUI>();
  engine::ui::RectTransform::Of(pause->stopBtn->gameObject())->sizeDelta = {80, 80};
  pause->stopBtn->selfImage->color = {1, 0, 0, 1};
  int stops = 0;
  pause->SetStopBtn([&] { ++stops; });
  loop().RunFrame();
  ASSERT_TRUE(engine::ui::EventSystem::PressOn(pause->stopBtn->gameObject()));
  loop().RunFor(1.0);
  auto frame = Draw();
  // Screen 200 x 100, ring centred at (100, 50), 80 units across.
  EXPECT_TRUE(Ink(frame.GetPixel(125, 50))) << "right half filled";
  EXPECT_FALSE(Ink(frame.GetPixel(75, 50))) << "left half still empty";
  EXPECT_EQ(stops, 0);
  engine::ui::EventSystem::Release();
  loop().RunFrame();
  frame = Draw();
  EXPECT_FALSE(Ink(frame.GetPixel(125, 50))) << "released: the ring empties";
}

}  // namespace
}  // namespace quorin
