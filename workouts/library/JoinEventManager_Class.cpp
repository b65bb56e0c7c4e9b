// The launcher's classes by id: a class fetched by its id and started at its first workout as a
// music class, or opened on its detail in the workout library.
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/library/WorkoutUI.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

void Busy(bool on) {
  auto* gc = GameController::manager;
  if (!gc || !gc->loadingUI) return;
  if (on) gc->loadingUI->ShowWithText("");
  else gc->loadingUI->Hide();
}

// GET the class `id`; `done` gets its record (stored in the class table) or null on failure.
void FetchClass(int id, std::function<void(PreWorkoutPtr)> done) {
  // A missing root does not stop the request: it goes out with an empty token.
  auto* gc = GameController::manager;
  // Shared end for a request error, an unusable reply, an id absent from the table and a request
  // that did not start. Each reaches `done` as null, so callers have one failure branch in which
  // to take the busy overlay down.
  auto fail = [done](int64_t code) {
    engine::Log::Warning("[Launcher] class could not be fetched: ", code);
    done(nullptr);
  };
  auto started = SmartHTTP::GET(
      NetworkController::HttpReqUrl() + std::string(RequestUrl::getMusicWorkoutDetailUrl) + std::to_string(id),
      gc ? gc->serverToken : "",
      [id, done, fail](const nlohmann::json& data) {
        TrainingMan* tm = TrainingMan::Instance();
        if (!tm || tm->ParseMusicWorkoutList(data) != 0) return fail(-1);
        // The record is looked up by the requested id after parsing, so a reply that parses but
        // leaves no entry for that id counts as a failure.
        auto it = tm->preWorkoutDict.find(id);
        if (it == tm->preWorkoutDict.end() || !it->second) return fail(-1);
        done(it->second);
      },
      fail);
  if (!started) fail(-1);
}

}  // namespace

// Runs in stages: the ability check, the class fetch, the media download through JoinMusicWorkout,
// then the room entry through EnterMusicWorkout. Each stage starts from the callback of the one
// before, so the method itself returns long before the ride begins.
void JoinEventManager::EnterTargetClass(int id, bool bFirstClass) {
  auto* gc = GameController::manager;
  if (!gc) return;
  const bool spinning = BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::SpinningBike;
  // This check comes before Busy(true), so the early return leaves no overlay standing over the
  // warning dialog.
  if (spinning && gc->userInfo.spinAbility == 0) {
    // A spinning class needs the rider's ability score first.
    if (auto* dialog = SportsAbilityUI::Ensure()) dialog->Show(SportsAbilityUI::SportsTestWarn, {});
    return;
  }
  Busy(true);
  FetchClass(id, [this, bFirstClass](PreWorkoutPtr cls) {
    auto* root = GameController::manager;
    if (!cls) {
      if (bFirstClass && root) root->bEnterFirstRidingClass = false;
      Busy(false);
      return;
    }
    if (bFirstClass && root) root->bEnterFirstRidingClass = true;
    Busy(false);
    // Both levels are tested because front() on an empty vector is undefined: a class may have no
    // lists, or a first list without entries.
    if (cls->workoutLists.empty() || cls->workoutLists.front().listDetails.empty()) {
      engine::Log::Warning("[Launcher] class ", cls->classid, " has no workout to start");
      return;
    }
    WorkoutPtr first = cls->workoutLists.front().listDetails.front();
    JoinMusicWorkout(
        first, {},
        [this, first] {
          // The entry needs a MusicWorkoutPtr while `first` is a WorkoutPtr, so the class is taken
          // from musicWorkoutDict by id, and only now, when the download has finished.
          TrainingMan* tm = TrainingMan::Instance();
          MusicWorkoutPtr held;
          if (tm)
            if (auto it = tm->musicWorkoutDict.find(first->id); it != tm->musicWorkoutDict.end()) held = it->second;
          if (!held) {
            engine::Log::Warning("[Launcher] the class's workout ", first->id, " is not held");
            return;
          }
          // Recover is 0. The hiding of the music loading view is passed as `callback`, not
          // `sucessCallback`, so it also happens when the entry fails.
          EnterMusicWorkout(
              held, 0,
              [] {
                if (auto* g = GameController::manager; g && g->musicLoadingUI) g->musicLoadingUI->SetActive(false);
              },
              {}, MatchType::MusicWorkout);
        },
        MatchType::MusicWorkout);
  });
}

void JoinEventManager::OpenTargetClassDetailUI(int id) {
  Busy(true);
  FetchClass(id, [](PreWorkoutPtr cls) {
    auto* ui = UIManager::instance;
    if (!cls) {
      if (ui) ui->DestoryPage(UIPageType::Workout);
      Busy(false);
      return;
    }
    // The page is shown before WorkoutUI::Instance is read, so a page built by this call can
    // receive the class.
    if (ui) ui->ShowPage(UIPageType::Workout);
    Busy(false);
    if (WorkoutUI::Instance) WorkoutUI::Instance->JumpFromHomePage(cls);
    else engine::Log::Warning("[Launcher] no workout library for class ", cls->classid);
  });
}

}  // namespace quorin
