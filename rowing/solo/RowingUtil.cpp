/*
 * Turns a class step's target power into what the rider sees and what the rowing machine is told,
 * and supplies the posture texts. StepTargetPower reduces a step to whole watts, and
 * ResistanceBand sorts watts into three bands. Label, colour and machine level all go through that
 * one function, so a changed threshold moves them together. Nothing is stored here: the rider's
 * values come from TrainingMan, the machine's range from its DeviceStatus.
 */
#include "rowing/solo/RowingUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceStatus.h"
#include "devices/control/TrainerCommands.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/UtilColor.h"
#include "workouts/library/LibraryRules.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin::RowingUtil {

std::string GetRowerPostureString(int posture) { return library::GetRowerPostureString(posture); }

// Posture 1 works with legs and trunk on straight arms; 2 and 3 keep the legs straight and differ
// in grip and in where the handle ends; 4 and 5 are the full stroke at different paces.
std::string GetRowerPostureIntroduce(int posture) {
  switch (posture) {
    case 1:
      return Tr("双手正握浆把，双腿发力，上半身核心收紧，向后拉浆至两腿伸直，躯干继续向后倾斜20至30度，直至把浆程拉满，整个过程中双臂保持伸直不参与做功，只依靠下肢和躯干力量划桨");
    case 2:
      return Tr("双手正握浆把，双腿发力向后蹬直后，膝关节锁死，躯干向后倾斜20至30度，依靠核心和上肢的力量曲臂将桨把拉至上腹部，接着向前回浆，躯干回到与地面垂直的位置，手臂伸直，然后继续完成划桨回浆动作，全程两腿伸直保持膝关节锁死，不参与做功");
    case 3:
      return Tr("双手反握浆把，双腿发力向后蹬直后，膝关节锁死，躯干向后倾斜20至30度，依靠核心和上肢的力量曲臂将桨把拉至下腹部，接着向前回浆，躯干回到与地面垂直的位置，手臂伸直，然后继续重复划桨回浆动作，全程两腿伸直保持膝关节锁死，不参与做功");
    case 4:
      return Tr("双手正握浆把，双腿发力向后蹬直后，膝关节锁死，躯干向后倾斜20至30度，依靠核心和上肢的力量曲臂将桨把拉至上腹部，接着向前回浆，躯干回到与地面垂直的位置，手臂伸直，屈膝，浆把还原至动作起始位置。注意划桨的速度是回浆速度的3倍左右。");
    case 5:
      return Tr("双手正握浆把，双腿发力向后蹬直后，膝关节锁死，躯干向后倾斜20至30度，依靠核心和上肢的力量曲臂将桨把拉至上腹部，接着向前回浆，躯干回到与地面垂直的位置，手臂伸直，屈膝，浆把还原至动作起始位置。注意划桨的速度与回浆速度的相同。");
    default: return "";
  }
}

int ResistanceBand(float targetPower) {
  if (targetPower < 120) return 0;
  if (targetPower < 180) return 1;
  return 2;  // 180 W and above, and a power that is not a number
}

std::string GetRowerResistance(float targetPower) {
  switch (ResistanceBand(targetPower)) {
    case 0: return Tr("低阻力");
    case 1: return Tr("中阻力");
    default: return Tr("高阻力");
  }
}

std::string GetRowerResistanceColorText(float targetPower) {
  static const char* const colours[] = {"#17CE73", "#FFA149", "#FF7751"};
  return colours[ResistanceBand(targetPower)];
}

engine::Color GetRowerResistanceColor(float targetPower) {
  return Util::GetColorFromString(GetRowerResistanceColorText(targetPower));
}

std::optional<int> RowerResistanceLevel(const DeviceStatus& machine, float targetPower) {
  if (!machine.deviceSupportResistanceLevel) return std::nullopt;
  const int lo = machine.minResistanceLevel, hi = machine.maxResistanceLevel, inc = machine.minIncrement;
  // An increment of zero or less counts as no steps, which avoids a division by zero and leaves
  // the minimum level.
  const int steps = inc > 0 ? (hi - lo) / inc : 0;
  // Whole-number division drops the remainders. Levels 1 to 24 in steps of 1 make 23 steps: the
  // low band takes 23 / 6 = 3 and each higher band adds 23 / 3 = 7, so the levels are 4, 11 and
  // 18.
  int share = steps / 6;
  const int band = ResistanceBand(targetPower);
  if (band >= 1) share += steps / 3;
  if (band >= 2) share += steps / 3;
  int level = lo + std::max(inc, 0) * share;
  // The command carries one byte: a level outside the machine's range or a byte is held at the
  // nearest end instead of being wrapped.
  level = std::clamp(level, std::min(lo, hi), std::max(lo, hi));
  return std::clamp(level, 0, 255);
}

std::optional<int> SendRowerResistance(float targetPower) {
  auto* hub = BLEBridge::manager;
  if (!hub) return std::nullopt;
  std::shared_ptr<DeviceStatus> rower = hub->GetDeviceInfoByType(BLEType::Rower);
  if (!rower) return std::nullopt;
  std::optional<int> level = RowerResistanceLevel(*rower, targetPower);
  if (!level) return std::nullopt;
  engine::Log::Info("SendRowerResistancevalue", *level);
  TrainerCommands::BLETBSendRowerResistanceLevel(rower->UUID, *level);
  return level;
}

float StepTargetPower(const WorkoutStep& step, ConnectMode machine, float ftp, int spinAbility,
                      float multiParam) {
  if (!step.unit || step.targetPower < 0) return 0;
  double value = 0;
  if (*step.unit == "%") {
    const double reference = machine != ConnectMode::Bicycle ? spinAbility : ftp;
    value = multiParam * (reference * step.targetPower / 100.0);
  } else if (*step.unit == "w") {
    value = static_cast<double>(step.targetPower) * multiParam;
  } else {
    return 0;
  }
  // Half to even, once the multiplier's float error is taken off (1.0 x 212.5 stays a tie).
  const double scaled = std::round(value * 1e4) / 1e4;
  // For 75 W times 1.1 the float product is about 82.5000018, which would round to 83; cut to four
  // decimals it is the tie 82.5 and gives 82.
  return static_cast<float>(std::nearbyint(scaled));
}

float StepTargetPower(const WorkoutStep& step) {
  TrainingMan* tm = TrainingMan::Instance();
  // Without a TrainingMan the rider's values are 0 and the multiplier is 1: a watt step keeps its
  // watts, a percentage step gives 0.
  if (!tm) return StepTargetPower(step, ConnectMode::Rower, 0, 0, 1);
  return StepTargetPower(step, tm->Machine(), tm->RiderFtp(), tm->RiderSpinAbility(), tm->MultiParam());
}

// %g keeps six significant digits, so 1234567 becomes "1.23457e+06".
std::string ShortNumber(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
  return buf;
}

}  // namespace quorin::RowingUtil
