// The platform plug-ins of a Linux desktop, installed together for a person's run in the
// window: the system services, the gallery and the permissions of a desktop, and the WebKit
// web view where a display is (else the simulated view stays). Scripted runs keep the
// simulated plug-ins.
//
//   std::string said;
//   engine::Desktop::Install(&said);   // "web pages in WebKitGTK; ..."
//
// Main thread only.
#pragma once

#include <string>

namespace quorin::engine {

class Desktop {
 public:
  // Installs the desktop's plug-ins; true when web pages show in the real web view. `said`
  // gets one line on what was installed and why.
  static bool Install(std::string* said);
  // Removes them again (the simulated ones are the app's to reinstall) and closes the portal.
  static void Uninstall();
};

}  // namespace quorin::engine
