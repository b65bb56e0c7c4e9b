#include "local/servers/realtime/LocalCrowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "net/realtime/FrameCodec.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"

namespace quorin::testing {

namespace {
// Distinct values spread over 0..n-1 for rider k (a fixed mix, so plans repeat exactly).
uint32_t Mix(uint32_t k, uint32_t salt) {
  uint32_t x = k * 2654435761u ^ salt * 40503u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return x;
}

// Protobuf's base-128 varint of `v` at `p`; returns the byte after it.
uint8_t* PutVarint64(uint8_t* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<uint8_t>(v);
  return p;
}
// A varint field (wire type 0) numbered `field` with value `v`.
uint8_t* PutField(uint8_t* p, uint32_t field, uint64_t v) { return PutVarint64(PutVarint64(p, field << 3), v); }
// An int32 as protobuf writes it: negative ones as their 64-bit two's complement.
uint64_t SignExtended(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }
}  // namespace

LocalCrowd::LocalCrowd(Plan plan) : plan_(std::move(plan)) {
  for (const Course& c : plan_.courses) {
    float len = 0;
    for (const Segment& s : c) len += std::max(0.0f, s.length);
    courseLengths_.push_back(len);
  }
  if (plan_.courses.empty()) plan_.count = 0;
  speeds_.reserve(static_cast<size_t>(std::max(0, plan_.count)));
  for (int k = 0; k < plan_.count; ++k) speeds_.push_back(SteadySpeed(static_cast<float>(Power(k))));
  // Riders of one course start evenly spaced along it.
  const size_t n = plan_.courses.size();
  starts_.reserve(speeds_.size());
  for (int k = 0; k < plan_.count; ++k) {
    const size_t ci = static_cast<size_t>(k) % n;
    const double len = courseLengths_[ci];
    const int onCourse = (plan_.count - static_cast<int>(ci) + static_cast<int>(n) - 1) / static_cast<int>(n);
    starts_.push_back(static_cast<double>(k / static_cast<int>(n)) * len / std::max(1, onCourse));
  }
  // The fields of each rider's state that never move, written once.
  runs_.resize(speeds_.size());
  for (int k = 0; k < plan_.count; ++k) {
    const proto::MsgRidingState s = StateAt(k, plan_.originMs);
    StateRuns& r = runs_[static_cast<size_t>(k)];
    uint8_t* p = r.head;
    p = PutField(p, 1, s.id());
    r.idSize = static_cast<uint8_t>(p - r.head);
    p = PutField(p, 2, s.power());
    p = PutField(p, 3, s.speed());
    p = PutField(p, 4, SignExtended(s.acceleration()));
    r.headSize = static_cast<uint8_t>(p - r.head);
    p = PutField(r.offset, 6, SignExtended(s.offset()));
    r.offsetSize = static_cast<uint8_t>(p - r.offset);
    p = PutField(r.middle, 8, s.equit());
    p = PutField(p, 9, s.elevation());
    r.middleSize = static_cast<uint8_t>(p - r.middle);
    p = r.tail;
    p = PutField(p, 13, s.symbol());
    p = PutField(p, 15, s.rid());
    p = PutField(p, 16, s.cadence());
    p = PutField(p, 17, s.heartrate());
    p = PutField(p, 18, s.posture());
    p = PutField(p, 19, s.status());
    p = PutField(p, 20, s.watchingid());
    p = PutField(p, 21, s.device());
    r.tailSize = static_cast<uint8_t>(p - r.tail);
  }
}

bool LocalCrowd::Answers(uint32_t riderId) const {
  if (plan_.count <= 0 || IsCrowdId(riderId)) return false;
  return plan_.listeners.empty() || plan_.listeners.count(riderId) > 0;
}

int LocalCrowd::Power(int k) const { return 120 + static_cast<int>(Mix(static_cast<uint32_t>(k), 1) % 181); }

float LocalCrowd::Offset(int k) const {
  float lane = 0.4f + static_cast<float>(Mix(static_cast<uint32_t>(k), 2) % 27) * 0.1f;  // 0.4 .. 3.0 m
  const Course& c = plan_.courses[static_cast<size_t>(k) % plan_.courses.size()];
  return c.empty() || c.front().forward ? lane : -lane;
}

float LocalCrowd::SteadySpeed(float watts) {
  constexpr float kRoll = 0.004f * 80 * 9.81f;      // N
  constexpr float kDrag = 0.5f * 1.225f * 0.3f;     // N per (m/s)^2
  if (watts <= 0) return 0;
  float v = 8;
  for (int i = 0; i < 30; ++i) {  // Newton on P = v (roll + drag v^2)
    float f = v * (kRoll + kDrag * v * v) - watts;
    float d = kRoll + 3 * kDrag * v * v;
    v -= f / d;
  }
  return v;
}

namespace {
// LocalCrowd::Wrap, in line where a whole crowd's places are worked out.
[[gnu::always_inline]] inline double WrapInLine(double x, double len) {
  // The remainder is exact: where the quotient rounded down is the true one, x - q len taken
  // in one rounding is the remainder itself. A quotient one off (x next to a multiple of len)
  // puts it outside [0, len), and fmod answers.
  if (x >= 0 && len > 0 && x < 0x1p52 * len) {
    const double q = static_cast<double>(static_cast<int64_t>(x / len));
    const double r = std::fma(-q, len, x);
    if (r >= 0 && r < len) return r;
  }
  return std::fmod(x, len);
}
}  // namespace

double LocalCrowd::Wrap(double x, double len) { return WrapInLine(x, len); }

LocalCrowd::Place LocalCrowd::PlaceOn(size_t ci, int k, double sinceOriginMs) const {
  Place p;
  const Course& course = plan_.courses[ci];
  const double len = courseLengths_[ci];
  if (course.empty() || len <= 0) return p;
  const double start = starts_[static_cast<size_t>(k)];  // where the constructor spaced it
  double s = WrapInLine(start + Speed(k) * sinceOriginMs / 1000.0, len);
  if (s < 0) s += len;
  const size_t last = course.size() - 1;
  for (size_t i = 0;; ++i) {
    const Segment& seg = course[i];
    if (s < seg.length || i == last) {
      double along = std::min<double>(s, seg.length);
      p.road = seg.road;
      p.forward = seg.forward;
      p.distance = static_cast<float>(seg.forward ? along : seg.length - along);
      const Segment& next = course[i == last ? 0 : i + 1];
      p.nextRoad = next.road;
      p.nextForward = next.forward;
      return p;
    }
    s -= seg.length;
  }
}

LocalCrowd::Place LocalCrowd::PlaceAt(int k, int64_t ms) const {
  const size_t ci = static_cast<size_t>(k) % plan_.courses.size();
  return PlaceOn(ci, k, static_cast<double>(ms - plan_.originMs));
}

proto::MsgRidingState LocalCrowd::StateAt(int k, int64_t ms) const { return StateAt(k, ms, PlaceAt(k, ms)); }

proto::MsgRidingState LocalCrowd::StateAt(int k, int64_t ms, const Place& p) const {
  proto::MsgRidingState s;
  proto::Clear(s);
  s.set_id(plan_.firstId + static_cast<uint32_t>(k));
  s.set_power(static_cast<uint32_t>(Power(k)));
  proto::SetSpeed(s, Speed(k));
  proto::SetAccelaration(s, 0);
  proto::SetDistance(s, p.distance);
  proto::SetOffset(s, Offset(k));
  proto::SetRoadInfo(s, static_cast<uint32_t>(p.road), p.forward ? 1 : 0, static_cast<uint32_t>(p.nextRoad),
                     p.nextForward ? 1 : 0);
  proto::SetServerTime(s, ms);
  s.set_ridingtime(RidingSecondsAt(ms));
  s.set_totaldistance(RiddenMetresAt(k, ms));
  s.set_cadence(80 + Mix(static_cast<uint32_t>(k), 3) % 16);
  s.set_heartrate(120 + Mix(static_cast<uint32_t>(k), 4) % 40);
  return s;
}

uint32_t LocalCrowd::RidingSecondsAt(int64_t ms) const {
  return static_cast<uint32_t>(std::max<int64_t>(0, ms - plan_.originMs) / 1000);
}

uint32_t LocalCrowd::RiddenMetresAt(int k, int64_t ms) const {
  const double ridden = Speed(k) * static_cast<double>(std::max<int64_t>(0, ms - plan_.originMs)) / 1000.0;
  return static_cast<uint32_t>(ridden);
}

LocalCrowd::MomentRuns LocalCrowd::MomentRunsAt(int64_t ms) const {
  MomentRuns m;
  m.ms = ms;
  proto::MsgRidingState s;
  proto::SetServerTime(s, ms);
  m.secondsSize = static_cast<uint8_t>(PutField(m.seconds, 10, RidingSecondsAt(ms)) - m.seconds);
  m.serverTimeSize = static_cast<uint8_t>(PutField(m.serverTime, 12, s.servertimeusec()) - m.serverTime);
  return m;
}

size_t LocalCrowd::WriteState(int k, const Place& p, const MomentRuns& m, proto::MsgRidingState& scratch,
                              uint8_t* out) const {
  // Protobuf writes every field set, in the order of their numbers: the runs of fixed fields
  // with the moving ones between them, scaled and packed by the message's own setters.
  const StateRuns& r = runs_[static_cast<size_t>(k)];
  proto::SetDistance(scratch, p.distance);
  proto::SetRoadInfo(scratch, static_cast<uint32_t>(p.road), p.forward ? 1 : 0, static_cast<uint32_t>(p.nextRoad),
                     p.nextForward ? 1 : 0);
  uint8_t* o = out;
  std::memcpy(o, r.head, sizeof r.head);
  o += r.headSize;
  o = PutField(o, 5, scratch.distance());
  std::memcpy(o, r.offset, sizeof r.offset);
  o += r.offsetSize;
  o = PutField(o, 7, scratch.roadno());
  std::memcpy(o, r.middle, sizeof r.middle);
  o += r.middleSize;
  std::memcpy(o, m.seconds, sizeof m.seconds);
  o += m.secondsSize;
  o = PutField(o, 11, RiddenMetresAt(k, m.ms));
  std::memcpy(o, m.serverTime, sizeof m.serverTime);
  o += m.serverTimeSize;
  std::memcpy(o, r.tail, sizeof r.tail);
  o += r.tailSize;
  return static_cast<size_t>(o - out);
}

LocalCrowd::Moment LocalCrowd::MomentAt(int64_t ms) const {
  Moment at;
  MomentAt(ms, at);
  return at;
}

void LocalCrowd::MomentAt(int64_t ms, Moment& at) const {
  at.ms = ms;
  const size_t n = static_cast<size_t>(std::max(0, plan_.count));
  at.ground.clear();
  at.places.resize(n);
  // Rider k rides course k mod the number of courses: each course's riders in turn, the figures
  // of the moment taken once.
  const double since = static_cast<double>(ms - plan_.originMs);
  const size_t courses = plan_.courses.size();
  Place* places = at.places.data();
  for (size_t ci = 0; ci < courses && ci < n; ++ci)
    for (size_t k = ci; k < n; k += courses) places[k] = PlaceOn(ci, static_cast<int>(k), since);
  if (plan_.groundPosition) {
    at.ground.reserve(n);
    for (const Place& p : at.places) at.ground.push_back(plan_.groundPosition(p.road, p.distance));
  }
}

proto::MsgUserMiniMapMessage LocalCrowd::MiniMapAt(const Moment& at) const {
  proto::MsgUserMiniMapMessage m;
  FillMiniMap(at, m);
  return m;
}

namespace {
// Protobuf's base-128 varint of `v` at `p`; returns the byte after it.
[[gnu::always_inline]] inline char* PutVarint(char* p, uint32_t v) {
  // Byte by byte with no loop: a map word is most often five bytes long (an offset below zero).
  if (v < 0x80) {
    *p = static_cast<char>(v);
    return p + 1;
  }
  p[0] = static_cast<char>(v | 0x80);
  if (v < 0x4000) {
    p[1] = static_cast<char>(v >> 7);
    return p + 2;
  }
  p[1] = static_cast<char>((v >> 7) | 0x80);
  if (v < 0x200000) {
    p[2] = static_cast<char>(v >> 14);
    return p + 3;
  }
  p[2] = static_cast<char>((v >> 14) | 0x80);
  if (v < 0x10000000) {
    p[3] = static_cast<char>(v >> 21);
    return p + 4;
  }
  p[3] = static_cast<char>((v >> 21) | 0x80);
  p[4] = static_cast<char>(v >> 28);
  return p + 5;
}
}  // namespace

std::string LocalCrowd::MiniMapBytesAt(const Moment& at) const {
  // The bytes protobuf writes for MiniMapAt(at), written straight from the figures rather than
  // through 2,000 entry messages each second: field 1 (the second), then each entry as field 2
  // (id, x and z, fields 1 to 3, every one set), in that order.
  const size_t n = static_cast<size_t>(std::max(0, plan_.count));
  const bool entries = plan_.groundPosition && at.ground.size() == static_cast<size_t>(plan_.count);
  constexpr size_t kEntryMost = 2 + 3 * 6;  // tag and length, three tagged five-byte words
  std::string out(6 + (entries ? n * kEntryMost : 0), '\0');
  char* p = out.data();
  *p++ = '\x08';
  p = PutVarint(p, static_cast<uint32_t>(at.ms / 1000));
  if (entries)
    for (size_t k = 0; k < n; ++k) {
      const auto [x, z] = at.ground[k];
      char* entry = p;
      p += 2;
      // The id as the rider's states carry it, field 1 first: copied whole from their run.
      const StateRuns& r = runs_[k];
      std::memcpy(p, r.head, 8);
      p += r.idSize;
      *p++ = '\x10';
      p = PutVarint(p, MiniMapWord(x));
      *p++ = '\x18';
      p = PutVarint(p, MiniMapWord(z));
      entry[0] = '\x12';
      entry[1] = static_cast<char>(p - entry - 2);  // at most 18: one byte
    }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

std::vector<std::string> LocalCrowd::SplitMiniMapReport(std::string report, size_t maxBytes) {
  std::vector<std::string> parts;
  if (report.size() <= maxBytes) {
    parts.push_back(std::move(report));
    return parts;
  }
  // The second (field 1, a varint) leads every part; each entry is field 2 with a one-byte length.
  size_t head = 1;
  while (head < report.size() && (static_cast<uint8_t>(report[head]) & 0x80)) ++head;
  ++head;
  std::string part = report.substr(0, head);
  for (size_t p = head; p + 1 < report.size();) {
    const size_t entry = 2 + static_cast<uint8_t>(report[p + 1]);
    if (part.size() > head && part.size() + entry > maxBytes) {
      parts.push_back(std::move(part));
      part = report.substr(0, head);
    }
    part.append(report, p, entry);
    p += entry;
  }
  parts.push_back(std::move(part));
  return parts;
}

uint32_t LocalCrowd::MiniMapWord(float v) const {
  // Whole metres in the map's frame, as unsigned words.
  return static_cast<uint32_t>(Round(v) + plan_.miniMapOffset);
}

int32_t LocalCrowd::Round(float v) {
  // Below 2^30 the whole part fits and is a float itself, so the fraction v - whole is exact;
  // halves go away from zero, as lround takes them. Larger figures and NaN go to lround.
  if (std::fabs(v) < 0x1p30f) {
    int32_t whole = static_cast<int32_t>(v);
    const float fraction = v - static_cast<float>(whole);
    if (fraction >= 0.5f) ++whole;
    else if (fraction <= -0.5f) --whole;
    return whole;
  }
  return static_cast<int32_t>(std::lround(v));
}

void LocalCrowd::FillMiniMap(const Moment& at, proto::MsgUserMiniMapMessage& m) const {
  m.set_servertimesec(static_cast<uint32_t>(at.ms / 1000));
  if (!plan_.groundPosition || at.ground.size() != static_cast<size_t>(plan_.count)) return;
  m.mutable_positions()->Reserve(plan_.count);
  for (int k = 0; k < plan_.count; ++k) {
    auto [x, z] = at.ground[static_cast<size_t>(k)];
    auto* e = m.add_positions();
    e->set_id(plan_.firstId + static_cast<uint32_t>(k));
    e->set_x(MiniMapWord(x));
    e->set_z(MiniMapWord(z));
  }
}

proto::MsgUserPositionsMessage LocalCrowd::NearbyAt(int64_t ms, const proto::MsgRidingState& listener) const {
  proto::MsgUserPositionsMessage m;
  m.set_servertimesec(static_cast<uint32_t>(ms / 1000));
  auto add = [&m](uint32_t id, int64_t total, uint32_t roadNo, uint32_t power, uint32_t speed) {
    auto* e = m.add_positions();
    e->set_id(id);
    e->set_totaldistance(static_cast<uint32_t>(std::max<int64_t>(0, total)));
    e->set_power(power);
    e->set_speed(speed);
    e->set_roadno(roadNo);
    e->mutable_position();
  };
  const auto [road, dir] = proto::GetCurRoadInfo(listener);
  const double own = proto::GetDistance(listener);
  add(listener.id(), listener.totaldistance(), listener.roadno(), listener.power(), listener.speed());
  for (int k = 0; k < plan_.count; ++k) {
    const Place p = PlaceAt(k, ms);
    if (p.road != static_cast<int>(road) || p.forward != (dir == 1)) continue;
    double gap = p.forward ? p.distance - own : own - p.distance;
    if (std::abs(gap) > 1000) continue;
    proto::MsgRidingState s = StateAt(k, ms);
    add(s.id(), static_cast<int64_t>(listener.totaldistance()) + std::lround(gap), s.roadno(), s.power(), s.speed());
  }
  return m;
}

bool LocalCrowd::Near(std::pair<float, float> a, std::pair<float, float> b) const {
  const float dx = a.first - b.first, dz = a.second - b.second;
  // The hypotenuse is never shorter than either side: most riders are passed over on one look.
  if (std::abs(dx) > plan_.nearMeters || std::abs(dz) > plan_.nearMeters) return false;
  return std::hypot(dx, dz) <= plan_.nearMeters;
}

bool LocalCrowd::IsNearIn(const Moment& at, int k, int road, float own, std::pair<float, float> ownGround) const {
  if (plan_.nearMeters <= 0) return true;
  const size_t i = static_cast<size_t>(k);
  if (plan_.groundPosition) return i < at.ground.size() && Near(at.ground[i], ownGround);
  if (i >= at.places.size()) return false;
  const Place& p = at.places[i];
  return p.road == road && std::abs(p.distance - own) <= plan_.nearMeters;
}

std::vector<std::vector<uint8_t>> LocalCrowd::FramesAt(int64_t ms, size_t maxBytes) const {
  return Pack(MomentAt(ms), Everyone{}, maxBytes);
}

std::vector<std::vector<uint8_t>> LocalCrowd::FramesFor(const Moment& at, const proto::MsgRidingState& listener,
                                                        size_t maxBytes) const {
  if (plan_.nearMeters <= 0) return Pack(at, Everyone{}, maxBytes);
  const int road = static_cast<int>(proto::GetCurRoadInfo(listener).first);
  const float own = proto::GetDistance(listener);
  const std::pair<float, float> ownGround = plan_.groundPosition ? plan_.groundPosition(road, own) : std::pair<float, float>{};
  return Pack(at, [&](int k) { return IsNearIn(at, k, road, own, ownGround); }, maxBytes);
}

bool LocalCrowd::IsNear(int k, int64_t ms, const proto::MsgRidingState& listener) const {
  if (plan_.nearMeters <= 0) return true;
  const Place p = PlaceAt(k, ms);
  const int road = static_cast<int>(proto::GetCurRoadInfo(listener).first);
  const float own = proto::GetDistance(listener);
  if (plan_.groundPosition) return Near(plan_.groundPosition(p.road, p.distance), plan_.groundPosition(road, own));
  return p.road == road && std::abs(p.distance - own) <= plan_.nearMeters;
}


std::optional<proto::Profile> LocalCrowd::ProfileOf(uint32_t id) const {
  if (!IsCrowdId(id)) return std::nullopt;
  const uint32_t k = id - plan_.firstId;
  proto::Profile p;
  p.set_id(id);
  p.set_username("Crowd " + std::to_string(id));
  p.set_avatar(0);
  p.set_sex(1);
  p.set_weight(static_cast<int32_t>(600 + Mix(k, 7) % 300));   // 60.0 .. 89.9 kg
  p.set_height(static_cast<int32_t>(1600 + Mix(k, 8) % 300));  // 160 .. 189 cm
  p.set_platform(0);
  return p;
}

template <class Include>
std::vector<std::vector<uint8_t>> LocalCrowd::Pack(const Moment& at, const Include& include, size_t maxBytes) const {
  // Each state is written as protobuf writes it (WriteState), from the runs of its fixed fields,
  // and copied into its frame behind its entry's length and number.
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> frame;
  size_t bytes = 2;           // the frame's length with every entry taken in, as written
  bool entries = false;       // the frame has taken an entry
  bool unwritable = false;    // an entry of the frame has no room in a combined frame's entry
  auto start = [&] {
    frame.clear();
    frame.reserve(std::max<size_t>(maxBytes, 2));
    frame.push_back(0xFF);
    frame.push_back(0xFF);
    bytes = 2;
    entries = unwritable = false;
  };
  auto flush = [&] {
    if (!entries) return;
    // A frame with an unwritable entry is not sent, as FrameCodec::CreateCombinedFrame refuses it.
    if (!unwritable) frames.push_back(std::move(frame));
    start();
  };
  start();
  constexpr int32_t kMsgno = quorinnet::Message::MSG_RIDING_INFO_SYNC;
  // A moment of another crowd holds no more places than it has riders.
  const int count = std::min(plan_.count, static_cast<int>(at.places.size()));
  const MomentRuns moment = MomentRunsAt(at.ms);
  proto::MsgRidingState scratch;
  uint8_t state[kMostStateBytes + 64];
  for (int k = 0; k < count; ++k) {
    if (!include(k)) continue;
    const size_t size = WriteState(k, at.places[static_cast<size_t>(k)], moment, scratch, state);
    if (bytes + size + 3 > maxBytes) flush();
    if (size == 0 || size > quorinnet::FrameCodec::kMaxCombinedPayload) {
      unwritable = true;
    } else {
      const size_t pos = frame.size();
      frame.resize(pos + 3 + size);
      uint8_t* e = frame.data() + pos;
      e[0] = static_cast<uint8_t>(size + 2);
      e[1] = static_cast<uint8_t>(kMsgno >> 8);
      e[2] = static_cast<uint8_t>(kMsgno & 0xFF);
      std::memcpy(e + 3, state, size);
    }
    entries = true;
    bytes += size + 3;
  }
  flush();
  return frames;
}

}  // namespace quorin::testing
