/*
 * Holds the single hook set that Get creates on first use.
 */
#include "settings/SettingsHooks.h"

namespace quorin {

SettingsHooks& SettingsHooks::Get() {
  static SettingsHooks hooks;
  return hooks;
}

}  // namespace quorin
