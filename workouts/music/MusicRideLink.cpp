/*
 * Steps the class along the bike's riding time: the first frame with a bike and a class places
 * step and track together, and later frames enter at most one further step each.
 */
#include "workouts/music/MusicRideLink.h"

#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {

void MusicRideLink::PlayCurrent() {
  if (!music.currentMusicAudio) return;
  if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
  source->clip = music.currentMusicAudio;
  source->Play();
  played.push_back(music.currentMusicAudio->name);
}

void MusicRideLink::Update() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!driver || !driver->primaryBike || !tm || !tm->selectedMusicWorkout) return;
  const MusicWorkoutPtr& w = tm->selectedMusicWorkout;
  if (w->stepList.empty()) return;
  const float t = driver->primaryBike->PowerRidingTime();
  if (!placed_) {
    // Set only after the checks above pass, so frames without a bike, class or steps do not use up
    // the one placement.
    placed_ = true;
    music = MusicManager(w);
    tm->JumpToMusicStep(t);
    if (music.EnterMusicAt(tm->StepIndex())) PlayCurrent();
    return;
  }
  const int i = tm->StepIndex();
  if (i < 0 || static_cast<size_t>(i) >= w->stepList.size()) return;
  if (t < static_cast<float>(w->stepList[static_cast<size_t>(i)]->endTime)) return;
  tm->EnterNextStep();
  if (tm->StepIndex() != i && music.EnterNextMusic()) PlayCurrent();
}

}  // namespace quorin
