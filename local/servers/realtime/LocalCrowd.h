// A scripted crowd for the local real-time server: N riders spread along courses (loops of
// roads), each at the steady speed its own power gives, whose states at any server time are a
// pure function of that time. The server answers a rider's state with the crowd's states of the
// same moment, in combined frames, as a real server relays the riders around it.
//
//   LocalCrowd::Plan plan;
//   plan.count = 2000;
//   plan.courses = {{{1, true, 1200.f}, {2, true, 40.f}}};   // road 1 forward, then road 2
//   auto crowd = std::make_shared<LocalCrowd>(plan);
//   server.SetCrowd(crowd);
//   proto::MsgRidingState s = crowd->StateAt(17, rideMs);      // what rider 17 sends at rideMs
//
// Immutable once made: any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "net/proto/Positions.pb.h"
#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"

namespace quorin::testing {

class LocalCrowd {
 public:
  // One road of a course, ridden in one direction over its whole length.
  struct Segment {
    int road = 0;
    bool forward = true;
    float length = 0;  // m, as the road network measures the road
  };
  // Roads ridden one after the other; the last leads back to the first.
  using Course = std::vector<Segment>;

  struct Plan {
    int count = 0;
    std::vector<Course> courses;  // riders are dealt to the courses in turn
    uint32_t firstId = 100001;    // rider k has id firstId + k
    int64_t originMs = 0;         // server time at which each rider is at its start point
    // Riders whose states are answered with the crowd (empty: every rider).
    std::set<uint32_t> listeners;
    // The world x and z of a place on a road (none: the crowd sends no mini-map reports); it
    // is called on the server's thread, so it must only read data of its own.
    std::function<std::pair<float, float>(int road, float distance)> groundPosition;
    // What the sender adds to both coordinates of a mini-map report (the map family's offset).
    int32_t miniMapOffset = 0;
    // Each answered rider also gets the list of riders near it (message 264) once a second.
    bool sendsNearby = false;
    // Full states go only for the riders within this many metres of the listener (on the ground
    // where there is a ground position, else along the listener's road); the rest are on the
    // mini-map reports alone. 0: every rider's state goes to every listener.
    float nearMeters = 0;
  };

  // Where a crowd rider is: road, direction, distance along the road (from its start).
  struct Place {
    int road = 0;
    bool forward = true;
    float distance = 0;
    int nextRoad = 0;
    bool nextForward = true;
  };

  // Every rider's place at one server time, and with a ground position its ground x and z:
  // what one answer to a listener reads of the crowd, worked out once for all its parts.
  struct Moment {
    int64_t ms = 0;
    std::vector<Place> places;
    std::vector<std::pair<float, float>> ground;  // empty without a ground position
  };

  explicit LocalCrowd(Plan plan);

  const Plan& plan() const { return plan_; }
  int Count() const { return plan_.count; }
  bool IsCrowdId(uint32_t id) const { return id >= plan_.firstId && id < plan_.firstId + static_cast<uint32_t>(plan_.count); }
  // True when a state from `riderId` gets the crowd's states in answer.
  bool Answers(uint32_t riderId) const;

  // Rider k's power (W), speed (m/s) and lane offset (m, signed as the road network reads it).
  int Power(int k) const;
  float Speed(int k) const { return speeds_[static_cast<size_t>(k)]; }
  float Offset(int k) const;
  // Rider k's place at server time `ms`.
  Place PlaceAt(int k, int64_t ms) const;
  // Rider k's state at server time `ms`.
  proto::MsgRidingState StateAt(int k, int64_t ms) const;
  // The crowd at server time `ms`.
  Moment MomentAt(int64_t ms) const;
  // The same into `into`, whose lists keep their room from one moment to the next (a server
  // answering a crowd of thousands twice a second need not make them anew each time).
  void MomentAt(int64_t ms, Moment& into) const;
  // Every rider's coarse position at `ms` as the mini-map report (message 260) would carry it;
  // empty without a ground position.
  proto::MsgUserMiniMapMessage MiniMapAt(int64_t ms) const { return MiniMapAt(MomentAt(ms)); }
  proto::MsgUserMiniMapMessage MiniMapAt(const Moment& at) const;
  // The same report serialized.
  std::string MiniMapBytesAt(const Moment& at) const;
  // The report as it goes out: in parts of at most `maxBytes` (a single frame's payload), each a
  // whole report of the same second with the next run of entries, in order; one part when it
  // fits. A crowd of a few thousand does not fit in one frame, and a report a frame cannot take
  // would not reach the riders at all.
  static std::vector<std::string> SplitMiniMapReport(std::string report, size_t maxBytes);
  bool SendsMiniMap() const { return static_cast<bool>(plan_.groundPosition); }
  // The riders near `listener` at `ms` as message 264 carries them: the listener's own entry and
  // every crowd rider on its road in its direction within 1000 m, their total distances apart
  // by the gap along the road.
  proto::MsgUserPositionsMessage NearbyAt(int64_t ms, const proto::MsgRidingState& listener) const;
  // Every rider's state at `ms` packed into combined frames of at most `maxBytes` each.
  std::vector<std::vector<uint8_t>> FramesAt(int64_t ms, size_t maxBytes = 1200) const;
  // The states at `ms` that `listener` gets: those of the riders near it (every rider without a
  // near distance), packed the same way.
  std::vector<std::vector<uint8_t>> FramesFor(int64_t ms, const proto::MsgRidingState& listener,
                                              size_t maxBytes = 1200) const {
    return FramesFor(MomentAt(ms), listener, maxBytes);
  }
  std::vector<std::vector<uint8_t>> FramesFor(const Moment& at, const proto::MsgRidingState& listener,
                                              size_t maxBytes = 1200) const;
  // True when rider k is within the plan's near distance of `listener` at `ms` (always true
  // without one).
  bool IsNear(int k, int64_t ms, const proto::MsgRidingState& listener) const;
  // The profile of crowd rider `id` as a profile answer (message 265) carries it; nullopt for an
  // id outside the crowd.
  std::optional<proto::Profile> ProfileOf(uint32_t id) const;

  // std::fmod(x, len), to the bit, in a few instructions where x lies in [0, 2^52 len).
  static double Wrap(double x, double len);
  // static_cast<int32_t>(std::lround(v)), to the bit, without the call where |v| < 2^30.
  static int32_t Round(float v);

  // The steady speed (m/s) on a flat road for `watts` (80 kg rider and bike, rolling resistance
  // 0.004, drag area 0.3 m2 in air of 1.225 kg/m3).
  static float SteadySpeed(float watts);

 private:
  proto::MsgRidingState StateAt(int k, int64_t ms, const Place& p) const;
  // Rider k's place on its course `ci`, `sinceOriginMs` after the origin.
  [[gnu::always_inline]] inline Place PlaceOn(size_t ci, int k, double sinceOriginMs) const;
  // The whole seconds ridden at `ms`, and the whole metres rider k has ridden by then.
  uint32_t RidingSecondsAt(int64_t ms) const;
  uint32_t RiddenMetresAt(int k, int64_t ms) const;
  // Rider k's state fields that stand for the whole ride, as protobuf writes them (tags and
  // varints), in the three runs between the fields that move: the fields before the distance,
  // the offset, and those after the server time (the two zeros after the road are the same for
  // every rider and written in line). Each run is copied whole; its length says how much counts.
  struct StateRuns {
    uint8_t head[32];  // id, power, speed, acceleration (at most 29 bytes)
    uint8_t offset[16];  // at most 11 bytes
    uint8_t middle[32];  // equipment and elevation (at most 17 bytes)
    uint8_t tail[64];  // symbol, room, cadence, heart rate, posture, status, watched, device (at most 54)
    uint8_t headSize = 0, offsetSize = 0, middleSize = 0, tailSize = 0;
    uint8_t idSize = 0;  // the id's field alone (tag and varint), at the start of `head`
  };
  // The fields of one moment that every rider's state shares: the seconds ridden and the server time.
  struct MomentRuns {
    int64_t ms = 0;
    uint8_t seconds[16];  // tag and varint, at most 6 bytes
    uint8_t serverTime[16];  // tag and varint, at most 11 bytes
    uint8_t secondsSize = 0, serverTimeSize = 0;
  };
  MomentRuns MomentRunsAt(int64_t ms) const;
  // Writes the bytes protobuf writes for StateAt(k, ms, p) at `out`, with m = MomentRunsAt(ms), (room for kMostStateBytes
  // and 64 more, as the runs are copied whole); returns how many.
  // `scratch` is a state the figures are scaled and packed in by the message's own setters.
  size_t WriteState(int k, const Place& p, const MomentRuns& m, proto::MsgRidingState& scratch, uint8_t* out) const;
  static constexpr size_t kMostStateBytes = 146;
  void FillMiniMap(const Moment& at, proto::MsgUserMiniMapMessage& m) const;
  // Every rider k of `at` for which include(k) holds, packed in order into combined frames.
  struct Everyone {
    bool operator()(int) const { return true; }
  };
  template <class Include>
  std::vector<std::vector<uint8_t>> Pack(const Moment& at, const Include& include, size_t maxBytes) const;
  // A mini-map coordinate as the report carries it.
  uint32_t MiniMapWord(float v) const;
  // Whether rider k of `at` is within the near distance of a listener on `road` at `own`
  // metres, whose ground position (with one) is `ownGround`.
  [[gnu::always_inline]] inline bool IsNearIn(const Moment& at, int k, int road, float own,
                                              std::pair<float, float> ownGround) const;
  // Whether two ground positions lie within the near distance.
  bool Near(std::pair<float, float> a, std::pair<float, float> b) const;

  Plan plan_;
  std::vector<float> courseLengths_;
  std::vector<float> speeds_;
  std::vector<double> starts_;  // each rider's place along its course at the origin
  std::vector<StateRuns> runs_;  // by rider
};

}  // namespace quorin::testing
