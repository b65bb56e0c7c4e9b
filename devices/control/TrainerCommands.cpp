/*
 * Builds the byte messages that steer trainers, rowers and consoles, and hands them to the
 * Bluetooth hub. The builders are pure functions that bring values into range and encode them. The
 * senders look up the device record, pick FTMS, FE-C or the extension protocol, and write the
 * result. Repeated messages run as routines whose handles sit in one shared record, so that each
 * kind can be stopped or restarted. InstallHubHooks() joins this to the hub: device events there
 * start the control request, the keep-alive and the FTP messages.
 */
#include "devices/control/TrainerCommands.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "devices/bridge/BLEBridge.h"
#include "devices/control/PowerChecker.h"
#include "devices/control/TrainerRide.h"
#include "devices/parsers/HexUtil.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/LogWanted.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

// Stores the low 16 bits, low byte first: 420 (0x01A4) becomes A4 01. Higher bits are dropped, so
// callers limit the value first, and the buffer must reach at + 1.
void PutLE16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// The FE-C template: sync, length 9, acknowledged data, channel 5, page, seven 0xFF, checksum.
Bytes FecTemplate(uint8_t page) {
  Bytes m = {0xA4, 0x09, 0x4F, 0x05, page, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  return m;
}
// Must be the last step of an FE-C message: the checksum covers bytes 0 to 11, and a later change
// to one of them would make byte 12 wrong.
Bytes Sealed(Bytes m) {
  m[12] = TrainerCommands::computeChecksum(m, 0, 12);
  return m;
}

int Trunc(double v, double lo, double hi) {
  // NaN passes through clamp unchanged, and converting it to int is undefined, so it becomes 0
  // first. Clamping before the cast keeps large values within int too.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, lo, hi));
}
// Truncation of a value that should be a whole number of units but carries float noise
// (4.2f x 100 is 419.99998): a hair towards the larger magnitude first.
int TruncUnits(double v, double lo, double hi) { return Trunc(v + std::copysign(1e-4, v), lo, hi); }

// Null for an unknown UUID and also without a hub, so a sender that has a record may use
// BLEBridge::manager without another test.
std::shared_ptr<DeviceStatus> Record(const std::string& uuid) {
  return BLEBridge::manager ? BLEBridge::manager->GetDeviceStatusByUUID(uuid) : nullptr;
}

// One handle for each kind of repeated message, shared by all callers, so a restart can stop the
// run before it.
struct Routines {
  engine::RoutineHandle irakeHeart;
  engine::RoutineHandle lightMode;
  engine::RoutineHandle setFtp;
};
Routines& TheRoutines() {
  static Routines r;
  return r;
}

// Routines of the root object when it exists, else of the hub (the hub outlives rides too).
engine::RoutineHandle StartOnRoot(engine::Task<void> task) {
  if (GameController::manager) return GameController::manager->StartCoroutine(std::move(task));
  if (BLEBridge::manager) return BLEBridge::manager->StartCoroutine(std::move(task));
  // With neither object there is nothing to run the task; the caller gets an empty handle.
  return {};
}

// The write comes before the wait, so five writes are spread over four seconds and the routine
// ends a second after the last one.
engine::Task<void> FiveTimes(void (*write)()) {
  for (int i = 0; i < 5; ++i) {
    write();
    co_await engine::WaitSecondsRealtime(1.0);
  }
}

// One keep-alive 30 s after the console's data starts. The routine clears its own handle when
// done, so the console's next data starts the next one: a keep-alive every 30 s for as long as
// the console sends data, not only once per connection.
engine::Task<void> IrakeHeartRoutine(std::string uuid) {
  // The UUID is a by-value parameter: the coroutine keeps its own copy through the wait, where a
  // reference could outlive the caller's string.
  co_await engine::WaitSecondsRealtime(30.0);
  TrainerCommands::SendIrakeHeartPacket(uuid);
  TheRoutines().irakeHeart = {};
}

}  // namespace

// ---------------------------------------------------------------- byte builders

uint8_t TrainerCommands::computeChecksum(const Bytes& data, size_t offset, size_t length) {
  // XOR of the range, cut off at the end of the data. An empty range gives 0.
  uint8_t x = 0;
  for (size_t i = offset; i < offset + length && i < data.size(); ++i) x ^= data[i];
  return x;
}

uint8_t TrainerCommands::CalcFCS(const Bytes& bytes) { return computeChecksum(bytes, 0, bytes.size()); }

// 200 W becomes 05 C8 00; a negative target is sent as 0.
Bytes TrainerCommands::FtmsTargetPower(int watts) {
  Bytes b(3);
  b[0] = 0x05;
  PutLE16(b, 1, static_cast<uint32_t>(std::clamp(watts, 0, 0xFFFF)));
  return b;
}

Bytes TrainerCommands::FtmsSimulation(float slopePercent, float windFactor) {
  Bytes b = {0x11, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00};
  // Hundredths of a percent, signed: -3 % is -300, which travels as 0xFED4, bytes D4 FE. The cast
  // through int16_t keeps that two's complement pattern.
  int grade = TruncUnits(static_cast<double>(slopePercent) * 100.0, -32768, 32767);
  PutLE16(b, 3, static_cast<uint16_t>(static_cast<int16_t>(grade)));
  // A factor of 1 gives 51, and factors of 5 and above stay at 255.
  b[6] = static_cast<uint8_t>(Trunc(static_cast<double>(windFactor) * 51.0, 0, 255));
  return b;
}

// The level travels as one byte: a level beyond it is held at the nearest end, not wrapped.
Bytes TrainerCommands::FtmsResistanceLevel(int level) { return {0x04, static_cast<uint8_t>(std::clamp(level, 0, 255))}; }

Bytes TrainerCommands::FecBasicResistance(float scale) {
  Bytes m = FecTemplate(0x30);
  // The scale runs from 0 to 1 in steps of half a percent: 0.5 gives 100, and 200 is full
  // resistance.
  m[11] = static_cast<uint8_t>(Trunc(static_cast<double>(scale) * 100.0 * 2.0, 0, 200));
  return Sealed(m);
}

Bytes TrainerCommands::FecTargetPower(int watts, int cadence) {
  Bytes m = FecTemplate(0x31);
  // Below 1 there is no cadence to send, and the byte keeps the template's 0xFF.
  m[5] = cadence < 1 ? 0xFF : static_cast<uint8_t>(cadence & 0xFF);
  // Power travels in quarter watts: 200 W is 800, bytes 20 03. The limit is applied before
  // multiplying, so the largest value, 16383 x 4, still fits 16 bits.
  PutLE16(m, 10, static_cast<uint32_t>(std::clamp(watts, 0, 0xFFFF / 4) * 4));
  return Sealed(m);
}

Bytes TrainerCommands::FecWindResistance() { return Sealed(FecTemplate(0x32)); }

Bytes TrainerCommands::FecTrackResistance(float slopePercent) {
  Bytes m = FecTemplate(0x33);
  // Shifted by 200 so that downhill grades stay positive, then counted in hundredths: 4.2 % gives
  // 20420, bytes C4 4F.
  int grade = TruncUnits((static_cast<double>(slopePercent) + 200.0) / 0.01, 0, 0xFFFF);
  PutLE16(m, 9, static_cast<uint32_t>(grade));
  m[11] = 80;
  return Sealed(m);
}

Bytes TrainerCommands::WahooSimMode() { return {0x43, 0x70, 0x17, 0x28, 0x00, 0x58, 0x02}; }

Bytes TrainerCommands::WahooTargetPower(int watts) {
  Bytes b(3);
  b[0] = 0x42;
  PutLE16(b, 1, static_cast<uint32_t>(std::clamp(watts, 0, 0xFFFF)));
  return b;
}

Bytes TrainerCommands::WahooGrade(float gradeFraction) {
  double g = std::isnan(gradeFraction) ? 0.0 : std::clamp(static_cast<double>(gradeFraction), -1.0, 1.0);
  // Maps the fraction so that a level road lies in the middle: 0 gives 32768, and 0.01 gives
  // 33095, sent as 47 81.
  auto value = static_cast<uint32_t>((g + 1.0) * 65536.0 * 0.5);
  Bytes b(3);
  b[0] = 0x46;
  PutLE16(b, 1, value & 0xFFFF);
  return b;
}

// Fixed 19-byte layout with each number low byte first. Speed is cut to hundredths, so 25.5 km/h
// is 2550, while distance, calories and time are rounded to whole units.
Bytes TrainerCommands::IrakeDataPacket(double speedKmh, double distanceM, double calories, double seconds) {
  Bytes b(19, 0);
  b[0] = 0xAA;
  b[1] = 0x11;
  b[2] = 0x01;
  b[3] = 0x03;
  PutLE16(b, 4, static_cast<uint32_t>(Trunc(speedKmh * 100.0, 0, 0xFFFF)));
  b[6] = 0x0F;
  // Limited to the 32-bit range before the cast, since converting a larger double would be
  // undefined.
  auto dist = static_cast<uint32_t>(std::clamp(std::round(distanceM), 0.0, 4294967295.0));
  for (int i = 0; i < 4; ++i) b[7 + i] = static_cast<uint8_t>((dist >> (8 * i)) & 0xFF);
  b[11] = 0x12;
  PutLE16(b, 12, static_cast<uint32_t>(std::clamp(std::round(calories), 0.0, 65535.0)));
  b[14] = 0x1E;
  PutLE16(b, 15, static_cast<uint32_t>(std::clamp(std::round(seconds), 0.0, 65535.0)));
  // Calculated after all the fields are in place. It covers bytes 1 to 16 and leaves out the first
  // byte, itself and the closing byte.
  b[17] = computeChecksum(b, 1, 16);
  b[18] = 0x55;
  return b;
}

Bytes TrainerCommands::DeviceFtp(float ftp) {
  Bytes b(4);
  b[0] = 0x40;
  b[1] = 0x03;
  // An FTP of 250 ends the message with FA 00; NaN is sent as 0.
  PutLE16(b, 2, static_cast<uint32_t>(Trunc(ftp, 0, 0xFFFF)));
  return b;
}

// ---------------------------------------------------------------- senders

void TrainerCommands::SendTargetPower(const std::string& uuid, int watts, int cadence) {
  auto d = Record(uuid);
  if (!d) return;
  // FTMS wins when a device supports both protocols. The cadence is used by the FE-C message
  // alone.
  if (d->supportFTMS) {
    try {
      engine::Log::Info("---------------------------        SendTargetPower  FTMS");
      BLEBridge::manager->WriteCharacteristicFTMS(uuid, FtmsTargetPower(watts));
    } catch (const std::exception& e) {
      engine::Log::Warning("SendTargetPower FTMS failed: ", e.what());
    }
    return;
  }
  BLEBridge::manager->WriteCharaterictis(uuid, FecTargetPower(watts, cadence));
}

// The wind factor reaches FTMS trainers only; the FE-C message on the last line carries just the
// grade.
void TrainerCommands::SendSlope(const std::string& uuid, float slopePercent, float windFactor) {
  auto d = Record(uuid);
  if (!d) return;
  if (d->supportFTMS) {
    Bytes b = FtmsSimulation(slopePercent, windFactor);
    // Sent every second of a ride: the line is made only when someone reads the log.
    if (engine::LogWanted(engine::LogLevel::Info))
      engine::Log::Info("SendSlope++++++    ", HexUtil::ByteArrayToString(b), "        +++++++++++");
    BLEBridge::manager->WriteCharacteristicFTMS(uuid, b);
    return;
  }
  BLEBridge::manager->WriteCharaterictis(uuid, FecTrackResistance(slopePercent));
}

void TrainerCommands::SendWindResistanceFec(const std::string& uuid) {
  if (!BLEBridge::manager) return;
  BLEBridge::manager->BLETBWriteCharaterictisWithData(uuid, FecWindResistance(), kFecWindCharacteristic);
}

float TrainerCommands::GetResistentScaleForSameResistentMode(float targetPower, float targetCadence,
                                                             float currentCadence, float wheelSpeed) {
  // A step without a target cadence is treated as 60 rpm, which also keeps the divisions below
  // away from zero.
  float t = targetCadence <= 0 ? 60.0f : targetCadence;
  TrainerRide* ride = TrainerRide::Current();
  float currentPower = ride && ride->HasBike() ? ride->Power() : 0.0f;
  // Feeding the sample comes before the calculation, because the tenth steady sample can change
  // the ratio that is used right below.
  SrHelper().ProcessOne(targetPower, currentPower, t, currentCadence);
  // For 200 W at the target cadence with ratio 1 and a wheel speed of 8.4, num is about 1911 and
  // den is 240. Divided by 50 that leaves a scale of about 0.159.
  double num = static_cast<double>(currentCadence) / t * targetPower * SrHelper().ratio * 30.0 / 3.14;
  double den = static_cast<double>(wheelSpeed) / 2.1 * 60.0;
  double q = num / den / 50.0;
  // When crank and wheel both stand still this is 0 / 0, and the answer is no resistance. A
  // turning crank on a still wheel gives infinity, which the clamp turns into 1.
  if (std::isnan(q)) return 0.0f;
  return static_cast<float>(std::clamp(q, 0.0, 1.0));
}

void TrainerCommands::FTMSSetSameResistentUsingTargetPower(const std::string& uuid, float targetPower,
                                                           float targetCadence, float currentCadence) {
  float t = targetCadence <= 0 ? 60.0f : targetCadence;
  // Above 10 rpm the target follows cadence: 200 W at 60 of 80 rpm asks for 150 W. At 10 rpm or
  // less the full target is sent.
  float p = currentCadence > 10 ? currentCadence / t * targetPower : targetPower;
  SendTargetPower(uuid, Trunc(p, 0, 0xFFFF), 0);
}

void TrainerCommands::SendSameResistent(const std::string& uuid, float targetPower, float targetCadence,
                                        float currentCadence, float wheelSpeed) {
  auto d = Record(uuid);
  if (!d) return;
  // FE-C comes first here, the reverse of SendTargetPower(), because it can set a resistance
  // directly. FTMS has to imitate it with a target power, and a device with neither gets nothing.
  if (d->supportFEC) {
    float scale = GetResistentScaleForSameResistentMode(targetPower, targetCadence, currentCadence, wheelSpeed);
    BLEBridge::manager->WriteCharaterictis(uuid, FecBasicResistance(scale));
  } else if (d->supportFTMS) {
    FTMSSetSameResistentUsingTargetPower(uuid, targetPower, targetCadence, currentCadence);
  }
}

void TrainerCommands::WahooSetSimMode(const std::string& uuid) {
  if (BLEBridge::manager) BLEBridge::manager->WriteCharaterictisWahoo(uuid, WahooSimMode());
}
void TrainerCommands::WahooSetTargetPower(const std::string& uuid, int watts) {
  if (BLEBridge::manager) BLEBridge::manager->WriteCharaterictisWahoo(uuid, WahooTargetPower(watts));
}
void TrainerCommands::WahooSetGrade(const std::string& uuid, float gradeFraction) {
  if (BLEBridge::manager) BLEBridge::manager->WriteCharaterictisWahoo(uuid, WahooGrade(gradeFraction));
}
void TrainerCommands::WahooSetSameResistent(const std::string& uuid, float targetPower, float targetCadence,
                                            float currentCadence) {
  float t = targetCadence <= 0 ? 60.0f : targetCadence;
  // Scales at any cadence, so a rider at 0 rpm gets 0 W. The lower bound of -1 does not reach the
  // trainer, as the builder raises negative watts to 0.
  WahooSetTargetPower(uuid, Trunc(currentCadence / t * targetPower, -1.0, 0xFFFF));
}

void TrainerCommands::BLETBSendRowerResistanceLevel(const std::string& uuid, int level) {
  // The record itself is not needed; the test confirms that the device is known and that the hub
  // exists.
  if (!Record(uuid)) return;
  Bytes b = FtmsResistanceLevel(level);
  engine::Log::Info("ByteArrayToString:", HexUtil::ByteArrayToString(b));
  BLEBridge::manager->WriteCharacteristicFTMSWithRetry(uuid, b);
}

// ---------------------------------------------------------------- FTMS bookkeeping

void TrainerCommands::FTMSInitialTask(DeviceStatus& dev) {
  // An FTMS machine expects this request before it accepts other control commands, so it goes out
  // when the hub reports FTMS support.
  if (BLEBridge::manager) BLEBridge::manager->WriteCharacteristicFTMSWithRetry(dev.UUID, FtmsRequestControl());
}

std::shared_ptr<DeviceStatus> TrainerCommands::GetFTMSDeviceUsed() {
  auto* hub = BLEBridge::manager;
  if (!hub) return nullptr;
  switch (hub->connectMode()) {
    case ConnectMode::Bicycle: return hub->GetDeviceInfoByType(BLEType::Fec);
    case ConnectMode::SpinningBike: return hub->GetDeviceInfoByType(BLEType::SpinningBike);
    case ConnectMode::Rower: return hub->GetDeviceInfoByType(BLEType::Rower);
  }
  return nullptr;
}

// Zero starts and any other value stops. A failed write is logged and goes no further, so callers
// carry on as if it had been sent.
void TrainerCommands::SendStartStopControl(int value) {
  auto d = GetFTMSDeviceUsed();
  if (!d || !(d->supportFTMS || d->supportFTMSRower)) return;
  try {
    engine::Log::Warning("--------------------------- SendStartStopControl  FTMS");
    BLEBridge::manager->WriteCharacteristicFTMSWithRetry(d->UUID, value == 0 ? FtmsStart() : FtmsStop());
  } catch (const std::exception& e) {
    engine::Log::Warning("SendStartStopControl failed: ", e.what());
  }
}

// Writes nothing to the device; it lets the next SendFTMSStartIfNotSended() send the start again.
void TrainerCommands::ResetStartStopStatusOfFtms() {
  if (auto d = GetFTMSDeviceUsed()) d->sendedFTMSStart = false;
}

void TrainerCommands::SendFTMSStartIfNotSended() {
  // Asked every frame of a ride: the slot of GetFTMSDeviceUsed is looked at in place, and the
  // device is only held while the start goes out.
  auto* hub = BLEBridge::manager;
  if (!hub) return;
  // Has to pick the same slot as GetFTMSDeviceUsed() for each mode, or the flags would be tested
  // on one device and the start sent to another.
  const BLEType slot = hub->connectMode() == ConnectMode::SpinningBike ? BLEType::SpinningBike
                       : hub->connectMode() == ConnectMode::Rower      ? BLEType::Rower
                                                                       : BLEType::Fec;
  const std::shared_ptr<DeviceStatus>& seen = hub->bleDevs[static_cast<size_t>(slot)];
  if (!seen || !seen->ftmsInitialed || seen->sendedFTMSStart) return;
  auto d = GetFTMSDeviceUsed();
  if (!d) return;
  SendStartStopControl(0);
  // Set even when the write threw, because SendStartStopControl() swallows the exception. A failed
  // start is therefore not tried again on the next frame.
  d->sendedFTMSStart = true;
}

void TrainerCommands::SendFTMSStopIfNotSended() {
  auto d = GetFTMSDeviceUsed();
  // Goes by ftmsInitialed alone, so two calls send two stops. Clearing the start flag afterwards
  // lets the next ride start the machine again.
  if (!d || !d->ftmsInitialed) return;
  SendStartStopControl(1);
  d->sendedFTMSStart = false;
}

// ---------------------------------------------------------------- Merach console

void TrainerCommands::SendIrakeHeartPacket(const std::string& uuid) {
  if (BLEBridge::manager) BLEBridge::manager->SendIrakeHeartPacket(uuid, IrakeHeartPacket());
}

void TrainerCommands::StartIrakeHeart(const std::string& uuid) {
  // Console data arrives over and over; while a keep-alive is waiting, further data must not start
  // another one.
  if (TheRoutines().irakeHeart || !BLEBridge::manager) return;
  TheRoutines().irakeHeart = BLEBridge::manager->StartCoroutine(IrakeHeartRoutine(uuid));
}

void TrainerCommands::ResetIrakeHeart() {
  TheRoutines().irakeHeart.Stop();
  TheRoutines().irakeHeart = {};
}

bool TrainerCommands::IrakeHeartPending() { return static_cast<bool>(TheRoutines().irakeHeart); }

void TrainerCommands::SendDataPacketToIrakeDevice(const std::string& uuid, double speedKmh, double distanceM,
                                                  double calories, double seconds) {
  if (!BLEBridge::manager) return;
  Bytes b = IrakeDataPacket(speedKmh, distanceM, calories, seconds);
  engine::Log::Info("irakeDeviceStr---->", HexUtil::ByteArrayToString(b));
  BLEBridge::manager->SendIrakeDeviceDataPacket(uuid, b);
}

// ---------------------------------------------------------------- bike computer

std::shared_ptr<DeviceStatus> TrainerCommands::CanSetLightMode() {
  // Returns the device itself, so callers can test and use one result. Rower mode has no such
  // device and gives null.
  auto* hub = BLEBridge::manager;
  if (!hub) return nullptr;
  std::shared_ptr<DeviceStatus> d;
  if (hub->connectMode() == ConnectMode::Bicycle) d = hub->GetDeviceInfoByType(BLEType::Fec);
  else if (hub->connectMode() == ConnectMode::SpinningBike) d = hub->GetDeviceInfoByType(BLEType::SpinningBike);
  return d && d->ContainLightService() ? d : nullptr;
}

void TrainerCommands::SetDeviceLightMode() {
  auto d = CanSetLightMode();
  if (!d || d->vrel) return;
  BLEBridge::manager->SendBikeComputerMsg(d->UUID, HexUtil::ByteArrayToString(LightMode()));
}

void TrainerCommands::SetDeviceFTP() {
  auto d = CanSetLightMode();
  if (!d || d->vrel) return;
  // An installed riderFtp function comes first, then the root's user record; with neither of them
  // the FTP is 0.
  float ftp = riderFtp ? riderFtp() : (GameController::manager ? GameController::manager->userInfo.FTP : 0.0f);
  BLEBridge::manager->SendBikeComputerMsg(d->UUID, HexUtil::ByteArrayToString(DeviceFtp(ftp)));
}

void TrainerCommands::SetDeviceLightModeFiveTimes() {
  // Ends an earlier run, so two series of five do not overlap.
  TheRoutines().lightMode.Stop();
  TheRoutines().lightMode = StartOnRoot(FiveTimes(&SetDeviceLightMode));
}

void TrainerCommands::SetDeviceFTPDelay() {
  // The series repeats the FTP until the device confirms it: the hub's reply hook calls
  // StopDeviceFTPDelay(), and without a reply it ends after five writes.
  TheRoutines().setFtp.Stop();
  TheRoutines().setFtp = StartOnRoot(FiveTimes(&SetDeviceFTP));
}

void TrainerCommands::StopDeviceFTPDelay() {
  TheRoutines().setFtp.Stop();
  TheRoutines().setFtp = {};
}

bool TrainerCommands::FtpRoutineRunning() { return TheRoutines().setFtp.IsRunning(); }

// ---------------------------------------------------------------- tamper count

int TrainerCommands::GetTamperCount() {
  // -1 means that there is nothing to ask, either no trainer or a checker of another type, and so
  // differs from a real count of 0.
  auto d = BLEBridge::manager ? BLEBridge::manager->GetDeviceInfoByType(BLEType::Fec) : nullptr;
  if (!d) return -1;
  auto checker = std::dynamic_pointer_cast<PowerChecker>(d->powerChecker);
  return checker ? checker->GetTamperCount() : -1;
}

void TrainerCommands::ResetTamperCount() {
  auto d = BLEBridge::manager ? BLEBridge::manager->GetDeviceInfoByType(BLEType::Fec) : nullptr;
  if (!d) return;
  if (auto checker = std::dynamic_pointer_cast<PowerChecker>(d->powerChecker)) checker->ResetTamperCount();
}

// One helper for the whole process, made on first use. Its learnt ratio therefore carries over
// from one step, ride or trainer to the next.
SameResistanceHelper& TrainerCommands::SrHelper() {
  static SameResistanceHelper helper;
  return helper;
}

void TrainerCommands::InstallHubHooks() {
  auto& h = BLEBridge::hooks;
  h.onFtmsSupported = [](DeviceStatus& d) { FTMSInitialTask(d); };
  h.onIrakeData = [](DeviceStatus& d) { StartIrakeHeart(d.UUID); };
  h.resetIrakeHeart = [] { ResetIrakeHeart(); };
  h.onLightReply = [](DeviceStatus&, BleParsers::LightReply reply) {
    // The replies form a chain: an accepted light mode starts the FTP series, and an accepted FTP
    // ends it early.
    if (reply == BleParsers::LightReply::LightModeAccepted) SetDeviceFTPDelay();
    if (reply == BleParsers::LightReply::FtpAccepted) StopDeviceFTPDelay();
  };
  // Each call makes a new checker, so devices do not share a tamper count.
  h.makePowerChecker = [] { return std::make_shared<PowerChecker>(); };
}

}  // namespace quorin
