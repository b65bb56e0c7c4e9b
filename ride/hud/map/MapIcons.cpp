#include "ride/hud/map/MapIcons.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/LogWanted.h"
#include "engine/MainLoop.h"
#include "engine/detail/Scheduler.h"
#include "engine/ui/RectTransform.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/world/SceneShift.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/map/MiniMapUI.h"
#include "ride/hud/map/PoolManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"

namespace quorin {

MessageHub& MapHub() {
  if (auto* gc = GameController::manager) return gc->tinyMsgHub;
  static MessageHub own;
  return own;
}

int64_t MapNowMs() { return RideClock::Now(); }

int32_t MiniMapReportOffset() {
  switch (SceneFlow::GetCurrentSceneMapType()) {
    case TargetSceneMapType::DefaultMap:
      return 5000;
    case TargetSceneMapType::ZudAd:
      return -4000;
    default:
      return -2000;
  }
}

bool MapGlide::Step(engine::Vector3* pos) {
  if (!active) return false;
  const double f = Fraction();
  *pos = PlaceAt(f);
  if (f >= 1) active = false;
  return active;
}

void BikeLink::Set(MBike* b) {
  bike = b;
  object = b && b->gameObject() ? b->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{};
  objectSeen = b ? b->gameObject() : nullptr;
}

engine::Vector3 BikeMapPosition(const MBike& bike) {
  // World positions move with the floating origin; the map's are those before the shift.
  if (bike.bikeController) return bike.bikeController->transform().Position() - SceneShift::StandingOffset();
  return bike.transform().Position() - SceneShift::StandingOffset();
}

namespace {
float Distance(engine::Vector3 a, engine::Vector3 b) { return (a - b).Magnitude(); }

void AppendNumber(std::string& out, uint32_t v) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

}  // namespace

const std::string& MapIconReportLine(const proto::MiniPositionMessage& p, std::string& line) {
  // The entry as its JSON object prints ({"id":..,"x":..,"z":..}: keys in order, plain unsigned
  // numbers), written straight into a reused text instead of through a JSON value each entry.
  line.assign("OnReceiveMapPlayerIcons== : {\"id\":");
  AppendNumber(line, p.id());
  line.append(",\"x\":");
  AppendNumber(line, p.x());
  line.append(",\"z\":");
  AppendNumber(line, p.z());
  line.push_back('}');
  return line;
}

// --- the mini-map's dot -------------------------------------------------------------------------

void OtherBikeMapIcon::SetStyle(BikeMapIconStyle style, bool, const std::string& sp2) {
  curStyle = style;
  iconImage = sp2;
  if (style == BikeMapIconStyle::OtherBike)
    if (auto* rt = engine::ui::RectTransform::Of(gameObject())) rt->sizeDelta = {8, 8};
}

void OtherBikeMapIcon::UpdatePos(float x, float z, bool init) {
  engine::Vector3 p{x, kHeight, z};
  if (init) {
    currentPos = nextPos = p;
  } else {
    nextPos = p;
    if (Distance(nextPos, currentPos) >= kJumpDistance) {
      glide_.Stop();
      currentPos = nextPos;
    } else {
      glide_.Begin(currentPos, nextPos, kGlideSeconds);
    }
  }
  lastReceiveTime = MapNowMs();
}

void OtherBikeMapIcon::SetAnchorPos(engine::Vector2 pos) {
  if (!rect_) rect_ = engine::ui::RectTransform::Of(gameObject());
  rect_->SetAnchoredPosition(pos);
}

void OtherBikeMapIcon::BreakBikeLink() {
  glide_.Stop();
  if (MBike* b = targetBike.Get()) currentPos = nextPos = BikeMapPosition(*b);
  targetBike.Reset();
  lastReceiveTime = MapNowMs();
}

void OtherBikeMapIcon::Update() {
  if (MBike* b = targetBike.Get()) {
    glide_.Stop();
    currentPos = BikeMapPosition(*b);
    return;
  }
  if (targetBike.bike) BreakBikeLink();  // the bike went with its object: the dot stays, silent
  glide_.Step(&currentPos);
  if (MapNowMs() - lastReceiveTime > kSilenceMs) {
    RecyleUnusedIconMessage m;
    m.otherBikeMapIcon = this;
    MapHub().Publish(m);
  }
}

void OtherBikeMapIcon::LateUpdate() {
  // The mini-map places its dots each frame by its calibration.
  if (const MiniMapUI* map = MiniMapUI::active)
    SetAnchorPos(map->GetPlayerIconPos(GetCurrentPos()));
}

void OtherBikeMapIcon::OnPaint(engine::render::Painter& p, engine::Rect box) {
  engine::Vector2 c{box.x + box.width / 2, box.y + box.height / 2};
  float r = std::max(1.5f, std::min(box.width, box.height) / 2);
  p.FillCircle(c, r + 1, {0.05f, 0.07f, 0.1f, 0.9f});
  p.FillCircle(c, r, color);
}

// --- the map panel's markers -------------------------------------------------------------------

void BikeMapIcon::SetStyle(BikeMapIconStyle style, bool isBigCamera) {
  switch (style) {
    case BikeMapIconStyle::OtherBike:
      scale = isBigCamera ? 5 : 2;
      break;
    case BikeMapIconStyle::Primary:
      scale = isBigCamera ? 10 : 4;
      break;
    default:
      return;
  }
  curStyle = style;
  gameObject()->transform().SetLocalScale({scale, scale, scale});
}

inline void BikeMapIcon::MoveTo(float x, float z, double now) {
  nextPos = {x, OtherBikeMapIcon::kHeight, z};
  const engine::Vector3 at = glide_.At(currentPos, now);  // a newer glide starts where the last one has got to
  const bool jump = Distance(nextPos, at) >= OtherBikeMapIcon::kJumpDistance;
  // A marker without a bike that glides does nothing its frame shows before the glide's end
  // but rest again (no later than the end): its rest of its own, ending no later than the new
  // glide's end, stands, and the frame of the glide's end and every frame after it go as if
  // the report had woken it. Else the report wakes it.
  const double glideEnd = now + OtherBikeMapIcon::kGlideSeconds;
  if (!(keepRestThroughGlide && !jump && !targetBike.bike && resting() && timedRest_ && restUntil_ <= glideEnd))
    Wake();
  currentPos = at;
  if (jump) {
    glide_.Stop();
    currentPos = nextPos;
  } else {
    glide_.Begin(currentPos, nextPos, OtherBikeMapIcon::kGlideSeconds, now);
  }
  gameObject()->transform().SetLocalPosition(currentPos);
  lastReceiveTime = MapNowMs();
}

void BikeMapIcon::UpdatePos(float x, float z, bool init) {
  if (init) {
    Wake();
    currentPos = nextPos = {x, OtherBikeMapIcon::kHeight, z};
    gameObject()->transform().SetLocalPosition(currentPos);
    lastReceiveTime = MapNowMs();
  } else {
    MoveTo(x, z, engine::MainLoop::Get().Time());
  }
}

void BikeMapIcon::CreateBikeLink(MBike* bike) {
  Wake();
  Unfollow();
  targetBike.Set(bike);
  seenMove_ = -1;
  if (bike) {
    glide_.Stop();  // a linked marker stands where its bike is, not where its last report led
    currentPos = nextPos = BikeMapPosition(*bike);
    transform().SetLocalPosition(currentPos);
    bike->moveFollower = this;
  }
}

void BikeMapIcon::BreakBikeLink() {
  Wake();
  glide_.Stop();
  Unfollow();
  targetBike.Reset();
  lastReceiveTime = MapNowMs();
  currentPos = nextPos = transform().localPosition();
}

void BikeMapIcon::Unfollow() {
  // Also a bike whose object is being destroyed, while it lives: it could still be stepped
  // before the frame's end.
  MBike* b = targetBike.bike;
  if (b && targetBike.objectSeen && !targetBike.object.expired() && b->moveFollower == this) b->moveFollower = nullptr;
}

void BikeMapIcon::Place(const MBike& bike) {
  // One walk of the bike's chain gives both the position and the heading.
  engine::Vector3 p;
  engine::Quaternion r;
  bike.bikeController->gameObject()->transform().Pose(p, r);
  currentPos = p - SceneShift::StandingOffset();
  gameObject()->transform().SetLocalPose(currentPos, r);
}

void BikeMapIcon::BikeMoved(MBike& bike) {
  // A marker linked to another bike since (or to none) leaves this one's moves.
  if (targetBike.bike != &bike) {
    if (bike.moveFollower == this) bike.moveFollower = nullptr;
    return;
  }
  if (bike.bikeController) Place(bike);
}

void BikeMapIcon::Update() {
  // A bike moving once a second stands still between its moves, and so does its marker: it
  // rests until the next far-peer beat. A bike leaving the ride leaves the peers too, and the
  // maps then break the link (which wakes the marker).
  if (MBike* b = targetBike.Get()) {
    // Followed from the bike's moves: the marker's own frame looks at the bike every few
    // seconds, for a link the maps did not break or a move made otherwise. A race on a
    // real-world route's points moves its bikes without the motion's move, every frame:
    // followed from here.
    if (b->moveFollower == this && b->bikeController && !(b->context && b->context->RidesRoutePoints())) {
      Place(*b);
      seenMove_ = -1;
      const double wakeAt = engine::MainLoop::Get().Time() + kFollowedLookSeconds;
      RestUntil(wakeAt);
      timedRest_ = true;
      restUntil_ = wakeAt;
      return;
    }
    if (b->movesBySecond) {
      timedRest_ = false;
      BikeManager::farBeat.Rest(this);
    }
    if (b->movesBySecond && b->movedAt == seenMove_) return;
    seenMove_ = b->movesBySecond ? b->movedAt : -1;
    if (b->bikeController) {
      Place(*b);
    } else {
      currentPos = BikeMapPosition(*b);
      transform().SetLocalPosition(currentPos);
    }
    return;
  }
  if (targetBike.bike) BreakBikeLink();
  const int64_t silent = MapNowMs() - lastReceiveTime;
  if (silent > OtherBikeMapIcon::kSilenceMs) {
    if (auto* m = BikeMapIconManager::manager) m->RecyleUnusedIcon(this);
    return;
  }
  if (glide_.Over()) {
    glide_.Step(&currentPos);
    gameObject()->transform().SetLocalPosition(currentPos);
  }
  // Nothing changes before the glide ends or the silence runs out (a new report wakes the
  // marker): it rests until the nearer of the two, and at most a second, as the silence runs on
  // the ride's clock and the rest on the loop's, which need not keep step.
  const double now = engine::MainLoop::Get().Time();
  double wakeAt = now + std::min(1.0, static_cast<double>(OtherBikeMapIcon::kSilenceMs + 1 - silent) / 1000.0);
  if (glide_.active) wakeAt = std::min(wakeAt, glide_.start + glide_.duration);
  RestUntil(wakeAt);
  timedRest_ = true;
  restUntil_ = wakeAt;
}

BikeMapIconManager* BikeMapIconManager::manager = nullptr;

void BikeMapIconManager::Awake() {
  if (manager && manager != this) {
    gameObject()->DestroyComponent(this);
    return;
  }
  manager = this;
  if (!bikeColl) bikeColl = gameObject();
  PoolManager::RegisterTemplate(kPoolTag, [](engine::GameObject* parent) {
    auto go = engine::GameObject::Create(kPoolTag, parent);
    go->AddComponent<BikeMapIcon>();
    return go;
  });
  PoolManager::Ensure()->PreCreateGameObject(kPoolTag, kPoolTag, bikeColl);
}

void BikeMapIconManager::OnDestroy() {
  if (manager != this) return;
  manager = nullptr;
  if (auto* pool = PoolManager::GetInstance()) {
    pool->ReturnGameObjectToPoolByTag(kPoolTag);
    pool->ClearCreatedGameObjects(kPoolTag);
  } else {
    engine::Log::Warning("PoolManager.instance has been Destoryed");
  }
}

namespace {
bool FitLineRace() {
  auto* gc = GameController::manager;
  return gc && gc->CurMatchType() == MatchType::Competition && gc->rideSelections.seriesEvent &&
         gc->rideSelections.seriesEvent->isfitLine;
}

// Whether SetActive(active) would leave the object as it is (destroyed, or shown or hidden as
// asked already, in its parent's light).
bool SetsNothing(const engine::GameObject& go, bool active) {
  if (!BikeMapIconManager::touchFast) return false;
  if (go.destroyed()) return true;
  const bool parentActive = go.parent() ? go.parent()->activeInHierarchy() : true;
  return go.activeSelf() == active && go.activeInHierarchy() == (parentActive && active);
}

template <class Icon>
Icon* FindInUse(const std::string& tag, uint32_t id) {
  auto* pool = PoolManager::GetInstance();
  if (!pool) return nullptr;
  if (auto used = pool->GetUsingGameObjects(tag))
    for (engine::GameObject* go : *used)
      if (auto* icon = go->GetComponent<Icon>(); icon && icon->id == id) return icon;
  return nullptr;
}
}  // namespace

BikeMapIcon* BikeMapIconManager::TouchBikeIcon(uint32_t id, engine::Vector3 position,
                                               const proto::MiniPositionMessage* entry, MBike* bike,
                                               BikeMapIconStyle style) {
  if (FitLineRace()) return nullptr;
  return TouchFound(FindInUse<BikeMapIcon>(kPoolTag, id), id, position, entry, bike, style);
}

BikeMapIcon* BikeMapIconManager::LinkBikeIcon(uint32_t id, BikeMapIcon* found, MBike* bike) {
  if (FitLineRace()) return nullptr;
  return TouchFound(found, id, {}, nullptr, bike, BikeMapIconStyle::OtherBike);
}

namespace {
// The markers by id, in pool order within an id (`markers` in pool order).
void SortById(const std::vector<BikeMapIcon*>& markers, BikeMapIconManager::MarkerIndex::Entries& out) {
  // Sorted as one block of keys, the id above the pool place: by id, in pool order within an
  // id (what a stable sort of the markers by id gives, without its merging).
  std::vector<uint64_t> keys(markers.size());
  for (size_t i = 0; i < markers.size(); ++i) keys[i] = static_cast<uint64_t>(markers[i]->id) << 32 | i;
  // The keys start in pool order, so a stable sort by the id alone sorts them whole: a byte of
  // the id at a time from the lowest (a byte all ids share needs no pass).
  std::vector<uint64_t> spare(keys.size());
  for (int shift = 32; shift < 64; shift += 8) {
    size_t start[257] = {};
    for (uint64_t k : keys) ++start[((k >> shift) & 0xFF) + 1];
    if (std::find(start + 1, start + 257, keys.size()) != start + 257) continue;
    for (int b = 1; b < 257; ++b) start[b] += start[b - 1];
    for (uint64_t k : keys) spare[start[(k >> shift) & 0xFF]++] = k;
    keys.swap(spare);
  }
  out.clear();
  out.reserve(markers.size());
  for (uint64_t k : keys) out.emplace_back(static_cast<uint32_t>(k >> 32), markers[k & 0xFFFFFFFFu]);
}

const PoolManager::List* MarkersInUse() {
  auto* pool = PoolManager::GetInstance();
  if (!pool) return nullptr;
  auto u = pool->usingGameObjects.find(BikeMapIconManager::kPoolTag);
  return u == pool->usingGameObjects.end() ? nullptr : &u->second;
}
}  // namespace

const BikeMapIconManager::MarkerIndex::Entries& BikeMapIconManager::MarkerIndex::entries() const {
  static const Entries none;
  return byId_ ? *byId_ : none;
}

BikeMapIconManager::MarkerIndex BikeMapIconManager::MarkersByIdAfresh() const {
  auto byId = std::make_shared<MarkerIndex::Entries>();
  SortById(Markers(), *byId);
  MarkerIndex index;
  index.byId_ = std::move(byId);
  return index;
}

void BikeMapIconManager::RebuildKept() const {
  Kept& k = kept_;
  k.valid = false;
  k.seen.clear();
  const PoolManager::List* list = MarkersInUse();
  std::vector<BikeMapIcon*> markers;
  if (list) {
    markers.reserve(list->size());
    for (const PoolManager::Entry& e : *list)
      if (engine::GameObject* go = e.Live()) {
        BikeMapIcon* icon = go->GetComponent<BikeMapIcon>();
        k.seen.push_back({go, icon, icon ? icon->id.value() : 0});
        if (icon) markers.push_back(icon);
      }
  }
  if (!k.byId || k.byId.use_count() > 1) k.byId = std::make_shared<MarkerIndex::Entries>();
  SortById(markers, *k.byId);
  ++k.version;
  k.pool = PoolManager::GetInstance();
  k.lives = BikeMapIcon::Lives();
  k.poolChanges = PoolManager::ListChanges();
  k.valid = list != nullptr;
  NoteChecked();
}

void BikeMapIconManager::NoteChecked() const {
  Kept& k = kept_;
  k.hierarchy = engine::detail::HierarchyGeneration();
  k.idChanges = MarkerId::Changes();
  k.destroys = BikeMapIcon::Destroys();
  k.awake = std::all_of(k.seen.begin(), k.seen.end(), [](const Seen& s) { return s.icon && s.icon->awake(); });
}

bool BikeMapIconManager::PatchKept() const {
  Kept& k = kept_;
  const PoolManager::List* list = MarkersInUse();
  // While no marker was made or went, every marker seen is where it was and the first marker of
  // each object is the one seen; what is left to compare is the list's order and the ids.
  if (!k.valid || !list || k.pool != PoolManager::GetInstance() || k.lives != BikeMapIcon::Lives()) return false;
  // The list as it was, entry for entry: what is left to look at is whether a marker seen went
  // (its object or itself destroyed: the object's entry then no longer counts) or took another
  // id, in a walk of the markers alone.
  if (k.poolChanges == PoolManager::ListChanges()) {
    // No object destroyed (or, every object seen having a marker that woke, no such marker
    // destroyed) and no marker's id changed since every marker seen was found live with its id
    // (a marker destroyed on its own is gone, which Lives() told above): the walk below would
    // find them so again.
    if (k.idChanges == MarkerId::Changes() &&
        (k.hierarchy == engine::detail::HierarchyGeneration() || (k.awake && k.destroys == BikeMapIcon::Destroys())))
      return true;
    bool same = true;
    for (const Seen& s : k.seen)
      if (!s.icon || s.icon->destroyed() || s.icon->id != s.id) {
        same = false;
        break;
      }
    if (same) {
      NoteChecked();
      return true;
    }
  }
  // The list as the pool changes it: objects taken out where they were, objects handed out
  // added at its end. Anything else (a marker of the list moved, an id changed) is worked out
  // afresh.
  k.spareSeen.clear();  // the newcomers at the list's end
  k.removed.clear();
  k.added.clear();
  Seen* seen = k.seen.data();
  const size_t n = k.seen.size();
  size_t j = 0, w = 0;  // the next entry seen to look at, and where the next one kept goes
  bool appending = false;
  auto keep = [&]() {
    const Seen& s = seen[j];
    if (s.icon && (s.icon->destroyed() || s.icon->id != s.id)) return false;
    if (w != j) seen[w] = s;
    ++w, ++j;
    return true;
  };
  for (const PoolManager::Entry& e : *list) {
    engine::GameObject* go = e.Live();
    if (!go) continue;
    if (!appending) {
      if (j < n && seen[j].object == go) {
        if (!keep()) return false;
        continue;
      }
      size_t at = j + 1;
      while (at < n && seen[at].object != go) ++at;
      if (at < n) {
        for (; j < at; ++j)
          if (seen[j].icon) k.removed.emplace_back(seen[j].id, seen[j].icon);
        if (!keep()) return false;
        continue;
      }
      appending = true;
    } else {
      for (size_t at = j; at < n; ++at)
        if (seen[at].object == go) return false;  // a newcomer before a marker seen: not at the end
    }
    BikeMapIcon* icon = go->GetComponent<BikeMapIcon>();
    k.spareSeen.push_back({go, icon, icon ? icon->id.value() : 0});
    if (icon) k.added.emplace_back(icon->id, icon);
  }
  for (; j < n; ++j)
    if (seen[j].icon) k.removed.emplace_back(seen[j].id, seen[j].icon);
  k.seen.resize(w);
  k.seen.insert(k.seen.end(), k.spareSeen.begin(), k.spareSeen.end());
  k.poolChanges = PoolManager::ListChanges();
  NoteChecked();
  if (k.removed.empty() && k.added.empty()) return true;
  ++k.version;
  // An index handed out keeps the entries it was given.
  if (k.byId.use_count() > 1) k.byId = std::make_shared<MarkerIndex::Entries>(*k.byId);
  MarkerIndex::Entries& v = *k.byId;
  if (!k.removed.empty()) {
    std::sort(k.removed.begin(), k.removed.end());
    size_t r = 0, w = 0, dropped = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      while (r < k.removed.size() && k.removed[r].first < v[i].first) ++r;
      bool drop = false;
      for (size_t q = r; q < k.removed.size() && k.removed[q].first == v[i].first; ++q)
        if (k.removed[q].second == v[i].second) {
          k.removed[q].second = nullptr;  // taken
          drop = true;
          break;
        }
      if (drop) ++dropped;
      else v[w++] = v[i];
    }
    v.resize(w);
    if (dropped != k.removed.size()) return false;
  }
  if (!k.added.empty()) {
    // After every marker of the same id already in use (they come before it in the pool's
    // list), in the order added.
    std::stable_sort(k.added.begin(), k.added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    k.spare.resize(v.size() + k.added.size());
    std::merge(v.begin(), v.end(), k.added.begin(), k.added.end(), k.spare.begin(),
               [](const auto& a, const auto& b) { return a.first < b.first; });
    v.swap(k.spare);
  }
  return true;
}

BikeMapIconManager::MarkerIndex BikeMapIconManager::MarkersById() const {
  if (!PatchKept()) RebuildKept();
  MarkerIndex index;
  if (kept_.valid) index.byId_ = kept_.byId;
  return index;
}

BikeMapIcon* BikeMapIconManager::MarkerIndex::Search(uint32_t id) {
  const Entries& byId = entries();
  next_ = static_cast<size_t>(
      std::lower_bound(byId.begin(), byId.end(), id, [](const auto& e, uint32_t v) { return e.first < v; }) -
      byId.begin());
  lastId_ = id;
  return Found(byId, id);
}

BikeMapIcon* BikeMapIconManager::MarkerIndex::Added(uint32_t id) const {
  auto a = added_.find(id);
  return a == added_.end() ? nullptr : a->second;
}

BikeMapIcon* BikeMapIconManager::MarkerIndex::Find(uint32_t id) const {
  const Entries& byId = entries();
  auto it = std::lower_bound(byId.begin(), byId.end(), id, [](const auto& e, uint32_t v) { return e.first < v; });
  if (it != byId.end() && it->first == id) return it->second;
  if (added_.empty()) return nullptr;
  auto a = added_.find(id);
  return a == added_.end() ? nullptr : a->second;
}

BikeMapIcon* BikeMapIconManager::TouchFound(BikeMapIcon* icon, uint32_t id, engine::Vector3 position,
                                            const proto::MiniPositionMessage* entry, MBike* bike,
                                            BikeMapIconStyle style) {
  bool isNew = false;
  if (!icon) {
    engine::GameObject* go =
        PoolManager::Ensure()->GetGameObjectFromPool(kPoolTag, kPoolTag, bikeColl);
    icon = go ? go->GetComponent<BikeMapIcon>() : nullptr;
    if (!icon) return nullptr;
    isNew = true;
  }
  icon->id = id;
  auto* bm = BikeManager::manager;
  icon->hidden = bm && bm->IsHeadCar(id);
  // A report touches every marker it names: shown as it was and of the style it had, as it
  // mostly is, the marker is left as it stands (what the calls would leave).
  engine::GameObject* go = icon->gameObject();
  if (!SetsNothing(*go, !icon->hidden)) go->SetActive(!icon->hidden);
  if (entry) icon->UpdatePos(position.x, position.z, isNew);
  if (bike) icon->CreateBikeLink(bike);
  if (!touchFast || !icon->HasStyle(style, isBigCamera)) icon->SetStyle(style, isBigCamera);
  return icon;
}

void BikeMapIconManager::UpdateMapIcons(const proto::MsgUserMiniMapMessage& message) {
  auto* bm = BikeManager::manager;
  const int32_t k = MiniMapReportOffset();
  auto* gc = GameController::manager;
  const MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
  if (FitLineRace()) return;
  // The loop's time stands while the report is read: read once for every marker it moves.
  const double now = engine::MainLoop::Get().Time();
  // The markers in use are looked at once for the whole report (a crowd's report names
  // thousands of riders); the first marker of an id is the one that moves, as a search finds it.
  // Looked at when the first rider without a bike comes (nothing touches a marker before): a
  // report of a few riders who all have bikes leaves the markers unread.
  std::optional<MarkerIndex> index;
  std::string line;
  // A line for each entry, written only where someone reads debug lines (a crowd's report names
  // thousands).
  const bool logged = engine::LogWanted(engine::LogLevel::Debug);
  // The riders with bikes are passed over: their markers follow the bikes. Looked up as the
  // markers are, from where the last id's search ended while the ids rise, in the peers' block
  // of ids.
  size_t peer = 0;
  uint64_t peersSeen = bm ? bm->peers.version() : 0;
  uint32_t lastId = 0;
  auto hasBike = [&](uint32_t id) {
    const PeerMap::Flat& peers = bm->peers.flat();
    if (id < lastId || bm->peers.version() != peersSeen) {
      peer = static_cast<size_t>(
          std::lower_bound(peers.begin(), peers.end(), id, [](const auto& e, uint32_t v) { return e.first < v; }) -
          peers.begin());
      peersSeen = bm->peers.version();
    } else {
      while (peer < peers.size() && peers[peer].first < id) ++peer;
    }
    lastId = id;
    return peer < peers.size() && peers[peer].first == id;
  };
  // The markers the report before found, kept by the place of their riders in its list: while
  // the index stands, the rider at the same place with the same id has the same marker in use.
  ReportLookups& seen = lookups_;
  size_t at = 0;  // the entry's place in the list
  for (const auto& p : message.positions()) {
    const size_t place = at++;
    if (logged) engine::Log::Write(engine::LogLevel::Debug, MapIconReportLine(p, line));
    if (bm && ((bm->primaryBike && p.id() == bm->primaryBike->bikeID) || hasBike(p.id())))
      continue;
    if (!index) {
      index = MarkersById();
      // Another index (or none kept): nothing the report before found holds.
      if (!keepReportLookups || seen.version != kept_.version) seen.markers.assign(seen.markers.size(), nullptr);
      seen.version = kept_.version;
      const size_t n = static_cast<size_t>(message.positions_size());
      if (seen.ids.size() != n) seen.ids.resize(n), seen.markers.resize(n, nullptr);
    }
    MarkerIndex& inUse = *index;
    float x = static_cast<float>(static_cast<int32_t>(p.x()) + k);
    float z = static_cast<float>(static_cast<int32_t>(p.z()) + k);
    if ((mode == MatchType::DateRidingMatch || mode == MatchType::DateRidingWorkout) &&
        MiniMapUI::isRoomParticipant && !MiniMapUI::isRoomParticipant(p.id()))
      continue;
    BikeMapIcon*& seenMarker = seen.markers[place];
    BikeMapIcon* found;
    if (seenMarker && seen.ids[place] == p.id()) {
      found = seenMarker;
    } else {
      found = inUse.FindNext(p.id());
      seen.ids[place] = p.id();
      seenMarker = found;
    }
    if (found && touchFast) {
      // TouchFound of a marker in use, written out here (a report touches hundreds).
      found->id = p.id();
      found->hidden = bm && bm->IsHeadCar(p.id());
      engine::GameObject* go = found->gameObject();
      if (!SetsNothing(*go, !found->hidden)) go->SetActive(!found->hidden);
      found->MoveTo(x, z, now);
      if (!found->HasStyle(BikeMapIconStyle::OtherBike, isBigCamera)) found->SetStyle(BikeMapIconStyle::OtherBike, isBigCamera);
      continue;
    }
    BikeMapIcon* icon =
        TouchFound(found, p.id(), {x, OtherBikeMapIcon::kHeight, z}, &p, nullptr, BikeMapIconStyle::OtherBike);
    if (icon && !found) inUse.Add(p.id(), icon);
  }
}

void BikeMapIconManager::BreakBikeLink(uint32_t id) {
  if (auto* icon = FindInUse<BikeMapIcon>(kPoolTag, id)) icon->BreakBikeLink();
}

void BikeMapIconManager::ChangeMapIconScale(bool big) {
  isBigCamera = big;
  for (BikeMapIcon* icon : Markers()) icon->SetStyle(icon->curStyle, big);
}

void BikeMapIconManager::RecyleUnusedIcon(BikeMapIcon* marker) {
  if (marker)
    if (auto* pool = PoolManager::GetInstance()) pool->ReturnGameObjectToPool(marker->gameObject());
}

std::vector<BikeMapIcon*> BikeMapIconManager::Markers() const {
  std::vector<BikeMapIcon*> out;
  if (auto* pool = PoolManager::GetInstance())
    if (auto used = pool->GetUsingGameObjects(kPoolTag)) {
      out.reserve(used->size());
      for (engine::GameObject* go : *used)
        if (auto* icon = go->GetComponent<BikeMapIcon>()) out.push_back(icon);
    }
  return out;
}

}  // namespace quorin
