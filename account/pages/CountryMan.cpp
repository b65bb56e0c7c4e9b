/*
 * Loads the country list from a text resource into one shared object and marks the entry of the
 * device's region. The new list is built aside and replaces the old one only after the JSON proves
 * to be an object; the region is then searched in it by full name.
 */
#include "account/pages/CountryMan.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "shell/Resources.h"

namespace quorin {
namespace {

// The territory code of a locale name such as "en_GB.UTF-8" ("" when it has none).
std::string Territory(const char* locale) {
  if (!locale) return "";
  std::string s = locale;
  auto us = s.find('_');
  if (us == std::string::npos) return "";
  auto end = s.find_first_of(".@", us);
  // For "en_GB.UTF-8" the underscore is at 2 and the dot at 5, so two characters from position 3
  // give "GB". "C" has no underscore and gives "".
  return s.substr(us + 1, end == std::string::npos ? std::string::npos : end - us - 1);
}

}  // namespace

CountryMan& CountryMan::Get() {
  static CountryMan man;
  return man;
}

void CountryMan::ParseCountries() {
  auto text = Resources::LoadText("countries");
  if (!text) {
    Resources::SetText("countries", kBuiltInCountries);
    text = Resources::LoadText("countries");
  }
  auto data = nlohmann::ordered_json::parse(*text, nullptr, false);
  // Parsing without exceptions turns malformed text into a discarded value, which is no object
  // either, so both cases stop here.
  if (!data.is_object()) {
    engine::Log::Error("[Account] the country list is not a JSON object; kept as it was");
    return;
  }
  std::vector<CountryInfo> list;
  for (auto& [code, name] : data.items()) {
    if (!name.is_string()) {
      engine::Log::Warning("[Account] country ", code, " has no name; left out");
      continue;
    }
    list.push_back({code, name.get<std::string>()});
  }
  countryList = std::move(list);
  std::string region;
  if (regionName) {
    region = regionName();
  } else {
    const char* lang = std::getenv("LC_ALL");
    // An empty LC_ALL counts as unset.
    if (!lang || !*lang) lang = std::getenv("LANG");
    std::string code = Territory(lang);
    for (const auto& c : countryList)
      if (c.shortName == code) region = c.fullName;
  }
  // Cleared first, so an unmatched region leaves no entry from an earlier call.
  curCountryInfo.reset();
  curCountryIndex = -1;
  for (size_t i = 0; i < countryList.size(); ++i)
    if (!region.empty() && countryList[i].fullName == region) {
      curCountryInfo = countryList[i];
      curCountryIndex = static_cast<int>(i);
      break;
    }
}

}  // namespace quorin
