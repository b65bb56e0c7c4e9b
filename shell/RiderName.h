// The name every page and ride screen shows for a rider, so that one rider reads the same
// everywhere: the signed-in rider by the nickname of their own profile (whatever name a room,
// a race or a list gives them), the ride's bots as riders like the others ("Rider 5000", not
// their record's "player5000"), and a rider whose name is not known by their id.
// A name is the same in every language.
//
//   row->nameText->text = ShownRiderName(member.uid, member.name);
//
// Main thread only (reads the signed-in rider).
#pragma once

#include <cstdint>
#include <string>

namespace quorin {

// The shown name of rider `uid`, whose record calls them `name` (may be empty).
std::string ShownRiderName(uint32_t uid, const std::string& name);

}  // namespace quorin
