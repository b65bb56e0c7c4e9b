/*
 * Starts Xvfb with -displayfd, which makes the server pick a free display number and report it,
 * and turns that number into a display name: "99" becomes ":99".
 */
#include "testing/XvfbServer.h"

#include <filesystem>

namespace quorin::testing {

bool XvfbServer::Start(const std::string& screen, std::string* display, std::string* error) {
  const char* bin = "/usr/bin/Xvfb";
  if (!std::filesystem::exists(bin)) {
    *error = "Xvfb is not installed (scripts/bootstrap installs the xvfb package)";
    return false;
  }
  std::string number;
  if (!child_.Start(bin, {"-displayfd", "{fd}", "-screen", "0", screen, "-nolisten", "tcp"}, "Xvfb",
                    "display number", &number, error))
    return false;
  *display = ":" + number;
  return true;
}

}  // namespace quorin::testing
