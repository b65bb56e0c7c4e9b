// The nearby panel of the ride display: once a second it lists the riders of the nearby list
// the real-time server sends (in the server's order), with the gap to the rider in focus and
// W/kg, writes the own position ("NO." n) and the title "NEARBY"(riders online, with the race's
// finishers who ride no more), and keeps the focused rider's row in view. A list older than 5 s is replaced by one with the own rider
// alone. Riders without a profile are asked for every 3 s. A click on a row follows that rider.
//
//   auto* nearby = panelRoot->AddComponent<NearByUI>();
//   loop.RunFor(1);
//   nearby->rankTopText->text;     // "NEARBY(3)"
//   nearby->Rows()[1]->distanceText->text;   // "-12m"
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "net/proto/Positions.pb.h"
#include "ride/hud/KeptComponent.h"
#include "shell/RideTypes.h"

namespace quorin {

class NearByUI;
class MatchRankItem;
class ShortMatchRankItem;

// One row of the detail list.
class NearByItem : public engine::Component {
 public:
  proto::MsgUserPositionMessage nearbyMsg;
  bool hasMsg = false;
  bool selected = false;
  engine::ui::Image* bg = nullptr;
  engine::ui::Text *normalNameText = nullptr, *distanceText = nullptr, *wkgText = nullptr;
  engine::ui::Image *normalAvatarBgImage = nullptr, *deviceIcon = nullptr, *cameraImage = nullptr;
  engine::ui::Button* button = nullptr;
  std::string colors[2] = {"#FFFFFF", "#C0FF35"};
  std::string watchColors[2] = {"#989DA3", "#89A92E"};
  std::string coachBgColor = "#C0FF35", coachTextColor = "#252935", studentBgColor = "#000000";
  std::string preNormalAvatar;
  float height = 20;
  engine::ui::Image* watchImage = nullptr;
  int switchWaits = 0;  // clicks that waited for the far rider's view

  void Awake() override;
  void Update() override;
  // A room watcher's row (date-riding modes: the rider is no participant).
  bool IsWatcherRow() const;
  bool IsCoachRow() const;
  // Follows the room owner when the owner's bike is in the scene.
  void SwitchFollowHouseOwner();
  void SetContent(const proto::MsgUserPositionMessage& msg, int index);
  void SetNormalContent();
  void SetItemColors(bool own);
  void SetBgColor();
  void SetHeight(bool sel);
  void OnPointerClick();
  // The gap text of this row to the rider in focus ("--" without the focus entry).
  std::string GapText() const;
  static std::string GapText(MatchType mode, const proto::MsgUserPositionMessage& row,
                             const proto::MsgUserPositionMessage* focus);
  // "x.x W/kg" of a power and a weight; "--" for a weight of 0.
  static std::string WkgText(float power, float weight);

 private:
  std::string shownName_;  // the nickname the name label was cut from
  // The power-to-weight text last made and the bits of the power and weight it was made of
  // (a row is filled every second, mostly with the same figures).
  bool wkgMade_ = false;
  uint32_t wkgPower_ = 0, wkgWeight_ = 0;
  std::string wkgShown_;
};

// One head of the mini list: avatar ring, gap (or the streak "x<n>" in music classes).
class ShortHeadItem : public engine::Component {
 public:
  proto::MsgUserPositionMessage msg;
  bool hasMsg = false, selected = false;
  engine::ui::Image *bg = nullptr, *avatarBgImage = nullptr, *watchImage = nullptr;
  engine::ui::Text *distanceText = nullptr, *continueNumText = nullptr;
  std::string colors[2] = {"#FFFFFF", "#C0FF35"};
  float height = 20;
  void Awake() override;
  void Update() override;
  void SetContent(const proto::MsgUserPositionMessage& entry);
  void SetHeight(bool sel);
  void OnPointerClick();
};

class NearByUI : public engine::Component {
 public:
  // The rooms' neighbours (none: everyone takes part, nobody coaches, no owner).
  static inline std::function<bool(uint32_t id)> isRoomParticipant;
  static inline std::function<bool(uint32_t id)> isCoach;
  static inline std::function<uint32_t()> houseOwnerId;
  // The own rider's in-target cadence streak in music classes (none: 0).
  static inline std::function<int()> stableCount;
  // The own rider's place in the race's published ranking once they finished (0: none yet):
  // the heading gives that place, as the race's rank list does.
  static inline std::function<int()> finishedRank;
  // The music race's own rows under nearbyDetailParent, filled at each refresh in a music
  // race (none: no rows in that mode).
  static inline std::function<void(NearByUI& ui)> updateMusicMatchUI;
  engine::GameObject* shortHeadParent = nullptr;
  struct ScrollInfo {
    float scrollTimer = 0;
    bool isScrollingFlag = false;
  };
  static constexpr float selectedheight = 36, normalheight = 20;

  engine::GameObject *rankDetailGo = nullptr, *rankOtherMiniGo = nullptr, *detailTopGO = nullptr;
  engine::ui::Text *rankTopText = nullptr, *ShowRankText = nullptr;
  engine::GameObject *MyRankDetailGo = nullptr;
  engine::ui::Text* MyRankDetailText = nullptr;
  engine::GameObject* nearbyDetailParent = nullptr;
  engine::ui::ScrollRect* scrollView = nullptr;
  engine::ui::Button *showDetailBtn = nullptr, *hideDetailBtn = nullptr;
  ScrollInfo scrollInfo;
  float scrollEnableTimer = 5;
  uint32_t lastFocusBikeId = 0;
  int delayFrame = 5;
  float timer = 1;
  float requestProfileTimer = 0;
  std::vector<uint32_t> noInfoUIDList;
  bool findSelfSymbol = false;
  uint32_t selfSymbol = 0, focusSymbol = 0;
  float maxHeight = 212;
  float setheightTimer = 0, setheightTime = 0.1f, ignoreHeight = 0.5f;
  float listHeight = 212;  // the detail list's height as last applied
  float matchHeight_ = 0;   // the finisher rows' height as last applied
  // The coach of the selected class or workout: name, picture address, description (none: no coach).
  struct CoachInfo {
    std::string name, headerUrl, description;
  };
  static inline std::function<std::optional<CoachInfo>()> coachInfo;
  engine::GameObject *coachDetailGo = nullptr, *coachMiniGo = nullptr;
  engine::ui::Text* coachNameText = nullptr;
  std::string coachHeader;  // the picture the headers show
  void SetLayoutHeight();
  void SetCoachUI();
  int refreshes = 0;     // list refreshes so far
  int profileAsks = 0;   // profile requests sent
  float scrollTarget = 1;  // the list position the last automatic scroll went to

  // The podium rows of the race modes and the own race rank.
  engine::GameObject *matchRankParent = nullptr, *shortMatchRankParent = nullptr;
  engine::GameObject *MyRankMiniGo = nullptr;
  engine::ui::Text* MyRankMiniText = nullptr;
  bool initMatchRankData = false;
  bool started = false;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

  // The start routine: the race's finishers, then the rank lists that fit the mode.
  engine::Task<void> StartRoutine();
  void SetRankVisble();
  void UpdateTopRankMessage();
  void UpdataRankDataByTopRank();
  void UpdatematchRank();
  void UpdataMyRankByTopRank();
  void UpdateRankText(const std::string& text);
  std::vector<MatchRankItem*> MatchRows() const;
  // Places the finisher rows one under the other by their heights, under the panel's head, and
  // the nearby list under them.
  void LayoutMatchRows();
  // The panel's height: its head, the finisher rows and the nearby list.
  void FitPanel();
  std::vector<ShortMatchRankItem*> ShortMatchRows() const;
  void UpdateTimers();
  void UpdateNearbyData();
  void UpdateNearByPositions();
  void InitializeNearByData();
  void UpdateNormalMatchUI();
  void UpdateMiniUI();
  std::vector<ShortHeadItem*> Heads() const;
  static bool IsParticipant(uint32_t id);
  void UpdateRankTopText();
  // The heading's own place, the number marked ("NO.<color=#C0FF35>3</color>").
  static std::string PlaceText(int place);
  void RequestUserProfile();
  void SetMyRankVisible(int n);
  bool ShouldSkipInfo(MatchType mode, const proto::MsgUserPositionMessage& info) const;
  void FindSelfSymbol(const proto::MsgUserPositionMessage& info);
  void ScrollToSelected(NearByItem* row, bool force);
  // The same for any row object under nearbyDetailParent of height `rowHeight`.
  void ScrollToSelected(engine::GameObject* row, float rowHeight, bool force);
  int GetCenterIndex() const;
  // The list position (1 the top) that puts row `index` at the top of the view.
  static float ScrollPosition(int rows, float spacing, float top, float bottom, float targetHeight, float viewport,
                              int index);
  void SetRankDetailVisibility(bool detail);
  // The rows of the detail list, in order (shown and hidden).
  std::vector<NearByItem*> Rows() const;
  static NearByUI* instance;
  void OnDestroy() override;
  // The focused rider's entry of the list being shown (during a refresh; else nullptr).
  const proto::MsgUserPositionMessage* refreshFocus = nullptr;
  bool inRefresh = false;

 private:
  void LayoutRows();
  int pendingScrollFrames_ = -1;
  int pendingScrollIndex_ = 0;
  float pendingScrollHeight_ = 20;
  float scrollAnimFrom_ = 1, scrollAnimTime_ = -1;
  // The row component of each child of the detail list, by place (laid out several times a second).
  mutable std::vector<KeptComponent<NearByItem>> keptRows_;
  // The rectangle of each child of the detail list, by place.
  std::vector<engine::ui::KeptRect> rowRects_;
};

}  // namespace quorin
