// Voice chat end to end over the local voice room server: the keyed greeting, the frame line,
// the jitter buffer, and a phrase from one rider's microphone file into another rider's stream.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/voice/Microphone.h"
#include "engine/voice/OpusVoice.h"
#include "engine/voice/VoiceFrame.h"
#include "engine/voice/VoiceJitter.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalVoiceRoom.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {

const std::string kAppId = "100000001";
const std::string kKey = "5f0c1d2e3a4b59687766554433221100";
constexpr double kPi = 3.14159265358979323846;

class VoiceChatTest : public testing::EngineTest {};

std::unique_ptr<SimVoiceEngine> Rider(const testing::LocalVoiceRoom& room, const std::string& id,
                                      const std::string& key = kKey) {
  auto e = std::make_unique<SimVoiceEngine>();
  e->SetAppInfo(kAppId, key, id);
  e->SetServerInfo(room.Address(), "");
  return e;
}

// Polls `e` until `done` (the server answers over a real socket).
bool PollUntil(SimVoiceEngine& e, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::poll(nullptr, 0, 1);
    e.Poll();
  }
  return true;
}

// A 16-bit stereo WAV at 24 kHz: the microphone file is resampled and mixed down on the way in.
std::string ToneWav(const std::vector<double>& tones, double toneSeconds) {
  const int rate = 24000;
  std::vector<int16_t> s;
  for (double f : tones)
    for (int i = 0; i < static_cast<int>(toneSeconds * rate); ++i) {
      double t = static_cast<double>(i) / rate;
      double env = std::min(1.0, std::min(t, toneSeconds - t) / 0.01);  // no clicks between tones
      auto v = static_cast<int16_t>(std::lround(0.5 * env * std::sin(2 * kPi * f * t) * 32767));
      s.push_back(v);
      s.push_back(v);
    }
  auto u32 = [](std::string& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [](std::string& o, uint16_t v) {
    o.push_back(static_cast<char>(v));
    o.push_back(static_cast<char>(v >> 8));
  };
  std::string o = "RIFF";
  u32(o, static_cast<uint32_t>(36 + s.size() * 2));
  o += "WAVEfmt ";
  u32(o, 16);
  u16(o, 1);
  u16(o, 2);
  u32(o, rate);
  u32(o, rate * 4);
  u16(o, 4);
  u16(o, 16);
  o += "data";
  u32(o, static_cast<uint32_t>(s.size() * 2));
  for (int16_t v : s) u16(o, static_cast<uint16_t>(v));
  return o;
}

// The best normalised correlation of `ref` inside `out` over lags 0..maxLag, and that lag.
std::pair<double, size_t> BestCorrelation(const std::vector<float>& ref, const std::vector<float>& out, size_t maxLag) {
  auto corr = [&](size_t lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < ref.size() && i + lag < out.size(); ++i) {
      xy += static_cast<double>(ref[i]) * out[i + lag];
      xx += static_cast<double>(ref[i]) * ref[i];
      yy += static_cast<double>(out[i + lag]) * out[i + lag];
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
  };
  double best = -1;
  size_t at = 0;
  for (size_t lag = 0; lag <= maxLag; lag += 8)
    if (double c = corr(lag); c > best) best = c, at = lag;
  const size_t from = at >= 8 ? at - 8 : 0;
  for (size_t lag = from; lag <= at + 8 && lag <= maxLag; ++lag)
    if (double c = corr(lag); c > best) best = c, at = lag;
  return {best, at};
}

// A server that never ends its line (before the greeting's answer, or after it) is not kept in
// memory without bound: the greeting fails, or the link is dropped as a lost one.
TEST_F(VoiceChatTest, AServerThatNeverEndsItsLineLosesTheLink) {
  for (bool greeted : {false, true}) {
    SCOPED_TRACE(greeted ? "after the greeting" : "instead of the greeting's answer");
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::thread server([listener, greeted] {
      int c = ::accept(listener, nullptr, nullptr);
      if (c < 0) return;
      auto say = [c](const std::string& t) { return ::send(c, t.data(), t.size(), MSG_NOSIGNAL); };
      say("CHALLENGE 0123456789abcdef\n");
      char buf[512];
      ::recv(c, buf, sizeof buf, 0);  // the HELLO
      if (greeted) say("HELLO 0\n");
      std::string flood(1 << 20, 'x');
      say(flood);
      ::recv(c, buf, sizeof buf, 0);  // until the engine closes the link
      ::close(c);
    });
    SimVoiceEngine e;
    e.SetAppInfo(kAppId, kKey, "1001");
    e.SetServerInfo("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "");
    bool lost = false;
    e.onEvent = [&](const std::string& what, const std::string&) { lost |= what == "Disconnected"; };
    if (!greeted) {
      EXPECT_EQ(e.Init(), SimVoiceEngine::kErrNoServer);
    } else {
      ASSERT_EQ(e.Init(), VoiceEngine::kSuccess);
      EXPECT_TRUE(PollUntil(e, [&] { return lost; }));
    }
    server.join();
    ::close(listener);
  }
}

// A server that makes up more talkers than any room holds is not followed: the engine hears
// the first kMaxMembers (their voices and levels), drops the voice of the rest with one log
// line, keeps playing those it hears, and takes a new talker once one of them has gone.
TEST_F(VoiceChatTest, TheMembersHeardAreBoundedAgainstAServerThatMakesThemUp) {
  const size_t limit = SimVoiceEngine::kMaxMembers;
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  VoiceEncoder enc;
  ASSERT_TRUE(enc.Ok());
  std::vector<float> tone(kVoiceFrameSamples);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 400 * i / kVoiceRate));
  const std::vector<uint8_t> payload = enc.Encode(tone.data());
  auto frameLine = [&](const std::string& from, uint32_t seq) {
    VoiceFrame f;
    f.from = from;
    f.sequence = seq;
    f.timestamp = seq * kVoiceFrameSamples;
    f.payload = payload;
    return FormatVoiceFrame(f) + "\n";
  };
  std::string flood = "JOINED r1 0\n";
  for (size_t m = 0; m < limit + 40; ++m) {
    flood += "PLAY m" + std::to_string(m) + " 50\n";
    for (uint32_t seq = 0; seq < 3; ++seq) flood += frameLine("m" + std::to_string(m), seq);
  }
  std::string later = "GONE m0\n" + frameLine("late", 0) + frameLine("late", 1) + frameLine("late", 2);
  int client = -1;
  std::thread server([&] {
    client = ::accept(listener, nullptr, nullptr);
    if (client < 0) return;
    auto say = [](int c, const std::string& t) { return ::send(c, t.data(), t.size(), MSG_NOSIGNAL); };
    say(client, "CHALLENGE 0123456789abcdef\n");
    char buf[512];
    ::recv(client, buf, sizeof buf, 0);  // the HELLO
    say(client, "HELLO 0\n");
    ::recv(client, buf, sizeof buf, 0);  // the JOIN
    say(client, flood);
  });
  std::vector<std::string> notified;
  VoiceStreams::SetListener([&](const std::string& who, std::shared_ptr<VoiceStream> s) {
    if (s) notified.push_back(who);
  });
  Log::StartCapture();
  {
    SimVoiceEngine e;
    e.SetAppInfo(kAppId, kKey, "1001");
    e.SetServerInfo("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "");
    ASSERT_EQ(e.Init(), VoiceEngine::kSuccess);
    ASSERT_EQ(e.JoinNationalRoom("r1", VoiceEngine::kRoleAnchor, 1000), 0);
    e.OpenSpeaker();
    ASSERT_TRUE(PollUntil(e, [&] { return e.FramesReceived() >= 3 * limit; }));
    server.join();
    ::poll(nullptr, 0, 50);  // whatever else the server sent has arrived
    e.Poll();
    EXPECT_EQ(e.FramesReceived(), 3 * limit);
    EXPECT_EQ(notified.size(), limit);
    EXPECT_NE(e.Heard("m0"), nullptr);
    EXPECT_NE(e.Heard("m" + std::to_string(limit - 1)), nullptr);
    EXPECT_EQ(e.Heard("m" + std::to_string(limit)), nullptr);
    EXPECT_EQ(e.GetSpeakerLevel(), 50);
    size_t lines = 0;
    for (const auto& l : Log::Captured()) lines += l.find("members talk") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    // Those heard still play.
    std::vector<float> pcm(kVoiceFrameSamples);
    auto m1 = e.Heard("m1");
    ASSERT_NE(m1, nullptr);
    m1->Pull(pcm.data(), pcm.size());
    EXPECT_GT(VoiceLevel(pcm.data(), pcm.size()), 10);
    // One goes: a new talker takes its place.
    ::send(client, later.data(), later.size(), MSG_NOSIGNAL);
    ASSERT_TRUE(PollUntil(e, [&] { return e.Heard("late") != nullptr; }));
    EXPECT_EQ(e.Heard("m0"), nullptr);
  }
  VoiceStreams::SetListener(nullptr);
  Log::StopCapture();
  ::close(client);
  ::close(listener);
}

TEST_F(VoiceChatTest, GreetingProvesTheKeyWithoutSendingIt) {
  struct Case {
    const char* name;
    std::string key;
    int code;
  } cases[] = {
      {"right key", kKey, VoiceEngine::kSuccess},
      {"wrong key", "00000000000000000000000000000000", SimVoiceEngine::kErrRefused},
      {"key off by one digit", kKey.substr(0, 31) + "1", SimVoiceEngine::kErrRefused},
  };
  int refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LocalVoiceRoom room(kAppId, kKey);
    ASSERT_TRUE(room.Start());
    auto e = Rider(room, "1001", c.key);
    EXPECT_EQ(e->Init(), c.code);
    if (c.code == VoiceEngine::kSuccess) {
      ASSERT_EQ(e->JoinNationalRoom("r1", VoiceEngine::kRoleAnchor, 1000), 0);
      EXPECT_TRUE(PollUntil(*e, [&] { return e->Rooms().count("r1") == 1; }));
    } else {
      // A refused engine is not let in.
      EXPECT_EQ(e->JoinNationalRoom("r1", VoiceEngine::kRoleAnchor, 1000), SimVoiceEngine::kErrNotInit);
      ++refused;
    }
    EXPECT_EQ(room.Refused(), c.code == VoiceEngine::kSuccess ? 0 : 1);
    std::string wire = room.Wire();
    EXPECT_NE(wire.find("CHALLENGE "), std::string::npos);
    EXPECT_NE(wire.find("HELLO " + kAppId + " 1001 "), std::string::npos);
    // Neither the key nor its digits in any case or as raw bytes cross the link.
    std::string upper = c.key, raw;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i + 1 < c.key.size(); i += 2) raw.push_back(static_cast<char>(std::stoi(c.key.substr(i, 2), nullptr, 16)));
    EXPECT_EQ(wire.find(c.key), std::string::npos);
    EXPECT_EQ(wire.find(upper), std::string::npos);
    EXPECT_EQ(wire.find(raw), std::string::npos);
  }
  EXPECT_EQ(refused, 2);
}

TEST_F(VoiceChatTest, FrameLineRoundTripsAndRefusesMalformedLines) {
  VoiceFrame f;
  f.from = "1001";
  f.sequence = 4294967295u;
  f.timestamp = 960;
  f.payload = {0x00, 0x7f, 0xff, 0x10};
  VoiceFrame back;
  std::string error;
  ASSERT_TRUE(ParseVoiceFrame(FormatVoiceFrame(f), &back, &error)) << error;
  EXPECT_EQ(back.from, "1001");
  EXPECT_EQ(back.sequence, f.sequence);
  EXPECT_EQ(back.timestamp, 960u);
  EXPECT_EQ(back.payload, f.payload);
  const std::string big(2 * (VoiceFrame::kMaxPayload + 1), 'a');
  for (const std::string& bad : std::vector<std::string>{"", "FRAME", "FRAME 1001", "FRAME 1001 1 2", "FRAME 1001 1 2 ", "FRAME 1001 x 2 00",
                          "FRAME 1001 1 -2 00", "FRAME 1001 99999999999 2 00", "FRAME 1001 1 2 0",
                          "FRAME 1001 1 2 zz", "FRAME 1001 1 2 00 extra", "FRAME  1 2 00", "PLAY 1001 1 2 00",
                          "FRAME 1001 1 2 " + big, "FRAME " + std::string(65, '9') + " 1 2 00",
                          std::string("FRAME 10\x01" "1 1 2 00")}) {
    SCOPED_TRACE(bad);
    VoiceFrame out;
    out.from = "kept";
    error.clear();
    EXPECT_FALSE(ParseVoiceFrame(bad, &out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.from, "kept");  // nothing half-read
  }
}

TEST_F(VoiceChatTest, JitterBufferReordersDropsLateAndConcealsLoss) {
  VoiceEncoder enc;
  ASSERT_TRUE(enc.Ok());
  std::vector<VoiceFrame> frames;
  float pcm[kVoiceFrameSamples];
  for (uint32_t seq = 0; seq < 10; ++seq) {
    for (int i = 0; i < kVoiceFrameSamples; ++i)
      pcm[i] = static_cast<float>(0.4 * std::sin(2 * kPi * 440 * (seq * kVoiceFrameSamples + i) / kVoiceRate));
    VoiceFrame f;
    f.from = "1002";
    f.sequence = 4294967290u + seq;  // across the wrap of the counter
    f.payload = enc.Encode(pcm);
    ASSERT_FALSE(f.payload.empty());
    frames.push_back(f);
  }
  VoiceJitterBuffer jitter;
  float out[kVoiceFrameSamples];
  // Arrival: 1 before 0, 3 lost, 2 twice, then 4..; 1 again after its turn is late.
  for (int i : {1, 0, 2, 2}) jitter.Push(frames[i]);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(jitter.Next(out));  // 0, 1, 2
  EXPECT_EQ(jitter.Push(frames[1]), VoiceJitterBuffer::Pushed::Late);
  jitter.Push(frames[4]);
  EXPECT_TRUE(jitter.Next(out));  // 3 is concealed
  EXPECT_GT(VoiceLevel(out, kVoiceFrameSamples), 0);
  EXPECT_TRUE(jitter.Next(out));  // 4
  EXPECT_EQ(jitter.Decoded(), 4);
  EXPECT_EQ(jitter.Concealed(), 1);
  EXPECT_EQ(jitter.Late(), 1);
  // Garbage where a packet should be decodes to silence, not a crash.
  VoiceFrame junk = frames[5];
  junk.payload = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  jitter.Push(junk);
  jitter.Next(out);
  // The talker stops: a short concealed tail, then silence until it starts again.
  for (int n = 0; n < 3; ++n) jitter.Next(out);
  EXPECT_FALSE(jitter.Next(out));
  EXPECT_EQ(VoiceLevel(out, kVoiceFrameSamples), 0);
  EXPECT_FALSE(jitter.Playing());
  // A restart far ahead after silence plays from its own first frame.
  VoiceFrame again = frames[6];
  again.sequence += 1000;
  VoiceFrame again2 = frames[7];
  again2.sequence += 1000;
  jitter.Push(again2);
  jitter.Push(again);
  EXPECT_TRUE(jitter.Next(out));
  EXPECT_EQ(jitter.Concealed(), 4);
}

TEST_F(VoiceChatTest, PhraseFromOneRidersMicrophoneFileReachesTheOtherRider) {
  testing::TempDataDir dir;
  const std::string wav = dir.Path() + "/phrase.wav";
  {
    std::string bytes = ToneWav({330, 520, 790, 440, 610}, 0.2);
    std::ofstream(wav, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<float> ref;
  {
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ReadWavMono48k(bytes, &ref, nullptr));
    ASSERT_NEAR(ref.size(), 48000u, 2);
  }
  testing::LocalVoiceRoom room(kAppId, kKey);
  ASSERT_TRUE(room.Start());
  auto a = Rider(room, "1001");
  auto b = Rider(room, "1002");
  ASSERT_EQ(a->Init(), 0);
  ASSERT_EQ(b->Init(), 0);
  std::shared_ptr<VoiceStream> announced;
  VoiceStreams::SetListener([&](const std::string& who, std::shared_ptr<VoiceStream> s) {
    if (who == "1001") announced = s;
  });
  for (auto* e : {a.get(), b.get()}) {
    ASSERT_EQ(e->JoinNationalRoom("r1", VoiceEngine::kRoleAnchor, 1000), 0);
    ASSERT_TRUE(PollUntil(*e, [&] { return e->Rooms().count("r1") == 1; }));
  }
  b->OpenSpeaker();
  std::string error;
  auto mic = Microphone::FromWav(wav, &error);
  ASSERT_TRUE(mic) << error;
  a->SetMicrophone(std::move(mic));
  a->OpenMic();

  // Every 20 ms of the loop: A sends a frame, B reads what came and plays 20 ms of it.
  std::vector<float> heard;
  int aLevel = 0, bLevel = 0;
  auto step = [&](int frames) {
    for (int n = 0; n < frames; ++n) {
      MainLoop::Get().RunFrame(0.02);
      a->Poll();
      ASSERT_TRUE(PollUntil(*b, [&] { return b->FramesReceived() >= a->FramesSent(); }));
      std::vector<float> chunk(kVoiceFrameSamples, 0.0f);
      if (auto s = b->Heard("1001")) s->Pull(chunk.data(), chunk.size());
      heard.insert(heard.end(), chunk.begin(), chunk.end());
      aLevel = std::max(aLevel, a->GetMicLevel(false));
      bLevel = std::max(bLevel, b->GetSpeakerLevel());
    }
  };
  step(70);  // the 1 s phrase and 400 ms more
  ASSERT_GE(a->FramesSent(), 70u);
  EXPECT_EQ(room.FramesRelayed(), static_cast<int>(a->FramesSent()));
  EXPECT_EQ(announced, b->Heard("1001"));
  auto [corr, lag] = BestCorrelation(ref, heard, 14400);
  EXPECT_GE(corr, 0.8) << "at a lag of " << lag << " samples";
  if (getenv("VOICE_VERBOSE")) printf("correlation %.3f at %.1f ms\n", corr, lag / 48.0);
  EXPECT_LT(lag, 14400u);  // under 300 ms added
  EXPECT_GT(aLevel, 50);  // the talking levels follow the signal
  EXPECT_GT(bLevel, 50);
  EXPECT_EQ(b->FramesReceived(), a->FramesSent());  // nothing of B's own came back

  // A mutes: nothing more is sent and B hears silence once the buffer ran out.
  // (The file is silent past its end too, so the phrase starts over for this part.)
  a->SetMicrophone(Microphone::FromSamples(std::vector<float>(ref)));
  a->OpenMic();
  step(10);
  a->CloseMic();
  const uint32_t sent = a->FramesSent();
  heard.clear();
  step(20);
  EXPECT_EQ(a->FramesSent(), sent);
  EXPECT_EQ(a->GetMicLevel(false), 0);
  std::vector<float> tail(heard.end() - 10 * kVoiceFrameSamples, heard.end());
  EXPECT_EQ(VoiceLevel(tail.data(), tail.size()), 0);
  // The talking level A reported last (silent) reaches B over the link too.
  EXPECT_TRUE(PollUntil(*b, [&] { return b->GetSpeakerLevel() == 0; }));

  // B's speaker off: A talks, B's stream stays silent.
  a->OpenMic();
  b->CloseSpeaker();
  heard.clear();
  step(10);
  EXPECT_GT(a->FramesSent(), sent);
  EXPECT_EQ(VoiceLevel(heard.data(), heard.size()), 0);

  // A leaves: B's stream goes away.
  ASSERT_EQ(a->QuitRoom("r1", 1000), 0);
  EXPECT_TRUE(PollUntil(*b, [&] { return b->Heard("1001") == nullptr; }));
  EXPECT_EQ(announced, nullptr);
  VoiceStreams::SetListener(nullptr);
}

TEST_F(VoiceChatTest, RecordingTakesTheMicrophoneIntoItsFile) {
  testing::TempDataDir dir;
  SimVoiceEngine e;
  e.SetAppInfo(kAppId, kKey, "1001");
  ASSERT_EQ(e.Init(), 0);  // offline: speech to text still works
  ASSERT_EQ(e.SetMode(VoiceEngine::kModeStreamSpeechToText), 0);
  std::vector<float> tone(kVoiceRate / 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.3 * std::sin(2 * kPi * 300 * i / kVoiceRate));
  e.SetMicrophone(Microphone::FromSamples(tone));
  const std::string path = dir.Path() + "/speech.wav";
  ASSERT_EQ(e.StartRecording(path), 0);
  for (int n = 0; n < 25; ++n) {
    MainLoop::Get().RunFrame(0.02);
    e.Poll();
  }
  ASSERT_EQ(e.StopRecording(), 0);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> got;
  ASSERT_TRUE(ReadWavMono48k(bytes, &got, nullptr));
  ASSERT_EQ(got.size(), 25u * kVoiceFrameSamples);
  EXPECT_NEAR(got[100], tone[100], 1e-3);
  EXPECT_GT(VoiceLevel(got.data(), got.size()), 50);
}

}  // namespace
}  // namespace quorin::engine
