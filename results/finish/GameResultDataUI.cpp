/*
 * Fills the finish page's data view and offers profile updates found by the ride. Awake builds the
 * widgets, then Start stores the waiting result replies, runs the FTP check and fills the texts,
 * branching on the match type. Data comes from ResultSources and the static hooks, and most of
 * these may be unset, so nearly each read has a fallback. Replies go through setters into fields
 * that Fill later reads, which is why they must be stored first. The rank and time kept for the
 * ride summary are set both by PrepareResultInfo, ahead of display, and again by Fill. An answer
 * to the FTP dialog can lead on to the heart rate dialog.
 */
#include "results/finish/GameResultDataUI.h"
#include "engine/text/Texts.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "account/api/AccountApi.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "net/api/EventApi.h"
#include "results/finish/ResultLayout.h"
#include "net/http/Telemetry.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "results/finish/ResultMath.h"
#include "results/finish/ResultSources.h"
#include "results/finish/ResultText.h"
#include "results/finish/ResultWidgets.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

// One set of hooks shared by all instances of the page; it is not tied to a page's lifetime, so
// what is installed here stays when a page is destroyed.
GameResultDataUI::Hooks GameResultDataUI::hooks;

namespace {

using M = MatchType;

// Null-tolerant wrapper, so callers can switch a block without checking that it exists. Inside the
// member functions the unqualified two-argument call reaches this helper.
void SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

// Later code writes to the text widgets without null checks, so this must have run before Start,
// Fill or a status method. Parents are made before their children: hiding bestResultGo, for
// instance, also takes its time, icon and record mark out of view.
void GameResultDataUI::Awake() {
  using ResultWidgets::MakeObject;
  using ResultWidgets::MakeText;
  engine::GameObject* go = gameObject();
  gameNameText = MakeText(go, "GameNameText");
  isCountry = MakeObject(go, "IsCountry");
  resultGo = MakeObject(go, "Result");
  resultTimeText = MakeText(resultGo, "ResultTimeText");
  bestResultGo = MakeObject(go, "BestResult");
  bestResultTimeText = MakeText(bestResultGo, "BestResultTimeText");
  bestResultIconText = MakeText(bestResultGo, "BestResultIconText");
  newRecordImage = MakeObject(bestResultGo, "NewRecordImage");
  bestRankGo = MakeObject(go, "BestRank");
  bestRankText = MakeText(bestRankGo, "BestRankText");
  newRankImage = MakeObject(bestRankGo, "NewRankImage");
  integralGo = MakeObject(go, "Integral");
  integralText = MakeText(integralGo, "IntegralText");
  noFinishGo = MakeObject(go, "NoFinish");
  noFinishText = MakeText(noFinishGo, "Text");
  distanceText = MakeText(go, "DistanceText");
  climbText = MakeText(go, "ClimbText");
  tssText = MakeText(go, "TssText");
  kcalText = MakeText(go, "KcalText");
  totalTimeText = MakeText(go, "TotalTimeText");
  wkgText = MakeText(go, "WkgText");
  npText = MakeText(go, "NpText");
  apText = MakeText(go, "ApText");
  ifText = MakeText(go, "IfText");
  // The two marks and the points block start hidden and are turned on by the branches of Fill that
  // have earned them.
  newRecordImage->SetActive(false);
  newRankImage->SetActive(false);
  integralGo->SetActive(false);
  // The layout receives the whole page, so it has to come after every widget has been made.
  ResultLayout::DataPage(*this);
}

// Replies are taken first because Fill reads msg, bestTime, integral and nowScore. The FTP check
// works from the ride samples and does not depend on the texts being filled.
void GameResultDataUI::Start() {
  TakeReplies();
  noFinishText->SetText(Tr("UNFORTUNATELY, YOU DID NOT COMPLETE THE ROUTE."));
  CheckFTP();
  Fill();
}

// Clears the race reply values back to their "none" state; the summary's rankRec and timeRec are
// left as they are.
void GameResultDataUI::OnDestroy() {
  msg.reset();
  integral = -1;
  bestRank = -1;
  bestTime = -1;
}

// All conditions must hold. With a limit of 3600 s and a stored time of 3550 s, a ride of 3500 s
// passes, while 3550 s fails because the last comparison is strict. The server clock is cut to
// whole seconds, so an end of 1000 still passes at 1000999 ms. One power lock is enough to
// withhold the marks.
bool GameResultDataUI::CompetitionMarks(const CompetitionMarkInputs& in, double recordRidingTime) {
  return (!in.speedDeviceUsed || in.speedDeviceAllowed) && recordRidingTime <= in.duration &&
         in.endAtS >= in.serverNowMs / 1000 && in.powerLocks < 1 && recordRidingTime < in.storedScore;
}

// An absent optional leaves the earlier field value alone. The order matters: a score overwrites
// the bestTime of a best reply, and the result pair comes last so that its time replaces the one
// SetScore put in timeRec.
void GameResultDataUI::TakeReplies() {
  if (!hooks.replies) return;
  Replies r = hooks.replies();
  if (r.best) SetBestTime(r.best->first, r.best->second);
  if (r.integral) SetIntegral(*r.integral);
  if (r.msg) SetMsg(*r.msg);
  if (r.score) SetScore(r.score->now, r.score->best, r.score->newRecord);
  if (r.result) SetResultInfo(r.result->first, r.result->second);
}

// Picks the summary's rank and time by mode without touching a widget, so it can run before the
// page is shown. Modes without a branch here, such as the races, keep what TakeReplies stored.
void GameResultDataUI::PrepareResultInfo() {
  TakeReplies();
  auto& src = ResultSources::Get();
  M type = src.matchType ? src.matchType() : M::FreeRide;
  RecordUploadMan* up = src.uploads ? src.uploads() : nullptr;
  if (type == M::Workout || type == M::TeamWorkout || type == M::DateRidingWorkout || type == M::MusicTeam) {
    // Workouts have no ranking, so rank 0 goes with the total riding time.
    SetResultInfo(0, src.totalRidingTime ? src.totalRidingTime() : 0);
  } else if (type == M::FitRoute && nowScore > 0) {
    // An imported route carries -1 as its rank. The nowScore test keeps the initial -1 from being
    // stored as a time.
    SetResultInfo(-1, nowScore);
  } else if (up && (type == M::FreeRide || type == M::MusicFreeRide || (type == M::Relax && up->activityFinish))) {
    // A route ridden to its end with the server's rank: the rider's best on the route, as the
    // page shows it.
    double t = up->recordRidingTime;
    // Without both a recorded time and a server rank the route was not completed in a ranked way,
    // and the stored result info stays untouched.
    if (t <= 0 || up->rank <= 0) return;
    auto stored = hooks.routeRank ? hooks.routeRank() : std::nullopt;
    // With a stored best of rank 5 in 300 s, a ride of 310 s records 5 and 300, and a ride of 290
    // s records 5 and 290. If canRank is false the stored 300 is kept in both cases. With nothing
    // stored, the uploaded rank and this ride's time are used, provided the ride may rank.
    if (stored && stored->first > 0) SetResultInfo(stored->first, t > stored->second || !canRank ? stored->second : t);
    else if (canRank) SetResultInfo(up->rank, t);
  }
}

void GameResultDataUI::SetFinishTipString(bool lim, const std::string& tipMsg, int notListReason) {
  limit = lim;
  finishTipStr = tipMsg;
  notAtListReason = notListReason;
  // This can only switch ranking off: a later call with other arguments does not turn canRank back
  // on.
  if (notListReason == 6 || lim) canRank = false;
}

void GameResultDataUI::SetBestTime(int rank, double time) {
  bestRank = rank;
  bestTime = time;
}

// Shares bestTime with SetBestTime, so whichever runs last wins. Only the time of the summary is
// set; rankRec keeps its value.
void GameResultDataUI::SetScore(double score, double best, bool newRecord) {
  nowScore = score;
  bestTime = best;
  isNewRecord = newRecord;
  timeRec = score;
}

void GameResultDataUI::SetResultInfo(int rank, double time) {
  rankRec = rank;
  timeRec = time;
  auto& src = ResultSources::Get();
  engine::Log::Info("[Result] match type " + std::to_string(static_cast<int>(src.matchType ? src.matchType() : M::FreeRide)) +
                    " rank " + std::to_string(rank) + " time " + ResultText::Format(time, 2));
}

// The first matching reason wins: the limit flag, then reason 6, then the given text, then the
// general message. A custom tip is therefore not shown while either of the first two applies.
void GameResultDataUI::UpdateFinishTip(const std::string& tip) {
  if (limit) noFinishText->SetText(Tr("ResultFinishTipSpeed"));
  else if (notAtListReason == 6) noFinishText->SetText(Tr("ResultFinishTipSpinningBike"));
  else if (!tip.empty()) noFinishText->SetText(tip);
  else noFinishText->SetText(Tr("UNFORTUNATELY, YOU DID NOT COMPLETE THE ROUTE."));
}

// Resets the blocks to a base state with both marks hidden, so a caller that wants a mark must
// turn it on afterwards.
void GameResultDataUI::SetFinishStatus(bool finished) {
  if (finished) {
    // A finished ride still shows the notice when it may not rank, because the notice then carries
    // the reason.
    SetActive(noFinishGo, !canRank);
  } else {
    SetActive(noFinishGo, true);
    engine::Color grey = Util::GetColorFromString("#989DA3");
    for (engine::ui::Text* t : {resultTimeText, bestRankText, bestResultTimeText}) {
      t->SetText("--");
      t->color = grey;
    }
  }
  SetActive(bestResultGo, true);
  SetActive(bestRankGo, true);
  SetActive(newRecordImage, false);
  SetActive(newRankImage, false);
  UpdateFinishTip(finishTipStr);
}

// Shows the ride's own time without calling it incomplete. The stored best is shown when its rank
// is above 0; otherwise both best fields become grey dashes.
void GameResultDataUI::SetOpenRideStatus(double recordRidingTime) {
  SetActive(bestResultGo, true);
  SetActive(bestRankGo, true);
  SetActive(newRecordImage, false);
  SetActive(newRankImage, false);
  resultTimeText->SetText(ResultText::Time(recordRidingTime));
  auto stored = hooks.routeRank ? hooks.routeRank() : std::nullopt;
  engine::Color grey = Util::GetColorFromString("#989DA3");
  if (stored && stored->first > 0) {
    bestResultTimeText->SetText(ResultText::Time(stored->second));
    bestRankText->SetText(std::to_string(stored->first));
  } else {
    for (engine::ui::Text* t : {bestRankText, bestResultTimeText}) {
      t->SetText("--");
      t->color = grey;
    }
  }
  // The notice needs an actual reason here. Calling UpdateFinishTip without one would fall through
  // to its "did not complete" text.
  bool reason = limit || notAtListReason == 6 || !finishTipStr.empty();
  SetActive(noFinishGo, reason);
  if (reason) UpdateFinishTip(finishTipStr);
}

// Sets defaults first, then lets the branch for the match type override them, then writes the
// totals, which do not depend on the outcome. It can be run again, since each run starts from
// fresh texts and colours.
void GameResultDataUI::Fill() {
  auto& src = ResultSources::Get();
  M type = src.matchType ? src.matchType() : M::FreeRide;
  RecordUploadMan* up = src.uploads ? src.uploads() : nullptr;
  const RidingStatusData* stats = src.stats ? src.stats() : nullptr;
  sync_messages::UserInfo user = src.user ? src.user() : sync_messages::UserInfo{};
  float totalRidingTime = src.totalRidingTime ? src.totalRidingTime() : 0;
  bool activityFinish = up && up->activityFinish;
  double recordRidingTime = up ? up->recordRidingTime : 0;
  int uploadRank = up ? up->rank : 0;

  bestResultIconText->SetText(Tr("best results"));
  noFinishText->SetText(Tr("UNFORTUNATELY, YOU DID NOT COMPLETE THE ROUTE."));
  gameNameText->SetText(ResultText::GameName(type));
  // The national badge: races and series races of a national event only.
  SetActive(isCountry, (type == M::Match || type == M::Competition) && hooks.nationalEvent && hooks.nationalEvent());
  // A starting value that several branches replace. An unfinished workout uses the total riding
  // time because it may have no recorded finish time.
  resultTimeText->SetText(ResultText::Time(type == M::Workout && !activityFinish ? totalRidingTime : recordRidingTime));
  // The status methods turn these texts grey for missing values, so white is restored before each
  // fill.
  for (engine::ui::Text* t : {resultTimeText, bestRankText, bestResultTimeText}) t->color = engine::Color::White();

  if (type == M::FreeRide || type == M::MusicFreeRide || (type == M::Relax && activityFinish)) {
    // Both values are needed. A recorded 600 s with rank 0 goes to the open-ride display with 600
    // s; a recorded 0 falls back to the total riding time.
    bool finished = recordRidingTime > 0 && uploadRank > 0;
    // A ride on the open world has no route to complete: it is never told it did not.
    if (finished) SetFinishStatus(true);
    else SetOpenRideStatus(recordRidingTime > 0 ? recordRidingTime : totalRidingTime);
    if (finished) {
      auto stored = hooks.routeRank ? hooks.routeRank() : std::nullopt;
      bool hasStored = stored && stored->first > 0;
      // With a stored best of rank 4 in 600 s, a ride of 620 s shows 600 s and rank 4 without
      // marks. A ride of 580 s moves to the next branch and shows 580 s, the uploaded rank and
      // both marks. A ride that may not rank keeps the stored best however fast it was.
      if (hasStored && (recordRidingTime > stored->second || !canRank)) {
        bestResultTimeText->SetText(ResultText::Time(stored->second));
        bestRankText->SetText(std::to_string(stored->first));
        SetResultInfo(stored->first, stored->second);
      } else if (hasStored) {
        // Reaching this point implies canRank is true, since the condition above has already
        // caught the other case.
        bestResultTimeText->SetText(ResultText::Time(recordRidingTime));
        bestRankText->SetText(std::to_string(uploadRank));
        // SetFinishStatus hid both marks a few steps earlier, so they are switched on here, after
        // that call.
        SetActive(newRecordImage, true);
        SetActive(newRankImage, true);
        SetResultInfo(stored->first, recordRidingTime);
      } else if (canRank) {
        bestResultTimeText->SetText(ResultText::Time(recordRidingTime));
        bestRankText->SetText(std::to_string(uploadRank));
        SetActive(newRecordImage, true);
        SetActive(newRankImage, true);
        SetResultInfo(uploadRank, recordRidingTime);
      } else {
        // The ride may not rank and nothing is stored, so there is no best to show and the result
        // info is left unchanged.
        bestResultTimeText->SetText("--");
        bestRankText->SetText("--");
      }
    }
  } else if (type == M::Workout || type == M::TeamWorkout || type == M::DateRidingWorkout || type == M::MusicTeam) {
    SetActive(resultGo, true);
    SetActive(bestResultGo, false);
    SetActive(bestRankGo, false);
    SetActive(noFinishGo, false);
    SetActive(newRecordImage, false);
    resultTimeText->SetText(ResultText::Time(totalRidingTime));
    SetResultInfo(0, totalRidingTime);
  } else if (type == M::Relax) {
    // A finished Relax ride was taken by the first branch, so what arrives here is unfinished.
    SetFinishStatus(false);
  } else if (type == M::Match || type == M::DateRidingMatch) {
    // The race result block: the server's best time and rank of the race.
    SetActive(bestResultGo, true);
    // A server message takes precedence over the not-finished text, even when bestTime is
    // negative. A bestTime below 0 is the initial value and means no finish time arrived.
    if (msg) {
      SetActive(noFinishGo, true);
      noFinishText->SetText(*msg);
    } else if (bestTime < 0) {
      SetActive(noFinishGo, true);
      noFinishText->SetText(Tr("Unfortunately, you didn't finish the game"));
    } else {
      SetActive(noFinishGo, false);
    }
    std::optional<std::pair<std::string, double>> row;
    // A set hook is the sole source: if it returns nothing, the event replies are not consulted as
    // a second choice.
    if (hooks.raceRank) row = hooks.raceRank();
    else if (auto& self = EventApi::raceData.selfRankInfo) row = std::make_pair(std::to_string(self->rank), self->secs);
    if (row) {
      SetActive(bestRankGo, true);
      // With a row in the rank list, the server's time for the race replaces the recorded time
      // written above.
      resultTimeText->SetText(ResultText::Time(bestTime));
      bestResultTimeText->SetText(ResultText::Time(row->second));
      bestRankText->SetText(row->first);
    } else {
      bestResultTimeText->SetText("--");
      bestResultIconText->SetText(Tr("No."));
      SetActive(bestRankGo, false);
    }
    SetResultInfo(bestRank, bestTime);
    integralText->SetText("+" + std::to_string(integral));
    // The text is written even when integral is still -1, but the block shows only for points
    // above 0.
    SetActive(integralGo, integral > 0);
  } else if (type == M::Competition) {
    if (activityFinish) {
      resultTimeText->SetText(ResultText::Time(recordRidingTime));
      if (msg) {
        SetActive(noFinishGo, true);
        noFinishText->SetText(*msg);
      } else {
        SetActive(noFinishGo, false);
      }
    } else {
      resultTimeText->SetText("--");
      SetActive(noFinishGo, true);
      noFinishText->SetText(Tr("Unfortunately, you didn't finish the game"));
    }
    // A rank below 1, such as the initial -1, reads as dashes.
    bestRankText->SetText(bestRank >= 1 ? std::to_string(bestRank) : "--");
    bestResultTimeText->SetText(ResultText::Time(bestTime));
    integralText->SetText("+" + std::to_string(integral));
    SetActive(integralGo, activityFinish && integral > 0);
    SetActive(bestResultGo, true);
    // The hook is asked only for a finished race. Without inputs both becomes false, which also
    // clears marks left by an earlier fill.
    auto marks = activityFinish && hooks.competitionMarks ? hooks.competitionMarks() : std::nullopt;
    bool both = marks && CompetitionMarks(*marks, recordRidingTime);
    SetActive(newRecordImage, both);
    SetActive(newRankImage, both);
  } else if (type == M::FitRoute) {
    if (activityFinish) {
      SetActive(bestResultGo, true);
      SetActive(integralGo, false);
      SetActive(bestRankGo, false);
      // Imported routes take both times from SetScore, not from the upload record, and have no
      // rank or points to show.
      resultTimeText->SetText(ResultText::Time(nowScore));
      bestResultTimeText->SetText(ResultText::Time(bestTime));
      SetActive(newRecordImage, isNewRecord);
      SetActive(noFinishGo, false);
      SetActive(newRankImage, false);
    } else {
      resultTimeText->SetText("--");
      bestResultTimeText->SetText("--");
      SetActive(noFinishGo, true);
      noFinishText->SetText(Tr("很遗憾，您没有完成模拟路线"));
      SetActive(bestResultGo, true);
      SetActive(bestRankGo, false);
      SetActive(integralGo, false);
      SetActive(newRecordImage, false);
    }
    // Stored for finished and unfinished routes alike; without a score the time is the initial -1.
    SetResultInfo(-1, nowScore);
  }

  // Totals. IF without an FTP and W/kg without a weight read "--".
  float distance = src.distance ? src.distance() : 0;
  float np = src.np ? src.np() : 0;
  float avgPower = stats ? const_cast<RidingStatusData*>(stats)->AvgPower(false) : 0;
  distanceText->SetText(ResultText::Format(distance / 1000.0, 1));
  ifText->SetText(ResultText::Ratio(np, user.FTP, 2));
  climbText->SetText(ResultText::Format(stats ? stats->totalElevation : 0, 1));
  tssText->SetText(up && up->ridingRecord ? ResultText::Format(up->ridingRecord->TSS, 2) : "0.0");
  kcalText->SetText(ResultText::Format(stats ? stats->calorie : 0, 1));
  totalTimeText->SetText(Util::SecondToStringWithFormat(totalRidingTime, "m:s:c"));
  wkgText->SetText(ResultText::Ratio(avgPower, user.weight, 1));
  npText->SetText(ResultText::Format(stats ? stats->NP : 0, 1));
  apText->SetText(ResultText::Format(avgPower, 1));
  // Must follow the ride's own totals, because it overwrites them when a saved race summary
  // matches. The total riding time has no counterpart there and stays.
  if (type == M::Match || type == M::DateRidingMatch) UpdateUIWithMatchResult();
  // Comes last, once the branches have decided which blocks are visible.
  ResultLayout::ResultBlocks(*this);
}

// Replaces the ride's totals with the saved race values, or leaves them standing if there is no
// usable summary.
void GameResultDataUI::UpdateUIWithMatchResult() {
  auto& src = ResultSources::Get();
  M type = src.matchType ? src.matchType() : M::FreeRide;
  auto* gc = GameController::manager;
  // Races identify themselves by the selected event, the other race mode by its room. The id stays
  // -1 when neither is available.
  int64_t eid = -1;
  if (gc && type == M::Match && gc->rideSelections.event) eid = gc->rideSelections.event->eid;
  if (gc && type != M::Match && gc->rideSelections.roomDetail) eid = gc->rideSelections.roomDetail->eid;
  auto& store = engine::KeyValueStore::Get();
  std::string text = store.GetString("matchResultData", "");
  // Text and index are a pair, so both keys are deleted together; a leftover index could otherwise
  // be matched with a later text.
  if (text.empty() || store.GetInt("curMatchResultIndex", -1) != eid) {
    store.DeleteKey("matchResultData");
    store.DeleteKey("curMatchResultIndex");
    return;
  }
  // The last argument turns exceptions off: bad text gives a discarded value, which fails the
  // object test below. In that case the saved keys remain in the store.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    engine::Log::Warning("[Result] the saved race summary is unreadable; the ride's own totals stay");
    return;
  }
  // A missing or non-numeric field counts as 0, and that 0 still replaces the ride's own total.
  auto num = [&j](const char* key) { return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0; };
  sync_messages::UserInfo user = src.user ? src.user() : sync_messages::UserInfo{};
  distanceText->SetText(ResultText::Format(num("distance") / 1000, 1));
  // The summary supplies the power, but the ratios use the FTP and weight of the current profile.
  ifText->SetText(ResultText::Ratio(num("np"), user.FTP, 2));
  climbText->SetText(ResultText::Format(num("climb"), 1));
  tssText->SetText(ResultText::Format(num("tss"), 2));
  kcalText->SetText(ResultText::Format(num("cal"), 1));
  wkgText->SetText(ResultText::Ratio(num("avgPower"), user.weight, 1));
  npText->SetText(ResultText::Format(num("np"), 1));
  apText->SetText(ResultText::Format(num("avgPower"), 1));
}

void GameResultDataUI::CheckFTP() {
  auto& src = ResultSources::Get();
  M type = src.matchType ? src.matchType() : M::FreeRide;
  const RidingStatusData* stats = src.stats ? src.stats() : nullptr;
  // Both checks below dereference the samples, so without them no offer is made.
  if (!stats) return;
  if (type == M::Workout || type == M::TeamWorkout || type == M::DateRidingWorkout) {
    // An FTP test decides the matter alone: the function returns even when the test gave 0, so the
    // normal check does not add a second offer.
    if (auto id = hooks.ftpTestWorkout ? hooks.ftpTestWorkout() : std::nullopt) {
      RecordUploadMan* up = src.uploads ? src.uploads() : nullptr;
      // The cast drops the fraction, so 251.9 is offered as 251.
      int ftp = static_cast<int>(BasicData::GetFTPById(*id, *stats, up && up->activityFinish));
      // Set before the offer because the heart rate check reads it once the dialog is answered.
      ftpTestId_ = *id;
      if (ftp != 0) OfferFTP(ftp);
      return;
    }
  }
  float userFtp = src.user ? src.user().FTP : 0;
  BasicData::UpdateFTPWithNormalMode(*stats, userFtp, [this](int ftp) { OfferFTP(ftp); });
}

// The flag chooses between the two alerts; when the chosen one is not there, the text goes to the
// log instead.
void GameResultDataUI::Toast(const std::string& text, bool fullScreen) {
  auto* gc = GameController::manager;
  WarningAlert* alert = gc ? (fullScreen ? gc->fullScreenWarningAlert : gc->topWarningAlert) : nullptr;
  if (alert) alert->Show(text);
  else engine::Log::Warning("[Result] " + text);
}

// The value is recorded before any check, so offeredFtp is set even when no dialog can be shown or
// the value is out of bounds.
void GameResultDataUI::OfferFTP(int ftp) {
  offeredFtp = ftp;
  auto* gc = GameController::manager;
  InfoConfirmAlert* alert = gc ? gc->infoConfirmAlert : nullptr;
  if (!alert) return;
  // The dialog can outlive the page. The callbacks hold this handle and test it before using the
  // page's members.
  auto alive = gameObject()->Handle();
  // Shared by the invalid-value, accept and decline paths, so the heart rate question follows the
  // FTP answer and the two dialogs do not compete for the same alert.
  auto hr = [this, alive] {
    if (!alive.expired()) CheckThresholdHeartRate();
  };
  // Both bounds are themselves valid values.
  if (ftp < BasicData::minFTP || ftp > BasicData::maxFTP) {
    alert->ShowWithText("Tips", Tr("UpdateFTPDescInvalid"), hr, {}, Tr("OK"), "NO",
                        ConfirmAlertType::Single);
    return;
  }
  auto& src = ResultSources::Get();
  M type = src.matchType ? src.matchType() : M::FreeRide;
  std::string text = type == M::Workout
                         ? Tr("Your new FTP is {0} w, do you want to update", ftp)
                         : Tr("During this ride, it was detected that your FTP has increased to {0} watts. Do you want to update", ftp);
  alert->ShowWithText(
      "Tips", text,
      [this, alive, ftp, hr] {
        if (alive.expired()) return;
        auto& s = ResultSources::Get();
        // An unset online source counts as connected. When offline, the update is dropped and the
        // heart rate question is skipped too.
        if (s.online && !s.online()) {
          Toast(Tr("Your network connection failed to update"), false);
          return;
        }
        // An offer of 250 is sent as {"FTP":250}.
        std::string body = nlohmann::json{{"FTP", ftp}}.dump();
        if (hooks.sendAttrInfo) hooks.sendAttrInfo(body);
        else AccountApi::SendAttrInfo(body, {}, {});
        hr();
      },
      [hr] {
        hr();
        Telemetry::SentRidingSettingClickMsg("GameResulDatatUI", "CancelUpdateFTP", "", "");
      },
      Tr("Upgrade Immediately"), Tr("Don't update"), ConfirmAlertType::Double, 20, 160,
      engine::ui::TextAnchor::MiddleCenter);
}

// Continues the FTP dialog for one particular test id, ridden as a plain workout; other rides end
// here silently.
void GameResultDataUI::CheckThresholdHeartRate() {
  auto& src = ResultSources::Get();
  M type = src.matchType ? src.matchType() : M::FreeRide;
  if (type != M::Workout || ftpTestId_ != 35285) return;
  // The fraction is dropped, so 165.8 becomes 165, and an unset hook gives 0.
  int hr = static_cast<int>(hooks.testHeartRate ? hooks.testHeartRate() : 0);
  // An out-of-range value ends without a dialog, unlike the FTP case, and offeredHeartRate is not
  // changed.
  if (hr < BasicData::minHeartRate || hr > BasicData::maxLTHR) return;
  offeredHeartRate = hr;
  auto* gc = GameController::manager;
  InfoConfirmAlert* alert = gc ? gc->infoConfirmAlert : nullptr;
  if (!alert) return;
  auto alive = gameObject()->Handle();
  alert->ShowWithText(
      "Tips",
      Tr("After the test, the threshold heart rate data of your test is {0},  do you want to update and apply this threshold heart rate data", hr),
      [this, alive, hr] {
        if (alive.expired()) return;
        auto& s = ResultSources::Get();
        if (s.online && !s.online()) {
          Toast(Tr("Your network connection failed to update"), true);
          return;
        }
        // The mode and the value travel in one request, so they are submitted together.
        std::string body = nlohmann::json{{"mhr_mode", 1}, {"LTHR", hr}}.dump();
        if (hooks.sendAttrInfo) hooks.sendAttrInfo(body);
        else AccountApi::SendAttrInfo(body, {}, {});
      },
      {}, Tr("Upgrade Immediately"), Tr("Don't update"));
}

}  // namespace quorin
