/*
 * Feeds the equipment store from parsed replies and puts local entries on riders. The catalogue
 * parsers write into the shared social data, which the store sees through references.
 * `AddLocalEquip` is the one place here that fills the local tables, and it keeps three structures
 * in step: the entries, the codec's table and the first position per index. `SetEquipment` goes
 * through `FindLocal` to that index and copies the entry found into the rider's record. The
 * helpers at the end build worn records and map kinds to their names.
 */
#include "rewards/equip/EquipMan.h"

#include "engine/Log.h"
#include "net/api/SocialApi.h"
#include "shell/GameController.h"
#include "shell/RootManagers.h"

namespace quorin {

// Binds to the members of the static record, so assigning a whole new value to `socialData` leaves
// these references valid and showing the new content.
EquipMan::EquipMan()
    : equipDic(SocialApi::socialData.equipCatalogue.equipDic),
      acquiredEquip(SocialApi::socialData.equipCatalogue.acquiredEquip),
      equipEidNameDic(SocialApi::socialData.equipTable) {}

void EquipMan::Install() {
  ManagerSlots::Install(kSlot, "equipMan", [] { return std::make_unique<EquipMan>(); });
}

EquipMan* EquipMan::Instance() {
  return CurrentRootManager<EquipMan>();
}

std::string EquipMan::PraseEquipData(const nlohmann::json& data, Util::NoneParamFunction success) {
  engine::Log::Info("[Equip] catalogue ", data.dump());
  if (auto err = api::ParseEquipCatalogue(data, SocialApi::socialData.equipCatalogue); !err.empty()) {
    engine::Log::Warning("[Equip] ", err);
    return err;
  }
  // Runs after the records are written, so the callback already sees the new lists through
  // `equipDic`. An empty callback is allowed.
  if (success) success();
  return "";
}

std::string EquipMan::ParseEquipToEidAndNameDic(const nlohmann::json& data, Util::NoneParamFunction success) {
  if (auto err = api::ParseEquipTable(data, equipEidNameDic); !err.empty()) {
    engine::Log::Warning("[Equip] ", err);
    return err;
  }
  if (success) success();
  return "";
}

std::string EquipMan::ParseLocalEquip(const std::string& type, const nlohmann::json& list) {
  std::vector<api::LocalEquip> entries;
  std::string err = api::ParseLocalEquip(type, list, entries);
  // Added before the error is looked at, so the entries read ahead of a bad one remain usable.
  AddLocalEquip(type, entries);
  if (!err.empty()) engine::Log::Warning("[Equip] ", err);
  return err;
}

// With two entries in the table, a new one with index 7 is noted as position 2 and then appended,
// so the position must be taken before the push. A second entry with index 7 is still stored but
// leaves position 2 in force.
void EquipMan::AddLocalEquip(const std::string& type, const std::vector<api::LocalEquip>& entries) {
  auto& table = localEquipDict[type];
  auto& code = codeTable_[type];
  auto& index = firstByIndex_[type];
  // Map nodes do not move, so this pointer outlasts later kinds. The index keeps positions rather
  // than entry pointers because the vector may reallocate as it grows.
  index.table = &table;
  for (const auto& e : entries) {
    // A later entry of the same index never wins.
    if (e.idx >= 0 && e.idx < 1024 && index.first[static_cast<size_t>(e.idx)] < 0)
      index.first[static_cast<size_t>(e.idx)] = static_cast<int32_t>(table.size());
    table.push_back(e);
    code.push_back(proto::LocalEquip{e.eid, static_cast<int32_t>(e.idx)});
  }
}

const api::EquipInfo* EquipMan::GetEquipInfoByEquipType(const std::string& type, int64_t nowMs) const {
  return equipEidNameDic.GetEquipInfoByEquipType(type, nowMs);
}

// The pointer returned goes into the kind's vector, so it must not be kept across another
// `AddLocalEquip` for that kind.
const api::LocalEquip* EquipMan::FindLocal(const std::string& type, int64_t index) const {
  auto kind = firstByIndex_.find(type);
  if (kind == firstByIndex_.end()) return nullptr;
  // Indexes 0 to 1023 are answered from the position list, where -1 means none. Others, such as
  // 1024 or a negative one, were never noted there and need the scan below, which also stops at
  // the first match.
  if (index >= 0 && index < 1024) {
    int32_t at = kind->second.first[static_cast<size_t>(index)];
    return at < 0 ? nullptr : &(*kind->second.table)[static_cast<size_t>(at)];
  }
  for (const auto& e : *kind->second.table)
    if (e.idx == index) return &e;
  return nullptr;
}

const api::LocalEquip* EquipMan::FindLocalByEid(const std::string& type, const std::string& eid) const {
  auto it = localEquipDict.find(type);
  if (it == localEquipDict.end()) return nullptr;
  for (const auto& e : it->second)
    if (e.eid == eid) return &e;
  return nullptr;
}

void EquipMan::SetEquipment(const std::string& type, uint64_t index, sync_messages::UserInfo& rider) const {
  // Keeps the low 32 bits and reads them as signed: 4294967299 (2^32 + 3) finds entry 3, and
  // 4294967295 looks for -1.
  const api::LocalEquip* e = FindLocal(type, static_cast<int32_t>(static_cast<uint32_t>(index)));
  if (!e) return;
  // The records are written in place: riders' states repeat the same code many times a second.
  if (type == DRESS) {
    // The texts are assigned only when they differ, which spares copying them for an unchanged
    // code. `effectPlay` is left as it was.
    auto& d = rider.dressInfo;
    if (d.eid != e->eid) d.eid = e->eid;
    if (d.rid != e->rid) d.rid = e->rid;
    d.visible = true;
    d.weight = e->weight;
    d.posture = e->posture;
    d.aerodynamic = e->aerodynamic;
    d.addition = 0;
    return;
  }
  // The check comes before the map access because `[]` creates a missing record; a local table of
  // another kind thus adds nothing to the rider.
  if (type == BIKETYPE || type == GLASS || type == HELMET || type == CLOTH) {
    auto& u = rider.equipmentDict[type];
    if (u.eid != e->eid) u.eid = e->eid;
    if (u.rid != e->rid) u.rid = e->rid;
    u.weight = e->weight;
    u.posture = e->posture;
    u.aerodynamic = e->aerodynamic;
    u.addition = 0;
  }
}

namespace EquipUtil {

sync_messages::UserEquipmentInfo GetEquipInfo(const std::string& rid, const std::string& eid, float weight,
                                              float posture, float aerodynamic, float addition) {
  sync_messages::UserEquipmentInfo u;
  u.rid = rid;
  u.eid = eid;
  u.weight = weight;
  u.posture = posture;
  u.aerodynamic = aerodynamic;
  u.addition = addition;
  return u;
}

sync_messages::UserEquipmentInfo GetEquipInfo(const api::EquipInfo& item) { return api::ToUserEquipment(item); }

sync_messages::UserDressInfo GetFashionInfo(const api::EquipInfo& item) {
  sync_messages::UserDressInfo d;
  d.rid = item.rid;
  d.eid = item.eid;
  // An item without attributes gets the default ones, so the three values are still set.
  api::EquipAttribute a = item.attribute.value_or(api::EquipAttribute{});
  d.weight = a.weight;
  d.posture = a.posture;
  d.aerodynamic = a.aerodynamic;
  d.addition = item.addition;
  // Visibility belongs to the rider and not to the item, so it is carried over from the dress worn
  // now; without a controller the record's default stays.
  if (GameController::manager) d.visible = GameController::manager->userInfo.dressInfo.visible;
  return d;
}

sync_messages::UserDressInfo GetFashionInfo(const api::LocalEquip& entry, bool visible, bool effectPlay,
                                            float addition) {
  sync_messages::UserDressInfo d;
  d.rid = entry.rid;
  d.eid = entry.eid;
  d.weight = entry.weight;
  d.posture = entry.posture;
  d.aerodynamic = entry.aerodynamic;
  d.visible = visible;
  d.effectPlay = effectPlay;
  d.addition = addition;
  return d;
}

// The dress has its own record, while the other kinds are looked up in the dictionary by their
// name. No controller and no entry both give an empty text.
std::string GetUserCurEid(api::EquipType type) {
  if (!GameController::manager) return "";
  const auto& u = GameController::manager->userInfo;
  if (type == api::EquipType::dress) return u.dressInfo.eid;
  auto it = u.equipmentDict.find(std::string(api::EquipTypeName(type)));
  return it == u.equipmentDict.end() ? "" : it->second.eid;
}

// Tries the values from 0 to `dress`, so it relies on `dress` being the last kind and on the
// values having no gaps. `out` may be null for a mere test and is untouched when nothing matches.
bool TypeFromName(const std::string& name, api::EquipType* out) {
  for (int v = 0; v <= static_cast<int>(api::EquipType::dress); ++v) {
    auto t = static_cast<api::EquipType>(v);
    if (api::EquipTypeName(t) == name) {
      if (out) *out = t;
      return true;
    }
  }
  return false;
}

}  // namespace EquipUtil
}  // namespace quorin
