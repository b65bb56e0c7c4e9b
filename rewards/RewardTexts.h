// Language texts of the reward pages: the text of a key, or the key itself while the language
// files have no text for it (the keys are English sentences), and "{0}" filled in.
//
//   std::string t = RewardText::Format("the {0} knight to receive this medal", "12");
//
// Any thread that may read the language texts (the main thread).
#pragma once

#include <string>

#include "engine/text/Texts.h"
#include "shell/I18N.h"

namespace quorin::RewardText {

inline std::string Get(const std::string& key) {
  return Tr(key);
}

// The text of `key` with every "{0}" replaced by `value`.
inline std::string Format(const std::string& key, const std::string& value) {
  std::string t = Get(key);
  for (size_t at = t.find("{0}"); at != std::string::npos; at = t.find("{0}", at + value.size())) t.replace(at, 3, value);
  return t;
}

}  // namespace quorin::RewardText
