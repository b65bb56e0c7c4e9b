/*
 * Classifies devices by their advertised names and maps slots to upload codes. Two kinds of name
 * rule live here: some search the whole lower-cased name, while the model checks look only at the
 * part after the first dash. GetModelName runs the model checks in turn, and all of them go
 * through IsDeviceModel and the single answer it remembers.
 */
#include "devices/bridge/DeviceUtils.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quorin {
namespace {
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Empty parts are kept, so "a--b" gives three parts, and a text without the separator comes back
// as one part. The part count therefore equals the separators plus one, which GetIrakeDeviceModel
// relies on.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return parts;
    start = p + 1;
  }
}
}  // namespace

std::string DeviceUtils::Lower(const std::string& s) {
  std::string out = s;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII names can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool DeviceUtils::IsIrakeDevice(const std::string& name) {
  if (name.empty()) return false;
  std::string n = Lower(name);
  return (Has(n, "merach") || Has(n, "mrk")) && (Has(n, "mr636") || Has(n, "mr667") || Has(n, "689") || Has(n, "s01"));
}

bool DeviceUtils::IsIrakeMR636(const std::string& name) {
  std::string n = Lower(name);
  return Has(n, "merach") && Has(n, "mr636");
}

std::string DeviceUtils::GetIrakeDeviceModel(const std::string& name) {
  auto parts = Split(name, '-');
  // Exactly four parts mean the model itself was split by a dash: "MERACH-MR-636-A1" gives
  // "MR636", while "MERACH-S01" gives "S01".
  if (parts.size() == 4) return parts[1] + parts[2];
  if (parts.size() >= 2) return parts[1];
  return "";
}

bool DeviceUtils::IsDeviceModel(const std::string& fullName, const std::string& modelName) {
  if (fullName.empty() || modelName.empty()) return false;
  // A name without a dash has no model part (see GetIrakeDeviceModel): no model matches. Most
  // devices are named so, and this is answered before the kept answer's comparisons.
  if (fullName.find('-') == std::string::npos) return false;
  // The panels ask about the same console every frame: the last answer is kept by both names.
  struct Last {
    bool known = false;
    std::string fullName, modelName;
    bool answer = false;
  };
  // One entry per thread keeps the function callable from any thread without a lock. A question
  // about another name or model replaces it.
  thread_local Last last;
  if (last.known && last.fullName == fullName && last.modelName == modelName) return last.answer;
  std::string model = GetIrakeDeviceModel(fullName);
  const bool answer = !model.empty() && Has(Lower(model), Lower(modelName).c_str());
  last = {true, fullName, modelName, answer};
  return answer;
}

std::string DeviceUtils::GetModelName(const std::string& name) {
  // The first match wins, so a model part containing both "s01" and "689" is reported as "S01".
  if (IsIrakeS01(name)) return "S01";
  if (IsIrake636(name)) return "636";
  if (IsIrake667(name)) return "667";
  if (IsIrake689(name)) return "689";
  return "";
}

bool DeviceUtils::checkNameVrel(const std::string& name) {
  std::string n = Lower(name);
  // rfind with position 0 can only match at the start, which makes these prefix tests.
  return n.rfind("vorna", 0) == 0 || n.rfind("karvo", 0) == 0 || n.rfind("zolo1", 0) == 0;
}

int DeviceUtils::GetUploadDeviceType(BLEType type) {
  int t = ToInt(type);
  // Code 7 is never produced: slot 5 gives 6, and Rower, slot 6, gives 8.
  return t >= ToInt(BLEType::Rower) ? t + 2 : t + 1;
}

}  // namespace quorin
