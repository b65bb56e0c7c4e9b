// ElevationMap: the narrow, horizontally scrolling elevation strip of the map panel. It shows
// the height profile of the followed rider's road joined on both sides by the roads before and
// after it, so that a fixed stretch (600 m over 301 strip units) always surrounds the rider: a
// fixed marker stands for the rider, small icons for the riders at most 500 m ahead. One drawn
// segment (`ElevationMapSegment`, painted through the Painter) per road; segments are added at
// the edges as the rider moves, dropped when they scroll out on the left and pooled. The strip
// refreshes every 3 s (or on `ForceFresh`) and is rebuilt when the rider's road changes and
// after each road choice (`ResetAll`).
//
//   auto* strip = ElevationMap::Create(panel, {301, 50});
//   loop.RunFor(3.0);                 // built on the followed rider's road, refreshed
//   strip->ResetAll();                // the junction chooser applied a road
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/ui/Tween.h"
#include "net/proto/Positions.pb.h"

namespace quorin {

class CatmullRomSpline;
class MBike;
class RouteNet;

// The shader values a segment is drawn with.
struct ElevationShaderValues {
  float yOffset = 0;                    // "_Yoffset"
  float maxElevation = 0;               // "_MaxElevation"
  float minElevation = 0;               // "_MinElevation"
  int lineDirection = 0;                // "_LineDirection": 0 forward, 1 mirrored
  float ratio = 1;                      // "_Ratio"
  engine::Color lineColor, chartColor;  // "_LineColor", "_ChartColor"
  float lineWidth = 0.03f;              // "_LineWidth", a share of the segment's height
  engine::Color bgColor{0, 0, 0, 0};    // "_BGColor"
  int isSmooth = 1;                     // "_isSmooth"
};

// One road's profile on the strip, `length` strip units wide (the road's samples ÷ metres per
// unit).
class ElevationMapSegment : public engine::Component, public engine::render::Paintable {
 public:
  float ratio = 1;
  float length = 0;
  CatmullRomSpline* route = nullptr;
  int routeId = 0;
  bool direction = true;
  float alaph = 0.45f;
  ElevationShaderValues mat;
  int draws = 0;  // times redrawn (Translate)

  // Sets up the segment for a road ridden in `direction`.
  void Create(CatmullRomSpline* road, bool direction, float distanceScale, float ratio,
              bool isGreen, bool spectator);
  // The vertical window the profile shows; redraws.
  void Translate(float offset, float maximum, float minimum);
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

// An icon of another rider with a life time: it returns itself 4000 ms (server time) after its
// last `SetContent`.
class ElevationOthersIcon : public engine::Component, public engine::render::Paintable {
 public:
  // The server time (ms) the icons count with (default: the session's estimate, else the ride
  // clock).
  static inline std::function<int64_t()> serverTime;
  uint32_t id = 0;
  int64_t timestamp = 0;
  std::function<void()> returnToPoolCallback;
  int64_t destroyTime = 4000;
  engine::Color color{0.36f, 0.78f, 1.0f, 1};

  virtual void SetContent(uint32_t id, int64_t timeStamp, std::function<void()> callback);
  void ReturnToPool();
  int64_t DestroyTime() const { return destroyTime; }
  static int64_t Now();
  void Update() override;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

// The followed rider's marker on the strip.
class ElevationMarker : public engine::Component, public engine::render::Paintable {
 public:
  engine::Color color{1.0f, 0.42f, 0.1f, 1};
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

class ElevationMap : public engine::Component {
 public:
  static ElevationMap* instance;

  struct NearByData {
    int diff = 0;     // metres ahead of the followed rider
    uint32_t id = 0;  // the rider's user id
  };
  // A fixed road list the ride follows (ids and directions).
  struct RoadList {
    std::vector<int> ids;
    std::vector<bool> directions;
  };

  float viewWidth = 301;
  int mapLength = 600;
  float distanceScale = 50;  // metres per strip unit (set on creation)
  float centerRate = 0.25f;  // set on creation: 1/12, or 0.5 for spectators
  float hDis = 30;
  float updateTimer = 3;
  float timer = 0;
  bool shouldUpdatePosition = false;
  float ratio = 1;
  float maxElevation = -std::numeric_limits<float>::max();
  float minElevation = std::numeric_limits<float>::max();
  float viewHeight = 50;
  engine::GameObject* parent = nullptr;        // the content the segments sit in, left to right
  engine::GameObject* unusedParent = nullptr;  // the segment pool's holder
  ElevationMapSegment *playerInSeg = nullptr, *leftMostSeg = nullptr, *rightMostSeg = nullptr;
  std::vector<ElevationMapSegment*> segsList;
  std::vector<ElevationMapSegment*> unusedSegsList;
  bool leftGapCaled = false, rightGapCaled = false;
  float leftGapDis = 0, rightGapDis = 0;
  int currentIdx = 0, leftIndex = 0, rightIndex = 0;
  engine::GameObject* arrow = nullptr;
  std::deque<ElevationOthersIcon*> iconList;
  std::vector<ElevationOthersIcon*> curShowIconList;
  bool needShowNearByUser = true;
  bool isGreen = false;
  bool spectator = false;
  bool initialised = false;
  int rebuilds = 0;  // ResetAll runs (diagnostics and tests)

  // The ride's fixed road list when the own bike follows one (none: the bikes' own choices).
  std::function<bool(RoadList&)> roadList;
  // The bike followed (none: the ride driver's focus bike).
  std::function<MBike*()> followed;
  // The latest nearby list of the real-time channel (none: the ride driver's).
  std::function<const proto::MsgUserPositionsMessage*()> nearbyList;
  // Whether a rider's user record is known (none: the root state object's users).
  std::function<bool(uint32_t id)> knownUser;

  // Makes a strip of `size` strip units under `panel`: mask, content, pool holder and marker.
  static ElevationMap* Create(engine::GameObject* panel, engine::Vector2 size,
                              bool spectator = false);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Init(int roadId, bool direction, int curIdx);
  void SetCurrentIndex(int index);
  void ResetAll();
  void ForceFresh() { shouldUpdatePosition = true; }
  void MoveCenter(float distance, float elevation);
  ElevationMapSegment* GreateNewSegment(int roadId, bool direction);
  void AddedLeftSeg(int roadId, bool direction);
  void AddedRightSeg(int roadId, bool direction);
  // The neighbouring road of index `index` (id 0: none).
  std::pair<int, bool> GetPrevRoute(int index, int roadId, bool direction) const;
  std::pair<int, bool> GetNextRoute(int index, int roadId, bool direction) const;
  bool LeftEmpty(float gap) const { return gap < viewWidth * centerRate; }
  bool RightEmpty(float gap) const { return gap < viewWidth * (1 - centerRate); }
  bool LeftNonSeen(float contentOffset) const;
  void ShowNearByUser();
  void HideAllNearByIcon();
  std::vector<NearByData> GetNearByUserByDis(float metres) const;
  // The road height `gap` metres ahead of a point; walks over road ends as the bike would.
  float GetRoadHeightByDisatance(int roadId, bool direction, float distance, float gap) const;
  void AddNearbyUserToMap(const NearByData& data, float height);
  ElevationOthersIcon* GetANearByIcon();
  void UpdateGreenYPos();
  // Strip units from the strip's left edge to the rider's point.
  float RiderX() const { return viewWidth * centerRate; }
  // The followed bike, its road network and its road (nullptr when there is none).
  MBike* Followed() const;

 private:
  void LayoutSegments();
  RouteNet* Net() const;
};

}  // namespace quorin
