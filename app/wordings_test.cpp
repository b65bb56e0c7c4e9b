// Texts the app composes from its language tables, as the running app has them (the tables of the
// local services, loaded at sign-in), in English and in Chinese: the gear of a shifting device,
// the days since a workout, the device column of the race ranks, the medal's date and holder,
// the explore stage's approach, the export's toast and the nearby list's heading and place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/pages/DeviceTypeItem.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "rewards/RewardTexts.h"
#include "ride/hud/panels/NearByUI.h"
#include "shell/I18N.h"
#include "testing/TempDataDir.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/LibraryRules.h"

namespace quorin::app {
namespace {

class WordingsTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
};

std::string DaysAgo(long long seconds) {
  library::ElapsedTag tag = library::LastTrainedTag(seconds);
  return library::Format(tag.key, std::to_string(tag.n));
}

TEST_F(WordingsTest, ComposedTextsReadRightInBothLanguages) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.SignIn("signin"));
  ASSERT_NE(I18N::manager, nullptr);
  struct Row {
    const char* what;
    std::function<std::string()> text;
    std::string en, zh;
  };
  const std::vector<Row> rows = {
      {"gear", [] { return DeviceTypeItem::GearText(3, 1); }, "Small ring, gear 3", "小盘/3档"},
      {"one day", [] { return DaysAgo(86400 + 5); }, "1 day ago", "1天前"},
      {"days", [] { return DaysAgo(3 * 86400); }, "3 days ago", "3天前"},
      {"trainer", [] { return Tr(BLEBridge::GetDeviceTypeKey(1)); }, "Trainer", "骑行台"},
      {"spin bike", [] { return Tr(BLEBridge::GetDeviceTypeKey(6)); }, "Spin bike", "动感单车"},
      {"unknown device", [] { return Tr(BLEBridge::GetDeviceTypeKey(9)); }, "Unknown", "未知"},
      {"medal date", [] { return RewardText::Format("{0} Obtain", "2023.11.14"); }, "Won on 2023.11.14", "2023.11.14获得"},
      {"medal holder", [] { return RewardText::Format("the {0} knight to receive this medal", "41"); },
       "Winner no. 41 of this medal", "第41位获得此勋章的骑手"},
      {"stage ahead", [] { return Tr("距离{0}赛段还有", "Shore Sprint"); }, "Shore Sprint starts in", "距离Shore Sprint赛段还有"},
      {"export", [] { return Tr("Account information has been sent to your email."); },
       "Your account information has been sent to your e-mail.", "账户信息已发送至您的邮箱"},
      {"chart titles", [] { return Tr("POWER") + " / " + Tr("HEART RATE") + " / " + Tr("CADENCE"); },
       "Power / Heart rate / Cadence", "功率 / 心率 / 踏频"},
      {"nearby heading", [] { return Tr("NEARBY({0})", 8); }, "NEARBY(8)", "附近（8）"},
      {"own place", [] { return NearByUI::PlaceText(5); }, "NO.<color=#C0FF35>5</color>", "第<color=#C0FF35>5</color>名"},
  };
  for (const char* language : {"en", "zh-cn"}) {
    ASSERT_TRUE(I18N::manager->ChangeLang(language));
    for (const Row& r : rows) EXPECT_EQ(r.text(), std::string(language) == "en" ? r.en : r.zh) << r.what << ", " << language;
  }
  ASSERT_TRUE(I18N::manager->ChangeLang("en"));
}

}  // namespace
}  // namespace quorin::app
