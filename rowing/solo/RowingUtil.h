// The rowing helpers: the names and introductions of the rowing postures a class step asks
// for, the resistance band of a step's target power (label, colour and the share of the
// machine's level steps) and the resistance command sent to the rowing machine.
//
//   std::string name = RowingUtil::GetRowerPostureString(2);       // "直腿半程划船"
//   engine::Color c = RowingUtil::GetRowerResistanceColor(150);    // middle band
//   RowingUtil::SendRowerResistance(150);                          // level of the middle band
//
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/Math.h"
#include "shell/RideTypes.h"

namespace quorin {

class DeviceStatus;
struct WorkoutStep;

namespace RowingUtil {

// The posture's name; "" outside 1..5.
std::string GetRowerPostureString(int posture);
// The posture's introduction; "" outside 1..5.
std::string GetRowerPostureIntroduce(int posture);

// The band of a target power: 0 below 120 W, 1 from 120 W to below 180 W, 2 from 180 W on (a
// power that is not a number falls in the last band).
int ResistanceBand(float targetPower);
// The band's label ("低阻力", "中阻力", "高阻力").
std::string GetRowerResistance(float targetPower);
// The band's colour text ("#17CE73", "#FFA149", "#FF7751") and colour.
std::string GetRowerResistanceColorText(float targetPower);
engine::Color GetRowerResistanceColor(float targetPower);

// The level a machine with this range gets for a target power: the band's share of the range's
// steps above the minimum, kept inside the machine's range and one byte. nullopt when the
// machine takes no resistance levels.
std::optional<int> RowerResistanceLevel(const DeviceStatus& machine, float targetPower);

// Sends the level of the target power to the connected rowing machine (nothing without one, or
// when it takes no levels). Returns the level sent.
std::optional<int> SendRowerResistance(float targetPower);

// A class step's target power in watts: a percentage of the rider's spinning ability (of the
// FTP on a bicycle) or watts, times the class multiplier, rounded half to even; 0 without a
// power target. The label, the colours and the level sent all come from this value.
float StepTargetPower(const WorkoutStep& step, ConnectMode machine, float ftp, int spinAbility,
                      float multiParam);
// The same for the signed-in rider on the connected machine and the class's multiplier.
float StepTargetPower(const WorkoutStep& step);

// A number in its shortest form: 24 → "24", 22.5 → "22.5".
std::string ShortNumber(float value);

}  // namespace RowingUtil
}  // namespace quorin
