// The road cursor of one bike (road, distance, segment hint, position) and the small interface
// through which the road geometry reads and changes the bike that owns a cursor.
//
//   CatumRomTracker* t = net.GetInitTracker(1.6f, 3);    // owned by the caller
//   Vector3 p = net.GetPointToDistance(*t, 12.5f, 1.6f, false);
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/Math.h"

namespace quorin {

class CatmullRomSpline;
class RouteNet;

// What a road needs of the bike whose cursor it moves: its travel direction, its lane offset and
// its own choice of the road after a road end. The bike's motion controller implements it.
class TrackerOwner {
 public:
  virtual ~TrackerOwner() = default;
  // Travel direction on the cursor's road (true: toward increasing distance).
  virtual bool TravelDirection() const = 0;
  virtual void SetTravelDirection(bool forward) = 0;
  // Lane offset of the bike's lane model.
  virtual float LaneOffset() const = 0;
  // Places the bike at a lane offset (`nonUpdateTargetOffset` keeps it exact).
  virtual void SetLaneOffset(float offset, bool nonUpdateTargetOffset) = 0;
  // The bike's override for a road end index, or -1 when the network's matrix decides.
  virtual int RouteOverride(int roadEndIndex) const = 0;
  // The bike's current cursor (none before it is placed).
  virtual const struct CatumRomTracker* Tracker() const = 0;
};

struct CatumRomTracker {
  float currentDistance = 0;             // metres from the road's start
  engine::Vector3 position;              // the cursor's point, lateral offset included
  int currentIdx = 0;                    // key segment that holds the cursor
  CatmullRomSpline* route = nullptr;     // the road the cursor is on
  RouteNet* net = nullptr;
  TrackerOwner* ctrlBike = nullptr;      // none for measuring cursors

  // A cursor at the same place, road, network and owner.
  std::unique_ptr<CatumRomTracker> Copy() const { return std::make_unique<CatumRomTracker>(*this); }
};

}  // namespace quorin
