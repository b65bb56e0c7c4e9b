#include "app/gallery/GalleryExceptions.h"

#include <string>

#include "engine/GameObject.h"
#include "shell/UIManager.h"

namespace quorin::app::gallery {

using Kind = engine::render::LayoutFinding::Kind;

bool IsPage(const engine::GameObject* go) {
  if (UIManager::instance && go->parent() == UIManager::instance->gameObject()) return true;
  return go->name() == "UpdateProtoUI" || go->name() == "LoginAlertUI";
}

bool RideScreen(const std::string& picture) {
  for (const char* prefix : {"ride-", "raceday-", "spectator-", "history-ride-detail"})
    if (picture.rfind(prefix, 0) == 0) return true;
  return false;
}

const std::vector<engine::render::LayoutException>& DesignedExceptions() {
  static const std::vector<engine::render::LayoutException> list = {
      {Kind::UnfilledText, "RaceInformationUI/bg/elevationPage/",
       // not shown: the reason is a line of the gallery's own report
       "the race information writes each caption two blanks before its figure (\"总里程  2.0km\")"},
  };
  return list;
}

// Pending: the pages of these pictures are being mended; an entry goes once its picture passes
// (the gallery lists an entry whose picture passes for removal). The aim is none.
const std::vector<KnownFailure>& KnownFailures() {
  static const std::vector<KnownFailure> list = {};
  return list;
}

const KnownFailure* FindKnownFailure(const std::string& picture, Kind kind) {
  for (const KnownFailure& k : KnownFailures())
    if (picture == k.picture && kind == k.kind) return &k;
  return nullptr;
}

}  // namespace quorin::app::gallery
