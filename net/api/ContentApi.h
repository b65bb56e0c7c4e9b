// The content endpoints of the home page, the help centre and the workout launch: home status
// and notices, recommendations per machine, the quick-play start page, broadcasts, activities,
// customer-service messages and questions, the workout questionnaire, music-class and workout
// fetches before a ride, class videos and the explore map. Replies are parsed into the records
// of `contentData` (workouts and music classes into EventApi::raceData) until their owning
// managers adopt them; neighbours that live above this library are reached through
// `contentHooks`. Continuations that may be empty are checked before they are called.
//
//   net->RequestHomepageMsg([] { ShowCreatePlayer(); }, [] { ShowHome(); }, {});
//   net->JoinMusicWorkout(entry, [] { ShowDownload(); }, [] { Ready(); }, [](int code) { Retry(code); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"
#include "net/api/EventApi.h"
#include "net/api/records/ContentRecords.h"

namespace quorin {

namespace api {

// What the content replies fill, by the store that will own it.
struct ContentStore {
  HomepageMsgInfo homepageMsgInfo;                  // HomepageMsgMan
  bool showTrainingCamp = false;                    // HomepageMsgMan.show_training_camp
  OrderActivityAndNotice homepageNoticeData;        // HomepageMsgMan
  bool isHasFirstCourse = false;                    // GameController (only ever set)
  HomepageIndexData homePageIndexData;              // HomepageMsgMan
  QuickPlayPage quickPlayPage;                      // QuickPlayManager (+ MusicMatchManager)
  std::deque<BroadcastData> broadcastList;          // BroadcastMan
  std::map<std::string, ActiveInfo> activeDic;      // ActivityMan
  std::vector<HelpUIDataItem> helpUIMsgList;        // HelpUIDataManager
  HelpUIDataItem currentPostMsg;                    // HelpUIDataManager
  RecommendWorkoutCat recommendCats;                // TrainingMan
  std::optional<VideoDetailData> videoDetailData;   // VideoManager
  std::optional<ExploreFreeRideMapDetail> exploreMapDetail;  // ExploreFreeRideMgr
  int64_t curSid = -1;                              // ExploreFreeRideMgr (no starting point chosen)
};

}  // namespace api

class ContentApi {
 public:
  using WorkoutRecord = api::WorkoutRecord;

  static inline api::ContentStore contentData;

  // Neighbours outside this library. Each default logs that nobody took the call.
  struct Hooks {
    // The new-rider challenge's id (GuideManager); default -1 (none).
    std::function<int64_t()> newUserChallengeId;
    // Enters a structured workout ride (JoinEventManager.EnterNormalWorkout).
    std::function<void(const WorkoutRecord& workout, int roomId, Util::NoneParamFunction callback)>
        enterNormalWorkout;
    // Downloads the music files of a stored music class and calls `done` (JoinEventManager.StartToDownload).
    std::function<void(const WorkoutRecord& workout, Util::NoneParamFunction done)> startToDownload;
  };
  static inline Hooks contentHooks;
  // The music player of a class (GameController.musicMan) is made by
  // EventApi::eventHooks.prepareMusicClass.

  // --- home page and start page ---
  // Home status (started, not awaited). After the reply was read: `success` for a complete
  // profile, else `completeInfo`; a callback that throws is logged and nothing else runs.
  // Transport failures and server codes: `fail`.
  void RequestHomepageMsg(Util::NoneParamFunction completeInfo, Util::NoneParamFunction success,
                          Util::NoneParamFunction fail);
  // Notices of the rider's machine, with the busy overlay (hidden on every outcome).
  void RequestHomepageNoticeMsg(Util::NoneParamFunction success, Util::NoneParamFunction fail);
  // Race recommendations; dropped when the machine is the spinning bike when they arrive.
  void GetBicycleIndexInfo(Util::NoneParamFunction succ);
  // Class recommendations for flywheel `type`; dropped when the machine is the bicycle.
  void GetSpinBikeIndexInfo(Util::NoneParamFunction succ, int type);
  // The quick-play start page; failures show the "SendNetReqError" toast.
  void GetStratPageInfo(Util::NoneParamFunction success);
  // The broadcast queue for machine `type`; replaced as a whole, then `success`.
  void GetBroadcastMsg(Util::NoneParamFunction success, Util::NoneParamFunction fail, int type);
  // The activity banners, with the busy overlay; a read list stores "activityLastClickTime".
  void RequestActivity(Util::NoneParamFunction success);

  // --- help centre ---
  // Customer-service messages before `timestamp` (0: the newest); `callback` gets the number of
  // messages in this reply.
  void RequestHelpMsg(Util::IntParamFunction callback, int64_t timestamp);
  // Sends a question ({"qid", "pics", "content"} as UTF-8 JSON).
  void SendHelpIndex(const std::vector<uint8_t>& bytes, Util::NoneParamFunction success);
  // Sends a customer-service message ({"content"}); the answer becomes currentPostMsg.
  void SendHelpMsg(const std::vector<uint8_t>& bytes, Util::NoneParamFunction success);

  // --- media, workouts and classes ---
  // A class video's play addresses; completes after `succ` or `fail` ran.
  engine::Task<void> GetVideoDetail(std::string video_id, Util::NoneParamFunction succ, Util::NoneParamFunction fail);
  // The music class `mwid`: at once when musicWorkoutDict holds it with steps, else fetched,
  // stored and given a music player.
  void GetMusicCourseInfo(int64_t mwid, Util::NoneParamFunction succ);
  // Fetches a workout's steps into workoutDict, then enters its ride with `callback`.
  // Failures are logged and reach `fail` (when given) with the code.
  void JoinNormalWorkout(const WorkoutRecord& workout, int roomId, Util::NoneParamFunction callback,
                         Util::IntParamFunction fail = {});
  // Fetches a music class (rowing classes on a rower) into musicWorkoutDict, calls
  // `fetchDataFinishCallback`, makes its music player and downloads its music with
  // `downloadCallback`. Failures are logged and reach `fail` (when given) with the code.
  void JoinMusicWorkout(const WorkoutRecord& workout, Util::NoneParamFunction fetchDataFinishCallback,
                        Util::NoneParamFunction downloadCallback, Util::IntParamFunction fail = {});
  // Sends the questionnaire answers ({"difficulty", "tag", "type"}); the recommendation becomes
  // recommendCats.
  void SendGameTest(const std::vector<uint8_t>& bytes, Util::NoneParamFunction success, Util::NoneParamFunction fail);

  // --- explore ---
  // The explore map `mapId` ("9"), with the busy overlay; resets curSid to -1 first.
  void GetExploreMapDetail(Util::NoneParamFunction success, Util::NoneParamFunction fail, std::string mapId);
  // Marks stage `eid` of map `mapId` as seen.
  void ReadExploreMapDetail(int64_t eid, Util::NoneParamFunction success, std::string mapId);
};

}  // namespace quorin
