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

void RouteLocalChallenges(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid) {
  Server() = std::make_unique<testing::ChallengeServer>(std::move(tokenValid));
  // The competition rides the local music class.
  Server()->SetCompetition(2, LocalMusicFixture::kWorkoutId);
  Server()->Route(http);
}

testing::ChallengeServer* LocalChallengeServer() { return Server().get(); }

}  // namespace quorin::app
