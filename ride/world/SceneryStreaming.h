// Scenery streamed around the camera: blocks load when the camera comes within `loadSize` of
// them along map x and z and unload beyond `loadSize` x (1 + `unLoadBuffer`) (`LoaderCamera`,
// 400 m on the lowest graphics level in scene 7); road meshes take their surface material only
// when the graphics level allows it (`RoadMatLoad`); and the start-of-ride growth of a region
// loader's load size (`TestJoinGameLoadTerrain`).
//
//   auto* loader = camera->AddComponent<LoaderCamera>();
//   loader->thunks = blocks;  loader->loadSize = 600;  loader->unLoadBuffer = 0.2f;
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Tween.h"
#include "shell/assets/AddressableSceneLoader.h"

namespace quorin {

class LoaderCamera : public engine::Component {
 public:
  std::vector<AddressableSceneLoader*> thunks;
  float loadSize = 600, unLoadBuffer = 0.2f, oldLoadSize = 600;
  bool canUnload = true;
  // The scene's build index and the graphics level (none: the active scene's, the platform's).
  std::function<int()> sceneBuildIndex;
  std::function<int()> qualityIndex;

  void Start() override { oldLoadSize = loadSize; }
  void Update() override;
  // Where the camera stands on the map (its world position less the scene's shift), as far as
  // the blocks' distances go: a zero may differ in its sign from the plain difference.
  engine::Vector3 MapPlace() const;
  // One pass over the blocks for a camera at map position (x, z).
  void Stream(float x, float z);
  void LoadMatchStartThunks();
  void UnloadMatchStartThunks() { canUnload = true; }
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
