// The user-survey bridge: after every ride the outside survey service learns what kind of ride it
// was and which equipment was used, so it can pick a questionnaire for the rider.
// `HowxmSDK::HowxmManager` is the thin layer over the service's native classes; `HowxmBridge`
// initialises it once with the app's key (setting "survey_app_key", a secret), tells it the
// rider's id 3 s later, and at every finish page posts the ride's attributes under "riding_end":
// game type, app version, each device's brand and firmware, and each device's age in days (from
// the server's registration dates).
//
//   HowxmBridge::Instance().Init();                          // the home page's creation
//   engine::StartDetached(HowxmBridge::Instance().PostEvent());   // each finish page
//
// Every attribute is one JSON object {"keyData":"F84", "valueData":1234}: texts are JSON strings,
// numbers JSON numbers. Main thread only; failures are logged and swallowed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin {

namespace HowxmSDK {

class HowxmManager {
 public:
  static constexpr const char* kSdkClass = "com.howxm.knowhow.sdk.api.Howxm";
  static constexpr const char* kCustomerClass = "com.howxm.knowhow.sdk.model.Customer";
  static constexpr const char* kHelperClass = "com.quorin.howxm.HowxmPlus";

  using Value = std::variant<std::string, int64_t, double>;

  static HowxmManager& Instance();

  // Initialises the service's SDK with the application key; false when its classes are missing.
  bool Init(const std::string& appKey);
  void Identify(const std::string& userId);
  void CheckOpen(const std::string& userId, const std::string& campaignId);
  void Open(const std::string& userId, const std::string& campaignId);
  void PostEvent(const std::string& eventCode);
  // Posts one attribute of an event through the helper class.
  void PostEvent(const std::string& eventCode, const std::string& key, const std::optional<Value>& value);

  // The attribute text of (key, value): {"keyData":<key>, "valueData":<value>} with the key and
  // text values as JSON strings and numbers as JSON numbers (absent: null).
  static std::string AttributeText(const std::string& key, const std::optional<Value>& value);

 private:
  std::unique_ptr<engine::PluginObject> howxm, howxmPlus;
};

}  // namespace HowxmSDK

class HowxmBridge {
 public:
  struct DeviceInfo {
    std::string manufactureName;
    std::string modelId;  // the model number in decimal
    std::string SN;
    int32_t activeDays = 0;
    double npsVersion = 0;
  };
  // One device of the ride as the device layer holds it (empty serial: skipped).
  struct SlotDevice {
    std::string manufacturer;
    int model = 0;
    std::string serial;
    double firmware = 0;
  };

  // What the bridge reads of the rest of the app; every member may stay empty.
  struct Hooks {
    std::function<std::string()> userId;                 // the signed-in rider, in decimal
    std::function<std::string()> matchTypeName;          // the current ride mode's name
    std::function<std::string()> appVersion;
    std::function<std::vector<SlotDevice>()> devices;    // the slots in slot order
    // Asks the server for the registration times of `serials`; completes with the reply's
    // "data" (nullopt on a failed request or another code).
    std::function<engine::Task<std::optional<nlohmann::json>>(std::vector<std::string> serials)> activeInfo;
    std::function<int64_t()> nowSeconds;                 // UTC seconds since 1970
  };
  static inline Hooks hooks;

  static HowxmBridge& Instance();

  bool isInit = false;
  std::map<std::string, DeviceInfo> unconfirmedDevices;
  std::map<std::string, DeviceInfo> activeDevices;

  void Init();
  engine::Task<void> PostEvent();

  // Whole days from `activeAt` to `now` (UTC seconds), truncated; 0 when in the future.
  static int32_t DaysSince(int64_t activeAt, int64_t now);

 private:
  std::vector<std::string> order_;  // serials in the order their devices were found
};

}  // namespace quorin
