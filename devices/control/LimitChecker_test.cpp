#include "devices/control/LimitChecker.h"

#include <gtest/gtest.h>

#include "engine/storage/KeyValueStore.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class LimitCheckerTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    LimitChecker::limitValueDic.clear();
    LimitChecker::fairlimitValueList.clear();
    ASSERT_TRUE(LimitChecker::SetWKGLimitData(nlohmann::json::parse(R"({
      "normal": [[15, 0.1], [12, 0.1], [10, 0.1], [8, 0.1], [6, 0.1], [5.5, 0.1], [5.2, 0.1], [5, 0.1], [4.8, 0.1], [4.5, 0.1]],
      "pro": [[20, 0.1]],
      "fair": [[6, 0], [5, 0], [4, 0], [4, 0], [4, 0], [4, 0], [4, 0], [4, 0], [4, 0], [4, 0]]})")));
    LimitChecker::hooks = {};
    LimitChecker::hooks.riderWeight = [this] { return weight; };
    LimitChecker::hooks.riderAbility = [this] { return ability; };
    LimitChecker::hooks.userId = [] { return std::string("7"); };
    LimitChecker::hooks.matchType = [] { return 2; };
    LimitChecker::hooks.currentEventId = [] { return std::string("15"); };
    LimitChecker::hooks.isPowerLocked = [this] { return crashedLocked; };
    LimitChecker::hooks.storeManifest = [this] { ++manifests; };
    LimitChecker::hooks.postEvent = [this](const std::string& n) { posted.push_back(n); };
  }
  void TearDown() override {
    LimitChecker::hooks = {};
    testing::DataDirTest::TearDown();
  }
  std::string Saved() { return engine::KeyValueStore::Get().GetString("LockData7", "none"); }

  float weight = 70;
  std::string ability;
  bool crashedLocked = false;
  int manifests = 0;
  std::vector<std::string> posted;
};

TEST_F(LimitCheckerTest, TenSecondMeanOverThresholdLimitsFor30Seconds) {
  LimitChecker l;
  l.CheckData();
  ASSERT_EQ(l.userlimitValueList.size(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(l.PowerIn(1155).isLimited);
  PowerStatus s = l.PowerIn(1155);  // the 10-s window is full: mean 1155 = 15 x 1.1 x 70
  EXPECT_TRUE(s.isLimited);
  EXPECT_TRUE(l.LimitSelf());
  s = l.PowerIn(1300);  // 11th sample: step 1, capped by the entry below it
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(s.limitedPower, 1050);
  EXPECT_EQ(s.Result(), 1050);
  EXPECT_EQ(l.CapNow(1400), 1050);  // readings between samples are capped the same way
  EXPECT_EQ(l.CapNow(300), 300);
  // 29 free samples keep the limit, the 30th ends it; an over sample in between renews it.
  for (int i = 0; i < 10; ++i) l.PowerIn(100);
  EXPECT_EQ(l.limitPowerTime, 20);
  for (int i = 0; i < 19; ++i) EXPECT_TRUE(l.PowerIn(100).isLimited);
  EXPECT_FALSE(l.PowerIn(100).isLimited);
  EXPECT_FALSE(l.LimitSelf());
  EXPECT_EQ(l.CapNow(1400), 1400);
  EXPECT_EQ(l.ContinuedLimitTimes(), 0);
}

TEST_F(LimitCheckerTest, FourMinutesOverInFiveLockFor600SecondsAndSurviveARestart) {
  LimitChecker l;
  l.CheckData();
  // Samples 10 on are over (the 10-s window is full from then): the 240th over one is sample 249.
  for (int i = 0; i < 248; ++i) l.PowerIn(2000);
  EXPECT_FALSE(l.LockSelf());
  l.PowerIn(2000);
  EXPECT_TRUE(l.LockSelf());
  EXPECT_EQ(posted, (std::vector<std::string>{"Lock num: 1"}));
  EXPECT_EQ(manifests, 1);
  PowerStatus s = l.PowerIn(2000);  // from the next sample on: sample 250, step 5, fair entry 4
  EXPECT_TRUE(s.isLocked);
  EXPECT_EQ(s.lockedPower, 4 * 70);
  EXPECT_EQ(s.Result(), 280);
  EXPECT_EQ(Saved(), "599;2;15");
  EXPECT_TRUE(l.IsCheat());

  // The app closes with 437 s left; the next ride starts locked with 437 s.
  for (int i = 0; i < 162; ++i) l.PowerIn(100);
  EXPECT_EQ(l.RemainLockPowerTime(), 437);
  EXPECT_EQ(Saved(), "437;2;15");
  LimitChecker next;
  next.CheckData();
  EXPECT_TRUE(next.LockSelf());
  EXPECT_EQ(next.RemainLockPowerTime(), 437);
  EXPECT_TRUE(next.isRecoverLockStatus);
  for (int i = 0; i < 436; ++i) EXPECT_TRUE(next.PowerIn(500).isLocked);
  s = next.PowerIn(500);
  EXPECT_FALSE(s.isLocked);
  EXPECT_FALSE(next.LockSelf());
  EXPECT_EQ(posted.back(), "unlock");
  EXPECT_EQ(Saved(), "none");
  EXPECT_TRUE(next.calculatePowerQueueList[0].empty());  // the windows restart empty
}

TEST_F(LimitCheckerTest, StoredLocksAndThresholdSources) {
  auto& store = engine::KeyValueStore::Get();
  for (const char* bad : {"0;2;15", "abc;2;15", ""}) {
    store.SetString("LockData7", bad);
    LimitChecker l;
    l.CheckData();
    EXPECT_FALSE(l.LockSelf()) << bad;
    EXPECT_FALSE(store.HasKey("LockData7")) << bad;
  }
  crashedLocked = true;
  ability = "pro";
  LimitChecker l;
  l.CheckData();
  EXPECT_EQ(l.LockTimes(), 1);
  EXPECT_EQ(l.userlimitValueList.size(), 1u);
  // Windows without an entry are not checked, and give no cap.
  for (int i = 0; i < 10; ++i) l.PowerIn(1600);
  EXPECT_TRUE(l.LimitSelf());  // 10-s mean 1600 >= 1540 = 20 x 1.1 x 70
  EXPECT_EQ(l.PowerIn(1600).Result(), 1400);  // sample 11: entry 0 caps
  for (int i = 0; i < 19; ++i) l.PowerIn(1600);
  EXPECT_TRUE(l.LimitSelf());
  EXPECT_EQ(l.PowerIn(1600).Result(), 1600);  // sample 31: entry 2 is missing, so no cap
}

TEST_F(LimitCheckerTest, ARiderWithoutWeightIsNeverLimited) {
  weight = 0;
  LimitChecker l;
  l.CheckData();
  for (int i = 0; i < 300; ++i) EXPECT_EQ(l.PowerIn(150).Result(), 150);
  EXPECT_FALSE(l.LockSelf());
  EXPECT_FALSE(LimitChecker::SetWKGLimitData(nlohmann::json::array()));
}

}  // namespace
}  // namespace quorin
