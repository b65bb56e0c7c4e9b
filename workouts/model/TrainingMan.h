// TrainingMan: the workout library held in memory (catalogue categories, classes, workouts,
// music leaderboard, live group workout table), the parsers that fill it from API replies,
// and the ride-time state of the workout being ridden (current step, targets, intensity
// multiplier, lap flags for the ride driver, skipped time, the threshold heart-rate test).
//
//   TrainingMan tm;
//   if (tm.ParseOneNormalWorkout(reply, nullptr) != 0) ShowError(tm.lastError);
//   tm.selectedNormalWorkout = tm.workoutDict.at(35);
//   float watts = tm.TargetPower();          // the current step's target for the trainer
//   tm.EnterNextStep();                      // at the end of the step
//
// The root owns one (`GameController.trainingMan`); it lives for the whole run. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ride/driver/BikeManager.h"
#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

// The lap flags (stepStart, stepEnd, isFinish) are the ride driver's view of the workout.
class TrainingMan : public RootManager, public BikeManager::WorkoutSteps {
 public:
  // The root's instance (nullptr before the root built it); tests may set their own.
  static TrainingMan* Instance();
  static void SetInstance(TrainingMan* tm);

  TrainingMan();
  ~TrainingMan() override;

  // Workouts whose ride offers the FTP update afterwards.
  std::vector<int64_t> ftpIds;

  // --- library -----------------------------------------------------------------------------
  RecommendWorkoutCat recommendCats;
  std::vector<WorkoutCatPtr> cats;
  std::vector<WorkoutCatPtr> purchasedCats;
  std::map<int, PreWorkoutPtr> preWorkoutDict;     // first object seen per class stays
  std::map<int, NormalWorkoutPtr> workoutDict;
  std::map<int, MusicWorkoutPtr> musicWorkoutDict;
  std::map<int, int> teamWorkoutParamDict;
  std::map<int, MusicRank> musicRankDic;
  MusicRank musicSelfRank;
  bool isWorkoutInfoJoin = false;

  // The signed-in rider's id for the leaderboard's own row (default: the root's user).
  uint32_t selfUid = 0;

  // The last parse error (empty after a parse that succeeded).
  std::string lastError;
  // Steps one workout may expand to; more fail its parse.
  static constexpr size_t kMaxSteps = 10000;
  // Tips one workout may expand to (repeat blocks copy their steps' tips); more fail its parse.
  static constexpr size_t kMaxTips = 100000;

  // Parsers: 0 on success, -1 when a required key is missing or of another kind (what was
  // stored before stays stored; `lastError` names the key).
  int ParseAllWorkoutCat(const nlohmann::json& data);
  int ParseRecommandWorkout(const nlohmann::json& data);
  int ParseNormalWorkoutList(const nlohmann::json& data);
  int ParseMusicWorkoutList(const nlohmann::json& data);
  // Fills `workout` (a new one when null) and stores it under its id.
  int ParseOneNormalWorkout(const nlohmann::json& entry, NormalWorkoutPtr workout);
  int ParseOneMusicWorkout(MusicWorkoutPtr workout, const nlohmann::json& entry);
  int ParseMusicRank(const nlohmann::json& data);
  int ParseTeamWorkoutParams(const nlohmann::json& data);
  // Takes over the workouts and music classes the session's event and join replies kept as
  // plain replies (EventApi::raceData, which keeps them as its fetch cache): each one not yet
  // held with steps is parsed into workoutDict or musicWorkoutDict with its class id. Returns
  // how many were taken; a reply that does not parse is left out.
  int AdoptRaceData();

  // --- ride-time state ---------------------------------------------------------------------
  NormalWorkoutPtr selectedNormalWorkout;
  MusicWorkoutPtr selectedMusicWorkout;
  float skipedTime = 0;
  bool skipedTraining = false;
  bool midWayJoin = false;
  float totalHeartRate = 0;
  int totalHeartRateCount = 0;
  float avgHeartRateForTest = 0;

  // The current workout: the music class in the music modes, else the structured one.
  Workout* CurrentWorkout() const;
  // The step at StepIndex of the current workout (nullptr without a workout with steps).
  WorkoutStep* CurStep() const;
  int StepIndex() const { return stepIndex_; }
  float MultiParam() const { return multiParam_; }
  // Sets the multiplier within [0.7, 1.3].
  void MultiParam(float v);
  // The current step's target in watts (rounded half to even); 0 without a power target.
  float TargetPower() const;
  // The current step's cadence target (-1 without one).
  float TargetCadence() const;
  // Heart targets in bpm from the rider's heart-rate reference (0 without).
  float TargetMinHeart() const;
  float TargetMaxHeart() const;
  // Moves to the next step; past the last one ends the last lap once and sets isFinish.
  void EnterNextStep();
  // Places StepIndex for the workout clock t (a step ending at t still runs).
  void JumpToStep(float t);
  void JumpToMusicStep(float t);
  // The step running at clock t (nullptr at or after the end).
  WorkoutStep* GetStep(float t) const;
  // The skip of the in-ride menu at riding time r: the current step ends now (music: 8 s later).
  void Skip(float ridingTime);
  // The threshold heart-rate test's sample of heart rate h.
  void CalCulateTestHeart(float h);
  void ResetTestHeartCalculation();
  // Resets the ride-time state at the end of a ride (ERG on, selections cleared).
  void EmptyData();

  // The ride's mode, machine and rider as the session sees them (the root, the device hub).
  MatchType Mode() const;
  ConnectMode Machine() const;
  float RiderFtp() const;
  int RiderSpinAbility() const;
  float RiderHeartReference() const;

 private:
  int stepIndex_ = 0;
  float multiParam_ = 1;
};

// The modes whose structured workout moves by steps and makes laps (Workout, TeamWorkout,
// DateRidingWorkout).
bool IsStepWorkoutMode(MatchType m);
// The music-class modes.
bool IsMusicClassMode(MatchType m);

}  // namespace quorin
