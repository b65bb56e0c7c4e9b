#include "app/LocalServices.h"

#include "engine/AppConfig.h"
#include "foundation/StringExtension.h"

namespace quorin::app {

LocalServices::LocalServices() = default;
LocalServices::~LocalServices() { Stop(); }

bool LocalServices::Start(std::string* error) {
  if (started_) return true;
  if (!http_.Start()) {
    if (error) *error = "the local API server did not start";
    return false;
  }
  if (!realtime_.Start()) {
    http_.Stop();
    if (error) *error = "the local real-time server did not start";
    return false;
  }
  accounts_ = std::make_unique<testing::AccountServer>(http_);
  riderId_ = accounts_->AddAccount(kRiderAccount, StringExtension::ConvertToMD5(kRiderPassword), kRiderNickname);
  accounts_->SetNodes({{"local", "127.0.0.1", 1, realtime_.Port()}});
  engine::AppConfig::Set("api_base_url", http_.BaseUrl());
  engine::AppConfig::Set("log_base_url", http_.BaseUrl());
  started_ = true;
  return true;
}

void LocalServices::Stop() {
  if (!started_) return;
  accounts_.reset();
  realtime_.Stop();
  http_.Stop();
  started_ = false;
}

}  // namespace quorin::app
