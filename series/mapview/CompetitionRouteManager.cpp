/*
 * Runs the route map of a competition: tiles, a camera of its own, the ridden and remaining route
 * lines, and the rider markers, all painted through one world-view layer. Status messages enter at
 * AdjustPeerPlayer, which finds or makes a marker; the marker places itself, has the map recentred
 * when it is followed, and supplies the point index from which the lines and the camera are set.
 * World positions move with the map's centre, so the stored route positions are shifted along or
 * computed anew. Awake claims the single instance and builds the objects that Start and Update
 * depend on.
 */
#include "series/mapview/CompetitionRouteManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/CairoPainter.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "net/realtime/NetManager.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/mapview/CompetitionBike.h"

namespace quorin {

using engine::Quaternion;
using engine::Vector3;

namespace rotation {

// The rotation whose forward is `forward` and whose up is as near `up` as it can be.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  // Without a direction there is nothing to look along, so no rotation is returned.
  if (f.SqrMagnitude() < 1e-12f) return Quaternion::Identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // When up and forward are parallel their cross product vanishes and gives no right axis, so the
  // one-argument version decides.
  if (r.SqrMagnitude() < 1e-12f) return Quaternion::LookRotation(f);
  // Up is rebuilt from the other two axes, which makes all three perpendicular even if the given
  // up was tilted. They are the columns of the matrix below.
  Vector3 u = Vector3::Cross(f, r);
  float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Matrix to quaternion. With a positive trace w is large enough to divide by: the identity has
  // trace 3, so s = 0.25 and w = 1. Otherwise the largest diagonal entry picks the component to
  // divide by, since w may be near 0. A half turn about x has m00 = 1 and trace -1, giving s = 4
  // and x = 1.
  if (trace > 0) {
    float s = 0.5f / std::sqrt(trace + 1);
    q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
  } else if (m00 > m11 && m00 > m22) {
    float s = 2 * std::sqrt(1 + m00 - m11 - m22);
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = 2 * std::sqrt(1 + m11 - m00 - m22);
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = 2 * std::sqrt(1 + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q;
}

float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Degrees between two rotations.
float Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value; the upper limit keeps rounding from
  // taking acos out of its range. A dot product of 0.7071 is a half angle of 45 degrees, so 90 is
  // returned.
  float d = std::min(std::abs(Dot(a, b)), 1.0f);
  return 2 * std::acos(d) * engine::kRad2Deg;
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // Negating b leaves its rotation unchanged but makes the blend take the shorter way round.
  if (d < 0) b = {-b.x, -b.y, -b.z, -b.w}, d = -d;
  // Rotations less than about 3.6 degrees apart would divide by a sine close to 0 below. A
  // straight blend, normalized again, is used for them.
  if (d > 0.9995f) {
    Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    float n = std::sqrt(Dot(q, q));
    return {q.x / n, q.y / n, q.z / n, q.w / n};
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace rotation

namespace {

float FrameTime() { return static_cast<float>(engine::MainLoop::Get().DeltaTime()); }

}  // namespace

void CompetitionRouteManager::Awake() {
  // A second manager removes itself and returns before anything is built. Its camera and map stay
  // unset, which is why Start and Update test the instance first.
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  mapView = std::make_unique<engine::maptiles::MapTileView>();
  mapView->radius = 2;  // the chase cameras see the ground some 400 m ahead
  auto c = engine::GameObject::Create("Content", gameObject());
  content = c.get();
  auto cam = engine::GameObject::Create("MapCamera", gameObject());
  maincamera = cam.get();
  camera = maincamera->AddComponent<engine::render::Camera>();
  camera->depth = 20;  // above the ride's camera group (10) while the map shows
  camera->fieldOfView = originFov;
  camera->farClipPlane = 5000;
  // Off until Update switches it on five seconds after the start.
  maincamera->SetActive(false);
}

bool CompetitionRouteManager::InCompetition() const {
  // Without a mode hook this is false, and the map stays hidden.
  return hooks.mode && hooks.mode() == MatchType::Competition;
}

int64_t CompetitionRouteManager::Now() const { return hooks.now ? hooks.now() : NetManager::GetTime(); }

void CompetitionRouteManager::Start() {
  if (instance != this) return;
  // 1. The map's events.
  mapView->onTileFailed = [this](const engine::maptiles::TileId& id) {
    // A tile is listed once however often it fails, so a pass does not reload it twice.
    if (std::find(failedTiles.begin(), failedTiles.end(), id) == failedTiles.end()) failedTiles.push_back(id);
  };
  mapView->onRedrawStart = [this](const std::vector<engine::maptiles::TileId>& ids) {
    // The route is placed at once for the new centre, then again when the last tile is in, because
    // ground heights arrive with the tiles. With three tiles the count goes 3, 2, 1, 0 and the
    // second placing happens at 0.
    GetLineMapPos();
    loadingLayerCount = static_cast<int32_t>(ids.size());
  };
  mapView->onTileDone = [this](const engine::maptiles::TileId&) {
    // A tile reloaded after the count has reached 0 also reports here; without this test the count
    // would go negative.
    if (loadingLayerCount < 1) return;
    if (--loadingLayerCount == 0) GetLineMapPos();  // every tile and its heights are there
  };
  // 2. The camera's first place.
  maincamera->transform().SetLocalPosition({0, 30, -30});
  cameraToplayer = {0, 30, -35};
  // 3. Only a competition shows the map.
  if (!InCompetition()) {
    gameObject()->SetActive(false);
    return;
  }
  // 4. The map and both lines.
  bgLineRenderer.enabled = runLineRenderer.enabled = true;
  layer_ = engine::render::WorldView::AddLayer(
      [this](engine::render::CairoPainter& p, const engine::render::Camera& cam, engine::Rect screen) {
        // The layer is offered other cameras' views too; the map is painted only into its own.
        if (IsActiveAndEnabled() && &cam == camera) Draw(p, cam, screen);
      });
  // Update counts only from 0 upwards, so this arms the five-second delay.
  startTimer_ = 0;
  // 6. Camera 3 from the start; the reload routine runs from here.
  cameraIndex = 3;
  SwitchCamera(3);
}

void CompetitionRouteManager::OnDestroy() {
  // The layer's callback holds this object's pointer, so it must be gone before the object is.
  if (layer_) engine::render::WorldView::RemoveLayer(layer_);
  layer_ = 0;
  inReload = false;
  reloadPass_.clear();
  // A duplicate that Awake turned away also ends up here and must not clear the real instance.
  if (instance == this) instance = nullptr;
}

void CompetitionRouteManager::Update() {
  if (instance != this || !InCompetition()) return;
  const float dt = FrameTime();
  // 5. Five seconds after the start: the camera shows, the map centres on the own place.
  if (!started_ && startTimer_ >= 0) {
    startTimer_ += dt;
    if (startTimer_ >= 5) {
      // Latched, so the camera and the bike are set up once.
      started_ = true;
      maincamera->SetActive(true);
      auto [lat, lng] = CompRouteDataMan::Instance().GetLocation();
      UpdateMap(lat, lng);
      // The 3D bike rides on without moving in the world; it waits at the origin under the map.
      if (engine::Transform* bike = hooks.ownBike ? hooks.ownBike() : nullptr) bike->SetPosition({0, 0, 0});
      SetLineAuto();
    }
  }
  // The loading scene's hand-over: the start animation, and name tags off 6.5 s later.
  if (!shown_ && hooks.sceneShown && hooks.sceneShown()) {
    shown_ = true;
    AniCamera();
    nameTimer_ = 6.5;
  }
  // Counts down and acts only in the frame that crosses zero. After that the timer stays at or
  // below 0, so a later ToggleSeeName is not undone.
  if (nameTimer_ > 0 && (nameTimer_ -= dt) <= 0) seeNameStatus = SeeNameStatus::No;
  SetLineAuto();
  if (CompetitionBike* focus = FocusMarker()) SetTarget(*focus);
  using engine::ui::Input;
  using engine::ui::KeyCode;
  for (auto [key, index] : {std::pair{KeyCode::Alpha1, 1}, {KeyCode::Alpha2, 2}, {KeyCode::Alpha3, 3}})
    if (Input::GetKeyDown(key)) {
      cameraIndex = index;
      // SwitchCamera changes something only for 3; for 1 and 2 it is cameraIndex, read in
      // SetTarget, that takes effect.
      SwitchCamera(index);
    }
  // The own rider is placed like every other.
  if (hooks.ownId) {
    auto& route = CompRouteDataMan::Instance();
    proto::MiniPositionMessage own;
    own.set_id(hooks.ownId());
    // Packed in the units other riders publish: index 12 with ratio 0.25 becomes x = 12 and z =
    // 2500. The fields are unsigned, so a negative index is raised to 0 first.
    own.set_x(static_cast<uint32_t>(std::max(0, route.curPosIdx)));
    own.set_z(static_cast<uint32_t>(std::clamp(route.ratio, 0.0, 1.0) * 10000));
    // Makes the own marker as soon as the own profile is known and refreshes it every frame from
    // then on.
    AdjustPeerPlayer(own);
  }
  CameraAnimation();
  ReloadStep();
}

// The clock that markers compare with their last status when they decide whether to go.
void CompetitionRouteManager::FixedUpdate() { bikeLocalTimestamp = Now(); }

void CompetitionRouteManager::ReloadStep() {
  if (!inReload) {
    // The wait runs only between passes, so a long pass does not eat into the next pause.
    reloadTimer_ += FrameTime();
    if (reloadTimer_ < kReloadEvery) return;
    reloadTimer_ = 0;
    if (failedTiles.empty()) return;
    inReload = true;
    // The pass reloads the tiles failed so far; one that fails again comes back through the
    // event and waits for the next pass (a quick failure is not retried every frame).
    reloadPass_ = std::move(failedTiles);
    // A moved-from vector may hold anything; clearing it makes it surely empty for new failures.
    failedTiles.clear();
  }
  // One tile a frame until the pass is done.
  if (reloadPass_.empty()) {
    inReload = false;
    return;
  }
  // Copied before the erase, which would invalidate a reference to the first element.
  engine::maptiles::TileId id = reloadPass_.front();
  reloadPass_.erase(reloadPass_.begin());
  engine::Log::Info("[CompetitionMap] reloading tile ", id.Key());
  mapView->Dispose(id);
  mapView->Reload(id);
}

CompetitionBike* CompetitionRouteManager::FocusMarker() const {
  // The focus hook wins if it is set, then the own id, then 0. The result is null while that rider
  // has no marker, so callers have to test it.
  uint32_t id = hooks.focusId ? hooks.focusId() : hooks.ownId ? hooks.ownId() : 0;
  auto it = peers.find(id);
  return it == peers.end() ? nullptr : it->second;
}

// A known rider's marker gets the status directly. An unknown one gets a marker only if the user
// data is at hand; otherwise the status is dropped, the profile is asked for, and a later status
// tries again.
void CompetitionRouteManager::AdjustPeerPlayer(const proto::MiniPositionMessage& status) {
  if (auto it = peers.find(status.id()); it != peers.end()) {
    it->second->OnReceiveStatus(status);
    return;
  }
  sync_messages::UserInfo user;
  if (hooks.tryGetUser && hooks.tryGetUser(status.id(), user)) {
    // Forgets the request, so a rider who is removed and comes back can be asked for without
    // waiting.
    profileAsked_.erase(status.id());
    MakeNewPlayer(status, user)->OnReceiveStatus(status);
    return;
  }
  // One outstanding profile request per rider, asked again when no answer came in 5 s.
  const int64_t now = Now();
  auto asked = profileAsked_.find(status.id());
  // The own rider passes through here every frame, so without this limit a missing profile would
  // be requested every frame.
  if (asked != profileAsked_.end() && now - asked->second < kProfileRetryMs) return;
  profileAsked_[status.id()] = now;
  ++profileRequests_;
  if (hooks.requestProfile) hooks.requestProfile({status.id()});
}

CompetitionBike* CompetitionRouteManager::MakeNewPlayer(const proto::MiniPositionMessage& status,
                                                        const sync_messages::UserInfo& user) {
  auto go = engine::GameObject::Create("Bike_" + std::to_string(status.id()), content);
  auto* bike = go->AddComponent<CompetitionBike>();
  // Set before the first status arrives, because the marker takes its time and its world position
  // from the manager.
  bike->manager = this;
  bike->SetUserInfo(user);
  if (auto at = CompRouteDataMan::Instance().GetOtherLocation(status.x(), status.z())) {
    Vector3 p = GetWorldPosition(true, at->first, at->second);
    // Gives the marker its place at once instead of leaving it at the parent's origin until its
    // first Update.
    bike->SetPositon(p.x, p.y, p.z);
  }
  peers[status.id()] = bike;
  return bike;
}

void CompetitionRouteManager::RemoveBike(uint32_t id) {
  // The own marker is never removed, nor is id 0.
  if (id == 0 || (hooks.ownId && id == hooks.ownId())) return;
  auto it = peers.find(id);
  if (it == peers.end()) return;
  CompetitionBike* bike = it->second;
  // Out of the map and out of targetBike before it is destroyed, so that neither FocusMarker nor
  // Draw can reach a dead marker.
  peers.erase(it);
  if (targetBike == bike) targetBike = nullptr;
  bike->DestroySelf();
}

void CompetitionRouteManager::SwitchCamera(int32_t index) {
  if (index != 3) return;
  // Looks almost straight down from 60 above the rider. The other two cameras need no preset,
  // since SetTarget works out their place from the route's direction.
  maincamera->transform().SetLocalRotation(Quaternion::Euler(82, -17.17f, 0));
  cameraToplayer = {0, 60, 0};
}

void CompetitionRouteManager::AutoSwitch() {
  // Goes 1, 2, 3 and back to 1: 3 % 3 + 1 = 1.
  cameraIndex = cameraIndex % 3 + 1;
  SwitchCamera(cameraIndex);
}

void CompetitionRouteManager::ToggleSeeName() {
  seeNameStatus = seeNameStatus == SeeNameStatus::No ? SeeNameStatus::Yes : SeeNameStatus::No;
}

void CompetitionRouteManager::AniCamera() {
  cameraIndex = 3;
  SwitchCamera(3);
  // Zero starts the animation; CameraAnimation treats a negative timer as idle.
  aniTimer_ = 0;
  fovAnimating_ = false;
}

// Holds camera 3 for 1.5 s, then changes to camera 1 with the view 1.2 times as wide and narrows
// it back over 2 s.
void CompetitionRouteManager::CameraAnimation() {
  if (aniTimer_ < 0) return;
  aniTimer_ += FrameTime();
  if (!fovAnimating_ && aniTimer_ >= 1.5) {
    fovAnimating_ = true;
    cameraIndex = 1;
    // Kept so that the end can restore exactly the view the animation began with.
    originFov = camera->fieldOfView;
    camera->fieldOfView = originFov * 1.2f;
  }
  if (!fovAnimating_) return;
  const double t = std::clamp((aniTimer_ - 1.5) / 2.0, 0.0, 1.0);
  // Halfway, at 2.5 s, t is 0.5 and the factor 1.1, so a 60 degree view stands at 66.
  camera->fieldOfView = static_cast<float>(originFov * (1.2 - 0.2 * t));
  if (t >= 1) {
    aniTimer_ = -1;
    fovAnimating_ = false;
    camera->fieldOfView = originFov;
    // From here on SetTarget may ease the chase camera; before, it is put straight into place.
    if (FocusMarker()) isLookat = true;
  }
}

void CompetitionRouteManager::UpdateMap(double lat, double lng) {
  mapView->SetCenter({lat, lng}, static_cast<int>(std::lround(onlineZoom)));
}

Vector3 CompetitionRouteManager::GetWorldPosition(bool withHeight, double lat, double lng) const {
  return mapView->ToWorld({lat, lng}, withHeight);
}

void CompetitionRouteManager::GetLineMapPos() {
  const auto& route = CompRouteDataMan::Instance();
  // The shorter of the two lists counts, so a point with only one coordinate is left out.
  const size_t n = std::min(route.lats.size(), route.lngs.size());
  realBgPos.resize(n);
  for (size_t i = 0; i < n; ++i)
    realBgPos[i] = GetWorldPosition(true, route.lats[i], route.lngs[i]) + Vector3{0, 1.5f, 0};
}

void CompetitionRouteManager::SetLineAuto() {
  CompetitionBike* focus = FocusMarker();
  if (!focus) return;
  targetBike = focus;
  const int p = focus->curPosIndex;
  runLineRenderPos.clear();
  bgLineRenderPos.clear();
  const auto& route = CompRouteDataMan::Instance();
  // A route not yet placed is only placed in this call; both lines stay empty until the next one.
  if (realBgPos.empty()) {
    GetLineMapPos();
  } else if (!route.lats.empty()) {
    // The map moved since the route was placed: shift it along, 2 above point 0's ground.
    const Vector3 shift = GetWorldPosition(true, route.lats[0], route.lngs[0]) - realBgPos[0];
    const float legDistance = hooks.legDistance ? hooks.legDistance() : route.GetLastDistance();
    for (Vector3& at : realBgPos) at = at + shift + Vector3{0, 2, 0};
    const size_t n = std::min(realBgPos.size(), route.distances.size());
    for (size_t i = 0; i < n; ++i) {
      // Breaking off instead of skipping relies on distances that rise along the route.
      if (legDistance - route.distances[i] < distanceRemain) break;  // the lines end 20 m early
      // Points before the rider's index go to the ridden line, lifted by 1.2 so it lies over the
      // other one.
      if (static_cast<int>(i) < p) runLineRenderPos.push_back(realBgPos[i] + Vector3{0, 1.2f, 0});
      else bgLineRenderPos.push_back(realBgPos[i]);
    }
    // Ends the ridden line at the marker itself, so it grows smoothly between two route points.
    runLineRenderPos.push_back(focus->transform().Position() - Vector3{0, 0.8f, 0});
  }
  runLineRenderer.positions = runLineRenderPos;
  bgLineRenderer.positions = bgLineRenderPos;
  runLineRenderer.startColor = runLineRenderer.endColor = runLineRenderColor;
  bgLineRenderer.startColor = bgLineRenderer.endColor = bgRenderColor;
  runLineRenderer.startWidth = runLineRenderer.endWidth = runLineRendererWidth;
  bgLineRenderer.startWidth = bgLineRenderer.endWidth = bgLineRendererWidth;
}

void CompetitionRouteManager::SetTarget(CompetitionBike& bike) {
  const auto& route = CompRouteDataMan::Instance();
  const int i = bike.curPosIndex;
  // The direction needs a following point, so at the last one the camera stays as it is.
  if (i < 0 || static_cast<size_t>(i) + 1 >= std::min(route.lats.size(), route.lngs.size())) return;
  Vector3 dir = (GetWorldPosition(false, route.lats[i + 1], route.lngs[i + 1]) -
                 GetWorldPosition(false, route.lats[i], route.lngs[i]))
                    .Normalized();
  // Two route points at the same place give no direction; the camera is then left alone.
  if (dir.SqrMagnitude() < 0.5f) return;
  engine::Transform& cam = maincamera->transform();
  const Vector3 target = bike.transform().Position();
  const float dt = FrameTime();
  if (cameraIndex == 3) {
    cam.SetLocalPosition(target + cameraToplayer);
    // The route's direction serves as up, so on the screen the way ahead points upwards.
    Quaternion want = rotation::LookRotation(target - cam.localPosition(), dir);
    // A difference of more than 50 degrees is taken over at once; a smaller one is eased so that
    // bends don't jerk the picture.
    if (rotation::Angle(cam.localRotation(), want) > 50) cam.SetLocalRotation(want);
    else cam.SetLocalRotation(rotation::Slerp(cam.localRotation(), want, moveCamera * dt));
    return;
  }
  const float k = cameraIndex == 2 ? 30.0f : 40.0f;
  // Puts the camera k behind the rider and k above: 40 each for camera 1, 30 each for camera 2.
  const Vector3 want = target - (dir - Vector3::Up()) * k;
  const float away = Vector3::Distance(cam.localPosition(), want);
  // Eases only over distances between 0.1 and 40. Farther off, as after a change of camera, it
  // jumps instead of flying across the map.
  if (isLookat && away > 0.1f && away < 40) cam.SetLocalPosition(Vector3::Lerp(cam.localPosition(), want, std::min(1.0f, moveCamera * dt)));
  else cam.SetLocalPosition(want);
  cam.SetLocalRotation(Quaternion::LookRotation(target - cam.localPosition()));
}

void CompetitionRouteManager::Draw(engine::render::CairoPainter& painter, const engine::render::Camera& cam,
                                   engine::Rect screen) const {
  // The map stands for the world in this view: where it has no tile yet the ground is plain,
  // never the 3D world under it.
  painter.FillRoundedRect(screen, 0, {0.17f, 0.21f, 0.15f, 1});
  mapView->Draw(painter, cam, screen);
  // Pixels per world unit at depth 1: a height of 1080 and a 60 degree view give 540 / tan 30,
  // about 935. Dividing by the depth gives the size on screen.
  const float f = screen.height / 2 / std::tan(cam.fieldOfView * engine::kDeg2Rad / 2);
  auto line = [&](const RouteLineRenderer& r) {
    if (!r.enabled || r.positions.size() < 2) return;
    std::vector<engine::Vector2> pts;
    float depth = 0;
    for (const Vector3& p : r.positions) {
      engine::Vector2 s;
      float d = 0;
      // A point that can't be projected ends the current piece, which is painted if it has at
      // least two points; a new piece starts behind the gap.
      if (!cam.WorldToScreen(p, screen, &s, &d)) {
        if (pts.size() > 1) painter.Polyline(pts, r.startColor, std::max(3.0f, r.startWidth * f / depth));
        pts.clear();
        continue;
      }
      // The nearest depth sets the width for the whole piece, which never falls below 3 pixels.
      depth = depth > 0 ? std::min(depth, d) : d;
      pts.push_back(s);
    }
    if (pts.size() > 1) painter.Polyline(pts, r.startColor, std::max(3.0f, r.startWidth * f / std::max(depth, 1.0f)));
  };
  // The ridden line comes second, so it is painted over the other.
  line(bgLineRenderer);
  line(runLineRenderer);
  // Markers, far to near, each with its icon and name tag.
  struct Shown {
    const CompetitionBike* bike;
    engine::Vector2 at;
    float depth;
  };
  std::vector<Shown> shown;
  for (auto& [id, bike] : peers) {
    // A marker without a location has never been placed and would appear at a meaningless spot.
    if (!bike->gameObject()->activeInHierarchy() || bike->compeitionLocation.first == CompetitionBike::kNone) continue;
    engine::Vector2 s;
    float d = 0;
    if (cam.WorldToScreen(bike->transform().Position(), screen, &s, &d)) shown.push_back({bike, s, d});
  }
  // Nothing here tests depth, so painting the far ones first is what keeps near markers on top.
  std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.depth > b.depth; });
  for (const Shown& s : shown) {
    const CompetitionBike& b = *s.bike;
    const float edge = b.IsOwn() ? b.selfIconSize : b.iconSize.x;
    // With f = 935 and a depth of 100 an edge of 1.2 gives about 28 pixels. The own marker's 2.5
    // would give 58 and is held at 40.
    const float radius = std::clamp(edge * 2.5f * f / s.depth, 6.0f, 40.0f);
    if (b.comepeitionImage && b.comepeitionImage->gameObject()->activeInHierarchy())
      painter.FillCircle(s.at, radius, b.comepeitionImage->color);
    painter.StrokeCircle(s.at, radius, b.lineImage ? b.lineImage->color : engine::Color::White(), 2);
    if (!b.nameObj || !b.nameObj->activeInHierarchy() || !b.nameText || b.nameText->text.empty()) continue;
    engine::render::TextStyle st;
    st.size = 14;
    st.alignment = engine::ui::TextAnchor::MiddleCenter;
    st.wrap = false;
    st.color = b.nameText->color;
    // Estimated from the length of the name, not measured: size 10 gives 12 + 85 = 97 pixels.
    const float w = 12.0f + 8.5f * static_cast<float>(b.nameText->text.size()), h = 22;
    // Centred over the marker with a gap of 8 pixels, which the stem painted last bridges.
    engine::Rect tag{s.at.x - w / 2, s.at.y - radius - 8 - h, w, h};
    engine::Color bg = b.IsFocus() && !b.IsOwn() && b.nameObjImage ? b.nameObjImage->color : b.nameBg->color;
    painter.FillRoundedRect(tag, h / 2, bg);
    painter.Text(b.nameText->text, tag, st);
    painter.Line({s.at.x, s.at.y - radius}, {s.at.x, tag.y + h}, b.lineImage->color, 2);
  }
}

}  // namespace quorin
