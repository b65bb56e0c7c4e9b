// The local API server's training camps: the rider is a student of the spring camp (12), whose
// ongoing week holds a course that is the local music class, and not of the summer camp (13),
// which refuses its detail with 423. Both are under way on the day the services run: the spring
// camp began ten days before, so its first week is over and its second holds today.
//
//   RouteLocalCamps(http, [&](const std::string& t) { return t == riderToken; });
//   LocalCampServer()->SetDetail(LocalCampFixture::kCampId, LocalCampFixture::Detail(true));
//
// The server answers on its own thread.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "local/CampServer.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalCampFixture {
  static constexpr int kCampId = 12;
  static constexpr int kClosedCampId = 13;  // the rider is not a student
  static constexpr int kCourseIndex = 4;
  static constexpr const char* kCampName = "Spring camp";
  static constexpr const char* kCoachName = "Coach Lin";
  // The camp list: the spring camp (ongoing) and the summer camp (ongoing, not the rider's).
  static nlohmann::json Camps();
  // The spring camp's detail: a week over and the ongoing week with the local music class as
  // course 4; the opening letter due when `opening`.
  static nlohmann::json Detail(bool opening);
};

// Serves the camps on `http` with the fixture above.
testing::CampServer& RouteLocalCamps(testing::LocalHttpServer& http,
                                     std::function<bool(const std::string& token)> tokenValid);
// The camps of the running local services (nullptr before they started).
testing::CampServer* LocalCampServer();

}  // namespace quorin::app
