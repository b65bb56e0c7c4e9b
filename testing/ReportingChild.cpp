/*
 * Spawns a program that inherits the write end of a pipe and waits on the read end for its first
 * line. The pid stays set even when no line comes, so the destructor still stops and reaps such a
 * child.
 */
#include "testing/ReportingChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace quorin::testing {

ReportingChild::~ReportingChild() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool ReportingChild::Start(const std::string& bin, std::vector<std::string> args, const std::string& what,
                           const std::string& report, std::string* line, std::string* error) {
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "no pipe for " + what + "'s " + report;
    return false;
  }
  // With fds {5, 6}, "--print-address={fd}" becomes "--print-address=6".
  std::string fd = std::to_string(fds[1]);
  for (auto& a : args)
    for (size_t at = a.find("{fd}"); at != std::string::npos; at = a.find("{fd}", at)) a.replace(at, 4, fd);
  args.insert(args.begin(), bin);
  // argv points into the strings of args, so args must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // A reader of the test's output waits for its end: the child keeps none of it open.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, read would not see end of file after the child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    // A failed spawn may leave any value in the pid; -1 keeps the destructor from signalling it.
    pid_ = -1;
    *error = what + " did not start";
    return false;
  }
  // The child writes its line once it accepts clients.
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && text.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits in steps of 100 ms, so the deadline is checked even when nothing arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  // Without a newline find gives npos and the whole text is kept.
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) {
    *error = what + " gave no " + report;
    return false;
  }
  *line = text;
  return true;
}

}  // namespace quorin::testing
