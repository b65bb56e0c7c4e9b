/*
 * Runs the explore page from opening to the choice of a starting point. OnEnable fetches the map
 * detail, Fill writes the figures, and the map is then loaded and its explored roads painted
 * before PlaceStages and PlaceStartPoints set the icons. `fills_` numbers each filling, so
 * callbacks of an earlier one, or of a page since closed, do nothing. Icons are collected in
 * `iconList` for removal; those of starting points are also in `allEnterTipIcons`, through which
 * Choose shows the selection after telling the manager.
 */
#include "explore/ExploreFreeRideUI.h"
#include "foundation/DialogKit.h"

#include "engine/ui/RectTransform.h"

#include "explore/ExplorePaint.h"

#include <cmath>
#include <tuple>

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreFreeRideRankUI.h"
#include "explore/ExploreLaunch.h"
#include "net/api/ContentApi.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "engine/text/Texts.h"
#include "engine/render/Painter.h"
#include "home/previews/RouteMinMap.h"
#include "home/previews/RouteMinTrace.h"

namespace quorin {

using namespace HistoryKit;

namespace {

// The map area's picture: the page's minimap as its camera sees it, drawn under the icons.
class ExploreMapPicture : public engine::Component, public engine::render::Paintable {
 public:
  const ExploreFreeRideUI* page = nullptr;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override {
    // Looked up at each painting, because the page gets its map long after this component is
    // added; until then nothing is drawn.
    RouteMinMap* map = page ? page->mapController : nullptr;
    if (!map) return;
    map->OnPaint(painter, box);
    // The roads not explored yet, faint, so that the explored ones read as parts of the map.
    painter.PushClip(box);
    for (const RouteMinTrace* t : map->traces) {
      if (!t) continue;
      std::vector<engine::Vector2> run;
      // Ends the current stretch of road. A single point makes no line and is dropped.
      auto flush = [&] {
        if (run.size() >= 2) painter.Polyline(run, kUnexplored, 3);
        run.clear();
      };
      for (const engine::Vector3& p : t->render.points) {
        // A height above 0 marks a point as explored and cuts the line there. Heights 0, 0, 1, 0,
        // 0 give two lines of two points with a gap between them.
        if (p.y > 0) flush();
        else run.push_back(map->ToBox(p, box));
      }
      // The last stretch has no explored point after it to end it.
      flush();
    }
    painter.PopClip();
  }

 private:
  static constexpr engine::Color kUnexplored{0.36f, 0.39f, 0.46f, 1};
};

}  // namespace

// --- icon -----------------------------------------------------------------------------------------

namespace {
// A new stage's note: its plate's middle beside and above the mark, its close button at the
// plate's outer end.
constexpr float kNoteX = 70, kNoteY = 44, kCloseX = 137;
constexpr engine::Color kNewStageLime{0.75f, 1.0f, 0.21f, 1};
}  // namespace

// One icon carries the looks of a stage and of a starting point as separate groups. Build makes
// them and hides them again, so an icon shows nothing until one of the Show methods picks a look.
void ExploreFreeRideTipIcon::Build() {
  engine::GameObject* go = gameObject();
  // A new stage's note stands on a plate above its mark, on the side the map has room for, its
  // close button at the plate's end.
  newTip = Group(go, "newTip");
  // The plate is a tag in the new stage's lime: a lime edge on the side of the mark, the text
  // in lime, and the dismiss cross set apart from the text by a thin rule.
  auto note = [](engine::GameObject* tip, float x) {
    const float side = x < 0 ? 1.f : -1.f;  // towards the mark
    Picture(tip, "plate", {x, kNoteY}, {170, 40})->color = engine::Color{0.15f, 0.17f, 0.22f, 0.95f};
    // Flush with the plate's end: a plate at -70 is 170 wide and reaches 15, and the edge, centred
    // on 13, covers 11 to 15.
    Picture(tip, "edge", {x + side * 83, kNoteY}, {4, 40})->color = kNewStageLime;
    Picture(tip, "rule", {x - side * 50, kNoteY}, {1, 24})->color = engine::Color{0.45f, 0.48f, 0.55f, 1};
    // Leaves room for the rule and the cross. On the left plate the text runs from -116 to 8, the
    // rule stands at -120 and the cross at -137.
    auto* text = Label(tip, "text", {x + side * 16, kNoteY}, {124, 36});
    text->alignment = engine::ui::TextAnchor::MiddleCenter;
    text->color = kNewStageLime;
    text->SetText(Tr("ExploreNewStageTip"));
  };
  auto* spot = Picture(newTip, "spot", {0, 0}, {20, 20});  // where the new stage begins
  spot->sprite = "Icon/Dot";
  spot->color = engine::Color{0.75f, 1.0f, 0.21f, 1};
  spot->raycastTarget = false;
  tipL = Group(newTip, "tipL");
  note(tipL, -kNoteX);
  tipR = Group(newTip, "tipR");
  note(tipR, kNoteX);
  closeButton = Press(newTip, "closeButton", {kCloseX, kNoteY}, {30, 30});
  // The button's face is made invisible and the cross drawn over it serves as its picture.
  if (auto* face = closeButton->gameObject()->GetComponent<engine::ui::Image>()) face->color = engine::Color::Clear();
  auto* cross = Picture(closeButton->gameObject(), "cross", {0, 0}, {18, 18});
  cross->sprite = "Icon/Close";
  cross->color = engine::Color{0.7f, 0.72f, 0.78f, 1};
  cross->raycastTarget = false;
  // A stage's mark: lime once reached, grey before.
  passTip = Group(go, "passTip");
  unPassTip = Group(go, "unPassTip");
  for (auto [tip, colour] : {std::pair{passTip, engine::Color{0.75f, 1.0f, 0.21f, 1}},
                             std::pair{unPassTip, engine::Color{0.45f, 0.48f, 0.55f, 1}}}) {
    auto* mark = Picture(tip, "mark", {0, 0}, {24, 24});
    mark->sprite = "Icon/Dot";
    mark->color = colour;
    mark->raycastTarget = false;
  }
  startPointGreenTip = Group(go, "startPointGreenTip");
  startPointGrayTip = Group(go, "startPointGrayTip");
  lastSelectTip = Group(go, "lastSelectTip");
  lastUnSelectTip = Group(go, "lastUnSelectTip");
  // A starting point is a round mark, green while chosen, grey otherwise; its name stands
  // above the mark, clear of it.
  auto dot = [](engine::GameObject* tip, engine::Color colour) {
    auto* mark = Picture(tip, "mark", {0, 0}, {36, 36});
    mark->sprite = "Icon/Dot";
    mark->color = colour;
    mark->raycastTarget = false;
  };
  const engine::Color chosen{0.27f, 0.8f, 0.47f, 1}, other{0.62f, 0.65f, 0.7f, 1};
  // Two pairs of marks, alike in looks: one for ordinary starting points, one for the end of the
  // last ride. SetSelect switches within the pair that fits the icon.
  dot(startPointGreenTip, chosen);
  dot(startPointGrayTip, other);
  dot(lastSelectTip, chosen);
  dot(lastUnSelectTip, other);
  // The name on a small plate of its own, so that a neighbouring mark never hides it.
  // It stands left of its mark, level with it: the marks of the points near by stand above and
  // beside along the road, rarely on its left.
  titlePlate = Picture(go, "titlePlate", {-100, 0}, {150, 30});
  titlePlate->color = engine::Color{0.11f, 0.12f, 0.16f, 0.9f};
  titlePlate->raycastTarget = false;
  // Right aligned with its right edge at -150 + 120 = -30, which keeps the name clear of the mark,
  // whose left edge is at -18.
  title = Label(go, "title", {-150, 0}, {240, 36});
  title->alignment = engine::ui::TextAnchor::MiddleRight;
  // An invisible tap area of 60 around the mark of 36.
  startButton = Press(go, "startButton", {0, 0}, {60, 60});
  if (auto* face = startButton->gameObject()->GetComponent<engine::ui::Image>()) face->color = engine::Color::Clear();
  HideAll();
}

// Each Show method starts here, so looks never add up. The two sides of the note are hidden one by
// one, because showing newTip again would otherwise bring both back; the close button goes with
// newTip.
void ExploreFreeRideTipIcon::HideAll() {
  for (auto* g : {newTip, tipL, tipR, passTip, unPassTip, startPointGreenTip, startPointGrayTip, lastSelectTip,
                  lastUnSelectTip})
    g->SetActive(false);
  startButton->gameObject()->SetActive(false);  // only a starting point takes a tap
  title->SetText("");
  titlePlate->gameObject()->SetActive(false);
}

void ExploreFreeRideTipIcon::ShowStartPoint(const std::string& text, std::function<void()> callback, int sid) {
  mSid = sid;
  HideAll();
  title->SetText(text);
  titlePlate->gameObject()->SetActive(!text.empty());
  // Measured after the text is set, with 8 to spare on each side.
  const float plate = title->PreferredWidth() + 16;
  auto* rt = engine::ui::RectTransform::Of(titlePlate->gameObject());
  rt->sizeDelta = {plate, 30};
  // Keeps the plate's right edge at -22. A name 100 wide gets a plate of 116 centred on -80,
  // covering -138 to -22 around text from -130 to -30.
  rt->SetAnchoredPosition({-30 + 8 - plate / 2, 0});
  startPointGrayTip->SetActive(true);
  startButton->gameObject()->SetActive(true);
  startButton->onClick.AddListener(std::move(callback));
}

void ExploreFreeRideTipIcon::ShowLastEndPoint(std::function<void()> callback) {
  HideAll();
  lastSelectTip->SetActive(true);
  startButton->gameObject()->SetActive(true);
  startButton->onClick.AddListener(std::move(callback));
  // This icon answers to kLastEndSid instead of its point's own sid, so it can be told from an
  // ordinary point when the selection is shown.
  mSid = kLastEndSid;
}

void ExploreFreeRideTipIcon::SetSelect(int selectSid) {
  const bool selected = selectSid == mSid;
  if (mSid == kLastEndSid) {
    lastSelectTip->SetActive(selected);
    lastUnSelectTip->SetActive(!selected);
  } else {
    startPointGreenTip->SetActive(selected);
    startPointGrayTip->SetActive(!selected);
  }
  // UnselectAllEnterIcon reads the level to pick the icon's layer, 2 being the chosen one.
  level = selected ? 2 : 1;
}

// Needs `localX`, which MakeIcon sets from the icon's place on the map. An icon at 200, right of
// the middle, gets the plate on its left and the close button at -137.
void ExploreFreeRideTipIcon::ShowNewPoint(int eid) {
  mEid = eid;
  HideAll();
  newTip->SetActive(true);
  (localX > 10 ? tipL : tipR)->SetActive(true);
  engine::ui::RectTransform::Of(closeButton->gameObject())->SetAnchoredPosition({localX > 10 ? -kCloseX : kCloseX, kNoteY});
  auto handle = gameObject()->Handle();
  closeButton->onClick.AddListener([this, handle] {
    // The note goes away when the reply arrives, not at the click. By then the icon may have been
    // destroyed, for instance because the page was closed, hence the handle.
    ContentApi().ReadExploreMapDetail(
        mEid,
        [this, handle] {
          if (handle.expired()) return;
          level = 1;
          HideAll();
        },
        std::to_string(ExploreFreeRideMgr::kMapId));
  });
}

void ExploreFreeRideTipIcon::ShowPassPoint() {
  level = 1;
  HideAll();
  passTip->SetActive(true);
}

void ExploreFreeRideTipIcon::ShowUnPassPoint() {
  level = 1;
  HideAll();
  unPassTip->SetActive(true);
}

// --- page -----------------------------------------------------------------------------------------

engine::Vector2 ExploreFreeRideUI::MapPlace(engine::Vector3 point) const {
  // Without a map or its area there is nothing to convert, and the point lands on `offset`.
  if (!mapController || !mapRect) return offset;
  const engine::Rect area = engine::ui::RectTransform::Of(mapRect)->rect();
  const engine::Vector2 at = mapController->ToBox(point, {0, 0, area.width, area.height});
  // ToBox counts from the top left corner with y downwards, the icons from the area's middle with
  // y upwards. In an area of 1000 × 800, (750, 200) becomes (250, 200) before the offset is added.
  return {at.x - area.width / 2 + offset.x, area.height / 2 - at.y + offset.y};
}

// Finds the road point nearest after distance `d` in the direction of travel. With length 1000 and
// 10 points a step is 100: `d` = 250 gives ceil(2.5) = 3 forwards; backwards, 750 is left from the
// road's start, which gives 8 and then index 7.
int ExploreFreeRideUI::IconPointIndex(float d, float length, int points, bool forwards) {
  if (points <= 1 || length <= 0) return 0;
  const float step = length / static_cast<float>(points);
  const float along = forwards ? d : length - d;
  // The clamp keeps the index inside the road: 1 to points - 1 forwards and 0 to points - 2
  // backwards. A distance of 0 or one beyond the road still gets a point.
  int k = std::min(std::max(static_cast<int>(std::ceil(along / step)), 1), points - 1);
  return forwards ? k : k - 1;
}

void ExploreFreeRideUI::Build() {
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  HistoryKit::PageGround(go);
  mainPage = Group(go, "mainPage", {0, 0}, {1920, 1080});
  backBtn = DialogKit::MakeBackButton(mainPage, "backBtn").first;
  homeBtn = Press(mainPage, "homeBtn", {-672, 484}, {120, 64}, Tr("HOME"));
  rankBtn = Press(mainPage, "rankBtn", {760, 480}, {160, 80}, Tr("RANKS"));
  startBtn = Press(mainPage, "startBtn", {800, -460}, {240, 90}, Tr("START"));
  mapName = Label(mainPage, "mapName", {-600, 380}, {400, 50});
  starCnt = Label(mainPage, "starCnt", {-600, 320});
  stageCnt = Label(mainPage, "stageCnt", {-600, 260});
  explorePre = Label(mainPage, "explorePre", {-600, 200});
  // What each figure counts, right beside it.
  for (auto [name, y, key] : {std::tuple{"starCntTitle", 320, "Stars"}, std::tuple{"stageCntTitle", 260, "Stages reached"},
                              std::tuple{"explorePreTitle", 200, "Explored"}}) {
    engine::ui::Text* caption = Label(mainPage, name, {-830, static_cast<float>(y)});
    caption->alignment = engine::ui::TextAnchor::UpperRight;  // on the line of its figure
    caption->SetText(Tr(key));
  }
  // The share explored as a bar: its track and the fill up to the share (a read-out, not a control).
  auto* bar = Group(mainPage, "percentSlider", {-600, 160}, {300, 20});
  Picture(bar, "Background", {0, 0}, {300, 12})->color = engine::Color{0.3f, 0.33f, 0.38f, 1};
  auto* fill = Picture(bar, "Fill", {0, 0}, {300, 12});
  fill->color = engine::Color{0.27f, 0.8f, 0.47f, 1};
  percentSlider = bar->AddComponent<engine::ui::Slider>();
  percentSlider->fillRect = engine::ui::RectTransform::Of(fill->gameObject());
  percentSlider->fillRect->sizeDelta = {0, -8};  // the fill keeps the track's 12 of the bar's 20
  percentSlider->SetInteractable(false);
  stageDesParent = Group(mainPage, "stageDesParent", {-600, -200}, {500, 500});
  mapRect = Group(mainPage, "mapRect", {180, -10}, {1000, 800});
  // Sits on mapRect itself, while the icons live in the layers below it as children.
  mapRect->AddComponent<ExploreMapPicture>()->page = this;
  // A stage's icon starts in mapTransform. Reached and open stages and unchosen starting points go
  // to parent_1, new stage notes to parent_2 and the chosen starting point to parent_3.
  mapTransform = Group(mapRect, "mapTransform");
  parent_1 = Group(mapRect, "parent_1");
  parent_2 = Group(mapRect, "parent_2");
  parent_3 = Group(mapRect, "parent_3");
  // What the map's marks and lines are, in a row under it.
  {
    auto* legend = Group(mainPage, "legend", {180, -440}, {1000, 30});
    struct Entry {
      const char* key;
      engine::Color colour;
      bool line;
      float size;
    };
    const Entry entries[] = {{"Chosen start", {0.27f, 0.8f, 0.47f, 1}, false, 18},
                             {"Other start", {0.62f, 0.65f, 0.7f, 1}, false, 18},
                             {"New stage", {0.75f, 1.0f, 0.21f, 1}, false, 12},
                             {"Explored road", {1.0f, 0.8f, 0.1f, 1}, true, 0},
                             {"Not explored yet", {0.36f, 0.39f, 0.46f, 1}, true, 0}};
    float x = -480;
    for (const Entry& e : entries) {
      // The offset is half the mark's width, so an 18 wide dot and a 28 wide line both begin at x.
      // The text covers x + 36 to x + 196, just inside the step of 200.
      auto* mark = Picture(legend, std::string("mark_") + e.key, {x + (e.line ? 14 : 9), 0},
                           e.line ? engine::Vector2{28, 4} : engine::Vector2{e.size, e.size});
      if (!e.line) mark->sprite = "Icon/Dot";
      mark->color = e.colour;
      mark->raycastTarget = false;
      engine::ui::Text* text = Label(legend, std::string("text_") + e.key, {x + 36 + 80, 0}, {160, 30});
      text->alignment = engine::ui::TextAnchor::MiddleLeft;
      text->fontSize = 16;
      text->color = engine::Color{0.72f, 0.75f, 0.8f, 1};
      text->SetText(Tr(e.key));
      x += 200;
    }
  }
  // The map's picture and its layers of icons lie over one another by design.
  for (engine::GameObject* layer : {mapTransform, parent_1, parent_2, parent_3})
    engine::ui::RectTransform::Of(layer)->overlay = true;
  rankPage = Group(go, "rankPage", {0, 0}, {1920, 1080});
  rankUI = rankPage->AddComponent<ExploreFreeRideRankUI>();
  // Built here while hidden, so its hub subscription exists before the first opening;
  // SetStageList's own call to Build then returns at once.
  rankUI->Build();
  rankPage->SetActive(false);
  startBtn->onClick.AddListener([] {
    // -1 means that no starting point is chosen.
    if (ExploreFreeRideMgr::Instance()->CurSid() == -1) return;
    // Entering the ride is handed to the device check as its next step; with no check available it
    // happens directly.
    auto go = [] { EnterExploreFreeRide({}); };
    if (auto* check = CheckDeviceBeforeEnter::Ensure())
      check->CheckTipConnectTargetDevice(MatchType::ExploreFreeRide, go);
    else
      go();
  });
  rankBtn->onClick.AddListener([this] {
    rankPage->SetActive(true);
    // Rebuilds the tabs at each opening, so stages reached since the last one lose their lock, and
    // begins with the overall ranking.
    rankUI->SetStageList();
  });
  backBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::ExploreFreeRide);
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
    SceneFlow::backAnchorInfo.reset();
  });
  homeBtn->onClick.AddListener([] {
    if (!UIManager::instance) return;
    UIManager::instance->HidePage(UIPageType::ExploreFreeRide);
    UIManager::instance->ShowPage(UIPageType::HomePage, true);
  });
}

void ExploreFreeRideUI::OnEnable() {
  Build();
  // The texts of the last visit go at once, since the new detail arrives later and may not arrive
  // at all.
  for (int i = stageDesParent->ChildCount(); i-- > 0;) engine::GameObject::Destroy(stageDesParent->Child(i));
  mainPage->SetActive(true);
  rankPage->SetActive(false);
  auto handle = gameObject()->Handle();
  ContentApi().GetExploreMapDetail(
      [this, handle] {
        // The reply carries nothing here; Fill reads the detail from the manager.
        if (!handle.expired()) Fill();
      },
      {}, std::to_string(ExploreFreeRideMgr::kMapId));
}

void ExploreFreeRideUI::OnDisable() {
  painting.Stop();
  // Makes map and painting callbacks still under way out of date, so they place no icons on a
  // closed page.
  ++fills_;
  for (auto* icon : iconList) engine::GameObject::Destroy(icon->gameObject());
  iconList.clear();
  // Holds the same icons as `iconList`, so it is emptied along with it and nothing is destroyed
  // twice.
  allEnterTipIcons.clear();
}

std::vector<std::string> ExploreFreeRideUI::Descriptions() const {
  std::vector<std::string> out;
  for (int i = 0; i < stageDesParent->ChildCount(); ++i)
    if (auto* t = stageDesParent->Child(i)->GetComponent<engine::ui::Text>()) out.push_back(t->text);
  return out;
}

void ExploreFreeRideUI::Fill() {
  auto* d = ExploreFreeRideMgr::Instance()->Detail();
  // With no detail held, the page stays as it was.
  if (!d) return;
  for (auto* icon : iconList) engine::GameObject::Destroy(icon->gameObject());
  iconList.clear();
  mapName->SetText(d->map.name);
  starCnt->SetText("--");
  stageCnt->SetText(std::to_string(d->map.stageReachNum));
  // The share is a fraction: 0.256 reads "25.6%", while the bar takes 0.256 as it is.
  explorePre->SetText(Fixed(d->map.explorePercent * 100, 1) + "%");
  percentSlider->SetValue(static_cast<float>(d->map.explorePercent));
  for (int i = stageDesParent->ChildCount(); i-- > 0;) engine::GameObject::Destroy(stageDesParent->Child(i));
  // Rows stand 70 apart: the map's own text at 220, the first starting point at 150, the next at
  // 80. Points of type 2 get no text.
  float rowY = 220;  // one line under the other from the top of the column
  auto addText = [this, &rowY](const std::string& text) {
    Label(stageDesParent, "stageDesItem", {0, rowY}, {500, 60})->SetText(text);
    rowY -= 70;
  };
  addText(d->map.desc);
  for (const auto& p : d->startingPoints)
    if (p.type != 2)
      addText(Tr("<color=#F9FFD8>【{0}】</color><color=#7DCFFF>{1}</color>", p.name, p.desc));
  // The explored roads are painted first; the marks and starting points follow.
  painting.Stop();
  const int mine = ++fills_;
  // Checks the number again, because it may run at the end of a painting, well after the map
  // arrived.
  auto place = [this, mine] {
    if (mine != fills_) return;
    PlaceStages();
    PlaceStartPoints();
  };
  if (!loadMap) {
    place();
    return;
  }
  auto handle = gameObject()->Handle();
  loadMap([this, handle, mine, place](RouteMinMap* map) {
    // The page may have been destroyed, filled again or hidden while the map loaded.
    if (handle.expired() || mine != fills_ || !gameObject()->activeInHierarchy()) return;
    mapController = map;
    // A map that fails to load still gets its icons, so a starting point can be chosen.
    if (!map) {
      place();
      return;
    }
    // The handle is kept so that a new filling or closing the page can stop the painting.
    painting = ExplorePaint::HeldTracks(this, map, [this, place] {
      ++paintsDone;
      place();
    });
  });
}

ExploreFreeRideTipIcon* ExploreFreeRideUI::MakeIcon(engine::GameObject* parent, int lid, bool dir, float d, bool* placed) {
  // The pair holds the road's number of points and its length. Without a lookup it is zero, which
  // counts as a road not found.
  std::pair<int, float> line = roadLine ? roadLine(lid) : std::pair<int, float>{0, 0.f};
  if (line.first <= 0) {
    engine::Log::Info("route not found id is ", lid);
    *placed = false;
    return nullptr;
  }
  auto* icon = engine::GameObject::Create("ExploreFreeRideTipIcon", parent)->AddComponent<ExploreFreeRideTipIcon>();
  icon->Build();
  // The pair is in the opposite order to the parameters: length first here, then the number of
  // points.
  icon->pointIndex = IconPointIndex(d, line.second, line.first, dir);
  // At its road point on the map as drawn (without the map the icons stay at the area's middle).
  if (const MinTraceLine* drawn = mapController ? mapController->GetRoadById(lid) : nullptr;
      drawn && icon->pointIndex < drawn->positionCount()) {
    const engine::Vector2 at = MapPlace(drawn->points[static_cast<size_t>(icon->pointIndex)]);
    engine::ui::RectTransform::Of(icon->gameObject())->SetAnchoredPosition(at);
    // Must be set before ShowNewPoint, which picks the note's side from it.
    icon->localX = at.x;
  }
  iconList.push_back(icon);
  return icon;
}

// Sets a mark where each stage begins, on the first line of its first route. Stages without such a
// line are passed over. `placed` starts true and MakeIcon just ever clears it, so the first road
// not found ends the placing and later stages get no icon.
void ExploreFreeRideUI::PlaceStages() {
  auto* d = ExploreFreeRideMgr::Instance()->Detail();
  int newTips = 0;
  bool placed = true;
  for (const auto& s : d->eventStages) {
    if (s.routes.empty() || s.routes.front().lines.empty()) continue;
    const auto& first = s.routes.front().lines.front();
    auto* icon = MakeIcon(mapTransform, static_cast<int>(first.id), first.dir, static_cast<float>(s.startDistance), &placed);
    if (!placed) return;
    // At most two notes are put up at once.
    if (newTips < 2 && s.tipStatus == 1) {
      ++newTips;
      icon->ShowNewPoint(static_cast<int>(s.eid));
      icon->gameObject()->SetParent(parent_2);
    }
    // A status of 1 or 0 replaces a note set above, since both methods hide the other looks first.
    // The note stays for other values, such as -1.
    if (s.reachStatus == 1) {
      icon->ShowPassPoint();
      icon->gameObject()->SetParent(parent_1);
    } else if (s.reachStatus == 0) {
      icon->ShowUnPassPoint();
      icon->gameObject()->SetParent(parent_1);
    }
  }
}

void ExploreFreeRideUI::PlaceStartPoints() {
  auto* mgr = ExploreFreeRideMgr::Instance();
  auto* d = mgr->Detail();
  // May still point at icons that Fill has destroyed, so it is emptied before new ones are added.
  allEnterTipIcons.clear();
  // Sorts the manager's own list by type and then sid, so type 1 comes before type 2 and the front
  // is the lowest sid of the lowest type. The default choice below relies on this.
  ExploreSort::SorderStartPoints(d->startingPoints);
  bool placed = true;
  int lastSid = 0;
  bool hasLast = false;
  for (const auto& p : d->startingPoints) {
    auto* icon = MakeIcon(parent_1, static_cast<int>(p.lid), p.dir, static_cast<float>(p.distance), &placed);
    // Leaves the loop rather than the method, so a starting point is still chosen below.
    if (!placed) break;
    const int sid = static_cast<int>(p.sid);
    if (p.type == 1) {
      icon->ShowStartPoint(p.name, [this, sid] { Choose(sid, sid); }, sid);
    } else if (p.type == 2) {
      // The manager gets the point's real sid, the icons get kLastEndSid, to which this icon
      // answers.
      icon->ShowLastEndPoint([this, sid] { Choose(sid, ExploreFreeRideTipIcon::kLastEndSid); });
      hasLast = true;
      lastSid = sid;
    }
    allEnterTipIcons.push_back(icon);
  }
  // The end of the last ride is preferred; without one the first point in sort order is chosen,
  // and with no points the selection stays as it is.
  if (hasLast)
    Choose(lastSid, ExploreFreeRideTipIcon::kLastEndSid);
  else if (!d->startingPoints.empty())
    Choose(static_cast<int>(d->startingPoints.front().sid), static_cast<int>(d->startingPoints.front().sid));
}

// Takes the sid for the manager and the one for the icons separately; they differ just for the end
// of the last ride.
void ExploreFreeRideUI::Choose(int sid, int iconSid) {
  auto* mgr = ExploreFreeRideMgr::Instance();
  // Comes first, because curSelectPoint is read right after it to set the ride's predefined road.
  mgr->SetCurSid(sid);
  if (auto* gc = GameController::manager; gc && mgr->curSelectPoint)
    gc->predefinedLines = {static_cast<int>(mgr->curSelectPoint->lid)};
  UnselectAllEnterIcon(iconSid);
}

void ExploreFreeRideUI::UnselectAllEnterIcon(int exceptSid) {
  for (auto* icon : allEnterTipIcons) {
    icon->SetSelect(exceptSid);
    // Read after SetSelect, which has just set the level. The icon chosen before moves back to
    // parent_1 in the same pass.
    icon->gameObject()->SetParent(icon->level == 2 ? parent_3 : parent_1);
  }
}

}  // namespace quorin
