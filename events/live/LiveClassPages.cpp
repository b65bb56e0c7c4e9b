/*
 * Runs the live class pages during a ride: the voice room, the countdown panel before the start,
 * the group workout and music class pages, and the voice panel of the nearby list. Each class page
 * starts the voice only in its own mode; StartVoice subscribes to the message hub, initialises the
 * voice service and joins the room, and asks the rider when that fails. A microphone press outside
 * the room publishes a message that leads the page to the same question. The pages and panels find
 * each other through static pointers, which an object clears only while they still point to it.
 */
#include "events/live/LiveClassPages.h"

#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "events/live/LiveClassDetail.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "net/realtime/EnetClientThread.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionRide.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"
#include "services/voice/VoiceMessages.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/musicplayer/MusicPlayerIcon.h"

namespace quorin {

// Set by StartVoice and cleared by StopVoice. The microphone button reads joinRoom through it.
LiveClassVoicePage* LiveClassVoicePage::current = nullptr;
TeamWorkoutUI* TeamWorkoutUI::instance = nullptr;
// The panel built with isDetailed set. OpenCoachMic presses its button, so that the icons change
// along with the microphone.
TeamWorkoutNearby* TeamWorkoutNearby::detailed = nullptr;

namespace {

MessageHub* Hub() { return GameController::manager ? &GameController::manager->tinyMsgHub : nullptr; }

// The pointer leads into EventManager's own selectedInfo. Use it at once and fetch it again after
// a wait, as the selection may have changed by then.
const EventInfo* Selected() {
  EventManager* em = EventManager::Instance();
  return em && em->selectedInfo ? &*em->selectedInfo : nullptr;
}

void SetActive(engine::GameObject* go, bool on) {
  if (go) engine::SetActiveFast(go, on);
}

}  // namespace

// --- the class voice room ----------------------------------------------------------------------

std::string LiveClassVoicePage::RoomId() {
  // The event id names the room, so the riders of one event meet in the same one.
  const EventInfo* e = Selected();
  return e ? std::to_string(e->eid) : std::string();
}

// Coach and narrator both count as speakers. The role is asked for afresh at each join and each
// press, not stored.
bool LiveClassVoicePage::IsSpeaker() {
  EventManager* em = EventManager::Instance();
  return em && (em->IsCoach() || em->IsNarrater());
}

// Room and role are worked out again on each call, so a repeated join uses the event selected at
// that time. Without a voice service the answer is false, like a failed join.
bool LiveClassVoicePage::Join() {
  VoiceManager* v = VoiceManager::instance;
  if (!v) return false;
  return v->JoinRoom(RoomId(), IsSpeaker());
}

void LiveClassVoicePage::StartVoice(MatchType mode, float micDelay) {
  mode_ = mode;
  micDelay_ = micDelay;
  // The callbacks of the handshake and of InitVoice check this flag. It is set before either is
  // registered, otherwise an early call would be dropped.
  started_ = true;
  current = this;
  // The callbacks may arrive after the page is gone. Each tests this handle before it uses the
  // captured `this`.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  if (MessageHub* hub = Hub()) {
    // After every real-time handshake: the same room and role again, without a question.
    token_ = hub->Subscribe<quorinnet::GVoiceReConnect>([this, alive](const quorinnet::GVoiceReConnect&) {
      if (alive.expired() || !started_) return;
      ++rejoins;
      const bool ok = Join();
      engine::Log::Info("[Class] voice room ", RoomId(), " joined again after the reconnect: ", ok);
    });
    // The microphone button publishes one of two messages depending on the mode. The page listens
    // only for its own, so the other class's message does not raise the question here.
    auto ask = [this, alive] {
      if (!alive.expired()) ReconnectGVoice();
    };
    if (mode == MatchType::MusicTeam)
      reconnetToken_ = hub->Subscribe<ReconnectMusicTeamVoiceMsg>([ask](const ReconnectMusicTeamVoiceMsg&) { ask(); });
    else
      reconnetToken_ =
          hub->Subscribe<ReconnectTeamWorkoutVoiceMsg>([ask](const ReconnectTeamWorkoutVoiceMsg&) { ask(); });
  }
  VoiceManager* v = VoiceManager::instance;
  // started_ and the subscriptions stay in place here, so StopVoice still has them to undo.
  if (!v) {
    engine::Log::Warning("[Class] no voice service: the class goes on without voice");
    return;
  }
  // Initialising may finish after the rider has left. The started_ check keeps the page from
  // entering a room that StopVoice has already quit.
  v->InitVoice([this, alive] {
    if (alive.expired() || !started_) return;
    joinRoom = Join();
    if (joinRoom)
      JoinGVoiceSucc();
    else
      ReconnectGVoice();
  });
}

// Asks before it joins. Cancel has no action, so the page stays without voice until the question
// is raised again.
void LiveClassVoicePage::ReconnectGVoice() {
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  auto ok = [this, alive] {
    if (alive.expired()) return;
    engine::Log::Info("[Class] joining the voice room again on the rider's word");
    joinRoom = Join();
    // A failed join opens neither speaker nor microphone; the button offers the question again.
    if (joinRoom) JoinGVoiceSucc();
  };
  const std::string text = Tr("Reconnect?");
  // The hook replaces the alert and gets the same text and the same OK action.
  if (dialog) return dialog(text, ok, {});
  auto* gc = GameController::manager;
  if (gc && gc->infoConfirmAlert)
    gc->infoConfirmAlert->ShowWithText("Tips", text, ok, {}, Tr("OK"), Tr("Cancel"));
  else
    engine::Log::Warning("[Class] no dialog to offer the voice room again");
}

// Everyone gets the speaker; only a coach or narrator also gets the routine that turns to the
// microphone. Callers set joinRoom first, because that routine waits for it.
void LiveClassVoicePage::JoinGVoiceSucc() {
  VoiceManager* v = VoiceManager::instance;
  if (!v) return;
  if (IsSpeaker()) engine::StartRoutine(OpenCoachMic(), gameObject()->Handle());
  v->SpeakerOperation(true);
}

engine::Task<void> LiveClassVoicePage::OpenCoachMic() {
  co_await engine::WaitUntil{[this] { return joinRoom; }};
  // The delay is what the page gave StartVoice: 2 s for the group workout and 1 s for the music
  // class, in real time.
  co_await engine::WaitSecondsRealtime(micDelay_);
  // Going through the panel also updates its open and closed icons. The service is called directly
  // only when no detailed panel exists.
  if (TeamWorkoutNearby* panel = TeamWorkoutNearby::detailed) {
    panel->OnMicClick();
  } else if (VoiceManager* v = VoiceManager::instance) {
    v->MicOperation(!v->MicOpen());
  }
}

void LiveClassVoicePage::PollVoice() {
  if (started_ && VoiceManager::instance) VoiceManager::instance->Poll();
}

void LiveClassVoicePage::StopVoice() {
  // Makes a second call, or a call from a page that never started its voice, do nothing.
  if (!started_) return;
  // Lowered first, so a handshake or init callback that arrives from here on does not join again.
  started_ = false;
  if (VoiceManager* v = VoiceManager::instance) {
    v->MicOperation(false);
    // RoomId() is worked out from the selected event again, so the selection must still be the
    // class's event at this point for the right room to be left.
    v->QuitRoom(RoomId());
  }
  if (MessageHub* hub = Hub()) {
    if (token_) hub->Unsubscribe(token_);
    if (reconnetToken_) hub->Unsubscribe(reconnetToken_);
  }
  token_ = {};
  reconnetToken_ = {};
  // A newer page may have taken the place already; its pointer must survive the end of this one.
  if (current == this) current = nullptr;
}

// --- pre-start panel ---------------------------------------------------------------------------

TeamWorkoutPre* TeamWorkoutPre::Build(engine::GameObject* parent) {
  auto* go = panels::MakeBox(parent, "TeamWorkoutPre", {0, 0}, {420, 150}, {0.05f, 0.06f, 0.08f, 0.8f});
  panels::Place(go, {0.5f, 0}, {0, 90}, {420, 150});
  auto* p = go->AddComponent<TeamWorkoutPre>();
  p->countdownText = panels::MakeText(go, "countdownText", {0, 0}, {420, 40}, 26);
  p->nameText = panels::MakeText(go, "nameText", {0, 44}, {420, 30}, 20);
  for (int i = 0; i < 5; ++i)
    p->diffImages.push_back(panels::MakeBox(go, "diff" + std::to_string(i), {20 + i * 22.0f, 84}, {18, 18},
                                            Util::GetColorFromString(LiveClassText::kDiffColors[0]))
                                ->GetComponent<engine::ui::Image>());
  p->sportTypeText = panels::MakeText(go, "sportTypeText", {140, 80}, {120, 26}, 16);
  p->timeText = panels::MakeText(go, "timeText", {270, 80}, {140, 26}, 16);
  p->orderText = panels::MakeText(go, "orderText", {0, 114}, {420, 30}, 16);
  return p;
}

// A date ride gets its data from the room hook, and the other modes from the selected event. The
// fields are copied into a ClassInfo, so the panel does not depend on the selection after this
// call.
std::optional<TeamWorkoutPre::ClassInfo> TeamWorkoutPre::Source(MatchType mode) {
  if (mode == MatchType::DateRidingWorkout) return roomClass ? roomClass() : std::nullopt;
  const EventInfo* e = Selected();
  if (!e) return std::nullopt;
  ClassInfo c;
  c.name = e->name;
  c.type = e->regimentInfo ? e->regimentInfo->type : "";
  c.difficulty = e->regimentInfo ? e->regimentInfo->difficulty : 0;
  c.time = e->time;
  c.start_at = e->start_at;
  c.enroll_num = e->enroll_num;
  return c;
}

// The division drops the part below a second: 65,999 ms counts as 65 s.
std::string TeamWorkoutPre::CountdownText(int64_t remainingMs) {
  return Tr("{0} until the start", Util::SecondToStringWithFormat(static_cast<double>(remainingMs / 1000), "m:s"));
}

void TeamWorkoutPre::OnEnable() {
  // The component is added before its texts are made, so an enable during Build has nothing to
  // fill yet.
  if (!countdownText) return;
  info_ = Source(panels::Mode());
  // With no class data info_ stays empty, and then Update and RefreshCount do nothing either.
  if (!info_) return;
  nameText->text = info_->name;
  for (size_t i = 0; i < diffImages.size(); ++i)
    diffImages[i]->color =
        Util::GetColorFromString(LiveClassText::DiffColor(static_cast<int>(i), info_->difficulty));
  sportTypeText->text = info_->type;
  timeText->text = Tr("{0} min", info_->time / 60);
  orderText->text = std::to_string(info_->enroll_num);
  // Ends the count routine of an earlier enable: it compares its own number with this one after
  // its wait and stops. Without it, hiding and showing the panel could leave two routines running.
  ++generation_;
  engine::StartRoutine(CountRoutine(), gameObject()->Handle());
}

void TeamWorkoutPre::RefreshCount() {
  if (!info_) return;
  // A date ride has its own head count. Without the hook the text set in OnEnable stays.
  if (panels::Mode() == MatchType::DateRidingWorkout) {
    if (roomParticipants) orderText->text = std::to_string(roomParticipants());
    return;
  }
  // The hook comes first, then the riders reported by the ride session. When neither is there, the
  // number enrolled is shown, so the field is not left blank.
  std::optional<int> online;
  if (onlineRiders) {
    online = onlineRiders();
  } else if (auto* ride = SessionRide::Current(); ride && ride->nearByDatas) {
    online = static_cast<int>(ride->nearByDatas->onlineusersnum());
  }
  orderText->text = std::to_string(online ? *online : info_->enroll_num);
}

engine::Task<void> TeamWorkoutPre::CountRoutine() {
  // Kept as a local copy, since generation_ itself moves on with the next enable.
  const int generation = generation_;
  while (generation == generation_) {
    RefreshCount();
    co_await engine::WaitSecondsRealtime(1.0);
  }
}

void TeamWorkoutPre::Update() {
  if (!info_) return;
  // Measured against the server clock, so a device with a wrong clock still counts down to the
  // same moment. start_at is in seconds and the server time in milliseconds.
  const int64_t r = info_->start_at * 1000 - EventManager::ServerNow();
  countdownText->text = CountdownText(r);
  // The division cuts toward zero, so the panel goes in the last second: with 999 ms left, r /
  // 1000 is 0 and it hides, while at 1000 ms it still shows.
  if (r / 1000 <= 0) gameObject()->SetActive(false);
}

// --- the live group workout page ---------------------------------------------------------------

TeamWorkoutUI* TeamWorkoutUI::Build(engine::GameObject* go) {
  auto* p = go->AddComponent<TeamWorkoutUI>();
  p->bottomData = panels::MakeNode(go, "bottomData", {0.5f, 1}, {0, -40}, {1600, 200});
  p->gameFinishText = panels::MakeText(go, "gameFinishText", {0, 0}, {800, 60}, 28);
  panels::Place(p->gameFinishText->gameObject(), {0.5f, 0.4f}, {0, 0}, {800, 60});
  p->gameFinishText->text = Tr("Congratulations on completing the training");
  p->gameFinishText->gameObject()->SetActive(false);
  return p;
}

void TeamWorkoutUI::Start() {
  gameFinishText->gameObject()->SetActive(false);
  // The display makes the page in every ride; only a live group workout class has a room.
  if (panels::Mode() != MatchType::TeamWorkout) return;
  instance = this;
  // The 2 is the wait in seconds before a speaker's microphone is switched.
  StartVoice(MatchType::TeamWorkout, 2);
}

void TeamWorkoutUI::Update() {
  if (!VoiceStarted()) return;
  PollVoice();
  // Switched on again in each frame of a class, so hiding bottomData from elsewhere does not last.
  SetActive(bottomData, true);
  TrainingMan* tm = TrainingMan::Instance();
  if (tm && tm->selectedNormalWorkout && !tm->selectedNormalWorkout->stepList.empty())
    CheckTorsion(static_cast<float>(engine::Time::deltaTime()));
}

// Before Build has made bottomData, or without a chart, the call is ignored and chartMoved_ stays
// as it was.
void TeamWorkoutUI::SetChartGoParent(engine::GameObject* powerChart) {
  if (!powerChart || !bottomData) return;
  powerChart->SetParent(bottomData);
  chartMoved_ = true;
}

void TeamWorkoutUI::CheckTorsion(float dt) {
  // The counter climbs from 0 to kTorsionCoolDown after a warning. Until it is full only the time
  // is added and the bike is not looked at.
  if (torsionCoolDown < kTorsionCoolDown) {
    torsionCoolDown += dt;
    return;
  }
  BikeManager* bm = BikeManager::manager;
  TrainingMan* tm = TrainingMan::Instance();
  auto* gc = GameController::manager;
  // If a part is missing the counter stays full, so the check is simply tried again in the next
  // frame.
  if (!bm || !bm->primaryBike || !tm || !gc || !gc->fullScreenWarningAlert) return;
  // No device bridge counts as a bicycle, so the warning is possible then too.
  const bool bicycle = onBicycle ? onBicycle()
                                 : (!BLEBridge::manager || BLEBridge::manager->connectMode() == ConnectMode::Bicycle);
  // Warns when the torsion is below 5 although the rider already puts out more than the target
  // power. An alert that is already up holds the warning back.
  if (bm->primaryBike->Torsion() < 5 && bm->primaryBike->Power() > tm->TargetPower() &&
      !gc->fullScreenWarningAlert->IsShown() && bicycle) {
    gc->fullScreenWarningAlert->Show(
        Tr("THE TARGET POWER IS LOW, PLEASE REPLACE THE LARGE FLYWHEEL TO KEEP THE LOCK"));
    // Reset only once the warning was really shown. One held back by another alert can therefore
    // appear as soon as that closes, if the condition still holds.
    torsionCoolDown = 0;
  }
}

void TeamWorkoutUI::GameFinish() { engine::StartRoutine(FinishTip(), gameObject()->Handle()); }

engine::Task<void> TeamWorkoutUI::FinishTip() {
  gameFinishText->gameObject()->SetActive(true);
  // Real time, so a paused or slowed game clock does not stretch the three seconds.
  co_await engine::WaitSecondsRealtime(3.0);
  gameFinishText->gameObject()->SetActive(false);
}

void TeamWorkoutUI::OnDestroy() {
  // Comes before the mode check because it is harmless for a page that never registered itself.
  if (instance == this) instance = nullptr;
  if (!VoiceStarted()) return;  // another mode's ride: nothing of a class to end
  StopVoice();
  if (TrainingMan* tm = TrainingMan::Instance()) tm->EmptyData();
}

// --- the voice panel of the nearby list --------------------------------------------------------

TeamWorkoutNearby* TeamWorkoutNearby::Build(engine::GameObject* parent, bool isDetailed) {
  auto* go = panels::MakeNode(parent, "TeamWorkoutNearby", {0, 0}, {0, 0}, {260, 40});
  auto* p = go->AddComponent<TeamWorkoutNearby>();
  p->isDetailed_ = isDetailed;
  // If several detailed panels are built, the last one is the one used.
  if (isDetailed) detailed = p;
  p->coachGO = panels::MakeNode(go, "coachGO", {0, 0}, {0, 0}, {40, 40});
  p->coachVoiceOpenGO = panels::MakeBox(p->coachGO, "coachVoiceOpenGO", {0, 0}, {40, 40}, {1, 1, 1, 1});
  p->coachVoiceIconCtr = panels::MakeBox(p->coachVoiceOpenGO, "coachVoiceIconCtr", {0, 0}, {40, 40},
                                         Util::GetColorFromString("#C0FF35"))
                             ->GetComponent<engine::ui::Image>();
  p->coachVoiceIconCtr->SetFillAmount(0);
  p->coachVoiceCloseGO = panels::MakeBox(p->coachGO, "coachVoiceCloseGO", {0, 0}, {40, 40}, {0.4f, 0.4f, 0.4f, 1});
  auto* btnGo = panels::MakeNode(go, "coachVoiceBtn", {0, 0}, {0, 0}, {40, 40});
  btnGo->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.01f};
  p->coachVoiceBtn = btnGo->AddComponent<engine::ui::Button>();
  p->coachVoiceBtn->onClick.AddListener([p] { p->OnMicClick(); });
  p->studentGO = panels::MakeNode(go, "studentGO", {0, 0}, {0, 0}, {40, 40});
  p->studentVoiceOpenGO = panels::MakeNode(p->studentGO, "studentVoiceOpenGO", {0, 0}, {0, 0}, {40, 40});
  p->studentVoice1 = panels::MakeBox(p->studentVoiceOpenGO, "studentVoice1", {0, 0}, {20, 40}, {1, 1, 1, 0})
                         ->GetComponent<engine::ui::Image>();
  p->studentVoice2 = panels::MakeBox(p->studentVoiceOpenGO, "studentVoice2", {20, 0}, {20, 40}, {1, 1, 1, 0})
                         ->GetComponent<engine::ui::Image>();
  p->studentVoiceCloseGO = panels::MakeBox(p->studentGO, "studentVoiceCloseGO", {0, 0}, {40, 40}, {0.4f, 0.4f, 0.4f, 1});
  p->voiceNameText = panels::MakeText(go, "voiceNameText", {50, 0}, {150, 40}, 18, engine::ui::TextAnchor::MiddleLeft);
  p->voiceNameText->text = "--";
  auto* holder = panels::MakeNode(go, "MusicHolder", {0, 0}, {210, 0}, {40, 40});
  // The hook is read each time the icon asks, so musicPlayer may be set after the panel is built;
  // without it the icon gets null.
  p->music = MusicPlayerIcon::Attach(holder, [] { return musicPlayer ? musicPlayer() : nullptr; });
  return p;
}

void TeamWorkoutNearby::OnEnable() {
  // Start calls this too, and an enable during Build may come before the nodes exist.
  if (!coachGO) return;
  const bool speaker = LiveClassVoicePage::IsSpeaker();
  VoiceManager* v = VoiceManager::instance;
  const bool mic = v && v->MicOpen();
  if (speaker) {
    // The icons are taken from the real microphone state, which may have changed while the panel
    // was hidden.
    SetActive(coachVoiceOpenGO, mic);
    SetActive(coachVoiceCloseGO, !mic);
  }
  // The music button is the coach's (and narrators') in a live group workout class.
  SetActive(music->gameObject()->parent(), speaker && panels::Mode() == MatchType::TeamWorkout);
}

void TeamWorkoutNearby::Start() {
  auto* gc = GameController::manager;
  // The level stays at 0 as long as the scene is not loaded.
  VoiceManager::SetSpeakerLevel(gc && gc->sceneLoaded ? VoiceManager::DefaultSpeakerLevel() : 0);
  // The role is read once here and decides which level routine runs for the life of the panel.
  const bool speaker = LiveClassVoicePage::IsSpeaker();
  Layout(speaker);
  // The coach's name is asked for until it is known (the routine ends with the panel).
  engine::StartRoutine(CoachName(), gameObject()->Handle());
  if (speaker)
    engine::StartRoutine(MicLevel(), gameObject()->Handle());
  else
    engine::StartRoutine(VoiceLevel(), gameObject()->Handle());
  // Layout shows a speaker's microphone as open. This call then corrects the icons to the actual
  // state, so it has to come after Layout.
  OnEnable();
}

void TeamWorkoutNearby::Layout(bool speaker) {
  SetActive(coachGO, speaker);
  SetActive(coachVoiceOpenGO, speaker);
  SetActive(coachVoiceCloseGO, false);
  SetActive(studentGO, !speaker);
  SetActive(studentVoiceOpenGO, !speaker);
  SetActive(studentVoiceCloseGO, false);
  voiceNameText->color = Util::GetColorFromString(speaker ? "#FFFFFF" : "#C0FF35");
  studentVoice1->color = {1, 1, 1, 0};
  studentVoice2->color = {1, 1, 1, 0};
}

void TeamWorkoutNearby::OnMicClick() {
  const MatchType mode = panels::Mode();
  // The hook has priority; otherwise the current page answers, and with no page the rider counts
  // as not joined.
  const bool joined = pageJoined ? pageJoined() : (LiveClassVoicePage::current && LiveClassVoicePage::current->joinRoom);
  MessageHub* hub = Hub();
  // Tested before the role, so a listener who is outside the room can also use the button to get
  // the question back.
  if (mode == MatchType::TeamWorkout && !joined) {
    if (hub) hub->Publish(ReconnectTeamWorkoutVoiceMsg{});
    return;
  }
  if (mode == MatchType::MusicTeam && !joined) {
    if (hub) hub->Publish(ReconnectMusicTeamVoiceMsg{});
    return;
  }
  if (!LiveClassVoicePage::IsSpeaker()) {
    engine::Log::Info("[Class] the microphone is the coach's");
    return;
  }
  VoiceManager* v = VoiceManager::instance;
  if (!v) return;
  ++micPresses;
  v->MicOperation(!v->MicOpen());
  // Asks the service again after the switch, so the icons show what it really did and not what was
  // wanted.
  SetActive(coachVoiceOpenGO, v->MicOpen());
  SetActive(coachVoiceCloseGO, !v->MicOpen());
}

// Looks the coach up once a second and ends as soon as the user is known. Event and coach are read
// again in each round, so a selection that arrives late is picked up.
engine::Task<void> TeamWorkoutNearby::CoachName() {
  for (;;) {
    const EventInfo* e = Selected();
    const uint32_t coach = e && e->regimentInfo ? e->regimentInfo->coach : 0;
    sync_messages::UserInfo u;
    auto* gc = GameController::manager;
    if (gc && coach != 0 && gc->TryGetUser(coach, u)) {
      voiceNameText->text = u.nickname;
      co_return;
    }
    voiceNameText->text = "--";
    // Repeated in each round until the profile is there, so a lost answer is made good a second
    // later. An id of 0 means no coach and is not asked for.
    if (auto* net = NetworkController::manager; net && coach != 0) net->RequestUserProfile({coach});
    co_await engine::WaitSecondsRealtime(1.0);
  }
}

// Refills the meter every 0.15 s: a level of 0.3 gives 0.6, and without a voice service the meter
// is empty.
engine::Task<void> TeamWorkoutNearby::MicLevel() {
  for (;;) {
    VoiceManager* v = VoiceManager::instance;
    // The level is already 0..1; twice it fills the meter at half the range.
    coachVoiceIconCtr->SetFillAmount(v ? v->GetSpeakerLevel(true) * 2 : 0);
    co_await engine::WaitSecondsRealtime(0.15);
  }
}

engine::Task<void> TeamWorkoutNearby::VoiceLevel() {
  for (;;) {
    VoiceManager* v = VoiceManager::instance;
    // A missing service counts as silence, and so does a level within 0.0001 of zero. The icons
    // follow at most about a second late, because this runs once a second.
    const bool silent = !v || std::fabs(v->GetVoiceLevel()) < 1e-4f;
    SetActive(studentVoiceOpenGO, !silent);
    SetActive(studentVoiceCloseGO, silent);
    co_await engine::WaitSecondsRealtime(1.0);
  }
}

// One period is 0.6 s in four steps of 0.15 s: rise, hold, fall and dark, with image 2 one step
// later. At t = 0.075 image 1 is halfway up, 0.5 cubed = 0.125, and image 2 is still 0. At t =
// 0.375 image 1 is halfway down at 0.875 and image 2 holds at 1. Image 2 reaches 0 just as the
// period ends, so the loop closes without a jump.
float TeamWorkoutNearby::WaveAlpha(int image, double t) {
  constexpr double kStep = 0.15, kPeriod = 4 * kStep;
  double u = std::fmod(t, kPeriod);
  // fmod keeps the sign of t, so a negative time is folded back into the period.
  if (u < 0) u += kPeriod;
  auto ease = [](double x) { return static_cast<float>(x * x * x); };  // cubic ease-in
  const double start = image == 1 ? 0 : kStep;  // image 2 runs a step behind
  const double k = u - start;
  if (k < 0) return 0.0f;
  if (k < kStep) return ease(k / kStep);
  if (k < 2 * kStep) return 1.0f;
  if (k < 3 * kStep) return 1.0f - ease((k - 2 * kStep) / kStep);
  return 0.0f;
}

void TeamWorkoutNearby::Update() {
  // Layout hides studentGO for speakers, so their panel skips the wave altogether.
  if (!studentGO || !studentGO->activeSelf()) return;
  // Unscaled time keeps the wave moving when the game clock is paused or slowed.
  waveClock_ += engine::Time::unscaledDeltaTime();
  studentVoice1->color = {1, 1, 1, WaveAlpha(1, waveClock_)};
  studentVoice2->color = {1, 1, 1, WaveAlpha(2, waveClock_)};
}

void TeamWorkoutNearby::OnDestroy() {
  if (detailed == this) detailed = nullptr;
}

}  // namespace quorin

namespace quorin {

MusicTeamUI* MusicTeamUI::instance = nullptr;

MusicTeamUI* MusicTeamUI::Build(engine::GameObject* go) { return go->AddComponent<MusicTeamUI>(); }

// Empty without a selected event, which WatchStart takes as not started yet.
std::optional<int64_t> MusicTeamUI::StartMs() {
  const EventInfo* e = Selected();
  if (!e) return std::nullopt;
  return e->start_at * 1000;
}

void MusicTeamUI::Start() {
  if (panels::Mode() != MatchType::MusicTeam) return;
  instance = this;
  // Runs apart from the voice, so the class start is noticed even when the voice service is
  // missing.
  engine::StartRoutine(WatchStart(), gameObject()->Handle());
  StartVoice(MatchType::MusicTeam, 1);
}

engine::Task<void> MusicTeamUI::WatchStart() {
  // Checked every 0.5 s: the class has started once its start lies behind the server clock.
  for (;;) {
    auto start = StartMs();
    // The start is read again in each round, so a changed or late event is followed. The
    // comparison is strict: at exactly the start time the class has not begun, and the next look
    // 0.5 s later finds it started.
    if (start && *start < EventManager::ServerNow()) {
      isStartGame = true;
      co_return;
    }
    co_await engine::WaitSecondsRealtime(0.5);
  }
}

void MusicTeamUI::Update() {
  if (VoiceStarted()) PollVoice();
}

void MusicTeamUI::OnDestroy() {
  if (instance == this) instance = nullptr;
  // Needs no mode check, since StopVoice returns at once when this page never started its voice.
  StopVoice();
}

}  // namespace quorin
