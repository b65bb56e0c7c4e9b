// Training camps end to end on the local services: a student opens the spring camp from the home
// page (the opening letter plays once), rides its ongoing course as the local music class, and
// comes back to the camp after the ride; the ride's record names the camp and the course; the
// rank view shows the coach; a graduate saves and shares the certificate. A rider who is
// not a student of a camp gets the refusal dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "local/LocalCamps.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/plugins/activity/SimMainActivity.h"
#include "engine/storage/Paths.h"
#include "events/camps/CampAnimations.h"
#include "events/camps/CoachAlert.h"
#include "events/camps/TrainingCampDetailUI.h"
#include "events/camps/TrainingCampManager.h"
#include "events/camps/TrainingCampRankUI.h"
#include "events/camps/TrainingCampUI.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "home/HomepageUI.h"
#include "records/QuorinSTManager.h"
#include "app/AppRide.h"
#include "app/SignedInRider.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using F = LocalCampFixture;

class CampsTest : public testing::DataDirTest {};

// Waiting goes through the main loop, so pages and requests keep moving while the condition is
// polled. A wait that runs out shows only in the returned bool, so callers have to test it before
// they use what they waited for.
bool Until(const std::function<bool()>& done, double wall = 30) { return engine::MainLoop::Get().RunUntil(done, wall); }

// A missing manager or page counts as not shown, so this can be polled while scenes are changing.
// It asks for activeInHierarchy because a page whose parent is hidden is not on screen, whatever
// its own flag says.
bool CampPageShown() {
  auto* go = UIManager::instance ? UIManager::instance->GetPage(UIPageType::TrainingCampUI) : nullptr;
  return go && go->activeInHierarchy();
}

// Parsing runs with exceptions off. A manifest that is absent, empty or half written gives a
// discarded value instead of a throw, and the caller finds out by asking is_object().
json ReadManifest() {
  std::ifstream in(QuorinSTManager::GetFileFullName(QuorinSTManager::manifestFileName));
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

// The script supplies the ride and the hooks supply the taps: after action 1 the rider enters the
// course, after action 4 the return to the camp is examined. What the server received is checked
// once the run is over.
TEST_F(CampsTest, AStudentRidesACampCourseAndComesBackToItsRanksAndCoach) {
  engine::Log::SetEcho(getenv("CAMP_ECHO") != nullptr);
  SignedInRider rider;
  // A fatal assertion inside Start() would only leave Start(). This wrapper ends the test as well,
  // so nothing below works with a rider who is not signed in.
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};
  opt.spinningBike = true;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  // The hook below tells the actions apart by their place in this text, counted from zero: signin
  // is 0, connect 1, start 2, ride 3 and finish 4. Adding or moving an action means changing those
  // indexes too.
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 1.2; finish", &opt.actions, &error)) << error;
  std::vector<std::string> failures;
  // The ASSERT macros return void, so they cannot be used in a hook that returns bool. Failures
  // are collected here and reported after the run, and the returned value lets the hook stop where
  // later steps depend on the check.
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
    return ok;
  };
  // Counts over both openings of the camp: the first visit should add one and the return after the
  // ride none, hence the expected total of 1.
  int lettersShown = 0;
  json manifest;
  std::vector<std::string> toasts;
  std::string doneToast;
  opt.eachSecond = [&](int second) {
    // Read once, in the middle of the ride, because the test is about what is stored while riding.
    // If the run never reached second 20, the value would stay null and the is_object() assertion
    // would fail.
    if (second == 20) manifest = ReadManifest();
    auto* toast = GameController::manager ? GameController::manager->fullScreenWarningAlert : nullptr;
    // A toast that stays up for several seconds is stored once, since only a text different from
    // the last one is added. Seen as A, A, B, A it gives A, B, A. A toast that comes and goes
    // between two ticks is not seen.
    if (toast && toast->IsShown() && (toasts.empty() || toasts.back() != toast->warningText->text))
      toasts.push_back(toast->warningText->text);
  };
  opt.afterAction = [&](size_t index) {
    auto* gc = GameController::manager;
    // After connect and before start: the course has to be entered here so that the script's start
    // action finds the camp ride and not some other one.
    if (index == 1) {
      doneToast = I18N::GetText("Congratulations on completing this session");
      // The home page's camp button, the spring camp's row, its letter and card.
      if (!check(HomepageUI::instance && HomepageUI::instance->campBtn->Press(), "the camp button")) return false;
      TrainingCampUI* page = TrainingCampUI::instance;
      // Row 0 is the spring camp and row 1 the one that refuses this rider. Waiting for both rows
      // makes the indexing below valid, and testing page first keeps the lambda from using a null
      // pointer.
      if (!check(page && Until([&] { return page->entranceUI->Rows().size() == 2; }), "the camp list")) return false;
      page->entranceUI->Rows()[0]->clickButton->Press();
      if (!check(Until([&] { return page->pageType == CampPageType::DetailInfoUI; }), "the camp's detail")) return false;
      // Has to be read before the letter button is pressed, while the letter is still in front.
      if (page->ani->openCampAni1->activeSelf()) ++lettersShown;
      page->ani->openLetterBtn->Press();
      check(page->ani->nickName->text == gc->userInfo.nickname, "the welcome card's nickname");
      engine::MainLoop::Get().RunFor(4);
      check(!page->ani->gameObject()->activeSelf(), "the welcome card closes by itself");
      // The ongoing week's open course: its ride as the music class.
      TrainingCampDetailUI* d = page->detailUI;
      if (!check(d->SelectedWeek() == 1 && d->CourseRows().size() == 2, "the ongoing week's courses")) return false;
      check(d->CourseRows()[0]->nameText->text == "Cadence ladder", "the course name");
      d->CourseRows()[0]->clickButton->Press();
      // The hook may not return before the ride exists, because the script's next action starts
      // it. Entering gets a limit of 60 instead of the usual 30.
      return check(Until([] { return RideComposition::current != nullptr; }, 60), "the course ride");
    }
    if (index == 4) {
      // Back home: the camp page opens the camp again, without the letter.
      TrainingCampUI* page = TrainingCampUI::instance;
      if (!check(page && Until([&] { return CampPageShown() && page->detailUI->contentPanel->activeSelf(); }),
                 "the return to the camp"))
        return false;
      // Both flags are needed: activeSelf ignores the parents, so the letter's own flag can still
      // be set while the whole animation object is hidden. The letter's flag alone could count a
      // letter nobody sees.
      if (page->ani->gameObject()->activeSelf() && page->ani->openCampAni1->activeSelf()) ++lettersShown;
      check(TrainingCampManager::Instance()->selectedEntranceInfo->tc_id == F::kCampId, "the camp returned to");
      check(!gc->isCamp, "the camp flag ends with the ride");
      // Ranks and the coach.
      page->rankToggle->SetIsOn(true);
      // The rows are read straight after the toggle with no wait between, so the ranks must be in
      // place by then. The size test comes first and guards the access to row 0.
      check(page->rankUI->Rows().size() == 1 && page->rankUI->Rows()[0]->nameText->text == "Ann", "the rank rows");
      page->rankUI->coachButton->Press();
      check(page->rankUI->coachAlert->coachNameText->text == F::kCoachName, "the coach card");
      page->rankUI->coachAlert->confirmBtn->Press();
      return true;
    }
    return true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures) << "\n" << out.str();
  EXPECT_EQ(lettersShown, 1);
  // One request for the first opening and one for the return. A single request would mean that the
  // return showed the old answer, and a third that the page loads more often than it is opened.
  EXPECT_EQ(LocalCampServer()->DetailRequests(F::kCampId), 2);

  // The course was ridden as the music class of the course's class id.
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), 1u);
  auto entry = json::parse(entries[0].body, nullptr, false);
  // The default of 0 differs from the expected value, so a body without the field fails here
  // instead of passing unnoticed. The same holds for the other value() checks on numbers in this
  // test.
  EXPECT_EQ(entry.value("type", 0), 7);
  EXPECT_EQ(entry.value("cid", 0), 66);
  // While riding, the manifest kept the camp course.
  ASSERT_TRUE(manifest.is_object()) << out.str();
  EXPECT_EQ(manifest.value("isCamp", false), true);
  // The course is stored as JSON text inside a string field of the manifest, so it takes a second
  // parse before FromJson can read it.
  auto course = json::parse(manifest.value("CampWorkoutInfo", std::string()), nullptr, false);
  auto back = CampWorkoutInfo::FromJson(course);
  ASSERT_TRUE(back.has_value()) << manifest.dump();
  EXPECT_EQ(back->tc_id, F::kCampId);
  EXPECT_EQ(back->index, F::kCourseIndex);
  // The class was done: the camp's completion toast before the result.
  ASSERT_FALSE(doneToast.empty());
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), doneToast), toasts.end())
      << ::testing::PrintToString(toasts);
  // The ride summary names the camp and the course.
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_EQ(summaries.size(), 1u);
  auto summary = json::parse(summaries[0].body, nullptr, false);
  EXPECT_EQ(summary.value("camp_id", 0), F::kCampId);
  EXPECT_EQ(summary.value("camp_workout_no", 0), F::kCourseIndex);
}

TEST_F(CampsTest, TheGraduationCertificateIsSavedAndSharedAndANonStudentIsTurnedAway) {
  engine::Log::SetEcho(getenv("CAMP_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  json ended = F::Detail(false);
  ended["end_video_play"] = true;
  ended["is_finished"] = true;
  // Must be set before the run, since the page asks for the detail when the camp's row is tapped.
  // Only the two fields changed above differ from the fixture's usual answer.
  LocalCampServer()->SetDetail(F::kCampId, ended);
  RideScriptOptions opt;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  // With signin as the only action the hook runs once, on the home page, so it does not look at
  // its index.
  ASSERT_TRUE(RideScript::Parse("signin", &opt.actions, &error)) << error;
  std::vector<std::string> failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
    return ok;
  };
  fs::path gallery;
  opt.afterAction = [&](size_t) {
    auto* gc = GameController::manager;
    if (!check(HomepageUI::instance && HomepageUI::instance->campBtn->Press(), "the camp button")) return false;
    TrainingCampUI* page = TrainingCampUI::instance;
    if (!check(page && Until([&] { return page->entranceUI->Rows().size() == 2; }), "the camp list")) return false;
    // Not a student of the summer camp: the dialog; confirming leaves the rider on the list.
    page->entranceUI->Rows()[1]->clickButton->Press();
    if (!check(Until([&] { return gc->infoConfirmAlert->IsShown(); }), "the refusal dialog")) return false;
    // The text must also be non-empty: if the lookup gave an empty string, both sides would be
    // equal and the comparison would prove nothing.
    check(gc->infoConfirmAlert->contentText->text == I18N::GetText("User is not in this camp") &&
              !gc->infoConfirmAlert->contentText->text.empty(),
          "the refusal text: " + gc->infoConfirmAlert->contentText->text);
    // The refusal and the later photo permission use the same alert object. It has to be closed
    // here, or the wait for the permission question would be satisfied at once by this dialog.
    gc->infoConfirmAlert->confirmBtn->Press();
    check(page->pageType == CampPageType::EntranceUI && CampPageShown(), "still on the list");
    // The spring camp has ended for the rider: the graduation certificate.
    page->entranceUI->Rows()[0]->clickButton->Press();
    if (!check(Until([&] { return page->ani->finishCampAni->activeSelf(); }), "the certificate")) return false;
    check(page->ani->finishDes->text.find(F::kCampName) == 0, "the certificate names the camp");
    gallery = fs::path(engine::Paths::PersistentDataPath()) / "Gallery" / "QuorinMatch";
    page->ani->downloadFinishBtn->Press();
    // The first save asks for the photo permission; the rider agrees.
    if (!check(Until([&] { return gc->infoConfirmAlert->IsShown(); }), "the permission question")) return false;
    gc->infoConfirmAlert->confirmBtn->Press();
    check(Until([&] {
            std::error_code ec;
            // The existence test must come first: for a missing folder is_empty reports an error
            // and returns false, which the negation would turn into a saved picture. The
            // error_code forms keep a folder not yet created from throwing during the polling.
            return fs::exists(gallery, ec) && !fs::is_empty(gallery, ec);
          }),
          "the saved picture");
    check(Until([&] { return gc->fullScreenWarningAlert->IsShown(); }, 5), "the saved toast");
    engine::MainLoop::Get().RunFor(2);
    page->ani->weChatMsgFinishBtn->Press();
    check(Until([] { return !engine::SimMainActivity::SharedImages().empty(); }), "the share");
    page->ani->closeFinishBtn->Press();
    check(!page->ani->gameObject()->activeSelf(), "the certificate closes");
    return true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures) << "\n" << out.str();
  auto shared = engine::SimMainActivity::SharedImages();
  ASSERT_FALSE(shared.empty());
  EXPECT_EQ(shared.back().second, 0);
  EXPECT_TRUE(fs::exists(shared.back().first));
  // The refused tap cost exactly one detail request, so confirming the dialog did not ask again.
  EXPECT_EQ(LocalCampServer()->DetailRequests(F::kClosedCampId), 1);
}

// A camp course killed half-way is offered again on the home page; resumed, it is still the camp
// course: its summary names the camp and the course, and leaving it returns to the camp.
TEST_F(CampsTest, AKilledCampCourseResumesAsTheCampCourse) {
  engine::Log::SetEcho(getenv("CAMP_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.rider = {{0, 180, 80, 120}};
  opt.spinningBike = true;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  // There is no finish action, so the run ends with the course still under way, which is the state
  // the second run resumes from.
  ASSERT_TRUE(RideScript::Parse("signin; connect; start; ride 0.4", &opt.actions, &error)) << error;
  opt.afterAction = [&](size_t index) {
    if (index != 1) return true;
    if (!HomepageUI::instance || !HomepageUI::instance->campBtn->Press()) return false;
    TrainingCampUI* page = TrainingCampUI::instance;
    if (!page || !Until([&] { return page->entranceUI->Rows().size() == 2; })) return false;
    page->entranceUI->Rows()[0]->clickButton->Press();
    if (!Until([&] { return page->pageType == CampPageType::DetailInfoUI; })) return false;
    page->ani->openLetterBtn->Press();
    engine::MainLoop::Get().RunFor(4);
    page->detailUI->CourseRows()[0]->clickButton->Press();
    return Until([] { return RideComposition::current != nullptr; }, 60);
  };
  std::ostringstream out;
  RideResult first = RideScript::Run(services, opt, out);
  ASSERT_TRUE(first.ok) << first.failedStep << ": " << first.error << "\n" << out.str();

  // The copy keeps the rider and the bike settings. The actions and the hook must both be
  // replaced: the old hook acts after action 1, which is resume in the new script, and would enter
  // the course a second time.
  RideScriptOptions again = opt;
  again.actions.clear();
  bool backAtCamp = false;
  again.afterAction = [&](size_t index) {
    // The course the store chose is forgotten: only the saved ride can name it now.
    if (index == 0) {
      if (auto* store = TrainingCampManager::Instance()) store->selectedCampWorkout.reset();
    }
    if (index == 4) {
      TrainingCampUI* page = TrainingCampUI::instance;
      backAtCamp = page && Until([&] { return CampPageShown() && page->detailUI->contentPanel->activeSelf(); });
    }
    return true;
  };
  ASSERT_TRUE(RideScript::Parse("signin; resume; start; ride 1; finish", &again.actions, &error)) << error;
  RideResult second = RideScript::Run(services, again, out);
  ASSERT_TRUE(second.ok) << second.failedStep << ": " << second.error << "\n" << out.str();
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  // Both runs use the same services, so the request log spans them: entry 0 belongs to the first
  // ride and entry 1 to the resumed one.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[1].body.find("\"recover\":1"), std::string::npos) << entries[1].body;
  auto summaries = services.Http().RequestsTo("/api/v2/riding/record");
  ASSERT_FALSE(summaries.empty());
  auto summary = json::parse(summaries.back().body, nullptr, false);
  EXPECT_EQ(summary.value("camp_id", 0), F::kCampId);
  EXPECT_EQ(summary.value("camp_workout_no", 0), F::kCourseIndex);
  EXPECT_TRUE(backAtCamp) << out.str();
}

// A course whose room entry is refused does not make the rider's next ride a camp course.
TEST_F(CampsTest, ARefusedCourseEntryLeavesNoCampRide) {
  engine::Log::SetEcho(getenv("CAMP_ECHO") != nullptr);
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  RideScriptOptions opt;
  opt.spinningBike = true;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;
  ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
  // The last three start as true, the failing value, so a hook that never reaches the readings
  // cannot pass the checks below.
  bool refused = false, camp = true, course = true, rode = true;
  opt.afterAction = [&](size_t index) {
    if (index != 1) return true;
    if (!HomepageUI::instance || !HomepageUI::instance->campBtn->Press()) return false;
    TrainingCampUI* page = TrainingCampUI::instance;
    if (!page || !Until([&] { return page->entranceUI->Rows().size() == 2; })) return false;
    page->entranceUI->Rows()[0]->clickButton->Press();
    if (!Until([&] { return page->pageType == CampPageType::DetailInfoUI; })) return false;
    page->ani->openLetterBtn->Press();
    engine::MainLoop::Get().RunFor(4);
    // Armed directly before the course is tapped, so that the refusal meets this entry request.
    services.Http().FailNext("/api/v3/room/entry", testing::LocalHttpServer::Reply::Json(R"({"code":500})"));
    page->detailUI->CourseRows()[0]->clickButton->Press();
    refused = Until([&] { return services.Http().RequestsTo("/api/v3/room/entry").size() == 1; }, 60);
    // The wait above ends when the request has arrived, not when its answer has been handled. This
    // extra time lets the app deal with the refusal before its state is read.
    engine::MainLoop::Get().RunFor(2);
    camp = GameController::manager->isCamp;
    course = TrainingCampManager::Instance()->selectedCampWorkout.has_value();
    rode = RideComposition::current != nullptr;
    return true;
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  // Asserted before the rest, because without a room entry request the three negative checks would
  // hold for a rider who never tried to enter.
  ASSERT_TRUE(refused) << out.str();
  EXPECT_FALSE(camp);
  EXPECT_FALSE(course);
  EXPECT_FALSE(rode);
}

}  // namespace
}  // namespace quorin::app
