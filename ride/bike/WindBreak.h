// Drafting: the strategy a bike uses to find how much shelter it gets from the riders around it
// (a drag ratio, 1 = none), with the gap model WindBreak, the formation model CalculateDrag and
// the spectator's per-lane view CalculateDragObserver.
//
//   std::unique_ptr<IWindCalculate> wind = std::make_unique<WindBreak>();
//   wind->SetBike(bike);
//   wind->ApplyRatio(std::clamp(wind->CalWindAffect(), 0.4f, 1.0f));
//
// Main thread only.
#pragma once

#include <map>
#include <utility>
#include <vector>

namespace quorin {

class MBike;
class BoardNode;

namespace Utils {
enum class WindBreakState { None = 0, Ahead = 1, Follow = 2 };
}  // namespace Utils

class IWindCalculate {
 public:
  virtual ~IWindCalculate() = default;
  virtual Utils::WindBreakState CurWindBreakState() const = 0;
  virtual void SetCurWindBreakState(Utils::WindBreakState s) = 0;
  // The bike in front when following, behind when leading.
  virtual MBike* NextBike() const = 0;
  virtual void SetNextBike(MBike* b) = 0;
  // The gap to NextBike, m.
  virtual float WindBreakDistanceDiff() const = 0;
  virtual void SetWindBreakDistanceDiff(float d) = 0;
  // The drag ratio of the bike (1: no shelter).
  virtual float CalWindAffect() = 0;
  // Stores the ratio as the bike's drafting factor.
  virtual void ApplyRatio(float ratio) = 0;
  virtual void SetBike(MBike* bike) = 0;
};

// Shared state of both models.
class WindCalculateBase : public IWindCalculate {
 public:
  Utils::WindBreakState CurWindBreakState() const override { return curWindBreakState; }
  void SetCurWindBreakState(Utils::WindBreakState s) override { curWindBreakState = s; }
  MBike* NextBike() const override { return nextBike; }
  void SetNextBike(MBike* b) override { nextBike = b; }
  float WindBreakDistanceDiff() const override { return windBreakDistanceDiff; }
  void SetWindBreakDistanceDiff(float d) override { windBreakDistanceDiff = d; }
  void ApplyRatio(float ratio) override;
  void SetBike(MBike* bike) override { selfBike = bike; }

  MBike* selfBike = nullptr;
  float windBreakDistanceDiff = 0;
  Utils::WindBreakState curWindBreakState = Utils::WindBreakState::None;
  MBike* nextBike = nullptr;
};

// The gap model: shelter from the nearest rider in the same lane within 8 m ahead, less for
// riders beside; a leader gets a little from a rider close behind.
class WindBreak : public WindCalculateBase {
 public:
  float windDistance = 8;
  float CalWindAffect() override;
  void ApplyRatio(float ratio) override;
};

// The formation model: chains of riders within 10 m along the road and 0.35 m sideways.
class CalculateDrag : public WindCalculateBase {
 public:
  int CurrentIndex() const { return currentIndex; }
  const std::vector<MBike*>& FormationQueue() const { return formationQueue; }
  float CalWindAffect() override;
  // The formation around `target`, leader first (observer mode: no lane filter).
  std::vector<MBike*> GetFormationCandidates(MBike* target, bool observer) const;
  void TraverseDirection(BoardNode* start, bool isForward, float maxDistance, float offsetThreshold,
                         std::vector<MBike*>& candidates, bool observer) const;
  // The drag ratio of every member of a formation (leader first).
  static std::vector<float> CalculateDragSequence(const std::vector<MBike*>& q);
  // One step of the ratio recurrence for a gap.
  static float CalculateSingleDrag(float prevDrag, float deltaDis);

  int currentIndex = 0;
  std::vector<MBike*> formationQueue;
};

// The spectator's view: every rider chained around the watched rider, grouped by lane.
class CalculateDragObserver : public CalculateDrag {
 public:
  std::map<int, std::vector<std::pair<MBike*, float>>> CalWindAffectByObserver(MBike* focus) const;
  static int GetLaneId(float relativeOffset);
};

}  // namespace quorin
