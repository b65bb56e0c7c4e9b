#include "app/AppResults.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "events/raceday/MatchRankMan.h"
#include "events/store/EventManager.h"
#include "net/api/EventApi.h"
#include "net/api/ResultApi.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"

#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultSources.h"
#include "devices/control/LimitChecker.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "series/SeriesManager.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"
#include "settings/MediaVolumes.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {

namespace {

// A free-ride reply's tip for the data page: the speed limit, the server's message and the
// reason the result is not listed (below 1: none; missing members read as none). With
// `onlyWhenGiven`, a reply that holds none of the three leaves the tip as an earlier reply set
// it (the summary follows the line's rank reply, which is the one that carries it).
void FeedTip(GameResultUI* page, const nlohmann::json& d, bool onlyWhenGiven) {
  if (!page || !page->resultDataUI || !d.is_object()) return;
  if (onlyWhenGiven && !d.contains("limit") && !d.contains("msg") && !d.contains("notListReason")) return;
  bool limit = d.contains("limit") && d["limit"].is_number() && d["limit"].get<double>() > 0;
  std::string msg = d.contains("msg") && d["msg"].is_string() ? d["msg"].get<std::string>() : "";
  int reason = d.contains("notListReason") && d["notListReason"].is_number_integer() ? d["notListReason"].get<int>() : -1;
  page->resultDataUI->SetFinishTipString(limit, msg, reason < 1 ? -1 : reason);
}

// The summary reply: the tip, and the uploaded record's key.
void FeedSummary(GameResultUI* page, const nlohmann::json& d) {
  if (!page || !d.is_object()) return;
  FeedTip(page, d, true);
  if (d.contains("key") && d["key"].is_string()) page->SetUploadKey(d["key"].get<std::string>());
}

// What the result replies of this ride left: the race and series race replies (their best
// rank and time, points, own rank and time), the server's message and the imported route's
// times. The values are the reply store's; InstallAppResults clears them for each ride.
GameResultDataUI::Replies RideReplies() {
  GameResultDataUI::Replies r;
  auto& store = EventApi::raceData;
  auto& page = ResultApi::finishPage;
  MatchType t = GameController::manager ? GameController::manager->CurMatchType() : MatchType::FreeRide;
  bool race = t == MatchType::Match || t == MatchType::DateRidingMatch || t == MatchType::Competition;
  if (race) {
    // A race reply sets the best rank to -1 (series races: the leg's best); 0 is "no reply yet".
    if (store.bestRank != 0) r.best = std::make_pair(static_cast<int>(store.bestRank), store.bestScore);
    if (store.integral >= 0) r.integral = static_cast<int>(store.integral);
    if (store.resultInfo.first >= 0) r.result = std::make_pair(static_cast<int>(store.resultInfo.first), store.resultInfo.second);
  }
  if (!page.message.empty()) r.msg = page.message;
  if (t == MatchType::FitRoute && page.hasScore)
    r.score = GameResultDataUI::Replies::Score{page.nowTime, page.maxTime, page.isNewRecord};
  return r;
}

// The reply store's result-page values back to "no reply" for a new ride.
void ClearRideReplies() {
  auto& store = EventApi::raceData;
  store.integral = -1;
  store.resultInfo = {-1, -1};
  store.bestRank = 0;
  store.bestScore = 0;
  ResultApi::finishPage = {};
}

}  // namespace

GameResultUI* CurrentResultPage() {
  auto* ui = GameUIControl::instance;
  return ui ? dynamic_cast<GameResultUI*>(ui->gameResultUI) : nullptr;
}

void InstallAppResults() {
  // The FTP tests of the workout library: the data page derives the FTP of the selected test.
  GameResultDataUI::hooks.ftpTestWorkout = []() -> std::optional<int> {
    auto* tm = TrainingMan::Instance();
    if (!tm || !tm->selectedNormalWorkout || !tm->selectedNormalWorkout->isFTP || tm->skipedTraining) return std::nullopt;
    return tm->selectedNormalWorkout->id;
  };
  GameResultDataUI::hooks.testHeartRate = [] {
    auto* tm = TrainingMan::Instance();
    return tm ? tm->avgHeartRateForTest : 0.0f;
  };
  GameResultDataUI::hooks.replies = RideReplies;
  // The route rank reply's finish tip goes to the page of the ride being finished, when it is up.
  EventApi::eventHooks.setFinishTip = [](bool limit, const std::string& msg, int64_t reason) {
    GameResultUI* page = CurrentResultPage();
    if (!page || !page->resultDataUI) return;
    page->resultDataUI->SetFinishTipString(limit, msg, reason < 1 ? -1 : static_cast<int>(reason));
  };
  // A series race's marks: the leg's limits and the rider's stored time from the series store,
  // the ride's speed device and power locks, the server's clock.
  GameResultDataUI::hooks.competitionMarks = []() -> std::optional<GameResultDataUI::CompetitionMarkInputs> {
    SeriesManager* sm = SeriesManager::Instance();
    auto* gc = GameController::manager;
    if (!sm || !sm->selectedSeriesEventInfo || !gc) return std::nullopt;
    const api::SeriesEventInfo& leg = *sm->selectedSeriesEventInfo;
    GameResultDataUI::CompetitionMarkInputs in;
    in.speedDeviceUsed = gc->connectedSpeedDev;
    in.speedDeviceAllowed = leg.allow_speed_device;
    in.duration = static_cast<double>(leg.duration);
    in.endAtS = leg.end_at;
    auto* net = NetworkController::manager;
    in.serverNowMs = net ? net->GetServerTime() : NetManager::GetTime();
    BikeManager* bm = BikeManager::manager;
    in.powerLocks = bm && bm->limitChecker ? bm->limitChecker->lockNumbersCount : 0;
    in.storedScore = leg.score;
    return in;
  };
  // The race's own row and rank come from the race's rank store.
  GameResultDataUI::hooks.raceRank = []() -> std::optional<std::pair<std::string, double>> {
    MatchRankMan* ranks = MatchRankMan::Instance();
    if (!ranks || !ranks->selfRankInfo) return std::nullopt;
    return std::make_pair(ranks->GetRank(), ranks->selfRankInfo->secs);
  };
  GameResultDataUI::hooks.nationalEvent = [] {
    auto* gc = GameController::manager;
    if (!gc || gc->CurMatchType() != MatchType::Match) return false;  // no series event record here
    EventManager* em = EventManager::Instance();
    return em && em->selectedInfo && em->selectedInfo->is_country == 1;
  };
  // The finish page silences the ride: every sound paused, the road loop stopped and the voice
  // chat's playback at 0; both come back when the page goes with the ride scene.
  GameResultUI::hooks.sound = [](bool on) {
    static int voiceBefore = -1;
    if (StaticSoundMan::instance) {
      StaticSoundMan::instance->SetMasterVolume(on ? 0.0f : -80.0f);
      // The finish page stops the road loop.
      if (!on) StaticSoundMan::instance->PlayRoadBg(false);
    }
    if (!on) {
      if (voiceBefore < 0) voiceBefore = VoiceManager::SpeakerLevel();
      VoiceManager::SetSpeakerLevel(0);
    } else if (voiceBefore >= 0) {
      VoiceManager::SetSpeakerLevel(voiceBefore);
      voiceBefore = -1;
    }
  };
  // The course evaluation entry's pattern request is the evaluation manager's (the social
  // composition installs it with the manager's set-up).
  GameUIControl::makeResultPage = [](engine::GameObject* go) -> GameResultPage* {
    ClearRideReplies();
    go->SetActive(false);
    auto* page = go->AddComponent<GameResultUI>();
    page->Build();
    // The ride's record upload feeds the page as its replies arrive.
    auto& src = ResultSources::Get();
    if (RecordUploadMan* up = src.uploads ? src.uploads() : nullptr) {
      auto previous = up->hooks.onSummaryAccepted;
      auto handle = go->Handle();
      up->hooks.onSummaryAccepted = [previous, handle, page](const nlohmann::json& d) {
        if (previous) previous(d);
        if (!handle.expired()) FeedSummary(page, d);
      };
      // A free ride's rank reply carries the tip too (the rank stays the manager's).
      auto previousRank = up->hooks.onRankAccepted;
      up->hooks.onRankAccepted = [previousRank, handle, page](const nlohmann::json& d) {
        if (previousRank) previousRank(d);
        if (!handle.expired()) FeedTip(page, d, false);
      };
      // The summary carries the result info the page holds once the replies before it arrived.
      up->hooks.resultRank = [handle, page]() -> std::optional<RidingRecord::Inputs::ResultRank> {
        if (handle.expired() || !page->resultDataUI) return std::nullopt;
        GameResultDataUI* d = page->resultDataUI;
        d->PrepareResultInfo();
        if (d->rankRec <= 0 && d->timeRec <= 0) return std::nullopt;
        return RidingRecord::Inputs::ResultRank{d->rankRec, d->timeRec, d->integral};
      };
    }
    // The outside-platform bar reads the rider's riding profile (its Strava link and automatic
    // upload): read it again for each ride, the rider may have changed it since.
    if (auto* net = NetworkController::manager) net->GetUserProfile();
    return page;
  };
}

std::map<std::string, std::string> ResultPageTexts() {
  std::map<std::string, std::string> out;
  GameResultUI* page = CurrentResultPage();
  if (!page || !page->resultDataUI) return out;
  GameResultDataUI* d = page->resultDataUI;
  for (engine::ui::Text* t : {d->gameNameText, d->resultTimeText, d->ifText, d->bestResultTimeText, d->bestRankText,
                              d->distanceText, d->climbText, d->tssText, d->kcalText, d->totalTimeText, d->wkgText,
                              d->npText, d->apText, page->electricEnergyText, page->unusedElectricEnergyText})
    if (t) out[t->gameObject()->name()] = t->text;
  // The tip under the figures, when the page shows one.
  if (d->noFinishText && d->noFinishText->gameObject()->activeInHierarchy()) out["FinishTip"] = d->noFinishText->text;
  return out;
}

bool LeaveResultPage() {
  GameResultUI* page = CurrentResultPage();
  if (!page || !page->gameObject()->activeInHierarchy()) return false;
  return page->completeBtn->Press();
}

}  // namespace quorin
