// The social pages as a rider meets them on the local services: another rider's page opened
// from a free-ride rank row, a follow that raises the fans count, a like refused again until
// 300 s have passed across a close and reopen, and an unfollow from the follows page that
// reloads only the fans list.
#include <gtest/gtest.h>

#include <ctime>

#include "foundation/DateUtils.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppResults.h"
#include "local/LocalResults.h"
#include "local/LocalServices.h"
#include "local/LocalSocial.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "explore/FreeRideRankUI.h"
#include "explore/FreeRideUI.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UiUtils.h"
#include "home/HomeKit.h"
#include "home/HomepageUI.h"
#include "net/api/SocialApi.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "results/finish/GameResultUI.h"
#include "social/Broadcast.h"
#include "social/CSRCode.h"
#include "social/ContactCustomer.h"
#include "engine/storage/Paths.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "social/CSRUI.h"
#include "social/EvaluationUI.h"
#include "social/MyPageUI.h"
#include "social/QuestionUI.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/library/WorkoutUI.h"
#include "local/LocalWorkouts.h"
#include "settings/SettingsMessages.h"
#include "local/RideResultsServer.h"
#include <filesystem>
#include "social/SocialStore.h"
#include "social/UserPageUI.h"
#include "local/LocalHistory.h"
#include "local/LocalRowing.h"
#include "devices/bridge/BLEBridge.h"
#include "rowing/solo/RowingRecords.h"
#include "results/history/GameResultUIForRec.h"
#include "results/history/MyActivityUI.h"
#include "shell/HubMessages.h"
#include "shell/LoadingUI.h"
#include "settings/SettingsEntry.h"
#include "settings/SettingsUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// A tap on the button's centre; says what covers it when the tap misses.
bool Tap(engine::ui::Button* b) {
  if (b->Click()) return true;
  ADD_FAILURE() << b->gameObject()->Path() << ": " << engine::ui::EventSystem::WhyNotClickable(b->gameObject());
  return false;
}

using json = nlohmann::json;
using SF = LocalSocialFixture;

class SocialAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rider.Start());
  }
  void TearDown() override {
    SF::Reset();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  void SignIn(const char* script = "signin") { ASSERT_NO_FATAL_FAILURE(rider.Ride(script, kAlone)); }
  size_t Count(const std::string& method, const std::string& path) {
    size_t n = 0;
    for (const auto& r : services.Http().RequestsTo(path)) n += r.method == method;
    return n;
  }
  // Steps virtual time and the server's like clock together.
  void Pass(double seconds) {
    loop().RunFor(seconds);
    SF::clockSeconds = SF::clockSeconds.load() + seconds;
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  SignedInRider rider;
  LocalServices& services = rider.services;
};

TEST_F(SocialAppTest, ARankRowOpensARiderWhoIsFollowedLikedOnceAndUnfollowedFromTheFollowsPage) {
  SignIn();
  // The free-ride page's rank list: the first row is rider 3001.
  ASSERT_TRUE(Tap(HomepageUI::instance->freeRideBtn));
  FreeRideUI* free = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* go = UIManager::instance->GetPage(UIPageType::FreeRide);
    free = go ? go->GetComponent<FreeRideUI>() : nullptr;
    return free && !free->Rows().empty();
  }, 10));
  ASSERT_TRUE(Tap(free->rankingToggle));
  FreeRideRankUI* ranks = free->freeRideRankUI;
  ASSERT_TRUE(loop().RunUntil([&] { return !ranks->Rows().empty(); }, 10));
  // The rows lie on one another: the tap lands on the last one.
  FreeRideRankItem* row = ranks->Rows().back();
  const int uid = static_cast<int>(row->info->userInfo.uid);
  const std::string name = "Rider " + std::to_string(uid);
  ASSERT_TRUE(Tap(row->button));

  UserPageUI* page = UserPageUI::instance;
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return page->profilesShown == 1; }, 10));
  EXPECT_TRUE(page->gameObject()->activeInHierarchy());
  EXPECT_EQ(page->currentUserId, uid);
  EXPECT_EQ(page->nameText->text, name);
  // Watch count = the rider's follows, fans count = fans, like count as sent.
  EXPECT_EQ(page->watchNumText->text, "4");
  EXPECT_EQ(page->fansNumText->text, "10");
  EXPECT_EQ(page->supportNumText->text, "15");
  // 123456 s = 2057.6 min; 45678 m; 812.34 m climbed.
  EXPECT_EQ(page->timeText->text, "2,057.6");
  EXPECT_EQ(page->calText->text, "4,321.0");
  EXPECT_EQ(page->distanceText->text, "45.7");
  EXPECT_EQ(page->elevationText->text, "812.3");
  // The medal store now holds this rider's medal; the wall shows it.
  EXPECT_EQ(SocialApi::socialData.medals.getMedalCount, 1);
  EXPECT_FALSE(page->emptyMedalTip->activeSelf());
  EXPECT_EQ(page->followText->text, HistoryKit::TextOr("userFollow", "Follow"));
  // The rider's card and the medals' panel stand over the page under its top band, not in a
  // corner of it; the totals and the wall lie on them.
  {
    engine::GameObject* card = page->gameObject()->FindDeep("card");
    engine::GameObject* medals = page->gameObject()->FindDeep("medalPanel");
    ASSERT_TRUE(card && medals);
    const engine::Rect screen = engine::ui::Canvas::ScreenRect();
    const engine::Rect c = engine::ui::RectTransform::WorldRectOf(card);
    const engine::Rect m = engine::ui::RectTransform::WorldRectOf(medals);
    EXPECT_GT(m.x + m.width - c.x, screen.width * 0.85f);
    EXPECT_GT(c.height, screen.height * 0.75f);
    EXPECT_GT(m.height, screen.height * 0.75f);
    const engine::Rect totals = engine::ui::RectTransform::WorldRectOf(page->elevationText->gameObject());
    const engine::Rect wall = engine::ui::RectTransform::WorldRectOf(page->medalParent);
    EXPECT_TRUE(c.x <= totals.x && totals.x + totals.width <= c.x + c.width && c.y <= totals.y);
    EXPECT_TRUE(m.x <= wall.x && wall.x + wall.width <= m.x + m.width && m.y <= wall.y &&
                wall.y + wall.height <= m.y + m.height);
  }

  // Follow: the fans count goes up by one.
  ASSERT_TRUE(Tap(page->followBtn));
  ASSERT_TRUE(loop().RunUntil([&] { return page->isFollow; }, 10));
  EXPECT_EQ(page->fansNumText->text, "11");
  EXPECT_EQ(page->followText->text, HistoryKit::TextOr("userFollowed", "Following"));
  EXPECT_EQ(SF::Follows(), (std::vector<int>{uid}));

  // Like: once; a second tap is refused on the device, nothing is sent.
  ASSERT_TRUE(Tap(page->supportBtn));
  ASSERT_TRUE(loop().RunUntil([&] { return page->supportNumText->text == "16"; }, 10));
  loop().RunFor(1.2);  // the like animation ends in the locked colours
  EXPECT_EQ(page->supportBg->color, HomeKit::HexColor(UserPageUI::kLockedBg));
  ASSERT_TRUE(Tap(page->supportBtn));
  loop().RunFor(0.5);
  EXPECT_EQ(Count("POST", "/api/v1/blue/uSocial"), 1u);

  // 100 s on the page, away for 150 s: on reopening 50 s of the lock remain.
  Pass(100);
  ASSERT_TRUE(Tap(page->backBtn));
  EXPECT_FALSE(page->gameObject()->activeSelf());
  Pass(150);
  UiUtils::jumpToUserMainPage(uid);
  ASSERT_TRUE(loop().RunUntil([&] { return page->profilesShown == 2; }, 10));
  EXPECT_FALSE(page->isCanSupport);
  EXPECT_GE(page->timer, 250.0f);
  EXPECT_LT(page->timer, 252.0f);
  EXPECT_EQ(page->supportBg->color, HomeKit::HexColor(UserPageUI::kLockedBg));
  ASSERT_TRUE(Tap(page->supportBtn));
  loop().RunFor(0.5);
  EXPECT_EQ(Count("POST", "/api/v1/blue/uSocial"), 1u);
  // Once the 300 s are over the like goes through (and the server takes it).
  Pass(50);
  EXPECT_TRUE(page->isCanSupport);
  EXPECT_EQ(page->supportBg->color, HomeKit::HexColor(UserPageUI::kUnlockedBg));
  ASSERT_TRUE(Tap(page->supportBtn));
  ASSERT_TRUE(loop().RunUntil([&] { return page->supportNumText->text == "17"; }, 10));  // 16 from the server, then +1
  EXPECT_EQ(Count("POST", "/api/v1/blue/uSocial"), 2u);
  Tap(page->backBtn);

  // The follows page: 3003 (following each other) and the new one (following).
  UserPageStore::myPageSelectedIndex = 0;
  UIManager::instance->ShowPage(UIPageType::MyPageUI);
  MyPageUI* my = MyPageUI::instance;
  ASSERT_NE(my, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return my->followFills >= 1 && my->fansFills >= 1; }, 10));
  auto rows = my->Rows(false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->followInfo.uid, SF::kFollowedRider);
  EXPECT_EQ(rows[0]->followFlag, MyPageItem::kDoubleWatched);
  EXPECT_EQ(rows[1]->followInfo.uid, uid);
  EXPECT_EQ(rows[1]->followFlag, MyPageItem::kWatched);
  EXPECT_TRUE(rows[1]->watched->gameObject()->activeSelf());
  // What the page shows is filled: the rows' names and captions, the tabs, the count.
  EXPECT_EQ(rows[0]->nameText->text, rows[0]->followInfo.name);
  EXPECT_FALSE(rows[0]->nameText->text.empty());
  for (engine::ui::Text* t : {rows[0]->onlineText, rows[0]->typeText, my->followTabText, my->fansTabText})
    EXPECT_FALSE(t->text.empty()) << t->gameObject()->name();
  EXPECT_FALSE(rows[1]->watched->gameObject()->GetComponentInChildren<engine::ui::Text>()->text.empty());
  EXPECT_NE(my->countText->text.find('2'), std::string::npos) << my->countText->text;
  EXPECT_TRUE(my->followTabBg->activeSelf());
  EXPECT_FALSE(my->fansTabBg->activeSelf());
  const size_t followsAsked = Count("GET", "/api/v2/match/follows"), fansAsked = Count("GET", "/api/v2/match/fans");
  const int fills = my->fansFills;

  // Unfollow after the confirm: only the fans list is asked again; the row shows "follow".
  ASSERT_TRUE(Tap(rows[1]->watched));
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(alert->gameObject()->activeInHierarchy());
  ASSERT_TRUE(Tap(alert->confirmBtn));
  ASSERT_TRUE(loop().RunUntil([&] { return my->fansFills == fills + 1; }, 10));
  loop().RunFor(0.5);
  EXPECT_EQ(SF::Follows(), (std::vector<int>{uid, -uid}));
  EXPECT_EQ(rows[1]->followFlag, MyPageItem::kUnwatched);
  EXPECT_TRUE(rows[1]->unwatched->gameObject()->activeSelf());
  EXPECT_EQ(Count("GET", "/api/v2/match/follows"), followsAsked);
  EXPECT_EQ(Count("GET", "/api/v2/match/fans"), fansAsked + 1);
}

TEST_F(SocialAppTest, AfterARideTheRiderEvaluatesAndAnswersTheSurveyWhichIsSentLaterWhenTheServerWasDown) {
  ResultStandIns(services.Http())->SetEvaluation(SF::EvaluationPattern().dump());
  SF::surveyOn = true;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 30; finish", kAlone);
  std::string surveyFile;
  opt.atResultPage = [&] {
    GameResultUI* result = CurrentResultPage();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(loop().RunUntil([&] { return result->evaluationObj->activeInHierarchy(); }, 10));
    // The invitation card asks the first question.
    EXPECT_TRUE(result->evaluationInvite->activeSelf());
    auto* invite = result->evaluationInvite->GetComponent<EvaluationInvite>();
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->questionText->text, "How was the ride?");
    EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/evaluations").back().query, "type=0&cid=-1&key=");  // a relax ride has no content id

    ASSERT_TRUE(Tap(result->evaluationBtn));
    EvaluationUI* page = EvaluationUI::instance;
    ASSERT_TRUE(page->gameObject()->activeInHierarchy());
    auto cards = page->Cards();
    ASSERT_EQ(cards.size(), 2u);
    cards[0]->toggles.stars[1]->SetIsOn(true);  // two stars
    cards[1]->toggles.satisfied[0]->SetIsOn(true);
    EXPECT_EQ(cards[0]->toggles.stars[1]->gameObject()->GetComponent<engine::ui::Image>()->sprite, "img_star_full");
    EXPECT_EQ(cards[0]->toggles.stars[2]->gameObject()->GetComponent<engine::ui::Image>()->sprite, "img_star_empty");
    // Two stars need a reason: the reasons of that answer show, the submit is refused.
    auto chips = page->Chips();
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0]->text->text, "Too hard");
    EXPECT_FALSE(page->submitReady);
    ASSERT_TRUE(Tap(page->submitBtn));
    loop().RunFor(1);
    EXPECT_TRUE(SF::Submits().empty());
    ASSERT_TRUE(Tap(chips[0]->button));
    EXPECT_TRUE(page->submitReady);
    ASSERT_TRUE(Tap(page->submitBtn));
    ASSERT_TRUE(loop().RunUntil([&] { return page->submits == 1; }, 10));
    EXPECT_FALSE(page->gameObject()->activeSelf());
    auto sent = SF::Submits();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["type"], 0);
    EXPECT_EQ(sent[0]["ecid"], 77);
    EXPECT_EQ(sent[0]["from"], 1);
    EXPECT_EQ(sent[0]["dimensions"][0]["evaluations"][1]["selected"], 1);
    EXPECT_EQ(sent[0]["dimensions"][0]["evaluations"][1]["comments"][0]["selected"], 1);
    EXPECT_EQ(sent[0]["dimensions"][1]["evaluations"][0]["selected"], 1);
    EXPECT_EQ(result->evaluationText->text, HistoryKit::Text("EvaluationState2"));

    // The survey, on this page or once the ride's record is accepted; the server is down.
    CSRCode& c = CSRCode::Get();
    ASSERT_TRUE(loop().RunUntil([&] { return !c.curResearchInfo.recordId.empty(); }, 20));
    if (!CSRUI::instance->gameObject()->activeSelf()) GameResultUI::hooks.showSurvey();
    CSRUI* survey = CSRUI::instance;
    ASSERT_TRUE(survey->gameObject()->activeSelf());
    EXPECT_EQ(survey->countdownText->text.back(), 's');  // counting down from 10 s
    SF::surveyDown = true;
    ASSERT_TRUE(Tap(survey->unsatisfiedBtns[0]));
    auto rows = survey->Rows();
    ASSERT_EQ(rows.size(), 3u);  // five options, two to a row
    EXPECT_FALSE(rows[2]->rightBtn->gameObject()->activeSelf());
    EXPECT_FALSE(survey->submitUsable);
    ASSERT_TRUE(Tap(rows[0]->leftBtn));
    EXPECT_TRUE(survey->submitUsable);
    ASSERT_TRUE(Tap(survey->submitBtn));
    surveyFile = c.curResearchInfo.filePath;
    ASSERT_TRUE(loop().RunUntil([&] { return c.curResearchInfo.pleaseType == 5; }, 10));
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_FALSE(surveyFile.empty());
  // The first home page tries ten times while the server is still down; the file stays.
  ASSERT_TRUE(loop().RunUntil([&] { return Count("POST", "/api/v1/survey/saveUserSurvey") == 1 + 10; }, 20));
  loop().RunFor(1);
  EXPECT_EQ(Count("POST", "/api/v1/survey/saveUserSurvey"), 1u + 10u);
  EXPECT_TRUE(std::filesystem::exists(surveyFile));
  EXPECT_TRUE(SF::Surveys().empty());
  // The next home page sends it (marked as a failed send) and removes the file.
  SF::surveyDown = false;
  UIManager::instance->DestoryPage(UIPageType::HomePage);
  UIManager::instance->ShowPage(UIPageType::HomePage);
  ASSERT_TRUE(loop().RunUntil([&] { return !std::filesystem::exists(surveyFile); }, 10));
  auto surveys = SF::Surveys();
  ASSERT_EQ(surveys.size(), 1u) << json(surveys).dump();
  EXPECT_EQ(surveys[0]["pleasedType"], 5);
  EXPECT_EQ(surveys[0]["ridingType"], 1);
  EXPECT_EQ(surveys[0]["ridingMode"], 1);
  EXPECT_EQ(surveys[0]["surveyContent"], "Too hard,");
  EXPECT_NE(surveys[0]["deviceArr"], "");
  EXPECT_EQ(surveys[0]["recordId"], "local-record");
  EXPECT_FALSE(std::filesystem::exists(surveyFile)) << [&] {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(surveyFile).parent_path()))
      names += e.path().string() + " ";
    return names;
  }();
}

TEST_F(SocialAppTest, TheTickerPlaysThreeRowsAndARouteRowOpensTheFreeRidePageOnItsRoute) {
  SignIn();
  BroadcastUI* ticker = BroadcastUI::instance;
  ASSERT_NE(ticker, nullptr);
  EXPECT_GE(ticker->cdTime, 1);
  EXPECT_LE(ticker->cdTime, 14);
  ASSERT_TRUE(loop().RunUntil([&] { return ticker->requests == 1; }, 20));
  EXPECT_GE(ticker->cdTime, 10);  // the next wait
  EXPECT_LE(ticker->cdTime, 14);
  ASSERT_TRUE(loop().RunUntil([&] { return !services.Http().RequestsTo("/api/v2/match/homepage/broadcastRankMsg").empty(); }, 20));
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/homepage/broadcastRankMsg").back().query, "type=0");
  ASSERT_TRUE(loop().RunUntil([&] { return ticker->rowsStarted == 3; }, 60));
  EXPECT_TRUE(ticker->panel->activeSelf());
  ASSERT_EQ(ticker->itemList.size(), 3u);
  EXPECT_EQ(ticker->itemList[0]->nickname->text, "Rider 3001");
  // The route row dates its feat, one of the last minutes, by its date and time.
  const int64_t fed = static_cast<int64_t>(ticker->itemList[0]->data.time);
  EXPECT_GT(fed, static_cast<int64_t>(std::time(nullptr)) - 3600);
  const std::string when = DateTime::FromUnixMillisecondsLocal(fed * 1000).ToString("MM.dd-HH:mm:ss");
  EXPECT_NE(ticker->itemList[0]->content->text.find(when), std::string::npos) << ticker->itemList[0]->content->text;
  EXPECT_NE(ticker->itemList[2]->content->text.find("99.7"), std::string::npos) << ticker->itemList[2]->content->text;
  EXPECT_EQ(ticker->itemList[2]->nickname->color, HomeKit::HexColor("#00FF06"));
  // Rows follow each other 130 units apart at 80 units a second (a frame's width of 800 in 10 s).
  for (size_t i = 0; i + 1 < ticker->rowStarts.size(); ++i) {
    const float w = ticker->itemList[i]->Width();
    EXPECT_NEAR(ticker->rowStarts[i + 1] - ticker->rowStarts[i], (w + 130) * 10 / 800, 0.1) << i;
  }
  // The panel goes once the last row has crossed; the next request comes 10 to 14 s later.
  const double lastStart = ticker->rowStarts.back();
  const float lastWidth = ticker->itemList[2]->Width();
  ASSERT_TRUE(loop().RunUntil([&] { return !ticker->inPlay; }, 60));
  EXPECT_FALSE(ticker->panel->activeSelf());
  EXPECT_NEAR(loop().UnscaledTime() - lastStart, 10 * (1.1 * lastWidth + 800) / 800, 0.2);
  const int before = ticker->requests;
  loop().RunFor(9.5);
  EXPECT_EQ(ticker->requests, before);
  ASSERT_TRUE(loop().RunUntil([&] { return ticker->rowsStarted == 4; }, 60));

  // A tap on the route row's text opens the free-ride page on route 2.
  BroadcastItem* row = nullptr;
  for (auto* r : ticker->itemList)
    if (r->gameObject()->activeSelf() && r->data.type == 5) row = r;
  ASSERT_NE(row, nullptr);
  row->OnContent();  // the row moves; the tap is the content button's action
  FreeRideUI* free = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* go = UIManager::instance->GetPage(UIPageType::FreeRide);
    free = go ? go->GetComponent<FreeRideUI>() : nullptr;
    return free && FreeRideUI::selectedItem && FreeRideUI::selectedItem->info && FreeRideUI::selectedItem->info->Lid() == "2";
  }, 10));
}

// A class row of the ticker opens that class's page in the library.
TEST_F(SocialAppTest, TheTickersClassRowOpensThatClass) {
  SignIn();
  BroadcastUI* ticker = BroadcastUI::instance;
  ASSERT_NE(ticker, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return ticker->rowsStarted >= 1 && !ticker->itemList.empty(); }, 60));
  BroadcastItem* row = ticker->itemList[0];
  // The row as the server sends a class's: type 1 and the class id.
  row->data.type = 1;
  row->data.cid = LocalLibraryFixture::kRecommendedClassId;
  row->data.status = 1;
  row->OnContent();
  const std::string detail = "/api/v2/match/workout/mclass/" + std::to_string(LocalLibraryFixture::kRecommendedClassId);
  ASSERT_TRUE(loop().RunUntil([&] { return !services.Http().RequestsTo(detail).empty(); }, 10));
  ASSERT_TRUE(loop().RunUntil([] {
    return WorkoutUI::Instance && WorkoutUI::Instance->workoutDetailPanel->gameObject()->activeInHierarchy();
  }, 10));
  EXPECT_EQ(WorkoutUI::Instance->titleText->text, "Easy spin");
  EXPECT_TRUE(WorkoutUI::Instance->jumpFromHomepage);
}

TEST_F(SocialAppTest, TheQuestionnaireSendsTheAnswersAndStoresTheServersValue) {
  SignIn();
  QuestionUI* page = QuestionUI::instance;
  ASSERT_NE(page, nullptr);
  int refreshed = 0;
  auto token = GameController::manager->tinyMsgHub.Subscribe<SettingsUIMessage>([&](const SettingsUIMessage&) { ++refreshed; });
  // The body-data page's ability dialog, on its test warning, leads into the questionnaire.
  SportsAbilityUI* ability = SportsAbilityUI::Ensure();
  ASSERT_NE(ability, nullptr);
  ability->Show(SportsAbilityUI::SportsTestWarn, {});
  ASSERT_TRUE(Tap(ability->testWarnButton));
  EXPECT_FALSE(ability->IsShown());
  EXPECT_TRUE(page->gameObject()->activeInHierarchy());
  EXPECT_TRUE(page->healthView->activeSelf());
  EXPECT_FALSE(page->nextBtn->gameObject()->activeSelf());
  ASSERT_TRUE(Tap(page->noneAppliesBtn));
  ASSERT_TRUE(loop().RunUntil([&] { return page->questionNum == 3; }, 10));
  EXPECT_EQ(page->headingText->text, HistoryKit::Text("EXERCISE ABILITY TEST") + "(1 /3)");
  ASSERT_EQ(page->Options().size(), 3u);
  EXPECT_EQ(page->Options()[1]->text->text, "B. Weekly");
  loop().RunFrames(2);
  EXPECT_FALSE(page->nextBtn->IsInteractable());  // nothing chosen yet
  const int picks[3] = {0, 1, 1};
  for (int q = 0; q < 3; ++q) {
    ASSERT_TRUE(Tap(page->Options()[static_cast<size_t>(picks[q])]->button));
    loop().RunFrames(2);
    ASSERT_TRUE(Tap(page->nextBtn));
    loop().RunFrames(2);
  }
  ASSERT_TRUE(loop().RunUntil([&] { return page->scoreView->activeSelf(); }, 10));
  auto answers = SF::AbilityAnswers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], json::parse(R"({"content":[1,2,2]})"));
  EXPECT_EQ(page->valueText->text, std::to_string(SF::kAbility) + "W");
  ASSERT_TRUE(Tap(page->confirmBtn));
  EXPECT_FALSE(page->gameObject()->activeSelf());
  EXPECT_EQ(GameController::manager->userInfo.spinAbility, SF::kAbility);
  EXPECT_EQ(refreshed, 1);
  GameController::manager->tinyMsgHub.Unsubscribe(token);
}

TEST_F(SocialAppTest, TheCommunityPageShowsTheSportsQrPictureAndSavesItWithoutOverwriting) {
  SignIn();
  ASSERT_TRUE(Tap(HomepageUI::instance->communityBtn));
  CommunityUI* page = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] {
    page = CommunityUI::instance;
    return page && page->qrImage->color == engine::Color::White() && !page->qrImage->sprite.empty();
  }, 10));
  EXPECT_EQ(page->qrCodeUrl, services.ApiBaseUrl() + "/pictures/qr/com-bike.png");
  // The customer-service pictures came with the boot configuration.
  auto* man = ContactCustomerManager::Instance();
  ASSERT_NE(man, nullptr);
  EXPECT_EQ(man->PictureFor(ConnectMode::Rower), services.ApiBaseUrl() + "/pictures/qr/ser-boat.png");
  // Two saves in one second: two pictures in the album, the first kept.
  engine::SimPermissions::SetGranted("android.permission.READ_EXTERNAL_STORAGE", true);
  ASSERT_TRUE(Tap(page->saveBtn));
  ASSERT_TRUE(Tap(page->saveBtn));
  const auto album = std::filesystem::path(engine::Paths::PersistentDataPath()) / "Gallery";
  auto pictures = [&] {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(album, ec); !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
      n += it->is_regular_file() && it->path().extension() == ".png";
    return n;
  };
  ASSERT_TRUE(loop().RunUntil([&] { return pictures() == 2u; }, 10));
  Tap(page->backBtn);
  EXPECT_FALSE(page->gameObject()->activeSelf());
}

// The home page's picture viewer: the picture behind the busy overlay at its own shape; a
// picture that does not come still takes the overlay away.
TEST_F(SocialAppTest, TheHomePagesPictureViewerDownloadsThePictureAndAFailureTakesTheOverlayAway) {
  SignIn();
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  auto* viewer = home->showDetialUI->GetComponent<ShowDetailImage>();
  ASSERT_NE(viewer, nullptr);
  auto* gc = GameController::manager;
  ShowDetailImageMessage m;
  m.key = services.ApiBaseUrl() + "/pictures/riding.png";
  HomeKit::Publish(m);
  EXPECT_TRUE(viewer->gameObject()->activeInHierarchy());
  EXPECT_EQ(viewer->url, m.key);
  ASSERT_TRUE(loop().RunUntil([&] { return !viewer->downloading; }, 10));
  EXPECT_FALSE(gc->loadingUI->Visible());
  EXPECT_FALSE(viewer->img->sprite.empty());
  EXPECT_NEAR(viewer->aspectRatio, 16.0f / 9.0f, 1e-3);
  ASSERT_TRUE(Tap(viewer->closeBtn));
  EXPECT_FALSE(viewer->gameObject()->activeSelf());
  m.key = services.ApiBaseUrl() + "/pictures/missing.png";
  HomeKit::Publish(m);
  ASSERT_TRUE(loop().RunUntil([&] { return !viewer->downloading; }, 10));
  EXPECT_FALSE(gc->loadingUI->Visible());
  EXPECT_TRUE(viewer->img->sprite.empty());
}

// The customer-service tab of the settings page: its save puts the picture in the album.
TEST_F(SocialAppTest, TheSettingsPagesCustomerServiceTabSavesItsPictureToTheAlbum) {
  SignIn();
  SettingsUI* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  loop().RunFrames(2);
  ASSERT_GE(settings->togglesList.size(), 3u);
  ASSERT_TRUE(settings->togglesList[2]->Click());
  auto* tab = settings->pagesList[2]->GetComponent<ContactCustomerUI>();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return tab->gameObject()->activeInHierarchy() && !tab->qrImage->sprite.empty(); }, 10));
  engine::SimPermissions::SetGranted("android.permission.READ_EXTERNAL_STORAGE", true);
  ASSERT_TRUE(loop().RunUntil([&] { return settings->saveBtn->interactable(); }, 5));
  ASSERT_TRUE(Tap(settings->saveBtn));
  const auto album = std::filesystem::path(engine::Paths::PersistentDataPath()) / "Gallery";
  ASSERT_TRUE(loop().RunUntil([&] {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(album, ec); !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
      n += it->is_regular_file() && it->path().extension() == ".png";
    return n == 1;
  }, 10));
}

// A stored ride with an evaluation: its page shows the evaluation button, which opens the
// evaluation page.
TEST_F(SocialAppTest, AStoredRidesPageShowsItsEvaluationButtonWhichOpensTheEvaluation) {
  ResultStandIns(services.Http())->SetEvaluation(SF::EvaluationPattern().dump());
  LocalHistory* history = HistoryStandIns(services.Http());
  ASSERT_NE(history, nullptr);
  const std::string key = history->AddStoredRide({{"name", "Evaluated ride"}, {"totalDistance", 12000}, {"time", 1800},
                                                  {"cal", 200}, {"elevation", 50}, {"startRidingTime", int64_t{1719824700000}},
                                                  {"TSS", 20}, {"IF", 0.6}, {"type", 12}, {"evaluation", {{"is_show", 1}}}});
  SignIn();
  ASSERT_TRUE(Tap(HomepageUI::instance->recordBtn));
  loop().RunFrames(2);
  auto* go = UIManager::instance->GetPage(UIPageType::Activities);
  auto* activity = go ? go->GetComponent<MyActivityUI>() : nullptr;
  ASSERT_NE(activity, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return !activity->Rows(activity->recordItemParent).empty(); }, 10));
  auto rows = activity->Rows(activity->recordItemParent);
  ASSERT_EQ(rows[0]->jumpKey, key);
  ASSERT_TRUE(rows[0]->jumpBtn->Click());
  GameResultUIForRec* detail = activity->gameResult;
  ASSERT_TRUE(loop().RunUntil([&] { return detail->gameObject()->activeInHierarchy(); }, 10));
  EvaluationBtn* btn = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* at = detail->normalResultObj->Find("EvaluationBtn");
    btn = at ? at->GetComponent<EvaluationBtn>() : nullptr;
    return btn && btn->gameObject()->activeInHierarchy();
  }, 10));
  EXPECT_TRUE(btn->isShow());
  EXPECT_EQ(btn->text->text, HistoryKit::Text(btn->evaluationSuccess ? "EvaluationState2" : "EvaluationState1"));
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/evaluations").back().query, "type=0&cid=0&key=" + key);
  ASSERT_TRUE(Tap(btn->button));
  EvaluationUI* page = EvaluationUI::instance;
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->gameObject()->activeInHierarchy());
  EXPECT_EQ(EvaluationManager::Instance()->from, 3);
}

// A stored free-rowing record with an evaluation: the rower's record view shows the evaluation
// button, which opens the evaluation page; a record without one shows none.
TEST_F(SocialAppTest, AStoredFreeRowingRecordShowsItsEvaluationButton) {
  ResultStandIns(services.Http())->SetEvaluation(SF::EvaluationPattern().dump());
  LocalRowing* rowing = RowingStandIns(services.Http());
  ASSERT_NE(rowing, nullptr);
  rowing->AddRecord({{"key", "row-plain"}, {"name", "Morning row"}, {"type", 201}, {"distance", 1000}, {"time", 300},
                     {"totalStroke", 100}, {"avgStroke", 22}, {"calorie", 30}, {"startTime", int64_t{1719824700000}},
                     {"avgPower", 120}, {"maxPower", 200}, {"uploadStatus", true}});
  rowing->AddRecord({{"key", "row-eval"}, {"name", "Evening row"}, {"type", 201}, {"distance", 2000}, {"time", 600},
                     {"totalStroke", 200}, {"avgStroke", 24}, {"calorie", 60}, {"startTime", int64_t{1719911100000}},
                     {"avgPower", 150}, {"maxPower", 260}, {"uploadStatus", true}, {"evaluation", {{"is_show", 1}}}});
  SignIn("signin; connect");
  ASSERT_NE(BLEBridge::manager, nullptr);
  BLEBridge::manager->SetMode(ConnectMode::Rower);
  loop().RunFrames(2);
  ASSERT_TRUE(Tap(HomepageUI::instance->recordBtn));
  loop().RunFrames(2);
  auto* go = UIManager::instance->GetPage(UIPageType::Activities);
  auto* activity = go ? go->GetComponent<MyActivityUI>() : nullptr;
  ASSERT_NE(activity, nullptr);
  auto row = [&](const std::string& key) -> UploadFitItemRower* {
    for (int i = 0; i < activity->recordItemParent->ChildCount(); ++i)
      if (auto* r = activity->recordItemParent->Child(i)->GetComponent<UploadFitItemRower>(); r && r->data.key == key)
        return r;
    return nullptr;
  };
  ASSERT_TRUE(loop().RunUntil([&] { return row("row-eval") && row("row-plain"); }, 10));
  auto* view = activity->gameObject()->Find("RowerRecordDetailUI");
  ASSERT_NE(view, nullptr);
  auto button = [&]() -> EvaluationBtn* {
    auto* at = view->Find("EvaluationBtn");
    return at ? at->GetComponent<EvaluationBtn>() : nullptr;
  };
  ASSERT_TRUE(Tap(row("row-eval")->jumpBtn));
  ASSERT_TRUE(loop().RunUntil([&] { return button() && button()->gameObject()->activeInHierarchy(); }, 10));
  EvaluationBtn* btn = button();
  EXPECT_TRUE(btn->isShow());
  EXPECT_FALSE(view->GetComponent<FreeRowResultUI>()->evaluationBtn->gameObject()->activeSelf());
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/evaluations").back().query, "type=0&cid=0&key=row-eval");
  ASSERT_TRUE(Tap(btn->button));
  EvaluationUI* page = EvaluationUI::instance;
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->gameObject()->activeInHierarchy());
  EXPECT_EQ(EvaluationManager::Instance()->from, 3);
  page->gameObject()->SetActive(false);

  // Back to the list, then the record without an evaluation: no button.
  ASSERT_TRUE(Tap(activity->backBtn));
  loop().RunFrames(1);
  EXPECT_FALSE(btn->gameObject()->activeSelf());
  const size_t asked = services.Http().RequestsTo("/api/v2/match/evaluations").size();
  ASSERT_TRUE(loop().RunUntil([&] { return row("row-plain") != nullptr; }, 10));
  ASSERT_TRUE(Tap(row("row-plain")->jumpBtn));
  loop().RunFor(1);
  EXPECT_TRUE(view->activeSelf());
  EXPECT_FALSE(btn->gameObject()->activeSelf());
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/evaluations").size(), asked);
}

}  // namespace
}  // namespace quorin::app
