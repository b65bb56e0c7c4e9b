/*
 * Checks the event page in two ways: tables of inputs run through static functions that need no
 * page, and a fixture that builds a real page and presses it. The fixture swaps the page's outside
 * calls for recorders and drives both of its clocks from one settable time. A page test puts an
 * event into the manager's selection, hands it to the page, triggers a handler, then reads the
 * recorded calls or the widgets. Handlers read the manager's selection, not the argument given to
 * the page, so tests that go on to press something set both.
 */
#include "foundation/UtilColor.h"
#include "events/pages/MatchDetailUI.h"

#include <gtest/gtest.h>

#include "engine/render/LayoutCheck.h"
#include "engine/ui/RectTransform.h"
#include "engine/Log.h"
#include "events/store/EventManager.h"
#include "shell/assets/AddressableManager.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using JS = MatchDetailUI::JoinState;

// Event fields hold seconds while the page's clock runs in milliseconds, so comparisons below
// multiply this by 1000.
constexpr int64_t S = 1'800'000'000;  // start, Unix seconds

// Runs for 3600 s from S and leaves organiser_id unset, which is what separates it from an
// organiser's event. The defaults, 10 of 100 places taken and not enrolled, keep the full and
// waiting states out of the way.
EventInfo Plain(int enrollNum = 10, int userLimit = 100, bool enrolled = false) {
  EventInfo e;
  e.eid = 7;
  e.type = "match";
  e.start_at = S;
  e.time = 3600;
  e.enroll_num = enrollNum;
  e.userLimit = userLimit;
  e.enrolled = enrolled;
  return e;
}

// By default sign-up closes exactly at the start, so it is still open when entry opens half an
// hour earlier. Rows that need it closed pass an earlier signEnd.
EventInfo Organiser(bool enrolled, int matchFrom = 0, bool needEnroll = true, int64_t signEnd = S) {
  EventInfo e = Plain();
  e.organiser_id = 3;
  e.zirv_enrolled = enrolled;
  e.match_from = matchFrom;
  e.zirv_is_need_enroll = needEnroll;
  e.sign_end_at = signEnd;
  return e;
}

TEST(JoinButton, FollowsTheTimeGatesAndEnrolment) {
  // Both limits belong to the open period: entry works at enterAt itself and still at endAt, and
  // the state changes one millisecond outside either of them.
  const int64_t enterAt = S * 1000 - 1'800'000, endAt = (S + 3600) * 1000;
  // Each state is the caption, whether the button can be pressed, and the colour. Grey goes with
  // ended and full; a missing map also blocks the press but keeps the black of an open event.
  const JS apply{"ApplyTo", true, "#000000"}, enter{"EnterTheEvent", true, "#000000"},
      over{"The event is over", false, "#989DA3"}, wait{"WaitMatchBegin", true, "#000000"},
      full{"THE RESERVATION IS FULL", false, "#989DA3"};
  // The rows fix which condition wins. Being full counts only before entry opens: 100 of 100 is
  // refused at enterAt - 1 yet enters at enterAt. Where no enrolment is needed, entry also waits
  // for sign-up to close: at S - 1800 s, a signEnd of S - 3600 lets the rider in, while a signEnd
  // of S still offers to apply.
  struct Row {
    const char* name;
    EventInfo e;
    int64_t now;
    bool downloadOver;
    JS expected;
  } rows[] = {
      {"plain, 1 ms before the entry opens", Plain(), enterAt - 1, true, apply},
      {"plain, entry opens 30 min before", Plain(), enterAt, true, enter},
      {"plain, at the end", Plain(), endAt, true, enter},
      {"plain, 1 ms after the end", Plain(), endAt + 1, true, over},
      {"plain, enrolled and waiting", Plain(10, 100, true), enterAt - 1, true, wait},
      {"plain, full", Plain(100, 100), enterAt - 1, true, full},
      {"plain, full but open", Plain(100, 100), enterAt, true, enter},
      {"plain, map still missing", Plain(), enterAt, false, {"EnterTheEvent", false, "#000000"}},
      {"organiser, ended", Organiser(true), endAt + 1, true, over},
      {"organiser, enrolled offline race",
       Organiser(true, 1),
       enterAt - 1,
       true,
       {"WaitMatchBegin", false, "#989DA3"}},
      {"organiser, enrolled online race", Organiser(true, 0), enterAt - 1, true, wait},
      {"organiser, enrolled and open", Organiser(true), enterAt, true, enter},
      {"organiser, no enrolment needed, open", Organiser(false, 0, false, S - 3600), enterAt, true,
       enter},
      {"organiser, no enrolment needed, sign-up still on", Organiser(false, 0, false, S), enterAt,
       true, apply},
      {"organiser, not enrolled", Organiser(false), enterAt, true, apply},
  };
  for (const Row& r : rows)
    EXPECT_EQ(MatchDetailUI::JoinButtonState(r.e, r.now, r.downloadOver), r.expected) << r.name;
}

// A count above zero is coloured and zero is left bare. At the limit the colour changes to the
// accent. Beyond it the two kinds differ: an organiser's count is capped at the limit, while a
// plain event gives back the text passed as the last argument.
TEST(JoinButton, EnrolmentCountText) {
  auto organiser = [](int enrolled, int pub, int limit) {
    EventInfo e = Organiser(false);
    e.zirv_enroll_num = enrolled;
    // This number is added to both sides: with 5 enrolled, 2 here and a limit of 4, the comparison
    // is 7 against 6, and the text shows 6.
    e.zirv_pub_num = pub;
    // Organiser events keep their limit in user_limit, a different field from the userLimit that
    // Plain fills.
    e.user_limit = limit;
    return e;
  };
  struct Row {
    EventInfo e;
    std::string expected;
  } rows[] = {
      {organiser(5, 2, 4), "<color=" + Util::AccentHex() + ">6 riders</color>"},  // 7 enrolled, limit 6
      {organiser(1, 2, 4), "<color=#C0FF35>3</color> riders"},
      {organiser(0, 0, 4), "0 riders"},
      {Plain(0, 100), "0 riders"},
      {Plain(12, 100), "<color=#C0FF35>12</color> riders"},
      {Plain(100, 100), "<color=" + Util::AccentHex() + ">100 riders</color>"},
      {Plain(101, 100), "before"},  // beyond the limit: the text stays
  };
  for (const Row& r : rows)
    EXPECT_EQ(MatchDetailUI::OrderStatusText(r.e, " riders", "before"), r.expected);
}

// Below 1000 the distance stays in metres, and from exactly 1000 it turns to kilometres, both with
// one decimal: 20550 is 20.55 and shows as 20.6. A regiment shows its duration instead: 3725 s is
// 3600 + 2 * 60 + 5, hence 01:02:05.
TEST(EventRow, DistanceOrDuration) {
  EventInfo race = Plain();
  race.matchInfo = MatchEventInfo{};
  race.matchInfo->distance = 800;
  EXPECT_EQ(MatchItem::DistanceText(race), "800.0 m");
  race.matchInfo->distance = 1000;
  EXPECT_EQ(MatchItem::DistanceText(race), "1.0 km");
  race.matchInfo->distance = 20550;
  EXPECT_EQ(MatchItem::DistanceText(race), "20.6 km");
  EventInfo group = Plain();
  group.type = "regiment";
  group.time = 3725;
  EXPECT_EQ(MatchItem::DistanceText(group), "01:02:05");
}

// The hooks and serverNow are static and their lambdas capture this fixture, so they are set anew
// for each test and must be cleared before the fixture goes away.
class EventPageTest : public testing::EngineTest {
 protected:
  // The manager's slot is installed before its instance is asked for, and the null check stops the
  // setup there because the later lines dereference em. The page is built last, when its hooks,
  // clock and events are already in place.
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    em = EventManager::Instance();
    ASSERT_NE(em, nullptr);
    // Milliseconds here and seconds in the nowSeconds hook come from the same variable, so one
    // assignment to now moves both clocks together.
    EventManager::serverNow = [this] { return now; };
    MatchDetailUI::hooks = {};
    // Answers at once, within the call, so tests can check results straight after a press. A
    // success replaces the selection with the dictionary's copy: a change made only to
    // selectedInfo is lost at the next read, and one that must survive goes into globalEventDict.
    // A refused read is still recorded.
    MatchDetailUI::hooks.fetchEvent = [this](int eid, std::function<void()> done,
                                             std::function<void()> failed) {
      fetched.push_back(eid);
      if (refuse) return failed();
      em->selectedInfo = em->globalEventDict.at(eid);
      done();
    };
    MatchDetailUI::hooks.enterEvent = [this](const EventInfo& e, bool observer) {
      entered.emplace_back(e.eid, observer);
    };
    // No button is pressed on its own. The callbacks are kept for the test to call, and each new
    // dialog overwrites the captions and callbacks of the one before.
    MatchDetailUI::hooks.dialog =
        [this](const std::string& text, bool, const std::string& confirmText,
               const std::string& cancelText, std::function<void()> yes, std::function<void()> no) {
          dialogs.push_back(text);
          buttons = {confirmText, cancelText};
          onConfirm = yes;
          onCancel = no;
        };
    MatchDetailUI::hooks.toast = [this](const std::string& text, std::function<void()>) {
      toasts.push_back(text);
    };
    MatchDetailUI::hooks.openUrl = [this](const std::string& url) { opened.push_back(url); };
    MatchDetailUI::hooks.nowSeconds = [this] { return now / 1000; };
    // The order values differ from the id order on purpose: races 1, 2 and 4 carry 2, 0 and 1, so
    // they must list as 2, 4, 1. Event 3 shares order 1 with race 4 but is of the other kind.
    for (auto [eid, type, order] :
         {std::tuple{1, "match", 2}, {2, "match", 0}, {3, "regiment", 1}, {4, "match", 1}}) {
      EventInfo e = Plain();
      e.eid = eid;
      e.type = type;
      e.order = order;
      e.name = "Event " + std::to_string(eid);
      e.matchInfo = MatchEventInfo{};
      e.matchInfo->distance = 12000;
      em->globalEventDict[eid] = e;
    }
    pageRoot = engine::GameObject::Create("Pages");
    page = MatchDetailUI::Build(pageRoot.get());
  }
  // The page and controller are released while the clock and hooks still answer, so anything they
  // call on the way out finds them working. The base class is torn down last, mirroring the setup.
  void TearDown() override {
    pageRoot.reset();
    root.reset();
    EventManager::serverNow = nullptr;
    MatchDetailUI::hooks = {};
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // Row objects that are switched off are skipped, so the result is what a rider would see, in
  // display order.
  std::vector<int> RowIds() {
    std::vector<int> ids;
    for (auto* r : page->Rows())
      if (r->gameObject()->activeSelf()) ids.push_back(r->eventInfo.eid);
    return ids;
  }
  // These two hold the object trees; page and gc are plain pointers into them and are valid only
  // until TearDown resets the roots.
  std::shared_ptr<engine::GameObject> root, pageRoot;
  GameController* gc = nullptr;
  EventManager* em = nullptr;
  MatchDetailUI* page = nullptr;
  int64_t now = (S - 7200) * 1000;  // two hours before the starts
  bool refuse = false;
  std::vector<int> fetched;
  std::vector<std::pair<int, bool>> entered;
  std::vector<std::string> dialogs, toasts, opened;
  std::pair<std::string, std::string> buttons;
  std::function<void()> onConfirm, onCancel;
};

// Opened with no event chosen (and no quick join), the page says there is none instead of an
// empty detail; choosing one shows its detail again.
TEST_F(EventPageTest, NothingChosenShowsTheNoticeNotABlankDetail) {
  // The page is hidden first so that the later SetActive(true) is a real change of state, and the
  // page looks at the selection again as it opens.
  page->gameObject()->SetActive(false);
  em->selectedInfo.reset();
  em->isQuickJoin = false;
  page->gameObject()->SetActive(true);
  EXPECT_TRUE(page->noEventObj->activeSelf());
  EXPECT_EQ(page->noEventText->text, "No competition");
  EXPECT_FALSE(page->retryBtn->gameObject()->activeSelf());
  EXPECT_FALSE(page->detailObj->activeSelf());
  page->SetEventInfo(em->globalEventDict.at(4));
  EXPECT_TRUE(page->detailObj->activeSelf());
  EXPECT_FALSE(page->noEventObj->activeSelf());
}

TEST_F(EventPageTest, RowsOfTheKindInServerOrderAndARowPressSelects) {
  page->SetInfoType("match");
  EXPECT_EQ(page->curType, 1);
  // With race 4 selected before the list is filled, the order 2, 4, 1 puts it at index 1, which is
  // the position jumpIndex and the selected mark must agree on.
  em->selectedInfo = em->globalEventDict.at(4);
  page->SetMatchItems();
  EXPECT_EQ(RowIds(), (std::vector<int>{2, 4, 1}));
  EXPECT_EQ(page->jumpIndex, 1);
  EXPECT_TRUE(page->Rows()[1]->selected);
  page->SetInfoType("music_regiment");
  EXPECT_EQ(page->curType, 0);
  page->SetInfoType("unknown");  // kind 0, title kept
  EXPECT_EQ(page->curNameText->text, "OnlineRegiment");
  page->SetMatchItems();
  EXPECT_EQ(RowIds(), (std::vector<int>{3}));

  // A press on race 1: only it looks selected, the page shows its detail.
  page->SetInfoType("match");
  page->SetMatchItems();
  // Index 2 is race 1, the last by order. Its press goes through the fetch hook, which answers
  // immediately, so the detail can be checked on the next lines.
  MatchItem* row = page->Rows()[2];
  row->ClickSelf();
  EXPECT_EQ(fetched, (std::vector<int>{1}));
  EXPECT_TRUE(row->selected);
  EXPECT_FALSE(page->Rows()[1]->selected);
  EXPECT_EQ(page->nameText->text, "Event 1");
  EXPECT_EQ(page->distanceText->text, "12.0 km");
  // A failed read leaves the detail on race 1, and the list shows race 1 selected again.
  refuse = true;
  // This row is race 2. The refused read leaves the manager's selection untouched, and the
  // selected mark has to go back to match it.
  page->Rows()[0]->ClickSelf();
  EXPECT_EQ(page->nameText->text, "Event 1");
  EXPECT_TRUE(page->Rows()[2]->selected);
  EXPECT_FALSE(page->Rows()[0]->selected);
}

TEST_F(EventPageTest, JoinAndSpectatePresses) {
  em->selectedInfo = em->globalEventDict.at(1);
  page->SetEventInfo(*em->selectedInfo);
  // The join button follows the clock as frames run, so each change of now below is followed by
  // one frame before the caption is read.
  loop().RunFrames(1);
  EXPECT_EQ(page->joinText->text, "ApplyTo");
  EXPECT_TRUE(page->observerBtn->gameObject()->activeSelf());
  // Before the race: watching is refused with a message.
  page->OnObserverClick();
  EXPECT_EQ(dialogs.back(), "The game hasn't started yet");
  // 20 minutes before the start the race opens; a second spectate press within 8 s is ignored.
  now = (S - 1200) * 1000;
  loop().RunFrames(1);
  EXPECT_EQ(page->joinText->text, "EnterTheEvent");
  ASSERT_TRUE(page->joinBtn->Click());
  EXPECT_EQ(entered, (std::vector<std::pair<int, bool>>{{1, false}}));
  // The first press was 6000 s ago on this clock, well outside the 8 s gap.
  page->OnObserverClick();  // the earlier spectate press was long ago
  EXPECT_EQ(entered.back(), (std::pair<int, bool>{1, true}));
  // At 7 s the press is dropped, and at exactly 8 s after the accepted one it works. The dropped
  // press must not restart the gap, or the one a second later would be dropped too.
  now += 7000;
  page->OnObserverClick();
  EXPECT_EQ(entered.size(), 2u);
  now += 1000;
  page->OnObserverClick();
  EXPECT_EQ(entered.size(), 3u);
  // After the end: the join press only says so.
  now = (S + 3601) * 1000;
  loop().RunFrames(1);
  EXPECT_FALSE(page->joinBtn->IsInteractable());
  // The handler is called directly because the button is no longer interactable at this point and
  // a normal press would not reach it.
  page->OnJoinClick();
  EXPECT_EQ(dialogs.back(), "The event is over");
  EXPECT_EQ(entered.size(), 3u);
  // Back: no event selected, the page hides.
  page->OnBackClick();
  EXPECT_FALSE(em->selectedInfo);
  EXPECT_EQ(gc->enterEid, -1);
}

// The organiser checks before any request, in their order; the unit choice by enroll_unit.
// The join button's words for each state and the download button's caption keep to their
// buttons, in English as in Chinese.
TEST_F(EventPageTest, TheJoinAndDownloadCaptionsStayOnTheirButtons) {
  em->selectedInfo = em->globalEventDict.at(1);
  page->SetEventInfo(*em->selectedInfo);
  page->downloadMapBtn->gameObject()->SetActive(true);
  // This is the narrower of the two widths, 150 against 180 when no download button is shown, so
  // it leaves the captions the least room.
  page->SetJoinWidth(150);  // beside the download button
  const engine::Rect button = engine::ui::RectTransform::WorldRectOf(page->joinBtn->gameObject());
  const engine::Rect text = engine::ui::RectTransform::WorldRectOf(page->joinText->gameObject());
  EXPECT_FLOAT_EQ(text.x + text.width / 2, button.x + button.width / 2) << "the caption stays centred on its button";
  auto* caption = page->downloadBtnChilds[1]->GetComponent<engine::ui::Text>();
  for (const char* words : {"ENROL", "ENTER THE EVENT", "THE RESERVATION IS FULL", "The event is over", "WAITING", "等待开赛"}) {
    page->joinText->text = words;
    // Only the first word is swapped for the download caption; the other texts are tried on both
    // buttons, which makes the download button carry the long ones as well.
    caption->text = words == std::string("ENROL") ? "Download map" : words;
    for (engine::GameObject* button : {page->joinBtn->gameObject(), page->downloadMapBtn->gameObject()})
      for (const auto& f : engine::render::LayoutCheck::RunOn(button))
        EXPECT_NE(f.kind, engine::render::LayoutFinding::Kind::TextOverflow) << words << ": " << f.Describe();
  }
}

TEST_F(EventPageTest, OrganiserEnrolmentChecksAndUnits) {
  now = (S - 7200) * 1000;
  const int64_t nowS = now / 1000;
  // The starting event passes each sign-up check: the window is open an hour either side of now
  // and 4 of 10 places are taken. A change then breaks just what its case is about. It works on a
  // copy, so the dictionary stays as it was, and the records are cleared right before the press so
  // that they hold only its results.
  auto pick = [&](std::function<void(EventInfo&)> change) {
    EventInfo e = em->globalEventDict.at(1);
    e.organiser_id = 3;
    e.sign_start_at = nowS - 3600;
    e.sign_end_at = nowS + 3600;
    e.user_limit = 10;
    e.zirv_enroll_num = 4;
    change(e);
    em->selectedInfo = e;
    page->SetEventInfo(e);
    toasts.clear();
    dialogs.clear();
    page->HandleEnterEvent();
  };
  // The first row breaks all three conditions and the second breaks two, which fixes the order of
  // the checks: closed, then not yet open, then full. Comparing the whole list also proves that
  // only one message is shown.
  struct Row {
    const char* name;
    std::function<void(EventInfo&)> change;
    std::string toast;
  } rows[] = {
      {"window closed wins",
       [&](EventInfo& e) {
         e.sign_end_at = nowS - 1;
         e.zirv_enroll_num = 10;
         e.sign_start_at = nowS + 9;
       },
       "ApplyEnd"},
      {"window not open, even when full",
       [&](EventInfo& e) {
         e.sign_start_at = nowS + 60;
         e.zirv_enroll_num = 10;
       },
       "Match_no_apply"},
      {"full", [](EventInfo& e) { e.zirv_enroll_num = 10; }, "ApplyMatchUserFull"},
  };
  for (const Row& r : rows) {
    pick(r.change);
    EXPECT_EQ(toasts, (std::vector<std::string>{r.toast})) << r.name;
  }
  // Not on the admission list: the server's reason.
  pick([](EventInfo& e) {
    e.in_enroll_list = false;
    e.allow_enroll_msg = "Members only";
  });
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Members only"}));
  EXPECT_EQ(buttons.first, "I got it");
  // A mini-program race opens its outside page.
  pick([](EventInfo& e) {
    e.match_from = 1;
    e.wx_url = "https://mini.example/race";
  });
  EXPECT_EQ(opened, (std::vector<std::string>{"https://mini.example/race"}));
  // Units: [2] the overlay with the team button only, [1, 2] both buttons.
  pick([](EventInfo& e) { e.enroll_unit = {2}; });
  EXPECT_TRUE(page->teamEnrollPanelObj->activeSelf());
  EXPECT_TRUE(page->teamEnrollBtn->gameObject()->activeSelf());
  EXPECT_FALSE(page->noTeamEnrollBtn->gameObject()->activeSelf());
  pick([](EventInfo& e) { e.enroll_unit = {1, 2}; });
  EXPECT_TRUE(page->noTeamEnrollBtn->gameObject()->activeSelf());
  // A web-form event's unit choice goes to the form with the unit.
  std::vector<int> forms;
  // The form's unit is numbered differently from enroll_unit: a team is 2 in the event's list but
  // arrives here as 1.
  MatchDetailUI::hooks.webEnroll = [&](const EventInfo&, int team) { forms.push_back(team); };
  pick([](EventInfo& e) {
    e.enroll_unit = {1, 2};
    e.zirv_is_need_enroll = true;
  });
  ASSERT_TRUE(page->teamEnrollBtn->Click());
  EXPECT_EQ(forms, (std::vector<int>{1}));
  EXPECT_FALSE(page->teamEnrollPanelObj->activeSelf());
  // Enrolled as a team, waiting: the team cancellation dialog.
  pick([](EventInfo& e) {
    e.zirv_enrolled = true;
    e.enrolled_info.is_team = 1;
    e.enroll_unit = {2};
  });
  EXPECT_EQ(dialogs, (std::vector<std::string>{"cancelTeamEnroll"}));
  // Enrolled as a team but teams no longer offered: the individual one, "keep" first.
  pick([](EventInfo& e) {
    e.zirv_enrolled = true;
    e.enrolled_info.is_team = 1;
    e.enroll_unit = {1};
  });
  EXPECT_EQ(dialogs, (std::vector<std::string>{"ApplyCancel"}));
  EXPECT_EQ(buttons, (std::pair<std::string, std::string>{"Match_apply_no", "Match_apply_yes"}));
}

TEST_F(EventPageTest, PlainEnrolledRiderMayKeepThePlace) {
  EventInfo e = em->globalEventDict.at(1);
  e.enrolled = true;
  em->selectedInfo = e;
  page->SetEventInfo(e);
  // Switched off by hand so that the check after the answer proves the callback turned it on
  // again.
  page->joinBtn->SetInteractable(false);
  page->HandleEnterEvent();
  ASSERT_EQ(dialogs, (std::vector<std::string>{"ApplyCancel"}));
  ASSERT_TRUE(onConfirm);
  // In this dialog the confirm slot carries the refusal to cancel, so confirming keeps the
  // enrolment.
  onConfirm();  // keep the place
  EXPECT_TRUE(page->joinBtn->interactable());
  // Thirty minutes before the start the rider enters, enrolled or not; after the end nothing.
  now = (S - 1800) * 1000;
  em->selectedInfo->enrolled = false;
  page->HandleEnterEvent();
  EXPECT_EQ(entered, (std::vector<std::pair<int, bool>>{{1, false}}));
  now = (S + 3600) * 1000 + 1;
  page->HandleEnterEvent();
  EXPECT_EQ(dialogs.back(), "All events have ended");
  EXPECT_EQ(entered.size(), 1u);
}

// Entering waits for the devices of the event's mode, then for its route file; a route file
// that cannot be had tells the rider and frees the join button.
TEST_F(EventPageTest, EnteringWaitsForDevicesAndTheRouteFile) {
  std::vector<MatchType> checked;
  std::function<void()> ready;
  // The continuation is stored and not run, which holds the entry at the device check until the
  // test calls ready.
  MatchDetailUI::hooks.checkDevices = [&](MatchType mode, std::function<void()> go) {
    checked.push_back(mode);
    ready = go;
  };
  now = (S - 1200) * 1000;
  em->selectedInfo = em->globalEventDict.at(1);
  page->SetEventInfo(*em->selectedInfo);
  page->HandleEnterEvent();
  EXPECT_EQ(fetched, (std::vector<int>{1}));  // read again first
  EXPECT_EQ(checked, (std::vector<MatchType>{MatchType::Match}));
  EXPECT_TRUE(entered.empty());
  ASSERT_TRUE(ready);
  ready();
  EXPECT_EQ(entered, (std::vector<std::pair<int, bool>>{{1, false}}));

  // A group workout's check asks for its own mode.
  em->selectedInfo = em->globalEventDict.at(3);
  page->HandleEnterEvent();
  EXPECT_EQ(checked.back(), MatchType::TeamWorkout);

  // A race on a route file whose address answers nothing.
  em->globalEventDict.at(1).isFitLine = true;
  em->globalEventDict.at(1).fitLineUrl = "http://127.0.0.1:9/route.bin";
  em->selectedInfo = em->globalEventDict.at(1);
  MatchDetailUI::hooks.checkDevices = [](MatchType, std::function<void()> go) { go(); };
  page->joinBtn->SetInteractable(false);
  entered.clear();
  page->HandleEnterEvent();
  // The route request finishes on the loop, so the loop has to run until the message comes. The
  // wait ends at the first dialog, so it relies on none having been raised earlier in this test.
  ASSERT_TRUE(loop().RunUntil([&] { return !dialogs.empty(); }, 10));
  EXPECT_EQ(dialogs.back(), "The route could not be loaded. Please try again.");
  EXPECT_TRUE(entered.empty());
  EXPECT_TRUE(page->joinBtn->interactable());
}

// A join while an earlier entry still holds the session's guard posts nothing and says so; the
// same join once the guard is gone enters.
TEST_F(EventPageTest, AJoinInsideTheSessionsEntryGuardIsToldAndEntersNothing) {
  MatchDetailUI::hooks.checkDevices = [](MatchType, std::function<void()> go) { go(); };
  now = (S - 1200) * 1000;
  em->selectedInfo = em->globalEventDict.at(1);
  page->SetEventInfo(*em->selectedInfo);
  // Set by hand to stand for an entry in progress.
  gc->inRequestEnterRoom = true;
  page->HandleEnterEvent();
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back(), "An earlier entry is still on its way. Please try again in a moment.");
  EXPECT_TRUE(entered.empty());
  gc->inRequestEnterRoom = false;
  // The count is taken before the second join so that an extra message would show even if its text
  // were the same.
  const size_t told = dialogs.size();
  page->HandleEnterEvent();
  EXPECT_EQ(entered, (std::vector<std::pair<int, bool>>{{1, false}}));
  EXPECT_EQ(dialogs.size(), told);
}

// The name is built from what follows the last slash: the piece before the final dot, with
// characters such as % dropped, so a.b.png gives b.png. The extension is lowercased, png is kept,
// and webp or a missing extension becomes jpg. An empty address gives an empty name.
TEST(PosterFile, PlainNamesFromTheAddress) {
  struct Row {
    const char* url;
    const char* file;
  } rows[] = {
      {"https://cdn.example/p/poster.PNG", "poster.png"},
      {"https://cdn.example/p/poster.webp", "poster.jpg"},
      {"https://cdn.example/p/a.b.png", "b.png"},
      {"posterwithoutslash", "posterwithoutslash.jpg"},
      {"https://cdn.example/p/..%2F..%2Fetc.png", "2Fetc.png"},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(MatchDetailUI::PosterFileName(r.url), r.file) << r.url;
}

// The size is in units of 1,048,576 bytes plus one: 104,857,600 is 100 and shows as 101.00, and
// 1,572,864 is 1.5 and shows as 2.50. Progress is rounded, so 0.4567 gives 46 and not 45.
TEST(MapDownloadTexts, SizeAndProgress) {
  EXPECT_EQ(MatchDetailUI::MapSizeText(104'857'600), "101.00");
  EXPECT_EQ(MatchDetailUI::MapSizeText(0), "1.00");
  EXPECT_EQ(MatchDetailUI::MapSizeText(1'572'864), "2.50");
  EXPECT_EQ(MatchDetailUI::ProgressText(0.4567f), "下载46%...");
}

TEST_F(EventPageTest, MapDownloadFollowsTheSelectedRacesOwnMap) {
  AddressableManager* am = AddressableManager::Instance();
  ASSERT_NE(am, nullptr);
  // The test writes into the manager's own table, so the original content is copied here and put
  // back at the end.
  auto saved = am->mapInfoDic;
  for (int id : {650, 651}) {
    AddressableMapInfo m;
    m.mapId = id;
    m.mapLabel = "map" + std::to_string(id);
    m.size = 104'857'600;
    am->mapInfoDic[id] = m;
  }
  // Each call gives the race its own id, stores it in the dictionary for later selection, and runs
  // the loop for a while so that the page can look up the state of its map.
  auto race = [&](int eid, uint32_t map) {
    EventInfo e = em->globalEventDict.at(1);
    e.eid = eid;
    e.map_id = map;
    em->globalEventDict[eid] = e;
    em->selectedInfo = e;
    page->SetEventInfo(e);
    loop().RunFor(0.5);
  };
  // Map 652 has no entry in the table, so there is nothing to download and the race counts as
  // ready. The row that is not ready comes last because the next step presses its download button.
  struct Row {
    const char* name;
    uint32_t map;
    bool ready;
  } rows[] = {{"built-in map", 6, true}, {"downloadable, no label", 652, true}, {"downloadable", 650, false}};
  for (const Row& r : rows) {
    race(20, r.map);
    EXPECT_EQ(page->downloadOver, r.ready) << r.name;
    EXPECT_EQ(page->downloadMapBtn->gameObject()->activeSelf(), !r.ready) << r.name;
    EXPECT_EQ(page->joinBtnWidth, r.ready ? 180 : 150) << r.name;
  }
  // The size dialog; its confirm starts the download of the race's label.
  ASSERT_TRUE(page->downloadMapBtn->Click());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find("101.00"), std::string::npos);
  // Race A downloading, then race B selected: A's end leaves B waiting for its own map.
  am->mapInfoDic[650].downloadState = DownloadState::Downloading;
  am->mapInfoDic[650].percent = 0.4567f;
  // A new race on the same map 650 picks up the download already running: the caption rounds the
  // share to 46% while the bar keeps the exact 0.4567.
  race(21, 650);
  EXPECT_TRUE(page->inDownloading);
  EXPECT_EQ(page->downloadPercent->text, "下载46%...");
  EXPECT_FLOAT_EQ(page->downloadingPercent->fillAmount(), 0.4567f);
  EXPECT_EQ(page->joinBtnWidth, 150);
  race(22, 651);
  EXPECT_FALSE(page->downloadOver);
  am->mapInfoDic[650].downloadState = DownloadState::Downloaded;
  // The report names no map, so the page has to look at the map of the race selected now, which is
  // 651 and still absent.
  page->OnMapDownloadFinish();
  EXPECT_FALSE(page->downloadOver);
  EXPECT_TRUE(page->downloadMapBtn->gameObject()->activeSelf());
  // The same report with A selected makes A ready.
  em->selectedInfo = em->globalEventDict.at(21);
  page->OnMapDownloadFinish();
  EXPECT_TRUE(page->downloadOver);
  EXPECT_EQ(page->joinBtnWidth, 180);
  // The caption widens with its button.
  for (engine::GameObject* go : {page->joinBtn->gameObject(), page->joinText->gameObject()})
    EXPECT_EQ(engine::ui::RectTransform::Of(go)->sizeDelta.x, 180) << go->name();
  EXPECT_FALSE(page->downloadMapBtn->gameObject()->activeSelf());
  EXPECT_FALSE(page->downloadPercent->gameObject()->activeSelf()) << "no progress line for a map that is here";
  // A cancelled download of B restores its button.
  em->selectedInfo = em->globalEventDict.at(22);
  page->OnMapDownloadCancel();
  EXPECT_FALSE(page->downloadOver);
  EXPECT_TRUE(page->downloadMapBtn->IsInteractable());
  EXPECT_FALSE(page->downloadPercent->gameObject()->activeSelf());
  am->mapInfoDic = saved;
}

}  // namespace
}  // namespace quorin
