// The race elevation view of races on a real-world route (`Competition`, not for spectators):
// the whole route's profile resampled to one value per content unit and drawn in chunks of at
// most 512 values, the followed rider's icon moved once a second, the view scrolled to keep the
// rider in the middle (held at the start and at the end), and icons for the other racers of
// the nearby list that glide between updates and leave 4 s after their last one.
//
//   CompRouteDataMan::Instance().distances = {...};  ...elevations = {...};
//   auto* view = CompetitionElevation::Create(panel, {600, 80}, 2048);
//   loop.RunFor(1.1);      // set up, measured, the own icon placed and the view scrolled
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/ui/Tween.h"
#include "net/proto/Positions.pb.h"
#include "ride/hud/map/ElevationMap.h"
#include "ride/realroute/CompRouteDataMan.h"

namespace quorin {

// One chunk of the profile: "_DataLength" values of "_DataArray" across its width between
// "_MinElevation" and "_MaxElevation", scaled by "_Ratio".
class CompetitionChunk : public engine::Component, public engine::render::Paintable {
 public:
  std::vector<float> dataArray;
  int dataLength = 0;
  float ratio = 0.9f, minElevation = 0, maxElevation = 1;
  engine::Color lineColor{1, 1, 1, 0.9f}, chartColor{1, 1, 1, 0.3f};
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

class CompetitionElevation : public engine::Component {
 public:
  static constexpr int elevationWidth = 512;
  static constexpr float updateTime = 1;

  // What the view reads of the race (each has a default from the ride).
  std::function<CompRouteDataMan*()> route;  // the route (default: the instance)
  std::function<bool()> competition;         // the mode is Competition and not spectating
  std::function<std::optional<uint32_t>()> followedId;  // the followed rider
  std::function<std::optional<int>(uint32_t id)>
      curPosIndex;  // a racer's route sample, if it has an entry
  std::function<const proto::MsgUserPositionsMessage*()> nearbyList;

  engine::GameObject* selfIconParent = nullptr;  // the content: chunks and the own icon
  engine::GameObject* selfIcon = nullptr;
  engine::GameObject* othersIconParent = nullptr;
  std::vector<ElevationOthersIcon*> othersIconUsedList, othersIconUnusedList;
  std::vector<CompetitionChunk*> chunks;
  std::vector<float> normalizedElevation;
  float intervalOfElevation = 3;
  float max = 0, min = 0;
  float ratio = 0.9f;
  float height = 0, width = 0, uiWidth = 0, elevationRatio = 1, selfHeight = 0, otherHight = 0;
  float timer = 0;
  float contentWidth = 0;  // the content's preferred width (units)
  bool measured = false, hidden = false;
  int framesToMeasure = -1;

  // A view of `size` under `panel` whose content is `contentWidth` units wide.
  static CompetitionElevation* Create(engine::GameObject* panel, engine::Vector2 size,
                                      float contentWidth);

  void Start() override;
  void Update() override;

  void NormalizeElevation();
  float GetPosY(int p, bool own) const;
  float GetRatio() const;
  void UpdateOthersIcon(float seconds);
  ElevationOthersIcon* GetOthersIcon(uint32_t id) const;
  ElevationOthersIcon* CreateOtherIcon(uint32_t id);
  const proto::MsgUserPositionMessage* GetFocusNearByMsg(uint32_t id) const;
  // The content's anchored x (the scroll position).
  float ScrollX() const;

 private:
  void Measure();
  CompRouteDataMan& Route() const;
  bool Followed(uint32_t* id) const;
  std::vector<engine::ui::TweenPtr> tweens_;
};

}  // namespace quorin
