// A stand-in for avahi-daemon on a private D-Bus bus (testing::PrivateBus): owns
// "org.freedesktop.Avahi" and answers the server calls a browsing client makes (GetState,
// ServiceBrowserNew, ResolveService) for the services it is given, announcing each matching
// service as ItemNew on the new browser. Tests add services later, make a resolve fail, and
// give services TXT records without their fields.
//
//   testing::PrivateBus bus;  bus.Start(&why);
//   testing::FakeAvahi avahi(bus.Address(), {{"TRAINER 1", "127.0.0.1", port, {"services=0x1826", "serial=S1"}}});
//   ASSERT_TRUE(avahi.Start(&why));
//   ... the plug-in under test on bus.Address() ...
//   avahi.Browsers();      // how many browsers were made
//
// Any thread (the fake's work runs on its own bus thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::testing {

struct FakeAvahiService {
  std::string name, address;
  uint16_t port = 0;
  std::vector<std::string> txt;  // "key=value" entries
  bool failResolve = false;      // resolving it times out
  std::string type = "_quorin-trainer._tcp";
};

class FakeAvahi {
 public:
  FakeAvahi(std::string busAddress, std::vector<FakeAvahiService> services);
  ~FakeAvahi();
  FakeAvahi(const FakeAvahi&) = delete;
  FakeAvahi& operator=(const FakeAvahi&) = delete;

  // Connects, owns "org.freedesktop.Avahi" and exports the server; false with the reason.
  bool Start(std::string* error);
  // Adds a service; announced at once on every open browser of its type.
  void Announce(const FakeAvahiService& service);
  // Browsers made and not freed; browsers made in all; resolves asked.
  int OpenBrowsers() const;
  int Browsers() const;
  int Resolves() const;
  // The service types browsed, in order.
  std::vector<std::string> BrowsedTypes() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorin::testing
