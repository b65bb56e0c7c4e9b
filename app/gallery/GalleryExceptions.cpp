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

const std::vector<engine::render::LayoutException>& DesignedExceptions() {
  static const std::vector<engine::render::LayoutException> list = {
  };
  return list;
}

// Pending: the pages of these pictures are being mended; an entry goes once its picture passes
// (the gallery lists an entry whose picture passes for removal). The aim is none.
const std::vector<KnownFailure>& KnownFailures() {
  static const std::vector<KnownFailure> list = {
      {"page-settings", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle0/Label: \"SYSTEM SETTINGS\" contrasts 3.0:1 with the ground under it (#FF6644) (and 2 more)"},
      {"page-music-races", Kind::InvisibleControl, "Canvas/MusicMatchIndexUI/closeBtn: draws nothing that differs from the ground around it (#1B1E27) (and 2 more)"},
      {"page-series", Kind::Contrast, "Canvas/SeriesUI/SeriesEntranceUI/Content/SeriesEntranceItem0/EnrolledObj/EnrolledTxt: \"团体·已报名\" contrasts ..."},
      {"page-training-camp", Kind::Contrast, "Canvas/TrainingCampUI/TrainingCampEntranceUI/Scroll View/Content/TrainingCampEntranceItem0/statusImage/stat... (and 1 more)"},
      {"page-explore", Kind::InvisibleControl, "Canvas/ExploreFreeRideUI/mainPage/percentSlider: draws nothing that differs from the ground around it (#1B1..."},
      {"page-rower-room-hall", Kind::InvisibleControl, "Canvas/RowerRoomHallUI/group/0: draws nothing that differs from the ground around it (#1B1E27) (and 2 more)"},
      {"page-ecology", Kind::Contrast, "Canvas/EcologyUI/loginBtn/Text: \"点击授权\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"page-room-hall", Kind::InvisibleControl, "Canvas/RoomHallUI/group/1: draws nothing that differs from the ground around it (#1B1E27) (and 1 more)"},
      {"settings-tab-1", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle0/Label: \"SYSTEM SETTINGS\" contrasts 3.0:1 with the ground under it (#FF6644) (and 2 more)"},
      {"settings-tab-2", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle1/Label: \"ACCOUNT\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"settings-tab-3", Kind::Contrast, "Canvas/SettingsUI/tabs/toggle2/Label: \"CUSTOMER SERVICE\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"library-class-detail", Kind::Contrast, "Canvas/WorkoutUI/WorkoutDetailPanel/PlanList/Content/WorkoutClassDetailItem/nameText: \"Course Description..."},
      {"library-class-detail", Kind::InvisibleControl, "Canvas/WorkoutUI/WorkoutDetailPanel/PlanList/Content/WorkoutClassDetailItem: draws nothing that differs fro..."},
      {"series-cards", Kind::Contrast, "Canvas/SeriesUI/SeriesEntranceUI/Content/SeriesEntranceItem0/EnrolledObj/EnrolledTxt: \"团体·已报名\" contrasts ..."},
      {"series-legs", Kind::Contrast, "Canvas/SeriesUI/SeriesDetailUI/RightList/SeriesDetailItem1/StartTypeImage/StartTypeText: \"虚拟场景·Challenge\"... (and 1 more)"},
      {"medal-wall", Kind::InvisibleControl, "Canvas/MyInfoUI/toggleGroup/toggle0: draws nothing that differs from the ground around it (#1B1E27)"},
      {"spectator-screen", Kind::Contrast, "RideComposition/UILayer/ObserverMainUI/ObserverMainUI/nearByUI/ObserverMainNearByUI/time2EndTxt: \"721m\" c..."},
      {"spectator-race-information", Kind::UnfilledText, "RideComposition/UILayer/RaceInformationUI/RaceInformationUI/bg/elevationPage/distanceText: \"总里程  2.0km\" s... (and 3 more)"},
      {"spectator-race-information", Kind::Contrast, "RideComposition/UILayer/RaceInformationUI/RaceInformationUI/bg/elevationPage/OBElevation/othersIconParent/O... (and 2 more)"},
      {"ride-rowing-5s", Kind::Contrast, "RideComposition/UILayer/FreeRowerGameUI/powerText: \"300\" contrasts 1.1:1 with the ground under it (#4477CC) (and 3 more)"},
      // The dialog shows its text's key (two blanks after "Failed") until the language tables
      // carry an English text for it.
      {"ride-upload-failed", Kind::UnfilledText, "RootCanvas/InfoConfirmAlert/contentText: \"Upload Failed  The record will be saved \" shows a doubled space after \"pload Failed\""},
      {"ride-upload-failed", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-rowing-5s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-rowing-30s", Kind::Contrast, "RideComposition/UILayer/FreeRowerGameUI/powerText: \"300\" contrasts 1.1:1 with the ground under it (#4477CC) (and 3 more)"},
      {"ride-rowing-30s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-rowing-60s", Kind::Contrast, "RideComposition/UILayer/FreeRowerGameUI/powerText: \"300\" contrasts 1.6:1 with the ground under it (#115577) (and 1 more)"},
      {"ride-rowing-60s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-rowing-90s", Kind::Contrast, "RideComposition/UILayer/FreeRowerGameUI/powerText: \"300\" contrasts 1.1:1 with the ground under it (#4477CC) (and 3 more)"},
      {"ride-rowing-90s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-free-5s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 2.9:1 wit... (and 1 more)"},
      {"ride-power-limit-15s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-free-5s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-free-30s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 1.9:1 wit... (and 1 more)"},
      {"ride-free-30s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-free-60s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 1.9:1 wit... (and 1 more)"},
      {"ride-free-60s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-free-85s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 1.9:1 wit... (and 1 more)"},
      {"ride-free-85s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-free-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-free-result-charts", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"history-ride-detail", Kind::Contrast, "Canvas/MyActivityUI/GameResultUIForRec/stravaObj/stravaBtn/Text: \"STRAVA\" contrasts 1.7:1 with the ground..."},
      {"raceday-pre-race", Kind::Contrast, "RideComposition/UILayer/MatchGameUI/EventPreUI/Window/Distance: \"2.0km\" contrasts 2.9:1 with the ground u... (and 8 more)"},
      {"raceday-pre-race", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-race-5s", Kind::Contrast, "RideComposition/UILayer/MatchGameUI/EventPreUI/Window/Distance: \"2.0km\" contrasts 2.9:1 with the ground u... (and 7 more)"},
      {"ride-race-5s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-race-30s", Kind::Contrast, "RideComposition/UILayer/MatchGameUI/EventPreUI/Window/Distance: \"2.0km\" contrasts 2.9:1 with the ground u... (and 8 more)"},
      {"ride-race-30s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-race-60s", Kind::Contrast, "RideComposition/UILayer/MatchGameUI/EventPreUI/Window/Distance: \"2.0km\" contrasts 2.9:1 with the ground u... (and 8 more)"},
      {"ride-race-60s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"raceday-countdown", Kind::Contrast, "RideComposition/UILayer/MatchGameUI/EventPreUI/Window/Distance: \"2.0km\" contrasts 2.9:1 with the ground u... (and 8 more)"},
      {"raceday-countdown", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-race-120s", Kind::Contrast, "RideComposition/Layer1/NearByUI/RankDetailGo/MatchRankParent/MatchRankItem/NormalNameText: \"Local Rider\" ... (and 4 more)"},
      {"ride-race-120s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-race-170s", Kind::Contrast, "RideComposition/Layer1/NearByUI/RankDetailGo/MatchRankParent/MatchRankItem/NormalNameText: \"Local Rider\" ... (and 4 more)"},
      {"ride-race-170s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"raceday-finish-strip", Kind::Contrast, "RideComposition/Layer1/NearByUI/RankDetailGo/MatchRankParent/MatchRankItem/NormalNameText: \"Local Rider\" ... (and 3 more)"},
      {"raceday-finish-strip", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"raceday-podium-ranks", Kind::Contrast, "RideComposition/Layer1/NearByUI/RankDetailGo/MatchRankParent/MatchRankItem/NormalNameText: \"Local Rider\" ... (and 3 more)"},
      {"raceday-podium-ranks", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-workout-5s", Kind::Contrast, "RideComposition/UILayer/NormalTrainingUI/WorkoutLeftUI/detailGo/curStepText: \"Local ladder(1/6)\" contrast... (and 1 more)"},
      {"ride-workout-5s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-workout-30s", Kind::Contrast, "RideComposition/UILayer/NormalTrainingUI/WorkoutLeftUI/detailGo/curStepText: \"Local ladder(1/6)\" contrast... (and 1 more)"},
      {"ride-workout-30s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-workout-60s", Kind::Contrast, "RideComposition/UILayer/NormalTrainingUI/WorkoutLeftUI/detailGo/curStepText: \"Local ladder(2/6)\" contrast... (and 2 more)"},
      {"ride-workout-60s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-workout-85s", Kind::Contrast, "RideComposition/UILayer/NormalTrainingUI/WorkoutLeftUI/detailGo/curStepText: \"Local ladder(2/6)\" contrast... (and 1 more)"},
      {"ride-workout-85s", Kind::InvisibleControl, "RideComposition/Layer1/MinNearbyUI: draws nothing that differs from the ground around it (#0E2710) (and 1 more)"},
      {"ride-workout-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-workout-result-charts", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-music-5s", Kind::Contrast, "RideComposition/Layer1/StatusBar/NetCtrl/LagText: \"999ms\" contrasts 1.1:1 with the ground under it (#4477CC) (and 1 more)"},
      {"ride-music-5s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-music-30s", Kind::Contrast, "RideComposition/Layer1/StatusBar/NetCtrl/LagText: \"999ms\" contrasts 1.1:1 with the ground under it (#4477CC)"},
      {"ride-music-30s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-music-60s", Kind::Contrast, "RideComposition/Layer1/StatusBar/NetCtrl/LagText: \"999ms\" contrasts 1.1:1 with the ground under it (#4477CC) (and 8 more)"},
      {"ride-music-60s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-music-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-music-result-charts", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-explore-5s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 2.9:1 wit... (and 1 more)"},
      {"ride-explore-5s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-explore-30s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 2.9:1 wit... (and 1 more)"},
      {"ride-explore-30s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-explore-60s", Kind::Contrast, "RideComposition/UILayer/ExploreGameUI/challengeingObj/targetTimeText: \"02:00.00\" contrasts 2.5:1 with the... (and 4 more)"},
      {"ride-explore-60s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-explore-85s", Kind::Contrast, "RideComposition/UILayer/ExploreGameUI/challengeingObj/targetTimeText: \"02:00.00\" contrasts 2.5:1 with the... (and 4 more)"},
      {"ride-explore-85s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-explore-result", Kind::Contrast, "GameResultUI/CompleteBtn/Text: \"FINISH\" contrasts 3.0:1 with the ground under it (#FF6644)"},
      {"ride-explore-result", Kind::InvisibleControl, "GameResultUI/ExploreResultUI/DataUI/adventureSlider: draws nothing that differs from the ground around it (... (and 3 more)"},
      {"ride-real-route-5s", Kind::Contrast, "RideComposition/UILayer/MatchGameUI/EventPreUI/Window/Distance: \"2.0km\" contrasts 2.9:1 with the ground u... (and 5 more)"},
      {"ride-real-route-5s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-real-route-30s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 2.9:1 wit... (and 1 more)"},
      {"ride-real-route-30s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-real-route-60s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 2.9:1 wit... (and 1 more)"},
      {"ride-real-route-60s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"ride-real-route-110s", Kind::Contrast, "RideComposition/Layer1/WindBreakUI/WindBreakBar/OverText: \"Beyond effective distance\" contrasts 2.9:1 wit... (and 1 more)"},
      {"ride-real-route-110s", Kind::InvisibleControl, "RideComposition/Layer1/StatusBar/NetBatteryUI/BatterySlider: draws nothing that differs from the ground aro..."},
      {"page-quick-play", Kind::Overlap, "Canvas/QuickPlayUI/backButton with Canvas/QuickPlayUI/scrollRect: overlaps by 100 x 10"},
      {"page-training-camp", Kind::Overlap, "Canvas/TrainingCampUI/titleText with Canvas/TrainingCampUI/TrainingCampEntranceUI: overlaps by 600 x 60"},
      {"training-camp-detail", Kind::Overlap, "Canvas/TrainingCampUI/titleText with Canvas/TrainingCampUI/TrainingCampDetailUI: overlaps by 600 x 60 (and 1 more)"},
      {"series-cards", Kind::Overlap, "Canvas/QuickPlayUI/backButton with Canvas/QuickPlayUI/scrollRect: overlaps by 100 x 10"},
      {"series-legs", Kind::Overlap, "Canvas/QuickPlayUI/backButton with Canvas/QuickPlayUI/scrollRect: overlaps by 100 x 10"},
      {"series-leg-detail", Kind::Overlap, "Canvas/QuickPlayUI/backButton with Canvas/QuickPlayUI/scrollRect: overlaps by 100 x 10"},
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
