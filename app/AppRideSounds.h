// The ride's sounds from the app's sound manager: the road background loop the road-feel loop
// starts on rough surfaces (kept off once the finish page has silenced the ride), and the
// countdown's clips, one a number and one for the closing word, with the rowing card's posture
// names; and the ride scene's ambience (its rolling sound, a low loop whose pitch follows the
// rider's speed, silent at a standstill) under the scene's CtrlAudio, at the environment volume.
//
//   InstallRideSounds(ride);   // from the ride's companions, before the countdown starts
//
// Main thread only.
#pragma once

namespace quorin::app {

class RideComposition;

// The countdown clips: clip i sounds with the number i (1..3), clip 0 with the closing word.
inline constexpr int kCountDownClips = 4;
// Length of one countdown clip (s): each ends before the next number comes.
inline constexpr double kCountDownClipSeconds = 0.8;
// Length of the road background loop's clip (s).
inline constexpr double kRoadBgLoopSeconds = 6;

// The rolling sound's lowest partial (Hz) at kRollingSpeed (m/s); it moves with the speed.
inline constexpr double kRollingHz = 60;
inline constexpr float kRollingSpeed = 10;

// Installs the road loop's player, the scene's ambience and the countdown's clips and posture names for this ride.
void InstallRideSounds(RideComposition& ride);

}  // namespace quorin::app
