// The app's finish highlight video: every race display gets its recording (with the scene's
// race neighbours), and the finish page's highlight button opens the video page over it.
//
//   InstallAppVideo();                          // from InstallAppServices
//   GameRecordingView* view = CurrentRecordingView();
//
// Main thread only.
#pragma once

namespace quorin {
class GameRecordingView;

// Installs the recording and the video page into the in-ride display; safe to call again.
void InstallAppVideo();
// The video page of the running ride (nullptr before the highlight button was pressed).
GameRecordingView* CurrentRecordingView();

}  // namespace quorin
