#include "engine/desktop/DesktopGallery.h"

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

// What the chooser asks for, from the caller's MIME type: "inode/directory" a folder, a picture
// type (or a photo) one picture, "*/*" or nothing any file, any other type files of that type.
desktop::FileAsk AskFor(const std::string& mime, bool photo) {
  desktop::FileAsk ask;
  if (mime == "inode/directory") {
    ask.title = "Choose a folder";
    ask.folder = true;
  } else if (photo || mime.rfind("image/", 0) == 0) {
    ask.title = photo ? "Choose a photo" : "Choose a picture";
    ask.filterName = "Pictures";
    ask.types = {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"};
  } else {
    ask.title = "Choose a file";
    if (!mime.empty() && mime != "*/*" && mime != "*") {
      ask.filterName = mime;
      ask.types = {mime};
    }
  }
  return ask;
}

// GTK's chooser where no portal answers (it shows GTK's own dialog on such a desktop).
void GtkChooser(const desktop::FileAsk& ask, Answer answer) {
  desktop::Module* gtk = GtkMain::Started() ? GtkMain::Gtk() : nullptr;
  if (!gtk) {
    Log::Warning("[Gallery] no file chooser on this desktop (no portal, no display)");
    answer.Send("");
    return;
  }
  gtk->ChooseFile(ask, [answer](const std::string& path) { answer.Send(path); });
}

class GalleryPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name == "hasPermission" || name == "requestPermission") return "true";
    if (name == "pickImage" || name == "takePhoto") {
      // pickImage(object, method, mimeType) / takePhoto(object, method, maxSize): a desktop
      // takes its photos with other programs, so a photo is a picture file.
      Answer answer{Text(args, 0), Text(args, 1)};
      ++opened;
      const desktop::FileAsk ask = AskFor(name == "pickImage" ? Text(args, 2) : "", name == "takePhoto");
      DesktopPortal::Get().Choose(ask, [answer, ask](DesktopPortal::Pick pick, const std::string& path) {
        if (pick == DesktopPortal::Pick::NoPortal) GtkChooser(ask, answer);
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
