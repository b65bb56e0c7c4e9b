/*
 * Texts are looked up by key in an installed source, their slots are filled, and the result is
 * remembered with the key and values that made it. Refill uses that memory to run the same steps
 * again after the source has changed. Source and memory are function-local statics without a lock,
 * shared by all callers. The memory is a map for finding a text and a queue for its age, and the
 * two must change together.
 */
#include "engine/text/Texts.h"

#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace quorin {
namespace engine::texts {
namespace {
Source& TheSource() {
  static Source source;
  return source;
}

// The texts Fill gave lately, with what made them, so a language change can fill them again.
struct Filled {
  std::string key;
  std::vector<std::string> values;
};
constexpr size_t kRemembered = 4096;
std::unordered_map<std::string, Filled>& FilledTexts() {
  static std::unordered_map<std::string, Filled> filled;
  return filled;
}
std::deque<std::string>& FilledOrder() {
  static std::deque<std::string> order;
  return order;
}

std::string Lookup(std::string_view key) {
  if (TheSource())
    if (auto text = TheSource()(key)) return std::move(*text);
  return std::string(key);
}

// Goes over the text once and does not scan inserted values, so a value "{1}" put into slot 0 is
// shown as written. A slot is exactly one digit in braces; "{10}" stays plain text.
std::string FillSlots(std::string text, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}') {
      size_t slot = static_cast<size_t>(text[i + 1] - '0');
      if (slot < values.size()) {
        out += values[slot];
        // With the loop's own step this passes the slot's three characters.
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
// Remembers what gave `shown`, the latest first, within the bound.
void Remember(const std::string& shown, std::string_view key, const std::vector<std::string>& values) {
  auto& filled = FilledTexts();
  // A text shown again (a panel's caption every frame) is mostly remembered already, with what
  // made it: nothing is copied then.
  if (auto it = filled.find(shown); it != filled.end()) {
    // Two keys can give the same text; the later one takes over the entry, which keeps its place
    // in the queue, as the queue holds just the shown text.
    if (it->second.key != key || it->second.values != values) it->second = Filled{std::string(key), values};
    return;
  }
  filled.emplace(shown, Filled{std::string(key), values});
  FilledOrder().push_back(shown);
  // At 4097 entries the one first added goes, from map and queue alike.
  if (FilledOrder().size() > kRemembered) {
    filled.erase(FilledOrder().front());
    FilledOrder().pop_front();
  }
}

}  // namespace

// Remembered texts stay when the source changes, since Refill needs them right afterwards.
void SetSource(Source source) { TheSource() = std::move(source); }

std::string Fill(std::string_view key, const std::vector<std::string>& values) {
  std::string shown = FillSlots(Lookup(key), values);
  Remember(shown, key, values);
  return shown;
}

std::optional<std::string> Refill(const std::string& shown) {
  auto it = FilledTexts().find(shown);
  if (it == FilledTexts().end()) return std::nullopt;
  // A copy, because Fill updates the table and may evict this very entry. The new text is
  // remembered too, so it can be refilled at the next change.
  Filled what = it->second;
  return Fill(what.key, what.values);
}

std::string SystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, and the first one with a value decides alone: LC_ALL
    // "en_US.UTF-8" gives "en" even beside a Chinese LC_MESSAGES.
    if (!value || !*value) continue;
    return std::string_view(value).substr(0, 2) == "zh" ? "zh-cn" : "en";
  }
  return "en";
}

void ForgetFilled() {
  FilledTexts().clear();
  FilledOrder().clear();
}
}  // namespace engine::texts

std::string Tr(std::string_view key) {
  std::string shown = engine::texts::Lookup(key);
  engine::texts::Remember(shown, key, {});
  return shown;
}

}  // namespace quorin
