// A music class entered end to end on the local services: the rider follows a music class link
// from the home scene, the class and its steps are fetched, its tracks and tip are downloaded
// into the music folder, the room is entered on the class's own roads and the ride starts on
// them, its tracks switching at the step ends; a second entry fetches no file again.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/AppRide.h"
#include "app/LocalMusic.h"
#include "app/LocalServices.h"
#include "app/RideScript.h"
#include "engine/Log.h"
#include "engine/storage/Paths.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"
#include "workouts/music/MusicDownloadingUI.h"
#include "ride/hud/GameUIControl.h"
#include "workouts/music/MusicTrainingResultItem.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/music/ScoreManager.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;
using F = LocalMusicFixture;

class MusicClassTest : public testing::DataDirTest {};

size_t FileRequests(LocalServices& services) {
  size_t n = 0;
  for (const char* t : F::kTracks) n += services.Http().RequestsTo(std::string(F::kFilePrefix) + t).size();
  return n + services.Http().RequestsTo(std::string(F::kFilePrefix) + F::kTip).size();
}

TEST_F(MusicClassTest, AMusicClassLinkDownloadsTheMusicAndEntersTheClass) {
  engine::Log::SetEcho(false);
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; music 601; start; ride 0.75", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  std::vector<std::string> played;
  opt.eachSecond = [&](int) {
    if (!RideComposition::current) return;
    if (auto* go = RideComposition::current->gameObject()->Find("MusicTrainingUI"))
      played = go->GetComponent<MusicTrainingUI>()->played;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();

  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/mclass/66").size(), 1u);
  EXPECT_EQ(services.Http().RequestsTo("/api/v2/match/workout/music/601").size(), 1u);
  // Every track and the tip were fetched once, without the rider's token, and are whole.
  EXPECT_EQ(FileRequests(services), 4u);
  EXPECT_EQ(services.Http().RequestsTo(std::string(F::kFilePrefix) + F::kTip)[0].Header("Authorization"), "");
  const fs::path folder = fs::path(engine::Paths::PersistentDataPath()) / "LocalMusic";
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(fs::file_size(folder / F::kTracks[i]), F::Mp3(F::kStepSeconds[i]).size()) << F::kTracks[i];
  // 3 s at 417 bytes a frame of 1152 samples at 44.1 kHz: 115 frames.
  EXPECT_EQ(fs::file_size(folder / F::kTip), 115u * 417u);

  // The download page showed the whole class (0.96 MB) and went once the class was entered.
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc && gc->musicLoadingUI);
  auto* page = gc->musicLoadingUI->GetComponent<MusicDownloadingUI>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->showText->text, "1.0MB/1.0MB");
  EXPECT_FALSE(gc->musicLoadingUI->activeSelf());

  // The tracks switched at the step ends (20 s and 40 s of the 45 s ridden).
  EXPECT_EQ(played, (std::vector<std::string>{"track1.mp3", "track2.mp3", "track3.mp3"}));

  // The class's room entry: mode 7 on the class's map and first road.
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].body, R"({"type":7,"map":601,"lid":1,"direction":true,"rid":0,"sid":601,"cid":66,"recover":0,"observer":0})");

  // A second entry of the same class downloads nothing.
  RideScriptOptions second = opt;
  second.actions.clear();
  ASSERT_TRUE(RideScript::Parse("signin; music 601", &second.actions, &error)) << error;
  RideResult again = RideScript::Run(services, second, out);
  ASSERT_TRUE(again.ok) << again.failedStep << ": " << again.error << "\n" << out.str();
  EXPECT_EQ(FileRequests(services), 4u);
  EXPECT_EQ(services.Http().RequestsTo("/api/v3/room/entry").size(), 2u);
}

}  // namespace
}  // namespace quorin::app
