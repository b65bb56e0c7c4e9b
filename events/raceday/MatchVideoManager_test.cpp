#include "events/raceday/MatchVideoManager.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

proto::MsgRidingState State(uint32_t id, uint64_t ms, uint32_t total) {
  proto::MsgRidingState s;
  s.set_id(id);
  s.set_servertimeusec(ms);
  s.set_totaldistance(total);
  return s;
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    v.selfId = 1;
    v.hooks.recordingMode = [this] { return race; };
    v.hooks.matchComplete = [this] { return finished; };
    v.hooks.serverNow = [this] { return now; };
    v.hooks.place = [this](uint32_t uid, const proto::MsgRidingState& s, bool) {
      placed.emplace_back(uid, s.totaldistance());
    };
    v.hooks.send = [this](uint32_t uid, const proto::MsgRidingState& s) {
      sent.emplace_back(uid, s.totaldistance());
    };
  }
  MatchVideoManager v;
  bool race = true, finished = false;
  int64_t now = 0;
  std::vector<std::pair<uint32_t, uint32_t>> placed, sent;
};

TEST_F(ReplayTest, QueuesKeepTheLastFiveUntilTheOwnFinish) {
  for (uint32_t i = 0; i < 6; ++i) {
    v.AddMsgRidingState(1, State(1, 1000 * i, 100 * i));
    EXPECT_EQ(v.GetHaveSelfData(), i >= 3) << i;  // from the fourth stored state on
  }
  ASSERT_EQ(v.matchVideoDic[1].size(), 5u);
  EXPECT_EQ(v.matchVideoDic[1].front().totaldistance(), 100u);  // the oldest dropped
  for (uint32_t i = 0; i < 3; ++i) v.AddMsgRidingState(2, State(2, 1000 * i, 90 * i));
  v.RemovePlayer(3);
  v.RemovePlayer(1);  // the own queue stays
  EXPECT_TRUE(v.GetHaveSelfData());
  // The finish is seen: that state is kept, none after it; a peer removed now keeps its queue.
  finished = true;
  v.AddMsgRidingState(1, State(1, 6000, 600));
  v.AddMsgRidingState(1, State(1, 7000, 700));
  EXPECT_EQ(v.matchVideoDic[1].back().totaldistance(), 600u);
  v.RemovePlayer(2);
  EXPECT_EQ(v.matchVideoDic.count(2), 1u);
  // Another mode records nothing.
  MatchVideoManager other;
  other.hooks.recordingMode = [] { return false; };
  other.AddMsgRidingState(1, State(1, 0, 0));
  EXPECT_TRUE(other.matchVideoDic.empty());
}

TEST_F(ReplayTest, PlaybackShiftsToThePresentAndPlaysInOrder) {
  for (uint32_t i = 0; i < 5; ++i) v.AddMsgRidingState(1, State(1, 10'000 + 1000 * i, 1000 + 10 * i));
  for (uint32_t i = 0; i < 4; ++i) v.AddMsgRidingState(2, State(2, 10'500 + 1000 * i, 990 + 10 * i));
  for (uint32_t i = 0; i < 3; ++i) v.AddMsgRidingState(3, State(3, 10'000 + 1000 * i, 500));
  v.PreStartPlay();
  EXPECT_TRUE(v.isMatchVideo);
  // The own bike and the peer with enough states are placed; the one with three is not.
  EXPECT_EQ(placed, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1000}, {2, 990}}));
  now = 50'000;
  v.StartPlay();
  v.SendDue();
  EXPECT_TRUE(sent.empty());  // the own first state falls due 20 ms on
  now = 50'020;
  v.SendDue();
  EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1000}}));
  now = 52'600;  // one frame late: the states due by now come in order, each once
  v.SendDue();
  v.SendDue();
  EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, uint32_t>>{
                      {1, 1000}, {1, 1010}, {1, 1020}, {2, 990}, {2, 1000}, {2, 1010}}));
  // A second start shifts again from the present and plays everything from the first state.
  sent.clear();
  now = 90'000;
  v.StartPlay();
  now = 90'020;
  v.SendDue();
  EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1000}}));
}

TEST_F(ReplayTest, RemainingTimeIsBoundedForAStandingBike) {
  EXPECT_DOUBLE_EQ(v.GetRemainTime(2000, 10), 0);  // no own states
  for (uint32_t i = 0; i < 5; ++i) v.AddMsgRidingState(1, State(1, 1000 * i, 1950 + 10 * i));
  EXPECT_DOUBLE_EQ(v.GetRemainTime(2000, 5), 2.0);  // 10 m left at 5 m/s
  EXPECT_DOUBLE_EQ(v.GetRemainTime(2000, 0), MatchVideoManager::kMaxRemainSeconds);
  EXPECT_DOUBLE_EQ(v.GetRemainTime(2000, 0.001f), MatchVideoManager::kMaxRemainSeconds);
}

}  // namespace
}  // namespace quorin
