// The rider's own music player over the voice service's background music (the simulated
// service plays each ".ogg" file for the length FFmpeg reads): the play list, playing on at a
// track's end, pause and resume, the volume steps and the commitment.
#include "workouts/musicplayer/MusicPlayerUI.h"
#include "workouts/musicplayer/MusicPlayerIcon.h"
#include "foundation/UtilColor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Log.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "services/voice/VoiceManager.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

fs::path Fixture() {
  // The test runner names the source folder; else this file's own place in it.
  const char* src = std::getenv("QUORIN_SOURCE_DIR");
  const fs::path rel = "testing/fixtures/music/tone2s.ogg";  // 2.0 s
  if (src) return fs::path(src) / rel;
  for (fs::path at = fs::current_path(); !at.empty() && at != at.parent_path(); at = at.parent_path())
    if (fs::exists(at / rel)) return at / rel;
  return rel;
}

class MusicPlayerTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    engine::SimPermissions::Install();
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
    engine::SimVoiceEngine::Install();
    voice = std::make_unique<VoiceManager>();
    voice->openId = [] { return std::string("1001"); };
    bool done = false;
    voice->InitVoice([&] { done = true; });
    ASSERT_TRUE(loop().RunUntil([&] { return done; }, 5.0));
    folder = fs::path(engine::Paths::PersistentDataPath()) / "songs";
    fs::create_directories(folder);
    ASSERT_TRUE(fs::exists(Fixture())) << Fixture();
    for (const char* name : {"a.ogg", "track.01.ogg"}) fs::copy_file(Fixture(), folder / name);
    fs::copy_file(Fixture(), folder / "b.OGG");
    std::ofstream(folder / "c.mp3") << "mp3";
    root = engine::GameObject::Create("Display");
    ui = MusicPlayerUI::Create(root.get(), &hub);
  }
  void TearDown() override {
    root.reset();
    voice.reset();
    MusicPlayerUI::pickFile = nullptr;
    engine::SimVoiceEngine::Uninstall();
    engine::SimPermissions::Uninstall();
    DataDirTest::TearDown();
  }
  void Show(bool agreed, bool withFolder) {
    auto& store = engine::KeyValueStore::Get();
    store.SetInt("agreeMusicProtocol", agreed ? 1 : 0);
    if (withFolder) store.SetString("musicPlayerPath", folder.string());
    ui->gameObject()->SetActive(true);
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (int i = 0; i < static_cast<int>(ui->musicFiles.size()); ++i) names.insert(ui->GetMusicName(i));
    return names;
  }
  MessageHub hub;
  std::unique_ptr<VoiceManager> voice;
  fs::path folder;
  std::shared_ptr<engine::GameObject> root;
  MusicPlayerUI* ui = nullptr;
};

TEST_F(MusicPlayerTest, ListsOnlyOggFilesAndPlaysOnAtEachTracksEnd) {
  Show(true, true);
  EXPECT_EQ(Names(), (std::set<std::string>{"a", "track"}));  // not b.OGG, not c.mp3
  ASSERT_EQ(ui->Rows().size(), 2u);
  EXPECT_FLOAT_EQ(ui->volumeSlider->value(), 0.5f);  // no stored volume yet
  const std::string first = ui->GetMusicName(0), second = ui->GetMusicName(1);
  ui->playMusicBtn->onClick.Invoke();
  EXPECT_EQ(ui->musicPlayerState, MusicPlayerState::Play);
  EXPECT_EQ(ui->titleText->text, first);
  EXPECT_TRUE(ui->pauseMusicBtn->gameObject()->activeSelf());
  EXPECT_TRUE(voice->IsMusicPlaying());
  // The service counts a 2 s track as ended in its last second: the once-a-second check moves
  // on at 1 s.
  loop().RunFor(0.8);
  EXPECT_EQ(ui->CurMusicIndex(), 0);
  loop().RunFor(0.4);
  EXPECT_EQ(ui->CurMusicIndex(), 1);
  EXPECT_EQ(ui->titleText->text, second);
  EXPECT_EQ(ui->musicPlayerState, MusicPlayerState::Play);
  // The last track's end goes round to the first (at the check of 2 s or, on the frame's edge, 3 s).
  loop().RunFor(2.0);
  EXPECT_EQ(ui->CurMusicIndex(), 0);
}

TEST_F(MusicPlayerTest, PauseThenNextStartsTheNextFileAndPauseThenPlayResumes) {
  Show(true, true);
  ui->playMusicBtn->onClick.Invoke();
  ui->pauseMusicBtn->onClick.Invoke();
  EXPECT_EQ(ui->musicPlayerState, MusicPlayerState::Pause);
  EXPECT_TRUE(ui->playMusicBtn->gameObject()->activeSelf());
  ui->playMusicBtn->onClick.Invoke();  // resumes the same file
  EXPECT_EQ(ui->CurMusicIndex(), 0);
  EXPECT_EQ(ui->musicPlayerState, MusicPlayerState::Play);
  ui->pauseMusicBtn->onClick.Invoke();
  ui->nextMusicBtn->onClick.Invoke();
  EXPECT_EQ(ui->CurMusicIndex(), 1);
  EXPECT_EQ(ui->titleText->text, ui->GetMusicName(1));
  ui->preMusicBtn->onClick.Invoke();
  ui->preMusicBtn->onClick.Invoke();  // before the first: the last
  EXPECT_EQ(ui->CurMusicIndex(), 1);
}

TEST_F(MusicPlayerTest, VolumeStepsStopAtTheEndsAndAreStored) {
  engine::KeyValueStore::Get().SetFloat("musicPlayerVolume", 0.95f);
  Show(true, true);
  ui->bigVolumeBtn->onClick.Invoke();
  EXPECT_FLOAT_EQ(ui->volumeSlider->value(), 1.0f);
  ui->bigVolumeBtn->onClick.Invoke();
  EXPECT_FLOAT_EQ(ui->volumeSlider->value(), 1.0f);
  ui->smallVolumeBtn->onClick.Invoke();
  EXPECT_NEAR(engine::KeyValueStore::Get().GetFloat("musicPlayerVolume", 0), 0.9f, 1e-5);
}

TEST_F(MusicPlayerTest, WithoutAFolderTheControlsAreOffAndAPickedFileStoresItsFolder) {
  Show(false, false);
  EXPECT_EQ(ui->titleText->text, "未选择音乐");
  EXPECT_FALSE(ui->playMusicBtn->IsInteractable());
  ui->playMusicBtn->onClick.Invoke();  // nothing to play, nothing divides by zero
  EXPECT_EQ(ui->musicPlayerState, MusicPlayerState::Stop);
  std::string picked = (folder / "a.ogg").string();
  MusicPlayerUI::pickFile = [&](std::function<void(const std::string&)> done) { done(picked); };
  // Not agreed yet: the folder is chosen once the commitment is agreed.
  ui->setMusicPathBtn->onClick.Invoke();
  EXPECT_TRUE(engine::KeyValueStore::Get().GetString("musicPlayerPath", "").empty());
  ui->protocolToggle->SetIsOn(true);
  loop().RunFrames(2);
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("musicPlayerPath", ""), folder.string());
  EXPECT_EQ(ui->musicFiles.size(), 2u);
  EXPECT_TRUE(ui->playMusicBtn->IsInteractable());
}

TEST_F(MusicPlayerTest, WithdrawingTheCommitmentPausesAndForgetsTheFolder) {
  Show(true, true);
  ui->playMusicBtn->onClick.Invoke();
  ui->protocolToggle->SetIsOn(false);
  EXPECT_EQ(ui->musicPlayerState, MusicPlayerState::Pause);
  EXPECT_TRUE(ui->musicFiles.empty());
  EXPECT_TRUE(ui->Rows().empty());
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt("agreeMusicProtocol", 1), 0);
  EXPECT_EQ(ui->titleText->text, "未选择音乐");
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

TEST_F(MusicPlayerTest, TheMusicButtonOpensAndClosesThePlayerAndItsIconFollowsThePlayer) {
  Show(true, true);
  ui->gameObject()->SetActive(false);
  auto panel = engine::GameObject::Create("Nearby", root.get());
  auto* icon = MusicPlayerIcon::Attach(panel.get(), [this] { return ui->gameObject(); });
  const engine::Color lit = Util::GetColorFromString("#C0FF35"), white = Util::GetColorFromString("#FFFFFF");
  EXPECT_EQ(icon->musicIcon->color, white);
  icon->musicBtn->Click();
  EXPECT_TRUE(ui->gameObject()->activeSelf());
  EXPECT_EQ(icon->musicIcon->color, lit);
  EXPECT_EQ(Names(), (std::set<std::string>{"a", "track"}));  // the list of the opened player
  icon->musicBtn->Click();
  EXPECT_FALSE(ui->gameObject()->activeSelf());
  EXPECT_EQ(icon->musicIcon->color, white);
  // Opened, then closed by other means: the icon turns white at the next frame.
  icon->musicBtn->Click();
  ui->gameObject()->SetActive(false);
  loop().RunFrames(1);
  EXPECT_EQ(icon->musicIcon->color, white);
  // No player on this display: the button does nothing.
  icon->player = [] { return static_cast<engine::GameObject*>(nullptr); };
  icon->musicBtn->Click();
  loop().RunFrames(1);
  EXPECT_EQ(icon->musicIcon->color, white);
}

}  // namespace
}  // namespace quorin
