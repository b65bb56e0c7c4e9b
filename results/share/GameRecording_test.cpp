// The highlight video's script and page: the bounded shot waits, the shot list with and without
// the finish replay's own data (recorded through the real recorder at a small size), the music
// draw, the cleanup of earlier recordings, the gallery name, the progress text and the memory
// gate of the top quality.
#include "results/share/GameRecording.h"

#include <gtest/gtest.h>

#include "engine/media/ScreenCapture.h"
#include "engine/render/Renderer.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/AppConfig.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Camera.h"
#include "results/share/GameRecordingView.h"
#include "testing/TempDataDir.h"
#include "testing/VideoProbe.h"

namespace quorin {
namespace {
namespace fs = std::filesystem;
using engine::render::Camera;

// The race neighbours as a finished race with or without stored replay data leaves them.
class FakeShow : public RaceShow {
 public:
  explicit FakeShow(engine::GameObject* host) {
    auto make = [&](const char* n) {
      return engine::GameObject::Create(n, host)->AddComponent<Camera>();
    };
    main = make("Main");
    ui = make("Ui");
    end = make("End");
    p2 = make("P2");
    p3 = make("P3");
  }
  bool selfData = false;
  double distance = 0, speed = 0;
  // Seconds from showing the podium to its closing event.
  double podiumSeconds = 1;
  Camera *main, *ui, *end, *p2, *p3;
  bool podium = false;
  // The turn time the script last asked for; -1 until TurnEndCamera is called.
  float turnSeconds = -1;
  bool HaveSelfData() override { return selfData; }
  double RemainDistance() override { return distance; }
  double OwnSpeed() override { return speed; }
  void PreStartPlay() override {}
  void StartPlay() override {}
  void StopFeed() override {}
  // Follows `selfData`, so one flag switches the fake between the short and the full shot list.
  bool IsMatchVideo() override { return selfData; }
  Camera* MainCamera() override { return main; }
  Camera* UiCamera() override { return ui; }
  Camera* EndCamera() override { return end; }
  void ResetEndCamera() override {}
  void TurnEndCamera(float, float seconds, float) override { turnSeconds = seconds; }
  // Runs at the moment the script ends the finish camera's turn, which lets a test sample the fade
  // overlay at that point of the show.
  std::function<void()> onKillEndTween;
  void KillEndCameraTween() override {
    if (onKillEndTween) onKillEndTween();
  }
  void SetFollowRig(bool) override {}
  void ShowOverlay(bool) override {}
  void ShowCover(bool) override {}
  void ShowIntro(bool) override {}
  void ShowSelfView(int) override {}
  void ShowPodium(std::function<void()> shown, std::function<void()> event) override {
    podium = true;
    shown();
    // The delay and the callback are passed as parameters, not captured: a coroutine copies its
    // parameters into its own frame, while captures would die with this temporary lambda at the
    // end of the statement.
    engine::StartRoutine([](double s, std::function<void()> e) -> engine::Task<void> {
      co_await engine::WaitSecondsRealtime(s);
      e();
    }(podiumSeconds, std::move(event)));
  }
  void HidePodium() override { podium = false; }
  std::vector<Camera*> PodiumCameras() override { return {p2, p3}; }
};

class GameRecordingTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    // A plain coloured frame stands in for the camera picture, so recording does not depend on a
    // rendered scene.
    engine::CameraInput::SetFrameSource([](int w, int h, Camera*) {
      return engine::Image(w, h, {40, 90, 200, 255});
    });
  }
  void TearDown() override {
    // The frame source is static; without this reset it would stay in place for the tests that
    // follow.
    engine::CameraInput::SetFrameSource(nullptr);
    DataDirTest::TearDown();
  }
  // A race recording with a small preset so that the real encoder is quick.
  GameRecording* MakeRecording(bool selfData) {
    host = engine::GameObject::Create("Display");
    auto* rec = host->AddComponent<GameRecording>();
    // Mode 4 is a race, and the preset list is filled only in races.
    rec->matchType = [] { return 4; };
    auto show = std::make_unique<FakeShow>(host.get());
    // The recording takes ownership of the show below, so `fake` is valid only as long as the
    // component lives.
    fake = show.get();
    fake->selfData = selfData;
    rec->show = std::move(show);
    // The presets are filled during this frame; overwriting entry 0 before it would index an empty
    // list.
    loop().RunFrames(1);
    // The height comes before the width in RecordInfo: this is 160 x 90 at 10 frames a second.
    rec->recordInfoList[0] = {0, 90, 160, 10, 2, 200'000};
    return rec;
  }
  std::shared_ptr<engine::GameObject> host;
  FakeShow* fake = nullptr;
};

TEST(GameRecordingWaits, NeverDivideByAStoppedBikeAndStayWithinThirtySeconds) {
  struct Case {
    double distance, speed, remain, turn;
  } cases[] = {
      {10, 5, 2, 4},      // 20 / 5
      {10, 0, 0, 2},      // stopped: no wait, the turn takes the shot's own 2 s
      {10, 0.05, 0, 2},   // below 0.1 m/s counts as stopped
      {1000, 1, 30, 20},  // clamped
      {-5, 2, 0, 10},     // already past the end
      {3, 0.5, 6, 30},    // 40 s of turn clamped
  };
  // The turn time is 20 / speed and ignores the distance. In the fifth case -5 / 2 is negative and
  // clamps to 0 while the turn is 20 / 2 = 10 s; the 2 s shot length matters only for the stopped
  // bikes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_DOUBLE_EQ(GameRecording::RemainTime(c.distance, c.speed), c.remain);
    EXPECT_DOUBLE_EQ(GameRecording::EndCameraTurnTime(c.speed, 2), c.turn);
  }
}

// The two waits come from 6 m / 3 m/s = 2 s: shot 2 lasts 3 + 2 = 5 s and shot 4 lasts 2.2 + 2 =
// 4.2 s. A length of -1 means that only the shot's name is checked.
TEST_F(GameRecordingTest, ShotListsWithAndWithoutOwnReplayData) {
  struct Case {
    bool selfData;
    std::vector<std::pair<std::string, double>> shots;
  } cases[] = {
      {false,
       {{"第一个镜头", 3},
        {"第五个镜头", 1.3},
        {"第六个镜头", -1},
        {"第七个镜头", 2},
        {"第八个镜头", 2}}},
      // Remaining 6 m at 3 m/s: 2 s more in shots 2 and 4; shot 3 holds its 1.5 s and the 0.5 s
      // fade.
      {true,
       {{"第一个镜头", 3},
        {"第二个镜头", 5},
        {"第三个镜头", 2},
        {"第四个镜头", 4.2},
        {"第五个镜头", 1.3},
        {"第六个镜头", -1},
        {"第七个镜头", 2},
        {"第八个镜头", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selfData);
    GameRecording* rec = MakeRecording(c.selfData);
    fake->distance = 6;
    fake->speed = 3;
    std::string written;
    rec->onRecorded = [&](const std::string& p) { written = p; };
    // At the end of shot 3 the finish camera's overlay has darkened to black and is put away.
    float fadeAlpha = -1;
    // Both values start out as ones the later checks reject, so the test fails if the hook never
    // runs or finds no overlay.
    bool fadeShown = true;
    fake->onKillEndTween = [&] {
      if (auto* fade = rec->GetFadeImage(fake->end)) {
        fadeAlpha = fade->color.a;
        fadeShown = fade->gameObject()->activeInHierarchy();
      }
    };
    rec->StartRecord(0);
    // Fatal on a timeout, because the checks below need the finished shot list and the file.
    ASSERT_TRUE(loop().RunUntil([&] { return !written.empty(); }, 60));
    ASSERT_EQ(rec->shots.size(), c.shots.size());
    double total = 0;
    for (size_t i = 0; i < c.shots.size(); ++i) {
      EXPECT_EQ(rec->shots[i].name, c.shots[i].first);
      if (c.shots[i].second >= 0) {
        // One frame at 10 frames a second lasts 0.1 s, so a shot may be off by one frame; the 1e-9
        // absorbs rounding.
        EXPECT_NEAR(rec->shots[i].seconds, c.shots[i].second, 0.1 + 1e-9) << i;
      }
      total += rec->shots[i].seconds;
    }
    if (c.selfData) {
      // 20 / speed with 3 m/s, about 6.67 s and so below the 30 s clamp.
      EXPECT_FLOAT_EQ(fake->turnSeconds, 20.0f / 3);
      EXPECT_NEAR(fadeAlpha, 1.0f, 0.05f);
      EXPECT_FALSE(fadeShown);
    }
    ASSERT_NE(rec->GetFadeImage(fake->main), nullptr);
    auto p = testing::VideoProbe::Read(written);
    ASSERT_TRUE(p.ok) << p.error;
    // The file must be as long as its shots together; time recorded between shots would make it
    // longer.
    EXPECT_NEAR(p.videoDuration, total, 0.1);
    EXPECT_TRUE(rec->isRecordFinish);
    // The callbacks refer to locals of this loop pass, so the recording has to go before they do.
    engine::GameObject::DestroyImmediate(host.get());
  }
}

TEST_F(GameRecordingTest, MusicDrawPicksTheClipAndStopAllHandsNothingOver) {
  GameRecording* rec = MakeRecording(false);
  bool handed = false;
  rec->onRecorded = [&](const std::string&) { handed = true; };
  std::set<int> seen;
  // Tries fixed seeds until all four draws have come up, at most 40 recordings. Draws 0 and 1
  // share one clip, 2 and 3 the other.
  for (unsigned seed = 0; seed < 40 && seen.size() < 4; ++seed) {
    rec->random.seed(seed);
    rec->StartRecord(0);
    loop().RunFrames(3);
    ASSERT_TRUE(rec->recording());
    int d = rec->drawnMusic();
    seen.insert(d);
    EXPECT_EQ(rec->backGround->clip->name, d < 2 ? "yundongy" : "BGM") << d;
    rec->StopAll();
    EXPECT_FALSE(rec->recording());
  }
  EXPECT_EQ(seen.size(), 4u);
  // Gives a routine that outlived StopAll the time to hand a file over before the flag is checked.
  loop().RunFor(1);
  EXPECT_FALSE(handed);
  EXPECT_FALSE(rec->isRecordFinish);
  // rfind with position 0 matches only at the start of the name, so this checks that no recorder
  // file is left behind.
  for (const auto& e : fs::directory_iterator(data().Path()))
    EXPECT_NE(e.path().filename().string().rfind("recording_", 0), 0u) << e.path();
}

TEST_F(GameRecordingTest, CleanupRemovesOnlyTheRecordersOwnFilesAndOnlyInRaces) {
  auto touch = [&](const std::string& name) {
    std::ofstream(fs::path(data().Path()) / name) << "x";
  };
  // Mode 1 is not a race and must keep every file; mode 11 is one and must delete just the two
  // files that start with the prefix. "my_recording_1.mp4" has the prefix inside its name and
  // stays.
  for (int mode : {1, 11}) {
    SCOPED_TRACE(mode);
    for (const char* n :
         {"recording_3.mp4", "recording_x.tmp", "my_recording_1.mp4", "settings.stf"})
      touch(n);
    // This name has the prefix too, but belongs to a directory, which the cleanup must leave
    // alone.
    fs::create_directories(fs::path(data().Path()) / "recording_dir");
    auto go = engine::GameObject::Create("Display");
    auto* rec = go->AddComponent<GameRecording>();
    rec->matchType = [mode] { return mode; };
    loop().RunFrames(1);
    bool race = mode == 11;
    EXPECT_EQ(rec->recordInfoList.size(), race ? 3u : 0u);
    EXPECT_EQ(fs::exists(fs::path(data().Path()) / "recording_3.mp4"), !race);
    EXPECT_EQ(fs::exists(fs::path(data().Path()) / "recording_x.tmp"), !race);
    EXPECT_TRUE(fs::exists(fs::path(data().Path()) / "my_recording_1.mp4"));
    EXPECT_TRUE(fs::exists(fs::path(data().Path()) / "settings.stf"));
    EXPECT_TRUE(fs::is_directory(fs::path(data().Path()) / "recording_dir"));
    engine::GameObject::DestroyImmediate(go.get());
  }
  auto go = engine::GameObject::Create("Display");
  auto* rec = go->AddComponent<GameRecording>();
  rec->matchType = [] { return 4; };
  loop().RunFrames(1);
  // Fields are level, height, width, frame rate, keyframe interval and bit rate. Levels 1 and 2
  // share a picture size and differ in frame rate and bit rate.
  const RecordInfo want[] = {{0, 576, 1024, 24, 2, 5'000'000},
                             {1, 720, 1280, 26, 2, 8'000'000},
                             {2, 720, 1280, 28, 2, 10'000'000}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rec->recordInfoList[i].width, want[i].width);
    EXPECT_EQ(rec->recordInfoList[i].height, want[i].height);
    EXPECT_EQ(rec->recordInfoList[i].targetFrame, want[i].targetFrame);
    EXPECT_EQ(rec->recordInfoList[i].videoBitRate, want[i].videoBitRate);
    EXPECT_EQ(rec->recordInfoList[i].keyframeInterval, 2);
  }
}

TEST(GameRecordingViewNames, GalleryNameUsesPlainNumbersAndTheDayOfTheYear) {
  struct Case {
    int y, mon, yday, h, m, s;
    const char* name;
  } cases[] = {
      {2024, 3, 65, 7, 8, 9, "Record_Video2024365789.mp4"},  // 5 March 2024, 07:08:09
      {2023, 12, 365, 23, 59, 59, "Record_Video202312365235959.mp4"},
      {2025, 1, 1, 0, 0, 0, "Record_Video202511000.mp4"},
  };
  // The cases hold calendar numbers, shifted here to the tm offsets. 5 March 2024 is day 31 + 29 +
  // 5 = 65, counting the leap day; midnight adds just "000".
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.y - 1900;
    t.tm_mon = c.mon - 1;
    t.tm_yday = c.yday - 1;
    t.tm_hour = c.h;
    t.tm_min = c.m;
    t.tm_sec = c.s;
    EXPECT_EQ(GameRecordingView::SaveName(t), c.name);
  }
}

TEST_F(GameRecordingTest, PageProgressToastsAndTheMemoryGate) {
  GameRecording* rec = MakeRecording(false);
  auto page = engine::GameObject::Create("Page");
  auto* view = page->AddComponent<GameRecordingView>();
  // `onRecorded` stays unset, so no path reaches the page and Ready is false until the test sets
  // both of its conditions by hand.
  view->recording = rec;
  std::vector<std::string> toasts;
  view->toast = [&](const std::string& t) { toasts.push_back(t); };
  // Clears the name first, so the lookup below finds a picture only if the page captured one.
  engine::render::Renderer::RegisterSprite("RecordCapture", nullptr);
  view->StartRecord(0);
  EXPECT_EQ(view->timeText->text, "视频生成中，时长约18s…");
  EXPECT_EQ(view->ratioText->text, "0%");
  // A frame later the still shows what the main camera sees (a picture of the screen's size).
  loop().RunFrames(2);
  auto still = engine::render::Renderer::FindSprite("RecordCapture");
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->texture->width(), engine::ScreenCapture::screenWidth());
  EXPECT_EQ(view->captureImage->texture, "RecordCapture");
  EXPECT_TRUE(view->captureImage->gameObject()->activeSelf());
  // The two frames already run are subtracted to land on 6.75 s in all: 6.75 / 18 = 37.5%.
  loop().RunFor(6.75 - 2 * loop().FrameInterval());
  EXPECT_EQ(view->ratioText->text, "37.5%");
  // Every button before the file is there: its toast and nothing else.
  view->saveButton->Click();
  view->shareBtn->Click();
  view->itemList[1]->button->Click();
  EXPECT_EQ(toasts, (std::vector<std::string>{"视频生成后可保存", "视频生成后可分享",
                                              "视频生成后可切换画质"}));
  EXPECT_FALSE(view->rawImage->gameObject()->activeSelf());  // no preview to replay yet
  EXPECT_TRUE(view->itemList[0]->selected);
  // 18.75 s in all, past the point near 17.82 s where the progress snaps to 100%.
  loop().RunFor(12);
  EXPECT_EQ(view->ratioText->text, "100.0%");
  EXPECT_FALSE(view->inGenerate);

  // The top quality needs more than 2199 MB of memory.
  struct Case {
    int memory;
    bool records;
  } cases[] = {{2199, false}, {2200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    engine::AppConfig::SetNumber("system_memory_mb", c.memory);
    // Together with the path below this satisfies Ready. The file need not exist, as a tap on a
    // row does not open it.
    rec->isRecordFinish = true;
    view->filePath = "/tmp/ready.mp4";
    toasts.clear();
    view->itemList[2]->button->Click();
    EXPECT_EQ(toasts.empty(), c.records);
    if (!c.records) {
      ASSERT_FALSE(toasts.empty());
      EXPECT_EQ(toasts[0], "设备不支持该画质");
    }
    EXPECT_EQ(view->itemList[2]->selected, c.records);
    EXPECT_FALSE(view->itemList[0]->selected);
    // An accepted tap goes through StartRecord, which restarts the progress; a refused one leaves
    // it stopped.
    EXPECT_EQ(view->inGenerate, c.records);
  }
  // The setting is made through a static call and would otherwise outlive this test.
  engine::AppConfig::Set("system_memory_mb", "");
}

}  // namespace
}  // namespace quorin
