// The rowing race result: fresh on the finish page (the figures of the ride that just ended and
// the race's final ranking from the server) or a stored rower-room race record opened from the
// activity history (its figures, then that race's ranking). Two pages the rower swipes between
// (the data page and the rank list, UnlimitResultUiAnim), the rower's own rank or the "not
// finished" mark, and a share card (UnlimitSceneResultShareUI) captured for sharing.
//
//   auto* page = UnlimitSceneResultUI::Build(panel);
//   page->rideFigures = [] { return figures; };
//   page->InitUI();                       // fresh: asks the server's ranking of the race
//   history->InitHandle();                // stored: shows each RowerRoomRecordUIMessage
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "results/history/ActivityRecordManager.h"  // UploadItemInfoRower
#include "rowing/race/UnlimitSceneRankUI.h"
#include "shell/MessageHub.h"

namespace quorin {

class UnlimitResultUiAnim;
class UnlimitSceneResultShareUI;
class GameResultShareWith3rdUI;

class UnlimitSceneResultUI : public engine::Component {
 public:
  // What a fresh result reads of the ride that just ended (the app links them).
  struct RideFigures {
    bool hasDetail = false;
    int raceDistance = 0;  // m
    int eid = 0;
    double ridingTime = 0, distance = 0, avgSpeed = 0, strokes = 0, avgPower = 0, maxSpeed = 0, calorie = 0,
           avgStrokeRate = 0;
  };
  std::function<RideFigures()> rideFigures;
  // Outside parts (the app links them; unset ones are skipped).
  struct Hooks {
    // The finish page's own share and complete buttons shown or hidden around a capture.
    std::function<void(bool visible)> finishPageButtons;
    // Local "now" in ms since 1970 (the fresh result's date).
    std::function<int64_t()> nowMs;
    // The evaluation entry of a stored record: made on the page when missing (stored in
    // `evaluationBtn`) and shown for the record's key and evaluation switch.
    std::function<void(UnlimitSceneResultUI& page, const UploadItemInfoRower& info)> evaluationButton;
  };
  Hooks hooks;

  engine::ui::Text* gameNameText = nullptr;
  engine::GameObject* rankObj = nullptr;
  engine::ui::Text* rankText = nullptr;
  engine::GameObject* UnFinishObj = nullptr;
  engine::ui::Text *totalTimeText = nullptr, *distanceText = nullptr, *paceText = nullptr,
                   *avgSpeedText = nullptr, *strokeCountText = nullptr, *avgPowerText = nullptr,
                   *maxSpeedText = nullptr, *bottomKcalText = nullptr, *strokeRateText = nullptr;
  bool isGameResult = true;
  UnlimitResultUiAnim* unlimitResultUiAnim = nullptr;
  engine::GameObject *rectLeft = nullptr, *rectRight = nullptr;
  UnlimitSceneResultShareUI* shareUI = nullptr;
  engine::ui::Button *completeButton = nullptr, *shareButton = nullptr;
  UnlimitSceneRankUI* rankUI = nullptr;
  // The evaluation entry of a stored record (the app's evaluation button; none without it).
  engine::GameObject* evaluationBtn = nullptr;
  bool ShowEvaluation = false;
  std::string evaluationKey;
  GameResultShareWith3rdUI* shareWith3RdUI = nullptr;
  SubscriptionToken token;
  bool duringShare = false;
  // The data page (the figures) and the rank page, side by side.
  engine::GameObject *dataPage = nullptr, *rankPage = nullptr;

  static UnlimitSceneResultUI* Build(engine::GameObject* go);
  // Fills the fresh result and asks for the race's ranking.
  void InitUI();
  // Stored-record use: each RowerRoomRecordUIMessage shows its record.
  void InitHandle();
  void ShowRecord(const UploadItemInfoRower& info);
  // The own rank of the last fetch: the mark and the time.
  void SetRank();
  void SetRankTime();
  // The page marks: right (rank page) when `isright`, else left (data page).
  void Switch(bool isright);
  // The share: the card captured from the data page, then the share sheet.
  void TakeScreenshot();
  void HideForShare(bool visible);
  void Share_OnComplete();
  // When `filePath` exists, opens the signed-in rower's share folder with the system.
  void Share(const std::string& filePath);
  void Hide();

  void Start() override;
  void OnDestroy() override;

 private:
  void ShowFigures(double time, double distance, double avgSpeed, double strokes, double avgPower,
                   double maxSpeed, double calorie, double strokeRate);
  std::string Today() const;
  bool started_ = false;
  bool evaluationShownBeforeShare_ = false;
};

}  // namespace quorin
