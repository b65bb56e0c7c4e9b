// The voice and chat parts of the composition: the voice service (the simulated one where the
// platform has none), the voice and bullet-comment managers in their root slots, and in each
// ride the bullet-comment lanes and the chat corner on the display.
//
//   InstallAppVoice();                 // once, before the root is made
//   InstallAppVoiceRide(composition);  // in each ride, once its display exists
#pragma once

namespace quorin {
class BulletScreenUI;
class ChatUI;
}  // namespace quorin

namespace quorin::app {
class RideComposition;

void InstallAppVoice();

struct RideVoiceParts {
  BulletScreenUI* lanes = nullptr;
  ChatUI* chat = nullptr;
};
// The lanes and the chat corner of the ride (none without a display).
RideVoiceParts InstallAppVoiceRide(RideComposition& ride);

}  // namespace quorin::app
