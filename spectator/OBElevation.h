// The spectator's elevation view: the height profile of the watched race from its start to its
// finish (one sample a metre, taken from each road of the race in riding order, from the ride's
// roads or, in the home scene, from the map's route assets), an elevation and a distance axis,
// the race's stops and climbs as items on the profile (a click selects one), and while a race is
// watched one icon per pack at the pack's front, moved once a second; a pack that disappears
// loses its icon 4 s after its last update.
//
//   auto* view = OBElevation::Build(page, {760, 220});   // builds itself when it starts
//   loop.RunUntil([&] { return view->built; }, 5);
//   view->othersIconUsedList;                            // the packs' icons
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/render/Painter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/store/EventInfo.h"
#include "ride/hud/map/ElevationMap.h"
#include "ride/routes/RouteData.h"
#include "shell/MessageHub.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {

// A stop or climb item was clicked: every item's selection goes.
struct OBElevationCilckMessage : HubMessage {};

// One drawn piece of the profile (at most 512 samples).
class ObElevationSegment : public engine::Component, public engine::render::Paintable {
 public:
  std::vector<float> dataArray;  // "_DataArray"
  int dataLength = 0;            // "_DataLength"
  float ratio = 1.05f;           // "_Ratio"
  engine::Color lineColor, chartColor, bgColor{0, 0, 0, 0};
  float minElevation = 0, maxElevation = 0;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

// A pack's icon: its number and, for the leading pack, a crown.
class ObElevationOthersIcon : public ElevationOthersIcon {
 public:
  engine::ui::Text* text = nullptr;
  engine::GameObject* Crown = nullptr;
  void SetContent(uint32_t id, int64_t timeStamp, std::function<void()> callback) override;
};

// Shared by the stop and climb items: the click that selects one item and clears the others.
class ObElevationItem : public engine::Component {
 public:
  engine::GameObject* bg = nullptr;  // shown while selected
  engine::ui::Button* button = nullptr;
  void OnClick();
};

class ScenicSpotItem : public ObElevationItem {
 public:
  engine::ui::Text *nameText = nullptr, *climbText = nullptr;
  static ScenicSpotItem* Build(engine::GameObject* parent);
  void SetContent(const RaceStopInfo& stop, float elevation);
};

class RoadSectionType : public ObElevationItem {
 public:
  engine::ui::Text *nameText = nullptr, *distanceText = nullptr, *climbText = nullptr, *slopeText = nullptr,
                   *onenameText = nullptr, *rankText = nullptr, *idText = nullptr;
  static RoadSectionType* Build(engine::GameObject* parent);
  void SetContent(const RaceClimbInfo& climb);
};

class OBElevation : public engine::Component {
 public:
  static constexpr float ELEVATION_Y_OFFSET = 13;
  static constexpr float ELEVATION_Y_RATIO = 1.05f;
  static constexpr float ELEVATION_RATIO = 1.05f;
  static constexpr int ELEVATION_SEGMENT_WIDTH = 512;
  static constexpr float updateInterval = 1.0f;

  // A view of `size` units under `parent`.
  static OBElevation* Build(engine::GameObject* parent, engine::Vector2 size);

  engine::GameObject *selfIconParent = nullptr, *elevationImageParent = nullptr, *selfIcon = nullptr,
                     *othersIconParent = nullptr, *scenicSpotParent = nullptr, *roadSectionTypeParent = nullptr,
                     *horizontalDistanceParent = nullptr;
  std::vector<engine::ui::Text*> verticalElevationTexts;    // lowest first
  std::vector<engine::ui::Text*> horizontalDistanceTexts;   // first: the race start
  float maxElevation = 0, minElevation = 0;
  float selfIconParentHeight = 0, selfIconParentWidth = 0;
  float timer = 0;
  std::vector<ObElevationOthersIcon*> othersIconUsedList, othersIconUnusedList;
  std::vector<RoadSectionType*> roadSectionTypeUsedList;
  std::vector<ScenicSpotItem*> scenicSpotItemList;
  float selfIconHeight = 0, otherIconHight = 16;
  std::vector<float> _elevationData;
  std::unique_ptr<RaceDataProvider> dataProvider;
  float elevationRatio = 1;
  bool built = false;       // the build has finished (profile, chart, items, axes)
  bool buildFailed = false;

  struct Lines {
    std::vector<int> ids;
    std::vector<bool> directions;
  };
  Lines GetLines() const;
  float GetTotalDistance() const;
  float GetStartDistance() const;
  std::vector<RaceClimbInfo> GetRaceClimbInfos() const;
  std::vector<RaceStopInfo> GetRaceStopInfos() const;
  engine::Task<void> SetAllElevation();
  // The part of one road's samples the race rides (see the road walk).
  static std::vector<float> GetElevationSegment(const std::vector<float>& samples, float length, bool forward,
                                                float need, int roadIndex, float start);
  void CreateElevationSegments();
  void SetVerticalElevationTexts();
  void SetHorizontalDistanceTexts();
  float GetRatio() const;
  float GetPosY(float sampleIndex, bool isSelf) const;
  void SetClimbPosition();
  void SetTypePosition();
  void UpdateOthersIcon(float elapsed);
  std::vector<ObElevationSegment*> Segments() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Task<void> BuildAll();
  engine::Task<std::shared_ptr<RouteData>> GetRouteDataAsync(int roadId);
  ObElevationOthersIcon* CreateOtherIcon(int32_t groupId);
  void Measure();
  SubscriptionToken token_;
};

}  // namespace quorin
