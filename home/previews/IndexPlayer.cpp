/*
 * Poses the rider's figure and its camera for a page, tints its skin and swaps in the rower
 * figure. Start registers the first instance as manager and sets the whole-body view. InitUI and
 * ChangeRowerRole both take the rider from CurrentRider, and leave the figure unchanged when its
 * values are out of range. SetPlayerCamera depends on the preset alone and can be called again at
 * any time.
 */
#include "home/previews/IndexPlayer.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/render/RenderTexture.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilTables.h"
#include "shell/GameController.h"

namespace quorin {

IndexPlayer* IndexPlayer::manager = nullptr;

// A set riderSource replaces both lookups. Without it, a missing manager leaves the defaults: sex
// 0, skin 0 and Bicycle.
IndexPlayer::Rider IndexPlayer::CurrentRider() {
  if (riderSource) return riderSource();
  Rider r;
  if (auto* gc = GameController::manager) {
    r.sex = gc->userInfo.sex;
    r.skin = gc->userInfo.skin;
  }
  if (BLEBridge::manager) r.mode = BLEBridge::manager->connectMode();
  return r;
}

void IndexPlayer::Start() {
  // A second figure destroys itself before it registers or moves its camera, so registered_ stays
  // false and OnDestroy leaves the pointer alone.
  if (manager && manager != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  manager = this;
  registered_ = true;
  SetPlayerCamera(PlayerCameraType::WholeBody, 20);
}

void IndexPlayer::OnDestroy() {
  if (registered_ && manager == this) manager = nullptr;
}

// All the checks come before the first write, so a false result leaves the image untouched. White
// keeps the camera's picture untinted.
bool IndexPlayer::ShowCameraPicture(engine::ui::RawImage* image) {
  engine::render::Camera* camera = manager ? manager->selfCamera : nullptr;
  if (!image || !camera || !camera->targetTexture) return false;
  image->texture = camera->targetTexture->name;
  image->color = engine::Color::White();
  return true;
}

// Settings and CreatePlayer take the default, which turns the figure back to zero after another
// preset.
engine::Vector3 IndexPlayer::BikeTurn(PlayerCameraType preset) {
  switch (preset) {
    case PlayerCameraType::WholeBody: return {0, 23, 0};
    case PlayerCameraType::Helmet: return {0, 40, 0};
    case PlayerCameraType::Glass: return {0, 20, 0};
    case PlayerCameraType::Bike: return {0, 53, -10};
    default: return {0, 0, 0};
  }
}

void IndexPlayer::SetPlayerCamera(PlayerCameraType preset, float fieldOfView) {
  // Starts from the CreatePlayer pose, which the default case keeps. Helmet and Glass share one
  // camera pose and differ in the figure's turn, 40 against 20 degrees.
  engine::Vector3 pos = createPlayerPos, rot = createPlayerRotation;
  switch (preset) {
    case PlayerCameraType::WholeBody: pos = wholeBodyPos, rot = wholeBodyRotation; break;
    case PlayerCameraType::Helmet:
    case PlayerCameraType::Glass: pos = upperBodyPos, rot = upperBodyRotation; break;
    case PlayerCameraType::Bike: pos = bikePos, rot = bikeRotation; break;
    case PlayerCameraType::Settings: pos = settingsPos, rot = settingsRotation; break;
    default: break;
  }
  if (selfCamera) {
    selfCamera->transform().SetLocalPosition(pos);
    selfCamera->transform().SetLocalRotation(engine::Quaternion::Euler(rot.x, rot.y, rot.z));
    selfCamera->fieldOfView = fieldOfView;
  }
  // Set on every call, so the bodies hidden for Bike come back with the next preset, even when
  // there is no camera.
  bool bodies = preset != PlayerCameraType::Bike;
  for (auto* list : {&normalFBikeBody, &normalMBikeBody})
    for (auto* go : *list)
      if (go) go->SetActive(bodies);
  engine::Vector3 turn = BikeTurn(preset);
  for (auto* go : bikeTransList)
    if (go) go->transform().SetLocalRotation(engine::Quaternion::Euler(turn.x, turn.y, turn.z));
}

void IndexPlayer::ChangeRowerRole() {
  if (normalRowerRole.empty()) {
    engine::Log::Info("没有划船角色");
    return;
  }
  Rider r = CurrentRider();
  if (r.mode == ConnectMode::Rower) {
    // The sex value is used as an index, so it is checked before any figure is switched. With two
    // figures, sex 1 shows entry 1 and hides entry 0, while sex 2 changes nothing.
    if (r.sex < 0 || static_cast<size_t>(r.sex) >= normalRowerRole.size()) {
      engine::Log::Warning("[IndexPlayer] no rower figure for sex ", r.sex, "; the figure is left as it is");
      return;
    }
    for (size_t i = 0; i < normalRowerRole.size(); ++i)
      if (normalRowerRole[i]) normalRowerRole[i]->SetActive(static_cast<int32_t>(i) == r.sex);
    for (auto* bike : normalBikeWhole)
      if (bike) bike->SetActive(false);
    return;
  }
  for (auto* go : normalRowerRole)
    if (go) go->SetActive(false);
}

// Sex and skin are checked, and the colour text parsed, before a material is touched; a failure at
// any step keeps the current look.
void IndexPlayer::InitUI() {
  Rider r = CurrentRider();
  if (r.sex != 0 && r.sex != 1) {
    engine::Log::Warning("[IndexPlayer] unknown sex ", r.sex, "; the default look stays");
    return;
  }
  if (r.skin < 0 || static_cast<size_t>(r.skin) >= Util::skinColorsList.size()) {
    engine::Log::Warning("[IndexPlayer] unknown skin ", r.skin, "; the default look stays");
    return;
  }
  auto color = Util::TryGetColorFromString(Util::skinColorsList[static_cast<size_t>(r.skin)]);
  if (!color) return;
  // Only 0 and 1 get this far: 0 picks femaleMaterial and 1 maleMaterial.
  auto& mats = r.sex != 0 ? maleMaterial : femaleMaterial;
  for (auto* m : mats)
    if (m) m->SetColor("_Color", *color);
}

}  // namespace quorin
