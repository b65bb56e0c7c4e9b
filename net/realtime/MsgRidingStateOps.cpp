#include "net/realtime/MsgRidingStateOps.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace quorin::proto {
namespace {

// v x 100 to the nearest integer, halves to even, clamped to [lo, hi].
template <typename T>
T Scale(double v) {
  double scaled = std::nearbyint(v * 100.0);
  if (std::isnan(scaled)) return 0;
  if (scaled <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (scaled >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(scaled);
}

uint32_t ScaleUnsigned(double v) { return v <= 0 ? 0 : Scale<uint32_t>(v); }

void SetStatusBit(MsgRidingState& s, uint32_t bit, bool on) {
  uint32_t status = s.status();
  s.set_status(on ? status | bit : status & ~bit);
}

constexpr uint64_t kLocalIdMask = 0x3FF;

}  // namespace

void SetSpeed(MsgRidingState& s, double v) { s.set_speed(ScaleUnsigned(v)); }
double GetSpeed(const MsgRidingState& s) { return s.speed() / 100.0; }
void SetDistance(MsgRidingState& s, double v) { s.set_distance(ScaleUnsigned(v)); }
double GetDistance(const MsgRidingState& s) { return s.distance() / 100.0; }
void SetAccelaration(MsgRidingState& s, double v) { s.set_acceleration(Scale<int32_t>(v)); }
double GetAccelaration(const MsgRidingState& s) { return s.acceleration() / 100.0; }
void SetOffset(MsgRidingState& s, double v) { s.set_offset(Scale<int32_t>(v)); }
double GetOffset(const MsgRidingState& s) { return s.offset() / 100.0; }
void SetServerTime(MsgRidingState& s, int64_t ms) { s.set_servertimeusec(static_cast<uint64_t>(ms)); }
int64_t GetServerTime(const MsgRidingState& s) { return static_cast<int64_t>(s.servertimeusec()); }

uint32_t RiderIdInBytes(const void* data, size_t size) {
  if (!data || !size) return 0;
  google::protobuf::io::CodedInputStream in(static_cast<const uint8_t*>(data), static_cast<int>(size));
  using google::protobuf::internal::WireFormatLite;
  while (uint32_t tag = in.ReadTag()) {
    if (WireFormatLite::GetTagFieldNumber(tag) == 1 &&
        WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_VARINT) {
      uint32_t id = 0;
      return in.ReadVarint32(&id) ? id : 0;
    }
    if (!WireFormatLite::SkipField(&in, tag)) return 0;
  }
  return 0;
}

void SetLimitStatus(MsgRidingState& s, bool on) { SetStatusBit(s, 1, on); }
bool IsLimit(const MsgRidingState& s) { return s.status() & 1; }
void SetLockingSpeed(MsgRidingState& s, bool on) { SetStatusBit(s, 2, on); }
bool IsLockingSpeed(const MsgRidingState& s) { return s.status() & 2; }
void SetZeroSpeed(MsgRidingState& s, bool on) { SetStatusBit(s, 4, on); }
bool IsZeroSpeed(const MsgRidingState& s) { return s.status() & 4; }

void SetRoadInfo(MsgRidingState& s, uint32_t curId, uint32_t curDir, uint32_t nextId, uint32_t nextDir) {
  s.set_roadno((nextDir & 1) | (nextId & 0xFF) << 1 | (curDir & 1) << 9 | (curId & 0xFF) << 10);
}

std::pair<uint32_t, uint32_t> GetCurRoadInfo(const MsgRidingState& s) {
  return {(s.roadno() >> 10) & 0xFF, (s.roadno() >> 9) & 1};
}

std::pair<uint32_t, uint32_t> GetNextRoadInfo(const MsgRidingState& s) {
  return {(s.roadno() >> 1) & 0xFF, s.roadno() & 1};
}

uint32_t GetSymbol(const MsgRidingState& s) { return s.symbol() & 0xFFFFFF; }
uint32_t GetMatchType(const MsgRidingState& s) { return s.symbol() >> 24; }
bool IsPlayEquipEffect(const MsgRidingState& s) { return (s.equit() & 0x801) == 0x801; }

void Clear(MsgRidingState& s) {
  s.set_id(0);
  s.set_power(0);
  s.set_speed(0);
  s.set_acceleration(0);
  s.set_distance(0);
  s.set_offset(0);
  s.set_elevation(0);
  s.set_ridingtime(0);
  s.set_totaldistance(0);
  s.set_roadno(0);
  s.set_equit(0);
  s.set_servertimeusec(0);
  s.set_symbol(0);
  s.set_rid(0);
  s.set_cadence(0);
  s.set_heartrate(0);
  s.set_posture(0);
  s.set_status(0);
  s.set_watchingid(0);
  s.set_device(0);
  s.clear_position();
}

int32_t FindLocalEquipIndex(const LocalEquipCatalogue& catalogue, const std::string& type,
                            const std::string& eid) {
  auto it = catalogue.find(type);
  if (it == catalogue.end()) return -1;
  for (const LocalEquip& item : it->second)
    if (item.eid == eid) return item.id;
  return -1;
}

void SetEquipInfo(MsgRidingState& s, const sync_messages::UserInfo& userInfo,
                  const LocalEquipCatalogue& catalogue) {
  uint64_t equit = 0;
  const auto& dress = userInfo.dressInfo;
  if (dress.visible) {
    equit = 1;
    int32_t id = FindLocalEquipIndex(catalogue, "dress", dress.eid);
    if (id >= 0) {
      equit |= (static_cast<uint64_t>(id) & kLocalIdMask) << 1;
      if (dress.effectPlay) equit |= 0x800;
    }
    s.set_equit(equit);
    return;
  }
  static const std::pair<const char*, int> kShifts[] = {
      {"jerseys", 1}, {"bicycle", 11}, {"helmet", 21}, {"glasses", 31}};
  for (const auto& [type, shift] : kShifts) {
    auto item = userInfo.equipmentDict.find(type);
    if (item == userInfo.equipmentDict.end() || !catalogue.count(type)) continue;
    int32_t id = FindLocalEquipIndex(catalogue, type, item->second.eid);
    if (id < 0) continue;
    equit |= (static_cast<uint64_t>(id) & kLocalIdMask) << shift;
  }
  s.set_equit(equit);
}

void ParseAndSetEquipInfo(const MsgRidingState& s, sync_messages::UserInfo& userInfo,
                          bool isSignedInRider, const SetEquipmentFn& setEquipment) {
  const uint64_t equit = s.equit();
  auto apply = [&](const char* type, int shift) {
    if (setEquipment) setEquipment(type, static_cast<int32_t>((equit >> shift) & kLocalIdMask), userInfo);
  };
  if (equit & 1) {
    apply("dress", 1);
    userInfo.dressInfo.effectPlay = (equit & 0x800) != 0;
    return;
  }
  apply("jerseys", 1);
  apply("bicycle", 11);
  apply("helmet", 21);
  apply("glasses", 31);
  if (!isSignedInRider) userInfo.dressInfo = sync_messages::UserDressInfo{};
}

float GetWeight(const Profile& p) { return static_cast<float>(p.weight()) / 10.0f; }
int32_t GetHeight(const Profile& p) { return p.height() / 10; }
std::string GetAvatar(const Profile& p) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "P5%04u", p.avatar());
  return buf;
}
int32_t GetSex(const Profile& p) { return p.sex() & 0xF; }
int32_t GetSkin(const Profile& p) { return (p.sex() >> 4) & 0xF; }

}  // namespace quorin::proto
