#include "engine/desktop/GtkWebView.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/desktop/GtkMain.h"
#include "engine/media/ScreenCapture.h"

namespace quorin::engine {

namespace {

std::vector<GtkWebView*>& Views() {
  static std::vector<GtkWebView*> v;
  return v;
}

int followHook = 0;
bool installed = false;

}  // namespace

struct GtkWebView::Widgets {
  GtkWebView* self = nullptr;
  std::weak_ptr<bool> alive;
  GtkWidget* window = nullptr;
  WebKitWebView* web = nullptr;
  WebKitUserContentManager* content = nullptr;
  bool failed = false;  // the load under way failed: its end is no "loaded"
  bool shown = false;
  int width = 0, height = 0;
  double zoom = 1;

  // Hands `fn` to the main loop, to run only while the view still exists: WebKit's signals
  // come inside the pump, and what the app does with them may destroy this view.
  template <typename F>
  void Later(F fn) {
    std::weak_ptr<bool> a = alive;
    GtkWebView* s = self;
    MainLoop::Post([a, s, fn] {
      if (!a.expired()) fn(*s);
    });
  }

  static void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    std::string message = text ? text : "";
    g_free(text);
    w->Later([message](GtkWebView& v) { v.view_.DeliverMessage(message); });
  }

  static void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    const char* uri = webkit_web_view_get_uri(web);
    std::string url = uri ? uri : "";
    if (event == WEBKIT_LOAD_STARTED) {
      w->failed = false;
      w->Later([url](GtkWebView& v) { v.view_.DeliverStarted(url); });
    } else if (event == WEBKIT_LOAD_COMMITTED) {
      WebKitWebResource* main = webkit_web_view_get_main_resource(web);
      WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
      guint status = response ? webkit_uri_response_get_status_code(response) : 0;
      // A server's refusal is a failed load, as on the phone, not a page to read.
      if (url.rfind("http", 0) == 0 && (status < 200 || status >= 300)) {
        w->failed = true;
        webkit_web_view_stop_loading(web);
        w->Later([status](GtkWebView& v) { v.view_.DeliverError("HTTP " + std::to_string(status)); });
      }
    } else if (event == WEBKIT_LOAD_FINISHED) {
      if (!w->failed) w->Later([url](GtkWebView& v) { v.view_.DeliverLoaded(url); });
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    const bool already = w->failed;
    w->failed = true;
    if (already) return TRUE;  // the stop after a refused answer
    std::string text = std::string(error && error->message ? error->message : "load failed") + " (Code=" +
                       std::to_string(error ? error->code : -1) + ")";
    w->Later([text](GtkWebView& v) { v.view_.DeliverError(text); });
    return TRUE;  // no error page of WebKit's own: the app says it
  }

  static gboolean OnDecide(WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    auto* w = static_cast<Widgets*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    std::string url = uri ? uri : "";
    if (url.rfind("quorin:", 0) == 0) {
      webkit_policy_decision_ignore(decision);
      w->Later([url](GtkWebView& v) { v.view_.DeliverHooked(url); });
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // One view at a time: a page's new window opens in the view itself.
      webkit_policy_decision_ignore(decision);
      if (!url.empty()) webkit_web_view_load_uri(web, url.c_str());
      return TRUE;
    }
    return FALSE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    w->Later([](GtkWebView& v) { v.view_.DeliverNativeCall("close"); });
    return TRUE;  // the app closes the view, and the window with it
  }

  static void OnScript(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) {
      Log::Warning("[WebView] a script of the app failed in the page: ", error->message);
      g_error_free(error);
    }
    if (value) g_object_unref(value);
  }
};

bool GtkWebView::Install(std::string* why) {
  if (!GtkMain::Start(why)) return false;
  web::WebView::SetFactory([](web::WebView& view) { return std::make_unique<GtkWebView>(view); });
  installed = true;
  if (!followHook)
    followHook = MainLoop::Get().AddFrameHook([] {
      for (GtkWebView* v : std::vector<GtkWebView*>(Views())) v->Follow();
    });
  return true;
}

void GtkWebView::Uninstall() {
  if (installed) web::WebView::SetFactory(nullptr);
  installed = false;
}

bool GtkWebView::Installed() { return installed; }

GtkWebView* GtkWebView::Current() { return Views().empty() ? nullptr : Views().back(); }

GtkWebView::GtkWebView(web::WebView& view) : view_(view), w_(std::make_unique<Widgets>()) {
  w_->self = this;
  w_->alive = alive_;
  w_->content = webkit_user_content_manager_new();
  g_signal_connect(w_->content, (std::string("script-message-received::") + kHandler).c_str(), G_CALLBACK(Widgets::OnMessage), w_.get());
  webkit_user_content_manager_register_script_message_handler(w_->content, kHandler);
  w_->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(w_->content));
  g_object_ref_sink(w_->web);
  WebKitSettings* settings = webkit_web_view_get_settings(w_->web);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (view.transparent()) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(w_->web, &clear);
  }
  g_signal_connect(w_->web, "load-changed", G_CALLBACK(Widgets::OnLoadChanged), w_.get());
  g_signal_connect(w_->web, "load-failed", G_CALLBACK(Widgets::OnLoadFailed), w_.get());
  g_signal_connect(w_->web, "decide-policy", G_CALLBACK(Widgets::OnDecide), w_.get());
  w_->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(w_->window);  // ours until the view goes, whatever GTK does with its toplevels
  gtk_window_set_title(GTK_WINDOW(w_->window), "Quorin");
  gtk_window_set_keep_above(GTK_WINDOW(w_->window), TRUE);
  gtk_container_add(GTK_CONTAINER(w_->window), GTK_WIDGET(w_->web));
  g_signal_connect(w_->window, "delete-event", G_CALLBACK(Widgets::OnDelete), w_.get());
  Views().push_back(this);
}

GtkWebView::~GtkWebView() {
  *alive_ = false;
  std::erase(Views(), this);
  g_signal_handlers_disconnect_by_data(w_->content, w_.get());
  g_signal_handlers_disconnect_by_data(w_->web, w_.get());
  g_signal_handlers_disconnect_by_data(w_->window, w_.get());
  webkit_user_content_manager_unregister_script_message_handler(w_->content, kHandler);
  webkit_web_view_stop_loading(w_->web);
  gtk_widget_destroy(w_->window);
  g_object_unref(w_->window);
  g_object_unref(w_->web);
  g_object_unref(w_->content);
}

void GtkWebView::Load(const std::string& url, const web::Headers& headers) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    view_.DeliverStarted(url);
    view_.DeliverError("unsupported URL (Code=-1002)");
    return;
  }
  WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
  SoupMessageHeaders* h = webkit_uri_request_get_http_headers(request);
  for (const auto& [name, value] : headers)
    if (h) soup_message_headers_replace(h, name.c_str(), value.c_str());
  webkit_web_view_load_request(w_->web, request);
  g_object_unref(request);
}

void GtkWebView::EvaluateJavaScript(const std::string& script) {
  webkit_web_view_evaluate_javascript(w_->web, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      &Widgets::OnScript, nullptr);
}

bool GtkWebView::CanGoBack() const { return webkit_web_view_can_go_back(w_->web); }

void GtkWebView::GoBack() { webkit_web_view_go_back(w_->web); }

bool GtkWebView::Shown() const { return w_->shown; }

void GtkWebView::CloseWindow() { gtk_window_close(GTK_WINDOW(w_->window)); }

std::string GtkWebView::Title() const {
  const char* t = webkit_web_view_get_title(w_->web);
  return t ? t : "";
}

void GtkWebView::Follow() {
  const web::Margins m = view_.margins();
  // Loading, the app keeps the view above the screen but for a strip: not shown here.
  const bool want = view_.visible() && m.top >= 0 && m.bottom >= 0;
  const int width = std::max(1, ScreenCapture::screenWidth() - m.left - m.right);
  const int height = std::max(1, ScreenCapture::screenHeight() - m.top - m.bottom);
  if (width != w_->width || height != w_->height) {
    w_->width = width;
    w_->height = height;
    gtk_window_resize(GTK_WINDOW(w_->window), width, height);
  }
  const double zoom = view_.textZoom() > 0 ? view_.textZoom() / 100.0 : 1.0;
  if (zoom != w_->zoom) {
    w_->zoom = zoom;
    webkit_web_view_set_zoom_level(w_->web, zoom);
  }
  if (want == w_->shown) return;
  w_->shown = want;
  if (want) {
    std::string title = Title();
    gtk_window_set_title(GTK_WINDOW(w_->window), title.empty() ? "Quorin" : ("Quorin: " + title).c_str());
    gtk_widget_show_all(w_->window);
    gtk_window_move(GTK_WINDOW(w_->window), m.left, m.top);
  } else {
    gtk_widget_hide(w_->window);
  }
}

namespace {
// One snapshot asked of WebKit; whoever is last (the answer or the asker) frees it.
struct SnapshotWait {
  cairo_surface_t* surface = nullptr;
  bool done = false;
  bool abandoned = false;
};
}  // namespace

bool GtkWebView::Snapshot(std::vector<uint32_t>* argb, int* width, int* height, double wallSeconds) {
  auto* pending = new SnapshotWait;
  webkit_web_view_get_snapshot(
      w_->web, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* wait = static_cast<SnapshotWait*>(data);
        GError* error = nullptr;
        wait->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error) {
          Log::Warning("[WebView] no picture of the page: ", error->message);
          g_error_free(error);
        }
        wait->done = true;
        if (wait->abandoned) {
          if (wait->surface) cairo_surface_destroy(wait->surface);
          delete wait;
        }
      },
      pending);
  if (!GtkMain::PumpUntil([](void* d) { return static_cast<SnapshotWait*>(d)->done; }, pending, wallSeconds)) {
    pending->abandoned = true;
    return false;
  }
  SnapshotWait wait = *pending;
  delete pending;
  if (!wait.surface) return false;
  int w = 0, h = 0;
  if (cairo_surface_get_type(wait.surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    w = cairo_image_surface_get_width(wait.surface);
    h = cairo_image_surface_get_height(wait.surface);
  } else {
    w = w_->width;
    h = w_->height;
  }
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, wait.surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  argb->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y) std::memcpy(argb->data() + static_cast<size_t>(y) * w, data + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 4);
  cairo_surface_destroy(image);
  cairo_surface_destroy(wait.surface);
  *width = w;
  *height = h;
  return true;
}

}  // namespace quorin::engine
