// Challenges and the spinning-bike competition on the local services: a new rider starts the
// first challenge from its page, its free-ride task runs the device check and the guided free
// ride on the guide's demo route (stored as a guide ride), the guide reports the task done, the rider sees it done on the page, claims the reward
// and both panels show the claim; a spinning bike's demo-race task enters the demo class; a
// competition open to enter is ridden as a music class and the ride's manifest marks it a
// competition ride; the task centre's jumps open a named challenge at a named task.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppChallenges.h"
#include "app/AppRide.h"
#include "engine/text/Texts.h"
#include "local/LocalChallenges.h"
#include "local/LocalHistory.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/EventSystem.h"
#include "events/challenges/ChallengeTaskListPanel.h"
#include "events/challenges/ChallengeUI.h"
#include "events/challenges/SpinningBikeMatch.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/guide/GuideManager.h"
#include "home/previews/HelpCentre.h"
#include "records/QuorinSTManager.h"
#include "rewards/avatars/AvatarUI.h"
#include "rewards/tasks/TaskFinish.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"
#include "workouts/library/SportsAbilityUI.h"

namespace quorin::app {
namespace {

using S = testing::ChallengeServer;

class ChallengeAppTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  static bool Until(const std::function<bool()>& done, double wall = 20) {
    return engine::MainLoop::Get().RunUntil(done, wall);
  }
  // A rider's tap; the reason it did not land goes into the failure message.
  static ::testing::AssertionResult Tap(engine::ui::Button* b) {
    if (b && b->Click()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (b ? engine::ui::EventSystem::WhyNotClickable(b->gameObject()) : "none");
  }
  // The challenge page from the home page, with its cards.
  static ChallengeUI* OpenChallenges(size_t cards) {
    UIManager::instance->ShowPage(UIPageType::Challenge);
    ChallengeUI* page = ChallengeUI::instance;
    if (!page) return nullptr;
    if (!Until([&] { return page->challengeListPanel->Cards().size() == cards; })) return nullptr;
    return page;
  }
  static bool PagesShown(ChallengeUI* page, size_t n) {
    auto* p = page->challengeTaskListPanel;
    return Until([&] { return p->loadFinish && p->Pages().size() == n; });
  }
};

TEST_F(ChallengeAppTest, FreeRideTaskIsStartedRiddenSeenDoneAndClaimed) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  const std::string base = "/api/v2/match/riding/challenge/" + std::to_string(S::kFirstRideId);
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 2; finish", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  std::string startStep;
  opt.afterAction = [&](size_t index) {
    if (index != 1) return true;
    // Home, devices connected: the challenge page, the first card, its first task's START.
    ChallengeUI* page = OpenChallenges(3);
    if (!page) return (startStep = "no cards"), false;
    auto& cards = page->challengeListPanel->Cards();
    EXPECT_EQ(cards[0]->titleText->text, "First Ride");
    EXPECT_TRUE(cards[1]->unlockObj->activeSelf());
    EXPECT_EQ(cards[1]->unlockText->text, "Unlock: First Ride");
    EXPECT_TRUE(cards[2]->goingObj->activeSelf());
    EXPECT_TRUE(Tap(cards[0]->itemButton));
    if (!PagesShown(page, 2)) return (startStep = "no task pages"), false;
    auto* first = page->challengeTaskListPanel->Pages()[0];
    EXPECT_EQ(first->rewardButtonText->text, "START");
    EXPECT_EQ(page->challengeTaskListPanel->Pages()[1]->rewardButtonText->text, "START");  // no counter
    EXPECT_FALSE(page->challengeTaskListPanel->Pages()[1]->rewardButton->IsInteractable());
    EXPECT_TRUE(Tap(first->rewardButton));
    auto* alert = GameController::manager->infoConfirmAlert;
    if (!Until([&] { return alert->IsShown(); })) return (startStep = "no start dialog"), false;
    EXPECT_EQ(alert->contentText->text, "Do you want to start the challenge?");
    EXPECT_TRUE(Tap(alert->confirmBtn));
    // Started: the devices pass the check and the guided free ride is entered.
    if (!Until([] { return RideComposition::current != nullptr ||
                           engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRideLoadingScene; }, 30))
      return (startStep = "no ride"), false;
    return true;
  };
  // The guided ride rides the guide's demo route, and its manifest marks it a guide ride.
  std::string routeName;
  int routeLid = 0;
  std::vector<int> roads;
  bool guideManifest = false;
  opt.eachSecond = [&](int) {
    auto* gc = GameController::manager;
    if (gc && gc->rideSelections.freeRide) {
      routeName = gc->rideSelections.freeRide->name;
      routeLid = gc->rideSelections.freeRide->lid;
    }
    if (gc) roads = gc->predefinedLines;
    auto m = QuorinSTManager::GetManiFestJson();
    guideManifest = guideManifest || (m && m->value("guideState", false));
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << startStep << " " << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_EQ(routeName, "Harbour loop");
  EXPECT_EQ(routeLid, 8888);
  EXPECT_EQ(roads, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_TRUE(guideManifest);
  ASSERT_EQ(services.Http().RequestsTo(base + "/start").size(), 1u);
  // The guided ride reported the task done once.
  EXPECT_EQ(services.Http().RequestsTo(base + "/complete").size(), 1u);
  nlohmann::json tasks = LocalChallengeServer()->Tasks(S::kFirstRideId);
  EXPECT_EQ(tasks["tasks"][0]["status"], 2);
  EXPECT_EQ(tasks["tasks"][1]["status"], 1);

  // Home again: the page shows the task done, the reward is claimed and both panels refresh.
  ChallengeUI* page = OpenChallenges(3);
  ASSERT_NE(page, nullptr);
  auto& cards = page->challengeListPanel->Cards();
  EXPECT_TRUE(cards[0]->goingObj->activeSelf());
  EXPECT_EQ(cards[0]->bottomBarStarText->text, "0/2");
  ASSERT_TRUE(Tap(cards[0]->itemButton));
  ASSERT_TRUE(PagesShown(page, 2));
  auto* panel = page->challengeTaskListPanel;
  Until([&] { return panel->currentPageIndex == 1; }, 2);  // the server's task_idx is 2
  auto* done = panel->Pages()[0];
  EXPECT_EQ(done->rewardButtonText->text, Tr("CLAIM RECEIVED"));
  EXPECT_TRUE(done->contentTagImage->gameObject()->activeSelf());
  EXPECT_EQ(panel->Pages()[1]->rewardButtonText->text, "START");  // the FTP task is next
  EXPECT_TRUE(panel->Pages()[1]->rewardButton->IsInteractable());
  // The first page back in view, then the claim.
  ASSERT_TRUE(Tap(panel->bottomNaviItems[0]->button));
  engine::MainLoop::Get().RunFor(0.6);
  const size_t listsBefore = services.Http().RequestsTo("/api/v2/match/riding/challenge").size();
  ASSERT_TRUE(Tap(done->rewardButton));
  auto* popup = page->challengeRewardPanel;
  ASSERT_TRUE(Until([&] { return popup->gameObject()->activeSelf(); }));
  EXPECT_EQ(services.Http().RequestsTo(base + "/receive/1").size(), 1u);
  EXPECT_TRUE(popup->rewardBg->activeSelf());  // the jersey; no avatar
  EXPECT_FALSE(popup->headerBg->activeSelf());
  ASSERT_TRUE(Until([&] { return done->rewardButtonText->text == Tr("ALREADY RECEIVED"); }));
  EXPECT_FALSE(done->rewardButton->IsInteractable());
  EXPECT_TRUE(done->rewardImages[0]->selectObg->activeSelf());
  ASSERT_TRUE(Until([&] { return page->challengeListPanel->Cards().size() == 3 &&
                                 page->challengeListPanel->Cards()[0]->bottomBarStarText->text == "1/2"; }));
  EXPECT_GT(services.Http().RequestsTo("/api/v2/match/riding/challenge").size(), listsBefore);
  engine::MainLoop::Get().RunFor(2.2);
  EXPECT_FALSE(popup->gameObject()->activeSelf());
  // Back from the tasks to the list, and from the list home.
  ASSERT_TRUE(Tap(panel->backButton));
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  ASSERT_TRUE(Tap(page->challengeListPanel->backButton));
  EXPECT_FALSE(UIManager::instance->GetPage(UIPageType::Challenge)->activeSelf());
}

TEST_F(ChallengeAppTest, CompetitionOpenToEnterIsRiddenAsAMarkedMusicClass) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.spinningBike = true;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 0.2", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  std::string why;
  bool warned = false;
  opt.afterAction = [&](size_t index) {
    if (index != 1) return true;
    SpinningBikeMatch::jumpToCompetitionId = S::kCompetitionId;
    UIManager::instance->ShowPage(UIPageType::SpinningBikeMatch);
    SpinningBikeMatch* page = SpinningBikeMatch::Instance;
    if (!page || !Until([&] { return page->_musicWorkout != nullptr; })) return (why = "not loaded"), false;
    EXPECT_EQ(page->nameText->text, "Spring Cup");
    EXPECT_EQ(page->goText->text, Tr("Match_enter"));
    // A spinning rider without an ability score is asked to take the test first.
    auto* gc = GameController::manager;
    gc->userInfo.spinAbility = 0;
    EXPECT_TRUE(Tap(page->goButton));
    warned = SportsAbilityUI::instance && SportsAbilityUI::instance->IsShown();
    if (SportsAbilityUI::instance) SportsAbilityUI::instance->gameObject()->SetActive(false);
    gc->userInfo.spinAbility = 180;
    EXPECT_TRUE(Tap(page->goButton));
    if (!Until([] { return RideComposition::current != nullptr ||
                           engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRideLoadingScene; }, 60))
      return (why = "no ride"), false;
    return true;
  };
  bool marked = false;
  opt.eachSecond = [&](int) {
    auto m = QuorinSTManager::GetManiFestJson();
    marked = marked || (m && m->value("isActivityCompetitionRide", false));
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << why << " " << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(warned);
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::MusicWorkout);
  EXPECT_TRUE(CompetitionRideMarked());
  EXPECT_TRUE(marked);
  auto q = services.Http().LastRequest("/api/v2/match/competition/" + std::to_string(S::kCompetitionId));
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->Param("type"), "1");
}

// The spinning bike's challenge list shows the open competition as a card: its tap opens the
// competition's page, whose entry rides the class as a competition ride; the ride's record
// names the competition.
TEST_F(ChallengeAppTest, TheCompetitionsCardOpensItsPageAndItsRideCarriesItsId) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.spinningBike = true;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 1.2; finish", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  std::string why;
  opt.afterAction = [&](size_t index) {
    if (index != 1) return true;
    SpinningBikeMatch::jumpToCompetitionId = 0;
    ChallengeUI* list = OpenChallenges(2);
    if (!list) return (why = "no cards"), false;
    ChallengeListItem* cup = list->challengeListPanel->Cards()[1];
    EXPECT_EQ(cup->titleText->text, "Spring Cup");
    EXPECT_TRUE(Tap(cup->itemButton));
    SpinningBikeMatch* page = SpinningBikeMatch::Instance;
    if (!page || !Until([&] { return page->_musicWorkout != nullptr; })) return (why = "the page did not open"), false;
    EXPECT_TRUE(page->gameObject()->activeInHierarchy());
    EXPECT_FALSE(list->challengeTaskListPanel->gameObject()->activeSelf());  // no task pages
    EXPECT_EQ(page->nameText->text, "Spring Cup");
    GameController::manager->userInfo.spinAbility = 180;
    EXPECT_TRUE(Tap(page->goButton));
    if (!Until([] { return RideComposition::current != nullptr; }, 60)) return (why = "no ride"), false;
    return true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << why << " " << r.failedStep << ": " << r.error << "\n" << out.str();
  auto q = services.Http().LastRequest("/api/v2/match/competition/" + std::to_string(S::kCompetitionId));
  ASSERT_TRUE(q.has_value());
  auto sent = services.Http().LastRequest("/api/v2/riding/record");
  ASSERT_TRUE(sent);
  auto body = nlohmann::json::parse(sent->body, nullptr, false);
  ASSERT_TRUE(body.is_object());
  EXPECT_EQ(body.value("comp_id", 0), S::kCompetitionId);
}

TEST_F(ChallengeAppTest, DemoRaceTaskOnASpinningBikeEntersTheDemoClass) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.spinningBike = true;
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 0.2", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  std::string why;
  opt.afterAction = [&](size_t index) {
    if (index != 1) return true;
    ChallengeUI* page = OpenChallenges(2);  // the spinning bike's own list, with the competition
    if (!page) return (why = "no cards"), false;
    EXPECT_EQ(page->challengeListPanel->Cards()[0]->titleText->text, "First Class");
    EXPECT_TRUE(Tap(page->challengeListPanel->Cards()[0]->itemButton));
    if (!PagesShown(page, 1)) return (why = "no task pages"), false;
    EXPECT_TRUE(Tap(page->challengeTaskListPanel->Pages()[0]->rewardButton));
    auto* alert = GameController::manager->infoConfirmAlert;
    if (!Until([&] { return alert->IsShown(); })) return (why = "no start dialog"), false;
    EXPECT_TRUE(Tap(alert->confirmBtn));
    if (!Until([] { return RideComposition::current != nullptr ||
                           engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRideLoadingScene; }, 60))
      return (why = "no ride"), false;
    return true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << why << " " << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/spinning/challenge/" + std::to_string(S::kSpinFirstId) + "/start").size(), 1u);
  // The demo class, not the demo race.
  EXPECT_EQ(GameController::manager->CurMatchType(), MatchType::MusicWorkout);
  auto* gm = GuideManager::Get();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->condition, "newguy-match");
  EXPECT_FALSE(CompetitionRideMarked());
}

TEST_F(ChallengeAppTest, TaskCentreJumpsOpenTheNamedChallengeAtTheNamedTask) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // The rider's rides so far: 12.5 km, which the distance challenge counts.
  HistoryStandIns(services.Http())->AddStoredRide({{"type", 12}, {"totalDistance", 12500.0}, {"time", 1500.0}});
  std::string error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  std::string why;
  opt.afterAction = [&](size_t) {
    // The FTP task (id 2) of the first challenge: its page is brought into view.
    TaskFinish::hooks.jumpChallenge(S::kFirstRideId, 2);
    ChallengeUI* page = ChallengeUI::instance;
    if (!page || !PagesShown(page, 2)) return (why = "the challenge did not open"), false;
    auto* panel = page->challengeTaskListPanel;
    EXPECT_EQ(panel->CurrentChallengeTaskBean->cid, S::kFirstRideId);
    EXPECT_TRUE(Until([&] { return panel->currentPageIndex == 1; }));  // after the tasks' answer
    EXPECT_EQ(panel->titleStepText->text, "<color=#FFFFFF>2</color>/2");  // not started: white
    // The distance challenge: its counted task shows its progress and no start.
    EXPECT_TRUE(Tap(panel->backButton));
    TaskFinish::hooks.jumpChallenge(S::kDistanceId, 0);
    if (!PagesShown(page, 1)) return (why = "the distance challenge did not open"), false;
    auto* counted = panel->Pages()[0];
    EXPECT_EQ(counted->contentTagText->text, "<color=#C0FF35>12</color>/<color=#FFFFFF>30</color>");
    EXPECT_EQ(counted->rewardButtonText->text, Tr("CLAIM RECEIVED"));
    EXPECT_FALSE(counted->rewardButton->IsInteractable());
    return true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << why << " " << r.failedStep << ": " << r.error << "\n" << out.str();
}

TEST_F(ChallengeAppTest, AvatarAndHelpPagesReportTheGuideTaskAndAnOpenChallengePageRefreshes) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  LocalServices& services = rider.services;
  const std::string complete = "/api/v2/match/riding/challenge/" + std::to_string(S::kFirstRideId) + "/complete";
  ChallengeUI* page = OpenChallenges(3);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Tap(page->challengeListPanel->Cards()[0]->itemButton));
  ASSERT_TRUE(PagesShown(page, 2));
  auto* panel = page->challengeTaskListPanel;
  ASSERT_EQ(panel->Pages()[0]->rewardButtonText->text, "START");
  GuideManager* gm = GuideManager::Get();
  ASSERT_NE(gm, nullptr);

  // The avatar task, as its start leaves it: the guide holds it and the avatar page is on top.
  gm->StartTask(S::kFirstRideId, "newguy-avatar");
  UIManager::instance->ShowPage(UIPageType::Avatar);
  auto* avatars = UIManager::instance->GetPage(UIPageType::Avatar)->GetComponent<AvatarUI>();
  ASSERT_TRUE(Until([&] { return avatars->rows.size() >= 2; }));
  engine::ui::PointerEventData tap;
  avatars->rows[1]->OnPointerClick(tap);
  const size_t listsBefore = services.Http().RequestsTo("/api/v2/match/riding/challenge").size();
  ASSERT_TRUE(Tap(avatars->saveBtn));
  ASSERT_TRUE(Until([&] { return services.Http().RequestsTo(complete).size() == 1; }));
  // The challenge page under it shows the task done without being opened again.
  ASSERT_TRUE(Until([&] { return panel->Pages()[0]->rewardButtonText->text == Tr("CLAIM RECEIVED"); }));
  EXPECT_TRUE(panel->Pages()[1]->rewardButton->IsInteractable());
  EXPECT_GT(services.Http().RequestsTo("/api/v2/match/riding/challenge").size(), listsBefore);  // the list again
  EXPECT_FALSE(gm->isInGuide);

  // The feedback task: a message sent reports it, and the next task shows done.
  gm->StartTask(S::kFirstRideId, "newguy-feedback");
  UIManager::instance->ShowPage(UIPageType::Help);
  auto* help = UIManager::instance->GetPage(UIPageType::Help)->GetComponent<HelpUI>();
  ASSERT_NE(help, nullptr);
  help->sendMsg->SetText("How do I pair my trainer?");
  help->SendBtnOnClick();
  ASSERT_TRUE(Until([&] { return services.Http().RequestsTo(complete).size() == 2; }));
  ASSERT_TRUE(Until([&] { return panel->Pages()[1]->rewardButtonText->text == Tr("CLAIM RECEIVED"); }));
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_EQ(LocalChallengeServer()->Tasks(S::kFirstRideId)["tasks"][1]["status"], 2);

  // Leaving the help page with the task still held ends it without a report.
  gm->StartTask(S::kFirstRideId, "newguy-feedback");
  help->BackOnClick();
  engine::MainLoop::Get().RunFor(1);
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_EQ(services.Http().RequestsTo(complete).size(), 2u);
}

}  // namespace
}  // namespace quorin::app
