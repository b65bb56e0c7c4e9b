// MatchVideoUI: the finish replay overlay of a race (event race or room race). A cover card with
// the rider's avatar, name, rank, the event's scale, the event (or series) names and the
// sponsor's logo and background, and an intro animation (logo, two side pictures, a closing
// turn into white), drawn on layer 29 through a camera of its own. The highlight video of the
// finish drives it; the in-ride display holds it as `GameUIControl::matchVideoUI`.
//
//   auto* overlay = MatchVideoUI::Build(displayObject, rideObject);   // race rides only
//   overlay->SetContentCover();
//   overlay->ShowCover();  ...  overlay->ShowAnimUI(); overlay->PlayAnim([] { ... });
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "foundation/UtilCallbacks.h"
#include "shell/RideTypes.h"

namespace quorin {

namespace engine::render {
class Camera;
}
namespace engine::ui {
class Canvas;
}

class MatchVideoUI : public engine::Component {
 public:
  static constexpr int kLayer = 29;
  static constexpr int kLayerMask = 1 << kLayer;  // 0x20000000

  // What the cover reads of the app; absent hooks read the root, the event store and the
  // real-time room. Rooms and series sit above this folder, so the app fills theirs.
  struct Hooks {
    std::function<MatchType()> mode;
    std::function<int()> roomParticipants;  // participants of the room of a room race
    std::function<std::string()> roomName;
    std::function<int64_t()> roomEventId;   // the room race's event id
    std::function<std::string()> seriesName;  // the selected series entrance event
    std::function<std::string()> legName;     // the selected series leg
    std::function<bool()> spinning;           // the rider's machine is a spinning bike
    std::function<int64_t()> mapId;
  };
  static inline Hooks hooks;

  // Scene references.
  engine::GameObject *cover = nullptr, *anim = nullptr, *secondNameObj = nullptr;
  engine::ui::Image *bg = nullptr, *adLogo = nullptr, *headImage = nullptr;
  engine::ui::Text *nameText = nullptr, *secondNameText = nullptr, *nikNameText = nullptr,
                   *rankText = nullptr, *enrollNumText = nullptr;
  std::string defaultHeadSp = "DefaultHead";
  engine::render::Camera* renderCamera = nullptr;
  engine::ui::RectTransform *animRect = nullptr, *logoRect = nullptr;
  engine::ui::Image *logoImage = nullptr, *image1 = nullptr, *image2 = nullptr, *whiteImage = nullptr;
  engine::ui::CanvasGroup* canvasGroup = nullptr;
  engine::ui::Canvas* renderCanvas = nullptr;
  // The camera the overlay canvas is drawn with (SetRenderCamera) and its reference resolution.
  engine::render::Camera* canvasCamera = nullptr;
  engine::Vector2 referenceResolution{1280, 720};

  // Tunable values of the intro.
  engine::Vector3 originVector3{10, 10, 10};
  float logoScaleTime = 0.4f, roatateAllStartTime = 0.8f, roatateAllTime = 0.5f, rotate = 42;

  // The overlay under `parent` (the in-ride display); its render camera goes on `cameraHost`
  // (the ride driver's object).
  static MatchVideoUI* Build(engine::GameObject* parent, engine::GameObject* cameraHost);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Fills the cover; only in event races (4) and room races (11).
  void SetContentCover();
  // Hide every part of the overlay, then show the cover or the animation part.
  void ShowCover();
  void HideCover();
  void ShowAnimUI();
  void HideAnim();
  // Plays the intro (about 1.3 s) and then calls `done`.
  void PlayAnim(Util::NoneParamFunction done);
  // Draws the overlay canvas with `camera` and adds layer 29 to what the camera draws.
  void SetRenderCamera(engine::render::Camera* camera);
  // Fetches the sponsor's highlight pictures of event `eventId`; a failure is only logged.
  void GetADImage(int64_t eventId);
  // Downloads the logo into `adLogo` (shown once loaded) and the background into `bg`.
  void DownLoad(const std::string& logoUrl, const std::string& bgUrl);
  // The rank line: "--" for rank -1, else the "rank" text with the rank in gold.
  static std::string RankLine(int rank);

 private:
  void KillIntro();
  engine::GameObject* cameraHost_ = nullptr;
  float animAngle_ = 0;
  std::vector<engine::ui::TweenPtr> intro_;
  int adGeneration_ = 0;
};

}  // namespace quorin
