// Tests of the toasts, notices, tips and banners over virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/render/Renderer.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/FinishAlert.h"
#include "foundation/InfoShowAlert.h"
#include "foundation/ScrollAlert.h"
#include "foundation/ShowTipUI.h"
#include "foundation/WarningAlert.h"
#include "foundation/widgets/TextEffects.h"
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

// A toast waits in the queue while the language tables arrive: it shows the tables' words, not
// the key it was queued with; a text no table gave (a server's message) shows as it came.
TEST_F(ToastsTest, AQueuedToastShowsTheWordsOfTheTablesThatCameMeanwhile) {
  engine::texts::SetSource(nullptr);
  engine::texts::ForgetFilled();
  auto* toast = WarningAlert::Create(canvas);
  toast->Show("first");
  toast->Show(Tr("CodeSended"));
  toast->Show(Tr("Wait {0} s", 5));
  toast->Show("CodeSended by the server");
  engine::texts::SetSource([](std::string_view key) -> std::optional<std::string> {
    if (key == "CodeSended") return std::string("Code sent");
    if (key == "Wait {0} s") return std::string("Wait {0} seconds");
    return std::nullopt;
  });
  RunTo(2.1);
  EXPECT_EQ(toast->warningText->text, "Code sent");
  RunTo(4.1);
  EXPECT_EQ(toast->warningText->text, "Wait 5 seconds");
  RunTo(6.1);
  EXPECT_EQ(toast->warningText->text, "CodeSended by the server");
  engine::texts::SetSource(nullptr);
  engine::texts::ForgetFilled();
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

// A toast stands where it hides no control a rider can reach nor another toast: the top band
// under the pages' header while nothing is there, else the bottom band, else a band nearer the middle; a control drawn
// over by a page does not count, and a control that comes under a shown toast moves it at once.
TEST_F(ToastsTest, AToastStandsClearOfTheControls) {
  auto* toast = WarningAlert::Create(canvas);
  const engine::Rect screen = engine::ui::RectTransform::WorldRectOf(canvas);
  auto plate = [&] { return engine::ui::RectTransform::WorldRectOf(toast->ground->gameObject()); };
  auto covers = [&](engine::GameObject* go) {
    const engine::Rect a = plate(), r = engine::ui::RectTransform::WorldRectOf(go);
    return a.x < r.x + r.width && r.x < a.x + a.width && a.y < r.y + r.height && r.y < a.y + a.height;
  };
  const float margin = WarningAlert::kEdgeMargin;
  auto atTop = [&] {
    return std::abs(plate().y + plate().height - (screen.y + screen.height - WarningAlert::kHeaderBand)) < 1;
  };
  auto atBottom = [&] { return std::abs(plate().y - (screen.y + margin)) < 1; };
  toast->Show("Signed in");
  loop().RunFrames(3);
  EXPECT_TRUE(atTop()) << "nothing on the screen: the top band, not " << plate().y;

  // A button in the middle (where the toast used to stand) and one in the top band.
  auto* middle = DialogKit::MakeButton(canvas, "middle", {0, 0}, {300, 80}, "START").first->gameObject();
  auto* top = DialogKit::MakeButton(canvas, "top", {0, screen.height / 2 - 160}, {300, 80}, "SETTINGS").first->gameObject();
  loop().RunFrames(1);
  EXPECT_FALSE(covers(middle));
  EXPECT_FALSE(covers(top)) << "a control that came under the shown toast moves it";
  EXPECT_TRUE(atBottom()) << plate().y;
  // Controls in both bands: a band nearer the middle, clear of all three.
  auto* bottom = DialogKit::MakeButton(canvas, "bottom", {0, -screen.height / 2 + 70}, {300, 80}, "FREE RIDE").first->gameObject();
  EXPECT_EQ(toast->Place(), 0);
  for (auto* b : {middle, bottom, top}) EXPECT_FALSE(covers(b)) << b->name();

  // A page drawn over the upper half hides the top button: the top band is free again.
  DialogKit::MakeImage(canvas, "page", {0, screen.height / 4 + 1}, {screen.width, screen.height / 2},
                       {0.1f, 0.1f, 0.1f, 1})->raycastTarget = true;
  EXPECT_EQ(toast->Place(), 0);
  EXPECT_TRUE(atTop()) << plate().y;

  // Another toast in the top band counts as taken: this one goes elsewhere.
  auto* other = WarningAlert::Create(canvas, "other");
  other->keepClear = false;
  engine::ui::RectTransform::Of(other->gameObject())->SetAnchoredPosition({0, screen.height / 2 - 74});
  other->Show("Map downloaded");
  loop().RunFrames(3);
  EXPECT_EQ(toast->Place(), 0);
  EXPECT_FALSE(covers(other->ground->gameObject()));
  EXPECT_FALSE(atTop());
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

// "FINISH" is drawn set wide: its ink spans 5 x 12 units more than without the spacing, about
// the same middle.
TEST_F(ToastsTest, TheFinishWordIsDrawnLetterSpacedAboutItsMiddle) {
  engine::ui::Canvas::SetScreenSize(1280, 720);
  auto* finish = FinishAlert::Create(canvas);
  finish->Show({});
  auto* spacing = finish->gameObject()->GetComponentInChildren<TextSpacing>(true);
  ASSERT_NE(spacing, nullptr);
  engine::render::Renderer renderer(1280, 720);
  auto extent = [&] {
    loop().RunFrames(1);
    renderer.DrawFrame();
    engine::Image frame = renderer.FrameImage();
    int lo = 1280, hi = -1;
    for (int y = 0; y < 360; ++y)  // the upper half, where the word stands
      for (int x = 0; x < 1280; ++x) {
        engine::Color32 c = frame.GetPixel(x, y);
        if (c.r + c.g + c.b > 300) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    return std::pair<int, int>{lo, hi};
  };
  auto [wideLo, wideHi] = extent();
  spacing->SetEnabled(false);
  auto [lo, hi] = extent();
  ASSERT_LT(lo, hi);
  EXPECT_NEAR((wideHi - wideLo) - (hi - lo), 60, 3);
  EXPECT_NEAR((wideHi + wideLo) * 0.5, (hi + lo) * 0.5, 2);
  engine::ui::Canvas::SetScreenSize(1920, 1080);
}

// A tip that fits stands centred and still. A longer one starts at the banner's left edge, runs
// out to the left within its length / 80 units-per-second, comes back in at the right edge and
// runs again; drawn, nothing of it shows beyond the banner.
TEST_F(ToastsTest, ABannerTipLongerThanTheBannerScrollsThroughItCutToTheBanner) {
  engine::ui::Canvas::SetScreenSize(1280, 720);
  auto* banner = ScrollAlert::Create(canvas);
  auto* strip = engine::ui::RectTransform::Of(banner->desText->gameObject());
  const float room = engine::ui::RectTransform::Of(banner->gameObject())->rect().width;
  banner->ShowWithText("step 1", 30);
  const float shortWidth = banner->desText->PreferredWidth();
  EXPECT_FLOAT_EQ(strip->anchoredPosition().x, (room - shortWidth) * 0.5f);
  loop().RunFor(1);
  EXPECT_FLOAT_EQ(strip->anchoredPosition().x, (room - shortWidth) * 0.5f);

  std::string tip;
  for (int i = 0; i < 6; ++i) tip += "The lake road climbs past the old dam and its power station. ";
  banner->ShowWithText(tip, 60);
  const float w = banner->desText->PreferredWidth();
  ASSERT_GT(w, room * 2);
  EXPECT_FLOAT_EQ(strip->rect().width, w);
  EXPECT_FLOAT_EQ(strip->anchoredPosition().x, 0);
  loop().RunFrames(1);
  float last = strip->anchoredPosition().x;
  double passEnd = loop().Time() + w / ScrollAlert::kScrollSpeed;
  for (int i = 0; i < 10; ++i) {
    loop().RunFor(0.2);
    EXPECT_LT(strip->anchoredPosition().x, last);
    last = strip->anchoredPosition().x;
  }
  // Drawn mid-pass: the text's ink inside the banner only.
  engine::render::Renderer renderer(1280, 720);
  const engine::Rect box = engine::ui::RectTransform::Of(banner->gameObject())->WorldRect();
  renderer.DrawFrame();
  engine::Image with = renderer.FrameImage();
  banner->desText->SetEnabled(false);
  renderer.DrawFrame();
  engine::Image without = renderer.FrameImage();
  banner->desText->SetEnabled(true);
  int inside = 0, outside = 0;
  for (int y = 720 - static_cast<int>(box.y + box.height) + 2; y < 720 - static_cast<int>(box.y) - 2; ++y)
    for (int x = 0; x < 1280; ++x) {
      if (with.GetPixel(x, y) == without.GetPixel(x, y)) continue;
      if (x >= box.x && x < box.x + box.width) ++inside;
      else if (x < box.x - 1 || x > box.x + box.width + 1) ++outside;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // The end of the pass: gone out to the left, then in again at the right edge.
  loop().RunFor(passEnd - loop().Time() - 0.05);
  EXPECT_GT(strip->anchoredPosition().x, -w);
  loop().RunFor(0.1);
  EXPECT_LE(strip->anchoredPosition().x, room);
  EXPECT_GT(strip->anchoredPosition().x, room - 40);
  loop().RunFor(1);
  EXPECT_LT(strip->anchoredPosition().x, room - 40);
  engine::ui::Canvas::SetScreenSize(1920, 1080);
}

}  // namespace
}  // namespace quorin
