// The activity pages against the local campaign server: the rules of the join button, the list
// scroll, the banner carousel's advance, wrap, swipes and tap guard, the activity page's detail
// and enrolment, and the task centre's rows, tabs, prize buttons, bubble and failure dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/plugins/permission/SimPermissions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/storage/Paths.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/pictures/PictureHolder.h"
#include "net/http/HttpTestSupport.h"
#include "rewards/activity/ActivityBanner.h"
#include "rewards/activity/ActivityKit.h"
#include "rewards/activity/ActivityRewardRecord.h"
#include "rewards/activity/UserActivityBroadcastUI.h"
#include "rewards/activity/UserActivityUI.h"
#include "rewards/tasks/UserTaskCenterUI.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "services/PermissionUtils.h"
#include "services/PermissionsState.h"
#include "settings/SettingsMessages.h"
#include "local/servers/CampaignServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using CS = quorin::testing::CampaignServer;
namespace K = ActivityKit;

TEST(ActivityRulesTest, JoinScrollSectionsSlidersAndNames) {
  const int64_t now = 1'800'000'000, day = 86400;
  struct Join {
    const char* what;
    int stage, status;
    int64_t endAt;
    bool can;
  } joins[] = {
      {"running, not enrolled", 1, -1, now + day, true},
      {"ended four days ago, enrolled", 2, 0, now - 4 * day, true},
      {"ended four days ago, not enrolled", 2, -1, now - 4 * day, false},
      {"ended six days ago, enrolled", 2, 0, now - 6 * day, false},
      {"ended exactly five days ago", 2, 0, now - 5 * day, false},
  };
  for (const auto& j : joins) {
    ActivityDetail d;
    d.stage = j.stage;
    d.status = j.status;
    d.end_at = j.endAt;
    EXPECT_EQ(UserActivityUI::CanJoin(d, now), j.can) << j.what;
  }
  EXPECT_FLOAT_EQ(UserActivityUI::ScrollFor(10, 20), 0.5f);
  EXPECT_FLOAT_EQ(UserActivityUI::ScrollFor(12, 20), 0);
  EXPECT_FLOAT_EQ(UserActivityUI::ScrollFor(7, 20), 1);
  EXPECT_FLOAT_EQ(UserActivityUI::ScrollFor(-1, 20), 1);
  EXPECT_DOUBLE_EQ(ActivityBanner::SectionValue(3), 0.5);
  EXPECT_DOUBLE_EQ(ActivityBanner::SectionValue(4), 0.333);
  EXPECT_DOUBLE_EQ(ActivityBanner::SectionValue(7), 0.167);
  EXPECT_FLOAT_EQ(TaskChildItem::SliderValue(7, 5), 1);
  EXPECT_FLOAT_EQ(TaskChildItem::SliderValue(1, 3), 0.333f);
  EXPECT_FLOAT_EQ(TaskChildItem::SliderValue(0, 0), 0);
  EXPECT_FLOAT_EQ(TaskChildItem::SliderValue(4, 0), 0);
  EXPECT_FLOAT_EQ(ActivityRewardRecord::ScrollAfterMore(20, 40), 0.5f);
  EXPECT_FLOAT_EQ(ActivityRewardRecord::ScrollAfterMore(20, 20), 0);
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 4;
  t.tm_yday = 143;
  t.tm_hour = 9;
  t.tm_min = 37;
  t.tm_sec = 25;
  EXPECT_EQ(ActivityRewardRecordDetail::PhotoName(t), "2024514493725.png");
}

class ActivityPagesTest : public http_test::HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    data = std::make_unique<quorin::testing::TempDataDir>();
    campaigns = std::make_unique<CS>(api, [](const std::string& t) { return t == "rider-token"; });
    UserActivityMan::hooks.token = [] { return std::string("rider-token"); };
    UserActivityMan::hooks.serverTimeMs = [] { return static_cast<int64_t>(std::time(nullptr)) * 1000; };
    ActivityBanner::localTimeMs = [this] { return clockMs; };
    UserActivityMan::Install();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    uam = UserActivityMan::Instance();
    ASSERT_NE(uam, nullptr);
    canvas = engine::GameObject::Create("Canvas");
    gc->infoConfirmAlert = InfoConfirmAlert::Create(canvas.get());
  }
  void TearDown() override {
    canvas.reset();
    root.reset();
    ManagerSlots::Uninstall(UserActivityMan::kSlot);
    UserActivityMan::hooks = {};
    ActivityBanner::localTimeMs = nullptr;
    // The server's handlers reach into the stand-in: no request may still be in one when it goes.
    api.Stop();
    campaigns.reset();
    data.reset();
    HttpTest::TearDown();
  }
  template <typename T>
  T* Row(engine::GameObject* container, int i) {
    return i < container->ChildCount() ? container->Child(i)->GetComponent<T>() : nullptr;
  }
  std::unique_ptr<quorin::testing::TempDataDir> data;
  std::unique_ptr<CS> campaigns;
  std::shared_ptr<engine::GameObject> root, canvas;
  GameController* gc = nullptr;
  UserActivityMan* uam = nullptr;
  int64_t clockMs = 1'800'000'000'000;
};

TEST_F(ActivityPagesTest, CarouselAdvancesWrapsSwipesAndGuardsTaps) {
  auto* banner = ActivityBanner::Build(canvas.get());
  uam->bannerItemList = {{41, "", 0, false}};
  banner->init();
  EXPECT_FALSE(banner->TimerRunning());
  uam->bannerItemList = {{41, "", 0, false}, {42, "", 1, false}, {43, "", 1, true}};
  banner->init();
  ASSERT_TRUE(banner->TimerRunning());
  EXPECT_DOUBLE_EQ(banner->mSectionValue, 0.5);
  loop().RunFor(3.05);
  EXPECT_EQ(banner->index, 1);
  EXPECT_FLOAT_EQ(banner->mTargetValue, 0.5f);
  loop().RunFor(1.0);
  EXPECT_FLOAT_EQ(banner->scrollbarValue, 0.5f);
  EXPECT_FALSE(banner->mNeedMove);
  EXPECT_EQ(uam->bannerSelectIndex, 1);
  // The timer counts from the end of the move: the next advance comes 3 s after it.
  loop().RunFor(3.0);
  EXPECT_EQ(banner->index, 2);
  loop().RunFor(4.0);
  // After the last banner the strip jumps back to the first without a move.
  EXPECT_EQ(banner->index, 0);
  EXPECT_FLOAT_EQ(banner->scrollbarValue, 0);
  EXPECT_NEAR(banner->mTargetValue, 1.0f, 1e-6);
  // A tap right after the wrap opens the first banner's activity page.
  banner->OnPointerDown();
  banner->OnPointerUp();
  EXPECT_EQ(uam->currentActivityId, 41);
  EXPECT_EQ(uam->toUserActivityType, 0);
  EXPECT_FALSE(uam->toTaskCenterFromBanner);
  // The same banner again within the second: ignored.
  uam->toUserActivityType = 9;
  clockMs += 500;
  banner->OnPointerDown();
  banner->OnPointerUp();
  EXPECT_EQ(uam->toUserActivityType, 9);
  // A swipe of more than a quarter banner to the left moves on; the running banner with
  // status 1 opens the task centre at once when tapped.
  banner->init();
  banner->OnPointerDown();
  banner->Drag(0.2f);
  banner->OnPointerUp();
  EXPECT_EQ(banner->index, 1);
  loop().RunFor(1.0);
  banner->OnPointerDown();
  banner->OnPointerUp();
  EXPECT_EQ(uam->currentActivityId, 42);
  EXPECT_TRUE(uam->toTaskCenterFromBanner);
  // A partial swipe back is no tap and moves nothing.
  uam->toTaskCenterFromBanner = false;
  banner->OnPointerDown();
  banner->Drag(0.45f);
  banner->OnPointerUp();
  EXPECT_EQ(banner->index, 1);
  EXPECT_FALSE(uam->toTaskCenterFromBanner);
  // An ended banner opens the activity page even with status 1.
  banner->OnPointerDown();
  banner->Drag(0.8f);
  banner->OnPointerUp();
  loop().RunFor(1.0);
  banner->OnPointerDown();
  banner->OnPointerUp();
  EXPECT_EQ(uam->currentActivityId, 43);
  EXPECT_FALSE(uam->toTaskCenterFromBanner);
}

TEST_F(ActivityPagesTest, ContainerHidesWithoutBannersAndMarksTheFirstDot) {
  auto* block = ActivityBannerContanier::Build(canvas.get());
  ASSERT_TRUE(Wait([&] { return block->loads == 1; }));
  EXPECT_TRUE(block->container->activeSelf());
  EXPECT_EQ(block->dots->dotContainer->ChildCount(), 2);
  loop().RunFrames(1);
  EXPECT_EQ(block->dots->SelectedDot(), 0);
  // Shown again while the carousel stands on the second banner: the first dot is marked until
  // the next page change.
  block->banner->Next(false);
  loop().RunFrames(1);
  EXPECT_EQ(block->dots->SelectedDot(), 1);
  block->dots->gameObject()->SetActive(false);
  block->dots->gameObject()->SetActive(true);
  loop().RunFrames(1);
  EXPECT_EQ(block->dots->SelectedDot(), 0);
  EXPECT_EQ(block->banner->index, 1);
  api.FailNext("/api/v2/match/activity/banner", quorin::testing::LocalHttpServer::Reply::Status(500));
  gc->tinyMsgHub.Publish(HomepageUIMessage{});
  ASSERT_TRUE(Wait([&] { return block->loads == 2; }));
  EXPECT_FALSE(block->container->activeSelf());
}

TEST_F(ActivityPagesTest, ActivityPageShowsTheDetailAndEnrols) {
  auto* page = UserActivityUI::Build(canvas.get());
  page->gameObject()->SetActive(true);
  ASSERT_TRUE(Wait([&] { return page->titleText->text == "Ride into spring"; }));
  EXPECT_EQ(uam->currentActivityId, CS::kActivity);
  EXPECT_EQ(page->activityList->ChildCount(), 2);
  EXPECT_TRUE(page->prizeContainer->activeSelf());
  EXPECT_TRUE(page->prizeSplite->activeSelf());
  EXPECT_FALSE(page->stateObject->activeSelf());
  ASSERT_EQ(page->prizeList->ChildCount(), 2);
  EXPECT_TRUE(Row<ActivityChildGiftItem>(page->prizeList, 0)->label->activeSelf());
  EXPECT_FALSE(Row<ActivityChildGiftItem>(page->prizeList, 1)->label->activeSelf());  // "from" only spaces
  EXPECT_EQ(page->joinText->text, K::Text("UserActivityApplyNow"));
  EXPECT_TRUE(page->joinButton->IsInteractable());

  ASSERT_TRUE(page->joinButton->Click());
  ASSERT_TRUE(Wait([&] { return page->joinText->text == K::Text("UserActivityApplyAlready"); }));
  EXPECT_TRUE(campaigns->Snapshot().enrolled);
  EXPECT_EQ(api.RequestsTo("/api/v2/match/activity/9001").size(), 1u);  // no second detail

  // The ended activity (four days ago, enrolled): marked ended, its button still usable.
  auto* ended = Row<ActivityChildItem>(page->activityList, 1);
  ASSERT_TRUE(ended->button->Click());
  ASSERT_TRUE(Wait([&] { return page->titleText->text == "The winter cup"; }));
  EXPECT_TRUE(page->stateObject->activeSelf());
  EXPECT_TRUE(page->joinButton->IsInteractable());
  loop().RunFrames(1);
  EXPECT_TRUE(ended->coverImage->gameObject()->activeSelf());
  EXPECT_FALSE(Row<ActivityChildItem>(page->activityList, 0)->coverImage->gameObject()->activeSelf());
}

// The task centre of a rider who enrolled and rode seven workouts: week 1's five rides are done
// (their reward waits), its free ride is not, so neither week's prize nor the grand prize can be
// drawn; once a free ride and a ride climbing 520 m followed, both weeks and the grand prize can.
TEST_F(ActivityPagesTest, TaskCentreRowsTabsPrizesAndFailures) {
  campaigns->Edit([](CS::State& s) { s.enrolled = true; });
  std::vector<nlohmann::json> rides(7, {{"type", 15}, {"totalDistance", 8000}, {"elevation", 40}});
  campaigns->SetRides([rides](uint32_t) { return rides; });
  uam->currentActivityId = CS::kActivity;
  uam->currentGroupId = 999;  // gone: the first group is taken
  uam->currentGroupIndex = 1;
  uam->toTaskCenterFromBanner = true;  // the detail is fetched first
  auto* page = UserTaskCenterUI::Build(canvas.get());
  page->gameObject()->SetActive(true);
  ASSERT_TRUE(Wait([&] { return page->loadsCompleted == 1; }));
  EXPECT_EQ(page->titleText->text, "Spring Festival");
  EXPECT_EQ(uam->currentGroupId, CS::kGroupOne);
  EXPECT_EQ(uam->currentGroupIndex, 0);
  ASSERT_EQ(page->tabContainer->ChildCount(), 2);
  ASSERT_EQ(page->rowContainer->ChildCount(), 2);
  auto* ride = Row<TaskChildItem>(page->rowContainer, 0);
  auto* reward = Row<TaskChildItem>(page->rowContainer, 1);
  EXPECT_TRUE(ride->taskButton->gameObject()->activeSelf());
  EXPECT_EQ(ride->rateText->text, K::Text("UserActivityTaskRate", {0, 1}));
  EXPECT_EQ(ride->taskButtonText->color, ride->taskTextColors[0]);
  EXPECT_TRUE(ride->separator->activeSelf());
  EXPECT_FALSE(reward->separator->activeSelf());
  EXPECT_EQ(reward->rateText->text, K::Text("UserActivityTaskRate", {5, 5}));  // 7 of 5
  EXPECT_FLOAT_EQ(reward->slider->value(), 1);
  EXPECT_TRUE(reward->collectButton->gameObject()->activeSelf());
  // The group prize waits for its tasks, the grand prize for both weeks.
  EXPECT_FALSE(page->groupPrizeButton->IsInteractable());
  EXPECT_EQ(page->groupPrizeText->text, "Draw Week 1");
  EXPECT_FALSE(page->bigPrizeButton->IsInteractable());
  EXPECT_EQ(page->bigPrizeText->text, "Draw the grand prize");
  EXPECT_TRUE(page->bigPrizeStrip->activeSelf());
  EXPECT_TRUE(page->progress->layouts[1]->activeSelf());

  // The reward bubble: open, close on the same icon, move to another.
  ASSERT_TRUE(ride->rewardIcon->Click());
  EXPECT_TRUE(page->popAlert->activeSelf());
  EXPECT_EQ(page->popText->text, "Badge");
  ASSERT_TRUE(ride->rewardIcon->Click());
  EXPECT_FALSE(page->popAlert->activeSelf());
  ASSERT_TRUE(ride->rewardIcon->Click());
  ASSERT_TRUE(reward->rewardIcon->Click());
  EXPECT_EQ(page->popIndex, 1);
  EXPECT_EQ(page->popText->text, "Festival Jersey");
  page->OnTouch("PopAlert");
  EXPECT_TRUE(page->popAlert->activeSelf());
  page->OnTouch("bg");
  EXPECT_FALSE(page->popAlert->activeSelf());

  // The second group: its task waits for the first group, and the climbing of the rides before
  // week 1 was done does not count.
  ASSERT_TRUE(Row<TaskDateItem>(page->tabContainer, 1)->button->Click());
  EXPECT_EQ(uam->currentGroupId, CS::kGroupTwo);
  auto* locked = Row<TaskChildItem>(page->rowContainer, 0);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(page->rowContainer->ChildCount(), 1);
  EXPECT_EQ(locked->taskButtonText->color, locked->taskTextColors[1]);
  EXPECT_EQ(locked->rateText->text, K::Text("UserActivityTaskRate", {0, CS::kMetresToClimb}));
  EXPECT_EQ(page->groupPrizeText->text, K::Text("TaskCenterLotteryButtonTip"));
  EXPECT_FALSE(page->groupPrizeButton->IsInteractable());
  loop().RunFrames(1);
  EXPECT_TRUE(Row<TaskDateItem>(page->tabContainer, 1)->coverImage->activeSelf());
  EXPECT_FALSE(Row<TaskDateItem>(page->tabContainer, 0)->coverImage->activeSelf());

  // A free ride ends week 1, a climb of 520 m after it week 2: the page, reloaded, offers the
  // week's prize and the grand prize.
  rides.push_back({{"type", 12}, {"totalDistance", 5000}, {"elevation", 10}});
  rides.push_back({{"type", 15}, {"totalDistance", 30000}, {"elevation", 520}});
  campaigns->SetRides([rides](uint32_t) { return rides; });
  gc->tinyMsgHub.Publish(RefreshActivity{});
  ASSERT_TRUE(Wait([&] { return page->loadsCompleted == 2; }));
  EXPECT_TRUE(locked->doneMark->activeSelf());
  EXPECT_TRUE(page->groupPrizeButton->IsInteractable());
  EXPECT_TRUE(page->bigPrizeButton->IsInteractable());

  // A lost draw shows the draw dialog and reloads; the drawn prize reads complete, and is not
  // drawn again.
  campaigns->Edit([](CS::State& s) { s.bigPrizeWins = false; });
  ASSERT_TRUE(page->bigPrizeButton->Click());
  ASSERT_TRUE(Wait([&] { return page->loadsCompleted == 3; }));
  EXPECT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, K::Text("TaskCenterLotteryFailContent"));
  EXPECT_FALSE(page->awardAnim->gameObject()->activeSelf());
  EXPECT_FALSE(page->bigPrizeButton->IsInteractable());
  EXPECT_EQ(page->bigPrizeText->text, K::Text("TaskCenterLotteryButtonComplete"));
  EXPECT_EQ(campaigns->Snapshot().drawn.count(CS::kGrandPrize), 1u);

  // Refresh: once, then the cooldown holds for 3 s.
  const size_t missions = api.RequestsTo("/api/v2/match/activity/9001/mission").size();
  ASSERT_TRUE(page->refreshButton->Click());
  ASSERT_TRUE(page->refreshButton->Click());
  ASSERT_TRUE(Wait([&] { return page->loadsCompleted == 4; }));
  EXPECT_EQ(api.RequestsTo("/api/v2/match/activity/9001/mission").size(), missions + 1);
  EXPECT_FALSE(page->canClickRefresh);
  loop().RunFor(3.1);
  EXPECT_TRUE(page->canClickRefresh);

  // A failed mission request empties the tabs and rows and stops before the strip.
  api.FailNext("/api/v2/match/activity/9001/mission", quorin::testing::LocalHttpServer::Reply::Status(500));
  ASSERT_TRUE(page->refreshButton->Click());
  ASSERT_TRUE(Wait([&] { return page->tabContainer->ChildCount() == 0 && page->rowContainer->ChildCount() == 0; }));
  EXPECT_EQ(page->loadsCompleted, 4);
  EXPECT_TRUE(page->bigPrizeStrip->activeSelf());
}

// The bubble of a reward icon closes on a single finger anywhere but on an icon; a tap on
// another icon moves it there instead.
TEST_F(ActivityPagesTest, RewardBubbleClosesOnATapElsewhere) {
  namespace ui = engine::ui;
  canvas->AddComponent<ui::Canvas>();
  campaigns->Edit([](CS::State& s) { s.enrolled = true; });
  uam->currentActivityId = CS::kActivity;
  auto* page = UserTaskCenterUI::Build(canvas.get());
  page->gameObject()->SetActive(true);
  ASSERT_TRUE(Wait([&] { return page->loadsCompleted == 1 && page->rowContainer->ChildCount() == 2; }));
  loop().RunFrames(1);
  auto* ride = Row<TaskChildItem>(page->rowContainer, 0);
  auto* reward = Row<TaskChildItem>(page->rowContainer, 1);

  // A tap on an icon opens the bubble, and the next frame keeps it.
  ASSERT_TRUE(ui::EventSystem::Click(ride->rewardIcon->gameObject())) << ui::EventSystem::WhyNotClickable(ride->rewardIcon->gameObject());
  loop().RunFrames(2);
  EXPECT_TRUE(page->popAlert->activeSelf());
  EXPECT_EQ(page->popIndex, 0);
  // A tap on the other icon moves it.
  ASSERT_TRUE(ui::EventSystem::Click(reward->rewardIcon->gameObject()));
  loop().RunFrames(2);
  EXPECT_TRUE(page->popAlert->activeSelf());
  EXPECT_EQ(page->popIndex, 1);
  EXPECT_EQ(page->popText->text, "Festival Jersey");

  // Two fingers leave it; one finger on the page's background closes it.
  ui::Input::TouchBegan(0, {20, 20});
  ui::Input::TouchBegan(1, {40, 20});
  loop().RunFrames(1);
  EXPECT_TRUE(page->popAlert->activeSelf());
  ui::Input::TouchEnded(0, {20, 20});
  ui::Input::TouchEnded(1, {40, 20});
  loop().RunFrames(2);
  ui::Input::TouchBegan(0, {20, 20});
  loop().RunFrames(1);
  EXPECT_FALSE(page->popAlert->activeSelf());
  EXPECT_EQ(page->popIndex, -1);
  ui::Input::TouchEnded(0, {20, 20});
  loop().RunFrames(1);

  // The pointer counts as one finger: a click beside the icons closes a reopened bubble.
  ASSERT_TRUE(ui::EventSystem::Click(ride->rewardIcon->gameObject()));
  loop().RunFrames(1);
  ASSERT_TRUE(page->popAlert->activeSelf());
  ui::EventSystem::ClickAt({20, 1060});
  loop().RunFrames(1);
  EXPECT_FALSE(page->popAlert->activeSelf());
  ui::Input::Reset();
}

// The award pop-up's streaks: a wave on the first shown frame and every 1.2 s, each clone
// moving to the middle at 100 units a second, opaque halfway and gone at the end; hiding the
// pop-up removes them.
TEST_F(ActivityPagesTest, AwardPopUpSendsStreakWaves) {
  auto* anim = UserActivityAwardAnim::Build(canvas.get());
  ASSERT_EQ(anim->leftRects.size(), 3u);
  ASSERT_NE(anim->content, nullptr);
  EXPECT_FALSE(anim->leftRects[0]->gameObject()->activeInHierarchy());  // the templates stay hidden
  Award award;
  award.name = "Festival Jersey";
  anim->InitAwardInfo(award, 2);
  anim->Show();
  loop().RunFrames(1);
  ASSERT_EQ(anim->content->ChildCount(), 3);
  std::shared_ptr<engine::GameObject> first = anim->content->Child(0)->Handle().lock();
  auto* clone = first->GetComponent<engine::ui::Image>();
  const float startX = engine::ui::RectTransform::Of(anim->leftRects[0]->gameObject())->anchoredPosition().x;
  const float startY = engine::ui::RectTransform::Of(anim->leftRects[0]->gameObject())->anchoredPosition().y;
  const double travel = std::abs(startX) / anim->moveTime;
  EXPECT_NEAR(clone->color.a, 0, 0.05);
  loop().RunFor(1.25);
  EXPECT_EQ(anim->content->ChildCount(), 6);  // the second wave
  loop().RunFor(travel / 2 - 1.25);
  auto* rt = engine::ui::RectTransform::Of(first.get());
  EXPECT_NEAR(rt->anchoredPosition().x, startX / 2, 15);
  EXPECT_FLOAT_EQ(rt->anchoredPosition().y, startY);
  EXPECT_NEAR(clone->color.a, 1, 0.05);
  loop().RunFor(travel / 2 + 0.1);
  EXPECT_TRUE(first->destroyed() || first->parent() != anim->content);
  EXPECT_GT(anim->content->ChildCount(), 0);
  // Hidden: no clone is left and the next showing starts a wave at once.
  anim->Hide();
  loop().RunFrames(1);
  EXPECT_EQ(anim->content->ChildCount(), 0);
  anim->Show();
  loop().RunFrames(1);
  EXPECT_EQ(anim->content->ChildCount(), 3);
}

TEST_F(ActivityPagesTest, ProgressBarLayoutsByGroupCount) {
  auto* bar = TaskProgressUI::Build(canvas.get());
  auto groups = [](std::vector<int> statuses) {
    std::vector<GroupInfo> out;
    for (int s : statuses) {
      GroupInfo g;
      g.status = s;
      out.push_back(g);
    }
    return out;
  };
  bar->InitUI(groups({1, 0, 0}));
  EXPECT_TRUE(bar->layouts[2]->activeSelf());
  EXPECT_FALSE(bar->layouts[0]->activeSelf());
  EXPECT_EQ(bar->images[2][0]->sprite, bar->spriteN[1][1]);
  EXPECT_EQ(bar->images[2][1]->sprite, bar->spriteN[1][2]);
  EXPECT_EQ(bar->images[2][2]->sprite, bar->spriteN[1][2]);
  EXPECT_EQ(bar->states[2][0]->sprite, bar->stateSprites[1]);
  EXPECT_EQ(bar->states[2][1]->sprite, bar->stateSprites[0]);
  bar->InitUI(groups({0, 0, 0, 0, 3}));
  EXPECT_TRUE(bar->layouts[4]->activeSelf());
  EXPECT_EQ(bar->progressTransform->ChildCount(), 5);
  EXPECT_FALSE(bar->maskObject->activeSelf());
  bar->InitUI(groups({0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(bar->maskObject->activeSelf());
  ASSERT_TRUE(bar->onEndDrag);
  bar->InitUI({});
  for (auto* l : bar->layouts) EXPECT_FALSE(l->activeSelf());
  loop().RunFrames(1);
  EXPECT_EQ(bar->progressTransform->ChildCount(), 0);
}

TEST_F(ActivityPagesTest, TickerPlaysEachAwardOnceThenWaits) {
  auto travel = UserActivityBroadcastUI::Travel(200, 600, 10);
  EXPECT_FLOAT_EQ(travel.first, 820);
  EXPECT_NEAR(travel.second, 13.67, 0.01);
  EXPECT_FLOAT_EQ(UserActivityBroadcastUI::Gap(200, 600, 10), 5.5f);

  std::vector<std::pair<int, int>> asked;
  UserActivityBroadcastUI::random = [&](int lo, int hi) {
    asked.push_back({lo, hi});
    return lo == 1 ? 5 : 12;
  };
  uam->currentActivityId = CS::kActivity;
  auto* ticker = UserActivityBroadcastUI::Build(canvas.get(), 600);
  ticker->isCenterUI = true;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(1, 14));
  EXPECT_FALSE(ticker->panel->activeSelf());
  loop().RunFor(4.9);
  EXPECT_TRUE(api.RequestsTo("/api/v2/match/broadcasts/activity").empty());
  ASSERT_TRUE(Wait([&] { return ticker->plays == 1; }));
  EXPECT_EQ(api.LastRequest("/api/v2/match/broadcasts/activity")->query, "actid=9001");
  EXPECT_EQ(asked.back(), std::make_pair(10, 14));
  EXPECT_TRUE(ticker->panel->activeSelf());
  EXPECT_EQ(ticker->MovingLines(), 1);
  const float w = ticker->itemList[0]->Width();
  EXPECT_EQ(ticker->itemList[0]->content->text, "完成任务获得Festival Jersey");
  // The greeting, the name and the award stand apart, one after the other along the line.
  {
    auto* line = ticker->itemList[0];
    const auto greeting = engine::ui::RectTransform::WorldRectOf(line->text->gameObject());
    const auto name = engine::ui::RectTransform::WorldRectOf(line->nicknameBtn->gameObject());
    const auto award = engine::ui::RectTransform::WorldRectOf(line->content->gameObject());
    EXPECT_GT(name.x, greeting.x + greeting.width);
    EXPECT_GT(award.x, name.x + name.width);
  }
  // The second line starts once the first has moved its width plus 130 units.
  loop().RunFor(UserActivityBroadcastUI::Gap(w, 600, 10) + 0.1);
  EXPECT_EQ(ticker->MovingLines(), 2);
  EXPECT_EQ(ticker->itemList.size(), 2u);
  ASSERT_TRUE(Wait([&] { return !ticker->panel->activeSelf(); }));
  EXPECT_FALSE(ticker->inPlay);
  EXPECT_EQ(ticker->curEndIndex, 2);
  // The next request comes 12 s after the play ended.
  const size_t requests = api.RequestsTo("/api/v2/match/broadcasts/activity").size();
  loop().RunFor(11.5);
  EXPECT_EQ(api.RequestsTo("/api/v2/match/broadcasts/activity").size(), requests);
  loop().RunFor(1.0);
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v2/match/broadcasts/activity").size() == requests + 1; }));
  UserActivityBroadcastUI::random = nullptr;
}

TEST_F(ActivityPagesTest, RecordsPageTheReceiptAndTheQrSave) {
  engine::SimPermissions::Install();
  engine::SimPermissions::SetGranted(PermissionsState::kReadPhoto, true);
  engine::SimPermissions::SetGranted(PermissionsState::kWritePhoto, true);
  gc->fullScreenWarningAlert = WarningAlert::Create(canvas.get());
  campaigns->AddRecords(25);
  campaigns->Edit([](CS::State& s) { s.records.push_back({"equipment", "Jersey", "", "2026.12.02", "", 0, ""}); });
  auto* records = ActivityRewardRecord::Build(canvas.get());
  records->Show();
  ASSERT_TRUE(Wait([&] { return records->gameObject()->activeSelf(); }));
  ASSERT_EQ(records->container->ChildCount(), 20);
  EXPECT_FALSE(records->blankObject->activeSelf());
  // The newest first: an equipment record offers no receipt.
  auto* equipment = Row<ActivityAwardRecordItem>(records->container, 0);
  EXPECT_EQ(equipment->rewardName->text, "Jersey");
  EXPECT_FALSE(equipment->receiveButton->gameObject()->activeSelf());
  EXPECT_FALSE(equipment->maskObject->activeSelf());
  engine::StartDetached(records->RequestMore());
  ASSERT_TRUE(Wait([&] { return records->container->ChildCount() == 26; }));
  EXPECT_EQ(uam->rewardRecordItemList.size(), 26u);
  // The oldest, hand-delivered and shipped: the label and the receipt button.
  auto* shipped = Row<ActivityAwardRecordItem>(records->container, 25);
  EXPECT_EQ(shipped->rewardName->text, "Prize 1");
  EXPECT_TRUE(shipped->maskObject->activeSelf());
  EXPECT_EQ(shipped->stateText->text, K::Text("TaskCenterRewardStateShipped"));
  int receipts = 0;
  auto token = gc->tinyMsgHub.Subscribe<UserActivityRewardStatus>([&](const UserActivityRewardStatus&) { ++receipts; });
  ASSERT_TRUE(shipped->receiveButton->Press());
  gc->tinyMsgHub.Unsubscribe(token);
  EXPECT_EQ(receipts, 1);
  EXPECT_EQ(uam->rewardRecordInfo.name, "Prize 1");

  // The receipt: the contact text and the contact QR code, saved to the gallery.
  auto* detail = ActivityRewardRecordDetail::Build(canvas.get());
  detail->Show();
  EXPECT_EQ(detail->titleText->text, "Prize 1");
  EXPECT_EQ(detail->receiveType->text,
            K::Limit(detail->receiveType, K::Text("TaskCenterRewardStateType", {"Call 555-0100"}), 380));
  ASSERT_TRUE(Wait([&] { return PictureHolder::SpriteOf(detail->contactImage) != nullptr; }));
  const auto& qr = PictureHolder::SpriteOf(detail->contactImage)->texture->image();
  EXPECT_EQ(qr.GetPixel(2, 2).r, 255);    // the margin
  EXPECT_EQ(qr.GetPixel(17, 17).r, 0);    // the finder pattern's corner
  auto gallery = std::filesystem::path(engine::Paths::PersistentDataPath()) / "Gallery" / PermissionUtils::kAlbum;
  auto files = [&] {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(gallery, ec); !ec && it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  };
  bool done = false;
  auto save = [&] {
    done = false;
    engine::StartDetached([](ActivityRewardRecordDetail* d, bool* flag) -> engine::Task<void> {
      co_await d->TakePhotos();
      *flag = true;
    }(detail, &done));
    EXPECT_TRUE(Wait([&] { return done; }));
  };
  save();
  save();
  // Two saves, two pictures: a name taken in the same second gets a suffix.
  EXPECT_EQ(files(), 2u);
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
  EXPECT_EQ(gc->fullScreenWarningAlert->warningText->text, K::Text("Save Successful"));
  // A refused save says nothing.
  gc->fullScreenWarningAlert->Hide();
  engine::SimPermissions::SetSaveFails(true);
  save();
  EXPECT_EQ(files(), 2u);
  EXPECT_FALSE(gc->fullScreenWarningAlert->IsShown());
  // Closing the receipt asks an open task centre to reload.
  int refreshes = 0;
  auto refresh = gc->tinyMsgHub.Subscribe<RefreshActivity>([&](const RefreshActivity&) { ++refreshes; });
  ASSERT_TRUE(detail->closeButton->Press());
  gc->tinyMsgHub.Unsubscribe(refresh);
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(detail->gameObject()->activeSelf());
  engine::SimPermissions::Uninstall();
}

}  // namespace
}  // namespace quorin
