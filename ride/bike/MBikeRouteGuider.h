// Makes a bike follow a predefined list of roads and directions by keeping the bike's route
// overrides of the coming junctions set as it advances; a manual junction choice ends the list.
//
//   MBikeRouteGuider guider;
//   std::string error;
//   guider.Init(bike, std::vector<int>{3, 7, 12}, std::vector<bool>{true, false, true}, &error);
//   if (guider.NeedSetToNextRoute()) guider.ConfigNextRoute();   // every frame (own bike)
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorin {

class MBike;

class MBikeRouteGuider {
 public:
  MBike* bike = nullptr;
  std::vector<int> routeList;
  std::vector<bool> dirList;
  int nextIdx = 0;
  bool needSetNextRoute = false;

  // Takes the list (both given, same length) or none; false with the error when the list names a
  // forbidden road end or two roads that are not connected (the ride must not start).
  bool Init(MBike* bike, const std::optional<std::vector<int>>& preDefineLines,
            const std::optional<std::vector<bool>>& directions, std::string* error = nullptr);
  bool CheckRoute(std::string* error = nullptr) const;
  void SetPrevRouteConnection();
  void ConfigRouteOfIndex(int idx);
  void ConfigRouteToIndex(int idx);
  void ConfigureAllRoute();
  // True while the bike is on the road whose arrival triggers the next step.
  bool NeedSetToNextRoute();
  void ConfigNextRoute() { ConfigRouteToIndex(nextIdx); }
  void ConfigureRouteAccordingToCoach(int idx, int coachCurrentRouteId);
  int AdjustIndexOfRestore(int idx, int routeIdx) const;
  void ReConfigRouteToCurrentIdx();
  // Sets (lid, dir) -> (lid_next, dir_next) and its reverse, and ends the predefined route.
  void ManualSetNextRoute(int lid, bool dir, int lid_next, bool dir_next);

 private:
  int Count() const { return static_cast<int>(routeList.size()); }
};

}  // namespace quorin
