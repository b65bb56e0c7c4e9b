// The texts the app shows, in the language the rider chose. Every shown text passes through Tr:
// the key is the text as the code writes it (an English word or the Chinese wording of the
// screen), the language tables give its text in the chosen language, and a key no table has is
// shown as it stands. Filled texts take their values in the slots "{0}", "{1}", …
//
//   title->SetText(Tr("LOG IN"));
//   tip->SetText(Tr("Begins in {0} min", minutes));
//
// Main thread only.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

namespace engine::texts {
// Where texts come from: the text of a key in the chosen language, nullopt when no table has it.
// The language tables install it; without one every key is its own text.
using Source = std::function<std::optional<std::string>(std::string_view key)>;
void SetSource(Source source);
// The text of `key` with `values` in its slots ("{0}" … "{9}"); a slot without a value stays.
std::string Fill(std::string_view key, const std::vector<std::string>& values);
// After a language change: the text `shown` given anew in the current language when it is a
// text Tr or Fill gave lately (the latest key that gave it); nullopt for any other text.
std::optional<std::string> Refill(const std::string& shown);
// A text Tr or Fill gave earlier, as it reads now: given anew where remembered (a key set
// before the tables came takes its text, a text of the language left takes the one chosen);
// any other text (a name, a server's message) as it stands. For texts kept before they show.
inline std::string Current(const std::string& kept) { return Refill(kept).value_or(kept); }
// Forgets the filled texts remembered for Refill.
void ForgetFilled();
// The language of the desktop session for a first start: "zh-cn" when its locale for messages
// (LC_ALL, else LC_MESSAGES, else LANG) is Chinese, "en" for every other.
std::string SystemLanguage();

inline std::string SlotText(const std::string& v) { return v; }
inline std::string SlotText(std::string_view v) { return std::string(v); }
inline std::string SlotText(const char* v) { return v ? v : ""; }
template <std::integral T>
std::string SlotText(T v) {
  return std::to_string(v);
}
}  // namespace engine::texts

// The text of `key` in the chosen language (the key itself when no table has it).
std::string Tr(std::string_view key);

// The text of `key` with the values in its slots, in order ("{0}" takes the first). Numbers
// other than whole ones are formatted by the caller.
template <class... A>
  requires(sizeof...(A) > 0)
std::string Tr(std::string_view key, const A&... values) {
  return engine::texts::Fill(key, {engine::texts::SlotText(values)...});
}

}  // namespace quorin
