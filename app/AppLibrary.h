// The workout library as the app composes it: its page in the page table, the notices' direct
// class entry, the recommendation rows of the guide result page, and the training-stress panel.
//
//   InstallLibrary();   // with the workouts (InstallWorkouts calls it)
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallLibrary();
// Takes the questionnaire's recommended classes into the workout library (as music classes).
void AdoptRecommendations();

}  // namespace quorin::app
