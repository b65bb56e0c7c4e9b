#include "ride/hud/panels/PanelDevices.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceStatus.h"

namespace quorin::panels {
namespace {
std::function<DeviceView()>& Reader() {
  static std::function<DeviceView()> reader;
  return reader;
}
// The empty slot, made before anything runs (read every frame without a guard).
constinit const std::shared_ptr<DeviceStatus> kNone;

bool Delivers(const std::shared_ptr<DeviceStatus>& d) { return d && (d->connectStatus == 1 || d->isVorna()); }

// The hub's slot of type `t`, read in place (GetDeviceInfoByType's answer without its copy).
const std::shared_ptr<DeviceStatus>& Slot(const BLEBridge& hub, BLEType t) {
  const int i = ToInt(t);
  return i < 0 || i >= kBLETypeCount ? kNone : hub.bleDevs[i];
}
}  // namespace

void SetDeviceReader(std::function<DeviceView()> reader) { Reader() = std::move(reader); }

DeviceView ReadDevices() {
  if (Reader()) return Reader()();
  DeviceView v;
  auto* hub = BLEBridge::manager;
  if (!hub) return v;
  for (BLEType t : {BLEType::Power, BLEType::Fec, BLEType::SpinningBike, BLEType::Speed}) {
    const auto& d = Slot(*hub, t);
    if (!d) continue;
    v.powerPresent = true;
    v.powerSignal = v.powerSignal || Delivers(d);
    if (t != BLEType::Speed) {
      v.powerNoSpeed = true;
      v.powerNoSpeedSignal = v.powerNoSpeedSignal || Delivers(d);
    }
  }
  const auto& heart = Slot(*hub, BLEType::Heart);
  // The health ecosystem's heart rate counts as a strap; without one its machine shows none.
  const auto& eco = BLEBridge::hooks.ecology;
  const bool ecoHeart = !heart && eco.isHasHeart && eco.isHasHeart();
  v.heartPresent = heart != nullptr || ecoHeart;
  v.heartSignal = Delivers(heart) || ecoHeart;
  v.ecosystemWithoutHeart = !heart && !ecoHeart && eco.isConnectEcology && eco.isConnectEcology();
  ConnectMode mode = hub->connectMode();
  const std::shared_ptr<DeviceStatus>& cad = mode == ConnectMode::SpinningBike ? Slot(*hub, BLEType::SpinningBike)
                                             : mode == ConnectMode::Bicycle    ? Slot(*hub, BLEType::Cadence)
                                                                               : kNone;
  v.cadencePresent = cad != nullptr;
  auto vorna = [&](BLEType t) {
    const auto& d = Slot(*hub, t);
    return d && d->isVorna();
  };
  v.cadenceSignal = cad && (cad->connectStatus == 1 || vorna(BLEType::SpinningBike) || vorna(BLEType::Cadence));
  v.otherMakersMachine = hub->IsConnectingIrakeDevice_S01();
  v.trainerIsDefaultPower = hub->defaultPowerDevice == ToInt(BLEType::Fec);
  return v;
}

}  // namespace quorin::panels
