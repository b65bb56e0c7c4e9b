// Scene component that loads a downloadable map from the asset catalogue when its scene starts:
// the terrain, the mini-map and the road network of the map's label, in that order; then the
// road network is handed to the ride (hook), the ride driver's set-up runs (hook), and the
// terrain and mini-map are placed. Success or failure is reported to `onFinished`; a failure
// also shows a toast, so the loading scene never waits for a map that will not come.
//
//   auto* loader = sceneRoot->AddComponent<AddressableMapLoader>();
//   loader->SetLabel("NKS");                       // before its first frame
//   loader->onFinished = [](bool ok, const std::string& why) { ... };
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/assets/Assets.h"

namespace quorin {

// A placed copy of a catalogue template: the object carries the loaded asset.
class AssetInstance : public engine::Component {
 public:
  std::shared_ptr<engine::Asset> asset;
  // Creates an object named `name` under `parent` at local position zero holding `asset`.
  static engine::GameObject* Place(const std::shared_ptr<engine::Asset>& asset, const std::string& name,
                                   engine::GameObject* parent);
};

class AddressableMapLoader : public engine::Component {
 public:
  using AssetHandle = engine::AssetOperation<std::shared_ptr<engine::Asset>>;
  // Hooks of the ride: initialise the road network from its placed object (false: failed), and
  // the ride driver's set-up. Unset hooks are skipped.
  static inline std::function<engine::Task<bool>(engine::GameObject* routeNet)> routeNetInit;
  static inline std::function<void()> rideDriverInit;
  // The ride's scenery from the placed terrain (its template's description); unset: none.
  static inline std::function<void(engine::GameObject* terrain)> terrainPlaced;
  // Where the label of the current ride's map comes from when the component is created.
  static inline std::function<std::string()> currentMapLabel;

  std::string mapLabel = "NKS";
  std::string routeNetKey = "RouteNet";
  std::string terrainKey = "Terrain";
  std::string miniMapKey = "MiniMap";
  AssetHandle terrainHandle, miniMapHandle, routeNetHandle;
  // Called once when the map is in place (true) or its loading ended with an error.
  std::function<void(bool ok, const std::string& error)> onFinished;
  bool finished = false, succeeded = false;
  engine::GameObject* terrain = nullptr;
  engine::GameObject* miniMap = nullptr;
  engine::GameObject* routeNet = nullptr;

  // "Assets/_AB/Maps/<label>/<label>_<name>.prefab".
  static std::string GetSceneAssetsPath(const std::string& label, const std::string& name);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void SetLabel(const std::string& label) { mapLabel = label; }
  // Loads and places the map; true on success.
  engine::Task<bool> LoadMapAsync();

 private:
  void Finish(bool ok, const std::string& error);
  bool started_ = false;
  engine::RoutineHandle routine_;
};

}  // namespace quorin
