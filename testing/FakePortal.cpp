/*
 * Plays the desktop portal's side of the file chooser and of opening addresses, so code under test
 * can talk to it over a bus. A method handler records its arguments, then goes through Answer,
 * which exports a request object, returns its path and queues the Response signal that carries the
 * outcome. The handlers and the test-facing calls share plain members without a lock, which holds
 * because the test-facing calls reach them through the bus helper's thread.
 */
#include "testing/FakePortal.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <sdbus-c++/sdbus-c++.h>

#include "testing/BusFake.h"

namespace quorin::testing {
namespace {

constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kOpenUri = "org.freedesktop.portal.OpenURI";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kObject = "/org/freedesktop/portal/desktop";

using Options = std::map<std::string, sdbus::Variant>;
using Filter = sdbus::Struct<std::string, std::vector<sdbus::Struct<uint32_t, std::string>>>;

// A descriptor that came over the bus carries no path, so the name is read from this process's own
// link in /proc. An unreadable link gives "", which the callers record as a bare "file:" or
// "folder:".
std::string PathOfFd(const sdbus::UnixFd& fd) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd.get()), ec);
  return ec ? "" : p.string();
}

}  // namespace

class FakePortal::Impl {
 public:
  explicit Impl(std::string address) : bus_(std::move(address)) {}
  // The exported objects belong to the bus's connection, so they are released in the callback
  // given to Stop instead of being left to the member destructors.
  ~Impl() {
    bus_.Stop([this] {
      requests_.clear();
      portal_.reset();
    });
  }

  bool Start(std::string* error) { return bus_.Start("org.freedesktop.portal.Desktop", [this] { Export(); }, error); }

  template <typename F>
  auto On(F f) const -> decltype(f()) {
    return bus_.On(f);
  }

  void ChooseNext(const std::string& path) {
    bus_.Thread().Call([this, path] { next_ = path; });
  }

  void RefuseOpening(bool refuse) {
    bus_.Thread().Call([this, refuse] { refuse_ = refuse; });
  }

  // ---- bus thread ----
  // The request object of a call: "/org/freedesktop/portal/desktop/request/<sender>/<token>".
  std::string RequestPath(const Options& options) {
    // The sender comes from the message being handled, so this works only inside a method handler.
    // With sender ":1.42" and token "t1" the path ends in "request/1_42/t1": the colon goes and
    // dots become underscores, since a D-Bus path allows neither.
    std::string sender = portal_->getCurrentlyProcessedMessage()->getSender();
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
      if (c == '.') c = '_';
    // The counter rises even when the caller's handle_token replaces the made-up token, so made-up
    // tokens don't repeat within one fake.
    std::string token = "t" + std::to_string(++made_);
    auto it = options.find("handle_token");
    if (it != options.end()) token = it->second.get<std::string>();
    return std::string(kObject) + "/request/" + sender + "/" + token;
  }

  // The request object of a call, whose Response (`response`, `results`) follows once the
  // caller holds the request's path, as the portal answers.
  sdbus::ObjectPath Answer(const Options& options, uint32_t response, Options results) {
    const std::string path = RequestPath(options);
    auto& request = requests_[path];
    request = sdbus::createObject(*bus_.Thread().Connection(), path);
    // The signal has to be declared before finishRegistration, which puts the object on the bus.
    request->registerSignal("Response").onInterface(kRequest).withParameters<uint32_t, Options>();
    request->finishRegistration();
    // Captured by value, because the task runs after this call has returned. Emitting here
    // directly could put the signal ahead of the reply that tells the caller which path to listen
    // on.
    bus_.Thread().Post([this, path, response, results] {
      auto it = requests_.find(path);
      // The entry can be gone already: two calls with the same sender and token share one, and the
      // first task to run erases it.
      if (it == requests_.end()) return;
      it->second->emitSignal("Response").onInterface(kRequest).withArguments(response, results);
      // A request answers once, so its object leaves the bus after the signal; erasing earlier
      // would destroy the object that emits it.
      requests_.erase(it);
    });
    return sdbus::ObjectPath(path);
  }

  void Export() {
    portal_ = sdbus::createObject(*bus_.Thread().Connection(), kObject);
    portal_->registerMethod("OpenFile").onInterface(kFileChooser).implementedAs(
        [this](const std::string&, const std::string& title, const Options& options) {
          titles_.push_back(title);
          if (auto d = options.find("directory"); d != options.end() && d->second.get<bool>()) ++folders_;
          // A filter pairs a label with (kind, pattern) entries. Only the patterns are kept, in
          // one flat list and whatever their kind: ("Images", [(1, "image/png"), (1,
          // "image/jpeg")]) adds "image/png" and "image/jpeg".
          auto f = options.find("filters");
          if (f != options.end())
            for (const Filter& filter : f->second.get<std::vector<Filter>>())
              for (const auto& type : std::get<1>(filter)) types_.push_back(std::get<1>(type));
          // Taking the choice also empties it, so one ChooseNext serves one chooser and the next
          // one is cancelled unless a new choice is made.
          const std::string chosen = std::exchange(next_, std::string());
          Options results;
          if (!chosen.empty()) results["uris"] = sdbus::Variant(std::vector<std::string>{"file://" + chosen});
          // Portal response codes: 0 is success, 1 is cancelled by the person, and 2, used by the
          // opening methods below, is ended some other way.
          return Answer(options, chosen.empty() ? 1u : 0u, results);
        });
    portal_->registerMethod("OpenURI").onInterface(kOpenUri).implementedAs(
        [this](const std::string&, const std::string& uri, const Options& options) {
          opened_.push_back(uri);
          return Answer(options, refuse_ ? 2u : 0u, {});
        });
    // Shares its name with the chooser's method but sits on the OpenURI interface and takes an
    // open descriptor instead of a title.
    portal_->registerMethod("OpenFile").onInterface(kOpenUri).implementedAs(
        [this](const std::string&, const sdbus::UnixFd& fd, const Options& options) {
          opened_.push_back("file:" + PathOfFd(fd));
          return Answer(options, refuse_ ? 2u : 0u, {});
        });
    portal_->registerMethod("OpenDirectory").onInterface(kOpenUri).implementedAs(
        [this](const std::string&, const sdbus::UnixFd& fd, const Options& options) {
          opened_.push_back("folder:" + PathOfFd(fd));
          return Answer(options, refuse_ ? 2u : 0u, {});
        });
    portal_->finishRegistration();
  }

  BusFake bus_;
  std::unique_ptr<sdbus::IObject> portal_;
  // Keyed by object path; an entry lives from Answer until its Response has been sent.
  std::map<std::string, std::unique_ptr<sdbus::IObject>> requests_;
  std::string next_;
  std::vector<std::string> titles_, types_, opened_;
  int made_ = 0, folders_ = 0;
  bool refuse_ = false;
};

FakePortal::FakePortal(std::string busAddress) : impl_(std::make_unique<Impl>(std::move(busAddress))) {}
FakePortal::~FakePortal() = default;
bool FakePortal::Start(std::string* error) { return impl_->Start(error); }
void FakePortal::ChooseNext(const std::string& path) { impl_->ChooseNext(path); }
std::vector<std::string> FakePortal::ChooserTitles() const { return impl_->On([this] { return impl_->titles_; }); }
std::vector<std::string> FakePortal::FilterTypes() const { return impl_->On([this] { return impl_->types_; }); }
std::vector<std::string> FakePortal::Opened() const { return impl_->On([this] { return impl_->opened_; }); }
int FakePortal::FolderChoosers() const { return impl_->On([this] { return impl_->folders_; }); }
void FakePortal::RefuseOpening(bool refuse) { impl_->RefuseOpening(refuse); }

// The token counter and the requests still waiting for their Response are left alone, so a call
// already answered still gets its signal.
void FakePortal::Forget() {
  impl_->On([this] {
    impl_->next_.clear();
    impl_->titles_.clear();
    impl_->types_.clear();
    impl_->opened_.clear();
    impl_->folders_ = 0;
    impl_->refuse_ = false;
    return true;
  });
}

}  // namespace quorin::testing
