#include "engine/plugins/activity/SimMainActivity.h"

#include <memory>

#include "engine/plugins/NativePlugin.h"

namespace quorin::engine::sim {
namespace {

int opened = 0;

std::string Text(const PluginArg& a) {
  return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : "";
}

class Activity : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name != "openWechatLogin") return "";
    ++opened;
    std::string object = args.size() > 0 ? Text(args[0]) : "";
    std::string method = args.size() > 1 ? Text(args[1]) : "";
    std::string answer = SimMainActivity::authorize ? SimMainActivity::authorize() : "404;";
    SendMessageToObject(object, method, answer);
    return "";
  }
};

}  // namespace

void SimMainActivity::Install() {
  opened = 0;
  PluginRegistry::Register(kClassName,
                           [](const PluginArgs&) { return std::make_unique<Activity>(); });
}

void SimMainActivity::Uninstall() { PluginRegistry::Unregister(kClassName); }

int SimMainActivity::Opened() { return opened; }

}  // namespace quorin::engine::sim
