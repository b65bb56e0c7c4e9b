// The social, reward and equipment endpoints: the avatar catalogue and the choice of avatar, the
// equipment catalogue and the fitting of items (with the repair of expired items), the medal
// list, one medal for sharing, marking a medal as seen and the release check of a ride's
// medals, other riders' pages with follows and likes, the rider's follow and fan lists, the
// quick-play friends online, and the blank-device check of the default power device. Replies
// are parsed into `socialData` until their owning managers adopt them; the signed-in rider's
// dress and worn equipment are written to the root object's user record.
//
//   net->RequestEquipList([] { ShowEquipment(SocialApi::socialData.equipCatalogue); });
//   net->ConfimShowMedal(api::MedalType::distance, 42000.0, [] { GoOn(); });
//   engine::Task<bool> check = net->CheckBlankDevice();   // awaited by the race checks
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"
#include "net/api/records/SocialRecords.h"
#include "shell/UserInfo.h"

namespace quorin {

namespace api {
// What the replies fill, by the store that will own it.
struct SocialDataStore {
  AvatarCatalogue avatars;                    // AvatarManager (curAid, avatarResourceDic)
  EquipCatalogue equipCatalogue;              // EquipMan (equipDic, acquiredEquip)
  EquipTable equipTable;                      // EquipMan (equipEidNameDic)
  MedalList medals;                           // MedalManager (the list parsed last)
  MedalInfo shareMedal;                       // MedalManager.currentShareMedal
  std::vector<ReleasedMedal> releasedMedals;  // MedalController: kept for sharing
  MatchUserInfo userPage;                     // RuzoRMan.ruzoRMatchUserInfo
  std::vector<FollowInfo> followList;         // RuzoRMan
  std::vector<FollowInfo> fansList;           // RuzoRMan
  QuickFriendList quickFriends;               // QuickPlayManager
};
}  // namespace api

class SocialApi {
 public:
  using Fail = Util::LongParamFunction;

  static inline api::SocialDataStore socialData;

  // Neighbours outside this library; unset hooks fall back to the defaults named.
  struct Hooks {
    // Plays the in-ride (inRide) or result-page presentation of released medals (default: a
    // log line; the medals are kept in socialData.releasedMedals either way).
    std::function<void(const std::vector<api::ReleasedMedal>&, bool inRide)> showMedals;
    // The file name of the running ride's record stream (default: "").
    std::function<std::string()> recordFileName;
    // Dresses the home showroom's rider in the user's equipment and outfit and turns its stand
    // to 23 degrees (default: nothing, there is no showroom).
    std::function<void(const sync_messages::UserInfo&)> refreshShowroomRider;
    // The record of the default power device, read again each frame while the check waits
    // (default: no device).
    std::function<std::optional<api::BlankDeviceRecord>()> powerDeviceRecord;
  };
  static inline Hooks socialHooks;

  // The equipment change body {"type", "eid", "visible"} in this order, as JSON text.
  static std::string EquipmentBody(const std::string& type, const std::string& eid, bool visible);

  // --- avatars ---
  // The avatar catalogue (overlay when isShowLoding); the pictures are fetched, then `success`
  // runs and the overlay is hidden. Failures are only logged.
  void RequestAvatars(Util::NoneParamFunction success, bool isShowLoding);
  // Wears the avatar (type "use") or marks it as seen ("view"); overlay.
  void SendChangeAvatar(std::string aid, std::string type, Util::NoneParamFunction success);

  // --- equipment ---
  // The catalogue by kind (then `success`) and the item table by id; overlay.
  void RequestEquipList(Util::NoneParamFunction success);
  // The item table by id only, then `success`; no overlay.
  void RequestEquipListEx(Util::NoneParamFunction success);
  // Applies an equipment change body (JSON text); on success `success` runs and the user's
  // dress visibility takes the reply's "visible". `fail`, when given, hears every failure
  // after the usual handling.
  void ReplaceEquipment(std::string bytes, Util::NoneParamFunction success, Fail fail = {});
  // Takes the user's dress off.
  void UnloadDressEequip();
  // Replaces an expired item by the first valid owned item of its kind; an expired dress is
  // taken off and then bicycle, jerseys, helmet and glasses are fitted, one request after the
  // other's reply.
  void ForceChangeEquip(std::string expiredEid);

  // --- medals ---
  void RequestMedalList(Util::NoneParamFunction success);
  void RequestShareMedal(std::string medalId, Util::NoneParamFunction success);
  void SendViewMedal(std::string medalId, Util::NoneParamFunction success);
  // Asks which medals the ride's `value` released, presents them, then `finish`; a failure
  // does not call `finish`.
  void ConfimShowMedal(api::MedalType medalType, double value, Util::NoneParamFunction finish);

  // --- user pages, follows, fans ---
  void RequestUserPageInfo(int64_t userid, Util::NoneParamFunction success);
  // Follows (followState false) or stops following (true) a rider or, with islanv, an
  // organiser.
  void HandleUserPageFollow(bool followState, int64_t userid, bool islanv, Util::NoneParamFunction success);
  // Gives the rider a like; a refusal as too frequent (423) shows the rate warning.
  void HandleUserPageSupport(int64_t userid, Util::NoneParamFunction success);
  void RequestFollowList(Util::NoneParamFunction success);
  void RequestFansList(Util::NoneParamFunction success);
  // The first page of friends online in the quick-play category `type`.
  void GetQuickFriendInfo(int type, Util::NoneParamFunction success);

  // --- race rules ---
  // True when the default power device counts as a blank device: no device, a failed request
  // and an unreadable reply count as blank.
  engine::Task<bool> CheckBlankDevice();
  // The same question, telling a failed request or unreadable reply (nullopt) apart from the
  // server's answer.
  engine::Task<std::optional<bool>> CheckBlankDeviceReply();
};

}  // namespace quorin
