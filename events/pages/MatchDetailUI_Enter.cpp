// Entering an event from its page: a team event asks for its team's access first, then the
// event is read again, the devices of its mode are checked, and its route file or class music is
// made ready before the launcher enters it; a watcher goes straight to the launcher.
#include <algorithm>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "events/store/EventUtil.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin {

void MatchDetailPopup(const std::string& text, bool twoButtons, const std::string& confirmText,
                      const std::string& cancelText, std::function<void()> confirm,
                      std::function<void()> cancel);

namespace {

using json = nlohmann::json;

MatchType ModeOf(const EventInfo& e) {
  if (e.type == "regiment") return MatchType::TeamWorkout;
  if (e.type == "music_regiment") return MatchType::MusicTeam;
  return MatchType::Match;
}

// Reads event `eid` again; `done` once it is the selected event.
void Reload(int eid, std::function<void()> done) {
  if (MatchDetailUI::hooks.fetchEvent) return MatchDetailUI::hooks.fetchEvent(eid, done, [] {});
  if (auto* net = NetworkController::manager)
    net->GetEventInfo(
        eid,
        [done, eid] {
          if (EventManager* em = EventManager::Instance()) em->AdoptRaceData(eid);
          done();
        },
        [] { engine::Log::Warning("[Event] the event could not be read again"); });
}

void Launch(const EventInfo& e, bool observer, std::function<void()> entered = {}) {
  // The session takes one entry at a time: while an earlier one holds its guard (6 s, or until
  // it fails) this one would post nothing, so the rider is told instead of left waiting.
  if (auto* gc = GameController::manager; gc && gc->inRequestEnterRoom) {
    engine::Log::Warning("[Event] an earlier entry is still on its way");
    MatchDetailPopup(Tr("An earlier entry is still on its way. Please try again in a moment."), false, Tr("CONFIRM"),
                     "", {}, {});
    return;
  }
  if (MatchDetailUI::hooks.enterEvent) {
    MatchDetailUI::hooks.enterEvent(e, observer);
    if (entered) entered();
    return;
  }
  if (auto* launcher = JoinEventManager::Instance())
    launcher->EnterEvent(
        e, std::move(entered), [] { engine::Log::Warning("[Event] the event was not entered"); },
        observer);
}

}  // namespace

void MatchDetailUI::EnterEvent(int eid) {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  const EventInfo e = *em->selectedInfo;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  auto afterAccess = [this, alive, eid] {
    Reload(eid, [this, alive] {
      if (alive.expired()) return;
      EventManager* store = EventManager::Instance();
      if (!store || !store->selectedInfo) return;
      auto enter = [this, alive] {
        if (!alive.expired()) EnterFunc();
      };
      if (hooks.checkDevices)
        hooks.checkDevices(ModeOf(*store->selectedInfo), enter);
      else
        enter();
    });
  };
  const bool team = e.enrolled_info.is_team == 1 &&
                    std::find(e.enroll_unit.begin(), e.enroll_unit.end(), 2) != e.enroll_unit.end();
  if (!team) return afterAccess();
  api::ApiCall::ShowOverlay();
  api::ApiCall::Get(
      "/api/v2/match/series/access/" + std::to_string(eid),
      [this, alive, e, afterAccess](const json& data) -> std::string {
        if (!data.is_object() || !data.contains("access") || !data["access"].is_boolean())
          return "team access: no access flag";
        const bool access = data["access"].get<bool>();
        if (!access && (!data.contains("msg") || !data["msg"].is_string()))
          return "team access: no message";
        api::ApiCall::HideOverlay();
        if (access) {
          afterAccess();
          return "";
        }
        const std::string msg = data["msg"].get<std::string>();
        const bool box = data.contains("box") && data["box"].is_number_integer() &&
                         data["box"].get<int64_t>() == 1;
        if (box) {
          const int teamEid = e.eid;
          const std::string teamName = e.enrolled_info.team_name;
          MatchDetailPopup(msg, false, Tr("copyteamcode"), "",
                           [teamEid, teamName] {
                             if (hooks.copyTeamCode) hooks.copyTeamCode(teamEid, teamName);
                           },
                           {});
        } else {
          MatchDetailPopup(msg, false, Tr("CONFIRM"), "", {}, {});
        }
        if (!alive.expired()) joinBtn->SetInteractable(true);
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("[Event] team access: code ", code);
        api::ApiCall::HideOverlay();
      });
}

void MatchDetailUI::EnterFunc() {
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return;
  const EventInfo e = *em->selectedInfo;
  if (e.type == "music_regiment") {
    if (hooks.prepareClassMusic) return hooks.prepareClassMusic(e, [e] { Launch(e, false); });
    return Launch(e, false);
  }
  if (e.isFitLine) {
    // The route file comes from the road cache or the network; an unreadable one is told and
    // frees the join button.
    std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
    auto refused = [this, alive] {
      engine::Log::Warning("Get Route Error");
      if (alive.expired()) return;
      MatchDetailPopup(Tr("The route could not be loaded. Please try again."), false, Tr("CONFIRM"),
                       "", {}, {});
      if (downloadOver) joinBtn->SetInteractable(true);
    };
    EventUtil::GetEventFitData(
        e.eid, e.fitLineHash, e.fitLineUrl,
        [e, refused](const std::vector<uint8_t>& bytes) {
          const std::string err = hooks.parseFitData ? hooks.parseFitData(bytes) : std::string();
          if (!err.empty()) {
            engine::Log::Warning("[Event] route file unreadable: ", err);
            return refused();
          }
          Launch(e, false);
        },
        refused);
    return;
  }
  Launch(e, false);
}

void MatchDetailUI::EnterEventObserver(int eid) {
  Reload(eid, [] {
    EventManager* em = EventManager::Instance();
    if (!em || !em->selectedInfo) return;
    Launch(*em->selectedInfo, true, [] {
      if (hooks.observerEntered) hooks.observerEntered();
    });
  });
}

}  // namespace quorin
