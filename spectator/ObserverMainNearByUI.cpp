/*
 * Shows the riders of a race as scrolling rows and turns clicks and searches into a new watched
 * rider. A row keeps a rider id and looks its record up in displayedNearByList, a copy of the live
 * list while following and of the matches during a search. Each change of that copy goes through
 * Rebuild, after which the list view asks OnGetItemByIndex for rows and SetItemData binds them.
 * The rows share targetObserverUid with the rest of the spectator screen: a click writes it, and
 * each row's Update opens or closes the row to match. Build has to come before Start, which uses
 * the widgets it makes.
 */
#include "spectator/ObserverMainNearByUI.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "ride/hud/map/ElevationMap.h"
#include "shell/RideModeUtil.h"
#include "settings/MediaVolumes.h"
#include "engine/ui/Tween.h"
#include "engine/Task.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "spectator/SearchHelper.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
using DialogKit::MakeRect;
using DialogKit::MakeText;

// Falls back to the log when there is no alert to show the text in, so a message raised before the
// game controller exists still leaves a trace.
void Toast(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
  else engine::Log::Warning("[OB] ", text);
}

// Cuts blanks from both ends: " zs " gives a = 1 and b = 2, so substr(1, 2) is "zs". A blank or
// empty input has no first character to keep; it must be caught before substr, which throws for a
// start past the end.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
}  // namespace

// --- row ------------------------------------------------------------------------------------

ObserverMainNearByItem* ObserverMainNearByItem::Build(engine::GameObject* parent) {
  // The row starts at its collapsed size of 20; OnExpandChanged sets the size again whenever the
  // row opens, closes or is bound to a rider.
  auto* go = MakeRect(parent, "ObserverMainNearByItem", {0, 0}, {360, 20});
  auto* row = go->AddComponent<ObserverMainNearByItem>();
  row->bg = go->AddComponent<engine::ui::Image>();  // the row's own picture takes the taps
  row->btn = go->AddComponent<engine::ui::Button>();
  // The first line hangs from the row's top; the second line sits under it.
  row->firstLine = MakeRect(go, "firstLine", {0, 0}, {360, 20});
  auto* line = engine::ui::RectTransform::Of(row->firstLine);
  // Anchors and pivot at the top centre make the position count from the row's top edge, so the
  // line keeps its place when the row grows from 20 to 45.
  line->anchorMin = line->anchorMax = line->pivot = {0.5f, 1};
  line->SetAnchoredPosition({0, 0});
  row->rankTxt = MakeText(row->firstLine, "rankTxt", {-160, 0}, {30, 20}, "", 14);
  row->avatarImg = DialogKit::MakeImage(row->firstLine, "avatarImg", {-132, 0}, {18, 18});
  row->nameTxt = MakeText(row->firstLine, "nameTxt", {-60, 0}, {106, 20}, "", 14);
  row->teamIcon = DialogKit::MakeImage(row->firstLine, "teamIcon", {10, 0}, {18, 18});
  row->teamIcon->sprite = "Cover/Placeholder";  // until the team's flag is here
  row->teamIcon->gameObject()->SetActive(false);
  row->avatarImg->raycastTarget = row->teamIcon->raycastTarget = false;
  // Expanded (45 high) the first line takes -3..-23 from the top and the second -23..-45.
  row->secondObj = MakeRect(go, "secondObj", {0, -34}, {360, 22});
  auto* second = engine::ui::RectTransform::Of(row->secondObj);
  second->anchorMin = second->anchorMax = {0.5f, 1};
  row->distanceTxt = MakeText(row->secondObj, "distanceTxt", {-120, 0}, {100, 20}, "", 14);
  row->wkgTxt = MakeText(row->secondObj, "wkgTxt", {0, 0}, {100, 20}, "", 14);
  row->timeTxt = MakeText(row->secondObj, "timeTxt", {120, 0}, {100, 20}, "", 14);
  row->infoCardBtn = DialogKit::MakeButton(row->firstLine, "infoCardBtn", {160, 0}, {30, 20}, "i").first;
  // The listeners hold a bare row pointer. That is enough because both buttons sit on the row's
  // own object or below it.
  row->btn->onClick.AddListener([row] { row->OnClick(); });
  row->infoCardBtn->onClick.AddListener([row] { row->OnInfoCardBtnClicked(); });
  return row;
}

// Finds the record by rider id and not by mItemDataIndex, since the index may point at another
// rider once the list has been replaced. The pointer is good only until displayedNearByList is
// assigned again, so callers look it up afresh and do not keep it.
OBNearByItemData* ObserverMainNearByItem::Record() const {
  auto* ob = ObserverManager::Existing();
  if (!ob) return nullptr;
  for (auto& r : ob->displayedNearByList)
    if (r.uid == uid) return &r;
  return nullptr;
}

// Reads the live list, while the panel's method of the same name reads the displayed one. During a
// search the same index can give two different riders.
OBNearByItemData* ObserverMainNearByItem::GetItemDataByIndex(int index) {
  auto* ob = ObserverManager::Existing();
  if (!ob || index < 0 || index >= static_cast<int>(ob->nearByItemDataList.size())) return nullptr;
  return &ob->nearByItemDataList[static_cast<size_t>(index)];
}

// Rows are recycled, so this may bind a row that showed another rider a moment ago. Without a
// record for the new id it returns before drawing, and the row keeps its former texts.
void ObserverMainNearByItem::SetItemData(uint32_t riderId, int itemIndex) {
  // The id comes first because Record searches by it.
  uid = riderId;
  mItemDataIndex = itemIndex;
  OBNearByItemData* r = Record();
  if (!r) return;
  // The open state is taken from the record, so a recycled row does not carry over the state of
  // the rider it showed before.
  mIsExpand = r->mIsExpand;
  OnExpandChanged();
  rankTxt->text = std::to_string(r->rank);
  // Three digits need smaller type in the 30-wide box: rank 99 is drawn at 12, rank 100 at 10.
  rankTxt->fontSize = r->rank < 100 ? 12 : 10;
  // 106 is the width Build gave nameTxt; the two have to change together.
  nameTxt->text = Util::GetLimitNumString(nameTxt, r->nickname, 106);
  // Every refresh of the list binds its rows again, so an avatar that has not changed is not
  // requested a second time.
  if (r->avatar != preMusicAvatar) {
    preMusicAvatar = r->avatar;
    if (AvatarDownload::IsSafeAid(r->avatar)) {
      AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), r->avatar);
    } else {
      // Not an avatar that can be shown: no picture, and the next drawing tries again.
      avatarImg->sprite.clear();
      preMusicAvatar.clear();
    }
  }
  if (!r->teamFlag.empty()) {
    // The flag shows once it is here (a placeholder square beside a name reads as a broken icon).
    teamIcon->gameObject()->SetActive(false);
    // The download may end after the row is gone. A weak handle lets the callback notice that,
    // where a bare pointer would dangle.
    std::weak_ptr<engine::GameObject> icon = teamIcon->gameObject()->Handle();
    engine::StartRoutine(ImageCache::DownloadImage(r->teamFlag, ImageTarget::Of(teamIcon),
                                                   [icon] {
                                                     if (auto go = icon.lock()) go->SetActive(true);
                                                   }),
                         gameObject()->Handle());
  } else {
    teamIcon->gameObject()->SetActive(false);
  }
}

// Time the rider would need at the present speed to cover the distance to the leader. The factor
// 100 means speed counts hundredths of a distance unit per second: 1000 behind at speed 800 is
// 1000 / 800 * 100 = 125 s.
std::string ObserverMainNearByItem::GapToLeader(uint32_t riderId) {
  auto* ob = ObserverManager::Existing();
  const ObserverNearByDataFromHTTP* me = ob ? ob->GetRidingState(riderId) : nullptr;
  // The test of me comes first: it is set only when ob exists, so firstRidingState can be read
  // after it. A speed of 0 has to leave here, before the division.
  if (!me || me->rank == 1 || me->speed <= 0 || !ob->firstRidingState) return "00:00";
  const double seconds =
      static_cast<double>(ob->firstRidingState->totalDistance - me->totalDistance) / me->speed * 100.0;
  return Util::SecondToStringWithFormat(seconds, "m:s");
}

// Applies mIsExpand to the widgets and the row's size, but does not tell the list about the new
// height; SetExpand does that afterwards. The heights 20 and 45 must match those of the itemHeight
// function set in the panel's Build.
void ObserverMainNearByItem::OnExpandChanged() {
  engine::SetActiveFast(secondObj, mIsExpand);
  engine::SetActiveFast(infoCardBtn->gameObject(), mIsExpand);
  // The opened row in a blue deep enough for its white texts (4.5:1, as a list row's text), the
  // others on a ground the world does not show through (the rows stand over the trees).
  bg->color = mIsExpand ? Util::GetColorFromString("#0A63C9") : Util::GetColorFromString("#0F1116", 0.9f);
  engine::ui::RectTransform::Of(firstLine)->SetAnchoredPosition({0, mIsExpand ? -3.f : 0.f});
  if (!mIsExpand) {
    timeTxt->text = "";
    height = 20;
  } else {
    height = 45;
    OBNearByItemData* r = Record();
    if (r) {
      char b[32];
      // Whole metres below 1000, then kilometres with one decimal: 999 gives "999 m" and 12345
      // gives "12.3 km".
      if (r->totalDistance < 1000) std::snprintf(b, sizeof b, "%u m", r->totalDistance);
      else std::snprintf(b, sizeof b, "%.1f km", r->totalDistance / 1000.0);
      distanceTxt->text = b;
      std::snprintf(b, sizeof b, "%.1f W/kg", static_cast<double>(r->wkg));
      wkgTxt->text = b;
    }
    timeTxt->text = GapToLeader(uid);
  }
  engine::ui::RectTransform::Of(gameObject())->sizeDelta = {360, height};
}

// Changes the row and its record together, so that the state survives when the row scrolls out of
// view and is bound again. A row whose rider has left the displayed list is left as it is.
void ObserverMainNearByItem::SetExpand(bool on) {
  OBNearByItemData* r = Record();
  if (!r) return;
  mIsExpand = on;
  // Must be set before OnItemSizeChanged, because the list's itemHeight reads the flag from the
  // record and not from the row.
  r->mIsExpand = on;
  OnExpandChanged();
  if (listView) listView->OnItemSizeChanged(mItemDataIndex);
}

void ObserverMainNearByItem::OnExpandBtnClicked() { SetExpand(!mIsExpand); }

void ObserverMainNearByItem::SoundGradient() {
  auto* gc = GameController::manager;
  SystemSettingsInfo* settings = gc && gc->settingsInfo ? &*gc->settingsInfo : nullptr;
  const float now = settings ? settings->envirVolumeValue : 0.f;
  // A second click during a dip must not remember the lowered volume. With 0.8 before the first
  // dip and 0.3 reached when the second starts, the new dip runs from 0.3 down to 0.01 and back up
  // to 0.8.
  if (seq && seq->IsActive()) seq->Kill();  // stopped where it stands; the first volume stays
  else hisVolume = now;
  // Each step is also written to the settings, which is where the next call reads the current
  // volume from. Rounding to two decimals still leaves the lowest value, 0.01, above zero.
  auto apply = [](float v) {
    const float r = std::round(v * 100) / 100;
    if (StaticSoundMan::instance) {
      StaticSoundMan::instance->SetGameSound(r);
      StaticSoundMan::instance->SetMasterVolume(r);
    }
    if (auto* g = GameController::manager; g && g->settingsInfo) g->settingsInfo->envirVolumeValue = r;
  };
  const float back = hisVolume;
  seq = engine::ui::Sequence::Create();
  seq->Append(engine::ui::Tween::Float(now, 0.01f, 0.05, apply)->SetEase(engine::ui::Ease::Linear));
  // The first tween ends at 0.05 s and this one starts at 0.1 s, so the sound stays low for 0.05 s
  // between them and the whole dip takes 0.3 s.
  seq->Insert(0.1, engine::ui::Tween::Float(0.01f, back, 0.2, apply)->SetEase(engine::ui::Ease::Linear));
}

// Keeps the open row in step with the watched rider, whoever changed it. SetExpand marks only the
// displayed copy of a record, so after a live update has replaced that copy this comparison also
// puts the state right again.
void ObserverMainNearByItem::Update() {
  auto* ob = ObserverManager::Existing();
  if (!ob) return;
  // Compared in 64 bits: in 32 unsigned bits the value -1 for no target would equal the id
  // 4294967295.
  const bool target = static_cast<int64_t>(uid) == ob->targetObserverUid;
  if (!target && mIsExpand) SetExpand(false);
  else if (target && !mIsExpand) SetExpand(true);
}

void ObserverMainNearByItem::OnClick() {
  auto* ob = ObserverManager::Instance();
  // The comparison has to come before the target is overwritten, or a click would never count as a
  // change of rider. Clicking the rider already watched makes no dip.
  if (ob->targetObserverUid != static_cast<int64_t>(uid)) SoundGradient();
  // The target is written before NEAR_BY_SELECT_USER goes out, because the main screen's answer to
  // it is SwitchToTarget, which reads the rider from here.
  ob->targetObserverUid = static_cast<int32_t>(uid);
  OnExpandBtnClicked();
  ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_USER);
  ob->Publish(ObserverUIMessageType::CLEAR_SEARCH_DATA);
  ob->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
}

// Asks for the rider's card without changing the watched rider. The main screen subscribes to this
// message and fills the card from the enrolled members.
void ObserverMainNearByItem::OnInfoCardBtnClicked() {
  if (auto* gc = GameController::manager) {
    ChangeShowUserMsg m(static_cast<int32_t>(uid));
    m.sender = this;
    gc->tinyMsgHub.Publish(m);
  }
}

// --- panel ----------------------------------------------------------------------------------

ObserverMainNearByUI* ObserverMainNearByUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverMainNearByUI", {0, 0}, {380, 700});
  auto* p = go->AddComponent<ObserverMainNearByUI>();
  // The race's name and its distances stand on a ground of their own over the sky.
  DialogKit::MakeImage(go, "headerGround", {0, 300}, {380, 100}, {0.06f, 0.07f, 0.1f, 0.92f})->raycastTarget = false;
  p->matchNameTxt = MakeText(go, "matchNameTxt", {0, 330}, {360, 30});
  p->indexImg = DialogKit::MakeImage(go, "indexImg", {150, 330}, {60, 24});
  // One child per character, 12 apart and centred on the badge: the x positions are -18, -6, 6 and
  // 18. SetStageBadge relies on this child order.
  for (int i = 0; i < kStageBadgeChars; ++i)
    DialogKit::MakeImage(p->indexImg->gameObject(), "char" + std::to_string(i), {-18.f + 12.f * static_cast<float>(i), 0},
                         {12, 20});
  p->indexImg->gameObject()->SetActive(false);
  p->mapTypeTxt = MakeText(go, "mapTypeTxt", {0, 300}, {360, 24}, "", 14);
  // The watched rider's two distances, each after what it is.
  MakeText(go, "time2EndCaption", {-140, 270}, {90, 24}, Tr("Ridden"), 14)->alignment = engine::ui::TextAnchor::MiddleRight;
  p->time2EndTxt = MakeText(go, "time2EndTxt", {-45, 270}, {90, 24}, "--km", 14);
  p->time2EndTxt->alignment = engine::ui::TextAnchor::MiddleLeft;
  MakeText(go, "timePassedCaption", {45, 270}, {90, 24}, Tr("To go"), 14)->alignment = engine::ui::TextAnchor::MiddleRight;
  p->timePassedTxt = MakeText(go, "timePassedTxt", {140, 270}, {90, 24}, "--km", 14);
  p->timePassedTxt->alignment = engine::ui::TextAnchor::MiddleLeft;
  // The search field a person can see and type in: its own ground, the typed text and, while
  // empty, what it looks for.
  p->searchInputField = MakeRiderSearchField(go, "searchInputField", -40, 235, 280, 30, 14);
  auto [searchBtn, searchText] = DialogKit::MakeButton(go, "searchBtn", {150, 235}, {60, 30}, Tr("search"));
  p->searchBtn = searchBtn;
  searchText->resizeTextForBestFit = true;  // shrinks rather than break the word
  searchText->resizeTextMinSize = 10;
  searchText->resizeTextMaxSize = 20;
  // Stands on the same spot as searchBtn, so one of the two must be hidden. Start, Search and
  // ClearSearch switch them as a pair.
  p->clearSearchBtn = DialogKit::MakeButton(go, "clearSearchBtn", {150, 235}, {60, 30}, "x").first;
  // The list: a view of 480 units with the rows' content anchored at its top.
  auto* view = MakeRect(go, "listView", {0, -20}, {360, 480});
  view->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};  // takes the drags
  // The rows on a ground of their own, as tall as they are: the race does not show through them.
  p->rowsGround = DialogKit::MakeImage(view, "rowsGround", {0, 0}, {360, 0}, {0.06f, 0.07f, 0.1f, 0.88f});
  p->rowsGround->raycastTarget = false;
  {
    auto* rt = engine::ui::RectTransform::Of(p->rowsGround->gameObject());
    // Hung from the top of the view, so that setting only the height in Update makes the ground
    // grow downwards with the rows.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
    rt->SetAnchoredPosition({0, 0});
  }
  p->content = engine::GameObject::Create("content", view).get();
  p->listView = view->AddComponent<NearByListView>();
  p->listView->content = engine::ui::RectTransform::Of(p->content);
  p->listView->horizontal = false;
  p->listView->movementType = engine::ui::MovementType::Clamped;
  // A new row needs its listView pointer, otherwise SetExpand would change the row's height
  // without the list moving the rows below it.
  p->listView->rowBuilder = [p](engine::GameObject* parent) {
    ObserverMainNearByItem* row = ObserverMainNearByItem::Build(parent);
    row->listView = p->listView;
    return row->gameObject();
  };
  // The target's row is expanded (its row expands on the next frame when it comes into view).
  p->listView->itemHeight = [](int index) {
    // The target counts as 45 high even while its record is not marked open yet, so the room is
    // there before the row's own Update opens it.
    const OBNearByItemData* r = GetItemDataByIndex(index);
    auto* ob = ObserverManager::Existing();
    const bool target = r && ob && static_cast<int64_t>(r->uid) == ob->targetObserverUid;
    return r && (r->mIsExpand || target) ? 45.f : 20.f;
  };
  p->searchBtn->onClick.AddListener([p] { p->Search(); });
  p->clearSearchBtn->onClick.AddListener([p] { p->ClearSearch(); });
  return p;
}

void ObserverMainNearByUI::Awake() {
  // The subscription captures this, so its token is kept and given back in OnDestroy.
  if (auto* gc = GameController::manager)
    tokens_.push_back(gc->tinyMsgHub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) { OnMessage(m); }));
}

void ObserverMainNearByUI::OnDestroy() {
  if (auto* gc = GameController::manager)
    for (auto& t : tokens_) gc->tinyMsgHub.Unsubscribe(t);
  tokens_.clear();
}

void ObserverMainNearByUI::Start() {
  searchInputField->SetTextWithoutNotify("");
  engine::SetActiveFast(searchBtn->gameObject(), true);
  engine::SetActiveFast(clearSearchBtn->gameObject(), false);
  auto* gc = GameController::manager;
  matchNameTxt->text = WatchedRaceName();
  time2EndTxt->text = timePassedTxt->text = "--km";
  auto* ob = ObserverManager::Instance();
  // The displayed copy is filled before InitListView, which takes its count and whose row provider
  // reads from it.
  ob->displayedNearByList = ob->nearByItemDataList;
  listView->InitListView(static_cast<int>(ob->displayedNearByList.size()),
                         [this](NearByListView& v, int i) { return OnGetItemByIndex(v, i); });
  // A provider set before Start is kept; the default one is made only when there is none.
  if (!dataProvider) dataProvider = std::make_unique<RaceDataProvider>();
  curMatchInfo = dataProvider->GetMatchInfo(gc ? static_cast<int>(gc->CurMatchType()) : 0);
  SetStageBadge(curMatchInfo->stage());
  mapTypeTxt->text = curMatchInfo->label();
  lastActivityTime = 0;
  listView->onBeginDrag = [this] { OnBeginDrag(); };
  listView->onDraging = [this] { OnDraging(); };
  listView->onEndDrag = [this] { OnEndDrag(); };
  visibleHeight = listView->ViewportHeight();
  // Counts the collapsed rows that fit beside one open row, whose extra height is 45 - 20 = 25. A
  // view of 480 gives (480 - 25) / 20 = 22.75, so n = 22.
  const int n = static_cast<int>(std::floor((visibleHeight - 25) / 20));
  // Half of n, rounded up when n is odd: 22 gives 11 and 23 gives 12.
  centerIndex = n >= 0 ? n / 2 + (n & 1) : n / 2;
}

void ObserverMainNearByUI::SetStageBadge(const std::string& stage) {
  engine::GameObject* badge = indexImg->gameObject();
  if (stage.empty()) {
    badge->SetActive(false);
    return;
  }
  badge->SetActive(true);
  // Child i draws character i, and children past the end of the text are hidden. "S1" fills two
  // places and hides the other two; a text longer than the badge loses its tail.
  for (int i = 0; i < badge->ChildCount(); ++i) {
    auto* img = badge->Child(i)->GetComponent<engine::ui::Image>();
    if (!img) continue;
    if (i >= static_cast<int>(stage.size())) {
      badge->Child(i)->SetActive(false);
      continue;
    }
    badge->Child(i)->SetActive(true);
    const char c = stage[static_cast<size_t>(i)];
    // Index into stageSps, whose order is S, 1 to 9, then 0, hence 10 for '0'. Any other character
    // leaves entry at -1 and the child keeps the picture it had.
    int entry = -1;
    if (c == 'S') entry = 0;
    else if (c >= '1' && c <= '9') entry = c - '0';
    else if (c == '0') entry = 10;
    if (entry >= 0 && entry < static_cast<int>(stageSps.size())) img->sprite = stageSps[static_cast<size_t>(entry)];
  }
}

// Metres are cut and not rounded, so 999.9 reads "999 m" and 1000 reads "1.0 km". The branch for 0
// or less also covers a rider who has gone past the race distance.
std::string ObserverMainNearByUI::SetDistanceShow(float d) {
  char b[32];
  if (d <= 0) return "0 m";
  if (d >= 1000) std::snprintf(b, sizeof b, "%.1f km", d / 1000.0);
  else std::snprintf(b, sizeof b, "%d m", static_cast<int>(d));
  return b;
}

OBNearByItemData* ObserverMainNearByUI::GetItemDataByIndex(int index) {
  auto* ob = ObserverManager::Existing();
  if (!ob || index < 0 || index >= static_cast<int>(ob->displayedNearByList.size())) return nullptr;
  return &ob->displayedNearByList[static_cast<size_t>(index)];
}

engine::GameObject* ObserverMainNearByUI::OnGetItemByIndex(NearByListView& view, int index) {
  const OBNearByItemData* r = GetItemDataByIndex(index);
  if (!r) return nullptr;
  engine::GameObject* go = view.NewListViewItem();
  auto* row = go ? go->GetComponent<ObserverMainNearByItem>() : nullptr;
  if (!row) return nullptr;
  // The row is bound by rider id; the index is only kept for telling the list which item changed
  // its height.
  row->SetItemData(r->uid, index);
  return go;
}

// Called after displayedNearByList was replaced. The refresh is needed besides the count, since a
// list of the same length may hold other riders or another order.
void ObserverMainNearByUI::Rebuild(bool reset) {
  auto* ob = ObserverManager::Instance();
  listView->SetListItemCount(static_cast<int>(ob->displayedNearByList.size()), reset);
  listView->RefreshAllShownItem();
}

std::vector<ObserverMainNearByItem*> ObserverMainNearByUI::Rows() const {
  std::vector<ObserverMainNearByItem*> out;
  for (const auto& [index, go] : listView->ShownItems())
    if (auto* r = go->GetComponent<ObserverMainNearByItem>()) out.push_back(r);
  return out;
}

int ObserverMainNearByUI::TargetIndex() const {
  auto* ob = ObserverManager::Existing();
  if (!ob || ob->targetObserverUid == -1) return -1;
  for (size_t i = 0; i < ob->displayedNearByList.size(); ++i)
    if (static_cast<int64_t>(ob->displayedNearByList[i].uid) == ob->targetObserverUid) return static_cast<int>(i);
  return -1;
}

// Scrolls in a routine one frame later. What was checked here may have changed by then, so the
// routine checks the panel, the manager and the target once more.
void ObserverMainNearByUI::Move2TargetUserById() {
  auto* ob = ObserverManager::Existing();
  if (!ob || ob->targetObserverUid == -1) return;
  auto alive = gameObject()->Handle();
  // The pointer and the handle are parameters and not captures: a coroutine copies its parameters
  // into its frame, while captures would be gone with the temporary lambda at the first co_await.
  engine::StartRoutine([](ObserverMainNearByUI* self, std::weak_ptr<engine::GameObject> alive) -> engine::Task<void> {
    co_await engine::NextFrame();
    if (alive.expired()) co_return;
    auto* ob = ObserverManager::Existing();
    if (!ob || ob->targetObserverUid == -1) co_return;
    const int i = self->TargetIndex();
    if (i < 0) {
      engine::Log::Info("没有找到目标用户 ", ob->targetObserverUid.load());
      co_return;
    }
    // The same place as at the last jump needs no scroll. The drag hooks set cutIndex to -1, so
    // the first jump after a drag does scroll.
    if (i == self->cutIndex) co_return;
    self->cutIndex = i;
    const int count = self->listView->ItemCount();
    // Limits the index near the end of the list. With centerIndex 11, 100 riders and the target at
    // 95, it scrolls to 100 - 11 = 89; the offset is (11 - 1) * 20 = 200.
    const int scrollIndex = std::min(i, count - self->centerIndex);
    self->listView->MovePanelToItemIndex(scrollIndex, static_cast<float>(self->centerIndex - 1) * 20.f);
  }(this, alive), alive);
}

// Clearing canJump stops live updates from pulling the list back while the user scrolls.
// JUMP_2_TARGET_USER does not look at canJump and still scrolls.
void ObserverMainNearByUI::OnBeginDrag() {
  canJump = false;
  cutIndex = -1;
  lastActivityTime = 0;
}

// Restarts the idle time on each drag step, so the wait counts from the last movement and not from
// the start of the drag.
void ObserverMainNearByUI::OnDraging() {
  cutIndex = -1;
  lastActivityTime = 0;
}

void ObserverMainNearByUI::OnEndDrag() {
  cutIndex = -1;
  lastActivityTime = 0;
}

// time2EndTxt takes the distance ridden and timePassedTxt the distance left. Of a 40000 m race
// with 12500 m ridden they show "12.5 km" and "27.5 km". When the focused rider has no riding
// state, the former figures stay.
void ObserverMainNearByUI::ShowWatchedDistances() {
  auto* ob = ObserverManager::Existing();
  if (ob && ob->focusUser && ob->targetObserverUid != -1) {
    if (const auto* r = ob->GetRidingState(ob->focusUser->id)) {
      time2EndTxt->text = SetDistanceShow(static_cast<float>(r->totalDistance));
      timePassedTxt->text = SetDistanceShow(curMatchInfo ? curMatchInfo->Distance() - static_cast<float>(r->totalDistance) : 0);
    }
  } else {
    time2EndTxt->text = timePassedTxt->text = "--km";
  }
}

void ObserverMainNearByUI::OnMessage(const ObserverUIMsg& m) {
  auto* ob = ObserverManager::Instance();
  switch (m.Type()) {
    case ObserverUIMessageType::NEAR_BY_UPDATE:
      // Skipping the update keeps a search result in place, and keeps the list still during the
      // short pause that ClearSearch starts.
      if (inSearchMode || inCD) return;
      ob->displayedNearByList = ob->nearByItemDataList;
      Rebuild(false);
      ShowWatchedDistances();  // the box and the rows from one list
      if (canJump) Move2TargetUserById();
      break;
    case ObserverUIMessageType::JUMP_2_TARGET_USER:
      Move2TargetUserById();
      for (ElevationMap* map : maps)
        if (map) map->ForceFresh();
      break;
    // Row clicks send this message too, so a click ends a search and pauses the live updates for a
    // second even when no search was on.
    case ObserverUIMessageType::CLEAR_SEARCH_DATA: ClearSearch(); break;
    default: break;
  }
}

void ObserverMainNearByUI::ClearSearch() {
  inCD = true;
  cdTime = 0;
  cdTimeMax = 1;
  inSearchMode = false;
  searchInputField->SetTextWithoutNotify("");
  auto* ob = ObserverManager::Instance();
  ob->displayedNearByList = ob->nearByItemDataList;
  // Goes back to the start of the list, since a scroll position in the search result means nothing
  // in the full list. The jump published at the end then brings the watched rider into view.
  Rebuild(true);
  engine::SetActiveFast(searchBtn->gameObject(), true);
  engine::SetActiveFast(clearSearchBtn->gameObject(), false);
  ob->Publish(ObserverUIMessageType::JUMP_2_TARGET_USER);
}

void ObserverMainNearByUI::Search() {
  const std::string text = Trim(searchInputField->text());
  // A blank query, the rank keyword or a query without riders leave the list as it is and
  // following the live list (search mode begins only with a result to show).
  if (text.empty()) {
    searchInputField->ActivateInputField();
    return;
  }
  if (text == "排名") return;  // not shown: the rank keyword a search leaves alone
  auto* ob = ObserverManager::Instance();
  auto matches = SearchHelper::Instance().SearchByNameAndNumber(ob->nearByDataList4Search, text);
  if (matches.empty()) {
    Toast(Tr("没有该参赛用户"));
    searchInputField->SetTextWithoutNotify("");
    return;
  }
  std::vector<OBNearByItemData> shown;
  // The search runs over a separate list, so each match is looked up by id in the live records and
  // copied. Matches without such a record are dropped, which is why the result is tested for being
  // empty a second time.
  for (const ObserverNearByData* p : matches)
    if (const OBNearByItemData* r = ob->GetTargetItemData(static_cast<int32_t>(p->uid))) shown.push_back(*r);
  if (shown.empty()) {
    Toast(Tr("没有该参赛用户"));
    return;
  }
  // Set only after every early return, so a failed search never stops the live updates.
  inSearchMode = true;
  ob->displayedNearByList = std::move(shown);
  engine::SetActiveFast(searchBtn->gameObject(), false);
  engine::SetActiveFast(clearSearchBtn->gameObject(), true);
  Rebuild(false);
}

void ObserverMainNearByUI::Update() {
  if (rowsGround && content) {
    // 480 is the height of the view; fewer rows give less, for instance ten collapsed rows make a
    // ground of 200.
    const float rows = std::min(480.0f, engine::ui::RectTransform::Of(content)->sizeDelta.y);
    auto* rt = engine::ui::RectTransform::Of(rowsGround->gameObject());
    if (rt->sizeDelta.y != rows) rt->sizeDelta = {360, rows};
  }
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  timeDiff += dt;
  // Keeps the remainder, so the readouts hold a one-second beat: a frame of 2.5 s refreshes twice
  // and leaves 0.5.
  while (timeDiff >= 1) {
    timeDiff -= 1;
    ShowWatchedDistances();
  }
  if (inCD) {
    cdTime += dt;
    if (cdTime >= cdTimeMax) {
      cdTime = 0;
      inCD = false;
    }
  }
  lastActivityTime += dt;
  // Once true, canJump stays true until the next drag begins, and each live update may then centre
  // the watched rider.
  if (lastActivityTime >= inactivityTime) canJump = true;
}

}  // namespace quorin
