// The home pages as the app composes them, on the local services: after the scripted sign-in the
// side menu opens from the home page, a notice of the feed opens its target, and a spinning-bike
// rider back from the first class answers the questionnaire against the local server.
#include <gtest/gtest.h>

#include <sstream>

#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/EventSystem.h"
#include "home/GameTestUI.h"
#include "home/HomeMessages.h"
#include "home/HomepageMsgMan.h"
#include "home/HomepageUI.h"
#include "home/OptionsUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "net/api/ContentApi.h"
#include "settings/SettingsUI.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

class AppHomeTest : public testing::DataDirTest {};

// Notes, frame by frame, whether the login scene shows its opening.
class OpeningWatch : public engine::Component {
 public:
  bool seen = false;
  void Update() override {
    if (engine::SceneManager::ActiveScene().buildIndex() != SceneFlow::kLoginScene) return;
    engine::GameObject* go = engine::GameObject::FindObject("OpeningAnim");
    seen = seen || (go && go->activeInHierarchy() && go->GetComponent<OpeningAnim>());
  }
};

TEST_F(AppHomeTest, TheLoginSceneOpensWithTheOpeningAnimation) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  auto watcher = engine::GameObject::Create("OpeningWatch");
  watcher->DontDestroyOnLoad();
  auto* watch = watcher->AddComponent<OpeningWatch>();
  ASSERT_NO_FATAL_FAILURE(rider.Ride(rider.Script("signin")));
  // The login scene showed the opening while the start-up gate ran.
  EXPECT_TRUE(watch->seen);
  engine::GameObject::Destroy(watcher.get());
  engine::MainLoop::Reset();
}

TEST_F(AppHomeTest, SideMenuNoticeAndQuestionnaireThroughTheApp) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  RideScriptOptions opt = rider.Script("signin; connect");
  opt.printSeconds = true;
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  auto& loop = engine::MainLoop::Get();
  auto* gc = GameController::manager;
  auto* ui = HomepageUI::instance;
  ASSERT_NE(ui, nullptr);
  // The home data store is the root's manager.
  ASSERT_NE(gc->Get<HomepageMsgMan>(), nullptr);
  EXPECT_EQ(&HomepageMsgMan::Get(), gc->Get<HomepageMsgMan>());
  // The home status is the rider's: the challenge under way (Long Road, no star won on it yet),
  // its progress from the rides kept (none yet).
  EXPECT_EQ(HomepageMsgMan::Get().homepageMsgInfo().curChallengeTitle, "Long Road");
  EXPECT_EQ(HomepageMsgMan::Get().homepageMsgInfo().challengeStar, 0);
  EXPECT_EQ(HomepageMsgMan::Get().homepageMsgInfo().curChallengeProcess, 0);
  EXPECT_FALSE(HomepageMsgMan::Get().homepageMsgInfo().isNewbieChallengeNotFinish);

  ASSERT_TRUE(ui->menuBtn->Click());
  loop.RunFrames(1);
  EXPECT_EQ(ui->optionsUI->typeOfSportText->text, "Bike");
  // Every bicycle slot the connected trainer, power meter and strap fill gets a tile within 3 s.
  loop.RunFor(3.1);
  int filled = 0;
  for (BLEType slot : OptionsUI::SlotsOf(ConnectMode::Bicycle)) filled += BLEBridge::manager->GetDeviceInfoByType(slot) ? 1 : 0;
  EXPECT_GE(filled, 3);
  EXPECT_EQ(ui->optionsUI->connectedDevicesParent->ChildCount(), filled);
  EXPECT_TRUE(ui->optionsUI->deviceBtnBg->gameObject()->activeSelf());
  // The menu's help button and the home page's settings button open the pages the app has; a
  // page opened from the menu closes it, so Back from the page finds home as before the menu.
  ASSERT_TRUE(ui->optionsUI->helpBtn->Click());
  loop.RunFrames(2);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::HelpIndex));
  EXPECT_FALSE(ui->optionsUI->gameObject()->activeSelf());
  UIManager::instance->HidePage(UIPageType::HelpIndex);
  ASSERT_TRUE(ui->menuBtn->Click());
  loop.RunFrames(1);
  ASSERT_TRUE(ui->optionsUI->settingsBtn->Click());
  loop.RunFrames(2);
  auto* settings = UIManager::instance->GetPage(UIPageType::Settings);
  ASSERT_TRUE(settings && settings->activeInHierarchy());
  auto* back = settings->GetComponent<SettingsUI>()->backOptionsBtn;
  ASSERT_TRUE(back->Click()) << engine::ui::EventSystem::WhyNotClickable(back->gameObject());
  ASSERT_TRUE(loop.RunUntil([&] { return !settings->activeInHierarchy(); }, 5));
  EXPECT_FALSE(ui->optionsUI->gameObject()->activeSelf()) << "the menu that opened the settings";
  EXPECT_EQ(engine::ui::EventSystem::WhyNotClickable(ui->menuBtn->gameObject()), "");
  ASSERT_TRUE(ui->setBtn->Click());
  loop.RunFrames(2);
  EXPECT_TRUE(UIManager::instance->IsPage(UIPageType::Settings));
  UIManager::instance->HidePage(UIPageType::Settings);

  // The route notice of the local feed asks the free-ride page for its route.
  ASSERT_TRUE(loop.RunUntil([&] { return ui->recentDevelopmentsUI->items.size() == 3u; }, 10));
  std::string route;
  auto token = gc->tinyMsgHub.Subscribe<JumpToTargetFreeRideLine>([&](const JumpToTargetFreeRideLine& m) { route = m.id; });
  ui->recentDevelopmentsUI->items[0]->OnJumpClick();
  EXPECT_EQ(route, "601");
  gc->tinyMsgHub.Unsubscribe(token);
  UIManager::instance->HidePage(UIPageType::FreeRide);  // the free-ride page the notice opened

  // The spinning bike chosen on the home page; back home from the first class.
  ASSERT_TRUE(ui->sportTypeBtn->Click());
  ASSERT_TRUE(ui->selectSpinBikeBtn->Click());
  gc->isEnterGuideTest = true;
  auto op = engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(loop.RunUntil([&] { return op->isDone && UIManager::instance &&
                                        UIManager::instance->GetPage(UIPageType::GameGuideResult); }, 20));
  auto* q = UIManager::instance->GetPage(UIPageType::GameGuideResult)->GetComponent<GameTestUI>();
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(q->toggles1[2]->Click());
  ASSERT_TRUE(q->toggles2[0]->Click());
  loop.RunFrames(1);
  ASSERT_TRUE(q->commitBtn->Click());
  ASSERT_TRUE(loop.RunUntil([&] { return q->shownRecommendations; }, 10));
  auto sent = services.Http().LastRequest("/api/v2/match/workout/user/recommend");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->body, R"({"difficulty":3,"tag":1,"type":1})");  // the selector's dead flywheel
  EXPECT_EQ(ContentApi::contentData.recommendCats.workouts.size(), 1u);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
