/*
 * Turns a finished ride into a series of attribute posts through the native survey helper, with
 * one server query in between. PostEvent posts game type and version, collects the devices into
 * unconfirmedDevices with order_ beside it, posts brand and firmware from these, then waits for
 * the registration dates and posts the ages from activeDevices. Inputs come from the hooks where
 * they are set and otherwise from GameController, BLEBridge, HttpEnvironment and the server. Init
 * has to succeed first, because the attribute overload of HowxmManager::PostEvent throws until the
 * helper object exists.
 */
#include "devices/pages/survey/HowxmBridge.h"

#include <chrono>
#include <cmath>
#include <exception>

#include "devices/bridge/BLEBridge.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "foundation/UtilDelay.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/ServerConfig.h"
#include "net/http/TaskableHTTP.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace {

// The key the survey vendor issued for this app (a GUID); never logged.
const engine::AppConfig::Setting kSurveyKey{"survey_app_key", "", engine::AppConfig::kSecret,
                                            "application key of the user-survey service"};

constexpr const char* kEvent = "riding_end";
constexpr const char* kActiveInfoPath = "/api/v2/match/halvik/deviceActiveInfo";

// Walks the hub's slots by index, so a device that fills two slots is returned twice; PostEvent
// drops the repeat by its serial. Without a hub the list is empty.
std::vector<HowxmBridge::SlotDevice> HubDevices() {
  std::vector<HowxmBridge::SlotDevice> out;
  auto* hub = BLEBridge::manager;
  if (!hub) return out;
  for (int i = 0; i < kBLETypeCount; ++i)
    if (auto d = hub->GetDeviceInfoByType(i))
      out.push_back({d->ManufacturerNameString(), d->ModelId(), d->SN(), d->npsVersion});
  return out;
}

engine::Task<std::optional<nlohmann::json>> ServerActiveInfo(std::vector<std::string> serials) {
  auto* gc = GameController::manager;
  std::string token = gc ? gc->serverToken : "";
  nlohmann::json body{{"sn", serials}};
  auto r = co_await TaskableHTTP::Post(ServerConfig::HttpReqUrl() + kActiveInfoPath, token, body.dump());
  // Any other code becomes nullopt, which PostEvent treats as no dates: the ages are left out and
  // the posts already made stay.
  if (r.code() != 200) {
    engine::Log::Warning("HowxmBridge PostEvent : the registration dates were not answered (code ", r.code(), ")");
    co_return std::nullopt;
  }
  co_return r.serverData;
}

}  // namespace

namespace HowxmSDK {

HowxmManager& HowxmManager::Instance() {
  static HowxmManager instance;
  return instance;
}

bool HowxmManager::Init(const std::string& appKey) {
  howxm = std::make_unique<engine::PluginObject>(kSdkClass);
  // Throwing here ends the set-up before any native call; HowxmBridge::Init catches it and logs
  // the text.
  if (!howxm->Valid()) throw std::runtime_error("the survey SDK is not on this phone");
  howxm->Call("initializeSDK", {appKey});
  howxmPlus = std::make_unique<engine::PluginObject>(kHelperClass);
  engine::Log::Info("initialize HowxmSDK succ");
  return true;
}

void HowxmManager::Identify(const std::string& userId) {
  if (!howxm) return;
  engine::PluginObject customer(kCustomerClass);
  customer.Call("setUid", {userId});
  howxm->Call("identify", {customer.CallString("getUid")});
}

// The native call takes the campaign first and the user second, the reverse of this method's
// parameters.
void HowxmManager::CheckOpen(const std::string& userId, const std::string& campaignId) {
  if (howxm) howxm->Call("checkOpen", {campaignId, userId});
}

void HowxmManager::Open(const std::string& userId, const std::string& campaignId) {
  if (!howxm) return;
  engine::PluginObject customer(kCustomerClass);
  customer.Call("setUid", {userId});
  howxm->Call("open", {campaignId, customer.CallString("getUid")});
}

void HowxmManager::PostEvent(const std::string& eventCode) {
  if (howxm) howxm->Call("event", {eventCode});
}

// The object is joined by hand, which gives the space after the comma, but key and value both pass
// through dump, so quotes and backslashes are escaped. The replace handler turns invalid UTF-8
// into the replacement character, where dump would otherwise throw.
std::string HowxmManager::AttributeText(const std::string& key, const std::optional<Value>& value) {
  nlohmann::json v;  // null when absent
  if (value) std::visit([&v](const auto& x) { v = x; }, *value);
  return "{\"keyData\":" + nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         ", \"valueData\":" + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

// Unlike the overload with only an event code, which does nothing before Init, this one throws, so
// the group in HowxmBridge::PostEvent that called it ends with a log line.
void HowxmManager::PostEvent(const std::string& eventCode, const std::string& key, const std::optional<Value>& value) {
  if (!howxmPlus) throw std::runtime_error("the survey is not initialised");
  howxmPlus->Call("PostEvent", {eventCode, AttributeText(key, value)});
}

}  // namespace HowxmSDK

HowxmBridge& HowxmBridge::Instance() {
  static HowxmBridge instance;
  return instance;
}

// Integer division drops the part day: 36 hours are 129600 s, and 129600 / 86400 gives 1. The
// early return keeps a date ahead of the clock from giving a negative age.
int32_t HowxmBridge::DaysSince(int64_t activeAt, int64_t now) {
  if (now <= activeAt) return 0;
  return static_cast<int32_t>((now - activeAt) / 86400);
}

void HowxmBridge::Init() {
  if (isInit) return;
  try {
    HowxmSDK::HowxmManager::Instance().Init(kSurveyKey.Get());
    // The hook and the controller are read when the delay ends, not now, so a rider id that
    // becomes known within these seconds is still used. With neither present the id sent is empty.
    Util::DelayExecuteWithSecond(3.0f, [] {
      std::string uid;
      if (hooks.userId) uid = hooks.userId();
      else if (auto* gc = GameController::manager) uid = std::to_string(gc->userInfo.id);
      HowxmSDK::HowxmManager::Instance().Identify(uid);
    });
    // Set only after everything above succeeded, so a failed attempt leaves it false and the next
    // Init tries again.
    isInit = true;
  } catch (const std::exception& e) {
    engine::Log::Warning("HowxmBridge Init : ", e.what());
  }
}

engine::Task<void> HowxmBridge::PostEvent() {
  auto& sdk = HowxmSDK::HowxmManager::Instance();
  // Each group of attributes stands alone: a failure ends that group and the next one still runs.
  auto group = [](const char* name, auto&& body) {
    try {
      body();
    } catch (const std::exception& e) {
      engine::Log::Warning("HowxmBridge ", name, " : ", e.what());
    }
  };
  try {
    group("PostGameTypeEvent", [&] {
      std::string type;
      if (hooks.matchTypeName) type = hooks.matchTypeName();
      else if (auto* gc = GameController::manager) type = Util::MatchTypeName(gc->CurMatchType());
      sdk.PostEvent(kEvent, "game_type", HowxmSDK::HowxmManager::Value{type});
    });
    group("PostVersionEvent", [&] {
      std::string version = hooks.appVersion ? hooks.appVersion() : HttpEnvironment::Get()->AppVersion();
      sdk.PostEvent(kEvent, "software", HowxmSDK::HowxmManager::Value{version});
    });
    unconfirmedDevices.clear();
    order_.clear();
    for (const auto& d : hooks.devices ? hooks.devices() : HubDevices()) {
      // One device in several slots counts once; a device without a serial is left out.
      if (d.serial.empty() || unconfirmedDevices.count(d.serial)) continue;
      // The age stays 0 until the server's date arrives; the firmware number is kept as a double
      // and scaled only when posted.
      unconfirmedDevices[d.serial] = {d.manufacturer, std::to_string(d.model), d.serial, 0, d.firmware};
      order_.push_back(d.serial);
    }
    group("PostDeviceManufacturerEvent", [&] {
      // Iterating order_ keeps the order in which devices were found, where the map would sort by
      // serial. Every serial in order_ was inserted above, so the lookup adds no entry.
      for (const auto& sn : order_)
        sdk.PostEvent(kEvent, "devicebrand", HowxmSDK::HowxmManager::Value{unconfirmedDevices[sn].manufactureName});
    });
    group("PostDeviceFirmwareVersionEvent", [&] {
      for (const auto& sn : order_) {
        const auto& d = unconfirmedDevices[sn];
        // A small margin keeps versions such as 1.001 from falling to 1000.
        auto firmware = static_cast<int64_t>(std::trunc(d.npsVersion * 1000.0 + 1e-6));
        // The model number is part of the key: model 84 with version 1.001 posts 1001 under "F84".
        sdk.PostEvent(kEvent, "F" + d.modelId, HowxmSDK::HowxmManager::Value{firmware});
      }
    });
    // Cleared before the early return, so a ride without devices does not keep the ages of the
    // ride before.
    activeDevices.clear();
    if (order_.empty()) co_return;
    std::optional<nlohmann::json> data;
    if (hooks.activeInfo) data = co_await hooks.activeInfo(order_);
    else data = co_await ServerActiveInfo(order_);
    int64_t now = hooks.nowSeconds ? hooks.nowSeconds()
                                   : std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
    if (data && data->is_object() && data->contains("active_info") && (*data)["active_info"].is_array()) {
      for (const auto& e : (*data)["active_info"]) {
        // The types are checked before get, which would throw on a mismatch; that would reach the
        // outer catch and lose the ages of all devices instead of this one entry.
        if (!e.is_object() || !e.contains("sn") || !e["sn"].is_string() || !e.contains("active_at") ||
            !e["active_at"].is_number_integer()) {
          engine::Log::Warning("HowxmBridge PostEvent : an unreadable registration entry is left out");
          continue;
        }
        std::string sn = e["sn"].get<std::string>();
        auto it = unconfirmedDevices.find(sn);
        // A serial listed twice: its first entry counts.
        if (it == unconfirmedDevices.end() || activeDevices.count(sn)) continue;
        // The age is written first and the whole record copied after, so activeDevices also
        // carries the model id needed for the key below.
        it->second.activeDays = DaysSince(e["active_at"].get<int64_t>(), now);
        activeDevices[sn] = it->second;
      }
    }
    group("PostActiveDeviceEvent", [&] {
      for (const auto& sn : order_) {
        auto it = activeDevices.find(sn);
        // A device the server gave no usable date for is skipped, not posted with age 0.
        if (it == activeDevices.end()) continue;
        sdk.PostEvent(kEvent, "M" + it->second.modelId, HowxmSDK::HowxmManager::Value{int64_t{it->second.activeDays}});
      }
    });
  } catch (const std::exception& e) {
    // Catches what runs outside the groups, such as the device hook, the server request and the
    // reading of its reply.
    engine::Log::Warning("HowxmBridge PostEvent : ", e.what());
  }
}

}  // namespace quorin
