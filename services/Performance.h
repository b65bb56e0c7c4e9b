// The performance page for testers: once a second it records the frame rate (with where the
// rider's bike is) and the memory figures, draws them as charts (thinned to at most
// MaxDataPoints points a series) and writes them to a log file handed to the share sheet
// ("<data>/<uid>/Performance_LOG_FILE<uid>-<time>.txt", one JSON line a record). It works only
// in builds and on servers meant for testing; elsewhere it hides itself.
//
//   auto* page = engine::GameObject::Create("Performance")->AddComponent<Performance>();
//   page->showChartButton->Click();   // the charts
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "services/LineChart.h"

namespace quorin {

class ShowFPSEvent;

struct FpsInfo {
  int64_t time = 0;  // local time, ms since 1970
  float fps = 0;
  int32_t roadId = -1;
  float roadDistance = -1;
  bool direction = false;
  // "time:{0} fps: {1} roadId:{2} roadDistance:{3} direction:{4}"
  std::string ToString() const;
};

struct MemoryInfo {
  int64_t time = 0;
  // MB; -1 when unknown (the allocator in place gives no figures).
  float totalAllocatedMemory = 0, totalReservedMemory = 0, totalUnusedReservedMemory = 0;
  // "time:{0} totalAllocatedMemory:{1}MB totalReservedMemory:{2}MB totalUnusedReservedMemory:{3}MB",
  // with "unknown" in place of a figure that is not known.
  std::string ToString() const;
};

class Performance : public engine::Component {
 public:
  static constexpr int MaxDataPoints = 35535;
  static Performance* Instance;

  LineChart* roadChart = nullptr;
  LineChart* fpsChart = nullptr;
  LineChart* memoryChart = nullptr;
  float time = 0, frameCount = 0, fps = 0;
  std::vector<FpsInfo> fpsInfoList;
  std::vector<MemoryInfo> memoryInfoList;
  engine::ui::Button* showChartButton = nullptr;
  engine::ui::Button* clearDataButton = nullptr;
  engine::ui::Button* uploadButton = nullptr;
  engine::ui::Button* backbutton = nullptr;
  engine::GameObject* content = nullptr;
  ShowFPSEvent* fpsButton = nullptr;  // shows the frame-rate label

  // Where the rider's bike is in a ride (road id, distance along it, direction); none outside.
  struct BikePlace {
    int32_t roadId = -1;
    float distance = -1;
    bool direction = false;
  };
  static inline std::function<std::optional<BikePlace>()> ownBike;

  // The charts from the records, every step-th record (step = count / MaxDataPoints, at least 1).
  void DrawFpsCharts();
  void DrawMemoryChart();
  // Empties the records; the charts are drawn again at the next update step.
  void ClearData();
  // Writes the log file (owner-only) and shares it; false when it cannot be written.
  bool WriteLogFile(std::string* path = nullptr);
  // Shows or hides the page's object (the console's small bar).
  static void ToggleVisible();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace quorin
