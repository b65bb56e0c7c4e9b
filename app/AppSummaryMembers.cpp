/*
 * Fills a ride summary with the identifiers and name of what was ridden, taken from the selections
 * the managers hold at that moment. InstallSummaryMembers hangs this onto the upload's summary
 * step after any handler already there, and AddModeMembers picks the source by match type. Values
 * already in the summary win, and a missing manager or selection leaves its members out.
 */
#include "app/AppSummaryMembers.h"

#include <string>

#include "engine/text/Texts.h"
#include "events/store/EventManager.h"
#include "records/upload/RideUploads.h"
#include "rooms/RoomManager.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "series/SeriesManager.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::app {

namespace {

void Set(RidingRecord::Inputs& in, const char* key, nlohmann::ordered_json value) {
  if (!in.modeMembers.contains(key)) in.modeMembers[key] = std::move(value);
}

}  // namespace

void AddModeMembers(RidingRecord::Inputs& in) {
  using M = MatchType;
  TrainingMan* tm = TrainingMan::Instance();
  // These are borrowed pointers into the managers' selections, used only within this call; null
  // means nothing is selected.
  const NormalWorkout* workout = tm && tm->selectedNormalWorkout ? tm->selectedNormalWorkout.get() : nullptr;
  const MusicWorkout* music = tm && tm->selectedMusicWorkout ? tm->selectedMusicWorkout.get() : nullptr;
  EventManager* em = EventManager::Instance();
  const EventInfo* event = em && em->selectedInfo ? &*em->selectedInfo : nullptr;
  switch (in.matchType) {
    case M::Workout:
      if (!workout) return;
      Set(in, "cid", workout->cid);
      Set(in, "wid", workout->id);
      Set(in, "name", workout->name);
      return;
    case M::Competition: {
      SeriesManager* sm = SeriesManager::Instance();
      if (!sm || !sm->selectedSeriesEventInfo) return;
      Set(in, "eid", sm->selectedSeriesEventInfo->eid);
      Set(in, "name", sm->selectedSeriesEventInfo->name);
      // Average power per kilogram: 210 W at 70 kg gives 3. A weight of 0 or less skips the
      // division and gives 0, and a negative result is raised to 0.
      const float wkg = in.weight > 0 ? in.avgPower / in.weight : 0.0f;
      Set(in, "WKG", static_cast<double>(wkg > 0 ? wkg : 0.0f));
      return;
    }
    case M::Match:
    case M::TeamWorkout:
    case M::MusicTeam:
      if (!event) return;
      Set(in, "eid", event->eid);
      Set(in, "name", event->name);
      return;
    case M::MusicWorkout:
    case M::MusicMatch:
    case M::RowMusicWorkout:
      if (!music) return;
      Set(in, "cid", music->cid);
      Set(in, "mwid", music->id);
      Set(in, "name", music->name);
      return;
    case M::DateRidingMatch:
      if (RoomManager* rooms = RoomManager::Instance()) {
        Set(in, "eid", rooms->detailInfo.eid);
        Set(in, "name", rooms->detailInfo.name);
      }
      return;
    case M::DateRidingWorkout:
      // The room's event id is added even when no workout is selected; only the workout's own
      // members need one.
      if (RoomManager* rooms = RoomManager::Instance()) Set(in, "eid", rooms->detailInfo.eid);
      if (!workout) return;
      Set(in, "wid", workout->id);
      Set(in, "name", workout->name);
      return;
    case M::RowerRoomMatch:
      // An `eid` of 0 counts as no race, and nothing is added.
      if (RowerRoomManager* rooms = RowerRoomManager::Instance(); rooms && rooms->detailInfo.eid != 0) {
        Set(in, "eid", rooms->detailInfo.eid);
        // The race's name as its result screen gives it (the distance, then what the race is).
        Set(in, "name", Tr("{0}m划船竞速赛", static_cast<int>(rooms->detailInfo.distance)));
      }
      return;
    default:
      return;
  }
}

void InstallSummaryMembers() {
  // A later install takes over; the chain's earlier links pass on without adding twice.
  static int generation = 0;
  // Each install wraps the one before and takes a new number. After two installs the chain holds
  // links 1 and 2, and since `generation` is 2, link 1 only passes on and link 2 adds the members.
  // The prior handler runs first, so its values are the ones Set keeps.
  const int mine = ++generation;
  auto prior = RideUploads::completeSummary;
  RideUploads::completeSummary = [prior, mine](RidingRecord::Inputs& in) {
    if (prior) prior(in);
    if (mine == generation) AddModeMembers(in);
  };
}

}  // namespace quorin::app
