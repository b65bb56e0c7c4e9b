// The endpoints of organised events, series races, teams, the spectator mode, challenges and
// race data: event detail with what the event needs to start (workout, music class, route
// file), number cards, series route lines, team members and ranks, enrolment lists, spectator
// data, rank lists and race results, and the challenge calls. Every call ends in exactly one of
// its callbacks (or, where it has none, in a log line); a reply that cannot be read is a
// failure. Parsed records go to `raceData` until their owning stores adopt them.
//
//   net->GetEventInfo(42, [] { OpenEvent(EventApi::raceData.selectedInfo); }, [] { ShowError(); });
//   net->OnRequestChallengeList("riding", [](const nlohmann::json& d) { Show(d); }, [](int c) { Fail(c); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"
#include "net/api/records/RaceData.h"
#include "net/http/SmartHTTP.h"

namespace quorin {

namespace api {

// A workout or music class as the workout library will hold it.
struct WorkoutRecord {
  int64_t id = 0;
  size_t stepCount = 0;  // entries of "steps"
  nlohmann::json raw;
  int64_t cid = 0;  // the class (category) the entry belongs to; 0 when unknown
};

// What the replies fill, by the store that will own it.
struct RaceDataStore {
  std::map<int64_t, api::EventInfo> globalEventDict;    // EventManager
  std::optional<api::EventInfo> selectedInfo;           // EventManager
  api::NumberCards numberCards;                         // EventManager
  std::map<int64_t, WorkoutRecord> workoutDict;         // TrainingMan
  std::map<int64_t, WorkoutRecord> musicWorkoutDict;    // TrainingMan
  std::vector<uint8_t> routeFile;                       // CompRouteDataMan (route file bytes)
  nlohmann::json routeJson;                             // CompRouteDataMan (converted record)
  std::vector<api::TeamUserInfo> teamUserInfoList;      // SeriesManager
  api::TeamRankList seriesTeamRank;                     // SeriesManager (teamPage = page)
  api::TeamRankList eventTeamRank;                      // RuzoRMan (teamPage = page)
  api::EnrollList enrollList;                           // SeriesManager (t 1, enrollPage)
  api::EnrollList teamEnrollList;                       // SeriesManager (t 2, teamEnrollPage)
  int64_t selectedSeriesLegEid = 0;                     // SeriesManager.selectedSeriesEventInfo
  api::ObserverData observerData;                       // ObserverManager
  bool obRequesting = false;                            // NetworkController._isRequesting
  std::map<int64_t, std::vector<nlohmann::json>> lineRanks;  // FreeRideMan: pages by route id
  api::RankFinishTip finishTip;                         // GameResultDataUI
  std::vector<api::EventRankRow> eventRanks;            // MatchRankMan
  std::optional<api::EventRankRow> selfRankInfo;        // MatchRankMan
  int64_t integral = -1;                                // result page
  std::pair<int64_t, double> resultInfo{-1, -1};        // result page: own rank, own seconds
  int64_t bestRank = 0;                                 // result page (series legs)
  double bestScore = 0;
  nlohmann::json musicMatchResult;                      // MusicMatchManager
  nlohmann::json matchComplete;                         // MatchCompleteRankManager
  std::map<uint32_t, nlohmann::json> competitionFit;    // FitDataManager by rider
  std::string lastUserJoinInfo;                         // logged only
};
}  // namespace api

class EventApi {
 public:
  using WorkoutRecord = api::WorkoutRecord;
  using RaceDataStore = api::RaceDataStore;

 public:
  static inline api::RaceDataStore raceData;

  // Neighbours outside this library.
  struct Hooks {
    // The event's route file: from the cache when the hash matches, else downloaded. Default:
    // a download of the address whose MD5 must match the hash when one is given.
    std::function<void(int64_t eid, const std::string& hash, const std::string& url, Util::ByteParamFunction succ,
                       Util::NoneParamFunction fail)>
        getEventFitData;
    // Reads a route file; returns "" or an error (default: kept in raceData.routeFile).
    std::function<std::string(const std::vector<uint8_t>& bytes)> parseRouteData;
    // Makes the music player for a group music class (GameController.musicMan).
    std::function<void(const WorkoutRecord&)> prepareMusicClass;
    // The medal check after a race (first place or not).
    std::function<void(bool firstPlace)> checkMatchOverPopMedal;
    // The result page's finish tip (when the in-ride display exists).
    std::function<void(bool limit, const std::string& msg, int64_t reason)> setFinishTip;
    // The date-riding room: its race's event id and whether the rider rides in it (default: the
  // room record of RoomApi).
    std::function<int64_t()> roomEventId;
    std::function<bool()> isSelfParticipant;
    // The spectator state takes a live rider list (the reply's `data`); "" when stored, else
    // why it could not be read (default: kept in raceData.observerData).
    std::function<std::string(const nlohmann::json& data)> storeObserverData;
  };
  static inline Hooks eventHooks;

  // --- race data ---
  // Rank list of the race just ridden (Match, DateRidingMatch: room race; Competition: series
  // leg); `disconnetCallback` (else the session's handler) hears transport failures.
  void FetchEventRank(Util::NoneParamFunction callback, SmartHTTP::SMART_HTTP_ON_FAIL disconnetCallback = {});
  // A page of a free-ride route's rank list from `startRank` (0 replaces, else appends).
  void GetRankListInRankUI(int lid, int startRank, Util::NoneParamFunction success, Util::NoneParamFunction fail);
  // The free-ride result page's rank data; failures are logged, `fail` (when given) hears them.
  void GetRankData(int lid, Util::JsonDataParamFunction success, Util::NoneParamFunction fail = {});
  // Number cards of a series race.
  engine::Task<void> GetNumberCards(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction fail);
  // The event detail and what it needs to start; then it is the selected event and `succ` runs.
  void GetEventInfo(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction fail);
  // The route of a record file key in JSON form; true when it was read.
  engine::Task<bool> FetchApiData(std::string key);
  // The finishers of an event; true when read.
  engine::Task<bool> FetchMatchComplete(int eid);
  // A finisher's race curve; true when read.
  engine::Task<bool> FetchCompetitionFit(uint32_t uid, std::string key);
  // A music race's result.
  void FetchMusicMatchResult(int64_t meid, Util::NoneParamFunction succ, Util::NoneParamFunction fail);

  // --- series, teams, spectators (run detached) ---
  void GetCompetitionLine(std::shared_ptr<api::SeriesEventInfo> info, Util::NoneParamFunction success,
                          Util::NoneParamFunction fail);
  void GetTeamInfo(std::string omid, std::string teamName, Util::NoneParamFunction success,
                   Util::NoneParamFunction fail);
  // `url`: a path after the base address (series team ranks, already filled in).
  void GetSeriesTeamRank(std::string url, int add, Util::NoneParamFunction success, Util::NoneParamFunction fail);
  void GetEventTeamRank(int eid, int add, Util::NoneParamFunction success, Util::NoneParamFunction fail);
  // `success` receives the number of rows in the reply; an unreadable reply ends in `fail`.
  void GetSeriesEnrollList(std::string mid, int t, int idType, int page, int add, Util::IntParamFunction success,
                           Util::NoneParamFunction fail);
  // Live data of the watched room; a call while one runs does nothing.
  void GetOBNearByData(Util::NoneParamFunction success, Util::NoneParamFunction fail);
  void GetUserJoinInfo(int page, Util::NoneParamFunction success, Util::NoneParamFunction fail);
  // Converts a route file key ("/api/v2/match/line/toPb"); `fail` hears failures.
  void YourApiMethod(std::string filekey, Util::NoneParamFunction succ, Util::NoneParamFunction fail);

  // --- challenges: busy overlay; data to `success`, server codes to `fail`, transport failures
  // to the session's handler ---
  void OnRequestChallengeList(std::string deviceType, Util::JsonDataParamFunction success, Util::IntParamFunction fail);
  void OnRequestChallengeTaskList(std::string deviceType, int cid, Util::JsonDataParamFunction success,
                                  Util::IntParamFunction fail);
  void OnRequestStartChallengeTask(std::string deviceType, int cid, Util::JsonDataParamFunction success,
                                   Util::IntParamFunction fail);
  void OnRequestClaimRewardChallenge(std::string deviceType, int cid, int index, Util::JsonDataParamFunction success,
                                     Util::IntParamFunction fail);
  void OnRequestFinishChallengeTask(std::string deviceType, int cid, Util::JsonDataParamFunction success,
                                    Util::IntParamFunction fail);

  // Reads a workout reply ("wid" or "id", "steps") into the library; returns "" or an error.
  static std::string StoreWorkout(const nlohmann::json& data, int64_t id, std::map<int64_t, WorkoutRecord>& dict);
};

}  // namespace quorin
