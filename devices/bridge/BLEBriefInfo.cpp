#include "devices/bridge/BLEBriefInfo.h"

#include <charconv>

#include "devices/bridge/DeviceUtils.h"

namespace quorin {
namespace {
bool Int(const std::string& s, int& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  while (b != e && *b == ' ') ++b;
  while (e != b && (e[-1] == ' ' || e[-1] == '\r' || e[-1] == '\n')) --e;
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, out);
  return b != e && ec == std::errc() && p == e;
}
}  // namespace

std::vector<std::string> SplitFields(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = text.find(sep, start);
    parts.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return parts;
    start = p + 1;
  }
}

std::optional<BLEBriefInfo> BLEBriefInfo::FromList(const std::vector<std::string>& f) {
  if (f.size() < 11) return std::nullopt;
  BLEBriefInfo info;
  info.uuid = f[0];
  info.name = f[1];
  int services = 0, major = 0, minor = 0, manu = 0;
  if (!Int(f[2], info.model) || !Int(f[3], info.deviceNum) || !Int(f[4], info.tranType) || !Int(f[6], services) ||
      !Int(f[7], info.hdVersion) || !Int(f[8], major) || !Int(f[9], minor) || !Int(f[10], manu))
    return std::nullopt;
  if (!Int(f[5], info.rssi)) info.rssi = -127;
  info.manuId = manu == 65535 ? 255 : manu;
  long long fw = static_cast<long long>(major) * 100 + minor;
  long long hi = major / 10;
  info.softVersion = std::to_string(hi) + "." + std::to_string(fw - hi * 1000);
  info.npsVersion = static_cast<double>(fw) / 1000.0;
  info.deviceBit = DeviceSearchable::TransformDeviceBit(services, info.name, info.manuId, info.model);
  int flag = 0;
  info.isVrel = (f.size() > 11 && Int(f[11], flag) && flag == 1) || DeviceUtils::checkNameVrel(info.name);
  return info;
}

}  // namespace quorin
