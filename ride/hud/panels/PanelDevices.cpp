#include "ride/hud/panels/PanelDevices.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceStatus.h"

namespace quorin::panels {
namespace {
std::function<DeviceView()>& Reader() {
  static std::function<DeviceView()> reader;
  return reader;
}

bool Delivers(const std::shared_ptr<DeviceStatus>& d) { return d && (d->connectStatus == 1 || d->isVorna()); }
}  // namespace

void SetDeviceReader(std::function<DeviceView()> reader) { Reader() = std::move(reader); }

DeviceView ReadDevices() {
  if (Reader()) return Reader()();
  DeviceView v;
  auto* hub = BLEBridge::manager;
  if (!hub) return v;
  for (BLEType t : {BLEType::Power, BLEType::Fec, BLEType::SpinningBike, BLEType::Speed}) {
    auto d = hub->GetDeviceInfoByType(t);
    if (!d) continue;
    v.powerPresent = true;
    v.powerSignal = v.powerSignal || Delivers(d);
    if (t != BLEType::Speed) {
      v.powerNoSpeed = true;
      v.powerNoSpeedSignal = v.powerNoSpeedSignal || Delivers(d);
    }
  }
  auto heart = hub->GetDeviceInfoByType(BLEType::Heart);
  // The health ecosystem's heart rate counts as a strap; without one its machine shows none.
  const auto& eco = BLEBridge::hooks.ecology;
  const bool ecoHeart = !heart && eco.isHasHeart && eco.isHasHeart();
  v.heartPresent = heart != nullptr || ecoHeart;
  v.heartSignal = Delivers(heart) || ecoHeart;
  v.ecosystemWithoutHeart = !heart && !ecoHeart && eco.isConnectEcology && eco.isConnectEcology();
  ConnectMode mode = hub->connectMode();
  std::shared_ptr<DeviceStatus> cad;
  if (mode == ConnectMode::SpinningBike) cad = hub->GetDeviceInfoByType(BLEType::SpinningBike);
  else if (mode == ConnectMode::Bicycle) cad = hub->GetDeviceInfoByType(BLEType::Cadence);
  v.cadencePresent = cad != nullptr;
  auto vorna = [&](BLEType t) {
    auto d = hub->GetDeviceInfoByType(t);
    return d && d->isVorna();
  };
  v.cadenceSignal = cad && (cad->connectStatus == 1 || vorna(BLEType::SpinningBike) || vorna(BLEType::Cadence));
  v.otherMakersMachine = hub->IsConnectingIrakeDevice_S01();
  v.trainerIsDefaultPower = hub->defaultPowerDevice == ToInt(BLEType::Fec);
  return v;
}

}  // namespace quorin::panels
