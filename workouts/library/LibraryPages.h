// The workout library's pages as the app carries them: "Pages/WorkoutUI" in the page table as
// the page of UIPageType::Workout, and the recommendation view of the guide result page.
//
//   RegisterLibraryPages();    // with the app's other pages
//
// Main thread only.
#pragma once

namespace quorin {

void RegisterLibraryPages();

}  // namespace quorin
