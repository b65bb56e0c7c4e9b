// The app's joins of the event pages' team parts: the team dialog, the enrolled tip and the team
// panel on the root object, the clipboard's team invitations opening the invited event with the
// dialog, and the series side of the dialog and the panel.
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "events/pages/MyEventOrderUI.h"
#include "events/pages/RuzoRMainPage.h"
#include "shell/Resources.h"
#include "events/pages/TeamEnrollPanel.h"
#include "events/pages/TeamEnrolledTip.h"
#include "events/store/EventManager.h"
#include "foundation/UiUtils.h"
#include "net/session/NetworkController.h"
#include "series/SeriesManager.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "services/SystemCopyBuffer.h"

namespace quorin::app {

namespace {

// The three team parts as hidden children of the root's object.
void EnsureTeamParts() {
  auto* gc = GameController::manager;
  if (!gc) return;
  engine::GameObject* root = gc->gameObject();
  if (!root->Find("TeamEnrollPanel")) TeamEnrollPanel::Build(root);
  if (!root->Find("TeamEnrolledTip")) TeamEnrolledTip::Build(root);
  if (!root->Find("MatchTeamInfoPanel")) MatchTeamInfoPanel::Build(root);
}

// A friend's team invitation for event `eid`: the event is read again and, when the rider is not
// enrolled yet, its page opens with the team dialog holding the invited team's name.
void OpenTeamEvent(int eid) {
  auto* net = NetworkController::manager;
  if (!net) return;
  net->GetEventInfo(
      eid,
      [eid] {
        EventManager* em = EventManager::Instance();
        if (!em) return;
        em->AdoptRaceData(eid);
        if (!em->selectedInfo || em->selectedInfo->zirv_enrolled) return;
        if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
        engine::MainLoop::Post([] {
          EventManager* store = EventManager::Instance();
          if (!store || !store->selectedInfo) return;
          const EventInfo e = *store->selectedInfo;
          if (MatchDetailUI::Instance) {
            MatchDetailUI::Instance->SetInfoType("match");
            MatchDetailUI::Instance->SetEventInfo(e);
          }
          EnsureTeamParts();
          const bool canCreate = e.is_shop != 1 || (MatchDetailUI::isShopUser && MatchDetailUI::isShopUser());
          if (TeamEnrollPanel::instance)
            TeamEnrollPanel::instance->Show(0, canCreate, e.organiser_match_type != 10, [] {
              if (MatchDetailUI::Instance) MatchDetailUI::Instance->SeriesEnroll();
            });
        });
      },
      [eid] { engine::Log::Warning("[Event] the invited event ", eid, " could not be read"); });
}

}  // namespace

void InstallEventPageParts() {
  // The organiser page (page 17) from its template, named in the page table.
  Resources::RegisterTemplate("Pages/RuzoRMainPage", [](engine::GameObject* parent) {
    return RuzoRMainPage::Build(parent)->gameObject()->shared_from_this();
  });
  // The event orders page (page 19) and its store in root slot 1.
  Resources::RegisterTemplate("Pages/MyEventOrderUI", [](engine::GameObject* parent) {
    return MyEventOrderUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"RuzoRMainPage", "RuzoRMainPage"}, {"MyEventOrderUI", "MyEventOrderUI"}});
  ManagerSlots::Install(EventOrderManager::kSlot, "eventOrderMan", [] { return std::make_unique<EventOrderManager>(); });
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener(
      [](const engine::Scene&) { engine::MainLoop::Post([] { EnsureTeamParts(); }); });
  // Organiser rows elsewhere (the follows page) open the organiser page through these jumps.
  UiUtils::PageJumps jumps = UiUtils::GetPageJumps();
  jumps.setRuzoRId = [](int id) { RuzoRMan::Get().ruzoR_id = id; };
  jumps.ruzoRId = [] { return RuzoRMan::Get().ruzoR_id; };
  jumps.showRuzoRMainPage = [] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RuzoRMainPage);
  };
  UiUtils::SetPageJumps(std::move(jumps));
  SystemCopyBuffer::hooks.openTeamEvent = OpenTeamEvent;
  TeamEnrollPanel::hooks.selectedSeriesId = []() -> int64_t {
    SeriesManager* sm = SeriesManager::Instance();
    return sm && sm->selectedEntranceEventInfo ? sm->selectedEntranceEventInfo->mid : 0;
  };
  MatchTeamInfoPanel::selectedSeriesTeam = [] {
    MatchTeamInfoPanel::SeriesTeam t;
    if (SeriesManager* sm = SeriesManager::Instance())
      if (const SeriesDetailInfo* d = sm->CurrentDetail()) {
        t.badge = d->badge;
        t.teamOwner = d->team_owner;
      }
    return t;
  };
}

}  // namespace quorin::app
