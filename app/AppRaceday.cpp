#include "app/AppRaceday.h"

#include "app/AppRaceReplay.h"

#include "app/AppRide.h"
#include "app/PodiumStage.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/media/VideoLibrary.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "events/launcher/EventJumpMan.h"
#include "events/launcher/JoinEventUI.h"
#include "events/launcher/MatchRemindUI.h"
#include "rooms/RoomManager.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/EventPreUI.h"
#include "events/raceday/MatchCameraMgr.h"
#include "events/raceday/MatchCompleteRankManager.h"
#include "events/raceday/MatchRankResult.h"
#include "events/raceday/SelfMatchResultView.h"
#include "events/store/EventManager.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionRide.h"
#include "records/upload/RideResultText.h"
#include "records/upload/RideUploads.h"
#include "rewards/sponsor/AdSpceTip.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/voice/BulletScreenUI.h"
#include "ride/hud/voice/ChatUI.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "home/HomepageUI.h"
#include "home/SoonStartUI.h"
#include "shell/UIManager.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/RideChecks.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/Showroom.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "services/QuickJumpManager.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quorin::app {
namespace {

constexpr double kCardAfterPodiumSeconds = 9.3;

bool RaceMode(MatchType m) { return m == MatchType::Match || m == MatchType::DateRidingMatch; }

// A series race's start: the pre-race panel on the competition's display (its window stays
// hidden: a series leg has no start time of its own) hears the race control's start message,
// plays the start video and counts 3-2-1-GO onto the release 10 s after the message.
class CompetitionStartLink : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  EventPreUI* pre = nullptr;
  void Update() override {
    GameUIControl* ui = ride ? ride->display : nullptr;
    if (pre || !ui || !ui->isInit) return;
    pre = EventPreUI::Build(ui->freeRideGameUI ? ui->freeRideGameUI : ui->gameObject());
    pre->countDown = ride->countDown;
    Rest();
  }
};

// Race day on one race ride: built once the display has made the race display.
class RaceDayLink : public engine::Component {
 public:
  static RaceDayLink* current;
  RideComposition* ride = nullptr;
  bool built = false;
  EventPreUI* pre = nullptr;
  SelfMatchResultView* own = nullptr;
  MatchCameraMgr* camera = nullptr;
  engine::GameObject* podium = nullptr;  // the podium scene of the race
  PodiumPlayer* figure = nullptr;        // the rider on the podium
  PodiumStage* stage = nullptr;          // the podium's steps, riders and camera
  std::array<std::string, 2> skinColours;  // the figures' skin materials ("_Color")

  void Awake() override { current = this; }
  void Start() override {
    auto* gc = GameController::manager;
    if (!gc) return;
    finishToken_ = gc->tinyMsgHub.Subscribe<MatchAchievementMsg>([](const MatchAchievementMsg& m) {
      if (m.mode != MatchType::Match && m.mode != MatchType::DateRidingMatch) return;
      if (auto* podium = MatchCompleteRankManager::Instance()) podium->ReceiveMatchAchievement(m.result);
    });
    closeToken_ = gc->tinyMsgHub.Subscribe<ClosePodiumView>([this](const ClosePodiumView&) {
      if (podium) podium->SetActive(false);
      ShowSponsorBanner(true);
      if (auto* ui = GameUIControl::instance) ui->SetOtherUIVisable(true);
    });
  }
  void Update() override { Build(); }
  void OnDestroy() override {
    if (current == this) current = nullptr;
    if (auto* gc = GameController::manager) {
      gc->tinyMsgHub.Unsubscribe(finishToken_);
      gc->tinyMsgHub.Unsubscribe(closeToken_);
    }
    // The podium of this ride goes with its scene.
    if (auto* p = MatchCompleteRankManager::Instance()) p->ResetData();
  }

  void Build() {
    if (built || !ride || !ride->driver) return;
    const MatchType m = ride->driver->matchType;
    GameUIControl* ui = ride->display;
    if (!ui || !ui->isInit) return;
    engine::GameObject* display = m == MatchType::Match ? ui->eventMatchUI : ui->dateRidingUI;
    if (!display) return;
    built = true;
    pre = EventPreUI::Build(display);
    pre->countDown = ride->countDown;
    own = SelfMatchResultView::Build(display);
    camera = MatchCameraMgr::Build(ride->gameObject());
    if (ride->driver->cameraGroup) camera->switcher = ride->driver->cameraGroup->iCSwitch;
    auto p = engine::GameObject::Create("Podium", ride->gameObject());
    podium = p.get();
    podium->SetActive(false);
    BuildPodiumFigures();
    stage = podium->AddComponent<PodiumStage>();
    stage->display = display;
    stage->over = [this]() -> std::vector<engine::GameObject*> {
      std::vector<engine::GameObject*> out{own ? own->gameObject() : nullptr};
      if (MatchRankResult* ranks = MatchRankResult::instance) out.push_back(ranks->gameObject());
      return out;
    };
    // The ceremony stands alone: the ride's map, its chat and the rank list's open buttons (the
    // own card has its own ranking button) wait under it.
    stage->covers = [this]() -> std::vector<engine::GameObject*> {
      std::vector<engine::GameObject*> out;
      GameUIControl* display = ride ? ride->display : nullptr;
      if (display) {
        out.push_back(display->gameMapUI);
        if (auto* chat = display->gameObject()->GetComponentInChildren<ChatUI>()) out.push_back(chat->gameObject());
        if (auto* bullets = display->gameObject()->GetComponentInChildren<BulletScreenUI>()) out.push_back(bullets->gameObject());
      }
      if (MatchRankResult* ranks = MatchRankResult::instance)
        for (engine::ui::Button* b : {ranks->openResultDetailBtn, ranks->openResultBtnMini})
          if (b) out.push_back(b->gameObject());
      return out;
    };
    // The marker that follows the own bike.
    engine::GameObject::Create("PlayerIcon", ride->gameObject())->AddComponent<PlayerIconController>()->driver =
        ride->driver;
  }

  // The podium's rider: one model per sex value (the shown one the signed-in rider's), each
  // with its own step speed, and the skin materials the rider's colour tints.
  void BuildPodiumFigures() {
    figure = podium->AddComponent<PodiumPlayer>();
    for (int sex : {0, 1}) {
      auto model = engine::GameObject::Create(sex == 1 ? "MaleRider" : "FemaleRider", podium);
      figure->normalBikeWhole.push_back(MBikeStyle::Attach(model.get(), nullptr, sex));
      model->AddComponent<AnimatorSpeedTumble>();
    }
    figure->femaleMaterial = {&skinColours[0]};
    figure->maleMaterial = {&skinColours[1]};
  }

  // The race's sponsor banner (the display's), shown again when the podium closes.
  void ShowSponsorBanner(bool visible) {
    if (!ride || !ride->display) return;
    if (auto* tip = ride->display->gameObject()->GetComponentInChildren<AdSpceTip>(true)) tip->ShowTopImage(visible);
  }

  // The podium scene in front of the race; the own card 9.3 s later.
  void ShowPodium(std::function<void()> shown) {
    if (!podium) return;
    podium->SetActive(true);
    // Far above the course, out of the race's world; its camera shows once it stands.
    podium->transform().SetPosition({0, 1000, 0});
    engine::GameObject* podiumCamera = stage ? stage->camera()->gameObject() : nullptr;
    if (podiumCamera) podiumCamera->SetActive(false);
    ShowSponsorBanner(false);  // the podium and its rank list are not covered by the banner
    if (camera) camera->podiumShowed = true;
    if (auto* ui = GameUIControl::instance) ui->SetOtherUIVisable(false);
    StartCoroutine([](RaceDayLink* link) -> engine::Task<void> {
      co_await engine::WaitSeconds(kCardAfterPodiumSeconds);
      if (link->own && link->podium && link->podium->activeSelf()) link->own->ShowMyData();
    }(this));
    if (podiumCamera) podiumCamera->SetActive(true);
    if (shown) shown();
  }

 private:
  SubscriptionToken finishToken_, closeToken_;
};
RaceDayLink* RaceDayLink::current = nullptr;

engine::Task<bool> FetchFinishers() {
  auto* podium = MatchCompleteRankManager::Instance();
  auto* gc = GameController::manager;
  if (!podium || !gc) co_return false;
  const MatchType m = gc->CurMatchType();
  int64_t eid = 0;
  if (m == MatchType::Match) {
    EventManager* em = EventManager::Instance();
    if (!em || !em->selectedInfo) co_return false;
    eid = em->selectedInfo->eid;
  } else if (m == MatchType::Competition) {
    eid = EventApi::raceData.selectedSeriesLegEid;
  }
  if (eid <= 0) co_return false;
  EventApi api;
  if (!co_await api.FetchMatchComplete(static_cast<int>(eid))) co_return false;
  if (auto err = podium->ParseData(EventApi::raceData.matchComplete); !err.empty()) {
    engine::Log::Warning("[Event] the finisher list is unreadable: ", err);
    co_return false;
  }
  if (m == MatchType::Competition) co_return co_await podium->GetFitData();
  co_return true;
}

// The ride's summary of a race as it stood at the rider's finish: the race's distance and
// climb, the rider's calories, riding time and every power and heart figure there. The result
// page, the own card, the podium and the ride's record report these, not what is ridden on
// after the line (the podium, the way home). Taken once per ride, at the finish.
std::optional<RidingRecord::Inputs> raceFinish;
// The ride's own summary inputs before the race's finish is taken into them.
std::function<RidingRecord::Inputs()> raceSummarySource;

// The race summary the own result card reads, kept at the own finish for this event, from the
// same figures as the ride's record.
void SaveMatchData() {
  auto* bm = BikeManager::manager;
  auto* ctl = ActivityCtrlMan::Instance();
  auto* gc = GameController::manager;
  if (!bm || !ctl || !gc) return;
  auto rec = ctl->Record();
  if (!rec) return;
  RidingRecord::Inputs in = raceSummarySource ? raceSummarySource() : RideUploads::RideSummaryInputs();
  RideResultText::MatchResultData d;
  d.distance = rec->distance + rec->overDistance;
  if (ctl->Mode() == MatchType::Match)
    if (EventManager* em = EventManager::Instance(); em && em->selectedInfo && em->selectedInfo->matchInfo)
      d.climb = em->selectedInfo->matchInfo->elevation;
  RidingStatusData& stats = bm->statsData;
  // The riding time by the display's clock, as the quit would take it.
  in.time = bm->startRidingTime > 0
                ? static_cast<float>(static_cast<double>(bm->ServerNow() - bm->startRidingTime) / 1000.0 +
                                     stats.ctx.lastRacingTime)
                : 0.0f;
  in.totalDistance = d.distance;
  in.elevation = d.climb;
  d.cal = in.cal;
  d.avgPower = in.avgPower;
  d.np = in.NP;
  d.tss = RidingRecord::TrainingMetrics(in.NP, in.time, in.FTP).TSS;
  d.chartIndex = static_cast<int32_t>(stats.Powerlst().size());
  RideResultText::SaveMatchDataToLocal(d, rec->eid);
  raceFinish = std::move(in);
}

// The ride record of a race names its event and carries the race's figures at the finish.
void InstallRaceSummary(RideComposition& ride) {
  raceSummarySource = ride.uploads.man.summaryInputs;
  ride.uploads.man.summaryInputs = [] {
    RidingRecord::Inputs in = raceFinish ? *raceFinish
                              : raceSummarySource ? raceSummarySource()
                                                  : RidingRecord::Inputs{};
    if (in.matchType == MatchType::Match)
      if (EventManager* em = EventManager::Instance(); em && em->selectedInfo) {
        in.isCountry = em->selectedInfo->is_country;
        in.modeMembers["eid"] = em->selectedInfo->eid;
        in.modeMembers["name"] = em->selectedInfo->name;
      }
    return in;
  };
}

// The reminder of the display's ride: forgotten when the display goes.
class ReminderLink : public engine::Component {
 public:
  void OnDestroy() override {
    if (EventManager* em = EventManager::Instance()) em->remindEventInfo.reset();
  }
};

bool RemindedMode(MatchType m) {
  switch (m) {
    case MatchType::Match:
    case MatchType::TeamWorkout:
    case MatchType::MusicTeam:
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout:
      return false;
    default:
      return true;
  }
}

// The start reminder of every other ride: the loop, the display's check and the join-now panel.
void InstallReminder(RideComposition& ride) {
  if (!ride.display || !ride.driver) return;
  engine::GameObject* displayObject = ride.display->gameObject();
  JoinEventUI::Build(displayObject);
  MatchRemindUI::Build(displayObject);  // the reminder pop-up, shown when given a reminder
  displayObject->AddComponent<ReminderLink>();
  EventManager* em = EventManager::Instance();
  const MatchType m = ride.driver->matchType;
  const bool guide = Util::QuitHooks().inGuide && Util::QuitHooks().inGuide();
  if (em && RemindedMode(m) && !guide) engine::StartRoutine(em->CheckRemindEvent(), displayObject->Handle());
  auto* checks = displayObject->GetComponent<RideChecks>();
  if (!checks) return;
  checks->hooks.takeReminder = []() -> std::optional<int> {
    EventManager* store = EventManager::Instance();
    if (!store || !store->eventNeedRemind) return std::nullopt;
    store->eventNeedRemind = false;
    // A later pass may have cleared the reminder since the flag went up.
    if (!store->remindEventInfo || store->remindEventInfo->RemindEventID() <= 0) return std::nullopt;
    return store->remindEventInfo->RemindEventID();
  };
  checks->hooks.riddenEventId = [m]() -> std::optional<int> {
    if (RemindedMode(m)) return std::nullopt;
    // A room ride's event is the room's; the others ride the selected event.
    if (m == MatchType::DateRidingMatch || m == MatchType::DateRidingWorkout) {
      RoomManager* rooms = RoomManager::Instance();
      if (!rooms) return std::nullopt;
      return static_cast<int>(rooms->detailInfo.eid);
    }
    EventManager* store = EventManager::Instance();
    if (!store || !store->selectedInfo) return std::nullopt;
    return store->selectedInfo->eid;
  };
  checks->hooks.rower = [] {
    return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower;
  };
  checks->hooks.showReminder = [](int eid) {
    EventManager* store = EventManager::Instance();
    if (!JoinEventUI::instance || !store || !store->remindEventInfo ||
        store->remindEventInfo->RemindEventID() != eid)
      return;
    JoinEventUI::instance->SetContent(*store->remindEventInfo);
  };
}

// The start video is the app's asset "movie_032": the player decodes files, so its bytes are
// kept beside the asset cache (written again when they change) and the address names that file.
engine::Task<void> LoadStartVideo() {
  auto op = engine::Assets::LoadAssetAsync(EventPreUI::VideoClipPath);
  co_await op;
  std::shared_ptr<engine::Asset> asset = op.Succeeded() ? op.Result() : nullptr;
  if (!asset) {
    engine::Log::Warning("[RaceDay] the start video asset is missing: ", op.Error());
    if (op.IsValid()) engine::Assets::Release(op);
    co_return;
  }
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(engine::Assets::CacheFolder()) / "video";
  const fs::path file = folder / (std::string(EventPreUI::VideoClipPath) + ".mp4");
  const std::string bytes = asset->Text();
  engine::Assets::Release(op);
  std::error_code ec;
  if (!fs::exists(file, ec) || fs::file_size(file, ec) != bytes.size()) {
    fs::create_directories(folder, ec);
    const fs::path part = file.string() + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      engine::Log::Warning("[RaceDay] the start video could not be written to ", part.string());
      fs::remove(part, ec);
      co_return;
    }
    fs::rename(part, file, ec);
    if (ec) {
      engine::Log::Warning("[RaceDay] the start video could not be kept: ", ec.message());
      co_return;
    }
  }
  engine::VideoMedia clip;
  clip.prepareSeconds = 0;
  clip.source = file.string();
  engine::VideoLibrary::Register(EventPreUI::VideoClipPath, clip);
}

void OnRideBuilt(RideComposition& ride) {
  InstallReminder(ride);
  InstallRaceReplay(ride);
  raceFinish.reset();
  raceSummarySource = nullptr;
  if (ride.driver && ride.driver->matchType == MatchType::Competition) {
    ride.gameObject()->AddComponent<CompetitionStartLink>()->ride = &ride;
    engine::StartRoutine(LoadStartVideo(), ride.gameObject()->Handle());
    return;
  }
  if (!ride.driver || !RaceMode(ride.driver->matchType)) return;
  InstallRaceSummary(ride);
  ride.gameObject()->AddComponent<RaceDayLink>()->ride = &ride;
  engine::StartRoutine(LoadStartVideo(), ride.gameObject()->Handle());
}

}  // namespace

void InstallRaceDay() {
  ManagerSlots::Install(MatchCompleteRankManager::kSlot, "matchCompleteManager",
                        [] { return std::make_unique<MatchCompleteRankManager>(); });

  EventPreUI::hooks.onlineUsers = []() -> std::optional<int> {
    auto* bm = BikeManager::manager;
    if (!bm || !bm->nearByDatas || !bm->nearByDatas->has_onlineusersnum()) return std::nullopt;
    return static_cast<int>(bm->nearByDatas->onlineusersnum());
  };

  // Spectators see the countdown but no start sequence, and no own result.
  auto watching = [] {
    return ActivityCtrlMan::hooks.inObserverMode && ActivityCtrlMan::hooks.inObserverMode();
  };
  EventPreUI::hooks.inObserverMode = watching;
  SelfMatchResultView::hooks.inObserverMode = watching;
  // A room race's figures and its riders come from the room store.
  EventPreUI::hooks.room = []() -> std::optional<PreRaceInfo> {
    RoomManager* rooms = RoomManager::Instance();
    if (!rooms) return std::nullopt;
    const api::RoomDetailInfo& d = rooms->detailInfo;
    PreRaceInfo r;
    r.name = d.name;
    r.start_at = d.start_at;
    r.enroll_num = d.enroll_num;
    if (d.matchInfo) {
      r.durationS = d.matchInfo->leastTime;
      r.distance = d.matchInfo->distance;
      r.elevation = d.matchInfo->elevation;
    }
    return r;
  };
  EventPreUI::hooks.roomParticipants = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms ? static_cast<int>(rooms->participantInfoDic.size()) : 0;
  };

  MatchCompleteRankManager::hooks.fetchCurve =
      [](uint32_t uid, std::string key) -> engine::Task<std::optional<nlohmann::json>> {
    EventApi api;
    if (!co_await api.FetchCompetitionFit(uid, key)) co_return std::nullopt;
    co_return EventApi::raceData.competitionFit[uid];
  };
  MatchFinishers::fetch = FetchFinishers;
  if (!ActivityCtrlMan::hooks.saveMatchDataToLocal) ActivityCtrlMan::hooks.saveMatchDataToLocal = SaveMatchData;
  MatchFinishers::rebuildNearBy = [](const std::vector<proto::MsgUserPositionMessage>* leaders) {
    if (auto* podium = MatchCompleteRankManager::Instance()) podium->UpdateRankDataByNearPosition(leaders);
  };
  auto& f = MatchFinishers::Get();
  f.hasFitData = [](uint32_t uid) {
    auto* p = MatchCompleteRankManager::Instance();
    return p && p->fitDataManager.IsHaveFitDataByUid(uid);
  };
  f.isOverEnd = [](uint32_t uid, float s) {
    auto* p = MatchCompleteRankManager::Instance();
    return p && p->fitDataManager.IsOverEnd(uid, s);
  };
  f.timeDifference = [](int s, float d, uint32_t uid) {
    auto* p = MatchCompleteRankManager::Instance();
    return p ? p->fitDataManager.GetTimeDifference(s, d, uid) : -1.0f;
  };
  f.distanceDifference = [](int s, float d, uint32_t uid) {
    auto* p = MatchCompleteRankManager::Instance();
    return p ? p->fitDataManager.GetDistanceDifference(static_cast<float>(s), d, uid) : -1.0f;
  };

  SelfMatchResultView::hooks.showPodium = [] {
    if (MatchCameraMgr::Instance) MatchCameraMgr::Instance->DelayShowPodium();
  };
  SelfMatchResultView::hooks.podiumActive = [] {
    return RaceDayLink::current && RaceDayLink::current->podium &&
           RaceDayLink::current->podium->activeSelf();
  };
  MatchCameraMgr::hooks.showPodium = [](std::function<void()> shown) {
    if (RaceDayLink::current) RaceDayLink::current->ShowPodium(std::move(shown));
  };
  MatchCameraMgr::hooks.isMatchVideo = [] {
    auto* bm = BikeManager::manager;
    return bm && bm->IsMatchVideo();
  };

  // Links to an event (jump types 2 and 3) decide where the rider goes.
  HandleEventJumpMan::handle = [](int eid) { EventJumpMan::HandleEvent(eid); };
  EventJumpMan::hooks.checkDevices = [](MatchType mode, std::function<void()> ready) {
    CheckDeviceBeforeEnter::Ensure()->CheckTipConnectTargetDevice(mode, std::move(ready));
  };
  EventJumpMan::hooks.parseRoute = [](const std::vector<uint8_t>& bytes) {
    return EventApi::eventHooks.parseRouteData ? EventApi::eventHooks.parseRouteData(bytes) : std::string();
  };

  // The home page's soon-start rows open their event's page once the detail has been read.
  SoonStartUI::hooks.resetDeviceCheck = [] { CheckDeviceBeforeEnter::Ensure()->ResetData(); };
  SoonStartUI::hooks.rower = [] {
    return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower;
  };
  SoonStartUI::hooks.openEvent = [](int64_t type, int eid) {
    EventManager* em = EventManager::Instance();
    auto* net = NetworkController::manager;
    if (!em || !net) return;
    if (type == 0) {
      const EventInfo* stored = em->GetEventInfoById(eid);
      if (stored) {
        em->selectedInfo = *stored;
      } else {
        em->selectedInfo.reset();
      }
    }
    net->GetEventInfo(
        eid,
        [eid] {
          if (EventManager* store = EventManager::Instance()) store->AdoptRaceData(eid);
          if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
        },
        [] {});
  };

  // A join pending across leaving the ride: the home page runs it once; declining to leave
  // drops it.
  HomepageUI::hooks.runJoinCallback = [] {
    EventManager* em = EventManager::Instance();
    if (!em || !em->joinCallback) return;
    auto cb = std::exchange(em->joinCallback, nullptr);
    cb();
  };
  Util::QuitHooks().raceFinishTime = []() -> std::optional<float> {
    if (!raceFinish || raceFinish->time <= 0) return std::nullopt;
    return raceFinish->time;
  };
  Util::QuitHooks().declined = [] {
    if (EventManager* em = EventManager::Instance()) em->joinCallback = nullptr;
  };

  static bool rideJoined = false;
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
}

}  // namespace quorin::app
