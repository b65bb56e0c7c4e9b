// A desktop for one test process: a private X server, a private session bus with a fake
// portal on it (file chooser and link handler), and the person's user folders (Pictures,
// Videos, Documents) in a fresh temporary home named by user-dirs.dirs. The environment
// (DISPLAY, DBUS_SESSION_BUS_ADDRESS) and the portal's bus setting point at them until the
// session goes. GTK stays on the display it first opened: a process opens one session.
//
//   testing::DesktopSession desk;
//   std::string why;
//   if (!desk.Start(&why)) GTEST_SKIP() << why;
//   desk.Portal().ChooseNext("/tmp/avatar.png");
//   desk.Pictures();   // "/tmp/quorin-desk-…/Pictures"
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "testing/FakePortal.h"
#include "testing/PrivateBus.h"
#include "testing/XvfbServer.h"

namespace quorin::testing {

class DesktopSession {
 public:
  DesktopSession() = default;
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;
  // Restores the environment and the setting and removes the folders; the servers stop.
  ~DesktopSession();
  // Starts the X server (1280x800), the bus and the fake portal and makes the folders; false
  // with the reason when Xvfb or dbus-daemon is missing.
  bool Start(std::string* error);
  FakePortal& Portal() { return *portal_; }
  // Forgets what the portal saw and empties the person's folders, so that the next test of the
  // process meets the session as it started.
  void Forget();
  // Leaves the session's environment and setting (they are as before Start again; the servers
  // run on), and enters them again (Start enters once); Enter is false with the reason when the
  // folders' names cannot be written.
  void Leave();
  bool Enter(std::string* error = nullptr);
  // The X server's display (":N").
  const std::string& DisplayName() const { return display_; }
  const std::string& Pictures() const { return pictures_; }
  const std::string& Home() const { return home_; }
  const std::string& BusAddress() const { return bus_.Address(); }

 private:
  XvfbServer x_;
  PrivateBus bus_;
  std::unique_ptr<FakePortal> portal_;
  std::string display_, home_, pictures_, userDirs_;
  std::string oldDisplay_, oldBus_;
  bool hadDisplay_ = false, hadBus_ = false, started_ = false, entered_ = false;
};

}  // namespace quorin::testing
