// The energy share card filled by the app at the end of a music class on a simulated spinning
// bike: the class's name, the class block with the scores the result row shows, the class time.
#include <gtest/gtest.h>

#include <sstream>

#include "local/LocalServices.h"
#include "app/AppVideo.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/render/Renderer.h"
#include "results/finish/GameResultUI.h"
#include "results/share/EcoShareUI.h"
#include "ride/hud/GameUIControl.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicTrainingResultItem.h"

namespace quorin::app {
namespace {

class EnergyCardTest : public testing::DataDirTest {};

TEST_F(EnergyCardTest, AMusicClassFillsTheClassBlockWithTheResultRowsScores) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};
  opt.spinningBike = true;
  ASSERT_TRUE(RideScript::Parse("signin; connect; music 601; start; ride 1.2; finish", &opt.actions, &error))
      << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::map<std::string, std::string> card, row;
  std::string rowPicture, pagePicture;
  bool music = false, other = true;
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    if (!ui || !ui->gameResultUI) return;
    engine::GameObject* page = ui->gameResultUI->gameObject();
    if (auto* go = page->FindDeep("MusicTrainingResultItem"))
      if (auto* item = go->GetComponent<MusicTrainingResultItem>()) {
        row = {{"total", item->totalScoreText->text}, {"completion", item->completionText->text}};
        // The row shows the finish page's rider picture once the model is drawn.
        auto* result = static_cast<GameResultUI*>(ui->gameResultUI);
        engine::MainLoop::Get().RunUntil([&] { return result->rendertexture && !item->player->texture.empty(); }, 5);
        rowPicture = item->player->texture;
        pagePicture = result->rendertexture ? result->rendertexture->name : "";
      }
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
  EXPECT_FALSE(pagePicture.empty()) << "the finish page drew the rider";
  EXPECT_EQ(rowPicture, pagePicture);
}

// A free ride on a self-powered trainer (its page protocol counts the generated energy) with the
// trainer as the power source: the finish page's share button makes the energy card and hands
// its PNG to the share sheet.
TEST_F(EnergyCardTest, ASelfPoweredTrainersRideSharesItsEnergyCardFromTheFinishPage) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.pageProtocolTrainer = true;
  opt.simDevices = [](engine::sim::SimBluetoothScript& script) {
    for (auto& d : script.devices)
      if (d.page.enabled) {
        d.page.electricStatus = 2;  // generating
        d.page.electricStep = 3;
        d.page.pedalInterval = 1;  // a pedal page each second
      }
  };
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 2; finish", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  opt.afterAction = [](size_t index) {
    // The trainer, not the power meter, gives the power (and so the energy).
    return index != 1 || (BLEBridge::manager && BLEBridge::manager->SetDefaultPowerDevice(ToInt(BLEType::Fec)));
  };
  bool electric = false;
  std::string energyText, shared;
  opt.atResultPage = [&] {
    auto* ui = GameUIControl::instance;
    if (!ui || !ui->gameResultUI) return;
    auto* page = static_cast<GameResultUI*>(ui->gameResultUI);
    electric = page->isElectricStatus;
    engine::SimSystem::Install();
    engine::render::Renderer renderer(1920, 1080);
    renderer.InstallScreenCapture();
    if (!page->shareBtn->Click()) return;
    engine::MainLoop::Get().RunUntil([] { return !engine::SimSystem::Shared().empty(); }, 5);
    if (auto* card = CurrentEcoShareCard()) energyText = card->electricEnergyText->text;
    if (!engine::SimSystem::Shared().empty()) shared = engine::SimSystem::Shared()[0].first;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(electric);
  ASSERT_FALSE(energyText.empty());
  // About 3/60 W·h a pedal page for two minutes: more than nothing, well under 10 W·h.
  float wh = std::stof(energyText);
  EXPECT_GT(wh, 0.5f) << energyText;
  EXPECT_LT(wh, 10.0f) << energyText;
  EXPECT_NE(energyText.find("W·h"), std::string::npos);
  EXPECT_FALSE(shared.empty());
}

}  // namespace
}  // namespace quorin::app
