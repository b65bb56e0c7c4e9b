// The home page's background duties: the real-name check at every refresh, the guides (home
// guide once per rider on the spinning bike with a first course; the new-rider challenge's
// device guide), the return to a training camp and the pending entry continuation.
#include <gtest/gtest.h>

#include "home/HomeTestSupport.h"
#include "net/http/RequestUrl.h"
#include "shell/HubMessages.h"

namespace quorin::home_test {
namespace {

// Every test here sets up its hooks, served replies and saved machine before LoadHome, because the
// duties run while the page first fills. The base SetUp and TearDown empty HomepageUI::hooks, so
// lambdas that capture a test's locals do not outlast it.
class HomeDutiesTest : public HomeTest {
 protected:
  // A stand-in page of the account pages for the real-name check, counting its showings.
  int realNameShown = 0;
  // Must run before LoadHome, as the first refresh already asks for the page. The table text is
  // dereferenced unchecked; it exists because RegisterHomeScene has written it in SetUp.
  void RegisterRealNamePage() {
    auto table = nlohmann::json::parse(*Resources::LoadText("Pages/url"));
    table["RealNameVerificationUI"] = "RealNameVerificationUI";
    Resources::SetText("Pages/url", table.dump());
    Resources::RegisterTemplate("Pages/RealNameVerificationUI", [this](engine::GameObject* parent) {
      ++realNameShown;
      return engine::GameObject::Create("RealNameVerificationUI", parent);
    });
  }
  void Refresh() {
    // The count is read before publishing so that the wait sees only a fill that this message
    // caused. A home page must be up, since its instance is dereferenced.
    int before = HomepageUI::instance->headerFills;
    HomeKit::Publish(HomepageUIMessage{});
    Wait([&] { return HomepageUI::instance->headerFills > before; });
  }
};

TEST_F(HomeDutiesTest, RiderWithoutRealNameGetsTheVerificationPageAtEveryRefresh) {
  // The base fixture gives the account a real name, so it has to be emptied before the profile is
  // fetched.
  accounts->EditProfile(kAccount, [](auto& p) { p.realName.clear(); });
  RegisterRealNamePage();
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  EXPECT_EQ(realNameShown, 1);
  // The counter sits in the page's template and grows only when the page is built; closing the
  // first one lets the next showing build another.
  UIManager::instance->DestoryPage(UIPageType::RealNameVerificationUI);
  Refresh();
  EXPECT_EQ(realNameShown, 2);
}

TEST_F(HomeDutiesTest, HomeGuideShowsOnceOnTheSpinningBikeWithAFirstCourse) {
  int guides = 0;
  HomepageUI::hooks.showHomeGuide = [&] { ++guides; };
  auto notices = nlohmann::json::parse(quorin::testing::HomeContentServer::DefaultNotices("x"));
  // Type 11 is what marks a first course; the default notices hold none, so one of them is
  // changed.
  notices["notice"][2]["type"] = 11;
  home->SetNotices(notices.dump());
  SaveMachine(1);
  // SaveMachine only writes the stored key. The hub has existed since SetUp, so it is told the
  // machine as well.
  hub->SetMode(ConnectMode::SpinningBike);
  ASSERT_TRUE(LoadHome());
  EXPECT_TRUE(gc->isHasFirstCourse);
  EXPECT_EQ(guides, 1);
  // The rider's id is part of the key but not of the value. The default "--" tells a missing mark
  // from a stored one.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("hasShownHMGuide" + std::to_string(uid), "--"), "hasShownHMGuide");
  Refresh();
  EXPECT_EQ(guides, 1);
  // On the bicycle it never shows.
  engine::KeyValueStore::Get().DeleteKey("hasShownHMGuide" + std::to_string(uid));
  // With the stored mark deleted, only the machine can still hold the guide back. The switch goes
  // through the page's own buttons.
  ASSERT_TRUE(HomepageUI::instance->sportTypeBtn->Click());
  ASSERT_TRUE(HomepageUI::instance->selectBikeBtn->Click());
  Refresh();
  EXPECT_EQ(guides, 1);
}

TEST_F(HomeDutiesTest, UntouchedNewRiderChallengeUnlinksDevicesAndOpensTheSportTypePageOnce) {
  // The id has to equal the served challenge's cid. Together with process 0 and no reward due,
  // that makes the challenge count as untouched.
  ContentApi::contentHooks.newUserChallengeId = [] { return int64_t{5}; };
  auto status = nlohmann::json::parse(quorin::testing::HomeContentServer::DefaultHomeStatus());
  status["status"]["challenge"]["process"] = 0;
  home->SetHomeStatus(status.dump());
  int deviceGuides = 0;
  HomepageUI::hooks.makeDeviceGuide = [&] { ++deviceGuides; };
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  // LoadHome may return once the header is filled, before the sport type page is up, hence the
  // separate wait.
  ASSERT_TRUE(Wait([] { return SportTypeUI::instance != nullptr; }));
  EXPECT_EQ(deviceGuides, 1);
  UIManager::instance->DestoryPage(UIPageType::SportType);
  Refresh();
  EXPECT_EQ(deviceGuides, 1);
  // The server still reports process 0 at this refresh, so the challenge still looks untouched and
  // only the earlier showing keeps the guide away.
  EXPECT_EQ(SportTypeUI::instance, nullptr);
  // The base fixture does not reset contentHooks, so the test empties the hook itself.
  ContentApi::contentHooks.newUserChallengeId = {};
}

TEST_F(HomeDutiesTest, CampRideReturnsToItsCampAndAPendingEntryRunsOnce) {
  SceneFlow::backAnchorInfo.emplace(MatchType::MusicWorkout);
  // The camp is the first id, sent on as the number 77; the second is not a number and must not
  // matter.
  SceneFlow::backAnchorInfo->AddIds({"77", "x"});
  int64_t camp = 0;
  // Subscribed before loading because the message is published while the home opens. The handler
  // writes to a local, so it is unsubscribed before the test ends.
  auto token = gc->tinyMsgHub.Subscribe<JumpCampDetail>([&](const JumpCampDetail& m) { camp = m.id; });
  int joins = 0;
  HomepageUI::hooks.runJoinCallback = [&] { ++joins; };
  SaveMachine(0);
  ASSERT_TRUE(LoadHome());
  EXPECT_EQ(camp, 77);
  EXPECT_EQ(joins, 1);
  gc->tinyMsgHub.Unsubscribe(token);
}

TEST_F(HomeDutiesTest, OutsideDeviceRecordPromptsOnceOrSyncsForABoundAccount) {
  // The last three columns are the outcome: whether the dialog shows, how many uploads are posted
  // and whether the local record is cleared. A refused sync posts once but keeps the record.
  struct Case { const char* what; bool bound, mayPrompt, syncOk; bool dialog; size_t syncs; bool cleared; } cases[] = {
      {"not bound, never asked", false, true, true, true, 0, false},
      {"not bound, asked before", false, false, true, false, 0, false},
      {"bound, sync taken", true, false, true, false, 1, true},
      {"bound, sync refused", true, false, false, false, 1, false},
  };
  SaveMachine(0);
  const std::string path(RequestUrl::uploadMerachUrl);
  for (auto& c : cases) {
    bool promptStored = false, cleared = false;
    http.Route("POST", path, [ok = c.syncOk](const auto&) {
      return LocalHttpServer::Reply::Json(ok ? R"({"code":200,"data":{}})" : R"({"code":500,"msg":"no"})");
    });
    auto& o = HomepageUI::hooks.outside;
    o.hasFirstRecord = [] { return true; };
    // The case's values are captured by copy, while the two flags are captured by reference so the
    // checks below can read them.
    o.isBound = [b = c.bound] { return b; };
    o.mayPrompt = [m = c.mayPrompt] { return m; };
    o.setPromptShown = [&] { promptStored = true; };
    o.firstRecordKey = [] { return std::string("MATCH_1-first"); };
    o.clearFirstRecord = [&] { cleared = true; };
    // The server's request list grows over all cases, so each case compares against the count
    // before its own load.
    size_t before = http.RequestsTo(path).size();
    // A dialog left from the previous case would otherwise satisfy or spoil the check of this one.
    Alert()->Close(Alert()->dialogID);
    auto op = engine::SceneManager::LoadSceneAsync(SceneFlow::kHomeScene);
    // The load itself must be done first: the previous case's page already has fills above zero
    // and would end the wait at once.
    ASSERT_TRUE(Wait([&] { return op->isDone && HomepageUI::instance && HomepageUI::instance->headerFills > 0; })) << c.what;
    // An upload may still be on its way when the header fills; the counts and the cleared flag are
    // final only after its reply.
    ASSERT_TRUE(Wait([] { return engine::WebRequest::PendingCount() == 0; }));
    EXPECT_EQ(AlertShows("aksSyncMeritDataContent"), c.dialog) << c.what;
    EXPECT_EQ(promptStored, c.dialog) << c.what;
    EXPECT_EQ(http.RequestsTo(path).size() - before, c.syncs) << c.what;
    EXPECT_EQ(cleared, c.cleared) << c.what;
  }
}

}  // namespace
}  // namespace quorin::home_test
