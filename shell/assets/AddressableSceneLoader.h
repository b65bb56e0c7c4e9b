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
  ~AddressableSceneLoader() override;
  // The block's centre in map terms (the loader camera measures its distances to it).
  const engine::Vector3& center() const { return center_; }
  void SetCenter(const engine::Vector3& at) {
    center_ = at;
    ++changes_;
  }
  engine::Vector3 size;
  // The template's instance is in place (loaded) / a load or unload is under way (loading).
  bool loaded() const { return loaded_; }
  bool loading() const { return loading_; }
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

  // True until the block's destroy call ran or it was freed; a holder of the block's pointer
  // keeps this to know whether the pointer still leads to the block.
  std::shared_ptr<const bool> Alive() const { return alive_; }
  // How many times any block's centre, loaded or loading was written, or a block went: while
  // it stands, no block's state that a reader looked at has changed.
  static uint64_t Changes() { return changes_; }

 protected:
  void SetLoaded(bool v) {
    loaded_ = v;
    ++changes_;
  }
  void SetLoading(bool v) {
    loading_ = v;
    ++changes_;
  }

 private:
  engine::Vector3 center_;
  bool loaded_ = false;
  bool loading_ = false;
  uint64_t loadGeneration_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once destroyed
  static inline uint64_t changes_ = 0;
};

}  // namespace quorin
