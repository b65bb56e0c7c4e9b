/*
 * Backs RideClock with a replaceable clock and decides by match type where drafting applies and
 * which rides follow a real route. Now() comes to Call() only when no reading is published.
 */
#include "ride/bike/RideContext.h"

#include "net/realtime/NetManager.h"

namespace quorin {

namespace {
std::function<int64_t()>& Clock() {
  static std::function<int64_t()> clock;
  return clock;
}
}  // namespace

int64_t RideClock::detail::Call() { return Clock() ? Clock()() : NetManager::GetTime(); }
void RideClock::Set(std::function<int64_t()> clock, const std::atomic<int64_t>* reading) {
  // The reading goes first and comes back last, so that Now() never reads one clock's reading
  // while another clock is set.
  detail::reading.store(nullptr, std::memory_order_release);
  // Worked out before the move below takes clock's contents. Both are needed: Set(nullptr,
  // &reading) publishes nothing, so Now() goes through Call() to NetManager::GetTime().
  const bool plain = reading && clock;
  Clock() = std::move(clock);
  if (plain) detail::reading.store(reading, std::memory_order_release);
}

// Modes not listed get no drafting, and an unset isRoomParticipant counts as not taking part.
// Competition drafts only off a real route line.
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
