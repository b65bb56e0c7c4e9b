// Joins the settings pages to the app: the sound, music, video and voice owners on the app's
// mixer (also for the start-up load), the page templates, the settings panel of the login
// page, and the settings' links to the trainer, the account requests, the ride and telemetry.
//
//   InstallAppSettingsScenes();    // on every call of the app's services
//   InstallAppSounds(mixer);       // on every call too
//   InstallAppSettings();          // once
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/media/AudioMixer.h"

namespace quorin {

// The sound manager over the app's mixer, with the buttons' click: again after each reset, which
// takes its sources down with the scenes.
void InstallAppSounds(std::shared_ptr<engine::AudioMixer> mixer);
// The volume owners and links (once).
void InstallAppSettings();
// The page templates and the scene hooks (the login page's settings panel); again after each
// reset.
void InstallAppSettingsScenes();

}  // namespace quorin
