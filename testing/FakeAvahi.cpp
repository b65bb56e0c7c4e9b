/*
 * Answers a browsing client from a list of services held in memory. A new browser gets its own bus
 * object, and the matching services follow as ItemNew signals, closed by AllForNow; resolving
 * looks the service up in the same list. The lists and counters are read and changed on the bus
 * thread once the fake runs, so the public methods go through On or Call to reach them.
 */
#include "testing/FakeAvahi.h"

#include <map>
#include <sdbus-c++/sdbus-c++.h>
#include <tuple>

#include "testing/BusFake.h"

namespace quorin::testing {
namespace {

constexpr const char* kServer = "org.freedesktop.Avahi.Server";
constexpr const char* kBrowser = "org.freedesktop.Avahi.ServiceBrowser";

using Resolved = std::tuple<int32_t, int32_t, std::string, std::string, std::string, std::string, int32_t, std::string,
                            uint16_t, std::vector<std::vector<uint8_t>>, uint32_t>;

}  // namespace

class FakeAvahi::Impl {
 public:
  // One exported browser object and the service type it listens for; the map key is its object
  // path.
  struct Browser {
    std::string type;
    std::unique_ptr<sdbus::IObject> object;
  };

  Impl(std::string address, std::vector<FakeAvahiService> services) : bus_(std::move(address)), services_(std::move(services)) {}

  // The objects are destroyed on the bus thread while their connection is still open.
  ~Impl() {
    bus_.Stop([this] {
      browsers_.clear();
      server_.reset();
    });
  }

  bool Start(std::string* error) { return bus_.Start("org.freedesktop.Avahi", [this] { ExportServer(); }, error); }

  template <typename F>
  auto On(F f) const -> decltype(f()) {
    return bus_.On(f);
  }

  // The service joins the list as well as being signalled, so browsers made later find it too.
  void Announce(const FakeAvahiService& s) {
    bus_.Thread().Call([this, s] {
      services_.push_back(s);
      for (auto& [path, b] : browsers_)
        if (b.type == s.type) ItemNew(b, s);
    });
  }

  // ---- bus thread ----
  void ExportServer() {
    server_ = sdbus::createObject(*bus_.Thread().Connection(), "/");
    server_->registerMethod("GetState").onInterface(kServer).implementedAs([] { return int32_t{2}; });
    server_->registerMethod("GetVersionString").onInterface(kServer).implementedAs([] { return std::string("fake 1.0"); });
    server_->registerMethod("ServiceBrowserNew").onInterface(kServer).implementedAs(
        [this](int32_t, int32_t, const std::string& type, const std::string&, uint32_t) {
          // The counter only grows, so a path is not reused after Free: the first browser is
          // /Client1/ServiceBrowser1, the next ends in 2.
          std::string path = "/Client1/ServiceBrowser" + std::to_string(++browsersMade_);
          types_.push_back(type);
          auto& b = browsers_[path];
          b.type = type;
          b.object = sdbus::createObject(*bus_.Thread().Connection(), path);
          b.object->registerMethod("Free").onInterface(kBrowser).implementedAs([this, path] {
            // Erasing is posted because it destroys the browser's object, together with this
            // handler, which must not happen while the handler is still running.
            bus_.Thread().Post([this, path] { browsers_.erase(path); });
          });
          b.object->registerSignal("ItemNew").onInterface(kBrowser).withParameters<int32_t, int32_t, std::string, std::string, std::string, uint32_t>();
          b.object->registerSignal("AllForNow").onInterface(kBrowser);
          b.object->finishRegistration();
          // Announced once the client holds the browser's path, as the daemon does.
          bus_.Thread().Post([this, path] {
            // The browser is looked up again by path, since Free may have removed it before this
            // closure got its turn.
            auto it = browsers_.find(path);
            if (it == browsers_.end()) return;
            for (auto& s : services_)
              if (s.type == it->second.type) ItemNew(it->second, s);
            it->second.object->emitSignal("AllForNow").onInterface(kBrowser);
          });
          return sdbus::ObjectPath(path);
        });
    server_->registerMethod("ResolveService").onInterface(kServer).implementedAs(
        [this](int32_t iface, int32_t protocol, const std::string& name, const std::string& type, const std::string& domain,
               int32_t aprotocol, uint32_t) -> Resolved {
          // Counted before the lookup, so resolves that fail are counted as well.
          ++resolves_;
          for (auto& s : services_) {
            // Name and type must both match; the domain is not compared, only handed back in the
            // answer.
            if (s.name != name || s.type != type) continue;
            if (s.failResolve) throw sdbus::Error("org.freedesktop.Avahi.TimeoutError", "Timeout reached");
            std::vector<std::vector<uint8_t>> txt;
            // TXT entries travel as byte arrays without a terminator: "serial=S1" becomes 9 bytes.
            for (auto& t : s.txt) txt.emplace_back(t.begin(), t.end());
            return {iface, protocol, s.name, s.type, domain, "trainer.local", aprotocol, s.address, s.port, txt, 0u};
          }
          throw sdbus::Error("org.freedesktop.Avahi.NotFoundError", "Not found");
        });
    server_->finishRegistration();
  }

  // The name and type sent here are what ResolveService later matches, so a client has to pass
  // them back unchanged.
  void ItemNew(Browser& b, const FakeAvahiService& s) {
    b.object->emitSignal("ItemNew").onInterface(kBrowser).withArguments(int32_t{1}, int32_t{0}, s.name, s.type, std::string("local"), uint32_t{0});
  }

  BusFake bus_;
  std::vector<FakeAvahiService> services_;
  std::unique_ptr<sdbus::IObject> server_;
  std::map<std::string, Browser> browsers_;
  std::vector<std::string> types_;
  int browsersMade_ = 0, resolves_ = 0;
};

FakeAvahi::FakeAvahi(std::string busAddress, std::vector<FakeAvahiService> services)
    : impl_(std::make_unique<Impl>(std::move(busAddress), std::move(services))) {}
FakeAvahi::~FakeAvahi() = default;
bool FakeAvahi::Start(std::string* error) { return impl_->Start(error); }
void FakeAvahi::Announce(const FakeAvahiService& service) { impl_->Announce(service); }
int FakeAvahi::OpenBrowsers() const { return impl_->On([this] { return static_cast<int>(impl_->browsers_.size()); }); }
int FakeAvahi::Browsers() const { return impl_->On([this] { return impl_->browsersMade_; }); }
int FakeAvahi::Resolves() const { return impl_->On([this] { return impl_->resolves_; }); }
std::vector<std::string> FakeAvahi::BrowsedTypes() const { return impl_->On([this] { return impl_->types_; }); }

}  // namespace quorin::testing
