// The simulated Sign in with Apple service of the platform. The app asks it for a credential
// either quietly ("quickLogin": only when this app was authorised before with the device's Apple
// ID) or through the sign-in sheet ("loginWithSheet", the rider approves or cancels). Each
// request names the receiving object and its two answer methods and carries the hashed nonce and
// the state of that request; the answer comes a frame later:
//   credential: {"user": id, "identityToken": Base64 of the token bytes, "state": state,
//                "email": address (sheet only)}
//   error:      {"code": AppleAuthError, "error": text, "state": state}
// The identity token is minted by the host (the local account server) with the hashed nonce in
// it; without a host the service mints none and answers with `Failed`. "registerRevokedHandler"
// names the object and method told when the credential is revoked (`Revoke`).
//
//   engine::SimAppleSignIn::Install();
//   engine::SimAppleSignIn::deviceAppleId = "001234.apple";
//   engine::SimAppleSignIn::mint = [&](const auto& user, const auto& nonce) { ... };
//   engine::SimAppleSignIn::sheet = engine::SimAppleSignIn::SheetAnswer::Approve;
//
// The static settings are main-thread only; the plug-in itself runs on the main thread.
#pragma once

#include <functional>
#include <string>

namespace quorin::engine {

// Why the service gave no credential.
enum class AppleAuthError : int {
  Unknown = 1000,
  Canceled = 1001,
  InvalidResponse = 1002,
  NotHandled = 1003,
  Failed = 1004
};

class SimAppleSignIn {
 public:
  static constexpr const char* kClassName = "com.halvik.quorinMatch.AppleSignIn";
  enum class SheetAnswer { Approve, Cancel };

  // Installs the plug-in class and forgets every earlier authorisation (the settings below stay:
  // the host sets them).
  static void Install();
  static void Uninstall();

  // The Apple ID signed in on the device ("" none: every request fails).
  static inline std::string deviceAppleId;
  // The address the sheet shares with the app on its first approval.
  static inline std::string deviceEmail;
  // What the rider does on the sheet.
  static inline SheetAnswer sheet = SheetAnswer::Approve;
  // Mints the identity token for (user, hashed nonce); "" refuses. Unset: no token is minted.
  static inline std::function<std::string(const std::string& user, const std::string& nonceHash)>
      mint;

  // Whether the device's Apple ID has authorised this app (a quick login then succeeds).
  static bool Authorized();
  // Withdraws the authorisation and tells the registered revocation handler.
  static void Revoke();
  // Requests seen so far: quick logins and sheets shown.
  static int QuickLogins();
  static int SheetsShown();
};

}  // namespace quorin::engine
