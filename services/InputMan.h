// The key-command queue: on-screen buttons and timers queue key codes that run the command bound
// to the key, one key a frame, oldest first, exactly as a pressed key would.
//
//   inputMan->RegisterInput(KeyCode::Alpha1, [] { DefaultView(); });
//   inputMan->InvokeInput(KeyCode::Alpha1);   // runs on the next frame
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <map>

#include "shell/ManagerSlots.h"

namespace quorin {

// The keys the app binds (values as the platform numbers them).
enum class KeyCode : int { Alpha0 = 48, Alpha1 = 49, Alpha2 = 50, Alpha3 = 51, Alpha4 = 52, Alpha5 = 53, Alpha6 = 54,
                           Escape = 27, Space = 32 };

class InputMan : public RootManager {
 public:
  static constexpr int kSlot = 27;
  std::deque<KeyCode> InputQueue;
  std::map<KeyCode, std::function<void()>> dict;

  // Queues the key.
  void InvokeInput(KeyCode key);
  // Binds the command to the key (replacing an earlier one).
  void RegisterInput(KeyCode key, std::function<void()> callback);
  // Runs the oldest queued key's command; a key without one is dropped.
  void FetchInput();
};

}  // namespace quorin
