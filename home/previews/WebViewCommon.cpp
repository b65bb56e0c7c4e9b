/*
 * Shows web pages inside the app and answers the messages they send. Opening a page builds a fresh
 * view object, starts a load timer and keeps the view shifted away until the page has loaded; a
 * load error, the timeout or a close request all end in CloseRiraWebView. Messages are accepted
 * only while the view's address belongs to the app's hosts, then ParseWebViewMessage picks the
 * action by type. Results such as upload keys and payment failures go back as script calls.
 * Callbacks compare the view they were made for with webView, so a replaced view has no effect.
 */
#include "home/previews/WebViewCommon.h"

#include "engine/text/Texts.h"
#include <algorithm>
#include <cctype>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/media/ScreenCapture.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/pay/SimPay.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/StringUtils.h"
#include "foundation/WarningAlert.h"
#include "foundation/WebAddress.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/ServerConfig.h"
#include "net/pictures/UploadImgForWeb.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/RideModeUtil.h"
#include "services/OutsideApps.h"
#include "services/PermissionUtils.h"
#include "services/PermissionsState.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using json = nlohmann::json;

// --- records -----------------------------------------------------------------------------------

std::optional<WebViewMessageInfo> WebViewMessageInfo::Parse(const std::string& text) {
  // With exceptions switched off, unreadable text gives a discarded value, which is not an object
  // and ends here as nullopt.
  auto j = json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  WebViewMessageInfo m;
  for (auto [key, field, has] : {std::tuple{"type", &m.type, &m.hasType}, std::tuple{"message", &m.message, &m.hasMessage}}) {
    auto it = j.find(key);
    // A missing or null member leaves its has flag false, which lets the handlers tell "no
    // message" from an empty one. Any other type that is not a string rejects the whole message.
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
    *has = true;
  }
  return m;
}

std::string DeviceReport::ToJson() const {
  // The members in their own order (a JSON object would sort them).
  std::string out = "{";
  auto add = [&](const char* k, const json& v) {
    // Anything beyond the opening brace means a member came before, so a comma is due.
    if (out.size() > 1) out += ",";
    out += json(k).dump() + ":" + v.dump();
  };
  add("Language", Language);
  add("Nid", Nid);
  add("Version", Version);
  add("Platform", Platform);
  add("DeviceId", DeviceId);
  add("SessionId", SessionId);
  add("ConnectMode", ConnectMode);
  return out + "}";
}

// Trims the model, then puts "quorin" in place of each inner whitespace character: " AB 12 " with
// platform 7 becomes "ABquorin12/7". A blank model gives "Unknown/7".
std::string DeviceReport::PlatformText(const std::string& model, int platformId) {
  std::string m = model;
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  m.erase(m.begin(), std::find_if(m.begin(), m.end(), notSpace));
  m.erase(std::find_if(m.rbegin(), m.rend(), notSpace).base(), m.end());
  if (m.empty()) return "Unknown/" + std::to_string(platformId);
  std::string out;
  for (char c : m) out += std::isspace(static_cast<unsigned char>(c)) ? std::string("quorin") : std::string(1, c);
  return out + "/" + std::to_string(platformId);
}

// Reads the environment anew on each call, so a report reflects the language, session and connect
// mode at the time a page is opened.
DeviceReport DeviceReport::Current() {
  auto env = HttpEnvironment::Get();
  DeviceReport r;
  std::string lang = env->Language();
  std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  r.Language = lang;
  r.Nid = std::to_string(env->LastLogNid());
  r.Version = env->AppVersion();
  r.Platform = PlatformText(env->Device().deviceModel, Util::GetPlatformID());
  r.DeviceId = env->DeviceId();
  r.SessionId = env->SessionId();
  r.ConnectMode = env->ConnectMode();
  return r;
}

std::optional<WebViewPay> WebViewPay::Parse(const std::string& text) {
  auto j = json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  // A missing timestamp, text that is not a number, or a member of the wrong type throws inside
  // this block, and the whole order is then refused. The text members may be absent and default to
  // empty.
  try {
    WebViewPay p;
    p.appid = j.value("appid", "");
    p.partnerid = j.value("partnerid", "");
    p.prepayid = j.value("prepayid", "");
    p.noncestr = j.value("noncestr", "");
    const auto& ts = j.at("timestamp");
    // The timestamp may arrive as a number or as a string of digits.
    p.timestamp = ts.is_string() ? std::stoll(ts.get<std::string>()) : JsonGet<int64_t>(ts);
    p.package = j.value("package", "");
    p.sign = j.value("sign", "");
    return p;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// --- helpers -----------------------------------------------------------------------------------

std::string WebViewCommon::EscapeForScript(const std::string& text) {
  // Makes text fit inside a quoted script string. Without it a quote would end the string early
  // and a raw line break would make the script invalid.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// The dump calls do the JSON quoting here; ScriptCall then escapes the finished object once more
// for the script string. The two layers are both needed: the script removes one, and the page's
// JSON parser the other.
std::string WebViewCommon::BridgeObject(const std::string& type, const std::string& message) {
  return "{ " + json("type").dump() + ": " + json(type).dump() + ", " + json("message").dump() + ": " +
         json(message).dump() + " }";
}

// The function name goes in unescaped, so it must be a plain identifier; only the argument is
// escaped.
std::string WebViewCommon::ScriptCall(const std::string& function, const std::string& argument) {
  return "window." + function + "('" + EscapeForScript(argument) + "')";
}

std::string WebViewCommon::PageAddress(const std::string& toOpenUrl, const DeviceReport& report,
                                       const std::string& version) {
  // The parameters are joined with "&", so the address must already have a query begun. The report
  // is encoded as URL-safe Base64 because its JSON holds quotes and braces.
  return toOpenUrl + "&deviceInfo=" + StringUtils::ToBase64URLSafe(report.ToJson()) +
         "&mode=" + std::to_string(report.ConnectMode) + "&version=" + version;
}

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Where an http(s) address connects; nothing for any other address or one with a user part
// (those are not app addresses).
std::optional<WebOrigin> AppOrigin(const std::string& url) {
  auto o = WebAddress::OriginOf(url);
  if (!o || (o->scheme != "http" && o->scheme != "https") || WebAddress::HasUser(url)) return std::nullopt;
  return o;
}

}  // namespace

bool WebViewCommon::IsAppPage(const std::string& url) {
  const auto page = AppOrigin(url);
  if (!page) return false;
  std::string list = engine::AppConfig::GetString("web_bridge_hosts");
  // Without a configured list, the page must share both host and port with the API address, taken
  // from the configuration or else from ServerConfig.
  if (list.empty()) {
    std::string api = engine::AppConfig::GetString("api_base_url");
    const auto apiOrigin = AppOrigin(api.empty() ? ServerConfig::HttpReqUrl() : api);
    return apiOrigin && apiOrigin->host == page->host && apiOrigin->port == page->port;
  }
  // Each entry is "host" or "host:port", read with the page's scheme.
  std::stringstream ss(list);
  for (std::string item; std::getline(ss, item, ',');) {
    // Spaces around or inside an entry are removed, so a list written with a space after each
    // comma works, and empty entries are skipped.
    item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char c) { return std::isspace(c); }), item.end());
    if (item.empty()) continue;
    // Borrowing the page's scheme lets a bare host be parsed as an address, so its port is worked
    // out in the same way as the page's.
    const auto host = AppOrigin(page->scheme + "://" + item);
    if (host && host->host == page->host && host->port == page->port) return true;
  }
  return false;
}

// Drops the parameters named "token" in any letter case, and those whose value equals the current
// token under another name. An empty token matches by name only, otherwise each parameter with an
// empty value would go too.
std::string WebViewCommon::WithoutToken(const std::string& url, const std::string& token) {
  bool removed = false;
  auto kept = WebAddress::EditQuery(
      url,
      [&token](std::string_view key, std::string_view value) {
        const bool carries = Lower(std::string(key)) == "token" || (!token.empty() && value == token);
        return carries ? WebAddress::QueryEdit::Drop : WebAddress::QueryEdit::Keep;
      },
      &removed);
  if (!kept) return url;
  if (!removed) return *kept;
  // The query stays begun, so that later parameters can be appended with "&".
  if (kept->find('?') == std::string::npos) {
    // The filler goes in front of a fragment, since anything after "#" is not part of the query: a
    // path ending in "?token=x#a" comes out ending in "?t=0#a".
    const size_t hash = kept->find('#');
    kept->insert(hash == std::string::npos ? kept->size() : hash, "?t=0");
  }
  return *kept;
}

std::string WebViewCommon::UrlUnescape(const std::string& text) { return WebAddress::Decode(text); }

// --- the host ----------------------------------------------------------------------------------

void WebViewCommon::Awake() {
  // The first host to wake stays the shared instance; a later one does not replace it.
  if (!instance) instance = this;
  auto* receiver = gameObject()->GetComponent<engine::MessageReceiver>();
  if (!receiver) receiver = gameObject()->AddComponent<engine::MessageReceiver>();
  // This name must match the one Pay hands to the payment plug-in, which reports its result
  // through it.
  receiver->On("OnPayResult", [this](const std::string& state) { PayResult(state); });
}

void WebViewCommon::OnDestroy() {
  if (instance == this) instance = nullptr;
  // The view lives on an object of its own, so it has to be destroyed separately from this host.
  if (auto v = viewObject_.lock()) engine::GameObject::Destroy(v.get());
}

// Clears webView once its object is gone or destroyed, so callers test the result before using the
// pointer. The weak handle is what makes this check possible after the object has been freed.
engine::web::WebView* WebViewCommon::LiveView() {
  auto v = viewObject_.lock();
  if (!v || v->destroyed()) webView = nullptr;
  return webView;
}

UploadImgForWeb* WebViewCommon::Picker() {
  auto* picker = gameObject()->GetComponent<UploadImgForWeb>();
  if (!picker) picker = gameObject()->AddComponent<UploadImgForWeb>();
  return picker;
}

void WebViewCommon::HideLoading() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
}

void WebViewCommon::ShowToast(const std::string& text) {
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  else engine::Log::Info("[WebViewCommon] ", text);
}

void WebViewCommon::ShowRiraWebView(const std::string& toOpenUrl, Util::NoneParamFunction callback) {
  // Stored before the empty check, so an empty address still replaces the callback of the previous
  // page, though nothing opens.
  closeCall = std::move(callback);
  if (toOpenUrl.empty()) return;
  gameObject()->SetActive(true);
  std::string token = HttpEnvironment::Get()->ServerToken();
  DeviceReport report = DeviceReport::Current();
  // The finished address is not logged.
  StartOpenUrl(PageAddress(WithoutToken(toOpenUrl, token), report, report.Version));
}

// Opens the address as given, without the device report and without removing a token parameter.
void WebViewCommon::OpenAddress(const std::string& url, Util::NoneParamFunction callback) {
  closeCall = std::move(callback);
  gameObject()->SetActive(true);
  StartOpenUrl(url);
}

void WebViewCommon::StartOpenUrl(const std::string& url) {
  // The previous page's timer must end first, or it would close the new page.
  StopTimer();
  timer_ = StartCoroutine(OpenWebPageTimer());
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
  // Removed at once rather than later, because the new object takes the same name and
  // CloseRiraWebView looks the view up by that name.
  if (auto* old = engine::GameObject::FindObject(kViewObjectName)) engine::GameObject::DestroyImmediate(old);
  auto viewObject = engine::GameObject::Create(kViewObjectName);
  viewObject_ = viewObject;
  auto* view = viewObject->AddComponent<engine::web::WebView>();
  webView = view;
  view->Init(false, true, "");
  view->OnMessage([this, view](const std::string& msg) {
    if (webView != view) return;
    // Checked for each message against the address the view shows now, since a page can navigate
    // elsewhere after it was opened.
    if (!IsAppPage(view->url())) {
      engine::Log::Warning("[WebViewCommon] a message from a page outside the app's hosts was refused");
      return;
    }
    ParseWebViewMessage(msg);
  });
  view->OnLoadError([this, view](const std::string& e) {
    if (webView != view) return;
    StopTimer();
    HideLoading();
    CloseRiraWebView();
    // An error text containing "Code=102" closes the page without telling the rider.
    if (e.find("Code=102") == std::string::npos) ShowToast(Tr("Network Error"));
  });
  view->OnLoaded([this, view](const std::string&) {
    if (webView != view) return;
    HideLoading();
    StopTimer();
    // The page becomes visible only here, after loading, when the margins set at opening are
    // replaced with zeros.
    view->SetMargins(0, 0, 0, 0);
  });
  view->OnStarted([](const std::string&) { engine::Log::Info("[WebViewCommon] page started"); });
  view->OnHooked([](const std::string& u) { engine::Log::Info("[WebViewCommon] hooked ", u.substr(0, u.find('?'))); });
  view->OnNativeCall([this, view](const std::string&) {
    if (webView == view) CloseRiraWebView();
  });
  int h = engine::ScreenCapture::screenHeight();
  // The second and fourth margins cancel out, so the view keeps its height but is shifted by one
  // pixel less than the screen: for a height of 1080 they are -1079 and 1079.
  view->SetMargins(0, 1 - h, 0, h - 1);
  view->SetTextZoom(100);
  view->Show();
  // An address that does not start with "http" loads nothing, and the timer started above then
  // closes the view.
  if (url.rfind("http", 0) == 0) {
    engine::web::Headers headers;
    std::string token = HttpEnvironment::Get()->ServerToken();
    // The token travels as a header, and only to the app's own hosts; other pages load without it.
    if (!token.empty() && IsAppPage(url)) headers.emplace_back("Authorization", token);
    view->Load(url, headers);
  }
}

engine::Task<void> WebViewCommon::OpenWebPageTimer() {
  co_await engine::WaitSecondsRealtime(kLoadTimeoutSeconds);
  // Forgets the handle first, because CloseRiraWebView calls StopTimer, which would otherwise stop
  // this very coroutine before the toast.
  timer_ = {};
  CloseRiraWebView();
  ShowToast(Tr("Network Error"));
}

void WebViewCommon::StopTimer() {
  timer_.Stop();
  timer_ = {};
}

void WebViewCommon::CloseRiraWebView() {
  if (auto* v = engine::GameObject::FindObject(kViewObjectName)) engine::GameObject::Destroy(v);
  // The handle covers a view object that the search by name did not return.
  if (auto v = viewObject_.lock()) engine::GameObject::Destroy(v.get());
  viewObject_.reset();
  webView = nullptr;
  StopTimer();
  HideLoading();
  gameObject()->SetActive(false);
  // Runs last, when the view is forgotten, the timer stopped and this host inactive.
  if (closeCall) closeCall();
}

void WebViewCommon::SendUploadFailed(int code) {
  if (!LiveView()) return;
  webView->EvaluateJavaScript(ScriptCall("addMessageListenerBuild", BridgeObject("uploadFailed", std::to_string(code))));
}

void WebViewCommon::SendMsgAsync() {
  // Nothing is sent when the view has gone or no upload has delivered a key yet.
  if (!LiveView() || uploadImageKeys.empty()) return;
  webView->EvaluateJavaScript(ScriptCall("addMessageListenerBuild", BridgeObject("uploadSuccess", uploadImageKeys.front())));
}

void WebViewCommon::ParseWebViewMessage(const std::string& msg) {
  auto info = WebViewMessageInfo::Parse(msg);
  if (!info) {
    engine::Log::Warning("[WebViewCommon] a page message that is not a bridge message was ignored");
    return;
  }
  // The filter sees each readable message first; returning true means it has dealt with it, and
  // the handling below is skipped.
  if (messageFilter && messageFilter(*info)) return;
  auto* gc = GameController::manager;
  const std::string& t = info->type;
  if (t == "mpurl") {
    if (!LiveView()) return;
    // The target is checked before the token is attached, so the header is never built for a host
    // outside the app's.
    if (!IsAppPage(info->message)) {
      engine::Log::Warning("[WebViewCommon] mpurl outside the app's hosts refused");
      return;
    }
    std::string token = HttpEnvironment::Get()->ServerToken();
    engine::web::Headers headers;
    if (!token.empty()) headers.emplace_back("Authorization", token);
    // The token is already in the header, so it is taken out of the address.
    webView->Load(WithoutToken(info->message, token), headers);
  } else if (t == "close") {
    CloseRiraWebView();
  } else if (t == "teamJoin") {
    if (gc) gc->recvTeamEnrollFromWeb = 2;
  } else if (t == "teamEnroll") {
    if (gc) gc->recvTeamEnrollFromWeb = 1;
  } else if (t == "pay") {
    if (!info->hasMessage || info->message.empty()) {
      ShowToast(Tr("支付参数错误"));
      return;
    }
    auto order = WebViewPay::Parse(info->message);
    if (!order) {
      engine::Log::Warning("[WebViewCommon] a payment order that is not readable was ignored");
      return;
    }
    Pay(*order);
  } else if (t == "detail") {
    // The page is closed before the detail view opens, so closeCall has run by then.
    CloseRiraWebView();
    if (hooks.showSeriesDetail) hooks.showSeriesDetail();
  } else if (t == "matchPackage") {
    ShowToast(Tr("ApplySuccess"));
  } else if (t == "enroll" || t == "paySuccess") {
    CloseRiraWebView();
    ShowToast(Tr("ApplySuccess"));
    // The detail view is shown again only if the series page is active; with either hook unset
    // this step is skipped.
    if (hooks.seriesPageActive && hooks.seriesPageActive() && hooks.showSeriesDetail) hooks.showSeriesDetail();
  } else if (t == "uploadAvatar") {
    if (info->hasMessage) UploadAvatar(info->message);
  } else if (t == "share") {
    if (!info->hasMessage) {
      engine::Log::Warning("[WebViewCommon] share without a poster");
      return;
    }
    if (hooks.sharePoster) hooks.sharePoster(info->message);
  } else {
    // Unknown types (and "message") open their address in the browser: web addresses only.
    Util::OpenURL(UrlUnescape(info->message));
  }
}

void WebViewCommon::Pay(const WebViewPay& order) {
  // The page itself has the rider confirm the order: the payment starts at once.
  if (hooks.pay) {
    // The payment may answer after this object is gone, so the callback tests the handle before
    // touching the host.
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    hooks.pay(order, [this, self](const std::string& state) {
      if (!self.expired()) PayResult(state);
    });
    return;
  }
  engine::PluginObject plugin(engine::SimPay::kClassName);
  // The plug-in gets the object's name and a message name instead of a callback; its answer
  // arrives through the receiver set up in Awake. The timestamp is passed as text.
  plugin.Call("pay", {order.prepayid, order.package, order.noncestr, std::to_string(order.timestamp), order.sign,
                      order.appid, order.partnerid, gameObject()->name(), std::string("OnPayResult")});
}

void WebViewCommon::PayResult(const std::string& state) {
  // State "0" leaves the page as it is; any other state counts as a failed payment.
  if (state == "0") return;
  if (LiveView()) webView->EvaluateJavaScript(ScriptCall("toast", Tr("Payment failed")));
  // LiveView has just cleared a dead pointer, so testing webView is enough here. The page steps
  // back if it has a history, otherwise it closes.
  if (webView && webView->CanGoBack()) webView->GoBack();
  else CloseRiraWebView();
  HideLoading();
}

void WebViewCommon::UploadAvatar(const std::string& sub) {
  if (sub == "AllowPermission") {
    if (!PermissionUtils::RequestPermission(PermissionUtils::PermissionType::Read)) {
      SendUploadFailed(4);
      return;
    }
    // The same mark is stored after a refusal below, so it records that the rider has answered,
    // not that access was given.
    engine::KeyValueStore::Get().SetString("Read", "Read");
  } else if (sub == "RejectPermission") {
    engine::KeyValueStore::Get().SetString("Read", "Read");
  } else if (sub == "AllowOpenSetting") {
    PermissionsState::OpenAppSettings();
  } else if (sub == "uploadAvatar") {
    // This step only checks the permission. The page receives code 3 and can then send
    // "AllowPermission", which is the step that requests it.
    if (!PermissionUtils::CheckPermission(PermissionUtils::PermissionType::Read)) {
      SendUploadFailed(3);
      return;
    }
    auto start = [this] {
      UploadImgForWeb* picker = Picker();
      // The state left by an earlier pick is cleared before the picker starts, because
      // PictureReported decides by it.
      picker->checkState = 0;
      picker->SetImgShowedCallback([this] { PictureReported(); });
      picker->StartFollow();
    };
    // The page may ask for a picture only with the rider's yes in the app.
    if (hooks.confirm) {
      hooks.confirm(Tr("Allow this page to upload a picture?"), [start, this](bool yes) {
        if (yes) start();
        else SendUploadFailed(5);
      });
    } else if (auto* gc = GameController::manager; gc && gc->infoConfirmAlert) {
      gc->infoConfirmAlert->ShowWithText("Tips", Tr("Allow this page to upload a picture?"), [start] { start(); },
                                         [this] { SendUploadFailed(5); });
    } else {
      // With no way to ask the rider, the request counts as declined and gets the same code 5.
      SendUploadFailed(5);
    }
  }
}

void WebViewCommon::PictureReported() {
  UploadImgForWeb* picker = Picker();
  // Picker states 1, 2 and 3 become page codes 1, 5 and 6; any other state goes on to the upload.
  switch (picker->checkState) {
    case 1: SendUploadFailed(1); return;
    case 2: SendUploadFailed(5); return;
    case 3: SendUploadFailed(6); return;
    default: break;
  }
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  picker->SaveImageToServer(
      [this, self](const std::string& key) {
        if (self.expired()) return;
        // Only the newest key is kept, so SendMsgAsync, which reads the front one, reports this
        // upload and not an earlier one.
        uploadImageKeys.clear();
        uploadImageKeys.push_back(key);
        SendMsgAsync();
      },
      [this, self] {
        if (!self.expired()) UploadFail();
      });
}

}  // namespace quorin
