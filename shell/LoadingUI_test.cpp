/*
 * Creates the overlay under a fresh root for each test and steps the simulated loop to check
 * showing, timed hiding, the animation and the bar. Times are simulated, so the delays pass
 * without real waiting.
 */
#include "shell/LoadingUI.h"

#include <string>
#include <vector>

#include "engine/render/WorldMaterial.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class LoadingUITest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = engine::GameObject::Create("Root");
    ui = LoadingUI::Create(root.get());
  }
  std::shared_ptr<engine::GameObject> root;
  LoadingUI* ui = nullptr;
};

TEST_F(LoadingUITest, ShowsDoNotNestAndKeepTheFirstText) {
  EXPECT_FALSE(ui->Visible());
  ui->ShowWithText("Loading", 0);
  ui->ShowWithText("Other", 0);
  EXPECT_TRUE(ui->Visible());
  EXPECT_EQ(ui->showText->text, "Loading");
  ui->Hide();
  EXPECT_FALSE(ui->Visible());
  ui->Hide();  // harmless
  EXPECT_FALSE(ui->show);
}

TEST_F(LoadingUITest, AutomaticHideAfterItsDelay) {
  ui->ShowWithText("", 2);
  // 1.9 s is just short of the 2 s delay and the next 0.2 s passes it.
  loop().RunFor(1.9);
  EXPECT_TRUE(ui->Visible());
  loop().RunFor(0.2);
  EXPECT_FALSE(ui->Visible());
  // Shown again with no time, the overlay must stay up.
  ui->ShowWithText("again", 0);
  EXPECT_TRUE(ui->Visible());
  loop().RunFor(3);
  EXPECT_TRUE(ui->Visible());
}

// A blocked request returns before it writes the text, so the line stays empty. Hide does not look
// at ctrlByHP.
TEST_F(LoadingUITest, HomePageControlBlocksShowingButNotHiding) {
  ui->ctrlByHP = true;
  ui->ShowWithText("x", 0);
  EXPECT_FALSE(ui->Visible());
  EXPECT_EQ(ui->showText->text, "");
  ui->ctrlByHP = false;
  ui->ShowWithText("x", 0);
  ui->ctrlByHP = true;
  ui->Hide();
  EXPECT_FALSE(ui->Visible());
}

// Shown, the busy indicator plays its frames in turn on its sprite renderer, twelve a second.
TEST_F(LoadingUITest, TheBusyIndicatorTurnsThroughItsFrames) {
  ASSERT_NE(ui->busyIndicator, nullptr);
  auto* frames = ui->busyIndicator->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(frames, nullptr);
  ui->ShowWithText("", 0);
  std::vector<std::string> seen;
  for (int i = 0; i < 24; ++i) {
    // Each step is 1/24 s, so 24 steps cover one second, or twelve animation frames: enough to see
    // all eight and the wrap.
    loop().RunFrame(0.5 / LoadingUI::kBusyFramesPerSecond);  // two looks a frame
    if (seen.empty() || seen.back() != frames->sprite) seen.push_back(frames->sprite);
  }
  ASSERT_GE(seen.size(), 8u);
  for (size_t i = 1; i < seen.size(); ++i) {
    // The last character is the frame number, which works while there are at most ten frames.
    // After "Busy/Spin_7" comes (7 + 1) % 8 = 0.
    const int a = seen[i - 1].back() - '0', b = seen[i].back() - '0';
    EXPECT_EQ((a + 1) % LoadingUI::kBusyFrames, b) << seen[i - 1] << " then " << seen[i];
  }
}

TEST_F(LoadingUITest, ProgressBarWidth) {
  auto bar = engine::GameObject::Create("Bar", root.get());
  auto* progress = bar->AddComponent<LoadingProgress>();
  progress->progressImg = engine::ui::RectTransform::Of(bar.get());
  // Half of the default maxWidth of 772 is 386.
  progress->SetProgress(50);
  EXPECT_FLOAT_EQ(progress->progressImg->rect().width, 386);
}

}  // namespace
}  // namespace quorin
