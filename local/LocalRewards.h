// The local API server's reward routes: the rider's medal list, a medal's detail, the seen
// mark and the release check (a medal of the checked kind is released once the posted value
// reaches its threshold, once) and the avatar choice (the catalogue is the library's stand-in);
// the sponsor record of the local race with its pictures, the medal rules the room entry hands out, the medals a ride summary's answer carries, and
// the medal art bundle of the asset catalogue.
//
//   LocalRewardsFixture::rulesOn = true;             // the next room entry carries the rules
//   RouteLocalRewards(http, riderOf, localRider, onAvatarUse);
//
// What a rider earns, sees and chooses is that account's, kept per account in the store.
//
// The server answers on its own thread; the fixture's state is guarded by its mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBuilder.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalRewardsFixture {
  // Release thresholds of the posted value: kcal and metres (the ride's value plus 3).
  static constexpr float kCalThreshold = 15;
  static constexpr float kDistanceThreshold = 800;
  static inline const std::string kCalMedal = "MEDAL_CAL_1", kDistanceMedal = "MEDAL_DIST_1",
                                  kRaceMedal = "MEDAL_RACE_1", kRideMedal = "MEDAL_RIDE_1";
  // The medal art's colours: owned and locked variants.
  static constexpr uint8_t kArtOwned[3] = {230, 180, 40};
  static constexpr uint8_t kArtLocked[3] = {90, 90, 96};
  // The sponsored race (the local event) and its banner and halfway tip colours.
  static constexpr int kSponsoredRace = 7001;
  static constexpr uint8_t kSponsorBanner[3] = {200, 30, 60};
  static constexpr uint8_t kSponsorHalf[3] = {30, 200, 160};
  static constexpr uint8_t kSponsorLoading[3] = {240, 150, 20};
  // The sponsor's name, written across the top of each of its pictures (the middle, the
  // corners and the left edge keep the plain colour above).
  static constexpr const char* kSponsorName = "Hillside Oats";
  // The room entry carries the medal rules while set (off: an empty rule array).
  static inline std::atomic<bool> rulesOn{false};
  // The ride summary's answer carries the ride medal while set.
  static inline std::atomic<bool> uploadMedal{false};

  // When the account of a token was made (s since 1970; unset or 0: unknown): no medal is
  // dated before it.
  static inline std::function<int64_t(const std::string& token)> accountMadeAt;

  // The "medal_process" array of the next room entry.
  static nlohmann::json MedalRules();
  // The "medals" member of rider `uid`'s summary answer (the ride medal is released by it).
  static nlohmann::json UploadMedals(uint32_t uid);
  // Whether rider `uid` has a medal not yet seen (the home status's new-medal mark).
  static bool HasUnseenMedal(uint32_t uid);
  // Forgets what every rider earned, saw and chose (a new run of the servers).
  static void Reset();
  // The avatar rider `uid` chose last on the server ("" before a choice); the catalogue names
  // it as the current one.
  static std::string ChosenAvatar(uint32_t uid);
};

// Serves the medal and avatar endpoints to the rider a token names (`riderOf`, 0: refused);
// `localRider` is the rider a document kept for everybody by an earlier build belongs to;
// `onAvatarUse` hears a rider's chosen avatar (the account keeps it).
void RouteLocalRewards(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                       std::function<uint32_t()> localRider,
                       std::function<void(uint32_t rider, const std::string& aid)> onAvatarUse);
// Adds the medal art bundle ("Assets/_AB/Medal/_Items/<rid>.prefab", owned and "_N" art).
void AddLocalMedalArt(engine::AssetBuilder& b);

}  // namespace quorin::app
