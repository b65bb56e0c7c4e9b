// PowerChecker: the power-integrity check of one trainer. A trainer of the maker that appends
// check data to its Indoor Bike Data gets three random coefficients ("set_key" on the bike
// computer characteristic); in organised races every periodic check compares the value it
// reports with c1 x P^2 + c2 x P + c3 of its own power and counts the mismatches.
//
//   auto checker = std::make_shared<PowerChecker>();
//   dev->powerChecker = checker;                 // BLEBridge::hooks.makePowerChecker does this
//   checker->GetTamperCount();                   // -1 until the trainer announced support
//
// Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "devices/bridge/DeviceStatus.h"
#include "engine/Task.h"

namespace quorin {

class PowerChecker : public PowerIntegrityCheck {
 public:
  // Reported and expected values may differ by this many units (rounding in the firmware).
  static constexpr float kTolerance = 2.0f;
  // Coefficients are drawn from 1..kMaxCoefficient.
  static constexpr int kMaxCoefficient = 9;

  struct PowerTamperInfo {
    int eid = 0;
    float targerData = 0;
    float tamper = 0;
    float power = 0;
  };

  std::string uuid;
  bool supportCheck = false;
  int tamperCount = 0;
  std::array<int, 3> tamperData{};

  void CheckSupportPowerValidation(const std::string& uuid, int index, const std::vector<uint8_t>& payload) override;
  void CheckPowerValidation(int index, const std::vector<uint8_t>& payload, float power) override;
  // Draws new coefficients and writes "set_key<c1>,<c2>,<c3>" to the trainer 3, 6 and 9 s later.
  void SendTamperData();
  void GenerateTamperData();
  // No support, count 0, coefficients zero.
  void Reset();
  // The mismatch count, or -1 when the trainer does not support the check.
  int GetTamperCount() const { return supportCheck ? tamperCount : -1; }
  void ResetTamperCount() { tamperCount = 0; }
  // The text written to the trainer for the current coefficients.
  std::string SetKeyText() const;
  // The event's id for mismatch reports (the selected organised event's by default).
  static inline std::function<int()> currentEventId;
  // Whether the periodic check runs now (organised races by default).
  static inline std::function<bool()> checkActive;

 private:
  engine::RoutineHandle sending_;
};

}  // namespace quorin
