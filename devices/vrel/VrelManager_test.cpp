// The page-protocol session against a scripted device: a maker's trainer and a smart-shifting
// device answering the requests the session writes, with lost and repeated notifications.
#include "devices/vrel/VrelManager.h"

#include <gtest/gtest.h>

#include <map>

#include "devices/bridge/DeviceStatus.h"
#include "devices/bridge/DeviceUtils.h"
#include "devices/parsers/HexUtil.h"
#include "engine/MainLoop.h"
#include "shell/MessageHub.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Padded(Bytes head, size_t size) {
  head.resize(size, 0);
  return head;
}
void PutText(Bytes& b, size_t at, const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) b[at + i] = static_cast<uint8_t>(s[i]);
}

// A device that answers the page requests. `drop[key]` loses that many replies to a request
// (key "RRPP" or "RRPPSS" with the sub-id), `repeat` delivers every reply twice.
struct ScriptedDevice {
  std::shared_ptr<DeviceStatus> dev = std::make_shared<DeviceStatus>();
  int model = DeviceModelId::VornaEco;
  uint8_t root = 0x0B;
  std::string serial = "SN/77 A";
  int authResult = 0;
  bool silent = false, repeat = false;
  std::map<std::string, int> drop;
  std::vector<std::string> writes;
  MessageHub hub;
  std::vector<std::pair<std::string, std::string>> posted;
  std::vector<std::string> fetched;
  int fetchCode = 200;
  nlohmann::json scenes = nlohmann::json::array();

  ScriptedDevice() {
    dev->UUID = "AA:01";
    dev->Name = "Vorna Eco";
    dev->vrel = true;
    dev->connectStatus = 1;
    VrelManager::ResetSessions();
    VrelManager::hooks = VrelHooks{};
    auto& h = VrelManager::hooks;
    h.findDevice = [this](const std::string& u) { return u == dev->UUID ? dev : nullptr; };
    h.write = [this](const std::string& u, const Bytes& b) { OnWrite(u, b); };
    h.hub = [this] { return &hub; };
    h.ftp = [] { return 250; };
    h.postLog = [this](const std::string& p, const std::string& body) { posted.push_back({p, body}); };
    h.fetchScenes = [this](const std::string& path, std::function<void(int, const nlohmann::json&)> done) {
      fetched.push_back(path);
      engine::MainLoop::Post([this, done] { done(fetchCode, scenes); });
    };
  }
  ~ScriptedDevice() { VrelManager::hooks = VrelHooks::Defaults(); VrelManager::ResetSessions(); }

  VrelManager& session() { return VrelManager::Session(dev); }
  void Send(const Bytes& b) {
    std::string text = dev->UUID + "," + HexUtil::ToUpperHex(b);
    int times = repeat ? 2 : 1;
    for (int i = 0; i < times; ++i)
      engine::MainLoop::Post([this, text] { if (auto* s = VrelManager::Find(dev->UUID)) s->ReceiveMessage(text); });
  }
  uint8_t Root() const { return root | 0x80; }

  void OnWrite(const std::string&, const Bytes& b) {
    writes.push_back(HexUtil::ToUpperHex(b));
    if (silent || b.size() < 4) return;
    uint8_t addr = b[0], res = b[2], page = b[3];
    int sub = b.size() > 4 ? b[4] : -1;
    std::string key = writes.back().substr(4, 4);
    std::string subKey = sub >= 0 ? key + writes.back().substr(8, 2) : key;
    for (auto* k : {&subKey, &key})
      if (auto it = drop.find(*k); it != drop.end() && it->second > 0) {
        --it->second;
        return;
      }
    Bytes r;
    if (res == 0x01 && page == 0x01) {
      r = Padded({Root(), 0xF1, 0x01, 0x01, root, 0, 0, 0x59, 0x00}, 13);
    } else if (res == 0x01 && page == 0x11) {
      r = Padded({Root(), 0xF1, 0x01, 0x11, 5, 23, 7, 2, 0x59, 0x00, static_cast<uint8_t>(model),
                  static_cast<uint8_t>(model >> 8)}, 21);
    } else if (res == 0x01 && page == 0x12) {
      r = Padded({Root(), 0xF2, 0x01, 0x12, 2, 1}, 11);
    } else if (res == 0x01 && page == 0x13) {
      r = Padded({Root(), 0xF1, 0x01, 0x13, 0x34, 0x12}, 39);
      PutText(r, 6, "Trainer");
      PutText(r, 20, serial);
    } else if (res == 0x01 && page == 0x14) {
      r = Padded({Root(), 0xF1, 0x01, 0x14}, 23);
      PutText(r, 4, "Halvik");
    } else if (res == 0x01 && page == 0x32) {
      r = {Root(), 0xF1, 0x01, 0x32, 0x10, 0x27, 3, 0, 0x02, 0x00, 1, 0};  // 10000 ×3, 2 ×1
    } else if (res == 0x01 && page == 0xF2 && sub == 0x12) {
      r = Padded({Root(), 0xF2, 0x01, 0xF2, 0x12, 0, 64, 128, 70, 100, 0x20, 0x00, 254, 192, 250, 200, 230,
                  0x21, 0x00, 254, 0x85, 1, 0x10, 0, 0, 0}, 27);
    } else if (res == 0x01 && page == 0xF2 && sub == 0x13) {
      r = {Root(), 0xF1, 0x01, 0xF2, 0x13, 0, 2, 1};
      for (auto [num, name] : {std::pair<int, std::string>{1, "Road"}, {2, "Hill"}}) {
        Bytes e{static_cast<uint8_t>(num), 1, static_cast<uint8_t>(name.size())};
        e.insert(e.end(), name.begin(), name.end());
        for (uint8_t x : {2, 12, 12, 0, 3}) e.push_back(x);
        r.insert(r.end(), e.begin(), e.end());
      }
    } else if (res == 0x11 && page == 0xE5) {
      r = Padded({Root(), b[1], 0x11, 0xE5, static_cast<uint8_t>(sub), sub == 0x07 ? uint8_t{1} : uint8_t{0}}, 11);
    } else if (res == 0x22 && page == 0xE4 && sub == 0x0C) {
      bool isWrite = b[1] == 0xF2;
      r = {Root(), b[1], 0x22, 0xE4, 0x0C, static_cast<uint8_t>(isWrite ? 2 : 1),
           static_cast<uint8_t>(isWrite ? authResult : 0), 0x78, 0x56, 0x34, 0x12};
    } else if (res == 0x22 && page == 0x01) {
      r = Padded({addr, 0xF1, 0x22, 0x01, 1, 0, 0x45, 0x4B}, 11);
    } else if (res == 0x22 && page == 0xF0) {
      r = {0x91, 0xF1, 0x22, 0xF0, 7, 0xFF, 0x9C, 0x0F, 0xA0, 42, 25};
    } else {
      return;
    }
    Send(r);
  }
  int CountWrites(const std::string& prefixAfterAddress) const {
    int n = 0;
    for (auto& w : writes) n += w.compare(2, prefixAfterAddress.size(), prefixAfterAddress) == 0;
    return n;
  }
};

class VrelManagerTest : public testing::EngineTest {};

TEST_F(VrelManagerTest, MessageTextAndCrc) {
  const char* digits = "123456789";
  EXPECT_EQ(VrelCrc::CalCRC16(reinterpret_cast<const uint8_t*>(digits), 9), 0x31C3);
  EXPECT_EQ(VrelCrc::CalCRC16(nullptr, 0), 0);
  EXPECT_EQ(VrelManager::SetPageOne().ToString(), "80F10101" + std::string(18, 'F'));
  EXPECT_EQ(ZOLOStatus::SetReadGearMessage(0x8D).ToString(), "8DF12201FFFFFFFFFFFFFF");
  EXPECT_EQ(ZOLOStatus::ParseGearChangeData(5, 2, 11, 2), 0x0202050Bu);
}

TEST_F(VrelManagerTest, TrainerConnectSequenceReadsPagesAndEndsWithBalance) {
  ScriptedDevice d;
  auto& s = d.session();
  engine::StartDetached(s.SendMessage(d.dev->UUID));
  loop().RunFor(5);
  ASSERT_EQ(s.Status(), 4);
  EXPECT_EQ(d.writes.front().substr(0, 8), "80F10101");   // root still unknown
  EXPECT_EQ(d.writes[1].substr(0, 8), "8BF10111");        // then the reported root
  EXPECT_FALSE(d.dev->nodeBoot);
  EXPECT_EQ(d.dev->ModelId(), DeviceModelId::VornaEco);
  EXPECT_EQ(d.dev->Major, 2);
  EXPECT_EQ(d.dev->Minor, 3);
  EXPECT_EQ(d.dev->SerialNumberString(), "SN/77 A");
  EXPECT_EQ(d.dev->ManufacturerNameString(), "Halvik");
  EXPECT_EQ(d.dev->DeviceNum, 0x1234);
  EXPECT_NE(std::find(d.writes.begin(), d.writes.end(), "8BF211E506FA00FFFFFFFF"), d.writes.end());
  EXPECT_EQ(d.writes.back().substr(0, 10), "8BF201F212");
  // Pedal analysis: 254 smoothness means "none" on both pedals; balance above 128 stored.
  d.dev->SetPower(1);  // stamps the pedal values fresh
  EXPECT_EQ(d.dev->RightPedalSmoothness(), 0u);
  EXPECT_EQ(d.dev->LeftPedalSmoothness(), 0u);
  EXPECT_EQ(d.dev->RightTorque, 0x20u);
  // Without consent the error log (serial, uuid) stays on the phone.
  EXPECT_TRUE(d.posted.empty());
  // A second run of the sequence does nothing.
  size_t writes = d.writes.size();
  engine::StartDetached(s.SendMessage(d.dev->UUID));
  loop().RunFor(3);
  EXPECT_EQ(d.writes.size(), writes);
}

TEST_F(VrelManagerTest, ErrorLogUploadsOnlyWithConsent) {
  ScriptedDevice d;
  VrelManager::hooks.logConsent = [] { return true; };
  engine::StartDetached(d.session().SendMessage(d.dev->UUID));
  loop().RunFor(5);
  ASSERT_EQ(d.posted.size(), 1u);
  EXPECT_EQ(d.posted[0].first, "/quorin/vorna/error/upload");
  auto body = nlohmann::json::parse(d.posted[0].second);
  EXPECT_EQ(body["baseInfo"]["firmwareVevision"], "2.3.05");
  ASSERT_EQ(body["error_info"].size(), 2u);
  EXPECT_EQ(body["error_info"][0]["error_code"], "10000");
  EXPECT_EQ(body["error_info"][0]["frequency"], 3);
}

TEST_F(VrelManagerTest, LostAndRepeatedNotificationsAreRetriedAndIgnored) {
  ScriptedDevice d;
  d.repeat = true;
  d.drop["0111"] = 2;  // page 0x11 answered on the third attempt
  auto& s = d.session();
  engine::StartDetached(s.SendMessage(d.dev->UUID));
  loop().RunFor(12);
  EXPECT_EQ(s.Status(), 4);
  EXPECT_EQ(d.CountWrites("F10111"), 3);
  EXPECT_EQ(d.CountWrites("F10113"), 1);  // repeated replies answered nothing else
}

TEST_F(VrelManagerTest, ReplyMatchesOnlyItsUnitAndSubPage) {
  ScriptedDevice d;
  d.silent = true;
  auto& s = d.session();
  d.dev->rootAdress = 0x0B;
  struct Case {
    VrelMessage request;
    Bytes reply;
    bool answers;
  } cases[] = {
      {ZOLOStatus::SetReadGearMessage(0x8D), Padded({0x8C, 0xF1, 0x22, 0x01}, 11), false},
      {ZOLOStatus::SetReadGearMessage(0x8D), Padded({0x8D, 0xF1, 0x22, 0x01}, 11), true},
      {VrelManager::SetMessageForFtp(), Padded({0x8B, 0xF2, 0x11, 0xE5, 0x07}, 11), false},
      {VrelManager::SetMessageForFtp(), Padded({0x8B, 0xF2, 0x11, 0xE5, 0x06}, 11), true},
      {VrelManager::SetPage14(), Padded({0x8C, 0xF1, 0x01, 0x14}, 23), false},
      {VrelManager::SetPage14(), {0x8B, 0xF1, 0x01}, false},
      {ZOLOStatus::SetWriteAuthenticationMessage(), Padded({0x8B, 0xF1, 0x22, 0xE4, 0x0C}, 11), false},
      {ZOLOStatus::SetWriteAuthenticationMessage(), Padded({0x8B, 0xF2, 0x22, 0xE4, 0x0C}, 11), true},
      {ZOLOStatus::SetWriteAuthenticationMessage(), Padded({0x8B, 0x00, 0x22, 0xE4, 0x0C}, 11), true},
  };
  for (auto& c : cases) {
    s.status = 0;
    s.SendDeviceCC05(d.dev->UUID, c.request);
    ASSERT_EQ(s.Status(), 1);
    s.ReceiveMessage(d.dev->UUID + "," + HexUtil::ToUpperHex(c.reply));
    EXPECT_EQ(s.Status() == 2, c.answers) << c.request.ToString() << " / " << HexUtil::ToUpperHex(c.reply);
  }
}

TEST_F(VrelManagerTest, SilentDeviceFailsAfterFourAttempts) {
  ScriptedDevice d;
  d.silent = true;
  auto& s = d.session();
  engine::StartDetached(s.SendMessage(d.dev->UUID));
  loop().RunFor(7);
  EXPECT_EQ(s.Status(), 1);
  loop().RunFor(3);
  EXPECT_EQ(s.Status(), 3);
  EXPECT_EQ(d.CountWrites("F10101"), 4);
  EXPECT_EQ(d.writes.size(), 4u);
  EXPECT_FALSE(s.IsValidDevice(d.dev->UUID));
}

TEST_F(VrelManagerTest, BootModeStopsTheSequence) {
  ScriptedDevice d;
  d.root = 0x8B;
  std::vector<std::string> toasts;
  VrelManager::hooks.toast = [&](const std::string& t) { toasts.push_back(t); };
  auto& s = d.session();
  engine::StartDetached(s.SendMessage(d.dev->UUID));
  loop().RunFor(5);
  EXPECT_TRUE(d.dev->nodeBoot);
  EXPECT_EQ(d.writes.size(), 1u);
  EXPECT_EQ(toasts.size(), 1u);
  EXPECT_NE(s.Status(), 4);
}

// ------------------------------------------------------------------ smart shifting

struct ZoloDevice : ScriptedDevice {
  ZoloDevice() {
    model = DeviceModelId::ZOLO;
    dev->Name = "ZOLO1 Shift";
    dev->SetModelId(DeviceModelId::ZOLO);
    scenes = nlohmann::json::parse(R"([
      {"scene_id": 1, "scene_name": "Road", "keys": [
        {"externalId": 0, "quorinId": 7, "funcId": 128, "buttons": [{"index": 1, "event": 1}]},
        {"externalId": 0, "quorinId": 3, "funcId": 0, "buttons": [{"index": 4}]}]},
      {"scene_id": 2, "scene_name": null}])");
  }
};

TEST_F(VrelManagerTest, ZoloStartUpReadsScenesGearsAndBatteryOnce) {
  ZoloDevice d;
  std::vector<ZoloGearMsg> gears;
  std::optional<ServerSceneInfo> seenScene;
  int batteryMsgs = 0;
  [[maybe_unused]] auto t1 = d.hub.Subscribe<ZoloGearMsg>([&](const ZoloGearMsg& m) { gears.push_back(m); });
  [[maybe_unused]] auto t2 = d.hub.Subscribe<ZoloCurrentSceneMsg>([&](const ZoloCurrentSceneMsg&) {
    seenScene = d.session().zoloStatus.currentServerSceneInfo;
  });
  [[maybe_unused]] auto t3 = d.hub.Subscribe<ZoloBatteryMsg>([&](const ZoloBatteryMsg&) { ++batteryMsgs; });
  auto& s = d.session();
  engine::StartDetached(s.SendMessage(d.dev->UUID));
  loop().RunFor(5);
  ASSERT_EQ(s.Status(), 4);
  auto& z = s.zoloStatus;
  EXPECT_EQ(d.CountWrites("F20112"), 1);  // SPU layer switch for "zolo1" names
  EXPECT_EQ(z.authResult, 0);
  EXPECT_EQ(z.localScenesList.size(), 2u);
  EXPECT_EQ(z.currentSceneNumber, 1);
  EXPECT_EQ(z.currentGearRear, 5);
  EXPECT_EQ(z.totalGearsRear, 11);
  EXPECT_EQ(z.currentGearFront, 2);
  EXPECT_EQ(z.totalGearsFront, 2);
  ASSERT_EQ(gears.size(), 2u);
  EXPECT_EQ(gears[1].address, 0x8D);
  EXPECT_EQ(z.batterySoc, 42);
  EXPECT_EQ(batteryMsgs, 1);
  ASSERT_EQ(d.fetched.size(), 1u);
  EXPECT_EQ(d.fetched[0], "/api/v1/zolo/scene/SN%2F77%20A");
  ASSERT_TRUE(seenScene);
  EXPECT_EQ(seenScene->SceneName, "Road");
  EXPECT_EQ(d.CountWrites("F10111") + d.CountWrites("F211E506"), 1);  // no FTP page to a ZOLO
  // A second poll request for the same device adds no second loop.
  engine::StartDetached(s.GetBattrayLevel(d.dev->UUID));
  loop().RunFor(601);
  EXPECT_EQ(d.CountWrites("F122F0"), 2);

  // Buttons: rear unit button 1 maps to app function 7; front button 4 has no app function.
  std::vector<int> functions;
  [[maybe_unused]] auto t4 = d.hub.Subscribe<ZoloButtonEventMsg>([&](const ZoloButtonEventMsg& m) {
    functions.push_back(ZOLOStatus::ZoloButtonClick(m.currentServerScene, m.buttoninfo));
  });
  std::vector<std::pair<int, int>> exchanged;
  VrelManager::hooks.sendExchange = [&](int k, int f) { exchanged.push_back({k, f}); };
  d.Send(Padded({0x8C, 0xF1, 0x10, 0xE5, 1, 0x21, 0, 0, 0x01}, 11));
  d.Send(Padded({0x8D, 0xF1, 0x10, 0xE5, 1, 0x42, 0, 0, 0x01}, 11));
  loop().RunFrames(2);
  EXPECT_EQ(functions, (std::vector<int>{7, -1}));
  EXPECT_EQ(exchanged, (std::vector<std::pair<int, int>>{{1, 7}}));
}

TEST_F(VrelManagerTest, RefusedHandshakeStopsTheShiftingRequests) {
  ZoloDevice d;
  d.authResult = 3;
  auto& s = d.session();
  engine::StartDetached(s.SendMessage(d.dev->UUID));
  loop().RunFor(5);
  EXPECT_EQ(s.zoloStatus.authResult, 3);
  EXPECT_EQ(d.CountWrites("F122E40C"), 1);
  EXPECT_EQ(d.CountWrites("F201F213") + d.CountWrites("F12201") + d.CountWrites("F122F0"), 0);
  EXPECT_EQ(d.CountWrites("F22201"), 0);
}

TEST_F(VrelManagerTest, GarbledServerScenesKeepThePreviousList) {
  ZoloDevice d;
  auto& s = d.session();
  s.zoloStatus.serverSceneList = {ServerSceneInfo{9, "Kept", {}}};
  for (auto [code, body] : {std::pair<int, nlohmann::json>{200, nlohmann::json{{"oops", 1}}},
                            {200, nlohmann::json::array({1, 2})},
                            {500, nlohmann::json::array()}}) {
    d.fetchCode = code;
    d.scenes = body;
    engine::StartDetached(s.GetSceneListByServer(d.dev->UUID));
    loop().RunFrames(3);
    ASSERT_EQ(s.zoloStatus.serverSceneList.size(), 1u) << body.dump();
    EXPECT_EQ(s.zoloStatus.serverSceneList[0].SceneName, "Kept");
  }
}

TEST_F(VrelManagerTest, ButtonIndicesAndMapping) {
  struct Case {
    int address, type, index, press;
    std::vector<int> indices;
  } cases[] = {{0x8C, 0, 0, 0x05, {1, 3}}, {0x8D, 0, 0, 0x05, {4, 6}}, {0xD0, 3, 0, 0x07, {}},
               {0xD0, 2, 0, 0x02, {5}},    {0x90, 0, 2, 0x00, {5}},    {0x90, 4, 1, 0x00, {3}}};
  for (auto& c : cases) {
    ButtonEventData e;
    e.address = c.address;
    e.DeviceType = c.type;
    e.DeviceIndex = c.index;
    e.ButtonPress = c.press;
    EXPECT_EQ(ZOLOStatus::GetPressedButtonIndices(e), c.indices) << c.address;
  }
  KeyInfo k1{0, 0, "", 0, 0, 0, {{1, 0}, {2, 0}}};
  KeyInfo k2{0, 7, "", 0, 0, 128, {{2, 0}}};
  ButtonEventData e;
  e.address = 0x8C;
  e.ButtonPress = 0x03;
  EXPECT_EQ(ZOLOStatus::ZoloButtonClick(ServerSceneInfo{1, "", {k1, k2}}, e), -1);
  EXPECT_EQ(ZOLOStatus::ZoloButtonClick(ServerSceneInfo{1, "", {k2}}, e), 7);
  EXPECT_EQ(ZOLOStatus::ZoloButtonClick(std::nullopt, e), -1);
}

}  // namespace
}  // namespace quorin
