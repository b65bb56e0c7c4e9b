/*
 * Places, shows and draws the start and finish arches of a race. Each gate asks for its course in
 * Start and registers draw callbacks with WorldView, which read the gate's fields whenever a
 * camera draws. The start gate retries its placement in Update until its road exists, runs the
 * countdown and hides once the rider has covered a tenth of the course; the finish gate is placed
 * after the same tenth, at the point FinishPlace works out. The callbacks hold raw gate pointers,
 * so OnDestroy has to remove them.
 */
#include "ride/gates/RaceGates.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/render/ArtCanvas.h"
#include "engine/render/CairoPainter.h"
#include "engine/render/Camera.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/RouteNet.h"
#include "ride/world/SceneShift.h"

namespace quorin {

namespace {
// Both gates stay idle outside these three modes, and a missing driver counts as no race.
bool IsRaceMode(const BikeManager* d) {
  if (!d) return false;
  MatchType m = d->matchType;
  return m == MatchType::Match || m == MatchType::DateRidingMatch || m == MatchType::Competition;
}

// A road that is not in the network counts as 0 m long.
float RoadLength(RouteNet& net, int id) {
  CatmullRomSpline* r = net.GetRouteById(id);
  return r ? r->totalDistance() : 0;
}

// The point at `d` m of road `road` on its centre line, without touching any bike.
std::optional<engine::Vector3> PointAt(RouteNet& net, int road, float d) {
  auto t = net.GetInitTracker(0, road);
  if (!t) return std::nullopt;
  return net.GetPointToDistance(*t, d, 0, true);
}

// A zero vector comes back unchanged, which avoids dividing by zero.
engine::Vector3 Normalised(engine::Vector3 v) {
  float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return n > 0 ? engine::Vector3{v.x / n, v.y / n, v.z / n} : v;
}
}  // namespace

void GateDoors::SwitchDoorByWidth(float width) {
  line = -1;
  for (size_t i = 0; i < lineWidths.size(); ++i)
    if (lineWidths[i] > width) {
      line = static_cast<int>(i);
      break;
    }
  door = width < 6 ? 0 : width < 8 ? 1 : 2;
}

// Adds two posts and a beam around the ground point `at`. Box sizes are half extents: on an 8 m
// road the posts stand 4.8 m either side of the middle, and the beam's half length of 5.1 m ends
// flush with their outer faces.
void AddArchBoxes(engine::Vector3 at, engine::Vector3 look, float roadWidth, engine::Color beam,
                  std::shared_ptr<const engine::Texture2D> picture, std::vector<engine::render::WorldBox>& out) {
  engine::Vector3 f{look.x, 0, look.z};
  // The height part of the direction is dropped so that the arch stands upright on a slope. A
  // direction with no horizontal part has no heading, so the world's forward is used.
  f = f.SqrMagnitude() > 1e-8f ? f.Normalized() : engine::Vector3::Forward();
  const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::Up(), f).Normalized(), up = engine::Vector3::Up();
  const float half = std::max(roadWidth, 2.0f) / 2 + 0.8f, height = 5.5f;
  const engine::Color post{0.25f, 0.26f, 0.3f, 1};
  for (float side : {-1.0f, 1.0f})
    out.push_back({at + right * (side * half) + up * (height / 2), f, {0.3f, height / 2, 0.3f}, post});
  engine::render::WorldBox b{at + up * (height - 0.7f), f, {half + 0.3f, 0.7f, 0.25f}, beam};
  b.picture = std::move(picture);
  out.push_back(b);
}

namespace {

// The countdown display: a plate hung under the beam (which spans 4.1 to 5.5 m), the digits in
// two pairs, the light at the right; metres across the road from the gate's middle.
constexpr float kDisplayHeight = 3.75f;
// Digits within a pair are 0.55 m apart and the pairs 0.9 m, which separates minutes from seconds.
constexpr float kDigitX[4] = {-1.0f, -0.45f, 0.45f, 1.0f};
constexpr float kLightX = 1.6f;
// The digits and the light are deeper than the plate, so they stand out from it on both faces and
// are not hidden inside it.
constexpr engine::Vector3 kPlateHalf{1.9f, 0.45f, 0.08f}, kDigitHalf{0.24f, 0.34f, 0.1f}, kLightHalf{0.14f, 0.14f, 0.12f};
constexpr engine::Color kPlate{0.06f, 0.06f, 0.08f, 1}, kDigitInk{1.0f, 0.62f, 0.12f, 1};
constexpr engine::Color kLightOn{1.0f, 0.2f, 0.12f, 1}, kLightOff{0.25f, 0.09f, 0.08f, 1};

// The display's own size across a road: a narrow road's arch is narrower than the plate.
float DisplayScale(float roadWidth) {
  // Same half width as in AddArchBoxes; less 0.3 m it gives the inner face of a post, which the
  // plate must not pass. A 2 m road gives 1.5 / 1.9, about 0.79, and from 2.8 m upwards the
  // display has its full size.
  const float half = std::max(roadWidth, 2.0f) / 2 + 0.8f;
  return std::clamp((half - 0.3f) / kPlateHalf.x, 0.4f, 1.0f);
}

struct Frame {
  engine::Vector3 f, right, up;
};
// Callers unpack the result by position, so the order forward, right, up is part of the contract.
Frame FrameOf(engine::Vector3 look) {
  engine::Vector3 f{look.x, 0, look.z};
  f = f.SqrMagnitude() > 1e-8f ? f.Normalized() : engine::Vector3::Forward();
  return {f, engine::Vector3::Cross(engine::Vector3::Up(), f).Normalized(), engine::Vector3::Up()};
}

}  // namespace

std::shared_ptr<const engine::Texture2D> GateDigitPicture(int digit) {
  static std::array<std::shared_ptr<const engine::Texture2D>, 10> pictures;
  // The remainder of a negative number is negative in C++, so 10 is added before the second
  // remainder: -3 gives 7 and 13 gives 3. The index therefore stays within the ten pictures.
  const int d = ((digit % 10) + 10) % 10;
  // Each digit is painted on first use and then shared by all gates for the rest of the program.
  if (!pictures[d]) {
    engine::render::ArtCanvas art(64, 96);
    art.FillRoundedRect({0, 0, 64, 96}, 4, kPlate);
    art.Text(std::to_string(d), {2, 4, 60, 88}, 80, kDigitInk);
    pictures[d] = std::make_shared<engine::Texture2D>(art.ToImage(), "GateDigit_" + std::to_string(d));
  }
  return pictures[d];
}

void AddCountDownBoxes(engine::Vector3 at, engine::Vector3 look, float roadWidth, const std::array<int, 4>& digits,
                       bool lit, std::vector<engine::render::WorldBox>& out) {
  const auto [f, right, up] = FrameOf(look);
  const float k = DisplayScale(roadWidth);
  // Raises a shrunken plate so that its top edge stays at 4.2 m, just inside the beam, at any
  // scale. With k = 0.79 the centre moves from 3.75 m to about 3.84 m.
  const engine::Vector3 middle = at + up * (kDisplayHeight + kPlateHalf.y * (1 - k));
  out.push_back({middle, f, kPlateHalf * k, kPlate});
  for (size_t i = 0; i < digits.size(); ++i) {
    engine::render::WorldBox b{middle + right * (kDigitX[i] * k), f, kDigitHalf * k, kPlate, true};
    b.picture = GateDigitPicture(digits[i]);
    out.push_back(b);
  }
  out.push_back({middle + right * (kLightX * k), f, kLightHalf * k, lit ? kLightOn : kLightOff, lit});
}

namespace {
// Registers the arch of a gate with the 3D world while its component lives.
template <typename Gate>
int ArchSource(Gate* gate, engine::Color beam, std::function<float()> roadWidth) {
  // The callback tests this handle before it touches the raw gate pointer, which is no longer
  // valid once the object is gone. The road width comes through a function because it is known
  // only after the gate is placed, later than this registration.
  auto handle = gate->gameObject()->Handle();
  return engine::render::WorldView::AddBoxes(
      [handle, gate, beam, roadWidth](const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) {
        if (handle.expired() || !gate->visible) return;
        const engine::GameObject* go = gate->gameObject();
        // The layer range is checked before the shift, since shifting by a negative count or by
        // more than 31 is undefined.
        if (!go->activeInHierarchy() || go->layer < 0 || go->layer > 31 || !(camera.cullingMask & (1 << go->layer))) return;
        // The roads are laid in map terms; the world is shifted by the floating origin.
        AddArchBoxes(gate->position + SceneShift::StandingOffset(), gate->lookDirection, roadWidth(), beam,
                     raceArchPicture ? raceArchPicture() : nullptr, out);
      });
}
}  // namespace

// --- start gate -------------------------------------------------------------------------------------

void OriginPoint::Start() {
  if (!IsRaceMode(driver) || !course) return;
  std::optional<RaceCourse> c = course();
  // SetDoorPosFunction reads the front of both lists without checking, so a course that lacks
  // either is turned away here.
  if (!c || c->lines.empty() || c->directions.empty()) return;
  allDis = c->distance;
  start_at = c->start_at;
  // Kept only until the gate stands; TryPlace needs it for every attempt.
  startCourse_ = std::move(c);
  if (!boxes_) boxes_ = ArchSource(this, {0.15f, 0.45f, 0.85f, 1}, [this] { return roadWith; });
  auto handle = gameObject()->Handle();
  if (!display_)
    display_ = engine::render::WorldView::AddBoxes(
        [handle, this](const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) {
          if (!handle.expired() && Seen(camera))
            AddCountDownBoxes(position + SceneShift::StandingOffset(), lookDirection, roadWith, digits, isLight, out);
        });
  if (!flat_)
    flat_ = engine::render::WorldView::AddLayer(
        [handle, this](engine::render::CairoPainter& painter, const engine::render::Camera& camera, engine::Rect screen) {
          // Over the 3D world the gate stands in it as boxes; the maps seen from above leave it out.
          if (!handle.expired() && !camera.orthographic && !engine::render::WorldView::OverA3DPicture() && Seen(camera))
            DrawFlat(painter, camera, screen);
        });
  TryPlace();
}

// The display and the flat drawing share this test; `visible` also keeps an unplaced gate from
// being drawn at the origin.
bool OriginPoint::Seen(const engine::render::Camera& camera) const {
  const engine::GameObject* go = gameObject();
  return visible && go->activeInHierarchy() && go->layer >= 0 && go->layer <= 31 && (camera.cullingMask & (1 << go->layer));
}

// Draws the gate as flat shapes from projected points. A corner that cannot be projected drops the
// whole arch, because a partial outline would be drawn wrongly.
void OriginPoint::DrawFlat(engine::render::CairoPainter& painter, const engine::render::Camera& camera,
                           engine::Rect screen) const {
  const engine::Vector3 at = position + SceneShift::StandingOffset();
  const auto [f, right, up] = FrameOf(lookDirection);
  const float half = std::max(roadWith, 2.0f) / 2 + 0.8f, height = 5.5f;
  auto project = [&](engine::Vector3 w, engine::Vector2& p, float* d = nullptr) {
    return camera.WorldToScreen(w, screen, &p, d);
  };
  // The arch: the posts and the beam across on them, in the gate's colour.
  std::vector<engine::Vector2> arch(4);
  // Foot, top, top, foot: the order makes the line run up one post, across the beam and down the
  // other, leaving the road open.
  const engine::Vector3 corners[] = {at - right * half, at - right * half + up * height, at + right * half + up * height,
                                     at + right * half};
  float depth = 0;
  for (size_t i = 0; i < 4; ++i) {
    float d = 0;
    if (!project(corners[i], arch[i], &d)) return;  // behind the camera
    depth += d / 4;
  }
  // The focal length in pixels turns metres into screen size. With a 1080 pixel high screen, a 60
  // degree view and a mean depth of 20 m it is about 935, so a metre covers about 47 pixels and
  // the 0.5 m thick arch about 23. The clamp keeps the tangent finite and above zero.
  const float focal = screen.height / 2 / std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * engine::kDeg2Rad / 2);
  const float perMetre = focal / std::max(depth, 1e-3f);
  painter.Polyline(arch, {0.15f, 0.45f, 0.85f, 1}, std::max(2.0f, 0.5f * perMetre));
  // The display under the beam: its plate, the four digits and the light.
  const float k = DisplayScale(roadWith);
  const engine::Vector3 middle = at + up * (kDisplayHeight + kPlateHalf.y * (1 - k));
  std::vector<engine::Vector2> plate(4);
  const engine::Vector3 plateCorners[] = {middle - right * (kPlateHalf.x * k) - up * (kPlateHalf.y * k),
                                          middle - right * (kPlateHalf.x * k) + up * (kPlateHalf.y * k),
                                          middle + right * (kPlateHalf.x * k) + up * (kPlateHalf.y * k),
                                          middle + right * (kPlateHalf.x * k) - up * (kPlateHalf.y * k)};
  for (size_t i = 0; i < 4; ++i)
    if (!project(plateCorners[i], plate[i])) return;
  painter.FillPolygon(plate, kPlate);
  engine::render::TextStyle style;
  // Lower limits on text, line and light sizes keep a distant gate from shrinking to nothing.
  style.size = std::max(6.0f, 2 * kDigitHalf.y * k * perMetre);
  style.color = kDigitInk;
  style.bold = true;
  style.alignment = engine::ui::TextAnchor::MiddleCenter;
  style.wrap = false;
  const float w = 2 * kDigitHalf.x * k * perMetre, h = 2 * kDigitHalf.y * k * perMetre;
  for (size_t i = 0; i < digits.size(); ++i) {
    engine::Vector2 c;
    if (!project(middle + right * (kDigitX[i] * k), c)) return;
    painter.Text(std::to_string(((digits[i] % 10) + 10) % 10), {c.x - w / 2, c.y - h / 2, w, h}, style);
  }
  engine::Vector2 light;
  if (project(middle + right * (kLightX * k), light))
    painter.FillCircle(light, std::max(1.5f, kLightHalf.x * k * perMetre), isLight ? kLightOn : kLightOff);
}

void OriginPoint::TryPlace() {
  // The roads of a downloaded map arrive after the scene is made: the gate stands once they are in.
  if (placed || !startCourse_ || !driver || !driver->routeNet) return;
  SetDoorPosFunction(*startCourse_);
  // A failed attempt keeps the course, so the next Update can try again.
  if (placed) startCourse_.reset();
}

// Writes no field until the road and all three points are found, so a failed call leaves the gate
// unplaced and can be repeated.
void OriginPoint::SetDoorPosFunction(const RaceCourse& c) {
  RouteNet* net = driver ? driver->routeNet : nullptr;
  if (!net || !net->GetRouteById(c.lines.front())) return;
  bool forward = c.directions.front();
  // The gate stands 10 m beyond the start in the direction of riding: a start at 100 m puts it at
  // 110 m forwards and at 90 m backwards.
  float d = forward ? c.startDistance + 10 : c.startDistance - 10;
  auto p = PointAt(*net, c.lines.front(), d);
  auto p1 = PointAt(*net, c.lines.front(), d - 1), p2 = PointAt(*net, c.lines.front(), d + 1);
  if (!p || !p1 || !p2) return;
  visible = true;
  placed = true;
  position = *p;
  roadWith = net->GetRouteById(c.lines.front())->roadWidth;
  doors.SwitchDoorByWidth(roadWith);
  engine::Vector3 dir = Normalised(*p2 - *p1);
  // The points are taken in order of rising distance, so the direction is reversed for a course
  // ridden the other way.
  lookDirection = forward ? dir : engine::Vector3{-dir.x, -dir.y, -dir.z};
}

void OriginPoint::Update() {
  if (!placed) TryPlace();
  if (!placed) return;
  // The course is asked for again on every update so that a moved start time reaches the
  // countdown; if there is no answer, the last time stands.
  if (course)
    if (auto c = course()) start_at = c->start_at;
  CountDown();
  MBike* own = driver ? driver->primaryBike : nullptr;
  // On a 20,000 m course the gate goes after 2,000 m. A length of zero would hide it at the first
  // movement, hence the check.
  if (own && allDis > 0 && own->AccumulateDistance() > 0.1f * allDis) visible = false;
}

void OriginPoint::CountDown() {
  // A clock set on the gate takes precedence over the driver's server time.
  int64_t now = serverTimeMs ? serverTimeMs() : (driver ? driver->ServerNow() : 0);
  // start_at is in seconds and the clock in milliseconds. At the start moment and after it the
  // display shows zeros, and the light stays as it last was.
  if (start_at * 1000 > now) {
    // To the nearest second, as the pre-race panel and the start's 3-2-1 count read it.
    int64_t s = (start_at * 1000 - now + 500) / 1000;
    // Only the last digit of the seconds is compared, which is enough to switch the light once for
    // each new second, however many frames fall within it.
    int units = static_cast<int>(s % 60 % 10);
    if (units != lastS) {
      lastS = units;
      isLight = !isLight;
      ++lightToggles;
    }
    // Splits the seconds into MM:SS: 754 gives 1, 2, 3, 4 for 12:34. From 100 minutes on the first
    // value passes 9, and the drawing shows only its last digit.
    digits = {static_cast<int>(s / 600), static_cast<int>(s / 60 - 10 * (s / 600)), static_cast<int>(s % 60 / 10),
              units};
  } else {
    digits = {0, 0, 0, 0};
  }
}

// --- finish gate -----------------------------------------------------------------------------------

std::pair<int, float> FinishPlace(RouteNet& net, const RaceCourse& c,
                                  const std::function<std::pair<int, bool>(int, bool)>& nextRoute) {
  // Walks the course's roads in order, taking the length of each from the remaining distance until
  // the rest fits on one, then continues past the list through nextRoute. The result is a road and
  // a distance from that road's own start, whichever way it is ridden.
  if (c.lines.empty()) return {0, 0};
  float remaining = c.distance;
  bool firstDir = c.directions.empty() ? true : c.directions.front();
  // Metres of the first road already behind the start, measured in the riding direction. On a
  // 1,000 m road with the start at 300 m this is 300 forwards, leaving 700, and 700 backwards,
  // leaving 300.
  float ridden = firstDir ? c.startDistance : RoadLength(net, c.lines.front()) - c.startDistance;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    bool dir = i < c.directions.size() ? c.directions[i] : true;
    float left = RoadLength(net, c.lines[i]) - ridden;
    // With those numbers, 500 m forwards ends at 300 + 500 = 800, and 200 m backwards ends at 300
    // - 200 = 100.
    if (remaining <= left) return {c.lines[i], dir ? ridden + remaining : left - remaining};
    remaining -= left;
    // Later roads are entered at one end, so nothing of them is behind the rider.
    ridden = 0;
  }
  int road = c.lines.back();
  bool dir = c.directions.size() >= c.lines.size() ? c.directions[c.lines.size() - 1] : true;
  // The limit ends the walk on a closed loop of roads that add no length; without nextRoute the
  // walk stops at the last listed road.
  for (int guard = 0; guard < 10000 && nextRoute; ++guard) {
    auto next = nextRoute(road, dir);
    if (next.first <= 0 || !net.GetRouteById(next.first)) break;
    road = next.first;
    dir = next.second;
    float left = RoadLength(net, road);
    if (remaining <= left) return {road, dir ? remaining : left - remaining};
    remaining -= left;
  }
  return {road, dir ? RoadLength(net, road) : 0};  // the network ends: at the last road's end
}

void OriginPoint::OnDestroy() {
  // Resetting the ids after removal makes a second call do nothing.
  for (auto* source : {&boxes_, &display_})
    if (*source) engine::render::WorldView::RemoveBoxes(**source);
  if (flat_) engine::render::WorldView::RemoveLayer(*flat_);
  boxes_.reset();
  display_.reset();
  flat_.reset();
}

void FinalPoint::Start() {
  if (!IsRaceMode(driver) || !course) return;
  raceCourse = course();
  if (raceCourse) allDis = raceCourse->distance;
  if (!boxes_)
    boxes_ = ArchSource(this, {0.85f, 0.15f, 0.15f, 1}, [this] {
      // Looked up at each draw, because finishRoad is chosen long after the arch is registered; 10
      // m stands in while the road is unknown.
      CatmullRomSpline* road = driver && driver->routeNet ? driver->routeNet->GetRouteById(finishRoad) : nullptr;
      return road ? road->roadWidth : 10.0f;
    });
}

void FinalPoint::OnDestroy() {
  if (boxes_) engine::render::WorldView::RemoveBoxes(*boxes_);
  boxes_.reset();
}

// Reads the total from the last riding state of the bike in focus, and gives 0 while there is no
// such bike or state.
float FinalPoint::GetNearbyPersonTotalDistance() const {
  MBike* focus = driver ? driver->FocusBike() : nullptr;
  if (!focus || !focus->recentRidingInfo) return 0;
  return static_cast<float>(focus->recentRidingInfo->totaldistance());
}

void FinalPoint::Update() {
  // The course is taken at the start only, and the gate appears once: without a course, or
  // once it appeared, no later update has anything to do.
  if (appeared || !raceCourse) {
    Rest();
    return;
  }
  // These conditions may still change, so the gate simply tries again at the next update.
  if (allDis <= 0 || !IsRaceMode(driver) || !driver->primaryBike) return;
  bool ownFocus = driver->FocusBike() == driver->primaryBike;
  // The rider's own distance comes from the local statistics, that of another watched rider from
  // the states received for them.
  float covered = ownFocus ? driver->statsData.AccumulateDistance() : GetNearbyPersonTotalDistance();
  if (covered / allDis <= 0.1f) return;
  // Set before the placement, which is therefore attempted only once.
  appeared = true;
  SetDoorPosFunction();
}

void FinalPoint::SetDoorPosFunction() {
  if (!raceCourse || raceCourse->lines.empty() || !driver || !driver->routeNet || !driver->primaryBike) return;
  RouteNet& net = *driver->routeNet;
  MBike* own = driver->primaryBike;
  // Past the listed roads the finish follows the turns the rider's own bike would take.
  auto [road, d] = FinishPlace(net, *raceCourse, [own](int r, bool dir) { return own->GetNextRoute(r, dir); });
  auto p = PointAt(net, road, d);
  if (!p) {
    engine::Log::Warning("[RIDE] finish gate: road " + std::to_string(road) + " is not in the network");
    return;
  }
  finishRoad = road;
  finishDistance = d;
  visible = true;
  position = *p;
  doors.SwitchDoorByWidth(net.GetRouteById(road)->roadWidth);
  // The direction is measured over 1 m up to the finish. Within the first metre of a road there is
  // no room behind, so it is measured ahead: a finish at 0.5 m uses the points at 0.5 and 1.5.
  auto from = d - 1 <= 0 ? PointAt(net, road, d) : PointAt(net, road, d - 1);
  auto to = d - 1 <= 0 ? PointAt(net, road, d + 1) : PointAt(net, road, d);
  if (from && to) lookDirection = Normalised(*to - *from);
}

}  // namespace quorin
