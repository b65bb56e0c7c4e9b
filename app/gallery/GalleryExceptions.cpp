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
      // The language check's findings on pages whose texts are still being moved into the
      // language tables, each by the folder that owns it; an entry goes once its folder's texts
      // are in (the aim is none).
      {Kind::Language, "Canvas/HomePage/broadcastPanel/", "social: the broadcast's own line is still Chinese"},
      {Kind::Language, "LoginPageCtrl/", "account: the login gate's texts, consent and sign-in buttons"},
      {Kind::Language, "RootCanvas/FullScreenWarningAlert/", "account: the sign-in toast's raw key"},
      {Kind::Language, "RootCanvas/InfoConfirmAlert/", "devices: the location permission dialog"},
      {Kind::Language, "Canvas/BodyDataUI/", "account: the body data page's button"},
      {Kind::Language, "Canvas/MatchDetailUI/", "events: the event page's raw keys"},
      {Kind::Language, "Canvas/SpinningBikeMatch/", "events: the spinning bike races' raw keys"},
      {Kind::Language, "Canvas/RuzoRMainPage/", "events: the organiser page's raw keys"},
      {Kind::Language, "Canvas/TrainingCampUI/", "events: the camps' date ranges"},
      {Kind::Language, "Canvas/SeriesUI/", "series: the series' dates and labels"},
      {Kind::Language, "Canvas/MyActivityUI/", "results: the activity page's captions"},
      {Kind::Language, "GameResultUI/NormalResult/Pages/GameResultDataUI/", "results: the result page's captions"},
      {Kind::Language, "Canvas/FitRouteUI/", "results: the fit route rows"},
      {Kind::Language, "Canvas/SettingsUI/", "settings: the settings' buttons"},
      {Kind::Language, "Canvas/UserActivityUI/", "rewards: the activity page's button"},
      {Kind::Language, "Canvas/UserTaskCenterUI/", "rewards: the task centre's time"},
      {Kind::Language, "Canvas/EcologyUI/", "devices: the ecology page"},
      {Kind::Language, "chinese-login", "account: the login gate has no Chinese text yet"},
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
