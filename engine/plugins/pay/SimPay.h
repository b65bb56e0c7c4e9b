// The simulated chat-payment plug-in: takes a payment order and answers with a state text
// ("0" paid, anything else failed, as the script says) sent to the caller's scene object and
// method, as the payment app does when it returns.
//
//   engine::SimPay::Install();
//   engine::SimPay::SetNextState("-2");                       // the rider cancels
//   engine::PluginObject pay(engine::SimPay::kClassName);
//   pay.Call("pay", {prepayid, package, noncestr, timestamp, sign, appid, partnerid, "Host", "OnPay"});
//
// Script calls: any thread. The plug-in itself: main thread (as every plug-in call).
#pragma once

#include <string>
#include <vector>

namespace quorin::engine {

class SimPay {
 public:
  static constexpr const char* kClassName = "quorin.pay.Chat";
  static void Install();  // and resets the script: every payment succeeds
  static void Uninstall();
  static void SetNextState(const std::string& state);
  // The orders received, each as "prepayid|package|noncestr|timestamp|sign|appid|partnerid".
  static std::vector<std::string> Orders();
};

}  // namespace quorin::engine
