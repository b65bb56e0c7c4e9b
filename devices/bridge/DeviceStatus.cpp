#include "devices/bridge/DeviceStatus.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceProfiles.h"
#include "engine/MainLoop.h"

namespace quorin {
namespace {
std::function<int64_t()>& ClockSource() {
  static std::function<int64_t()> source;
  return source;
}
std::string WithoutNul(const std::string& v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v)
    if (c != '\0') out.push_back(c);
  return out;
}
std::string Padded3(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", v);
  return buf;
}
}  // namespace

int64_t DeviceClock::NowMs() {
  if (ClockSource()) return ClockSource()();
  return std::llround(engine::MainLoop::Get().UnscaledTime() * 1000.0);
}

void DeviceClock::SetSource(std::function<int64_t()> source) { ClockSource() = std::move(source); }

void DeviceStatus::SetSerialNumberString(const std::string& v) {
  UploadSn(v);
  serialNumber_ = WithoutNul(v);
}

void DeviceStatus::SetManufacturerNameString(const std::string& v) { manufacturerName_ = WithoutNul(v); }

void DeviceStatus::SetModelNumberString(const std::string& v) { modelNumber_ = WithoutNul(v); }

bool DeviceStatus::UploadSn(const std::string& value) const {
  nlohmann::ordered_json body;
  body["name"] = Name;
  body["uuid"] = UUID;
  body["SN"] = value;
  body["manufacturerID"] = ManufactorId;
  body["manufacturerName"] = manufacturerName_;
  body["modelNo"] = modelId_;
  return DeviceLog::PostIdentifying("/quorin/Upload/SN", body);
}

int DeviceStatus::ElectricEnergy() const {
  return DeviceClock::NowMs() - timeStampArrayForElectric[0] <= kStaleMs ? electricEnergy_ : 0;
}
void DeviceStatus::SetElectricEnergy(int v) {
  electricEnergy_ = v;
  timeStampArrayForElectric[0] = DeviceClock::NowMs();
}
int DeviceStatus::ElectricEnergyStatus() const {
  return DeviceClock::NowMs() - timeStampArrayForElectric[1] <= kStaleMs ? electricEnergyStatus_ : 0;
}
void DeviceStatus::SetElectricEnergyStatus(int v) {
  electricEnergyStatus_ = v;
  timeStampArrayForElectric[1] = DeviceClock::NowMs();
}

int DeviceStatus::GetDeviceDirection() {
  int d = swingDirection;
  if (d != 0) swingDirection = 0;
  return d;
}

int DeviceStatus::GetSwingDirection() {
  if (swingDirection == 0 || (firstSwingAngel_ >= -1 && firstSwingAngel_ <= 1)) return 0;
  int d = firstSwingAngel_ > 1 ? 1 : 2;
  firstSwingAngel_ = 0;
  return d;
}

float DeviceStatus::strokeRate() const {
  return DeviceClock::NowMs() - strokeRateStamp_ <= kStrokeRateValidMs ? strokeRate_ : 0;
}

bool DeviceStatus::skipUpdateStrokeData() const {
  if (elapsedTime < 0) return false;
  return DeviceClock::NowMs() - lastUpdateRemainingTime > kStrokeRateValidMs;
}

std::string DeviceStatus::spu_version() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d.%d%02d", Major, Minor, Revision);
  return buf;
}

int DeviceStatus::GetSupportBits() const {
  int bits = 0;
  if (connectStatus == 1) bits |= 1 << 0;
  if (supportFEC) bits |= 1 << 1;
  if (supportPower) bits |= 1 << 2;
  if (supportCSC) bits |= 1 << 3;
  if (supportHeart) bits |= 1 << 4;
  if (supportFFF0) bits |= 1 << 5;
  if (supportWahoo) bits |= 1 << 6;
  if (supportFTMS) bits |= 1 << 7;
  if (supportFTMSRower) bits |= 1 << 8;
  return bits;
}

bool DeviceStatus::CheckInfoComplete() const {
  return !manufacturerName_.empty() && !serialNumber_.empty() && !modelNumber_.empty() &&
         GetSupportBits() != 0;
}

std::string DeviceStatus::SN() const {
  if (vrel) return serialNumber_;
  if (modelId_ != 0) return Padded3(modelId_) + "0" + serialNumber_;
  int model = 0;
  const char* b = modelNumber_.data();
  const char* e = b + modelNumber_.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, model);
  if (ec == std::errc() && p == e && !modelNumber_.empty()) return Padded3(model) + "0" + serialNumber_;
  return Name + serialNumber_;
}

std::string DeviceStatus::GetName(const DeviceProfiles* profiles) {
  displayName_.clear();
  std::string clean = WithoutNul(Name);
  if (profiles)
    if (auto* m = profiles->Find(ManufactorId, modelId_)) displayName_ = m->manufacturer + clean;
  return displayName_.empty() ? clean : displayName_;
}

}  // namespace quorin
