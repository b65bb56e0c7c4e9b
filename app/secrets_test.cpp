// Scripted rides with the engine log on (`--verbose`), with private texts planted where a rider
// has them: the account's password (and the digest the app signs in with), a room invitation
// with its password on the clipboard, and the session token the account server issues. None of
// them may turn up in a log line, in what the app prints, in the logs and error reports it sends,
// or in any file it leaves in the data folder besides its key-value store (the exported console
// and performance logs among them); nor may the voice service's application key. Every flow
// the script knows is ridden but the music race, whose start waits on the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppCommandLine.h"
#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "foundation/StringExtension.h"
#include "local/LocalServices.h"
#include "local/LocalVoice.h"
#include "services/GameHelper.h"
#include "services/Performance.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

const std::string kInviteCode = "QV7741ZX";
const std::string kRoomPassword = "pw5518kq";
const std::string kClipboard = "ride along with me, room code " + kInviteCode + " password " + kRoomPassword + "]";

struct SecretsCase {
  const char* name;
  std::string script;
};

class SecretsTest : public testing::DataDirTest, public ::testing::WithParamInterface<SecretsCase> {
 protected:
  void TearDown() override {
    engine::Clipboard::Reset();
    DataDirTest::TearDown();
  }
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_P(SecretsTest, StayOutOfLogsReportsAndFiles) {
  const std::string dir = data().Path();
  engine::Clipboard::SetText(kClipboard);
  std::mutex mutex;
  std::vector<std::string> lines;
  int listener = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });

  std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", dir, "--verbose", "--quiet",
                                   "--script", GetParam().script};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string token, exported;
  std::vector<std::string> sent;  // what went to the log server and the error reports
  CommandLineHooks hooks;
  // A tester opens the diagnostics console on the result page; what it captures from then on
  // (the way home, the home page reading the clipboard again) is exported at the end.
  hooks.adjust = [](RideScriptOptions& o) {
    o.atResultPage = [] {
      if (GameHelper::Instance) GameHelper::Instance->gameObject()->SetActive(true);
    };
  };
  hooks.finished = [&](LocalServices& services, const RideResult& r) {
    if (GameHelper::Instance && r.resultShown) {
      std::string path;
      EXPECT_TRUE(GameHelper::Instance->WriteLogFile(&path));
      exported = path;
    }
    if (Performance::Instance) {
      EXPECT_TRUE(Performance::Instance->WriteLogFile());
    }
    token = services.Accounts().TokenOf(LocalServices::kRiderAccount);
    for (const auto& r : services.Logs().Requests()) sent.push_back(r.path + "?" + r.query + "\n" + r.body);
    for (const auto& r : services.Http().Requests())
      if (r.path.rfind("/api/v2/stuffs/error", 0) == 0) sent.push_back(r.body);
  };
  std::ostringstream out, err;
  int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
  engine::Log::RemoveListener(listener);
  ASSERT_EQ(rc, 0) << out.str() << err.str();
  ASSERT_FALSE(token.empty());
  {
    // The home page read the planted clipboard (its length is all the log may say of it).
    std::lock_guard lock(mutex);
    const std::string read = "(" + std::to_string(kClipboard.size()) + " bytes)";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(read) != std::string::npos; }));
  }

  const std::vector<std::pair<const char*, std::string>> secrets = {
      {"password", LocalServices::kRiderPassword},
      {"password digest", StringExtension::ConvertToMD5(LocalServices::kRiderPassword)},
      {"session token", token},
      {"invite code", kInviteCode},
      {"room password", kRoomPassword},
      {"clipboard text", "ride along with me"},
      {"voice application key", LocalVoice::kAppKey},
  };
  auto check = [&](const std::string& where, const std::string& text) {
    for (const auto& [what, secret] : secrets)
      EXPECT_EQ(text.find(secret), std::string::npos) << "the " << what << " in " << where << ": " << text.substr(0, 400);
  };
  {
    std::lock_guard lock(mutex);
    for (const auto& line : lines) check("a log line", line);
  }
  check("the printed lines", out.str() + err.str());
  for (const auto& s : sent) check("a sent log or report", s);
  // Every file the app left (the key-value store never keeps the password, its digest or the
  // session token: a remembered token lives in the desktop keyring).
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data().Root())) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name.rfind("prefs.db", 0) == 0) {
      const std::string store = ReadAll(e.path());
      for (const auto& secret : {secrets[0], secrets[1], secrets[2]})
        EXPECT_EQ(store.find(secret.second), std::string::npos) << "the " << secret.first << " in " << e.path();
      continue;
    }
    ++files;
    check(e.path().string(), ReadAll(e.path()));
  }
  EXPECT_GT(files, 0u);
  // The exported console log is among them, and holds what the console captured.
  if (!exported.empty()) {
    ASSERT_TRUE(std::filesystem::exists(exported));
    EXPECT_NE(ReadAll(exported).find("Log\n"), std::string::npos) << "the console captured nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Rides, SecretsTest,
                         ::testing::Values(SecretsCase{"freeride", "signin; connect; freeride; start; ride 1; finish"},
                                           SecretsCase{"workout", "signin; connect; workout 501; start; ride 1; finish"},
                                           SecretsCase{"race", "signin; connect; race; start; ride 3; finish"},
                                           SecretsCase{"musicfreeride", "signin; connect; musicfreeride; start; ride 2; finish"},
                                           SecretsCase{"music", "signin; connect; music 601; start; ride 1.2; finish"},
                                           SecretsCase{"route", "signin; connect; route 1; start; ride 4; finish"},
                                           SecretsCase{"realrace", "signin; connect; realrace; start; ride 8; finish"},
                                           SecretsCase{"explore", "signin; connect; explore; start; ride 0.5; finish"},
                                           SecretsCase{"fitroute", "signin; connect; fitroute; start; ride 0.25; finish"},
                                           SecretsCase{"voice", "signin; connect; freeride; start; voice 4711; ride 1; finish"}),
                         [](const ::testing::TestParamInfo<SecretsCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quorin::app
