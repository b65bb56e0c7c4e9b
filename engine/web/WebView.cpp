/*
 * Passes the app's page requests to a backend made by the installed factory and hands the
 * backend's reports to the app's callbacks. Init has to come first: until it has made a backend,
 * loads, scripts and GoBack do nothing. Live views also sit in one shared list in the order they
 * were made, which the back key searches from the newest.
 */
#include "engine/web/WebView.h"

#include <vector>

#include "engine/Log.h"

namespace quorin::engine::web {

namespace {

WebView::Factory& TheFactory() {
  static WebView::Factory f;
  return f;
}

// Without a platform view: loads fail with a clear error, scripts go nowhere.
class NoWebView : public WebViewBackend {
 public:
  explicit NoWebView(WebView& v) : view_(v) {}
  void Load(const std::string& url, const Headers&) override {
    Log::Warning("[WebView] no web view on this platform");
    view_.DeliverError("no web view on this platform");
  }
  void EvaluateJavaScript(const std::string&) override {}
  bool CanGoBack() const override { return false; }
  void GoBack() override {}

 private:
  WebView& view_;
};

std::vector<WebView*>& Views() {
  static std::vector<WebView*> v;
  return v;
}

}  // namespace

WebView::WebView() { Views().push_back(this); }
// Leaving the list here keeps TakeBackKey from touching a destroyed view.
WebView::~WebView() { std::erase(Views(), this); }

bool WebView::TakeBackKey() {
  // The page made last lies on top.
  for (auto it = Views().rbegin(); it != Views().rend(); ++it)
    if ((*it)->backend_ && (*it)->OnScreen()) {
      (*it)->DeliverNativeCall("close");
      // Stop at once: the close callback may destroy a view, which erases it from the list and
      // invalidates the iterator.
      return true;
    }
  return false;
}

void WebView::SetFactory(Factory factory) { TheFactory() = std::move(factory); }

void WebView::Init(bool transparent, bool zoomEnabled, const std::string& userAgent) {
  transparent_ = transparent;
  zoomEnabled_ = zoomEnabled;
  (void)userAgent;
  backend_ = TheFactory() ? TheFactory()(*this) : nullptr;
  if (!backend_) backend_ = std::make_unique<NoWebView>(*this);
}

void WebView::Load(const std::string& url, const Headers& headers) {
  if (!backend_) return;
  backend_->Load(url, headers);
}

void WebView::EvaluateJavaScript(const std::string& script) {
  if (backend_) backend_->EvaluateJavaScript(script);
}

bool WebView::CanGoBack() const { return backend_ && backend_->CanGoBack(); }

void WebView::GoBack() {
  if (backend_) backend_->GoBack();
}

void WebView::DeliverMessage(const std::string& text) {
  if (onMessage_) onMessage_(text);
}
void WebView::DeliverError(const std::string& error) {
  if (onError_) onError_(error);
}
void WebView::DeliverStarted(const std::string& url) {
  // Set before the callback, so a listener that reads url() sees the new address. Errors and
  // hooked addresses leave it unchanged.
  url_ = url;
  if (onStarted_) onStarted_(url);
}
void WebView::DeliverLoaded(const std::string& url) {
  url_ = url;
  if (onLoaded_) onLoaded_(url);
}
void WebView::DeliverHooked(const std::string& url) {
  if (onHooked_) onHooked_(url);
}
void WebView::DeliverNativeCall(const std::string& text) {
  if (onNative_) onNative_(text);
}

}  // namespace quorin::engine::web
