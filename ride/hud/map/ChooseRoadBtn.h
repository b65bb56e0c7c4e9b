// The junction chooser's buttons: one `ChooseRoadBtn` per road the own rider can take at the
// coming junction (name, length "12.3km", climb in the ridden direction "211m", the turn's
// sprite), the chosen candidate in the light look, the road the bike would take anyway chosen
// by default, and a tap that chooses the button's road and reports it ("ChooseRoadBtn",
// "onClick", {"direction":true,"id":57}). `ChooseRoadPanel` shows them while the ride's
// `RouteChanger` offers a choice. `RoadTip` explains the road-feel setting.
//
//   auto* panel = ChooseRoadPanel::Create(canvasObject, &ride->routeChanger);
//   loop.RunFrames(1);                 // buttons filled from the changer's candidates
//   panel->buttons[1]->button->Click();  // the rider taps the second road
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "ride/bike/FixRouteControl.h"

namespace quorin {

class RouteChanger;
class RouteNet;
class MBike;
class CatmullRomSpline;
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

// The climb of a road ridden forward (true) or backward (false): the sum of its rises, m.
float RoadClimb(const CatmullRomSpline& road, bool forward);

class ChooseRoadBtn : public engine::Component {
 public:
  // The report of a tap (page, content, body); default: the data-collection telemetry.
  static inline std::function<void(const std::string&, const std::string&, const std::string&)>
      sendEvent;

  NextRouteCandidate selectRoute;
  bool hasRoute = false;
  bool selected = false;
  engine::ui::Button* button = nullptr;
  engine::ui::Text *roadNameText = nullptr, *distanceText = nullptr, *climbText = nullptr;
  engine::ui::Image *backgroundImage = nullptr, *directionIcon = nullptr, *distanceImage = nullptr,
                    *climbImage = nullptr;
  std::array<std::string, 3> directionSprites{"ChooseRoad/Left", "ChooseRoad/Straight",
                                              "ChooseRoad/Right"};
  std::array<std::string, 3> selectDirectionSprites{
      "ChooseRoad/LeftSelect", "ChooseRoad/StraightSelect", "ChooseRoad/RightSelect"};
  std::string distanceIcon = "ChooseRoad/Distance", climbIcon = "ChooseRoad/Climb",
              distanceSelectIcon = "ChooseRoad/DistanceSelect",
              climbSelectIcon = "ChooseRoad/ClimbSelect";
  // The own bike (none: the ride driver's) and the roads (none: the own bike's network).
  std::function<MBike*()> ownBike;
  RouteNet* net = nullptr;
  // The road and direction whose length and climb the texts show (they are worked out and
  // formatted again only when either changes).
  const CatmullRomSpline* shownRoad = nullptr;
  bool shownDirection = true;

  // A button of `size` with its texts and pictures under `parent`.
  static ChooseRoadBtn* Create(engine::GameObject* parent, engine::Vector2 size,
                               const std::string& name);

  // Fills the button for a candidate and the road's display name.
  void SetContent(const NextRouteCandidate& candidate, const std::string& name);
  void SetColors(bool chosen);
  // The rider's tap: this road becomes the chosen one, and the choice is reported.
  void OnClick();
  void Update() override;

 private:
  MBike* Own() const;
};

// The row of road buttons the junction chooser shows before a junction.
class ChooseRoadPanel : public engine::Component {
 public:
  RouteChanger* changer = nullptr;
  std::vector<ChooseRoadBtn*> buttons;

  static ChooseRoadPanel* Create(engine::GameObject* parent, RouteChanger* changer);
  void Update() override;
};

// The road-feel tip button: a tap explains the setting in a dialog and reports "Vorna"/"RoadTip".
class RoadTip : public engine::Component {
 public:
  // Shows the dialog (title, content, confirm, cancel texts); default: the root's large confirm
  // alert.
  static inline std::function<void(const std::string&, const std::string&, const std::string&,
                                   const std::string&)>
      showDialog;
  engine::ui::Button* button = nullptr;
  int taps = 0;
  void Start() override;
  void OnTap();
};

// An inspection tool: marks every `mod`-th point of a road's centre line with an empty child.
class ShowRoadInfo : public engine::Component {
 public:
  CatmullRomSpline* road = nullptr;  // none: the road on the same object
  std::vector<engine::Vector3> detailVecs;
  int mod = 3;
  void CreateGo();
  void DestoryGo();
};

}  // namespace quorin
