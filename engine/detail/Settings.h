// For readers that keep a value worked out from settings and want to know cheaply whether it
// may have changed. Not for general use: read settings through AppConfig.
#pragma once

#include <cstdint>
#include <string>

namespace quorin::engine::detail {

// A count that moves whenever any setting is registered, set or unset (the environment is not
// watched: a value that may come from it must be read again).
uint64_t SettingsGeneration();
// True when `key` has a Set override.
bool HasSetOverride(const std::string& key);
// True when the persistent data folder is given by a Set override (command line, tests), so
// that neither the environment nor a default decides it.
bool PersistentDataSourceIsSet();

}  // namespace quorin::engine::detail
