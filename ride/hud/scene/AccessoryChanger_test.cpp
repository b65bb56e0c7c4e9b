// The equipment changers of a rider model against the asset catalogue of the local asset
// server: materials shared with the loaded asset, the helmet that hides the glasses whichever
// loads last, repeated and overtaken requests, failed loads that can be asked again, and ids
// that are not plain names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/assets/AssetBuilder.h"
#include "engine/assets/Assets.h"
#include "ride/hud/scene/BikeEffectBreathing.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "shell/Resources.h"
#include "shell/assets/AddressableManager.h"
#include "local/servers/AssetServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// An equipment asset; `frameColour` ("" none) is the colour of its "frame" render.
std::string Asset(const std::string& rid, const std::string& type, std::vector<std::string> keys, bool hideGlass = false,
                  const std::string& frameColour = "") {
  json renders = json::array();
  for (const auto& k : keys) {
    json render{{"key", k}, {"value", rid + "_" + k}};
    if (k == "frame" && !frameColour.empty()) render["color"] = frameColour;
    renders.push_back(render);
  }
  return json{{"rid", rid}, {"type", type}, {"hideGlass", hideGlass}, {"renders", renders}}.dump();
}

class AccessoryChangerTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    srv.SetExtraBundles([](engine::AssetBuilder& b) {
      b.Bundle("accessory", {"default"});
      const std::string dir = "Assets/_AB/Accessory/_Items/";
      b.Add(dir + "HV.prefab", Asset("HV", "helmet", {"main"}, true));
      b.Add(dir + "HO.prefab", Asset("HO", "helmet", {"main"}, false));
      b.Add(dir + "GS.prefab", Asset("GS", "glasses", {"main"}));
      b.Add(dir + "JK.prefab", Asset("JK", "jerseys", {"k1", "k2"}));
      b.Add(dir + "JM.prefab", Asset("JM", "jerseys", {"main"}));
      b.Add(dir + "BA.prefab", Asset("BA", "bicycle", {"frame", "tire_b", "tire_f"}, false, "#D8262C"));
      b.Add(dir + "BB.prefab", Asset("BB", "bicycle", {"frame", "tire_b", "tire_f"}, false, "red-ish"));
      b.Add(dir + "BD.prefab", Asset("BD", "bicycle", {"frame", "frame", "tire_b", "tire_f"}));
      b.Add(dir + "BN.prefab", Asset("BN", "bicycle", {"frame", "tire_b"}));  // no front wheel
    });
    engine::Assets::Reset();
    engine::AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
    AddressableInfo::isCheckAssetsUpdata = false;
    AddressableManager::ConfigureCatalog();
    auto update = engine::Assets::UpdateCatalogs();
    ASSERT_TRUE(loop().RunUntil([&] { return update.IsDone(); }, 20));
    ASSERT_TRUE(update.Succeeded()) << update.Error();
    figure = engine::GameObject::Create("Figure");
    style = MBikeStyle::Attach(figure.get(), nullptr, 1);
    other = engine::GameObject::Create("Other");
    otherStyle = MBikeStyle::Attach(other.get(), nullptr, 1);
  }
  void TearDown() override {
    engine::GameObject::DestroyImmediate(figure.get());
    engine::GameObject::DestroyImmediate(other.get());
    Resources::Clear();
    engine::Assets::Reset();
    engine::AppConfig::Unset("asset_catalog_url");
    DataDirTest::TearDown();
  }
  bool Settle(AccessoryChanger* c) { return loop().RunUntil([c] { return c->pendingRid.empty(); }, 10); }
  AccessoryChanger* Part(const char* type) { return style->GetAccessory(type); }

  quorin::testing::AssetServer srv;
  std::shared_ptr<engine::GameObject> figure, other;
  MBikeStyle* style = nullptr;
  MBikeStyle* otherStyle = nullptr;
};

TEST_F(AccessoryChangerTest, AHelmetHidesTheGlassesWhicheverLoadsLast) {
  AccessoryChanger* helmet = Part("helmet");
  AccessoryChanger* glasses = Part("glasses");
  helmet->SetGear("h1", "HV");
  ASSERT_TRUE(Settle(helmet));
  glasses->SetGear("g1", "GS");  // loads after the helmet
  ASSERT_TRUE(Settle(glasses));
  EXPECT_TRUE(helmet->hideGlass);
  EXPECT_FALSE(glasses->glassesShown);
  helmet->SetGear("h2", "HO");
  ASSERT_TRUE(Settle(helmet));
  EXPECT_TRUE(glasses->glassesShown);
  ASSERT_EQ(glasses->renders.count("main"), 1u);
  EXPECT_EQ(*glasses->renders["main"], "GS_main");
}

TEST_F(AccessoryChangerTest, MaterialsAreSharedAndRequestsAreNeitherRepeatedNorOvertaken) {
  AccessoryChanger* bike = Part("bicycle");
  bike->SetGear("e1", "BA");
  bike->SetGear("e2", "BA");  // same model: one load, the second id kept
  EXPECT_EQ(bike->eid, "e2");
  ASSERT_TRUE(Settle(bike));
  EXPECT_EQ(bike->rid, "BA");
  AccessoryChanger* theirs = otherStyle->GetAccessory("bicycle");
  theirs->SetGear("e1", "BA");
  ASSERT_TRUE(Settle(theirs));
  // Both models show the very same material object of the asset.
  EXPECT_EQ(bike->renders["frame"].get(), theirs->renders["frame"].get());
  EXPECT_EQ(*bike->renders["tire_f"], "BA_tire_f");

  // A request overtaken by a newer one is dropped when it completes.
  bike->SetGear("e3", "BB");
  bike->SetGear("e4", "BA");  // the one shown: nothing to load
  bike->SetGear("e5", "BD");
  ASSERT_TRUE(Settle(bike));
  loop().RunFrames(5);
  EXPECT_EQ(bike->rid, "BD");
  EXPECT_EQ(bike->resource->rid, "BD");
  // A key listed twice is kept under the counter's number.
  EXPECT_EQ(bike->resource->mats.size(), 4u);
  int numbered = 0;
  for (const auto& [key, mat] : bike->resource->mats)
    if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0]))) ++numbered;
  EXPECT_EQ(numbered, 1);
}

// The frame's colour is the one the bicycle shown gives its frame: none before a bicycle is
// shown, none for a colour text that is no colour, and it follows the bicycle put on.
TEST_F(AccessoryChangerTest, TheFrameColourIsTheOneOfTheBicycleShown) {
  EXPECT_FALSE(style->FrameColour());
  AccessoryChanger* bike = Part("bicycle");
  bike->SetGear("e1", "BA");
  ASSERT_TRUE(Settle(bike));
  ASSERT_TRUE(style->FrameColour());
  EXPECT_NEAR(style->FrameColour()->r, 0xD8 / 255.0f, 1e-3);
  EXPECT_NEAR(style->FrameColour()->g, 0x26 / 255.0f, 1e-3);
  EXPECT_NEAR(style->FrameColour()->b, 0x2C / 255.0f, 1e-3);
  for (const char* rid : {"BB", "BD"}) {
    SCOPED_TRACE(rid);
    bike->SetGear("e2", rid);
    ASSERT_TRUE(Settle(bike));
    ASSERT_EQ(bike->rid, rid);
    EXPECT_FALSE(style->FrameColour());
  }
}

TEST_F(AccessoryChangerTest, FailedLoadsAndBadAssetsKeepTheLook) {
  AccessoryChanger* bike = Part("bicycle");
  bike->SetGear("e1", "BA");
  ASSERT_TRUE(Settle(bike));
  auto shown = bike->renders["frame"];
  // Not in the catalogue: the look stays and the same id can be asked for again.
  bike->SetGear("e2", "MISSING");
  ASSERT_TRUE(Settle(bike));
  EXPECT_EQ(bike->rid, "BA");
  bike->SetGear("e2", "MISSING");
  EXPECT_EQ(bike->pendingRid, "MISSING");
  ASSERT_TRUE(Settle(bike));
  // An id that is not a plain name never becomes an address.
  bike->SetGear("e3", "../BB");
  ASSERT_TRUE(Settle(bike));
  EXPECT_EQ(bike->rid, "BA");
  // A bicycle without a front wheel is refused before any material changes.
  bike->SetGear("e4", "BN");
  ASSERT_TRUE(Settle(bike));
  EXPECT_EQ(bike->renders["frame"], shown);
  // Both texts empty: ignored; an eid alone is recorded.
  bike->SetGear("", "");
  EXPECT_EQ(bike->eid, "e4");
  bike->SetGear("e9", "");
  EXPECT_EQ(bike->eid, "e9");
  EXPECT_TRUE(bike->pendingRid.empty());
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

TEST_F(AccessoryChangerTest, OneSkinnedRendererChangesOnlyItsListedSlots) {
  AccessoryChanger* jersey = Part("jerseys");
  auto skin = std::make_shared<AccessoryChanger::SkinnedRenderer>();
  for (const char* m : {"s0", "s1", "s2", "s3"}) skin->sharedMaterials.push_back(std::make_shared<const std::string>(m));
  auto kept = skin->sharedMaterials[1];
  jersey->singleSkin = skin;
  jersey->singleSkinIds = {2, 0, 9};  // slot 9 is not on the renderer
  jersey->singleSkinMatKeys = {"k1", "k2", "k1"};
  jersey->SetGear("j1", "JK");
  ASSERT_TRUE(Settle(jersey));
  EXPECT_EQ(jersey->rid, "JK");
  ASSERT_EQ(skin->sharedMaterials.size(), 4u);
  EXPECT_EQ(*skin->sharedMaterials[2], "JK_k1");
  EXPECT_EQ(*skin->sharedMaterials[0], "JK_k2");
  EXPECT_EQ(skin->sharedMaterials[1], kept);
  EXPECT_EQ(*skin->sharedMaterials[3], "s3");
  // The slot holds the asset's own material object.
  EXPECT_EQ(skin->sharedMaterials[2].get(), jersey->resource->mats.at("k1").get());
}

// Every body starts with its model's materials (skin, jersey, shorts); a jersey put on one rider
// changes that rider's jersey slot only, whichever riders were dressed before or after it.
TEST_F(AccessoryChangerTest, AJerseyChangesTheBodyOfItsOwnRiderOnly) {
  auto woman = engine::GameObject::Create("Woman");
  MBikeStyle* womanStyle = MBikeStyle::Attach(woman.get(), nullptr, 0);
  auto names = [](const MBikeStyle* s) {
    std::vector<std::string> out;
    for (const auto& m : s->bodySkin->sharedMaterials) out.push_back(*m);
    return out;
  };
  const std::vector<std::string> man{"M_skin", "M_jersey", "M_shorts"}, wom{"F_skin", "F_jersey", "F_shorts"};
  EXPECT_EQ(names(style), man);
  EXPECT_EQ(names(otherStyle), man);
  EXPECT_EQ(names(womanStyle), wom);
  AccessoryChanger* jersey = Part("jerseys");
  jersey->SetGear("j1", "JM");
  ASSERT_TRUE(Settle(jersey));
  EXPECT_EQ(names(style), (std::vector<std::string>{"M_skin", "JM_main", "M_shorts"}));
  EXPECT_EQ(names(otherStyle), man);
  EXPECT_EQ(names(womanStyle), wom);
  auto later = engine::GameObject::Create("Later");
  EXPECT_EQ(names(MBikeStyle::Attach(later.get(), nullptr, 1)), man);
  AccessoryChanger* hers = womanStyle->GetAccessory("jerseys");
  hers->SetGear("j1", "JM");
  ASSERT_TRUE(Settle(hers));
  EXPECT_EQ(names(womanStyle), (std::vector<std::string>{"F_skin", "JM_main", "F_shorts"}));
  EXPECT_EQ(names(otherStyle), man);
  engine::GameObject::DestroyImmediate(woman.get());
  engine::GameObject::DestroyImmediate(later.get());
}

TEST_F(AccessoryChangerTest, ABicycleBreathesInATenSecondCycleWithoutGlowingOnItsOwn) {
  AccessoryChanger* bike = Part("bicycle");
  bike->SetGear("e1", "BA");
  ASSERT_TRUE(Settle(bike));
  auto* glow = bike->gameObject()->GetComponent<BikeEffectBreathing>();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->resource, bike);
  EXPECT_EQ(glow->frameRenders, (std::vector<std::string>{"frame"}));
  EXPECT_EQ(glow->WheelRenders, (std::vector<std::string>{"tire_b", "tire_f"}));
  loop().RunFrames(1);
  const double t0 = loop().Time();
  auto at = [&](double s) {
    loop().RunFor(t0 + s - loop().Time());
    return glow->Glow();
  };
  EXPECT_NEAR(at(3.05), 3, 0.05);
  EXPECT_NEAR(at(4.5), 3, 0.05);   // the pause
  EXPECT_NEAR(at(8.05), 0.1, 0.05);
  EXPECT_NEAR(at(13.05), 3, 0.05);  // the next cycle
  // The switches are off: no material got a glowing copy.
  EXPECT_TRUE(glow->mats.empty());
  // Asked to, the frame's material glows white times the glow, on a copy.
  glow->Process(glow->frameRenders);
  ASSERT_EQ(glow->mats.count("BA_frame"), 1u);
  EXPECT_NEAR(glow->mats["BA_frame"].emission.r, glow->glow, 1e-6);
  EXPECT_EQ(*bike->renders["frame"], "BA_frame");
  // A second bicycle keeps the one component.
  bike->SetGear("e2", "BB");
  ASSERT_TRUE(Settle(bike));
  EXPECT_EQ(bike->gameObject()->GetComponentsInChildren<BikeEffectBreathing>().size(), 1u);
}

}  // namespace
}  // namespace quorin
