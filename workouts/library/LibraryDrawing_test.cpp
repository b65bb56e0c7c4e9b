// The library's rows as drawn: the class row's difficulty marks in the level's colour and the
// base colour, and the ranking's own row in its highlight colours.
#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTestSupport.h"
#include "foundation/UtilColor.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutTrainingViews.h"

namespace quorin {
namespace {

class LibraryDrawingTest : public engine::ui::test::UiTest {
 protected:
  static constexpr int kW = 1280, kH = 240;
  void SetUp() override {
    UiTest::SetUp();
    engine::Log::SetEcho(false);
    engine::ui::Canvas::SetScreenSize(kW, kH);
    renderer = std::make_unique<engine::render::Renderer>(kW, kH);
    canvas = MakeCanvas("Canvas");
  }
  void TearDown() override {
    renderer.reset();
    engine::render::Renderer::ClearSprites();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    UiTest::TearDown();
  }
  engine::Image Draw() {
    renderer->DrawFrame();
    return renderer->FrameImage();
  }
  static void ExpectNear(engine::Color32 got, engine::Color32 want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 3) << what;
    EXPECT_NEAR(got.g, want.g, 3) << what;
    EXPECT_NEAR(got.b, want.b, 3) << what;
  }
  std::unique_ptr<engine::render::Renderer> renderer;
  engine::GameObject* canvas = nullptr;
};

TEST_F(LibraryDrawingTest, ClassRowMarksTakeTheLevelColourThenTheBase) {
  auto* row = WorkoutClassItem::Create(canvas);
  auto pw = std::make_shared<PreWorkout>();
  pw->classid = 3;
  pw->classname = "Hills";
  pw->difficulty = 3;
  row->SetContent(pw, 0, {});
  engine::Image frame = Draw();
  // Marks are 20 units square from x = 560 every 28 units, 70 units below the row's top.
  for (int i = 0; i < 5; ++i) {
    engine::Color32 want = i < 3 ? engine::Color32{0xFF, 0xDB, 0x14, 255} : engine::Color32{0x4C, 0x54, 0x62, 255};
    ExpectNear(frame.GetPixel(570 + 28 * i, 80), want, "mark " + std::to_string(i));
  }
  // Between the marks: the row's background.
  ExpectNear(frame.GetPixel(584, 80), {0x1D, 0x20, 0x2B, 255}, "gap");
  EXPECT_FALSE(row->lastTrainGo->activeSelf());
  // The "Ridden last" tag only on the class its category names as trained last.
  row->SetContent(pw, 3, {});
  EXPECT_TRUE(row->lastTrainGo->activeSelf());
  row->SetContent(pw, 4, {});
  EXPECT_FALSE(row->lastTrainGo->activeSelf());
}

TEST_F(LibraryDrawingTest, OwnRankingRowIsDrawnInItsHighlight) {
  auto* mine = WorkoutMusicRankingItem::Create(canvas);
  MusicRank me;
  me.rank = 40;
  me.username = "Me";
  me.score = 900;
  mine->SetContent(me, true);
  auto* other = WorkoutMusicRankingItem::Create(canvas);
  engine::ui::RectTransform::Of(other->gameObject())->SetAnchoredPosition({0, -120});
  MusicRank them = me;
  them.rank = 2;
  other->SetContent(them, false);
  engine::Image frame = Draw();
  // The rank badge (48 units at 20, 16) and the avatar frame's edge (64 units at 90, 8).
  const engine::Color32 accent{(Util::kAccentRgb >> 16) & 0xFF, (Util::kAccentRgb >> 8) & 0xFF, Util::kAccentRgb & 0xFF, 255};
  ExpectNear(frame.GetPixel(24, 20), accent, "own badge");
  ExpectNear(frame.GetPixel(92, 40), accent, "own frame");
  ExpectNear(frame.GetPixel(24, 140), {0xFF, 0xDB, 0x14, 255}, "other badge");
  ExpectNear(frame.GetPixel(92, 160), {0x4C, 0x54, 0x62, 255}, "other frame");
}

}  // namespace
}  // namespace quorin
