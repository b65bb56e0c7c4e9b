/*
 * Fills the explore part of the finish page: ride totals, stages, nearby riders, the explored
 * share of the map, and a second panel with power figures and charts. Build creates the widgets
 * and ends in Layout, so it has to run before Begin, which shows what is known locally and
 * requests the rest. The answer passes through ParseResulInfo into the stage and rider lists, and
 * Complete then draws the rows and starts the animations. TrainData and Back switch between the
 * two panels. Tweens, routines and the request and follow-list callbacks are linked to the game
 * object or test its handle, because it can be destroyed while they are pending.
 */
#include "explore/ExploreResultUI.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Ease.h"
#include "engine/ui/Tween.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/LegUpdateStatus.h"
#include "explore/MapAdventureStatus.h"
#include "foundation/UtilText.h"
#include "net/api/ApiCall.h"
#include "net/http/RequestUrl.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/finish/GameResultUI.h"
#include "engine/ui/ToggleGroup.h"
#include "results/finish/ResultLineChart.h"
#include "results/finish/ResultUIAnim.h"
#include "results/history/HistoryKit.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/GameController.h"
#include "services/OutsideApps.h"
#include "engine/text/Texts.h"

namespace quorin {

using namespace HistoryKit;
using json = nlohmann::json;
using api::ApiCall;

namespace {

// The size given here is provisional: Layout resizes both bars and gives them their background and
// fill.
engine::ui::Slider* Bar(engine::GameObject* parent, const std::string& name, engine::Vector2 pos) {
  return Group(parent, name, pos, {400, 16})->AddComponent<engine::ui::Slider>();
}

void SendEvent(const std::string& page, const std::string& what) {
  if (GameController::sendDataCollection) GameController::sendDataCollection(page, what, "");
}

}  // namespace

// Creates the widgets and connects their listeners. Most positions set here are replaced by
// Layout, which reads the fields filled above its call; a widget that Layout places has to be
// created before it. `finishPage` may be null, and the later uses of `page` test for that.
void ExploreResultUI::Build(GameResultUI* finishPage) {
  page = finishPage;
  engine::GameObject* go = gameObject();
  gameNameText = Label(go, "gameNameText", {0, 460}, {600, 50});
  exploreDataObj = Group(go, "exploreDataObj", {0, 0}, {1200, 800});
  // The finish page's two explore pages (its pager slides them) when it has them.
  dataUI = page && page->exploreDataUI ? page->exploreDataUI
                                       : Group(exploreDataObj, "dataUI", {-300, 0}, {600, 800});
  peopleUI = page && page->explorePeopleUI
                 ? page->explorePeopleUI
                 : Group(exploreDataObj, "peopleUI", {300, 0}, {600, 800});
  auto* totals = Group(dataUI, "group", {0, 300}, {600, 40});
  group = totals->AddComponent<engine::ui::HorizontalLayoutGroup>();
  totalTimeText = Label(totals, "totalTimeText", {-200, 0});
  distanceText = Label(totals, "distanceText", {0, 0});
  climbText = Label(totals, "climbText", {200, 0});
  legNumText = Label(dataUI, "legNumText", {-200, 240});
  adventureText = Label(dataUI, "adventureText", {200, 240});
  adventureSlider = Bar(dataUI, "adventureSlider", {0, 200});
  animSlider = Bar(dataUI, "animSlider", {0, 200});
  engine::ui::RectTransform::Of(animSlider->gameObject())->overlay = true;  // the gain grows over the bar
  animSlider->gameObject()->SetActive(false);
  detailToggle =
      Group(dataUI, "detailToggle", {-100, 150}, {160, 40})->AddComponent<engine::ui::Toggle>();
  legToggle = Group(dataUI, "legToggle", {100, 150}, {160, 40})->AddComponent<engine::ui::Toggle>();
  detailScrollObj = Group(dataUI, "detailScrollObj", {0, -100}, {560, 400});
  legScrollObj = Group(dataUI, "legScrollObj", {0, -100}, {560, 400});
  content = Group(legScrollObj, "content", {0, 0}, {560, 400});
  // The stage list starts hidden to match the tabs, where Layout turns the details on first.
  legScrollObj->SetActive(false);
  nearContent = Group(peopleUI, "nearContent", {0, 0}, {560, 600});
  tipText = Label(peopleUI, "tipText", {0, 0}, {400, 40});
  tipText->SetText("--");
  // The tip stays hidden until InitNearUI knows whether there are riders to list.
  tipText->gameObject()->SetActive(false);
  trainDataButton = Press(go, "trainDataButton", {500, 460}, {160, 50}, Tr("DATA"));
  backButton = Press(go, "backButton", {-500, 460}, {120, 50}, Tr("BACK"));
  // In the finish page's button row, right of its leave button.
  jumpQuorinFitNessButton = Press(go, "jumpQuorinFitNessButton", {400, -440}, {240, 52}, Tr("SPORT"));
  auto* panel = Group(go, "traingDataCanvas", {0, 0}, {1200, 800});
  traingDataCanvas = panel->AddComponent<engine::ui::CanvasGroup>();
  // The data panel scrolls: its parts sit on a content taller than the panel.
  auto* view = Group(panel, "scroll", {0, 0}, {1200, 800});
  scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  auto* data = Group(view, "content", {0, -200}, {1200, 1200});
  scroll->content = engine::ui::RectTransform::Of(data);
  ver = Group(panel, "ver", {590, 0}, {10, 800})->AddComponent<engine::ui::Slider>();
  // The bar follows the scrolling only while verAttached is set, which Screen controls. The value
  // is set without notifying, so the bar does not report the move as a change of its own.
  scroll->onValueChanged.AddListener([this](engine::Vector2 at) {
    if (verAttached && ver) ver->SetValueWithoutNotify(at.y);
  });
  totalTimeDataText = Label(data, "totalTimeDataText", {-300, 300});
  distanceDataText = Label(data, "distanceDataText", {0, 300});
  climbDataText = Label(data, "climbDataText", {300, 300});
  wkgText = Label(data, "wkgText", {-300, 240});
  npText = Label(data, "npText", {0, 240});
  apText = Label(data, "apText", {300, 240});
  power5SecText = Label(data, "power5SecText", {-300, 180});
  power1MinText = Label(data, "power1MinText", {-100, 180});
  power5MinText = Label(data, "power5MinText", {100, 180});
  power20MinText = Label(data, "power20MinText", {300, 180});
  powerChart = Group(data, "powerChart", {0, 60}, {1000, 160})->AddComponent<ResultLineChart>();
  heartChart = Group(data, "heartChart", {0, -120}, {1000, 160})->AddComponent<ResultLineChart>();
  cadenceChart =
      Group(data, "cadenceChart", {0, -300}, {1000, 160})->AddComponent<ResultLineChart>();
  normalMap = Group(go, "normalMap", {0, 0}, {1920, 1080});
  lineMap = Group(go, "lineMap", {0, 0}, {1920, 1080});
  lineMap->SetActive(false);
  if (page && page->resultUIAnim)
    page->resultUIAnim->switchMap = [this](bool normal) { SwitchMap(normal); };
  trainDataButton->onClick.AddListener([this] { TrainData(); });
  backButton->onClick.AddListener([this] { Back(); });
  jumpQuorinFitNessButton->onClick.AddListener([] {
    if (hooks.openSportApp)
      hooks.openSportApp();
    else
      Util::TryOpenHalvikSport();
  });
  analysisUI = Group(data, "analysisUI", {0, -420}, {1000, 120});
  analysisUI->SetActive(false);
  Layout();
  // The watcher can be called after this object is gone, so it tests the handle before it touches
  // `this`. The function returned by the hook ends the watch and is kept for OnDestroy.
  if (hooks.watchFollowList) unwatchFollowList_ = hooks.watchFollowList([handle = go->Handle(), this] {
    if (!handle.expired()) OnFollowListChanged();
  });
}

// Puts the widgets made by Build in their final places and styles them, and adds the captions, bar
// fills, tab faces and the row of average figures. InitUI writes into the labels of that row, so
// this has to run before it.
void ExploreResultUI::Layout() {
  using engine::ui::TextAnchor;
  const engine::Color muted{0.6f, 0.62f, 0.64f, 1}, block{0.16f, 0.17f, 0.2f, 1};
  auto place = [](engine::GameObject* go, engine::Vector2 pos, engine::Vector2 size) {
    auto* rt = engine::ui::RectTransform::Of(go);
    rt->SetAnchoredPosition(pos);
    rt->sizeDelta = size;
  };
  auto caption = [&](engine::GameObject* parent, const std::string& name, const std::string& text,
                     engine::Vector2 pos, engine::Vector2 size) {
    engine::ui::Text* t = Label(parent, name, pos, size);
    t->text = text;
    t->fontSize = 16;
    t->color = muted;
    t->alignment = TextAnchor::MiddleLeft;
    return t;
  };
  // Styles a figure without moving it; the callers place the label themselves where no layout
  // group does.
  auto figure = [&](engine::ui::Text* t, int size) {
    t->fontSize = size;
    t->fontStyle = engine::ui::FontStyle::Bold;
    t->color = engine::Color::White();
    t->alignment = TextAnchor::MiddleLeft;
  };
  // The card: the result page's ground behind the explore pages, the map's name as its title
  // and the data button beside it.
  engine::GameObject* go = gameObject();
  engine::ui::Image* ground = Picture(go, "cardGround", {0, 0}, {812, 600});
  ground->color = {0.118f, 0.129f, 0.149f, 1};
  // The ground lies behind the other widgets as the first sibling and takes no taps itself.
  ground->raycastTarget = false;
  ground->gameObject()->SetSiblingIndex(0);
  place(gameNameText->gameObject(), {-50, 252}, {480, 44});
  figure(gameNameText, 28);
  place(trainDataButton->gameObject(), {294, 252}, {160, 44});
  place(backButton->gameObject(), {-346, 252}, {100, 44});
  // The totals, each over its caption, in one row.
  place(engine::ui::RectTransform::Of(totalTimeText->gameObject())->gameObject()->parent(), {0, 170}, {748, 56});
  // (The row lays its figures out itself; each caption hangs under its figure.)
  const std::pair<engine::ui::Text*, std::string> totals[] = {
      {totalTimeText, Tr("TIME")},
      {distanceText, Tr("DISTANCE (km)")},
      {climbText, Tr("CLIMB (m)")}};
  for (const auto& [t, text] : totals) {
    // Only the size is set, as the row's layout group decides the positions. Three figures of 249
    // make 747, which fits the row's width of 748.
    engine::ui::RectTransform::Of(t->gameObject())->sizeDelta = {249, 56};
    figure(t, 36);
    // The caption is a child of its figure, so it moves along when the row is laid out.
    caption(t->gameObject(), t->gameObject()->name() + "Caption", text, {0, -40}, {249, 24});
  }
  // The stages met and the explored share of the map, each over its caption.
  place(legNumText->gameObject(), {-250, 66}, {249, 44});
  figure(legNumText, 30);
  caption(dataUI, "legNumCaption", Tr("STAGES"), {-250, 30}, {249, 24});
  // Both bars get the same place and size, so the growing one covers the resting one exactly.
  for (engine::ui::Slider* bar : {adventureSlider, animSlider}) {
    engine::GameObject* b = bar->gameObject();
    place(b, {80, 66}, {360, 12});
    // Only a bar that has no fill yet gets the two pictures, so an existing fill is kept.
    if (!bar->fillRect) {
      Picture(b, "Background", {0, 0}, {360, 12})->color = block;
      engine::ui::Image* fill = Picture(b, "Fill", {0, 0}, {360, 12});
      fill->color = {0.75f, 1, 0.21f, 1};
      bar->fillRect = engine::ui::RectTransform::Of(fill->gameObject());
      bar->fillRect->sizeDelta = {0, 0};
    }
    bar->SetInteractable(false);
    // The range matches the explored rates, which InitDetailUI clamps to 0 and 1.
    bar->SetRange(0, 1);
  }
  place(adventureText->gameObject(), {330, 66}, {140, 44});
  figure(adventureText, 30);
  caption(dataUI, "adventureCaption", Tr("EXPLORED"), {80, 30}, {360, 24});
  // The two tabs over their lists: the stage details and the stages.
  const std::pair<engine::ui::Toggle*, const char*> tabs[] = {{detailToggle, "DETAILS"}, {legToggle, "STAGES"}};
  auto* tabGroup = dataUI->AddComponent<engine::ui::ToggleGroup>();
  // One tab has to stay on, so there is always a list to show under the tabs.
  tabGroup->allowSwitchOff = false;
  // The tabs are 160 wide and 170 apart, so their centres lie at -290 and -120 with a gap of 10
  // between them.
  float x = -290;
  for (const auto& [tab, label] : tabs) {
    engine::GameObject* t = tab->gameObject();
    place(t, {x, -14}, {160, 40});
    engine::ui::Image* face = t->GetComponent<engine::ui::Image>();
    if (!face) face = t->AddComponent<engine::ui::Image>();
    face->color = block;
    tab->targetGraphic = face;
    engine::ui::Text* name = Label(t, "Text", {0, 0}, {160, 40});
    name->text = Tr(label);
    name->fontSize = 16;
    name->alignment = TextAnchor::MiddleCenter;
    engine::ui::Image* bar = Picture(t, "Selected", {0, -18}, {160, 4});
    bar->color = {1, 0.41f, 0.29f, 1};
    bar->raycastTarget = false;
    tab->graphic = bar;
    // The details show first (their list is the one shown).
    tab->SetIsOnWithoutNotify(tab == detailToggle);
    tab->SetGroup(tabGroup);
    bar->SetEnabled(tab->isOn());
    x += 170;
  }
  // The lists under the tabs, above the card's bottom row (the upload bar of outside platforms).
  for (engine::GameObject* list : {detailScrollObj, legScrollObj}) place(list, {0, -130}, {748, 170});
  place(content, {0, 0}, {748, 170});
  // The details: average power, NP and W/kg in a row, each over its caption.
  const std::tuple<engine::ui::Text**, const char*, std::string> details[] = {
      {&detailApText, "detailApText", Tr("AVG POWER (W)")},
      {&detailNpText, "detailNpText", Tr("NP (W)")},
      {&detailWkgText, "detailWkgText", "W/kg"}};
  float dx = -250;
  for (const auto& [field, name, text] : details) {
    if (!*field) *field = Label(detailScrollObj, name, {0, 0}, {249, 44});
    place((*field)->gameObject(), {dx, 40}, {249, 44});
    figure(*field, 30);
    caption((*field)->gameObject(), std::string(name) + "Caption", text, {0, -36}, {249, 24});
    dx += 250;
  }
}

// Starts the filled page. SetMinMap comes before the request because PlayMapAnim, run from the
// answer, looks its roads up in the list built there. The charts need only local ride data and do
// not wait for the answer.
void ExploreResultUI::Begin() {
  const bool analysis = hooks.showAnalysis && hooks.showAnalysis();
  analysisUI->SetActive(analysis);
  if (analysis) SendEvent("GameResultUI", "AnalysisUI");
  SetMinMap();
  InitUI();
  RequestThisRecordInfo();
  InitCharts();
  // The share button belongs to the data panel: it is hidden here, and TrainData shows it.
  if (page && page->shareBtn) page->shareBtn->gameObject()->SetActive(false);
  // The upload bar of outside platforms stands in the card, on its bottom row under the lists.
  if (page && page->shareWith3RdTop) {
    engine::GameObject* bar = page->shareWith3RdTop->gameObject();
    bar->SetParent(gameObject());
    auto* rt = engine::ui::RectTransform::Of(bar);
    // Anchors and pivot go to the centre first, so that the position set below counts from the
    // middle of the card, like those of the other parts.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {748, 52};
    rt->SetAnchoredPosition({0, -250});
  }
  // The row is laid out once; later texts keep their places.
  engine::StartRoutine(
      [](engine::ui::HorizontalLayoutGroup* g) -> engine::Task<void> {
        // The layout group gets three frames to place the row before it is switched off.
        co_await engine::WaitFrames{3};
        g->SetEnabled(false);
      }(group),
      gameObject()->Handle());
}

// Running tweens call back into this object, so they are ended here along with the follow-list
// watch. Clearing the function afterwards keeps the watch from being ended twice.
void ExploreResultUI::OnDestroy() {
  engine::ui::Tween::KillLinked(gameObject());
  if (unwatchFollowList_) unwatchFollowList_();
  unwatchFollowList_ = nullptr;
}

// Shows the card and writes the figures that need no server answer, each total both on the card
// and in the data panel. Without ride data from the hook the figures fall back to zero, and
// without a held map the title is empty.
void ExploreResultUI::InitUI() {
  ShowExploreData(true);
  traingDataCanvas->alpha = 0;
  traingDataCanvas->blocksRaycasts = false;  // hidden, it takes no taps meant for the card
  backButton->gameObject()->SetActive(false);
  auto* d = ExploreFreeRideMgr::Instance()->Detail();
  gameNameText->SetText(d ? d->map.name : "");
  const RidingStatusData* stats = hooks.stats ? hooks.stats() : nullptr;
  const std::string time = Util::SecondToStringWithFormat(stats ? stats->ridingTime : 0, "h:m:s");
  // The distance is divided by 1000 to fit the km caption: 12340 reads 12.3.
  const std::string dist = Fixed((hooks.distance ? hooks.distance() : 0.f) / 1000.0, 1);
  const std::string climb = Fixed(stats ? stats->totalElevation : 0, 1);
  totalTimeText->SetText(time);
  distanceText->SetText(dist);
  climbText->SetText(climb);
  totalTimeDataText->SetText(time);
  distanceDataText->SetText(dist);
  climbDataText->SetText(climb);
  auto best = [stats](AvgPowerType t) { return stats ? stats->GetAvgPowerByType(t) : 0.f; };
  power5SecText->SetText(ExploreRows::PowerBest(best(AvgPowerType::Sec5)));
  power1MinText->SetText(ExploreRows::PowerBest(best(AvgPowerType::Min1)));
  power5MinText->SetText(ExploreRows::PowerBest(best(AvgPowerType::Min5)));
  power20MinText->SetText(ExploreRows::PowerBest(best(AvgPowerType::Min20)));
  npText->SetText(Fixed(stats ? stats->NP : 0, 1));
  const float ap = stats ? const_cast<RidingStatusData*>(stats)->AvgPower(false) : 0.f;
  apText->SetText(Fixed(ap, 1));
  // Without a weight the rate reads 0.0, never an endless number.
  const float weight = hooks.weight ? hooks.weight() : 0.f;
  // An average of 150 at a weight of 60 gives 2.5. The test of `ap` also keeps a value that is not
  // finite out of the text.
  wkgText->SetText(Fixed(weight > 0 && std::isfinite(ap) ? ap / weight : 0.0, 1));
  // The details tab copies the finished texts of the data panel, so the same figure cannot read
  // differently in the two places.
  detailApText->SetText(apText->text);
  detailNpText->SetText(npText->text);
  detailWkgText->SetText(wkgText->text);
}

// Asks again for the rider rows only, so a follow change does not replay the map and bar
// animations.
void ExploreResultUI::OnFollowListChanged() { RequestThisRecordInfo(true); }

// Sends the map id, the record's file name and the ids of the nearby riders, joined by commas,
// such as "12,15". With `ridersOnly` the answer is parsed in full and replaces the held lists, but
// only the rider rows are redrawn.
void ExploreResultUI::RequestThisRecordInfo(bool ridersOnly) {
  auto* legs = LegUpdateStatus::Instance();
  std::string ids;
  for (const auto& [id, v] : legs->nearDic) {
    if (!ids.empty()) ids += ",";
    ids += std::to_string(id);
  }
  riderIds = ids;
  const std::string fit = LegUpdateStatus::recordFileName ? LegUpdateStatus::recordFileName() : "";
  const std::string path =
      RequestUrl::Format(RequestUrl::exploreLegInfo, ExploreFreeRideMgr::kMapId,
                         RequestUrl::EscapeQueryValue(fit)) +
      RequestUrl::EscapeQueryValue(ids);
  // Each request takes the next number, and an answer whose number is no longer the newest is
  // dropped. An older answer that arrives late therefore cannot overwrite newer data.
  const int mine = ++requests_;
  auto handle = gameObject()->Handle();
  ApiCall::Get(
      path,
      [this, handle, mine, ridersOnly](const json& data) -> std::string {
        // The handle is tested first because requests_ is a member and must not be read once the
        // object is gone. The empty text returned here means that a dropped answer is not reported
        // as an error.
        if (handle.expired() || mine != requests_) return "";
        std::string err = ParseResulInfo(data);
        if (!err.empty()) return err;
        if (ridersOnly)
          InitNearUI();
        else
          Complete();
        return "";
      },
      [](int64_t code) { engine::Log::Warning("[Explore] riding data code : ", code); });
}

// Reads the answer into local values and moves them into the members only at the end. One bad
// field therefore refuses the whole answer and leaves the previous data as it was. The text
// returned names the problem and is empty on success.
std::string ExploreResultUI::ParseResulInfo(const json& data) {
  if (!data.is_object()) return "riding data is not an object";
  std::vector<RecordLegInfo> legs;
  std::vector<LegNearInfo> riders;
  // A missing key is accepted and leaves the default in place, while a key of the wrong type is
  // refused. For "rank", 3 is read, but "3", 3.0 and null make the answer unreadable.
  auto intOf = [](const json& o, const char* k, int* out) {
    if (!o.contains(k)) return true;
    if (!o[k].is_number_integer()) return false;
    *out = o[k].get<int>();
    return true;
  };
  auto textOf = [](const json& o, const char* k, std::string* out) {
    if (!o.contains(k)) return true;
    if (!o[k].is_string()) return false;
    *out = o[k].get<std::string>();
    return true;
  };
  int count = 0;
  if (!intOf(data, "event_count", &count)) return "event_count is not a whole number";
  // Without this key the list stays empty, and on success that empty list replaces the stages held
  // before. The riders below work the same way.
  if (data.contains("events")) {
    if (!data["events"].is_array()) return "events is not a list";
    for (const auto& e : data["events"]) {
      RecordLegInfo r;
      if (!e.is_object() || !intOf(e, "eid", &r.eid) || !textOf(e, "name", &r.name) ||
          !intOf(e, "rank", &r.rank) || !intOf(e, "score", &r.score) ||
          !intOf(e, "reach_status", &r.reach_status))
        return "a stage of the riding data is unreadable";
      legs.push_back(r);
    }
  }
  if (data.contains("riders")) {
    if (!data["riders"].is_array()) return "riders is not a list";
    for (const auto& e : data["riders"]) {
      LegNearInfo n;
      if (!e.is_object() || !intOf(e, "uid", &n.uid) || !textOf(e, "name", &n.name) ||
          !textOf(e, "aid", &n.aid))
        return "a rider of the riding data is unreadable";
      if (e.contains("followed")) {
        if (!e["followed"].is_boolean()) return "followed is not a flag";
        n.followed = e["followed"].get<bool>();
      }
      riders.push_back(n);
    }
  }
  event_count = count;
  recordLegInfoList = std::move(legs);
  legNearInfoList = std::move(riders);
  return "";
}

// Runs once a full answer has been parsed. The rows and the stage icons of PlayMapAnim come from
// the lists just stored, so this must not run before ParseResulInfo has succeeded.
void ExploreResultUI::Complete() {
  answered = true;
  InitDetailUI();
  InitNearUI();
  SetLegInfoList();
  PlayMapAnim();
  // The tabs are bound on the first answer only, so a further one does not bind them again.
  if (!tabsAttached) {
    tabsAttached = true;
    ExploreRows::BindTabs(detailToggle, legToggle, detailScrollObj, legScrollObj);
  }
}

void ExploreResultUI::InitDetailUI() {
  legNumText->SetText("x " + std::to_string(event_count));
  auto* cov = MapAdventureStatus::Instance();
  // Rates outside 0 to 1 are cut off here, so neither the bars nor the percentage can run past
  // full or below empty.
  const float before = std::clamp(cov->PreAdventuredRate(), 0.f, 1.f);
  const float after = std::clamp(cov->AdventuredRate(), 0.f, 1.f);
  adventureSlider->SetValue(before);
  animSlider->SetValue(before);
  animSlider->gameObject()->SetActive(true);
  auto* go = gameObject();
  engine::ui::Tween::Float(before, after, 2.0, [this](float v) { animSlider->SetValue(v); })
      ->SetEase(engine::ui::Ease::Linear)
      ->SetLink(go)
      ->OnComplete([this, after] {
        animSlider->gameObject()->SetActive(false);
        adventureSlider->SetValue(after);
      });
  adventureText->SetText(Fixed(before * 100, 0) + "%");
  engine::ui::Tween::Float(before * 100, after * 100, 1.0,
                           [this](float v) { adventureText->SetText(Fixed(v, 0) + "%"); })
      ->SetEase(engine::ui::Ease::Linear)
      ->SetLink(go);
}

void ExploreResultUI::SetLegInfoList() { ExploreRows::FillLegRows(content, recordLegInfoList, 560); }

void ExploreResultUI::InitNearUI() {
  // Old rows go first, because this also runs after each follow change. Counting down keeps the
  // remaining indexes valid even if a destroyed child leaves the list at once.
  for (int i = nearContent->ChildCount(); i-- > 0;)
    engine::GameObject::Destroy(nearContent->Child(i));
  float y = 0;
  for (const auto& near : legNearInfoList) {
    auto* row =
        Group(nearContent, "legNearInfoItem", {0, y}, {560, 50})->AddComponent<LegNearInfoItem>();
    row->Build();
    row->SetContent(near);
    // Rows are 50 high and 54 apart, so they stand at 0, -54, -108 and so on.
    y -= 54;
  }
  tipText->gameObject()->SetActive(legNearInfoList.empty());
}

std::vector<LegInfoItem*> ExploreResultUI::LegRows() const { return ExploreRows::RowsIn<LegInfoItem>(content); }

std::vector<LegNearInfoItem*> ExploreResultUI::NearRows() const {
  return ExploreRows::RowsIn<LegNearInfoItem>(nearContent);
}

// Prepares one trace for each road of the held map, with all its points at the hidden height;
// PlayMapAnim raises them later. A road without points gets no trace and is passed over there.
// Without a map or a roadTrace hook the list stays empty and no road is animated.
void ExploreResultUI::SetMinMap() {
  lineRenderList.clear();
  auto* d = ExploreFreeRideMgr::Instance()->Detail();
  if (!d || !hooks.roadTrace) return;
  for (const auto& t : d->tracks) {
    auto [points, length] = hooks.roadTrace(static_cast<int>(t.lid));
    if (points <= 0) continue;
    ExploreLineTrace trace;
    trace.lid = static_cast<int32_t>(t.lid);
    trace.length = length;
    trace.heights.assign(static_cast<size_t>(points), kHiddenHeight);
    lineRenderList[trace.lid] = std::move(trace);
  }
}

// Turns a stretch in metres into point indexes, with the points taken as evenly spread. On a road
// of 1000 m with 100 points each covers 10 m, so 95 to 250 m gives 10 and 25. The far end, 1000 m,
// gives 100, one past the last point, so callers have to check the range.
std::pair<int, int> ExploreResultUI::SpanIndexes(float minDistance, float maxDistance, float length,
                                                 int points) {
  // Without points or length there is no spacing to divide by, and the pair {0, -1} stands for an
  // empty stretch.
  if (points <= 0 || length <= 0) return {0, -1};
  const float m = length / static_cast<float>(points);
  return {static_cast<int>(std::ceil(minDistance / m)),
          static_cast<int>(std::ceil(maxDistance / m))};
}

// Replays the ride on the line map by raising the points of each ridden stretch in the order of
// roadListByTime. The delay sums the durations before it, so stretches run one after another: with
// durations of 3 and 2 seconds they start at 0 and 3. Stretches on roads without a trace are
// skipped and take no time.
void ExploreResultUI::PlayMapAnim() {
  double t = 0;
  auto* go = gameObject();
  for (const auto& span : MapAdventureStatus::Instance()->roadListByTime) {
    auto it = lineRenderList.find(span.lid);
    if (it == lineRenderList.end()) continue;
    const int lid = span.lid;
    const auto& trace = it->second;
    auto [first, last] = SpanIndexes(span.minDistance, span.maxDistance, trace.length,
                                     static_cast<int>(trace.heights.size()));
    const double duration = trace.length / speed;
    // A stretch ridden against the road's direction runs from its last index down to its first,
    // for example from 25 to 10.
    const int from = span.dir ? first : last, to = span.dir ? last : first;
    // The last index reached is held in a shared pointer, so that it lasts from one tween step to
    // the next even if the callback is copied.
    auto passed = std::make_shared<int>(from);
    // The road is looked up again at each step, so a callback never holds a reference into a list
    // that SetMinMap may have rebuilt. The range check drops the index one past the end that
    // SpanIndexes can give.
    auto raise = [this, lid](int i) {
      auto at = lineRenderList.find(lid);
      if (at != lineRenderList.end() && i >= 0 && i < static_cast<int>(at->second.heights.size()))
        at->second.heights[static_cast<size_t>(i)] = kShownHeight;
    };
    engine::ui::Tween::Float(static_cast<float>(from), static_cast<float>(to), duration,
                             [raise, passed, from, to](float v) {
                               const int now = static_cast<int>(v);
                               // A step can pass several points in one frame, so those in between
                               // are raised too: from 10 to 14 it raises 10, 11, 12, 13 and 14.
                               if (from <= to)
                                 for (int i = *passed; i <= now; ++i) raise(i);
                               else
                                 for (int i = *passed; i >= now; --i) raise(i);
                               *passed = now;
                             })
        ->SetEase(engine::ui::Ease::Linear)
        ->SetDelay(t)
        ->SetLink(go)
        ->OnStart([raise, from] { raise(from); });
    t += duration;
  }
  // The stage icons of this ride's stages only, larger on this map.
  auto& icons = LegUpdateStatus::Instance()->mapIconDic;
  // Every icon is switched off first and those of the ride are switched on after it. The icons are
  // held weakly, so one whose object is gone is skipped.
  for (auto& [eid, icon] : icons)
    if (auto go = icon.lock()) go->SetActive(false);
  for (const auto& leg : recordLegInfoList)
    if (auto at = icons.find(leg.eid); at != icons.end())
      if (auto go = at->second.lock()) {
        go->SetActive(true);
        go->transform().SetLocalScale({5, 5, 5});
      }
}

// Thins the samples to a size fit for a chart and puts them on a time axis that starts at the
// first value above zero. Values and times are paired by index, and a surplus in the longer list
// is ignored. If no value is above zero, the result is empty.
std::vector<engine::Vector2> ExploreResultUI::ChartPoints(const std::vector<float>& values,
                                                          const std::vector<int64_t>& times,
                                                          const std::vector<int>& keyPoints) {
  std::vector<engine::Vector2> out;
  const size_t count = std::min(values.size(), times.size());
  size_t s = 0;
  while (s < count && !(values[s] > 0)) ++s;
  if (s >= count) return out;
  // With 1000 samples left the step is 20, which gives 50 points. Below 100 samples the division
  // yields 1 or 0, and the lower bound of 1 keeps every sample and stops the loop from standing
  // still.
  const int step = std::max(static_cast<int>((count - s) / 50), 1);
  size_t nextKey = 0;
  auto add = [&](size_t i) {
    // The times are divided by 1000 for the axis: a start at 1000 and a sample at 3500 give x =
    // 2.5.
    out.push_back({static_cast<float>((times[i] - times[s]) / 1000.0), values[i]});
  };
  for (size_t i = s; i < count; i += static_cast<size_t>(step)) {
    // Key samples that the step would jump over are added before the next regular point. nextKey
    // only moves forward, so the indexes are expected in ascending order; one outside the samples
    // is skipped.
    while (nextKey < keyPoints.size() && keyPoints[nextKey] < static_cast<int>(i)) {
      const int k = keyPoints[nextKey++];
      if (k >= 0 && static_cast<size_t>(k) < count) add(static_cast<size_t>(k));
    }
    add(i);
  }
  return out;
}

void ExploreResultUI::InitCharts() {
  const RidingStatusData* stats = hooks.stats ? hooks.stats() : nullptr;
  struct One {
    ResultLineChart* chart;
    const std::vector<float>* values;
    float max;
  };
  if (!stats) {
    engine::Log::Warning("Invalid chart or data list.");
    return;
  }
  for (const One& c : {One{powerChart, &stats->powerlst, stats->maxPower},
                       One{heartChart, &stats->heartlst, stats->maxHeart},
                       One{cadenceChart, &stats->cadencelst, stats->maxCadence}}) {
    if (!c.chart || !c.values) {
      engine::Log::Warning("Invalid chart or data list.");
      continue;
    }
    // The old series is removed first, so filling a chart again does not draw two lines.
    c.chart->series.clear();
    c.chart->yAxis.min = 0;
    // The fraction is dropped and 20 added as headroom above the highest value: a maximum of 312.7
    // gives an axis up to 332.
    c.chart->yAxis.max = static_cast<float>(static_cast<int>(c.max) + 20);
    c.chart->xAxis.splitNumber = 5;
    auto* serie = c.chart->AddSerie();
    serie->points = ChartPoints(*c.values, stats->timelst, stats->keyPointIndexes);
    c.chart->xAxis.min = 0;
    // The axis is at least 1 wide, so a chart with no points, or only one at 0, still has a range
    // to draw in.
    c.chart->xAxis.max = serie->points.empty() ? 1 : std::max(1.f, serie->points.back().x);
    c.chart->RefreshChart();
  }
}

// Opens the data panel over the hidden explore pages. The panel stays active throughout and is
// shown through its alpha, so taps have to be switched on separately. Whatever is changed here on
// the finish page has its counterpart in Back.
void ExploreResultUI::TrainData() {
  SendEvent("ExploreResultUI", "trainDataButton");
  backButton->gameObject()->SetActive(true);
  ShowExploreData(false);
  traingDataCanvas->alpha = 1;
  traingDataCanvas->blocksRaycasts = true;
  if (page) {
    if (page->shareWith3RdTop) page->shareWith3RdTop->gameObject()->SetActive(false);
    if (page->shareBtn) page->shareBtn->gameObject()->SetActive(true);
    if (page->completeBtn) page->completeBtn->gameObject()->SetActive(false);
  }
  gameNameText->SetText(Tr("骑行数据简报"));
  engine::StartRoutine(
      [](engine::ui::ScrollRect* list) -> engine::Task<void> {
        // The list is set to its start position a few frames after the panel is shown. The scroll
        // view is passed as an argument so that it lives in the routine's own frame.
        co_await engine::WaitFrames{4};
        list->SetVerticalNormalizedPosition(1);
      }(scroll),
      gameObject()->Handle());
}

void ExploreResultUI::Back() {
  backButton->gameObject()->SetActive(false);
  ShowExploreData(true);
  traingDataCanvas->alpha = 0;
  traingDataCanvas->blocksRaycasts = false;  // hidden, it takes no taps meant for the card
  if (page) {
    if (page->shareWith3RdTop) page->shareWith3RdTop->gameObject()->SetActive(true);
    if (page->shareBtn) page->shareBtn->gameObject()->SetActive(false);
    if (page->completeBtn) page->completeBtn->gameObject()->SetActive(true);
  }
  // TrainData replaced the title, so the map's name is read again from the held map, as in InitUI.
  auto* d = ExploreFreeRideMgr::Instance()->Detail();
  gameNameText->SetText(d ? d->map.name : "");
}

// The two pages are switched one by one because they may belong to the finish page, where hiding
// exploreDataObj would not reach them.
void ExploreResultUI::ShowExploreData(bool on) {
  exploreDataObj->SetActive(on);
  dataUI->SetActive(on);
  peopleUI->SetActive(on);
}

// Exactly one of the two maps is shown; the finish page's animation calls this through the hook
// set in Build.
void ExploreResultUI::SwitchMap(bool isShowNormal) {
  normalMap->SetActive(isShowNormal);
  lineMap->SetActive(!isShowNormal);
}

void ExploreResultUI::Screen(bool isFinish) {
  backButton->gameObject()->SetActive(isFinish);
  ver->gameObject()->SetActive(isFinish);
  verAttached = isFinish;
  // The bar does not follow the scrolling while it is detached, so it takes the current position
  // as soon as it is attached again.
  if (isFinish) ver->SetValueWithoutNotify(scroll->verticalNormalizedPosition());
}

}  // namespace quorin
