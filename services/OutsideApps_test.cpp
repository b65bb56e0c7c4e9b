/*
 * Runs the outside-app calls and the key queue against a simulated system, whose Opened() list
 * records what was launched or opened. The fixture builds the game controller because the chat app
 * check shows its toast through it and the key queue is fetched from it. Log capture starts only
 * once that setup is done, so a test sees just its own messages.
 */
#include "services/OutsideApps.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/plugins/system/SimSystem.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "services/InputMan.h"
#include "services/ShellServices.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::SimSystem;

class OutsideAppsTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    // The simulated system and the resources are static state, so they are cleared before a test
    // as well as after it.
    SimSystem::Uninstall();
    Resources::Clear();
    RegisterShellScenes();
    InstallShellServices();
    Resources::Instantiate("Prefabs/GameController", nullptr);
    loop().RunFrames(2);
    gc = GameController::manager;
    ASSERT_NE(gc, nullptr);
    engine::Log::StartCapture();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    SimSystem::Uninstall();
    // Undoes the override made by the sports app test, which would otherwise carry over into later
    // tests.
    engine::AppConfig::Set("sport_app_package", "");
    Resources::Clear();
    DataDirTest::TearDown();
  }
  GameController* gc = nullptr;
};

TEST_F(OutsideAppsTest, OnlyWebAddressesOpen) {
  struct Case {
    std::string url;
    bool opens;
  } cases[] = {
      {"https://quorin.test/event/42?x=1", true},
      {"HTTP://quorin.test", true},
      {"http://", false},
      {"https:///path", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"market://details?id=x", false},
      {"https://quorin.test/a b", false},
      {"https://quorin.test/\n", false},
      {"", false},
  };
  std::vector<std::string> want;
  for (const auto& c : cases) {
    EXPECT_EQ(Util::OpenURL(c.url), c.opens) << c.url;
    if (c.opens) want.push_back("url:" + c.url);
  }
  EXPECT_EQ(SimSystem::Opened(), want);
}

TEST_F(OutsideAppsTest, AppsComeToTheFrontOrTheirDownloadPageOpens) {
  SimSystem::SetInstalled({"com.other.app"});
  Util::LaunchApp("com.other.app", "https://other.test/download");
  Util::LaunchApp("com.missing.app", "https://missing.test/download");
  // The app is missing and its page is not a web address, so this call adds nothing to Opened();
  // the list below holds only the first two results.
  Util::LaunchApp("com.missing.app", "market://details?id=com.missing.app");  // refused
  EXPECT_EQ(SimSystem::Opened(), (std::vector<std::string>{"app:com.other.app", "url:https://missing.test/download"}));
  EXPECT_TRUE(engine::Log::CapturedContains("Package <com.missing.app> not exsits on device."));
  // The sports app's package and page are settings.
  engine::AppConfig::Set("sport_app_package", "com.other.app");
  Util::TryOpenHalvikSport();
  EXPECT_EQ(SimSystem::Opened().back(), "app:com.other.app");
}

TEST_F(OutsideAppsTest, ChatAppCheckToastsOnlyWhenMissing) {
  SimSystem::SetInstalled({"com.a", "com.tencent.mm"});
  EXPECT_TRUE(Util::TryOpenWechat());
  EXPECT_FALSE(gc->fullScreenWarningAlert->IsShown());
  EXPECT_TRUE(SimSystem::Opened().empty());
  // One letter longer than the chat app's package: a prefix or substring match would wrongly find
  // it installed.
  SimSystem::SetInstalled({"com.tencent.mmx"});
  EXPECT_FALSE(Util::TryOpenWechat());
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
}

TEST_F(OutsideAppsTest, QueuedKeysRunOneAFrameOldestFirst) {
  auto* input = gc->Get<InputMan>();
  ASSERT_NE(input, nullptr);
  std::vector<int> ran;
  input->InvokeInput(KeyCode::Alpha3);  // queued before any binding: dropped when fetched
  input->RegisterInput(KeyCode::Alpha1, [&] { ran.push_back(1); });
  input->RegisterInput(KeyCode::Alpha2, [&] { ran.push_back(2); });
  input->InvokeInput(KeyCode::Alpha2);
  input->InvokeInput(KeyCode::Alpha1);
  // This frame takes Alpha3 off the queue while it has no command. Binding it just afterwards does
  // not bring it back: the next two frames run 2 and 1, and three more add nothing.
  loop().RunFrame();
  input->RegisterInput(KeyCode::Alpha3, [&] { ran.push_back(3); });
  EXPECT_TRUE(ran.empty());
  loop().RunFrame();
  EXPECT_EQ(ran, std::vector<int>{2});
  loop().RunFrame();
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  loop().RunFrames(3);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  // A later binding replaces the earlier one.
  input->RegisterInput(KeyCode::Alpha1, [&] { ran.push_back(10); });
  input->InvokeInput(KeyCode::Alpha1);
  loop().RunFrame();
  EXPECT_EQ(ran.back(), 10);
}

}  // namespace
}  // namespace quorin
