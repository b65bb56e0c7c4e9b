// The graphics level in the running app: a free ride on the local services whose frame rate
// stays low is offered a lower level; Yes reaches the engine's settings, the ride world's
// terrain and the stored record.
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppServices.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/QualitySettings.h"
#include "engine/Scene.h"
#include "engine/render/Terrain.h"
#include "ride/hud/quality/PictureQualityDialog.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/SystemSettingsInfo.h"
#include "services/GameHelper.h"
#include "services/Performance.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class QualityAppTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::AppConfig::Unset("system_memory_mb");
    engine::QualitySettings::Reset();
    Resources::Clear();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
};

TEST_F(QualityAppTest, ASlowRideIsOfferedALowerLevelAndYesLowersWhatIsDrawn) {
  engine::QualitySettings::Reset();
  engine::AppConfig::SetNumber("system_memory_mb", 4096);  // a large phone: the high level at first start
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  InstallAppServices();
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin; connect; freeride; start; ride 0.0667")));
  auto* gc = GameController::manager;
  ASSERT_TRUE(gc && gc->settingsInfo);
  EXPECT_EQ(gc->settingsInfo->graphQuality, 2);
  EXPECT_EQ(engine::QualitySettings::QualityLevel(), 2);
  EXPECT_TRUE(engine::QualitySettings::Fog());
  // The ride world's terrain follows the level.
  auto terrains = engine::render::Terrain::All();
  ASSERT_EQ(terrains.size(), 1u);
  EXPECT_FLOAT_EQ(terrains[0]->detailObjectDensity, 1.0f);
  EXPECT_FLOAT_EQ(terrains[0]->heightmapPixelError, 5);
  // The performance page would record where the rider's bike is.
  auto place = Performance::ownBike ? Performance::ownBike() : std::nullopt;
  ASSERT_TRUE(place);
  EXPECT_GT(place->roadId, 0);
  EXPECT_GT(place->distance, 0);
  auto* dialog = PictureQualityDialog::instance;
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->IsShow());

  // The phone struggles: 20 frames a second for a minute and more.
  auto& loop = engine::MainLoop::Get();
  loop.SetFrameInterval(1.0 / 20);
  ASSERT_TRUE(loop.RunUntil([&] { return dialog->IsShow(); }, 30.0));
  auto panels = GameController::rideDisplay ? GameController::rideDisplay() : std::nullopt;
  ASSERT_TRUE(panels);
  EXPECT_TRUE(panels->qualityDialogShown);  // no other dialog opens over it
  EXPECT_EQ(dialog->noTimeText->text, "(30s)");
  ASSERT_TRUE(dialog->yesBtn->Click());
  EXPECT_FALSE(dialog->IsShow());
  EXPECT_EQ(gc->settingsInfo->graphQuality, 1);
  EXPECT_EQ(engine::QualitySettings::QualityLevel(), 1);
  EXPECT_FALSE(engine::QualitySettings::Fog());
  EXPECT_FLOAT_EQ(engine::QualitySettings::MainCameraFarClip(), 700);
  EXPECT_FLOAT_EQ(terrains[0]->detailObjectDensity, 0.5f);
  EXPECT_FLOAT_EQ(terrains[0]->heightmapPixelError, 10);
  auto saved = SystemSettingsInfo::ParseSystemInfo();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->graphQuality, 1);
  loop.SetFrameInterval(1.0 / 60);
}

// The server's console switch for the remembered rider, answered "is_open": true by the local
// API server, as the running app asks for it after sign-in.
TEST_F(QualityAppTest, TheServersConsoleSwitchOpensTheConsoleOnlyWhereItIsAllowed) {
  struct Case {
    const char* name;
    const char* serverType;
    const char* setting;
    bool opens;
  } cases[] = {
      {"test server", "CN_TEST", "on", true},
      {"test server, setting off", "CN_TEST", "off", false},
#ifdef NDEBUG
      {"production server in a release build", "US", "on", false},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::MainLoop::Reset();
    testing::TempDataDir data;
    engine::AppConfig::Set("server_type", c.serverType);
    engine::AppConfig::Set("diagnostics_console", c.setting);
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    LocalServices& services = rider.services;
    int asked = 0;
    services.Http().Route("POST", "/api/v1/config/check/log", [&asked](const testing::LocalHttpServer::Request&) {
      ++asked;
      return testing::LocalHttpServer::Reply::Json(R"({"code":200,"data":{"is_open":true}})");
    });
    InstallAppServices();
    ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin")));
    engine::MainLoop::Get().RunUntil([&] { return asked > 0 && (GameHelper::Instance && GameHelper::Instance->Shown()); },
                                     c.opens ? 5.0 : 1.0);
    EXPECT_GT(asked, 0);
    ASSERT_NE(GameHelper::Instance, nullptr);
    EXPECT_EQ(GameHelper::Instance->Shown(), c.opens);
    engine::AppConfig::Unset("server_type");
    engine::AppConfig::Unset("diagnostics_console");
    Resources::Clear();
    engine::MainLoop::Reset();
  }
}

}  // namespace
}  // namespace quorin::app
