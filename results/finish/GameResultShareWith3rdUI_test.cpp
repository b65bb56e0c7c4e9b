/*
 * Tests the share bar against scripted hooks and a test loop whose time is advanced by hand. The
 * fixture answers transfers and polls immediately from a queue of characters, so the bar's
 * three-second timers alone decide when a state changes. The tests follow the automatic check to
 * each of its ends, the clicks that may start a transfer, a refused transfer, unbound and hidden
 * bars, and the muting and page rules of the entries.
 */
#include "results/finish/GameResultShareWith3rdUI.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/ui/UiTestSupport.h"
#include "results/finish/ResultUIAnim.h"

namespace quorin {
namespace {

using S = StravaBtnState;

// Starts with a bound rider on automatic upload. A test changes profile, answers or transferFails
// before the step that reads them, since the hooks look at these members at call time.
class StravaBarTest : public engine::ui::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    toasts.clear();
    transfers.clear();
    profile = {};
    profile.strava.status = 1;
    profile.autoUpload = true;
    auto& h = GameResultShareWith3rdUI::hooks;
    // The hooks are static, so whatever an earlier test installed is cleared before this one's are
    // set.
    h = {};
    h.profile = [this] { return std::optional<api::UserProfile>(profile); };
    h.transfer = [this](const std::string& key, std::function<void()> ok, std::function<void(int64_t)> fail) {
      // Answers inside the call, so the bar knows the result before its polling timer is even
      // started.
      transfers.push_back(key);
      if (transferFails) fail(500);
      else ok();
    };
    h.poll = [this](const std::string&, std::function<void(int)> ok, std::function<void(int64_t)> fail,
                    std::function<void(int64_t)> noResp) {
      // An exhausted queue keeps answering '1', which leaves the upload undecided. Digits become
      // states by subtraction: '2' - '0' is 2.
      char what = answers.empty() ? '1' : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (what == 'n') noResp(500);
      else if (what == 'f') fail(-1);
      else ok(what - '0');
    };
    h.toast = [this](const std::string& t) { toasts.push_back(t); };
    h.connectStrava = [this](std::function<void()> closed, const std::string&) {
      ++bindings;
      closedBinding = closed;
    };
    auto go = engine::GameObject::Create("Bar", MakeCanvas("Canvas"));
    bar = go->AddComponent<GameResultShareWith3rdUI>();
  }
  void TearDown() override {
    // The lambdas capture this fixture and would outlive it in the static hooks.
    GameResultShareWith3rdUI::hooks = {};
    UiTest::TearDown();
  }
  api::UserProfile profile;
  std::deque<char> answers;
  std::vector<std::string> transfers, toasts;
  bool transferFails = false;
  int bindings = 0;
  std::function<void()> closedBinding;
  GameResultShareWith3rdUI* bar = nullptr;
};

// Automatic upload: the server passes the record; the bar polls every 3 s, at most five times.
TEST_F(StravaBarTest, AutomaticUploadPollsUntilTheServerAnswers) {
  // For "112" the polls at 3 and 6 s are undecided and the one at 9 s succeeds. In "n2" the 'n'
  // costs one try, while 'f' ends the round at the first poll.
  struct Case {
    std::string answers;  // poll answers: a state digit, 'n' another server code, 'f' a failed request
    S end;
    int polls;
    double seconds;  // when the end state is reached
    std::string toast;
  } cases[] = {
      {"112", S::UPLOADED, 3, 9, "uploadsuccess"},
      {"n2", S::UPLOADED, 2, 6, "uploadsuccess"},
      {"11111", S::REUPLOAD, 5, 15, "Upload Fail"},
      {"13", S::REUPLOAD, 2, 6, "Upload Fail"},
      {"f", S::REUPLOAD, 1, 3, "Upload Fail"},
  };
  for (const auto& c : cases) {
    // Called by hand for each case, so that the bar, its poll count and the toasts start from
    // nothing.
    SetUp();
    answers.assign(c.answers.begin(), c.answers.end());
    bar->Show(false, MatchType::FreeRide);
    // The page showed before the record key arrived: the upload picture waits.
    EXPECT_EQ(bar->curUploadState, S::WAIT_UPLOAD);
    EXPECT_TRUE(bar->reloadImg->gameObject()->activeSelf());
    bar->SetUploadKey("rec-1");
    EXPECT_EQ(bar->curUploadState, S::UPLOAD_ANI) << c.answers;
    EXPECT_TRUE(bar->uploadingBg->activeSelf());
    // Looks half a second before and after the expected moment: for a 9 s case, at 8.5 and 9.5 s.
    loop().RunFor(c.seconds - 0.5);
    EXPECT_EQ(bar->curUploadState, S::UPLOAD_ANI) << c.answers;
    loop().RunFor(1.0);
    EXPECT_EQ(bar->curUploadState, c.end) << c.answers;
    // Long enough for six more timers, so a round that failed to stop would raise the poll count.
    loop().RunFor(20);
    EXPECT_EQ(bar->polls, c.polls) << c.answers;
    EXPECT_EQ(toasts, std::vector<std::string>{c.toast}) << c.answers;
    EXPECT_TRUE(transfers.empty());  // the server passes it by itself
    EXPECT_EQ(bar->uploadSuccessImg->gameObject()->activeSelf(), c.end == S::UPLOADED);
    TearDown();
  }
}

TEST_F(StravaBarTest, ClicksRestartATransferOnlyFromUploadOrReupload) {
  answers = {'1', '1', '1', '1', '1'};
  bar->Show(false, MatchType::FreeRide);
  bar->SetUploadKey("rec-2");
  bar->stravaBtn->Press();  // during UPLOAD_ANI: ignored
  EXPECT_TRUE(transfers.empty());
  // Just past the fifth poll at 15 s, where the bar gives up and clicks count again.
  loop().RunFor(16);
  ASSERT_EQ(bar->curUploadState, S::REUPLOAD);
  answers = {'2'};
  bar->stravaBtn->Press();
  EXPECT_EQ(bar->tryTime, 0);
  EXPECT_EQ(transfers, std::vector<std::string>{"rec-2"});
  EXPECT_EQ(bar->uploadStatus, 1);  // the transfer was accepted
  loop().RunFor(3.5);
  EXPECT_EQ(bar->curUploadState, S::UPLOADED);
  bar->stravaBtn->Press();  // final
  EXPECT_EQ(transfers.size(), 1u);
}

TEST_F(StravaBarTest, AFailedTransferEndsThePollingWithoutAPoll) {
  profile.autoUpload = true;
  bar->Show(false, MatchType::FreeRide);
  bar->SetUploadKey("rec-3");
  // Covers the poll at 3 s; its undecided answer has already armed another timer for 6 s.
  loop().RunFor(4);  // the automatic check's polls
  int before = bar->polls;
  transferFails = true;
  // Set by hand because the running check holds UPLOAD_ANI, in which a click does nothing.
  bar->ChangeBtnState(S::REUPLOAD);
  bar->stravaBtn->Press();
  EXPECT_TRUE(bar->uploadFailed);
  EXPECT_EQ(bar->curUploadState, S::REUPLOAD);
  loop().RunFor(20);
  // Neither the timer armed before the click nor the one started by the refused transfer may poll.
  EXPECT_EQ(bar->polls, before);
}

TEST_F(StravaBarTest, UnboundAndManualRidersAndHiddenBars) {
  profile.strava.status = 0;
  bar->Show(false, MatchType::FreeRide);
  bar->SetUploadKey("rec-4");
  // SetUploadKey returns early for an unbound rider and leaves UPLOAD, the state from which a
  // click can open the binding.
  EXPECT_EQ(bar->curUploadState, S::UPLOAD);
  bar->stravaBtn->Press();
  EXPECT_EQ(bindings, 1);
  // Bound on the binding page with automatic upload: the transfer starts when it closes.
  profile.strava.status = 1;
  // The profile is changed first because the callback reads it again to learn whether the binding
  // was made.
  closedBinding();
  EXPECT_EQ(transfers, std::vector<std::string>{"rec-4"});

  // A hidden bar keeps no state.
  bar->gameObject()->SetActive(false);
  auto go = engine::GameObject::Create("Hidden", MakeCanvas("C2"));
  go->SetActive(false);
  auto* hidden = go->AddComponent<GameResultShareWith3rdUI>();
  hidden->Show(true, MatchType::FreeRide);
  // Returns at the shown test, so the state keeps its initial value.
  hidden->ChangeBtnState(S::UPLOADED);
  EXPECT_EQ(hidden->curUploadState, S::UPLOAD);
}

TEST_F(StravaBarTest, ToastsMutedDuringACaptureAndEntriesByPage) {
  answers = {'3'};
  bar->Show(false, MatchType::FreeRide);
  bar->HideForShare(false);
  EXPECT_FLOAT_EQ(bar->cg->alpha, 0);
  bar->SetUploadKey("rec-5");
  loop().RunFor(4);
  EXPECT_EQ(bar->curUploadState, S::REUPLOAD);
  // Checked before the bar is shown again: the failure toast was dropped during the capture.
  EXPECT_TRUE(toasts.empty());
  bar->HideForShare(true);

  auto pagerGo = engine::GameObject::Create("Pager", MakeCanvas("C3"));
  auto* pager = pagerGo->AddComponent<ResultUIAnim>();
  bar->pager = pager;
  pager->curPageIndex = 1;
  // The entries are worked out in Update, so one frame must pass after each change.
  loop().RunFrames(1);
  EXPECT_FALSE(bar->stravaObj->activeSelf());  // the chart page of a bike ride
  GameResultShareWith3rdUI::hooks.rower = [] { return true; };
  loop().RunFrames(1);
  EXPECT_TRUE(bar->stravaObj->activeSelf());
  GameResultShareWith3rdUI::hooks.rower = [] { return false; };
  pager->curPageIndex = 0;
  GameResultShareWith3rdUI::hooks.hasMerachFirstRecord = [] { return true; };
  // The early exit overrides the first record, so the Merach entry stays hidden though its other
  // condition holds.
  GameResultShareWith3rdUI::hooks.exitWithin500 = [] { return true; };
  loop().RunFrames(1);
  EXPECT_TRUE(bar->stravaObj->activeSelf());
  EXPECT_FALSE(bar->merachObj->activeSelf());
  GameResultShareWith3rdUI::hooks.exitWithin500 = [] { return false; };
  loop().RunFrames(1);
  EXPECT_TRUE(bar->merachObj->activeSelf());
}

}  // namespace
}  // namespace quorin
