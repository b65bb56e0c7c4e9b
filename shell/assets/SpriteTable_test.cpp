#include "shell/assets/SpriteTable.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/assets/AssetBuilder.h"
#include "engine/assets/Assets.h"
#include "engine/render/IconFont.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// Pixels of a picture that are drawn (not transparent) / close to a colour.
int Drawn(const engine::Image& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.GetPixel(x, y).a > 16;
  return n;
}
int Near(const engine::Image& img, engine::Color32 c, int tol = 40) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      engine::Color32 p = img.GetPixel(x, y);
      n += p.a > 200 && std::abs(p.r - c.r) < tol && std::abs(p.g - c.g) < tol && std::abs(p.b - c.b) < tol;
    }
  return n;
}

class SpriteTableTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Assets::Reset();
    SpriteTable::Reset();
  }
  void TearDown() override {
    SpriteTable::Reset();
    engine::Assets::Reset();
    DataDirTest::TearDown();
  }
};

TEST(SpriteTable, EveryNameIsOnceInTheTableAndEverySymbolIsInTheIconSet) {
  ASSERT_NE(engine::render::IconFont::Get(), nullptr)
      << "icon font missing (scripts/bootstrap installs fonts-materialdesignicons-webfont)";
  std::set<std::string> names;
  for (const SpriteEntry& e : SpriteTable::All()) {
    EXPECT_TRUE(names.insert(e.name).second) << e.name << " is listed twice";
    if (*e.icon) {
      EXPECT_NE(engine::render::IconFont::Get()->CodePoint(e.icon), 0u) << e.name << ": no icon " << e.icon;
    }
    EXPECT_GT(Drawn(SpriteTable::Draw(e)), 20) << e.name << " draws nothing";
  }
  EXPECT_EQ(SpriteTable::Find("No/SuchSprite"), nullptr);
  EXPECT_EQ(SpriteTable::Resolve("No/SuchSprite"), nullptr);
}

TEST(SpriteTable, IconNamesAreReadFromTheIconSetsList) {
  auto names = engine::render::IconFont::ParseNames(
      "$mdi-icons: (\n    \"bike\": F0A3,\n    \"camera\": F100,\n    \"broken\": zz,\n    \"low\": 41,\n);\n");
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(names["bike"], 0xF0A3u);
  EXPECT_EQ(names["camera"], 0xF100u);
  EXPECT_TRUE(engine::render::IconFont::ParseNames("no icons here").empty());
}

TEST_F(SpriteTableTest, IconsAreDrawnOnFirstUseAndArtComesThroughTheAssetCatalogue) {
  // A symbol in its colour on a clear ground, drawn once.
  auto wifi = SpriteTable::Resolve("Icon/Wifi");
  ASSERT_NE(wifi, nullptr);
  const engine::Image& w = wifi->texture->image();
  EXPECT_GT(Near(w, {255, 255, 255, 255}), 200);
  EXPECT_EQ(w.GetPixel(1, 1).a, 0);
  EXPECT_EQ(SpriteTable::Resolve("Icon/Wifi"), wifi);
  // A button's plate: dark behind a white symbol.
  auto camera = SpriteTable::Resolve("RidingSetting/CameraButton");
  ASSERT_NE(camera, nullptr);
  const engine::Image& c = camera->texture->image();
  engine::Color32 plate = c.GetPixel(12, 48);
  EXPECT_GT(plate.a, 200);
  EXPECT_LT(plate.r + plate.g + plate.b, 200);
  EXPECT_GT(Near(c, {255, 255, 255, 255}), 200);

  // Art is not drawn by the app: without a catalogue listing it there is no picture yet.
  EXPECT_EQ(SpriteTable::Resolve("Rank/1"), nullptr);
  engine::AssetBuilder b("main", "1");
  b.Bundle("ui_art", {"preload"});
  for (const SpriteEntry* e : SpriteTable::Art()) b.Add(SpriteTable::ArtAddress(e->name), SpriteTable::Draw(*e).EncodeToPNG());
  b.Add(SpriteTable::ArtAddress(SpriteTable::EquipIconName("J10001")), SpriteTable::DrawEquipIcon("J10001", "jerseys").EncodeToPNG());
  auto built = b.Build((std::filesystem::path(data().Root()) / "shipped").string());
  ASSERT_TRUE(built.ok) << built.error;
  engine::AssetSettings s;
  s.localCatalogPath = built.catalogPath;
  engine::Assets::Configure(s);
  auto init = engine::Assets::InitializeAsync();
  ASSERT_TRUE(loop().RunUntil([&] { return init.IsDone(); }, 20));
  ASSERT_TRUE(init.Succeeded()) << init.Error();
  auto gold = SpriteTable::Resolve("Rank/1");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->texture->width(), 96);
  EXPECT_GT(Near(gold->texture->image(), {242, 194, 48, 255}, 60), 300) << "a gold medal";
  auto panel = SpriteTable::Resolve("Record/item_bg");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->border, (engine::SpriteBorder{16, 16, 16, 16})) << "panels stretch their middle only";
  // An equipment item's icon comes with the items' assets, in the colour the item gives the rider.
  auto jersey = SpriteTable::Resolve(SpriteTable::EquipIconName("J10001"));
  ASSERT_NE(jersey, nullptr);
  engine::Color item = SpriteTable::ItemColour("J10001");
  EXPECT_GT(Near(jersey->texture->image(), {static_cast<uint8_t>(item.r * 255), static_cast<uint8_t>(item.g * 255),
                                            static_cast<uint8_t>(item.b * 255), 255}, 20), 300);
  EXPECT_FALSE(SpriteTable::ItemColour("J10001") == SpriteTable::ItemColour("H10001"));
  EXPECT_EQ(SpriteTable::Resolve(SpriteTable::EquipIconName("X99")), nullptr) << "an item the bundles lack";
  EXPECT_EQ(SpriteTable::Find("Avatar/Default")->kind, SpriteKind::Avatar);
  EXPECT_NE(SpriteTable::Resolve("Avatar/Default"), nullptr);
}

}  // namespace
}  // namespace quorin
