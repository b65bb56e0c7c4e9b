// DeviceWahooNetEntity: the network identity of a discovered network trainer (address, port,
// serial, services) with the service flags read from its advertised identifiers.
//
//   auto e = DeviceWahooNetEntity::From("10.0.0.9", 36866, "SN1", "0x1826,0x1818");
//   e.SupportFtms;        // true
//   e.DeviceServiceBit;   // 0x12
//
// Plain value; any thread.
#pragma once

#include <string>

namespace quorin {

struct BleServiceId {
  static constexpr const char* FTMS_SERVICE = "0x1826";
  static constexpr const char* POWER_SERVICE = "0x1818";
  static constexpr const char* CSC_SERVICE = "0x1816";
  static constexpr const char* FEC_SERVICE = "6e40fec1-b5a3-f393-e0a9-e50e24dcca9e";
  static constexpr const char* HEART_SERVICE = "0x180d";
  static constexpr const char* UART_SERVICE = "6e400001-b5a3-f393-e0a9-e50e24dcca9e";
};

struct DeviceWahooNetEntity {
  std::string Address;
  int Prot = 0;
  std::string SN;
  std::string Uuids;  // lower case
  bool SupportFtms = false, SupportFec = false, SupportPower = false, SupportHeart = false, SupportCSC = false;
  int DeviceServiceBit = 0;  // FE-C 1, power 2, CSC 4, heart 8, Fitness Machine 0x10

  static DeviceWahooNetEntity From(const std::string& address, int port, const std::string& sn,
                                   const std::string& uuids);
};

}  // namespace quorin
