// The user record of every rider the app knows (the signed-in rider and others), with its
// birthday, equipment and dress records and the attribute-change record of profile updates.
//
//   sync_messages::UserInfo info;            // texts "", numbers 0
//   uint32_t reference = info.GetHeartRate(); // LTHR, MHR or 220 - age
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quorin::sync_messages {

enum class HeartRateType : int32_t { MaxHeartRate = 0, LactateThresholdHeartRate = 1 };
enum class CreatePlayerState : int32_t { NotRigestered = 0, HaveRigestered = 1, CompleteInfo = 2 };

// Date of birth. Any thread.
struct Birthday {
  int32_t year = 0, month = 0, day = 0;
  // Splits at "-" and reads year, month, day in turn; stops at the first part that is not an
  // integer (parts read so far stay, the others stay 0). Returns whether all three were read.
  bool ParseString(const std::string& text);
  // "1990-3-7" (no leading zeros).
  std::string ToString() const;
};

// One worn equipment item and its effects on the bike model. Any thread.
struct UserEquipmentInfo {
  std::string rid, eid;
  float weight = 0, posture = 0, aerodynamic = 0, addition = 0;
};

// The dress worn over the equipment. Any thread.
struct UserDressInfo {
  std::string rid, eid;
  bool visible = false;     // the dress is worn
  bool effectPlay = false;  // its effect plays
  float weight = 0, posture = 0, aerodynamic = 0, addition = 0;
};

// One rider. Main thread (the login reply is parsed on the real-time worker into a fresh one).
struct UserInfo {
  uint32_t id = 0;
  int32_t sex = 0;  // 1 male, 0 female
  int32_t age = 0;
  std::string nickname;
  std::string firstName, lastName;
  std::string country;
  float weight = 0;  // kg
  int32_t height = 0;
  int32_t gold = 0;
  std::string ability;
  uint32_t device = 0;
  float FTP = 0;  // W
  std::string avatar;
  Birthday birthday;
  int32_t experience = 0;
  uint32_t BWD = 0;
  int32_t point = 0;
  int32_t spinAbility = 0;
  uint32_t skin = 0;
  std::map<std::string, UserEquipmentInfo> equipmentDict;
  UserDressInfo dressInfo;
  std::string emailAddr, tac, mobile;
  bool is_bound_wechat = false, is_bound_apple = false;
  std::string wechatName, appleName;
  bool has_password = false;
  uint32_t MHR = 0, LTHR = 0;
  HeartRateType mhrMode = HeartRateType::MaxHeartRate;
  int64_t loginTime = 0;
  CreatePlayerState completeStep = CreatePlayerState::NotRigestered;
  int32_t followNum = 0, socialNum = 0, fansNum = 0;
  bool isNameAuthenticationCompleted = false;
  std::string realName, idCard;

  // The heart-rate reference: LTHR in lactate-threshold mode, else MHR when known, else
  // 220 - age.
  uint32_t GetHeartRate() const;
};

// The attributes a profile update changes. Main thread.
struct UserAttrChange {
  std::string firstName, lastName, birth;
  float weight = 0;
  int32_t height = 0, FTP = 0, age = 0;
  uint32_t mhrMode = 0, MHR = 0, LTHR = 0;
  int32_t spinAbility = 0;
  uint32_t skin = 0;
};

}  // namespace quorin::sync_messages
