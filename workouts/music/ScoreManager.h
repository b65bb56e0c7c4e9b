// ScoreManager: the grading of a music class while it is ridden: how closely the cadence (the
// stroke rate on a rower) follows the step's target, the in-target streak, how continuously the
// rider pedals, and the seconds with power and heart rate. RowScoreManager grades a rowing
// class by strokes.
//
//   auto score = ScoreManager::ForClass(cls, MatchType::MusicWorkout);
//   score->CalScore(power, 80, cadence, heart);     // once per record tick
//   int total = score->GetTotalScore();             // the class total at its end
//
// Main thread only.
#pragma once

#include <array>
#include <memory>

#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

// The rowing page's stroke-rate hint: the rate now against the step's target.
struct UpdateRowerAlertMessage : HubMessage {
  int current = 0;
  int target = 0;
};

// Cadence grading of one class: points near the target, streak bonuses, stops and errors.
class CadenceManager {
 public:
  bool isPause = false;
  int correctScore = 0;
  int stableScore = 0;
  int stableCount = 0;
  int maxStableCount = 0;
  int stopCount = 0;
  int stopTotalCount = 0;
  int stopMinuteCount = 0;
  int maxStopCount = 0;
  int continuityComp = 30;
  int cadenceErrorCount = 0;
  int correctComp = 30;
  bool firstGetTotalScore = true;

  int CorrectScore() const { return correctScore; }
  int StableCount() const { return stableCount; }
  int MaxStableCount() const { return maxStableCount; }

  // One tick against `target` at cadence `current`.
  void CalScore(int target, int current);
  // The cadence total of a class of `duration` s: banks a still-running streak and closes a
  // running stop on the first call; the same value on every later call.
  int GetTotalScore(int duration);
  // The continuity score of a class of `duration` s: 0 once a stop lasted 300 ticks, else the
  // duration less a fifth of it per stopped minute, never below 0.
  int ContinuityScore(int duration) const;
  // Continuity / correctness completion, 0..30: 3 off per full 30 stop (error) ticks.
  int ContinuityCompletion() const;
  int CorrectnessCompletion() const;
  // The bonus of a streak of `n` ticks, paid at the rate of its length band.
  static int StreakBonus(int n);

 private:
  void BankStreak();
  void CloseStop();
};

// Stroke grading of a rowing class.
class RowCadenceManager {
 public:
  bool isPause = false;
  int correctScore = 0;
  int stableCount = 0;
  int maxStableCount = 0;
  bool receiveData = false;

  int CorrectScore() const { return correctScore; }
  int StableCount() const { return stableCount; }
  int MaxStableCount() const { return maxStableCount; }

  // One stroke against `target` at stroke rate `current`; publishes the rower hint on `hub`
  // (when given) once any stroke rate was seen.
  void CalScore(int target, int current, MessageHub* hub);
  // The per-stroke bonus of a streak of `n` strokes.
  static int StrokeBonus(int n);
};

class ScoreManager;

// The root's holder of the class's score manager (replaced at each class entry).
class ScoreHolder : public RootManager {
 public:
  static constexpr int kSlot = 28;
  std::unique_ptr<ScoreManager> scoreMan;
};

class ScoreManager {
 public:
  CadenceManager cadenceMan;
  int powerTime = 0;
  int heartRateTime = 0;
  int totalTime = 0;
  int powerScore = 0;
  int heartScore = 0;
  int totalScore = 0;
  bool trainingFinished = false;

  virtual ~ScoreManager() = default;
  // The class's manager the root holds (nullptr before the first class entry).
  static ScoreManager* Current();
  // A class entry's fresh manager replaces the held one.
  static void Replace(std::unique_ptr<ScoreManager> next);
  // Installs the root's holder in its slot.
  static void Install();
  // A fresh manager for `cls` in `mode` (a rowing manager in the rowing class mode).
  static std::unique_ptr<ScoreManager> ForClass(const MusicWorkout& cls, MatchType mode);

  // totalTime = the class duration, totalScore = 10 x it.
  void Config(const MusicWorkout& cls);

  virtual void CalScore(float power, int targetCadence, int cadence, float heartRate);
  // Cadence total + power + heart score; 0 while the cadence total is 0.
  virtual int GetTotalScore();
  virtual int GetStableCount() const { return cadenceMan.StableCount(); }
  virtual int GetMaxStableCount() const { return cadenceMan.MaxStableCount(); }
  // The running cadence score shown in the ride.
  virtual int GetCurrentCadenceScore() const {
    return cadenceMan.correctScore + cadenceMan.stableScore;
  }
  virtual int GetCadenceScore() { return cadenceMan.GetTotalScore(totalTime); }
  // Finish points + continuity + correctness completion (0..100).
  virtual int GetCompletion() const;
  // 40 when the class was ridden to its end without a skip forward or a late join, else 0.
  virtual int GetFinishScore() const;
  // [finish points, continuity completion, correctness completion].
  virtual std::array<int, 3> GetAllCompletion() const;
  virtual int GetContinuityScore() const { return cadenceMan.ContinuityScore(totalTime); }
  virtual void SetPauseStatus(bool paused) { cadenceMan.isPause = paused; }
  virtual bool GetPauseStatus() const { return cadenceMan.isPause; }
  // The training-camp rule: finished (a late join allowed) and over 70 in all.
  bool GetCampIsFinish() const;
  virtual bool IsRower() const { return false; }
};

// The rowing variant: strokes graded by RowCadenceManager; power and heart are not scored and
// the base's cadence grading is never fed (its completions stay full).
class RowScoreManager : public ScoreManager {
 public:
  RowCadenceManager rowCadenceMan;
  // Where the rower hint goes (the root's hub when null).
  MessageHub* hub = nullptr;

  void CalScore(float power, int targetCadence, int cadence, float heartRate) override;
  int GetTotalScore() override { return rowCadenceMan.correctScore; }
  int GetStableCount() const override { return rowCadenceMan.StableCount(); }
  int GetMaxStableCount() const override { return rowCadenceMan.MaxStableCount(); }
  int GetCurrentCadenceScore() const override { return rowCadenceMan.correctScore; }
  int GetCadenceScore() override { return rowCadenceMan.correctScore; }
  void SetPauseStatus(bool paused) override { rowCadenceMan.isPause = paused; }
  bool GetPauseStatus() const override { return rowCadenceMan.isPause; }
  bool IsRower() const override { return true; }
};

}  // namespace quorin
