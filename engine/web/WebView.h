// The embedded web view: a full-screen native view attached to a scene object that shows a
// web page over the app's pages. The app sets its callbacks (a message from the page's script,
// a load error, page loaded, page started, a hooked address, a call from the view's native
// side), its margins in pixels, its text zoom, loads addresses, runs scripts in the page and
// goes back in the page history. What draws and runs the page is the platform's: a backend
// made by the installed factory (WebKitGTK in a person's run on the desktop, engine/desktop;
// the simulated view of engine/plugins/webview elsewhere).
//
//   auto* view = engine::GameObject::Create("EmbeddedWebView")->AddComponent<web::WebView>();
//   view->Init(false, true, "");
//   view->OnMessage([](const std::string& json) { Handle(json); });
//   view->SetMargins(0, 0, 0, 0);
//   view->Load("https://pages.quorin.test/series?id=4", {{"Authorization", token}});
//   view->EvaluateJavaScript("window.toast('Saved')");
//
// Main thread only; backends deliver their callbacks on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"

namespace quorin::engine::web {

using Headers = std::vector<std::pair<std::string, std::string>>;
using TextCallback = std::function<void(const std::string&)>;

class WebView;

// What a platform view does for a WebView.
class WebViewBackend {
 public:
  virtual ~WebViewBackend() = default;
  // Starts loading `url` with extra request headers; the outcome comes back through the view's
  // Deliver* calls.
  virtual void Load(const std::string& url, const Headers& headers) = 0;
  virtual void EvaluateJavaScript(const std::string& script) = 0;
  virtual bool CanGoBack() const = 0;
  virtual void GoBack() = 0;
};

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Margins&) const = default;
};

class WebView : public Component {
 public:
  WebView();
  ~WebView() override;

  // Makes the platform view: transparent background or not, zoom allowed, user agent ("" for
  // the view's own).
  void Init(bool transparent, bool zoomEnabled, const std::string& userAgent);
  bool initialised() const { return static_cast<bool>(backend_); }
  bool transparent() const { return transparent_; }
  bool zoomEnabled() const { return zoomEnabled_; }

  void OnMessage(TextCallback cb) { onMessage_ = std::move(cb); }
  void OnLoadError(TextCallback cb) { onError_ = std::move(cb); }
  void OnLoaded(TextCallback cb) { onLoaded_ = std::move(cb); }
  void OnStarted(TextCallback cb) { onStarted_ = std::move(cb); }
  void OnHooked(TextCallback cb) { onHooked_ = std::move(cb); }
  void OnNativeCall(TextCallback cb) { onNative_ = std::move(cb); }

  void SetMargins(int left, int top, int right, int bottom) { margins_ = {left, top, right, bottom}; }
  Margins margins() const { return margins_; }
  void SetTextZoom(int percent) { textZoom_ = percent; }
  int textZoom() const { return textZoom_; }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  bool visible() const { return visible_; }

  // Loads an address (nothing happens before Init).
  void Load(const std::string& url, const Headers& headers = {});
  // Runs a script in the page.
  void EvaluateJavaScript(const std::string& script);
  bool CanGoBack() const;
  void GoBack();
  // The address of the page on view ("" before the first page has started).
  const std::string& url() const { return url_; }

  // --- For backends (main thread) ---
  // A text the page's script posted on its message channel.
  void DeliverMessage(const std::string& text);
  void DeliverError(const std::string& error);
  void DeliverStarted(const std::string& url);
  void DeliverLoaded(const std::string& url);
  void DeliverHooked(const std::string& url);
  void DeliverNativeCall(const std::string& text);
  WebViewBackend* backend() const { return backend_.get(); }

  // How backends are made (nullptr: a view that loads nothing and says so in the log).
  using Factory = std::function<std::unique_ptr<WebViewBackend>(WebView& view)>;
  static void SetFactory(Factory factory);

  // Whether the view's page is on the screen: shown with its margins on it (a page still
  // loading is kept above the screen but for a strip).
  bool OnScreen() const { return visible_ && margins_.top >= 0 && margins_.bottom >= 0; }
  // The back key (Escape in the window): as on a phone, a page on the screen takes it, and its
  // view gets the native call "close" as from its close control. False when no page is shown
  // (the key is the app's).
  static bool TakeBackKey();

 private:
  std::unique_ptr<WebViewBackend> backend_;
  TextCallback onMessage_, onError_, onLoaded_, onStarted_, onHooked_, onNative_;
  Margins margins_;
  int textZoom_ = 100;
  bool visible_ = false;
  bool transparent_ = false;
  bool zoomEnabled_ = false;
  std::string url_;
};

}  // namespace quorin::engine::web
