// The view selector: digit keys "1"-"5" ("6" for spectators) choose the ride's view; the
// in-ride menu's camera button cycles through them. Keys and buttons both go through the key
// queue of the input manager, so each takes effect on a later frame.
//
//   auto* sw = go->AddComponent<CameraSwitch>();
//   sw->inertiaCam = switcher;  sw->smoothMovingCamera = chase;
//   sw->UpdateCamera();                    // the camera button: next view
//
// Main thread only.
#pragma once

#include <functional>
#include <map>

#include "engine/GameObject.h"
#include "services/InputMan.h"

namespace quorin {

class InertiaCameraSwitcher;
class SmoothMovingCamera;

class CameraSwitch : public engine::Component {
 public:
  InertiaCameraSwitcher* inertiaCam = nullptr;
  SmoothMovingCamera* smoothMovingCamera = nullptr;
  int curCamera = 0;
  std::map<int, KeyCode> convertDict;
  bool spectator = false;
  // The key queue (none: the root's input manager).
  std::function<InputMan*()> input;

  void Start() override;
  void Update() override;

  // Records the view and activates it on the switcher.
  void SwitchCamera(int idx);
  // The next view of the cycle (six for spectators, five for riders), queued as its key.
  void UpdateCamera();
  // The number of views offered.
  int ViewCount() const { return spectator ? 6 : 5; }

 private:
  InputMan* Input() const;
};

}  // namespace quorin
