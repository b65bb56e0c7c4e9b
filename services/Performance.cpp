/*
 * Samples the frame rate and memory about once a second while the page is active and turns the
 * samples into charts or an exported log. Awake claims the single Instance and builds the controls
 * a template did not supply, Start wires the buttons and hides the page where testing is not
 * allowed, and Update feeds fpsInfoList and memoryInfoList. Those two lists are the shared state:
 * the draw methods thin them, ClearData empties them and WriteLogFile pairs them by index, so they
 * must grow together. The helpers at the top format times and sizes, with -1 standing for an
 * unknown size.
 */
#include "services/Performance.h"

#include <ctime>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Profiler.h"
#include "engine/Screen.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/UtilDelay.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"
#include "services/OwnerOnlyFile.h"
#include "services/FPSShow.h"
#include "services/GameHelper.h"

namespace quorin {

Performance* Performance::Instance = nullptr;

namespace {

// Splits the time into fields of the device's time zone. The division drops the milliseconds,
// which Iso adds back from ms itself. localtime_r fills the caller's own struct, where localtime
// would share one static buffer.
std::tm Local(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// Local time as "yyyy-MM-dd HH:mm:ss" (the text forms).
std::string Plain(int64_t ms) {
  std::tm local = Local(ms);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &local);
  return out;
}

// Local time in ISO 8601 with milliseconds and the offset from UTC, as the JSON lines hold it.
std::string Iso(int64_t ms) {
  std::tm local = Local(ms);
  char date[32], zone[8];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);  // +hhmm
  std::string z = zone;
  // %z gives five characters such as +0800, and the insert at 3 makes +08:00; a text of another
  // length is left as it is.
  if (z.size() == 5) z.insert(3, ":");
  char frac[8];
  // A remainder takes the sign of ms in C++, so adding 1000 and reducing again holds the fraction
  // within 0 to 999; 5007 gives .007.
  std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(((ms % 1000) + 1000) % 1000));
  return std::string(date) + frac + z;
}

// A stream's default format keeps six significant digits and drops trailing zeros: 30.0 prints as
// 30 and 345.5 as 345.5.
std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// -1 (unknown) stays -1.
float Megabytes(int64_t bytes) {
  // The division is done in double and narrowed last; 1572864 bytes become 1.5.
  return bytes < 0 ? -1.0f : static_cast<float>(static_cast<double>(bytes) / 1048576.0);
}

std::string MbText(float mb) { return mb < 0 ? "unknown" : Num(mb) + "MB"; }
// The log field is either a number or the string "unknown", so a reader of the lines must accept
// both types.
nlohmann::json MbJson(float mb) { return mb < 0 ? nlohmann::json("unknown") : nlohmann::json(mb); }

engine::ui::Button* MakeButton(engine::GameObject* parent, const char* name, const char* label, engine::Vector2 pos) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->sizeDelta = {220, 70};
  rt->SetAnchoredPosition(pos);
  go->AddComponent<engine::ui::Image>()->color = {0.2f, 0.2f, 0.24f, 0.9f};
  auto text = engine::GameObject::Create("Text", go.get());
  auto* trt = engine::ui::RectTransform::Of(text.get());
  // Anchors at both corners with no extra size make the label fill the button.
  trt->anchorMin = {0, 0};
  trt->anchorMax = {1, 1};
  trt->sizeDelta = {0, 0};
  auto* t = text->AddComponent<engine::ui::Text>();
  t->text = label;
  t->fontSize = 24;
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  // The label covers the whole button, so it must not take the taps meant for it.
  t->raycastTarget = false;
  return go->AddComponent<engine::ui::Button>();
}

LineChart* MakeChart(engine::GameObject* parent, const char* name, engine::Vector2 pos) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->sizeDelta = {1600, 260};
  rt->SetAnchoredPosition(pos);
  return go->AddComponent<LineChart>();
}

}  // namespace

std::string FpsInfo::ToString() const {
  return "time:" + Plain(time) + " fps: " + Num(fps) + " roadId:" + std::to_string(roadId) +
         " roadDistance:" + Num(roadDistance) + " direction:" + (direction ? "True" : "False");
}

std::string MemoryInfo::ToString() const {
  return "time:" + Plain(time) + " totalAllocatedMemory:" + MbText(totalAllocatedMemory) + " totalReservedMemory:" +
         MbText(totalReservedMemory) + " totalUnusedReservedMemory:" + MbText(totalUnusedReservedMemory);
}

void Performance::Awake() {
  // A second page removes itself before it touches Instance, so the first one keeps its place and
  // its records.
  if (Instance && Instance != this) {
    gameObject()->DestroyComponent(this);
    return;
  }
  Instance = this;
  // A page made without its template gets a plain one over every other page: the four buttons
  // and, in a panel shown on request, the three charts.
  if (!gameObject()->GetComponentInParent<engine::ui::Canvas>()) {
    auto* canvas = gameObject()->AddComponent<engine::ui::Canvas>();
    canvas->sortingOrder = 180;
  }
  // A control already set by a template is kept; just the null ones are made.
  if (!showChartButton) showChartButton = MakeButton(gameObject(), "ShowChart", "Chart", {-360, 460});
  if (!clearDataButton) clearDataButton = MakeButton(gameObject(), "ClearData", "Clear", {-120, 460});
  if (!uploadButton) uploadButton = MakeButton(gameObject(), "Upload", "Upload", {120, 460});
  // Must come before the back button and the charts, which are made as its children and so show
  // and hide with it.
  if (!content) {
    content = engine::GameObject::Create("Content", gameObject()).get();
    content->AddComponent<engine::ui::RectTransform>();
  }
  if (!backbutton) backbutton = MakeButton(content, "Back", "Back", {360, 460});
  if (!fpsChart) fpsChart = MakeChart(content, "FpsChart", {0, 250});
  // The frame-rate label and the button that shows it.
  if (!fpsButton) {
    // The label hangs on the page itself, not on content, so closing the charts with Back leaves
    // it as it was.
    auto label = engine::GameObject::Create("FPS", gameObject());
    auto* lrt = engine::ui::RectTransform::Of(label.get());
    lrt->sizeDelta = {220, 40};
    lrt->SetAnchoredPosition({600, 460});
    auto* text = label->AddComponent<engine::ui::Text>();
    text->fontSize = 24;
    text->raycastTarget = false;
    label->AddComponent<FPSShow>()->FPSTex = text;
    label->SetActive(false);
    engine::ui::Button* button = MakeButton(gameObject(), "ShowFPS", "FPS", {-600, 460});
    fpsButton = button->gameObject()->AddComponent<ShowFPSEvent>();
    fpsButton->showFpsBut = button;
    fpsButton->fpsText = label;
  }
  if (!roadChart) roadChart = MakeChart(content, "RoadChart", {0, -30});
  if (!memoryChart) memoryChart = MakeChart(content, "MemoryChart", {0, -310});
  content->SetActive(false);
}

// Relies on Awake having filled the button fields, as the listeners are attached without null
// checks.
void Performance::Start() {
  showChartButton->onClick.AddListener([this] {
    content->SetActive(true);
    DrawFpsCharts();
    DrawMemoryChart();
  });
  backbutton->onClick.AddListener([this] { content->SetActive(false); });
  clearDataButton->onClick.AddListener([this] { ClearData(); });
  uploadButton->onClick.AddListener([this] { WriteLogFile(); });
  if (!GameHelper::ConsoleAllowed()) {
    engine::Log::Info("Performance is disabled in release mode.");
    gameObject()->SetActive(false);
    return;
  }
  if (!gameObject()->parent()) gameObject()->DontDestroyOnLoad();
  engine::Screen::sleepTimeout = engine::Screen::kNeverSleep;
}

void Performance::OnDestroy() {
  // The duplicate that Awake removes must not clear the pointer to the page still in use.
  if (Instance == this) Instance = nullptr;
}

void Performance::ToggleVisible() {
  if (Instance) Instance->gameObject()->SetActive(!Instance->gameObject()->activeSelf());
}

// Closes the running second first and counts the current frame afterwards, so a record appears on
// the frame after the sum reaches 1. The rate is the mean over the real span: 31 frames in 1.033 s
// give about 30, not 31. Unscaled time keeps it independent of the game's time scale.
void Performance::Update() {
  if (time >= 1 && frameCount >= 1) {
    fps = frameCount / time;
    time = 0;
    frameCount = 0;
    int64_t now = NetManager::GetTime();
    FpsInfo f{now, fps};
    // An empty std::function throws when called, so it is tested first; without a place the record
    // keeps its defaults, road and distance -1.
    if (auto place = ownBike ? ownBike() : std::nullopt) {
      f.roadId = place->roadId;
      f.roadDistance = place->distance;
      f.direction = place->direction;
    }
    // Both lists get one entry with the same time; WriteLogFile depends on equal indexes meaning
    // the same second.
    fpsInfoList.push_back(f);
    memoryInfoList.push_back({now, Megabytes(engine::Profiler::GetTotalAllocatedMemory()),
                              Megabytes(engine::Profiler::GetTotalReservedMemory()),
                              Megabytes(engine::Profiler::GetTotalUnusedReservedMemory())});
  }
  time += static_cast<float>(engine::MainLoop::Get().UnscaledDeltaTime());
  frameCount += 1;
}

void Performance::DrawFpsCharts() {
  fpsChart->Clear();
  roadChart->Clear();
  // Integer division: up to 71069 records the step is 1 and each is drawn, while 80000 give 2 and
  // so 40000 points. The lower bound of 1 keeps the loop moving for short lists.
  size_t step = std::max<size_t>(1, fpsInfoList.size() / MaxDataPoints);
  for (size_t i = 0; i < fpsInfoList.size(); i += step) {
    const FpsInfo& f = fpsInfoList[i];
    fpsChart->AddData(0, static_cast<double>(f.time), f.fps);
    roadChart->AddData(0, static_cast<double>(f.time), f.roadId);
  }
  fpsChart->Refresh();
  roadChart->Refresh();
}

void Performance::DrawMemoryChart() {
  memoryChart->Clear();
  size_t step = std::max<size_t>(1, memoryInfoList.size() / MaxDataPoints);
  for (size_t i = 0; i < memoryInfoList.size(); i += step) {
    const MemoryInfo& m = memoryInfoList[i];
    if (m.totalAllocatedMemory < 0) continue;  // unknown figures draw no point
    memoryChart->AddData(0, static_cast<double>(m.time), m.totalAllocatedMemory);
    memoryChart->AddData(1, static_cast<double>(m.time), m.totalReservedMemory);
    memoryChart->AddData(2, static_cast<double>(m.time), m.totalUnusedReservedMemory);
  }
  memoryChart->Refresh();
}

// The lists empty at once, but the charts keep their old points until the delayed redraw. The
// unfinished second in time and frameCount carries on.
void Performance::ClearData() {
  fpsInfoList.clear();
  memoryInfoList.clear();
  // The page can be destroyed before the task runs, which would leave this dangling; the weak
  // handle lets the task notice and stop.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  Util::DelaySecondForTask(1, [this, self] {
    if (self.expired()) return;
    DrawFpsCharts();
    DrawMemoryChart();
  });
}

bool Performance::WriteLogFile(std::string* outPath) {
  auto* gc = GameController::manager;
  // Without a controller the folder and the file name use 0 as the id.
  const std::string uid = gc ? std::to_string(gc->userInfo.id) : "0";
  std::error_code ec;
  auto folder = std::filesystem::path(engine::Paths::PersistentDataPath()) / uid;
  // The error_code overload reports failure without throwing; ec is not read, so a folder that
  // could not be made shows up as a failed write below.
  std::filesystem::create_directories(folder, ec);
  std::tm local = Local(NetManager::GetTime());
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
  auto path = folder / ("Performance_LOG_FILE" + uid + "-" + stamp + ".txt");
  std::string text;
  for (size_t i = 0; i < fpsInfoList.size(); ++i) {
    const FpsInfo& f = fpsInfoList[i];
    text += nlohmann::json{{"time", Iso(f.time)},
                           {"fps", f.fps},
                           {"roadId", f.roadId},
                           {"roadDistance", f.roadDistance},
                           {"direction", f.direction}}
                .dump() +
            "\n";
    // The memory line follows the frame-rate line of the same second; the bound check covers a
    // memory list that is the shorter one.
    if (i < memoryInfoList.size()) {
      const MemoryInfo& m = memoryInfoList[i];
      text += nlohmann::json{{"time", Iso(m.time)},
                             {"totalAllocatedMemory", MbJson(m.totalAllocatedMemory)},
                             {"totalReservedMemory", MbJson(m.totalReservedMemory)},
                             {"totalUnusedReservedMemory", MbJson(m.totalUnusedReservedMemory)}}
                  .dump() +
              "\n";
    }
  }
  // The file leaves the device through the share sheet; only the owner reads it here.
  switch (WriteOwnerOnlyFile(path, text)) {
    case OwnerFileWrite::Written: break;
    case OwnerFileWrite::CannotOpen:
      engine::Log::Error("[Performance] cannot write the log file");
      return false;
    case OwnerFileWrite::Incomplete:
      engine::Log::Error("[Performance] the log file was not written whole");
      return false;
  }
  engine::PluginObject(engine::SimSystem::kClassName).Call("shareFile", {path.string(), std::string("Performance_LOG_FILE")});
  // Set on success alone: after a failed write the caller's string is untouched and nothing has
  // been shared.
  if (outPath) *outPath = path.string();
  return true;
}

}  // namespace quorin
