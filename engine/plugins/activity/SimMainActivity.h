// The simulated Android activity of the app: the methods the app calls on its own activity
// class by name. It records what it was asked to share ("shareImage": a picture path and the
// share type, 0 chat or 1 Moments) and the chat sign-ins it was asked to open. A chat sign-in
// ("openWechatLogin" with the receiving object and method) answers a frame later by sending the
// authorisation result to that method: "0;<one-time code>", "404;" (the chat app is not
// installed) or "-2;" (cancelled); the host decides the answer (the local account server mints
// the codes).
//
//   engine::SimMainActivity::Install();
//   engine::PluginObject jo(engine::SimMainActivity::kClassName);
//   jo.Call("shareImage", {std::string("/data/1001/shareimgs/x.png"), int64_t{1}});
//   engine::SimMainActivity::SharedImages();   // {{"/data/1001/shareimgs/x.png", 1}}
//
// Script calls: any thread. The plug-in itself: main thread (as every plug-in call).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {

class SimMainActivity {
 public:
  static constexpr const char* kClassName = "com.halvik.quorinMatch.MainActivity";
  // Installs the plug-in class and forgets what was recorded.
  static void Install();
  static void Uninstall();
  // Pictures handed to "shareImage", in order: path and type.
  static std::vector<std::pair<std::string, int64_t>> SharedImages();
  // How many times "openWechatLogin" was called.
  static int WechatLogins();
  // The answer of the next chat sign-in; unset: "404;". Main thread.
  static inline std::function<std::string()> authorize;
  // Handles "WeChatPay" (the event-order payment; the simulated payment installs it); unset:
  // the method is unknown. Main thread.
  static inline std::function<std::string(const PluginArgs&)> weChatPay;
};

}  // namespace quorin::engine
