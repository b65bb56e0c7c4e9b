#include "engine/storage/SecretStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/SharedLibrary.h"
#include "engine/storage/Paths.h"

namespace quorin::engine {
namespace {

const AppConfig::Setting kBusAddress{"secrets_bus_address", "", 0,
                                     "D-Bus address of the desktop keyring's bus (empty: the session bus)"};

constexpr int kCallTimeoutMs = 20000;

// libsecret and the GLib under it, loaded the first time a secret is wanted: a run that keeps
// none (a scripted ride without a keyring, --help) does not map them at its start. The
// functions are the headers' own declarations, looked up by name.
#define QUORIN_SECRET_FUNCTIONS(X)                                                                   \
  X(g_main_context_iteration) X(g_object_unref) X(g_error_free) X(g_bus_get_sync)                  \
  X(g_dbus_connection_is_closed) X(g_dbus_connection_set_exit_on_close)                            \
  X(g_dbus_proxy_set_default_timeout) X(g_hash_table_unref) X(secret_service_get_type)             \
  X(secret_service_open_sync) X(secret_service_store_sync) X(secret_service_lookup_sync)           \
  X(secret_service_clear_sync) X(secret_attributes_build) X(secret_value_new) X(secret_value_get)  \
  X(secret_value_unref)

struct Lib {
#define QUORIN_SECRET_FIELD(name) decltype(&::name) name = nullptr;
  QUORIN_SECRET_FUNCTIONS(QUORIN_SECRET_FIELD)
#undef QUORIN_SECRET_FIELD
};

const Lib* loaded = nullptr;  // once Secrets found it

// The library, or nullptr with the reason in `why` (looked for once).
const Lib* Secrets(std::string* why) {
  const Lib* lib = SharedLibrary::Once<Lib>("libsecret-1.so.0", "libsecret", [](SharedLibrary& so, Lib& t) {
#define QUORIN_SECRET_FIND(name) so.Find(#name, t.name);
    QUORIN_SECRET_FUNCTIONS(QUORIN_SECRET_FIND)
#undef QUORIN_SECRET_FIND
  }, why);
  if (lib) loaded = lib;
  return lib;
}

const SecretSchema& Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "io.quorin.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"data_folder", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[2] = {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return schema;
}

// Runs what the bus connection left for the process's default GLib context (the app runs no
// GLib loop): replies and signals it queued there, and the last references they hold.
void RunPending() {
  while (loaded && loaded->g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Drains the default context when a call ends.
struct DrainAfter {
  ~DrainAfter() { RunPending(); }
};

// The session bus and keyring service in use, kept while the bus address stays the same.
struct Keyring {
  std::string address;
  GDBusConnection* bus = nullptr;
  SecretService* service = nullptr;
  std::string lastError;
  bool sessionAddressSaved = false;
  std::optional<std::string> sessionAddress;  // the process's own, before a setting named another

  void Close() {
    RunPending();
    if (service) Secrets(nullptr)->g_object_unref(service);
    if (bus) Secrets(nullptr)->g_object_unref(bus);
    RunPending();
    service = nullptr;
    bus = nullptr;
    address.clear();
  }
};

Keyring& State() {
  static Keyring k;
  return k;
}

std::string TakeError(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) Secrets(nullptr)->g_error_free(error);
  return text;
}

// libsecret speaks to the keyring over the process's session bus: a setting that names another
// bus makes it the session bus of this process (the one before comes back when the setting
// goes).
void PointSessionBusAt(Keyring& k, const std::string& setting) {
  if (!k.sessionAddressSaved) {
    if (const char* own = std::getenv("DBUS_SESSION_BUS_ADDRESS")) k.sessionAddress = own;
    k.sessionAddressSaved = true;
  }
  const std::optional<std::string> wanted = setting.empty() ? k.sessionAddress : std::optional<std::string>(setting);
  if (wanted) setenv("DBUS_SESSION_BUS_ADDRESS", wanted->c_str(), 1);
  else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The keyring service, opened (with a session for the secrets) on first use; nullptr with
// LastError() set when none answers.
// Whether a session bus may answer at all: an address (the setting's or the process's), the
// user's bus socket or a display to start one for (as GLib looks for it). Without any, the
// keyring's library is not even loaded.
bool SessionBusMayAnswer(const std::string& setting) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!setting.empty() || set("DBUS_SESSION_BUS_ADDRESS") || set("DISPLAY")) return true;
  std::error_code ec;
  return set("XDG_RUNTIME_DIR") && std::filesystem::exists(std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "bus", ec);
}

SecretService* Open() {
  Keyring& k = State();
  const std::string setting = kBusAddress.Get();
  if (!k.service && !SessionBusMayAnswer(setting)) {
    k.lastError = "cannot reach the session bus: no session bus is named";
    return nullptr;
  }
  const Lib* lib = Secrets(&k.lastError);
  if (!lib) return nullptr;
  if (k.service && k.address == setting && !lib->g_dbus_connection_is_closed(k.bus)) return k.service;
  // Letting go of the old connection lets the next one read the bus address anew.
  k.Close();
  PointSessionBusAt(k, setting);
  GError* error = nullptr;
  k.bus = lib->g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!k.bus) {
    k.lastError = "cannot reach the session bus: " + TakeError(error);
    return nullptr;
  }
  // The bus going away must not end the process (the shared connection's default).
  lib->g_dbus_connection_set_exit_on_close(k.bus, FALSE);
  if (lib->g_dbus_connection_is_closed(k.bus)) {
    k.lastError = "the session bus closed";
    k.Close();
    return nullptr;
  }
  SecretService* service = lib->secret_service_open_sync(lib->secret_service_get_type(), nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (!service) {
    k.lastError = "no keyring answers: " + TakeError(error);
    k.Close();
    return nullptr;
  }
  lib->g_dbus_proxy_set_default_timeout(reinterpret_cast<GDBusProxy*>(service), kCallTimeoutMs);
  k.service = service;
  k.address = setting;
  return service;
}

GHashTable* Attributes(const std::string& kind) {
  return Secrets(nullptr)->secret_attributes_build(&Schema(), "application", "quorin", "data_folder",
                                            Paths::PersistentDataPath().c_str(), "kind", kind.c_str(), nullptr);
}

// A failed call closes the connection: the next one opens it anew (the keyring may have restarted).
SecretStore::Result Failed(const char* what, GError* error) {
  State().Close();
  State().lastError = std::string(what) + ": " + TakeError(error);
  Log::Warning("[Keyring] ", State().lastError);
  return SecretStore::Result::NoKeyring;
}

}  // namespace

SecretStore::Result SecretStore::Store(const std::string& kind, const std::string& secret) {
  DrainAfter drain;
  SecretService* service = Open();
  if (!service) return Result::NoKeyring;
  const Lib* lib = Secrets(nullptr);
  GHashTable* attributes = Attributes(kind);
  SecretValue* value = lib->secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GError* error = nullptr;
  const std::string label = "Quorin " + kind;
  const gboolean ok = lib->secret_service_store_sync(service, &Schema(), attributes, SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                              nullptr, &error);
  lib->secret_value_unref(value);
  lib->g_hash_table_unref(attributes);
  if (!ok) return Failed("cannot store the secret", error);
  State().lastError.clear();
  return Result::Ok;
}

SecretStore::Result SecretStore::Lookup(const std::string& kind, std::string& out) {
  DrainAfter drain;
  SecretService* service = Open();
  if (!service) return Result::NoKeyring;
  const Lib* lib = Secrets(nullptr);
  GHashTable* attributes = Attributes(kind);
  GError* error = nullptr;
  SecretValue* value = lib->secret_service_lookup_sync(service, &Schema(), attributes, nullptr, &error);
  lib->g_hash_table_unref(attributes);
  if (error) return Failed("cannot read the secret", error);
  State().lastError.clear();
  if (!value) return Result::NotFound;
  gsize length = 0;
  const gchar* bytes = lib->secret_value_get(value, &length);
  out.assign(bytes ? bytes : "", bytes ? length : 0);
  lib->secret_value_unref(value);
  return Result::Ok;
}

SecretStore::Result SecretStore::Clear(const std::string& kind) {
  DrainAfter drain;
  SecretService* service = Open();
  if (!service) return Result::NoKeyring;
  const Lib* lib = Secrets(nullptr);
  GHashTable* attributes = Attributes(kind);
  GError* error = nullptr;
  lib->secret_service_clear_sync(service, &Schema(), attributes, nullptr, &error);
  lib->g_hash_table_unref(attributes);
  if (error) return Failed("cannot remove the secret", error);
  State().lastError.clear();
  return Result::Ok;
}

bool SecretStore::Available() {
  DrainAfter drain;
  return Open() != nullptr;
}

std::string SecretStore::LastError() { return State().lastError; }

void SecretStore::Close() { State().Close(); }

}  // namespace quorin::engine
