// The free-ride page (UIPageType::FreeRide): the server's routes as rows, the selected route's
// detail (description, distance, climb; its roads loaded once per change of selection) and its
// rank list, and the start of a free ride on it. Other parts open the page and may ask for a
// route with JumpToTargetFreeRideLine.
//
//   UIManager::instance->ShowPage(UIPageType::FreeRide);
//   page->Rows()[1]->button->Click();       // selects the second route, its detail loads
//   page->startBtn->Click();                // device check, room entry, the ride loads
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "explore/FreeRideMan.h"
#include "home/HomeMessages.h"
#include "shell/MessageHub.h"

namespace quorin {

class FreeRideRankUI;

struct FreeRideUIMsg : HubMessage {
  FreeRideItemPtr itemInfo;
};
struct FreeRideUISelectMsg : HubMessage {};

// One route row.
class FreeRideItem : public engine::Component {
 public:
  engine::ui::Text* itemName = nullptr;
  std::vector<engine::ui::Image*> starArr;
  engine::GameObject* roadTag = nullptr;
  engine::ui::Image* selectImage = nullptr;
  engine::ui::Button* button = nullptr;
  FreeRideItemPtr info;
  std::string infoName;
  bool isLight = false;

  void Build();
  void SetContent(FreeRideItemPtr route);
  void Update() override;
};

class FreeRideUI : public engine::Component {
 public:
  // The selected row, shared by every page instance.
  static inline FreeRideItem* selectedItem = nullptr;

  FreeRideItemPtr prevInfo;
  std::string jumpToLid;
  engine::GameObject* listParent = nullptr;
  engine::ui::ScrollRect* scrollRect = nullptr;
  engine::ui::Text *nameText = nullptr, *desText = nullptr, *distanceText = nullptr, *heightText = nullptr;
  engine::ui::Button *startBtn = nullptr, *backBtn = nullptr, *myFitBtn = nullptr;
  engine::ui::Button *detailToggle = nullptr, *rankingToggle = nullptr;
  engine::GameObject *detailGo = nullptr, *contentGo = nullptr;
  FreeRideRankUI* freeRideRankUI = nullptr;
  bool entering = false;  // a room entry is under way

  void Build();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  std::vector<FreeRideItem*> Rows() const;
  // Shows the detail area (true) or the rank list (false).
  void ShowPage(bool detail);
  // The climb text: "1.0km" from 1000 m, else the metres ("999m").
  static std::string ClimbText(float elevation);
  static std::string DistanceText(float distance);

 private:
  void FillList();
  void JumpCallback(const std::string& lid);
  void RequestDetail(FreeRideItemPtr route);
  void Start_();
  bool built_ = false;
  std::optional<SubscriptionToken> jumpToken_;
};

}  // namespace quorin
