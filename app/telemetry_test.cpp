// The data-collection events as the running app sends them: the local services, the app's
// composition, a rider signed in through the login page. Each event reaches the local log server
// only while the rider's privacy consent holds; a failed block of a ride's upload is reported by
// the root's upload-error handler.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/WebRequest.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/assets/AddressableManager.h"
#include "settings/SettingsEntry.h"
#include "settings/SettingsUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using testing::LocalHttpServer;

// Both tests drive one signed-in rider against local servers and judge each event by what the log
// server received. The first raises events directly from a table, once without consent and once
// with it. The second lets a real ride upload fail and reads the report that follows.
class TelemetryAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rider.Start());
  }
  void TearDown() override {
    // The loop is reset while the rider and its services still exist, since fixture members are
    // destroyed only after TearDown returns.
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  // Lets every request under way reach its server.
  bool Settle() {
    // The result is fixed before the three extra frames run, so a request started in those frames
    // does not change it. False means requests were still pending at the limit.
    bool ok = loop().RunUntil([] { return engine::WebRequest::PendingCount() == 0; }, 10);
    loop().RunFrames(3);
    return ok;
  }
  SignedInRider rider;
  // Declared after rider because members are initialised in declaration order and this binds to
  // rider's services.
  LocalServices& services = rider.services;
};

TEST_F(TelemetryAppTest, EachEventReachesTheLogServerOnlyWhileTheRiderConsents) {
  ASSERT_NO_FATAL_FAILURE(rider.Ride("signin"));
  auto* gc = GameController::manager;
  ASSERT_NE(gc, nullptr);
  ASSERT_TRUE(gc->privacyAgreed);
  SettingsUI* settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return settings->SystemSettings()->LanguagesReady(); }, 10));
  // Each raise of the settings row saves a different volume: 0.25 in the pass without consent, 0.5
  // in the pass with it.
  float volume = 0.25f;

  struct Row {
    const char* what;
    std::string path;
    std::function<void()> raise;
  };
  // The actions capture the test's locals by reference, so the table must not outlive this test
  // body.
  const std::vector<Row> rows = {
      {"app start", "/quorin/event/app/start", [&] { gc->OnApplicationStart(); }},
      {"to the background", "/quorin/event/app/hide", [&] { gc->OnApplicationPause(true); }},
      {"back to the front", "/quorin/event/app/show", [&] { gc->OnApplicationPause(false); }},
      {"upload error", "/quorin/event/qiniu/ResumableBlockPut",
       [&] { gc->HandleUploadError("RecordUploadMan", {{"offset", 0}, {"error", "block refused"}}); }},
      {"map download failure", "/quorin/event/DownloadMap/onClick",
       [] { AddressableManager::Instance()->SendReportInfo("map 601 failed"); }},
      {"settings saved", "/quorin/event/SystemSettingsUI/Info",
       [&] {
         settings->SystemSettings()->envirVolumeSlider->SetValue(volume);
         volume += 0.25f;
         loop().RunFrames(1);
         // A failed ASSERT in here leaves only the lambda; the row loop carries on, with the test
         // marked as failed.
         ASSERT_TRUE(settings->saveBtn->Press());
         ASSERT_TRUE(loop().RunUntil([&] { return !settings->SystemSettings()->Saving(); }, 5));
       }},
      {"medal error", "/quorin/event/MedalController/ShowMedalsError",
       [&] {
         // The reply is set up inside the action, so each pass plants its own just before the call
         // that needs it.
         services.Http().FailNext("/api/v2/match/medal/release/check",
                                  LocalHttpServer::Reply::Json(R"({"code":200,"data":[{"mid":"x"}]})"));
         NetworkController::manager->ConfimShowMedal(api::MedalType::distance, 42000.0, {});
       }},
  };

  // Without consent nothing goes out.
  ASSERT_TRUE(Settle());
  // Sign-in ran with consent on, so its events are allowed to finish and are then cleared;
  // otherwise they would count against the pass without consent.
  services.Logs().ClearLog();
  gc->privacyAgreed = false;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.raise();
    // Absence proves something only once no request is pending, as a late one could arrive after
    // the check.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(services.Logs().RequestsTo(r.path).empty());
  }
  // With it each event arrives.
  gc->privacyAgreed = true;
  // The log is not cleared between passes: an arrival counts as new here because the first pass
  // expects each path to be empty.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.raise();
    EXPECT_TRUE(loop().RunUntil([&] { return !services.Logs().RequestsTo(r.path).empty(); }, 10));
  }
  auto upload = services.Logs().RequestsTo("/quorin/event/qiniu/ResumableBlockPut");
  ASSERT_FALSE(upload.empty());
  // Comparing parsed JSON ignores key order and spacing.
  EXPECT_EQ(nlohmann::json::parse(upload[0].body),
            nlohmann::json::parse(R"({"ResumableBlockPut":{"offset":0,"error":"block refused"}})"));
}

TEST_F(TelemetryAppTest, AFailedBlockOfTheRideUploadIsReportedByTheRoot) {
  // The storage refuses every block: the ride's upload fails and stays queued.
  services.Storage().FailBlocksFrom("", 0, 1000);
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 3; finish");
  RideResult r = RideScript::Run(services, opt, rider.out);
  // The script is meant to stop at this step; a stop anywhere earlier fails the test and prints
  // the ride's output.
  ASSERT_EQ(r.failedStep, "upload") << r.error << "\n" << rider.out.str();
  ASSERT_FALSE(r.recordKey.empty());
  EXPECT_EQ(services.Storage().CompletedCount(r.recordKey), 0);
  ASSERT_TRUE(loop().RunUntil(
      [&] { return !services.Logs().RequestsTo("/quorin/event/qiniu/ResumableBlockPut").empty(); }, 30));
  auto sent = services.Logs().RequestsTo("/quorin/event/qiniu/ResumableBlockPut");
  // With exceptions turned off, malformed JSON yields a discarded value, so the next check fails
  // and prints the raw body.
  auto body = nlohmann::json::parse(sent[0].body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << sent[0].body;
  EXPECT_EQ(body.size(), 1u) << sent[0].body;
  ASSERT_TRUE(body.contains("ResumableBlockPut")) << sent[0].body;
  // The default of -1 makes a missing offset fail instead of passing as 0.
  EXPECT_EQ(body["ResumableBlockPut"].value("offset", int64_t{-1}), 0) << sent[0].body;
  // A missing error reads as null and fails too; the wording itself is left open.
  EXPECT_TRUE(body["ResumableBlockPut"]["error"].is_string()) << sent[0].body;
}

}  // namespace
}  // namespace quorin::app
