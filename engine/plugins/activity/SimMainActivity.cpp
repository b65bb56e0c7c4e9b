/*
 * Answers the calls made by name on the app's activity class and keeps what they asked for where
 * static accessors can read it back. The records live outside the plug-in object, so they outlast
 * it until Install clears them, and one mutex guards them. A sign-in result leaves through
 * SendMessageToObject, so the caller gets it at a later frame, not as a return value.
 */
#include "engine/plugins/activity/SimMainActivity.h"

#include <mutex>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {
namespace {

struct Record {
  std::mutex mu;
  std::vector<std::pair<std::string, int64_t>> shared;
  int wechat = 0;
};

Record& R() {
  static Record r;
  return r;
}

class ActivityPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    std::lock_guard lock(R().mu);
    if (name == "shareImage") {
      std::string path;
      // Stays -1 when the type is missing or not a number; a double is truncated, so 1.0 is
      // recorded as 1.
      int64_t type = -1;
      if (!args.empty())
        if (auto* s = std::get_if<std::string>(&args[0])) path = *s;
      if (args.size() > 1) {
        if (auto* i = std::get_if<int64_t>(&args[1]))
          type = *i;
        else if (auto* d = std::get_if<double>(&args[1]))
          type = static_cast<int64_t>(*d);
      }
      R().shared.emplace_back(path, type);
      return "";
    }
    if (name == "openWechatLogin") {
      ++R().wechat;
      // A missing or non-text argument reads as empty text.
      auto text = [&](size_t i) -> std::string {
        if (args.size() <= i) return "";
        auto* v = std::get_if<std::string>(&args[i]);
        return v ? *v : "";
      };
      std::string answer = SimMainActivity::authorize ? SimMainActivity::authorize() : "404;";
      SendMessageToObject(text(0), text(1), answer);
      return "";
    }
    if (name == "WeChatPay" && SimMainActivity::weChatPay) {
      // The call runs on a copy, so the function stays alive even if it reassigns weChatPay
      // meanwhile.
      auto handle = SimMainActivity::weChatPay;
      return handle(args);
    }
    Log::Warning("[MainActivity] unknown method " + name);
    return "";
  }
};

}  // namespace

void SimMainActivity::Install() {
  {
    std::lock_guard lock(R().mu);
    R().shared.clear();
    R().wechat = 0;
  }
  PluginRegistry::Register(kClassName,
                           [](const PluginArgs&) { return std::make_unique<ActivityPlugin>(); });
}

void SimMainActivity::Uninstall() { PluginRegistry::Unregister(kClassName); }

std::vector<std::pair<std::string, int64_t>> SimMainActivity::SharedImages() {
  std::lock_guard lock(R().mu);
  return R().shared;
}

int SimMainActivity::WechatLogins() {
  std::lock_guard lock(R().mu);
  return R().wechat;
}

}  // namespace quorin::engine
