#include "ride/world/SceneryStreaming.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "devices/control/RoadFeelManager.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Scene.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"

namespace quorin {

// --- scenery blocks --------------------------------------------------------------------------

engine::Vector3 LoaderCamera::MapPlace() const {
  const engine::Vector3 offset = SceneShift::StandingOffset();
  // The ride's loader sits on the camera rig's back pivot, at its parent's origin: under a
  // finite turn and scale the parent takes a zero to zeros, so the pivot stands where the
  // parent stands but for the sign of a zero, which no distance to a block sees. The pivot's
  // own place is then not worked out (nothing else asks for it every frame).
  const engine::Transform& t = transform();
  const engine::GameObject* parent = gameObject()->parent();
  const engine::Vector3& local = t.localPosition();
  if (parent && local.x == 0 && local.y == 0 && local.z == 0) {
    const engine::Transform& up = parent->transform();
    engine::Vector3 at;
    engine::Quaternion turn;
    up.Pose(at, turn);
    const engine::Vector3& s = up.WorldScale();
    // A figure times zero is a zero exactly when the figure is finite (else not a number), and
    // a sum of zeros is a zero: one test for all seven.
    const float zeros = turn.x * 0 + turn.y * 0 + turn.z * 0 + turn.w * 0 + s.x * 0 + s.y * 0 + s.z * 0;
    if (zeros == 0) return at - offset;
  }
  return t.Position() - offset;
}

void LoaderCamera::Update() {
  const engine::Vector3 map = MapPlace();
  Stream(map.x, map.z);
}

namespace {

// Floats in their order as unsigned integers: -0 just below +0, the infinities at the ends of
// the numbers, not-a-numbers beyond them.
uint32_t OrderOf(float f) {
  const uint32_t u = std::bit_cast<uint32_t>(f);
  return u & 0x80000000u ? ~u : u | 0x80000000u;
}

float AtOrder(uint32_t k) { return std::bit_cast<float>(k & 0x80000000u ? k & 0x7fffffffu : ~k); }

// The last finite float at or above `from` up to which `holds` stays true, for a `holds` true at
// `from` whose true places among the finite floats are one run; `guess` is where the run likely
// ends (any float: a guess off the mark only costs more looks).
template <class Holds>
float RunEnd(float from, float guess, const Holds& holds) {
  constexpr float kMax = std::numeric_limits<float>::max();
  if (holds(kMax)) return kMax;
  uint32_t good = OrderOf(from), bad = OrderOf(kMax);
  bool up = true;  // widening from the place that holds (else from the one that fails)
  if (std::isfinite(guess)) {
    const uint32_t g = OrderOf(guess);
    if (g > good && g < bad) {
      up = holds(guess);
      (up ? good : bad) = g;
    }
  }
  // Steps doubling from the guess until the edge is passed (or the step spans what is left),
  // then halving.
  bool halve = false;
  for (uint64_t step = 1; bad - good > 1; step *= 2) {
    const uint32_t gap = bad - good;
    halve |= step >= gap;
    const uint32_t at = halve ? good + gap / 2 : up ? good + static_cast<uint32_t>(step) : bad - static_cast<uint32_t>(step);
    if (holds(AtOrder(at))) {
      good = at;
      halve |= !up;
    } else {
      bad = at;
      halve |= up;
    }
  }
  return AtOrder(good);
}

// The same run's first finite float at or below `from`.
template <class Holds>
float RunStart(float from, float guess, const Holds& holds) {
  return -RunEnd(-from, -guess, [&holds](float v) { return holds(-v); });
}

}  // namespace

void LoaderCamera::SetThunks(std::vector<AddressableSceneLoader*> blocks) {
  thunks_ = std::move(blocks);
  alive_.clear();
  alive_.reserve(thunks_.size());
  static const std::shared_ptr<const bool> kNone = std::make_shared<const bool>(false);
  for (AddressableSceneLoader* block : thunks_) alive_.push_back(block ? block->Alive() : kNone);
  kept_ = {};
}

void LoaderCamera::Stream(float x, float z) {
  int scene = sceneBuildIndex ? sceneBuildIndex() : engine::SceneManager::ActiveScene().buildIndex();
  if (scene == 7) {
    int q = qualityIndex ? qualityIndex() : engine::QualitySettings::QualityLevel();
    loadSize = q == 0 ? 400 : oldLoadSize;
  }
  float far = loadSize * (1 + unLoadBuffer);
  // What a pass reads but the camera's place: the blocks (their list, centres, loaded and
  // loading flags, whether they stand) and the two distances, whether blocks may go.
  const uint64_t changes = AddressableSceneLoader::Changes();
  const bool same = kept_.valid && changes == kept_.changes && loadSize == kept_.loadSize && far == kept_.far &&
                    canUnload == kept_.canUnload;
  if (same && kept_.quiet && x >= kept_.x0 && x <= kept_.x1 && z >= kept_.z0 && z <= kept_.z1) return;
  Pass(x, z, far, changes, same);
}

void LoaderCamera::Pass(float x, float z, float far, uint64_t changes, bool same) {
  bool asked = false;
  for (size_t i = 0; i < thunks_.size(); ++i) {
    if (!Stands(i)) continue;
    AddressableSceneLoader* block = thunks_[i];
    float dx = std::fabs(x - block->center().x), dz = std::fabs(z - block->center().z);
    if (dx > far || dz > far) {
      if (block->loaded() && !block->loading() && canUnload) {
        block->UnloadScene();
        asked = true;
      }
    } else if (dx < loadSize && dz < loadSize && !block->loaded() && !block->loading()) {
      block->LoadScene();
      asked = true;
    }
  }
  kept_.quiet = false;
  const uint64_t after = AddressableSceneLoader::Changes();
  // The square is worked out once the sizes and blocks have stood for two passes (not while
  // the load size grows frame after frame).
  if (same && !asked && after == changes && std::isfinite(x) && std::isfinite(z)) KeepQuietSquare(x, z, far);
  kept_.changes = after;
  kept_.loadSize = loadSize;
  kept_.far = far;
  kept_.canUnload = canUnload;
  kept_.valid = true;
}

void LoaderCamera::KeepQuietSquare(float x, float z, float far) {
  constexpr float kMax = std::numeric_limits<float>::max();
  float x0 = -kMax, x1 = kMax, z0 = -kMax, z1 = kMax;
  const float size = loadSize;
  // Whether a block at `c` along one axis is near enough for a load along that axis.
  auto near = [far, size](float v, float c) {
    const float d = std::fabs(v - c);
    return !(d > far) && d < size;
  };
  for (size_t i = 0; i < thunks_.size(); ++i) {
    if (!Stands(i)) continue;
    const AddressableSceneLoader* block = thunks_[i];
    if (block->loading()) continue;
    const float cx = block->center().x, cz = block->center().z;
    if (block->loaded()) {
      if (!canUnload) continue;
      // Kept while within `far` along both axes (an axis whose centre is not finite measures
      // the same distance from every finite place: it held here, so it holds everywhere).
      auto within = [far](float c) { return [far, c](float v) { return !(std::fabs(v - c) > far); }; };
      if (std::isfinite(cx)) {
        x0 = std::max(x0, RunStart(x, cx - far, within(cx)));
        x1 = std::min(x1, RunEnd(x, cx + far, within(cx)));
      }
      if (std::isfinite(cz)) {
        z0 = std::max(z0, RunStart(z, cz - far, within(cz)));
        z1 = std::min(z1, RunEnd(z, cz + far, within(cz)));
      }
      continue;
    }
    // Not loaded: loads once near along both axes. Nothing is near at all when the centre
    // itself is not (sizes below zero or not numbers), nor along an axis whose centre is not
    // finite.
    if (!near(cx, cx) || !std::isfinite(cx) || !std::isfinite(cz)) continue;
    // The place stays off the block along one axis it is off along: on the same side of the
    // centre, beyond the near stretch. Of two such axes, the one with more room.
    const bool offX = !near(x, cx), offZ = !near(z, cz);
    const float edge = std::min(size, far);
    const bool alongX = offX && (!offZ || std::fabs(x - cx) >= std::fabs(z - cz));
    const float v = alongX ? x : z, c = alongX ? cx : cz;
    float& lo = alongX ? x0 : z0;
    float& hi = alongX ? x1 : z1;
    if (v - c > 0) {
      auto off = [&near, c](float u) { return u - c > 0 && !near(u, c); };
      lo = std::max(lo, RunStart(v, c + edge, off));
      hi = std::min(hi, RunEnd(v, kMax, off));
    } else {
      auto off = [&near, c](float u) { return u - c < 0 && !near(u, c); };
      lo = std::max(lo, RunStart(v, -kMax, off));
      hi = std::min(hi, RunEnd(v, c - edge, off));
    }
  }
  kept_.x0 = x0, kept_.x1 = x1, kept_.z0 = z0, kept_.z1 = z1;
  kept_.quiet = true;
}

void LoaderCamera::LoadMatchStartThunks() {
  canUnload = false;
  for (size_t i : {1, 2, 3, 9, 10, 11, 17, 18, 19}) {
    if (i >= thunks_.size()) continue;
    if (Stands(i) && !thunks_[i]->loaded()) thunks_[i]->LoadScene();
  }
}

// --- road materials --------------------------------------------------------------------------

void RoadMatLoad::OnEnable() { StartCoroutine(Choose()); }

engine::Task<void> RoadMatLoad::Choose() {
  co_await engine::WaitFrames{5};
  auto* gc = GameController::manager;
  int quality = graphQuality ? graphQuality() : gc && gc->settingsInfo ? gc->settingsInfo->graphQuality : 0;
  if (quality <= 0) co_return;
  RoadFeelManager* feel = gc ? gc->Get<RoadFeelManager>() : nullptr;
  int id = matId ? matId(roadId) : feel ? feel->GetMatId(roadId) : -1;
  if (id == -1) co_return;
  std::string name = matName ? matName(id, roadId) : RoadFeelManager::GetMatName(id, roadId);
  if (name.empty()) co_return;
  engine::Log::Info("所属地块:", loadName, "路线号:", roadId, "物体名字:", gameObject()->name(), "材质id:", id,
                    "材质球名字:", name);  // not shown: a log line
  LoadScene(name);
}

void RoadMatLoad::LoadScene(const std::string& name) {
  SetLoading(true);
  handle = engine::Assets::LoadAssetAsync(targetFolder + name);
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  handle.OnCompleted([this, self, name](const engine::AssetOperation<std::shared_ptr<engine::Asset>>& h) {
    if (self.expired()) return;
    OnLoaded(h.Succeeded() && h.Result(), name);
  });
}

void RoadMatLoad::OnLoaded(bool succeeded, const std::string& name) {
  SetLoading(false);
  if (!succeeded) {
    engine::Log::Warning("失败所属地块:", loadName, "路线号:", roadId, "物体名字:", gameObject()->name());
    ok = false;
    return;  // the road keeps the material it has
  }
  SetLoaded(true);
  ok = true;
  material = name;
}

// --- load size growth ------------------------------------------------------------------------

void TestJoinGameLoadTerrain::Start() {
  if (!setLoadSize) return;
  engine::Vector3 from{startValue.x, startValue.y, 0};
  setLoadSize(from);
  auto set = setLoadSize;
  auto get = getLoadSize ? getLoadSize : [from] { return from; };
  grow_ = engine::ui::Tween::To(get, set, engine::Vector3{750, 750, 750}, changeSpeed)->SetLink(gameObject());
}

}  // namespace quorin
