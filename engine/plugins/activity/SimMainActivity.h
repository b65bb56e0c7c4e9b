// The simulated activity of the app ("com.halvik.quorinMatch.MainActivity"): its WeChat
// authorisation. "openWechatLogin"(object, method) answers, a frame later, by sending the
// authorisation result to that object's method: "0;<code>" with a one-time code, "404;" when
// WeChat is not installed, "-2;" when the rider cancels. Where the code comes from is the
// host's choice (the local account server mints them).
//
//   engine::sim::SimMainActivity::Install();
//   engine::sim::SimMainActivity::authorize = [&] { return "0;" +
//   accounts.MintWeChatCode("wx-ann"); };
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace quorin::engine::sim {

class SimMainActivity {
 public:
  static constexpr const char* kClassName = "com.halvik.quorinMatch.MainActivity";
  // The answer of the next authorisation; unset: "404;" (WeChat not installed).
  static inline std::function<std::string()> authorize;
  // Registers the plug-in class and resets the count.
  static void Install();
  static void Uninstall();
  // How many authorisations were started.
  static int Opened();
};

}  // namespace quorin::engine::sim
