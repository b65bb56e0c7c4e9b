// Class scoring: the grading table, streak bonuses by band, stops and the continuity score,
// the completions, whole classes, the training-camp rule and the rowing variant.
#include "workouts/music/ScoreManager.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

class ScoreManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    TrainingMan::SetInstance(&tm);
  }
  void TearDown() override { TrainingMan::SetInstance(nullptr); }
  static MusicWorkout Class(int seconds) {
    MusicWorkout w;
    w.duration = seconds;
    return w;
  }
  TrainingMan tm;
};

TEST_F(ScoreManagerTest, EachTickIsGradedByItsDistanceFromTheTarget) {
  struct Case {
    int cadence, points;
    bool streakGoesOn, error;
  };
  for (Case c : {Case{80, 5, true, false},
                 {81, 5, true, false},
                 {78, 4, true, false},
                 {77, 3, false, false},
                 {84, 2, false, false},
                 {75, 1, false, false},
                 {70, 0, false, false},
                 {90, 0, false, false},
                 {69, 0, false, true},
                 {0, 0, false, true}}) {
    CadenceManager m;
    for (int i = 0; i < 3; ++i) m.CalScore(80, 80);  // a running streak of 3, 15 points
    m.CalScore(80, c.cadence);
    EXPECT_EQ(m.correctScore, 15 + c.points) << c.cadence;
    EXPECT_EQ(m.stableCount, c.streakGoesOn ? 4 : 0) << c.cadence;
    EXPECT_EQ(m.cadenceErrorCount, c.error ? 1 : 0) << c.cadence;
    EXPECT_EQ(m.stableScore, 0) << c.cadence;  // three ticks bank nothing
  }
  // A zero cadence is a stop as well.
  CadenceManager stop;
  stop.CalScore(80, 0);
  EXPECT_EQ(stop.stopCount, 1);
  EXPECT_EQ(stop.stopTotalCount, 1);
}

TEST_F(ScoreManagerTest, AStreakIsPaidAtTheRateOfItsLengthBand) {
  struct Case {
    int length, bonus;
  };
  for (Case c :
       {Case{4, 0}, {5, 50}, {10, 100}, {11, 220}, {30, 600}, {31, 930}, {60, 1800}, {61, 3050}}) {
    CadenceManager m;
    for (int i = 0; i < c.length; ++i) m.CalScore(80, 80);
    m.CalScore(80, 60);  // ends it
    EXPECT_EQ(m.stableScore, c.bonus) << c.length;
    EXPECT_EQ(m.maxStableCount, c.length);
  }
}

TEST_F(ScoreManagerTest, StopsCountStoppedMinutesAndLongStopsLoseTheContinuity) {
  auto stopFor = [](CadenceManager& m, int ticks) {
    for (int i = 0; i < ticks; ++i) m.CalScore(80, 0);
    m.CalScore(80, 80);
  };
  CadenceManager exact;
  stopFor(exact, 300);
  EXPECT_EQ(exact.stopMinuteCount, 0);
  EXPECT_EQ(exact.continuityComp, 30);
  EXPECT_EQ(exact.ContinuityScore(2700), 0);   // the longest stop reached 300
  EXPECT_EQ(exact.ContinuityCompletion(), 0);  // 300 stop ticks: 30 - 10 x 3

  CadenceManager longer;
  stopFor(longer, 301);
  EXPECT_EQ(longer.continuityComp, 0);

  CadenceManager one;
  stopFor(one, 61);
  EXPECT_EQ(one.stopMinuteCount, 1);
  EXPECT_EQ(one.ContinuityScore(2700), 2160);  // 2700 x 0.8

  // Six stopped minutes in a 2700 s class would be 2700 x (1 - 1.2) = -540: the score stops at 0.
  CadenceManager six;
  for (int i = 0; i < 6; ++i) stopFor(six, 100);
  EXPECT_EQ(six.stopMinuteCount, 6);
  EXPECT_EQ(six.ContinuityScore(2700), 0);
  CadenceManager five;
  for (int i = 0; i < 5; ++i) stopFor(five, 100);
  EXPECT_EQ(five.ContinuityScore(2700), 0);  // 2700 x (1 - 1.0)
}

TEST_F(ScoreManagerTest, CompletionLosesThreeForEveryThirtyStopOrErrorTicks) {
  struct Case {
    int ticks, completion;
  };
  for (Case c : {Case{29, 30}, {30, 27}, {59, 27}, {60, 24}, {299, 3}, {300, 0}, {450, 0}}) {
    CadenceManager m;
    m.stopTotalCount = c.ticks;
    m.cadenceErrorCount = c.ticks;
    EXPECT_EQ(m.ContinuityCompletion(), c.completion) << c.ticks;
    EXPECT_EQ(m.CorrectnessCompletion(), c.completion) << c.ticks;
  }
}

TEST_F(ScoreManagerTest, PausedTicksEndTheStreakAndCountAsStopsAndErrors) {
  ScoreManager s;
  s.Config(Class(100));
  for (int i = 0; i < 5; ++i) s.CalScore(200, 80, 80, 120);
  s.SetPauseStatus(true);
  EXPECT_TRUE(s.GetPauseStatus());
  s.CalScore(200, 80, 80, 120);
  EXPECT_EQ(s.cadenceMan.correctScore, 25);  // no points while paused
  EXPECT_EQ(s.cadenceMan.stableScore, 50);   // the streak of 5 was banked
  EXPECT_EQ(s.cadenceMan.stopTotalCount, 1);
  EXPECT_EQ(s.cadenceMan.cadenceErrorCount, 1);
  EXPECT_EQ(s.cadenceMan.stopCount, 0);
  EXPECT_EQ(s.powerTime, 5);
  EXPECT_EQ(s.heartRateTime, 5);
}

TEST_F(ScoreManagerTest, AWholeClassRiddenOnTargetScoresAndCompletesInFull) {
  ScoreManager s;
  s.Config(Class(100));
  for (int i = 0; i < 100; ++i) s.CalScore(200, 80, 80, 120);
  EXPECT_EQ(s.GetCurrentCadenceScore(), 500);  // the streak is still running
  EXPECT_EQ(s.powerScore, 100);                // 100 x 1000 x 0.1 / 100
  EXPECT_EQ(s.heartScore, 150);                // 100 x 1000 x 0.15 / 100
  s.trainingFinished = true;
  // 500 points + the streak of 100 at 50 each + the continuity score of 100.
  EXPECT_EQ(s.GetCadenceScore(), 5600);
  EXPECT_EQ(s.GetTotalScore(), 5850);
  EXPECT_EQ(s.GetTotalScore(), 5850);  // asked again at the end
  EXPECT_EQ(s.GetMaxStableCount(), 100);
  EXPECT_EQ(s.GetCompletion(), 100);
  EXPECT_EQ(s.GetAllCompletion(), (std::array<int, 3>{40, 30, 30}));
  EXPECT_TRUE(s.GetCampIsFinish());

  // Skipped forward or joined late: no finish points; a late join still passes the camp rule.
  tm.skipedTraining = true;
  EXPECT_EQ(s.GetCompletion(), 60);
  EXPECT_FALSE(s.GetCampIsFinish());
  tm.skipedTraining = false;
  tm.midWayJoin = true;
  EXPECT_EQ(s.GetFinishScore(), 0);
  EXPECT_TRUE(s.GetCampIsFinish());
}

TEST_F(ScoreManagerTest, AClassWithoutLengthScoresNoPowerOrHeartAndNoCadenceTotalMeansNoTotal) {
  ScoreManager off;
  off.Config(Class(0));
  for (int i = 0; i < 20; ++i) off.CalScore(200, 80, 60, 120);  // 20 off: no points
  EXPECT_EQ(off.powerTime, 20);
  EXPECT_EQ(off.powerScore, 0);
  EXPECT_EQ(off.heartScore, 0);
  EXPECT_EQ(off.GetTotalScore(), 0);

  // Off target in a 100 s class: only the continuity score, plus power and heart.
  ScoreManager riding;
  riding.Config(Class(100));
  for (int i = 0; i < 20; ++i) riding.CalScore(200, 80, 60, 120);
  EXPECT_EQ(riding.GetTotalScore(), 100 + 20 + 30);

  ScoreManager empty;
  empty.Config(Class(0));
  for (int i = 0; i < 10; ++i) empty.CalScore(200, 80, 80, 120);
  EXPECT_EQ(empty.GetTotalScore(), 50 + 100);  // points and the streak of 10; no continuity
}

TEST_F(ScoreManagerTest, RowingGradesStrokesWithAStreakBonusAndHintsTheRower) {
  struct Case {
    int rate, points, streak;
  };
  // After one stroke on target (5 + bonus 1), a stroke at each distance.
  for (Case c : {Case{24, 5 + 1, 2}, {25, 4 + 1, 2}, {22, 2 + 1, 2}, {27, 1, 0}, {20, 0, 0}}) {
    RowCadenceManager m;
    m.CalScore(24, 24, nullptr);
    m.CalScore(24, c.rate, nullptr);
    EXPECT_EQ(m.correctScore, 6 + c.points) << c.rate;
    EXPECT_EQ(m.stableCount, c.streak) << c.rate;
  }
  struct Bonus {
    int n, bonus;
  };
  for (Bonus b : {Bonus{0, 0},
                  {1, 1},
                  {9, 1},
                  {10, 2},
                  {39, 3},
                  {40, 4},
                  {79, 5},
                  {99, 6},
                  {100, 7},
                  {199, 8},
                  {200, 9},
                  {399, 10},
                  {999, 16},
                  {1000, 17},
                  {5000, 17}})
    EXPECT_EQ(RowCadenceManager::StrokeBonus(b.n), b.bonus) << b.n;

  MessageHub hub;
  std::vector<std::pair<int, int>> hints;
  hub.Subscribe<UpdateRowerAlertMessage>([&](const UpdateRowerAlertMessage& m) {
    hints.push_back({m.current, m.target});
  });
  auto s = ScoreManager::ForClass(Class(600), MatchType::RowMusicWorkout);
  ASSERT_TRUE(s->IsRower());
  static_cast<RowScoreManager&>(*s).hub = &hub;
  s->SetPauseStatus(true);  // not consulted by the rowing grading
  s->CalScore(300, 24, 0, 120);
  EXPECT_TRUE(hints.empty());  // no stroke rate seen yet
  s->CalScore(300, 24, 24, 120);
  s->CalScore(300, 24, 23, 120);
  EXPECT_EQ(hints, (std::vector<std::pair<int, int>>{{24, 24}, {23, 24}}));
  EXPECT_EQ(s->GetTotalScore(), 6 + 5);
  EXPECT_EQ(s->GetCurrentCadenceScore(), 11);
  EXPECT_EQ(s->GetMaxStableCount(), 2);
  EXPECT_EQ(s->powerScore, 0);
  // The completions are computed: unfinished, no finish points.
  EXPECT_EQ(s->GetAllCompletion(), (std::array<int, 3>{0, 30, 30}));
  s->trainingFinished = true;
  EXPECT_EQ(s->GetAllCompletion(), (std::array<int, 3>{40, 30, 30}));
}

}  // namespace
}  // namespace quorin
