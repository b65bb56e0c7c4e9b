// The start gate (OriginPoint) and the finish gate (FinalPoint) of races (Match, DateRidingMatch,
// Competition): where they stand, which door fits the road, what the countdown shows; the 3D
// world stands an arch across the road where a gate is visible, the start gate's with its
// countdown display (four digits and a blinking light) hung under the beam, which the flat
// drawing of the world draws too.
// The start gate stands 10 m ahead of the start, counts down to the race start with a blinking
// light and hides once a tenth of the race is ridden; the finish gate is placed at the race
// distance along the course once a tenth is ridden.
//
//   auto* finish = go->AddComponent<FinalPoint>();
//   finish->driver = BikeManager::manager;
//   finish->course = [] { return RaceCourse{{1, 2}, {true, true}, 100, 3000, startAt}; };
//   loop.RunFrames(1);   // placed once a tenth of the race is ridden: finish->position
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/render/WorldView.h"

namespace quorin {

class BikeManager;
class RouteNet;

// The picture on the beam of both gates' arches (the sponsor's; none: the beam in the gate's
// colour). The app's sponsor spaces set it.
inline std::function<std::shared_ptr<const engine::Texture2D>()> raceArchPicture;

// The arch of a gate as the 3D world stands it: two posts beside a road `roadWidth` m wide at
// `at`, facing `look` along it, and the beam across on them (its colour under `picture`).
void AddArchBoxes(engine::Vector3 at, engine::Vector3 look, float roadWidth, engine::Color beam,
                  std::shared_ptr<const engine::Texture2D> picture, std::vector<engine::render::WorldBox>& out);

// The start gate's countdown display hung under its beam, as the 3D world stands it: a dark
// plate, the four digits (tens of minutes, minutes, tens of seconds, seconds) read by a rider
// coming along `look`, and the light beside them, lit when `lit`.
void AddCountDownBoxes(engine::Vector3 at, engine::Vector3 look, float roadWidth, const std::array<int, 4>& digits,
                       bool lit, std::vector<engine::render::WorldBox>& out);
// The picture of one digit of the display (a digit past 9 shows its last place, as the strip
// of ten repeats).
std::shared_ptr<const engine::Texture2D> GateDigitPicture(int digit);

// The race course of the mode's race record.
struct RaceCourse {
  std::vector<int> lines;
  std::vector<bool> directions;
  float startDistance = 0;  // m from the first road's start
  float distance = 0;       // race distance, m
  int64_t start_at = 0;     // s since 1970
};

// Which door and line marking fit a road width: door 0 below 6 m, 1 below 8 m, else 2; the
// first marking whose threshold is above the width (-1 none).
struct GateDoors {
  std::vector<float> lineWidths{6, 8, 100};
  int door = -1;
  int line = -1;
  void SwitchDoorByWidth(float width);
};

class OriginPoint : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  BikeManager* driver = nullptr;
  std::function<std::optional<RaceCourse>()> course;
  std::function<int64_t()> serverTimeMs;  // default: the driver's server clock
  GateDoors doors;
  float roadWith = 0;
  bool visible = false;
  bool placed = false;
  engine::Vector3 position, lookDirection;
  std::array<int, 4> digits{};  // tens of minutes, minutes, tens of seconds, seconds
  int lastS = -1;
  bool isLight = false;
  int lightToggles = 0;
  float allDis = 0;
  int64_t start_at = 0;

  void SetDoorPosFunction(const RaceCourse& c);
  void CountDown();

 private:
  // Places the gate once the ride's roads are in (the course read at the start, until placed).
  void TryPlace();
  // The gate with its countdown in the flat drawing of the world (the 3D world stands boxes).
  void DrawFlat(engine::render::CairoPainter& painter, const engine::render::Camera& camera, engine::Rect screen) const;
  bool Seen(const engine::render::Camera& camera) const;
  std::optional<RaceCourse> startCourse_;
  std::optional<int> boxes_;    // the arch's source in the 3D world
  std::optional<int> display_;  // the countdown's source in the 3D world
  std::optional<int> flat_;     // the gate's layer in the flat drawing
};

class FinalPoint : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  BikeManager* driver = nullptr;
  std::function<std::optional<RaceCourse>()> course;
  GateDoors doors;
  bool appeared = false;
  bool visible = false;
  engine::Vector3 position, lookDirection;
  int finishRoad = 0;
  float finishDistance = 0;
  float allDis = 0;
  std::optional<RaceCourse> raceCourse;

  // The distance the watched rider has covered (own statistics, or the focused peer's state).
  float GetNearbyPersonTotalDistance() const;
  // Places the gate at the race distance along the course. The rider's own route and its
  // route overrides are only read, never written.
  void SetDoorPosFunction();

 private:
  std::optional<int> boxes_;  // the arch's source in the 3D world
};

// Road and distance on it at `remaining` metres of the course after its start; past the end of
// the list the roads that follow for `nextRoute` (the rider's way at a road end) are used.
std::pair<int, float> FinishPlace(RouteNet& net, const RaceCourse& c,
                                  const std::function<std::pair<int, bool>(int road, bool dir)>& nextRoute);

}  // namespace quorin
