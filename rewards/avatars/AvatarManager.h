// The avatar catalogue of the run: the defaults of the boot configuration and every list
// answer, in the order ids were first listed (a later entry replaces its record in place), the
// rider's current avatar, the conversion between avatar ids and numbers, and the picture fetch
// of the whole catalogue through the MD5-checked avatar cache.
//
//   AvatarManager::Install();                         // slot 6, before the root is made
//   std::string id = Util::GetAvatarString(12);       // "P50012"
//   int n = Util::GetAvatarID("P50001");              // 1
//
// Main thread only.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/UtilCallbacks.h"
#include "net/api/SocialApi.h"
#include "net/api/records/BootConfig.h"
#include "shell/ManagerSlots.h"

namespace quorin {

namespace Util {
// "" for a number below 1, else "P500" and the number with at least two digits.
std::string GetAvatarString(int aid);
// 0 for a blank text or one that holds no number from its third character on, else that number.
int GetAvatarID(const std::string& name);
}  // namespace Util

class AvatarManager : public RootManager {
 public:
  static constexpr int kSlot = 6;
  static constexpr const char* kStoreKey = "QRNavatar";

  static void Install();
  static AvatarManager* Instance();

  // The catalogue (the social replies' store) and the current avatar the server last named.
  api::AvatarCatalogue& Catalogue() const { return SocialApi::socialData.avatars; }
  const std::string& curAid() const { return Catalogue().curAid; }

  // Adds or replaces one entry in place and makes its picture known to the avatar loader.
  void Upsert(const api::AvatarRecord& record);
  // The boot configuration's defaults (an array of {"aid","name","is_default","addr","hash"}),
  // then their pictures; an unreadable element is skipped with a log line.
  void ParseDefaultResource(const nlohmann::json& array);
  // The same from the boot configuration as the session parsed it.
  void AdoptDefaults(const std::map<std::string, api::DefaultAvatar>& defaults);
  // Starts the picture fetch of every entry in order, then `success`.
  void DownloadAllAvatars(Util::NoneParamFunction success = {});
};

}  // namespace quorin
