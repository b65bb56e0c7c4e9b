// Hub messages that the device hub publishes on the root object's hub.
//
//   hub.Subscribe<ConnectDeviceSuccMsg>([](const ConnectDeviceSuccMsg& m) { ShowDevice(m.type); });
//
// Plain values; main thread.
#pragma once

#include "shell/MessageHub.h"

namespace quorin {

// A Bluetooth device reported a successful connection; `type` is its record's DeviceType.
struct ConnectDeviceSuccMsg : HubMessage {
  int type = 0;
};

}  // namespace quorin
