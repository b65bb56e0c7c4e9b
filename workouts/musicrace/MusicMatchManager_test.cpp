/*
 * Drives one MusicMatchManager per case through the handlers the server messages reach and checks
 * what it lets out again: its state, the stored pairing, the kinds it publishes and the room it
 * sets. The manager takes its clock, its publisher and its room setter as hooks, so a test can set
 * the time by hand and read effects from plain vectors. States are forced with CurMusicMatchState,
 * which lets a case begin anywhere in the matchmaking sequence. The later cases cover result
 * parsing, verdicts and request bodies, which need no state set.
 */
#include "workouts/musicrace/MusicMatchManager.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

using json = nlohmann::json;

// The hooks capture this fixture's address, so it has to stay where it was built; the tests keep
// it as a local and never copy it. The clock counts in milliseconds.
struct Fixture {
  MusicMatchManager m;
  int64_t now = 0;
  std::vector<int> published;
  std::vector<std::pair<int32_t, int32_t>> rooms;
  Fixture() {
    m.serverTime = [this] { return now; };
    m.publish = [this](const HubMessage&, int kind) { published.push_back(kind); };
    m.setRoom = [this](int32_t r, int32_t map) { rooms.emplace_back(r, map); };
  }
};

// The type is given apart from the ids, so that a body can claim a single race and still list four
// riders. The status list is sized from the ids to keep both arrays in step.
json Pairing(int type, std::vector<uint32_t> ids) {
  std::vector<int> status(ids.size(), 1);
  return {{"mrid", 77}, {"match_at", 1700000000123}, {"info", ids}, {"status", status}, {"type", type}};
}

TEST(MusicMatchManager, PairingSplitsTeamsAndPublishesOnlyWhenTheCountFitsTheType) {
  struct Case {
    int type;
    std::vector<uint32_t> ids;
    std::vector<bool> teams;
    bool published;
  };
  const Case cases[] = {
      {1, {11, 12}, {true, false}, true},
      {2, {11, 12, 13, 14}, {true, true, false, false}, true},
      {1, {11, 12, 13, 14}, {true, true, false, false}, false},
      {2, {11, 12}, {true, true, false, false}, false},
      {1, {11, 12, 13, 14, 15}, {true, true, false, false}, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.m.CurMusicMatchState(MusicMatchState::StartMatch);
    f.m.OnRecMusicMatchInfo(Pairing(c.type, c.ids));
    SCOPED_TRACE(c.ids.size());
    // The state advances even when the count does not fit; the missing publication is then the
    // only sign of it.
    EXPECT_EQ(f.m.curMusicMatchState, MusicMatchState::GetMatchState);
    EXPECT_EQ(f.m.musicMatchInfo.isBlueTeam, c.teams);
    EXPECT_EQ(f.m.musicMatchInfo.infos, c.ids);
    EXPECT_EQ(f.m.musicMatchInfo.mrid, 77);
    EXPECT_EQ(f.m.musicMatchInfo.matchTime, 1700000000123);
    EXPECT_EQ(f.published, c.published ? std::vector<int>{0} : std::vector<int>{});
    // Every rider of the pairing has a side; a fifth one and a stranger are red.
    EXPECT_TRUE(f.m.IsBlueTeam(11));
    // In the last row 15 is a listed rider at index 4, one past the four flags; in the other rows
    // it is a stranger.
    EXPECT_FALSE(f.m.IsBlueTeam(15));
    EXPECT_FALSE(f.m.IsBlueTeam(99));
  }
}

TEST(MusicMatchManager, MessagesInTheWrongStateChangeNothing) {
  struct Case {
    MusicMatchState state;
    bool pairing;  // else a race start
    MusicMatchState after;
    std::vector<int> published;
  };
  const Case cases[] = {
      {MusicMatchState::CanStart, true, MusicMatchState::CanStart, {}},
      {MusicMatchState::ConfirmMatch, true, MusicMatchState::ConfirmMatch, {}},
      {MusicMatchState::GetMatchState, false, MusicMatchState::GetMatchState, {}},
      {MusicMatchState::StartMatch, false, MusicMatchState::StartMatch, {}},
      {MusicMatchState::ConfirmMatch, false, MusicMatchState::FinishMatch, {1}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.m.CurMusicMatchState(c.state);
    // One body complete for both handlers, so that a refusal can only come from the state.
    json body = Pairing(1, {11, 12});
    body["begin_at"] = 1700000100;
    body["meid"] = 5005;
    if (c.pairing)
      f.m.OnRecMusicMatchInfo(body);
    else
      f.m.OnRecMusicMatchGameInfo(body);
    SCOPED_TRACE(MusicMatchStateName(c.state));
    EXPECT_EQ(f.m.curMusicMatchState, c.after);
    EXPECT_EQ(f.published, c.published);
    if (c.after == MusicMatchState::FinishMatch) {
      EXPECT_EQ(f.m.musicMatchInfo.meid, 5005);
      EXPECT_EQ(f.m.musicMatchInfo.startTime, 1700000100);
      // The race's meid doubles as the room number.
      EXPECT_EQ(f.rooms, (std::vector<std::pair<int32_t, int32_t>>{{5005, 6}}));
    } else {
      // A refused message must not leave its riders behind either.
      EXPECT_TRUE(f.m.musicMatchInfo.infos.empty());
      EXPECT_TRUE(f.rooms.empty());
    }
  }
}

TEST(MusicMatchManager, UnreadableBodiesAreLoggedAndDropped) {
  Fixture f;
  f.m.CurMusicMatchState(MusicMatchState::StartMatch);
  f.m.OnRecMusicMatchInfo(json{{"mrid", "x"}});
  EXPECT_EQ(f.m.curMusicMatchState, MusicMatchState::GetMatchState);  // the state moved first
  EXPECT_TRUE(f.published.empty());
  f.m.CurMusicMatchState(MusicMatchState::ConfirmMatch);
  f.m.OnRecMusicMatchGameInfo(Pairing(1, {1, 2}));  // no "begin_at" nor "meid"
  // Unlike the pairing, a race start that cannot be read leaves the state where it was.
  EXPECT_EQ(f.m.curMusicMatchState, MusicMatchState::ConfirmMatch);
  EXPECT_TRUE(f.rooms.empty());
}

TEST(MusicMatchManager, RaceClockIsStrictAndNeedsTheFinishState) {
  Fixture f;
  f.m.courseTime = 60;
  f.m.musicMatchInfo.startTime = 1000;
  // startTime is in seconds: 1000 s is 1000000 ms, and the clock stands 1 ms past it, so only the
  // state can hold the race back.
  f.now = 1000 * 1000 + 1;
  EXPECT_FALSE(f.m.IsMusicMatchStart());  // not set yet
  f.m.CurMusicMatchState(MusicMatchState::FinishMatch);
  struct Case {
    int64_t now;
    bool started, ended;
  };
  // Start at 1000000 ms, end 60 s later at 1060000 ms; both limits are strict, so the exact
  // millisecond still counts as before.
  const Case cases[] = {{999999, false, false},
                        {1000000, false, false},
                        {1000001, true, false},
                        {1060000, true, false},
                        {1060001, true, true}};
  for (const Case& c : cases) {
    f.now = c.now;
    EXPECT_EQ(f.m.IsMusicMatchStart(), c.started) << c.now;
    EXPECT_EQ(f.m.IsMusicMatchEnd(), c.ended) << c.now;
  }
  f.m.totalScore = 5;
  f.m.InitData();
  EXPECT_EQ(f.m.curMusicMatchState, MusicMatchState::CanStart);
  EXPECT_EQ(f.m.totalScore, 0);
  EXPECT_EQ(f.m.musicMatchInfo.isBlueTeam, (std::vector<bool>{true, true, false, false}));
}

TEST(MusicMatchManager, ResultRowsGoToTheirTeamsWithRanksNamesAndCalories) {
  Fixture f;
  json data = {{"result", 2},
               {"info",
                {{{"uid", 1}, {"group", 1}, {"username", 12345}, {"avatar", "P50001"}, {"sex", 1},
                  {"score", 300}, {"combo", 9}, {"cal", 1234}},
                 {{"uid", 2}, {"group", 0}, {"username", "Ann"}, {"avatar", ""}, {"sex", 0},
                  {"score", 250}, {"combo", 4}, {"cal", 0}}}}};
  ASSERT_TRUE(f.m.ParseMusicMatchResult(data));
  EXPECT_EQ(f.m.gameResult, 2);
  ASSERT_EQ(f.m.redTeamResult.size(), 1u);
  ASSERT_EQ(f.m.blueTeamResult.size(), 1u);
  EXPECT_EQ(f.m.redTeamResult[0].userName, "12345");
  EXPECT_EQ(f.m.redTeamResult[0].rank, 1);
  EXPECT_NEAR(f.m.redTeamResult[0].cal, 12.34f, 1e-4);
  // Ranks count through the whole reply, not per team: Ann leads blue but came second. Calories
  // arrive in hundredths, 1234 for 12.34, and a numeric username becomes text.
  EXPECT_EQ(f.m.blueTeamResult[0].rank, 2);
  EXPECT_EQ(f.m.blueTeamResult[0].userName, "Ann");
  // A reply that is not a result keeps the last one.
  EXPECT_FALSE(f.m.ParseMusicMatchResult(json{{"info", 3}}));
  EXPECT_EQ(f.m.redTeamResult.size(), 1u);
}

TEST(MusicMatchManager, VerdictsFollowTheSideAndTheResult) {
  struct Case {
    bool blue;
    int result;
    const char* sprite;
  };
  // Result 0 is a blue win and 1 a red win; other values, here 2 and -1, read as a draw.
  const Case cases[] = {{true, 0, "img_victory"}, {true, 1, "img_lose"},  {false, 1, "img_victory"},
                        {false, 0, "img_lose"},   {true, 2, "img_draw"},  {false, -1, "img_draw"}};
  for (const Case& c : cases)
    EXPECT_STREQ(MusicMatchVerdictSprite(MusicMatchVerdictFor(c.blue, c.result)), c.sprite) << c.blue << c.result;
}

TEST(MusicMatchManager, RequestBodiesAndConfiguration) {
  Fixture f;
  f.m.musicMatchType = 2;
  f.m.SetQuickPlay(601, {79200, 68400});
  // The bodies are compared as text, so the order of the keys counts too.
  EXPECT_EQ(f.m.StartMatchBody(1), R"({"type":2,"sex":1,"mwid":601})");
  // The times were handed over late one first; the list is kept in ascending order.
  EXPECT_EQ(f.m.allowedTimeList, (std::vector<int64_t>{68400, 79200}));
  f.m.musicMatchInfo.mrid = 9;
  EXPECT_EQ(f.m.CanStartGameBody(), R"({"mrid":9})");
  EXPECT_EQ(f.m.startDistance, 300);
  EXPECT_EQ(f.m.matchTime, 12);
}

}  // namespace
}  // namespace quorin
