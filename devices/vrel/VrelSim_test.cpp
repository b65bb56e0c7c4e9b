// The page-protocol session through the device hub against the simulated plug-in playing a
// maker's trainer and a smart-shifting device.
#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceUtils.h"
#include "devices/control/RoadTransMan.h"
#include "devices/vrel/VrelManager.h"
#include "engine/GameObject.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "net/realtime/SessionMessages.h"
#include "shell/GameController.h"
#include "shell/MessageHub.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::sim::SimBluetooth;
constexpr const char* kTrainer = "5A:00:00:00:00:31";
constexpr const char* kShifter = "5A:00:00:00:00:32";

class VrelSimTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    BLEBridge::hooks = BLEBridgeHooks{};
    VrelManager::ResetSessions();
    VrelManager::hooks = VrelHooks::Defaults();
    VrelManager::hooks.hub = [this] { return &msgHub; };
    VrelManager::hooks.ftp = [] { return 260; };
    VrelManager::hooks.fetchScenes = [this](const std::string& path, std::function<void(int, const nlohmann::json&)> done) {
      fetched.push_back(path);
      done(200, nlohmann::json::parse(R"([{"scene_id": 1, "scene_name": "Road", "keys": [
          {"externalId": 0, "quorinId": 6, "funcId": 128, "buttons": [{"index": 1}]},
          {"externalId": 0, "quorinId": 9, "funcId": 128, "buttons": [{"index": 5}]}]}])"));
    };
    VrelManager::Install();
    VrelManager::hooks.sendExchange = [this](int key, int function) { exchanged.push_back({key, function}); };
    auto script = SimBluetooth::DefaultScript();
    script.devices.clear();
    engine::sim::SimDevice trainer;
    trainer.uuid = kTrainer;
    trainer.name = "Vorna Eco 2";
    trainer.serviceBits = 16;
    trainer.profiles = {engine::sim::SimProfile::IndoorBike};
    trainer.page.enabled = true;
    trainer.page.model = DeviceModelId::VornaEco;
    trainer.page.lose["0111"] = 1;  // first page 0x11 reply lost
    trainer.page.repeat = true;     // every reply arrives twice
    engine::sim::SimDevice shifter;
    shifter.uuid = kShifter;
    shifter.name = "zolo1 shifter";
    shifter.page.enabled = true;
    shifter.page.shifting = true;
    shifter.page.model = DeviceModelId::ZOLO;
    shifter.page.serial = "ZL 9/1";
    shifter.modelNumber = "ZOLO Shifter Pro";
    shifter.page.repeat = true;
    script.devices = {trainer, shifter};
    SimBluetooth::Install(script);
    hubObject = engine::GameObject::Create("BLEBridge");
    hub = hubObject->AddComponent<BLEBridge>();
    loop().RunFrames(2);
  }
  void TearDown() override {
    engine::GameObject::DestroyImmediate(hubObject.get());
    hubObject.reset();
    engine::MainLoop::Reset();
    SimBluetooth::Uninstall();
    BLEBridge::hooks = BLEBridgeHooks{};
    RoadTransMan::hooks = {};
    VrelManager::ResetSessions();
    VrelManager::hooks = VrelHooks::Defaults();
    testing::DataDirTest::TearDown();
  }
  std::shared_ptr<DeviceStatus> Connect(BLEType type, const std::string& uuid) {
    hub->StartScan(ToInt(type));
    loop().RunFor(1.5);
    for (auto& info : hub->ListSearchable(ToInt(type)))
      if (info.uuid == uuid) hub->Connect(type, info);
    hub->StopScan();
    loop().RunFor(1.0);
    return hub->GetDeviceInfoByUUID(uuid);
  }
  int Writes(const std::string& uuid, const std::string& afterAddress) {
    int n = 0;
    for (auto& w : SimBluetooth::Instance()->Writes())
      n += w.method == "BLETBWriteCC05" && w.uuid == uuid && w.hex.size() > 2 &&
           w.hex.compare(2, afterAddress.size(), afterAddress) == 0;
    return n;
  }

  std::shared_ptr<engine::GameObject> hubObject;
  BLEBridge* hub = nullptr;
  MessageHub msgHub;
  std::vector<std::string> fetched;
  std::vector<std::pair<int, int>> exchanged;  // mapped button uses reported
};

TEST_F(VrelSimTest, TrainerSessionSurvivesLostAndRepeatedRepliesAndCarriesRoadFeel) {
  auto dev = Connect(BLEType::Fec, kTrainer);
  ASSERT_TRUE(dev);
  ASSERT_TRUE(dev->vrel);
  loop().RunFor(8);
  auto* s = VrelManager::Find(kTrainer);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Status(), 4);
  EXPECT_EQ(dev->RootAddress(), 0x8B);
  EXPECT_EQ(dev->ModelId(), DeviceModelId::VornaEco);
  EXPECT_EQ(dev->SerialNumberString(), "SIM-0001");
  EXPECT_EQ(Writes(kTrainer, "f10111"), 2);  // lost once, retried
  EXPECT_EQ(Writes(kTrainer, "f10113"), 1);
  EXPECT_EQ(SimBluetooth::Instance()->Page(kTrainer)->ftp, 260);
  // The road-feel loop's writers reach the trainer.
  ASSERT_EQ(RoadTransMan::hooks.vrelStatus(*dev), 4);
  RoadTransMan::hooks.sendRoadFeel(*dev, 1, 0.5f);
  loop().RunFrames(2);
  EXPECT_EQ(SimBluetooth::Instance()->Page(kTrainer)->lastFeelSurface, 0x09);
  EXPECT_EQ(SimBluetooth::Instance()->Page(kTrainer)->lastFeelIntensity, 0x32);
  // Road turn: the device's answer completes the exchange and sets the rider's switch.
  std::vector<int32_t> roadTurn;
  VrelManager::hooks.setRoadTurnOn = [&](int32_t v) { roadTurn.push_back(v); };
  engine::StartDetached(s->SendRoadTurn(kTrainer, false));
  loop().RunFor(1);
  EXPECT_EQ(s->receiveRoadTurnOn, MessageStatus::receive);
  ASSERT_FALSE(roadTurn.empty());
  EXPECT_EQ(roadTurn.back(), 0);
}

TEST_F(VrelSimTest, ShifterGearsButtonsAndTheirRecordEntries) {
  std::vector<ZoloGearMsg> gears;
  std::vector<int> functions;
  [[maybe_unused]] auto t1 = msgHub.Subscribe<ZoloGearMsg>([&](const ZoloGearMsg& m) { gears.push_back(m); });
  [[maybe_unused]] auto t2 = msgHub.Subscribe<ZoloButtonEventMsg>([&](const ZoloButtonEventMsg& m) {
    functions.push_back(ZOLOStatus::ZoloButtonClick(m.currentServerScene, m.buttoninfo));
  });
  auto dev = Connect(BLEType::ZOLO, kShifter);
  ASSERT_TRUE(dev);
  loop().RunFor(8);
  auto* s = VrelManager::Find(kShifter);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Status(), 4);
  EXPECT_EQ(s->zoloStatus.authResult, 0);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0], "/api/v1/zolo/scene/ZL%209%2F1");
  EXPECT_EQ(s->zoloStatus.batterySoc, 80);
  EXPECT_EQ(Writes(kShifter, "f122f0"), 1);
  ASSERT_EQ(gears.size(), 4u);  // each gear reply arrives twice; every page is shown
  EXPECT_EQ(gears.back().currentGearRear, 5);
  EXPECT_EQ(gears.back().currentGearFront, 2);

  // The rider shifts: a gear page arrives and marks the change for the ride record.
  auto* page = SimBluetooth::Instance()->Page(kShifter);
  page->rearGear = 7;
  s->zoloStatus.GearChangeEvent = false;
  SimBluetooth::Instance()->SendPage(kShifter, engine::sim::SimPageProtocol::GearPage(*page, 0x8C));
  // Buttons: rear button 1 → lane change left (6); the front unit's second button → turn right (9).
  SimBluetooth::Instance()->SendPage(kShifter, engine::sim::SimPageProtocol::ButtonPage(0x8C, 0x21, 0x01));
  SimBluetooth::Instance()->SendPage(kShifter, engine::sim::SimPageProtocol::ButtonPage(0xD0, 0x22, 0x02));
  loop().RunFrames(3);
  EXPECT_EQ(gears.back().currentGearRear, 7);
  EXPECT_TRUE(s->zoloStatus.GearChangeEvent);
  EXPECT_EQ(functions, (std::vector<int>{6, 9}));
  EXPECT_EQ(exchanged, (std::vector<std::pair<int, int>>{{1, 6}, {5, 9}}));
  // The ride's once-a-second call: nothing while no record is written, the change stays marked;
  // then one rear gear entry into the ride record, and none the next second.
  std::vector<DeviceEventEntry> entries;
  bool recording = false;
  BLEBridge::hooks.isRecording = [&] { return recording; };
  BLEBridge::hooks.recordWriter = [&](const DeviceEventEntry& e) { entries.push_back(e); };
  VrelManager::hooks.localTimeMs = [] { return int64_t{1766050718999}; };
  EXPECT_FALSE(VrelManager::WriteZoloGearData());
  EXPECT_TRUE(s->zoloStatus.GearChangeEvent);
  recording = true;
  EXPECT_TRUE(VrelManager::WriteZoloGearData());
  EXPECT_FALSE(VrelManager::WriteZoloGearData());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Uuid, kShifter);
  EXPECT_EQ(entries[0].Type, 43);
  EXPECT_EQ(entries[0].GearChangeData, 0x0202070Bu);  // rear 7 of 11, front 2 of 2
  EXPECT_EQ(entries[0].Timestamp, 1766050718);
  EXPECT_EQ(entries[0].Sn, "ZL 9/1");
  // The device texts as in the record's device list: ten characters of a longer one, none of
  // a short one.
  EXPECT_EQ(entries[0].ModelNumberString, "ZOLO Shift");
  EXPECT_FALSE(entries[0].ManufactunerNameString);  // the page-protocol maker, "Halvik"
  // The rider picks scene 2 on the device page.
  s->SwitchZoloScene(kShifter, 2);
  EXPECT_EQ(Writes(kShifter, "f222e40902"), 1);
}

TEST_F(VrelSimTest, NewFtpReachesOnlyThePageProtocolTrainer) {
  auto rootObject = engine::GameObject::Create("GameController");
  auto* root = rootObject->AddComponent<GameController>();
  root->userInfo.FTP = 260;
  root->serverToken = "tok";  // signed in: the shifter's start-up fetches its scenes
  VrelManager::hooks.ftp = VrelHooks::Defaults().ftp;  // the rider's FTP from the root object
  auto trainer = Connect(BLEType::Fec, kTrainer);
  auto shifter = Connect(BLEType::ZOLO, kShifter);
  ASSERT_TRUE(trainer && shifter);
  loop().RunFor(8);
  ASSERT_EQ(VrelManager::Find(kTrainer)->Status(), 4);
  ASSERT_EQ(VrelManager::Find(kShifter)->Status(), 4);
  EXPECT_EQ(SimBluetooth::Instance()->Page(kTrainer)->ftp, 260);
  const int trainerFtpWrites = Writes(kTrainer, "f211e506"), shifterFtpWrites = Writes(kShifter, "f211e506");
  EXPECT_EQ(shifterFtpWrites, 0);  // the connect sequence gives shifters no FTP

  // The server reports a new FTP for the rider.
  sync_messages::UserAttrChange change;
  change.FTP = 300;
  root->UpdateAttr(change);
  loop().RunFor(1);
  EXPECT_EQ(SimBluetooth::Instance()->Page(kTrainer)->ftp, 300);
  EXPECT_EQ(Writes(kTrainer, "f211e506"), trainerFtpWrites + 1);
  EXPECT_EQ(Writes(kShifter, "f211e506"), shifterFtpWrites);

  // Without a page-protocol device in the trainer slot nothing is written.
  hub->UnlinkDevice(ToInt(BLEType::Fec));
  change.FTP = 310;
  root->UpdateAttr(change);
  loop().RunFor(1);
  EXPECT_EQ(Writes(kTrainer, "f211e506"), trainerFtpWrites + 1);
  EXPECT_EQ(Writes(kShifter, "f211e506"), shifterFtpWrites);
  engine::GameObject::DestroyImmediate(rootObject.get());
}

TEST_F(VrelSimTest, RefusedHandshakeIsHonoured) {
  SimBluetooth::Instance()->Page(kShifter)->authResult = 2;
  Connect(BLEType::ZOLO, kShifter);
  loop().RunFor(8);
  auto* s = VrelManager::Find(kShifter);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->zoloStatus.authResult, 2);
  EXPECT_EQ(Writes(kShifter, "f12201") + Writes(kShifter, "f122f0"), 0);
}

}  // namespace
}  // namespace quorin
