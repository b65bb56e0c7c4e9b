/*
 * Runs the asset catalogue, the preload, map downloads and the scene loaders against a local asset
 * server held by the fixture. The fixture points the engine at that server and takes its catalogue
 * before a test body runs. The tests start asynchronous work and turn the loop until a callback, a
 * result or a flag tells its end. Hooks and download handlers are static and often capture locals
 * by reference, so a test that sets them has to undo it before those locals go.
 */
#include "shell/assets/AddressableManager.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/assets/AddressableMapLoader.h"
#include "shell/assets/AddressableSceneLoader.h"
#include "shell/assets/AddressableThunkLoader.h"
#include "local/servers/AssetServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Builds one well-formed map entry with its numbers written as text, the form ParseMapInfo
// expects. The empty texts cover the defaults: an empty offset has to read as 0 and an empty scale
// as 1.
json Map(int id, const std::string& label, int64_t size = 1000) {
  return json{{"map_id", id},        {"map_name", "Map " + label}, {"label", label},      {"map_size", size},
              {"isReverseX", false}, {"isReverseZ", true},         {"offsetX", "1.5"},    {"offsetZ", ""},
              {"scaleFactorX", ""},  {"scaleFactorZ", "2"},        {"correspondingLongitude", "116.25"},
              {"correspondingLatitude", "39.5"}};
}

class AddressableManagerTest : public quorin::testing::DataDirTest {
 protected:
  // The order matters: the assets are reset first, and the URL stands in the configuration before
  // ConfigureCatalog and the update run. The assertions are fatal, and a fatal failure in SetUp
  // keeps the test body from running, so no test works without a catalogue.
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Assets::Reset();
    engine::AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
    AddressableInfo::isCheckAssetsUpdata = false;
    AddressableManager::ConfigureCatalog();
    // What the start-up check does first: take the remote catalogue.
    auto update = engine::Assets::UpdateCatalogs();
    ASSERT_TRUE(loop().RunUntil([&] { return update.IsDone(); }, 20));
    ASSERT_TRUE(update.Succeeded()) << update.Error();
  }
  void TearDown() override {
    engine::Assets::Reset();
    engine::AppConfig::Unset("asset_catalog_url");
    DataDirTest::TearDown();
  }
  // Turns a task into a plain value by running it detached until it has stored its result. T has
  // to be default-constructible, because a task that misses the limit gives T{} along with a
  // recorded failure.
  template <typename T>
  T Await(engine::Task<T> task) {
    std::optional<T> out;
    // The lambda captures nothing and takes the task and the target as parameters: parameters are
    // kept in the coroutine frame, while captures would go with the temporary lambda once the
    // coroutine suspends.
    engine::StartDetached([](engine::Task<T> t, std::optional<T>* o) -> engine::Task<void> {
      *o = co_await t;
    }(std::move(task), &out));
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns T.
    EXPECT_TRUE(loop().RunUntil([&] { return out.has_value(); }, 20));
    return out.value_or(T{});
  }

  quorin::testing::AssetServer srv;
  AddressableManager am;
};

TEST_F(AddressableManagerTest, MapTableReadsNumberTextsAndStopsAtTheFirstBadEntry) {
  std::string error;
  ASSERT_TRUE(am.ParseMapInfo(json::array({Map(600, "NKS", 10485760), Map(601, "HY")}), &error)) << error;
  const auto& m = am.mapInfoDic.at(600);
  EXPECT_FLOAT_EQ(m.offsetX, 1.5f);
  EXPECT_FLOAT_EQ(m.offsetZ, 0.0f);
  EXPECT_FLOAT_EQ(m.scaleFactorX, 1.0f);
  EXPECT_FLOAT_EQ(m.scaleFactorZ, 2.0f);
  EXPECT_TRUE(m.isReverseZ);
  EXPECT_EQ(am.GetSizeByMapLabel("NKS"), 10485760);
  EXPECT_EQ(am.GetSizeByMapId(601), 1000);
  EXPECT_EQ(am.GetSizeByMapLabel("none"), 0);

  json number = Map(602, "B");
  number["offsetX"] = 0.5;
  json missing = Map(603, "C");
  missing.erase("label");
  json unparsable = Map(604, "D");
  unparsable["scaleFactorZ"] = "1,5";
  // Four kinds of bad entry: a JSON number where text is expected, a missing label, a decimal
  // comma and an id already in the table. The first parse left two maps, so a size of 1 also shows
  // that a new parse drops the entries of the previous one.
  for (const json& bad : {number, missing, unparsable, Map(600, "E")}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_FALSE(am.ParseMapInfo(json::array({Map(600, "A"), bad}), &error));
    EXPECT_EQ(am.mapInfoDic.size(), 1u);  // the entry before stays
  }
}

TEST_F(AddressableManagerTest, CachedMapLabelsCompareWhole) {
  AddressableManager::AddCachedMap("M1");
  AddressableManager::AddCachedMap("M2");
  AddressableManager::AddCachedMap("M2");
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("cachedMap"), "M1|M2|");
  // "M" is its own map, not part of "M1".
  AddressableManager::AddCachedMap("M");
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("cachedMap"), "M1|M2|M|");
  // The stored text ends with a separator, so splitting it gives a fourth, empty entry. Code that
  // walks this list has to expect it.
  EXPECT_EQ(AddressableManager::GetCachedMaps(), (std::vector<std::string>{"M1", "M2", "M", ""}));
  AddressableManager::RemoveCachedMaps();
  EXPECT_TRUE(AddressableManager::GetCachedMaps().empty());
}

TEST_F(AddressableManagerTest, TerrainLabelsAndLanguageList) {
  AddressableInfo::UpdateTerrainLabel(2);
  EXPECT_EQ(AddressableInfo::terrainLabel, "_751");
  AddressableInfo::UpdateTerrainLabel(1);
  EXPECT_EQ(AddressableInfo::terrainLabel, "_huanyi");
  // Capture has to begin before the call whose message is looked for; 5 has no label and takes the
  // error path.
  engine::Log::StartCapture();
  AddressableInfo::UpdateTerrainLabel(5);
  EXPECT_EQ(AddressableInfo::terrainLabel, "");
  EXPECT_TRUE(engine::Log::CapturedContains("event matchFrom error"));
  EXPECT_EQ(AddressableManager::ParseLanguageList(R"({"FileName": "zh-cn.json,en.json"})"),
            (std::vector<std::string>{"zh-cn.json", "en.json"}));
  EXPECT_TRUE(AddressableManager::ParseLanguageList("{").empty());
  EXPECT_EQ(Await(am.GetLanguageList()), (std::vector<std::string>{"en.json", "zh-cn.json"}));
}

TEST_F(AddressableManagerTest, StartUpCheckReportsNeedThenPreloadsWithProgress) {
  // Starts at -1 so that a reported size of 0 would also end the wait below.
  int64_t need = -1;
  int complete = 0, noUpdate = 0, progress = 0;
  std::string failed;
  am.SetCallBack([&](int64_t b) { need = b; }, [&] { ++complete; }, [&] { ++noUpdate; },
                 [&](float, float) { ++progress; });
  am.SetFailedCallBack([&](const std::string& e) { failed = e; });
  am.GetDownloadAssets();
  // A failure ends the wait as well; the size check that follows then fails, because need is still
  // -1.
  ASSERT_TRUE(loop().RunUntil([&] { return need >= 0 || !failed.empty(); }, 20)) << failed;
  EXPECT_EQ(need, srv.BytesOfLabels("default,preload"));
  EXPECT_EQ(am.totalDownloadSize, need);
  am.DownloadAsset();
  ASSERT_TRUE(loop().RunUntil([&] { return complete > 0 || !failed.empty(); }, 20)) << failed;
  EXPECT_GT(progress, 0);
  // Null need/complete/progress keep theirs; the no-update callback is always replaced.
  am.SetCallBack(nullptr, nullptr, [&] { noUpdate += 10; }, nullptr);
  am.GetDownloadAssets();
  // With the preload stored, the second check takes the no-update path. The new callback adds 10
  // where the first would have added 1, so a count of 10 shows that the callback was replaced.
  ASSERT_TRUE(loop().RunUntil([&] { return noUpdate == 10; }, 20));
  EXPECT_TRUE(am.OnCheckCompleteUpdate && am.OnCompleteDownload && am.OnUpdate);
}

TEST_F(AddressableManagerTest, CorruptedPreloadBundleFailsInsteadOfHanging) {
  srv.CorruptBundle("preload_pack");
  int complete = 0;
  std::string failed;
  // The download is started from inside the size callback, so check and download form one chain
  // that has to end in the failure callback.
  am.SetCallBack([&](int64_t) { am.DownloadAsset(); }, [&] { ++complete; }, nullptr, nullptr);
  am.SetFailedCallBack([&](const std::string& e) { failed = e; });
  am.GetDownloadAssets();
  ASSERT_TRUE(loop().RunUntil([&] { return !failed.empty(); }, 20));
  EXPECT_EQ(complete, 0);
}

TEST_F(AddressableManagerTest, MapDownloadThenRideLoadsItOffline) {
  ASSERT_TRUE(am.ParseMapInfo(json::array({Map(600, "NKS"), Map(601, "HY")})));
  int progressCalls = 0, completeCalls = 0;
  std::vector<float> seen;  // the map's percent at each progress call
  // Handlers are registered under an owner, here the fixture. This one captures locals by
  // reference, so it is removed further down, before they go.
  AddressableManager::AddDowwnloadingMapHandle(this, [&] {
    ++progressCalls;
    seen.push_back(am.mapInfoDic.at(600).percent);
    EXPECT_EQ(am.mapInfoDic.at(600).downloadState, DownloadState::Downloading);
  });
  // Adds 100 so that a second registration would show: the count below has to stay under 100.
  AddressableManager::AddDowwnloadingMapHandle(this, [&] { progressCalls += 100; });  // same owner: ignored
  AddressableManager::AddDownloadMapCompleteHandle(this, [&] { ++completeCalls; });
  EXPECT_TRUE(Await(am.IsNeedDownloadMap("NKS")));
  EXPECT_TRUE(Await(am.DownloadMapByLable("NKS")));
  EXPECT_EQ(am.mapInfoDic.at(600).downloadState, DownloadState::Downloaded);
  EXPECT_FLOAT_EQ(am.mapInfoDic.at(600).percent, 1.0f);
  EXPECT_GE(progressCalls, 1);
  EXPECT_LT(progressCalls, 100);
  // However quickly the bytes came, the last progress call saw the whole map.
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(completeCalls, 1);
  // The label enters the cached list on success only; after a corrupted bundle the list stays
  // empty.
  EXPECT_EQ(AddressableManager::GetCachedMaps().at(0), "NKS");
  AddressableManager::RemoveDowwnloadingMapHandle(this);
  AddressableManager::RemoveDownloadMapCompleteHandle(this);

  // The ride scene: the map comes from the cache, with the server gone.
  srv.http().Stop();
  std::vector<std::string> order;
  AddressableMapLoader::routeNetInit = [&](engine::GameObject* rn) -> engine::Task<bool> {
    order.push_back("routeNet:" + rn->name());
    co_return true;
  };
  AddressableMapLoader::rideDriverInit = [&] { order.push_back("driver"); };
  auto scene = engine::GameObject::Create("RideScene");
  auto holder = engine::GameObject::Create("MapLoader", scene.get());
  auto* loader = holder->AddComponent<AddressableMapLoader>();
  // The label is set before the loop turns, because the load started by Start builds its asset
  // keys from mapLabel.
  loader->SetLabel("NKS");
  std::optional<bool> ok;
  loader->onFinished = [&](bool r, const std::string&) {
    ok = r;
    order.push_back(loader->terrain ? "terrain placed" : "no terrain yet");
  };
  ASSERT_TRUE(loop().RunUntil([&] { return ok.has_value(); }, 20));
  EXPECT_TRUE(*ok);
  EXPECT_EQ(order, (std::vector<std::string>{"routeNet:RouteNet", "driver", "terrain placed"}));
  // The terrain goes under the loader's parent, as a sibling of the loader's object and not as its
  // child.
  EXPECT_EQ(loader->terrain->parent(), scene.get());
  auto* inst = loader->terrain->GetComponent<AssetInstance>();
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->asset->address(), "Assets/_AB/Maps/NKS/NKS_Terrain.prefab");
  AddressableMapLoader::routeNetInit = nullptr;
  AddressableMapLoader::rideDriverInit = nullptr;

  // A map that was never downloaded cannot load offline: the loading ends with a failure.
  auto holder2 = engine::GameObject::Create("MapLoader2", scene.get());
  auto* loader2 = holder2->AddComponent<AddressableMapLoader>();
  loader2->SetLabel("HY");
  std::optional<bool> ok2;
  loader2->onFinished = [&](bool r, const std::string&) { ok2 = r; };
  ASSERT_TRUE(loop().RunUntil([&] { return ok2.has_value(); }, 20));
  EXPECT_FALSE(*ok2);
  // The failure comes while the templates load, before anything is placed, so the pointer is still
  // null.
  EXPECT_EQ(loader2->terrain, nullptr);
}

TEST_F(AddressableManagerTest, CorruptedMapBundleIsAFailedDownload) {
  ASSERT_TRUE(am.ParseMapInfo(json::array({Map(601, "HY")})));
  srv.CorruptBundle("map_hy");
  int completeCalls = 0;
  AddressableManager::AddDownloadMapCompleteHandle(this, [&] { ++completeCalls; });
  EXPECT_FALSE(Await(am.DownloadMapByLable("HY")));
  AddressableManager::RemoveDownloadMapCompleteHandle(this);
  EXPECT_EQ(am.mapInfoDic.at(601).downloadState, DownloadState::Failed);
  EXPECT_EQ(completeCalls, 0);
  EXPECT_TRUE(AddressableManager::GetCachedMaps().empty());
  // The map still counts as one to download, so a damaged bundle is not taken for a stored one.
  EXPECT_TRUE(Await(am.IsNeedDownloadMap("HY")));
}

TEST_F(AddressableManagerTest, DesktopUpdateSwitchFollowsTheHeadStatus) {
  // The function sends a HEAD request for disable_win32 under the given base, and status 204
  // switches updates off. A path without a route and a server that cannot be reached both leave
  // them on.
  srv.http().Route("HEAD", "/switch/disable_win32", [](const auto&) { return testing::LocalHttpServer::Reply::Status(204); });
  EXPECT_TRUE(Await(AddressableManager::win32NeedToDisableResourceUpdate(srv.BaseUrl() + "/switch")));
  EXPECT_FALSE(Await(AddressableManager::win32NeedToDisableResourceUpdate(srv.BaseUrl() + "/none")));
  EXPECT_FALSE(Await(AddressableManager::win32NeedToDisableResourceUpdate("http://127.0.0.1:1/x")));
}

TEST_F(AddressableManagerTest, MapStillIncompleteAfterItsDownloadIsAFailure) {
  ASSERT_TRUE(am.ParseMapInfo(json::array({Map(600, "NKS")})));
  // The map's bundle arrives slowly; meanwhile the catalogue moves to a new map revision, so the
  // finished download leaves the map incomplete.
  std::string file = srv.BundleFile("map_nks");
  // Reads the real bundle so that the delayed reply carries valid bytes; the failure then comes
  // from the changed catalogue and not from the content.
  std::ifstream in(srv.Folder() + "/assets/" + file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto slow = testing::LocalHttpServer::Reply::Text(bytes);
  slow.contentType = "application/octet-stream";
  slow.delaySeconds = 0.5;
  srv.http().FailNext("/assets/" + file, slow);
  std::optional<bool> result;
  // Started detached and not through Await, because the test has to act while the download is
  // still running.
  engine::StartDetached([](AddressableManager* m, std::optional<bool>* r) -> engine::Task<void> {
    *r = co_await m->DownloadMapByLable("NKS");
  }(&am, &result));
  // Waits until the request has reached the server. An earlier rebuild could let the download
  // begin under the new catalogue, and nothing would be left incomplete.
  ASSERT_TRUE(loop().RunUntil([&] { return !srv.http().RequestsTo("/assets/" + file).empty(); }, 20));
  srv.Rebuild("2", "", 1);
  auto update = engine::Assets::UpdateCatalogs();
  ASSERT_TRUE(loop().RunUntil([&] { return update.IsDone() && result.has_value(); }, 20));
  EXPECT_FALSE(*result);
  EXPECT_EQ(am.mapInfoDic.at(600).downloadState, DownloadState::Failed);
  EXPECT_TRUE(AddressableManager::GetCachedMaps().empty());
}

TEST_F(AddressableManagerTest, StreamedTerrainAndBlocks) {
  AddressableInfo::terrainLabel = "_751";
  auto root = engine::GameObject::Create("Ride");
  std::vector<AddressableSceneLoader*> blocks;
  // Set before the component exists, so the list cannot be delivered unseen. The hook writes to a
  // local and is cleared right after the wait.
  AddressableThunkLoader::setBlocks = [&](const std::vector<AddressableSceneLoader*>& b) { blocks = b; };
  auto* thunks = root->AddComponent<AddressableThunkLoader>();
  ASSERT_TRUE(loop().RunUntil([&] { return !blocks.empty() || thunks->failed; }, 20));
  AddressableThunkLoader::setBlocks = nullptr;
  ASSERT_EQ(blocks.size(), 1u);  // "Terrain_751" lists one block
  EXPECT_EQ(AddressableInfo::terrainLabel, "");
  auto* a = blocks[0];
  EXPECT_EQ(a->Key(), "Assets/AddressableStreamingHelper/DATASETS/BlockA.prefab");
  a->LoadScene();
  ASSERT_TRUE(loop().RunUntil([&] { return !a->loading(); }, 20));
  EXPECT_TRUE(a->loaded());
  EXPECT_EQ(a->gameObject()->ChildCount(), 1);
  a->UnloadScene();
  loop().RunFrames(2);
  EXPECT_FALSE(a->loaded());
  EXPECT_EQ(a->gameObject()->ChildCount(), 0);
  // A block whose template is missing ends its loading and may be asked again.
  auto missing = engine::GameObject::Create("BlockB", root.get());
  auto* b = missing->AddComponent<AddressableSceneLoader>();
  b->LoadScene();
  ASSERT_TRUE(loop().RunUntil([&] { return !b->loading(); }, 20));
  EXPECT_FALSE(b->loaded());
  EXPECT_TRUE(b->failed);
}

}  // namespace
}  // namespace quorin
