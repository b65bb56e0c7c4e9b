// The desktop keyring for one test: gnome-keyring's secret service on a private bus, with a
// login keyring of its own (in a temporary folder) created unlocked; stopped with the object.
// The app's keyring calls are pointed at the bus (setting "secrets_bus_address").
//
//   testing::PrivateBus bus;
//   testing::KeyringDaemon keyring;
//   std::string why;
//   if (!bus.Start(&why) || !keyring.Start(bus.Address(), &why)) GTEST_SKIP() << why;
//
// Main thread only.
#pragma once

#include <sys/types.h>

#include <string>

namespace quorin::testing {

class KeyringDaemon {
 public:
  KeyringDaemon() = default;
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;
  // Stops the daemon, forgets the bus setting and removes the keyring's folder.
  ~KeyringDaemon();
  // Starts gnome-keyring-daemon on the bus at `busAddress` and waits (10 s at most) until its
  // secret service answers; false with the reason otherwise.
  bool Start(const std::string& busAddress, std::string* error);
  // The folder that holds the keyring files.
  const std::string& Folder() const { return dir_; }

 private:
  pid_t pid_ = -1;
  std::string dir_;
};

}  // namespace quorin::testing
