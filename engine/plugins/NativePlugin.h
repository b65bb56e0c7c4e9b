// The native plug-in bridge: the app creates a plug-in object by its class name and calls its
// methods by name with text or number arguments; plug-ins answer by sending a text to a method
// of a scene object found by name, delivered on the main thread.
//
//   engine::PluginObject ble("quorin.halvik.com.bletb.Entry");
//   ble.Call("startScan", {});
//   std::string v = ble.CallString("getVersion", {});
//   // inside the plug-in:  engine::SendMessageToObject("__BLEBridge", "OnScanResult", json);
//   // receiving side: a component deriving from engine::MessageReceiver handles it.
//
// Main thread for calls; SendMessageToObject may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/GameObject.h"

namespace quorin::engine {

using PluginArg = std::variant<std::string, int64_t, double, bool>;
using PluginArgs = std::vector<PluginArg>;

// What a plug-in class implements. Results are texts (empty when the method returns nothing).
class NativePlugin {
 public:
  virtual ~NativePlugin() = default;
  // Runs method `name`; returns its result text ("" for none). Unknown methods return "" and log.
  virtual std::string Invoke(const std::string& name, const PluginArgs& args) = 0;
};

// Plug-in classes installed by class name (the simulated plug-ins register here).
class PluginRegistry {
 public:
  using Factory = std::function<std::unique_ptr<NativePlugin>(const PluginArgs& ctorArgs)>;
  static void Register(const std::string& className, Factory factory);
  static void Unregister(const std::string& className);
  static bool Has(const std::string& className);
  static std::unique_ptr<NativePlugin> Create(const std::string& className, const PluginArgs& ctorArgs);
};

// An instance of a plug-in class. A class that is not installed gives an object whose calls do
// nothing and return "" (and a log line), as on a platform without the plug-in.
class PluginObject {
 public:
  explicit PluginObject(const std::string& className, const PluginArgs& ctorArgs = {});
  bool Valid() const { return static_cast<bool>(impl_); }
  void Call(const std::string& method, const PluginArgs& args = {});
  std::string CallString(const std::string& method, const PluginArgs& args = {});
  int64_t CallInt(const std::string& method, const PluginArgs& args = {});
  bool CallBool(const std::string& method, const PluginArgs& args = {});
  NativePlugin* Get() const { return impl_.get(); }

 private:
  std::string className_;
  std::unique_ptr<NativePlugin> impl_;
};

// A component that receives plug-in messages sent to its object by method name.
class MessageReceiver : public Component {
 public:
  // Registers the handler for `method`.
  void On(const std::string& method, std::function<void(const std::string&)> handler);
  // Delivers one message; returns false when no handler has that name.
  bool Receive(const std::string& method, const std::string& text);

 private:
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> handlers_;
};

// Sends `text` to method `method` of the active scene object named `objectName`, on the main
// thread at the next frame. A missing object or method is logged and dropped. Any thread.
void SendMessageToObject(const std::string& objectName, const std::string& method, const std::string& text);

}  // namespace quorin::engine
