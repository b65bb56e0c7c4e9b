// The rowing race course's banks and the race screen's own parts on the local services, as a
// rower sees them: the bank tiles streamed around the boat as it rows, the lane panel with one
// row per rower in lane order, the room's voice buttons, and the finish camera beside the boat
// over the last 50 m.
#include "app/RowRaceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/AppRide.h"
#include "local/LocalRowRace.h"
#include "local/LocalRowerRooms.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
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
#include "rowing/race/UnlimitRowingLoad.h"
#include "rowing/race/UnlimitSceneNearByUI.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/SmoothMovingCamera.h"
#include "ride/samples/RidingStatusData.h"
#include "engine/render/Camera.h"
#include "services/voice/VoiceManager.h"
#include "local/servers/AccountServer.h"
#include "local/servers/RowerRoomServer.h"
#include <map>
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
namespace {

using namespace rowrace;

class RowBanksTest : public rowrace::RowRaceTest {
 protected:
  // Enters a 1000 m race that starts `startIn` s ahead, with the room's owner rowing beside the
  // rider at `rivalSpeed` m/s; returns the race id (0 on failure).
  int EnterRaceWithRival(LocalServices& services, int startIn, float rivalSpeed, float thirdSpeed = 0) {
    std::vector<uint32_t> seated;
    if (thirdSpeed > 0) seated.push_back(kThird);
    const int eid = EnterRace(services, /*did=*/2, startIn, 1800, seated);
    if (eid == 0) return 0;
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    testing::RowRaceBoard* board = LocalRowRaceBoard();
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    board->SetRace(static_cast<uint32_t>(eid), 1000, rooms->detailInfo.start_at * 1000);
    board->SetLane(services.RiderId(), static_cast<uint32_t>(server->Track(no_, services.RiderId())));
    board->AddRower({kOwner, "Rower 2001", static_cast<uint32_t>(server->Track(no_, kOwner)), rivalSpeed, 30});
    if (thirdSpeed > 0)
      board->AddRower({kThird, "Rower 2003", static_cast<uint32_t>(server->Track(no_, kThird)), thirdSpeed, 24});
    return eid;
  }
  bool RunUntilStarted(double seconds = 40) {
    BikeManager* bm = BikeManager::manager;
    const int64_t startMs = RowerRoomManager::Instance()->detailInfo.start_at * 1000;
    return loop().RunUntil([&] { return bm->ServerNow() >= startMs && !bm->primaryBike->lockSpeed; }, seconds);
  }
  static constexpr uint32_t kOwner = 2001;
  static constexpr uint32_t kThird = 2003;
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
    if (s->loaded() && s->gameObject()->ChildCount() == 1) out.push_back(s->index);
  return out;
}

float SlotZ(const UnlimitMesh* s) { return s->gameObject()->transform().Position().z; }

// Every slot clearly within reach of the boat shows its tile, every slot clearly beyond it none.
void ExpectBanksAround(UnlimitRowingLoad* banks, float boatZ) {
  for (auto* bank : {&banks->leftList, &banks->rightList})
    for (UnlimitMesh* s : *bank) {
      const float a = std::fabs(SlotZ(s) - boatZ);
      if (a < 750) {
        EXPECT_TRUE(s->loaded()) << s->gameObject()->name() << " at " << SlotZ(s) << ", boat at " << boatZ;
      } else if (a > 850) {
        EXPECT_FALSE(s->loaded()) << s->gameObject()->name() << " at " << SlotZ(s) << ", boat at " << boatZ;
      }
    }
}

TEST_F(RowBanksTest, BankTilesLoadAroundTheBoatAndGoAsItRowsOn) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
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
  EXPECT_FALSE(banks->leftList.back()->loaded()) << "the far end of the course is not held";

  // Rowing on past 950 m: the tiles at the start are released, those ahead shown.
  ASSERT_TRUE(RunUntilStarted());
  ASSERT_TRUE(loop().RunUntil([&] { return own->gameObject()->transform().Position().z - startZ > 950; }, 400))
      << "rowed " << own->AccumulateDistance();
  loop().RunFor(2.5);
  const float z = own->gameObject()->transform().Position().z;
  ExpectBanksAround(banks, z);
  EXPECT_FALSE(left0->loaded());
  EXPECT_EQ(left0->gameObject()->ChildCount(), 0);
  EXPECT_FALSE(left1->loaded());
}

UnlimitSceneNearByUI* LanePanel(UnlimitSceneGameUI* screen) {
  return screen->dataUI->gameObject()->GetComponentInChildren<UnlimitSceneNearByUI>(true);
}

TEST_F(RowBanksTest, TheLanePanelShowsEveryRowerInLaneOrderWithRanksProgressAndTheLeadersLine) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  // A rider without a spinning ability: the power shows in the neutral colour.
  services.Accounts().EditProfile(LocalServices::kRiderAccount, [](testing::AccountServer::Profile& p) { p.spinAbility = 0; });
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
  ASSERT_NE(EnterRaceWithRival(services, 10, 6.0f, 1.0f), 0);
  auto* screen = UnlimitSceneGameUI::instance;
  ASSERT_NE(screen, nullptr);
  UnlimitSceneNearByUI* lanes = LanePanel(screen);
  ASSERT_NE(lanes, nullptr);
  ASSERT_TRUE(RunUntilStarted());
  RowMessageManager* standings = RowMessageManager::current;
  ASSERT_TRUE(loop().RunUntil([&] { return lanes->Rows().size() == 3; }, 10));
  loop().RunFor(15);

  // One row per rower in lane order, each with its live rank; the leader's line at the leader.
  const uint32_t me = services.RiderId();
  auto rows = lanes->Rows();
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(standings->msgByRoadList.size(), 3u);
  std::map<uint32_t, UnlimitNearByItem*> byId;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->nearbyMsg.id(), standings->msgByRoadList[i].id()) << "row " << i;
    byId[rows[i]->nearbyMsg.id()] = rows[i];
  }
  ASSERT_EQ(byId.size(), 3u);
  EXPECT_EQ(byId[kOwner]->rankText->text, "1st") << "the owner rows fastest";
  EXPECT_EQ(byId[me]->rankText->text, "2nd");
  EXPECT_EQ(byId[kThird]->rankText->text, "3rd");
  EXPECT_GT(byId[kOwner]->slider, byId[kThird]->slider);
  EXPECT_GT(byId[kThird]->slider, 0.15f) << "a rower at the start already shows 15 %";
  EXPECT_LT(byId[kOwner]->slider, 1.0f);
  const engine::Vector3 line = lanes->topLine->transform().Position();
  const engine::Vector3 leader = byId[kOwner]->line->transform().Position();
  EXPECT_NEAR(line.x, leader.x, 0.01f);

  // The rider's own row in the rider's colours, the others plain.
  EXPECT_EQ(byId[me]->row->sprite, byId[me]->sps[1]);
  EXPECT_EQ(byId[me]->rankText->color, byId[me]->selfColor);
  EXPECT_EQ(byId[kThird]->row->sprite, byId[kThird]->sps[0]);
  EXPECT_FLOAT_EQ(byId[kThird]->rankText->color.a, 0.6f);
  // The scroll went to the rider's row a second after the first refresh.
  size_t mine = 0;
  while (mine < rows.size() && rows[mine] != byId[me]) ++mine;
  EXPECT_FLOAT_EQ(lanes->horizontalPosition, mine + 1 == rows.size() ? 1.0f : static_cast<float>(mine) / 3.0f);

  // The data panel: the rider rows at 300 W, shown in the neutral colour without an ability.
  UnlimitSceneDataUI* data = screen->dataUI;
  EXPECT_NE(data->powerText->text, "--");
  EXPECT_EQ(data->powerText->color, RidingStatusData::GetFTPColor(0, ConnectMode::Rower));
  EXPECT_NE(data->powerText->color, RidingStatusData::GetFTPColor(2.0f, ConnectMode::Rower));
  EXPECT_EQ(data->showNearByNumText->text, "3 rowers");
  EXPECT_FALSE(data->showNearByButton->interactable()) << "three rowers fit the narrow panel";
  EXPECT_EQ(lanes, data->nearByUI);
}

TEST_F(RowBanksTest, TheRoomsVoiceOpensInTheRaceAndTheFinishCameraTakesTheLast50m) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
  ASSERT_NE(EnterRaceWithRival(services, 10, 4.0f), 0);
  auto* screen = UnlimitSceneGameUI::instance;
  ASSERT_NE(screen, nullptr);
  BikeManager* bm = BikeManager::manager;
  MBike* own = bm->primaryBike;

  // The voice: joined, both buttons on after 2 s, the rider's last choice (microphone open).
  ASSERT_TRUE(loop().RunUntil([&] { return screen->joinGVoice && screen->micBtn->interactable(); }, 10));
  EXPECT_TRUE(screen->speakerBtn->interactable());
  auto* voice = VoiceManager::instance;
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(voice->MicOpen());
  EXPECT_TRUE(screen->micOpenGO->activeSelf());
  EXPECT_FALSE(screen->micCloseGO->activeSelf());
  ASSERT_TRUE(screen->micBtn->Press());
  EXPECT_FALSE(voice->MicOpen());
  EXPECT_TRUE(screen->micCloseGO->activeSelf());
  EXPECT_FALSE(RowerRoomManager::Instance()->micOpen) << "kept for a re-entered race";
  ASSERT_TRUE(loop().RunUntil([&] {
    for (const auto& r : services.Logs().Requests())
      if (r.path.find("micBtnClose") != std::string::npos) return true;
    return false;
  }, 10));

  // The camera button goes through to the ride menu's: the next view.
  ASSERT_TRUE(RunUntilStarted());
  CameraSwitch* views = bm->cameraGroup->cameraSwitch;
  const int view = views->curCamera;
  ASSERT_TRUE(screen->cameraButton->Press());
  loop().RunFrames(3);
  EXPECT_NE(views->curCamera, view);
  EXPECT_EQ(screen->cameraText->text, std::to_string(views->curCamera + 1));

  // The last 50 m: the main camera off its rig beside the boat, view 0, the button off, the
  // notice shown, the view widening towards the line.
  RowMessageManager* standings = RowMessageManager::current;
  auto left = [&] { return 1000 - standings->GetFocusTotalDistance(own->bikeID); };
  ASSERT_TRUE(loop().RunUntil([&] { return left() < 40; }, 400)) << "rowed " << own->AccumulateDistance();
  loop().RunFrames(2);
  SmoothMovingCamera* rig = bm->cameraGroup->iCrig;
  engine::render::Camera* cam = bm->cameraGroup->iCSwitch->cameraMain;
  EXPECT_FALSE(rig->enabled());
  EXPECT_EQ(views->curCamera, 0);
  EXPECT_FALSE(screen->cameraButton->interactable());
  EXPECT_EQ(screen->cameraText->color, screen->tempColor);
  EXPECT_TRUE(screen->scrollAlert->activeSelf());
  const engine::Vector3 boat = own->gameObject()->transform().Position();
  const engine::Vector3 at = cam->gameObject()->transform().Position();
  EXPECT_NEAR(at.x, boat.x + 10, 0.5f);
  EXPECT_NEAR(at.y, boat.y + 2, 0.5f);
  EXPECT_NEAR(at.z, boat.z, 2.0f);
  const float widened = cam->fieldOfView - screen->oldFov;
  EXPECT_GT(widened, 0.0f);
  EXPECT_LT(widened, 5.0f);
  ASSERT_TRUE(loop().RunUntil([&] { return left() <= 0; }, 60));
  loop().RunFrames(2);
  EXPECT_FLOAT_EQ(cam->fieldOfView, screen->oldFov + 5) << "widened by 5 degrees at the line";
  EXPECT_FALSE(screen->scrollAlert->activeSelf());
  EXPECT_FALSE(rig->enabled()) << "stays on the finish after the line";
}

TEST_F(RowBanksTest, AVoiceJoinRefusedTwiceLeavesTheVoiceButtonsOff) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
  I18N::manager->current_dict->update(nlohmann::json{{"Reconnect?", "Reconnect?"}});
  // The room's voice goes away before the race: a fresh engine finds no voice server.
  auto* voice = VoiceManager::instance;
  ASSERT_NE(voice, nullptr);
  testing::RowerRoomServer* server = LocalRowerRoomServer();
  server->options().voiceNode = "127.0.0.1:1";
  voice->sVoiceEngine.reset();
  voice->gvoice_node = "127.0.0.1:1";
  ASSERT_NE(EnterRaceWithRival(services, 15, 4.0f), 0);
  auto* screen = UnlimitSceneGameUI::instance;
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return InScene(SceneFlow::kRowerRoomScene) && Alert()->IsShown(); }, 10));
  engine::Log::StartCapture();
  ASSERT_TRUE(Answer("Reconnect?", true, 10));  // "OK": the race screen joins again, refused again
  loop().RunFor(3);
  EXPECT_TRUE(engine::Log::CapturedContains("[GVoice] cannot join")) << "the race screen tried once more";
  engine::Log::StopCapture();
  EXPECT_FALSE(screen->joinGVoice);
  EXPECT_FALSE(screen->micBtn->interactable());
  EXPECT_FALSE(screen->speakerBtn->interactable());
  EXPECT_FALSE(voice->MicOpen());
  EXPECT_TRUE(screen->micCloseGO->activeSelf());
}

}  // namespace
}  // namespace quorin::app
