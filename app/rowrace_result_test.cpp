// A stored rower-room race opened from the activity history, as a rower would read it: the
// record's figures, the race's ranking from the server with the rower's own place, a swipe to
// the rank page, and a share that captures the data page with the share card and hands the
// picture to the share sheet.
#include "app/RowRaceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppResults.h"
#include "app/SignedInRider.h"
#include "net/api/ResultApi.h"
#include "local/LocalRowing.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/ui/EventSystem.h"
#include "foundation/DateUtils.h"
#include "home/previews/ScreenshortTool.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/StravaConnect.h"
#include "results/history/MyActivityUI.h"
#include "rowing/race/UnlimitResultUiAnim.h"
#include "rowing/race/UnlimitSceneResultShareUI.h"
#include "rowing/solo/RowingRecords.h"
#include "shell/UIManager.h"
#include "local/LocalResults.h"
#include "local/RideResultsServer.h"

namespace quorin::app {
namespace {

using namespace rowrace;

class RowRaceResultTest : public RowRaceTest {};

TEST_F(RowRaceResultTest, AStoredRaceOpensFromTheHistoryWithTheRaceRankingAPagerAndAShare) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // Strava bound, no automatic upload: the bar's tap offers the record on the binding page.
  testing::RideResultsServer* strava = ResultStandIns(services.Http());
  ASSERT_NE(strava, nullptr);
  strava->SetStrava(true, false);
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 0, 0));
  const uint32_t me = services.RiderId();
  testing::RowerRoomServer* server = LocalRowerRoomServer();
  ASSERT_NE(server, nullptr);

  // A race rowed earlier: the server holds its results; the history holds the rider's record.
  const int no = server->CreateRoom(2001, "Evening sprint", "", 1, 1, 4, /*did=*/3);
  server->AddMember(no, 2002, true);
  const int eid = server->Start(no);
  server->SetResult(eid, 2002, "Rower 2002", 440.5, 190);
  server->SetResult(eid, me, "Me", 451.25, 180);
  LocalRowing* rowing = RowingStandIns(services.Http());
  ASSERT_NE(rowing, nullptr);
  rowing->AddRecord({{"key", "room-9"}, {"name", "Evening sprint"}, {"type", 203}, {"distance", 5000}, {"time", 1200},
                     {"totalStroke", 500}, {"avgStroke", 25}, {"calorie", 300}, {"startTime", kEpoch},
                     {"avgPower", 180}, {"maxPower", 300}, {"maxSpeed", 5.5}, {"uploadStatus", true}, {"eid", eid}});
  ASSERT_TRUE(HomepageUI::instance->recordBtn->Click());
  loop().RunFrames(2);
  auto* go = UIManager::instance->GetPage(UIPageType::Activities);
  auto* history = go ? go->GetComponent<MyActivityUI>() : nullptr;
  ASSERT_NE(history, nullptr);
  UploadFitItemRower* row = nullptr;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        for (int i = 0; i < history->recordItemParent->ChildCount(); ++i)
          if (auto* r = history->recordItemParent->Child(i)->GetComponent<UploadFitItemRower>(); r && r->data.key == "room-9")
            row = r;
        return row != nullptr;
      },
      10));
  engine::GameObject* view = history->gameObject()->Find("RowerRoomRecordUI");
  ASSERT_NE(view, nullptr);
  auto* page = view->GetComponent<UnlimitSceneResultUI>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(view->activeSelf());

  // The record's figures at once; the server's ranking of that race follows.
  ASSERT_TRUE(row->jumpBtn->Click());
  loop().RunFrames(1);
  EXPECT_TRUE(view->activeSelf());
  EXPECT_EQ(history->titleText->text, "Evening sprint");
  EXPECT_EQ(page->gameNameText->text, "Evening sprint");
  EXPECT_EQ(page->distanceText->text, "5.0");
  EXPECT_EQ(page->paceText->text, "02:00");
  EXPECT_EQ(page->avgSpeedText->text, "4.2");
  EXPECT_EQ(page->strokeCountText->text, "500");
  EXPECT_EQ(page->bottomKcalText->text, "300.0");
  ASSERT_NE(page->evaluationBtn, nullptr) << "the evaluation entry is made for the record";
  EXPECT_FALSE(page->evaluationBtn->activeSelf()) << "a record without an evaluation to show";
  ASSERT_TRUE(loop().RunUntil([&] { return page->rankUI->Rows().size() == 3; }, 10));
  auto rows = page->rankUI->Rows();
  EXPECT_EQ(rows[0]->nameText->text, "Rower 2002");
  EXPECT_EQ(rows[1]->rankText->text, "2");
  EXPECT_TRUE(rows[1]->selected);
  EXPECT_EQ(rows[1]->timeText->text, "00:07:31.25");
  EXPECT_EQ(rows[2]->timeText->text, "DNF");
  EXPECT_EQ(page->rankUI->gameNameText->text, "Evening sprint");
  EXPECT_TRUE(page->rankObj->activeSelf());
  EXPECT_FALSE(page->UnFinishObj->activeSelf());
  EXPECT_EQ(page->rankText->text, "2");
  EXPECT_EQ(page->totalTimeText->text, "00:07:31") << "the ranked time replaces the record's";
  EXPECT_EQ(page->shareUI->rankText->text, "2");
  EXPECT_EQ(page->shareUI->timeText->text, DateTime::FromUnixMillisecondsLocal(kEpoch).ToString("yyyy.MM.dd"));

  // The upload bar carries this record: its tap passes the record to Strava.
  GameResultShareWith3rdUI* bar = page->shareWith3RdUI;
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
  EXPECT_EQ(bar->uploadKey, "room-9");
  ASSERT_TRUE(loop().RunUntil(
      [] {
        auto& p = ActivityRecordManager::Instance()->selfUserProfile();
        return p && p->strava.status == 1;
      },
      5));
  ASSERT_TRUE(bar->stravaBtn->Click());
  StravaConnect* sc = StravaConnect::Instance();
  ASSERT_TRUE(loop().RunUntil([&] { return StravaConnect::IsShown() && sc->uploadBtn->gameObject()->activeSelf(); }, 5));
  ASSERT_TRUE(sc->uploadBtn->Click());
  ASSERT_TRUE(sc->backBtn->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return !strava->Transfers().empty(); }, 10));
  EXPECT_EQ(strava->Transfers(), (std::vector<std::string>{"room-9"}));

  // Swipes: 15 px turns no page, 16 px to the left shows the rank page.
  UnlimitResultUiAnim* pager = page->unlimitResultUiAnim;
  ASSERT_TRUE(loop().RunUntil([&] { return pager->PositionsRecorded(); }, 2));
  const float dataX = page->dataPage->transform().localPosition().x;
  engine::GameObject* area = pager->gameObject();
  const engine::Vector2 centre = engine::ui::EventSystem::CenterOf(area);
  engine::ui::EventSystem::Drag(area, centre, {centre.x - 15, centre.y});
  loop().RunFor(0.5);
  EXPECT_EQ(pager->curPageIndex, 0);
  EXPECT_TRUE(page->rectLeft->activeSelf());
  engine::ui::EventSystem::Drag(area, centre, {centre.x - 16, centre.y});
  loop().RunFor(0.5);
  EXPECT_EQ(pager->curPageIndex, 1);
  EXPECT_TRUE(page->rectRight->activeSelf());
  EXPECT_FALSE(page->rectLeft->activeSelf());
  EXPECT_FLOAT_EQ(page->dataPage->transform().localPosition().x, -718);
  EXPECT_FLOAT_EQ(page->rankPage->transform().localPosition().x, 50);

  // Sharing from the rank page: back on the data page, the buttons out of the picture and the
  // card in it; the picture goes to the share sheet, the buttons come back, the card goes.
  engine::SimSystem::Install();
  ASSERT_TRUE(page->shareButton->Click());
  ASSERT_TRUE(loop().RunUntil([&] { return !page->shareButton->gameObject()->activeSelf(); }, 2));
  EXPECT_EQ(pager->curPageIndex, 0);
  EXPECT_FLOAT_EQ(page->dataPage->transform().localPosition().x, dataX);
  EXPECT_TRUE(page->rectLeft->activeSelf());
  EXPECT_FALSE(page->completeButton->gameObject()->activeSelf());
  EXPECT_TRUE(page->shareUI->gameObject()->activeSelf());
  EXPECT_EQ(page->shareUI->distanceText->text, "5.0");
  EXPECT_EQ(page->shareUI->nameText->text, GameController::manager->userInfo.nickname);
  ASSERT_TRUE(loop().RunUntil([] { return !engine::SimSystem::Shared().empty(); }, 10));
  const std::string picture = engine::SimSystem::Shared()[0].first;
  EXPECT_EQ(picture, ScreenshortTool::FileName());
  EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
  EXPECT_NE(picture.find(std::to_string(me) + "/shareimgs"), std::string::npos) << picture;
  EXPECT_TRUE(page->shareButton->gameObject()->activeSelf());
  EXPECT_TRUE(page->completeButton->gameObject()->activeSelf());
  EXPECT_FALSE(page->shareUI->gameObject()->activeSelf());
  ASSERT_TRUE(loop().RunUntil(
      [&] { return !services.Logs().RequestsTo("/quorin/btn-click/NSShareResultCallback/OnShareCompleted").empty(); }, 5));
  auto shared = services.Logs().RequestsTo("/quorin/btn-click/UnlimitSceneResultUI/ShareBtn");
  ASSERT_EQ(shared.size(), 1u);
  auto body = nlohmann::json::parse(shared[0].body, nullptr, false);
  EXPECT_EQ(body.value("eid", 0), -1) << "no race is running";
  auto done = services.Logs().RequestsTo("/quorin/btn-click/NSShareResultCallback/OnShareCompleted");
  EXPECT_EQ(nlohmann::json::parse(done[0].body, nullptr, false).value("ui", ""), "UnlimitSceneResultUI");

  // The shared picture opens the rower's share folder; a missing file opens nothing.
  const size_t opened = engine::SimSystem::Opened().size();
  page->Share(picture + ".missing");
  EXPECT_EQ(engine::SimSystem::Opened().size(), opened);
  page->Share(picture);
  ASSERT_EQ(engine::SimSystem::Opened().size(), opened + 1);
  EXPECT_EQ(engine::SimSystem::Opened().back(),
            "url:file://" + std::filesystem::path(picture).parent_path().string());

  // Back to the list: the race page goes.
  ASSERT_TRUE(history->backBtn->Click());
  loop().RunFrames(1);
  EXPECT_FALSE(view->activeSelf());
  EXPECT_EQ(history->uiStatus, MyActivityUIStatus::UploadUI);
  EXPECT_FALSE(bar->gameObject()->activeInHierarchy());
  // Opened again, the record's page brings its bar back.
  ASSERT_TRUE(row->jumpBtn->Click());
  loop().RunFrames(1);
  EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
  engine::SimSystem::Uninstall();
}


// A race's ranking and lanes are the server's to keep: the rower's result sent as the app sends
// it, another race started in the same room, the app and its services started again on the
// same data folder, and the stored race still opens with its ranking and the rower's place.
TEST_F(RowRaceResultTest, AStoredRaceKeepsItsRankingPastAnotherRaceInItsRoomAndARestart) {
  int eid = 0;
  auto openStoredRace = [&]() -> UnlimitSceneResultUI* {
    if (!HomepageUI::instance->recordBtn->Click()) return nullptr;
    loop().RunFrames(2);
    auto* go = UIManager::instance->GetPage(UIPageType::Activities);
    auto* history = go ? go->GetComponent<MyActivityUI>() : nullptr;
    if (!history) return nullptr;
    UploadFitItemRower* row = nullptr;
    loop().RunUntil(
        [&] {
          for (int i = 0; i < history->recordItemParent->ChildCount(); ++i)
            if (auto* r = history->recordItemParent->Child(i)->GetComponent<UploadFitItemRower>(); r && r->data.key == "room-9")
              row = r;
          return row != nullptr;
        },
        10);
    engine::GameObject* view = history->gameObject()->Find("RowerRoomRecordUI");
    if (!row || !view || !row->jumpBtn->Click()) return nullptr;
    loop().RunFrames(1);
    return view->GetComponent<UnlimitSceneResultUI>();
  };
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 0, 0));
    const uint32_t me = services.RiderId();
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    ASSERT_NE(server, nullptr);
    const int no = server->CreateRoom(2001, "Evening sprint", "", 1, 1, 4, /*did=*/3);
    server->AddMember(no, 2002, true);
    server->AddMember(no, me, true);
    eid = server->Start(no);
    server->SetResult(eid, 2002, "Rower 2002", 440.5, 190);
    // The rider's own result, as the race's end sends it.
    const std::string text = nlohmann::json{{"eid", eid}, {"username", "Me"}, {"ridingTime", 451.25}, {"strokes", 180.0}}.dump();
    int sent = 0;
    ResultApi::SendRowRoomMatchResultOf(text, [&] { sent = 1; }, [&] { sent = -1; });
    ASSERT_TRUE(loop().RunUntil([&] { return sent != 0; }, 10));
    ASSERT_EQ(sent, 1);
    // The room races again.
    EXPECT_NE(server->Start(no), eid);
    EXPECT_EQ(server->Ranking(eid), (std::vector<uint32_t>{2002, me, 2001}));
    RowingStandIns(services.Http())
        ->AddRecord({{"key", "room-9"}, {"name", "Evening sprint"}, {"type", 203}, {"distance", 2000}, {"time", 460},
                     {"totalStroke", 180}, {"avgStroke", 24}, {"calorie", 90}, {"startTime", kEpoch}, {"avgPower", 180},
                     {"maxPower", 300}, {"maxSpeed", 5.5}, {"uploadStatus", true}, {"eid", eid}});
    UnlimitSceneResultUI* page = openStoredRace();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(loop().RunUntil([&] { return page->rankUI->Rows().size() == 3; }, 10));
    engine::MainLoop::Reset();
  }
  {
    SignedInRider rider;
    rider.services.KeepDatabase(true);
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    ASSERT_NO_FATAL_FAILURE(SignInAsRower(rider.services, 0, 0));
    UnlimitSceneResultUI* page = openStoredRace();
    ASSERT_NE(page, nullptr) << "the stored race is gone from the history";
    ASSERT_TRUE(loop().RunUntil([&] { return page->rankUI->Rows().size() == 3; }, 10));
    auto rows = page->rankUI->Rows();
    EXPECT_EQ(rows[0]->nameText->text, "Rower 2002");
    EXPECT_EQ(rows[1]->rankText->text, "2");
    EXPECT_TRUE(rows[1]->selected);
    EXPECT_EQ(rows[1]->timeText->text, "00:07:31.25");
    EXPECT_EQ(rows[2]->timeText->text, "DNF");
    EXPECT_TRUE(page->rankObj->activeSelf());
    EXPECT_FALSE(page->UnFinishObj->activeSelf()) << "the race reads as not finished";
    EXPECT_EQ(page->rankText->text, "2");
    EXPECT_TRUE(rider.services.Unrouted().empty()) << rider.services.Unrouted().front();
    engine::MainLoop::Reset();
  }
}

}  // namespace
}  // namespace quorin::app
