// The set-up of the app's rower-room race tests: a rider signed in on the local services with
// the simulated rower, the servers on one virtual clock, dialogs answered by text, and a room of
// a scripted owner joined by its link and entered.
//
//   class MyRaceTest : public RowRaceTest {};
//   ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
//   const int eid = EnterRace(services, /*did=*/1, /*startIn=*/5, /*duration=*/600);
//
// Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>
#include <filesystem>
#include <sstream>

#include "app/SimRowerKit.h"
#include "app/AppRide.h"
#include "local/LocalRowRace.h"
#include "local/LocalRowerRooms.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/ui/Button.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "foundation/WarningAlert.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "rowing/race/ParvoRankAlert.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitRowerScene.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "engine/ui/RectTransform.h"
#include "rowing/race/UnlimitSceneResultUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/rooms/RowerRoomUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "services/QuickJumpManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace rowrace {

constexpr const char* kSimRower = "5A:00:00:00:00:04";
constexpr int64_t kEpoch = 1767225600000;

inline std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{kEpoch};
  return ms;
}
inline int64_t Clock() { return ClockMs().load(); }

class RowingClock : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { ClockMs().store(kEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

class RowRaceTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }

  // The services live in the test's body and are gone by now; their real-time server's clock
  // went with them, so only the process-wide hooks are reset here.
  void TearDown() override {
    RideClock::Set(nullptr);
    NetworkController::localClock = nullptr;
    RowerRoomManager::localSeconds = nullptr;
    if (auto* rooms = LocalRowerRoomServer()) rooms->SetClock(nullptr);
    testing::DataDirTest::TearDown();
  }

  // Signs in, picks the rowing machine and connects the simulated rower.
  void SignInAsRower(LocalServices& services, float power, float strokeRate) {
    RideScriptOptions opt;
    std::string error;
    ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
    opt.simDevices = [power, strokeRate](engine::sim::SimBluetoothScript& s) {
      s.rider.steps = {{1e9, power, 0, 0, 130, strokeRate}};
    };
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);  // the room's voice
    RideClock::Set(&Clock);
    NetworkController::localClock = &Clock;
    services.Realtime().SetClock(&Clock);
    RowerRoomManager::localSeconds = [] { return Clock() / 1000; };
    if (auto* rooms = LocalRowerRoomServer()) rooms->SetClock(&Clock);
    if (!I18N::manager->current_dict) I18N::manager->current_dict = nlohmann::json::object();
    I18N::manager->current_dict->update(nlohmann::json{{"RowerRoomJoinRoomTip1", "Join this room?"}});
    clock_ = engine::GameObject::Create("RowingClock");
    clock_->DontDestroyOnLoad();
    clock_->AddComponent<RowingClock>();
    RowingClock::Tick();
    ASSERT_NO_FATAL_FAILURE(simrower::PickAndConnect(kSimRower));
  }

  static bool InScene(int index) {
    return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
  }
  static InfoConfirmAlert* Alert() { return GameController::manager->infoConfirmAlert; }
  bool Answer(const std::string& text, bool yes, double seconds = 5) {
    if (!loop().RunUntil([&] { return Alert()->IsShown() && Alert()->contentText->text == text; }, seconds)) {
      ADD_FAILURE() << "dialog shown: " << Alert()->IsShown() << " \"" << Alert()->contentText->text << "\"";
      return false;
    }
    return yes ? Alert()->confirmBtn->Press() : Alert()->cancelBtn->Press();
  }

  // Joins a scripted owner's room of `did` by its link and enters the race the owner starts
  // `startIn` s ahead, open `duration` s, with the riders `seated` seated beside the owner;
  // returns the race id (0 on failure). The room's number is kept in `no_`.
  int EnterRace(LocalServices& services, int did, int startIn, int duration, std::vector<uint32_t> seated = {}) {
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    server->options().startInSeconds = startIn;
    server->options().duration = duration;
    const int no = server->CreateRoom(2001, "Short row", "", 1, 1, 4, did);
    no_ = no;
    for (uint32_t uid : seated) server->AddMember(no, uid, true);
    GameController::manager->Get<QuickJumpManager>()->Jump(11, 0, std::to_string(no), 0, 0);
    if (!Answer("Join this room?", true)) return 0;
    const uint32_t me = services.RiderId();
    if (!loop().RunUntil([&] { return server->MemberType(no, me) == 2 && rooms->participantInfoDic.size() == 2 + seated.size(); }, 20))
      return 0;
    const int eid = server->Start(no);
    if (!loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                     BikeManager::manager->finishInit && BikeManager::manager->primaryBike; }, 60))
      return 0;
    return eid;
  }

  int no_ = 0;
  std::shared_ptr<engine::GameObject> clock_;
};

}  // namespace rowrace
}  // namespace quorin::app
