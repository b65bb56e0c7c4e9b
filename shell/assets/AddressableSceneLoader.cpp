/*
 * Loads one block's template, hangs an instance under the block's object and takes it away again.
 * The loading flag shuts out a second load or unload until the first has ended, and a shared
 * counter rises whenever a block's state is written.
 */
#include "shell/assets/AddressableSceneLoader.h"

#include "engine/Log.h"
#include "shell/assets/AddressableMapLoader.h"

namespace quorin {

std::string AddressableSceneLoader::Key() const { return targetFolder + gameObject()->name() + ".prefab"; }

AddressableSceneLoader::~AddressableSceneLoader() {
  // A block freed without its destroy calls (never awoken) is gone all the same.
  if (*alive_) {
    *alive_ = false;
    ++changes_;
  }
}

void AddressableSceneLoader::LoadScene() {
  if (loaded_ || loading_) return;
  SetLoading(true);
  failed = false;
  uint64_t gen = ++loadGeneration_;
  handle = engine::Assets::LoadAssetAsync(Key());
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  std::shared_ptr<bool> alive = alive_;
  handle.OnCompleted([this, self, alive, gen](const engine::AssetOperation<std::shared_ptr<engine::Asset>>& h) {
    // The callback may arrive after the block was destroyed or freed. The shared flag is tested
    // first, because loadGeneration_ is a member and may be read only while the block exists.
    if (!*alive || self.expired() || gen != loadGeneration_) return;
    if (!h.Succeeded() || !h.Result()) {
      engine::Log::Warning("[Scenery] block ", gameObject()->name(), " (", Key(), ") failed to load: ", h.Error());
      SetLoading(false);
      failed = true;
      if (handle.IsValid()) engine::Assets::Release(handle);
      return;
    }
    AssetInstance::Place(h.Result(), gameObject()->name() + "(Clone)", gameObject());
    SetLoaded(true);
    SetLoading(false);
  });
}

void AddressableSceneLoader::UnloadScene() {
  // An unload asked for during a load does nothing and is not remembered.
  if (!loaded_ || loading_) return;
  SetLoading(true);
  if (gameObject()->ChildCount() > 0) engine::GameObject::Destroy(gameObject()->Child(0));
  if (handle.IsValid()) engine::Assets::Release(handle);
  SetLoaded(false);
  SetLoading(false);
}

void AddressableSceneLoader::OnDestroy() {
  *alive_ = false;
  ++changes_;
  ++loadGeneration_;
  if (loaded_ && handle.IsValid()) engine::Assets::Release(handle);
}

}  // namespace quorin
