// The language tables the local services serve, kept as data in local/locales/: each file is
// one JSON object mapping a key (the text as the app's code writes it) to its texts,
//   {"LOG IN": {"en": "LOG IN", "zh-cn": "登录"}}
// and LocaleTables merges the files into one table per language.
//
//   auto tables = local::MergeLocaleTables(local::LocaleFragments());
//   if (tables.error.empty()) en = tables.texts["en"];
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorin::local {

struct LocaleFragment {
  const char* name;  // file name, for errors
  const char* text;  // its JSON
};

// The files of local/locales/, built into the program.
const std::vector<LocaleFragment>& LocaleFragments();

struct LocaleTables {
  std::map<std::string, nlohmann::json> texts;  // language id -> {key: text}
  std::string error;                            // the first fault found; "" when sound
};

// The languages every key must have a text in.
inline const std::vector<std::string>& LocaleLanguages() {
  static const std::vector<std::string> ids = {"en", "zh-cn"};
  return ids;
}

// Merges the fragments. A file that is not a JSON object of keys to {language: text}, a key
// without a text in each language, texts of one key whose slots ("{0}" …) differ, and one key
// given two different texts by two files are faults (the first is reported; the texts of the
// sound entries are still merged).
LocaleTables MergeLocaleTables(const std::vector<LocaleFragment>& fragments);

}  // namespace quorin::local
