// The streamed banks of the rowing course: tile names from the race detail, tiles loaded within
// 800 m of the own boat and released behind it through the real asset catalogue, and a tile that
// failed to load tried again at the next check.
#include "rowing/race/UnlimitRowingLoad.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/assets/AssetBuilder.h"
#include "engine/assets/Assets.h"
#include "shell/assets/AddressableManager.h"
#include "local/servers/AssetServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::GameObject;

// The folder constants end in "G_" or "Y_", so G("01") is the full name ".../G/G_01" that LoadData
// returns; ".prefab" is added separately where the asset key is meant.
std::string G(const std::string& n) { return std::string(UnlimitRowingLoad::kFolderG) + n; }
std::string Y(const std::string& n) { return std::string(UnlimitRowingLoad::kFolderY) + n; }

// The slot index wraps round the list: slot 4 on {1, 2} gives 4 mod 2 = 0, so number 1, and slot 3
// gives 3 mod 2 = 1, so number 2. Numbers are padded to two digits and longer ones stay whole. A
// negative index or an empty list has to give "" before the modulo is taken.
TEST(UnlimitRowingLoadNames, SlotIndexAndSideListGiveTheTileName) {
  auto go = GameObject::Create("Banks");
  auto* load = go->AddComponent<UnlimitRowingLoad>();
  std::optional<UnlimitRowingLoad::Race> race = UnlimitRowingLoad::Race{10, {}, {}};
  // Captured by reference, so changing `race` below takes effect at the next call without
  // installing a new source.
  load->raceSource = [&race] { return race; };
  struct Case {
    const char* what;
    uint32_t map;
    int index;
    std::vector<int> data;
    std::string name;
  } cases[] = {
      {"first slot", 10, 0, {1, 2}, G("01")},
      {"the list repeats", 10, 4, {1, 2}, G("01")},
      {"second of two", 10, 3, {1, 2}, G("02")},
      {"two digits as they are", 9, 0, {12}, G("12")},
      {"three digits as they are", 9, 0, {123}, G("123")},
      {"map 11 takes the Y folder", 11, 7, {3}, Y("03")},
      {"a negative slot", 10, -1, {1}, ""},
      {"no numbers", 10, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    race->mapId = c.map;
    EXPECT_EQ(load->LoadData(c.index, c.data), c.name);
  }
  race.reset();
  EXPECT_EQ(load->GetTargetFolder(), UnlimitRowingLoad::kFolderG) << "no race detail";
}

// Runs the component against a local asset server, so a load goes through catalogue, bundle and
// slot. The boat and the race detail come from the two flags at the end, which a test may flip
// between checks.
class BankStreamingTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Assets::Reset();
    // Tiles 01 to 03 exist and nothing else does, which lets a test ask for 07 to get a failing
    // load.
    srv.AddExtraBundles([](engine::AssetBuilder& b) {
      b.Bundle("row_banks", {"rowbanks"});
      for (const char* n : {"01", "02", "03"}) b.Add(G(n) + ".prefab", std::string("bank tile ") + n);
    });
    // The address has to be set before ConfigureCatalog, and the catalogue has to be fetched
    // before a slot can find its tile.
    engine::AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
    AddressableManager::ConfigureCatalog();
    UpdateCatalog();
    root = GameObject::Create("Course");
    boat = GameObject::Create("Boat", root.get()).get();
    leftBank = GameObject::Create("LeftBank", root.get()).get();
    // The bank is moved sideways and not along z, so the local z of a slot is also its place on
    // the course.
    leftBank->transform().SetLocalPosition({-20, 0, 0});
  }
  void TearDown() override {
    // The scene goes first and gets one frame to finish its destruction while the assets it holds
    // still exist; the asset state is reset after that.
    root.reset();
    loop().RunFrames(1);
    engine::Assets::Reset();
    engine::AppConfig::Unset("asset_catalog_url");
    DataDirTest::TearDown();
  }
  void UpdateCatalog() {
    auto update = engine::Assets::UpdateCatalogs();
    ASSERT_TRUE(loop().RunUntil([&] { return update.IsDone(); }, 20));
    ASSERT_TRUE(update.Succeeded()) << update.Error();
  }
  // Sets `index` by hand, as the list of a bank expects; the slot belongs to the left bank and
  // goes with `root`.
  UnlimitMesh* Slot(float z, int index) {
    auto go = GameObject::Create("Slot" + std::to_string(index), leftBank);
    go->transform().SetLocalPosition({0, 0, z});
    auto* m = go->AddComponent<UnlimitMesh>();
    m->index = index;
    return m;
  }
  // `left` is copied into the source, while `detail` and `boatShown` are read through `this` at
  // each call. The right list stays empty, so these tests concern one bank.
  UnlimitRowingLoad* Banks(std::vector<int> left) {
    auto* load = root->AddComponent<UnlimitRowingLoad>();
    load->raceSource = [this, left] {
      return detail ? std::optional<UnlimitRowingLoad::Race>(UnlimitRowingLoad::Race{10, left, {}}) : std::nullopt;
    };
    load->ownBoat = [this] { return boatShown ? boat : nullptr; };
    return load;
  }
  // Runs until the next check has run and its loads are done.
  void NextCheck(UnlimitRowingLoad* load) {
    // Runs just the rest of the 2 s period: after 1.5 s the timer holds 1.5, so 0.55 s more
    // crosses the mark once. The extra 0.05 s leaves room for the frame step.
    const float before = load->timer;
    loop().RunFor(2.05 - before);
    loop().RunUntil([load] {
      for (auto* s : load->leftList)
        if (s->loading()) return false;
      return true;
    }, 10);
  }
  // Asks for exactly one child as well as the loaded state, so a tile stacked on an old one, or
  // one left behind by a release, does not pass as shown.
  static std::string Tile(UnlimitMesh* s) {
    return s->loaded() && s->gameObject()->ChildCount() == 1 ? s->meshName : "";
  }

  testing::AssetServer srv;
  std::shared_ptr<GameObject> root;
  GameObject* boat = nullptr;
  GameObject* leftBank = nullptr;
  bool detail = true, boatShown = true;
};

TEST_F(BankStreamingTest, TilesLoadWithin800mOfTheBoatAndUnloadBehindIt) {
  UnlimitRowingLoad* load = Banks({1, 2});
  // Slots at 0, 400, 800 and 1200 m with the list {1, 2} ask for tiles 01, 02, 01 and 02.
  for (int i = 0; i < 4; ++i) load->leftList.push_back(Slot(400.0f * i, i));
  loop().RunFor(1.5);
  EXPECT_FALSE(load->leftList[0]->loading() || load->leftList[0]->loaded()) << "no check before 2 s";
  NextCheck(load);
  ASSERT_EQ(load->target(), boat);
  EXPECT_EQ(Tile(load->leftList[0]), G("01"));
  EXPECT_EQ(Tile(load->leftList[1]), G("02"));
  EXPECT_EQ(Tile(load->leftList[2]), "") << "exactly 800 m away stays empty";
  EXPECT_EQ(Tile(load->leftList[3]), "");
  EXPECT_EQ(load->leftList[0]->gameObject()->Child(0)->transform().localPosition().z, 0);

  // 1000 m on: the slot 1000 m behind goes, 400 m stays, 800 m and 1200 m come.
  boat->transform().SetLocalPosition({0, 0, 1000});
  // From 1000 m the slots are 1000, 600, 200 and 200 m away, so the first is released and the
  // other three are held.
  NextCheck(load);
  EXPECT_EQ(Tile(load->leftList[0]), "");
  EXPECT_EQ(load->leftList[0]->gameObject()->ChildCount(), 0);
  EXPECT_EQ(Tile(load->leftList[1]), G("02"));
  EXPECT_EQ(Tile(load->leftList[2]), G("01"));
  EXPECT_EQ(Tile(load->leftList[3]), G("02"));

  // Without a race detail the banks stay as they are.
  detail = false;
  // Back at 0 the slot at 1200 m would be out of range, so its tile staying shows that the check
  // left the bank alone.
  boat->transform().SetLocalPosition({0, 0, 0});
  NextCheck(load);
  EXPECT_EQ(Tile(load->leftList[3]), G("02"));
}

TEST_F(BankStreamingTest, NothingLoadsUntilTheOwnBoatExists) {
  boatShown = false;
  UnlimitRowingLoad* load = Banks({1});
  load->leftList.push_back(Slot(0, 0));
  NextCheck(load);
  EXPECT_EQ(load->target(), nullptr);
  // Counts attempts and not tiles, so a load that was started and then failed would be noticed
  // too.
  EXPECT_EQ(load->leftList[0]->loadAttempts, 0);
  boatShown = true;
  NextCheck(load);
  EXPECT_EQ(Tile(load->leftList[0]), G("01"));
}

TEST_F(BankStreamingTest, AFailedTileIsLoggedAndTriedAgainAtTheNextCheck) {
  engine::Log::StartCapture();
  UnlimitRowingLoad* load = Banks({7});  // G_07 is not in the catalogue yet
  UnlimitMesh* slot = Slot(100, 0);
  load->leftList.push_back(slot);
  NextCheck(load);
  EXPECT_FALSE(slot->loading()) << "a failed load ends the loading";
  EXPECT_FALSE(slot->loaded());
  EXPECT_TRUE(slot->failed);
  EXPECT_EQ(slot->loadAttempts, 1);
  EXPECT_TRUE(engine::Log::CapturedContains(G("07") + ".prefab"));
  engine::Log::StopCapture();

  NextCheck(load);
  EXPECT_EQ(slot->loadAttempts, 2) << "tried again, not left loading for the rest of the race";
  EXPECT_FALSE(slot->loading());

  // Once the catalogue holds the tile, the next check shows it.
  srv.AddExtraBundles([](engine::AssetBuilder& b) { b.Bundle("row_banks_more", {"rowbanks"}).Add(G("07") + ".prefab", "tile 7"); });
  // The new bundle is unknown to the client until it fetches the catalogue again.
  UpdateCatalog();
  NextCheck(load);
  EXPECT_EQ(Tile(slot), G("07"));
  // Two failed loads and the one that succeeded.
  EXPECT_EQ(slot->loadAttempts, 3);
}

// 38 slots from -100 m at 100 m spacing end at -100 + 37 * 100 = 3600 m, past the 3500 m that the
// banks must cover.
TEST_F(BankStreamingTest, TheModelledBanksCoverTheLongestCourse) {
  auto right = GameObject::Create("RightBank", root.get());
  UnlimitRowingLoad* load = UnlimitRowingLoad::BuildModel(root.get(), leftBank, right.get());
  ASSERT_EQ(load->leftList.size(), static_cast<size_t>(UnlimitRowingLoad::kSlotsPerBank));
  ASSERT_EQ(load->rightList.size(), load->leftList.size());
  EXPECT_EQ(load->rightList[5]->index, 5);
  EXPECT_LE(load->leftList.front()->gameObject()->transform().Position().z, 0);
  EXPECT_GE(load->leftList.back()->gameObject()->transform().Position().z, 3500);
  EXPECT_FLOAT_EQ(load->leftList[3]->gameObject()->transform().Position().x, -20);
}

}  // namespace
}  // namespace quorin
