#include "devices/zolo/ZOLOStatus.h"

#include "devices/bridge/DeviceStatus.h"
#include "devices/parsers/HexUtil.h"
#include "devices/vrel/VrelManager.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace {
// The handshake masks the devices check the answer against; kept out of the code's text.
const engine::AppConfig::Setting kMaskA{"zolo_auth_mask_a", static_cast<double>(0x5A3C96E1u),
                                        engine::AppConfig::kSecret, "smart-shifting handshake mask A"};
const engine::AppConfig::Setting kMaskB{"zolo_auth_mask_b", static_cast<double>(0xC3A50F1Eu),
                                        engine::AppConfig::kSecret, "smart-shifting handshake mask B"};

std::optional<std::vector<uint8_t>> Decode(const std::string& text, std::string* uuid = nullptr) {
  auto split = HexUtil::SplitData(text);
  if (!split) return std::nullopt;
  if (uuid) *uuid = split->first;
  return HexUtil::StringToByteArray(split->second);
}
bool HasDevice(const std::string& uuid) {
  return VrelManager::hooks.findDevice && VrelManager::hooks.findDevice(uuid) != nullptr;
}
template <typename T>
void Publish(const T& m) {
  if (!VrelManager::hooks.hub) return;
  if (auto* hub = VrelManager::hooks.hub()) hub->Publish(m);
}
void Toast(const std::string& text) {
  if (VrelManager::hooks.toast) VrelManager::hooks.toast(text);
}
int IntOr(const nlohmann::json& o, const char* key, int def) {
  auto it = o.find(key);
  return it != o.end() && it->is_number_integer() ? it->get<int>() : def;
}
}  // namespace

std::string ButtonEventData::ToString() const {
  return "address=" + std::to_string(address) + " page=" + std::to_string(PageID) + " id=" + std::to_string(Identifier) +
         " type=" + std::to_string(DeviceType) + " index=" + std::to_string(DeviceIndex) + " click=" +
         std::to_string(ButtonClick) + " release=" + std::to_string(ButtonRelease) + " press=" +
         std::to_string(ButtonPress) + " double=" + std::to_string(ButtonDoubleClick) + " long=" +
         std::to_string(ButtonLongPress);
}

std::string SceneListInfo::ToString() const {
  return "scene " + std::to_string(SceneNumber) + " '" + SceneName + "' mode=" + std::to_string(ShiftMode) +
         " front=" + std::to_string(FrontGearCount) + " rear=" + std::to_string(RearGearCount) +
         " flywheel=" + std::to_string(FlywheelCount) + " type=" + std::to_string(Type);
}

void ZOLOStatus::ParseGearData(const std::string& text) {
  auto b = Decode(text);
  if (!b || b->size() < 11) return;
  int address = (*b)[0];
  uint8_t cur = (*b)[6], total = (*b)[7];
  if (address == 0x8C) {
    currentGearRear = cur & 0x1F;
    totalGearsRear = total & 0x1F;
  } else if (address == 0x8D) {
    currentGearFront = cur >> 5;
    totalGearsFront = total >> 5;
  }
  BleGearAddress = address;
  GearChangeEvent = true;
  SetGearUI(address);
}

void ZOLOStatus::SetGearUI(int address) {
  ZoloGearMsg m;
  m.address = address;
  m.currentGearRear = currentGearRear;
  m.currentGearFront = currentGearFront;
  m.totalGearRear = totalGearsRear;
  m.totalGearFront = totalGearsFront;
  Publish(m);
}

void ZOLOStatus::ParseBatteryData(const std::string& text) {
  auto b = Decode(text);
  if (!b || b->size() < 11) return;
  batterySoc = (*b)[9];
  SetBatteryUI(batterySoc);
}

void ZOLOStatus::SetBatteryUI(int soc) {
  if (soc <= 5 && !hasShownLowBatteryWarning) {
    Toast(Tr("电子变速电量过低，请充电"));
    hasShownLowBatteryWarning = true;
  }
  ZoloBatteryMsg m;
  m.batterySoc = soc;
  Publish(m);
}

void ZOLOStatus::ParseButtonEventData(const std::string& text) {
  std::string id;
  auto b = Decode(text, &id);
  if (!b || b->size() < 11) return;
  auto& v = *b;
  ButtonEventData e;
  e.address = v[0];
  e.PageID = v[3];
  e.Identifier = v[4];
  e.DeviceType = v[5] & 0x1F;
  e.DeviceIndex = v[5] >> 5;
  e.ButtonClick = v[6];
  e.ButtonRelease = v[7];
  e.ButtonPress = v[8];
  e.ButtonDoubleClick = v[9];
  e.ButtonLongPress = v[10];
  if (!HasDevice(id)) return;
  engine::Log::Info("[ZOLO] button " + e.ToString());
  ZoloButtonEventMsg m;
  m.buttoninfo = e;
  m.currentServerScene = currentServerSceneInfo;
  Publish(m);
  SendAnalysisedZOLODevice2Server(currentServerSceneInfo, e);
}

void ZOLOStatus::JudgeAuthOrswitch(const std::string& text) {
  auto b = Decode(text);
  if (!b || b->size() < 8) return;
  if ((*b)[4] == 0x0C) ParseAuthenticationData(text);
  else if ((*b)[4] == 0x09) ParseSceneSwitchData(text);
}

void ZOLOStatus::ParseAuthenticationData(const std::string& text) {
  std::string id;
  auto b = Decode(text, &id);
  if (!b || b->size() < 11) return;
  auto& v = *b;
  password = static_cast<uint64_t>(v[7]) | (static_cast<uint64_t>(v[8]) << 8) | (static_cast<uint64_t>(v[9]) << 16) |
             (static_cast<uint64_t>(v[10]) << 24);
  if (!HasDevice(id)) return;
  authResult = v[6];
  engine::Log::Info("[ZOLO] handshake process " + std::to_string(v[5]) + " result " + std::to_string(v[6]));
}

uint64_t ZOLOStatus::ShiftingAuthorization(uint64_t value) {
  auto crcWith = [value](uint32_t mask) {
    uint32_t x = static_cast<uint32_t>(value) ^ mask;
    uint8_t bytes[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
                        static_cast<uint8_t>(x >> 24)};
    return static_cast<uint64_t>(VrelCrc::CalCRC16(bytes, 4));
  };
  return crcWith(static_cast<uint32_t>(kMaskA.Int())) * 65536 + crcWith(static_cast<uint32_t>(kMaskB.Int()));
}

std::vector<uint8_t> ZOLOStatus::CreatePassword() {
  engine::Log::Info("[ZOLO] handshake challenge received");
  password = ShiftingAuthorization(password);
  uint32_t low = static_cast<uint32_t>(password);
  return {static_cast<uint8_t>(low), static_cast<uint8_t>(low >> 8), static_cast<uint8_t>(low >> 16),
          static_cast<uint8_t>(low >> 24)};
}

void ZOLOStatus::ParseSPUIdentitySwitchData(const std::string& text) {
  std::string id;
  auto b = Decode(text, &id);
  if (!b || b->size() < 11 || !HasDevice(id)) return;
  engine::Log::Info("[ZOLO] SPU layer " + std::to_string((*b)[4]) + " supported " + std::to_string((*b)[5] != 0));
}

void ZOLOStatus::ParseSceneListData(const std::string& text) {
  std::string id;
  auto b = Decode(text, &id);
  engine::Log::Info("[ZOLO] scene list page " + text);
  if (!b || b->size() < 8) return;
  auto& v = *b;
  totalScenes = v[6];
  currentSceneNumber = v[7];
  if (!HasDevice(id)) return;
  localScenesList.clear();
  size_t at = 8;
  for (int i = 0; i < totalScenes; ++i) {
    if (at + 3 > v.size()) break;
    size_t n = v[at + 2];
    if (at + n + 8 > v.size()) break;
    SceneListInfo s;
    s.SceneNumber = v[at];
    s.ShiftMode = v[at + 1];
    s.SceneName.assign(v.begin() + static_cast<long>(at + 3), v.begin() + static_cast<long>(at + 3 + n));
    s.FrontGearCount = v[at + 3 + n];
    s.RearGearCount = v[at + 4 + n];
    s.FlywheelCount = v[at + 5 + n];
    s.Type = v[at + 7 + n];
    engine::Log::Info("[ZOLO] " + s.ToString());
    localScenesList.push_back(std::move(s));
    at += n + 8;
  }
}

void ZOLOStatus::ParseSceneSwitchData(const std::string& text) {
  std::string id;
  auto b = Decode(text, &id);
  if (!b || b->size() < 11) return;
  auto dev = VrelManager::hooks.findDevice ? VrelManager::hooks.findDevice(id) : nullptr;
  if (!dev || (*b)[0] != dev->RootAddress()) return;
  engine::Log::Info("[ZOLO] scene switch page " + std::to_string((*b)[3]) + " code " + std::to_string((*b)[4]) +
                    " selector " + std::to_string((*b)[5]) + " result " + std::to_string((*b)[6]));
  if ((*b)[6] == 0) {
    currentSceneNumber = (*b)[5];
    SetCurrentSceneUI();
    Toast(Tr("电子变速器切换场景成功"));
  } else {
    Toast(Tr("电子变速器切换场景失败"));
  }
}

void ZOLOStatus::SetCurrentSceneUI() {
  // The scene is chosen before the message goes out, so subscribers see it.
  currentServerSceneInfo.reset();
  for (auto& s : serverSceneList)
    if (s.SceneId == currentSceneNumber) currentServerSceneInfo = s;
  ZoloCurrentSceneMsg m;
  m.serverSceneList = serverSceneList;
  m.currentSceneNumer = currentSceneNumber;
  m.currentServerScene = currentServerSceneInfo;
  Publish(m);
}

void ZOLOStatus::SetupSceneListUI() {
  ZoloSceneListMsg m;
  m.serverSceneList = serverSceneList;
  m.localScenesList = localScenesList;
  Publish(m);
}

std::vector<ServerSceneInfo> ZOLOStatus::ParseServerSceneList(const nlohmann::json& json, bool* ok) {
  std::vector<ServerSceneInfo> out;
  if (ok) *ok = false;
  if (!json.is_array()) {
    engine::Log::Warning("[ZOLO] JSON 数据格式错误或缺少 data 字段");
    return out;
  }
  for (auto& s : json) {
    if (!s.is_object()) {
      engine::Log::Warning("[ZOLO] scene entry is not an object");
      return {};
    }
    ServerSceneInfo scene;
    scene.SceneId = IntOr(s, "scene_id", 0);
    if (auto it = s.find("scene_name"); it != s.end() && it->is_string()) scene.SceneName = it->get<std::string>();
    if (auto keys = s.find("keys"); keys != s.end() && keys->is_array())
      for (auto& k : *keys) {
        if (!k.is_object()) continue;
        KeyInfo key;
        key.ExternalId = IntOr(k, "externalId", -1);
        key.QuorinId = IntOr(k, "quorinId", -1);
        if (auto q = k.find("quorinName"); q != k.end() && q->is_object())
          if (auto t = q->find("text"); t != q->end() && t->is_string()) key.QuorinName = t->get<std::string>();
        key.WheelGear = IntOr(k, "wheelGear", 0);
        key.ChainGear = IntOr(k, "chainGear", 0);
        key.FuncId = IntOr(k, "funcId", 0);
        if (auto bs = k.find("buttons"); bs != k.end() && bs->is_array())
          for (auto& b : *bs)
            if (b.is_object()) key.Buttons.push_back({IntOr(b, "index", 0), IntOr(b, "event", 0)});
        scene.Keys.push_back(std::move(key));
      }
    out.push_back(std::move(scene));
  }
  if (ok) *ok = true;
  return out;
}

std::vector<int> ZOLOStatus::GetPressedButtonIndices(const ButtonEventData& e) {
  std::vector<int> out;
  auto fromPress = [&](int first) {
    for (int bit = 0; bit < 3; ++bit)
      if (e.ButtonPress & (1 << bit)) out.push_back(first + bit);
  };
  if (e.address == 0xD0) {
    if (e.DeviceType == 1) fromPress(1);
    else if (e.DeviceType == 2) fromPress(4);
  } else if (e.address == 0x8C) {
    fromPress(1);
  } else if (e.address == 0x8D) {
    fromPress(4);
  } else if (e.DeviceIndex == 1 || e.DeviceIndex == 2) {
    int base = e.DeviceIndex == 1 ? 0 : 3;
    if (e.DeviceType == 1) out.push_back(base + 1);
    else if (e.DeviceType == 0) out.push_back(base + 2);
    else if (e.DeviceType == 4) out.push_back(base + 3);
  }
  return out;
}

const KeyInfo* ZOLOStatus::FindButtonInfoByIndex(const ServerSceneInfo& scene, int index) {
  for (auto& k : scene.Keys)
    for (auto& b : k.Buttons)
      if (b.Index == index) return &k;
  return nullptr;
}

int ZOLOStatus::ZoloButtonClick(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& e) {
  if (!scene) return -1;
  for (int index : GetPressedButtonIndices(e))
    if (auto* k = FindButtonInfoByIndex(*scene, index); k && k->FuncId == 128 && k->ExternalId == 0) return k->QuorinId;
  return -1;
}

void ZOLOStatus::SendAnalysisedZOLODevice2Server(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& e) {
  if (!scene) return;
  for (int index : GetPressedButtonIndices(e)) {
    auto* k = FindButtonInfoByIndex(*scene, index);
    if (!k) continue;
    if (k->FuncId == 128 && k->ExternalId == 0 && VrelManager::hooks.sendExchange)
      VrelManager::hooks.sendExchange(index, k->QuorinId);
    return;
  }
}

uint32_t ZOLOStatus::ParseGearChangeData(int currentGearRear, int currentGearFront, int totalGearsRear, int totalGearsFront) {
  return (static_cast<uint32_t>(totalGearsRear) & 0xFF) | ((static_cast<uint32_t>(currentGearRear) & 0xFF) << 8) |
         ((static_cast<uint32_t>(totalGearsFront) & 0xFF) << 16) | ((static_cast<uint32_t>(currentGearFront) & 0xFF) << 24);
}

}  // namespace quorin
