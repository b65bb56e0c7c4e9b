/*
 * Records riders' states during a race ride and plays them back for the highlight video.
 * InstallRaceReplay puts a RaceReplay component on the ride object and points the driver's hooks
 * at its store, so own and peer states flow in as they are published or received. Once the display
 * has its GameRecording, Update hands it a ReplayRaceShow, through which the recording starts and
 * stops playback. While feeding is on, Update calls SendDue every frame, and the store's place and
 * send hooks act on the driver's bikes. The show reaches the ride and the overlay through weak
 * handles.
 */
#include "app/AppRaceReplay.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/render/Camera.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/MatchVideoManager.h"
#include "events/raceday/MatchVideoUI.h"
#include "events/store/EventManager.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/session/NetworkController.h"
#include "results/share/GameRecording.h"
#include "results/share/SceneRaceShow.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "rooms/RoomManager.h"
#include "series/SeriesManager.h"
#include "shell/GameController.h"

namespace quorin::app {
namespace {

// The race's length with its extra start distance, from the event or the room.
float RaceLength(MatchType mode) {
  // A Match takes its length from the selected event, any other mode from the room. A distance of
  // 20000 with an overDistance of 150 gives 20150; a missing store or match info gives 0.
  if (mode == MatchType::Match) {
    EventManager* em = EventManager::Instance();
    if (em && em->selectedInfo && em->selectedInfo->matchInfo)
      return em->selectedInfo->matchInfo->distance + em->selectedInfo->matchInfo->overDistance;
    return 0;
  }
  RoomManager* rooms = RoomManager::Instance();
  if (rooms && rooms->detailInfo.matchInfo)
    return rooms->detailInfo.matchInfo->distance + rooms->detailInfo.matchInfo->overDistance;
  return 0;
}

// Declared early because RaceReplay::Update calls it, while its body needs ReplayRaceShow, which
// is defined after RaceReplay.
void JoinShow(GameRecording* rec, std::weak_ptr<engine::GameObject> replay);

// Holds the ride's replay store; lives with the ride object.
struct RaceReplay : engine::Component {
  static inline RaceReplay* current = nullptr;
  MatchVideoManager video;
  BikeManager* driver = nullptr;
  GameUIControl* display = nullptr;
  // StartPlay sets feeding from the store's isMatchVideo and StopFeed clears it; showJoined is
  // never lowered, so the show and its overlay are built once per component.
  bool feeding = false, showJoined = false;
  void Awake() override { current = this; }
  void OnDestroy() override {
    // Cleared only if it still points here, so a newer ride's component that woke before this one
    // was destroyed stays current.
    if (current == this) current = nullptr;
  }
  void Update() override {
    // The display makes its highlight video when it starts: joined at the first frame after.
    if (!showJoined && display && display->gameRecording) {
      showJoined = true;
      JoinShow(display->gameRecording, gameObject()->Handle());
    }
    if (feeding) video.SendDue();
  }
};

// The highlight video's race neighbours with the ride's replay store behind them.
class ReplayRaceShow : public SceneRaceShow {
 public:
  ReplayRaceShow(engine::GameObject* host, std::weak_ptr<engine::GameObject> replay)
      : SceneRaceShow(host), replay_(std::move(replay)) {}
  bool HaveSelfData() override {
    RaceReplay* r = Replay();
    return r && r->video.GetHaveSelfData();
  }
  double RemainDistance() override {
    RaceReplay* r = Replay();
    if (!r || !r->driver) return 0;
    // The lookup uses find, so asking for a rider without states adds no empty entry.
    auto it = r->video.matchVideoDic.find(r->video.selfId);
    if (it == r->video.matchVideoDic.end() || it->second.empty()) return 0;
    // Counts from the last stored own state: with a length of 20150 and a total of 20090.5 the
    // rest is 59.5. A rider past the end gets 0, not a negative distance.
    return std::max(0.0, static_cast<double>(RaceLength(r->driver->matchType)) - it->second.back().totaldistance());
  }
  void PreStartPlay() override {
    if (RaceReplay* r = Replay()) r->video.PreStartPlay();
  }
  void StartPlay() override {
    if (RaceReplay* r = Replay()) {
      r->video.StartPlay();
      // Read after the store's StartPlay, so it takes the value that call leaves; if it is false,
      // Update sends nothing.
      r->feeding = r->video.isMatchVideo;
    }
  }
  void StopFeed() override {
    // Only stops the sending from Update. The store's isMatchVideo is left alone, and the driver's
    // replaying hook keeps answering from it.
    if (RaceReplay* r = Replay()) r->feeding = false;
  }
  bool IsMatchVideo() override {
    RaceReplay* r = Replay();
    return r && r->video.isMatchVideo;
  }
  // The replay overlay: its cover, its intro and its camera, which is the show's UI camera.
  void PrepareOverlay() override {
    MatchVideoUI* o = Overlay();
    if (!o) return;
    o->SetContentCover();
    // An overlay without a camera still has its cover filled; only the camera step is skipped.
    if (o->renderCamera) {
      o->renderCamera->SetEnabled(true);
      o->SetRenderCamera(o->renderCamera);
    }
  }
  void ShowOverlay(bool visible) override {
    SceneRaceShow::ShowOverlay(visible);
    if (MatchVideoUI* o = Overlay()) o->gameObject()->SetActive(visible);
  }
  void ShowCover(bool visible) override {
    SceneRaceShow::ShowCover(visible);
    if (MatchVideoUI* o = Overlay()) visible ? o->ShowCover() : o->HideCover();
  }
  void ShowIntro(bool visible) override {
    SceneRaceShow::ShowIntro(visible);
    MatchVideoUI* o = Overlay();
    if (!o) return;
    if (visible) {
      o->ShowAnimUI();
      o->PlayAnim({});
    } else {
      o->HideAnim();
    }
  }
  // Keeps a handle instead of the pointer, so Overlay() gives nullptr once the object has expired;
  // passing nullptr clears the link.
  void SetOverlay(MatchVideoUI* overlay) { overlay_ = overlay ? overlay->gameObject()->Handle() : std::weak_ptr<engine::GameObject>(); }

 private:
  MatchVideoUI* Overlay() const {
    auto go = overlay_.lock();
    return go ? go->GetComponent<MatchVideoUI>() : nullptr;
  }
  std::weak_ptr<engine::GameObject> overlay_;
  // Resolved anew at each call. Once the ride object has expired this is nullptr, and the
  // overrides answer false or 0 or do nothing.
  RaceReplay* Replay() const {
    auto go = replay_.lock();
    return go ? go->GetComponent<RaceReplay>() : nullptr;
  }
  std::weak_ptr<engine::GameObject> replay_;
};

// The show comes first because its UI camera is needed to build the overlay; without one, Build
// gets nullptr. The show is moved into the recording last, as the local pointer is empty
// afterwards.
void JoinShow(GameRecording* rec, std::weak_ptr<engine::GameObject> replay) {
  auto show = std::make_unique<ReplayRaceShow>(rec->gameObject(), std::move(replay));
  // The overlay sits in the display; it draws through the show's UI camera.
  engine::render::Camera* cam = show->UiCamera();
  show->SetOverlay(MatchVideoUI::Build(rec->gameObject(), cam ? cam->gameObject() : nullptr));
  rec->show = std::move(show);
}

// What the overlay's cover reads of the room and series stores.
void InstallOverlayHooks() {
  // These hooks are shared by all rides and set again by each race ride. They capture nothing and
  // look the stores up when called, so they don't depend on a ride staying alive; a missing store
  // reads as 0, an empty name or false.
  auto& h = MatchVideoUI::hooks;
  h.roomParticipants = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms ? static_cast<int>(rooms->participantInfoDic.size()) : 0;
  };
  h.roomName = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms ? rooms->detailInfo.name : std::string();
  };
  h.roomEventId = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms ? rooms->detailInfo.eid : int64_t{0};
  };
  h.seriesName = [] {
    SeriesManager* series = SeriesManager::Instance();
    return series && series->selectedEntranceEventInfo ? series->selectedEntranceEventInfo->name : std::string();
  };
  h.legName = [] {
    SeriesManager* series = SeriesManager::Instance();
    return series && series->selectedSeriesEventInfo ? series->selectedSeriesEventInfo->name : std::string();
  };
  h.spinning = [] {
    BLEBridge* hub = BLEBridge::manager;
    return hub && hub->connectMode() == ConnectMode::SpinningBike;
  };
}

// Puts `bike` on the road and at the place of `first`, keeping its ridden distance.
void Place(MBike* bike, const proto::MsgRidingState& first, bool clearBuffers) {
  // The bike may be null, since the place hook passes on whatever GetPlayerById returns.
  if (!bike || !bike->bikeController) return;
  const auto [road, direction] = proto::GetCurRoadInfo(first);
  FixRouteControl* ctl = bike->bikeController;
  // The recorded distance is cut to a whole number, 1234.7 becoming 1234. Distance and direction
  // are both set before ResetPosition, so they are in place when it runs.
  ctl->startDistance = std::floor(static_cast<float>(proto::GetDistance(first)));
  ctl->direction = direction != 0;
  ctl->ResetPosition(true, static_cast<int>(road), false);
  if (clearBuffers) bike->ClearStatus();
}

}  // namespace

// The pointer leads into the component, so callers must not keep it beyond the ride object.
MatchVideoManager* CurrentRaceReplay() { return RaceReplay::current ? &RaceReplay::current->video : nullptr; }

void InstallRaceReplay(RideComposition& ride) {
  BikeManager* driver = ride.driver;
  // This test has to match the modes in recordingMode below; other rides get no component and no
  // driver hooks.
  if (!driver || (driver->matchType != MatchType::Match && driver->matchType != MatchType::DateRidingMatch)) return;
  InstallOverlayHooks();
  auto* replay = ride.gameObject()->AddComponent<RaceReplay>();
  replay->driver = driver;
  MatchVideoManager& v = replay->video;
  // RemainDistance looks the rider's own states up under this id.
  v.selfId = driver->user.id;
  // The hooks that capture the driver hold a plain pointer, so the driver must outlive their last
  // call.
  v.hooks.recordingMode = [driver] {
    return driver->matchType == MatchType::Match || driver->matchType == MatchType::DateRidingMatch;
  };
  v.hooks.matchComplete = [] {
    ActivityCtrlMan* a = ActivityCtrlMan::Instance();
    return a && a->CheckMatchComplete();
  };
  v.hooks.serverNow = [] {
    auto* net = NetworkController::manager;
    return net ? net->GetServerTime() : 0;
  };
  v.hooks.place = [driver](uint32_t uid, const proto::MsgRidingState& first, bool clearBuffers) {
    Place(driver->GetPlayerById(uid), first, clearBuffers);
  };
  v.hooks.send = [driver](uint32_t uid, const proto::MsgRidingState& state) {
    // Other riders' states go to the driver. The own bike is written directly, with the state and
    // power set before UpdateAnimation so that it runs with the new values.
    if (uid != driver->user.id) return driver->AdjustPeerPlayer(state);
    MBike* own = driver->primaryBike;
    if (!own) return;
    own->PushBikeStatus(state);
    own->power = static_cast<float>(state.power());
    own->UpdateAnimation();
  };
  MatchVideoManager* store = &v;
  // Own and peer states enter by the same call, each under the id it carries. The four driver
  // hooks point into the replay component and may run only while it exists.
  driver->hooks.ownStatePublished = [store](const proto::MsgRidingState& s) { store->AddMsgRidingState(s.id(), s); };
  driver->hooks.peerStateReceived = [store](const proto::MsgRidingState& s) { store->AddMsgRidingState(s.id(), s); };
  driver->hooks.peerRemoved = [store](uint32_t id) { store->RemovePlayer(id); };
  driver->hooks.replaying = [store] { return store->isMatchVideo; };
  // The highlight video of the finish drives the playback.
  replay->display = ride.display;
}

}  // namespace quorin::app
