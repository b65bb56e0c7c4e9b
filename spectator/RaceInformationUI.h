// The race information panel: the watched race's name and stage, distance, total climb and the
// elevations at the start and the finish (from the ride's roads, or from the map's route assets
// in the home scene), and in a ride the live rider list (rank, bike number, name, pack, power,
// heart rate, cadence, distance, gap) with a search by name, pinyin initials or number and the
// choice of two to four riders of one pack for the comparison. In the home scene it is a
// read-only description.
//
//   auto* panel = RaceInformationUI::Build(uiLayer);   // shown: header, list
//   panel->playerComparisonButton->Click();            // tick riders of one pack...
//   panel->confirmButton->Click();                      // ...the comparison opens
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/widgets/SwipePager.h"
#include "ride/routes/RouteData.h"
#include "shell/MessageHub.h"
#include "spectator/ObserverManager.h"
#include "spectator/RaceDataProvider.h"

namespace quorin {

class OBElevation;
class RecyclingScrollView;

enum class RaceInfomationStatus : int { None = 0, Search = 1, Comparison = 2 };

// One rider row of the panel.
class RaceInfoItem : public engine::Component {
 public:
  engine::ui::Toggle* toggle = nullptr;
  engine::ui::Text *rankText = nullptr, *idText = nullptr, *nameText = nullptr, *groupNameText = nullptr,
                   *powerText = nullptr, *hearteText = nullptr, *cadenceText = nullptr, *distanceText = nullptr,
                   *timediffText = nullptr;
  std::optional<ObserverNearByDataFromHTTP> data;
  engine::ui::Image *rankWhiteImageBg = nullptr, *rankBlackImageBg = nullptr, *bg = nullptr;

  static engine::GameObject* Build(engine::GameObject* parent);
  void SetContent(const ObserverNearByDataFromHTTP* entry, int index, const std::string& timeDiff);
  // The tick shown in place of the rank, or the reverse.
  void SetToggleShow(bool show);
  // "--" below 1, "领先集团" for 1, else "第" n "集团".
  static std::string GroupName(int32_t groupId);
  // Whole metres and "m" below 1000, else kilometres with one decimal and "km".
  static std::string DistanceText(int32_t realDistance);
  void Update() override;
};

// The panel's two pages (elevation, rider list) swiped side by side (SwipePager, one page
// width of 812 apart, recorded a frame after the pager starts): a press and release on the
// panel that moved sideways turns the page, and a tap on a page dot shows its page. Presses
// while a page slides are not taken, nor a release within 0.15 s of such a press.
class RaceInfomationUIAnim : public SwipePager,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
 public:
  RaceInfomationUIAnim() { recordAfterFrames = 1; }

  float slideDetectionThreshold = 3, minClickDuration = 0.15f;
  bool isDragging = false;
  float dragStartPositionX = 0, clickTimer = 0;
  engine::ui::Toggle *showElevationToggle = nullptr, *showInfoListToggle = nullptr;

  void Start() override;
  void Update() override;
  void UpdateToggleState();
  void OnPointerDown(float x);
  void OnPointerUp(float x);
  void OnPointerDown(engine::ui::PointerEventData& e) override { OnPointerDown(e.position.x); }
  void OnPointerUp(engine::ui::PointerEventData& e) override { OnPointerUp(e.position.x); }
  // Shows page `index` (0 the profile, 1 the riders) as its dot's tap does.
  void ShowPage(int index);
};

class RaceInformationUI : public engine::Component {
 public:
  // What the panel asks of its neighbours (defaults on the app's own parts).
  struct Hooks {
    std::function<int()> sceneBuildIndex;                              // the active scene
    std::function<int64_t()> nowMs;                                    // NetManager's clock
    std::function<void(const std::string& button)> clickLog;          // page "OB"
    // Makes the spectator map view (its template by scene and map); false when none can be made.
    std::function<bool(int sceneBuildIndex, const std::string& mapPrefix)> instantiateMiniMap;
  };
  static inline Hooks hooks;
  static constexpr int kHomeScene = 2;

  static RaceInformationUI* Build(engine::GameObject* parent);

  engine::GameObject* bg = nullptr;
  engine::ui::Image* logo = nullptr;
  engine::ui::Text *matchNameText = nullptr, *distanceText = nullptr, *totalClimbText = nullptr,
                   *startClimbText = nullptr, *endClimbText = nullptr;
  engine::ui::Button *minimapButton = nullptr, *confirmButton = nullptr, *cancelbutton = nullptr,
                     *playerComparisonButton = nullptr, *closeButton = nullptr, *searchStopButton = nullptr,
                     *rightButton = nullptr, *leftButton = nullptr;
  engine::ui::ScrollRect* scrollRect = nullptr;
  engine::ui::InputField* searchInput = nullptr;
  RecyclingScrollView* listView = nullptr;
  engine::GameObject* listRowTemplate = nullptr;  // "infoListItem"
  RaceInfomationUIAnim* anim = nullptr;
  OBElevation* elevationView = nullptr;  // the profile on the first page
  engine::GameObject* packLegend = nullptr;  // under the profile: what its numbered dots are
  float timer = 0, updateTime = 4;
  int64_t startBtnTimestamp = 0;
  std::unique_ptr<RaceDataProvider> dataProvider;
  std::unique_ptr<RaceInfoCalculator> calculator;
  std::vector<ObserverNearByDataFromHTTP> infoList, finalSearchResult;
  std::vector<SubscriptionToken> tokens;
  float horizontalNormalizedPosition = 1;
  int showItemCount = -1;
  float visibleItemHeight = 0;
  bool listSetUp = false;   // the rider list exists (in a ride scene)
  int elevationLoads = 0;   // finished start and finish elevation look-ups

  RaceInfomationStatus Status() const { return _status; }
  void Status(RaceInfomationStatus s);

  void SetShowAllButton(bool isShow);
  void SetAllRaceItemToggle(bool show);
  void ResetSearchStatus();
  void PlayerComparison();
  void SelectSameGroupUser();
  void UpdateHeaderInfo();
  engine::Task<void> UpdateElevationInfo(std::shared_ptr<RaceDataProvider::IMatchInfo> info);
  engine::Task<float> GetStartElevationAsync(std::shared_ptr<RaceDataProvider::IMatchInfo> info);
  engine::Task<float> GetEndElevation(std::shared_ptr<RaceDataProvider::IMatchInfo> info);
  engine::Task<std::shared_ptr<RouteData>> GetRoute(std::shared_ptr<RaceDataProvider::IMatchInfo> info, int routeId);
  engine::Task<std::shared_ptr<RouteData>> GetPrimaryRoad(std::shared_ptr<RaceDataProvider::IMatchInfo> info);
  // A road of the race's map from its route assets (the catalogue for downloadable maps).
  static engine::Task<std::shared_ptr<RouteData>> GetRouteData(std::shared_ptr<RaceDataProvider::IMatchInfo> info,
                                                               int lineId);
  static engine::Task<std::shared_ptr<RouteData>> ReadZudadRouteData(std::string prefix, int lineId);
  static std::shared_ptr<RouteData> ReadRouteData(const std::string& prefix, int lineId);

  const std::vector<ObserverNearByDataFromHTTP>& GetRawPositions() const;
  std::vector<ObserverNearByDataFromHTTP> GetFilteredPositions() const;
  std::vector<ObserverNearByDataFromHTTP> GetFilteredPositions1() const;
  std::vector<ObserverNearByDataFromHTTP> GetFilteredPositions2() const;
  static void SortPositions(std::vector<ObserverNearByDataFromHTTP>& list);
  void ResreshSearchResult();
  std::vector<ObserverNearByDataFromHTTP> GetListData();
  std::optional<ObserverNearByDataFromHTTP> GetItemDataByIndex(int index);
  void OnGetItemByIndex(engine::GameObject* row, int index);
  std::string CalculateTimeDifference(const ObserverNearByDataFromHTTP& entry, int index) const;
  void UpdateRankingList();
  void OnMinimap();
  void Close();
  // Builds the rider list (done when shown in a ride).
  void SetUpList();
  void Search(const std::string& text);
  // The rows the list holds now (each shows a rider or none).
  std::vector<RaceInfoItem*> Rows() const;
  // Rows that show a rider, in list order.
  std::vector<RaceInfoItem*> ShownRows() const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnObserverUIMsg(const ObserverUIMsg& m);
  void SetRowCount(int count, const std::vector<ObserverNearByDataFromHTTP>* list = nullptr);
  void EnterStatus(RaceInfomationStatus s);
  void ExitStatus(RaceInfomationStatus s);
  bool InHome() const;
  RaceInfomationStatus _status = RaceInfomationStatus::None;
  SubscriptionToken closetoken;
  const std::vector<ObserverNearByDataFromHTTP>* refreshSource_ = nullptr;  // during a refresh
};

// Published when the series page is left: a race information panel over it closes.
struct SeriesBackCloseObElevation : HubMessage {};

}  // namespace quorin
