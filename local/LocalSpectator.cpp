/*
 * Runs a live race of made-up riders on the local servers and moves it on from the game's frame
 * loop. The constructor turns its arguments into the race's plan; StartTicking then puts a
 * component on an object that outlives scene loads, and its Update passes new seconds to the race.
 * The time of the last tick is shared with that component, so a restarted ticker carries on from
 * it.
 */
#include "local/LocalSpectator.h"

#include "local/LocalServices.h"
#include "engine/GameObject.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"

namespace quorin::app {

namespace {
// Sends each new second of the race; lives across scene loads.
class RaceTicker : public engine::Component {
 public:
  testing::LiveRaceServer* race = nullptr;
  std::function<int64_t()> clock;
  std::shared_ptr<int64_t> last;
  bool onlyWhileRiding = true;
  void Update() override {
    if (!race || !clock) return;
    if (onlyWhileRiding && !(BikeManager::manager && BikeManager::manager->finishInit)) return;
    const int64_t now = clock();
    // Compares whole seconds: after a tick at 5000, a frame at 5400 sends nothing and one at 6010
    // ticks 6000. A jump to 9300 gives a single tick at 9000.
    if (now / 1000 <= *last / 1000) return;
    *last = now / 1000 * 1000;
    race->Tick(*last);
  }
};
}  // namespace

LocalSpectator::LocalSpectator(LocalServices& services, int count, std::function<int64_t()> clock, int64_t secondsRun,
                               std::vector<std::string> names, int packSize, float spacing)
    : clock_(std::move(clock)) {
  testing::LiveRaceServer::Plan plan;
  plan.names = std::move(names);
  plan.count = count;
  plan.packSize = packSize;
  plan.spacing = spacing;
  plan.firstId = 2001;
  // Dates the start back: at clock 100000 with 30 seconds run, it is 70000.
  plan.originMs = clock_() - secondsRun * 1000;
  testing::AccountServer* accounts = &services.Accounts();
  // Every account on the machine may watch.
  plan.tokenValid = [accounts](const std::string& token) { return accounts->UidOfToken(token) != 0; };
  race_ = std::make_unique<testing::LiveRaceServer>(services.Http(), services.Realtime(), &services.Board(), plan);
}

LocalSpectator::~LocalSpectator() { StopTicking(); }

void LocalSpectator::KnowRiders() {
  auto* gc = GameController::manager;
  if (!gc) return;
  for (const auto& r : race_->Riders()) {
    sync_messages::UserInfo u;
    u.id = r.id;
    u.nickname = r.name;
    u.weight = r.weight;
    u.FTP = 250;
    u.MHR = 190;
    gc->UpdateUser(u);
  }
}

void LocalSpectator::StartTicking(bool onlyWhileRiding) {
  StopTicking();
  auto go = engine::GameObject::Create("LocalRaceTicker");
  go->DontDestroyOnLoad();
  auto* t = go->AddComponent<RaceTicker>();
  // A plain pointer: this object keeps ownership, which is why its destructor stops the ticker.
  t->race = race_.get();
  t->clock = clock_;
  t->last = lastTick_;
  t->onlyWhileRiding = onlyWhileRiding;
  ticker_ = go;
}

void LocalSpectator::StopTicking() {
  if (auto go = std::static_pointer_cast<engine::GameObject>(ticker_.lock())) engine::GameObject::Destroy(go.get());
  ticker_.reset();
}

int64_t LocalSpectator::LastTickMs() const { return *lastTick_; }

}  // namespace quorin::app
