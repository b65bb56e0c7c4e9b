/*
 * Turns configuration text and JSON into lookup tables for trainer models and supported brands.
 * Each parse clears its own table first and fills it as it reads, so a failure leaves a partial
 * table and callers have to look at the result. Trainer rows are grouped by the maker's English
 * name, while a separate list keeps the order in which makers first appear, which the sorted map
 * would lose.
 */
#include "devices/bridge/DeviceTypeManager.h"

#include <charconv>
#include <cstdlib>

#include "devices/bridge/BLEBriefInfo.h"
#include "engine/Log.h"

namespace quorin {

// The lone id at the end fills the place of the last line, which ParseDevice never reads: three
// lines here yield two rows.
const char* const DeviceTypeManager::kBuiltInData =
    "102001,Tacx,Tacx,Booster,Booster,2,-0.0035,0.2964,1.3566,-1.1208\n"
    "103004,Elite,Elite,Hydro Mag,Hydro Mag,4,0.00009,0.10452,2.81125,0.52773\n"
    "104001";

// Only the text is set; deviceInfoDic stays empty until ParseDevice is called.
DeviceTypeManager::DeviceTypeManager() : data(kBuiltInData) {}

namespace {
bool Float(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  // The number must use up the whole field, so "1.5x" is refused.
  return end == s.c_str() + s.size();
}
bool Int(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

bool DeviceTypeManager::ParseDevice(const std::string& text) {
  deviceInfoDic.clear();
  makerOrder.clear();
  auto lines = SplitFields(text, '\n');
  // Adding to i instead of subtracting from the size keeps the unsigned comparison right even for
  // an empty list.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::string line = lines[i];
    // With Windows line ends the '\r' would stick to the tenth field and make its number
    // unreadable.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto f = SplitFields(line);
    DeviceTypeInfo t;
    // The size test must come first, as it guards the indexing up to f[9]. Fields beyond the tenth
    // are ignored.
    if (f.size() < 10 || !Int(f[5], t.userSettingLevel) || !Float(f[6], t.numA) || !Float(f[7], t.numB) ||
        !Float(f[8], t.numC) || !Float(f[9], t.numD)) {
      engine::Log::Warning("[DEVICE] speed trainer row ", i, " is not readable: ", line);
      return false;
    }
    t.id = f[0];
    t.manufacturerEnName = f[1];
    t.manufacturerZhName = f[2];
    t.deviceEnName = f[3];
    t.deviceZhName = f[4];
    // This has to run before the push below, whose operator[] creates the entry; in the other
    // order no maker would reach makerOrder.
    if (!deviceInfoDic.count(t.manufacturerEnName)) makerOrder.push_back(t.manufacturerEnName);
    deviceInfoDic[t.manufacturerEnName].push_back(t);
  }
  return true;
}

bool DeviceTypeManager::ParseSupportBand(const nlohmann::json& json) {
  engine::Log::Info("ParseSupportBand", json.dump());
  supportBandDict.clear();
  const std::pair<const char*, BLEType> members[] = {
      {"spin_bike", BLEType::SpinningBike}, {"heartrate", BLEType::Heart}, {"boat", BLEType::Rower}};
  for (const auto& [key, type] : members) {
    auto it = json.is_object() ? json.find(key) : json.end();
    if (it == json.end() || !it->is_array()) {
      engine::Log::Warning("[DEVICE] supported brands: no list \"", key, "\"");
      return false;
    }
    std::vector<SupportedBand> bands;
    for (const auto& e : *it) {
      // One entry that is not an object rejects its whole list, because bands is stored only after
      // the loop. A member that is missing or not a string merely reads as "".
      if (!e.is_object()) return false;
      SupportedBand b;
      auto text = [&e](const char* k) {
        auto v = e.find(k);
        return v != e.end() && v->is_string() ? v->get<std::string>() : std::string();
      };
      b.key = text("key");
      b.name = text("name");
      b.thumb = text("thumb");
      bands.push_back(std::move(b));
    }
    supportBandDict[type] = std::move(bands);
  }
  return true;
}

}  // namespace quorin
