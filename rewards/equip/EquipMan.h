// The equipment store: the signed-in rider's catalogue by kind with the owned counts, the
// catalogue items by eid, the boot configuration's local tables whose small indexes carry
// every rider's worn equipment in the real-time rider state, and the kind of the detail view
// on show. The catalogue replies land in `SocialApi::socialData`; the store reads them there
// (one copy) and owns the local tables.
//
//   EquipMan::Install();                                     // slot 8, before the root is made
//   EquipMan::Instance()->ParseLocalEquip("bicycle", boot["equipment"]["bicycle"]);
//   EquipMan::Instance()->SetEquipment("bicycle", 3, rider);  // the code's index onto a rider
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/UtilCallbacks.h"
#include "net/api/records/BootConfig.h"
#include "net/api/records/SocialRecords.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "shell/ManagerSlots.h"
#include "shell/UserInfo.h"

namespace quorin {

class EquipMan : public RootManager {
 public:
  static constexpr int kSlot = 8;
  static constexpr const char* BIKETYPE = "bicycle";
  static constexpr const char* CLOTH = "jerseys";
  static constexpr const char* HELMET = "helmet";
  static constexpr const char* GLASS = "glasses";
  static constexpr const char* DRESS = "dress";

  // kind key → items in reply order; kind key → owned count; items by eid in reply order.
  std::map<std::string, std::vector<api::EquipInfo>>& equipDic;
  std::map<std::string, int>& acquiredEquip;
  api::EquipTable& equipEidNameDic;
  // kind key → local entries in configuration order (never cleared: a second configuration
  // appends again and lookups take the first match).
  std::map<std::string, std::vector<api::LocalEquip>> localEquipDict;
  api::EquipType curPageType = api::EquipType::bicycle;

  EquipMan();
  // Installs the store's factory in its slot.
  static void Install();
  // The root's store, or nullptr.
  static EquipMan* Instance();

  // The catalogue by kind with the owned counts, then `success`; "" or the reader's error (the
  // lists are then unchanged and `success` does not run).
  std::string PraseEquipData(const nlohmann::json& data, Util::NoneParamFunction success = {});
  // The items by eid, then `success`; "" or the reader's error.
  std::string ParseEquipToEidAndNameDic(const nlohmann::json& data, Util::NoneParamFunction success = {});
  // Appends the local entries of a kind; "" or the reader's error (entries before it stay).
  std::string ParseLocalEquip(const std::string& type, const nlohmann::json& list);
  // Appends already read entries (the boot configuration's record).
  void AddLocalEquip(const std::string& type, const std::vector<api::LocalEquip>& entries);
  // The first owned item of the kind valid at `nowMs` (server time), or nullptr.
  const api::EquipInfo* GetEquipInfoByEquipType(const std::string& type, int64_t nowMs) const;
  // Puts the local entry `index` (low 32 bits compared) of the kind on `rider`; an unknown
  // kind or index changes nothing.
  void SetEquipment(const std::string& type, uint64_t index, sync_messages::UserInfo& rider) const;
  // The first local entry of the kind with that index / eid, or nullptr.
  const api::LocalEquip* FindLocal(const std::string& type, int64_t index) const;
  const api::LocalEquip* FindLocalByEid(const std::string& type, const std::string& eid) const;
  // The tables in the real-time codec's form (local index by eid, first entries first).
  const proto::LocalEquipCatalogue& CodeTable() const { return codeTable_; }

 private:
  proto::LocalEquipCatalogue codeTable_;
  // Per kind: its table and, for each 10-bit index, the position of its first entry (-1 none).
  struct KindIndex {
    const std::vector<api::LocalEquip>* table = nullptr;
    std::vector<int32_t> first = std::vector<int32_t>(1024, -1);
  };
  std::map<std::string, KindIndex, std::less<>> firstByIndex_;
};

// The helpers between catalogue items, local entries and the worn records.
namespace EquipUtil {
sync_messages::UserEquipmentInfo GetEquipInfo(const std::string& rid, const std::string& eid, float weight,
                                              float posture, float aerodynamic, float addition);
sync_messages::UserEquipmentInfo GetEquipInfo(const api::EquipInfo& item);
// `visible` from the signed-in rider's current dress; no effect.
sync_messages::UserDressInfo GetFashionInfo(const api::EquipInfo& item);
sync_messages::UserDressInfo GetFashionInfo(const api::LocalEquip& entry, bool visible, bool effectPlay,
                                            float addition);
// The eid the signed-in rider wears for the kind ("" when none).
std::string GetUserCurEid(api::EquipType type);
// The kind of a kind key; false for another text.
bool TypeFromName(const std::string& name, api::EquipType* out);
}  // namespace EquipUtil

}  // namespace quorin
