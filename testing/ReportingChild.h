// A helper program a test starts that reports one line once it is ready (a display number, a
// bus address) on a pipe whose descriptor it is told on its command line; stopped with the
// object. The private X server and the private D-Bus bus start this way.
//
//   testing::ReportingChild child;
//   std::string line, why;
//   if (!child.Start("/usr/bin/Xvfb", {"-displayfd", "{fd}"}, "Xvfb", "display number", &line, &why))
//     GTEST_SKIP() << why;
//
// Main thread only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quorin::testing {

class ReportingChild {
 public:
  ReportingChild() = default;
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;
  // Stops the child (SIGTERM) and waits for it.
  ~ReportingChild();
  // Starts `bin` with `args` (the text "{fd}" in an argument becomes the pipe's descriptor); the
  // child's standard streams go to /dev/null, so it holds none of the test's. On success `line`
  // is the first line it writes to the pipe within 10 s, without its end of line. On failure
  // `error` says "<what> did not start" or "<what> gave no <report>".
  bool Start(const std::string& bin, std::vector<std::string> args, const std::string& what,
             const std::string& report, std::string* line, std::string* error);
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace quorin::testing
