/*
 * Translates between Bluetooth UUIDs and the bit masks, callback names and text that the plug-in
 * exchanges with its callers. Short is the common step: lookups by service or characteristic pass
 * their input through it first, so a 16-bit, 0x-prefixed or full UUID in either case finds the
 * same entry. Full goes the other way where UUIDs are handed out. Nothing here keeps changing
 * state, so the functions can be called in any order.
 */
#include "engine/plugins/bluez/BluezProfiles.h"

#include <algorithm>
#include <cctype>

namespace quorin::engine::bluez {
namespace {

// What follows the first eight digits of a UUID on the Bluetooth base. It must stay lower case,
// because Short compares it with lowered text.
constexpr const char* kBaseTail = "-0000-1000-8000-00805f9b34fb";

std::string Lower(std::string s) {
  // The inner cast matters: tolower is undefined for negative values, which a plain char above
  // 0x7F can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the list's entries are shortened, so `shortUuid` must already be in Short's form: "180d"
// can match, "180D" cannot.
bool Has(const std::vector<std::string>& list, const std::string& shortUuid) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& u) { return BluezProfiles::Short(u) == shortUuid; });
}

}  // namespace

std::string BluezProfiles::Short(const std::string& uuid) {
  std::string u = Lower(uuid);
  // Eight digits plus the 28-character tail make 36. "0000180d" with the tail gives characters 4
  // to 7, "180d"; "0001180d" with the same tail stays whole, since cutting it would lose a digit.
  if (u.size() == 36 && u.compare(0, 4, "0000") == 0 && u.compare(8, std::string::npos, kBaseTail) == 0) return u.substr(4, 4);
  if (u.size() == 6 && u.compare(0, 2, "0x") == 0) return u.substr(2);
  return u;
}

std::string BluezProfiles::Full(const std::string& uuid) {
  // Shortening first makes repeated calls harmless: a full base UUID is cut to four digits and
  // rebuilt to the same lower-case text, and "0x180D" expands like "180d".
  std::string s = Short(uuid);
  if (s.size() == 4) return "0000" + s + kBaseTail;
  return s;
}

std::vector<std::string> BluezProfiles::ScanUuids(int type) {
  std::vector<std::string> shorts;
  switch (type) {
    case 0: shorts = {"1826", kFecService, "1818"}; break;  // trainer
    case 1: shorts = {"1818"}; break;                       // power meter
    case 2:
    case 3: shorts = {"1816", "1818"}; break;               // speed, cadence
    case 4: shorts = {"180d"}; break;                       // heart rate
    case 5: shorts = {"1826", "1816"}; break;               // spinning bike
    case 6: shorts = {"1826"}; break;                       // rower
    default: shorts = {"1826", kFecService, "1818", "1816", "180d"}; break;
  }
  std::vector<std::string> out;
  // kFecService passes through unchanged, as it is already a lower-case 128-bit UUID off the
  // Bluetooth base.
  for (auto& s : shorts) out.push_back(Full(s));
  return out;
}

// Bits add up over the services: "1818" and "1826" without service data give 2 | 16 = 18.
int BluezProfiles::ServiceBits(const std::vector<std::string>& uuids,
                               const std::map<std::string, std::vector<uint8_t>>& serviceData) {
  int bits = 0;
  if (Has(uuids, kFecService)) bits |= 1;
  if (Has(uuids, "1818")) bits |= 2;
  if (Has(uuids, "1816")) bits |= 4;
  if (Has(uuids, "180d")) bits |= 8;
  if (Has(uuids, "1826")) {
    // These starting values are the result when no usable service data follows: a bike.
    bool rower = false, bike = true;
    for (const auto& [uuid, data] : serviceData) {
      // Three bytes are the minimum, because the machine bits are read from the second and third.
      if (Short(uuid) != "1826" || data.size() < 3) continue;
      // Low byte first: {01, 10, 00} gives 0x0010, a rower only (32); {01, 30, 00} sets both bits
      // (16 | 32 = 48). With neither bit set, the machine counts as a bike.
      int machines = data[1] | (data[2] << 8);
      rower = (machines & 0x10) != 0;
      bike = (machines & 0x20) != 0 || !rower;
    }
    if (bike) bits |= 16;
    if (rower) bits |= 32;
  }
  return bits;
}

const char* BluezProfiles::NotifyCallback(const std::string& characteristic) {
  std::string c = Short(characteristic);
  if (c == "2ad2") return "OnFTMSIndoorBike";
  if (c == "2ad1") return "OnFTMSRower";
  if (c == "2ad9") return "OnFTMSControl";
  if (c == "2a63") return "OnPower";
  if (c == "2a5b") return "OnCsc";
  if (c == "2a37") return "OnHeart";
  if (c == "2a19") return "OnBattery";
  // A UUID off the Bluetooth base comes out of Short whole, so it is compared with the full
  // constant.
  if (c == kFecRx) return "OnFec";
  if (c == "fff1") return "OnFFF1Data";
  if (c == kPageProtocol) return "OnDeviceReceiveCC05";
  if (c == kBikeComputerNotify) return "OnDeviceLightInfo";
  return "";
}

std::vector<const char*> BluezProfiles::SupportReports(const std::string& service,
                                                       const std::vector<std::string>& characteristics) {
  std::string s = Short(service);
  if (s == "1826") {
    std::vector<const char*> out;
    if (Has(characteristics, "2ad1")) out.push_back("OnDeviceSupportFTMSRower");
    // The bike report goes in front and is also the fallback. With "2ad1" and "2ad2" the result is
    // bike then rower, with "2ad1" alone just the rower, and with neither just the bike.
    if (Has(characteristics, "2ad2") || out.empty()) out.insert(out.begin(), "OnDeviceSupportFTMS");
    return out;
  }
  if (s == "1818") {
    std::vector<const char*> out{"OnDeviceSupportPower"};
    if (Has(characteristics, kTrainerExtension)) out.push_back("OnDeviceSupportWahoo");
    return out;
  }
  if (s == "1816") return {"OnDeviceSupportCSC"};
  if (s == "180d") return {"OnDeviceSupportHeart"};
  if (s == kFecService) return {"OnDeviceSupportFEC"};
  if (s == "fff0") return {"OnDeviceSupportFFF0"};
  if (s == "180f") return {"OnDeviceSupportBattery"};
  return {};
}

// Method names match exactly as spelled here. A non-empty result is a full lower-case UUID, which
// is why "2ad9" is expanded.
std::string BluezProfiles::WriteCharacteristic(const std::string& method) {
  if (method == "WriteCharaterictis") return kFecTx;
  if (method == "WriteCharacteristicFTMS" || method == "WriteCharacteristicFTMSWithRetry") return Full("2ad9");
  if (method == "WriteCharaterictisWahoo") return kTrainerExtension;
  if (method == "SendBikeComputerMsg") return kBikeComputerWrite;
  if (method == "BLETBWriteCC05") return kPageProtocol;
  if (method == "SendIrakeHeartPacket") return kConsoleHeart;
  if (method == "SendIrakeDeviceDataPacket") return kConsoleData;
  return "";
}

// True does not promise a target: for "BLETBWriteCharaterictisWithData" WriteCharacteristic
// returns "", so a caller has to handle both results.
bool BluezProfiles::IsWriteMethod(const std::string& method) {
  static const char* kWrites[] = {"WriteCharaterictis", "BLETBWriteCharaterictisWithData", "WriteCharacteristicFTMS",
                                  "WriteCharacteristicFTMSWithRetry", "WriteCharaterictisWahoo", "SendBikeComputerMsg",
                                  "SendIrakeHeartPacket", "SendIrakeDeviceDataPacket", "BLETBWriteCC05"};
  return std::any_of(std::begin(kWrites), std::end(kWrites), [&](const char* m) { return method == m; });
}

const char* BluezProfiles::InfoCallback(const std::string& characteristic) {
  std::string c = Short(characteristic);
  if (c == "2a29") return "OnDeviceInfoManu";
  if (c == "2a24") return "OnDeviceInfoMode";
  if (c == "2a25") return "OnDeviceInfoSn";
  return "";
}

std::string BluezProfiles::DiscoveryEntry(const std::string& address, const std::string& name, int rssi,
                                          int serviceBits, int manufacturerId) {
  std::string clean = name;
  // A comma left in the name would shift every later field. With address "A", name "X,1", rssi
  // -60, bits 16 and manufacturer 5 the entry is "A,X 1,0,0,0,-60,16,0,0,0,5".
  for (char& c : clean)
    if (c == ',' || c == ';' || c == '\n' || c == '\r') c = ' ';
  return address + "," + clean + ",0,0,0," + std::to_string(rssi) + "," + std::to_string(serviceBits) + ",0,0,0," +
         std::to_string(manufacturerId);
}

bool BluezProfiles::ParseHex(const std::string& hex, std::vector<uint8_t>* bytes) {
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Digits are collected locally, so `*bytes` keeps its old content when the text is rejected.
  // Empty text succeeds with no bytes.
  std::vector<uint8_t> out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // "a5" gives 10 * 16 + 5 = 165.
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  *bytes = std::move(out);
  return true;
}

std::string BluezProfiles::Hex(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 15]);
  }
  return s;
}

}  // namespace quorin::engine::bluez
