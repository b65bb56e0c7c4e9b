/*
 * Keeps one world object with the advertised records and routes plug-in calls to it through a
 * small forwarding object. Starting discovery sends the records held so far; a service added later
 * is reported only while discovery runs. Install replaces the whole world, so a pointer taken from
 * Instance before that must not be used again.
 */
#include "engine/plugins/mdns/SimMDNS.h"

#include <memory>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine::sim {
namespace {

std::unique_ptr<SimMDNS>& World() {
  static std::unique_ptr<SimMDNS> world;
  return world;
}

class SimMDNSPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs&) override {
    auto* w = SimMDNS::Instance();
    // After Uninstall there is no world, so a plug-in object still held answers with an empty
    // text.
    return w ? w->Invoke(name) : "";
  }
};

}  // namespace

std::string SimMDNSRecord::Text() const {
  return name + ";" + address + ";" + std::to_string(port) + ";" + services + ";" + serial;
}

void SimMDNS::Install(std::vector<SimMDNSRecord> records) {
  World() = std::make_unique<SimMDNS>();
  World()->records_ = std::move(records);
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<SimMDNSPlugin>(); });
}

void SimMDNS::Uninstall() {
  PluginRegistry::Unregister(kClassName);
  World().reset();
}

SimMDNS* SimMDNS::Instance() { return World().get(); }

void SimMDNS::Advertise(const SimMDNSRecord& record) {
  // Drops the record of that name first, so a changed service replaces its old entry and moves to
  // the end.
  Withdraw(record.name);
  records_.push_back(record);
  if (discovering_) SendMessageToObject(kObjectName, "OnMDNSDataReceived", record.Text());
}

void SimMDNS::Withdraw(const std::string& name) {
  for (auto it = records_.begin(); it != records_.end();)
    it = it->name == name ? records_.erase(it) : it + 1;
}

void SimMDNS::SendRaw(const std::string& text) { SendMessageToObject(kObjectName, "OnMDNSDataReceived", text); }

std::string SimMDNS::Invoke(const std::string& method) {
  if (method == "startDiscovery") {
    // A repeated start counts again and sends the records again.
    ++startCalls_;
    discovering_ = true;
    for (const auto& r : records_) SendMessageToObject(kObjectName, "OnMDNSDataReceived", r.Text());
    return "";
  }
  if (method == "stopDiscovery") {
    discovering_ = false;
    return "";
  }
  Log::Warning("[SimMDNS] unknown method ", method);
  return "";
}

}  // namespace quorin::engine::sim
