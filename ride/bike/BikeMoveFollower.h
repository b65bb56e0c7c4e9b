// What follows a bike's place (the map panel's marker of it): told after each move of the bike's
// motion, in the same frame, so that it need not look at the bike itself every frame.
#pragma once

namespace quorin {

class MBike;

class BikeMoveFollower {
 public:
  virtual void BikeMoved(MBike& bike) = 0;

 protected:
  ~BikeMoveFollower() = default;
};

}  // namespace quorin
