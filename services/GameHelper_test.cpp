#include "services/GameHelper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine/AppConfig.h"
#include "engine/Accelerometer.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Input.h"
#include "services/Performance.h"
#include "engine/plugins/system/SimSystem.h"
#include "net/api/ProfileApi.h"
#include "net/http/ServerConfig.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "services/ShellServices.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class GameHelperTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::SimSystem::Uninstall();
    ServerConfig::SetServerType(ServerType::CN_TEST);
    Resources::Clear();
    RegisterShellScenes();
    InstallShellServices();
    Resources::Instantiate("Prefabs/GameController", nullptr);
    loop().RunFrames(2);
    gc = GameController::manager;
    ASSERT_NE(gc, nullptr);
    console = GameHelper::Instance;
    ASSERT_NE(console, nullptr);
  }
  void TearDown() override {
    engine::SimSystem::Uninstall();
    ServerConfig::ResetServerType();
    engine::AppConfig::Set("diagnostics_console", "");
    Resources::Clear();
    DataDirTest::TearDown();
  }
  GameController* gc = nullptr;
  GameHelper* console = nullptr;
};

TEST_F(GameHelperTest, CapturesFromEveryThreadAndFoldsEqualLines) {
  engine::Log::Info("before the console is shown");  // not captured: the console is off
  ASSERT_TRUE(console->Show());
  loop().RunFrame();
  EXPECT_TRUE(console->logs.empty());
  for (const char* line : {"same", "same", "same", "a", "b", "a"}) engine::Log::Info(line);
  engine::Log::Warning("same");  // another type is another entry
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) engine::Log::Info("worker ", t);
    });
  for (auto& th : threads) th.join();
  loop().RunFrame();
  ASSERT_GE(console->logs.size(), 5u);
  EXPECT_EQ(console->logs[0].message, "same");
  EXPECT_EQ(console->logs[0].count, 3);
  EXPECT_EQ(console->logs[1].message, "a");
  EXPECT_EQ(console->logs[3].message, "a");
  EXPECT_EQ(console->logs[4].type, LogType::Warning);
  int workerLines = 0;
  for (size_t i = 5; i < console->logs.size(); ++i) workerLines += console->logs[i].count;
  EXPECT_EQ(workerLines, 200);
  console->ToggleCollapse();
  EXPECT_EQ(console->VisibleRows()[0], "same (3)");
  console->Clear();
  EXPECT_TRUE(console->logs.empty());
}

TEST_F(GameHelperTest, ClampLongMessagesAndFilters) {
  ASSERT_TRUE(console->Show());
  loop().RunFrame();
  console->clampLogCount = true;
  for (int i = 0; i <= 1000; ++i) engine::Log::Info("line ", i);
  loop().RunFrame();
  ASSERT_EQ(console->logs.size(), 1000u);
  EXPECT_EQ(console->logs.front().message, "line 1");
  console->Clear();
  engine::Log::Info(std::string(20000, 'x'));
  engine::Log::Warning("careful");
  loop().RunFrame();
  EXPECT_EQ(console->logs[0].GetTruncatedMessage().size(), 16382u);
  console->logTypeFilters[LogType::Warning] = false;
  auto rows = console->VisibleRows();
  ASSERT_EQ(rows.size(), 1u);
  // The file still holds the hidden warning.
  std::string path;
  ASSERT_TRUE(console->WriteLogFile(&path));
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("Warning\ncareful\n"), std::string::npos);
}

TEST_F(GameHelperTest, ExportedFileIsPrivateHoldsNoSecretsAndReachesTheShareSheet) {
  gc->userInfo.id = 1001;
  gc->serverToken = "tok-5f2a9c";
  ASSERT_TRUE(console->Show());
  loop().RunFrame();
  engine::Log::Info("GET /api/v2/home token=tok-5f2a9c");
  engine::Log::Info(R"({"account":"r@q.test","password":"hunter22"})");
  loop().RunFrame();
  std::string path;
  ASSERT_TRUE(console->WriteLogFile(&path));
  EXPECT_NE(path.find("/1001/MATCH_LOG_FILE1001-"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str().find("tok-5f2a9c"), std::string::npos);
  EXPECT_EQ(ss.str().find("hunter22"), std::string::npos);
  EXPECT_NE(ss.str().find("GET /api/v2/home"), std::string::npos);
  ASSERT_EQ(engine::SimSystem::Shared().size(), 1u);
  EXPECT_EQ(engine::SimSystem::Shared()[0].first, path);
}

TEST_F(GameHelperTest, OpensOnlyOnServersMeantForTesting) {
  // Production servers in this (release) build: never, by any way in.
  for (ServerType production : {ServerType::US, ServerType::CN_FORMAL}) {
    ServerConfig::SetServerType(production);
    EXPECT_FALSE(console->Show());
    EXPECT_FALSE(ProfileApi::profileHooks.consoleAllowed());
    auto page = engine::GameObject::Create("ShowLogUI");
    auto* ui = page->AddComponent<ShowLogUI>();
    loop().RunFrame();
    for (int i = 0; i < 20; ++i) ui->OkPressed();
    EXPECT_FALSE(console->Shown());
    EXPECT_TRUE(page->activeSelf());
    engine::GameObject::Destroy(page.get());
    loop().RunFrame();
  }
  // A test server: the server's switch counts only while the setting allows it.
  ServerConfig::SetServerType(ServerType::CN_TEST);
  engine::AppConfig::Set("diagnostics_console", "off");
  EXPECT_FALSE(ProfileApi::profileHooks.consoleAllowed());
  engine::AppConfig::Set("diagnostics_console", "on");
  EXPECT_TRUE(ProfileApi::profileHooks.consoleAllowed());
  ProfileApi::profileHooks.showConsole();
  EXPECT_TRUE(console->Shown());
}

TEST_F(GameHelperTest, ShowLogUIOpensAtOnceOffFormalAndOnTheFifteenthOkPress) {
  // A test server: the page opens the console at once; closed again, the presses open it.
  ServerConfig::SetServerType(ServerType::CN_PREFORMAL);
  auto page = engine::GameObject::Create("ShowLogUI");
  auto* ui = page->AddComponent<ShowLogUI>();
  loop().RunFrame();
  EXPECT_TRUE(console->Shown());  // shown at once off CN_FORMAL
  console->gameObject()->SetActive(false);
  for (int i = 0; i < 14; ++i) ui->OkPressed();
  EXPECT_FALSE(console->Shown());
  ui->OkPressed();
  EXPECT_TRUE(console->Shown());
  EXPECT_FALSE(page->activeSelf());
  engine::GameObject::Destroy(page.get());
}

TEST_F(GameHelperTest, TheToggleKeyAndShakingFlipThePanel) {
  ASSERT_TRUE(console->Show());
  loop().RunFrame();
  EXPECT_FALSE(console->isLogPanelVisible);
  engine::ui::Input::PressKey(engine::ui::KeyCode::BackQuote);
  loop().RunFrame();
  EXPECT_TRUE(console->isLogPanelVisible);
  loop().RunFrame();  // the key went down once: no second flip
  EXPECT_TRUE(console->isLogPanelVisible);
  // 1.8 g sideways with gravity: 1.8² + 1 = 4.24 g² > 3 flips, every frame it lasts.
  engine::Accelerometer::acceleration = {1.8f, 0, -1};
  loop().RunFrame();
  EXPECT_FALSE(console->isLogPanelVisible);
  loop().RunFrame();
  EXPECT_TRUE(console->isLogPanelVisible);
  engine::Accelerometer::acceleration = {0.9f, 0, -1};  // 1.81 g²: still
  loop().RunFrame();
  EXPECT_TRUE(console->isLogPanelVisible);
  console->shakeToOpen = false;
  engine::Accelerometer::acceleration = {3, 0, -1};
  loop().RunFrame();
  EXPECT_TRUE(console->isLogPanelVisible);
  engine::Accelerometer::acceleration = {0, 0, -1};
  engine::ui::Input::Reset();
}

TEST_F(GameHelperTest, TheSmallBarShowsItsButtonsUploadsAndOpensThePanelAndThePerformancePage) {
  ASSERT_TRUE(console->Show());
  loop().RunFrame();
  auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& c : console->SmallBar()) out.push_back(c.label);
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"    Show All Btn", "上传本次记录"}));
  EXPECT_FLOAT_EQ(console->windowHeight, 30);
  engine::Rect bar = console->SmallBarRect();
  EXPECT_FLOAT_EQ(bar.x, 1920 / 2 - 300);  // right edge at the screen's middle, at the top
  EXPECT_FLOAT_EQ(bar.y, 0);
  EXPECT_FALSE(console->PressSmallBar("Show"));  // not on the bar yet
  ASSERT_TRUE(console->PressSmallBar("    Show All Btn"));
  EXPECT_EQ(labels(), (std::vector<std::string>{"Show", "性能页面", "    Show All Btn", "上传本次记录"}));
  EXPECT_FLOAT_EQ(console->windowHeight, 140);
  ASSERT_TRUE(console->PressSmallBar("上传本次记录"));
  ASSERT_EQ(engine::SimSystem::Shared().size(), 1u);
  EXPECT_NE(engine::SimSystem::Shared()[0].first.find("MATCH_LOG_FILE"), std::string::npos);
  ASSERT_NE(Performance::Instance, nullptr);
  ASSERT_TRUE(console->PressSmallBar("性能页面"));
  EXPECT_TRUE(Performance::Instance->gameObject()->activeSelf());
  ASSERT_TRUE(console->PressSmallBar("性能页面"));
  EXPECT_FALSE(Performance::Instance->gameObject()->activeSelf());
  ASSERT_TRUE(console->PressSmallBar("Show"));
  EXPECT_TRUE(console->isLogPanelVisible);
  EXPECT_FALSE(console->PressSmallBar("Show"));  // the bar is gone while the panel is open

  // Drawn: the panel lists the lines in their type's colour inside its window.
  engine::ui::Canvas::SetScreenSize(400, 300);
  console->windowRect = {50, 50, 300, 200};
  engine::Log::Error("E");
  loop().RunFrame();
  {
    engine::render::Renderer renderer(400, 300);
    renderer.DrawFrame();
    engine::Image f = renderer.FrameImage();
    console->gameObject()->SetActive(false);  // what the pages beneath look like alone
    renderer.DrawFrame();
    engine::Image under = renderer.FrameImage();
    int red = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        engine::Color32 c = f.GetPixel(x, y);
        bool inside = x >= 50 && x < 350 && y >= 50 && y < 250;
        red += inside && c.r > 150 && c.g < 80 && c.b < 80;
        outside += !inside && !(c == under.GetPixel(x, y));
      }
    EXPECT_GT(red, 3);      // the error line
    EXPECT_EQ(outside, 0);  // the window covers nothing else
  }
  engine::ui::Canvas::SetScreenSize(1920, 1080);
}

// The console's windows are pressed as a tester taps them: a tap on a drawn control does what
// its label says, a tap on the window between controls does nothing and stays there, and a tap
// beside the window reaches the page beneath.
TEST_F(GameHelperTest, TheWindowsControlsAnswerTapsWhereTheyAreDrawn) {
  engine::SimSystem::Install();
  ASSERT_TRUE(console->Show());
  loop().RunFrame();
  const float screenH = engine::ui::Canvas::ScreenRect().height;
  // A tap at the centre of the control drawn with `label` (taps are from the lower-left).
  auto tap = [&](const std::string& label) -> engine::GameObject* {
    for (const auto& c : console->WindowControls())
      if (c.label == label)
        return engine::ui::EventSystem::ClickAt({c.rect.x + c.rect.width / 2, screenH - (c.rect.y + c.rect.height / 2)});
    ADD_FAILURE() << label << " is not drawn";
    return nullptr;
  };
  // A page beneath with a button under the whole screen.
  auto page = engine::GameObject::Create("Page");
  page->AddComponent<engine::ui::Canvas>();
  auto under = engine::GameObject::Create("Under", page.get());
  engine::ui::RectTransform::Of(under.get())->SetStretch();
  under->AddComponent<engine::ui::Image>();
  int pressedBeneath = 0;
  under->AddComponent<engine::ui::Button>()->onClick.AddListener([&] { ++pressedBeneath; });
  loop().RunFrame();

  EXPECT_NE(tap("    Show All Btn"), nullptr);
  EXPECT_TRUE(console->showAllBtn);
  loop().RunFrame();
  EXPECT_NE(tap("上传本次记录"), nullptr);
  ASSERT_EQ(engine::SimSystem::Shared().size(), 1u);
  EXPECT_NE(engine::SimSystem::Shared()[0].first.find("MATCH_LOG_FILE"), std::string::npos);
  EXPECT_EQ(pressedBeneath, 0);
  // Beside the bar: the page's button.
  engine::Rect bar = console->WindowArea();
  engine::ui::EventSystem::ClickAt({bar.x + bar.width + 50, screenH - 10});
  EXPECT_EQ(pressedBeneath, 1);
  tap("Show");
  loop().RunFrame();
  ASSERT_TRUE(console->isLogPanelVisible);

  // The panel's toolbar: a type's switch hides its lines, Collapse folds, Clear empties, Hide
  // closes; a tap inside the panel off the toolbar changes nothing and never reaches the page.
  tap("Clear");
  engine::Log::Warning("W");
  engine::Log::Warning("W");
  engine::Log::Error("E");
  loop().RunFrame();
  auto rows = [&] { return console->VisibleRows(); };
  ASSERT_EQ(rows(), (std::vector<std::string>{"W", "W", "E"}));
  tap("Warning");
  EXPECT_EQ(rows(), (std::vector<std::string>{"E"}));
  tap("Warning");
  tap("Collapse");
  EXPECT_EQ(rows(), (std::vector<std::string>{"W (2)", "E (1)"}));
  engine::Rect w = console->windowRect;
  engine::ui::EventSystem::ClickAt({w.x + w.width / 2, screenH - (w.y + w.height / 2)});
  EXPECT_EQ(rows(), (std::vector<std::string>{"W (2)", "E (1)"}));
  EXPECT_EQ(pressedBeneath, 1);
  tap("Clear");
  EXPECT_TRUE(console->logs.empty());
  tap("Hide");
  EXPECT_FALSE(console->isLogPanelVisible);
  loop().RunFrame();
  // The bar is back, and the panel's area reaches the page again.
  engine::ui::EventSystem::ClickAt({w.x + w.width / 2, screenH - (w.y + w.height / 2)});
  EXPECT_EQ(pressedBeneath, 2);
  page.reset();
}

TEST_F(GameHelperTest, SetPositionMovesTheBikeToAWholeNumberedRoadOnly) {
  std::vector<std::pair<int, bool>> moves;
  GameHelper::changePosition = [&moves](int road, bool dir) {
    moves.push_back({road, dir});
    return true;
  };
  console->SetPosition();  // the defaults: road "1", backward
  console->roadId = "12";
  console->roadDir = true;
  console->SetPosition();
  for (const char* bad : {"", "abc", "12a", "-3", "99999999999"}) {
    console->roadId = bad;
    console->SetPosition();
  }
  GameHelper::changePosition = nullptr;
  EXPECT_EQ(moves, (std::vector<std::pair<int, bool>>{{1, false}, {12, true}}));
}

}  // namespace
}  // namespace quorin
