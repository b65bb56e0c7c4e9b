// Kept apart from the ride script: the login headers and the session's ride headers both name
// their login events, so no file includes both.
#include "app/RideSignIn.h"

#include "account/api/AccountApi.h"
#include "account/login/LoginData.h"
#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/GameController.h"

namespace quorin::app::RideSignIn {

bool SignIn(const std::string& account, const std::string& password, uint32_t* id, std::string* nickname,
            std::string* error) {
  static std::shared_ptr<engine::GameObject> root;
  if (!GameController::manager) {
    root = engine::GameObject::Create("GameController");
    root->DontDestroyOnLoad();
    root->AddComponent<GameController>();
  }
  // The scripted rider types the password: a token remembered from an earlier run (another
  // server's) is not used.
  engine::KeyValueStore::Get().DeleteKey("Token");
  LoginData::UpdateUserNameAndPassword(account, password);
  bool done = false, signedIn = false;
  int code = 0;
  AccountApi::Login(
      false,
      [&](int c) {
        done = true;
        code = c;
      },
      [&] {
        done = true;
        signedIn = true;
      });
  // Frames run without virtual time while the account server answers, so the ride that follows
  // starts at the same virtual moment however long the answer took.
  if (!engine::MainLoop::Get().RunUntilFrozen([&] { return done; }, 10.0)) {
    if (error) *error = "the account server did not answer";
    return false;
  }
  if (!signedIn || !GameController::manager) {
    if (error) *error = "the account server refused the sign-in (code " + std::to_string(code) + ")";
    return false;
  }
  *id = GameController::manager->userInfo.id;
  *nickname = GameController::manager->userInfo.nickname;
  return true;
}

}  // namespace quorin::app::RideSignIn
