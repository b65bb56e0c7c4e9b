/*
 * Checks the ride-mode lookups against literal expected values, with small hand-filled
 * RideSelections and no running shell. Each test builds its own selections, so the tests share no
 * state and can run in any order. Ids within a test are mostly distinct numbers, which makes a
 * lookup that reads the wrong field fail visibly. Modes with surprising rules, such as fit-line
 * series events and rowing, get explicit checks.
 */
#include "shell/RideModeUtil.h"

#include <gtest/gtest.h>

namespace quorin::Util {
namespace {

using M = MatchType;

// Wraps the key in angle brackets, so an expectation shows both that the lookup was used and which
// key it received; texts that go through Tr come back without brackets.
std::string FakeText(const std::string& key) { return "<" + key + ">"; }

// The rows cover each MatchType enumerator, None included. A new mode needs a row here, since
// nothing forces the table to grow with the enum.
TEST(RideModeUtil, GameTypeTable) {
  struct Row {
    M mode;
    int bike, spinning;
  };
  // The rowing modes carry equal numbers in both columns because the spinning offset must not
  // touch them.
  const Row rows[] = {{M::Relax, 16, 116},          {M::Workout, 15, 115},       {M::FreeRide, 12, 112},
                      {M::Competition, 13, 113},    {M::Match, 17, 117},         {M::TeamWorkout, 18, 118},
                      {M::MusicWorkout, 19, 119},   {M::MusicFreeRide, 20, 120}, {M::MusicTeam, 40, 140},
                      {M::MusicMatch, 41, 141},     {M::DateRidingMatch, 42, 142}, {M::FreeRow, 201, 201},
                      {M::RowMusicWorkout, 202, 202}, {M::ExploreFreeRide, 43, 143}, {M::RowerRoomMatch, 203, 203},
                      {M::DateRidingWorkout, 44, 144}, {M::FitRoute, 45, 145},   {M::None, 0, 0}};
  for (const auto& r : rows) {
    // The mode's number is streamed so that a failure inside the loop tells which row broke.
    EXPECT_EQ(GetGameType(false, r.mode), r.bike) << static_cast<int>(r.mode);
    EXPECT_EQ(GetGameType(true, r.mode), r.spinning) << static_cast<int>(r.mode);
  }
}

// Pins the places where the start symbol and the record type part ways, so that nobody folds the
// two tables into one.
TEST(RideModeUtil, ActStartSymbolDiffersFromGameTypeForMusicModes) {
  EXPECT_EQ(GetActStartSymbol(M::MusicFreeRide), 19);
  EXPECT_EQ(GetGameType(false, M::MusicFreeRide), 20);
  EXPECT_EQ(GetActStartSymbol(M::MusicWorkout), 0);
  EXPECT_EQ(GetActStartSymbol(M::RowerRoomMatch), 203);
  EXPECT_EQ(GetActStartSymbol(M::FitRoute), 0);
  EXPECT_EQ(GetActStartSymbol(M::None), 0);
}

// Walks one descriptor through its states by editing it in place, so each expectation depends on
// the assignments above it.
TEST(RideModeUtil, SteeringLines) {
  RideSelections s;
  s.freeRide = FreeRideRouteInfo{"Lake", 7, true, "3,5,x"};
  // The unreadable "x" becomes 0 and keeps its place instead of being dropped.
  EXPECT_EQ(GetLinesByMatchType(M::FreeRide, s), (std::vector<int>{3, 5, 0}));
  // Steering is still on here; the empty text alone is enough to give nullopt.
  s.freeRide->steeringFeel = "";
  EXPECT_FALSE(GetLinesByMatchType(M::FreeRide, s));
  s.freeRide->steeringFeel = "3,5";
  // The reverse case: lines are present but the flag is off, so both queries say no.
  s.freeRide->isSteeringFeel = false;
  EXPECT_FALSE(GetLinesByMatchType(M::FreeRide, s));
  EXPECT_FALSE(GetIsSteeringFeelByMatchType(M::FreeRide, s));

  // The two booleans are isfitLine, then isSteeringFeel. With both true, the lines are withheld
  // while the steering flag is still reported.
  s.seriesEvent = SeriesEventInfo{"Leg 1", 11, 22, true, true, "4"};
  EXPECT_FALSE(GetLinesByMatchType(M::Competition, s));  // fit-line event
  EXPECT_TRUE(GetIsSteeringFeelByMatchType(M::Competition, s));
  s.seriesEvent->isfitLine = false;
  EXPECT_EQ(GetLinesByMatchType(M::Competition, s), (std::vector<int>{4}));
  // Workout has no steering case at all, so selections cannot change this result.
  EXPECT_FALSE(GetLinesByMatchType(M::Workout, s));
  EXPECT_FALSE(GetIsSteeringFeelByMatchType(M::Match, s));  // no event selected
}

// Fills the descriptors with neighbouring but different ids (30 and 31, 40 and 41) to tell apart
// the match, content, chat and parent lookups for the same mode.
TEST(RideModeUtil, NamesAndIds) {
  RideSelections s;
  s.freeRide = FreeRideRouteInfo{"Lake", 7, false, ""};
  // The order is name, `cid`, `id`, so 30 is both match id and parent id and 31 is the content id.
  s.normalWorkout = NormalWorkoutInfo{"FTP test", 30, 31};
  s.seriesEvent = SeriesEventInfo{"Leg", 40, 41, false, false, ""};
  s.entranceEvent = EntranceEventInfo{42};
  s.event = SelectedEventInfo{"Crit", 50, false, ""};
  s.exploreMapDetail = ExploreMapDetail{ExploreMapInfo{"Hills", 60}, false, ""};
  s.explorePoint = ExplorePointInfo{61};
  s.rowerRoomDetail = RowerRoomDetailInfo{"Row room", 70};
  EXPECT_EQ(GetMatchNameByMatchType(M::FreeRow, s), "自由划");
  EXPECT_EQ(GetGameName(M::FreeRow, s), "");
  EXPECT_EQ(GetMatchNameByMatchType(M::RowerRoomMatch, s), "划船房间赛");
  EXPECT_EQ(GetGameName(M::RowerRoomMatch, s), "Row room");
  EXPECT_EQ(GetMatchNameByMatchType(M::ExploreFreeRide, s), "Hills");
  EXPECT_EQ(GetMatchId(M::Workout, s), 30);
  EXPECT_EQ(GetContentId(M::Workout, s), 31);
  EXPECT_EQ(GetParentId(M::Workout, s, false), 30);
  EXPECT_EQ(GetMatchId(M::Competition, s), 40);
  EXPECT_EQ(GetChatMatchId(M::Competition, s), 41);
  EXPECT_EQ(GetParentId(M::Competition, s, false), 42);
  // An entrance event is selected in both Match checks; only the isSeries argument changes the
  // answer from 0 to 42.
  EXPECT_EQ(GetParentId(M::Match, s, false), 0);
  EXPECT_EQ(GetParentId(M::Match, s, true), 42);
  EXPECT_EQ(GetParentId(M::ExploreFreeRide, s, false), 60);
  EXPECT_EQ(GetMatchId(M::ExploreFreeRide, s), 61);
  EXPECT_EQ(GetMatchId(M::None, s), -1);
  // Dropping the map detail must bring the parent id back to 0 rather than read an empty optional.
  s.exploreMapDetail.reset();
  EXPECT_EQ(GetParentId(M::ExploreFreeRide, s, false), 0);
}

// The id a riding-setting click carries, by mode; "" when nothing is selected or the mode has none.
TEST(RideModeUtil, ShareBehaviorIdByMode) {
  RideSelections s;
  // `sid` is 7 and `lid` is 1203; the clicks must carry the second.
  s.freeRide = FreeRideRouteInfo{"Lake", 7, false, "", 1203};
  s.normalWorkout = NormalWorkoutInfo{"FTP test", 30, 31};
  s.seriesEvent = SeriesEventInfo{"Leg", 40, 41, false, false, ""};
  s.event = SelectedEventInfo{"Crit", 50, false, ""};
  // MusicWorkoutInfo puts `id` before `cid`, the opposite of NormalWorkoutInfo, so the expected id
  // is 55 and not 56.
  s.musicWorkout = MusicWorkoutInfo{"Beat", 55, 56};
  s.roomDetail = RoomDetailInfo{"Room", 65, false, ""};
  s.freeRow = FreeRowInfo{66};
  // A point is selected on purpose: ExploreFreeRide must still give "", although GetMatchId would
  // return 61.
  s.explorePoint = ExplorePointInfo{61};
  s.rowerRoomDetail = RowerRoomDetailInfo{"Row room", 70};
  s.fitRouteCommon = FitRouteCommon{80, {}, 0};
  const std::pair<M, const char*> cases[] = {
      {M::Relax, "1203"},          {M::FreeRide, "1203"},        {M::MusicFreeRide, "1203"},
      {M::Workout, "31"},          {M::TeamWorkout, "31"},       {M::Competition, "40"},
      {M::Match, "50"},            {M::MusicWorkout, "55"},      {M::MusicTeam, "55"},
      {M::MusicMatch, "55"},       {M::RowMusicWorkout, "55"},   {M::DateRidingMatch, "65"},
      {M::DateRidingWorkout, "65"}, {M::FreeRow, "66"},          {M::RowerRoomMatch, "70"},
      {M::FitRoute, "80"},         {M::ExploreFreeRide, ""},     {M::None, ""},
  };
  for (auto [mode, want] : cases) EXPECT_EQ(GetShareBehaviorId(mode, s), want) << static_cast<int>(mode);
  // Runs the same modes with nothing selected; the FreeRow pass also logs its warning, which is
  // expected here.
  RideSelections none;
  for (auto [mode, want] : cases) EXPECT_EQ(GetShareBehaviorId(mode, none), "") << static_cast<int>(mode);
}

// Covers both text sources, the lookup and Tr, then the edges of the record-name table.
TEST(RideModeUtil, TextsAndRecordNames) {
  RideSelections s;
  EXPECT_EQ(GetCurMatchTypeName(M::Workout, FakeText), "<loadPower training>");
  EXPECT_EQ(GetCurMatchTypeName(M::FreeRide, FakeText), "路线挑战");
  EXPECT_EQ(GetTipStrByCurMatchType(M::MusicTeam, s, FakeText), "<loadMusic group practiceTip>");
  // 6 is the gap in the enum, -1 is the value of None and 18 is one past the last entry; 17 below
  // is the last valid index.
  EXPECT_EQ(GetCurMatchTypeNameForRec(6), "");
  EXPECT_EQ(GetCurMatchTypeNameForRec(-1), "");
  EXPECT_EQ(GetCurMatchTypeNameForRec(18), "");
  EXPECT_EQ(GetCurMatchTypeNameForRec(10), "踏频PK赛");
  EXPECT_EQ(GetCurMatchTypeNameForRec(17), "我的路线");
}

// Groups three small lookups; the Competition check is made before and after an event is selected.
TEST(RideModeUtil, SymbolDataAndPowerChart) {
  EXPECT_EQ(GetSymbolData(0x12345678u, M::MusicMatch), 0x5678u);
  EXPECT_EQ(GetSymbolData(0x12345678u, M::FreeRide), 0u);
  RideSelections s;
  EXPECT_TRUE(IsShowPowerChart(M::Workout, s));
  EXPECT_FALSE(IsShowPowerChart(M::Relax, s));
  EXPECT_FALSE(IsShowPowerChart(M::Competition, s));
  // A default event has isfitLine false, so merely having one selected turns the chart on.
  s.seriesEvent = SeriesEventInfo{};
  EXPECT_TRUE(IsShowPowerChart(M::Competition, s));
  // The Chinese result has no italic in its name because that language reuses the upright bold
  // face.
  EXPECT_EQ(GetFontByType(FontType::BoldItalic, "zh-cn"), "Font/China/Alibaba-PuHuiTi-Bold");
  EXPECT_EQ(GetFontByType(FontType::BoldItalic, "en"), "Font/Global/Barlow-BoldItalic");
}

}  // namespace
}  // namespace quorin::Util
