// The event page's side of the live classes: the group workout's and the music class's detail
// panels in the detail area, and the offer to download a music class's music after enrolling.
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/live/LiveClassDetail.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {

void MatchDetailUI::ShowClassDetail(const EventInfo& e) {
  const bool race = e.IsMatchType();
  const bool group = e.type == "regiment";
  if (group && !teamWorkoutDetailUI) {
    teamWorkoutDetailUI = TeamWorkoutDetailUI::Build(detailObj);
    panels::Place(teamWorkoutDetailUI->gameObject(), {0, 0}, {0, 60}, {560, 560});
  }
  if (!race && !group && !musicTeamDetailUI) {
    musicTeamDetailUI = MusicTeamDetailUI::Build(detailObj);
    panels::Place(musicTeamDetailUI->gameObject(), {0, 0}, {0, 60}, {560, 560});
  }
  if (teamWorkoutDetailUI) teamWorkoutDetailUI->gameObject()->SetActive(group);
  if (musicTeamDetailUI) musicTeamDetailUI->gameObject()->SetActive(!race && !group);
  if (group) teamWorkoutDetailUI->SetContent(e);
  if (!race && !group) musicTeamDetailUI->SetContent(e);
}

void MatchDetailUI::DownloadMusic() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->IsMusicTeam() || !musicTeamDetailUI) return;
  // The panel holds the class of the selected event (filled with it).
  if (musicTeamDetailUI->Downloaded()) return;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  MatchDetailPopup(
      Tr("Do you want to pre-download the music for the course?"),
      true, Tr("YES"), Tr("NO"),
      [this, alive] {
        if (!alive.expired() && musicTeamDetailUI) musicTeamDetailUI->OnDownloadClick();
      },
      [this, alive] {
        if (alive.expired()) return;
        if (downloadOver) joinBtn->SetInteractable(true);
        joinText->color = {0, 0, 0, 1};
      });
}

}  // namespace quorin
