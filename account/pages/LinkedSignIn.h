// The account requests of the two linked sign-ins, WeChat and Apple: they differ only in the
// path segment, the values that name the identity (a WeChat code; an Apple user id and identity
// token) and a few texts. A known identity signs in; an unknown one is tied to a phone number
// (code sent, code checked, then registered or bound to that number's account). The identity
// values go only into the requests (the check's query too), never into a log line.
//
//   LinkedSignIn::Connect(LinkedKind::Apple, {{"appleCode", id}, {"identityToken", t}}, nullptr,
//   openPhoneDialog);
//
// Main thread only.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "account/api/AccountApi.h"

namespace quorin {

enum class LinkedKind { WeChat, Apple };

class LinkedSignIn {
 public:
  using Credentials = nlohmann::ordered_json;

  // Signs in with the identity; `fail` runs when the service knows no account of it (404).
  static void Connect(LinkedKind kind, const Credentials& creds, std::function<void()> success,
                      std::function<void()> fail);
  // Sends the SMS code for tying the identity to `info`'s phone number.
  static void GetPhoneCode(LinkedKind kind, const AccountSecurityInfo& info,
                           const Credentials& creds);
  // Checks the code; then registers, after a confirm when the number's account has another
  // identity of this kind bound.
  static void CheckPhoneCode(LinkedKind kind, const AccountSecurityInfo& info,
                             const Credentials& creds);
  // Registers (or binds to the number's account); `signUp`: the number had no account yet.
  static void Register(LinkedKind kind, const AccountSecurityInfo& info, const Credentials& creds,
                       bool signUp);
  // Binds the identity to the signed-in account / unbinds the bound one.
  static void Bind(LinkedKind kind, const Credentials& creds);
  static void Unbind(LinkedKind kind);

  // Data-collection events: "login" {location, type}; "register" {is_wx_bind or is_apple_bind,
  // is_visitor}; "wx"/"bind" or "apple"/"bind" {location}.
  static void LoginDataPoints(int location, int type);
  static void RegisterDataPoints(LinkedKind kind, bool bound, bool visitor);
  static void BindDataPoints(LinkedKind kind, int location);
};

}  // namespace quorin
