/*
 * Runs the voice wrappers against a simulated engine, and the room tests also against a local room
 * server. The first fixture grants the microphone permission, sets matching credentials and starts
 * the room before a manager is built. SetUpRider then builds managers that point at that room, and
 * PollUntil drives them, because joins and levels arrive only by polling. What a rider says or how
 * loudly is scripted by open id, so each test picks its ids to match. The second fixture covers
 * VoiceToTextManager and needs no room.
 */
#include "services/voice/VoiceManager.h"
#include "services/voice/VoiceToTextManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/storage/Paths.h"
#include "local/servers/LocalVoiceRoom.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// The settings and the local room both take these two values. A differing key makes the room
// refuse the rider.
constexpr const char* kAppId = "100000001";
constexpr const char* kAppKey = "0123456789abcdef0123456789abcdef";

// A mono 8-bit WAV of `seconds` at 100 samples a second.
std::string WriteWav(const std::string& folder, double seconds) {
  // One byte per sample at a rate of 1000 makes a second 1000 bytes long, so 180 seconds give n =
  // 180000 and a play time of 180000 ms.
  uint32_t rate = 1000, n = static_cast<uint32_t>(seconds * rate);
  std::string b = "RIFF";
  // RIFF numbers are little-endian, lowest byte first: 1000 is written as E8 03 00 00.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<char>(v & 0xFF)); b.push_back(static_cast<char>(v >> 8)); };
  // The RIFF size leaves out the first 8 bytes of the file, so the 44 header bytes count as 36.
  u32(36 + n);
  b += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate); u16(1); u16(8);
  b += "data";
  u32(n);
  // Unsigned 8-bit samples have their midpoint at 0x80, so this is silence.
  b.append(n, '\x80');
  std::string path = folder + "/song.wav";
  // The temporary stream is closed at the end of the statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << b;
  return path;
}

class VoiceManagerTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::SimPermissions::Install();
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
    // Has to come before InitVoice, which asks the voice service for its engine.
    engine::SimVoiceEngine::Install();
    engine::AppConfig::Set(VoiceManager::kAppIdSetting, kAppId);
    engine::AppConfig::Set(VoiceManager::kAppKeySetting, kAppKey);
    ASSERT_TRUE(room.Start());
  }
  void TearDown() override {
    room.Stop();
    engine::SimVoiceEngine::Uninstall();
    engine::SimPermissions::Uninstall();
    engine::AppConfig::Unset(VoiceManager::kAppIdSetting);
    engine::AppConfig::Unset(VoiceManager::kAppKeySetting);
    DataDirTest::TearDown();
  }
  // A manager set up against the stand-in room as rider `openId`.
  std::unique_ptr<VoiceManager> SetUpRider(const std::string& openId) {
    auto vm = std::make_unique<VoiceManager>();
    vm->openId = [openId] { return openId; };
    // Set before InitVoice, because SetUp falls back to the network controller's node only when
    // this is empty.
    vm->gvoice_node = room.Address();
    bool done = false;
    vm->InitVoice([&] { done = true; });
    // The callback also runs after a refused Init, so this wait passes in the wrong-key test too.
    // Tests that need a working engine check initSuc themselves.
    EXPECT_TRUE(loop().RunUntil([&] { return done; }, 5.0));
    return vm;
  }
  // Polls every manager until `cond` holds (real sockets: a wall-clock deadline).
  bool PollUntil(std::vector<VoiceManager*> vms, const std::function<bool()>& cond) {
    // Every pass polls all managers before testing the condition, so one rider's action can reach
    // the others while waiting.
    return loop().RunUntil([&] {
      for (auto* v : vms) v->Poll();
      return cond();
    }, 5.0);
  }

  testing::LocalVoiceRoom room{kAppId, kAppKey};
};

TEST_F(VoiceManagerTest, TwoSpeakersHearEachOtherAndAListenerCannotTalk) {
  auto a = SetUpRider("1001"), b = SetUpRider("1002"), c = SetUpRider("1003");
  ASSERT_EQ(a->initSuc, 0);
  EXPECT_TRUE(a->initModeSuc);
  EXPECT_EQ(a->applySuc, 0);
  ASSERT_TRUE(a->JoinRoom("3117", true));
  ASSERT_TRUE(b->JoinRoom("3117", true));
  ASSERT_TRUE(c->JoinRoom("3117", false));
  // JoinRoom returning true only means the request was taken, so the test waits until the room
  // itself counts three members.
  ASSERT_TRUE(PollUntil({a.get(), b.get(), c.get()}, [&] { return room.Members("3117") == 3; }));
  // Joining with isAnchor true shows up as role 1 in the room, and false as role 2.
  EXPECT_EQ(room.RoleOf("3117", "1001"), 1);
  EXPECT_EQ(room.RoleOf("3117", "1003"), 2);
  for (auto* v : {a.get(), b.get(), c.get()}) {
    v->SpeakerOperation(true);
    v->MicOperation(true);
  }
  engine::SimVoiceEngine::ScriptTalking("1001", 70);
  engine::SimVoiceEngine::ScriptTalking("1002", 40);
  engine::SimVoiceEngine::ScriptTalking("1003", 90);  // a listener: nobody hears it
  EXPECT_FLOAT_EQ(a->GetSpeakerLevel(false), 0.7f);  // own microphone
  // The listener hears the louder of the two speakers, 0.7 and not 0.4. Comparing floats with ==
  // works here because 70 / 100 in single precision rounds to the same value as the literal 0.7f.
  ASSERT_TRUE(PollUntil({a.get(), b.get(), c.get()}, [&] {
    return b->GetVoiceLevel() == 0.7f && a->GetVoiceLevel() == 0.4f && c->GetVoiceLevel() == 0.7f;
  }));
  // The listener talks loudest, yet the speakers still hear only each other.
  EXPECT_FLOAT_EQ(a->GetVoiceLevel(), 0.4f);
  EXPECT_FLOAT_EQ(b->GetVoiceLevel(), 0.7f);

  // A speaker who leaves falls silent for the others.
  ASSERT_TRUE(a->QuitRoom(" 3117 "));
  // With the 70 gone, the second speaker has nobody left to hear, and the listener falls back to
  // the remaining 40. The padded id in the call above also shows that QuitRoom trims.
  ASSERT_TRUE(PollUntil({a.get(), b.get(), c.get()}, [&] { return b->GetVoiceLevel() == 0 && c->GetVoiceLevel() == 0.4f; }));
}

TEST_F(VoiceManagerTest, AWrongApplicationKeyIsRefusedAndRoomsStayClosed) {
  // Capturing starts before the key is set, so the log of the setting change is searched for it as
  // well as that of the set-up.
  engine::Log::StartCapture();
  engine::AppConfig::Set(VoiceManager::kAppKeySetting, "ffffffffffffffffffffffffffffffff");
  auto vm = SetUpRider("1001");
  engine::Log::StopCapture();
  EXPECT_NE(vm->initSuc, 0);
  EXPECT_EQ(room.Refused(), 1);
  EXPECT_FALSE(vm->JoinRoom("3117", true));
  EXPECT_FALSE(engine::Log::CapturedContains("ffffffffffffffffffffffffffffffff"));
  EXPECT_TRUE(engine::Log::CapturedContains("key ***"));
}

TEST_F(VoiceManagerTest, JoinGuardsAndTrimmedIds) {
  // This manager never runs InitVoice, so each call takes the branch without an engine.
  VoiceManager fresh;
  EXPECT_FALSE(fresh.JoinRoom("3117", true));  // no engine yet
  EXPECT_FALSE(fresh.QuitRoom("3117"));
  EXPECT_EQ(fresh.GetVoiceLevel(), 0);
  EXPECT_FALSE(fresh.PlayMusic("x.wav"));
  auto vm = SetUpRider("1001");
  for (const char* blank : {"", "  ", "\t"}) EXPECT_FALSE(vm->JoinRoom(blank, true)) << '"' << blank << '"';
  EXPECT_TRUE(vm->JoinRoom("  42 ", false));
  ASSERT_TRUE(PollUntil({vm.get()}, [&] { return room.RoleOf("42", "1001") == 2; }));
  // A second set-up runs the callback on the engine already there.
  auto* engineBefore = vm->sVoiceEngine.get();
  bool again = false;
  vm->InitVoice([&] { again = true; });
  loop().RunUntil([&] { return again; }, 2.0);
  EXPECT_TRUE(again);
  // The same pointer shows that the early return in SetUp was taken and no second engine replaced
  // the first.
  EXPECT_EQ(vm->sVoiceEngine.get(), engineBefore);
}

TEST_F(VoiceManagerTest, MicrophoneAndSpeakerRules) {
  auto vm = SetUpRider("1001");
  auto* sim = dynamic_cast<engine::SimVoiceEngine*>(vm->sVoiceEngine.get());
  ASSERT_NE(sim, nullptr);
  engine::SimVoiceEngine::ScriptTalking("1001", 55);
  vm->SpeakerOperation(true);
  vm->MicOperation(true);
  EXPECT_FLOAT_EQ(vm->GetSpeakerLevel(true), 0.55f);
  vm->MicOperation(false);
  EXPECT_FALSE(sim->MicOn());
  // MicOperation(false) opens the speaker again because _speakerOpen was still true.
  EXPECT_TRUE(sim->SpeakerOn());
  EXPECT_TRUE(vm->SpeakerOpen());
  EXPECT_EQ(vm->GetSpeakerLevel(true), 0);  // closed microphone: 0 whatever the service says
  // The static call reaches this manager through `instance`, and from there its engine.
  VoiceManager::SetSpeakerLevel(80);
  EXPECT_EQ(sim->SpeakerVolume(), 80);
  EXPECT_EQ(VoiceManager::SpeakerLevel(), 80);
}

TEST_F(VoiceManagerTest, BackgroundMusicVolumeTimesAndSeek) {
  auto vm = SetUpRider("1001");
  auto* sim = dynamic_cast<engine::SimVoiceEngine*>(vm->sVoiceEngine.get());
  EXPECT_FALSE(vm->IsMusicPlaying());  // nothing loaded
  EXPECT_FALSE(vm->PlayMusic(engine::Paths::PersistentDataPath() + "/missing.wav"));
  std::string song = WriteWav(engine::Paths::PersistentDataPath(), 180);
  ASSERT_TRUE(vm->PlayMusic(song));
  struct Case { float volume; int sent; } cases[] = {{1.0f, 272}, {0.5f, 136}, {0.0f, 0}};
  for (auto& c : cases) {
    EXPECT_TRUE(vm->SetMusicVolume(c.volume));
    EXPECT_EQ(sim->BGMVolume(), c.sent) << c.volume;
  }
  EXPECT_TRUE(vm->IsMusicPlaying());
  EXPECT_TRUE(vm->PauseMusic());
  // The track is paused first, so the position stands still and can be compared exactly: 0.5 of
  // 180000 is 90000.
  vm->SetMusicProgress(0.5f);
  EXPECT_EQ(sim->GetBGMPlayTime(), 90000);
  vm->SetMusicProgress(1.2f);
  vm->SetMusicProgress(-0.1f);
  // Both out-of-range seeks were ignored. Clamping would have moved the position to 180000 or 0.
  EXPECT_EQ(sim->GetBGMPlayTime(), 90000);
  EXPECT_FLOAT_EQ(vm->GetMusicProgress(), 0.5f);
  vm->SetMusicProgress(0.995f);  // 900 ms left
  EXPECT_FALSE(vm->IsMusicPlaying());
  vm->SetMusicProgress(0.99f);  // 1800 ms left
  EXPECT_TRUE(vm->IsMusicPlaying());
  EXPECT_TRUE(vm->ResumeMusic());
  // From 1800 ms left, 1.5 seconds of play leave about 300 ms, which is under the 1000 ms limit.
  loop().RunFor(1.5);
  EXPECT_FALSE(vm->IsMusicPlaying());
  EXPECT_TRUE(vm->StopMusic());
  EXPECT_FALSE(sim->BGMPlaying());
  // Exactly 1000 ms left is no longer playing.
  std::filesystem::rename(song, song + ".long");
  // WriteWav uses a fixed file name, so the long track was renamed out of the way. The new one
  // lasts 2000 ms, and half of it leaves exactly the limit.
  song = WriteWav(engine::Paths::PersistentDataPath(), 2);
  ASSERT_TRUE(vm->PlayMusic(song));
  ASSERT_TRUE(vm->PauseMusic());
  vm->SetMusicProgress(0.5f);
  EXPECT_EQ(sim->GetBGMPlayTime(), 1000);
  EXPECT_FALSE(vm->IsMusicPlaying());
}

TEST_F(VoiceManagerTest, RecordingSwitchesModesAndHandsOverTheText) {
  auto vm = SetUpRider("1001");
  auto* engine = vm->sVoiceEngine.get();
  std::vector<std::string> texts;
  vm->SetCallback([&](const std::string& t) { texts.push_back(t); });
  engine::SimVoiceEngine::ScriptSpeech("1001", "Great climb");
  vm->StartRecording();
  EXPECT_TRUE(vm->isRecording);
  // Mode 3 is what StartRecording sets for streaming speech to text, and 0 is room voice.
  EXPECT_EQ(engine->Mode(), 3);
  EXPECT_TRUE(std::filesystem::exists(engine::Paths::PersistentDataPath() + "/RecordFile.dat"));
  vm->Poll();
  // Polling during the recording yields no text; it comes with the first poll after the stop.
  EXPECT_TRUE(texts.empty());
  vm->StopRecording();
  engine::Log::StartCapture();
  vm->Poll();
  engine::Log::StopCapture();
  ASSERT_EQ(texts, std::vector<std::string>{"Great climb"});
  // The log keeps how long the recognised text was, never the words.
  EXPECT_TRUE(engine::Log::CapturedContains("text length 11"));
  EXPECT_FALSE(engine::Log::CapturedContains("Great climb"));
  EXPECT_EQ(engine->Mode(), 0);  // the first text after stopping returns to room voice
}

TEST_F(VoiceManagerTest, WithoutTheMessageKeyARecordingLeavesRoomVoiceOn) {
  // Scripted before the set-up, since SetUp asks for the message key only once. Any non-zero
  // result would do.
  engine::SimVoiceEngine::ScriptApplyKeyResult(7);
  auto vm = SetUpRider("1001");
  EXPECT_EQ(vm->applySuc, 7);
  ASSERT_TRUE(vm->JoinRoom("3117", true));  // rooms still work
  vm->StartRecording();
  // StartRecording returned before switching the mode, so the joined room keeps its voice.
  EXPECT_EQ(vm->sVoiceEngine->Mode(), 0);
  auto* sim = dynamic_cast<engine::SimVoiceEngine*>(vm->sVoiceEngine.get());
  EXPECT_FALSE(sim->Recording());
  vm->StopRecording();
  // StartRecording had set the flag even without the key, and StopRecording clears it without
  // calling the engine's stop.
  EXPECT_FALSE(vm->isRecording);
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

class VoiceToTextTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::SimVoiceEngine::Install();
  }
  void TearDown() override {
    engine::SimVoiceEngine::Uninstall();
    DataDirTest::TearDown();
  }
};

TEST_F(VoiceToTextTest, StreamingTextAndTheUploadedFilesText) {
  VoiceToTextManager stt;
  stt.InitVoice();
  ASSERT_EQ(stt.initSuc, 0);
  EXPECT_EQ(stt.sVoiceEngine->Mode(), 3);
  // No open id is given in this test, so the speech is scripted for rider "0".
  engine::SimVoiceEngine::ScriptSpeech("0", "streamed");
  stt.StartRecording();
  stt.StopRecording();
  stt.Poll();
  EXPECT_EQ(stt.GetTextResult(), "streamed");
  EXPECT_EQ(stt.sVoiceEngine->Mode(), 3);  // this wrapper stays in speech to text
  engine::SimVoiceEngine::ScriptSpeech("0", "from the file");
  engine::Log::StartCapture();
  stt.UploadRecordFile();
  // Two polls are needed: this one finishes the upload and fills `id`, and the next one delivers
  // the text. "from the file" has 13 characters, which is the length expected in the log.
  stt.Poll();  // the upload completes and asks for the file's text
  EXPECT_EQ(stt.id, "sim-file-1");
  stt.Poll();
  engine::Log::StopCapture();
  EXPECT_TRUE(engine::Log::CapturedContains("sim-file-1, text length 13"));
  EXPECT_FALSE(engine::Log::CapturedContains("from the file"));
}

}  // namespace
}  // namespace quorin
