// The ticker's row texts and its queue.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "net/api/ContentApi.h"
#include "social/Broadcast.h"

namespace quorin {
namespace {

// The test sets no text source, and the expected row is the key text itself with {0} filled. 100 *
// 0.997 is printed as 99.7, and zero keeps its decimal.
TEST(BroadcastTextTest, EnergyRowsShowTheSavedCarbon) {
  api::BroadcastData d;
  d.type = 8;
  d.useElectric = 100;
  EXPECT_EQ(BroadcastText(d), "使用自发电骑行台<color=#00FF06>减少碳排放99.7g</color>");
  d.useElectric = 0;
  EXPECT_EQ(BroadcastText(d), "使用自发电骑行台<color=#00FF06>减少碳排放0.0g</color>");
}

// With the English texts the rows say what happened, each value in its own slot.
TEST(BroadcastTextTest, RowsSayWhatHappenedWithEachValueInItsSlot) {
  // The slots stand out of numerical order on purpose of the check: an argument passed in the
  // wrong place would show up in the wrong part of the sentence.
  engine::texts::SetSource([](std::string_view key) -> std::optional<std::string> {
    if (key == "ScoreWinTip2") return "came No. {2} in {1} at {0}";
    if (key == "TimeWinTip") return "rode {2} in {1}, No. {3} at {0}";
    if (key == "ScoreWinTip") return "scored {1} in {2}, No. {3} at {0}";
    return std::nullopt;
  });
  api::BroadcastData d;
  d.name = "Quarry Climb";
  d.rank = 3;
  d.achievement = 250;
  const struct {
    int type;
    const char* starts;
    const char* holds;
  } rows[] = {{2, "came No. 3 in Quarry Climb at ", ""}, {5, "rode Quarry Climb in ", ", No. 3 at "},
              {1, "scored 250 in Quarry Climb, No. 3 at ", ""}};
  for (const auto& r : rows) {
    d.type = r.type;
    const std::string t = BroadcastText(d);
    // rfind with position 0 can match at the start alone, so this is a prefix test. The time is
    // left out of the comparison.
    EXPECT_EQ(t.rfind(r.starts, 0), 0u) << t;
    EXPECT_NE(t.find(r.holds), std::string::npos) << t;
    // A brace left over would mean a slot without an argument.
    EXPECT_EQ(t.find('{'), std::string::npos) << t;
  }
  // The source is shared by the whole process, so it is taken out again for later tests.
  engine::texts::SetSource(nullptr);
}

// A row lays its name and text out at their own widths, the text after the name, whole.
TEST(BroadcastItemTest, TheTextStandsWholeAfterTheName) {
  auto frame = engine::GameObject::Create("Frame");
  frame->AddComponent<engine::ui::RectTransform>();
  BroadcastItem* row = BroadcastItem::Build(frame.get());
  api::BroadcastData d;
  d.userName = "Rider 3001";
  const std::string text(80, 'x');
  row->SetData(d, text);
  row->LayOut();
  engine::Rect name = engine::ui::RectTransform::WorldRectOf(row->nicknameBtn->gameObject());
  engine::Rect content = engine::ui::RectTransform::WorldRectOf(row->contentBtn->gameObject());
  EXPECT_FLOAT_EQ(content.width, row->content->PreferredWidth());
  EXPECT_GT(content.width, 420);  // longer than the row's first width
  // Compares world edges: the text button may not begin before the name button ends.
  EXPECT_GE(content.x, name.x + name.width);
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(row->gameObject())->rect().width, row->Width());
}

// The queue is static data in ContentApi, so leftovers are cleared first, and a manager built on
// the stack still sees the two entries. The third take finds it empty and returns no value.
TEST(BroadcastManTest, TheQueueIsTakenOldestFirst) {
  auto& q = BroadcastMan::broadcastList();
  q.clear();
  api::BroadcastData a, b;
  a.uid = 1;
  b.uid = 2;
  q.push_back(a);
  q.push_back(b);
  BroadcastMan man;
  EXPECT_EQ(man.MsgCount(), 2);
  EXPECT_EQ(man.GetAMsgFromQueue()->uid, 1u);
  EXPECT_EQ(man.GetAMsgFromQueue()->uid, 2u);
  EXPECT_FALSE(man.GetAMsgFromQueue());
}

}  // namespace
}  // namespace quorin
