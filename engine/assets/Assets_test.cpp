/*
 * Exercises the static Assets interface against bundles that AssetBuilder writes into a temporary
 * folder, which a local HTTP server hands out under /cdn. The fixture publishes a small catalogue,
 * points Assets at it and pumps the engine loop until an operation is done, because operations
 * complete in later frames. Tests then judge the operation's status and result, the files left in
 * the cache folder and the requests the server recorded. Assets keeps its state in statics, so
 * Configure or Reset stands for a restart of the app with its cache files still in place, and
 * teardown resets it before the next test.
 */
#include "engine/assets/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetBuilder.h"
#include "engine/image/Image.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;
using quorin::testing::LocalHttpServer;

// Repeatable filler that depends only on `n` and `seed`, so a test can rebuild the expected bytes
// instead of keeping them. The `i >> 7` term stops the data from repeating every 256 bytes. With
// seed 1 byte 0 is 7, with seed 5 it is 35: two seeds that differ by 4 differ by 28 (mod 256) at
// every position.
std::string Blob(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 7)) & 0xFF);
  return s;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

class AssetsTest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    served = fs::path(data().Root()) / "cdn";
    // A failed ASSERT here makes gtest skip the test body; TearDown still runs.
    ASSERT_TRUE(server.Start());
    server.ServeStatic("/cdn", served.string());
  }
  void TearDown() override {
    // Running operations are ended while the server and the data folder still exist.
    Assets::Reset();
    server.Stop();
    DataDirTest::TearDown();
  }

  // Shared by the published and the shipped catalogue: identical contents give "base" the same
  // hash in both, which the shipped-copy test relies on. The picture is 4 wide, the width the
  // tests look for.
  static void AddBase(AssetBuilder& b) {
    b.Bundle("base", {"default"})
        .Add("Assets/_AB/Locales/url.json", R"({"FileName":"zh-cn.json,en.json"})")
        .Add("Assets/_AB/Flags/cn.png", Image(4, 2, {200, 0, 0, 255}).EncodeToPNG());
  }

  // The fixture content: two preload labels, a map with a shared dependency.
  AssetBuilder::Result Publish(const std::string& version, unsigned seed = 1) {
    // `version` also goes into the medal's content and `seed` into the map's, so a second call
    // with new values changes those two bundles and leaves "base" and "shared" as they were.
    // "shared" has no label and is reached only as a dependency of "map_nks". The build goes into
    // the served folder, so the server offers the new catalogue from then on.
    AssetBuilder b("main", version);
    AddBase(b);
    b.Bundle("medals", {"preload"}).Add("Assets/_AB/Medal/_Items/12.prefab", "medal-" + version);
    b.Bundle("map_nks", {"NKS"}, {"shared"}).Add("Assets/_AB/Maps/NKS/NKS_Terrain.prefab", Blob(150000, seed));
    b.Bundle("shared").Add("Assets/_AB/Shared/road.bin", Blob(50000, 99));
    auto r = b.Build(served.string());
    // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }

  // Calling this again in a test acts as a new run: Configure forgets the loaded catalogue and
  // keeps the cache. The cached catalogue is taken up only when it came from this same address.
  void UseRemote() {
    AssetSettings s;
    s.remoteCatalogUrl = server.BaseUrl() + "/cdn/catalog.json";
    Assets::Configure(s);
  }

  template <typename Op>
  void Wait(const Op& op) {
    // Completion needs frames, so the loop has to run here. A failed ASSERT leaves only this
    // helper, not the calling test, which is why callers still check the outcome themselves.
    ASSERT_TRUE(loop().RunUntil([&] { return op.IsDone(); }, 20)) << "operation did not finish";
  }

  // Initialises and applies the remote catalogue.
  void InitAndUpdate() {
    auto init = Assets::InitializeAsync();
    Wait(init);
    ASSERT_TRUE(init.Succeeded()) << init.Error();
    // No check ran before, so the update fetches the catalogue itself.
    auto up = Assets::UpdateCatalogs();
    Wait(up);
    ASSERT_TRUE(up.Succeeded()) << up.Error();
  }

  // Measured against the catalogue in use and the present cache, so the same labels give different
  // sizes as a test goes on.
  int64_t SizeOf(std::vector<std::string> labels) {
    auto op = Assets::GetDownloadSizeAsync(labels);
    Wait(op);
    EXPECT_TRUE(op.Succeeded()) << op.Error();
    return op.Result();
  }

  // `name` must be a bundle of that build.
  int64_t BundleSize(const AssetBuilder::Result& r, const std::string& name) {
    return r.catalog.FindBundle(name)->size;
  }
  // The path as the server records it, for counting requests to one bundle.
  std::string BundlePath(const AssetBuilder::Result& r, const std::string& name) {
    return "/cdn/" + r.catalog.FindBundle(name)->file;
  }

  LocalHttpServer server;
  // The folder behind /cdn. Tests change or remove files in it to alter what the server sends.
  fs::path served;
};

TEST_F(AssetsTest, CatalogueUpdateSizeDownloadLoadAndRelease) {
  auto built = Publish("v1");
  UseRemote();
  auto init = Assets::InitializeAsync();
  EXPECT_FALSE(init.IsDone());  // never inside the call
  Wait(init);
  ASSERT_TRUE(init.Succeeded());
  EXPECT_TRUE(Assets::Catalog()->bundles.empty());  // nothing shipped, nothing cached yet

  auto check = Assets::CheckForCatalogUpdates();
  Wait(check);
  ASSERT_TRUE(check.Succeeded()) << check.Error();
  // "main" is the catalogue id that Publish gives the builder.
  EXPECT_EQ(check.Result(), (std::vector<std::string>{"main"}));
  auto up = Assets::UpdateCatalogs(check.Result());
  Wait(up);
  ASSERT_TRUE(up.Succeeded()) << up.Error();
  EXPECT_EQ(up.Result(), (std::vector<std::string>{"main"}));
  EXPECT_EQ(Assets::Catalog()->contentVersion, "v1");
  auto again = Assets::CheckForCatalogUpdates();
  Wait(again);
  EXPECT_TRUE(again.Succeeded());
  EXPECT_TRUE(again.Result().empty());

  int64_t preload = BundleSize(built, "base") + BundleSize(built, "medals");
  EXPECT_EQ(SizeOf({"default", "preload"}), preload);
  // Only "map_nks" carries the label; "shared" is counted because the map depends on it.
  EXPECT_EQ(SizeOf({"NKS"}), BundleSize(built, "map_nks") + BundleSize(built, "shared"));

  auto dl = Assets::DownloadDependenciesAsync({"NKS"});
  std::vector<float> seen;
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        // Sampled before the done test, so the last entry shows the finished state.
        seen.push_back(dl.GetDownloadStatus().Percent());
        return dl.IsDone();
      },
      20));
  ASSERT_TRUE(dl.Succeeded()) << dl.Error();
  EXPECT_EQ(dl.GetDownloadStatus().totalBytes, BundleSize(built, "map_nks") + BundleSize(built, "shared"));
  EXPECT_EQ(dl.GetDownloadStatus().Percent(), 1.0f);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);  // never goes back
  EXPECT_EQ(SizeOf({"NKS"}), 0);
  // The map's two bundles are cached and add 0 to the union, which leaves "base" and "medals".
  EXPECT_EQ(SizeOf({"default", "preload", "NKS"}), preload);

  // Taken after the download, so the later comparison shows only what the load itself requested.
  size_t before = server.RequestsTo(BundlePath(built, "map_nks")).size();
  auto terrain = Assets::LoadAssetAsync("Assets/_AB/Maps/NKS/NKS_Terrain.prefab");
  Wait(terrain);
  ASSERT_TRUE(terrain.Succeeded()) << terrain.Error();
  EXPECT_EQ(terrain.Result()->bytes(), Blob(150000, 1));
  EXPECT_EQ(server.RequestsTo(BundlePath(built, "map_nks")).size(), before);  // served from the cache

  // Not downloaded before: a load fetches the bundle itself; readers for JSON and pictures.
  auto list = Assets::LoadAssetAsync("Assets/_AB/Locales/url.json");
  auto flag = Assets::LoadAssetAsync("Assets/_AB/Flags/cn.png");
  Wait(list);
  Wait(flag);
  ASSERT_TRUE(list.Succeeded()) << list.Error();
  EXPECT_EQ(list.Result()->Json().value("FileName", ""), "zh-cn.json,en.json");
  ASSERT_TRUE(flag.Succeeded());
  ASSERT_TRUE(flag.Result()->Texture());
  EXPECT_EQ(flag.Result()->Texture()->width(), 4);
  EXPECT_EQ(flag.Result()->Clip(), nullptr);  // a picture is no sound
  // The second bundle is "map_nks", held by `terrain`. Its dependency "shared" does not count, as
  // no asset of it was loaded.
  EXPECT_EQ(Assets::LoadedBundleCount(), 2u);  // both assets share the "base" bundle
  // Two loads were waiting for the uncached bundle, yet it was fetched once.
  EXPECT_EQ(server.RequestsTo(BundlePath(built, "base")).size(), 1u);

  Assets::Release(terrain);
  EXPECT_FALSE(terrain.IsValid());
  EXPECT_EQ(Assets::LoadedBundleCount(), 1u);
  // "base" leaves memory only when both of its assets are let go.
  Assets::Release(list);
  Assets::Release(flag);
  EXPECT_EQ(Assets::LoadedBundleCount(), 0u);
  Assets::Release(flag);  // twice: a warning, nothing else

  // A new run starts from the cached catalogue, without the network.
  server.Stop();
  UseRemote();
  auto init2 = Assets::InitializeAsync();
  Wait(init2);
  ASSERT_TRUE(init2.Succeeded());
  EXPECT_EQ(Assets::Catalog()->contentVersion, "v1");
  EXPECT_EQ(SizeOf({"NKS"}), 0);
  // This asset lies in "shared", which came into the cache with the NKS download, so it loads with
  // the server stopped.
  auto offline = Assets::LoadAsset("Assets/_AB/Shared/road.bin");
  ASSERT_TRUE(offline.Succeeded()) << offline.Error();
  auto check3 = Assets::CheckForCatalogUpdates();
  Wait(check3);
  EXPECT_EQ(check3.Status(), OperationStatus::Failed);  // the server is gone: reported, not "up to date"
}

// Loads of several assets of one bundle asked in the same frame read the bundle once, and each
// gets its asset from it; a load asked once it is in memory reads nothing.
TEST_F(AssetsTest, LoadsAskedTogetherReadTheirBundleOnce) {
  Publish("v1");
  UseRemote();
  InitAndUpdate();
  auto dl = Assets::DownloadDependenciesAsync({"default"});
  Wait(dl);
  ASSERT_TRUE(dl.Succeeded()) << dl.Error();
  // The counter runs since the start of the process, across tests, so only differences mean
  // anything.
  const size_t before = Assets::BundleReadCount();
  // Keeping the handles keeps the assets, and so the bundle, in memory; the later load depends on
  // that to read nothing.
  std::vector<AssetOperation<std::shared_ptr<Asset>>> loads;
  for (int i = 0; i < 5; ++i) {
    loads.push_back(Assets::LoadAssetAsync("Assets/_AB/Locales/url.json"));
    loads.push_back(Assets::LoadAssetAsync("Assets/_AB/Flags/cn.png"));
  }
  for (auto& op : loads) Wait(op);
  for (auto& op : loads) ASSERT_TRUE(op.Succeeded()) << op.Error();
  EXPECT_EQ(Assets::BundleReadCount() - before, 1u);
  EXPECT_EQ(loads[0].Result()->Json().value("FileName", ""), "zh-cn.json,en.json");
  // Even entries are the JSON, odd ones the picture: the last round, i = 4, adds entries 8 and 9.
  EXPECT_EQ(loads[9].Result()->Texture()->width(), 4);
  EXPECT_EQ(Assets::LoadedBundleCount(), 1u);
  auto later = Assets::LoadAsset("Assets/_AB/Flags/cn.png");
  ASSERT_TRUE(later.Succeeded()) << later.Error();
  EXPECT_EQ(Assets::BundleReadCount() - before, 1u);
}

// Follows a changed map through its steps: the check reports it, the update switches to it, the
// size query counts only the changed bundle, and the download replaces the old file.
TEST_F(AssetsTest, NewCatalogueVersionIsDetectedAndOldBundlesReplaced) {
  auto v1 = Publish("v1", 1);
  UseRemote();
  InitAndUpdate();
  auto dl = Assets::DownloadDependenciesAsync("NKS");
  Wait(dl);
  ASSERT_TRUE(dl.Succeeded());

  auto v2 = Publish("v2", 5);  // new map content, same shared bundle
  auto check = Assets::CheckForCatalogUpdates();
  Wait(check);
  EXPECT_EQ(check.Result(), (std::vector<std::string>{"main"}));
  EXPECT_EQ(Assets::Catalog()->contentVersion, "v1");  // only a check so far
  auto up = Assets::UpdateCatalogs();
  Wait(up);
  EXPECT_EQ(Assets::Catalog()->contentVersion, "v2");
  EXPECT_EQ(SizeOf({"NKS"}), BundleSize(v2, "map_nks"));  // "shared" did not change
  auto dl2 = Assets::DownloadDependenciesAsync("NKS");
  Wait(dl2);
  ASSERT_TRUE(dl2.Succeeded());
  auto t = Assets::LoadAsset("Assets/_AB/Maps/NKS/NKS_Terrain.prefab");
  ASSERT_TRUE(t.Succeeded());
  // Seed 5 differs from seed 1 in every byte, so stale map content could not pass.
  EXPECT_EQ(t.Result()->bytes(), Blob(150000, 5));
  // The cache keeps one copy of each bundle.
  int mapFiles = 0;
  // Cached files are named <name>_<hash>.bundle, so an old map left behind would be a second file
  // with this prefix. `rfind(..., 0) == 0` is a starts-with test.
  for (auto& e : fs::directory_iterator(fs::path(Assets::CacheFolder()) / "bundles"))
    if (e.path().filename().string().rfind("map_nks_", 0) == 0) ++mapFiles;
  EXPECT_EQ(mapFiles, 1);
}

TEST_F(AssetsTest, CorruptCachedBundleIsFetchedAgainOnLoad) {
  auto built = Publish("v1");
  UseRemote();
  InitAndUpdate();
  auto dl = Assets::DownloadDependenciesAsync("preload");
  Wait(dl);
  ASSERT_TRUE(dl.Succeeded());
  // Damage the cached copy, keeping its size.
  fs::path cached = fs::path(Assets::CacheFolder()) / "bundles" /
                    ("medals_" + built.catalog.FindBundle("medals")->hash + ".bundle");
  std::string bytes = ReadFile(cached);
  ASSERT_FALSE(bytes.empty());
  // XOR with a nonzero value is sure to change the byte. As the size stays right, only the hash
  // can reveal the damage.
  bytes[bytes.size() - 1] ^= 0x5A;
  WriteFile(cached, bytes);
  Assets::Reset();  // a new run: nothing verified yet
  UseRemote();

  // No initialisation call is needed: the load initialises first, from the catalogue cached by the
  // earlier run.
  auto medal = Assets::LoadAssetAsync("Assets/_AB/Medal/_Items/12.prefab");
  Wait(medal);
  ASSERT_TRUE(medal.Succeeded()) << medal.Error();
  EXPECT_EQ(medal.Result()->Text(), "medal-v1");
  // One request from the first download and one from the repair.
  EXPECT_EQ(server.RequestsTo(BundlePath(built, "medals")).size(), 2u);
}

TEST_F(AssetsTest, DamagedDownloadFailsAfterItsAttemptsAndLeavesNothingCached) {
  auto built = Publish("v1");
  UseRemote();
  InitAndUpdate();
  // The server now serves other bytes of the same size than the catalogue's hash describes.
  fs::path file = served / built.catalog.FindBundle("medals")->file;
  std::string bytes = ReadFile(file);
  // The catalogue already in use still holds the old hash, so every reply for this file now fails
  // the comparison.
  bytes[10] ^= 1;
  WriteFile(file, bytes);

  // "base" succeeds and "medals" fails within one operation; a single bad bundle fails the whole.
  auto dl = Assets::DownloadDependenciesAsync({"default", "preload"});
  Wait(dl);
  EXPECT_EQ(dl.Status(), OperationStatus::Failed);
  EXPECT_NE(dl.Error().find("hash mismatch"), std::string::npos) << dl.Error();
  // A hash mismatch uses up an attempt like any other failed try; UseRemote leaves the default of
  // 3.
  EXPECT_EQ(server.RequestsTo(BundlePath(built, "medals")).size(), 3u);  // downloadAttempts
  EXPECT_EQ(SizeOf({"preload"}), BundleSize(built, "medals"));        // still needed
  EXPECT_EQ(SizeOf({"default"}), 0);                                   // the good one stayed

  // A missing file is not retried.
  fs::remove(served / built.catalog.FindBundle("map_nks")->file);
  auto map = Assets::DownloadDependenciesAsync("NKS");
  Wait(map);
  EXPECT_EQ(map.Status(), OperationStatus::Failed);
  EXPECT_NE(map.Error().find("HTTP 404"), std::string::npos) << map.Error();
  EXPECT_EQ(server.RequestsTo(BundlePath(built, "map_nks")).size(), 1u);
}

TEST_F(AssetsTest, DroppedDownloadResumesWhereItStopped) {
  auto built = Publish("v1");
  UseRemote();
  InitAndUpdate();
  std::string path = BundlePath(built, "map_nks");
  LocalHttpServer::Reply cut;
  cut.body = ReadFile(served / built.catalog.FindBundle("map_nks")->file);
  cut.contentType = "application/octet-stream";
  // The connection drops after the first 60000 bytes. The cut has to fall inside the bundle, or
  // there would be nothing left to resume.
  cut.dropAfterBytes = 60000;
  // Applies to one request; the retry gets the static file.
  server.FailNext(path, cut);

  auto dl = Assets::DownloadDependenciesAsync("NKS");
  Wait(dl);
  ASSERT_TRUE(dl.Succeeded()) << dl.Error();
  auto requests = server.RequestsTo(path);
  ASSERT_EQ(requests.size(), 2u);
  // Bytes 0 to 59999 are already on disk, so the second request starts at offset 60000.
  EXPECT_EQ(requests[1].Header("Range"), "bytes=60000-");
  auto t = Assets::LoadAsset("Assets/_AB/Maps/NKS/NKS_Terrain.prefab");
  ASSERT_TRUE(t.Succeeded()) << t.Error();
  EXPECT_EQ(t.Result()->bytes(), Blob(150000, 1));
}

TEST_F(AssetsTest, ClearingALabelMakesItNeedTheDownloadAgain) {
  auto built = Publish("v1");
  UseRemote();
  InitAndUpdate();
  auto dl = Assets::DownloadDependenciesAsync({"NKS", "default"});
  Wait(dl);
  ASSERT_TRUE(dl.Succeeded());
  auto held = Assets::LoadAsset("Assets/_AB/Maps/NKS/NKS_Terrain.prefab");
  ASSERT_TRUE(held.Succeeded());

  auto clear = Assets::ClearDependencyCacheAsync("NKS");
  Wait(clear);
  ASSERT_TRUE(clear.Succeeded()) << clear.Error();
  // Clearing follows dependencies too, so "shared" has to be downloaded again along with the map.
  EXPECT_EQ(SizeOf({"NKS"}), BundleSize(built, "map_nks") + BundleSize(built, "shared"));
  EXPECT_EQ(SizeOf({"default"}), 0);  // other labels keep their files
  EXPECT_EQ(held.Result()->bytes().size(), 150000u);  // a loaded asset stays usable
}

TEST_F(AssetsTest, UnknownLabelsAddressesAndBadRemoteCataloguesFail) {
  Publish("v1");
  UseRemote();
  InitAndUpdate();
  // One unknown label fails the whole query, although "default" alone would have an answer.
  auto size = Assets::GetDownloadSizeAsync({"default", "NoSuchMap"});
  Wait(size);
  EXPECT_EQ(size.Status(), OperationStatus::Failed);
  EXPECT_NE(size.Error().find("NoSuchMap"), std::string::npos);
  auto dl = Assets::DownloadDependenciesAsync("NoSuchMap");
  Wait(dl);
  EXPECT_EQ(dl.Status(), OperationStatus::Failed);
  auto load = Assets::LoadAssetAsync("Assets/_AB/Medal/_Items/999.prefab");
  Wait(load);
  EXPECT_EQ(load.Status(), OperationStatus::Failed);
  EXPECT_EQ(Assets::LoadAsset("nope").Status(), OperationStatus::Failed);

  // A broken remote catalogue is refused and the one in use stays.
  WriteFile(served / "catalog.json", R"({"format":1,"bundles":[{"name":"../x"}]})");
  // The bundle name "../x" is not a valid one, so the parser refuses the whole catalogue.
  auto check = Assets::CheckForCatalogUpdates();
  Wait(check);
  EXPECT_EQ(check.Status(), OperationStatus::Failed);
  // The failed check left nothing to apply, and the update fails as well instead of dropping the
  // working catalogue.
  auto up = Assets::UpdateCatalogs();
  Wait(up);
  EXPECT_EQ(up.Status(), OperationStatus::Failed);
  EXPECT_EQ(Assets::Catalog()->contentVersion, "v1");
  server.FailNext("/cdn/catalog.json", LocalHttpServer::Reply::Status(500));
  auto check2 = Assets::CheckForCatalogUpdates();
  Wait(check2);
  // The served file is still the broken one, so the status in the text shows that this failure
  // came from the reply and not from parsing.
  EXPECT_NE(check2.Error().find("HTTP 500"), std::string::npos);
}

TEST_F(AssetsTest, ShippedCatalogueReadsBundlesFromBesideIt) {
  fs::path shipped = fs::path(data().Root()) / "shipped";
  AssetBuilder b("builtin", "app-1");
  b.Bundle("locales", {"default"}).Add("Assets/_AB/Locales/url.json", R"({"FileName":"en.json"})");
  auto built = b.Build(shipped.string());
  ASSERT_TRUE(built.ok) << built.error;
  AssetSettings s;
  s.localCatalogPath = built.catalogPath;
  Assets::Configure(s);

  // Blocking load before any initialisation call.
  auto list = Assets::LoadAsset("Assets/_AB/Locales/url.json");
  ASSERT_TRUE(list.Succeeded()) << list.Error();
  EXPECT_EQ(list.Result()->Json()["FileName"], "en.json");
  EXPECT_EQ(SizeOf({"default"}), 0);  // shipped bundles need no download
  auto up = Assets::CheckForCatalogUpdates();
  Wait(up);
  EXPECT_TRUE(up.Succeeded());  // no remote address: nothing to update
  EXPECT_TRUE(up.Result().empty());

  // A damaged shipped bundle is an error, not wrong content.
  Assets::Release(list);
  fs::path file = shipped / built.catalog.bundles[0].file;
  std::string bytes = ReadFile(file);
  bytes.back() ^= 1;
  WriteFile(file, bytes);
  // The asset was released and Configure forgets the loaded catalogue, so the next load has to
  // read the damaged file.
  Assets::Configure(s);
  auto broken = Assets::LoadAssetAsync("Assets/_AB/Locales/url.json");
  Wait(broken);
  // With no remote address there is no other copy to fetch, unlike a damaged cached bundle.
  EXPECT_EQ(broken.Status(), OperationStatus::Failed);
  EXPECT_NE(broken.Error().find("does not match its hash"), std::string::npos);

  // A shipped catalogue that cannot be read fails initialisation.
  s.localCatalogPath = (shipped / "missing.json").string();
  // Configure takes the settings by value, so the changed path counts only once it is handed over
  // again.
  Assets::Configure(s);
  auto init = Assets::InitializeAsync();
  Wait(init);
  EXPECT_EQ(init.Status(), OperationStatus::Failed);
  // A query after a failed initialisation fails too, and its error names that cause.
  auto size = Assets::GetDownloadSizeAsync("default");
  Wait(size);
  EXPECT_NE(size.Error().find("initialisation failed"), std::string::npos);
}

TEST_F(AssetsTest, RemoteBundlesTheAppShipsAreNotDownloaded) {
  auto remote = Publish("v2");
  fs::path shipped = fs::path(data().Root()) / "shipped";
  // Same id as the remote catalogue but another version, with "base" as its only bundle.
  AssetBuilder own("main", "app-1");
  AddBase(own);
  auto built = own.Build(shipped.string());
  ASSERT_TRUE(built.ok) << built.error;
  AssetSettings s;
  s.localCatalogPath = built.catalogPath;
  s.remoteCatalogUrl = server.BaseUrl() + "/cdn/catalog.json";
  Assets::Configure(s);
  // Initialising takes the shipped catalogue, since nothing is cached yet; the update then
  // switches to the remote one.
  InitAndUpdate();
  EXPECT_EQ(Assets::Catalog()->contentVersion, "v2");
  EXPECT_EQ(SizeOf({"default"}), 0);  // same name and hash as the shipped bundle
  EXPECT_EQ(SizeOf({"preload"}), BundleSize(remote, "medals"));
  auto list = Assets::LoadAsset("Assets/_AB/Locales/url.json");
  ASSERT_TRUE(list.Succeeded()) << list.Error();
  // The asset came from the shipped file: neither the size query nor the load asked the server for
  // "base".
  EXPECT_TRUE(server.RequestsTo(BundlePath(remote, "base")).empty());
}

TEST_F(AssetsTest, BlockingLoadDownloadsAnUncachedBundle) {
  auto built = Publish("v1");
  UseRemote();
  InitAndUpdate();
  int completed = 0;
  auto medal = Assets::LoadAsset("Assets/_AB/Medal/_Items/12.prefab");
  ASSERT_TRUE(medal.IsDone());
  ASSERT_TRUE(medal.Succeeded()) << medal.Error();
  medal.OnCompleted([&](const auto&) { ++completed; });  // already done: at once
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(medal.Result()->Text(), "medal-v1");
  // The blocking load also left the bundle in the cache; "medals" is the only one labelled
  // "preload".
  EXPECT_EQ(SizeOf({"preload"}), 0);
}

}  // namespace
}  // namespace quorin::engine
