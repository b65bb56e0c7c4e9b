#include "ride/bike/RideContext.h"

#include "net/realtime/NetManager.h"

namespace quorin {

namespace {
std::function<int64_t()>& Clock() {
  static std::function<int64_t()> clock;
  return clock;
}
}  // namespace

int64_t RideClock::Now() { return Clock() ? Clock()() : NetManager::GetTime(); }
void RideClock::Set(std::function<int64_t()> clock) { Clock() = std::move(clock); }

bool RideContext::DraftingActive(uint32_t bikeId) const {
  switch (matchType) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::ExploreFreeRide:
    case MatchType::Match:
    case MatchType::FitRoute:
      return true;
    case MatchType::DateRidingMatch:
      return isRoomParticipant && isRoomParticipant(bikeId);
    case MatchType::MusicFreeRide:
      return !musicFreeRideSection;
    case MatchType::Competition:
      return !seriesEventIsFitLine;
    default:
      return false;
  }
}

bool RideContext::IsRealRoute() const {
  return (matchType == MatchType::Match && eventIsFitLine) ||
         (matchType == MatchType::Competition && seriesEventIsFitLine) ||
         (matchType == MatchType::DateRidingMatch && roomIsFitLine) || matchType == MatchType::FitRoute;
}

}  // namespace quorin
