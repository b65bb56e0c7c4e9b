// The hub's plug-in callbacks: discovery, service reports and notifications.
#include <set>
#include <string_view>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceUtils.h"
#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"
#include "engine/LogWanted.h"

namespace quorin {

// Ties the plug-in's method names to the hub's handlers. Status and discovery names get a handler
// of their own, while service reports share OnDeviceSupport and data methods share OnNotification,
// so those two need the method name passed along with the text.
void BLEBridge::RegisterCallbacks() {
  On("OnBleStatusEnable", [this](const std::string& t) { OnBleStatusEnable(t); });
  On("OnBleStatusDisable", [this](const std::string& t) { OnBleStatusDisable(t); });
  On("OnBleScanning", [this](const std::string& t) { OnBleScanning(t); });
  On("OnBleScanOff", [this](const std::string& t) { OnBleScanOff(t); });
  On("OnDeviceConnectionStatusStart", [this](const std::string& t) { OnDeviceConnectionStatusStart(t); });
  On("OnDeviceConnectionStatusSuccess", [this](const std::string& t) { OnDeviceConnectionStatusSuccess(t); });
  On("OnDeviceConnectionStatusFail", [this](const std::string& t) { OnDeviceConnectionStatusFail(t); });
  On("OnBleDiscover", [this](const std::string& t) { OnBleDiscover(t); });
  for (const char* m : {"OnDeviceSupportFEC", "OnDeviceSupportPower", "OnDeviceSupportCSC", "OnDeviceSupportHeart",
                        "OnDeviceSupportFTMS", "OnDeviceSupportFTMSRower", "OnDeviceSupportWahoo",
                        "OnDeviceSupportFFF0", "OnDeviceSupportBattery"}) {
    // The name is copied into a string that the lambda captures by value, because the callback
    // runs long after this loop variable is gone.
    std::string method = m;
    On(method, [this, method](const std::string& t) { OnDeviceSupport(method, t); });
  }
  for (const char* m : {"OnPower", "OnCsc", "OnHeart", "OnFec", "OnFTMSIndoorBike", "OnFTMSRower", "OnFTMSControl",
                        "OnRowResistanceLevelData", "OnC2Rower31", "OnC2Rower32", "OnC2Rower36", "OnFFF1Data",
                        "OnIrakeDeviceData", "OnDualData", "OnBikeComputer", "OnDeviceLightInfo", "OnBattery",
                        "OnData", "OnDeviceInfoSn", "OnDeviceInfoManu", "OnDeviceInfoMode",
                        "OnDeviceReceiveCC05"}) {
    std::string method = m;
    // The kind is found here once; each notification then goes straight to its parser.
    const Note kind = NoteOf(method);
    On(method, [this, method, kind](const std::string& t) { OnNotification(kind, method, t); });
  }
}

// ---------------------------------------------------------------- discovery

void BLEBridge::StartScan(int type) {
  // The old report is dropped first, so ListSearchable offers nothing from the previous search
  // while the new one has yet to report.
  devicesString.clear();
  // OnDeviceSupport reads this type to decide which further slots a device may fill. StopScan
  // leaves it set, since services are reported after the search has ended and a device was
  // connected.
  CurrentScanDeviceType = type;
  if (hooks.netStartScan) hooks.netStartScan();
  Plugin("StartScan", {static_cast<int64_t>(type)});
}

void BLEBridge::StopScan() {
  Plugin("StopScan");
  if (hooks.netStopScan) hooks.netStopScan();
}

// A report replaces the list text as a whole, while versions, capability bits and bleDeviceDict
// are added to what earlier reports left. Entries are split at ';' and then into fields; an entry
// that FromList rejects is skipped without losing the others.
void BLEBridge::OnBleDiscover(const std::string& text) {
  devicesString = text;
  for (const auto& entry : SplitFields(text, ';')) {
    if (entry.empty()) continue;
    auto info = BLEBriefInfo::FromList(SplitFields(entry));
    if (!info) continue;
    // Both versions are kept as one text: hdVersion 1 with softVersion "1.5" is stored as "1,1.5".
    AddBleVersion(info->uuid, std::to_string(info->hdVersion) + "," + info->softVersion);
    bleDeviceSearchedBit.Combine(info->deviceBit);
    bleDeviceDict[info->uuid] = *info;
  }
}

std::string BLEBridge::GetBleVersion(const std::string& uuid) const {
  auto it = bleVersion.find(uuid);
  return it == bleVersion.end() ? "" : it->second;
}

// The bits are tested independently, so one value can give several types: 9 is 1 + 8 and gives Fec
// and Heart, while 0 gives an empty list. Bit 4 adds Speed alone, without Cadence.
std::vector<BLEType> BLEBridge::GetDeviceTypes(int bits) {
  std::vector<BLEType> out;
  if (bits & 1) out.push_back(BLEType::Fec);
  if (bits & 2) out.push_back(BLEType::Power);
  if (bits & 4) out.push_back(BLEType::Speed);
  if (bits & 8) out.push_back(BLEType::Heart);
  if (bits & 16) out.push_back(BLEType::SpinningBike);
  return out;
}

// Finds records already in a slot that could also serve `type`. Slots are walked in index order
// and a record is paired with the first slot where it qualifies, so a trainer held as Fec and
// Cadence appears once, as Fec.
std::vector<std::pair<int, std::shared_ptr<DeviceStatus>>> BLEBridge::FilterConnectedDevice(int type) const {
  std::vector<std::pair<int, std::shared_ptr<DeviceStatus>>> out;
  auto listed = [&out](const std::shared_ptr<DeviceStatus>& r) {
    for (auto& [slot, d] : out)
      if (d == r) return true;
    return false;
  };
  const int speed = ToInt(BLEType::Speed), cadence = ToInt(BLEType::Cadence), heart = ToInt(BLEType::Heart);
  for (int i = 0; i < kBLETypeCount; ++i) {
    if (i == ToInt(BLEType::SpinningBike)) continue;
    auto r = bleDevs[i];
    // Sharing is judged by the record pointer, not by the address: slots filled by CopyDeviceTo
    // hold the same object.
    if (!r || listed(r)) continue;
    // This test comes before the network check below, so a network device with supportCSC or
    // supportPower is still offered for speed and cadence. What the check holds back is a network
    // device that has just the FTMS data flags.
    if ((type == speed || type == cadence) && (r->supportCSC || r->supportPower)) {
      out.emplace_back(i, r);
      continue;
    }
    if ((type == cadence && r->FTMS_SupportCadenceData) || (type == speed && r->FTMS_SupportSpeedData) ||
        (type == heart && r->FTMS_SupportHeartData)) {
      if (r->isNetDevice) continue;
      out.emplace_back(i, r);
      continue;
    }
    // A device that also has supportFEC is not offered as a power meter; it is listed when the
    // type asked for is Fec.
    if (type == ToInt(BLEType::Power) && r->supportPower && !r->supportFEC) {
      out.emplace_back(i, r);
      continue;
    }
    if (type == ToInt(BLEType::Fec) && r->supportFEC) out.emplace_back(i, r);
  }
  return out;
}

// Parses the latest report again at each call, so the answer follows the slots as they are now. If
// an address occurs twice, the first entry wins here, whereas bleDeviceDict keeps the last.
std::vector<BLEBriefInfo> BLEBridge::ListSearchable(int type) const {
  std::vector<BLEBriefInfo> out;
  std::set<std::string> seen;
  for (const auto& entry : SplitFields(devicesString, ';')) {
    auto info = BLEBriefInfo::FromList(SplitFields(entry));
    if (!info || ContainsDevice(info->uuid) || !ContainsSearchType(info->deviceBit, type)) continue;
    if (seen.insert(info->uuid).second) out.push_back(*info);
  }
  return out;
}

// The text is the bare address, with no payload. The flag is set whatever was searched for; the
// record is then copied into a further slot only if that slot is empty and the search type fits,
// so a sensor chosen earlier is not displaced.
void BLEBridge::OnDeviceSupport(const std::string& method, const std::string& uuid) {
  auto d = GetDeviceInfoByUUID(uuid);
  if (!d) return;
  const int scan = CurrentScanDeviceType;
  auto empty = [this](BLEType t) { return !bleDevs[ToInt(t)]; };
  if (method == "OnDeviceSupportFEC") {
    d->supportFEC = true;
  } else if (method == "OnDeviceSupportFFF0") {
    d->supportFFF0 = true;
  } else if (method == "OnDeviceSupportWahoo") {
    d->supportWahoo = true;
    d->wahooSimModeSended = false;
  } else if (method == "OnDeviceSupportPower") {
    d->supportPower = true;
    // A device found in a power search also takes the free cadence slot. A speed search leaves
    // that slot alone.
    if (empty(BLEType::Cadence) && scan == ToInt(BLEType::Power)) CopyDeviceTo(BLEType::Cadence, uuid);
  } else if (method == "OnDeviceSupportCSC") {
    d->supportCSC = true;
    if (empty(BLEType::Cadence) && scan == ToInt(BLEType::Fec)) CopyDeviceTo(BLEType::Cadence, uuid);
  } else if (method == "OnDeviceSupportHeart") {
    d->supportHeart = true;
    if (empty(BLEType::Heart) && (scan == ToInt(BLEType::Fec) || scan == ToInt(BLEType::Power) ||
                                  scan == ToInt(BLEType::SpinningBike) || scan == ToInt(BLEType::Rower)))
      CopyDeviceTo(BLEType::Heart, uuid);
  } else if (method == "OnDeviceSupportFTMS" || method == "OnDeviceSupportFTMSRower") {
    if (method == "OnDeviceSupportFTMS") {
      d->supportFTMS = true;
    } else {
      d->supportFTMSRower = true;
      d->UpdateCenterOfRowerAnim();
    }
    d->sendedFTMSStart = false;
    // The wait must not keep the device alive: if its last owner lets go within the three seconds,
    // lock() gives null and the hook is not called.
    std::weak_ptr<DeviceStatus> weak = d;
    // The lambda captures nothing and takes the weak pointer as a parameter. Parameters are copied
    // into the coroutine's frame, but captures would die with this temporary lambda at the end of
    // the statement, before the wait is over.
    StartCoroutine([](std::weak_ptr<DeviceStatus> w) -> engine::Task<void> {
      co_await engine::WaitSecondsRealtime(3.0);
      if (auto dev = w.lock(); dev && hooks.onFtmsSupported) hooks.onFtmsSupported(*dev);
    }(weak));
  }
}

// Fills in the identity of a monitor whose name starts with "PM5". The second word is taken as the
// serial number, so "PM5 430012345" gives "430012345"; a name without that word is logged and the
// record stays as it was.
void BLEBridge::GetSubscribeForC2(const std::string& uuid) {
  auto d = GetDeviceInfoByUUID(uuid);
  if (!d || d->Name.rfind("PM5", 0) != 0) return;
  auto parts = SplitFields(d->Name, ' ');
  if (parts.size() < 2) {
    engine::Log::Warning("++++++ C2 error = ", d->Name);
    return;
  }
  d->SetManufacturerNameString("Concept2");
  d->SetModelNumberString("903");
  d->SetModelId(0);
  d->SetSerialNumberString(parts[1]);
  engine::Log::Info("++++++ C2 SerialNumberString = ", parts[1]);
}

// ---------------------------------------------------------------- notifications

ParseContext BLEBridge::MakeContext(const DeviceStatus& dev) {
  ParseContext ctx;
  ctx.mode = connectMode_;
  ctx.powerCheckerInterval = powerCheckerInterval;
  ctx.slotEmpty = [this](BLEType t) { return !bleDevs[ToInt(t)]; };
  // The context lives for one parse of one notification, while the device's record is held:
  // its id is read from the record (not copied for each notification).
  ctx.copyToSlot = [this, &dev](BLEType t) { CopyDeviceTo(t, dev.UUID); };
  ctx.rider = &hooks.rider;
  return ctx;
}

// An exact, case-sensitive search. A name registered in RegisterCallbacks needs an entry here too,
// or its callback would carry Note::Other and OnNotification would return false for it.
BLEBridge::Note BLEBridge::NoteOf(std::string_view method) {
  static constexpr std::pair<std::string_view, Note> kNames[] = {
      {"OnPower", Note::Power},
      {"OnCsc", Note::Csc},
      {"OnHeart", Note::Heart},
      {"OnFec", Note::Fec},
      {"OnFTMSIndoorBike", Note::IndoorBike},
      {"OnFTMSRower", Note::Rower},
      {"OnFTMSControl", Note::FtmsControl},
      {"OnRowResistanceLevelData", Note::RowResistance},
      {"OnC2Rower31", Note::C2Rower31},
      {"OnC2Rower32", Note::C2Rower32},
      {"OnC2Rower36", Note::C2Rower36},
      {"OnFFF1Data", Note::FFF1},
      {"OnIrakeDeviceData", Note::IrakeData},
      {"OnDualData", Note::DualData},
      {"OnBikeComputer", Note::BikeComputer},
      {"OnDeviceLightInfo", Note::LightInfo},
      {"OnBattery", Note::Battery},
      {"OnData", Note::Data},
      {"OnDeviceInfoSn", Note::InfoSn},
      {"OnDeviceInfoManu", Note::InfoManu},
      {"OnDeviceInfoMode", Note::InfoMode},
      {"OnDeviceReceiveCC05", Note::CC05},
  };
  for (const auto& [name, kind] : kNames)
    if (name == method) return kind;
  return Note::Other;
}

bool BLEBridge::OnNotification(const std::string& method, const std::string& text) {
  return OnNotification(NoteOf(method), method, text);
}

// Takes "address,payload", finds the record and hands the payload to the reader for its kind. The
// result is true when the notification was taken, and false for an unknown device, undecodable
// text or a payload the reader refuses.
bool BLEBridge::OnNotification(Note kind, const std::string& method, const std::string& text) {
  // Notifications come many times a second: the information lines are built only when some
  // log would get them, the device and its payload are read in place, and the method's kind
  // was found once, when its callback was registered.
  const bool info = engine::LogWanted(engine::LogLevel::Info);
  // This must come before the comma check, because the text is free and need not name a device.
  if (kind == Note::Data) {
    if (info) engine::Log::Info("[OnData]: ", text);
    return true;
  }
  // The split is at the first comma, so a payload may contain commas of its own, as a maker's name
  // might.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string_view uuid = std::string_view(text).substr(0, comma);
  const std::string_view payload = std::string_view(text).substr(comma + 1);
  // A shared pointer of its own holds the record to the end of the call, even if a reader or hook
  // empties the slot it was found in.
  std::shared_ptr<DeviceStatus> dev;
  for (auto& r : bleDevs)
    if (r && r->UUID == uuid) {
      dev = r;
      break;
    }
  if (!dev) return false;
  DeviceStatus& d = *dev;

  // These kinds are settled before decoding because their payload is plain text: "Maker" is not
  // hex and would be refused below. The page protocol hook gets the whole text, address included.
  switch (kind) {
    case Note::InfoSn: d.SetSerialNumberString(std::string(payload)); return true;
    case Note::InfoManu: d.SetManufacturerNameString(std::string(payload)); return true;
    case Note::InfoMode: d.SetModelNumberString(std::string(payload)); return true;
    case Note::CC05:
      if (hooks.onPageProtocol) hooks.onPageProtocol(d, text);
      return true;
    default: break;
  }

  std::vector<uint8_t> own;
  // The member buffer is reused to save an allocation per notification. If a reader or hook brings
  // in another notification, the inner call sees the busy flag and decodes into `own`, so the
  // outer call's bytes are not overwritten.
  std::vector<uint8_t>& b = noteBytesBusy_ ? own : noteBytes_;
  // Puts the flag back on every return path. It restores the earlier value and does not simply
  // clear it: an inner call finds true and leaves true, so the outer buffer stays reserved.
  struct Busy {
    bool& flag;
    const bool before;
    ~Busy() { flag = before; }
  } busy{noteBytesBusy_, noteBytesBusy_};
  noteBytesBusy_ = true;
  if (!HexUtil::Decode(payload, b)) {
    engine::Log::Warning("[DEVICE] ", method, ": payload is not hex text from ", d.UUID);
    return false;
  }
  switch (kind) {
    case Note::Power: return BleParsers::ParseCyclingPower(d, b);
    case Note::Csc: return BleParsers::ParseCsc(d, b);
    case Note::Heart: return BleParsers::ParseHeartRate(d, b);
    case Note::Fec: return BleParsers::ParseFec(d, b);
    case Note::IndoorBike: return BleParsers::ParseIndoorBike(d, b, MakeContext(d));
    case Note::Rower: return BleParsers::ParseRower(d, b, MakeContext(d));
    case Note::C2Rower31: return BleParsers::ParseC2Status31(d, b, MakeContext(d));
    case Note::C2Rower32: return BleParsers::ParseC2Status32(d, b, MakeContext(d));
    case Note::C2Rower36: return BleParsers::ParseC2Status36(d, b, MakeContext(d));
    case Note::FFF1: {
      std::string n = DeviceUtils::Lower(d.Name);
      // Taken just for names that start with "boats" or "mok" in any letter case, and not once the
      // device has reported the FTMS rower service.
      if (d.supportFTMSRower || !(n.rfind("boats", 0) == 0 || n.rfind("mok", 0) == 0)) return false;
      return BleParsers::ParseMokRower(d, b, MakeContext(d));
    }
    case Note::IrakeData:
      // The hook runs after a successful parse, so it sees the record with the new values.
      if (!BleParsers::ParseIrake(d, b)) return false;
      if (hooks.onIrakeData) hooks.onIrakeData(d);
      return true;
    case Note::DualData: return BleParsers::ParseDualData(d, b);
    case Note::BikeComputer: return BleParsers::ParseBikeComputer(d, b);
    case Note::RowResistance:
      if (info) engine::Log::Info("OnRowResistanceLevelData", text);
      return BleParsers::ParseResistanceRange(d, b);
    case Note::FtmsControl:
      if (info) engine::Log::Info("FTMS RECV ", payload);
      if (!BleParsers::ParseFtmsControl(d, b)) return false;
      // A name containing "irow" gets the command 0x01 after an accepted control answer. The
      // address is read from the record held by `dev`.
      if (DeviceUtils::Lower(d.Name).find("irow") != std::string::npos) WriteCharacteristicFTMSWithRetry(d.UUID, {0x01});
      return true;
    case Note::LightInfo: {
      if (info) engine::Log::Info("[DEVICE] light info ", text);
      auto reply = BleParsers::ParseLightInfo(b);
      if (reply != BleParsers::LightReply::None && hooks.onLightReply) hooks.onLightReply(d, reply);
      return reply != BleParsers::LightReply::None;
    }
    // The level is logged and not kept on the record; decoding has already shown that the payload
    // is hex.
    case Note::Battery:
      if (info) engine::Log::Info("ByteArrayToString:", HexUtil::ByteArrayToString(b));
      return true;
    default: return false;
  }
}

}  // namespace quorin
