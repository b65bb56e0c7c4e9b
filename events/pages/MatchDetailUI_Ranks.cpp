// The rank tab of the event page: the organiser's rank panel of the selected event once it ended.
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/RuzoRMatchRankUI.h"
#include "events/store/EventManager.h"
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "ride/hud/panels/PanelKit.h"

namespace quorin {

void MatchDetailUI::ShowRankTab(bool ranks) {
  if (!ruzoRMatchRankUI) ruzoRMatchRankUI = RuzoRMatchRankUI::Build(detailObj);
  joinBtn->gameObject()->SetActive(!ranks);
  observerBtn->gameObject()->SetActive(!ranks);
  joinHint->gameObject()->SetActive(!ranks);
  if (teamBtn) teamBtn->gameObject()->SetActive(false);
  if (ranks) downloadMapBtn->gameObject()->SetActive(false);
  inDetailPage = !ranks;
  ShowTabLooks();
  matchGO->SetActive(!ranks);
  if (!ranks) {
    ruzoRMatchRankUI->gameObject()->SetActive(false);
    if (EventManager* em = EventManager::Instance(); em && em->selectedInfo) {
      SetTeamButton(*em->selectedInfo);
      // The course still to fetch: its download button again.
      downloadMapBtn->gameObject()->SetActive(!downloadOver && em->selectedInfo->IsMatchType());
    }
    return;
  }
  // A fresh showing starts the team ranks from their first page.
  ruzoRMatchRankUI->curTeamDataCnt = 0;
  EventApi::raceData.eventTeamRank = api::TeamRankList{};
  ruzoRMatchRankUI->gameObject()->SetActive(true);
  RequestMatchRankData();
}

void MatchDetailUI::RequestMatchRankData() {
  EventManager* em = EventManager::Instance();
  RuzoRMatchRankUI* panel = ruzoRMatchRankUI;
  if (!panel || !em || !em->selectedInfo) return;
  if (!em->IsEventEnd(*em->selectedInfo)) {
    panel->noRankText->text = Tr("noRankTip");
    panel->ShowNoRankObj(true);
    panel->SetMatchEndState(false);
    return;
  }
  const int eid = em->selectedInfo->eid;
  std::weak_ptr<engine::GameObject> alive = panel->gameObject()->Handle();
  api::ApiCall::Get(
      "/api/v3/event/rank/" + std::to_string(eid),
      [panel, alive, eid](const nlohmann::json& data) -> std::string {
        if (alive.expired()) return "";
        EventManager* store = EventManager::Instance();
        if (!store || !store->selectedInfo || store->selectedInfo->eid != eid) return "";  // another event now
        RuzoRMatchRankInfo info;
        if (std::string err = RuzoRMatchRankInfo::Parse(data, info); !err.empty()) return err;
        panel->ruzoRMatchRankInfo = std::move(info);
        panel->SetContent();
        panel->noRankText->text = Tr("noRankTip");
        panel->ShowNoRankObj(panel->ruzoRMatchRankInfo->ranks.empty());
        return "";
      },
      [panel, alive](int64_t code) {
        if (alive.expired()) return;
        // The tab stays usable: showing it again asks once more.
        engine::Log::Warning("[Event] organiser ranks: code ", code);
        panel->noRankText->text = Tr("Network Error");
        panel->ShowNoRankObj(true);
      });
}

}  // namespace quorin
