#include "engine/media/AudioClip.h"

#include <gtest/gtest.h>

namespace quorin::engine {
namespace {

void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A PCM WAV of `seconds` at `rate` Hz, 16-bit, `channels` channels, with an extra chunk first
// unless `plain`.
std::string Wav(double seconds, uint32_t rate, uint16_t channels, bool plain = false) {
  uint32_t byteRate = rate * channels * 2;
  uint32_t dataSize = static_cast<uint32_t>(seconds * byteRate);
  std::string s = "RIFF";
  Put(s, (plain ? 4 : 4 + 8 + 3 + 1) + 8 + 16 + 8 + dataSize, 4);
  s += "WAVE";
  if (!plain) {
    s += "LIST";
    Put(s, 3, 4);
    s += std::string("abc") + '\0';  // odd size: padded
  }
  s += "fmt ";
  Put(s, 16, 4);
  Put(s, 1, 2);
  Put(s, channels, 2);
  Put(s, rate, 4);
  Put(s, byteRate, 4);
  Put(s, channels * 2, 2);
  Put(s, 16, 2);
  s += "data";
  Put(s, dataSize, 4);
  s += std::string(dataSize, '\0');
  return s;
}

// `frames` MPEG-1 Layer III frames at 128 kbit/s, 44.1 kHz, stereo, after an ID3v2 tag.
std::string Mp3(int frames) {
  std::string s = "ID3";
  s += std::string("\x04\x00\x00", 3);
  s += std::string("\x00\x00\x00\x0A", 4);  // 10 bytes of tag body
  s += std::string(10, 'T');
  for (int i = 0; i < frames; ++i) {
    s += std::string("\xFF\xFB\x90\x00", 4);
    s += std::string(417 - 4, '\x11');
  }
  return s;
}

TEST(AudioClipTest, ReadsLengthAndFormatOfWavAndMp3) {
  std::string error;
  auto wav = AudioClip::FromBytes(Wav(1.5, 22050, 1), "beep", &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->name, "beep");
  EXPECT_NEAR(wav->length, 1.5, 1e-6);
  EXPECT_EQ(wav->frequency, 22050);
  EXPECT_EQ(wav->channels, 1);

  auto mp3 = AudioClip::FromBytes(Mp3(100), "tip", &error);
  ASSERT_TRUE(mp3) << error;
  EXPECT_NEAR(mp3->length, 100 * 1152 / 44100.0, 1e-9);
  EXPECT_EQ(mp3->frequency, 44100);
  EXPECT_EQ(mp3->channels, 2);

  // A file cut short is as long as what it holds.
  std::string cut = Wav(2.0, 8000, 1);
  cut.resize(cut.size() - 8000);
  auto shorter = AudioClip::FromBytes(cut, "cut");
  ASSERT_TRUE(shorter);
  EXPECT_NEAR(shorter->length, 1.5, 1e-6);
}

TEST(AudioClipTest, RefusesWhatIsNotAudio) {
  std::string noData = Wav(1, 8000, 1).substr(0, 12 + 12 + 24);
  std::string zeroRate = Wav(1, 8000, 1);
  zeroRate[12 + 12 + 8 + 8] = 0;  // byte rate low byte ...
  zeroRate[12 + 12 + 8 + 9] = 0;
  zeroRate[12 + 12 + 8 + 10] = 0;
  zeroRate[12 + 12 + 8 + 11] = 0;
  std::string hugeTag = Mp3(3);
  hugeTag[6] = 0x7F;  // tag size far past the end
  struct {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"empty", ""},
      {"text", "hello"},
      {"wav without data", noData},
      {"wav with zero byte rate", zeroRate},
      {"mp3 tag past the end", hugeTag},
      {"sync bytes only", std::string("\xFF\xFB\x90\x00", 4) + "xx"},
  };
  for (auto& c : bad) {
    std::string error;
    EXPECT_EQ(AudioClip::FromBytes(c.bytes, "x", &error), nullptr) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The header's rate is read as it stands; samples at a rate no real audio has stay unplayed
// (resampling from them would take gigabytes), the clip silent.
TEST(AudioClipTest, ARateOutsideRealAudioLeavesTheClipSilent) {
  struct {
    uint32_t rate;
    bool plays;
  } cases[] = {{8000, true}, {192000, true}, {500, false}, {1000000, false}, {2000000000, false}};
  for (auto& c : cases) {
    auto clip = AudioClip::FromBytes(Wav(20000.0 / (c.rate * 2.0), c.rate, 1, true), "rate");
    ASSERT_TRUE(clip) << c.rate;
    EXPECT_EQ(clip->frequency, static_cast<int>(c.rate));
    EXPECT_EQ(clip->pcm != nullptr, c.plays) << c.rate;
  }
}

}  // namespace
}  // namespace quorin::engine
