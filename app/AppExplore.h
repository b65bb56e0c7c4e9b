// The app's free rides on chosen routes and its explore rides: the managers in their slots, the
// free-ride and explore pages with their home entries, the links of jump types 1 and 10, the
// explore screen's stage panels, the ride's trackers (stage machine every frame, coverage once a
// second), the stage results, and what the ride manifest and the ride summary keep of them.
//
//   InstallAppExplore();   // with the other subsystems, before the root is made
//
// Main thread only.
#pragma once

#include <ostream>
#include <string>

namespace quorin::app {

void InstallAppExplore();

// The scripted rider's ways in, from the home page: the free-ride page's route `lid` started
// from the page, and the explore page's chosen starting point. True once the ride is loading.
bool EnterLocalRoute(const std::string& lid, std::ostream& out);
bool EnterLocalExplore(std::ostream& out);

}  // namespace quorin::app
