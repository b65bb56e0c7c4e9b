/*
 * Brings up the X server, the session bus and the fake portal in that order, then makes a
 * temporary home and enters the session. Entering writes user-dirs.dirs, saves the old environment
 * and points the process at the private servers; leaving undoes the redirection while the servers
 * run on. The flags started_ and entered_ guard both directions, so repeated calls do nothing.
 */
#include "testing/DesktopSession.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/AppConfig.h"

namespace quorin::testing {

namespace fs = std::filesystem;

bool DesktopSession::Start(std::string* error) {
  if (!x_.Start("1280x800x24", &display_, error)) return false;
  if (!bus_.Start(error)) return false;
  portal_ = std::make_unique<FakePortal>(bus_.Address());
  if (!portal_->Start(error)) return false;
  std::error_code ec;
  // mkdtemp fills in the six X characters in place, so the string must be writable and holds the
  // real path afterwards.
  std::string pattern = (fs::temp_directory_path(ec) / "quorin-desk-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    *error = "no temporary folder for the desktop's home";
    return false;
  }
  home_ = pattern;
  pictures_ = (fs::path(home_) / "Pictures").string();
  started_ = true;
  return Enter(error);
}

bool DesktopSession::Enter(std::string* error) {
  // Answers false before a successful start and true when already entered.
  if (!started_ || entered_) return started_;
  // The person's folders as the desktop names them (the config folder is the process's own).
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path configDir = config && *config ? fs::path(config) : fs::path(home_) / ".config";
  std::error_code ec;
  fs::create_directories(configDir, ec);
  userDirs_ = (configDir / "user-dirs.dirs").string();
  std::ofstream dirs(userDirs_, std::ios::trunc);
  dirs << "XDG_PICTURES_DIR=\"" << pictures_ << "\"\n"
       << "XDG_VIDEOS_DIR=\"" << home_ << "/Videos\"\n"
       << "XDG_DOCUMENTS_DIR=\"" << home_ << "/Documents\"\n";
  if (!dirs.good()) {
    if (error) *error = "cannot write " + userDirs_;
    return false;
  }
  // Whether a variable existed is kept apart from its value, so that Leave can unset one that was
  // absent instead of leaving it empty.
  hadDisplay_ = hadBus_ = false;
  if (const char* d = std::getenv("DISPLAY")) hadDisplay_ = true, oldDisplay_ = d;
  if (const char* b = std::getenv("DBUS_SESSION_BUS_ADDRESS")) hadBus_ = true, oldBus_ = b;
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str(), 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus on the private one
  engine::AppConfig::Set("portal_bus_address", bus_.Address());
  entered_ = true;
  return true;
}

void DesktopSession::Leave() {
  if (!entered_) return;
  engine::AppConfig::Set("portal_bus_address", "");
  if (hadDisplay_) ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
  else ::unsetenv("DISPLAY");
  if (hadBus_) ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus_.c_str(), 1);
  else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  std::error_code ec;
  fs::remove(userDirs_, ec);
  entered_ = false;
}

void DesktopSession::Forget() {
  if (!started_) return;
  portal_->Forget();
  std::error_code ec;
  // The .config folder stays because user-dirs.dirs may live in it and the session is still using
  // that file.
  for (const auto& entry : fs::directory_iterator(home_, ec))
    if (entry.path().filename() != ".config") fs::remove_all(entry.path(), ec);
}

DesktopSession::~DesktopSession() {
  if (!started_) return;
  Leave();
  std::error_code ec;
  fs::remove_all(home_, ec);
}

}  // namespace quorin::testing
