// BLEBridge: the device hub. It drives the Bluetooth plug-in (class
// "quorin.halvik.com.bletb.Entry", called by method name; it answers by calling methods of the
// scene object "__BLEBridge" with one text), keeps one DeviceStatus per slot (BLEType),
// connects, disconnects and reconnects devices, parses their notifications, remembers them in
// "device.dog" and hands the ride its averaged power, speed, cadence and heart rate.
//
//   BLEBridge::hooks.dataDir = dataFolder;                 // before the hub starts
//   auto go = engine::GameObject::Create("BLEBridge");
//   go->AddComponent<BLEBridge>();                          // renames itself "__BLEBridge"
//   BLEBridge::manager->StartScan(ToInt(BLEType::Heart));
//   BLEBridge::manager->Connect(BLEType::Heart, info);      // info from bleDeviceDict
//   int watts = BLEBridge::manager->GetPower();             // once a second in a ride
//
// Main thread only (plug-in callbacks arrive there).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "devices/bridge/BLEBriefInfo.h"
#include "devices/bridge/DeviceProfiles.h"
#include "devices/bridge/DeviceStatus.h"
#include "devices/parsers/BleParsers.h"
#include "engine/Task.h"
#include "engine/plugins/NativePlugin.h"
#include "shell/MessageHub.h"

namespace quorin {

// One device entry of the ride record (the record stream's device event).
struct DeviceEventEntry {
  std::string Uuid;
  int Type = 0;  // slot + 1
  std::string Name;
  uint32_t Cinfo = 0;
  int Devicenumber = 0;
  int Transmissiontype = 0;
  int Manufactureid = 0;
  int Modelnumber = 0;
  std::optional<std::string> ManufactunerNameString;
  std::optional<std::string> ModelNumberString;
  std::string Sn;
  // Gear entries of the smart-shifting device only: the packed gears and local UTC seconds.
  std::optional<uint32_t> GearChangeData;
  std::optional<int64_t> Timestamp;
};
using DeviceEventWriter = std::function<void(const DeviceEventEntry&)>;

// The key-value store as the hub uses it; the default is the engine's store.
struct DeviceSettingsStore {
  std::function<int(const std::string& key, int def)> getInt;
  std::function<void(const std::string& key, int value)> setInt;
  std::function<std::string(const std::string& key, const std::string& def)> getString;
  std::function<void(const std::string& key, const std::string& value)> setString;
  std::function<float(const std::string& key, float def)> getFloat;
  std::function<void(const std::string& key, float value)> setFloat;
  static DeviceSettingsStore Engine();
};

// The phone maker's health ecosystem as seen by the hub; all absent: no ecosystem.
struct EcologyHooks {
  std::function<bool()> isConnectEcologyInCurMode, isConnetedEcologyBike, isHasHeart, isConnectEcology,
      isEndingSport;
  std::function<float()> power, speed, cadence, heart;
  std::function<void()> checkLoginStatus, startSport, endSport;
};

// The root object's message hub; null without a root object.
MessageHub* RootMessageHub();

// What the hub needs from subsystems built beside or after it. Set before the hub starts;
// every member may stay empty.
struct BLEBridgeHooks {
  DeviceSettingsStore store = DeviceSettingsStore::Engine();
  std::string dataDir;                    // folder of "device.dog"; "" = the persistent data folder
  std::function<std::string()> userId;    // the signed-in rider ("" before login)
  std::function<bool()> powerShow;        // rider setting: show the last power, not the mean
  // GET of a server path; calls back with the reply's "data" member.
  std::function<void(const std::string& path, std::function<void(bool ok, const nlohmann::json& data)>)> fetch;
  std::function<bool()> isRecording;      // the ride's record stream is being written
  DeviceEventWriter recordWriter;         // appends a device entry to that record
  RiderRowerHooks rider;                  // the rider's bike while a ride runs
  EcologyHooks ecology;
  std::function<void(const std::string& uuid)> netConnect, netDisconnect;  // network trainers
  std::function<void()> netStartScan, netStopScan;
  std::function<void()> netKeepAlive;                       // every 3 s for the whole run
  std::function<void()> resetIrakeHeart;                    // stops the Merach keep-alive
  std::function<void(DeviceStatus&)> onVrelConnected;       // starts the page-protocol session
  // Where the hub's messages (ConnectDeviceSuccMsg, HomepageUIMessage) go; default: the root
  // object's hub, none without a root object.
  std::function<MessageHub*()> hub = RootMessageHub;
  std::function<std::shared_ptr<PowerIntegrityCheck>()> makePowerChecker;
  std::function<void(DeviceStatus&)> onFtmsSupported;       // runs 3 s after the FTMS report
  std::function<void(DeviceStatus&)> onIrakeData;           // Merach console keep-alive
  std::function<void(DeviceStatus&, BleParsers::LightReply)> onLightReply;
  std::function<void(DeviceStatus&, const std::string& text)> onPageProtocol;  // "uuid,hex"
  std::function<void(const DeviceStatus&)> onUnlinkSelf;    // the search page forgets it
  std::function<void()> clearFirstCheck;                    // in-ride device display flag
};

class BLEBridge : public engine::MessageReceiver {
 public:
  static constexpr const char* kPluginClass = "quorin.halvik.com.bletb.Entry";
  static constexpr const char* kObjectName = "__BLEBridge";
  static constexpr const char* kDeviceListFile = "device.dog";

  static BLEBridge* manager;
  static BLEBridgeHooks hooks;
  static std::unique_ptr<engine::PluginObject> androidSide;

  // --- state ---
  DeviceFlywheel deviceFlywheel = DeviceFlywheel::Empty;
  int CurrentScanDeviceType = -1;
  bool pause_re_connect = false;
  bool searchEnable = false;
  std::array<std::shared_ptr<DeviceStatus>, kBLETypeCount> bleDevs{};
  int defaultPowerDevice = 0;
  std::string defaulPowerDeviceUUID;
  DeviceProfiles profiles;
  float powerCheckerInterval = 60;
  bool bleStatus = false;
  bool bleScanningStatus = false;
  std::string devicesString;
  std::map<std::string, std::string> bleVersion;
  std::map<std::string, BLEBriefInfo> bleDeviceDict;
  DeviceSearchable bleDeviceSearchedBit;
  engine::RoutineHandle reconnectRoutine;

  ConnectMode connectMode() const { return connectMode_; }
  // Sets the machine; a machine other than the one saved for the rider unlinks every device.
  void SetMode(ConnectMode mode);
  // Sets the flywheel kind and asks the home page to refresh (HomepageUIMessage).
  void SetDeviceFlywheel(DeviceFlywheel f);

  // --- life cycle (component) ---
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Creates the plug-in object and calls its BLETBInit.
  void BLETBInit();
  // Releases the plug-in object.
  void BLETBRelease();

  // --- slots and queries ---
  std::shared_ptr<DeviceStatus> GetDeviceInfoByType(int type) const;
  std::shared_ptr<DeviceStatus> GetDeviceInfoByType(BLEType t) const { return GetDeviceInfoByType(ToInt(t)); }
  std::shared_ptr<DeviceStatus> GetDeviceInfoByUUID(const std::string& uuid) const;
  std::shared_ptr<DeviceStatus> GetDeviceStatusByUUID(const std::string& uuid) const { return GetDeviceInfoByUUID(uuid); }
  bool ContainsDevice(const std::string& uuid) const { return GetDeviceInfoByUUID(uuid) != nullptr; }
  std::string GetUUIDByType(int type) const;
  int GetConnectionStatusByType(int type) const;
  void SetConnectionStatusById(const std::string& uuid, int status);
  void SetConnectionStatusByType(int type, int status);
  bool HasUnInitedDevice() const;
  bool IsDrivenDeviceLinked() const;
  // Slot SpinningBike in spinning-bike mode, else slot Fec.
  std::shared_ptr<DeviceStatus> GetFecOrSpinningBikeDevice() const;
  std::shared_ptr<DeviceStatus> GetCurrentDevice() const { return GetFecOrSpinningBikeDevice(); }
  bool ConnectPowerFecDevice() const;
  // Occupied slots among Fec, Power, Speed; `type` the highest occupied (0 when none).
  int GetDefaultDeviceCountAndType(int& type) const;
  int GetDefaultDeviceCountAndDeviceTypes(std::vector<int>& types) const;
  std::shared_ptr<DeviceStatus> FindElectricEnergyDevice() const;
  int GetElectricEnergy() const;
  int GetElectricEnergyStatus() const;
  bool IsConnectingIrakeDevice() const;
  bool IsConnectingIrakeDevice_S01() const;
  static bool availiableInMode(int type, ConnectMode mode);
  // Code of the rider's current power source for servers and the in-ride display: 1 trainer
  // or power meter, 3 speed and 4 cadence sensor, 6 spinning bike, 7 rower, 0 none connected.
  int GetDeviceType() const;
  // The language key of a rider's device code as shown in rank lists ("Static Trainer", ...).
  static std::string GetDeviceTypeKey(int code);
  // Makes the record in `type` the power source; false when the slot is empty.
  bool SetDefaultPowerDevice(int type);

  // --- readers (once a second in a ride) ---
  int GetPower();
  float GetSpeed();    // wheel revolutions per second
  float GetCadence();  // rpm
  float GetHeartRate();

  // --- connection ---
  void Connect(BLEType type, const BLEBriefInfo& info);
  void NewDeviceIn(BLEType type, const BLEBriefInfo& info);
  void CopyDeviceTo(BLEType type, const std::string& uuid);
  void UnlinkDevice(int type);
  void UnlinkDevice(BLEType t) { UnlinkDevice(ToInt(t)); }
  void UnlinkAllDevice();
  void DisconnectByUUID(const std::string& uuid);
  void DisconnectDevice(const std::string& uuid, bool isNetDevice);
  // Unlinks the slot that holds this very record (its own slot when it still stands there).
  void UnlinkRecord(const DeviceStatus& dev);
  void SearchOperation(bool start);
  bool ReconnectLoopRunning() const { return reconnectRoutine.IsRunning(); }

  // --- discovery ---
  void StartScan(int type);
  void ScanAndConnect() { StartScan(-1); }
  void StopScan();
  void StopScanAndConnect() { StopScan(); }
  void OnBleDiscover(const std::string& text);
  std::string GetBleVersion(const std::string& uuid) const;
  void AddBleVersion(const std::string& uuid, const std::string& text) { bleVersion[uuid] = text; }
  static bool ContainsSearchType(const DeviceSearchable& s, int searchType) { return s.CanSearchBy(searchType); }
  bool ContainAvailableDevice(int type) const { return bleDeviceSearchedBit.CanSearchBy(type); }
  static std::vector<BLEType> GetDeviceTypes(int serviceBits);
  std::vector<std::pair<int, std::shared_ptr<DeviceStatus>>> FilterConnectedDevice(int type) const;
  // Discovered devices that a search for `type` lists (not those already in a slot).
  std::vector<BLEBriefInfo> ListSearchable(int type) const;
  void GetSubscribeForC2(const std::string& uuid);

  // --- remembered devices and profiles ---
  void StoreConnectedDevice();
  void RestoreLastConnectedDevice();
  void QueryDeviceProfile();
  std::string GetDeviceTypeName(int manu, int model) const { return profiles.GetDeviceTypeName(manu, model); }
  std::string GetBrandByModelNum(int manu, int model) const { return profiles.GetBrandByModelNum(manu, model); }
  std::string DeviceListPath() const;

  // --- ride record ---
  void LogDeviceFull(const DeviceStatus& dev, int type, const DeviceEventWriter& encoder) const;
  // The device fields of a ride-record device entry for `dev` with entry type `type` (the
  // device list's slot + 1, the shifter's gear entries 42/43). Both device texts are written
  // whatever their length.
  static DeviceEventEntry DeviceEntry(const DeviceStatus& dev, int type);
  void DumpDevices(const DeviceEventWriter& encoder) const;

  // --- pedal analysis ---
  struct PowerData {
    uint32_t RightTorque = 0, RightTorqueEffectiveness = 0, RightPedalSmoothness = 0, LeftTorque = 0,
             LeftTorqueEffectiveness = 0, LeftPedalSmoothness = 0, LeftRightBalance = 0;
  };
  struct PowerPhase {
    uint32_t rightStartAngle = 0, rightEndAngle = 0, rightStartPeakAngle = 0, rightEndPeakAngle = 0,
             leftStartAngle = 0, leftEndAngle = 0, leftStartPeakAngle = 0, leftEndPeakAngle = 0;
  };
  PowerData GetPowerData() const;
  PowerPhase GetPowerPhase() const;
  bool IsShowCyclingAnalysis() const;

  // --- write path: commands to a device through the plug-in (hex is sent in lower case) ---
  void WriteCharaterictis(const std::string& uuid, const std::vector<uint8_t>& bytes);
  void BLETBWriteCharaterictisWithData(const std::string& uuid, const std::vector<uint8_t>& bytes,
                                       const std::string& characteristic);
  void WriteCharacteristicFTMS(const std::string& uuid, const std::vector<uint8_t>& bytes);
  void WriteCharacteristicFTMSWithRetry(const std::string& uuid, const std::vector<uint8_t>& bytes);
  void WriteCharaterictisWahoo(const std::string& uuid, const std::vector<uint8_t>& bytes);
  void SendBikeComputerMsg(const std::string& uuid, const std::string& text);
  void SendIrakeHeartPacket(const std::string& uuid, const std::vector<uint8_t>& bytes);
  void SendIrakeDeviceDataPacket(const std::string& uuid, const std::vector<uint8_t>& bytes);
  void BLETBWriteCC05(const std::string& uuid, const std::vector<uint8_t>& bytes);

  // --- plug-in callbacks (also reachable by name through Receive) ---
  void OnBleStatusEnable(const std::string&);
  void OnBleStatusDisable(const std::string&);
  void OnBleScanning(const std::string&) { bleScanningStatus = true; }
  void OnBleScanOff(const std::string&) { bleScanningStatus = false; }
  void OnDeviceConnectionStatusStart(const std::string& uuid);
  void OnDeviceConnectionStatusSuccess(const std::string& uuid);
  void OnDeviceConnectionStatusFail(const std::string& text);
  void OnDeviceSupport(const std::string& method, const std::string& uuid);
  void OnDeviceVersionChange(const std::string& uuid, int hdVersion, const std::string& softVersion);
  // Any notification callback by method name ("OnPower", "OnFTMSRower", ...); false when the
  // text was ignored (unknown device, malformed text or payload).
  bool OnNotification(const std::string& method, const std::string& text);
  // The notification methods OnNotification reads, by what their payload is; Other for any
  // other name.
  enum class Note : uint8_t {
    Power, Csc, Heart, Fec, IndoorBike, Rower, FtmsControl, RowResistance, C2Rower31, C2Rower32,
    C2Rower36, FFF1, IrakeData, DualData, BikeComputer, LightInfo, Battery, Data, InfoSn, InfoManu,
    InfoMode, CC05, Other
  };
  // Which notification `method` names.
  static Note NoteOf(std::string_view method);
  // OnNotification for a method whose kind was found already (`kind` == NoteOf(method)).
  bool OnNotification(Note kind, const std::string& method, const std::string& text);

  // The whole state of the device-information event body of `dev` with `message`.
  nlohmann::ordered_json DeviceInfoBody(const DeviceStatus& dev, const std::string& message) const;

 private:
  engine::Task<void> TryConnectedUnConfirmedDevice();
  engine::Task<void> NetKeepAlive();
  void StartReconnectLoop();
  void Plugin(const std::string& method, const engine::PluginArgs& args = {});
  void Write(const char* method, const std::string& uuid, const std::vector<uint8_t>& bytes);
  ParseContext MakeContext(const DeviceStatus& dev);
  float ReadBuffered(std::deque<float>& buffer, float value, bool mean);
  static float Flush(std::deque<float>& buffer) { buffer.clear(); return 0; }
  void RegisterCallbacks();
  // The bytes of the notification being parsed, kept from one to the next (their room is
  // made once); a notification that comes while one is parsed uses bytes of its own.
  std::vector<uint8_t> noteBytes_;
  bool noteBytesBusy_ = false;

  ConnectMode connectMode_ = ConnectMode::Bicycle;
  std::deque<float> powers_, speedes_, hearts_, cadences_;
  bool kept_ = false;
};

}  // namespace quorin
