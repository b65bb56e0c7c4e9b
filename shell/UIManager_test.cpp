/*
 * Runs UIManager against an in-memory page table and templates that count how often they build a
 * page. SetUp registers both before the component is added, since the table is read in Awake.
 * Frames are run by hand where Update has to notice a new screen size.
 */
#include "shell/UIManager.h"

#include "engine/Log.h"
#include "shell/Resources.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class UIManagerTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Resources::Clear();
    // Workout is left out, so showing it takes the path of a page without a table entry.
    Resources::SetText("Pages/url", R"({"HomePage":"HomePage","Settings":"SettingsUI","Device":"DeviceUI"})");
    for (const char* name : {"HomePage", "SettingsUI", "DeviceUI"})
      Resources::RegisterTemplate(std::string("Pages/") + name, [this, name](engine::GameObject* parent) {
        ++created;
        return engine::GameObject::Create(name, parent);
      });
    canvas = engine::GameObject::Create("Canvas");
    ui = canvas->AddComponent<UIManager>();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Resources::Clear();
    // Static members outlive the test, so a size set by one test would reach the next.
    UIManager::screenWidth = 1920;
    UIManager::screenHeight = 1080;
  }
  int created = 0;
  std::shared_ptr<engine::GameObject> canvas;
  UIManager* ui = nullptr;
};

TEST_F(UIManagerTest, PagesAreCreatedOnceAndBroughtToFront) {
  ui->ShowPage(UIPageType::Settings);
  ui->ShowPage(UIPageType::Device);
  ui->ShowPage(UIPageType::Settings);
  EXPECT_EQ(created, 2);
  EXPECT_EQ(canvas->Child(canvas->ChildCount() - 1)->name(), "SettingsUI");
  // Device is covered by Settings but still active, as closeOther was not given.
  EXPECT_TRUE(ui->IsPage(UIPageType::Device));
  ui->ShowPage(UIPageType::HomePage, true);
  EXPECT_FALSE(ui->IsPage(UIPageType::Device));
  EXPECT_FALSE(ui->IsPage(UIPageType::Settings));
  EXPECT_TRUE(ui->IsHomePage());
  ui->ShowPage(UIPageType::Device);
  EXPECT_FALSE(ui->IsHomePage());
}

TEST_F(UIManagerTest, HideAndDestroyPublishOnlyForCreatedPages) {
  int published = 0;
  engine::Log::StartCapture();
  ui->HidePage(UIPageType::Settings, [&] { ++published; });
  ui->DestoryPage(UIPageType::Settings, [&] { ++published; });
  EXPECT_EQ(published, 0);
  EXPECT_TRUE(engine::Log::CapturedContains("not exist page"));
  ui->ShowPage(UIPageType::Settings);
  bool existedWhenPublished = false;
  ui->DestoryPage(UIPageType::Settings, [&] { existedWhenPublished = canvas->Find("SettingsUI") != nullptr; });
  EXPECT_TRUE(existedWhenPublished);
  EXPECT_EQ(ui->GetPage(UIPageType::Settings), nullptr);
  ui->ShowPage(UIPageType::Settings);
  // One build before the destruction and one after it; the failed calls at the start built
  // nothing.
  EXPECT_EQ(created, 2);
  ui->ShowPage(UIPageType::Workout);  // no entry in the table
  EXPECT_TRUE(engine::Log::CapturedContains("Error typeWorkout"));
  EXPECT_EQ(ui->GetPage(UIPageType::Workout), nullptr);
  engine::Log::StopCapture();
  EXPECT_FALSE(ui->IsHomePage());  // home page never created
}

TEST_F(UIManagerTest, WideScreensMatchHeightAndUnfoldingSwitchesBack) {
  // The ratios are 2400/1080 = 2.22, above the limit of 2.154, then 2200/1800 = 1.22 and 2160/1080
  // = 2.0, both below it.
  UIManager::screenWidth = 2400;
  UIManager::screenHeight = 1080;
  loop().RunFrame();
  EXPECT_EQ(ui->matchWidthOrHeight, 1.0f);
  UIManager::screenWidth = 2200;
  UIManager::screenHeight = 1800;
  loop().RunFrame();
  EXPECT_EQ(ui->matchWidthOrHeight, 0.0f);
  UIManager::screenWidth = 2160;
  UIManager::screenHeight = 1080;
  loop().RunFrame();
  EXPECT_EQ(ui->matchWidthOrHeight, 0.0f);
}

}  // namespace
}  // namespace quorin
