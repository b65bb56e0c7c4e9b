/*
 * Supplies an event's route file and works out how events are sorted, labelled and logged when
 * shared. A fetch asks the cache first; a miss, or cached bytes the receiver throws on, leads to a
 * download that is stored only after the receiver took it. Both paths hand bytes over through one
 * wrapper that turns an exception into false. Labels are split into a key chosen from a given time
 * and a lookup that supplies the server clock.
 */
#include "events/store/EventUtil.h"

#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/text/Texts.h"
#include "events/store/EventManager.h"
#include "net/http/BehaviorLogManager.h"
#include "net/http/LogRecords.h"
#include "net/pictures/Cache.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {
namespace {

// Hands the bytes to `succ`; false when it refused them (threw).
bool Deliver(const Util::ByteParamFunction& succ, const std::vector<uint8_t>& bytes) {
  try {
    // An empty `succ` counts as acceptance, so a hit still ends the fetch and a download is still
    // cached.
    if (succ) succ(bytes);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Warning("[Event] route file refused: ", e.what());
  } catch (...) {
    engine::Log::Warning("[Event] route file refused");
  }
  return false;
}

}  // namespace

void EventUtil::GetEventFitData(int64_t eid, const std::string& fitHash,
                                const std::string& fitLineUrl, Util::ByteParamFunction succ,
                                Util::NoneParamFunction fail) {
  const std::string id = std::to_string(eid);
  const bool hit = cache::Cache::GetRoadFromCache(id, fitHash, [&](const std::string& content) {
    return Deliver(succ, std::vector<uint8_t>(content.begin(), content.end()));
  });
  if (hit) {
    engine::Log::Info("Find From Cache");
    return;
  }
  engine::Log::Info("[Event] route file of ", eid, ": ", fitLineUrl);
  engine::WebRequest::Request req;
  req.url = fitLineUrl;
  req.method = "GET";  // a plain GET: no token, no API headers
  // The reply can arrive after this function has returned, so id, hash and callbacks are captured
  // by value; references as in the cache lambda above would dangle.
  engine::WebRequest::Send(
      std::move(req), [id, fitHash, succ, fail](const engine::WebRequest::Response& res) {
        if (!res.Ok()) {
          engine::Log::Warning("ERROR............BABY ", res.error, " status ", res.status);
          if (fail) fail();
          return;
        }
        engine::Log::Info("data:", res.body.size());
        std::vector<uint8_t> bytes(res.body.begin(), res.body.end());
        // Only a file its user took is kept: a refused (broken or partial) one is fetched anew.
        const bool taken = Deliver(succ, bytes);
        if (taken) cache::Cache::SaveRoadCache(id, fitHash, res.body);
        if (!taken && fail) fail();
      });
}

int EventUtil::EventInfoComparison(const EventInfo& p1, const EventInfo& p2) {
  if (p1.order > p2.order) return 1;
  if (p1.order < p2.order) return -1;
  return 0;
}

void EventUtil::SorderEventInfos(std::vector<EventInfo>& lst) {
  // Testing for < 0 makes equal orders compare false both ways, as std::sort requires; events with
  // the same `order` may change places.
  std::sort(lst.begin(), lst.end(),
            [](const EventInfo& a, const EventInfo& b) { return EventInfoComparison(a, b) < 0; });
}

std::string EventUtil::GetEventOrderShowKey(const EventInfo& info, int64_t nowMs) {
  // Divided in float, then widened: 80 of 100 gives about 0.80000001 and so passes the 0.8 test. A
  // limit of 0 gives infinity, which counts as full, or NaN when nobody is enrolled, which fails
  // both tests.
  const float ratio = static_cast<float>(info.enroll_num) / static_cast<float>(info.userLimit);
  const double r = ratio;
  // `start_at` is in seconds, `nowMs` in milliseconds. With start_at 1000 the Order keys end at
  // nowMs 400000, ten minutes before the start; from then on `enrolled` no longer matters.
  if (nowMs < info.start_at * 1000 - 600'000) {
    if (info.enrolled) return "OrderSucceed";
    if (r >= 1) return "OrderFull";
    if (r >= 0.8) return "OrderNervous";
    return "OrderNull";
  }
  if (r >= 1) return "RegimentOrderFull";
  if (r >= 0.8) return "RegimentOrderNervous";
  return "RegimentOrderNull";
}

std::string EventUtil::GetEventOrderShowText(const EventInfo& info) {
  return Tr(GetEventOrderShowKey(info, EventManager::ServerNow()));
}

void EventUtil::PostShareLog(int inEid, const std::string& inPosterUrl) {
  BlueMatchInfoResult rec;
  rec.result = "success";
  rec.code = 200;
  rec.info.eid = std::to_string(inEid);
  rec.info.userId =
      GameController::manager ? std::to_string(GameController::manager->userInfo.id) : "0";
  rec.info.posterUrl = inPosterUrl;
  BehaviorLogManager::instance().PostLog("/quorin/blue/share/start", rec);
}

}  // namespace quorin
