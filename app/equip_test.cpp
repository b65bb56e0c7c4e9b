// Equipment as a rider meets it on the local services: the aero bicycle put on from the
// equipment page makes a free ride at the same power faster by what its mass and drag give,
// another rider hears the code and dresses its model of the rider in that bicycle, a rider in an
// outfit with the effect flag plays its effect, and a photo of the showroom lands in the
// gallery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "local/LocalEquip.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "engine/MainLoop.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/plugins/sim/SimPageProtocol.h"
#include "devices/pages/DeviceUI.h"
#include "devices/pages/VornaPowerDataUI.h"
#include "ride/hud/scene/BikeEffectBreathing.h"
#include "engine/storage/Paths.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "rewards/equip/EquipEffects.h"
#include "rewards/levels/RiderLevels.h"
#include "rewards/equip/EquipMan.h"
#include "rewards/equip/EquipUI.h"
#include "rewards/equip/TakePhotosUI.h"
#include "net/http/RequestUrl.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "foundation/InfoConfirmAlert.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "services/PermissionUtils.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using F = LocalEquipFixture;
using quorinnet::Message;
constexpr uint32_t kOutfitRider = 2101;

class EquipAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
  }
  void TearDown() override {
    if (tap >= 0) services.Realtime().RemoveTap(tap);
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  RideResult Ride(RideScriptOptions opt) {
    std::string error;
    EXPECT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 2; finish", &opt.actions, &error)) << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    return r;
  }
  // The distance the ridden grades give at 200 W with the ride's bike values over the seconds
  // after the start-up: speed stepped 50 times a second by power = speed x (rolling + grade +
  // air) + mass x acceleration, from standing.
  static double Predicted(const RideResult& r) {
    const double m = r.riderMass + r.bikeMass;
    double v = 0.1, d = 0;
    for (size_t s = 0; s < r.slopes.size(); ++s) {
      const double slope = std::clamp<double>(r.slopes[s], -5, 10);
      for (int k = 0; k < 50; ++k) {
        double acc = (200 / v - r.additionResist * (m * 0.004 * 9.81 + m * slope * 9.81 / 100 +
                                                    0.5 * r.airDensity * r.dragArea * 0.88 * v * v)) / m;
        if (v <= 1) acc = std::min(acc, 2.0);
        v = std::max(0.1, v + acc * 0.02);
        if (s >= kSteadyFrom) d += v * 0.02;
      }
    }
    return d;
  }
  // The distance ridden over the same seconds.
  static double Ridden(const RideResult& r) {
    if (r.distances.size() <= kSteadyFrom) return 0;
    return r.distances.back() - r.distances[kSteadyFrom - 1];
  }
  // Puts an owned item on from the equipment page as the rider does (its kind's list, its row,
  // the equip button), then goes back home.
  bool Wear(api::EquipType kind, const std::string& eid) {
    if (!UIManager::instance) return false;
    UIManager::instance->ShowPage(UIPageType::Equip);
    EquipUI* page = EquipUI::instance;
    if (!page || !loop().RunUntilFrozen([&] { return page->btns->equipCountText[0]->text == "2"; }, 10)) return false;
    if (!page->btns->equipTypeBtns[static_cast<int>(kind)]->Click()) return false;
    EquipList* list = page->detail->list;
    EquipSelectItem* row = nullptr;
    for (auto* r : list->rows)
      if (r->info.eid == eid) row = r;
    if (!row) return false;
    row->Tap();
    if (!list->equipBtn->Click() || !loop().RunUntilFrozen([&] { return list->equipText->text == "Equipped"; }, 10))
      return false;
    if (!page->backBtn->Click()) return false;
    bool closed = loop().RunUntilFrozen([&] { return !UIManager::instance->GetPage(UIPageType::Equip) ||
                                                     !UIManager::instance->GetPage(UIPageType::Equip)->activeSelf(); }, 10);
    loop().RunFor(1);
    return closed;
  }
  RideResult RideScripted(const std::string& script, RideScriptOptions opt) {
    std::string error;
    EXPECT_TRUE(RideScript::Parse(script, &opt.actions, &error)) << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    return r;
  }
  static MBikeStyle* OwnStyle() {
    BikeManager* bm = BikeManager::manager;
    return bm && bm->primaryBike ? bm->primaryBike->gameObject()->GetComponent<MBikeStyle>() : nullptr;
  }
  static constexpr size_t kSteadyFrom = 40;
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  LocalServices services;
  int tap = -1;
};

// The outfit rider's state: on the fixture world's first road, in the outfit with its effect.
proto::MsgRidingState OutfitState(int64_t t, float distance) {
  proto::MsgRidingState s;
  proto::Clear(s);
  s.set_id(kOutfitRider);
  s.set_power(180);
  proto::SetSpeed(s, 8);
  proto::SetDistance(s, distance);
  s.set_totaldistance(static_cast<uint32_t>(distance));
  proto::SetServerTime(s, t);
  proto::SetRoadInfo(s, 1, 1, 2, 1);
  s.set_equit(1 | F::kDressIndex << 1 | 0x800);
  return s;
}

TEST_F(EquipAppTest, NoEquipmentRidesOnTheDefaultFactors) {
  RideResult r = Ride({});
  ASSERT_TRUE(r.ok);
  auto* gc = GameController::manager;
  ASSERT_NE(gc, nullptr);
  EXPECT_TRUE(gc->userInfo.equipmentDict.empty());
  EXPECT_FLOAT_EQ(r.bikeMass, 20);
  EXPECT_FLOAT_EQ(r.additionResist, 1);
  EXPECT_NEAR(Ridden(r) / Predicted(r), 1, 0.02);
}

TEST_F(EquipAppTest, TheAeroBikeFromThePageRidesFasterTravelsToPeersAndAPhotoIsSaved) {
  // What the scripted peer of the real-time server hears: the rider's equipment code.
  std::mutex mu;
  std::vector<uint64_t> codes;
  tap = services.Realtime().AddTap([&](int peer, int32_t msgno, const std::vector<uint8_t>& payload) {
    if (peer == 0 || msgno != Message::MSG_RIDING_INFO_SYNC) return;
    proto::MsgRidingState s;
    if (!s.ParseFromArray(payload.data(), static_cast<int>(payload.size())) || !s.has_equit()) return;
    std::lock_guard lock(mu);
    codes.push_back(s.equit());
  });

  RideScriptOptions opt;
  std::string galleryFile;
  int applies = 0;
  opt.afterAction = [&](size_t index) {
    if (index != 0) return true;  // after sign-in, at home
    auto* gc = GameController::manager;
    if (!gc || !UIManager::instance) return false;
    // The outfit rider is one of the room's riders.
    sync_messages::UserInfo other;
    other.id = kOutfitRider;
    other.nickname = "Outfit rider";
    other.weight = 70;
    gc->UpdateUser(other);

    // The career page's gears button opens the equipment page.
    UIManager::instance->ShowPage(UIPageType::Career);
    auto* careerGo = UIManager::instance->GetPage(UIPageType::Career);
    auto* career = careerGo ? careerGo->GetComponentInChildren<CareerUI>(true) : nullptr;
    EXPECT_NE(career, nullptr);
    if (!career) return false;
    EXPECT_TRUE(career->gearsBtn->Click());
    EquipUI* page = EquipUI::instance;
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    // The catalogue's owned counts on the index: two bicycles, one of each other kind.
    EXPECT_TRUE(loop().RunUntilFrozen([&] { return page->btns->equipCountText[0]->text == "2"; }, 10));
    EXPECT_EQ(page->btns->equipCountText[4]->text, "1");
    EXPECT_TRUE(page->btns->equipTypeBtns[0]->Click());
    EquipList* list = page->detail->list;
    EquipSelectItem* aero = nullptr;
    for (auto* row : list->rows)
      if (row->info.eid == F::kAeroBike) aero = row;
    EXPECT_NE(aero, nullptr);
    if (!aero) return false;
    // Each row shows its item's icon from the item's asset.
    EXPECT_TRUE(loop().RunUntilFrozen([&] { return aero->iconImage->gameObject()->activeSelf(); }, 10));
    EXPECT_EQ(aero->iconImage->sprite, "EquipIcons/" + aero->info.rid);
    aero->Tap();
    EXPECT_EQ(list->data->weightText->text, "46.7");  // 7 kg
    // A value's question button explains it alone for 3 s.
    EXPECT_TRUE(list->data->popupBtns[2]->Click());
    EXPECT_TRUE(list->data->popups[2]->activeSelf());
    EXPECT_TRUE(list->data->popupBtns[0]->Click());
    EXPECT_TRUE(list->data->popups[0]->activeSelf());
    EXPECT_FALSE(list->data->popups[2]->activeSelf());
    loop().RunFor(3.1);
    EXPECT_FALSE(list->data->popups[0]->activeSelf());
    EXPECT_EQ(list->equipText->text, "Equip");
    EXPECT_TRUE(list->equipBtn->Click());
    EXPECT_TRUE(loop().RunUntilFrozen([&] { return list->equipText->text == "Equipped"; }, 10));
    for (const auto& req : services.Http().RequestsTo(std::string(RequestUrl::applyEquipUrl)))
      if (req.method == "POST") {
        ++applies;
        EXPECT_EQ(json::parse(req.body), json::parse(R"({"type":"bicycle","eid":"E20001","visible":false})"));
      }
    EXPECT_EQ(gc->userInfo.equipmentDict["bicycle"].eid, F::kAeroBike);

    // A photo of the dressed rider: the view's buttons are hidden while it is taken.
    EXPECT_TRUE(page->detail->photoBtn->Click());
    TakePhotosUI* photos = page->photos;
    EXPECT_TRUE(photos->gameObject()->activeInHierarchy());
    EXPECT_TRUE(photos->photoBtn->Click());
    EXPECT_FALSE(photos->photoBtn->gameObject()->activeSelf());
    // The gallery asks first; the rider allows it.
    auto* alert = gc->infoConfirmAlert;
    EXPECT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 5));
    EXPECT_TRUE(alert->confirmBtn->Click());
    EXPECT_TRUE(loop().RunUntilFrozen([&] { return photos->preview->activeSelf(); }, 5));
    EXPECT_TRUE(photos->backBtn->gameObject()->activeSelf());
    galleryFile = photos->lastFileName;
    EXPECT_EQ(photos->previewImage->sprite, "EquipPhotos/" + galleryFile);
    loop().RunFor(3.1);
    EXPECT_FALSE(photos->preview->activeSelf());
    EXPECT_TRUE(photos->backBtn->Click());
    EXPECT_TRUE(page->detail->gameObject()->activeSelf());

    // Back home: the profile is read again and still names the aero bicycle.
    EXPECT_TRUE(page->backBtn->Click());
    EXPECT_TRUE(loop().RunUntilFrozen([&] { return !UIManager::instance->GetPage(UIPageType::Equip) ||
                                                   !UIManager::instance->GetPage(UIPageType::Equip)->activeSelf(); }, 10));
    loop().RunFor(1);
    EXPECT_EQ(gc->userInfo.equipmentDict["bicycle"].eid, F::kAeroBike);
    return true;
  };
  float outfitDistance = 0;
  opt.eachSecond = [&](int) {
    outfitDistance += 8;
    services.Realtime().SendToAll(Message::MSG_RIDING_INFO_SYNC,
                                  OutfitState(RideClock::Now(), outfitDistance).SerializeAsString(),
                                  false);
  };
  bool effectPlayed = false;
  std::string outfitShown;
  auto prior = opt.eachSecond;
  opt.eachSecond = [&, prior](int s) {
    prior(s);
    BikeManager* bm = BikeManager::manager;
    MBike* b = bm ? bm->GetPlayerById(kOutfitRider) : nullptr;
    auto* style = b ? b->gameObject()->GetComponent<MBikeStyle>() : nullptr;
    if (!style || !style->dressBikeModel) return;
    outfitShown = style->dressBikeModel->name();
    auto* fx = style->dressBikeModel->GetComponent<EquipEffectController>();
    if (fx && fx->isPlaying) effectPlayed = true;
  };
  RideResult r = Ride(opt);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(applies, 1);

  // The physics took the aero bicycle's mass and drag factor, and the ride goes as far as they
  // give; on the default factors the same grades give less.
  EXPECT_FLOAT_EQ(r.bikeMass, F::kAeroWeight);
  EXPECT_NEAR(Ridden(r) / Predicted(r), 1, 0.02);
  RideResult plain = r;
  plain.bikeMass = 20;
  plain.dragArea = r.dragArea / F::kAeroDrag;
  EXPECT_GT(Ridden(r), Predicted(plain) * 1.03);

  // The peer heard the aero bicycle's index and dresses its model of the rider in it.
  uint64_t code = 0;
  {
    std::lock_guard lock(mu);
    ASSERT_FALSE(codes.empty());
    code = codes.back();
  }
  EXPECT_EQ(code, uint64_t{F::kAeroIndex} << 11);
  EquipMan peerTables;
  const json tables = F::BootTables();
  for (auto& [type, list] : tables.items()) peerTables.ParseLocalEquip(type, list);
  sync_messages::UserInfo decoded;
  proto::MsgRidingState heard;
  heard.set_equit(code);
  proto::ParseAndSetEquipInfo(heard, decoded, false, [&](const std::string& t, int32_t i, sync_messages::UserInfo& u) {
    peerTables.SetEquipment(t, static_cast<uint32_t>(i), u);
  });
  ASSERT_EQ(decoded.equipmentDict.count("bicycle"), 1u);
  auto model = engine::GameObject::Create("PeerModel");
  MBikeStyle* peerStyle = MBikeStyle::Attach(model.get(), nullptr, 1);
  peerStyle->ChangeGear(decoded.equipmentDict["bicycle"].eid, decoded.equipmentDict["bicycle"].rid, "bicycle");
  AccessoryChanger* frame = peerStyle->GetAccessory("bicycle");
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return frame->resource != nullptr; }, 5));
  EXPECT_EQ(frame->rid, "B20001");
  ASSERT_EQ(frame->renders.count("frame"), 1u);
  EXPECT_EQ(*frame->renders["frame"], "B20001_frame");

  // The outfit rider wore the outfit and played its effect.
  EXPECT_EQ(outfitShown, "Dress_" + F::kDressRid);
  EXPECT_TRUE(effectPlayed);

  // The photo is in the gallery album, as a PNG.
  ASSERT_FALSE(galleryFile.empty());
  auto file = std::filesystem::path(engine::Paths::PersistentDataPath()) / "Gallery" / PermissionUtils::kAlbum / galleryFile;
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_GT(std::filesystem::file_size(file), 8u);
}

// The rider's own bike in the aero bicycle and the club jersey: the bicycle breathes in its
// 10 s cycle with its frame and wheels named, and the jersey lands in the body's jersey slot as
// the item's own material.
TEST_F(EquipAppTest, TheRiddenBicycleBreathesAndTheJerseyDressesTheBody) {
  RideScriptOptions opt;
  opt.afterAction = [&](size_t index) {
    if (index != 0) return true;
    // A rider record carries all four kinds: the model is dressed only then.
    EXPECT_TRUE(Wear(api::EquipType::bicycle, F::kAeroBike));
    EXPECT_TRUE(Wear(api::EquipType::jerseys, F::kJersey));
    EXPECT_TRUE(Wear(api::EquipType::helmet, F::kHelmet));
    EXPECT_TRUE(Wear(api::EquipType::glasses, F::kGlasses));
    return true;
  };
  std::vector<float> glow;
  BikeEffectBreathing* breathing = nullptr;
  std::shared_ptr<const std::string> jerseySlot, jerseyMaterial, skinSlot;
  std::vector<std::string> frames, wheels;
  size_t glowing = 1;
  opt.eachSecond = [&](int) {
    MBikeStyle* style = OwnStyle();
    AccessoryChanger* bike = style ? style->GetAccessory("bicycle") : nullptr;
    if (!bike || bike->rid != "B20001") return;
    breathing = bike->gameObject()->GetComponent<BikeEffectBreathing>();
    if (!breathing) return;
    glow.push_back(breathing->Glow());
    frames = breathing->frameRenders;
    wheels = breathing->WheelRenders;
    glowing = breathing->mats.size();
    AccessoryChanger* jersey = style->GetAccessory("jerseys");
    if (jersey && jersey->resource && style->bodySkin) {
      jerseySlot = style->bodySkin->sharedMaterials[MBikeStyle::kJerseySlot];
      jerseyMaterial = jersey->resource->mats.at("main");
      skinSlot = style->bodySkin->sharedMaterials[0];
    }
  };
  RideResult r = RideScripted("signin; connect; freeride; start; ride 0.3; finish", opt);
  ASSERT_TRUE(r.ok);
  ASSERT_GE(glow.size(), 10u);
  EXPECT_EQ(frames, (std::vector<std::string>{"frame"}));
  EXPECT_EQ(wheels, (std::vector<std::string>{"tire_b", "tire_f"}));
  // Up to 3 and back to 0.1 within each 10 s; nothing lights a material on its own.
  const auto [lo, hi] = std::minmax_element(glow.begin(), glow.end());
  EXPECT_GT(*hi, 2.5f);
  EXPECT_LT(*lo, 0.6f);
  EXPECT_GE(*lo, 0.1f - 1e-4f);
  EXPECT_LE(*hi, 3.0f + 1e-4f);
  EXPECT_EQ(glowing, 0u);
  ASSERT_TRUE(jerseySlot);
  EXPECT_EQ(*jerseySlot, "J10001_main");
  EXPECT_EQ(jerseySlot.get(), jerseyMaterial.get());  // shared with the asset, not copied
  ASSERT_TRUE(skinSlot);
  EXPECT_EQ(*skinSlot, "M_skin");  // the body's other slots keep theirs
}

// The rider's own outfit on the maker's energy-generating trainer: when the trainer says it
// generates electricity the outfit's effect flag goes on and the outfit model plays its effect.
TEST_F(EquipAppTest, TheOwnOutfitGlowsWhileTheMakersTrainerGenerates) {
  RideScriptOptions opt;
  opt.afterAction = [&](size_t index) {
    if (index != 0) return true;
    EXPECT_TRUE(Wear(api::EquipType::dress, F::kDress));
    return true;
  };
  opt.rider = {RiderStep{0, 200, 90, 140}};
  opt.pageProtocolTrainer = true;
  bool flagBefore = true, playingBefore = true, flag = false, playing = false;
  std::string outfit;
  opt.eachSecond = [&](int second) {
    MBikeStyle* style = OwnStyle();
    BikeManager* bm = BikeManager::manager;
    if (!style || !bm || !bm->primaryBike) return;
    auto* fx = style->dressBikeModel ? style->dressBikeModel->GetComponent<EquipEffectController>() : nullptr;
    if (second == 3) {
      flagBefore = bm->primaryBike->userInfo.dressInfo.effectPlay;
      playingBefore = fx && fx->isPlaying;
    }
    if (second >= 3) {
      // The trainer is the power source and says on its pedal page, each second, that it generates.
      PowerSelectPanel::SetDefaultPowerDevice(BLEType::Fec);
      engine::sim::SimPageDevice trainerPage;
      trainerPage.enabled = true;
      auto page = engine::sim::SimPageProtocol::Reply(trainerPage, {0x80, 0xF2, 0x01, 0xF2, 0x12});
      if (page.size() > 21) page[21] = 2;
      engine::sim::SimBluetooth::Instance()->SendPage("5A:00:00:00:00:01", page);
    }
    if (second >= 6) {
      flag = bm->primaryBike->userInfo.dressInfo.effectPlay;
      playing = fx && fx->isPlaying;
      if (style->dressBikeModel) outfit = style->dressBikeModel->name();
    }
  };
  RideResult r = RideScripted("signin; connect; freeride; start; ride 0.2; finish", opt);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(flagBefore);
  EXPECT_FALSE(playingBefore);
  EXPECT_EQ(outfit, "Dress_" + F::kDressRid);
  EXPECT_TRUE(flag);
  EXPECT_TRUE(playing);
}

}  // namespace
}  // namespace quorin::app
