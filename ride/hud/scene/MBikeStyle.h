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
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/render/WorldMaterial.h"
#include "ride/bike/NumberCardController.h"
#include "shell/RideTypes.h"
#include "shell/UserInfo.h"

namespace quorin {

class MBike;
class MBikeStyle;
class DistanceLodSwitcher;

// A loaded equipment asset: its kind, its materials by render key and its switches. One
// instance per asset address, shared by every model that shows the item.
struct EquipResource {
  std::string rid, type;
  bool hideGlass = false;          // a helmet that hides the glasses
  bool useMultipleOffset = false;  // read from an outfit by the ride
  std::map<std::string, std::shared_ptr<const std::string>> mats;  // render key → material
  // Render key → the colour of its material, where the asset gives one ("color": "#RRGGBB").
  std::map<std::string, engine::Color> colours;
  std::string animation;           // "" none
  std::string theIcon;             // the item's icon picture ("" none)
  // The asset's resource read from its JSON text; nullptr for another text. Cached by address.
  static std::shared_ptr<const EquipResource> FromAsset(const std::string& address, const std::string& text);
  // Loads the equipment asset of `rid`; `done` gets its resource, or nullptr when the load
  // failed or the id is not a plain name. False when no load could start.
  static bool Load(const std::string& rid, std::function<void(std::shared_ptr<const EquipResource>)> done);
};

// One equipment slot of the normal model: the item shown and where its model comes from
// ("Assets/_AB/Accessory/_Items/" + rid).
class AccessoryChanger : public engine::Component {
 public:
  std::string type;
  std::string eid, rid;      // the item asked for last / the item shown
  std::string pendingRid;    // the item being loaded
  MBike* selfBike = nullptr;
  MBikeStyle* style = nullptr;
  // The part's renders by key with the material each shows (shared with the asset).
  std::map<std::string, std::shared_ptr<const std::string>> renders;
  std::shared_ptr<const EquipResource> resource;  // the resource shown
  std::string animation;
  // A part drawn by one skinned renderer: the slots `singleSkinIds` take, one by one, the
  // resource's materials under `singleSkinMatKeys`; the other slots keep theirs.
  struct SkinnedRenderer {
    std::vector<std::shared_ptr<const std::string>> sharedMaterials;
  };
  std::shared_ptr<SkinnedRenderer> singleSkin;
  std::vector<int> singleSkinIds;
  std::vector<std::string> singleSkinMatKeys;
  bool hideGlass = false;    // the helmet shown hides the glasses
  bool glassesShown = true;  // the glasses part: its renders shown
  // Loads and puts the item in place; empty ids and an unchanged rid are ignored.
  void SetGear(const std::string& eid, const std::string& rid);
  // Copies a loaded resource onto the part; false (logged) when it lacks a key of the part.
  bool _SetResource(std::shared_ptr<const EquipResource> r);
  // Shows or hides the model's glasses by its helmet.
  void CheckGlassHelmetOverlap();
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
  // A virtual character's model (only removed or hidden here) and whether it is chosen.
  std::weak_ptr<engine::GameObject> virtualPlayer;
  bool isVirtual = false;
  // The blob shadow under the bike (its renderer on while the graphics level asks for one).
  engine::MeshRenderer* blobShadow = nullptr;
  bool effectPlaying = false;  // the shown outfit's effect
  // Whether an outfit is shown, with its effect player.
  bool hasEffectPlayer() const { return hasEffectPlayer_; }
  // The styles alive that show an outfit: without one, no style has an effect to play or stop.
  static size_t EffectPlayers() { return effectPlayers_; }
  ~MBikeStyle() override { SetEffectPlayer(false); }
  std::string headMaterial, bodyMaterial;  // the skin shown
  // The rider's body: one skinned renderer with the slots skin (0), jersey (1) and shorts (2);
  // the jersey part puts its item's "main" material into the jersey slot.
  std::shared_ptr<AccessoryChanger::SkinnedRenderer> bodySkin;
  static constexpr int kJerseySlot = 1;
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
  // The frame colour of the bicycle shown, where its asset gives one.
  std::optional<engine::Color> FrameColour() const;
  // The outfit on or off; the normal model stays shown until an outfit has loaded.
  void ChangeFashionEquip(const std::string& eid, const std::string& rid, bool visible);
  void ChangeFashionEquip(const sync_messages::UserInfo& u, bool visible);
  void ChangeFashionEquip(const sync_messages::UserInfo& u);
  void RemoveDress(const sync_messages::UserInfo& u);
  void ChangeHeadCar();
  // The virtual character chosen: any virtual model goes and the normal model hides (the id is
  // not used); the real one: the virtual model hides and the normal model shows.
  void SwitchToVirtualCharacter(const std::string& id);
  void SwitchToRealCharacter();
  // Skin materials by skin number and sex (1 male, else female); numbers outside the lists
  // change nothing.
  void ChangeSkin(int skin, int sex);
  // Replaces the rider mesh by a merged one.
  void ChangeToMergeMesh(std::shared_ptr<engine::GameObject> merged);
  void SetupLOD(bool own = false);
  // A watched race's distance rule on this bike (if any) shows and hides the model now shown:
  // the outfit, else the normal model.
  void TrackShownModel();
  void UpdateEquipEffect();
  // The outfit's effect player: made on a shown outfit model from its asset, played or stopped
  // by UpdateEquipEffect (none: no effect).
  static inline std::function<void(engine::GameObject* outfit, const std::string& assetText)> onOutfitShown;
  static inline std::function<void(engine::GameObject* outfit, bool play)> playOutfitEffect;

 private:
  void RemoveOutfit();
  void ShowOutfit(std::shared_ptr<engine::GameObject> model);
  void SetEffectPlayer(bool has) {
    if (has != hasEffectPlayer_) effectPlayers_ = has ? effectPlayers_ + 1 : effectPlayers_ - 1;
    hasEffectPlayer_ = has;
  }
  bool hasEffectPlayer_ = false;
  static inline size_t effectPlayers_ = 0;
  std::weak_ptr<engine::GameObject> dressHandle_;
  std::string wantedOutfit_;
};

// The podium's rider skin colours: the material of a skin number for a sex, range-checked.
// Returns false (and leaves `head`/`body`) for a skin or sex outside the lists.
bool SkinMaterials(int skin, int sex, std::string* head, std::string* body);

}  // namespace quorin
