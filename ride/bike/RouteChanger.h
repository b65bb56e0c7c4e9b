// The junction choice of the own bike: the roads that can be taken at the coming junction,
// offered as buttons from 500 m to 50 m before the road end, chosen by touch or by the smart
// shifter's buttons, and applied when the bike leaves that window. Headless: the panel and its
// buttons are state values; toasts, the elevation profile and reports go through callbacks.
//
//   RouteChanger changer;
//   changer.Update(ownBike);          // every frame
//   changer.Click(1);                 // the rider taps the second button
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/zolo/ZoloMessages.h"
#include "ride/bike/FixRouteControl.h"
#include "shell/MessageHub.h"

namespace quorin {

class MBike;

class RouteChanger {
 public:
  explicit RouteChanger(int buttonCount = 3) : btns(static_cast<size_t>(buttonCount)) {}

  struct ChooseRoadBtn {
    bool active = false;
    NextRouteCandidate candidate;
    std::string roadName;
  };

  // The candidate currently chosen (shared by the panel and its buttons).
  static std::optional<NextRouteCandidate> route;

  std::vector<ChooseRoadBtn> btns;
  bool shown = false;  // the panel's visibility
  std::vector<NextRouteCandidate> routeList;
  bool hasRouteList = false;
  int prevRouteId = -1;
  bool prevDir = true;

  // Hooks of the ride (each may be empty).
  std::function<std::string(int roadId)> roadName;          // display name of a road
  std::function<void(const std::string&)> showToast;        // the top toast
  std::optional<float> freeRideRouteDistance;               // a free ride's route length, m
  std::function<void()> onFreeRideRouteChanged;             // marks the entry, stores the manifest
  std::function<void(int id, bool direction)> onRouteApplied;  // elevation profile, data report

  // One frame for the own bike.
  void Update(MBike* own);
  // The own bike is 500 m to 50 m before the road end ahead and there are candidates.
  bool CanSelectRoute(const MBike* own) const;
  // Whether the own bike may turn round here.
  static bool CanRevertDirection(const MBike* own);
  // A tap on button `index`: its candidate becomes the chosen one.
  void Click(int index);
  // A smart-shifter button: function code 9 moves the choice right, 8 left.
  void CheckZoloButtonEvent(int functionCode);
  // A smart-shifter button event in the device's current scene (its function decides).
  void CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene,
                            const ButtonEventData& event);
  // Listens to the smart shifter's buttons on `hub` from the start of the ride (Subscribe)
  // until its end (Unsubscribe).
  void Subscribe(MessageHub& hub);
  void Unsubscribe(MessageHub& hub);
  SubscriptionToken zoloButtonToken;
  int FindSelectbtn() const;
  int FindLeftButton() const;
  int FindRightButton() const;

 private:
  std::string NameOf(int id) const;
};

}  // namespace quorin
