// The local API server's guide routes: the finished-task report the new-rider guide sends
// ("/api/v2/match/<machine>/challenge/<id>/complete") answered as finished.
//
//   RouteGuideTasks(http);   // with the other routes of the local services
//
// The handlers run on the server's threads.
#pragma once

#include <functional>
#include <string>

namespace quorin::testing {
class LocalHttpServer;
}

namespace quorin::app {

// The local stand-in of the finished-task report
// ("/api/v2/match/<machine>/challenge/<id>/complete"); `firstUseReport` hears each one first
// (the new rider's device guide reports on any machine).
void RouteGuideTasks(testing::LocalHttpServer& http,
                     std::function<bool(const std::string& token, int cid)> firstUseReport = {});

}  // namespace quorin::app
