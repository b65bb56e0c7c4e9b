/*
 * Lays out the figures of a stored record and fills them from a RecordDetailInfo. Build has to run
 * first, because ShowRecordData writes through the widget pointers it sets and checks just
 * iscountry for null. A fill first writes a general text into the figures, then a chain of ride
 * mode tests overwrites the ones that read differently for that mode.
 */
#include "results/history/ResultDataUIForRec.h"

#include "engine/text/Texts.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"

namespace quorin {

namespace {
using HistoryKit::Fixed;
// Minutes, seconds and hundredths: 754.3 gives "12:34.30" and 60 gives "01:00.00".
std::string Clock(double s) { return Util::SecondToStringWithFormat(s, "m:s:c"); }
// For ranks and scores that count from 1: 0 gives "--", 1 gives "1".
std::string AtLeastOne(int v) { return v < 1 ? "--" : std::to_string(v); }
}  // namespace

void ResultDataUIForRec::Build() {
  using namespace HistoryKit;
  engine::GameObject* go = gameObject();
  // A grid of figures, each under its caption (the caption in grey, the figure larger).
  auto figure = [](engine::GameObject* parent, const std::string& name, engine::Vector2 at, const std::string& caption) {
    // An empty caption makes no caption label at all; integralText is built that way.
    if (!caption.empty()) {
      engine::ui::Text* c = Label(parent, name + "Caption", {at.x, at.y + 34}, {260, 26});
      c->text = Tr(caption);
      c->fontSize = 16;
      c->color = {0.6f, 0.62f, 0.66f, 1};
      c->alignment = engine::ui::TextAnchor::MiddleCenter;
    }
    engine::ui::Text* v = Label(parent, name, at, {260, 40});
    v->fontSize = 26;
    v->alignment = engine::ui::TextAnchor::MiddleCenter;
    return v;
  };
  gameNameText = Label(go, "gameNameText", {0, 230}, {700, 44});
  gameNameText->fontSize = 30;
  gameNameText->alignment = engine::ui::TextAnchor::MiddleCenter;
  // Result, best and rank each sit in a group of their own, so switching the group hides the
  // caption together with its figure.
  resultGo = Group(go, "resultGo", {0, 130});
  resultTimeText = figure(resultGo, "resultTimeText", {0, 0}, "Result");
  bestResultGo = Group(go, "bestResultGo", {-300, 130});
  bestResultTimeText = figure(bestResultGo, "bestResultTimeText", {0, 0}, "Best");
  bestRankGo = Group(go, "bestRankGo", {300, 130});
  bestRankText = figure(bestRankGo, "bestRankText", {0, 0}, "Rank");
  integralText = figure(go, "integralText", {300, 30}, "");
  distanceText = figure(go, "distanceText", {-300, -20}, "Distance (km)");
  climbText = figure(go, "climbText", {0, -20}, "Climb (m)");
  tssText = figure(go, "tssText", {300, -20}, "TSS");
  kcalText = figure(go, "kcalText", {-300, -120}, "Calories (kcal)");
  totalTimeText = figure(go, "totalTimeText", {0, -120}, "Time");
  wkgText = figure(go, "wkgText", {300, -120}, "W/kg");
  npText = figure(go, "npText", {-300, -220}, "NP (W)");
  apText = figure(go, "apText", {0, -220}, "AP (W)");
  ifText = figure(go, "ifText", {300, -220}, "IF");
  iscountry = Group(go, "iscountry", {400, 230}, {40, 40});
}

void ResultDataUIForRec::ShowRecordData(const RecordDetailInfo& d) {
  using M = MatchType;
  // Modes are asked through IsOfMode instead of comparing codes, since several codes can mean one
  // mode: 12 and 112 both take the free ride branch.
  auto is = [&](M m) { return ActivityRecordManager::IsOfMode(d.Type, m); };
  gameObject()->SetActive(true);
  gameNameText->text = d.Name;
  if (iscountry) iscountry->SetActive(d.isCountry == 1);
  resultTimeText->text = d.Score > 0 ? Clock(d.Score) : "--";
  ifText->text = Fixed(d.If, 2);
  // Plain numbers for now: a mode that does not overwrite them below shows a 0 as "0", not "--".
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
  // The body can be filled again for another record, so a rank group shown by the previous fill
  // must be hidden here.
  bestRankGo->SetActive(false);
  bestResultGo->SetActive(false);
  // The first matching branch wins. A workout is measured by its riding time: Time 1800 with Score
  // 0 shows "30:00.00" where the general text was "--". The empty branch that follows keeps the
  // general texts and ends the chain for its modes.
  if (is(M::Workout) || is(M::TeamWorkout) || is(M::DateRidingWorkout)) {
    resultTimeText->text = d.Time > 0 ? Clock(d.Time) : "--";
  } else if (is(M::Competition) || is(M::MusicWorkout) || is(M::MusicTeam) || is(M::MusicMatch) ||
             is(M::ExploreFreeRide)) {
  } else if (is(M::FitRoute)) {
    bestResultGo->SetActive(false);
    bestRankGo->SetActive(false);
    // On a route the score is itself a time and replaces the total: Score 754.3 with Time 1800
    // shows "12:34.30"; without a score the riding time stays, "30:00.00".
    totalTimeText->text = d.Score > 0 ? Clock(d.Score) : Clock(d.Time);
  } else if (is(M::Match)) {
    bestRankText->text = AtLeastOne(d.Rank);
    bestResultTimeText->text = AtLeastOne(d.BestScore);
    // The one branch that brings the rank group back after the reset above.
    bestRankGo->SetActive(true);
  } else if (is(M::DateRidingMatch)) {
    bestRankText->text = AtLeastOne(d.Rank);
    bestResultTimeText->text = d.BestScore > 0 ? std::to_string(d.BestScore) : "--";
  } else if (is(M::FreeRide) || is(M::Relax) || is(M::MusicFreeRide)) {
    bestRankText->text = AtLeastOne(d.Rank);
    bestResultTimeText->text = AtLeastOne(d.BestScore);
    resultTimeText->text = d.Score > 0 ? Clock(d.Score) : "--";
    // No other branch touches resultGo, so elsewhere it keeps the state it had before the call.
    resultGo->SetActive(true);
  }
}

}  // namespace quorin
