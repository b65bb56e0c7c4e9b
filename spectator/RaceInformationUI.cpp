/*
 * Runs the panel that shows a race to a spectator: one page with the race facts and the elevation
 * profile, one with the live rider list. Raw positions from `ObserverManager` are filtered by race
 * length, sorted by distance and handed to a recycling list, which calls back to fill each visible
 * row. The panel's status (none, search or comparison) decides which list the rows read. Ticks for
 * a comparison live in `ObserverManager::compareUsers`, shared by rows and panel, and messages on
 * the hub drive pack selection and closing. `Build` creates the widgets before the object is
 * activated, and `Start` then wires them and loads the header.
 */
#include "spectator/RaceInformationUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/Input.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "events/store/EventManager.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoShowAlert.h"
#include "foundation/StringUtility.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "foundation/widgets/RecyclingScrollView.h"
#include "net/http/Telemetry.h"
#include "net/pictures/ImageDownloader.h"
#include "net/realtime/NetManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"
#include "shell/SceneFlow.h"
#include "spectator/OBElevation.h"
#include "spectator/SearchHelper.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {

using DialogKit::MakeRect;
using DialogKit::MakeText;

constexpr float kPageWidth = 812;  // one page of the panel, as the pager moves them
using engine::ui::RectTransform;
using Entry = ObserverNearByDataFromHTTP;

constexpr float kRowHeight = 40;

void Show(engine::GameObject* go, bool on) { engine::SetActiveFast(go, on); }
void Show(engine::ui::Button* b, bool on) {
  if (b) engine::SetActiveFast(b->gameObject(), on);
}

// The hook takes precedence over the engine's active scene, so the home-scene rules can be
// exercised without loading that scene.
int SceneIndex() {
  if (RaceInformationUI::hooks.sceneBuildIndex) return RaceInformationUI::hooks.sceneBuildIndex();
  return engine::SceneManager::ActiveScene().buildIndex();
}

void ClickLog(const std::string& button) {
  if (RaceInformationUI::hooks.clickLog) RaceInformationUI::hooks.clickLog(button);
  else Telemetry::SendButtonClickEventWithTime("OB", button);
}

// Without a controller the mode is 0, for which the data provider returns its null adapter, so
// callers need no check of their own.
int CurMatchType() { return GameController::manager ? static_cast<int>(GameController::manager->CurMatchType()) : 0; }

// The format must take exactly one double. A result longer than the buffer is cut to 63
// characters.
std::string OneDecimal(const char* format, float v) {
  char b[64];
  std::snprintf(b, sizeof b, format, static_cast<double>(v));
  return b;
}

}  // namespace

// --- row ------------------------------------------------------------------------------------

engine::GameObject* RaceInfoItem::Build(engine::GameObject* parent) {
  // The columns side by side across the list's 740: rank (or tick), id, name, pack, power,
  // heart rate, cadence, distance, gap to the leader.
  auto* go = MakeRect(parent, "infoListItem", {0, 0}, {740, kRowHeight});
  auto* row = go->AddComponent<RaceInfoItem>();
  row->bg = go->AddComponent<engine::ui::Image>();
  row->rankWhiteImageBg = DialogKit::MakeImage(go, "rankWhiteImageBg", {-355, 0}, {30, 30});
  row->rankBlackImageBg = DialogKit::MakeImage(go, "rankBlackImageBg", {-355, 0}, {30, 30});
  // Both badges lie at the same spot as the rank number. `SetContent` shows one of them according
  // to the row's parity.
  row->rankWhiteImageBg->sprite = row->rankBlackImageBg->sprite = "Icon/Dot";  // round rank marks
  row->rankBlackImageBg->color = {0.06f, 0.07f, 0.09f, 1};  // the dark badge under the white rank
  // The rank fills its badge's middle.
  row->rankText = MakeText(go, "rankText", {-355, 0}, {22, 18}, "", 13);
  // The tick box occupies the place of the rank, so `SetToggleShow` has to display one and hide
  // the other.
  auto* tick = MakeRect(go, "toggle", {-355, 0}, {30, 30});
  tick->AddComponent<engine::ui::Image>();
  row->toggle = tick->AddComponent<engine::ui::Toggle>();
  row->idText = MakeText(go, "idText", {-304, 0}, {64, 30}, "", 14);
  row->nameText = MakeText(go, "nameText", {-203, 0}, {130, 30}, "", 14);
  row->groupNameText = MakeText(go, "groupNameText", {-89, 0}, {90, 30}, "", 14);
  row->powerText = MakeText(go, "powerText", {-2, 0}, {76, 30}, "", 14);
  row->hearteText = MakeText(go, "hearteText", {78, 0}, {76, 30}, "", 14);
  row->cadenceText = MakeText(go, "cadenceText", {158, 0}, {76, 30}, "", 14);
  row->distanceText = MakeText(go, "distanceText", {238, 0}, {76, 30}, "", 14);
  row->timediffText = MakeText(go, "timediffText", {325, 0}, {90, 30}, "", 14);
  for (auto* t : {row->idText, row->nameText, row->groupNameText}) t->overflow = engine::ui::TextOverflow::Ellipsis;
  row->SetToggleShow(false);
  return go;
}

// Packs count from 1, the leading one. Id 3 gives the text for the third pack, and 0 or below
// means that the rider belongs to no pack.
std::string RaceInfoItem::GroupName(int32_t groupId) {
  if (groupId < 1) return "--";
  if (groupId == 1) return Tr("领先集团");
  return Tr("第{0}集团", groupId);
}

// Metres are printed whole here, unlike in the header: 999 gives "999 m", 1000 gives "1.0 km" and
// 12345 gives "12.3 km".
std::string RaceInfoItem::DistanceText(int32_t d) {
  if (d >= 1000) return OneDecimal("%.1f km", static_cast<float>(d) / 1000.0f);
  return std::to_string(d) + " m";
}

void RaceInfoItem::SetToggleShow(bool show) {
  Show(toggle->gameObject(), show);
  Show(rankText->gameObject(), !show);
}

// Rows are recycled, so everything a previous rider left behind must be overwritten here: texts,
// colours, badges and the tick's listener.
void RaceInfoItem::SetContent(const Entry* entry, int index, const std::string& timeDiff) {
  if (!entry) return;
  // Gives 0 or 1 for negative indices too: -1 % 2 is -1 in C++, and adding 2 before the second
  // remainder turns it into 1.
  const int p = ((index % 2) + 2) % 2;
  // The row keeps its own copy, because the caller's entry is a temporary while `Update` reads the
  // data on later frames.
  data = *entry;
  const engine::Color ink = p == 1 ? engine::Color::White() : Util::GetColorFromString("#000000");
  rankText->text = std::to_string(entry->rank);
  rankText->color = ink;
  if (toggle) {
    // The listener of the rider shown before must go first, or one tick would add or remove that
    // rider as well.
    toggle->onValueChanged.RemoveAllListeners();
    toggle->colors.normalColor = ink;
    toggle->colors.selectedColor = ink;
    // Id and pack are copied for the listener, which runs long after `entry` has ceased to be
    // valid.
    const uint32_t id = entry->id;
    const int32_t group = entry->groupId;
    toggle->onValueChanged.AddListener([id, group](bool on) {
      auto* ob = ObserverManager::Instance();
      if (on) ob->AddCompareUser(static_cast<int32_t>(id), group);
      else ob->RemoveCompareUser(static_cast<int32_t>(id));
    });
  }
  nameText->text = StringUtility::TruncateWithOverflowEllipsis(entry->username, 10);
  groupNameText->text = GroupName(entry->groupId);
  std::string number;
  // The race number is looked up by rider id. A rider without a number card gets an empty cell,
  // not the text of the row's last user.
  if (EventManager* em = EventManager::Instance())
    if (auto it = em->numberCards.find(entry->id); it != em->numberCards.end()) number = it->second;
  idText->text = number;
  powerText->text = std::to_string(entry->power) + " W";
  hearteText->text = std::to_string(entry->heartRate) + " bpm";
  cadenceText->text = std::to_string(entry->cadence) + " rpm";
  distanceText->text = DistanceText(entry->realDistance);
  timediffText->text = timeDiff;
  // Odd rows are yellow with white rank ink on the dark badge, even rows faintly white with black
  // ink on the light one. Ink, ground and badge all follow `p` and must change together.
  bg->color = p == 1 ? Util::GetColorFromString("#F9F905", 0.4f) : engine::Color{1, 1, 1, 0.1f};
  Show(rankWhiteImageBg->gameObject(), p == 0);
  Show(rankBlackImageBg->gameObject(), p == 1);
}

// Runs each frame to bring the tick in line with the shared compare list, since that list is also
// changed outside this row.
void RaceInfoItem::Update() {
  if (!data || !toggle) return;
  auto* ob = ObserverManager::Existing();
  if (!ob) return;
  const bool ticked = std::find(ob->compareUsers.begin(), ob->compareUsers.end(), static_cast<int32_t>(data->id)) !=
                      ob->compareUsers.end();
  // At most four riders ticked from the rows.
  toggle->SetInteractable(ob->compareUsers.size() < 4 || ticked);
  // The list wins over the box: a rider taken out of `compareUsers` elsewhere loses the tick on
  // the next frame. With four riders chosen, a ticked row stays usable so that it can be unticked.
  if (toggle->isOn() != ticked) toggle->SetIsOn(ticked);
}

// --- page switcher --------------------------------------------------------------------------

void RaceInfomationUIAnim::Start() {
  // The home scene has no rider list to page to, so its dot is hidden and the pager switches
  // itself off before `Begin` sets up any paging.
  if (SceneIndex() == RaceInformationUI::kHomeScene) {
    if (showInfoListToggle) Show(showInfoListToggle->gameObject(), false);
    SetEnabled(false);
    return;
  }
  Begin();
  UpdateToggleState();
}

void RaceInfomationUIAnim::Update() {
  // The timer may end slightly below zero, which is fine because it is tested just for being above
  // zero.
  if (clickTimer > 0) clickTimer -= static_cast<float>(engine::Time::deltaTime());
  StepSlide();
}

void RaceInfomationUIAnim::OnPointerDown(float x) {
  clickTimer = minClickDuration;
  // A press during a slide starts no drag, so the moving page is not taken as a new starting
  // point.
  if (Sliding()) return;
  isDragging = true;
  dragStartPositionX = x;
  engine::Log::Info("StartDragDetection ", x);
}

void RaceInfomationUIAnim::OnPointerUp(float x) {
  if ((clickTimer > 0 && !isDragging) || Sliding()) return;
  isDragging = false;
  const float delta = x - dragStartPositionX;
  engine::Log::Info("HandleDragDetection ", delta);
  // A drag to the right gives a positive difference and brings back the previous page, one to the
  // left the next. A movement equal to the threshold or smaller changes nothing.
  if (std::abs(delta) > slideDetectionThreshold) {
    if (delta > 0) SwitchPrePage([this] { UpdateToggleState(); });
    else SwitchNextPage([this] { UpdateToggleState(); });
  }
}

void RaceInfomationUIAnim::ShowPage(int index) {
  // Even when no page is to be turned, the dots are set again, because the click that led here has
  // already flipped one of them.
  if (Sliding() || index == curPageIndex) return UpdateToggleState();
  if (index > curPageIndex) SwitchNextPage([this] { UpdateToggleState(); });
  else SwitchPrePage([this] { UpdateToggleState(); });
}

void RaceInfomationUIAnim::UpdateToggleState() {
  const bool list = curPageIndex == 1;
  // Set without notifying: the listeners of these toggles call `ShowPage`, which would lead
  // straight back to this method.
  if (showInfoListToggle) showInfoListToggle->SetIsOnWithoutNotify(list);
  if (showElevationToggle) showElevationToggle->SetIsOnWithoutNotify(!list);
}

// --- panel ----------------------------------------------------------------------------------

RaceInformationUI* RaceInformationUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "RaceInformationUI", {0, 0}, {1920, 1080});
  // The object stays inactive until its widgets exist, since `OnEnable` already uses `searchInput`
  // and the list, both created further down.
  go->SetActive(false);
  auto* ui = go->AddComponent<RaceInformationUI>();
  // The panel stands over the ride's map and elevation strip (their canvas draws at 5).
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = 10;
  // The backdrop the home-scene openers switch on.
  auto* backdrop = go->AddComponent<engine::ui::Image>();
  backdrop->color = {0, 0, 0, 0.6f};
  backdrop->SetEnabled(false);
  // The panel shows one page of 812 at a time; the other waits beside it, clipped, until the
  // pager slides it in.
  ui->bg = MakeRect(go, "bg", {0, 0}, {kPageWidth, 600});
  ui->bg->AddComponent<engine::ui::Image>()->color = {0.06f, 0.07f, 0.09f, 1};  // a card: nothing of the race shows through
  ui->bg->AddComponent<engine::ui::RectMask2D>();
  // Page 0: the race and its profile.
  auto* elevationPage = MakeRect(ui->bg, "elevationPage", {0, 0}, {kPageWidth, 600});
  ui->logo = DialogKit::MakeImage(elevationPage, "logo", {-300, 240}, {160, 70});
  ui->matchNameText = MakeText(elevationPage, "matchNameText", {60, 240}, {560, 40}, "", 24);
  ui->distanceText = MakeText(elevationPage, "distanceText", {-200, 160}, {300, 30}, "", 18);
  ui->totalClimbText = MakeText(elevationPage, "totalClimbText", {150, 160}, {300, 30}, "", 18);
  ui->startClimbText = MakeText(elevationPage, "startClimbText", {-200, 110}, {300, 30}, "", 18);
  ui->endClimbText = MakeText(elevationPage, "endClimbText", {150, 110}, {300, 30}, "", 18);
  ui->elevationView = OBElevation::Build(elevationPage, {700, 220});
  // What the numbered dots on the profile stand for: the packs of the race watched, as the pack
  // strip numbers them (a race looked at from home has none).
  ui->packLegend = MakeRect(elevationPage, "packLegend", {0, -200}, {700, 24});
  DialogKit::MakeImage(ui->packLegend, "dot", {-170, 0}, {18, 18})->sprite = "OB/GroupNo1";  // a pack's numbered badge
  MakeText(ui->packLegend, "text", {60, 0}, {420, 24}, Tr("Packs on the course, numbered from the front"), 14)->alignment =
      engine::ui::TextAnchor::MiddleLeft;
  // Page 1: the riders. The top row from the left: map, search, stop, compare, OK, cancel.
  auto* listPage = MakeRect(ui->bg, "listPage", {kPageWidth, 0}, {kPageWidth, 600});
  ui->minimapButton = DialogKit::MakeButton(listPage, "minimapButton", {-358, 250}, {60, 40}, Tr("Map")).first;
  // The search field a person can see and type in, as on the race screen: its own ground, the
  // typed text and, while empty, what it looks for.
  ui->searchInput = MakeRiderSearchField(listPage, "searchInput", -176, 250, 280, 40, 16);
  ui->searchStopButton = DialogKit::MakeButton(listPage, "searchStopButton", {-10, 250}, {60, 40}, "x").first;
  ui->playerComparisonButton = DialogKit::MakeButton(listPage, "playerComparisonButton", {120, 250}, {140, 40}, Tr("Compare")).first;
  ui->confirmButton = DialogKit::MakeButton(listPage, "confirmButton", {270, 250}, {100, 40}, Tr("OK")).first;
  ui->cancelbutton = DialogKit::MakeButton(listPage, "cancelbutton", {365, 250}, {80, 40}, Tr("Cancel")).first;
  // The page arrows stand at the sides of the columns.
  ui->leftButton = DialogKit::MakeButton(listPage, "leftButton", {-390, 0}, {30, 60}, "<").first;
  ui->rightButton = DialogKit::MakeButton(listPage, "rightButton", {390, 0}, {30, 60}, ">").first;
  // What each column of the rows is, over them.
  {
    auto* heading = MakeRect(listPage, "columnHeading", {0, 196}, {740, 28});
    // Positions and widths repeat those of the columns in `RaceInfoItem::Build`. A change to one
    // table needs the same change in the other, or headings and values drift apart.
    const struct {
      const char* key;
      float x, width;
    } heads[] = {{"Race no.", -304, 64}, {"Rider", -203, 130}, {"Pack", -89, 90},   {"Power", -2, 76},
                 {"Heart rate", 78, 76}, {"Cadence", 158, 76}, {"Distance", 238, 76}, {"Gap", 325, 90}};
    for (const auto& h : heads) {
      auto* t = MakeText(heading, std::string("head") + h.key, {h.x, 0}, {h.width, 28}, Tr(h.key), 13);
      t->color = {0.6f, 0.63f, 0.68f, 1};
      t->resizeTextForBestFit = true;
      t->resizeTextMinSize = 10;
      t->resizeTextMaxSize = 13;
    }
  }
  auto* columns = MakeRect(listPage, "columns", {0, -45}, {740, 450});
  ui->scrollRect = columns->AddComponent<engine::ui::ScrollRect>();
  // The outer scroll view moves sideways and the inner one up and down, so each direction is
  // handled by exactly one of them.
  ui->scrollRect->vertical = false;
  auto* wide = MakeRect(columns, "wide", {0, 0}, {740, 450});
  ui->scrollRect->content = RectTransform::Of(wide);
  auto* view = MakeRect(wide, "list", {0, 0}, {740, 450});
  auto* content = engine::GameObject::Create("Content", view).get();
  auto* crt = RectTransform::Of(content);
  // The content is stretched across the view and pinned to its top edge, so that added rows extend
  // it downwards.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  auto* rows = view->AddComponent<engine::ui::ScrollRect>();
  rows->content = crt;
  rows->horizontal = false;
  ui->listRowTemplate = RaceInfoItem::Build(go);
  ui->listRowTemplate->SetActive(false);
  ui->listView = view->AddComponent<RecyclingScrollView>();
  ui->listView->itemPrefab = ui->listRowTemplate;
  // Further rows come from the same builder as the template, which keeps the layout and the 40
  // unit height of both equal.
  ui->listView->rowBuilder = [](engine::GameObject* parent) { return RaceInfoItem::Build(parent); };
  // Close in the panel's top-right corner; the page dots at the card's foot.
  ui->closeButton = DialogKit::MakeButton(go, "closeButton", {kPageWidth / 2 - 35, 265}, {50, 50}, "x").first;
  RectTransform::Of(ui->closeButton->gameObject())->overlay = true;  // it stands on the card
  ui->anim = ui->bg->AddComponent<RaceInfomationUIAnim>();
  // The order fixes the page numbers: 0 is the elevation page and 1 the list. The dots' listeners
  // and `UpdateToggleState` rely on it.
  ui->anim->itemObjs = {elevationPage, listPage};
  auto toggle = [&](const char* name, float x) {
    // A page dot: a dim ring of its page, lit white while its page shows.
    auto* t = MakeRect(go, name, {x, -278}, {16, 16});
    RectTransform::Of(t)->overlay = true;  // it stands on the card, at its foot
    auto* dot = t->AddComponent<engine::ui::Image>();
    dot->sprite = "Icon/Dot";
    dot->color = {1, 1, 1, 0.3f};
    auto* lit = DialogKit::MakeImage(t, "Checkmark", {0, 0}, {16, 16});
    lit->sprite = "Icon/Dot";
    lit->raycastTarget = false;
    auto* toggle = t->AddComponent<engine::ui::Toggle>();
    toggle->graphic = lit;
    return toggle;
  };
  ui->anim->showElevationToggle = toggle("showElevationToggle", -12);
  ui->anim->showInfoListToggle = toggle("showInfoListToggle", 12);
  RaceInfomationUIAnim* pager = ui->anim;
  // The new toggle value is ignored on purpose: clicking the dot that is already lit would switch
  // it off, and `ShowPage` puts the mark back.
  pager->showElevationToggle->onValueChanged.AddListener([pager](bool) { pager->ShowPage(0); });
  pager->showInfoListToggle->onValueChanged.AddListener([pager](bool) { pager->ShowPage(1); });
  go->SetActive(true);
  return ui;
}

bool RaceInformationUI::InHome() const { return SceneIndex() == kHomeScene; }

void RaceInformationUI::Awake() {
  // The callback captures this panel, so its token is kept and given back in `OnDestroy`.
  if (auto* gc = GameController::manager)
    tokens.push_back(gc->tinyMsgHub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) { OnObserverUIMsg(m); }));
}

void RaceInformationUI::OnEnable() {
  SetAllRaceItemToggle(false);
  // Search and comparison are left first, so that `ExitStatus` can end a running comparison before
  // the shared group and users are wiped below. These live in `ObserverManager` and outlast the
  // panel, so a reopened panel would otherwise inherit old ticks.
  ResetSearchStatus();
  if (auto* ob = ObserverManager::Existing()) {
    ob->curCompareGroupId = -1;
    ob->compareUsers.clear();
  }
}

void RaceInformationUI::Start() {
  // A provider set beforehand is kept. One must exist before the next steps: the header
  // dereferences it, and the position filter takes the race length from it.
  if (!dataProvider) dataProvider = std::make_unique<RaceDataProvider>();
  if (!calculator) calculator = std::make_unique<RaceInfoCalculator>();
  UpdateHeaderInfo();
  Show(packLegend, !InHome());  // the dots follow the packs of a race being watched
  infoList = GetFilteredPositions();
  // The list is set up just while a ride's `BikeManager` exists. Otherwise `listSetUp` stays false
  // and later refreshes return from `SetRowCount` at once.
  if (BikeManager::manager) SetUpList();
  searchStopButton->onClick.AddListener([this] { ResetSearchStatus(); });
  Show(searchStopButton, false);
  closeButton->onClick.AddListener([this] { Close(); });
  minimapButton->onClick.AddListener([this] { OnMinimap(); });
  playerComparisonButton->onClick.AddListener([this] {
    // The status has to change before the refresh, because the refresh picks its list by the
    // status.
    Status(RaceInfomationStatus::Comparison);
    UpdateRankingList();
  });
  confirmButton->onClick.AddListener([this] { PlayerComparison(); });
  cancelbutton->onClick.AddListener([this] { Status(RaceInfomationStatus::None); });
  searchInput->onEndEdit.AddListener([this](const std::string& t) { Search(t); });
  if (leftButton)
    leftButton->onClick.AddListener([this] {
      // The two arrows exclude each other: at the left end just the right arrow is offered, and
      // the other way round.
      Show(leftButton, false);
      Show(rightButton, true);
      scrollRect->SetHorizontalNormalizedPosition(0);
    });
  if (rightButton)
    rightButton->onClick.AddListener([this] {
      Show(leftButton, true);
      Show(rightButton, false);
      scrollRect->SetHorizontalNormalizedPosition(horizontalNormalizedPosition);
    });
  if (auto* gc = GameController::manager)
    closetoken = gc->tinyMsgHub.Subscribe<SeriesBackCloseObElevation>([this](const SeriesBackCloseObElevation&) {
      engine::GameObject::Destroy(gameObject());
    });
  // At home there is no live list to search, compare or map, so those controls disappear together
  // with the right arrow.
  if (InHome()) {
    SetShowAllButton(false);
    Show(rightButton, false);
  }
  Show(leftButton, false);
  if (!InHome()) {
    Show(confirmButton, false);
    Show(cancelbutton, false);
  }
}

void RaceInformationUI::Update() {
  // Frame times are summed and the list refreshed once they exceed `updateTime`. The remainder is
  // dropped, so the interval is slightly longer than the set value.
  timer += static_cast<float>(engine::Time::deltaTime());
  if (timer > updateTime) {
    timer = 0;
    UpdateRankingList();
  }
  if (engine::ui::Input::GetKeyDown(engine::ui::KeyCode::Tab)) OnMinimap();
}

void RaceInformationUI::OnDisable() {
  // Raises the flag for the main spectator screen whichever way the panel disappears, also when it
  // is hidden without `Close`.
  if (auto* ob = ObserverManager::Existing()) ob->mainNeedUpdate = true;
}

void RaceInformationUI::OnDestroy() {
  auto* gc = GameController::manager;
  if (gc) {
    // Both kinds of subscription hold `this`, so they have to be dropped before the panel's memory
    // goes.
    gc->tinyMsgHub.Unsubscribe(closetoken);
    for (auto& t : tokens) gc->tinyMsgHub.Unsubscribe(t);
  }
  tokens.clear();
}

void RaceInformationUI::Status(RaceInfomationStatus s) {
  // Entering the current status again does nothing, so neither the exit nor the entry steps are
  // repeated.
  if (s == _status) return;
  // The exit steps run while `_status` still has its old value and the entry steps after the
  // change. `EnterStatus` needs this, as `SetRowCount` may call `GetListData`, which chooses the
  // list by `_status`.
  ExitStatus(_status);
  _status = s;
  EnterStatus(s);
}

// Tells the list view how many rows there are and has the visible ones filled. `count` should
// match the size of the list in use, since a row beyond its end is hidden.
void RaceInformationUI::SetRowCount(int count, const std::vector<Entry>* list) {
  if (!listSetUp) return;
  // The rows of one refresh share one reading of the list (the caller's when it just read it).
  std::vector<Entry> read;
  if (!list) {
    read = GetListData();
    list = &read;
  }
  // The pointer is borrowed for this one call, during which the row callbacks read through it. It
  // must be cleared right after, as it may point to the local `read`. Rows filled later, for
  // instance by scrolling, fetch the list anew.
  refreshSource_ = list;
  listView->InitScrollViewData(count);
  refreshSource_ = nullptr;
}

void RaceInformationUI::SetUpList() {
  // The fill callback has to be in place before the first count is set, since setting it asks for
  // rows.
  listView->SetUpdateItemFunc([this](engine::GameObject* row, int index) { OnGetItemByIndex(row, index); });
  listSetUp = true;
  SetRowCount(static_cast<int>(infoList.size()), &infoList);
}

void RaceInformationUI::EnterStatus(RaceInfomationStatus s) {
  auto* ob = ObserverManager::Instance();
  switch (s) {
    case RaceInfomationStatus::None:
      Show(confirmButton, false);
      Show(cancelbutton, false);
      SetAllRaceItemToggle(false);
      searchInput->SetTextWithoutNotify("");
      infoList = GetFilteredPositions();
      SetRowCount(static_cast<int>(infoList.size()));
      break;
    case RaceInfomationStatus::Search:
      Show(searchStopButton, true);
      Show(confirmButton, false);
      Show(cancelbutton, false);
      SetAllRaceItemToggle(false);
      SetRowCount(static_cast<int>(finalSearchResult.size()));
      break;
    case RaceInfomationStatus::Comparison:
      // Triggers the right arrow's own listener, so the view scrolls and the arrows swap just as
      // with a real click.
      if (rightButton) rightButton->onClick.Invoke();
      Show(confirmButton, true);
      Show(cancelbutton, true);
      SetAllRaceItemToggle(true);
      searchInput->SetTextWithoutNotify("");
      // While no pack is chosen, riders of all packs are offered. Once one is chosen,
      // `OnObserverUIMsg` sets the rows from that pack's list.
      if (ob->curCompareGroupId == -1) SetRowCount(static_cast<int>(GetFilteredPositions1().size()));
      break;
  }
}

void RaceInformationUI::ExitStatus(RaceInfomationStatus s) {
  auto* ob = ObserverManager::Instance();
  switch (s) {
    case RaceInfomationStatus::None: break;
    case RaceInfomationStatus::Search: Show(searchStopButton, false); break;
    case RaceInfomationStatus::Comparison:
      // Sent while `curCompareGroupId` still names the chosen pack; the reset to -1 comes after
      // it. The shared list of riders is cleared last, once the ticks are gone.
      ob->Publish(ObserverUIMessageType::SELECT_SAME_GROUP_COMPARE_USER);
      ob->curCompareGroupId = -1;
      Show(confirmButton, false);
      Show(cancelbutton, false);
      SetAllRaceItemToggle(false);
      ob->ClearCompareUser();
      break;
  }
}

void RaceInformationUI::SetShowAllButton(bool isShow) {
  Show(minimapButton, isShow);
  Show(confirmButton, isShow);
  Show(cancelbutton, isShow);
  Show(playerComparisonButton, isShow);
  Show(searchStopButton, isShow);
  Show(searchInput->gameObject(), isShow);
}

// Collects the row components that the recycling list currently holds, leaving out empty places.
// They may include hidden rows, which `ShownRows` filters out.
std::vector<RaceInfoItem*> RaceInformationUI::Rows() const {
  std::vector<RaceInfoItem*> out;
  if (!listView) return out;
  for (auto* row : listView->itemList)
    if (auto* item = row ? row->GetComponent<RaceInfoItem>() : nullptr) out.push_back(item);
  return out;
}

std::vector<RaceInfoItem*> RaceInformationUI::ShownRows() const {
  std::vector<RaceInfoItem*> out;
  for (auto* r : Rows())
    if (r->gameObject()->activeSelf() && r->data) out.push_back(r);
  // Recycled rows do not lie in screen order in the pool, so they are sorted by position. A
  // greater y is higher up: a row at 0 comes before one at -40.
  std::stable_sort(out.begin(), out.end(), [](RaceInfoItem* a, RaceInfoItem* b) {
    return RectTransform::Of(a->gameObject())->anchoredPosition().y > RectTransform::Of(b->gameObject())->anchoredPosition().y;
  });
  return out;
}

void RaceInformationUI::SetAllRaceItemToggle(bool show) {
  for (auto* row : Rows()) {
    // Uses the notifying setter, so the row's listener also removes the rider from the shared
    // compare list. Clearing the box alone would leave the rider selected.
    if (row->toggle->isOn()) row->toggle->SetIsOn(false);
    row->SetToggleShow(show);
  }
}

void RaceInformationUI::ResetSearchStatus() {
  searchInput->SetTextWithoutNotify("");
  Status(RaceInfomationStatus::None);
}

void RaceInformationUI::Close() {
  if (auto* ob = ObserverManager::Existing()) ob->mainNeedUpdate = true;
  // The steps after this line use the controller and static helpers but no member of the panel,
  // and later additions should keep to that. Callers that go on after `Close` likewise work with
  // pointers and values taken before it.
  engine::GameObject::Destroy(gameObject());
  if (auto* gc = GameController::manager) {
    ObElevationShowSeresdetailUI m;
    m.isShow = true;
    gc->tinyMsgHub.Publish(m);
  }
  ClickLog("CloseMatchDetail");
}

void RaceInformationUI::PlayerComparison() {
  engine::Log::Info("开始选手对比");
  auto* ob = ObserverManager::Instance();
  // Two to four riders pass: with one the first message appears, with five the second. Without an
  // alert to show it, the text goes to the log.
  const size_t n = ob->compareUsers.size();
  auto toast = [](const std::string& text) {
    auto* gc = GameController::manager;
    if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
    else engine::Log::Warning("[OB] ", text);
  };
  if (n <= 1) return toast(Tr("请选择2个以上选手进行对比"));
  if (n >= 5) return toast(Tr("最多选择4位选手进行对比"));
  // The panel closes before the start message is sent, so the comparison does not open underneath
  // it.
  Close();
  ob->Publish(ObserverUIMessageType::COMEPARE_USER_START);
}

// Scrolls the pack's list to the first ticked rider. It works on the same filtered list that the
// rows show, so a position in it is also a row index.
void RaceInformationUI::SelectSameGroupUser() {
  auto* ob = ObserverManager::Instance();
  const auto list = GetFilteredPositions2();
  if (!listSetUp) return;
  if (ob->compareUsers.empty() || list.empty()) {
    listView->TopOnIndex(0);
    return;
  }
  // Stays 0 when the ticked rider is not in this pack, which leads to the top of the list.
  int i = 0;
  for (size_t k = 0; k < list.size(); ++k)
    if (static_cast<int32_t>(list[k].id) == ob->compareUsers.front()) {
      i = static_cast<int>(k);
      break;
    }
  // Worked out once, after a row has been filled and its height is known: a view of 450 with rows
  // of 40 gives 11 whole rows.
  if (showItemCount == -1 && visibleItemHeight > 0)
    showItemCount = static_cast<int>(RectTransform::Of(listView->gameObject())->sizeDelta.y / visibleItemHeight);
  // Stops the jump early enough to keep the last screen full. With 20 riders, 11 visible and the
  // rider at 15, it goes to min(15, 9) = 9. With 5 riders the result is negative and the list
  // stays where it is, since they all fit.
  const int jump = std::min(i, static_cast<int>(list.size()) - std::max(0, showItemCount));
  engine::Log::Info("[OB] compare row ", i, " visible ", showItemCount, " jump ", jump);
  if (jump >= 0) listView->TopOnIndex(jump);
}

// --- header ---------------------------------------------------------------------------------

void RaceInformationUI::UpdateHeaderInfo() {
  // Held as a shared pointer because the elevation routine started at the end still needs the
  // adapter after this function has returned.
  std::shared_ptr<RaceDataProvider::IMatchInfo> info = dataProvider->GetMatchInfo(CurMatchType());
  const std::string name = WatchedRaceName();
  const std::string stage = info->stage();
  // The separator only between a name and a stage: never a lone bar.
  matchNameText->text = name.empty() || stage.empty() ? name + stage : name + " | " + stage;
  distanceText->text = Tr("总里程  {0}", RaceInfoCalculator::FormatDistance(info->Distance()));
  totalClimbText->text = Tr("累计爬升  {0}", RaceInfoCalculator::FormatDistance(info->Elevation()));
  // A race without a logo shows none (not an empty picture), its name centred on the card.
  Show(logo->gameObject(), !info->event_logo().empty());
  if (auto* rt = RectTransform::Of(matchNameText->gameObject())) {
    const bool logoShown = !info->event_logo().empty();
    rt->SetAnchoredPosition({logoShown ? 60.0f : 0.0f, 240});
    rt->sizeDelta.x = logoShown ? 560 : 700;
  }
  if (!info->event_logo().empty()) {
    engine::ui::Image* img = logo;
    // The download may finish after the panel has been closed. The weak handle tells the failure
    // callback whether the picture still exists before it touches it.
    std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
    ImageDownloader::DownloadImageAsync(
        info->event_logo(), ImageTarget::Of(logo), [] { engine::Log::Info("Download completed!"); },
        [img, alive] {
          if (!alive.expired()) Show(img->gameObject(), false);
        });
  }
  engine::StartRoutine(UpdateElevationInfo(info), gameObject()->Handle());
}

engine::Task<void> RaceInformationUI::UpdateElevationInfo(std::shared_ptr<RaceDataProvider::IMatchInfo> info) {
  // The two heights are fetched one after the other, and the texts change just when both are
  // known, so the page does not show a new start beside an old end.
  const float start = co_await GetStartElevationAsync(info);
  const float end = co_await GetEndElevation(info);
  startClimbText->text = Tr("起点海拔  {0}m", OneDecimal("%.1f", start));
  endClimbText->text = Tr("终点海拔  {0}m", OneDecimal("%.1f", end));
  ++elevationLoads;
}

engine::Task<float> RaceInformationUI::GetStartElevationAsync(std::shared_ptr<RaceDataProvider::IMatchInfo> info) {
  // An unknown start of -1 becomes 0, which reads the height at the road's beginning.
  const float s = info ? std::max(0.0f, info->StartDistance()) : -1;
  std::shared_ptr<RouteData> road = co_await GetPrimaryRoad(info);
  // Looked up forwards whatever the riding direction, because the start distance is a position
  // counted from the road's beginning. `GetEndElevation` treats it the same way. A road that could
  // not be loaded gives -1.
  co_return RaceInfoCalculator::GetElevationAtDistance(road.get(), s, true);
}

engine::Task<std::shared_ptr<RouteData>> RaceInformationUI::GetPrimaryRoad(std::shared_ptr<RaceDataProvider::IMatchInfo> info) {
  if (!info) co_return nullptr;
  const std::vector<int> lines = info->Lines();
  if (lines.empty()) co_return nullptr;
  std::shared_ptr<RouteData> road = co_await GetRoute(info, lines.front());
  co_return road;
}

engine::Task<std::shared_ptr<RouteData>> RaceInformationUI::GetRoute(std::shared_ptr<RaceDataProvider::IMatchInfo> info,
                                                                     int routeId) {
  // During a ride its route net is the sole source: a road it lacks gives null, with no attempt at
  // the asset files. The pointer returned from the net owns nothing, so it is good just as long as
  // the net keeps that road.
  if (BikeManager* bm = BikeManager::manager) {
    CatmullRomSpline* road = bm->routeNet ? bm->routeNet->GetRouteById(routeId) : nullptr;
    if (!road || !road->data) co_return nullptr;
    // The ride's own road: shared without taking it over.
    co_return std::shared_ptr<RouteData>(std::shared_ptr<RouteData>{}, road->data.get());
  }
  std::shared_ptr<RouteData> data = co_await GetRouteData(info, routeId);
  co_return data;
}

engine::Task<std::shared_ptr<RouteData>> RaceInformationUI::GetRouteData(std::shared_ptr<RaceDataProvider::IMatchInfo> info,
                                                                         int lineId) {
  const uint32_t map = info ? static_cast<uint32_t>(info->map_id()) : 0;
  const std::string prefix = SceneFlow::GetMapPrefix(map);
  // Some maps keep their roads in the download catalogue, which has to be awaited; the others are
  // read directly from the packed resources.
  if (SceneFlow::IsZudadMap(map)) {
    std::shared_ptr<RouteData> data = co_await ReadZudadRouteData(prefix, lineId);
    co_return data;
  }
  co_return ReadRouteData(prefix, lineId);
}

// An unreadable and an undecodable asset both end in null and a warning, which the elevation
// methods then turn into -1 or a skipped road.
std::shared_ptr<RouteData> RaceInformationUI::ReadRouteData(const std::string& prefix, int lineId) {
  const std::string path = RouteAssets::ResourcePath(prefix, lineId);
  auto bytes = RouteAssets::LoadResource(path);
  if (!bytes) {
    engine::Log::Warning("[OB] route asset ", path, " cannot be read");
    return nullptr;
  }
  std::string error;
  std::unique_ptr<RouteData> data = DecodeRouteData(*bytes, &error);
  if (!data) engine::Log::Warning("[OB] route asset ", path, " cannot be decoded: ", error);
  return std::shared_ptr<RouteData>(std::move(data));
}

// The prefix is taken by value, as a reference could dangle while the coroutine is suspended.
engine::Task<std::shared_ptr<RouteData>> RaceInformationUI::ReadZudadRouteData(std::string prefix, int lineId) {
  const std::string address = RouteAssets::GetMapsDataPath(prefix, lineId);
  std::optional<RouteAssets::Bytes> bytes = co_await RouteAssets::LoadFromCatalogue(address);
  if (!bytes) co_return nullptr;
  std::string error;
  std::unique_ptr<RouteData> data = DecodeRouteData(*bytes, &error);
  if (!data) engine::Log::Warning("[OB] route asset ", address, " cannot be decoded: ", error);
  co_return std::shared_ptr<RouteData>(std::move(data));
}

// Walks along the race's roads, using up the distance until it ends on one of them. Take roads of
// 1000 and 800, a forward start at 200 and a race of 1500: the first road uses 800, leaving 700.
// If the second is ridden backwards, the finish lies at 800 - 700 = 100 from its beginning.
engine::Task<float> RaceInformationUI::GetEndElevation(std::shared_ptr<RaceDataProvider::IMatchInfo> info) {
  if (!info) co_return -1.0f;
  const std::vector<int> lines = info->Lines();
  const std::vector<bool> dirs = info->Directions();
  // Roads and directions are paired by index, so lists of different lengths cannot be evaluated.
  if (lines.empty() || lines.size() != dirs.size()) co_return -1.0f;
  float remaining = info->Distance();
  const float start = info->StartDistance();
  std::shared_ptr<RouteData> last;
  for (size_t i = 0; i < lines.size(); ++i) {
    last = co_await GetRoute(info, lines[i]);
    if (!last) continue;  // a missing road is skipped
    const bool forward = dirs[i];
    const float L = last->totalDistance;
    // What can be ridden on this road. Later roads count in full, the first one from the start
    // point: at 300 on a road of 1000 that is 700 forwards and 300 backwards. The clamp keeps a
    // start outside the road from giving a negative length or more than the road has.
    const float available = i > 0 ? L : L - std::clamp(forward ? start : L - start, 0.0f, L);
    if (available >= remaining) {
      float position = i == 0 ? (forward ? start + remaining : start - remaining) : (forward ? remaining : L - remaining);
      position = std::clamp(position, 0.0f, L);
      if (last->elevations.empty()) co_return -1.0f;
      const long n = static_cast<long>(last->elevations.size());
      // Heights are stored per whole unit of distance, as in `GetElevationAtDistance`. The clamp
      // covers a finish exactly at the road's end when there is no sample with that index.
      const long k = std::clamp(static_cast<long>(std::trunc(position)), 0L, n - 1);
      co_return last->elevations[static_cast<size_t>(k)];
    }
    remaining -= available;
  }
  if (!last || last->elevations.empty()) co_return -1.0f;
  co_return last->elevations.back();
}

// --- lists ----------------------------------------------------------------------------------

const std::vector<Entry>& RaceInformationUI::GetRawPositions() const {
  // The method returns a reference, so the empty answer must outlive the call; hence the static
  // vector.
  static const std::vector<Entry> none;
  auto* ob = ObserverManager::Existing();
  return ob ? ob->observerNearByDataFromHTTPs : none;
}

void RaceInformationUI::SortPositions(std::vector<Entry>& list) {
  // The rider furthest along comes first. The sort is stable, so riders level with each other keep
  // their order from the raw list and do not swap rows at random.
  std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.realDistance > b.realDistance; });
}

namespace {
template <typename Keep>
std::vector<Entry> Filtered(const RaceInformationUI& ui, Keep keep) {
  // Riders beyond the race length are dropped: with 2000, a rider at 2000 stays and one at 2001
  // goes. When the length is unknown (-1), a rider at 0 or more does not pass, so the list is
  // empty.
  const float total = ui.dataProvider ? ui.dataProvider->GetMatchInfo(CurMatchType())->Distance() : -1;
  std::vector<Entry> out;
  for (const auto& e : ui.GetRawPositions())
    if (static_cast<float>(e.realDistance) <= total && keep(e)) out.push_back(e);
  RaceInformationUI::SortPositions(out);
  return out;
}
}  // namespace

std::vector<Entry> RaceInformationUI::GetFilteredPositions() const {
  return Filtered(*this, [](const Entry&) { return true; });
}

std::vector<Entry> RaceInformationUI::GetFilteredPositions1() const {
  return Filtered(*this, [](const Entry& e) { return e.groupId > 0; });
}

std::vector<Entry> RaceInformationUI::GetFilteredPositions2() const {
  auto* ob = ObserverManager::Existing();
  // Read once before filtering, so the whole pass compares with the same pack.
  const int32_t g = ob ? ob->curCompareGroupId : -1;
  return Filtered(*this, [g](const Entry& e) { return e.groupId == g; });
}

void RaceInformationUI::ResreshSearchResult() {
  for (const auto& s : finalSearchResult)
    for (auto& e : infoList)
      if (e.id == s.id) e.realDistance = s.realDistance;
}

std::vector<Entry> RaceInformationUI::GetListData() {
  switch (_status) {
    case RaceInfomationStatus::Comparison: {
      auto* ob = ObserverManager::Instance();
      return ob->curCompareGroupId == -1 ? GetFilteredPositions1() : GetFilteredPositions2();
    }
    case RaceInfomationStatus::Search: return finalSearchResult;
    case RaceInfomationStatus::None:
    // Besides returning the list this renews `infoList`, which the search reads and whose first
    // entry is the leader for the time gaps.
    default: infoList = GetFilteredPositions(); return infoList;
  }
}

std::optional<Entry> RaceInformationUI::GetItemDataByIndex(int index) {
  // During a refresh the rows share the borrowed list; outside one, each request builds its list
  // again. An index past the end gives no entry, as the list may have shrunk since the count was
  // set.
  if (refreshSource_) {
    if (index < 0 || index >= static_cast<int>(refreshSource_->size())) return std::nullopt;
    return (*refreshSource_)[static_cast<size_t>(index)];
  }
  const auto list = GetListData();
  if (index < 0 || index >= static_cast<int>(list.size())) return std::nullopt;
  return list[static_cast<size_t>(index)];
}

void RaceInformationUI::OnGetItemByIndex(engine::GameObject* rowObj, int index) {
  auto* row = rowObj ? rowObj->GetComponent<RaceInfoItem>() : nullptr;
  if (!row) return;
  const std::optional<Entry> entry = GetItemDataByIndex(index);
  if (!entry) {
    // Cleared along with hiding, so that `ShownRows` and the row's own `Update` do not go on
    // working with a rider who is no longer listed.
    row->data.reset();
    Show(rowObj, false);
    return;
  }
  Show(rowObj, true);
  // Remembered for `SelectSameGroupUser`, which derives from it how many rows fit into the view.
  visibleItemHeight = RectTransform::Of(rowObj)->sizeDelta.y;
  row->SetContent(&*entry, index, CalculateTimeDifference(*entry, index));
  if (_status == RaceInfomationStatus::Comparison) {
    auto* ob = ObserverManager::Instance();
    const bool ticked = std::find(ob->compareUsers.begin(), ob->compareUsers.end(), static_cast<int32_t>(entry->id)) !=
                        ob->compareUsers.end();
    // Set without notifying: filling a row must mirror the compare list, not add riders to it or
    // take them out.
    row->toggle->SetIsOnWithoutNotify(ticked);
    row->SetToggleShow(true);
  } else {
    row->SetToggleShow(false);
  }
}

std::string RaceInformationUI::CalculateTimeDifference(const Entry& entry, int index) const {
  // The size check also protects `front()` below from an empty list. The gap is measured to the
  // first entry of `infoList`, even when the rows show another list.
  if (index == 0 || infoList.size() <= 1) return "--";
  return RaceInfoCalculator::CalculateTimeDiff(static_cast<float>(infoList.front().realDistance),
                                               static_cast<float>(entry.realDistance), static_cast<float>(entry.speed));
}

void RaceInformationUI::UpdateRankingList() {
  engine::Log::Info("UpdateRankingList infoList.count", infoList.size(), " status", static_cast<int>(_status));
  switch (_status) {
    case RaceInfomationStatus::None:
      infoList = GetFilteredPositions();
      SetRowCount(static_cast<int>(infoList.size()), &infoList);
      break;
    case RaceInfomationStatus::Search: SetRowCount(static_cast<int>(finalSearchResult.size()), &finalSearchResult); break;
    case RaceInfomationStatus::Comparison:
      // With a pack already chosen, the timed refresh leaves the rows alone; they are set when the
      // pack's message arrives.
      if (ObserverManager::Instance()->curCompareGroupId == -1)
        SetRowCount(static_cast<int>(GetFilteredPositions1().size()));
      break;
  }
}

void RaceInformationUI::Search(const std::string& t) {
  // An empty text starts no search and leaves the current status as it is.
  if (t.empty()) return;
  Show(confirmButton, false);
  Show(cancelbutton, false);
  SetAllRaceItemToggle(false);
  auto& helper = SearchHelper::Instance();
  // The result holds pointers to entries, so these are copied into `finalSearchResult` below,
  // before a refresh can replace `infoList`.
  std::vector<const Entry*> found = helper.SearchByName(infoList, t);
  for (const Entry* e : helper.SearchByNumber(infoList, t)) found.push_back(e);
  finalSearchResult.clear();
  std::set<uint32_t> seen;
  // A rider found by both name and number is listed once, since `insert` reports an id it already
  // has. Matches by name come first.
  for (const Entry* e : found)
    if (e && seen.insert(e->id).second) finalSearchResult.push_back(*e);
  engine::Log::Info("搜索结果：", finalSearchResult.size());
  if (finalSearchResult.empty())
    if (auto* gc = GameController::manager; gc && gc->infoShowAlert) gc->infoShowAlert->Show(Tr("没有找到相关人"), 3, "", {}, 70);
  // Entered even without a match, so the list is empty and the stop button lets the user return.
  Status(RaceInfomationStatus::Search);
}

void RaceInformationUI::OnMinimap() {
  auto* ob = ObserverManager::Instance();
  // Milliseconds are cut to whole seconds, so the pause between presses can be a little over 1 s:
  // 10.9 s counts as 10 and 12.0 s as 12, a difference of 2 that passes.
  const int64_t now = (hooks.nowMs ? hooks.nowMs() : NetManager::GetTime()) / 1000;
  // A press within 2 s of the last accepted one is ignored and leaves the screen in 3D.
  if (now - startBtnTimestamp < 2) return;
  startBtnTimestamp = now;
  // Switched before `Close`, which raises the flag for the main screen, and set back to 3D below
  // if no map view comes up.
  ob->mainUIType = ObserverMainUIType::MAIN_2D;
  std::string prefix;
  if (dataProvider) prefix = SceneFlow::GetMapPrefix(static_cast<uint32_t>(dataProvider->GetMatchInfo(CurMatchType())->map_id()));
  // Scene and map prefix are determined before `Close`, while the panel and its provider are
  // certainly still there.
  const int scene = SceneIndex();
  Close();
  const bool made = hooks.instantiateMiniMap && hooks.instantiateMiniMap(scene, prefix);
  if (!made) {
    // No map view: the main screen keeps its 3D look.
    engine::Log::Warning("[OB] no spectator map view for scene ", scene);
    ob->mainUIType = ObserverMainUIType::MAIN_3D;
    return;
  }
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(ShowOBCloseMiniMapButtonMessage{});
}

void RaceInformationUI::OnObserverUIMsg(const ObserverUIMsg& m) {
  switch (m.Type()) {
    case ObserverUIMessageType::SELECT_SAME_GROUP_COMPARE_USER:
      // The rows have to be set to the pack's list first, because the scrolling that follows uses
      // indices into that list.
      SetRowCount(static_cast<int>(GetFilteredPositions2().size()));
      SelectSameGroupUser();
      break;
    case ObserverUIMessageType::CANCLE_SELECT_SAME_GROUP_COMPARE_USER: timer = 5; break;
    default: break;
  }
}

}  // namespace quorin
