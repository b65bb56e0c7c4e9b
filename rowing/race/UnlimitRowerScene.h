// The rowing race course: the water of the rower-room race scene is modelled for 8 lanes over
// 2000 m; UnlimitRowerScene adapts it at scene start to the race of the current rower room
// (lanes from the number of participants, rounded up to a multiple of 4, and the race distance).
// PlanCourse works out what has to move and how many clones each template gets; the component
// applies that plan to the scene's template objects. Along the course is the z axis (start at
// the smaller z), across it the x axis (lane 1 nearest the left bank).
//
//   CoursePlan plan = PlanCourse(8, 2000);          // 163 yellow buoys per line, 9 lines ...
//   scene->playerNum = 5; scene->HandlePlayerNum();  // 8 lanes
//   scene->InitScene(scene->playerNum);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace quorin {

// What laying out `lanes` lanes over `distance` metres does to the modelled course.
struct CoursePlan {
  bool valid = false;          // 1..20 lanes and 0 < distance <= 3500
  int lanes = 0;
  float distance = 0;
  float finishShift = 0;       // along the course, for the finish objects (-(2000 - d))
  bool yellowHidden = false;   // no room for yellow buoys
  int yellowPerLine = 0;       // clones of the yellow buoy in the first line
  int buoyLineCopies = 0;      // copies of each buoy line (one per lane boundary after the first)
  int startRedCount = 0;       // small red buoys of the start zone
  int endRedCount = 0;         // small red buoys of the finish zone
  bool endRedHidden = false;
  int umpireCount = 0;         // umpire boats at +500, +1000, ...
  float rightBankShift = 0;    // across the course, for the right bank (-(13.5 x (8 - n)))
  std::vector<int> boardMarks;  // the marks of the distance-board clones
  int dockCopies = 0;
  int lineCopies = 0;          // copies of the start line and of the finish line each
};

// The plan for `lanes` lanes and `distance` metres.
CoursePlan PlanCourse(int lanes, float distance);

// A mount for the main camera during the warm-up fly-over.
class UnlimitDemoCamera : public engine::Component {
 public:
  engine::GameObject* showCamera = nullptr;
  // Activates the mount (only the re-parented main camera renders from it).
  void ShowCamera();
  engine::GameObject* GetCameraObj() const { return showCamera; }
};

// The two labels of a distance board.
class ADShowItem : public engine::Component {
 public:
  std::string distanceText, distanceTwoText;
  // Writes the mark into both labels.
  void SetContent(float distance);
};

// The default text form of a float ("2000", "1234.5").
std::string FloatText(float v);

// Copies `source` (name, active flag, tag, layer, local transform, the course's own components
// and the whole subtree) under `parent`; returns the copy.
engine::GameObject* CloneObject(const engine::GameObject& source, engine::GameObject* parent);

class UnlimitRowerScene : public engine::Component {
 public:
  static constexpr float matchOffset = 8.0f;
  static constexpr float matchWidth = 13.5f;
  static constexpr int initPlayerNum = 8;
  static constexpr float initmatchDistance = 2000.0f;

  // The component of the running race scene, or nullptr.
  static UnlimitRowerScene* current;

  int playerNum = 2;
  float matchDistance = 500;

  // Scene references (set by the scene).
  UnlimitDemoCamera* demoCamera_4P = nullptr;
  UnlimitDemoCamera* demoCamera_8P = nullptr;
  engine::GameObject *yellowSphere = nullptr, *yellowSphereColumn = nullptr;
  engine::GameObject *startRedSmallSphere = nullptr, *redSphereColumn = nullptr;
  engine::GameObject *endRedsmallSphere = nullptr, *endRedsmallSphereColumn = nullptr,
                     *endRedBigSphereColumn = nullptr;
  engine::GameObject *umpire = nullptr, *umpireColumn = nullptr;
  engine::GameObject *ad = nullptr, *endAd = nullptr;
  engine::ui::Text *endText = nullptr, *endAdText = nullptr;
  engine::GameObject *allWaveProof = nullptr, *rightWaveProof = nullptr;
  engine::GameObject *startLine = nullptr, *endLine = nullptr, *dock = nullptr;
  engine::GameObject *rainforestTerrain = nullptr, *townTerrain = nullptr;
  engine::GameObject *rightRainforestTerrin = nullptr, *rightTownTerrin = nullptr;
  engine::GameObject* rightUnlimitMesh = nullptr;

  // The race of the scene: distance, map and participants (default: the rower room's).
  struct Race {
    bool hasDetail = false;
    float distance = 0;
    uint32_t mapId = 0;
    bool hasParticipants = false;
    int participants = 0;
  };
  static inline std::function<Race()> raceSource;

  // Lays the course out for `num` lanes and matchDistance; "errorInitScene" and no change when
  // either is outside the limits.
  void InitScene(int num);
  // Rounds playerNum up to a multiple of 4.
  void HandlePlayerNum();
  static float GetMoveWidth(int playerNum) { return matchWidth * static_cast<float>(initPlayerNum - playerNum); }
  static float GetMoveLength(float matchDistance) { return initmatchDistance - matchDistance; }
  // The 4-rower demo camera below 5 rowers, else the 8-rower one.
  UnlimitDemoCamera* GetCameraObj(int playerNum) const { return playerNum < 5 ? demoCamera_4P : demoCamera_8P; }
  // Lane k's position across the course.
  static float LaneOffset(int lane) { return matchOffset + static_cast<float>(lane) * matchWidth; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Builds the modelled course (8 lanes, 2000 m: buoy lines, zones, umpires, boards, docks,
  // lines, banks, demo cameras) under `root` with the component on it, as the race scene holds it.
  static UnlimitRowerScene* BuildModel(engine::GameObject* root);

  // The plan last applied (invalid before).
  const CoursePlan& applied() const { return applied_; }

 private:
  Race ReadRace() const;
  CoursePlan applied_;
};

}  // namespace quorin
