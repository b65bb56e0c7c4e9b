#include "local/LocalCampaigns.h"

#include <memory>

namespace quorin::app {
namespace {

std::unique_ptr<testing::CampaignServer>& Current() {
  static std::unique_ptr<testing::CampaignServer> server;
  return server;
}

}  // namespace

void RouteLocalCampaigns(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                         uint32_t localRider) {
  // The new server is built before the old one is destroyed; pointers from LocalCampaigns() last
  // only until this assignment.
  Current() = std::make_unique<testing::CampaignServer>(http, std::move(riderOf), localRider);
}

testing::CampaignServer* LocalCampaigns() { return Current().get(); }

}  // namespace quorin::app
