// TrainerCommands: every command the app writes to a trainer or console through the device hub:
// the Fitness Machine control point (control, start and stop, target power, simulation, rower
// resistance level), FE-C pages over Bluetooth (basic, target power, wind and track resistance),
// the trainer-extension commands (simulation mode, ERG target, grade), same-resistance mode,
// the Merach console's keep-alive and ride-data packets, and the maker's bike-computer light
// mode and FTP. The byte builders are pure; the senders look the device up in the hub's slots
// and hand the bytes to the plug-in as lower-case hex text. Nothing waits for an answer.
//
//   auto bytes = TrainerCommands::FtmsTargetPower(200);          // 05 c8 00
//   TrainerCommands::SendTargetPower(trainer->UUID, 200, 90);    // FTMS or FE-C, per device
//   TrainerCommands::SendSlope(trainer->UUID, 4.2f, 1.0f);
//
// Byte builders: any thread. Senders and routines: main thread (they use BLEBridge::manager and
// do nothing without a hub).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/bridge/BleDeviceConstant.h"
#include "devices/bridge/DeviceStatus.h"
#include "devices/control/SameResistanceHelper.h"
#include "engine/Task.h"

namespace quorin {

using Bytes = std::vector<uint8_t>;

class TrainerCommands {
 public:
  static constexpr const char* kFecWindCharacteristic = BleDeviceConstant::FecWriteUuid;

  // --- byte builders ---
  // Fitness Machine control point: Request Control, Reset, Start, Stop.
  static Bytes FtmsRequestControl() { return {0x00}; }
  static Bytes FtmsReset() { return {0x01}; }
  static Bytes FtmsStart() { return {0x07}; }
  static Bytes FtmsStop() { return {0x08, 0x01}; }
  // Set Target Power: 05 and the watts (clamped to 0..65535) little-endian.
  static Bytes FtmsTargetPower(int watts);
  // Set Indoor Bike Simulation: wind 0, grade in 0.01 % (truncated, signed LE16), rolling
  // resistance 0.004, wind resistance truncate(factor x 51) in 0.01 kg/m.
  static Bytes FtmsSimulation(float slopePercent, float windFactor);
  // Set Target Resistance Level (rowers): 04 and the level's low byte.
  static Bytes FtmsResistanceLevel(int level);
  // FE-C acknowledged-data messages (13 bytes, XOR checksum in byte 12).
  static Bytes FecBasicResistance(float scale);               // page 48, 0.5 % units
  static Bytes FecTargetPower(int watts, int cadence);        // page 49, 0.25 W units
  static Bytes FecWindResistance();                           // page 50, trainer defaults
  static Bytes FecTrackResistance(float slopePercent);        // page 51, grade offset -200 %
  // Trainer extension.
  static Bytes WahooSimMode();
  static Bytes WahooTargetPower(int watts);                   // negative sent as 0
  static Bytes WahooGrade(float gradeFraction);               // clamped to [-1, 1]
  // Merach console.
  static Bytes IrakeHeartPacket() { return {0xAA, 0x01, 0x00, 0x01, 0x55}; }
  static Bytes IrakeDataPacket(double speedKmh, double distanceM, double calories, double seconds);
  // The maker's bike computer.
  static Bytes LightMode() { return {0x40, 0x02, 0x04}; }
  static Bytes DeviceFtp(float ftp);
  // XOR of `length` bytes from `offset` (0 for length 0 or a range outside the data).
  static uint8_t computeChecksum(const Bytes& data, size_t offset, size_t length);
  // XOR of all bytes.
  static uint8_t CalcFCS(const Bytes& bytes);

  // --- senders (a uuid that no slot holds is dropped where noted) ---
  // FTMS target power on an FTMS device, else FE-C page 49; dropped without a record.
  static void SendTargetPower(const std::string& uuid, int watts, int cadence);
  // FTMS simulation on an FTMS device, else FE-C page 51; dropped without a record.
  static void SendSlope(const std::string& uuid, float slopePercent, float windFactor);
  // FE-C page 48 on an FE-C device, the cadence-scaled FTMS target power on an FTMS-only one;
  // dropped without a record.
  static void SendSameResistent(const std::string& uuid, float targetPower, float targetCadence,
                                float currentCadence, float wheelSpeed);
  static void SendWindResistanceFec(const std::string& uuid);
  // The resistance fraction [0, 1] that keeps the step's resistance at the rider's cadence.
  static float GetResistentScaleForSameResistentMode(float targetPower, float targetCadence,
                                                     float currentCadence, float wheelSpeed);
  static void FTMSSetSameResistentUsingTargetPower(const std::string& uuid, float targetPower,
                                                   float targetCadence, float currentCadence);
  static void WahooSetSimMode(const std::string& uuid);
  static void WahooSetTargetPower(const std::string& uuid, int watts);
  static void WahooSetGrade(const std::string& uuid, float gradeFraction);
  static void WahooSetSameResistent(const std::string& uuid, float targetPower, float targetCadence,
                                    float currentCadence);
  static void BLETBSendRowerResistanceLevel(const std::string& uuid, int level);

  // --- FTMS control bookkeeping ---
  // Request Control, with the plug-in's retry (3 s after the device reported FTMS).
  static void FTMSInitialTask(DeviceStatus& dev);
  // The device Fitness Machine control addresses in the current machine mode, or nullptr.
  static std::shared_ptr<DeviceStatus> GetFTMSDeviceUsed();
  // 0: Start or Resume; any other value: Stop. Only for a device with FTMS support.
  static void SendStartStopControl(int value);
  static void ResetStartStopStatusOfFtms();
  static void SendFTMSStartIfNotSended();
  static void SendFTMSStopIfNotSended();

  // --- Merach console ---
  static void SendIrakeHeartPacket(const std::string& uuid);
  // Starts the one-shot keep-alive (30 s, then one packet) unless one is pending.
  static void StartIrakeHeart(const std::string& uuid);
  // Forgets the pending keep-alive (a new connection, the hub going away).
  static void ResetIrakeHeart();
  static bool IrakeHeartPending();
  static void SendDataPacketToIrakeDevice(const std::string& uuid, double speedKmh, double distanceM,
                                          double calories, double seconds);

  // --- the maker's bike computer ---
  // The trainer (bicycle) or spinning bike with the light service; nullptr in rower mode.
  static std::shared_ptr<DeviceStatus> CanSetLightMode();
  static void SetDeviceLightMode();
  static void SetDeviceFTP();
  // Five writes one second apart, ending one second after the fifth.
  static void SetDeviceLightModeFiveTimes();
  static void SetDeviceFTPDelay();
  static void StopDeviceFTPDelay();
  static bool FtpRoutineRunning();
  // The rider's FTP for SetDeviceFTP (the shell's signed-in user by default).
  static inline std::function<float()> riderFtp;

  // --- power-integrity counter of the trainer slot ---
  static int GetTamperCount();
  static void ResetTamperCount();

  // The hub's one helper of same-resistance mode.
  static SameResistanceHelper& SrHelper();

  // Wires the hub's hooks for these commands (FTMS start-up, Merach keep-alive, light replies).
  static void InstallHubHooks();
};

}  // namespace quorin
