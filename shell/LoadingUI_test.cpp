#include "shell/LoadingUI.h"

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
  loop().RunFor(1.9);
  EXPECT_TRUE(ui->Visible());
  loop().RunFor(0.2);
  EXPECT_FALSE(ui->Visible());
  ui->ShowWithText("again", 0);
  EXPECT_TRUE(ui->Visible());
  loop().RunFor(3);
  EXPECT_TRUE(ui->Visible());
}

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

TEST_F(LoadingUITest, ProgressBarWidth) {
  auto bar = engine::GameObject::Create("Bar", root.get());
  auto* progress = bar->AddComponent<LoadingProgress>();
  progress->progressImg = engine::ui::RectTransform::Of(bar.get());
  progress->SetProgress(50);
  EXPECT_FLOAT_EQ(progress->progressImg->rect().width, 386);
}

}  // namespace
}  // namespace quorin
