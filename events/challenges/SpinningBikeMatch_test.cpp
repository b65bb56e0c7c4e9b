// The spinning-bike competition page against a local server: the page as each status shows
// it, the cadence axis, the sign-up with its reload dialog, and the poster shared once fetched.
#include "events/challenges/SpinningBikeMatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/storage/Paths.h"
#include "events/challenges/ChallengeManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ApiTestSupport.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using api_test::LocalHttpServer;

// The handlers read `status` and `cadences` when a request arrives, so a test sets them first and
// the next reply follows; `types`, `posterAuth` and `shared` record what the page asked for and
// shared.
class CompetitionPageTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    TrainingMan::SetInstance(&library);
    ApiTest::SetUp();
    SpinningBikeMatch::jumpToCompetitionId = 42;
    SpinningBikeMatch::shareFile = [this](const std::string& p) { shared.push_back(p); };
    ChallengeManager::hooks.connectMode = [] { return ConnectMode::SpinningBike; };
    api.Route("GET", "/api/v2/match/competition/42", [this](const LocalHttpServer::Request& r) {
      // One entry for each competition read, so the size of `types` also counts how often the page
      // loaded its status.
      types.push_back(r.Param("type"));
      json c = {{"name", "Spring Cup"}, {"start_at", "2026.03.01"}, {"end_at", "2026.03.31"}, {"sign_num", 12},
                {"content", "Ride the class"}, {"status", status}, {"mwid", 77},
                {"sign_link", "https://example.test/sign"}, {"poster", api.BaseUrl() + "/posters/a.b.PNG"}};
      return LocalHttpServer::Reply::Json(json{{"code", 200}, {"data", c}}.dump());
    });
    api.Route("GET", "/api/v2/match/workout/music/77", [this](const LocalHttpServer::Request&) {
      json steps = json::array();
      // Each cadence becomes one step of 60 seconds. The three default ones add up to the class's
      // fixed duration of 180, which stays the same when a test sets another number of steps.
      for (double cad : cadences)
        steps.push_back({{"duration", 60}, {"intensity", 1}, {"posture", 0}, {"music", "a.mp3"},
                         {"target", json::array({{{"type", 3}, {"value", cad}}})}});
      return LocalHttpServer::Reply::Json(
          json{{"code", 200},
               {"data", {{"cid", 77}, {"name", "Cup class"}, {"posture", 0}, {"duration", 180}, {"level", 1},
                         {"is_video", 0}, {"map_id", 6}, {"map_label", "default"}, {"files", json::array()},
                         {"steps", steps}}}}
              .dump());
    });
    api.Route("GET", "/posters/a.b.PNG", [this](const LocalHttpServer::Request& r) {
      // One entry for each download that reaches this handler: the poster test reads the size as
      // the number of downloads and the values as the tokens sent.
      posterAuth.push_back(r.Header("Authorization"));
      return LocalHttpServer::Reply::Text("PNGDATA");
    });
    root = engine::GameObject::Create("Pages");
  }
  // The share callback is static and captures this fixture, and the library is a member of it.
  // Both are unhooked here, or a later test could reach a destroyed object; the pages go first,
  // while both are still in place.
  void TearDown() override {
    root.reset();
    SpinningBikeMatch::shareFile = nullptr;
    TrainingMan::SetInstance(nullptr);
    ChallengeManager::hooks = {};
    ApiTest::TearDown();
  }
  // Waits for both replies, because the button follows the competition's status and the axis the
  // class's cadences. A timeout is recorded but does not stop the test: gtest's fatal assertions
  // need a function returning void.
  SpinningBikeMatch* Open() {
    page = SpinningBikeMatch::Build(root.get());
    EXPECT_TRUE(Wait([&] { return page->_competition.has_value() && page->_musicWorkout; }));
    return page;
  }
  TrainingMan library;
  int status = 0;
  std::vector<double> cadences{80, 120, 95};
  std::vector<std::string> types, posterAuth, shared;
  std::shared_ptr<engine::GameObject> root;
  SpinningBikeMatch* page = nullptr;
};

TEST_F(CompetitionPageTest, EachStatusShowsItsActionAndTheAxisIsLabelled) {
  struct Case {
    int status;
    std::string text;
    bool enabled;
  } cases[] = {{0, "Match_apply", true},  {1, "Match_applied", false}, {2, "Match_enter", true},
               {3, "Match_end", false},   {4, "Match_no_apply", false}};
  for (const auto& c : cases) {
    // Set before Open(), whose request reads it; a page already open would keep the status it was
    // given.
    status = c.status;
    Open();
    EXPECT_EQ(page->goText->text, c.text) << c.status;
    EXPECT_EQ(page->goButton->IsInteractable(), c.enabled) << c.status;
    if (!c.enabled) {
      page->goButton->Press();
      EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
    }
    EXPECT_EQ(page->nameText->text, "Spring Cup");
    EXPECT_EQ(page->timeText->text, "2026.03.01 – 2026.03.31");
    std::vector<std::string> labels;
    for (auto* t : page->chartTexts) labels.push_back(t->text);
    // The highest cadence of 80, 120 and 95 is the top, and a fifth of it the step: 120 / 5 = 24,
    // down to 0.
    EXPECT_EQ(labels, (std::vector<std::string>{"120", "96", "72", "48", "24", "0"}));
    // Without its chart picture the axis stays hidden: no lone "0" on the page.
    for (auto* t : page->chartTexts) EXPECT_FALSE(t->gameObject()->activeInHierarchy()) << t->text;
    // `page` dangles from here until the next Open() sets it again.
    engine::GameObject::DestroyImmediate(page->gameObject());
  }
  EXPECT_EQ(types.front(), "1");  // a spinning bike asks with type 1
}

// The step is the whole part of a fifth: 97.6 / 5 = 19.52 gives 19, so the labels run 97, 78, 59,
// 40, 21. Cutting exact fifths instead would give 58, 39 and 19 for the last three.
TEST_F(CompetitionPageTest, AxisOfAFractionalTopCadence) {
  cadences = {97.6, 60};
  Open();
  std::vector<std::string> labels;
  // Leaves out the last label. Adding one to `i` rather than taking one from the unsigned size
  // keeps an empty list from wrapping round.
  for (size_t i = 0; i + 1 < page->chartTexts.size(); ++i) labels.push_back(page->chartTexts[i]->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"97", "78", "59", "40", "21"}));
}

TEST_F(CompetitionPageTest, SignUpAsksHalfASecondLaterAndReloadsTheStatus) {
  status = 0;
  Open();
  const size_t loads = types.size();
  ASSERT_TRUE(page->goButton->Press());
  // Two looks on either side of the half second: nothing at 0.3 s, the dialog by 0.7 s.
  loop().RunFor(0.3);
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  loop().RunFor(0.4);
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  // Changed before the confirmation, so that the reload it starts already reads the new status.
  status = 1;
  gc->infoConfirmAlert->confirmBtn->Press();
  ASSERT_TRUE(Wait([&] { return page->goText->text == "Match_applied"; }));
  EXPECT_EQ(types.size(), loads + 1);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(api.RequestsTo("/api/v2/match/workout/music/77").size(), 1u);  // the reload skips the class
}

TEST_F(CompetitionPageTest, PosterIsFetchedWithoutTokenOnceThenSharedFromTheFile) {
  Open();
  // The poster a.b.PNG is kept as b.png: only the part after the first dot remains, with its
  // ending in lower case.
  const std::string expected =
      (std::filesystem::path(engine::Paths::PersistentDataPath()) / "7" / "b.png").string();
  EXPECT_EQ(SpinningBikeMatch::PosterPath(page->_competition->poster), expected);
  ASSERT_TRUE(page->shareButton->Press());
  // The button stays locked while the download runs and opens again once the file is shared.
  EXPECT_FALSE(page->shareButton->IsInteractable());
  ASSERT_TRUE(Wait([&] { return shared.size() == 1; }));
  EXPECT_EQ(shared[0], expected);
  EXPECT_TRUE(page->shareButton->IsInteractable());
  ASSERT_EQ(posterAuth.size(), 1u);
  page->shareButton->Press();
  ASSERT_TRUE(Wait([&] { return shared.size() == 2; }));
  EXPECT_EQ(posterAuth.size(), 1u);  // shared from the file
  // An empty file (an interrupted download) is fetched again, not shared empty.
  std::ofstream(expected, std::ios::trunc).close();
  page->shareButton->Press();
  ASSERT_TRUE(Wait([&] { return shared.size() == 3; }));
  EXPECT_EQ(posterAuth.size(), 2u);
  EXPECT_GT(std::filesystem::file_size(expected), 0u);
  // The poster host never sees the rider's token.
  for (const auto& auth : posterAuth) EXPECT_EQ(auth, "");
}

TEST_F(CompetitionPageTest, AFailedPosterDownloadLeavesNoFileAndSaysSo) {
  Open();
  api.FailNext("/posters/a.b.PNG", LocalHttpServer::Reply::Status(404));
  ASSERT_TRUE(page->shareButton->Press());
  // The button coming back marks the end of the attempt, so the checks below see its final state.
  ASSERT_TRUE(Wait([&] { return page->shareButton->IsInteractable(); }));
  EXPECT_TRUE(shared.empty());
  EXPECT_FALSE(std::filesystem::exists(SpinningBikeMatch::PosterPath(page->_competition->poster)));
  EXPECT_EQ(ToastText(), "Download fail");
}

}  // namespace
}  // namespace quorin
