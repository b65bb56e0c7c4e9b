// The questionnaire after the first class, reached as the app reaches it: a spinning-bike rider
// back from the first class gets the guide result page over the home page.
#include <gtest/gtest.h>

#include "home/GameTestUI.h"
#include "home/HomeTestSupport.h"

namespace quorin::home_test {
namespace {

class GameTestUITest : public HomeTest {
 protected:
  const std::string path = "/api/v2/match/workout/user/recommend";
  GameTestUI* Open() {
    SaveMachine(1);
    hub->SetMode(ConnectMode::SpinningBike);  // the machine of the class just ridden
    gc->isEnterGuideTest = true;
    if (!LoadHome()) return nullptr;
    Wait([] { return UIManager::instance && UIManager::instance->GetPage(UIPageType::GameGuideResult); });
    auto* page = UIManager::instance ? UIManager::instance->GetPage(UIPageType::GameGuideResult) : nullptr;
    return page ? page->GetComponent<GameTestUI>() : nullptr;
  }
};

TEST_F(GameTestUITest, AnswersGoOutOnceBothGroupsAreChosenAndResubmitSendsTheSame) {
  std::vector<int> shown;
  GameTestUI::showGuideResult = [&](int page) { shown.push_back(page); };
  auto* q = Open();
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(gc->isEnterGuideTest);
  hub->deviceFlywheel = DeviceFlywheel::LiveFly;
  loop().RunFrames(2);
  EXPECT_FALSE(q->commitBtn->interactable());
  ASSERT_TRUE(q->toggles1[1]->Click());
  loop().RunFrames(1);
  EXPECT_FALSE(q->commitBtn->interactable());
  ASSERT_TRUE(q->toggles2[2]->Click());
  loop().RunFrames(1);
  ASSERT_TRUE(q->commitBtn->interactable());

  home->FailNext(path, 0);
  ASSERT_TRUE(q->commitBtn->Click());
  ASSERT_TRUE(Wait([&] { return AlertShows("Failed to submit information. Please check the network and resubmit"); }));
  EXPECT_TRUE(shown.empty());
  Alert()->confirmBtn->Press();
  ASSERT_TRUE(Wait([&] { return !shown.empty(); }));
  EXPECT_EQ(shown, std::vector<int>{1});
  auto sent = http.RequestsTo(path);
  ASSERT_EQ(sent.size(), 2u);
  for (auto& r : sent) EXPECT_EQ(r.body, R"({"difficulty":2,"tag":3,"type":2})");
  ASSERT_EQ(ContentApi::contentData.recommendCats.workouts.size(), 1u);
  // The server's own class name, in the language the requests asked for.
  EXPECT_EQ(ContentApi::contentData.recommendCats.workouts[0].classname,
            sent[0].Header("Language") == "zh-cn" ? "轻松骑" : "Easy spin");
  GameTestUI::showGuideResult = {};
}

TEST_F(GameTestUITest, GivingUpReturnsToTheHomePage) {
  auto* q = Open();
  ASSERT_NE(q, nullptr);
  q->toggles1[0]->SetIsOn(true);
  q->toggles2[0]->SetIsOn(true);
  loop().RunFrames(1);
  home->FailNext(path, 500);
  ASSERT_TRUE(q->commitBtn->Click());
  ASSERT_TRUE(Wait([&] { return Alert()->IsShown(); }));
  EXPECT_EQ(http.LastRequest(path)->body, R"({"difficulty":1,"tag":1,"type":1})");  // dead flywheel
  Alert()->cancelBtn->Press();
  EXPECT_EQ(UIManager::instance->GetPage(UIPageType::GameGuideResult), nullptr);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::HomePage));
}

}  // namespace
}  // namespace quorin::home_test
