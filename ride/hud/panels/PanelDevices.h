// What the in-ride data panels need to know of the rider's devices: which sources sit in the
// device slots and whether they deliver, read from the device hub (or given by a test).
//
//   panels::DeviceView d = panels::ReadDevices();
//   if (!d.powerPresent) tip->text = "Device Disconnected";
//
// Main thread only.
#pragma once

#include <functional>

namespace quorin::panels {

struct DeviceView {
  bool powerPresent = false;   // a device in the power, trainer, spinning-bike or speed slot
  bool powerSignal = false;    // one of them is connected (or is the maker's own trainer)
  bool powerNoSpeed = false;   // the same without the speed slot (the workout panels' sources)
  bool powerNoSpeedSignal = false;
  bool heartPresent = false;   // a heart-rate strap, or heart rate from the health ecosystem
  bool heartSignal = false;
  bool cadencePresent = false; // the machine's cadence source (spinning bike, or cadence sensor)
  bool cadenceSignal = false;
  bool otherMakersMachine = false;  // a console the hub recognises as the other maker's
  bool ecosystemWithoutHeart = false;
  bool trainerIsDefaultPower = false;  // the trainer slot is the power source
};

// The hub's slots now (all false without a hub).
DeviceView ReadDevices();
// Replaces the reading (tests); empty: the hub again.
void SetDeviceReader(std::function<DeviceView()> reader);

}  // namespace quorin::panels
