// The rowing race course's banks and the race screen's own parts on the local services, as a
// rower sees them: the bank tiles streamed around the boat as it rows, the lane panel with one
// row per rower in lane order, the room's voice buttons, and the finish camera beside the boat
// over the last 50 m.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/AppRide.h"
#include "app/LocalRowRace.h"
#include "app/LocalRowerRooms.h"
#include "app/LocalServices.h"
#include "app/RideScript.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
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
#include "rowing/race/UnlimitRowingLoad.h"
#include "engine/ui/RectTransform.h"
#include "rowing/race/UnlimitSceneResultUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/rooms/RowerRoomUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/services/QuickJumpManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

constexpr const char* kSimRower = "5A:00:00:00:00:04";
constexpr int64_t kEpoch = 1767225600000;

std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{kEpoch};
  return ms;
}
int64_t Clock() { return ClockMs().load(); }

class RowingClock : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { ClockMs().store(kEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

class RowBanksTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }

  void TearDown() override {
    RideClock::Set(nullptr);
    NetworkController::localClock = nullptr;
    RowerRoomManager::localSeconds = nullptr;
    if (services_) services_->Realtime().SetClock(nullptr);
    if (auto* rooms = LocalRowerRoomServer()) rooms->SetClock(nullptr);
    testing::DataDirTest::TearDown();
  }

  // Signs in, picks the rowing machine and connects the simulated rower.
  void SignInAsRower(LocalServices& services, float power, float strokeRate) {
    services_ = &services;
    RideScriptOptions opt;
    std::string error;
    ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
    opt.simDevices = [power, strokeRate](engine::sim::SimBluetoothScript& s) {
      s.rider.steps = {{1e9, power, 0, 0, 130, strokeRate}};
    };
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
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
    auto* home = HomepageUI::instance;
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->sportTypeBtn->Click());
    ASSERT_TRUE(home->selectRowerBtn->Click());
    ASSERT_TRUE(loop().RunUntil([] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower; }, 10));
    BLEBridge* hub = BLEBridge::manager;
    hub->StartScan(ToInt(BLEType::Rower));
    loop().RunFor(1.5);
    bool found = false;
    for (auto& info : hub->ListSearchable(ToInt(BLEType::Rower)))
      if (info.uuid == kSimRower) {
        hub->Connect(BLEType::Rower, info);
        found = true;
      }
    hub->StopScan();
    ASSERT_TRUE(found);
    ASSERT_TRUE(loop().RunUntil([] { return engine::sim::SimBluetooth::Instance()->IsConnected(kSimRower); }, 5));
    loop().RunFor(1.0);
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
  // `startIn` s ahead, open `duration` s; returns the race id (0 on failure).
  int EnterRace(LocalServices& services, int did, int startIn, int duration) {
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    server->options().startInSeconds = startIn;
    server->options().duration = duration;
    const int no = server->CreateRoom(2001, "Short row", "", 1, 1, 4, did);
    no_ = no;
    GameController::manager->Get<QuickJumpManager>()->Jump(11, 0, std::to_string(no), 0, 0);
    if (!Answer("Join this room?", true)) return 0;
    const uint32_t me = services.RiderId();
    if (!loop().RunUntil([&] { return server->MemberType(no, me) == 2 && rooms->participantInfoDic.size() == 2; }, 20))
      return 0;
    const int eid = server->Start(no);
    if (!loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                     BikeManager::manager->finishInit && BikeManager::manager->primaryBike; }, 60))
      return 0;
    return eid;
  }

  // Enters a 1000 m race that starts `startIn` s ahead, with the room's owner rowing beside the
  // rider at `rivalSpeed` m/s; returns the race id (0 on failure).
  int EnterRaceWithRival(LocalServices& services, int startIn, float rivalSpeed) {
    const int eid = EnterRace(services, /*did=*/2, startIn, 1800);
    if (eid == 0) return 0;
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    testing::RowRaceBoard* board = LocalRowRaceBoard();
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    board->SetRace(static_cast<uint32_t>(eid), 1000, rooms->detailInfo.start_at * 1000);
    board->SetLane(services.RiderId(), static_cast<uint32_t>(server->Track(no_, services.RiderId())));
    board->AddRower({kOwner, "Rower 2001", static_cast<uint32_t>(server->Track(no_, kOwner)), rivalSpeed, 30});
    return eid;
  }
  bool RunUntilStarted(double seconds = 40) {
    BikeManager* bm = BikeManager::manager;
    const int64_t startMs = RowerRoomManager::Instance()->detailInfo.start_at * 1000;
    return loop().RunUntil([&] { return bm->ServerNow() >= startMs && !bm->primaryBike->lockSpeed; }, seconds);
  }
  static constexpr uint32_t kOwner = 2001;
  int no_ = 0;
  LocalServices* services_ = nullptr;
  std::shared_ptr<engine::GameObject> clock_;
};

UnlimitRowingLoad* Banks() {
  auto* ride = RideComposition::current;
  engine::GameObject* course = ride ? ride->gameObject()->Find("UnlimitRowerScene") : nullptr;
  return course ? course->GetComponent<UnlimitRowingLoad>() : nullptr;
}

// The slots of a bank whose tiles are shown (with the tile asset's object in place).
std::vector<int> Shown(const std::vector<UnlimitMesh*>& bank) {
  std::vector<int> out;
  for (UnlimitMesh* s : bank)
    if (s->loaded && s->gameObject()->ChildCount() == 1) out.push_back(s->index);
  return out;
}

float SlotZ(const UnlimitMesh* s) { return s->gameObject()->transform().Position().z; }

// Every slot clearly within reach of the boat shows its tile, every slot clearly beyond it none.
void ExpectBanksAround(UnlimitRowingLoad* banks, float boatZ) {
  for (auto* bank : {&banks->leftList, &banks->rightList})
    for (UnlimitMesh* s : *bank) {
      const float a = std::fabs(SlotZ(s) - boatZ);
      if (a < 750) {
        EXPECT_TRUE(s->loaded) << s->gameObject()->name() << " at " << SlotZ(s) << ", boat at " << boatZ;
      } else if (a > 850) {
        EXPECT_FALSE(s->loaded) << s->gameObject()->name() << " at " << SlotZ(s) << ", boat at " << boatZ;
      }
    }
}

TEST_F(RowBanksTest, BankTilesLoadAroundTheBoatAndGoAsItRowsOn) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
  ASSERT_NE(EnterRaceWithRival(services, 20, 6.0f), 0);
  UnlimitRowingLoad* banks = Banks();
  ASSERT_NE(banks, nullptr);
  MBike* own = BikeManager::manager->primaryBike;
  ASSERT_TRUE(loop().RunUntil([&] { return banks->target() == own->gameObject() && !Shown(banks->leftList).empty(); }, 10));
  loop().RunFor(2.5);

  // At the start: the tiles near the start on both banks, named from the race detail
  // (left_side 1, 2; right_side 3; the room's map takes the G folder), on the banks' sides.
  const float startZ = own->gameObject()->transform().Position().z;
  ExpectBanksAround(banks, startZ);
  UnlimitMesh* left0 = banks->leftList[0];
  UnlimitMesh* left1 = banks->leftList[1];
  EXPECT_EQ(left0->meshName, std::string(UnlimitRowingLoad::kFolderG) + "01");
  EXPECT_EQ(left1->meshName, std::string(UnlimitRowingLoad::kFolderG) + "02");
  EXPECT_EQ(banks->rightList[1]->meshName, std::string(UnlimitRowingLoad::kFolderG) + "03");
  EXPECT_EQ(left0->gameObject()->Child(0)->name(), left0->gameObject()->name() + "(Clone)");
  const float boatX = own->gameObject()->transform().Position().x;
  EXPECT_LT(left0->gameObject()->transform().Position().x, boatX);
  EXPECT_GT(banks->rightList[0]->gameObject()->transform().Position().x, boatX);
  EXPECT_FALSE(banks->leftList.back()->loaded) << "the far end of the course is not held";

  // Rowing on past 950 m: the tiles at the start are released, those ahead shown.
  ASSERT_TRUE(RunUntilStarted());
  ASSERT_TRUE(loop().RunUntil([&] { return own->gameObject()->transform().Position().z - startZ > 950; }, 400))
      << "rowed " << own->AccumulateDistance();
  loop().RunFor(2.5);
  const float z = own->gameObject()->transform().Position().z;
  ExpectBanksAround(banks, z);
  EXPECT_FALSE(left0->loaded);
  EXPECT_EQ(left0->gameObject()->ChildCount(), 0);
  EXPECT_FALSE(left1->loaded);
}

}  // namespace
}  // namespace quorin::app
