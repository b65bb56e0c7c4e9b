// The diagnostics console for testers: captures every log line of the app (from any thread),
// folds repeated lines, filters them by type, and writes them to a file handed to the share
// sheet. It opens only in builds and on servers meant for testing (ConsoleAllowed): never on
// the production servers in a release build.
//
//   auto* console = GameHelper::Instance;
//   console->Show();                 // refused when ConsoleAllowed() is false
//   console->WriteLogFile(&path);    // "<data>/<uid>/MATCH_LOG_FILE<uid>-<time>.txt", then shared
//
// Capture: any thread. Everything else: main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Input.h"

namespace quorin {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
const char* LogTypeName(LogType type);

struct LogInfo {
  static constexpr size_t MaxMessageLength = 16382;
  int32_t count = 1;
  std::string message, stackTrace;
  LogType type = LogType::Log;
  bool operator==(const LogInfo& o) const {
    return message == o.message && stackTrace == o.stackTrace && type == o.type;
  }
  // The text a row shows: the message, cut to its first MaxMessageLength characters.
  std::string GetTruncatedMessage() const;
};

class GameHelper : public engine::Component {
 public:
  static GameHelper* Instance;
  static constexpr float margin = 50;
  static constexpr const char* windowTitle = "GameHelper";

  engine::ui::KeyCode toggleKey = engine::ui::KeyCode::BackQuote;  // a press flips the log panel
  bool openOnStart = false;
  bool shakeToOpen = true;
  float shakeAcceleration = 3;  // g squared above which a frame counts as shaking
  bool clampLogCount = false;
  int32_t maxLogCount = 1000;
  bool isCollapsed = false;
  bool isLogPanelVisible = false;
  std::map<LogType, bool> logTypeFilters = {{LogType::Error, true},   {LogType::Assert, true}, {LogType::Warning, true},
                                            {LogType::Log, true},     {LogType::Exception, true}};
  std::deque<LogInfo> logs;  // oldest first
  std::string roadId = "1";  // where SetPosition moves the rider's bike
  bool roadDir = false;
  float windowHeight = 150;  // of the small bar
  bool showAllBtn = false;   // the small bar shows all its buttons
  engine::Rect windowRect;   // the log panel's window (margin from the screen's edges)

  // One control of the small bar shown while the log panel is closed.
  struct BarControl {
    std::string label;
    float width = 300, height = 0;  // 0: the toggle's own height
  };
  // The small bar: its window (300 wide, windowHeight high, right edge at the screen's middle)
  // and its controls in order; laying it out sets windowHeight (140 with all buttons, else 30).
  engine::Rect SmallBarRect() const;
  std::vector<BarControl> SmallBar();
  // Presses the control of the small bar with this label; false when it is not shown.
  bool PressSmallBar(const std::string& label);
  // One control of the window shown now, where it is drawn (screen units, origin top-left).
  struct WindowControl {
    std::string label;
    engine::Rect rect;
    bool on = true;  // a switch that is on (buttons: always)
  };
  // The controls of the window shown now: the small bar's while the log panel is closed, else
  // the panel's toolbar (Clear, Hide, a switch per log type, Collapse).
  std::vector<WindowControl> WindowControls();
  // The rectangle that takes the pointer: the small bar with its controls, or the log panel.
  engine::Rect WindowArea();
  // Presses the toolbar control of the open log panel with this label; false when not shown.
  bool PressToolbar(const std::string& label);
  // A tap at `pos` (screen units, origin top-left) on the window shown: presses the control
  // there; false when it lands on no control.
  bool TapAt(engine::Vector2 pos);
  // Moves the rider's bike to road `roadId` in direction `roadDir` (a ride with a bike only).
  void SetPosition();
  // Installed by the ride: moves the own bike to a road and direction; false without a ride or bike.
  static inline std::function<bool(int roadId, bool direction)> changePosition;

  // Whether this build on this server may open the console: not on the production servers
  // (CN_FORMAL, US) in a release build.
  static bool ConsoleAllowed();
  // Makes the console's object active (when allowed); true when it is shown.
  bool Show();
  bool Shown() const;
  void SetLogPanelStatus(bool show) { isLogPanelVisible = show; }
  // The toolbar.
  void Clear() { logs.clear(); }
  void Hide() { isLogPanelVisible = false; }
  void ToggleCollapse() { isCollapsed = !isCollapsed; }
  // The rows the list shows now: the entries whose type is switched on, each once when
  // collapsed, else once per count.
  std::vector<std::string> VisibleRows() const;
  // Writes every entry (type, message, stack; secrets masked) to the log file, readable by the
  // owner only, and hands it to the share sheet; false when it cannot be written.
  bool WriteLogFile(std::string* path = nullptr);
  // Moves the captured lines into the list (what every frame does).
  void Drain();
  // The log type's colour in the list.
  static engine::Color LogTypeColor(LogType type);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Queue {
    std::mutex mu;
    std::deque<LogInfo> items;
  };
  // Keeps the pointer target over the window shown.
  void PlaceWindowTarget();
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  int listener_ = 0;
  engine::GameObject* windowTarget_ = nullptr;
};

// The small page that opens the console after fifteen presses of its OK button (when allowed).
class ShowLogUI : public engine::Component {
 public:
  int leftCount = 0, rightCount = -1, okCount = 0;
  void LeftPressed() { leftCount += 1; }
  void RightPressed() { rightCount += 2; }
  void OkPressed();
  void Start() override;
};

}  // namespace quorin
