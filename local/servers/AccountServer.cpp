/*
 * Serves the account side of the local server as HTTP routes: sign-in, registration, one-time
 * codes, linked WeChat and Apple identities, and profile edits. All state sits in one Impl, shared
 * by the AccountServer object and the route handlers and guarded by a single mutex. A typical
 * handler reads the JSON body, locks, finds the account by token or by name and changes it; the
 * wrapper around it then locks again and writes the accounts to the store before the reply is
 * returned. The constructor loads the store before it adds routes, so tokens issued in an earlier
 * run still work. The public methods act on the same state directly, to seed accounts, force
 * refusals and read codes back.
 */
#include "local/servers/AccountServer.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <chrono>
#include <cmath>

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/RandomHex.h"
#include "local/servers/LocalStore.h"

namespace quorin::testing {
namespace {

// Base64 with the URL alphabet and no padding (the parts of a signed token).
std::string Base64Url(const std::string& bytes) {
  // Every 3 bytes, or part of 3, become 4 characters, and EVP_EncodeBlock also writes a closing
  // NUL, hence the extra one. For a 32-byte signature that is 4 * 11 + 1 = 45.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  // The returned length leaves out the NUL, so this cuts it off; 32 bytes give 44 characters here
  // and 43 once the padding is gone.
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

using engine::Hex;

// Whole seconds since the Unix epoch, the unit of createdAt.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string RandomHex(size_t bytes) {
  std::string hex = engine::RandomHex(bytes);
  // An empty result means the random source failed. Throwing stops the caller before it stores an
  // empty token or salt, which elsewhere in this code means "none".
  if (hex.empty()) throw std::runtime_error("no random bytes");
  return hex;
}

// Tokens are kept, and looked up, by their SHA-256 only.
std::string TokenHash(const std::string& token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  return Hex(digest, sizeof digest);
}

// The password digest the app sends, stretched with the account's salt as it is kept.
constexpr int kPasswordRounds = 20000;
// The same digest and salt give the same result, which is what PasswordIs compares. The round
// count is not stored with the account, so changing it would make every kept password hash stop
// matching.
std::string PasswordHash(const std::string& digest, const std::string& salt) {
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(digest.data(), static_cast<int>(digest.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                    static_cast<int>(salt.size()), kPasswordRounds, EVP_sha256(), sizeof out, out);
  return Hex(out, sizeof out);
}

}  // namespace

using json = nlohmann::json;
using Reply = LocalHttpServer::Reply;
using Request = LocalHttpServer::Request;

struct AccountServer::Impl {
  // Splits what outsiders may see from what stays here: the public methods hand out only the
  // Profile part, so the token, the hashes and the weight counter never leave through them in a
  // Profile.
  struct Account : Profile {
    std::string token;      // the last token issued in this run ("" when none or issued before)
    std::string tokenHash;  // SHA-256 of the token the account holds now
    std::string salt, passwordHash;  // "" passwordHash: no password
    int weightChanges = 0;
  };
  // Not recursive. Helpers marked "mutex held" rely on the caller's lock, while MintWeChat and
  // MintApple take it themselves and must be called without it. It is mutable so that const
  // queries can lock.
  mutable std::mutex mutex;
  // The key is the name the account was created under and stays the same when a phone or an e-mail
  // is bound later. References into the map survive insertions of other accounts, but not the
  // erasure of their own.
  std::map<std::string, Account> accounts;   // sign-in name -> account
  // An index over the accounts' tokenHash members. It is not stored but rebuilt by Load, so
  // whoever changes a tokenHash must change this map in the same step, as SignIn and DropTokensOf
  // do.
  std::map<std::string, std::string> tokens;  // SHA-256 of a token -> sign-in name
  // The accounts and the id counter as the store keeps them.
  StoreMirror kept, keptSerials;
  explicit Impl(LocalStore* store) : kept(store, "accounts"), keptSerials(store, "account-server") {}
  // Codes issued: "purpose:account" -> code.
  std::map<std::string, std::string> codes;
  // Besides being readable, these lines are what LastCode parses, so their layout is fixed.
  std::vector<std::string> log;
  // The id the next account gets. Load raises it above every id it finds, so that no id is given
  // out twice.
  uint32_t nextId = 1001;
  int codeSerial = 0, wechatSerial = 0;
  // WeChat authorisation codes: code -> WeChat account; kept until a sign-in or a registration
  // used them.
  std::map<std::string, std::string> wechatCodes;
  // Apple identity tokens minted: token -> Apple user id; kept until used like the WeChat codes.
  std::map<std::string, std::string> appleTokens;
  // Made at the first mint and not stored, so the tokens of one run share one key.
  std::string appleKey;  // signs the minted tokens
  // A refusal for one registration: the next one that gets as far as looking at it answers with
  // this code and sets it back to 0, which means no refusal.
  int refuseCode = 0;
  std::string refuseReason;
  int refuseProfileCode = 0;
  std::string refuseProfileError;
  int realNameResult = 200;
  // This callback and the three below it run while the mutex is held. They must not call
  // AccountServer methods that lock, because the thread would then wait for itself.
  std::function<std::string(const std::string&)> recoveryProof;
  std::function<json(uint32_t, const std::string&)> starterBike;
  std::function<void(uint32_t, bool)> autoUploadSink;
  std::function<json(const Profile&)> recordExtras;
  bool guest = false;
  uint32_t guestUid = 0;
  std::string guestToken;
  int protocolVersion = 1;
  json phones = json::array();
  std::vector<Node> nodes;

  std::string MintWeChat(const std::string& openId) {
    std::lock_guard lock(mutex);
    // Adding 100000 to a remainder below 900000 keeps the number at six digits: serial 1 gives
    // wx204729, serial 2 gives wx309458.
    std::string code = "wx" + std::to_string(100000 + (++wechatSerial * 104729) % 900000);
    wechatCodes[code] = openId;
    return code;
  }
  std::string MintApple(const std::string& appleUser, const std::string& nonceHash, const std::string& email) {
    std::lock_guard lock(mutex);
    if (appleKey.empty()) appleKey = "local-apple-" + std::to_string(nextId * 7919 + ++wechatSerial);
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    json payload{{"iss", "https://appleid.local"}, {"aud", "com.halvik.quorinMatch"}, {"sub", appleUser},
                 {"nonce", nonceHash}, {"iat", now}, {"exp", now + 600}};
    // The claim is left out altogether when no address is given, as with tokens from
    // AppleTokenMinter.
    if (!email.empty()) payload["email"] = email;
    // The signature covers the encoded header and payload joined by a dot, so this exact string
    // must go into the token unchanged.
    std::string signingInput = Base64Url(R"({"alg":"HS256","kid":"local"})") + "." + Base64Url(payload.dump());
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), appleKey.data(), static_cast<int>(appleKey.size()),
         reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(), mac, &len);
    // HMAC reports the length it wrote, 32 bytes for SHA-256; only those go into the third part,
    // not the whole buffer.
    std::string token = signingInput + "." + Base64Url(std::string(reinterpret_cast<char*>(mac), len));
    // Sign-in looks the token up here as a whole string, so a token has to come from this mint to
    // name an Apple user.
    appleTokens[token] = appleUser;
    return token;
  }

  // The outcome travels in the JSON body: a code of 200 with the data here, and a code with an
  // optional error text from Code.
  static Reply Ok(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
  static Reply Code(int code, const std::string& error = "") {
    json r{{"code", code}};
    if (!error.empty()) r["error"] = error;
    return Reply::Json(r.dump());
  }
  // Checks the shape only: 32 characters, digits or lower-case a to f. A digest written in
  // capitals is refused.
  static bool IsMd5(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
  }
  static json Body(const Request& req) {
    // Parsing with exceptions turned off yields a discarded value for broken text. That, and any
    // JSON that is not an object, comes back as null, which handlers either refuse by is_object or
    // read through Text as empty fields.
    json body = json::parse(req.body, nullptr, false);
    return body.is_object() ? body : json();
  }
  static std::string Text(const json& body, const char* key) {
    // A missing member, a member of another type and a null body all read as "", so one emptiness
    // check in the handler covers the three cases.
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : "";
  }

  // The sign-in name of an account known by its name, bound phone or bound e-mail ("" when none;
  // mutex held).
  std::string NameOf(const std::string& account) const {
    // Accounts without a phone or an e-mail hold "" there, so an empty search would otherwise
    // match the first of them.
    if (account.empty()) return "";
    // The creation name wins over a bound one. Someone who registered by e-mail and later bound a
    // phone is found by the scan below, and the e-mail is returned as the name.
    if (accounts.count(account)) return account;
    for (auto& [name, a] : accounts)
      if (a.mobile == account || a.email == account) return name;
    return "";
  }
  // The account of the request's token, or nullptr (mutex held).
  Account* Authorized(const Request& req) {
    // The whole header value is taken as the token, with no scheme word cut off in front.
    auto it = tokens.find(TokenHash(req.Header("Authorization")));
    if (it == tokens.end()) return nullptr;
    auto a = accounts.find(it->second);
    return a == accounts.end() ? nullptr : &a->second;
  }
  Account& Create(const std::string& name, const std::string& md5, const std::string& nickname) {
    // The entry may exist already, since AddAccount does not check for one. The old account is
    // then replaced, with a new id.
    auto& a = accounts[name];
    // Has to come before the reset in the next line, which wipes the tokenHash needed to find the
    // entry in the token table.
    DropTokensOf(a);  // a token of an account made again under this name is not this one's
    a = Account{};
    a.id = nextId++;
    a.createdAt = Now();
    // An empty digest leaves the account without a password, as for accounts made through WeChat
    // or Apple.
    SetPassword(a, md5);
    a.nickname = nickname;
    a.newRider = true;  // a registered account starts as a new rider
    // An @ in the name decides whether it is also recorded as the e-mail or as the phone, so that
    // the profile shows it.
    bool email = name.find('@') != std::string::npos;
    (email ? a.email : a.mobile) = name;
    return a;
  }
  // Issues a code for `account` and writes it to the log (mutex held).
  std::string Issue(const std::string& purpose, const std::string& account) {
    // The first code of a run is 107919, the second 115838. The serial is not stored, so the
    // sequence begins again with each start.
    std::string code = std::to_string(100000 + (++codeSerial * 7919) % 900000);
    // A second request for the same purpose and account overwrites the first code, so only the
    // newest one is accepted.
    codes[purpose + ":" + account] = code;
    log.push_back("code " + code + " for " + account + " (" + purpose + ")");
    engine::Log::Info("[AccountServer] ", log.back());
    return code;
  }
  // Whether `code` is the code issued for `account`; a right code is used up (mutex held).
  bool Redeem(const std::string& purpose, const std::string& account, const std::string& code) {
    auto it = codes.find(purpose + ":" + account);
    // A wrong code leaves the issued one in place, so the user can try again. The purpose is part
    // of the key, so a reset code cannot complete a registration.
    if (it == codes.end() || code.empty() || it->second != code) return false;
    codes.erase(it);
    return true;
  }
  // The same test as Redeem without using the code up. The GET routes check a code with it, and
  // the POST that follows still needs that code.
  bool Check(const std::string& purpose, const std::string& account, const std::string& code) const {
    auto it = codes.find(purpose + ":" + account);
    return it != codes.end() && !code.empty() && it->second == code;
  }
  json UserJson(const Account& a) const {
    json user = OwnJson(a);
    // The callback's members are laid over the account's own, so one with the same key replaces
    // it. An answer that is not an object is ignored.
    if (recordExtras)
      if (json extra = recordExtras(a); extra.is_object())
        for (auto& [k, v] : extra.items()) user[k] = v;
    return user;
  }
  static json OwnJson(const Account& a) {
    // Static and free of the callback, so it depends on the account alone. The bound and verified
    // flags are derived from whether the id or name is empty, not stored separately.
    json user{{"id", a.id},
                {"nickname", a.nickname},
                {"first_name", a.firstName},
                {"last_name", a.lastName},
                {"height", a.height},
                {"weight", a.weight},
                {"sex", a.sex},
                {"age", 30},
                {"skin", a.skin},
                {"login_at", 0},
                {"point", 0},
                {"FTP", static_cast<int>(std::lround(a.FTP))},  // the sign-in record carries whole watts
                {"spin_ability", a.spinAbility},
                {"MHR", a.MHR},
                {"LTHR", a.LTHR},
                {"mhr_mode", a.mhrMode},
                {"avatar", a.avatar},
                {"has_password", a.hasPassword},
                {"email", a.email},
                {"mobile", a.mobile},
                {"birthday", a.birthday},
                {"country", a.country},
                {"complete_step", a.completeStep},
                {"experience", a.experience},
                {"tac", a.tac},
                {"wechat", {{"is_bound", !a.wechatId.empty()}, {"nickname", a.wechatId.empty() ? "" : "WeChat " + a.wechatId}}},
                {"apple", {{"is_bound", !a.appleId.empty()}, {"nickname", a.appleId.empty() ? "" : "Apple " + a.appleId}}},
                {"is_auth", a.realName.empty() ? 0 : 1}};
    // The member is absent, not null, for an account that has never been given equipment.
    if (!a.equipment.is_null()) user["equipment"] = a.equipment;
    // Only the masked copies of a verified identity are kept and shown.
    if (!a.realName.empty()) user["auth_info"] = {{"show_name", a.realName}, {"show_idcard", a.idCard}};
    return user;
  }
  // A sign-in reply for `name` with a fresh token (mutex held). `name` is a copy: it may come
  // from the token table entry that this call replaces.
  Reply SignIn(std::string name) {
    auto& a = accounts[name];
    // An account holds one token at a time, so signing in on a second device ends the session on
    // the first.
    DropTokensOf(a);
    a.token = RandomHex(24);
    // The plain token stays in memory only, while the hash is what Kept writes. After a restart
    // the token is still accepted, but can no longer be shown by TokenOf.
    a.tokenHash = TokenHash(a.token);
    tokens[a.tokenHash] = name;
    return Ok(json{{"userinfo", UserJson(a)}, {"token", a.token}, {"refresh_token", "r" + a.token}});
  }
  void DropTokensOf(Account& a) {
    // The table entry goes first, while the hash that finds it is still known. Calling this on an
    // account without a token changes nothing.
    if (!a.tokenHash.empty()) tokens.erase(a.tokenHash);
    a.token.clear();
    a.tokenHash.clear();
  }
  // The password as kept: the digest the app sends, salted and stretched ("" : none).
  static void SetPassword(Account& a, const std::string& digest) {
    // Each call draws a new salt, so setting the same password again gives a different hash.
    // hasPassword is not touched here; a caller that changes it does so itself.
    a.salt = digest.empty() ? "" : RandomHex(16);
    a.passwordHash = digest.empty() ? "" : PasswordHash(digest, a.salt);
  }
  static bool PasswordIs(const Account& a, const std::string& digest) {
    // An account without a password matches nothing, not even an empty digest.
    if (a.passwordHash.empty() || digest.empty()) return false;
    const std::string h = PasswordHash(digest, a.salt);
    // The lengths are compared first because CRYPTO_memcmp reads that many bytes from both sides.
    // Its running time does not depend on where the first difference lies.
    return h.size() == a.passwordHash.size() && CRYPTO_memcmp(h.data(), a.passwordHash.data(), h.size()) == 0;
  }

  // What the store keeps of an account, and the account it gives back (members an older file
  // lacks keep their defaults).
  static json Kept(const Account& a) {
    // The keys must match those FromKept reads, so a new member has to be added in both places or
    // it is lost at the next start. The plain token is left out on purpose of the store format:
    // only its hash is written.
    return {{"id", a.id}, {"nickname", a.nickname}, {"email", a.email}, {"mobile", a.mobile}, {"tac", a.tac},
            {"first_name", a.firstName}, {"last_name", a.lastName}, {"birthday", a.birthday}, {"avatar", a.avatar},
            {"country", a.country}, {"height", a.height}, {"sex", a.sex}, {"skin", a.skin},
            {"height_count", a.heightCount}, {"complete_step", a.completeStep}, {"experience", a.experience},
            {"spin_ability", a.spinAbility}, {"weight", a.weight}, {"FTP", a.FTP}, {"has_password", a.hasPassword},
            {"expired_equipment", a.expiredEquipment}, {"equipment", a.equipment}, {"real_name", a.realName},
            {"id_card", a.idCard}, {"exports", a.exports}, {"wechat_id", a.wechatId}, {"apple_id", a.appleId},
            {"weight_changes", a.weightChanges}, {"token_sha256", a.tokenHash}, {"password_salt", a.salt},
            {"password_hash", a.passwordHash}, {"created_at", a.createdAt}, {"MHR", a.MHR}, {"LTHR", a.LTHR},
            {"mhr_mode", a.mhrMode}, {"new_rider", a.newRider}, {"devices_guided", a.devicesGuided},
            {"first_class_ridden", a.firstClassRidden}};
  }
  static Account FromKept(const json& j) {
    Account a;
    auto text = [&](const char* k, std::string& v) { v = j.value(k, v); };
    auto number = [&](const char* k, auto& v) {
      // A missing or non-numeric member leaves the default in place. The value is converted to the
      // field's own type, so the same lambda serves whole and fractional fields.
      if (auto it = j.find(k); it != j.end() && it->is_number()) v = it->get<std::decay_t<decltype(v)>>();
    };
    number("id", a.id);
    text("nickname", a.nickname), text("email", a.email), text("mobile", a.mobile), text("tac", a.tac);
    text("first_name", a.firstName), text("last_name", a.lastName), text("birthday", a.birthday);
    text("avatar", a.avatar), text("country", a.country), text("real_name", a.realName), text("id_card", a.idCard);
    text("wechat_id", a.wechatId), text("apple_id", a.appleId), text("token_sha256", a.tokenHash);
    text("password_salt", a.salt), text("password_hash", a.passwordHash);
    number("height", a.height), number("sex", a.sex), number("skin", a.skin), number("height_count", a.heightCount);
    number("complete_step", a.completeStep), number("experience", a.experience), number("spin_ability", a.spinAbility);
    number("weight", a.weight), number("FTP", a.FTP), number("exports", a.exports);
    number("weight_changes", a.weightChanges), number("created_at", a.createdAt);
    number("MHR", a.MHR), number("LTHR", a.LTHR), number("mhr_mode", a.mhrMode);
    a.hasPassword = j.value("has_password", a.hasPassword);
    // An account kept before newness was kept is an existing rider's.
    a.newRider = j.value("new_rider", false);
    a.devicesGuided = j.value("devices_guided", false);
    a.firstClassRidden = j.value("first_class_ridden", false);
    if (auto it = j.find("expired_equipment"); it != j.end() && it->is_array())
      for (auto& e : *it)
        if (e.is_string()) a.expiredEquipment.push_back(e.get<std::string>());
    if (auto it = j.find("equipment"); it != j.end()) a.equipment = *it;
    return a;
  }
  // Takes up what the store holds (at construction).
  void Load() {
    // Takes no lock, because it runs in the constructor before a route or another thread can reach
    // this Impl.
    for (auto& [name, doc] : kept.Load()) {
      if (!doc.is_object()) continue;
      Account a = FromKept(doc);
      // An account kept before its making was: counted from this start on.
      if (a.createdAt <= 0) a.createdAt = Now();
      // Rebuilds the token table from the accounts, which is why clients stay signed in across a
      // restart.
      if (!a.tokenHash.empty()) tokens[a.tokenHash] = name;
      // With kept ids 1001 and 1005 the counter becomes 1006.
      nextId = std::max(nextId, a.id + 1);
      accounts[name] = std::move(a);
    }
    // The stored counter covers what the accounts can't show: if the account with the highest id
    // was erased, its id would otherwise be given out again.
    for (auto& [key, doc] : keptSerials.Load())
      if (key == "next_id" && doc.is_number_unsigned()) nextId = std::max(nextId, doc.get<uint32_t>());
  }
  // Writes what changed to the store (mutex held).
  void Keep() {
    // Lists every account as it stands now, so an erased one is simply missing from the list.
    // One-time codes, minted tokens and the settings for refusals are not included and end with
    // the run.
    std::vector<std::pair<std::string, json>> docs;
    for (auto& [name, a] : accounts) docs.emplace_back(name, Kept(a));
    kept.Sync(docs);
    keptSerials.Sync({{"next_id", nextId}});
  }
};

AccountServer::AccountServer(LocalHttpServer& http) : impl_(std::make_shared<Impl>(http.Store())) {
  // The handlers hold this shared pointer by value, so the state outlives the AccountServer object
  // for as long as a route still refers to it.
  auto im = impl_;
  using Impl = AccountServer::Impl;
  im->Load();
  // Each answer keeps what it changed before it goes.
  auto route = [&http, im](const std::string& method, const std::string& path, LocalHttpServer::Handler handler) {
    http.Route(method, path, [im, handler](const Request& req) {
      // The handler takes and releases the mutex itself, so the lock for Keep may only be taken
      // after it has returned; taking it earlier would block the handler for good.
      Reply reply = handler(req);
      std::lock_guard lock(im->mutex);
      // Runs after refusals and plain queries as well, so a handler need not say whether it
      // changed something. A client that receives a new token can rely on it having been handed to
      // the store already.
      im->Keep();
      return reply;
    });
  };

  // --- sign-in and registration ---
  route("POST", "/api/account/v1/login", [im](const Request& req) {
    json body = Impl::Body(req);
    if (!body.is_object()) return Impl::Code(422, "wrong input");
    std::string account = Impl::Text(body, "account"), password = Impl::Text(body, "password");
    // Only the shape is checked here, before the lock. The comparison with the account, which
    // costs 20000 rounds, comes later and is made under the lock.
    if (!Impl::IsMd5(password)) return Impl::Code(422, "password must be its digest");
    std::lock_guard lock(im->mutex);
    // The account may be given by its creation name, its bound phone or its bound e-mail.
    std::string name = im->NameOf(account);
    if (name.empty()) return Impl::Code(404, "not registered");
    if (!Impl::PasswordIs(im->accounts[name], password)) return Impl::Code(401, "wrong password");
    return im->SignIn(name);
  });
  route("POST", "/api/account/v1/profile", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    auto it = im->tokens.find(TokenHash(req.Header("Authorization")));
    if (it == im->tokens.end()) return Impl::Code(401, "token expired");
    // Answers with a new token and makes the one in the request invalid, so the client has to
    // carry on with the token from the reply.
    return im->SignIn(it->second);
  });
  route("GET", "/api/v2/match/register/mail", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    std::string email = req.Param("email");
    if (email.find('@') == std::string::npos) return Impl::Code(404);
    // Three answers tell the page what to do: 404 for text without an @, 409 for an address in
    // use, and 200 for a free one.
    if (!im->NameOf(email).empty()) return Impl::Code(409);
    return Impl::Ok(json::object());
  });
  route("POST", "/api/account/v2/register/mail", [im](const Request& req) {
    json body = Impl::Body(req);
    if (!body.is_object()) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    // Consumed before the fields are checked, so any request with a JSON object for a body uses up
    // the refusal.
    if (im->refuseCode) {
      int code = im->refuseCode;
      im->refuseCode = 0;
      return Impl::Code(code, im->refuseReason);
    }
    std::string email = Impl::Text(body, "email"), password = Impl::Text(body, "password");
    if (!Impl::IsMd5(password) || Impl::Text(body, "sign").size() != 32 || Impl::Text(body, "timestamp").empty())
      return Impl::Code(422, "wrong input");
    // The check and the creation happen under one lock, so two requests at once cannot both
    // register the same address.
    if (!im->NameOf(email).empty()) return Impl::Code(409);
    // The two names are joined without a space to form the nickname: "Ada" and "Lee" give
    // "AdaLee".
    auto& a = im->Create(email, password, Impl::Text(body, "first_name") + Impl::Text(body, "last_name"));
    a.firstName = Impl::Text(body, "first_name");
    a.lastName = Impl::Text(body, "last_name");
    return Impl::Ok(json::object());
  });
  // Phone codes: registration codes go to numbers not yet registered, reset codes to registered
  // ones.
  for (std::string purpose : {"register", "reset"}) {
    // The loop gives both purposes the same POST and GET on a path of their own; the lambdas copy
    // the purpose, since the loop variable is gone when they run.
    std::string path = "/api/account/v1/" + purpose + "/mobile/code";
    route("POST", path, [im, purpose](const Request& req) {
      json body = Impl::Body(req);
      std::string tac = Impl::Text(body, "tac"), mobile = Impl::Text(body, "mobile");
      if (tac.empty() || mobile.empty()) return Impl::Code(422, "wrong input");
      std::lock_guard lock(im->mutex);
      bool known = !im->NameOf(mobile).empty();
      if (purpose == "register" && known) return Impl::Code(409, "registered already");
      if (purpose == "reset" && !known) return Impl::Code(404, "not registered");
      // The code is filed under tac, a space and the number, such as "register:49 1700". Each
      // later step has to build the same string, or the code is not found.
      im->Issue(purpose, tac + " " + mobile);
      return Impl::Ok(json::object());
    });
    route("GET", path, [im, purpose](const Request& req) {
      std::lock_guard lock(im->mutex);
      if (!im->Check(purpose, req.Param("tac") + " " + req.Param("mobile"), req.Param("code")))
        return Impl::Code(403, "code wrong or out of date");
      return Impl::Ok(json::object());
    });
  }
  route("POST", "/api/account/v1/register/mobile", [im](const Request& req) {
    json body = Impl::Body(req);
    std::string tac = Impl::Text(body, "tac"), mobile = Impl::Text(body, "mobile"), pw = Impl::Text(body, "password");
    if (tac.empty() || mobile.empty() || !Impl::IsMd5(pw)) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    // Comes before Redeem, so a refusal because of an existing account does not cost the code.
    if (!im->NameOf(mobile).empty()) return Impl::Code(409, "registered already");
    if (!im->Redeem("register", tac + " " + mobile, Impl::Text(body, "code")))
      return Impl::Code(403, "code wrong or out of date");
    // The argument is built before Create raises the counter, so the nickname carries the
    // account's own id: the account with id 1001 is called qx1001.
    auto& a = im->Create(mobile, pw, "qx" + std::to_string(im->nextId));
    a.tac = tac;
    return Impl::Ok(json::object());
  });
  route("POST", "/api/account/v1/reset/mobile", [im](const Request& req) {
    json body = Impl::Body(req);
    std::string tac = Impl::Text(body, "tac"), mobile = Impl::Text(body, "mobile"), pw = Impl::Text(body, "password");
    if (tac.empty() || mobile.empty() || !Impl::IsMd5(pw)) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    std::string name = im->NameOf(mobile);
    if (name.empty()) return Impl::Code(404, "not registered");
    if (!im->Redeem("reset", tac + " " + mobile, Impl::Text(body, "code")))
      return Impl::Code(403, "code wrong or out of date");
    auto& a = im->accounts[name];
    Impl::SetPassword(a, pw);
    // A reset signs the account out everywhere; the client has to sign in with the new password.
    im->DropTokensOf(a);
    return Impl::Ok(json::object());
  });
  route("POST", "/api/account/v1/reset/mail/code", [im](const Request& req) {
    json body = Impl::Body(req);
    std::string email = Impl::Text(body, "email"), hash = Impl::Text(body, "hash");
    if (email.empty() || !Impl::IsMd5(hash)) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    // With a proof function set, the hash in the request must equal what it computes for the
    // address. Without one, only the shape checked above counts. This comes before the account
    // lookup, so a wrong hash gets 403 whether or not the address is registered.
    if (im->recoveryProof && im->recoveryProof(email) != hash) return Impl::Code(403, "unauth request");
    if (im->NameOf(email).empty()) return Impl::Code(404, "not registered");
    // Filed under the address as typed, with no tac in front, so the check and the reset must send
    // the same spelling.
    im->Issue("reset", email);
    return Impl::Ok(json::object());
  });
  route("GET", "/api/account/v1/reset/mail/code", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    if (!im->Check("reset", req.Param("email"), req.Param("code"))) return Impl::Code(403, "code wrong or out of date");
    return Impl::Ok(json::object());
  });
  route("POST", "/api/account/v1/reset/mail", [im](const Request& req) {
    json body = Impl::Body(req);
    std::string email = Impl::Text(body, "email"), pw = Impl::Text(body, "password");
    if (email.empty() || !Impl::IsMd5(pw)) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    std::string name = im->NameOf(email);
    if (name.empty()) return Impl::Code(404, "not registered");
    // The last of the checks, so a malformed password or an unknown address leaves the code
    // usable.
    if (!im->Redeem("reset", email, Impl::Text(body, "code"))) return Impl::Code(403, "code wrong or out of date");
    auto& a = im->accounts[name];
    Impl::SetPassword(a, pw);
    im->DropTokensOf(a);
    return Impl::Ok(json::object());
  });

  // --- account security (token) ---
  route("POST", "/api/account/profile/password", [im](const Request& req) {
    json body = Impl::Body(req);
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(401, "token expired");
    std::string next = Impl::Text(body, "new");
    if (!Impl::IsMd5(next)) return Impl::Code(422, "wrong input");
    // The old password is asked for only when there is one. An account made through WeChat or
    // Apple has hasPassword false and sets its first password without it.
    if (a->hasPassword && !Impl::PasswordIs(*a, Impl::Text(body, "old"))) return Impl::Code(403, "old password wrong");
    Impl::SetPassword(*a, next);
    // From here on a further change needs the old password. Unlike the resets, this route keeps
    // the token, so the caller stays signed in.
    a->hasPassword = true;
    return Impl::Ok(json::object());
  });
  // One row per kind of address: the path that issues the code, the path that binds, and the name
  // of the body member that holds the address, which also tells phone from e-mail.
  struct Binding {
    std::string codePath, bindPath, key;
  };
  for (const Binding& b : {Binding{"/api/account/v1/bind/mobile/code", "/api/account/profile/mobile/bind", "mobile"},
                           Binding{"/api/account/v1/bind/mail/code", "/api/account/profile/email/bind", "email"}}) {
    bool phone = b.key == "mobile";
    route("POST", b.codePath, [im, b, phone](const Request& req) {
      json body = Impl::Body(req);
      std::string target = Impl::Text(body, b.key.c_str());
      std::string who = phone ? Impl::Text(body, "tac") + " " + target : target;
      if (target.empty() || (phone && Impl::Text(body, "tac").empty())) return Impl::Code(422, "wrong input");
      std::lock_guard lock(im->mutex);
      auto* a = im->Authorized(req);
      if (!a) return Impl::Code(403, "unauth request");
      std::string owner = im->NameOf(target);
      // An address that already belongs to the caller is let through, so binding it again is not
      // an error.
      if (!owner.empty() && &im->accounts[owner] != a) return Impl::Code(409, "bound to another account");
      im->Issue("bind", who);
      return Impl::Ok(json::object());
    });
    route("POST", b.bindPath, [im, b, phone](const Request& req) {
      json body = Impl::Body(req);
      std::string target = Impl::Text(body, b.key.c_str());
      std::string who = phone ? Impl::Text(body, "tac") + " " + target : target;
      if (target.empty()) return Impl::Code(404, "wrong input");
      std::lock_guard lock(im->mutex);
      auto* a = im->Authorized(req);
      if (!a) return Impl::Code(401, "token expired");
      // Checked again, because another account may have taken the address between the issue of the
      // code and this request.
      std::string owner = im->NameOf(target);
      if (!owner.empty() && &im->accounts[owner] != a) return Impl::Code(409, "registered already");
      if (!im->Redeem("bind", who, Impl::Text(body, "code"))) return Impl::Code(403, "code wrong or out of date");
      if (phone) {
        // Only the contact changes, not the key in accounts; NameOf finds the account by the new
        // number from now on.
        a->mobile = target;
        a->tac = Impl::Text(body, "tac");
      } else {
        a->email = target;
      }
      return Impl::Ok(json::object());
    });
  }

  // --- WeChat and Apple (no token, except binding) ---
  // The two linked sign-ins differ only in how the request names the identity: a one-time
  // WeChat code, or an Apple user id with the identity token minted for it. Each one-time value
  // is used up by the sign-in, registration or binding it made.
  struct Link {
    std::string name;  // path segment
    // A pointer to the Profile string that holds this identity. Through a.*link.id the same
    // handlers read and write wechatId or appleId.
    std::string Profile::*id;
    // The identity the request's values name, "" when they name none (mutex held).
    std::function<std::string(const std::function<std::string(const char*)>&)> identity;
    // Kept apart from identity, so that a value can be looked at in several steps and is spent
    // only by the one that succeeds.
    std::function<void(const std::function<std::string(const char*)>&)> useUp;
    int unknownCode;  // the sign-in's answer to an unknown one-time value
  };
  std::vector<Link> links{
      {"wechat", &Profile::wechatId,
       [im](const auto& field) {
         // The code stands for the WeChat account it was minted for; an unknown or spent code
         // gives "".
         auto it = im->wechatCodes.find(field("wechatCode"));
         return it == im->wechatCodes.end() ? std::string() : it->second;
       },
       [im](const auto& field) { im->wechatCodes.erase(field("wechatCode")); }, 408},
      {"apple", &Profile::appleId,
       [im](const auto& field) {
         auto it = im->appleTokens.find(field("identityToken"));
         // The token and the user id must belong together: a token minted for "u1" that is sent
         // with "u2" names nobody.
         if (it == im->appleTokens.end() || it->second != field("appleCode")) return std::string();
         return it->second;
       },
       [im](const auto& field) { im->appleTokens.erase(field("identityToken")); }, 408},
  };
  // Each handler copies its link, because the vector ends with the constructor.
  for (const Link& link : links) {
    std::string base = "/api/account/v1/" + link.name;
    // Turns a body into a field reader so that the identity functions work alike on bodies and on
    // query strings. The reader only refers to the body, which therefore has to outlive it.
    auto ofBody = [](const json& body) { return [&body](const char* k) { return Impl::Text(body, k); }; };
    auto ofQuery = [](const Request& req) { return [&req](const char* k) { return req.Param(k); }; };
    route("POST", base + "/connect", [im, link, ofBody](const Request& req) {
      json body = Impl::Body(req);
      std::lock_guard lock(im->mutex);
      std::string who = link.identity(ofBody(body));
      if (who.empty()) return Impl::Code(link.unknownCode, "authorization failed");
      for (auto& [name, a] : im->accounts)
        if (a.*link.id == who) {
          // The value is spent only now that an account was found. On the 404 below it stays
          // valid, so the client can go on to register with it.
          link.useUp(ofBody(body));
          return im->SignIn(name);
        }
      return Impl::Code(404, "no account");
    });
    route("POST", base + "/mobile/code", [im, link, ofBody](const Request& req) {
      json body = Impl::Body(req);
      std::lock_guard lock(im->mutex);
      std::string tac = Impl::Text(body, "tac"), mobile = Impl::Text(body, "mobile");
      if (tac.empty() || mobile.empty()) return Impl::Code(422, "wrong input");
      if (link.identity(ofBody(body)).empty()) return Impl::Code(403, "unauth request");
      // The purpose is the link's name, so a code asked for here serves neither plain registration
      // nor the other link.
      im->Issue(link.name, tac + " " + mobile);
      return Impl::Ok(json::object());
    });
    route("GET", base + "/mobile/code", [im, link, ofQuery](const Request& req) {
      std::lock_guard lock(im->mutex);
      std::string tac = req.Param("tac"), mobile = req.Param("mobile");
      if (link.identity(ofQuery(req)).empty()) return Impl::Code(403, "unauth request");
      if (!im->Check(link.name, tac + " " + mobile, req.Param("code"))) return Impl::Code(422, "wrong input");
      std::string owner = im->NameOf(mobile);
      // Tells the client what registering would do: is_reg says the number has an account that
      // would be joined, and is_bound that this account already has an identity of this kind,
      // which would be replaced.
      bool bound = !owner.empty() && !(im->accounts[owner].*link.id).empty();
      return Impl::Ok(json{{"is_bound", bound}, {"is_reg", !owner.empty()}});
    });
    route("POST", base + "/register", [im, link, ofBody](const Request& req) {
      json body = Impl::Body(req);
      std::lock_guard lock(im->mutex);
      std::string tac = Impl::Text(body, "tac"), mobile = Impl::Text(body, "mobile");
      std::string who = link.identity(ofBody(body));
      if (who.empty()) return Impl::Code(403, "unauth request");
      if (!im->Redeem(link.name, tac + " " + mobile, Impl::Text(body, "code"))) return Impl::Code(422, "wrong input");
      std::string owner = im->NameOf(mobile);
      // A number without an account gets a new one with no password; a known number keeps its
      // account and only gains the identity.
      if (owner.empty()) {
        im->Create(mobile, "", "qx" + std::to_string(im->nextId)).tac = tac;
        owner = mobile;
        // Allows the password route to set a first password without asking for an old one.
        im->accounts[owner].hasPassword = false;
        im->accounts[owner].completeStep = 1;
      }
      // Takes the identity away from whoever held it, so at most one account answers to it. It
      // must come before the assignment below, or the new holder would be cleared too.
      for (auto& [name, a] : im->accounts)
        if (a.*link.id == who) (a.*link.id).clear();
      im->accounts[owner].*link.id = who;
      link.useUp(ofBody(body));
      return im->SignIn(owner);
    });
    route("POST", "/api/account/profile/bind/" + link.name, [im, link, ofBody](const Request& req) {
      json body = Impl::Body(req);
      std::lock_guard lock(im->mutex);
      auto* a = im->Authorized(req);
      if (!a) return Impl::Code(401, "token expired");
      std::string who = link.identity(ofBody(body));
      if (who.empty()) return Impl::Code(408, "authorization failed");
      // Binding refuses an identity that another account holds, while registration above moves it.
      // Sending the caller's own identity again passes.
      for (auto& [name, other] : im->accounts)
        if (&other != a && other.*link.id == who) return Impl::Code(409, "bound to another account");
      a->*link.id = who;
      link.useUp(ofBody(body));
      return Impl::Ok(json::object());
    });
    route("POST", "/api/account/profile/unbind/" + link.name, [im, link](const Request& req) {
      std::lock_guard lock(im->mutex);
      auto* a = im->Authorized(req);
      if (!a) return Impl::Code(401, "token expired");
      // Removing an identity that is not there is reported with 404, not passed over.
      if ((a->*link.id).empty()) return Impl::Code(404, "not bound");
      (a->*link.id).clear();
      return Impl::Ok(json::object());
    });
  }

  // --- account data (token) ---
  route("POST", "/api/v2/match/account/passwdCheck", [im](const Request& req) {
    json body = Impl::Body(req);
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(401, "token expired");
    // Compares without changing anything, so the client can ask for the password ahead of a later
    // step.
    if (!Impl::PasswordIs(*a, Impl::Text(body, "password"))) return Impl::Code(403, "password wrong");
    return Impl::Ok(json::object());
  });
  route("POST", "/api/v2/match/account/erase", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(403, "unauth request");
    if (!req.body.empty()) return Impl::Code(422, "no body expected");
    // The name is copied out first, because dropping the token removes the table entry it comes
    // from.
    std::string name = im->tokens[TokenHash(req.Header("Authorization"))];
    im->DropTokensOf(*a);
    // The pointer to the account is invalid after this, so the erasure comes last.
    im->accounts.erase(name);
    return Impl::Ok(json::object());
  });
  route("GET", "/api/v2/match/account/export_info_cn", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(403, "unauth request");
    // Goes by the count alone: the first request raises it to 1 and the next gets 423, after a
    // restart too, since the count is stored.
    if (a->exports > 0) return Impl::Code(423, "one export per 300 days");
    ++a->exports;
    return Impl::Ok(json::object());
  });
  route("GET", "/api/v2/match/account/checkEmail", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(403, "unauth request");
    if (a->email.empty()) return Impl::Code(421, "no e-mail address");
    return Impl::Ok(json{{"email", a->email}});
  });

  // --- profile (token) ---
  route("GET", "/api/v2/match/profile/info", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(401, "token expired");
    json user = im->UserJson(*a);
    // Added to this reply only, and left out when the list is empty; the sign-in reply does not
    // carry it.
    if (!a->expiredEquipment.empty()) user["equipmentExpired"] = a->expiredEquipment;
    return Impl::Ok(json{{"userinfo", user}});
  });
  route("POST", "/api/v2/match/profile/complete", [im](const Request& req) {
    json body = Impl::Body(req);
    if (!body.is_object()) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(401, "token expired");
    std::string nickname = Impl::Text(body, "nickname");
    for (auto& [name, other] : im->accounts)
      if (&other != a && other.nickname == nickname) return Impl::Code(409, "nickname taken");
    if (!nickname.empty()) a->nickname = nickname;
    // In this route a member of an unexpected type is passed over and the old value stays.
    if (body.contains("weight") && body["weight"].is_number()) a->weight = body["weight"].get<float>();
    if (body.contains("height") && body["height"].is_number()) a->height = body["height"].get<int>();
    if (body.contains("sex") && body["sex"].is_number()) a->sex = body["sex"].get<int>();
    if (body.contains("birthday") && body["birthday"].is_string()) a->birthday = body["birthday"].get<std::string>();
    if (body.contains("skin") && body["skin"].is_number_unsigned()) a->skin = body["skin"].get<int>();
    if (body.contains("country") && body["country"].is_string()) a->country = body["country"].get<std::string>();
    // Follows the 1 that an account made through WeChat or Apple starts with.
    a->completeStep = 2;
    // The starter bike chosen is the new rider's, worn from now on.
    json bicycle{{"rid", "R1"},
                 {"eid", "E1"},
                 {"addition", 0.5},
                 {"attribute", {{"weight", 8.5}, {"posture", 0.9}, {"aerodynamic", 0.3}}}};
    if (im->starterBike && body.contains("eid") && body["eid"].is_string()) {
      json worn = im->starterBike(a->id, body["eid"].get<std::string>());
      // Each level is checked before it is entered. If the callback's answer lacks a bicycle, the
      // equipment stays as it was and the reply carries the default bike above.
      if (worn.is_object() && worn.contains("normal") && worn["normal"].is_object() && worn["normal"].contains("bicycle")) {
        // The account keeps the whole equipment, while the reply shows only the bicycle in it.
        a->equipment = worn;
        bicycle = worn["normal"]["bicycle"];
      }
    }
    return Impl::Ok(json{{"weight", a->weight},
                         {"height", a->height},
                         {"nickname", a->nickname},
                         {"country", a->country},
                         {"sex", a->sex},
                         {"skin", a->skin},
                         {"FTP", a->FTP},
                         {"birthday", a->birthday},
                         {"bicycle", bicycle}});
  });
  route("GET", "/api/account/v1/register/nickname", [im](const Request& req) {
    std::string nickname = req.Param("nickname");
    std::lock_guard lock(im->mutex);
    if (!im->Authorized(req)) return Impl::Code(403, "unauth request");
    // The length is counted in bytes, so a single letter that takes two bytes in UTF-8 is long
    // enough.
    if (nickname.size() < 2) return Impl::Code(422, "too short");
    for (auto& [name, a] : im->accounts)
      if (a.nickname == nickname && std::to_string(a.id) != req.Param("uid")) return Impl::Code(409, "taken");
    return Impl::Ok(json::object());
  });
  route("POST", "/api/v2/match/profile/update", [im](const Request& req) {
    json body = Impl::Body(req);
    if (!body.is_object()) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(401, "token expired");
    // Looked at after the token check, so a request without a valid token does not use up the
    // forced refusal.
    if (im->refuseProfileCode) {
      int code = im->refuseProfileCode;
      im->refuseProfileCode = 0;
      return Impl::Code(code, im->refuseProfileError);
    }
    // A body may carry every attribute; only a value that differs counts as a change.
    bool newWeight = body.contains("weight") && !(body["weight"].is_number() &&
                                                  std::fabs(body["weight"].get<double>() - a->weight) < 0.05);
    // The same height sent again is no change and costs nothing. Weight allows for rounding: 70.04
    // against a kept 70.0 differs by less than 0.05 and counts as equal.
    bool newHeight = body.contains("height") && !(body["height"].is_number() && body["height"].get<int>() == a->height);
    // weightChanges counts up and heightCount counts down. Three changes of weight pass, at 0, 1
    // and 2, and the fourth is refused; height is refused once none are left. These checks all
    // come before the first assignment, so a refused update changes nothing.
    if (newWeight && a->weightChanges >= 3) return Impl::Code(424, "weight changed 3 times");
    if (newHeight && a->heightCount <= 0) return Impl::Code(426, "height changed this year");
    if (body.contains("FTP") && !(body["FTP"].is_number() && body["FTP"].get<double>() > 0))
      return Impl::Code(425, "FTP out of range");
    // The heart-rate reference and the spinning ability within what the body data page allows
    // (0: none given); the automatic upload a switch.
    auto within = [&](const char* key, int low, int high) {
      // An absent member passes, since the body need not carry every attribute. Both limits belong
      // to the range: for MHR 65 and 220 pass, and 64 and 221 do not.
      if (!body.contains(key)) return true;
      const json& v = body[key];
      if (!v.is_number()) return false;
      double n = v.get<double>();
      return n == 0 || (n >= low && n <= high);
    };
    if (!within("MHR", 65, 220) || !within("LTHR", 65, 200) || !within("spin_ability", 30, 180))
      return Impl::Code(422, "heart rate or spinning ability out of range");
    // Only the whole numbers 0 and 1 are accepted; 1.0 is a floating-point value in JSON for
    // Modern C++ and is refused.
    if (body.contains("mhr_mode") && !(body["mhr_mode"].is_number_integer() && (body["mhr_mode"] == 0 || body["mhr_mode"] == 1)))
      return Impl::Code(422, "wrong heart-rate reference");
    if (body.contains("auto_upload") && !body["auto_upload"].is_boolean()) return Impl::Code(422, "wrong switch");
    // The reply carries the attributes that changed.
    json changed = json::object();
    for (auto& [key, value] : body.items()) changed[key] = value;
    if (newWeight) {
      ++a->weightChanges;
      if (body["weight"].is_number()) a->weight = body["weight"].get<float>();
    }
    if (newHeight) {
      --a->heightCount;
      if (body["height"].is_number()) a->height = body["height"].get<int>();
    }
    // The type was checked above, so the conversion cannot throw here. The same holds for the
    // heart-rate members and spin_ability below.
    if (body.contains("FTP")) a->FTP = body["FTP"].get<float>();
    if (body.contains("first_name") && body["first_name"].is_string()) a->firstName = body["first_name"];
    if (body.contains("last_name") && body["last_name"].is_string()) a->lastName = body["last_name"];
    if (body.contains("birth") && body["birth"].is_string()) a->birthday = body["birth"];
    if (body.contains("skin") && body["skin"].is_number_unsigned()) a->skin = body["skin"].get<int>();
    // Rounded to whole beats: 171.6 is kept as 172.
    if (body.contains("MHR")) a->MHR = static_cast<int>(std::lround(body["MHR"].get<double>()));
    if (body.contains("LTHR")) a->LTHR = static_cast<int>(std::lround(body["LTHR"].get<double>()));
    if (body.contains("mhr_mode")) a->mhrMode = body["mhr_mode"].get<int>();
    if (body.contains("spin_ability")) a->spinAbility = static_cast<int>(std::lround(body["spin_ability"].get<double>()));
    // The switch is not part of the account; it is passed on with the rider's id and takes effect
    // only if a sink is set.
    if (body.contains("auto_upload") && im->autoUploadSink) im->autoUploadSink(a->id, body["auto_upload"].get<bool>());
    return Impl::Ok(changed);
  });
  route("GET", "/api/v2/match/profile/check/height", [im](const Request& req) {
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(401, "token expired");
    // The number of height changes still left, the same count the update route takes from.
    return Impl::Ok(json{{"number", a->heightCount}});
  });
  route("POST", "/api/account/v1/verify/name", [im](const Request& req) {
    json body = Impl::Body(req);
    std::lock_guard lock(im->mutex);
    auto* a = im->Authorized(req);
    if (!a) return Impl::Code(401, "token expired");
    if (Impl::Text(body, "name").empty() || Impl::Text(body, "idcard").empty()) return Impl::Code(437, "id wrong");
    int code = im->realNameResult;
    // A forced result holds for one request that carries a name and an id; the next succeeds
    // again.
    im->realNameResult = 200;
    if (code != 200) return Impl::Code(code, "refused");
    // Only the display forms are stored. The full name and id number in the request are checked
    // for presence and then dropped.
    a->realName = Impl::Text(body, "show_name");
    a->idCard = Impl::Text(body, "show_idcard");
    return Impl::Ok(json::object());
  });

  // --- start-up ---
  route("GET", "/api/account/v1/config", [im](const Request& r) {
    std::lock_guard lock(im->mutex);
    // The texts are pages of this same server (WebPagesServer), so a person can read them.
    const std::string host = r.Header("Host");
    // Links are built from the address the client itself used, so they work from another device as
    // well. Without a Host header a placeholder base with shorter paths is used.
    const std::string base = host.empty() ? "https://example.test" : "http://" + host;
    json data{{"protocol",
               {{"last_version", im->protocolVersion},
                {"privacy_url", base + (host.empty() ? "/privacy" : "/web/privacy")},
                {"server_url", base + (host.empty() ? "/terms" : "/web/agreement")}}},
              {"visitor_mode", {{"is_show", im->guest}, {"uid", im->guestUid}, {"token", im->guestToken}}},
              {"mobile_message_support_countries", im->phones}};
    return Impl::Ok(data);
  });
  route("GET", "/api/v2/match/config/boot", [](const Request&) { return Impl::Ok(json::object()); });
  route("GET", "/api/v2/match/endpoints", [im](const Request&) {
    std::lock_guard lock(im->mutex);
    json nodes = json::array();
    for (auto& n : im->nodes)
      nodes.push_back({{"nid", n.nid}, {"pnid", 0}, {"name", n.name}, {"type", "ride"}, {"domain", n.domain},
                       {"port", n.port}, {"enable", true}});
    json data{{"nodes", nodes}, {"threshold", {80, 150}}};
    // The first node of the list is the recommended one; with no nodes the member is absent.
    if (!im->nodes.empty()) data["recommend_node"] = im->nodes.front().name;
    return Impl::Ok(data);
  });
  // Answers without looking at the token, so it shows that the server is up, not that the client
  // is signed in.
  route("GET", "/api/v2/match/user/heart_beat", [](const Request&) { return Impl::Ok(json::object()); });
}

// Gives up this object's share of the Impl only; the routes keep theirs.
AccountServer::~AccountServer() = default;

uint32_t AccountServer::AddAccount(const std::string& account, const std::string& md5Password,
                                   const std::string& nickname) {
  std::lock_guard lock(impl_->mutex);
  // Replaces an account of the same name, which then gets a new id and loses its token.
  uint32_t id = impl_->Create(account, md5Password, nickname).id;
  // There is no route wrapper around a direct call, so the public methods that change accounts
  // store them themselves.
  impl_->Keep();
  return id;
}

bool AccountServer::HasAccount(const std::string& account) const {
  std::lock_guard lock(impl_->mutex);
  return !impl_->NameOf(account).empty();
}

std::optional<AccountServer::Profile> AccountServer::ProfileOf(const std::string& account) const {
  std::lock_guard lock(impl_->mutex);
  std::string name = impl_->NameOf(account);
  if (name.empty()) return std::nullopt;
  // Returns a copy of the Profile part, so the caller can read it without the lock and does not
  // see later changes.
  return static_cast<const Profile&>(impl_->accounts.at(name));
}

std::optional<AccountServer::Profile> AccountServer::ProfileOfToken(const std::string& token) const {
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->tokens.find(TokenHash(token));
  if (it == impl_->tokens.end()) return std::nullopt;
  auto a = impl_->accounts.find(it->second);
  if (a == impl_->accounts.end()) return std::nullopt;
  return static_cast<const Profile&>(a->second);
}

bool AccountServer::EditProfileOfToken(const std::string& token, const std::function<void(Profile&)>& edit) {
  if (token.empty()) return false;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->tokens.find(TokenHash(token));
  if (it == impl_->tokens.end()) return false;
  auto a = impl_->accounts.find(it->second);
  if (a == impl_->accounts.end()) return false;
  // Runs under the lock, so the edit must not call back into this server. It receives a Profile,
  // which gives no access to the token or the password hash.
  edit(a->second);
  impl_->Keep();
  return true;
}

std::optional<AccountServer::Profile> AccountServer::ProfileOfId(uint32_t id) const {
  std::lock_guard lock(impl_->mutex);
  // Accounts are keyed by name, so finding one by id means going through them all.
  for (const auto& [name, a] : impl_->accounts)
    if (a.id == id) return static_cast<const Profile&>(a);
  return std::nullopt;
}

bool AccountServer::EditProfileOfId(uint32_t id, const std::function<void(Profile&)>& edit) {
  std::lock_guard lock(impl_->mutex);
  for (auto& [name, a] : impl_->accounts)
    if (a.id == id) {
      edit(a);
      impl_->Keep();
      return true;
    }
  return false;
}

void AccountServer::EditProfile(const std::string& account, const std::function<void(Profile&)>& edit) {
  std::lock_guard lock(impl_->mutex);
  std::string name = impl_->NameOf(account);
  // An unknown account is passed over without a report, unlike in the two edits that return a
  // bool.
  if (name.empty()) return;
  edit(impl_->accounts.at(name));
  impl_->Keep();
}

bool AccountServer::PasswordIs(const std::string& account, const std::string& md5Password) const {
  std::lock_guard lock(impl_->mutex);
  std::string name = impl_->NameOf(account);
  return !name.empty() && Impl::PasswordIs(impl_->accounts.at(name), md5Password);
}

bool AccountServer::IsTokenOf(const std::string& account, const std::string& token) const {
  if (token.empty()) return false;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->tokens.find(TokenHash(token));
  // Both sides are reduced to the creation name, so the account may also be given by its bound
  // phone or e-mail.
  return it != impl_->tokens.end() && it->second == impl_->NameOf(account);
}

uint32_t AccountServer::UidOfToken(const std::string& token) const {
  if (token.empty()) return 0;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->tokens.find(TokenHash(token));
  if (it == impl_->tokens.end()) return 0;
  auto a = impl_->accounts.find(it->second);
  // 0 stands for "no account"; ids start at 1001.
  return a == impl_->accounts.end() ? 0 : a->second.id;
}

std::string AccountServer::TokenOf(const std::string& account) const {
  std::lock_guard lock(impl_->mutex);
  std::string name = impl_->NameOf(account);
  // Also "" for a token issued before the last start: it still works, but only its hash is known.
  return name.empty() ? "" : impl_->accounts.at(name).token;
}

void AccountServer::RevokeTokens() {
  std::lock_guard lock(impl_->mutex);
  // The accounts stay as they are; each client is refused at its next request with a token and has
  // to sign in again.
  for (auto& [name, a] : impl_->accounts) impl_->DropTokensOf(a);
  impl_->Keep();
}

void AccountServer::RefuseNextRegistration(int code, const std::string& reason) {
  std::lock_guard lock(impl_->mutex);
  // Passing 0 cancels a refusal that has not been used yet.
  impl_->refuseCode = code;
  impl_->refuseReason = reason;
}

void AccountServer::SetRecordExtras(std::function<json(const Profile&)> extras) {
  std::lock_guard lock(impl_->mutex);
  impl_->recordExtras = std::move(extras);
}

void AccountServer::OnAutoUpload(std::function<void(uint32_t uid, bool)> sink) {
  std::lock_guard lock(impl_->mutex);
  impl_->autoUploadSink = std::move(sink);
}

void AccountServer::RefuseNextProfileUpdate(int code, const std::string& error) {
  std::lock_guard lock(impl_->mutex);
  impl_->refuseProfileCode = code;
  impl_->refuseProfileError = error;
}

void AccountServer::SetRealNameResult(int code) {
  std::lock_guard lock(impl_->mutex);
  impl_->realNameResult = code;
}

void AccountServer::SetStarterBike(std::function<json(uint32_t uid, const std::string&)> wear) {
  std::lock_guard lock(impl_->mutex);
  impl_->starterBike = std::move(wear);
}

void AccountServer::SetRecoveryProof(std::function<std::string(const std::string&)> proof) {
  std::lock_guard lock(impl_->mutex);
  // An empty function turns the check off, and any well-formed hash is then accepted.
  impl_->recoveryProof = std::move(proof);
}

void AccountServer::SetGuest(bool offered, uint32_t uid, const std::string& token) {
  std::lock_guard lock(impl_->mutex);
  impl_->guest = offered;
  impl_->guestUid = uid;
  impl_->guestToken = token;
}

void AccountServer::SetProtocolVersion(int version) {
  std::lock_guard lock(impl_->mutex);
  impl_->protocolVersion = version;
}

void AccountServer::SetPhoneCountriesJson(const std::string& text) {
  std::lock_guard lock(impl_->mutex);
  impl_->phones = json::parse(text, nullptr, false);
}

void AccountServer::SetNodes(const std::vector<Node>& nodes) {
  std::lock_guard lock(impl_->mutex);
  // The order matters, since the first node is the one recommended to clients.
  impl_->nodes = nodes;
}

std::vector<std::string> AccountServer::Log() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

// Takes no lock here, because MintWeChat takes it and a second lock on the same thread would
// block.
std::string AccountServer::MintWeChatCode(const std::string& openId) { return impl_->MintWeChat(openId); }

std::string AccountServer::MintAppleToken(const std::string& appleUser, const std::string& nonceHash,
                                          const std::string& email) {
  return impl_->MintApple(appleUser, nonceHash, email);
}

std::function<std::string(const std::string&, const std::string&)> AccountServer::AppleTokenMinter() const {
  // The returned function may be kept longer than the server. The weak pointer neither keeps the
  // state alive nor dangles: once the state is gone, the function returns "".
  std::weak_ptr<Impl> weak = impl_;
  return [weak](const std::string& user, const std::string& nonceHash) {
    auto im = weak.lock();
    return im ? im->MintApple(user, nonceHash, "") : std::string();
  };
}

std::function<std::string(const std::string&)> AccountServer::WeChatCodeMinter() const {
  std::weak_ptr<Impl> weak = impl_;
  return [weak](const std::string& openId) {
    auto im = weak.lock();
    return im ? im->MintWeChat(openId) : std::string();
  };
}

std::string AccountServer::LastCode(const std::string& account) const {
  std::lock_guard lock(impl_->mutex);
  // Goes from the newest line back, so after several requests the last code issued is the one
  // found.
  for (auto it = impl_->log.rbegin(); it != impl_->log.rend(); ++it) {
    // "code NNNNNN for <account> (<purpose>)"
    auto open = it->rfind(" (");
    // Shorter lines are skipped because substr throws when its start lies past the end of the
    // text.
    if (open == std::string::npos || it->size() < 16) continue;
    // The account starts at 16: five characters for "code ", six digits and five for " for ". In
    // "code 107919 for 49 1700 (register)" this gives "49 1700".
    std::string who = it->substr(16, open - 16);
    // A phone may be asked for without its tac: "1700" matches "49 1700". The space in front is
    // required, so "700" does not match.
    if (who == account || (who.size() > account.size() && who.compare(who.size() - account.size(), account.size(), account) == 0 &&
                           who[who.size() - account.size() - 1] == ' '))
      return it->substr(5, 6);
  }
  return "";
}

}  // namespace quorin::testing
