/*
 * Joins rowing to the app: the free-row and class screens, the finish and history pages, the rower
 * rooms and the resume after a crash. InstallAppRowing fills hooks and templates that other parts
 * own, and the work happens later, when those call back. The class screen takes the free screen's
 * links and adds its own to the ride and to the music page. Room hooks go through
 * RowerRoomManager's instance, found at each call. The resume manifest carries a race's room state
 * to ResumeRowerRoomRace, which writes it back before asking to enter the race again.
 */
#include "app/AppRowing.h"

#include "workouts/launch/JoinEventManager.h"

#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/ScrollAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilUi.h"
#include "shell/I18N.h"
#include "home/RecentDevelopmentsUI.h"
#include "net/session/NetworkController.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultWidgets.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/history/MyActivityUI.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/scene/RidingSetting.h"
#include "rowing/rooms/RowerRoomHallUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/rooms/RowerRoomUI.h"
#include "home/HomepageUI.h"
#include "home/HomepageCtrl.h"
#include "records/QuorinSTManager.h"
#include "rewards/sponsor/AdSpaceManager.h"
#include "rewards/tasks/TaskFinish.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"
#include "services/QuickJumpManager.h"
#include "services/SystemCopyBuffer.h"
#include "rowing/solo/FreeRowerGameUI.h"
#include "rowing/solo/FreeRowerMan.h"
#include "rowing/solo/RowerTrainingUI.h"
#include "rowing/solo/RowingRecords.h"
#include "rowing/solo/RowingUtil.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/music/ScoreManager.h"

namespace quorin::app {
namespace {

// Counts the installs. A finish-page hook keeps the number it was made with and acts only while
// that is still the latest: after a second install the counter is 2, so the hook holding 1 just
// passes the call on.
int& Generation() {
  static int g = 0;
  return g;
}

// Looked up at each click instead of being kept, so a display that has been replaced is never
// used. Null when there is no display or no bar in it.
RidingSetting* SettingsBar() {
  auto* ui = GameUIControl::instance;
  return ui && ui->ridingSetting ? ui->ridingSetting->GetComponentInChildren<RidingSetting>(true) : nullptr;
}

// What both rowing screens take of the in-ride display and the ride.
void LinkFreeScreen(FreeRowerGameUI& s) {
  // The driver and the gate's parent are taken once, as the screen is built, so both must exist by
  // then. The callbacks below look up their objects at each call instead and do nothing when one
  // is missing.
  s.driver = BikeManager::manager;
  RideComposition* ride = RideComposition::current;
  if (ride) s.gateParent = ride->gameObject();
  s.hideRidePanels = [] {
    auto* ui = GameUIControl::instance;
    if (!ui) return;
    if (ui->ridingSetting) ui->ridingSetting->SetActive(false);
    if (RideComposition::current)
      if (auto* nearby = RideComposition::current->gameObject()->FindDeep("NearByUI")) nearby->SetActive(false);
  };
  s.setFocusCamera = [] {
    auto* ui = GameUIControl::instance;
    if (auto* map = ui && ui->gameMapUI ? ui->gameMapUI->GetComponentInChildren<GameMapUI>(true) : nullptr)
      map->SetFocusCamera();
  };
  // The clicks are passed to the bar's own buttons, so whatever listens there runs just as for a
  // direct click, even though hideRidePanels has switched the bar's object off.
  s.clickMenu = [] {
    if (auto* bar = SettingsBar(); bar && bar->menuButton) bar->menuButton->onClick.Invoke();
  };
  s.clickCamera = [] {
    if (auto* bar = SettingsBar(); bar && bar->cameraButton) bar->cameraButton->onClick.Invoke();
  };
  s.lastRacingTime = [] {
    return BikeManager::manager ? static_cast<double>(BikeManager::manager->statsData.ctx.lastRacingTime) : 0.0;
  };
}

// Finds the page by its object name under the ride, so a rename of that object would leave the
// class without music. Null outside a ride or when no such page was added.
MusicTrainingUI* ClassMusicPage() {
  RideComposition* ride = RideComposition::current;
  engine::GameObject* go = ride ? ride->gameObject()->Find("MusicTrainingUI") : nullptr;
  return go ? go->GetComponent<MusicTrainingUI>() : nullptr;
}

// The rowing class screen drives the class itself: the music page the music classes add keeps
// only its player (music, tips, volumes) for it.
void LinkClassScreen(RowerTrainingUI& s) {
  LinkFreeScreen(s);
  // The display makes every mode's screen; only a rowing class's takes over its class.
  auto* gc = GameController::manager;
  // In any other mode the screen keeps just the free screen's links.
  if (!gc || gc->CurMatchType() != MatchType::RowMusicWorkout) return;
  RideComposition* ride = RideComposition::current;
  MusicTrainingUI* music = ClassMusicPage();
  if (music) {
    // Switched off so that the page and this screen do not both drive the class. The links below
    // still call its methods directly.
    music->SetEnabled(false);
    s.countDown = music->countDown;
  }
  // The music page's countdown comes first; the ride's own is used when that gave none.
  if (!s.countDown && ride) s.countDown = ride->countDown;
  // The page belongs to the ride, while the links are held by the screen and may be called after
  // it is gone. The weak handle tells whether the page's object still lives, so the plain pointer
  // is used only while it does. With no page at all the handle starts out expired and page() gives
  // null.
  auto handle = music ? music->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{};
  auto page = [handle, music]() -> MusicTrainingUI* { return handle.expired() ? nullptr : music; };
  auto& l = s.links;
  l.initMusic = [page](bool resumed) {
    TrainingMan* tm = TrainingMan::Instance();
    MusicTrainingUI* p = page();
    if (!p || !tm || !tm->selectedMusicWorkout) return;
    MusicManager* held = MusicManager::Current();
    // The held manager is kept only if it is for the selected workout and its music index is still
    // -1. One that belongs to another class, or has already moved into its music, is replaced so
    // that the class starts afresh.
    if (held->workout() != tm->selectedMusicWorkout || held->currentMusicIndex != -1)
      MusicManager::Replace(std::make_unique<MusicManager>(tm->selectedMusicWorkout));
    // A resumed class enters the music at the step it had reached; a new one starts with the
    // background music.
    if (resumed)
      p->music().EnterMusicAt(tm->StepIndex());
    else
      p->music().InitBackgroundMusic();
  };
  l.playMusic = [page] {
    if (auto* p = page()) p->PlayCurrentMusic();
  };
  l.pauseMusic = [page] {
    if (auto* p = page()) p->music().Pause();
  };
  l.unpauseMusic = [page] {
    if (auto* p = page()) p->music().UnPause();
  };
  l.musicPlaying = [page] {
    auto* p = page();
    return p && p->music().IsPlaying();
  };
  l.enterNextMusic = [page] {
    auto* p = page();
    return p && p->music().EnterNextMusic();
  };
  l.stopMusic = [page] {
    if (auto* p = page()) p->StopMusic();
  };
  l.checkVolume = [page] {
    if (auto* p = page()) p->CheckVolumeChange();
  };
  l.initTip = [page](float t) {
    auto* p = page();
    // Gives -1 when the page is gone.
    return p ? p->music().InitTip(t) : -1;
  };
  l.tipAudioReady = [page] {
    auto* p = page();
    // A missing page counts as ready, so that a class waiting for the tip's audio is not held up
    // by audio that cannot come.
    return !p || p->music().nextTipAudio != nullptr;
  };
  l.playTip = [page] {
    auto* p = page();
    if (!p || !p->music().nextTipAudio) return;
    // The clip is held before moving on, because EnterNextTip goes to the next tip and
    // nextTipAudio may then be another clip or none. The shared pointer also keeps the clip alive
    // while it is handed to the source. Without a tip source the tip is passed over silently and
    // not listed as played.
    std::shared_ptr<engine::AudioClip> clip = p->music().nextTipAudio;
    p->music().EnterNextTip();
    if (p->tipSource) {
      p->tipSource->clip = clip;
      p->tipSource->Play();
      p->tipsPlayed.push_back(clip->name);
    }
  };
  l.scrollText = [](const std::string& text, float seconds) {
    RideComposition* r = RideComposition::current;
    auto* banner = r ? r->gameObject()->GetComponentInChildren<ScrollAlert>(true) : nullptr;
    if (banner) banner->ShowWithText(text, seconds);
  };
  l.sceneReady = [ride] {
    auto* gc = GameController::manager;
    // The captured ride is compared with the current one before anything is read from it: once the
    // ride has ended, the pointer may no longer be good. The order of these tests matters, and the
    // links below that use the ride follow the same rule.
    return gc && gc->sceneLoaded && ride && RideComposition::current == ride && ride->driver && ride->driver->finishInit;
  };
  l.rideEnded = [ride] { return ride && RideComposition::current == ride && ride->uploads.man.activityFinish; };
  l.storeManifest = [ride] {
    if (ride && RideComposition::current == ride) ride->record.man.StoreManiFest();
  };
  l.quitRide = [] { Util::StartToQuitGame(); };
  l.onStarted = [ride] {
    if (ride && RideComposition::current == ride) ride->rideStarted = true;
  };
  l.showIntroduction = [](const std::string& title, const std::string& text) {
    auto* gc = GameController::manager;
    if (gc && gc->maxConfirmAlert)
      gc->maxConfirmAlert->ShowAlert(title, text, {}, {}, Tr("I got it"), "NO", ConfirmAlertType::Single,
                                     20, 190, true);
  };
}

// The finish page's rowing section: the free-rowing result of the ride that just ended.
void ShowRowResult(MatchType t, engine::GameObject* panel) {
  auto* page = panel->GetComponent<FreeRowResultUI>();
  if (!page) page = FreeRowResultUI::Build(panel);
  // The mode is fixed when the hook is set, but the figures are read when the page asks. Class
  // name and score are filled in first because they do not need the driver; without one the rest
  // stay at their defaults.
  page->rideFigures = [t] {
    FreeRowResultUI::RideFigures f;
    f.mode = t;
    BikeManager* bm = BikeManager::manager;
    TrainingMan* tm = TrainingMan::Instance();
    if (tm && tm->selectedMusicWorkout) f.className = tm->selectedMusicWorkout->name;
    if (ScoreManager* s = ScoreManager::Current()) f.totalScore = s->GetTotalScore();
    if (!bm) return f;
    RidingStatusData& d = bm->statsData;
    f.ridingTime = d.ridingTime;
    // The distance comes from the bike while there is one, and from the ride's statistics
    // otherwise.
    f.distance = bm->primaryBike ? bm->primaryBike->AccumulateDistance() : d.AccumulateDistance();
    f.avgSpeed = d.AvgSpeed(false);
    f.strokes = d.GetStrokeCount();
    f.avgPower = d.AvgPower(false);
    f.maxSpeed = d.maxSpeed;
    f.calorie = d.calorie;
    f.avgStrokeRate = d.AvgStrokeRate();
    return f;
  };
  page->InitUI();
}

// Keeps the history page's rowing subscription with the page.
class RowerHistoryLink : public engine::Component {
 public:
  SubscriptionToken token;
  FreeRowResultUI* view = nullptr;
  void OnDestroy() override {
    // The subscribed handler holds a plain pointer to the history page, so it has to be taken off
    // the hub when the page goes; a later message would otherwise reach a destroyed page.
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(token);
    token = {};
  }
};

void JoinHistory() {
  // These hooks are assigned, not chained, so a repeated install does not stack them. It also
  // drops whatever was joined to them before, so other joins have to come after this one.
  MyActivityUI::rowerHooks.built = [](MyActivityUI& page) {
    auto* link = page.gameObject()->AddComponent<RowerHistoryLink>();
    link->view = FreeRowResultUI::Create(page.gameObject());
    link->view->gameObject()->SetName("RowerRecordDetailUI");
    // The stored row's upload bar to outside training platforms, at the page's bottom.
    link->view->shareWith3RdUI =
        ResultWidgets::MakeObject(link->view->gameObject(), "ShareWith3Rd")->AddComponent<GameResultShareWith3rdUI>();
    // The upload bar is attached before InitHandle, and the view is hidden until a record is
    // opened.
    link->view->InitHandle();
    link->view->Hide();
    MyActivityUI* p = &page;
    if (auto* gc = GameController::manager)
      link->token = gc->tinyMsgHub.Subscribe<RowerRecordUIMessage>([p](const RowerRecordUIMessage& m) {
        // The status is changed before the title is set, so the record's name is the last text
        // written to it here.
        p->SetUIStatus(MyActivityUIStatus::RowerRecordDetailUI);
        p->titleText->text = m.data.name;
      });
  };
  MyActivityUI::rowerHooks.fillRows = [](MyActivityUI& page) {
    auto* arm = ActivityRecordManager::Instance();
    engine::GameObject* parent = page.recordItemParent;
    const auto& list = arm->uploadItemListRower;
    std::vector<UploadFitItemRower*> rows;
    // Rows already on the page are collected to be filled again, so refreshing the list creates
    // only the rows it lacks. With 3 rows and 5 records, rows 0 to 2 are reused and two are made.
    for (int i = 0; i < parent->ChildCount(); ++i)
      if (auto* r = parent->Child(i)->GetComponent<UploadFitItemRower>()) rows.push_back(r);
    for (size_t i = 0; i < list.size(); ++i) {
      UploadFitItemRower* row = i < rows.size() ? rows[i] : UploadFitItemRower::Create(parent);
      // Rows hang from the list's top, one under the other.
      auto* rt = engine::ui::RectTransform::Of(row->gameObject());
      rt->anchorMin = rt->anchorMax = {0.5f, 1};
      // The half places each row by its middle: the first sits half a row height below the top,
      // the third two and a half.
      rt->SetAnchoredPosition({0, -UploadFitItemRower::kHeight * (static_cast<float>(i) + 0.5f)});
      row->SetRecordContent(list[i], true);
    }
    // The list may have shrunk since the last fill, so the number of records is passed as the
    // count to keep. The parent's height is then set to match: 3 records give 3 row heights.
    Util::DeleteChildren(parent, static_cast<int>(list.size()));
    engine::ui::RectTransform::Of(parent)->sizeDelta = {0, UploadFitItemRower::kHeight * static_cast<float>(list.size())};
  };
  MyActivityUI::rowerHooks.statusChanged = [](MyActivityUI& page) {
    auto* link = page.gameObject()->GetComponent<RowerHistoryLink>();
    // Hides the view once the page moves to another status; the detail status itself leaves it
    // alone, since that is where it is shown.
    if (link && link->view && page.uiStatus != MyActivityUIStatus::RowerRecordDetailUI &&
        link->view->gameObject()->activeSelf())
      link->view->Hide();
  };
}

// The rower room pages (36 and the hall 35) from their templates, named in the page table.
void InstallRowerRoomPages() {
  Resources::RegisterTemplate("Pages/RowerRoomUI", [](engine::GameObject* parent) {
    return RowerRoomUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/RowerRoomHallUI", [](engine::GameObject* parent) {
    return RowerRoomHallUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"RowerRoomUI", "RowerRoomUI"}, {"RowerRoomHallUI", "RowerRoomHallUI"}});
}

void OpenRowerRoomHall(const std::string& title) {
  // The entry name is stored before the page is shown, so that it is in place when the hall opens.
  if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->roomHallEntryName = title;
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::RowerRoomHallUI);
}

// Goes back into a rower-room race after a crash: the room written back, the race entered
// again, the heartbeat of a participant restarted.
bool ResumeRowerRoomRace(const RideManifest& m) {
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  auto* net = NetworkController::manager;
  auto* gc = GameController::manager;
  // Everything the resume needs is checked before any state is touched.
  if (m.matchType != MatchType::RowerRoomMatch || !rooms || !net || !gc) return false;
  // Read into a local first, so a detail that cannot be read leaves the manager's own detailInfo
  // as it was.
  RowerRoomRaceDetail detail;
  if (auto err = RestoreRowerRoomDetail(m.rowDetailInfo, detail); !err.empty()) {
    engine::Log::Warning("[RowerRoom] the saved race cannot be read: ", err);
    return false;
  }
  if (auto err = rooms->RestoreParticipants(m.rowParticipantInfoDic); !err.empty()) {
    engine::Log::Warning("[RowerRoom] the saved seats cannot be read: ", err);
    return false;
  }
  // Marked before the copy below, so the manager's detail carries the mark too.
  detail.reConnect = true;
  rooms->detailInfo = detail;
  rooms->isKeepRowerRoom = m.isKeepRowRoom;
  rooms->roomID = static_cast<int>(m.rowRoomID);
  rooms->createRoomIDTime = m.rowCreateRoomIdTime;
  rooms->houseownerID = static_cast<uint32_t>(m.rowHouseownerID);
  // Recover and MirrorRaceForUpload come after the room's fields are written back, so both find
  // the restored race in the manager.
  rooms->Recover(rooms->roomID, detail.eid);
  rooms->MirrorRaceForUpload();
  gc->CurMatchType(MatchType::RowerRoomMatch);
  SceneFlow::rideMaps.rowerRoomMapId = detail.map_id;
  gc->rideSelections.rowerRoomDetail = RowerRoomDetailInfo{detail.name, detail.eid};
  // The answer comes later through the two callbacks. Only on success does the room count as
  // gaming and the ride scene load; on failure a warning is logged.
  net->SendEnterRoom(
      MatchType::RowerRoomMatch, detail.map_id, 0, true, detail.eid, detail.eid, 1,
      [] {
        RowerRoomManager* r = RowerRoomManager::Instance();
        if (!r) return;
        r->roomState = RowerRoomRoomState::Gaming;
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
        // Watchers enter the race as well but send no heartbeat.
        if (r->IsSelfParticipant()) r->StartHeartBeatCor();
      },
      [] { engine::Log::Warning("[RowerRoom] the saved race could not be entered again"); });
  // True means that the request to enter was made, not that it has succeeded.
  return true;
}

void InstallRowerRooms() {
  InstallRowerRoomPages();
  HomepageCtrl::hooks.isKeepRowerRoom = [] {
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    return rooms && rooms->isKeepRowerRoom;
  };
  HomepageCtrl::hooks.joinRowerRoomFromHomepage = [] {
    if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->JoinRoomFromHomepage();
  };
  HomepageUI::hooks.entries[UIPageType::RowerRoomHallUI] = [] { OpenRowerRoomHall(""); };
  TaskFinish::hooks.rowerRoomHall = [] { OpenRowerRoomHall(""); };
  SystemCopyBuffer::hooks.rowerRoomCheckCode = [](RoomJoinType type, const std::string& code,
                                                  const std::string& password, const nlohmann::json& data) {
    if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->CheckCode(type, code, password, data);
  };
  HandleRowerRoomJumpMan::handle = [](int roomNumber) {
    if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->HandleRoomLink(roomNumber);
  };
  NetworkController::rowerRoomPopup = [] {
    if (RowerRoomManager* rooms = RowerRoomManager::Instance()) rooms->Popup();
  };
  // Whether a room's race has started is read on the server clock.
  RowerRoomManager::serverMs = [] {
    auto* net = NetworkController::manager;
    // Falls back to the local clock, which counts seconds, so it is multiplied up to the
    // milliseconds used here: 12 s become 12000.
    return net ? net->GetServerTime() : RowerRoomManager::NowS() * 1000;
  };
  RowerRoomManager::hooks.requestAdSpace = [] {
    if (AdSpaceManager* ads = AdSpaceManager::Instance()) ads->Request();
  };
  RowerRoomManager::hooks.handleLoadingImage = [](std::function<void()> done) {
    AdSpaceManager* ads = AdSpaceManager::Instance();
    // Without an ad manager the callback still runs, at once, so the caller's loading goes on.
    if (!ads) return done();
    // The coroutine gets its manager and callback as parameters, not captures. Parameters are
    // copied or moved into the coroutine's frame, while captures live in the lambda object, which
    // is gone after this statement although the task may still be waiting.
    engine::StartDetached([](AdSpaceManager* a, std::function<void()> d) -> engine::Task<void> {
      co_await a->HandleLoadingImage();
      d();
    }(ads, std::move(done)));
  };
  // The resume manifest keeps the rower room; a resume writes it back.
  static bool stateJoined = false, resumeJoined = false;
  JoinManifestState(stateJoined, [](RideManifest& m) {
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    // Other modes leave the manifest's room fields alone. The fields written here are the ones
    // ResumeRowerRoomRace reads, so the two have to change together.
    if (rooms && m.matchType == MatchType::RowerRoomMatch) {
      m.rowDetailInfo = rooms->StoredDetail();
      m.rowParticipantInfoDic = rooms->StoredParticipants();
      m.isKeepRowRoom = rooms->isKeepRowerRoom;
      m.rowRoomID = rooms->roomID;
      m.rowCreateRoomIdTime = rooms->createRoomIDTime;
      m.rowHouseownerID = rooms->houseownerID;
    }
  });
  // Joined once, so repeated installs do not lengthen the chain, and joined again if the hook has
  // been emptied.
  if (!resumeJoined || !resumeModeRide) {
    resumeJoined = true;
    auto priorResume = resumeModeRide;
    resumeModeRide = [priorResume](const RideManifest& m) {
      if (m.matchType == MatchType::RowerRoomMatch) return ResumeRowerRoomRace(m);
      // With no earlier hook the answer for another mode is false: nobody here resumes it.
      return priorResume && priorResume(m);
    };
  }
}

}  // namespace

// Reports through done whether free rowing was entered; done may be empty. A missing launcher is
// reported as false at once, so the caller is not left waiting.
void StartFreeRow(std::function<void(bool)> done) {
  auto* launcher = JoinEventManager::Instance();
  if (!launcher) {
    if (done) done(false);
    return;
  }
  launcher->EnterFreeRow([done] { if (done) done(true); }, [done] { if (done) done(false); });
}

void InstallAppRowing() {
  FreeRowerMan::InstallSlot();
  RowerRoomManager::InstallSlot();
  InstallRowerRooms();
  // Raised before the finish-page hook is made, so that the hook carries the newest number.
  const int generation = ++Generation();
  GameUIControl::templates["GameUI/FreeRowerGameUI"] = [](engine::GameObject* go) {
    LinkFreeScreen(*FreeRowerGameUI::Build(go));
  };
  GameUIControl::templates["GameUI/RowerTrainingUI"] = [](engine::GameObject* go) {
    LinkClassScreen(*RowerTrainingUI::Build(go));
  };
  auto priorPanel = GameResultUI::hooks.showModePanel;
  GameResultUI::hooks.showModePanel = [priorPanel, generation](MatchType t, engine::GameObject* panel) {
    // Both the free row and the class end on the same section, told apart by the mode passed
    // along. Other modes, and hooks of an earlier install, go on to the hook that was there
    // before.
    if (generation == Generation() && (t == MatchType::FreeRow || t == MatchType::RowMusicWorkout)) {
      ShowRowResult(t, panel);
      return;
    }
    if (priorPanel) priorPanel(t, panel);
  };
  RecentDevelopmentsItem::hooks.enterFreeRow = [](std::function<void()> entered) {
    StartFreeRow([entered](bool ok) {
      // A failed start is not passed on: entered runs only when the free row was really entered.
      if (ok && entered) entered();
    });
  };
  JoinHistory();
}

}  // namespace quorin::app
