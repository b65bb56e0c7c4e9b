/*
 * Hands a trainer three random coefficients, then compares the check value in its later frames
 * with the polynomial of the power passed in. CheckSupportPowerValidation has to come first: it
 * clears the old state, and only a recognised marker sets supportCheck and starts the key writes.
 * CheckPowerValidation does nothing until that flag is set. Both log a std::exception instead of
 * passing it to the caller.
 */
#include "devices/control/PowerChecker.h"

#include <cmath>
#include <exception>
#include <random>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

// The strings are taken by value because the coroutine runs on for about 9 s, long after the
// caller's temporaries such as the SetKeyText() result are gone.
engine::Task<void> SendKeyThreeTimes(std::string uuid, std::string text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  for (int i = 0; i < 3; ++i) {
    co_await engine::WaitSecondsRealtime(3.0);
    if (BLEBridge::manager) BLEBridge::manager->SendBikeComputerMsg(uuid, HexUtil::ByteArrayToString(bytes));
  }
}

bool CheckActiveNow() {
  if (PowerChecker::checkActive) return PowerChecker::checkActive();
  return GameController::manager && GameController::manager->CurMatchType() == MatchType::Match;
}

int EventIdNow() {
  if (PowerChecker::currentEventId) return PowerChecker::currentEventId();
  if (!GameController::manager) return 0;
  const auto& e = GameController::manager->rideSelections.event;
  return e ? e->eid : 0;
}

}  // namespace

void PowerChecker::Reset() {
  supportCheck = false;
  tamperCount = 0;
  tamperData = {0, 0, 0};
  sending_.Stop();
  sending_ = {};
}

void PowerChecker::GenerateTamperData() {
  static std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> dist(1, kMaxCoefficient);
  for (auto& c : tamperData) c = dist(rng);
}

std::string PowerChecker::SetKeyText() const {
  return "set_key" + std::to_string(tamperData[0]) + "," + std::to_string(tamperData[1]) + "," +
         std::to_string(tamperData[2]);
}

void PowerChecker::SendTamperData() {
  GenerateTamperData();
  // A series still running carries an older key, so it is stopped before the new one starts;
  // otherwise its remaining writes would mix with the new key's.
  sending_.Stop();
  if (BLEBridge::manager) sending_ = BLEBridge::manager->StartCoroutine(SendKeyThreeTimes(uuid, SetKeyText()));
}

void PowerChecker::CheckSupportPowerValidation(const std::string& id, int index, const std::vector<uint8_t>& payload) {
  try {
    uuid = id;
    Reset();
    engine::Log::Info("PowerChecker CheckSupportPowerValidation ", payload.size(), " ", index);
    // Five bytes are needed from index on: five 0xA5, or 0x5A and a four-byte value. With index 4
    // the payload must hold at least 9 bytes. Negative indexes are ruled out first, so the cast
    // cannot wrap.
    if (index < 0 || payload.size() < static_cast<size_t>(index) + 5) return;
    bool marker = true;
    for (int i = 0; i < 5; ++i) marker = marker && payload[index + i] == 0xA5;
    // A frame that already carries a check value (0x5A) proves support too. It is not compared
    // here, as Reset has just zeroed the coefficients; the trainer gets a new key instead.
    if (marker || payload[index] == 0x5A) {
      supportCheck = true;
      SendTamperData();
    }
  } catch (const std::exception& e) {
    engine::Log::Warning("CheckSupportPowerValidation ", e.what());
  }
}

void PowerChecker::CheckPowerValidation(int index, const std::vector<uint8_t>& payload, float power) {
  try {
    if (!CheckActiveNow() || !supportCheck) return;
    if (index < 0 || payload.size() < static_cast<size_t>(index) + 5) return;
    if (payload[index] != 0x5A) return;
    float reported = static_cast<float>(LE32(payload, index + 1));
    float p = power;
    // With coefficients 2, 3, 4 and 250 W this is 125000 + 750 + 4 = 125754. A reported 125756
    // still passes, 125757 counts as a mismatch.
    float expected = static_cast<float>(tamperData[0]) * p * p + static_cast<float>(tamperData[1]) * p +
                     static_cast<float>(tamperData[2]);
    if (std::fabs(reported - expected) <= kTolerance) return;
    ++tamperCount;
    PowerTamperInfo info{EventIdNow(), expected, reported, power};
    nlohmann::ordered_json body;
    body["eid"] = info.eid;
    body["targerData"] = info.targerData;
    body["tamper"] = info.tamper;
    body["power"] = info.power;
    DeviceLog::Event("device", "tamper", body);
  } catch (const std::exception& e) {
    engine::Log::Warning("PowerChecker CheckPowerValidation ", e.what());
  }
}

}  // namespace quorin
