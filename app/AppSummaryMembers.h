// The ride summary's mode members: the class, workout or event a ride rode, by its mode
// ("cid", "wid", "mwid", "eid" and "name"; a series race also its "WKG"), so that the server's
// history names the ride and the class pages know which class was ridden last.
//
//   InstallSummaryMembers();          // from InstallAppServices
//   AddModeMembers(in);               // what the summary of the running ride carries
//
// Main thread only.
#pragma once

#include "records/upload/RidingRecord.h"

namespace quorin::app {

// Adds the members of `in.matchType` from the ride's selections (a member already set stays).
void AddModeMembers(RidingRecord::Inputs& in);
// Makes every ride summary carry them; safe to call more than once.
void InstallSummaryMembers();

}  // namespace quorin::app
