#include "foundation/UtilFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "foundation/FileUtil.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilHooks.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "testing/TempDataDir.h"
#include "engine/storage/KeyValueStore.h"

namespace fs = std::filesystem;

namespace quorin {
namespace {

class FilesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    char tmpl[] = "/tmp/quorin_files_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    Util::SetRequestIdentity({});
    std::error_code ec;
    fs::remove_all(dir_, ec);
    EngineTest::TearDown();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& body) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << body;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

TEST_F(FilesTest, DigestsReadsAndDeletes) {
  Write("a.bin", "abc");
  EXPECT_EQ(Util::Md5SumOfFile(Path("a.bin")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::GetFileMD5(Path("a.bin")), "900150983CD24FB0D6963F7D28E17F72");
  std::string big(3 * 1048576 + 17, 'x');
  Write("big.bin", big);
  // Several 1 MiB blocks and a tail.
  EXPECT_EQ(Util::Md5SumOfFile(Path("big.bin")), "80fd43f93ed61f371d4e45ea9238f595");
  EXPECT_EQ(Util::GetFileMD5(Path("big.bin")), "80FD43F93ED61F371D4E45EA9238F595");
  engine::Log::StartCapture();
  EXPECT_EQ(Util::Md5SumOfFile(Path("missing")), "");
  EXPECT_TRUE(engine::Log::CapturedContains("Md5SumOfFile"));
  engine::Log::StopCapture();
  EXPECT_EQ(Util::GetFileMD5(Path("missing")), std::nullopt);

  EXPECT_EQ(Util::ReadFile(Path("new.txt")), "");
  EXPECT_TRUE(fs::exists(Path("new.txt")));
  Write("big.txt", std::string(2097152 + 10, 'y'));
  EXPECT_EQ(Util::ReadFile(Path("big.txt"))->size(), 2097152u);
  Util::DeleteFile(Path("big.txt"));
  EXPECT_FALSE(fs::exists(Path("big.txt")));
  Util::DeleteFile(Path("never-there"));
}

TEST_F(FilesTest, IdsAreGuidsAndShowIdRenews) {
  const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  std::string a = Util::GenerateGlobalUUID(), b = Util::GenerateGlobalUUID();
  EXPECT_TRUE(std::regex_match(a, guid)) << a;
  EXPECT_NE(a, b);
  std::string session = Util::GetSessionUUID(), show = Util::GetShowID();
  EXPECT_TRUE(std::regex_match(session, guid));
  EXPECT_EQ(Util::GetSessionUUID(), session);
  EXPECT_EQ(Util::GetShowID(), show);
  Util::FreshShowID();
  EXPECT_NE(Util::GetShowID(), show);
  EXPECT_EQ(Util::GetSessionUUID(), session);
}

TEST_F(FilesTest, DeviceIdIsKeptUntilTheDataIsCleared) {
  testing::TempDataDir data;
  std::string id = Util::GetDeviceUUID();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(Util::GetDeviceUUID(), id);
  engine::KeyValueStore::Get().Close();  // as after a restart
  EXPECT_EQ(Util::GetDeviceUUID(), id);
  EXPECT_EQ(engine::KeyValueStore::Get().GetString(Util::kDeviceIdKey), id);
  engine::KeyValueStore::Get().DeleteAll();  // the app's data cleared
  EXPECT_NE(Util::GetDeviceUUID(), id);
}

TEST_F(FilesTest, PosterNames) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(Util::HandlePosterName("https://cdn.example/p/a.b.PNG"), P("b", "png"));
  EXPECT_EQ(Util::HandlePosterName("https://cdn.example/p/poster"), P("https://cdn.example/p/poster", "jpg"));
  EXPECT_EQ(Util::HandlePosterName("https://cdn.example/p/x.webp"), P("x", "jpg"));
  EXPECT_EQ(Util::HandlePosterName("x.gif"), P("x.gif", "jpg"));  // no "/" at all
  EXPECT_EQ(Util::HandlePosterName(""), std::nullopt);
}

TEST_F(FilesTest, FileAndPathHelpers) {
  EXPECT_TRUE(FileUtil::CheckAndCreatFile(dir_ + "\\u1\\poster.jpg"));
  EXPECT_TRUE(fs::exists(Path("u1/poster.jpg")));
  Write("u1/device.dog", "remembered");
  EXPECT_TRUE(FileUtil::CheckAndCreatFile(Path("u1/device.dog")));
  EXPECT_EQ(Read(Path("u1/device.dog")), "remembered");  // an existing file is left alone
  EXPECT_TRUE(FileUtil::CleanFile(Path("u1/device.dog")));
  EXPECT_EQ(fs::file_size(Path("u1/device.dog")), 0u);
  EXPECT_FALSE(FileUtil::CheckAndCreatFile("nofolder.txt"));

  EXPECT_EQ(FileUtil::GetRegularPath("a\\b/c"), "a/b/c");
  EXPECT_EQ(FileUtil::GetRemotePath("/data/x.png"), "file:///data/x.png");
  EXPECT_EQ(FileUtil::GetRemotePath("C:\\x.png"), "file:///C:/x.png");
  EXPECT_EQ(FileUtil::GetRemotePath("http://h/x.png"), "http://h/x.png");
  EXPECT_EQ(FileUtil::GetResourceNameWithSuffix("map"), "map.dat");
  EXPECT_EQ(FileUtil::GetResourceNameWithCrc32AndSuffix("map", 255), "map.000000ff.dat");
  EXPECT_EQ(FileUtil::GetResourceNameWithCrc32AndSuffix("", 255), std::nullopt);

  fs::create_directories(Path("tree/a/b"));
  fs::create_directories(Path("tree/c"));
  EXPECT_TRUE(FileUtil::RemoveEmptyDirectory(Path("tree")));
  EXPECT_FALSE(fs::exists(Path("tree")));
  fs::create_directories(Path("tree2/a/b"));
  fs::create_directories(Path("tree2/c"));
  Write("tree2/a/keep.txt", "x");
  EXPECT_FALSE(FileUtil::RemoveEmptyDirectory(Path("tree2")));
  EXPECT_TRUE(fs::exists(Path("tree2/a/keep.txt")));
  EXPECT_FALSE(fs::exists(Path("tree2/a/b")));
  EXPECT_FALSE(fs::exists(Path("tree2/c")));
  engine::Log::StartCapture();
  EXPECT_FALSE(FileUtil::RemoveEmptyDirectory(""));
  EXPECT_TRUE(engine::Log::CapturedContains("Directory name is invalid."));
  engine::Log::StopCapture();
}

class DownloadTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    server_.Route("GET", "/record.bin", [](const auto&) { return testing::LocalHttpServer::Reply::Text(std::string(50000, 'r')); });
    server_.Route("GET", "/missing", [](const auto&) { return testing::LocalHttpServer::Reply::Text("not here", 404); });
    ASSERT_TRUE(server_.Start());
    other_.Route("GET", "/poster.jpg", [](const auto&) { return testing::LocalHttpServer::Reply::Text("jpeg"); });
    ASSERT_TRUE(other_.Start());
    std::string base = server_.BaseUrl();
    Util::SetRequestIdentity({[] { return std::string("secret-token"); }, [] { return std::string("3.2.1"); },
                              [base] { return base; }});
  }
  // Runs the download to its end; returns "complete", "fail" or "none".
  std::string Download(const std::string& url, const std::string& path) {
    std::string outcome = "none";
    Util::StartOnRoot(Util::DownLoadFile(url, path, [&] { outcome = "complete"; }, [&] { outcome = "fail"; }));
    loop().RunUntil([&] { return outcome != "none"; }, 10.0);
    return outcome;
  }
  testing::LocalHttpServer server_, other_;
};

TEST_F(DownloadTest, ReplacesTheFileWithAnAuthenticatedDownload) {
  Write("record.bin", "old");
  EXPECT_EQ(Download(server_.BaseUrl() + "/record.bin", Path("record.bin")), "complete");
  EXPECT_EQ(Read(Path("record.bin")), std::string(50000, 'r'));
  auto req = server_.LastRequest("/record.bin");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->Header("Authorization"), "secret-token");
  EXPECT_EQ(req->Header("Version"), "3.2.1");
}

TEST_F(DownloadTest, TheTokenGoesOnlyToTheApiHost) {
  EXPECT_EQ(Download(other_.BaseUrl() + "/poster.jpg", Path("poster.jpg")), "complete");
  auto req = other_.LastRequest("/poster.jpg");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->Header("Authorization"), "");
  EXPECT_EQ(req->Header("Version"), "3.2.1");
  EXPECT_FALSE(Util::IsApiHost("http://127.0.0.1:" + std::to_string(server_.Port()) + "@evil.example/x"));
  EXPECT_TRUE(Util::IsApiHost("HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/x?y"));
}

TEST_F(DownloadTest, ErrorStatusAndTransportErrorsWriteNothing) {
  Write("missing", "old");
  EXPECT_EQ(Download(server_.BaseUrl() + "/missing", Path("missing")), "fail");
  EXPECT_FALSE(fs::exists(Path("missing")));
  int port = other_.Port();
  other_.Stop();
  engine::Log::StartCapture();
  EXPECT_EQ(Download("http://127.0.0.1:" + std::to_string(port) + "/poster.jpg", Path("p.jpg")), "fail");
  EXPECT_TRUE(engine::Log::CapturedContains("DownLoadFile======="));
  engine::Log::StopCapture();
  EXPECT_FALSE(fs::exists(Path("p.jpg")));
  // A folder that cannot be written to fails too, without a callback of completion.
  EXPECT_EQ(Download(server_.BaseUrl() + "/record.bin", Path("no/such/dir/r.bin")), "fail");
}

}  // namespace
}  // namespace quorin
