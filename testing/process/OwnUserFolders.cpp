// Linked into every test binary and the benchmarks: the process gets a home, user data, cache,
// config, state and runtime folders of its own under the temporary folder, so that a test which
// reaches the default folders (no TempDataDir, a run without --data-dir, the record folder) or a
// library that writes beside them (GLib, fontconfig, the GL driver's cache) never reads or
// writes the user's real ones, nor those of another test running at the same time. Removed
// again at exit. Its session bus is none (an address where nothing listens): no test reaches
// the user's desktop keyring, and no library starts a bus of its own for the test's display
// (GLib's X11 autolaunch writes ~/.dbus when no address is named); a test that wants one starts
// its own.
// Its desktop speaks English (LANG=C.UTF-8, no LC_ALL or LC_MESSAGES), so a first start picks
// the same language on every machine; a test of another language sets its own.
// A test binary started by a test (a death test's child) shares its parent's folders.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class OwnUserFolders {
 public:
  OwnUserFolders() {
    if (const char* parent = std::getenv(kMarker); parent && *parent) return;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "quorin-user-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "[Test] cannot create the process's own user folders\n");
      std::abort();
    }
    root_ = pattern;
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                            "XDG_RUNTIME_DIR"}) {
      std::string folder = (fs::path(root_) / var).string();
      fs::create_directories(folder, ec);
      ::setenv(var, folder.c_str(), 1);
    }
    fs::permissions(fs::path(root_) / "XDG_RUNTIME_DIR", fs::perms::owner_all, ec);
    const std::string noBus = "unix:path=" + (fs::path(root_) / "no-session-bus").string();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", noBus.c_str(), 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv(kMarker, root_.c_str(), 1);
    owner_ = ::getpid();
  }
  ~OwnUserFolders() {
    // Only the process that made them: a forked child leaving must not take them from its parent.
    if (root_.empty() || ::getpid() != owner_) return;
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  OwnUserFolders(const OwnUserFolders&) = delete;
  OwnUserFolders& operator=(const OwnUserFolders&) = delete;

 private:
  static constexpr const char* kMarker = "QUORIN_TEST_USER_FOLDERS";
  std::string root_;
  pid_t owner_ = 0;
};

const OwnUserFolders ownUserFolders;

}  // namespace
