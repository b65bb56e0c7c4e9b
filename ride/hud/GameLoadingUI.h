// GameLoadingUI: the display of the exit loading scene. When a ride is left it shows the loading
// picture (the server's "rowing" picture after rowing modes, else the sponsor's loading picture
// when the way in showed it, else "riding") and a progress bar
// that passes 0, 30, 60 and 100 while the ride's resources go and the home scene loads.
//
//   GameLoadingUI::RegisterExitLoadingScene();   // build index 6 gets this display
//   Util::ExitGame();                             // ... then the home scene (2)
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "shell/RideTypes.h"

namespace quorin {

class LoadingProgress;
namespace engine::ui {
class Image;
}

class GameLoadingUI : public engine::Component {
 public:
  static constexpr int kExitLoadingScene = 6;
  static constexpr int kHomeScene = 2;

  LoadingProgress* slider = nullptr;             // created on Awake when the scene gives none
  engine::ui::Image* loadingPageImg = nullptr;  // created on Awake when the scene gives none
  // The mode of the ride being left (default: the root state object's).
  std::function<MatchType()> matchType;
  // Every progress value set, in order (what the bar showed).
  std::vector<float> progressShown;
  // The ride's sponsor (the app installs them from the sponsor store).
  struct Hooks {
    // The sponsor's loading picture when it was shown on the way into the ride, else nullptr.
    std::function<std::shared_ptr<engine::Sprite>()> sponsorPicture;
    // Forgets the ride's sponsor record and pictures.
    std::function<void()> clearSponsor;
  };
  static inline Hooks hooks;

  // Registers the exit loading scene with this display.
  static void RegisterExitLoadingScene();
  // The ride scene of the map of the mode's selection; 4 for modes without a map.
  static int GetTargetSence(MatchType t);

  void Awake() override;
  void Start() override;

 private:
  engine::Task<void> LoadingSequence();
  void SetProgress(float per);
};

}  // namespace quorin
