// The challenge store, list page, task pages, rewards and the task button: records read key by
// key, cards as a rider sees them, the button rules, the start chain against a local server,
// the claim with its pop-up, the pager's snaps and the dot strip.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "events/challenges/ChallengeTaskListPanel.h"
#include "events/challenges/ChallengeUI.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "home/guide/GuideManager.h"
#include "net/api/ApiTestSupport.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using api_test::LocalHttpServer;
using Task = ChallengeTaskBean::TasksItem;

// Each field is read on its own: a value of the wrong type or out of range leaves that field at
// its default and does not spoil the others.
TEST(ChallengeRecords, ReadByKeyWithDefaults) {
  json item = {{"title", "Climb"}, {"cid", 12}, {"status", 2}, {"star_num", 5}, {"stars_get", 2},
               {"end_at", 1700000000}, {"unlock", {{"id", 3}, {"title", "Warm-up"}}}, {"thumb", 7},
               {"avatar_num", 4294967296LL}, {"task_num", "3"}};
  ChallengeItemBean b = ChallengeItemBean::FromJson(item);
  EXPECT_EQ(b.title, "Climb");
  EXPECT_EQ(b.cid, 12);
  EXPECT_EQ(b.status, 2);
  EXPECT_EQ(b.end_at, 1700000000);
  EXPECT_EQ(b.unlock.title, "Warm-up");
  EXPECT_EQ(b.thumb, "");       // a number where a text belongs: left empty
  EXPECT_EQ(b.avatar_num, 0);   // beyond 32 bits: left 0
  EXPECT_EQ(b.task_num, 0);     // a text where a number belongs
  ChallengeManager store;
  // The list has to be an array; an object in its place reads as no entries and is not an error.
  EXPECT_EQ(store.ReadList(json::object()), 0u);
  // The count includes the 5, which is no object. It keeps its place as an empty challenge, so cid
  // 13 stays at index 2.
  EXPECT_EQ(store.ReadList(json::array({item, 5, {{"cid", 13}}})), 3u);
  ASSERT_EQ(store.ChallengeBeans.size(), 3u);
  EXPECT_EQ(store.ChallengeBeans[1].cid, 0);  // not an object: an empty challenge
  EXPECT_EQ(store.ChallengeBeans[2].cid, 13);

  // The first task has no equipment key and the second has one, which tells an absent optional
  // from a filled one. The text "junk" still counts as a task, so positions in the list do not
  // shift.
  ChallengeTaskBean t = ChallengeTaskBean::FromJson(
      {{"cid", 12}, {"task_idx", 2}, {"status", 1},
       {"tasks", {{{"tid", 1}, {"condition", "newguy-free"}, {"param", ""}, {"status", 1}},
                  {{"tid", 2}, {"equipment", {{"male_rid", "m1"}, {"female_rid", "f1"}}}, {"avatar", "P1"}},
                  "junk"}}});
  ASSERT_EQ(t.tasks.size(), 3u);
  EXPECT_FALSE(t.tasks[0].equipment.has_value());
  ASSERT_TRUE(t.tasks[1].equipment.has_value());
  EXPECT_EQ(t.tasks[1].equipment->female_rid, "f1");
  EXPECT_EQ(ChallengeTaskBean::FromJson({{"tasks", "none"}}).tasks.size(), 0u);
}

// Of the three modes tried here only the bicycle gives "riding"; the rower shares "spinning" with
// the spinning bike. The word matters because it becomes part of the request path.
TEST(ChallengeRecords, MachineWordAndCourseList) {
  EXPECT_EQ(ChallengeManager::MachineWord(ConnectMode::Bicycle), "riding");
  EXPECT_EQ(ChallengeManager::MachineWord(ConnectMode::SpinningBike), "spinning");
  EXPECT_EQ(ChallengeManager::MachineWord(ConnectMode::Rower), "spinning");
  EXPECT_EQ(ChallengeCondition::CourseList().size(), 10u);
  EXPECT_TRUE(ChallengeCondition::IsCourse("riding-erg"));
  EXPECT_FALSE(ChallengeCondition::IsCourse("normal-distance"));
}

// Status 0 is all white, status 1 has the progress in green and the goal in white, and status 2 is
// all green. A distance is shown in thousands, cut off and not rounded: 12500 of 30000 reads
// 12/30. A goal that is no number reads as 0.
TEST(ChallengeRecords, ProgressText) {
  struct Case {
    std::string condition;
    int process;
    std::string param;
    int status;
    std::string text;
  } cases[] = {
      {"riding-ftp", 3, "5", 0, "<color=#FFFFFF>3/5</color>"},
      {"riding-ftp", 3, "5", 1, "<color=#C0FF35>3</color>/<color=#FFFFFF>5</color>"},
      {"riding-ftp", 5, "5", 2, "<color=#C0FF35>5/5</color>"},
      {"normal-distance", 12500, "30000", 1, "<color=#C0FF35>12</color>/<color=#FFFFFF>30</color>"},
      {"riding-ftp", 1, "five", 1, "<color=#C0FF35>1</color>/<color=#FFFFFF>0</color>"},
  };
  for (const auto& c : cases) {
    Task t;
    t.condition = c.condition;
    t.process = c.process;
    t.param = c.param;
    t.status = c.status;
    EXPECT_EQ(ChallengeTaskListItem::GetContentTagText(t), c.text) << c.condition << " " << c.status;
  }
}

// With a page unit of 600 the threshold is 600 / 60 = 10. The expected page is zero-based while
// the notes beside the cases count from 1, so "page 3" is index 2. At -611 the pages stand 11 past
// index 1; the last snap at -600 lies to the right, so the motion counts as forward and gives
// index 2. With the last snap at -700 the same position counts as backward and gives index 1.
TEST(ChallengePager, SnapsPastOneSixtiethAgainstTheLastSnap) {
  struct Case {
    float settled, old;
    int page;
  } cases[] = {
      {-611, -600, 2},   // 11 past page 2 towards page 3, left of the last snap: page 3
      {-610, -600, 1},   // 10 past: back to page 2
      {-611, -700, 1},   // right of the last snap: the page passed last
      {-1790, -600, 3},  // a short drag back from page 4: still left of the last snap, page 4 again
      {-1790, -1800, 2}, // the same drag after a snap at page 4: back to page 3
      {0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChallengeTaskListPanelAnim::SnapPage(c.settled, 600, c.old), c.page) << c.settled << " " << c.old;
}

// The page on a canvas, the API on a local server.
class ChallengePageTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    GuideManager::InstallSlot();
    ApiTest::SetUp();
    // The store is one object for the whole process, so entries and the current challenge left by
    // an earlier test have to go before a page is built.
    ChallengeManager::Instance().ChallengeBeans.clear();
    ChallengeManager::Instance().CurrentChallengeBean.reset();
    ChallengeManager::hooks = {};
    // Bicycle gives the word "riding", which the routes below have in their paths; another mode
    // would ask for paths that nothing here answers.
    ChallengeManager::hooks.connectMode = [] { return ConnectMode::Bicycle; };
    // The clock is held in seconds and handed out in milliseconds, so end times in the tests can
    // be written as serverNowS plus or minus a few seconds.
    ChallengeManager::hooks.serverNowMs = [this] { return serverNowS * 1000; };
    // Answers the list path alone; the prefix routes below end in a slash and take what lies under
    // it.
    api.Route("GET", "/api/v2/match/riding/challenge", [this](const LocalHttpServer::Request&) {
      ++listRequests;
      auto r = LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", list.Get()}}.dump());
      // The exchange sets the delay back to 0 as it is read, so one delay slows one reply and the
      // next is prompt again.
      r.delaySeconds = nextListDelay.exchange(0);
      return r;
    });
    // Gives the same task list whatever cid the path names, so a test has to fill `tasks` to fit
    // the challenge it opens.
    api.RoutePrefix("GET", "/api/v2/match/riding/challenge/", [this](const LocalHttpServer::Request&) {
      return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", tasks.Get()}}.dump());
    });
    // Start and claim both succeed and change nothing on this server. A test that expects a new
    // state afterwards has to edit `tasks` itself.
    api.RoutePrefix("POST", "/api/v2/match/riding/challenge/", [](const LocalHttpServer::Request&) {
      return LocalHttpServer::Reply::Json(R"({"code":200,"data":{}})");
    });
    // The home status is asked for when START is tapped; needReward decides whether an unclaimed
    // reward blocks the start.
    api.Route("GET", "/api/v2/match/home", [this](const LocalHttpServer::Request&) {
      return LocalHttpServer::Reply::Json(
          json{{"code", 200}, {"data", {{"status", {{"challenge", {{"need_receive_reward", needReward.load()}}}}}}}}.dump());
    });
    canvas = engine::GameObject::Create("PageCanvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::ui::RectTransform::Of(canvas.get())->sizeDelta = {1334, 750};
  }
  void TearDown() override {
    // The canvas goes first and takes the page with it, while the rest of the setup still stands.
    // A page left alive would make the next ChallengeUI::Build return nullptr.
    canvas.reset();
    ChallengeManager::hooks = {};
    ApiTest::TearDown();
  }
  // The default end time lies after the test clock (2000000000 against 1800000000) and still fits
  // 32 bits, so a challenge is running unless a test says otherwise.
  static json Item(int cid, int status, const std::string& title, int endAt = 2000000000) {
    return {{"cid", cid}, {"status", status}, {"title", title}, {"end_at", endAt}, {"star_num", 3}, {"stars_get", 1}};
  }
  // The default param is empty, which gives a task without a counter; tests that need "n/m"
  // progress have to pass a goal.
  static json TaskJson(int tid, const std::string& condition, int status, const std::string& param = "") {
    return {{"tid", tid}, {"title", "Task " + std::to_string(tid)}, {"condition", condition}, {"status", status},
            {"param", param}, {"process", 0}, {"content", "text"}};
  }
  // Build already sends the list request, so `list` has to be filled before this is called.
  ChallengeUI* Open() {
    page = ChallengeUI::Build(canvas.get());
    return page;
  }
  // Asks for both the finished load and the page count.
  bool TasksShown(size_t n) {
    return Wait([&] {
      return page->challengeTaskListPanel->loadFinish && page->challengeTaskListPanel->Pages().size() == n;
    });
  }
  ChallengeTaskListItem* PageAt(size_t i) { return page->challengeTaskListPanel->Pages()[i]; }
  InfoConfirmAlert* Alert() { return gc->infoConfirmAlert; }

  // What the routes answer with: set on the test's thread, read on the server's.
  struct Shared {
    // Parentheses matter here: nlohmann::json may turn a json inside braces into an array holding
    // it.
    explicit Shared(json v) : value(std::move(v)) {}
    Shared& operator=(json v) {
      std::lock_guard lock(mutex);
      value = std::move(v);
      return *this;
    }
    // Returns a copy, so the server's thread can write it out after the lock is released.
    json Get() const {
      std::lock_guard lock(mutex);
      return value;
    }
    template <typename F>
    void Edit(F&& edit) {
      // The edit runs under the lock, which is not recursive: calling Get() or assigning to the
      // same object from inside it would deadlock.
      std::lock_guard lock(mutex);
      edit(value);
    }
    mutable std::mutex mutex;
    json value;
  };
  Shared list{json::array()}, tasks{json::object()};
  std::atomic<bool> needReward{false};
  int64_t serverNowS = 1'800'000'000;
  std::atomic<int> listRequests{0};
  std::atomic<double> nextListDelay{0};
  std::shared_ptr<engine::GameObject> canvas;
  ChallengeUI* page = nullptr;
};

// Covers the three states a card can show: 2 is ongoing with its badge, 1 is open without it, and
// 0 is locked, with the unlock line in place of the reward counts.
TEST_F(ChallengePageTest, CardsShowTheirStateAndLockedOnesIgnoreTaps) {
  json locked = Item(3, 0, "Third");
  locked["unlock"] = {{"title", "Second"}};
  json onlyEquip = Item(4, 0, "Fourth");
  onlyEquip["star_num"] = 0;
  onlyEquip["equipment_num"] = 2;
  list = {Item(1, 2, "First"), Item(2, 1, "Second"), locked, onlyEquip};
  Open();
  auto& cards = page->challengeListPanel->challengeListItems;
  ASSERT_TRUE(Wait([&] { return cards.size() == 4; }));
  EXPECT_EQ(cards[0]->titleText->text, "First");
  EXPECT_TRUE(cards[0]->goingObj->activeSelf());
  EXPECT_FALSE(cards[1]->goingObj->activeSelf());
  EXPECT_TRUE(cards[1]->bottomBarObj->activeSelf());
  EXPECT_EQ(cards[1]->bottomBarStarText->text, "1/3");
  EXPECT_FALSE(cards[2]->bottomBarObj->activeSelf());
  EXPECT_TRUE(cards[2]->unlockObj->activeSelf());
  EXPECT_EQ(cards[2]->unlockText->text, "Unlock: Second");
  EXPECT_EQ(cards[3]->unlockText->text, "");  // no unlock title: the group shows empty
  // The fourth challenge has no stars and two pieces of equipment, so its star group is off and
  // its equipment group on, although the bar around them is hidden for a locked card.
  EXPECT_FALSE(cards[3]->bottomBarStarGo->activeSelf());
  EXPECT_TRUE(cards[3]->bottomBarEquipGo->activeSelf());
  // A tap on a locked card opens nothing; a tap on an open one opens its tasks.
  cards[2]->itemButton->Press();
  EXPECT_FALSE(page->challengeTaskListPanel->gameObject()->activeSelf());
  tasks = {{"cid", 2}, {"task_idx", 1}, {"status", 1}, {"title", "Second"},
           {"tasks", {TaskJson(1, "newguy-free", 1)}}};
  // The tasks were filled in just before, because this tap sends the request that reads them.
  // Press() also reports whether the button took the tap.
  EXPECT_TRUE(cards[1]->itemButton->Press());
  ASSERT_TRUE(TasksShown(1));
  EXPECT_EQ(ChallengeManager::Instance().CurrentChallengeBean->cid, 2);
  EXPECT_EQ(page->challengeTaskListPanel->titleText->text, "Second");
  loop().RunFrames(2);  // the counter follows the jump's completion
  EXPECT_EQ(page->challengeTaskListPanel->titleStepText->text, "<color=#FFFFFF>1</color>/1");
}

TEST_F(ChallengePageTest, SelectedCidOpensOnceListedAndOnlyTheNewestReplyBuilds) {
  // json::array spells out a list of one; a single json in plain braces can be taken for the
  // element itself.
  list = json::array({Item(1, 2, "First")});
  Open();
  // Set after Build has sent the request but before its reply is handled, which happens only once
  // the Wait below runs the loop.
  page->SelectedCid = 9;
  ASSERT_TRUE(Wait([&] { return page->challengeListPanel->challengeListItems.size() == 1; }));
  EXPECT_EQ(page->SelectedCid, 9);  // not listed: stays set
  EXPECT_FALSE(page->challengeTaskListPanel->gameObject()->activeSelf());
  // Two refreshes, the first answered last: only the second builds (one set of cards).
  nextListDelay = 0.5;
  // A Refresh request: even its own reply would not look at SelectedCid, so the tasks of 9 can
  // open only through the showing that follows.
  page->challengeListPanel->OnRefreshList();
  list = json::array({Item(1, 2, "First"), Item(9, 1, "Ninth")});
  page->challengeListPanel->gameObject()->SetActive(false);
  // Showing the panel again runs OnEnable, whose Show request takes a newer serial than the
  // delayed refresh.
  page->challengeListPanel->gameObject()->SetActive(true);
  // In time although the list request is already out: the tasks are asked for only when the list
  // reply has been handled on this thread.
  tasks = {{"cid", 9}, {"task_idx", 1}, {"status", 1}, {"tasks", {TaskJson(1, "riding-ftp", 0)}}};
  ASSERT_TRUE(TasksShown(1));
  EXPECT_EQ(ChallengeManager::Instance().CurrentChallengeBean->cid, 9);
  EXPECT_EQ(page->SelectedCid, 0);
  ASSERT_TRUE(Wait([&] { return listRequests == 3; }));  // shown, refreshed, shown again
  // Longer than the 0.5 s delay, so the late refresh reply has come in and been dropped before the
  // cards are counted.
  loop().RunFor(1.0);
  ASSERT_TRUE(Drain());
  // Two cards for two entries: the dropped reply neither added its own nor replaced them.
  EXPECT_EQ(page->challengeListPanel->challengeListItems.size(), 2u);
  EXPECT_EQ(ChallengeManager::Instance().ChallengeBeans.size(), 2u);
}

TEST_F(ChallengePageTest, SetDataOnAnEmptyListOpensNothing) {
  Open();
  ASSERT_TRUE(Drain());
  // The panel is already visible, so the empty reply goes straight to building no cards. Without a
  // first challenge there is nothing to make current, and the task pages stay closed.
  page->challengeListPanel->SetData();
  ASSERT_TRUE(Drain());
  loop().RunFrames(3);
  EXPECT_FALSE(page->challengeTaskListPanel->gameObject()->activeSelf());
  EXPECT_TRUE(page->challengeListPanel->gameObject()->activeSelf());
  EXPECT_TRUE(page->challengeListPanel->challengeListItems.empty());
}

// A task's status is 3 for rewards received, 2 for done, 1 for current and 0 for not reached. In
// an ongoing challenge a done task can be claimed and a current one of a startable kind can be
// started; a current distance task offers neither, as it is filled by riding.
TEST_F(ChallengePageTest, ButtonRules) {
  struct Case {
    const char* name;
    int challengeStatus;
    std::vector<std::pair<std::string, int>> tasks;  // condition, status
    std::vector<std::string> texts;
    std::vector<bool> enabled;
  } cases[] = {
      {"not started: START on the first reached task only", 1,
       {{"normal-distance", 3}, {"riding-ftp", 1}, {"riding-erg", 0}},
       {"ALREADY RECEIVED", "START", "CLAIM RECEIVED"}, {false, true, false}},
      {"ongoing, startable current task", 2, {{"riding-ftp", 2}, {"riding-erg", 1}, {"newguy-free", 0}},
       {"CLAIM RECEIVED", "START", "CLAIM RECEIVED"}, {true, true, false}},
      {"ongoing, counted current task", 2, {{"normal-distance", 1}, {"riding-erg", 0}},
       {"CLAIM RECEIVED", "CLAIM RECEIVED"}, {false, false}},
      {"not reached without a counter reads START", 2, {{"normal-distance", 1}, {"newguy-avatar", 0}},
       {"CLAIM RECEIVED", "START"}, {false, false}},
  };
  // texts[i] and enabled[i] belong to tasks[i], so the three lists of a case need the same length.
  for (const auto& c : cases) {
    ChallengeTaskBean bean;
    bean.cid = 5;
    bean.status = c.challengeStatus;
    for (auto& [cond, st] : c.tasks) {
      Task t;
      t.condition = cond;
      t.status = st;
      // A goal of "3" gives the task a counter and an empty one does not. The last case depends on
      // this: its unreached avatar task reads START, while unreached tasks with a goal read CLAIM
      // RECEIVED.
      t.param = cond == "newguy-avatar" ? "" : "3";
      bean.tasks.push_back(t);
    }
    // A fresh parent for each case, so the items of one case do not mix with those of the next.
    auto holder = engine::GameObject::Create("Holder", canvas.get());
    for (size_t i = 0; i < bean.tasks.size(); ++i) {
      ChallengeTaskListItem* item = ChallengeTaskListItem::Build(holder.get());
      item->SetButtonStatus(static_cast<int>(i), bean);
      EXPECT_EQ(item->rewardButtonText->text, c.texts[i]) << c.name << " task " << i;
      EXPECT_EQ(item->rewardButton->IsInteractable(), c.enabled[i]) << c.name << " task " << i;
      const engine::Color grey = Util::GetColorFromString("#989DA3");
      // Checks both directions: a disabled button has grey text, and an enabled one must not.
      EXPECT_EQ(item->rewardButtonText->color == grey, !c.enabled[i]) << c.name << " task " << i;
    }
  }
}

// Three taps on the same START button walk through the chain in its order: the waiting reward is
// checked first, then the end time, and only then is the start offered. Each of the first two
// stops the chain with its own dialog.
TEST_F(ChallengePageTest, StartChainChecksRewardsAndEndTimesBeforeStarting) {
  list = json::array({Item(5, 1, "Fifth", static_cast<int>(serverNowS + 100))});
  tasks = {{"cid", 5}, {"task_idx", 1}, {"status", 1}, {"title", "Fifth"},
           {"tasks", {TaskJson(1, "riding-ftp", 1), TaskJson(2, "riding-erg", 0)}}};
  Open();
  ASSERT_TRUE(Wait([&] { return page->challengeListPanel->challengeListItems.size() == 1; }));
  page->challengeListPanel->challengeListItems[0]->itemButton->Press();
  ASSERT_TRUE(TasksShown(2));
  const std::string start = "/api/v2/match/riding/challenge/5/start";
  // A reward still waiting: only that dialog.
  needReward = true;
  // Press() returning true shows that the button itself is enabled; the refusal comes from the
  // checks behind it.
  ASSERT_TRUE(PageAt(0)->rewardButton->Press());
  ASSERT_TRUE(Wait([&] { return Alert()->IsShown(); }));
  EXPECT_EQ(Alert()->contentText->text, "You have rewards that can be claimed, and you cannot switch challenges.");
  // The dialog has to be closed here, because the next Wait asks only whether one is shown and
  // would be satisfied by the old one.
  Alert()->confirmBtn->Press();
  // The end is one second before the server's clock: the challenge is over, nothing is sent.
  needReward = false;
  // Changes only the copy the task pages work from, not the listed entry. The tap reads the end
  // time from there each time, so no reload is needed.
  ChallengeManager::Instance().CurrentChallengeBean->end_at = static_cast<int32_t>(serverNowS - 1);
  ASSERT_TRUE(PageAt(0)->rewardButton->Press());
  ASSERT_TRUE(Wait([&] { return Alert()->IsShown(); }));
  EXPECT_EQ(Alert()->contentText->text, "The current challenge is over");
  Alert()->confirmBtn->Press();
  // Neither of the two refused taps may have reached the server.
  EXPECT_TRUE(api.RequestsTo(start).empty());
  // In time: confirmed, sent, both panels refreshed and the FTP task's device check runs.
  ChallengeManager::Instance().CurrentChallengeBean->end_at = static_cast<int32_t>(serverNowS + 100);
  // Counted before the tap, so that the later checks can ask for growth; the exact number of
  // refreshes is not fixed here.
  const size_t lists = listRequests, taskLists = api.RequestsTo("/api/v2/match/riding/challenge/5/tasks").size();
  ASSERT_TRUE(PageAt(0)->rewardButton->Press());
  ASSERT_TRUE(Wait([&] { return Alert()->IsShown(); }));
  EXPECT_EQ(Alert()->contentText->text, "Do you want to start the challenge?");
  Alert()->confirmBtn->Press();
  // Confirming sends the start over the network, so the request is waited for and not expected at
  // once.
  ASSERT_TRUE(Wait([&] { return !api.RequestsTo(start).empty(); }));
  EXPECT_EQ(api.RequestsTo(start)[0].method, "POST");
  ASSERT_TRUE(Wait([&] { return CheckDeviceBeforeEnter::instance && !CheckDeviceBeforeEnter::instance->lastTipKey().empty(); }));
  ASSERT_TRUE(Drain());
  EXPECT_GT(static_cast<size_t>(listRequests), lists);
  EXPECT_GT(api.RequestsTo("/api/v2/match/riding/challenge/5/tasks").size(), taskLists);
  auto* gm = GuideManager::Get();
  ASSERT_NE(gm, nullptr);
  // Starting the task also marks it in the guide, with the challenge's id and the condition of the
  // first task, the one whose button was tapped.
  EXPECT_TRUE(gm->isInGuide);
  EXPECT_EQ(gm->challengeId, 5);
  EXPECT_EQ(gm->condition, "riding-ftp");
}

// The first task is done and unclaimed while task_idx points at the third, so the claim is made on
// a page other than the one in view.
TEST_F(ChallengePageTest, ClaimShowsThePopUpForTwoSecondsAndRefreshes) {
  list = json::array({Item(6, 2, "Sixth")});
  json done = TaskJson(1, "newguy-free", 2);
  tasks = {{"cid", 6}, {"task_idx", 3}, {"status", 2}, {"title", "Sixth"},
           {"tasks", {done, TaskJson(2, "riding-erg", 1), TaskJson(3, "riding-erg", 0)}}};
  Open();
  ASSERT_TRUE(Wait([&] { return page->challengeListPanel->challengeListItems.size() == 1; }));
  page->challengeListPanel->challengeListItems[0]->itemButton->Press();
  ASSERT_TRUE(TasksShown(3));
  loop().RunFrames(2);
  auto* panel = page->challengeTaskListPanel;
  EXPECT_EQ(panel->currentPageIndex, 2);  // task_idx 3 opens on page 3
  // The 3 is white here, on a page whose task has status 0. In the test on task_idx outside the
  // list, where the pages stand at status 1 or 2 in an ongoing challenge, the number is green.
  EXPECT_EQ(panel->titleStepText->text, "<color=#FFFFFF>3</color>/3");
  // The strip stands two dot pitches left (page 3 of 3).
  ASSERT_TRUE(Wait([&] {
    // The dot pitch is 111, so two dots to the left is x = -222; adding 222 leaves almost 0 once
    // the strip has come to rest.
    return std::abs(engine::ui::RectTransform::Of(panel->bottomNaviParent)->anchoredPosition().x + 222) < 1;
  }));
  EXPECT_EQ(PageAt(0)->rewardButtonText->text, "CLAIM RECEIVED");
  EXPECT_TRUE(PageAt(0)->contentTagImage->gameObject()->activeSelf());  // no counter, done
  // The claim route changes nothing, so the server's list is set to "received" beforehand; the
  // refresh after the claim then reads status 3.
  tasks.Edit([](json& t) { t["tasks"][0]["status"] = 3; });
  ASSERT_TRUE(PageAt(0)->rewardButton->Press());
  // The last part of the path is the task's position counted from 1, so page index 0 claims with
  // 1.
  ASSERT_TRUE(Wait([&] { return !api.RequestsTo("/api/v2/match/riding/challenge/6/receive/1").empty(); }));
  auto* popup = page->challengeRewardPanel;
  ASSERT_TRUE(Wait([&] { return popup->gameObject()->activeSelf(); }));
  EXPECT_FALSE(popup->rewardBg->activeSelf());  // only a star: both frames hidden
  EXPECT_FALSE(popup->headerBg->activeSelf());
  // The text changes only when the refreshed task list has arrived, so it needs a wait of its own
  // after the pop-up.
  ASSERT_TRUE(Wait([&] { return PageAt(0)->rewardButtonText->text == "ALREADY RECEIVED"; }));
  EXPECT_TRUE(PageAt(0)->rewardImages[0]->selectObg->activeSelf());
  // The pop-up hides itself after 2 s; the extra 0.2 s keeps the check clear of that moment.
  loop().RunFor(2.2);
  EXPECT_FALSE(popup->gameObject()->activeSelf());
}

// task_idx counts from 1 and is held within the pages. With two tasks, 9 opens index 1, the last
// page; 0 and -3 would fall before the first page and open index 0.
TEST_F(ChallengePageTest, AFirstTaskOutsideTheListOpensItsNearestEnd) {
  list = json::array({Item(8, 2, "Eighth")});
  Open();
  ASSERT_TRUE(Wait([&] { return page->challengeListPanel->challengeListItems.size() == 1; }));
  for (auto [idx, expected] : {std::pair{9, 1}, std::pair{0, 0}, std::pair{-3, 0}}) {
    tasks = {{"cid", 8}, {"task_idx", idx}, {"status", 2},
             {"tasks", {TaskJson(1, "riding-erg", 2), TaskJson(2, "riding-erg", 1)}}};
    // Hides the pages left by the previous round, so that TasksShown cannot be satisfied by them
    // and the new task_idx is really loaded.
    page->challengeTaskListPanel->gameObject()->SetActive(false);
    page->challengeListPanel->challengeListItems[0]->itemButton->Press();
    ASSERT_TRUE(TasksShown(2));
    loop().RunFrames(2);
    EXPECT_EQ(page->challengeTaskListPanel->currentPageIndex, expected) << idx;
    EXPECT_EQ(page->challengeTaskListPanel->titleStepText->text,
              "<color=#C0FF35>" + std::to_string(expected + 1) + "</color>/2") << idx;
  }
}

TEST_F(ChallengePageTest, DotTapJumpsAndAShortDragBackSnapsAgainstTheLastSnap) {
  list = json::array({Item(7, 2, "Seventh")});
  json t = json::array();
  // Five pages leave room on both sides of page 4, the one the test jumps to.
  for (int i = 1; i <= 5; ++i) t.push_back(TaskJson(i, "riding-erg", i == 1 ? 1 : 0));
  tasks = {{"cid", 7}, {"task_idx", 1}, {"status", 2}, {"tasks", t}};
  Open();
  ASSERT_TRUE(Wait([&] { return page->challengeListPanel->challengeListItems.size() == 1; }));
  page->challengeListPanel->challengeListItems[0]->itemButton->Press();
  ASSERT_TRUE(TasksShown(5));
  loop().RunFrames(2);
  auto* panel = page->challengeTaskListPanel;
  auto* anim = panel->challengeTaskListPanelAnim;
  const float unit = anim->itemSlidingUnit;
  // The unit is measured from the layout. At 0 every expected position below would be 0 too, and
  // the checks would prove nothing.
  ASSERT_GT(unit, 0);
  // The dots count from 0, so this is the dot of page 4.
  panel->bottomNaviItems[3]->button->Press();
  loop().RunFor(0.1);
  // After 0.1 s the old dot is partly faded while the new one has not begun to show; after 0.7 s
  // in all both fades are complete.
  EXPECT_LT(panel->bottomNaviItems[0]->selectImageCanvasGroup->alpha, 1);
  EXPECT_EQ(panel->bottomNaviItems[3]->selectImageCanvasGroup->alpha, 0);  // shown after 0.2 s
  loop().RunFor(0.6);
  EXPECT_EQ(panel->bottomNaviItems[3]->selectImageCanvasGroup->alpha, 1);
  EXPECT_EQ(panel->bottomNaviItems[0]->selectImageCanvasGroup->alpha, 0);
  EXPECT_NEAR(anim->scrollRect->content->anchoredPosition().x, -3 * unit, 1);
  EXPECT_EQ(panel->currentPageIndex, 3);
  // Pulled back a little towards page 3: the last snap was at page 1, so it snaps to page 4.
  engine::ui::PointerEventData e;
  // The pager learns of the drag only through these two calls; the move between them stands in for
  // the finger.
  anim->OnBeginDrag(e);
  // A jump by dot does not renew the remembered snap, so it is still 0. With a unit of 600 for
  // example, x goes from -1800 to -1760: that is 560 past index 2, well over the threshold of 10,
  // and left of 0, so the snap goes forward to index 3.
  anim->scrollRect->content->SetAnchoredPosition({-3 * unit + 40, 0});
  anim->OnEndDrag(e);
  // Time enough for the motion to settle and for the snap that follows it.
  loop().RunFor(1.0);
  EXPECT_NEAR(anim->scrollRect->content->anchoredPosition().x, -3 * unit, 1);
  EXPECT_EQ(panel->currentPageIndex, 3);
  // Hidden: pages and dots go, the strip returns.
  panel->backButton->Press();
  // Hiding the panel drops its pages, so the next opening starts from an empty list and a strip at
  // x 0.
  EXPECT_TRUE(panel->Pages().empty());
  EXPECT_EQ(engine::ui::RectTransform::Of(panel->bottomNaviParent)->anchoredPosition().x, 0);
  // The list was under the task pages all along, so going back needs no new showing of it.
  EXPECT_TRUE(page->challengeListPanel->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace quorin
