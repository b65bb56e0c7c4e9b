// Route files and route JSON are outside input: any bytes load or fail without a crash, and
// the cursor stays inside whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ride/realroute/CompRouteDataMan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorin::CompRouteDataMan route;
  std::vector<uint8_t> bytes(data, data + size);
  route.ParseData(bytes, (size & 1) != 0);
  route.GetLocation(static_cast<float>(size) * 7.5f, quorin::MatchType::Match);
  route.ReCalCurPosIdx(static_cast<float>(size) * 3);
  route.GetOtherLocation(static_cast<uint32_t>(size), 12000);
  auto json = nlohmann::json::parse(std::string(data, data + size), nullptr, false);
  if (!json.is_discarded()) {
    route.ResetData();
    route.ResetIndex();
    route.ParseData(json);
    route.GetLocation(100, quorin::MatchType::FitRoute);
  }
  return 0;
}
