// Local stand-ins for the account endpoints, added to a LocalHttpServer (for tests and for the
// app's local services): password and token sign-in, registration by e-mail or mobile number,
// verification codes, password recovery, the account-security and account-data requests, the
// profile (read, completion, update, nickname check, height-change count), real-name
// verification, the platform configuration (agreement version, guest mode, dialling codes), the
// boot configuration, the real-time node list and the heart beat. Passwords arrive as the
// 32-digit MD5 digest the app sends; the server keeps that digest only salted and stretched,
// and the tokens it issues (random) only as their SHA-256. With a store on `http`
// (LocalHttpServer::SetStore) the accounts are read from it at construction and every change is
// written to it.
//
// Verification codes are not sent to any phone or mailbox: the server writes each one to its own
// log ("code 123456 for +86 13800138000 (register)"), which a test or a developer reads.
//
//   testing::LocalHttpServer http;  http.Start();
//   testing::AccountServer accounts(http);
//   accounts.AddAccount("rider@example.test", "5f4dcc3b5aa765d61d8327deb882cf99", "Rider");
//   accounts.SetNodes({{"local", "127.0.0.1", 1}});
//   std::string code = accounts.LastCode("13800138000");
//
// Handlers run on the server's threads; every setter and getter may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <vector>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class AccountServer {
 public:
  struct Node {
    std::string name, domain;
    int nid = 0;
    int port = 0;
  };
  // What the server knows of one account (a copy).
  struct Profile {
    uint32_t id = 0;
    std::string nickname, email, mobile, tac;
    std::string firstName = "Local", lastName = "Rider", birthday = "1990-1-1", avatar = "3", country = "CN";
    int height = 175, sex = 1, skin = 1, heightCount = 1;
    int completeStep = 2;  // 0 not registered, 1 registered, 2 profile complete
    int experience = 0;
    int spinAbility = 150;  // the spinning ability (W) spinning classes are set from
    float weight = 70, FTP = 200;
    // The heart-rate reference: maximum (0: none given, the age's estimate stands), lactate
    // threshold, and which of the two the zones follow (0 maximum, 1 threshold).
    int MHR = 0, LTHR = 0, mhrMode = 0;
    bool hasPassword = true;
    std::vector<std::string> expiredEquipment;
    nlohmann::json equipment;  // the worn items ({"normal": {kind: item}}); null: none
    std::string realName, idCard;
    int exports = 0;
    std::string wechatId;  // the WeChat account bound ("" none)
    std::string appleId;   // the Apple user id bound ("" none)
    int64_t createdAt = 0;  // when the account was made (s since 1970)
    // A new rider (an account made by registration) meets the first-use guides once: the
    // device guide until its completion is reported, the first class until one is ridden.
    bool newRider = false;
    bool devicesGuided = false, firstClassRidden = false;
  };

  // Adds the routes to `http` (replacing routes of the same paths).
  explicit AccountServer(LocalHttpServer& http);
  ~AccountServer();

  // A registered account: e-mail or phone, the MD5 of its password, the nickname; returns its id.
  uint32_t AddAccount(const std::string& account, const std::string& md5Password, const std::string& nickname);
  // Whether the account exists.
  bool HasAccount(const std::string& account) const;
  // The account's record (by its sign-in name, bound phone or bound e-mail), if it exists.
  std::optional<Profile> ProfileOf(const std::string& account) const;
  // The account the token `token` is of now, if any.
  std::optional<Profile> ProfileOfToken(const std::string& token) const;
  // Changes the record of the account `token` is of; false when the token is no account's.
  bool EditProfileOfToken(const std::string& token, const std::function<void(Profile&)>& edit);
  // The record of the account with id `id`, if it exists.
  std::optional<Profile> ProfileOfId(uint32_t id) const;
  // Changes the record of the account with id `id`; false when there is none.
  bool EditProfileOfId(uint32_t id, const std::function<void(Profile&)>& edit);
  // Changes the account's record in place.
  void EditProfile(const std::string& account, const std::function<void(Profile&)>& edit);
  // The token last issued to `account` in this run ("" when none, or issued before the server
  // started: only its hash is kept).
  std::string TokenOf(const std::string& account) const;
  // Whether `token` is the token `account` holds now (also one issued in an earlier run).
  bool IsTokenOf(const std::string& account, const std::string& token) const;
  // The id of the account that holds `token` now (0: none): the rider a request is from.
  uint32_t UidOfToken(const std::string& token) const;
  // Whether `md5Password` is the account's password digest.
  bool PasswordIs(const std::string& account, const std::string& md5Password) const;
  // Tokens issued so far stop being accepted.
  void RevokeTokens();
  // The next e-mail registration is refused with this code and reason (0: none).
  void RefuseNextRegistration(int code, const std::string& reason);
  // Members the sign-in record and the profile of an account carry besides the account's own
  // (what other servers derive for it: its follow counts, its rider level), asked with the
  // server's lock held: the function must not call back into it.
  void SetRecordExtras(std::function<nlohmann::json(const Profile& account)> extras);
  // Called on a server thread with the account and the switch a profile update sets for the
  // automatic upload to the outside platform (the server's lock held: the sink must not call
  // back into it).
  void OnAutoUpload(std::function<void(uint32_t uid, bool on)> sink);
  // The next profile update is refused with this code and error text (0: none).
  void RefuseNextProfileUpdate(int code, const std::string& error);
  // The code of the next real-name verification (200 by default).
  void SetRealNameResult(int code);
  // How the recovery proof of an address must read; unset, any 32-digit digest passes.
  void SetRecoveryProof(std::function<std::string(const std::string& email)> proof);
  // What account `uid`'s completed profile wears with the starter bike `eid` it chose
  // ({"normal": {kind: item}} with the bicycle; null for an id that is no starter bike), asked
  // with the server's lock held. Unset, or for another id, the completion answers a bicycle of
  // its own and leaves the worn items alone.
  void SetStarterBike(std::function<nlohmann::json(uint32_t uid, const std::string& eid)> wear);
  // Guest mode of the platform configuration (off by default).
  void SetGuest(bool offered, uint32_t uid, const std::string& token);
  // The agreement version of the platform configuration.
  void SetProtocolVersion(int version);
  // The dialling-code list of the platform configuration ("mobile_message_support_countries").
  void SetPhoneCountriesJson(const std::string& json);
  // The node list ("/api/v2/match/endpoints"); the first node is the recommended one.
  void SetNodes(const std::vector<Node>& nodes);

  // A one-time WeChat authorisation code for the WeChat account `openId` (what the app's
  // activity hands out after the rider authorised); never written to the log.
  std::string MintWeChatCode(const std::string& openId);

  // A signed identity token for the Apple user `appleUser` carrying the hashed nonce of the
  // request (what the Sign in with Apple service hands out); accepted once with that user id.
  std::string MintAppleToken(const std::string& appleUser, const std::string& nonceHash, const std::string& email = "");
  // The two minters as values that outlive nothing: once the server is gone they mint "".
  std::function<std::string(const std::string& appleUser, const std::string& nonceHash)> AppleTokenMinter() const;
  std::function<std::string(const std::string& openId)> WeChatCodeMinter() const;

  // The server's log: one line per verification code issued, in order.
  std::vector<std::string> Log() const;
  // The last code issued to `account` (phone number or e-mail address), "" when none.
  std::string LastCode(const std::string& account) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::testing
