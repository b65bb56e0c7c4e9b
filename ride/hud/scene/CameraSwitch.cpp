/*
 * Polls the digit keys and queues the matching view key; the handlers that Start registers then
 * call SwitchCamera with the view's index. Cycling takes the same path, and curCamera is the state
 * they share. Update hands curCamera to the chase camera each frame, while the switcher hears of a
 * view only through SwitchCamera.
 */
#include "ride/hud/scene/CameraSwitch.h"

#include <string>

#include "engine/ui/Input.h"
#include "net/http/Telemetry.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/SmoothMovingCamera.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
// Runs parallel to kDeviceKeys: the same index in both is the same view.
constexpr KeyCode kViewKeys[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                                 KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6};
constexpr engine::ui::KeyCode kDeviceKeys[] = {engine::ui::KeyCode::Alpha1, engine::ui::KeyCode::Alpha2,
                                               engine::ui::KeyCode::Alpha3, engine::ui::KeyCode::Alpha4,
                                               engine::ui::KeyCode::Alpha5, engine::ui::KeyCode::Alpha6};
}  // namespace

InputMan* CameraSwitch::Input() const {
  if (input) return input();
  return GameController::manager ? GameController::manager->Get<InputMan>() : nullptr;
}

void CameraSwitch::Start() {
  for (int i = 0; i < 6; ++i) convertDict[i] = kViewKeys[i];
  InputMan* in = Input();
  if (!in) return;
  // ViewCount is read once here, so spectator must be set before Start for the sixth key to get a
  // handler.
  for (int i = 0; i < ViewCount(); ++i) in->RegisterInput(kViewKeys[i], [this, i] { SwitchCamera(i); });
  in->InvokeInput(KeyCode::Alpha1);
}

void CameraSwitch::Update() {
  // Also skips the hand-over below, so the chase camera keeps its last type until input returns.
  if (GameController::manager && GameController::manager->disableInput) return;
  if (engine::ui::Input::KeysMayBeDown()) {  // most frames no key went down
    for (int i = 0; i < ViewCount(); ++i) {
      if (engine::ui::Input::GetKeyDown(kDeviceKeys[i])) {
        if (InputMan* in = Input()) in->InvokeInput(kViewKeys[i]);
        break;
      }
    }
  }
  if (smoothMovingCamera) smoothMovingCamera->SetCameraType(curCamera);
}

void CameraSwitch::SwitchCamera(int idx) {
  curCamera = idx;
  if (inertiaCam) inertiaCam->ActiveCam(idx);
}

void CameraSwitch::UpdateCamera() {
  if (spectator) {
    curCamera = (curCamera + 1) % 6;
    Telemetry::SendButtonClickEventWithTime("OB", "Camera" + std::to_string(curCamera));
  } else {
    // Advances before the queued key runs, so two quick calls move two views; 4 wraps to 0.
    curCamera = (curCamera + 1) % 5;
  }
  if (InputMan* in = Input()) in->InvokeInput(convertDict.count(curCamera) ? convertDict[curCamera] : kViewKeys[0]);
  else SwitchCamera(curCamera);
}

}  // namespace quorin
