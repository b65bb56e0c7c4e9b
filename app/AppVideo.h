// The app's finish highlight video: every race display gets its recording (with the scene's
// race neighbours), the finish page's highlight button opens the video page over it, and its
// energy share button shares the energy card.
//
//   InstallAppVideo();                          // from InstallAppServices
//   GameRecordingView* view = CurrentRecordingView();
//   EcoShareUI* card = CurrentEcoShareCard();   // after the finish page's energy share
//
// Main thread only.
#pragma once

namespace quorin {
class EcoShareUI;
class GameRecordingView;

// Installs the recording and the video page into the in-ride display; safe to call again.
void InstallAppVideo();
// The video page of the running ride (nullptr before the highlight button was pressed).
GameRecordingView* CurrentRecordingView();
// The energy share card of the running ride (nullptr before its share button was pressed).
EcoShareUI* CurrentEcoShareCard();

}  // namespace quorin
