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
       "the race information writes each caption two blanks before its figure (\"总里程  2.0km\")"},
  };
  return list;
}

// Pending: the pages of these pictures are being mended; an entry goes once its picture passes
// (the gallery lists an entry whose picture passes for removal). The aim is none.
const std::vector<KnownFailure>& KnownFailures() {
  static const std::vector<KnownFailure> list = {
      {"page-settings", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle0/Label: \"SYSTEM SETTINGS\" contrasts 3.0:1 with the ground under it (#FF6644) (and 2 more)"},
      {"page-ecology", Kind::Contrast, "Canvas/EcologyUI/loginBtn/Text: \"点击授权\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"settings-tab-1", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle0/Label: \"SYSTEM SETTINGS\" contrasts 3.0:1 with the ground under it (#FF6644) (and 2 more)"},
      {"settings-tab-2", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle1/Label: \"ACCOUNT\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"settings-tab-3", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle2/Label: \"CUSTOMER SERVICE\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"library-class-detail", Kind::Contrast, "Canvas/WorkoutUI/WorkoutDetailPanel/PlanList/Content/WorkoutClassDetailItem/nameText: \"Course Description..."},
      {"library-class-detail", Kind::InvisibleControl, "Canvas/WorkoutUI/WorkoutDetailPanel/PlanList/Content/WorkoutClassDetailItem: draws nothing that differs fro..."},
      {"ride-free-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-free-result-charts", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-workout-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-workout-result-charts", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-music-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-music-result-charts", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-explore-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"user-page", Kind::MissingPicture, "SocialOverlay/UserPageUI/supportBtn/supportIcon: no sprite: drawn as a white block"},
      {"user-page", Kind::TextOverflow, "SocialOverlay/UserPageUI/medalParent/UserMedalInfoUI/getCountText: \"userPageMedalCount\" breaks inside a w..."},
      {"user-page", Kind::InvisibleControl, "SocialOverlay/UserPageUI/medalParent/UserMedalInfoUI/Scroll View/Content/MedalTypeItem/contentParent/MedalI..."},
  };
  return list;
}

const KnownFailure* FindKnownFailure(const std::string& picture, Kind kind) {
  for (const KnownFailure& k : KnownFailures())
    if (picture == k.picture && kind == k.kind) return &k;
  return nullptr;
}

}  // namespace quorin::app::gallery
