// Local stand-ins for the account endpoints, added to a LocalHttpServer (for tests and for the
// app's local services): password and token sign-in, e-mail registration with its address
// check, the platform configuration (agreement version, guest mode, dialling codes), the boot
// configuration, the real-time node list and the heart beat. Accounts live in memory; passwords
// arrive and are kept only as the 32-digit MD5 digest the app sends.
//
//   testing::LocalHttpServer http;  http.Start();
//   testing::AccountServer accounts(http);
//   accounts.AddAccount("rider@example.test", "5f4dcc3b5aa765d61d8327deb882cf99", "Rider");
//   accounts.SetNodes({{"local", "127.0.0.1", 1}});
//
// Handlers run on the server's threads; every setter and getter may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/LocalHttpServer.h"

namespace quorin::testing {

class AccountServer {
 public:
  struct Node {
    std::string name, domain;
    int nid = 0;
    int port = 0;
  };

  // Adds the routes to `http` (replacing routes of the same paths).
  explicit AccountServer(LocalHttpServer& http);
  ~AccountServer();

  // A registered account: e-mail or phone, the MD5 of its password, the nickname; returns its id.
  uint32_t AddAccount(const std::string& account, const std::string& md5Password, const std::string& nickname);
  // Whether the account exists.
  bool HasAccount(const std::string& account) const;
  // The token last issued to `account` ("" when none).
  std::string TokenOf(const std::string& account) const;
  // Tokens issued so far stop being accepted.
  void RevokeTokens();
  // The next e-mail registration is refused with this code and reason (0: none).
  void RefuseNextRegistration(int code, const std::string& reason);
  // Guest mode of the platform configuration (off by default).
  void SetGuest(bool offered, uint32_t uid, const std::string& token);
  // The agreement version of the platform configuration.
  void SetProtocolVersion(int version);
  // The dialling-code list of the platform configuration ("mobile_message_support_countries").
  void SetPhoneCountriesJson(const std::string& json);
  // The node list ("/api/v2/match/endpoints"); the first node is the recommended one.
  void SetNodes(const std::vector<Node>& nodes);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::testing
