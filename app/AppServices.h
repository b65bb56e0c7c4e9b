// Connects the subsystems that may not include each other: the session's services for the
// device layer, the boot configuration's values for the device tables and the power limit, the
// trainer-control managers, and the session object itself once the root object exists.
//
//   InstallAppServices();          // once, before the launcher scene loads
//
// Main thread only.
#pragma once

namespace quorin {

class DeviceTypeManager;

// Installs the wiring above; safe to call more than once.
void InstallAppServices();
// The app's table of speed-based trainers (filled by the boot configuration).
DeviceTypeManager& AppDeviceTypes();

}  // namespace quorin
