// The hub's remembered devices ("device.dog") and the server device profiles.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/storage/Paths.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

// A directory set in the hooks takes precedence over the engine's persistent path.
std::string BLEBridge::DeviceListPath() const {
  std::string dir = hooks.dataDir;
  if (dir.empty()) dir = engine::Paths::PersistentDataPath();
  return (std::filesystem::path(dir) / kDeviceListFile).string();
}

// Writes one entry per occupied slot. A record shared by three slots is written three times with
// the same uuid and refCount, which is how RestoreLastConnectedDevice knows to join them again.
void BLEBridge::StoreConnectedDevice() {
  if (hooks.store.setInt) hooks.store.setInt("DefaultPowerDevice", defaultPowerDevice);
  if (hooks.store.setString) hooks.store.setString("DefaultPowerDeviceUUID", defaulPowerDeviceUUID);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < kBLETypeCount; ++i) {
    const auto& d = bleDevs[i];
    if (!d) continue;
    nlohmann::ordered_json e;
    e["index"] = i;
    e["name"] = d->Name;
    e["uuid"] = d->UUID;
    e["refCount"] = d->refCount;
    e["manuId"] = d->ManufactorId;
    e["model"] = d->ModelId();
    // This is the hub's search type, not the device's, so the entries of one list carry the same
    // value.
    e["currentSearchType"] = CurrentScanDeviceType;
    e["deviceNum"] = d->DeviceNum;
    e["transmissionType"] = d->TransmissionType;
    e["serial_number_string"] = d->SerialNumberString();
    e["manufacturer_name_string"] = d->ManufacturerNameString();
    e["model_number_string"] = d->ModelNumberString();
    e["supportFTMS"] = d->supportFTMS ? 1 : 0;
    e["hdVersion"] = d->hdVersion;
    // Null marks a version that was not read, so that restoring can tell it from an empty text.
    e["softVersion"] = d->hasSoftVersion ? nlohmann::ordered_json(d->softVersion) : nlohmann::ordered_json(nullptr);
    e["isEcology"] = d->isEcology;
    e["isVrel"] = d->vrel;
    e["npsVersion"] = d->npsVersion;
    e["isNetDevice"] = d->isNetDevice;
    e["isBoot"] = d->nodeBoot;
    e["RootAddress"] = d->RootAddress();
    e["PrivilegedStatus"] = d->privilegedStatus;
    list.push_back(std::move(e));
  }
  // Names come from devices and may hold invalid UTF-8. The strict handler would throw on such
  // bytes; `replace` writes the replacement character instead.
  std::string text = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  engine::Log::Warning("StoreConnectedDevice : ", text);
  // Written beside the file and renamed over it, so a failed write keeps the previous list.
  std::string path = DeviceListPath();
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the test brings out errors that were still waiting in the buffer. The stream
    // is then closed by its scope, before the rename.
    out.flush();
    if (!out) {
      engine::Log::Warning("StoreConnectedDevice : cannot write ", tmp);
      std::remove(tmp.c_str());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    engine::Log::Warning("StoreConnectedDevice : cannot replace ", path, ": ", ec.message());
    std::remove(tmp.c_str());
  }
}

namespace {
// Reads an optional member. A missing key or a value of the wrong JSON type gives the default and
// no exception, so 1 for a bool or 1.5 for an int reads as `def`. The bool case comes first
// because bool also counts as an integral type.
template <typename T>
T Member(const nlohmann::json& e, const char* key, T def) {
  auto it = e.find(key);
  if (it == e.end()) return def;
  if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->get<bool>() : def;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return it->is_string() ? it->get<std::string>() : def;
  } else if constexpr (std::is_integral_v<T>) {
    return it->is_number_integer() ? it->get<T>() : def;
  } else {
    return it->is_number() ? it->get<T>() : def;
  }
}
}  // namespace

// Fills the slots from the stored list. Without a file only the default power device is restored.
// A malformed list or entry throws to the handler below, which empties the slots, including those
// already filled.
void BLEBridge::RestoreLastConnectedDevice() {
  if (hooks.store.getInt) defaultPowerDevice = hooks.store.getInt("DefaultPowerDevice", 0);
  if (hooks.store.getString) defaulPowerDeviceUUID = hooks.store.getString("DefaultPowerDeviceUUID", "");
  std::string path = DeviceListPath();
  if (!std::filesystem::exists(path)) return;
  if (hooks.store.getInt) {
    // The mode is kept per user, and -1 stands for nothing saved. SetMode can unlink devices, so
    // it has to run before the slots are filled.
    int saved = hooks.store.getInt("SportTypeMode" + (hooks.userId ? hooks.userId() : ""), -1);
    if (saved >= 0 && saved <= 2) SetMode(static_cast<ConnectMode>(saved));
  }
  try {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto list = nlohmann::json::parse(ss.str());
    if (!list.is_array()) throw std::runtime_error("device list is not an array");
    for (const auto& e : list) {
      if (!e.is_object()) throw std::runtime_error("device entry is not an object");
      // index, name, uuid and refCount are required: at() throws when one is missing. The later
      // members go through Member and may be absent.
      int index = JsonGet<int>(e.at("index"));
      std::string name = e.at("name").get<std::string>();
      std::string uuid = e.at("uuid").get<std::string>();
      int refCount = JsonGet<int>(e.at("refCount"));
      if (index < 0 || index >= kBLETypeCount) throw std::runtime_error("slot index out of range");
      if (e.contains("currentSearchType") && e["currentSearchType"].is_number_integer())
        CurrentScanDeviceType = e["currentSearchType"].get<int>();
      std::shared_ptr<DeviceStatus> existing;
      // A count of 1 means no other slot shares the record, so no search is made. With refCount 3
      // in three slots, the first entry creates the record and the next two find it by uuid.
      if (refCount != 1)
        for (auto& d : bleDevs)
          if (d && d->UUID == uuid) {
            existing = d;
            break;
          }
      if (existing) bleDevs[index] = existing;
      // These devices are brought back through their own hook, so no new record is made here.
      if (Member(e, "isEcology", false)) {
        engine::Log::Warning("++++++ 发起生态设备重连 index = ", index);
        if (hooks.ecology.startSport) hooks.ecology.startSport();
        continue;
      }
      bool net = Member(e, "isNetDevice", false);
      if (net) {
        engine::Log::Warning("++++++ 发起网络设备重连 index = ", index);
        if (hooks.netConnect) hooks.netConnect(uuid);
      }
      // The slot already points to the shared record; building another would split one device into
      // two.
      if (existing) continue;
      auto d = std::make_shared<DeviceStatus>();
      d->Name = name;
      d->UUID = uuid;
      d->refCount = refCount;
      d->ManufactorId = Member(e, "manuId", 0);
      d->SetModelId(Member(e, "model", 0));
      d->DeviceNum = Member(e, "deviceNum", 0);
      d->TransmissionType = Member(e, "transmissionType", 0);
      d->SetSerialNumberString(Member(e, "serial_number_string", std::string()));
      d->SetManufacturerNameString(Member(e, "manufacturer_name_string", std::string()));
      d->SetModelNumberString(Member(e, "model_number_string", std::string()));
      d->supportFTMS = Member(e, "supportFTMS", 0) == 1;
      d->hdVersion = Member(e, "hdVersion", 0);
      if (e.contains("softVersion") && e["softVersion"].is_string()) {
        d->softVersion = e["softVersion"].get<std::string>();
        d->hasSoftVersion = true;
      }
      d->vrel = Member(e, "isVrel", false);
      d->isNetDevice = net;
      d->nodeBoot = Member(e, "isBoot", false);
      d->rootAdress = Member(e, "RootAddress", 0);
      d->privilegedStatus = Member(e, "PrivilegedStatus", 0);
      // Status 4 marks a remembered device that waits for the reconnect loop.
      d->connectStatus = 4;
      if (hooks.makePowerChecker) d->powerChecker = hooks.makePowerChecker();
      bleDevs[index] = d;
    }
  } catch (const std::exception& ex) {
    engine::Log::Error("[DEVICE] device list ", path, ": ", ex.what());
    for (auto& d : bleDevs) d.reset();
    engine::Log::Warning("bleDevs all is null");
  }
}

void BLEBridge::QueryDeviceProfile() {
  if (!hooks.fetch) return;
  // The answer may arrive after the hub is gone, so the callback captures no `this` and checks
  // `manager` when it runs. A failed request leaves the profiles as they were.
  hooks.fetch(DeviceProfiles::kManufacturePath, [](bool ok, const nlohmann::json& data) {
    if (ok && manager) manager->profiles.ParseManufactureList(data);
  });
  hooks.fetch(DeviceProfiles::kSpuInfosPath, [](bool ok, const nlohmann::json& data) {
    if (ok && manager) manager->profiles.ParseSpuInfos(data);
  });
}

}  // namespace quorin
