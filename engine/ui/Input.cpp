#include "engine/ui/Input.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/MainLoop.h"
#include "engine/Task.h"

namespace quorin::engine::ui {
namespace {

// The frame an edge belongs to; stale edges (an earlier run of the loop) never match.
struct Edge {
  int64_t frame = -1;
  double stamp = -1;
};

int64_t TargetFrame() {
  auto& loop = MainLoop::Get();
  return loop.InFrame() ? loop.FrameCount() : loop.FrameCount() + 1;
}

bool Now(const Edge& e) {
  auto& loop = MainLoop::Get();
  if (e.stamp > loop.UnscaledTime() + 1e-9) return false;  // from before a loop reset
  return e.frame == TargetFrame();
}

Edge Mark() { return {TargetFrame(), MainLoop::Get().UnscaledTime()}; }

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
constexpr size_t kButtons = 3;

struct TouchState {
  Touch touch;
  Edge edge;  // frame of the last event
  bool held = false;
};

struct State {
  std::array<bool, kKeys> held{};
  std::array<Edge, kKeys> down{}, up{};
  std::array<bool, kButtons> mouseHeld{};
  std::array<Edge, kButtons> mouseDown{}, mouseUp{};
  Vector2 mouse;
  std::vector<TouchState> touches;
  // The latest frame any key's down edge belongs to: no key went down in a frame past it, so
  // the many questions a frame about keys nobody pressed are answered without their edges.
  int64_t latestDown = -1;
};
// Made before any code runs (no guard asked at each of the many reads a frame).
constinit State g_state;
State& S() {
  return g_state;
}

size_t K(KeyCode k) { return std::min(static_cast<size_t>(k), kKeys - 1); }
bool ValidButton(int b) { return b >= 0 && static_cast<size_t>(b) < kButtons; }

// Lets go of `key` at the end of the frame it went down in; the up edge shows in the next one.
Task<void> ReleaseLater(KeyCode key, int64_t downFrame) {
  auto& loop = MainLoop::Get();
  while (loop.FrameCount() < downFrame || !loop.InFrame()) co_await NextFrame();
  co_await WaitEndOfFrame{};
  size_t k = std::min(static_cast<size_t>(key), kKeys - 1);
  if (!S().held[k]) co_return;
  S().held[k] = false;
  S().up[k] = {loop.FrameCount() + 1, loop.UnscaledTime()};
}

void Prune() {
  auto& t = S().touches;
  std::erase_if(t, [](const TouchState& s) { return !s.held && !Now(s.edge); });
}

}  // namespace

bool Input::GetKey(KeyCode key) { return S().held[K(key)]; }
bool Input::GetKeyDown(KeyCode key) {
  State& s = S();
  return s.latestDown >= TargetFrame() && Now(s.down[K(key)]);
}
bool Input::KeysMayBeDown() { return S().latestDown >= TargetFrame(); }
bool Input::GetKeyUp(KeyCode key) { return Now(S().up[K(key)]); }
bool Input::anyKeyDown() {
  for (size_t i = 1; i + 1 < kKeys; ++i)
    if (Now(S().down[i])) return true;
  for (size_t b = 0; b < kButtons; ++b)
    if (Now(S().mouseDown[b])) return true;
  return false;
}

bool Input::GetMouseButton(int b) { return ValidButton(b) && S().mouseHeld[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && Now(S().mouseDown[static_cast<size_t>(b)]); }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && Now(S().mouseUp[static_cast<size_t>(b)]); }
Vector2 Input::mousePosition() { return S().mouse; }

int Input::touchCount() {
  Prune();
  return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
  Prune();
  if (index < 0 || index >= static_cast<int>(S().touches.size())) return {};
  TouchState& s = S().touches[static_cast<size_t>(index)];
  Touch t = s.touch;
  if (!Now(s.edge)) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  return t;
}

void Input::KeyDown(KeyCode key) {
  if (S().held[K(key)]) return;
  S().held[K(key)] = true;
  S().down[K(key)] = Mark();
  S().latestDown = std::max(S().latestDown, S().down[K(key)].frame);
}

void Input::KeyUp(KeyCode key) {
  if (!S().held[K(key)]) return;
  S().held[K(key)] = false;
  S().up[K(key)] = Mark();
}

void Input::PressKey(KeyCode key) {
  KeyDown(key);
  StartDetached(ReleaseLater(key, TargetFrame()));
}

void Input::MouseDown(int b, Vector2 pos) {
  S().mouse = pos;
  if (!ValidButton(b)) return;
  S().mouseHeld[static_cast<size_t>(b)] = true;
  S().mouseDown[static_cast<size_t>(b)] = Mark();
}

void Input::MouseUp(int b, Vector2 pos) {
  S().mouse = pos;
  if (!ValidButton(b)) return;
  S().mouseHeld[static_cast<size_t>(b)] = false;
  S().mouseUp[static_cast<size_t>(b)] = Mark();
}

void Input::MouseMove(Vector2 pos) { S().mouse = pos; }

void Input::TouchBegan(int id, Vector2 pos) {
  Prune();
  auto& t = S().touches;
  std::erase_if(t, [id](const TouchState& s) { return s.touch.fingerId == id; });
  t.push_back({{id, pos, {}, TouchPhase::Began}, Mark(), true});
}

void Input::TouchMoved(int id, Vector2 pos) {
  for (auto& s : S().touches)
    if (s.touch.fingerId == id && s.held) {
      s.touch.deltaPosition = pos - s.touch.position;
      s.touch.position = pos;
      s.touch.phase = TouchPhase::Moved;
      s.edge = Mark();
    }
}

void Input::TouchEnded(int id, Vector2 pos) {
  for (auto& s : S().touches)
    if (s.touch.fingerId == id && s.held) {
      s.touch.deltaPosition = pos - s.touch.position;
      s.touch.position = pos;
      s.touch.phase = TouchPhase::Ended;
      s.held = false;
      s.edge = Mark();
    }
}

void Input::Reset() { S() = State{}; }

}  // namespace quorin::engine::ui
