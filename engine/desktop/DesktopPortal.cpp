/*
 * Asks the desktop portal over D-Bus to choose a file or open something, and falls back when it
 * cannot. Public calls start on the main thread and post their work to the bus thread, which alone
 * touches the proxies and the request counter, so these need no lock. A call's reply only names a
 * request object; the outcome comes later as that object's Response signal. Callbacks for the
 * caller are posted back to the main loop. Opening falls back to a separate program, while
 * choosing reports NoPortal and leaves the fallback to the caller.
 */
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

// Read when the client is built, so a changed address takes effect only after Shutdown and the
// next Get.
const AppConfig::Setting& BusSetting() {
  static const AppConfig::Setting s{DesktopPortal::kBusSetting, "", 0,
                                    "D-Bus address of the desktop portal (empty: the session bus)"};
  return s;
}

const AppConfig::Setting& OpenerSetting() {
  static const AppConfig::Setting s{DesktopPortal::kOpenerSetting, "xdg-open", 0,
                                    "program that opens an address or a file where the desktop portal cannot"};
  return s;
}

using Filter = sdbus::Struct<std::string, std::vector<sdbus::Struct<uint32_t, std::string>>>;
using Results = std::map<std::string, sdbus::Variant>;
using Options = std::map<std::string, sdbus::Variant>;
using Reply = std::function<void(const sdbus::Error* error, sdbus::ObjectPath handle)>;

// Starts the link opener on `target` and reaps it on a thread of its own; `failed` runs (on
// that thread, or here when it cannot start) when it did not open it.
void Opener(const std::string& target, const std::function<void()>& failed) {
  pid_t pid = 0;
  std::string program = OpenerSetting().Get();
  // The target is one argument and no shell is involved, so spaces and quotes in it arrive
  // unchanged. The child gets this process's environment, and with it the display and session
  // variables.
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  if (program.empty() || posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("[Desktop] the link opener (", program, ") could not be started");
    if (failed) failed();
    return;
  }
  // waitpid blocks until the program ends, hence the separate thread; without the wait each child
  // would stay a zombie. It captures copies only, because it may outlive the caller.
  std::thread([pid, program, failed] {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only a normal exit with status 0 counts as opened; a program ended by a signal counts as
    // failed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    Log::Warning("[Desktop] the link opener (", program, ") could not open it");
    if (failed) failed();
  }).detach();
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
    // The proxies use the bus thread's connection and belong to that thread, so they are dropped
    // there, before the thread itself goes.
    if (bus_)
      bus_->Call([this] {
        requests_.clear();
        portal_.reset();
      });
    bus_.reset();
  }

  // ---- main thread ----
  void Choose(const desktop::FileAsk& ask, PickCallback done) {
    // Without a bus, `done` runs before Choose returns; on the other paths it comes later through
    // the main loop.
    if (!bus_) {
      done(Pick::NoPortal, "");
      return;
    }
    // The answer and the failure handler both hold this one wrapper, so whichever comes first
    // decides the result.
    auto finish = Finisher(std::move(done));
    bus_->Post([this, ask, finish] {
      std::vector<sdbus::Struct<uint32_t, std::string>> types;
      // In a portal filter, kind 1 marks a MIME type and kind 0 a glob pattern.
      for (const std::string& mime : ask.types) types.push_back({1u, mime});
      Options options{{"modal", sdbus::Variant(true)}, {"multiple", sdbus::Variant(false)}};
      if (ask.folder) options["directory"] = sdbus::Variant(true);
      // With no types, as for a folder or any file, no filter is sent at all.
      if (!types.empty()) {
        std::vector<Filter> filters{Filter{ask.filterName, types}};
        options["filters"] = sdbus::Variant(filters);
        options["current_filter"] = sdbus::Variant(filters[0]);
      }
      Request(
          "OpenFile", options,
          [ask](sdbus::IProxy& p, const Options& o, Reply r) {
            // The empty first argument means no parent window. The call is asynchronous, so the
            // bus thread stays free for other requests while the chooser is open.
            p.callMethodAsync("OpenFile").onInterface(kFileChooser).withArguments(std::string(), ask.title, o).uponReplyInvoke(
                [r](const sdbus::Error* e, sdbus::ObjectPath h) { r(e, std::move(h)); });
          },
          [finish](uint32_t response, const Results& results) {
            // 2: the chooser ended otherwise than by the person (the caller may use its own).
            if (response == 2) return finish(Pick::NoPortal, "");
            std::string file;
            // 0 means the person chose something. Results that are missing, of another type or not
            // a local file leave `file` empty and end as Cancelled, as response 1 does.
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
          },
          [finish] { finish(Pick::NoPortal, ""); });
    });
  }

  void OpenUri(const std::string& uri, std::function<void()> notOpened) {
    // Wrapped because the link opener may report its failure on its own thread. `notOpened` runs
    // only when the opener fails too, not when the person dismisses the portal's dialog.
    auto failed = OnMain(std::move(notOpened));
    if (!bus_) {
      Opener(uri, failed);
      return;
    }
    bus_->Post([this, uri, failed] {
      auto fallback = [uri, failed](const std::string& why) {
        Log::Info("[Desktop] the portal cannot open it (", why, "): the link opener");
        Opener(uri, failed);
      };
      Request(
          "OpenURI", {},
          [uri](sdbus::IProxy& p, const Options& o, Reply r) {
            p.callMethodAsync("OpenURI").onInterface(kOpenUri).withArguments(std::string(), uri, o).uponReplyInvoke(
                [r](const sdbus::Error* e, sdbus::ObjectPath h) { r(e, std::move(h)); });
          },
          // 1: the person dismissed the portal's choice of program; 2: it had none to offer.
          [fallback](uint32_t response, const Results&) {
            if (response == 2) fallback("no program for it");
          },
          [fallback] { fallback("no portal"); });
    });
  }

  void OpenLocal(const std::string& path, bool folder) {
    // O_PATH gives a handle that names the file without opening it for reading, which is enough to
    // pass on. O_DIRECTORY makes the open fail when a folder was asked for and the path is
    // something else.
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) {
      Log::Warning("[Desktop] nothing to open at the path given");
      return;
    }
    // Takes over the descriptor and closes it when done. Copies of the UnixFd hold duplicates, so
    // the lambdas below keep the file open until the message is sent.
    sdbus::UnixFd file(fd, sdbus::adopt_fd);
    if (!bus_) {
      Opener(path, {});
      return;
    }
    bus_->Post([this, path, folder, file] {
      const char* method = folder ? "OpenDirectory" : "OpenFile";
      auto fallback = [path](const std::string& why) {
        Log::Info("[Desktop] the portal cannot open it (", why, "): the link opener");
        Opener(path, {});
      };
      Request(
          method, {},
          [method, file](sdbus::IProxy& p, const Options& o, Reply r) {
            p.callMethodAsync(method).onInterface(kOpenUri).withArguments(std::string(), file, o).uponReplyInvoke(
                [r](const sdbus::Error* e, sdbus::ObjectPath h) { r(e, std::move(h)); });
          },
          [fallback](uint32_t response, const Results&) {
            if (response == 2) fallback("no program for it");
          },
          [fallback] { fallback("no portal"); });
    });
  }

 private:
  using Answer = std::function<void(uint32_t response, const Results& results)>;
  // Makes the call with `options`, its reply to `reply`.
  using Send = std::function<void(sdbus::IProxy&, const Options& options, Reply reply)>;

  // The callback wrapped to run once on the main thread, and never after the client is gone.
  std::function<void(Pick, std::string)> Finisher(PickCallback done) {
    // The flag is shared by all copies of the returned function; exchange lets exactly one call
    // through, even from two threads at once.
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto cb = std::make_shared<PickCallback>(std::move(done));
    // Only the client holds the strong reference, so this one expires with it, and a result still
    // waiting in the main loop is then dropped.
    std::weak_ptr<bool> alive = alive_;
    return [once, cb, alive](Pick pick, std::string path) {
      if (once->exchange(true)) return;
      MainLoop::Post([cb, alive, pick, path] {
        if (!alive.expired()) (*cb)(pick, path);
      });
    };
  }

  // `fn` to run once on the main thread from any thread, never after the client is gone; an
  // empty function for none.
  std::function<void()> OnMain(std::function<void()> fn) {
    if (!fn) return {};
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto cb = std::make_shared<std::function<void()>>(std::move(fn));
    std::weak_ptr<bool> alive = alive_;
    return [once, cb, alive] {
      if (once->exchange(true)) return;
      MainLoop::Post([cb, alive] {
        if (!alive.expired()) (*cb)();
      });
    };
  }

  // ---- bus thread ----
  sdbus::IProxy* Portal() {
    // Null when there is no connection, which Request turns into its `failed` path. The proxy is
    // made at first use and kept for later requests.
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

  // Calls `method` of the portal with a request token in `options` and hands its Response to
  // `answer`; `failed` runs when the call cannot be made or is refused.
  void Request(const char* method, Options options, const Send& send, Answer answer, const std::function<void()>& failed) {
    sdbus::IProxy* portal = Portal();
    if (!portal) {
      failed();
      return;
    }
    const std::string token = "quorin" + std::to_string(++next_);
    // The portal builds the path from the caller's unique name without the colon and with dots as
    // underscores. With the name ":1.42" and the first token, the path ends in
    // "/request/1_42/quorin1".
    std::string sender = bus_->Connection()->getUniqueName();
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
      if (c == '.') c = '_';
    // The request's object is known before the call (its path is built from our name and the
    // token), so its answer cannot pass before we listen.
    const std::string path = std::string(kObject) + "/request/" + sender + "/" + token;
    Listen(path, answer);
    options["handle_token"] = sdbus::Variant(token);
    try {
      send(*portal, options, [this, path, answer, failed, method](const sdbus::Error* e, sdbus::ObjectPath handle) {
        if (e) {
          Log::Warning("[Desktop] the portal's ", method, " failed: ", e->getName());
          // No Response will follow a refused call, so its listener is removed before the fallback
          // runs.
          requests_.erase(path);
          failed();
        } else if (handle != path) {
          // An older portal names its own request object.
          requests_.erase(path);
          Listen(handle, answer);
        }
      });
    } catch (const sdbus::Error& e) {
      Log::Warning("[Desktop] ", method, " failed: ", e.getName());
      requests_.erase(path);
      failed();
    }
  }

  // The map entry keeps the proxy, and with it the signal subscription, alive until the answer has
  // come; erasing the entry ends the listening.
  void Listen(const std::string& path, const Answer& answer) {
    try {
      auto proxy = sdbus::createProxy(*bus_->Connection(), kService, path);
      proxy->uponSignal("Response").onInterface(kRequest).call([this, path, answer](uint32_t response, const Results& results) {
        answer(response, results);
        // The proxy cannot go from inside its own signal: later on this thread.
        bus_->Post([this, path] { requests_.erase(path); });
      });
      proxy->finishRegistration();
      requests_[path] = std::move(proxy);
    } catch (const sdbus::Error& e) {
      Log::Warning("[Desktop] cannot listen for the portal's answer: ", e.getName());
    }
  }

  std::unique_ptr<bluez::BusThread> bus_;
  std::unique_ptr<sdbus::IProxy> portal_;                         // bus thread
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> requests_;  // bus thread
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Raised for each request, so that requests open at the same time have different paths and do
  // not get each other's answers.
  uint64_t next_ = 0;                                               // bus thread
};

namespace {
std::unique_ptr<DesktopPortal>& Instance() {
  static std::unique_ptr<DesktopPortal> p;
  return p;
}
}  // namespace

DesktopPortal::DesktopPortal() : impl_(std::make_unique<Impl>()) {}
DesktopPortal::~DesktopPortal() = default;

// Built at the first call; after Shutdown the next Get builds a new client with its own bus
// thread.
DesktopPortal& DesktopPortal::Get() {
  if (!Instance()) Instance().reset(new DesktopPortal());
  return *Instance();
}

void DesktopPortal::Shutdown() { Instance().reset(); }

void DesktopPortal::Choose(const desktop::FileAsk& ask, PickCallback done) { impl_->Choose(ask, std::move(done)); }
void DesktopPortal::OpenUri(const std::string& uri, std::function<void()> notOpened) { impl_->OpenUri(uri, std::move(notOpened)); }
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
    // Decodes only a full escape with two hex digits: "%41" is 4 * 16 + 1 = 65, the letter A. A
    // stray or cut-off "%" is kept as it stands.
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
