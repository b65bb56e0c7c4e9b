#include "ride/hud/scene/MBikeStyle.h"

#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "ride/bike/MBike.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/assets/AddressableManager.h"
#include "shell/services/PersistentHolders.h"

namespace quorin {

using engine::GameObject;

namespace {
const char* kTypes[] = {"bicycle", "helmet", "glasses", "jerseys"};

void LoadEquip(const std::string& rid, std::function<void(bool ok)> done) {
  AddressableManager* am = AddressableManager::Instance();
  if (!am) {
    done(false);
    return;
  }
  am->GetEquipResource(rid, [done](AddressableManager::AssetHandle h) {
    done(h.Succeeded() && h.Result());
  });
}
}  // namespace

void AccessoryChanger::SetGear(const std::string& e, const std::string& r) {
  if (e.empty() || r.empty() || r == rid || r == pendingRid) return;
  pendingRid = r;
  std::weak_ptr<GameObject> alive = gameObject()->Handle();
  LoadEquip(r, [this, alive, e, r](bool ok) {
    if (alive.expired() || pendingRid != r) return;
    pendingRid.clear();
    if (!ok) {
      engine::Log::Warning("[Style] the ", type, " item ", r, " could not be loaded");
      return;
    }
    eid = e;
    rid = r;
  });
}

MBikeStyle* MBikeStyle::Attach(MBike* bike) { return Attach(bike->gameObject(), bike, bike->userInfo.sex); }

MBikeStyle* MBikeStyle::Attach(GameObject* owner, MBike* bike, int sex) {
  if (auto* s = owner->GetComponent<MBikeStyle>()) return s;
  auto* style = owner->AddComponent<MBikeStyle>();
  style->selfBike = bike;
  auto normal = GameObject::Create("NormalModel", owner);
  style->normalBikeModel = normal.get();
  GameObject::Create(sex == 1 ? "M_MODEL+SKIN" : "F_MODEL+SKIN", normal.get());
  for (const char* t : kTypes) {
    auto* c = GameObject::Create(std::string(t) + "Changer", normal.get())->AddComponent<AccessoryChanger>();
    c->type = t;
  }
  style->lodSwitcherHuman = normal->AddComponent<DistanceLodSwitcher>();
  style->lodSwitcherHuman->distances = {20, 60, 120};
  style->lodSwitcherHuman->lodMeshes = {"LOD0", "LOD1", "LOD2", "LOD3"};
  return style;
}

void MBikeStyle::InitAccessoryDict() {
  SetupLOD();
  if (!currentBikeChanger.empty() || !normalBikeModel) return;
  for (AccessoryChanger* c : normalBikeModel->GetComponentsInChildren<AccessoryChanger>(true)) {
    currentBikeChanger[c->type] = c;
    c->selfBike = selfBike;
  }
}

AccessoryChanger* MBikeStyle::GetAccessory(const std::string& type) {
  InitAccessoryDict();
  auto it = currentBikeChanger.find(type);
  return it == currentBikeChanger.end() ? nullptr : it->second;
}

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
  if (normalBikeModel) normalBikeModel->SetActive(true);
  RemoveOutfit();
  InitAccessoryDict();
  const std::pair<std::string, std::string> ids[4] = {{fe, fr}, {he, hr}, {ge, gr}, {ce, cr}};
  for (int i = 0; i < 4; ++i)
    if (AccessoryChanger* c = GetAccessory(kTypes[i])) c->SetGear(ids[i].first, ids[i].second);
}

void MBikeStyle::ChangeSingleEquip(const std::string& eid, const std::string& rid, const std::string& type) {
  if (type == "dress") return;
  ChangeGear(eid, rid, type);
}

void MBikeStyle::ChangeGear(const std::string& eid, const std::string& rid, const std::string& type) {
  if (AccessoryChanger* c = GetAccessory(type)) c->SetGear(eid, rid);
}

void MBikeStyle::RemoveOutfit() {
  if (auto go = dressHandle_.lock(); go && !go->destroyed()) GameObject::Destroy(go.get());
  dressHandle_.reset();
  dressBikeModel = nullptr;
  hasEffectPlayer = false;
  effectPlaying = false;
}

void MBikeStyle::ShowOutfit(std::shared_ptr<GameObject> model) {
  RemoveOutfit();
  if (normalBikeModel) {
    model->SetParent(normalBikeModel->parent());
    model->transform().localPosition = normalBikeModel->transform().localPosition;
    normalBikeModel->SetActive(false);
  }
  dressBikeModel = model.get();
  dressHandle_ = model->Handle();
  hasEffectPlayer = true;
}

void MBikeStyle::ChangeFashionEquip(const std::string&, const std::string& rid, bool visible) {
  if (!visible) {
    wantedOutfit_.clear();
    RemoveOutfit();
    if (normalBikeModel) normalBikeModel->SetActive(true);
    return;
  }
  wantedOutfit_ = rid;
  std::weak_ptr<GameObject> alive = gameObject()->Handle();
  LoadEquip(rid, [this, alive, rid](bool ok) {
    if (alive.expired() || wantedOutfit_ != rid) return;
    if (!ok) {
      // The rider keeps the normal model rather than being shown with nothing.
      ++loadsFailed;
      engine::Log::Warning("[Style] the outfit ", rid, " could not be loaded; the normal model stays");
      return;
    }
    ShowOutfit(GameObject::Create("Dress_" + rid, gameObject()));
  });
}

void MBikeStyle::ChangeFashionEquip(const sync_messages::UserInfo& u, bool visible) {
  ChangeFashionEquip(u.dressInfo.eid, u.dressInfo.rid, visible);
}

void MBikeStyle::ChangeFashionEquip(const sync_messages::UserInfo& u) {
  if (u.dressInfo.rid.empty()) return;  // no outfit record
  ChangeFashionEquip(u.dressInfo.eid, u.dressInfo.rid, u.dressInfo.visible);
}

void MBikeStyle::RemoveDress(const sync_messages::UserInfo& u) {
  if (u.dressInfo.rid.empty()) return;
  ChangeFashionEquip(u.dressInfo.eid, u.dressInfo.rid, false);
}

void MBikeStyle::ChangeHeadCar() {
  if (normalBikeModel) normalBikeModel->SetActive(false);
  auto car = Resources::Instantiate(kHeadCar, gameObject());
  if (!car) {
    engine::Log::Warning("[Style] no lead car model ", kHeadCar);
    return;
  }
  if (auto old = dressHandle_.lock(); old && !old->destroyed()) GameObject::Destroy(old.get());
  if (normalBikeModel) car->transform().localPosition = normalBikeModel->transform().localPosition;
  dressBikeModel = car.get();
  dressHandle_ = car->Handle();
}

bool SkinMaterials(int skin, int sex, std::string* head, std::string* body) {
  CommonDataManager* common = CommonDataManager::Instance;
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
    engine::Log::Warning("[Style] skin ", skin, " of sex ", sex, " is outside the material lists");
    return;
  }
  headMaterial = head;
  bodyMaterial = body;
}

void MBikeStyle::ChangeToMergeMesh(std::shared_ptr<GameObject> merged) {
  if (!normalBikeModel || !merged) return;
  GameObject* old = normalBikeModel->Find("M_MODEL+SKIN");
  if (!old) old = normalBikeModel->Find("F_MODEL+SKIN");
  if (!old) {
    GameObject::Destroy(merged.get());
    return;
  }
  merged->SetParent(old->parent());
  merged->transform().SetPosition(old->transform().Position());
  merged->transform().SetRotation(old->transform().Rotation());
  GameObject::DestroyImmediate(old);
}

void MBikeStyle::SetupLOD(bool) {
  if (!lodSwitcherHuman) return;
  int mb = memoryMB ? memoryMB() : engine::QualitySettings::SystemMemorySize();
  MatchType m = mode ? mode() : GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
  if (mb <= kLodMemoryMB && (m == MatchType::TeamWorkout || m == MatchType::DateRidingWorkout))
    lodSwitcherHuman->SetFixedLOD(2);
  if (!lodSwitcherHuman->distances.empty()) lodSwitcherHuman->distances[0] = 30;
}

void MBikeStyle::UpdateEquipEffect() {
  if (!hasEffectPlayer || !selfBike) return;
  effectPlaying = selfBike->userInfo.dressInfo.effectPlay;
}

void NumberCardController::LoadNumberCard(const std::string& number) {
  AddressableManager* am = AddressableManager::Instance();
  auto h = am ? am->GetNumberCardResource(kCard) : AddressableManager::AssetHandle{};
  if (!am || !h.Succeeded() || !h.Result()) {
    engine::Log::Warning("[Style] no number card ", kCard);
    return;
  }
  text = number;
  auto go = GameObject::Create(kCard, gameObject());
  card = go.get();
  loaded = true;
}

}  // namespace quorin
