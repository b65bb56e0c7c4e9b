/*
 * Works out how much of the air resistance a bike feels from the riders around it, as a factor
 * where 1 means full wind; ApplyRatio stores it in the bike's fdrafting. WindBreak walks the
 * ranking board outwards from the bike and combines the nearest gap in its lane with riders beside
 * it. CalculateDrag instead builds a chain of riders, sorts it leader first and passes the drag
 * down from one to the next. Both also record a state, a neighbour and a gap. The observer variant
 * applies the same chain formula lane by lane and only returns its results.
 */
#include "ride/bike/WindBreak.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "ride/bike/MBike.h"

namespace quorin {

namespace {
bool IsZero(float v) { return std::fabs(v) < 1e-6f; }
}  // namespace

void WindCalculateBase::ApplyRatio(float ratio) {
  if (selfBike) selfBike->fdrafting = ratio;
}

void WindBreak::ApplyRatio(float ratio) {
  WindCalculateBase::ApplyRatio(ratio);
  engine::Log::Warning("ApplyWindRatio", ratio);
}

// When the state ends as None, nextBike and windBreakDistanceDiff keep their earlier values, so
// they have meaning only in the Follow and Ahead states.
float WindBreak::CalWindAffect() {
  using Utils::WindBreakState;
  MBike* self = selfBike;
  if (!self || IsZero(self->Speed()) || !self->boardRank) {
    curWindBreakState = WindBreakState::None;
    return 1;
  }
  const float w = windDistance;
  const bool dir = self->Direction();
  BoardNode* own = self->boardRank.get();
  auto ahead = [dir](BoardNode* n) { return dir ? n->Previous() : n->Next(); };
  auto behind = [dir](BoardNode* n) { return dir ? n->Next() : n->Previous(); };
  const float d0 = self->CurrentDistance();
  const float o0 = self->Offset();
  // Nearest gap in the lane (b) and beside it (d). The starting 10 means none found, which the
  // later b < w tests rely on: windDistance must not exceed 10.
  float b = 10, d = 10;
  bool lower = false, higher = false;
  MBike* inLane = nullptr;
  MBike* beside = nullptr;
  for (BoardNode* n = ahead(own); n; n = ahead(n)) {
    if (n == own) break;
    MBike* other = n->bike;
    if (!other || other->bikeID < 5000) continue;  // lead cars and guides give no shelter
    float gap = std::fabs(other->CurrentDistance() - d0);
    // The board is ordered by distance, so once one rider is too far ahead the rest are too.
    if (gap > w) break;
    float rel = other->Offset() - o0;
    if (std::fabs(rel) <= 0.25f) {
      if (gap < b) inLane = other;
      b = std::min(b, gap);
    } else {
      if (gap < d) beside = other;
      d = std::min(d, gap);
      (rel <= 0 ? lower : higher) = true;
    }
    if (lower && higher && b < w) break;  // boxed in
  }
  curWindBreakState = WindBreakState::None;
  const bool isBeside = lower || higher;
  if (!isBeside && b >= w) {
    BoardNode* back = behind(own);
    if (!back || !back->bike) return 1;
    float g = std::fabs(back->bike->CurrentDistance() - d0);
    float x = g - 1.85f;
    float ratio;
    // Nobody is ahead or beside, so the rider behind gives a small gain, stepped by the gap beyond
    // 1.85 m. A gap of 2.2 m leaves x = 0.35 and gives 0.984; past about 8 m there is no gain and
    // the state stays None.
    if (x <= 0.05f) ratio = 0.97f;
    else if (x <= 0.15f) ratio = 0.975f;
    else if (x <= 0.5f) ratio = 0.984f;
    else if (x <= 1) ratio = 0.99f;
    else if (x <= 6.15f) ratio = 0.999f;
    else return 1;
    curWindBreakState = WindBreakState::Ahead;
    windBreakDistanceDiff = g;
    nextBike = back->bike;
    return ratio;
  }
  curWindBreakState = WindBreakState::Follow;
  float ratio = 1;
  if (b < w) {
    float x = std::clamp(b - 1.85f, 0.0f, w);
    // A 3.85 m gap gives x = 2 and 0.5 - 0.0219 + 0.06 = 0.538; riders on one side lower that to
    // 0.484, on both sides to 0.430. Gaps under 1.85 m clamp to x = 0, which gives 0.5.
    ratio = 0.5f - 0.01095f * x + 0.015f * x * x;
    windBreakDistanceDiff = b;
    nextBike = inLane;
  } else if (isBeside) {
    // Only riders beside: the indicator names the nearest of them and its gap.
    windBreakDistanceDiff = d;
    nextBike = beside;
  }
  if (lower && higher) ratio *= 0.8f;
  else if (isBeside) ratio *= 0.9f;
  return ratio;
}

// --- formation model ------------------------------------------------------------------------

void CalculateDrag::TraverseDirection(BoardNode* start, bool isForward, float maxDistance,
                                      float offsetThreshold, std::vector<MBike*>& candidates,
                                      bool observer) const {
  // A walk in one direction of a board never meets a node twice; the step budget stands in for
  // a visited set (no allocation per walk).
  MBike* last = nullptr;
  auto step = [isForward](BoardNode* n) { return isForward ? n->Next() : n->Previous(); };
  int budget = start && start->List() ? start->List()->Count() : 1;
  for (BoardNode* node = start; node;) {
    if (budget-- <= 0) break;
    MBike* bike = node->bike;
    if (!bike) break;
    // A stopped rider gives no shelter and is left out, but the walk goes on past it if the next
    // rider is within maxDistance of it.
    if (IsZero(bike->Speed())) {
      BoardNode* following = step(node);
      if (!following || !following->bike) break;
      if (std::fabs(bike->CurrentDistance() - following->bike->CurrentDistance()) > maxDistance) break;
      node = following;
      continue;
    }
    if (!last) {
      candidates.push_back(bike);
      last = bike;
    } else {
      // Gaps count from the last rider accepted, not from the start, so a chain can be longer than
      // maxDistance. With riders at 100, 94 and 88 m and the middle one out of lane, the third is
      // 12 m from the first and the chain ends; an observer accepts the middle one and so reaches
      // the third.
      if (std::fabs(bike->CurrentDistance() - last->CurrentDistance()) > maxDistance) break;
      if (observer || std::fabs(bike->Offset() - last->Offset()) <= offsetThreshold) {
        candidates.push_back(bike);
        last = bike;
      }
    }
    node = step(node);
  }
}

std::vector<MBike*> CalculateDrag::GetFormationCandidates(MBike* target, bool observer) const {
  std::vector<MBike*> list;
  if (!target || !target->boardRank) return list;
  BoardNode* start = target->boardRank.get();
  const bool first = observer ? true : target->Direction();
  TraverseDirection(start, first, 10, 0.35f, list, observer);
  TraverseDirection(start, !first, 10, 0.35f, list, observer);
  std::vector<MBike*> unique;
  // Both walks begin at the target, so a moving target is in the list twice; a duplicate would
  // count as an extra rider at zero gap.
  for (MBike* b : list)
    if (std::find(unique.begin(), unique.end(), b) == unique.end()) unique.push_back(b);
  const bool desc = target->Direction();
  std::stable_sort(unique.begin(), unique.end(), [desc](MBike* a, MBike* b) {
    return desc ? a->CurrentDistance() > b->CurrentDistance() : a->CurrentDistance() < b->CurrentDistance();
  });
  return unique;
}

// Behind a leader with drag 1, a 2 m gap gives 0.651, and the next rider at the same gap gets
// 0.534. At 10 m the result is about 1.01, so no shelter is left.
float CalculateDrag::CalculateSingleDrag(float prevDrag, float g) {
  return 0.004402f * g * g + 0.01172f * g + 0.3732f * prevDrag + 0.276f - 0.01982f * prevDrag * g;
}

std::vector<float> CalculateDrag::CalculateDragSequence(const std::vector<MBike*>& q) {
  std::vector<float> r;
  if (q.empty()) return r;
  r.push_back(1);
  for (size_t i = 0; i + 1 < q.size(); ++i) {
    // In an observer's lane, neighbours can be over 10 m apart, because riders of other lanes
    // linked them. Unclamped, a 20 m gap behind the leader would give 2.25.
    float g = std::clamp(std::fabs(q[i]->CurrentDistance() - q[i + 1]->CurrentDistance()), 0.0f, 10.0f);
    r.push_back(CalculateSingleDrag(r.back(), g));
  }
  return r;
}

float CalculateDrag::CalWindAffect() {
  using Utils::WindBreakState;
  MBike* self = selfBike;
  if (!self || IsZero(self->Speed())) {
    curWindBreakState = WindBreakState::None;
    return 1;
  }
  formationQueue = GetFormationCandidates(self, false);
  auto it = std::find_if(formationQueue.begin(), formationQueue.end(),
                         [self](MBike* b) { return b->bikeID == self->bikeID; });
  if (it == formationQueue.end()) return 1;
  currentIndex = static_cast<int>(it - formationQueue.begin());
  if (formationQueue.size() == 1) {
    curWindBreakState = WindBreakState::None;
    return 1;
  }
  if (currentIndex > 0) {
    curWindBreakState = WindBreakState::Follow;
    nextBike = formationQueue[currentIndex - 1];
  } else {
    curWindBreakState = WindBreakState::Ahead;
    nextBike = formationQueue[1];
  }
  windBreakDistanceDiff = std::fabs(nextBike->CurrentDistance() - self->CurrentDistance());
  // The leader gets full wind here even with a rider close behind; only the state and the
  // neighbour are recorded.
  if (currentIndex == 0) return 1;
  return CalculateDragSequence(formationQueue)[currentIndex];
}

int CalculateDragObserver::GetLaneId(float rel) {
  float r = std::fabs(rel);
  if (r <= 0.35f) return 0;
  int n = static_cast<int>(std::floor((r - 0.35f) / 0.7f));
  return rel > 0 ? n + 1 : -(n + 1);
}

std::map<int, std::vector<std::pair<MBike*, float>>> CalculateDragObserver::CalWindAffectByObserver(
    MBike* focus) const {
  std::map<int, std::vector<std::pair<MBike*, float>>> out;
  if (!focus) return out;
  const float c = focus->Offset();
  std::map<int, std::vector<MBike*>> lanes;
  // Lanes are relative to the focus, so the same rider can get another lane number under another
  // focus. A focus that stands still is missing from its own result, though riders near it may be
  // listed.
  for (MBike* b : GetFormationCandidates(focus, true)) lanes[GetLaneId(b->Offset() - c)].push_back(b);
  const bool desc = focus->Direction();
  for (auto& [lane, riders] : lanes) {
    std::stable_sort(riders.begin(), riders.end(), [desc](MBike* a, MBike* b) {
      return desc ? a->CurrentDistance() > b->CurrentDistance() : a->CurrentDistance() < b->CurrentDistance();
    });
    std::vector<float> ratios = CalculateDragSequence(riders);
    for (size_t i = 0; i < riders.size(); ++i) out[lane].push_back({riders[i], ratios[i]});
  }
  return out;
}

}  // namespace quorin
