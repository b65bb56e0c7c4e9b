// The series pages joined to the app: the series page (page 21) in the page table with its
// template, the web pages, the race information panel, the rider card, the team panel, the
// share sheet and the spectator entry the pages reach, and the web bridge's series messages.
//
//   InstallAppSeriesPages();
//
// Main thread only.
#pragma once

#include <string>

namespace quorin {

void InstallAppSeriesPages();
// The series team's invitation on the clipboard (remembered as the rider's own code).
void CopySeriesTeamCode(int mid, const std::string& teamName);

}  // namespace quorin
