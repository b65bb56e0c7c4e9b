// Home visits on the local servers: the home scene's controller, the home page's refresh chain,
// the first page for each kind of rider, the guest gate, the machine selector, the device icon
// and the retry after a failed home request.
#include <gtest/gtest.h>

#include "devices/bridge/DeviceStatus.h"
#include "engine/ui/Text.h"
#include "foundation/UtilColor.h"
#include "home/HomeTestSupport.h"
#include "home/OptionsUI.h"
#include "home/SoonStartUI.h"
#include "shell/LoadingUI.h"

namespace quorin::home_test {
namespace {

// Adds nothing to HomeTest; it only gives the tests below a suite name of their own.
class HomepageTest : public HomeTest {};

// The machine is saved first because a rider with none saved gets the sport type page instead of
// the home page. The header is read as soon as LoadHome succeeds, while the feed and the class
// list are waited for, since each is filled from an answer of its own.
TEST_F(HomepageTest, SignedInRiderSeesHeaderFeedAndSoonStartFromTheServers) {
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  auto* ui = HomepageUI::instance;
  ASSERT_NE(ui, nullptr);
  EXPECT_STREQ(HomepageCtrl::instance->firstPage, "HomePage");
  EXPECT_EQ(ui->nickNameText->text, "Home Rider");
  // 250 points: the first threshold above it (300) is at index 2.
  EXPECT_EQ(ui->levelText->text, "lv.2");
  EXPECT_EQ(ui->starText->text, std::to_string(quorin::testing::HomeContentServer::kFixtureStars));
  // New avatar in the fixture: the dot shows; the training camp is offered on the bicycle.
  EXPECT_TRUE(ui->avatarRemindeImage->gameObject()->activeSelf());
  EXPECT_TRUE(ui->campBtn->gameObject()->activeSelf());
  ASSERT_TRUE(Wait([&] { return ui->recentDevelopmentsUI->items.size() == 3u; }));
  EXPECT_EQ(ui->recentDevelopmentsUI->items[0]->nickname->text, "Quorin");
  EXPECT_TRUE(ui->soonStartUI->gameObject()->activeSelf());
  // Checked with ASSERT because the next line reads rows[0], which is undefined on an empty vector
  // and could take down the whole test run.
  ASSERT_FALSE(ui->soonStartUI->rows.empty());
  EXPECT_EQ(ui->soonStartUI->rows[0]->text, "The competition you signed up for will begin in 30 min");
  EXPECT_EQ(ui->sportTypeText->text, "BIKE");
  // The bicycle's recommendations were asked for and stored.
  ASSERT_TRUE(Wait([] { return HomepageMsgMan::Get().homePageIndexData().classArr.size() == 1u; }));
  EXPECT_EQ(HomepageMsgMan::Get().homePageIndexData().classArr[0]["kind"], "bicycle");
}

// Loads the scene directly instead of through LoadHome, because the overlay flag has to be read
// two frames after the controller appears.
TEST_F(HomepageTest, FirstBurstRunsWithoutTheBusyOverlayAndAShownPageEndsWatching) {
  SaveMachine(0);
  // Set by hand so that the false expected after the first header fill shows a real change and not
  // a default value.
  gc->isWatchingMode = true;
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(Wait([] { return HomepageCtrl::instance != nullptr; }));
  loop().RunFrames(2);
  EXPECT_TRUE(gc->loadingUI->ctrlByHP);
  ASSERT_TRUE(Wait([] { return HomepageUI::instance && HomepageUI::instance->headerFills > 0; }));
  EXPECT_FALSE(gc->isWatchingMode);
  // The flag is not expected to drop with the first fill; it must be down once another 5.1 s of
  // loop time have passed.
  loop().RunFor(5.1);
  EXPECT_FALSE(gc->loadingUI->ctrlByHP);
}

// A threshold counts as reached when the experience equals it: 99 is below t[1] = 100 and gives 1,
// while 100 moves on to t[2] = 300 and gives 2. With no threshold above, as for 600 and 5000, the
// last index 3 is the cap.
TEST_F(HomepageTest, LevelIsTheIndexOfTheFirstThresholdAboveTheExperience) {
  const std::vector<int64_t> t{0, 100, 300, 600};
  struct Case { int64_t exp; int level; } cases[] = {{0, 1}, {99, 1}, {100, 2}, {299, 2}, {599, 3}, {600, 3}, {5000, 3}};
  for (const auto& c : cases) EXPECT_EQ(HomepageUI::LevelOf(c.exp, t), c.level) << c.exp;
  // The cap also holds for a table of one entry: nothing lies above 10, so the last index, 0, is
  // the level.
  EXPECT_EQ(HomepageUI::LevelOf(10, {0}), 0);
}

// Leaves out SaveMachine on purpose, as that is what makes the rider count as new. The first visit
// to the page is a forced choice, with no way back and no confirming until a machine is picked;
// the second visit, after a choice is stored, has both.
TEST_F(HomepageTest, RiderWhoNeverChoseAMachineGetsTheSportTypePage) {
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(Wait([] { return SportTypeUI::instance != nullptr; }));
  auto* page = SportTypeUI::instance;
  EXPECT_FALSE(page->backButton->gameObject()->activeSelf());
  EXPECT_FALSE(page->confirmButton->interactable());
  ASSERT_TRUE(page->rowerBtn->Click());
  EXPECT_TRUE(page->confirmButton->interactable());
  page->confirmButton->Click();
  // The page has to be gone as soon as the click returns; no frame is run in between.
  EXPECT_EQ(SportTypeUI::instance, nullptr);
  auto& store = engine::KeyValueStore::Get();
  // Both keys end in the user id, so the choice belongs to one rider and not to the device. The
  // defaults -1 and 0 differ from the expected 2 and 1, so a key that was not written fails here.
  EXPECT_EQ(store.GetInt("SportTypeMode" + std::to_string(uid), -1), 2);
  EXPECT_EQ(store.GetInt("hasSetSportTypeMode" + std::to_string(uid), 0), 1);
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::DeadFly);
  // The change comes back as a refresh: the rower hides the equipment and the camp.
  ASSERT_TRUE(Wait([] { return HomepageUI::instance && HomepageUI::instance->headerFills >= 2; }));
  // Read only after the second header fill: the first fill belongs to the load, and its texts and
  // buttons may still be those from before the choice.
  auto* ui = HomepageUI::instance;
  EXPECT_EQ(ui->sportTypeText->text, "Rower");
  EXPECT_FALSE(ui->equipBtn->gameObject()->activeSelf());
  EXPECT_FALSE(ui->broadcastPanel->activeSelf());
  EXPECT_FALSE(ui->campBtn->gameObject()->activeSelf());
  // Opened again: the back button and the current machine selected.
  HomeKit::ShowPage(UIPageType::SportType);
  loop().RunFrames(2);
  ASSERT_NE(SportTypeUI::instance, nullptr);
  EXPECT_TRUE(SportTypeUI::instance->backButton->gameObject()->activeSelf());
  EXPECT_TRUE(SportTypeUI::instance->confirmButton->interactable());
  // The earlier choice is selected without a click, which is why the confirm button is already
  // enabled.
  EXPECT_EQ(SportTypeUI::instance->_selectConnectMode, ConnectMode::Rower);
}

// Runs one scene load per profile in a single test, so each pass sets all the state a former pass
// may have changed: profile step, guest flags, guide flag, machine and the rower room hook. A new
// case must set any further state it depends on in the same way.
TEST_F(HomepageTest, FirstPageByProfileGuestRowerRoomAndFirstClass) {
  struct Case {
    const char* what;
    int completeStep;
    bool guest, keepRowerRoom, backFromFirstClass;
    const char* firstPage;
    bool homePage, guideResult;
  } cases[] = {
      {"complete profile", 2, false, false, false, "HomePage", true, false},
      {"unfinished profile", 1, false, false, false, "CreatePlayer", false, false},
      {"guest with an unfinished profile", 1, true, false, false, "HomePage", true, false},
      {"back from a rower room's race", 2, false, true, false, "RowerRoomUI", false, false},
      {"back from the first class", 2, false, false, true, "HomePage", true, true},
  };
  // Counted over all the cases, since the hook stays installed for the whole loop.
  int rejoins = 0;
  HomepageCtrl::hooks.joinRowerRoomFromHomepage = [&] { ++rejoins; };
  SaveMachine(1);
  for (const auto& c : cases) {
    accounts->EditProfile(kAccount, [&](auto& p) { p.completeStep = c.completeStep; });
    gc->haveGuest = gc->bGuestLogined = c.guest;
    // The guest id matches the signed-in user only in the guest case; elsewhere it is 0, so a
    // guest from a former pass does not linger.
    gc->guestUid = c.guest ? uid : 0;
    gc->isEnterGuideTest = c.backFromFirstClass;
    // Starts each pass off the bicycle, so the guest's Bicycle below can only come from the load
    // itself.
    hub->SetMode(ConnectMode::SpinningBike);
    HomepageCtrl::hooks.isKeepRowerRoom = [&] { return c.keepRowerRoom; };
    auto op = engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    // The controller of the former pass may still be there when the load starts, so the wait also
    // asks for this load to be done and for a first page name that is not empty.
    ASSERT_TRUE(Wait([&] { return op->isDone && HomepageCtrl::instance && *HomepageCtrl::instance->firstPage; })) << c.what;
    loop().RunFrames(3);
    EXPECT_STREQ(HomepageCtrl::instance->firstPage, c.firstPage) << c.what;
    EXPECT_EQ(UIManager::instance->GetPage(UIPageType::HomePage) != nullptr, c.homePage) << c.what;
    // The result page comes on top of the home page and does not replace it: the last case expects
    // both to exist.
    EXPECT_EQ(UIManager::instance->GetPage(UIPageType::GameGuideResult) != nullptr, c.guideResult) << c.what;
    // The guide flag is used up by one load; left set, it would bring the result page up again on
    // the next visit home.
    EXPECT_FALSE(gc->isEnterGuideTest) << c.what;
    if (c.guest) {
      EXPECT_EQ(hub->connectMode(), ConnectMode::Bicycle) << c.what;
    }
  }
  // One case of the five keeps a rower room, so a higher count would mean that a plain visit also
  // rejoins.
  EXPECT_EQ(rejoins, 1);
}

// The page must not exist while the alert is up, and confirming must be enough to open it without
// loading the scene again.
TEST_F(HomepageTest, AFailedHomeRequestOffersARetryThatOpensTheHomePage) {
  SaveMachine(0);
  // Queued before the load starts, so that the first home request is the one to fail and the retry
  // is answered normally.
  home->FailNext("/api/v2/match/home", 0);
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(Wait([&] { return HomepageCtrl::instance && HomepageCtrl::instance->retriesOffered == 1; }));
  EXPECT_TRUE(Alert()->IsShown());
  EXPECT_EQ(HomepageUI::instance, nullptr);
  Alert()->confirmBtn->Press();
  ASSERT_TRUE(Wait([] { return HomepageUI::instance && HomepageUI::instance->headerFills > 0; }));
  // Still 1 after the page is open: the retry succeeded and did not lead to a second offer.
  EXPECT_EQ(HomepageCtrl::instance->retriesOffered, 1);
}

// Differs from the failed home request in what has to be repeated: the user record itself is read
// again, which the request counts of 1 before and 2 after the confirm show.
TEST_F(HomepageTest, AFailedUserRecordOffersARetryThatReadsItAgainAndOpensTheHomePage) {
  SaveMachine(0);
  http.FailNext("/api/v2/match/profile/info", LocalHttpServer::Reply::Status(500));
  engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
  ASSERT_TRUE(Wait([&] { return HomepageCtrl::instance && HomepageCtrl::instance->retriesOffered == 1; }));
  EXPECT_EQ(HomepageUI::instance, nullptr);
  EXPECT_TRUE(AlertShows("The home page could not be loaded. Please check the network and try again."));
  // One request at this point means that nothing is repeated behind the alert; the rider's press
  // starts the second.
  EXPECT_EQ(http.RequestsTo("/api/v2/match/profile/info").size(), 1u);
  Alert()->confirmBtn->Press();
  ASSERT_TRUE(Wait([] { return HomepageUI::instance && HomepageUI::instance->headerFills > 0; }));
  EXPECT_EQ(http.RequestsTo("/api/v2/match/profile/info").size(), 2u);
  EXPECT_EQ(HomepageUI::instance->nickNameText->text, "Home Rider");
  EXPECT_EQ(HomepageCtrl::instance->retriesOffered, 1);
}

// Covers what a guest gets on landing (machine, flywheel, made-up nickname, login button) and then
// one gated and one open entry. The message list tells the two apart, because a gated click
// publishes nothing.
TEST_F(HomepageTest, GuestLandsOnTheBicycleAndMeetsTheGuestPanelAtGatedEntries) {
  gc->haveGuest = true;
  gc->bGuestLogined = true;
  gc->guestUid = uid;
  // Machine 2 and the dead flywheel are the opposite of what a guest should end up with, so both
  // expectations below need an actual switch.
  SaveMachine(2);
  hub->deviceFlywheel = DeviceFlywheel::DeadFly;
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(Wait([] { return HomepageUI::instance && HomepageUI::instance->headerFills > 0; }));
  EXPECT_EQ(hub->connectMode(), ConnectMode::Bicycle);
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::LiveFly);
  auto* ui = HomepageUI::instance;
  std::string name = ui->nickNameText->text;
  // Sizes are in bytes: the two-character prefix takes 6 in UTF-8, so the whole name has 9, three
  // of them after the prefix.
  ASSERT_EQ(name.size(), std::string("游客").size() + 3);
  EXPECT_EQ(name.rfind("游客", 0), 0u);
  // The name is stored as well as shown, so the two must be the same string.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("GuestNickname", ""), name);
  EXPECT_TRUE(ui->loginBtn->gameObject()->activeSelf());

  std::vector<UIPageType> asked;
  auto token = gc->tinyMsgHub.Subscribe<HomeEntryMessage>([&](const HomeEntryMessage& m) { asked.push_back(m.page); });
  ASSERT_TRUE(ui->setBtn->Click());
  ASSERT_NE(gc->loginInHomePagePanel, nullptr);
  EXPECT_TRUE(gc->loginInHomePagePanel->activeSelf());
  EXPECT_TRUE(asked.empty());
  gc->loginInHomePagePanel->SetActive(false);
  // The start button is not gated.
  ASSERT_TRUE(ui->startBtn->Click());
  EXPECT_EQ(asked, std::vector<UIPageType>{UIPageType::QuickPlayUI});
  // The handler holds a reference to the local list, so it must be removed before the test
  // returns.
  gc->tinyMsgHub.Unsubscribe(token);
}

// A click publishes its message whether a handler is installed or the page is opened, so the list
// holds the start button's entry along with the others.
TEST_F(HomepageTest, EntriesOpenTheirPageOrTheInstalledHandler) {
  SaveMachine(0);
  int freeRides = 0;
  // Installed before the load; for this entry the handler runs in place of opening a page.
  HomepageUI::hooks.entries[UIPageType::QuickPlayUI] = [&] { ++freeRides; };
  ASSERT_TRUE(LoadHome());
  auto* ui = HomepageUI::instance;
  std::vector<UIPageType> asked;
  auto token = gc->tinyMsgHub.Subscribe<HomeEntryMessage>([&](const HomeEntryMessage& m) { asked.push_back(m.page); });
  ASSERT_TRUE(ui->startBtn->Click());
  EXPECT_EQ(freeRides, 1);
  for (auto* b : {ui->setBtn, ui->communityBtn, ui->recordBtn, ui->campBtn}) ASSERT_TRUE(b->Click()) << b->gameObject()->name();
  std::vector<UIPageType> want{UIPageType::QuickPlayUI, UIPageType::Settings, UIPageType::CommunityUI,
                               UIPageType::Activities, UIPageType::TrainingCampUI};
  // Compares the whole list, so an entry that publishes twice, out of order or for another page
  // fails.
  EXPECT_EQ(asked, want);
  // The rider's own page is not in this build: the home page stays in front.
  ASSERT_TRUE(ui->avatarAlertBtn->Click());
  EXPECT_TRUE(ui->gameObject()->activeSelf());
  EXPECT_EQ(asked.back(), UIPageType::MyInfoUI);
  // The side menu opens from the home page.
  ASSERT_TRUE(ui->menuBtn->Click());
  EXPECT_TRUE(ui->optionsUI->gameObject()->activeSelf());
  gc->tinyMsgHub.Unsubscribe(token);
}

// Goes from bicycle to spinning bike to rower in one visit. The order matters: the spinning bike
// sets the dead flywheel that the rower is then expected to keep.
TEST_F(HomepageTest, MachineSelectorSwitchesMachineAndFlywheel) {
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  auto* ui = HomepageUI::instance;
  ASSERT_TRUE(ui->sportTypeBtn->Click());
  EXPECT_TRUE(ui->sportTypeBtnPanel->activeSelf());
  EXPECT_FALSE(ui->changeIcon->activeSelf());
  // The machine ridden now stands out among the three in the accent.
  auto accented = [](engine::ui::Button* b) {
    // Looks at the label's colour, which is the mark of the current machine in the panel.
    return b->gameObject()->GetComponentInChildren<engine::ui::Text>()->color == Util::AccentColor();
  };
  EXPECT_TRUE(accented(ui->selectBikeBtn));
  EXPECT_FALSE(accented(ui->selectSpinBikeBtn));
  // Kept from before the click, as the number of fills so far is not fixed; any higher count is
  // the refresh after the switch.
  int fills = ui->headerFills;
  ASSERT_TRUE(ui->selectSpinBikeBtn->Click());
  EXPECT_EQ(hub->connectMode(), ConnectMode::SpinningBike);
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::DeadFly);
  EXPECT_FALSE(ui->sportTypeBtnPanel->activeSelf());
  ASSERT_TRUE(Wait([&] { return ui->headerFills > fills; }));
  EXPECT_EQ(ui->sportTypeText->text, "SPIN BIKE");
  // The class recommendations for a dead flywheel (type 1).
  ASSERT_TRUE(Wait([] { return !HomepageMsgMan::Get().homePageIndexData().classArr.empty() &&
                               HomepageMsgMan::Get().homePageIndexData().classArr[0]["kind"] == "flywheel 1"; }));
  // The rower leaves the flywheel as it was.
  ASSERT_TRUE(ui->sportTypeBtn->Click());
  EXPECT_TRUE(accented(ui->selectSpinBikeBtn));
  EXPECT_FALSE(accented(ui->selectBikeBtn));
  ASSERT_TRUE(ui->selectRowerBtn->Click());
  EXPECT_EQ(hub->connectMode(), ConnectMode::Rower);
  EXPECT_EQ(hub->deviceFlywheel, DeviceFlywheel::DeadFly);
}

// Each row puts at most one device into one slot and names the single icon expected. The row with
// a strap on the spinning bike shows that a connected device counts only in a slot the current
// machine uses.
TEST_F(HomepageTest, DeviceIconFollowsTheSlotsOfTheMachine) {
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  auto* ui = HomepageUI::instance;
  // In the rows, status 1 is connected and 0 is lost; -1 never reaches this helper and leaves the
  // slot empty. A lost device with the special model id keeps the device icon.
  auto device = [](int status, bool vorna) {
    auto d = std::make_shared<DeviceStatus>();
    d->Name = "SIM";
    d->connectStatus = status;
    if (vorna) d->SetModelId(DeviceStatus::kVornaModelId);
    return d;
  };
  struct Case {
    const char* what;
    ConnectMode mode;
    BLEType slot;
    int status;
    bool vorna;
    const char* shown;  // "none", "noConnect", "noSignal", "device"
  } cases[] = {
      {"nothing connected", ConnectMode::Bicycle, BLEType::Fec, -1, false, "noConnect"},
      {"trainer connected", ConnectMode::Bicycle, BLEType::Fec, 1, false, "device"},
      {"trainer lost", ConnectMode::Bicycle, BLEType::Fec, 0, false, "noSignal"},
      {"vorna lost", ConnectMode::Bicycle, BLEType::Fec, 0, true, "device"},
      {"bike strap on the spinning bike", ConnectMode::SpinningBike, BLEType::Fec, 1, false, "noConnect"},
      {"rower connected", ConnectMode::Rower, BLEType::Rower, 1, false, "device"},
      {"rower lost", ConnectMode::Rower, BLEType::Rower, 0, false, "noSignal"},
  };
  for (const auto& c : cases) {
    hub->SetMode(c.mode);  // a new machine unlinks every device
    hub->bleDevs = {};
    if (c.status >= 0) hub->bleDevs[ToInt(c.slot)] = device(c.status, c.vorna);
    loop().RunFor(1.1);  // the icon loop's next pass
    // The first active icon wins, and "none" matches no row, so a state with all three hidden
    // fails too.
    std::string shown = ui->noConnectBtn->gameObject()->activeSelf() ? "noConnect"
                        : ui->noSignalBtn->gameObject()->activeSelf() ? "noSignal"
                        : ui->deviceBtn->gameObject()->activeSelf()   ? "device"
                                                                      : "none";
    EXPECT_EQ(shown, c.shown) << c.what;
  }
  hub->bleDevs = {};
}

// The route answers 500 each time, so the upload can end only by giving up.
TEST_F(HomepageTest, SurveyUploadThatAlwaysFailsIsTriedTenTimes) {
  SaveMachine(0);
  const std::string path = "/api/v1/survey/saveUserSurvey";
  http.Route("POST", path, [](const auto&) { return LocalHttpServer::Reply::Json("{}", 500); });
  int cleared = 0;
  HomepageUI::hooks.survey.showCSR = [] { return true; };
  HomepageUI::hooks.survey.pending = [] {
    api::ResearchDetail d;
    d.filePath = "survey-1";
    return std::vector<api::ResearchDetail>{d};
  };
  HomepageUI::hooks.survey.clear = [&](const std::string&) { ++cleared; };
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(Wait([] { return engine::WebRequest::PendingCount() == 0 && HomepageUI::instance->tryTime == 0; }));
  // Two more seconds give an eleventh try the chance to show up before the requests are counted.
  loop().RunFor(2);
  EXPECT_EQ(http.RequestsTo(path).size(), 10u);
  // A survey that was not delivered must stay pending, so clear is not called even after the last
  // try.
  EXPECT_EQ(cleared, 0);
  // An unanswered survey goes as "no answer given".
  auto body = nlohmann::json::parse(http.LastRequest(path)->body, nullptr, false);
  // Parsing runs with exceptions off, so a malformed body arrives here as a discarded value and
  // fails with its text printed.
  ASSERT_TRUE(body.is_object()) << http.LastRequest(path)->body;
}

}  // namespace
}  // namespace quorin::home_test
