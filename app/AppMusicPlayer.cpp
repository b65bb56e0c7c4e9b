// The app's join of the rider's own music player: the panel on every ride's display (hidden
// until opened), and the device's file picker (the media picker plug-in, any file type).
#include "app/AppMusicPlayer.h"

#include <memory>

#include "app/AppRide.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "workouts/musicplayer/MusicPlayerUI.h"

namespace quorin::app {
namespace {

constexpr const char* kPickerObject = "MusicFilePicker";

// The picker's answer comes to a scene object of its own, as the platform's pickers answer.
void PickFile(std::function<void(const std::string&)> picked) {
  static std::weak_ptr<engine::GameObject> holder;
  static std::function<void(const std::string&)> pending;
  pending = std::move(picked);
  auto go = holder.lock();
  if (!go) {
    go = engine::GameObject::Create(kPickerObject);
    go->DontDestroyOnLoad();
    go->AddComponent<engine::MessageReceiver>()->On("OnPicked", [](const std::string& path) {
      auto done = std::exchange(pending, nullptr);
      if (done) done(path);
    });
    holder = go;
  }
  static std::unique_ptr<engine::PluginObject> gallery;
  if (!gallery) gallery = std::make_unique<engine::PluginObject>(engine::SimGallery::kClassName);
  gallery->Call("pickImage", {std::string(kPickerObject), std::string("OnPicked"), std::string("*/*")});
}

}  // namespace

void InstallMusicPlayer() {
  MusicPlayerUI::pickFile = PickFile;
  static int generation = 0;
  const int mine = ++generation;
  auto prior = RideComposition::onBuilt;
  RideComposition::onBuilt = [prior, mine](RideComposition& ride) {
    if (prior) prior(ride);
    auto* gc = GameController::manager;
    if (mine != generation || !ride.display || !gc) return;
    engine::GameObject* parent = ride.display->uiLayerParent ? ride.display->uiLayerParent : ride.display->gameObject();
    ride.display->musicPlayerUI = MusicPlayerUI::Create(parent, &gc->tinyMsgHub)->gameObject();
  };
}

}  // namespace quorin::app
