// Joins the ride launcher to the pages that start rides or open their pages by id: the home
// notices (a class by id, a selected event) and the task centre's jumps (a workout and its
// part, the music classes, an event list, a series, the music races, the room hall and free
// rowing).
//
//   app::InstallAppLaunchers();   // on every call of the app's services
//
// Main thread only.
#pragma once

namespace quorin::app {

void InstallAppLaunchers();

}  // namespace quorin::app
