/*
 * Loads a map's three templates one after another and places them as siblings of the loader. Start
 * runs LoadMapAsync as a routine tied to the object, and both success and failure end in Finish. A
 * set road network hook is awaited before the driver's hook runs, so the driver can rely on an
 * initialised network.
 */
#include "shell/assets/AddressableMapLoader.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

engine::GameObject* AssetInstance::Place(const std::shared_ptr<engine::Asset>& asset, const std::string& name,
                                         engine::GameObject* parent) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<AssetInstance>()->asset = asset;
  go->transform().SetLocalPosition({});
  go->transform().SetLocalRotation({});
  return go.get();
}

std::string AddressableMapLoader::GetSceneAssetsPath(const std::string& label, const std::string& name) {
  return "Assets/_AB/Maps/" + label + "/" + label + "_" + name + ".prefab";
}

void AddressableMapLoader::Awake() {
  if (currentMapLabel) mapLabel = currentMapLabel();
}

void AddressableMapLoader::Start() {
  if (started_) return;
  started_ = true;
  routine_ = engine::StartRoutine(
      [](AddressableMapLoader* self) -> engine::Task<void> { co_await self->LoadMapAsync(); }(this),
      gameObject()->Handle());
}

// The first report wins: later calls return at once, so onFinished runs at most once. The toast
// needs a GameController with an alert; without one the failure is still logged and reported.
void AddressableMapLoader::Finish(bool ok, const std::string& error) {
  if (finished) return;
  finished = true;
  succeeded = ok;
  if (!ok) {
    engine::Log::Error("[Map] ", mapLabel, ": ", error);
    const std::string text = Tr("mapLoadFailed");
    if (GameController::manager && GameController::manager->topWarningAlert)
      GameController::manager->topWarningAlert->Show(text);
  }
  if (onFinished) onFinished(ok, error);
}

engine::Task<bool> AddressableMapLoader::LoadMapAsync() {
  struct Step {
    std::string key;
    AssetHandle* handle;
  };
  Step steps[] = {{GetSceneAssetsPath(mapLabel, terrainKey), &terrainHandle},
                  {GetSceneAssetsPath(mapLabel, miniMapKey), &miniMapHandle},
                  {GetSceneAssetsPath(mapLabel, routeNetKey), &routeNetHandle}};
  // The templates are loaded before any is placed, so a missing mini-map leaves no half-built
  // scene behind.
  for (auto& s : steps) {
    *s.handle = engine::Assets::LoadAssetAsync(s.key);
    AssetHandle h = *s.handle;
    co_await h;
    if (!h.Succeeded() || !h.Result()) {
      Finish(false, "cannot load " + s.key + ": " + h.Error());
      co_return false;
    }
  }
  engine::GameObject* parent = gameObject()->parent();
  routeNet = AssetInstance::Place(routeNetHandle.Result(), routeNetKey, parent);
  if (routeNetInit) {
    bool ok = co_await routeNetInit(routeNet);
    if (!ok) {
      Finish(false, "road network of " + mapLabel + " failed to initialise");
      co_return false;
    }
  }
  if (rideDriverInit) rideDriverInit();
  terrain = AssetInstance::Place(terrainHandle.Result(), terrainKey, parent);
  if (terrainPlaced) terrainPlaced(terrain);
  miniMap = AssetInstance::Place(miniMapHandle.Result(), miniMapKey, parent);
  Finish(true, "");
  co_return true;
}

// The routine is stopped first, so it cannot go on to store or use a handle after the release.
void AddressableMapLoader::OnDestroy() {
  routine_.Stop();
  for (AssetHandle* h : {&terrainHandle, &miniMapHandle, &routeNetHandle})
    if (h->IsValid()) engine::Assets::Release(*h);
}

}  // namespace quorin
