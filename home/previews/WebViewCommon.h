// The one host of the app's web pages (series, enrolment, payment, address forms): opens a page
// with the device-information block in its address, keeps the view off-screen until the page
// has loaded (10 s at most), and runs the message bridge: the page posts {"type", "message"}
// texts, the app calls window.addMessageListenerBuild and window.toast in the page. Only pages
// of the app's own hosts (setting "web_bridge_hosts", default the API host) are heard, and only
// they get the rider's token, as the "Authorization" header of the load, never in the address.
//
//   GameController::manager->webViewCommon->ShowRiraWebView(url + "?id=4", [] { Refresh(); });
//   ...  the page posts {"type":"close","message":""}  ->  closed, callback run
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/web/WebView.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class UploadImgForWeb;

// One page-to-app message.
struct WebViewMessageInfo {
  std::string type;
  std::string message;
  bool hasType = false, hasMessage = false;
  // A JSON object whose present members are strings; nullopt otherwise.
  static std::optional<WebViewMessageInfo> Parse(const std::string& text);
};

// The device-information block of page addresses.
struct DeviceReport {
  std::string Language, Nid, Version, Platform, DeviceId, SessionId;
  int32_t ConnectMode = 0;
  // Compact JSON, members in the order above.
  std::string ToJson() const;
  // The phone model, trimmed, with every blank made "quorin" and "/" + the platform id; "Unknown/"
  // and the id when the model is not known.
  static std::string PlatformText(const std::string& model, int platformId);
  // The block of the current session.
  static DeviceReport Current();
};

// The payment order of a "pay" message.
struct WebViewPay {
  std::string appid, partnerid, prepayid, noncestr;
  int64_t timestamp = 0;
  std::string package, sign;
  static std::optional<WebViewPay> Parse(const std::string& text);
};

class WebViewCommon : public engine::Component {
 public:
  static constexpr const char* kViewObjectName = "EmbeddedWebView";
  // The root's host (the first one made), for the pages and flows that open or close pages.
  static inline WebViewCommon* instance = nullptr;
  static constexpr double kLoadTimeoutSeconds = 10;

  engine::web::WebView* webView = nullptr;
  Util::NoneParamFunction closeCall;
  std::vector<std::string> uploadImageKeys;

  // What the bridge reaches outside this host (the series pages and payment install theirs).
  struct Hooks {
    // Opens the series detail list (the hub's ShowSeriesPage with DetailListUI).
    std::function<void()> showSeriesDetail;
    // True while the series page exists and is active.
    std::function<bool()> seriesPageActive;
    // Downloads and shares a poster picture.
    std::function<void(const std::string& url)> sharePoster;
    // Pays an order; `done` gets the state text ("0" paid). Default: the chat-payment plug-in.
    std::function<void(const WebViewPay& order, std::function<void(const std::string& state)> done)> pay;
    // Asks the rider to confirm a picture upload. Default: the root's confirm dialog.
    std::function<void(const std::string& text, std::function<void(bool yes)> answer)> confirm;
  };
  static inline Hooks hooks;

  // Takes a page message before the host's own table; true when it handled it (a page that
  // hosts its own form with a different message table installs it).
  std::function<bool(const WebViewMessageInfo& info)> messageFilter;

  void Awake() override;
  void OnDestroy() override;

  // Opens an address as it stands (its query complete); `callback` runs when the page closes.
  void OpenAddress(const std::string& url, Util::NoneParamFunction callback);

  // Opens a page; toOpenUrl already holds its own query ("?a=b"), the device block, machine and
  // version are appended with "&".
  void ShowRiraWebView(const std::string& toOpenUrl, Util::NoneParamFunction callback);
  // Closes the page (whichever host opened it) and runs the close callback.
  void CloseRiraWebView();
  // Handles one message from the page.
  void ParseWebViewMessage(const std::string& msg);
  void UploadFail() { SendUploadFailed(2); }
  void SendMsgAsync();

  // The picture picker of the pages (the root's uploadImgForWeb; made on this object if none).
  UploadImgForWeb* Picker();

  // --- helpers, public for tests ---
  // "window.<fn>('<arg>')" with the argument escaped for a JSON string inside a single-quoted
  // script string.
  static std::string ScriptCall(const std::string& function, const std::string& argument);
  static std::string EscapeForScript(const std::string& text);
  // "{ \"type\": \"<type>\", \"message\": \"<message>\" }" (values JSON-escaped).
  static std::string BridgeObject(const std::string& type, const std::string& message);
  // The address with the device block, machine and version appended.
  static std::string PageAddress(const std::string& toOpenUrl, const DeviceReport& report, const std::string& version);
  // True when the address is http(s) on one of the app's hosts.
  static bool IsAppPage(const std::string& url);
  // The address without query parameters that carry the rider's token.
  static std::string WithoutToken(const std::string& url, const std::string& token);
  // %XX and "+" undone.
  static std::string UrlUnescape(const std::string& text);

 private:
  void StartOpenUrl(const std::string& url);
  engine::Task<void> OpenWebPageTimer();
  void StopTimer();
  void SendUploadFailed(int code);
  void UploadAvatar(const std::string& sub);
  void PictureReported();
  void Pay(const WebViewPay& order);
  void PayResult(const std::string& state);
  void ShowToast(const std::string& text);
  void HideLoading();
  // The open view, or nullptr once its object is gone (closed, or its scene unloaded).
  engine::web::WebView* LiveView();
  engine::RoutineHandle timer_;
  std::weak_ptr<engine::GameObject> viewObject_;
};

}  // namespace quorin
