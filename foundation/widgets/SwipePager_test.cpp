#include "foundation/widgets/SwipePager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UiTestSupport.h"

namespace quorin {
namespace {

using engine::GameObject;

class SwipePagerTest : public engine::ui::test::UiTest {
 protected:
  // A pager over `n` pages laid 812 apart from x = 10, begun.
  SwipePager* Pager(int n) {
    auto* canvas = MakeCanvas("Canvas");
    auto* area = MakeRect(canvas, "Pages", {}, {812, 600});
    pager_ = area->AddComponent<SwipePager>();
    for (int i = 0; i < n; ++i)
      pager_->itemObjs.push_back(MakeRect(area, "Page" + std::to_string(i), {10 + 812.0f * i, 5}, {812, 600}));
    pager_->Begin();
    return pager_;
  }
  float X(int page) const { return pager_->itemObjs[static_cast<size_t>(page)]->transform().localPosition().x; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) loop().RunFrame(1.0 / 60);
  }
  SwipePager* pager_ = nullptr;
};

TEST_F(SwipePagerTest, ASwitchWaitsForThePositionsThenSlidesOnePageIntoPageZerosPlace) {
  SwipePager* pager = Pager(3);
  int done = 0;
  pager->SwitchNextPage([&] { ++done; });
  EXPECT_FALSE(pager->PositionsRecorded());
  EXPECT_EQ(pager->curPageIndex, 0);  // asked before the positions: it waits
  Frames(2);
  ASSERT_TRUE(pager->PositionsRecorded());
  EXPECT_EQ(pager->curPageIndex, 1);
  EXPECT_TRUE(pager->Sliding());
  Frames(3);
  EXPECT_EQ(done, 0);  // the callback waits for the slide's end
  EXPECT_GT(X(1), 10);
  EXPECT_LT(X(1), 822);
  loop().RunFor(0.3);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(pager->Sliding());
  EXPECT_FLOAT_EQ(X(1), 10);
  EXPECT_FLOAT_EQ(X(0), 10 - 812);
  EXPECT_FLOAT_EQ(X(2), 10 + 812);
  EXPECT_FLOAT_EQ(pager->itemObjs[1]->transform().localPosition().y, 5);

  // Past the last page and before the first nothing moves and the callback runs at once.
  pager->SwitchNextPage(nullptr);
  loop().RunFor(0.3);
  ASSERT_EQ(pager->curPageIndex, 2);
  pager->SwitchNextPage([&] { ++done; });
  EXPECT_EQ(done, 2);
  EXPECT_EQ(pager->curPageIndex, 2);
  EXPECT_FALSE(pager->Sliding());
  pager->SwitchPrePage(nullptr);
  loop().RunFor(0.3);
  pager->SwitchPrePage(nullptr);
  loop().RunFor(0.3);
  EXPECT_EQ(pager->curPageIndex, 0);
  EXPECT_FLOAT_EQ(X(0), 10);
  EXPECT_FLOAT_EQ(X(2), 10 + 2 * 812);
  pager->SwitchPrePage([&] { ++done; });
  EXPECT_EQ(done, 3);
}

TEST_F(SwipePagerTest, ALaterBeginReplacesAnEarlierOneStillWaiting) {
  SwipePager* pager = Pager(2);
  // The pages are laid out anew before the first reading: the second Begin's reading counts.
  {
    auto& tf = pager->itemObjs[0]->transform();
    auto p = tf.localPosition();
    p.x = 100;
    tf.SetLocalPosition(p);
  }
  {
    auto& tf = pager->itemObjs[1]->transform();
    auto p = tf.localPosition();
    p.x = 912;
    tf.SetLocalPosition(p);
  }
  Frames(1);
  pager->Begin();
  Frames(1);
  EXPECT_FALSE(pager->PositionsRecorded());  // the first reading was dropped
  Frames(1);
  ASSERT_TRUE(pager->PositionsRecorded());
  EXPECT_FLOAT_EQ(pager->itemsPos.at(0).x, 100);
  EXPECT_FLOAT_EQ(pager->itemsPos.at(-1).x, 100 - 812);
  EXPECT_FLOAT_EQ(pager->itemsPos.at(-2).x, 100 - 2 * 812);
  EXPECT_EQ(pager->itemsPos.count(-3), 0u);
}

}  // namespace
}  // namespace quorin
