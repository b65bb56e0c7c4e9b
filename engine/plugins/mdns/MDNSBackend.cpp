#include "engine/plugins/mdns/MDNSBackend.h"

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/plugins/mdns/AvahiMDNS.h"

namespace quorin::engine::mdns {
namespace {

const AppConfig::Setting& BackendSetting() {
  static const AppConfig::Setting s{MDNSBackend::kSetting, "auto", 0,
                                    "Network-trainer discovery: avahi, sim or auto (Avahi when avahi-daemon is on the bus)"};
  return s;
}
const AppConfig::Setting& BusSetting() {
  static const AppConfig::Setting s{MDNSBackend::kBusSetting, "", 0, "D-Bus address to find avahi-daemon on (empty: the system bus)"};
  return s;
}
const AppConfig::Setting& TypeSetting() {
  static const AppConfig::Setting s{MDNSBackend::kTypeSetting, AvahiOptions{}.serviceType, 0,
                                    "The DNS-SD service type network trainers announce"};
  return s;
}

}  // namespace

MDNSBackend::Kind MDNSBackend::Choose(bool scripted, std::string* why) {
  auto say = [why](const std::string& s) {
    Log::Info("[mDNS] ", s);
    if (why) *why = s;
  };
  const std::string value = BackendSetting().Get();
  BusSetting();
  TypeSetting();
  if (scripted && !AppConfig::IsOverridden(kSetting)) {
    say("simulated network discovery (scripted run)");
    return Kind::Sim;
  }
  if (value == "sim") {
    say("simulated network discovery (setting)");
    return Kind::Sim;
  }
  if (value == "avahi") {
    say("Avahi (setting)");
    return Kind::Avahi;
  }
  if (value != "auto") Log::Warning("[mDNS] unknown ", kSetting, " '", value, "', taken as auto");
  std::string reason;
  if (AvahiMDNS::Available(BusSetting().Get(), 2, &reason)) {
    say("Avahi (avahi-daemon is on the bus)");
    return Kind::Avahi;
  }
  say("simulated network discovery (" + reason + ")");
  return Kind::Sim;
}

void MDNSBackend::InstallAvahi() {
  AvahiOptions options;
  options.busAddress = BusSetting().Get();
  options.serviceType = TypeSetting().Get();
  AvahiMDNS::Install(options);
}

}  // namespace quorin::engine::mdns
