// The account-security, account-data and profile requests of AccountApi, and the real-name
// verification.
#include "account/api/AccountApi.h"

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "account/api/AccountApiSupport.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/ConfirmAlertType.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/http/RequestSigning.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/http/TaskableHTTP.h"
#include "net/pictures/ImageCache.h"
#include "net/realtime/ParseHelper.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using namespace account_api;
using json = nlohmann::json;

namespace {

std::string Md5(const std::string& text) { return RequestSigning::Md5Sum(text); }

// The failure texts of the code requests of the security page; every failure then resets the
// page's send-code button through the NetError event.
void CodeRequestFailed(int64_t code, const char* conflictKey) {
  // conflictKey names the text for 409, the one message that differs between phone and e-mail. A
  // code outside the list shows no toast, but the event and the overlay handling below still
  // happen.
  switch (code) {
    case 403: ToastKey("unauth request"); break;
    case 409: ToastKey(conflictKey); break;
    case 422: ToastKey("wrong input"); break;
    case 500: ToastKey("Internal Service call error"); break;
    default: break;
  }
  Publish(LoginViewEvent::NetError);
  HideOverlay();
}

// The failure texts of the binding requests; `invalidKey` names a target the server refused
// (a phone text for a phone, an e-mail text for an address).
void BindFailed(int64_t code, const char* conflictKey, const char* invalidKey) {
  // 404 and 409 take their texts from the caller because they speak of a phone number or an e-mail
  // address; the other texts serve both kinds.
  switch (code) {
    case 403: ToastKey("IDCode is error or out of date"); break;
    case 404: ToastKey(invalidKey); break;
    case 409: ToastKey(conflictKey); break;
    case 500: ToastKey("Internal Service call error"); break;
    default: ToastText("Incorrect account or password"); break;
  }
  HideOverlay();
}

// conflictKey is captured as a bare pointer and read when the reply arrives, after this call has
// ended. Callers therefore have to pass text that lives that long; the two callers here pass
// string literals.
void SendCodeRequest(std::string_view path, const nlohmann::ordered_json& body, const char* conflictKey) {
  HideOverlay();
  SmartHTTP::POST(
      Url(path), Token(), body.dump(), [](const json&) { HideOverlay(); },
      [conflictKey](int64_t code) { CodeRequestFailed(code, conflictKey); });
}

// account is copied into the handler, while the three keys are kept as pointers and have to
// outlive the request, as the literals passed by BindPhoneNumber and BindEmail do.
void SendBindRequest(std::string_view path, const nlohmann::ordered_json& body, const std::string& account,
                     const char* successKey, const char* conflictKey, const char* invalidKey) {
  HideOverlay();
  SmartHTTP::POST(
      Url(path), Token(), body.dump(),
      [account, successKey](const json&) {
        ToastKey(successKey);
        // The newly bound phone number or address becomes the login name. It is stored before
        // PublishSecurity so that a page redrawn by that event finds the new value.
        LoginData::status().username(account);
        PublishSecurity();
        HideOverlay();
      },
      [conflictKey, invalidKey](int64_t code) { BindFailed(code, conflictKey, invalidKey); });
}

// `read` as a success step: a reply it cannot use counts as a transport failure (-1).
SmartHTTP::SMART_HTTP_ON_SUCC Guarded(std::function<void(const json&)> read) {
  // Lets the wrapped reader use throwing calls such as at() and get() freely: a missing key or a
  // wrong kind ends in this catch instead of escaping into the HTTP layer. The catch calls
  // NetFailure only, so a reader whose caller awaits a fail callback has to call that itself, as
  // GetUserInfo does.
  return [read = std::move(read)](const json& data) {
    try {
      read(data);
    } catch (const std::exception& e) {
      engine::Log::Error("[Account] reply unusable: ", e.what());
      NetFailure(-1);
    }
  };
}

// Reads `key` of `data` as T, or nullopt when it is missing, of another kind or out of T's range.
template <typename T>
std::optional<T> Read(const json& data, const char* key) {
  // Never throws for a missing or mismatched value, which lets callers chain value_or. No
  // conversion between kinds takes place: the string "175" read as a number, or the number 175
  // read as a string, gives nullopt.
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(key);
  if (it == data.end() || it->is_null()) return std::nullopt;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
  } else {
    // true and false are not numbers in this library, so they are refused here too.
    if (!it->is_number()) return std::nullopt;
    double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
      // The range is tested before the cast because converting an out-of-range floating value to
      // an integer is undefined in C++. For uint32_t, -1 gives nullopt instead of wrapping to
      // 4294967295.
      if (v < static_cast<double>(std::numeric_limits<T>::min()) || v > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
      // Whole numbers are taken from the integer form. A fraction goes through the cast below and
      // loses its decimals, so 172.6 read as int32_t gives 172.
      if (it->is_number_integer()) return static_cast<T>(it->get<int64_t>());
      return static_cast<T>(v);
    } else {
      // A double can hold values that a float cannot: 1e39 exceeds the float maximum of about
      // 3.4e38 and gives nullopt.
      if (std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) return std::nullopt;
      return static_cast<T>(v);
    }
  }
}

// The expired items' names, each in double quotes, separated by commas.
std::string ExpiredNames(const std::vector<std::string>& eids) {
  // Two found items named Aero and Climb give "Aero","Climb", quotes included. The comma depends
  // on the list already having content, not on the position, so an unknown id at the front leaves
  // no stray comma.
  std::string list;
  for (auto& eid : eids) {
    const auto* item = SocialApi::socialData.equipTable.Find(eid);
    if (!item) {
      engine::Log::Warning("[Account] expired item ", eid, " is not in the equipment table");
      continue;
    }
    if (!list.empty()) list += ",";
    list += "\"" + item->name + "\"";
  }
  return list;
}

// The ids are captured by value because the equipment list arrives after this function has
// returned. Names are looked up only inside that callback, and the items are taken off after the
// dialog has been requested, without waiting for the rider to confirm.
void ShowExpiredEquipment(std::vector<std::string> eids) {
  auto* net = NetworkController::manager;
  if (!net) return;
  net->RequestEquipListEx([eids] {
    TipsDialog(Tr("您的装备 {0} 已过有效期，无法使用", ExpiredNames(eids)), Tr("我知道了"));
    // The manager is looked up again because it may have gone between the request and its reply.
    if (auto* n = NetworkController::manager)
      for (auto& eid : eids) n->ForceChangeEquip(eid);
  });
}

// Accepts ids as strings or whole numbers and gives both as text: ["e7", 1203, 2.5] becomes "e7"
// and "1203", the fraction being skipped. A missing key or a value that is no array means that
// nothing has expired.
std::vector<std::string> ExpiredIds(const json& userinfo) {
  std::vector<std::string> ids;
  auto it = userinfo.find("equipmentExpired");
  if (it == userinfo.end() || !it->is_array()) return ids;
  for (auto& v : *it) {
    if (v.is_string())
      ids.push_back(v.get<std::string>());
    else if (v.is_number_integer())
      ids.push_back(std::to_string(v.get<int64_t>()));
  }
  return ids;
}

// A two-button dialog of the real-name refusals: confirm shows the page again, cancel signs out.
void RealNameLimitDialog(const std::string& key) {
  // The page is hidden before the dialog opens, and confirming brings it back through the same
  // hook. The key is the full English sentence, so that sentence is shown when the language has no
  // text for it.
  if (AccountApi::hooks.showRealNamePage) AccountApi::hooks.showRealNamePage(false);
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText(
      "Tips", Text(key),
      [] {
        if (AccountApi::hooks.showRealNamePage) AccountApi::hooks.showRealNamePage(true);
      },
      [] { AccountApi::SignOut(); }, Text("Re-certification"), Text("Quit Login"));
}

}  // namespace

// --- account security -----------------------------------------------------------------------------

void AccountApi::ChangePassword(const std::string& oldPassword, const std::string& newPassword, Success succ,
                                std::function<void()> fail) {
  // An empty old password means that the account gets its first one, so there is nothing to
  // compare. For equal passwords the toast is the only answer: no request is sent and neither
  // callback runs.
  if (!oldPassword.empty() && oldPassword == newPassword) {
    ToastKey("Enter a new password in accordance with the original password");
    return;
  }
  HideOverlay();
  nlohmann::ordered_json body;
  // Left out altogether for a first password; sending the digest of an empty string would claim
  // that there was an old one.
  if (!oldPassword.empty()) body["old"] = Md5(oldPassword);
  body["new"] = Md5(newPassword);
  SmartHTTP::POST(
      Url(RequestUrl::changePassword), Token(), body.dump(),
      [succ](const json&) {
        // Set before PublishSecurity, so that the redrawn page already counts the account as
        // having a password.
        if (auto* gc = GameController::manager) gc->userInfo.has_password = true;
        PublishSecurity();
        if (succ) succ();
        if (hooks.closeAccountSecurityDialog) hooks.closeAccountSecurityDialog();
        HideOverlay();
      },
      [fail](int64_t code) {
        // Only 403 is told apart, as a wrong old password; all other codes share the general text.
        ToastKey(code == 403 ? "You enter the original password mistake" : "Password change failed");
        if (fail) fail();
        HideOverlay();
      });
}

void AccountApi::GetPhoneNumberCode(const AccountSecurityInfo& info) {
  // info.accout holds the phone number here and the e-mail address in GetEmailCode; info.code is
  // not used yet, since this request is what has it sent.
  SendCodeRequest(RequestUrl::phoneBineGetCode, nlohmann::ordered_json{{"tac", info.tac}, {"mobile", info.accout}},
                  "The mobile phone number has been other account binding");
}

void AccountApi::BindPhoneNumber(const AccountSecurityInfo& info) {
  // info.accout is passed twice, once in the body for the server and once as the login name to
  // store after success.
  SendBindRequest(RequestUrl::phoneBine,
                  nlohmann::ordered_json{{"tac", info.tac}, {"mobile", info.accout}, {"code", info.code}},
                  info.accout, "Mobile phone number binding success", "PhoneRegistered",
                  "Please enter a valid phone");
}

void AccountApi::GetEmailCode(const AccountSecurityInfo& info) {
  SendCodeRequest(RequestUrl::emailBineGetCode, nlohmann::ordered_json{{"email", info.accout}},
                  "This email has been other account binding");
}

void AccountApi::BindEmail(const AccountSecurityInfo& info) {
  SendBindRequest(RequestUrl::emailBine, nlohmann::ordered_json{{"email", info.accout}, {"code", info.code}},
                  info.accout, "Email address is successful", "Email registered", "emailFormatError");
}

// --- account data ---------------------------------------------------------------------------------

void AccountApi::PasswordCheck(const std::string& password, Success success, Fail fail) {
  // The overlay stays up until one of the three handlers runs, each of which hides it, directly or
  // through NetFailure. fail reports a refusal only, not a transport failure.
  ShowOverlay();
  SmartHTTP::POST(
      Url(RequestUrl::passwordCheckUrl), Token(), nlohmann::ordered_json{{"password", Md5(password)}}.dump(),
      HideOverlayThen(success),
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        if (fail) fail(static_cast<int>(code));
      });
}

// Sends an empty body: the token alone names the account. Local login data is not touched here, so
// clearing it is left to the success callback.
void AccountApi::DeleteAccount(Success success, std::function<void()> fail) {
  ShowOverlay();
  SmartHTTP::POST(
      Url(RequestUrl::eraseAccountUrl), Token(), "",
      HideOverlayThen(success),
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        if (fail) fail();
        if (code == 403) ToastKey("Please check your code");
      });
}

void AccountApi::ExportAccountInfo(std::function<void()> fail, Success success) {
  ShowOverlay();
  std::string url = Url(RequestUrl::exportInfoUrl);
  auto* gc = GameController::manager;
  // Uses the address in the user record, so CheckAccountHaveEmail should have filled it before;
  // with an empty record the parameter is sent without a value.
  if (gc && gc->gameServerType == GameServerType::China)
    url += "?email=" + RequestUrl::EscapeQueryValue(gc->userInfo.emailAddr);
  SmartHTTP::GET(
      url, Token(),
      HideOverlayThen(success),
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        // Runs before the code is examined, so it is called for each code that reaches this
        // handler, while the switch decides only about the toast.
        if (fail) fail();
        switch (code) {
          case 200: break;  // accepted without data: nothing more to say
          case 403: ToastKey("Please check your code"); break;
          case 423: ToastKey("300's no repeat application"); break;
          default: ToastKey("Failed to export account information. Please try again later."); break;
        }
      });
}

void AccountApi::CheckAccountHaveEmail(Success callback) {
  // Runs without the overlay. callback is called only once an address has been read and stored;
  // the transport and refusal handlers do not call it.
  SmartHTTP::GET(
      Url(RequestUrl::checkEmailExitUrl), Token(),
      Guarded([callback](const json& data) {
        std::string email = data.at("email").get<std::string>();
        if (auto* gc = GameController::manager) gc->userInfo.emailAddr = email;
        if (callback) callback();
      }),
      [](int64_t code) { NetFailure(code); },
      [](int64_t code) {
        // 421 is the answer that the account has no address, so a stale one is cleared. Other
        // refusals say nothing about the address and leave the record alone.
        if (code != 421) return;
        if (auto* gc = GameController::manager) gc->userInfo.emailAddr.clear();
      });
}

// --- profile ----------------------------------------------------------------------------------------

void AccountApi::GetUserInfo(Success success, Fail fail) {
  SmartHTTP::GET(
      Url(RequestUrl::getUserInfoUrl), Token(),
      Guarded([success, fail](const json& data) {
        std::string error;
        // Tested here instead of letting at() throw, because Guarded would report the failure but
        // could not call fail. The unreadable record below is handled the same way for the same
        // reason.
        if (!data.is_object() || !data.contains("userinfo")) {
          engine::Log::Error("[Account] profile reply without userinfo");
          NetFailure(-1);
          if (fail) fail(-1);
          return;
        }
        const json& userinfo = data.at("userinfo");
        auto record = sync_messages::ParseHelper::ParseUserInfo(userinfo, &error);
        if (!record) {
          engine::Log::Error("[Account] profile unreadable: ", error);
          NetFailure(-1);
          if (fail) fail(-1);
          return;
        }
        // Started only after the record has proved readable, so a rejected profile takes no
        // equipment off. It uses the raw JSON, from which the ids are read separately.
        if (auto expired = ExpiredIds(userinfo); !expired.empty()) ShowExpiredEquipment(std::move(expired));
        auto* gc = GameController::manager;
        if (!gc) return;
        // The current tokens are passed back in because UpdateUserInfo takes all three values
        // together and this reply is read for the profile only.
        gc->UpdateUserInfo(*record, gc->serverToken, gc->refreshToken);
        engine::KeyValueStore::Get().SetString("QRNavatar", record->avatar);
        if (success) success();
      }),
      [fail](int64_t code) {
        NetFailure(code);
        if (fail) fail(static_cast<int>(code));
      },
      [fail](int64_t code) {
        // A refusal is logged without a toast, so what the rider sees is up to fail.
        engine::Log::Warning("[Account] profile refused: ", code);
        if (fail) fail(static_cast<int>(code));
      });
}

void AccountApi::CompleteUserInfo(std::string body, Success success) {
  ShowOverlay();
  SmartHTTP::POST(
      Url(RequestUrl::completeUserInfoUrl), Token(), std::move(body),
      Guarded([success](const json& data) {
        HideOverlay();
        // The values are gathered in locals first and copied to the record only after the last
        // read that can throw. A reply that lacks "skin", for instance, leaves the whole record as
        // it was instead of half updated.
        sync_messages::Birthday birthday;
        birthday.ParseString(data.at("birthday").get<std::string>());
        float weight = data.at("weight").get<float>();
        int32_t height = JsonGet<int32_t>(data.at("height"));
        std::string nickname = data.at("nickname").get<std::string>();
        std::string country = data.at("country").get<std::string>();
        int32_t sex = JsonGet<int32_t>(data.at("sex"));
        uint32_t skin = JsonGet<uint32_t>(data.at("skin"));
        float ftp = data.at("FTP").get<float>();
        const json& bike = data.at("bicycle");
        sync_messages::UserEquipmentInfo e;
        e.rid = bike.at("rid").get<std::string>();
        e.eid = bike.at("eid").get<std::string>();
        // The attributes are optional one by one: Read skips a missing or unusable value and e
        // keeps its initial one. By contrast, rid and eid above are required and throw.
        if (auto a = bike.find("attribute"); a != bike.end() && a->is_object()) {
          if (auto v = Read<float>(*a, "weight")) e.weight = *v;
          if (auto v = Read<float>(*a, "posture")) e.posture = *v;
          if (auto v = Read<float>(*a, "aerodynamic")) e.aerodynamic = *v;
        }
        // May be absent, but when present it has to be a number; another kind throws and rejects
        // the reply.
        if (bike.contains("addition")) e.addition = bike.at("addition").get<float>();
        if (auto* gc = GameController::manager) {
          auto& u = gc->userInfo;
          u.weight = weight;
          u.height = height;
          u.nickname = nickname;
          u.country = country;
          u.sex = sex;
          u.skin = skin;
          u.FTP = ftp;
          u.birthday = birthday;
          // Replaces the complete bicycle entry, so attributes of the previous bicycle do not
          // linger when the reply omits them.
          u.equipmentDict["bicycle"] = e;
        }
        engine::KeyValueStore::Get().SetString("QRNnickname", nickname);
        if (success) success();
      }),
      [](int64_t code) { NetFailure(code); },
      [](int64_t code) {
        HideOverlay();
        // Only a taken nickname is explained to the rider; other refusals just free the screen.
        if (code == 409) TipsDialog(Text("Nickname already exists"), "YES");
      });
}

void AccountApi::CheckNickname(const std::string& nickname, Success success, Fail fail) {
  ShowOverlay();
  // The rider's own id goes along with the name; without a controller it is 0.
  uint32_t uid = GameController::manager ? GameController::manager->userInfo.id : 0;
  std::string url = Url(RequestUrl::Format(RequestUrl::checkNickname, RequestUrl::EscapeQueryValue(nickname), uid));
  SmartHTTP::GET(
      url, Token(),
      HideOverlayThen(success),
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        // The callback runs before the message, for each refusal, including codes that have no
        // text below.
        if (fail) fail(static_cast<int>(code));
        if (code == 403) ToastKey("Please check your code");
        if (code == 422) ToastKey("Nickname is too short");
        if (code == 409) TipsDialog(Text("Nickname already exists"), "YES");
      });
}

// Each field is decided on its own. With a current height of 180, the reply
// {"weight":70.5,"height":"tall"} gives weight 70.5 and height 180, since a string is no usable
// height. The result is complete, so it can be applied without asking which keys were sent.
sync_messages::UserAttrChange AccountApi::MergeAttrReply(const json& data, const sync_messages::UserInfo& u) {
  sync_messages::UserAttrChange c;
  // A reply that is no object is treated as an empty one, which makes every field fall back to the
  // current value. Binding to a const reference keeps the temporary alive until the function ends.
  const json& d = data.is_object() ? data : json::object();
  c.firstName = Read<std::string>(d, "first_name").value_or(u.firstName);
  c.lastName = Read<std::string>(d, "last_name").value_or(u.lastName);
  c.height = Read<int32_t>(d, "height").value_or(u.height);
  c.weight = Read<float>(d, "weight").value_or(u.weight);
  // The record holds FTP with decimals but the change takes a whole number; a stored 250.9 falls
  // back to 250, cut off instead of rounded.
  c.FTP = Read<int32_t>(d, "FTP").value_or(static_cast<int32_t>(std::trunc(u.FTP)));
  c.birth = Read<std::string>(d, "birth").value_or(u.birthday.ToString());
  c.age = Read<int32_t>(d, "age").value_or(u.age);
  c.LTHR = Read<uint32_t>(d, "LTHR").value_or(u.LTHR);
  c.MHR = Read<uint32_t>(d, "MHR").value_or(u.MHR);
  c.mhrMode = Read<uint32_t>(d, "mhr_mode").value_or(static_cast<uint32_t>(u.mhrMode));
  c.spinAbility = Read<int32_t>(d, "spin_ability").value_or(u.spinAbility);
  c.skin = Read<uint32_t>(d, "skin").value_or(u.skin);
  return c;
}

void AccountApi::SendAttrInfo(std::string body, Success success, Fail fail) {
  ShowOverlay();
  SmartHTTP::POST(
      Url(RequestUrl::updateProfileUrl), Token(), std::move(body),
      [success](const json& data) {
        HideOverlay();
        auto* gc = GameController::manager;
        if (!gc) return;
        // Merged against the record as it stands before UpdateAttr, so values absent from the
        // reply are the rider's own. The same change then goes to the record and to the running
        // ride, which keeps the two in step.
        auto change = MergeAttrReply(data, gc->userInfo);
        gc->UpdateAttr(change);
        // An unset hook counts as no ride, so the rider gets the ordinary save message.
        bool inRide = hooks.applyAttrToRide && hooks.applyAttrToRide(change);
        if (inRide) {
          if (gc->topWarningAlert) gc->topWarningAlert->Show(Text("FTP UPDATED"), {}, 40);
        } else {
          ToastKey("SAVE SUCCESSFUL");
        }
        if (success) success();
      },
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        switch (code) {
          case 424:
            if (fail) fail(424);
            ToastKey("Your weight has been revised 3 times already this month and cannot be revised again");
            break;
          case 425:
            if (fail) fail(425);
            ToastKey("FTPError");
            break;
          case 426:
            if (fail) fail(426);
            ToastText(Tr("您今年已经修改过身高,无法再次修改"));
            break;
          // This handler sees only the code, so it leaves 423 to the reply handler below. Calling
          // fail here as well would report the same refusal twice.
          case 423: break;  // the reply's own text follows
          default:
            // The page puts the stored values back for every refusal.
            if (fail) fail(static_cast<int>(code));
            break;
        }
      },
      [fail](const json& reply) {
        // Looks at the code inside the reply body and lets only 423 through, since the other
        // refusals were reported by the switch above.
        if (!reply.is_object() || !reply.contains("code") || reply["code"] != 423) return;
        if (fail) fail(423);
        ToastText(ReasonOf(reply));
      });
}

// Runs in the background without overlay or toast. Each early exit only logs, so a failed read
// keeps the previous heightCount instead of setting it to 0.
engine::Task<void> AccountApi::RequestCheckHeightCount() {
  auto r = co_await TaskableHTTP::Get(Url(RequestUrl::getCheckHeightCountUrl), Token());
  if (r.hasError() || r.code() != 200) {
    engine::Log::Warning("[Account] height-change count not read: ", r.code(), " ", r.exception.value_or(r.error));
    co_return;
  }
  // A count sent as text, or one that does not fit an int, is treated like a missing one.
  auto count = Read<int>(r.serverData, "number");
  if (!count) {
    engine::Log::Warning("[Account] height-change count reply without a number");
    co_return;
  }
  if (auto* gc = GameController::manager) gc->heightCount = *count;
}

// --- real-name verification ---------------------------------------------------------------------

engine::Task<void> AccountApi::GetRealNameInfo(std::string formatName, std::string formatID, std::string encryptName,
                                               std::string encryptID, std::string birth) {
  // The five texts are taken by value because this coroutine is suspended during the request:
  // copies live in its frame, while references to the caller's strings could dangle by the time
  // the reply is handled.
  ShowOverlay();
  nlohmann::ordered_json body{{"show_name", formatName},
                              {"show_idcard", formatID},
                              {"name", encryptName},
                              {"idcard", encryptID},
                              {"birth", birth}};
  auto r = co_await TaskableHTTP::Post(Url(RequestUrl::getRealNameInfo), Token(), body.dump());
  // Hidden straight after the wait, before the result is examined, so no branch below can leave
  // the overlay up.
  HideOverlay();
  if (r.hasError()) {
    engine::Log::Warning("[Account] real-name verification failed: ", *r.exception);
    co_return;
  }
  switch (r.code()) {
    case 200:
      if (auto* gc = GameController::manager) {
        // The record receives the display forms, the same texts sent as show_name and show_idcard;
        // the encrypted ones are only passed to the server. All fields are set before
        // PublishSecurity has the page redrawn.
        gc->userInfo.realName = formatName;
        gc->userInfo.idCard = formatID;
        gc->userInfo.birthday.ParseString(birth);
        gc->userInfo.isNameAuthenticationCompleted = true;
      }
      if (hooks.showRealNamePage) hooks.showRealNamePage(false);
      ToastKey("Passed real-name authentication");
      PublishSecurity();
      break;
    case 430: ToastKey("Only once within 30 days, your modifications have been used up"); break;
    // This code and 432 lead to a choice between trying again and signing out, through
    // RealNameLimitDialog. The other refusals show a toast and leave the page open for a
    // correction.
    case 431:
      RealNameLimitDialog(
          "The same ID number can bind up to 10 Zemba accounts, and you have reached the upper limit.  If you need to "
          "bind, please unbind the account you no longer use.  Thanks for your cooperation!");
      break;
    case 432:
      RealNameLimitDialog(
          "It is detected that you are under 14 years old. According to relevant regulations, we will restrict your "
          "account usage rights to protect your legitimate rights and interests and privacy.  Thank you for your "
          "understanding and cooperation!");
      break;
    case 434: ToastKey("The name does not match the ID number, please check and re-enter"); break;
    case 435: ToastKey("Please do not repeat authentication"); break;
    case 436: ToastKey("5 failures up to 24 hours, you have exceeded your limit"); break;
    case 437: ToastKey("Identity card number is incorrect, please re-enter"); break;
    default: ToastKey("Authentication failed"); break;
  }
}

// Purely local: no request tells the server. The account data and consents are cleared before the
// first scene is loaded, so the login page starts without the former rider.
void AccountApi::SignOut() {
  ImageCache::ClearImageCache();
  if (hooks.clearActivities) hooks.clearActivities();
  ForgetAccountKeys();
  LoginData::ChangeProtocalStatus(false);
  LoginData::ChangeAdultStatus(false);
  // With this flag still set, Login would take its shortcut for a signed-in rider and send no
  // request.
  if (auto* gc = GameController::manager) gc->logined = false;
  if (auto* net = NetworkController::manager) net->CloseConnection(false);
  engine::SceneManager::LoadSceneAsync(0);
}

void AccountApi::ForgetAccountKeys() {
  // The in-memory name goes first: clearing it writes the name key, which is deleted below.
  LoginData::UpdateUserNameAndPassword("", "");
  auto& store = engine::KeyValueStore::Get();
  // Without this mark Remembered() answers false.
  store.DeleteKey("QRNlogin");
  Util::SaveTokenSettings("");
  // The name and password are each deleted under two keys; leaving one out would keep part of the
  // old login on the device. Consents have no key in this list, so SignOut clears them separately.
  for (const char* key : {"NEWusername", "QRNusername", "NEWpassword", "QRNpassword", "QRNnickname", "UserID",
                          "QRNavatar"})
    store.DeleteKey(key);
  // Saved once after the last deletion, so the store is written with all the keys gone together.
  store.Save();
}

}  // namespace quorin
