// The streamed-terrain loader: instantiates the terrain template ("Terrain" + the variant
// suffix of AddressableInfo::terrainLabel) under its object and hands the template's block list
// (ThunksList) to the loader camera through `setBlocks`. The variant is used once.
//
//   auto* t = rideRoot->AddComponent<AddressableThunkLoader>();
//   AddressableThunkLoader::setBlocks = [cam](auto blocks) { cam->SetThunks(blocks); };
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/assets/Assets.h"
#include "shell/assets/AddressableSceneLoader.h"

namespace quorin {

// The list of scenery blocks of a streamed-terrain object.
class ThunksList : public engine::Component {
 public:
  std::vector<AddressableSceneLoader*> Thunks;
};

// A scene component without fields or behaviour (kept for the scene assets that carry it).
class AssetBundleHelper : public engine::Component {};

class AddressableThunkLoader : public engine::Component {
 public:
  using AssetHandle = engine::AssetOperation<std::shared_ptr<engine::Asset>>;
  // Gives the loader camera its block list.
  static inline std::function<void(const std::vector<AddressableSceneLoader*>&)> setBlocks;
  // Builds the block objects of a loaded terrain template under `instance` and returns its list
  // (default: one block per line "name [x z [width depth]]" of the asset's text, each with an
  // AddressableSceneLoader centred at map (x, 0, z)).
  static inline std::function<ThunksList*(engine::GameObject* instance, const engine::Asset& asset)> buildBlocks;

  engine::GameObject* instance = nullptr;
  bool failed = false;

  void Start() override;
  // Places the loaded template and hands over its blocks; false when the load failed.
  bool InitThunks(AssetHandle handle);
  void OnDestroy() override { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorin
