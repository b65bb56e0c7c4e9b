// The camp page on a local API server: the entrance rows, the views and their back and home
// rules, the return to a camp after a ride, the detail view's weeks, courses and calendar, the
// rank view with the coach card, and the animation layer with its certificates.
#include "events/camps/TrainingCampUI.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/media/ScreenCapture.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/activity/SimMainActivity.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/storage/Paths.h"
#include "engine/ui/RectTransform.h"
#include "events/camps/CampAnimations.h"
#include "events/camps/CampTestSupport.h"
#include "events/camps/CoachAlert.h"
#include "events/camps/TrainingCampDetailUI.h"
#include "events/camps/TrainingCampManager.h"
#include "events/camps/TrainingCampRankUI.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "home/HomeMessages.h"
#include "net/api/ApiTestSupport.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "services/PermissionsState.h"
#include "shell/UIManager.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace camp_test;
using api_test::LocalHttpServer;

// Fixture that puts the camp page on a canvas and feeds it from a local HTTP server. The JSON in
// camps and detail is the server's whole state: a test edits it before the page asks for it, and
// the handlers serialise whatever it holds at that moment.
class CampPageTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    // The manager slot is filled before the base set-up and emptied after the base tear-down, so
    // the slot outlasts everything the base fixture sets up in between.
    ManagerSlots::Install(TrainingCampManager::kSlot, "campManager", [] { return std::make_unique<TrainingCampManager>(); });
    ApiTest::SetUp();
    gc->userInfo.nickname = "Rider";
    gc->userInfo.sex = 1;
    store = TrainingCampManager::Instance();
    I18N::manager->initFinish = true;
    // Values such as Running for Ongoing or Place {0} for rank differ from their keys, so an
    // expected text also proves that the lookup took place and was not skipped.
    I18N::manager->current_dict = json{
        {"Camp", "Camps"}, {"reminder", "Reminder"}, {"I see", "I see"}, {"Waiting for camp", "Opens soon"},
        {"View schedule", "Schedule"}, {"Ongoing", "Running"}, {"EventEnd", "Over"},
        {"People participate", " riders"}, {"{0}～{1}", "{0} – {1}"}, {"unaccomplished", "Locked"}, {"Completed", "Done"}, {"KCAL", "kcal"},
        {"rank", "Place {0}"}, {"Saturday", "Sat"}, {"Sunday", "Sun"},
        {"The training camp is over. Please choose another course for training", "Camp over"},
        {"This course has not been unlocked", "Locked course"}, {"User is not in this camp", "Not a student"},
        {"Student number", "No. "}, {"Date of admission", "Joined "}, {"Graduation date", "Graduates "},
        {"Quorin Coach", "Coach"}, {"My Coach", "My coach"}, {"I GOT IT! ", "Got it"},
        {"The pictures have been saved to the album", "Saved to the album"}, {"honorific", "Dear "},
        {"Welcome to Zemba fat reduction training camp!", "Welcome!"}};
    camps = json::array({Camp(12, 1, "Spring camp"), Camp(13, 2, "Summer camp"), Camp(14, 3, "Winter camp")});
    // A start of 0 stands for a camp without dates; the entrance test expects this row to hide
    // both its time text and its time icon.
    camps[2]["start_at"] = 0;
    api.Route("GET", "/api/v2/match/trainingCamps", [this](const auto&) {
      std::lock_guard lock(mutex);
      return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", camps}}.dump());
    });
    detail = Detail();
    // Camp 14 is the one that refuses the rider: it answers with code 423 and no data. Any other
    // id gets the same detail object, so a test that opens two camps must change detail in between
    // to see a difference.
    api.RoutePrefix("GET", "/api/v2/match/trainingCamps/", [this](const LocalHttpServer::Request& r) {
      std::lock_guard lock(mutex);
      if (r.path.ends_with("/14")) return LocalHttpServer::Reply::Json(R"({"code":423})");
      return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", detail}}.dump());
    });
    // The page comes from Build rather than from an asset. The template has to be registered and
    // named before the first ShowPage, which looks the page up.
    Resources::RegisterTemplate("Pages/TrainingCampUI", [](engine::GameObject* parent) {
      return TrainingCampUI::Build(parent)->gameObject()->shared_from_this();
    });
    Resources::AddPageNames({{"TrainingCampUI", "TrainingCampUI"}});
    canvas = engine::GameObject::Create("Canvas");
    ui = canvas->AddComponent<UIManager>();
    homeRefreshes = gc->tinyMsgHub.Subscribe<HomepageUIMessage>([this](const HomepageUIMessage&) { ++refreshed; });
  }
  // The subscription goes first because its callback captures this fixture. The canvas, and the
  // page on it, is released while the base fixture and the camp manager are still there.
  void TearDown() override {
    gc->tinyMsgHub.Unsubscribe(homeRefreshes);
    canvas.reset();
    ApiTest::TearDown();
    ManagerSlots::Uninstall(TrainingCampManager::kSlot);
  }
  // Shows the page and returns it once its rows have arrived. It waits for exactly three rows, the
  // number of camps in the fixture's list, so a test that changes that number before calling it
  // would time out. EXPECT is used because ASSERT cannot leave a function that returns a value; a
  // failure is recorded and the pointer is still returned, even when it is null.
  TrainingCampUI* Open() {
    ui->ShowPage(UIPageType::TrainingCampUI);
    auto* page = TrainingCampUI::instance;
    EXPECT_TRUE(page && Wait([&] { return page->entranceUI->Rows().size() == 3; }));
    loop().RunFrames(1);
    return page;
  }
  // Opens camp `id` from its row and waits for its detail view.
  void OpenCamp(TrainingCampUI* page, int row) {
    // The argument is a row index and not a camp id: row 0 is camp 12. A failing ASSERT leaves
    // only this helper, so the calling test carries on with the camp unopened.
    ASSERT_TRUE(page->entranceUI->Rows()[static_cast<size_t>(row)]->clickButton->Press());
    // Both conditions are needed: the view can already have switched while the overlay is still
    // up.
    ASSERT_TRUE(Wait([&] { return page->pageType == CampPageType::DetailInfoUI && !Overlay(); }));
    loop().RunFrames(3);
  }
  // A page that was never created counts as not shown, so the closing checks need no null test of
  // their own.
  bool PageShown() const {
    auto* go = ui->GetPage(UIPageType::TrainingCampUI);
    return go && go->activeSelf();
  }

  // Guards camps and detail, which the request handlers read while a test may be changing them.
  // Tests lock it in a small scope and let go before waiting for a reply, since a handler that
  // could not take it would never answer.
  std::mutex mutex;
  json camps, detail;
  TrainingCampManager* store = nullptr;
  std::shared_ptr<engine::GameObject> canvas;
  UIManager* ui = nullptr;
  SubscriptionToken homeRefreshes;
  int refreshed = 0;
};

TEST_F(CampPageTest, EntranceRowsShowEachCampByItsState) {
  auto* page = Open();
  EXPECT_EQ(page->titleText->text, "Camps");
  auto rows = page->entranceUI->Rows();
  // One expected row per camp. The dated flag covers the time text and its icon together. An ended
  // camp keeps its Schedule label and stays clickable; only the waiting one in the middle is
  // closed to the rider.
  struct Case {
    const char* name;
    const char* label;
    bool clickable, badge, dated;
    const char* status;
  } cases[] = {{"Spring camp", "Schedule", true, true, true, "Running"},
               {"Summer camp", "Opens soon", false, false, true, "Over"},
               {"Winter camp", "Schedule", true, true, false, "Over"}};
  for (size_t i = 0; i < 3; ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(rows[i]->nameText->text, c.name);
    EXPECT_EQ(rows[i]->clickText->text, c.label) << c.name;
    EXPECT_EQ(rows[i]->clickButton->IsInteractable(), c.clickable) << c.name;
    EXPECT_EQ(rows[i]->statusImage->gameObject()->activeSelf(), c.badge) << c.name;
    EXPECT_EQ(rows[i]->timeText->gameObject()->activeSelf(), c.dated) << c.name;
    EXPECT_EQ(rows[i]->timeIcon->activeSelf(), c.dated) << c.name;
    // The status text matters only under a visible badge, so the Over given for Summer camp is
    // never compared.
    if (c.badge) {
      EXPECT_EQ(rows[i]->statusText->text, c.status) << c.name;
    }
    EXPECT_EQ(rows[i]->enrollNumText->text, "35 riders");
  }
  // The range in the chosen language's form: English joins the dates with a dash.
  EXPECT_EQ(rows[0]->timeText->text, CampDate(1768046400, "yyyy.MM.dd") + " – " + CampDate(1772424000, "yyyy.MM.dd"));
  // A waiting camp cannot be opened.
  EXPECT_FALSE(rows[1]->clickButton->Press());
  // A later, shorter list leaves the rows beyond it empty and unclickable.
  {
    std::lock_guard lock(mutex);
    // Removing the middle camp leaves two, so index 2 lies one past the end of the new list while
    // its row object still exists. Binding that row to index 2 below must blank it and not read
    // beyond the list.
    camps.erase(1);
  }
  page->entranceUI->isInit = false;
  page->entranceUI->GetData([page] { page->entranceUI->SetContent(); });
  ASSERT_TRUE(Drain());
  loop().RunFrames(1);
  page->entranceUI->UpdateItemMethod(rows[2]->gameObject(), 2);
  EXPECT_EQ(rows[2]->nameText->text, "");
  EXPECT_FALSE(rows[2]->clickButton->IsInteractable());
}

// Back depends on the view: from the rank tab it leads to the entrance list, skipping the detail
// view, and from the list it closes the page. Home closes the page from inside a camp in one step.
TEST_F(CampPageTest, ViewsTabsBackAndHome) {
  auto* page = Open();
  EXPECT_FALSE(page->homeButton->gameObject()->activeSelf());
  EXPECT_FALSE(page->TopButton->activeSelf());
  OpenCamp(page, 0);
  EXPECT_EQ(page->titleText->text, "Spring camp");
  EXPECT_TRUE(page->detailUI->gameObject()->activeSelf());
  EXPECT_TRUE(page->homeButton->gameObject()->activeSelf());
  EXPECT_TRUE(page->TopButton->activeSelf());
  EXPECT_EQ(store->selectedEntranceInfo->tc_id, 12);
  // The rank tab, then back: the entrance view with the detail tab on again.
  page->rankToggle->SetIsOn(true);
  EXPECT_EQ(page->pageType, CampPageType::RankUI);
  EXPECT_TRUE(page->rankUI->gameObject()->activeSelf());
  EXPECT_FALSE(page->detailUI->gameObject()->activeSelf());
  page->backButton->Press();
  EXPECT_EQ(page->pageType, CampPageType::EntranceUI);
  EXPECT_TRUE(page->detailToggle->isOn());
  EXPECT_EQ(page->titleText->text, "Camps");
  // The view type, toggle and title are checked straight after the press, the home button only
  // once a frame has run.
  loop().RunFrames(1);
  EXPECT_FALSE(page->homeButton->gameObject()->activeSelf());
  // Back from the entrance view closes the page and refreshes the home page.
  page->backButton->Press();
  EXPECT_FALSE(PageShown());
  EXPECT_EQ(refreshed, 1);
  // The home button from a camp does the same.
  Open();
  OpenCamp(page, 0);
  page->homeButton->Press();
  EXPECT_FALSE(PageShown());
  // One refresh from the back button and one from the home button make 2, so each way of closing
  // publishes the home page message exactly once.
  EXPECT_EQ(refreshed, 2);
}

// Open is not used at the start because it waits for the rows, and this test needs the moment
// before they exist. The request for camp 12 has to be remembered and carried out when the list
// arrives.
TEST_F(CampPageTest, TheReturnAfterARideWaitsForTheListThenOpensTheCamp) {
  // The anchor says that the rider comes back from a ride. Handling the jump message must use it
  // up, otherwise a later visit would be taken for another return.
  SceneFlow::backAnchorInfo.emplace(MatchType::MusicWorkout);
  ui->ShowPage(UIPageType::TrainingCampUI);
  auto* page = TrainingCampUI::instance;
  ASSERT_NE(page, nullptr);
  // The first list of this run has not arrived yet when the home page asks for the camp.
  ASSERT_TRUE(page->entranceUI->ListPending());
  gc->tinyMsgHub.Publish(JumpCampDetail{{}, 12});
  EXPECT_FALSE(SceneFlow::backAnchorInfo.has_value());
  loop().RunFrames(1);
  // While the list is pending the loading panel covers the detail view and the title is the
  // general one; the camp's own name can appear only after the list has been searched.
  EXPECT_TRUE(page->detailUI->loadPanel->activeSelf());
  EXPECT_EQ(page->titleText->text, "训练营");
  ASSERT_TRUE(Wait([&] { return page->detailUI->contentPanel->activeSelf(); }));
  EXPECT_EQ(store->selectedEntranceInfo->tc_id, 12);
  EXPECT_EQ(page->titleText->text, "Spring camp");
  // A camp the list does not hold: the dialog, whose confirmation closes the page.
  gc->tinyMsgHub.Publish(JumpCampDetail{{}, 99});
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "没有此训练营");
  gc->infoConfirmAlert->confirmBtn->Press();
  EXPECT_FALSE(PageShown());
  // A camp that refuses the rider: its dialog, and confirming closes the page too.
  ui->ShowPage(UIPageType::TrainingCampUI);
  // Camp 14 is in the list, unlike 99, so the search succeeds and the refusal comes from the
  // detail reply with its code 423. The two cases therefore reach the same dialog by different
  // paths.
  gc->tinyMsgHub.Publish(JumpCampDetail{{}, 14});
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->IsShown(); }));
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "Not a student");
  gc->infoConfirmAlert->confirmBtn->Press();
  EXPECT_FALSE(PageShown());
}

// Both animation flags are set, yet exactly one message of the opening type may be published. The
// test then follows the letter from its closed state to its end.
TEST_F(CampPageTest, TheOpeningLetterPlaysOnceForItsDetailReply) {
  {
    std::lock_guard lock(mutex);
    detail["start_video_play"] = true;
    detail["end_video_play"] = true;  // the opening wins
  }
  std::vector<CampAnimationType> played;
  // The callback writes to a local vector by reference, so the token must be given back before the
  // test ends.
  auto token = gc->tinyMsgHub.Subscribe<ShowCampAnimation>([&](const ShowCampAnimation& m) { played.push_back(m.type); });
  auto* page = Open();
  OpenCamp(page, 0);
  EXPECT_EQ(played, std::vector<CampAnimationType>{CampAnimationType::StartCamp});
  CampAnimations* ani = page->ani;
  EXPECT_TRUE(ani->gameObject()->activeSelf());
  EXPECT_TRUE(ani->openCampAni1->activeSelf());
  ani->openLetterBtn->Press();
  EXPECT_FALSE(ani->openCampAni1->activeSelf());
  EXPECT_TRUE(ani->openCampAni2->activeSelf());
  EXPECT_EQ(ani->welcomeTip->text, "Dear Rider:");
  EXPECT_EQ(ani->traninerId->text, "No. QX0042");
  EXPECT_EQ(ani->joinCampTime->text, "Joined " + CampDate(1768046400, "yyyy年MM月dd日"));
  // The two waits bracket the end of the letter: still open 3.7 seconds after the press, gone at
  // 3.9.
  loop().RunFor(3.7);
  EXPECT_TRUE(ani->openCampAni2->activeSelf());
  loop().RunFor(0.2);
  EXPECT_FALSE(ani->gameObject()->activeSelf());
  gc->tinyMsgHub.Unsubscribe(token);
}

// Covers what one detail reply fills in: week rows, the courses of the selected week, the calendar
// and the progress. It then changes weeks and presses a locked course.
TEST_F(CampPageTest, TheDetailViewSelectsTheCurrentWeekAndListsItsCourses) {
  auto* page = Open();
  OpenCamp(page, 0);
  TrainingCampDetailUI* d = page->detailUI;
  EXPECT_EQ(d->SelectedWeek(), 1);
  auto weeks = d->WeekRows();
  ASSERT_GE(weeks.size(), 2u);
  EXPECT_TRUE(weeks[1]->selected);
  EXPECT_FALSE(weeks[0]->selected);
  EXPECT_EQ(weeks[0]->statusText->text, "Done");
  EXPECT_EQ(weeks[1]->statusText->text, "Running");
  EXPECT_NE(weeks[0]->timeText->text.find(" – "), std::string::npos) << weeks[0]->timeText->text;
  EXPECT_EQ(weeks[0]->nameText->color, Util::GetColorFromString("#989DA3"));
  auto courses = d->CourseRows();
  ASSERT_EQ(courses.size(), 2u);
  EXPECT_EQ(courses[0]->timeText->text, "59 s");
  EXPECT_EQ(courses[0]->calText->text, "12.3 kcal");
  EXPECT_EQ(courses[1]->timeText->text, "30 min 30 s");
  ASSERT_NE(d->freeCourseItem, nullptr);
  // The free course entry sits in the same container as the course rows but is not one of them,
  // which is why CourseRows counts 2 above.
  EXPECT_EQ(d->freeCourseItem->parent(), d->courseContent);
  auto cells = d->CalendarCells();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0]->weekText->text, "Sat");
  EXPECT_TRUE(cells[0]->todayImage->activeSelf());
  EXPECT_TRUE(cells[0]->statusImage->activeSelf());
  EXPECT_EQ(d->rankText->text, "Place 2");
  EXPECT_EQ(d->curText->text, "3");
  EXPECT_EQ(d->allText->text, "/8");
  EXPECT_FALSE(d->aniPlaybutton->gameObject()->activeSelf());
  // The first week: its course is over, the weekday of a second day is out of range.
  weeks[0]->clickButton->Press();
  EXPECT_TRUE(weeks[0]->selected);
  EXPECT_FALSE(weeks[1]->selected);
  // The rows are asked for again after the week changes, since the selection rebuilds the list
  // from two courses to one and the earlier vector no longer describes it.
  ASSERT_EQ(d->CourseRows().size(), 1u);
  EXPECT_EQ(d->CourseRows()[0]->statusImage->sprite, d->CourseRows()[0]->finishSp);
  // A locked course only says so.
  weeks[1]->clickButton->Press();
  d->CourseRows()[1]->clickButton->Press();
  loop().RunFrames(1);
  EXPECT_EQ(ToastText(), "Locked course");
  // The toast alone would not prove that the ride stayed closed, so the match type is checked as
  // well.
  EXPECT_NE(gc->CurMatchType(), MatchType::MusicWorkout);
}

TEST(CampWeeks, TheCurrentWeekIsTheLastOngoingOrTheFirst) {
  // Builds weeks that differ only in their state, the one field these cases vary.
  auto weeks = [](std::initializer_list<int> states) {
    std::vector<CampScheduleInfo> w;
    for (int s : states) w.push_back(CampScheduleInfo{"", 0, 0, s, false, {}, {}});
    return w;
  };
  // State 2 marks a running week. With 1, 1, 3 there is none and the answer falls back to index 0;
  // with 3, 2, 2, 1 the later of the two running weeks wins, index 2. An empty list also gives 0,
  // so a caller must check the size before using the index.
  EXPECT_EQ(TrainingCampDetailUI::CurrentWeek(weeks({1, 1, 3})), 0);
  EXPECT_EQ(TrainingCampDetailUI::CurrentWeek(weeks({3, 2, 2, 1})), 2);
  EXPECT_EQ(TrainingCampDetailUI::CurrentWeek(weeks({3, 3, 2})), 2);
  EXPECT_EQ(TrainingCampDetailUI::CurrentWeek({}), 0);
  // 1830 seconds are 30 times 60 plus 30. A part that is zero is dropped, so 59 has no minutes and
  // 3600 no seconds, and minutes are not turned into hours.
  EXPECT_EQ(CampCourseItem::Duration(1830), "30 min 30 s");
  EXPECT_EQ(CampCourseItem::Duration(59), "59 s");
  EXPECT_EQ(CampCourseItem::Duration(3600), "60 min");
}

TEST_F(CampPageTest, AnEndedCampTellsItsCoursesAreOverAndOffersTheCertificateAgain) {
  {
    std::lock_guard lock(mutex);
    // The list and the detail reply are changed together: the status in the list ends the camp,
    // while the two flags in the detail call for the graduation animation of a student who passed.
    camps[0]["status"] = 3;
    detail["end_video_play"] = true;
    detail["is_finished"] = true;
  }
  std::vector<std::pair<CampAnimationType, bool>> played;
  auto token = gc->tinyMsgHub.Subscribe<ShowCampAnimation>([&](const ShowCampAnimation& m) {
    // The flag is copied while the message is being delivered. Reading it through the shared user
    // info after the test's steps would show only its last value.
    played.emplace_back(m.type, m.selfCampUserInfo->animState.end_video_play);
  });
  auto* page = Open();
  OpenCamp(page, 0);
  TrainingCampDetailUI* d = page->detailUI;
  d->CourseRows()[0]->clickButton->Press();
  loop().RunFrames(1);
  EXPECT_EQ(ToastText(), "Camp over");
  ASSERT_TRUE(d->aniPlaybutton->gameObject()->activeSelf());
  d->aniPlaybutton->Press();
  // The first message comes from the detail reply with the flag still due, the second from the
  // replay button with the flag already cleared. That difference is how a receiver can tell a
  // first showing from a replay.
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], std::make_pair(CampAnimationType::Graduation, true));
  EXPECT_EQ(played[1], std::make_pair(CampAnimationType::Graduation, false));
  EXPECT_TRUE(page->ani->finishCampAni->activeSelf());
  // The stamp of a passed student on the rank view.
  EXPECT_TRUE(page->rankUI->finishImage->gameObject()->activeSelf());
  EXPECT_EQ(page->rankUI->finishImage->sprite, page->rankUI->sps[1]);
  gc->tinyMsgHub.Unsubscribe(token);
}

TEST_F(CampPageTest, TheRankViewReusesItsRowsAndHighlightsTheRider) {
  {
    std::lock_guard lock(mutex);
    json ranks = json::array();
    // Ten students with ids 101 to 110, except the fourth, who gets 7. Row index 3 is the one
    // expected in the highlight colour below, and its neighbour at index 2 stays white.
    for (int i = 1; i <= 10; ++i) ranks.push_back(Rank(i, i == 4 ? 7 : 100 + i, "Someone", 10 * i));
    detail["ranks"] = ranks;
    // A summary of zeros is the edge case: rank, score and calories turn into dashes, while the
    // time and the attendance keep their zero form. Finished over total would be 0 divided by 0,
    // so the slider is checked for a plain 0.
    detail["summary"] = {{"rank", 0}, {"score", 0}, {"cal", 0}, {"duration", 0}, {"finish", 0}, {"total", 0}};
  }
  auto* page = Open();
  OpenCamp(page, 0);
  // A camp without courses shows no progress on the detail view.
  EXPECT_FLOAT_EQ(page->detailUI->slider->value(), 0);
  EXPECT_EQ(page->detailUI->allText->text, "/0");
  EXPECT_EQ(page->detailUI->rankText->text, "--");
  TrainingCampRankUI* r = page->rankUI;
  ASSERT_EQ(r->Rows().size(), 10u);
  EXPECT_EQ(r->rankText->text, "--");
  EXPECT_EQ(r->scoreText->text, "--");
  EXPECT_EQ(r->calText->text, "--");
  EXPECT_EQ(r->timeText->text, "00:00:00.00");
  EXPECT_EQ(r->attendanceText->text, "0/0");
  EXPECT_EQ(r->Rows()[3]->nameText->color, Util::GetColorFromString("#FFDB14"));
  EXPECT_EQ(r->Rows()[2]->nameText->color, engine::Color::White());
  EXPECT_EQ(r->Rows()[0]->timeText->text, "01:02:05.45");
  EXPECT_EQ(r->Rows()[0]->calText->text, "88.5");
  EXPECT_EQ(r->stuNoText->text, "No. QX0042");
  // A result of 0 from rfind with start 0 means that the text begins with these words; what
  // follows may be cut to fit and is left open.
  EXPECT_EQ(r->coachNameText->text.rfind("Coach- Coa", 0), 0u) << r->coachNameText->text;
  EXPECT_FALSE(r->finishImage->gameObject()->activeSelf());
  // Another camp with three students: exactly three rows, the first ones reused.
  CampRankItem* first = r->Rows()[0];
  {
    std::lock_guard lock(mutex);
    detail = Detail();
    // The standard detail has two students and this adds a third, so the view must shrink from ten
    // rows to three.
    detail["ranks"].push_back(Rank(3, 9, "Bo", 10));
  }
  page->backButton->Press();
  OpenCamp(page, 0);
  loop().RunFrames(1);
  ASSERT_EQ(r->Rows().size(), 3u);
  EXPECT_EQ(r->Rows()[0], first);
  EXPECT_EQ(r->rankText->text, "NO.2");
  // The coach card: shown, filled with the camp's coach, the description from its top.
  page->rankToggle->SetIsOn(true);
  // The description is scrolled to its bottom first. Without this the later check for 1 could pass
  // merely because the view had never moved.
  r->coachAlert->vertical->SetVerticalNormalizedPosition(0);
  ASSERT_TRUE(r->coachButton->Press());
  CoachAlert* coach = r->coachAlert;
  EXPECT_TRUE(coach->gameObject()->activeSelf());
  EXPECT_EQ(coach->titleText->text, "My coach");
  EXPECT_EQ(coach->coachNameText->text, "Coach Lin");
  EXPECT_EQ(coach->coachText->text, "/ Coach");
  EXPECT_EQ(coach->oneDescText->text, "Ten years of spinning");
  EXPECT_EQ(coach->confirmText->text, "Got it");
  EXPECT_EQ(coach->headImage->sprite, coach->defaultHeadSp);
  // The scroll position is read after two frames, not directly after the press.
  loop().RunFrames(2);
  EXPECT_FLOAT_EQ(coach->vertical->verticalNormalizedPosition(), 1);
  coach->confirmBtn->Press();
  EXPECT_FALSE(coach->gameObject()->activeSelf());
}

// Tests single widgets built under a bare root, with neither the server nor the page.
class CoachCardTest : public testing::EngineTest {};

// The same 80 letters serve as name and introduction, so the two cut results can be compared
// directly: the longer one belongs to the wider field. The caption of 60 letters must come through
// whole.
TEST_F(CoachCardTest, LongNamesAndIntroductionsAreCutTheCaptionNever) {
  auto root = engine::GameObject::Create("Root");
  CoachAlert* a = CoachAlert::Build(root.get());
  a->gameObject()->SetActive(true);
  const std::string longName(80, 'W');
  const std::string caption(60, 'C');
  int confirmed = 0;
  a->SetContent("T", "D", [&] { ++confirmed; }, "OK", longName, longName, caption, "");
  EXPECT_TRUE(a->coachNameText->text.ends_with("..."));
  EXPECT_LT(a->coachNameText->text.size(), longName.size());
  EXPECT_TRUE(a->oneDescText->text.ends_with("..."));
  EXPECT_GT(a->oneDescText->text.size(), a->coachNameText->text.size());  // 291 px against 251
  EXPECT_EQ(a->coachText->text, caption);
  a->confirmBtn->Press();
  EXPECT_EQ(confirmed, 1);
}

TEST_F(CoachCardTest, PointerCourseRowsHighlightOnHover) {
  auto root = engine::GameObject::Create("Root");
  CampCourseItemPC* row = CampCourseItemPC::Build(root.get());
  engine::ui::PointerEventData e;
  // A finished course (3) changes its background sprite on hover, any sprite being absent for the
  // running one (2); both change their opacity. Leaving must bring back the resting look in full.
  struct Case {
    int status;
    std::string enterSprite;
    float enterAlpha, exitAlpha;
  } cases[] = {{3, row->finishPointBgSp, 0.6f, 0.5f}, {2, "", 0.04f, 0.02f}};
  for (const auto& c : cases) {
    CampWorkoutInfo course{"Ride", 1, 2, 3, 90, 1, c.status, 4};
    int taps = 0;
    // The same row object is filled twice. Since the counter starts anew in each pass, a count of
    // 1 on the second pass means that the click reached the newly given callback.
    row->SetContent(course, [&] { ++taps; });
    EXPECT_EQ(row->nameText->color, c.status == 3 ? row->finishColor : row->noFinishColor) << c.status;
    EXPECT_EQ(row->timeText->text, "1 min 30 s");
    row->OnPointerEnter(e);
    EXPECT_EQ(row->bg->sprite, c.enterSprite) << c.status;
    EXPECT_FLOAT_EQ(row->bg->color.a, c.enterAlpha) << c.status;
    row->OnPointerExit(e);
    EXPECT_EQ(row->bg->sprite, c.status == 3 ? row->finishbgSp : "") << c.status;
    EXPECT_FLOAT_EQ(row->bg->color.a, c.exitAlpha) << c.status;
    row->clickButton->Press();
    EXPECT_EQ(taps, 1);
  }
}

// Covers the static helpers behind the certificates, which need no scene. Only sex 1 gets the male
// form of address; 0 and 2 both get the female one.
TEST(CampCertificates, TextsAndTheCaptureRectangle) {
  EXPECT_EQ(CampAnimations::Salutation("Li", 1), "Li先生:");
  EXPECT_EQ(CampAnimations::Salutation("Li", 0), "Li女士:");
  EXPECT_EQ(CampAnimations::Salutation("Li", 2), "Li女士:");
  CampEntranceInfo camp;
  camp.name = "Spring camp";
  CampRankInfo rank;
  CampUserInfo user;
  user.graduated_at = 1772424000;
  const std::string date = CampDate(user.graduated_at, "yyyy年MM月dd日");
  // A rank of 0 is printed as a number here, unlike the dashes of the rank view. Passing or
  // failing changes two places in the sentence, the verdict and the closing word.
  EXPECT_EQ(CampAnimations::CertificateText(true, camp, rank, user),
            "Spring camp学员成绩合格，获得第<color=#41355B><b>0</b></color>名,于" + date + "顺利毕业。");
  rank.rank = 5;
  EXPECT_EQ(CampAnimations::CertificateText(false, camp, rank, user),
            "Spring camp学员成绩不合格，获得第<color=#41355B><b>5</b></color>名,于" + date + "顺利结业。");
  // The size is scaled by screen width over 812 and centred, then the position is added unscaled.
  // On 1624 by 1000 the factor is 2, so 700 by 900 becomes 1400 by 1800, with x at 812 - 700 = 112
  // and y at 500 - 900 = -400. A position of 10, -20 moves that to 122, -420. The y may be
  // negative when the picture is taller than the screen.
  struct Case {
    engine::Vector2 pos, size, screen;
    engine::Rect want;
  } cases[] = {{{0, 0}, {700, 900}, {1624, 1000}, {112, -400, 1400, 1800}},
               {{10, -20}, {700, 900}, {1624, 1000}, {122, -420, 1400, 1800}},
               {{0, 0}, {812, 400}, {812, 600}, {0, 100, 812, 400}}};
  for (const auto& c : cases) EXPECT_EQ(CampAnimations::CaptureRect(c.pos, c.size, c.screen), c.want);
}

TEST_F(CampPageTest, ACertificateIsSavedToTheGalleryAndShared) {
  engine::SimPermissions::Install();
  engine::SimMainActivity::Install();
  // The photo permission was granted earlier.
  engine::SimPermissions::SetGranted(PermissionsState::kReadPhoto, true);
  engine::SimPermissions::SetGranted(PermissionsState::kWritePhoto, true);
  {
    std::lock_guard lock(mutex);
    // Only the closing animation is made due and is_finished is left alone, so the certificate for
    // a student who did not pass is expected.
    detail["end_video_play"] = true;
  }
  auto* page = Open();
  OpenCamp(page, 0);
  CampAnimations* ani = page->ani;
  ASSERT_TRUE(ani->unFinishCampAni->activeSelf());
  // The form of address follows from the sex of 1 that the fixture gives the rider.
  EXPECT_EQ(ani->unFinishNickname->text, "Rider先生:");
  const fs::path gallery = fs::path(engine::Paths::PersistentDataPath()) / "Gallery" / "QuorinMatch";
  auto pictures = [&] {
    size_t n = 0;
    std::error_code ec;
    // The error code overload keeps a missing folder from throwing: the count is then 0, so the
    // wait can poll before the first picture creates the folder.
    for (auto it = fs::directory_iterator(gallery, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
  };
  // Saving: the picture in the gallery and the toast.
  ani->downloadUnFinishBtn->Press();
  ASSERT_TRUE(Wait([&] { return pictures() == 1; }));
  EXPECT_EQ(ToastText(), "Saved to the album");
  // Sharing to Moments: saved silently, then the share with the click event.
  loop().RunFor(2.5);
  // The request log is emptied so that the single share click counted below can only come from
  // this press.
  api.ClearLog();
  ani->weChatMomentUnFinishBtn->Press();
  ASSERT_TRUE(Wait([] { return !engine::SimMainActivity::SharedImages().empty(); }));
  auto shared = engine::SimMainActivity::SharedImages();
  EXPECT_EQ(shared.back().second, 1);
  EXPECT_TRUE(fs::exists(shared.back().first));
  // The picture can be handed over before the click event has reached the server, so pending
  // requests are drained before the log is read.
  ASSERT_TRUE(Drain());
  auto clicks = api.RequestsTo("/quorin/btn-click/CampAnimations/Share");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_NE(clicks[0].body.find("\"isSelfClick\":\"True\""), std::string::npos) << clicks[0].body;
  // Closing sends its event because the closing animation was due.
  ani->closeUnFinishBtn->Press();
  EXPECT_FALSE(ani->gameObject()->activeSelf());
  ASSERT_TRUE(Drain());
  EXPECT_EQ(api.RequestsTo("/quorin/btn-click/CampAnimations/Close").size(), 1u);
  engine::SimMainActivity::Uninstall();
}

}  // namespace
}  // namespace quorin
