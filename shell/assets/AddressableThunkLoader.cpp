/*
 * Loads the terrain template of the current variant, places it and passes its blocks on. Start
 * builds the key from the terrain label and InitThunks clears the label after a successful load,
 * so a later start without a new label takes the plain key. The completion callback checks that
 * the component still exists before it touches it.
 */
#include "shell/assets/AddressableThunkLoader.h"

#include <sstream>

#include "engine/Log.h"
#include "shell/assets/AddressableManager.h"
#include "shell/assets/AddressableMapLoader.h"

namespace quorin {
namespace {

ThunksList* DefaultBlocks(engine::GameObject* instance, const engine::Asset& asset) {
  auto* list = instance->AddComponent<ThunksList>();
  std::istringstream lines(asset.Text());
  std::string name;
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "name" or "name x z" (the block's centre in map terms) or "name x z width depth".
    std::istringstream fields(line);
    if (!(fields >> name)) continue;
    float at[4] = {0, 0, 0, 0};
    // Counts the numbers read; reading stops at the first field that is none. "BlockA 10 20 5"
    // gives n = 3: the centre becomes (10, 0, 20) and the size is left alone, because it needs
    // both width and depth.
    int n = 0;
    while (n < 4 && fields >> at[n]) ++n;
    auto block = engine::GameObject::Create(name, instance);
    auto* loader = block->AddComponent<AddressableSceneLoader>();
    if (n >= 2) loader->SetCenter({at[0], 0, at[1]});
    if (n >= 4) loader->size = {at[2], 0, at[3]};
    list->Thunks.push_back(loader);
  }
  return list;
}

}  // namespace

void AddressableThunkLoader::Start() {
  std::string key = AddressableInfo::terrainKey + AddressableInfo::terrainLabel;
  auto op = engine::Assets::LoadAssetAsync(key);
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  std::shared_ptr<bool> alive = alive_;
  op.OnCompleted([this, self, alive](const AssetHandle& h) {
    if (*alive && !self.expired()) InitThunks(h);
  });
}

bool AddressableThunkLoader::InitThunks(AssetHandle handle) {
  if (!handle.Succeeded() || !handle.Result()) {
    engine::Log::Warning("[Scenery] streamed terrain failed to load: ", handle.Error());
    failed = true;
    return false;
  }
  instance = AssetInstance::Place(handle.Result(), "Terrain(Clone)", gameObject());
  ThunksList* list = buildBlocks ? buildBlocks(instance, *handle.Result()) : DefaultBlocks(instance, *handle.Result());
  if (setBlocks && list) setBlocks(list->Thunks);
  AddressableInfo::terrainLabel.clear();
  engine::Assets::Release(handle);
  return true;
}

}  // namespace quorin
