#include "shell/update/UpdateProtoUI.h"

#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/UtilTables.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class UpdateProtoUITest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    Resources::Clear();
    RegisterShellScenes();
    engine::SceneManager::LoadSceneAsync(0);
    loop().RunFrames(6);
    ASSERT_NE(GameController::manager, nullptr);
    page = UpdateProtoUI::Create(engine::GameObject::Create("Login").get());
  }
  void TearDown() override {
    UpdateProtoUI::openUrl = nullptr;
    Resources::Clear();
    DataDirTest::TearDown();
  }
  UpdateProtoUI* page = nullptr;
};

TEST_F(UpdateProtoUITest, PanelByServerAndLaunchState) {
  struct Case {
    GameServerType server;
    const char* firstLaunch;
    engine::GameObject* UpdateProtoUI::*panel;
  };
  for (Case c : {Case{GameServerType::Global, "0", &UpdateProtoUI::enStartPanel},
                 Case{GameServerType::China, "0", &UpdateProtoUI::cnStartPanel},
                 Case{GameServerType::Global, "1", &UpdateProtoUI::enUpdatePanel},
                 Case{GameServerType::China, "1", &UpdateProtoUI::cnUpdatePanel}}) {
    GameController::manager->gameServerType = c.server;
    engine::KeyValueStore::Get().SetString("firstLaunch", c.firstLaunch);
    page->ShowPage();
    int shown = 0;
    for (auto* p : {page->enStartPanel, page->cnStartPanel, page->enUpdatePanel, page->cnUpdatePanel}) shown += p->activeSelf();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE((page->*c.panel)->activeSelf());
    EXPECT_EQ(page->bUpdate, std::string(c.firstLaunch) == "1");
  }
}

TEST_F(UpdateProtoUITest, AgreeStoresTheVersionAndLinksOpenTheTerms) {
  Util::protocolInfo = {7, "https://example.test/p", "https://example.test/t"};
  std::vector<std::string> opened;
  UpdateProtoUI::openUrl = [&](const std::string& u) { opened.push_back(u); };
  page->ShowPage();
  page->privacyPolicyStartCnBtn->Press();
  page->termServiceStartCnBtn->Press();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/p", "https://example.test/t"}));
  int agreed = 0;
  page->onAgreed = [&] { ++agreed; };
  page->agreeBtn->Press();
  EXPECT_FALSE(page->IsShown());
  EXPECT_EQ(agreed, 1);
  EXPECT_TRUE(GameController::manager->privacyAgreed);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt("lastProtoVersion"), 7);
  EXPECT_FALSE(UpdateProtoUI::FirstLaunch());
  Util::protocolInfo = {};
}

TEST_F(UpdateProtoUITest, RefusingTheFirstLaunchKeepsItAFirstLaunchAndQuits) {
  page->ShowPage();
  page->refuseBtn->Press();
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("firstLaunch"), "0");
  EXPECT_TRUE(loop().Quitting());
  EXPECT_FALSE(GameController::manager->privacyAgreed);
}

}  // namespace
}  // namespace quorin
