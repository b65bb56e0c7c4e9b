/*
 * Sends the requests for events, races, teams, spectators and challenges, and files what the
 * replies hold in one static store, `raceData`. Requests take two forms: callback calls through
 * ApiCall, whose reader lambdas return an empty string or an error text, and coroutines that await
 * TaskableHTTP and judge the whole outcome themselves. The public methods of the second form
 * either return the task or start it detached. Where a reply is stored, that happens before the
 * success callback runs, so the callback can read the store. Functions in `eventHooks` replace or
 * extend the default handling of room state, route files, spectator data and result display.
 */
#include "net/api/EventApi.h"

#include <cstdint>
#include <exception>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "net/api/ApiCall.h"
#include "net/api/RoomApi.h"
#include "net/api/records/FieldReader.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"

namespace quorin {

using api::ApiCall;
using nlohmann::json;

namespace {
using api::Call;

EventApi::RaceDataStore& Store() { return EventApi::raceData; }

// The reads of each event's detail, by event: the number of the last one asked for and of the
// one whose reply was stored last. Two reads of one event may be on their way at once (a page
// refreshing what the rider selects again), and their replies may come in either order; the
// reply of an earlier read that comes after a later one's leaves the later detail in place.
// The main thread's only, as the replies are.
struct EventReads {
  // Raised before the request is sent, so the first read of an event has number 1 and 0 means none
  // was asked for.
  uint64_t asked = 0;
  // Starts at 0, below every number given out, so the first reply to arrive is always accepted.
  uint64_t stored = 0;
};
// Looking up an event with operator[] creates its entry with both counters at 0. Entries are not
// erased here, so the numbering of an event goes on for as long as the program runs.
std::unordered_map<int, EventReads>& Reads() {
  static std::unordered_map<int, EventReads> reads;
  return reads;
}

// Awaitable requests: the whole outcome, failures included.
engine::Task<TaskableAccessResult> AwaitGet(std::string path) {
  // `path` is taken by value so that the coroutine owns its text while it is suspended; a
  // reference to a caller's temporary could dangle by then.
  auto task = TaskableHTTP::Get(ApiCall::Url(path), ApiCall::Token());
  co_return co_await std::move(task);
}
engine::Task<TaskableAccessResult> AwaitPost(std::string path, ApiCall::Body body) {
  auto task = TaskableHTTP::Post(ApiCall::Url(path), ApiCall::Token(), body.dump());
  co_return co_await std::move(task);
}

// The strict test: a 200 reply whose data is JSON null also counts as a failure. Coroutines that
// must tell a transport failure from a server code look at hasError() and serverCode themselves.
bool Ok(const TaskableAccessResult& r) { return !r.hasError() && r.serverCode == 200 && !r.serverData.is_null(); }

// The transport error comes first, and `exception` is dereferenced only when there is one. A 200
// reply with null data, which Ok() refuses, is described as "code 200 " followed by the reply's
// error text.
std::string Describe(const TaskableAccessResult& r) {
  if (r.hasError()) return "failed: " + *r.exception;
  return "code " + std::to_string(r.serverCode) + " " + r.error;
}

// Runs a reader, turning an exception into an error text.
template <typename F>
std::string Guard(F&& f) {
  // The callable must return its own error text, empty for success, so a thrown std::exception and
  // a returned error look the same to the caller.
  try {
    return f();
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The default route-file fetch: a download whose MD5 must match a given hash.
void DownloadFitData(int64_t eid, const std::string& hash, const std::string& url, Util::ByteParamFunction succ,
                     Util::NoneParamFunction fail) {
  engine::WebRequest::Request req;
  req.url = url;
  req.method = "GET";
  // The response may come after this function has returned, so the lambda holds copies; `hash` is
  // a reference parameter, but capturing it by value copies the string.
  engine::WebRequest::Send(req, [eid, hash, succ, fail](const engine::WebRequest::Response& res) {
    if (!res.error.empty() || res.status != 200) {
      engine::Log::Warning("[API] route file of event ", eid, " not loaded: ", res.error, " ", res.status);
      Call(fail);
      return;
    }
    // An empty hash skips the check. Otherwise the two strings must be equal character for
    // character, so the letter case of the hash counts too.
    if (!hash.empty() && NetworkController::Md5Sum(res.body) != hash) {
      engine::Log::Warning("[API] route file of event ", eid, " does not match its hash");
      Call(fail);
      return;
    }
    if (succ) succ(std::vector<uint8_t>(res.body.begin(), res.body.end()));
  });
}

}  // namespace

// Builds the record in a local and touches `dict` only after the fields were read, so an
// unreadable reply leaves the library as it was. Both workouts and music classes go through here;
// the caller picks the map.
std::string EventApi::StoreWorkout(const json& data, int64_t id, std::map<int64_t, WorkoutRecord>& dict) {
  api::FieldReader r(data, "workout");
  WorkoutRecord w;
  // The id comes from "wid", then from "id", and falls back to the id that was asked for.
  w.id = r.Has("wid") ? r.Int("wid") : r.OptInt("id", id);
  const auto& steps = r.Array("steps");
  // The reader collects errors, so `steps` is used only after this check.
  if (!r.ok()) return r.error();
  w.stepCount = steps.size();
  w.raw = data;
  if (w.id == 0) w.id = id;
  // Files the record under the id asked for, so that a later lookup by that id finds it, and also
  // under the reply's own id when that differs. Asked for 7 and answered with wid 12, the map gets
  // entries 7 and 12, both with `id` 12.
  dict[id] = w;
  if (w.id != id) dict[w.id] = w;
  return "";
}

// --- race data -----------------------------------------------------------------------------------

void EventApi::FetchEventRank(Util::NoneParamFunction callback, SmartHTTP::SMART_HTTP_ON_FAIL disconnetCallback) {
  auto fail = ApiCall::OrDefault(std::move(disconnetCallback));
  // The mode is read once and captured by the reply's lambda, so the reply is read by the rules of
  // the mode it was asked for, even if the game has moved on meanwhile.
  MatchType mode = GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
  int64_t eid = 0;
  std::string path;
  if (mode == MatchType::Match) {
    // The id comes from the event that GetEventInfo selected; without a selection it stays 0 and
    // the check below ends the call.
    eid = Store().selectedInfo ? Store().selectedInfo->eid : 0;
    path = std::string(RequestUrl::matchFinishUrl) + std::to_string(eid);
  } else if (mode == MatchType::DateRidingMatch) {
    eid = eventHooks.roomEventId ? eventHooks.roomEventId() : RoomApi::dateRidingMan.Eid;
    path = std::string(RequestUrl::matchFinishUrl) + std::to_string(eid);
  } else if (mode == MatchType::Competition) {
    eid = Store().selectedSeriesLegEid;
    path = std::string(RequestUrl::matchChallengeUrl) + std::to_string(eid);
  }
  // Covers both a mode without a rank list and a race whose id is not set. Nothing is sent, and
  // the failure handler gets -1 in place of a server code.
  if (eid == 0) {
    engine::Log::Warning("[API] FetchEventRank: no race of mode ", static_cast<int>(mode));
    fail(-1);
    return;
  }
  // Server codes go to the same handler as transport failures, after a log line with the code.
  auto serverFail = [fail](int64_t code) {
    engine::Log::Warning("code : ", code);
    fail(code);
  };
  ApiCall::GetSplit(
      path,
      [mode, callback](const json& data) -> std::string {
        api::FieldReader r(data, "event rank");
        // A rider who is not taking part in a room race matches neither branch: nothing is read or
        // stored, yet `callback` still runs.
        if (mode == MatchType::Competition) {
          int64_t rank = r.OptInt("best_rank");
          double score = r.OptNumber("best_score");
          if (!r.ok()) return r.error();
          // Stored only after both fields passed, so a bad reply leaves the earlier best result in
          // place.
          Store().bestRank = rank;
          Store().bestScore = score;
        } else if (mode == MatchType::Match ||
                   (eventHooks.isSelfParticipant
                        ? eventHooks.isSelfParticipant()
                        : RoomApi::dateRidingMan.IsSelfParticipant(
                              GameController::manager ? GameController::manager->userInfo.id : 0))) {
          const auto& user = r.OptObject("currUser");
          const auto& ranks = r.OptArray("ranks");
          if (!r.ok()) return r.error();
          // -1 stands for no value: it stays when the reply has no "currUser" object or that
          // object has no "integral".
          int64_t integral = -1;
          if (user.is_object()) {
            api::FieldReader u(user, "currUser");
            integral = u.OptInt("integral", -1);
            if (!u.ok()) return u.error();
          }
          std::vector<api::EventRankRow> rows;
          // A missing "ranks" is read as an empty list, not as an error.
          if (auto err = api::ParseEventRanks(ranks.is_null() ? json::array() : ranks, rows); !err.empty()) return err;
          uint32_t self = GameController::manager ? GameController::manager->userInfo.id : 0;
          // The rider's own row is copied out before `rows` is moved into the store. It stays
          // empty when the rider is not listed; if the id occurs more than once, the last row
          // wins.
          std::optional<api::EventRankRow> own;
          for (auto& row : rows)
            if (row.uid == self) own = row;
          // From here on nothing can be refused as unreadable, so list, own row and result change
          // together.
          Store().integral = integral;
          Store().eventRanks = std::move(rows);
          Store().selfRankInfo = own;
          // The hook also runs for an unlisted rider, with false.
          if (eventHooks.checkMatchOverPopMedal) eventHooks.checkMatchOverPopMedal(own && own->rank == 1);
          // An own row with rank 3 and 1820.5 seconds gives {3, 1820.5}; without an own row the
          // pair is {-1, -1}.
          Store().resultInfo = own ? std::make_pair(own->rank, own->secs) : std::make_pair<int64_t, double>(-1, -1);
        }
        Call(callback);
        return "";
      },
      fail, serverFail);
}

void EventApi::GetRankListInRankUI(int lid, int startRank, Util::NoneParamFunction success,
                                   Util::NoneParamFunction fail) {
  std::string path = std::string(RequestUrl::lineRankUrl) + "/" + std::to_string(lid) +
                     "?period=all&score=" + std::to_string(startRank);
  auto onFail = [fail](int64_t code) {
    engine::Log::Warning("[API] GetRankListInRankUI failed: ", code);
    ApiCall::HideOverlay();
    Call(fail);
  };
  ApiCall::Get(
      path,
      [lid, startRank, success](const json& data) -> std::string {
        // operator[] creates the page list on the route's first reply. A start of 0 empties it
        // first, so asking for 0 and then 50 leaves two pages. Pages lie in the order their
        // replies arrive, which need not be the order of asking.
        auto& pages = Store().lineRanks[lid];
        if (startRank == 0) pages.clear();
        pages.push_back(data);
        Call(success);
        ApiCall::HideOverlay();
        return "";
      },
      onFail);
}

void EventApi::GetRankData(int lid, Util::JsonDataParamFunction success, Util::NoneParamFunction fail) {
  std::string path = std::string(RequestUrl::lineRankUrl) + "/" + std::to_string(lid) + "?period=all&score=0";
  ApiCall::Get(
      path,
      [success](const json& data) -> std::string {
        api::RankFinishTip tip;
        // Parsed into a local, so an unreadable reply leaves the earlier tip stored.
        if (auto err = api::ParseRankFinishTip(data, tip); !err.empty()) return err;
        // The tip is stored and shown before `success` runs; `success` then gets the raw reply,
        // not the parsed tip.
        Store().finishTip = tip;
        if (eventHooks.setFinishTip) eventHooks.setFinishTip(tip.limit, tip.msg, tip.notListReason);
        if (success) success(data);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] GetRankData failed: ", code);
        Call(fail);
      });
}

engine::Task<void> EventApi::GetNumberCards(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  auto r = co_await AwaitGet(RequestUrl::Format(RequestUrl::getNumberCardsUrl, eid));
  if (r.hasError()) engine::Log::Warning("[API] GetNumberCards ", Describe(r));
  // Success returns from inside this block. A refused reply and an unreadable one both fall
  // through to the single `fail` at the end, so exactly one callback runs.
  if (Ok(r)) {
    api::NumberCards cards;
    std::string err = api::ParseNumberCards(r.serverData, cards);
    if (err.empty()) {
      Store().numberCards = std::move(cards);
      Call(succ);
      co_return;
    }
    ApiCall::ReportUnreadable(ApiCall::Url(RequestUrl::Format(RequestUrl::getNumberCardsUrl, eid)), "GET", err, "");
  }
  Call(fail);
}

void EventApi::GetEventInfo(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  // Shared by all stages of the call: the detail, the workout or music class, and the route file.
  // A failure in any of them leaves `selectedInfo` as it was.
  auto onFail = [fail](int64_t code) {
    engine::Log::Warning("GetEventInfo  code : ", code);
    ApiCall::HideOverlay();
    Call(fail);
  };
  // Numbered before sending, so the numbers follow the order of asking, whatever order the replies
  // take.
  const uint64_t read = ++Reads()[eid].asked;
  ApiCall::Get(
      std::string(RequestUrl::getEventUrl) + std::to_string(eid),
      [eid, read, succ, onFail](const json& data) -> std::string {
        api::EventInfo parsed;
        if (auto err = api::ParseEventInfo(data, parsed); !err.empty()) return err;
        // If reads 1 and 2 are under way and 2 answers first, `stored` becomes 2; reply 1 then
        // fails 1 >= 2 and its detail is dropped.
        if (EventReads& reads = Reads()[eid]; read >= reads.stored) {
          reads.stored = read;
          Store().globalEventDict[parsed.eid] = parsed;
        } else {
          engine::Log::Info("[API] event ", eid, ": an earlier read's reply came after a later one's; ",
                            "the later detail stays");
        }
        // Goes on from the stored detail, not from `parsed`, so that a late reply continues with
        // the newer detail. The record is stored under the id in the reply but looked up under the
        // id asked for; finding nothing there is an error that names the reply's event.
        auto it = Store().globalEventDict.find(eid);
        if (it == Store().globalEventDict.end()) return "the reply holds event " + std::to_string(parsed.eid);
        // A copy, because the steps below may finish much later, when another read may have
        // replaced the stored entry.
        api::EventInfo info = it->second;
        // The last step of each successful path: the event becomes the selected one only when what
        // it needs has been loaded, and before `succ` looks at it.
        auto finish = [info, succ] {
          Store().selectedInfo = info;
          Call(succ);
        };
        if (info.type == "regiment") {
          auto cached = Store().workoutDict.find(info.wid);
          // A stored workout without steps does not count as loaded and is fetched again.
          if (cached != Store().workoutDict.end() && cached->second.stepCount > 0) {
            finish();
            ApiCall::HideOverlay();
            return "";
          }
          int64_t wid = info.wid;
          // A second request, sent from inside the first one's reader. The reader returns success
          // right away, and the outcome of the whole call now rests on this request, which ends in
          // `finish` or `onFail`.
          ApiCall::Get(
              std::string(RequestUrl::getWorkoutUrl) + std::to_string(wid),
              [wid, finish](const json& w) -> std::string {
                if (auto err = StoreWorkout(w, wid, Store().workoutDict); !err.empty()) return err;
                finish();
                ApiCall::HideOverlay();
                return "";
              },
              onFail);
          return "";
        }
        if (info.type == "music_regiment") {
          auto cached = Store().musicWorkoutDict.find(info.mwid);
          if (cached != Store().musicWorkoutDict.end() && cached->second.stepCount > 0) {
            finish();
            ApiCall::HideOverlay();
            return "";
          }
          int64_t mwid = info.mwid;
          ApiCall::Get(
              std::string(RequestUrl::getMusicWorkoutStepUrl) + std::to_string(mwid),
              [mwid, finish](const json& w) -> std::string {
                if (auto err = StoreWorkout(w, mwid, Store().musicWorkoutDict); !err.empty()) return err;
                finish();
                // StoreWorkout has filed the class under `mwid`, the id asked for, so operator[]
                // finds that entry and does not create an empty one.
                if (eventHooks.prepareMusicClass) eventHooks.prepareMusicClass(Store().musicWorkoutDict[mwid]);
                ApiCall::HideOverlay();
                return "";
              },
              onFail);
          return "";
        }
        // Reached only by events that are neither of the two workout types, since those branches
        // return; for them the route file is not fetched here.
        if (info.isFitLine) {
          // Hidden before the fetch starts, so the route file loads without the overlay.
          ApiCall::HideOverlay();
          auto fetch = eventHooks.getEventFitData ? eventHooks.getEventFitData : DownloadFitData;
          // A route failure carries no server code, so -1 is passed on; `onFail` then logs it and
          // runs the caller's `fail`.
          auto routeFailed = [onFail] {
            engine::Log::Warning("Get Route Error");
            onFail(-1);
          };
          fetch(info.eid, info.fitLineHash, info.fitLineUrl,
                [finish, routeFailed](const std::vector<uint8_t>& bytes) {
                  // Guard turns an exception from the route parser into an error text, so a
                  // damaged file ends in `routeFailed` and does not throw through the download's
                  // callback. Without a parser hook the raw bytes are kept and count as read.
                  std::string err = Guard([&] {
                    if (eventHooks.parseRouteData) return eventHooks.parseRouteData(bytes);
                    Store().routeFile = bytes;
                    return std::string();
                  });
                  if (!err.empty()) {
                    engine::Log::Warning("[API] route file unreadable: ", err);
                    routeFailed();
                    return;
                  }
                  finish();
                },
                routeFailed);
          return "";
        }
        // Any other event needs nothing beyond its detail and is ready at once.
        finish();
        ApiCall::HideOverlay();
        return "";
      },
      onFail);
}

engine::Task<bool> EventApi::FetchApiData(std::string key) {
  json body = json::object();
  body["key"] = key;
  auto r = co_await AwaitPost(std::string(RequestUrl::GetFit), std::move(body));
  if (!Ok(r)) {
    engine::Log::Warning("[API] FetchApiData ", Describe(r));
    co_return false;
  }
  // The checks run left to right: "records" is looked up only in an object that is known to
  // contain it.
  if (!r.serverData.is_object() || !r.serverData.contains("records") || !r.serverData["records"].is_array()) {
    ApiCall::ReportUnreadable(ApiCall::Url(RequestUrl::GetFit), "POST", "records: not an array", "");
    co_return false;
  }
  // Keeps the whole reply, not just the "records" array that was checked.
  Store().routeJson = r.serverData;
  co_return true;
}

engine::Task<bool> EventApi::FetchMatchComplete(int eid) {
  auto r = co_await AwaitGet(RequestUrl::Format(RequestUrl::GetMatchComplete, eid));
  if (!Ok(r)) {
    engine::Log::Warning("[API] FetchMatchComplete ", Describe(r));
    co_return false;
  }
  // The reply is kept as it came; beyond Ok() its shape is not checked. After a failure the
  // earlier result stays.
  Store().matchComplete = r.serverData;
  co_return true;
}

engine::Task<bool> EventApi::FetchCompetitionFit(uint32_t uid, std::string key) {
  json body = json::object();
  body["key"] = key;
  auto r = co_await AwaitPost(std::string(RequestUrl::GetCompetitionFit), std::move(body));
  if (!Ok(r)) {
    engine::Log::Warning("[API] FetchCompetitionFit ", Describe(r));
    co_return false;
  }
  // `uid` is not sent; it only says under which rider the curve is filed, while `key` picks the
  // record. A second curve for the same rider replaces the first.
  Store().competitionFit[uid] = r.serverData;
  co_return true;
}

void EventApi::FetchMusicMatchResult(int64_t meid, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  ApiCall::Get(
      std::string(RequestUrl::getMusicMatchResult) + std::to_string(meid),
      [succ](const json& data) -> std::string {
        engine::Log::Info("[API] music race result ", data.dump());
        api::FieldReader r(data, "music race result");
        // The returned array is not needed; the call makes the reader note an error when "info" is
        // present but not an array.
        r.OptArray("info");
        if (!r.ok()) return r.error();
        Store().musicMatchResult = data;
        Call(succ);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] FetchMusicMatchResult failed: ", code);
        Call(fail);
      });
}

// --- series, teams, spectators -------------------------------------------------------------------

namespace {

// The shared pointer keeps the leg alive while the request is under way, even if the caller lets
// go of it. With a null `info` the request is sent for event 0, and a 200 reply counts as success
// without being read.
engine::Task<void> CompetitionLine(std::shared_ptr<api::SeriesEventInfo> info, Util::NoneParamFunction success,
                                   Util::NoneParamFunction fail) {
  auto r = co_await AwaitGet(RequestUrl::Format(RequestUrl::getCompetitionLineUrl, info ? info->eid : 0));
  if (r.hasError()) {
    Call(fail);
    co_return;
  }
  if (r.serverCode != 200) {
    engine::Log::Warning("GetCompetitionLine code--->", r.serverCode, " ", r.error);
    Call(fail);
    co_return;
  }
  if (info) {
    std::string err = api::ParseSeriesLine(r.serverData, *info);
    if (!err.empty()) {
      // An unreadable answer is a failure; the leg keeps the routes it had.
      engine::Log::Warning("[API] GetCompetitionLine unreadable: ", err);
      Call(fail);
      co_return;
    }
  }
  Call(success);
}

engine::Task<void> TeamInfo(std::string omid, std::string teamName, Util::NoneParamFunction success,
                            Util::NoneParamFunction fail) {
  // Both values are escaped because names may hold characters, such as & or spaces, that would
  // break the query.
  std::string path = RequestUrl::Format(RequestUrl::getTeamInfo, RequestUrl::EscapeQueryValue(omid),
                                        RequestUrl::EscapeQueryValue(teamName));
  auto r = co_await AwaitGet(path);
  if (r.hasError()) {
    Call(fail);
    co_return;
  }
  // Cleared only once the server has answered: a transport failure keeps the old members, while a
  // refusal leaves the list empty.
  Store().teamUserInfoList.clear();
  if (r.serverCode != 200) {
    engine::Log::Warning("GetTeamInfo code--->", r.serverCode, " ", r.error);
    Call(fail);
    co_return;
  }
  std::string err = api::ParseTeamUserInfos(r.serverData, Store().teamUserInfoList);
  if (!err.empty()) {
    engine::Log::Warning("[API] GetTeamInfo unreadable: ", err);
    Call(fail);
    co_return;
  }
  Call(success);
}

// `ownKey`, `list` and `logTag` are plain pointers used after the wait, so what they point to must
// outlive the request. The callers pass string literals and members of the static store.
engine::Task<void> TeamRank(std::string path, int add, const char* ownKey, api::TeamRankList* list,
                            const char* logTag, Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  auto r = co_await AwaitGet(path);
  if (r.hasError()) {
    Call(fail);
    co_return;
  }
  if (r.serverCode != 200) {
    engine::Log::Warning(logTag, " code--->", r.serverCode, " ", r.error);
    Call(fail);
    co_return;
  }
  std::string err;
  // A negative result means the page could not be read, with the reason in `err`.
  if (api::ApplyTeamRankPage(add, r.serverData, ownKey, *list, err) < 0) {
    engine::Log::Warning(logTag, "==22=", err);
    Call(fail);
    co_return;
  }
  Call(success);
}

engine::Task<void> EnrollList(std::string mid, int t, int idType, int page, int add, Util::IntParamFunction success,
                              Util::NoneParamFunction fail) {
  ApiCall::Body body = ApiCall::Body::object();
  body["type"] = t;
  body["id_type"] = idType;
  body["page"] = page;
  body["size"] = 50;
  auto r = co_await AwaitPost(RequestUrl::Format(RequestUrl::getSeriesEnrollList, RequestUrl::EscapePathText(mid)),
                              body);
  if (r.hasError()) {
    Call(fail);
    co_return;
  }
  if (r.serverCode != 200) {
    engine::Log::Warning("GetSeriesEnrollList code--->", r.serverCode, " ", r.error);
    Call(fail);
    co_return;
  }
  std::string err;
  // Only `t` equal to 2 selects the team list; every other value fills the rider list.
  auto& list = t == 2 ? Store().teamEnrollList : Store().enrollList;
  int rows = api::ApplyEnrollPage(add, r.serverData, list, err);
  if (rows < 0) {
    // An unreadable page is a failure, not an empty page.
    engine::Log::Warning("GetSeriesEnrollList==22=", err);
    Call(fail);
    co_return;
  }
  // An empty page is a success with 0 rows, which lets the caller tell the end of the list from a
  // failure.
  if (success) success(rows);
}

engine::Task<void> ObserverPoll(Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  // The room is fixed when the poll starts; without a network manager it is 0.
  uint32_t room = NetworkController::manager ? static_cast<uint32_t>(NetworkController::manager->roomMan.roomId) : 0;
  auto r = co_await AwaitGet(RequestUrl::Format(RequestUrl::getOBNearByData, room));
  // Cleared right after the wait, ahead of every exit, so that polling can go on after a failure
  // and a callback may itself start the next poll.
  Store().obRequesting = false;
  if (r.hasError()) {
    Call(fail);
    co_return;
  }
  if (r.serverCode == 200) {
    // With the hook set, it alone takes the data and `observerData` is not updated. An error text
    // and an exception from it are treated alike.
    if (EventApi::eventHooks.storeObserverData) {
      std::string err;
      try {
        err = EventApi::eventHooks.storeObserverData(r.serverData);
      } catch (const std::exception& e) {
        err = e.what();
      }
      if (!err.empty()) {
        engine::Log::Warning("GetOBNearByData==22=", err);
        Call(fail);
        co_return;
      }
      Call(success);
      co_return;
    }
    // Parsed into a local and moved over only when readable, so a bad reply keeps the last good
    // rider list.
    api::ObserverData data;
    std::string err = api::ParseObserverData(r.serverData, data);
    if (!err.empty()) {
      engine::Log::Warning("GetOBNearByData==22=", err);
      Call(fail);
      co_return;
    }
    Store().observerData = std::move(data);
    Call(success);
    co_return;
  }
  engine::Log::Warning("GetOBNearByData code--->", r.serverCode, " ", r.error);
  bool guest = GameController::manager && GameController::manager->bGuestLogined;
  // Code 599 also ends the session through the HTTP environment, except for guests; `fail` runs in
  // either case.
  if (r.serverCode == 599 && !guest) {
    if (auto env = HttpEnvironment::Get()) env->KickOffByHttp();
  }
  Call(fail);
}

engine::Task<void> UserJoinInfo(Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  auto r = co_await AwaitGet(std::string(RequestUrl::getUserJoinInfo));
  if (Ok(r)) {
    Store().lastUserJoinInfo = r.serverData.dump();
    engine::Log::Info("[API] GetUserJoinInfo ", Store().lastUserJoinInfo);
    Call(success);
    co_return;
  }
  Call(fail);
}

engine::Task<void> LineToPb(std::string filekey, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  json body = json::object();
  body["fileKey"] = filekey;
  auto r = co_await AwaitPost("/api/v2/match/line/toPb", std::move(body));
  // Only the outcome matters here: the reply's data is not passed on, but Ok() still requires it
  // to be non-null.
  if (Ok(r)) {
    Call(succ);
    co_return;
  }
  if (r.hasError()) engine::Log::Warning("Request Error: ", *r.exception);
  else engine::Log::Warning("[API] line conversion code ", r.serverCode, " ", r.error);
  if (r.serverCode == 420) engine::Log::Warning("[API] line conversion refused (420)");
  Call(fail);
}

}  // namespace

void EventApi::GetCompetitionLine(std::shared_ptr<api::SeriesEventInfo> info, Util::NoneParamFunction success,
                                  Util::NoneParamFunction fail) {
  // The arguments are moved into the coroutine's by-value parameters, so the detached task owns
  // them after this method has returned. The other detached calls below do the same.
  engine::StartDetached(CompetitionLine(std::move(info), std::move(success), std::move(fail)));
}

void EventApi::GetTeamInfo(std::string omid, std::string teamName, Util::NoneParamFunction success,
                           Util::NoneParamFunction fail) {
  engine::StartDetached(TeamInfo(std::move(omid), std::move(teamName), std::move(success), std::move(fail)));
}

void EventApi::GetSeriesTeamRank(std::string url, int add, Util::NoneParamFunction success,
                                 Util::NoneParamFunction fail) {
  // The key of the rider's own team differs between the two rank endpoints: "my_team_rank" here
  // and "my_team" for a single event.
  engine::StartDetached(TeamRank(std::move(url), add, "my_team_rank", &Store().seriesTeamRank, "GetTeamRank",
                                 std::move(success), std::move(fail)));
}

void EventApi::GetEventTeamRank(int eid, int add, Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  // Must come before the path is built, because the path takes its page number from this list: an
  // `add` of 0 starts from a fresh list's page, any other value asks for the page the list now
  // holds.
  if (add == 0) Store().eventTeamRank = api::TeamRankList{};
  std::string path = RequestUrl::Format(RequestUrl::getEventTeamRank, eid, Store().eventTeamRank.page);
  engine::StartDetached(TeamRank(std::move(path), add, "my_team", &Store().eventTeamRank, "GetEventTeamRank",
                                 std::move(success), std::move(fail)));
}

void EventApi::GetSeriesEnrollList(std::string mid, int t, int idType, int page, int add,
                                   Util::IntParamFunction success, Util::NoneParamFunction fail) {
  engine::StartDetached(EnrollList(std::move(mid), t, idType, page, add, std::move(success), std::move(fail)));
}

void EventApi::GetOBNearByData(Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  // Neither callback runs for a call dropped here, so a caller must not wait for one.
  if (Store().obRequesting) return;
  // Set before the start because ObserverPoll clears it; set afterwards, it could stay on if the
  // poll had already finished, and block all later ones.
  Store().obRequesting = true;
  engine::StartDetached(ObserverPoll(std::move(success), std::move(fail)));
}

void EventApi::GetUserJoinInfo(int, Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  engine::StartDetached(UserJoinInfo(std::move(success), std::move(fail)));
}

void EventApi::YourApiMethod(std::string filekey, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  engine::StartDetached(LineToPb(std::move(filekey), std::move(succ), std::move(fail)));
}

// --- challenges ----------------------------------------------------------------------------------

namespace {

// The common path of the challenge calls. Nothing is stored or checked for shape: the reader hands
// the raw data to `success` and returns no error.
void Challenge(bool post, const std::string& path, Util::JsonDataParamFunction success, Util::IntParamFunction fail) {
  ApiCall::ShowOverlay();
  // The overlay goes away before the callback runs, so a callback that shows it again for a
  // follow-up call is not undone.
  auto read = [success](const json& data) -> std::string {
    ApiCall::HideOverlay();
    if (success) success(data);
    return "";
  };
  auto serverFail = [fail](int64_t code) {
    ApiCall::HideOverlay();
    if (fail) fail(static_cast<int>(code));
  };
  // The empty handler leaves transport failures to the default one; `fail` hears server codes
  // only. A POST carries a null JSON body, as the path holds all its parameters.
  if (post) ApiCall::PostSplit(path, json(), read, {}, serverFail);
  else ApiCall::GetSplit(path, read, {}, serverFail);
}

}  // namespace

void EventApi::OnRequestChallengeList(std::string deviceType, Util::JsonDataParamFunction success,
                                      Util::IntParamFunction fail) {
  // The two list calls only read and use GET; starting, claiming and finishing change state on the
  // server and use POST.
  Challenge(false, RequestUrl::GetChallengeList(deviceType), std::move(success), std::move(fail));
}

void EventApi::OnRequestChallengeTaskList(std::string deviceType, int cid, Util::JsonDataParamFunction success,
                                          Util::IntParamFunction fail) {
  Challenge(false, RequestUrl::GetChallengeTaskList(deviceType, cid), std::move(success), std::move(fail));
}

void EventApi::OnRequestStartChallengeTask(std::string deviceType, int cid, Util::JsonDataParamFunction success,
                                           Util::IntParamFunction fail) {
  Challenge(true, RequestUrl::StartChallenge(deviceType, cid), std::move(success), std::move(fail));
}

void EventApi::OnRequestClaimRewardChallenge(std::string deviceType, int cid, int index,
                                             Util::JsonDataParamFunction success, Util::IntParamFunction fail) {
  Challenge(true, RequestUrl::ReceiveChallengeReward(deviceType, cid, index), std::move(success), std::move(fail));
}

void EventApi::OnRequestFinishChallengeTask(std::string deviceType, int cid, Util::JsonDataParamFunction success,
                                            Util::IntParamFunction fail) {
  Challenge(true, RequestUrl::FinishChallengeTask(deviceType, cid), std::move(success), std::move(fail));
}

}  // namespace quorin
