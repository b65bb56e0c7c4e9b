#include "testing/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

extern char** environ;

namespace quorin::testing {

PrivateBus::~PrivateBus() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool PrivateBus::Start(std::string* error) {
  if (pid_ > 0) return true;  // already running
  const char* bin = "/usr/bin/dbus-daemon";
  if (!std::filesystem::exists(bin)) {
    *error = "dbus-daemon is not installed (scripts/bootstrap installs the dbus-daemon package)";
    return false;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorin-bus-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    *error = "no folder for the bus";
    return false;
  }
  dir_ = tmpl;
  std::string config = dir_ + "/bus.conf";
  {
    std::ofstream c(config);
    c << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:path=" << dir_ << "/bus</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "no pipe for the bus address";
    return false;
  }
  std::vector<std::string> args = {bin, "--config-file=" + config, "--nofork", "--nosyslog",
                                    "--print-address=" + std::to_string(fds[1])};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // The daemon keeps none of the test's output streams open (a reader waits for their end).
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawn(&pid_, bin, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    pid_ = -1;
    *error = "dbus-daemon did not start";
    return false;
  }
  // The daemon writes its address once it accepts clients.
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && text.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  size_t nl = text.find('\n');
  if (nl == std::string::npos || nl == 0) {
    *error = "dbus-daemon gave no address";
    return false;
  }
  address_ = text.substr(0, nl);
  return true;
}

}  // namespace quorin::testing
