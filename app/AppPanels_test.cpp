// The in-ride panels in the running app: a scripted ride on the local services with two
// scripted riders shows the own figures on the live-data strip, the nearby list in the server's
// order with gaps and the own position, the drafting bar while following a rider, the data
// page's intensity and training stress, and a picture with the chart's columns; a server that
// sends no lists leaves the rider alone in the list.
#include "app/AppPanels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "app/AppDisplay.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "ride/bike/MBike.h"
#include "ride/bike/WindBreak.h"
#include "ride/bots/AIManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/FreeRideGameUI.h"
#include "ride/hud/panels/HudPanels.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/RealTimePowerChart.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "ride/hud/panels/WindBreakUI.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class AppPanelsTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::ScreenCapture::Reset();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    DataDirTest::TearDown();
  }
};

struct Seen {
  std::string power, speed, cadence, heart, expectedSpeed, expectedCadence;
  std::vector<uint32_t> listIds, rowIds;
  std::vector<std::string> gaps, expectedGaps;
  std::string rank, expectedRank, title;
  std::optional<std::string> followText, followGap, expectedFollowGap;
  std::string ifText, tssText, expectedIf;
  int chartInk = 0, stripInk = 0;
};

TEST_F(AppPanelsTest, ARideWithTwoRidersShowsTheirPanels) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  std::string error;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1; finish");
  opt.bots = false;
  opt.rider = {RiderStep{0, 350, 90, 150}};
  opt.cadenceSensor = true;
  Seen seen;
  opt.eachSecond = [&](int second) {
    auto* panels = HudPanels::instance;
    auto* bm = BikeManager::manager;
    if (!panels || !bm || !bm->primaryBike) return;
    MBike* me = bm->primaryBike;
    // While following a rider close ahead, the bar says so with the gap.
    if (!seen.followText && me->windAffect && me->windAffect->CurWindBreakState() == Utils::WindBreakState::Follow &&
        panels->windBreak->showText->gameObject()->activeSelf()) {
      seen.followText = panels->windBreak->showText->text;
      seen.followGap = panels->windBreak->disText->text;
      seen.expectedFollowGap = panels::Fixed(me->windAffect->WindBreakDistanceDiff(), 1) + " m";
    }
    if (second == 20) {
      FreeRideGameUI* strip = panels->freeRide;
      seen.power = strip->powerText->text;
      seen.speed = strip->speedText->text;
      seen.expectedSpeed = panels::Fixed(me->Speed() * 3.6, 1);
      seen.cadence = strip->cadenceText->text;
      seen.expectedCadence = panels::Fixed(me->Cadence(), 0);
      seen.heart = strip->heartRateText->text;
      // The list the server sent, and the rows the panel shows of it.
      if (bm->nearByDatas) {
        const auto& list = *bm->nearByDatas;
        int place = 0;
        for (const auto& p : list.positions()) {
          ++place;
          seen.listIds.push_back(p.id());
          if (p.id() == me->bikeID) seen.expectedRank = "NO.<color=#C0FF35>" + std::to_string(place) + "</color>";
        }
        seen.title = panels->nearBy->rankTopText->text;
      }
      // Each row's gap to the own entry of the list it was filled from (the last refresh).
      auto rows = panels->nearBy->Rows();
      const NearByItem* ownRow = nullptr;
      for (NearByItem* row : rows)
        if (row->nearbyMsg.id() == me->bikeID) ownRow = row;
      for (NearByItem* row : rows) {
        seen.rowIds.push_back(row->nearbyMsg.id());
        seen.gaps.push_back(row->distanceText->text);
        if (ownRow) {
          long d = static_cast<long>(row->nearbyMsg.totaldistance()) - static_cast<long>(ownRow->nearbyMsg.totaldistance());
          seen.expectedGaps.push_back(std::to_string(d) + " m");
        }
      }
      seen.rank = panels->nearBy->ShowRankText->text;
    }
    if (second == 30) {
      // The rider opens the data page from the in-ride menu button.
      panels->menuButton->GetComponent<engine::ui::Button>()->Press();
    }
    if (second == 32) {
      TrainingData* data = panels->trainingDataUI->data;
      seen.ifText = data->ifText->text;
      seen.tssText = data->tssText->text;
      // The signed-in rider's FTP from the account.
      seen.expectedIf = panels::Fixed(bm->statsData.NP / GameController::manager->userInfo.FTP, 2);
      panels->trainingDataUI->closeBtn->Press();
    }
    if (second == 40) {
      engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
      if (const char* dump = std::getenv("QUORIN_PANELS_SHOT")) engine::ScreenCapture::CaptureScreenshot(dump);
      // The chart in the bottom-left corner: coloured columns of the last 40 seconds at its left
      // end.
      for (int y = 950; y < 1056; ++y)
        for (int x = 26; x < 60; ++x) {
          engine::Color32 c = shot.GetPixel(x, y);
          if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60) ++seen.chartInk;
        }
      // The strip's speed figure in white on its dark band.
      for (int y = 940; y < 1000; ++y)
        for (int x = 480; x < 700; ++x) {
          engine::Color32 c = shot.GetPixel(x, y);
          if (c.r + c.g + c.b > 450) ++seen.stripInk;
        }
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_EQ(seen.power, "350");
  EXPECT_EQ(seen.speed, seen.expectedSpeed);
  // The cadence sensor's crank timing gives 90 within a revolution's rounding.
  EXPECT_EQ(seen.cadence, seen.expectedCadence);
  EXPECT_NEAR(std::atof(seen.cadence.c_str()), 90, 1);
  EXPECT_EQ(seen.heart, "150");
  // Three riders in the server's order (farthest ridden first), with gaps and the own place.
  ASSERT_EQ(seen.listIds.size(), 3u);
  EXPECT_EQ(seen.rowIds, seen.listIds);
  EXPECT_EQ(seen.gaps, seen.expectedGaps);
  EXPECT_EQ(seen.rank, seen.expectedRank);
  EXPECT_EQ(seen.title, "NEARBY(3)");
  ASSERT_TRUE(seen.followText) << "the rider never rode close behind another";
  EXPECT_EQ(*seen.followText, "Rider Ahead");
  EXPECT_EQ(*seen.followGap, *seen.expectedFollowGap);
  EXPECT_NE(seen.ifText, "--");
  EXPECT_EQ(seen.ifText, seen.expectedIf);
  EXPECT_NE(seen.tssText, "--");
  EXPECT_GT(seen.chartInk, 200);
  EXPECT_GT(seen.stripInk, 100);
}

TEST_F(AppPanelsTest, ASilentServerLeavesTheRiderAlone) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  services.Board().SetSilent(true);
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.25; finish");
  opt.bots = false;
  std::string title, rank;
  size_t rows = 0;
  opt.eachSecond = [&](int second) {
    if (second != 12 || !HudPanels::instance) return;
    NearByUI* nearby = HudPanels::instance->nearBy;
    title = nearby->rankTopText->text;
    rank = nearby->ShowRankText->text;
    for (NearByItem* row : nearby->Rows()) rows += row->gameObject()->activeSelf() && !row->gameObject()->destroyed();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_EQ(title, "NEARBY(1)");
  EXPECT_EQ(rank, "NO.<color=#C0FF35>1</color>");
  EXPECT_EQ(rows, 1u);
  EXPECT_EQ(services.Board().ListsSent(), 0u);
}

// The free ride's bots ride beside the rider like the riders the server lists: the nearby list
// has them in their places by the distance ridden, each row named, the title counting them.
TEST_F(AppPanelsTest, TheFreeRidesBotsAreListedBesideTheRiders) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 0.5; finish");
  struct Row {
    uint32_t id = 0;
    uint32_t total = 0;
    std::string name;
  };
  std::vector<Row> rows;
  std::map<uint32_t, float> botGaps;  // each bot's place ahead of the rider along the road
  std::string title;
  opt.eachSecond = [&](int second) {
    auto* bm = BikeManager::manager;
    if (second != 20 || !HudPanels::instance || !bm || !bm->aiManager) return;
    NearByUI* nearby = HudPanels::instance->nearBy;
    title = nearby->rankTopText->text;
    for (NearByItem* row : nearby->Rows())
      rows.push_back({row->nearbyMsg.id(), row->nearbyMsg.totaldistance(), row->normalNameText->text});
    for (const AIBike* bot : bm->aiManager->AIBikeList) botGaps[bot->id] = bot->GapToRider();
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  ASSERT_FALSE(botGaps.empty());
  // The rider, the two scripted riders and every bot, farthest ridden first.
  EXPECT_EQ(rows.size(), 3 + botGaps.size());
  EXPECT_EQ(title, "NEARBY(" + std::to_string(rows.size()) + ")");
  uint32_t own = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(rows[i - 1].total, rows[i].total) << i;
    }
    if (rows[i].id == rider.result.riderId) own = rows[i].total;
  }
  for (const Row& r : rows) {
    auto bot = botGaps.find(r.id);
    if (bot == botGaps.end()) continue;
    // Named on the list as the other riders are (their record's name is "player" and the id).
    EXPECT_EQ(r.name, "Rider " + std::to_string(r.id));
    // 300 m ahead or behind when made, then each at its own pace (a bot behind the start of
    // the rider's ride has ridden nothing yet).
    EXPECT_NEAR(static_cast<float>(r.total), std::max(0.0f, static_cast<float>(own) + bot->second), 15) << r.id;
    EXPECT_GT(std::abs(bot->second), 150) << r.id;
    botGaps.erase(bot);
  }
  EXPECT_TRUE(botGaps.empty()) << "a bot was not listed";
}

}  // namespace
}  // namespace quorin::app
