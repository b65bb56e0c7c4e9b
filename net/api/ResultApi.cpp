/*
 * Builds the JSON bodies of finished rides, uploads each under its own URL and hands the reply to
 * the finish page's data or the stage message hub. A send picks a text (given, stored or newly
 * built), takes the path from it and goes through PostResult, which keeps two shared tables keyed
 * by path and body: accepted texts and sends on their way. Acceptance is recorded and the stored
 * copies are emptied before the callbacks run, so these see the final state. A failed send keeps
 * its text or stage status, and the re-upload dialogs loop back into the same send until it
 * succeeds or the rider quits.
 */
#include "net/api/ResultApi.h"

#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/EventApi.h"
#include "net/api/RoomApi.h"
#include "net/api/records/FieldReader.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace {
using api::Call;

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;
using Done = Util::NoneParamFunction;
using api::ResultFloat;

constexpr int32_t kResultCopyMsgId = 1009;
constexpr int64_t kExploreMapId = 9;
// The one failure code that SendStage treats as final, so that no retry is offered for it.
constexpr int64_t kStageWithdrawn = 421;

// Guards Accepted() only. The in-flight table has no lock and must stay on the main thread.
std::mutex& AcceptedMutex() {
  static std::mutex m;
  return m;
}
// Grows by one key per accepted text and is emptied only by ResetAccepted. Take AcceptedMutex()
// before touching it.
std::set<std::string>& Accepted() {
  static std::set<std::string> s;
  return s;
}
// The whole body is part of the key, so a text differing in a single byte counts as another result
// and is sent again.
std::string AcceptKey(const std::string& path, const std::string& body) { return path + '\n' + body; }

const char* ModeName(MatchType m) {
  switch (m) {
    case MatchType::Competition: return "Competition";
    case MatchType::Match: return "Match";
    case MatchType::DateRidingMatch: return "DateRidingMatch";
    case MatchType::RowerRoomMatch: return "RowerRoomMatch";
    case MatchType::FitRoute: return "FitRoute";
    default: return "Other";
  }
}

// Competition is left out on purpose: it has its own URL, reply reader and event type, so callers
// that also accept it name it separately.
bool IsRace(MatchType m) { return m == MatchType::Match || m == MatchType::DateRidingMatch; }

// Writes compact JSON in insertion order, so equal inputs give equal bytes, which AcceptKey
// depends on. Invalid UTF-8, for instance in a nickname, becomes the replacement character instead
// of throwing.
std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// The positive integer "eid" of a result text, or 0.
int64_t TextEid(const std::string& body) {
  // With exceptions switched off, malformed text gives a discarded value, which is not an object
  // and so ends in 0.
  json j = json::parse(body, nullptr, false);
  int64_t eid = 0;
  if (j.is_object() && j.contains("eid") && api::ReadInteger(j["eid"], eid) && eid > 0) return eid;
  return 0;
}

// Treats a missing key, a JSON null and a non-object parent alike. The pointer leads into `d` and
// must not outlive it.
const json* Member(const json& d, const char* key) {
  if (!d.is_object()) return nullptr;
  auto it = d.find(key);
  return it == d.end() || it->is_null() ? nullptr : &*it;
}
// Only a real JSON boolean counts: a 1 or the string "true" gives the fallback.
bool FlagOr(const json& raw, const char* key, bool fallback) {
  const json* v = Member(raw, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}
// start_at and matchInfo {distance, overDistance} of an event or room detail.
void ReadRaceFacts(const json& raw, api::RaceResultInputs& in) {
  // A missing or unfitting start leaves startAtS untouched, and FilledRidingTime then does not
  // time the race from the gun.
  if (const json* s = Member(raw, "start_at"); s && s->is_number() && JsonFits<int64_t>(*s))
    in.startAtS = s->get<int64_t>();
  if (const json* m = Member(raw, "matchInfo"); m && m->is_object()) {
    if (const json* d = Member(*m, "distance"); d && d->is_number()) in.raceDistance = d->get<float>();
    if (const json* o = Member(*m, "overDistance"); o && o->is_number()) in.overDistance = o->get<float>();
  }
}

// Empties the root's stored copies of an accepted text.
void ClearStored(const std::string& body) {
  auto* gc = GameController::manager;
  if (!gc) return;
  // Compares whole texts, so a late reply to an older result cannot wipe a newer one that has
  // since taken the slot.
  for (std::string* s : {&gc->MatchResult, &gc->CompetitionResult, &gc->RowRoomMatchResult, &gc->FitRouteResult})
    if (*s == body) s->clear();
}

// The sends on their way, by path and body, with every caller waiting for their outcome.
struct Waiter {
  // Gets the reply data, which is shared by all waiters of the send.
  std::function<void(const json& data)> read;
  std::function<void(int64_t)> fail;
};
// A key is present exactly while its send awaits an outcome. The first waiter is the caller that
// started the request, later ones joined it.
std::map<std::string, std::vector<Waiter>>& InFlight() {
  static std::map<std::string, std::vector<Waiter>> m;
  return m;
}
bool IsInFlight(const std::string& path, const std::string& body) { return InFlight().count(AcceptKey(path, body)) > 0; }
// Removes the entry before the callbacks run, so a callback that sends the same text again starts
// a new request instead of joining a finished one. An unknown key, as after ResetAccepted, gives
// an empty list and the reply calls nobody.
std::vector<Waiter> TakeWaiters(const std::string& key) {
  auto it = InFlight().find(key);
  if (it == InFlight().end()) return {};
  std::vector<Waiter> out = std::move(it->second);
  InFlight().erase(it);
  return out;
}

// POSTs `body` as it is. An accepted reply marks the text accepted, empties its stored copies
// and goes to `read` (which only reads); a text accepted earlier goes to `already` without a
// request, and a text already on its way waits for that send's outcome instead of going twice.
// Every failure ends in `fail(code)`.
void PostResult(const std::string& path, const std::string& body, std::function<void(const json& data)> read,
                Done already, std::function<void(int64_t)> fail) {
  if (ResultApi::IsAccepted(path, body)) {
    engine::Log::Info("[API] result already accepted, not sent again: ", path);
    Call(already);
    return;
  }
  const std::string key = AcceptKey(path, body);
  auto it = InFlight().find(key);
  if (it != InFlight().end()) {
    engine::Log::Info("[API] result already on its way, waiting for it: ", path);
    // A joining caller leaves only `read` and `fail` behind. Its `already` is not needed, because
    // the outcome arrives through one of those two.
    it->second.push_back({std::move(read), std::move(fail)});
    return;
  }
  // Registered before the request is made, so any outcome finds its waiter.
  InFlight()[key].push_back({std::move(read), fail});
  auto onSucc = [path, body, key](const json& data) {
    // Marking and clearing come first: a waiter that asks IsAccepted or reads the stored text must
    // already see the result as delivered.
    ResultApi::MarkAccepted(path, body);
    ClearStored(body);
    for (auto& w : TakeWaiters(key)) {
      // Caught per waiter, so one that throws does not keep the others from their reply. The
      // server has accepted the text by now, so the error is logged and not turned into a failure
      // that would offer a re-upload.
      try {
        w.read(data);
      } catch (const std::exception& e) {
        engine::Log::Error("[API] result reply of ", path, " could not be shown: ", e.what());
      }
    }
  };
  auto onFail = [key](int64_t code) {
    for (auto& w : TakeWaiters(key)) w.fail(code);
  };
  // Both failure callbacks share one handler. Should it run twice, the second call finds no
  // waiters, so each caller hears of a failure once.
  auto req = SmartHTTP::POST(api::ApiCall::Url(path), api::ApiCall::Token(), body, onSucc, onFail, onFail);
  // Posted instead of called directly, so that `fail` does not run while the caller is still
  // inside its send. The code -1 marks failures found on this side.
  if (!req) engine::MainLoop::Post([onFail] { onFail(-1); });
}

// The language text of `key`, or the key itself while the language files do not carry it (an
// empty dialog would not show, and the rider could neither retry nor leave).
std::string Text(const std::string& key) {
  return Tr(key);
}

// Without a dialog neither callback runs, so the caller gets no further signal and the ride is not
// ended from here.
void ShowReupload(Done reupload, Done quit) {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Error("[API] result upload failed and no dialog can offer a retry; the result stays stored");
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", Text("Results Failed to upload. Please try uploading again."),
                                     std::move(reupload), std::move(quit), Text("REUPLOAD"), Text("Quit the game"), ConfirmAlertType::Double, 20, 160,
                                     engine::ui::TextAnchor::MiddleCenter, false, false);
}

// The flag reads opposite to the hooks: true takes the orderly exit through `leaveRide` and
// deletes the manifest, false calls the `forceQuit` hook and leaves the manifest alone.
void QuitAfterFailure(bool isForceQuit, bool showPanels) {
  auto& h = ResultApi::resultHooks;
  if (isForceQuit) {
    if (h.leaveRide) h.leaveRide();
    else Util::ExitGame();
    Call(h.clearManifest);
    return;
  }
  if (showPanels) Call(h.showOtherPanels);
  if (h.forceQuit) h.forceQuit();
  else engine::Log::Warning("[API] no ride display to end the ride; the result stays stored");
}

// Selects the tracker hooks and the retry slot, so that stages and sprint points share one send
// path.
enum class Stage { Leg, Sprint };
// The status of a stage whose send failed, kept for the dialog's retry.
std::shared_ptr<api::LegStatus>& FailedStatus(Stage s) {
  // One slot per kind, so a failed sprint does not displace a failed leg. Callers assign and reset
  // through the returned reference.
  static std::shared_ptr<api::LegStatus> leg, sprint;
  return s == Stage::Leg ? leg : sprint;
}
// Null both when the hook is not installed and when no stage has ended. SendStage turns either
// into a failure.
std::shared_ptr<api::LegStatus> TrackerStatus(Stage s) {
  auto& h = ResultApi::resultHooks;
  auto& get = s == Stage::Leg ? h.legStatus : h.sprintStatus;
  return get ? get() : nullptr;
}

// Sends one ended stage. The callbacks share ownership of `status`, so it outlives a reset of the
// tracker, and the object's identity, not its content, decides whether the tracker and the retry
// slot still mean this stage.
void SendStage(Stage stage, std::shared_ptr<api::LegStatus> status, Done succ, Done fail) {
  if (!status) {
    engine::Log::Error("[API] stage result: the tracker holds no ended stage");
    Call(fail);
    return;
  }
  auto* gc = GameController::manager;
  bool speedDev = gc && gc->connectedSpeedDev;
  std::string body = ResultApi::GenerateLegResult(*status, speedDev);
  engine::Log::Info("Send Leg Result==", body);
  std::string path = RequestUrl::Format(RequestUrl::matchLegUrl, kExploreMapId, status->eid);
  // The tracker is reset only while it still holds this stage: a retried stage must not wipe the
  // next one the tracker ended meanwhile.
  auto refresh = [stage, status] {
    auto current = TrackerStatus(stage);
    if (current && current != status) return;
    Call(stage == Stage::Leg ? ResultApi::resultHooks.refreshLeg : ResultApi::resultHooks.refreshSprint);
  };
  // Serves both as the end of a normal reply and as the outcome for a text accepted earlier, so
  // the retry slot and the tracker are tidied up in either case.
  auto done = [stage, status, succ, refresh] {
    if (FailedStatus(stage) == status) FailedStatus(stage).reset();
    refresh();
    Call(succ);
  };
  PostResult(
      path, body,
      [status, speedDev, done](const json& data) {
        api::ShowLegResult m;
        m.eid = status->eid;
        m.name = status->name;
        api::StageReply r = api::ReadStageReply(data);
        m.rank = r.rank;
        m.bestScore = r.bestScore;
        m.newRecord = r.newRecord;
        m.usedTime = status->duration;
        // The target is in seconds, the duration in milliseconds, with 10 ms of grace. A target of
        // 60 gives 60010, so 60009 succeeds and 60010 does not.
        m.isSucceed = status->targetSeconds * 1000 + 10 > status->duration;
        m.connectedSpeedDev = speedDev;
        // Written into the shared status as well, so whoever still holds that object sees the
        // rank.
        status->rank = m.rank;
        if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
        done();
      },
      done,
      [stage, status, fail, refresh](int64_t code) {
        engine::Log::Warning("Send Leg Result===Code:", code);
        // Sending again cannot help here, so the slot and the tracker are cleared and neither
        // `succ` nor `fail` is called. A caller must not wait for one of them in this case.
        if (code == kStageWithdrawn) {
          if (FailedStatus(stage) == status) FailedStatus(stage).reset();
          auto* gc = GameController::manager;
          if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(Tr("该赛段已下线"));
          else engine::Log::Warning("[API] stage withdrawn (no warning to show)");
          refresh();
          return;
        }
        // Stored before `fail` runs, because `fail` may open the dialog whose retry reads this
        // slot.
        FailedStatus(stage) = status;
        Call(fail);
      });
}

// Loops through its own failure callback: each failed retry opens the dialog again with the same
// `success` and quit behaviour.
void FailSendStage(Stage stage, Done success, bool isForceQuit) {
  ShowReupload(
      [stage, success, isForceQuit] {
        // Chosen when the button is pressed. The failed status goes first, since the tracker may
        // have ended another stage by then. The retry keeps a status, not a text, so SendStage
        // builds the body again.
        auto status = FailedStatus(stage) ? FailedStatus(stage) : TrackerStatus(stage);
        SendStage(stage, status, success, [stage, success, isForceQuit] { FailSendStage(stage, success, isForceQuit); });
      },
      [isForceQuit] { QuitAfterFailure(isForceQuit, false); });
}

// The root's stored result text of `mode`; nullptr without a root or for modes without one.
std::string* StoredSlot(MatchType mode) {
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  switch (mode) {
    case MatchType::Match:
    // Both race modes share this slot.
    case MatchType::DateRidingMatch: return &gc->MatchResult;
    case MatchType::Competition: return &gc->CompetitionResult;
    case MatchType::RowerRoomMatch: return &gc->RowRoomMatchResult;
    case MatchType::FitRoute: return &gc->FitRouteResult;
    default: return nullptr;
  }
}
// Returns a copy. Empty stands for no root, a mode without a slot or nothing stored, and
// TextToSend then builds a body.
std::string StoredText(MatchType mode) {
  std::string* s = StoredSlot(mode);
  return s ? *s : "";
}

// The text to send: `result`; else the mode's stored text, so that one ride never has two
// differing results on the server; else a body built now, stored so that the re-upload, the
// resume manifest and the offline queue carry the same text until it is accepted.
std::string TextToSend(MatchType mode, std::string result, const std::function<std::string()>& build) {
  // A given text is used as it is and is not written to the slot.
  if (!result.empty()) return result;
  if (std::string stored = StoredText(mode); !stored.empty()) return stored;
  // Without a slot the body is still sent, only not kept for a later attempt.
  std::string body = build();
  if (std::string* s = StoredSlot(mode)) *s = body;
  return body;
}

MatchType CurrentMode() { return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None; }

}  // namespace

// --- accepted results ---------------------------------------------------------------------------

bool ResultApi::IsAccepted(const std::string& path, const std::string& body) {
  std::lock_guard<std::mutex> lock(AcceptedMutex());
  return Accepted().count(AcceptKey(path, body)) > 0;
}

void ResultApi::MarkAccepted(const std::string& path, const std::string& body) {
  std::lock_guard<std::mutex> lock(AcceptedMutex());
  Accepted().insert(AcceptKey(path, body));
}

void ResultApi::ResetAccepted() {
  {
    std::lock_guard<std::mutex> lock(AcceptedMutex());
    Accepted().clear();
  }
  // Outside the lock, which covers only the accepted set. The waiters are dropped without being
  // called, so neither their success nor their failure callback will run.
  InFlight().clear();
}

// --- builders -----------------------------------------------------------------------------------

double ResultApi::FilledRidingTime(const api::RaceResultInputs& in) {
  // A Competition result is not among these, so its recorded time goes out even when it is 0.
  bool fills = IsRace(in.mode) || in.mode == MatchType::RowerRoomMatch;
  // The tolerance treats a tiny rounding remainder as "still 0", while any real recorded time wins
  // over the computed one.
  if (!fills || std::fabs(in.recordRidingTime) > 1e-6) return in.recordRidingTime;
  // Counting from a start of 0 would report the whole server clock as the ride.
  if (in.startRidingTime <= 0 || in.serverNowMs < in.startRidingTime) {
    engine::Log::Warning("[API] riding time not filled in: the ride's start is unknown");
    return in.recordRidingTime;
  }
  // A race is timed from its gun: a rider who entered after the start has ridden since then by
  // the race's clock (the first over the line wins), whatever the own ride's start.
  const int64_t gunMs = in.startAtS * 1000;
  // With startAtS 1000 the gun is at 1000000 ms. A ride begun at 1005000 and read at 1065000 gives
  // 65.0 s, not 60.0. The restored racing time is not added, because the clock since the gun
  // already spans it.
  if (IsRace(in.mode) && in.startAtS > 0 && gunMs <= in.startRidingTime && gunMs <= in.serverNowMs)
    return static_cast<double>(in.serverNowMs - gunMs) / 1000.0;
  // Used for rower rooms, and for races whose gun is unknown or later than the ride's start. This
  // span covers only the current part of the ride, so the racing time from before a restore is
  // added: 60000 ms plus 12 s gives 72.0.
  return static_cast<double>(in.serverNowMs - in.startRidingTime) / 1000.0 + in.lastRacingTime;
}

std::optional<api::MatchResultDebugForBackend> ResultApi::CollectDebugInfoOfMatchFinish(
    const api::RaceResultInputs& in) {
  if (!in.debug) return std::nullopt;
  const auto& d = *in.debug;
  api::MatchResultDebugForBackend out;
  out.startTime = in.startAtS * 1000;
  out.finishTime = d.finishTime;
  out.realFinishTime = d.realFinishTime;
  // Milliseconds from the gun to the real finish: startAtS 1000 and a real finish at 1065000 give
  // 65000.
  out.time = d.realFinishTime - out.startTime;
  out.accumulateDistance = d.accumulateDistance;
  out.totalDistance = in.raceDistance + in.overDistance;
  out.acceleration = d.acceleration;
  out.invokeSpeed = d.invokeSpeed;
  // JSON has no NaN or infinity, and the library would write null for them. One such value drops
  // the whole block, while the result itself is still sent.
  for (float v : {out.accumulateDistance, out.totalDistance, out.acceleration, out.invokeSpeed}) {
    if (!std::isfinite(v)) {
      engine::Log::Error("[API] finish debug info left out: the rider's values are not finite");
      return std::nullopt;
    }
  }
  for (const auto& p : d.peers) {
    // A peer with a broken distance is skipped alone. It does not cost the rider the whole block.
    if (!std::isfinite(p.accumulateDistance)) continue;
    // Measured against the bare race distance, without overDistance, and the limit itself is
    // excluded: for 20000 m a peer at 19951 is kept and one at 19950 is not.
    if (std::fabs(p.accumulateDistance - in.raceDistance) < 50.0f) out.others.push_back(p);
  }
  return out;
}

std::string ResultApi::GenerateMatchCompeitionResult(const api::RaceResultInputs& in) {
  const MatchType m = in.mode;
  // Other modes get eid 0, which TextEid reports as "no race", so the race and rower-room sends
  // refuse such a body.
  const bool known = IsRace(m) || m == MatchType::RowerRoomMatch || m == MatchType::Competition;
  ojson j;
  j["eid"] = known ? in.eid : 0;
  j["username"] = in.username;
  j["NP"] = ResultFloat(in.NP);
  // The race's watts per kilogram as the rider's own result card and result page give them.
  j["WKG"] = in.riderMass > 0 ? ResultFloat(in.avgPower / in.riderMass) : 0.0;
  j["heartrate"] = ResultFloat(in.heartrate);
  j["cal"] = ResultFloat(in.cal);
  j["device"] = in.device;
  j["limit"] = in.limit;
  j["key"] = in.key;
  j["ability"] = in.ability;
  j["weight"] = ResultFloat(in.weight);
  j["connectedSpeedDev"] = in.connectedSpeedDev;
  j["is_blank_device"] = in.isBlankDevice;
  // A mode without this setting reports true, whatever the inputs hold.
  j["allowSpeedDev"] = IsRace(m) || m == MatchType::Competition ? in.allowSpeedDev : true;
  // Narrower than the line above: a date-riding race reports true, matching RaceInputs, which
  // reads no spinning flag for it.
  j["allow_spinning_device"] = m == MatchType::Match || m == MatchType::Competition ? in.allowSpinningDevice : true;
  j["tamper_count"] = in.tamperCount;
  // Modes not listed below keep 1. As a double it is written with a decimal point, 3.0 for a
  // series race, so changing the type would change the body's bytes.
  double eventType = 1;
  if (IsRace(m)) eventType = in.isSeries ? 3 : 1;
  else if (m == MatchType::Competition) eventType = 4;
  else if (m == MatchType::RowerRoomMatch) eventType = 5;
  j["eventType"] = eventType;
  j["ridingTime"] = ResultFloat(static_cast<float>(FilledRidingTime(in)));
  // When no debug block could be collected, the key is absent rather than null or empty.
  if (IsRace(m)) {
    if (auto dbg = CollectDebugInfoOfMatchFinish(in)) {
      ojson d;
      d["startTime"] = dbg->startTime;
      d["finishTime"] = dbg->finishTime;
      d["realFinishTime"] = dbg->realFinishTime;
      d["invokeSpeed"] = ResultFloat(dbg->invokeSpeed);
      d["time"] = dbg->time;
      d["accumulateDistance"] = ResultFloat(dbg->accumulateDistance);
      d["acceleration"] = ResultFloat(dbg->acceleration);
      d["totalDistance"] = ResultFloat(dbg->totalDistance);
      d["others"] = ojson::array();
      for (const auto& o : dbg->others) {
        ojson e;
        e["id"] = o.id;
        e["accumulateDistance"] = ResultFloat(o.accumulateDistance);
        e["acceleration"] = ResultFloat(o.acceleration);
        e["speed"] = ResultFloat(o.speed);
        e["roadId"] = o.roadId;
        e["curDistance"] = ResultFloat(o.curDistance);
        e["dir"] = o.dir;
        e["timestamp"] = o.timestamp;
        d["others"].push_back(std::move(e));
      }
      j["debuginfo"] = std::move(d);
    }
  }
  // These two keys exist only in rower-room bodies. Without a boat the strokes go out as 0.0,
  // whatever the inputs hold.
  if (m == MatchType::RowerRoomMatch) {
    j["strokes"] = in.hasBoat ? ResultFloat(in.strokes) : 0.0;
    j["aid"] = in.aid;
  }
  return Dump(j);
}

// Gathers in layers: the session, the clock and ride hooks, the store of the mode, then the ride's
// own hook. Without a root or a network object the related fields keep their defaults.
api::RaceResultInputs ResultApi::RaceInputs(MatchType mode) {
  api::RaceResultInputs in;
  in.mode = mode;
  if (auto* gc = GameController::manager) {
    in.username = gc->userInfo.nickname;
    in.ability = gc->userInfo.ability;
    in.weight = gc->userInfo.weight;
    in.aid = gc->userInfo.avatar;
    in.connectedSpeedDev = gc->connectedSpeedDev;
    in.isBlankDevice = gc->isBlankDevice;
    in.isSeries = gc->isSeries;
  }
  if (auto* net = NetworkController::manager) in.serverNowMs = net->GetServerTime();
  if (resultHooks.rideStartMs) in.startRidingTime = resultHooks.rideStartMs();
  if (resultHooks.restoredRacingTime) in.lastRacingTime = resultHooks.restoredRacingTime();
  auto& store = EventApi::raceData;
  switch (mode) {
    case MatchType::Match:
      if (store.selectedInfo) {
        const json& raw = store.selectedInfo->raw;
        in.eid = store.selectedInfo->eid;
        // A detail that does not carry the flag counts as allowing the device.
        in.allowSpeedDev = FlagOr(raw, "allowSpeedDevice", true);
        in.allowSpinningDevice = FlagOr(raw, "allowSpinningDevice", true);
        ReadRaceFacts(raw, in);
      }
      break;
    case MatchType::DateRidingMatch: {
      const json& raw = RoomApi::dateRidingMan.detail;
      // The hook's event id takes precedence over the room's own Eid when it is installed.
      in.eid = EventApi::eventHooks.roomEventId ? EventApi::eventHooks.roomEventId() : RoomApi::dateRidingMan.Eid;
      in.allowSpeedDev = FlagOr(raw, "allowSpeedDevice", true);
      ReadRaceFacts(raw, in);
      break;
    }
    case MatchType::RowerRoomMatch:
      in.eid = RoomApi::rowerRoomManager.detailInfo.eid;
      break;
    case MatchType::Competition:
      in.eid = store.selectedSeriesLegEid;
      break;
    default:
      break;
  }
  // Runs last, so it sees everything gathered above and may override it.
  if (resultHooks.fillRaceInputs) resultHooks.fillRaceInputs(in);
  return in;
}

std::string ResultApi::GenerateMatchCompeitionResult() {
  api::RaceResultInputs in = RaceInputs(CurrentMode());
  // Reported to the hook before the body is built. The builder computes the time again from the
  // same inputs, including the same server time, so the hook and the body agree.
  double t = FilledRidingTime(in);
  if (t != in.recordRidingTime && resultHooks.setRecordRidingTime) resultHooks.setRecordRidingTime(t);
  return GenerateMatchCompeitionResult(in);
}

// Carries no "eid", because the route result goes to one fixed URL. SendFitRouteResultOf therefore
// checks only that its text is JSON.
std::string ResultApi::GenerateFitRouteResult(const api::FitRouteResultInputs& in) {
  ojson j;
  j["oid"] = in.oid;
  j["key"] = in.key;
  j["time"] = ResultFloat(static_cast<float>(in.recordRidingTime));
  return Dump(j);
}

std::string ResultApi::GenerateFitRouteResult() {
  api::FitRouteResultInputs in;
  if (resultHooks.fillFitRouteInputs) resultHooks.fillFitRouteInputs(in);
  return GenerateFitRouteResult(in);
}

std::string ResultApi::GenerateLegResult(const api::LegStatus& status, bool connectedSpeedDev) {
  ojson j;
  j["eid"] = status.eid;
  j["starttime"] = status.starttime;
  j["duration"] = status.duration;
  j["fit"] = status.fit;
  j["connectedSpeedDev"] = connectedSpeedDev;
  // The length of the stage itself: a start at 1200 and an end at 3700 give 2500.
  j["distance"] = ResultFloat(status.endDistance - status.startDistance);
  return Dump(j);
}

// --- sends --------------------------------------------------------------------------------------

void ResultApi::SendMatchResult(Done succ, Done fail, std::string result, int showType) {
  // The mode is read once, here. The reply is handled by this captured value, even if the rider
  // has changed mode meanwhile.
  SendMatchResultOf(CurrentMode(), std::move(result), showType, std::move(succ), std::move(fail));
}

void ResultApi::SendMatchResultOf(MatchType mode, std::string result, int showType, Done succ, Done fail) {
  auto failed = [fail](int64_t code) {
    engine::Log::Warning("SendMatchResult===Code:", code);
    Call(fail);
  };
  if (!IsRace(mode) && mode != MatchType::Competition) {
    engine::Log::Error("[API] SendMatchResult: mode ", static_cast<int>(mode), " has no race result");
    failed(-1);
    return;
  }
  std::string body =
      TextToSend(mode, std::move(result), [mode] { return GenerateMatchCompeitionResult(RaceInputs(mode)); });
  // The race is the one the text names: a text stored before a restart still reaches its race.
  int64_t eid = TextEid(body);
  // The eid completes the URL, so a text without one has no destination. It fails before anything
  // is announced.
  if (eid == 0) {
    engine::Log::Error("[API] SendMatchResult: the result names no race: ", body);
    failed(-1);
    return;
  }
  std::string path = std::string(mode == MatchType::Competition ? RequestUrl::matchChallengeUrl : RequestUrl::matchFinishUrl) +
                     std::to_string(eid);
  // PostResult makes the same check, but only after the log server and the peers would have been
  // told again.
  if (IsAccepted(path, body)) {
    engine::Log::Info("[API] race result already accepted, not sent again: ", path);
    Call(succ);
    return;
  }
  engine::Log::Info("SendMatchResult==", body);
  // Must be asked before PostResult, which registers the send and would make the answer always
  // true. After a failure the key is gone, so a retry announces the result again.
  if (!IsInFlight(path, body)) {  // the send on its way already told the log server and the peers
    Telemetry::SendEventToDataCollection("SendMatchResult", ModeName(mode), body);
    if (IsRace(mode) && NetworkController::manager)
      NetworkController::manager->PublishMusicMatchMsg(body, kResultCopyMsgId);
  }
  PostResult(
      path, body,
      [mode, showType, succ](const json& data) {
        auto& store = EventApi::raceData;
        auto& h = resultHooks;
        bool cheat = h.isCheat && h.isCheat();
        if (IsRace(mode)) {
          api::RaceReply r = api::ReadRaceReply(data);
          // A reply without ranks leaves the earlier list in place.
          if (r.hasRanks) store.eventRanks = std::move(r.ranks);
          if (cheat) {
            Call(h.showLimitNotice);
            // A ride marked as cheating gets a zeroed result and no rank fetch, so no rank view
            // opens from here.
            store.resultInfo = {0, 0};
          } else {
            // The ranks are fetched again three seconds after the reply. The callback captures
            // only showType, so it does not depend on this send still existing. Values other than
            // 0 and 1 hide the overlay and open no view.
            Util::DelayExecuteWithSecond(3.0f, [showType] {
              EventApi ranks;
              ranks.FetchEventRank([showType] {
                api::ApiCall::HideOverlay();
                if ((showType == 0 || showType == 1) && resultHooks.showRanks) resultHooks.showRanks(showType);
              });
            });
          }
          // A race's own rank is not taken from this reply, so -1 replaces any rank left by an
          // earlier result.
          store.bestRank = -1;
          store.bestScore = r.score;
          finishPage.message = r.msg;
        } else {
          api::LegRankReply r = api::ReadLegRankReply(data);
          if (cheat) {
            Call(h.showLimitNotice);
            // Overwritten before the stores below are filled, so both bestRank and resultInfo show
            // -1. The score and the integral are kept.
            r.bestRank = -1;
          }
          store.integral = r.integral;
          store.bestRank = r.bestRank;
          store.bestScore = r.bestScore;
          finishPage.message = r.msg;
          Call(h.lockSpeed);
          store.resultInfo = {r.bestRank, r.bestScore};
        }
        // Last, so that a success callback opening the finish page finds its data filled.
        Call(succ);
      },
      succ, failed);
}

void ResultApi::SendRowRoomMatchResult(Done succ, Done fail, std::string result) {
  SendRowRoomMatchResultOf(std::move(result), std::move(succ), std::move(fail));
}

// Follows the same steps as the race send, but sends no telemetry event and leaves the finish
// page's data alone, as the reply is only logged.
void ResultApi::SendRowRoomMatchResultOf(std::string result, Done succ, Done fail) {
  auto failed = [fail](int64_t code) {
    engine::Log::Warning("SendMatchResult===Code:", code);
    Call(fail);
  };
  std::string body = TextToSend(MatchType::RowerRoomMatch, std::move(result), [] {
    return GenerateMatchCompeitionResult(RaceInputs(MatchType::RowerRoomMatch));
  });
  int64_t eid = TextEid(body);
  if (eid == 0) {
    engine::Log::Error("[API] SendRowRoomMatchResult: the result names no rower room: ", body);
    failed(-1);
    return;
  }
  std::string path = RequestUrl::Format(RequestUrl::rowMatchFinishUrl, eid);
  // Keeps an accepted text from being published to the peers a second time.
  if (IsAccepted(path, body)) {
    Call(succ);
    return;
  }
  engine::Log::Info("SendMatchResult==", body);
  if (NetworkController::manager && !IsInFlight(path, body))
    NetworkController::manager->PublishMusicMatchMsg(body, kResultCopyMsgId);
  PostResult(
      path, body,
      [succ](const json& data) {
        // The replacing error handler matters: a throw on invalid UTF-8 in this log line would
        // skip the success callback below.
        engine::Log::Info("SendRowRoomMatchResult reply ", data.dump(-1, ' ', false, json::error_handler_t::replace));
        Call(succ);
      },
      succ, failed);
}

void ResultApi::SendFitRouteResult(Done succ, Done fail, std::string result, int /*showType*/) {
  SendFitRouteResultOf(std::move(result), std::move(succ), std::move(fail));
}

void ResultApi::SendFitRouteResultOf(std::string result, Done succ, Done fail) {
  auto failed = [fail](int64_t code) {
    engine::Log::Warning("Send Result===Code:", code);
    Call(fail);
  };
  std::string body = TextToSend(MatchType::FitRoute, std::move(result), [] {
    api::FitRouteResultInputs in;
    if (resultHooks.fillFitRouteInputs) resultHooks.fillFitRouteInputs(in);
    return GenerateFitRouteResult(in);
  });
  // Catches a damaged or empty stored text before it is sent. No eid is looked for, since the URL
  // does not depend on the text.
  if (!json::accept(body)) {
    engine::Log::Error("[API] SendFitRouteResult: the result is not JSON: ", body);
    failed(-1);
    return;
  }
  PostResult(
      std::string(RequestUrl::matchFitrouteUrl), body,
      [succ](const json& data) {
        api::ApiCall::HideOverlay();
        api::RouteReply r = api::ReadRouteReply(data);
        finishPage.hasScore = true;
        finishPage.nowTime = r.nowTime;
        finishPage.maxTime = r.maxTime;
        finishPage.isNewRecord = r.isNewRecord;
        Call(resultHooks.lockSpeed);
        Call(succ);
      },
      succ, failed);
}

void ResultApi::SendLegResult(Done succ, Done fail) {
  // The status is taken at the moment of the call, so call this before the tracker is reset.
  SendStage(Stage::Leg, TrackerStatus(Stage::Leg), std::move(succ), std::move(fail));
}

void ResultApi::SendSprintResult(Done succ, Done fail) {
  SendStage(Stage::Sprint, TrackerStatus(Stage::Sprint), std::move(succ), std::move(fail));
}

// --- re-upload dialogs --------------------------------------------------------------------------

void ResultApi::FailSendResult(Done success, bool isForceQuit) {
  MatchType mode = CurrentMode();
  // The text is copied when the dialog opens, so the retry re-sends this ride's result even if the
  // slot changes while the dialog waits.
  FailSendResultOf(mode, StoredText(mode), std::move(success), isForceQuit);
}

// Each failure reopens the dialog with the same text, mode and flag. A retry always uses showType
// 0, so it leads to the rank list even if the first send asked for the rider's own rank.
void ResultApi::FailSendResultOf(MatchType mode, std::string result, Done success, bool isForceQuit) {
  ShowReupload(
      [mode, result, success, isForceQuit] {
        SendMatchResultOf(mode, result, 0, success,
                          [mode, result, success, isForceQuit] { FailSendResultOf(mode, result, success, isForceQuit); });
      },
      [isForceQuit] { QuitAfterFailure(isForceQuit, true); });
}

void ResultApi::FailSendRowRoomResult(Done success, bool isForceQuit) {
  FailSendRowRoomResultOf(StoredText(MatchType::RowerRoomMatch), std::move(success), isForceQuit);
}

// Same loop as for races, but quitting does not bring back the other panels.
void ResultApi::FailSendRowRoomResultOf(std::string result, Done success, bool isForceQuit) {
  ShowReupload(
      [result, success, isForceQuit] {
        SendRowRoomMatchResultOf(result, success,
                                 [result, success, isForceQuit] { FailSendRowRoomResultOf(result, success, isForceQuit); });
      },
      [isForceQuit] { QuitAfterFailure(isForceQuit, false); });
}

void ResultApi::FailSendFitRouteResult(Done success, bool isForceQuit) {
  FailSendFitRouteResultOf(StoredText(MatchType::FitRoute), std::move(success), isForceQuit);
}

// Holds on to the exact text between attempts, so a retry after a lost reply has the same key as
// the first send.
void ResultApi::FailSendFitRouteResultOf(std::string result, Done success, bool isForceQuit) {
  ShowReupload(
      [result, success, isForceQuit] {
        SendFitRouteResultOf(result, success,
                             [result, success, isForceQuit] { FailSendFitRouteResultOf(result, success, isForceQuit); });
      },
      [isForceQuit] { QuitAfterFailure(isForceQuit, false); });
}

void ResultApi::FailSendLegResult(Done success, bool isForceQuit) {
  // Passes no text: the retry takes the status that SendStage kept when the send failed.
  FailSendStage(Stage::Leg, std::move(success), isForceQuit);
}

void ResultApi::FailSendSprintResult(Done success, bool isForceQuit) {
  FailSendStage(Stage::Sprint, std::move(success), isForceQuit);
}

}  // namespace quorin
