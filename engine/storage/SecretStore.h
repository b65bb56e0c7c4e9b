// Secrets at rest in the desktop keyring: the Secret Service (gnome-keyring, KWallet, ...) over
// the session bus, through libsecret. Each secret is one item of the default collection, named
// by this app, the data folder it belongs to and its kind ("password", "username").
//
//   if (engine::SecretStore::Store("password", typed) != engine::SecretStore::Result::Ok)
//     ShowNote("not remembered");
//   std::string pw;
//   if (engine::SecretStore::Lookup("password", pw) == engine::SecretStore::Result::Ok) Use(pw);
//
// The bus is the session bus, or the one setting "secrets_bus_address" names. Calls wait for
// the keyring's answer (a locked keyring may ask the person to unlock it). Main thread only.
#pragma once

#include <string>

namespace quorin::engine {

class SecretStore {
 public:
  enum class Result {
    Ok,
    NotFound,   // the keyring answered and holds no such secret
    NoKeyring,  // no bus, no keyring on it, or the keyring refused (locked and not unlocked)
  };

  // Stores `secret` as the secret of `kind`, replacing the one stored before.
  static Result Store(const std::string& kind, const std::string& secret);
  // The secret of `kind` into `out` (left alone unless Ok).
  static Result Lookup(const std::string& kind, std::string& out);
  // Removes the secret of `kind`; Ok also when there was none.
  static Result Clear(const std::string& kind);
  // True when a keyring answers on the bus.
  static bool Available();
  // The reason of the last NoKeyring ("" after a call that reached the keyring).
  static std::string LastError();
  // Closes the connection to the bus (the next call opens it again).
  static void Close();
};

}  // namespace quorin::engine
