/*
 * Turns rowing figures into text, fills history rows with them, and shows one result page for
 * either a ride that just ended or a stored record. A click on a row publishes its record on the
 * hub, and a page prepared with InitHandle listens for the message used by types 201 and 202. A
 * page still marked as a game result fills itself in Start from the linked ride figures instead.
 * Both routes choose between score and calories and then meet in ShowFigures, which keeps the
 * number formats the same. InitHandle must run before Start, or the fresh-ride figures are filled
 * in as well.
 */
#include "rowing/solo/RowingRecords.h"

#include <cstdio>
#include <ctime>
#include <numeric>

#include "engine/text/Texts.h"
#include "foundation/UtilText.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/HistoryKit.h"
#include "shell/I18N.h"

namespace quorin {
namespace {

using HistoryKit::Fixed;


}  // namespace

namespace RowingFormat {

std::string RowTime(double seconds) { return Util::SecondToStringWithFormat(seconds, "m:s:c"); }

std::string RowDate(int64_t startMs) {
  std::time_t t = static_cast<std::time_t>(startMs / 1000);
  std::tm local{};
  // Converts into the caller's own struct, in the device's time zone, so one record can read
  // differently after a change of zone.
  localtime_r(&t, &local);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d.%02d.%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return buf;
}

std::string Pace(double seconds, double metres) {
  if (seconds <= 0 || metres <= 0) return "--";
  // Seconds per kilometre, halved to give 500 m: 900 s over 3000 m is 300 s per km, so 150 s,
  // shown as "02:30".
  return Util::SecondToStringWithFormat(seconds / (metres / 1000.0) * 0.5, "m:s");
}

std::string AvgSpeed(double seconds, double metres) {
  if (seconds <= 0 || metres <= 0) return "--";
  return Fixed(metres / seconds, 1);
}

std::string GetMonth(int month) {
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return "error";
  // The English month name is itself the lookup key for the translated text.
  return Tr(names[month - 1]);
}

}  // namespace RowingFormat

UploadFitItemRower* UploadFitItemRower::Create(engine::GameObject* parent) {
  using namespace HistoryKit;
  auto go = Group(parent, "UploadFitItemRower", {0, 0}, {1200, kHeight});
  auto* row = go->AddComponent<UploadFitItemRower>();
  // The row's tap area is the whole row, drawn under its texts.
  row->jumpBtn = Press(go, "jumpBtn", {0, 0}, {1200, kHeight});
  row->nameTxt = Label(go, "nameTxt", {-400, 20}, {400, 40});
  row->slideTime = Label(go, "slideTime", {200, 20});
  row->dateTime = Label(go, "dateTime", {-400, -30}, {300, 40});
  return row;
}

void UploadFitItemRower::SetRecordContent(const UploadItemInfoRower& info, bool /*isRecord*/) {
  // The row keeps its own copy because the click handler reads it long after this call has
  // returned.
  data = info;
  nameTxt->text = info.name;
  slideTime->text = RowingFormat::RowTime(info.time);
  dateTime->text = RowingFormat::RowDate(info.startTime);
  // A row can be filled again with another record; without this, one click would publish once for
  // each earlier fill.
  jumpBtn->onClick.RemoveAllListeners();
  jumpBtn->onClick.AddListener([this] {
    MessageHub* hub = HistoryKit::Hub();
    if (!hub) return;
    // These two types open FreeRowResultUI through its subscription; all other types are published
    // as room race records.
    if (data.type == 201 || data.type == 202) {
      RowerRecordUIMessage m;
      m.sender = this;
      m.data = data;
      hub->Publish(m);
    } else {
      RowerRoomRecordUIMessage m;
      m.sender = this;
      m.data = data;
      hub->Publish(m);
    }
  });
}

FreeRowResultUI* FreeRowResultUI::Create(engine::GameObject* parent) {
  auto go = HistoryKit::Group(parent, "FreeRowResultUI", {0, 0}, {1920, 1080});
  return Build(go);
}

FreeRowResultUI* FreeRowResultUI::Build(engine::GameObject* go) {
  using namespace HistoryKit;
  auto* p = go->AddComponent<FreeRowResultUI>();
  p->gameNameText = Label(go, "gameNameText", {0, 400}, {800, 60});
  // The score and calorie groups stand at the same spot, so whoever fills the page must activate
  // one and deactivate the other.
  p->scoreObj = Group(go, "scoreObj", {0, 300});
  p->scoreText = Label(p->scoreObj, "scoreText");
  p->kcalObj = Group(go, "kcalObj", {0, 300});
  p->kcalText = Label(p->kcalObj, "kcalText");
  p->totalTimeText = Label(go, "totalTimeText", {-500, 150});
  p->distanceText = Label(go, "distanceText", {-250, 150});
  p->paceText = Label(go, "paceText", {0, 150});
  p->avgSpeedText = Label(go, "avgSpeedText", {250, 150});
  p->strokeCountText = Label(go, "strokeCountText", {500, 150});
  p->avgPowerText = Label(go, "avgPowerText", {-500, 0});
  p->maxSpeedText = Label(go, "maxSpeedText", {-250, 0});
  p->bottomKcalText = Label(go, "bottomKcalText", {0, 0});
  p->strokeRateText = Label(go, "strokeRateText", {250, 0});
  p->evaluationBtn = Press(go, "evaluationBtn", {600, -400}, {200, 60}, "Evaluation");
  p->evaluationBtn->gameObject()->SetActive(false);
  return p;
}

void FreeRowResultUI::OnEnable() {
  if (shareWith3RdUI) shareWith3RdUI->gameObject()->SetActive(true);
}

void FreeRowResultUI::Start() {
  if (isGameResult) InitUI();
}

void FreeRowResultUI::OnDestroy() {
  // The subscribed handler captures this page, so it must not outlive it.
  if (MessageHub* hub = HistoryKit::Hub()) hub->Unsubscribe(token);
  token = {};
}

void FreeRowResultUI::InitUI() {
  // With no provider linked the page shows a free row with zero figures, and pace and speed read
  // "--".
  RideFigures f = rideFigures ? rideFigures() : RideFigures{};
  if (f.mode == MatchType::RowMusicWorkout) {
    scoreObj->SetActive(true);
    kcalObj->SetActive(false);
    scoreText->text = std::to_string(f.totalScore);
    gameNameText->text = Tr("End training") + "(" + f.className + ")";
  } else {
    gameNameText->text = Tr("End training (free stroke)");
    kcalObj->SetActive(true);
    scoreObj->SetActive(false);
    kcalText->text = Fixed(f.calorie, 1);
  }
  ShowFigures(f.ridingTime, f.distance, f.avgSpeed, f.strokes, f.avgPower, f.maxSpeed, f.calorie, f.avgStrokeRate);
}

// Switches the page to stored-record use. Clearing isGameResult stops Start from filling in a
// fresh ride and lets Hide reach the evaluation hook. Without a hub these settings still apply,
// but no record message arrives.
void FreeRowResultUI::InitHandle() {
  isGameResult = false;
  evaluationBtn->gameObject()->SetActive(false);
  showEvaluation = false;
  if (shareWith3RdUI) shareWith3RdUI->gameObject()->SetActive(false);
  MessageHub* hub = HistoryKit::Hub();
  if (!hub) return;
  // Dropping the old token first leaves a single subscription when this is called again.
  hub->Unsubscribe(token);
  token = hub->Subscribe<RowerRecordUIMessage>([this](const RowerRecordUIMessage& m) { ShowRecord(m.data); });
}

void FreeRowResultUI::ShowRecord(const UploadItemInfoRower& info) {
  // Hide deactivates the page but keeps the subscription, so a later record message lands here and
  // brings the page back.
  gameObject()->SetActive(true);
  if (shareWith3RdUI) {
    shareWith3RdUI->SetUploadKey(info.key);
    shareWith3RdUI->Show(false, MatchType::FreeRow);
  }
  if (info.type == 202) {
    scoreObj->SetActive(true);
    kcalObj->SetActive(false);
    // A class's total is the sum of its scores, for example 10 + 25 + 7 = 42, and 0 when there are
    // none.
    scoreText->text = std::to_string(std::accumulate(info.scores.begin(), info.scores.end(), 0));
  } else {
    kcalObj->SetActive(true);
    scoreObj->SetActive(false);
    kcalText->text = Fixed(info.calorie, 1);
  }
  gameNameText->text = "";
  // The stored average speed is the distance over the time.
  const double speed = info.time > 0 ? info.distance / info.time : 0;
  ShowFigures(info.time, info.distance, speed, info.totalStroke, info.avgPower, info.maxSpeed, info.calorie,
              info.avgStroke);
  // An unset switch counts the same as any value other than 1: no evaluation.
  showEvaluation = info.evaluation && *info.evaluation == 1;
  evaluationKey = showEvaluation ? info.key : "";
  // A linked hook takes over from the plain button, which stays hidden so that two never show. The
  // hook is called for every record, even one without evaluation, so the app can update what the
  // previous record left.
  if (RowingRecordHooks::evaluationButton) {
    evaluationBtn->gameObject()->SetActive(false);
    RowingRecordHooks::evaluationButton(gameObject(), info.key, info.evaluation);
  } else {
    evaluationBtn->gameObject()->SetActive(showEvaluation);
  }
}

void FreeRowResultUI::ShowFigures(double time, double distance, double avgSpeed, double strokes, double avgPower,
                                  double maxSpeed, double calorie, double strokeRate) {
  totalTimeText->text = Util::SecondToStringWithFormat(time, "h:m:s");
  distanceText->text = Fixed(distance / 1000.0, 1);
  paceText->text = RowingFormat::Pace(time, distance);
  // Uses the same condition as Pace, so both fields fall back to "--" together.
  avgSpeedText->text = time > 0 && distance > 0 ? Fixed(avgSpeed, 1) : "--";
  strokeCountText->text = Fixed(strokes, 0);
  avgPowerText->text = Fixed(avgPower, 0);
  maxSpeedText->text = Fixed(maxSpeed, 1);
  bottomKcalText->text = Fixed(calorie, 1);
  strokeRateText->text = Fixed(strokeRate, 0);
}

void FreeRowResultUI::Hide() {
  evaluationBtn->gameObject()->SetActive(false);
  // The empty key and unset switch tell the app to hide its button; a fresh result page never
  // asked for one through ShowRecord, so it is skipped.
  if (RowingRecordHooks::evaluationButton && !isGameResult) RowingRecordHooks::evaluationButton(gameObject(), "", std::nullopt);
  showEvaluation = false;
  if (shareWith3RdUI) shareWith3RdUI->gameObject()->SetActive(false);
  gameObject()->SetActive(false);
}

}  // namespace quorin
