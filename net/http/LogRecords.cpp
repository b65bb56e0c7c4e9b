/*
 * Collects the sender's facts once, when a record is constructed, and turns records into JSON
 * later without asking the environment again. The constructor reads each fact on its own, so one
 * that throws leaves only its own field empty. result, code and FunctionName are left to the
 * caller. Derived records take the base object and append their "info" last.
 */
#include "net/http/LogRecords.h"

#include "net/http/HttpEnvironment.h"

namespace quorin {

namespace {

// A default-made JSON value is null, which is how an empty text is written.
nlohmann::ordered_json TextOrNull(const std::string& s) { return s.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(s); }

template <typename Fn>
std::string ReadText(Fn&& fn) {
  try {
    return fn();
  } catch (...) {
    return "";
  }
}

std::string Lower(std::string s) {
  // Changes ASCII letters only, whatever the locale: "zh-CN" becomes "zh-cn", and UTF-8 bytes
  // above 127 stay.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

BaseResult::BaseResult() {
  auto env = HttpEnvironment::Get();
  Language = ReadText([&] { return Lower(env->Language()); });
  // Stays false when the question itself throws, so an unknown answer counts as no consent.
  bool consent = false;
  try {
    consent = env->PrivacyAgreed();
  } catch (...) {
  }
  if (consent) {
    System = ReadText([&] { return env->Device().os; });
    Platform = ReadText([&] {
      std::string model = env->Device().deviceModel;
      return (model.empty() ? std::string("Unknown ") : model) + "/12";
    });
    // Empty here means that reading the device threw; the result then matches that of an empty
    // model name.
    if (Platform.empty()) Platform = "Unknown /12";
    Version = ReadText([&] { return env->AppVersion(); });
  }
  Nid = ReadText([&] { return std::to_string(env->LastLogNid()); });
  DeviceId = ReadText([&] { return env->DeviceId(); });
  SessionId = ReadText([&] { return env->SessionId(); });
}

nlohmann::ordered_json BaseResult::ToJson() const {
  nlohmann::ordered_json o;
  // ordered_json keeps insertion order, so the order of these lines is the order in the text.
  o["result"] = TextOrNull(result);
  o["code"] = code;
  o["Language"] = TextOrNull(Language);
  o["Version"] = TextOrNull(Version);
  o["System"] = TextOrNull(System);
  o["Platform"] = TextOrNull(Platform);
  o["Nid"] = TextOrNull(Nid);
  o["DeviceId"] = TextOrNull(DeviceId);
  o["SessionId"] = TextOrNull(SessionId);
  o["FunctionName"] = TextOrNull(FunctionName);
  return o;
}

nlohmann::ordered_json DeviceInfoBean::ToJson() const {
  nlohmann::ordered_json o;
  o["type"] = type;
  o["message"] = TextOrNull(message);
  o["FunctionName"] = TextOrNull(FunctionName);
  o["protocal"] = TextOrNull(protocal);
  o["SN"] = TextOrNull(SN);
  o["name"] = TextOrNull(name);
  o["uuid"] = TextOrNull(uuid);
  o["manufacturerID"] = manufacturerID;
  o["modelNo"] = modelNo;
  o["manufacturer_name_string"] = TextOrNull(manufacturer_name_string);
  o["model_number_string"] = TextOrNull(model_number_string);
  o["C_Info"] = C_Info;
  return o;
}

nlohmann::ordered_json BlueMatchInfoResult::ToJson() const {
  // The qualified name calls the base version directly; a plain ToJson() would call this override
  // again.
  auto o = BaseResult::ToJson();
  o["info"] = {{"eid", TextOrNull(info.eid)}, {"userId", TextOrNull(info.userId)}, {"posterUrl", TextOrNull(info.posterUrl)}};
  return o;
}

nlohmann::ordered_json DeviceInfoResult::ToJson() const {
  auto o = BaseResult::ToJson();
  o["info"] = info.ToJson();
  return o;
}

nlohmann::ordered_json DeviceVersionResult::ToJson() const {
  auto o = BaseResult::ToJson();
  o["info"] = {{"uuid", TextOrNull(info.uuid)}, {"hdversion", info.hdversion}, {"softversion", TextOrNull(info.softversion)}};
  return o;
}

}  // namespace quorin
