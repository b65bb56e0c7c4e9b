// Records of the social, reward and equipment replies: the avatar catalogue, the equipment
// catalogue by kind and the item table by id, medal lists and single medals, the medals a ride
// released, another rider's page, the follow and fan lists and the quick-play friend pages,
// with their readers. A reader returns "" or an error text and changes its output only when
// the whole reply was read.
//
//   api::EquipTable table;
//   if (auto err = api::ParseEquipTable(reply["data"], table); !err.empty()) Log(err);
//   const api::EquipInfo* bike = table.GetEquipInfoByEquipType("bicycle", serverNowMs);
//
// Any thread (plain values).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/UserInfo.h"

namespace quorin::api {

// Kinds of equipment; the name is the kind key of the replies and of the apply request.
enum class EquipType : int { bicycle = 0, jerseys = 1, helmet = 2, glasses = 3, dress = 4 };
// Kinds of medal rule; the name is sent as the release check's "type".
enum class MedalType : int {
  cal = 0,
  distance = 1,
  elevation = 2,
  heartbeat = 3,
  days = 4,
  champion_num = 5,
  workout_num = 6,
  match_num = 7,
  regiment_num = 8,
  device = 9,
  explore = 10,
};

// "bicycle" … "dress"; "" for a value outside the enum.
std::string_view EquipTypeName(EquipType type);
// "cal" … "explore"; "" for a value outside the enum.
std::string_view MedalTypeName(MedalType type);

// --- avatars ---------------------------------------------------------------------------------

struct AvatarRecord {
  std::string aid, name;
  bool isDefault = false;
  std::string unlockCondition;
  int64_t unlockAt = 0;
  bool isHas = false, isNew = false;
  std::string addr, hash;
};

// The avatar catalogue: entries in the order their ids were first listed.
struct AvatarCatalogue {
  std::string curAid;
  std::vector<AvatarRecord> avatars;
  // The entry of `aid`, or nullptr.
  const AvatarRecord* Find(const std::string& aid) const;
};

// Reads {"current_aid", "avatars": [...]} into `catalogue`: the current id is replaced, each
// avatar replaces the entry with its id in place or is appended.
std::string ParseAvatarList(const nlohmann::json& data, AvatarCatalogue& catalogue);

// --- equipment -------------------------------------------------------------------------------

struct EquipAttribute {
  float weight = 0, posture = 0, aerodynamic = 0;
};

struct EquipChallenge {
  std::string cid, type, lid, name, symbol;
};

// One item of the equipment catalogue.
struct EquipInfo {
  std::string type, eid, rid, name;
  std::string intro = " ", obtainStr = " ";
  int32_t season = 0;
  float addition = 0;
  int32_t state = 0;  // 1 owned, 0 locked
  int32_t level = 0;
  std::optional<EquipAttribute> attribute;
  std::optional<EquipChallenge> challenge;
  int64_t validity_start_at = 0, validity_end_at = 0;  // seconds since 1970; 0 = open
};

// The catalogue by kind with the number of owned items of each kind.
struct EquipCatalogue {
  std::map<std::string, std::vector<EquipInfo>> equipDic;
  std::map<std::string, int> acquiredEquip;
};

// The catalogue's items by id, in reply order.
struct EquipTable {
  std::vector<EquipInfo> items;
  // The item `eid`, or nullptr.
  const EquipInfo* Find(const std::string& eid) const;
  // The first owned item of `type` whose validity window contains `nowMs` (server time), or
  // nullptr.
  const EquipInfo* GetEquipInfoByEquipType(const std::string& type, int64_t nowMs) const;
};

// Read the catalogue reply (array of {"type", "items"}); a kind or id listed twice is logged and
// its first listing kept.
std::string ParseEquipCatalogue(const nlohmann::json& data, EquipCatalogue& out);
std::string ParseEquipTable(const nlohmann::json& data, EquipTable& out);
// The worn-equipment entry of an item (attribute values 0 when it has none).
sync_messages::UserEquipmentInfo ToUserEquipment(const EquipInfo& item);

// --- medals ----------------------------------------------------------------------------------

struct MedalInfo {
  std::string mid, rid, name, type;
  bool is_has = false;
  int64_t view_at = 0;
  int64_t obtain_at = 0;
  std::string rank, desc;
};

// A medal list: in reply order, grouped by type key, the type keys and titles in display order
// and the counts.
struct MedalList {
  std::vector<MedalInfo> medaleInfoList;
  std::map<std::string, std::vector<MedalInfo>> medalDic;
  std::vector<std::string> medalTypeSortList, medalTypeSimList;
  int32_t getMedalCount = 0, totalMedalCount = 0;
};

// Reads {"types": {"sort", "titles"}, "list": [...]}; a medal not owned gets "_N" after its rid.
std::string ParseMedalList(const nlohmann::json& data, MedalList& out);
// Reads one medal object.
std::string ParseMedalInfo(const nlohmann::json& data, MedalInfo& out);

// A medal a ride released.
struct ReleasedMedal {
  std::string mid, rid, name;
};
// Reads the release check's array. Entries are read up to the first unreadable one, which
// is named in `entryError`; only a reply that is not an array is an error.
std::string ParseReleasedMedals(const nlohmann::json& data, std::vector<ReleasedMedal>& out,
                                std::string& entryError);

// --- user pages, follows, fans ---------------------------------------------------------------

struct MatchCurrInfo {
  double WKG = 0;
  std::string followNum, socialNum, fansNum;  // as the server formats them
  int64_t isFollow = 0;                       // non-zero: the rider follows this user
};

struct MatchUserRideInfo {
  int64_t uid = 0;
  double time = 0, elevation = 0, cal = 0, distance = 0;
};

// Another rider's page.
struct MatchUserInfo {
  int64_t uid = 0;
  sync_messages::UserInfo userinfo;
  MatchCurrInfo currInfo;
  MatchUserRideInfo riding_info;
};

// Reads {"uid", "userinfo", "currInfo", "riding_info", "medals"} (every key required).
std::string ParseMatchUserInfo(const nlohmann::json& data, MatchUserInfo& out, MedalList& medals);

// A followed account or a fan (fans carry no identity).
struct FollowInfo {
  int64_t uid = 0;
  std::string name;
  int64_t sex = 0;
  std::string avatar;
  bool follow = false, online = false;
  int64_t identity = 0;  // 1 rider, 2 organiser
};

// Reads an array of accounts; `withIdentity` for the follow list.
std::string ParseFollowList(const nlohmann::json& data, bool withIdentity, std::vector<FollowInfo>& out);

// --- quick-play friends ----------------------------------------------------------------------

struct FriendInfo {
  int64_t uid = 0;
  std::string username, avatar, title;
  std::string cid;
  int64_t pid = 0;
  int64_t entry_type = 0;
  int64_t mode = 0;
};

// The online friends: the page counter is the next page to ask for.
struct QuickFriendList {
  int64_t page = 1;
  int64_t size = 0, count = 0;
  std::vector<FriendInfo> friendInfoList;
};

// Reads one page into `list`. Without `add` the list is emptied and the counter restarts at 1
// first; a page other than the counter is ignored (returns "" with nothing added).
std::string ParseFriendPage(const nlohmann::json& data, bool add, QuickFriendList& list);

// --- blank-device check ----------------------------------------------------------------------

// What the blank-device check sends of the default power device.
struct BlankDeviceRecord {
  std::string manufactureName;
  int64_t manufactureId = 0;
  std::string bleName;
  int64_t modelId = 0;
  std::string modelName;
  std::string serialNumber;
  // Manufacturer name, model number and serial number have all arrived.
  bool Complete() const { return !manufactureName.empty() && !modelName.empty() && !serialNumber.empty(); }
};

}  // namespace quorin::api
