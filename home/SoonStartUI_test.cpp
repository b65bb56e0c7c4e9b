/*
 * Drives the strip in the engine's test frame, with hooks that count device check resets and
 * record the events opened. Rows are filled straight from a list, so the store plays no part. The
 * tests then read each row's text, visibility and taps.
 */
#include "home/SoonStartUI.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

TEST(SoonStartTexts, DurationsAndRowTexts) {
  struct Case {
    int64_t sec;
    const char* text;
  } durations[] = {{59, "59 s"}, {60, "1 min"}, {3599, "59 min"}, {3600, "1 h"}, {3660, "1 h 1 min"},
                   {7325, "2 h 2 min"}};
  // Units below the smallest one shown are dropped, not rounded: 3599 s is 59 min 59 s and reads
  // "59 min", and 7325 s leaves out its last 5 s.
  for (const Case& c : durations) EXPECT_EQ(SoonStartItem::GetI18NTimeStr(c.sec), c.text) << c.sec;
}

class SoonStartTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    SoonStartUI::hooks = {};
    SoonStartUI::hooks.resetDeviceCheck = [this] { ++resets; };
    SoonStartUI::hooks.rower = [this] { return rower; };
    SoonStartUI::hooks.openEvent = [this](int64_t type, int eid) { opened.emplace_back(type, eid); };
    page = engine::GameObject::Create("Page");
    strip = SoonStartUI::Create(page.get());
  }
  void TearDown() override {
    page.reset();
    // The hooks are static and hold this fixture's `this`, so they must be emptied before the
    // fixture goes, or a later test could call into a dead object.
    SoonStartUI::hooks = {};
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // Sets the list and lays out the rows at once, without FreshUI and its read of the store.
  void Fill(std::vector<api::OrderActivityItem> list) {
    strip->mData = std::move(list);
    strip->SetContent();
  }
  int resets = 0;
  bool rower = false;
  std::vector<std::pair<int64_t, int>> opened;
  std::shared_ptr<engine::GameObject> page;
  SoonStartUI* strip = nullptr;
};

TEST_F(SoonStartTest, RowsShowTheirStartAndReuseTheirViews) {
  EXPECT_FALSE(strip->gameObject()->activeSelf());  // hidden when made
  Fill({{0, "Race", "41", 0}, {1, "Practice", "42", 3660}, {0, "Later", "43", 59}});
  ASSERT_EQ(strip->items.size(), 3u);
  EXPECT_EQ(strip->items[0]->tipMsg->text, "The competition you signed up for has started");
  EXPECT_EQ(strip->items[1]->tipMsg->text, "The group practice you signed up for will begin in 1 h 1 min");
  EXPECT_EQ(strip->items[2]->tipMsg->text, "The competition you signed up for will begin in 59 s");
  EXPECT_TRUE(strip->items[0]->underline->activeSelf());
  EXPECT_TRUE(strip->items[1]->underline->activeSelf());
  EXPECT_FALSE(strip->items[2]->underline->activeSelf());  // none under the last
  // A shorter list keeps all three row objects: the first is rewritten and the other two are only
  // hidden.
  Fill({{1, "Practice", "42", 0}});
  EXPECT_EQ(strip->items.size(), 3u);
  EXPECT_EQ(strip->items[0]->tipMsg->text, "The group practice you signed up for has begun");
  EXPECT_FALSE(strip->items[0]->underline->activeSelf());
  EXPECT_FALSE(strip->items[1]->gameObject()->activeSelf());
  EXPECT_FALSE(strip->rows[2]->gameObject()->activeSelf());
}

TEST_F(SoonStartTest, TapsOpenRacesAndPracticesOnlyOnABikeAndForAKnownKind) {
  // Kind 2 is not known and "x" is not a number, so those two taps reset the check but open
  // nothing.
  Fill({{0, "Race", "41", 100}, {1, "Practice", "42", 100}, {2, "Other", "43", 100}, {0, "Bad", "x", 100}});
  for (auto* item : strip->items) item->OnClick();
  EXPECT_EQ(resets, 4);  // the device check is reset by every tap
  EXPECT_EQ(opened, (std::vector<std::pair<int64_t, int>>{{0, 41}, {1, 42}}));
  rower = true;
  strip->items[0]->OnClick();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(resets, 5);
}

}  // namespace
}  // namespace quorin
