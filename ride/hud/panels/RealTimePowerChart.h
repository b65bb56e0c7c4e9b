// The live power chart of the ride display: a strip of 406 entries of two seconds each (812
// seconds in view) filled once a second from the ride samples, the newest second held at 70 %
// of the window, and in structured workouts the workout's target profile under it: a grey
// block per step as high as its power. The strip is drawn through the painter as one coloured column per second.
//
//   auto* chart = display->powerChart->AddComponent<RealTimePowerChart>();
//   chart->duration = 600;              // a 10-minute workout (before the chart starts)
//   loop.RunFor(5);
//   chart->dataArray[0];                // {p1 / maxPower, zone1, p2 / maxPower, zone2}
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Painter.h"

namespace quorin {

namespace engine::ui {
class Text;
}

// One step of the workout's target profile.
struct ChartStep {
  float duration = 0;     // s
  float targetPower = 0;  // W for unit "w", % of the threshold for "%"
  std::string unit = "%";
};

class RealTimePowerChart : public engine::Component, public engine::render::Paintable {
 public:
  static constexpr int arrWidth = 406;
  using Entry = std::array<float, 4>;

  std::array<Entry, arrWidth> dataArray{};
  std::vector<std::array<float, 4>> colorArray;  // zone colours r, g, b, a ("_ColorArray")
  int currentIndex = 0;
  float scrollPercent = 0.7f;
  float maxPower = 0;
  float shaderMaxPower = 1;  // "_MaxPower" as handed to the drawing
  float totalTime = 0;
  float timer = 1;
  int lastDataTime = 0;
  float oneScreenTime = 812;
  float duration = std::numeric_limits<float>::max();
  float lastSkipTime = 0;
  bool started = false;
  // The profile line's points (x seconds, y watts) and its scroll position (0..1).
  std::vector<engine::Vector2> targetPoints;
  float profileScroll = 0;
  float profileWidth = 812, stripWidth = 812;
  int shaderUpdates = 0;  // times the strip was handed to the drawing

  // The workout's steps (Workout, TeamWorkout, DateRidingWorkout); none: no profile.
  std::vector<ChartStep> steps;
  // The workout's skipped time in s (none: 0).
  std::function<float()> skipedTime;
  // The power zone of a power / threshold ratio (none: the display's colour bands).
  std::function<int(float ratio)> zoneOf;

  engine::ui::Text* caption = nullptr;    // "Power (W)" at the top left
  engine::ui::Text* scaleText = nullptr;  // the watts at the top of the scale, top right

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnPaint(engine::render::Painter& p, engine::Rect box) override;

  // Empties the strip (the music free ride's music part ended; the chart goes).
  void EmptyData();
  // The strip entry of ride second `time` (the newest second stays at 70 % of the window).
  int GetTrueIndex(int time) const;
  void DrawRealTimeChart();
  void ScrollChart(int startPoint, int lastPoint, float power, bool skiped);
  void DrawPoint(int startPoint, int lastPoint, float power, bool preChart);
  void CheckSkipTime();
  void SetShaderArray();
  void InitTargetChart();
  // Sets the window and the scale (once, when the chart first runs).
  void StartChart();

 private:
  float Threshold() const;
  float Zone(float power) const;
  float Skipped() const { return skipedTime ? skipedTime() : 0; }
};

}  // namespace quorin
