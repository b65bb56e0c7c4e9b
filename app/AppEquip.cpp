/*
 * Fills callback slots of the boot configuration, the ride and the rider style so that equipment
 * data reaches riders and their outfits' effects can run. A boot configuration feeds its local
 * entries into the equipment store. Each driver initialisation then hands the store's code table
 * and decoder to that driver and adds a ticker, which has the rider styles refresh their effects.
 * The style callbacks build an effect controller on an outfit and later find it there to play or
 * stop it.
 */
#include "app/AppEquip.h"

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/api/BootConfigApi.h"
#include "rewards/equip/EquipEffects.h"
#include "rewards/equip/EquipMan.h"
#include "rewards/equip/EquipUI.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "shell/Resources.h"

namespace quorin::app {
namespace {

// Once a second every rider model in the ride plays or stops its outfit's effect.
class EquipEffectTicker : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  void Update() override {
    timer_ += static_cast<float>(engine::MainLoop::Get().DeltaTime());
    if (timer_ < 1) return;
    // Restarting from zero drops the excess: with 0.4 s frames the check passes at 1.2 s, and the
    // next wait is again at least a full second.
    timer_ = 0;
    // A crowd's thousands of riders wear no outfit as a rule: with none shown, no style has an
    // effect to play or stop.
    if (!ride || !ride->driver || MBikeStyle::EffectPlayers() == 0) return;
    BikeManager* bm = ride->driver;
    auto tick = [](MBike* b) {
      if (!b) return;
      if (auto* style = b->gameObject()->GetComponent<MBikeStyle>()) style->UpdateEquipEffect();
    };
    tick(bm->primaryBike);
    for (auto& [id, b] : bm->peers) tick(b);
  }

 private:
  float timer_ = 0;
};

void JoinRide(RideComposition& ride) {
  if (!ride.driver) return;
  EquipMan* em = EquipMan::Instance();
  if (em) ride.driver->equipCatalogue = em->CodeTable();
  // The store is looked up on every call, so the driver holds no pointer to it and a missing store
  // leaves the rider unchanged.
  ride.driver->setEquipment = [](const std::string& type, int32_t index, sync_messages::UserInfo& rider) {
    if (EquipMan* m = EquipMan::Instance()) m->SetEquipment(type, static_cast<uint32_t>(index), rider);
  };
}

void RegisterPage() {
  Resources::RegisterTemplate("Pages/EquipUI", [](engine::GameObject* parent) {
    auto* page = EquipUI::Build(parent);
    return page->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"Equip", "EquipUI"}});
}

}  // namespace

void InstallAppEquip() {
  EquipMan::Install();
  RegisterPage();
  // The outfit models carry their effect parts; the dresser plays them by the rider's flag.
  MBikeStyle::onOutfitShown = [](engine::GameObject* outfit, const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so that
    // outfit simply gets no controller.
    nlohmann::json asset = nlohmann::json::parse(text, nullptr, false);
    if (asset.is_object() && asset.contains("effects")) EquipEffectController::Build(outfit, asset["effects"]);
  };
  MBikeStyle::playOutfitEffect = [](engine::GameObject* outfit, bool play) {
    auto* fx = outfit ? outfit->GetComponent<EquipEffectController>() : nullptr;
    if (!fx) return;
    if (play) fx->PlayEffect();
    else fx->StopEffect();
  };
  static bool bootJoined = false, rideJoined = false;
  // A repeated install must not wrap its own callback again; only an emptied slot is joined anew.
  if (!bootJoined || !BootConfigApi::receivers.adopt) {
    bootJoined = true;
    auto prior = BootConfigApi::receivers.adopt;
    BootConfigApi::receivers.adopt = [prior](const api::BootConfig& cfg) {
      // The earlier receiver runs first, so joins made by others stay in the chain.
      if (prior) prior(cfg);
      if (EquipMan* em = EquipMan::Instance())
        for (const auto& [type, entries] : cfg.localEquip) em->AddLocalEquip(type, entries);
    };
  }
  if (!rideJoined || !RideComposition::onDriverInit) {
    rideJoined = true;
    auto prior = RideComposition::onDriverInit;
    RideComposition::onDriverInit = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      JoinRide(ride);
      ride.gameObject()->AddComponent<EquipEffectTicker>()->ride = &ride;
    };
  }
}

}  // namespace quorin::app
