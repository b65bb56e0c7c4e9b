// What a rider did is what the local services give back after the app and its services start
// again on the same data folder, through `quorin` as a rider runs it (main's own command line,
// the world kept in the folder's database): the body data and the threshold heart rate, the
// automatic upload switch (and the finish page's automatic upload it leads to), a music class's
// scores and completion in the history, the explored map with its last ride and stage results,
// and the home status, rider level, medal dates and follow counts derived from the rider.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/api/AccountApi.h"
#include "account/pages/BodyDataUI.h"
#include "account/pages/MyInfoUI.h"
#include "app/AppCommandLine.h"
#include "app/AppResults.h"
#include "app/AppRide.h"
#include "engine/MainLoop.h"
#include "engine/WebRequest.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "foundation/InfoConfirmAlert.h"
#include "devices/pages/DeviceGuideUI.h"
#include "devices/pages/DeviceUI.h"
#include "devices/bridge/BLEBridge.h"
#include "home/GameTestUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "home/SportTypeUI.h"
#include "home/guide/HomeGuideUI.h"
#include "results/history/ActivityRecordManager.h"
#include "engine/ui/InputField.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreFreeRideUI.h"
#include "explore/ExploreLaunch.h"
#include "foundation/widgets/InputWidgets.h"
#include "home/HomepageMsgMan.h"
#include "home/HomepageUI.h"
#include "local/LocalExplore.h"
#include "local/LocalResults.h"
#include "local/LocalServices.h"
#include "local/RideResultsServer.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/finish/GameResultUI.h"
#include "results/history/GameResultUIForRec.h"
#include "results/history/MyActivityUI.h"
#include "results/history/StravaConnect.h"
#include "results/history/UploadFitItem.h"
#include "rewards/levels/RiderLevels.h"
#include "rewards/medals/MedalPages.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicTrainingResultItem.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;

engine::MainLoop& Loop() { return engine::MainLoop::Get(); }

class RiderStateTest : public testing::DataDirTest {
 protected:
  // `quorin --local-services --data-dir <folder> --set local_keep_database=true --script …` in
  // this process: `adjust` changes the parsed options, `atHome` acts in the app once the script
  // has ended (home page up, services running). A fatal failure when the run fails.
  void Start(const std::string& script, const std::function<void(LocalServices&)>& atHome = {},
             const std::function<void(RideScriptOptions&)>& adjust = {}, std::vector<std::string> settings = {}) {
    std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", folder_, "--quiet", "--no-bots",
                                     "--no-peers", "--set", "http_timeout=5", "--set", "local_keep_database=true"};
    for (const std::string& setting : settings) args.insert(args.end(), {"--set", setting});
    args.insert(args.end(), {"--script", script});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [&](RideScriptOptions& opt) {
      opt.printSeconds = false;
      if (adjust) adjust(opt);
    };
    bool acted = false;
    hooks.finished = [&](LocalServices& services, const RideResult& r) {
      if (!r.ok || !atHome) return;
      atHome(services);
      acted = true;
    };
    // Each start stands for a new process: what the home page keeps for the running app (the
    // first-use guide offered once a session to each rider) starts empty, as after a restart.
    HomepageUI::deviceGuideShown.clear();
    std::ostringstream out, err;
    const int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
    ASSERT_EQ(rc, 0) << out.str() << err.str();
    if (atHome) {
      ASSERT_TRUE(acted);
    }
    ++starts_;
  }
  void SetUp() override {
    DataDirTest::SetUp();
    folder_ = data().Path() + "/rider";
    std::filesystem::create_directories(folder_);
  }
  static bool Settle() {
    bool ok = Loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 10);
    Loop().RunFrames(3);
    return ok;
  }
  static void Type(engine::ui::InputField* in, const std::string& text) {
    in->SetText("");
    in->Type(text);
    in->EndEdit();
  }
  static BodyDataUI* OpenBodyData() {
    UIManager::instance->ShowPage(UIPageType::BodyData);
    Loop().RunFrames(2);
    auto* go = UIManager::instance->GetPage(UIPageType::BodyData);
    return go ? go->GetComponent<BodyDataUI>() : nullptr;
  }
  static MyActivityUI* OpenHistory() {
    auto* home = HomepageUI::instance;
    if (!home || !home->recordBtn->Click()) return nullptr;
    MyActivityUI* page = nullptr;
    Loop().RunUntil(
        [&] {
          auto* go = UIManager::instance ? UIManager::instance->GetPage(UIPageType::Activities) : nullptr;
          page = go ? go->GetComponent<MyActivityUI>() : nullptr;
          return page && !page->Rows(page->recordItemParent).empty();
        },
        10);
    return page;
  }

  std::string folder_;
  int starts_ = 0;
};

// The body data page's heart-rate reference and the spinning ability sent with the profile
// update stay the rider's through the next profile refresh and the next start.
TEST_F(RiderStateTest, TheBodyDataAndTheThresholdHeartRateOutliveARefreshAndARestart) {
  ASSERT_NO_FATAL_FAILURE(Start("signin", [](LocalServices& services) {
    BodyDataUI* page = OpenBodyData();
    ASSERT_NE(page, nullptr);
    page->heartRateTypeSelect->MoveRight();  // the lactate threshold
    Type(page->heartRateInput, "172");
    Loop().RunFrames(1);
    ASSERT_TRUE(page->applayBtn->interactable());
    ASSERT_TRUE(page->applayBtn->Press());
    ASSERT_TRUE(Settle());
    // The spinning bike's ability, as the page sends it for that machine.
    bool saved = false;
    AccountApi::SendAttrInfo(R"({"spin_ability":120})", [&] { saved = true; }, {});
    ASSERT_TRUE(Loop().RunUntil([&] { return saved; }, 10));
    // The next profile refresh gives them back.
    bool refreshed = false;
    AccountApi::GetUserInfo([&] { refreshed = true; });
    ASSERT_TRUE(Loop().RunUntil([&] { return refreshed; }, 10));
    const auto& u = GameController::manager->userInfo;
    EXPECT_EQ(u.LTHR, 172u);
    EXPECT_EQ(static_cast<int>(u.mhrMode), 1);
    EXPECT_EQ(u.spinAbility, 120);
    auto kept = services.Accounts().ProfileOf(LocalServices::kRiderAccount);
    EXPECT_EQ(kept->LTHR, 172);
  }));
  ASSERT_NO_FATAL_FAILURE(Start("signin", [](LocalServices&) {
    const auto& u = GameController::manager->userInfo;
    EXPECT_EQ(u.LTHR, 172u);
    EXPECT_EQ(static_cast<int>(u.mhrMode), 1);
    EXPECT_EQ(u.spinAbility, 120);
    BodyDataUI* page = OpenBodyData();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->heartRateTypeSelect->Index(), 1);
    EXPECT_EQ(page->heartRateInput->text(), "172");
  }));
}

// The automatic upload switch of the outside platform's page stays on after its reload and the
// next start, and the next ride's finish page then uploads by itself.
TEST_F(RiderStateTest, TheAutomaticUploadSwitchStaysOnAndTheNextRideUploadsByItself) {
  ASSERT_NO_FATAL_FAILURE(Start("signin", [](LocalServices& services) {
    // The binding the browser approved (its page is another test's).
    ResultStandIns(services.Http())->SetStrava(true, false);
    StravaConnect* page = StravaConnect::Instance();
    ASSERT_NE(page, nullptr);
    page->Show("");
    auto profileSays = [](bool on) {
      const auto& p = ActivityRecordManager::Instance()->selfUserProfile();
      return p && p->strava.status == 1 && p->autoUpload == on;
    };
    ASSERT_TRUE(Loop().RunUntil([&] { return StravaConnect::IsShown() && profileSays(false); }, 10));
    ASSERT_TRUE(page->autoUploadObj->activeInHierarchy());
    ASSERT_TRUE(page->autoUploadBtn->Click());
    ASSERT_TRUE(Loop().RunUntil([&] { return profileSays(true); }, 10)) << "the reloaded profile put the switch back";
    Loop().RunFrames(2);
    EXPECT_EQ(page->autoUploadBtn->gameObject()->GetComponent<engine::ui::Image>()->sprite, page->sps[1]);
  }));
  StravaBtnState atFinish = StravaBtnState::UPLOAD;
  bool switchOn = false;
  ASSERT_NO_FATAL_FAILURE(Start(
      "signin; connect; freeride; start; ride 2; finish",
      [&](LocalServices& services) {
        StravaConnect* page = StravaConnect::Instance();
        page->Show("");
        ASSERT_TRUE(Loop().RunUntil([&] { return StravaConnect::IsShown(); }, 10));
        Loop().RunFrames(2);
        switchOn = page->autoUploadBtn->gameObject()->GetComponent<engine::ui::Image>()->sprite == page->sps[1];
        EXPECT_TRUE(ResultStandIns(services.Http())->AutoUpload());
      },
      [&](RideScriptOptions& opt) {
        opt.atResultPage = [&] {
          GameResultUI* result = CurrentResultPage();
          ASSERT_NE(result, nullptr);
          GameResultShareWith3rdUI* bar = result->shareWith3Rd;
          Loop().RunUntil([&] { return bar->curUploadState != StravaBtnState::UPLOAD; }, 5);
          atFinish = bar->curUploadState;
        };
      }));
  EXPECT_TRUE(switchOn);
  // The bar polls the server's automatic upload rather than offering the upload button.
  EXPECT_TRUE(atFinish == StravaBtnState::UPLOAD_ANI || atFinish == StravaBtnState::UPLOADED)
      << static_cast<int>(atFinish);
}

// A music class's score, hold and completion on its finish page are what its record in the
// history says after the next start.
TEST_F(RiderStateTest, AMusicClassReadsItsScoresAndCompletionInTheHistoryAfterARestart) {
  std::map<std::string, std::string> finish;
  ASSERT_NO_FATAL_FAILURE(Start("signin; connect; music 601; start; ride 1.2; finish", {}, [&](RideScriptOptions& opt) {
    opt.rider = {{0, 180, 80, 120}};  // the class asks 80, 90 and 100 rpm: the rider holds 80
    opt.spinningBike = true;
    opt.atResultPage = [&] {
      auto* ui = GameUIControl::instance;
      engine::GameObject* go =
          ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->FindDeep("MusicTrainingResultItem") : nullptr;
      auto* item = go ? go->GetComponent<MusicTrainingResultItem>() : nullptr;
      ASSERT_NE(item, nullptr);
      finish = {{"total", item->totalScoreText->text},
                {"completion", item->completionText->text},
                {"hold", item->cadenceHoldText->text}};
    };
  }));
  ASSERT_FALSE(finish.empty());
  ASSERT_NE(finish["total"], "0");
  ASSERT_NE(finish["completion"], "0%");
  ASSERT_NO_FATAL_FAILURE(Start("signin", [&](LocalServices&) {
    MyActivityUI* page = OpenHistory();
    ASSERT_NE(page, nullptr);
    UploadFitItem* row = page->Rows(page->recordItemParent)[0];
    EXPECT_EQ(row->totalScoreText->text, finish["total"]);
    EXPECT_EQ(row->cadenceHitsText->text, finish["hold"]);
    ASSERT_TRUE(row->jumpBtn->Click());
    GameResultUIForRec* detail = page->gameResult;
    MusicTrainingResultItem* item = nullptr;
    ASSERT_TRUE(Loop().RunUntil(
        [&] {
          engine::GameObject* go = detail->musicResultUI ? detail->musicResultUI->FindDeep("MusicTrainingResultItem") : nullptr;
          item = go && go->activeInHierarchy() ? go->GetComponent<MusicTrainingResultItem>() : nullptr;
          return item != nullptr;
        },
        10));
    EXPECT_EQ(item->totalScoreText->text, finish["total"]);
    EXPECT_EQ(item->completionText->text, finish["completion"]);
    EXPECT_EQ(item->cadenceHoldText->text, finish["hold"]);
    EXPECT_NE(item->rankText->text, "1");  // placed among the class's riders, not first by default
  }));
}

// The explore map after the next start has the roads the ride explored, starts the next ride
// where it ended, and marks the stage it rode within its time, with the rider's own row.
TEST_F(RiderStateTest, TheExploredMapItsLastRideAndTheStageResultOutliveARestart) {
  json lastPoint;
  double exploredAfter = 0;
  ASSERT_NO_FATAL_FAILURE(Start("signin; connect; explore; start; ride 1.6; finish", [&](LocalServices& services) {
    auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
    ASSERT_FALSE(summaries.empty());
    lastPoint = json::parse(summaries.back().body)["lastPoint"];
  }));
  ASSERT_TRUE(lastPoint.is_object());
  StageRank myRow;
  ASSERT_NO_FATAL_FAILURE(Start("signin", [&](LocalServices&) {
    ASSERT_TRUE(HomepageUI::instance->exploreBtn->Click());
    auto* mgr = ExploreFreeRideMgr::Instance();
    ASSERT_TRUE(Loop().RunUntil([&] { return mgr->Detail() && mgr->CurSid() != -1; }, 10));
    const api::ExploreFreeRideMapDetail& d = *mgr->Detail();
    exploredAfter = d.map.exploreDistance;
    // Road 1 explored from 300 m (the earlier ride's end) on past the stage's end.
    ASSERT_FALSE(d.tracks.empty());
    EXPECT_GT(d.tracks[0].forwardDistance, 1000);
    EXPECT_NEAR(d.map.explorePercent, d.map.exploreDistance / d.map.mapDistance, 0.01);
    // "Last ride" is where the ride ended.
    auto last = std::find_if(d.startingPoints.begin(), d.startingPoints.end(), [](const auto& p) { return p.type == 2; });
    ASSERT_NE(last, d.startingPoints.end());
    EXPECT_EQ(last->lid, lastPoint["id"].get<int64_t>());
    EXPECT_NEAR(last->distance, lastPoint["pos"].get<double>(), 0.5);
    // The stage ridden: reached when its time was within the limit, counted on the map.
    auto stage = std::find_if(d.eventStages.begin(), d.eventStages.end(), [](const auto& s) { return s.eid == 31; });
    ASSERT_NE(stage, d.eventStages.end());
    EXPECT_NE(stage->reachStatus, -1);
    EXPECT_EQ(d.map.stageReachNum, stage->reachStatus == 1 ? 1 : 0);
    // Its ranking holds the rider's row with the kept time.
    bool ranked = false;
    RequestStageRanks(31, false, [&] { ranked = true; });
    ASSERT_TRUE(Loop().RunUntil([&] { return ranked; }, 10));
    const StageRank* mine = mgr->GetMyRank();
    ASSERT_NE(mine, nullptr);
    myRow = *mine;
    auto& ranks = mgr->exploreStageRankData.ranks;
    EXPECT_EQ(ranks.size(), 3u);
    EXPECT_TRUE(std::any_of(ranks.begin(), ranks.end(), [&](const StageRank& r) { return r.uid == myRow.uid; }));
  }));
  EXPECT_GT(exploredAfter, 300 + 500);  // the earlier 300 m and the ride's own stretch
  EXPECT_GT(myRow.score, 15000);  // the 300 m stage at the scripted rider's pace
  EXPECT_GE(myRow.rank, 1);
  EXPECT_LE(myRow.rank, 3);
}

// The home status, the rider level, the medal dates and the follow counts are the rider's:
// after a ride and a restart the distance challenge counts the ride, the level page marks the
// level the home page shows, no medal is older than the account, and the record's follow
// counts are those of the lists.
TEST_F(RiderStateTest, TheHomeStatusLevelMedalDatesAndFollowCountsAreTheRidersAfterARestart) {
  int processAfterRide = -1;
  ASSERT_NO_FATAL_FAILURE(Start("signin; connect; freeride; start; ride 2; finish", [&](LocalServices&) {
    processAfterRide = HomepageMsgMan::Get().homepageMsgInfo().curChallengeProcess;
  }));
  ASSERT_NO_FATAL_FAILURE(Start("signin", [&](LocalServices& services) {
    const auto& info = HomepageMsgMan::Get().homepageMsgInfo();
    EXPECT_EQ(info.curChallengeTitle, "Long Road");
    EXPECT_FALSE(info.isNewbieChallengeNotFinish);
    // Two minutes of riding are some of the 30 km, but not 3 km of them.
    EXPECT_EQ(info.curChallengeProcess, processAfterRide);
    EXPECT_GE(info.curChallengeProcess, 1);
    EXPECT_LT(info.curChallengeProcess, 10);
    EXPECT_EQ(HomepageUI::instance->starText->text, std::to_string(info.challengeStar));
    // The rider level agrees with the home page's "lv.2" (experience 250).
    auto* gc = GameController::manager;
    EXPECT_EQ(HomepageUI::instance->levelText->text, "lv.2");
    EXPECT_EQ(RiderLevelsUI::GetRiderLevel(gc->userInfo.ability) + 1, 2);
    // One rider followed, two fans: the lists' own counts.
    EXPECT_EQ(gc->userInfo.followNum, 1);
    EXPECT_EQ(gc->userInfo.fansNum, 2);
    // The medal held from before is dated from the account's making, not before it.
    UIManager::instance->ShowPage(UIPageType::MyInfoUI);
    auto* page = UIManager::instance->GetPage(UIPageType::MyInfoUI)->GetComponent<MyInfoUI>();
    ASSERT_TRUE(page->toggles[1]->Click());
    MedalInfoUI* wall = nullptr;
    ASSERT_TRUE(Loop().RunUntil(
        [&] {
          engine::GameObject* found = page->pages[1]->FindDeep("MedalInfoUI");
          wall = found ? found->GetComponent<MedalInfoUI>() : nullptr;
          return wall && !wall->groups.empty();
        },
        10));
    const int64_t made = services.Accounts().ProfileOf(LocalServices::kRiderAccount)->createdAt;
    int held = 0;
    for (auto* group : wall->groups)
      for (auto* cell : group->cells)
        if (cell->info.is_has) {
          ++held;
          EXPECT_GE(cell->info.obtain_at, made) << cell->info.mid;
        }
    EXPECT_GE(held, 1);
  }));
}

// The device guide's reports of the new rider's challenge.
size_t GuideReports(LocalServices& services) {
  size_t n = 0;
  for (const auto& q : services.Http().Requests())
    if (q.method == "POST" && q.path.find("/challenge/") != std::string::npos && q.path.ends_with("/complete")) ++n;
  return n;
}

// A new rider meets the first-use guides once, in their order: the sport type page and the
// device guide (its completion reported), the home guide, the first class from the home feed
// with its guide result page and questionnaire. After a restart none of them comes again.
TEST_F(RiderStateTest, ANewRiderMeetsTheFirstUseGuidesOnceInTheirOrder) {
  std::vector<std::string> seen;
  size_t reports = 0;
  ASSERT_NO_FATAL_FAILURE(Start(
      "signin; connect; firstclass; start",
      [&](LocalServices& services) {
        // The first class ends by itself and the app goes home to the guide result page, its
        // questionnaire first (a dialog on the way is answered as the rider would).
        auto resultPage = [] {
          auto* go = UIManager::instance ? UIManager::instance->GetPage(UIPageType::GameGuideResult) : nullptr;
          return go && go->activeInHierarchy() ? go : nullptr;
        };
        std::vector<std::string> asked;
        ASSERT_TRUE(Loop().RunUntil(
            [&] {
              auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
              if (alert && alert->IsShown()) {
                asked.push_back(alert->titleText->text + ": " + alert->contentText->text);
                alert->confirmBtn->Press();
              }
              return resultPage() != nullptr;
            },
            240))
            << ::testing::PrintToString(asked);
        seen.push_back("guide result");
        auto* test = resultPage()->GetComponent<GameTestUI>();
        auto* result = resultPage()->GetComponent<GameGuideResultUI>();
        ASSERT_TRUE(test && result);
        EXPECT_TRUE(result->pages[0]->activeSelf());
        test->toggles1[0]->SetIsOn(true);
        test->toggles2[0]->SetIsOn(true);
        Loop().RunFrames(1);
        ASSERT_TRUE(test->commitBtn->Click());
        ASSERT_TRUE(Loop().RunUntil([&] { return result->pages[1]->activeSelf(); }, 10));
        seen.push_back("recommendations");
        EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/user/recommend").size(), 1u);
        auto rider = services.Accounts().ProfileOf(LocalServices::kRiderAccount);
        EXPECT_TRUE(rider->newRider && rider->devicesGuided && rider->firstClassRidden);
        reports = GuideReports(services);
      },
      [&](RideScriptOptions& opt) {
        opt.rider = {{0, 180, 80, 120}};
        // The sport type page over home with the device guide: the spinning bike chosen, the
        // device page opened by the guide, the guide skipped there (it reports itself done).
        opt.atFirstUse = [&] {
          seen.push_back("sport type");
          ASSERT_NE(DeviceGuideUI::instance, nullptr);
          seen.push_back("device guide");
          ASSERT_TRUE(SportTypeUI::instance->spinBikeBtn->Click());
          SportTypeUI::instance->confirmButton->Click();
          DeviceGuideUI* guide = DeviceGuideUI::instance;
          ASSERT_TRUE(Loop().RunUntil([&] { return guide->currentstep == 1 && DeviceUI::instance; }, 10));
          // On the device page the rider skips the rest of the guide, which reports it done.
          Loop().RunFrames(3);
          guide->skipStepBtn->onClick.Invoke();
          ASSERT_TRUE(Loop().RunUntil([] { return DeviceGuideUI::instance == nullptr; }, 10));
        };
        auto prior = opt.afterAction;
        opt.afterAction = [&, prior](size_t index) {
          if (index == 1) {
            // The devices connected, home with nothing over it: the next refresh (the rider picks
            // the spinning bike in the home page's selector) brings the home guide for the first
            // course offered, and a touch closes it.
            auto* home = HomepageUI::instance;
            // The location access the device page asked for, allowed.
            if (auto* alert = GameController::manager->infoConfirmAlert; alert->IsShown()) alert->confirmBtn->Press();
            Loop().RunFrames(3);
            if (!home->sportTypeBtn->Click()) {
              ADD_FAILURE() << "the machine selector: " << engine::ui::EventSystem::WhyNotClickable(home->sportTypeBtn->gameObject());
              return false;
            }
            if (!home->selectSpinBikeBtn->Click()) {
              ADD_FAILURE() << "the spinning bike: " << engine::ui::EventSystem::WhyNotClickable(home->selectSpinBikeBtn->gameObject());
              return false;
            }
            if (Loop().RunUntil([] { return engine::GameObject::FindObject("HomeGuide") != nullptr; }, 10)) {
              seen.push_back("home guide");
              engine::ui::Input::TouchBegan(0, {100, 100});
              Loop().RunFrames(2);
              engine::ui::Input::Reset();
            }
          }
          if (index == 2) seen.push_back("first class");  // "firstclass" entered its class
          return prior ? prior(index) : true;
        };
      },
      {"local_new_rider=true"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"sport type", "device guide", "home guide", "first class", "guide result",
                                            "recommendations"}));
  EXPECT_EQ(reports, 1u);  // the device guide's one report
  // Started again: an account that met them does not meet them again.
  ASSERT_NO_FATAL_FAILURE(Start(
      "signin",
      [&](LocalServices& services) {
        const auto& info = HomepageMsgMan::Get().homepageMsgInfo();
        EXPECT_FALSE(info.isNewbieChallengeNotFinish);
        EXPECT_GT(info.curChallengeProcess, 0);
        EXPECT_EQ(SportTypeUI::instance, nullptr);
        EXPECT_EQ(DeviceGuideUI::instance, nullptr);
        EXPECT_EQ(engine::GameObject::FindObject("HomeGuide"), nullptr);
        for (auto* item : HomepageUI::instance->recentDevelopmentsUI->items)
          EXPECT_FALSE(item->data && item->data->type == 11) << "the first class is offered again";
        auto* go = UIManager::instance->GetPage(UIPageType::GameGuideResult);
        EXPECT_FALSE(go && go->activeInHierarchy());
        EXPECT_EQ(GuideReports(services), 0u);
      },
      {}, {"local_new_rider=true"}));
}

}  // namespace
}  // namespace quorin::app
