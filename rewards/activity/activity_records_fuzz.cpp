// Fuzzes the readers of the campaign replies (banners, activity list and detail, missions, task
// rewards, draws, reward records, broadcasts): each takes any JSON value and must answer a
// record or nothing, never throw or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "rewards/activity/UserActivityMan.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  (void)ReadBanners(j);
  (void)ReadActivityItems(j);
  (void)ReadActivityInfo(j);
  (void)ReadTaskCenterInfo(j);
  (void)ReadReceiveAward(j);
  (void)ReadLotteryAward(j);
  (void)ReadRewardRecordPage(j);
  (void)ReadBroadcasts(j);
  return 0;
}
