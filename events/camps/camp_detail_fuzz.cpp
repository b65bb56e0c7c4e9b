// Fuzzes the camp detail reader: any reply is read whole or not at all. A reply that is read
// leaves every course with the requested camp id and a summary; one that is not leaves the
// store exactly as it was.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Log.h"
#include "events/camps/TrainingCampManager.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  TrainingCampManager store;
  store.CampScheduleList.push_back(CampScheduleInfo{"before", 1, 2, 2, true, {}, {}});
  store.CampRankList.push_back(CampRankInfo{1, 9, "before", 5, 1, 1, 1, 1});
  auto user = std::make_shared<CampUserInfo>();
  store.selfCampUserInfo = user;
  std::string err = store.ParseDetail(j, 77);
  if (err.empty()) {
    if (!store.selfCampRankInfo || !store.selfCampUserInfo || store.selfCampUserInfo == user) __builtin_trap();
    for (const auto& w : store.CampScheduleList)
      for (const auto& c : w.workoutList)
        if (c.tc_id != 77) __builtin_trap();
    if (!j.is_object() || j["ranks"].size() != store.CampRankList.size()) __builtin_trap();
  } else {
    if (store.CampScheduleList.size() != 1 || store.CampScheduleList[0].title != "before") __builtin_trap();
    if (store.CampRankList.size() != 1 || store.selfCampUserInfo != user || store.selfCampRankInfo) __builtin_trap();
  }
  // The list reader never throws either.
  (void)store.ParseEntranceData(j);
  return 0;
}
