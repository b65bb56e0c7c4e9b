// The event-order payment bridge: a web page's payment order handed to the phone's payment app
// through the app's main activity ("WeChatPay", seven texts), and the outcome ("0" paid, "1"
// cancelled, "2" failed, "3" no payment app) that comes back to "AndroidToApp" handed to the one
// payment in progress. Payment parameters are never written to the log.
//
//   PayManager::Create();
//   PayManager::manager->AppWechatPay(prepayid, package, nonce, ts, sign, appid, partner,
//                                     [](const std::string& state) { Tell(state); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/plugins/NativePlugin.h"

namespace quorin {

enum class PayType : int { None = 0, EventOrder = 2 };

class PayManager : public engine::MessageReceiver {
 public:
  static constexpr const char* kActivityClass = "com.halvik.quorinMatch.MainActivity";
  static PayManager* manager;

  std::unique_ptr<engine::PluginObject> jo;
  PayType payType = PayType::None;
  std::function<void(const std::string&)> eventOrderCallback;
  // A payment was handed over and its outcome has not come yet.
  bool waiting = false;

  // The bridge on its persistent "PayManager" object (once).
  static PayManager* Create();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void AppWechatPay(const std::string& prepayid, const std::string& package, const std::string& noncestr,
                    int64_t timestamp, const std::string& sign, const std::string& appid,
                    const std::string& partnerid, std::function<void(const std::string&)> callback);
  void AndroidToApp(const std::string& state);
  void IosToApp(const std::string& state);
  // The app is in front again: without an outcome the busy overlay goes (a late outcome still
  // reaches the callback).
  void OnAppForeground();

 private:
  void Outcome(const std::string& state);
};

}  // namespace quorin
