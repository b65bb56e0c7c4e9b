// EventManager: the store of organised events. It reads the two home lists and the detail answer
// of one event into `EventInfo` records kept by event id, remembers the selected event and the
// next enrolled one, keeps the bike numbers of the current race, and answers the kind and time
// questions of the event pages and the ride ("may the rider enter yet", "has it ended").
// Times: events carry Unix seconds, "now" is the server-time estimate in milliseconds; every
// rule compares 64-bit integer milliseconds.
//
//   EventManager* em = EventManager::Instance();
//   em->ParseEventsEx(data["global"], 2);
//   if (em->EventCanEnter()) Enter(*em->selectedInfo);
//
// The root owns one (`GameController.eventManager`). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "events/store/EventInfo.h"
#include "foundation/UtilCallbacks.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class EventManager : public RootManager {
 public:
  static constexpr int64_t kEnterAheadMs = 1'800'000;  // entry opens 30 minutes before the start
  static constexpr int64_t kNone = std::numeric_limits<int64_t>::max();

  EventManager();
  // The root's instance (nullptr before the root built it).
  static EventManager* Instance();

  // The server clock in ms (default: the session's estimate; tests set their own).
  static inline std::function<int64_t()> serverNow;
  // The signed-in user's id (default: the root's user record).
  static inline std::function<uint32_t()> currentUserId;
  // Hands one enrolled member to the series store and answers its uid and record (absent until
  // the series store is built: the element itself is kept).
  static inline std::function<bool(const nlohmann::json& member, uint32_t& uid,
                                   nlohmann::json& kept)>
      parseOneMember;

  std::map<int, EventInfo> globalEventDict;
  std::map<int, EventInfo> globalEventMatchDict;
  std::map<int, EventInfo> globalEventRegimentDict;
  std::optional<EventInfo> selectedInfo;
  std::optional<RemindEventInfo> remindEventInfo;
  std::map<int, EventInfo> enrollEventDict;
  std::optional<EventInfo> selectedEnrollInfo;
  Util::NoneParamFunction joinCallback;
  bool eventNeedRemind = false;
  std::map<uint32_t, std::string> numberCards;
  bool isQuickJoin = false;
  int64_t noStartTime = kNone, startTime = kNone;
  int noStartEid = 0, startEid = 0;
  std::map<uint32_t, nlohmann::json> enrollMembersDict;

  // --- kind questions about the selected event ---
  bool IsMatch() const;
  bool IsTeamWorkout() const;
  bool IsMusicTeam() const;
  bool IsCoach() const;
  bool IsVirtualCoach() const;
  bool IsNarrater() const;
  bool isRuzoRMatch() const;

  // --- time questions (false without their record) ---
  bool EventStart() const;
  bool EventCanEnter() const;
  bool IsEventWarmUp() const;
  bool EnrollEventStart() const;
  bool EnrollEventCanEnter() const;
  bool IsEventStart(const EventInfo& info) const;
  bool IsEventEnd(const EventInfo& info) const;
  bool IsApplyStart(const EventInfo& info) const;
  bool IsApplyEnd(const EventInfo& info) const;
  bool ShouldRemind(const EventInfo& info) const;

  // --- store ---
  // Requests the race / group-workout home list; `callBack` after a successful parse, `failed`
  // when the request or its parse fails.
  void GetMatchList(Util::NoneParamFunction callBack = {}, Util::NoneParamFunction failed = {});
  void GetRegimentList(Util::NoneParamFunction callBack = {}, Util::NoneParamFunction failed = {});
  std::string ParseMatchList(const nlohmann::json& data) { return ParseEventsEx(Global(data), 2); }
  std::string ParseRegimentList(const nlohmann::json& data) {
    return ParseEventsEx(Global(data), 1);
  }
  // Replaces one home list (1 group workouts, 2 races) and merges it into globalEventDict. A bad
  // entry leaves globalEventDict and that home list as they were and returns the error.
  std::string ParseEventsEx(const nlohmann::json& list, int type);
  void RemoveGlobalDircData(int type);
  // Replaces globalEventDict with the entries of data["global"].
  std::string ParseEvents(const nlohmann::json& data);
  // One list entry into a new record (stores nothing); "" or the error.
  std::string ParseOnePreEvent(const nlohmann::json& entry, EventInfo& out) const;
  // A detail answer into globalEventDict. A failing answer keeps the earlier stored record.
  std::string ParseOneEvent(const nlohmann::json& data);
  const EventInfo* GetEventInfoById(int eid) const;
  void RemoveEndEventinfo(int eid) { globalEventDict.erase(eid); }
  bool IsFilterEndEvent(const EventInfo&) const { return false; }
  void SetSelectEvent();
  void AddEnrollEvent(const EventInfo& info);
  void ChooseSelectEnroll(const std::pair<const int, EventInfo>& entry);
  // The not yet ended event with the smallest start (first met wins a tie).
  std::optional<EventInfo> GetEarlyEvent() const;
  // Bike numbers and enrolled members of the current race; a bad element keeps the earlier ones.
  std::string ParseNumberCards(const nlohmann::json& data);
  void ParseEnrollMembers(const nlohmann::json& member);
  // The selected event from a resume manifest's "eventInfo" (marked as a restored ride); "" or
  // the error, the store unchanged on error.
  std::string RestoreSelected(const nlohmann::json& eventInfo);
  // Takes the records the API layer read (the detail answers). The selected event is
  // refreshed from its new record; an event the session read for another purpose never
  // replaces it.
  void AdoptRaceData();
  // The same, and event `eid` (just read) becomes the selected one when the store holds it.
  void AdoptRaceData(int64_t eid);
  // Takes the bike number cards and enrolled members the session's last card answer held.
  void AdoptNumberCards();

  // --- start reminder ---
  static constexpr double kRemindPeriodSeconds = 30;  // real time, whatever the time scale
  // One pass: the enrolled event (not the selected one) whose entry window opens now becomes
  // the reminder and raises `eventNeedRemind`; a later candidate in the map wins.
  void RemindPass();
  // The reminder loop: a pass every 30 s until its owner ends the routine.
  engine::Task<void> CheckRemindEvent();

  // The server clock in ms.
  static int64_t ServerNow();
  int64_t Now() const { return ServerNow(); }

 private:
  // Event `eid` of the store becomes the selected one (its restored mark kept).
  void SelectAdopted(int64_t eid);
  static const nlohmann::json& Global(const nlohmann::json& data);
  uint32_t UserId() const;
  bool SelectedGuard() const;
};

}  // namespace quorin
