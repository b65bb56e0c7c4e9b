#include "net/realtime/MsgRidingStateOps.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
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

namespace {

// A varint of at most ten bytes, with ten bytes or more readable from `p`, whose tenth byte (if
// any) adds bit 63 alone: the place after it, or nullptr for any other (protobuf's own parse then
// decides). Each byte is added with the mark of the one before taken off, without a look at the end.
[[gnu::always_inline]] inline const uint8_t* Varint64Within(const uint8_t* p, uint64_t& v) {
  uint64_t r = p[0];
  if (r < 0x80) [[likely]] {
    v = r;
    return p + 1;
  }
#pragma GCC unroll 9
  for (int i = 1; i < 10; ++i) {
    const uint64_t b = p[i];
    r += (b - 1) << (7 * i);
    if (b < 0x80) {
      if (i == 9 && b > 1) return nullptr;
      v = r;
      return p + i + 1;
    }
  }
  return nullptr;
}

// The same varint ending within `end` (`p` before it): read as above where the bytes run on far
// enough for the longest, else byte by byte with a look at the end.
inline const uint8_t* Varint64(const uint8_t* p, const uint8_t* end, uint64_t& v) {
  uint64_t r = p[0];
  if (r < 0x80) [[likely]] {
    v = r;
    return p + 1;
  }
  if (end - p >= 10) return Varint64Within(p, v);
  r = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (p == end) return nullptr;
    const uint64_t b = *p++;
    if (shift == 63 && b > 1) return nullptr;
    r |= (b & 0x7F) << shift;
    if (b < 0x80) {
      v = r;
      return p;
    }
  }
  return nullptr;
}

// The position's fields (x and z, in any order and repeated) merged into `pos`, as protobuf
// merges a repeated message field; false where anything else is there.
bool ReadPosition(const uint8_t* p, const uint8_t* end, MsgPosition& pos) {
  while (p < end) {
    const uint8_t tag = *p++;
    uint64_t v = 0;
    if ((tag != 0x08 && tag != 0x10) || p == end || !(p = Varint64(p, end, v)) || v > 0xFFFFFFFFu) return false;
    if (tag == 0x08) pos.set_x(static_cast<uint32_t>(v));
    else pos.set_z(static_cast<uint32_t>(v));
  }
  return true;
}

// The kinds of number a field holds.
enum class Kind { U32, I32, U64 };

// The field of tag `t0` (and `t1`, a two-byte tag's second byte, else 0) when it is next: read
// into `set` (1), not next (0), or a number that needs protobuf's own reading (-1). Where the
// longest such field fits before the end (a two-byte tag and ten bytes of number), it is read
// without a look at the end.
template <Kind K, class Set>
[[gnu::always_inline]] inline int NextField(const uint8_t*& p, const uint8_t* end, uint8_t t0, uint8_t t1, Set set) {
  const uint8_t* q = p;
  uint64_t v = 0;
  if (end - q >= 12) [[likely]] {
    if (q[0] != t0 || (t1 && q[1] != t1)) return 0;
    if (!(q = Varint64Within(q + (t1 ? 2 : 1), v))) return -1;
  } else {
    if (q == end || *q != t0) return 0;
    ++q;
    if (t1) {
      if (q == end || *q != t1) return 0;
      ++q;
    }
    if (q == end || !(q = Varint64(q, end, v))) return -1;
  }
  if constexpr (K == Kind::U32) {
    if (v > 0xFFFFFFFFu) return -1;
  } else if constexpr (K == Kind::I32) {
    // Negative numbers come sign-extended to 64 bits.
    if (v > 0x7FFFFFFFu && v < 0xFFFFFFFF80000000u) return -1;
  }
  set(v);
  p = q;
  return 1;
}

// The fields as riders write them, in the order of their numbers (any of them left out), read
// for as long as they come so: the place after the last one read, or nullptr where a number
// needs protobuf's own reading. `required` gets a bit for each required field read.
const uint8_t* ReadInOrder(const uint8_t* from, const uint8_t* end, MsgRidingState& out, unsigned& requiredOut) {
  const uint8_t* p = from;  // kept apart from what the setters write
  unsigned required = 0;
  auto u32 = [](uint64_t v) { return static_cast<uint32_t>(v); };
  auto i32 = [](uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
#define QUORIN_STATE_FIELD(kind, t0, t1, expr) \
  if (NextField<Kind::kind>(p, end, t0, t1, [&](uint64_t v) { expr; }) < 0) return nullptr
  QUORIN_STATE_FIELD(U32, 0x08, 0, (out.set_id(u32(v)), required |= 1));
  QUORIN_STATE_FIELD(U32, 0x10, 0, (out.set_power(u32(v)), required |= 2));
  QUORIN_STATE_FIELD(U32, 0x18, 0, (out.set_speed(u32(v)), required |= 4));
  QUORIN_STATE_FIELD(I32, 0x20, 0, (out.set_acceleration(i32(v)), required |= 8));
  QUORIN_STATE_FIELD(U32, 0x28, 0, (out.set_distance(u32(v)), required |= 16));
  QUORIN_STATE_FIELD(I32, 0x30, 0, (out.set_offset(i32(v)), required |= 32));
  QUORIN_STATE_FIELD(U32, 0x38, 0, out.set_roadno(u32(v)));
  QUORIN_STATE_FIELD(U64, 0x40, 0, out.set_equit(v));
  QUORIN_STATE_FIELD(U32, 0x48, 0, (out.set_elevation(u32(v)), required |= 64));
  QUORIN_STATE_FIELD(U32, 0x50, 0, (out.set_ridingtime(u32(v)), required |= 128));
  QUORIN_STATE_FIELD(U32, 0x58, 0, (out.set_totaldistance(u32(v)), required |= 256));
  QUORIN_STATE_FIELD(U64, 0x60, 0, out.set_servertimeusec(v));
  QUORIN_STATE_FIELD(U32, 0x68, 0, out.set_symbol(u32(v)));
  if (p == end || *p != 0x72) {  // the position: read with the rest
    QUORIN_STATE_FIELD(U32, 0x78, 0, out.set_rid(u32(v)));
    QUORIN_STATE_FIELD(U32, 0x80, 1, out.set_cadence(u32(v)));
    QUORIN_STATE_FIELD(U32, 0x88, 1, out.set_heartrate(u32(v)));
    QUORIN_STATE_FIELD(U32, 0x90, 1, out.set_posture(u32(v)));
    QUORIN_STATE_FIELD(U32, 0x98, 1, out.set_status(u32(v)));
    QUORIN_STATE_FIELD(U32, 0xA0, 1, out.set_watchingid(u32(v)));
    QUORIN_STATE_FIELD(U32, 0xA8, 1, out.set_device(u32(v)));
    QUORIN_STATE_FIELD(U32, 0xB0, 1, out.set_cal(u32(v)));
  }
#undef QUORIN_STATE_FIELD
  requiredOut = required;
  return p;
}

// The state in its usual form; false where anything needs protobuf's own reading.
bool ReadPlainState(const uint8_t* p, const uint8_t* end, MsgRidingState& out) {
  out.Clear();
  unsigned required = 0;  // a bit for each of the nine required fields read
  if (!(p = ReadInOrder(p, end, out, required))) return false;
  // What is left, in any order and repeated.
  while (p < end) {
    // Fields 1 to 15 are tagged in one byte (a number's kind 0, the position's 2), 16 to 22 in
    // two, the second 0x01.
    const uint8_t t = *p++;
    if (t == 0x72) {  // 14: the position
      uint64_t length = 0;
      if (p == end || !(p = Varint64(p, end, length)) || length > static_cast<uint64_t>(end - p)) return false;
      if (!ReadPosition(p, p + length, *out.mutable_position())) return false;
      p += length;
      continue;
    }
    if (t >= 0x80) {
      if (p == end || *p != 0x01) return false;
      ++p;
    }
    uint64_t v = 0;
    if (p == end || !(p = Varint64(p, end, v))) return false;
    const auto u32 = static_cast<uint32_t>(v);
    const bool wide = v > 0xFFFFFFFFu;
    // An int32 field's negative numbers come sign-extended to 64 bits.
    const bool notInt32 = v > 0x7FFFFFFFu && v < 0xFFFFFFFF80000000u;
    switch (t) {
      case 0x08: if (wide) return false; out.set_id(u32), required |= 1; break;
      case 0x10: if (wide) return false; out.set_power(u32), required |= 2; break;
      case 0x18: if (wide) return false; out.set_speed(u32), required |= 4; break;
      case 0x20: if (notInt32) return false; out.set_acceleration(static_cast<int32_t>(u32)), required |= 8; break;
      case 0x28: if (wide) return false; out.set_distance(u32), required |= 16; break;
      case 0x30: if (notInt32) return false; out.set_offset(static_cast<int32_t>(u32)), required |= 32; break;
      case 0x38: if (wide) return false; out.set_roadno(u32); break;
      case 0x40: out.set_equit(v); break;
      case 0x48: if (wide) return false; out.set_elevation(u32), required |= 64; break;
      case 0x50: if (wide) return false; out.set_ridingtime(u32), required |= 128; break;
      case 0x58: if (wide) return false; out.set_totaldistance(u32), required |= 256; break;
      case 0x60: out.set_servertimeusec(v); break;
      case 0x68: if (wide) return false; out.set_symbol(u32); break;
      case 0x78: if (wide) return false; out.set_rid(u32); break;
      case 0x80: if (wide) return false; out.set_cadence(u32); break;
      case 0x88: if (wide) return false; out.set_heartrate(u32); break;
      case 0x90: if (wide) return false; out.set_posture(u32); break;
      case 0x98: if (wide) return false; out.set_status(u32); break;
      case 0xA0: if (wide) return false; out.set_watchingid(u32); break;
      case 0xA8: if (wide) return false; out.set_device(u32); break;
      case 0xB0: if (wide) return false; out.set_cal(u32); break;
      default: return false;  // another kind of field, field 0 or an unknown one
    }
  }
  return required == 511;
}

}  // namespace

bool ParseRidingState(const void* data, size_t size, MsgRidingState& out) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size <= static_cast<size_t>(INT_MAX) && (bytes || !size) && ReadPlainState(bytes, bytes + size, out)) return true;
  return out.ParseFromArray(data, static_cast<int>(size));
}

uint32_t RiderIdInBytes(const void* data, size_t size) {
  if (!data || !size) return 0;
  // The id first, as riders write it (asked of every state a scripted ride holds back).
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint64_t id = 0;
  if (bytes[0] == 0x08 && size > 1 && Varint64(bytes + 1, bytes + size, id) && id <= 0xFFFFFFFFu)
    return static_cast<uint32_t>(id);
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
  // Every rider's state packs this (the bots' every second too): the type names are made
  // once and each type is looked up once in the catalogue.
  static const std::string kDress = "dress";
  uint64_t equit = 0;
  const auto& dress = userInfo.dressInfo;
  if (dress.visible) {
    equit = 1;
    int32_t id = FindLocalEquipIndex(catalogue, kDress, dress.eid);
    if (id >= 0) {
      equit |= (static_cast<uint64_t>(id) & kLocalIdMask) << 1;
      if (dress.effectPlay) equit |= 0x800;
    }
    s.set_equit(equit);
    return;
  }
  // The four kinds and their places in the word. A rider wears a few kinds and the catalogue
  // holds a few: one pass over each finds the four (keys are unique, so the entry of a kind's
  // name is the one `find` gives), with no look-up in the trees for each kind.
  static const std::string kTypes[] = {"jerseys", "bicycle", "helmet", "glasses"};
  static constexpr int kShifts[] = {1, 11, 21, 31};
  constexpr size_t kKinds = 4;
  auto kindOf = [](const std::string& name) -> int {
    for (size_t k = 0; k < kKinds; ++k)
      if (name == kTypes[k]) return static_cast<int>(k);
    return -1;
  };
  const std::string* worn[kKinds] = {};
  for (const auto& [type, item] : userInfo.equipmentDict)
    if (int k = kindOf(type); k >= 0) worn[k] = &item.eid;
  if (!worn[0] && !worn[1] && !worn[2] && !worn[3]) {
    s.set_equit(equit);
    return;
  }
  const std::vector<LocalEquip>* items[kKinds] = {};
  for (const auto& [type, list] : catalogue)
    if (int k = kindOf(type); k >= 0) items[k] = &list;
  for (size_t k = 0; k < kKinds; ++k) {
    if (!worn[k] || !items[k]) continue;
    int32_t id = -1;
    for (const LocalEquip& e : *items[k])
      if (e.eid == *worn[k]) {
        id = e.id;
        break;
      }
    if (id < 0) continue;
    equit |= (static_cast<uint64_t>(id) & kLocalIdMask) << kShifts[k];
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
  // As "P5%04u" prints it, written by hand: a crowd's riders' profiles come by the hundred.
  char digits[10];
  const char* end = std::to_chars(digits, digits + sizeof digits, p.avatar()).ptr;
  const size_t count = static_cast<size_t>(end - digits);
  char name[16] = {'P', '5', '0', '0', '0', '0'};
  const size_t at = 2 + (count < 4 ? 4 - count : 0);
  std::memcpy(name + at, digits, count);
  return std::string(name, at + count);
}
int32_t GetSex(const Profile& p) { return p.sex() & 0xF; }
int32_t GetSkin(const Profile& p) { return (p.sex() >> 4) & 0xF; }

}  // namespace quorin::proto
