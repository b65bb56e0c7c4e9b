// LegUpdateStatus: the stage machine of explore rides. Every frame it takes the own bike's
// place on the road network, arms a stage when the rider comes within 50 m before its start
// line in the stage's direction, starts the stage clock at the start line, keeps the bike on
// the stage's route choices, ends the stage at the time limit or the end line and has the
// result uploaded. It lays the stage's scene marks (gates, guide lines, stage icons) and
// reports every state change on the root's hub (ShowExploreType).
//
//   auto* legs = LegUpdateStatus::Instance();
//   legs->Init();                                // the held map's open stages
//   legs->LegUpdata(road, forwards, metres);     // every frame for the own bike
//   if (legs->legStatus->type == LegStatusType::StartLegChallenge) Show(legs->UsedTimer());
//
// The root owns one (slot 20, `GameController.legUpdataStatus`). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "explore/StageMark.h"
#include "net/api/records/ContentRecords.h"
#include "net/api/records/ResultRecords.h"
#include "ride/hud/map/MapIcons.h"  // ShowExploreLineMessage: the mini-map draws the stage line
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"

namespace quorin {

class ExploreRoadNet;
namespace engine::render {
class LineRenderer;
}  // namespace engine::render

enum class LegStatusType : int {
  None = 0,
  LegReady = 1,
  StartLegChallenge = 2,
  FaillegChallenge = 3,
  SuccedLegChallenge = 4,
  SprintPointReady = 5,
  SuccedSprintChallenge = 6,
};

// The status of the armed stage (a fresh one each time a stage is armed).
struct LegStatus {
  int32_t eid = 0;
  api::ExploreFreeRideEventStage legInfo;
  std::string name;
  LegStatusType type = LegStatusType::None;
  int32_t startLid = 0;
  bool startDir = true;
  float start_distance = 0;
  float legDistance = 0;
  int32_t endLid = 0;
  bool endDir = true;
  float end_distance = 0;
  int32_t target = 0;
  int32_t reach_status = 0;
  int64_t startTime = 0;
  float startPlayerDistance = 0, endPlayerDistance = 0;
  int32_t usedTime = 0;
  int32_t rank = 0;
};

struct RoadPointInfo {
  int32_t roadId = 0;
  bool direction = true;
  float distance = 0;
};

// A state change of the machine.
struct ShowExploreType : HubMessage {
  LegStatusType type = LegStatusType::None;
  std::shared_ptr<LegStatus> legStatus;
};


// A guide line of a running stage: its "Line" object under the rider's bike and the tiling of
// its material.
struct StageLine {
  std::weak_ptr<engine::GameObject> object;
  engine::Vector2 tiling;
  // The line's renderer (nullptr once the object is gone).
  engine::render::LineRenderer* Renderer() const;
};

class LegUpdateStatus : public RootManager {
 public:
  static constexpr int kSlot = 20;
  static void InstallSlot();
  static LegUpdateStatus* Instance();
  // Hands the ended stage (and sprint point) to the result upload and takes its answer back.
  static void InstallResultHooks();
  // The ride's roads and bike while an explore ride runs.
  static inline ExploreRoadNet* roads = nullptr;
  // The ride's record stream file name (the stage result's "fit").
  static inline std::function<std::string()> recordFileName;

  LegUpdateStatus();

  std::shared_ptr<LegStatus> legStatus;
  std::map<int32_t, std::vector<api::ExploreFreeRideEventStage>> startLegDic;  // copies: a new map reply never leaves them dangling
  std::map<int32_t, float> routeDistanceDic, readyRouteDistanceDic;
  std::map<int32_t, bool> routeDirDic, readyRouteDirDic;
  std::map<int32_t, int32_t> routeIndexDic;
  RoadPointInfo roadPointInfo;
  std::map<uint32_t, uint32_t> nearDic;
  std::vector<int32_t> roadList;

  // Scene marks.
  const engine::Vector3 lineOffset{0, 0.1f, 0};
  const engine::Vector3 down{0, -10, 0};
  const engine::Vector3 gongmenScale{1, 1, 1};
  const double delayDisableEmissionTime = 0.2;
  std::weak_ptr<engine::GameObject> start, end;  // the armed stage's gates (scene objects)
  std::vector<StageLine> roadLines, miniMapLines;
  std::weak_ptr<engine::GameObject> mapIconParent;
  std::map<int32_t, std::weak_ptr<engine::GameObject>> mapIconDic;

  // Rebuilds the stage index from the held map; back to None, riders met cleared.
  void Init();
  // One frame for the own bike; `dt` is the frame time (negative: the main loop's).
  void LegUpdata(int roadId, bool direction, float distance, double dt = -1);
  // Steers the bike along the route choice that road `roadId` belongs to (during a stage).
  void SetBikeRoute(int roadId);
  void RefreshStatus();
  // The riders of the latest position list (explore rides; at most 10 distinct).
  void UpdateNear(const std::vector<uint32_t>& riderIds, uint32_t ownId);
  // The stage eids whose start the ridden stretches pass, into roadList.
  void GetNearLegInfo();
  // Places an icon at the start of every open stage.
  void PutMapIcon();

  float ReadyDistance() const { return _readyDistance; }
  int32_t UsedTimer() const { return static_cast<int32_t>(_usedTimer * 1000.0); }
  double UsedSeconds() const { return _usedTimer; }
  float DeltaStartDistance() const { return _deltaStartDistance; }
  float DeltaEndDistance() const { return _deltaEndDistance; }

  // The status handed to the result upload while a stage has ended (nullptr otherwise).
  std::shared_ptr<api::LegStatus> UploadStatus() const;

  // Gates and lines (public for the display and tests).
  void PutDoor();
  void RemoveDoor();
  // Switches the gate's lit colour on or off (nothing without a gate).
  static void SetDoorColor(const std::weak_ptr<engine::GameObject>& gate, bool on);
  void DrawLine(const api::ExploreFreeRideEventStage& stage);
  void RemoveLine();
  // A new mark of `look` standing at the stage distance on the road, facing the approaching rider.
  std::shared_ptr<engine::GameObject> CreateDoorObj(int roadId, bool direction, float stageDistance,
                                                    const StageMarkLook& look, const std::string& name) const;
  // A new flat guide line object under the rider's bike (the scene's root without a bike).
  std::shared_ptr<engine::GameObject> CreateLineRender() const;
  // Adds an offset to every point of the line.
  static void SetLineRender(engine::render::LineRenderer* line, float x, float y, float z);
  // Gives the line the material's colour and name with that main-texture tiling.
  static void SetMaterial(StageLine& line, const StageLineMaterial& source, float tilingX, float tilingY);

 protected:
  // Distance still to go on this road.
  static float Remaining(float length, bool dir, float pos) { return dir ? length - pos : pos; }
  bool FindForwardPoint(int roadId, bool dir, float pos, float ahead, RoadPointInfo* out) const;
  void BuildApproach(int roadId, bool dir, int startLid, float startDistance, std::map<int32_t, float>& dist,
                     std::map<int32_t, bool>& dirs) const;
  void Publish(LegStatusType type);
  void ChangeNone();
  // The upload's copy of the ended status (kept until the answer).
  void MakeUpload();
  static float Length(int id);

  float _readyDistance = 50;
  double _usedTimer = 0;
  float _deltaStartDistance = 0;
  float _deltaEndDistance = 0;

 private:
  void ReadyStartPoint(int roadId, bool dir, float pos);
  void PlayerOverStartPoint(int roadId, bool dir, float pos);
  void ChangeStartChallenge();
  void StartChallengeEndLeg(int roadId, bool dir, float pos, double dt);
  void CalculateDeltaEndPoint(int roadId, float pos);
  void ChangeSuccess();
  void ChangeFail();
  void Upload();
  void SetRoute(const api::ExploreRoute& route);
  // Destroys the guide line objects (no message).
  void RemoveLineObjects();
  std::shared_ptr<api::LegStatus> upload_;
  int generation_ = 0;  // bumps on every Init: delayed gate calls of an earlier ride are dropped
};

// The sprint-point tracker: arms within its own distance of a point, takes the point when the
// rider passes it and uploads it like a stage. Nothing drives it in this app (no sprint points
// are served); it is kept complete for when they are.
class SprintPointUpdateStatus : public LegUpdateStatus {
 public:
  static constexpr int kSlot = 21;
  static void InstallSlot();
  static SprintPointUpdateStatus* Instance();

  float _sprintreadyDistance = 50;
  float _deltaSprintStartDistance = 0;
  // Sprint points by the road they lie on.
  std::map<int32_t, std::vector<api::ExploreFreeRideEventStage>> sprintPointDic;

  void SprintLegUpdata(int roadId, bool direction, float distance);
  void GetNearSprintInfo();

 private:
  void SprintReadyStartPoint(int roadId, bool dir, float pos);
  void PlayerOverSprintPoint(int roadId, bool dir, float pos);
};

}  // namespace quorin
