// The land blocks of a world: the terrain is cut into 60 x 50 blocks of 200 m, and only the
// 5 x 5 blocks around the followed bike are held. Blocks come from the built-in resources
// "SceneBlocks/DX_0001" ... "SceneBlocks/DX_3000" and arrive a frame after they are asked for.
//
//   auto* land = map->AddComponent<LandMaster>();
//   land->landParent = &map->transform();
//   land->ShowLands(4735.0f + 300, 5570.0f + 500);   // column 58 (columns run against map x), row 2
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Task.h"

namespace quorin {

class LandMaster : public engine::Component {
 public:
  static constexpr int kLowMemoryMB = 1500;  // devices below this stream no land at all

  engine::Transform* landParent = nullptr;
  int xCount = 60, yCount = 50;
  float xSize = 200, ySize = 200;
  float baseX = 4735, baseY = 5570;
  bool xRevert = true;
  std::map<int, std::shared_ptr<engine::GameObject>> landDict;
  int lastFocusX = -10, lastFocusY = -10;
  // The device's memory in MB (none: the platform's).
  std::function<int()> memoryMB;

  // The resource name of a block key: "SceneBlocks/DX_" + key + 1 in four digits.
  static std::string BlockResource(int key);
  // The block (column, row) of a map position, clamped to the grid.
  std::pair<int, int> BlockOf(float x, float z) const;

  // Map position -> block; nothing on low-memory devices.
  void ShowLands(float x, float z);
  // Loads the window around the block and drops the blocks of the previous window it leaves.
  void ShowLands(int column, int row);
  void CreateAroundItem(int column, int row);
  void RemoveAroundItem(int column, int row);
  // Asks for one block; it is stored under its key when it arrives.
  void CreateItem(int key);
  bool IsLoading(int key) const { return loading_.count(key) > 0; }

 private:
  engine::Task<void> Load(int key);
  std::set<int> loading_;
};

}  // namespace quorin
