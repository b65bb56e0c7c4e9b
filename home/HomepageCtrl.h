// The home scene's controller: runs once when the home scene opens. It mutes nothing (master
// volume back to 0 dB), refreshes the rider's profile, avatar catalogue and user record, fetches
// the home data and opens the first page: player creation for an unfinished profile, the guest
// entry (bicycle, live flywheel), the rower room being rejoined, or the home page (with the
// guide result over it after a first class). When the user record or the first home request
// fails, a retry dialog is shown instead of an empty scene.
//
//   engine::GameObject::Create("HomepageCtrl")->AddComponent<HomepageCtrl>();
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"

namespace quorin {

// What the controller needs of subsystems built after it; empty members are skipped.
struct HomepageCtrlHooks {
  // RowerRoomManager.isKeepRowerRoom / JoinRoomFromHomepage.
  std::function<bool()> isKeepRowerRoom;
  std::function<void()> joinRowerRoomFromHomepage;
};

class HomepageCtrl : public engine::Component {
 public:
  static inline HomepageCtrlHooks hooks;
  static HomepageCtrl* instance;
  bool needJoinRoom = false;
  int retriesOffered = 0;  // retry dialogs shown for this scene
  // Which first page was opened ("" while none).
  const char* firstPage = "";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Fetches the user record, then the home data, then opens the first page.
  void RequestUserAndHome();

 private:
  void OnIncompleteProfile();
  void OnHomeData();
  void GuestEntry();
  void OfferRetry();
};

}  // namespace quorin
