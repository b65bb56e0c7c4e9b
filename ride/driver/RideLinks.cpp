/*
 * Forwards the ride's device reads and session calls to two global managers, the Bluetooth hub and
 * the network controller. Neither adapter class keeps state of its own: each call looks the
 * manager up again, so a ride can start before a manager exists or outlive it. With no manager,
 * reads give neutral values and commands do nothing, apart from the few that go through statics
 * and need no hub.
 */
#include "ride/driver/RideLinks.h"

#include "devices/control/SlopeTransMan.h"
#include "devices/control/TrainerCommands.h"
#include "devices/vrel/VrelManager.h"
#include "net/session/NetworkController.h"
#include "ride/bike/RideContext.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
// Null while there is no hub, so callers test it before each use rather than keeping the pointer.
BLEBridge* Hub() { return BLEBridge::manager; }
}  // namespace

int BridgeRideDevices::GetPower() { return Hub() ? Hub()->GetPower() : 0; }
float BridgeRideDevices::GetSpeed() { return Hub() ? Hub()->GetSpeed() : 0; }
float BridgeRideDevices::GetCadence() { return Hub() ? Hub()->GetCadence() : 0; }
float BridgeRideDevices::GetHeartRate() { return Hub() ? Hub()->GetHeartRate() : 0; }
// Without a hub this gives -1, not the 0 of the other numeric reads.
int BridgeRideDevices::DefaultPowerSlot() const { return Hub() ? Hub()->defaultPowerDevice : -1; }

bool BridgeRideDevices::SpinningBikeReportsPower() const {
  if (!Hub()) return false;
  // An empty slot holds a null pointer; in a filled one, any single flag is enough.
  const auto& d = Hub()->bleDevs[ToInt(BLEType::SpinningBike)];
  return d && (d->supportFEC || d->supportPower || d->supportFTMS || d->isEcology);
}

bool BridgeRideDevices::IsNetDevice() const {
  if (!Hub() || Hub()->defaulPowerDeviceUUID.empty()) return false;
  auto d = Hub()->GetDeviceInfoByUUID(Hub()->defaulPowerDeviceUUID);
  return d && d->isNetDevice;
}

bool BridgeRideDevices::GetStrokes(float& rate, int& count) {
  if (!Hub()) return false;
  const auto& d = Hub()->bleDevs[ToInt(BLEType::Rower)];
  // A rower that fills the slot but is not connected counts as none, and rate and count are then
  // left unwritten.
  if (!d || d->connectStatus != 1) return false;
  rate = d->strokeRate();
  count = d->strokeCount;
  return true;
}

int BridgeRideDevices::GetElectricEnergy() const { return Hub() ? Hub()->GetElectricEnergy() : 0; }
int BridgeRideDevices::GetElectricEnergyStatus() const { return Hub() ? Hub()->GetElectricEnergyStatus() : 0; }
BLEBridge::PowerData BridgeRideDevices::GetPowerData() const { return Hub() ? Hub()->GetPowerData() : BLEBridge::PowerData{}; }
BLEBridge::PowerPhase BridgeRideDevices::GetPowerPhase() const {
  return Hub() ? Hub()->GetPowerPhase() : BLEBridge::PowerPhase{};
}
uint32_t BridgeRideDevices::GetDeviceType() const {
  return Hub() ? static_cast<uint32_t>(Hub()->GetDeviceType()) : 0;
}

bool BridgeRideDevices::GetSwing(int& thirdType, int& direction, double& angle) {
  // Both checks come before GetDeviceDirection, whose read clears the lean, so a call that returns
  // false uses up no pending lean.
  if (!Hub() || !Hub()->IsConnectingIrakeDevice_S01()) return false;
  auto d = Hub()->GetFecOrSpinningBikeDevice();
  if (!d) return false;
  thirdType = d->deviceThirdType;
  direction = d->GetDeviceDirection();
  angle = d->swingAngel;
  return true;
}
bool BridgeRideDevices::IsShowCyclingAnalysis() const {
  return Hub() && Hub()->IsShowCyclingAnalysis();
}
bool BridgeRideDevices::IsIrakeS01() const { return Hub() && Hub()->IsConnectingIrakeDevice_S01(); }
bool BridgeRideDevices::HasSmartShifter() const {
  if (!Hub()) return false;
  const auto& d = Hub()->bleDevs[ToInt(BLEType::ZOLO)];
  return d && d->connectStatus == 1;
}
int BridgeRideDevices::TrainerModelId() const {
  if (!Hub()) return 0;
  // Unlike the shifter check, a filled slot is enough here; connectStatus is not looked at.
  const auto& d = Hub()->bleDevs[ToInt(BLEType::Fec)];
  return d ? d->ModelId() : 0;
}
float BridgeRideDevices::TrainerWheelSpeed() const {
  if (!Hub()) return 0;
  const auto& d = Hub()->bleDevs[ToInt(BLEType::Fec)];
  // Zero and negative speeds both come out as 0: -1 gives 0, 8.5 stays 8.5.
  return d && d->wheelSpeed > 0 ? d->wheelSpeed : 0;
}

// The returned pointer shares ownership, so a sample holding it keeps the status alive after the
// slot is emptied.
std::shared_ptr<const DeviceStatus> BridgeRideDevices::SlotDevice(BLEType slot) const {
  return Hub() ? Hub()->bleDevs[ToInt(slot)] : nullptr;
}

void BridgeRideDevices::RideStarting() { TrainerCommands::ResetStartStopStatusOfFtms(); }
void BridgeRideDevices::RideFrame() {
  if (Hub()) TrainerCommands::SendFTMSStartIfNotSended();
}
void BridgeRideDevices::RideEnded() {
  if (!Hub()) return;
  // The slope control is optional: without it the stop below is still sent.
  if (auto* gc = GameController::manager)
    if (auto* control = gc->Get<SlopeTransMan>()) control->LetGoOfTarget();
  TrainerCommands::SendFTMSStopIfNotSended();
}
void BridgeRideDevices::WriteZoloGearData() { VrelManager::WriteZoloGearData(); }
// The hooks are static, so they are stored even without a hub and stay until another call replaces
// them.
void BridgeRideDevices::SetRiderHooks(RiderRowerHooks hooks) { BLEBridge::hooks.rider = std::move(hooks); }
void BridgeRideDevices::SendRideData(double speedKmh, double distanceM, double calories, double seconds) {
  if (!Hub() || !Hub()->IsConnectingIrakeDevice_S01()) return;
  auto d = Hub()->GetFecOrSpinningBikeDevice();
  if (d) TrainerCommands::SendDataPacketToIrakeDevice(d->UUID, speedKmh, distanceM, calories, seconds);
}

int64_t NetworkSessionLink::GetServerTime() {
  // Without a controller the ride runs on its local clock, and the difference below is then 0.
  return NetworkController::manager ? NetworkController::manager->GetServerTime() : RideClock::Now();
}
void NetworkSessionLink::AdjustLocalTime() {
  if (NetworkController::manager) NetworkController::manager->AdjustLocalTime();
}
int64_t NetworkSessionLink::GetServerTimeDiff(int64_t serverTime) {
  return NetworkController::manager ? NetworkController::manager->GetServerTimeDiff(serverTime) : 0;
}
bool NetworkSessionLink::PublishStatus(const proto::MsgRidingState& state) {
  if (!NetworkController::manager || !NetworkController::manager->isConnected) return false;
  NetworkController::manager->PublishStatus(state);
  // True means the state was handed to the controller, not that it arrived.
  return true;
}
void NetworkSessionLink::PublishTurnAround(uint32_t id, int64_t serverMs, float distance) {
  if (NetworkController::manager) NetworkController::manager->PublishTurnAround(id, serverMs, distance);
}
void NetworkSessionLink::DisConnect() {
  if (NetworkController::manager) NetworkController::manager->DisConnect();
}

}  // namespace quorin
