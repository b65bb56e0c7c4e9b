// Signing the scripted rider in through the account API (password login against the API
// server of api_base_url), with the root state object the sign-in writes into.
//
//   uint32_t id;  std::string nick, error;
//   if (!RideSignIn::SignIn(account, password, &id, &nick, &error)) Fail(error);
//
// Main thread only; steps the main loop until the server answers.
#pragma once

#include <cstdint>
#include <string>

namespace quorin::app::RideSignIn {

// Signs in with `account` and `password` (the typed text; it travels as its digest), never with a
// remembered token. True with the rider's id and nickname; false with `error`.
bool SignIn(const std::string& account, const std::string& password, uint32_t* id, std::string* nickname,
            std::string* error);

}  // namespace quorin::app::RideSignIn
