#include "ride/world/SceneryStreaming.h"

#include <cmath>

#include "devices/control/RoadFeelManager.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Scene.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"

namespace quorin {

// --- scenery blocks --------------------------------------------------------------------------

engine::Vector3 LoaderCamera::MapPlace() const {
  const engine::Vector3 offset = SceneShift::Offset();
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

void LoaderCamera::Stream(float x, float z) {
  int scene = sceneBuildIndex ? sceneBuildIndex() : engine::SceneManager::ActiveScene().buildIndex();
  if (scene == 7) {
    int q = qualityIndex ? qualityIndex() : engine::QualitySettings::QualityLevel();
    loadSize = q == 0 ? 400 : oldLoadSize;
  }
  float far = loadSize * (1 + unLoadBuffer);
  for (AddressableSceneLoader* block : thunks) {
    if (!block) continue;
    float dx = std::fabs(x - block->center.x), dz = std::fabs(z - block->center.z);
    if (dx > far || dz > far) {
      if (block->loaded && !block->loading && canUnload) block->UnloadScene();
    } else if (dx < loadSize && dz < loadSize && !block->loaded && !block->loading) {
      block->LoadScene();
    }
  }
}

void LoaderCamera::LoadMatchStartThunks() {
  canUnload = false;
  for (size_t i : {1, 2, 3, 9, 10, 11, 17, 18, 19}) {
    if (i >= thunks.size()) continue;
    if (thunks[i] && !thunks[i]->loaded) thunks[i]->LoadScene();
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
  loading = true;
  handle = engine::Assets::LoadAssetAsync(targetFolder + name);
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  handle.OnCompleted([this, self, name](const engine::AssetOperation<std::shared_ptr<engine::Asset>>& h) {
    if (self.expired()) return;
    OnLoaded(h.Succeeded() && h.Result(), name);
  });
}

void RoadMatLoad::OnLoaded(bool succeeded, const std::string& name) {
  loading = false;
  if (!succeeded) {
    engine::Log::Warning("失败所属地块:", loadName, "路线号:", roadId, "物体名字:", gameObject()->name());
    ok = false;
    return;  // the road keeps the material it has
  }
  loaded = true;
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
