// One streamed block of scenery: loads its template ("<targetFolder><object name>.prefab") from
// the asset catalogue when the loader camera asks and unloads it again. A failed load ends
// the loading (logged) so the block can be asked again later.
//
//   auto* block = blockObject->AddComponent<AddressableSceneLoader>();
//   block->LoadScene();          // the loader camera, when the camera comes near
//   block->UnloadScene();
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/assets/Assets.h"

namespace quorin {

class AddressableSceneLoader : public engine::Component {
 public:
  engine::Vector3 center;
  engine::Vector3 size;
  bool loaded = false;
  bool loading = false;
  // Set when the last load failed (cleared by the next LoadScene).
  bool failed = false;
  engine::AssetOperation<std::shared_ptr<engine::Asset>> handle;
  std::string targetFolder = "Assets/AddressableStreamingHelper/DATASETS/";

  // The template key of this block.
  virtual std::string Key() const;
  // Starts loading the template; its instance becomes the object's first child.
  virtual void LoadScene();
  // Destroys the instance and releases the template.
  virtual void UnloadScene();
  void OnDestroy() override;

 private:
  uint64_t loadGeneration_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once destroyed
};

}  // namespace quorin
