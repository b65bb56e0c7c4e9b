/*
 * Simulates sign-in with an Apple account: a call takes the quick or the sheet path, checks the
 * device account, obtains a token from mint and posts a JSON credential or error to the scene
 * object the caller named. Invoke itself returns empty text, so outcomes arrive only as messages.
 * The set of authorised accounts links the calls: a successful sheet fills it, quick login depends
 * on it and Revoke removes from it. This state has no lock and is shared by all plug-in instances.
 */
#include "engine/plugins/apple/SimAppleSignIn.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {
namespace {

struct State {
  std::set<std::string> authorized;  // Apple IDs that authorised this app
  std::string revokedObject, revokedMethod;
  int quick = 0, sheets = 0;
};

State& S() {
  static State s;
  return s;
}

std::string Base64(const std::string& bytes) {
  // EVP_EncodeBlock writes four characters per started group of three bytes plus a closing NUL,
  // which its result leaves out: 5 bytes need 4 * 2 + 1 = 9, and the text is cut to 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string Arg(const PluginArgs& args, size_t i) {
  if (args.size() <= i) return "";
  auto* v = std::get_if<std::string>(&args[i]);
  return v ? *v : "";
}

class AppleSignInPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name == "registerRevokedHandler") {
      S().revokedObject = Arg(args, 0);
      S().revokedMethod = Arg(args, 1);
      return "";
    }
    bool quick = name == "quickLogin";
    if (!quick && name != "loginWithSheet") {
      Log::Warning("[AppleSignIn] unknown method " + name);
      return "";
    }
    // quickLogin(object, onCredential, onError, nonceHash, state)
    // loginWithSheet(object, onCredential, onError, scopes, nonceHash, state)
    std::string object = Arg(args, 0), onCredential = Arg(args, 1), onError = Arg(args, 2);
    // The sheet call carries scopes at index 3, which go unread here, so its last two arguments
    // sit one place later.
    std::string nonceHash = Arg(args, quick ? 3 : 4), state = Arg(args, quick ? 4 : 5);
    auto fail = [&](AppleAuthError code, const std::string& text) {
      nlohmann::json e{{"code", static_cast<int>(code)}, {"error", text}, {"state", state}};
      SendMessageToObject(object, onError, e.dump());
      return "";
    };
    const std::string& user = SimAppleSignIn::deviceAppleId;
    if (quick) {
      // Counted before the checks, so refused attempts count too.
      ++S().quick;
      if (user.empty() || !S().authorized.count(user))
        return fail(AppleAuthError::NotHandled, "no credential");
    } else {
      ++S().sheets;
      if (user.empty()) return fail(AppleAuthError::NotHandled, "no Apple ID on this device");
      if (SimAppleSignIn::sheet == SimAppleSignIn::SheetAnswer::Cancel)
        return fail(AppleAuthError::Canceled, "the user canceled the authorization attempt");
    }
    std::string token = SimAppleSignIn::mint ? SimAppleSignIn::mint(user, nonceHash) : "";
    if (token.empty()) return fail(AppleAuthError::Failed, "no identity token");
    // Read before the insert below, which would make it false each time. A failed mint returns
    // earlier, so the next sheet still counts as the first.
    bool first = !S().authorized.count(user);
    S().authorized.insert(user);
    nlohmann::json c{{"user", user}, {"identityToken", Base64(token)}, {"state", state}};
    // The address is shared once, on the first authorisation through the sheet.
    if (!quick && first && !SimAppleSignIn::deviceEmail.empty())
      c["email"] = SimAppleSignIn::deviceEmail;
    SendMessageToObject(object, onCredential, c.dump());
    return "";
  }
};

}  // namespace

void SimAppleSignIn::Install() {
  S() = State{};
  PluginRegistry::Register(kClassName,
                           [](const PluginArgs&) { return std::make_unique<AppleSignInPlugin>(); });
}

void SimAppleSignIn::Uninstall() { PluginRegistry::Unregister(kClassName); }

bool SimAppleSignIn::Authorized() {
  return !deviceAppleId.empty() && S().authorized.count(deviceAppleId) > 0;
}

void SimAppleSignIn::Revoke() {
  // From here quickLogin fails until a sheet succeeds again, and that sheet counts as a first one,
  // so it may share the address once more.
  S().authorized.erase(deviceAppleId);
  if (!S().revokedObject.empty())
    SendMessageToObject(S().revokedObject, S().revokedMethod, "revoked");
}

int SimAppleSignIn::QuickLogins() { return S().quick; }
int SimAppleSignIn::SheetsShown() { return S().sheets; }

}  // namespace quorin::engine
