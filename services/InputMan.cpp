/*
 * Key codes wait in a first-in, first-out queue; each FetchInput call takes one and looks up its
 * command at that moment.
 */
#include "services/InputMan.h"

#include "engine/Log.h"

namespace quorin {

void InputMan::InvokeInput(KeyCode key) { InputQueue.push_back(key); }

void InputMan::RegisterInput(KeyCode key, std::function<void()> callback) { dict[key] = std::move(callback); }

void InputMan::FetchInput() {
  if (InputQueue.empty()) return;
  KeyCode key = InputQueue.front();
  // Popped before the command runs, so keys that it queues itself wait for later calls.
  InputQueue.pop_front();
  auto it = dict.find(key);
  if (it == dict.end() || !it->second) {
    engine::Log::Info("[Input] no command for key ", static_cast<int>(key));
    return;
  }
  auto command = it->second;  // the command may rebind its own key
  command();
}

}  // namespace quorin
