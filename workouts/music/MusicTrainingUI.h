// MusicTrainingUI: the in-ride page of a music class (and of a music free ride's goal class):
// the class music and steps placed at the riding time, the target card for 4 s, a count of 3
// and "GO" before scoring starts, a target preview and a count of 4 six seconds before each
// step end, the music paused while the rider does not pedal, the pause page, the combo badge,
// the volume balance of music, tips and video, and the once-a-second scoring tick.
//
//   auto* page = MusicTrainingUI::Create(rideObject, driver, countDown);
//   page->onStarted = [] { /* "GO" shown: the class runs */ };
//   driver->hooks.scoreTick = [page] { page->ScoreTick(); };
//
// A resumed class (riding time above 0) starts at once on its own step's track. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/media/AudioSource.h"
#include "shell/RideTypes.h"
#include "workouts/music/MusicManager.h"

namespace quorin {

class BikeManager;
class ComboAnim;
class CountDownAnim;
class GamePauseUI;
class MusicBottomData;
class ScoreManager;

class MusicTrainingUI : public engine::Component {
 public:
  static MusicTrainingUI* Create(engine::GameObject* parent, BikeManager* driver,
                                 CountDownAnim* countDown);

  MusicBottomData* bottomObj = nullptr;
  ComboAnim* comboAnim = nullptr;
  float ridingTime = 0;
  bool isInCountDown = false;
  std::vector<int> finishedList;

  BikeManager* driver = nullptr;
  CountDownAnim* countDown = nullptr;
  GamePauseUI* pausePage = nullptr;
  engine::GameObject* autoPauseGO = nullptr;  // the auto-pause badge
  // The class music the root holds (replaced at each class entry).
  MusicManager& music() const { return *MusicManager::Current(); }
  engine::AudioSource* tipSource = nullptr;
  // Every track started, in order (what the rider heard), and every tip clip played.
  std::vector<std::string> played;
  std::vector<std::string> tipsPlayed;

  // Links the app gives.
  std::function<void()> onStarted;         // the class runs ("GO", or at once when resumed)
  std::function<bool()> sceneReady;        // the ride is handed over (none: the driver's init)
  std::function<bool()> rideFinished;      // the class was ridden to its end (finish check)
  std::function<bool()> rideEnded;         // the ride has ended
  std::function<bool()> guideOpen;         // the new-rider guide page is open
  std::function<void()> showRiderGuide;    // shows the new-rider guide page
  std::function<bool()> videoPlaying;      // the in-ride class video plays
  std::function<bool()> goalClassRunning;  // mode 8: a goal class runs
  std::function<void()> quitRide;          // the pause page's stop
  std::function<void()> beforeStart;  // run once the ride is handed over, before the class starts
  // A live class's start on the server clock in ms (none: the class starts with its own card
  // and count): music and scoring are held until then, with the first card from 8 s before.
  std::function<std::optional<int64_t>()> heldStartMs;
  // The server clock in ms (default: the ride driver's).
  std::function<int64_t()> serverNowMs;

  bool started() const { return started_; }
  // Music, step, tips and countdown for a class starting (or resumed) now.
  void InitGame();
  void InitGuide();
  void InitCommon();
  void CheckCountDown();
  void SetAutoPause();
  // The pause page: scoring and music paused until its play button.
  void PauseFunc();
  // One scoring tick (once per record tick) in the modes that score by the second.
  void ScoreTick();
  // The volume rules of music, tips and class video.
  void CheckVolumeChange();
  void PlayCurrentMusic();
  // Stops all class music (tracks and tips).
  void StopMusic();

  void Update() override;
  void OnDestroy() override;

 private:
  void BeginClass();
  engine::Task<void> HeldStart(int64_t startMs);
  // The first step's card for 4 s, then 3, 2, 1 and "GO", once the guide page is closed.
  engine::Task<void> CountIn();
  void RowingTick();
  bool CountsTicks() const;
  MatchType Mode() const;
  bool started_ = false;
  int lastStrokeCount_ = -1;
  float lastStrokeRate_ = 0;
};

}  // namespace quorin
