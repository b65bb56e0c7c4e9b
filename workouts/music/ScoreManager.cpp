/*
 * Turns the ticks of a music class into points and completion percentages. Each tick updates
 * running counters, first for cadence and then, unless paused, for power and heart rate; scores
 * and completions are derived from those counters. Asking for the cadence total also settles the
 * open streak and stop, so it belongs after the last tick. Rowing classes feed a separate stroke
 * grader instead. One manager is held at a time and swapped whole at class entry, so no counter is
 * ever reset for a new class.
 */
#include "workouts/music/ScoreManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

// clamp(1 - 0.1 x floor(count / 30), 0, 1) x budget, rounded; 0 without a budget.
int Completion(int count, int budget) {
  // A zero budget, as left by a very long stop, gives 0 whatever the count. Otherwise 59 / 30 is 1
  // in whole numbers, so 59 ticks keep 0.9 x 30 = 27.
  if (budget < 1) return 0;
  float part = std::clamp(1.0f - 0.1f * static_cast<float>(count / 30), 0.0f, 1.0f);
  return static_cast<int>(std::lround(part * static_cast<float>(budget)));
}

}  // namespace

int CadenceManager::StreakBonus(int n) {
  // The rate applies to the whole streak, not just to the ticks past the band's edge: 10 ticks pay
  // 100, 11 pay 220.
  if (n >= 61) return 50 * n;
  if (n >= 31) return 30 * n;
  if (n >= 11) return 20 * n;
  if (n >= 5) return 10 * n;
  return 0;
}

void CadenceManager::BankStreak() {
  stableScore += StreakBonus(stableCount);
  stableCount = 0;
}

// Runs on every pedalling tick and changes nothing when no stop is open. A stop of 61 to 299 ticks
// adds one stopped minute, however long it was.
void CadenceManager::CloseStop() {
  maxStopCount = std::max(maxStopCount, stopCount);
  if (stopCount >= 61 && stopCount <= 299) ++stopMinuteCount;
  if (stopCount >= 301) continuityComp = 0;
  stopCount = 0;
}

void CadenceManager::CalScore(int target, int current) {
  // A paused tick earns nothing and leaves an open stop as it is: stopCount neither grows nor
  // closes.
  if (isPause) {
    ++cadenceErrorCount;
    ++stopTotalCount;
    BankStreak();
    return;
  }
  const int d = std::abs(target - current);
  if (d <= 2) {
    correctScore += d <= 1 ? 5 : 4;
    ++stableCount;
    maxStableCount = std::max(maxStableCount, stableCount);
  } else {
    // Distances 3, 4 and 5 give 3, 2 and 1 points. From 6 to 10 there are no points but no error
    // either; every distance above 2 ends the streak.
    if (d <= 5) correctScore += 6 - d;
    if (d >= 11) ++cadenceErrorCount;
    BankStreak();
  }
  if (current == 0) {
    ++stopCount;
    ++stopTotalCount;
  } else if (current > 0) {
    CloseStop();
  }
}

int CadenceManager::ContinuityScore(int duration) const {
  // Sees closed stops only; one still running counts once CloseStop has run.
  if (maxStopCount >= 300) return 0;
  const float d = static_cast<float>(duration);
  const float v = d + (d * -0.2f) * static_cast<float>(stopMinuteCount);
  // Six stopped minutes would take the score below zero: a rider loses the continuity score,
  // not points earned for cadence.
  return std::max(0, static_cast<int>(v));
}

int CadenceManager::GetTotalScore(int duration) {
  // The streak is paid here but not cleared, and the flag keeps a second call from paying it
  // again. A later off-target tick would still bank it, so no ticks may follow.
  if (correctScore != 0 && firstGetTotalScore) {
    stableScore += StreakBonus(stableCount);
    maxStableCount = std::max(maxStableCount, stableCount);
    firstGetTotalScore = false;
  }
  if (stopCount > 0) CloseStop();
  const int continuity = ContinuityScore(duration);
  engine::Log::Info("[Score] correct ", correctScore, " stable ", stableScore, " maxStop ",
                    maxStopCount, " stopMinutes ", stopMinuteCount);
  return correctScore + stableScore + continuity;
}

int CadenceManager::ContinuityCompletion() const {
  return Completion(stopTotalCount, continuityComp);
}
int CadenceManager::CorrectnessCompletion() const {
  return Completion(cadenceErrorCount, correctComp);
}

int RowCadenceManager::StrokeBonus(int n) {
  if (n <= 0) return 0;
  if (n < 10) return 1;
  if (n < 20) return 2;
  if (n < 40) return 3;
  if (n < 100) return 4 + (n - 40) / 20;  // 40-59: 4 … 80-99: 6
  if (n < 150) return 7;
  if (n < 200) return 8;
  if (n < 1000) return 9 + (n - 200) / 100;  // 200-299: 9 … 900-999: 16
  return 17;
}

void RowCadenceManager::CalScore(int target, int current, MessageHub* hub) {
  if (current >= 1) receiveData = true;
  const int d = std::abs(target - current);
  if (d <= 2) {
    correctScore += d == 0 ? 5 : d == 1 ? 4 : 2;
    ++stableCount;
    maxStableCount = std::max(maxStableCount, stableCount);
  } else {
    if (d == 3) correctScore += 1;
    stableCount = 0;
  }
  // Paid on every stroke, using the streak that includes it; a stroke that broke the streak has
  // count 0 and gets nothing.
  correctScore += StrokeBonus(stableCount);
  if (receiveData && hub) {
    UpdateRowerAlertMessage m;
    m.sender = this;
    m.current = current;
    m.target = target;
    hub->Publish(m);
  }
}

namespace {
// Without a root (tests of the pages alone) the manager is held here.
std::unique_ptr<ScoreManager> looseScore;

std::unique_ptr<ScoreManager>& Held() {
  if (auto* gc = GameController::manager)
    if (auto* h = gc->Get<ScoreHolder>()) return h->scoreMan;
  return looseScore;
}
}  // namespace

ScoreManager* ScoreManager::Current() { return Held().get(); }

// Destroys the previous manager, so pointers obtained earlier from Current() must not be kept
// across a class entry.
void ScoreManager::Replace(std::unique_ptr<ScoreManager> next) { Held() = std::move(next); }

void ScoreManager::Install() {
  ManagerSlots::Install(ScoreHolder::kSlot, "scoreMan", [] {
    auto h = std::make_unique<ScoreHolder>();
    h->scoreMan = std::make_unique<ScoreManager>();
    return h;
  });
}

std::unique_ptr<ScoreManager> ScoreManager::ForClass(const MusicWorkout& cls, MatchType mode) {
  std::unique_ptr<ScoreManager> s = mode == MatchType::RowMusicWorkout
                                        ? std::make_unique<RowScoreManager>()
                                        : std::make_unique<ScoreManager>();
  s->Config(cls);
  return s;
}

void ScoreManager::Config(const MusicWorkout& cls) {
  totalTime = cls.duration;
  totalScore = cls.duration * 10;
}

void ScoreManager::CalScore(float power, int targetCadence, int cadence, float heartRate) {
  cadenceMan.CalScore(targetCadence, cadence);
  if (cadenceMan.isPause) return;
  if (power > 0 && cadence >= 1) ++powerTime;
  if (cadence >= 1 && heartRate > 0) ++heartRateTime;
  // A class without a length has nothing to share its power and heart points over.
  if (totalTime <= 0) return;
  // Recomputed from the counters each time, so rounding never adds up. As totalScore is 10 x
  // totalTime, a second with power is worth 1 point and one with heart rate 1.5.
  powerScore = static_cast<int>(static_cast<float>(powerTime * totalScore) * 0.1f /
                                static_cast<float>(totalTime));
  heartScore = static_cast<int>(static_cast<float>(heartRateTime * totalScore) * 0.15f /
                                static_cast<float>(totalTime));
}

int ScoreManager::GetTotalScore() {
  const int cadence = GetCadenceScore();
  if (cadence == 0) return 0;
  return cadence + powerScore + heartScore;
}

int ScoreManager::GetFinishScore() const {
  TrainingMan* tm = TrainingMan::Instance();
  const bool skipped = tm && tm->skipedTraining;
  const bool lateJoin = tm && tm->midWayJoin;
  return trainingFinished && !skipped && !lateJoin ? 40 : 0;
}

std::array<int, 3> ScoreManager::GetAllCompletion() const {
  return {GetFinishScore(), cadenceMan.ContinuityCompletion(), cadenceMan.CorrectnessCompletion()};
}

int ScoreManager::GetCompletion() const {
  auto all = GetAllCompletion();
  return all[0] + all[1] + all[2];
}

bool ScoreManager::GetCampIsFinish() const {
  TrainingMan* tm = TrainingMan::Instance();
  const int finish = trainingFinished && !(tm && tm->skipedTraining) ? 40 : 0;
  const int sum = finish + cadenceMan.ContinuityCompletion() + cadenceMan.CorrectnessCompletion();
  engine::Log::Info("[Score] finishScore ", finish, " tempSum ", sum);
  // 40 + 30 + 0 is exactly 70 and fails; 40 + 30 + 3 passes.
  return finish > 39 && sum > 70;
}

void RowScoreManager::CalScore(float, int targetCadence, int cadence, float) {
  engine::Log::Warning("[Score] override方法");
  MessageHub* h = hub                       ? hub
                  : GameController::manager ? &GameController::manager->tinyMsgHub
                                            : nullptr;
  rowCadenceMan.CalScore(targetCadence, cadence, h);
}

}  // namespace quorin
