// GameMapUI: the map panel of the ride display. It shows a map around the rider in focus and
// beside it the ride's figures: normalised power, climb, ridden distance, remaining distance
// with a progress bar (or the explored share), the slope with a tilted, coloured symbol. The
// map comes from a top-down view of the world (`TopDownMapView`, ride scenes 5 and 11, close
// view 40 m and wide view 500 m half-height, zoomed over 1 s) or from the mini-map (scene 7).
// A tap on the map switches between the close and the wide view.
//
//   GameMapUI* panel = GameMapUI::Create(canvasObject);   // layout, mini-map and strip inside
//   loop.RunFrames(1);
//   panel->mapButton->Click();                            // the wide view
//
// Main thread only.
#pragma once

#include <cstdint>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/ui/Tween.h"
#include "shell/RideTypes.h"

namespace quorin {

class ElevationMap;
class MiniMapUI;
class MBike;
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

// The map seen from above: roads and the map panel's markers around the focus bike.
class TopDownMapView : public engine::Component, public engine::render::Paintable {
 public:
  float orthographicSize = 40;  // half the view's height, m
  engine::Color ground{0.13f, 0.17f, 0.15f, 1}, road{0.72f, 0.74f, 0.76f, 1};
  engine::Color own{1.0f, 0.42f, 0.1f, 1}, other{0.36f, 0.78f, 1.0f, 1};
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
  // Where a world point falls in `box` for the view centred on `centre`.
  engine::Vector2 ToBox(engine::Vector3 world, engine::Vector3 centre, engine::Rect box) const;
};

// The map window in a race on a real-world route, where the world's roads are not ridden: the
// route's line seen from above, north up, the part ridden in the rider's colour and the rider
// at its place on it. It draws only while `active` holds (none: never).
class RouteMiniMap : public engine::Component, public engine::render::Paintable {
 public:
  std::function<bool()> active;
  engine::Color ground{0.13f, 0.17f, 0.15f, 1}, route{0.72f, 0.74f, 0.76f, 1};
  engine::Color ridden{0.75f, 1.0f, 0.21f, 1}, own{1.0f, 0.42f, 0.1f, 1};
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

// The slope symbol: a bar tilted by `angle` degrees in `color`.
class SlopeSymbol : public engine::Component, public engine::render::Paintable {
 public:
  float angle = 0;
  engine::Color color{0.47f, 0.47f, 0.47f, 1};
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

class GameMapUI : public engine::Component {
 public:
  static inline const std::array<const char*, 3> SlopeColorStr{"#777777", "#FFCD00", "#FF6849"};
  // The length of the ride's route for the remaining figure (none: no figure).
  std::function<std::optional<float>()> routeLength;
  // The explored share of an explore map, 0..1 (none: not known).
  std::function<std::optional<float>()> exploredShare;
  // The build index taken as the active scene's (none: the active scene's).
  std::function<int()> sceneBuildIndex;
  // The race is a national event: the selected event's in Match, the selected series event's in
  // Competition (none: never).
  std::function<bool()> nationalEvent;
  // The rider's race is over (its line crossed): the own figures stand as they were at the line
  // while the rider rides on to the podium and home (none: never).
  std::function<bool()> ownRaceOver;

  engine::ui::Text *npText = nullptr, *climbText = nullptr, *distanceText = nullptr,
                   *distanceCompanyText = nullptr, *surplusDisText = nullptr,
                   *surplusDisCompanyText = nullptr, *slopeText = nullptr;
  engine::ui::Image* distanceSlider = nullptr;  // the progress bar (its fill amount)
  engine::ui::Image* remainImage = nullptr;
  SlopeSymbol* slopeImage = nullptr;
  engine::GameObject* mapBg = nullptr;
  engine::GameObject* mapWindow = nullptr;
  engine::ui::Button* mapButton = nullptr;
  engine::ui::Button* scalBtn = nullptr;
  TopDownMapView* focusCamera = nullptr;  // the top-down view (scenes 5 and 11)
  MiniMapUI* miniMap = nullptr;
  ElevationMap* elevationMap = nullptr;
  engine::GameObject* isCountry = nullptr;

  float bigCameraSize = 500, smallCameraSize = 40, cameraScaleTime = 1;
  bool isBigCamera = false, isScaling = false;
  float timer = 0;
  int clickNum = 0;

  // The panel at the top right of the canvas under `parent`: map window (mini-map or top-down
  // view), figures and slope.
  static GameMapUI* Create(engine::GameObject* parent);

  void Start() override;
  void Update() override;

  // Shows the national flag exactly in a Match or Competition of a national event (nothing
  // without a flag).
  void SetCountry();
  static void SetDistanceShow(float distance, engine::ui::Text* disText,
                              engine::ui::Text* unitText);
  // What one label was last given: its text, the format and the bits of the value it was
  // made of (the panel's figures mostly stand from one frame to the next).
  struct FigureMemo {
    const std::string* label = nullptr;
    const char* fmt = nullptr;
    uint64_t asked = 0;
    std::string text;
  };
  // The same, with nothing worked out while `memo` shows the label still holds the text of
  // the very same value (the label another path wrote to since is written again).
  static void SetDistanceShow(float distance, engine::ui::Text* disText, engine::ui::Text* unitText,
                              FigureMemo& memo);
  // The explored share as shown: "100%" when fully explored, else one decimal and "%".
  static std::string ExploredText(float share);
  static engine::Color GetSlopeColor(float currentSlope);
  int GetNearbyPersonTotalDistance() const;
  // The rider's tap on the map: the other view (ignored while zooming).
  void ToggleZoom();
  void OnSizeButton();
  void SetFocusCamera();

 private:
  int SceneIndex() const;
  void RefreshSlope();
  engine::ui::TweenPtr zoom_;
  FigureMemo npMemo_, climbMemo_, distanceMemo_, surplusMemo_;
};

}  // namespace quorin
