// The home notices (at most eight by aid, the later of two equal aids, text notices without
// content or link, the jump), the competition of an activity ride and its end.
#include "rewards/activity/ActivityMan.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/api/ContentApi.h"

namespace quorin {
namespace {

using json = nlohmann::json;

class ActivityManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    ContentApi::contentData.activeDic.clear();
  }
  void TearDown() override { ContentApi::contentData.activeDic.clear(); }
  static json Image(const std::string& aid) {
    return {{"aid", aid}, {"title", "t" + aid}, {"type", "image"}, {"link_id", 1}, {"link_type", 2},
            {"image", {{"url", "big"}}}, {"image_low", {{"url", "small"}}}, {"link", "https://x"}};
  }
  ActivityMan am;
};

TEST_F(ActivityManTest, NoticesByAidAtMostEight) {
  json list = json::array();
  for (int i = 0; i < 10; ++i) list.push_back(Image("a" + std::to_string(i)));
  EXPECT_EQ(am.ParseActivityData(list), "");
  EXPECT_EQ(am.activeDic().size(), 8u);
  EXPECT_EQ(am.activeDic().count("a8"), 0u);
  // Two equal aids keep the later; a text notice without content and link stores "".
  json again = json::array({Image("a1"), Image("a1"),
                            {{"aid", "t"}, {"title", "news"}, {"type", "text"}, {"link_id", 0}, {"link_type", 0},
                             {"start_at", 5}, {"end_at", 9}, {"jump", {{"type", 2}, {"id", 7}}}}});
  again[1]["title"] = "later";
  EXPECT_EQ(am.ParseActivityData(again), "");
  EXPECT_EQ(am.activeDic().at("a1").title, "later");
  const api::ActiveInfo& text = am.activeDic().at("t");
  EXPECT_EQ(text.activeType, api::ActiveType::Text);
  EXPECT_EQ(text.content, "");
  EXPECT_EQ(text.link, "");
  EXPECT_EQ(text.endTime, 9);
  ASSERT_TRUE(text.jump);
  EXPECT_EQ(text.jump->type, 2);
  EXPECT_EQ(text.jump->mode, 0);
  EXPECT_FALSE(am.activeDic().at("a1").jump);
  // A notice without its required keys stops the read; the table keeps what it held.
  EXPECT_NE(am.ParseActivityData(json::array({{{"aid", "x"}}})), "");
  EXPECT_EQ(am.activeDic().size(), 9u);
}

TEST_F(ActivityManTest, TheActivityRideNeedsItsCompetition) {
  EXPECT_FALSE(am.ParseMatchDetail(nullptr));
  am.isActivityCompetitionRide = true;
  EXPECT_FALSE(am.IsActivityRide());
  ASSERT_TRUE(am.ParseMatchDetail(json{{"id", 55}}));
  EXPECT_FALSE(am.ParseMatchDetail("not a competition"));
  ASSERT_TRUE(am._competiton);
  EXPECT_EQ((*am._competiton)["id"], 55);
  EXPECT_TRUE(am.IsActivityRide());
  am.jumpToCompetitionId = 55;
  EXPECT_EQ(am.CompId(), 55);
  am.ResetActivityData();
  EXPECT_FALSE(am.IsActivityRide());
  EXPECT_EQ(am.CompId(), 0);
  EXPECT_EQ(&am.ruzoRMan, &RuzoRMan::Get());
}

}  // namespace
}  // namespace quorin
