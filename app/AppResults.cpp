#include "app/AppResults.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "net/session/NetworkController.h"

#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultSources.h"
#include "ride/hud/GameUIControl.h"
#include "testing/LocalHttpServer.h"
#include "workouts/model/TrainingMan.h"
#include "testing/RideResultsServer.h"

namespace quorin {

namespace {

// The summary reply's tip for the data page: the speed limit, the server's message and the
// reason the result is not listed (below 1: none).
void FeedSummary(GameResultUI* page, const nlohmann::json& d) {
  if (!page || !page->resultDataUI || !d.is_object()) return;
  bool limit = d.contains("limit") && d["limit"].is_number() && d["limit"].get<double>() > 0;
  std::string msg = d.contains("msg") && d["msg"].is_string() ? d["msg"].get<std::string>() : "";
  int reason = d.contains("notListReason") && d["notListReason"].is_number_integer() ? d["notListReason"].get<int>() : -1;
  page->resultDataUI->SetFinishTipString(limit, msg, reason < 1 ? -1 : reason);
  if (d.contains("key") && d["key"].is_string()) page->SetUploadKey(d["key"].get<std::string>());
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
  GameUIControl::makeResultPage = [](engine::GameObject* go) -> GameResultPage* {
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
  return out;
}

namespace {
std::map<testing::LocalHttpServer*, std::unique_ptr<testing::RideResultsServer>>& StandIns() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<testing::RideResultsServer>> servers;
  return servers;
}
}  // namespace

void RouteResultStandIns(testing::LocalHttpServer& api) {
  StandIns()[&api] = std::make_unique<testing::RideResultsServer>(api);
}

testing::RideResultsServer* ResultStandIns(testing::LocalHttpServer& api) {
  auto it = StandIns().find(&api);
  return it == StandIns().end() ? nullptr : it->second.get();
}

bool LeaveResultPage() {
  GameResultUI* page = CurrentResultPage();
  if (!page || !page->gameObject()->activeInHierarchy()) return false;
  return page->completeBtn->Press();
}

}  // namespace quorin
