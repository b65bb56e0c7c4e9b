#include "net/api/ProfileApi.h"

#include <exception>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/api/ApiCall.h"
#include "net/api/records/FieldReader.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "shell/GameController.h"

namespace quorin {

using api::ApiCall;
using nlohmann::json;

namespace {
using api::Call;

const engine::AppConfig::Setting kDiagnosticsConsole{
    "diagnostics_console", "on", 0,
    "whether the server's log-panel switch may open the diagnostics console for the signed-in rider (on/off)"};

api::ProfileStore& Store() { return ProfileApi::profileData; }

bool IsRower() { return ApiCall::Machine() == ConnectMode::Rower; }

// A failure handler that logs `what` and the code, then calls `fail` when given (never the
// session's network-error handler).
ApiCall::Failure Logged(std::string what, Util::LongParamFunction fail, bool hideOverlay = false) {
  return [what = std::move(what), fail = std::move(fail), hideOverlay](int64_t code) {
    if (hideOverlay) ApiCall::HideOverlay();
    engine::Log::Warning(what, code);
    if (fail) fail(code);
  };
}

// A rider (not a guest) is signed in with a token.
bool SignedIn() {
  auto* gc = GameController::manager;
  return gc && gc->logined && !gc->bGuestLogined && !gc->serverToken.empty();
}

std::string DefaultAccountName() {
  auto* gc = GameController::manager;
  if (!gc) return "";
  return gc->userInfo.mobile.empty() ? gc->userInfo.emailAddr : gc->userInfo.mobile;
}

engine::RoutineHandle& LogPanelRoutine() {
  static engine::RoutineHandle handle;
  return handle;
}

// Waits for a signed-in rider, asks whether the console is to be opened and opens it when the
// reply answers the same rider's request and this build allows it.
engine::Task<void> AskLogPanel() {
  engine::WaitUntil signedIn([] { return SignedIn(); });
  co_await signedIn;
  const std::string token = ApiCall::Token();
  const uint32_t uid = GameController::manager->userInfo.id;
  std::string name =
      ProfileApi::profileHooks.rememberedAccountName ? ProfileApi::profileHooks.rememberedAccountName() : DefaultAccountName();
  engine::Task<TaskableAccessResult> post =
      TaskableHTTP::Post(ApiCall::Url(RequestUrl::configLog), token, json{{"mobile", name}}.dump());
  TaskableAccessResult r = co_await post;
  if (r.hasError() || r.serverCode != 200 || r.serverData.is_null()) {
    engine::Log::Info("SetLogPanel : no switch (", r.hasError() ? *r.exception : "code " + std::to_string(r.serverCode),
                      ")");
    co_return;
  }
  bool open = false;
  try {
    const json& data = r.serverData;
    if (!data.is_object()) throw std::runtime_error("data is not an object");
    if (auto it = data.find("is_open"); it != data.end() && !it->is_null()) {
      if (!it->is_boolean()) throw std::runtime_error("is_open is not a flag");
      open = it->get<bool>();
    }
  } catch (const std::exception& e) {
    engine::Log::Error("SetLogPanel : ", e.what());
    co_return;
  }
  if (!open) co_return;
  auto* gc = GameController::manager;
  if (!SignedIn() || ApiCall::Token() != token || gc->userInfo.id != uid) {
    engine::Log::Warning("SetLogPanel : the rider who asked is no longer signed in; the console stays closed");
    co_return;
  }
  bool allowed = ProfileApi::profileHooks.consoleAllowed ? ProfileApi::profileHooks.consoleAllowed()
                                                         : ProfileApi::ConsoleAllowedBySettings();
  if (!allowed) {
    engine::Log::Warning("SetLogPanel : the server asked for the diagnostics console; this build does not allow it");
    co_return;
  }
  engine::Log::Info("SetLogPanel : diagnostics console opened by the server's switch");
  if (ProfileApi::profileHooks.showConsole)
    ProfileApi::profileHooks.showConsole();
  else
    Store().consoleShown = true;
}

}  // namespace

// --- parsers of the owning managers ------------------------------------------------------------

std::string ProfileApi::ParseUserProfile(const json& data) {
  api::UserProfile p;
  if (auto err = api::ParseUserProfile(data, p); !err.empty()) return err;
  Store().selfUserProfile = std::move(p);
  ++Store().profileReads;
  return "";
}

std::string ProfileApi::ParseUploadInfoList(const json& data, bool add) {
  api::UploadInfoPage page;
  if (auto err = api::ParseUploadInfoPage(data, page); !err.empty()) return err;
  auto& s = Store();
  if (!add) {
    s.uploadInfoList.clear();
    s.pageIndex = 1;
  }
  for (auto& r : page.records) s.uploadInfoList.push_back(std::move(r));
  s.pageNum = page.pageNum;
  if (s.pageIndex <= s.pageNum) ++s.pageIndex;
  return "";
}

std::string ProfileApi::AddRecordDetail(const std::string& key, const json& data) {
  if (!data.is_object()) return "record detail: not an object";
  Store().recordDetails[key] = data;
  return "";
}

bool ProfileApi::ConsoleAllowedBySettings() { return engine::AppConfig::GetBool(kDiagnosticsConsole.Key(), true); }

// --- profile and outside platforms -------------------------------------------------------------

void ProfileApi::GetUserProfile(Util::NoneParamFunction callback, Util::LongParamFunction fail) {
  std::string path(IsRower() ? RequestUrl::getUserProfileUrlRower : RequestUrl::getUserProfileUrl);
  ApiCall::Get(
      path,
      [callback](const json& data) -> std::string {
        if (auto err = ParseUserProfile(data); !err.empty()) return err;
        // The profile was read: a page's callback that throws must not be taken for a failed
        // read (which would call it a second time).
        try {
          Call(callback);
        } catch (const std::exception& e) {
          engine::Log::Error("GetUserProfile: the caller's callback failed: ", e.what());
        }
        return "";
      },
      [callback, fail](int64_t code) {
        engine::Log::Warning("GetUserProfile failed, the profile held stays: code ", code);
        if (fail)
          fail(code);
        else
          Call(callback);
      });
}

void ProfileApi::SendAutoUpload(Util::NoneParamFunction success, Util::LongParamFunction fail) {
  const auto& profile = Store().selfUserProfile;
  if (!profile) {
    // Without the current switch there is nothing to flip: sending a guess could change the
    // rider's setting the wrong way.
    engine::Log::Warning("SendAutoUpload: no riding profile held yet; nothing sent");
    if (fail) engine::MainLoop::Post([fail] { fail(-1); });
    return;
  }
  ApiCall::ShowOverlay();
  ApiCall::Post(
      std::string(RequestUrl::updateProfileUrl), json{{"auto_upload", !profile->autoUpload}},
      [success](const json&) -> std::string {
        engine::Log::Info("SendAutoUpload done");
        ApiCall::HideOverlay();
        Call(success);
        return "";
      },
      Logged("SendAutoUpload failed: code ", std::move(fail), true));
}

void ProfileApi::SyncMerachDeviceFirstRecord(std::string key, Util::NoneParamFunction success,
                                             Util::LongParamFunction fail) {
  ApiCall::Post(
      std::string(RequestUrl::uploadMerachUrl), json{{"key", key}},
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      Logged("SyncMerachDeviceFirstRecord failed: code ", std::move(fail)));
}

void ProfileApi::ReqUplaodToStravaResult(std::string key, Util::NoneParamFunction success,
                                         Util::LongParamFunction fail) {
  std::string path(IsRower() ? RequestUrl::uploadRowFitUrl : RequestUrl::uploadFitUrl);
  ApiCall::Post(
      path, json{{"key", key}},
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      Logged("ReqUplaodToStravaResult failed: code ", std::move(fail)));
}

void ProfileApi::ReqUplaodToStravaResult(std::string key, Util::IntParamFunction success,
                                         Util::LongParamFunction fail, Util::LongParamFunction noResp) {
  std::string path(IsRower() ? RequestUrl::uploadRowFitUrl : RequestUrl::uploadFitUrl);
  path += "?key=" + RequestUrl::EscapeQueryValue(key);
  ApiCall::GetSplit(
      path,
      [success](const json& data) -> std::string {
        api::FieldReader r(data, "strava upload state");
        int64_t state = r.Int("uploadStatus");
        if (!r.ok()) return r.error();
        if (success) success(static_cast<int>(state));
        return "";
      },
      Logged("ReqUplaodToStravaResult state failed: code ", std::move(fail)),
      Logged("ReqUplaodToStravaResult state refused: code ", std::move(noResp)));
}

// --- free-ride routes and activity-file routes -------------------------------------------------

void ProfileApi::ReqFreeRideLineInfos(Util::NoneParamFunction success, Util::LongParamFunction fail) {
  ApiCall::ShowOverlay();
  ApiCall::Get(
      std::string(RequestUrl::getFreerideInfoUrl),
      [success](const json& data) -> std::string {
        ApiCall::HideOverlay();
        std::vector<api::FreeRideItem> items;
        if (auto err = api::ParseFreeRideItemList(data, items); !err.empty()) return err;
        Store().freeRideItems = std::move(items);
        Call(success);
        return "";
      },
      Logged("ReqFreeRideLineInfos Error ", std::move(fail), true));
}

void ProfileApi::ReqCurFreeRideLineInfoByLid(std::string lid, Util::JsonDataParamFunction success,
                                             Util::LongParamFunction fail) {
  ApiCall::ShowOverlay();
  ApiCall::Get(
      std::string(RequestUrl::lineDetailUrl) + RequestUrl::EscapePathText(lid),
      [success](const json& data) -> std::string {
        ApiCall::HideOverlay();
        if (success) success(data);
        return "";
      },
      Logged("ReqCurFreeRideLineInfoByLid failed: code ", std::move(fail), true));
}

void ProfileApi::ReqFitRouteInfos(int page, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  ApiCall::Get(
      std::string(RequestUrl::getFitRouteUrl) + "?p=" + std::to_string(page),
      [succ](const json& data) -> std::string {
        engine::Log::Info("ReqFitRouteInfos ", data.dump());
        api::FitRoutePage routes;
        if (auto err = api::ParseFitRoutePage(data, routes); !err.empty()) return err;
        Store().fitRoutes = std::move(routes);
        Call(succ);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("ReqFitRouteInfos Error ", code);
        Call(fail);
      });
}

// --- ride history -----------------------------------------------------------------------------

void ProfileApi::ReqMyActivityList(Util::JsonDataParamFunction success, Util::LongParamFunction fail) {
  ApiCall::Get(
      std::string(RequestUrl::getRecordListUrl) + std::to_string(Store().pageIndex),
      [success](const json& data) -> std::string {
        if (success) success(data);
        return "";
      },
      Logged("ReqMyActivityList failed: code ", std::move(fail)));
}

void ProfileApi::GetRecordList(Util::NoneParamFunction success, Util::LongParamFunction fail) {
  ApiCall::Get(
      std::string(RequestUrl::getRecordListUrl) + "1",
      [success](const json& data) -> std::string {
        if (auto err = ParseUploadInfoList(data, false); !err.empty()) return err;
        Call(success);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("code : ", code, "请求错误");
        if (fail) fail(code);
      });
}

void ProfileApi::GetRecordDetail(std::string key, Util::NoneParamFunction success, Util::LongParamFunction fail) {
  ApiCall::ShowOverlay();
  ApiCall::Get(
      RequestUrl::Format(RequestUrl::getRecordDetail, RequestUrl::EscapePathText(key)),
      [key, success](const json& data) -> std::string {
        ApiCall::HideOverlay();
        if (auto err = AddRecordDetail(key, data); !err.empty()) return err;
        Call(success);
        return "";
      },
      Logged("GetRecordDetail failed: code ", std::move(fail), true));
}

// --- survey -----------------------------------------------------------------------------------

void ProfileApi::SendCSRInfoToServer(const api::ResearchDetail& info, Util::NoneParamFunction success,
                                     Util::LongParamFunction fail) {
  ApiCall::Post(
      std::string(RequestUrl::uploadCSRFileUrl), api::SurveyAnswerBody(info),
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      Logged("SendCSRInfoToServer failed: code ", std::move(fail)));
}

void ProfileApi::GetCSRInfo() {
  ApiCall::Get(
      std::string(RequestUrl::getCSRInfoUrl),
      [](const json& data) -> std::string {
        api::SurveyInfo survey;
        if (auto err = api::ParseSurveyInfo(data, survey); !err.empty()) {
          Store().survey.showCSR = false;  // the texts held stay
          return err;
        }
        Store().survey = std::move(survey);
        return "";
      },
      [](int64_t code) { engine::Log::Warning("GetCSRInfo  code : ", code, "请求错误"); });
}

// --- diagnostics console ----------------------------------------------------------------------

void ProfileApi::SetLogPanel() {
  if (LogPanelRoutine().IsRunning()) return;
  LogPanelRoutine() = engine::StartDetached(AskLogPanel());
}

}  // namespace quorin
