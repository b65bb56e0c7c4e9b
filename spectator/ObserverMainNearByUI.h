// The spectator's nearby riders panel: one row per rider of the live list (rank, name, and for
// the watched rider an expanded row with distance, w/kg and the time gap to the leader), a
// search by name, pinyin initials or bike number, and the watched rider's two distance
// readouts. A row click makes its rider the watched one; the list follows each live-data
// update unless a search result is shown (or for 1 s after a search is cleared).
//
//   auto* panel = ObserverMainNearByUI::Build(rightArea);
//   panel->searchInputField->SetText("zs");  panel->searchBtn->Click();
//   panel->Rows()[0]->btn->Click();            // watch that rider
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "spectator/ObserverManager.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {

class ObserverMainNearByItem : public engine::Component {
 public:
  engine::ui::Text *nameTxt = nullptr, *distanceTxt = nullptr, *wkgTxt = nullptr, *rankTxt = nullptr,
                   *timeTxt = nullptr;
  engine::ui::Image* bg = nullptr;
  engine::ui::Button *btn = nullptr, *infoCardBtn = nullptr;
  engine::GameObject* secondObj = nullptr;
  int mItemDataIndex = -1;
  bool mIsExpand = false;
  uint32_t uid = 0;
  float height = 20;

  static ObserverMainNearByItem* Build(engine::GameObject* parent);
  // Binds the row to the displayed record of the rider and draws it.
  void SetItemData(uint32_t riderId, int itemIndex);
  void OnExpandChanged();
  void OnClick();
  void OnInfoCardBtnClicked();
  void Update() override;
  // The time gap to the leader of an expanded row ("00:00" for the leader or a standing rider).
  static std::string GapToLeader(uint32_t riderId);

 private:
  OBNearByItemData* Record() const;
  void SetExpand(bool on);
};

class ObserverMainNearByUI : public engine::Component {
 public:
  static ObserverMainNearByUI* Build(engine::GameObject* parent);

  engine::ui::Text *matchNameTxt = nullptr, *mapTypeTxt = nullptr, *time2EndTxt = nullptr, *timePassedTxt = nullptr;
  engine::ui::InputField* searchInputField = nullptr;
  engine::ui::Button *searchBtn = nullptr, *clearSearchBtn = nullptr;
  engine::GameObject* content = nullptr;
  bool inSearchMode = false;
  float timeDiff = 0;
  bool inCD = false;
  float cdTime = 0, cdTimeMax = 1;
  int cutIndex = -1;
  std::unique_ptr<RaceDataProvider> dataProvider;
  std::unique_ptr<RaceDataProvider::IMatchInfo> curMatchInfo;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  // Places the shown rows one under the other.
  void LayOut();

  // "0m" for 0 or less, "1.5km" from 1000 m, else whole metres and "m".
  static std::string SetDistanceShow(float distance);
  void Search();
  void ClearSearch();
  // The rows drawn now, in list order.
  std::vector<ObserverMainNearByItem*> Rows() const;
  // The place of the watched rider in the displayed list (-1: not listed).
  int TargetIndex() const;

 private:
  void Rebuild();
  void OnMessage(const ObserverUIMsg& m);
  std::vector<SubscriptionToken> tokens_;
};

}  // namespace quorin
