#include "engine/desktop/DesktopSystem.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/desktop/DesktopPortal.h"
#include "engine/desktop/GtkMain.h"
#include "engine/desktop/XdgUserDirs.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {
namespace {

std::string Text(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return "";
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  return "";
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// What the share sheet answers: {"result": "shared" or "cancelled", "target": where it went}.
std::string ShareAnswer(const std::string& result, const std::string& target) {
  return nlohmann::json{{"result", result}, {"target", target}}.dump();
}

class SystemPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name == "getLaunchIntent" || name == "installedPackages") return "";
    if (name == "startActivity") {
      Log::Info("[System] a desktop launches no phone app");
      return "";
    }
    if (name == "openUrl") {
      const std::string url = Text(args, 0);
      if (!DesktopSystem::WebAddress(url)) {
        // Only web addresses reach the desktop's handler: a "file:" or "javascript:" link from
        // a page or a server opens nothing.
        Log::Warning("[System] refused to open an address that is not http or https (", Lower(url.substr(0, url.find(':'))).substr(0, 16), ")");
        return "";
      }
      // openUrl(url[, object, method]): where the desktop has no program for the address,
      // it is sent back to the caller's scene object and method.
      const std::string object = Text(args, 1), method = Text(args, 2);
      DesktopPortal::Get().OpenUri(url, object.empty() ? std::function<void()>() : [url, object, method] {
        SendMessageToObject(object, method, url);
      });
      return "";
    }
    if (name == "openFolder") {
      std::error_code ec;
      const std::string path = Text(args, 0);
      if (!std::filesystem::is_directory(path, ec)) {
        Log::Warning("[System] not a folder, not opened");
        return "";
      }
      DesktopPortal::Get().OpenLocal(path, true);
      return "";
    }
    if (name == "shareFile") return Share(Text(args, 0));
    if (name == "shareText" || name == "copyText") {
      // A desktop shares a text as it copies one: on its clipboard.
      const std::string text = Text(args, 0);
      Clipboard::SetText(text);
      if (desktop::Module* gtk = GtkMain::Gtk()) gtk->SetClipboard(text);
      return "";
    }
    Log::Warning("[System] unknown method " + name);
    return "";
  }

 private:
  // Saves the file in the person's folder for its kind and offers it to open; answers as the
  // share sheet does.
  static std::string Share(const std::string& source) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (source.empty() || !fs::is_regular_file(source, ec)) {
      Log::Warning("[System] nothing to share at the path given");
      return ShareAnswer("cancelled", "");
    }
    const std::string file = fs::path(source).filename().string();
    const std::string folder = DesktopSystem::FolderFor(file);
    fs::create_directories(folder, ec);
    const std::string target = XdgUserDirs::FreePath(folder, file);
    if (!fs::copy_file(source, target, ec)) {
      Log::Warning("[System] the shared file could not be saved in ", folder, ": ", ec.message());
      return ShareAnswer("cancelled", "");
    }
    Log::Info("[System] shared file saved as ", target);
    DesktopPortal::Get().OpenLocal(target, false);
    return ShareAnswer("shared", target);
  }
};

}  // namespace

void DesktopSystem::Install() {
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<SystemPlugin>(); });
}

void DesktopSystem::Uninstall() { PluginRegistry::Unregister(kClassName); }

bool DesktopSystem::WebAddress(const std::string& url) {
  std::string lower;
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
    lower.push_back(static_cast<char>(std::tolower(u)));
  }
  size_t host = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
  return host > 0 && host < lower.size() && lower[host] != '/' && lower[host] != '?' && lower[host] != '#';
}

std::string DesktopSystem::FolderFor(const std::string& file) {
  const std::string ext = Lower(std::filesystem::path(file).extension().string());
  for (const char* e : {".png", ".jpg", ".jpeg", ".webp", ".gif", ".bmp"})
    if (ext == e) return XdgUserDirs::Pictures();
  for (const char* e : {".mp4", ".mov", ".webm", ".mkv"})
    if (ext == e) return XdgUserDirs::Videos();
  return XdgUserDirs::Folder("XDG_DOCUMENTS_DIR", "Documents");
}

}  // namespace quorin::engine
