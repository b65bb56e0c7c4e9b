/*
 * Runs a real gnome-keyring-daemon as a child process, cut off from the desktop by its own
 * environment and temporary folder. Start feeds it a password through a pipe, points the app's
 * secret store at the given bus and polls until the store answers. The process id and folder are
 * kept as soon as they exist, so the destructor also cleans up after a Start that failed halfway.
 */
#include "testing/KeyringDaemon.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/storage/SecretStore.h"

extern char** environ;

namespace quorin::testing {

namespace fs = std::filesystem;

// The store is closed while the daemon still runs. Waiting for the child reaps it and makes sure
// it no longer writes into the folder being removed. The check on the process id matters: kill
// with -1 would signal every process the user may signal.
KeyringDaemon::~KeyringDaemon() {
  engine::SecretStore::Close();
  engine::AppConfig::Unset("secrets_bus_address");
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

bool KeyringDaemon::Start(const std::string& busAddress, std::string* error) {
  const char* bin = "/usr/bin/gnome-keyring-daemon";
  if (!fs::exists(bin)) {
    *error = "gnome-keyring-daemon is not installed (scripts/bootstrap installs the gnome-keyring package)";
    return false;
  }
  // mkdtemp replaces the X's in place, so it needs a writable string; the folder is remembered
  // only once it really exists.
  std::string tmpl = (fs::temp_directory_path() / "quorin-keyring-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    *error = "no folder for the keyring";
    return false;
  }
  dir_ = tmpl;
  std::error_code ec;
  for (const char* sub : {"data", "run", "config"}) fs::create_directories(fs::path(dir_) / sub, ec);
  // The daemon's environment: this bus and folders of its own, nothing of the test's desktop.
  std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + busAddress, "HOME=" + dir_,
                                  "XDG_DATA_HOME=" + dir_ + "/data", "XDG_RUNTIME_DIR=" + dir_ + "/run",
                                  "XDG_CONFIG_HOME=" + dir_ + "/config", "PATH=/usr/bin:/bin"};
  // These pointers refer into the strings of env, which therefore must stay unchanged until the
  // spawn; argv depends on args in the same way.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // In the foreground the daemon stays the spawned child, so the stored process id is the one to
  // stop. Unlocking makes it read the password from standard input.
  std::vector<std::string> args = {bin, "--foreground", "--unlock", "--components=secrets"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2];
  if (pipe(in) != 0) {
    *error = "no pipe for the keyring's password";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  // If the child kept its own copy of the write end, it would never see the end of its input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawn(&pid_, bin, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (rc != 0) {
    close(in[1]);
    // After a failed spawn the id is unspecified, and the destructor must not signal it.
    pid_ = -1;
    *error = "gnome-keyring-daemon did not start";
    return false;
  }
  // The new login keyring's password, read from standard input until its end.
  const char password[] = "quorin-test";
  // The array is 12 bytes with its terminating zero; 11 are sent, so the zero doesn't become part
  // of the password.
  const bool written = write(in[1], password, sizeof password - 1) == static_cast<ssize_t>(sizeof password - 1);
  // Closing the last write end is what tells the daemon that the password is complete.
  close(in[1]);
  if (!written) {
    *error = "gnome-keyring-daemon took no password";
    return false;
  }
  engine::AppConfig::Set("secrets_bus_address", busAddress);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // With 50 ms between tries this makes at most about 200 attempts in the 10 seconds.
  while (std::chrono::steady_clock::now() < deadline) {
    if (engine::SecretStore::Available()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the daemon is starting
  }
  *error = "gnome-keyring-daemon's secret service did not answer: " + engine::SecretStore::LastError();
  return false;
}

}  // namespace quorin::testing
