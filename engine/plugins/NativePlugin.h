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

#include <cstdint>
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
// Invoke runs on the thread that calls the PluginObject (the main thread); an exception thrown
// from it is logged and the call returns "".
class NativePlugin {
 public:
  virtual ~NativePlugin() = default;
  // Runs method `name`; returns its result text ("" for none). Unknown methods return "" and log.
  virtual std::string Invoke(const std::string& name, const PluginArgs& args) = 0;
};

// A plug-in object that hands every call to the one live back-end `T::Instance()` as the
// arguments' texts and their last number (the Bluetooth back-ends take their calls this way),
// and detaches the back-end when the app drops the object. Main thread, like every plug-in.
template <class T>
class ForwardingPlugin : public NativePlugin {
 public:
  ~ForwardingPlugin() override {
    if (auto* w = T::Instance()) w->Detach();
  }
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    auto* w = T::Instance();
    if (!w) return "";
    std::vector<std::string> texts;
    texts.reserve(args.size());
    int64_t number = 0;
    for (const auto& a : args) {
      if (auto* s = std::get_if<std::string>(&a)) texts.push_back(*s);
      else if (auto* i = std::get_if<int64_t>(&a)) number = *i, texts.push_back(std::to_string(*i));
      else if (auto* d = std::get_if<double>(&a)) number = static_cast<int64_t>(*d), texts.push_back(std::to_string(*d));
      else if (auto* b = std::get_if<bool>(&a)) texts.push_back(*b ? "true" : "false");
    }
    return w->Invoke(name, texts, number);
  }
};

// Plug-in classes installed by class name (the simulated plug-ins register here). Any thread.
// Register replaces an earlier factory of the same class; a null factory uninstalls it.
class PluginRegistry {
 public:
  using Factory = std::function<std::unique_ptr<NativePlugin>(const PluginArgs& ctorArgs)>;
  static void Register(const std::string& className, Factory factory);
  static void Unregister(const std::string& className);
  static bool Has(const std::string& className);
  static std::unique_ptr<NativePlugin> Create(const std::string& className, const PluginArgs& ctorArgs);
};

// Installs a plug-in class for the lifetime of this value (tests, simulated plug-ins); the class
// is uninstalled again when it goes away.
class PluginRegistration {
 public:
  PluginRegistration(std::string className, PluginRegistry::Factory factory);
  ~PluginRegistration();
  PluginRegistration(const PluginRegistration&) = delete;
  PluginRegistration& operator=(const PluginRegistration&) = delete;

 private:
  std::string className_;
};

// An instance of a plug-in class. A class that is not installed gives an object whose calls do
// nothing and return "" (one log line when the object is made), as on a platform without the
// plug-in. Main thread.
class PluginObject {
 public:
  explicit PluginObject(const std::string& className, const PluginArgs& ctorArgs = {});
  // True when the class was installed and its instance was made.
  bool Valid() const { return static_cast<bool>(impl_); }
  const std::string& ClassName() const { return className_; }
  // Calls a method that returns nothing.
  void Call(const std::string& method, const PluginArgs& args = {});
  // Calls a method and returns its text ("" for an uninstalled class or a failed call).
  std::string CallString(const std::string& method, const PluginArgs& args = {});
  // Calls a method and reads its text as a whole number; 0 when it is not one.
  int64_t CallInt(const std::string& method, const PluginArgs& args = {});
  // Calls a method and reads its text as a flag: "true", "True" or "1" give true.
  bool CallBool(const std::string& method, const PluginArgs& args = {});
  // The plug-in instance, or nullptr for an uninstalled class.
  NativePlugin* Get() const { return impl_.get(); }

 private:
  std::string className_;
  std::unique_ptr<NativePlugin> impl_;
};

// A component that receives plug-in messages sent to its object by method name. Main thread.
class MessageReceiver : public Component {
 public:
  // Registers the handler for `method`, replacing an earlier one of that name.
  void On(const std::string& method, std::function<void(const std::string&)> handler);
  // Delivers one message; returns false when no handler has that name. A handler that throws is
  // logged; the message still counts as delivered.
  bool Receive(const std::string& method, const std::string& text);
  // True when a handler for `method` is registered.
  bool Handles(const std::string& method) const;

 private:
  friend bool DeliverMessage(const std::string&, const std::string&, const std::string&);
  using Handler = std::function<void(const std::string&)>;
  // Each handler is shared so that a call holds it while it runs (the handler may replace
  // itself) without copying the function.
  using Entry = std::pair<std::string, std::shared_ptr<const Handler>>;
  // The entry that handles `method`, or nullptr. Names are unique among the entries, and a
  // plug-in sends a few methods over and over (its devices' notifications in turn): the entries
  // found last are looked at first.
  const Entry* Find(const std::string& method) const;
  // Runs `handler` (the one for `method`) on `text`, the errors logged.
  void Run(const std::string& method, std::shared_ptr<const Handler> handler, const std::string& text);
  std::vector<Entry> handlers_;
  // Indices of the entries Find found last (kNone: none), the oldest replaced first.
  static constexpr uint32_t kNone = UINT32_MAX;
  mutable uint32_t recent_[4] = {kNone, kNone, kNone, kNone};
  mutable uint32_t nextRecent_ = 0;
};

// Sends `text` to method `method` of the active scene object named `objectName`, on the main
// thread at the next frame. A missing object or method is logged and dropped. Any thread.
void SendMessageToObject(const std::string& objectName, const std::string& method, const std::string& text);

// Delivers at once what SendMessageToObject posts: to every MessageReceiver of the first active
// object named `objectName` that handles `method`. Returns false (and logs) when nothing took it.
// Main thread.
bool DeliverMessage(const std::string& objectName, const std::string& method, const std::string& text);

}  // namespace quorin::engine
