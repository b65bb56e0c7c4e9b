// The shell services as the running app has them: the local services, the app's composition,
// the signed-in rider on the home scene coming back to the foreground with an invitation copied.
#include <gtest/gtest.h>

#include "app/AppServices.h"
#include "app/LocalServices.h"
#include "app/RideScript.h"
#include <sstream>
#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "shell/services/QuickJumpManager.h"
#include "shell/services/SystemCopyBuffer.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class ShellServicesAppTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::Log::StopCapture();
    engine::Clipboard::Reset();
    Resources::Clear();
    DataDirTest::TearDown();
  }
};

TEST_F(ShellServicesAppTest, RoomInvitationOnResumeAtHomeReachesTheApiServerAndLeavesNoTrace) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  services.RoomInvites().AddRoom("884211", 11, {{"room_id", 7}, {"no", 7}, {"password", "9931"}});
  InstallAppServices();
  // The rider signs in through the app's own login flow and lands on the home scene.
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  auto* gc = GameController::manager;
  ASSERT_NE(gc, nullptr);
  // The app's composition built both managers into the root.
  EXPECT_NE(gc->Get<QuickJumpManager>(), nullptr);
  ASSERT_NE(gc->Get<SystemCopyBuffer>(), nullptr);
  gc->privacyAgreed = true;
  I18N::manager->current_dict = nlohmann::json{{"RoomInviteCode", "房间号："}, {"RoomInvitePassword", "，密码："}};
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  engine::MainLoop::Get().RunFrames(3);
  ASSERT_EQ(engine::SceneManager::ActiveScene().buildIndex(), SceneFlow::kHomeScene);

  const std::string invitation = "快来和我一起骑行！房间号：884211，密码：9931]";
  engine::Clipboard::SetText(invitation);
  engine::Log::StartCapture();
  gc->OnApplicationPause(true);
  gc->OnApplicationPause(false);
  // The room store checks the invited room with the API server.
  ASSERT_TRUE(engine::MainLoop::Get().RunUntil(
      [&] { return !services.Http().RequestsTo("/api/v2/match/room/7/checkinfo").empty(); }, 5.0));
  EXPECT_EQ(services.RoomInvites().Codes(), std::vector<std::string>{"884211"});
  EXPECT_EQ(engine::Clipboard::GetText(), "");
  for (const auto& line : engine::Log::Captured()) {
    EXPECT_EQ(line.find("骑行"), std::string::npos) << line;
    EXPECT_EQ(line.find("9931"), std::string::npos) << line;
    EXPECT_EQ(line.find("884211"), std::string::npos) << line;  // the invitation's code
  }
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
