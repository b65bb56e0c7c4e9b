// The landmark alerts of a ride map: once a second, when the own bike is within 10 m of one of
// the map's marked points, the tip banner shows that landmark's text for 3 s (never over a tip
// that is already scrolling).
//
//   auto* alerts = map->AddComponent<PositionAlertInvoker>();
//   alerts->positionList = {{120, 0, 40}, {900, 0, -35}};   // in key order
//   alerts->scrollAlert = banner;
//
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin {

class ScrollAlert;

class PositionAlertInvoker : public engine::Component {
 public:
  std::vector<engine::Vector3> positionList;  // at most one point per text, in key order
  std::map<int, std::string> desDict;         // the landmark texts, keys 0..6
  ScrollAlert* scrollAlert = nullptr;         // the tip banner (none: nothing is shown)
  float interval = 1;
  float sinceCheck = 0;
  int shows = 0;

  void Awake() override;
  void Update() override;
  // One check of every point against the own bike.
  void Check();
};

}  // namespace quorin
