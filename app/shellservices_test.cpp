// The shell services as the running app has them: the local services, the app's composition,
// the signed-in rider on the home scene coming back to the foreground with an invitation copied,
// and the exit loading scene whatever the order of the scene registrations.
#include <gtest/gtest.h>

#include "app/AppRide.h"
#include "app/AppServices.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include <sstream>
#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "ride/hud/GameLoadingUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/ShellScenes.h"
#include "services/QuickJumpManager.h"
#include "services/SystemCopyBuffer.h"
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
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  services.RoomInvites().AddRoom("884211", 11, {{"room_id", 7}, {"no", 7}, {"password", "9931"}});
  InstallAppServices();
  // The rider signs in through the app's own login flow and lands on the home scene.
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin")));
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

// Scene 6 is the ride display's exit loading page whichever of the shell's and the app's scene
// registrations runs last: it shows the server's "riding" picture and goes home through its
// progress steps.
TEST_F(ShellServicesAppTest, TheExitLoadingSceneIsTheDisplaysPageInEitherRegistrationOrder) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  LocalServices& services = rider.services;
  auto* gc = GameController::manager;
  ASSERT_NE(gc, nullptr);
  ASSERT_TRUE(gc->loadingImageDic.count("riding"));
  gc->CurMatchType(MatchType::FreeRide);
  struct Order {
    const char* what;
    std::function<void()> registerScenes;
  };
  const Order orders[] = {
      {"the shell's scenes after the app's", [] {
         RegisterAppScenes();
         RegisterShellScenes();
       }},
      {"the app's scenes after the shell's", [] {
         RegisterShellScenes();
         RegisterAppScenes();
       }},
  };
  auto& loop = engine::MainLoop::Get();
  for (const Order& o : orders) {
    o.registerScenes();
    engine::SceneManager::LoadSceneAsync(SceneFlow::kExitLoadingScene);
    ASSERT_TRUE(loop.RunUntil(
        [] { return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kExitLoadingScene; }, 10))
        << o.what;
    GameLoadingUI* page = nullptr;
    std::vector<float> progress;
    ASSERT_TRUE(loop.RunUntil(
        [&] {
          if (engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kExitLoadingScene) {
            engine::GameObject* go = engine::GameObject::FindObject("GameLoadingUI");
            page = go ? go->GetComponent<GameLoadingUI>() : page;
            if (go && page) progress = page->progressShown;
          }
          return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kHomeScene;
        },
        20))
        << o.what;
    EXPECT_NE(page, nullptr) << o.what;
    ASSERT_GE(progress.size(), 3u) << o.what;
    EXPECT_EQ(std::vector<float>(progress.begin(), progress.begin() + 3), (std::vector<float>{0, 30, 60})) << o.what;
  }
  // The page asked for the server's riding picture (once: the second time from the cache).
  EXPECT_EQ(services.Http().RequestsTo("/pictures/riding.png").size(), 1u);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
