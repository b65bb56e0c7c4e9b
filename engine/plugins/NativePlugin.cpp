#include "engine/plugins/NativePlugin.h"

#include <charconv>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>

#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin::engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, PluginRegistry::Factory> factories;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

// --- PluginRegistry ---------------------------------------------------------------------------

void PluginRegistry::Register(const std::string& className, Factory factory) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (factory) {
    r.factories[className] = std::move(factory);
  } else {
    r.factories.erase(className);
  }
}

void PluginRegistry::Unregister(const std::string& className) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.factories.erase(className);
}

bool PluginRegistry::Has(const std::string& className) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.factories.count(className) > 0;
}

std::unique_ptr<NativePlugin> PluginRegistry::Create(const std::string& className,
                                                     const PluginArgs& ctorArgs) {
  Factory factory;
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(className);
    if (it == r.factories.end()) return nullptr;
    factory = it->second;  // copy: the factory runs outside the lock and may register others
  }
  try {
    return factory(ctorArgs);
  } catch (const std::exception& e) {
    Log::Error("[Plugin] creating ", className, " failed: ", e.what());
  } catch (...) {
    Log::Error("[Plugin] creating ", className, " failed");
  }
  return nullptr;
}

PluginRegistration::PluginRegistration(std::string className, PluginRegistry::Factory factory)
    : className_(std::move(className)) {
  PluginRegistry::Register(className_, std::move(factory));
}

PluginRegistration::~PluginRegistration() { PluginRegistry::Unregister(className_); }

// --- PluginObject -----------------------------------------------------------------------------

PluginObject::PluginObject(const std::string& className, const PluginArgs& ctorArgs)
    : className_(className), impl_(PluginRegistry::Create(className, ctorArgs)) {
  if (!impl_) Log::Warning("[Plugin] class ", className, " is not installed; its calls do nothing");
}

void PluginObject::Call(const std::string& method, const PluginArgs& args) {
  CallString(method, args);
}

std::string PluginObject::CallString(const std::string& method, const PluginArgs& args) {
  if (!impl_) return "";
  try {
    return impl_->Invoke(method, args);
  } catch (const std::exception& e) {
    Log::Error("[Plugin] ", className_, ".", method, " threw: ", e.what());
  } catch (...) {
    Log::Error("[Plugin] ", className_, ".", method, " threw");
  }
  return "";
}

int64_t PluginObject::CallInt(const std::string& method, const PluginArgs& args) {
  std::string text = CallString(method, args);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

bool PluginObject::CallBool(const std::string& method, const PluginArgs& args) {
  std::string text = CallString(method, args);
  return text == "true" || text == "True" || text == "1";
}

// --- MessageReceiver --------------------------------------------------------------------------

void MessageReceiver::On(const std::string& method, std::function<void(const std::string&)> handler) {
  auto shared = std::make_shared<const Handler>(std::move(handler));
  for (auto& [name, fn] : handlers_)
    if (name == method) {
      fn = std::move(shared);
      return;
    }
  handlers_.emplace_back(method, std::move(shared));
}

const MessageReceiver::Entry* MessageReceiver::Find(const std::string& method) const {
  // On keeps one entry per name, so the entry of that name is the only one that may answer.
  const Entry* const entries = handlers_.data();
  const size_t n = handlers_.size();
  for (uint32_t i : recent_)
    if (i < n && entries[i].first == method) return *entries[i].second ? &entries[i] : nullptr;
  for (size_t i = 0; i < n; ++i)
    if (entries[i].first == method) {
      recent_[nextRecent_] = static_cast<uint32_t>(i);
      nextRecent_ = (nextRecent_ + 1) % std::size(recent_);
      return *entries[i].second ? &entries[i] : nullptr;
    }
  return nullptr;
}

void MessageReceiver::Run(const std::string& method, std::shared_ptr<const Handler> handler,
                          const std::string& text) {
  // `handler` is held here: the handler may replace itself while it runs.
  try {
    (*handler)(text);
  } catch (const std::exception& e) {
    Log::Error("[Plugin] handler ", method, " on '", gameObject() ? gameObject()->name() : "?",
               "' threw: ", e.what());
  } catch (...) {
    Log::Error("[Plugin] handler ", method, " threw");
  }
}

bool MessageReceiver::Receive(const std::string& method, const std::string& text) {
  const Entry* e = Find(method);
  if (!e) return false;
  Run(method, e->second, text);
  return true;
}

bool MessageReceiver::Handles(const std::string& method) const { return Find(method) != nullptr; }

// --- SendMessageToObject ----------------------------------------------------------------------

namespace {
// The object FindObject gave the last message, kept with its life: plug-ins send nearly all
// their messages to one object, which is asked whether it is still the answer in place of a
// search by its name.
GameObject* Receiving(const std::string& objectName) {
  static GameObject* kept = nullptr;
  static std::weak_ptr<GameObject> keptLife;
  if (kept && !keptLife.expired() && kept->FoundAlone(objectName)) return kept;
  kept = GameObject::FindObject(objectName);
  keptLife = kept ? kept->Handle() : std::weak_ptr<GameObject>();
  return kept;
}
}  // namespace

bool DeliverMessage(const std::string& objectName, const std::string& method, const std::string& text) {
  GameObject* target = Receiving(objectName);
  if (!target) {
    Log::Warning("[Plugin] message ", method, " dropped: no active object named '", objectName, "'");
    return false;
  }
  // Every receiver on the object that knows the method gets the message, as a broadcast to the
  // object's components would.
  // Plug-ins send many messages a second, nearly all to an object with one receiver: the
  // receivers are gathered on the stack (a list on the heap only past a few).
  std::weak_ptr<GameObject> keep = target->Handle();
  // The first receiver's handler is the one found while gathering (nothing runs in between);
  // later receivers look theirs up again when their turn comes, as an earlier handler may
  // have changed them.
  constexpr size_t kInline = 4;
  MessageReceiver* inlineReceivers[kInline];
  std::vector<MessageReceiver*> more;
  const MessageReceiver::Entry* first = nullptr;
  size_t count = 0;
  for (auto& c : target->components())
    if (auto* r = detail::CastTo<MessageReceiver>(c.get()))
      if (const MessageReceiver::Entry* e = r->Find(method)) {
        if (count == 0) first = e;
        if (count < kInline) inlineReceivers[count] = r;
        else more.push_back(r);
        ++count;
      }
  if (count == 0) {
    Log::Warning("[Plugin] message ", method, " dropped: object '", objectName, "' has no such method");
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (keep.expired() || target->destroyed()) break;  // a handler destroyed it
    MessageReceiver* r = i < kInline ? inlineReceivers[i] : more[i - kInline];
    if (i == 0) r->Run(method, first->second, text);
    else r->Receive(method, text);
  }
  return true;
}

void SendMessageToObject(const std::string& objectName, const std::string& method, const std::string& text) {
  MainLoop::Post([objectName, method, text] { DeliverMessage(objectName, method, text); });
}

}  // namespace quorin::engine
