// Tests of the toasts, notices, tips and banners over virtual time.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/FinishAlert.h"
#include "foundation/InfoShowAlert.h"
#include "foundation/ScrollAlert.h"
#include "foundation/ShowTipUI.h"
#include "foundation/WarningAlert.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class ToastsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto c = engine::GameObject::Create("GlobalCanvas");
    c->AddComponent<engine::ui::Canvas>();
    canvas = c.get();
  }
  // Runs until `t` seconds of game time since the start of the test.
  void RunTo(double t) { loop().RunFor(t - loop().Time()); }
  engine::GameObject* canvas = nullptr;
};

TEST_F(ToastsTest, WarningsQueueTwoSecondsEach) {
  auto* toast = WarningAlert::Create(canvas);
  std::vector<std::pair<std::string, double>> calls;
  toast->Show("one", [&] { calls.push_back({"one", loop().Time()}); });
  toast->Show("two", {}, 48);
  toast->Show("three", [&] { calls.push_back({"three", loop().Time()}); });
  EXPECT_EQ(toast->warningText->text, "one");
  RunTo(1.9);
  EXPECT_EQ(toast->warningText->text, "one");
  RunTo(2.1);
  EXPECT_EQ(toast->warningText->text, "two");
  RunTo(4.1);
  EXPECT_EQ(toast->warningText->text, "three");
  EXPECT_TRUE(toast->IsShown());
  RunTo(6.1);
  EXPECT_FALSE(toast->IsShown());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NEAR(calls[0].second, 2.0, 0.02);
  EXPECT_NEAR(calls[1].second, 6.0, 0.02);
  EXPECT_FALSE(toast->warningCor);

  // A text queued from a callback waits its turn; a later Show after the end starts afresh.
  toast->Show("a", [&] { toast->Show("from callback"); });
  RunTo(8.1);
  EXPECT_EQ(toast->warningText->text, "from callback");
  RunTo(10.1);
  EXPECT_FALSE(toast->IsShown());
}

TEST_F(ToastsTest, HideDropsTheQueueWithoutCallbacks) {
  auto* toast = WarningAlert::Create(canvas);
  int calls = 0;
  toast->Show("one", [&] { ++calls; });
  toast->Show("two", [&] { ++calls; });
  toast->Show("three", [&] { ++calls; });
  RunTo(1);
  toast->Hide();
  EXPECT_FALSE(toast->IsShown());
  EXPECT_EQ(toast->warningText->text, "");
  RunTo(8);
  EXPECT_EQ(calls, 0);
  toast->Show("fresh", [&] { ++calls; });
  EXPECT_TRUE(toast->IsShown());
  RunTo(10.1);
  EXPECT_EQ(calls, 1);

  // Hide and Show from inside a callback: the new toast runs its full time.
  toast->Show("x", [&] { toast->Hide(); toast->Show("after hide"); });
  RunTo(12.1);
  EXPECT_EQ(toast->warningText->text, "after hide");
  RunTo(13.9);
  EXPECT_TRUE(toast->IsShown());
  RunTo(14.2);
  EXPECT_FALSE(toast->IsShown());
}

TEST_F(ToastsTest, TextBoxFitsTheText) {
  auto* toast = WarningAlert::Create(canvas);
  auto* rt = engine::ui::RectTransform::Of(toast->warningText->gameObject());
  toast->warningText->fontSize = 20;  // default font: 10 units a Latin letter
  toast->SetTextSize(toast->warningText, std::string(10, 'a'));
  EXPECT_FLOAT_EQ(rt->rect().width, 100);
  float oneLine = rt->rect().height;
  toast->SetTextSize(toast->warningText, std::string(30, 'a'));
  EXPECT_FLOAT_EQ(rt->rect().width, 266);
  EXPECT_GT(rt->rect().height, oneLine);
  EXPECT_FLOAT_EQ(rt->rect().height, std::ceil(toast->warningText->PreferredHeight(266)));
  toast->SetTextSize(nullptr, "ignored");

  // The queue fits the box one frame after a text shows.
  toast->Show(std::string(12, 'b'));
  loop().RunFrame();
  EXPECT_FLOAT_EQ(rt->rect().width, 120);
}

TEST_F(ToastsTest, NoticesRestartTheirTimer) {
  auto* notice = InfoShowAlert::Create(canvas);
  int first = 0, second = 0;
  notice->Show("Done", 3, "", [&] { ++first; });
  EXPECT_FALSE(notice->showText->gameObject()->activeSelf());
  EXPECT_EQ(notice->warningText->fontSize, 70);
  RunTo(2);
  notice->Show("Done again", 3, "01:02.03", [&] { ++second; }, 40);
  EXPECT_TRUE(notice->showText->gameObject()->activeSelf());
  RunTo(4.9);
  EXPECT_TRUE(notice->IsShown());
  RunTo(5.1);
  EXPECT_FALSE(notice->IsShown());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(ToastsTest, TipsKeepTheirPriority) {
  auto* tips = ShowTipUI::Create(canvas);
  tips->ShowWithText("second", 5, TipType::Second);
  tips->ShowWithText("third", 5, TipType::Third);
  EXPECT_EQ(tips->showText->text, "second");
  EXPECT_FALSE(tips->redBg->activeSelf());
  EXPECT_EQ(tips->showText->fontSize, 20);
  tips->ShowWithText("first", 2, TipType::First);
  EXPECT_EQ(tips->showText->text, "first");
  EXPECT_TRUE(tips->redBg->activeSelf());
  EXPECT_EQ(tips->showText->fontSize, 16);
  tips->Hide(TipType::Second);
  EXPECT_TRUE(tips->IsShown());
  RunTo(1.9);
  EXPECT_TRUE(tips->IsShown());
  RunTo(2.1);  // the First tip's own timer
  EXPECT_FALSE(tips->IsShown());
  EXPECT_EQ(tips->curType, TipType::None);
  tips->ShowWithText("third again", 1, TipType::Third);
  EXPECT_TRUE(tips->IsShown());
  tips->Hide(TipType::Third);
  EXPECT_FALSE(tips->IsShown());
}

TEST_F(ToastsTest, BannersHideOnTime) {
  auto* banner = ScrollAlert::Create(canvas);
  banner->ShowWithText("step 1", 3);
  RunTo(2);
  banner->ShowWithText("step 2", 3);
  RunTo(4.9);
  EXPECT_TRUE(banner->IsShown());
  EXPECT_EQ(banner->desText->text, "step 2");
  RunTo(5.1);
  EXPECT_FALSE(banner->IsShown());

  auto* finish = FinishAlert::Create(canvas);
  std::vector<double> fired;
  finish->Show([&] { fired.push_back(loop().Time()); });
  RunTo(6);
  finish->Show([&] { fired.push_back(loop().Time()); });
  EXPECT_TRUE(finish->IsShown());
  RunTo(8.2);
  EXPECT_FALSE(finish->IsShown());  // 3 s after the first call
  RunTo(9.2);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_NEAR(fired[0], 8.1, 0.05);
  EXPECT_NEAR(fired[1], 9.0, 0.05);
}

}  // namespace
}  // namespace quorin
