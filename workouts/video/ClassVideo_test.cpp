// Class videos on a structured workout ride of the fixture world with its real driver and the
// in-ride display: the automatic rule starts each step video once at its begin time, a resumed
// ride waits for the next one, the rider's tap on a step's video mark plays it, the detail cache
// expires after two hours, the rendition follows the graphics setting, and the player page
// detects stalls, retries at the stalled position, fits its picture and closes cleanly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/media/VideoLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/hud/GameUIControl.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/ManagerSlots.h"
#include "settings/MediaVolumes.h"
#include "testing/EngineTest.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/NormalTrainingUI.h"
#include "workouts/page/TrainingStepItem.h"
#include "workouts/page/WorkoutLeftUI.h"
#include "workouts/video/VideoManager.h"
#include "workouts/video/VideoPlayerCtrlUI.h"

namespace quorin {
namespace {

using json = nlohmann::json;

json Step(int seconds, double percent, const std::string& videoId) {
  json s = {{"intensity", 0},
            {"duration", {{"value", seconds}}},
            {"target", json::array({{{"type", 4}, {"value", percent}, {"unit", "%"}}})}};
  if (!videoId.empty()) s["video"] = {{"VideoId", videoId}, {"Duration", 30}, {"CoverURL", ""}, {"Status", "Normal"}, {"Height", 720}, {"Width", 1280}};
  return s;
}

std::string Address(const std::string& id, const std::string& def) { return "https://cdn.test/" + id + "_" + def + ".mp4"; }

api::VideoDetailData Detail(const std::string& id) {
  api::VideoDetailData d;
  d.Recommend = api::VideoInfo{1, "HD", 30, "mp4", Address(id, "HD"), 1280, 720};
  d.List = {api::VideoInfo{1, "LD", 30, "mp4", Address(id, "LD"), 640, 360},
            api::VideoInfo{1, "SD", 30, "mp4", Address(id, "SD"), 960, 540}};
  return d;
}

class ClassVideoTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    engine::ui::EventSystem::Reset();
    engine::VideoLibrary::Clear();
    world = std::make_unique<fixtures::FixtureWorld>();
    ASSERT_TRUE(world->ok()) << world->error;
    VideoManager::Install();
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Workout);
    gc->userInfo.FTP = 200;
    loop().RunFrames(1);  // the root loads the stored settings when it starts
    gc->settingsInfo = SystemSettingsInfo{};
    gc->settingsInfo->graphQuality = 2;
    gc->settingsInfo->videoVoiceVolume = 0.7f;
    gc->sceneLoaded = true;
    gc->loadingUI = LoadingUI::Create(gcRoot.get());
    hubGo = engine::GameObject::Create("BLE");
    hubGo->AddComponent<BLEBridge>()->SetMode(ConnectMode::Bicycle);
    TrainingMan::SetInstance(&tm);
    NormalTrainingUI::Register();
    vm = VideoManager::Current();
    ASSERT_NE(vm, nullptr);
    vm->now = [this] { return clockMs; };
    // The API stand-in of this test: answers from `replies`, in order, per request.
    vm->requestDetail = [this](const std::string& id) -> engine::Task<bool> {
      requested.push_back(id);
      bool ok = failRequests == 0;
      if (failRequests > 0) --failRequests;
      co_await engine::NextFrame();
      if (ok) VideoManager::Current()->videoDetailData = Detail(id);
      co_return ok;
    };
    for (const char* id : {"v0", "v1", "v2"})
      for (const char* def : {"LD", "SD", "HD"}) {
        engine::VideoMedia m;
        m.length = 30;
        engine::VideoLibrary::Register(Address(id, def), m);
      }
  }
  void TearDown() override {
    if (root) engine::GameObject::DestroyImmediate(root.get());
    root.reset();
    GameUIControl::templates.clear();
    TrainingStepItem::playVideo = nullptr;
    WorkoutLeftUI::videoPlaying = nullptr;
    ClassVideoVolume::changed = nullptr;
    ManagerSlots::Uninstall(VideoManager::kSlot);
    TrainingMan::SetInstance(nullptr);
    hubGo.reset();
    gcRoot.reset();
    world.reset();
    engine::VideoLibrary::Clear();
    engine::ui::EventSystem::Reset();
    EngineTest::TearDown();
  }
  // A workout of three 60 s steps with videos v0, v1, v2 (or the given ids), ridden from `from` s
  // (the time already ridden, as a resumed ride has it).
  void Ride(float from = 0, std::vector<std::string> ids = {"v0", "v1", "v2"}) {
    json steps = json::array();
    for (const auto& id : ids) steps.push_back(Step(60, 70, id));
    json w = {{"wid", 12}, {"name", "Coached"}, {"IF", 0.7}, {"TSS", 20}, {"intro", ""}, {"steps", steps}};
    ASSERT_EQ(tm.ParseOneNormalWorkout(w, nullptr), 0) << tm.lastError;
    tm.selectedNormalWorkout = tm.workoutDict.at(12);
    tm.skipedTime = from;
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->devices = &devices;
    bm->record = &record;
    bm->matchType = MatchType::Workout;
    bm->workout = &tm;
    bm->spawnBots = false;
    bm->user.id = 7;
    bm->user.weight = 70;
    bm->predefinedLines = {1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(4, true);
    display = root->AddComponent<GameUIControl>();
    loop().RunFrames(3);
    ASSERT_TRUE(bm->primaryBike);
    ASSERT_TRUE(display->videoPlayerCtrlUI);
    page = display->videoPlayerCtrlUI->GetComponent<VideoPlayerCtrlUI>();
    ASSERT_NE(page, nullptr);
  }
  void At(float t, int frames = 8) {
    for (int i = 0; i < frames; ++i) {
      bm->primaryBike->SetPowerRidingTime(t - tm.skipedTime);
      loop().RunFrames(1);
    }
  }
  std::string Playing() const { return page->videoPlayer->url(); }

  std::unique_ptr<fixtures::FixtureWorld> world;
  std::shared_ptr<engine::GameObject> gcRoot, hubGo, root;
  GameController* gc = nullptr;
  TrainingMan tm;
  VideoManager* vm = nullptr;
  BikeManager* bm = nullptr;
  GameUIControl* display = nullptr;
  VideoPlayerCtrlUI* page = nullptr;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
  ridetest::FakeRecord record;
  int64_t clockMs = 1'000'000;
  int failRequests = 0;
  std::vector<std::string> requested;
};

TEST_F(ClassVideoTest, EachStepVideoStartsOnceAtItsBeginTimeFromTheCache) {
  Ride(0);
  // The cache is filled one request at a time, in step order.
  At(0, 12);
  // Video 0 was asked for on its own as well: it started before its cache entry was there.
  EXPECT_EQ(requested, (std::vector<std::string>{"v0", "v0", "v1", "v2"}));
  EXPECT_EQ(vm->videoDataList.size(), 3u);
  // Video 0 starts at once (from its fetch, the cache being empty in the first frame).
  EXPECT_EQ(Playing(), Address("v0", "SD"));
  EXPECT_EQ(vm->curVideoIndex, 0);
  EXPECT_TRUE(display->videoPlayerCtrlUI->activeSelf());
  requested.clear();
  At(59.5);
  EXPECT_EQ(vm->curVideoIndex, 0);
  At(60);
  EXPECT_EQ(vm->curVideoIndex, 1);
  EXPECT_EQ(Playing(), Address("v1", "SD"));
  At(119);
  EXPECT_EQ(Playing(), Address("v1", "SD"));
  At(120);
  EXPECT_EQ(vm->curVideoIndex, 2);
  EXPECT_EQ(Playing(), Address("v2", "SD"));
  At(170);
  EXPECT_EQ(vm->curVideoIndex, 2);
  EXPECT_TRUE(requested.empty());  // played from the cache
  // The page's volume came from the settings.
  EXPECT_FLOAT_EQ(page->videoPlayer->GetDirectAudioVolume(0), 0.7f);
  EXPECT_EQ(page->GetAudioTrackCount(), 1);
}

TEST_F(ClassVideoTest, AResumedRideWaitsForTheNextStepsVideo) {
  struct Case {
    float from;
    int placed;       // curVideoIndex once the page has started (a video due at once has begun)
    float nextAt;     // when the next video starts
    std::string next;
  };
  for (Case c : {Case{100, 1, 120, "v2"}, Case{60, 1, 60, "v1"}, Case{30, 0, 60, "v1"}}) {
    SCOPED_TRACE(c.from);
    Ride(c.from);
    At(c.from, 12);
    EXPECT_EQ(vm->curVideoIndex, c.placed);
    EXPECT_EQ(c.nextAt == c.from, !Playing().empty());
    At(c.nextAt);
    EXPECT_EQ(Playing(), Address(c.next, "SD"));
    engine::GameObject::DestroyImmediate(root.get());
    root.reset();
    EXPECT_EQ(vm->curVideoIndex, -1);  // the page's end resets the rule
  }
}

TEST_F(ClassVideoTest, WithoutAutoplayOnlyATapOnAStepsVideoMarkPlaysIt) {
  gc->settingsInfo->videoAutoPlayTurnOn = false;
  Ride(0);
  At(70, 12);
  EXPECT_TRUE(Playing().empty());
  EXPECT_FALSE(display->videoPlayerCtrlUI->activeSelf());
  auto* left = display->normalTrainingUI->GetComponent<NormalTrainingUI>()->leftUI;
  ASSERT_EQ(left->detailItemList.size(), 3u);
  left->detailItemList[2]->videoButton->onClick.Invoke();
  At(70, 6);
  EXPECT_EQ(Playing(), Address("v2", "SD"));
  EXPECT_TRUE(display->videoPlayerCtrlUI->activeSelf());
  EXPECT_EQ(vm->curVideoIndex, -1);  // a tap does not move the automatic rule
  // A tapped id that is not in the workout's list is fetched and played.
  requested.clear();
  TrainingStepItem::playVideo("v9");
  engine::VideoMedia m;
  m.length = 30;
  engine::VideoLibrary::Register(Address("v9", "SD"), m);
  At(70, 8);
  EXPECT_EQ(requested, std::vector<std::string>{"v9"});
  EXPECT_EQ(Playing(), Address("v9", "SD"));
}

TEST_F(ClassVideoTest, TheCacheExpiresAfterTwoHoursAndAFailedFetchIsRetriedOnce) {
  Ride(0);
  At(0, 12);
  ASSERT_EQ(vm->videoDataList.size(), 3u);
  struct Case {
    int64_t after;
    bool cached;
  };
  for (Case c : {Case{0, true}, Case{7'200'000, true}, Case{7'200'001, false}}) {
    clockMs = vm->lastUpdateTime + c.after;
    EXPECT_EQ(vm->GetvideoUrlByCache(1).has_value(), c.cached) << c.after;
  }
  // Expired: playing a step video shows the loading text and asks the API again.
  requested.clear();
  vm->HandleVideoPlayback(*tm.selectedNormalWorkout->videoDataList[1], 1);
  EXPECT_TRUE(gc->loadingUI->Visible());
  EXPECT_EQ(gc->loadingUI->showText->text, VideoManager::kLoadingText);
  At(0, 8);
  EXPECT_EQ(requested, std::vector<std::string>{"v1"});
  EXPECT_FALSE(gc->loadingUI->Visible());
  EXPECT_EQ(Playing(), Address("v1", "SD"));
  // Both requests failing: the overlay goes and nothing new plays.
  page->CloseFunc();
  requested.clear();
  failRequests = 2;
  vm->HandleVideoPlayback(*tm.selectedNormalWorkout->videoDataList[2], 2);
  At(0, 8);
  EXPECT_EQ(requested, (std::vector<std::string>{"v2", "v2"}));
  EXPECT_FALSE(gc->loadingUI->Visible());
  EXPECT_FALSE(display->videoPlayerCtrlUI->activeSelf());
  // One failure then a reply: played.
  requested.clear();
  failRequests = 1;
  vm->HandleVideoPlayback(*tm.selectedNormalWorkout->videoDataList[2], 2);
  At(0, 10);
  EXPECT_EQ(requested.size(), 2u);
  EXPECT_EQ(Playing(), Address("v2", "SD"));
}

TEST_F(ClassVideoTest, TheRenditionFollowsTheGraphicsSetting) {
  api::VideoDetailData d = Detail("v0");
  api::VideoDetailData onlyHd;
  onlyHd.Recommend = d.Recommend;
  onlyHd.List = {api::VideoInfo{1, "HD", 30, "mp4", "https://cdn.test/other.mp4", 0, 0}};
  struct Case {
    int quality;
    const api::VideoDetailData* detail;
    std::string want;
  };
  for (Case c : {Case{2, &d, Address("v0", "SD")}, Case{1, &d, Address("v0", "LD")}, Case{0, &d, Address("v0", "LD")},
                 Case{2, &onlyHd, Address("v0", "HD")}, Case{2, nullptr, ""}}) {
    gc->settingsInfo->graphQuality = c.quality;
    EXPECT_EQ(vm->GetVideoUrlByQuality(c.detail), c.want) << c.quality;
  }
  for (auto [url, valid] : std::vector<std::pair<std::string, bool>>{
           {"https://a/b.mp4", true}, {"http://a", true}, {"  ", false}, {"", false}, {"ftp://a", false}})
    EXPECT_EQ(VideoManager::IsValidUrl(url), valid) << url;
  // A reply that does not read as a detail stores nothing.
  vm->videoDetailData.reset();
  EXPECT_FALSE(vm->ParseData(json{{"List", "not a list"}}));
  EXPECT_FALSE(vm->videoDetailData);
  EXPECT_TRUE(vm->ParseData(json{{"Code", 0}, {"Recommend", {{"PlayURL", "https://x/y.mp4"}, {"Definition", "SD"}}}}));
  ASSERT_TRUE(vm->videoDetailData && vm->videoDetailData->Recommend);
  EXPECT_EQ(vm->videoDetailData->Recommend->PlayURL, "https://x/y.mp4");
  auto copy = VideoManager::DeepCopy(api::VideoDetailData{});
  EXPECT_FALSE(copy.Recommend);
}

TEST_F(ClassVideoTest, AStalledVideoOffersARetryThatResumesWhereItStopped) {
  engine::VideoMedia m;
  m.length = 600;
  m.stallAt = 42.3;
  engine::VideoLibrary::Register(Address("v0", "SD"), m);
  Ride(0);
  At(0, 12);
  ASSERT_EQ(Playing(), Address("v0", "SD"));
  loop().RunFor(42.0);
  EXPECT_TRUE(page->GetIsPlaying());
  EXPECT_FALSE(page->retryPanels[0]->activeSelf());
  loop().RunFor(9.0);  // stalled at 42.3 for under 10 s
  EXPECT_FALSE(page->retryPanels[0]->activeSelf());
  loop().RunFor(1.6);
  EXPECT_TRUE(page->retryPanels[0]->activeSelf());
  EXPECT_FALSE(page->GetIsPlaying());
  EXPECT_FALSE(page->loadings[0]->activeSelf());
  EXPECT_NEAR(page->errorTime, 42.3, 1e-6);
  page->retryButtons[0]->onClick.Invoke();
  loop().RunFor(0.5);
  EXPECT_TRUE(page->GetIsPlaying());
  EXPECT_FALSE(page->isErrorSeek);
  EXPECT_NEAR(page->GetVideoTime(), 42.3 + 0.2, 0.25);
  EXPECT_FALSE(page->retryPanels[0]->activeSelf());
  EXPECT_FALSE(page->loadings[0]->activeSelf());
}

TEST_F(ClassVideoTest, APlaybackErrorShowsTheRetryPanelAndAPositionAtZeroIsNeverAStall) {
  engine::VideoMedia m;
  m.length = 600;
  m.stallAt = 0;  // never leaves 0
  engine::VideoLibrary::Register(Address("v0", "SD"), m);
  m.stallAt = -1;
  m.errorAt = 5;
  engine::VideoLibrary::Register(Address("v1", "SD"), m);
  Ride(0);
  At(0, 12);
  loop().RunFor(15);
  EXPECT_FALSE(page->retryPanels[0]->activeSelf());
  EXPECT_TRUE(page->GetIsPlaying());
  vm->HandleVideoPlayback(*tm.selectedNormalWorkout->videoDataList[1], 1);
  loop().RunFor(6);
  EXPECT_TRUE(page->retryPanels[0]->activeSelf());
  EXPECT_FALSE(page->GetIsPlaying());
}

TEST_F(ClassVideoTest, ThePagesPictureTimeTextPresentationAndClose) {
  // The 16:9 fit.
  struct Fit {
    float w, h, fw, fh;
  };
  for (Fit f : {Fit{2000, 1000, 1000 * 1.7777777f, 1000}, Fit{1000, 1000, 1000, 1000 / 1.7777777f},
                Fit{1920, 1080, 1920, 1920 / 1.7777777f}}) {
    auto s = VideoPlayerCtrlUI::FitSize(f.w, f.h);
    EXPECT_NEAR(s.x, f.fw, 0.01);
    EXPECT_NEAR(s.y, f.fh, 0.01);
  }
  for (auto [t, text] : std::vector<std::pair<double, std::string>>{
           {75.9, "01:15"}, {600, "10:00"}, {0, "00:00"}, {59.99, "00:59"}})
    EXPECT_EQ(VideoPlayerCtrlUI::FormatTime(t), text);

  engine::VideoMedia m;
  m.length = 600;
  engine::VideoLibrary::Register(Address("v0", "SD"), m);
  Ride(0);
  At(0, 12);
  EXPECT_TRUE(page->windowGo->activeSelf());  // the window at first
  EXPECT_FALSE(page->fullscreenGo->activeSelf());
  ASSERT_TRUE(page->renderTexture);
  EXPECT_EQ(page->renderTexture->width(), 720);
  EXPECT_EQ(page->renderTexture->height(), 405);
  EXPECT_EQ(page->fullscreenImage->texture, VideoPlayerCtrlUI::kTextureName);
  page->videoPlayer->SetTime(75.9);
  loop().RunFrames(6);
  EXPECT_EQ(page->timeTexts[0]->text.substr(5), "/10:00");
  EXPECT_EQ(page->timeTexts[0]->text.substr(0, 2), "01");
  page->showButton->onClick.Invoke();
  EXPECT_TRUE(page->fullscreenGo->activeSelf());
  EXPECT_FALSE(page->windowGo->activeSelf());
  page->HideButton->onClick.Invoke();
  EXPECT_TRUE(page->windowGo->activeSelf());

  // The video ends: the page hides and tells the step list; the next video opens in the window.
  int resets = 0;
  auto token = gc->tinyMsgHub.Subscribe<ResetWorkoutVideoImage>([&](const ResetWorkoutVideoImage&) { ++resets; });
  page->videoPlayer->SetTime(599.9);
  loop().RunFor(0.5);
  EXPECT_FALSE(display->videoPlayerCtrlUI->activeSelf());
  EXPECT_EQ(resets, 1);
  At(60);
  EXPECT_TRUE(display->videoPlayerCtrlUI->activeSelf());
  EXPECT_TRUE(page->windowGo->activeSelf());

  // Closing while loading releases the picture; the next start makes a new one.
  page->StartPlayVideoByUrl(Address("v2", "SD"));
  loop().RunFrames(4);
  EXPECT_TRUE(page->loadings[0]->activeSelf());
  page->closeButtons[0]->onClick.Invoke();
  EXPECT_FALSE(page->renderTexture);
  EXPECT_EQ(engine::render::Renderer::FindSprite(VideoPlayerCtrlUI::kTextureName), nullptr);
  EXPECT_FALSE(display->videoPlayerCtrlUI->activeSelf());
  EXPECT_EQ(resets, 2);
  page->StartPlayVideoByUrl(Address("v2", "SD"));
  loop().RunFor(0.5);
  EXPECT_TRUE(page->renderTexture);
  EXPECT_TRUE(page->GetIsPlaying());
  // The settings page's video volume reaches the playing page.
  ClassVideoVolume::Set(0.25f);
  EXPECT_FLOAT_EQ(page->videoPlayer->GetDirectAudioVolume(0), 0.25f);
  gc->tinyMsgHub.Unsubscribe(token);
}

}  // namespace
}  // namespace quorin
