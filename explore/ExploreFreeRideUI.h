// The explore page (UIPageType::ExploreFreeRide): map 9's name, stages reached and explored
// share, the description list with the starting points, a mark for every stage (reached, not
// reached, new with its read report) and an icon for every starting point (the last ride's end
// chosen by default), the stage rank panel and the start of an explore ride.
//
//   UIManager::instance->ShowPage(UIPageType::ExploreFreeRide);
//   page->startIcons[1]->startButton->Click();   // chooses that starting point
//   page->startBtn->Click();                     // device check, room entry, the ride loads
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace quorin {

class ExploreFreeRideRankUI;
class RouteMinMap;

// One icon on the map: a stage mark or a starting point.
class ExploreFreeRideTipIcon : public engine::Component {
 public:
  static constexpr int kLastEndSid = -2022;
  engine::GameObject *newTip = nullptr, *tipL = nullptr, *tipR = nullptr, *passTip = nullptr, *unPassTip = nullptr;
  engine::GameObject *startPointGreenTip = nullptr, *startPointGrayTip = nullptr;
  engine::GameObject *lastSelectTip = nullptr, *lastUnSelectTip = nullptr;
  engine::ui::Button *closeButton = nullptr, *startButton = nullptr;
  engine::ui::Text* title = nullptr;
  engine::ui::Image* titlePlate = nullptr;  // the name's plate, shown with a name
  int level = 1;
  int mEid = -1;
  int mSid = 0;
  int pointIndex = 0;  // the road point the icon stands at
  float localX = 0;

  void Build();
  void HideAll();
  void ShowStartPoint(const std::string& text, std::function<void()> callback, int sid);
  void ShowLastEndPoint(std::function<void()> callback);
  void SetSelect(int selectSid);
  void ShowNewPoint(int eid);
  void ShowPassPoint();
  void ShowUnPassPoint();
};

class ExploreFreeRideUI : public engine::Component {
 public:
  engine::ui::Button *backBtn = nullptr, *startBtn = nullptr, *homeBtn = nullptr, *rankBtn = nullptr;
  engine::GameObject *mainPage = nullptr, *rankPage = nullptr;
  engine::ui::Text *mapName = nullptr, *starCnt = nullptr, *stageCnt = nullptr, *explorePre = nullptr;
  engine::ui::Slider* percentSlider = nullptr;
  engine::GameObject* stageDesParent = nullptr;
  engine::GameObject *parent_1 = nullptr, *parent_2 = nullptr, *parent_3 = nullptr, *mapTransform = nullptr;
  std::vector<ExploreFreeRideTipIcon*> iconList, allEnterTipIcons;
  ExploreFreeRideRankUI* rankUI = nullptr;
  // The road points of a road of map 9 (its drawn line): count and trace length; none: 0.
  static inline std::function<std::pair<int, float>(int roadId)> roadLine;
  // Shows the minimap of map 9 and hands it over (nullptr: none; the marks are placed unpainted).
  static inline std::function<void(std::function<void(RouteMinMap*)>)> loadMap;
  RouteMinMap* mapController = nullptr;
  engine::GameObject* mapRect = nullptr;  // the map area: the minimap drawn in it, the icons over it
  engine::Vector2 offset{0, 0};           // added to every icon's place on the map
  engine::RoutineHandle painting;
  int paintsDone = 0;

  void Build();
  void OnEnable() override;
  void OnDisable() override;
  // The texts of the description list, in order.
  std::vector<std::string> Descriptions() const;
  // The road point an icon at distance `d` (from the entry end) stands at.
  static int IconPointIndex(float d, float length, int points, bool forwards);
  // Where a point of the minimap's space lies in the map area (from its middle, y up), as the
  // minimap draws it there.
  engine::Vector2 MapPlace(engine::Vector3 point) const;

 private:
  void Fill();
  void PlaceStages();
  void PlaceStartPoints();
  void Choose(int sid, int iconSid);
  void UnselectAllEnterIcon(int exceptSid);
  ExploreFreeRideTipIcon* MakeIcon(engine::GameObject* parent, int lid, bool dir, float d, bool* placed);
  bool built_ = false;
  int fills_ = 0;
};

}  // namespace quorin
