// The real-route competition map view: the satellite map around the followed rider, the route
// as two lines (ridden and ahead, ending 20 m before the leg's finish), one marker per rider
// placed from the route profile, and a camera above or behind the followed rider (cameras 1-3,
// keys 1-3, the start animation). Failed tiles are loaded again every 3 s. The map, lines and
// markers are drawn by the renderer as a layer of the world view.
//
//   auto* view = rideScene->AddComponent<CompetitionRouteManager>();   // one per ride scene
//   view->hooks.mode = [] { return MatchType::Competition; };
//   CompetitionRouteManager::instance->AdjustPeerPlayer(entry);       // each mini-map entry
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/maptiles/MapTileView.h"
#include "net/proto/Positions.pb.h"
#include "shell/RideTypes.h"
#include "shell/UserInfo.h"

namespace quorin {

namespace engine::render {
class Camera;
class CairoPainter;
}  // namespace engine::render

class CompetitionBike;
class CompRouteDataMan;

enum class SeeNameStatus { None = 0, Yes = 1, No = 2 };

// A polyline handed to the renderer: points, colour at both ends, width at both ends.
struct RouteLineRenderer {
  std::vector<engine::Vector3> positions;
  engine::Color startColor = engine::Color::White(), endColor = engine::Color::White();
  float startWidth = 1, endWidth = 1;
  bool enabled = false;
};

class CompetitionRouteManager final : public engine::Component {
 public:
  static inline CompetitionRouteManager* instance = nullptr;

  // What the view needs of the ride; the app installs them.
  struct Hooks {
    std::function<MatchType()> mode;
    std::function<uint32_t()> ownId;
    std::function<uint32_t()> focusId;  // the followed rider (the own one when empty)
    std::function<bool(uint32_t, sync_messages::UserInfo&)> tryGetUser;
    std::function<void(const std::vector<uint32_t>&)> requestProfile;
    std::function<float()> legDistance;  // metres of the leg
    std::function<int64_t()> now;        // local clock, ms
    std::function<bool()> sceneShown;    // the loading scene handed the ride over
    // The own rider's 3D bike, moved to the world's origin when the map takes over (none: no bike).
    std::function<engine::Transform*()> ownBike;
  };
  Hooks hooks;

  std::unique_ptr<engine::maptiles::MapTileView> mapView;
  RouteLineRenderer bgLineRenderer, runLineRenderer;
  std::vector<engine::Vector3> realBgPos, runLineRenderPos, bgLineRenderPos;
  std::map<uint32_t, CompetitionBike*> peers;
  engine::GameObject* content = nullptr;
  engine::GameObject* maincamera = nullptr;
  engine::render::Camera* camera = nullptr;
  engine::Vector3 cameraToplayer;
  engine::Color runLineRenderColor = engine::Color::White(), bgRenderColor = engine::Color::White();
  float runLineRendererWidth = 1, bgLineRendererWidth = 0.9f;
  float distanceRemain = 20;
  SeeNameStatus seeNameStatus = SeeNameStatus::None;
  int32_t cameraIndex = 3;
  CompetitionBike* targetBike = nullptr;
  int64_t bikeLocalTimestamp = 0;
  float onlineZoom = 15;
  float originFov = 60;
  std::vector<engine::maptiles::TileId> failedTiles;
  int32_t loadingLayerCount = 0;
  bool isLookat = false;
  float moveCamera = 0.5f;
  bool inReload = false;
  // Seconds between tile reload passes, and before a rider's profile is asked for again.
  static constexpr float kReloadEvery = 3;
  static constexpr int64_t kProfileRetryMs = 5000;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void AdjustPeerPlayer(const proto::MiniPositionMessage& status);
  CompetitionBike* MakeNewPlayer(const proto::MiniPositionMessage& status, const sync_messages::UserInfo& user);
  void RemoveBike(uint32_t id);
  void SwitchCamera(int32_t index);
  void AutoSwitch();
  void AniCamera();
  // The name-tag switch of the ride's settings bar: other riders' tags on after No, else off.
  void ToggleSeeName();
  void UpdateMap(double lat, double lng);
  engine::Vector3 GetWorldPosition(bool withHeight, double lat, double lng) const;
  void GetLineMapPos();
  void SetLineAuto();
  void SetTarget(CompetitionBike& bike);
  // The marker of the followed rider, if it has one.
  CompetitionBike* FocusMarker() const;
  int64_t Now() const;
  bool InCompetition() const;
  // Profile requests sent so far (one outstanding per rider).
  size_t ProfileRequests() const { return profileRequests_; }
  // Draws the map, the two lines and the markers seen through `camera`.
  void Draw(engine::render::CairoPainter& painter, const engine::render::Camera& cam, engine::Rect screen) const;

 private:
  void ReloadStep();
  void CameraAnimation();

  int layer_ = 0;
  bool shown_ = false;
  double nameTimer_ = -1;  // seconds until other riders' name tags are switched off
  double startTimer_ = -1;  // seconds since the view started; the camera shows after 5 s
  bool started_ = false;
  float reloadTimer_ = 0;
  // The tiles of the running reload pass (failures coming back during it wait for the next one).
  std::vector<engine::maptiles::TileId> reloadPass_;
  double aniTimer_ = -1;  // seconds since AniCamera, -1 when not running
  bool fovAnimating_ = false;
  std::map<uint32_t, int64_t> profileAsked_;  // rider id -> local time of the last request
  size_t profileRequests_ = 0;
};

}  // namespace quorin
