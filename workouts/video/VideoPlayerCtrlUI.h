// The in-ride video player page of workouts and music classes ("GameUI/WorkoutVideoUI"): plays a
// step's coach video into a 720 x 405 picture shown full-screen (fitted to 16:9) or in a small
// window, with the play time, a loading indicator, the coach badge, stall detection (10 s without
// the position moving by more than 0.01 s) and a retry that resumes where playback stopped.
// Hiding the page tells the step list that the video was closed (ResetWorkoutVideoImage).
//
//   auto* page = VideoPlayerCtrlUI::Build(displayObject);   // hidden until a video plays
//   page->StartPlayVideoByUrl("http://127.0.0.1:8080/v/coach_sd.mp4");
//
// PlayVideoOnImage shows a video player's picture on an image. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class VideoPlayerCtrlUI : public engine::Component {
 public:
  static constexpr const char* kTemplate = "GameUI/WorkoutVideoUI";
  // The name the picture is drawn under (the images' texture).
  static constexpr const char* kTextureName = "WorkoutVideoTexture";
  static constexpr int kTextureWidth = 720, kTextureHeight = 405;
  static constexpr float kAspect = 1.7777777f;

  static inline VideoPlayerCtrlUI* instance = nullptr;

  engine::VideoPlayer* videoPlayer = nullptr;
  engine::ui::Button *showButton = nullptr, *HideButton = nullptr;
  std::vector<engine::ui::Button*> closeButtons;
  double errorTime = 0;
  double lastErrorTime = 0;
  std::shared_ptr<engine::Texture2D> renderTexture;
  engine::ui::RawImage *fullscreenImage = nullptr, *windowImage = nullptr;
  engine::GameObject *fullscreenGo = nullptr, *windowGo = nullptr;
  std::vector<engine::GameObject*> retryPanels;
  std::vector<engine::ui::Button*> retryButtons;
  std::vector<engine::ui::Text*> timeTexts;
  std::vector<engine::GameObject*> loadings;
  engine::GameObject* coachMiniGo = nullptr;
  engine::ui::Image* coachMiniHeader = nullptr;
  std::string defaultHeaderSprite = "coach_default_header";
  engine::ui::Text* coachNameText = nullptr;
  float timeSinceLastChange = 0;
  float errorThreshold = 0.01f;
  float errorTimeCheckInterval = 10;
  bool inFullScreen = false;
  bool isErrorSeek = false;

  // Builds the page's widgets and the component on the display's object `go` (hidden).
  static VideoPlayerCtrlUI* Build(engine::GameObject* go);

  // Prepares and starts playback of `url` (3 frames later).
  void StartPlayVideoByUrl(const std::string& url);
  void Play();
  void PlayVideo() { Play(); }
  void Pause();
  void PauseVideo() { Pause(); }
  void Stop();
  // Stops, releases the picture, hides both presentations and the page.
  void CloseFunc();
  void SetFullScreen(bool full);
  void SetVideoTime(float seconds);
  float GetVideoTime() const;
  bool GetIsPlaying() const;
  int GetAudioTrackCount() const;
  void SetAudioVolume(float volume);
  // Shows or hides the page; the in-ride nearby panel takes the opposite state.
  void SetPageShown(bool shown);
  // The in-ride nearby panel's object (none: no panel to switch; the display installs it).
  static inline std::function<engine::GameObject*()> nearbyPanel;
  void ShowReTryPanel(bool show);
  void ShowLoading(bool show);
  void SetCoachUI();
  void RetryVideo();
  void HandleErrorState();
  // "mm:ss" of whole minutes and seconds.
  static std::string FormatTime(double seconds);
  // The size of a 16:9 picture fitted into a parent of w x h.
  static engine::Vector2 FitSize(float w, float h);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Wire();
  void ClearTexture();
  void ReleaseTexture();
  void PublishReset();
  engine::Task<void> StartLater(uint64_t ticket);
  engine::Task<void> AfterPrepared(uint64_t ticket, bool seek);
  bool started_ = false;
  bool shown_ = false;
  uint64_t ticket_ = 0;
};

// Shows a video player's current picture on an image (a full-screen video scene).
class PlayVideoOnImage : public engine::Component {
 public:
  engine::VideoPlayer* videoPlayer = nullptr;
  engine::ui::RawImage* targetImage = nullptr;
  std::string textureName = "PlayVideoOnImage";
  void Awake() override;
  void Update() override;
};

}  // namespace quorin
