// A private X server (Xvfb) for one test: started on a free display number, stopped with the
// object. Tests that need a real window system (X test events, window pixels) use it and skip
// with its reason when Xvfb is not installed.
//
//   testing::XvfbServer server;
//   std::string display, why;
//   if (!server.Start("1280x800x24", &display, &why)) GTEST_SKIP() << why;
//   setenv("DISPLAY", display.c_str(), 1);
//
// Main thread only.
#pragma once

#include <string>

#include "testing/ReportingChild.h"

namespace quorin::testing {

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // Starts Xvfb with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"); on success `display` is its
  // ":N"; false with the reason in `error` when it is not installed or gives no display in 10 s.
  bool Start(const std::string& screen, std::string* display, std::string* error);

 private:
  ReportingChild child_;  // stops the server and waits for it with the object
};

}  // namespace quorin::testing
