// The country list of the profile pages: short country codes with their English names, read
// from the app's built-in text resource "countries" (a JSON object code -> name, in order), and
// the entry of the device's region.
//
//   CountryMan::Get().ParseCountries();
//   for (const auto& c : CountryMan::Get().countryList) ...   // {"AF", "Afghanistan"}, ...
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

struct CountryInfo {
  std::string shortName;
  std::string fullName;  // English
};

class CountryMan {
 public:
  static CountryMan& Get();
  // The text the app carries as "countries" unless something else was put there.
  static const char* kBuiltInCountries;

  std::vector<CountryInfo> countryList;
  std::optional<CountryInfo> curCountryInfo;
  int curCountryIndex = -1;

  // The English name of the device's region; unset: the territory of the LANG setting
  // ("en_GB.UTF-8" names "GB"), looked up in the list.
  static inline std::function<std::string()> regionName;

  // Fills the list from the resource "countries" (the built-in list when there is none). An
  // unreadable resource keeps the list as it was and logs why.
  void ParseCountries();
};

}  // namespace quorin
