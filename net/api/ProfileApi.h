// The endpoints of the rider's riding profile and history and of the outside platforms: the
// riding (or rowing) profile with its platform links and the automatic-upload switch, the
// hand-over of a ride record to Strava or to the Merach service and the poll of the Strava
// state, the free-ride route list and one route, the routes made from activity files, the
// history pages and record details, the ride survey, and the server's switch of the diagnostics
// console. Every call ends in exactly one of its callbacks (or, where it has none, in a log
// line); a reply that cannot be read is a failure. Parsed records go to `profileData` until
// their owning managers adopt them. The machine (rowing paths) is read from
// SceneFlow::connectMode, which the device layer installs.
//
//   net->GetUserProfile([] { ShowPlatforms(ProfileApi::profileData.selfUserProfile); },
//                       [](int64_t code) { ShowRetry(code); });
//   net->ReqUplaodToStravaResult(key, [](int state) { if (state == 2) MarkUploaded(); }, {}, {});
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"
#include "net/api/records/ProfileRecords.h"

namespace quorin {

namespace api {

// What the replies fill, by the store that will own it.
struct ProfileStore {
  std::optional<UserProfile> selfUserProfile;  // ActivityRecordManager
  uint64_t profileReads = 0;                   // profiles read so far; a failed request leaves it
  std::vector<UploadInfo> uploadInfoList;      // ActivityRecordManager: the history
  int64_t pageIndex = 1;                       // ActivityRecordManager: the next page to fetch
  int64_t pageNum = 0;                         // pages of the history, from the last page read
  std::map<std::string, nlohmann::json> recordDetails;  // ActivityRecordManager, by record key
  std::vector<FreeRideItem> freeRideItems;     // FreeRideMan
  FitRoutePage fitRoutes;                      // FitRouteManager
  SurveyInfo survey;                           // CSRCode
  bool consoleShown = false;                   // the server switched the diagnostics console on
};

}  // namespace api

class ProfileApi {
 public:
  using ProfileStore = api::ProfileStore;

  static inline api::ProfileStore profileData;

  // Neighbours outside this library.
  struct Hooks {
    // The account name remembered from the last sign-in (the account layer's
    // Util::GetUsernameFromSettings). Default: the signed-in rider's phone number, else e-mail.
    std::function<std::string()> rememberedAccountName;
    // Whether this build lets the server open the diagnostics console. Default: the setting
    // "diagnostics_console" ("on" by default; "off" keeps the console closed to the server).
    std::function<bool()> consoleAllowed;
    // Shows the diagnostics console (GameController.gameHelper). Default: sets
    // profileData.consoleShown for the console to adopt.
    std::function<void()> showConsole;
  };
  static inline Hooks profileHooks;

  // --- the owning managers' parsers (stores in profileData; "" or the error, nothing changed) ---
  // A new selfUserProfile from a profile reply.
  static std::string ParseUserProfile(const nlohmann::json& data);
  // A history page: `add` false starts anew at page 1, true appends; pageIndex then moves to
  // the next page while that is not past the last one.
  static std::string ParseUploadInfoList(const nlohmann::json& data, bool add);
  // Keeps one record detail (an object) under its record key.
  static std::string AddRecordDetail(const std::string& key, const nlohmann::json& data);
  // The rules behind Hooks::consoleAllowed's default.
  static bool ConsoleAllowedBySettings();

  // --- profile and outside platforms ---
  // The riding profile (the rowing profile on a rower) into selfUserProfile, then `callback`.
  // On failure the profile held stays as it was: `fail(code)` when given, else `callback`, so
  // waiting pages always go on.
  void GetUserProfile(Util::NoneParamFunction callback = {}, Util::LongParamFunction fail = {});
  // Asks the server to flip the automatic upload: sends the opposite of the held profile's
  // flag (which it leaves alone). Busy overlay. Without a profile held nothing is sent and
  // `fail(-1)` follows.
  void SendAutoUpload(Util::NoneParamFunction success, Util::LongParamFunction fail);
  // Hands the rider's first ride on a Merach device (record key) to the linked Merach account.
  void SyncMerachDeviceFirstRecord(std::string key, Util::NoneParamFunction success, Util::LongParamFunction fail);
  // Asks the server to pass the record to the rider's Strava account.
  void ReqUplaodToStravaResult(std::string key, Util::NoneParamFunction success, Util::LongParamFunction fail);
  // The state of that hand-over (`uploadStatus`, 2 = uploaded); transport failures and
  // unreadable replies go to `fail`, server codes to `noResp`.
  void ReqUplaodToStravaResult(std::string key, Util::IntParamFunction success, Util::LongParamFunction fail,
                               Util::LongParamFunction noResp);

  // --- free-ride routes and activity-file routes ---
  // The free-ride route list into freeRideItems, then `success`. Busy overlay; failures are
  // logged and reach `fail` when given.
  void ReqFreeRideLineInfos(Util::NoneParamFunction success, Util::LongParamFunction fail = {});
  // One route's detail to `success`. The busy overlay shows while it runs and is hidden on
  // every outcome; failures reach `fail` when given.
  void ReqCurFreeRideLineInfoByLid(std::string lid, Util::JsonDataParamFunction success,
                                   Util::LongParamFunction fail = {});
  // Page `page` of the activity-file routes into fitRoutes, then `succ`; failures to `fail`.
  void ReqFitRouteInfos(int page, Util::NoneParamFunction succ, Util::NoneParamFunction fail);

  // --- ride history ---
  // The history page pageIndex, unparsed, to `success` (the caller hands it to
  // ParseUploadInfoList); failures to `fail`.
  void ReqMyActivityList(Util::JsonDataParamFunction success, Util::LongParamFunction fail);
  // The first history page, replacing the list, then `success`; failures are logged and reach
  // `fail` when given.
  void GetRecordList(Util::NoneParamFunction success, Util::LongParamFunction fail = {});
  // One record's detail into recordDetails, then `success`. Busy overlay, hidden on every
  // outcome; failures reach `fail` when given.
  void GetRecordDetail(std::string key, Util::NoneParamFunction success, Util::LongParamFunction fail = {});

  // --- survey ---
  // Sends the rider's survey answer.
  void SendCSRInfoToServer(const api::ResearchDetail& info, Util::NoneParamFunction success,
                           Util::LongParamFunction fail);
  // The survey texts and switch into survey; an unreadable answer turns the offer off and keeps
  // the texts; failures are logged.
  void GetCSRInfo();

  // --- diagnostics console ---
  // Asks the server whether to open the diagnostics console for the remembered account, once
  // a rider (not a guest) is signed in, with the rider's token; returns at once. The console
  // opens only when the reply says so, the rider and token are still the ones that asked, and
  // consoleAllowed() agrees. A call while one is waiting does nothing.
  void SetLogPanel();
};

}  // namespace quorin
