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
