// The local API server's challenge and competition routes (testing::ChallengeServer): the
// bicycle's and the spinning bike's challenges with their tasks and the rider's progress, and
// the spinning-bike competition riding the local music class.
//
//   RouteLocalChallenges(http, riderOf, localRider);   // each account with its own progress
//   LocalChallengeServer()->CompleteCurrentTask(testing::ChallengeServer::kFirstRideId);
//
// The server answers on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "local/ChallengeServer.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

// Adds the routes (a fresh challenge state each call): `riderOf` names a token's rider (0:
// refused); what an earlier build kept for everybody is `localRider`'s.
void RouteLocalChallenges(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                          uint32_t localRider);
// The state behind the routes added last (nullptr before).
testing::ChallengeServer* LocalChallengeServer();

}  // namespace quorin::app
