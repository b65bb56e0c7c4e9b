/*
 * Checks the capture calls without a renderer, with one that draws a known pattern, and with one
 * that returns the wrong size. Small screens keep the expected pixels easy to work out by hand.
 * Screen size and renderer are static, so the fixture resets them after each test.
 */
#include "engine/media/ScreenCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Log.h"

namespace quorin::engine {
namespace {

class ScreenCaptureTest : public ::testing::Test {
 protected:
  void TearDown() override { ScreenCapture::Reset(); }
};

TEST_F(ScreenCaptureTest, HeadlessCaptureIsABlankScreenSizedPicture) {
  ScreenCapture::SetScreenSize(64, 36);
  Image shot = ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_EQ(shot.width(), 64);
  EXPECT_EQ(shot.height(), 36);
  EXPECT_EQ(shot.GetPixel(10, 10), (Color32{0, 0, 0, 255}));
  Image big = ScreenCapture::CaptureScreenshotAsImage(2);
  EXPECT_EQ(big.width(), 128);
}

TEST_F(ScreenCaptureTest, RendererPicturesAreCapturedAndWrongSizesRejected) {
  ScreenCapture::SetScreenSize(8, 4);
  ScreenCapture::SetRenderCallback([](int w, int h) {
    Image img(w, h, {10, 20, 30, 255});
    // One red corner pixel on a plain ground shows where each source pixel lands after scaling.
    img.SetPixel(0, 0, {255, 0, 0, 255});
    return img;
  });
  Image shot = ScreenCapture::CaptureScreenshotAsImage(3);
  EXPECT_EQ(shot.width(), 24);
  EXPECT_EQ(shot.GetPixel(2, 2), (Color32{255, 0, 0, 255}));  // one pixel became 3 x 3
  // Column 3 is the first one taken from source column 1, as 3 / 3 = 1.
  EXPECT_EQ(shot.GetPixel(3, 0), (Color32{10, 20, 30, 255}));

  auto dir = std::filesystem::temp_directory_path() / ("quorin_capture_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_EQ(ScreenCapture::CaptureScreenshot((dir / "shot.png").string()), ImageError::None);
  Image back;
  ASSERT_EQ(Image::LoadFile((dir / "shot.png").string(), back), ImageError::None);
  EXPECT_EQ(back.GetPixel(0, 0), (Color32{255, 0, 0, 255}));
  // Saving does not create the missing folder, so the write fails and its error is returned.
  EXPECT_EQ(ScreenCapture::CaptureScreenshot((dir / "missing/shot.png").string()), ImageError::Io);
  std::filesystem::remove_all(dir);

  Log::StartCapture();
  // 3 x 3 does not match the 8 x 4 screen, so the picture is dropped whole.
  ScreenCapture::SetRenderCallback([](int, int) { return Image(3, 3, {1, 1, 1, 1}); });
  shot = ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_EQ(shot.width(), 8);
  EXPECT_EQ(shot.GetPixel(0, 0), (Color32{0, 0, 0, 255}));
  EXPECT_TRUE(Log::CapturedContains("blank picture"));
  Log::StopCapture();
}

}  // namespace
}  // namespace quorin::engine
