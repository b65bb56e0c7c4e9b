/*
 * Builds the pre-race panel and drives the start sequence off the server clock. Awake makes the
 * widgets and subscribes to the start message, OnEnable fills the texts, and Update then
 * recomputes the seconds to the start on each call. Update and the message handler both lead into
 * StartMatchCameraMove, whose routine waits out the video, shows the ride display and starts the
 * count. The step in curStep keeps Update from starting the sequence twice, while sequence_ lets a
 * newer sequence cancel the wait of an older one. Values come from a hook where one is set,
 * otherwise mostly from the ride's shared managers.
 */
#include "events/raceday/EventPreUI.h"
#include "foundation/Shown.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/text/Texts.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/store/EventManager.h"
#include "foundation/UtilText.h"
#include "net/session/NetworkController.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "services/InputMan.h"

namespace quorin {

namespace {
// Gates Fill and Update. Other modes can still run the start sequence, because the message handler
// does not check this.
bool PreRaceMode(MatchType m) { return m == MatchType::Match || m == MatchType::DateRidingMatch; }
}  // namespace

EventPreUI* EventPreUI::instance = nullptr;

EventPreUI* EventPreUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("EventPreUI", parent);
  return go->AddComponent<EventPreUI>();
}

// Must run before Fill and Update, which use the window and texts without null checks. The window
// and the video player are each built only if their pointer is still null.
void EventPreUI::Awake() {
  instance = this;
  auto* go = gameObject();
  if (!window) {
    // At the left under the ride's buttons, on a ground of its own: the start arch, its banner
    // and its clock stay in sight ahead of the rider.
    window = panels::MakeNode(go, "Window", {0, 0}, {24, 150}, {420, 164});
    panels::MakeBox(window, "Ground", {0, 0}, {420, 164}, {0.06f, 0.07f, 0.1f, 1});  // nothing of the arch shows through
    countdownText = panels::MakeText(window, "Countdown", {0, 4}, {420, 40}, 28);
    nameText = panels::MakeText(window, "Name", {0, 44}, {420, 30}, 20);
    distanceText = panels::MakeText(window, "Distance", {0, 74}, {140, 26}, 16);
    durationText = panels::MakeText(window, "Duration", {140, 74}, {140, 26}, 16);
    climbText = panels::MakeText(window, "Climb", {280, 74}, {140, 26}, 16);
    // Each figure with its caption under it.
    int column = 0;
    // The column index gives x = 0, 140 and 280, matching the three figures above. The caption is
    // both the node's name prefix and the key passed to Tr.
    for (const char* caption : {"Distance", "Time", "Climb"}) {
      auto* t = panels::MakeText(window, std::string(caption) + "Caption", {140.0f * column++, 100}, {140, 18}, 12);
      t->text = Tr(caption);
      t->color = {0.7f, 0.72f, 0.76f, 1};
    }
    // The riders' count after what it counts.
    panels::MakeText(window, "RidersTitle", {0, 128}, {206, 30}, 16, engine::ui::TextAnchor::MiddleRight)->text = Tr("Riders");
    orderText = panels::MakeText(window, "Riders", {214, 128}, {206, 30}, 16, engine::ui::TextAnchor::MiddleLeft);
  }
  if (!vp) {
    // The start video fills the screen over the ride and its panels (under the ride's menus
    // and dialogs, which nobody opens in those seconds).
    auto* video = panels::MakeNode(go, "StartVideo", {0, 0}, {0, 0}, {1280, 720});
    engine::ui::RectTransform::Of(video)->SetStretch();
    auto* canvas = video->AddComponent<engine::ui::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kVideoSortingOrder;
    vp = video->AddComponent<engine::VideoPlayer>();
    vp->targetTexture = std::make_shared<engine::Texture2D>(kVideoTextureWidth, kVideoTextureHeight);
    vp->targetTexture->name = kVideoTextureName;
    // The image refers to its sprite by name, so the texture the player decodes into is registered
    // under that same name.
    engine::render::Renderer::RegisterSprite(kVideoTextureName,
                                             engine::Sprite::Create(vp->targetTexture, kVideoTextureName));
    rawImage = video->AddComponent<engine::ui::Image>();
    rawImage->sprite = kVideoTextureName;
    // Starts fully transparent; PlayVideo makes it opaque a few frames after playback begins.
    rawImage->color = {1, 1, 1, 0};
    video->SetActive(false);
  }
  curStep = 0;
  if (auto* gc = GameController::manager)
    playerVideoToken_ = gc->tinyMsgHub.Subscribe<PlayStartGameVideoMessage>(
        [this](const PlayStartGameVideoMessage&) {
          // An observer gets neither the video nor the countdown from this message.
          if (hooks.inObserverMode && hooks.inObserverMode()) return;
          if (!IsZudadMap()) {
            StartMatchCameraMove();
            return;
          }
          // No video on this map: the display counts from nine onto the release.
          StartCountdown({}, 9);
        });
}

void EventPreUI::OnEnable() { Fill(); }

void EventPreUI::OnDestroy() {
  // Cleared only if it still points here, so a panel that has since taken over the pointer keeps
  // it.
  if (instance == this) instance = nullptr;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(playerVideoToken_);
  countUpdater_.Stop();
}

MatchType EventPreUI::Mode() const {
  if (hooks.mode) return hooks.mode();
  return panels::Mode();
}

// Server time in milliseconds, or 0 without a network controller, which makes the start look far
// off instead of due.
int64_t EventPreUI::Now() const {
  if (hooks.serverNow) return hooks.serverNow();
  auto* net = NetworkController::manager;
  return net ? net->GetServerTime() : 0;
}

// A room race is known only through its hook, an organised race only through the event store's
// selection. Any other mode, or a missing source, gives nullopt, on which callers leave the texts
// as they are.
std::optional<PreRaceInfo> EventPreUI::Race() const {
  const MatchType m = Mode();
  if (m == MatchType::DateRidingMatch) return hooks.room ? hooks.room() : std::nullopt;
  if (m != MatchType::Match) return std::nullopt;
  EventManager* em = EventManager::Instance();
  if (!em || !em->selectedInfo) return std::nullopt;
  const EventInfo& e = *em->selectedInfo;
  PreRaceInfo r;
  r.name = e.name;
  r.start_at = e.start_at;
  r.durationS = static_cast<double>(e.time);
  r.enroll_num = e.enroll_num;
  // Without match details the distance and climb stay 0 and are shown as such.
  if (e.matchInfo) {
    r.distance = e.matchInfo->distance;
    r.elevation = e.matchInfo->elevation;
  }
  return r;
}

std::string EventPreUI::DistanceText(float metres) {
  if (metres >= 1000) return Shown::With(panels::Fixed(metres / 1000.0, 1), "km");
  return Shown::With(panels::Fixed(metres, 1), "m");
}

// For 5430 s an event reads "90", as the integer division drops the rest, while a room reads
// "90.5". The %.7g format prints no trailing zeros, so 3600 s gives "60".
std::string EventPreUI::MinutesText(double seconds, bool room) {
  if (!room) return std::to_string(static_cast<int64_t>(seconds) / 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", seconds / 60.0);
  return buf;
}

std::string EventPreUI::CountdownText(double sec) {
  // To the nearest second: the start sequence's 3-2-1 steps half a second either side of the
  // whole seconds, so the panel reads the second the count shows.
  return Tr("{0} until the start", Util::SecondToStringWithFormat(std::round(sec), "m:s"));
}

// Returns before touching the texts or the running updater when the mode is not a pre-race one or
// no race is known.
void EventPreUI::Fill() {
  const MatchType m = Mode();
  if (!PreRaceMode(m)) return;
  auto race = Race();
  if (!race) return;
  nameText->text = race->name;
  durationText->text = Tr("{0} min", MinutesText(race->durationS, m == MatchType::DateRidingMatch));
  orderText->text = std::to_string(race->enroll_num);
  distanceText->text = DistanceText(race->distance);
  climbText->text = DistanceText(race->elevation);
  // One updater per panel: showing it again replaces the running one.
  countUpdater_.Stop();
  ++countUpdaterStarts;
  countUpdater_ = engine::StartRoutine(UpdateEnrollNum(), gameObject()->weak_from_this());
}

// Loops until its handle is stopped, in Fill or OnDestroy. It waits first, so the count written by
// Fill stands for about a second before the live one replaces it.
engine::Task<void> EventPreUI::UpdateEnrollNum() {
  while (true) {
    co_await engine::WaitSecondsRealtime(1.0);
    const MatchType m = Mode();
    std::optional<int> online = hooks.onlineUsers ? hooks.onlineUsers() : std::nullopt;
    int shown = 0;
    // An organised race falls back to the enrolled number while there is no online count. A room
    // race has no such fallback and shows 0 without its hook.
    if (m == MatchType::Match) {
      if (online) {
        shown = *online;
      } else if (auto race = Race()) {
        shown = race->enroll_num;
      }
    } else {
      shown = hooks.roomParticipants ? hooks.roomParticipants() : 0;
    }
    orderText->text = std::to_string(shown);
  }
}

void EventPreUI::Update() {
  const MatchType m = Mode();
  if (!PreRaceMode(m)) {
    // A series race asks for the start sequence alone: the panel's window has nothing to count.
    if (window->activeSelf()) window->SetActive(false);
    return;
  }
  const bool initFinished = hooks.eventInitFinish
                                ? hooks.eventInitFinish()
                                : (ActivityCtrlMan::Instance() &&
                                   ActivityCtrlMan::Instance()->eventInitFinish);
  if (!initFinished) return;
  auto race = Race();
  if (!race) return;
  // Subtracts in whole milliseconds before dividing, which keeps the fraction: a start at 1000 s
  // and a clock of 989600 ms give 10.4.
  const double sec = static_cast<double>(race->start_at * 1000 - Now()) / 1000.0;
  countdownText->text = CountdownText(sec);
  // Fires on the first update with less than 10.5 s left; seven seconds of video then leave about
  // 3.5 s for the count from three. Someone arriving with 9.5 s or less gets no sequence, only the
  // display at the start.
  if (std::abs(sec - 10) < 0.5 && curStep == 0) {
    if (!(hooks.inObserverMode && hooks.inObserverMode())) StartMatchCameraMove();
  } else if (sec <= 0) {
    // Step 4 makes this happen once. It also shows the display to observers and late arrivals, for
    // whom the sequence never ran.
    if (curStep != 4) EnableGameUI();
    curStep = 4;
  }
  window->SetActive(sec > 0);
}

bool EventPreUI::IsZudadMap() const {
  const int index =
      hooks.sceneBuildIndex ? hooks.sceneBuildIndex() : engine::SceneManager::ActiveScene().buildIndex();
  return index == kZudadBuildIndex;
}

void EventPreUI::StartMatchCameraMove() {
  curStep = 1;
  const bool video = !IsZudadMap();
  if (video) PlayVideo();
  // Each call takes a new number. A routine that wakes to find a different one ends without
  // touching the display, the video or the count.
  const int seq = ++sequence_;
  auto self = gameObject()->weak_from_this();
  // The lambda captures nothing and takes its values as parameters, because a coroutine copies
  // parameters into its own frame, while captures would die with this temporary lambda.
  engine::StartRoutine(
      [](EventPreUI* ui, int seq, bool video) -> engine::Task<void> {
        // The wait also runs on the map without a video, so the count starts at the same moment
        // there.
        co_await engine::WaitSeconds(VideoPlayDuration);
        if (seq != ui->sequence_) co_return;
        ui->EnableGameUI();
        if (video) ui->StopAndUnloadVideo();
        ui->curStep = 2;
        if (ui->hooks.pressViewKey) {
          ui->hooks.pressViewKey();
        } else if (auto* gc = GameController::manager) {
          if (auto* in = gc->Get<InputMan>()) in->InvokeInput(KeyCode::Alpha1);
        }
        // Counts from the default of three, after the display holding the countdown widget has
        // been enabled.
        ui->StartCountdown([] {});
      }(this, seq, video),
      self);
}

void EventPreUI::PlayVideo() {
  if (!vp) return;
  // The clip is set only when not already loaded; StopAndUnloadVideo resets the flag so that the
  // next play sets it again.
  if (!clipLoaded) {
    vp->SetUrl(VideoClipPath);
    clipLoaded = true;
  }
  vp->gameObject()->SetActive(true);
  vp->Play();
  engine::StartRoutine(
      [](EventPreUI* ui) -> engine::Task<void> {
        // On the first play the image stays transparent for these five frames, so the texture's
        // content before then is not seen.
        co_await engine::WaitFrames{5};
        if (ui->rawImage) ui->rawImage->color = {1, 1, 1, 1};
      }(this),
      gameObject()->weak_from_this());
}

void EventPreUI::StopAndUnloadVideo() {
  if (!vp) return;
  vp->Stop();
  vp->gameObject()->SetActive(false);
  engine::StartRoutine(
      [](EventPreUI* ui) -> engine::Task<void> {
        // The player is stopped and hidden at once, but its clip is released a frame later.
        co_await engine::NextFrame();
        ui->vp->SetUrl("");
        ui->clipLoaded = false;
      }(this),
      gameObject()->weak_from_this());
}

// Runs twice in a full sequence, after the video and again at the start, and displayShows counts
// both, with or without the hook.
void EventPreUI::EnableGameUI() {
  ++displayShows;
  if (hooks.enableGameUI) return hooks.enableGameUI();
  if (auto* ui = GameUIControl::instance) ui->gameObject()->SetActive(true);
}

void EventPreUI::StartCountdown(std::function<void()> onComplete, int from) {
  // Without a widget the completion callback still runs, at once, so whatever the caller hangs on
  // it is not lost. An empty callback is allowed and is tested before each call, since calling an
  // empty std::function throws.
  if (!countDown) {
    engine::Log::Warning("[Event] no countdown widget for the race start");
    if (onComplete) onComplete();
    return;
  }
  // The widget hides itself once "GO" has been shown.
  countDown->ShowCountDown(
      from, [onComplete = std::move(onComplete)] { if (onComplete) onComplete(); }, Tr("GO"));
}

}  // namespace quorin
