// MusicPlayerUI: the rider's own music player in the ride: the ".ogg" files of a folder the
// rider chose (after agreeing to the music-use commitment), played one after the other through
// the voice service's background music, with previous / play / pause / next, a progress bar, a
// volume bar and a row per file (`MusicPlayerItem`).
//
//   auto* player = MusicPlayerUI::Create(display);     // GameUIControl.musicPlayerUI
//   player->gameObject()->SetActive(true);              // first showing: settings, list, UI
//
// Settings: "musicPlayerPath", "musicPlayerVolume" (0.5), "agreeMusicProtocol" (0/1).
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "shell/MessageHub.h"

namespace quorin {

enum class MusicPlayerState { Stop = 0, Play = 1, Pause = 2 };

// A row asks to play file `index`.
struct SetMusicMsg : HubMessage {
  int index = 0;
};
// The current file is now `index`.
struct ChangeMusicSuccMsg : HubMessage {
  int index = 0;
};

class MusicPlayerItem : public engine::Component {
 public:
  engine::ui::Text* NoText = nullptr;
  engine::ui::Text* songName = nullptr;
  engine::Color textNormalColor{1, 1, 1, 1}, textPlayColor{0.75f, 1, 0.21f, 1};
  engine::ui::Image* playImage = nullptr;
  engine::Color playNormalColor{1, 1, 1, 1}, playPlayColor{0.75f, 1, 0.21f, 1};
  engine::ui::Button* playButton = nullptr;
  int musicIndex = 0;
  SubscriptionToken token;
  int titleTextLength = 150;

  static MusicPlayerItem* Create(engine::GameObject* parent, MessageHub* hub);
  void SetData(int no, const std::string& name);
  void SetPlayState(bool isPlaying);
  void OnDestroy() override;

 private:
  MessageHub* hub_ = nullptr;
};

class MusicPlayerUI : public engine::Component {
 public:
  static constexpr float VolumeStep = 0.1f, MinVolume = 0, MaxVolume = 1;

  engine::ui::Text* titleText = nullptr;
  engine::ui::Slider* progressSlider = nullptr;
  bool isDrag = false;
  engine::GameObject* musicPlayerItemParent = nullptr;
  engine::ui::ScrollRect* musicPlayerScrollRect = nullptr;
  SubscriptionToken setMusicToken;
  engine::ui::Button *preMusicBtn = nullptr, *playMusicBtn = nullptr, *nextMusicBtn = nullptr,
                     *pauseMusicBtn = nullptr, *smallVolumeBtn = nullptr, *bigVolumeBtn = nullptr;
  engine::ui::Slider* volumeSlider = nullptr;
  engine::ui::Button* setMusicPathBtn = nullptr;
  engine::ui::Text* musicPathText = nullptr;
  engine::ui::Toggle* protocolToggle = nullptr;
  engine::ui::Button* protocolBtn = nullptr;
  bool agreeMusicProtocol = false;
  std::vector<std::string> musicFiles;
  MusicPlayerState musicPlayerState = MusicPlayerState::Stop;
  engine::RoutineHandle checkMusicPlayFinishCoroutine;
  bool handlePlayMusic = false;
  int musicPathTextLength = 170;
  int titleTextLength = 190;

  // The device's file picker: one file of any type; `picked` gets its path, or "" when the
  // rider cancelled (none: every pick is cancelled).
  static inline std::function<void(std::function<void(const std::string& path)> picked)> pickFile;

  static MusicPlayerUI* Create(engine::GameObject* parent, MessageHub* hub);

  int CurMusicIndex() const { return curMusicIndex_; }
  // Stores the index, tells the rows and scrolls the list to it.
  void CurMusicIndex(int index);
  void PlayMusic();
  void PauseMusic();
  void StopMusic();
  void TurnUpVolume();
  void TurnDownVolume();
  void AdjustVolume(float delta);
  void UpdateVolume(float value);
  void GetMusicFiles();
  void InitPlayList();
  void UpdateUI();
  std::string GetMusicName(int index) const;
  void ShowProtocol();
  void OnAgreeProtocol();
  void OnDisagreeProtocol();
  void OnSetMusicPath();
  void SetMusicPath();
  void PreMusic();
  void NextMusic();
  // The progress bar's drag and click.
  void OnProgressDragStart();
  void OnProgressDragEnd();
  void OnProgressClick();
  std::vector<MusicPlayerItem*> Rows() const { return rows_; }

  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Task<void> CheckMusicPlayFinish();
  engine::Task<void> WaitForAgreement();
  void ShowPlaying(bool playing);
  MessageHub* hub_ = nullptr;
  int curMusicIndex_ = 0;
  bool shownOnce_ = false;
  std::vector<MusicPlayerItem*> rows_;
};

}  // namespace quorin
