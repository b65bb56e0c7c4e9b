/*
 * Runs the package downloader against a local HTTP server and a simulated installer, with its
 * files in a test data folder. A download test first asserts a size from Precheck, may then plant
 * a package file with its digest note, and awaits DownloadAndInstallApk on the same downloader
 * object. The outcome is read from the returned result, the package file, the server's request log
 * and the installer's list of hand-overs. The last test stands apart and checks the texts of the
 * download panel.
 */
#include "shell/update/AndroidApkDownloader.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/plugins/installer/SimInstaller.h"
#include "shell/update/DownloadResUI.h"
#include "local/servers/AssetServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using Reply = quorin::testing::LocalHttpServer::Reply;
using Result = AndroidApkDownloader::DownloadResult;

// Truncation keeps the tail of a longer earlier file out of a shorter one, and binary mode keeps
// the byte count exact. The stream is a temporary, so the file is flushed and closed when the
// statement ends.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// A file that cannot be opened reads as no bytes, so a comparison with the package fails instead
// of throwing.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
std::string Upper(std::string s) {
  // toupper is undefined for negative values, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class AndroidApkDownloaderTest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::sim::SimInstaller::Install();
  }
  // One test has already removed the installer by the time this runs, so Uninstall has to accept a
  // second call.
  void TearDown() override {
    engine::sim::SimInstaller::Uninstall();
    DataDirTest::TearDown();
  }
  // Lets a plain test body wait for a coroutine by running the main loop until the result arrives
  // or the limit of 20 is reached. On a timeout the expectation fails and T{} comes back, which
  // for a DownloadResult is 0, the same value as MD5CheckFail; look at the timeout first.
  template <typename T>
  T Await(engine::Task<T> task) {
    std::optional<T> out;
    // The task and the result pointer are passed as parameters, not captured: parameters live in
    // the coroutine's frame, while the lambda object is gone after this statement.
    engine::StartDetached([](engine::Task<T> t, std::optional<T>* o) -> engine::Task<void> {
      *o = co_await t;
    }(std::move(task), &out));
    EXPECT_TRUE(loop().RunUntil([&] { return out.has_value(); }, 20));
    return out.value_or(T{});
  }
  int64_t Precheck() { return Await(d.PreCheckAndroid({srv.PackageUrl(), srv.SecondaryPackageUrl()})); }
  size_t Gets() {
    size_t n = 0;
    // The size query's HEAD goes to the same path, so only GET requests count as downloads.
    for (auto& r : srv.http().RequestsTo("/apk/app.apk")) n += r.method == "GET";
    return n;
  }
  // A partial or whole package file left by an earlier attempt for `md5`.
  void Leave(const std::string& bytes, const std::string& md5) {
    Write(AndroidApkDownloader::PackagePath(), bytes);
    // The note ends in a line break, so its reader has to compare the digest without it.
    Write(AndroidApkDownloader::PackagePath() + ".md5", md5 + "\n");
  }

  quorin::testing::AssetServer srv;
  AndroidApkDownloader d;
};

TEST_F(AndroidApkDownloaderTest, SizeQueryChecksTheStatusAndFallsBackToTheSecondAddress) {
  // The 404 carries a body of 200 bytes, so a query that looked only at the length could take 200
  // for the package size.
  Reply notFound = Reply::Text(std::string(200, 'x'), 404);
  srv.http().FailNext("/apk/app.apk", notFound);
  EXPECT_EQ(Precheck(), static_cast<int64_t>(srv.PackageBytes().size()));
  EXPECT_EQ(d.android_url, srv.SecondaryPackageUrl());
  // With both addresses failing, the size found a moment ago by the same object must not be
  // returned again.
  srv.http().FailNext("/apk/app.apk", Reply::Status(500));
  srv.http().FailNext("/apk2/app.apk", Reply::Status(500));
  EXPECT_EQ(Precheck(), 0);
}

TEST_F(AndroidApkDownloaderTest, ResumesAPartialFileAndInstallsOnlyAVerifiedPackage) {
  const std::string& pkg = srv.PackageBytes();
  ASSERT_GT(Precheck(), 0);
  Leave(pkg.substr(0, 400), srv.PackageMd5());
  std::vector<float> seen;
  d.SetProgressHandler([&](float, float cur, float total) { seen.push_back(cur / total); });
  // The note holds the digest as the server gives it and the call passes it in upper case, so the
  // resume also depends on comparing the two without regard to case.
  EXPECT_EQ(Await(d.DownloadAndInstallApk(Upper(srv.PackageMd5()))), Result::Done);
  // Only the start of the header is compared, so a range with or without an end passes; 400 is the
  // number of bytes already on disk.
  EXPECT_EQ(srv.http().LastRequest("/apk/app.apk")->Header("Range").rfind("bytes=400-", 0), 0u);
  EXPECT_EQ(Read(AndroidApkDownloader::PackagePath()), pkg);
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  ASSERT_EQ(engine::sim::SimInstaller::HandOvers().size(), 1u);
  EXPECT_EQ(engine::sim::SimInstaller::HandOvers()[0].bytes, static_cast<int64_t>(pkg.size()));
}

TEST_F(AndroidApkDownloaderTest, LeftoverFiles) {
  const std::string& pkg = srv.PackageBytes();
  ASSERT_GT(Precheck(), 0);
  // A complete, matching file (digest sent in upper case) is installed without a request.
  Leave(pkg, srv.PackageMd5());
  EXPECT_EQ(Await(d.DownloadAndInstallApk(Upper(srv.PackageMd5()))), Result::Done);
  EXPECT_EQ(Gets(), 0u);
  // A file longer than the package, or a partial file of another version, starts over.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    srv.http().ClearLog();
    // Round 0 has the right digest but too many bytes to resume; round 1 has a usable length, 500,
    // but a note for another digest.
    if (i == 0) Leave(pkg + "trailing", srv.PackageMd5());
    else Leave(pkg.substr(0, 500), std::string(32, 'b'));
    EXPECT_EQ(Await(d.DownloadAndInstallApk(srv.PackageMd5())), Result::Done);
    EXPECT_EQ(Gets(), 1u);
    EXPECT_EQ(srv.http().LastRequest("/apk/app.apk")->Header("Range"), "");
    EXPECT_EQ(Read(AndroidApkDownloader::PackagePath()), pkg);
  }
}

TEST_F(AndroidApkDownloaderTest, FailuresKeepTheFileCleanAndNeverReachTheInstaller) {
  const std::string& pkg = srv.PackageBytes();
  ASSERT_GT(Precheck(), 0);
  Leave(pkg.substr(0, 1000), srv.PackageMd5());
  // An error reply: its body never lands in the package; the partial file stays for a resume.
  srv.http().FailNext("/apk/app.apk", Reply::Text("<html>server error</html>", 500));
  EXPECT_EQ(Await(d.DownloadAndInstallApk(srv.PackageMd5())), Result::DownloadFail);
  EXPECT_EQ(Read(AndroidApkDownloader::PackagePath()), pkg.substr(0, 1000));
  // A wrong digest deletes the packages.
  EXPECT_EQ(Await(d.DownloadAndInstallApk(std::string(32, 'c'))), Result::MD5CheckFail);
  // The requested digest is well formed but fits no file here, so the transfer succeeds and the
  // check alone fails. With the file gone, the next attempt downloads from the start.
  EXPECT_FALSE(fs::exists(AndroidApkDownloader::PackagePath()));
  EXPECT_TRUE(engine::sim::SimInstaller::HandOvers().empty());
  // An installer that cannot open the file, or no installer at all.
  engine::sim::SimInstaller::FailNext();
  EXPECT_EQ(Await(d.DownloadAndInstallApk(srv.PackageMd5())), Result::OpenApkFail);
  engine::sim::SimInstaller::Uninstall();
  EXPECT_EQ(Await(d.DownloadAndInstallApk(srv.PackageMd5())), Result::OpenApkFail);
  // A failed hand-over keeps the verified package, so a retry can install it without another
  // download.
  EXPECT_TRUE(fs::exists(AndroidApkDownloader::PackagePath()));
  AndroidApkDownloader::ClearOldApk();
  EXPECT_TRUE(fs::is_empty(AndroidApkDownloader::ApkFolder()));
}

class DownloadResUITest : public quorin::testing::EngineTest {};

TEST_F(DownloadResUITest, ProgressAndPackageSizeTexts) {
  auto root = engine::GameObject::Create("Login");
  auto* ui = DownloadResUI::Create(root.get());
  // 104857600 bytes are 100 x 1048576, so half of them reads as 50.0mb.
  ui->UpdateProgress(0.5f, 104857600.0f, true);
  EXPECT_EQ(ui->showText->text, "50.0mb / 100.0mb");
  EXPECT_FLOAT_EQ(ui->progressSlider->value(), 0.5f);
  ui->UpdateProgress(0.005f, 104857600.0f, true);  // below 0.01: nothing changes
  EXPECT_EQ(ui->showText->text, "50.0mb / 100.0mb");
  // 600 / 1024 is below 1 and stays in M; 1536 / 1024 gives 1.5 and switches to G.
  for (auto [mb, end] : std::vector<std::pair<int, std::string>>{{600, "600M"}, {1536, "1.5G"}}) {
    ui->SetApkSize(mb);
    EXPECT_EQ(ui->wifiPromptText->text, "建议WIFI环境更新，此次更新大小约为" + end);
    EXPECT_FALSE(ui->ProgressVisible());
  }
  ui->SetApkDownloadingStatus();
  EXPECT_TRUE(ui->ProgressVisible());
  EXPECT_TRUE(ui->apkDownloadingText->gameObject()->activeSelf());
  EXPECT_FALSE(ui->wifiPromptText->gameObject()->activeSelf());
}

}  // namespace
}  // namespace quorin
