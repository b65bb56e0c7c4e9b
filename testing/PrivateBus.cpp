/*
 * Writes a bus configuration into a new temporary folder, runs dbus-daemon on it through
 * ReportingChild and keeps the address that the daemon prints. The child and the folder end
 * together with the object, the child first because its socket lies in the folder.
 */
#include "testing/PrivateBus.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace quorin::testing {

PrivateBus::~PrivateBus() {
  child_.reset();  // the bus stops before its folder goes
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool PrivateBus::Start(std::string* error) {
  if (child_ && child_->Running()) return true;  // already running
  const char* bin = "/usr/bin/dbus-daemon";
  if (!std::filesystem::exists(bin)) {
    *error = "dbus-daemon is not installed (scripts/bootstrap installs the dbus-daemon package)";
    return false;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorin-bus-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so tmpl holds the real folder name afterwards.
  if (!mkdtemp(tmpl.data())) {
    *error = "no folder for the bus";
    return false;
  }
  dir_ = tmpl;
  std::string config = dir_ + "/bus.conf";
  {
    // The inner scope closes the stream, so the whole configuration is on disk before the daemon
    // reads it.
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
  child_ = std::make_unique<ReportingChild>();
  std::string address;
  // --nofork keeps the daemon in the spawned process, so the pid that ReportingChild signals and
  // reaps is the daemon's own.
  if (!child_->Start(bin, {"--config-file=" + config, "--nofork", "--nosyslog", "--print-address={fd}"},
                     "dbus-daemon", "address", &address, error)) {
    child_.reset();
    return false;
  }
  address_ = address;
  return true;
}

}  // namespace quorin::testing
