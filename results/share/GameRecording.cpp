/*
 * Films a ride's highlight as one MP4 made of consecutive shots, and restores the cameras, quality
 * and frame rate afterwards. StartRecord launches RecordFollow, which films up to the intro; the
 * show's podium callbacks then launch FourthRecording and FifthRecordin, and the latter closes the
 * file. One recorder and one clock span the whole show, while Pause and Resume drop and re-attach
 * the camera and audio inputs, so a shot can have its own camera and scene changes happen between
 * shots. StopAll cancels everything and raises generation_, which late callbacks compare with the
 * value they captured before touching any state.
 */
#include "results/share/GameRecording.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ToneSynth.h"
#include "engine/render/Camera.h"
#include "engine/media/ScreenCapture.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"
#include "engine/storage/Paths.h"

namespace quorin {
namespace fs = std::filesystem;
using engine::Log;
using engine::render::Camera;

namespace {
// Seconds. Caps only the waits computed from speed; the fixed shot time a caller adds comes on
// top.
constexpr double kMaxWait = 30;
constexpr double kStoppedSpeed = 0.1;  // m/s

// Narrows the view to almost nothing without disabling the camera. Restore, or the next shot's
// setup, has to put the field of view and far plane back.
void Blank(Camera* c) {
  if (!c) return;
  c->fieldOfView = 1;
  c->farClipPlane = 1;
}
}  // namespace

// Seconds until the rider covers the distance at the present speed: 120 m at 8 m/s gives 15, while
// 600 m gives 75 and is cut to 30. The negated test also sends a NaN speed to 0, and a negative
// distance clamps to 0.
double GameRecording::RemainTime(double distance, double speed) {
  if (!(speed >= kStoppedSpeed)) return 0;
  return std::clamp(distance / speed, 0.0, kMaxWait);
}

// Time to cover 20 m: 2 s at 10 m/s, and 40 s cut to 30 at 0.5 m/s. A stopped rider would give a
// useless quotient, so the shot's own length is used instead.
double GameRecording::EndCameraTurnTime(double speed, double shotSeconds) {
  if (!(speed >= kStoppedSpeed)) return std::clamp(shotSeconds, 0.0, kMaxWait);
  return std::clamp(20 / speed, 0.0, kMaxWait);
}

void GameRecording::Awake() {
  music_ = engine::GameObject::Create("RecordMusic", gameObject());
  backGround = music_->AddComponent<engine::AudioSource>();
  backGround->loop = true;
  backGround->Pause();
  if (!recordAudio) sampleRate = channelCount = 0;
}

void GameRecording::Start() {
  int t = matchType ? matchType() : 0;
  // Other match types keep their old files and get no presets from here; an unset matchType counts
  // as 0 and ends here too.
  if (t != 4 && t != 11) return;
  DeletePreRecord();
  targetFrame = 24;
  keyframeInterval = 2;
  // A preset's position in this list is the level StartRecord accepts, here 0 to 2.
  recordInfoList = {{0, 576, 1024, 24, 2, 5'000'000},
                    {1, 720, 1280, 26, 2, 8'000'000},
                    {2, 720, 1280, 28, 2, 10'000'000}};
}

void GameRecording::OnDestroy() { StopAll(); }

void GameRecording::DeletePreRecord() {
  std::string folder = outputFolder.empty() ? engine::Paths::PersistentDataPath() : outputFolder;
  std::error_code ec;
  // Only the recorder's own files: regular files of this folder named "recording_...".
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind("recording_", 0) != 0 || !it->is_regular_file(ec)) continue;
    // A separate error code, because ec ends the scan: a file that cannot be removed is logged and
    // the loop goes on to the next.
    std::error_code rm;
    if (fs::remove(it->path(), rm))
      Log::Info("file delete:", folder, "/", name);
    else
      Log::Warning("file delete error", folder, "/", name);
  }
}

void GameRecording::StartRecord(int level) {
  // Rejected before StopAll, so a bad level leaves a running recording untouched.
  if (level < 0 || level >= static_cast<int>(recordInfoList.size()) || !show) {
    Log::Warning("[Recording] no preset ", level, " in this ride");
    return;
  }
  StopAll();  // a new quality starts the whole show again
  selectIndex = level;
  mainRoutine_ = engine::StartRoutine(RecordFollow(recordInfoList[level]), gameObject()->Handle());
}

void GameRecording::StartFifthRecord() {
  if (!recorder_) return;
  closingRoutine_ = engine::StartRoutine(FifthRecordin(), gameObject()->Handle());
}

void GameRecording::BeginShot(const std::string& name) {
  Log::Info(name);
  pendingShot_ = name;
  shotStart_ = clock_ ? clock_->Timestamp() : 0;
}

// Files the pending shot with its length on the recording clock. Clearing the name makes a second
// call harmless, so two Pauses in a row add one entry. It must run while clock_ still exists.
void GameRecording::EndShot() {
  if (pendingShot_.empty() || !clock_) return;
  shots.push_back({pendingShot_, clock_->Timestamp() - shotStart_});
  pendingShot_.clear();
}

void GameRecording::StartRecording(const RecordInfo& info, std::vector<Camera*> cameras) {
  // Draws 0 to 3: 0 and 1 pick the first clip, 2 and 3 the second, so the odds are even. The clip
  // is bound by reference below, so each is synthesized once and kept for later recordings.
  drawn_ = std::uniform_int_distribution<int>(0, 3)(random);
  auto& clip = drawn_ < 2 ? backClip1 : backClip2;
  if (!clip) {
    // The highlight's music: an 8 s chord that loops without a seam (whole cycles of each note),
    // C major or A major by the draw.
    const std::vector<engine::Partial> chord =
        drawn_ < 2 ? std::vector<engine::Partial>{{261.625, 0.1f}, {329.625, 0.08f}, {392, 0.08f}}
                   : std::vector<engine::Partial>{{220, 0.1f}, {277.125, 0.08f}, {329.625, 0.08f}};
    // Whole cycles need frequencies in steps of 1/8 Hz: 261.625 Hz over 8 s is exactly 2093
    // cycles. Another length or pitch must keep that product whole, or the loop point clicks.
    clip = engine::AudioClip::FromSamples(drawn_ < 2 ? "yundongy" : "BGM", engine::SynthTone(8, chord, 0, 0));
  }
  backGround->clip = clip;
  backGround->mute = true;
  targetFrame = info.targetFrame;
  clock_ = std::make_unique<engine::RealtimeClock>();
  engine::Mp4Recorder::Options o;
  o.width = info.width;
  o.height = info.height;
  o.frameRate = static_cast<float>(info.targetFrame);
  o.sampleRate = recordAudio ? sampleRate : 0;
  o.channelCount = recordAudio ? channelCount : 0;
  o.videoBitRate = info.videoBitRate;
  o.keyframeInterval = info.keyframeInterval;
  o.audioBitRate = 64'000;
  std::string error;
  recorder_ = engine::Mp4Recorder::Create(
      o, outputFolder.empty() ? engine::Paths::PersistentDataPath() : outputFolder, &error);
  if (!recorder_) {
    Log::Error("[Recording] the recorder did not start: ", error);
    clock_.reset();
    return;
  }
  cameraInput_ = engine::CameraInput::Attach(*recorder_, *clock_, cameras);
  if (recordAudio) audioInput_ = engine::AudioInput::Attach(*recorder_, *clock_, backGround, true);
}

// Ends the current shot but keeps the recorder open for the next Resume. Scene changes made before
// that Resume are not filmed, as no camera input is attached.
void GameRecording::Pause() {
  // The frames and sound due up to now belong to the shot that ends here.
  if (cameraInput_) cameraInput_->Tick();
  if (audioInput_) audioInput_->Tick();
  cameraInput_.reset();
  audioInput_.reset();
  backGround->Pause();
  if (clock_) clock_->SetPaused(true);
  pause = true;
  EndShot();
}

void GameRecording::Resume(std::vector<Camera*> cameras) {
  pause = false;
  if (!recorder_ || !clock_) return;
  clock_->SetPaused(false);
  cameraInput_ = engine::CameraInput::Attach(*recorder_, *clock_, cameras);
  backGround->mute = audioInput_ == nullptr;
  if (recordAudio) audioInput_ = engine::AudioInput::Attach(*recorder_, *clock_, backGround, true);
  backGround->Play();
}

// Must be called during a shot: after a Pause there is no camera input, and it returns without
// finishing the file or calling done. The last frames and the shot's length are taken first, since
// both need the clock that is dropped below.
void GameRecording::StopRecording(std::function<void(const std::string&)> done) {
  if (!clock_ || !cameraInput_ || !recorder_) return;
  Log::Info("[Recording] clock ", clock_->Timestamp());
  cameraInput_->Tick();
  if (audioInput_) audioInput_->Tick();
  EndShot();
  backGround->mute = true;
  backGround->Stop();
  cameraInput_.reset();
  audioInput_.reset();
  clock_.reset();
  // The recorder stays alive until writing ends, by which time this object may be gone or a new
  // show begun. The callback tests the handle first, because reading generation_ through a dead
  // object would be invalid.
  uint64_t gen = generation_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  recorder_->FinishWriting([this, gen, alive, done = std::move(done)](const std::string& path) {
    if (alive.expired() || gen != generation_) return;  // closed meanwhile: nothing handed over
    recorder_.reset();
    if (path.empty()) return;  // the recorder logged why
    Log::Info(" >>>>>Saved recording to: ", path);
    if (done) done(path);
  });
}

// Undoes what RecordFollow changed. The fade's parent is its canvas object, so that is what gets
// switched off.
void GameRecording::Restore() {
  for (auto& [cam, fade] : dic)
    if (fade) fade->gameObject()->parent()->SetActive(false);
  if (setQuality && settingsQuality) setQuality(settingsQuality(), true);
  if (setTargetFrameRate) setTargetFrameRate(0);
  if (show) {
    if (Camera* main = show->MainCamera()) {
      main->fieldOfView = 40;
      main->farClipPlane = 200;
    }
    show->SetFollowRig(true);
  }
}

void GameRecording::StopAll() {
  // Raised before anything is torn down, so podium and file callbacks from the old show find a
  // different number and do nothing.
  ++generation_;
  for (auto* h : {&mainRoutine_, &podiumRoutine_, &closingRoutine_}) {
    if (*h) h->Stop();
    *h = {};
  }
  // Read before the recorder is dropped below; the scene is restored only if a recording had
  // actually started.
  bool wasRecording = recorder_ != nullptr;
  if (show) show->StopFeed();
  if (backGround) {
    backGround->mute = true;
    backGround->Stop();
  }
  audioInput_.reset();
  cameraInput_.reset();
  recorder_.reset();  // unfinished: dropped, never handed over
  clock_.reset();
  pendingShot_.clear();
  if (wasRecording) {
    Restore();
    if (show) show->HidePodium();
  }
}

// Runs at the start of each show, but a camera that already has a fade image keeps it.
void GameRecording::SetFadeImage() {
  if (!show) return;
  for (Camera* cam : {show->MainCamera(), show->EndCamera()})
    if (cam && !GetFadeImage(cam)) CreateFadeImage(cam);
}

engine::ui::Image* GameRecording::CreateFadeImage(Camera* camera) {
  // Over everything the recorded cameras compose, so the captured frames darken with it.
  auto go = engine::GameObject::Create("FadeImage", gameObject());
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->sortingOrder = 90;
  canvas->inCameraPictures = true;
  auto img = engine::GameObject::Create("Image", go.get());
  engine::ui::RectTransform::Of(img.get())->SetStretch();
  auto* picture = img->AddComponent<engine::ui::Image>();
  picture->color = {0, 0, 0, 0};
  go->SetActive(false);
  dic[camera] = picture;
  return picture;
}

engine::ui::Image* GameRecording::GetFadeImage(Camera* camera) const {
  auto it = dic.find(camera);
  return it == dic.end() ? nullptr : it->second;
}

// Darkens from clear to black and leaves the picture black and active; the caller must hide its
// canvas. Unscaled time matches the realtime waits of the shots, and the link ties the tween to
// the object whose raw pointer its lambdas hold.
void GameRecording::FadeOut(engine::ui::Image* picture, float time) {
  if (!isfadeOut || !picture) return;
  picture->color = {0, 0, 0, 0};
  picture->gameObject()->parent()->SetActive(true);
  engine::ui::Tween::To([picture] { return picture->color.a; }, [picture](float a) { picture->color.a = a; }, 1.0f, time)
      ->SetUnscaledTime(true)
      ->SetLink(picture->gameObject());
}

void GameRecording::CaptureCamera(Camera* camera, const std::string& texture, engine::ui::RawImage* picture) {
  // The camera draws this frame on top of the others, then gets its depth back.
  int formerDepth = camera ? camera->depth : 0;
  // With the main camera at depth 0, this one draws at 1. The main camera itself, or a null
  // camera, changes no depth.
  if (camera)
    if (Camera* main = Camera::Main(); main && main != camera) camera->depth = main->depth + 1;
  engine::Image frame = engine::ScreenCapture::CaptureScreenshotAsImage();
  if (camera) camera->depth = formerDepth;
  auto tex = std::make_shared<engine::Texture2D>(std::move(frame), texture);
  engine::render::Renderer::RegisterSprite(texture, engine::Sprite::Create(tex, texture));
  if (picture) picture->texture = texture;
}

// Takes the preset by value, so the coroutine holds its own copy across its waits. It ends once
// the podium is requested; the remaining shots are started by the callbacks.
engine::Task<void> GameRecording::RecordFollow(RecordInfo info) {
  SetFadeImage();
  recordCams.clear();
  shots.clear();
  isRecordFinish = false;
  Log::Info("targetFrame:", targetFrame, "  ", info.targetFrame, "  ", info.videoBitRate);
  if (setTargetFrameRate) setTargetFrameRate(info.targetFrame);
  show->SetFollowRig(false);
  show->PrepareOverlay();
  Camera* ui = show->UiCamera();
  Camera* main = show->MainCamera();
  recordCams = {ui, main};
  if (main) {
    main->transform().SetLocalPosition({0, 0.7f, 0});
    main->transform().SetLocalRotation(engine::Quaternion::Euler(5, 0, 0));
  }
  Blank(main);
  show->PreStartPlay();
  show->ShowOverlay(true);
  show->ShowCover(true);
  co_await engine::WaitEndOfFrame{};

  // Shot 1: the cover.
  StartRecording(info, {ui});
  if (!recorder_) co_return;
  // not shown: the shot's name goes to the log and the timing list
  BeginShot("第一个镜头");
  co_await engine::WaitSecondsRealtime(firstTime1);

  // Without the rider's own data, shots 2 to 4 are skipped and the cover leads straight to the
  // intro.
  if (show->HaveSelfData()) {
    Pause();
    show->StopFeed();
    show->StartPlay();
    show->SetFollowRig(true);
    if (main) {
      main->fieldOfView = 40;
      main->farClipPlane = 200;
    }
    co_await engine::WaitSecondsRealtime(1);
    // Shot 2: the replay behind the rider.
    show->ShowOverlay(false);
    show->ShowSelfView(0);
    Resume({main});
    // not shown: the shot's name goes to the log and the timing list
    BeginShot("第二个镜头");
    // Fixed when the shot begins: 80 m left at 10 m/s waits 8 s plus secondTime1, and a stopped
    // rider waits secondTime1 alone. Later speed changes do not alter it.
    co_await engine::WaitSecondsRealtime(RemainTime(show->RemainDistance(), show->OwnSpeed()) +
                                         secondTime1);
    // Shot 3: the finish camera with the result strip.
    Pause();
    show->SetFollowRig(false);
    Blank(main);
    show->ShowOverlay(true);
    show->ShowCover(false);
    show->ShowSelfView(1);
    show->ResetEndCamera();
    Camera* end = show->EndCamera();
    if (end) {
      end->farClipPlane = 150;
      end->depth = -2;
    }
    show->TurnEndCamera(0, static_cast<float>(EndCameraTurnTime(show->OwnSpeed(), secondTime2)),
                        25);
    Resume({end});
    // not shown: the shot's name goes to the log and the timing list
    BeginShot("第三个镜头");
    // The fade takes the last fadeOutTime of the shot, so secondTime2 is the total and should not
    // be shorter than the fade.
    co_await engine::WaitSecondsRealtime(secondTime2 - fadeOutTime);
    FadeOut(GetFadeImage(end), fadeOutTime);
    show->ShowOverlay(false);
    co_await engine::WaitSecondsRealtime(fadeOutTime);
    // Shot 4 uses the same camera and would otherwise be filmed behind the black picture.
    if (auto* fade = GetFadeImage(end)) fade->gameObject()->parent()->SetActive(false);
    show->KillEndCameraTween();
    show->StopFeed();
    Pause();
    co_await engine::NextFrame();
    if (end) {
      end->transform().SetLocalPosition({-4.66f, 0.8f, 0.13f});
      end->fieldOfView = 45;
    }
    // Restarts the ride feed for the second pass; the two seconds that follow are not filmed, and
    // the remaining distance is read afresh after them.
    show->PreStartPlay();
    show->StartPlay();
    co_await engine::WaitSecondsRealtime(2);
    // Shot 4: the second pass at the finish camera.
    Resume({end});
    // not shown: the shot's name goes to the log and the timing list
    BeginShot("第四个镜头");
    co_await engine::WaitSecondsRealtime(RemainTime(show->RemainDistance(), show->OwnSpeed()) +
                                         thirdTime1);
    show->StopFeed();
  }

  // Shot 5: the intro.
  Pause();
  show->ShowOverlay(true);
  show->ShowIntro(true);
  Resume({ui});
  // not shown: the shot's name goes to the log and the timing list
  BeginShot("第五个镜头");
  co_await engine::WaitSecondsRealtime(fourthTime1);
  show->ShowIntro(false);
  Pause();
  co_await engine::WaitEndOfFrame{};
  // Both callbacks can fire after this coroutine has finished, so they carry the handle and
  // generation instead of relying on its lifetime.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  uint64_t gen = generation_;
  show->ShowPodium(
      [this, alive, gen, main] {
        if (alive.expired() || gen != generation_) return;
        if (main) main->fieldOfView = 1;
        // The inner lambda takes self as a parameter because a coroutine keeps its parameters but
        // not its lambda's captures, and this lambda object is gone after the call. Storing the
        // routine lets StopAll cancel it.
        podiumRoutine_ = engine::StartRoutine(
            [](GameRecording* self) -> engine::Task<void> {
              co_await engine::WaitFrames{3};
              co_await self->FourthRecording();
            }(this),
            gameObject()->Handle());
      },
      [this, alive, gen] {
        if (!alive.expired() && gen == generation_) StartFifthRecord();
      });
}

engine::Task<void> GameRecording::FourthRecording() {
  backGround->Pause();
  // RecordFollow left the UI and main cameras at 0 and 1, so the podium cameras start at index 2.
  // Shot 6 uses the first and FifthRecordin the second, at index 3.
  for (Camera* c : show->PodiumCameras()) recordCams.push_back(c);
  // Shot 6: the podium, until its animation fires the closing event.
  Resume({recordCams.size() > 2 ? recordCams[2] : nullptr});
  // not shown: the shot's name goes to the log and the timing list
  BeginShot("第六个镜头");
  co_await engine::NextFrame();
}

engine::Task<void> GameRecording::FifthRecordin() {
  if (!show->IsMatchVideo()) co_await engine::NextFrame();
  Camera* podium3 = recordCams.size() > 3 ? recordCams[3] : nullptr;
  // Shot 7.
  Pause();
  Resume({podium3});
  // not shown: the shot's name goes to the log and the timing list
  BeginShot("第七个镜头");
  co_await engine::WaitSecondsRealtime(sixthTime1);
  // Shot 8: the result card on the podium.
  Pause();
  show->ShowSelfView(2);
  Resume({podium3});
  // not shown: the shot's name goes to the log and the timing list
  BeginShot("第八个镜头");
  co_await engine::WaitSecondsRealtime(seventhTime1);
  show->ShowOverlay(false);
  show->ShowSelfView(0);
  show->HidePodium();
  Log::Info("录制结束");
  // Shot 8 is left running because StopRecording needs its camera input. isRecordFinish turns true
  // only once a file has been written, while the Restore below does not wait for that.
  StopRecording([this](const std::string& path) {
    isRecordFinish = true;
    if (onRecorded) onRecorded(path);
  });
  Restore();
}

}  // namespace quorin
