// The web view on this desktop: a WebKitGTK view in a window of its own that lies over the
// app's window, sized as the app's screen. It shows the page only while the app has the view
// shown with its margins on the screen (so a page still loading stays hidden), posts the
// page's bridge messages to the app and runs the app's scripts in the page. A page sends a
// message with window.webkit.messageHandlers.quorin.postMessage(text); a value that is not a
// text arrives as its JSON. Closing the window is the view's native close call. Addresses
// beginning "quorin:" are hooked, not loaded.
//
//   std::string why;
//   if (engine::GtkWebView::Install(&why)) ...;   // web::WebView now makes WebKit views
//   engine::GtkWebView::Current()->Snapshot(&pixels, &w, &h);
//
// Main thread only (WebKit's callbacks come through GtkMain's pump and are handed on through
// MainLoop::Post).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/web/WebView.h"

namespace quorin::engine {

class GtkWebView : public web::WebViewBackend {
 public:
  static constexpr const char* kHandler = "quorin";
  // Starts GTK and installs the WebKit view as the web view factory; false with the reason
  // when there is no display (the factory is left as it was).
  static bool Install(std::string* why);
  static void Uninstall();
  // Whether the WebKit view is the factory now (installed and not uninstalled since).
  static bool Installed();
  // The most recently made view that still exists, or nullptr.
  static GtkWebView* Current();

  explicit GtkWebView(web::WebView& view);
  ~GtkWebView() override;

  void Load(const std::string& url, const web::Headers& headers) override;
  void EvaluateJavaScript(const std::string& script) override;
  bool CanGoBack() const override;
  void GoBack() override;

  // Whether the window is on the screen now.
  bool Shown() const;
  // The page's title ("" before one loaded).
  std::string Title() const;
  // Draws the visible page into `argb` (premultiplied, row by row); false when WebKit gave no
  // picture within `wallSeconds`.
  bool Snapshot(std::vector<uint32_t>* argb, int* width, int* height, double wallSeconds = 10);
  // Asks the window to close, as the person does with its close button.
  void CloseWindow();
  // Shows or hides the window as the app's view asks (run by the frame pump; public for it).
  void Follow();

  struct Widgets;

 private:
  web::WebView& view_;
  std::unique_ptr<Widgets> w_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorin::engine
