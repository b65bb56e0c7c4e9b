// The organised-event and series-leg entries of the ride launcher: a race awaits the bike number
// cards first, then the room entry is posted (an event with the selected event's first road, a
// leg on its map); on success the group workout's workout or class is selected, the lines set
// and the loading scene loaded, and the caller's step waits until the home scene is left.
#include <memory>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "events/store/EventManager.h"
#include "foundation/UtilDelay.h"
#include "net/api/ApiCall.h"
#include "net/api/records/RaceData.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

constexpr const char* kHomeSceneName = "Index";

MatchType ModeOf(const EventManager& em) {
  if (em.IsMatch()) return MatchType::Match;
  if (em.IsTeamWorkout()) return MatchType::TeamWorkout;
  return MatchType::MusicTeam;
}

// Runs `f` once the active scene is not the home scene (at once outside it).
void AfterHomeScene(JoinEventManager::Callback f) {
  if (!f) return;
  Util::DelayExecute(std::move(f),
                     [] { return engine::SceneManager::ActiveScene().name() != kHomeSceneName; });
}

// The loading scene, after the sponsor's loading picture when the mode has one.
void LoadRideLoading() {
  auto load = [] { engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene); };
  if (JoinEventManager::handleLoadingImage) JoinEventManager::handleLoadingImage(load);
  else load();
}

// The entry itself, once what the mode needs is ready.
void PostEntry(MatchType mode, const EventInfo& eventInfo, int recover, bool observer,
               JoinEventManager::Callback suc, JoinEventManager::Callback failed) {
  auto* net = NetworkController::manager;
  EventManager* em = EventManager::Instance();
  if (!net || !em || !em->selectedInfo || em->selectedInfo->lines.empty()) {
    engine::Log::Warning("[Event] no selected event to enter");
    api::ApiCall::HideOverlay();
    if (failed) failed();
    return;
  }
  const EventInfo& sel = *em->selectedInfo;
  const bool dir = sel.directions.empty() ? true : sel.directions.front();
  const auto restricted = net->isRestrictedDevice && net->isRestrictedDevice(mode);
  net->SendEnterRoom(
      mode, eventInfo.map_id, sel.lines.front(), dir, eventInfo.rid, static_cast<int>(sel.eid),
      recover,
      [mode, suc, map = eventInfo.map_id] {
        // The loading scene picks the ride scene of the event's map.
        SceneFlow::rideMaps.eventMapId = map;
        EventManager* store = EventManager::Instance();
        auto* root = GameController::manager;
        if (!store || !store->selectedInfo) return;
        const EventInfo& e = *store->selectedInfo;
        if (TrainingMan* tm = TrainingMan::Instance(); tm && e.regimentInfo) {
          tm->AdoptRaceData();
          if (mode == MatchType::TeamWorkout) {
            auto it = tm->workoutDict.find(static_cast<int>(e.regimentInfo->wid));
            if (it != tm->workoutDict.end())
              tm->selectedNormalWorkout = it->second;
            else
              engine::Log::Warning("[Event] the group workout's steps are not loaded");
          } else if (mode == MatchType::MusicTeam) {
            auto it = tm->musicWorkoutDict.find(static_cast<int>(e.regimentInfo->mwid));
            if (it != tm->musicWorkoutDict.end()) {
              tm->selectedMusicWorkout = it->second;
              if (JoinEventManager::configureScoring)
                JoinEventManager::configureScoring(it->second, mode);
            } else {
              engine::Log::Warning("[Event] the music group workout's class is not loaded");
            }
          }
        }
        if (root) {
          // The driver repeats the event's directions ten times and its route guider takes one
          // line per direction (lists of two lengths refuse the ride): the lines follow them.
          root->predefinedLines.clear();
          for (int r = 0; r < 10; ++r)
            root->predefinedLines.insert(root->predefinedLines.end(), e.lines.begin(),
                                         e.lines.end());
        }
        api::ApiCall::HideOverlay();
        AfterHomeScene(suc);
        LoadRideLoading();
      },
      [failed] {
        engine::Log::Warning("[Event] the event entry was refused");
        if (failed) failed();
      },
      0, observer);
  // A restricted device: the session showed its own dialog and posted nothing.
  if (restricted) {
    api::ApiCall::HideOverlay();
    if (failed) failed();
  }
}

}  // namespace

void JoinEventManager::EnterCompetition(const api::SeriesEventInfo& info, int recover, Callback sucCallback,
                                        Callback failCallback, std::vector<int64_t> line, bool isObserverMode) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !net || gc->inRequestEnterRoom) {
    engine::Log::Warning("[Event] no session for the leg's entry, or a room entry is still pending");
    api::ApiCall::HideOverlay();
    if (failCallback) failCallback();
    return;
  }
  gc->CurMatchType(MatchType::Competition);
  if (JoinEventManager::requestAdSpace) JoinEventManager::requestAdSpace();
  const int eid = static_cast<int>(info.eid);
  const auto map = static_cast<uint32_t>(info.map_id);
  auto once = std::make_shared<bool>(false);
  auto next = [once, eid, map, recover, isObserverMode, sucCallback, failCallback,
               line = std::move(line)](bool cards) {
    if (*once) return;
    *once = true;
    if (!cards) engine::Log::Warning("[Event] the leg's number cards could not be read; entering without them");
    auto* session = NetworkController::manager;
    if (!session) {
      if (failCallback) failCallback();
      return;
    }
    const auto restricted = session->isRestrictedDevice && session->isRestrictedDevice(MatchType::Competition);
    session->SendEnterRoom(
        MatchType::Competition, map, 0, true, eid, eid, recover,
        [sucCallback, line] {
          if (auto* root = GameController::manager) root->predefinedLines.assign(line.begin(), line.end());
          api::ApiCall::HideOverlay();
          AfterHomeScene(sucCallback);
          LoadRideLoading();
        },
        [failCallback] {
          engine::Log::Warning("[Event] the leg's entry was refused");
          if (failCallback) failCallback();
        },
        0, isObserverMode);
    if (restricted) {
      api::ApiCall::HideOverlay();
      if (failCallback) failCallback();
    }
  };
  engine::StartDetached(net->GetNumberCards(
      eid, [next] { next(true); }, [next] { next(false); }));
}

void JoinEventManager::EnterEvent(const EventInfo& eventInfo, Callback sucCallback,
                                  Callback failCallback, bool isObserverMode) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  EventManager* em = EventManager::Instance();
  if (!gc || !net || !em || !em->selectedInfo) {
    engine::Log::Warning("[Event] event entry without a session or a selected event");
    api::ApiCall::HideOverlay();
    if (failCallback) failCallback();
    return;
  }
  // An entry still in flight: nothing is posted; the overlay goes and the caller hears it.
  if (gc->inRequestEnterRoom) {
    engine::Log::Warning("[Event] a room entry is still pending");
    api::ApiCall::HideOverlay();
    if (failCallback) failCallback();
    return;
  }
  const MatchType mode = ModeOf(*em);
  const bool restoring = em->selectedInfo->reConnect;
  // The ride's pages name the event they ride (the result's title, the record's manifest) and
  // find its summary by its id.
  const EventInfo& chosen = *em->selectedInfo;
  gc->rideSelections.event =
      SelectedEventInfo{chosen.name, static_cast<int>(chosen.eid), chosen.isSteeringFeel, chosen.steeringFeel};
  if (mode != MatchType::Match) {
    PostEntry(mode, eventInfo, restoring ? 1 : 0, isObserverMode, std::move(sucCallback),
              std::move(failCallback));
    return;
  }
  gc->CurMatchType(MatchType::Match);
  if (JoinEventManager::requestAdSpace) JoinEventManager::requestAdSpace();
  // The riders' bike number cards first; their failure never stops the race entry.
  const int eid = static_cast<int>(em->selectedInfo->eid);
  auto once = std::make_shared<bool>(false);
  auto next = [once, eventInfo, restoring, isObserverMode, sucCallback, failCallback](bool cards) {
    if (*once) return;
    *once = true;
    if (EventManager* store = EventManager::Instance(); store && cards) store->AdoptNumberCards();
    if (!cards)
      engine::Log::Warning("[Event] the number cards could not be read; entering without them");
    PostEntry(MatchType::Match, eventInfo, restoring ? 1 : 0, isObserverMode, sucCallback,
              failCallback);
  };
  engine::StartDetached(net->GetNumberCards(
      eid, [next] { next(true); }, [next] { next(false); }));
}

}  // namespace quorin
