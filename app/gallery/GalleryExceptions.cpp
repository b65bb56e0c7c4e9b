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
      {Kind::UnfilledText, "RideComposition/UILayer/RaceInformationUI/RaceInformationUI/bg/elevationPage/",
       // not shown: the reason is a line of the gallery's own report
       "the race information writes each caption two blanks before its figure (\"总里程  2.0km\")"},
      // Findings on pages whose texts are still being moved into the language tables (English
      // captions longer than their buttons, texts of the other language, keys shown raw, a
      // flag without its picture), each by the folder that owns it; an entry goes once its
      // folder's texts are in (the aim is none).
      {Kind::TextOverflow, "Canvas/MatchDetailUI/DetailObj/DownloadMapBtn/Caption", "events: the download button's caption"},
      {Kind::TextOverflow, "Canvas/MatchDetailUI/DetailObj/JoinBtn/Text", "events: the join button's caption"},
      {Kind::Language, "Canvas/TrainingCampUI/", "events: the camps' date ranges ('～')"},
      {Kind::Language, "Canvas/MyActivityUI/GameResultUIForRec/stravaObj/", "results: the outside platform's raw key"},
      {Kind::MissingPicture, "Canvas/SettingsUI/pages/SystemSettingsUI/languageParent/languageDropdown/Flag",
       "settings: the language row's flag, shown on every server now, finds no picture yet"},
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
