/*
 * Shows a web page under a title bar, in a GTK window that is either a plug inside the app's X11
 * window or a top-level of its own. Commands go straight from the page's methods to WebKit, while
 * signals of WebKit and GTK arrive in static handlers that copy what they need and post it to the
 * host, so the app's event methods run outside the signal. The window stays hidden until Follow is
 * given a place marked as shown. Snapshot is the exception to this flow: it pumps GTK itself until
 * the picture or the deadline comes.
 */
#include "engine/desktop/gtk/GtkPage.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>

#include "engine/desktop/gtk/GtkRun.h"

namespace quorin::engine::desktop {

namespace {

// The bar over the page: its title in white on the app's dark blue, the close control beside.
constexpr const char* kBarStyle = R"(
#quorin-page-bar { background-color: #1d2330; padding: 4px 6px 4px 14px; }
#quorin-page-title { color: #ffffff; font-family: "DejaVu Sans"; font-size: 15px; font-weight: bold; }
#quorin-page-close { color: #ffffff; background-image: none; background-color: #3a4152; border: none;
                     border-radius: 6px; box-shadow: none; text-shadow: none; min-width: 34px; min-height: 28px;
                     padding: 0 8px; font-family: "DejaVu Sans"; font-size: 20px; }
#quorin-page-close label { color: #ffffff; }
#quorin-page-close:hover { background-color: #c0392b; }
)";

// The style belongs to the whole screen, so one provider serves every page and a second would add
// nothing. The screen holds its own reference, which is why ours can be dropped at the end.
void StyleOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kBarStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// An XEmbed message to the plug's window, as an embedder sends it: the page's window is then
// active and its view has the keyboard while the pointer is over it.
void XEmbed(GdkWindow* window, long message, long detail) {
  Display* d = GDK_WINDOW_XDISPLAY(window);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = GDK_WINDOW_XID(window);
  e.xclient.message_type = XInternAtom(d, "_XEMBED", False);
  e.xclient.format = 32;
  // The five data slots are time, message, detail and two more, which stay 0 from the initialiser.
  // Asking for the server's time is a round trip to the X server.
  e.xclient.data.l[0] = static_cast<long>(gdk_x11_get_server_time(window));
  e.xclient.data.l[1] = message;
  e.xclient.data.l[2] = detail;
  XSendEvent(d, GDK_WINDOW_XID(window), False, NoEventMask, &e);
}
// Codes set by the XEmbed protocol; the last is a detail of the focus-in message and leaves the
// focus on whichever widget of the plug had it.
constexpr long kXEmbedWindowActivate = 1, kXEmbedFocusIn = 4, kXEmbedFocusCurrent = 0;

}  // namespace

// The page's state, whose address is the user data of the signal handlers. It has to stay at one
// address until the destructor has disconnected them by that same pointer.
struct GtkPage::Widgets {
  GtkPage* self = nullptr;
  PageEvents* events = nullptr;
  Host* host = nullptr;
  // The one strong reference: posted calls hold weak ones, so dropping it in the destructor turns
  // those still queued into no-ops.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool embedded = false;
  GtkWidget* window = nullptr;
  GtkWidget* title = nullptr;
  GtkWidget* close = nullptr;
  WebKitWebView* web = nullptr;
  WebKitUserContentManager* content = nullptr;
  bool failed = false;  // the load under way failed: its end is no "loaded"
  // The zoom last given to WebKit. It starts at WebKit's own default of 1, so Follow can leave the
  // view alone while the zoom is unchanged.
  double zoom = 1;

  // Hands `fn` to the app's main loop, to run only while the page still exists: WebKit's
  // signals come inside the pump, and what the app does with them may destroy this page.
  template <typename F>
  void Later(F fn) {
    // The posted call carries no pointer to Widgets, which may be freed by the time it runs. The
    // events object is touched after the check alone, so it must live at least as long as the
    // page.
    std::weak_ptr<bool> a = alive;
    PageEvents* e = events;
    host->Post([a, e, fn] {
      if (!a.expired()) fn(*e);
    });
  }

  static void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // A string passes as it is, without quotes, while another value passes as JSON: the text
    // `loaded` arrives as loaded, and the object {a: 1} as {"a":1}.
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    std::string message = text ? text : "";
    g_free(text);
    w->Later([message](PageEvents& e) { e.Message(message); });
  }

  // One load goes through started, committed and finished. The first clears `failed`, the second
  // may set it from the HTTP status, and the last reports a loaded page if nothing has set it.
  static void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    const char* uri = webkit_web_view_get_uri(web);
    std::string url = uri ? uri : "";
    if (event == WEBKIT_LOAD_STARTED) {
      w->failed = false;
      w->Later([url](PageEvents& e) { e.Started(url); });
    } else if (event == WEBKIT_LOAD_COMMITTED) {
      WebKitWebResource* main = webkit_web_view_get_main_resource(web);
      WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
      // With no response to ask, the status is 0, which for an http or https address counts as a
      // refusal; other schemes are not judged by status.
      guint status = response ? webkit_uri_response_get_status_code(response) : 0;
      // A server's refusal is a failed load, as on the phone, not a page to read.
      if (url.rfind("http", 0) == 0 && (status < 200 || status >= 300)) {
        // Set before the stop, because stopping raises load-failed: OnLoadFailed then sees the
        // flag and stays quiet, and the app hears of one failure, "HTTP 404", rather than two.
        w->failed = true;
        webkit_web_view_stop_loading(web);
        w->Later([status](PageEvents& e) { e.Failed("HTTP " + std::to_string(status)); });
      }
    } else if (event == WEBKIT_LOAD_FINISHED) {
      // WebKit sends this event after a failed load too, hence the check.
      if (!w->failed) w->Later([url](PageEvents& e) { e.Loaded(url); });
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    // Read before the flag is set below, or each failure would look like one already reported.
    const bool already = w->failed;
    w->failed = true;
    if (already) return TRUE;  // the stop after a refused answer
    std::string text = std::string(error && error->message ? error->message : "load failed") + " (Code=" +
                       std::to_string(error ? error->code : -1) + ")";
    w->Later([text](PageEvents& e) { e.Failed(text); });
    return TRUE;  // no error page of WebKit's own: the app says it
  }

  static gboolean OnDecide(WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    // For other decisions, such as those on a response, FALSE leaves the choice to WebKit's
    // default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    auto* w = static_cast<Widgets*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    std::string url = uri ? uri : "";
    // The scheme is a signal to the app and not a place to go: for quorin:done the navigation is
    // dropped, the current page stays, and the app gets the whole address. The test stands before
    // the new-window case, so such a link works from there as well.
    if (url.rfind("quorin:", 0) == 0) {
      webkit_policy_decision_ignore(decision);
      w->Later([url](PageEvents& e) { e.Hooked(url); });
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

  static void OnTitle(WebKitWebView* web, GParamSpec*, gpointer data) {
    auto* w = static_cast<Widgets*>(data);
    const char* t = webkit_web_view_get_title(web);
    const std::string title = t ? t : "";
    // A plug has no title bar from the window manager, so for an embedded page this label is the
    // one place its title shows.
    gtk_label_set_text(GTK_LABEL(w->title), title.c_str());
    if (!w->embedded) gtk_window_set_title(GTK_WINDOW(w->window), title.empty() ? "Quorin" : ("Quorin: " + title).c_str());
  }

  // Returning TRUE holds back GTK's default, which would destroy the window while the page still
  // uses it.
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<Widgets*>(data)->self->PressClose();
    return TRUE;  // the app closes the page, and its window with it
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* key, gpointer data) {
    // The handler sits on the window and runs before the key is passed to the focused widget, so
    // the page does not see Escape; other keys go on to it.
    if (key->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<Widgets*>(data)->self->PressClose();
    return TRUE;
  }

  static void OnClose(GtkButton*, gpointer data) { static_cast<Widgets*>(data)->self->PressClose(); }

  // The user data here is the host and not Widgets, since a script's answer can arrive after its
  // page is gone. The script's value is released unread: a page that has something to say posts a
  // message.
  static void OnScript(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) {
      static_cast<Host*>(data)->Log(Host::Level::Warning, std::string("[WebView] a script of the app failed in the page: ") + error->message);
      g_error_free(error);
    }
    if (value) g_object_unref(value);
  }
};

GtkPage::GtkPage(Host& host, PageEvents& events, unsigned long parent, bool transparent) : host_(host), w_(std::make_unique<Widgets>()) {
  StyleOnce();
  w_->self = this;
  w_->events = &events;
  w_->host = &host;
  w_->content = webkit_user_content_manager_new();
  // The detail after "::" limits the signal to messages for this handler's name. It is connected
  // before the name is registered, so no message can arrive unheard.
  g_signal_connect(w_->content, (std::string("script-message-received::") + kHandler).c_str(), G_CALLBACK(Widgets::OnMessage), w_.get());
  webkit_user_content_manager_register_script_message_handler(w_->content, kHandler);
  w_->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(w_->content));
  // Turns the new widget's floating reference into one of ours, so the view remains valid when the
  // window that contains it is destroyed.
  g_object_ref_sink(w_->web);
  WebKitSettings* settings = webkit_web_view_get_settings(w_->web);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (transparent) {
    // An alpha of 0 leaves the view's background unpainted, so what lies behind shows wherever the
    // page sets no background itself.
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(w_->web, &clear);
  }
  g_signal_connect(w_->web, "load-changed", G_CALLBACK(Widgets::OnLoadChanged), w_.get());
  g_signal_connect(w_->web, "load-failed", G_CALLBACK(Widgets::OnLoadFailed), w_.get());
  g_signal_connect(w_->web, "decide-policy", G_CALLBACK(Widgets::OnDecide), w_.get());
  g_signal_connect(w_->web, "notify::title", G_CALLBACK(Widgets::OnTitle), w_.get());

  // Inside the app's window as a plug (the app places it), else a window of its own.
  w_->embedded = parent != 0 && GDK_IS_X11_DISPLAY(gdk_display_get_default());
  // `parent` is an X11 window id, so a plug needs an X11 display; on Wayland, or with a parent of
  // 0, the page gets a top-level window.
  w_->window = w_->embedded ? gtk_plug_new(static_cast<Window>(parent)) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(w_->window);  // ours until the page goes, whatever GTK does with its toplevels
  if (!w_->embedded) {
    gtk_window_set_title(GTK_WINDOW(w_->window), "Quorin");
    // A top-level is not a child of the app's window and could otherwise fall behind it.
    gtk_window_set_keep_above(GTK_WINDOW(w_->window), TRUE);
    g_signal_connect(w_->window, "delete-event", G_CALLBACK(Widgets::OnDelete), w_.get());
  }
  g_signal_connect(w_->window, "key-press-event", G_CALLBACK(Widgets::OnKey), w_.get());

  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(bar, "quorin-page-bar");
  w_->title = gtk_label_new("");
  gtk_widget_set_name(w_->title, "quorin-page-title");
  // A long title is cut with an ellipsis instead of forcing the window wider.
  gtk_label_set_ellipsize(GTK_LABEL(w_->title), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(w_->title), 0);
  gtk_box_pack_start(GTK_BOX(bar), w_->title, TRUE, TRUE, 0);
  w_->close = gtk_button_new_with_label("\u00d7");
  gtk_widget_set_name(w_->close, "quorin-page-close");
  // Without focus of its own, the button leaves the keyboard with the page when it is clicked.
  gtk_widget_set_can_focus(w_->close, FALSE);
  g_signal_connect(w_->close, "clicked", G_CALLBACK(Widgets::OnClose), w_.get());
  gtk_box_pack_end(GTK_BOX(bar), w_->close, FALSE, FALSE, 0);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The bar keeps its natural height and the view takes the rest, so the page's own height is
  // smaller than the height given to Follow.
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(w_->web), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(w_->window), box);
}

GtkPage::~GtkPage() {
  *w_->alive = false;
  w_->alive.reset();
  // Handlers go before the stop and the destroy below, as both can raise signals that would reach
  // Widgets while it is being torn down.
  g_signal_handlers_disconnect_by_data(w_->content, w_.get());
  g_signal_handlers_disconnect_by_data(w_->web, w_.get());
  g_signal_handlers_disconnect_by_data(w_->window, w_.get());
  g_signal_handlers_disconnect_by_data(w_->close, w_.get());
  webkit_user_content_manager_unregister_script_message_handler(w_->content, kHandler);
  webkit_web_view_stop_loading(w_->web);
  // Destroying the window takes its children along; the references held here keep the window and
  // the view valid until they are dropped next.
  gtk_widget_destroy(w_->window);
  g_object_unref(w_->window);
  g_object_unref(w_->web);
  g_object_unref(w_->content);
}

void GtkPage::Load(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers) {
  WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
  // There are no headers to fill for an address that is not HTTP, hence the null check below.
  // Replacing rather than appending means that of two entries with the same name the later one
  // wins.
  SoupMessageHeaders* h = webkit_uri_request_get_http_headers(request);
  for (const auto& [name, value] : headers)
    if (h) soup_message_headers_replace(h, name.c_str(), value.c_str());
  webkit_web_view_load_request(w_->web, request);
  g_object_unref(request);
}

void GtkPage::EvaluateJavaScript(const std::string& script) {
  // The script runs in the page's own world, as no other is named, so it can call functions the
  // page has put on `window`. The host is passed to OnScript and must outlive the answer.
  webkit_web_view_evaluate_javascript(w_->web, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      &Widgets::OnScript, &host_);
}

bool GtkPage::CanGoBack() const { return webkit_web_view_can_go_back(w_->web); }

void GtkPage::GoBack() { webkit_web_view_go_back(w_->web); }

// Shared by the close button, Escape and the window manager's close. It just asks: the page stays
// open until the app destroys it.
void GtkPage::PressClose() {
  w_->Later([](PageEvents& e) { e.CloseAsked(); });
}

std::string GtkPage::Title() const {
  const char* t = webkit_web_view_get_title(w_->web);
  return t ? t : "";
}

// Gives 0 while the window has no X11 counterpart, which is so before it is realized and on other
// display systems.
unsigned long GtkPage::NativeId() const {
  GdkWindow* g = gtk_widget_get_window(w_->window);
  return g && GDK_IS_X11_WINDOW(g) ? static_cast<unsigned long>(GDK_WINDOW_XID(g)) : 0;
}

void GtkPage::Follow(const Place& place) {
  if (place.zoom != w_->zoom) {
    w_->zoom = place.zoom;
    webkit_web_view_set_zoom_level(w_->web, place.zoom);
  }
  // Compared before place_ takes the new value; otherwise nothing would ever count as moved.
  const bool moved = place.x != place_.x || place.y != place_.y || place.width != place_.width || place.height != place_.height;
  place_ = place;
  // Becoming visible counts as well, so the window is given its size before it is mapped.
  if (moved || (place.shown && !shown_)) {
    gtk_window_resize(GTK_WINDOW(w_->window), place.width, place.height);
    if (w_->embedded) {
      // A plug is placed by its embedder: here, the app (its window is a child of the app's).
      if (GdkWindow* g = gtk_widget_get_window(w_->window)) gdk_window_move_resize(g, place.x, place.y, place.width, place.height);
    } else {
      gtk_window_move(GTK_WINDOW(w_->window), place.x, place.y);
    }
  }
  // From here on it is about showing or hiding; a mere move ends here and does not take the focus
  // again.
  if (place.shown == shown_) return;
  shown_ = place.shown;
  if (!place.shown) {
    gtk_widget_hide(w_->window);
    return;
  }
  // Showing realizes the window, and before its first time there is no GdkWindow. The placing
  // above was then skipped for a plug, so it is repeated below.
  gtk_widget_show_all(w_->window);
  if (w_->embedded) {
    GdkWindow* g = gtk_widget_get_window(w_->window);
    gdk_window_move_resize(g, place.x, place.y, place.width, place.height);
    gdk_window_show(g);  // an embedder maps its plug
    // Activation comes first, then the focus: a plug takes both from its embedder and not from the
    // window manager.
    XEmbed(g, kXEmbedWindowActivate, 0);
    XEmbed(g, kXEmbedFocusIn, kXEmbedFocusCurrent);
  } else {
    // Repeated after showing, since a window manager may pick a position of its own when a window
    // is mapped.
    gtk_window_move(GTK_WINDOW(w_->window), place.x, place.y);
  }
  gtk_widget_grab_focus(GTK_WIDGET(w_->web));
}

namespace {
// One snapshot asked of WebKit; whoever is last (the answer or the asker) frees it.
struct SnapshotWait {
  cairo_surface_t* surface = nullptr;
  bool done = false;
  bool abandoned = false;
};
}  // namespace

// Blocks the caller while GTK is pumped. On a timeout or a missing picture it returns false and
// leaves the three outputs untouched.
bool GtkPage::Snapshot(std::vector<uint32_t>* argb, int* width, int* height, double wallSeconds) {
  auto* pending = new SnapshotWait;
  webkit_web_view_get_snapshot(
      w_->web, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* wait = static_cast<SnapshotWait*>(data);
        GError* error = nullptr;
        wait->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error) g_error_free(error);
        wait->done = true;
        if (wait->abandoned) {
          if (wait->surface) cairo_surface_destroy(wait->surface);
          delete wait;
        }
      },
      pending);
  if (!PumpUntil([pending] { return pending->done; }, wallSeconds)) {
    // WebKit's callback is still to come and will write to `pending`, so it may not be freed here;
    // the flag hands it to the callback, which frees it with any surface.
    pending->abandoned = true;
    return false;
  }
  // The callback has run, so the asker owns the struct: the copy carries the surface on, to be
  // destroyed below on success.
  SnapshotWait wait = *pending;
  delete pending;
  if (!wait.surface) {
    host_.Log(Host::Level::Warning, "[WebView] no picture of the page");
    return false;
  }
  int w = 0, h = 0;
  // An image surface knows its size in pixels; other kinds have no such query, so the view's
  // allocated size stands in.
  if (cairo_surface_get_type(wait.surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    w = cairo_image_surface_get_width(wait.surface);
    h = cairo_image_surface_get_height(wait.surface);
  } else {
    GtkAllocation a{};
    gtk_widget_get_allocation(GTK_WIDGET(w_->web), &a);
    w = a.width;
    h = a.height;
  }
  // Painting onto a fresh image gives one known layout whatever surface WebKit returned: 32 bits
  // per pixel, alpha in the top byte, colours premultiplied by it.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, wait.surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  argb->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  // Copied row by row because the stride is in bytes and chosen by cairo, while the result is
  // packed: at a width of 640, pixel (320, 80) lands at index 80 * 640 + 320 = 51520.
  for (int y = 0; y < h; ++y) std::memcpy(argb->data() + static_cast<size_t>(y) * w, data + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 4);
  cairo_surface_destroy(image);
  cairo_surface_destroy(wait.surface);
  *width = w;
  *height = h;
  return true;
}

}  // namespace quorin::engine::desktop
