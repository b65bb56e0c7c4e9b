#include "services/PermissionUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/plugins/permission/SimPermissions.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "services/PermissionsState.h"
#include "services/ShellServices.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using Type = PermissionUtils::PermissionType;
using Answer = engine::SimPermissions::Answer;
constexpr const char* kMic = "android.permission.RECORD_AUDIO";

class PermissionUtilsTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::SimPermissions::Uninstall();
    Resources::Clear();
    RegisterShellScenes();
    InstallShellServices();  // installs the simulated service, nothing granted
    Resources::Instantiate("Prefabs/GameController", nullptr);
    loop().RunFrames(2);
    gc = GameController::manager;
    ASSERT_NE(gc, nullptr);
    alert = gc->infoConfirmAlert;
  }
  void TearDown() override {
    engine::SimPermissions::Uninstall();
    Resources::Clear();
    DataDirTest::TearDown();
  }
  // Starts the flow; returns a flag set when it has finished.
  std::shared_ptr<bool> Start(Type type) {
    auto done = std::make_shared<bool>(false);
    engine::StartDetached([](Type t, std::shared_ptr<bool> d) -> engine::Task<void> {
      co_await PermissionUtils::PerMission(t);
      *d = true;
    }(type, done));
    loop().RunFrames(2);
    return done;
  }
  std::string Shown() { return alert->IsShown() ? alert->contentText->text : ""; }

  GameController* gc = nullptr;
  InfoConfirmAlert* alert = nullptr;
};

TEST_F(PermissionUtilsTest, AskingFlowsOnTheSimulatedService) {
  PermissionUtils::SetDic();
  const std::string explain = PermissionUtils::requestPermissionDic[Type::Voice];
  const std::string settings = PermissionUtils::settingDic[Type::Voice];
  ASSERT_EQ(settings, "请前往系统设置中打开麦克风权限，以便正常使用【教练语音】、【约骑语音】等功能");
  auto& store = engine::KeyValueStore::Get();

  // 否: the settings tip at once, no marker, nothing asked; the next flow explains again.
  auto done = Start(Type::Voice);
  EXPECT_EQ(Shown(), explain);
  alert->CancelButtonOnClick();
  loop().RunFrames(2);
  EXPECT_TRUE(*done);
  EXPECT_EQ(Shown(), settings);
  EXPECT_FALSE(store.HasKey("Voice"));
  EXPECT_EQ(engine::SimPermissions::Questions(kMic), 0);
  alert->CancelButtonOnClick();
  EXPECT_EQ(engine::SimPermissions::SettingsOpened(), 0);

  // 是, then the rider refuses the system's question (it may ask again): settings tip, marker.
  engine::SimPermissions::SetAnswer(kMic, Answer::Deny);
  done = Start(Type::Voice);
  EXPECT_EQ(Shown(), explain);
  alert->ConfirmButtonOnClick();
  loop().RunFrames(2);
  EXPECT_TRUE(*done);
  EXPECT_EQ(engine::SimPermissions::Questions(kMic), 1);
  EXPECT_EQ(Shown(), settings);
  EXPECT_EQ(store.GetString("Voice", ""), "Voice");
  EXPECT_FALSE(PermissionUtils::CheckPermission(Type::Voice));
  // "去设置" opens the app's settings page.
  alert->ConfirmButtonOnClick();
  EXPECT_EQ(engine::SimPermissions::SettingsOpened(), 1);

  // Marked: only the settings tip, the system is not asked again.
  engine::SimPermissions::SetAnswer(kMic, Answer::Allow);
  done = Start(Type::Voice);
  EXPECT_TRUE(*done);
  EXPECT_EQ(Shown(), settings);
  EXPECT_EQ(engine::SimPermissions::Questions(kMic), 1);
  alert->CancelButtonOnClick();

  // Granted in the system settings: no dialog at all.
  engine::SimPermissions::SetGranted(kMic, true);
  done = Start(Type::Voice);
  EXPECT_TRUE(*done);
  EXPECT_FALSE(alert->IsShown());
}

TEST_F(PermissionUtilsTest, FirstAnswersOfTheSystemQuestion) {
  struct Case {
    Type type;
    const char* permission;
    Answer answer;
    bool granted;
  } cases[] = {
      {Type::Location, "android.permission.ACCESS_FINE_LOCATION", Answer::Allow, true},
      {Type::Camera, "android.permission.CAMERA", Answer::DenyForever, false},
      {Type::Read, "android.permission.READ_EXTERNAL_STORAGE", Answer::Deny, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PermissionUtils::MarkerOf(c.type));
    engine::SimPermissions::SetAnswer(c.permission, c.answer);
    auto done = Start(c.type);
    ASSERT_TRUE(alert->IsShown());
    alert->ConfirmButtonOnClick();
    loop().RunFrames(2);
    EXPECT_TRUE(*done);
    EXPECT_EQ(PermissionUtils::CheckPermission(c.type), c.granted);
    // The marker is written whatever the answer; a refusal is followed by the settings tip.
    EXPECT_TRUE(engine::KeyValueStore::Get().HasKey(PermissionUtils::MarkerOf(c.type)));
    EXPECT_EQ(alert->IsShown(), !c.granted);
    if (alert->IsShown()) alert->CancelButtonOnClick();
  }
  // Values outside the four types need nothing.
  EXPECT_TRUE(PermissionUtils::CheckPermission(static_cast<Type>(7)));
  EXPECT_TRUE(PermissionUtils::RequestPermission(static_cast<Type>(-1)));
}

TEST_F(PermissionUtilsTest, ReplacedExplanationCountsAsNoAndTheFlowEnds) {
  auto done = Start(Type::Location);
  ASSERT_TRUE(alert->IsShown());
  alert->ShowWithText("Tips", "another question");
  loop().RunFrames(2);
  EXPECT_TRUE(*done);
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey("Location"));
  EXPECT_EQ(engine::SimPermissions::Questions("android.permission.ACCESS_FINE_LOCATION"), 0);
  PermissionUtils::SetDic();
  EXPECT_EQ(Shown(), PermissionUtils::settingDic[Type::Location]);
}

TEST_F(PermissionUtilsTest, SavingPicturesToTheGallery) {
  const std::string bytes = "\x89PNG\r\n\x1a\nfake", album = engine::Paths::PersistentDataPath() + "/Gallery/QuorinMatch/";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  // Refused: nothing saved.
  engine::SimPermissions::SetAnswer("android.permission.READ_EXTERNAL_STORAGE", Answer::DenyForever);
  PermissionUtils::SaveImageToGallery(bytes, "ride.png");
  loop().RunFrames(2);
  alert->ConfirmButtonOnClick();  // 是, then refused
  loop().RunFrames(2);
  EXPECT_FALSE(std::filesystem::exists(album + "ride.png"));
  EXPECT_FALSE(gc->fullScreenWarningAlert->IsShown());
  alert->CancelButtonOnClick();

  engine::SimPermissions::SetGranted("android.permission.READ_EXTERNAL_STORAGE", true);
  PermissionUtils::SaveImageToGallery(bytes, "quiet.png", false);
  loop().RunFrames(2);
  EXPECT_EQ(read(album + "quiet.png"), bytes);
  EXPECT_FALSE(gc->fullScreenWarningAlert->IsShown());
  PermissionUtils::SaveImageToGallery(bytes, "ride.png", true);
  loop().RunFrames(2);
  EXPECT_EQ(read(album + "ride.png"), bytes);
  EXPECT_TRUE(gc->fullScreenWarningAlert->IsShown());
  // A failed save and a name that would leave the album show nothing.
  loop().RunFor(10);
  ASSERT_FALSE(gc->fullScreenWarningAlert->IsShown());
  PermissionUtils::SaveImageToGallery(bytes, "../escape.png", true);
  engine::SimPermissions::SetSaveFails(true);
  PermissionUtils::SaveImageToGallery(bytes, "late.png", true);
  loop().RunFrames(2);
  EXPECT_FALSE(gc->fullScreenWarningAlert->IsShown());
  EXPECT_FALSE(std::filesystem::exists(engine::Paths::PersistentDataPath() + "/Gallery/escape.png"));
  EXPECT_FALSE(std::filesystem::exists(album + "late.png"));
}

// A location grant given on the device page outlives the app's start when the platform keeps
// its grants (a person's app): the next start scans without a dialog. Kept nowhere, the next
// start finds the marker and can only point to the settings.
// The direct requests ask the system only for a missing permission, without the app's dialog
// or marker, and return before the question is asked (it goes on the next frame).
TEST_F(PermissionUtilsTest, DirectRequestsStartTheSystemsQuestionOnlyWhenMissing) {
  using SP = engine::SimPermissions;
  struct Case {
    const char* permission;
    void (*request)();
  };
  const Case cases[] = {{"android.permission.ACCESS_FINE_LOCATION", PermissionUtils::CheckBLEPermission},
                        {kMic, PermissionUtils::CheckMicrophonePermission},
                        {"android.permission.WRITE_EXTERNAL_STORAGE", PermissionUtils::CheckExternalStorageWritePermission}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permission);
    SP::SetAnswer(c.permission, Answer::Allow);
    c.request();
    EXPECT_EQ(SP::Questions(c.permission), 0);  // not waited for
    loop().RunFrames(1);
    EXPECT_EQ(SP::Questions(c.permission), 1);
    EXPECT_TRUE(PermissionsState::Check(c.permission));
    // Granted now: nothing more is asked.
    c.request();
    loop().RunFrames(1);
    EXPECT_EQ(SP::Questions(c.permission), 1);
    EXPECT_FALSE(alert->IsShown());
  }
  // No marker: the dialog flow still explains itself the first time.
  for (const char* marker : {"Location", "Voice", "Read"}) EXPECT_FALSE(engine::KeyValueStore::Get().HasKey(marker));
  // Without fine location the rider is "unauthorised".
  EXPECT_FALSE(PermissionUtils::CheckHaveUnaut());
  SP::SetGranted("android.permission.ACCESS_FINE_LOCATION", false);
  EXPECT_TRUE(PermissionUtils::CheckHaveUnaut());
}

TEST_F(PermissionUtilsTest, ALocationGrantKeptByThePlatformNeedsNoQuestionAtTheNextStart) {
  const std::string kept = (std::filesystem::path(engine::Paths::PersistentDataPath()) / "grants").string();
  PermissionUtils::SetDic();
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    engine::KeyValueStore::Get().DeleteKey("Location");
    engine::SimPermissions::Install();
    if (keep) engine::SimPermissions::RememberGrantsIn(kept);
    auto done = Start(Type::Location);
    ASSERT_EQ(Shown(), PermissionUtils::requestPermissionDic[Type::Location]);
    alert->ConfirmButtonOnClick();
    loop().RunFrames(2);
    ASSERT_TRUE(*done);
    EXPECT_TRUE(PermissionUtils::CheckPermission(Type::Location));
    EXPECT_EQ(Shown(), "");
    // The next start of the app.
    engine::SimPermissions::Install();
    if (keep) engine::SimPermissions::RememberGrantsIn(kept);
    done = Start(Type::Location);
    EXPECT_TRUE(*done);
    EXPECT_EQ(PermissionUtils::CheckPermission(Type::Location), keep);
    EXPECT_EQ(Shown(), keep ? "" : PermissionUtils::settingDic[Type::Location]);
    if (!keep) alert->CancelButtonOnClick();
    std::filesystem::remove(kept);
  }
}

}  // namespace
}  // namespace quorin
