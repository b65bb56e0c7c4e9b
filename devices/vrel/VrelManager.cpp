#include "devices/vrel/VrelManager.h"

#include <cstdio>
#include <set>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceStatus.h"
#include "devices/bridge/DeviceUtils.h"
#include "devices/control/RoadTransMan.h"
#include "devices/control/TrainerCommands.h"
#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "net/http/Telemetry.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"

namespace quorin {

VrelHooks VrelHooks::Defaults() {
  VrelHooks h;
  h.findDevice = [](const std::string& uuid) -> std::shared_ptr<DeviceStatus> {
    return BLEBridge::manager ? BLEBridge::manager->GetDeviceInfoByUUID(uuid) : nullptr;
  };
  h.write = [](const std::string& uuid, const std::vector<uint8_t>& bytes) {
    if (BLEBridge::manager) BLEBridge::manager->BLETBWriteCC05(uuid, bytes);
  };
  h.bridgeAlive = [] { return BLEBridge::manager != nullptr; };
  h.hub = []() -> MessageHub* { return GameController::manager ? &GameController::manager->tinyMsgHub : nullptr; };
  h.toast = [](const std::string& text) {
    if (GameController::manager && GameController::manager->fullScreenWarningAlert)
      GameController::manager->fullScreenWarningAlert->Show(text);
  };
  h.ftp = [] { return GameController::manager ? static_cast<int>(GameController::manager->userInfo.FTP) : 0; };
  h.roadIntension = []() -> std::optional<float> {
    if (GameController::manager && GameController::manager->settingsInfo)
      return GameController::manager->settingsInfo->roadIntension;
    return std::nullopt;
  };
  h.setRoadTurnOn = [](int32_t v) {
    if (GameController::manager && GameController::manager->settingsInfo)
      GameController::manager->settingsInfo->SetRoadTurnOn(v);
  };
  h.signedIn = [] { return !GameController::manager || !GameController::manager->serverToken.empty(); };
  h.logConsent = [] { return DeviceLog::PrivacyAgreed(); };
  h.localTimeMs = [] { return NetManager::GetTime(); };
  h.postLog = [](const std::string& path, const std::string& body) {
    auto json = nlohmann::ordered_json::parse(body, nullptr, false);
    DeviceLog::PostIdentifying(path, json.is_discarded() ? nlohmann::ordered_json(body) : json);
  };
  return h;
}

VrelHooks VrelManager::hooks = VrelHooks::Defaults();

namespace {
struct SessionEntry {
  std::weak_ptr<DeviceStatus> dev;
  std::unique_ptr<VrelManager> session;
};
std::map<std::string, SessionEntry>& Sessions() {
  static std::map<std::string, SessionEntry> s;
  return s;
}
std::set<std::string>& BatteryPolls() {
  static std::set<std::string> s;
  return s;
}
std::optional<std::vector<uint8_t>> Decode(const std::string& text, std::string* uuid = nullptr) {
  auto split = HexUtil::SplitData(text);
  if (!split) return std::nullopt;
  if (uuid) *uuid = split->first;
  return HexUtil::StringToByteArray(split->second);
}
int U16(const std::vector<uint8_t>& b, size_t i) { return b[i] | (b[i + 1] << 8); }
std::string Text(const std::vector<uint8_t>& b, size_t from, size_t n) {
  std::string s(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
  while (!s.empty() && (s.back() == '\0' || static_cast<unsigned char>(s.back()) == 0xFF)) s.pop_back();
  return s;
}
// Waits until `done` or `seconds` of virtual time have passed, checking once per frame.
engine::Task<void> WaitAtMost(double seconds, std::function<bool()> done) {
  double until = engine::MainLoop::Get().Time() + seconds;
  while (!done() && engine::MainLoop::Get().Time() < until) {
    auto next = engine::NextFrame();
    co_await next;
  }
}
}  // namespace

VrelManager::VrelManager() {
  BleRoadDic = {{1, "0109{0}FFFFFFFF"}, {2, "0107{0}FFFFFFFF"}, {3, "0105{0}FFFFFFFF"},
                {4, "0101{0}FFFFFFFF"}, {5, "0103{0}FFFFFFFF"}, {6, "0108{0}FFFFFFFF"},
                {7, "0104{0}FFFFFFFF"}, {8, "0106{0}FFFFFFFF"}, {9, "0102{0}FFFFFFFF"},
                {-1, "0100{0}FFFFFFFF"}};
}

VrelManager& VrelManager::Session(const std::shared_ptr<DeviceStatus>& dev) {
  auto& e = Sessions()[dev->UUID];
  if (!e.session || e.dev.lock() != dev) {
    e.dev = dev;
    e.session = std::make_unique<VrelManager>();
    e.session->zoloStatus.uuid = dev->UUID;
  }
  return *e.session;
}

VrelManager* VrelManager::Find(const std::string& uuid) {
  auto it = Sessions().find(uuid);
  if (it == Sessions().end() || it->second.dev.expired()) return nullptr;
  return it->second.session.get();
}

void VrelManager::ResetSessions() {
  Sessions().clear();
  BatteryPolls().clear();
}

void VrelManager::Install() {
  BLEBridge::hooks.onVrelConnected = [](DeviceStatus& d) {
    if (!hooks.findDevice) return;
    auto dev = hooks.findDevice(d.UUID);
    if (!dev) return;
    engine::StartDetached(Session(dev).SendMessage(dev->UUID));
  };
  BLEBridge::hooks.onPageProtocol = [](DeviceStatus& d, const std::string& text) {
    if (auto* s = Find(d.UUID)) s->ReceiveMessage(text);
  };
  RoadTransMan::hooks.vrelStatus = [](const DeviceStatus& d) {
    auto* s = Find(d.UUID);
    return s ? s->Status() : 0;
  };
  RoadTransMan::hooks.sendRoadTurn = [](DeviceStatus& d, bool on) {
    if (auto* s = Find(d.UUID)) s->SendNoStatus(d.UUID, SetMessageForRoadTurn(on));
  };
  RoadTransMan::hooks.sendRoadFeel = [](DeviceStatus& d, int feelId, float intensity) {
    if (auto* s = Find(d.UUID)) s->SendNoStatus(d.UUID, s->SetMessageForRoadFeel(feelId, intensity));
  };
  // A new FTP goes to the rider's trainer (or spinning bike) only, when it speaks the page
  // protocol; shifters and other page-protocol devices keep theirs.
  // A mapped button use is reported to the log server.
  hooks.sendExchange = [](int key, int function) { Telemetry::SendZOLOExchangeMsg(key, function); };
  GameController::sendFtpToTrainer = [](float) {
    auto dev = TrainerCommands::CanSetLightMode();
    if (!dev || !dev->vrel) return;
    engine::StartDetached(Session(dev).SendFtp(dev->UUID));
  };
}

std::shared_ptr<DeviceStatus> VrelManager::Device(const std::string& uuid) const {
  return hooks.findDevice ? hooks.findDevice(uuid) : nullptr;
}

bool VrelManager::IsValidDevice(const std::string& uuid) const { return Device(uuid) && status != 3; }
bool VrelManager::IsZOLO(const std::string& uuid) const {
  return IsValidDevice(uuid) && Device(uuid)->ModelId() == DeviceModelId::ZOLO;
}
bool VrelManager::IsVornaEco(const std::string& uuid) const {
  return IsValidDevice(uuid) && Device(uuid)->ModelId() == DeviceModelId::VornaEco;
}

// ------------------------------------------------------------------ writes and replies

void VrelManager::SendDeviceCC05(const std::string& uuid, std::optional<VrelMessage> message) {
  auto dev = Device(uuid);
  if (!dev || !dev->vrel || dev->nodeBoot) return;
  currentMessage = message;
  if (!message) return;
  pendingToRoot_ = message->address == "80";
  if (pendingToRoot_) currentMessage->address = Hex2(dev->RootAddress());
  writtenAddress_ = currentMessage->address;
  std::string text = currentMessage->ToString();
  engine::Log::Info("[VREL] write " + text + " at " + std::to_string(engine::MainLoop::Get().Time()));
  if (hooks.write) hooks.write(dev->UUID, currentMessage->ToBytes());
  status = 1;
}

void VrelManager::SendNoStatus(const std::string& uuid, std::optional<VrelMessage> message) {
  auto dev = Device(uuid);
  if (!dev || !dev->vrel || !message || dev->nodeBoot) return;
  if (message->address == "80") message->address = Hex2(dev->RootAddress());
  engine::Log::Info("[VREL] write (no status) " + message->ToString());
  if (hooks.write) hooks.write(dev->UUID, message->ToBytes());
}

engine::Task<void> VrelManager::SendRetryCount(std::string uuid, VrelMessage message) {
  if (status == 3 || !Device(uuid)) co_return;
  SendDeviceCC05(uuid, message);
  auto wait = WaitAtMost(waitTime, [this] { return status == 2 || !BridgeAlive(); });
  co_await wait;
}

engine::Task<void> VrelManager::SendRetry(std::string uuid, VrelMessage message) {
  for (;;) {
    if (retryCount > maxRetryCount) {
      status = 3;
      engine::Log::Warning("[VREL] no reply to " + message.ToString() + " after " + std::to_string(retryCount) +
                           " attempts; session failed");
      ResetMessage();
      co_return;
    }
    engine::Log::Info("[VREL] attempt " + std::to_string(retryCount) + " " + message.ToString());
    auto attempt = SendRetryCount(uuid, message);
    co_await attempt;
    if (status == 2) {
      ResetMessage();
      co_return;
    }
    ++retryCount;
  }
}

void VrelManager::ResetMessage() {
  currentMessage.reset();
  retryCount = 0;
}

void VrelManager::ReceiveMessage(const std::string& text) {
  std::string uuid;
  auto bytes = Decode(text, &uuid);
  if (!bytes) {
    if (HexUtil::SplitData(text)) engine::Log::Warning("[VREL] unreadable notification " + text);
    return;
  }
  if (bytes->size() < 4) return;
  int resource = (*bytes)[2], page = (*bytes)[3];
  HandleResourcesID(uuid, 0, resource, page, text);
  Check(*bytes);
  if (!(resource == 0x11 && page == 0xE5)) engine::Log::Info("[VREL] received " + text);
}

void VrelManager::Check(const std::vector<uint8_t>& reply) {
  if (!currentMessage || reply.size() < 4) return;
  if (currentMessage->resourcesID != reply[2] || currentMessage->pageID != reply[3]) return;
  // The unit: a request to the root is answered by the root (its address may only become
  // known with this very reply, the page-1 handler runs first); a unit request by that unit.
  int unit = reply[0];
  bool unitOk = Hex2(unit) == writtenAddress_;
  if (!unitOk && pendingToRoot_) {
    auto dev = Device(zoloStatus.uuid);
    unitOk = (unit & 0x80) && (!dev || dev->RootAddress() == (unit | 0x80));
  }
  if (!unitOk) return;
  // A device that echoes the function code tells a read's answer from a write's.
  if ((reply[1] == 0xF1 || reply[1] == 0xF2) && Hex2(reply[1]) != currentMessage->functionCode) return;
  int sub = currentMessage->SubId();
  if (sub >= 0 && (reply.size() < 5 || reply[4] != sub)) return;
  status = 2;
  currentMessage.reset();
  retryCount = 0;
}

void VrelManager::HandleResourcesID(const std::string&, int, int resource, int page, const std::string& text) {
  if (resource == 0x01) {
    switch (page) {
      case 0x01: HandlePageOne(text); return;
      case 0x11: HandlePage11(text); return;
      case 0x12: zoloStatus.ParseSPUIdentitySwitchData(text); return;
      case 0x13: HandlePage13(text); return;
      case 0x14: HandlePage14(text); return;
      case 0x32: HandlePage32(text); return;
      case 0xF2: {
        auto b = Decode(text);
        if (!b || b->size() < 5) return;
        if ((*b)[4] == 0x13) zoloStatus.ParseSceneListData(text);
        else if ((*b)[4] == 0x12) HandlePageBanlance(text);
        return;
      }
      default: return;
    }
  }
  if (resource == 0x11 && page == 0xE5) HandlePageE5(text);
  else if (resource == 0x10 && page == 0xE5) zoloStatus.ParseButtonEventData(text);
  else if (resource == 0x22 && page == 0xE4) zoloStatus.JudgeAuthOrswitch(text);
  else if (resource == 0x22 && page == 0x01) zoloStatus.ParseGearData(text);
  else if (resource == 0x22 && page == 0xF0) zoloStatus.ParseBatteryData(text);
}

// ------------------------------------------------------------------ connect sequence

engine::Task<void> VrelManager::SendMessage(std::string uuid) {
  if (status != 0) co_return;
  try {
    {
      auto s = SendRetry(uuid, SetPageOne());
      co_await s;
    }
    auto dev = Device(uuid);
    if (!dev || status == 3) co_return;
    if (dev->nodeBoot) {
      if (hooks.toast) hooks.toast(Tr("当前设备是boot模式,请去哈维助手升级你的设备"));
      co_return;
    }
    if (DeviceUtils::Lower(dev->Name).rfind("zolo1", 0) == 0) {
      auto s = SendRetry(uuid, ZOLOStatus::SetSwitchSpuMessage());
      co_await s;
      if (!IsValidDevice(uuid)) co_return;
    }
    {
      auto s = SendRetry(uuid, SetPage11());
      co_await s;
    }
    if (!IsValidDevice(uuid)) co_return;
    if (IsZOLO(uuid)) {
      auto s = SendAuthenticationMessage(uuid);
      co_await s;
    }
    if (!IsValidDevice(uuid)) co_return;
    {
      auto s = SendRetry(uuid, SetPage13());
      co_await s;
    }
    if (!IsValidDevice(uuid)) co_return;
    if (IsZOLO(uuid)) {
      auto s = GetSceneListByServer(uuid);
      co_await s;
    }
    if (!IsValidDevice(uuid)) co_return;
    {
      auto s = SendRetry(uuid, SetPage14());
      co_await s;
    }
    if (!IsValidDevice(uuid)) co_return;
    bool zolo = IsZOLO(uuid);
    if (!zolo) {
      {
        auto s = SendRetry(uuid, SetMessageForFtp());
        co_await s;
      }
      if (!IsValidDevice(uuid)) co_return;
      {
        auto q = QueryError(uuid);
        co_await q;
      }
      if (!IsValidDevice(uuid)) co_return;
      if (IsVornaEco(uuid)) {
        auto s = SendRetry(uuid, SetMessageForBanlance());
        co_await s;
        if (!IsValidDevice(uuid)) co_return;
      }
    }
    status = 4;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[VREL] connect sequence stopped: ") + e.what());
  }
}

// ------------------------------------------------------------------ pages

void VrelManager::HandlePageOne(const std::string& text) {
  std::string uuid;
  auto b = Decode(text, &uuid);
  if (!b || b->size() < 13) return;
  auto dev = Device(uuid);
  if (!dev) return;
  dev->rootAdress = (*b)[4];
  dev->nodeBoot = ((*b)[4] & 0x80) != 0;
  dev->ManufactorId = U16(*b, 7);
}

void VrelManager::HandlePage11(const std::string& text) {
  std::string uuid;
  auto b = Decode(text, &uuid);
  if (!b || b->size() < 21) return;
  auto dev = Device(uuid);
  if (!dev) return;
  dev->Revision = (*b)[4];
  dev->Major = (*b)[5] / 10;
  dev->Minor = (*b)[5] % 10;
  dev->spuConfigCode = (*b)[6];
  dev->hdVersion = (*b)[7];
  dev->ManufactorId = U16(*b, 8);
  dev->SetModelId(U16(*b, 10));
}

void VrelManager::HandlePage13(const std::string& text) {
  std::string uuid;
  auto b = Decode(text, &uuid);
  if (!b || b->size() < 39) return;
  auto dev = Device(uuid);
  if (!dev) return;
  dev->DeviceNum = U16(*b, 4);
  std::string name = Text(*b, 6, 14);
  dev->SetSerialNumberString(Text(*b, 20, 19));
  engine::Log::Info("[VREL] identity name=" + name + " device number=" + std::to_string(dev->DeviceNum));
}

void VrelManager::HandlePage14(const std::string& text) {
  std::string uuid;
  auto b = Decode(text, &uuid);
  if (!b || b->size() < 23) return;
  auto dev = Device(uuid);
  if (!dev) return;
  dev->SetManufacturerNameString(Text(*b, 4, 19));
}

void VrelManager::HandlePage32(const std::string& text) {
  std::string uuid;
  auto b = Decode(text, &uuid);
  if (!b || b->size() <= 4 || !currentMessage) return;
  std::vector<ErrorInfo> list;
  size_t n = b->size() / 4 - 1;
  for (size_t i = 0; i < n; ++i) {
    size_t at = 4 + i * 4;
    list.push_back({std::to_string(U16(*b, at)), U16(*b, at + 2)});
  }
  if (auto dev = Device(uuid)) UploadError(*dev, list);
}

void VrelManager::HandlePageBanlance(const std::string& text) {
  std::string uuid;
  auto b = Decode(text, &uuid);
  if (!b || b->size() < 27) return;
  auto dev = Device(uuid);
  if (!dev) return;
  auto& v = *b;
  dev->SetAngle(DeviceStatus::RightStart, v[6]);
  dev->SetAngle(DeviceStatus::RightEnd, v[7]);
  dev->SetAngle(DeviceStatus::RightStartPeak, v[8]);
  dev->SetAngle(DeviceStatus::RightEndPeak, v[9]);
  dev->RightTorque = static_cast<uint32_t>(U16(v, 10));
  // 254 marks "no value" on either pedal.
  dev->SetRightPedalSmoothness(v[12] == 254 ? 0 : v[12]);
  dev->SetAngle(DeviceStatus::LeftStart, v[13]);
  dev->SetAngle(DeviceStatus::LeftEnd, v[14]);
  dev->SetAngle(DeviceStatus::LeftStartPeak, v[15]);
  dev->SetAngle(DeviceStatus::LeftEndPeak, v[16]);
  dev->LeftTorque = static_cast<uint32_t>(U16(v, 17));
  dev->SetLeftPedalSmoothness(v[19] == 254 ? 0 : v[19]);
  if (v[20] > 128) dev->SetLeftRightBalance(v[20]);
  else if (v[20] == 0 || v[20] == 128) dev->SetLeftRightBalance(0);
  dev->SetElectricEnergyStatus(v[21]);
  dev->SetElectricEnergy(static_cast<int>(v[22] | (v[23] << 8) | (v[24] << 16) | (static_cast<uint32_t>(v[25]) << 24)));
}

void VrelManager::HandlePageE5(const std::string& text) {
  std::string uuid;
  auto b = Decode(text, &uuid);
  if (!b || b->size() < 11 || !Device(uuid)) return;
  if ((*b)[4] != 0x07) return;
  if (receiveRoadTurnOn == MessageStatus::sended) receiveRoadTurnOn = MessageStatus::receive;
  if (hooks.setRoadTurnOn) hooks.setRoadTurnOn((*b)[5]);
}

VrelMessage VrelManager::SetMessageForFtp() {
  int ftp = hooks.ftp ? hooks.ftp() : 0;
  uint16_t v = static_cast<uint16_t>(ftp);
  return {"80", "F2", 0x11, 0xE5, "06" + Hex2(v & 0xFF) + Hex2(v >> 8) + "FFFFFFFF"};
}

VrelMessage VrelManager::SetMessageForRoadFeel(int feelId) const {
  return SetMessageForRoadFeel(feelId, hooks.roadIntension ? hooks.roadIntension() : std::nullopt);
}

VrelMessage VrelManager::SetMessageForRoadFeel(int feelId, std::optional<float> intension) const {
  auto it = BleRoadDic.find(feelId);
  std::string tpl = it != BleRoadDic.end() ? it->second : BleRoadDic.at(-1);
  std::string value = intension ? Hex2(static_cast<int>(*intension * 100)) : "64";
  tpl.replace(tpl.find("{0}"), 3, value);
  return {"80", "F2", 0x11, 0xE5, tpl};
}

// ------------------------------------------------------------------ features

engine::Task<void> VrelManager::WaitRootAddress(std::string uuid) {
  auto w = WaitAtMost(20.0, [this, uuid] {
    auto d = Device(uuid);
    return !BridgeAlive() || !d || d->RootAddress() != 0x80;
  });
  co_await w;
}

engine::Task<void> VrelManager::SendFtp(std::string uuid) {
  auto w = WaitRootAddress(uuid);
  co_await w;
  Ftp(uuid);
}

void VrelManager::Ftp(const std::string& uuid) {
  auto d = Device(uuid);
  if (BridgeAlive() && d && d->connectStatus == 1) SendNoStatus(uuid, SetMessageForFtp());
}

engine::Task<void> VrelManager::SendLight(std::string uuid) {
  auto first = engine::WaitSeconds(1.5);
  co_await first;
  auto w = WaitRootAddress(uuid);
  co_await w;
  light(uuid);
}

void VrelManager::light(const std::string& uuid) {
  auto d = Device(uuid);
  if (d && d->connectStatus == 1) SendNoStatus(uuid, SetMessageForLightMode());
}

engine::Task<void> VrelManager::SendRoadTurn(std::string uuid, bool isTurnOn) {
  receiveRoadTurnOn = MessageStatus::none;
  SendNoStatus(uuid, SetMessageForRoadTurn(isTurnOn));
  receiveRoadTurnOn = MessageStatus::sended;
  auto w = WaitAtMost(waitTime, [this] { return !BridgeAlive() || receiveRoadTurnOn == MessageStatus::receive; });
  co_await w;
}

void VrelManager::QueryRoadTurn(const std::string& uuid) { SendNoStatus(uuid, SetMessageForQueryRoadTurn()); }

engine::Task<void> VrelManager::QueryError(std::string uuid) {
  if (!Device(uuid)) co_return;
  auto s = SendRetry(uuid, SetMessageForQueryError());
  co_await s;
}

void VrelManager::UploadError(const DeviceStatus& dev, const std::vector<ErrorInfo>& list) {
  if (list.empty()) return;
  int type = 0;
  if (BLEBridge::manager)
    for (int slot = 0; slot < kBLETypeCount; ++slot)
      if (auto d = BLEBridge::manager->GetDeviceInfoByType(slot); d && d->UUID == dev.UUID) {
        type = DeviceUtils::GetUploadDeviceType(static_cast<BLEType>(slot));
        break;
      }
  char fw[32];
  std::snprintf(fw, sizeof fw, "%d.%d.%02d", dev.Major, dev.Minor, dev.Revision);
  nlohmann::ordered_json base = {{"name", dev.Name},
                                 {"RSSI", ""},
                                 {"type", type},
                                 {"uuid", dev.UUID},
                                 {"SN", dev.SN()},
                                 {"manufacturerID", dev.ManufactorId},
                                 {"manufacturerName", dev.ManufacturerNameString()},
                                 {"modelNo", dev.ModelId()},
                                 {"hardwareVersion", dev.hdVersion},
                                 {"firmwareVevision", std::string(fw)},
                                 {"time", hooks.serverTimeMs ? hooks.serverTimeMs() : 0},
                                 {"applicationState", "foreground"},
                                 {"eventId", ""}};
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  for (auto& e : list) errors.push_back({{"error_code", e.error_code}, {"frequency", e.frequency}});
  nlohmann::ordered_json body = {{"baseInfo", base}, {"error_info", errors}};
  // Serial and address identify the rider's device: only with the rider's consent.
  if (!hooks.logConsent || !hooks.logConsent()) {
    engine::Log::Info("[VREL] device error log not uploaded (no consent), " + std::to_string(list.size()) + " entries");
    return;
  }
  SendEventToDataCollection("error", "upload", body.dump());
}

void VrelManager::SendEventToDataCollection(const std::string& pageName, const std::string& eventContent,
                                            const std::string& bytes) {
  if (hooks.postLog) hooks.postLog("/quorin/vorna/" + pageName + "/" + eventContent, bytes.empty() ? "-" : bytes);
}

engine::Task<void> VrelManager::SendAuthenticationMessage(std::string uuid) {
  zoloStatus.authResult = -1;
  {
    auto s = SendRetry(uuid, ZOLOStatus::SetReadAuthenticationMessage());
    co_await s;
  }
  if (!IsValidDevice(uuid)) co_return;
  auto answer = zoloStatus.CreatePassword();
  auto msg = ZOLOStatus::SetWriteAuthenticationMessage();
  msg.data.replace(msg.data.find("{0}"), 3, HexUtil::ToUpperHex(answer));
  zoloStatus.authResult = -1;
  {
    auto s = SendRetry(uuid, msg);
    co_await s;
  }
  if (!IsValidDevice(uuid)) co_return;
  if (zoloStatus.authResult != 0) {
    // The device refused the answer: it will not take the smart-shifting requests.
    engine::Log::Error("[ZOLO] handshake refused by the device (result " + std::to_string(zoloStatus.authResult) + ")");
    co_return;
  }
  {
    auto s = SendRetry(uuid, ZOLOStatus::SetSceneListMessage());
    co_await s;
  }
  if (!IsValidDevice(uuid)) co_return;
  {
    auto s = SendRetry(uuid, ZOLOStatus::SetReadGearMessage(0x8C));
    co_await s;
  }
  {
    auto s = SendRetry(uuid, ZOLOStatus::SetReadGearMessage(0x8D));
    co_await s;
  }
  if (!IsValidDevice(uuid)) co_return;
  engine::StartDetached(GetBattrayLevel(uuid));
  auto w = engine::WaitFrames{5};
  co_await w;
}

engine::Task<void> VrelManager::GetBattrayLevel(std::string uuid) {
  if (!Device(uuid) || !BatteryPolls().insert(uuid).second) co_return;
  for (;;) {
    if (auto d = Device(uuid))
      if (auto* s = Find(uuid)) s->SendNoStatus(uuid, ZOLOStatus::SetBatteryMessage());
    auto w = engine::WaitSeconds(600);
    co_await w;
  }
}

void VrelManager::SwitchZoloScene(const std::string& uuid, int sceneNumber) {
  auto msg = ZOLOStatus::SetSceneSwitchMessage();
  std::string n = std::to_string(sceneNumber);
  if (n.size() % 2) n = "0" + n;
  msg.data.replace(msg.data.find("{0}"), 3, n);
  SendNoStatus(uuid, msg);
}

bool VrelManager::WriteGearEntry(const DeviceStatus& dev, const DeviceEventWriter& writer) {
  auto* s = Find(dev.UUID);
  if (!s || !s->zoloStatus.GearChangeEvent) return false;
  auto& z = s->zoloStatus;
  DeviceEventEntry e = BLEBridge::DeviceEntry(dev, z.BleGearAddress == 0x8D ? 42 : 43);
  e.GearChangeData = ZOLOStatus::ParseGearChangeData(z.currentGearRear, z.currentGearFront, z.totalGearsRear, z.totalGearsFront);
  int64_t ms = hooks.localTimeMs ? hooks.localTimeMs() : static_cast<int64_t>(engine::MainLoop::Get().UnscaledTime() * 1000);
  e.Timestamp = ms / 1000;
  engine::Log::Info("[ZOLO] gear entry front " + std::to_string(z.currentGearFront) + " rear " +
                    std::to_string(z.currentGearRear));
  if (writer) writer(e);
  z.GearChangeEvent = false;
  return true;
}

bool VrelManager::WriteZoloGearData() {
  auto* bridge = BLEBridge::manager;
  if (!bridge) return false;
  auto dev = bridge->GetDeviceInfoByType(BLEType::ZOLO);
  auto& h = BLEBridge::hooks;
  if (!dev || !h.recordWriter || !h.isRecording || !h.isRecording()) return false;
  return WriteGearEntry(*dev, h.recordWriter);
}

std::string VrelManager::EscapeSegment(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else out += "%" + Hex2(c);
  }
  return out;
}

engine::Task<void> VrelManager::GetSceneListByServer(std::string uuid) {
  auto signedIn = WaitAtMost(1e9, [] { return !hooks.signedIn || hooks.signedIn(); });
  co_await signedIn;
  auto dev = Device(uuid);
  if (!dev || !hooks.fetchScenes) co_return;
  std::string path = "/api/v1/zolo/scene/" + EscapeSegment(dev->SN());
  engine::Log::Info("[ZOLO] scene list " + path);
  auto done = std::make_shared<bool>(false);
  auto code = std::make_shared<int>(0);
  auto data = std::make_shared<nlohmann::json>();
  hooks.fetchScenes(path, [done, code, data](int c, const nlohmann::json& d) {
    *code = c;
    *data = d;
    *done = true;
  });
  auto w = engine::WaitUntil([done] { return *done; });
  co_await w;
  if (*code != 200) {
    engine::Log::Warning("[ZOLO] scene list failed with code " + std::to_string(*code));
    co_return;
  }
  bool ok = false;
  auto list = ZOLOStatus::ParseServerSceneList(*data, &ok);
  if (!ok) {
    engine::Log::Warning("[ZOLO] scene list reply unreadable; keeping the previous list");
    co_return;
  }
  zoloStatus.serverSceneList = std::move(list);
  zoloStatus.SetCurrentSceneUI();
  zoloStatus.SetupSceneListUI();
}

}  // namespace quorin
