/*
 * Reads event lists and detail answers into records kept by event id, and answers what the
 * selected or enrolled event allows at the current server time. Answers are parsed into local
 * records and stored after the parse succeeds, so an error text comes back with the stored events
 * unchanged. selectedInfo and selectedEnrollInfo are copies: a new record in globalEventDict does
 * not reach them until they are set again. SetSelectEvent, RemindPass and GetEarlyEvent scan
 * whatever globalEventDict holds, so the lists have to be parsed first.
 */
#include "events/store/EventManager.h"

#include "engine/Log.h"
#include <limits>
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/RootManagers.h"
#include "foundation/JsonNumbers.h"

namespace quorin {
namespace {
using json = nlohmann::json;

void Call(const Util::NoneParamFunction& f) {
  if (f) f();
}
}  // namespace

EventManager::EventManager() : remindEventInfo(RemindEventInfo{}) {}

EventManager* EventManager::Instance() {
  return CurrentRootManager<EventManager>();
}

// An installed clock wins over the session's estimate. Without either the time is 0, which makes
// events with a real start time look as if they lie ahead.
int64_t EventManager::ServerNow() {
  if (serverNow) return serverNow();
  return NetworkController::manager ? NetworkController::manager->GetServerTime() : 0;
}

uint32_t EventManager::UserId() const {
  if (currentUserId) return currentUserId();
  return GameController::manager ? GameController::manager->userInfo.id : 0;
}

// data["global"]; null when the answer has none (an empty list is an answer, a missing one is
// not), which every reader refuses as "not a list".
const json& EventManager::Global(const json& data) {
  // Static, because the function returns a reference and a local value would be gone by then. The
  // other return points into data, so data must outlive the result.
  static const json missing;
  if (data.is_object()) {
    auto it = data.find("global");
    if (it != data.end()) return *it;
  }
  return missing;
}

// --- kind questions ---------------------------------------------------------------------------

bool EventManager::IsMatch() const { return selectedInfo && selectedInfo->type == "match"; }
bool EventManager::IsTeamWorkout() const {
  return selectedInfo && selectedInfo->type == "regiment";
}
bool EventManager::IsMusicTeam() const {
  return selectedInfo && selectedInfo->type == "music_regiment";
}

// The coach and narrater questions share this test: a race, or a record without its regimentInfo
// block, answers false before the block is dereferenced.
bool EventManager::SelectedGuard() const {
  return selectedInfo && selectedInfo->regimentInfo && selectedInfo->type != "match";
}
bool EventManager::IsCoach() const {
  return SelectedGuard() && selectedInfo->regimentInfo->coach == UserId();
}
bool EventManager::IsVirtualCoach() const {
  return SelectedGuard() && selectedInfo->regimentInfo->virtualCoachID == UserId();
}
bool EventManager::IsNarrater() const {
  if (!SelectedGuard()) return false;
  const uint32_t me = UserId();
  for (uint32_t n : selectedInfo->narraters)
    if (n == me) return true;
  return false;
}
bool EventManager::isRuzoRMatch() const { return selectedInfo && selectedInfo->organiser_id > 0; }

// --- time questions ---------------------------------------------------------------------------

bool EventManager::EventStart() const {
  return selectedInfo && Now() >= selectedInfo->start_at * 1000;
}
// The bound is inclusive: for a start at 12:00:00.000 entry opens at exactly 11:30:00.000. It
// stays true after the start and after the end.
bool EventManager::EventCanEnter() const {
  return selectedInfo && Now() + kEnterAheadMs >= selectedInfo->start_at * 1000;
}
bool EventManager::IsEventWarmUp() const { return EventCanEnter() && !EventStart(); }
bool EventManager::EnrollEventStart() const {
  return selectedEnrollInfo && Now() >= selectedEnrollInfo->start_at * 1000;
}
bool EventManager::EnrollEventCanEnter() const {
  return selectedEnrollInfo && Now() + kEnterAheadMs >= selectedEnrollInfo->start_at * 1000;
}
// Strict, unlike EventStart: in the exact millisecond of the start this is still false while
// EventStart is already true.
bool EventManager::IsEventStart(const EventInfo& info) const {
  return info.start_at * 1000 < Now();
}
// With start_at 1'700'000'000 and time 600, the event ends for this test at 1'700'000'600'001 ms,
// one millisecond after its last second is full.
bool EventManager::IsEventEnd(const EventInfo& info) const {
  return (info.start_at + info.time) * 1000 < Now();
}
bool EventManager::IsApplyStart(const EventInfo& info) const {
  return info.sign_start_at * 1000 < Now();
}
bool EventManager::IsApplyEnd(const EventInfo& info) const {
  return info.sign_end_at * 1000 < Now();
}
// Holds until 51 s after entry opens, and also at any earlier time, so RemindPass adds the lower
// bound itself. The 51 s exceed the 30 s between passes, so a running loop does not step over the
// window.
bool EventManager::ShouldRemind(const EventInfo& info) const {
  return Now() - info.start_at * 1000 + kEnterAheadMs < 51'000;
}

// --- lists ------------------------------------------------------------------------------------

void EventManager::GetMatchList(Util::NoneParamFunction callBack, Util::NoneParamFunction failed) {
  api::ApiCall::Get(
      "/api/v2/match/homepage/getMatchList",
      [this, callBack](const json& data) -> std::string {
        engine::Log::Debug("GetMatchList===", data.dump());
        // The store is updated before callBack runs, so the callback can read the new list. The
        // lambda holds a bare this: the manager must still exist when the answer arrives.
        if (auto err = ParseMatchList(data); !err.empty()) return err;
        Call(callBack);
        return "";
      },
      [failed](int64_t code) {
        engine::Log::Warning("code : ", code);
        Call(failed);
      });
}

void EventManager::GetRegimentList(Util::NoneParamFunction callBack,
                                   Util::NoneParamFunction failed) {
  api::ApiCall::Get(
      "/api/v2/match/homepage/getRegimentList",
      [this, callBack](const json& data) -> std::string {
        if (auto err = ParseRegimentList(data); !err.empty()) return err;
        Call(callBack);
        return "";
      },
      [failed](int64_t code) {
        engine::Log::Warning("code : ", code);
        Call(failed);
      });
}

std::string EventManager::ParseEventsEx(const json& list, int type) {
  // Any other type counts as success without the list being looked at.
  if (type != 1 && type != 2) return "";
  if (!list.is_array()) return "global: not a list";
  // The whole answer is read before anything is replaced: a bad entry changes nothing.
  std::map<int, EventInfo> fresh;
  int i = 0;
  for (const json& entry : list) {
    EventInfo e;
    if (auto err = ParseOnePreEvent(entry, e); !err.empty())
      return "global[" + std::to_string(i) + "]: " + err;
    // order is the position in the answer, and a repeated id keeps its last entry: ids 3, 4, 3
    // leave event 3 with order 2 and event 4 with order 1.
    e.order = i++;
    fresh[e.eid] = std::move(e);
  }
  (type == 1 ? globalEventRegimentDict : globalEventMatchDict) = fresh;
  // Old events of this kind go first, so those absent from the new list disappear; the other kind
  // stays. Merging before this step would erase the new entries too. Records come back with list
  // fields only, without what ParseDetail had read.
  RemoveGlobalDircData(type);
  for (auto& [eid, e] : fresh) globalEventDict[eid] = e;
  return "";
}

void EventManager::RemoveGlobalDircData(int type) {
  for (auto it = globalEventDict.begin(); it != globalEventDict.end();) {
    const bool race = it->second.type == "match";
    // Type 2 erases the races, type 1 everything that is not a race, music_regiment included.
    if ((type == 2) == race)
      it = globalEventDict.erase(it);
    else
      ++it;
  }
}

std::string EventManager::ParseEvents(const json& data) {
  const json& list = Global(data);
  if (!list.is_array()) return "global: not a list";
  std::map<int, EventInfo> fresh;
  int i = 0;
  for (const json& entry : list) {
    EventInfo e;
    if (auto err = ParseOnePreEvent(entry, e); !err.empty())
      return "global[" + std::to_string(i) + "]: " + err;
    e.order = i++;
    fresh[e.eid] = std::move(e);
  }
  // Replaces both kinds at once; the two home lists keep their own content.
  globalEventDict = std::move(fresh);
  return "";
}

std::string EventManager::ParseOnePreEvent(const json& entry, EventInfo& out) const {
  return EventParse::ParsePre(entry, out);
}

std::string EventManager::ParseOneEvent(const json& data) {
  engine::Log::Debug("ParseOneEvent>>>>>>>>>>>>>>>", data.dump());
  EventInfo e;
  if (auto err = EventParse::ParsePre(data, e); !err.empty()) return err;
  // The detail step adds to the record ParsePre has just filled, so it has to come second.
  if (auto err = EventParse::ParseDetail(data, e); !err.empty())
    return err;  // the earlier record stays
  globalEventDict[e.eid] = std::move(e);
  return "";
}

// The pointer leads into the map: it is valid until that entry is erased or the map is replaced,
// as a new home list or ParseEvents does. Copy the record to keep it longer.
const EventInfo* EventManager::GetEventInfoById(int eid) const {
  auto it = globalEventDict.find(eid);
  if (it == globalEventDict.end()) {
    engine::Log::Info("没有找到对应id的事件", eid);
    return nullptr;
  }
  return &it->second;
}

// --- enrolled events --------------------------------------------------------------------------

void EventManager::RemindPass() {
  // Each pass drops the old reminder, but eventNeedRemind is not lowered here; whoever reads the
  // flag has to clear it.
  remindEventInfo.reset();
  const int64_t now = Now();
  const int selected = selectedInfo ? selectedInfo->eid : std::numeric_limits<int>::min();
  const EventInfo* candidate = nullptr;
  for (const auto& [eid, e] : globalEventDict) {
    if (e.eid == selected || !e.enrolled) continue;
    // Together the tests leave an open interval: for an entry time T, passes from T + 1 ms to T +
    // 50'999 ms match.
    if (e.start_at * 1000 - kEnterAheadMs < now && ShouldRemind(e)) candidate = &e;
  }
  if (!candidate || candidate->eid <= 0) return;
  RemindEventInfo info;
  info.RemindEventID(candidate->eid);
  info.remindEventName = candidate->name;
  info.remindEventTime = candidate->start_at;
  remindEventInfo = info;
  eventNeedRemind = true;
}

engine::Task<void> EventManager::CheckRemindEvent() {
  while (true) {
    RemindPass();
    co_await engine::WaitSecondsRealtime(kRemindPeriodSeconds);
  }
}

void EventManager::SetSelectEvent() {
  // ChooseSelectEnroll only ever lowers these times, so each scan must start from the largest
  // value; otherwise an event from an earlier scan would keep its place.
  noStartTime = startTime = kNone;
  noStartEid = startEid = 0;
  for (const auto& pair : globalEventDict) {
    if (!pair.second.enrolled) continue;
    // Must precede ChooseSelectEnroll, which looks its pick up in enrollEventDict.
    AddEnrollEvent(pair.second);
    ChooseSelectEnroll(pair);
  }
  if (noStartEid == 0 && startEid == 0) selectedEnrollInfo.reset();
}

void EventManager::AddEnrollEvent(const EventInfo& info) {
  auto it = enrollEventDict.find(info.eid);
  // A known event is rewritten only when its start has moved; with the same start the earlier copy
  // stays, whatever else changed.
  if (it != enrollEventDict.end() && it->second.start_at == info.start_at) return;
  enrollEventDict[info.eid] = info;
}

// Tracks the earliest upcoming and the earliest started event, and lets the upcoming one win. With
// starts 600 s ago and 86400 s ahead the second is picked; once both have started, the first is.
// Id 0 stands for none.
void EventManager::ChooseSelectEnroll(const std::pair<const int, EventInfo>& entry) {
  const int64_t now = Now();
  const int64_t s = entry.second.start_at;
  if (now < s * 1000 && s < noStartTime) {
    noStartTime = s;
    noStartEid = entry.first;
  }
  if (now >= s * 1000 && s < startTime) {
    startTime = s;
    startEid = entry.first;
  }
  const int pick = noStartEid != 0 ? noStartEid : startEid;
  auto it = pick != 0 ? enrollEventDict.find(pick) : enrollEventDict.end();
  if (it != enrollEventDict.end())
    selectedEnrollInfo = it->second;
  else
    selectedEnrollInfo.reset();
}

std::optional<EventInfo> EventManager::GetEarlyEvent() const {
  const EventInfo* best = nullptr;
  for (const auto& [eid, e] : globalEventDict) {
    // An event under way still counts: one that started 10 minutes ago and runs an hour comes
    // before one starting in a minute.
    if (IsEventEnd(e)) continue;
    if (!best || e.start_at < best->start_at) best = &e;
  }
  if (!best) return std::nullopt;
  return *best;
}

std::string EventManager::ParseNumberCards(const json& data) {
  if (!data.is_object() || !data.contains("nums") || !data["nums"].is_array())
    return "nums: missing";
  std::map<uint32_t, std::string> cards;
  for (const json& n : data["nums"]) {
    if (!n.is_object() || !n.contains("uid") || !n["uid"].is_number_integer() ||
        !n.contains("card") || !n["card"].is_string())
      return "nums: bad element";
    cards[static_cast<uint32_t>(n["uid"].get<int64_t>())] = n["card"].get<std::string>();
  }
  numberCards = std::move(cards);
  // Members are handed on in a second pass, after every element was checked, so parseOneMember
  // sees nothing of a refused answer.
  enrollMembersDict.clear();
  for (const json& n : data["nums"]) ParseEnrollMembers(n);
  return "";
}

void EventManager::ParseEnrollMembers(const json& member) {
  uint32_t uid = 0;
  json kept = member;
  if (parseOneMember) {
    // A false answer from the hook leaves this member out; the others are still kept.
    if (!parseOneMember(member, uid, kept)) return;
  } else {
    uid = static_cast<uint32_t>(JsonValue(member, "uid", int64_t{0}));
  }
  enrollMembersDict[uid] = std::move(kept);
}

std::string EventManager::RestoreSelected(const json& eventInfo) {
  EventInfo e;
  if (auto err = EventInfo::FromJson(eventInfo, e); !err.empty()) return err;
  if (e.eid == 0 || e.type.empty()) return "eventInfo: no event";
  // Set before both copies are made, so the stored record and the selected one carry the same
  // mark.
  e.reConnect = true;
  globalEventDict[e.eid] = e;
  selectedInfo = e;
  return "";
}

void EventManager::AdoptRaceData() {
  auto& rd = EventApi::raceData;
  for (const auto& [eid, info] : rd.globalEventDict) {
    // The store parses the raw answer again with its own rules. One that fails is logged and
    // skipped, and the rest are still taken.
    if (info.raw.is_object()) {
      if (auto err = ParseOneEvent(info.raw); !err.empty())
        engine::Log::Warning("[Event] ", eid, " not kept: ", err);
    }
  }
  // The API layer keeps its copies: its result builders read them. Only the selected event's
  // own record refreshes it; the session's selected event is taken only while none is.
  if (selectedInfo) SelectAdopted(selectedInfo->eid);
  else if (rd.selectedInfo) SelectAdopted(rd.selectedInfo->eid);
  if (!rd.numberCards.cards.empty()) AdoptNumberCards();
}

void EventManager::AdoptRaceData(int64_t eid) {
  AdoptRaceData();
  // If eid was already selected, the call above has refreshed it. An id the store does not hold
  // leaves the selection alone.
  if (!selectedInfo || selectedInfo->eid != eid) SelectAdopted(eid);
}

void EventManager::SelectAdopted(int64_t eid) {
  const EventInfo* e = GetEventInfoById(static_cast<int>(eid));
  if (!e) return;
  // A restored race stays marked as one while the same event is read again.
  const bool restored = selectedInfo && selectedInfo->eid == e->eid && selectedInfo->reConnect;
  // Overwrites reConnect as well, which is why the mark was read beforehand. Selecting a different
  // event clears it.
  selectedInfo = *e;
  selectedInfo->reConnect = restored;
}

void EventManager::AdoptNumberCards() {
  const auto& rd = EventApi::raceData;
  // Both maps are rebuilt from the session's answer; AdoptRaceData calls this only when there are
  // cards, so an empty answer keeps the earlier ones.
  numberCards.clear();
  for (const auto& [uid, card] : rd.numberCards.cards)
    numberCards[static_cast<uint32_t>(uid)] = card;
  enrollMembersDict.clear();
  for (const json& m : rd.numberCards.members) ParseEnrollMembers(m);
}

}  // namespace quorin
