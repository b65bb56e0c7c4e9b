/*
 * Keeps the records of the rider's devices in eight slots and turns them into the ride's power,
 * speed, cadence and heart rate. Connect asks the plugin or the network hook for a connection and
 * puts a new record into its slot; callbacks then move the record's connectStatus, on which the
 * readers and the reconnect loop depend. One record may fill several slots, so unlinking goes by
 * refCount. Status 0 is new, 1 connected, 2 failed or lost, 3 connecting, 4 waiting for the
 * reconnect loop and 5 Bluetooth off.
 */
#include "devices/bridge/BLEBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceMessages.h"
#include "devices/bridge/DeviceUtils.h"
#include "devices/parsers/HexUtil.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "net/http/LogRecords.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"

namespace quorin {

// Set by the first hub to wake and cleared when that hub is destroyed, so it is null outside a
// hub's life.
BLEBridge* BLEBridge::manager = nullptr;
BLEBridgeHooks BLEBridge::hooks;
// Static, though it lives only from BLETBInit to BLETBRelease; plugin calls made outside that span
// are dropped.
std::unique_ptr<engine::PluginObject> BLEBridge::androidSide;

// Each function asks for the store when it is called, so none of them holds on to a particular
// store object.
DeviceSettingsStore DeviceSettingsStore::Engine() {
  DeviceSettingsStore s;
  s.getInt = [](const std::string& k, int def) { return engine::KeyValueStore::Get().GetInt(k, def); };
  s.setInt = [](const std::string& k, int v) { engine::KeyValueStore::Get().SetInt(k, v); };
  s.getString = [](const std::string& k, const std::string& def) { return engine::KeyValueStore::Get().GetString(k, def); };
  s.setString = [](const std::string& k, const std::string& v) { engine::KeyValueStore::Get().SetString(k, v); };
  s.getFloat = [](const std::string& k, float def) { return engine::KeyValueStore::Get().GetFloat(k, def); };
  s.setFloat = [](const std::string& k, float v) { engine::KeyValueStore::Get().SetFloat(k, v); };
  return s;
}

void DeviceStatus::UnlinkSelf() {
  if (BLEBridge::manager) BLEBridge::manager->UnlinkRecord(*this);
  if (BLEBridge::hooks.onUnlinkSelf) BLEBridge::hooks.onUnlinkSelf(*this);
}

namespace {
// An unset hook reads as false here and as 0 in Value, so the readers can ask about hooks nobody
// installed.
bool Call(const std::function<bool()>& f) { return f && f(); }
float Value(const std::function<float()>& f) { return f ? f() : 0.0f; }
std::string UserId() { return BLEBridge::hooks.userId ? BLEBridge::hooks.userId() : ""; }
}  // namespace

// ---------------------------------------------------------------- life cycle

void BLEBridge::Awake() {
  // The second hub returns before kept_ is set, so its Start, Update and OnDestroy do nothing.
  // Without that its OnDestroy would release the plugin the first hub is using.
  if (manager && manager != this) {
    engine::Log::Warning("[DEVICE] a second device hub destroys itself");
    engine::GameObject::Destroy(gameObject());
    return;
  }
  manager = this;
  kept_ = true;
  gameObject()->DontDestroyOnLoad();
  RegisterCallbacks();
}

void BLEBridge::Start() {
  if (!kept_) return;
  QueryDeviceProfile();
  gameObject()->SetName(kObjectName);
  // The plugin must exist before the restore below, because Plugin() silently drops calls while
  // there is none.
  BLETBInit();
  if (hooks.ecology.checkLoginStatus) hooks.ecology.checkLoginStatus();
  RestoreLastConnectedDevice();
  StartCoroutine(NetKeepAlive());
}

// Runs for the hub's whole life. An exception from the hook is caught inside the loop; let out, it
// would end the keep-alive after one failed send.
engine::Task<void> BLEBridge::NetKeepAlive() {
  for (;;) {
    co_await engine::WaitSecondsRealtime(3.0);
    try {
      if (hooks.netKeepAlive) hooks.netKeepAlive();
    } catch (const std::exception& e) {
      engine::Log::Warning(" SendWahooNetHeaeHeart 被动断开设备 ", e.what());
    }
  }
}

// A record without a name lasts at most until the next frame. The slot is simply emptied: no
// disconnect is sent, nothing is logged and refCount stays as it was.
void BLEBridge::Update() {
  if (!kept_) return;
  for (auto& slot : bleDevs)
    if (slot && slot->Name.empty()) slot.reset();
}

// Only the kept hub cleans up. The reconnect routine stops before the plugin it calls is released.
void BLEBridge::OnDestroy() {
  if (!kept_) return;
  reconnectRoutine.Stop();
  if (hooks.resetIrakeHeart) hooks.resetIrakeHeart();
  BLETBRelease();
  if (manager == this) manager = nullptr;
}

void BLEBridge::BLETBInit() {
  androidSide = std::make_unique<engine::PluginObject>(kPluginClass);
  androidSide->Call("BLETBInit");
}

void BLEBridge::BLETBRelease() { androidSide.reset(); }

void BLEBridge::Plugin(const std::string& method, const engine::PluginArgs& args) {
  if (androidSide) androidSide->Call(method, args);
}

// The saved mode is read before it is overwritten, and the devices are unlinked only when the two
// differ. A user with nothing saved reads -1, which equals no mode, so the first choice unlinks
// too. Setting the same mode again keeps the devices.
void BLEBridge::SetMode(ConnectMode mode) {
  connectMode_ = mode;
  std::string key = "SportTypeMode" + UserId();
  int saved = hooks.store.getInt ? hooks.store.getInt(key, -1) : -1;
  if (hooks.store.setInt) hooks.store.setInt(key, ToInt(mode));
  if (saved != ToInt(mode)) UnlinkAllDevice();
}

// ---------------------------------------------------------------- slots and queries

std::shared_ptr<DeviceStatus> BLEBridge::GetDeviceInfoByType(int type) const {
  // Out-of-range types give null, so the lookups by type below accept values such as -1.
  if (type < 0 || type >= kBLETypeCount) return nullptr;
  return bleDevs[type];
}

namespace {
// The first slot whose record has the address `uuid`, read in place; nullptr when none. The
// addresses of a kind of device differ mostly in their last characters: those are compared
// before the rest.
template <typename Slots>
const typename Slots::value_type* SlotWithAddress(const Slots& slots, const std::string& uuid) {
  // Equal length is tested first, which makes the index n - 1 valid for both strings. An empty
  // `uuid` is not refused: it matches a record whose own address is empty. The result points into
  // the slots and holds only until that slot changes.
  const size_t n = uuid.size();
  for (const auto& d : slots)
    if (d && d->UUID.size() == n && (n == 0 || d->UUID[n - 1] == uuid[n - 1]) && d->UUID == uuid) return &d;
  return nullptr;
}
}  // namespace

std::shared_ptr<DeviceStatus> BLEBridge::GetDeviceInfoByUUID(const std::string& uuid) const {
  const auto* slot = SlotWithAddress(bleDevs, uuid);
  return slot ? *slot : nullptr;
}

std::string BLEBridge::GetUUIDByType(int type) const {
  auto d = GetDeviceInfoByType(type);
  return d ? d->UUID : "";
}

// -1 means an empty slot, as distinct from 0, a record whose connection has not been answered yet.
int BLEBridge::GetConnectionStatusByType(int type) const {
  auto d = GetDeviceInfoByType(type);
  return d ? d->connectStatus : -1;
}

void BLEBridge::SetConnectionStatusById(const std::string& uuid, int status) {
  if (auto d = GetDeviceInfoByUUID(uuid)) d->connectStatus = status;
}

void BLEBridge::SetConnectionStatusByType(int type, int status) {
  if (auto d = GetDeviceInfoByType(type)) d->connectStatus = status;
}

bool BLEBridge::HasUnInitedDevice() const {
  for (auto& d : bleDevs)
    if (d && d->connectStatus == 4) return true;
  return false;
}

// Tells only that a slot is filled; the record may be disconnected at the time. A rower does not
// count, nor does a lone cadence or heart sensor.
bool BLEBridge::IsDrivenDeviceLinked() const {
  for (BLEType t : {BLEType::Fec, BLEType::Power, BLEType::Speed, BLEType::SpinningBike})
    if (bleDevs[ToInt(t)]) return true;
  return false;
}

// Rower mode gets the Fec slot as well, since only the spinning bike is singled out.
std::shared_ptr<DeviceStatus> BLEBridge::GetFecOrSpinningBikeDevice() const {
  return connectMode_ == ConnectMode::SpinningBike ? bleDevs[ToInt(BLEType::SpinningBike)] : bleDevs[ToInt(BLEType::Fec)];
}

bool BLEBridge::ConnectPowerFecDevice() const {
  return !defaulPowerDeviceUUID.empty() && GetDeviceInfoByType(defaultPowerDevice) &&
         defaultPowerDevice != ToInt(BLEType::Speed);
}

// The last type found wins, so Speed goes before Power and Power before Fec: a trainer and a speed
// sensor give count 2 and type 2. With no device the type is 0, which is also Fec, so check the
// count first.
int BLEBridge::GetDefaultDeviceCountAndType(int& type) const {
  std::vector<int> types;
  int count = GetDefaultDeviceCountAndDeviceTypes(types);
  type = types.empty() ? 0 : types.back();
  return count;
}

int BLEBridge::GetDefaultDeviceCountAndDeviceTypes(std::vector<int>& types) const {
  types.clear();
  for (BLEType t : {BLEType::Fec, BLEType::Power, BLEType::Speed})
    if (bleDevs[ToInt(t)]) types.push_back(ToInt(t));
  return static_cast<int>(types.size());
}

std::shared_ptr<DeviceStatus> BLEBridge::FindElectricEnergyDevice() const {
  return defaulPowerDeviceUUID.empty() ? nullptr : GetDeviceInfoByUUID(defaulPowerDeviceUUID);
}

// 0 is also the answer when no power device is chosen or its record is gone.
int BLEBridge::GetElectricEnergy() const {
  auto d = FindElectricEnergyDevice();
  return d ? d->ElectricEnergy() : 0;
}

int BLEBridge::GetElectricEnergyStatus() const {
  auto d = FindElectricEnergyDevice();
  return d ? d->ElectricEnergyStatus() : 0;
}

bool BLEBridge::IsConnectingIrakeDevice() const {
  auto d = GetFecOrSpinningBikeDevice();
  return d && DeviceUtils::IsIrakeDevice(d->Name);
}

bool BLEBridge::IsConnectingIrakeDevice_S01() const {
  // Asked several times a frame during a ride: the slot is read in place (no shared owner
  // taken) and the model's name is not built anew for each question.
  const auto& d = connectMode_ == ConnectMode::SpinningBike ? bleDevs[ToInt(BLEType::SpinningBike)]
                                                             : bleDevs[ToInt(BLEType::Fec)];
  static const std::string kS01Model = "s01";
  if (!d) return false;
  if (d->deviceThirdType == 1) return true;
  // A name without a dash names no model (DeviceUtils::IsDeviceModel): no call needed.
  return d->Name.find('-') != std::string::npos && DeviceUtils::IsDeviceModel(d->Name, kS01Model);
}

// The reconnect loop uses this to leave alone the records whose slot the current mode does not
// use.
bool BLEBridge::availiableInMode(int type, ConnectMode mode) {
  switch (mode) {
    case ConnectMode::Bicycle:
      return type == ToInt(BLEType::Fec) || type == ToInt(BLEType::Power) || type == ToInt(BLEType::Speed) ||
             type == ToInt(BLEType::Cadence) || type == ToInt(BLEType::Heart) || type == ToInt(BLEType::ZOLO);
    case ConnectMode::SpinningBike:
      return type == ToInt(BLEType::Heart) || type == ToInt(BLEType::SpinningBike);
    case ConnectMode::Rower:
      return type == ToInt(BLEType::Heart) || type == ToInt(BLEType::Rower);
  }
  return false;
}

int BLEBridge::GetDeviceType() const {
  // Asked every frame of a ride: the records are read in place (no shared owner taken).
  if (connectMode_ == ConnectMode::SpinningBike) {
    const auto& d = bleDevs[ToInt(BLEType::SpinningBike)];
    return d && d->connectStatus == 1 ? 1 : 0;
  }
  const auto* slot = defaulPowerDeviceUUID.empty() ? nullptr : SlotWithAddress(bleDevs, defaulPowerDeviceUUID);
  const DeviceStatus* d = slot ? slot->get() : nullptr;
  if (!d || d->connectStatus != 1) return 0;
  if (defaultPowerDevice == ToInt(BLEType::Fec) || defaultPowerDevice == ToInt(BLEType::Power)) return 1;
  // Slot index plus one, as GetDeviceTypeKey counts: Speed is slot 2 and gives 3. Fec and Power
  // were both answered with 1 above.
  return defaultPowerDevice + 1;
}

std::string BLEBridge::GetDeviceTypeKey(int code) {
  switch (code) {
    case 1: return "Static Trainer";
    case 2: return "POWER METER";
    case 3: return "SPEED SENSOR";
    case 6: return "Spin Bike";
    default: return "Unknown";
  }
}

// The type and the address are stored together, since some readers go by one and some by the
// other. A failed call leaves the earlier choice standing. Unlinking does not clear the address;
// lookups by it then find nothing.
bool BLEBridge::SetDefaultPowerDevice(int type) {
  auto d = GetDeviceInfoByType(type);
  if (!d) return false;
  defaultPowerDevice = type;
  defaulPowerDeviceUUID = d->UUID;
  return true;
}

// ---------------------------------------------------------------- readers

float BLEBridge::ReadBuffered(std::deque<float>& buffer, float value, bool mean) {
  // The value is stored even when no mean is wanted, so averaging can start at once with recent
  // readings. After 200, 210, 250 and 240 the buffer holds the last three and the mean is 233.3,
  // which GetPower cuts to 233.
  buffer.push_back(value);
  while (buffer.size() > 3) buffer.pop_front();
  if (!mean) return value;
  float sum = 0;
  for (float v : buffer) sum += v;
  return sum / static_cast<float>(buffer.size());
}

int BLEBridge::GetPower() {
  std::shared_ptr<DeviceStatus> d;
  switch (connectMode_) {
    // On a bicycle the power comes from the device chosen by address, whichever slot it is in; the
    // other two modes read their own slot.
    case ConnectMode::Bicycle: d = defaulPowerDeviceUUID.empty() ? nullptr : GetDeviceInfoByUUID(defaulPowerDeviceUUID); break;
    case ConnectMode::SpinningBike: d = bleDevs[ToInt(BLEType::SpinningBike)]; break;
    case ConnectMode::Rower: d = bleDevs[ToInt(BLEType::Rower)]; break;
  }
  if (!d) return static_cast<int>(Flush(powers_));
  bool eco = Call(hooks.ecology.isConnectEcologyInCurMode);
  // An ecology connection supplies the value and also makes the record's own connectStatus
  // irrelevant, but a record must still be there, as the check above returns without one.
  float value = eco ? Value(hooks.ecology.power) : d->Power();
  if (d->connectStatus != 1 && !eco) return static_cast<int>(Flush(powers_));
  // A stale reading (-1: nothing for 5 s) is no power at all, not a value to average.
  if (value < 0) return static_cast<int>(Flush(powers_));
  // With powerShow on the rider sees the latest reading as it is; otherwise the mean of up to
  // three.
  bool show = hooks.powerShow && hooks.powerShow();
  return static_cast<int>(ReadBuffered(powers_, value, !show));
}

float BLEBridge::GetSpeed() {
  auto d = bleDevs[ToInt(BLEType::Speed)];
  bool ecoBike = Call(hooks.ecology.isConnetedEcologyBike);
  if (!d && !ecoBike) return Flush(speedes_);
  float value;
  if (ecoBike) {
    value = Value(hooks.ecology.speed);
  } else {
    value = d->speed();
    // The inner max turns a negative reading into 0 before the division. A raw 73.8 becomes 36 and
    // then 10.
    if (d->FTMS_SupportSpeedData) value = std::max(0.0f, std::max(0.0f, value) / 2.05f / 3.6f);
  }
  // Without an ecology bike `d` cannot be null here, as the first check has already returned.
  if (d && d->connectStatus != 1 && !ecoBike) return Flush(speedes_);
  return ReadBuffered(speedes_, value, true);
}

float BLEBridge::GetCadence() {
  auto d = connectMode_ == ConnectMode::SpinningBike ? bleDevs[ToInt(BLEType::SpinningBike)] : bleDevs[ToInt(BLEType::Cadence)];
  bool ecoBike = Call(hooks.ecology.isConnetedEcologyBike);
  // On a bicycle whose cadence device is gone (a trainer lost mid-ride), the power source's
  // crank data stands in while it is connected and has reported a cadence.
  if (connectMode_ == ConnectMode::Bicycle && d && d->connectStatus != 1 && !ecoBike) {
    auto source = GetDeviceInfoByUUID(defaulPowerDeviceUUID);
    if (source && source != d && source->connectStatus == 1 && source->timeStampArray[2] != 0) d = source;
  }
  if (!d && !ecoBike) return Flush(cadences_);
  float value = ecoBike ? Value(hooks.ecology.cadence) : d->cadence();
  if (d && d->connectStatus != 1 && !ecoBike) return Flush(cadences_);
  return ReadBuffered(cadences_, value, true);
}

float BLEBridge::GetHeartRate() {
  auto d = bleDevs[ToInt(BLEType::Heart)];
  float value;
  if (d) {
    // A filled heart slot takes precedence even when disconnected: the reading is flushed and the
    // ecology heart is not asked. That source counts only when the slot is empty.
    if (d->connectStatus != 1) return Flush(hearts_);
    value = d->heart();
  } else if (Call(hooks.ecology.isHasHeart)) {
    value = Value(hooks.ecology.heart);
  } else {
    return Flush(hearts_);
  }
  hearts_.push_back(value);
  while (hearts_.size() > 3) hearts_.pop_front();
  float sum = 0;
  for (float v : hearts_) sum += v;
  // The sum is held at 0 or above, so negative readings can never show as a negative heart rate:
  // 120, 122 and 124 give 122, while three readings of -1 give 0.
  return std::max(sum, 0.0f) / static_cast<float>(hearts_.size());
}

// ---------------------------------------------------------------- connection

void BLEBridge::Connect(BLEType type, const BLEBriefInfo& info) {
  // Location permission is the platform's affair on this system; the connect goes on as it
  // does whatever the permission flow answers.
  if (info.isNetDevice) {
    if (hooks.netConnect) hooks.netConnect(info.uuid);
  } else {
    Plugin("Connect", {info.uuid});
  }
  // The record is made without waiting for an answer. It starts at status 0, and success or
  // failure arrives later through the callbacks, which find it by address.
  NewDeviceIn(type, info);
}

// The slot always ends up with a fresh record, so nothing measured or counted for the earlier one
// carries over.
void BLEBridge::NewDeviceIn(BLEType type, const BLEBriefInfo& info) {
  int slot = ToInt(type);
  if (auto old = bleDevs[slot]) {
    if (old->UUID != info.uuid) {
      // The slot's previous device leaves it properly (disconnected when this was its last slot).
      UnlinkDevice(slot);
    } else {
      // The same address again: only the record is replaced. UnlinkDevice could disconnect the
      // very address Connect has just asked for. Other slots that share the old record keep it,
      // with a count one lower.
      --old->refCount;
      bleDevs[slot].reset();
    }
  }
  auto d = std::make_shared<DeviceStatus>();
  d->DeviceType = slot;
  d->UUID = info.uuid;
  d->Name = info.name;
  d->connectStatus = 0;
  d->SetModelId(info.model);
  d->DeviceNum = info.deviceNum;
  d->TransmissionType = info.tranType;
  d->ManufactorId = info.manuId;
  d->isEcology = info.isEcology;
  d->vrel = info.isVrel;
  d->npsVersion = info.npsVersion;
  d->isNetDevice = info.isNetDevice;
  if (DeviceUtils::IsIrakeS01(info.name)) d->supportFTMS = true;
  if (hooks.makePowerChecker) d->powerChecker = hooks.makePowerChecker();
  bleDevs[slot] = d;
}

// Shares the record and does not duplicate it: both slots point to one object, so a status or
// reading set through one shows in the other. The slot's DeviceType stays that of the first slot.
void BLEBridge::CopyDeviceTo(BLEType type, const std::string& uuid) {
  auto d = GetDeviceInfoByUUID(uuid);
  if (!d) return;
  int slot = ToInt(type);
  // Already there: counting it again would leave refCount above the number of slots, and the last
  // unlink would not disconnect.
  if (bleDevs[slot] == d) return;
  if (bleDevs[slot]) UnlinkDevice(slot);
  bleDevs[slot] = d;
  ++d->refCount;
  // A device that takes on a further role during a recording gets an entry for that role too.
  if (Call(hooks.isRecording) && hooks.recordWriter) LogDeviceFull(*d, slot, hooks.recordWriter);
}

// Empties one slot and drops the connection when no other slot needs it, or when the slot was the
// device's main one.
void BLEBridge::UnlinkDevice(int type) {
  auto d = GetDeviceInfoByType(type);
  if (!d) return;
  // `d` keeps the record alive for the log and the disconnect below, while lookups no longer find
  // it in this slot.
  bleDevs[type].reset();
  nlohmann::ordered_json body;
  body["message"] = "UnlinkDevice";
  body["uuid"] = d->UUID;
  body["FunctionName"] = "UnlinkDevice";
  DeviceLog::Event("device", "disconnect", body);
  // The count from before the decrement: 1 means this was the record's last slot.
  int n = d->refCount;
  --d->refCount;
  // Ecology devices never reach DisconnectDevice. Their sport is ended through the hook instead,
  // unless it is already ending.
  if (d->isEcology) {
    if (Call(hooks.ecology.isConnectEcology) && !Call(hooks.ecology.isEndingSport) && hooks.ecology.endSport)
      hooks.ecology.endSport();
    return;
  }
  bool disconnect = n <= 1;
  // Losing the Fec, Power or SpinningBike slot takes the device out of all its slots. A trainer in
  // Fec, Power and Cadence has count 3: unlinking Fec empties the other two, brings the count to 0
  // and disconnects, while unlinking only Cadence leaves 2 and the connection stays.
  if (n >= 2 && (type == ToInt(BLEType::Fec) || type == ToInt(BLEType::Power) || type == ToInt(BLEType::SpinningBike))) {
    for (auto& slot : bleDevs)
      if (slot && slot->UUID == d->UUID) {
        slot.reset();
        --d->refCount;
      }
    disconnect = true;
  }
  if (disconnect) DisconnectDevice(d->UUID, d->isNetDevice);
  // Reached whether or not the connection was dropped, but not for ecology devices, which returned
  // above.
  int model = d->ModelId();
  if ((model == 84 || model == 85 || model == 86) && hooks.clearFirstCheck) hooks.clearFirstCheck();
}

void BLEBridge::UnlinkAllDevice() {
  std::string uuids;
  for (int i = 0; i < kBLETypeCount; ++i) {
    // Tested anew on each turn, because unlinking a trainer may already have emptied later slots.
    // Its address then appears only once in the list.
    if (!bleDevs[i]) continue;
    uuids += bleDevs[i]->UUID + ",";
    UnlinkDevice(i);
  }
  if (!uuids.empty()) {
    nlohmann::ordered_json body;
    body["message"] = "UnlinkAllDevice";
    body["uuid"] = uuids;
    body["FunctionName"] = "UnlinkAllDevice";
    DeviceLog::Event("device", "disconnect", body);
  }
  // Runs even when nothing was linked, so what is stored always follows the emptied slots.
  StoreConnectedDevice();
}

void BLEBridge::DisconnectByUUID(const std::string& uuid) {
  nlohmann::ordered_json body;
  body["message"] = "UnActive";
  body["uuid"] = uuid;
  body["FunctionName"] = "DisconnectByUUID";
  DeviceLog::Event("device", "disconnect", body);
  // Each slot is unlinked in turn, so a device shared only by lesser slots is disconnected when
  // its last one goes.
  for (int i = 0; i < kBLETypeCount; ++i)
    if (bleDevs[i] && bleDevs[i]->UUID == uuid) UnlinkDevice(i);
}

void BLEBridge::DisconnectDevice(const std::string& uuid, bool isNetDevice) {
  if (isNetDevice) {
    if (hooks.netDisconnect) hooks.netDisconnect(uuid);
  } else {
    Plugin("Disconnect", {uuid});
  }
}

// Looks for this very object, not its address. The slot it was made for comes first, since it may
// be a main slot whose unlinking clears the shared ones too; the scan finds a record left only in
// a slot it was copied to.
void BLEBridge::UnlinkRecord(const DeviceStatus& dev) {
  int own = dev.DeviceType;
  if (own >= 0 && own < kBLETypeCount && bleDevs[own].get() == &dev) {
    UnlinkDevice(own);
    return;
  }
  for (int i = 0; i < kBLETypeCount; ++i)
    if (bleDevs[i].get() == &dev) {
      UnlinkDevice(i);
      return;
    }
}

// Stopping only lowers the flag. The loop sees it on its next turn and goes on as long as it still
// has a waiting device to ask for.
void BLEBridge::SearchOperation(bool start) {
  searchEnable = start;
  if (start) StartReconnectLoop();
}

void BLEBridge::StartReconnectLoop() {
  // At most one loop runs; a second would send every connect request twice.
  if (reconnectRoutine.IsRunning()) return;
  reconnectRoutine = StartCoroutine(TryConnectedUnConfirmedDevice());
}

// About once a second, asks the plugin to connect each record at status 4, and scans while there
// is one or a search is on. It ends itself when neither is left, and StartReconnectLoop starts it
// again.
engine::Task<void> BLEBridge::TryConnectedUnConfirmedDevice() {
  for (;;) {
    engine::WaitUntil resumed([this] { return !pause_re_connect; });
    co_await resumed;  // named: GCC 12 destroys lambda temporaries of a co_await twice
    if (!bleScanningStatus) {
      if (HasUnInitedDevice() || searchEnable) {
        CurrentScanDeviceType = -1;
        ScanAndConnect();
      } else {
        StopScanAndConnect();
        // Clears the hub's handle before leaving, so the next StartReconnectLoop does not take
        // this finished routine for a running one.
        reconnectRoutine = {};
        co_return;
      }
    }
    bool asked = false;
    for (int i = 0; i < kBLETypeCount; ++i) {
      auto& d = bleDevs[i];
      // Only plugin devices are asked for here; ecology and network devices do not connect this
      // way. A request is repeated every turn until the record leaves status 4.
      if (d && d->connectStatus == 4 && !d->isEcology && !d->isNetDevice && availiableInMode(i, connectMode_)) {
        Plugin("Connect", {d->UUID});
        asked = true;
      }
    }
    // Also ends the loop when the only waiting records sit in slots the current mode does not use;
    // HasUnInitedDevice alone would keep it turning for them.
    if (!asked && !searchEnable) {
      StopScanAndConnect();
      reconnectRoutine = {};
      co_return;
    }
    co_await engine::WaitSecondsRealtime(1.0);
  }
}

// ---------------------------------------------------------------- connection status callbacks

MessageHub* RootMessageHub() { return GameController::manager ? &GameController::manager->tinyMsgHub : nullptr; }

void BLEBridge::SetDeviceFlywheel(DeviceFlywheel f) {
  deviceFlywheel = f;
  if (MessageHub* hub = hooks.hub ? hooks.hub() : nullptr) {
    HomepageUIMessage m;
    m.sender = this;
    hub->Publish(m);
  }
}

nlohmann::ordered_json BLEBridge::DeviceInfoBody(const DeviceStatus& dev, const std::string& message) const {
  DeviceInfoBean b;
  // The clamp keeps the cast within the enum: a DeviceType of -1 counts as 0 and one of 9 as 7.
  b.type = DeviceUtils::GetUploadDeviceType(static_cast<BLEType>(std::clamp(dev.DeviceType, 0, kBLETypeCount - 1)));
  b.message = message;
  b.protocal = "BLE";
  b.SN = dev.SerialNumberString();
  b.name = dev.Name;
  b.uuid = dev.UUID;
  b.manufacturerID = dev.DeducedManu();
  b.modelNo = dev.ModelId();
  b.manufacturer_name_string = dev.ManufacturerNameString();
  b.model_number_string = dev.ModelNumberString();
  b.C_Info = dev.GetSupportBits();
  return b.ToJson();  // FunctionName stays unset
}

// Records parked at 5 go to 4, which is what the reconnect loop looks for. A connected device thus
// goes from 1 to 5 when Bluetooth is switched off, to 4 when it is back, and to 1 once the loop's
// request succeeds.
void BLEBridge::OnBleStatusEnable(const std::string&) {
  for (auto& d : bleDevs) {
    if (!d) continue;
    d->connectStatus = d->connectStatus == 5 ? 4 : d->connectStatus;
  }
  bleStatus = true;
  StartReconnectLoop();
}

void BLEBridge::OnBleStatusDisable(const std::string&) {
  // Records at 4 stay there, as they are already waiting for the loop. All others, failed ones
  // included, become 5 and so get a new try when Bluetooth returns.
  for (auto& d : bleDevs)
    if (d && d->connectStatus != 4) d->connectStatus = 5;
  bleStatus = false;
}

void BLEBridge::OnDeviceConnectionStatusStart(const std::string& uuid) {
  auto d = GetDeviceInfoByUUID(uuid);
  // Status 4 is kept while an attempt is under way, or the loop would stop asking for the device
  // should the attempt fail.
  if (d && d->connectStatus != 4) d->connectStatus = 3;
}

void BLEBridge::OnDeviceConnectionStatusFail(const std::string& text) {
  auto parts = SplitFields(text);
  auto d = GetDeviceInfoByUUID(parts[0]);
  if (!d) return;
  // Logged as lost only when the device was connected, so a failed first attempt is not counted.
  // It must come before the status is overwritten.
  if (d->connectStatus == 1) DeviceLog::Event("device", "lost", DeviceInfoBody(*d, "lost"));
  // A waiting device stays at 4 through a failure, so the loop tries it again.
  if (d->connectStatus == 4) return;
  d->connectStatus = 2;
  // Of the reasons, only 14 is kept; any other, or none, becomes 0.
  d->failReason = parts.size() > 1 && parts[1] == "14" ? 14 : 0;
}

void BLEBridge::OnDeviceConnectionStatusSuccess(const std::string& uuid) {
  auto d = GetDeviceInfoByUUID(uuid);
  if (!d) return;
  // A record made without a manufacturer takes the one from the scan's entry for the address, if
  // there is one.
  if (d->ManufactorId == 0) {
    auto it = bleDeviceDict.find(uuid);
    if (it != bleDeviceDict.end()) d->ManufactorId = it->second.manuId;
  }
  // The status before this success decides whether it is a reconnect: only a record that had
  // failed or been lost (2) is logged so, in addition to the connect event at the end.
  int old = d->connectStatus;
  // Both flags describe the previous connection, so a new one starts with them down.
  d->ftmsInitialed = false;
  d->sendedFTMSStart = false;
  if (old == 2) DeviceLog::Event("device", "reconnect", DeviceInfoBody(*d, "ReConnect Success"));
  d->connectStatus = 1;
  std::string version = GetBleVersion(uuid);
  if (!version.empty()) {
    auto parts = SplitFields(version);
    char* end = nullptr;
    long hd = parts.size() == 2 ? std::strtol(parts[0].c_str(), &end, 10) : 0;
    // The size test must come first, since `end` is set only when there are two fields. "12"
    // passes and "12a" is refused; an empty first field needs its own test, as strtol would read
    // it as 0 with nothing left over.
    if (parts.size() != 2 || parts[0].empty() || *end != '\0') {
      engine::Log::Warning("Error When Sending Device Version: bad version text ", version);
      engine::Log::Warning("Error When Sending Device Version: ", uuid);
    } else {
      OnDeviceVersionChange(uuid, static_cast<int>(hd), parts[1]);
    }
  }
  if (connectMode_ == ConnectMode::SpinningBike) {
    if (auto spin = bleDevs[ToInt(BLEType::SpinningBike)]) {
      // The field is set directly, without the HomepageUIMessage that SetDeviceFlywheel publishes.
      // Models other than 81 and 83 keep the earlier value.
      if (spin->ModelId() == 81) deviceFlywheel = DeviceFlywheel::DeadFly;
      if (spin->ModelId() == 83) deviceFlywheel = DeviceFlywheel::LiveFly;
    }
  }
  if (hooks.resetIrakeHeart) hooks.resetIrakeHeart();
  GetSubscribeForC2(uuid);
  if (d->vrel && hooks.onVrelConnected) hooks.onVrelConnected(*d);
  if (DeviceUtils::Lower(d->Name).rfind("zolo1", 0) == 0) d->supporZolo1 = true;
  // Published after the status, version and flags are set, so a subscriber that looks at the
  // record finds it complete.
  if (MessageHub* hub = hooks.hub ? hooks.hub() : nullptr) {
    ConnectDeviceSuccMsg m;
    m.sender = this;
    m.type = d->DeviceType;
    hub->Publish(m);
  }
  DeviceLog::Event("device", "connect", DeviceInfoBody(*d, "Connect Success"));
}

void BLEBridge::OnDeviceVersionChange(const std::string& uuid, int hd, const std::string& soft) {
  auto d = GetDeviceInfoByUUID(uuid);
  if (!d) return;
  // A negative number or an empty text means not known and leaves the stored value alone; 0 is
  // taken as a version. The log below carries the values kept, not the arguments.
  if (hd >= 0) d->hdVersion = hd;
  if (!soft.empty()) {
    d->softVersion = soft;
    d->hasSoftVersion = true;
  }
  // The whole log record: the sender's language, device and session facts, then the versions.
  DeviceVersionResult r;
  r.info.uuid = d->UUID;
  r.info.hdversion = d->hdVersion;
  r.info.softversion = d->softVersion;
  DeviceLog::Event("device", "firmversion", r.ToJson());
}

// ---------------------------------------------------------------- ride record

namespace {

// A device-information text as the ride record keeps it: its first 10 characters, and only
// when it is longer than that (a character is a whole UTF-8 sequence, never cut).
std::optional<std::string> RecordedDeviceText(const std::string& text) {
  constexpr size_t kKept = 10;
  size_t chars = 0, cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
    // Here the eleventh character starts, which is where the text is cut. "Manufacturer" becomes
    // "Manufactur", while a text of exactly ten characters gives nothing at all.
    if (chars == kKept) cut = i;
    ++chars;
  }
  if (chars <= kKept) return std::nullopt;
  return text.substr(0, cut);
}

}  // namespace

DeviceEventEntry BLEBridge::DeviceEntry(const DeviceStatus& dev, int type) {
  DeviceEventEntry e;
  e.Uuid = dev.UUID;
  e.Type = type;
  e.Name = dev.Name;
  e.Devicenumber = dev.DeviceNum;
  e.Transmissiontype = dev.TransmissionType;
  e.Manufactureid = dev.DeducedManu();
  e.Modelnumber = dev.ModelId();
  e.ManufactunerNameString = RecordedDeviceText(dev.ManufacturerNameString());
  e.ModelNumberString = RecordedDeviceText(dev.ModelNumberString());
  e.Sn = dev.SerialNumberString();
  e.Cinfo = static_cast<uint32_t>(dev.GetSupportBits());
  return e;
}

void BLEBridge::LogDeviceFull(const DeviceStatus& dev, int type, const DeviceEventWriter& encoder) const {
  // The record counts types from 1, so Fec (0) is written as 1. The slot's type is passed and not
  // the device's own, as a shared record stands for a different role in each slot.
  if (encoder) encoder(DeviceEntry(dev, type + 1));
}

void BLEBridge::DumpDevices(const DeviceEventWriter& encoder) const {
  // A trainer that also fills the Cadence slot is written twice, as type 1 and type 4. Spinning
  // bike, rower and ZOLO slots are not written here.
  for (BLEType t : {BLEType::Fec, BLEType::Power, BLEType::Speed, BLEType::Cadence, BLEType::Heart})
    if (auto d = bleDevs[ToInt(t)]) LogDeviceFull(*d, ToInt(t), encoder);
}

// ---------------------------------------------------------------- pedal analysis

BLEBridge::PowerData BLEBridge::GetPowerData() const {
  PowerData p;
  if (auto pm = bleDevs[ToInt(BLEType::Power)]) {
    p.LeftRightBalance = pm->LeftRightBalance();
    p.LeftTorqueEffectiveness = pm->LeftTorqueEffectiveness();
    p.LeftPedalSmoothness = pm->LeftPedalSmoothness();
    p.RightPedalSmoothness = pm->RightPedalSmoothness();
    p.RightTorqueEffectiveness = pm->RightTorqueEffectiveness();
  }
  // The trainer fills only what the power meter left at 0, field by field, and only when it is a
  // vrel one. Torque effectiveness comes from the power meter alone.
  if (auto t = bleDevs[ToInt(BLEType::Fec)]; t && t->vrel) {
    if (p.LeftRightBalance == 0) p.LeftRightBalance = t->LeftRightBalance();
    if (p.LeftPedalSmoothness == 0) p.LeftPedalSmoothness = t->LeftPedalSmoothness();
    if (p.RightPedalSmoothness == 0) p.RightPedalSmoothness = t->RightPedalSmoothness();
  }
  return p;
}

BLEBridge::PowerPhase BLEBridge::GetPowerPhase() const {
  PowerPhase p;
  auto fill = [&p](const DeviceStatus& d) {
    p.rightStartAngle = d.GetAngle(DeviceStatus::RightStart);
    p.rightEndAngle = d.GetAngle(DeviceStatus::RightEnd);
    p.rightStartPeakAngle = d.GetAngle(DeviceStatus::RightStartPeak);
    p.rightEndPeakAngle = d.GetAngle(DeviceStatus::RightEndPeak);
    p.leftStartAngle = d.GetAngle(DeviceStatus::LeftStart);
    p.leftEndAngle = d.GetAngle(DeviceStatus::LeftEnd);
    p.leftStartPeakAngle = d.GetAngle(DeviceStatus::LeftStartPeak);
    p.leftEndPeakAngle = d.GetAngle(DeviceStatus::LeftEndPeak);
  };
  if (auto pm = bleDevs[ToInt(BLEType::Power)]) fill(*pm);
  // One angle decides for all: when the left start peak is 0, the trainer's eight angles replace
  // the power meter's, even those that were not 0.
  if (auto t = bleDevs[ToInt(BLEType::Fec)]; t && p.leftStartPeakAngle == 0) fill(*t);
  return p;
}

bool BLEBridge::IsShowCyclingAnalysis() const {
  auto t = bleDevs[ToInt(BLEType::Fec)];
  return t && t->vrel && t->ModelId() == DeviceModelId::VornaEco;
}

// ---------------------------------------------------------------- write path

void BLEBridge::Write(const char* method, const std::string& uuid, const std::vector<uint8_t>& bytes) {
  // Bytes cross to the plugin as text, after the device's address. `method` is the plugin's own
  // name for the call, so it must match the plugin and not just the C++ function.
  Plugin(method, {uuid, HexUtil::ByteArrayToString(bytes)});
}
void BLEBridge::WriteCharaterictis(const std::string& uuid, const std::vector<uint8_t>& b) { Write("WriteCharaterictis", uuid, b); }
void BLEBridge::BLETBWriteCharaterictisWithData(const std::string& uuid, const std::vector<uint8_t>& b,
                                                const std::string& characteristic) {
  // Does not go through Write, because the plugin takes the characteristic as a third argument.
  Plugin("BLETBWriteCharaterictisWithData", {uuid, HexUtil::ByteArrayToString(b), characteristic});
}
void BLEBridge::WriteCharacteristicFTMS(const std::string& uuid, const std::vector<uint8_t>& b) { Write("WriteCharacteristicFTMS", uuid, b); }
void BLEBridge::WriteCharacteristicFTMSWithRetry(const std::string& uuid, const std::vector<uint8_t>& b) {
  Write("WriteCharacteristicFTMSWithRetry", uuid, b);
}
void BLEBridge::WriteCharaterictisWahoo(const std::string& uuid, const std::vector<uint8_t>& b) { Write("WriteCharaterictisWahoo", uuid, b); }
void BLEBridge::SendBikeComputerMsg(const std::string& uuid, const std::string& text) { Plugin("SendBikeComputerMsg", {uuid, text}); }
void BLEBridge::SendIrakeHeartPacket(const std::string& uuid, const std::vector<uint8_t>& b) { Write("SendIrakeHeartPacket", uuid, b); }
void BLEBridge::SendIrakeDeviceDataPacket(const std::string& uuid, const std::vector<uint8_t>& b) {
  Write("SendIrakeDeviceDataPacket", uuid, b);
}
void BLEBridge::BLETBWriteCC05(const std::string& uuid, const std::vector<uint8_t>& b) { Write("BLETBWriteCC05", uuid, b); }

}  // namespace quorin
