// The local API server's campaign routes: the campaign activity stand-in (banners, activities
// with enrolment, task groups, rewards and draws, reward records, broadcasts and pictures) for
// the rider each token names, each account with its own enrolment, prizes and records. Tests
// reach the running stand-in to change its state.
//
//   RouteLocalCampaigns(http, riderOf, localRider);
//   LocalCampaigns()->Edit([](testing::CampaignServer::State& s) { s.bigPrizeWins = false; });
//
// The server answers on its own thread; the stand-in's state is guarded by its mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "local/servers/CampaignServer.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

// Mounts a fresh stand-in on `http` (replacing the one of an earlier start): `riderOf` names a
// token's rider (0: refused); a state an earlier build kept for everybody is `localRider`'s.
void RouteLocalCampaigns(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                         uint32_t localRider);
// The stand-in of the last mount, or nullptr.
testing::CampaignServer* LocalCampaigns();

}  // namespace quorin::app
