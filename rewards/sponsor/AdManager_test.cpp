// The world's sponsor spaces: defaults first, the decorations by mode, the reply's pictures by
// key (an empty address clears, a missing key keeps the default, a bad value or a failed
// picture keeps only that space), the request's address, and later-loaded parts that share
// the picture of the sponsor material of their name.
#include "rewards/sponsor/AdManager.h"

#include <gtest/gtest.h>

#include "net/http/HttpTestSupport.h"
#include "shell/RideModeUtil.h"

namespace quorin {
namespace {

using Reply = quorin::testing::LocalHttpServer::Reply;
using Tex = std::shared_ptr<engine::Texture2D>;

Tex Plain(uint8_t v) { return std::make_shared<engine::Texture2D>(engine::Image(2, 2, engine::Color32{v, v, v, 255})); }

class AdManagerTest : public http_test::HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    AdManager::hooks.mode = [this] { return mode; };
    AdManager::hooks.mapId = [] { return int64_t{6}; };
    AdManager::hooks.sid = [](MatchType m) { return m == MatchType::Match ? std::string("7001") : std::string("-1"); };
    AdManager::hooks.download = [this](const std::string& url, std::function<void(Tex)> done) {
      auto it = pictures.find(url);
      done(it == pictures.end() ? nullptr : it->second);
    };
    world = engine::GameObject::Create("World");
    eventDeco = engine::GameObject::Create("EventDeco", world.get()).get();
    normalDeco = engine::GameObject::Create("NormalDeco", world.get()).get();
    for (const char* n : {"Ad_Arch", "Ad_Ground", "Ad_Roll", "Ad_Podium"})
      mats.push_back(std::make_shared<engine::WorldMaterial>(n));
  }
  void TearDown() override {
    world.reset();
    AdManager::hooks = {};
    HttpTest::TearDown();
  }
  AdManager* Start(const std::string& reply) {
    api.Route("GET", "/api/v2/match/ad", [reply](const auto&) { return Reply::Json(reply); });
    auto* ads = world->AddComponent<AdManager>();
    ads->materials = mats;
    ads->materialKeys = {"arch", "ground", "roll", "podium"};
    ads->defaultTextures = {defaults[0], defaults[1], defaults[2], defaults[3]};
    ads->matchObjs = {eventDeco};
    ads->normalObjs = {normalDeco};
    EXPECT_TRUE(Wait([&] { return ads->replies == 1; }));
    return ads;
  }
  Tex Main(int i) const { return mats[static_cast<size_t>(i)]->GetTexture(AdManager::kMainTex); }

  MatchType mode = MatchType::Match;
  std::map<std::string, Tex> pictures;
  std::shared_ptr<engine::GameObject> world;
  engine::GameObject *eventDeco = nullptr, *normalDeco = nullptr;
  std::vector<std::shared_ptr<engine::WorldMaterial>> mats;
  Tex defaults[4] = {Plain(10), Plain(20), Plain(30), Plain(40)};
};

TEST_F(AdManagerTest, PaintsByKeyOverTheDefaults) {
  const Tex arch = Plain(200);
  pictures["http://x/arch.png"] = arch;
  auto* ads = Start(R"({"code":200,"data":{"arch":"http://x/arch.png","ground":"  ","roll":7,)"
                    R"("podium":"http://x/missing.png","naming":"http://x/naming.png"}})");
  EXPECT_TRUE(ads->isActivity);
  EXPECT_TRUE(eventDeco->activeSelf());
  EXPECT_FALSE(normalDeco->activeSelf());
  auto sent = api.LastRequest("/api/v2/match/ad");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->query, "type=" + std::to_string(Util::GetGameType(false, MatchType::Match)) + "&mapid=6&sid=7001");
  EXPECT_EQ(Main(0), arch);
  EXPECT_EQ(Main(1), nullptr);       // an empty address clears the space
  EXPECT_EQ(Main(2), defaults[2]);   // a value that is no text keeps the default
  EXPECT_EQ(Main(3), defaults[3]);   // a failed picture keeps what it had
}

TEST_F(AdManagerTest, FreeRideKeepsDefaultsAndLaterPartsShareByName) {
  mode = MatchType::FreeRide;
  auto* ads = Start(R"({"code":500,"error":"none"})");
  EXPECT_FALSE(ads->isActivity);
  EXPECT_FALSE(eventDeco->activeSelf());
  EXPECT_TRUE(normalDeco->activeSelf());
  EXPECT_EQ(api.LastRequest("/api/v2/match/ad")->Param("sid"), "-1");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Main(i), defaults[i]) << i;

  // A later-loaded part with an arch material and one named like no sponsor space.
  auto part = engine::GameObject::Create("Part", world.get());
  auto* mesh = engine::GameObject::Create("Mesh", part.get())->AddComponent<engine::MeshRenderer>();
  mesh->sharedMaterial = std::make_shared<engine::WorldMaterial>("Ad_Arch");
  part->AddComponent<AdAddressableMatSetter>();
  auto other = engine::GameObject::Create("Other", world.get());
  auto* otherMesh = other->AddComponent<engine::MeshRenderer>();
  otherMesh->sharedMaterial = std::make_shared<engine::WorldMaterial>("Shop_Sign");
  other->AddComponent<AdAddressableMatSetter>();
  loop().RunFrames(2);
  ASSERT_EQ(ads->matInAddressables.size(), 2u);
  EXPECT_EQ(mesh->sharedMaterial->GetTexture(AdManager::kMainTex), defaults[0]);
  ads->RegisterMatForAddressable(mesh->sharedMaterial);
  EXPECT_EQ(ads->matInAddressables.size(), 2u);
  // A sponsor picture that arrives later reaches the registered part too.
  const Tex late = Plain(250);
  pictures["http://x/late.png"] = late;
  ads->HandleTextureUrls({{"arch", "http://x/late.png"}});
  EXPECT_EQ(mesh->sharedMaterial->GetTexture(AdManager::kMainTex), late);
  EXPECT_EQ(otherMesh->sharedMaterial->GetTexture(AdManager::kMainTex), nullptr);
  // An address that is no web address changes nothing.
  ads->HandleTextureUrls({{"arch", "file:///etc/passwd"}});
  EXPECT_EQ(Main(0), late);
}

}  // namespace
}  // namespace quorin
