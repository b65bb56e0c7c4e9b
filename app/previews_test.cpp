// Route previews, web pages, sharing and help as the running app has them: the local services,
// the app's composition, the signed-in rider on the home scene.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AppPreviews.h"
#include "local/LocalPreviews.h"
#include "app/AppServices.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/media/ScreenCapture.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/plugins/webview/SimWebView.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/previews/ElevationStrip.h"
#include "home/previews/HelpCentre.h"
#include "home/previews/IndexMapCtrl.h"
#include "home/previews/IndexPlayer.h"
#include "home/previews/ScreenshortTool.h"
#include "home/previews/WebViewCommon.h"
#include "net/pictures/UploadPhotoBtn.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "testing/EngineTest.h"
#include "local/servers/HelpDeskServer.h"
#include "testing/TempDataDir.h"
#include "local/servers/WebPagesServer.h"

namespace quorin::app {
namespace {

// Signs a rider in against local services, brings up the home scene, and then drives three
// features through the same objects the running app uses. Each test starts from that state: a
// token and user on the game controller, and live singletons for map, player and pages. Actions go
// in through the UI or a web page button, the main loop is run until a visible result appears, and
// the outcome is read back from the scene, the recorded HTTP requests or the local servers.
// Services must be started and installed before the sign-in script runs, and the scene is loaded
// only after sign-in has succeeded.
class PreviewsAppTest : public testing::DataDirTest {
 protected:
  // A fatal assertion here makes googletest skip the test body but still call TearDown, so the
  // cleanup also runs after a half-finished start.
  void SetUp() override {
    DataDirTest::SetUp();
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    InstallAppServices();
    RideScriptOptions opt;
    ASSERT_TRUE(RideScript::Parse("signin", &opt.actions, &error)) << error;
    opt.printSeconds = false;
    // The script's output is collected here and shown only if the run fails, next to the failed
    // step and its error.
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    ASSERT_NE(GameController::manager, nullptr);
    // The load is asynchronous, so frames have to run before the active scene can be checked.
    engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    engine::MainLoop::Get().RunFrames(3);
    ASSERT_EQ(engine::SceneManager::ActiveScene().buildIndex(), SceneFlow::kHomeScene);
  }
  void TearDown() override {
    Resources::Clear();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  bool Wait(const std::function<bool()>& f) { return engine::MainLoop::Get().RunUntil(f, 20); }
  // A page comes from the local server in wall-clock time; the clock stands still meanwhile, so a
  // loaded machine cannot run the page's load timer out before the page has come.
  bool WaitForPage(const std::function<bool()>& f) { return engine::MainLoop::Get().RunUntilFrozen(f, 20); }
  // As a fixture member this is destroyed after TearDown, so the services still exist while
  // resources are cleared and the main loop is reset.
  LocalServices services;
};

TEST_F(PreviewsAppTest, HomeSceneShowsTheFixtureRouteAndItsStrip) {
  ASSERT_NE(IndexMapCtrl::instance, nullptr);
  ASSERT_NE(IndexPlayer::manager, nullptr);
  EXPECT_FLOAT_EQ(IndexPlayer::manager->selfCamera->fieldOfView, 20);  // the whole rider on start
  auto canvas = engine::GameObject::Create("PreviewCanvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto strip = engine::GameObject::Create("Strip", canvas.get());
  engine::ui::RectTransform::Of(strip.get())->sizeDelta = {600, 60};
  auto* row = strip->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->childControlWidth = row->childControlHeight = true;
  // Three roads are asked for and three strip pieces are expected, in the order of the list: road
  // 3 comes last and is read below as child 2.
  IndexMapCtrl::instance->ShowMap(LocalServices::kFixtureMapId, strip.get(), {1, 4, 3}, {true, true, true});
  ASSERT_TRUE(Wait([&] { return strip->ChildCount() == 3; }));
  ASSERT_NE(IndexMapCtrl::instance->zudadMap, nullptr);
  EXPECT_EQ(IndexMapCtrl::instance->zudadMap->mapCamera, IndexMapCtrl::instance->indexMapCamera);
  engine::MainLoop::Get().RunFrames(2);
  // The route is lit on the preview and both icons stand on it.
  engine::Image png = IndexMapCtrl::instance->RenderPreview(512, 512);
  // The counters are independent and one pixel can raise two of them: (50, 255, 200) sums to 505
  // and counts as lit and as green, while (60, 200, 60) sums to 320 and counts only as green.
  int lit = 0, green = 0, red = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      auto p = png.GetPixel(x, y);
      if (p.r + p.g + p.b > 450) ++lit;
      if (p.g > 180 && p.r < 100) ++green;
      if (p.r > 200 && p.g < 100) ++red;
    }
  EXPECT_GT(lit, 500);
  EXPECT_GT(green, 20);
  EXPECT_GT(red, 20);
  // The climb (road 3) is the highest piece of the strip; all share the route's range.
  auto* a = strip->Child(0)->GetComponent<ElevationChartPiece>();
  auto* c = strip->Child(2)->GetComponent<ElevationChartPiece>();
  EXPECT_EQ(a->material.maxElevation, c->material.maxElevation);
  EXPECT_GT(c->material.maxElevation - c->material.minElevation, 15);
}

TEST_F(PreviewsAppTest, WebPageBridgeScreenshotAndShare) {
  WebViewCommon* host = RootWebViewCommon();
  ASSERT_NE(host, nullptr);
  int closed = 0;
  host->ShowRiraWebView(services.ApiBaseUrl() + testing::WebPagesServer::kSeries + "?id=4", [&] { ++closed; });
  // The current view is fetched anew on each poll because it may still be null; the title is the
  // sign that the page has arrived.
  ASSERT_TRUE(WaitForPage([] { auto* v = engine::SimWebView::Current(); return v && v->title() == "Series"; }));
  auto req = services.Http().RequestsTo(testing::WebPagesServer::kSeries);
  // Exactly one request is expected, so a page loaded twice fails here, and the index below is
  // valid.
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].Header("Authorization"), GameController::manager->serverToken);
  // Without this check the comparison above would also pass with two empty strings.
  EXPECT_FALSE(GameController::manager->serverToken.empty());
  // The effect of each press is checked with no frame run in between, so the page's message must
  // reach the app within the call.
  engine::SimWebView::Current()->Press("join");
  EXPECT_EQ(GameController::manager->recvTeamEnrollFromWeb, 2);
  engine::SimWebView::Current()->Press("close");
  EXPECT_EQ(closed, 1);

  // A share of what is on screen: the renderer's frame, written and handed to the share sheet.
  auto renderer = std::make_unique<engine::render::Renderer>(320, 180);
  renderer->InstallScreenCapture();
  // The screen size, the renderer and the captured rectangle all use 320 by 180, so the capture
  // covers the whole frame.
  engine::ScreenCapture::SetScreenSize(320, 180);
  ScreenshortTool::StartAShareFollow();
  bool done = false;
  engine::StartRoutine(ScreenshortTool::GetScreenTexture({0, 0, 320, 180}, [&] { done = true; }));
  ASSERT_TRUE(Wait([&] { return done; }));
  EXPECT_NE(ScreenshortTool::FileName().find(std::to_string(GameController::manager->userInfo.id) + "/shareimgs/shareimgs"),
            std::string::npos);
  int shared = 0;
  ShareUtils::ShareImgByFileName(ScreenshortTool::FileName(), [&] { ++shared; });
  EXPECT_EQ(shared, 1);
  // This has to be fatal, since calling back() on an empty container is undefined.
  ASSERT_FALSE(engine::SimSystem::Shared().empty());
  EXPECT_EQ(engine::SimSystem::Shared().back().first, ScreenshortTool::FileName());
  renderer.reset();
  engine::ScreenCapture::Reset();
}

TEST_F(PreviewsAppTest, RiderSendsAHelpQuestionWithTwoPictures) {
  ASSERT_NE(UIManager::instance, nullptr);
  // Set before the page opens, because the page takes its selection from it: index 1 selects the
  // second row, which is sent as qid 2.
  HelpUIDataManager::Get().selectItemIndex = 1;  // as the device search page does
  HelpCentre::OpenQuestionPage();  // the side menu's entry
  auto* page = UIManager::instance->GetPage(UIPageType::HelpIndex);
  ASSERT_NE(page, nullptr);
  auto* ui = page->GetComponent<HelpIndexUI>();
  ASSERT_NE(ui, nullptr);
  // The rows appear only after some frames, and row 1 may not be indexed before then.
  ASSERT_TRUE(Wait([&] { return ui->Rows().size() == 3; }));
  EXPECT_EQ(ui->itemManager.selectItem, ui->Rows()[1]);
  ui->inputText->SetText("My trainer is not found");
  ui->leftBtn->ShowImage(std::make_shared<engine::Texture2D>(engine::Image(16, 16, {200, 0, 0, 255}), "left"));
  engine::MainLoop::Get().RunFrame();
  ui->rightBtn->ShowImage(std::make_shared<engine::Texture2D>(engine::Image(16, 16, {0, 0, 200, 255}), "right"));
  engine::MainLoop::Get().RunFrame();
  ASSERT_TRUE(ui->sendBtn->Press());
  auto* desk = PreviewHelpDesk(services.Http());
  ASSERT_NE(desk, nullptr);
  // The pictures and the question go up in wall-clock time; the page's own timers wait meanwhile.
  ASSERT_TRUE(WaitForPage([&] { return desk->Questions().size() == 1; }));
  auto q = desk->Questions()[0];
  EXPECT_EQ(q["qid"], 2);
  ASSERT_EQ(q["pics"].size(), 2u);
  // Each entry in pics is the key of a stored upload; a count of 1 shows that the picture arrived,
  // and was not sent twice.
  EXPECT_EQ(services.Storage().CompletedCount(q["pics"][0].get<std::string>()), 1);
  EXPECT_EQ(services.Storage().CompletedCount(q["pics"][1].get<std::string>()), 1);
  EXPECT_EQ(q["content"], "My trainer is not found");
}

}  // namespace
}  // namespace quorin::app
