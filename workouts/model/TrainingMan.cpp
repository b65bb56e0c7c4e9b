/*
 * Keeps the ride-time state of the selected workout or music class: which step is current, what it
 * asks of the rider and when it ends. Mode, machine and rider figures are read from GameController
 * and BLEBridge at every call, with Relax, Bicycle and zero standing in while those are absent.
 * The mode picks one of the two selected workouts, and the shared step index picks the step from
 * which the target getters compute. EnterNextStep moves that index forward, the two jump methods
 * place it from a clock, and EmptyData puts the state back for the next ride.
 */
#include "workouts/model/TrainingMan.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "shell/GameController.h"

namespace quorin {
namespace {
TrainingMan* instance = nullptr;
}  // namespace

bool IsStepWorkoutMode(MatchType m) {
  return m == MatchType::Workout || m == MatchType::TeamWorkout || m == MatchType::DateRidingWorkout;
}

bool IsMusicClassMode(MatchType m) {
  return m == MatchType::MusicWorkout || m == MatchType::RowMusicWorkout || m == MatchType::MusicFreeRide ||
         m == MatchType::MusicTeam || m == MatchType::MusicMatch;
}

// Gives the target as a fraction of the reference: 90 with unit "%" is 0.9, and 150 with unit "w"
// is 0.75 for an FTP of 200.
float WorkoutStep::TargetPowerPercent(ConnectMode mode, float ftp, int spinAbility) const {
  if (!unit) return 0;
  if (*unit == "%") return targetPower / 100.0f;
  if (*unit == "w") {
    float reference = mode != ConnectMode::Bicycle ? static_cast<float>(spinAbility) : ftp;
    // A rider without a reference has no fraction rather than an infinite one.
    return reference > 0 ? targetPower / reference : 0.0f;
  }
  return 0;
}

// Repeats the lines ten times in order, so ids 4 and 9 give twenty entries 4, 9, 4, 9 and so on.
// GetLineDir must use the same count and order, since entry i of both describes one line.
std::vector<int> MusicWorkout::GetLineId() const {
  std::vector<int> ids;
  if (lines.empty()) return ids;
  for (size_t i = 0; i < 10 * lines.size(); ++i) ids.push_back(lines[i % lines.size()].id);
  return ids;
}

std::vector<bool> MusicWorkout::GetLineDir() const {
  std::vector<bool> dirs;
  if (lines.empty()) return dirs;
  for (size_t i = 0; i < 10 * lines.size(); ++i) dirs.push_back(lines[i % lines.size()].dir);
  return dirs;
}

TrainingMan* TrainingMan::Instance() {
  if (instance) return instance;
  return GameController::manager ? GameController::manager->Get<TrainingMan>() : nullptr;
}

void TrainingMan::SetInstance(TrainingMan* tm) { instance = tm; }

TrainingMan::TrainingMan() : ftpIds{46580, 36560, 32438, 35285, 259168} { stepStart = true; }

// Unregisters only itself, so destroying a second object leaves the registered one in place.
TrainingMan::~TrainingMan() {
  if (instance == this) instance = nullptr;
}

MatchType TrainingMan::Mode() const {
  return GameController::manager ? GameController::manager->CurMatchType() : MatchType::Relax;
}

ConnectMode TrainingMan::Machine() const {
  return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle;
}

float TrainingMan::RiderFtp() const { return GameController::manager ? GameController::manager->userInfo.FTP : 0; }

int TrainingMan::RiderSpinAbility() const {
  return GameController::manager ? GameController::manager->userInfo.spinAbility : 0;
}

float TrainingMan::RiderHeartReference() const {
  return GameController::manager ? static_cast<float>(GameController::manager->userInfo.GetHeartRate()) : 0;
}

Workout* TrainingMan::CurrentWorkout() const {
  if (IsMusicClassMode(Mode())) return selectedMusicWorkout.get();
  return selectedNormalWorkout.get();
}

WorkoutStep* TrainingMan::CurStep() const {
  Workout* w = CurrentWorkout();
  if (!w || w->stepList.empty()) return nullptr;
  // The clamp lets a stale index, for example after a shorter workout was selected, yield the last
  // step instead of reading past the list.
  size_t i = static_cast<size_t>(std::clamp(stepIndex_, 0, static_cast<int>(w->stepList.size()) - 1));
  return w->stepList[i].get();
}

void TrainingMan::MultiParam(float v) {
  // Compared in hundredths so that 0.71 - 0.01 lands on the bound rather than just above it.
  float hundredths = std::round(v * 100.0f);
  if (hundredths <= 70.0f) multiParam_ = 0.7f;
  else if (hundredths > 130.0f) multiParam_ = 1.3f;
  else multiParam_ = hundredths / 100.0f;
}

// With an FTP of 200, a 90 % step and a multiplier of 1.1 the result is 1.1 x 180 = 198 W. A "w"
// step scales its own watts and needs no reference.
float TrainingMan::TargetPower() const {
  WorkoutStep* s = CurStep();
  if (!s || !s->unit) return 0;
  double value = 0;
  if (*s->unit == "%") {
    double reference = Machine() != ConnectMode::Bicycle ? RiderSpinAbility() : RiderFtp();
    value = multiParam_ * (reference * s->targetPower / 100.0);
  } else if (*s->unit == "w") {
    value = static_cast<double>(s->targetPower) * multiParam_;
  } else {
    return 0;
  }
  if (s->targetPower < 0) return 0;
  // Half to even; the multiplier's float error is taken off first so that 1.0 x 212.5 stays a tie.
  double scaled = std::round(value * 1e4) / 1e4;
  return static_cast<float>(std::nearbyint(scaled));
}

float TrainingMan::TargetCadence() const {
  WorkoutStep* s = CurStep();
  return s ? s->targetCadence : -1.0f;
}

float TrainingMan::TargetMinHeart() const {
  WorkoutStep* s = CurStep();
  return s ? s->targetMinHeart / 100.0f * RiderHeartReference() : 0.0f;
}

float TrainingMan::TargetMaxHeart() const {
  WorkoutStep* s = CurStep();
  return s ? s->targetMaxHeart / 100.0f * RiderHeartReference() : 0.0f;
}

void TrainingMan::EnterNextStep() {
  stepStart = true;
  stepEnd = true;
  ++stepIndex_;
  Workout* w = IsStepWorkoutMode(Mode()) ? static_cast<Workout*>(selectedNormalWorkout.get())
                                         : static_cast<Workout*>(selectedMusicWorkout.get());
  int n = w ? static_cast<int>(w->stepList.size()) : 0;
  if (stepIndex_ < n) return;
  // isFinish guards the lap: further calls past the end come here again but do not close it a
  // second time.
  if (!isFinish) {
    try {
      if (BikeManager::manager) BikeManager::manager->EndLap();
    } catch (const std::exception& e) {
      engine::Log::Error("[Workout] the last lap could not be closed: ", e.what());
    }
  }
  stepStart = false;
  // Back to the last step, so CurStep keeps returning it after the finish; without steps the index
  // is 0.
  stepIndex_ = std::max(n - 1, 0);
  isFinish = true;
}

namespace {
// Counts the steps that ended before t. With ends 60, 120 and 180, t = 120 gives index 1, and t =
// 200 counts three and is clamped to 2. This relies on end times that do not decrease.
int ResumeIndex(const Workout* w, float t) {
  if (!w || w->stepList.empty()) return 0;
  int count = 0;
  for (const auto& s : w->stepList)
    if (static_cast<float>(s->endTime) < t) ++count;
  return std::clamp(count, 0, static_cast<int>(w->stepList.size()) - 1);
}
}  // namespace

void TrainingMan::JumpToStep(float t) { stepIndex_ = ResumeIndex(selectedNormalWorkout.get(), t); }

void TrainingMan::JumpToMusicStep(float t) {
  stepIndex_ = ResumeIndex(selectedMusicWorkout.get(), t);
  engine::Log::Info("stepIndex", stepIndex_);
}

// The bound is strict, unlike in ResumeIndex: with ends 60, 120 and 180, t = 120 gives the third
// step here but the second there.
WorkoutStep* TrainingMan::GetStep(float t) const {
  const Workout* w = Mode() == MatchType::Workout ? static_cast<const Workout*>(selectedNormalWorkout.get())
                                                  : static_cast<const Workout*>(selectedMusicWorkout.get());
  if (!w) return nullptr;
  for (const auto& s : w->stepList)
    if (t < static_cast<float>(s->endTime)) return s.get();
  return nullptr;
}

void TrainingMan::Skip(float ridingTime) {
  Workout* w = CurrentWorkout();
  WorkoutStep* s = CurStep();
  if (!w || !s) return;
  bool last = stepIndex_ >= static_cast<int>(w->stepList.size()) - 1;
  float d = IsMusicClassMode(Mode()) ? 8.0f : 0.0f;
  // For a music step ending at 300 and a riding time of 250 this is 300 - 8 - 250 = 42; on the
  // last step no lead is kept and it is 50.
  skipedTime = static_cast<float>(s->endTime) - (last ? 0.0f : d) - ridingTime;
  skipedTraining = true;
}

void TrainingMan::CalCulateTestHeart(float h) {
  if (h <= 0.1f || !selectedNormalWorkout || selectedNormalWorkout->id != 35285) return;
  // Samples count only during index 21, the 22nd step; the average stays readable afterwards,
  // until a reset.
  if (stepIndex_ == 21) {
    totalHeartRate += h;
    ++totalHeartRateCount;
  }
  avgHeartRateForTest = totalHeartRateCount > 0 ? totalHeartRate / static_cast<float>(totalHeartRateCount) : 0.0f;
}

void TrainingMan::ResetTestHeartCalculation() {
  totalHeartRate = 0;
  totalHeartRateCount = 0;
  avgHeartRateForTest = 0;
}

void TrainingMan::EmptyData() {
  ResetTestHeartCalculation();
  isFinish = false;
  stepIndex_ = 0;
  skipedTime = 0;
  skipedTraining = false;
  midWayJoin = false;
  stepStart = true;
  stepEnd = false;
  multiParam_ = 1;
  if (auto* gc = GameController::manager) {
    gc->ErgOn(true);
    gc->aiRiding = false;
  }
  selectedNormalWorkout.reset();
  selectedMusicWorkout.reset();
}

}  // namespace quorin
