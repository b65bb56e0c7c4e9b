// The ticker's row texts and its queue.
#include <gtest/gtest.h>

#include "net/api/ContentApi.h"
#include "social/Broadcast.h"

namespace quorin {
namespace {

TEST(BroadcastTextTest, EnergyRowsShowTheSavedCarbon) {
  api::BroadcastData d;
  d.type = 8;
  d.useElectric = 100;
  EXPECT_EQ(BroadcastText(d), "使用自发电骑行台<color=#00FF06>减少碳排放99.7g</color>");
  d.useElectric = 0;
  EXPECT_EQ(BroadcastText(d), "使用自发电骑行台<color=#00FF06>减少碳排放0.0g</color>");
}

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
