// The local organiser server of the event pages on the app's local API: the organiser race (on
// the fixture world, starting an hour after the services started), its enrolment form, teams and
// badges. The scripted second rider (2001) is known by name for the team lists.
//
//   RouteLocalEventPages(http, [&](const std::string& t) { return RiderOf(t); });
//   LocalEventPagesServer()->CreateTeam(2001, "Bravo");
//
// The server answers on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "local/servers/EventServer.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

// Adds the organiser routes; `riderOf` names the rider of a token (0: none).
void RouteLocalEventPages(testing::LocalHttpServer& http, std::function<uint32_t(const std::string&)> riderOf);
// The organiser server of the last RouteLocalEventPages call (nullptr before).
testing::EventServer* LocalEventPagesServer();

}  // namespace quorin::app
