// The spectator's rider comparison: two to four chosen riders side by side (bike number, name,
// w/kg, heart rate and cadence, a marker on the best value of each), refreshed every 3 s, with
// an elevation strip around the leading compared rider on which every other compared rider's
// avatar stands at its gap behind the leader and at the height of the road where it rides.
// The camera follows the leading compared rider; a rider without live data or a split of the
// riders into different packs ends the comparison.
//
//   ob->compareUsers = {2001, 2002, 2003};
//   panel->gameObject()->SetActive(true);
//   panel->CompareUser();                  // cards, strip, camera on the leader
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ride/hud/map/ElevationMap.h"
#include "shell/MessageHub.h"
#include "spectator/ObserverManager.h"

namespace quorin {

class MBike;

// A name cut to `keep` characters and "..." once it has `from` characters or more.
std::string CutCompareName(const std::string& name, size_t from, size_t keep);

// One compared rider's card.
class ObserverCompareUserItem : public engine::Component {
 public:
  engine::ui::Text *nameTxt = nullptr, *wkgTxt = nullptr, *candanceTxt = nullptr, *heartTxt = nullptr,
                   *bikeNoTxt = nullptr;
  std::optional<ObserverNearByDataFromHTTP> data;
  // Best-value markers: [2] w/kg, [3] heart rate, [4] cadence ([0] and [1] stay hidden).
  std::vector<engine::GameObject*> higherImgs;
  std::string cardNumber;

  static ObserverCompareUserItem* Build(engine::GameObject* parent);
  void SetData(ObserverNearByDataFromHTTP& d, const std::vector<ObserverNearByDataFromHTTP>& compareDatas);
  void HideHigherImgs();
  // Power per kilogram (75 kg when the rider gave no weight).
  static float Wkg(const ObserverNearByDataFromHTTP& d);
};

// A compared rider's avatar on the elevation strip.
class ObserverCompareMapItem : public engine::Component {
 public:
  engine::ui::Image* avatar = nullptr;
  engine::ui::Text* nameText = nullptr;
  std::optional<ObserverNearByDataFromHTTP> data;
  std::string preMusicAvatar;

  static ObserverCompareMapItem* Build(engine::GameObject* parent);
  void SetData(const ObserverNearByDataFromHTTP& d);
};

// The comparison's elevation strip: the road chain of the in-ride strip, drawn around one bike
// and redrawn whole at every refresh (no work of its own per frame).
class ElevationMap4OB : public ElevationMap {
 public:
  struct NearByData {
    int disDiff = 0;  // whole metres behind the strip's bike
    int32_t id = 0;
    std::string username;
  };

  MBike* firstBike = nullptr;
  std::vector<ObserverCompareMapItem*> rts;
  bool inited = false;
  int watchCnt = 0;
  float mapLength = 600;  // metres the strip covers
  ObserverCompareMapItem* firstHead = nullptr;
  int lastBikeId = -1;
  std::vector<NearByData> disArr;
  float addHight = 0;
  std::vector<engine::ui::Text*> textList;

  // A strip of `size` units under `panel`.
  static ElevationMap4OB* Create4OB(engine::GameObject* panel, engine::Vector2 size);

  void Awake() override;
  void Start() override {}
  void Update() override {}

  void InitView(MBike* b, int cnt, float mapL);
  void UnInit();
  void ExcuteElevationMap();
  void ResetAll();
  void MoveCenter(float distanceInSeg, float elevationNow);
  void ShowNearByUser();
  void GetNearByUserByDis();
  // The road height `remainTotalDis` metres behind a point, walking back over road ends.
  float GetRoadHeightByDisatance(int roadId, bool direction, float currentDis, float remainTotalDis,
                                 const std::string& username, int circleCnt) const;
  void UpdateNearbyUserToMap(const NearByData& data, float height, int index);
  void CheckAndHandleOverlaps();
  static float GetCenterRate(int cnt) { return cnt == 3 ? 0.75f : 0.85f; }
  float GetDiff2Zero(float firstX, float diff) const { return firstX - diff / distanceScale; }
  void SetAllTextsActive(bool active);
  static bool AreTextsOverlapping(const engine::ui::Text* a, const engine::ui::Text* b);

 private:
  // Every shown segment back to the pool.
  void PoolSegments();
};

class ObserverCompareUserUI : public engine::Component {
 public:
  static constexpr float kRefreshSeconds = 3;
  static constexpr int kCards = 4;

  static ObserverCompareUserUI* Build(engine::GameObject* parent);

  MBike* firstBike = nullptr;
  ElevationMap4OB* elevationMap = nullptr;
  bool inited = false;
  std::vector<SubscriptionToken> tokens;
  engine::ui::Button* closeBtn = nullptr;
  std::vector<ObserverCompareUserItem*> userItems;
  std::vector<ObserverCompareMapItem*> userMapItems;
  float timeDiff = 0;
  int32_t targetObserverUid = -1;
  std::vector<ObserverNearByDataFromHTTP> compareDatas;
  int refreshes = 0;  // RefreshData runs

  void CompareUser();
  void RefreshData();
  void SetVisible(bool visible);
  // Ends the comparison: COMPARE_USER_OVER, cards and markers hidden.
  void Close();

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void DrawStrip();
  void HideCards();
};

}  // namespace quorin
