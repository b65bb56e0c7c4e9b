// The simulated network-discovery plug-in: installs the plug-in class
// "com.quorin.mdnsmodule.MDNSManager" and answers its discovery calls with the services that
// network trainers advertise, each sent to the scene object "MDNSManager" as
// "OnMDNSDataReceived" with the text "name;address;port;service,service;serial".
//
//   engine::sim::SimMDNS::Install({{"KICKR 1234", "127.0.0.1", port, "0x1826,0x1818", "SN1234"}});
//   // the app's MDNSManager calls "startDiscovery"; every record arrives at the next frame.
//   engine::sim::SimMDNS::Instance()->Advertise({...});   // a trainer switched on later
//
// Main thread only (answers are posted with SendMessageToObject).
#pragma once

#include <string>
#include <vector>

namespace quorin::engine::sim {

struct SimMDNSRecord {
  std::string name;
  std::string address;
  int port = 0;
  std::string services;  // comma-separated service identifiers
  std::string serial;
  // The callback text of this record.
  std::string Text() const;
};

class SimMDNS {
 public:
  static constexpr const char* kClassName = "com.quorin.mdnsmodule.MDNSManager";
  static constexpr const char* kObjectName = "MDNSManager";

  // Installs the plug-in class with these advertised services (replacing an earlier one).
  static void Install(std::vector<SimMDNSRecord> records);
  static void Uninstall();
  static SimMDNS* Instance();

  // Adds (or replaces, by name) a service; reported at once while discovering.
  void Advertise(const SimMDNSRecord& record);
  // Stops advertising a service.
  void Withdraw(const std::string& name);
  // Sends a raw callback text (malformed announcements in tests).
  void SendRaw(const std::string& text);
  bool Discovering() const { return discovering_; }
  int StartCalls() const { return startCalls_; }

  // --- the plug-in's side ---
  std::string Invoke(const std::string& method);

 private:
  std::vector<SimMDNSRecord> records_;
  bool discovering_ = false;
  int startCalls_ = 0;
};

}  // namespace quorin::engine::sim
