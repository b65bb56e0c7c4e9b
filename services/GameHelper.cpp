/*
 * Log lines arrive through a listener on the thread that logged them, wait in a locked queue, and
 * reach the list when Update drains it, where equal neighbours fold into one counted entry.
 * Painting and tapping share one layout: WindowControls works out the controls, the view draws
 * them, and TapAt finds the one under a tap and presses it by its label. Awake has to claim the
 * shared instance before OnEnable will start to listen. Exporting reads the folded list, masks
 * secrets and shares the file only once it has been written whole.
 */
#include "services/GameHelper.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "engine/Accelerometer.h"
#include "engine/Log.h"
#include "engine/render/Painter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/storage/Paths.h"
#include "net/http/CredentialFilter.h"
#include "net/http/ServerConfig.h"
#include "shell/GameController.h"
#include "services/OwnerOnlyFile.h"
#include "services/Performance.h"

namespace quorin {

GameHelper* GameHelper::Instance = nullptr;

namespace {

constexpr const char* kShow = "Show";
// not shown: riders never see the tester console; its labels also name its controls
constexpr const char* kPerformancePage = "性能页面";
// The leading spaces belong to the label: presses are matched by exact comparison, so a caller has
// to pass them too.
constexpr const char* kShowAllBtn = "    Show All Btn";
// not shown: a label of the tester console
constexpr const char* kUpload = "上传本次记录";

// The console's windows drawn over every page: the log panel while it is open, else the small
// bar.
class GameHelperView : public engine::Component, public engine::render::Paintable {
 public:
  GameHelper* console = nullptr;
  void OnPaint(engine::render::Painter& painter, engine::Rect) override {
    if (!console) return;
    engine::render::TextStyle title;
    title.size = 18;
    title.bold = true;
    title.alignment = engine::ui::TextAnchor::UpperCenter;
    if (!console->isLogPanelVisible) {
      engine::Rect bar = console->SmallBarRect();
      std::vector<GameHelper::WindowControl> controls = console->WindowControls();
      painter.FillRoundedRect(console->WindowArea(), 4, {0.1f, 0.1f, 0.12f, 0.85f});
      painter.Text(GameHelper::windowTitle, {bar.x, bar.y, bar.width, 20}, title);
      engine::render::TextStyle st;
      st.size = 16;
      st.alignment = engine::ui::TextAnchor::MiddleCenter;
      for (const auto& c : controls) {
        const engine::Rect& r = c.rect;
        painter.StrokeRoundedRect({r.x + 2, r.y, r.width - 4, r.height - 2}, 3, {0.6f, 0.6f, 0.6f, 1}, 1);
        painter.Text(c.label, r, st);
      }
      return;
    }
    engine::Rect w = console->windowRect;
    painter.PushClip(w);  // the window holds everything it shows
    painter.FillRoundedRect(w, 6, {0.05f, 0.05f, 0.07f, 0.88f});
    painter.Text(GameHelper::windowTitle, {w.x, w.y + 4, w.width, 24}, title);
    // The list follows its end: the newest rows that fit above the toolbar.
    const float row = 20, toolbar = 36;
    engine::Rect list{w.x + 10, w.y + 30, w.width - 20, w.height - 40 - toolbar};
    // A 1080-high screen gives a 980-high window and a 904-high list, so 45 rows fit. The clamp to
    // zero matters for a very low window, because a negative float must not be cast to an unsigned
    // size.
    size_t fit = static_cast<size_t>(std::max(0.0f, list.height / row));
    std::vector<std::pair<std::string, LogType>> rows;
    for (const auto& e : console->logs) {
      // A type with no entry in the map counts as switched on. VisibleRows applies the same rule
      // in its own loop, so a change to the filtering belongs in both.
      auto it = console->logTypeFilters.find(e.type);
      if (it != console->logTypeFilters.end() && !it->second) continue;
      std::string text = e.GetTruncatedMessage();
      if (console->isCollapsed) rows.push_back({text + "  [" + std::to_string(e.count) + "]", e.type});
      else
        for (int i = 0; i < e.count && rows.size() < 100000; ++i) rows.push_back({text, e.type});
    }
    // With 60 rows and room for 45, drawing starts at row 15. The comparison comes first because
    // the unsigned subtraction would wrap when there are fewer rows than room.
    size_t first = rows.size() > fit ? rows.size() - fit : 0;
    engine::render::TextStyle st;
    st.size = 14;
    st.wrap = false;
    painter.PushClip(list);
    for (size_t i = first; i < rows.size(); ++i) {
      st.color = GameHelper::LogTypeColor(rows[i].second);
      painter.Text(rows[i].first, {list.x, list.y + row * static_cast<float>(i - first), list.width, row}, st);
    }
    painter.PopClip();
    // Toolbar: Clear, Hide, a switch per log type, Collapse.
    st.color = engine::Color::White();
    st.alignment = engine::ui::TextAnchor::MiddleCenter;
    for (const auto& c : console->WindowControls()) {
      painter.FillRoundedRect(c.rect, 4, c.on ? engine::Color{0.3f, 0.3f, 0.36f, 1} : engine::Color{0.15f, 0.15f, 0.17f, 1});
      painter.Text(c.label, c.rect, st);
    }
    painter.PopClip();
  }
};

// Takes the taps on the console's window and presses the control under them.
class GameHelperClicks : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  GameHelper* console = nullptr;
  void OnPointerClick(engine::ui::PointerEventData& e) override {
    if (!console) return;
    // Events come in canvas units from the lower-left corner; the windows are laid out from
    // the top-left.
    const float h = engine::ui::Canvas::ScreenRect().height;
    console->TapAt({e.position.x, h - e.position.y});
  }
};

constexpr float kToolbarHeight = 36;
// The order here is the order of the switches on the toolbar. PressToolbar walks the same array,
// so a type left out would have neither a switch nor a press.
constexpr LogType kLogTypes[] = {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception};

}  // namespace

// Builds the layout afresh on each call from the current state, so a control is hit where it is
// drawn. For the small bar it also updates windowHeight, through SmallBar.
std::vector<GameHelper::WindowControl> GameHelper::WindowControls() {
  std::vector<WindowControl> out;
  if (!isLogPanelVisible) {
    engine::Rect bar = SmallBarRect();
    float y = bar.y + 20;  // under the title
    for (const auto& c : SmallBar()) {
      float h = c.height > 0 ? c.height : 20;
      out.push_back({c.label, {bar.x, y, c.width, h}, c.label != kShowAllBtn || showAllBtn});
      y += h;
    }
    return out;
  }
  const engine::Rect& w = windowRect;
  // The toolbar sits 40 above the window's bottom edge: for a window from 50 to 1030 the controls
  // start at 990 and, being 30 high, end at 1020. The list above them ends at 984.
  float x = w.x + 10, y = w.y + w.height - kToolbarHeight - 4;
  auto add = [&](const std::string& label, bool on, float gap) {
    // Width is estimated from the label's length, not measured: "Clear" comes to 65 and is raised
    // to 80, while "Exception" gets 101.
    float bw = std::max(80.0f, static_cast<float>(label.size()) * 9 + 20);
    out.push_back({label, {x, y, bw, kToolbarHeight - 6}, on});
    x += bw + 6 + gap;
  };
  add("Clear", true, 0);
  add("Hide", true, 0);
  for (LogType t : kLogTypes) {
    auto it = logTypeFilters.find(t);
    add(LogTypeName(t), it == logTypeFilters.end() || it->second, 20);
  }
  add("Collapse", isCollapsed, 0);
  return out;
}

// The controls can reach below the bar's nominal height, so the area is stretched to the lowest
// one. The short bar is 30 high, but its toggle spans 20 to 40 and the upload button 40 to 85,
// which makes the area 85 high.
engine::Rect GameHelper::WindowArea() {
  if (isLogPanelVisible) return windowRect;
  engine::Rect bar = SmallBarRect();
  float bottom = bar.y + bar.height;
  for (const auto& c : WindowControls()) bottom = std::max(bottom, c.rect.y + c.rect.height);
  return {bar.x, bar.y, bar.width, bottom - bar.y};
}

bool GameHelper::PressToolbar(const std::string& label) {
  if (!isLogPanelVisible || !Shown()) return false;
  if (label == "Clear") {
    // Only the list is emptied; lines still waiting in the queue come in with the next Drain.
    Clear();
    return true;
  }
  if (label == "Hide") {
    Hide();
    return true;
  }
  if (label == "Collapse") {
    ToggleCollapse();
    return true;
  }
  for (LogType t : kLogTypes)
    if (label == LogTypeName(t)) {
      logTypeFilters[t] = !logTypeFilters[t];
      return true;
    }
  return false;
}

bool GameHelper::TapAt(engine::Vector2 pos) {
  for (const auto& c : WindowControls()) {
    const engine::Rect& r = c.rect;
    // The right and lower edges are excluded, so controls that touch never both claim a tap: on
    // the short bar, y = 40 belongs to the upload button and not to the toggle above it.
    if (pos.x < r.x || pos.x >= r.x + r.width || pos.y < r.y || pos.y >= r.y + r.height) continue;
    return isLogPanelVisible ? PressToolbar(c.label) : PressSmallBar(c.label);
  }
  return false;
}

void GameHelper::PlaceWindowTarget() {
  if (!windowTarget_) return;
  auto* rt = engine::ui::RectTransform::Of(windowTarget_);
  const engine::Rect a = WindowArea();
  const float h = engine::ui::Canvas::ScreenRect().height;
  // With anchors and pivot all at the lower-left corner, the anchored position is simply that
  // corner of the target. A panel at y 50 and 980 high on a 1080-high screen lands at 1080 - 50 -
  // 980 = 50.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  rt->sizeDelta = {a.width, a.height};
  rt->SetAnchoredPosition({a.x, h - a.y - a.height});
}

// Assert has no case of its own and is drawn white, like Log.
engine::Color GameHelper::LogTypeColor(LogType type) {
  switch (type) {
    case LogType::Error:
    case LogType::Exception: return {1, 0, 0, 1};
    case LogType::Warning: return {1, 0.92f, 0.016f, 1};
    default: return engine::Color::White();
  }
}

engine::Rect GameHelper::SmallBarRect() const {
  float w = engine::ui::Canvas::ScreenRect().width;
  return {std::floor(w / 2) - 300, 0, 300, windowHeight};
}

std::vector<GameHelper::BarControl> GameHelper::SmallBar() {
  std::vector<BarControl> controls;
  if (showAllBtn) {
    controls.push_back({kShow, 300, 45});
    controls.push_back({kPerformancePage, 300, 40});
  }
  controls.push_back({kShowAllBtn, 300, 0});
  controls.push_back({kUpload, 300, 45});
  windowHeight = showAllBtn ? 140 : 30;
  return controls;
}

bool GameHelper::PressSmallBar(const std::string& label) {
  if (isLogPanelVisible || !Shown()) return false;
  std::vector<BarControl> controls = SmallBar();
  // Only a label on the bar right now can be pressed, so "Show" is refused until the toggle has
  // revealed it.
  if (std::none_of(controls.begin(), controls.end(), [&](const BarControl& c) { return c.label == label; }))
    return false;
  if (label == kShow) {
    isLogPanelVisible = true;
  } else if (label == kPerformancePage) {
    if (GameController::manager && Performance::Instance) Performance::ToggleVisible();
  } else if (label == kShowAllBtn) {
    showAllBtn = !showAllBtn;
  } else if (label == kUpload) {
    // The result is not passed on: the press counts as handled even if the export fails, and the
    // failure shows up as a logged error.
    WriteLogFile();
  }
  SmallBar();  // the bar's height follows at once
  return true;
}

void GameHelper::SetPosition() {
  // The road id is typed by a tester: anything but a whole number is refused.
  char* end = nullptr;
  long id = std::strtol(roadId.c_str(), &end, 10);
  // strtol stops at the first character it can't use, so "12a" leaves end on the "a" and is
  // refused. An overflowing number is clamped to the limit of long and fails the range check,
  // which also keeps the cast to int below lossless.
  if (roadId.empty() || !end || *end || id <= 0 || id > 1000000) {
    engine::Log::Warning("[Console] road id \"", roadId, "\" is not a road");
    return;
  }
  if (!changePosition || !changePosition(static_cast<int>(id), roadDir))
    engine::Log::Warning("[Console] no ride with a bike to move");
}

// These names serve as the toolbar's switch labels and as the type line in the exported file, so
// renaming one changes both.
const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

// Only the displayed rows are cut; the entry keeps its full message, and the export works from
// that.
std::string LogInfo::GetTruncatedMessage() const {
  return message.size() > MaxMessageLength ? message.substr(0, MaxMessageLength) : message;
}

bool GameHelper::ConsoleAllowed() {
#ifdef NDEBUG
  auto type = ServerConfig::CurrentServerType();
  // An unknown server type is refused like a production one. The null test has to come first,
  // since the other two dereference the pointer.
  if (!type || *type == ServerType::CN_FORMAL || *type == ServerType::US) return false;
#endif
  return true;
}

void GameHelper::Awake() {
  if (Instance && Instance != this) {
    // A second console removes itself before it builds any window, and the first one stays in
    // charge.
    gameObject()->DestroyComponent(this);
    return;
  }
  Instance = this;
  isLogPanelVisible = openOnStart;
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  windowRect = {margin, margin, screen.width - 2 * margin, screen.height - 2 * margin};
  // The windows are drawn over every page.
  auto view = engine::GameObject::Create("GameHelperView", gameObject());
  auto* canvas = view->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = 250;
  view->AddComponent<GameHelperView>()->console = this;
  // The window shown takes the pointer (the pages beneath keep every other tap).
  auto target = engine::GameObject::Create("GameHelperWindow", view.get());
  // Fully transparent: the image is there to be hit by the pointer, while GameHelperView does the
  // drawing.
  target->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
  target->AddComponent<GameHelperClicks>()->console = this;
  windowTarget_ = target.get();
  PlaceWindowTarget();
}

void GameHelper::OnDestroy() {
  // The check keeps a discarded duplicate from clearing the pointer to the console still in use.
  if (Instance == this) Instance = nullptr;
}

bool GameHelper::Show() {
  if (!ConsoleAllowed()) {
    engine::Log::Warning("[Console] not in this build on this server");
    return false;
  }
  gameObject()->SetActive(true);
  return true;
}

bool GameHelper::Shown() const { return gameObject()->activeSelf(); }

void GameHelper::OnEnable() {
  // A non-zero listener_ means already registered, so enabling twice does not capture each line
  // twice.
  if (Instance != this || listener_) return;
  // The listener holds its own share of the queue instead of a pointer to the component, so a line
  // logged on another thread during teardown still has a live queue to land in.
  auto queue = queue_;
  listener_ = engine::Log::AddListener([queue](engine::LogLevel level, const std::string& line) {
    LogInfo info;
    info.message = line;
    // Captured lines become Error, Warning or Log only, and their stack trace stays empty.
    info.type = level == engine::LogLevel::Error ? LogType::Error
                : level == engine::LogLevel::Warning ? LogType::Warning
                                                     : LogType::Log;
    std::lock_guard lock(queue->mu);
    queue->items.push_back(std::move(info));
  });
}

void GameHelper::OnDisable() {
  if (!listener_) return;
  engine::Log::RemoveListener(listener_);
  listener_ = 0;
}

void GameHelper::Update() {
  if (Instance != this) return;
  Drain();
  if (engine::ui::Input::GetKeyDown(toggleKey)) isLogPanelVisible = !isLogPanelVisible;
  // Every frame of shaking flips the panel again.
  if (shakeToOpen && engine::Accelerometer::acceleration.SqrMagnitude() > shakeAcceleration)
    isLogPanelVisible = !isLogPanelVisible;
  // Placed last, so the pointer target already matches a panel flipped by the key or by shaking in
  // this frame.
  PlaceWindowTarget();
}

void GameHelper::Drain() {
  std::deque<LogInfo> taken;
  {
    std::lock_guard lock(queue_->mu);
    // The swap keeps the lock short: logging threads wait only for this exchange, not for the
    // folding below.
    taken.swap(queue_->items);
  }
  for (auto& entry : taken) {
    // Only the newest entry is compared, which preserves the order: same, same, same, a, b, a
    // becomes four entries with counts 3, 1, 1, 1. Equality ignores the count.
    if (!logs.empty() && logs.back() == entry) {
      logs.back().count += 1;
      continue;
    }
    logs.push_back(std::move(entry));
  }
  // The limit counts folded entries, not lines, and drops the oldest first: 1001 different lines
  // under a limit of 1000 lose the first. A negative limit switches clamping off.
  if (clampLogCount && maxLogCount >= 0)
    while (logs.size() > static_cast<size_t>(maxLogCount)) logs.pop_front();
}

std::vector<std::string> GameHelper::VisibleRows() const {
  std::vector<std::string> rows;
  for (const auto& e : logs) {
    auto it = logTypeFilters.find(e.type);
    if (it != logTypeFilters.end() && !it->second) continue;
    std::string text = e.GetTruncatedMessage();
    if (isCollapsed) rows.push_back(text + " (" + std::to_string(e.count) + ")");
    else
      for (int i = 0; i < e.count; ++i) rows.push_back(text);
  }
  return rows;
}

bool GameHelper::WriteLogFile(std::string* outPath) {
  auto* gc = GameController::manager;
  const std::string uid = gc ? std::to_string(gc->userInfo.id) : "0";
  std::error_code ec;
  auto folder = std::filesystem::path(engine::Paths::PersistentDataPath()) / uid;
  // An error here is not examined; if the folder is missing, the write below fails and reports it.
  std::filesystem::create_directories(folder, ec);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
  auto path = folder / ("MATCH_LOG_FILE" + uid + "-" + stamp + ".txt");
  // The file leaves the device through the share sheet: tokens and passwords are masked, and
  // only the owner may read it while it is here.
  const std::string token = gc ? gc->serverToken : "", refresh = gc ? gc->refreshToken : "";
  std::string text;
  // Every entry is exported whatever the type switches say, and once only, without its count.
  for (const auto& e : logs) {
    std::string message = CredentialFilter::MaskToken(CredentialFilter::MaskToken(
                              CredentialFilter::ScrubBody(e.message, ""), token), refresh);
    std::string stack = CredentialFilter::MaskToken(CredentialFilter::MaskToken(e.stackTrace, token), refresh);
    text += std::string(LogTypeName(e.type)) + "\n" + message + "\n" + stack + "\n";
  }
  switch (WriteOwnerOnlyFile(path, text)) {
    case OwnerFileWrite::Written: break;
    case OwnerFileWrite::CannotOpen:
      engine::Log::Error("[Console] cannot write the log file");
      return false;
    case OwnerFileWrite::Incomplete:
      engine::Log::Error("[Console] the log file was not written whole");
      return false;
  }
  engine::PluginObject(engine::SimSystem::kClassName).Call("shareFile", {path.string(), std::string("MATCH_LOG_FILE")});
  // The path is handed back only on success; after a failed write the caller's string is
  // untouched.
  if (outPath) *outPath = path.string();
  return true;
}

void ShowLogUI::Start() {
  auto type = ServerConfig::CurrentServerType();
  if (type && *type == ServerType::CN_FORMAL) return;
  engine::Log::Error("++++++ ", type ? std::string(ServerConfig::ServerTypeName(*type)) : std::string("none"));
  // Show applies ConsoleAllowed again, so a release build still refuses on US or with no server
  // type.
  if (GameHelper::Instance) GameHelper::Instance->Show();
}

void ShowLogUI::OkPressed() {
  okCount += 1;
  // The count is tested first, so the fifteenth press is the first to call Show. If Show refuses,
  // the page stays and each later press tries again.
  if (okCount > 14 && GameController::manager && GameHelper::Instance && GameHelper::Instance->Show())
    gameObject()->SetActive(false);
}

}  // namespace quorin
