#include "net/realtime/ParseHelper.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "engine/Log.h"

namespace quorin::sync_messages {
namespace {

using nlohmann::json;

std::function<void(const std::string&)>& NicknameStore() {
  static std::function<void(const std::string&)> store;
  return store;
}
std::function<void(int32_t)>& ExperienceSink() {
  static std::function<void(int32_t)> sink;
  return sink;
}

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const json& Member(const json& data, const char* key) {
  if (!data.is_object()) throw ParseError(std::string("not an object where \"") + key + "\" is read");
  auto it = data.find(key);
  if (it == data.end()) throw ParseError(std::string("missing \"") + key + "\"");
  return *it;
}

// A JSON integer that fits T.
template <typename T>
T Int(const json& data, const char* key) {
  const json& v = Member(data, key);
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
      throw ParseError(std::string("\"") + key + "\" out of range");
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
      throw ParseError(std::string("\"") + key + "\" out of range");
    return static_cast<T>(i);
  }
  throw ParseError(std::string("\"") + key + "\" is not an integer");
}

double Number(const json& data, const char* key) {
  const json& v = Member(data, key);
  if (!v.is_number()) throw ParseError(std::string("\"") + key + "\" is not a number");
  return v.get<double>();
}

std::string Text(const json& data, const char* key) {
  const json& v = Member(data, key);
  if (!v.is_string()) throw ParseError(std::string("\"") + key + "\" is not a string");
  return v.get<std::string>();
}

bool Bool(const json& data, const char* key) {
  const json& v = Member(data, key);
  if (!v.is_boolean()) throw ParseError(std::string("\"") + key + "\" is not a boolean");
  return v.get<bool>();
}

// A JSON string holding a decimal int32.
int32_t IntText(const json& data, const char* key) {
  std::string t = Text(data, key);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw ParseError(std::string("\"") + key + "\" is not a decimal text");
  return value;
}

// Runs a guarded step: a failure is swallowed (after `warning`, when given).
template <typename Fn>
bool Guard(Fn&& fn, const char* warning = nullptr) {
  try {
    fn();
    return true;
  } catch (const std::exception&) {
    if (warning) engine::Log::Warning(warning);
    return false;
  }
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

void ReadEffects(const json& item, float& weight, float& posture, float& aerodynamic, float& addition) {
  Guard([&] {
    const json& attr = Member(item, "attribute");
    weight = static_cast<float>(Number(attr, "weight"));
    posture = static_cast<float>(Number(attr, "posture"));
    aerodynamic = static_cast<float>(Number(attr, "aerodynamic"));
  });
  Guard([&] { addition = static_cast<float>(Number(item, "addition")); });
}

void ParseEquipmentObject(const json& data, std::map<std::string, UserEquipmentInfo>& dict,
                          UserDressInfo& dress) {
  dress = UserDressInfo{};
  if (!data.is_object()) throw ParseError("equipment is not an object");
  for (auto it = data.begin(); it != data.end(); ++it) {
    const json& item = it.value();
    if (it.key() == "dress") {
      dress = UserDressInfo{};
      dress.rid = Text(item, "rid");
      dress.eid = Text(item, "eid");
      dress.visible = Bool(item, "visible");
      ReadEffects(item, dress.weight, dress.posture, dress.aerodynamic, dress.addition);
    } else {
      UserEquipmentInfo info;
      info.rid = Text(item, "rid");
      info.eid = Text(item, "eid");
      ReadEffects(item, info.weight, info.posture, info.aerodynamic, info.addition);
      dict[it.key()] = std::move(info);
    }
  }
}

UserInfo ReadUserInfo(const json& data, bool storeUserNickName, bool useHooks) {
  UserInfo info;
  info.height = Int<int32_t>(data, "height");
  info.weight = static_cast<float>(Number(data, "weight"));
  info.firstName = Text(data, "first_name");
  info.lastName = Text(data, "last_name");
  Guard([&] {
    info.mhrMode = static_cast<HeartRateType>(Int<int32_t>(data, "mhr_mode"));
    info.MHR = Int<uint32_t>(data, "MHR");
    info.LTHR = Int<uint32_t>(data, "LTHR");
  });
  info.sex = Int<int32_t>(data, "sex");
  info.birthday = Birthday{};
  Guard([&] { info.birthday.ParseString(Text(data, "birthday")); });
  info.age = Int<int32_t>(data, "age");
  info.nickname = Text(data, "nickname");
  if (storeUserNickName && useHooks && NicknameStore()) NicknameStore()(info.nickname);
  info.id = Int<uint32_t>(data, "id");
  info.skin = Int<uint32_t>(data, "skin");
  if (!Guard([&] { info.FTP = static_cast<float>(Int<int32_t>(data, "FTP")); }))
    info.FTP = info.sex != 0 ? info.weight * 2.5f : info.weight * 1.5f;
  if (!Guard([&] { info.spinAbility = Int<int32_t>(data, "spin_ability"); })) info.spinAbility = 0;
  info.loginTime = Int<int64_t>(data, "login_at");
  if (!Guard([&] { info.ability = Text(data, "ability"); })) info.ability.clear();
  if (Guard([&] { info.experience = Int<int32_t>(data, "experience"); })) {
    if (useHooks && ExperienceSink()) ExperienceSink()(info.experience);
  } else {
    info.experience = 0;
  }
  info.point = Int<int32_t>(data, "point");
  if (!Guard([&] { info.completeStep = static_cast<CreatePlayerState>(Int<int32_t>(data, "complete_step")); }))
    info.completeStep = CreatePlayerState::NotRigestered;
  if (!Guard([&] { info.gold = Int<int32_t>(data, "gold"); })) info.gold = 0;
  Guard([&] { info.avatar = Text(data, "avatar"); });
  Guard([&] {
    const json& equipment = Member(data, "equipment");
    info.equipmentDict.clear();
    info.dressInfo = UserDressInfo{};
    ParseEquipmentObject(Member(equipment, "normal"), info.equipmentDict, info.dressInfo);
  });
  if (!Guard([&] { info.BWD = Int<uint32_t>(data, "BWD"); })) info.BWD = 0;
  Guard([&] {
    info.followNum = IntText(data, "followNum");
    info.socialNum = IntText(data, "socialNum");
    info.fansNum = IntText(data, "fansNum");
  });
  Guard([&] { info.emailAddr = Text(data, "email"); }, "no email");
  Guard([&] { info.tac = Text(data, "tac"); }, "no tac");
  Guard([&] { info.mobile = Text(data, "mobile"); }, "no mobile");
  if (!Guard([&] { info.has_password = Bool(data, "has_password"); }, "no has_password"))
    info.has_password = false;
  if (!Guard([&] { info.is_bound_wechat = Bool(Member(data, "wechat"), "is_bound"); }, "no is_bund_wechat"))
    info.is_bound_wechat = false;
  if (!Guard([&] { info.is_bound_apple = Bool(Member(data, "apple"), "is_bound"); }, "no is_bound_apple"))
    info.is_bound_apple = false;
  Guard([&] { info.wechatName = Text(Member(data, "wechat"), "nickname"); }, "no wechatName");
  Guard([&] { info.appleName = Text(Member(data, "apple"), "nickname"); }, "no appleName");
  if (!Guard([&] { info.isNameAuthenticationCompleted = Int<int64_t>(data, "is_auth") == 1; },
             "isNameAuthenticationCompleted"))
    info.isNameAuthenticationCompleted = false;
  if (!Guard([&] { info.realName = Text(Member(data, "auth_info"), "show_name"); }, "no realName"))
    info.realName.clear();
  if (!Guard([&] { info.idCard = Text(Member(data, "auth_info"), "show_idcard"); }, "no idCard"))
    info.idCard.clear();
  return info;
}

}  // namespace

void ParseHelper::SetNicknameStore(std::function<void(const std::string&)> store) {
  NicknameStore() = std::move(store);
}

void ParseHelper::SetExperienceSink(std::function<void(int32_t)> sink) {
  ExperienceSink() = std::move(sink);
}

std::optional<UserInfo> ParseHelper::ParseUserInfo(const json& data, std::string* error) {
  return ParseUserInfo(data, true, error);
}

std::optional<UserInfo> ParseHelper::ParseUserInfo(const json& data, bool storeUserNickName,
                                                   std::string* error) {
  try {
    return ReadUserInfo(data, storeUserNickName, true);
  } catch (const std::exception& e) {
    SetError(error, e.what());
    return std::nullopt;
  }
}

std::optional<UserInfo> ParseHelper::ParseOtherUserInfo(const json& data, std::string* error) {
  try {
    return ReadUserInfo(data, false, false);
  } catch (const std::exception& e) {
    SetError(error, e.what());
    return std::nullopt;
  }
}

bool ParseHelper::ParseUserEquipmentStuff(UserInfo& info, const json& data, std::string* error) {
  return ParseEquipmentInto(data, info.equipmentDict, info.dressInfo, error);
}

bool ParseHelper::ParseEquipmentInto(const json& data, std::map<std::string, UserEquipmentInfo>& dict,
                                     UserDressInfo& dress, std::string* error) {
  dict.clear();
  dress = UserDressInfo{};
  try {
    ParseEquipmentObject(Member(data, "normal"), dict, dress);
    return true;
  } catch (const std::exception& e) {
    SetError(error, e.what());
    return false;
  }
}

bool ParseHelper::ParseOneEquipmentType(const json& data, std::map<std::string, UserEquipmentInfo>& dict,
                                        UserDressInfo& dress, std::string* error) {
  try {
    ParseEquipmentObject(data, dict, dress);
    return true;
  } catch (const std::exception& e) {
    SetError(error, e.what());
    return false;
  }
}

bool ParseHelper::ParseLoginMessageRes(const json& data, LoginMessageRes& out, std::string* error,
                                       bool onMainThread) {
  out = LoginMessageRes{};
  try {
    out.message = Text(data, "message");
    out.statusCode = Int<int32_t>(data, "statusCode");
  } catch (const std::exception& e) {
    SetError(error, e.what());
    return false;
  }
  if (!Guard([&] { out.needRename = Bool(data, "needRename"); })) out.needRename = false;
  bool ok = Guard([&] {
    out.lastDistance = static_cast<float>(Number(data, "lastDistance"));
    out.lastLoginTime = Int<int64_t>(data, "lastLoginTime");
    out.token = Text(data, "token");
    out.guideState = Int<int32_t>(data, "guideState");
    out.userinfo = ReadUserInfo(Member(data, "userinfo"), true, onMainThread);
  });
  if (!ok) {
    out.lastDistance = 0;
    out.guideState = 0;
    out.userinfo = UserInfo{};
    out.lastLoginTime = 0;
    out.token.clear();
  }
  return true;
}

}  // namespace quorin::sync_messages
