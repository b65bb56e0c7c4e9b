// The phone's screen: how long it stays lit without a touch. Headless it is only recorded, so
// that pages keeping the screen awake can be checked.
//
//   engine::Screen::sleepTimeout = engine::Screen::kNeverSleep;
//
// Main thread only.
#pragma once

namespace quorin::engine {

struct Screen {
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  // Seconds until the screen dims, or one of the values above.
  static inline int sleepTimeout = kSystemSetting;
};

}  // namespace quorin::engine
