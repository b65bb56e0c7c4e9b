// A stand-in for bluetoothd on a private D-Bus bus (testing::PrivateBus): owns "org.bluez" and
// exports an adapter and devices with their GATT services and characteristics through the
// object manager, as bluetoothd does. Devices appear once discovery starts (filtered by the
// discovery filter's UUIDs), connect and resolve their services, stream their notifications
// every 50 ms while subscribed, answer the Fitness Machine control point with an indication
// and the maker's page-protocol requests with their pages, and record every write. Tests drop
// and return links, remove the adapter and send one-off notifications.
//
//   testing::PrivateBus bus;  bus.Start(&why);
//   testing::FakeBluez bluez(bus.Address(), testing::FakeBluez::ThreeDevices());
//   ASSERT_TRUE(bluez.Start(&why));
//   ... the plug-in under test on bus.Address() ...
//   for (auto& w : bluez.Writes()) ...;                 // what was written, byte for byte
//
// Any thread (the fake's work runs on its own bus thread).
#pragma once

#include <chrono>
#include <optional>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/plugins/sim/SimPageProtocol.h"

namespace quorin::testing {

struct FakeBluezChar {
  std::string uuid;                 // 16-bit ("2ad2") or full form
  std::vector<std::string> flags;   // "read", "write", "write-without-response", "notify", "indicate"
  std::vector<uint8_t> value;       // what a read gives
  // The n-th notification (n from 0) while subscribed; none when empty.
  std::function<std::vector<uint8_t>(int n)> stream;
  bool failWrites = false;          // writes are refused with org.bluez.Error.Failed
};

struct FakeBluezService {
  std::string uuid;
  std::vector<FakeBluezChar> chars;
};

struct FakeBluezDevice {
  std::string address, name;
  int16_t rssi = -60;
  std::vector<std::string> uuids;  // advertised services
  std::map<uint16_t, std::vector<uint8_t>> manufacturer;
  std::vector<FakeBluezService> services;  // what it offers once connected
  // The maker's page protocol: enabled, writes to its characteristic are answered with a
  // notification on it while subscribed.
  engine::sim::SimPageDevice page;
};

// One write a device took.
struct FakeBluezWrite {
  std::string address, characteristic;  // the characteristic in its 16-bit or full form, lower case
  std::vector<uint8_t> bytes;
  std::string type;  // "request" or "command"
  bool refused = false;
  std::chrono::steady_clock::time_point at;  // when the fake took it
};

class FakeBluez {
 public:
  FakeBluez(std::string busAddress, std::vector<FakeBluezDevice> devices);
  ~FakeBluez();
  FakeBluez(const FakeBluez&) = delete;
  FakeBluez& operator=(const FakeBluez&) = delete;

  // An FTMS trainer ("5A:00:00:00:00:01", indoor bike data, control point, device
  // information), a cycling power meter ("…:02") and a heart-rate strap ("…:03") with a steady
  // rider of 200 W, 85 rpm, 30 km/h and 140 bpm.
  static std::vector<FakeBluezDevice> ThreeDevices();

  // Connects, owns "org.bluez" and exports the adapter (powered); false with the reason.
  bool Start(std::string* error);

  std::vector<FakeBluezWrite> Writes() const;
  // The UUIDs of the last discovery filter.
  std::vector<std::string> Filter() const;
  bool Discovering() const;
  bool IsConnected(const std::string& address) const;
  int ConnectCalls(const std::string& address) const;
  // When the device's services last resolved after a connect (none: never).
  std::optional<std::chrono::steady_clock::time_point> ResolvedAt(const std::string& address) const;
  // Notifications sent from a device so far.
  int Notifications(const std::string& address) const;
  // The link drops (Connected false, services gone) and the device stays out of reach.
  void DropLink(const std::string& address);
  // The device is in reach again and advertises (its signal strength changes).
  void ReturnLink(const std::string& address);
  // One notification on a characteristic of a connected device (ignores subscriptions).
  void Notify(const std::string& address, const std::string& characteristic, const std::vector<uint8_t>& bytes);
  // Switches the adapter on or off (off drops every link).
  void SetPowered(bool on);
  // The adapter and its devices leave the bus.
  void RemoveAdapter();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorin::testing
