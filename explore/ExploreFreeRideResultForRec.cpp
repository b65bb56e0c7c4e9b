/*
 * Fills two views from one stored record: the explore totals with their detail and stage tabs, and
 * the training figures that a button lays over them. Show builds the widgets on first use, copies
 * the record into `selfInfo`, asks for the map and fills the labels and stage rows without waiting
 * for it. The ridden roads are painted when the map arrives, and `shows_` keeps a late map from
 * painting for a record no longer on show.
 */
#include "explore/ExploreFreeRideResultForRec.h"

#include "explore/ExplorePaint.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"
#include "engine/text/Texts.h"

namespace quorin {

using namespace HistoryKit;

void ExploreFreeRideResultForRec::Build() {
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  gameNameText = Label(go, "gameNameText", {0, 300}, {600, 50});
  exploreDataObj = Group(go, "exploreDataObj", {0, 0}, {1100, 600});
  totalTimeText = Label(exploreDataObj, "totalTimeText", {-300, 220});
  distanceText = Label(exploreDataObj, "distanceText", {0, 220});
  climbText = Label(exploreDataObj, "climbText", {300, 220});
  legNumText = Label(exploreDataObj, "legNumText", {-300, 160});
  adventureText = Label(exploreDataObj, "adventureText", {300, 160});
  adventureSlider = Group(exploreDataObj, "adventureSlider", {0, 120}, {400, 16})
                        ->AddComponent<engine::ui::Slider>();
  animSlider =
      Group(exploreDataObj, "animSlider", {0, 120}, {400, 16})->AddComponent<engine::ui::Slider>();
  // Shares its place with adventureSlider and stays hidden.
  animSlider->gameObject()->SetActive(false);
  detailToggle = Group(exploreDataObj, "detailToggle", {-100, 70}, {160, 40})
                     ->AddComponent<engine::ui::Toggle>();
  legToggle =
      Group(exploreDataObj, "legToggle", {100, 70}, {160, 40})->AddComponent<engine::ui::Toggle>();
  detailScrollObj = Group(exploreDataObj, "detailScrollObj", {0, -150}, {1000, 400});
  legScrollObj = Group(exploreDataObj, "legScrollObj", {0, -150}, {1000, 400});
  content = Group(legScrollObj, "content", {0, 0}, {1000, 400});
  legScrollObj->SetActive(false);
  traingDataObj = Group(go, "traingDataObj", {0, 0}, {1100, 600});
  totalTimeDataText = Label(traingDataObj, "totalTimeDataText", {-300, 220});
  distanceDataText = Label(traingDataObj, "distanceDataText", {0, 220});
  climbDataText = Label(traingDataObj, "climbDataText", {300, 220});
  wkgText = Label(traingDataObj, "wkgText", {-300, 160});
  npText = Label(traingDataObj, "npText", {0, 160});
  apText = Label(traingDataObj, "apText", {300, 160});
  power5SecText = Label(traingDataObj, "power5SecText", {-300, 100});
  power1MinText = Label(traingDataObj, "power1MinText", {-100, 100});
  power5MinText = Label(traingDataObj, "power5MinText", {100, 100});
  power20MinText = Label(traingDataObj, "power20MinText", {300, 100});
  traingDataObj->SetActive(false);
  rightBts = Group(go, "rightBts", {520, 0}, {80, 400});
  trainDataButton = Press(rightBts, "trainDataButton", {0, 100}, {80, 60}, Tr("DATA"));
  shareBtn = Press(go, "shareBtn", {520, -260}, {80, 60}, Tr("SHARE"));
  backButton = Press(go, "backButton", {-520, 300}, {100, 50}, Tr("BACK"));
  backButton->gameObject()->SetActive(false);
  // Opens the training view over the explore data, which stays active. The loop hides the buttons
  // inside rightBts, this one included; the share and back buttons hang on the body itself and are
  // switched separately.
  trainDataButton->onClick.AddListener([this] {
    shareBtn->gameObject()->SetActive(true);
    backButton->gameObject()->SetActive(true);
    traingDataObj->SetActive(true);
    gameNameText->SetText(Tr("骑行数据简报"));
    for (int i = 0; i < rightBts->ChildCount(); ++i) rightBts->Child(i)->SetActive(false);
  });
  backButton->onClick.AddListener([this] {
    shareBtn->gameObject()->SetActive(false);
    backButton->gameObject()->SetActive(false);
    traingDataObj->SetActive(false);
    // Read from `selfInfo` at the click, so the title is that of the record shown last, not of the
    // one present when Build ran.
    gameNameText->SetText(selfInfo.Name);
    for (int i = 0; i < rightBts->ChildCount(); ++i) rightBts->Child(i)->SetActive(true);
  });
  // Comes last because the toggles and the two scroll areas it ties together must exist.
  ExploreRows::BindTabs(detailToggle, legToggle, detailScrollObj, legScrollObj);
}

void ExploreFreeRideResultForRec::Show(const RecordDetailInfo& info) {
  Build();
  shareBtn->gameObject()->SetActive(false);
  selfInfo = info;
  // A painting still going for an earlier record stops first.
  painting.Stop();
  // Numbers this call. If record A's map arrives after record B was shown, `mine` is 1 and
  // `shows_` is 2, so A's roads are not painted. The number rises for a record without routes too,
  // which also turns away an earlier map.
  const int mine = ++shows_;
  if (loadMap && !info.RidingRoutes.empty()) {
    // The callback takes its own copy of the spans, since `info` is a reference that may be gone
    // when the map arrives.
    std::vector<ExplorePaint::Span> spans;
    for (const auto& r : info.RidingRoutes)
      spans.emplace_back(r.id, r.dir, r.minDistance, r.maxDistance);
    auto handle = gameObject()->Handle();
    loadMap([this, handle, mine, spans](RouteMinMap* map) {
      if (handle.expired() || mine != shows_ || !map) return;
      mapController = map;
      // Counts paintings started, while paintsDone counts those that ran to their end; a stopped
      // one can leave the two apart.
      ++paintRuns;
      painting = ExplorePaint::RiddenSpans(this, map, spans, [this] { ++paintsDone; });
    });
  }
  InitUI();
  ExploreRows::FillLegRows(content, info.Events, 1000);
}

// Writes the labels of both views from `selfInfo`, so it must follow the copy in Show. The totals
// appear in both views and are formatted once.
void ExploreFreeRideResultForRec::InitUI() {
  const RecordDetailInfo& r = selfInfo;
  gameNameText->SetText(r.Name);
  const std::string time = Util::SecondToStringWithFormat(r.Time, "h:m:s");
  // Stored in metres and shown in kilometres with one decimal: 12340 gives 12.3.
  const std::string dist = Fixed(r.Distance / 1000.0, 1);
  const std::string climb = Fixed(r.Elevation, 1);
  totalTimeText->SetText(time);
  distanceText->SetText(dist);
  climbText->SetText(climb);
  totalTimeDataText->SetText(time);
  distanceDataText->SetText(dist);
  climbDataText->SetText(climb);
  power5SecText->SetText(ExploreRows::PowerBest(r.avgPower5sec));
  power1MinText->SetText(ExploreRows::PowerBest(r.avgPower1min));
  power5MinText->SetText(ExploreRows::PowerBest(r.avgPower5min));
  power20MinText->SetText(ExploreRows::PowerBest(r.avgPower20min));
  wkgText->SetText(Fixed(r.WKG, 1));
  npText->SetText(Fixed(r.Np, 1));
  apText->SetText(Fixed(r.Ap, 1));
  // The share is a fraction: 0.256 sets the slider to 0.256 and the text to "25.6%".
  adventureSlider->SetValue(r.ExplorePercent);
  adventureText->SetText(Fixed(r.ExplorePercent * 100.0, 1) + "%");
  legNumText->SetText("x" + std::to_string(r.EventCount));
  exploreDataObj->SetActive(true);
  // The training view may still be open from the record before.
  traingDataObj->SetActive(false);
  backButton->gameObject()->SetActive(false);
}

void ExploreFreeRideResultForRec::HideBtns() {
  // Hides the children and leaves rightBts itself active, because the back button's listener
  // brings them back one by one.
  for (int i = 0; i < rightBts->ChildCount(); ++i) rightBts->Child(i)->SetActive(false);
}

void ExploreFreeRideResultForRec::OnDisable() {
  // The body can be disabled before Build has made the button. Show hides it again for the next
  // record.
  if (shareBtn) shareBtn->gameObject()->SetActive(true);
}

std::vector<LegInfoItem*> ExploreFreeRideResultForRec::LegRows() const {
  // `content` is null until Build has run; its rows are those FillLegRows made in Show.
  return ExploreRows::RowsIn<LegInfoItem>(content);
}

}  // namespace quorin
