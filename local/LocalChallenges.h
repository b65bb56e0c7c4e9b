// The local API server's challenge and competition routes (testing::ChallengeServer): the
// bicycle's and the spinning bike's challenges with their tasks and the rider's progress, and
// the spinning-bike competition riding the local music class.
//
//   RouteLocalChallenges(http, [&](const std::string& t) { return t == riderToken; });
//   LocalChallengeServer()->CompleteCurrentTask(testing::ChallengeServer::kFirstRideId);
//
// The server answers on its own thread.
#pragma once

#include <functional>
#include <string>

#include "local/ChallengeServer.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

// Adds the routes (a fresh challenge state each call).
void RouteLocalChallenges(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);
// The state behind the routes added last (nullptr before).
testing::ChallengeServer* LocalChallengeServer();

}  // namespace quorin::app
