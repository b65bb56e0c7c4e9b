// The ride survey after an interrupted ride, as a rider meets it: the app is killed mid-ride
// with the survey on; on the next start the rider declines going back into the ride, the ride
// is queued for upload and the survey of that ride is asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "local/LocalServices.h"
#include "local/LocalSocial.h"
#include "app/RideScript.h"
#include "engine/MainLoop.h"
#include "foundation/InfoConfirmAlert.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "social/CSRCode.h"
#include "social/CSRUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class SurveyRestoreTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    LocalSocialFixture::Reset();
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  static void Run(LocalServices& services, const std::string& script) {
    RideScriptOptions opt;
    std::string error;
    ASSERT_TRUE(RideScript::Parse(script, &opt.actions, &error)) << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  }
  static size_t SurveyFiles() {
    size_t n = 0;
    std::error_code ec;
    const std::string folder = CSRCode::Get().floderPath;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); ++it)
      n += it->is_regular_file();
    return n;
  }
};

TEST_F(SurveyRestoreTest, AnInterruptedRideAsksItsSurveyOnceItIsQueuedForUpload) {
  std::string error;
  {
    LocalServices services;
    ASSERT_TRUE(services.Start(&error)) << error;
    LocalSocialFixture::surveyOn = true;
    ASSERT_NO_FATAL_FAILURE(Run(services, "signin; connect; freeride; start; ride 90"));
    // The ride's survey file waits, unanswered; the app dies here.
    ASSERT_EQ(SurveyFiles(), 1u);
    EXPECT_FALSE(CSRCode::Get().curResearchInfo.finish);
    engine::MainLoop::Reset();
  }
  LocalServices services;
  ASSERT_TRUE(services.Start(&error)) << error;
  LocalSocialFixture::surveyOn = true;
  ASSERT_NO_FATAL_FAILURE(Run(services, "signin"));
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 10)) << "no question about the unfinished ride";
  EXPECT_EQ(alert->contentText->text, I18N::GetText("Back to Unfinished Riding"));
  // The home page has asked whether the survey is on.
  ASSERT_TRUE(loop().RunUntil([] { return CSRCode::Get().showCSR(); }, 10));
  // No: the ride goes to the upload queue and its survey is asked.
  ASSERT_TRUE(alert->cancelBtn->Press());
  EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
  CSRUI* survey = CSRUI::instance;
  ASSERT_NE(survey, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return survey->gameObject()->activeInHierarchy(); }, 5));
  EXPECT_TRUE(CSRCode::Get().curResearchInfo.finish);
  // The answered file stands in for the unfinished one.
  ASSERT_TRUE(loop().RunUntil([] { return SurveyFiles() == 1u; }, 5));
}

}  // namespace
}  // namespace quorin::app
