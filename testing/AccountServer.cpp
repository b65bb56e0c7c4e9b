/*
 * Plays the account service for tests: it registers routes on a local HTTP server and answers them
 * from accounts, tokens and settings held in memory. Tests set that state through the public
 * methods, and the handlers read it at each request, so a change shows in the next reply. Handlers
 * and methods share one Impl and take its mutex before touching it. An account must be added or
 * registered before it can log in, and a login must come before a profile request, which needs the
 * token.
 */
#include "testing/AccountServer.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

namespace quorin::testing {

using json = nlohmann::json;
using Reply = LocalHttpServer::Reply;

// The two maps are linked by token: an account remembers its latest one, and the token table leads
// from it back to the account name. The table alone decides whether a token is accepted.
struct AccountServer::Impl {
  struct Account {
    uint32_t id = 0;
    std::string md5, nickname, token;
  };
  mutable std::mutex mutex;
  std::map<std::string, Account> accounts;
  std::map<std::string, std::string> tokens;  // token -> account
  uint32_t nextId = 1001;
  int tokenSerial = 0;
  int refuseCode = 0;
  std::string refuseReason;
  bool guest = false;
  uint32_t guestUid = 0;
  std::string guestToken;
  int protocolVersion = 1;
  json phones = json::array();
  std::vector<Node> nodes;

  // The outcome travels as "code" in the JSON body, 200 for success, with the payload under
  // "data".
  static Reply Ok(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
  static Reply Code(int code, const std::string& error = "") {
    json r{{"code", code}};
    if (!error.empty()) r["error"] = error;
    return Reply::Json(r.dump());
  }
  // Checks the form only: exactly 32 hex digits in lower case, so a digest written with capitals
  // is refused.
  static bool IsMd5(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
  }
  // A sign-in reply for `account` with a fresh token (mutex held). `name` is a copy: it may come
  // from the token table entry that this call replaces.
  Reply SignIn(std::string name) {
    // The lookup would create an empty account for an unknown name. Both callers pass a name that
    // is already registered, and accounts are never removed.
    auto& a = accounts[name];
    if (!a.token.empty()) tokens.erase(a.token);
    // The serial is shared by all accounts and only grows, so no token is issued twice: account
    // 1001 may get "tok-1001-1" and, at its next sign-in, "tok-1001-2".
    a.token = "tok-" + std::to_string(a.id) + "-" + std::to_string(++tokenSerial);
    tokens[a.token] = name;
    bool email = name.find('@') != std::string::npos;
    json user{{"id", a.id},       {"nickname", a.nickname}, {"first_name", "Local"}, {"last_name", "Rider"},
              {"height", 175},    {"weight", 70.0},         {"sex", 1},              {"age", 30},
              {"skin", 1},        {"login_at", 0},          {"point", 0},            {"FTP", 200},
              {"avatar", "3"},    {"has_password", true},   {"email", email ? name : ""},
              {"mobile", email ? "" : name}};
    return Ok(json{{"userinfo", user}, {"token", a.token}, {"refresh_token", "r" + a.token}});
  }
};

AccountServer::AccountServer(LocalHttpServer& http) : impl_(std::make_shared<Impl>()) {
  // Each handler that uses the state holds its own share of it, so a request answered after this
  // object is gone still finds valid data.
  auto im = impl_;
  http.Route("POST", "/api/account/v1/login", [im](const LocalHttpServer::Request& req) {
    // With exceptions off, malformed text parses to a discarded value, which is not an object and
    // so gets the 422 below.
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) return Impl::Code(422, "wrong input");
    std::string account = body.value("account", ""), password = body.value("password", "");
    if (!Impl::IsMd5(password)) return Impl::Code(422, "password must be its digest");
    std::lock_guard lock(im->mutex);
    // The checks run in a fixed order: a malformed digest gives 422, then an unknown account 404,
    // then a digest that differs from the stored one 401.
    auto it = im->accounts.find(account);
    if (it == im->accounts.end()) return Impl::Code(404, "not registered");
    if (it->second.md5 != password) return Impl::Code(401, "wrong password");
    return im->SignIn(account);
  });
  http.Route("POST", "/api/account/v1/profile", [im](const LocalHttpServer::Request& req) {
    std::lock_guard lock(im->mutex);
    // The whole header value is the key, with no scheme word such as "Bearer" removed.
    auto it = im->tokens.find(req.Header("Authorization"));
    if (it == im->tokens.end()) return Impl::Code(401, "token expired");
    // A profile request also renews the token. After sending "tok-1001-1" the client must use the
    // one in the reply, since the old one now gets 401.
    return im->SignIn(it->second);
  });
  http.Route("GET", "/api/v2/match/register/mail", [im](const LocalHttpServer::Request& req) {
    std::lock_guard lock(im->mutex);
    std::string email = req.Param("email");
    if (email.find('@') == std::string::npos) return Impl::Code(404);
    if (im->accounts.count(email)) return Impl::Code(409);
    return Impl::Ok(json::object());
  });
  http.Route("POST", "/api/account/v2/register/mail", [im](const LocalHttpServer::Request& req) {
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) return Impl::Code(422, "wrong input");
    std::lock_guard lock(im->mutex);
    // The refusal serves one request: it is cleared before the reply and comes before the field
    // checks, so even an object with missing fields uses it up. A body that is not an object
    // leaves it waiting.
    if (im->refuseCode) {
      int code = im->refuseCode;
      im->refuseCode = 0;
      return Impl::Code(code, im->refuseReason);
    }
    std::string email = body.value("email", ""), password = body.value("password", "");
    if (!Impl::IsMd5(password) || body.value("sign", "").size() != 32 || body.value("timestamp", "").empty())
      return Impl::Code(422, "wrong input");
    if (im->accounts.count(email)) return Impl::Code(409);
    // The fields follow the order of Account: id, digest, nickname, token. The nickname joins both
    // names without a space, "Ann" and "Lee" giving "AnnLee". The empty token means that
    // registering does not sign in.
    im->accounts[email] = {im->nextId++, password, body.value("first_name", "") + body.value("last_name", ""), ""};
    return Impl::Ok(json::object());
  });
  http.Route("GET", "/api/account/v1/config", [im](const LocalHttpServer::Request&) {
    std::lock_guard lock(im->mutex);
    json data{{"protocol",
               {{"last_version", im->protocolVersion},
                {"privacy_url", "https://example.test/privacy"},
                {"server_url", "https://example.test/terms"}}},
              {"visitor_mode", {{"is_show", im->guest}, {"uid", im->guestUid}, {"token", im->guestToken}}},
              {"mobile_message_support_countries", im->phones}};
    return Impl::Ok(data);
  });
  http.Route("GET", "/api/v2/match/config/boot", [](const LocalHttpServer::Request&) {
    return Impl::Ok(json::object());
  });
  http.Route("GET", "/api/v2/match/endpoints", [im](const LocalHttpServer::Request&) {
    std::lock_guard lock(im->mutex);
    json nodes = json::array();
    for (auto& n : im->nodes)
      nodes.push_back({{"nid", n.nid}, {"pnid", 0}, {"name", n.name}, {"type", "ride"}, {"domain", n.domain},
                       {"port", n.port}, {"enable", true}});
    // Two plain numbers in braces become a JSON array, whereas the pairs that start with a string
    // become object members.
    json data{{"nodes", nodes}, {"threshold", {80, 150}}};
    // The first node set is the recommended one. The key is left out for an empty list, where
    // front() would be undefined.
    if (!im->nodes.empty()) data["recommend_node"] = im->nodes.front().name;
    return Impl::Ok(data);
  });
  http.Route("GET", "/api/v2/match/user/heart_beat",
             [](const LocalHttpServer::Request&) { return Impl::Ok(json::object()); });
}

// Gives up only this object's share of the state; the routes stay registered and keep theirs.
AccountServer::~AccountServer() = default;

// The digest is stored as given, but login accepts only 32 lower-case hex digits, so another form
// makes an account that cannot sign in. Ids start at 1001 and share their counter with
// registrations over HTTP.
uint32_t AccountServer::AddAccount(const std::string& account, const std::string& md5Password,
                                   const std::string& nickname) {
  std::lock_guard lock(impl_->mutex);
  uint32_t id = impl_->nextId++;
  impl_->accounts[account] = {id, md5Password, nickname, ""};
  return id;
}

bool AccountServer::HasAccount(const std::string& account) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accounts.count(account) > 0;
}

std::string AccountServer::TokenOf(const std::string& account) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->accounts.find(account);
  // An empty result means either an unknown account or one that has not signed in yet.
  return it == impl_->accounts.end() ? "" : it->second.token;
}

void AccountServer::RevokeTokens() {
  std::lock_guard lock(impl_->mutex);
  // Accounts keep their last token string, so TokenOf still returns it while a profile request
  // with it gets 401. The next login issues a new one.
  impl_->tokens.clear();
}

void AccountServer::RefuseNextRegistration(int code, const std::string& reason) {
  std::lock_guard lock(impl_->mutex);
  // Zero stands for no refusal, so passing it cancels one that is still waiting.
  impl_->refuseCode = code;
  impl_->refuseReason = reason;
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
  // Replaces the whole list rather than adding to it; the order matters because the first node is
  // recommended.
  impl_->nodes = nodes;
}

}  // namespace quorin::testing
