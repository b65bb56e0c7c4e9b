// The riders' icons of the maps: the hub messages of the map icons, the 2D dot of the mini-map
// (`OtherBikeMapIcon`) and the marker of the map panel's top-down view (`BikeMapIcon`, owned by
// `BikeMapIconManager`). An icon either follows a bike of the scene (linked) or glides between
// the coarse positions the real-time server reports (message 260): a report 20 m or more away
// jumps, a nearer one glides over 2 s, and an unlinked icon silent for more than 5000 ms goes
// back to the pool.
//
//   OtherBikeMapIcon* dot = miniMap->TouchBikeIcon(id, {x, -10, z}, &entry, nullptr,
//                                                  BikeMapIconStyle::OtherBike);
//   dot->UpdatePos(x2, z2, false);        // glides or jumps
//
// Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/render/Painter.h"
#include "engine/ui/Tween.h"
#include "net/proto/Positions.pb.h"
#include "ride/bike/BikeMoveFollower.h"
#include "shell/MessageHub.h"

namespace quorin {

class MBike;
namespace engine::ui {
class RectTransform;
}

enum class BikeMapIconStyle { Primary = 0, OtherBike = 1 };

class OtherBikeMapIcon;
class BikeMapIcon;

// A new peer or bot bike needs a linked icon.
struct AddBikeIconMessage : HubMessage {
  MBike* bike = nullptr;
};
// This dot has been silent too long.
struct RecyleUnusedIconMessage : HubMessage {
  OtherBikeMapIcon* otherBikeMapIcon = nullptr;
};
// The explore stage line changed (world points; empty removes the line).
struct ShowExploreLineMessage : HubMessage {
  std::vector<engine::Vector3> linePositionList;
};
// The rider left a race result view to watch the ride again.
struct ClosePodiumView : HubMessage {};

// Layout references of one display layout for the wind-break animation (no behaviour).
class WindBreakerType : public engine::Component {
 public:
  engine::GameObject* bottomLayoutGroup = nullptr;
  std::vector<engine::GameObject*> moveDownItems;
  engine::GameObject* layoutGroup = nullptr;
  engine::GameObject* sizeFitter = nullptr;
};

// The hub the map icons talk on: the root state object's, else one of their own (tests, tools).
MessageHub& MapHub();
// The clock of the icons' silence (ms): the ride's local clock.
int64_t MapNowMs();
// The offset the sender of a mini-map report added to its position, by the active scene's map
// family: +5000 on the default map, -4000 on downloadable maps, -2000 otherwise.
int32_t MiniMapReportOffset();

// A linear move of a shown position over a time (seconds of game time); a newer move starts
// from where the position is.
struct MapGlide {
  engine::Vector3 from, to;
  double start = 0, duration = 0;
  bool active = false;
  void Begin(engine::Vector3 at, engine::Vector3 target, double seconds) {
    Begin(at, target, seconds, engine::MainLoop::Get().Time());
  }
  // The same, begun at the loop's time `now`.
  void Begin(engine::Vector3 at, engine::Vector3 target, double seconds, double now) {
    from = at;
    to = target;
    start = now;
    duration = seconds;
    active = true;
  }
  // The position now; false once the move is over (or none runs).
  bool Step(engine::Vector3* pos);
  // The position now without ending the move (`pos` as it is when none runs). Without a copy of
  // the glide stepped to its end: a report asks it of every marker it moves.
  engine::Vector3 At(engine::Vector3 pos) const { return At(pos, engine::MainLoop::Get().Time()); }
  // The same at the loop's time `now`.
  engine::Vector3 At(engine::Vector3 pos, double now) const { return active ? PlaceAt(Fraction(now)) : pos; }
  // Whether a running move has reached its end by now (asked by every marker that wakes).
  bool Over() const {
    return active && (duration <= 0 || engine::MainLoop::Get().Time() - start >= duration);
  }
  void Stop() { active = false; }

 private:
  // Of the move gone by now (1 and over: at its end).
  double Fraction() const { return Fraction(engine::MainLoop::Get().Time()); }
  double Fraction(double now) const { return duration > 0 ? (now - start) / duration : 1; }
  // The position at that fraction.
  engine::Vector3 PlaceAt(double f) const {
    if (f >= 1) return to;
    return from + (to - from) * static_cast<float>(std::max(0.0, f));
  }
};

// A bike that may go away: the pointer is used only while its object lives.
struct BikeLink {
  MBike* bike = nullptr;
  std::weak_ptr<engine::GameObject> object;
  engine::GameObject* objectSeen = nullptr;  // what `object` was set to (read while it lives)
  void Set(MBike* b);
  // nullptr once the bike's object is gone. Asked for every icon every frame: the object is only
  // read while it lives (main thread), so no shared owner needs taking.
  MBike* Get() const {
    if (!bike || !objectSeen || object.expired()) return nullptr;
    return objectSeen->destroyed() ? nullptr : bike;
  }
  void Reset() { *this = {}; }
};

// The world position the maps show for a bike (its physics position).
engine::Vector3 BikeMapPosition(const MBike& bike);

// The debug line of one entry of a mini-map report, written into `line` (reused between
// entries): "OnReceiveMapPlayerIcons== : " and the entry as a JSON object.
const std::string& MapIconReportLine(const proto::MiniPositionMessage& p, std::string& line);

// One rider's dot on the mini-map; draws itself as a filled circle in its rectangle.
class OtherBikeMapIcon : public engine::Component, public engine::render::Paintable {
 public:
  static constexpr float kJumpDistance = 20;  // m: reports this far or farther jump
  static constexpr double kGlideSeconds = 2;
  static constexpr int64_t kSilenceMs = 5000;
  static constexpr float kHeight = -10;

  uint32_t id = 0;
  engine::Vector3 currentPos, nextPos;
  BikeLink targetBike;
  int64_t lastReceiveTime = 0;
  BikeMapIconStyle curStyle = BikeMapIconStyle::OtherBike;
  std::string iconImage;  // the picture name the dot shows
  engine::Color color{0.36f, 0.78f, 1.0f, 1};

  // Style and picture; an `OtherBike` dot is 8 x 8 in both views.
  void SetStyle(BikeMapIconStyle style, bool isBigCamera, const std::string& sp2);
  // A new report at world (x, z): `init` places it at once, else a jump (20 m or more) or a
  // 2 s linear glide; the report time is now.
  void UpdatePos(float x, float z, bool init);
  engine::Vector3 GetCurrentPos() const { return currentPos; }
  void SetAnchorPos(engine::Vector2 pos);
  void CreateBikeLink(MBike* bike) { targetBike.Set(bike); }
  // Unlinks: the dot stays where its bike was and goes silent from now.
  void BreakBikeLink();

  void Update() override;
  void LateUpdate() override;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;

 private:
  MapGlide glide_;
  engine::ui::RectTransform* rect_ = nullptr;
};

// A marker's rider id, read as the number it is. Each write that changes it is counted
// (Changes), so that the kept index of the markers in use can tell that no marker's id moved
// since it last looked without reading every marker.
class MarkerId {
 public:
  MarkerId() = default;
  MarkerId(uint32_t v) : v_(v) {}  // NOLINT: a number where an id is asked for
  MarkerId(const MarkerId&) = default;
  MarkerId& operator=(uint32_t v) {
    if (v != v_) {
      v_ = v;
      ++changes_;
    }
    return *this;
  }
  MarkerId& operator=(const MarkerId& o) { return *this = o.v_; }
  operator uint32_t() const { return v_; }  // NOLINT: read as the number
  uint32_t value() const { return v_; }
  // Writes that changed a marker's id so far (main thread).
  static uint64_t Changes() { return changes_; }

 private:
  uint32_t v_ = 0;
  static inline uint64_t changes_ = 0;
};

// One rider's marker of the map panel's top-down view, under the bikes' parent. A marker
// without a bike glides between its reports; where it is during a glide is worked out when it
// is asked for (`CurrentPos`, the map draws from it), so that the thousands of a crowd's markers
// cost nothing in a frame nobody looks at. `currentPos` and the object's place are those at the
// glide's start and end.
//
// A marker linked to a bike that moves by its motion follows it from the motion's moves
// (BikeMoved, right after each): it looks at the bike itself only every kFollowedLookSeconds
// then, for a bike gone or a move made otherwise (a placement; a race on a real-world route's
// points moves its bikes without the motion, and its markers follow them every frame).
class BikeMapIcon : public engine::Component, public BikeMoveFollower {
 public:
  BikeMapIcon() { ++lives_; }
  ~BikeMapIcon() override {
    Unfollow();
    ++lives_;
  }
  // Counts the markers made and gone so far (the kept index of the markers in use checks it).
  static uint64_t Lives() { return lives_; }
  // Counts the destroys of markers that had woken (Awake ran) so far: while it stands, no marker
  // that had woken was destroyed (a destroy calls OnDestroy of every woken component).
  static uint64_t Destroys() { return destroys_; }
  // Awake ran (the marker's destroy will be counted).
  bool awake() const { return awake_; }
  void Awake() override { awake_ = true; }
  void OnDestroy() override {
    Unfollow();
    ++destroys_;
  }
  MarkerId id;
  engine::Vector3 currentPos, nextPos;
  engine::Vector3 CurrentPos() const { return glide_.At(currentPos); }
  BikeLink targetBike;
  int64_t lastReceiveTime = 0;
  BikeMapIconStyle curStyle = BikeMapIconStyle::OtherBike;
  float scale = 2;      // the marker's uniform size
  bool hidden = false;  // the lead car's marker exists but is not shown

  // `OtherBike`: size 5 on the wide view, else 2; `Primary`: 10, else 4.
  void SetStyle(BikeMapIconStyle style, bool isBigCamera);
  // Whether SetStyle(style, isBigCamera) would leave the marker as it is (its style, size and
  // the object's scale those of the style already).
  bool HasStyle(BikeMapIconStyle style, bool isBigCamera) const {
    float s;
    switch (style) {
      case BikeMapIconStyle::OtherBike: s = isBigCamera ? 5 : 2; break;
      case BikeMapIconStyle::Primary: s = isBigCamera ? 10 : 4; break;
      default: return true;
    }
    const engine::Vector3& now = gameObject()->transform().localScale();
    return curStyle == style && scale == s && now.x == s && now.y == s && now.z == s;  // s > 0: one bit pattern
  }
  void UpdatePos(float x, float z, bool init);
  void CreateBikeLink(MBike* bike);
  void BreakBikeLink();
  MBike* TargetBike() const { return targetBike.Get(); }
  void OnEnable() override { Wake(); }
  void Update() override;
  void BikeMoved(MBike& bike) override;
  // Off: every report wakes the marker (tests compare the two).
  static inline bool keepRestThroughGlide = true;

 private:
  friend class BikeMapIconManager;
  // Stands where the linked `bike`'s motion put it, turned as it is.
  void Place(const MBike& bike);
  // No longer told of the linked bike's moves (the bike, while it lives, forgets the marker).
  void Unfollow();
  // UpdatePos(x, z, false) with the loop's time `now` (defined with the manager's report, its
  // one other caller, which reads the time once for all the markers it moves).
  inline void MoveTo(float x, float z, double now);
  MapGlide glide_;
  // The rest under way, when resting, is the timed one the marker's own frame asked for, until
  // `restUntil_` (false: another rest, or none asked since).
  bool timedRest_ = false;
  double restUntil_ = 0;
  // The move of a bike moving once a second that the marker last followed (-1: none).
  double seenMove_ = -1;
  static constexpr double kFollowedLookSeconds = 5;
  bool awake_ = false;
  static inline uint64_t lives_ = 0;
  static inline uint64_t destroys_ = 0;
};

// Owns the map panel's markers through the pool: touches them for bikes and reports, breaks
// links, turns mini-map reports into scene positions and rescales markers on zoom.
class BikeMapIconManager : public engine::Component {
 public:
  static BikeMapIconManager* manager;
  static constexpr const char* kPoolTag = "BikeMapIcon";
  engine::GameObject* bikeColl =
      nullptr;               // parent of the markers (the component's object when none)
  bool isBigCamera = false;  // the map panel's view

  void Awake() override;
  void OnDestroy() override;

  BikeMapIcon* TouchBikeIcon(uint32_t id, engine::Vector3 position,
                             const proto::MiniPositionMessage* entry, MBike* bike,
                             BikeMapIconStyle style);
  void UpdateMapIcons(const proto::MsgUserMiniMapMessage& message);
  void BreakBikeLink(uint32_t id);
  void ChangeMapIconScale(bool isBigCamera);
  void RecyleUnusedIcon(BikeMapIcon* marker);
  // The markers in use, in pool order.
  std::vector<BikeMapIcon*> Markers() const;
  const char* PoolTag() const { return kPoolTag; }
  // The markers in use by id, for many touches and breaks at once.
  class MarkerIndex {
   public:
    using Entries = std::vector<std::pair<uint32_t, BikeMapIcon*>>;
    // The first marker in use of `id`, as a search of the pool finds it, or one added since
    // (nullptr: none).
    BikeMapIcon* Find(uint32_t id) const;
    // Find for ids asked in rising order (a report lists its riders by id): each search starts
    // where the last one ended; a lower id than the last searches afresh. The same answers.
    // Inline: asked for each rider of a report.
    BikeMapIcon* FindNext(uint32_t id) {
      if (id < lastId_ || !byId_) return Search(id);
      const Entries& byId = *byId_;
      while (next_ < byId.size() && byId[next_].first < id) ++next_;
      lastId_ = id;
      return Found(byId, id);
    }
    // A marker taken into use for `id` since (an id Find did not know).
    void Add(uint32_t id, BikeMapIcon* icon) { added_.emplace(id, icon); }
    // The markers in use by id, in pool order within an id (those added since left out).
    const Entries& entries() const;

   private:
    friend class BikeMapIconManager;
    // FindNext from a search of the whole index.
    BikeMapIcon* Search(uint32_t id);
    // The marker at FindNext's place when of `id`, else one added since.
    BikeMapIcon* Found(const Entries& byId, uint32_t id) const {
      if (next_ < byId.size() && byId[next_].first == id) return byId[next_].second;
      return added_.empty() ? nullptr : Added(id);
    }
    BikeMapIcon* Added(uint32_t id) const;
    // Sorted by id, in pool order within an id: one block, however many markers (a crowd's
    // riders come and go by the dozen while some 1,500 markers are in use). Shared with the
    // manager's kept index, which copies it before it patches it while an index holds it.
    std::shared_ptr<const Entries> byId_;
    size_t next_ = 0;       // FindNext's place: the first entry not below the last id asked
    uint32_t lastId_ = 0;
    std::unordered_map<uint32_t, BikeMapIcon*> added_;
  };
  // Kept from one call to the next and patched from the pool's list of markers in use (those
  // that left it, those added at its end), or worked out afresh when anything else changed
  // (markers made or gone, an id changed, the pool's list in another order): always the index
  // MarkersByIdAfresh gives.
  MarkerIndex MarkersById() const;
  // The index worked out from the markers in use alone.
  MarkerIndex MarkersByIdAfresh() const;
  // TouchBikeIcon for a bike's marker with the marker in use for `id` already found (nullptr:
  // none): the marker follows `bike`.
  BikeMapIcon* LinkBikeIcon(uint32_t id, BikeMapIcon* found, MBike* bike);
  // TouchBikeIcon with the marker in use for `id` already found (nullptr: none).
  BikeMapIcon* TouchFound(BikeMapIcon* icon, uint32_t id, engine::Vector3 position,
                          const proto::MiniPositionMessage* entry, MBike* bike, BikeMapIconStyle style);
  // Off: a touch calls SetActive and SetStyle whatever the marker's state, and a report touches
  // each marker through TouchFound (tests compare the two).
  static inline bool touchFast = true;
  // Off: every report looks each rider's marker up in the index of the markers in use, rather
  // than taking the one the report before found at the same place of its list (tests compare).
  static inline bool keepReportLookups = true;

 private:
  // The markers in use as the last index saw them: each live object of the pool's list in its
  // order, with its marker and the marker's id then.
  struct Seen {
    engine::GameObject* object = nullptr;
    BikeMapIcon* icon = nullptr;
    uint32_t id = 0;
  };
  struct Kept {
    bool valid = false;
    const void* pool = nullptr;
    uint64_t lives = 0;  // BikeMapIcon::Lives() then
    uint64_t poolChanges = 0;  // PoolManager::ListChanges() then
    // When every marker seen was last found live with the id seen: the objects' hierarchy
    // generation and MarkerId::Changes() then. While both stand (and Lives()) no object was
    // destroyed, no marker went and no id changed, so the markers seen still are so. So too
    // while the ids' changes and BikeMapIcon::Destroys() then stand, when every object seen had
    // a marker and every such marker had woken (`awake`): objects of others come and go by the
    // dozen in a crowd.
    uint64_t hierarchy = 0, idChanges = 0, destroys = 0;
    bool awake = false;
    std::vector<Seen> seen, spareSeen;
    std::shared_ptr<MarkerIndex::Entries> byId;
    MarkerIndex::Entries spare, removed, added;
    // Moved on whenever `byId` may have been written: entries the same while it stands.
    uint64_t version = 0;
  };
  // The markers the last report found, by the place of its riders in its list (a crowd's
  // report lists the same riders in the same order a second apart): `markers[i]` is what the
  // index of version `version` answered for `ids[i]` (nullptr: not asked, or none). A marker
  // taken into use moves the pool's list on, and with it the next report's index.
  struct ReportLookups {
    std::vector<uint32_t> ids;
    std::vector<BikeMapIcon*> markers;
    uint64_t version = 0;  // Kept::version of the lookups (the kept index's start at 1)
  };
  // Brings the kept index up to the pool's list; false when it must be worked out afresh.
  bool PatchKept() const;
  void RebuildKept() const;
  // Notes that the markers seen were found as they are now (see Kept::components).
  void NoteChecked() const;
  mutable Kept kept_;
  ReportLookups lookups_;
};

}  // namespace quorin
