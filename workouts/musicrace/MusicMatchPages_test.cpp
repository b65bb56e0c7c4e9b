// The race pages on the virtual loop: the opening window, the matchmaking window's countdowns,
// automatic confirmation, retry and exit, and the result panels' layout and totals.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "net/realtime/Message.h"
#include "results/history/ActivityRecordManager.h"
#include "testing/EngineTest.h"
#include "workouts/musicrace/MusicMatchIndexUI.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "workouts/musicrace/MusicMatchNearByItem.h"
#include "workouts/musicrace/MusicMatchResultUI.h"
#include "workouts/musicrace/MusicMatchWindow.h"

namespace quorin {
namespace {

using quorinnet::Message;

TEST(MusicMatchIndex, OpeningWindowExcludesItsBoundsAndReadsAsClockTimes) {
  // Seconds of the day: 68400 is 19 * 3600 and 79200 is 22 * 3600.
  const std::vector<int64_t> w = {68400, 79200};
  struct Case {
    int64_t t;
    bool open;
  };
  // Both bounds are shut: the race opens one second after 19:00 and closes on the stroke of 22:00.
  const Case cases[] = {{68399, false}, {68400, false}, {68401, true}, {79199, true}, {79200, false}};
  for (const Case& c : cases) EXPECT_EQ(MusicMatchIndexUI::IsAllowEnter(w, c.t), c.open) << c.t;
  // A list the quick-play page never filled (or filled with one entry) keeps the race closed.
  EXPECT_FALSE(MusicMatchIndexUI::IsAllowEnter({}, 70000));
  EXPECT_FALSE(MusicMatchIndexUI::IsAllowEnter({68400}, 70000));
  EXPECT_EQ(MusicMatchIndexUI::FormatTime(w), "19:00-22:00");
  // Times past a day wrap: 86400 reads as 0:00 and 90000 as 1:00.
  EXPECT_EQ(MusicMatchIndexUI::FormatTime({86400, 90000}), "0:00-1:00");
  EXPECT_EQ(MusicMatchIndexUI::FormatTime({}), "0:00-0:00");
  // As an end, 86400 reads 24:00 and does not wrap. The start of -1 is needed because the bounds
  // are excluded: it lets second 0 in, while the text still shows 0:00.
  EXPECT_EQ(MusicMatchIndexUI::FormatTime({-1, 86400}), "0:00-24:00");  // open all day
}

TEST(MusicMatchNearBy, NamesLongerThanSevenCharactersAreCutToSix) {
  // The accented case has 8 characters in 16 bytes; counting bytes would cut it in the wrong
  // place.
  const std::pair<const char*, const char*> cases[] = {
      {"Rider77", "Rider77"},          // 7: whole
      {"Rider888", "Rider8..."},       // 8: 6 and the points
      {"", ""},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9..."},  // characters, not bytes
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MusicMatchNearByItem::ShortName(in), out) << in;
}

// Puts a real manager, hub and window together and replaces what lies outside them. Messages enter
// through the manager's handlers, travel over the hub to the window, and the window's answers land
// in sent, exits and status4. Time passes only through loop().RunFor; serverMs stays fixed unless
// a test moves it.
class MusicMatchWindowTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    MusicMatchManager::SetInstance(&m);
    m.serverTime = [this] { return serverMs; };
    // The hook gets the base type, so the kind decides which message it is cast back to before the
    // hub sees it. Kind 0 is the pairing and kind 1 the race start; the cast is unchecked, so the
    // two must agree.
    m.publish = [this](const HubMessage& msg, int kind) {
      if (kind == 0) hub.Publish(static_cast<const MusicMatchRecMatchInfoMsg&>(msg));
      if (kind == 1) hub.Publish(static_cast<const MusicMatchRecGameInfoMsg&>(msg));
    };
    m.setRoom = [](int32_t, int32_t) {};
  }
  void TearDown() override {
    // The manager is a member of this fixture, so the global pointer is dropped before it can
    // dangle. The scene goes next, while the engine set up by the base class still stands.
    MusicMatchManager::SetInstance(nullptr);
    root.reset();
    EngineTest::TearDown();
  }
  MusicMatchWindow* Open(int type) {
    m.musicMatchType = type;
    // Replacing root lets go of the scene of an earlier call, which allows a test to open several
    // windows in turn.
    root = engine::GameObject::Create("Ride");
    auto* w = MusicMatchWindow::Create(root.get(), &hub);
    w->sceneLoaded = [] { return true; };
    // Read when the window asks, so a test sets extra before it opens the window.
    w->randomExtra = [this] { return extra; };
    w->serverTime = [this] { return serverMs; };
    w->send = [this](int32_t id, const std::string& body) { sent.emplace_back(id, body); };
    w->exitGame = [this] { ++exits; };
    w->startSendingStates = [this] { ++status4; };
    w->clickLog = [](const std::string&) {};
    w->tryGetUser = [](uint32_t uid, sync_messages::UserInfo& out) {
      out.id = uid;
      out.sex = uid % 2;
      return true;
    };
    // The request comes last, since it works with the hooks set above.
    w->StartRequest();
    return w;
  }
  // The type comes from the manager, so the number of ids alone decides whether the pairing fits
  // the race.
  void Pair(std::vector<uint32_t> ids) {
    nlohmann::json body = {{"mrid", 42}, {"match_at", 1}, {"info", ids}, {"status", std::vector<int>(ids.size(), 1)},
                           {"type", m.musicMatchType}};
    m.OnRecMusicMatchInfo(body);
  }
  // beginAt is in seconds, whereas serverMs is in milliseconds; callers divide by 1000.
  void Start(int64_t beginAt) {
    nlohmann::json body = {{"mrid", 42}, {"match_at", 1},          {"info", {1, 2}}, {"status", {1, 1}},
                           {"type", 1},  {"begin_at", beginAt}, {"meid", 900}};
    m.OnRecMusicMatchGameInfo(body);
  }
  MusicMatchManager m;
  MessageHub hub;
  std::shared_ptr<engine::GameObject> root;
  std::vector<std::pair<int32_t, std::string>> sent;
  int exits = 0, status4 = 0, extra = 2;
  int64_t serverMs = 1'000'000'000;
};

TEST_F(MusicMatchWindowTest, MatchmakingCountdownRunsMatchTimePlusExtraAndLeavesARideWithoutOpponents) {
  for (int drawn : {2, 7}) {
    extra = drawn;
    exits = 0;
    sent.clear();
    // The manager outlives the window of the previous round, so its state and the fail flag are
    // put back by hand.
    m.InitData();
    m.isMatchFailExitGame = false;
    auto* w = Open(1);
    loop().RunFor(0.6);  // the scene wait and 0.4 s more
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, Message::MSG_MUSICMATCH_START_MATCH);
    EXPECT_EQ(m.curMusicMatchState, MusicMatchState::StartMatch);
    ASSERT_FALSE(w->countdownShown.empty());
    // The two rounds start from 14 and 19.
    EXPECT_EQ(w->countdownShown.front(), std::to_string(12 + drawn));
    // N + 1 seconds after it first showed N, the ride is left.
    loop().RunFor(12 + drawn + 0.5);
    // The 0 stays up for a second of its own. With 2 drawn, 15.1 s have passed here and the ride
    // still stands; at 15.7 s it has been left.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(w->countdownShown.back(), "0");
    loop().RunFor(0.6);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(m.isMatchFailExitGame);
  }
}

TEST_F(MusicMatchWindowTest, AfterACancelTheRequestWaitsMatchTimeAndTheCountdownGrowsByIt) {
  // The flag is what the exit button leaves behind in the manager.
  m.isClickCancelMatchBtn = true;
  auto* w = Open(1);
  // The request is due after 12 s plus the usual 0.4 s; 12.3 s and 12.5 s lie on either side of
  // it.
  loop().RunFor(12.3);
  EXPECT_TRUE(sent.empty());
  loop().RunFor(0.2);
  ASSERT_EQ(sent.size(), 1u);
  // 12 of match time, 2 drawn and 12 for the wait make 26.
  EXPECT_EQ(w->countdownShown.front(), std::to_string(12 + 2 + 12));
}

TEST_F(MusicMatchWindowTest, APairingIsConfirmedThreeSecondsLaterAndTheRaceStartCountsToFourSecondsBefore) {
  auto* w = Open(1);
  loop().RunFor(0.6);
  Pair({1, 2});
  EXPECT_EQ(w->countdownShown.back(), "5");  // the confirmation countdown
  // Once paired, the rider can no longer leave through the button.
  EXPECT_FALSE(w->exitBtn->gameObject()->activeSelf());
  EXPECT_TRUE(w->waitOthersText->gameObject()->activeSelf());
  // Slots 0 and 1 belong to blue, 2 and 3 to red. A single race uses the first slot of each side,
  // so the second rider lands in slot 2.
  EXPECT_FALSE(w->musicMatchAvaterItems[1]->gameObject()->activeSelf());
  EXPECT_EQ(w->musicMatchAvaterItems[0]->uid, 1u);
  EXPECT_EQ(w->musicMatchAvaterItems[2]->uid, 2u);
  EXPECT_EQ(Util::ColorToHex(w->musicMatchAvaterItems[0]->bg->color), "#2BD4FF");
  EXPECT_EQ(Util::ColorToHex(w->musicMatchAvaterItems[2]->bg->color), "#F76796");
  // 2.9 s and 3.1 s bracket the confirmation, which goes out by itself and names the pairing's
  // mrid.
  loop().RunFor(2.9);
  EXPECT_EQ(sent.size(), 1u);
  loop().RunFor(0.2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], (std::pair<int32_t, std::string>{Message::MSG_MUSICMATCH_CAN_START_GAME, R"({"mrid":42})"}));
  EXPECT_EQ(m.curMusicMatchState, MusicMatchState::ConfirmMatch);
  // The start lies 10 s ahead: a countdown of 6, the window gone 7 s later.
  Start(serverMs / 1000 + 10);
  EXPECT_EQ(status4, 1);
  EXPECT_TRUE(w->matchSuccGO->activeSelf());
  // 10 s ahead less 4 gives a countdown of 6, and its 0 lasts a second as well, so 6.9 s and 7.1 s
  // bracket the closing.
  loop().RunFor(6.9);
  EXPECT_TRUE(w->gameObject()->activeSelf());
  loop().RunFor(0.2);
  EXPECT_FALSE(w->gameObject()->activeSelf());
  // Closing the window for the race is not leaving the ride.
  EXPECT_EQ(exits, 0);
}

TEST_F(MusicMatchWindowTest, NoStartAfterTheConfirmationStartsANewAttemptAndAWrongCountIsIgnored) {
  auto* w = Open(1);
  loop().RunFor(0.6);
  // The manager takes the state forward but publishes nothing, so the window goes on with its
  // matchmaking and keeps the exit button.
  Pair({1, 2, 3, 4});  // four riders for a single race
  EXPECT_TRUE(w->exitBtn->gameObject()->activeSelf());
  EXPECT_EQ(m.curMusicMatchState, MusicMatchState::GetMatchState);
  m.InitData();
  // A pairing is accepted only in StartMatch, and the ignored one has used that state up.
  m.curMusicMatchState = MusicMatchState::StartMatch;
  Pair({1, 2});
  loop().RunFor(3.1);
  // The four-rider pairing led to no confirmation; otherwise there would be three messages.
  ASSERT_EQ(sent.size(), 2u);  // request and confirmation
  // The confirmation countdown (5) runs out 6 s after the pairing: a new attempt asks again
  // once its scene wait (0.4 s) is over.
  loop().RunFor(3.5);
  // By now 6.6 s have passed since the pairing, just past the 6 s and the 0.4 s. Running out here
  // retries, whereas running out of the matchmaking countdown leaves the ride.
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(m.curMusicMatchState, MusicMatchState::StartMatch);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].first, Message::MSG_MUSICMATCH_START_MATCH);
  EXPECT_TRUE(w->exitBtn->gameObject()->activeSelf());
}

TEST_F(MusicMatchWindowTest, TheExitButtonLeavesAndMarksTheCancel) {
  auto* w = Open(2);
  // A double race shows the second red slot too.
  EXPECT_TRUE(w->musicMatchAvaterItems[3]->gameObject()->activeSelf());
  loop().RunFor(0.6);
  w->exitBtn->onClick.Invoke();
  EXPECT_EQ(exits, 1);
  // This mark is what delays the next request by the match time.
  EXPECT_TRUE(m.isClickCancelMatchBtn);
  EXPECT_EQ(m.curMusicMatchState, MusicMatchState::CanStart);
}

// --- result panels ---------------------------------------------------------------------------

class MusicMatchResultTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    MusicMatchManager::SetInstance(&m);
    root = engine::GameObject::Create("Finish");
  }
  void TearDown() override {
    MusicMatchManager::SetInstance(nullptr);
    root.reset();
    EngineTest::TearDown();
  }
  // Group 0 is blue and any other value red; cal is in hundredths of a kilocalorie.
  static nlohmann::json Rider(int uid, int group, int score, int cal = 0) {
    return {{"uid", uid},     {"group", group}, {"username", "r" + std::to_string(uid)}, {"avatar", ""},
            {"sex", 1},       {"score", score}, {"combo", 3},                             {"cal", cal}};
  }
  MusicMatchResultUI* Panel(uint32_t own, nlohmann::json reply) {
    auto* p = MusicMatchResultUI::Create(root.get());
    p->ownUid = [own] { return own; };
    p->fetch = [this, reply](int, std::function<void()> succ, std::function<void()> fail) {
      if (m.ParseMusicMatchResult(reply)) succ(); else fail();
    };
    p->Fetch();
    return p;
  }
  // Hidden rows show as "-", so a comparison covers the place of each rider as well as the order.
  std::vector<std::string> Rows(MusicMatchResultPanel* p) {
    std::vector<std::string> names;
    for (auto* r : p->musicMatchResultItem) names.push_back(r->gameObject()->activeSelf() ? r->userNameText->text : "-");
    return names;
  }
  MusicMatchManager m;
  std::shared_ptr<engine::GameObject> root;
};

TEST_F(MusicMatchResultTest, FinishPagePlacesTheWinningSideFirstWithTotalsAndVerdicts) {
  struct Case {
    int type;
    std::vector<uint32_t> ids;  // pairing (blue first)
    nlohmann::json reply;
    uint32_t own;
    const char* verdict;
    std::vector<std::string> rows;
    const char *blue, *red;
  };
  // The reply lists riders by score with the sides mixed; within a side that order is kept. In the
  // double race 300 + 250 = 550 stand against 200 + 100 = 300, and rider 4 is red, hence the
  // defeat.
  const Case cases[] = {
      // A single race the red rider won, seen by the blue rider.
      {1, {1, 2}, {{"result", 1}, {"info", {Rider(2, 1, 300), Rider(1, 0, 200)}}}, 1, "img_lose",
       {"r2", "-", "r1", "-"}, "Blue Team total score: 200", "Red Team total score: 300"},
      // A draw: blue first for both sides.
      {1, {1, 2}, {{"result", 2}, {"info", {Rider(2, 1, 250), Rider(1, 0, 250)}}}, 2, "img_draw",
       {"r1", "-", "r2", "-"}, "Blue Team total score: 250", "Red Team total score: 250"},
      // A double race blue won 550 to 300.
      {2, {1, 2, 3, 4},
       {{"result", 0}, {"info", {Rider(1, 0, 300), Rider(3, 1, 200), Rider(2, 0, 250), Rider(4, 1, 100)}}}, 4,
       "img_lose", {"r1", "r2", "r3", "r4"}, "Blue Team total score: 550", "Red Team total score: 300"},
  };
  for (const Case& c : cases) {
    m.musicMatchType = c.type;
    m.musicMatchInfo = MusicMatchInfo{};
    // No pairing runs here, so the sides are set by hand. The finish page colours its rows and
    // picks the verdict from these, not from the groups in the reply.
    m.musicMatchInfo.infos = c.ids;
    m.musicMatchInfo.isBlueTeam = c.type == 1 ? std::vector<bool>{true, false} : std::vector<bool>{true, true, false, false};
    auto* p = Panel(c.own, c.reply);
    SCOPED_TRACE(c.verdict);
    EXPECT_TRUE(p->resultImage->gameObject()->activeSelf());
    EXPECT_FALSE(p->updateScoreBtn->gameObject()->activeSelf());
    EXPECT_EQ(p->resultImage->sprite, c.verdict);
    EXPECT_EQ(Rows(p), c.rows);
    EXPECT_EQ(p->blueTeamTotalScore->text, c.blue);
    EXPECT_EQ(p->redTeamTotalScore->text, c.red);
  }
}

TEST_F(MusicMatchResultTest, AResultTooShortForTheRaceEndsOnTheRetryButton) {
  m.musicMatchType = 2;
  m.musicMatchInfo.infos = {1, 2, 3, 4};
  // A double race needs two riders per side and this reply has one each: it parses, but the panel
  // refuses it.
  auto* p = Panel(1, {{"result", 0}, {"info", {Rider(1, 0, 300), Rider(3, 1, 200)}}});
  EXPECT_FALSE(p->resultImage->gameObject()->activeSelf());
  EXPECT_TRUE(p->updateScoreBtn->gameObject()->activeSelf());
  // Here the parsing itself fails, as the info is no list; both ways must end on the same button.
  auto* q = Panel(1, {{"info", "not yet"}});
  EXPECT_TRUE(q->updateScoreBtn->gameObject()->activeSelf());
}

TEST_F(MusicMatchResultTest, RecordPanelFollowsTheRecordAndShowsTheRowsAnUnevenRecordHas) {
  RecordDetailInfo info;
  info.extraPk = ExtraPk{};
  info.extraPk->result = 1;
  // The own rider, uid 7, has group 0 and is blue. Result 1 puts red first, so the record's second
  // entry heads the card.
  info.extraPk->info = {{1, 7, "me", 1, 0, "", 120, 4, 4567}, {2, 8, "you", 0, 1, "", 300, 9, 100}};
  auto* p = MusicMatchResultForRec::Create(root.get());
  p->ownUid = [] { return 7u; };
  // The manager holds no pairing in this test, so the blue on the own row can only come from the
  // record's group.
  ASSERT_TRUE(p->SetContent(info));
  EXPECT_EQ(p->resultImage->sprite, "img_lose");  // the rider was blue in this record
  EXPECT_EQ(Rows(p), (std::vector<std::string>{"you", "-", "me", "-"}));
  EXPECT_EQ(p->musicMatchResultItem[2]->caloryText->text, "45.7 KCAL");
  EXPECT_EQ(Util::ColorToHex(p->musicMatchResultItem[2]->userNameText->color), "#C0FF35");  // the own row
  EXPECT_EQ(Util::ColorToHex(p->musicMatchResultItem[0]->userNameText->color), "#FFFFFF");
  EXPECT_EQ(Util::ColorToHex(p->musicMatchResultItem[2]->avatarBgImage->color), "#2BD4FF");
  EXPECT_EQ(Util::ColorToHex(p->musicMatchResultItem[0]->avatarBgImage->color), "#F76796");
  // Three entries, two of them red: the rows it has.
  info.extraPk->info.push_back({3, 9, "third", 0, 1, "", 50, 1, 0});
  // The same panel is filled again. Three entries no longer count as a single race, so both red
  // riders appear and 300 + 50 make the total, while the second blue row stays hidden.
  ASSERT_TRUE(p->SetContent(info));
  EXPECT_EQ(Rows(p), (std::vector<std::string>{"you", "third", "me", "-"}));
  EXPECT_EQ(p->redTeamTotalScore->text, "Red Team total score: 350");
}

}  // namespace
}  // namespace quorin
