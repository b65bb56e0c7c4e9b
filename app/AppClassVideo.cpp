/*
 * Hands the install call for the app's class videos straight to VideoManager.
 */
#include "app/AppClassVideo.h"

#include "workouts/video/VideoManager.h"

namespace quorin::app {

void InstallAppClassVideo() { VideoManager::Install(); }

}  // namespace quorin::app
