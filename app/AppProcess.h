// Test support: the `quorin` binary started as a rider starts it, its printed lines followed as
// they come, and, when a line asks for it, killed with SIGKILL a given time later.
//
//   AppProcess run({QUORIN_APP_BINARY, "--local-services", ...}, {"LD_PRELOAD=..."}, dir + "/log",
//                  [](const std::string& line) -> std::optional<int> {
//                    if (line.rfind("quit confirmed", 0) == 0) return 20;   // killed 20 ms later
//                    return std::nullopt;
//                  });
//   if (!run.killed) EXPECT_EQ(run.exitCode, 0) << run.out;
//
// Main thread of the test (or one thread per process).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace quorin::app {

struct AppProcess {
  bool killed = false;  // ended by the kill (not on its own first)
  int exitCode = -1;    // its exit code when it ended on its own (-1: by a signal)
  int signal = 0;       // the signal that ended it, if one did
  std::string out;      // what it printed

  // Runs `args` with the test's environment and `env` ("NAME=value", in place of the test's own
  // NAME) on top, its error stream into `logPath`; `onLine` sees each printed line and may ask
  // for the kill in so many ms.
  // A run that does not end within 60 s is killed and says so in `out`.
  AppProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& logPath,
             const std::function<std::optional<int>(const std::string& line)>& onLine) {
    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A variable given in `env` replaces the test's own of that name (the first of a name wins).
    auto given = [&env](const char* e) {
      for (const auto& g : env) {
        size_t eq = g.find('=');
        if (eq != std::string::npos && strncmp(e, g.c_str(), eq + 1) == 0) return true;
      }
      return false;
    };
    for (char** e = environ; *e; ++e)
      if (!given(*e)) envp.push_back(*e);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    if (rc != 0) {
      close(pipeFd[0]);
      out = "could not start " + args[0];
      return;
    }
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::seconds(60);
    std::optional<Clock::time_point> killAt;
    bool wantKill = false;
    std::string pending;
    for (;;) {
      auto now = Clock::now();
      if (now > limit) {
        out += "\n(no end within 60 s)";
        kill(pid, SIGKILL);
        break;
      }
      if (killAt && now >= *killAt) {
        wantKill = kill(pid, SIGKILL) == 0;
        break;
      }
      auto until = killAt ? *killAt : limit;
      int waitMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
      pollfd p{pipeFd[0], POLLIN, 0};
      if (poll(&p, 1, waitMs) <= 0) continue;
      char buf[4096];
      ssize_t n = read(pipeFd[0], buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
      pending.append(buf, static_cast<size_t>(n));
      for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        if (onLine && !killAt)
          if (auto ms = onLine(line)) killAt = Clock::now() + std::chrono::milliseconds(*ms);
      }
    }
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A kill that came after the app had ended on its own does not count as a kill.
    killed = wantKill && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
};

}  // namespace quorin::app
