// The app's finish page: the in-ride display makes the real result page (data, charts and
// analysis pages in the pager, energy panel, leave and share), fed by the ride's record upload
// (the summary reply's tips and key, the route rank), and the rider leaves it by its button.
//
//   InstallAppResults();                            // from InstallAppServices
//   std::map<std::string, std::string> shown = ResultPageTexts();
//   LeaveResultPage();                              // the leave button
//
// Main thread only.
#pragma once

#include <map>
#include <string>

namespace quorin {
class GameResultUI;

// Installs the result page into the in-ride display; safe to call more than once.
void InstallAppResults();
// The result page of the running ride scene (nullptr when none).
GameResultUI* CurrentResultPage();
// The data page's figures by text name ("DistanceText", "BestRankText", ...), empty when none.
std::map<std::string, std::string> ResultPageTexts();
// Presses the result page's leave button; false when no result page shows.
bool LeaveResultPage();

}  // namespace quorin
