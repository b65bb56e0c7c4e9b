#include "engine/plugins/mdns/AvahiMDNS.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/bluez/BusThread.h"

namespace quorin::engine::mdns {
namespace {

constexpr const char* kService = "org.freedesktop.Avahi";
constexpr const char* kServer = "org.freedesktop.Avahi.Server";
constexpr const char* kBrowser = "org.freedesktop.Avahi.ServiceBrowser";
constexpr int32_t kAnyInterface = -1;
constexpr int32_t kInet = 0;  // IPv4
constexpr int32_t kServerRunning = 2;

std::unique_ptr<AvahiMDNS>& World() {
  static std::unique_ptr<AvahiMDNS> world;
  return world;
}

// The daemon is not on the bus (rather than refusing or failing a call).
bool Missing(const std::string& errorName) {
  return errorName == "org.freedesktop.DBus.Error.ServiceUnknown" || errorName == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

std::string Clean(std::string s) {
  for (char& c : s)
    if (c == ';' || static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

std::chrono::microseconds Timeout(double seconds) { return std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)); }

}  // namespace

std::string AvahiMDNS::Text(const std::string& name, const std::string& address, uint16_t port,
                            const std::vector<std::vector<uint8_t>>& txt, std::string* why) {
  std::string services, serial;
  bool hasServices = false;
  for (const auto& entry : txt) {
    std::string s(entry.begin(), entry.end());
    auto eq = s.find('=');
    if (eq == std::string::npos) continue;
    std::string key = s.substr(0, eq);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key == "services") services = s.substr(eq + 1), hasServices = true;
    else if (key == "serial") serial = s.substr(eq + 1);
  }
  if (!hasServices || services.empty()) {
    if (why) *why = "the TXT record of '" + Clean(name) + "' names no services";
    return "";
  }
  return Clean(name) + ";" + Clean(address) + ";" + std::to_string(port) + ";" + Clean(services) + ";" + Clean(serial);
}

class AvahiMDNS::Impl {
 public:
  explicit Impl(AvahiOptions o) : opt(std::move(o)) {}
  ~Impl() { Close(); }

  void Close() {
    if (!bus) return;
    bus->Call([this] {
      matches.clear();
      server.reset();
    });
    bus.reset();
  }

  // ---- main thread ----
  std::string Invoke(const std::string& method) {
    if (method == "startDiscovery") {
      attached = true;
      wanted = true;
      if (!bus) bus = std::make_unique<bluez::BusThread>(opt.busAddress);
      bus->Post([this] { Browse(); });
    } else if (method == "stopDiscovery") {
      wanted = false;
      if (bus) bus->Post([this] { StopBrowsing("stopped"); });
    } else {
      Log::Warning("[Avahi] unknown method ", method);
    }
    return "";
  }

  void Detach() {
    attached = false;
    wanted = false;
    if (bus) bus->Post([this] { StopBrowsing("stopped"); });
  }

  std::string Status() const {
    std::lock_guard lock(textMutex);
    return status;
  }
  std::string LastError() const {
    std::lock_guard lock(textMutex);
    return lastError;
  }
  std::vector<std::string> Sent() const {
    std::lock_guard lock(textMutex);
    return sent;
  }

  AvahiOptions opt;
  std::unique_ptr<bluez::BusThread> bus;

 private:
  // ---- bus thread ----
  // The error goes before the status that it explains: a reader who sees the status finds it.
  void SetStatus(const std::string& s) {
    std::lock_guard lock(textMutex);
    if (status != s) Log::Info("[Avahi] ", s);
    status = s;
  }
  void SetError(const std::string& e) {
    Log::Warning("[Avahi] ", e);
    std::lock_guard lock(textMutex);
    lastError = e;
  }

  sdbus::IProxy& Server() {
    if (!server) server = sdbus::createProxy(*bus->Connection(), kService, "/");
    return *server;
  }

  void Browse() {
    auto* c = bus->Connection();
    if (!c) {
      SetError("no bus: " + bus->OpenError());
      SetStatus("no bus");
      return;
    }
    if (!wanted || !browser.empty()) return;
    if (matches.empty()) {
      matches.push_back(c->addMatch(std::string("type='signal',sender='") + kService + "',interface='" + kBrowser + "'",
                                    [this](sdbus::Message& m) { OnBrowser(m); }));
      matches.push_back(c->addMatch(
          "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
              std::string(kService) + "'",
          [this](sdbus::Message& m) { OnNameOwner(m); }));
    }
    sdbus::ObjectPath path;
    try {
      Server().callMethod("ServiceBrowserNew").onInterface(kServer).withTimeout(Timeout(opt.callSeconds))
          .withArguments(kAnyInterface, kInet, opt.serviceType, std::string(), uint32_t{0}).storeResultsTo(path);
    } catch (const sdbus::Error& e) {
      server.reset();
      SetError("browsing " + opt.serviceType + ": " + e.getName() + " " + e.getMessage());
      SetStatus(Missing(e.getName()) ? "no avahi-daemon" : "browse failed");
      return;
    }
    browser = path;
    SetStatus("browsing");
  }

  void StopBrowsing(const std::string& why) {
    if (!browser.empty() && bus->Connection()) {
      try {
        sdbus::createProxy(*bus->Connection(), kService, browser)->callMethodAsync("Free").onInterface(kBrowser)
            .withTimeout(Timeout(opt.callSeconds)).uponReplyInvoke([](const sdbus::Error*) {});
      } catch (const sdbus::Error&) {
      }
    }
    browser.clear();
    ++generation;
    if (Status() == "browsing") SetStatus(why);
  }

  void OnNameOwner(sdbus::Message& m) {
    std::string name, before, after;
    m >> name >> before >> after;
    if (name != kService) return;
    browser.clear();
    server.reset();
    ++generation;
    if (after.empty()) {
      SetError("avahi-daemon left the bus");
      SetStatus("no avahi-daemon");
    } else if (wanted) {
      Browse();  // a restarted daemon: browse again, it announces what it finds
    }
  }

  void OnBrowser(sdbus::Message& m) {
    if (browser.empty() || m.getPath() != browser) return;
    const std::string member = m.getMemberName();
    if (member == "Failure") {
      std::string error;
      m >> error;
      browser.clear();
      SetError("browsing " + opt.serviceType + ": " + error);
      SetStatus("browse failed");
      return;
    }
    if (member != "ItemNew") return;
    int32_t iface = 0, protocol = 0;
    std::string name, type, domain;
    uint32_t flags = 0;
    try {
      m >> iface >> protocol >> name >> type >> domain >> flags;
    } catch (const sdbus::Error& e) {
      SetError("a malformed ItemNew: " + e.getMessage());
      return;
    }
    Resolve(iface, protocol, name, type, domain);
  }

  void Resolve(int32_t iface, int32_t protocol, const std::string& name, const std::string& type, const std::string& domain) {
    const int gen = generation;
    Server().callMethodAsync("ResolveService").onInterface(kServer).withTimeout(Timeout(opt.callSeconds))
        .withArguments(iface, protocol, name, type, domain, kInet, uint32_t{0})
        .uponReplyInvoke([this, gen, name](const sdbus::Error* e, int32_t, int32_t, std::string, std::string, std::string,
                                           std::string host, int32_t, std::string address, uint16_t port,
                                           std::vector<std::vector<uint8_t>> txt, uint32_t) {
          if (e) {
            SetError("resolving '" + Clean(name) + "': " + e->getName() + " " + e->getMessage());
            return;
          }
          if (gen != generation || !wanted) return;  // discovery stopped meanwhile
          std::string why;
          std::string text = AvahiMDNS::Text(name, address, port, txt, &why);
          if (text.empty()) {
            SetError(why + " (" + host + ")");
            return;
          }
          {
            std::lock_guard lock(textMutex);
            sent.push_back(text);
          }
          if (attached) SendMessageToObject(kObjectName, "OnMDNSDataReceived", text);
        });
  }

  std::atomic<bool> attached{false}, wanted{false};
  std::unique_ptr<sdbus::IProxy> server;
  std::vector<sdbus::Slot> matches;
  std::string browser;
  int generation = 0;

  mutable std::mutex textMutex;
  std::string status, lastError;
  std::vector<std::string> sent;
};

void AvahiMDNS::Install(AvahiOptions options) {
  Uninstall();
  World().reset(new AvahiMDNS());
  World()->impl_ = std::make_shared<Impl>(std::move(options));
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<ForwardingPlugin<AvahiMDNS>>(); });
}

void AvahiMDNS::Uninstall() {
  if (!World()) return;
  PluginRegistry::Unregister(kClassName);
  World().reset();
}

AvahiMDNS* AvahiMDNS::Instance() { return World().get(); }
AvahiMDNS::~AvahiMDNS() = default;

std::string AvahiMDNS::Status() const { return impl_->Status(); }
std::string AvahiMDNS::LastError() const { return impl_->LastError(); }
std::vector<std::string> AvahiMDNS::Sent() const { return impl_->Sent(); }
std::string AvahiMDNS::Invoke(const std::string& method, const std::vector<std::string>&, int64_t) { return impl_->Invoke(method); }
void AvahiMDNS::Detach() { impl_->Detach(); }

bool AvahiMDNS::Available(const std::string& address, double seconds, std::string* why) {
  bluez::BusThread bus(address);
  bool found = false;
  std::string reason = "no answer";
  bool ran = bus.Call(
      [&] {
        auto* c = bus.Connection();
        if (!c) {
          reason = "no bus: " + bus.OpenError();
          return;
        }
        try {
          int32_t state = 0;
          sdbus::createProxy(*c, kService, "/")->callMethod("GetState").onInterface(kServer).withTimeout(Timeout(seconds))
              .storeResultsTo(state);
          found = state == kServerRunning;
          reason = found ? "" : "avahi-daemon is not running (state " + std::to_string(state) + ")";
        } catch (const sdbus::Error& e) {
          reason = Missing(e.getName()) ? "no avahi-daemon" : "avahi-daemon: " + e.getName();
        }
      },
      seconds + 1);
  if (!ran) reason = "the bus did not answer";
  if (why) *why = reason;
  return found;
}

}  // namespace quorin::engine::mdns
