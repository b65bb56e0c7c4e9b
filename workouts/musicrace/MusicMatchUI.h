// MusicMatchUI: the in-ride page of a music race (mode MusicMatch): the class's bottom panel
// and combo display, the start (target card for 1 s, a count of 3 and "GO" at 4 s before the
// race start on the server clock), the step countdowns, the automatic music pause while the
// rider does not pedal, the once-a-second scoring tick and the rider's final score.
//
//   auto* page = MusicMatchUI::Create(rideUi, driver, countDown);
//   driver->hooks.scoreTick = [page] { page->ScoreTick(); };
//
// A rider who comes back into a running race starts at once (`TrainingMan.midWayJoin`).
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/media/AudioSource.h"
#include "workouts/music/MusicManager.h"

namespace quorin {

class BikeManager;
class ComboAnim;
class CountDownAnim;
class GamePauseUI;
class MusicBottomData;

class MusicMatchUI : public engine::Component {
 public:
  static MusicMatchUI* Create(engine::GameObject* parent, BikeManager* driver, CountDownAnim* countDown);

  MusicBottomData* bottomObj = nullptr;
  ComboAnim* comboAnim = nullptr;
  float ridingTime = 0;
  bool isInCountDown = false;
  bool isStartGame = false;
  std::vector<int> finishedList;

  BikeManager* driver = nullptr;
  CountDownAnim* countDown = nullptr;
  GamePauseUI* pausePage = nullptr;
  engine::GameObject* autoPauseGO = nullptr;
  // The class music the root holds (replaced at each class entry).
  MusicManager& music() const { return *MusicManager::Current(); }
  std::vector<std::string> played;  // every track started, in order

  // Links the app gives.
  std::function<bool()> sceneReady;     // the ride is handed over
  std::function<bool()> ownCamera;      // the camera follows the rider's own bike (none: yes)
  std::function<void()> onStarted;      // scoring runs ("GO", or at once on re-entry)
  std::function<void()> quitRide;       // the pause page's stop
  std::function<int64_t()> serverTime;  // ms (none: the session's)

  void InitGame();
  void InitCommon();
  void CheckCountDown();
  void SetAutoPause();
  void ScoreTick();
  void StopMusic();

  void Update() override;
  void OnDestroy() override;

 private:
  void BeginRace();
  engine::Task<void> WatchStart();
  int64_t Now() const;
  bool set_ = false;         // the page was set up on the handed-over ride
  bool waitingStart_ = false;  // the start count waits for 4 s before the start
  bool begun_ = false;
};

}  // namespace quorin
