#include "ride/hud/quality/PictureQualityDialog.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "shell/GameController.h"
#include "shell/GameQualitySetting.h"
#include "shell/SystemSettingsInfo.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// The root with a settings record at a level, and the dialog of a ride.
class PictureQualityDialogTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    PictureQualityDialog::time = PictureQualityDialog::frameCount = 0;
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    loop().RunFrame(0.01);  // the root starts (and loads its own record)
  }
  void TearDown() override {
    ride.reset();
    gcRoot.reset();
    engine::Log::SetEcho(true);
    DataDirTest::TearDown();
  }
  PictureQualityDialog* StartRide(int level) {
    gc->settingsInfo = SystemSettingsInfo{};
    gc->settingsInfo->graphQuality = level;
    gc->gameQualitySetting->SetQualityValue(level, true);
    ride = engine::GameObject::Create("GameUIRoot");
    auto* dialog = engine::GameObject::Create("PictureQualityDialog", ride.get())->AddComponent<PictureQualityDialog>();
    dialog->trainingDataOpen = [this] { return trainingOpen; };
    return dialog;
  }
  // Rides `seconds` at `fps` frames a second.
  void Ride(double seconds, int fps) {
    for (int i = 0, n = static_cast<int>(seconds * fps + 0.5); i < n; ++i) loop().RunFrame(1.0 / fps);
  }
  std::shared_ptr<engine::GameObject> gcRoot, ride;
  GameController* gc = nullptr;
  bool trainingOpen = false;
};

TEST_F(PictureQualityDialogTest, ThirtySlowSamplesOfferALowerLevelAndYesAppliesAndSavesIt) {
  auto* d = StartRide(2);
  Ride(59.5, 20);  // 30 s of waiting and 29 samples of 20 frames a second
  EXPECT_FALSE(d->IsShow());
  Ride(1.0, 20);  // the 30th sample, then the offer
  ASSERT_TRUE(d->IsShow());
  EXPECT_TRUE(PictureQualityDialog::AnyShown());
  EXPECT_NEAR(d->AverageFPS, 20, 0.01);
  EXPECT_EQ(d->noTimeText->text, "(30s)");
  Ride(5, 20);
  EXPECT_EQ(d->noTimeText->text, "(25s)");

  d->yesBtn->Click();
  EXPECT_FALSE(d->IsShow());
  EXPECT_EQ(gc->settingsInfo->graphQuality, 1);
  EXPECT_EQ(gc->gameQualitySetting->qualityIndex, 1);  // applied
  auto saved = SystemSettingsInfo::ParseSystemInfo();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->graphQuality, 1);
  EXPECT_TRUE(d->FPSList.empty());
  // Still slow: after 30 new samples the offer comes again, now from level 1; No ends it.
  Ride(29, 20);
  EXPECT_FALSE(d->IsShow());
  Ride(2, 20);
  ASSERT_TRUE(d->IsShow());
  d->noBtn->Click();
  EXPECT_FALSE(d->IsShow());
  EXPECT_TRUE(d->isKeepQuality);
  Ride(60, 20);
  EXPECT_FALSE(d->IsShow());
  EXPECT_EQ(gc->settingsInfo->graphQuality, 1);  // kept
}

TEST_F(PictureQualityDialogTest, TheCountdownRunsFromThirtyToZeroSecondsThenKeepsTheLevel) {
  auto* d = StartRide(1);
  Ride(60.5, 20);
  ASSERT_TRUE(d->IsShow());
  Ride(30, 20);
  EXPECT_TRUE(d->IsShow());
  EXPECT_EQ(d->noTimeText->text, "(0s)");
  Ride(1.2, 20);  // about 31 s after it appeared
  EXPECT_FALSE(d->IsShow());
  EXPECT_TRUE(d->isKeepQuality);
  EXPECT_EQ(gc->settingsInfo->graphQuality, 1);
  Ride(40, 20);
  EXPECT_FALSE(d->IsShow());
}

TEST_F(PictureQualityDialogTest, NoOfferAtTheLowLevelAtASmoothRateWhileStalledOrOverTheTrainingData) {
  struct Case {
    const char* name;
    int level, fps;
    bool training;
  } cases[] = {
      {"low level", 0, 20, false},
      {"smooth", 2, 30, false},
      {"stalled", 2, 4, false},  // frames slower than 5 a second are not sampled
      {"training data open", 2, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trainingOpen = c.training;
    auto* d = StartRide(c.level);
    Ride(75, c.fps);
    EXPECT_FALSE(d->IsShow());
    EXPECT_EQ(gc->settingsInfo->graphQuality, c.level);
    if (c.fps == 4) {
      EXPECT_EQ(d->AverageFPS, 0);
    }
    ride.reset();
    loop().RunFrame(0.01);
  }
}

}  // namespace
}  // namespace quorin
