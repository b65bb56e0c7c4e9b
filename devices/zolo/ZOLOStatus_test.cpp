// Smart-shifting pages decoded by the state: battery warning, scene list bounds, scene switch
// replies and the error log sizes of the session.
#include "devices/zolo/ZOLOStatus.h"

#include <gtest/gtest.h>

#include "devices/bridge/DeviceStatus.h"
#include "devices/parsers/HexUtil.h"
#include "devices/vrel/VrelManager.h"
#include "engine/AppConfig.h"
#include "shell/MessageHub.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using Bytes = std::vector<uint8_t>;

class ZOLOStatusTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    testing::EngineTest::SetUp();
    dev->UUID = "Z1";
    dev->vrel = true;
    dev->rootAdress = 0x0B;
    VrelManager::ResetSessions();
    VrelManager::hooks = VrelHooks{};
    VrelManager::hooks.findDevice = [this](const std::string& u) { return u == dev->UUID ? dev : nullptr; };
    VrelManager::hooks.hub = [this] { return &hub; };
    VrelManager::hooks.toast = [this](const std::string& t) { toasts.push_back(t); };
    VrelManager::hooks.postLog = [this](const std::string& p, const std::string& b) { posts.push_back(p + " " + b); };
    VrelManager::hooks.logConsent = [] { return true; };
  }
  void TearDown() override {
    VrelManager::hooks = VrelHooks::Defaults();
    VrelManager::ResetSessions();
    testing::EngineTest::TearDown();
  }
  std::string Text(const Bytes& b) { return dev->UUID + "," + HexUtil::ToUpperHex(b); }
  VrelManager& session() { return VrelManager::Session(dev); }

  std::shared_ptr<DeviceStatus> dev = std::make_shared<DeviceStatus>();
  MessageHub hub;
  std::vector<std::string> toasts, posts;
};

TEST_F(ZOLOStatusTest, LowBatteryWarnsOncePerSession) {
  int msgs = 0;
  [[maybe_unused]] auto t = hub.Subscribe<ZoloBatteryMsg>([&](const ZoloBatteryMsg&) { ++msgs; });
  for (uint8_t soc : {6, 5, 3})
    session().ReceiveMessage(Text({0x91, 0xF1, 0x22, 0xF0, 7, 0, 0, 0x0F, 0xA0, soc, 20}));
  EXPECT_EQ(msgs, 3);
  EXPECT_EQ(toasts.size(), 1u);
  EXPECT_EQ(session().zoloStatus.batterySoc, 3);
}

TEST_F(ZOLOStatusTest, SceneListStopsAtAnEntryPastTheEnd) {
  Bytes b{0x8B, 0xF1, 0x01, 0xF2, 0x13, 0, 3, 2, 1, 1, 2, 'R', 'd', 2, 11, 11, 0, 1, 2, 1, 9, 'C'};
  session().ReceiveMessage(Text(b));
  auto& z = session().zoloStatus;
  EXPECT_EQ(z.totalScenes, 3);
  EXPECT_EQ(z.currentSceneNumber, 2);
  ASSERT_EQ(z.localScenesList.size(), 1u);
  EXPECT_EQ(z.localScenesList[0].SceneName, "Rd");
  EXPECT_EQ(z.localScenesList[0].RearGearCount, 11);
}

TEST_F(ZOLOStatusTest, SceneSwitchReplyFromTheRootOnly) {
  auto& z = session().zoloStatus;
  z.serverSceneList = {ServerSceneInfo{2, "Climb", {}}};
  std::optional<ServerSceneInfo> seen;
  [[maybe_unused]] auto t = hub.Subscribe<ZoloCurrentSceneMsg>([&](const ZoloCurrentSceneMsg& m) {
    seen = z.currentServerSceneInfo;
    EXPECT_EQ(m.currentSceneNumer, 2);
  });
  session().ReceiveMessage(Text({0x8C, 0xF2, 0x22, 0xE4, 0x09, 2, 0, 0, 0, 0, 0}));  // other unit
  EXPECT_EQ(z.currentSceneNumber, 0);
  session().ReceiveMessage(Text({0x8B, 0xF2, 0x22, 0xE4, 0x09, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(z.currentSceneNumber, 2);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->SceneName, "Climb");
  session().ReceiveMessage(Text({0x8B, 0xF2, 0x22, 0xE4, 0x09, 1, 4, 0, 0, 0, 0}));  // refused
  EXPECT_EQ(z.currentSceneNumber, 2);
  EXPECT_EQ(toasts, (std::vector<std::string>{"电子变速器切换场景成功", "电子变速器切换场景失败"}));
}

TEST_F(ZOLOStatusTest, ErrorLogEntriesByLengthAndOnlyWhilePending) {
  struct Case {
    size_t length;
    bool pending;
    int entries;
  } cases[] = {{12, true, 2}, {11, true, 1}, {7, true, 0}, {12, false, 0}};
  for (auto& c : cases) {
    posts.clear();
    auto& s = session();
    s.ResetMessage();
    if (c.pending) s.SendDeviceCC05(dev->UUID, VrelManager::SetMessageForQueryError());
    Bytes b{0x8B, 0xF1, 0x01, 0x32, 1, 0, 2, 0, 3, 0, 4, 0};
    b.resize(c.length);
    s.ReceiveMessage(Text(b));
    if (c.entries == 0) {
      EXPECT_TRUE(posts.empty()) << c.length;
      continue;
    }
    ASSERT_EQ(posts.size(), 1u) << c.length;
    auto body = nlohmann::json::parse(posts[0].substr(posts[0].find(' ') + 1));
    EXPECT_EQ(static_cast<int>(body["error_info"].size()), c.entries) << c.length;
  }
}

TEST_F(ZOLOStatusTest, HandshakeAnswerUsesTheMaskSettings) {
  uint64_t a = ZOLOStatus::ShiftingAuthorization(0);
  EXPECT_EQ(a, ZOLOStatus::ShiftingAuthorization(0));
  engine::AppConfig::SetNumber("zolo_auth_mask_a", 0);
  engine::AppConfig::SetNumber("zolo_auth_mask_b", 0);
  EXPECT_EQ(ZOLOStatus::ShiftingAuthorization(0), 0u);  // CRC of zero bytes is zero
  EXPECT_NE(ZOLOStatus::ShiftingAuthorization(0x12345678), 0u);
  engine::AppConfig::ResetOverrides();
  EXPECT_EQ(ZOLOStatus::ShiftingAuthorization(0), a);
}

}  // namespace
}  // namespace quorin
