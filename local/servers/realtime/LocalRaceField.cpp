/*
 * Works out, for any server time, where each rider of a simulated race is and which messages tell
 * a real rider about it. Nothing is remembered between calls: each answer comes from the plan and
 * the time passed in. A caller first asks whether an incoming state qualifies, then takes that
 * state's time to fetch frames and finishes. Frames and nearby entries are both built from the
 * same per-rider states, while finishes are computed from distance and speed alone.
 */
#include "local/servers/realtime/LocalRaceField.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "net/realtime/FrameCodec.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"

namespace quorin::testing {

// Negative lengths count as zero. A sum above zero also proves that the course has at least one
// road.
LocalRaceField::LocalRaceField(Plan plan) : plan_(std::move(plan)) {
  for (const LocalCrowd::Segment& s : plan_.course) courseLength_ += std::max(0.0f, s.length);
}

bool LocalRaceField::IsFieldId(uint32_t id) const {
  for (const Rider& r : Riders())
    if (r.id == id) return true;
  return false;
}

bool LocalRaceField::OnRoad(int64_t ms) const {
  const int64_t start = plan_.startMs ? plan_.startMs() : 0;
  // Besides an unset start, this turns away an empty course, on which StateOf would take a
  // remainder by zero and index an empty list.
  if (start <= 0 || courseLength_ <= 0) return false;
  // The window includes its first moment and excludes its last: start 100000, wait 60000 and open
  // 600000 give 40000 to 699999.
  return ms >= start - plan_.waitMs && ms < start + plan_.openMs;
}

bool LocalRaceField::Answers(const proto::MsgRidingState& state) const {
  // A zero symbol matches nothing, so states outside any activity are not answered by a plan that
  // has none.
  if (plan_.symbol == 0 || state.symbol() != plan_.symbol || IsFieldId(state.id())) return false;
  // A spectator watches the race it is given; the field rides for its riders.
  if (proto::IsZeroSpeed(state)) return false;
  // Judged by the time the state carries, not by the server's clock now.
  return OnRoad(proto::GetServerTime(state));
}

double LocalRaceField::RiddenAt(const Rider& r, int64_t ms) const {
  const int64_t start = plan_.startMs ? plan_.startMs() : 0;
  if (start <= 0 || ms <= start) return 0;
  // The current speed is applied to the whole time since the start, so a rider whose pace changes
  // in the plan jumps to where that pace would have taken it.
  return r.speed * static_cast<double>(ms - start) / 1000.0;
}

// Needs a course of positive length; StatesAt ensures it through OnRoad.
proto::MsgRidingState LocalRaceField::StateOf(const Rider& r, int64_t ms) const {
  const double ridden = RiddenAt(r, ms);
  const bool riding = ridden > 0;
  // Where along the course: the roads one after the other, round again.
  double s = std::fmod(ridden, courseLength_);
  // With roads of 100 m and 20 m, 110 m ridden leaves 10 m on the second. The last road is never
  // stepped past, whatever rounding leaves over.
  size_t i = 0;
  while (i + 1 < plan_.course.size() && s >= plan_.course[i].length) s -= plan_.course[i++].length;
  const LocalCrowd::Segment& seg = plan_.course[i];
  // Wraps to the first road after the last; on a course of one road, that road follows itself.
  const LocalCrowd::Segment& next = plan_.course[(i + 1) % plan_.course.size()];
  const double along = std::min<double>(s, seg.length);
  proto::MsgRidingState st;
  proto::Clear(st);
  st.set_id(r.id);
  st.set_power(riding ? static_cast<uint32_t>(std::lround(SteadyPower(r.speed))) : 0);
  proto::SetSpeed(st, riding ? r.speed : 0);
  proto::SetAccelaration(st, 0);
  // A road ridden backward is measured from its other end: 5 m along a 20 m road gives 15. The
  // lane's sign flips with the direction too.
  proto::SetDistance(st, static_cast<float>(seg.forward ? along : seg.length - along));
  proto::SetOffset(st, seg.forward ? r.lane : -r.lane);
  proto::SetRoadInfo(st, static_cast<uint32_t>(seg.road), seg.forward ? 1 : 0, static_cast<uint32_t>(next.road),
                     next.forward ? 1 : 0);
  proto::SetServerTime(st, ms);
  const int64_t start = plan_.startMs ? plan_.startMs() : 0;
  // Clamped before the cast, as a negative wait would wrap to a huge unsigned number.
  st.set_ridingtime(static_cast<uint32_t>(std::max<int64_t>(0, ms - start) / 1000));
  st.set_totaldistance(static_cast<uint32_t>(ridden));
  st.set_symbol(plan_.symbol);
  st.set_cadence(riding ? 88 : 0);
  st.set_heartrate(riding ? 150 : 95);
  return st;
}

std::vector<proto::MsgRidingState> LocalRaceField::StatesAt(int64_t ms) const {
  std::vector<proto::MsgRidingState> out;
  if (!OnRoad(ms)) return out;
  for (const Rider& r : Riders()) out.push_back(StateOf(r, ms));
  return out;
}

std::vector<std::vector<uint8_t>> LocalRaceField::FramesAt(int64_t ms, size_t maxBytes) const {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries;
  size_t bytes = 2;
  auto flush = [&] {
    std::vector<uint8_t> frame;
    // An empty batch makes no frame, so flushing twice in a row is harmless.
    if (!entries.empty() && quorinnet::FrameCodec::CreateCombinedFrame(entries, frame)) frames.push_back(std::move(frame));
    entries.clear();
    bytes = 2;
  };
  for (const proto::MsgRidingState& st : StatesAt(ms)) {
    const std::string body = st.SerializeAsString();
    // Checked before adding: with 100-byte bodies and a limit of 1200, eleven fit (1135) and the
    // twelfth opens a new frame. A body too big for the limit still goes out, in a frame by
    // itself.
    if (bytes + body.size() + 3 > maxBytes) flush();
    entries.emplace_back(quorinnet::Message::MSG_RIDING_INFO_SYNC, std::vector<uint8_t>(body.begin(), body.end()));
    bytes += body.size() + 3;
  }
  flush();
  return frames;
}

std::vector<proto::MsgUserPositionMessage> LocalRaceField::EntriesAt(int64_t ms) const {
  std::vector<proto::MsgUserPositionMessage> out;
  for (const proto::MsgRidingState& st : StatesAt(ms)) {
    proto::MsgUserPositionMessage e;
    e.set_id(st.id());
    e.set_totaldistance(st.totaldistance());
    e.set_power(st.power());
    e.set_speed(st.speed());
    e.set_roadno(st.roadno());
    e.set_ridingtime(st.ridingtime());
    e.set_distance(st.distance() / 100);
    e.set_symbol(st.symbol());
    // Creates the position submessage with default values, so the entry carries one.
    e.mutable_position();
    out.push_back(std::move(e));
  }
  return out;
}

// The window excludes afterMs and includes byMs, so back-to-back windows report a finish once
// while the pace holds.
std::vector<std::string> LocalRaceField::FinishesBetween(int64_t afterMs, int64_t byMs) const {
  const int64_t start = plan_.startMs ? plan_.startMs() : 0;
  if (start <= 0 || plan_.distance <= 0) return {};
  // Fetched once, so that the order and the ranks rest on the same speeds.
  std::vector<Rider> riders = Riders();
  auto finishMs = [&](const Rider& r) {
    const int64_t after = FinishAfterMs(plan_.distance, r.speed);
    // Adding the start to the "never finishes" value would overflow.
    return after == INT64_MAX ? after : start + after;
  };
  std::stable_sort(riders.begin(), riders.end(), [&](const Rider& a, const Rider& b) { return finishMs(a) < finishMs(b); });
  std::vector<std::string> out;
  for (const Rider& r : riders) {
    const int64_t at = finishMs(r);
    if (at <= afterMs || at > byMs) continue;
    // Its place among the field: one behind every rider who finished before it.
    int rank = 1;
    // Ties share a place: finishes at 12, 12 and 24 s rank 1, 1 and 3.
    for (const Rider& o : riders) rank += finishMs(o) < at;
    if (plan_.rankOf) rank = plan_.rankOf(r.id, at);
    const float power = SteadyPower(r.speed);
    nlohmann::json body = {{"id", r.id},      {"rank", rank},
                           {"score", static_cast<double>(at - start) / 1000},
                           {"NP", std::lround(power)},
                           {"WKG", r.weight > 0 ? power / r.weight : 0.0f},
                           {"device", 1},     {"limit", 0},
                           {"heartrate", 150}, {"username", r.name}};
    out.push_back(body.dump());
  }
  return out;
}

std::optional<proto::Profile> LocalRaceField::ProfileOf(uint32_t id) const {
  for (const Rider& r : Riders()) {
    if (r.id != id) continue;
    proto::Profile p;
    p.set_id(id);
    p.set_username(r.name);
    p.set_avatar(0);
    p.set_sex(1);
    // Carried in tenths of a kilogram: 70 kg becomes 700.
    p.set_weight(static_cast<int32_t>(std::lround(r.weight * 10)));
    p.set_height(1780);
    p.set_platform(0);
    return p;
  }
  return std::nullopt;
}

int64_t LocalRaceField::FinishAfterMs(float distance, float speed) {
  // 120 m at 10 m/s gives 12000; a rider that does not move gets the largest value, which sorts
  // last.
  return speed > 0 ? static_cast<int64_t>(std::llround(static_cast<double>(distance) / speed * 1000)) : INT64_MAX;
}

float LocalRaceField::SteadyPower(float speed) {
  // The crowd's rider and bike (80 kg, rolling resistance 0.004, drag area 0.3 m2 in air of
  // 1.225 kg/m3): the inverse of LocalCrowd::SteadySpeed.
  constexpr float kRoll = 0.004f * 80 * 9.81f;
  constexpr float kDrag = 0.5f * 1.225f * 0.3f;
  // Force times speed: at 10 m/s about 3.1 N of rolling and 18.4 N of drag make some 215 W.
  return speed <= 0 ? 0 : speed * (kRoll + kDrag * speed * speed);
}

}  // namespace quorin::testing
