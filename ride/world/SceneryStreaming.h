// Scenery streamed around the camera: blocks load when the camera comes within `loadSize` of
// them along map x and z and unload beyond `loadSize` x (1 + `unLoadBuffer`) (`LoaderCamera`,
// 400 m on the lowest graphics level in scene 7); road meshes take their surface material only
// when the graphics level allows it (`RoadMatLoad`); and the start-of-ride growth of a region
// loader's load size (`TestJoinGameLoadTerrain`). A pass that finds nothing to do, with the
// blocks and sizes as the pass before found them, leaves the square of places around the camera
// where a pass would find nothing again: while the camera stays in it and nothing changed, the
// blocks are not looked at.
//
//   auto* loader = camera->AddComponent<LoaderCamera>();
//   loader->SetThunks(blocks);  loader->loadSize = 600;  loader->unLoadBuffer = 0.2f;
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Tween.h"
#include "shell/assets/AddressableSceneLoader.h"

namespace quorin {

class LoaderCamera : public engine::Component {
 public:
  float loadSize = 600, unLoadBuffer = 0.2f, oldLoadSize = 600;
  bool canUnload = true;
  // The scene's build index and the graphics level (none: the active scene's, the platform's).
  std::function<int()> sceneBuildIndex;
  std::function<int()> qualityIndex;

  // The blocks streamed, in the terrain's order; a block that goes keeps its place in the list
  // and is passed by from then on.
  const std::vector<AddressableSceneLoader*>& thunks() const { return thunks_; }
  void SetThunks(std::vector<AddressableSceneLoader*> blocks);

  void Start() override { oldLoadSize = loadSize; }
  void Update() override;
  // Where the camera stands on the map (its world position less the scene's shift), as far as
  // the blocks' distances go: a zero may differ in its sign from the plain difference.
  engine::Vector3 MapPlace() const;
  // One pass over the blocks for a camera at map position (x, z).
  void Stream(float x, float z);
  void LoadMatchStartThunks();
  void UnloadMatchStartThunks() { canUnload = true; }

 private:
  // The block is still there (not destroyed, not freed).
  bool Stands(size_t i) const { return thunks_[i] && *alive_[i] && !thunks_[i]->destroyed(); }
  // The walk over the blocks of a pass at (x, z) that found no kept answer; `changes` is the
  // blocks' change count before it, `same` whether the sizes and blocks are the last pass's.
  [[gnu::noinline]] void Pass(float x, float z, float far, uint64_t changes, bool same);
  // The square of map places around (x, z) within which a pass, with the blocks and sizes as
  // they are now, asks no block to load or unload.
  void KeepQuietSquare(float x, float z, float far);

  std::vector<AddressableSceneLoader*> thunks_;
  std::vector<std::shared_ptr<const bool>> alive_;  // each block's flag, false once it went
  // What the last pass stood on (the blocks' change count and the sizes after it) and, when it
  // asked nothing of any block and stood on what the pass before stood on, the square of
  // places where a pass would ask nothing again (none: `quiet_` false).
  struct Kept {
    uint64_t changes = 0;
    float loadSize = 0, far = 0;
    bool canUnload = false;
    bool valid = false;  // the fields above are a pass's
    bool quiet = false;  // the square below holds
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  } kept_;
};

class RoadMatLoad : public AddressableSceneLoader {
 public:
  std::string loadName;
  int roadId = 0;
  std::string material;  // the material on the road's renderer ("" : its own)
  // The settings' graphics level and the road-feel table (none: the root's).
  std::function<int()> graphQuality;
  std::function<int(int roadId)> matId;
  std::function<std::string(int matId, int roadId)> matName;

  RoadMatLoad() { targetFolder = "Assets/quorincommon/RoadMat/"; }
  void OnEnable() override;
  // Loads the material stored under `targetFolder` + name.
  void LoadScene(const std::string& name);
  using AddressableSceneLoader::LoadScene;
  bool ok = false;  // the last load succeeded

 private:
  engine::Task<void> Choose();
  void OnLoaded(bool succeeded, const std::string& name);
};

class TestJoinGameLoadTerrain : public engine::Component {
 public:
  engine::Vector2 startValue, endValue;
  float changeSpeed = 3;
  // The region loader's load size (read and written).
  std::function<engine::Vector3()> getLoadSize;
  std::function<void(engine::Vector3)> setLoadSize;
  void Start() override;

 private:
  engine::ui::TweenPtr grow_;
};

}  // namespace quorin
