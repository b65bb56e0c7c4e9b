// The finish highlight video of a race: a scripted show in the ride scene (cover, the finish
// replay behind the rider and at the finish camera, the intro, the podium and the result card)
// recorded shot by shot into one MP4 with a music track. The in-ride display holds it as
// `GameUIControl::gameRecording`; the video page starts it and receives the written file.
//
//   auto* rec = display->gameObject()->AddComponent<GameRecording>();
//   rec->show = std::make_unique<SceneRaceShow>(...);   // the race neighbours the script drives
//   rec->onRecorded = [](const std::string& path) { view->filePath = path; view->LoadMp4(); };
//   rec->StartRecord(2);                                 // 1280 x 720 at 28 frames a second
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/RecorderInputs.h"
#include "engine/ui/Image.h"

namespace quorin {

namespace engine {
class AudioSource;
struct AudioClip;
namespace render {
class Camera;
}
}  // namespace engine

// One recorder preset; the list index is the graphics quality level.
struct RecordInfo {
  int level = 0;
  int height = 0;
  int width = 0;
  int targetFrame = 0;
  int keyframeInterval = 2;
  int videoBitRate = 0;
};

// The race neighbours the show drives: the finish replay, the finish camera, the replay overlay,
// the own race result view, the podium and the ride's cameras. Main thread.
class RaceShow {
 public:
  virtual ~RaceShow() = default;
  // The finish replay holds enough of the own rider's states to replay the finish.
  virtual bool HaveSelfData() = 0;
  // The own rider's distance still to ride to the replay's end (m) and own speed (m/s).
  virtual double RemainDistance() = 0;
  virtual double OwnSpeed() = 0;
  virtual void PreStartPlay() = 0;
  virtual void StartPlay() = 0;  // replay and its message feed
  virtual void StopFeed() = 0;
  virtual bool IsMatchVideo() = 0;
  // Cameras: the ride's main camera, the overlay's render camera, the finish camera.
  virtual engine::render::Camera* MainCamera() = 0;
  virtual engine::render::Camera* UiCamera() = 0;
  virtual engine::render::Camera* EndCamera() = 0;
  virtual void ResetEndCamera() = 0;
  virtual void TurnEndCamera(float delay, float seconds, float degrees) = 0;
  virtual void KillEndCameraTween() = 0;
  virtual void SetFollowRig(bool enabled) = 0;
  // The replay overlay (cover, intro animation) and the own result view (part 1 top strip,
  // 2 data card, 0 hidden).
  // Fills the overlay's cover and readies its camera before the first shot.
  virtual void PrepareOverlay() {}
  virtual void ShowOverlay(bool visible) = 0;
  virtual void ShowCover(bool visible) = 0;
  virtual void ShowIntro(bool visible) = 0;
  virtual void ShowSelfView(int part) = 0;
  // Shows the podium; `animationEvent` runs when its animation fires the closing event.
  virtual void ShowPodium(std::function<void()> shown, std::function<void()> animationEvent) = 0;
  virtual void HidePodium() = 0;
  // The podium's two share cameras (empty before the podium shows).
  virtual std::vector<engine::render::Camera*> PodiumCameras() = 0;
};

class GameRecording : public engine::Component {
 public:
  // A recorded shot: its log name and length in the video (seconds).
  struct Shot {
    std::string name;
    double seconds = 0;
  };

  std::unique_ptr<RaceShow> show;
  // The written file's path, once per video (never for a failed or stopped one).
  std::function<void(const std::string& path)> onRecorded;
  // The mode of the ride (4 and 11 are races) and the graphics quality to restore afterwards.
  std::function<int()> matchType;
  std::function<void(int level, bool updateScreen)> setQuality;
  std::function<int()> settingsQuality;
  // The engine's target frame rate (0: the platform's default).
  std::function<void(int fps)> setTargetFrameRate;
  // The music draw 0..3 (seeded in tests).
  std::mt19937 random{std::random_device{}()};

  engine::AudioSource* backGround = nullptr;
  std::shared_ptr<engine::AudioClip> backClip1, backClip2;
  int sampleRate = 44100, channelCount = 2;
  bool recordAudio = true;
  bool pause = false;
  std::vector<RecordInfo> recordInfoList;
  bool isRecordFinish = false;
  int selectIndex = 0;
  int targetFrame = 24, keyframeInterval = 2;
  float firstTime1 = 3, secondTime1 = 3, secondTime2 = 2, thirdTime1 = 2.2f, fourthTime1 = 1.3f,
        sixthTime1 = 2, seventhTime1 = 2, fadeOutTime = 0.5f;
  bool isfadeOut = true;
  std::vector<engine::render::Camera*> recordCams;
  std::vector<Shot> shots;   // the shots of the current video, in order
  std::string outputFolder;  // default: the persistent data folder

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Deletes the recorder's own earlier files ("recording_*" in its output folder) only.
  void DeletePreRecord();
  // The fade overlays: one black picture over each of the main and the finish camera, hidden
  // until a shot fades out to black.
  void SetFadeImage();
  engine::ui::Image* CreateFadeImage(engine::render::Camera* camera);
  engine::ui::Image* GetFadeImage(engine::render::Camera* camera) const;
  // Shows the overlay transparent and darkens it to black over `time` seconds (when fading is on).
  void FadeOut(engine::ui::Image* picture, float time);
  std::map<engine::render::Camera*, engine::ui::Image*> dic;
  // One frame of `camera` as a picture named `texture`, shown by `picture` (the video page's
  // still; blank without a renderer).
  void CaptureCamera(engine::render::Camera* camera, const std::string& texture, engine::ui::RawImage* picture);
  void StartRecord(int level);
  void StartFifthRecord();
  void StartRecording(const RecordInfo& info, std::vector<engine::render::Camera*> cameras);
  void Pause();
  void Resume(std::vector<engine::render::Camera*> cameras);
  // Finishes the file; `done` gets its path (never called for a failed or missing recording).
  void StopRecording(std::function<void(const std::string&)> done);
  // Closing the video page: routines stopped, cameras and quality restored, no file handed over.
  void StopAll();
  bool recording() const { return recorder_ != nullptr; }
  int drawnMusic() const { return drawn_; }

  // The bounded waits: remaining replay time (0 below 0.1 m/s) and the finish camera's turn time
  // (the shot's own length below 0.1 m/s), each clamped to 0..30 s.
  static double RemainTime(double distance, double speed);
  static double EndCameraTurnTime(double speed, double shotSeconds);

 private:
  engine::Task<void> RecordFollow(RecordInfo info);
  engine::Task<void> FourthRecording();
  engine::Task<void> FifthRecordin();
  void BeginShot(const std::string& name);
  void EndShot();
  void Restore();

  std::unique_ptr<engine::Mp4Recorder> recorder_;
  std::unique_ptr<engine::RealtimeClock> clock_;
  std::unique_ptr<engine::CameraInput> cameraInput_;
  std::unique_ptr<engine::AudioInput> audioInput_;
  std::shared_ptr<engine::GameObject> music_;
  engine::RoutineHandle mainRoutine_, podiumRoutine_, closingRoutine_;
  std::string pendingShot_;
  double shotStart_ = 0;
  int drawn_ = -1;
  uint64_t generation_ = 0;  // grows with every video and every stop-all
};

}  // namespace quorin
