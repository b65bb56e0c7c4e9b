// The spectator's picture map: the whole race on the map picture of its world, the route as a
// line (pieces of at most 10,000 points, each joined to the one before), start and finish marks,
// and avatar icons of the riders followed (the selected pack, else the watched rider) moved once
// a second. It is laid out once so that the route with a margin fits 812 x 375 units; a close
// message ends it.
//
//   auto* map = ObMiniMapUI::Build(uiLayer);   // lays itself out when it starts
//   map->lineRenderers;                         // the route's pieces
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/ui/Image.h"
#include "ride/hud/map/MiniMapUI.h"
#include "shell/MessageHub.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {

class MBike;
class ObserverBikeMapIcon;

// One piece of the route line, in map positions of its rectangle.
class ObMiniMapLine : public engine::Component, public engine::render::Paintable {
 public:
  std::vector<engine::Vector2> points;
  float thickness = 2;
  engine::Color color{1.0f, 0.86f, 0.1f, 1};
  int redraws = 0;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

class ObMiniMapUI : public engine::Component {
 public:
  static constexpr int MAX_VERTEX_PER_LINE = 10000;
  static constexpr float kFitWidth = 812, kFitHeight = 375, kFitMargin = 20;
  // The build index the view takes as the active scene's (default: the active scene's).
  static inline std::function<int()> sceneBuildIndex;

  static ObMiniMapUI* Build(engine::GameObject* parent);

  engine::GameObject* minimapRect = nullptr;  // the map area; icons, marks and line live in it
  engine::ui::Image* minimapImage = nullptr;
  engine::GameObject* playerIconRect = nullptr;  // the mark template
  std::optional<MiniMapData> currentMapData;
  ObMiniMapLine* uiLineRenderer = nullptr;
  std::vector<ObMiniMapLine*> lineRenderers;
  engine::GameObject *otherPlayerParent = nullptr, *mapIConParent = nullptr;
  std::string startIcon = "OB/Start", endIcon = "OB/Finish";
  std::vector<std::string> miniMaps{"MiniMap/Old", "MiniMap/Teleixiya", "MiniMap/Nks"};
  std::vector<engine::Vector3> lineWorldPositionList;
  std::string poolTag = "ObserverBikeMapIcon";
  std::unique_ptr<RaceDataProvider> dataProvider;
  float timer = 0, updateLineTimer = 0;
  engine::GameObject *startMark = nullptr, *endMark = nullptr;

  struct Lines {
    std::vector<int> ids;
    std::vector<bool> directions;
  };
  Lines GetLines() const;
  void SetSceneLineData();
  void SetOffsetLine(engine::Vector3 offset);
  void SetMiniMapData(bool isBigCamera);
  engine::Vector2 GetPlayerIconPos(engine::Vector3 world) const;
  std::vector<engine::Vector2> ConvertWorldPositionsToUI(const std::vector<engine::Vector3>& points) const;
  void SetMiniMapCenterPosition();
  // The route cut into pieces of at most `max` points, each after the first starting with the
  // last point of the one before.
  static std::vector<std::vector<engine::Vector3>> SplitPath(const std::vector<engine::Vector3>& points, int max);
  void RedrawLines(bool isBigCamera);
  void SetMatchStartEndIcon();
  engine::Vector3 GetStartWorldPos() const;
  engine::Vector3 GetEndWorldPos() const;
  static engine::Vector3 GetSceneCurrentOffset();
  // The once-a-second refresh of the followed riders' icons.
  void ShowOBPlayers();
  void ShowOBPlayers(const std::vector<uint32_t>& uidList);
  ObserverBikeMapIcon* TouchBikeIcon(uint32_t bikeId, MBike* bike);
  void RecyleUnusedIcon(engine::GameObject* icon);
  // The icons under `otherPlayerParent`, hidden ones included, in child order.
  std::vector<ObserverBikeMapIcon*> Icons() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  int SceneIndex() const;
  std::vector<SubscriptionToken> tokens_;
};

}  // namespace quorin
