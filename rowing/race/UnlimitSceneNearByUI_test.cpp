// The lane panel's rows: ranks as ordinals, "--" without a rank, the leader's line at the
// leader's row, rows reused and surplus rows destroyed, and the progress bar's animation.
#include "rowing/race/UnlimitSceneNearByUI.h"

#include <gtest/gtest.h>

#include "engine/MainLoop.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/RectTransform.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using Position = proto::MsgUserPositionMessage;

Position Msg(uint32_t id, int rank) {
  Position p;
  p.set_id(id);
  p.set_totaldistance(100);
  p.set_power(200);
  p.set_speed(400);
  p.set_roadno(1);
  if (rank > 0) p.mutable_position()->set_x(static_cast<uint32_t>(rank));
  return p;
}

class LanePanelTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = engine::GameObject::Create("DataUI");
    lanes = UnlimitSceneNearByUI::Build(root.get());
  }
  void TearDown() override {
    root.reset();
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root;
  UnlimitSceneNearByUI* lanes = nullptr;
};

TEST_F(LanePanelTest, RowsShowRanksInListOrderAndTheLineStandsAtTheLeader) {
  lanes->SetContent({Msg(11, 2), Msg(12, 1), Msg(13, 0)});
  auto rows = lanes->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->rankText->text, "2nd");
  EXPECT_EQ(rows[1]->rankText->text, "1st");
  EXPECT_EQ(rows[2]->rankText->text, "--") << "no rank without a position";
  EXPECT_FALSE(rows[2]->IsLeader());
  EXPECT_TRUE(rows[1]->IsLeader());
  EXPECT_NEAR(lanes->topLine->transform().Position().x, rows[1]->line->transform().Position().x, 0.01f);
  EXPECT_LT(rows[0]->line->transform().Position().x, rows[1]->line->transform().Position().x) << "lane order left to right";

  // Fewer rowers: the first rows are reused, the surplus one goes; a new leader takes the line.
  lanes->SetContent({Msg(11, 1), Msg(12, 2)});
  loop().RunFrames(1);
  auto again = lanes->Rows();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0], rows[0]);
  EXPECT_EQ(again[1], rows[1]);
  EXPECT_EQ(again[0]->rankText->text, "1st");
  EXPECT_NEAR(lanes->topLine->transform().Position().x, again[0]->line->transform().Position().x, 0.01f);

  // A second later the panel scrolls; without a followed boat to the middle.
  loop().RunFor(1.1);
  EXPECT_FLOAT_EQ(lanes->horizontalPosition, 0.5f);
}

TEST_F(LanePanelTest, ProgressMovesForwardOverASecondAndBackAtOnce) {
  lanes->SetContent({Msg(11, 1)});
  UnlimitNearByItem* row = lanes->Rows().at(0);
  row->Move(0.6f);
  EXPECT_LT(row->slider, 0.6f) << "forward is animated";
  loop().RunFor(0.5);
  EXPECT_GT(row->slider, 0.0f);
  EXPECT_LT(row->slider, 0.6f);
  // A further move while one runs: the running one jumps to its end first.
  row->Move(0.9f);
  EXPECT_FLOAT_EQ(row->slider, 0.6f);
  loop().RunFor(1.1);
  EXPECT_FLOAT_EQ(row->slider, 0.9f);
  EXPECT_FLOAT_EQ(row->fillImage->fillAmount(), 0.9f);
  row->Move(0.4f);
  EXPECT_FLOAT_EQ(row->slider, 0.4f) << "a value not above the current is set at once";
}

// More than 8 rowers: the button widens the panel to all rows and narrows it back to the
// scroll position seen before; a click while it animates does nothing.
TEST(LanePanelWidth, WidensAbove8RowersAndNarrowsBack) {
  engine::MainLoop::Reset();
  RowMessageManager standings;
  RowMessageManager::current = &standings;
  auto go = engine::GameObject::Create("UnlimitSceneDataUI");
  UnlimitSceneDataUI* data = UnlimitSceneDataUI::Build(go.get());
  auto& loop = engine::MainLoop::Get();
  std::vector<Position> list;
  for (uint32_t i = 1; i <= 9; ++i) list.push_back(Msg(100 + i, static_cast<int>(i)));
  for (size_t i = 0; i < 8; ++i) standings.rowRoomDataDic[list[i].id()] = list[i];
  data->nearByUI->SetContent(list);
  loop.RunFrames(2);
  const float narrow = data->oldWidth;
  EXPECT_GT(narrow, 0);
  EXPECT_FALSE(data->showNearByButton->interactable()) << "8 rowers fit";
  data->SetNeayByWidth();
  EXPECT_FALSE(data->isBigNearByUI);

  standings.rowRoomDataDic[list[8].id()] = list[8];
  loop.RunFor(1.1);  // the panel's refresh shows the ninth row
  ASSERT_EQ(data->nearByUI->Rows().size(), 9u);
  ASSERT_TRUE(data->showNearByButton->interactable());
  data->nearByUI->horizontalPosition = 0.25f;
  ASSERT_TRUE(data->showNearByButton->Press());
  EXPECT_TRUE(data->isBigNearByUI);
  EXPECT_EQ(data->showNearImage->sprite, data->sps[1]);
  EXPECT_TRUE(data->isAniming);
  data->SetNeayByWidth();
  EXPECT_TRUE(data->isBigNearByUI) << "ignored while animating";
  loop.RunFor(0.4);
  EXPECT_FALSE(data->isAniming);
  EXPECT_FLOAT_EQ(data->nearByUIRect->sizeDelta.x, 9 * UnlimitNearByItem::kWidth);

  data->nearByUI->horizontalPosition = 0.9f;
  ASSERT_TRUE(data->showNearByButton->Press());
  loop.RunFor(0.4);
  EXPECT_FALSE(data->isBigNearByUI);
  EXPECT_EQ(data->showNearImage->sprite, data->sps[0]);
  EXPECT_FLOAT_EQ(data->nearByUIRect->sizeDelta.x, narrow);
  EXPECT_FLOAT_EQ(data->nearByUI->horizontalPosition, 0.25f) << "back where it was before widening";
  go.reset();
  RowMessageManager::current = nullptr;
  engine::MainLoop::Reset();
}

// The course marks: one every 500 m from the start, across the screen's width in proportion to
// the race's distance; none without a race detail.
TEST(CourseMarks, OneEvery500mAcrossTheScreen) {
  const float width = static_cast<float>(engine::ScreenCapture::screenWidth());
  struct Case {
    float distance;
    std::vector<float> at;  // fractions of the width
  };
  for (const Case& c : {Case{2000, {0, 0.25f, 0.5f, 0.75f}}, Case{1250, {0, 0.4f, 0.8f}}, Case{0, {}}}) {
    engine::MainLoop::Reset();
    auto go = engine::GameObject::Create("UnlimitSceneDataUI");
    UnlimitSceneDataUI* data = UnlimitSceneDataUI::Build(go.get());
    data->raceDistance = [&c] { return c.distance; };
    engine::MainLoop::Get().RunFrames(1);
    ASSERT_EQ(data->sliderIcons.size(), c.at.size()) << c.distance;
    for (size_t i = 0; i < c.at.size(); ++i) {
      engine::GameObject* mark = data->sliderIcons[i];
      EXPECT_TRUE(mark->activeSelf());
      EXPECT_EQ(mark->parent(), data->icon->parent());
      EXPECT_NEAR(engine::ui::RectTransform::Of(mark)->anchoredPosition().x, c.at[i] * width, 0.01f) << c.distance;
      EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(mark)->anchoredPosition().y,
                      engine::ui::RectTransform::Of(data->icon)->anchoredPosition().y);
    }
    EXPECT_FALSE(data->icon->activeSelf()) << "the template stays hidden";
    go.reset();
  }
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin
