/*
 * Stands in for the survey SDK by registering three plug-in classes whose calls end in one
 * process-wide record instead of a network service. SDK and helper calls append keys, ids and
 * events to that record under its mutex, and the static getters copy them out under the same
 * mutex. Install empties the record before it registers the classes; Uninstall leaves it filled,
 * so results can still be read afterwards.
 */
#include "engine/plugins/survey/SimSurvey.h"

#include <memory>
#include <mutex>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {

namespace {

struct Record {
  std::mutex mu;
  std::vector<std::string> keys, ids;
  std::vector<SimSurvey::Event> events;
};

Record& R() {
  static Record r;
  return r;
}

// A missing argument or one of another type gives "", so a malformed call is still recorded, with
// an empty text. A whole number becomes its decimal text: 42 is recorded as "42".
std::string Text(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return "";
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  if (auto* n = std::get_if<int64_t>(&args[i])) return std::to_string(*n);
  return "";
}

class SdkPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    std::lock_guard lock(R().mu);
    if (name == "initializeSDK") {
      R().keys.push_back(Text(args, 0));
    } else if (name == "identify") {
      R().ids.push_back(Text(args, 0));
    } else if (name == "checkOpen" || name == "open" || name == "event") {
      // Questionnaires are not shown in the simulation.
    } else {
      Log::Warning("[SimSurvey] unknown method ", name);
    }
    return "";
  }
};

// The uid lives in the plug-in object, not in the shared record, so two customer objects keep
// separate ids and Clear does not touch them. Other method names are ignored without a warning.
class CustomerPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name == "setUid") uid_ = Text(args, 0);
    if (name == "getUid") return uid_;
    return "";
  }

 private:
  std::string uid_;
};

class HelperPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name != "PostEvent") {
      Log::Warning("[SimSurvey] unknown helper method ", name);
      return "";
    }
    std::lock_guard lock(R().mu);
    R().events.push_back({Text(args, 0), Text(args, 1)});
    return "";
  }
};

}  // namespace

void SimSurvey::Install() {
  Clear();
  PluginRegistry::Register(kSdkClass, [](const PluginArgs&) { return std::make_unique<SdkPlugin>(); });
  PluginRegistry::Register(kCustomerClass, [](const PluginArgs&) { return std::make_unique<CustomerPlugin>(); });
  PluginRegistry::Register(kHelperClass, [](const PluginArgs&) { return std::make_unique<HelperPlugin>(); });
}

void SimSurvey::Uninstall() {
  PluginRegistry::Unregister(kSdkClass);
  PluginRegistry::Unregister(kCustomerClass);
  PluginRegistry::Unregister(kHelperClass);
}

std::vector<std::string> SimSurvey::InitKeys() {
  std::lock_guard lock(R().mu);
  return R().keys;
}

std::vector<std::string> SimSurvey::Identities() {
  std::lock_guard lock(R().mu);
  return R().ids;
}

std::vector<SimSurvey::Event> SimSurvey::Events() {
  std::lock_guard lock(R().mu);
  return R().events;
}

std::vector<std::string> SimSurvey::Attributes(const std::string& code) {
  std::lock_guard lock(R().mu);
  std::vector<std::string> out;
  // Matches keep the order of posting, and a repeated attribute appears once for each post.
  for (auto& e : R().events)
    if (e.code == code) out.push_back(e.attribute);
  return out;
}

void SimSurvey::Clear() {
  std::lock_guard lock(R().mu);
  R().keys.clear();
  R().ids.clear();
  R().events.clear();
}

}  // namespace quorin::engine
