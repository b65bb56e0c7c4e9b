/*
 * Loads free-ride routes, their details and rank pages, and takes the player from a link into a
 * ride. Answers go to a shared manager or to the caller; a success handler returns an error text,
 * empty when the data was read, and a failure handler logs the code before calling back. The link
 * functions chain these steps: load, pick a route or starting point, store the choice in its
 * manager, check devices, enter. The choice must be stored before the entry, because EnterFreeRide
 * and EnterExploreFreeRide take no route argument.
 */
#include "explore/ExploreLaunch.h"

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "explore/ExploreFreeRideMgr.h"
#include "net/api/ApiCall.h"
#include "net/api/ContentApi.h"
#include "net/http/RequestUrl.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"
#include "engine/text/Texts.h"

namespace quorin {

using json = nlohmann::json;
using api::ApiCall;

namespace {
// Skips an empty callback, since calling an empty std::function throws and the links can be called
// without a `done`.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// The device check before a ride of `mode`, then `go`.
void CheckDevices(MatchType mode, std::function<void()> go) {
  // When Ensure gives no check, `go` runs at once, so the ride is entered without one.
  if (auto* check = CheckDeviceBeforeEnter::Ensure())
    check->CheckTipConnectTargetDevice(mode, std::move(go));
  else
    go();
}
}  // namespace

void RequestFreeRideList(std::function<void()> success, std::function<void(int64_t)> fail) {
  ApiCall::Get(
      std::string(RequestUrl::getFreerideInfoUrl),
      [success](const json& data) -> std::string {
        // A parse error returns before `success` runs, so `success` can count on the list having
        // been read.
        if (auto err = FreeRideMan::Instance()->ParseFreeRideItemList(data); !err.empty()) return err;
        Call(success);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[FreeRide] route list failed: ", code);
        Call(fail, code);
      });
}

void RequestFreeRideDetail(const std::string& lid, std::function<void(const json&)> success,
                           std::function<void(int64_t)> fail) {
  ApiCall::Get(
      std::string(RequestUrl::lineDetailUrl) + RequestUrl::EscapePathText(lid),
      [success](const json& data) -> std::string {
        engine::Log::Info(data.dump());
        Call(success, data);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[FreeRide] route detail failed: ", code);
        Call(fail, code);
      });
}

void RequestFreeRideRanks(const std::string& lid, int start, std::function<void()> success,
                          std::function<void(int64_t)> fail) {
  // With lid 7 and start 20 the path ends in "/7?period=all&score=20", and `start != 0` below then
  // marks the answer as a later page.
  std::string path = std::string(RequestUrl::lineRankUrl) + "/" + RequestUrl::EscapePathText(lid) +
                     "?period=all&score=" + std::to_string(start);
  ApiCall::Get(
      path,
      [lid, start, success](const json& data) -> std::string {
        // An unreadable page returns with the overlay still up and leaves hiding it to the failure
        // handler. A good page hides it before `success` runs, so that callback may show its own.
        if (auto err = FreeRideMan::Instance()->ParseRankList(lid, data, start != 0); !err.empty()) return err;
        ApiCall::HideOverlay();
        Call(success);
        return "";
      },
      [fail](int64_t code) {
        engine::Log::Warning("[FreeRide] rank page failed: ", code);
        ApiCall::HideOverlay();
        Call(fail, code);
      });
}

void RequestStageRanks(int eid, bool add, std::function<void()> done) {
  auto* mgr = ExploreFreeRideMgr::Instance();
  // The page number is read from the manager as the path is built, so the caller sets it
  // beforehand. `done` also runs on failure and does not tell the two apart.
  std::string path = RequestUrl::Format(RequestUrl::exploreStageRank, ExploreFreeRideMgr::kMapId, eid,
                                        mgr->exploreStageRankData.page);
  ApiCall::Get(
      path,
      [add, done](const json& data) -> std::string {
        engine::Log::Info("GetRankData=====", data.dump());
        return ExploreFreeRideMgr::Instance()->ParseRankInfo(data, add, done);
      },
      [done](int64_t code) {
        engine::Log::Warning("code : ", code);
        Call(done);
      });
}

void EnterFreeRide(std::function<void(bool)> done) {
  auto* launcher = JoinEventManager::Instance();
  if (!launcher) {
    engine::Log::Warning("[FreeRide] no launcher to enter the ride");
    Call(done, false);
    return;
  }
  launcher->EnterFreeRide([done] { Call(done, true); }, [done] { Call(done, false); });
}

void EnterExploreFreeRide(std::function<void(bool)> done, int recover) {
  auto* launcher = JoinEventManager::Instance();
  if (!launcher) {
    engine::Log::Warning("[Explore] no launcher to enter the ride");
    Call(done, false);
    return;
  }
  launcher->EnterExploreFreeRide([done] { Call(done, true); }, recover, [done] { Call(done, false); });
}

void HandleFreeRideLink(const std::string& lid, std::function<void(bool)> done) {
  auto failed = [done] {
    ApiCall::HideOverlay();
    ApiCall::Toast(Tr("该自由骑行不存在"));
    Call(done, false);
  };
  RequestFreeRideList(
      [lid, done, failed] {
        // The list has to be loaded by now, because the route is looked up in it; an unknown id
        // ends in `failed`.
        FreeRideItemPtr route = FreeRideMan::Instance()->GetInfoByLid(lid);
        if (!route) return failed();
        ApiCall::ShowOverlay();
        RequestFreeRideDetail(
            lid,
            [route, done, failed](const json& data) {
              // The detail is written into the route object found above, and selectedInfo then
              // holds that same object, so the entry sees the detail.
              if (auto err = FreeRideMan::ApplyPageDetail(*route, data, nullptr); !err.empty()) {
                engine::Log::Warning("[FreeRide] the route detail is unreadable: ", err);
                return failed();
              }
              FreeRideMan::Instance()->selectedInfo = route;
              // The device check may call back after the overlay below is hidden, so the callback
              // shows and hides its own around the entry.
              CheckDevices(MatchType::FreeRide, [done] {
                ApiCall::ShowOverlay();
                EnterFreeRide(done);
                ApiCall::HideOverlay();
              });
              ApiCall::HideOverlay();
            },
            [failed](int64_t) { failed(); });
      },
      [failed](int64_t) { failed(); });
}

void HandleExploreLink(std::function<void(bool)> done) {
  ContentApi().GetExploreMapDetail(
      [done] {
        auto* mgr = ExploreFreeRideMgr::Instance();
        auto* d = mgr->Detail();
        const api::ExploreFreeRideStartingPoint* pick = nullptr;
        if (d) {
          ExploreSort::SorderStartPoints(d->startingPoints);
          // Type 2 wins over type 1 wherever it stands: with sorted types 1, 2, 2 the second point
          // is taken. With neither type, or no held map, `pick` stays null and the link fails.
          for (const auto& p : d->startingPoints)
            if (p.type == 2) {
              pick = &p;
              break;
            }
          if (!pick)
            for (const auto& p : d->startingPoints)
              if (p.type == 1) {
                engine::Log::Info("[Explore] starting at ", p.name);
                pick = &p;
                break;
              }
        }
        if (!pick) {
          ApiCall::Toast(Tr("该自由骑行不存在起点"));
          ApiCall::HideOverlay();
          Call(done, false);
          return;
        }
        // `pick` points into the manager's list, so its sid and lid are copied out before the
        // device check, whose callback keeps only `done`.
        mgr->SetCurSid(static_cast<int32_t>(pick->sid));
        if (auto* gc = GameController::manager) gc->predefinedLines = {static_cast<int>(pick->lid)};
        CheckDevices(MatchType::ExploreFreeRide, [done] { EnterExploreFreeRide(done); });
        ApiCall::HideOverlay();
      },
      [done] { Call(done, false); }, std::to_string(ExploreFreeRideMgr::kMapId));
}

}  // namespace quorin
