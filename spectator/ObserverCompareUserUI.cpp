/*
 * Shows a spectator's chosen riders side by side, sorted by distance ridden, with a road strip
 * that marks their gaps. ObserverManager holds the choice and the live data; RefreshData, run by
 * CompareUser and then by Update on a timer, copies and sorts that data, fills cards and markers,
 * and redraws the strip around the focused bike. When the leader's bike is not at hand, the
 * drawing waits for the end of a player switch. A comparison ends through COMPARE_USER_OVER, which
 * hides the panel, and OnDisable then clears the choice.
 */
#include "spectator/ObserverCompareUserUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "events/store/EventManager.h"
#include "foundation/DialogKit.h"
#include "net/pictures/AvatarDownload.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/CatumRomTracker.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {

using DialogKit::MakeRect;
using DialogKit::MakeText;
using engine::ui::RectTransform;

// More roads than a comparison strip can hold: a guard against cycles of empty roads.
constexpr int kMaxRoads = 64;

void Show(engine::GameObject* go, bool on) { engine::SetActiveFast(go, on); }

// Code points of UTF-8 text (a broken sequence counts byte by byte).
std::vector<size_t> CharStarts(const std::string& s) {
  // A byte of the form 10xxxxxx continues a character, so its index is left out. A cut at one of
  // these offsets therefore does not split a character of valid text: "aé" is three bytes and
  // gives the starts 0 and 1.
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

// Looks for the network from the nearest owner outwards: the bike's tracker, the tracker's route,
// then the manager. The result is null when none of them has one, so callers have to check it.
RouteNet* NetOf(const MBike* bike) {
  const CatumRomTracker* t = bike ? bike->Tracker() : nullptr;
  if (t && t->net) return t->net;
  if (t && t->route && t->route->network) return t->route->network;
  auto* bm = BikeManager::manager;
  return bm ? bm->routeNet : nullptr;
}

// A null road and a road without data both count as 0 samples, so one test covers both.
int SampleCount(const CatmullRomSpline* road) {
  return road && road->data ? static_cast<int>(road->data->elevations.size()) : 0;
}

}  // namespace

// Counts characters, not bytes. With `from` 6 and `keep` 6, a name of five characters stays as it
// is, one of six gets the dots with nothing cut, and one of seven loses its last character.
std::string CutCompareName(const std::string& name, size_t from, size_t keep) {
  const std::vector<size_t> starts = CharStarts(name);
  if (starts.empty() || starts.size() < from) return name;
  return (keep < starts.size() ? name.substr(0, starts[keep]) : name) + "...";
}

// --- card -----------------------------------------------------------------------------------

ObserverCompareUserItem* ObserverCompareUserItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverCompareUserItem", {0, 0}, {200, 150});
  auto* card = go->AddComponent<ObserverCompareUserItem>();
  DialogKit::MakeImage(go, "bg", {0, 0}, {200, 150}, {0, 0, 0, 0.6f});
  card->bikeNoTxt = MakeText(go, "bikeNoTxt", {-60, 55}, {80, 24}, "", 14);
  card->nameTxt = MakeText(go, "nameTxt", {30, 55}, {120, 24}, "", 14);
  card->wkgTxt = MakeText(go, "wkgTxt", {-20, 20}, {140, 26}, "", 16);
  card->heartTxt = MakeText(go, "heartTxt", {-20, -15}, {140, 26}, "", 16);
  card->candanceTxt = MakeText(go, "candanceTxt", {-20, -50}, {140, 26}, "", 16);
  // One mark for each text in the order number, name, w/kg, heart rate, cadence. SetData picks the
  // marks by index, so this order has to match the indices used there.
  const float ys[5] = {55, 55, 20, -15, -50};
  for (int i = 0; i < 5; ++i) {
    auto* mark = DialogKit::MakeImage(go, "higherImg" + std::to_string(i), {80, ys[i]}, {18, 18});
    mark->sprite = "OB/CompareBest";
    card->higherImgs.push_back(mark->gameObject());
  }
  card->HideHigherImgs();
  return card;
}

// 300 W gives 5.0 at a weight of 60, and 4.0 when the weight is 0 or less.
float ObserverCompareUserItem::Wkg(const ObserverNearByDataFromHTTP& d) {
  return d.weight > 0 ? static_cast<float>(d.power) / d.weight : static_cast<float>(d.power) / 75.0f;
}

void ObserverCompareUserItem::HideHigherImgs() {
  for (auto* m : higherImgs) Show(m, false);
}

void ObserverCompareUserItem::SetData(ObserverNearByDataFromHTTP& d,
                                      const std::vector<ObserverNearByDataFromHTTP>& compareDatas) {
  // The copy is taken before the card number is looked up, which is why a number found below is
  // written to both `d` and `data`.
  data = d;
  EventManager* em = EventManager::Instance();
  const std::string* number = nullptr;
  if (em)
    if (auto it = em->numberCards.find(d.id); it != em->numberCards.end()) number = &it->second;
  if (number) {
    bikeNoTxt->text = *number;
    d.cardNumber = *number;
    data->cardNumber = *number;
    cardNumber = *number;
  } else {
    bikeNoTxt->text = Tr("No Card");
  }
  nameTxt->text = CutCompareName(d.username, 6, 6);
  candanceTxt->text = std::to_string(d.cadence) + " rpm";
  heartTxt->text = std::to_string(d.heartRate) + " bpm";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f W/kg", static_cast<double>(Wkg(d)));
  wkgTxt->text = b;
  // A rider is best until another one is strictly better, so equal values share the mark: heart
  // rates of 150, 150 and 140 mark the first two cards.
  bool bestWkg = true, bestHeart = true, bestCadence = true;
  for (const auto& o : compareDatas) {
    if (o.id == d.id) continue;
    if (Wkg(o) > Wkg(d)) bestWkg = false;
    if (o.heartRate > d.heartRate) bestHeart = false;
    if (o.cadence > d.cadence) bestCadence = false;
  }
  if (higherImgs.size() > 4) {
    Show(higherImgs[2], bestWkg);
    Show(higherImgs[3], bestHeart);
    Show(higherImgs[4], bestCadence);
  }
}

// --- avatar marker --------------------------------------------------------------------------

ObserverCompareMapItem* ObserverCompareMapItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverCompareMapItem", {0, 0}, {24, 24});
  auto* item = go->AddComponent<ObserverCompareMapItem>();
  item->avatar = DialogKit::MakeImage(go, "avatar", {0, 0}, {24, 24});
  item->nameText = MakeText(go, "nameText", {0, 20}, {90, 16}, "", 11);
  return item;
}

void ObserverCompareMapItem::SetData(const ObserverNearByDataFromHTTP& d) {
  data = d;
  nameText->text = CutCompareName(d.username, 8, 6);
  const std::string aid = ObserverManager::AvatarKeyOfText(d.avatar);
  // Refreshes come every few seconds, so an unchanged key ends here without asking for the picture
  // again.
  if (aid == preMusicAvatar) return;
  preMusicAvatar = aid;
  if (!AvatarDownload::IsSafeAid(aid)) {
    avatar->sprite.clear();
    // Forgotten again, so that the next call does not take this key for one already shown.
    preMusicAvatar.clear();
    return;
  }
  AvatarDownload::SetAvatarImage(ImageTarget::Of(avatar), aid);
}

// --- elevation strip ------------------------------------------------------------------------

ElevationMap4OB* ElevationMap4OB::Create4OB(engine::GameObject* panel, engine::Vector2 size) {
  auto go = engine::GameObject::Create("ElevationMap4OB", panel);
  RectTransform::Of(go.get())->sizeDelta = size;
  go->AddComponent<engine::ui::RectMask2D>();
  auto content = engine::GameObject::Create("Content", go.get());
  auto* crt = RectTransform::Of(content.get());
  crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0};
  crt->sizeDelta = {0, size.y};
  auto unused = engine::GameObject::Create("UnusedSegs", go.get());
  // Segments out of use wait under this inactive object, which keeps them hidden until they are
  // needed again.
  unused->SetActive(false);
  auto* map = go->AddComponent<ElevationMap4OB>();
  map->viewWidth = size.x;
  map->viewHeight = size.y;
  map->parent = content.get();
  map->unusedParent = unused.get();
  // Reads firstBike when called, so the bike that InitView sets later is the one followed.
  map->followed = [map] { return map->firstBike; };
  // A rider's own race follows the event's road plan.
  map->roadList = [](ElevationMap::RoadList& list) {
    auto* gc = GameController::manager;
    EventManager* em = EventManager::Instance();
    if (!gc || !em || !em->selectedInfo || gc->CurMatchType() != MatchType::Match) return false;
    list.ids = em->selectedInfo->lines;
    list.directions = em->selectedInfo->directions;
    return !list.ids.empty();
  };
  return map;
}

void ElevationMap4OB::Awake() {
  // The in-ride strip's defaults without taking its place as the ride's strip.
  viewHeight = RectTransform::Of(gameObject())->sizeDelta.y;
  // Only starting values: InitView replaces both the scale and the centre rate with ones that fit
  // the compared riders.
  distanceScale = 50;
  centerRate = 0.25f;
  isGreen = true;
  spectator = false;
  needShowNearByUser = false;
  hDis = 30;
}

void ElevationMap4OB::InitView(MBike* b, int cnt, float mapL) {
  firstBike = b;
  centerRate = GetCenterRate(cnt);
  // The gap between first and last rider is widened so that both stay off the edges. For three
  // riders 600 m apart the rate is 0.75, so the strip covers 600 + 2 * 0.25 * 600 = 900 m, about
  // 3.06 m per unit on a strip 294 wide.
  mapLength = mapL + 2 * (1 - centerRate) * mapL;
  watchCnt = cnt;
  distanceScale = mapLength / viewWidth;
  // The leader's marker is found by rider id, so the markers must have received their data before
  // this call; RefreshData fills them first.
  for (auto* m : rts)
    if (m && m->data && b && m->data->id == b->bikeID) {
      firstHead = m;
      break;
    }
  const CatumRomTracker* t = b ? b->Tracker() : nullptr;
  if (!t || !t->route) return;
  // UnInit clears this flag before a redraw, so Init runs again after the scale above has changed.
  if (!inited) {
    Init(t->route->id, b->Direction(), currentIdx);
    inited = true;
  }
  ExcuteElevationMap();
}

// Segments are kept for reuse instead of being destroyed. The three segment pointers are reset
// with them, as they would otherwise point at segments that are no longer on the strip.
void ElevationMap4OB::PoolSegments() {
  for (ElevationMapSegment* s : segsList) {
    s->gameObject()->SetParent(unusedParent);
    s->gameObject()->SetActive(false);
    unusedSegsList.push_back(s);
  }
  segsList.clear();
  playerInSeg = leftMostSeg = rightMostSeg = nullptr;
}

void ElevationMap4OB::UnInit() {
  PoolSegments();
  inited = false;
  // With -1 the next ExcuteElevationMap sees a different bike and goes through ResetAll.
  lastBikeId = -1;
}

void ElevationMap4OB::ExcuteElevationMap() {
  const CatumRomTracker* t = firstBike ? firstBike->Tracker() : nullptr;
  if (!t || !t->route) return;
  // The segments stay valid only for the same road, direction and bike. A change in one of them
  // rebuilds the strip before it is centred.
  const bool same = playerInSeg && playerInSeg->routeId == t->route->id &&
                    playerInSeg->direction == firstBike->Direction() &&
                    lastBikeId == static_cast<int>(firstBike->bikeID);
  if (!same) {
    lastBikeId = static_cast<int>(firstBike->bikeID);
    ResetAll();
  }
  MoveCenter(firstBike->CurrentDistance(), t->route->ElevationAt(firstBike->CurrentDistance()));
  CheckAndHandleOverlaps();
}

void ElevationMap4OB::ResetAll() {
  const CatumRomTracker* t = firstBike ? firstBike->Tracker() : nullptr;
  if (!t || !t->route) return;
  PoolSegments();
  ++rebuilds;
  Init(t->route->id, firstBike->Direction(), currentIdx + 1);
}

void ElevationMap4OB::MoveCenter(float distanceInSeg, float elevationNow) {
  // The base strip moves first, so the markers are placed with the elevation range it leaves
  // behind.
  ElevationMap::MoveCenter(distanceInSeg, elevationNow);
  ShowNearByUser();
}

void ElevationMap4OB::ShowNearByUser() {
  if (!firstBike) return;
  const float span = maxElevation - minElevation;
  const CatumRomTracker* t = firstBike->Tracker();
  const float elevation = t && t->route ? t->route->ElevationAt(firstBike->CurrentDistance()) : 0;
  if (firstHead) {
    // A flat road has a span of 0 and would divide by zero, so it uses the base height alone. With
    // heights from 100 to 200 m, a view 60 high and a ratio of 1, 150 m lies 30 above addHight.
    const float y = span > 0 ? addHight + (elevation - minElevation) * viewHeight / span / ratio : addHight;
    RectTransform::Of(firstHead->gameObject())->SetAnchoredPosition({viewWidth * (centerRate - 0.5f), y});
  }
  GetNearByUserByDis();
  for (size_t i = 0; i < disArr.size(); ++i) {
    const float h = GetRoadHeightByDisatance(t && t->route ? t->route->id : 0, firstBike->Direction(),
                                             firstBike->CurrentDistance(), static_cast<float>(disArr[i].disDiff),
                                             disArr[i].username, 0);
    UpdateNearbyUserToMap(disArr[i], h, static_cast<int>(i));
  }
}

void ElevationMap4OB::GetNearByUserByDis() {
  disArr.clear();
  auto* ob = ObserverManager::Existing();
  if (!ob || !firstBike) return;
  // Gaps come from the total distances in the live data, not from positions on the road. Without
  // data for the strip's own bike the list stays empty, and a compared rider without data is left
  // out.
  const ObserverNearByDataFromHTTP* lead = ob->GetRidingState(firstBike->bikeID);
  if (!lead) return;
  for (int32_t id : ob->compareUsers) {
    if (static_cast<uint32_t>(id) == firstBike->bikeID) continue;
    const ObserverNearByDataFromHTTP* r = ob->GetRidingState(static_cast<uint32_t>(id));
    if (!r) continue;
    disArr.push_back({std::abs(lead->totalDistance - r->totalDistance), id, r->username});
  }
}

// Walks back from the strip's bike until `remain` metres are used up. With 200 m behind the bike
// on its road and 500 m to go, 300 m are left for the road before; if that is 1000 m long and
// entered at its end, the height is taken at sample 700. `direction` is the bike's own on the
// first road and the direction of the walk on later ones, so the pick from front or back flips
// after pass 0.
float ElevationMap4OB::GetRoadHeightByDisatance(int roadId, bool direction, float currentDis, float remain,
                                                const std::string& username, int pass) const {
  RouteNet* net = NetOf(firstBike);
  CatmullRomSpline* road = net ? net->GetRouteById(roadId) : nullptr;
  // The height at sample `a` counted back from where the walk stands on this road.
  auto sampleBack = [](const CatmullRomSpline* r, float a, bool forwardPick) {
    const int n = SampleCount(r);
    const int i = std::clamp(static_cast<int>(a), 0, n - 1);
    const auto& e = r->data->elevations;
    return static_cast<float>(forwardPick ? e[static_cast<size_t>(i)] : e[static_cast<size_t>(n - 1 - i)]);
  };
  // sampleBack needs at least one sample: with none, std::clamp would get an upper bound below its
  // lower one, which is undefined.
  if (SampleCount(road) < 1) return 0;
  for (int n = 0; n < kMaxRoads; ++n) {
    const float length = road->totalDistance();
    const float available = pass == 0 && !direction ? length - currentDis : currentDis;
    const bool forwardPick = (pass == 0 && direction) || (pass > 0 && !direction);
    // The small tolerance keeps float rounding from pushing the walk onto another road when the
    // gap ends exactly at a road end.
    if (available >= remain - 0.001f) return sampleBack(road, available - remain, forwardPick);
    remain -= available;
    // Behind the bike means ahead in the opposite direction, so the first step asks with the
    // direction reversed. Without a bike the id 0 counts as a dead end.
    auto [id, dir] = firstBike ? firstBike->GetNextRoute(road->id, pass == 0 ? !direction : direction)
                               : std::pair<int, bool>{0, true};
    CatmullRomSpline* next = id > 0 && net ? net->GetRouteById(id) : nullptr;
    // A dead end, an unknown or an empty road: the height where the known road ends.
    if (!next || SampleCount(next) < 1 || next->totalDistance() <= 0) {
      engine::Log::Info("[OB] the road behind ", username, " ends after ", n + 1, " road(s)");
      return sampleBack(road, 0, forwardPick);
    }
    road = next;
    currentDis = road->totalDistance();
    direction = dir;
    ++pass;
  }
  return sampleBack(road, 0, true);
}

void ElevationMap4OB::UpdateNearbyUserToMap(const NearByData& d, float height, int /*index*/) {
  const float span = maxElevation - minElevation;
  float y = span > 0 ? (height - minElevation) * viewHeight / span / ratio : 0;
  // Keeps the avatar inside the lower part of the strip, from 0 to 25 with hDis at 30.
  y = std::clamp(y, 0.0f, hDis - 5);
  const float headX = firstHead ? RectTransform::Of(firstHead->gameObject())->anchoredPosition().x
                                : viewWidth * (centerRate - 0.5f);
  // With 900 m across 294 units and the leader at 73.5, a rider 300 m behind stands 98 units to
  // the left, at -24.5.
  const float x = GetDiff2Zero(headX, static_cast<float>(d.disDiff));
  // Matched by id, since disArr leaves the leader out and follows the order of choice, while the
  // markers are sorted by distance.
  for (auto* m : rts)
    if (m && m->data && static_cast<int32_t>(m->data->id) == d.id) {
      RectTransform::Of(m->gameObject())->SetAnchoredPosition({x, y});
      return;
    }
}

void ElevationMap4OB::SetAllTextsActive(bool active) {
  for (auto* t : textList)
    if (t) Show(t->gameObject(), active);
}

bool ElevationMap4OB::AreTextsOverlapping(const engine::ui::Text* a, const engine::ui::Text* b) {
  const engine::Rect ra = RectTransform::WorldRectOf(a->gameObject());
  const engine::Rect rb = RectTransform::WorldRectOf(b->gameObject());
  // Edges that only touch do not overlap.
  return ra.x < rb.x + rb.width && rb.x < ra.x + ra.width && ra.y < rb.y + rb.height && rb.y < ra.y + ra.height;
}

void ElevationMap4OB::CheckAndHandleOverlaps() {
  // Labels hidden last time are shown first, so that they take part in the test again once the
  // riders have moved apart.
  SetAllTextsActive(true);
  std::vector<bool> hide(textList.size(), false);
  for (size_t i = 0; i < textList.size(); ++i)
    for (size_t j = i + 1; j < textList.size(); ++j) {
      auto *a = textList[i], *b = textList[j];
      if (!a || !b || !a->gameObject()->activeInHierarchy() || !b->gameObject()->activeInHierarchy()) continue;
      // The later label of a pair gives way, and the markers are filled leader first, so the
      // leader's name stays. Hiding waits until all pairs are tested, because a label hidden here
      // would drop out of the remaining comparisons.
      if (AreTextsOverlapping(a, b)) hide[j] = true;
    }
  for (size_t j = 0; j < textList.size(); ++j)
    if (hide[j]) Show(textList[j]->gameObject(), false);
}

// --- panel ----------------------------------------------------------------------------------

ObserverCompareUserUI* ObserverCompareUserUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverCompareUserPanel", {0, 0}, {900, 260});
  go->SetActive(false);
  auto* ui = go->AddComponent<ObserverCompareUserUI>();
  for (int i = 0; i < kCards; ++i) {
    auto* card = ObserverCompareUserItem::Build(go);
    // The cards stand at -330, -110, 110 and 330, which leaves 20 units between cards 200 wide.
    RectTransform::Of(card->gameObject())->SetAnchoredPosition({-330.0f + 220.0f * static_cast<float>(i), 40});
    ui->userItems.push_back(card);
  }
  auto* stripArea = MakeRect(go, "elevationArea", {0, -90}, {294, 60});
  ui->elevationMap = ElevationMap4OB::Create4OB(stripArea, {294, 60});
  for (int i = 0; i < kCards; ++i) {
    // Markers hang on the strip itself, not on its Content, so their positions are relative to the
    // visible window. Index i in userItems and userMapItems stands for the same rider.
    auto* marker = ObserverCompareMapItem::Build(ui->elevationMap->gameObject());
    ui->userMapItems.push_back(marker);
    ui->elevationMap->rts.push_back(marker);
    ui->elevationMap->textList.push_back(marker->nameText);
  }
  ui->closeBtn = DialogKit::MakeButton(go, "closeBtn", {430, 110}, {36, 36}, "x").first;
  ui->closeBtn->onClick.AddListener([ui] { ui->Close(); });
  ui->HideCards();
  return ui;
}

void ObserverCompareUserUI::Awake() {
  if (auto* gc = GameController::manager)
    tokens.push_back(gc->tinyMsgHub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) {
      auto* ob = ObserverManager::Existing();
      switch (m.Type()) {
        case ObserverUIMessageType::GROUP_UPDATE: {
          if (!ob || ob->compareUsers.empty()) break;
          const int32_t group = ob->GetUserGroupId(ob->compareUsers.front());
          for (int32_t id : ob->compareUsers)
            if (ob->GetUserGroupId(id) != group) {
              Close();
              // The walk has to stop here: closing can hide the panel, and OnDisable then clears
              // the compareUsers list this loop runs over.
              break;
            }
          break;
        }
        case ObserverUIMessageType::COMPARE_USER_OVER:
        case ObserverUIMessageType::UI_VISABLE_HIDE: SetVisible(false); break;
        default: break;
      }
    }));
}

void ObserverCompareUserUI::OnDestroy() {
  // The handler holds a plain `this`, so it must be gone from the hub before the panel is.
  if (auto* gc = GameController::manager)
    for (auto& t : tokens) gc->tinyMsgHub.Unsubscribe(t);
  tokens.clear();
}

void ObserverCompareUserUI::SetVisible(bool visible) { Show(gameObject(), visible); }

void ObserverCompareUserUI::OnDisable() {
  inited = false;
  // The whole choice goes, its pack too, so that the next comparison takes its own pack.
  if (auto* ob = ObserverManager::Existing()) ob->ClearCompareUser();
  HideCards();
}

void ObserverCompareUserUI::HideCards() {
  for (auto* c : userItems) {
    c->HideHigherImgs();
    Show(c->gameObject(), false);
  }
  for (auto* m : userMapItems) Show(m->gameObject(), false);
}

void ObserverCompareUserUI::Close() {
  // The panel itself is hidden by its own handler for this message, set up in Awake.
  if (auto* ob = ObserverManager::Existing()) ob->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
  HideCards();
}

void ObserverCompareUserUI::CompareUser() {
  // Makes RefreshData treat the leader as new, so the selection is published even when the last
  // comparison had the same leader. The riders have to be in compareUsers before this call.
  targetObserverUid = -1;
  auto* ob = ObserverManager::Instance();
  const size_t n = ob->compareUsers.size();
  for (size_t i = 0; i < userItems.size(); ++i) {
    Show(userItems[i]->gameObject(), i < n);
    if (i < userMapItems.size()) Show(userMapItems[i]->gameObject(), i < n);
  }
  RefreshData();
}

void ObserverCompareUserUI::RefreshData() {
  ++refreshes;
  auto* ob = ObserverManager::Instance();
  for (auto* c : userItems) c->HideHigherImgs();
  compareDatas.clear();
  const size_t n = ob->compareUsers.size();
  for (size_t i = 0; i < userItems.size(); ++i) {
    if (i >= n) {
      Show(userItems[i]->gameObject(), false);
      continue;
    }
    Show(userItems[i]->gameObject(), true);
    const ObserverNearByDataFromHTTP* r = ob->GetRidingState(static_cast<uint32_t>(ob->compareUsers[i]));
    if (!r) {
      engine::Log::Info("[OB] compared rider ", ob->compareUsers[i], " has no live data: comparison ends");
      Close();
      return;
    }
    // A copy, so that sorting and the card numbers written by SetData leave the manager's records
    // alone.
    compareDatas.push_back(*r);
  }
  // The greatest distance comes first, so front() is the leader. Equal distances keep the order of
  // choice, and such riders do not swap cards between refreshes.
  std::stable_sort(compareDatas.begin(), compareDatas.end(),
                   [](const auto& a, const auto& b) { return a.totalDistance > b.totalDistance; });
  for (size_t i = 0; i < compareDatas.size() && i < userItems.size(); ++i) {
    userItems[i]->SetData(compareDatas[i], compareDatas);
    if (i < userMapItems.size()) userMapItems[i]->SetData(compareDatas[i]);
  }
  float mapLength = 10;
  if (!compareDatas.empty()) {
    const auto [lo, hi] = std::minmax_element(compareDatas.begin(), compareDatas.end(),
                                              [](const auto& a, const auto& b) { return a.totalDistance < b.totalDistance; });
    // Distances of 5200, 5050 and 4600 give 600. The lower limit of 10 matters for riders at the
    // same distance: a length of 0 would make the strip's scale 0, and marker positions are
    // divided by it.
    mapLength = std::max(10.0f, static_cast<float>(hi->totalDistance - lo->totalDistance));
  }
  inited = true;
  elevationMap->UnInit();
  if (compareDatas.empty()) return;
  BikeManager* bm = BikeManager::manager;
  const uint32_t leader = compareDatas.front().id;
  const int cnt = static_cast<int>(compareDatas.size());
  // Can run later, after a player switch, so it looks up the manager and the focused bike afresh,
  // while count and length are those of this refresh.
  auto draw = [this, cnt, mapLength] {
    BikeManager* m = BikeManager::manager;
    if (!m) return;
    firstBike = m->GetFocusPlayer();
    elevationMap->InitView(firstBike, cnt, mapLength);
  };
  if (bm && bm->GetPlayerById(leader)) {
    ob->targetObserverUid = static_cast<int32_t>(leader);
    // Published only when the leader changes; otherwise each refresh would announce the same rider
    // again. The manager's target is set before, so listeners already find the new one.
    if (targetObserverUid != static_cast<int32_t>(leader)) {
      targetObserverUid = static_cast<int32_t>(leader);
      ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_USER);
    }
    draw();
    return;
  }
  if (!bm) return;
  const int32_t target = ob->targetObserverUid;
  // With no rider to switch to, the cards stay filled but the strip is not drawn in this refresh.
  if (target < 0) return;
  // The switch may finish after the panel is destroyed. The weak handle lets the callback notice
  // that before it touches `this`.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  engine::StartRoutine(bm->SwitchPlayer(static_cast<uint32_t>(target),
                                        [this, alive, draw, leader] {
                                          if (alive.expired()) return;
                                          auto* o = ObserverManager::Instance();
                                          o->targetObserverUid = static_cast<int32_t>(leader);
                                          if (targetObserverUid != static_cast<int32_t>(leader)) {
                                            targetObserverUid = static_cast<int32_t>(leader);
                                            o->Publish(ObserverUIMessageType::NEAR_BY_SELECT_USER);
                                          }
                                          draw();
                                        },
                                        [] {}),
                       bm->gameObject()->Handle());
}

void ObserverCompareUserUI::Update() {
  if (!inited) return;
  timeDiff += static_cast<float>(engine::Time::deltaTime());
  if (timeDiff > kRefreshSeconds) {
    // Subtracting keeps the surplus, so the interval does not drift: 3.02 s leaves 0.02 s for the
    // next round.
    timeDiff -= kRefreshSeconds;
    RefreshData();
  }
}

}  // namespace quorin
