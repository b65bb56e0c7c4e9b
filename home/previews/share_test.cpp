/*
 * Exercises the share pictures and the home figure on simulated engine services. The share tests
 * draw a two-colour screen, run the capture routines on the test loop, load the PNG back from disk
 * and then hand its path to the simulated system and activity, which record what was shared. The
 * clock, the user id and the simulated services are static state, so the fixture sets them before
 * each test and clears them afterwards. The figure tests build a small object tree by hand, feed
 * it a rider through a static source and read back the camera, materials and active flags.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/plugins/activity/SimMainActivity.h"
#include "foundation/UtilColor.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/storage/Paths.h"
#include "foundation/DateUtils.h"
#include "home/previews/IndexPlayer.h"
#include "home/previews/ScreenshortTool.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::Color32;

// Each test gets its own data folder, a fixed clock, user 1001 and a screen with known colours.
class ShareTest : public engine::render::test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    data = std::make_unique<testing::TempDataDir>();
    renderer->InstallScreenCapture();
    engine::ScreenCapture::SetScreenSize(kW, kH);
    engine::SimSystem::Install();
    engine::SimMainActivity::Install();
    ShareUtils::Reset();
    // 14:05:09 local time on 3 March 2024.
    int64_t local = DateTime::FromCivil(2024, 3, 3, 14, 5, 9, 0, DateTime::Kind::Local).milliseconds;
    // The clock must return UTC, while the file name is expected in local time. The zone's offset
    // is therefore measured and subtracted: at UTC+8 the clock returns 06:05:09 UTC, which reads
    // as 14:05:09 locally, so the expected name holds in other time zones too.
    int64_t offset = DateTime::FromUnixMillisecondsLocal(local).milliseconds - local;
    ScreenshortTool::clock = [local, offset] { return local - offset; };
    auto root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    GameController::manager = gc;
    // The id names the user's folder, so the pictures are expected under 1001/shareimgs.
    gc->userInfo.id = 1001;
    // A red left half and a blue right half on screen.
    auto* canvas = MakeCanvas("Canvas");
    // The two images meet at the middle of the canvas, so the colour of a captured pixel tells
    // which part of the screen it came from.
    MakeImage(canvas, "Red", {-50, 0}, {100, 100}, {1, 0, 0, 1});
    MakeImage(canvas, "Blue", {50, 0}, {100, 100}, {0, 0, 1, 1});
  }
  void TearDown() override {
    // The clock and the manager are static and would otherwise carry over into the next test, the
    // manager as a pointer to this test's controller.
    ScreenshortTool::clock = nullptr;
    ShareUtils::Reset();
    engine::SimMainActivity::Uninstall();
    engine::SimSystem::Uninstall();
    GameController::manager = nullptr;
    data.reset();
    RenderTest::TearDown();
  }
  std::unique_ptr<testing::TempDataDir> data;
  GameController* gc = nullptr;
};

TEST_F(ShareTest, ShareFolderAndFileName) {
  ScreenshortTool::StartAShareFollow();
  // StartAShareFollow has already made the folder by this point, before a file name is asked for.
  auto folder = std::filesystem::path(engine::Paths::PersistentDataPath()) / "1001" / "shareimgs";
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(ScreenshortTool::FileName(), (folder / "shareimgs2024-03-03-14-05-09.png").string());
  // Moving the clock shows that the name belongs to the share and is not built anew on each call.
  // Only the next StartAShareFollow lets the new time, the Unix epoch, into the name.
  ScreenshortTool::clock = [] { return int64_t{0}; };
  EXPECT_EQ(ScreenshortTool::FileName(), (folder / "shareimgs2024-03-03-14-05-09.png").string());  // kept
  ScreenshortTool::StartAShareFollow();
  EXPECT_NE(ScreenshortTool::FileName(), (folder / "shareimgs2024-03-03-14-05-09.png").string());
}

// One share owns one file name and one picture width. The first capture sets the width to 160; a
// later 60 by 50 capture in the same share overwrites the file as 160 by 50, taking just its
// height from the new rectangle.
TEST_F(ShareTest, ScreenCapturesKeepFirstWidthAndReadTheFrame) {
  ScreenshortTool::StartAShareFollow();
  bool done = false;
  engine::StartRoutine(ScreenshortTool::GetScreenTexture({0, 0, 160, 100}, [&] { done = true; }));
  // The callback comes about a second after the capture, so three frames are too few and the 1.1
  // seconds below are enough.
  loop().RunFrames(3);
  EXPECT_FALSE(done);  // a second after writing
  loop().RunFor(1.1);
  ASSERT_TRUE(done);
  engine::Image a;
  ASSERT_EQ(engine::Image::LoadFile(ScreenshortTool::FileName(), a), engine::ImageError::None);
  EXPECT_EQ(a.width(), 160);
  Color32 left = a.GetPixel(20, 50), right = a.GetPixel(140, 50);
  // The colours are checked against loose bounds, so small rendering differences do not fail the
  // test.
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.b, 50);
  EXPECT_GT(right.b, 200);

  // A second, narrower capture of the same share keeps the first width and the file.
  done = false;
  engine::StartRoutine(ScreenshortTool::GetScreenTexture({100, 0, 60, 50}, [&] { done = true; }));
  loop().RunFor(1.2);
  ASSERT_TRUE(done);
  engine::Image b;
  ASSERT_EQ(engine::Image::LoadFile(ScreenshortTool::FileName(), b), engine::ImageError::None);
  EXPECT_EQ(b.width(), 160);
  EXPECT_EQ(b.height(), 50);
  EXPECT_GT(b.GetPixel(10, 10).b, 200);  // the rectangle starts in the blue half

  // A new share gets its own width.
  ScreenshortTool::StartAShareFollow();
  // The clock moves along with the new share, which gives this capture a different time for its
  // name.
  ScreenshortTool::clock = [] { return int64_t{1700000000000}; };
  // A null callback is accepted: the picture is still written.
  engine::StartRoutine(ScreenshortTool::GetScreenTexture({0, 0, 60, 40}, nullptr));
  loop().RunFor(1.2);
  engine::Image c;
  ASSERT_EQ(engine::Image::LoadFile(ScreenshortTool::FileName(), c), engine::ImageError::None);
  EXPECT_EQ(c.width(), 60);
}

TEST_F(ShareTest, CameraCaptureWritesAndShares) {
  ScreenshortTool::StartAShareFollow();
  auto cam = engine::GameObject::Create("ShareCamera");
  auto* camera = cam->AddComponent<engine::render::Camera>();
  bool done = false;
  engine::StartRoutine(ScreenshortTool::ScreenCaptureCamera(camera, {50, 25, 100, 50}, [&] { done = true; }));
  // Unlike the screen capture, the camera capture calls back within two frames, with no wait of a
  // second.
  loop().RunFrames(2);
  ASSERT_TRUE(done);
  // The camera's depth must be 0 once the capture is over, so the capture leaves no changed
  // drawing order behind.
  EXPECT_EQ(camera->depth, 0);
  engine::Image img;
  ASSERT_EQ(engine::Image::LoadFile(ScreenshortTool::FileName(), img), engine::ImageError::None);
  EXPECT_EQ(img.width(), 100);
  EXPECT_EQ(img.height(), 50);

  int called = 0;
  // The callback runs before the call returns, and only when the file exists: the missing name
  // below adds neither a call nor a shared entry.
  ShareUtils::ShareImgByFileName(ScreenshortTool::FileName(), [&] { ++called; });
  EXPECT_EQ(called, 1);
  ASSERT_EQ(engine::SimSystem::Shared().size(), 1u);
  EXPECT_EQ(engine::SimSystem::Shared()[0].first, ScreenshortTool::FileName());
  ShareUtils::ShareImgByFileName(ScreenshortTool::FileName() + ".missing", [&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_EQ(engine::SimSystem::Shared().size(), 1u);

  // The first argument reaches the activity as the number beside the path, 0 for the first entry
  // and 1 for the second.
  ShareUtils::Share(0, ScreenshortTool::FileName());
  ShareUtils::Share(1, ScreenshortTool::FileName());
  auto shared = engine::SimMainActivity::SharedImages();
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0], std::make_pair(ScreenshortTool::FileName(), int64_t{0}));
  EXPECT_EQ(shared[1].second, 1);
}

// The home figure.
struct Figure {
  std::shared_ptr<engine::GameObject> go;
  IndexPlayer* player;
  engine::render::Camera* cam;
  std::vector<std::shared_ptr<engine::GameObject>> keep;
  PlayerMaterial female, male, maleFace;
  // The local shared pointer ends here, so the returned raw pointer relies on the engine's object
  // tree to keep the child alive.
  engine::GameObject* Make(const char* name) {
    auto g = engine::GameObject::Create(name, go.get());
    return g.get();
  }
  Figure() {
    go = engine::GameObject::Create("IndexPlayer");
    // The object stays inactive while its fields are filled. The test sets the rider first and
    // then activates it, so the player starts with everything in place.
    go->SetActive(false);
    player = go->AddComponent<IndexPlayer>();
    cam = Make("Camera")->AddComponent<engine::render::Camera>();
    player->selfCamera = cam;
    player->normalBikeWhole = {Make("BikeA"), Make("BikeB")};
    player->normalRowerRole = {Make("RowerF"), Make("RowerM")};
    player->normalFBikeBody = {Make("BodyF")};
    player->normalMBikeBody = {Make("BodyM")};
    player->bikeTransList = {Make("Turn")};
    player->femaleMaterial = {&female};
    // The empty slot in the middle checks that tinting skips a null material and still reaches the
    // one after it.
    player->maleMaterial = {&male, nullptr, &maleFace};
  }
};

class FigureTest : public testing::EngineTest {
 protected:
  void TearDown() override {
    IndexPlayer::riderSource = nullptr;
    EngineTest::TearDown();
  }
  // The player reads the source again on later calls, so a test can change the rider while the
  // figure is shown.
  void Rider(int sex, int skin, ConnectMode mode = ConnectMode::Bicycle) {
    IndexPlayer::riderSource = [=] { return IndexPlayer::Rider{sex, skin, mode}; };
  }
};

TEST_F(FigureTest, PresetsPoseTurnAndBodies) {
  Rider(0, 2);
  Figure f;
  f.go->SetActive(true);
  loop().RunFrame();
  EXPECT_EQ(IndexPlayer::manager, f.player);
  EXPECT_FLOAT_EQ(f.cam->fieldOfView, 20);  // WholeBody at 20 on start
  EXPECT_FLOAT_EQ(f.cam->transform().localPosition().z, -9.414f);
  // y and z are the turntable's rotation in degrees, camZ is the camera's local depth, and bodies
  // tells whether both bike bodies are shown.
  struct Case { int preset; float y, z, camZ; bool bodies; };
  // Preset 3 hides the bodies and preset 4 follows it to prove that they come back. The value 9
  // matches no listed preset and must give the same pose as 5.
  const std::vector<Case> cases = {
      {0, 23, 0, -9.414f, true}, {1, 40, 0, -5.36f, true}, {2, 20, 0, -5.36f, true},
      {3, 53, -10, -9.49f, false}, {4, 0, 0, -8.8f, true}, {5, 0, 0, -9.45f, true}, {9, 0, 0, -9.45f, true}};
  for (const auto& c : cases) {
    f.player->SetPlayerCamera(static_cast<PlayerCameraType>(c.preset), 30);
    EXPECT_FLOAT_EQ(f.cam->fieldOfView, 30);
    EXPECT_FLOAT_EQ(f.cam->transform().localPosition().z, c.camZ) << c.preset;
    EXPECT_EQ(f.player->bikeTransList[0]->transform().localRotation(), engine::Quaternion::Euler(0, c.y, c.z)) << c.preset;
    EXPECT_EQ(f.player->normalFBikeBody[0]->activeSelf(), c.bodies) << c.preset;
    EXPECT_EQ(f.player->normalMBikeBody[0]->activeSelf(), c.bodies) << c.preset;
  }
  // The upper-body pose's rotation.
  f.player->SetPlayerCamera(PlayerCameraType::Helmet, 20);
  EXPECT_EQ(f.cam->transform().localRotation(), engine::Quaternion::Euler(-10, -1.502f, 0));
  // A second figure gives way.
  Figure g;
  g.go->SetActive(true);
  loop().RunFrame();
  // The first figure is already the manager, so the newcomer is destroyed within a frame. The
  // shared pointer keeps the destroyed object readable here.
  EXPECT_TRUE(g.go->destroyed());
}

// The sex picks the material list, 0 for female and 1 for male, and the skin number picks the
// colour. Skin 5 is accepted and 6 is not.
TEST_F(FigureTest, SkinTintBySex) {
  Rider(0, 2);
  Figure f;
  f.go->SetActive(true);  // shown: tinted
  // No frame has run yet: activating the object is enough to apply the tint.
  EXPECT_EQ(f.female.colors.at("_Color"), Util::GetColorFromString("#C68642FF"));
  EXPECT_TRUE(f.male.colors.empty());
  Rider(1, 5);
  f.player->InitUI();
  EXPECT_EQ(f.male.colors.at("_Color"), Util::GetColorFromString("#F3D9B3FF"));
  EXPECT_EQ(f.maleFace.colors.at("_Color"), Util::GetColorFromString("#F3D9B3FF"));
  // Values outside the lists keep the look and are logged.
  engine::Log::StartCapture();
  Rider(1, 6);
  // The earlier tint is cleared so that an empty map proves nothing was written for the refused
  // values.
  f.male.colors.clear();
  f.player->InitUI();
  EXPECT_TRUE(f.male.colors.empty());
  Rider(3, 1);
  f.player->InitUI();
  EXPECT_TRUE(f.male.colors.empty());
  EXPECT_TRUE(engine::Log::CapturedContains("unknown skin 6"));
  EXPECT_TRUE(engine::Log::CapturedContains("unknown sex 3"));
}

TEST_F(FigureTest, RowerFigureBySex) {
  Rider(1, 0, ConnectMode::Rower);
  Figure f;
  f.go->SetActive(true);
  // In rower mode the sex is the index into normalRowerRole, so 1 shows the second figure, and
  // both bikes are hidden.
  f.player->ChangeRowerRole();
  EXPECT_TRUE(f.player->normalRowerRole[1]->activeSelf());
  EXPECT_FALSE(f.player->normalRowerRole[0]->activeSelf());
  EXPECT_FALSE(f.player->normalBikeWhole[0]->activeSelf());
  EXPECT_FALSE(f.player->normalBikeWhole[1]->activeSelf());
  Rider(1, 0, ConnectMode::Bicycle);
  f.player->ChangeRowerRole();
  EXPECT_FALSE(f.player->normalRowerRole[1]->activeSelf());
  EXPECT_FALSE(f.player->normalBikeWhole[0]->activeSelf());  // left to the dressing pages
  engine::Log::StartCapture();
  // The rider is in bicycle mode here, so the empty list is reported whatever the mode. The logged
  // text means "no rowing role".
  f.player->normalRowerRole.clear();
  f.player->ChangeRowerRole();
  EXPECT_TRUE(engine::Log::CapturedContains("没有划船角色"));
}

}  // namespace
}  // namespace quorin
