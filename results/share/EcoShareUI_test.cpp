// The energy share card: the energy, CO2 and tree texts from the ride's generated energy, and
// the card captured through its camera between its markers into a PNG whose pixels show the
// card and its energy line, handed to the share sheet with the share event.
#include "results/share/EcoShareUI.h"

#include <gtest/gtest.h>

#include "engine/image/Image.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/render/Renderer.h"
#include "results/finish/ResultSources.h"
#include "results/history/ActivityRecordManager.h"
#include "ride/samples/RidingStatusData.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class EcoShareUITest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::SimSystem::Install();
    ResultSources::Get().stats = [this] { return &stats; };
  }
  void TearDown() override {
    ResultSources::Get().stats = nullptr;
    EcoShareUI::hooks = {};
    DataDirTest::TearDown();
  }
  RidingStatusData stats;
};

TEST_F(EcoShareUITest, EnergyCo2AndTreeLines) {
  struct Case {
    int count;  // sixtieths of a watt-hour
    const char *energy, *co2;
    bool tree;
    const char* treeText;
  } cases[] = {
      {0, "0.00W·h", "0.00g", false, ""},
      {3000, "50.00W·h", "49.85g", false, ""},  // 49.85 g: not above 50
      {4514, "75.23W·h", "75.01g", true, "1棵树2天"},
      {7524, "125.40W·h", "125.02g", true, "1棵树3天"},
  };
  auto page = engine::GameObject::Create("Page");
  EcoShareUI* card = EcoShareUI::Create(page.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    stats.totalElectricEnergy = c.count;
    card->SetContent();
    EXPECT_EQ(card->electricEnergyText->text, c.energy);
    EXPECT_EQ(card->co2Text->text, c.co2);
    EXPECT_EQ(card->treeObj->activeSelf(), c.tree);
    EXPECT_EQ(card->treeIcon->activeSelf(), c.tree);
    if (c.tree) {
      EXPECT_EQ(card->treeText->text, c.treeText);
    }
  }
  // A music class with fewer scores than the card shows: the missing ones read "--".
  EcoShareUI::hooks.musicScores = [] {
    return std::optional<std::vector<int>>(std::vector<int>{880, 300});
  };
  card->SetContent();
  EXPECT_TRUE(card->musicObj->activeSelf());
  EXPECT_FALSE(card->otherObj->activeSelf());
  EXPECT_EQ(card->totalScoreText->text, "880");
  EXPECT_EQ(card->powerScoreText->text, "300");
  EXPECT_EQ(card->heartScoreText->text, "--");
  EXPECT_EQ(card->completionText->text, "--%");
}

TEST_F(EcoShareUITest, TheLiveRidesKeyDataAndTheAvatarFallback) {
  sync_messages::UserInfo user;
  user.FTP = 250;
  user.weight = 80;
  ResultSources::Get().user = [user] { return user; };
  ResultSources::Get().np = [] { return 200.0f; };
  ResultSources::Get().distance = [] { return 12345.0f; };
  EcoShareUI::hooks.setAvatar = [](engine::ui::Image*, const std::string&) { throw std::runtime_error("no avatar"); };
  stats.powerlst.assign(60, 240.0f);  // average power 240 W
  auto page = engine::GameObject::Create("Page");
  EcoShareUI* card = EcoShareUI::Create(page.get());
  card->SetContent();
  EXPECT_EQ(card->distanceText->text, "12.3");
  EXPECT_EQ(card->ifText->text, "0.80");  // 200 / 250
  EXPECT_EQ(card->tssText->text, "0.0");  // no ride record to read
  EXPECT_EQ(card->wkgText->text, "3.0");  // 240 / 80
  EXPECT_EQ(card->curAvatarIamge->sprite, card->defaultSp);
  ResultSources::Get().user = nullptr;
  ResultSources::Get().np = nullptr;
  ResultSources::Get().distance = nullptr;
}

TEST_F(EcoShareUITest, TheRecordFormByRideType) {
  auto page = engine::GameObject::Create("Page");
  EcoShareUI* card = EcoShareUI::Create(page.get());
  RecordDetailInfo ride;
  ride.Name = "Morning ride";
  ride.Type = 12;  // a free ride
  ride.useElectric = 75.3f;  // an older record: only the first energy field
  ride.Distance = 20500;
  ride.If = 0.812f;
  ride.Tss = 45.678f;
  ride.WKG = 2.96f;
  ride.Time = 3725;
  card->SetContent(ride);
  EXPECT_EQ(card->gameNameText->text, "Morning ride");
  EXPECT_TRUE(card->otherObj->activeSelf());
  EXPECT_FALSE(card->musicObj->activeSelf());
  EXPECT_EQ(card->electricEnergyText->text, "75.30w·h");  // lower-case w in the record form
  EXPECT_FLOAT_EQ(ride.useElectric4Rec, 75.3f);
  EXPECT_EQ(card->co2Text->text, "75.07g");
  EXPECT_TRUE(card->treeObj->activeSelf());
  EXPECT_EQ(card->distanceText->text, "20.5");
  EXPECT_EQ(card->ifText->text, "0.81");
  EXPECT_EQ(card->tssText->text, "45.68");
  EXPECT_EQ(card->wkgText->text, "3.0");
  // A music team class on a spinning bike (type 140): the class scores, cadence first in the list.
  RecordDetailInfo music;
  music.Type = 140;
  music.useElectric4Rec = 10;
  music.TotalScore = 710;
  music.Scores = {200, 300, 210};
  music.CadenceHits = 42;
  music.CompletionDegree = 95;
  music.Calorie = 88.25f;
  card->SetContent(music);
  EXPECT_TRUE(card->musicObj->activeSelf());
  EXPECT_FALSE(card->otherObj->activeSelf());
  EXPECT_FALSE(card->rankGo->activeSelf());
  EXPECT_EQ(card->totalScoreText->text, "710");
  EXPECT_EQ(card->cadenceScoreText->text, "200");
  EXPECT_EQ(card->powerScoreText->text, "300");
  EXPECT_EQ(card->heartScoreText->text, "210");
  EXPECT_EQ(card->cadenceHoldText->text, "42");
  EXPECT_EQ(card->completionText->text, "95%");
  EXPECT_EQ(card->caloryText->text, "88.2");
  EXPECT_FALSE(card->treeObj->activeSelf());  // 9.97 g
}

TEST_F(EcoShareUITest, TheCardPngShowsTheCardAndIsShared) {
  engine::render::Renderer renderer(1920, 1080);
  renderer.InstallScreenCapture();
  std::vector<std::string> events;
  EcoShareUI::hooks.buttonEvent = [&](const std::string& page, const std::string& button,
                                      const std::string& body) {
    events.push_back(page + " " + button + " " + body);
  };
  EcoShareUI::hooks.platform = [] { return std::string("Android"); };
  stats.totalElectricEnergy = 6000;  // 100 W·h
  auto page = engine::GameObject::Create("Page");
  EcoShareUI* card = EcoShareUI::Create(page.get());
  card->SetContent();
  bool done = false;
  engine::StartRoutine([](EcoShareUI* c, bool* d) -> engine::Task<void> {
    co_await c->StartScreenhot();
    *d = true;
  }(card, &done));
  loop().RunFrames(5);
  ASSERT_TRUE(done);
  ASSERT_FALSE(card->sharedFile.empty());
  engine::Image png;
  ASSERT_EQ(engine::Image::LoadFile(card->sharedFile, png), engine::ImageError::None);
  EXPECT_EQ(png.width(), 480);
  EXPECT_EQ(png.height(), 760);
  // The card's green at a corner, and light text pixels in the energy line's band.
  engine::Color32 corner = png.GetPixel(5, 5);
  EXPECT_NEAR(corner.r, 15, 3);
  EXPECT_NEAR(corner.g, 107, 3);
  EXPECT_NEAR(corner.b, 64, 3);
  int light = 0;
  for (int y = 330; y < 390; ++y)
    for (int x = 30; x < 450; ++x)
      if (png.GetPixel(x, y).r > 200) ++light;
  EXPECT_GT(light, 200);
  auto shared = engine::SimSystem::Shared();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].first, card->sharedFile);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0],
            R"(NSShareResultCallback OnShareCompleted {"channel":"Android","ui":"EcoShareUI"})");
  EXPECT_FALSE(card->screenCamera->gameObject()->activeSelf());
}

}  // namespace
}  // namespace quorin
