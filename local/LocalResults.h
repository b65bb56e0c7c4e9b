// The local API server's stand-ins for the finish page: the riding profile and the Strava
// routes (testing::RideResultsServer), one per server.
//
//   RouteResultStandIns(services.Http());
//   ResultStandIns(services.Http())->SetEvaluation(pattern);
//
// Route and look up on the main thread; the stand-in answers on the server's threads.
#pragma once

namespace quorin {
namespace testing {
class LocalHttpServer;
class RideResultsServer;
}  // namespace testing

// The stand-in riding profile and Strava routes on a local API server.
void RouteResultStandIns(testing::LocalHttpServer& api);
// The stand-in of a local API server routed by RouteResultStandIns (nullptr otherwise).
testing::RideResultsServer* ResultStandIns(testing::LocalHttpServer& api);

}  // namespace quorin
