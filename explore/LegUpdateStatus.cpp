/*
 * Runs a timed stage challenge along the road net, plus a sprint point tracker built on the same
 * parts. LegUpdata takes the bike's road, direction and position and moves legStatus from none to
 * ready, to running, to success or failure, publishing these moves as ShowExploreType. Arming puts
 * up gates and records the approach roads, starting links the route's roads and draws guide lines,
 * and finishing uploads the result. A finished status stays until RefreshStatus or Init clears it.
 * Init also raises generation_, which makes delayed work queued earlier do nothing.
 */
#include "explore/LegUpdateStatus.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Tween.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreGameUI.h"
#include "explore/ExploreRoadNet.h"
#include "explore/MapAdventureStatus.h"
#include "net/api/ResultApi.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
// The bound ends the walk on a road net that loops back on itself.
constexpr int kMaxWalk = 64;  // roads walked at most when looking ahead or back

// Looks at the first route only. The pointer leads into the stage passed in, so it lasts no longer
// than that stage. EndLine is null in exactly the same cases, so one check covers both.
const api::ExploreRoad* StartLine(const api::ExploreFreeRideEventStage& s) {
  if (s.routes.empty() || s.routes.front().lines.empty()) return nullptr;
  return &s.routes.front().lines.front();
}
const api::ExploreRoad* EndLine(const api::ExploreFreeRideEventStage& s) {
  if (s.routes.empty() || s.routes.front().lines.empty()) return nullptr;
  return &s.routes.front().lines.back();
}
}  // namespace

void LegUpdateStatus::InstallSlot() {
  ManagerSlots::Install(kSlot, "legUpdataStatus", [] { return std::make_unique<LegUpdateStatus>(); });
}

LegUpdateStatus* LegUpdateStatus::Instance() {
  // The stage machine of slot 20 comes before the sprint tracker (its subclass) of slot 21.
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<LegUpdateStatus>(); m && !dynamic_cast<SprintPointUpdateStatus*>(m)) return m;
  // Stands in when the controller or its slot is missing, so callers always get an object.
  static LegUpdateStatus fallback;
  return &fallback;
}

void LegUpdateStatus::InstallResultHooks() {
  auto& h = ResultApi::resultHooks;
  // Each hook looks up the instance when it is called, so a manager created later is still the one
  // that answers.
  h.legStatus = [] { return Instance()->UploadStatus(); };
  h.refreshLeg = [] { Instance()->RefreshStatus(); };
  h.sprintStatus = [] { return SprintPointUpdateStatus::Instance()->UploadStatus(); };
  h.refreshSprint = [] { SprintPointUpdateStatus::Instance()->RefreshStatus(); };
}

// legStatus is set from here on and is only ever replaced by another object, so the methods read
// it without a null check.
LegUpdateStatus::LegUpdateStatus() : legStatus(std::make_shared<LegStatus>()) {}

// Without a road net every road has length 0.
float LegUpdateStatus::Length(int id) { return roads ? roads->RoadLength(id) : 0.f; }

void LegUpdateStatus::Init() {
  // Delayed gate work remembers the generation it was queued in and does nothing once this number
  // has moved on.
  ++generation_;
  startLegDic.clear();
  if (auto* d = ExploreFreeRideMgr::Instance()->Detail())
    for (const auto& s : d->eventStages) {
      const api::ExploreRoad* first = StartLine(s);
      // Stages with status 0 or without a road cannot be started, so they never enter the lookup.
      if (s.status == 0 || !first) continue;
      // Keyed by the first road, as ReadyStartPoint looks stages up by road id. Several stages may
      // begin on the same road.
      startLegDic[static_cast<int32_t>(first->id)].push_back(s);
    }
  nearDic.clear();
  legStatus = std::make_shared<LegStatus>();
  upload_.reset();
  RemoveDoor();
  RemoveLineObjects();
}

void LegUpdateStatus::Publish(LegStatusType type) {
  ShowExploreType m;
  m.sender = this;
  m.type = type;
  // Listeners get the shared status itself, so later changes to it show through; type keeps the
  // state as it was when sent.
  m.legStatus = legStatus;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

void LegUpdateStatus::LegUpdata(int roadId, bool direction, float distance, double dt) {
  // A negative dt asks for the main loop's own frame time.
  if (dt < 0) dt = engine::MainLoop::Get().DeltaTime();
  switch (legStatus->type) {
    // A finished stage ignores the bike until RefreshStatus or Init brings the status back to
    // none.
    case LegStatusType::FaillegChallenge:
    case LegStatusType::SuccedLegChallenge: return;
    case LegStatusType::StartLegChallenge:
      StartChallengeEndLeg(roadId, direction, distance, dt);
      // Skipped when the call above has just ended the stage, so the remaining distance keeps its
      // last running value.
      if (legStatus->type == LegStatusType::StartLegChallenge) CalculateDeltaEndPoint(roadId, distance);
      return;
    case LegStatusType::LegReady: PlayerOverStartPoint(roadId, direction, distance); return;
    default: ReadyStartPoint(roadId, direction, distance); return;
  }
}

// Finds the point that lies ahead by the given distance, following the road net across road ends.
// Returns false and leaves out untouched when the way ends, there is no road net or the walk limit
// is reached.
bool LegUpdateStatus::FindForwardPoint(int roadId, bool dir, float pos, float ahead, RoadPointInfo* out) const {
  const float len = Length(roadId);
  const float r = Remaining(len, dir, pos);
  if (r >= ahead) {
    *out = {roadId, dir, dir ? pos + ahead : pos - ahead};
    return true;
  }
  if (!roads) return false;
  float covered = r;
  int cur = roadId;
  bool curDir = dir;
  for (int i = 0; i < kMaxWalk; ++i) {
    auto [next, nextDir] = roads->NextRoad(cur, curDir);
    if (next <= 0) return false;
    const float l = Length(next);
    if (covered + l >= ahead) {
      // With 10 left on the bike's road and 30 to look ahead, the point lies 20 into the next
      // road. On a road 50 long that is coordinate 20 ridden forward, or 30 ridden backward.
      const float in = ahead - covered;
      *out = {next, nextDir, nextDir ? in : l - in};
      return true;
    }
    covered += l;
    cur = next;
    curDir = nextDir;
  }
  return false;
}

// Records the roads from the bike to the start road, each with its riding direction and the
// distance from its far end to the start line. Both maps hold the same ids, so a road found in one
// can be read from the other.
void LegUpdateStatus::BuildApproach(int roadId, bool dir, int startLid, float startDistance,
                                    std::map<int32_t, float>& dist, std::map<int32_t, bool>& dirs) const {
  dist.clear();
  dirs.clear();
  if (roadId == startLid) {
    dist[roadId] = 0;
    dirs[roadId] = dir;
    return;
  }
  std::vector<std::pair<int, bool>> walk{{roadId, dir}};
  int cur = roadId;
  bool curDir = dir;
  for (int i = 0; i < kMaxWalk && roads; ++i) {
    auto [next, nextDir] = roads->NextRoad(cur, curDir);
    if (next <= 0) break;
    walk.emplace_back(next, nextDir);
    if (next == startLid) break;
    cur = next;
    curDir = nextDir;
  }
  // Both maps stay empty, so the next PlayerOverStartPoint finds no approach road and drops the
  // stage.
  if (walk.back().first != startLid) return;  // the start is not on the bike's way
  for (const auto& [id, d] : walk) dirs[id] = d;
  float value = 0;
  dist[startLid] = 0;
  for (size_t i = walk.size() - 1; i-- > 0;) {
    const int id = walk[i].first;
    value = (i + 2 == walk.size()) ? startDistance : value + Length(walk[i + 1].first);
    // A road passed twice keeps the value nearest to the start line.
    if (!dist.count(id)) dist[id] = value;
  }
}

// Arms a stage when the look-ahead point has just passed its start line. Only stages on that
// point's road with the same riding direction count, and the first match in list order wins.
void LegUpdateStatus::ReadyStartPoint(int roadId, bool dir, float pos) {
  RoadPointInfo p;
  if (!FindForwardPoint(roadId, dir, pos, _readyDistance, &p)) return;
  roadPointInfo = p;
  auto it = startLegDic.find(p.roadId);
  if (it == startLegDic.end()) return;
  const float len = Length(p.roadId);
  for (const auto& s : it->second) {
    const api::ExploreRoad* first = StartLine(s);
    if (!first || first->dir != p.direction) continue;
    const float sd = static_cast<float>(s.startDistance);
    float over;
    if (p.direction) {
      if (p.distance < sd) continue;
      over = p.distance - sd;
    } else {
      // startDistance counts from the end where the rider enters. On a road 200 long ridden
      // backward, 30 puts the line at coordinate 170, and a point at 160 is 10 past it.
      if (p.distance > len - sd) continue;
      over = (len - sd) - p.distance;
    }
    // Further past than the look-ahead distance means the line already lies behind the bike.
    if (over >= _readyDistance) continue;
    // Arm it.
    auto st = std::make_shared<LegStatus>();
    st->type = LegStatusType::LegReady;
    st->start_distance = sd;
    st->legDistance = static_cast<float>(s.routes.front().distance);
    st->end_distance = static_cast<float>(s.endDistance);
    st->startLid = static_cast<int32_t>(first->id);
    st->startDir = first->dir;
    // Cannot be null here, since StartLine above found a road under the same conditions.
    const api::ExploreRoad* last = EndLine(s);
    st->endLid = static_cast<int32_t>(last->id);
    st->endDir = last->dir;
    st->legInfo = s;
    st->eid = static_cast<int32_t>(s.eid);
    st->name = s.name;
    st->target = static_cast<int32_t>(s.target);
    st->reach_status = static_cast<int32_t>(s.reachStatus);
    // A new object takes the place of the old one, so whoever still holds the previous status sees
    // no change in it.
    legStatus = st;
    _deltaStartDistance = 0;
    Publish(LegStatusType::LegReady);
    PutDoor();
    // Needed before the next update, which checks the bike's road against these maps.
    BuildApproach(roadId, dir, st->startLid, sd, readyRouteDistanceDic, readyRouteDirDic);
    return;
  }
}

// Drops an armed stage. The type changes before the message goes out, so the shared status and the
// message agree.
void LegUpdateStatus::ChangeNone() {
  legStatus->type = LegStatusType::None;
  Publish(LegStatusType::None);
  RemoveDoor();
}

void LegUpdateStatus::PlayerOverStartPoint(int roadId, bool dir, float pos) {
  auto it = readyRouteDirDic.find(roadId);
  // Leaving the approach roads or turning round on one of them drops the stage.
  if (it == readyRouteDirDic.end() || it->second != dir) {
    ChangeNone();
    return;
  }
  const LegStatus& st = *legStatus;
  const float len = Length(roadId);
  // On the start road the distance is measured to the line itself: with the line at 30 and the
  // bike at 12, 18 remain. On earlier roads it is the rest of this road plus the stored distance
  // from its far end.
  if (roadId == st.startLid)
    _deltaStartDistance = dir ? st.start_distance - pos : pos - (len - st.start_distance);
  else
    _deltaStartDistance = readyRouteDistanceDic[roadId] + (dir ? len - pos : pos);
  // The approach may have been recorded in the other direction, so the stage's own direction is
  // checked again before it starts.
  if (roadId == st.startLid && dir == st.startDir &&
      (dir ? pos >= st.start_distance : pos <= len - st.start_distance))
    ChangeStartChallenge();
}

void LegUpdateStatus::ChangeStartChallenge() {
  LegStatus& st = *legStatus;
  st.type = LegStatusType::StartLegChallenge;
  st.startTime = roads ? roads->ServerTimeMs() : 0;
  // The rider's running total at the start; the finish stores its counterpart, and both go into
  // the upload.
  st.startPlayerDistance = roads ? roads->AccumulateDistance() : 0;
  _usedTimer = 0;
  _deltaEndDistance = 0;
  routeDistanceDic.clear();
  routeDirDic.clear();
  for (const auto& route : st.legInfo.routes) {
    float sum = 0;
    // Goes from the last road to the first and stores the distance from each road's far end to the
    // finish line. With the finish 20 into the last road and a road 50 long before it, that road
    // gets 20 and the one before it 70.
    for (size_t i = route.lines.size(); i-- > 0;) {
      const auto& line = route.lines[i];
      const int32_t id = static_cast<int32_t>(line.id);
      // Routes may share roads; the values of the first route listed are kept.
      if (!routeDistanceDic.count(id)) routeDistanceDic[id] = sum;
      if (!routeDirDic.count(id)) routeDirDic[id] = line.dir;
      sum += (i + 1 == route.lines.size()) ? static_cast<float>(st.legInfo.endDistance) : Length(id);
    }
  }
  if (!st.legInfo.routes.empty()) SetRoute(st.legInfo.routes.front());
  routeIndexDic.clear();
  // emplace does not overwrite, so a shared road leads to the first route that contains it.
  for (size_t r = 0; r < st.legInfo.routes.size(); ++r)
    for (const auto& line : st.legInfo.routes[r].lines)
      routeIndexDic.emplace(static_cast<int32_t>(line.id), static_cast<int32_t>(r));
  if (auto* gc = GameController::manager) gc->connectedSpeedDev = false;
  DrawLine(st.legInfo);
  SetDoorColor(start, true);
  const int gen = generation_;
  engine::ui::Tween::DelayedCall(delayDisableEmissionTime, [this, gen] {
    // The generation test keeps a light-off queued before an Init from acting afterwards.
    if (gen == generation_) SetDoorColor(start, false);
  });
  Publish(LegStatusType::StartLegChallenge);
}

// Tells the road net which road follows which, so that it leads the bike along the route: roads A,
// B, C give the links A to B and B to C. A route of one road needs no link.
void LegUpdateStatus::SetRoute(const api::ExploreRoute& route) {
  if (!roads || route.lines.size() < 2) return;
  for (size_t i = 0; i + 1 < route.lines.size(); ++i) {
    const auto& a = route.lines[i];
    const auto& b = route.lines[i + 1];
    roads->SetNextRoad(static_cast<int>(a.id), a.dir, static_cast<int>(b.id), b.dir);
  }
}

// Relinks the roads when the bike is on a road of another route of the running stage. Roads
// outside the stage leave the links as they are.
void LegUpdateStatus::SetBikeRoute(int roadId) {
  if (legStatus->type != LegStatusType::StartLegChallenge) return;
  const auto& routes = legStatus->legInfo.routes;
  if (routes.empty() || routes.front().lines.size() < 2) return;
  auto it = routeIndexDic.find(roadId);
  if (it == routeIndexDic.end() || it->second < 0 || it->second >= static_cast<int32_t>(routes.size())) return;
  SetRoute(routes[static_cast<size_t>(it->second)]);
}

void LegUpdateStatus::StartChallengeEndLeg(int roadId, bool dir, float pos, double dt) {
  _usedTimer += dt;
  LegStatus& st = *legStatus;
  // The limit comes first: a frame that also reaches the end line fails.
  if (static_cast<int64_t>(_usedTimer * 1000.0) >= static_cast<int64_t>(st.target) * 1000 + 10) {
    ChangeFail();
    return;
  }
  const float len = Length(roadId);
  // The end line counts only when crossed in the stage's own direction.
  if (roadId == st.endLid && dir == st.endDir && (dir ? pos >= st.end_distance : pos <= len - st.end_distance))
    ChangeSuccess();
}

void LegUpdateStatus::CalculateDeltaEndPoint(int roadId, float pos) {
  auto it = routeDistanceDic.find(roadId);
  if (it == routeDistanceDic.end()) {
    // Marks a road that belongs to none of the stage's routes.
    _deltaEndDistance = -1;
    return;
  }
  const LegStatus& st = *legStatus;
  const float len = Length(roadId);
  // The direction comes from the route and not from the bike, so turning round makes the remaining
  // distance grow again.
  const bool d = routeDirDic[roadId];
  if (roadId == st.endLid)
    _deltaEndDistance = d ? st.end_distance - pos : pos - (len - st.end_distance);
  else
    _deltaEndDistance = it->second + (d ? len - pos : pos);
}

void LegUpdateStatus::ChangeSuccess() {
  LegStatus& st = *legStatus;
  st.type = LegStatusType::SuccedLegChallenge;
  // Time and distance are stored before publishing, because listeners read them from the shared
  // status.
  st.usedTime = UsedTimer();
  st.endPlayerDistance = roads ? roads->AccumulateDistance() : 0;
  Publish(LegStatusType::SuccedLegChallenge);
  SetDoorColor(end, true);
  const int gen = generation_;
  engine::ui::Tween::DelayedCall(delayDisableEmissionTime, [this, gen] {
    if (gen != generation_) return;
    SetDoorColor(end, false);
    engine::MainLoop::Post([this, gen] {
      // A stage armed during the delay has put its own gates into start and end, so they must not
      // be removed here. The generation is tested again because Init may run before the posted
      // call.
      if (gen == generation_ && legStatus->type != LegStatusType::LegReady) RemoveDoor();
    });
  });
  RemoveLine();
  Upload();
}

void LegUpdateStatus::ChangeFail() {
  LegStatus& st = *legStatus;
  st.type = LegStatusType::FaillegChallenge;
  st.usedTime = UsedTimer();
  st.endPlayerDistance = roads ? roads->AccumulateDistance() : 0;
  Publish(LegStatusType::FaillegChallenge);
  RemoveLine();
  RemoveDoor();
  Upload();
}

// Hands out the upload only while a challenge is finished, and null otherwise. The sprint state is
// listed because the sprint tracker inherits this method.
std::shared_ptr<api::LegStatus> LegUpdateStatus::UploadStatus() const {
  const auto t = legStatus->type;
  if (t != LegStatusType::FaillegChallenge && t != LegStatusType::SuccedLegChallenge &&
      t != LegStatusType::SuccedSprintChallenge)
    return nullptr;
  // Shared and not copied: a rank written into it is what RefreshStatus reads back.
  return upload_;
}

void LegUpdateStatus::Upload() {
  // Must come before sending, since the result hooks fetch the upload through UploadStatus.
  MakeUpload();
  ResultApi api;
  api.SendLegResult({}, [] { ResultApi().FailSendLegResult({}, false); });
}

void LegUpdateStatus::MakeUpload() {
  const LegStatus& st = *legStatus;
  auto u = std::make_shared<api::LegStatus>();
  u->eid = st.eid;
  u->name = st.name;
  u->starttime = st.startTime;
  u->duration = st.usedTime;
  // The file name source is optional; without it the field stays empty.
  u->fit = recordFileName ? recordFileName() : "";
  u->startDistance = st.startPlayerDistance;
  u->endDistance = st.endPlayerDistance;
  u->targetSeconds = st.target;
  upload_ = u;
}

// Takes over the rank from the upload and frees the machine, so the next update looks for a stage
// again. Nothing is published.
void LegUpdateStatus::RefreshStatus() {
  if (upload_) legStatus->rank = static_cast<int32_t>(upload_->rank);
  legStatus->type = LegStatusType::None;
}

void LegUpdateStatus::UpdateNear(const std::vector<uint32_t>& riderIds, uint32_t ownId) {
  auto* gc = GameController::manager;
  // Collects at most ten other riders. Ids are keys, so meeting the same rider again takes no
  // extra place.
  if (!gc || gc->CurMatchType() != MatchType::ExploreFreeRide || nearDic.size() > 9) return;
  for (uint32_t id : riderIds) {
    if (nearDic.size() > 9) break;
    if (id != ownId) nearDic[id] = id;
  }
}

void LegUpdateStatus::GetNearLegInfo() {
  roadList.clear();
  auto* cov = MapAdventureStatus::Instance();
  for (const auto& span : cov->roadListByTime) {
    auto it = startLegDic.find(span.lid);
    if (it == startLegDic.end()) continue;
    for (const auto& s : it->second) {
      const api::ExploreRoad* first = StartLine(s);
      if (!first) continue;
      float coord = static_cast<float>(s.startDistance);
      if (!first->dir) {
        RoadStatus* rs = cov->GetRoadStatusById(span.lid);
        if (!rs) return;
        // Spans use road coordinates, so a backward start is converted: 30 on a road 200 long lies
        // at 170.
        coord = rs->totalDistance - coord;
      }
      // Both ends of the span count as covered. A stage whose line lies in several spans is listed
      // once for each.
      if (coord >= span.minDistance && coord <= span.maxDistance) roadList.push_back(static_cast<int32_t>(s.eid));
    }
  }
}

// --- scene marks --------------------------------------------------------------------------------

namespace {
// The explore screen of the ride, whose templates the marks copy (nullptr: the default looks).
const ExploreGameUI* Screen() {
  auto* ui = GameUIControl::instance;
  return ui && ui->exploreGameUI ? ui->exploreGameUI->GetComponent<ExploreGameUI>() : nullptr;
}
}  // namespace

engine::render::LineRenderer* StageLine::Renderer() const {
  auto go = object.lock();
  // The object is held weakly and may be destroyed while others still keep it in memory, so both
  // are tested.
  return go && !go->destroyed() ? go->GetComponent<engine::render::LineRenderer>() : nullptr;
}

// Makes a mark at a stage line, given as the distance from the end where the rider enters. Without
// a road net it stays at the default position and rotation.
std::shared_ptr<engine::GameObject> LegUpdateStatus::CreateDoorObj(int roadId, bool direction, float stageDistance,
                                                                   const StageMarkLook& look,
                                                                   const std::string& name) const {
  auto go = engine::GameObject::Create(name);
  go->AddComponent<StageMark>()->look = look;
  const float coord = direction ? stageDistance : Length(roadId) - stageDistance;
  go->transform().SetLocalScale(gongmenScale);
  if (roads) {
    go->transform().SetPosition(roads->PointAt(roadId, coord));
    // Two points 0.2 to either side give the road's heading at the mark. If they coincide there is
    // no heading, and the rotation is left alone.
    engine::Vector3 a = roads->PointAt(roadId, coord - 0.2f), b = roads->PointAt(roadId, coord + 0.2f);
    engine::Vector3 f = (b - a).Normalized();
    // Facing the approaching rider.
    if (f.SqrMagnitude() > 0) go->transform().SetRotation(engine::Quaternion::LookRotation(direction ? -f : f));
  }
  return go;
}

void LegUpdateStatus::PutDoor() {
  // Clears the old pair first, since start and end can refer to only one pair of gates.
  RemoveDoor();
  const LegStatus& st = *legStatus;
  const ExploreGameUI* screen = Screen();
  start = CreateDoorObj(st.startLid, st.startDir, st.start_distance, screen ? screen->start : kStartGateLook,
                        "StageStartGate");
  end = CreateDoorObj(st.endLid, st.endDir, st.end_distance, screen ? screen->end : kEndGateLook, "StageEndGate");
}

void LegUpdateStatus::RemoveDoor() {
  for (auto* gate : {&start, &end}) {
    if (auto go = gate->lock()) engine::GameObject::Destroy(go.get());
    // Dropping the reference makes a repeated removal do nothing.
    gate->reset();
  }
}

void LegUpdateStatus::SetDoorColor(const std::weak_ptr<engine::GameObject>& gate, bool on) {
  auto go = gate.lock();
  // Delayed calls can arrive after the gate was removed, which is no error here.
  if (!go || go->destroyed()) return;
  if (auto* mark = go->GetComponent<StageMark>()) mark->SetEmission(on);
}

std::shared_ptr<engine::GameObject> LegUpdateStatus::CreateLineRender() const {
  engine::GameObject* bike = roads ? roads->BikeObject() : nullptr;
  // RemoveLineObjects finds the lines under the bike by this name, so the two must change
  // together.
  auto go = engine::GameObject::Create("Line", bike);
  // Lying flat on the road, drawn facing its own z axis.
  go->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  auto* line = go->AddComponent<engine::render::LineRenderer>();
  // The line hangs under the bike but its points are world positions, so it does not travel along.
  line->useWorldSpace = true;
  line->startWidth = line->endWidth = 0.25f;
  return go;
}

void LegUpdateStatus::SetLineRender(engine::render::LineRenderer* line, float x, float y, float z) {
  if (!line) return;
  // Adds to the present points, so it must follow SetPositions and run once per line.
  for (auto& p : line->positions) p += engine::Vector3{x, y, z};
}

void LegUpdateStatus::SetMaterial(StageLine& line, const StageLineMaterial& source, float tilingX, float tilingY) {
  line.tiling = {tilingX, tilingY};
  if (auto* r = line.Renderer()) {
    r->material = source.name;
    r->color = source.color;
  }
}

void LegUpdateStatus::DrawLine(const api::ExploreFreeRideEventStage& stage) {
  RemoveLineObjects();
  if (stage.routes.empty() || !roads) return;
  auto publish = [this](const std::vector<engine::Vector3>& pts) {
    ShowExploreLineMessage m;
    m.sender = this;
    m.linePositionList = pts;
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
  };
  // Turns a road coordinate into a point index, taking the points as evenly spread: 50 on a road
  // 200 long with 100 points gives 25. A road of length 0 gives 0.
  auto index = [](float coord, float len, size_t n) {
    return len > 0 ? static_cast<int>(coord / len * static_cast<float>(n)) : 0;
  };
  ExploreGameUI* screen = const_cast<ExploreGameUI*>(Screen());
  const StageLineMaterial lineMat = screen ? screen->lineMat : kGuideLineMaterial;
  if (screen) screen->minmapLineMat.mainTextureScale = {0, 0};
  const StageLineMaterial miniMat = screen ? screen->minmapLineMat : StageLineMaterial{kMiniMapLineMaterial.name, kMiniMapLineMaterial.color, {0, 0}};
  auto addLines = [&](const std::vector<engine::Vector3>& pts, float tiling) {
    StageLine road{CreateLineRender(), {}}, mini{CreateLineRender(), {}};
    road.Renderer()->SetPositions(pts);
    mini.Renderer()->SetPositions(pts);
    SetLineRender(road.Renderer(), lineOffset.x, lineOffset.y, lineOffset.z);
    SetLineRender(mini.Renderer(), down.x, down.y, down.z);
    SetMaterial(road, lineMat, tiling, 0);
    SetMaterial(mini, miniMat, miniMat.mainTextureScale.x, miniMat.mainTextureScale.y);
    mini.Renderer()->startWidth = mini.Renderer()->endWidth = 8;
    mini.object.lock()->layer = 10;
    roadLines.push_back(std::move(road));
    miniMapLines.push_back(std::move(mini));
  };
  const auto& first = stage.routes.front();
  // With a single road both lines lie on it, so the piece between them is cut out in road order,
  // whatever the riding direction.
  if (first.lines.size() == 1) {
    const auto& line = first.lines.front();
    const int id = static_cast<int>(line.id);
    const float len = Length(id);
    std::vector<engine::Vector3> all = roads->RoadPoints(id);
    const float sc = line.dir ? stage.startDistance : len - stage.startDistance;
    const float ec = line.dir ? stage.endDistance : len - stage.endDistance;
    // On a road 200 long with 100 points, ridden backward with start 30 and end 150, the lines lie
    // at 170 and 50. That gives indices 85 and 25, so points 25 to 84 are drawn.
    int i = index(sc, len, all.size()), j = index(ec, len, all.size());
    std::vector<engine::Vector3> pts;
    for (int k = std::max(0, std::min(i, j)); k < std::max(i, j) && k < static_cast<int>(all.size()); ++k)
      pts.push_back(all[static_cast<size_t>(k)]);
    // The texture tiling grows with the route: a distance of 400 gives 100.
    addLines(pts, static_cast<float>(first.distance) * 0.25f);
    publish(pts);
    return;
  }
  for (const auto& route : stage.routes) {
    std::vector<engine::Vector3> pts;
    for (size_t n = 0; n < route.lines.size(); ++n) {
      const auto& line = route.lines[n];
      const int id = static_cast<int>(line.id);
      std::vector<engine::Vector3> all = roads->RoadPoints(id);
      // After reversing, points run in riding order, so the distances from the entry end can be
      // used as they are.
      if (!line.dir) std::reverse(all.begin(), all.end());
      const float len = Length(id);
      size_t from = 0, to = all.size();
      // The first road loses the points before the start line and the last road those after the
      // finish; roads between stay whole.
      if (n == 0) from = static_cast<size_t>(std::clamp(index(static_cast<float>(stage.startDistance), len, all.size()), 0, static_cast<int>(all.size())));
      if (n + 1 == route.lines.size()) to = static_cast<size_t>(std::clamp(index(static_cast<float>(stage.endDistance), len, all.size()), 0, static_cast<int>(all.size())));
      for (size_t k = from; k < to; ++k) pts.push_back(all[k]);
    }
    addLines(pts, static_cast<float>(route.distance) * 0.25f);
    publish(pts);
  }
}

void LegUpdateStatus::RemoveLineObjects() {
  // Every line under the rider's bike, and any the ride's bike no longer holds.
  if (engine::GameObject* bike = roads ? roads->BikeObject() : nullptr)
    for (const auto& child : bike->children())
      if (child->name() == "Line") engine::GameObject::Destroy(child.get());
  for (auto* list : {&roadLines, &miniMapLines}) {
    for (auto& l : *list)
      if (auto go = l.object.lock()) engine::GameObject::Destroy(go.get());
    list->clear();
  }
}

// Also sends a message with no points, which tells listeners that no line is left. DrawLine calls
// RemoveLineObjects directly because it publishes lines of its own.
void LegUpdateStatus::RemoveLine() {
  RemoveLineObjects();
  ShowExploreLineMessage m;
  m.sender = this;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

void LegUpdateStatus::PutMapIcon() {
  // The icons are children of one holder, so a rebuild starts by destroying that holder.
  if (auto holder = mapIconParent.lock()) engine::GameObject::Destroy(holder.get());
  mapIconDic.clear();
  auto holder = engine::GameObject::Create("StageIcons");
  mapIconParent = holder;
  auto* d = ExploreFreeRideMgr::Instance()->Detail();
  if (!d) return;
  const ExploreGameUI* screen = Screen();
  for (const auto& s : d->eventStages) {
    const api::ExploreRoad* first = StartLine(s);
    // The same filter as in Init, so an icon stands only where a stage can be started.
    if (s.status == 0 || !first) continue;
    auto icon = CreateDoorObj(static_cast<int>(first->id), first->dir, static_cast<float>(s.startDistance),
                              screen ? screen->mapIcon : kStageIconLook, "StageIcon" + std::to_string(s.eid));
    icon->SetParent(holder.get());
    mapIconDic[static_cast<int32_t>(s.eid)] = icon;
  }
}

// --- sprint points ------------------------------------------------------------------------------

void SprintPointUpdateStatus::InstallSlot() {
  ManagerSlots::Install(kSlot, "sprintPointUpdateStatus", [] { return std::make_unique<SprintPointUpdateStatus>(); });
}

SprintPointUpdateStatus* SprintPointUpdateStatus::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<SprintPointUpdateStatus>()) return m;
  static SprintPointUpdateStatus fallback;
  return &fallback;
}

// Has no running state: reaching the point is already the success, and it holds until
// RefreshStatus.
void SprintPointUpdateStatus::SprintLegUpdata(int roadId, bool direction, float distance) {
  switch (legStatus->type) {
    case LegStatusType::SuccedSprintChallenge: return;
    case LegStatusType::SprintPointReady: PlayerOverSprintPoint(roadId, direction, distance); return;
    default: SprintReadyStartPoint(roadId, direction, distance); return;
  }
}

// The look-ahead of ReadyStartPoint for sprint points, with its own distance. It puts up no gates
// and sets no end line or target.
void SprintPointUpdateStatus::SprintReadyStartPoint(int roadId, bool dir, float pos) {
  RoadPointInfo p;
  if (!FindForwardPoint(roadId, dir, pos, _sprintreadyDistance, &p)) return;
  roadPointInfo = p;
  auto it = sprintPointDic.find(p.roadId);
  if (it == sprintPointDic.end()) return;
  const float len = Length(p.roadId);
  for (const auto& s : it->second) {
    if (s.routes.empty() || s.routes.front().lines.empty()) continue;
    const auto& first = s.routes.front().lines.front();
    const float sd = static_cast<float>(s.startDistance);
    float over;
    if (p.direction) {
      if (p.distance < sd) continue;
      over = p.distance - sd;
    } else {
      // For a backward ride the point is counted from the other end: 30 on a road 200 long lies at
      // 170.
      if (p.distance > len - sd) continue;
      over = (len - sd) - p.distance;
    }
    if (over >= _sprintreadyDistance) continue;
    auto st = std::make_shared<LegStatus>();
    st->type = LegStatusType::SprintPointReady;
    st->legInfo = s;
    st->eid = static_cast<int32_t>(s.eid);
    st->name = s.name;
    st->startLid = static_cast<int32_t>(first.id);
    st->startDir = first.dir;
    st->start_distance = sd;
    legStatus = st;
    _deltaSprintStartDistance = 0;
    Publish(LegStatusType::SprintPointReady);
    BuildApproach(roadId, dir, st->startLid, sd, readyRouteDistanceDic, readyRouteDirDic);
    return;
  }
}

void SprintPointUpdateStatus::PlayerOverSprintPoint(int roadId, bool dir, float pos) {
  auto it = readyRouteDirDic.find(roadId);
  // Off the recorded approach, or turned round on it, the point is dropped and can be armed anew.
  if (it == readyRouteDirDic.end() || it->second != dir) {
    ChangeNone();
    return;
  }
  LegStatus& st = *legStatus;
  const float len = Length(roadId);
  if (roadId == st.startLid)
    _deltaSprintStartDistance = dir ? st.start_distance - pos : pos - (len - st.start_distance);
  else
    _deltaSprintStartDistance = readyRouteDistanceDic[roadId] + (dir ? len - pos : pos);
  if (roadId == st.startLid && (dir ? pos >= st.start_distance : pos <= len - st.start_distance)) {
    st.type = LegStatusType::SuccedSprintChallenge;
    Publish(LegStatusType::SuccedSprintChallenge);
    // Built before sending, because the sprint hook returns this upload.
    MakeUpload();
    ResultApi().SendSprintResult({}, [] { ResultApi().FailSendSprintResult({}, false); });
  }
}

void SprintPointUpdateStatus::GetNearSprintInfo() {
  roadList.clear();
  auto* legs = LegUpdateStatus::Instance();
  auto* cov = MapAdventureStatus::Instance();
  for (const auto& span : cov->roadListByTime) {
    auto it = legs->startLegDic.find(span.lid);
    if (it == legs->startLegDic.end()) continue;
    for (const auto& s : it->second) {
      if (s.routes.empty() || s.routes.front().lines.empty()) continue;
      float coord = static_cast<float>(s.startDistance);
      if (!s.routes.front().lines.front().dir) {
        RoadStatus* rs = cov->GetRoadStatusById(span.lid);
        if (!rs) return;
        // Converted to road coordinates, which is what the span limits below are given in.
        coord = rs->totalDistance - coord;
      }
      if (coord >= span.minDistance && coord <= span.maxDistance) roadList.push_back(static_cast<int32_t>(s.eid));
    }
  }
}

}  // namespace quorin
