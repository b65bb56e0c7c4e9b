// The profile of a real-world route and the own rider's cursor on it: six parallel lists of
// sampled points (distance, grade, elevation, latitude, longitude, climb so far), laps appended
// out and back for races longer than the route, the climb total and a one-pixel profile picture.
// Bike physics, the trainer, the ride record, the map view and the elevation strip all read the
// one instance the root owns.
//
//   auto& route = CompRouteDataMan::Instance();
//   if (std::string err = route.ParseData(fileBytes, true); !err.empty()) Refuse(err);
//   auto [lat, lng] = route.GetLocation(bike->AccumulateDistance(), MatchType::Competition);
//   float grade = route.Slope();
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image/Texture2D.h"
#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"

namespace quorin {

class CompRouteDataMan : public RootManager {
 public:
  static constexpr int kSlot = 3;
  // Outside input is bounded: a route file's size, and the points any load or lap may reach.
  static constexpr size_t kMaxFileBytes = 8u << 20;
  static constexpr size_t kMaxPoints = 200000;
  static constexpr size_t kMaxLappedPoints = 8u << 20;
  static constexpr float kResetMin = 3.4028235e38f;
  static constexpr float kNotStarted = -2147483648.0f;

  // The root's profile, or a process-wide one without a root.
  static CompRouteDataMan& Instance();
  static void InstallSlot();

  // Whether a ride of this mode with these fit-line flags follows a real route (the one test
  // every caller shares).
  static bool IsRealRouteRide(MatchType mode, bool seriesLegFitLine, bool eventFitLine,
                              bool roomFitLine);
  // The same test on the current ride, through the flags the event, room and series stores
  // install (each is false until its store sets it).
  struct FitLineFlags {
    std::function<bool()> seriesLeg, event, room;
  };
  static FitLineFlags& fitLineFlags();
  static bool IsRealRouteRide(MatchType mode);

  // The six lists, one entry per point; `ascends` only from route JSON.
  std::vector<float> distances, slopes, elevations;
  std::vector<double> lats, lngs, ascends;

  int curPosIdx = 0;   // the point at or behind the rider
  int NextPosIdx = 1;  // the point ahead
  int index = 0;       // laps appended so far
  double ratio = 0;    // the rider's part of the segment, 0..1, as of the last GetLocation
  float minLat = -90, minLng = -180, maxLat = 90, maxLng = 180;
  int lastInsertIndex = 0, lastIndex = 0, lastI = 0;
  float totalClimb = 0, lastAltitude = kNotStarted;
  float TotalAscent = -1;

  // Loads a route file (clearing the lists; `reset` also resets the cursor). Empty on success,
  // else why the file was refused (the lists are then empty). A load without reset keeps the
  // cursor inside the new lists and starts the lap count anew (the fresh lists have none).
  std::string ParseData(const std::vector<uint8_t>& bytes, bool reset);
  // Appends the points of route JSON {"records": [{"a","d","g","lat","lon","ascend"}...]};
  // entries without "a", "d" or "g" numbers are skipped. Returns the count appended.
  int ParseData(const nlohmann::json& json);
  void ResetData();
  void ResetIndex();
  // At least one distance and one grade.
  bool CheckData() const { return !distances.empty() && !slopes.empty(); }
  size_t Count() const { return distances.size(); }

  // The lists' values at the cursor; -1 when the list is empty.
  float Slope() const;
  float Elevation() const;
  double Lat() const;
  double Lng() const;
  double Ascend() const;

  // Moves the cursor forward to `distance` metres and answers the (latitude, longitude) there;
  // (0, 0) without points. Match and DateRidingMatch ride laps beyond the end; the other modes
  // stay on the last point.
  std::pair<double, double> GetLocation(float distance, MatchType mode);
  // The same with the ride's own distance and mode (the hooks below).
  std::pair<double, double> GetLocation();
  std::function<float()> ownDistance;
  std::function<MatchType()> currentMode;

  // Another rider's place from the point index and ratio x 10000 it publishes (ratio clamped to
  // 10000); none on an empty profile.
  std::optional<std::pair<double, double>> GetOtherLocation(uint32_t point, uint32_t ratio10000) const;
  // The point's distance divided by `scale` (index clamped); 0 without points.
  float GetDistance(int point, float scale) const;
  // Places the cursor at `distance`, appending laps first when the profile is shorter.
  void ReCalCurPosIdx(float distance);
  // Appends one lap (reversed with grades negated on even `index`, forward on odd). False when
  // it would add no distance or pass the lapped-point bound (nothing is appended then).
  bool Add();

  // Point-by-point building (activity-file decoders).
  void AddDistance(float v) { distances.push_back(v); }
  void AddSlope(float v) { slopes.push_back(v); }
  void AddElevation(float v) { elevations.push_back(v); }
  void AddLat(double v) { lats.push_back(v); }
  void AddLng(double v) { lngs.push_back(v); }
  float GetLastDistance() const { return distances.empty() ? 0 : distances.back(); }
  float GetLastSlope() const { return slopes.empty() ? 0 : slopes.back(); }
  float GetLastElevation() const { return elevations.empty() ? -1 : elevations.back(); }
  double GetLastLat() const { return lats.empty() ? 0 : lats.back(); }
  double GetLastLng() const { return lngs.empty() ? 0 : lngs.back(); }
  // The grade (%) between the two newest points of `count`; 0 when it cannot be worked out.
  float CalculateSlope(int count) const;
  // Writes that grade into the newest point when it came without one.
  void UpdateCalculateSlope(int count);
  void SetTotalAscent(float v) { TotalAscent = v; }

  // Climb counting along the profile (3.5 m hysteresis).
  int GetIndex(float distance);
  void UpdateTotalClimb(int point);
  void CalculateElevation(float distance) { UpdateTotalClimb(GetIndex(distance)); }
  float TotalElevation() const { return totalClimb; }

  // The profile as a picture one pixel high: red and green the scaled elevation, blue the
  // grade. `highest` and `lowest` get the extreme scaled elevations.
  std::shared_ptr<engine::Texture2D> GetRouteSprite(float* highest, float* lowest);

 private:
  void ClampCursor();
  void WidenBox(double lat, double lng);
  void ResetBox();
};

}  // namespace quorin
