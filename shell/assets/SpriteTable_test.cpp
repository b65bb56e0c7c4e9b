#include "shell/assets/SpriteTable.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

TEST(SpriteTable, TheDragPowerAndGearReadOutsAreDrawnInTheirOwnColourWithTheirSymbolAndABarTrack) {
  ASSERT_NE(engine::render::IconFont::Get(), nullptr);
  struct Case {
    const char* name;
    engine::Color32 edge;
  } cases[] = {{"drag_bg_home", {0x3A, 0x8D, 0xFF, 255}}, {"drag_bg_power", {0xF2, 0xC2, 0x30, 255}}, {"drag_bg_gear", {0xC0, 0xFF, 0x35, 255}}};
  for (const Case& k : cases) {
    const SpriteEntry* e = SpriteTable::Find(k.name);
    ASSERT_NE(e, nullptr) << k.name;
    EXPECT_TRUE(SpriteTable::IsArt(*e)) << k.name << " comes through the asset bundles";
    engine::Image img = SpriteTable::Draw(*e);
    ASSERT_EQ(img.width(), 260) << k.name;
    ASSERT_EQ(img.height(), 90) << k.name;
    // The accent on the left edge in the read-out's colour; the middle is dark.
    engine::Color32 accent = img.GetPixel(10, 30), middle = img.GetPixel(130, 35);
    EXPECT_NEAR(accent.r, k.edge.r, 30) << k.name;
    EXPECT_NEAR(accent.g, k.edge.g, 30) << k.name;
    EXPECT_NEAR(accent.b, k.edge.b, 30) << k.name;
    EXPECT_LT(middle.r + middle.g + middle.b, 200) << k.name;
    // The symbol, faint at the right, is there: the corner shows more of the colour than the middle.
    int symbol = 0;
    for (int y = 10; y < 58; ++y)
      for (int x = 198; x < 246; ++x) {
        engine::Color32 p = img.GetPixel(x, y);
        symbol += std::abs(p.r - middle.r) + std::abs(p.g - middle.g) + std::abs(p.b - middle.b) > 30;
      }
    EXPECT_GT(symbol, 100) << k.name << ": no symbol";
    // The bar's track under the fill is lighter than the plate.
    engine::Color32 track = img.GetPixel(130, 75);
    EXPECT_GT(track.r + track.g + track.b, middle.r + middle.g + middle.b + 20) << k.name;
  }
  // The gear bar: lime with darker step notches every 22 pixels.
  engine::Image bar = SpriteTable::Draw(*SpriteTable::Find("drag_fill_1"));
  ASSERT_EQ(bar.width(), 220);
  engine::Color32 fill = bar.GetPixel(33, 6), notch = bar.GetPixel(44, 6);
  EXPECT_GT(fill.g, 180);
  EXPECT_LT(notch.g + 30, fill.g) << "a notch at each step";
}

}  // namespace
// The camp's letter is an envelope, not a plain box: a lighter flap over the body and a gold
// seal with its symbol where the flap's point meets the folds.
TEST(SpriteTable, TheCampLetterIsASealedEnvelope) {
  ASSERT_NE(engine::render::IconFont::Get(), nullptr);
  const SpriteEntry* e = SpriteTable::Find("Camp/Letter");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(SpriteTable::IsArt(*e));
  engine::Image img = SpriteTable::Draw(*e);
  ASSERT_EQ(img.width(), 300);
  ASSERT_EQ(img.height(), 200);
  auto sum = [](engine::Color32 p) { return p.r + p.g + p.b; };
  const engine::Color32 flap = img.GetPixel(150, 30), body = img.GetPixel(40, 170), seal = img.GetPixel(128, 108);
  EXPECT_GT(body.r, body.g + 60) << "the body is red";
  EXPECT_GT(sum(flap), sum(body) + 40) << "the flap stands out of the body";
  EXPECT_GT(seal.r, 180);
  EXPECT_GT(seal.g, 120) << "the seal is gold";
  int symbol = 0;
  for (int y = 92; y < 124; ++y)
    for (int x = 134; x < 166; ++x) symbol += sum(img.GetPixel(x, y)) < sum(seal) - 120;
  EXPECT_GT(symbol, 40) << "no symbol on the seal";
}

// The busy indicator's frames: a ring of dots whose bright dot steps round, one place a frame.
TEST(SpriteTable, TheBusyIndicatorsBrightDotStepsRoundTheRing) {
  auto brightAt = [](const engine::Image& img) {
    int best = -1, bestAlpha = -1;
    for (int i = 0; i < 8; ++i) {
      const float turn = 6.2831853f * static_cast<float>(i) / 8;
      const engine::Color32 p = img.GetPixel(static_cast<int>(48 + 36 * std::sin(turn)), static_cast<int>(48 - 36 * std::cos(turn)));
      if (p.a > bestAlpha) best = i, bestAlpha = p.a;
    }
    return best;
  };
  for (int k = 0; k < 8; ++k) {
    const SpriteEntry* e = SpriteTable::Find("Busy/Spin_" + std::to_string(k));
    ASSERT_NE(e, nullptr) << k;
    EXPECT_TRUE(SpriteTable::IsArt(*e));
    engine::Image img = SpriteTable::Draw(*e);
    ASSERT_EQ(img.width(), 96);
    EXPECT_EQ(brightAt(img), k);
    EXPECT_EQ(img.GetPixel(48, 48).a, 0) << "the ring's middle is clear";
  }
}

}  // namespace quorin
