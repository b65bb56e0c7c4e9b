// The facts of the race being watched, read the same way for an organised event race (`Match`)
// and a series leg (`Competition`): distance, climb, roads and directions, start, stage, label,
// logo, id, map and steering flag. Every other ride mode answers with unknown values (-1, empty
// lists, empty texts), so that views never test for a missing race. `RaceInfoCalculator` holds
// the formatting and look-up rules of the race information views.
//
//   RaceDataProvider provider;
//   auto info = provider.GetMatchInfo(static_cast<int>(gc->CurMatchType()));
//   float length = info->Distance();          // -1 when unknown
//   RaceInfoCalculator::FormatDistance(1234); // "1.2km"
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "events/store/EventInfo.h"

namespace quorin {

struct RouteData;

// A series leg as the spectator views read it (the series store fills one for its selected
// leg; unknown distances are -1).
struct SeriesLegFacts {
  float distance = -1, elevation = -1, startDistance = -1;
  std::vector<int> lines;
  std::vector<bool> directions;
  std::string stage, label, event_logo;
  int meid = -1;
  int map_id = 0;
  bool isSteeringFeel = false;
  bool isfitLine = false;  // the leg runs on a real-world route file
  std::vector<RaceClimbInfo> climbInfos;
  std::vector<RaceStopInfo> stopInfos;
};

class RaceDataProvider {
 public:
  // The facts of one race; every read goes to the record again.
  class IMatchInfo {
   public:
    virtual ~IMatchInfo() = default;
    virtual float Distance() const = 0;
    virtual float Elevation() const = 0;
    virtual std::vector<int> Lines() const = 0;
    virtual std::vector<bool> Directions() const = 0;
    virtual float StartDistance() const = 0;
    virtual std::string stage() const = 0;
    virtual std::string event_logo() const = 0;
    virtual int eid() const = 0;
    virtual int map_id() const = 0;
    virtual bool isSteeringFeel() const = 0;
    virtual std::string label() const = 0;
  };

  // Any other ride mode, or a race kind whose record is not selected.
  class NullMatchAdapter : public IMatchInfo {
   public:
    float Distance() const override { return -1; }
    float Elevation() const override { return -1; }
    std::vector<int> Lines() const override { return {}; }
    std::vector<bool> Directions() const override { return {}; }
    float StartDistance() const override { return -1; }
    std::string stage() const override { return ""; }
    std::string event_logo() const override { return ""; }
    int eid() const override { return -1; }
    int map_id() const override { return 0; }
    bool isSteeringFeel() const override { return false; }
    std::string label() const override { return ""; }
  };

  // The selected organised event (the event store's record, read at every call).
  class EventMatchAdapter : public IMatchInfo {
   public:
    explicit EventMatchAdapter(const std::optional<EventInfo>* source) : _source(source) {}
    float Distance() const override;
    float Elevation() const override;
    std::vector<int> Lines() const override;
    std::vector<bool> Directions() const override;
    float StartDistance() const override;
    std::string stage() const override;
    std::string event_logo() const override;
    int eid() const override;
    int map_id() const override;
    bool isSteeringFeel() const override;
    std::string label() const override;

   private:
    const EventInfo* Event() const { return _source && *_source ? &**_source : nullptr; }
    const std::optional<EventInfo>* _source;
  };

  // The selected series leg (read through `selectedSeriesLeg` at every call).
  class SeriesMatchAdapter : public IMatchInfo {
   public:
    float Distance() const override;
    float Elevation() const override;
    std::vector<int> Lines() const override;
    std::vector<bool> Directions() const override;
    float StartDistance() const override;
    std::string stage() const override;
    std::string event_logo() const override;
    int eid() const override;
    int map_id() const override;
    bool isSteeringFeel() const override;
    std::string label() const override;

   private:
    const SeriesLegFacts* Leg() const { return selectedSeriesLeg ? selectedSeriesLeg() : nullptr; }
  };

  // The series store's selected leg; none (or nullptr) while no leg is selected.
  static inline std::function<const SeriesLegFacts*()> selectedSeriesLeg;

  // A new adapter for the ride mode (4 Match: the selected event, 3 Competition: the selected
  // series leg, else the null adapter); never null.
  std::unique_ptr<IMatchInfo> GetMatchInfo(int matchType) const;
  // The climbs of the watched race (empty outside races or without a selection).
  static std::vector<RaceClimbInfo> ClimbInfos(int matchType);
  static std::vector<RaceStopInfo> StopInfos(int matchType);
};

class RaceInfoCalculator {
 public:
  static constexpr float DistanceThreshold = 1000;
  static constexpr const char* TimeFormat = "m:s";

  // "500.0m" below 1000 m (negative values too), else "12.3km".
  static std::string FormatDistance(float distance);
  // "--" for a speed of 0 or below, else "+" and the gap |champion - current| / speed x 100 s as
  // "m:s".
  static std::string CalculateTimeDiff(float championDist, float currentDist, float speed);
  // The road's height at a distance from its beginning (from its end when `direction` is
  // false), clamped to the road; -1 without a road or samples.
  static float GetElevationAtDistance(const RouteData* road, float distance, bool direction);
};

// The name of the race being watched: the current ride's name, else the event chosen on its page
// (a spectator rides none of his own). Main thread only.
std::string WatchedRaceName();

}  // namespace quorin
