#include "testing/LocalPictures.h"

#include <gtest/gtest.h>

#include "engine/image/Image.h"

namespace quorin::testing {
namespace {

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
  const std::pair<const char*, const char*> cases[] = {
      {"Local Rider", "LR"}, {"ann", "A"}, {"  rider_2001 fast lane", "R2"}, {"", "?"}, {"--", "?"}};
  for (auto [name, want] : cases) EXPECT_EQ(LocalPictures::Initials(name), want) << name;
  EXPECT_EQ(LocalPictures::ColourOf("1001"), LocalPictures::ColourOf("1001"));
  EXPECT_FALSE(LocalPictures::ColourOf("1001") == LocalPictures::ColourOf("1002"));
}

TEST(LocalPictures, AvatarsAndBannersAreRealPicturesInTheirColourWithTheirText) {
  engine::Image avatar;
  ASSERT_EQ(engine::Image::Decode(LocalPictures::Avatar("Local Rider", {0.2f, 0.4f, 0.8f, 1}, 96), avatar),
            engine::ImageError::None);
  EXPECT_EQ(avatar.width(), 96);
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
  EXPECT_NEAR(photo.GetPixel(4, 4).r, 220, 6);
  EXPECT_GT(WhitePixels(photo), 300);
}

}  // namespace
}  // namespace quorin::testing
