#include "explore/LegUpdateStatus.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Tween.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/ExploreRoadNet.h"
#include "explore/MapAdventureStatus.h"
#include "net/api/ResultApi.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
constexpr int kMaxWalk = 64;  // roads walked at most when looking ahead or back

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
  static LegUpdateStatus fallback;
  return &fallback;
}

void LegUpdateStatus::InstallResultHooks() {
  auto& h = ResultApi::resultHooks;
  h.legStatus = [] { return Instance()->UploadStatus(); };
  h.refreshLeg = [] { Instance()->RefreshStatus(); };
  h.sprintStatus = [] { return SprintPointUpdateStatus::Instance()->UploadStatus(); };
  h.refreshSprint = [] { SprintPointUpdateStatus::Instance()->RefreshStatus(); };
}

LegUpdateStatus::LegUpdateStatus() : legStatus(std::make_shared<LegStatus>()) {}

float LegUpdateStatus::Length(int id) { return roads ? roads->RoadLength(id) : 0.f; }

void LegUpdateStatus::Init() {
  ++generation_;
  startLegDic.clear();
  if (auto* d = ExploreFreeRideMgr::Instance()->Detail())
    for (const auto& s : d->eventStages) {
      const api::ExploreRoad* first = StartLine(s);
      if (s.status == 0 || !first) continue;
      startLegDic[static_cast<int32_t>(first->id)].push_back(s);
    }
  nearDic.clear();
  legStatus = std::make_shared<LegStatus>();
  upload_.reset();
  start.reset();
  end.reset();
  roadLines.clear();
  miniMapLines.clear();
}

void LegUpdateStatus::Publish(LegStatusType type) {
  ShowExploreType m;
  m.sender = this;
  m.type = type;
  m.legStatus = legStatus;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

void LegUpdateStatus::LegUpdata(int roadId, bool direction, float distance, double dt) {
  if (dt < 0) dt = engine::MainLoop::Get().DeltaTime();
  switch (legStatus->type) {
    case LegStatusType::FaillegChallenge:
    case LegStatusType::SuccedLegChallenge: return;
    case LegStatusType::StartLegChallenge:
      StartChallengeEndLeg(roadId, direction, distance, dt);
      if (legStatus->type == LegStatusType::StartLegChallenge) CalculateDeltaEndPoint(roadId, distance);
      return;
    case LegStatusType::LegReady: PlayerOverStartPoint(roadId, direction, distance); return;
    default: ReadyStartPoint(roadId, direction, distance); return;
  }
}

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
  if (walk.back().first != startLid) return;  // the start is not on the bike's way
  for (const auto& [id, d] : walk) dirs[id] = d;
  float value = 0;
  dist[startLid] = 0;
  for (size_t i = walk.size() - 1; i-- > 0;) {
    const int id = walk[i].first;
    value = (i + 2 == walk.size()) ? startDistance : value + Length(walk[i + 1].first);
    if (!dist.count(id)) dist[id] = value;
  }
}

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
      if (p.distance > len - sd) continue;
      over = (len - sd) - p.distance;
    }
    if (over >= _readyDistance) continue;
    // Arm it.
    auto st = std::make_shared<LegStatus>();
    st->type = LegStatusType::LegReady;
    st->start_distance = sd;
    st->legDistance = static_cast<float>(s.routes.front().distance);
    st->end_distance = static_cast<float>(s.endDistance);
    st->startLid = static_cast<int32_t>(first->id);
    st->startDir = first->dir;
    const api::ExploreRoad* last = EndLine(s);
    st->endLid = static_cast<int32_t>(last->id);
    st->endDir = last->dir;
    st->legInfo = s;
    st->eid = static_cast<int32_t>(s.eid);
    st->name = s.name;
    st->target = static_cast<int32_t>(s.target);
    st->reach_status = static_cast<int32_t>(s.reachStatus);
    legStatus = st;
    _deltaStartDistance = 0;
    Publish(LegStatusType::LegReady);
    PutDoor();
    BuildApproach(roadId, dir, st->startLid, sd, readyRouteDistanceDic, readyRouteDirDic);
    return;
  }
}

void LegUpdateStatus::ChangeNone() {
  legStatus->type = LegStatusType::None;
  Publish(LegStatusType::None);
  RemoveDoor();
}

void LegUpdateStatus::PlayerOverStartPoint(int roadId, bool dir, float pos) {
  auto it = readyRouteDirDic.find(roadId);
  if (it == readyRouteDirDic.end() || it->second != dir) {
    ChangeNone();
    return;
  }
  const LegStatus& st = *legStatus;
  const float len = Length(roadId);
  if (roadId == st.startLid)
    _deltaStartDistance = dir ? st.start_distance - pos : pos - (len - st.start_distance);
  else
    _deltaStartDistance = readyRouteDistanceDic[roadId] + (dir ? len - pos : pos);
  if (roadId == st.startLid && dir == st.startDir &&
      (dir ? pos >= st.start_distance : pos <= len - st.start_distance))
    ChangeStartChallenge();
}

void LegUpdateStatus::ChangeStartChallenge() {
  LegStatus& st = *legStatus;
  st.type = LegStatusType::StartLegChallenge;
  st.startTime = roads ? roads->ServerTimeMs() : 0;
  st.startPlayerDistance = roads ? roads->AccumulateDistance() : 0;
  _usedTimer = 0;
  _deltaEndDistance = 0;
  routeDistanceDic.clear();
  routeDirDic.clear();
  for (const auto& route : st.legInfo.routes) {
    float sum = 0;
    for (size_t i = route.lines.size(); i-- > 0;) {
      const auto& line = route.lines[i];
      const int32_t id = static_cast<int32_t>(line.id);
      if (!routeDistanceDic.count(id)) routeDistanceDic[id] = sum;
      if (!routeDirDic.count(id)) routeDirDic[id] = line.dir;
      sum += (i + 1 == route.lines.size()) ? static_cast<float>(st.legInfo.endDistance) : Length(id);
    }
  }
  if (!st.legInfo.routes.empty()) SetRoute(st.legInfo.routes.front());
  routeIndexDic.clear();
  for (size_t r = 0; r < st.legInfo.routes.size(); ++r)
    for (const auto& line : st.legInfo.routes[r].lines)
      routeIndexDic.emplace(static_cast<int32_t>(line.id), static_cast<int32_t>(r));
  if (auto* gc = GameController::manager) gc->connectedSpeedDev = false;
  DrawLine(st.legInfo);
  SetDoorColor(start.get(), true);
  const int gen = generation_;
  engine::ui::Tween::DelayedCall(delayDisableEmissionTime, [this, gen] {
    if (gen == generation_) SetDoorColor(start.get(), false);
  });
  Publish(LegStatusType::StartLegChallenge);
}

void LegUpdateStatus::SetRoute(const api::ExploreRoute& route) {
  if (!roads || route.lines.size() < 2) return;
  for (size_t i = 0; i + 1 < route.lines.size(); ++i) {
    const auto& a = route.lines[i];
    const auto& b = route.lines[i + 1];
    roads->SetNextRoad(static_cast<int>(a.id), a.dir, static_cast<int>(b.id), b.dir);
  }
}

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
  if (roadId == st.endLid && dir == st.endDir && (dir ? pos >= st.end_distance : pos <= len - st.end_distance))
    ChangeSuccess();
}

void LegUpdateStatus::CalculateDeltaEndPoint(int roadId, float pos) {
  auto it = routeDistanceDic.find(roadId);
  if (it == routeDistanceDic.end()) {
    _deltaEndDistance = -1;
    return;
  }
  const LegStatus& st = *legStatus;
  const float len = Length(roadId);
  const bool d = routeDirDic[roadId];
  if (roadId == st.endLid)
    _deltaEndDistance = d ? st.end_distance - pos : pos - (len - st.end_distance);
  else
    _deltaEndDistance = it->second + (d ? len - pos : pos);
}

void LegUpdateStatus::ChangeSuccess() {
  LegStatus& st = *legStatus;
  st.type = LegStatusType::SuccedLegChallenge;
  st.usedTime = UsedTimer();
  st.endPlayerDistance = roads ? roads->AccumulateDistance() : 0;
  Publish(LegStatusType::SuccedLegChallenge);
  SetDoorColor(end.get(), true);
  const int gen = generation_;
  engine::ui::Tween::DelayedCall(delayDisableEmissionTime, [this, gen] {
    if (gen != generation_) return;
    SetDoorColor(end.get(), false);
    engine::MainLoop::Post([this, gen] {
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

std::shared_ptr<api::LegStatus> LegUpdateStatus::UploadStatus() const {
  const auto t = legStatus->type;
  if (t != LegStatusType::FaillegChallenge && t != LegStatusType::SuccedLegChallenge &&
      t != LegStatusType::SuccedSprintChallenge)
    return nullptr;
  return upload_;
}

void LegUpdateStatus::Upload() {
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
  u->fit = recordFileName ? recordFileName() : "";
  u->startDistance = st.startPlayerDistance;
  u->endDistance = st.endPlayerDistance;
  u->targetSeconds = st.target;
  upload_ = u;
}

void LegUpdateStatus::RefreshStatus() {
  if (upload_) legStatus->rank = static_cast<int32_t>(upload_->rank);
  legStatus->type = LegStatusType::None;
}

void LegUpdateStatus::UpdateNear(const std::vector<uint32_t>& riderIds, uint32_t ownId) {
  auto* gc = GameController::manager;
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
        coord = rs->totalDistance - coord;
      }
      if (coord >= span.minDistance && coord <= span.maxDistance) roadList.push_back(static_cast<int32_t>(s.eid));
    }
  }
}

// --- scene marks --------------------------------------------------------------------------------

StageGate LegUpdateStatus::CreateDoorObj(int roadId, bool direction, float stageDistance) const {
  StageGate g;
  g.roadId = roadId;
  g.direction = direction;
  g.coord = direction ? stageDistance : Length(roadId) - stageDistance;
  g.scale = gongmenScale;
  if (roads) {
    g.position = roads->PointAt(roadId, g.coord);
    engine::Vector3 a = roads->PointAt(roadId, g.coord - 0.2f), b = roads->PointAt(roadId, g.coord + 0.2f);
    engine::Vector3 f = b - a;
    const float n = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (n > 0) f = f / n;
    // Facing the approaching rider.
    g.forward = direction ? -f : f;
  }
  return g;
}

void LegUpdateStatus::PutDoor() {
  const LegStatus& st = *legStatus;
  start = std::make_unique<StageGate>(CreateDoorObj(st.startLid, st.startDir, st.start_distance));
  end = std::make_unique<StageGate>(CreateDoorObj(st.endLid, st.endDir, st.end_distance));
}

void LegUpdateStatus::RemoveDoor() {
  start.reset();
  end.reset();
}

void LegUpdateStatus::SetDoorColor(StageGate* gate, bool on) {
  if (gate) gate->lit = on;
}

void LegUpdateStatus::DrawLine(const api::ExploreFreeRideEventStage& stage) {
  roadLines.clear();
  miniMapLines.clear();
  if (stage.routes.empty() || !roads) return;
  auto publish = [this](const std::vector<engine::Vector3>& pts) {
    ShowExploreLineMessage m;
    m.sender = this;
    m.linePositionList = pts;
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
  };
  auto index = [](float coord, float len, size_t n) {
    return len > 0 ? static_cast<int>(coord / len * static_cast<float>(n)) : 0;
  };
  auto addLines = [this](const std::vector<engine::Vector3>& pts, float tiling) {
    StageLine road, mini;
    for (const auto& p : pts) {
      road.points.push_back(p + lineOffset);
      mini.points.push_back(p + down);
    }
    road.tilingX = tiling;
    mini.width = 8;
    mini.layer = 10;
    roadLines.push_back(std::move(road));
    miniMapLines.push_back(std::move(mini));
  };
  const auto& first = stage.routes.front();
  if (first.lines.size() == 1) {
    const auto& line = first.lines.front();
    const int id = static_cast<int>(line.id);
    const float len = Length(id);
    std::vector<engine::Vector3> all = roads->RoadPoints(id);
    const float sc = line.dir ? stage.startDistance : len - stage.startDistance;
    const float ec = line.dir ? stage.endDistance : len - stage.endDistance;
    int i = index(sc, len, all.size()), j = index(ec, len, all.size());
    std::vector<engine::Vector3> pts;
    for (int k = std::max(0, std::min(i, j)); k < std::max(i, j) && k < static_cast<int>(all.size()); ++k)
      pts.push_back(all[static_cast<size_t>(k)]);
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
      if (!line.dir) std::reverse(all.begin(), all.end());
      const float len = Length(id);
      size_t from = 0, to = all.size();
      if (n == 0) from = static_cast<size_t>(std::clamp(index(static_cast<float>(stage.startDistance), len, all.size()), 0, static_cast<int>(all.size())));
      if (n + 1 == route.lines.size()) to = static_cast<size_t>(std::clamp(index(static_cast<float>(stage.endDistance), len, all.size()), 0, static_cast<int>(all.size())));
      for (size_t k = from; k < to; ++k) pts.push_back(all[k]);
    }
    addLines(pts, static_cast<float>(route.distance) * 0.25f);
    publish(pts);
  }
}

void LegUpdateStatus::RemoveLine() {
  roadLines.clear();
  miniMapLines.clear();
  ShowExploreLineMessage m;
  m.sender = this;
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

void LegUpdateStatus::PutMapIcon() {
  mapIconDic.clear();
  auto* d = ExploreFreeRideMgr::Instance()->Detail();
  if (!d) return;
  for (const auto& s : d->eventStages) {
    const api::ExploreRoad* first = StartLine(s);
    if (s.status == 0 || !first) continue;
    mapIconDic[static_cast<int32_t>(s.eid)] =
        CreateDoorObj(static_cast<int>(first->id), first->dir, static_cast<float>(s.startDistance));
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

void SprintPointUpdateStatus::SprintLegUpdata(int roadId, bool direction, float distance) {
  switch (legStatus->type) {
    case LegStatusType::SuccedSprintChallenge: return;
    case LegStatusType::SprintPointReady: PlayerOverSprintPoint(roadId, direction, distance); return;
    default: SprintReadyStartPoint(roadId, direction, distance); return;
  }
}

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
        coord = rs->totalDistance - coord;
      }
      if (coord >= span.minDistance && coord <= span.maxDistance) roadList.push_back(static_cast<int32_t>(s.eid));
    }
  }
}

}  // namespace quorin
