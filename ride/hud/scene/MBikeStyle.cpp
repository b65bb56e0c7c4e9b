/*
 * Dresses a rider's bike: it builds the normal model with one changer for each of four item types,
 * loads items by id and swaps their materials in, or replaces the whole model with an outfit or
 * lead car. Attach builds the tree, and InitAccessoryDict later indexes the changers by type and
 * links them back to the style. Item and outfit loads report through callbacks that may come late,
 * so each request first records the wanted id, and its callback gives up if the owner is gone or
 * the id has changed. Parsed items are cached and shared between riders.
 */
#include "ride/hud/scene/MBikeStyle.h"

#include "ride/hud/scene/BikeEffectBreathing.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/LogWanted.h"
#include "foundation/UtilColor.h"
#include "net/pictures/ServerImageHelper.h"
#include "engine/QualitySettings.h"
#include "ride/bike/MBike.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/assets/AddressableManager.h"
#include "services/PersistentHolders.h"

namespace quorin {

using engine::GameObject;

namespace {
// The order matters beyond this table: Attach pairs it by index with the changer names, and the
// four-item ChangeSingleEquip pairs it with its frame, helmet, glasses and jersey ids.
const char* kTypes[] = {"bicycle", "helmet", "glasses", "jerseys"};

// Loads an equipment asset; `done` gets the asset's text, or nothing when the load failed or
// the id is not a plain name (ids come from catalogues and other riders).
void LoadEquip(const std::string& rid, std::function<void(bool ok, const std::string& address, const std::string& text)> done) {
  // On refusal `done` runs before this function returns, so callers must have stored their pending
  // id before calling.
  AddressableManager* am = AddressableManager::Instance();
  if (!am || !ServerImageHelper::IsPlainName(rid)) {
    if (am) engine::Log::Warning("[Style] refused equipment id ", rid);
    done(false, "", "");
    return;
  }
  am->GetEquipResource(rid, [done](AddressableManager::AssetHandle h) {
    bool ok = h.Succeeded() && h.Result();
    done(ok, ok ? h.Result()->address() : "", ok ? h.Result()->Text() : "");
  });
}
}  // namespace

// The first successful parse of an address is kept for the life of the process; later calls with
// that address get the same object and their `text` is ignored. Text that is not a JSON object
// gives null and is not cached.
std::shared_ptr<const EquipResource> EquipResource::FromAsset(const std::string& address, const std::string& text) {
  static std::map<std::string, std::shared_ptr<const EquipResource>> cache;
  if (auto it = cache.find(address); it != cache.end()) return it->second;
  // With exceptions turned off, malformed text yields a discarded value, which the object test
  // below rejects.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return nullptr;
  auto r = std::make_shared<EquipResource>();
  r->rid = j.value("rid", "");
  r->type = j.value("type", "");
  r->hideGlass = j.value("hideGlass", false);
  r->useMultipleOffset = j.value("useMultipleOffset", false);
  r->animation = j.value("animation", "");
  if (auto it = j.find("theIcon"); it != j.end() && it->is_string()) r->theIcon = it->get<std::string>();
  // A key listed twice gets the decimal text of the process-wide counter, so none is lost.
  static int counter = 0;
  if (auto it = j.find("renders"); it != j.end() && it->is_array())
    for (const auto& pair : *it) {
      if (!pair.is_object() || !pair.contains("key") || !pair["key"].is_string()) continue;
      std::string key = pair["key"].get<std::string>();
      if (r->mats.count(key)) key = std::to_string(counter++);
      r->mats[key] = std::make_shared<const std::string>(pair.value("value", ""));
      // The colour is stored under the key as it stands after any renaming. If "frame" is listed
      // twice, the first entry keeps "frame" and its colour, while the second entry's colour goes
      // under its number. A colour that does not parse leaves no entry.
      if (auto c = pair.find("color"); c != pair.end() && c->is_string())
        if (auto colour = Util::TryGetColorFromString(c->get<std::string>())) r->colours[key] = *colour;
    }
  cache[address] = r;
  return r;
}

// False means that nothing was requested and `done` will not be called. After true, `done` can
// still receive null, for a failed load or for text that is not a JSON object. The check repeats
// LoadEquip's own so that its refusal path is not reached from here.
bool EquipResource::Load(const std::string& rid, std::function<void(std::shared_ptr<const EquipResource>)> done) {
  if (!AddressableManager::Instance() || !ServerImageHelper::IsPlainName(rid)) return false;
  LoadEquip(rid, [done](bool ok, const std::string& address, const std::string& text) {
    if (done) done(ok ? FromAsset(address, text) : nullptr);
  });
  return true;
}

// Records the equipment id at once but the resource id only when its load succeeds. An empty `r`
// with a filled `e` therefore changes just `eid`, and an `r` already worn or already on its way
// starts no second load.
void AccessoryChanger::SetGear(const std::string& e, const std::string& r) {
  if (e.empty() && r.empty()) return;
  eid = e;
  if (r.empty() || r == rid || r == pendingRid) return;
  pendingRid = r;
  // The callback captures `this`, which may be gone by the time the load ends. The handle must be
  // tested before any member is read, so `expired()` stands first in the condition.
  std::weak_ptr<GameObject> alive = gameObject()->Handle();
  LoadEquip(r, [this, alive, r](bool ok, const std::string& address, const std::string& text) {
    // A load that a newer request overtook is dropped.
    if (alive.expired() || pendingRid != r) return;
    // Cleared before the result is looked at; a failed id left pending would make SetGear turn
    // away later requests for it.
    pendingRid.clear();
    if (!ok) {
      // The part keeps its look; the same id may be asked for again.
      engine::Log::Warning("[Style] the ", type, " item ", r, " could not be loaded");
      return;
    }
    rid = r;
    if (!_SetResource(EquipResource::FromAsset(address, text)))
      engine::Log::Error("++++++ _SetResource rid = ", rid);
    // Run after either a helmet or a pair of glasses arrives, since the two loads can finish in
    // any order.
    CheckGlassHelmetOverlap();
  });
}

// Puts the resource's materials on the part and returns false when a key the part needs is
// missing. A null resource changes nothing and counts as success.
bool AccessoryChanger::_SetResource(std::shared_ptr<const EquipResource> r) {
  if (!r) return true;
  // A bicycle is checked in full before anything is assigned, so one lacking a frame or tyre
  // material leaves the part, its resource and its glow as they were.
  if (type == "bicycle")
    for (const char* key : {"frame", "tire_b", "tire_f"})
      if (!r->mats.count(key)) return false;
  resource = r;
  if (type == "bicycle") {
    // The bicycle's breathing glow on its frame and wheels.
    auto* glow = gameObject()->GetComponent<BikeEffectBreathing>();
    // The component is added once and reused on later bicycle changes. It is given this changer
    // rather than the resource.
    if (!glow) glow = gameObject()->AddComponent<BikeEffectBreathing>();
    glow->resource = this;
    glow->frameRenders = {"frame"};
    glow->WheelRenders = {"tire_b", "tire_f"};
  }
  if (singleSkin) {
    // One renderer: only the listed slots change (a slot beyond the renderer's is skipped).
    auto& slots = singleSkin->sharedMaterials;
    // The slot list and key list run in parallel and the shorter one ends the loop. For the jersey
    // set up in Attach there is one pair: kJerseySlot takes the material under "main".
    for (size_t i = 0; i < singleSkinIds.size() && i < singleSkinMatKeys.size(); ++i) {
      auto it = r->mats.find(singleSkinMatKeys[i]);
      if (it == r->mats.end()) return false;
      const int slot = singleSkinIds[i];
      if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        engine::Log::Warning("[Equip] ", type, ": material slot ", slot, " is not on the part");
        continue;
      }
      slots[static_cast<size_t>(slot)] = it->second;
    }
  } else {
    // A part without authored renders takes the resource's keys.
    if (renders.empty())
      for (const auto& [key, mat] : r->mats) renders[key] = nullptr;
    // Once filled, the part's key set stays fixed. If the first item brought "a" and "b", a later
    // one with "a", "b" and "c" has "c" ignored, and one with only "a" returns false.
    for (auto& [key, mat] : renders) {
      auto it = r->mats.find(key);
      if (it == r->mats.end()) return false;  // renders before it keep the new materials
      mat = it->second;
    }
  }
  // An item that names no animation leaves the previous one in place.
  if (!r->animation.empty()) animation = r->animation;
  // Tests the type written in the resource, not the changer's own, so `hideGlass` changes only
  // with a resource that calls itself a helmet.
  if (r->type == "helmet") hideGlass = r->hideGlass;
  return true;
}

// Needs `style`, which InitAccessoryDict sets; before that it does nothing. The glasses'
// visibility is worked out afresh from the current helmet, so changing to one that does not hide
// them brings them back.
void AccessoryChanger::CheckGlassHelmetOverlap() {
  if (!style) return;
  AccessoryChanger* helmet = style->GetAccessory("helmet");
  AccessoryChanger* glasses = style->GetAccessory("glasses");
  if (helmet && glasses) glasses->glassesShown = !helmet->hideGlass;
}

// `bike` must not be null here; the overload below accepts a null bike, and later uses of
// `selfBike` test for it.
MBikeStyle* MBikeStyle::Attach(MBike* bike) { return Attach(bike->gameObject(), bike, bike->userInfo.sex); }

// Safe to call again for the same owner: the existing style is returned untouched, and `bike` and
// `sex` are then ignored. A sex of 1 selects the male model and materials, any other value the
// female ones.
MBikeStyle* MBikeStyle::Attach(GameObject* owner, MBike* bike, int sex) {
  if (auto* s = owner->GetComponent<MBikeStyle>()) return s;
  // Every rider come near is dressed so: the names and lists below are made once and copied.
  static const std::string kNormalModel = "NormalModel";
  static const std::string kSkinModels[2] = {"F_MODEL+SKIN", "M_MODEL+SKIN"};
  static const std::string kTypeNames[] = {kTypes[0], kTypes[1], kTypes[2], kTypes[3]};
  static const std::vector<int> kJerseySlots = {kJerseySlot};
  static const std::vector<std::string> kJerseyKeys = {"main"};
  static const std::vector<float> kLodDistances = {20, 60, 120};
  static const std::vector<std::string> kLodMeshes = {"LOD0", "LOD1", "LOD2", "LOD3"};
  auto* style = owner->AddComponent<MBikeStyle>();
  style->selfBike = bike;
  auto normal = GameObject::Create(kNormalModel, owner);
  style->normalBikeModel = normal.get();
  GameObject::Create(kSkinModels[sex == 1 ? 1 : 0], normal.get());
  // Must exist before the changers are made, because the jersey changer shares this renderer.
  style->bodySkin = std::make_shared<AccessoryChanger::SkinnedRenderer>();
  // The body's first materials, made once for each model and shared (a slot changes by taking
  // another material, never by changing one).
  static const std::vector<std::shared_ptr<const std::string>> kBodyMaterials[2] = {
      {std::make_shared<const std::string>("F_skin"), std::make_shared<const std::string>("F_jersey"),
       std::make_shared<const std::string>("F_shorts")},
      {std::make_shared<const std::string>("M_skin"), std::make_shared<const std::string>("M_jersey"),
       std::make_shared<const std::string>("M_shorts")}};
  // The list is copied, so a rider changing a slot leaves the other riders' lists alone although
  // the materials themselves are shared.
  style->bodySkin->sharedMaterials = kBodyMaterials[sex == 1 ? 1 : 0];
  static const std::string kChangerNames[] = {"bicycleChanger", "helmetChanger", "glassesChanger", "jerseysChanger"};
  for (size_t i = 0; i < std::size(kTypes); ++i) {
    auto* c = GameObject::Create(kChangerNames[i], normal.get())->AddComponent<AccessoryChanger>();
    c->type = kTypeNames[i];
    if (c->type == "jerseys") {
      // The jersey is drawn by the body's renderer: only its jersey slot changes.
      c->singleSkin = style->bodySkin;
      c->singleSkinIds = kJerseySlots;
      c->singleSkinMatKeys = kJerseyKeys;
    }
  }
  style->lodSwitcherHuman = normal->AddComponent<DistanceLodSwitcher>();
  // Three distances go with four meshes. SetupLOD later replaces the first distance, 20, with 30.
  style->lodSwitcherHuman->distances = kLodDistances;
  style->lodSwitcherHuman->lodMeshes = kLodMeshes;
  return style;
}

// Fills the type map on first need and then leaves it alone. SetupLOD stands before the early
// return, so it runs on every call, including each GetAccessory, and has to tolerate being
// repeated.
void MBikeStyle::InitAccessoryDict() {
  SetupLOD();
  if (!currentBikeChanger.empty() || !normalBikeModel) return;
  for (AccessoryChanger* c : normalBikeModel->GetComponentsInChildren<AccessoryChanger>(true)) {
    currentBikeChanger[c->type] = c;
    c->selfBike = selfBike;
    c->style = this;
  }
}

AccessoryChanger* MBikeStyle::GetAccessory(const std::string& type) {
  InitAccessoryDict();
  auto it = currentBikeChanger.find(type);
  return it == currentBikeChanger.end() ? nullptr : it->second;
}

// Being const, it does not build the type map: there is no colour until InitAccessoryDict has run
// and a bicycle resource with a "frame" colour has been applied.
std::optional<engine::Color> MBikeStyle::FrameColour() const {
  auto it = currentBikeChanger.find("bicycle");
  if (it == currentBikeChanger.end() || !it->second || !it->second->resource) return std::nullopt;
  const auto& colours = it->second->resource->colours;
  auto c = colours.find("frame");
  return c == colours.end() ? std::nullopt : std::optional<engine::Color>(c->second);
}

// All four entries are gathered before any is applied, so a record lacking one type changes
// nothing instead of dressing the rider by halves.
void MBikeStyle::ChangeSingleEquip(const sync_messages::UserInfo& u) {
  const sync_messages::UserEquipmentInfo* items[4] = {};
  for (int i = 0; i < 4; ++i) {
    auto it = u.equipmentDict.find(kTypes[i]);
    if (it == u.equipmentDict.end()) {
      engine::Log::Warning("equipment--error-->", "no ", kTypes[i], " entry for rider ", u.id);
      return;  // the bike keeps what it wore
    }
    items[i] = &it->second;
  }
  ChangeSingleEquip(items[0]->eid, items[1]->eid, items[2]->eid, items[3]->eid, items[0]->rid, items[1]->rid,
                    items[2]->rid, items[3]->rid);
}

void MBikeStyle::ChangeSingleEquip(const std::string& fe, const std::string& he, const std::string& ge,
                                   const std::string& ce, const std::string& fr, const std::string& hr,
                                   const std::string& gr, const std::string& cr) {
  // Returns to the normal model first, because the four items are worn on it and an outfit would
  // stand in its place. Items whose ids are unchanged are not loaded again, as SetGear filters
  // them.
  if (normalBikeModel) normalBikeModel->SetActive(true);
  RemoveOutfit();
  InitAccessoryDict();
  const std::pair<std::string, std::string> ids[4] = {{fe, fr}, {he, hr}, {ge, gr}, {ce, cr}};
  for (int i = 0; i < 4; ++i)
    if (AccessoryChanger* c = GetAccessory(kTypes[i])) c->SetGear(ids[i].first, ids[i].second);
}

void MBikeStyle::ChangeSingleEquip(const std::string& eid, const std::string& rid, const std::string& type) {
  // Outfits have no changer; they go through ChangeFashionEquip.
  if (type == "dress") return;
  ChangeGear(eid, rid, type);
}

void MBikeStyle::ChangeGear(const std::string& eid, const std::string& rid, const std::string& type) {
  if (AccessoryChanger* c = GetAccessory(type)) c->SetGear(eid, rid);
}

// Takes both models out of the visibility rule and puts back the one in use, so repeated calls
// leave a single entry for the two. Other children in the list are kept. Call it after
// `dressBikeModel` has changed.
void MBikeStyle::TrackShownModel() {
  auto* rule = gameObject()->GetComponent<DistanceBasedVisibility>();
  if (!rule) return;
  // Only the model shown: the rule would otherwise show a hidden normal model beside the outfit.
  std::erase_if(rule->visibleChilds,
                [this](GameObject* g) { return !g || g == normalBikeModel || g == dressBikeModel; });
  if (GameObject* shown = dressBikeModel ? dressBikeModel : normalBikeModel) rule->visibleChilds.push_back(shown);
}

// Leaves the normal model's visibility to the caller: ShowOutfit hides it next, while the paths
// that take an outfit off show it. With no outfit on, it only resets the effect state.
void MBikeStyle::RemoveOutfit() {
  // The rule must not keep the outfit about to go.
  if (auto* rule = gameObject()->GetComponent<DistanceBasedVisibility>(); rule && dressBikeModel)
    std::erase(rule->visibleChilds, dressBikeModel);
  // The handle can still lock on an object already marked destroyed, hence the second test before
  // destroying it.
  if (auto go = dressHandle_.lock(); go && !go->destroyed()) GameObject::Destroy(go.get());
  dressHandle_.reset();
  dressBikeModel = nullptr;
  SetEffectPlayer(false);
  effectPlaying = false;
}

void MBikeStyle::ShowOutfit(std::shared_ptr<GameObject> model) {
  // Has to come first: it clears `dressBikeModel`, the handle and the effect player, which are set
  // for the new model below.
  RemoveOutfit();
  if (normalBikeModel) {
    model->SetParent(normalBikeModel->parent());
    model->transform().SetLocalPosition(normalBikeModel->transform().localPosition());
    normalBikeModel->SetActive(false);
  }
  dressBikeModel = model.get();
  dressHandle_ = model->Handle();
  SetEffectPlayer(true);
}

void MBikeStyle::ChangeFashionEquip(const std::string&, const std::string& rid, bool visible) {
  if (!visible) {
    // Clearing the wanted id also cancels a load still under way: its callback finds a different
    // id and returns, so the outfit does not reappear after being taken off.
    wantedOutfit_.clear();
    RemoveOutfit();
    if (normalBikeModel) normalBikeModel->SetActive(true);
    TrackShownModel();
    return;
  }
  wantedOutfit_ = rid;
  std::weak_ptr<GameObject> alive = gameObject()->Handle();
  LoadEquip(rid, [this, alive, rid](bool ok, const std::string& address, const std::string& text) {
    if (alive.expired() || wantedOutfit_ != rid) return;
    if (!ok) {
      // The rider keeps the normal model rather than being shown with nothing.
      ++loadsFailed;
      engine::Log::Warning("[Style] the outfit ", rid, " could not be loaded; the normal model stays");
      return;
    }
    ShowOutfit(GameObject::Create("Dress_" + rid, gameObject()));
    TrackShownModel();
    // The outfit is already on show here, so a description that cannot be read costs only the
    // bike's outfit flags, which then keep their values.
    if (auto r = EquipResource::FromAsset(address, text); r && selfBike) {
      selfBike->hasOutfitBikeModel = true;
      selfBike->outfitUsesMultipleOffset = r->useMultipleOffset;
    }
    if (onOutfitShown) onOutfitShown(dressBikeModel, text);
    // The new model starts with its effect off, so UpdateEquipEffect calls the player only if the
    // rider's record asks for the effect.
    effectPlaying = false;
    UpdateEquipEffect();
  });
}

void MBikeStyle::ChangeFashionEquip(const sync_messages::UserInfo& u, bool visible) {
  ChangeFashionEquip(u.dressInfo.eid, u.dressInfo.rid, visible);
}

void MBikeStyle::ChangeFashionEquip(const sync_messages::UserInfo& u) {
  if (u.dressInfo.rid.empty()) return;  // no outfit record
  ChangeFashionEquip(u.dressInfo.eid, u.dressInfo.rid, u.dressInfo.visible);
}

// Uses the hiding path, which also drops an outfit still loading. A rider without an outfit record
// is left alone.
void MBikeStyle::RemoveDress(const sync_messages::UserInfo& u) {
  if (u.dressInfo.rid.empty()) return;
  ChangeFashionEquip(u.dressInfo.eid, u.dressInfo.rid, false);
}

void MBikeStyle::SwitchToVirtualCharacter(const std::string&) {
  isVirtual = true;
  if (auto model = virtualPlayer.lock()) engine::GameObject::Destroy(model.get());
  virtualPlayer.reset();
  if (normalBikeModel) normalBikeModel->SetActive(false);
}

// The virtual model is only hidden here; the next switch to a virtual character destroys it.
void MBikeStyle::SwitchToRealCharacter() {
  isVirtual = false;
  if (auto model = virtualPlayer.lock()) model->SetActive(false);
  if (normalBikeModel) normalBikeModel->SetActive(true);
}

void MBikeStyle::ChangeHeadCar() {
  if (normalBikeModel) normalBikeModel->SetActive(false);
  auto car = Resources::Instantiate(kHeadCar, gameObject());
  if (!car) {
    engine::Log::Warning("[Style] no lead car model ", kHeadCar);
    return;
  }
  // The old outfit goes only once the car exists. The car then takes over the outfit's pointer and
  // handle, so a later RemoveOutfit destroys it like any outfit.
  if (auto old = dressHandle_.lock(); old && !old->destroyed()) GameObject::Destroy(old.get());
  if (normalBikeModel) car->transform().SetLocalPosition(normalBikeModel->transform().localPosition());
  dressBikeModel = car.get();
  dressHandle_ = car->Handle();
}

// Uses `skin` as an index into the head and body lists for the sex, and both must contain it: with
// 6 heads and 5 bodies, skin 5 is refused. The outputs are written only on success.
bool SkinMaterials(int skin, int sex, std::string* head, std::string* body) {
  CommonDataManager* common = CommonDataManager::Instance;
  // Negative values must be turned away before the cast below, which would make them huge unsigned
  // indexes.
  if (!common || skin < 0) return false;
  const auto& heads = sex == 1 ? common->maleMaterialHeadList : common->femaleMaterialHeadList;
  const auto& bodies = sex == 1 ? common->maleMaterialBodyList : common->femaleMaterialBodyList;
  auto i = static_cast<size_t>(skin);
  if (i >= heads.size() || i >= bodies.size()) return false;
  *head = heads[i];
  *body = bodies[i];
  return true;
}

void MBikeStyle::ChangeSkin(int skin, int sex) {
  std::string head, body;
  if (!SkinMaterials(skin, sex, &head, &body)) {
    // Every rider of a crowd may come here as it comes within reach: the line is put together
    // without a stream (the same text as Warning's), and only when someone takes it.
    if (engine::LogWanted(engine::LogLevel::Warning))
      engine::Log::Write(engine::LogLevel::Warning, "[Style] skin " + std::to_string(skin) + " of sex " +
                                                        std::to_string(sex) + " is outside the material lists");
    return;
  }
  headMaterial = head;
  bodyMaterial = body;
}

// Puts a merged body in place of the separate one, looking for the male model first and then the
// female. With neither present, `merged` is destroyed.
void MBikeStyle::ChangeToMergeMesh(std::shared_ptr<GameObject> merged) {
  if (!normalBikeModel || !merged) return;
  GameObject* old = normalBikeModel->Find("M_MODEL+SKIN");
  if (!old) old = normalBikeModel->Find("F_MODEL+SKIN");
  if (!old) {
    GameObject::Destroy(merged.get());
    return;
  }
  // The parent and world pose are read from the old body, so it can be destroyed only after these
  // lines.
  merged->SetParent(old->parent());
  merged->transform().SetPosition(old->transform().Position());
  merged->transform().SetRotation(old->transform().Rotation());
  GameObject::DestroyImmediate(old);
}

// The `mode` and `memoryMB` hooks win over the game controller and system settings when set.
// Without a hook or a controller the mode is None, and no level is fixed.
void MBikeStyle::SetupLOD(bool) {
  if (!lodSwitcherHuman) return;
  // The memory is asked for only in the modes it matters in (a look-up of the settings).
  MatchType m = mode ? mode() : GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
  if ((m == MatchType::TeamWorkout || m == MatchType::DateRidingWorkout) &&
      (memoryMB ? memoryMB() : engine::QualitySettings::SystemMemorySize()) <= kLodMemoryMB)
    lodSwitcherHuman->SetFixedLOD(2);
  // Written on each call, so a first distance set elsewhere lasts only until the next accessory
  // look-up.
  if (!lodSwitcherHuman->distances.empty()) lodSwitcherHuman->distances[0] = 30;
}

// Acts only on a change: with `effectPlaying` false and the record asking for play, the player is
// called once, and further calls do nothing until the record changes or the outfit is replaced.
void MBikeStyle::UpdateEquipEffect() {
  if (!hasEffectPlayer_ || !selfBike || !dressBikeModel) return;
  bool play = selfBike->userInfo.dressInfo.effectPlay;
  if (play == effectPlaying) return;
  effectPlaying = play;
  if (playOutfitEffect) playOutfitEffect(dressBikeModel, play);
}

}  // namespace quorin
