// The spectator's nearby riders panel: a recycling scroll list with a row per rider of the live
// list (rank, avatar, name, team badge, and for the watched rider an expanded row with
// distance, w/kg and the time gap to the leader), a search by name, pinyin initials or bike
// number, the race name with its stage badge and the watched rider's two distance readouts.
// A row click dips the game sound and makes its rider the watched one; the list follows each
// live-data update unless a search result is shown (or for 1 s after a search is cleared) and
// keeps the watched rider's row in the middle of the view, 5 s after the last drag.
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
#include "engine/ui/Sequence.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "spectator/NearByListView.h"
#include "spectator/ObserverManager.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {

class ElevationMap;

class ObserverMainNearByItem : public engine::Component {
 public:
  engine::ui::Text *nameTxt = nullptr, *distanceTxt = nullptr, *wkgTxt = nullptr, *rankTxt = nullptr,
                   *timeTxt = nullptr;
  engine::ui::Image *teamIcon = nullptr, *avatarImg = nullptr, *bg = nullptr;
  engine::ui::Button *btn = nullptr, *infoCardBtn = nullptr;
  engine::GameObject* secondObj = nullptr;
  engine::GameObject* firstLine = nullptr;
  std::string preMusicAvatar;  // the avatar last put into avatarImg
  int mItemDataIndex = -1;
  bool mIsExpand = false;
  uint32_t uid = 0;
  float height = 20;
  // The list the row belongs to (told of height changes).
  NearByListView* listView = nullptr;
  // The environment volume before a sound dip, and the dip running (shared by all rows).
  static inline float hisVolume = 0;
  static inline engine::ui::SequencePtr seq;

  static ObserverMainNearByItem* Build(engine::GameObject* parent);
  // Binds the row to the displayed record of the rider and draws it.
  void SetItemData(uint32_t riderId, int itemIndex);
  // The record at an index of the live list (nullptr outside it).
  static OBNearByItemData* GetItemDataByIndex(int index);
  void OnExpandChanged();
  // Toggles the row's expansion (row and record).
  void OnExpandBtnClicked();
  void OnClick();
  void OnInfoCardBtnClicked();
  void Update() override;
  // The time gap to the leader of an expanded row ("00:00" for the leader or a standing rider).
  static std::string GapToLeader(uint32_t riderId);
  // Dips the game sound to 0.01 in 0.05 s and brings it back to the volume from before the dip
  // in 0.2 s from 0.1 s on; a dip started during another keeps the first remembered volume.
  static void SoundGradient();

 private:
  OBNearByItemData* Record() const;
  void SetExpand(bool on);
};

class ObserverMainNearByUI : public engine::Component {
 public:
  static ObserverMainNearByUI* Build(engine::GameObject* parent);

  static constexpr int kStageBadgeChars = 4;  // the characters the stage badge can draw

  // Elevation strips redrawn after a jump to the watched rider.
  std::vector<ElevationMap*> maps;
  float inactivityTime = 5;  // s without a drag before the list centres on the target again
  float lastActivityTime = 0;
  bool canJump = false;
  // The stage badge's pictures: "S", "1" to "9", "0".
  std::vector<std::string> stageSps{"Stage/S", "Stage/1", "Stage/2", "Stage/3", "Stage/4", "Stage/5",
                                    "Stage/6", "Stage/7", "Stage/8", "Stage/9", "Stage/0"};
  engine::ui::Image* indexImg = nullptr;  // the stage badge; its children draw one character each
  engine::ui::Text *matchNameTxt = nullptr, *mapTypeTxt = nullptr, *time2EndTxt = nullptr, *timePassedTxt = nullptr;
  engine::ui::InputField* searchInputField = nullptr;
  engine::ui::Button *searchBtn = nullptr, *clearSearchBtn = nullptr;
  NearByListView* listView = nullptr;
  engine::GameObject* content = nullptr;
  engine::ui::Image* rowsGround = nullptr;  // the rows' ground, as tall as they are
  int centerIndex = 0;  // rows from the view's top to the row the target is placed at
  bool inSearchMode = false;
  float timeDiff = 0;
  bool inCD = false;
  float cdTime = 0, cdTimeMax = 1;
  float visibleHeight = 0;
  int cutIndex = -1;
  std::unique_ptr<RaceDataProvider> dataProvider;
  std::unique_ptr<RaceDataProvider::IMatchInfo> curMatchInfo;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Scrolls (a frame later) so that the target's row stands (centerIndex - 1) x 20 below the
  // top of the view.
  void Move2TargetUserById();
  // The watched rider's ridden and remaining distances, from the live list as it stands (the
  // list's rows show the same figures).
  void ShowWatchedDistances();
  // The list's row provider: a row filled for the displayed entry (nullptr outside the list).
  engine::GameObject* OnGetItemByIndex(NearByListView& view, int index);
  // The record at an index of the displayed list (nullptr outside it).
  static OBNearByItemData* GetItemDataByIndex(int index);
  // The list's drag hooks, and a touch of another control of the layout.
  void OnBeginDrag();
  void OnDraging();
  void OnEndDrag();
  void RecordActivity() { lastActivityTime = 0; }

  // "0m" for 0 or less, "1.5km" from 1000 m, else whole metres and "m".
  static std::string SetDistanceShow(float distance);
  void Search();
  void ClearSearch();
  // The rows in view now, in list order.
  std::vector<ObserverMainNearByItem*> Rows() const;
  // Draws the stage text into the badge ("" hides it).
  void SetStageBadge(const std::string& stage);
  // The place of the watched rider in the displayed list (-1: not listed).
  int TargetIndex() const;

 private:
  // The displayed list changed: the list takes its count (from its start when `reset`) and
  // draws its rows again.
  void Rebuild(bool reset);
  void OnMessage(const ObserverUIMsg& m);
  std::vector<SubscriptionToken> tokens_;
};

}  // namespace quorin
