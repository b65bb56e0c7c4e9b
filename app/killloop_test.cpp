// The app killed without warning, as a phone kills it or a rider pulls the plug: the real
// `quorin` binary rides scripted rides on the local services and gets SIGKILL at random moments
// (while recording, uploading, between a summary taken by the server and its answer noted, on the
// result page, at home), then starts again on the same data folder. Every ride ends up uploaded
// exactly once (the object storage keeps its count in a journal that outlives the process, and the
// local services' kept history holds it once) or is offered again for resume; the record files are
// clean prefixes, and the key-value store, the services' database, the settings file, the
// manifest and the upload queue stay readable. The seed is printed;
// QUORIN_KILL_SEED=N rides the same moments again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppProcess.h"
#include "engine/storage/AtomicFile.h"
#include "records/QuorinSTDecoder.h"
#include "records/RecordTestSupport.h"
#include "records/RideManifest.h"
#include "shell/SystemSettingsInfo.h"
#include "local/LocalHistory.h"
#include "local/servers/LocalStore.h"
#include "local/servers/ObjectStorageServer.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

namespace fs = std::filesystem;

constexpr int kChains = 5;         // data folders ridden side by side
constexpr int kRidesPerChain = 10;  // 50 rides in all
const std::string kNewRide = "signin; connect; freeride; start; ride 2; finish";
const std::string kResumeRide = "signin; connect; resume; start; ride 1.5; finish";

// Where in a run the kill lands: after the line that opens the phase, a random moment later.
struct Phase {
  const char* name;
  const char* line;  // the printed line the phase starts with
  int lateMs;        // the kill comes up to this long after it
  // Settings of the run: the summary's phase has the server hold its answer, so that the kill
  // surely lands after the summary was taken and before the app noted it.
  std::vector<std::string> settings = {};
};
const std::vector<Phase> kPhases = {
    {"home", "home page: ", 400},            // sign-in done: queued rides go out now
    {"recording", "ride started; ", 120},    // the ride in virtual time, its record written
    {"upload", "quit confirmed", 40},        // the ride's upload
    {"summary", "local services: summary ", 20, {"local_hold_summary_answers=true"}},  // taken, not yet noted
    {"result", "result page shown", 40},     // the result page and the way home
    {"end", "result: finished", 20},         // back home, the app closing
};

// A data folder whose app is killed and started again, ride after ride.
class Chain {
 public:
  Chain(std::string dir, unsigned seed) : dir_(std::move(dir)), journal_(dir_ + "/storage-journal"), rng_(seed) {
    fs::create_directories(data());
  }

  // The rides with their kills, then one start without a kill that finishes what is left.
  void Ride(int rides) {
    // The phases take turns from a seeded start, so that every chain meets each of them; the
    // moment within a phase is the random part.
    const size_t first = std::uniform_int_distribution<size_t>(0, kPhases.size() - 1)(rng_);
    for (int i = 0; i < rides && problems_.empty(); ++i) {
      const Phase& phase = kPhases[(first + static_cast<size_t>(i)) % kPhases.size()];
      Start(&phase, "ride " + std::to_string(i + 1) + ", kill at " + phase.name);
    }
    // The last start rides to its end: a ride left unfinished is resumed, the queue goes out.
    for (int i = 0; i < 2 && problems_.empty(); ++i) Start(nullptr, i == 0 ? "the last ride" : "the queue's last pass");
    if (!problems_.empty()) return;
    // Every ride that had a record counted once on the server, or still kept for the next start
    // (queued, or unfinished: the queue's pass ends with the app).
    auto counts = testing::ObjectStorageServer::ReadJournal(journal_);
    const auto kept = Alive();
    for (const auto& key : seen_)
      if (!kept.count(key) && counts[key] != 1)
        Problem("the end", key + " uploaded " + std::to_string(counts[key]) + " times");
    uploaded_ = static_cast<int>(counts.size());
  }

  const std::vector<std::string>& Problems() const { return problems_; }
  int Kills() const { return kills_; }
  int KillsIn(const std::string& phase) const {
    auto it = killsIn_.find(phase);
    return it == killsIn_.end() ? 0 : it->second;
  }
  int Uploaded() const { return uploaded_; }
  int Starts() const { return starts_; }

 private:
  std::string data() const { return dir_ + "/data"; }
  std::string riderDir() const { return data() + "/1001"; }

  void Start(const Phase* phase, const std::string& what) {
    // The home page offers the ride left unfinished; the rider takes it up.
    const bool unfinished = Unfinished();
    std::vector<std::string> args = {QUORIN_APP_BINARY, "--local-services", "--data-dir", data(), "--no-bots",
                                     "--no-peers", "--verbose", "--set", "http_timeout=5", "--set",
                                     "local_storage_journal=" + journal_, "--set", "local_keep_database=true",
                                     "--script", unfinished ? kResumeRide : kNewRide};
    for (const std::string& setting : phase ? phase->settings : std::vector<std::string>{})
      args.insert(args.end() - 2, {"--set", setting});
    const auto before = Alive();
    AppProcess run(args, {}, LogPath(starts_), [&](const std::string& line) -> std::optional<int> {
      // The phase's first line seen: the kill lands a random moment into it.
      if (!phase || line.rfind(phase->line, 0) != 0) return std::nullopt;
      return std::uniform_int_distribution<int>(0, phase->lateMs)(rng_);
    });
    ++starts_;
    if (run.killed) ++kills_;
    if (run.killed && phase) ++killsIn_[phase->name];
    // A kill in the summary's moment leaves a queue entry whose summary went out unanswered.
    if (run.killed && phase && std::string(phase->name) == "summary" && !SummarySentUnanswered())
      Problem(what, "the kill did not land between the summary sent and its answer noted", run.out);
    if (!run.killed && run.exitCode != 0) Problem(what,
              run.signal ? "the app ended by signal " + std::to_string(run.signal)
                         : "the app ended with " + std::to_string(run.exitCode),
              run.out);
    if (unfinished && !run.killed && run.out.find("unfinished ride resumed") == std::string::npos)
      Problem(what, "the unfinished ride was not offered", run.out);
    Check(what, before, run.out);
  }

  // The ride the app left unfinished: a manifest whose stream is not empty and not queued yet (a
  // kill between the queue entry and the manifest's removal leaves both: the queue sends that
  // ride). A stream cut off after its header is offered too, as the app offers every stream it
  // finds written to; its question then stands over the home page until it is answered.
  bool Unfinished() const {
    std::ifstream in(riderDir() + "/MATCH_MANI");
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    auto m = RideManifest::Parse(s.str(), nullptr);
    std::error_code ec;
    if (!m || m->lastSTFile.empty() || !fs::is_regular_file(m->lastSTFile, ec) || fs::file_size(m->lastSTFile, ec) == 0)
      return false;
    return !Queued().count(fs::path(m->lastSTFile).filename().string());
  }

  // The record keys the upload queue's entries name.
  std::set<std::string> Queued() const {
    std::set<std::string> keys;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(riderDir() + "/record_mani", ec)) {
      // What the app reads as entries: not a rewrite a kill cut off before its rename.
      if (e.path().extension() == ".tmp" || engine::AtomicFile::IsTemporaryName(e.path().filename().string())) continue;
      std::ifstream in(e.path());
      auto j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_object() && j.contains("stFilePath") && j["stFilePath"].is_string())
        keys.insert(fs::path(j["stFilePath"].get<std::string>()).filename().string());
    }
    return keys;
  }

  // Whether a queue entry says its summary was sent and its answer never noted.
  bool SummarySentUnanswered() const {
    std::error_code ec;
    for (auto& e : fs::directory_iterator(riderDir() + "/record_mani", ec)) {
      if (e.path().extension() == ".tmp" || engine::AtomicFile::IsTemporaryName(e.path().filename().string())) continue;
      std::ifstream in(e.path());
      auto j = nlohmann::json::parse(in, nullptr, false);
      auto flag = [&j](const char* name) { return j.contains(name) && j[name].is_boolean() && j[name].get<bool>(); };
      if (j.is_object() && flag("maniSent") && !flag("maniAccepted")) return true;
    }
    return false;
  }

  static bool HasSeconds(const std::string& path) {
    auto entries = recordtest::ReadEntries(recordtest::ReadAll(path));
    return !entries.records.empty();
  }

  // The record keys of the rides on disk: streams with riding seconds and queued entries.
  std::set<std::string> Alive() const {
    std::set<std::string> keys;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(riderDir() + "/records", ec))
      if (e.path().extension() == ".st" && HasSeconds(e.path().string())) keys.insert(e.path().filename().string());
    for (const auto& key : Queued()) keys.insert(key);
    return keys;
  }

  // What must hold after every start, killed or not.
  void Check(const std::string& what, const std::set<std::string>& before, const std::string& out) {
    std::error_code ec;
    // Records: each reads as whole entries from its header on, up to a cut-off last one at most.
    for (auto& e : fs::directory_iterator(riderDir() + "/records", ec)) {
      if (e.path().extension() != ".st") continue;
      auto bytes = recordtest::ReadAll(e.path().string());
      auto entries = recordtest::ReadEntries(bytes);
      if (!entries.result.ok())
        Problem(what, e.path().filename().string() + " is not a clean prefix: " + entries.result.error, out);
      else if (!entries.types.empty() && entries.types.front() != 1)
        Problem(what, e.path().filename().string() + " does not start with its header", out);
    }
    // The key-value store: never set aside as unreadable, and whole.
    for (auto& e : fs::directory_iterator(data(), ec))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos)
        Problem(what, "the key-value store was found unreadable: " + e.path().filename().string(), out);
    if (std::string why; !StoreIsWhole(data() + "/prefs.db", &why)) Problem(what, "prefs.db: " + why, out);
    // The local services' database: no ride twice in its history, and whole.
    for (const auto& [record, n] : HistoryByRecord())
      if (n > 1) Problem(what, record + " is in the server's history " + std::to_string(n) + " times", out);
    if (std::string why; !StoreIsWhole(data() + "/local_services.db", &why)) Problem(what, "local_services.db: " + why, out);
    // The settings file: missing, empty (as the start-up creates it) or readable.
    auto settings = recordtest::ReadAll(data() + "/" + SystemSettingsInfo::fileName);
    if (!settings.empty() && !SystemSettingsInfo::Deserialize(settings))
      Problem(what, "the settings file is unreadable", out);
    // The manifest and the queue's entries: readable, none set aside.
    if (fs::exists(riderDir() + "/MATCH_MANI")) {
      std::string text = recordtest::ReadText(riderDir() + "/MATCH_MANI"), why;
      if (!text.empty() && !RideManifest::Parse(text, &why)) Problem(what, "the manifest is unreadable: " + why, out);
    }
    if (fs::exists(riderDir() + "/MATCH_MANI.bad")) Problem(what, "the manifest was set aside", out);
    for (auto& e : fs::directory_iterator(riderDir() + "/record_mani", ec)) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() == ".bad") Problem(what, "a queue entry was set aside: " + name, out);
      if (e.path().extension() == ".tmp" || engine::AtomicFile::IsTemporaryName(name)) continue;
      if (!nlohmann::json::accept(recordtest::ReadText(e.path().string())))
        Problem(what, "the queue entry " + name + " is unreadable", out);
    }
    // The server: no ride twice; a ride gone from disk reached it (or was too short to keep).
    auto counts = testing::ObjectStorageServer::ReadJournal(journal_);
    for (const auto& [key, n] : counts)
      if (n > 1) Problem(what, key + " uploaded " + std::to_string(n) + " times", out);
    const auto now = Alive();
    for (const auto& key : before) {
      if (now.count(key) || counts[key] > 0) continue;
      Problem(what, key + " is gone from disk but never reached the server", out);
    }
    seen_.insert(now.begin(), now.end());
  }

  // The rides of the server's history, counted by their record file.
  std::map<std::string, int> HistoryByRecord() const {
    testing::LocalStore store;
    std::map<std::string, int> rides;
    if (std::string why; !store.Open(data() + "/" + testing::LocalStore::kFileName, &why)) return rides;
    for (auto& [key, summary] : store.ListJson(LocalHistory::kArea)) ++rides[summary.value("fitUrl", "")];
    return rides;
  }

  static bool StoreIsWhole(const std::string& path, std::string* why) {
    if (!fs::exists(path)) return true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      *why = db ? sqlite3_errmsg(db) : "cannot open";
      sqlite3_close(db);
      return false;
    }
    std::string verdict;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* v, int, char** cols, char**) {
          *static_cast<std::string*>(v) += cols[0] ? cols[0] : "";
          return 0;
        },
        &verdict, nullptr);
    sqlite3_close(db);
    if (verdict == "ok") return true;
    *why = verdict.empty() ? "no answer to the integrity check" : verdict;
    return false;
  }

  std::string LogPath(int start) const { return dir_ + "/start-" + std::to_string(start) + ".log"; }

  // The upload's log lines of the last two starts, for the report of a problem.
  std::string UploadLines() const {
    std::string lines;
    for (int n = std::max(0, starts_ - 2); n < starts_; ++n) {
      lines += "-- start " + std::to_string(n + 1) + " (" + (n == starts_ - 1 ? "this one" : "the one before") + "):\n";
      std::ifstream in(LogPath(n));
      for (std::string line; std::getline(in, line);)
        if (line.find("UPLOAD") != std::string::npos || line.find("ransmission") != std::string::npos ||
            line.find("upload") != std::string::npos || line.find("RECORD") != std::string::npos)
          lines += line.substr(0, 200) + "\n";
    }
    return lines;
  }

  void Problem(const std::string& what, const std::string& text, const std::string& out = "") {
    std::string tail = out.size() > 1500 ? "…" + out.substr(out.size() - 1500) : out;
    problems_.push_back(dir_ + ", " + what + ": " + text + (tail.empty() ? "" : "\n" + tail) + "\n" + UploadLines());
  }

  std::string dir_, journal_;
  std::mt19937 rng_;
  std::set<std::string> seen_;
  std::vector<std::string> problems_;
  int kills_ = 0, starts_ = 0, uploaded_ = 0;
  std::map<std::string, int> killsIn_;
};

TEST(KillLoopTest, EveryRideIsUploadedOnceOrOfferedAgainAndNothingIsCorrupted) {
  unsigned seed = std::random_device{}();
  if (const char* given = std::getenv("QUORIN_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  std::cout << "kill loop seed " << seed << " (QUORIN_KILL_SEED=" << seed << " repeats its moments)\n";
  RecordProperty("seed", std::to_string(seed));
  testing::TempDataDir dir;
  std::vector<std::unique_ptr<Chain>> chains;
  for (int c = 0; c < kChains; ++c)
    chains.push_back(std::make_unique<Chain>(dir.Path() + "/chain" + std::to_string(c), seed + static_cast<unsigned>(c)));
  std::vector<std::thread> riders;
  for (auto& chain : chains) riders.emplace_back([&chain] { chain->Ride(kRidesPerChain); });
  for (auto& t : riders) t.join();
  int kills = 0, starts = 0, uploaded = 0, summaryKills = 0;
  for (const auto& chain : chains) {
    kills += chain->Kills();
    summaryKills += chain->KillsIn("summary");
    starts += chain->Starts();
    uploaded += chain->Uploaded();
    for (const auto& p : chain->Problems()) ADD_FAILURE() << p;
  }
  std::cout << starts << " starts, " << kills << " killed (" << summaryKills << " with a summary taken and not yet noted), "
            << uploaded << " rides on the server\n";
  // Most moments land before the app ends on its own, and most rides reach the server.
  EXPECT_GE(kills, kChains * kRidesPerChain / 2);
  EXPECT_GE(uploaded, kChains * kRidesPerChain / 2);
  // Every chain was killed at least once between a summary taken and its answer noted.
  EXPECT_GE(summaryKills, kChains);
}

}  // namespace
}  // namespace quorin::app
