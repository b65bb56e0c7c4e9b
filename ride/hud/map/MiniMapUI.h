// MiniMapUI: the small 2D map of the ride display (ride scene 7 only, never for rowers). The
// map picture, drawn through the Painter from the world's roads, moves every frame by the own
// rider's position; the own arrow is placed and turned by the rider's position and heading; a
// dot stands for every other rider (linked to a bike of the scene, or fed by the real-time
// server's coarse reports); explore start marks and the explore stage line sit on the icon
// layer. World x and z map to the picture and to the icon layer by a fixed calibration per
// world and zoom level (`mapConfigs`).
//
//   auto* mini = mapPanel->AddComponent<MiniMapUI>();
//   MiniMapUI::CreateLayout(*mini, mapWindow);   // picture, icon layer, arrow, dot parent
//   loop.RunFrames(1);                           // Start: subscriptions, SetMiniMap(false)
//   mini->SetMiniMap(true);                      // the wide view (the map panel's tap)
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/ui/Tween.h"
#include "ride/hud/map/MapIcons.h"
#include "shell/MessageHub.h"

namespace quorin {

class RouteNet;
struct UpdateMapIconsMessage;

enum class MiniMapType : int32_t {
  nullMap = -1,
  teleixiyaDefault = 0,
  teleixiyZoomed = 1,
  oldDefalut = 2,
  oldZoomed = 3,
  nksDefalut = 4,
  nksZoomed = 5
};

// One calibration of the mini-map: two world points and where they fall on the picture and on
// the icon layer, the arrow size and the picture size of the view.
struct MiniMapData {
  MiniMapType mapType = MiniMapType::nullMap;
  engine::Vector3 playerMinPos, playerMinPos1, playerMaxPos;
  engine::Vector2 miniMapMinPos, miniMapMinPos1, miniMapMaxPos;
  engine::Vector2 playerIconMinPos, playerIconMinPos1, playerIconMaxPos;
  engine::Vector2 playerIconSize, miniMapSize;
};

// World to UI by clamped inverse interpolation (kept for tools; the ride does not use it).
class MapCoordinateConverter {
 public:
  struct ConversionConfig {
    engine::Vector3 worldMin, worldMax;
    engine::Vector2 uiMin, uiMax;
  };
  static inline ConversionConfig miniMapConfig, playerIconConfig;
  static inline bool init = false;
  static void Init(const ConversionConfig& miniMap, const ConversionConfig& playerIcon);
  static engine::Vector2 WorldToMiniMap(engine::Vector3 world) {
    return Convert(world, miniMapConfig);
  }
  static engine::Vector2 WorldToPlayerIcon(engine::Vector3 world) {
    return Convert(world, playerIconConfig);
  }
  static engine::Vector2 Convert(engine::Vector3 world, const ConversionConfig& c);
};

// The map picture: land, the roads of the world drawn through the calibration of `owner`.
class MiniMapPicture : public engine::Component, public engine::render::Paintable {
 public:
  class MiniMapUI* owner = nullptr;
  engine::Color land{0.16f, 0.2f, 0.17f, 1};
  engine::Color road{0.78f, 0.8f, 0.82f, 1};
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

// The own rider's arrow (also the shape of the explore start marks), turned by `rotation`
// (degrees about the screen axis, counter-clockwise as the UI turns).
class MiniMapArrow : public engine::Component, public engine::render::Paintable {
 public:
  float rotation = 0;
  engine::Color color{1.0f, 0.42f, 0.1f, 1};
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

// The explore stage line on the icon layer (the picture draws it over the roads).
class MiniMapLine : public engine::Component {
 public:
  std::vector<engine::Vector2> points;  // icon layer positions
  float thickness = 5;
  engine::Color color{1.0f, 0.8f, 0.0f, 1};
};

class MiniMapUI : public engine::Component {
 public:
  static const std::vector<MiniMapData>& mapConfigs();
  // The started mini-map whose calibration places the dots (none: no mini-map runs).
  static inline MiniMapUI* active = nullptr;
  // The build index the component takes as the active scene's (default: the active scene's).
  static inline std::function<int()> sceneBuildIndex;
  // Whether the rider's machine is a rower (default: the device layer's connect mode).
  static inline std::function<bool()> isRower;
  // Whether a rider takes part in the current room (date rides; none: everyone does).
  static inline std::function<bool(uint32_t id)> isRoomParticipant;

  // Layout references.
  engine::GameObject* minimapRect = nullptr;  // the picture (its parent gets the pop)
  MiniMapPicture* minimapImage = nullptr;
  engine::GameObject* playerIconRect = nullptr;  // the own arrow
  MiniMapLine* uiLineRenderer = nullptr;
  engine::GameObject* otherPlayerParent = nullptr;
  engine::GameObject* mapIConParent = nullptr;
  std::string mapIcon = "MiniMap/ExploreStart";
  std::string otherPlayerIcon = "MiniMap/OtherPlayer";
  // The roads drawn (none: the ride driver's).
  RouteNet* routeNet = nullptr;
  // Whether the map panel shows the wide view (none: the panel's own flag).
  std::function<bool()> bigCamera;

  std::optional<MiniMapData> currentMapData;
  std::vector<engine::GameObject*> mapIconList;
  std::vector<engine::Vector3> mapIconworldPositionList;
  std::vector<engine::Vector3> lineWorldPositionList;
  SubscriptionToken token, RecyleUnusedIconToken, UpdateMapIconsMessageToken,
      AddBikeIconMessageToken;
  std::string poolTag = "OtherBikeMapIcon";
  std::string picturePath;  // the address of the map picture once asked for
  bool started = false;

  // Builds the picture, icon layer, arrow, line and dot parent inside `window` (a masked
  // rectangle) and wires them to `ui`.
  static void CreateLayout(MiniMapUI& ui, engine::GameObject* window);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SetMiniMap(bool isBigCamera);
  void SetupInitialMap() { SetMiniMap(false); }
  static MiniMapType DetermineMapType(int sceneBuildIndex, bool isBigCamera);
  // Picture and icon layer positions of a world point (unclamped; (0, 0) without calibration).
  engine::Vector2 GetMiniMapPos(engine::Vector3 world) const;
  engine::Vector2 GetPlayerIconPos(engine::Vector3 world) const;
  engine::Vector2 CalculateMiniMapPosition(engine::Vector3 w) const { return GetMiniMapPos(w); }
  engine::Vector2 CalculatePlayerIconPosition(engine::Vector3 w) const {
    return GetPlayerIconPos(w);
  }
  static engine::Vector2 GetBasePlayerIconSize(const MiniMapData& data);
  // 180 degrees minus the own bike's heading.
  float GetPlayerIconRotation() const;
  std::vector<engine::Vector2> ConvertWorldPositionsToUI(
      const std::vector<engine::Vector3>& positions) const;

  // One explore stage's start on the icon layer.
  struct ExploreStart {
    int roadId = 0;
    bool direction = true;
    float targetDistance = 0;  // m from the stage's start end of the road
  };
  // The explore map's stages that have begun and have a start line (none: not an explore ride).
  static inline std::function<std::vector<ExploreStart>()> exploreStages;
  // Makes one explore start mark (a copy of the own arrow, turned along the road); nullptr when
  // the road is not in the network.
  engine::GameObject* CreateExploreStartIconObj(int roadId, bool direction, float targetDistance);
  // The marks of every started stage of the explore map.
  void CreateMapIcons();

  OtherBikeMapIcon* TouchBikeIcon(uint32_t id, engine::Vector3 position,
                                  const proto::MiniPositionMessage* posToSet, MBike* mBike,
                                  BikeMapIconStyle style);
  // As TouchBikeIcon with the dot of the id already looked up (nullptr: it has none yet).
  OtherBikeMapIcon* TouchFound(OtherBikeMapIcon* dot, uint32_t id, engine::Vector3 position,
                                  const proto::MiniPositionMessage* posToSet, MBike* mBike,
                                  BikeMapIconStyle style);
  void BreakBikeLink(uint32_t id);
  void RecyleUnusedIcon(OtherBikeMapIcon* icon);
  void UpdateOtherMapIcons(const UpdateMapIconsMessage* message);
  // The dots in use, in pool order.
  std::vector<OtherBikeMapIcon*> Dots() const;
  void OnExploreLineMessageReceived(const ShowExploreLineMessage& m);
  void LogPlayerPosition() const;

 private:
  void InitializeEventSubscriptions();
  void UpdateCurrentMapData(MiniMapType type);
  void RefreshMapVisuals(bool isBigCamera);
  void RedrawLines(bool isBigCamera);
  void UpdateMapPositions();
  void UpdateOtherPlayerIconPos();
  bool BigCamera() const;
  int SceneIndex() const;
  engine::ui::TweenPtr pop_;
};

}  // namespace quorin
