/*
 * Turns the ride's timed power samples into a strip of coloured columns. Update starts the chart,
 * then at each timer step calls DrawRealTimeChart, which takes the samples from currentIndex on,
 * finds their entries through GetTrueIndex and writes each power and zone into dataArray.
 * ScrollChart moves the strip, DrawPoint fills it and CheckSkipTime allows for skipped workout
 * time. StartChart must have set the window and scale first, because powers are stored as
 * fractions of maxPower and a later change of scale would not reach the columns already written.
 * OnPaint only reads this state.
 */
#include "ride/hud/panels/RealTimePowerChart.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/UtilColor.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/HudUtil.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/SceneFlow.h"

namespace quorin {

namespace {
using M = MatchType;
constexpr float kWindow = 812;
// A rider without a threshold still gets a readable scale (twice a 200 W reference).
constexpr float kFallbackMaxPower = 400;

bool WorkoutMode(M m) { return m == M::Workout || m == M::TeamWorkout || m == M::DateRidingWorkout; }
// The tolerance grows with the values: near 0 it is 0.00001, near 3600 it is about 0.036.
bool Approximately(float a, float b) { return std::fabs(a - b) < 1e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)}); }
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
ConnectMode Machine() { return SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle; }
}  // namespace

float RealTimePowerChart::Threshold() const { return panels::PowerReference(); }

float RealTimePowerChart::Zone(float power) const {
  float t = Threshold();
  // Without a threshold the ratio is 0, which avoids dividing by zero and gives every power the
  // same zone.
  float r = t > 0 ? power / t : 0;
  return static_cast<float>(zoneOf ? zoneOf(r) : Util::GetFTPColorIdx(r, Machine()));
}

void RealTimePowerChart::Awake() {
  // The machine type picks the colour table once, here, so a later change of machine does not
  // recolour the chart.
  const auto& table = Machine() == ConnectMode::Bicycle ? RidingStatusData::FtpBikeColorStr()
                                                         : RidingStatusData::FtpSpinColorStr();
  colorArray.clear();
  for (const std::string& hex : table) {
    engine::Color c = Util::GetColorFromString(hex);
    colorArray.push_back({c.r, c.g, c.b, c.a});
  }
  dataArray = {};
}

void RealTimePowerChart::OnDestroy() { EmptyData(); }

void RealTimePowerChart::Start() {
  // What the chart is and its scale, at its top corners (the columns rarely reach that high).
  if (caption) return;
  caption = panels::MakeText(gameObject(), "Caption", {8, 2}, {200, 24}, 16, engine::ui::TextAnchor::MiddleLeft);
  caption->text = Tr("Power (W)");
  caption->color = {0.75f, 0.78f, 0.82f, 1};
  scaleText = panels::MakeText(gameObject(), "Scale", {0, 2}, {0, 24}, 14, engine::ui::TextAnchor::MiddleRight);
  auto* rt = engine::ui::RectTransform::Of(scaleText->gameObject());
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
  rt->sizeDelta = {120, 24};
  rt->SetAnchoredPosition({-8, -2});
  scaleText->color = caption->color;
}

// Puts currentIndex back to 0, so a further draw would read the samples from the first one again.
// The started flag and maxPower stay, so the window and scale would not be worked out anew.
void RealTimePowerChart::EmptyData() {
  currentIndex = 0;
  lastDataTime = 0;
  shaderMaxPower = 1;
  dataArray = {};
}

void RealTimePowerChart::StartChart() {
  started = true;
  // A ride of 812 s or more shows an 812 s window that scrolls. A shorter one fits whole: 600 s
  // gives oneScreenTime 600 and thus 300 entries in use.
  if (duration >= kWindow) {
    profileWidth = duration;
    stripWidth = kWindow;
    oneScreenTime = kWindow;
  } else {
    profileWidth = kWindow;
    stripWidth = kWindow / duration * kWindow;
    oneScreenTime = duration;
  }
  float threshold = Threshold();
  M mode = panels::Mode();
  maxPower = 0;
  if (WorkoutMode(mode)) {
    for (const ChartStep& s : steps) {
      // Percent steps become watts first, so both units compare on one scale. With a 250 W
      // threshold, a highest step of 120 % is 300 W, and the 1.2 headroom below makes the top 360
      // W.
      float v = Lower(s.unit) == "w" ? s.targetPower : s.targetPower * 0.01f * threshold;
      maxPower = std::max(maxPower, v);
    }
    maxPower *= 1.2f;
  }
  // Reached with 0 outside workouts, and in workouts without a step above 0 W. A 250 W threshold
  // then gives a top of 500 W; with no threshold the fixed fallback applies, so maxPower is
  // positive for the divisions that follow.
  if (!(maxPower > 0)) maxPower = 2 * threshold;
  if (!(maxPower > 0)) maxPower = kFallbackMaxPower;
  shaderMaxPower = maxPower;
  if (scaleText) scaleText->text = std::to_string(static_cast<int>(std::lround(maxPower)));
  if (WorkoutMode(mode)) InitTargetChart();
}

// Needs maxPower from StartChart, since the points are clamped to it. The two points per step
// share one height, which makes the profile a staircase, and s carries each step's end over as the
// next one's start.
void RealTimePowerChart::InitTargetChart() {
  float threshold = Threshold();
  targetPoints.clear();
  targetPoints.push_back({0, 0});
  float s = 0;
  for (const ChartStep& step : steps) {
    // A step in watts draws in watts whichever way its unit is written, as it scales.
    std::string unit = Lower(step.unit);
    float v = unit == "%" ? threshold * step.targetPower / 100 : unit == "w" ? step.targetPower : 0;
    v = std::clamp(v, 0.0f, maxPower);
    targetPoints.push_back({s, v});
    targetPoints.push_back({s + step.duration, v});
    s += step.duration;
  }
  targetPoints.push_back({duration, 0});
}

// Two seconds share an entry, so seconds 1 and 2 give 0, and 3 and 4 give 1. In an 812 s window
// the index stops at floor(284.2) = 284 until fewer than 243.6 s of the ride remain, then climbs
// again toward the right edge.
int RealTimePowerChart::GetTrueIndex(int time) const {
  int h = static_cast<int>(std::floor(oneScreenTime * 0.5f));
  int c = (time - 1) / 2;
  if (scrollPercent * h < c) {
    double r = static_cast<double>(duration) - time;
    if (r < (1 - scrollPercent) * oneScreenTime)
      c = static_cast<int>(std::floor((1 - r / oneScreenTime) * h));
    else
      c = static_cast<int>(std::floor(scrollPercent * h));
  }
  // The last second computes h itself, one past the end: at 600 of 600 s it is 300, and the clamp
  // brings it to 299.
  return std::clamp(c, 0, std::max(0, h - 1));
}

void RealTimePowerChart::Update() {
  auto* bm = panels::Ride();
  if (!bm || !bm->GetFocusPlayer()) return;
  // Waits until a focus player exists, so that duration and steps can still be set after the
  // component is added.
  if (!started) StartChart();
  if (scaleText && scaleText->text.empty() && maxPower > 0) scaleText->text = std::to_string(static_cast<int>(std::lround(maxPower)));
  float a = bm->GetFocusPlayer()->PowerRidingTime();
  if (panels::Mode() == M::Workout) a += Skipped();
  totalTime += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (totalTime >= timer) {
    DrawRealTimeChart();
    // OnPaint multiplies this by the same duration - 812, so the profile moves one second per
    // ridden second. In a 1624 s ride at second 1000, (1000 - 568.4) / 812 is about 0.53, an
    // offset of about 432 s. The clamp holds it still at both ends.
    if (duration > kWindow) profileScroll = std::clamp((a - scrollPercent * kWindow) / (duration - kWindow), 0.0f, 1.0f);
    totalTime -= timer;
  }
}

void RealTimePowerChart::DrawRealTimeChart() {
  auto* bm = panels::Ride();
  if (!bm) return;
  if (!started) StartChart();
  const RidingStatusData& s = bm->statsData;
  const auto& times = s.CoachTimeList();
  const auto& powers = s.Powerlst();
  float skipped = Skipped();
  int h = static_cast<int>(std::floor(oneScreenTime * 0.5f));
  for (int i = currentIndex; i < static_cast<int>(times.size()); ++i) {
    int t = static_cast<int>(std::trunc(skipped)) + times[i];
    // A time that has no power value yet is drawn as 0 rather than read past the end of the list.
    float p = 0;
    if (i < static_cast<int>(powers.size())) p = powers[i];
    else engine::Log::Warning("Error Index");
    // Must be taken before CheckSkipTime, which makes the two values equal again.
    bool skip = !Approximately(skipped, lastSkipTime);
    // The strip is still filling. In an 812 s window this holds up to second 570, as (570 - 1) / 2
    // = 284 is not above 284.2, and columns are added to the right without moving the others.
    if (scrollPercent * h >= (t - 1) / 2) {
      CheckSkipTime();
      DrawPoint(lastDataTime + 1, t, p, true);
    } else {
      float a = (1 - scrollPercent) * oneScreenTime;
      if (static_cast<double>(duration) - t < a) {
        // The scroll counts its shifts from the old lastDataTime, so it has to run before
        // CheckSkipTime moves that on. Once lastDataTime has reached the stop point the range is
        // empty and the strip stands still.
        ScrollChart(lastDataTime, static_cast<int>(std::floor(duration - a)), p, skip);
        CheckSkipTime();
        DrawPoint(lastDataTime + 1, t, p, false);
      } else {
        int hold = static_cast<int>(std::floor(oneScreenTime * scrollPercent));
        // Seconds before the hold (568 in an 812 s window) need no shift, so after a jump from
        // early in the ride the count starts at the hold.
        int start = hold < lastDataTime ? lastDataTime : hold;
        ScrollChart(start, t, p, skip);
        CheckSkipTime();
        float x = p / maxPower, z = Zone(p);
        for (int u = lastDataTime + 1; u <= t; ++u) {
          Entry& e = dataArray[GetTrueIndex(u)];
          e[2] = x, e[3] = z;
        }
      }
    }
    lastDataTime = t;
  }
  SetShaderArray();
}

// Moves the strip left by one second for each u, with lastPoint excluded: 570 to 571 is one shift.
// Entries hold two seconds, so {a, b} {c, d} becomes {b, c} {d, new}.
void RealTimePowerChart::ScrollChart(int startPoint, int lastPoint, float power, bool skiped) {
  float z = Zone(power), x = power / maxPower;
  for (int u = startPoint; u < lastPoint; ++u) {
    int k = GetTrueIndex(u);
    // Runs upward because entry j needs the old first half of j + 1.
    for (int j = 0; j < k; ++j) dataArray[j] = {dataArray[j][2], dataArray[j][3], dataArray[j + 1][0], dataArray[j + 1][1]};
    dataArray[k] = {dataArray[k][2], dataArray[k][3], 0, 0};
    // For a skipped stretch the freed halves stay 0, which OnPaint shows as a gap.
    if (!skiped) dataArray[k][2] = x, dataArray[k][3] = z;
  }
}

// Both ends are included, and a start above the end draws nothing. With preChart, odd seconds fill
// an entry's first half and even ones its second.
void RealTimePowerChart::DrawPoint(int startPoint, int lastPoint, float power, bool preChart) {
  int mParity = 0;
  if (!preChart && std::isfinite(duration)) {
    double m = std::floor(static_cast<double>(duration) - oneScreenTime * scrollPercent);
    mParity = static_cast<int>(std::fmod(m, 2.0));
  }
  float x = power / maxPower, z = Zone(power);
  for (int u = startPoint; u <= lastPoint; ++u) {
    int k = GetTrueIndex(u);
    int q = (u - 1) % 2;
    bool second = preChart ? q != 0 : q == mParity;
    Entry& e = dataArray[k];
    if (second) e[2] = x, e[3] = z;
    else e[0] = x, e[1] = z;
  }
}

void RealTimePowerChart::CheckSkipTime() {
  float skipped = Skipped();
  if (Approximately(skipped, lastSkipTime)) return;
  // Moves past the skipped seconds so that they are not filled with the next sample's power. If
  // lastDataTime is 100 and the skip grows from 0 to 60, it becomes 160, and a sample at 161 draws
  // just that second.
  lastDataTime += static_cast<int>(std::trunc(skipped - lastSkipTime));
  lastSkipTime = skipped;
}

void RealTimePowerChart::SetShaderArray() {
  // The drawing reads the strip from here on; whether the chart shows is the display root's
  // switch (the settings page's power-chart option).
  ++shaderUpdates;
  // Marks the stored powers as consumed, so the next draw starts with the first new one.
  if (auto* bm = panels::Ride()) currentIndex = static_cast<int>(bm->statsData.Powerlst().size());
}

void RealTimePowerChart::OnPaint(engine::render::Painter& p, engine::Rect box) {
  if (oneScreenTime <= 0) return;
  float unit = box.width / oneScreenTime;  // one second of the window
  float top = box.y + 4, height = box.height - 8;
  int h = std::min(arrWidth, static_cast<int>(std::floor(oneScreenTime * 0.5f)));
  // The chart stands on a plate of its own in its corner, as the bottom bar beside it, with a
  // faint line at the threshold so the columns read against it.
  p.FillRoundedRect(box, 6, {0.06f, 0.07f, 0.09f, 0.9f});
  if (maxPower > 0) {
    // Faint lines at each quarter of the scale, and a brighter one at the threshold.
    for (int q = 1; q < 4; ++q) {
      const float y = top + height * (1 - q / 4.0f);
      p.Line({box.x + 4, y}, {box.x + box.width - 4, y}, {1, 1, 1, 0.07f}, 1);
    }
    const float t = Threshold();
    if (t > 0 && t < maxPower) {
      // On the default scale of twice the threshold this line falls at half height.
      const float y = top + height * (1 - t / maxPower);
      p.Line({box.x + 4, y}, {box.x + box.width - 4, y}, {1, 1, 1, 0.18f}, 1);
    }
  }
  // The target profile under the columns: each step a block as high as its power, outlined.
  if (targetPoints.size() >= 2 && maxPower > 0) {
    float offset = duration > kWindow ? profileScroll * (duration - kWindow) : 0;
    float scaleX = duration >= kWindow ? unit : box.width / duration;
    auto at = [&](engine::Vector2 pt) {
      return engine::Vector2{box.x + (pt.x - offset) * scaleX, top + height * (1 - std::clamp(pt.y / maxPower, 0.0f, 1.0f))};
    };
    std::vector<engine::Vector2> line;
    for (auto& pt : targetPoints) line.push_back(at(pt));
    p.PushClip(box);
    // The points run (0, 0), then a start and an end point per step, then (duration, 0).
    for (size_t i = 1; i + 2 < targetPoints.size(); i += 2) {
      engine::Vector2 a = at(targetPoints[i]), b = at(targetPoints[i + 1]);
      if (b.x > a.x && a.y < top + height) p.FillRoundedRect({a.x, a.y, b.x - a.x, top + height - a.y}, 0, {0.596f, 0.616f, 0.639f, 0.35f});
    }
    p.Polyline(line, {0.596f, 0.616f, 0.639f, 0.8f}, 1.5f);
    p.PopClip();
  }
  // The columns, and over them the power's line along their tops (broken where no second was
  // ridden), so a steady ride reads as a line at its level rather than a block.
  std::vector<engine::Vector2> trace;
  auto flush = [&] {
    if (trace.size() > 1) p.Polyline(trace, {1, 1, 1, 0.85f}, 1.5f);
    trace.clear();
  };
  for (int i = 0; i < h; ++i) {
    const Entry& e = dataArray[i];
    for (int half = 0; half < 2; ++half) {
      float v = e[half * 2], zone = e[half * 2 + 1];
      if (v <= 0) {
        flush();
        continue;
      }
      int zi = std::clamp(static_cast<int>(zone), 0, static_cast<int>(colorArray.size()) - 1);
      engine::Color c = colorArray.empty() ? engine::Color::White()
                                           : engine::Color{colorArray[zi][0], colorArray[zi][1], colorArray[zi][2], 0.75f};
      // Stored fractions can exceed 1 when the rider tops the scale; the column is cut at full
      // height.
      float colH = height * std::clamp(v, 0.0f, 1.0f);
      float x = box.x + (i * 2 + half) * unit;
      p.FillRoundedRect({x, top + height - colH, std::max(1.0f, unit), colH}, 0, c);
      trace.push_back({x + std::max(1.0f, unit) / 2, top + height - colH});
    }
  }
  // Draws the last run, which no empty second has ended.
  flush();
}

}  // namespace quorin
