// The video decoder and the player over it: a generated H.264 file (one colour a second) is
// decoded at asked times forward and backward, scaled to the player's picture; the player fills
// its target texture from an unregistered file address; an unreadable file is an error.
#include "engine/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "engine/media/VideoPlayer.h"
#include "local/servers/ColourVideo.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {
using quorin::testing::ColourVideo;

const Color32 kRed{230, 20, 20, 255}, kGreen{20, 200, 40, 255}, kBlue{20, 40, 220, 255};

class VideoDecoderTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    path = ColourVideo::Make(dir.Path(), "coach.mp4", {kRed, kGreen, kBlue});
    ASSERT_FALSE(path.empty());
  }
  void TearDown() override {
    VideoLibrary::Clear();
    EngineTest::TearDown();
  }
  quorin::testing::TempDataDir dir;
  std::string path;
};

TEST_F(VideoDecoderTest, FramesAtAskedTimesShowThatSecondsColourForwardAndBack) {
  std::string error;
  auto dec = VideoDecoder::Open(path, &error);
  ASSERT_NE(dec, nullptr) << error;
  EXPECT_EQ(dec->media().width, 320);
  EXPECT_EQ(dec->media().height, 180);
  EXPECT_NEAR(dec->media().length, 3.0, 0.05);
  EXPECT_NEAR(dec->media().frameRate, 30.0, 0.01);
  EXPECT_EQ(dec->media().audioTrackCount, 0);
  Image out(720, 405);  // the player's picture size: the frame is scaled into it
  struct Case {
    double t;
    Color32 want;
  };
  for (Case c : {Case{0.0, kRed}, Case{0.5, kRed}, Case{1.2, kGreen}, Case{2.9, kBlue}, Case{0.3, kRed},
                 Case{2.1, kBlue}, Case{1.0, kGreen}}) {
    SCOPED_TRACE(c.t);
    ASSERT_TRUE(dec->FrameAt(c.t, out)) << dec->error();
    EXPECT_TRUE(ColourVideo::Near(out.GetPixel(360, 200), c.want));
    EXPECT_TRUE(ColourVideo::Near(out.GetPixel(5, 400), c.want));
  }
  // Past the end the last frame stays.
  ASSERT_TRUE(dec->FrameAt(10, out));
  EXPECT_TRUE(ColourVideo::Near(out.GetPixel(10, 10), kBlue));
}

TEST_F(VideoDecoderTest, UnreadableFilesAndAddressesAreErrors) {
  std::string junk = dir.Path() + "/junk.mp4";
  std::ofstream(junk) << "not a video at all";
  std::string truncated = dir.Path() + "/cut.mp4";
  {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 200);
  }
  for (const std::string& a : {junk, truncated, dir.Path() + "/missing.mp4"}) {
    SCOPED_TRACE(a);
    std::string error;
    EXPECT_EQ(VideoDecoder::Open(a, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(VideoDecoder::Decodable(dir.Path() + "/missing.mp4"));
  EXPECT_TRUE(VideoDecoder::Decodable("http://127.0.0.1:1/v.mp4"));
}

TEST_F(VideoDecoderTest, ThePlayerDecodesAFileAddressIntoItsTargetTexture) {
  auto go = GameObject::Create("Video");
  auto* vp = go->AddComponent<VideoPlayer>();
  vp->targetTexture = std::make_shared<Texture2D>(720, 405);
  std::vector<std::string> errors;
  vp->errorReceived = [&](VideoPlayer&, const std::string& m) { errors.push_back(m); };
  vp->SetUrl(path);
  vp->Play();
  loop().RunFor(0.6);  // prepared after 0.2 s, then about 0.4 s of play
  ASSERT_TRUE(vp->isPlaying());
  EXPECT_TRUE(vp->hasPicture());
  EXPECT_NEAR(vp->length(), 3.0, 0.05);
  EXPECT_TRUE(ColourVideo::Near(vp->targetTexture->image().GetPixel(100, 100), kRed));
  loop().RunFor(1.0);
  EXPECT_TRUE(ColourVideo::Near(vp->targetTexture->image().GetPixel(100, 100), kGreen));
  vp->SetTime(2.5);  // a seek lands on the third second
  loop().RunFor(0.1);
  EXPECT_TRUE(ColourVideo::Near(vp->targetTexture->image().GetPixel(100, 100), kBlue));
  EXPECT_TRUE(errors.empty());

  // A missing file is the player's error, reported at the next update.
  vp->SetUrl(dir.Path() + "/missing.mp4");
  vp->Play();
  loop().RunFrames(2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(vp->isPlaying());
}

}  // namespace
}  // namespace quorin::engine
