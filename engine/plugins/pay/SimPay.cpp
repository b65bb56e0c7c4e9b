/*
 * Records payment orders and answers each with the scripted state, under a mutex shared by the
 * script calls and the plug-in objects. A scripted state serves one payment, then the script falls
 * back to "0". The answer goes to the object and method named in the eighth and ninth arguments.
 */
#include "engine/plugins/pay/SimPay.h"

#include <mutex>

#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {
namespace {

struct Script {
  std::mutex mu;
  std::string next = "0";
  std::vector<std::string> orders;
};

Script& S() {
  static Script s;
  return s;
}

std::string Text(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return "";
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  if (auto* n = std::get_if<int64_t>(&args[i])) return std::to_string(*n);
  return "";
}

class PayPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name != "pay") return "";
    std::string order, state;
    // A missing argument leaves an empty place, so the order keeps its seven fields: three
    // arguments a, b, c give "a|b|c||||".
    for (size_t i = 0; i < 7; ++i) order += (i ? "|" : "") + Text(args, i);
    {
      std::lock_guard lock(S().mu);
      S().orders.push_back(order);
      state = S().next;
      S().next = "0";
    }
    SendMessageToObject(Text(args, 7), Text(args, 8), state);
    return "";
  }
};

}  // namespace

void SimPay::Install() {
  {
    std::lock_guard lock(S().mu);
    S().next = "0";
    S().orders.clear();
  }
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<PayPlugin>(); });
}

void SimPay::Uninstall() { PluginRegistry::Unregister(kClassName); }

void SimPay::SetNextState(const std::string& state) {
  std::lock_guard lock(S().mu);
  S().next = state;
}

std::vector<std::string> SimPay::Orders() {
  std::lock_guard lock(S().mu);
  return S().orders;
}

}  // namespace quorin::engine
