// Medals, avatars and the skin colour as a rider meets them on the local services: a free ride
// on the simulated trainer reaches the calorie and distance rules and shows their banners, the
// upload answer's medal stands in the result panel, the medal wall lists the owned medals
// first and shares one as a picture; a won race releases its race medal once, 3 s after the
// ranks; another avatar is saved and kept, and the skin colour reaches the account.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "account/pages/MyInfoUI.h"
#include "local/LocalEvents.h"
#include "local/LocalRewards.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/image/Image.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/render/Renderer.h"
#include "engine/storage/KeyValueStore.h"
#include "home/previews/IndexPlayer.h"
#include "net/api/EventApi.h"
#include "net/http/RequestUrl.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "rewards/appearance/AppearanceUI.h"
#include "rewards/avatars/AvatarManager.h"
#include "rewards/avatars/AvatarUI.h"
#include "rewards/medals/MedalController.h"
#include "rewards/medals/MedalManager.h"
#include "rewards/medals/MedalPages.h"
#include "rewards/sponsor/AdSpceTip.h"
#include "foundation/UtilColor.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using RF = LocalRewardsFixture;

class RewardsAppTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
  }
  void TearDown() override {
    RF::Reset();
    LocalEventFixture::leadersAhead = true;
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  RideResult Ride(const std::string& script, RideScriptOptions opt = {}) {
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
  std::vector<json> Posts(std::string_view path) {
    std::vector<json> bodies;
    for (const auto& p : services.Http().RequestsTo(std::string(path)))
      if (p.method == "POST") bodies.push_back(json::parse(p.body, nullptr, false));
    return bodies;
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
  LocalServices services;
};

void ExpectColour(engine::Color32 c, const uint8_t rgb[3], const char* what) {
  EXPECT_NEAR(c.r, rgb[0], 12) << what;
  EXPECT_NEAR(c.g, rgb[1], 12) << what;
  EXPECT_NEAR(c.b, rgb[2], 12) << what;
}

TEST_F(RewardsAppTest, RideEarnsMedalsTheWallSharesOneAndTheLookIsSaved) {
  RF::rulesOn = true;
  RF::uploadMedal = true;
  RideScriptOptions opt;
  std::vector<std::string> banners;
  opt.eachSecond = [&](int) {
    auto* mc = MedalController::instance;
    if (mc && mc->gamingUI->activeInHierarchy() && !mc->gamingMedalName->text.empty() &&
        (banners.empty() || banners.back() != mc->gamingMedalName->text))
      banners.push_back(mc->gamingMedalName->text);
  };
  std::string resultName;
  opt.atResultPage = [&] {
    auto* mc = MedalController::instance;
    ASSERT_NE(mc, nullptr);
    // The panel is up for the upload's medal (its art may still be loading); the rider closes it.
    if (mc->resultUI->activeInHierarchy() && !mc->resultQueue.empty()) resultName = mc->showNameDic[mc->resultQueue.front()];
    mc->closeResultBtn->Click();
  };
  RideResult r = Ride("signin; connect; freeride; start; ride 150; finish", opt);
  ASSERT_TRUE(r.ok);

  // Each rule posted once, with the ride's value plus 3 and the record's file name.
  auto checks = Posts(RequestUrl::confimShowMedalUrl);
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0]["type"], "cal");
  EXPECT_GE(checks[0]["value"].get<double>(), 15 + 3);
  EXPECT_LT(checks[0]["value"].get<double>(), 15 + 3 + 1);
  EXPECT_EQ(checks[1]["type"], "distance");
  EXPECT_GE(checks[1]["value"].get<double>(), 800 + 3);
  EXPECT_LT(checks[1]["value"].get<double>(), 800 + 3 + 20);
  const std::string key = checks[0]["key"].get<std::string>();
  EXPECT_EQ(r.recordPath.substr(r.recordPath.find_last_of('/') + 1), key);
  // Both banners, one after the other, with the medals' names.
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_NE(banners[0].find("Calorie Starter"), std::string::npos) << banners[0];
  EXPECT_NE(banners[1].find("First Kilometre"), std::string::npos) << banners[1];
  // The upload answer's medal in the result panel (it stays until closed).
  auto* mc = MedalController::instance;
  EXPECT_EQ(resultName, "Weekend Rider");
  EXPECT_FALSE(mc->resultUI->activeSelf());
  EXPECT_EQ(mc->shareMedalDic.count(RF::kRideMedal), 1u);

  // The wall: owned medals first in each group, the new one marked.
  ASSERT_NE(UIManager::instance, nullptr);
  UIManager::instance->ShowPage(UIPageType::MyInfoUI);
  auto* info = UIManager::instance->GetPage(UIPageType::MyInfoUI)->GetComponent<MyInfoUI>();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->toggles[1]->Click());
  MedalInfoUI* wall = nullptr;
  ASSERT_TRUE(loop().RunUntilFrozen(
      [&] {
        engine::GameObject* found = info->pages[1]->FindDeep("MedalInfoUI");
        wall = found ? found->GetComponent<MedalInfoUI>() : nullptr;
        return wall && wall->groups.size() == 5;
      },
      10));
  EXPECT_EQ(wall->getCountText->text, "4");  // released in the ride (2), by the upload (1), held before (1)
  // The info card's slide-in a frame after the page shows leaves the wall alone on the page.
  EXPECT_FALSE(info->pages[0]->activeInHierarchy());
  auto* cal = wall->groups[0];
  EXPECT_EQ(cal->typeName->text, "Calories");
  ASSERT_EQ(cal->cells.size(), 2u);
  EXPECT_EQ(cal->cells[0]->info.mid, "101");
  EXPECT_TRUE(cal->cells[0]->medalNew->gameObject()->activeSelf());
  EXPECT_FALSE(cal->cells[1]->medalNew->gameObject()->activeSelf());
  auto* climb = wall->groups[3];
  EXPECT_EQ(climb->cells[0]->info.rid, "MEDAL_ELEV_1_N");

  // The new medal opens on the detail page and is marked seen.
  ASSERT_TRUE(cal->cells[0]->button->Click());
  ASSERT_TRUE(loop().RunUntilFrozen([] { return UIManager::instance->GetPage(UIPageType::MedalDetailsUI) != nullptr; }, 10));
  auto* detail = UIManager::instance->GetPage(UIPageType::MedalDetailsUI)->GetComponent<MedalDetailsUI>();
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return !services.Http().RequestsTo("/api/v2/match/medal/view/101").empty(); }, 10));
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return !cal->cells[0]->medalNew->gameObject()->activeSelf(); }, 10));
  EXPECT_EQ(detail->medalName->text, "Calorie Starter");
  EXPECT_EQ(detail->medalRankText->text, "Winner no. 41 of this medal");
  EXPECT_EQ(detail->medalTimeText->text, "Won on " + MedalDetailsUI::ObtainDate(MedalController::instance->currentMedal.obtain_at));
  loop().RunFor(2.6);
  EXPECT_TRUE(detail->medalControl->canTouch);

  // Shared: a PNG of the card reaches the share sheet, the background and the gold medal in it.
  engine::SimSystem::Install();
  auto renderer = std::make_unique<engine::render::Renderer>(1920, 1080);
  renderer->InstallScreenCapture();
  engine::render::Renderer::SetSpriteResolver([](const engine::ui::Image& image) {
    auto sprite = PictureHolder::SpriteOf(&image);
    return sprite ? sprite : engine::render::Renderer::FindSprite(image.sprite);
  });
  ASSERT_TRUE(detail->shareBtn->Click());
  ASSERT_TRUE(loop().RunUntilFrozen([] { return !engine::SimSystem::Shared().empty(); }, 10));
  const std::string file = engine::SimSystem::Shared()[0].first;
  EXPECT_EQ(file.substr(file.size() - 4), ".png");
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::Image png;
  ASSERT_EQ(engine::Image::Decode(bytes, png), engine::ImageError::None);
  auto* card = MedalShareUI::instance;
  EXPECT_FLOAT_EQ(card->scale, 1920.0f / 1624.0f);
  EXPECT_EQ(png.width(), 1920);
  EXPECT_NEAR(png.height(), 886, 1);
  const uint8_t bg[3] = {24, 44, 120};
  ExpectColour(png.GetPixel(40, 40), bg, "card background");
  // The icon: 400 units left of the card's centre and 40 above it, at the card's scale.
  const int ix = static_cast<int>(960 - 400 * card->scale), iy = static_cast<int>(png.height() / 2 - 40 * card->scale);
  ExpectColour(png.GetPixel(ix, iy), RF::kArtOwned, "medal icon");
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return card->shares == 1; }, 5));
  engine::render::Renderer::SetSpriteResolver(nullptr);
  renderer.reset();

  // Another avatar: chosen, saved and kept.
  UIManager::instance->ShowPage(UIPageType::Avatar);
  auto* avatars = UIManager::instance->GetPage(UIPageType::Avatar)->GetComponent<AvatarUI>();
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return avatars->rows.size() == 3; }, 10));
  EXPECT_EQ(Util::GetAvatarString(avatars->rows[0]->index), "P50001");  // the default on top
  EXPECT_TRUE(avatars->usingText->gameObject()->activeSelf());
  auto* row = avatars->RowOf("P50002");
  ASSERT_NE(row, nullptr);
  engine::ui::PointerEventData tap;
  row->OnPointerClick(tap);
  EXPECT_TRUE(avatars->saveBtn->gameObject()->activeSelf());
  ASSERT_TRUE(avatars->saveBtn->Click());
  ASSERT_TRUE(loop().RunUntilFrozen([] { return engine::KeyValueStore::Get().GetString(AvatarManager::kStoreKey) == "P50002"; }, 10));
  auto changes = Posts(RequestUrl::changeAvatarUrl);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (json{{"type", "use"}, {"avatar", "P50002"}}));
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->avatar, "P50002");
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return AvatarManager::Instance()->curAid() == "P50002"; }, 10));
  EXPECT_EQ(avatars->avatarItemManager.confirmItem, avatars->RowOf("P50002"));
  EXPECT_TRUE(AvatarDownload::GetCachedAvatar("P50002") != nullptr);

  // The skin colour: chosen on the appearance tab, saved to the account.
  auto tabRoot = engine::GameObject::Create("AppearanceTab", UIManager::instance->gameObject());
  auto* tab = AppearanceUI::Build(tabRoot.get(), AppearanceUI::AppearanceUseSceneType::Setting);
  PlayerMaterial skin;
  tab->femaleMaterial = {&skin};
  loop().RunFrames(2);
  tab->Select(4);
  loop().RunFrame();
  EXPECT_EQ(skin.colors.at("_Color"), Util::GetColorFromString("#F1C27DFF"));
  ASSERT_TRUE(tab->IsAnythingChanged());
  bool saved = false;
  tab->SaveSettings([&] { saved = true; });
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return saved; }, 10));
  EXPECT_EQ(GameController::manager->userInfo.skin, 4u);
  EXPECT_EQ(services.Accounts().ProfileOf(LocalServices::kRiderAccount)->skin, 4);
  EXPECT_FALSE(tab->IsAnythingChanged());
}

TEST_F(RewardsAppTest, AWonRaceReleasesItsMedalOnceThreeSecondsAfterTheRanks) {
  RF::rulesOn = true;
  LocalEventFixture::leadersAhead = false;
  double ranksAt = -1;
  std::vector<double> postsAt;
  auto prior = EventApi::eventHooks.checkMatchOverPopMedal;
  RideScriptOptions opt;
  bool wrapped = false;
  opt.eachSecond = [&](int) {
    if (wrapped) return;
    wrapped = true;
    auto check = EventApi::eventHooks.checkMatchOverPopMedal;
    EventApi::eventHooks.checkMatchOverPopMedal = [&, check](bool first) {
      if (ranksAt < 0) ranksAt = loop().Time();  // the first rank answer
      if (check) check(first);
    };
    MedalController::hooks.confirm = [&](api::MedalType t, double v) {
      postsAt.push_back(loop().Time());
      NetworkController::manager->ConfimShowMedal(t, v, {});
    };
  };
  std::vector<int> tips;
  bool banner = false;
  auto prev = opt.eachSecond;
  opt.eachSecond = [&, prev](int s) {
    prev(s);
    auto* go = engine::GameObject::FindObject("AdSpceTip");
    auto* tip = go ? go->GetComponent<AdSpceTip>() : nullptr;
    if (!tip) return;
    banner = banner || (tip->actived && tip->topPanel->activeSelf());
    if (tip->currentTipInfo && (tips.empty() || tips.back() != tip->currentTipInfo->type)) tips.push_back(tip->currentTipInfo->type);
  };
  RideResult r = Ride("signin; connect; race; ride 8; finish", opt);
  ASSERT_TRUE(r.ok);
  // The sponsored race: its record asked for with the race's id, the banner and the halfway tip.
  auto ads = services.Http().RequestsTo("/api/v2/match/ad");
  ASSERT_FALSE(ads.empty());
  EXPECT_EQ(ads[0].Param("sid"), std::to_string(LocalEventFixture::kRaceId));
  EXPECT_EQ(ads[0].Param("mapid"), std::to_string(LocalServices::kFixtureMapId));
  EXPECT_TRUE(banner);
  EXPECT_NE(std::find(tips.begin(), tips.end(), 1), tips.end());
  EXPECT_FALSE(services.Http().RequestsTo("/pictures/ad/half.png").empty());
  loop().RunFor(4);
  MedalController::hooks.confirm = nullptr;
  EventApi::eventHooks.checkMatchOverPopMedal = prior;
  ASSERT_GE(ranksAt, 0);
  std::vector<json> race;
  for (const auto& c : Posts(RequestUrl::confimShowMedalUrl))
    if (c["type"] != "cal" && c["type"] != "distance") race.push_back(c);
  ASSERT_EQ(race.size(), 1u) << race[0].dump() << race.back().dump();
  EXPECT_EQ(race[0]["type"], "match_num");
  EXPECT_EQ(race[0]["value"], LocalEventFixture::kRaceId);
  ASSERT_FALSE(postsAt.empty());
  EXPECT_NEAR(postsAt.back() - ranksAt, 3.0, 0.1);
  auto* mm = MedalManager::Instance();
  EXPECT_EQ(mm->Rule(api::MedalType::match_num)->target, MedalManager::kDisabled);
  EXPECT_EQ(mm->Rule(api::MedalType::champion_num)->target, MedalManager::kDisabled);
  // The release answer comes in wall-clock time.
  EXPECT_TRUE(loop().RunUntilFrozen([] { return MedalController::instance->shareMedalDic.count(RF::kRaceMedal) == 1; }, 10));
}

}  // namespace
}  // namespace quorin::app
