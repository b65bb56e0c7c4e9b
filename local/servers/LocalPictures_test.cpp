/*
 * Decodes the pictures LocalPictures returns and checks their pixels, so encoding, colours and
 * drawn text are tested in one pass. Exact colours are probed at points that must keep the plain
 * ground, which works because PNG loses nothing. Text and symbols are checked by counting
 * near-white pixels against a lower bound, so the shape of the letters is not pinned down. The
 * route and chart tests work out from the picture's size where a line or block must lie and probe
 * on both sides of its edge.
 */
#include "local/servers/LocalPictures.h"

#include <gtest/gtest.h>

#include "engine/image/Image.h"

namespace quorin::testing {
namespace {

// Counts pixels with all three channels above 235. The softened edges of letters blend with the
// ground and mostly fall below that, so the count stays under the area the text covers.
int WhitePixels(const engine::Image& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      engine::Color32 c = img.GetPixel(x, y);
      n += c.r > 235 && c.g > 235 && c.b > 235;
    }
  return n;
}

TEST(LocalPictures, InitialsAreTheFirstLettersOfUpToTwoWords) {
  // The third case holds most of the rules: leading spaces are skipped, the underscore parts
  // words, a digit counts as a first letter and words after the second are ignored, so "rider" and
  // "2001" give "R2".
  const std::pair<const char*, const char*> cases[] = {
      {"Local Rider", "LR"}, {"ann", "A"}, {"  rider_2001 fast lane", "R2"}, {"", "?"}, {"--", "?"}};
  for (auto [name, want] : cases) EXPECT_EQ(LocalPictures::Initials(name), want) << name;
  EXPECT_EQ(LocalPictures::ColourOf("1001"), LocalPictures::ColourOf("1001"));
  // Shows only that these two neighbouring keys differ, not that every pair of keys does.
  EXPECT_FALSE(LocalPictures::ColourOf("1001") == LocalPictures::ColourOf("1002"));
}

TEST(LocalPictures, AvatarsAndBannersAreRealPicturesInTheirColourWithTheirText) {
  engine::Image avatar;
  // ASSERT rather than EXPECT: without a decoded picture the pixel reads below would have nothing
  // to read.
  ASSERT_EQ(engine::Image::Decode(LocalPictures::Avatar("Local Rider", {0.2f, 0.4f, 0.8f, 1}, 96), avatar),
            engine::ImageError::None);
  EXPECT_EQ(avatar.width(), 96);
  // 0.2, 0.4 and 0.8 of 255 are 51, 102 and 204.
  EXPECT_EQ(avatar.GetPixel(3, 3), (engine::Color32{51, 102, 204, 255})) << "the rider's colour";
  EXPECT_GT(WhitePixels(avatar), 150) << "the initials";
  std::string png = LocalPictures::Banner("Ride into spring", {220 / 255.0f, 120 / 255.0f, 20 / 255.0f, 1}, 600, 240);
  std::string jpg = LocalPictures::Banner("Ride into spring", {220 / 255.0f, 120 / 255.0f, 20 / 255.0f, 1}, 600, 240, true);
  EXPECT_EQ(engine::Image::DetectFormat(png), engine::ImageFormat::Png);
  EXPECT_EQ(engine::Image::DetectFormat(jpg), engine::ImageFormat::Jpeg);
  engine::Image banner, photo;
  ASSERT_EQ(engine::Image::Decode(png, banner), engine::ImageError::None);
  ASSERT_EQ(engine::Image::Decode(jpg, photo), engine::ImageError::None);
  EXPECT_EQ(banner.GetPixel(4, 4), (engine::Color32{220, 120, 20, 255}));
  EXPECT_GT(WhitePixels(banner), 500) << "the title";
  // JPEG is lossy, so the corner may be off by 6 and fewer pixels need to stay near white than in
  // the PNG of the same banner.
  EXPECT_NEAR(photo.GetPixel(4, 4).r, 220, 6);
  EXPECT_GT(WhitePixels(photo), 300);
}

TEST(LocalPictures, AChineseTitleIsDrawnInItsOwnCharacters) {
  // Characters the first face lacks come from the fallback face: two titles of as many
  // characters differ (as boxes for missing characters they would be the same).
  engine::Image spring, other;
  ASSERT_EQ(engine::Image::Decode(LocalPictures::Banner("骑进春天", {0.2f, 0.4f, 0.8f, 1}, 600, 240), spring), engine::ImageError::None);
  ASSERT_EQ(engine::Image::Decode(LocalPictures::Banner("冬季杯赛", {0.2f, 0.4f, 0.8f, 1}, 600, 240), other), engine::ImageError::None);
  EXPECT_GT(WhitePixels(spring), 300) << "the title";
  int differ = 0;
  // Both banners share colour and size, so ground and sweep cancel out and only the titles can
  // make pixels differ.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 600; ++x) differ += !(spring.GetPixel(x, y) == other.GetPixel(x, y));
  EXPECT_GT(differ, 500) << "each title its own characters";
}

TEST(LocalPictures, APosterShowsItsSubjectsSymbolInWhiteOnItsColour) {
  engine::Image trophy, bike;
  ASSERT_EQ(engine::Image::Decode(LocalPictures::Poster("trophy", {0.2f, 0.4f, 0.8f, 1}, 320, 180), trophy), engine::ImageError::None);
  ASSERT_EQ(engine::Image::Decode(LocalPictures::Poster("bike", {0.2f, 0.4f, 0.8f, 1}, 320, 180), bike), engine::ImageError::None);
  ASSERT_EQ(trophy.width(), 320);
  EXPECT_EQ(trophy.GetPixel(3, 3), (engine::Color32{51, 102, 204, 255})) << "its colour in the corner";
  EXPECT_GT(WhitePixels(trophy), 1500) << "the symbol";
  int differ = 0;
  // Compares only the 120 x 100 pixels around the centre (160, 90), where the symbol stands; 1000
  // of those 12000 must differ.
  for (int y = 40; y < 140; ++y)
    for (int x = 100; x < 220; ++x) differ += !(trophy.GetPixel(x, y) == bike.GetPixel(x, y));
  EXPECT_GT(differ, 1000) << "two subjects, two pictures";
}

TEST(LocalPictures, ASponsorsPictureCarriesItsNameAcrossTheTopAndKeepsItsColourWhereItIsProbed) {
  engine::Image art;
  ASSERT_EQ(engine::Image::Decode(LocalPictures::Sponsor("Hillside Oats", {200 / 255.0f, 30 / 255.0f, 60 / 255.0f, 1}, 768, 192), art),
            engine::ImageError::None);
  ASSERT_EQ(art.width(), 768);
  ASSERT_EQ(art.height(), 192);
  const engine::Color32 plain{200, 30, 60, 255};
  // Two points near the top corners, the exact middle (768 / 2, 192 / 2) and one 20 pixels in from
  // the left and the foot.
  for (auto [x, y] : {std::pair{2, 2}, {384, 96}, {20, 172}, {765, 2}}) EXPECT_EQ(art.GetPixel(x, y), plain) << x << "," << y;
  int named = 0, below = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 768; ++x) {
      engine::Color32 c = art.GetPixel(x, y);
      bool white = c.r > 235 && c.g > 235 && c.b > 235;
      (y < 64 ? named : below) += white;
    }
  EXPECT_GT(named, 400) << "the name in the top band";
  // The lighter sweep lies in this part too, so it must stay below the near-white limit.
  EXPECT_EQ(below, 0) << "nothing white below it";
  engine::Color32 sweep = art.GetPixel(740, 180);
  // Green has the most room to brighten: it starts at 30, while red already starts at 200.
  EXPECT_GT(sweep.g, plain.g + 30) << "the lighter sweep at the lower right";
}

TEST(LocalPictures, ARoutePreviewIsDrawnFromTheRoutesPointsAndElevations) {
  // An L-shaped route: 1000 m north, then 1000 m east; climbing 50 m over its second half.
  std::vector<engine::Vector2> points{{0, 0}, {0, 500}, {0, 1000}, {500, 1000}, {1000, 1000}};
  std::vector<float> elevations{0, 0, 0, 25, 50};
  engine::Image art;
  ASSERT_EQ(engine::Image::Decode(LocalPictures::RoutePreview(points, elevations, {40 / 255.0f, 160 / 255.0f, 90 / 255.0f, 1}), art),
            engine::ImageError::None);
  ASSERT_EQ(art.width(), 320);
  ASSERT_EQ(art.height(), 180);
  const engine::Color32 ground{40, 160, 90, 255};
  EXPECT_EQ(art.GetPixel(4, 4), ground);
  // The ground's channels add up to 290, so a pixel counts as light only above 410; faint edges do
  // not.
  auto light = [&](int x, int y) {
    engine::Color32 c = art.GetPixel(x, y);
    return c.r + c.g + c.b > ground.r + ground.g + ground.b + 120;
  };
  // The map's box: 16..304 x 16..118.8, the route 1000 m square fitted to its height (102.8 px)
  // in its middle: x 108.6..211.4, y 16..118.8 (north up).
  EXPECT_TRUE(light(110, 67)) << "the leg north, on the west side";
  EXPECT_TRUE(light(160, 17)) << "the leg east, along the top";
  EXPECT_FALSE(light(160, 67)) << "the ground inside the turn";
  EXPECT_FALSE(light(250, 100)) << "the ground beside the route";
  // The profile along the foot: flat and low at the start, high at the end.
  auto top = [&](int x) {
    // Row 163 is the last above the 16-pixel margin (180 - 16 = 164). A column without a profile
    // gives 999, which fails at least one of the two checks below.
    for (int y = 130; y < 164; ++y)
      if (art.GetPixel(x, y) != ground) return y;
    return 999;
  };
  EXPECT_GT(top(40), top(290) + 15) << "the climb rises towards the end";
  EXPECT_LT(top(40), 164) << "the flat start still shows its band";
}

TEST(LocalPictures, AWorkoutChartDrawsEachStepAsWideAsItsTimeAndAsHighAsItsTargetUnderItsTitle) {
  // A warm-up of 60 s at 50 %, an effort of 120 s at 100 % and a cool down of 60 s at 50 %.
  engine::Image art;
  ASSERT_EQ(engine::Image::Decode(LocalPictures::WorkoutChart("Base one", {{60, 50}, {120, 100}, {60, 50}}, 480, 200), art),
            engine::ImageError::None);
  ASSERT_EQ(art.width(), 480);
  ASSERT_EQ(art.height(), 200);
  // The chart band runs from 60 to 192 high and 8 to 472 across: the steps take 116, 232 and
  // 116 of its 464.
  auto top = [&](int x) {
    for (int y = 60; y < 192; ++y) {
      // A sum above 150 tells a coloured block from the dark ground.
      engine::Color32 c = art.GetPixel(x, y);
      if (c.r + c.g + c.b > 150) return y;
    }
    return 999;
  };
  EXPECT_NEAR(top(240), 60, 2) << "the effort reaches the top";
  // Half of the band's 132 rows is 66, and 192 - 66 = 126.
  EXPECT_NEAR(top(60), 126, 2) << "the warm-up half as high";
  EXPECT_NEAR(top(420), 126, 2) << "the cool down half as high";
  // The steps meet at x = 8 + 116 = 124 and 124 + 232 = 356; the probes at 120, 128, 352 and 360
  // stand 4 pixels to either side.
  EXPECT_NEAR(top(120), 126, 2) << "the warm-up ends a quarter of the way";
  EXPECT_NEAR(top(128), 60, 2) << "the effort starts there";
  EXPECT_NEAR(top(352), 60, 2);
  EXPECT_NEAR(top(360), 126, 2) << "the cool down takes the last quarter";
  // Row 150 lies below both tops (60 and 126), so both probes are inside their blocks.
  const engine::Color32 effort = art.GetPixel(240, 150), easy = art.GetPixel(60, 150);
  EXPECT_NE(effort, easy) << "zones in their own colours";
  EXPECT_GT(effort.r, 200) << "the threshold step in yellow";
  int titled = 0;
  // These rows end above the chart band at 60, so no block can be counted as title.
  for (int y = 8; y < 52; ++y)
    for (int x = 8; x < 240; ++x) {
      engine::Color32 c = art.GetPixel(x, y);
      titled += c.r > 235 && c.g > 235 && c.b > 235;
    }
  EXPECT_GT(titled, 150) << "the title in the top band";
}

}  // namespace
}  // namespace quorin::testing
