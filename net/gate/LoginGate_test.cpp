/*
 * Runs the login gate against a local HTTP server and a simulated installer, and checks two static
 * helpers of ResourceManager on literals. The fixture points the configuration at that server,
 * loads scene 0 so that GameController exists, and creates the page object the gates are built on.
 * A test scripts the server's replies first, then starts a gate, pumps the loop until a dialog or
 * an outcome appears, and presses the buttons itself. Results are read from the gate, the posted
 * events, the server's request log and the key-value store. Much of this state is process-wide, so
 * SetUp and TearDown reset it, and a test that starts a second gate drops the first one before.
 */
#include "net/gate/LoginGate.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Assets.h"
#include "engine/plugins/installer/SimInstaller.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilTables.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "shell/assets/AddressableManager.h"
#include "local/servers/AssetServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using Reply = quorin::testing::LocalHttpServer::Reply;
using Upgrade = quorin::testing::AssetServer::Upgrade;

// One captured postEvent call. The fixture has a method of the same name that hides this type
// inside the class, which is why the vector there spells out `struct Sent`.
struct Sent {
  std::string page, event, body;
};

class LoginGateTest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Assets::Reset();
    engine::AppConfig::Set("api_base_url", srv.BaseUrl());
    engine::AppConfig::Set("asset_catalog_url", srv.CatalogUrl());
    // The protocol version is static and outlives a test. A value left here would count as already
    // known, and the consent check would not ask the server.
    Util::protocolInfo = {};
    AddressableInfo::isCheckAssetsUpdata = false;
    Resources::Clear();
    RegisterShellScenes();
    AddressableManager::Install();
    engine::sim::SimInstaller::Install();
    // The hook captures the fixture, so TearDown has to clear it before the fixture goes away.
    LoginGate::postEvent = [this](const std::string& p, const std::string& e, const std::string& b) {
      events.push_back({p, e, b});
    };
    // The load is asynchronous and needs a few frames. If the manager is still missing, the fatal
    // assertion keeps the test body from running on a null pointer.
    engine::SceneManager::LoadSceneAsync(0);
    loop().RunFrames(6);
    ASSERT_NE(GameController::manager, nullptr);
    page = engine::GameObject::Create("LoginPage").get();
  }
  void TearDown() override {
    // The gate goes first, while the server, the installer and the event hook it may still use are
    // in place.
    gate.reset();
    LoginGate::postEvent = nullptr;
    engine::sim::SimInstaller::Uninstall();
    ManagerSlots::Uninstall(AddressableManager::kSlot);
    engine::Assets::Reset();
    engine::AppConfig::Unset("api_base_url");
    engine::AppConfig::Unset("asset_catalog_url");
    Resources::Clear();
    DataDirTest::TearDown();
  }
  // make_unique builds the new gate before the assignment destroys the old one, so a test that
  // wants a second gate resets `gate` itself. The ready hook is set before Start so that the
  // routine cannot get past it.
  LoginGate& StartGate() {
    gate = std::make_unique<LoginGate>(page);
    gate->onAssetsReady = [this] { ++ready; };
    gate->Start();
    return *gate;
  }
  bool RunUntil(const std::function<bool()>& pred, double wall = 20) { return loop().RunUntil(pred, wall); }
  // Compares the event name alone and looks at everything posted since the test began; `events` is
  // not cleared between gates.
  bool Sent(const std::string& event) const {
    for (auto& e : events)
      if (e.event == event) return true;
    return false;
  }
  InfoConfirmAlert* Alert() { return GameController::manager->infoConfirmAlert; }
  // The whole text must match, so a dialog left over from another failure does not satisfy a wait.
  bool AlertShows(const std::string& content) { return Alert()->IsShown() && Alert()->contentText->text == content; }
  // Counts over both package addresses, the primary and the fallback. Only GET counts: the size
  // query reaches the same addresses with another method, and DeclinedUpdates expects 0 here
  // although that query has succeeded.
  size_t PackageGets() {
    size_t n = 0;
    for (auto* path : {"/apk/app.apk", "/apk2/app.apk"})
      for (auto& r : srv.http().RequestsTo(path))
        if (r.method == "GET") ++n;
    return n;
  }

  quorin::testing::AssetServer srv;
  engine::GameObject* page = nullptr;
  std::unique_ptr<LoginGate> gate;
  std::vector<struct Sent> events;
  int ready = 0;
};

TEST_F(LoginGateTest, NoNoticeNoUpdateDownloadsAssetsThenAsksConsentBeforeTheCrashReporter) {
  // With the reporter already switched on, consent is the one condition left that can hold it
  // back.
  GameController::manager->initAPM = 1;
  engine::Log::StartCapture();
  auto& g = StartGate();
  // Both conditions hold at once: onAssetsReady has run while the consent page is still open, so
  // the hand-over does not wait for the rider's answer.
  ASSERT_TRUE(RunUntil([&] { return ready == 1 && g.updateProtoUI->IsShown(); }));
  EXPECT_EQ(g.outcome, LoginGate::Outcome::AssetsReady);
  EXPECT_EQ(g.downloadResUI->showText->text, "");
  EXPECT_FLOAT_EQ(g.downloadResUI->progressSlider->value(), 1.0f);
  EXPECT_TRUE(Sent("getserverinfo"));
  EXPECT_TRUE(Sent("getserversuccess"));
  // Has to stay equal to the single byte that RequestUpgradeInfo posts.
  EXPECT_EQ(srv.http().RequestsTo("/api/v3/match/version/upgrade").at(0).body, std::string(1, '\x96'));
  // The preload labels are in the cache, and the language texts came from the catalogue.
  ASSERT_TRUE(RunUntil([] { return I18N::manager && I18N::manager->current_dict.has_value(); }));
  auto left = engine::Assets::GetDownloadSizeAsync({"default", "preload"});
  ASSERT_TRUE(RunUntil([&] { return left.IsDone(); }));
  EXPECT_EQ(left.Result(), 0);
  // First launch on the China server: the Chinese start panel; nothing reported before consent.
  EXPECT_TRUE(g.updateProtoUI->cnStartPanel->activeSelf());
  EXPECT_FALSE(g.updateProtoUI->bUpdate);
  // Gives a reporter that started too early some frames to leave its line in the log; checked at
  // once, the absence would prove little.
  loop().RunFrames(5);
  EXPECT_FALSE(GameController::manager->privacyAgreed);
  EXPECT_FALSE(engine::Log::CapturedContains("APM  CheckInitAPM"));
  g.updateProtoUI->agreeBtn->Press();
  loop().RunFrames(3);
  EXPECT_TRUE(GameController::manager->privacyAgreed);
  EXPECT_TRUE(engine::Log::CapturedContains("APM  CheckInitAPM=1"));
  // Agreeing writes both keys. The consent tests below seed the same pair to stand for a rider who
  // has already agreed.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("firstLaunch"), "1");
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt("lastProtoVersion"), 1);
}

// Awaits the consent step alone, without Start, so no assets or update checks are involved.
TEST_F(LoginGateTest, ConsentIsAskedWheneverTheAcceptedVersionDiffers) {
  auto& store = engine::KeyValueStore::Get();
  store.SetString("firstLaunch", "1");
  store.SetInt("lastProtoVersion", 1);
  struct Case {
    int known;   // version already known from the platform configuration (0: ask the server)
    int server;  // version the server sends
    bool shown;
  };
  // The accepted version is 1 throughout. With 0 known the server is asked: 1 matches and the page
  // stays closed, 2 differs and it opens. With 2 known the page opens although the server would
  // send 1, so the known value wins. With 1 known it stays closed.
  for (Case c : {Case{0, 1, false}, Case{0, 2, true}, Case{2, 1, true}, Case{1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.known) + "/" + std::to_string(c.server));
    Util::protocolInfo.lastVersion = c.known;
    srv.SetProtocolVersion(c.server);
    // Cleared in each round, because the matching cases must grant consent themselves and not
    // inherit it.
    GameController::manager->privacyAgreed = false;
    LoginGate g(page);
    bool done = false;
    // The lambda captures nothing and takes pointers instead: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    engine::StartDetached([](LoginGate* gate, bool* d) -> engine::Task<void> {
      co_await gate->CheckShowUpdateProtoView();
      *d = true;
    }(&g, &done));
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(g.updateProtoUI->IsShown(), c.shown);
    EXPECT_EQ(GameController::manager->privacyAgreed, !c.shown);
    if (c.shown) {
      EXPECT_TRUE(g.updateProtoUI->cnUpdatePanel->activeSelf());
    }
  }
  // Refusing the changed policy stores 0 and quits.
  LoginGate g(page);
  g.updateProtoUI->ShowPage();
  g.updateProtoUI->refuseBtn->Press();
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(store.GetInt("lastProtoVersion", -1), 0);
  EXPECT_TRUE(loop().Quitting());
}

TEST_F(LoginGateTest, AFailedPlatformConfigurationLeavesThePrivacyDecisionAsItWas) {
  // A rider who agreed to an earlier version: without the server's version nothing is granted,
  // nothing is asked, and nothing reaches the crash reporter.
  auto& store = engine::KeyValueStore::Get();
  store.SetString("firstLaunch", "1");
  store.SetInt("lastProtoVersion", 1);
  GameController::manager->initAPM = 1;
  engine::Log::StartCapture();
  // The order matters: the log capture runs across both rounds, and the line logged in the `true`
  // round would still be found in a later `false` one.
  for (bool agreedBefore : {false, true}) {
    SCOPED_TRACE(agreedBefore);
    // Zero means unknown, which forces the request that the next reply makes fail.
    Util::protocolInfo.lastVersion = 0;
    GameController::manager->privacyAgreed = agreedBefore;
    srv.http().FailNext("/api/account/v1/config", Reply::Status(502));
    LoginGate g(page);
    bool done = false;
    engine::StartDetached([](LoginGate* gate, bool* d) -> engine::Task<void> {
      co_await gate->CheckShowUpdateProtoView();
      *d = true;
    }(&g, &done));
    ASSERT_TRUE(RunUntil([&] { return done; }));
    loop().RunFrames(3);
    EXPECT_FALSE(g.updateProtoUI->IsShown());
    EXPECT_EQ(GameController::manager->privacyAgreed, agreedBefore);
    EXPECT_EQ(engine::Log::CapturedContains("APM  CheckInitAPM"), agreedBefore);
  }
  EXPECT_EQ(store.GetInt("lastProtoVersion"), 1);
}

TEST_F(LoginGateTest, MaintenanceNoticeUsesLoadedTextsAndQuits) {
  srv.SetMaintenance(true, 1767225600, 5400);  // 2026-01-01 00:00 UTC, 1.5 h
  auto& g = StartGate();
  ASSERT_TRUE(RunUntil([&] { return g.updateAndMaintenanceAlert->IsShown(); }));
  std::string title = I18N::GetText("MAINTENANCE");
  // If the lookup gave nothing, comparing the title with it below would say nothing about the
  // loaded texts.
  ASSERT_FALSE(title.empty()) << "the language texts were not ready for the notice";
  EXPECT_EQ(g.updateAndMaintenanceAlert->titleText->text, title);
  EXPECT_NE(g.updateAndMaintenanceAlert->contentText->text.find("01/01/2026 00:00 UTC"), std::string::npos);
  EXPECT_NE(g.updateAndMaintenanceAlert->contentText->text.find("1.5"), std::string::npos);
  EXPECT_EQ(g.updateAndMaintenanceAlert->cancelText->text, I18N::GetText("QUIT GAME"));
  EXPECT_FALSE(g.updateAndMaintenanceAlert->confirmBtn->gameObject()->activeSelf());
  // The notice ends the gate at its first step, so the version check is never requested.
  EXPECT_TRUE(srv.http().RequestsTo("/api/v3/match/version/upgrade").empty());
  g.updateAndMaintenanceAlert->cancelBtn->Press();
  loop().RunFrames(2);
  EXPECT_TRUE(loop().Quitting());
  EXPECT_EQ(g.outcome, LoginGate::Outcome::Quit);
  EXPECT_EQ(ready, 0);
}

TEST_F(LoginGateTest, DeclinedUpdates) {
  // Optional goes first because it expects a loop that is not quitting, and the forced round ends
  // with one that is.
  for (Upgrade mode : {Upgrade::Optional, Upgrade::Forced}) {
    SCOPED_TRACE(mode == Upgrade::Forced ? "forced" : "optional");
    srv.SetUpgrade(mode);
    // The request checks below are about this round only.
    srv.http().ClearLog();
    ready = 0;
    auto& g = StartGate();
    ASSERT_TRUE(RunUntil([&] { return g.updateAndMaintenanceAlert->IsShown() && Sent("prechecksuccess"); }));
    EXPECT_EQ(g.updateAndMaintenanceAlert->cancelText->text, mode == Upgrade::Forced ? "退出" : "暂不更新");
    EXPECT_EQ(g.updateAndMaintenanceAlert->confirmText->text, "立即更新");
    EXPECT_NE(g.downloadResUI->wifiPromptText->text.find("建议WIFI环境更新，此次更新大小约为"), std::string::npos);
    g.updateAndMaintenanceAlert->cancelBtn->Press();
    if (mode == Upgrade::Optional) {
      ASSERT_TRUE(RunUntil([&] { return ready == 1; }));
      EXPECT_FALSE(loop().Quitting());
      // The hot-update request shows that declining led on to the asset step.
      EXPECT_FALSE(srv.http().RequestsTo("/api/v2/match/hotupdates").empty());
    } else {
      loop().RunFrames(3);
      EXPECT_TRUE(loop().Quitting());
      EXPECT_EQ(ready, 0);
    }
    EXPECT_EQ(PackageGets(), 0u);
    gate.reset();
  }
}

// The dialogs appear in this order: the update offer, the failure with its retry, and the offer
// again once the installer has the package.
TEST_F(LoginGateTest, ForcedUpdateResumesAnInterruptedDownloadAndHandsOverTheVerifiedPackage) {
  srv.SetUpgrade(Upgrade::Forced);
  const int64_t size = static_cast<int64_t>(srv.PackageBytes().size());
  // The first two requests to the primary address (the size query, then the download) are cut
  // after 100000 bytes of the body.
  Reply cut = Reply::Text(srv.PackageBytes());
  cut.contentType = "application/octet-stream";
  cut.dropAfterBytes = 100000;
  srv.http().FailNext("/apk/app.apk", cut, 2);
  auto& g = StartGate();
  ASSERT_TRUE(RunUntil([&] { return g.updateAndMaintenanceAlert->IsShown() && Sent("prechecksuccess"); }));
  g.updateAndMaintenanceAlert->confirmBtn->Press();
  ASSERT_TRUE(RunUntil([&] { return AlertShows("下载失败，请检查网络后，点击确定重试"); }));
  EXPECT_TRUE(Sent("fail"));
  // A partial file must not reach the installer.
  EXPECT_TRUE(engine::sim::SimInstaller::HandOvers().empty());
  Alert()->ConfirmButtonOnClick();  // retry
  ASSERT_TRUE(RunUntil([&] { return g.outcome == LoginGate::Outcome::Installing; }));
  // The second download asked only for the missing part.
  auto gets = srv.http().RequestsTo("/apk/app.apk");
  // Two cut requests and at least one for the resumed download.
  ASSERT_GE(gets.size(), 3u);
  std::string range = gets.back().Header("Range");
  EXPECT_EQ(range.rfind("bytes=", 0), 0u);
  // A range starting at 0 would fetch the whole package again; another start shows that the bytes
  // kept from the cut attempt are reused.
  EXPECT_NE(range, "bytes=0-");
  ASSERT_EQ(engine::sim::SimInstaller::HandOvers().size(), 1u);
  const auto& h = engine::sim::SimInstaller::HandOvers()[0];
  // The full size shows that the kept part and the resumed part were joined.
  EXPECT_EQ(h.bytes, size);
  EXPECT_EQ(fs::path(h.path).parent_path(), fs::path(data().Path()) / "apk");
  EXPECT_EQ(fs::path(h.path).filename(), "update.apk");
  EXPECT_TRUE(Sent("finish"));
  EXPECT_TRUE(g.updateAndMaintenanceAlert->IsShown());
  // With the package handed over there is nothing left to refuse.
  EXPECT_FALSE(g.updateAndMaintenanceAlert->cancelBtn->gameObject()->activeSelf());
  EXPECT_EQ(ready, 0);
}

TEST_F(LoginGateTest, DigestMismatchIsNeverInstalledAndAnUppercaseDigestIs) {
  std::string good = srv.PackageMd5();
  // Has the length of an MD5 in hex, so the failure comes from the comparison and not from a
  // malformed digest.
  srv.SetUpgrade(Upgrade::Forced, std::string(32, 'a'));
  auto& g = StartGate();
  ASSERT_TRUE(RunUntil([&] { return g.updateAndMaintenanceAlert->IsShown() && Sent("prechecksuccess"); }));
  g.updateAndMaintenanceAlert->confirmBtn->Press();
  ASSERT_TRUE(RunUntil([&] { return AlertShows("MD5校验失败，请检查网络后,点击确定重试"); }));
  EXPECT_TRUE(engine::sim::SimInstaller::HandOvers().empty());
  // The rejected file is deleted; otherwise a retry could resume from bytes already known to be
  // wrong.
  EXPECT_FALSE(fs::exists(AndroidApkDownloader::PackagePath()));
  Alert()->CancelButtonOnClick();
  loop().RunFrames(2);
  EXPECT_TRUE(loop().Quitting());

  gate.reset();
  // toupper is undefined for negative values, hence the cast through unsigned char.
  for (char& c : good) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  srv.SetUpgrade(Upgrade::Forced, good);
  auto& g2 = StartGate();
  ASSERT_TRUE(RunUntil([&] { return g2.updateAndMaintenanceAlert->IsShown() && Sent("prechecksuccess"); }));
  g2.updateAndMaintenanceAlert->confirmBtn->Press();
  ASSERT_TRUE(RunUntil([&] { return g2.outcome == LoginGate::Outcome::Installing; }));
  // Exactly one hand-over in the whole test, so the first gate contributed none.
  EXPECT_EQ(engine::sim::SimInstaller::HandOvers().size(), 1u);
}

TEST_F(LoginGateTest, FailedCatalogueCheckOffersRetryInsteadOfWaiting) {
  // Fails a single request, so the retry below meets a working server.
  srv.http().FailNext("/assets/catalog.json", Reply::Status(500));
  auto& g = StartGate();
  // A first start has no language tables yet (they come with the assets): the built-in words.
  ASSERT_TRUE(RunUntil([&] { return AlertShows("Resource download failed: check your network, then click Retry"); }));
  EXPECT_EQ(ready, 0);
  Alert()->ConfirmButtonOnClick();
  ASSERT_TRUE(RunUntil([&] { return ready == 1; }));
  EXPECT_EQ(g.outcome, LoginGate::Outcome::AssetsReady);
  // Next start, server unreachable for the catalogue: the cached one holds everything.
  gate.reset();
  ready = 0;
  // Stands for a new process: the loaded state is dropped while the files cached on disk remain,
  // which is what the second start relies on.
  engine::Assets::Reset();
  srv.http().FailNext("/assets/catalog.json", Reply::Status(500));
  StartGate();
  ASSERT_TRUE(RunUntil([&] { return ready == 1; }));
}

// Here the catalogue loads and a bundle is bad, so the failure comes from the download half of
// DownloadRes and ends in the same dialog as a failed catalogue.
TEST_F(LoginGateTest, CorruptedPreloadBundleOffersRetry) {
  srv.CorruptBundle("preload_pack");
  StartGate();
  ASSERT_TRUE(RunUntil([&] { return AlertShows("Resource download failed: check your network, then click Retry"); }));
  EXPECT_EQ(ready, 0);
  Alert()->CancelButtonOnClick();
  EXPECT_TRUE(loop().Quitting());
}

TEST_F(LoginGateTest, PackageSizeQueryFailureOffersRetry) {
  srv.SetUpgrade(Upgrade::Forced);
  // Both addresses have to fail, since the second is tried when the first does not answer
  // properly. Each fails once, so the query repeated by the retry succeeds.
  srv.http().FailNext("/apk/app.apk", Reply::Status(404));
  srv.http().FailNext("/apk2/app.apk", Reply::Status(404));
  auto& g = StartGate();
  ASSERT_TRUE(RunUntil([&] { return g.updateAndMaintenanceAlert->IsShown() && Sent("precheckfail"); }));
  // The failed size query leaves the offer open and usable; its error is shown only when the rider
  // accepts.
  g.updateAndMaintenanceAlert->confirmBtn->Press();
  ASSERT_TRUE(RunUntil([&] { return AlertShows("查询Android更新包信息失败"); }));
  Alert()->ConfirmButtonOnClick();
  ASSERT_TRUE(RunUntil([&] { return g.outcome == LoginGate::Outcome::Installing; }));
  EXPECT_TRUE(Sent("prechecksuccess"));
}

TEST_F(LoginGateTest, UpgradeOfferWithoutItsKeysEndsInTheServerErrorDialog) {
  // The offer is forced but carries neither a package address nor a digest. It must end in a
  // dialog, not in a gate that waits forever.
  srv.http().Route("POST", "/api/v3/match/version/upgrade", [](const auto&) {
    return Reply::Json(R"({"code":200,"data":{"title":"t","content":"c","is_force_update":1}})");
  });
  StartGate();
  ASSERT_TRUE(RunUntil([&] { return AlertShows("服务器错误"); }));
  Alert()->ConfirmButtonOnClick();
  EXPECT_TRUE(loop().Quitting());
  EXPECT_EQ(ready, 0);
}

TEST_F(LoginGateTest, HotUpdateLinkBecomesTheCatalogueAddress) {
  // Emptied so that the link from the hot-update reply decides the address.
  engine::AppConfig::Set("asset_catalog_url", "");
  // The link counts only together with status 1; see ApplyHotUpdate.
  srv.SetHotUpdate(1, srv.BaseUrl() + "/assets");
  StartGate();
  ASSERT_TRUE(RunUntil([&] { return ready == 1; }));
  EXPECT_EQ(AddressableInfo::BaseUrl, srv.BaseUrl() + "/assets");
  EXPECT_FALSE(srv.http().RequestsTo("/assets/catalog.json").empty());
}

TEST_F(LoginGateTest, FailedMapDownloadOnTheHomeSceneOffersARetryWithTheMapSize) {
  StartGate();
  ASSERT_TRUE(RunUntil([&] { return ready == 1 && I18N::manager->current_dict.has_value(); }));
  // A first start on an English desktop reads English.
  EXPECT_EQ(I18N::manager->currentLang, "en");
  // An empty scene is enough, since the test depends on which scene is active and not on its
  // content.
  engine::SceneManager::Register(2, "Home", [] {});
  engine::SceneManager::LoadSceneAsync(2);
  loop().RunFrames(3);
  auto* am = AddressableManager::Instance();
  nlohmann::json map{{"map_id", 601}, {"map_name", "Hills"}, {"label", "HY"}, {"map_size", 10485760},
                     {"isReverseX", false}, {"isReverseZ", false}, {"offsetX", ""}, {"offsetZ", ""},
                     {"scaleFactorX", ""}, {"scaleFactorZ", ""}, {"correspondingLongitude", ""},
                     {"correspondingLatitude", ""}};
  ASSERT_TRUE(am->ParseMapInfo(nlohmann::json::array({map})));
  int cancelled = 0, completed = 0;
  // Handlers are keyed by `this` and write to local counters, so they are removed before the test
  // returns.
  AddressableManager::AddDownloadMapCancelHandle(this, [&] { ++cancelled; });
  AddressableManager::AddDownloadMapCompleteHandle(this, [&] { ++completed; });
  srv.CorruptBundle("map_hy");
  am->StartDownloadMap("HY");
  ASSERT_TRUE(RunUntil([&] { return Alert()->IsShown(); }));
  EXPECT_EQ(am->mapInfoDic.at(601).downloadState, DownloadState::Failed);
  // The map's 10485760 bytes are exactly 10 MiB, yet the dialog shows 11.00: the figure is not the
  // plain quotient.
  EXPECT_NE(Alert()->contentText->text.find("11.00"), std::string::npos) << Alert()->contentText->text;
  // The server has the right bundle again; the rider retries.
  srv.Rebuild("1");
  Alert()->ConfirmButtonOnClick();
  ASSERT_TRUE(RunUntil([&] { return completed == 1; }));
  EXPECT_EQ(am->mapInfoDic.at(601).downloadState, DownloadState::Downloaded);
  EXPECT_EQ(AddressableManager::GetCachedMaps().at(0), "HY");
  // A failure the rider cancels reaches the cancel handlers.
  engine::Assets::ClearDependencyCacheAsync("HY");
  loop().RunFrames(3);
  srv.CorruptBundle("map_hy");
  am->StartDownloadMap("HY");
  ASSERT_TRUE(RunUntil([&] { return Alert()->IsShown(); }));
  Alert()->CancelButtonOnClick();
  EXPECT_EQ(cancelled, 1);
  AddressableManager::RemoveDownloadMapCancelHandle(this);
  AddressableManager::RemoveDownloadMapCompleteHandle(this);
}

// Needs no fixture, because both functions are static and work on their arguments.
TEST(ResourceManagerTest, VersionAndMaintenanceTexts) {
  struct V {
    int64_t id;
    const char* app;
    bool newer;
  };
  // 10203 reads as 1.2.3, so it is newer than 1.2.2 but neither than itself nor than 1.3.0. 999 is
  // too short to split, and 20000 is 2.0.0. An app version of two parts cannot be compared and
  // gives false.
  for (V v : {V{10203, "1.2.2", true}, V{10203, "1.2.3", false}, V{10203, "1.3.0", false}, V{999, "0.0.1", false},
              V{20000, "1.99.99", true}, V{10203, "1.2", false}})
    EXPECT_EQ(ResourceManager::NewerThanApp(v.id, v.app), v.newer) << v.id << " vs " << v.app;
  nlohmann::json d{{"shutdown_at", 1767225600}, {"last", 0}};
  // A duration of 0 is shown as 0.1 hours.
  EXPECT_EQ(ResourceManager::MaintenanceContent("{0} / {1}", d), "01/01/2026 00:00 UTC / 0.1");
  d["last"] = 5400;
  // A template may leave out a placeholder; here the date is simply not used.
  EXPECT_EQ(ResourceManager::MaintenanceContent("{1}h", d), "1.5h");
}

}  // namespace
}  // namespace quorin
