// MusicMatchIndexUI: the music race index page of the home scene (page 20) with its single and
// double buttons, and the join sequence it shares with the race link: the daily opening
// window, the spinning-ability check, the class fetch, its music download and the race room.
//
//   MusicMatchIndexUI::JoinMusicMatch();            // for MusicMatchManager.musicMatchType
//   bool open = MusicMatchIndexUI::IsAllowEnter();  // inside the opening window now
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class MusicMatchIndexUI : public engine::Component {
 public:
  // Links to neighbours that the app composition sets (absent: the step is skipped).
  struct Hooks {
    std::function<int64_t()> localSecondsOfDay;  // the device's local time of day (default: local clock)
    // The device check before a ride of mode MusicMatch; `pass` runs when it passes.
    std::function<void(std::function<void()> pass)> checkDevices;
    std::function<void()> showSportsAbilityWarn;  // the spinning ability test warning
    std::function<void(const std::string& text)> fullScreenToast;
    std::function<void()> backHome;  // hides page 20 back to the home page
    std::function<void()> beforeJoin;  // refreshes the race configuration before a join
  };
  static inline Hooks hooks;

  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* singleBtn = nullptr;
  engine::ui::Button* doubleBtn = nullptr;
  engine::ui::Text* openTimeText = nullptr;  // the daily hours the races open

  static MusicMatchIndexUI* Create(engine::GameObject* parent);

  // Inside the daily window: entry 0 < local time of day < entry 1. A list with fewer than two
  // entries is a closed race.
  static bool IsAllowEnter();
  static bool IsAllowEnter(const std::vector<int64_t>& allowed, int64_t secondsOfDay);
  // "19:00-22:00" of the window (empty entries read 0:00).
  static std::string FormatTime();
  static std::string FormatTime(const std::vector<int64_t>& allowed);
  // The join sequence for the race type in the manager.
  static void JoinMusicMatch();
  // The buttons: the device check, then the join sequence for type 1 or 2.
  void OnSelectType(int type);

  void OnEnable() override;
};

}  // namespace quorin
