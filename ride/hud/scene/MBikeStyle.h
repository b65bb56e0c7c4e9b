// A rider's looks on a bike: the chosen bicycle, helmet, glasses and jersey on the normal
// rider-and-bike model, an optional outfit that replaces the whole model, the skin colour by
// skin number and sex, the race's lead car, a merged low-cost model, the model's level of
// detail and the outfit's effect; plus the race number card.
//
//   auto* style = MBikeStyle::Attach(bike);        // the normal model with its four changers
//   style->ChangeSingleEquip(rider);               // equipment from the user record
//   style->ChangeFashionEquip(rider);              // the outfit, when the rider wears one
//   style->ChangeSkin(rider.skin, rider.sex);
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "shell/RideTypes.h"
#include "shell/UserInfo.h"

namespace quorin {

class MBike;
class DistanceLodSwitcher;

// One equipment slot of the normal model: the item shown and where its model comes from
// ("Assets/_AB/Accessory/_Items/" + rid).
class AccessoryChanger : public engine::Component {
 public:
  std::string type;
  std::string eid, rid;      // the item shown
  std::string pendingRid;    // the item being loaded
  MBike* selfBike = nullptr;
  // Loads and puts the item in place; empty ids and an unchanged rid are ignored.
  void SetGear(const std::string& eid, const std::string& rid);
};

class MBikeStyle : public engine::Component {
 public:
  static constexpr const char* kHeadCar = "Scene/R_HeadCar";
  static constexpr int kLodMemoryMB = 2099;

  MBike* selfBike = nullptr;
  engine::GameObject* normalBikeModel = nullptr;
  engine::GameObject* dressBikeModel = nullptr;
  std::map<std::string, AccessoryChanger*> currentBikeChanger;
  DistanceLodSwitcher* lodSwitcherHuman = nullptr;
  bool effectPlaying = false;  // the shown outfit's effect
  bool hasEffectPlayer = false;
  std::string headMaterial, bodyMaterial;  // the skin shown
  int loadsFailed = 0;
  // The device's memory in MB and the ride's mode (none: the platform's, the root's).
  std::function<int()> memoryMB;
  std::function<MatchType()> mode;

  // Adds the normal model with its changers and the level of detail to a bike (once).
  static MBikeStyle* Attach(MBike* bike);
  // The same on any figure object (the showroom's), for a rider of `sex`.
  static MBikeStyle* Attach(engine::GameObject* owner, MBike* bike, int sex);

  void ChangeSingleEquip(const sync_messages::UserInfo& u);
  void ChangeSingleEquip(const std::string& frameEid, const std::string& helmetEid, const std::string& glassEid,
                         const std::string& clothEid, const std::string& frameRid, const std::string& helmetRid,
                         const std::string& glassRid, const std::string& clothRid);
  void ChangeSingleEquip(const std::string& eid, const std::string& rid, const std::string& type);
  void ChangeGear(const std::string& eid, const std::string& rid, const std::string& type);
  AccessoryChanger* GetAccessory(const std::string& type);
  void InitAccessoryDict();
  // The outfit on or off; the normal model stays shown until an outfit has loaded.
  void ChangeFashionEquip(const std::string& eid, const std::string& rid, bool visible);
  void ChangeFashionEquip(const sync_messages::UserInfo& u, bool visible);
  void ChangeFashionEquip(const sync_messages::UserInfo& u);
  void RemoveDress(const sync_messages::UserInfo& u);
  void ChangeHeadCar();
  // Skin materials by skin number and sex (1 male, else female); numbers outside the lists
  // change nothing.
  void ChangeSkin(int skin, int sex);
  // Replaces the rider mesh by a merged one.
  void ChangeToMergeMesh(std::shared_ptr<engine::GameObject> merged);
  void SetupLOD(bool own = false);
  void UpdateEquipEffect();

 private:
  void RemoveOutfit();
  void ShowOutfit(std::shared_ptr<engine::GameObject> model);
  std::weak_ptr<engine::GameObject> dressHandle_;
  std::string wantedOutfit_;
};

class NumberCardController : public engine::Component {
 public:
  static constexpr const char* kCard = "RNC_BASIC_01";
  engine::GameObject* card = nullptr;
  std::string text;
  bool loaded = false;
  // Hangs the number card with `number` on the bike; a failed load shows none.
  void LoadNumberCard(const std::string& number);
};

// The podium's rider skin colours: the material of a skin number for a sex, range-checked.
// Returns false (and leaves `head`/`body`) for a skin or sex outside the lists.
bool SkinMaterials(int skin, int sex, std::string* head, std::string* body);

}  // namespace quorin
