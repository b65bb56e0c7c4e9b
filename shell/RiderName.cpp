#include "shell/RiderName.h"

#include "shell/GameController.h"

namespace quorin {

std::string ShownRiderName(uint32_t uid, const std::string& name) {
  if (auto* gc = GameController::manager; gc && uid != 0 && uid == gc->userInfo.id && !gc->userInfo.nickname.empty())
    return gc->userInfo.nickname;
  // The ride's bots carry "player" and their id (5000 to 5999) as their record's name; they are
  // named as the services name the riders they know of ("Rider 2001"), a name in any language.
  const bool bot = uid >= 5000 && uid <= 5999 && name == "player" + std::to_string(uid);
  if (name.empty() || bot) return "Rider " + std::to_string(uid);
  return name;
}

}  // namespace quorin
