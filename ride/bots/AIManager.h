// Bots: computer riders of relaxed and free rides. AIManager makes them in batches at shrinking
// random intervals, 300 m ahead of and behind the rider along the rider's route; each bot's
// AIBike gives it a random power once per interval, steps its physics and feeds its state into
// the ride driver as if it had been received, so bots move, draft and list like riders (the
// nearby list has them put in by PlaceInNearby).
//
//   auto bots = std::make_unique<AIManager>(driver, 120, 1, 4);
//   bots->UpdateState(dt);                 // every frame
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/GameObject.h"
#include "net/proto/Positions.pb.h"
#include "shell/UserInfo.h"

namespace quorin {

class BikeManager;
class MBike;

enum class AIBikeType : int { Forward = 0, Backward = 1 };

// The power of one bot (component on the bot's bike object).
class AIBike : public engine::Component {
 public:
  void Update() override;

  BikeManager* driver = nullptr;
  float disRemove = 500;
  float priStartDis = 0;
  AIBikeType type = AIBikeType::Forward;
  MBike* selfBike = nullptr;
  float adjustTime = 1;
  float curAdjustTime = 0;
  float minPower = 0, maxPower = 0;
  uint32_t id = 0;
  bool bMatchRobot = false;
  float placedAt = 0;  // metres ahead of the rider along the route when the bot was made

  // Metres the bot rides ahead of the rider along the route (negative: behind).
  float GapToRider() const;
  void Init(BikeManager* manager, uint32_t id, MBike* bike, AIBikeType type, float adjustTime, bool matchRobot);
  // One power step when the interval has passed.
  void AdjustBike(float dt);
};

class AIManager {
 public:
  // `updateMaxTime`: the first interval is drawn from 10..it (s); `adjustTime`: power interval
  // of each bot (s); batches are made while fewer than `maxBikeCount` bots are alive.
  AIManager(BikeManager* driver, float updateMaxTime, float adjustTime, int maxBikeCount);

  std::vector<AIBike*> AIBikeList;
  uint32_t bikeId = 5000;
  float createAIDis = 300;
  int maxBikeCount = 4;
  float updateMaxTime = 120;
  float adjustTime = 1;
  float curUpdateTime = 0;
  int matchAIBikeCount = 0;

  // Every frame: the batch timer.
  void UpdateState(float dt);
  void CreateBike(AIBikeType type);
  void CreateSomeBike(int count, AIBikeType type, bool matchRobot);
  // One match robot riding the rider's power: beside and just behind the rider, in lanes
  // 0, 1, 2 by turn, each 2/3 m further back.
  void CreateMatchAIBike();
  AIBike* MakeAIPlayer(AIBikeType type, uint32_t id, const std::string& name, float offset, float adjustTime,
                       bool matchRobot);
  void RemoveBike(uint32_t id);
  // Puts the live bots into `list`, the nearby list of the rider: each in its place by the
  // distance it rides ahead of or behind the rider, counted among the riders online; bots put
  // in before are taken out first.
  void PlaceInNearby(proto::MsgUserPositionsMessage& list) const;
  // Random basic equipment (bicycle, jersey, glasses, helmet).
  std::map<std::string, sync_messages::UserEquipmentInfo> RandomEquipInfo(bool woman);
  // The place `move` m ahead (positive) or behind (negative) along the rider's route:
  // (road id, distance, direction).
  std::tuple<int, float, bool> GetRouteByIdAndDir(int road, float x, bool dir, float move) const;
  std::tuple<int, float, bool> GetRoutePosHelper(int road, float x, bool dir, float m) const;

 private:
  BikeManager* driver_;
};

}  // namespace quorin
