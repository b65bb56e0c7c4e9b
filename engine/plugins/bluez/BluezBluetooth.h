// The Bluetooth plug-in over BlueZ: installs the plug-in class "quorin.halvik.com.bletb.Entry"
// and plays the plug-in's side of the device hub's contract against bluetoothd on D-Bus
// (org.bluez), with the same methods and callback texts as the simulated plug-in: the adapter's
// power as the Bluetooth status, filtered discovery, connects and disconnects on Device1, the
// services found once resolved, notifications, control-point writes, device information, and
// dropped links reconnected when the device is seen again.
//
//   engine::bluez::BluezBluetooth::Install({});                      // the system bus
//   engine::bluez::BluezBluetooth::Install({"unix:path=/tmp/b/bus"});  // a private bus (tests)
//   // ... the hub's BLETBInit creates the plug-in object; callbacks go to "__BLEBridge".
//   engine::bluez::BluezBluetooth::Instance()->Status();               // "no adapter", ...
//
// The D-Bus work runs on the plug-in's own bus thread; callbacks reach the main thread as posted
// messages. Install, Uninstall and the plug-in object: main thread. Status: any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::engine::bluez {

struct BluezOptions {
  std::string busAddress;   // "" the system bus
  double callSeconds = 5;   // timeout of the quick calls (filter, discovery, reads)
  double connectSeconds = 30;  // timeout of a Device1 Connect
};

class BluezBluetooth {
 public:
  static constexpr const char* kClassName = "quorin.halvik.com.bletb.Entry";
  static constexpr const char* kHubObject = "__BLEBridge";

  // Installs the plug-in class (replacing an earlier one of that class name).
  static void Install(BluezOptions options);
  static void Uninstall();
  // The installed back-end, or nullptr.
  static BluezBluetooth* Instance();
  // Whether the bus at `address` ("" the system bus) has org.bluez with an adapter; waits at
  // most `seconds`. `why` (optional) says what is missing.
  static bool Available(const std::string& address, double seconds, std::string* why = nullptr);

  // What the plug-in last found about the Bluetooth side: "ready", "no bus", "no bluetoothd",
  // "no adapter", "adapter off", "not permitted" or "" before the first BLETBInit.
  std::string Status() const;
  // The last error a call on the bus gave ("" for none), e.g. a failed write.
  std::string LastError() const;

  // --- the plug-in's side (called by the plug-in object, main thread) ---
  std::string Invoke(const std::string& method, const std::vector<std::string>& args, int64_t number);
  void Detach();

  class Impl;
  ~BluezBluetooth();

 private:
  BluezBluetooth() = default;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::engine::bluez
