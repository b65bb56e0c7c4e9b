// Joining a text filled from data to the word that follows or precedes it: "15" and "people
// enrolled" read "15 people enrolled", "Unlock:" and "First Ride" read "Unlock: First Ride".
// A blank is put only between Latin letters, digits or a colon and a Latin letter or digit, so
// texts that already hold their blank, or scripts written without blanks ("15人参加"), stay as
// they are.
//
//   label->SetText(Util::JoinWords(std::to_string(n), I18N::GetText("people enrolled")));
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace quorin::Util {

std::string JoinWords(std::string_view left, std::string_view right);

}  // namespace quorin::Util
