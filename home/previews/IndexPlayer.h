// The rider's own 3D figure outside a ride: its camera at one of six preset poses, the figure
// turned to show what a page is about, the skin tinted with the rider's colour, and the rower
// figure in place of the bike when the rider's machine is a rower.
//
//   IndexPlayer::manager->SetPlayerCamera(PlayerCameraType::Helmet, 18);
//   IndexPlayer::manager->ChangeRowerRole();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "shell/RideTypes.h"

namespace quorin {

enum class PlayerCameraType : int { WholeBody = 0, Helmet = 1, Glass = 2, Bike = 3, Settings = 4, CreatePlayer = 5 };

// A material of the figure: colour properties by name ("_Color").
struct PlayerMaterial {
  std::map<std::string, engine::Color> colors;
  void SetColor(const std::string& property, engine::Color c) { colors[property] = c; }
};

class IndexPlayer : public engine::Component {
 public:
  static IndexPlayer* manager;

  engine::render::Camera* selfCamera = nullptr;
  std::vector<engine::GameObject*> normalBikeWhole;
  std::vector<engine::GameObject*> normalRowerRole;  // index = the rider's sex value
  std::vector<engine::GameObject*> normalFBikeBody, normalMBikeBody;
  std::vector<engine::GameObject*> bikeTransList;
  std::vector<PlayerMaterial*> femaleMaterial, maleMaterial;  // empty slots allowed

  engine::Vector3 wholeBodyPos{0.05f, 1.71f, -9.414f}, wholeBodyRotation{0, 0, 0};
  engine::Vector3 upperBodyPos{0.04f, 1.45f, -5.36f}, upperBodyRotation{-10, -1.502f, 0};
  engine::Vector3 bikePos{-0.05f, 1.43f, -9.49f}, bikeRotation{0, 0, 0};
  engine::Vector3 settingsPos{0.05f, 1.56f, -8.8f}, settingsRotation{0, 0, 0};
  engine::Vector3 createPlayerPos{0.05f, 1.56f, -9.45f}, createPlayerRotation{0, 0, 0};

  // The rider's sex and skin index and the machine (default: the signed-in rider and the
  // device bridge's connect mode).
  struct Rider {
    int32_t sex = 0;
    int64_t skin = 0;
    ConnectMode mode = ConnectMode::Bicycle;
  };
  static inline std::function<Rider()> riderSource;

  void Start() override;
  void OnEnable() override { InitUI(); }
  void OnDestroy() override;

  // Camera at the preset's pose with this field of view; bodies shown (hidden for Bike); the
  // figure's transforms turned for the preset. Unknown presets act as CreatePlayer.
  void SetPlayerCamera(PlayerCameraType preset, float fieldOfView);
  // The rower figure of the rider's sex for a rower, else none.
  void ChangeRowerRole();
  // Tints the skin materials of the rider's figure with the rider's skin colour.
  void InitUI();

  // Shows the figure camera's picture in `image` (white, opaque); false, leaving it as it was,
  // while no figure draws into a picture.
  static bool ShowCameraPicture(engine::ui::RawImage* image);

  // The rotation of bikeTransList for a preset (Euler degrees).
  static engine::Vector3 BikeTurn(PlayerCameraType preset);

 private:
  static Rider CurrentRider();
  bool registered_ = false;
};

}  // namespace quorin
