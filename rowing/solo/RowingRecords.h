// Stored rowing records and the free-rowing result: the history row of one rowing record
// (UploadFitItemRower), the hub messages a row publishes by the record's type, and the result
// page of free rowing and rowing classes (FreeRowResultUI), fresh after a ride or showing a
// stored record opened from the history.
//
//   auto* row = UploadFitItemRower::Create(listContent);
//   row->SetRecordContent(info, true);       // a click publishes RowerRecordUIMessage (201, 202)
//   auto* page = FreeRowResultUI::Create(resultPanel);
//   page->InitHandle();                      // stored-record use: shows each record opened
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "results/history/ActivityRecordManager.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

class GameResultShareWith3rdUI;

// Opens a free rowing or rowing class record.
struct RowerRecordUIMessage : HubMessage {
  UploadItemInfoRower data;
};
// Opens a rower-room race record.
struct RowerRoomRecordUIMessage : HubMessage {
  UploadItemInfoRower data;
};

namespace RowingFormat {
// A duration as minutes:seconds.hundredths (minutes not capped at 59).
std::string RowTime(double seconds);
// A start time (ms since 1970) as local "yyyy.MM.dd HH:mm".
std::string RowDate(int64_t startMs);
// Time per 500 m ("m:s") and average speed ("0.0" m/s); "--" without distance or time.
std::string Pace(double seconds, double metres);
std::string AvgSpeed(double seconds, double metres);
// The language text of "January" ... "December" for 1 ... 12, "error" otherwise.
std::string GetMonth(int month);
}  // namespace RowingFormat

class UploadFitItemRower : public engine::Component {
 public:
  static constexpr float kHeight = 120;
  static UploadFitItemRower* Create(engine::GameObject* parent);

  engine::ui::Text *nameTxt = nullptr, *slideTime = nullptr, *dateTime = nullptr;
  engine::ui::Button* jumpBtn = nullptr;
  UploadItemInfoRower data;

  // Fills the row and binds its button to the message of the record's type.
  void SetRecordContent(const UploadItemInfoRower& info, bool isRecord);
};

// The evaluation button of a stored rowing record's page (free rowing and rowing classes,
// rower-room races): `page` is the page's object, `key` the record's key and `isShow` its
// evaluation switch; the app puts the evaluation button on the page and shows it for the record
// (an empty key with no switch hides it). Unset: the page's own plain button.
struct RowingRecordHooks {
  static inline std::function<void(engine::GameObject* page, const std::string& key, std::optional<int> isShow)>
      evaluationButton;
};

class FreeRowResultUI : public engine::Component {
 public:
  static FreeRowResultUI* Create(engine::GameObject* parent);
  // Adds the page's widgets to an existing panel object.
  static FreeRowResultUI* Build(engine::GameObject* go);

  engine::ui::Text* gameNameText = nullptr;
  engine::GameObject *scoreObj = nullptr, *kcalObj = nullptr;
  engine::ui::Text *scoreText = nullptr, *kcalText = nullptr;
  engine::ui::Text *totalTimeText = nullptr, *distanceText = nullptr, *paceText = nullptr,
                   *avgSpeedText = nullptr, *strokeCountText = nullptr, *avgPowerText = nullptr,
                   *maxSpeedText = nullptr, *bottomKcalText = nullptr, *strokeRateText = nullptr;
  bool isGameResult = true;
  // The evaluation entry: shown for a record whose evaluation asks for it.
  engine::ui::Button* evaluationBtn = nullptr;
  bool showEvaluation = false;
  std::string evaluationKey;
  GameResultShareWith3rdUI* shareWith3RdUI = nullptr;
  SubscriptionToken token;

  // What a fresh result reads of the ride that just ended (the app links them).
  struct RideFigures {
    MatchType mode = MatchType::FreeRow;
    std::string className;   // the selected class (rowing classes)
    int totalScore = 0;      // the class's total score
    double ridingTime = 0;   // s
    double distance = 0;     // m, the own boat's accumulated distance
    double avgSpeed = 0;     // m/s
    double strokes = 0, avgPower = 0, maxSpeed = 0, calorie = 0, avgStrokeRate = 0;
  };
  std::function<RideFigures()> rideFigures;

  void InitUI();
  void InitHandle();
  void ShowRecord(const UploadItemInfoRower& info);
  void Hide();

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowFigures(double time, double distance, double avgSpeed, double strokes, double avgPower,
                   double maxSpeed, double calorie, double strokeRate);
};

}  // namespace quorin
