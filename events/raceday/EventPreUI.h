// EventPreUI: the pre-race panel of a race (mode 4) and a room race (mode 11). Before the start it
// shows the race's name, distance, duration, climb and rider count with a live countdown; ten
// seconds before the start it plays the start video, then shows the in-ride display, selects
// view 1 and counts 3-2-1 "GO" onto the start. A series race asks for the same sequence with
// `PlayStartGameVideoMessage`.
//
//   auto* pre = EventPreUI::Build(displayObject);
//   pre->countDown = composition.countDown;     // the display's 3-2-1 widget
//   loop.RunFor(1);                             // texts filled, the countdown ticking
//
// Main thread only; lives and dies with the ride scene.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

namespace engine {
class VideoPlayer;
}
class CountDownAnim;

// The figures the panel shows of the race being entered.
struct PreRaceInfo {
  std::string name;
  int64_t start_at = 0;    // Unix seconds
  double durationS = 0;    // the event's duration, or the room's closing time after the start
  int enroll_num = 0;
  float distance = 0;      // m
  float elevation = 0;     // m
};

class EventPreUI : public engine::Component {
 public:
  static EventPreUI* instance;  // the ride scene's panel (nullptr outside race rides)
  static constexpr const char* VideoClipPath = "movie_032";
  static constexpr float VideoPlayDuration = 7;
  static constexpr int kZudadBuildIndex = 11;  // the scene of downloaded maps: no start video
  // The picture the start video is decoded into, shown by `rawImage`.
  static constexpr const char* kVideoTextureName = "EventPreUI/StartVideo";
  static constexpr int kVideoTextureWidth = 640, kVideoTextureHeight = 360;
  // The video's canvas: over the ride's panels (the map's 5), under its data panel's 75.
  static constexpr int kVideoSortingOrder = 70;

  // Neighbours; absent ones use the root, the event store and the race control.
  struct Hooks {
    std::function<MatchType()> mode;
    std::function<int64_t()> serverNow;                 // ms
    std::function<std::optional<PreRaceInfo>()> room;   // the room race's figures
    std::function<int()> roomParticipants;
    std::function<bool()> inObserverMode;
    std::function<bool()> eventInitFinish;
    // The nearby list's online count (message 264); nullopt while the ride has no list.
    std::function<std::optional<int>()> onlineUsers;
    std::function<int()> sceneBuildIndex;               // default: the active scene's
    std::function<void()> enableGameUI;                 // default: the display's object shown
    std::function<void()> pressViewKey;                 // default: key 1 through the input manager
  };
  static inline Hooks hooks;

  engine::GameObject* window = nullptr;
  engine::ui::Text *countdownText = nullptr, *nameText = nullptr, *distanceText = nullptr,
                   *durationText = nullptr, *climbText = nullptr, *orderText = nullptr;
  engine::VideoPlayer* vp = nullptr;
  engine::ui::Image* rawImage = nullptr;
  CountDownAnim* countDown = nullptr;  // the in-ride display's countdown widget
  bool clipLoaded = false;             // the start video is loaded (kept until unloaded)
  int curStep = 0;                     // 0 idle, 1 start video, 2 countdown, 4 started
  int displayShows = 0;                // times the sequence showed the in-ride display
  int countUpdaterStarts = 0;

  // Builds the panel under `parent` (hidden until the race data is there).
  static EventPreUI* Build(engine::GameObject* parent);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // Fills the texts from the race and restarts the rider-count updater (modes 4 and 11).
  void Fill();
  void StartMatchCameraMove();
  void PlayVideo();
  void StopAndUnloadVideo();
  void EnableGameUI();
  void StartCountdown(std::function<void()> onComplete, int from = 3);
  bool IsZudadMap() const;
  engine::Task<void> UpdateEnrollNum();

  // The text of a distance or climb: "1.2km" from 1000 m on, else "999.0m".
  static std::string DistanceText(float metres);
  // The duration figure: whole minutes of an event, the room's minutes as a plain decimal.
  static std::string MinutesText(double seconds, bool room);
  // The countdown text of `sec` seconds to the start.
  static std::string CountdownText(double sec);

 private:
  MatchType Mode() const;
  std::optional<PreRaceInfo> Race() const;
  int64_t Now() const;
  SubscriptionToken playerVideoToken_;
  engine::RoutineHandle countUpdater_;
  int sequence_ = 0;  // a newer sequence ends the waits of an older one
};

}  // namespace quorin
