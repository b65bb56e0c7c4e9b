/*
 * Streams terrain blocks in and out as the focus moves. A map position becomes a column and row,
 * the 5 x 5 window around it is requested, and blocks of the previous window that fall outside the
 * new one are destroyed. `landDict` holds arrived blocks and `loading_` the requested ones, both
 * under the key column + row * `xCount`.
 */
#include "ride/world/LandMaster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "shell/Resources.h"

namespace quorin {

std::string LandMaster::BlockResource(int key) {
  char name[32];
  std::snprintf(name, sizeof name, "SceneBlocks/DX_%04d", key + 1);
  return name;
}

std::pair<int, int> LandMaster::BlockOf(float x, float z) const {
  int column = std::clamp(static_cast<int>((x - baseX) / xSize), 0, xCount - 1);
  // Mirroring after the clamp keeps the column in range: an x 300 past `baseX` gives 1, then 60 -
  // 1 - 1 = 58.
  if (xRevert) column = xCount - 1 - column;
  int row = std::clamp(static_cast<int>((z - baseY) / ySize), 0, yCount - 1);
  return {column, row};
}

void LandMaster::ShowLands(float x, float z) {
  int mb = memoryMB ? memoryMB() : engine::QualitySettings::SystemMemorySize();
  if (mb < kLowMemoryMB) return;
  auto [column, row] = BlockOf(x, z);
  ShowLands(column, row);
}

void LandMaster::ShowLands(int column, int row) {
  if (column == lastFocusX && row == lastFocusY) return;
  CreateAroundItem(column, row);
  // Removal reads the previous focus, so it must run before the focus is updated. The initial -10
  // puts the first old window off the grid, and nothing is removed.
  RemoveAroundItem(column, row);
  lastFocusX = column;
  lastFocusY = row;
}

void LandMaster::CreateAroundItem(int column, int row) {
  for (int i = column - 2; i <= column + 2; ++i)
    for (int j = row - 2; j <= row + 2; ++j) {
      if (i < 0 || i >= xCount || j < 0 || j >= yCount) continue;
      int key = i + j * xCount;
      if (!landDict.count(key) && !loading_.count(key)) CreateItem(key);
    }
}

void LandMaster::RemoveAroundItem(int column, int row) {
  for (int i = lastFocusX - 2; i <= lastFocusX + 2; ++i)
    for (int j = lastFocusY - 2; j <= lastFocusY + 2; ++j) {
      if (i < 0 || i >= xCount || j < 0 || j >= yCount) continue;
      if (std::abs(i - column) <= 2 && std::abs(j - row) <= 2) continue;
      auto it = landDict.find(i + j * xCount);
      if (it == landDict.end()) continue;
      // This copy keeps the block alive after its entry is erased.
      std::shared_ptr<engine::GameObject> block = it->second;
      landDict.erase(it);
      if (block && !block->destroyed()) engine::GameObject::Destroy(block.get());
    }
}

void LandMaster::CreateItem(int key) {
  loading_.insert(key);
  StartCoroutine(Load(key));
}

engine::Task<void> LandMaster::Load(int key) {
  co_await engine::NextFrame();
  // A failed load leaves the key in neither container, so a later window can request it again.
  loading_.erase(key);
  std::string name = BlockResource(key);
  engine::GameObject* parent = landParent ? landParent->gameObject() : gameObject();
  auto block = Resources::Instantiate(name, parent);
  if (!block) {
    engine::Log::Warning("[Land] no block ", name);
    co_return;
  }
  landDict[key] = block;
}

}  // namespace quorin
