// The streamed bank scenery of the rowing race course: every bank is a row of tile slots
// (UnlimitMesh); every 2 s UnlimitRowingLoad loads the tiles of the slots within 800 m of the own
// boat along the course and releases those farther away. The tile of a slot is named by the race
// detail: `left_side` / `right_side` give the tile number of each slot (repeating when a bank has
// more slots than numbers), the race map picks the asset folder. A tile that fails to load is
// logged and tried again at the next check.
//
//   auto* banks = UnlimitRowingLoad::BuildModel(courseRoot, leftBank, rightBank);   // the scene
//   banks->LoadData(7, {3});   // ".../G/G_03" on any map but 11
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "shell/assets/AddressableSceneLoader.h"

namespace quorin {

// One tile slot of a bank: loads the tile asset it is given as its child.
class UnlimitMesh : public AddressableSceneLoader {
 public:
  int index = 0;         // this slot's place in its bank's list
  std::string meshName;  // the tile last asked for ("" before)
  int loadAttempts = 0;  // loads started (a failed one is started again later)

  // "<meshName>.prefab".
  std::string Key() const override { return meshName + ".prefab"; }
  // Starts loading tile `name` into this slot.
  void LoadScene(const std::string& name);
  using AddressableSceneLoader::LoadScene;
  void Start() override;
};

class UnlimitRowingLoad : public engine::Component {
 public:
  static constexpr const char* kFolderG = "Assets/Scene_resources/Scene/LOD_NEW/Gongyong/wuxian/G/G_";
  static constexpr const char* kFolderY = "Assets/Scene_resources/Scene/LOD_NEW/Gongyong/wuxian/Y/Y_";
  // The modelled banks: a slot every kSlotSpacing m from kFirstSlot, enough for 3500 m.
  static constexpr float kSlotSpacing = 100;
  static constexpr float kFirstSlot = -100;
  static constexpr int kSlotsPerBank = 38;

  std::vector<UnlimitMesh*> leftList, rightList;
  float deltaDistance = 800;
  float timer = 0;
  std::string targetFolderG = kFolderG;
  std::string targetFolderY = kFolderY;

  // What the banks read of the race (default: the rower room's race detail; none: no detail).
  struct Race {
    uint32_t mapId = 0;
    std::vector<int> left_side, right_side;
  };
  std::function<std::optional<Race>()> raceSource;
  // The own boat's object (default: the ride driver's own boat; nullptr while there is none).
  std::function<engine::GameObject*()> ownBoat;

  // Builds kSlotsPerBank slots under each bank object and the component on `root`.
  static UnlimitRowingLoad* BuildModel(engine::GameObject* root, engine::GameObject* leftBank,
                                       engine::GameObject* rightBank);

  // The own boat's object once found (nullptr before, or once it is gone).
  engine::GameObject* target() const { return target_.lock().get(); }
  // One check of one bank.
  void UpdateUnLoadMeshs(const std::vector<UnlimitMesh*>& list, const std::vector<int>& data);
  // The tile asset name of slot `index`, or "".
  std::string LoadData(int index, const std::vector<int>& dataList) const;
  // The asset folder prefix of the race map.
  std::string GetTargetFolder() const;

  void Start() override;
  void Update() override;

 private:
  engine::Task<void> SetTarget();
  std::optional<Race> ReadRace() const;
  engine::GameObject* FindBoat() const;
  std::weak_ptr<engine::GameObject> target_;
};

}  // namespace quorin
