// The riders of a ride scene as the rider sees them: each bike is dressed (equipment, outfit,
// skin, lead car or merged model, level of detail) and tagged once it exists, and every frame the tags' shared rules (camera,
// view, setting, distance rule) are filled once for all of them. A spectator's riders also get
// the rule that hides those between the camera and the watched rider.
//
//   auto* riders = rig->gameObject()->AddComponent<SceneRiders>();
//   riders->driver = bm;  riders->rig = rig;
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/RideTypes.h"

namespace quorin {

class BikeManager;
class CameraGroupInit;
class MBike;
class MBikeStyle;
class NameTag;

class SceneRiders : public engine::Component {
 public:
  BikeManager* driver = nullptr;
  CameraGroupInit* rig = nullptr;
  // Facts of the ride (each may be empty: the root's).
  std::function<MatchType()> mode;
  std::function<bool()> observer;
  std::function<bool()> observerHasTarget;  // the spectator watches a rider (none: no)
  std::function<bool()> simplifiedBikes;
  std::function<bool()> showNameTags;
  std::function<int()> memoryMB;
  std::function<bool()> rower;  // the machine is a rower (bikes are not dressed)

  void Update() override;
  // Tags and levels for bikes that have none yet; the tags' rules of this frame.
  void Refresh();
  // Dresses one bike for the scene (its tag and level of detail).
  void Prepare(MBike* bike);
  // A bike moving once a second (see MBike::movesBySecond): its name tag and level of detail
  // rest while it does, and follow it again every frame when it moves every frame.
  static void SetPace(MBike& bike, bool bySecond);
  int prepared = 0;
  // The frame's facts of the distance rule that hides riders in front of a spectator's camera
  // (shared by every watched bike's rule).
  const DistanceBasedVisibility::Facts& VisibilityFacts() const { return *facts_; }

 private:
  static void SetPace(NameTag* tag, MBikeStyle* style, bool bySecond);
  // The object of the name tag each bike was last found with: while it lives, holds a tag and
  // stays under the bike, the bike's subtree needs no search for one.
  struct FoundTag {
    engine::GameObject* object = nullptr;
    std::weak_ptr<engine::GameObject> alive;
    uint64_t refresh = 0;
    const NameTag* tag = nullptr;  // the tag found on it (compared, never read through)
  };
  // True when the bike's subtree holds a name tag (inactive ones included): the usual case (the
  // entry at the pass's cursor, its tag right under the bike as it was found) looked at in line,
  // the rest by `LookForTag` from the bike's entry.
  inline bool HasTag(MBike* bike);
  bool LookForTag(MBike* bike, FoundTag* found);
  // Counts the bike's entry as seen in this pass (in `passed_`, made long enough for a pass's
  // bikes before it, at the place of the count).
  [[gnu::always_inline]] void Seen(const MBike* bike, FoundTag* found) {
    found->refresh = refreshes_;
    if (tagsSeen_ < passed_.size()) [[likely]]
      passed_[tagsSeen_] = {bike, found};
    else
      passed_.emplace_back(bike, found);
    ++tagsSeen_;
  }
  std::unordered_map<const MBike*, FoundTag> tags_;
  std::shared_ptr<DistanceBasedVisibility::Facts> facts_ = std::make_shared<DistanceBasedVisibility::Facts>();
  uint64_t refreshes_ = 0;
  size_t tagsSeen_ = 0;
  // The entries in the order the last pass visited them (for the next pass, in the same order;
  // a bike that came in or went since leaves the rest of the order standing), and those of this
  // pass so far (its first `tagsSeen_`; what follows is room for the rest).
  std::vector<std::pair<const MBike*, FoundTag*>> order_, passed_;
  size_t cursor_ = 0;  // the place in `order_` of the next bike, as the last pass went
  // The entry of the bike in the last pass's order, near the cursor (none: looked up).
  FoundTag* FromOrder(const MBike* bike);
  // The bikes as the last walk found them, and the frames since.
  static constexpr int kFramesBetweenWalks = 60;
  const BikeManager* walkedDriver_ = nullptr;
  const MBike* walkedOwn_ = nullptr;
  uint64_t walkedPeers_ = 0, walkedDepartures_ = 0;
  int restingFrames_ = 0;
};

}  // namespace quorin
