// The music download against a local file server: a whole class to 100 %, a second entry that
// fetches nothing, a corrupt file on disk fetched again, a 404 failing at once, a wrong MD5 in
// transit, a slow server using up every attempt, a cancel, and names that would leave the folder.
#include "workouts/music/MusicDownloadManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using Reply = testing::LocalHttpServer::Reply;

const std::string kBodyA(4000, 'a'), kBodyB(6000, 'b');
constexpr const char* kMd5A = "26f660b6b2f6e012af97444eefeb0c07";
constexpr const char* kMd5B = "FE8B9F031E50D6D227FFEA231D19E804";  // the server may send upper case

// Serves two files and a class naming them; a test varies the routes, the disk or the class and
// then counts callbacks and requests.
class MusicDownloadTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    http.Route("GET", "/music/a.mp3", [](const auto&) { return Reply::Text(kBodyA); });
    http.Route("GET", "/music/b.mp3", [](const auto&) { return Reply::Text(kBodyB); });
    ASSERT_TRUE(http.Start());
    cls = std::make_shared<MusicWorkout>();
    cls->id = 7;
    cls->musicFileList = {{"a.mp3", http.BaseUrl() + "/music/a.mp3", 4000, kMd5A, 100},
                          {"b.mp3", http.BaseUrl() + "/music/b.mp3", 6000, kMd5B, 150}};
    // Must equal 4000 + 6000: DownloadHelper reports success only when the file sizes add up to
    // it.
    cls->totalSize = 10000;
  }
  void TearDown() override {
    http.Stop();
    DataDirTest::TearDown();
  }
  // Starts the download and steps the loop until it finished or failed.
  void Download(int retry = 3, float budget = 60) {
    mdm.StartToDownload(
        cls, [this](float d, float t) { progress.emplace_back(d, t); }, [this] { ++finished; },
        [this] { ++failed; }, retry, budget);
    // The finish callback runs inside DownloadHelper while Downloading() is still true, so the
    // wait covers both.
    ASSERT_TRUE(loop().RunUntil([&] { return finished + failed > 0 && !mdm.Downloading(); }, 20.0));
  }
  std::string File(const std::string& key) { return (fs::path(MusicDownloadManager::MusicFolder()) / key).string(); }
  size_t FileRequests() { return http.RequestsTo("/music/a.mp3").size() + http.RequestsTo("/music/b.mp3").size(); }

  testing::LocalHttpServer http;
  MusicDownloadManager mdm;
  MusicWorkoutPtr cls;
  std::vector<std::pair<float, float>> progress;
  int finished = 0, failed = 0;
};

TEST_F(MusicDownloadTest, DownloadsEveryFileThenASecondEntryFetchesNothing) {
  EXPECT_FALSE(MusicDownloadManager::IsMusicDownloaded(*cls));
  Download();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(mdm.downloadFinish);
  // One report per finished file, carrying the running sum: 4000, then 4000 + 6000.
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0], std::make_pair(4000.f, 10000.f));
  EXPECT_EQ(progress[1], std::make_pair(10000.f, 10000.f));  // 100 %
  EXPECT_EQ(fs::file_size(File("b.mp3")), 6000u);
  EXPECT_TRUE(MusicDownloadManager::IsMusicDownloaded(*cls));
  EXPECT_EQ(FileRequests(), 2u);
  // No token goes to the music addresses.
  EXPECT_EQ(http.RequestsTo("/music/a.mp3")[0].Header("Authorization"), "");

  progress.clear();
  finished = 0;
  Download();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(FileRequests(), 2u);  // nothing fetched again
  EXPECT_EQ(progress.size(), 2u);  // but each verified file reports
}

TEST_F(MusicDownloadTest, ACorruptFileOnDiskIsFetchedAgain) {
  fs::create_directories(MusicDownloadManager::MusicFolder());
  // The temporary stream closes at the end of the statement, so the 11 bytes are on disk before
  // the download hashes them. The mismatch makes DownloadHelper delete the file and request it
  // once.
  std::ofstream(File("a.mp3")) << "half a file";
  Download();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(http.RequestsTo("/music/a.mp3").size(), 1u);
  EXPECT_EQ(fs::file_size(File("a.mp3")), 4000u);
}

// a.mp3 arrives first in list order, then the 404 sets autoCancelDownloading, which ends the run
// on the first of three attempts; hence a single request for b.mp3.
TEST_F(MusicDownloadTest, ANotFoundFileFailsAtOnceWithoutRetry) {
  http.Route("GET", "/music/b.mp3", [](const auto&) { return Reply::Status(404); });
  Download();
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(mdm.autoCancelDownloading);
  EXPECT_EQ(http.RequestsTo("/music/b.mp3").size(), 1u);
  EXPECT_TRUE(fs::exists(File("a.mp3")));  // what came before stays
  EXPECT_FALSE(MusicDownloadManager::IsMusicDownloaded(*cls));
}

TEST_F(MusicDownloadTest, AFileThatArrivesWithTheWrongDigestIsAnError) {
  // The body has the expected 6000 bytes, so the digest is the only check that can reject it.
  http.Route("GET", "/music/b.mp3", [](const auto&) { return Reply::Text(std::string(6000, 'c')); });
  Download();
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(fs::exists(File("b.mp3")));
}

TEST_F(MusicDownloadTest, ASlowServerUsesEveryAttemptOfTheBudget) {
  http.Route("GET", "/music/a.mp3", [](const auto&) {
    Reply r = Reply::Text(kBodyA);
    // Longer than the 2 s budget, so no attempt gets its reply in time.
    r.delaySeconds = 30;
    return r;
  });
  const double start = loop().UnscaledTime();
  Download(3, 2);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(mdm.endDownloading);
  // Each attempt starts again from a.mp3, since a spent budget leaves autoCancelDownloading false
  // and the loop goes on.
  EXPECT_EQ(http.RequestsTo("/music/a.mp3").size(), 3u);
  EXPECT_NEAR(loop().UnscaledTime() - start, 6.0, 0.2);  // three budgets of 2 s
}

TEST_F(MusicDownloadTest, ACancelFailsTheDownload) {
  http.Route("GET", "/music/a.mp3", [](const auto&) {
    Reply r = Reply::Text(kBodyA);
    r.delaySeconds = 30;
    return r;
  });
  mdm.StartToDownload(cls, {}, [this] { ++finished; }, [this] { ++failed; }, 3, 60);
  // Waiting for the request to reach the server makes the cancel hit a transfer in flight instead
  // of one not yet sent.
  ASSERT_TRUE(loop().RunUntil([&] { return http.RequestsTo("/music/a.mp3").size() == 1; }, 5.0));
  bool called = false;
  mdm.CancelDownloading([&] { called = true; });
  EXPECT_TRUE(called);
  // The flag is read on a later frame, so the failure needs the loop to run, while the cancel's
  // own callback has already been called.
  ASSERT_TRUE(loop().RunUntil([&] { return failed > 0; }, 5.0));
  EXPECT_EQ(finished, 0);
  // Two attempts were left, but a cancel does not use them.
  EXPECT_EQ(http.RequestsTo("/music/a.mp3").size(), 1u);
}

TEST_F(MusicDownloadTest, NamesThatLeaveTheMusicFolderFailTheClass) {
  for (std::string key : {"../escape.mp3", "sub/a.mp3", "..", "", "a\\b.mp3"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(MusicDownloadManager::IsPlainName(key));
    cls->musicFileList[0].key = key;
    failed = 0;
    mdm.StartToDownload(cls, {}, [this] { ++finished; }, [this] { ++failed; }, 3, 60);
    // The refusal comes inside StartToDownload, so no loop step is needed before the count is
    // checked.
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(MusicDownloadManager::IsMusicDownloaded(*cls));
  }
  // With the file key plain again, only the step's track name can cause the refusal.
  cls->musicFileList[0].key = "a.mp3";
  auto step = std::make_shared<WorkoutStep>();
  step->musicName = "../../settings.stf";
  cls->stepList.push_back(step);
  failed = 0;
  mdm.StartToDownload(cls, {}, {}, [this] { ++failed; }, 3, 60);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(finished, 0);
  // Covers the refusals above: names are checked before a request is sent.
  EXPECT_EQ(http.RequestCount(), 0u);
  EXPECT_TRUE(MusicDownloadManager::IsPlainName("track 1.mp3"));
}

TEST_F(MusicDownloadTest, AClassWithoutFilesIsReadyAtOnce) {
  cls->musicFileList.clear();
  mdm.StartToDownload(cls, {}, [this] { ++finished; }, [this] { ++failed; }, 3, 60);
  // The loop is not run here, so this also proves that finish is called before StartToDownload
  // returns.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(http.RequestCount(), 0u);
}

}  // namespace
}  // namespace quorin
