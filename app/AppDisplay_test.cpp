// The app's pictures: the drawing options, a window that cannot open without a display, and a
// scripted ride on the local services that leaves readable pictures of the ride and the result.
#include "app/AppDisplay.h"

#include <gtest/gtest.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "app/AppRide.h"
#include "ride/driver/BikeManager.h"
#include "ride/bike/MBike.h"
#include "ride/bike/FixRouteControl.h"
#include "engine/render/WorldView.h"
#include "app/AppRowing.h"
#include "app/SimRowerKit.h"
#include "ride/bike/RideContext.h"
#include "net/session/NetworkController.h"
#include "shell/SceneFlow.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/Clipboard.h"
#include "engine/MainLoop.h"
#include "foundation/UtilFiles.h"
#include "foundation/UtilText.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

#include <SDL.h>
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "testing/TempDataDir.h"
#include "testing/XvfbServer.h"

#if defined(QUORIN_HAVE_XTEST)
#include <poll.h>
// Last: the X headers define names such as None and Status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None  // the engine's error codes have one
#endif

namespace quorin::app {
namespace {

class AppDisplayTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::ScreenCapture::Reset();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    DataDirTest::TearDown();
  }
  // Rides `script` signed in with the window's pictures made (`crowd` more riders around),
  // `eachSecond` looking at each ridden second with the pictures at hand.
  void RideWithPictures(const std::string& script, int crowd,
                        const std::function<void(int second, AppDisplay& pictures)>& eachSecond) {
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    std::string error;
    AppDisplay pictures;
    ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
    RideScriptOptions opt;
    ASSERT_TRUE(RideScript::Parse(script, &opt.actions, &error));
    opt.printSeconds = false;
    opt.crowd = crowd;
    opt.eachSecond = [&](int second) { eachSecond(second, pictures); };
    std::ostringstream out;
    RideResult result = RideScript::Run(rider.services, opt, out);
    ASSERT_TRUE(result.ok) << result.failedStep << ": " << result.error << "\n" << out.str();
  }
};

// The drawing options read as the app's command line reads them: 1 when every argument was one
// of them, 0 when one is not theirs, -1 for a bad value (with `error`).
int Parse(std::vector<std::string> args, DisplayOptions& o, std::string* error) {
  CLI::App cli{"test"};
  cli.allow_extras();
  AppDisplay::AddOptions(cli, o);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    cli.parse(reversed);
  } catch (const CLI::ParseError& e) {
    *error = e.what();
    return -1;
  }
  if (!AppDisplay::CheckOptions(cli, o, error)) return -1;
  return cli.remaining().empty() ? 1 : 0;
}

TEST_F(AppDisplayTest, OptionsAreReadWithTheirValues) {
  struct Case {
    std::vector<std::string> args;
    int result;
    double every;
    std::string dir;
    bool window;
  };
  const Case cases[] = {
      {{"--screenshot-every", "60", "--screenshot-dir", "shots"}, 1, 60, "shots", false},
      {{"--screenshot-every", "2.5"}, 1, 2.5, "screenshots", false},
      {{"--screenshot-dir", "pics"}, 1, 60, "pics", false},
      {{"--window"}, 1, 0, "", true},
      {{"--screenshot-every", "0"}, -1, 0, "", false},
      {{"--screenshot-every", "ten"}, -1, 0, "", false},
      {{"--screenshot-every"}, -1, 0, "", false},
      {{"--screenshot-dir"}, -1, 0, "", false},
      {{"--realtime"}, 0, 0, "", false},
  };
  for (const Case& c : cases) {
    DisplayOptions o;
    std::string error;
    EXPECT_EQ(Parse(c.args, o, &error), c.result) << c.args[0];
    if (c.result < 0) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_DOUBLE_EQ(o.screenshotEvery, c.every) << c.args[0];
    EXPECT_EQ(o.screenshotDir, c.dir);
    EXPECT_EQ(o.window, c.window);
  }
}

TEST_F(AppDisplayTest, TheWindowWithoutADisplaySaysSo) {
  std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", ":986", 1);
  AppDisplay pictures;
  DisplayOptions o;
  o.window = true;
  std::string error;
  EXPECT_FALSE(pictures.Start(o, false, &error));
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  // With SDL's dummy driver the window opens.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  AppDisplay live;
  EXPECT_TRUE(live.Start(o, false, &error)) << error;
  if (driver.empty()) unsetenv("SDL_VIDEODRIVER");
  else setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  if (display.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(AppDisplayTest, ScreenCaptureDrawsOnceTheAppsPicturesStarted) {
  // A red panel on a page; without any drawing option the capture still shows it.
  auto page = engine::GameObject::Create("Page");
  page->AddComponent<engine::ui::Canvas>();
  auto panel = engine::GameObject::Create("Panel", page.get());
  engine::ui::RectTransform::Of(panel.get())->SetStretch();
  panel->AddComponent<engine::ui::Image>()->color = {1, 0, 0, 1};
  EXPECT_EQ(engine::ScreenCapture::CaptureScreenshotAsImage().GetPixel(960, 540), (engine::Color32{0, 0, 0, 255}));
  AppDisplay pictures;
  std::string error;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  EXPECT_EQ(engine::ScreenCapture::CaptureScreenshotAsImage().GetPixel(960, 540), (engine::Color32{255, 0, 0, 255}));
  EXPECT_EQ(pictures.ScreenshotsWritten(), 0);
}

TEST_F(AppDisplayTest, TheLimitByWidthHelperMeasuresWhatTheScreenShows) {
  AppDisplay pictures;
  std::string error;
  ASSERT_TRUE(pictures.Start(DisplayOptions{}, false, &error)) << error;
  auto page = engine::GameObject::Create("Page");
  page->AddComponent<engine::ui::Canvas>();
  auto go = engine::GameObject::Create("Name", page.get());
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};  // top-left corner, 600 x 60
  rt->sizeDelta = {600, 60};
  auto* text = go->AddComponent<engine::ui::Text>();
  text->fontSize = 40;
  text->wrap = false;
  // "WWWW" is far wider than "iiii" in the typeface: the helper cuts by real advances.
  EXPECT_EQ(Util::GetLimitNumString(text, "iiiiiiii", 150), "iiiiiiii");
  std::string cut = Util::GetLimitNumString(text, "WWWWWWWW", 150);
  ASSERT_NE(cut, "WWWWWWWW");
  text->text = cut;
  engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
  int right = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 600; ++x) {
      engine::Color32 c = shot.GetPixel(x, y);
      if (c.r + c.g + c.b > 60) right = std::max(right, x);  // white text on black: no ride, no world
    }
  float measured = Util::GetNumString(text, cut);
  EXPECT_GT(right, static_cast<int>(measured) - 12);  // the last glyph's ink ends near its advance
  EXPECT_LE(right, static_cast<int>(measured) + 1);
}

TEST_F(AppDisplayTest, ClosingTheWindowEndsTheRideAsAQuitWould) {
  std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  DisplayOptions o;
  o.window = true;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);  // the person closes the window at once
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 5; finish", &opt.actions, &error));
  opt.printSeconds = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  EXPECT_TRUE(AppDisplay::CloseRequested());
  EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_LT(r.seconds, 300);  // the ride stopped instead of riding its 5 minutes
  EXPECT_TRUE(r.recordClosed);
  // The close was the window's: once the display is gone, a later ride in this process is not
  // ended by it.
  engine::MainLoop::Reset();
  EXPECT_FALSE(AppDisplay::CloseRequested());
  if (driver.empty()) unsetenv("SDL_VIDEODRIVER");
  else setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
}

TEST_F(AppDisplayTest, TheWindowLosingAndRegainingFocusSendsTheAppToTheBackgroundAndBack) {
  std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  services.RoomInvites().AddRoom("884211", 11, {{"room_id", 7}, {"no", 7}, {"password", "9931"}});
  DisplayOptions o;
  o.window = true;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin")));
  auto& loop = engine::MainLoop::Get();
  I18N::manager->current_dict = nlohmann::json{{"RoomInviteCode", "房间号："}, {"RoomInvitePassword", "，密码："}};
  engine::Clipboard::SetText("快来和我一起骑行！房间号：884211，密码：9931]");
  const std::string shown = Util::GetShowID();
  auto focus = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  };
  // In the background: the hide event, the same show id.
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(loop.RunUntil([&] { return !services.Logs().RequestsTo("/quorin/event/app/hide").empty(); }, 10));
  EXPECT_EQ(Util::GetShowID(), shown);
  EXPECT_TRUE(services.Logs().RequestsTo("/quorin/event/app/show").empty());
  // Back: a new show id, the show event and the clipboard's invitation checked.
  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(loop.RunUntil([&] { return !services.Logs().RequestsTo("/quorin/event/app/show").empty(); }, 10));
  EXPECT_NE(Util::GetShowID(), shown);
  EXPECT_TRUE(loop.RunUntil(
      [&] { return !services.Http().RequestsTo("/api/v2/match/room/7/checkinfo").empty(); }, 10));
  EXPECT_EQ(engine::Clipboard::GetText(), "");
  engine::Clipboard::Reset();
  engine::MainLoop::Reset();
  if (driver.empty()) unsetenv("SDL_VIDEODRIVER");
  else setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
}

TEST_F(AppDisplayTest, AScriptedRideLeavesPicturesOfTheRideAndTheResult) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  auto dir = std::filesystem::path(data().Path()) / "shots";
  DisplayOptions o;
  o.screenshotEvery = 30;
  o.screenshotDir = dir.string();
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  RideScriptOptions opt;
  // 90 seconds at 350 W: past the 500 m a ride needs for its result page.
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 1.5; finish", &opt.actions, &error));
  opt.rider = {RiderStep{0, 350, 90, 150}};
  opt.printSeconds = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  for (const char* name : {"ride-00-30.png", "ride-01-00.png", "ride-01-30.png", "result.png"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  engine::Image shot;
  ASSERT_EQ(engine::Image::LoadFile((dir / "ride-01-00.png").string(), shot), engine::ImageError::None);
  ASSERT_EQ(shot.width(), 1920);
  ASSERT_EQ(shot.height(), 1080);
  // The chase camera follows the own rider: the cyclist in the colour of the jersey worn is in
  // the middle of the lower half of the picture, on the grey road beside it (above the live-data
  // strip and the power chart), under a blue sky.
  std::string jersey;
  if (auto* gc = GameController::manager)
    if (auto it = gc->userInfo.equipmentDict.find("jerseys"); it != gc->userInfo.equipmentDict.end()) jersey = it->second.rid;
  engine::Color want = jersey.empty() ? engine::Color{1.0f, 0.408f, 0.286f, 1} : AppDisplay::EquipmentColour(jersey);
  // The 3D world lights its models: a jersey pixel is the jersey's colour in some light (its
  // channels in proportion, brightness between half and a little over full).
  int body = 0, grey = 0;
  const float w2 = want.r * want.r + want.g * want.g + want.b * want.b;
  for (int y = 560; y < 940; ++y)
    for (int x = 840; x < 1080; ++x) {
      engine::Color32 c = shot.GetPixel(x, y);
      float cr = c.r / 255.0f, cg = c.g / 255.0f, cb = c.b / 255.0f;
      float k = (cr * want.r + cg * want.g + cb * want.b) / w2;
      if (k > 0.45f && k < 1.15f && std::abs(cr - k * want.r) < 0.06f && std::abs(cg - k * want.g) < 0.06f &&
          std::abs(cb - k * want.b) < 0.06f)
        ++body;
    }
  for (int y = 740; y < 805; ++y)
    for (int x = 600; x < 800; ++x) {
      engine::Color32 c = shot.GetPixel(x, y);
      if (c.r > 70 && c.r < 95 && std::abs(c.r - c.b) < 8 && std::abs(c.r - c.g) < 8) ++grey;
    }
  EXPECT_GT(body, 2000) << "jersey " << jersey;
  EXPECT_GT(grey, 8000);
  // No picture is a white block: no 24 x 24 square of the screen is plain white.
  auto white = [&shot](int x, int y) {
    engine::Color32 c = shot.GetPixel(x, y);
    return c.r > 250 && c.g > 250 && c.b > 250;
  };
  int blocks = 0;
  for (int y = 0; y + 24 <= shot.height(); y += 12)
    for (int x = 0; x + 24 <= shot.width(); x += 12) {
      bool all = true;
      for (int dy = 0; dy < 24 && all; dy += 3)
        for (int dx = 0; dx < 24 && all; dx += 3) all = white(x + dx, y + dy);
      if (all && blocks++ == 0) ADD_FAILURE() << "a white block at " << x << "," << y;
    }
  EXPECT_EQ(blocks, 0);
  engine::Color32 sky = shot.GetPixel(960, 20);
  EXPECT_GT(sky.b, sky.r + 60);
}

// The riders the ride's frames draw lean as their bikes lean into the bends: the own rider's
// drawn lean follows its bike's, to the same side, through the bends of the fixture's route.
TEST_F(AppDisplayTest, TheRidersDrawnLeanAsTheirBikesLeanIntoTheBends) {
  int leaning = 0, checked = 0;
  RideWithPictures("signin; connect; freeride; start; ride 2; finish", 0, [&](int second, AppDisplay& pictures) {
    BikeManager* bm = RideComposition::current ? RideComposition::current->driver : nullptr;
    if (!bm || !bm->primaryBike) return;
    const float lean = bm->primaryBike->bikeController->lastAngle * engine::kDeg2Rad;
    for (const engine::render::WorldRider& r : pictures.RidersDrawn()) {
      if (!r.own) continue;
      ++checked;
      if (std::abs(lean) < 0.05f) continue;
      ++leaning;
      EXPECT_GT(r.roll * lean, 0) << "second " << second << ": drawn " << r.roll << ", the bike's " << lean;
      EXPECT_NEAR(r.roll, lean, 0.1f) << "second " << second;
    }
  });
  EXPECT_GT(checked, 100);
  EXPECT_GT(leaning, 3) << "the route's bends";
}

// In a crowd, the riders around the watched one turn their heading and lean only for their
// pictures (and once a second): between the pictures the frames leave them behind, and every
// picture draws them heading along their road as it runs where they stand.
TEST_F(AppDisplayTest, TheCrowdsRidersAroundAreDrawnHeadingAlongTheirRoad) {
  int behind = 0, drawn = 0;
  RideWithPictures("signin; connect; freeride; start; ride 3; finish", 400, [&](int second, AppDisplay& pictures) {
    BikeManager* bm = RideComposition::current ? RideComposition::current->driver : nullptr;
    if (!bm) return;
    std::map<uint32_t, const FixRouteControl*> later;
    for (const auto& [id, bike] : bm->GetPeers())
      if (bike && bike->bikeController && bike->bikeController->headingForPictures && AppDisplay::DrawnInWorld(*bike)) {
        later[id] = bike->bikeController;
        behind += bike->bikeController->HeadingBehind();
      }
    // The picture's riders, as the frame's picture takes them.
    EXPECT_FALSE(pictures.RidersDrawn().empty());
    for (const auto& [id, c] : later) {
      ++drawn;
      EXPECT_FALSE(c->HeadingBehind()) << "second " << second << ", rider " << id;
      // The road's way 2 m on from where the bike stands, in its lane and direction.
      const CatumRomTracker& t = *c->tracker;
      const float on = t.currentDistance + (c->direction ? 2.0f : -2.0f);
      engine::Vector3 way = t.route->GetPointAtDistance(on, c->LaneOffset(), t) - c->target_pos;
      way.y = 0;
      engine::Vector3 f = c->transform().Rotation() * engine::Vector3::Forward();
      f.y = 0;
      const float cosine = engine::Vector3::Dot(way.Normalized(), f.Normalized());
      EXPECT_GT(cosine, std::cos(10 * engine::kDeg2Rad)) << "second " << second << ", rider " << id;
    }
  });
  EXPECT_GT(behind, 20) << "the riders around wait for their pictures";
  EXPECT_GT(drawn, 20);
}

// The ride clock of the rowing run, on the main loop's time from a fixed start.
std::atomic<int64_t> rowClockMs{1767225600000};
int64_t RowClock() { return rowClockMs.load(); }
class RowClockTicker : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { rowClockMs.store(1767225600000 + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

// Free rowing as the pictures show it from the first one on: water below the horizon, sky above
// it, and the white boat ahead of the camera in the middle of the picture.
TEST_F(AppDisplayTest, FreeRowingIsOnTheWaterTheRightWayUpWithTheBoatAhead) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  auto dir = std::filesystem::path(data().Path()) / "rows";
  DisplayOptions o;
  o.screenshotEvery = 5;
  o.screenshotDir = dir.string();
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
  opt.simDevices = [](engine::sim::SimBluetoothScript& s) { s.rider.steps = {{1e9, 300, 0, 0, 130, 26}}; };
  opt.printSeconds = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  RideClock::Set(&RowClock);
  NetworkController::localClock = &RowClock;
  services.Realtime().SetClock(&RowClock);
  auto clock = engine::GameObject::Create("RowingClock");
  clock->DontDestroyOnLoad();
  clock->AddComponent<RowClockTicker>();
  RowClockTicker::Tick();
  struct Reset {
    ~Reset() {
      RideClock::Set(nullptr);
      NetworkController::localClock = nullptr;
    }
  } reset;
  ASSERT_NO_FATAL_FAILURE(simrower::PickAndConnect("5A:00:00:00:00:04"));
  auto& loop = engine::MainLoop::Get();
  bool entered = false;
  StartFreeRow([&](bool e) { entered = e; });
  ASSERT_TRUE(loop.RunUntil([&] { return entered; }, 10));
  ASSERT_TRUE(loop.RunUntil(
      [] {
        return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRowingScene && !engine::SceneManager::IsLoading() &&
               RideComposition::current && RideComposition::current->rideStarted;
      },
      30));
  loop.RunFor(61);
  for (const char* name : {"ride-00-05.png", "ride-01-00.png"}) {
    SCOPED_TRACE(name);
    engine::Image shot;
    ASSERT_EQ(engine::Image::LoadFile((dir / name).string(), shot), engine::ImageError::None);
    int water = 0, sky = 0, hull = 0;
    // Beside the boat, low in the picture: open water (blue, dark in red).
    for (int y = 760; y < 960; y += 4)
      for (int x = 120; x < 620; x += 4) {
        engine::Color32 c = shot.GetPixel(x, y);
        water += c.b > c.r + 50 && c.r < 110;
      }
    // High in the picture, under the figures: a light sky.
    for (int y = 180; y < 300; y += 4)
      for (int x = 120; x < 620; x += 4) {
        engine::Color32 c = shot.GetPixel(x, y);
        sky += c.b > 200 && c.g > 130 && c.b > c.r + 60;
      }
    // Ahead of the camera, in the middle of the lower half: the white hull.
    for (int y = 560; y < 960; y += 2)
      for (int x = 820; x < 1100; x += 2) {
        engine::Color32 c = shot.GetPixel(x, y);
        hull += c.r > 200 && c.g > 200 && c.b > 200;
      }
    EXPECT_GT(water, 50 * 125 * 8 / 10);
    EXPECT_GT(sky, 30 * 125 * 8 / 10);
    EXPECT_GT(hull, 40);
  }
}

#if defined(QUORIN_HAVE_XTEST)
// The window's picture of the ride as the X server shows it, next to a screenshot of the same
// moment: a screen of 960 x 540 and a window of its size, so the two compare pixel by pixel.
TEST_F(AppDisplayTest, UnderXvfbTheRideWindowShowsThe3DWorldAndTheHudAsTheScreenshotDoes) {
  constexpr int kW = 960, kH = 540;
  testing::XvfbServer server;  // goes last: the window and the X connection go before it
  std::string display, error;
  if (!server.Start("1280x800x24", &display, &error)) GTEST_SKIP() << error;
  std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  std::string savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", display.c_str(), 1);
  engine::QualitySettings::Reset();  // no resolution of an earlier graphics level
  engine::AppConfig::Set("screen_width", "960");
  engine::AppConfig::Set("screen_height", "540");
  engine::AppConfig::Set("window_scale", "1");
  struct Restore {
    std::string driver, display;
    ~Restore() {
      engine::MainLoop::Get().SetTimeScale(1);
      engine::QualitySettings::Reset();
      for (const char* key : {"screen_width", "screen_height", "window_scale"}) engine::AppConfig::Unset(key);
      if (driver.empty()) unsetenv("SDL_VIDEODRIVER");
      else setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
      if (display.empty()) unsetenv("DISPLAY");
      else setenv("DISPLAY", display.c_str(), 1);
    }
  } restore{driver, savedDisplay};
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  engine::Log::StartCapture();
  DisplayOptions o;
  o.window = true;
  AppDisplay pictures;
  bool started = pictures.Start(o, false, &error);
  const bool gl = engine::Log::CapturedContains("[Window] OpenGL context");
  engine::Log::StopCapture();
  ASSERT_TRUE(started) << error;
  if (!gl) GTEST_SKIP() << "no OpenGL context for a window on this X server";
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect; freeride; start; ride 0.2", kAlone)));

  struct XConnection {
    Display* x;
    ~XConnection() {
      if (x) XCloseDisplay(x);
    }
  } conn{XOpenDisplay(display.c_str())};
  ASSERT_NE(conn.x, nullptr);
  ::Window root = DefaultRootWindow(conn.x), parent = 0, win = 0, *children = nullptr;
  unsigned int n = 0;
  ASSERT_TRUE(XQueryTree(conn.x, root, &root, &parent, &children, &n));
  for (unsigned int i = 0; i < n && !win; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(conn.x, children[i], &a) && a.map_state == IsViewable && a.width == kW) win = children[i];
  }
  if (children) XFree(children);
  ASSERT_NE(win, 0u) << "no window of the screen's size on the X server";
  // The world held still (virtual time stopped), one more frame shown by the window, then the
  // same moment drawn as a screenshot.
  auto& loop = engine::MainLoop::Get();
  loop.SetTimeScale(0);
  loop.RunFrames(2);
  const int shown = pictures.WindowFramesShown();
  for (int i = 0; i < 2000 && pictures.WindowFramesShown() == shown; ++i) {
    loop.RunFrames(1);
    poll(nullptr, 0, 5);
  }
  ASSERT_GT(pictures.WindowFramesShown(), shown);
  XSync(conn.x, False);
  XImage* img = XGetImage(conn.x, win, 0, 0, kW, kH, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
  ASSERT_EQ(shot.width(), kW);
  auto window = [&](int x, int y) {
    unsigned long p = XGetPixel(img, x, y);
    return engine::Color32{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
  };
  auto diff = [](engine::Color32 a, engine::Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  };
  // The 3D world's sky at the top.
  engine::Color32 sky = window(kW / 2, 4);
  EXPECT_GT(sky.b, sky.r + 20) << "the sky";
  // A HUD button where the page draws it, the same in the window as in the screenshot.
  int bx = -1, by = -1;
  for (auto& go : engine::SceneManager::ActiveScene().rootObjects())
    for (auto* b : go->GetComponentsInChildren<engine::ui::Button>()) {
      engine::Vector2 c = engine::ui::EventSystem::CenterOf(b->gameObject());
      if (bx < 0 && c.x >= 0 && c.y >= 0 && c.x < kW && c.y < kH) {
        bx = static_cast<int>(c.x);
        by = kH - 1 - static_cast<int>(c.y);
      }
    }
  ASSERT_GE(bx, 0) << "no button on the ride's HUD";
  EXPECT_LE(diff(window(bx, by), shot.GetPixel(bx, by)), 8) << "the button at " << bx << ", " << by;
  // Over the whole picture the window and the screenshot agree within the tolerance.
  long total = 0;
  int far = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int d = diff(window(x, y), shot.GetPixel(x, y));
      total += d;
      far += d > 24;
    }
  XDestroyImage(img);
  EXPECT_LE(static_cast<double>(total) / (kW * kH), 3.0) << "the mean difference per pixel";
  EXPECT_LE(far, kW * kH / 100) << "pixels far apart";
}
#endif

}  // namespace
}  // namespace quorin::app
