/*
 * Streams bank scenery in and out around the player's boat. SetTarget waits for the boat and
 * stores its handle; Update then compares the boat's place along the course with the slots of both
 * banks about every two seconds. Near slots get a scene name from LoadData, built from the map's
 * folder and the race's tile list for that side, and far ones are unloaded.
 */
#include "rowing/race/UnlimitRowingLoad.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "rowing/rooms/RowerRoomManager.h"

namespace quorin {

void UnlimitMesh::LoadScene(const std::string& name) {
  // A repeated request does nothing, so loadAttempts counts only loads really begun.
  if (loaded() || loading()) return;
  meshName = name;
  ++loadAttempts;
  AddressableSceneLoader::LoadScene();
}

void UnlimitMesh::Start() {
  // The centre is taken once here, so the slot should already be in its final place.
  SetCenter(gameObject()->transform().Position());
  size = engine::Vector3{50, 50, 50};
}

UnlimitRowingLoad* UnlimitRowingLoad::BuildModel(engine::GameObject* root, engine::GameObject* leftBank,
                                                 engine::GameObject* rightBank) {
  auto* load = root->AddComponent<UnlimitRowingLoad>();
  for (auto [bank, list, side] : {std::tuple{leftBank, &load->leftList, "Left"}, std::tuple{rightBank, &load->rightList, "Right"}}) {
    if (!bank) continue;
    for (int i = 0; i < kSlotsPerBank; ++i) {
      auto slot = engine::GameObject::Create(std::string(side) + "Tile" + std::to_string(i), bank);
      slot->transform().SetLocalPosition({0, 0, kFirstSlot + kSlotSpacing * static_cast<float>(i)});
      auto* mesh = slot->AddComponent<UnlimitMesh>();
      mesh->index = i;
      list->push_back(mesh);
    }
  }
  return load;
}

std::optional<UnlimitRowingLoad::Race> UnlimitRowingLoad::ReadRace() const {
  if (raceSource) return raceSource();
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms || rooms->detailInfo.eid == 0) return std::nullopt;
  return Race{rooms->detailInfo.map_id, rooms->detailInfo.left_side, rooms->detailInfo.right_side};
}

engine::GameObject* UnlimitRowingLoad::FindBoat() const {
  if (ownBoat) return ownBoat();
  BikeManager* bm = BikeManager::manager;
  return bm && bm->primaryBike ? bm->primaryBike->gameObject() : nullptr;
}

std::string UnlimitRowingLoad::GetTargetFolder() const {
  const std::optional<Race> race = ReadRace();
  // Without a race, or on a map other than 11, the G folder is used.
  return race && race->mapId == 11 ? targetFolderY : targetFolderG;
}

std::string UnlimitRowingLoad::LoadData(int index, const std::vector<int>& dataList) const {
  if (index < 0 || dataList.empty()) return "";
  // The list repeats along the bank: index 7 with tiles 3, 12, 5 picks entry 1 and ends in "12";
  // index 0 ends in "03".
  const int value = dataList[static_cast<size_t>(index) % dataList.size()];
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", value);
  return GetTargetFolder() + digits;
}

void UnlimitRowingLoad::UpdateUnLoadMeshs(const std::vector<UnlimitMesh*>& list, const std::vector<int>& data) {
  engine::GameObject* boat = target();
  if (!boat) return;
  const float at = boat->transform().Position().z;
  for (UnlimitMesh* slot : list) {
    if (!slot) continue;
    const float a = std::fabs(slot->gameObject()->transform().Position().z - at);
    // A slot still loading is left alone and judged again on a later pass. At exactly
    // deltaDistance neither branch applies.
    if (a > deltaDistance && slot->loaded() && !slot->loading()) {
      slot->UnloadScene();
    } else if (a < deltaDistance && !slot->loaded() && !slot->loading()) {
      // A slot whose last load failed comes here again and is tried once more.
      const std::string name = LoadData(slot->index, data);
      if (!name.empty()) slot->LoadScene(name);
    }
  }
}

void UnlimitRowingLoad::Start() { engine::StartRoutine(SetTarget(), gameObject()->Handle()); }

engine::Task<void> UnlimitRowingLoad::SetTarget() {
  co_await engine::WaitUntil([this] { return FindBoat() != nullptr; });
  // Asks again after the wait, as the boat found by the condition was not kept.
  if (engine::GameObject* boat = FindBoat()) target_ = boat->Handle();
}

void UnlimitRowingLoad::Update() {
  timer += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (timer <= 2) return;
  // Subtracting keeps the remainder, so the rhythm does not drift: 2.02 leaves 0.02. After a 7 s
  // frame, passes run on consecutive frames until the timer has caught up.
  timer -= 2;
  const std::optional<Race> race = ReadRace();
  if (!race) return;
  UpdateUnLoadMeshs(leftList, race->left_side);
  UpdateUnLoadMeshs(rightList, race->right_side);
}

}  // namespace quorin
