#include "engine/desktop/DesktopPortal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>
#include <thread>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/plugins/bluez/BusThread.h"

extern char** environ;

namespace quorin::engine {

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kObject = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kOpenUri = "org.freedesktop.portal.OpenURI";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

const AppConfig::Setting& BusSetting() {
  static const AppConfig::Setting s{DesktopPortal::kBusSetting, "", 0,
                                    "D-Bus address of the desktop portal (empty: the session bus)"};
  return s;
}

using Filter = sdbus::Struct<std::string, std::vector<sdbus::Struct<uint32_t, std::string>>>;

// Starts xdg-open on `target` and reaps it on a thread of its own; false when it cannot start.
bool XdgOpen(const std::string& target) {
  pid_t pid = 0;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("[Desktop] xdg-open could not be started");
    return false;
  }
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Log::Warning("[Desktop] xdg-open reported a failure");
  }).detach();
  return true;
}

int FromHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

class DesktopPortal::Impl {
 public:
  Impl() {
    std::string address = BusSetting().Get();
    if (address.empty())
      if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS")) address = env;
    // No session bus: every call takes the fallback (BusThread("") would be the system bus).
    if (!address.empty()) bus_ = std::make_unique<bluez::BusThread>(address);
  }
  ~Impl() {
    *alive_ = false;
    if (bus_)
      bus_->Call([this] {
        requests_.clear();
        portal_.reset();
      });
    bus_.reset();
  }

  // ---- main thread ----
  void PickPicture(const std::string& title, PickCallback done) {
    if (!bus_) {
      done(Pick::NoPortal, "");
      return;
    }
    const uint64_t id = ++next_;
    auto finish = Finisher(std::move(done));
    bus_->Post([this, id, title, finish] {
      sdbus::IProxy* portal = Portal();
      if (!portal) return finish(Pick::NoPortal, "");
      const std::string token = "quorin" + std::to_string(id);
      std::string sender = bus_->Connection()->getUniqueName();
      if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
      for (char& c : sender)
        if (c == '.') c = '_';
      // The request's object is known before the call (its path is built from our name and
      // the token), so its answer cannot pass before we listen.
      const std::string path = std::string(kObject) + "/request/" + sender + "/" + token;
      Listen(path, finish);
      std::vector<sdbus::Struct<uint32_t, std::string>> types;
      for (const char* mime : {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"}) types.push_back({0u, mime});
      std::vector<Filter> filters{Filter{std::string("Pictures"), types}};
      std::map<std::string, sdbus::Variant> options{{"handle_token", sdbus::Variant(token)},
                                                    {"modal", sdbus::Variant(true)},
                                                    {"multiple", sdbus::Variant(false)},
                                                    {"filters", sdbus::Variant(filters)},
                                                    {"current_filter", sdbus::Variant(filters[0])}};
      try {
        portal->callMethodAsync("OpenFile")
            .onInterface(kFileChooser)
            .withArguments(std::string(), title, options)
            .uponReplyInvoke([this, path, finish](const sdbus::Error* e, sdbus::ObjectPath handle) {
              if (e) {
                Log::Warning("[Desktop] the file chooser portal failed: ", e->getName());
                requests_.erase(path);
                finish(Pick::NoPortal, "");
              } else if (handle != path) {
                // An older portal names its own request object.
                requests_.erase(path);
                Listen(handle, finish);
              }
            });
      } catch (const sdbus::Error&) {
        requests_.erase(path);
        finish(Pick::NoPortal, "");
      }
    });
  }

  void OpenUri(const std::string& uri) {
    if (!bus_) {
      XdgOpen(uri);
      return;
    }
    bus_->Post([this, uri] {
      std::map<std::string, sdbus::Variant> options;
      if (!Call("OpenURI", [&](sdbus::IProxy& p) {
            p.callMethodAsync("OpenURI").onInterface(kOpenUri).withArguments(std::string(), uri, options).uponReplyInvoke(
                [uri](const sdbus::Error* e, sdbus::ObjectPath) {
                  if (e) Fallback(uri, e->getName());
                });
          }))
        Fallback(uri, "no portal");
    });
  }

  void OpenLocal(const std::string& path, bool folder) {
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) {
      Log::Warning("[Desktop] nothing to open at the path given");
      return;
    }
    sdbus::UnixFd file(fd, sdbus::adopt_fd);
    if (!bus_) {
      XdgOpen(path);
      return;
    }
    bus_->Post([this, path, folder, file] {
      std::map<std::string, sdbus::Variant> options;
      const char* method = folder ? "OpenDirectory" : "OpenFile";
      if (!Call(method, [&](sdbus::IProxy& p) {
            p.callMethodAsync(method).onInterface(kOpenUri).withArguments(std::string(), file, options).uponReplyInvoke(
                [path](const sdbus::Error* e, sdbus::ObjectPath) {
                  if (e) Fallback(path, e->getName());
                });
          }))
        Fallback(path, "no portal");
    });
  }

 private:
  static void Fallback(const std::string& target, const std::string& why) {
    Log::Info("[Desktop] the portal cannot open it (", why, "): xdg-open");
    XdgOpen(target);
  }

  // The callback wrapped to run once on the main thread, and never after the client is gone.
  std::function<void(Pick, std::string)> Finisher(PickCallback done) {
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto cb = std::make_shared<PickCallback>(std::move(done));
    std::weak_ptr<bool> alive = alive_;
    return [once, cb, alive](Pick pick, std::string path) {
      if (once->exchange(true)) return;
      MainLoop::Post([cb, alive, pick, path] {
        if (!alive.expired()) (*cb)(pick, path);
      });
    };
  }

  // ---- bus thread ----
  sdbus::IProxy* Portal() {
    auto* c = bus_->Connection();
    if (!c) return nullptr;
    if (!portal_) {
      try {
        portal_ = sdbus::createProxy(*c, kService, kObject);
        portal_->finishRegistration();
      } catch (const sdbus::Error& e) {
        Log::Warning("[Desktop] no portal proxy: ", e.getName());
        return nullptr;
      }
    }
    return portal_.get();
  }

  bool Call(const char* what, const std::function<void(sdbus::IProxy&)>& call) {
    sdbus::IProxy* portal = Portal();
    if (!portal) return false;
    try {
      call(*portal);
      return true;
    } catch (const sdbus::Error& e) {
      Log::Warning("[Desktop] ", what, " failed: ", e.getName());
      return false;
    }
  }

  void Listen(const std::string& path, const std::function<void(Pick, std::string)>& finish) {
    try {
      auto proxy = sdbus::createProxy(*bus_->Connection(), kService, path);
      proxy->uponSignal("Response").onInterface(kRequest).call(
          [this, path, finish](uint32_t response, const std::map<std::string, sdbus::Variant>& results) {
            std::string file;
            if (response == 0) {
              auto it = results.find("uris");
              if (it != results.end()) {
                try {
                  auto uris = it->second.get<std::vector<std::string>>();
                  if (!uris.empty()) file = FilePathOf(uris.front());
                } catch (const sdbus::Error&) {
                }
              }
              if (file.empty()) Log::Warning("[Desktop] the file chooser chose nothing that is a local file");
            }
            finish(file.empty() ? Pick::Cancelled : Pick::Chosen, file);
            // The proxy cannot go from inside its own signal: later on this thread.
            bus_->Post([this, path] { requests_.erase(path); });
          });
      proxy->finishRegistration();
      requests_[path] = std::move(proxy);
    } catch (const sdbus::Error& e) {
      Log::Warning("[Desktop] cannot listen for the chooser's answer: ", e.getName());
    }
  }

  std::unique_ptr<bluez::BusThread> bus_;
  std::unique_ptr<sdbus::IProxy> portal_;                         // bus thread
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> requests_;  // bus thread
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  uint64_t next_ = 0;
};

namespace {
std::unique_ptr<DesktopPortal>& Instance() {
  static std::unique_ptr<DesktopPortal> p;
  return p;
}
}  // namespace

DesktopPortal::DesktopPortal() : impl_(std::make_unique<Impl>()) {}
DesktopPortal::~DesktopPortal() = default;

DesktopPortal& DesktopPortal::Get() {
  if (!Instance()) Instance().reset(new DesktopPortal());
  return *Instance();
}

void DesktopPortal::Shutdown() { Instance().reset(); }

void DesktopPortal::PickPicture(const std::string& title, PickCallback done) { impl_->PickPicture(title, std::move(done)); }
void DesktopPortal::OpenUri(const std::string& uri) { impl_->OpenUri(uri); }
void DesktopPortal::OpenLocal(const std::string& path, bool folder) { impl_->OpenLocal(path, folder); }

std::string DesktopPortal::FilePathOf(const std::string& uri) {
  if (uri.rfind("file://", 0) != 0) return "";
  std::string rest = uri.substr(7);
  // "file://host/path": only this machine's files ("" or "localhost").
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return "";
  std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return "";
  std::string out;
  for (size_t i = slash; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && FromHex(rest[i + 1]) >= 0 && FromHex(rest[i + 2]) >= 0) {
      char c = static_cast<char>(FromHex(rest[i + 1]) * 16 + FromHex(rest[i + 2]));
      if (c == '\0') return "";
      out += c;
      i += 2;
    } else {
      // A raw NUL would cut the path short where the file is opened.
      if (rest[i] == '\0') return "";
      out += rest[i];
    }
  }
  return out;
}

}  // namespace quorin::engine
