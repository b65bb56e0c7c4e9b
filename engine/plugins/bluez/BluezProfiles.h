// What the BlueZ plug-in knows of the Bluetooth profiles the device hub reads: the service UUIDs
// a search for each device kind filters on, the discovery service bits of advertised services,
// the callback each notifying characteristic feeds, the characteristic each write method
// addresses, and the discovery entry text.
//
//   BluezProfiles::Short("00002a37-0000-1000-8000-00805f9b34fb");     // "2a37"
//   BluezProfiles::NotifyCallback("2a37");                             // "OnHeart"
//   BluezProfiles::ScanUuids(4);                                       // heart: {"0000180d-…"}
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorin::engine::bluez {

class BluezProfiles {
 public:
  // The trainer extension characteristic inside the Cycling Power service (ERG, simulation
  // mode and grade commands).
  static constexpr const char* kTrainerExtension = "a026e005-0a7d-4ab3-97fa-f1500f9feb8b";
  static constexpr const char* kFecService = "6e40fec1-b5a3-f393-e0a9-e50e24dcca9e";
  static constexpr const char* kFecRx = "6e40fec2-b5a3-f393-e0a9-e50e24dcca9e";  // notifications
  static constexpr const char* kFecTx = "6e40fec3-b5a3-f393-e0a9-e50e24dcca9e";  // writes
  // The maker's own service: the light / bike-computer characteristic (written, replies on
  // its notifying companion) and the page-protocol characteristic (written and notifying).
  static constexpr const char* kMakerService = "8ce5cc01-0a4d-11e9-ab14-d663bd873d93";
  static constexpr const char* kBikeComputerWrite = "8ce5cc02-0a4d-11e9-ab14-d663bd873d93";
  static constexpr const char* kBikeComputerNotify = "8ce5cc03-0a4d-11e9-ab14-d663bd873d93";
  static constexpr const char* kPageProtocol = "8ce5cc05-0a4d-11e9-ab14-d663bd873d93";
  // The console maker's service: its keep-alive and ride-data characteristics.
  static constexpr const char* kConsoleService = "59554c55-8000-6666-8888-4d4552414348";
  static constexpr const char* kConsoleHeart = "59554c55-0000-6666-8888-4d4552414348";
  static constexpr const char* kConsoleData = "59554c55-0001-6666-8888-4d4552414348";

  // The lower-case 16-bit form ("180d") of a UUID on the Bluetooth base, else the whole UUID in
  // lower case.
  static std::string Short(const std::string& uuid);
  // The full 128-bit form of a 16-bit UUID ("180d" → "0000180d-0000-1000-8000-00805f9b34fb");
  // any other text is returned in lower case.
  static std::string Full(const std::string& uuid);
  // The service UUIDs a search for device kind `type` filters on (-1 and unknown kinds: all).
  static std::vector<std::string> ScanUuids(int type);
  // Discovery service bits (1 FE-C, 2 power, 4 speed and cadence, 8 heart rate, 16 fitness
  // machine bike, 32 fitness machine rower) of the advertised services; the fitness machine's
  // service data tells a rower from a bike (a bike when absent).
  static int ServiceBits(const std::vector<std::string>& uuids,
                         const std::map<std::string, std::vector<uint8_t>>& serviceData);
  // The hub callback a notifying characteristic feeds ("" for none).
  static const char* NotifyCallback(const std::string& characteristic);
  // The hub's support report of a GATT service, given the characteristics it holds (several
  // reports for one service are possible; empty for a service the hub does not use).
  static std::vector<const char*> SupportReports(const std::string& service, const std::vector<std::string>& characteristics);
  // The characteristic a plug-in write method addresses ("" when the plug-in has none).
  static std::string WriteCharacteristic(const std::string& method);
  // True for the plug-in methods that write a characteristic.
  static bool IsWriteMethod(const std::string& method);
  // The device information callback of a readable characteristic ("" for none).
  static const char* InfoCallback(const std::string& characteristic);
  // One entry of the discovery text ("address,name,0,0,0,rssi,bits,0,0,0,manuId"); separators
  // in the advertised name become spaces.
  static std::string DiscoveryEntry(const std::string& address, const std::string& name, int rssi, int serviceBits,
                                    int manufacturerId);
  // Bytes of a hex text (either case, two digits a byte); false for an odd length or a non-digit.
  static bool ParseHex(const std::string& hex, std::vector<uint8_t>* bytes);
  // Upper-case hex text of the bytes (the callbacks' form).
  static std::string Hex(const std::vector<uint8_t>& bytes);
};

}  // namespace quorin::engine::bluez
