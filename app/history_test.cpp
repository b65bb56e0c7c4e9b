// The activity history as the app composes it, on the local services: the rider's own ride and
// the rides stored before list across three pages from the home page's entry, a row opens its
// record, the Strava binding completes in the (simulated) browser and the record is uploaded
// from its detail; a ride queued offline shows in the queued view until the resend delivers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppHistory.h"
#include "app/AppResults.h"
#include "local/LocalResults.h"
#include "local/LocalHistory.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/ui/EventSystem.h"
#include "engine/MainLoop.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/plugins/webview/SimWebView.h"
#include "engine/web/WebView.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "net/pictures/Cache.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "records/upload/UploadSupport.h"
#include "results/history/GameResultUIForRec.h"
#include "results/history/MyActivityUI.h"
#include "home/previews/IndexPlayer.h"
#include "engine/render/RenderTexture.h"
#include "results/share/EcoShareUI.h"
#include "engine/image/Image.h"
#include "engine/render/Renderer.h"
#include "results/history/StravaConnect.h"
#include "results/routes/FitDecoder.h"
#include "results/routes/FitRouteManager.h"
#include "results/routes/FitRouteUI.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"
#include "shell/UIManager.h"
#include "local/servers/AccountServer.h"
#include "local/RideResultsServer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using nlohmann::json;

class AppHistoryTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  static json Stored(int i) {
    return {{"name", "Earlier ride " + std::to_string(i)},
            {"totalDistance", 10000 + i},
            {"time", 1800},
            {"cal", 200},
            {"elevation", 50},
            {"startRidingTime", int64_t{1719824700000} + i * 86400000LL},
            {"TSS", 20},
            {"IF", 0.6},
            {"type", 12}};
  }
  MyActivityUI* OpenHistory() {
    auto* home = HomepageUI::instance;
    if (!home || !home->recordBtn->Click()) return nullptr;
    loop().RunFrames(2);
    auto* go = UIManager::instance ? UIManager::instance->GetPage(UIPageType::Activities) : nullptr;
    return go ? go->GetComponent<MyActivityUI>() : nullptr;
  }
  bool Confirm() {
    auto* alert = GameController::manager->infoConfirmAlert;
    if (!alert || !alert->IsShown()) return false;
    return alert->confirmBtn->Press();
  }
};

TEST_F(AppHistoryTest, BrowseOpenBindAndUploadThroughTheApp) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  LocalHistory* history = HistoryStandIns(services.Http());
  ASSERT_NE(history, nullptr);
  for (int i = 1; i <= 24; ++i) history->AddStoredRide(Stored(i));
  testing::RideResultsServer* strava = ResultStandIns(services.Http());
  ASSERT_NE(strava, nullptr);
  strava->ScriptStatuses({1, 2});
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone)));
  ASSERT_EQ(history->Keys().size(), 25u);
  EXPECT_EQ(history->Keys().front(), "local-record");  // the ride just uploaded, newest first

  MyActivityUI* page = OpenHistory();
  ASSERT_NE(page, nullptr);
  auto rows = [&] { return page->Rows(page->recordItemParent); };
  ASSERT_TRUE(loop().RunUntil([&] { return rows().size() == 10u; }, 10));
  EXPECT_EQ(rows()[0]->jumpKey, "local-record");
  EXPECT_EQ(rows()[1]->nameText->text, "Earlier ride 24");
  EXPECT_EQ(rows()[1]->typeNameTxt->text, Util::GetCurMatchTypeNameForRec(2));
  ASSERT_TRUE(loop().RunUntil([&] { return !page->nameText->text.empty(); }, 10));
  EXPECT_EQ(page->nameText->text, "Local Rider");
  // The rider's picture by sex and the avatar beside the name.
  const int sex = GameController::manager->userInfo.sex;
  ASSERT_LT(static_cast<size_t>(sex), page->playerImgs.size());
  EXPECT_EQ(page->playerImg->sprite, page->playerImgs[sex]);
  EXPECT_NE(page->playerImgs[0], page->playerImgs[1]);
  EXPECT_TRUE(page->playerImg->gameObject()->activeInHierarchy());
  EXPECT_TRUE(loop().RunUntil([&] { return !page->avaterImage->sprite.empty(); }, 10)) << "the avatar";
  EXPECT_EQ(page->starText->text, "Days on Quorin: 1");  // the account was made today
  EXPECT_EQ(page->disDesTxt->text, "DISTANCE (km)");
  // In Chinese the same count takes the Chinese wording of the line, and back.
  ASSERT_TRUE(I18N::manager->ChangeLang("zh-cn"));
  EXPECT_EQ(page->starText->text, "来到奎林已经1天啦～");
  EXPECT_EQ(page->disDesTxt->text, "距离（公里）");
  ASSERT_TRUE(I18N::manager->ChangeLang("en"));
  EXPECT_EQ(page->starText->text, "Days on Quorin: 1");
  // The count runs from the day the account was made.
  services.Accounts().EditProfile(LocalServices::kRiderAccount,
                                  [](testing::AccountServer::Profile& p) { p.createdAt -= 30 * 86400; });
  UIManager::instance->HidePage(UIPageType::Activities);
  page = OpenHistory();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(loop().RunUntil([&] { return page->starText->text == "Days on Quorin: 30"; }, 10)) << page->starText->text;
  ASSERT_TRUE(loop().RunUntil([&] { return rows().size() == 10u; }, 10));
  const std::string list = "/api/v2/match/riding/record";
  const size_t firstPages = services.Http().RequestsTo(list).size();  // page 1 for each opening
  // Every figure of the header says what it counts, the page has its title, and a list with
  // rows shows no empty line.
  for (auto* label : {page->disDesTxt, page->timeDesTxt, page->calDesTxt, page->climbDesTxt}) {
    EXPECT_TRUE(label->gameObject()->activeInHierarchy()) << label->gameObject()->name();
    EXPECT_FALSE(label->text.empty()) << label->gameObject()->name();
  }
  EXPECT_FALSE(page->titleText->text.empty());
  EXPECT_FALSE(page->recordEmptyText->gameObject()->activeInHierarchy());

  // Scrolled to the end twice: pages 2 and 3; a third time asks for nothing.
  page->recordScroll->SetVerticalNormalizedPosition(0);
  ASSERT_TRUE(loop().RunUntil([&] { return rows().size() == 20u && !page->requestData; }, 10));
  page->recordScroll->SetVerticalNormalizedPosition(0);
  ASSERT_TRUE(loop().RunUntil([&] { return rows().size() == 25u && !page->requestData; }, 10));
  page->recordScroll->SetVerticalNormalizedPosition(1);
  page->recordScroll->SetVerticalNormalizedPosition(0);
  loop().RunFor(1);
  auto asked = services.Http().RequestsTo(list);
  ASSERT_EQ(asked.size(), firstPages + 2);
  EXPECT_EQ(asked.back().Param("p"), "3");
  EXPECT_EQ(rows()[24]->nameText->text, "Earlier ride 1");

  // The rider's ride opens its detail page by a row tap.
  page->recordScroll->SetVerticalNormalizedPosition(1);
  ASSERT_TRUE(rows()[0]->jumpBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(rows()[0]->jumpBtn->gameObject());
  GameResultUIForRec* detail = page->gameResult;
  ASSERT_TRUE(loop().RunUntil([&] { return detail->gameObject()->activeInHierarchy(); }, 10));
  EXPECT_EQ(detail->uploadKey, "local-record");
  EXPECT_EQ(detail->resultDataUI->gameNameText->text, rows()[0]->itemInfo.name);
  // The showroom's rider, whole body, drawn into the page's own picture.
  ASSERT_NE(IndexPlayer::manager, nullptr);
  engine::render::Camera* showroom = IndexPlayer::manager->selfCamera;
  ASSERT_TRUE(loop().RunUntil([&] { return showroom->targetTexture && showroom->targetTexture->name == detail->playerView->texture; }, 5))
      << "the detail page's rider picture";
  EXPECT_TRUE(showroom->enabled());
  EXPECT_NEAR(showroom->fieldOfView, 20, 1e-4f);
  EXPECT_TRUE(detail->stravaObj->activeSelf());
  EXPECT_EQ(detail->curUploadState, StravaBtnState::UPLOAD);

  // Strava is not bound: the binding offer, then the binding page opens the authorisation page.
  engine::SimSystem::Install();
  ASSERT_TRUE(detail->stravaBtn->Click());
  loop().RunFrames(1);
  ASSERT_TRUE(Confirm());
  StravaConnect* sc = StravaConnect::Instance();
  ASSERT_NE(sc, nullptr);
  ASSERT_TRUE(loop().RunUntil(
      [&] { return StravaConnect::IsShown() && sc->blindBtn->gameObject()->activeSelf(); }, 5));
  EXPECT_FALSE(sc->unBlindBtn->gameObject()->activeSelf());
  EXPECT_FALSE(sc->autoUploadObj->activeSelf());
  ASSERT_TRUE(sc->blindBtn->Click());
  auto opened = engine::SimSystem::Opened();
  ASSERT_EQ(opened.size(), 1u);
  std::string addr = opened[0].substr(std::string("url:").size());
  EXPECT_EQ(addr.rfind(services.ApiBaseUrl() + LocalHistory::kAuthorizePath, 0), 0u) << addr;

  // The rider authorises in the browser; the server completes the binding.
  auto browserHost = engine::GameObject::Create("Browser");
  auto* browser = browserHost->AddComponent<engine::web::WebView>();
  browser->Init(false, true, "");
  browser->OnMessage([&](const std::string& m) {
    if (m == "approve")
      browser->Load(services.ApiBaseUrl() + LocalHistory::kApprovePath + "?uid=1001");
  });
  browser->Load(addr);
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto* v = engine::SimWebView::Current();
        return v && v->title() == "Authorize Quorin";
      },
      5));
  ASSERT_TRUE(engine::SimWebView::Current()->Press("approve"));
  ASSERT_TRUE(loop().RunUntil([&] { return strava->Bound(); }, 5));

  // Back in the app: "check the connection" reloads the profile; bound, no automatic upload:
  // the record is uploaded by hand and its detail page follows it to "uploaded".
  ASSERT_TRUE(Confirm());
  ASSERT_TRUE(loop().RunUntil([&] { return sc->uploadBtn->gameObject()->activeSelf(); }, 5));
  EXPECT_TRUE(sc->unBlindBtn->gameObject()->activeSelf());
  EXPECT_FALSE(sc->blindBtn->gameObject()->activeSelf());
  ASSERT_TRUE(sc->uploadBtn->Click());
  EXPECT_EQ(sc->uploadMessagesSent, 1);
  EXPECT_FALSE(sc->uploadBtn->gameObject()->activeSelf());
  ASSERT_TRUE(sc->backBtn->Click());
  ASSERT_TRUE(
      loop().RunUntil([&] { return detail->curUploadState == StravaBtnState::UPLOADED; }, 15));
  auto transfers = strava->Transfers();
  ASSERT_FALSE(transfers.empty());
  EXPECT_EQ(transfers[0], "local-record");
  EXPECT_TRUE(detail->uploadSuccessImg->gameObject()->activeSelf());
  browserHost.reset();
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

TEST_F(AppHistoryTest, AQueuedRideShowsUntilItIsResent) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn());
  LocalServices& services = rider.services;
  LocalHistory* history = HistoryStandIns(services.Http());
  ASSERT_NE(history, nullptr);
  size_t before = history->Keys().size();

  // A free ride whose summary did not reach the server waits in the offline queue; the server
  // stays unreachable for the summaries while the history is first opened.
  json summary = {{"name", ""},     {"totalDistance", 1500},
                  {"time", 300},    {"cal", 60},
                  {"elevation", 2}, {"startRidingTime", int64_t{1719824700000}},
                  {"TSS", 5},       {"IF", 0.5},
                  {"type", 12}};
  // Its record waits beside it in the rider's record folder.
  const std::string stream = UploadSupport::RecordFolder() + "/MATCH_1001-queued-log.st";
  std::filesystem::create_directories(UploadSupport::RecordFolder());
  std::ofstream(stream, std::ios::binary) << std::string(600, 'r');
  summary["fitUrl"] = "MATCH_1001-queued-log.st";
  ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(
      MatchType::FreeRide, "MATCH_1001-queued", summary.dump(), stream, ""));
  history->SetOffline(true);
  MyActivityUI* page = OpenHistory();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->swapUIIcon->activeSelf());
  loop().RunUntil([] { return !RecordRetransmissionMan::PassRunning(); }, 20);
  ASSERT_TRUE(page->swapUIBtn->Click());
  auto queued = page->Rows(page->unUploadItemParent);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_FALSE(page->unUploadEmptyText->gameObject()->activeInHierarchy());
  EXPECT_EQ(queued[0]->nameText->text, I18N::GetText("FREE RIDE"));
  EXPECT_EQ(queued[0]->itemInfo.type, -100);
  EXPECT_TRUE(queued[0]->jumpKey.empty());
  EXPECT_FALSE(page->swapUIIcon->activeSelf());  // seen
  ASSERT_TRUE(page->backBtn->Click());
  EXPECT_EQ(page->uiStatus, MyActivityUIStatus::UploadUI);

  // The server is back: the next showing resends it; it leaves the queue and joins the history.
  history->SetOffline(false);
  ASSERT_TRUE(page->backBtn->Click());
  ASSERT_FALSE(UIManager::instance->IsPage(UIPageType::Activities));
  page = OpenHistory();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([] { return RecordRetransmissionMan::Entries().empty(); }, 30));
  EXPECT_EQ(history->Keys().size(), before + 1);
  ASSERT_TRUE(page->swapUIBtn->Click());
  EXPECT_TRUE(page->Rows(page->unUploadItemParent).empty());
  EXPECT_TRUE(page->unUploadEmptyText->gameObject()->activeInHierarchy());  // says so, not a blank page
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

// Strava bound without automatic upload, and a server that keeps answering "uploading": the
// record uploaded by hand from the binding page; the detail page asks five times, then offers a
// new try; the history row asks three times, then says it is still uploading.
TEST_F(AppHistoryTest, AnUploadThatStaysUploadingEndsItsPolls) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  LocalHistory* history = HistoryStandIns(services.Http());
  testing::RideResultsServer* strava = ResultStandIns(services.Http());
  ASSERT_TRUE(history && strava);
  std::string key = history->AddStoredRide(Stored(1));
  strava->SetStrava(true, false);
  strava->ScriptStatuses({1});
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect")));
  MyActivityUI* page = OpenHistory();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->Rows(page->recordItemParent).size() == 1u; }, 10));
  UploadFitItem* row = page->Rows(page->recordItemParent)[0];
  ASSERT_TRUE(row->jumpBtn->Click());
  GameResultUIForRec* detail = page->gameResult;
  ASSERT_TRUE(loop().RunUntil([&] { return detail->gameObject()->activeInHierarchy(); }, 10));
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto& p = ActivityRecordManager::Instance()->selfUserProfile();
        return p && p->strava.status == 1;
      },
      5));
  // Bound, no automatic upload: the tap opens the binding page, whose button sends the record.
  ASSERT_TRUE(detail->stravaBtn->Click());
  StravaConnect* sc = StravaConnect::Instance();
  ASSERT_TRUE(loop().RunUntil(
      [&] { return StravaConnect::IsShown() && sc->uploadBtn->gameObject()->activeSelf(); }, 5));
  ASSERT_TRUE(sc->uploadBtn->Click());
  ASSERT_TRUE(sc->backBtn->Click());
  ASSERT_TRUE(
      loop().RunUntil([&] { return detail->curUploadState == StravaBtnState::REUPLOAD; }, 30));
  EXPECT_EQ(detail->polls, 5);
  ASSERT_TRUE(loop().RunUntil([&] { return row->curBtnState == StravaBtnState::UPLOADING; }, 30));
  EXPECT_EQ(row->polls, 3);
  EXPECT_EQ(strava->Transfers(), (std::vector<std::string>{key, key}));  // the row and the detail
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(alert->IsShown());
  EXPECT_EQ(alert->contentText->text, I18N::GetText("WAIT UPLOAD TIP"));
  ASSERT_TRUE(alert->confirmBtn->Click());  // the rider closes the note

  // The record file: downloaded into the rider's folder under its key, then shared.
  engine::SimSystem::Install();
  ASSERT_TRUE(detail->downLoadFitBtn->Click());
  std::string file = ActivityRecordManager::RecordFilePath(key);
  ASSERT_TRUE(loop().RunUntil([&] { return !engine::SimSystem::Shared().empty(); }, 10));
  EXPECT_EQ(engine::SimSystem::Shared()[0].first, file);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(FitDecoder::CheckWhole(bytes), FitError::None);
  auto download = services.Http().LastRequest("/api/v2/match/riding/download/" + key);
  ASSERT_TRUE(download);
  EXPECT_FALSE(download->Header("Authorization").empty());  // the API's own host
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

// A binding address that is not a web address never reaches the system.
TEST_F(AppHistoryTest, OnlyWebAddressesOpenForBinding) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  HistoryStandIns(services.Http())->SetStravaAddress("intent://bind#Intent;scheme=quorin;end");
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin")));
  engine::SimSystem::Install();
  StravaConnect* sc = StravaConnect::Instance();
  ASSERT_NE(sc, nullptr);
  sc->Show("");
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        auto& p = ActivityRecordManager::Instance()->selfUserProfile();
        return p && !p->strava.externalAddr.empty();
      },
      5));
  ASSERT_TRUE(sc->blindBtn->Click());
  EXPECT_TRUE(engine::SimSystem::Opened().empty());
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

// The routes page as a rider pages and taps it: three pages, one request per drag past the end
// and the next a second after the reply, page 1 only when shown again; a 499 m route is
// refused and 500 m is not; a file that is not whole is neither used nor kept; a configuration
// without roads shows the data dialog.
TEST_F(AppHistoryTest, TheRoutesPagePagesAndRefusesWhatCannotBeRidden) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  LocalHistory* history = HistoryStandIns(services.Http());
  auto shortRoute = LocalHistory::FixtureRoute();
  shortRoute.id = "ml-short";
  shortRoute.distance = 499;
  auto exact = LocalHistory::FixtureRoute();
  exact.id = "ml-500";
  exact.distance = 500;
  auto broken = LocalHistory::FixtureRoute();
  broken.id = "ml-broken";
  broken.bytes[broken.bytes.size() - 5] ^= 0x20;  // a changed byte: the file CRC fails
  history->SetFitRoutes({shortRoute, exact, broken});
  history->SetFitPages(3);
  history->SetFitRoads({});
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect")));
  ASSERT_TRUE(OpenFitRoutes());
  auto* page = UIManager::instance->GetPage(UIPageType::FitRouteUI)->GetComponent<FitRouteUI>();
  ASSERT_TRUE(loop().RunUntil([&] { return page->Rows().size() == 3u; }, 10));
  const std::string list = "/api/v2/match/myLine";
  page->OnScroll({0, -0.1f});
  page->OnScroll({0, -0.2f});  // a second drag while the first is asked: nothing more
  ASSERT_TRUE(loop().RunUntil([&] { return page->Rows().size() == 6u; }, 10));
  EXPECT_EQ(services.Http().RequestsTo(list).size(), 2u);
  page->OnScroll({0, -0.1f});  // within the second after the reply
  loop().RunFrames(2);
  EXPECT_EQ(services.Http().RequestsTo(list).size(), 2u);
  loop().RunFor(1.1);
  page->OnScroll({0, -0.1f});
  ASSERT_TRUE(loop().RunUntil([&] { return page->Rows().size() == 9u; }, 10));
  loop().RunFor(1.1);
  page->OnScroll({0, -0.1f});  // the last page: nothing
  loop().RunFrames(2);
  auto asked = services.Http().RequestsTo(list);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].Param("p"), "3");
  UIManager::instance->HidePage(UIPageType::FitRouteUI);
  ASSERT_TRUE(OpenFitRoutes());
  ASSERT_TRUE(loop().RunUntil([&] { return page->Rows().size() == 3u; }, 10));
  loop().RunFrames(5);
  EXPECT_EQ(page->Rows().size(), 3u);

  auto* alert = GameController::manager->infoConfirmAlert;
  auto rows = page->Rows();
  // 499 m: the dialog, nothing fetched.
  ASSERT_TRUE(rows[0]->startBtn->Click());
  ASSERT_TRUE(alert->IsShown());
  EXPECT_EQ(alert->contentText->text,
            "This ride is under 500 m and cannot be ridden as a route.\nPlease choose another route");
  EXPECT_FALSE(rows[0]->openingGame);
  alert->confirmBtn->Press();
  // A broken file: the download fails for the rider and the file is not kept.
  ASSERT_TRUE(rows[2]->startBtn->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return !rows[2]->openingGame; }, 10));
  EXPECT_TRUE(services.Http().RequestsTo("/api/v2/match/line/fitToJson").empty());
  const std::string sid = std::to_string(LocalHistory::kFitSid);
  EXPECT_FALSE(cache::Cache::GetRoadFromCache(sid, rows[2]->_fitRouteInfo.hash_file,
                                              [](const std::string&) { return true; }));
  // 500 m passes; converted, but no road to enter on: the data dialog, and the row usable again.
  ASSERT_TRUE(rows[1]->startBtn->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return !rows[1]->openingGame; }, 10));
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/line/fitToJson").size(), 1u);
  ASSERT_TRUE(alert->IsShown());
  EXPECT_EQ(alert->contentText->text, "This route's data is faulty and cannot be ridden");
  EXPECT_TRUE(services.Http().RequestsTo("/api/v3/room/entry").empty());
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

// An activity file the rider imported: listed on its page, fetched and converted by the server,
// ridden on the fixture world with the route's grades, ended at the route's distance, and stored
// in the history as a FitRoute record (type 45).
TEST_F(AppHistoryTest, AnImportedRouteIsListedConvertedRiddenAndStored) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  LocalHistory* history = HistoryStandIns(services.Http());
  ASSERT_NE(history, nullptr);
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect; fitroute; start; ride 5; finish", kAlone)));
  std::ostringstream& out = rider.out;
  RideResult& r = rider.result;
  EXPECT_NE(out.str().find("route Lakeside climb (1000 m) entered"), std::string::npos)
      << out.str();
  ASSERT_EQ(services.Http().RequestsTo("/api/v2/match/line/fitToJson").size(), 1u);
  EXPECT_EQ(services.Http().RequestsTo("/fit/files/ml-1.fit").size(), 1u);
  EXPECT_TRUE(r.finishedByRoute) << out.str();
  // The grades of the route's stretches: flat to 300 m, 5 % to 700 m, -3 % to 1000 m.
  ASSERT_EQ(r.slopes.size(), r.distances.size());
  int flat = 0, climb = 0, descent = 0;
  for (size_t i = 0; i < r.slopes.size(); ++i) {
    float d = r.distances[i], g = r.slopes[i];
    // Within the 0.2 m altitude steps of the file over the 50 m the grade is taken on.
    if (d > 20 && d < 280) flat += std::abs(g) < 0.5f ? 1 : -100;
    if (d > 360 && d < 680) climb += std::abs(g - 5) < 0.5f ? 1 : -100;
    if (d > 760 && d < 980) descent += std::abs(g + 3) < 0.5f ? 1 : -100;
  }
  EXPECT_GT(flat, 0);
  EXPECT_GT(climb, 0);
  EXPECT_GT(descent, 0);
  // The ride ended just past the route's distance.
  float reached = 0;
  for (float d : r.distances)
    if (d > reached) reached = d;
  EXPECT_GE(reached, 1000.0f);
  EXPECT_LT(reached, 1100.0f);
  auto results = history->FitRouteResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["oid"], "ml-1");
  // The ride record names the route: its id as "mlid" (a text) and its name.
  auto sent = services.Http().LastRequest("/api/v2/riding/record");
  ASSERT_TRUE(sent);
  auto summary = json::parse(sent->body, nullptr, false);
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(summary.value("mlid", json()), json("ml-1"));
  EXPECT_EQ(summary.value("name", json()), json("Lakeside climb"));

  // The history lists it first, as a FitRoute record.
  MyActivityUI* page = OpenHistory();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return !page->Rows(page->recordItemParent).empty(); }, 10));
  UploadFitItem* row = page->Rows(page->recordItemParent)[0];
  EXPECT_EQ(row->itemInfo.type, 45);
  EXPECT_EQ(row->nameText->text, "Lakeside climb");
  EXPECT_EQ(row->typeNameTxt->text, Util::GetCurMatchTypeNameForRec(17));
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

// A FitRoute ride left unfinished keeps its whole route and roads in the resume manifest; after
// a restart, with the routes page's choice forgotten, the home page's offer takes the ride back
// from the manifest alone: the file is fetched, the profile converted, the same roads entered,
// and the resumed ride still ends at the route's distance and names the route in its record.
TEST_F(AppHistoryTest, AnUnfinishedImportedRouteRideIsResumedFromItsManifest) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  LocalHistory* history = HistoryStandIns(services.Http());
  ASSERT_NE(history, nullptr);
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; fitroute; start; ride 0.3", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  json saved;
  opt.afterAction = [&](size_t index) {
    if (index == 4)
      if (auto m = QuorinSTManager::GetManiFestJson()) saved = json::parse(m->dump(), nullptr, false);
    return true;
  };
  std::ostringstream out;
  RideResult first = RideScript::Run(services, opt, out);
  ASSERT_TRUE(first.ok) << first.failedStep << ": " << first.error << "\n" << out.str();
  ASSERT_TRUE(saved.is_object()) << "no manifest was read during the ride";
  ASSERT_TRUE(saved.contains("selectFitRouteInfo") && saved["selectFitRouteInfo"].is_string());
  json route = json::parse(saved["selectFitRouteInfo"].get<std::string>(), nullptr, false);
  json roads = json::parse(saved["fitRouteCommon"].get<std::string>(), nullptr, false);
  EXPECT_EQ(route.value("id", ""), "ml-1");
  EXPECT_EQ(route.value("name", ""), "Lakeside climb");
  EXPECT_NE(route.value("fileUrl", ""), "");
  EXPECT_NE(route.value("fileKey", ""), "");
  EXPECT_FLOAT_EQ(route.value("totalDistance", 0.0f), 1000.0f);
  ASSERT_TRUE(roads.contains("lines") && roads["lines"].is_array() && !roads["lines"].empty());
  EXPECT_TRUE(roads["lines"][0].contains("dir"));
  const auto firstEntry = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(firstEntry.size(), 1u);

  RideScriptOptions again = opt;
  again.actions.clear();
  again.afterAction = [](size_t index) {
    // After the restart only the manifest knows the route.
    if (index == 0) {
      auto* frm = FitRouteManager::Instance();
      frm->selectFitRouteInfo.reset();
      frm->fitRouteCommon = {};
      frm->fitRouteInfos.clear();
      if (auto* gc = GameController::manager) {
        gc->rideSelections.fitRoute.reset();
        gc->rideSelections.fitRouteCommon.reset();
      }
    }
    return true;
  };
  ASSERT_TRUE(RideScript::Parse("signin; resume; start; ride 5; finish", &again.actions, &error)) << error;
  RideResult second = RideScript::Run(services, again, out);
  ASSERT_TRUE(second.ok) << second.failedStep << ": " << second.error << "\n" << out.str();
  EXPECT_TRUE(second.finishedByRoute) << out.str();
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/line/fitToJson").size(), 2u);
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 2u);
  // The same roads and route as the first entry.
  EXPECT_EQ(json::parse(entries[1].body, nullptr, false), json::parse(entries[0].body, nullptr, false));
  auto sent = services.Http().LastRequest("/api/v2/riding/record");
  ASSERT_TRUE(sent);
  auto summary = json::parse(sent->body, nullptr, false);
  ASSERT_TRUE(summary.is_object());
  EXPECT_EQ(summary.value("mlid", json()), json("ml-1"));
  EXPECT_EQ(summary.value("name", json()), json("Lakeside climb"));
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

// An imported route's climb that cannot be read (its profile gone mid-ride) is reported to the
// log server with the reason, every second it fails; the ride goes on.
TEST_F(AppHistoryTest, AnUnreadableClimbOfAnImportedRouteIsReportedToTheLogServer) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect; fitroute; start; ride 0.25; finish", kAlone);
  size_t beforeReset = 0;
  opt.eachSecond = [&](int second) {
    if (second != 5) return;
    beforeReset = services.Logs().RequestsTo("/quorin/event/CalculateRouteElevation").size();
    CompRouteDataMan::Instance().ResetData();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_EQ(beforeReset, 0u);
  auto reports = services.Logs().RequestsTo("/quorin/event/CalculateRouteElevation");
  ASSERT_GE(reports.size(), 5u);
  EXPECT_EQ(nlohmann::json::parse(reports[0].body, nullptr, false), nlohmann::json({{"Exception", "no route profile"}}));
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}

// A stored ride on a self-powered trainer: its detail page's share button makes the energy card
// from the record (lower-case "w·h", the ride's key data) and hands its PNG to the share sheet.
TEST_F(AppHistoryTest, AnEnergyRecordSharesItsCardFromTheDetailPage) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  json stored = Stored(1);
  stored["useElectric"] = 75.3;
  stored["IF"] = 0.81;
  HistoryStandIns(services.Http())->AddStoredRide(stored);
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin")));
  engine::SimSystem::Install();
  engine::render::Renderer renderer(1920, 1080);
  renderer.InstallScreenCapture();
  MyActivityUI* page = OpenHistory();
  ASSERT_NE(page, nullptr);
  auto rows = [&] { return page->Rows(page->recordItemParent); };
  ASSERT_TRUE(loop().RunUntil([&] { return !rows().empty(); }, 10));
  ASSERT_TRUE(rows()[0]->jumpBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(rows()[0]->jumpBtn->gameObject());
  GameResultUIForRec* detail = page->gameResult;
  ASSERT_TRUE(loop().RunUntil([&] { return detail->gameObject()->activeInHierarchy(); }, 10));
  ASSERT_TRUE(detail->isElectricStatus);
  ASSERT_TRUE(detail->shareBtn->Click());
  EXPECT_FALSE(detail->shareBtn->IsInteractable());  // 15 frames
  ASSERT_TRUE(loop().RunUntil([&] { return !engine::SimSystem::Shared().empty(); }, 5));
  auto* card = detail->gameObject()->GetComponentInChildren<EcoShareUI>(true);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->electricEnergyText->text, "75.30w·h");
  EXPECT_EQ(card->gameNameText->text, "Earlier ride 1");
  EXPECT_EQ(card->ifText->text, "0.81");
  engine::Image png;
  ASSERT_EQ(engine::Image::LoadFile(engine::SimSystem::Shared()[0].first, png), engine::ImageError::None);
  EXPECT_EQ(png.width(), 480);
  EXPECT_EQ(png.height(), 760);
  engine::Color32 corner = png.GetPixel(5, 5);  // the card's green
  EXPECT_NEAR(corner.g, 107, 3);
  loop().RunFrames(16);
  EXPECT_TRUE(detail->shareBtn->IsInteractable());
  RecordRetransmissionMan::Shutdown();
  engine::MainLoop::Reset();
}


}  // namespace
}  // namespace quorin::app
