// The command line of the headless app: its options read into the scripted ride's options, the
// local services started, the script run and its summary printed. `quorin`'s main is this call;
// tests run it with an argument list of their own and look at the ride through the hooks.
//
//   int rc = AppCommandLine::Run(argc, argv, std::cout, std::cerr);
//
// Main thread only.
#pragma once

#include <functional>
#include <ostream>

#include "app/RideScript.h"

namespace quorin::app {

class LocalServices;

// What a caller may add to the run (tests): a change of the parsed options before the ride and
// a look at the services and the result before the services stop (`closed` for the person's
// run, once the window closed).
struct CommandLineHooks {
  std::function<void(RideScriptOptions&)> adjust;
  std::function<void(LocalServices&, const RideResult&)> finished;
  std::function<void(LocalServices&)> closed;
};

namespace AppCommandLine {
// The usage text (options and script actions).
void Usage(std::ostream& out);
// Runs the app as `argv` asks: 0 a finished script, 1 a step that could not be done (named in
// the summary), 2 a bad command line or a display that could not start.
int Run(int argc, char** argv, std::ostream& out, std::ostream& err,
        const CommandLineHooks& hooks = {});
}  // namespace AppCommandLine

}  // namespace quorin::app
