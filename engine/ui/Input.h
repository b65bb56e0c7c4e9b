// Keys, mouse buttons and touches as the frame sees them: held states and the "went down /
// went up this frame" edges that per-frame components read (a Tab key moving focus, a tap
// anywhere closing a pop-up). Tests and the app's input feed press and release events.
//
//   ui::Input::PressKey(ui::KeyCode::Tab);        // down in the next frame, then up
//   loop.RunFrame();                              // Update sees GetKeyDown(Tab)
//   if (ui::Input::GetMouseButtonDown(0)) ...     // the event system's taps feed button 0
//
// Main thread only. An edge fed outside a frame belongs to the next frame; fed during a frame,
// to that frame.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace quorin::engine::ui {

enum class KeyCode {
  None, Backspace, Tab, Return, KeypadEnter, Escape, Space, Delete,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  LeftShift, RightShift, LeftControl, RightControl, Menu,
  BackQuote,
  Home, End, PageUp, PageDown, F1,
  Count,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Held now.
  static bool GetKey(KeyCode key);
  // Went down / up in the current frame.
  static bool GetKeyDown(KeyCode key);
  // False when no key went down in the current frame: GetKeyDown is then false for every key
  // (a frame's pollers of many keys ask once).
  static bool KeysMayBeDown();
  static bool GetKeyUp(KeyCode key);
  // The same for mouse buttons (0 primary).
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mousePosition();
  // Touches of the current frame (a touch that began or ended is listed in that frame).
  static int touchCount();
  static Touch GetTouch(int index);
  static bool anyKeyDown();

  // Feeding events.
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  // Down now and up one frame later (a short key press).
  static void PressKey(KeyCode key);
  static void MouseDown(int button, Vector2 pos);
  static void MouseUp(int button, Vector2 pos);
  static void MouseMove(Vector2 pos);
  // A finger: began, moved, ended (listed in the frame of the event; held ones as stationary).
  static void TouchBegan(int fingerId, Vector2 pos);
  static void TouchMoved(int fingerId, Vector2 pos);
  static void TouchEnded(int fingerId, Vector2 pos);
  // Forgets every state (tests).
  static void Reset();
};

}  // namespace quorin::engine::ui
