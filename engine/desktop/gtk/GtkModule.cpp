// The desktop module's entry: GTK's main context, the web pages, GTK's own file chooser and the
// desktop's clipboard behind desktop::Module.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/desktop/gtk/GtkPage.h"
#include "engine/desktop/gtk/GtkRun.h"
#include "engine/desktop/gtk/ModuleApi.h"

namespace quorin::engine::desktop {

namespace {

// Unknown lasts until the first Start or for good if none comes; Failed is final, as no method
// leads out of it.
enum class State { Unknown, Up, Failed };

class GtkModule final : public Module {
 public:
  explicit GtkModule(Host& host) : host_(host) {}

  bool Start(std::string* why) override {
    // The outcome is decided once: later calls skip this block and repeat the stored answer, with
    // the same reason in `why` after a failure.
    if (state_ == State::Unknown) {
      const char* display = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      if ((!display || !*display) && (!wayland || !*wayland)) {
        state_ = State::Failed;
        failure_ = "no display (DISPLAY is not set)";
      } else if (!gtk_init_check(nullptr, nullptr)) {
        state_ = State::Failed;
        failure_ = "GTK cannot open the display";
      } else {
        state_ = State::Up;
      }
    }
    if (state_ == State::Failed && why) *why = failure_;
    return state_ == State::Up;
  }

  bool Started() const override { return state_ == State::Up; }

  void Pump() override {
    if (state_ != State::Up) return;
    // The cap of 1000 rounds lets the caller go on even when some source is ready again each time;
    // what is left waits for the next Pump.
    for (int i = 0; i < 1000 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  }

  bool PumpUntil(const std::function<bool()>& done, double wallSeconds) override {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    // `done` is asked before the state and the clock, so a condition that already holds gives true
    // even with wallSeconds 0.
    while (!done()) {
      if (state_ != State::Up || std::chrono::steady_clock::now() >= end) return false;
      // The iteration does not block, and an idle context costs a sleep of one millisecond, so
      // `done` and the deadline are looked at again soon even if no GTK event arrives.
      if (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
      else g_usleep(1000);
    }
    return true;
  }

  void Stop() override {
    if (state_ != State::Up) return;
    // Pump does nothing unless the state is Up, so the last events have to be handled before the
    // state changes.
    Pump();
    state_ = State::Failed;
    failure_ = "GTK was stopped in this process";
  }

  std::unique_ptr<Page> MakePage(PageEvents& events, unsigned long parent, bool transparent) override {
    if (state_ != State::Up) return nullptr;
    return std::make_unique<GtkPage>(host_, events, parent, transparent);
  }

  void ChooseFile(const FileAsk& ask, std::function<void(const std::string&)> done) override {
    if (state_ != State::Up) {
      // Without GTK the answer comes at once, inside this call; with a dialog it comes later
      // through the host.
      done("");
      return;
    }
    // The native chooser is no widget inside a window that would own it: the reference made here
    // is kept until the response handler drops it.
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        ask.title.c_str(), nullptr, ask.folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open",
        "_Cancel");
    if (!ask.types.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, ask.filterName.c_str());
      for (const std::string& mime : ask.types) gtk_file_filter_add_mime_type(filter, mime.c_str());
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    struct Held {
      Host* host;
      std::function<void(const std::string&)> done;
    };
    // This must outlive the call, since the dialog answers later; the response handler takes it
    // over and frees it.
    auto* held = new Held{&host_, std::move(done)};
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                       std::unique_ptr<Held> h(static_cast<Held*>(data));
                       std::string path;
                       // On any other response the path stays empty, so the app hears "" for a
                       // cancelled choice.
                       if (response == GTK_RESPONSE_ACCEPT) {
                         char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
                         if (file) path = file;
                         g_free(file);
                       }
                       g_object_unref(dialog);
                       // Posting lets the app's callback run from the host's queue, after the
                       // dialog's signal handler has let go of the dialog.
                       h->host->Post([done = std::move(h->done), path] { done(path); });
                     }),
                     held);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  void SetClipboard(const std::string& text) override {
    if (state_ != State::Up) return;
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
  }

 private:
  Host& host_;
  State state_ = State::Unknown;
  std::string failure_;
};

// Null until the entry function has accepted a host; the free PumpUntil gives false until then.
GtkModule* instance = nullptr;

}  // namespace

bool PumpUntil(const std::function<bool()>& done, double wallSeconds) {
  return instance && instance->PumpUntil(done, wallSeconds);
}

}  // namespace quorin::engine::desktop

extern "C" __attribute__((visibility("default"))) quorin::engine::desktop::Module* quorin_desktop_module(
    int version, quorin::engine::desktop::Host* host) {
  using namespace quorin::engine::desktop;
  if (version != kApiVersion || !host) return nullptr;
  // Built at the first accepted call and bound to that call's host, which must outlive the module;
  // a later call gets the same object, and its own `host` is not used.
  static GtkModule module(*host);
  instance = &module;
  return &module;
}
