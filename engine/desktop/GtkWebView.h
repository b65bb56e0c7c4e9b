// The web view on this desktop: a WebKitGTK page of the desktop module inside the app's window
// (its X window), over the app's screen less the view's margins, so it moves with the window and
// follows its size; where the app has no window (tests) the page has a window of its own of
// that size. It shows the page only while the app has the view shown with its margins on the
// screen (so a page still loading stays hidden), posts the page's bridge messages to the app and
// runs the app's scripts in the page. The page carries a bar with its title and a close control;
// the close control, Escape in the page and its own window's close are the view's native close
// call. A page sends a message with window.webkit.messageHandlers.quorin.postMessage(text); a
// value that is not a text arrives as its JSON. Addresses beginning "quorin:" are hooked, not
// loaded.
//
//   std::string why;
//   if (engine::GtkWebView::Install(&why)) ...;   // web::WebView now makes WebKit views
//   engine::GtkWebView::Current()->Snapshot(&pixels, &w, &h);
//
// Main thread only (the module's callbacks come through GtkMain's pump and are handed on
// through MainLoop::Post).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/gtk/ModuleApi.h"
#include "engine/web/WebView.h"

namespace quorin::engine {

class GtkWebView : public web::WebViewBackend, private desktop::PageEvents {
 public:
  // Starts GTK (with the desktop module) and installs the WebKit view as the web view factory;
  // false with the reason when there is no display or no module (the factory is left as it was).
  static bool Install(std::string* why);
  static void Uninstall();
  // Whether the WebKit view is the factory now (installed and not uninstalled since).
  static bool Installed();
  // The most recently made view that still exists, or nullptr.
  static GtkWebView* Current();

  GtkWebView(web::WebView& view, desktop::Module& gtk);
  ~GtkWebView() override;

  void Load(const std::string& url, const web::Headers& headers) override;
  void EvaluateJavaScript(const std::string& script) override;
  bool CanGoBack() const override;
  void GoBack() override;

  // Whether the page is on the screen now.
  bool Shown() const;
  // The page's title ("" before one loaded).
  std::string Title() const;
  // Where the page stands now, in the pixels of the app's window (or of its own window).
  const desktop::Place& Place() const { return place_; }
  // The X window that holds the page and the app's window it lies in (0: a window of its own).
  unsigned long NativeId() const;
  unsigned long ParentId() const { return parent_; }
  // Draws the visible page into `argb` (premultiplied, row by row); false when WebKit gave no
  // picture within `wallSeconds`.
  bool Snapshot(std::vector<uint32_t>* argb, int* width, int* height, double wallSeconds = 10);
  // As the person's press on the page's close control.
  void CloseWindow();
  // Moves, sizes, shows or hides the page as the app's view and window say (every frame).
  void Follow();

 private:
  // desktop::PageEvents
  void Started(const std::string& url) override;
  void Loaded(const std::string& url) override;
  void Failed(const std::string& error) override;
  void Message(const std::string& text) override;
  void Hooked(const std::string& url) override;
  void CloseAsked() override;

  web::WebView& view_;
  std::unique_ptr<desktop::Page> page_;
  unsigned long parent_ = 0;
  desktop::Place place_;
};

}  // namespace quorin::engine
