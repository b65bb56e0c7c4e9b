/*
 * Fetches the boot configuration and spreads its keys over global tables, the root object and the
 * `bootConfig` record. RequestConfigMsg shows the overlay and sends the GET; its reader hides the
 * overlay, hands the data to ApplyBootConfig and then calls the caller's continuation.
 * ApplyBootConfig first reads the record by name, then runs one handler per key in written order,
 * where a handler returns "" or an error text. Required keys also send their errors to the error
 * log, optional ones are just logged and listed. Errors in single keys do not stop the later
 * handlers or the continuation.
 */
#include "net/api/BootConfigApi.h"

#include <random>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "foundation/UtilTables.h"
#include "net/api/ApiCall.h"
#include "net/api/records/FieldReader.h"
#include "net/http/ErrorReporter.h"
#include "net/http/RequestUrl.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/assets/AddressableManager.h"

namespace quorin {

namespace {

const engine::AppConfig::Setting kServiceQrDefault{"service_qr_default_url", "https://static.quorin.test/img/service_qr.png", 0,
                                                   "picture shown for customer service when the boot configuration has none"};

std::string DefaultWechatState() {
  // The static initialiser runs once, so every call in a run returns the same value. Zero padding
  // fixes the length at 16 hex digits, and the 17th byte of the buffer holds the terminator.
  static const std::string state = [] {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return std::string(buf);
  }();
  return state;
}

using api::FieldReader;
using nlohmann::json;

const json& NullValue() {
  // Gives FieldReader something to refer to when a key is absent; being static, it outlives any
  // reader.
  static const json kNull;
  return kNull;
}

// One key's value, or an error when it is absent.
const json* Member(const json& data, const char* key) {
  // A JSON null counts as absent, so {"level": null} is reported as "level: missing". The pointer
  // refers into `data` and is valid only as long as that object is.
  auto it = data.find(key);
  return it == data.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

// Most handlers build their table in a local and move it into the record once everything was read,
// so a bad entry leaves the previous table whole. The exceptions write in place: the two number
// tables, the brands (slot by slot) and the loading pictures. The method can be run again on the
// same object, and keys that fail then keep what the earlier run left.
std::vector<std::string> BootConfigApi::ApplyBootConfig(const json& data) {
  std::vector<std::string> errors;
  auto* gc = GameController::manager;
  // A reference, so the handlers that capture it write straight into the member.
  api::BootConfig& cfg = bootConfig;

  if (!data.is_object()) {
    // Returns before any key is touched, and `adopt` is not called either.
    errors.push_back("boot configuration: not an object");
    engine::Log::Warning("[API] ", errors.back());
    return errors;
  }
  // The record read by name; on failure the previous record stays.
  if (auto err = api::ParseBootConfigRecord(data, cfg); !err.empty())
    engine::Log::Warning("RequestBootConfigMsg  exception==", err);

  // A key the configuration must carry: its failure is reported and the next key is handled.
  auto required = [&](const char* key, const std::function<std::string(const json&)>& apply) {
    const json* v = Member(data, key);
    std::string err = v ? apply(*v) : std::string("missing");
    if (err.empty()) return;
    // The key leads the text, so a caller can tell from the prefix which key failed.
    errors.push_back(std::string(key) + ": " + err);
    engine::Log::Warning("[API] boot configuration key ", errors.back());
    ErrorReporter::SendReport(api::ApiCall::Url(RequestUrl::msgConfigUrl), "GET", "boot configuration " + errors.back(),
                              "", ErrorReporter::kFailedRequest);
  };
  // A key with a fallback of its own: `apply` gets nullptr when the key is absent.
  auto optional = [&](const char* key, const std::function<std::string(const json*)>& apply) {
    // The handler runs even for an absent key, with nullptr, because it is the one that knows the
    // fallback.
    std::string err = apply(Member(data, key));
    if (err.empty()) return;
    errors.push_back(std::string(key) + ": " + err);
    engine::Log::Warning("[API] boot configuration key ", errors.back());
  };

  required("speedWkgLimit", [](const json& v) -> std::string {
    if (!v.is_array()) return "not an array";
    // The whole list is checked before the first write, so a mixed list changes nothing.
    for (auto& e : v)
      if (!e.is_number()) return "not a list of numbers";
    Util::OverwritePrefix(Util::power_limit_stand, v);  // the first ten at most
    // The table is already written at this point. Eleven values fill the ten slots and are still
    // reported, while a shorter list passes without an error and leaves the remaining slots as
    // they were.
    if (v.size() > Util::power_limit_stand.size())
      return "more than " + std::to_string(Util::power_limit_stand.size()) + " values, the first ones kept";
    return "";
  });
  required("breakWind", [](const json& v) -> std::string {
    if (!v.is_array()) return "not an array";
    for (auto& e : v)
      if (!e.is_number()) return "not a list of numbers";
    Util::OverwritePrefix(Util::winds_para, v);
    // The reverse of the list above: 14 values are written and reported, leaving slot 15
    // unchanged, while a 16th value is ignored without an error.
    if (v.size() < Util::winds_para.size())
      return "fewer than " + std::to_string(Util::winds_para.size()) + " values";
    return "";
  });
  optional("breaking_wind", [gc](const json* v) -> std::string {
    int64_t n = 0;
    // Although handled as optional, a missing key is listed as an error here, and the root object
    // keeps its previous value.
    if (!v || !api::ReadInteger(*v, n)) return v ? "not an integer" : "missing";
    if (gc) gc->breaking_wind = static_cast<int>(n);
    engine::Log::Info("breaking_wind=", n);
    return "";
  });
  required("wkgLimit", [&cfg](const json& v) -> std::string {
    if (!v.is_object()) return "not an object";
    // Stored before the receiver judges it, so a refused object still stands in the record.
    cfg.wkgLimit = v;
    if (receivers.wkgLimit && !receivers.wkgLimit(v)) return "not accepted by the power limit";
    return "";
  });
  required("level", [&cfg](const json& v) -> std::string {
    if (!v.is_array()) return "not an array";
    // The leading 0 is the starting threshold: end values 100 and 300 give {0, 100, 300}.
    std::vector<int64_t> levels{0};
    for (size_t i = 0; i < v.size(); ++i) {
      FieldReader r(v[i], "level[" + std::to_string(i) + "]");
      int64_t end = r.Int("end_EXP");
      if (!r.ok()) return r.error();
      levels.push_back(end);
    }
    cfg.experienceLevels = std::move(levels);
    return "";
  });
  required("team_workout_quota", [&cfg](const json& v) -> std::string {
    if (!v.is_array()) return "not an array";
    std::map<int64_t, int64_t> quota;
    for (size_t i = 0; i < v.size(); ++i) {
      int64_t k = 0, m = 0;
      // The size is tested before the elements are read. Elements after the second are ignored,
      // and a repeated first number keeps the last pair.
      if (!v[i].is_array() || v[i].size() < 2 || !api::ReadInteger(v[i][0], k) || !api::ReadInteger(v[i][1], m))
        return "entry " + std::to_string(i) + " is not a pair of integers";
      quota[k] = m;
    }
    cfg.teamWorkoutQuota = std::move(quota);
    return "";
  });
  required("equipment", [&cfg](const json& v) -> std::string {
    if (!v.is_object()) return "not an object";
    std::map<std::string, std::vector<api::LocalEquip>> equip;
    for (auto& [type, list] : v.items())
      if (auto err = api::ParseLocalEquip(type, list, equip[type]); !err.empty()) return err;
    cfg.localEquip = std::move(equip);
    return "";
  });
  required("traditionalStation", [&cfg](const json& v) -> std::string {
    if (!v.is_string()) return "not a text";
    std::string text = v.get<std::string>();
    // The last model counts whether or not the text ends with a line feed.
    if (!text.empty() && text.back() != '\n') text += '\n';
    // Parsed into a local list first, because the parser can leave rows behind when it fails; the
    // record is replaced only after the whole text was read.
    std::vector<api::TrainerModel> rows;
    std::string err = api::ParseTrainerModels(text, rows);
    if (!err.empty()) return err;
    cfg.traditionalStation = text;
    cfg.trainerModels.clear();
    // Rows are grouped by manufacturer in text order, so two rows of one maker become a list of
    // two under one name.
    for (auto& m : rows) cfg.trainerModels[m.manufacturerEnName].push_back(m);
    if (receivers.traditionalStation && !receivers.traditionalStation(text)) return "not accepted by the device table";
    return "";
  });
  required("new_guy_cid", [&cfg](const json& v) -> std::string {
    int64_t n = 0;
    if (!api::ReadInteger(v, n)) return "not an integer";
    cfg.newUserChallengeID = n;
    return "";
  });
  required("avatars", [&cfg](const json& v) -> std::string {
    if (!v.is_array()) return "not an array";
    std::map<std::string, api::DefaultAvatar> avatars;
    for (size_t i = 0; i < v.size(); ++i) {
      FieldReader r(v[i], "avatars[" + std::to_string(i) + "]");
      api::DefaultAvatar a;
      a.aid = r.Id("aid");
      a.name = r.OptText("name");
      a.isDefault = r.OptBool("is_default");
      a.addr = r.OptText("addr");
      a.hash = r.OptText("hash");
      if (!r.ok()) return r.error();
      avatars[a.aid] = a;
    }
    // Merged into the existing map rather than replacing it: avatars from an earlier configuration
    // stay unless the same id comes again.
    for (auto& [aid, a] : avatars) cfg.avatars[aid] = a;
    return "";
  });
  optional("supported_device_brands", [&cfg](const json* v) -> std::string {
    if (!v || !v->is_object()) return v ? "not an object" : "missing";
    std::string err;
    // Slots are stored one at a time in this order. If "heartrate" is bad, the new "spin_bike"
    // list is kept and "boat" is not read, so its previous list stays.
    for (const char* slot : {"spin_bike", "heartrate", "boat"}) {
      auto it = v->find(slot);
      if (it == v->end() || !it->is_array()) {
        err = std::string(slot) + ": not an array";
        break;
      }
      std::vector<api::SupportedBrand> brands;
      for (size_t i = 0; i < it->size() && err.empty(); ++i) {
        FieldReader r((*it)[i], std::string(slot) + "[" + std::to_string(i) + "]");
        api::SupportedBrand b{r.Text("key"), r.OptText("name"), r.OptText("thumb")};
        if (!r.ok()) err = r.error();
        else brands.push_back(b);
      }
      if (!err.empty()) break;
      cfg.supportedBrands[slot] = std::move(brands);
    }
    // The receiver is called before err is tested, so it gets the raw object even after a bad
    // slot; its refusal is reported only if no slot error came first.
    if (receivers.supportedDeviceBrands && !receivers.supportedDeviceBrands(*v) && err.empty())
      err = "not accepted by the device table";
    return err;
  });
  optional("matching_mode_conf", [&cfg](const json* v) -> std::string {
    int64_t start = 0, delay = 0;
    // Both numbers or neither: a block with just start_distance 800 yields 300 and 12. The
    // contains() tests must come first, since indexing a const json object with a missing key is
    // undefined.
    bool good = v && v->is_object() && v->contains("start_distance") && v->contains("delay_interval") &&
                api::ReadInteger((*v)["start_distance"], start) && api::ReadInteger((*v)["delay_interval"], delay);
    cfg.musicStartDistance = good ? start : 300;
    cfg.musicMatchTime = good ? delay : 12;
    return "";
  });
  optional("serQrcode", [&cfg](const json* v) -> std::string {
    // An absent key is read as null, which makes the required texts fail, so absent and malformed
    // blocks share the fallback below.
    FieldReader r(v ? *v : NullValue(), "serQrcode");
    std::string bike = r.Text("serBikeImg"), spin = r.Text("serSpinImg"), boat = r.OptText("serBoatImg");
    if (!r.ok()) {
      engine::Log::Info("没有配置设置页客服");
      // The setting is read at this moment, so an override made while running takes effect. The
      // rower picture is left as it was.
      cfg.serviceBikeImg = cfg.serviceSpinImg = kServiceQrDefault.Get();
      return "";
    }
    cfg.serviceBikeImg = bike;
    cfg.serviceSpinImg = spin;
    if (!boat.empty()) cfg.serviceRowerImg = boat;
    return "";
  });
  optional("apm", [gc](const json* v) -> std::string {
    int64_t n = 0;
    // Integers and booleans are accepted; 1 or true switches it on, while 2, the text "1" or a
    // missing key all give 0.
    bool good = v && (api::ReadInteger(*v, n) || v->is_boolean());
    if (good && v->is_boolean()) n = v->get<bool>() ? 1 : 0;
    if (!good) {
      engine::Log::Info("没有配置 apm ");
      n = 0;
    }
    if (gc) gc->initAPM = n == 1 ? 1 : 0;
    return "";
  });
  optional("huawei_help_url", [&cfg](const json* v) -> std::string {
    if (!v || !v->is_string()) {
      engine::Log::Info("没有配置 huaweiHelpUrl");
      // The previous address stays and no error is listed.
      return "";
    }
    cfg.huaweiHelpUrl = v->get<std::string>();
    return "";
  });
  optional("map_info", [&cfg](const json* v) -> std::string {
    if (!v) {
      engine::Log::Info("没有配置 map_info missing");
      return "";
    }
    std::map<int64_t, api::AddressableMapInfo> maps;
    std::string err = api::ParseMapInfo(*v, maps);
    if (!err.empty()) {
      engine::Log::Info("没有配置 map_info ", err);
      return err;
    }
    cfg.mapInfo = std::move(maps);
    // An installed receiver takes the place of the asset catalogue, and both are given the raw
    // JSON rather than the parsed map. With neither present, the maps wait in the record.
    if (receivers.mapInfo) return receivers.mapInfo(*v) ? "" : "not accepted by the asset catalogue";
    if (auto* am = AddressableManager::Instance()) {
      std::string why;
      if (!am->ParseMapInfo(*v, &why)) return "not accepted by the asset catalogue: " + why;
    }
    return "";
  });
  optional("loadingImg", [gc](const json* v) -> std::string {
    if (!v || !v->is_array()) {
      engine::Log::Info("没有配置 loadingImg");
      return v ? "not an array" : "";
    }
    if (!gc) return "";
    // Emptied and refilled in place: if the third picture is bad, the first two new ones remain
    // and the old ones are gone.
    gc->loadingImageDic.clear();
    for (size_t i = 0; i < v->size(); ++i) {
      FieldReader r((*v)[i], "loadingImg[" + std::to_string(i) + "]");
      NetImageInfo info{r.Text("name"), r.Text("url"), r.OptText("md5")};
      if (!r.ok()) {
        engine::Log::Info("没有配置 loadingImg");
        return r.error();
      }
      gc->loadingImageDic[info.imageName] = info;
    }
    return "";
  });
  optional("highlight_status", [gc](const json* v) -> std::string {
    int64_t n = 0;
    bool good = v && api::ReadInteger(*v, n);
    if (!good) engine::Log::Info("没有高光时刻开关");
    // A missing or unreadable switch means on; a readable one is on for 1 alone, so both 0 and 2
    // turn it off.
    if (gc) gc->isGaoguang = good ? n == 1 : true;
    return "";
  });
  optional("wechat", [&cfg](const json* v) -> std::string {
    FieldReader r(v ? *v : NullValue(), "wechat");
    std::string url = r.Text("pc_login_url");
    if (!r.ok()) {
      engine::Log::Error("没有PC端微信跳转");
      return "";
    }
    std::string state = wechatState ? wechatState() : DefaultWechatState();
    // The configured address must already carry a query, because the state is joined with "&". The
    // fragment has to come last, as text after "#" is not part of the query: "?appid=1" becomes
    // "?appid=1&state=st#wechat_redirect".
    cfg.pcLoginUrl = url + "&state=" + state + "#wechat_redirect";
    return "";
  });

  // Runs even when some keys failed, so the record can hold a mix of new and earlier values.
  if (receivers.adopt) receivers.adopt(cfg);
  return errors;
}

// The reply handler captures `this`, so the object must live until the request has ended.
void BootConfigApi::RequestConfigMsg(Util::NoneParamFunction success) {
  auto* gc = GameController::manager;
  if (gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
  auto failure = api::ApiCall::DefaultFailure();
  auto onFail = [failure](int64_t code) {
    // Only positive codes are logged here; -1 for an unreadable reply was already logged by
    // ApiCall.
    if (code > 0 && code != 200) engine::Log::Warning("RequestConfigMsg  !!!!! code : ", code);
    failure(code);
  };
  api::ApiCall::Get(
      std::string(RequestUrl::msgConfigUrl),
      [this, success](const json& data) -> std::string {
        // Hidden before the data is checked, so the overlay goes away for an unusable reply as
        // well. The root object is looked up again because the reply arrives later than the
        // request.
        if (auto* g = GameController::manager; g && g->loadingUI) g->loadingUI->Hide();
        engine::Log::Info("RequestConfigMsg*****", data.dump());
        // Returning a text makes ApiCall report the reply and call onFail with -1, so `success`
        // does not run.
        if (!data.is_object()) return "the boot configuration is not an object";
        ApplyBootConfig(data);
        if (!success) return "";
        // Caught here so that an exception from the caller's own code is not taken by ApiCall's
        // wrapper for an unreadable reply, which would call the failure callback after the
        // configuration was applied.
        try {
          success();
        } catch (const std::exception& e) {
          engine::Log::Error("[API] boot configuration: the caller's callback failed: ", e.what());
        }
        return "";
      },
      onFail);
}

}  // namespace quorin
