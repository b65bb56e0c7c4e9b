// The sport type page's confirmation: the saved machine kept without unlinking, the report only
// while the new-rider challenge is untouched, and the back button's home refresh.
#include <gtest/gtest.h>

#include "devices/bridge/DeviceStatus.h"
#include "home/HomeTestSupport.h"

namespace quorin::home_test {
namespace {

class SportTypeTest : public HomeTest {
 protected:
  // The two frames let the page come up and its Start wire the buttons; a click before that would
  // reach no handler.
  SportTypeUI* Open() {
    HomeKit::ShowPage(UIPageType::SportType);
    loop().RunFrames(2);
    return SportTypeUI::instance;
  }
  // Counts all such requests so far, not just those of one case.
  size_t Reports(const std::string& machine) {
    return http.RequestsTo("/quorin/btn-click/SportTypePanelUI/" + machine).size();
  }
};

TEST_F(SportTypeTest, ConfirmingTheSavedMachineKeepsTheDevicesAndReportsOnlyForANewRider) {
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  auto strap = std::make_shared<DeviceStatus>();
  strap->Name = "STRAP";
  strap->connectStatus = 1;
  hub->bleDevs[ToInt(BLEType::Heart)] = strap;
  struct Case { const char* what; bool newRider; ConnectMode pick; bool devicesKept; size_t reports; } cases[] = {
      {"same machine", false, ConnectMode::Bicycle, true, 0},
      {"same machine, new rider", true, ConnectMode::Bicycle, true, 1},
      {"other machine, new rider", true, ConnectMode::SpinningBike, false, 1},
  };
  for (auto& c : cases) {
    ContentApi::contentData.homepageMsgInfo.isNewbieChallengeNotFinish = c.newRider;
    // Linked anew for each case, so that a case does not depend on what the one before left in the
    // hub.
    hub->bleDevs[ToInt(BLEType::Heart)] = strap;
    auto* page = Open();
    ASSERT_NE(page, nullptr) << c.what;
    ASSERT_TRUE(page->ButtonOf(c.pick)->Click()) << c.what;
    // Both bicycle cases share one path, so only the growth from here on belongs to this case.
    size_t before = Reports(c.pick == ConnectMode::Bicycle ? "Bicycle" : "SpinningBike");
    page->confirmButton->Click();
    // The report is a web request, so counting waits until none is pending.
    ASSERT_TRUE(Wait([] { return engine::WebRequest::PendingCount() == 0; }));
    EXPECT_EQ(SportTypeUI::instance, nullptr) << c.what;
    EXPECT_EQ(hub->GetDeviceInfoByType(BLEType::Heart) != nullptr, c.devicesKept) << c.what;
    EXPECT_EQ(Reports(c.pick == ConnectMode::Bicycle ? "Bicycle" : "SpinningBike") - before, c.reports) << c.what;
    // The next case must start from the bicycle again, or "same machine" would not hold for it.
    hub->SetMode(ConnectMode::Bicycle);
  }
  hub->bleDevs = {};
}

TEST_F(SportTypeTest, BackButtonClosesThePageWithAHomeRefresh) {
  SaveMachine(0);
  // Without this key OnEnable hides the back button.
  engine::KeyValueStore::Get().SetInt("hasSetSportTypeMode" + std::to_string(uid), 1);
  ASSERT_TRUE(LoadHome());
  // Loading the home page has already filled the header, so the test waits for a count above this
  // one.
  int fills = HomepageUI::instance->headerFills;
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->backButton->gameObject()->activeSelf());
  page->backButton->Click();
  EXPECT_EQ(SportTypeUI::instance, nullptr);
  EXPECT_TRUE(Wait([&] { return HomepageUI::instance->headerFills > fills; }));
}

}  // namespace
}  // namespace quorin::home_test
