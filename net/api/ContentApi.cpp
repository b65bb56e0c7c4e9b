#include "net/api/ContentApi.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

using api::ApiCall;
using nlohmann::json;

namespace {
using api::Call;

api::ContentStore& Store() { return ContentApi::contentData; }
EventApi::RaceDataStore& Race() { return EventApi::raceData; }

// A body handed in as UTF-8 JSON bytes, sent as it stands; nullopt when it is not JSON.
std::optional<std::string> BodyOf(const std::vector<uint8_t>& bytes, const char* method) {
  if (!json::accept(bytes.begin(), bytes.end())) {
    engine::Log::Error("[API] ", method, ": the body is not JSON; nothing was sent");
    return std::nullopt;
  }
  return std::string(bytes.begin(), bytes.end());
}

// The music player of a class just stored.
void PrepareMusic(const api::WorkoutRecord& entry) {
  if (EventApi::eventHooks.prepareMusicClass) {
    EventApi::eventHooks.prepareMusicClass(entry);
    return;
  }
  engine::Log::Info("[API] no music player is installed for class ", entry.id);
}

bool ServerOk(const TaskableAccessResult& r) { return r.serverCode == 200 && !r.serverData.is_null(); }

// --- awaitable routines --------------------------------------------------------------------------

engine::Task<void> HomeMsg(Util::NoneParamFunction completeInfo, Util::NoneParamFunction success,
                           Util::NoneParamFunction fail) {
  engine::Task<TaskableAccessResult> request =
      TaskableHTTP::Get(ApiCall::Url(RequestUrl::getHomeInfoUrl), ApiCall::Token());
  TaskableAccessResult r = co_await request;
  if (r.hasError()) {
    engine::Log::Warning("[API] RequestHomepageMsg failed: ", *r.exception);
    Call(fail);
    co_return;
  }
  if (!ServerOk(r)) {
    engine::Log::Warning("RequestHomepageMsg code--->", r.serverCode, " ,error--->", r.error);
    Call(fail);
    co_return;
  }
  // A home status that cannot be read keeps the previous one; the rider's way on does not
  // depend on it.
  if (auto camp = api::ReadShowTrainingCamp(r.serverData)) Store().showTrainingCamp = *camp;
  int64_t newbie = ContentApi::contentHooks.newUserChallengeId ? ContentApi::contentHooks.newUserChallengeId() : -1;
  api::HomepageMsgInfo info;
  if (auto err = api::ParseHomepageMsgInfo(r.serverData, newbie, info); !err.empty())
    engine::Log::Error("++++++  ", err);
  else
    Store().homepageMsgInfo = std::move(info);

  auto* gc = GameController::manager;
  bool complete = gc && gc->userInfo.completeStep == sync_messages::CreatePlayerState::CompleteInfo;
  const char* which = complete ? "success" : "completeInfo";
  // The page of the step the profile is at, and only that page: a throwing callback is not
  // followed by the other one.
  try {
    Call(complete ? success : completeInfo);
  } catch (const std::exception& e) {
    engine::Log::Error("[API] RequestHomepageMsg: the ", which, " callback failed: ", e.what());
  } catch (...) {
    engine::Log::Error("[API] RequestHomepageMsg: the ", which, " callback failed");
  }
}

engine::Task<void> NoticeMsg(std::string path, Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  engine::Task<TaskableAccessResult> request = TaskableHTTP::Get(ApiCall::Url(path), ApiCall::Token());
  TaskableAccessResult r = co_await request;
  ApiCall::HideOverlay();
  if (r.hasError()) {
    engine::Log::Warning("[API] RequestHomepageNoticeMsg failed: ", *r.exception);
    Call(fail);
    co_return;
  }
  if (!ServerOk(r)) {
    engine::Log::Warning("RequestHomepageNoticeMsg code--->", r.serverCode, " ,error--->", r.error);
    Call(fail);
    co_return;
  }
  api::OrderActivityAndNotice notices;
  if (auto err = api::ParseOrderActivityAndNotice(r.serverData, notices); !err.empty()) {
    ApiCall::ReportUnreadable(ApiCall::Url(path), "GET", err, "");
    Call(fail);
    co_return;
  }
  if (notices.HasFirstCourse()) {
    Store().isHasFirstCourse = true;
    if (auto* gc = GameController::manager) gc->isHasFirstCourse = true;
  }
  Store().homepageNoticeData = std::move(notices);
  Call(success);
}

engine::Task<void> VideoDetail(std::string videoId, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  json body = json::object();
  body["video_id"] = videoId;
  std::string url = ApiCall::Url(RequestUrl::getVideoDetailUrl);
  engine::Task<TaskableAccessResult> request = TaskableHTTP::Post(url, ApiCall::Token(), body.dump());
  TaskableAccessResult r = co_await request;
  if (r.hasError()) {
    engine::Log::Warning("Request Error: ", *r.exception);
    Call(fail);
    co_return;
  }
  if (!ServerOk(r)) {
    engine::Log::Warning("code: ", r.serverCode);
    Call(fail);
    co_return;
  }
  api::VideoDetailData detail;
  if (auto err = api::ParseVideoDetail(r.serverData, detail); !err.empty()) {
    ApiCall::ReportUnreadable(url, "POST", err, body.dump());
    Call(fail);
    co_return;
  }
  Store().videoDetailData = std::move(detail);
  Call(succ);
}

}  // namespace

// --- home page and start page --------------------------------------------------------------------

void ContentApi::RequestHomepageMsg(Util::NoneParamFunction completeInfo, Util::NoneParamFunction success,
                                    Util::NoneParamFunction fail) {
  engine::StartDetached(HomeMsg(std::move(completeInfo), std::move(success), std::move(fail)));
}

void ContentApi::RequestHomepageNoticeMsg(Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  ConnectMode mode = ApiCall::Machine();
  int type = mode == ConnectMode::SpinningBike || mode == ConnectMode::Rower ? static_cast<int>(mode) : 0;
  ApiCall::ShowOverlay();
  engine::StartDetached(NoticeMsg(std::string(RequestUrl::getNoticeMsgUrl) + "?type=" + std::to_string(type),
                                  std::move(success), std::move(fail)));
}

namespace {

// Recommendations that are dropped when the machine is `dropIn` when they arrive.
void IndexInfo(const std::string& path, ConnectMode dropIn, const char* name, Util::NoneParamFunction succ) {
  ApiCall::Get(
      path,
      [dropIn, name, succ](const json& data) -> std::string {
        if (ApiCall::Machine() == dropIn) {
          engine::Log::Info("[API] ", name, ": the machine changed, recommendations dropped");
          return "";
        }
        engine::Log::Info("[API] ", name, " read");
        api::HomepageIndexData index;
        if (auto err = api::ParseHomepageIndexData(data, index); !err.empty()) return err;
        Store().homePageIndexData = std::move(index);
        Call(succ);
        return "";
      },
      [dropIn, name](int64_t code) {
        if (ApiCall::Machine() != dropIn) engine::Log::Warning(name, "  code : ", code);
      });
}

}  // namespace

void ContentApi::GetBicycleIndexInfo(Util::NoneParamFunction succ) {
  IndexInfo(std::string(RequestUrl::bicycleIndexUrl), ConnectMode::SpinningBike, "GetBicycleIndexInfo",
            std::move(succ));
}

void ContentApi::GetSpinBikeIndexInfo(Util::NoneParamFunction succ, int type) {
  IndexInfo(std::string(RequestUrl::getRecommendClassUrl) + "?type=" + std::to_string(type), ConnectMode::Bicycle,
            "GetSpinBikeIndexInfo", std::move(succ));
}

void ContentApi::GetStratPageInfo(Util::NoneParamFunction success) {
  ApiCall::Get(
      std::string(RequestUrl::getStratPageInfoUrl),
      [success](const json& data) -> std::string {
        engine::Log::Info("[API] GetStratPageInfo read");
        ApiCall::HideOverlay();
        api::QuickPlayPage page;
        if (auto err = api::ParseQuickPlayPage(data, page); !err.empty()) return err;
        Store().quickPlayPage = std::move(page);
        Call(success);
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("GetStratPageInfo  code : ", code);
        ApiCall::HideOverlay();
        ApiCall::Toast(Tr("SendNetReqError"));
      });
}

void ContentApi::GetBroadcastMsg(Util::NoneParamFunction success, Util::NoneParamFunction fail, int type) {
  ApiCall::Get(
      std::string(RequestUrl::BroadcastRankMsg) + std::to_string(type),
      [success](const json& data) -> std::string {
        std::vector<api::BroadcastData> list;
        if (auto err = api::ParseBroadcastList(data, list); !err.empty()) return err;
        Store().broadcastList.assign(list.begin(), list.end());
        Call(success);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("GetBroadcastMsg  code : ", code);
        Call(fail);
      });
}

void ContentApi::RequestActivity(Util::NoneParamFunction success) {
  ApiCall::ShowOverlay();
  ApiCall::Get(
      std::string(RequestUrl::getActivityUrl),
      [success](const json& data) -> std::string {
        if (auto err = api::ParseActivityList(data, Store().activeDic); !err.empty()) return err;
        engine::KeyValueStore::Get().SetString("activityLastClickTime",
                                               std::to_string(NetworkController::LocalTime() / 1000));
        Call(success);
        ApiCall::HideOverlay();
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("[API] RequestActivity failed: ", code);
        ApiCall::HideOverlay();
      });
}

// --- help centre ---------------------------------------------------------------------------------

void ContentApi::RequestHelpMsg(Util::IntParamFunction callback, int64_t timestamp) {
  ApiCall::ShowOverlay();
  ApiCall::GetSplit(
      std::string(RequestUrl::getHelpMsgUrl) + std::to_string(timestamp),
      [callback](const json& data) -> std::string {
        ApiCall::HideOverlay();
        if (auto err = api::AppendHelpItems(data, Store().helpUIMsgList); !err.empty()) return err;
        if (callback) callback(static_cast<int>(data.size()));
        return "";
      },
      {},
      [](int64_t code) {
        engine::Log::Warning("RequestHelpMsg code : ", code);
        ApiCall::HideOverlay();
      });
}

void ContentApi::SendHelpIndex(const std::vector<uint8_t>& bytes, Util::NoneParamFunction success) {
  auto body = BodyOf(bytes, "SendHelpIndex");
  if (!body) return;
  ApiCall::PostTextSplit(
      std::string(RequestUrl::getHelpIndexUrl), std::move(*body),
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      {},
      [](int64_t code) {
        engine::Log::Warning("code : ", code);
        ApiCall::HideOverlay();
      });
}

void ContentApi::SendHelpMsg(const std::vector<uint8_t>& bytes, Util::NoneParamFunction success) {
  auto body = BodyOf(bytes, "SendHelpMsg");
  if (!body) return;
  ApiCall::PostTextSplit(
      std::string(RequestUrl::getHelpMsgUrl), std::move(*body),
      [success](const json& data) -> std::string {
        api::HelpUIDataItem answer;
        if (auto err = api::ParseHelpItem(data, answer); !err.empty()) return err;
        Store().currentPostMsg = std::move(answer);
        Call(success);
        return "";
      },
      {},
      [](int64_t code) {
        engine::Log::Warning("code : ", code);
        if (code == 422) engine::Log::Warning("The message was incorrectly formatted!");
      });
}

// --- media, workouts and classes -----------------------------------------------------------------

engine::Task<void> ContentApi::GetVideoDetail(std::string video_id, Util::NoneParamFunction succ,
                                              Util::NoneParamFunction fail) {
  return VideoDetail(std::move(video_id), std::move(succ), std::move(fail));
}

void ContentApi::GetMusicCourseInfo(int64_t mwid, Util::NoneParamFunction succ) {
  // Music classes are held in the music-class store; a structured workout with the same number
  // says nothing about them.
  auto held = Race().musicWorkoutDict.find(mwid);
  if (held != Race().musicWorkoutDict.end() && held->second.stepCount > 0) {
    Call(succ);
    ApiCall::HideOverlay();
    return;
  }
  ApiCall::Get(
      std::string(RequestUrl::getMusicWorkoutStepUrl) + std::to_string(mwid),
      [mwid, succ](const json& data) -> std::string {
        if (auto err = EventApi::StoreWorkout(data, mwid, Race().musicWorkoutDict); !err.empty()) return err;
        Call(succ);
        PrepareMusic(Race().musicWorkoutDict[mwid]);
        ApiCall::HideOverlay();
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("Get Music Course Fail code : ", code);
        ApiCall::HideOverlay();
      });
}

void ContentApi::JoinNormalWorkout(const WorkoutRecord& workout, int roomId, Util::NoneParamFunction callback,
                                   Util::IntParamFunction fail) {
  int64_t id = workout.id;
  ApiCall::Get(
      std::string(RequestUrl::getWorkoutUrl) + std::to_string(id),
      [id, cid = workout.cid, roomId, callback](const json& data) -> std::string {
        // The library entry's class survives the refill.
        int64_t keepCid = cid;
        if (auto it = Race().workoutDict.find(id); it != Race().workoutDict.end() && it->second.cid != 0)
          keepCid = it->second.cid;
        if (auto err = EventApi::StoreWorkout(data, id, Race().workoutDict); !err.empty()) return err;
        auto& stored = Race().workoutDict[id];
        if (stored.cid == 0) stored.cid = keepCid;
        WorkoutRecord entry = stored;
        if (contentHooks.enterNormalWorkout) {
          contentHooks.enterNormalWorkout(entry, roomId, callback);
        } else {
          engine::Log::Warning("[API] no ride launcher is installed; workout ", id, " was not entered");
        }
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("code : ", code);
        if (fail) fail(static_cast<int>(code));
      });
}

void ContentApi::JoinMusicWorkout(const WorkoutRecord& workout, Util::NoneParamFunction fetchDataFinishCallback,
                                  Util::NoneParamFunction downloadCallback, Util::IntParamFunction fail) {
  int64_t id = workout.id;
  std::string_view base =
      ApiCall::Machine() == ConnectMode::Rower ? RequestUrl::getRowerWorkoutStepUrl : RequestUrl::getMusicWorkoutStepUrl;
  ApiCall::Get(
      std::string(base) + std::to_string(id),
      [id, cid = workout.cid, fetchDataFinishCallback, downloadCallback](const json& data) -> std::string {
        if (auto err = EventApi::StoreWorkout(data, id, Race().musicWorkoutDict); !err.empty()) return err;
        auto& entry = Race().musicWorkoutDict[id];
        if (cid != 0) entry.cid = cid;
        // The first riding class keeps the class it was opened from.
        if (GameController::manager && GameController::manager->bEnterFirstRidingClass) entry.cid = cid;
        WorkoutRecord stored = entry;
        Call(fetchDataFinishCallback);
        PrepareMusic(stored);
        if (contentHooks.startToDownload) {
          contentHooks.startToDownload(stored, downloadCallback);
        } else {
          engine::Log::Warning("[API] no music download is installed; class ", id, " was not downloaded");
        }
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("code : ", code);
        if (fail) fail(static_cast<int>(code));
      });
}

void ContentApi::SendGameTest(const std::vector<uint8_t>& bytes, Util::NoneParamFunction success,
                              Util::NoneParamFunction fail) {
  auto body = BodyOf(bytes, "SendGameTest");
  if (!body) {
    Call(fail);
    return;
  }
  auto onFail = [fail](int64_t code) {
    engine::Log::Warning("[API] SendGameTest failed: ", code);
    Call(fail);
  };
  ApiCall::PostTextSplit(
      std::string(RequestUrl::SendGuideTestUrl), std::move(*body),
      [success](const json& data) -> std::string {
        api::RecommendWorkoutCat cat;
        if (auto err = api::ParseRecommendWorkoutCat(data, cat); !err.empty()) return err;
        Store().recommendCats = std::move(cat);
        Call(success);
        return "";
      },
      onFail, onFail);
}

// --- explore -------------------------------------------------------------------------------------

void ContentApi::GetExploreMapDetail(Util::NoneParamFunction success, Util::NoneParamFunction fail, std::string mapId) {
  ApiCall::ShowOverlay();
  Store().curSid = -1;
  ApiCall::Get(
      RequestUrl::Format(RequestUrl::exploreMapDetail, RequestUrl::EscapePathText(mapId)),
      [success](const json& data) -> std::string {
        engine::Log::Info("exploreData===", data.dump());
        ApiCall::HideOverlay();
        api::ExploreFreeRideMapDetail detail;
        if (auto err = api::ParseExploreMapDetail(data, detail); !err.empty()) return err;
        Store().exploreMapDetail = std::move(detail);
        Call(success);
        return "";
      },
      [fail](int64_t code) {
        ApiCall::HideOverlay();
        Call(fail);
        engine::Log::Warning("GetExploreMapDetail  code : ", code);
      });
}

void ContentApi::ReadExploreMapDetail(int64_t eid, Util::NoneParamFunction success, std::string mapId) {
  json body = json::object();
  body["eid"] = eid;
  ApiCall::PostSplit(
      RequestUrl::Format(RequestUrl::exploreTip, RequestUrl::EscapePathText(mapId), eid), body,
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      {}, [](int64_t code) { engine::Log::Warning("code : ", code); });
}

}  // namespace quorin
