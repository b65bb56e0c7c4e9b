// What the account request files share: addresses, the rider's token, the busy overlay, the
// hub events, the toasts and the common handler of a transport failure.
//
//   account_api::ShowOverlay();
//   SmartHTTP::POST(account_api::Url(RequestUrl::changePassword), account_api::Token(), body, ...);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/session/SessionRide.h"  // LoginViewEvent

namespace quorin::account_api {

// The API base address followed by `path`.
std::string Url(std::string_view path);
// The signed-in rider's token ("" before sign-in).
std::string Token();
void ShowOverlay();
void HideOverlay();
// A reply handler that hides the busy overlay, then calls `success` when it is given.
inline std::function<void(const nlohmann::json&)> HideOverlayThen(std::function<void()> success) {
  return [success = std::move(success)](const nlohmann::json&) {
    HideOverlay();
    if (success) success();
  };
}
void Publish(LoginViewEvent e);
// Publishes UpdataAccountSecurityUI.
void PublishSecurity();
// The full-screen toast (font size 16) with the language text of `key` (the key itself when it
// has none) / with `text` as it is.
void ToastKey(const std::string& key);
void ToastText(const std::string& text);
// The language text of `key`, or the key itself.
std::string Text(const std::string& key);
// The common handler of a transport failure: the session's (toast and NetError event), or the
// same done here before the session exists.
void NetFailure(int64_t code);
// The single-button dialog titled "Tips".
void TipsDialog(const std::string& text, const std::string& button);

}  // namespace quorin::account_api
