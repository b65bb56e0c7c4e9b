// Fuzzes the event readers: list answers, detail answers, number cards and stored records must
// end in an error instead of throwing or crashing, and a refused answer changes nothing stored.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Log.h"
#include "events/store/EventManager.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j =
      nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  EventManager::serverNow = [] { return int64_t{1'700'000'000'000}; };
  EventManager em;
  EventInfo kept;
  kept.eid = 5;
  kept.type = "match";
  em.globalEventDict[5] = kept;
  const auto before = em.globalEventDict.size();
  if (!em.ParseMatchList(j).empty() && em.globalEventDict.size() != before) __builtin_trap();
  // A good race list may have replaced the kept race; a refused detail answer changes nothing.
  const auto keptBefore = em.globalEventDict.find(5) != em.globalEventDict.end();
  const auto sizeBefore = em.globalEventDict.size();
  if (!em.ParseOneEvent(j).empty()) {
    auto it = em.globalEventDict.find(5);
    if (em.globalEventDict.size() != sizeBefore || (it != em.globalEventDict.end()) != keptBefore ||
        (keptBefore && it->second.type != "match"))
      __builtin_trap();
  }
  (void)em.ParseRegimentList(j);
  (void)em.ParseNumberCards(j);
  EventInfo e;
  if (!EventInfo::FromJson(j, e).empty() && e.eid != 0) __builtin_trap();
  em.SetSelectEvent();
  (void)em.GetEarlyEvent();
  return 0;
}
