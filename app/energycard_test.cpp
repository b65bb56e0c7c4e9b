// The energy share card filled by the app at the end of a music class on a simulated spinning
// bike: the class's name, the class block with the scores the result row shows, the class time.
#include <gtest/gtest.h>

#include <sstream>

#include "app/LocalServices.h"
#include "app/RideScript.h"
#include "results/finish/GameResultUI.h"
#include "results/share/EcoShareUI.h"
#include "ride/hud/GameUIControl.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicTrainingResultItem.h"

namespace quorin::app {
namespace {

class EnergyCardTest : public testing::DataDirTest {};

TEST_F(EnergyCardTest, AMusicClassFillsTheClassBlockWithTheResultRowsScores) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};
  opt.spinningBike = true;
  ASSERT_TRUE(RideScript::Parse("signin; connect; music 601; start; ride 1.2; finish", &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::map<std::string, std::string> card, row;
  bool music = false, other = true;
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    if (!ui || !ui->gameResultUI) return;
    engine::GameObject* page = ui->gameResultUI->gameObject();
    if (auto* go = page->FindDeep("MusicTrainingResultItem"))
      if (auto* item = go->GetComponent<MusicTrainingResultItem>())
        row = {{"total", item->totalScoreText->text}, {"completion", item->completionText->text}};
    EcoShareUI* c = EcoShareUI::Create(page);
    c->SetContent();
    music = c->musicObj->activeSelf();
    other = c->otherObj->activeSelf();
    card = {{"total", c->totalScoreText->text},
            {"completion", c->completionText->text},
            {"name", c->gameNameText->text},
            {"time", c->musicTimeText->text}};
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(music);
  EXPECT_FALSE(other);
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(card["total"], row["total"]);
  EXPECT_EQ(card["completion"], row["completion"]);
  EXPECT_EQ(card["total"], "710");
  EXPECT_FALSE(card["name"].empty());
  EXPECT_EQ(card["time"].rfind("00:0", 0), 0u) << card["time"];  // about a minute, hours first
}

}  // namespace
}  // namespace quorin::app
