#include "engine/desktop/DesktopGallery.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/desktop/DesktopPortal.h"
#include "engine/desktop/GtkMain.h"
#include "engine/desktop/XdgUserDirs.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {
namespace {

int opened = 0;

std::string Text(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return "";
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  if (auto* n = std::get_if<int64_t>(&args[i])) return std::to_string(*n);
  return "";
}

struct Answer {
  std::string object, method;
  void Send(const std::string& path) const { SendMessageToObject(object, method, path); }
};

// GTK's chooser where no portal answers (it shows GTK's own dialog on such a desktop).
void GtkChooser(const std::string& title, Answer answer) {
  if (!GtkMain::Started()) {
    Log::Warning("[Gallery] no file chooser on this desktop (no portal, no display)");
    answer.Send("");
    return;
  }
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Pictures");
  for (const char* mime : {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"}) gtk_file_filter_add_mime_type(filter, mime);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  auto* held = new Answer(std::move(answer));
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<Answer> a(static_cast<Answer*>(data));
                     std::string path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
                       if (file) path = file;
                       g_free(file);
                     }
                     g_object_unref(dialog);
                     a->Send(path);
                   }),
                   held);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

class GalleryPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name == "hasPermission" || name == "requestPermission") return "true";
    if (name == "pickImage" || name == "takePhoto") {
      // pickImage(object, method, mimeType) / takePhoto(object, method, maxSize): a desktop
      // takes its photos with other programs, so both choose a picture file.
      Answer answer{Text(args, 0), Text(args, 1)};
      ++opened;
      const std::string title = name == "takePhoto" ? "Choose a photo" : "Choose a picture";
      DesktopPortal::Get().PickPicture(title, [answer, title](DesktopPortal::Pick pick, const std::string& path) {
        if (pick == DesktopPortal::Pick::NoPortal) GtkChooser(title, answer);
        else answer.Send(pick == DesktopPortal::Pick::Chosen ? path : "");
      });
      return "";
    }
    if (name == "saveVideo") {
      // saveVideo(file, album, name): copied into Videos/<album>/; answers the saved path.
      std::string src = Text(args, 0), album = Text(args, 1), file = Text(args, 2);
      std::error_code ec;
      if (src.empty() || !std::filesystem::is_regular_file(src, ec) || !XdgUserDirs::PlainName(album) || !XdgUserDirs::PlainName(file))
        return "";
      auto dir = std::filesystem::path(XdgUserDirs::Videos()) / album;
      std::filesystem::create_directories(dir, ec);
      std::string dest = XdgUserDirs::FreePath(dir.string(), file);
      if (!std::filesystem::copy_file(src, dest, ec)) return "";
      return dest;
    }
    Log::Warning("[Gallery] unknown method " + name);
    return "";
  }
};

}  // namespace

void DesktopGallery::Install() {
  opened = 0;
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<GalleryPlugin>(); });
}

void DesktopGallery::Uninstall() { PluginRegistry::Unregister(kClassName); }

int DesktopGallery::PicksOpened() { return opened; }

}  // namespace quorin::engine
