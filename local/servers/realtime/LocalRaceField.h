// The riders of an organised race on the local real-time server: they wait on the start line
// until the race's start, then ride its course at their own steady speed, over the finish line
// and on round the course until the race closes. Their states at any server time are a pure
// function of that time, so a rider who enters the race late meets them where they are. The
// server answers each state of a rider of the race (a state carrying the race's activity
// symbol, spectators' states aside) with the field's states of that moment and the finishes
// since its last answer, and its nearby lists carry the field's riders.
//
//   LocalRaceField::Plan plan;
//   plan.symbol = (4u << 24) | 7001;                       // the race's activity symbol
//   plan.riders = [] { return std::vector<LocalRaceField::Rider>{{2001, "Rider 2001", 8.7f, 1.5f}}; };
//   plan.course = {{1, true, 1257.f}, {2, true, 40.f}};    // road 1 forward, then road 2
//   plan.startMs = [] { return startAtSeconds * 1000; };
//   server.SetRaceField(std::make_shared<LocalRaceField>(plan));
//
// Immutable once made (its plan's functions are called on the server's thread): any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "local/servers/realtime/LocalCrowd.h"
#include "net/proto/Positions.pb.h"
#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"

namespace quorin::testing {

class LocalRaceField {
 public:
  struct Rider {
    uint32_t id = 0;
    std::string name;
    float speed = 8;   // m/s once the race runs
    float lane = 1.5;  // m off the road's centre, as the road network reads it
    float weight = 70;  // kg
  };
  struct Plan {
    uint32_t symbol = 0;  // the race's activity symbol
    // The race's riders as they ride now (read at every answer, so a fixture may change pace).
    std::function<std::vector<Rider>()> riders;
    LocalCrowd::Course course;  // the race's roads, ridden one after the other, round again
    // The race's start in server milliseconds (0: the race is not set; the field is silent).
    std::function<int64_t()> startMs;
    int64_t waitMs = 1'800'000;  // the riders wait on the line this long before the start
    int64_t openMs = 3'600'000;  // and ride this long after it (the race's closing time)
    // The race's distance (m; 0: none): the race's riders are told of each finish at it.
    float distance = 0;
    // The rank among the race's results of field rider `id` as it finishes at server time
    // `ms` (none: its place among the field).
    std::function<int(uint32_t id, int64_t ms)> rankOf;
  };

  explicit LocalRaceField(Plan plan);

  const Plan& plan() const { return plan_; }
  std::vector<Rider> Riders() const { return plan_.riders ? plan_.riders() : std::vector<Rider>{}; }
  bool IsFieldId(uint32_t id) const;
  // True when `state` is a rider's of the race the field answers at its server time.
  bool Answers(const proto::MsgRidingState& state) const;
  // True while the field is on the road at server time `ms` (waiting on the line or riding).
  bool OnRoad(int64_t ms) const;
  // Metres rider `r` has ridden at server time `ms` (0 before the start).
  double RiddenAt(const Rider& r, int64_t ms) const;
  // Every rider's state at `ms`, and the same packed into combined frames (empty off the road).
  std::vector<proto::MsgRidingState> StatesAt(int64_t ms) const;
  std::vector<std::vector<uint8_t>> FramesAt(int64_t ms, size_t maxBytes = 1200) const;
  // Every rider's entry of a nearby list at `ms` (empty off the road).
  std::vector<proto::MsgUserPositionMessage> EntriesAt(int64_t ms) const;
  // The finish messages (4611 bodies) of the riders who crossed the line after server time
  // `afterMs` and by `byMs`, in the order they crossed it.
  std::vector<std::string> FinishesBetween(int64_t afterMs, int64_t byMs) const;
  // The profile of field rider `id` as a profile answer (message 265) carries it.
  std::optional<proto::Profile> ProfileOf(uint32_t id) const;

  // Milliseconds from the start to the finish of a rider at `speed` (m/s) over `distance` (m).
  static int64_t FinishAfterMs(float distance, float speed);
  // The steady power (W) that holds `speed` (m/s) on a flat road, as the crowd's riders ride.
  static float SteadyPower(float speed);

 private:
  proto::MsgRidingState StateOf(const Rider& r, int64_t ms) const;

  Plan plan_;
  double courseLength_ = 0;
};

}  // namespace quorin::testing
