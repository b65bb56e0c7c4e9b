// The simulated event-order payment of the app's main activity: "WeChatPay" with seven text
// arguments (prepay id, package, nonce, time stamp, signature, app id, merchant id) is recorded
// and answered with the scripted outcome text ("0" paid, "1" cancelled, "2" failed, "3" the
// payment app is missing) sent to "PayManager"."AndroidToApp" a frame later; the script may
// also answer nothing or make the call itself fail. Nothing is charged.
//
//   engine::SimEventOrderPay::Install();
//   engine::SimEventOrderPay::SetOutcome("3");
//   engine::SimEventOrderPay::Orders();     // {{"wx20…", "Sign=WXPay", …}}
//
// Script calls: any thread. The plug-in itself: main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorin::engine {

class SimEventOrderPay {
 public:
  static constexpr const char* kReceiver = "PayManager";
  static constexpr const char* kMethod = "AndroidToApp";
  // Joins the simulated main activity (installed when missing) and resets the script: every
  // payment is paid ("0").
  static void Install();
  static void Uninstall();
  // The outcome of the next payments; nullopt: no answer ever comes.
  static void SetOutcome(std::optional<std::string> outcome);
  // While set, the call itself fails (as when the activity has no payment bridge).
  static void SetFailing(bool failing);
  // The argument lists received, in order.
  static std::vector<std::vector<std::string>> Orders();
};

}  // namespace quorin::engine
