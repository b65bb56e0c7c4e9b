/*
 * Turns ridden spans, or the tracks of the held map, into the road records that Util::PaintMap
 * takes and runs it as a routine of the host. The records are built before the routine starts, so
 * the painting does not depend on the caller's list.
 */
#include "explore/ExplorePaint.h"

#include "engine/Log.h"
#include "explore/ExploreFreeRideMgr.h"
#include "home/previews/PaintMap.h"

namespace quorin::ExplorePaint {

engine::RoutineHandle RiddenSpans(engine::Component* host, RouteMinMap* map,
                                  std::vector<Span> spans, std::function<void()> done) {
  std::vector<RoadStatusEx> roads;
  for (const auto& [id, dir, from, to] : spans) roads.push_back({id, dir, from, to});
  return host->StartCoroutine(Util::PaintMap(map, std::move(roads), [done] {
    if (done) done();
  }));
}

engine::RoutineHandle HeldTracks(engine::Component* host, RouteMinMap* map,
                                 std::function<void()> done) {
  std::vector<ExploreFreeRideTrack> tracks;
  // Without a held map the list stays empty and the routine still starts, with no tracks to paint.
  if (auto* d = ExploreFreeRideMgr::Instance()->Detail())
    for (const auto& t : d->tracks)
      tracks.push_back({t.clear, static_cast<int32_t>(t.lid), static_cast<float>(t.totalDistance),
                        static_cast<float>(t.forwardDistance),
                        static_cast<float>(t.backwardDistance)});
  engine::Log::Info(" data.tracks====", tracks.size());
  return host->StartCoroutine(Util::PaintMap(map, std::move(tracks), [done] {
    if (done) done();
  }));
}

}  // namespace quorin::ExplorePaint
