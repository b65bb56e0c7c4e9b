// A rower-room race after a crash, as a rower would meet it: the app is killed mid-race and,
// started again, offers the race back; going back in enters the race again asking for recovery,
// with the room written back and the participant's heartbeat beating again.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "app/SimRowerKit.h"
#include "app/AppRide.h"
#include "local/LocalRowerRooms.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "net/api/RoomApi.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

constexpr const char* kSimRower = "5A:00:00:00:00:04";
constexpr int64_t kEpoch = 1767225600000;

std::atomic<int64_t>& BaseMs() {
  static std::atomic<int64_t> ms{kEpoch};
  return ms;
}
std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{kEpoch};
  return ms;
}
int64_t Clock() { return ClockMs().load(); }

// The ride clock on the main loop's time; a second run of the app goes on from the first's.
class RowingClock : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { ClockMs().store(BaseMs().load() + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

class RowingRestoreTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }

  // The services live in the test's body and are gone by now; their real-time server's clock
  // went with them, so only the process-wide hooks are reset here.
  void TearDown() override {
    RideClock::Set(nullptr);
    NetworkController::localClock = nullptr;
    RowerRoomManager::localSeconds = nullptr;
    QuorinSTManager::restoreLastUnfinish = false;
    if (auto* rooms = LocalRowerRoomServer()) rooms->SetClock(nullptr);
    testing::DataDirTest::TearDown();
  }

  // Starts the rider's services, signs in with the devices connected and the simulated rower
  // picked, on the test's clock. After a crash the home page asks first whether to go back into
  // the ride, and its question takes every tap until it is answered: the rower is picked after.
  void SignInAsRower(SignedInRider& rider, bool pick = true) {
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    RideScriptOptions opt = rider.Script("signin; connect");
    opt.simDevices = [](engine::sim::SimBluetoothScript& s) { s.rider.steps = {{1e9, 320, 0, 0, 130, 28}}; };
    ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
    RideClock::Set(&Clock);
    NetworkController::localClock = &Clock;
    rider.services.Realtime().SetClock(&Clock);
    RowerRoomManager::localSeconds = [] { return Clock() / 1000; };
    if (auto* rooms = LocalRowerRoomServer()) rooms->SetClock(&Clock);
    clock_ = engine::GameObject::Create("RowingClock");
    clock_->DontDestroyOnLoad();
    clock_->AddComponent<RowingClock>();
    RowingClock::Tick();
    if (pick) {
      ASSERT_NO_FATAL_FAILURE(simrower::PickAndConnect(kSimRower));
    }
  }
  // Ends the app as a crash would: the record and its manifest stay, the clock goes on.
  void Kill() {
    BaseMs().store(Clock() + 60000);
    clock_.reset();
    engine::MainLoop::Reset();
  }
  // Answers the home page's offer to go back into the unfinished ride.
  void Resume() {
    auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 10)) << "no resume question on the home page";
    ASSERT_TRUE(alert->confirmBtn->Press());
  }
  static bool InScene(int index) {
    return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
  }

  std::shared_ptr<engine::GameObject> clock_;
};

TEST_F(RowingRestoreTest, ARowerRoomRaceKilledMidWayComesBackWithItsRoomAndHeartbeat) {
  int no = 0, eid = 0;
  {
    SignedInRider rider;
    ASSERT_NO_FATAL_FAILURE(SignInAsRower(rider));
    LocalServices& services = rider.services;
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    ASSERT_TRUE(server && rooms);
    no = server->CreateRoom(2001, "Dawn race", "", 1, 1);
    server->AddMember(no, 2002, true);
    RoomCheckState s;
    s.no = no;
    rooms->RequestJoinRoom(RoomJoinType::Hall, no, "", s);
    ASSERT_TRUE(loop().RunUntil([&] { return rooms->roomState == RowerRoomRoomState::WaitingStart; }, 10));
    eid = server->Start(no);
    ASSERT_TRUE(loop().RunUntil([&] { return rooms->roomState == RowerRoomRoomState::Gaming; }, 20));
    ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                            BikeManager::manager->finishInit; }, 60));
    // The race's record starts with the race (the rowing race control's step, started here).
    BikeManager::manager->StartFitRecord();
    loop().RunFor(20);
    ASSERT_GE(server->Heartbeats(no, services.RiderId()), 1);
    Kill();
  }
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(rider, false));
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(Resume());
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                          BikeManager::manager->finishInit; }, 60));
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_FALSE(entries.empty());
  auto entry = nlohmann::json::parse(entries.back().body, nullptr, false);
  EXPECT_EQ(entry["type"], 15);
  EXPECT_EQ(entry["cid"], eid);
  EXPECT_EQ(entry["recover"], 1);
  EXPECT_EQ(rooms->roomID, no);
  EXPECT_TRUE(rooms->isKeepRowerRoom);
  EXPECT_TRUE(rooms->detailInfo.reConnect);
  EXPECT_EQ(rooms->Eid(), eid);
  EXPECT_EQ(RoomApi::rowerRoomManager.detailInfo.eid, eid);  // the race result's upload names this race
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt(RowerRoomManager::kRoomIdKey), no);
  // The restored race beats for its participant: at once and every 30 s.
  EXPECT_TRUE(rooms->HeartBeatRunning());
  auto beats = [&] {
    size_t n = 0;
    for (const auto& r : services.Http().Requests())
      if (r.path == "/api/v2/match/row/room/" + std::to_string(no) + "/heartbeat") ++n;
    return n;
  };
  ASSERT_TRUE(loop().RunUntil([&] { return beats() >= 1; }, 5));
  const size_t first = beats();
  const double t0 = loop().Time();
  ASSERT_TRUE(loop().RunUntil([&] { return beats() == first + 1; }, 40));
  EXPECT_GE(loop().Time() - t0, 25);
}

}  // namespace
}  // namespace quorin::app
