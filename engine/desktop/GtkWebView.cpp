/*
 * Connects the app's web view to a WebKit page made by the desktop module. Install sets a factory
 * that makes one GtkWebView for a view and adds a single GtkMain follower that places the existing
 * views each frame. Calls go down to the page, and the page's events come back through the private
 * PageEvents methods to the view. The list of live views is shared by the follower and Current.
 */
#include "engine/desktop/GtkWebView.h"

#include <algorithm>
#include <cmath>

#include "engine/desktop/GtkMain.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/Window.h"

namespace quorin::engine {

namespace {

std::vector<GtkWebView*>& Views() {
  static std::vector<GtkWebView*> v;
  return v;
}

int follower = 0;
bool installed = false;

}  // namespace

bool GtkWebView::Install(std::string* why) {
  if (!GtkMain::Start(why)) return false;
  web::WebView::SetFactory([](web::WebView& view) -> std::unique_ptr<web::WebViewBackend> {
    // Asked for at each creation and not kept from Install, since GTK may have stopped in between.
    desktop::Module* gtk = GtkMain::Gtk();
    if (!gtk) return nullptr;  // GTK stopped: the view says it has no platform view
    return std::make_unique<GtkWebView>(view, *gtk);
  });
  installed = true;
  // Added once and kept after Uninstall, so views that still exist go on following and a second
  // Install adds no second follower.
  if (!follower)
    follower = GtkMain::AddFollower([] {
      for (GtkWebView* v : std::vector<GtkWebView*>(Views())) v->Follow();
    });
  return true;
}

void GtkWebView::Uninstall() {
  // Clears the factory only if this class set it, so one installed by other code stays.
  if (installed) web::WebView::SetFactory(nullptr);
  installed = false;
}

bool GtkWebView::Installed() { return installed; }

GtkWebView* GtkWebView::Current() { return Views().empty() ? nullptr : Views().back(); }

GtkWebView::GtkWebView(web::WebView& view, desktop::Module& gtk) : view_(view) {
  // Inside the app's window where it has one on X, else in a window of its own.
  const render::Window* window = render::Window::Current();
  // Kept for the view's life: Follow compares it with the current window to notice that the window
  // was replaced.
  parent_ = window ? window->NativeId() : 0;
  page_ = gtk.MakePage(*this, parent_, view.transparent());
  Views().push_back(this);
}

GtkWebView::~GtkWebView() {
  // Off the list first, so Follow no longer reaches this view; the page, which holds a reference
  // to this object for its events, then goes while the object is still whole.
  std::erase(Views(), this);
  page_.reset();
}

void GtkWebView::Load(const std::string& url, const web::Headers& headers) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    // The page never sees such an address, so the start and the error are reported here, in the
    // order a failed load would have.
    view_.DeliverStarted(url);
    view_.DeliverError("unsupported URL (Code=-1002)");
    return;
  }
  page_->Load(url, headers);
}

void GtkWebView::EvaluateJavaScript(const std::string& script) { page_->EvaluateJavaScript(script); }
bool GtkWebView::CanGoBack() const { return page_->CanGoBack(); }
void GtkWebView::GoBack() { page_->GoBack(); }
bool GtkWebView::Shown() const { return page_->Shown(); }
std::string GtkWebView::Title() const { return page_->Title(); }
unsigned long GtkWebView::NativeId() const { return page_->NativeId(); }
void GtkWebView::CloseWindow() { page_->PressClose(); }

bool GtkWebView::Snapshot(std::vector<uint32_t>* argb, int* width, int* height, double wallSeconds) {
  return page_->Snapshot(argb, width, height, wallSeconds);
}

void GtkWebView::Follow() {
  const web::Margins m = view_.margins();
  desktop::Place p;
  // Loading, the app keeps the view above the screen but for a strip: not shown here.
  p.shown = view_.visible() && m.top >= 0 && m.bottom >= 0;
  // The zoom is a percentage: 150 gives 1.5, and zero or less counts as 100.
  p.zoom = view_.textZoom() > 0 ? view_.textZoom() / 100.0 : 1.0;
  const int sw = std::max(1, ScreenCapture::screenWidth()), sh = std::max(1, ScreenCapture::screenHeight());
  const render::Window* window = parent_ ? render::Window::Current() : nullptr;
  if (parent_ && (!window || window->NativeId() != parent_)) {
    p.shown = false;  // the app's window is gone: nothing to lie in
  } else if (window) {
    // The app's screen is drawn scaled into its window: the margins are scaled with it.
    const double sx = static_cast<double>(window->width()) / sw, sy = static_cast<double>(window->height()) / sh;
    // With a 1280x720 screen in a 640x360 window both scales are 0.5: left and right margins of
    // 100 become 50 each, so x is 50 and the width 540.
    p.x = static_cast<int>(std::lround(m.left * sx));
    p.y = static_cast<int>(std::lround(m.top * sy));
    // At least one pixel, even where the margins take up the whole window.
    p.width = std::max(1, window->width() - p.x - static_cast<int>(std::lround(m.right * sx)));
    p.height = std::max(1, window->height() - p.y - static_cast<int>(std::lround(m.bottom * sy)));
  } else {
    p.x = m.left;
    p.y = m.top;
    p.width = std::max(1, sw - m.left - m.right);
    p.height = std::max(1, sh - m.top - m.bottom);
  }
  place_ = p;
  page_->Follow(p);
}

void GtkWebView::Started(const std::string& url) { view_.DeliverStarted(url); }
void GtkWebView::Loaded(const std::string& url) { view_.DeliverLoaded(url); }
void GtkWebView::Failed(const std::string& error) { view_.DeliverError(error); }
void GtkWebView::Message(const std::string& text) { view_.DeliverMessage(text); }
void GtkWebView::Hooked(const std::string& url) { view_.DeliverHooked(url); }
void GtkWebView::CloseAsked() { view_.DeliverNativeCall("close"); }

}  // namespace quorin::engine
