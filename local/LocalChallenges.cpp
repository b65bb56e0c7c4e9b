/*
 * Holds one challenge server in a function-local static and rebuilds it each time the routes are
 * added, wiring in the token lookup before its routes go live.
 */
#include "local/LocalChallenges.h"

#include <memory>

#include "local/LocalMusic.h"

namespace quorin::app {

namespace {
std::unique_ptr<testing::ChallengeServer>& Server() {
  static std::unique_ptr<testing::ChallengeServer> server;
  return server;
}
}  // namespace

void RouteLocalChallenges(testing::LocalHttpServer& http, std::function<uint32_t(const std::string&)> riderOf,
                          uint32_t localRider) {
  // The assignment destroys the server made before, so a pointer obtained earlier must be fetched
  // again.
  Server() = std::make_unique<testing::ChallengeServer>([riderOf](const std::string& t) { return riderOf && riderOf(t) != 0; });
  Server()->SetRiderOf(riderOf, localRider);
  // The competition rides the local music class.
  Server()->SetCompetition(2, LocalMusicFixture::kWorkoutId);
  Server()->Route(http);
}

testing::ChallengeServer* LocalChallengeServer() { return Server().get(); }

}  // namespace quorin::app
