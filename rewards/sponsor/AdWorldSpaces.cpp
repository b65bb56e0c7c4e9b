#include "rewards/sponsor/AdWorldSpaces.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "rewards/sponsor/AdManager.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "ride/world/SceneShift.h"

namespace quorin {
namespace {

using engine::Vector3;

// The centre line's point at `d` m of `road` (kept on the road) and the way along it there,
// facing `forward` travel.
bool PlaceOn(RouteNet& net, CatmullRomSpline& road, float d, bool forward, Vector3& at,
             Vector3& along) {
  if (!road.data) return false;
  const float length = road.totalDistance();
  if (length <= 2) return false;
  d = std::clamp(d, 1.0f, length - 1);
  auto point = [&](float x) -> std::optional<Vector3> {
    auto t = net.GetInitTracker(0, road.id);
    if (!t) return std::nullopt;
    return net.GetPointToDistance(*t, x, 0, true);
  };
  auto p = point(d), a = point(d - 1), b = point(d + 1);
  if (!p || !a || !b) return false;
  Vector3 dir = forward ? *b - *a : *a - *b;
  if (dir.SqrMagnitude() < 1e-6f) return false;
  at = *p;
  along = dir.Normalized();
  return true;
}

std::shared_ptr<const engine::Texture2D> MainTexture(
    const std::shared_ptr<engine::WorldMaterial>& m) {
  return m ? m->GetTexture(AdManager::kMainTex) : nullptr;
}

}  // namespace

void AdWorldSpaces::Start() {
  if (!source_) {
    auto handle = gameObject()->Handle();
    source_ = engine::render::WorldView::AddBoxes(
        [handle, this](const engine::render::Camera& camera,
                       std::vector<engine::render::WorldBox>& out) {
          if (handle.expired() || !placed) return;
          const engine::GameObject* go = gameObject();
          if (!go->activeInHierarchy() || go->layer < 0 || go->layer > 31 ||
              !(camera.cullingMask & (1 << go->layer)))
            return;
          // The roads are laid in map terms; the world is shifted by the floating origin.
          AddBoxes(SceneShift::StandingOffset(), MainTexture(ground), MainTexture(roll), out);
        });
  }
  TryPlace();
}

void AdWorldSpaces::Update() {
  if (!placed) TryPlace();
  if (placed) Rest();  // they stay where they were placed: no update has anything more to do
}

void AdWorldSpaces::OnDestroy() {
  if (source_) engine::render::WorldView::RemoveBoxes(*source_);
  source_.reset();
}

void AdWorldSpaces::TryPlace() {
  // The own bike is put on its road a few frames into the ride (a downloaded map's roads come
  // later still): the spaces stand where it starts.
  MBike* own = driver ? driver->primaryBike : nullptr;
  FixRouteControl* control = own ? own->bikeController : nullptr;
  if (!driver || !driver->routeNet || !control || !control->tracker || !control->tracker->route)
    return;
  CatmullRomSpline& road = *control->tracker->route;
  const float start = control->tracker->currentDistance, way = control->direction ? 1.0f : -1.0f;
  if (!PlaceOn(*driver->routeNet, road, start + way * kPrintAhead, control->direction, printAt,
               printAlong))
    return;
  if (!PlaceOn(*driver->routeNet, road, start + way * kBannersAhead, control->direction, bannersAt,
               bannersAlong))
    return;
  roadWidth = road.roadWidth;
  placed = true;
}

void AdWorldSpaces::AddBoxes(Vector3 offset, std::shared_ptr<const engine::Texture2D> print,
                             std::shared_ptr<const engine::Texture2D> banner,
                             std::vector<engine::render::WorldBox>& out) const {
  const float width = std::max(roadWidth, 2.0f);
  // The print across most of the road, half as long as it is wide, following its slope.
  if (print) {
    engine::render::WorldBox b{printAt + offset, printAlong, {}, {1, 1, 1, 1}};
    b.half.x = std::min(width * 0.4f, 4.0f);
    b.half.y = 0.01f;
    b.half.z = b.half.x / 2;
    b.flat = true;
    b.picture = std::move(print);
    out.push_back(std::move(b));
  }
  // A roll banner 2 m tall on a low foot, a metre beyond each edge, facing the riders coming.
  Vector3 flat{bannersAlong.x, 0, bannersAlong.z};
  flat = flat.SqrMagnitude() > 1e-8f ? flat.Normalized() : Vector3::Forward();
  const Vector3 right = Vector3::Cross(Vector3::Up(), flat).Normalized(), facing = flat * -1.0f;
  for (float side : {-1.0f, 1.0f}) {
    Vector3 foot = bannersAt + offset + right * (side * (width / 2 + 1.0f));
    out.push_back(
        {foot + Vector3{0, 0.04f, 0}, facing, {0.5f, 0.04f, 0.18f}, {0.2f, 0.2f, 0.22f, 1}});
    engine::render::WorldBox b{
        foot + Vector3{0, 1.08f, 0}, facing, {0.42f, 1.0f, 0.02f}, {0.85f, 0.85f, 0.85f, 1}};
    b.picture = banner;
    out.push_back(std::move(b));
  }
}

}  // namespace quorin
