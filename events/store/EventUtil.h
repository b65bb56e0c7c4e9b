// The event helpers: the route file of an event on a real-world route (from the "Road" cache
// when its hash matches, else downloaded without a token), list ordering, the enrolment-state
// text and the poster share log.
//
//   EventUtil::GetEventFitData(e.eid, e.fitLineHash, e.fitLineUrl, [](auto& bytes) { Read(bytes);
//   },
//                              [] { ShowError(); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "events/store/EventInfo.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class EventUtil {
 public:
  // Delivers the route file to `succ` (cached or downloaded) and ends in exactly one of `succ`
  // and `fail`. Cached bytes that `succ` refuses (by throwing) are downloaded again; a network
  // error, a status other than 2xx or downloaded bytes that `succ` refuses end in `fail`. Only
  // bytes of a 2xx reply that `succ` took are cached.
  static void GetEventFitData(int64_t eid, const std::string& fitHash,
                              const std::string& fitLineUrl, Util::ByteParamFunction succ,
                              Util::NoneParamFunction fail);
  // 1 when p1.order > p2.order, -1 when smaller, 0 when equal.
  static int EventInfoComparison(const EventInfo& p1, const EventInfo& p2);
  // Sorts by `order`, ascending.
  static void SorderEventInfos(std::vector<EventInfo>& lst);
  // The language key of the event's enrolment state at server time `nowMs`.
  static std::string GetEventOrderShowKey(const EventInfo& info, int64_t nowMs);
  // The language text of the key above at the current server time.
  static std::string GetEventOrderShowText(const EventInfo& info);
  // Posts the share record of an event poster.
  static void PostShareLog(int inEid, const std::string& inPosterUrl);
};

}  // namespace quorin
