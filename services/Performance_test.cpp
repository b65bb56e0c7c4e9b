/*
 * Drives the performance page inside the real controller prefab, with simulated frames in place of
 * a clock and a simulated system plugin that notes what was shared. The fixture leaves the page
 * created but hidden, so each test that needs it toggles it on and runs frames before looking at
 * records, charts or the log. One test draws a chart by itself and reads pixels back. The server
 * type, ownBike and the screen size are global, so they are put back after use.
 */
#include "services/Performance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Profiler.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "net/http/ServerConfig.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "services/FPSShow.h"
#include "services/GameHelper.h"
#include "services/ShellServices.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// The root as the app builds it, with the performance page it keeps (hidden until asked for).
class PerformanceTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::SimSystem::Uninstall();
    ServerConfig::SetServerType(ServerType::CN_TEST);
    Resources::Clear();
    RegisterShellScenes();
    InstallShellServices();
    Resources::Instantiate("Prefabs/GameController", nullptr);
    // Awake has set Instance by the end of these frames even though the page is hidden; Start is
    // still to come, on the first frames after a test shows it.
    loop().RunFrames(2);
    page = Performance::Instance;
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->gameObject()->activeSelf());
  }
  void TearDown() override {
    // ownBike is static and would otherwise give the next test a bike.
    Performance::ownBike = nullptr;
    engine::SimSystem::Uninstall();
    ServerConfig::ResetServerType();
    Resources::Clear();
    DataDirTest::TearDown();
  }
  // Frames at `fps` for `seconds`.
  void Run(double seconds, int fps) {
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one; Run(1.1, 30) makes 33 frames.
    for (int i = 0, n = static_cast<int>(seconds * fps + 0.5); i < n; ++i) loop().RunFrame(1.0 / fps);
  }
  Performance* page = nullptr;
};

TEST_F(PerformanceTest, RecordsEachSecondAndWritesTwoJsonLinesASecondToASharedOwnerOnlyFile) {
  Performance::ToggleVisible();  // the console's bar opens the page
  ASSERT_TRUE(page->gameObject()->activeSelf());
  // The extra 0.05 s matters: Update closes a second on the frame after its sum reaches 1, so
  // exact whole seconds would come out one record short.
  Run(2.05, 30);
  Performance::ownBike = [] { return Performance::BikePlace{12, 345.5f, true}; };
  Run(1.0, 30);
  ASSERT_EQ(page->fpsInfoList.size(), 3u);
  ASSERT_EQ(page->memoryInfoList.size(), 3u);
  EXPECT_NEAR(page->fpsInfoList[0].fps, 30, 0.5);
  EXPECT_EQ(page->fpsInfoList[0].roadId, -1);  // outside a ride
  EXPECT_EQ(page->fpsInfoList[0].roadDistance, -1);
  EXPECT_EQ(page->fpsInfoList[2].roadId, 12);
  // The memory figures when the allocator gives them; "unknown", never 0, when it does not.
  if (engine::Profiler::Available()) EXPECT_GT(page->memoryInfoList[0].totalAllocatedMemory, 0);
  else EXPECT_EQ(page->memoryInfoList[0].totalAllocatedMemory, -1);
  // A record built by hand checks the unknown text whether or not this allocator gives figures.
  EXPECT_NE((MemoryInfo{5000, -1, -1, -1}.ToString().find(
                " totalAllocatedMemory:unknown totalReservedMemory:unknown totalUnusedReservedMemory:unknown")),
            std::string::npos);
  EXPECT_NE(page->fpsInfoList[2].ToString().find(" fps: 30"), std::string::npos);
  EXPECT_NE(page->fpsInfoList[2].ToString().find("roadId:12 roadDistance:345.5 direction:True"), std::string::npos);
  EXPECT_NE(page->memoryInfoList[0].ToString().find(engine::Profiler::Available() ? "MB totalReservedMemory:"
                                                                                  : ":unknown totalReservedMemory:"),
            std::string::npos);

  std::string path;
  ASSERT_TRUE(page->uploadButton->Click());
  // The button's listener drops WriteLogFile's results, so the path is taken from what reached the
  // share sheet.
  auto shared = engine::SimSystem::Shared();
  ASSERT_EQ(shared.size(), 1u);
  path = shared[0].first;
  auto name = std::filesystem::path(path).filename().string();
  EXPECT_EQ(name.rfind("Performance_LOG_FILE", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask leaves out the file-type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  // Three seconds at two lines each; the third second therefore starts at index 4.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].contains("fps"));  // the frame-rate record first, then its memory record
  EXPECT_TRUE(lines[1].contains("totalAllocatedMemory"));
  EXPECT_EQ(lines[4]["roadId"], 12);
  EXPECT_EQ(lines[4]["direction"], true);
  std::string t = lines[0]["time"];
  // Length and separator are compared, not the value, since clock and time zone differ between
  // machines.
  EXPECT_EQ(t.size(), std::string("2026-12-27T07:55:01.000+00:00").size()) << t;
  EXPECT_EQ(t[10], 'T');
}

TEST_F(PerformanceTest, ChartsThinTheirPointsAndClearingStartsAgainFromTheNextSecond) {
  Performance::ToggleVisible();
  // Start attaches the button listeners on this frame; a click before it would do nothing.
  loop().RunFrame();
  // Far more seconds than a chart takes: every second record is drawn.
  for (int i = 0; i < 80000; ++i) {
    page->fpsInfoList.push_back({i * 1000LL, 20.0f + static_cast<float>(i % 7)});
    page->memoryInfoList.push_back({i * 1000LL, 100, 200, 50});
  }
  ASSERT_TRUE(page->showChartButton->Click());
  EXPECT_TRUE(page->content->activeSelf());
  // 80000 / 35535 is 2 in whole numbers, so indexes 0, 2, 4 and so on are drawn: 40000 points.
  EXPECT_EQ(page->fpsChart->Count(0), 40000u);
  EXPECT_EQ(page->roadChart->Count(0), 40000u);
  EXPECT_EQ(page->memoryChart->TotalPoints(), 3u * 40000u);
  // The two single-series charts hold 80000 points together, under the bound of 2 * 35535 + 10000
  // = 81070.
  EXPECT_LE(page->fpsChart->TotalPoints() + page->roadChart->TotalPoints(), 2u * Performance::MaxDataPoints + 10000u);
  // A short list is drawn whole.
  page->fpsInfoList.resize(10);
  // Ten records give a quotient of 0, which the lower bound raises to a step of 1.
  page->DrawFpsCharts();
  EXPECT_EQ(page->fpsChart->Count(0), 10u);

  ASSERT_TRUE(page->clearDataButton->Click());
  EXPECT_TRUE(page->fpsInfoList.empty());
  EXPECT_EQ(page->fpsChart->Count(0), 10u);  // redrawn at the next update step
  loop().RunFrame();
  EXPECT_EQ(page->fpsChart->Count(0), 0u);
  EXPECT_EQ(page->memoryChart->TotalPoints(), 0u);
  // Long enough to complete one second but not two, which shows that recording goes on after a
  // clear.
  Run(1.1, 30);
  EXPECT_EQ(page->fpsInfoList.size(), 1u);
  ASSERT_TRUE(page->backbutton->Click());
  EXPECT_FALSE(page->content->activeSelf());
  // The frame-rate label beside the page, shown by its button.
  auto label = page->fpsButton->fpsText.lock();
  ASSERT_TRUE(label);
  EXPECT_FALSE(label->activeSelf());
  ASSERT_TRUE(page->fpsButton->showFpsBut->Click());
  EXPECT_TRUE(label->activeSelf());
  // Gives the label more than a second to measure before its text is read.
  Run(1.1, 30);
  EXPECT_EQ(label->GetComponent<engine::ui::Text>()->text.rfind("FPS:", 0), 0u);
}

TEST_F(PerformanceTest, AChartDrawsItsSeriesAcrossItsRectangle) {
  engine::ui::Canvas::SetScreenSize(400, 200);
  engine::render::Renderer renderer(400, 200);
  auto root = engine::GameObject::Create("Page");
  root->AddComponent<engine::ui::Canvas>();
  auto go = engine::GameObject::Create("Chart", root.get());
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {400, 200};
  auto* chart = go->AddComponent<LineChart>();
  // A clear background leaves the line as the source of the colour tested below.
  chart->background = {0, 0, 0, 0};
  chart->AddData(0, 0, 0);  // a rising diagonal: bottom-left to top-right
  chart->AddData(0, 10, 10);
  renderer.DrawFrame();
  engine::Image f = renderer.FrameImage();
  // The size is shared by all canvases, so it goes back before the checks.
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  // Loose limits accept a line pixel blended at its edge.
  auto green = [&](int x, int y) {
    engine::Color32 c = f.GetPixel(x, y);
    return c.g > 150 && c.r < 120;
  };
  // Values run from 0 to 10 on both axes, so the point (5, 5) falls at the centre of the 400 by
  // 200 image. Pixel rows count from the top, which puts the start of the line near y = 186.
  EXPECT_TRUE(green(200, 100));   // the middle of the line
  EXPECT_TRUE(green(20, 186));    // near its start, inside the padding
  EXPECT_FALSE(green(100, 30));   // above it: nothing
}

TEST_F(PerformanceTest, OnAProductionServerAReleaseBuildHidesThePage) {
#ifdef NDEBUG
  // Must be set before the page is first shown, because Start checks the permission to run once.
  ServerConfig::SetServerType(ServerType::US);
  engine::Log::StartCapture();
  Performance::ToggleVisible();
  loop().RunFrame();
  EXPECT_FALSE(page->gameObject()->activeSelf());
  EXPECT_TRUE(engine::Log::CapturedContains("Performance is disabled in release mode."));
  engine::Log::StopCapture();
#else
  GTEST_SKIP() << "a debug build runs the page on any server";
#endif
}

}  // namespace
}  // namespace quorin
