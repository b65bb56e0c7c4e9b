// Readers of the user record and the login reply from their JSON forms, with strict member
// kinds and the guarded steps whose failure falls back to a default.
//
//   std::string err;
//   auto info = sync_messages::ParseHelper::ParseUserInfo(json["data"], &err);
//   if (!info) engine::Log::Warning("profile unreadable: ", err);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "net/realtime/SessionMessages.h"
#include "shell/UserInfo.h"

namespace quorin::sync_messages {

// Main thread, except ParseLoginMessageRes with onMainThread false (the real-time worker).
class ParseHelper {
 public:
  // Where the signed-in rider's nickname is saved (settings key "QRNnickname") and where the
  // experience goes to the rider-level record. Set by the app at start; unset hooks are skipped.
  static void SetNicknameStore(std::function<void(const std::string&)> store);
  static void SetExperienceSink(std::function<void(int32_t)> sink);

  // ParseUserInfo(data, true, error).
  static std::optional<UserInfo> ParseUserInfo(const nlohmann::json& data, std::string* error = nullptr);
  // Reads a profile object into a new record; nullopt (and `error`) when a strict member is
  // missing or of the wrong kind. With storeUserNickName the nickname is also saved.
  static std::optional<UserInfo> ParseUserInfo(const nlohmann::json& data, bool storeUserNickName,
                                               std::string* error = nullptr);

  // Reads another rider's profile object: as ParseUserInfo, but neither the nickname nor the
  // experience goes to the signed-in rider's stores.
  static std::optional<UserInfo> ParseOtherUserInfo(const nlohmann::json& data, std::string* error = nullptr);

  // Gives `info` a new empty equipment dictionary and dress, then reads data["normal"] into
  // them. Returns false (with what was read kept) when an item lacks its ids.
  static bool ParseUserEquipmentStuff(UserInfo& info, const nlohmann::json& data,
                                      std::string* error = nullptr);
  // The same for any record with `equipmentDict` and `dressInfo` (series team members).
  template <typename Member>
  static bool ParseMemberEquipmentStuff(Member& member, const nlohmann::json& data,
                                        std::string* error = nullptr) {
    return ParseEquipmentInto(data, member.equipmentDict, member.dressInfo, error);
  }
  // Reads one equipment object (key "dress" or an item type) into `dict` and `dress`.
  static bool ParseOneEquipmentType(const nlohmann::json& data,
                                    std::map<std::string, UserEquipmentInfo>& dict,
                                    UserDressInfo& dress, std::string* error = nullptr);

  // Empties `dict` and `dress` and reads data["normal"] into them; false on an unreadable item.
  static bool ParseEquipmentInto(const nlohmann::json& data,
                                 std::map<std::string, UserEquipmentInfo>& dict,
                                 UserDressInfo& dress, std::string* error = nullptr);

  // Reads the 4097 login reply; false when "message" or "statusCode" is unreadable. The user
  // record is read without the app hooks when onMainThread is false.
  static bool ParseLoginMessageRes(const nlohmann::json& data, LoginMessageRes& out,
                                   std::string* error = nullptr, bool onMainThread = true);
};

}  // namespace quorin::sync_messages
