#include "results/history/ResultDataUIForRec.h"

#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"

namespace quorin {

namespace {
using HistoryKit::Fixed;
std::string Clock(double s) { return Util::SecondToStringWithFormat(s, "m:s:c"); }
std::string AtLeastOne(int v) { return v < 1 ? "--" : std::to_string(v); }
}  // namespace

void ResultDataUIForRec::Build() {
  using namespace HistoryKit;
  engine::GameObject* go = gameObject();
  gameNameText = Label(go, "gameNameText", {0, 200});
  resultGo = Group(go, "resultGo", {0, 150});
  resultTimeText = Label(resultGo, "resultTimeText");
  ifText = Label(go, "ifText", {-200, 100});
  bestResultGo = Group(go, "bestResultGo", {0, 100});
  bestResultTimeText = Label(bestResultGo, "bestResultTimeText");
  bestRankGo = Group(go, "bestRankGo", {200, 100});
  bestRankText = Label(bestRankGo, "bestRankText");
  integralText = Label(go, "integralText", {0, 50});
  distanceText = Label(go, "distanceText", {-200, 0});
  climbText = Label(go, "climbText", {0, 0});
  tssText = Label(go, "tssText", {200, 0});
  kcalText = Label(go, "kcalText", {-200, -50});
  totalTimeText = Label(go, "totalTimeText", {0, -50});
  wkgText = Label(go, "wkgText", {200, -50});
  npText = Label(go, "npText", {-200, -100});
  apText = Label(go, "apText", {0, -100});
  iscountry = Group(go, "iscountry", {300, 200}, {40, 40});
}

void ResultDataUIForRec::ShowRecordData(const RecordDetailInfo& d) {
  using M = MatchType;
  auto is = [&](M m) { return ActivityRecordManager::IsOfMode(d.Type, m); };
  gameObject()->SetActive(true);
  gameNameText->text = d.Name;
  if (iscountry) iscountry->SetActive(d.isCountry == 1);
  resultTimeText->text = d.Score > 0 ? Clock(d.Score) : "--";
  ifText->text = Fixed(d.If, 2);
  bestResultTimeText->text = std::to_string(d.BestScore);
  bestRankText->text = std::to_string(d.Rank);
  integralText->text = "";
  distanceText->text = Fixed(d.Distance / 1000.0, 1);
  climbText->text = Fixed(d.Elevation, 1);
  tssText->text = Fixed(d.Tss, 2);
  kcalText->text = Fixed(d.Calorie, 1);
  totalTimeText->text = Clock(d.Time);
  wkgText->text = Fixed(d.WKG, 1);
  npText->text = Fixed(d.Np, 1);
  apText->text = Fixed(d.Ap, 1);
  bestRankGo->SetActive(false);
  bestResultGo->SetActive(false);
  if (is(M::Workout) || is(M::TeamWorkout) || is(M::DateRidingWorkout)) {
    resultTimeText->text = d.Time > 0 ? Clock(d.Time) : "--";
  } else if (is(M::Competition) || is(M::MusicWorkout) || is(M::MusicTeam) || is(M::MusicMatch) ||
             is(M::ExploreFreeRide)) {
  } else if (is(M::FitRoute)) {
    bestResultGo->SetActive(false);
    bestRankGo->SetActive(false);
    totalTimeText->text = d.Score > 0 ? Clock(d.Score) : Clock(d.Time);
  } else if (is(M::Match)) {
    bestRankText->text = AtLeastOne(d.Rank);
    bestResultTimeText->text = AtLeastOne(d.BestScore);
    bestRankGo->SetActive(true);
  } else if (is(M::DateRidingMatch)) {
    bestRankText->text = AtLeastOne(d.Rank);
    bestResultTimeText->text = d.BestScore > 0 ? std::to_string(d.BestScore) : "--";
  } else if (is(M::FreeRide) || is(M::Relax) || is(M::MusicFreeRide)) {
    bestRankText->text = AtLeastOne(d.Rank);
    bestResultTimeText->text = AtLeastOne(d.BestScore);
    resultTimeText->text = d.Score > 0 ? Clock(d.Score) : "--";
    resultGo->SetActive(true);
  }
}

}  // namespace quorin
