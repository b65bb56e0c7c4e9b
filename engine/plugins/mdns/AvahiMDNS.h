// The network-discovery plug-in over Avahi: installs the plug-in class
// "com.quorin.mdnsmodule.MDNSManager" and answers "startDiscovery"/"stopDiscovery" by browsing
// the network trainers' service type through avahi-daemon on D-Bus (org.freedesktop.Avahi).
// Every service found is resolved (IPv4: the trainer link is IPv4) and sent to the scene object
// "MDNSManager" as "OnMDNSDataReceived" with the text "name;address;port;services;serial", as
// the simulated plug-in sends it. The TXT record carries "services=0x1826,0x1818" and
// "serial=…"; a record without "services" is skipped (nothing could be matched on it).
//
//   engine::mdns::AvahiMDNS::Install({});                          // the system bus
//   engine::mdns::AvahiMDNS::Install({"unix:path=/tmp/b/bus"});    // a private bus (tests)
//   engine::mdns::AvahiMDNS::Instance()->Status();                 // "browsing", "no avahi-daemon", ...
//
// The D-Bus work runs on the plug-in's own bus thread; results reach the main thread as posted
// messages. Install, Uninstall and the plug-in object: main thread. Status: any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::engine::mdns {

struct AvahiOptions {
  std::string busAddress;                       // "" the system bus
  std::string serviceType = "_quorin-trainer._tcp";  // the type network trainers announce
  double callSeconds = 5;                       // timeout of the browse and resolve calls
};

class AvahiMDNS {
 public:
  static constexpr const char* kClassName = "com.quorin.mdnsmodule.MDNSManager";
  static constexpr const char* kObjectName = "MDNSManager";

  static void Install(AvahiOptions options);
  static void Uninstall();
  static AvahiMDNS* Instance();
  // Whether the bus at `address` has a running avahi-daemon; waits at most `seconds`. `why`
  // (optional) says what is missing.
  static bool Available(const std::string& address, double seconds, std::string* why = nullptr);

  // "" before the first discovery, then "browsing", "stopped", "no bus", "no avahi-daemon" or
  // "browse failed".
  std::string Status() const;
  // The last error ("" for none): a failed resolve, a record without its fields, ...
  std::string LastError() const;
  // The discovery texts sent so far (in order).
  std::vector<std::string> Sent() const;

  // --- the plug-in's side (main thread) ---
  std::string Invoke(const std::string& method, const std::vector<std::string>& args, int64_t number);
  void Detach();

  // The discovery text of a resolved service, or "" (with `why`) when its TXT record lacks the
  // services. Field separators in outside texts are replaced so the fields stay five.
  static std::string Text(const std::string& name, const std::string& address, uint16_t port,
                          const std::vector<std::vector<uint8_t>>& txt, std::string* why);

  class Impl;
  ~AvahiMDNS();

 private:
  AvahiMDNS() = default;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::engine::mdns
