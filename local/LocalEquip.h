// The local API server's equipment: the catalogue of the rider (a basic and an aero bicycle
// owned, one locked, a jersey, a helmet that hides the glasses, glasses and an outfit with an
// effect), the apply route that keeps what the rider wears in the account's profile, the boot
// configuration's local tables, and the accessory bundles of the asset catalogue. What a rider
// wears is that account's, kept per account in the store.
//
//   RouteLocalEquip(http, riderOf, localRider, [&](uint32_t rider, const nlohmann::json& worn) { Save(rider, worn); });
//   {"equipment", LocalEquipFixture::BootTables()}   // in the boot configuration
//
// The server answers on its own thread; the fixture's state is guarded by its mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBuilder.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalEquipFixture {
  static inline const std::string kBasicBike = "E10001", kAeroBike = "E20001", kLockedBike = "E20002",
                                  kJersey = "J10001", kSprintJersey = "J20001", kHelmet = "H10001", kGlasses = "G10001", kDress = "D30001";
  // The outfit's model: the maker's glowing outfit (its effect follows the maker's trainer).
  static inline const std::string kDressRid = "F_VornaE_01";
  // The aero bicycle's values: mass (kg), frontal-area and drag factors.
  static constexpr float kAeroWeight = 7, kAeroPosture = 1, kAeroDrag = 0.8f;
  // Local indexes of the boot tables.
  static constexpr int kAeroIndex = 3, kDressIndex = 5;

  // The "equipment" member of the boot configuration.
  static nlohmann::json BootTables();
  // The catalogue reply's data.
  static nlohmann::json Catalogue();
  // Rider `uid`'s worn items as the profile carries them ({"normal": {kind: item}}).
  static nlohmann::json Worn(uint32_t uid);
  // Puts on rider `uid` the starter bike `eid` the new rider chose; what the rider wears now,
  // or null for an id that is no starter bike.
  static nlohmann::json WearStarterBike(uint32_t uid, const std::string& eid);
  // Forgets what every rider wears.
  static void Reset();
};

// Serves the catalogue and apply routes to the rider a token names (`riderOf`, 0: refused);
// `localRider` is the rider a document kept for everybody by an earlier build belongs to;
// `onWorn` hears a rider's worn items after each apply (the account keeps them in its profile).
void RouteLocalEquip(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                     std::function<uint32_t()> localRider,
                     std::function<void(uint32_t rider, const nlohmann::json& worn)> onWorn);
// Adds the accessory bundle ("Assets/_AB/Accessory/_Items/<rid>.prefab") with the race number card.
void AddLocalEquipAssets(engine::AssetBuilder& b);

}  // namespace quorin::app
