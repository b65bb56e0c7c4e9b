// Rider dressing against the asset catalogue of the local asset server: equipment from the user
// record, outfits that load (or fail to), skins by sex with range checks, the lead car, the
// merged model and the race number card.
#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "engine/assets/AssetBuilder.h"
#include "engine/assets/Assets.h"
#include "engine/Log.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/Resources.h"
#include "shell/assets/AddressableManager.h"
#include "services/PersistentHolders.h"
#include "local/servers/AssetServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class DressingTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    srv.SetExtraBundles([](engine::AssetBuilder& b) {
      b.Bundle("accessory", {"default"});
      for (const char* rid : {"B1", "H1", "G1", "J1", "B2", "D100", "D200"})
        b.Add(std::string("Assets/_AB/Accessory/_Items/") + rid + ".prefab", std::string("model ") + rid);
      b.Add("Assets/_AB/NumberCard/_Items/RNC_BASIC_01.prefab", "number card");
    });
    engine::Assets::Reset();
    engine::AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
    AddressableInfo::isCheckAssetsUpdata = false;
    AddressableManager::ConfigureCatalog();
    auto update = engine::Assets::UpdateCatalogs();
    ASSERT_TRUE(loop().RunUntil([&] { return update.IsDone(); }, 20));
    ASSERT_TRUE(update.Succeeded()) << update.Error();
    common = engine::GameObject::Create("CommonDataManager");
    auto* c = common->AddComponent<CommonDataManager>();
    c->maleMaterialHeadList = {"mh0", "mh1"};
    c->maleMaterialBodyList = {"mb0", "mb1"};
    c->femaleMaterialHeadList = {"fh0", "fh1", "fh2"};
    c->femaleMaterialBodyList = {"fb0", "fb1", "fb2"};
    ride = std::make_unique<biketest::Ride>(1, 200, 1.0f);
    bike = ride->Bike(2002, 50, 0, 0);
    rider.id = 2002;
    rider.sex = 1;
    rider.equipmentDict = {{"bicycle", {"B1", "e1"}}, {"helmet", {"H1", "e2"}}, {"glasses", {"G1", "e3"}},
                           {"jerseys", {"J1", "e4"}}};
    bike->userInfo = rider;
    style = MBikeStyle::Attach(bike);
  }
  void TearDown() override {
    engine::GameObject::DestroyImmediate(ride->bikes.get());
    ride.reset();
    engine::GameObject::DestroyImmediate(common.get());
    Resources::Clear();
    engine::Assets::Reset();
    engine::AppConfig::Unset("asset_catalog_url");
    DataDirTest::TearDown();
  }
  bool Settle(std::function<bool()> done) { return loop().RunUntil(done, 10); }

  quorin::testing::AssetServer srv;
  std::shared_ptr<engine::GameObject> common;
  std::unique_ptr<biketest::Ride> ride;
  MBike* bike = nullptr;
  MBikeStyle* style = nullptr;
  sync_messages::UserInfo rider;
};

TEST_F(DressingTest, EquipmentComesFromTheUserRecordAndAMissingEntryChangesNothing) {
  style->ChangeSingleEquip(rider);
  ASSERT_TRUE(Settle([&] { return style->GetAccessory("jerseys")->rid == "J1"; }));
  EXPECT_EQ(style->GetAccessory("bicycle")->rid, "B1");
  EXPECT_EQ(style->GetAccessory("helmet")->eid, "e2");
  sync_messages::UserInfo partial = rider;
  partial.equipmentDict.erase("glasses");
  partial.equipmentDict["bicycle"] = {"B2", "e9"};
  style->ChangeSingleEquip(partial);
  loop().RunFor(1);
  EXPECT_EQ(style->GetAccessory("bicycle")->rid, "B1") << "a record without glasses leaves the bike as it was";
  style->ChangeSingleEquip("e9", "B2", "dress");  // the outfit is not an equipment slot
  style->ChangeSingleEquip("e9", "B2", "bicycle");
  ASSERT_TRUE(Settle([&] { return style->GetAccessory("bicycle")->rid == "B2"; }));
  style->ChangeGear("e9", "B404", "bicycle");  // an item that does not load keeps the shown one
  loop().RunFor(1);
  EXPECT_EQ(style->GetAccessory("bicycle")->rid, "B2");
}

TEST_F(DressingTest, AnOutfitReplacesTheModelOnlyOnceItHasLoaded) {
  rider.dressInfo = {"D100", "d1", true, false};
  const size_t players = MBikeStyle::EffectPlayers();
  style->ChangeFashionEquip(rider);
  EXPECT_TRUE(style->normalBikeModel->activeSelf()) << "shown until the outfit is there";
  EXPECT_EQ(MBikeStyle::EffectPlayers(), players);
  ASSERT_TRUE(Settle([&] { return style->dressBikeModel != nullptr; }));
  EXPECT_TRUE(style->hasEffectPlayer());
  EXPECT_EQ(MBikeStyle::EffectPlayers(), players + 1);
  EXPECT_FALSE(style->normalBikeModel->activeSelf());
  EXPECT_EQ(style->dressBikeModel->name(), "Dress_D100");
  std::weak_ptr<engine::GameObject> first = style->dressBikeModel->Handle();
  style->ChangeFashionEquip("d2", "D200", true);  // a second outfit replaces the first
  ASSERT_TRUE(Settle([&] { return style->dressBikeModel && style->dressBikeModel->name() == "Dress_D200"; }));
  loop().RunFrames(1);
  EXPECT_TRUE(first.expired() || first.lock()->destroyed());
  EXPECT_EQ(MBikeStyle::EffectPlayers(), players + 1) << "one outfit shown at a time";
  style->ChangeFashionEquip(rider, false);
  EXPECT_TRUE(style->normalBikeModel->activeSelf());
  EXPECT_EQ(style->dressBikeModel, nullptr);
  EXPECT_EQ(MBikeStyle::EffectPlayers(), players);
  // An outfit that fails to load leaves the rider in the normal model.
  style->ChangeFashionEquip("d3", "D404", true);
  ASSERT_TRUE(Settle([&] { return style->loadsFailed == 1; }));
  EXPECT_TRUE(style->normalBikeModel->activeSelf());
  EXPECT_EQ(style->dressBikeModel, nullptr);
  // A rider without an outfit record: nothing happens.
  sync_messages::UserInfo plain;
  style->ChangeFashionEquip(plain);
  style->RemoveDress(plain);
  EXPECT_TRUE(style->normalBikeModel->activeSelf());
  // A rider who leaves in an outfit takes its effect player along.
  style->ChangeFashionEquip("d2", "D200", true);
  ASSERT_TRUE(Settle([&] { return style->dressBikeModel != nullptr; }));
  EXPECT_EQ(MBikeStyle::EffectPlayers(), players + 1);
  engine::GameObject::DestroyImmediate(bike->gameObject());
  EXPECT_EQ(MBikeStyle::EffectPlayers(), players);
}

// A watched race's rule on the bike holds the model shown and only that one: the outfit once it
// has loaded, the normal model again when the outfit goes; a replaced outfit never stays in it,
// and the rule showing its riders never brings back the hidden normal model beside an outfit.
TEST_F(DressingTest, AWatchedRacesRuleHoldsOnlyTheModelShown) {
  auto* rule = bike->gameObject()->AddComponent<DistanceBasedVisibility>();
  style->TrackShownModel();
  EXPECT_EQ(rule->visibleChilds, std::vector<engine::GameObject*>{style->normalBikeModel});
  style->ChangeFashionEquip("d1", "D100", true);
  ASSERT_TRUE(Settle([&] { return style->dressBikeModel != nullptr; }));
  EXPECT_EQ(rule->visibleChilds, std::vector<engine::GameObject*>{style->dressBikeModel});
  style->ChangeFashionEquip("d2", "D200", true);
  ASSERT_TRUE(Settle([&] { return style->dressBikeModel && style->dressBikeModel->name() == "Dress_D200"; }));
  loop().RunFrames(1);  // the first outfit is gone
  EXPECT_EQ(rule->visibleChilds, std::vector<engine::GameObject*>{style->dressBikeModel});
  // A spectator's rule showing its rider: the outfit shows, the normal model stays hidden.
  DistanceBasedVisibility::Facts f;
  f.observerMode = f.observerHasTarget = true;
  f.focus = bike;  // the watched rider
  auto cam = engine::GameObject::Create("Camera");
  f.camera = &cam->transform();
  rule->facts = [&f]() -> const DistanceBasedVisibility::Facts& { return f; };
  ASSERT_FALSE(bike->IsOwnBike());
  rule->Step(0.02f);
  EXPECT_TRUE(style->dressBikeModel->activeSelf());
  EXPECT_FALSE(style->normalBikeModel->activeSelf());
  style->ChangeFashionEquip(rider, false);
  EXPECT_EQ(rule->visibleChilds, std::vector<engine::GameObject*>{style->normalBikeModel});
}

TEST_F(DressingTest, TheVirtualCharacterHidesTheRiderAndTheRealOneComesBack) {
  auto model = engine::GameObject::Create("VirtualRider", bike->gameObject());
  style->virtualPlayer = model;
  style->SwitchToRealCharacter();
  EXPECT_FALSE(style->isVirtual);
  EXPECT_FALSE(model->activeSelf());
  EXPECT_TRUE(style->normalBikeModel->activeSelf());
  style->SwitchToVirtualCharacter("ignored");
  loop().RunFrame();
  EXPECT_TRUE(style->isVirtual);
  EXPECT_TRUE(model->destroyed());
  EXPECT_TRUE(style->virtualPlayer.expired());
  EXPECT_FALSE(style->normalBikeModel->activeSelf());
  style->SwitchToRealCharacter();  // no virtual model left: the rider comes back alone
  EXPECT_FALSE(style->isVirtual);
  EXPECT_TRUE(style->normalBikeModel->activeSelf());
}

TEST_F(DressingTest, SkinsBySexAreRangeChecked) {
  struct Case {
    int skin, sex;
    bool ok;
    const char* head;
  };
  for (Case c : {Case{1, 1, true, "mh1"}, Case{2, 2, true, "fh2"}, Case{2, 0, true, "fh2"}, Case{2, 1, false, ""},
                 Case{-1, 2, false, ""}, Case{3, 2, false, ""}}) {
    std::string head, body;
    EXPECT_EQ(SkinMaterials(c.skin, c.sex, &head, &body), c.ok) << c.skin << "/" << c.sex;
    EXPECT_EQ(head, c.head);
  }
  style->ChangeSkin(1, 1);
  EXPECT_EQ(style->bodyMaterial, "mb1");
  // Another rider's number outside the lists: the skin stays, and the warning reaches whoever
  // takes the log's lines (a capture, a listener), word for word.
  const std::string warning = "[Style] skin 7 of sex 1 is outside the material lists";
  engine::Log::StartCapture();
  style->ChangeSkin(7, 1);
  engine::Log::StopCapture();
  EXPECT_EQ(style->bodyMaterial, "mb1");
  EXPECT_EQ(engine::Log::Captured(), std::vector<std::string>{warning});
  std::vector<std::string> heard;
  const int id = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) { heard.push_back(line); });
  style->ChangeSkin(7, 1);
  engine::Log::RemoveListener(id);
  EXPECT_EQ(heard, std::vector<std::string>{warning});
}

// Each rider's model is made the same way, by sex: the rider figure of its sex with its body
// materials, the four changers in order (only the jersey's on the body's renderer) and the
// levels of detail.
TEST_F(DressingTest, EachRidersModelIsMadeAlikeForItsSex) {
  const struct {
    int sex;
    const char* figure;
    const char* skin;
  } cases[] = {{1, "M_MODEL+SKIN", "M_skin"}, {0, "F_MODEL+SKIN", "F_skin"}, {2, "F_MODEL+SKIN", "F_skin"},
               {1, "M_MODEL+SKIN", "M_skin"}};
  for (const auto& c : cases) {
    auto owner = engine::GameObject::Create("Figure");
    MBikeStyle* s = MBikeStyle::Attach(owner.get(), bike, c.sex);
    ASSERT_NE(s->normalBikeModel, nullptr);
    EXPECT_EQ(s->normalBikeModel->name(), "NormalModel");
    const auto& parts = s->normalBikeModel->children();
    ASSERT_EQ(parts.size(), 5u) << c.sex;
    EXPECT_EQ(parts[0]->name(), c.figure) << c.sex;
    ASSERT_EQ(s->bodySkin->sharedMaterials.size(), 3u);
    EXPECT_EQ(*s->bodySkin->sharedMaterials[0], c.skin) << c.sex;
    const char* names[] = {"bicycleChanger", "helmetChanger", "glassesChanger", "jerseysChanger"};
    const char* types[] = {"bicycle", "helmet", "glasses", "jerseys"};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(parts[i + 1]->name(), names[i]);
      auto* changer = parts[i + 1]->GetComponent<AccessoryChanger>();
      ASSERT_NE(changer, nullptr);
      EXPECT_EQ(changer->type, types[i]);
      EXPECT_EQ(changer->singleSkin != nullptr, i == 3) << types[i];
      EXPECT_EQ(changer->singleSkinIds, i == 3 ? std::vector<int>{MBikeStyle::kJerseySlot} : std::vector<int>{});
      EXPECT_EQ(changer->singleSkinMatKeys, i == 3 ? std::vector<std::string>{"main"} : std::vector<std::string>{});
    }
    ASSERT_NE(s->lodSwitcherHuman, nullptr);
    EXPECT_EQ(s->lodSwitcherHuman->distances, (std::vector<float>{20, 60, 120}));
    EXPECT_EQ(s->lodSwitcherHuman->lodMeshes, (std::vector<std::string>{"LOD0", "LOD1", "LOD2", "LOD3"}));
    engine::GameObject::DestroyImmediate(owner.get());
  }
}

TEST_F(DressingTest, TheLeadCarTheMergedModelAndTheNumberCard) {
  style->ChangeHeadCar();  // no lead-car model in the resources: hidden rider, nothing else
  EXPECT_FALSE(style->normalBikeModel->activeSelf());
  EXPECT_EQ(style->dressBikeModel, nullptr);
  Resources::RegisterTemplate(MBikeStyle::kHeadCar, [](engine::GameObject* parent) {
    return engine::GameObject::Create("HeadCar", parent);
  });
  style->ChangeHeadCar();
  ASSERT_NE(style->dressBikeModel, nullptr);
  EXPECT_EQ(style->dressBikeModel->name(), "HeadCar");

  auto merged = engine::GameObject::Create("Merged");
  style->ChangeToMergeMesh(merged);
  EXPECT_EQ(merged->parent(), style->normalBikeModel);
  EXPECT_EQ(style->normalBikeModel->Find("M_MODEL+SKIN"), nullptr);

  auto* card = bike->gameObject()->AddComponent<NumberCardController>();
  card->LoadNumberCard("128");
  EXPECT_TRUE(card->loaded);
  EXPECT_EQ(card->text, "128");
  ASSERT_NE(card->card, nullptr);
  EXPECT_EQ(card->card->name(), NumberCardController::kCard);
}

TEST_F(DressingTest, ARaceBikeWearsItsRidersCardFromTheEventsCardsAskedForWhenMissing) {
  auto driverObject = engine::GameObject::Create("Driver");
  auto* bm = driverObject->AddComponent<BikeManager>();
  bm->autoInit = false;
  std::map<uint32_t, std::string> cards;
  int requests = 0;
  std::map<uint32_t, std::string> arriving;
  bm->hooks.numberCard = [&](uint32_t uid) -> std::optional<std::string> {
    auto it = cards.find(uid);
    return it == cards.end() ? std::nullopt : std::optional(it->second);
  };
  bm->hooks.requestNumberCards = [&](std::function<void()> success) {
    ++requests;
    cards.insert(arriving.begin(), arriving.end());
    success();
  };
  auto* controller = bike->gameObject()->GetComponent<NumberCardController>();
  ASSERT_NE(controller, nullptr) << "every bike can carry a card";
  auto load = [&](uint32_t uid, FixRouteControl* fc) {
    engine::StartDetached(bm->LoadNumberCard(uid, fc));
    loop().RunFrames(2);
  };
  engine::Log::StartCapture();
  // Not a race: no card, nothing asked.
  cards[2002] = "102";
  bm->matchType = MatchType::FreeRide;
  load(2002, bike->bikeController);
  EXPECT_FALSE(controller->loaded);
  // A race: the card of the rider's id, drawn with its number.
  bm->matchType = MatchType::Competition;
  load(2002, bike->bikeController);
  ASSERT_TRUE(controller->loaded);
  auto* resource = controller->card->GetComponent<NumberCardResource>();
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->textMesh->text, "102");
  EXPECT_TRUE(controller->handle.IsValid());
  EXPECT_EQ(requests, 0);
  // A rider without a card: the cards are asked for; the one that arrives is worn, else it is said.
  MBike* late = ride->Bike(2003, 40, 0, 0);
  MBike* none = ride->Bike(2004, 30, 0, 0);
  arriving[2003] = "103";
  bm->matchType = MatchType::Match;
  load(2003, late->bikeController);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(late->gameObject()->GetComponent<NumberCardController>()->text, "103");
  load(2004, none->bikeController);
  EXPECT_EQ(requests, 2);
  EXPECT_FALSE(none->gameObject()->GetComponent<NumberCardController>()->loaded);
  EXPECT_TRUE(engine::Log::CapturedContains("NumberCard is null"));
  // A bike without a controller is said so.
  auto bare = engine::GameObject::Create("Bare");
  auto* fc = bare->AddComponent<FixRouteControl>();
  load(2002, fc);
  EXPECT_TRUE(engine::Log::CapturedContains("NumberCardController is null"));
  engine::Log::StopCapture();
  // The model's handle goes with the controller.
  auto handle = controller->handle;
  engine::GameObject::DestroyImmediate(bike->gameObject());
  bike = nullptr;
  EXPECT_FALSE(handle.IsValid() && handle.Result());
  engine::GameObject::DestroyImmediate(driverObject.get());
}

}  // namespace
}  // namespace quorin
