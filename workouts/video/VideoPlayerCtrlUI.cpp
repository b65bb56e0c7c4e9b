/*
 * Plays a step's coach video on one page with two presentations, full screen and small window,
 * which show the same named texture and share one player. A new address sets up the player and
 * texture, waits a few frames, then shows the page and starts playback; the player's events hide
 * the loading indicator, report errors and close the page at the end. The per-frame update watches
 * the play position and turns a stall into the same error state as a player error, from which a
 * retry seeks back to the last good position. A ticket counter lets a newer address cancel waits
 * begun for an older one, and a shown flag keeps the closing message to one per hide.
 */
#include "workouts/video/VideoPlayerCtrlUI.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/QualitySettings.h"
#include "engine/SystemInfo.h"
#include "engine/render/Renderer.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "net/http/Telemetry.h"
#include "net/pictures/ImageCache.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/PageStyle.h"
#include "workouts/page/WorkoutLeftUI.h"
#include "workouts/video/VideoManager.h"

namespace quorin {
namespace {

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size) {
  auto* img = page::MakeImage(parent, name, pos, size, engine::Color{0, 0, 0, 0.5f});
  return img->gameObject()->AddComponent<engine::ui::Button>();
}

// One presentation: the picture, the time text, the loading indicator, the retry panel with its
// button and a close button.
struct Presentation {
  // The object that is switched on and off to choose between full screen and window.
  engine::GameObject* root = nullptr;
  engine::ui::RawImage* image = nullptr;
};

// Only the root and picture are returned. The time text, loading indicator, retry panel and
// buttons are appended to the page's lists, so one call such as ShowLoading or ShowReTryPanel
// changes both presentations and they agree when the user switches between them.
Presentation MakePresentation(VideoPlayerCtrlUI& ui, engine::GameObject* parent, const std::string& name,
                              engine::Vector2 pos, engine::Vector2 size, bool stretch) {
  Presentation p;
  p.root = page::MakeRect(parent, name, pos, size);
  if (stretch) engine::ui::RectTransform::Of(p.root)->SetStretch();
  auto back = page::MakeImage(p.root, "background", {0, 0}, size, engine::Color{0, 0, 0, 1});
  engine::ui::RectTransform::Of(back->gameObject())->SetStretch();
  auto pic = engine::GameObject::Create(name == "fullscreenGo" ? "fullscreenImage" : "windowImage", p.root);
  auto* rt = engine::ui::RectTransform::Of(pic.get());
  if (stretch) {
    // The full-screen picture is centred with an explicit size, because Play refits it to the
    // parent's real size through sizeDelta. The window is 480 x 270, already 16:9, so its picture
    // simply stretches.
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = VideoPlayerCtrlUI::FitSize(size.x, size.y);
    rt->SetAnchoredPosition({0, 0});
  } else {
    rt->SetStretch();
  }
  p.image = pic->AddComponent<engine::ui::RawImage>();
  p.image->color = engine::Color::White();
  auto* time = page::MakeText(p.root, "timeText", {10, size.y - 34}, {160, 28}, 18);
  time->SetText("--:--/--:--");
  ui.timeTexts.push_back(time);
  auto* loading = page::MakeRect(p.root, "loading", {size.x / 2 - 30, size.y / 2 - 30}, {60, 60});
  loading->AddComponent<engine::ui::Image>()->color = engine::Color{1, 1, 1, 0.6f};
  loading->SetActive(false);
  ui.loadings.push_back(loading);
  auto* retry = page::MakeRect(p.root, "retryPanel", {size.x / 2 - 100, size.y / 2 - 40}, {200, 80});
  retry->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0.8f};
  auto* retryBtn = MakeButton(retry, "retryButton", {40, 20}, {120, 40});
  page::MakeText(retryBtn->gameObject(), "text", {0, 0}, {120, 40}, 18)->SetText(Tr("Retry"));
  retry->SetActive(false);
  ui.retryPanels.push_back(retry);
  ui.retryButtons.push_back(retryBtn);
  ui.closeButtons.push_back(MakeButton(p.root, "closeButton", {size.x - 44, 4}, {40, 40}));
  return p;
}

}  // namespace

// Fits by width first and falls back to height when the result would be too tall. A parent of 1000
// x 1000 gives about 1000 x 562.5; for 2400 x 1080 the width would need a height of 1350, so the
// height wins and the result is about 1920 x 1080.
engine::Vector2 VideoPlayerCtrlUI::FitSize(float w, float h) {
  if (w / kAspect <= h) return {w, w / kAspect};
  return {h * kAspect, h};
}

std::string VideoPlayerCtrlUI::FormatTime(double seconds) {
  // The negated comparison also catches NaN, which a plain "seconds < 0" would let through to the
  // integer cast.
  if (!(seconds >= 0)) seconds = 0;
  long whole = static_cast<long>(seconds);
  char buf[32];
  // Minutes are not carried into hours: 65.9 gives "01:05" and 3725 gives "62:05".
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", whole / 60, whole % 60);
  return buf;
}

VideoPlayerCtrlUI* VideoPlayerCtrlUI::Build(engine::GameObject* go) {
  auto* ui = go->AddComponent<VideoPlayerCtrlUI>();
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->SetStretch();
  engine::Vector2 full{1920, 1080};
  auto fs = MakePresentation(*ui, go, "fullscreenGo", {0, 0}, full, true);
  ui->fullscreenGo = fs.root;
  ui->fullscreenImage = fs.image;
  ui->HideButton = MakeButton(fs.root, "HideButton", {full.x - 92, 4}, {40, 40});
  auto win = MakePresentation(*ui, go, "windowGo", {1920 - 500, 120}, {480, 270}, false);
  ui->windowGo = win.root;
  ui->windowImage = win.image;
  ui->showButton = MakeButton(win.root, "showButton", {480 - 92, 4}, {40, 40});
  ui->fullscreenGo->SetActive(false);
  ui->windowGo->SetActive(false);
  ui->coachMiniGo = page::MakeRect(go, "coachMiniGo", {1920 - 500, 400}, {300, 60});
  ui->coachMiniHeader = page::MakeImage(ui->coachMiniGo, "coachMiniHeader", {0, 0}, {60, 60}, engine::Color::White());
  ui->coachNameText = page::MakeText(ui->coachMiniGo, "coachNameText", {70, 14}, {220, 32}, 20);
  ui->coachMiniGo->SetActive(false);
  auto playerGo = engine::GameObject::Create("VideoPlayer", go);
  ui->videoPlayer = playerGo->AddComponent<engine::VideoPlayer>();
  // Must come after the player and all buttons exist: Wire skips null pointers and walks the
  // button lists as they are at this moment, so a button added later gets no listener.
  ui->Wire();
  return ui;
}

void VideoPlayerCtrlUI::Start() {
  started_ = true;
  instance = this;
  if (auto* vm = VideoManager::Current()) SetAudioVolume(vm->GetVideoVolume());
  // Playback may have shown the page before Start runs; then the chosen presentation, the picture
  // and the retry panel are left as they are.
  if (!shown_) {
    inFullScreen = false;
    ClearTexture();
    ShowReTryPanel(false);
  }
  SetCoachUI();
}

// The buttons and the player's events, wired when the page is built (before it is first shown).
void VideoPlayerCtrlUI::Wire() {
  if (showButton) showButton->onClick.AddListener([this] { SetFullScreen(true); });
  if (HideButton) HideButton->onClick.AddListener([this] { SetFullScreen(false); });
  for (auto* b : closeButtons) b->onClick.AddListener([this] { CloseFunc(); });
  for (auto* b : retryButtons) b->onClick.AddListener([this] { RetryVideo(); });
  if (!videoPlayer) return;
  videoPlayer->started = [](engine::VideoPlayer& p) { engine::Log::Info("[WorkoutVideo] started ", p.url()); };
  // At the end of the video the page hides as if closed, but the texture is kept, so the next
  // address reuses it. CloseFunc releases it instead.
  videoPlayer->loopPointReached = [this](engine::VideoPlayer&) {
    ClearTexture();
    if (renderTexture) renderTexture->image().Fill({});
    engine::SetActiveFast(fullscreenGo, false);
    engine::SetActiveFast(windowGo, false);
    SetPageShown(false);
  };
  videoPlayer->prepareCompleted = [this](engine::VideoPlayer&) {
    // The ticket and the seek flag are passed as they stand now, since both can change while the
    // task waits.
    engine::StartDetached(AfterPrepared(ticket_, isErrorSeek));
  };
  videoPlayer->seekCompleted = [this](engine::VideoPlayer&) {
    // Ends a retry: Update resumes recording the position and checking for stalls once this flag
    // is cleared.
    isErrorSeek = false;
    ShowLoading(false);
  };
  videoPlayer->frameReady = [](engine::VideoPlayer&, int64_t) {};
  videoPlayer->clockResyncOccurred = [](engine::VideoPlayer&) { engine::Log::Info("[WorkoutVideo] clock resync"); };
  videoPlayer->errorReceived = [this](engine::VideoPlayer&, const std::string& message) {
    engine::Log::Error("视频播放出现错误：", message);
    HandleErrorState();
    nlohmann::json body = {{"error", message}, {"Model", engine::SystemInfo::DeviceModel()}};
    Telemetry::SendEventToDataCollection("VideoPlayerError", "Error", body.dump());
  };
}

// Finishes a prepared start. A normal start hides the loading indicator after two frames; a retry
// seeks to errorTime and leaves the indicator up until seekCompleted hides it. Both hide the retry
// panel at the end.
engine::Task<void> VideoPlayerCtrlUI::AfterPrepared(uint64_t ticket, bool seek) {
  auto alive = gameObject()->Handle();
  if (seek) {
    SetVideoTime(static_cast<float>(errorTime));
  } else {
    co_await engine::WaitFrames{2};
    // The handle is tested first because ticket_ is a member and must not be read once the object
    // is gone. The same order is needed after each wait.
    if (alive.expired() || ticket != ticket_) co_return;
    ShowLoading(false);
  }
  co_await engine::WaitFrames{1};
  if (alive.expired() || ticket != ticket_) co_return;
  ShowReTryPanel(false);
}

// Fills the coach badge from the selected workout's preview data, looked up by its cid. Another
// ride mode, no selected workout or no preview entry hides the badge.
void VideoPlayerCtrlUI::SetCoachUI() {
  auto* gc = GameController::manager;
  auto* tm = TrainingMan::Instance();
  MatchType mode = gc ? gc->CurMatchType() : MatchType::FreeRide;
  Workout* w = nullptr;
  if (tm && mode == MatchType::MusicWorkout) w = tm->selectedMusicWorkout.get();
  if (tm && mode == MatchType::Workout) w = tm->selectedNormalWorkout.get();
  PreWorkoutPtr pre;
  if (w) {
    auto it = tm->preWorkoutDict.find(w->cid);
    if (it != tm->preWorkoutDict.end()) pre = it->second;
  }
  if (!pre) {
    engine::SetActiveFast(coachMiniGo, false);
    return;
  }
  const CoachData& coach = pre->coachData;
  // The default picture goes in before the download, so an earlier coach's portrait does not stay
  // visible while the new one loads or when there is none.
  if (coachMiniHeader) coachMiniHeader->sprite = defaultHeaderSprite;
  if (coachNameText) coachNameText->SetText(coach.name);
  if (coach.header.empty()) {
    // Without a portrait, a name or a description is enough to show the badge; it hides only when
    // both are empty.
    engine::SetActiveFast(coachMiniGo, !(coach.name.empty() && coach.desc.empty()));
    return;
  }
  engine::SetActiveFast(coachMiniGo, true);
  if (coachMiniHeader)
    engine::StartDetached(ImageCache::DownloadImage(coach.header, ImageTarget::Of(coachMiniHeader), {}));
}

void VideoPlayerCtrlUI::StartPlayVideoByUrl(const std::string& url) {
  ShowReTryPanel(false);
  isErrorSeek = false;
  if (!videoPlayer) return;
  videoPlayer->SetUrl(url);
  // Created on first use and again after ReleaseTexture; otherwise the same texture serves video
  // after video. The images refer to it by name, so it has to be registered under kTextureName.
  if (!renderTexture) {
    renderTexture = std::make_shared<engine::Texture2D>(kTextureWidth, kTextureHeight);
    renderTexture->name = kTextureName;
    engine::render::Renderer::RegisterSprite(kTextureName, engine::Sprite::Create(renderTexture, kTextureName));
  }
  for (auto* img : {fullscreenImage, windowImage}) {
    if (!img) continue;
    img->texture = kTextureName;
    img->gameObject()->SetActive(true);
  }
  // Assigned on each start because ReleaseTexture clears the player's target.
  videoPlayer->targetTexture = renderTexture;
  // Raising the ticket cancels a start still waiting. If a second address arrives within three
  // frames, the first task wakes with ticket 1, finds ticket_ at 2 and returns, so Play runs once,
  // for the newer address.
  engine::StartDetached(StartLater(++ticket_));
}

engine::Task<void> VideoPlayerCtrlUI::StartLater(uint64_t ticket) {
  auto alive = gameObject()->Handle();
  co_await engine::WaitFrames{3};
  if (alive.expired() || ticket != ticket_) co_return;
  Play();
}

void VideoPlayerCtrlUI::Play() {
  SetPageShown(true);
  // A presentation already on screen is kept; when both are hidden, as after a close, the last
  // chosen one in inFullScreen returns.
  if (!(fullscreenGo && fullscreenGo->activeSelf()) && !(windowGo && windowGo->activeSelf())) SetFullScreen(inFullScreen);
  ClearTexture();
  ShowLoading(true);
  if (fullscreenImage && fullscreenGo) {
    auto* parent = engine::ui::RectTransform::Of(fullscreenGo);
    // The parent's current size is used, which can differ from the 1920 x 1080 assumed when the
    // page was built.
    engine::Rect r = parent->rect();
    auto* rt = engine::ui::RectTransform::Of(fullscreenImage->gameObject());
    rt->sizeDelta = FitSize(r.width, r.height);
  }
  if (videoPlayer) videoPlayer->Play();
}

void VideoPlayerCtrlUI::Pause() {
  if (videoPlayer) videoPlayer->Pause();
}

// Halts playback and blanks the picture but leaves the page shown, so no closing message is sent;
// CloseFunc does the full close.
void VideoPlayerCtrlUI::Stop() {
  ClearTexture();
  if (videoPlayer) videoPlayer->Stop();
}

void VideoPlayerCtrlUI::CloseFunc() {
  if (videoPlayer) videoPlayer->Stop();
  ReleaseTexture();
  // Both presentations are switched off so that the next Play finds neither active and restores
  // the one in inFullScreen.
  engine::SetActiveFast(fullscreenGo, false);
  engine::SetActiveFast(windowGo, false);
  SetPageShown(false);
}

void VideoPlayerCtrlUI::SetFullScreen(bool full) {
  inFullScreen = full;
  engine::SetActiveFast(fullscreenGo, full);
  engine::SetActiveFast(windowGo, !full);
}

void VideoPlayerCtrlUI::SetVideoTime(float seconds) {
  if (videoPlayer) videoPlayer->SetTime(seconds);
}

float VideoPlayerCtrlUI::GetVideoTime() const { return videoPlayer ? static_cast<float>(videoPlayer->time()) : 0; }

bool VideoPlayerCtrlUI::GetIsPlaying() const { return videoPlayer && videoPlayer->isPlaying(); }

int VideoPlayerCtrlUI::GetAudioTrackCount() const { return videoPlayer ? videoPlayer->controlledAudioTrackCount() : 0; }

void VideoPlayerCtrlUI::SetAudioVolume(float volume) {
  if (!videoPlayer) return;
  videoPlayer->SetControlledAudioTrackCount(1);
  videoPlayer->SetDirectAudioVolume(0, volume);
  for (int i = 0; i < videoPlayer->controlledAudioTrackCount(); ++i) videoPlayer->SetDirectAudioVolume(i, volume);
  engine::Log::Info("count", videoPlayer->controlledAudioTrackCount(), " volume+", volume);
}

void VideoPlayerCtrlUI::SetPageShown(bool shown) {
  bool was = shown_;
  // Set before SetActive, because deactivating the object can run OnDisable. That method returns
  // early when shown_ is already false, which keeps the video from being closed, and the reset
  // published, twice.
  shown_ = shown;
  gameObject()->SetActive(shown);
  if (engine::GameObject* nearby = nearbyPanel ? nearbyPanel() : nullptr) engine::SetActiveFast(nearby, !shown);
  // Published only on the change from shown to hidden; hiding a hidden page sends nothing.
  if (!shown && was) PublishReset();
}

void VideoPlayerCtrlUI::ShowReTryPanel(bool show) {
  for (auto* p : retryPanels) engine::SetActiveFast(p, show);
}

void VideoPlayerCtrlUI::ShowLoading(bool show) {
  for (auto* l : loadings) engine::SetActiveFast(l, show);
}

void VideoPlayerCtrlUI::RetryVideo() {
  ShowReTryPanel(false);
  Play();
  // Makes the next prepareCompleted seek to errorTime, and stops Update from overwriting errorTime
  // with an early position before that seek is done.
  isErrorSeek = true;
  Telemetry::SendButtonClickEvent("RetryVideo", "Play");
}

// Common end of a player error and a detected stall. The stall timer restarts from zero so a retry
// gets the full interval, while errorTime is left alone because the retry resumes from it.
void VideoPlayerCtrlUI::HandleErrorState() {
  timeSinceLastChange = 0;
  if (videoPlayer) videoPlayer->Stop();
  ShowLoading(false);
  ShowReTryPanel(true);
}

void VideoPlayerCtrlUI::Update() {
  bool playing = GetIsPlaying();
  std::string text = "--:--/--:--";
  if (playing) text = FormatTime(videoPlayer->time()) + "/" + FormatTime(videoPlayer->length());
  for (auto* t : timeTexts) t->SetText(text);
  if (!playing || isErrorSeek) return;
  double t = videoPlayer->time();
  // A position of zero is neither progress nor a stall, and must not replace the saved errorTime.
  if (t <= 0) return;
  errorTime = t;
  // Compares with the previous frame's position, in either direction. A step from 42.00 to 42.03
  // resets the timer; a position held at 42.00 adds each frame's time until 10 s are reached, and
  // a retry then resumes at 42.00.
  if (std::fabs(static_cast<float>(t - lastErrorTime)) > errorThreshold) {
    timeSinceLastChange = 0;
  } else {
    timeSinceLastChange += static_cast<float>(engine::MainLoop::Get().DeltaTime());
    if (timeSinceLastChange >= errorTimeCheckInterval) HandleErrorState();
  }
  lastErrorTime = t;
}

void VideoPlayerCtrlUI::ClearTexture() {
  if (!renderTexture) return;
  renderTexture->image().Fill({});
  renderTexture->Apply();
}

// Drops the player's target, the registered sprite and the page's own pointer, since any one left
// behind would keep the texture alive. The empty pointer also tells StartPlayVideoByUrl to create
// a new one.
void VideoPlayerCtrlUI::ReleaseTexture() {
  if (videoPlayer) videoPlayer->targetTexture.reset();
  if (renderTexture) engine::render::Renderer::RegisterSprite(kTextureName, nullptr);
  renderTexture.reset();
}

void VideoPlayerCtrlUI::PublishReset() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(ResetWorkoutVideoImage{{this}});
}

void VideoPlayerCtrlUI::OnDisable() {
  // Hidden from outside (the result page): the video is closed as by its close button.
  if (!shown_ || gameObject()->destroyed()) return;
  // Cleared first, so a later SetPageShown(false) does not publish the reset again. An object
  // being destroyed does not get this far; OnDestroy stops the player and frees the texture.
  shown_ = false;
  if (videoPlayer) videoPlayer->Stop();
  ReleaseTexture();
  PublishReset();
}

void VideoPlayerCtrlUI::OnDestroy() {
  if (videoPlayer) videoPlayer->Stop();
  ReleaseTexture();
  // Back to the manager's "no video" index, so it does not go on counting a step video as current
  // after its page is gone.
  if (auto* vm = VideoManager::Current()) vm->curVideoIndex = -1;
  // Another page may have taken over the pointer in its own Start; only the current holder clears
  // it.
  if (instance == this) instance = nullptr;
}

void PlayVideoOnImage::Awake() {
  auto [w, h] = engine::QualitySettings::ScreenResolution();
  engine::QualitySettings::SetResolution(w, h, true);
}

void PlayVideoOnImage::Update() {
  // The image keeps its earlier texture until the player has a target and a first picture.
  if (!videoPlayer || !targetImage || !videoPlayer->targetTexture || !videoPlayer->hasPicture()) return;
  // Registers the sprite again only when the name is unknown or the player has been given another
  // target texture. Components showing different players at once need different texture names, or
  // each would replace the other's sprite.
  if (engine::render::Renderer::FindSprite(textureName) == nullptr ||
      engine::render::Renderer::FindSprite(textureName)->texture != videoPlayer->targetTexture)
    engine::render::Renderer::RegisterSprite(textureName, engine::Sprite::Create(videoPlayer->targetTexture, textureName));
  targetImage->texture = textureName;
}

}  // namespace quorin
