/*
 * Merges JSON fragments into one table per language and checks them on the way. Faults do not stop
 * the merge: the first is kept as the error and the remaining entries are still read.
 */
#include "local/servers/LocaleTables.h"

#include <set>

namespace quorin::local {
namespace {
// Finds one-digit slots only: "{0} of {1}" gives two, "{10}" none. A multiset ignores their order
// but counts repeats, so "{0}{0}" differs from "{0}".
std::multiset<std::string> SlotsOf(const std::string& text) {
  std::multiset<std::string> slots;
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}') slots.insert(text.substr(i, 3));
  return slots;
}
}  // namespace

LocaleTables MergeLocaleTables(const std::vector<LocaleFragment>& fragments) {
  LocaleTables out;
  auto fault = [&out](const std::string& what) {
    if (out.error.empty()) out.error = what;
  };
  // Gives each language a table even when no fragment adds to it.
  for (const auto& id : LocaleLanguages()) out.texts[id] = nlohmann::json::object();
  std::map<std::string, std::string> ownerOf;
  for (const auto& fragment : fragments) {
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so is
    // caught below.
    nlohmann::json file = nlohmann::json::parse(fragment.text, nullptr, false);
    if (!file.is_object()) {
      fault(std::string(fragment.name) + ": not a JSON object");
      continue;
    }
    for (const auto& [key, texts] : file.items()) {
      std::string where = std::string(fragment.name) + ": \"" + key + "\"";
      if (!texts.is_object()) {
        fault(where + " is not an object of texts");
        continue;
      }
      std::multiset<std::string> slots;
      for (const auto& id : LocaleLanguages()) {
        auto t = texts.find(id);
        if (t == texts.end() || !t->is_string() || t->get<std::string>().empty()) {
          fault(where + " has no " + id + " text");
          continue;
        }
        auto these = SlotsOf(t->get<std::string>());
        // The first language sets the slots the others are compared with.
        if (id == LocaleLanguages().front()) {
          slots = these;
        } else if (these != slots) {
          fault(where + " has other slots in " + id);
        }
      }
      auto [owner, added] = ownerOf.emplace(key, fragment.name);
      if (!added) {
        for (const auto& id : LocaleLanguages())
          if (texts.contains(id) && out.texts[id].contains(key) && out.texts[id][key] != texts[id]) {
            fault(where + " differs from its text in " + owner->second);
            }
      }
      // The first text merged for a key stays; a later file never replaces it.
      for (const auto& id : LocaleLanguages())
        if (texts.contains(id) && texts[id].is_string() && !out.texts[id].contains(key)) out.texts[id][key] = texts[id];
    }
  }
  return out;
}

}  // namespace quorin::local
