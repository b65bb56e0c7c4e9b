// The finish page as the app shows it: a free ride through the real finish check, upload and
// result hand-off ends on the real result page, whose charts draw the ride's samples, whose FTP
// offer reaches the local profile service, and whose leave button returns home.
#include <gtest/gtest.h>

#include "foundation/UtilColor.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AppResults.h"
#include "local/LocalResults.h"
#include "local/LocalEvents.h"
#include "net/api/ResultApi.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/image/Image.h"
#include "foundation/UtilText.h"
#include "engine/media/AudioSource.h"
#include "settings/MediaVolumes.h"
#include "engine/render/Renderer.h"
#include "services/voice/VoiceManager.h"
#include "engine/ui/Canvas.h"
#include "results/finish/ResultUIAnim.h"
#include "events/raceday/MatchRankMan.h"
#include "foundation/InfoConfirmAlert.h"
#include "results/finish/GameResultChartUI.h"
#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/finish/GameResultUI.h"
#include "results/history/ActivityRecordManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "social/EvaluationManager.h"
#include "local/RideResultsServer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class AppResultsTest : public testing::DataDirTest {};

// Nine minutes at 260 W for a rider whose FTP is 200: the best 8 minutes (260 W) give 234 W,
// more than 10 W above it, so the page offers 234 and the confirm sends it to the profile.
TEST_F(AppResultsTest, AStrongRideEndsOnItsResultPageWithChartsAndAnFtpOffer) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 9; finish", &opt.actions, &error)) << error;
  opt.rider = {RiderStep{0, 260, 90, 150}};
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;

  bool pageSeen = false, offered = false;
  std::string chartPng;
  int ftpOffer = 0;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    pageSeen = page->gameObject()->activeInHierarchy();
    // The first frames start the pages: the data page makes its FTP check, the charts draw.
    engine::MainLoop::Get().RunFrames(3);
    ftpOffer = page->resultDataUI->offeredFtp;
    chartPng = page->resultChartUI->RenderPng(800, 300);
    auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
    ASSERT_NE(alert, nullptr);
    offered = alert->gameObject()->activeInHierarchy();
    if (offered) alert->confirmBtn->Press();
    engine::MainLoop::Get().RunUntil(
        [&] { return !services.Http().RequestsTo("/api/v2/match/profile/update").empty(); }, 10);
    engine::MainLoop::Get().RunFrames(5);
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(r.resultShown);
  EXPECT_TRUE(pageSeen);
  EXPECT_EQ(ftpOffer, 234);
  EXPECT_TRUE(offered);
  auto updates = services.Http().RequestsTo("/api/v2/match/profile/update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(updates[0].body, nullptr, false), nlohmann::json({{"FTP", 234}}));
  // The rider's record took the new FTP once the server accepted it.
  ASSERT_TRUE(GameController::manager);
  EXPECT_FLOAT_EQ(GameController::manager->userInfo.FTP, 234);

  // The page's figures and the server's rank of the line.
  EXPECT_EQ(r.resultTexts["BestRankText"], "1");
  // The rank went to the server before the summary, and the summary carries it with the
  // route's time as the page shows it.
  std::vector<std::string> order;
  for (const auto& q : services.Http().Requests())
    if (q.path == "/api/v2/match/line/rank" || q.path == "/api/v2/riding/record") order.push_back(q.path);
  EXPECT_EQ(order, (std::vector<std::string>{"/api/v2/match/line/rank", "/api/v2/riding/record"}));
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  nlohmann::json summary = nlohmann::json::parse(summaries[0].body, nullptr, false);
  EXPECT_EQ(summary.value("rank", 0), 1);
  EXPECT_EQ(Util::SecondToStringWithFormat(summary.value("score", 0.0), "m:s:c"), r.resultTexts["ResultTimeText"]);
  EXPECT_EQ(summary.value("integral", 0), -1);
  EXPECT_EQ(r.resultTexts["IfText"].size(), 4u) << r.resultTexts["IfText"];  // "x.xx" with the FTP known
  // The power chart: the line at 260 W of a 0..280 axis lies in the chart area's top rows.
  engine::Image img;
  ASSERT_EQ(engine::Image::Decode(chartPng, img), engine::ImageError::None);
  int line = 0;
  for (int x = 40; x < 780; ++x)
    for (int y = 20; y < 40; ++y) {
      auto c = img.GetPixel(x, y);
      if (c.r > 200 && c.g > 80 && c.g < 130 && c.b < 100) ++line;
    }
  EXPECT_GT(line, 500);
  // The leave button took the rider home.
  ASSERT_FALSE(r.scenes.empty());
  EXPECT_EQ(r.scenes.back(), "home");
}

// Strava bound with automatic upload: the server passes the record by itself; the finish page's
// bar polls the stand-in every 3 s until it answers "uploaded" on the third poll.
TEST_F(AppResultsTest, BoundStravaWithAutomaticUploadReachesUploaded) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  testing::RideResultsServer* strava = ResultStandIns(services.Http());
  ASSERT_NE(strava, nullptr);
  strava->SetStrava(true, true);
  strava->ScriptStatuses({1, 1, 2});
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone);
  StravaBtnState before = StravaBtnState::UPLOAD, after = StravaBtnState::UPLOAD;
  bool barShown = false;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    GameResultShareWith3rdUI* bar = page->shareWith3Rd;
    barShown = bar->gameObject()->activeInHierarchy();
    before = bar->curUploadState;
    engine::MainLoop::Get().RunUntil([&] { return bar->curUploadState == StravaBtnState::UPLOADED; }, 20);
    after = bar->curUploadState;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(barShown);
  EXPECT_EQ(before, StravaBtnState::UPLOAD_ANI);
  EXPECT_EQ(after, StravaBtnState::UPLOADED);
  EXPECT_EQ(strava->Polls(), (std::vector<std::string>{"local-record", "local-record", "local-record"}));
  EXPECT_TRUE(strava->Transfers().empty());
}

// The result page as drawn over the ride: a dark backdrop, the card in the middle with the
// ride's totals, the leave button under it; one swipe on, the chart page with the power line.
TEST_F(AppResultsTest, TheResultPageDrawsLaidOutOverTheRide) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone);
  opt.rider = {RiderStep{0, 300, 90, 150}};
  engine::Image data, chart;
  engine::Rect card{};
  std::string sharedFile;
  bool silenced = false;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    engine::render::Renderer renderer(1920, 1080);
    engine::MainLoop::Get().RunFrames(3);
    card = page->CaptureRect();
    float master = 0;
    silenced = StaticSoundMan::instance && StaticSoundMan::instance->mixer() &&
               StaticSoundMan::instance->mixer()->GetFloat("Master", master) && master <= engine::kMinDb &&
               VoiceManager::SpeakerLevel() == 0;
    renderer.DrawFrame();
    data = renderer.FrameImage();
    bool slid = false;
    page->resultUIAnim->SwitchNextPage([&] { slid = true; });
    engine::MainLoop::Get().RunUntil([&] { return slid; }, 2);
    renderer.DrawFrame();
    chart = renderer.FrameImage();
    // Sharing slides back to the data page and captures the card alone.
    renderer.InstallScreenCapture();
    GameResultUI::hooks.shareImage = [&](const std::string& file, std::function<void()> done) {
      sharedFile = file;
      done();
    };
    page->shareBtn->Press();
    engine::MainLoop::Get().RunUntil([&] { return !sharedFile.empty(); }, 5);
    GameResultUI::hooks.shareImage = nullptr;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_EQ(data.width(), 1920);
  // Silent while the page showed; the sounds came back with the home scene.
  EXPECT_TRUE(silenced);
  float master = -1;
  ASSERT_TRUE(StaticSoundMan::instance->mixer()->GetFloat("Master", master));
  EXPECT_FLOAT_EQ(master, 0);
  // The card of 812 x 600 in the middle of the screen (its centre 20 above the screen's).
  EXPECT_FLOAT_EQ(card.x, 554);
  EXPECT_FLOAT_EQ(card.y, 220);
  EXPECT_FLOAT_EQ(card.width, 812);
  EXPECT_FLOAT_EQ(card.height, 600);
  auto near = [](engine::Color32 c, int r, int g, int b) {
    return std::abs(c.r - r) < 12 && std::abs(c.g - g) < 12 && std::abs(c.b - b) < 12;
  };
  auto count = [](const engine::Image& img, int x0, int y0, int x1, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(img.GetPixel(x, y)) ? 1 : 0;
    return n;
  };
  auto white = [](engine::Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  // The ride is dimmed all round the card: sky and road are gone from the corners.
  for (auto [x, y] : {std::pair{40, 300}, std::pair{1880, 300}, std::pair{200, 1000}, std::pair{1700, 700}}) {
    engine::Color32 c = data.GetPixel(x, y);
    EXPECT_LT(std::max({c.r, c.g, c.b}), 40) << x << "," << y;
  }
  // The card's own colour between its blocks.
  EXPECT_TRUE(near(data.GetPixel(560, 230), 30, 33, 38));
  // The totals: the distance figure stands in its cell in white, its caption under it in grey.
  EXPECT_GT(count(data, 586, 506, 826, 558, white), 150);
  EXPECT_GT(count(data, 586, 560, 826, 586, [](engine::Color32 c) { return std::abs(c.r - 152) < 30 && c.b > c.r; }),
            40);
  // The leave button under the card in the app's accent, its label in white, in the row that
  // stands on the upload bar (12 above its top, 83 above the screen's bottom).
  const int ar = (Util::kAccentRgb >> 16) & 0xFF, ag = (Util::kAccentRgb >> 8) & 0xFF, ab = Util::kAccentRgb & 0xFF;
  EXPECT_TRUE(near(data.GetPixel(980, 941), ar, ag, ab));
  EXPECT_GT(count(data, 970, 933, 1210, 985, white), 80);
  // The first of the page dots is lit.
  EXPECT_TRUE(near(data.GetPixel(937, 840), ar, ag, ab));
  engine::Color32 second = data.GetPixel(982, 840);
  EXPECT_TRUE(second.r > 60 && second.r < 140 && std::abs(second.r - second.b) < 20) << int(second.r);
  // The chart page after the swipe: the power line at 300 W of a 0..320 axis runs through the
  // top of the chart area, inside the card; nothing of the chart shows beside the card.
  auto orange = [](engine::Color32 c) { return c.r > 200 && c.g > 80 && c.g < 130 && c.b < 100; };
  EXPECT_GT(count(chart, 640, 350, 1330, 400, orange), 400);
  EXPECT_EQ(count(chart, 1370, 350, 1900, 650, orange), 0);
  EXPECT_EQ(count(data, 1370, 350, 1900, 650, orange), 0);
  // The data page slid out of the card: its distance figure is gone.
  EXPECT_LT(count(chart, 586, 506, 826, 558, white), 20);
  // The shared picture is the card: its size, its colour at the corner, the distance figure at
  // its place inside the card and the picture's mark at the top right; no leave button.
  engine::Image shared;
  ASSERT_EQ(engine::Image::LoadFile(sharedFile, shared), engine::ImageError::None) << sharedFile;
  EXPECT_EQ(shared.width(), 812);
  EXPECT_EQ(shared.height(), 600);
  EXPECT_TRUE(near(shared.GetPixel(6, 10), 30, 33, 38));
  EXPECT_GT(count(shared, 32, 286, 272, 338, white), 150);
  EXPECT_GT(count(shared, 630, 6, 800, 50, orange), 1500);
  EXPECT_EQ(count(shared, 0, 560, 812, 600, orange), 0);
}

// The local race: its result page shows the rider's rank as the race's rank store has it, the
// server's time, and the ride summary sent after the race carries that rank and time.
TEST_F(AppResultsTest, ARaceEndsOnItsResultPageWithTheRankStoresRankAndTheSummaryCarriesIt) {
  // An earlier race of this process may have sent the very same result text.
  ResultApi::ResetAccepted();
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; race; ride 8; finish", kAlone);
  std::string rankText, storeRank, timeText, bestTimeText;
  double ownSecs = 0;
  bool rankShown = false;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    engine::MainLoop::Get().RunFrames(3);
    GameResultDataUI* d = page->resultDataUI;
    rankText = d->bestRankText->text;
    rankShown = d->bestRankGo->activeInHierarchy();
    timeText = d->resultTimeText->text;
    bestTimeText = d->bestResultTimeText->text;
    if (MatchRankMan* ranks = MatchRankMan::Instance()) {
      storeRank = ranks->GetRank();
      if (ranks->selfRankInfo) ownSecs = ranks->selfRankInfo->secs;
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  std::ostringstream& out = rider.out;
  RideResult& r = rider.result;
  ASSERT_TRUE(r.resultShown) << out.str();
  // Two riders tied at rank 1 ahead of the rider: the store's own row is third.
  EXPECT_EQ(storeRank, "3");
  EXPECT_EQ(rankText, "3");
  EXPECT_TRUE(rankShown);
  ASSERT_GT(ownSecs, 0);
  EXPECT_EQ(bestTimeText, Util::SecondToStringWithFormat(ownSecs, "m:s:c"));
  // The server's time of the result (its "score", the riding time posted) is this ride's time.
  EXPECT_NE(timeText, "--");
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  nlohmann::json summary = nlohmann::json::parse(summaries[0].body, nullptr, false);
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(summary.value("rank", 0), 3);
  EXPECT_DOUBLE_EQ(summary.value("score", 0.0), ownSecs);
  EXPECT_EQ(summary.value("integral", 0), -1);  // the race reply names no points
}

// The result page in English, then switched to Chinese while it shows: its buttons, captions and
// chart titles change at once to the Chinese texts.
TEST_F(AppResultsTest, TheResultPageSwitchesFromEnglishToChineseWhileItShows) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone);
  opt.rider = {RiderStep{0, 200, 90, 150}};
  using Shown = std::vector<std::string>;
  Shown en, zh;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    engine::MainLoop::Get().RunFrames(3);
    auto label = [](engine::Component* c) {
      auto* t = c->gameObject()->GetComponentInChildren<engine::ui::Text>(true);
      return t ? t->text : std::string();
    };
    auto caption = [](engine::GameObject* go, const char* name) {
      engine::GameObject* c = go->Find(name);
      auto* t = c ? c->GetComponent<engine::ui::Text>() : nullptr;
      return t ? t->text : std::string();
    };
    auto read = [&] {
      return Shown{label(page->completeBtn), label(page->shareBtn),
                   caption(page->resultDataUI->gameObject(), "DistanceCaption"),
                   caption(page->resultDataUI->bestRankGo, "Caption"), page->resultChartUI->chartTitles[0]->text};
    };
    en = read();
    ASSERT_TRUE(I18N::manager->ChangeLang("zh-cn"));
    engine::MainLoop::Get().RunFrames(1);
    zh = read();
    ASSERT_TRUE(I18N::manager->ChangeLang("en"));
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_EQ(en, (Shown{"Finish", "Share", "Distance (km)", "Rank", "Power"}));
  EXPECT_EQ(zh, (Shown{"完成", "分享", "距离（公里）", "排名", "功率"}));
}

// A workout's result is its riding time: the summary carries rank 0 and that time.
TEST_F(AppResultsTest, AWorkoutsSummaryCarriesItsRidingTime) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; workout 501; start; ride 4.5; finish", kAlone);
  double timeRec = 0;
  opt.atResultPage = [&] {
    if (GameResultUI* page = CurrentResultPage()) timeRec = page->resultDataUI->timeRec;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  nlohmann::json summary = nlohmann::json::parse(summaries[0].body, nullptr, false);
  ASSERT_TRUE(summary.is_object());
  ASSERT_TRUE(summary.contains("score")) << summaries[0].body;
  EXPECT_EQ(summary["rank"], 0);
  // The workout's length, 240 s, ridden in full.
  EXPECT_NEAR(summary["score"].get<double>(), 240.0, 1.0);
  EXPECT_DOUBLE_EQ(summary["score"].get<double>(), timeRec);
  EXPECT_EQ(summary["integral"], -1);
}

// The course evaluation: the finish page asks the server for the course's pattern when it
// shows, and the stand-in's pattern shows the entry and its invitation.
TEST_F(AppResultsTest, TheServersEvaluationPatternShowsTheEntry) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  testing::RideResultsServer* stand = ResultStandIns(services.Http());
  ASSERT_NE(stand, nullptr);
  stand->SetEvaluation(R"({"is_show":1,"is_popup":1,"ecid":3,"dimensions":[{"id":1,"name":"route"}]})");
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone);
  bool entryBefore = true, entry = false, invite = false;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    entryBefore = page->evaluationObj->activeInHierarchy();  // the reply has not come yet
    engine::MainLoop::Get().RunUntil([&] { return !stand->EvaluationQueries().empty(); }, 5);
    engine::MainLoop::Get().RunUntil([&] { return page->evaluationObj->activeInHierarchy(); }, 5);
    entry = page->evaluationObj->activeInHierarchy();
    invite = page->evaluationInvite->activeInHierarchy();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_FALSE(entryBefore);
  EXPECT_TRUE(entry);
  EXPECT_TRUE(invite);
  auto queries = stand->EvaluationQueries();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].rfind("type=2&cid=", 0), 0u) << queries[0];  // the free ride, mode 2
  // The one request was the evaluation manager's: it was set up for the ride and holds the
  // pattern's card and dimension for the evaluation page.
  EvaluationManager* em = EvaluationManager::Instance();
  ASSERT_NE(em, nullptr);
  EXPECT_EQ(em->type, 2);
  EXPECT_EQ(em->ecid, 3);
  EXPECT_EQ(em->dimensions.size(), 1u);
}

// The free-ride line's rank reply says the ride was speed-limited: the result page shows the
// speed tip instead of a rank, and the summary reply after it (which says nothing of a limit)
// leaves the tip as it is.
TEST_F(AppResultsTest, ALimitedFreeRideRankReplyShowsItsTipOnTheResultPage) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  services.Http().Route("POST", "/api/v2/match/line/rank", [](const testing::LocalHttpServer::Request&) {
    return testing::LocalHttpServer::Reply::Json(
        R"({"code":200,"data":{"rank":4,"limit":1,"msg":"","notListReason":0}})");
  });
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 4; finish", kAlone);
  opt.rider = {RiderStep{0, 250, 90, 140}};
  const std::string speedTip = "Your speed was limited";
  opt.eachSecond = [&](int second) {
    if (second == 1 && I18N::manager && I18N::manager->current_dict)
      (*I18N::manager->current_dict)["ResultFinishTipSpeed"] = speedTip;
  };
  bool limited = false, canRank = true, tipShown = false;
  std::string tip, bestRank;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    engine::MainLoop::Get().RunFrames(3);
    GameResultDataUI* d = page->resultDataUI;
    limited = d->limit;
    canRank = d->canRank;
    tipShown = d->noFinishGo->activeInHierarchy();
    tip = d->noFinishText->text;
    bestRank = d->bestRankText->text;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_EQ(services.Http().RequestsTo("/api/v2/match/line/rank").size(), 1u);
  EXPECT_TRUE(limited);
  EXPECT_FALSE(canRank);
  EXPECT_TRUE(tipShown);
  EXPECT_EQ(tip, speedTip);
  EXPECT_NE(bestRank, "4");  // not rankable: the reply's rank is not the page's best
}

// The outside-platform bar offers the rider's first Merach record, except after a ride the quit
// flow marked as left within its first 500 m.
TEST_F(AppResultsTest, TheFirstMerachRecordIsOfferedUnlessTheRideWasLeftWithinItsFirst500m) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone);
  bool offered = false, offeredAfterShortRide = true;
  opt.atResultPage = [&] {
    GameResultUI* page = CurrentResultPage();
    ASSERT_NE(page, nullptr);
    // A first record kept from an earlier ride on a Merach machine.
    const std::string key = "merachDeviceRecord" + std::to_string(GameController::manager->userInfo.id);
    engine::KeyValueStore::Get().SetString(key, "merach-first");
    engine::MainLoop::Get().RunFrames(2);
    GameResultShareWith3rdUI* bar = page->shareWith3Rd->shown ? page->shareWith3Rd : page->shareWith3RdTop;
    ASSERT_TRUE(bar->shown);
    offered = bar->merachObj->activeSelf();
    ASSERT_NE(GameUIControl::instance, nullptr);
    GameUIControl::instance->isExitWithIn500 = true;  // as the quit flow marks a short team ride
    engine::MainLoop::Get().RunFrames(2);
    offeredAfterShortRide = bar->merachObj->activeSelf();
    ActivityRecordManager::Instance()->clearMerachFirstRecord();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(offered);
  EXPECT_FALSE(offeredAfterShortRide);
}

}  // namespace
}  // namespace quorin::app
