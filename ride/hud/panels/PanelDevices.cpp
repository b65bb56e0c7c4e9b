/*
 * Condenses the hub's device slots and the health hooks into one set of flags. A reader that has
 * been set answers alone; otherwise each call works the flags out afresh, keeping nothing between
 * calls.
 */
#include "ride/hud/panels/PanelDevices.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceStatus.h"

namespace quorin::panels {
namespace {
std::function<DeviceView()>& Reader() {
  static std::function<DeviceView()> reader;
  return reader;
}
// An empty slot delivers nothing; a device whose isVorna() holds delivers whatever its
// connectStatus.
bool Delivers(const DeviceStatus* d) { return d && (d->connectStatus == 1 || d->isVorna()); }
}  // namespace

void SetDeviceReader(std::function<DeviceView()> reader) { Reader() = std::move(reader); }

DeviceView ReadDevices() {
  if (const auto& reader = Reader(); reader) return reader();
  DeviceView v;
  auto* hub = BLEBridge::manager;
  if (!hub) return v;
  // Read every frame: the slots are looked at in place, each once.
  const auto& slots = hub->bleDevs;
  // These pointers are borrowed from the slots, so they must not outlive this call.
  const DeviceStatus* power = slots[ToInt(BLEType::Power)].get();
  const DeviceStatus* fec = slots[ToInt(BLEType::Fec)].get();
  const DeviceStatus* spin = slots[ToInt(BLEType::SpinningBike)].get();
  const DeviceStatus* speed = slots[ToInt(BLEType::Speed)].get();
  const DeviceStatus* heart = slots[ToInt(BLEType::Heart)].get();
  const DeviceStatus* cadence = slots[ToInt(BLEType::Cadence)].get();
  v.powerNoSpeed = power || fec || spin;
  v.powerNoSpeedSignal = Delivers(power) || Delivers(fec) || Delivers(spin);
  // Speed only widens the first pair: a lone speed sensor sets powerPresent but leaves
  // powerNoSpeed false.
  v.powerPresent = v.powerNoSpeed || speed;
  v.powerSignal = v.powerNoSpeedSignal || Delivers(speed);
  // The health ecosystem's heart rate counts as a strap; without one its machine shows none.
  const auto& eco = BLEBridge::hooks.ecology;
  // A hook may be unset, so it is tested before being called.
  const bool ecoHeart = !heart && eco.isHasHeart && eco.isHasHeart();
  v.heartPresent = heart != nullptr || ecoHeart;
  v.heartSignal = Delivers(heart) || ecoHeart;
  v.ecosystemWithoutHeart = !heart && !ecoHeart && eco.isConnectEcology && eco.isConnectEcology();
  const ConnectMode mode = hub->connectMode();
  const DeviceStatus* cad = mode == ConnectMode::SpinningBike ? spin : mode == ConnectMode::Bicycle ? cadence : nullptr;
  v.cadencePresent = cad != nullptr;
  // The isVorna() test covers both slots, not just the chosen one: in Bicycle mode, a cadence
  // sensor with connectStatus 0 still signals if the spin slot's device passes it.
  v.cadenceSignal = cad && (cad->connectStatus == 1 || (spin && spin->isVorna()) || (cadence && cadence->isVorna()));
  v.otherMakersMachine = hub->IsConnectingIrakeDevice_S01();
  v.trainerIsDefaultPower = hub->defaultPowerDevice == ToInt(BLEType::Fec);
  return v;
}

}  // namespace quorin::panels
