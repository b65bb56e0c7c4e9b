// The rides `quorin --help` promises, each run through the app's own command line (its option
// parsing and script runner) on the local services: every action ends with exit code 0 and its
// result lines filled (record file, upload, rank where the ride has one), and the record it
// kept in the local object storage passes the strict record check against the ride's manifest.
// The options that take riders away leave the rider alone on the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppCommandLine.h"
#include "engine/AppConfig.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/voice/Microphone.h"
#include "local/LocalServices.h"
#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTManager.h"
#include "records/RecordStrictCheck.h"
#include "engine/Scene.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "ride/hud/panels/WindBreakUI.h"
#include "testing/TempDataDir.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::app {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One run of the command line with `args` after the program's name.
struct CommandRun {
  int rc = -1;
  std::string out, err;
  RideResult result;
  std::string record;    // the uploaded record as the object storage kept it
  std::string manifest;  // the ride manifest as it stood in the ride's last second
  std::vector<size_t> othersEachSecond;  // other bikes on the road after each second
  std::vector<std::string> unrouted;      // the requests the local services had no route for

  // `everySecond`, when given, looks at the ride after each ridden second.
  explicit CommandRun(std::vector<std::string> args, std::function<void()> everySecond = {}) {
    args.insert(args.begin(), "quorin");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [this, everySecond](RideScriptOptions& opt) {
      opt.eachSecond = [this, everySecond](int) {
        if (everySecond) everySecond();
        std::string text = ReadFile(QuorinSTManager::GetFileFullName(QuorinSTManager::manifestFileName));
        if (!text.empty()) manifest = text;
        if (auto* bm = BikeManager::manager) {
          size_t others = 0;
          for (auto& [id, bike] : bm->GetPeers()) others += bike != bm->primaryBike;
          othersEachSecond.push_back(others);
        }
      };
    };
    hooks.finished = [this](LocalServices& services, const RideResult& r) {
      result = r;
      if (auto object = services.Storage().Object(r.recordKey)) record = *object;
      unrouted = services.Unrouted();
    };
    std::ostringstream o, e;
    rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), o, e, hooks);
    out = o.str();
    err = e.str();
  }
  // The text after `label` on its summary line ("" when there is no such line).
  std::string Summary(const std::string& label) const {
    std::smatch m;
    std::regex line("\\n  " + label + " +([^\\n]*)");
    return std::regex_search(out, m, line) ? m[1].str() : "";
  }
};

struct ActionCase {
  const char* name;
  std::string script;
  std::string line;       // the action's own line
  bool ranked = false;    // the result page names the rider's rank
  std::string before;     // a first run that leaves the ride unfinished ("": none)
  bool countsIn = false;  // the mode counts its rider in before the start
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ActionCase>& Actions() {
  static const std::vector<ActionCase> cases = {
      {"freeride", "signin; connect; freeride; start; ride 3.5; finish", "free ride on the fixture world", true, ""},
      {"workout", "signin; connect; workout 501; start; ride 4.2; finish", "workout 501 of class", false, ""},
      {"coachedworkout", "signin; connect; workout 541; start; ride 1.2; finish", "workout 541 of class", false, ""},
      {"race", "signin; connect; race; start; ride 8; finish", "race rank 3 of 3", true, ""},
      {"realrace", "signin; connect; realrace; start; ride 8; finish", "race finish at 20", false, ""},
      {"music", "signin; connect; music 601; start; ride 1.2; finish", "music class 601", false, "", true},
      {"musicfreeride", "signin; connect; musicfreeride; start; ride 2; finish", "music free ride on the fixture world", false, ""},
      {"resume", "signin; connect; resume; start; ride 2; finish", "unfinished ride resumed", false,
       "signin; connect; freeride; start; ride 1"},
      {"fitroute", "signin; connect; fitroute; start; ride 3; finish", "route completed after", false, ""},
      {"route1", "signin; connect; route 1; start; ride 4; finish", "free ride on route 1", true, ""},
      {"route2", "signin; connect; route 2; start; ride 2; finish", "free ride on route 2", false, ""},
      {"explore", "signin; connect; explore; start; ride 1.5; finish", "explore ride on", false, ""},
      {"musicrace", "signin; connect; musicrace 1; start; ride 1.3; finish", "music race single set", false, "", true},
      {"musicracetwoontwo", "signin; connect; musicrace 2; start; ride 1.3; finish", "music race two on two set", false, "",
       true},
  };
  return cases;
}

class CommandLineActionTest : public testing::DataDirTest, public ::testing::WithParamInterface<ActionCase> {};

// The requests of a run that the local services had no route for, one a line.
std::string Listed(const std::vector<std::string>& requests) {
  std::string out;
  for (const std::string& r : requests) out += "no route for " + r + "\n";
  return out;
}

TEST_P(CommandLineActionTest, EndsWithItsResultLinesAndAStrictRecord) {
  const ActionCase& c = GetParam();
  const std::string dir = data().Path();
  if (!c.before.empty()) {
    CommandRun first({"--local-services", "--data-dir", dir, "--quiet", "--script", c.before});
    ASSERT_EQ(first.rc, 0) << first.out << first.err;
    EXPECT_TRUE(first.unrouted.empty()) << Listed(first.unrouted);
  }
  CommandRun run({"--local-services", "--data-dir", dir, "--quiet", "--script", c.script});
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  // Every request the app sent on the way has a server that answers it.
  EXPECT_TRUE(run.unrouted.empty()) << Listed(run.unrouted);
  EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("result: finished"), std::string::npos) << run.out;
  // The ride's start is said once, and a count-in only where the mode counts its rider in.
  const std::string started = "\nride started", countIn = "\ncountdown 3, 2, 1, GO\n";
  EXPECT_NE(run.out.find(started), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(started), run.out.rfind(started)) << run.out;
  if (c.countsIn) {
    EXPECT_NE(run.out.find(countIn), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(countIn), run.out.rfind(countIn)) << run.out;
  } else {
    EXPECT_EQ(run.out.find(countIn), std::string::npos) << run.out;
  }

  // The summary names the record file, its object key and summary, and the page's figures.
  const std::string file = run.Summary("record file"), upload = run.Summary("upload"), page = run.Summary("result page");
  const std::string name = std::filesystem::path(run.result.recordPath).filename().string();
  EXPECT_NE(name.find("-log.st"), std::string::npos) << run.out;
  EXPECT_EQ(file, run.result.recordPath + " (uploaded, then removed here)") << run.out;
  EXPECT_EQ(upload.rfind("uploaded as " + run.result.recordKey + " (summary ", 0), 0u) << run.out;
  EXPECT_FALSE(run.result.recordKey.empty()) << run.out;
  EXPECT_EQ(upload.find(" (summary )"), std::string::npos) << run.out;
  EXPECT_EQ(page.rfind("shown", 0), 0u) << run.out;
  if (c.ranked) {
    EXPECT_TRUE(std::regex_search(page, std::regex("best rank [0-9]+\\)$"))) << page;
  }

  // The kept record passes every strict rule, with the manifest the ride wrote beside it (a
  // resumed ride's too: the first run's ride clock ran ahead of the machine's, the second's
  // starts at the machine's).
  ASSERT_FALSE(run.record.empty()) << "the object storage holds no " << run.result.recordKey;
  ASSERT_FALSE(run.manifest.empty()) << "no manifest was seen while riding";
  std::istringstream in(run.record);
  auto breaches = RecordStrictCheck::Check(in, {run.result.recordPath, run.manifest});
  std::string listed;
  for (const auto& b : breaches) listed += RecordStrictCheck::Describe(b) + "\n";
  EXPECT_TRUE(breaches.empty()) << listed;
}

INSTANTIATE_TEST_SUITE_P(Actions, CommandLineActionTest, ::testing::ValuesIn(Actions()),
                         [](const ::testing::TestParamInfo<ActionCase>& i) { return std::string(i.param.name); });

// A rider rides twice in one sitting: the second free ride, back from the home page, has the
// scripted riders on the road again (their room records are given anew for each ride, as the
// room's participant list gives them).
class CommandLineTwoRidesTest : public testing::DataDirTest {};

TEST_F(CommandLineTwoRidesTest, ASecondFreeRideInOneRunHasTheScriptedRidersAgain) {
  CommandRun run({"--local-services", "--data-dir", data().Path(), "--quiet", "--script",
                  "signin; connect; freeride; start; ride 1; finish; freeride; start; ride 1; finish"});
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  const std::string go = "\nride started";
  const size_t first = run.out.find(go);
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_NE(run.out.find(go, first + 1), std::string::npos) << "one ride only:\n" << run.out;
  EXPECT_NE(run.out.find("result: finished"), std::string::npos) << run.out;
  ASSERT_EQ(run.othersEachSecond.size(), 120u);
  size_t othersInSecondRide = 0;
  for (size_t i = 60; i < run.othersEachSecond.size(); ++i)
    othersInSecondRide = std::max(othersInSecondRide, run.othersEachSecond[i]);
  EXPECT_GE(othersInSecondRide, 2u) << "the scripted riders were missing from the second ride";
}

// A rider alone on a free ride, as the screen shows it: the link's latency to the local
// real-time server is a round trip on this machine, nothing is said about a drafting range the
// rider never entered, and the result page gives the ride's distance and time without telling
// it that it did not complete a route.
class CommandLineRideScreenTest : public testing::DataDirTest {};

TEST_F(CommandLineRideScreenTest, AFreeRideShowsItsLatencyItsOwnTextsAndItsResult) {
  std::vector<std::string> lags;
  int rangeNotes = 0;
  auto look = [&] {
    for (auto& root : engine::SceneManager::ActiveScene().rootObjects()) {
      for (NetCtrl* net : root->GetComponentsInChildren<NetCtrl>())
        if (net->lagText && net->lagText->gameObject()->activeInHierarchy()) lags.push_back(net->lagText->text);
      for (WindBreakUI* bar : root->GetComponentsInChildren<WindBreakUI>())
        rangeNotes += bar->overText && bar->overText->gameObject()->activeInHierarchy() && bar->cg && bar->cg->alpha > 0;
    }
  };
  CommandRun run({"--local-services", "--data-dir", data().Path(), "--quiet", "--no-peers", "--no-bots", "--script",
                  "signin; connect; freeride; start; ride 1.5; finish"},
                 look);
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  ASSERT_FALSE(lags.empty());
  // The link has settled after the first seconds.
  for (size_t i = lags.size() / 2; i < lags.size(); ++i) {
    const std::string& lag = lags[i];
    ASSERT_TRUE(lag.size() > 2 && lag.substr(lag.size() - 2) == "ms") << lag;
    EXPECT_LT(std::stoi(lag), 50) << "second " << i;
  }
  EXPECT_EQ(rangeNotes, 0);
  const auto& shown = run.result.resultTexts;
  ASSERT_TRUE(shown.count("DistanceText") && shown.count("ResultTimeText")) << run.out;
  EXPECT_GT(std::stod(shown.at("DistanceText")), 0.3) << shown.at("DistanceText");
  EXPECT_NE(shown.at("ResultTimeText"), "--");
  EXPECT_EQ(shown.count("FinishTip"), 0u) << shown.at("FinishTip");
}

// The ladder workout in ERG with the rider holding 400 W (`--power 400`) and then changing the
// effort as the ride keys do: the power the ride measures is each step's target within 2 W once
// the step's ramp (the trainer's next control second and the ride's power average) is over, and the result's
// average is the targets', not the rider's.
class CommandLineErgTest : public testing::DataDirTest {};

TEST_F(CommandLineErgTest, AWorkoutInErgRidesItsTargetsWhateverTheRiderPushes) {
  struct Second {
    int target = 0;
    float measured = 0;
  };
  std::vector<Second> seconds;
  const float keys[] = {150, -300, 250, -100};  // what the keys change the effort by, one every 40 s
  auto look = [&] {
    TrainingMan* tm = TrainingMan::Instance();
    BikeManager* bm = BikeManager::manager;
    auto* sim = engine::sim::SimBluetooth::Instance();
    if (!tm || !bm || !bm->primaryBike || !sim) return;
    seconds.push_back({static_cast<int>(tm->TargetPower()), bm->primaryBike->Power()});
    if (seconds.size() % 40 == 0 && seconds.size() / 40 <= std::size(keys)) sim->AdjustRider(keys[seconds.size() / 40 - 1], 5, 0, 0);
  };
  CommandRun run({"--local-services", "--data-dir", data().Path(), "--quiet", "--power", "400", "--script",
                  "signin; connect; workout 501; start; ride 3.5; finish"},
                 look);
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  ASSERT_GE(seconds.size(), 200u) << run.out;
  std::set<int> targets;
  int checked = 0;
  for (size_t i = 0, since = 0; i < seconds.size(); ++i) {
    if (i > 0 && seconds[i].target != seconds[i - 1].target) since = i;
    // The ramp onto a new target: the trainer's next control second, then the ride's power
    // average over its last seconds.
    if (seconds[i].target <= 0 || i - since < 5) continue;
    targets.insert(seconds[i].target);
    ++checked;
    EXPECT_NEAR(seconds[i].measured, static_cast<float>(seconds[i].target), 2.0f) << "second " << i;
  }
  EXPECT_GE(targets.size(), 3u) << "the ladder's steps: " << targets.size();
  EXPECT_GT(checked, 150);
  EXPECT_LT(run.result.avgPower, 250) << "the rider's 400 W, not the targets";
}

// The options that take riders away: without them the scripted riders and the bots share the
// road; with them the rider rides alone, on the printed lines and in the ride.
struct AloneCase {
  const char* name;
  std::vector<std::string> options;
  bool peers, bots;
};

void PrintTo(const AloneCase& c, std::ostream* os) { *os << c.name; }

class CommandLineAloneTest : public testing::DataDirTest, public ::testing::WithParamInterface<AloneCase> {};

TEST_P(CommandLineAloneTest, PeersAndBotsRideOnlyWhenAsked) {
  const AloneCase& c = GetParam();
  std::vector<std::string> args = {"--local-services", "--data-dir", data().Path(), "--script",
                                   "signin; connect; freeride; start; ride 2.5; finish"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  CommandRun run(args);
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  bool peerLine = false, botLine = false;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    size_t near = line.find("  near:");
    if (near == std::string::npos) continue;
    peerLine |= line.find(" 2001 ", near) != std::string::npos || line.find(" 2002 ", near) != std::string::npos;
    botLine |= line.find("(bot)", near) != std::string::npos;
  }
  EXPECT_EQ(peerLine, c.peers) << run.out;
  EXPECT_EQ(botLine, c.bots) << run.out;
  bool alone = !c.peers && !c.bots;
  size_t mostOthers = 0;
  for (size_t n : run.othersEachSecond) mostOthers = std::max(mostOthers, n);
  EXPECT_EQ(mostOthers == 0, alone) << mostOthers;
  EXPECT_EQ(run.result.nearbyIds.empty(), alone);
  EXPECT_EQ(run.Summary("riders nearby") == "0", alone) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLineAloneTest,
                         ::testing::Values(AloneCase{"Everyone", {}, true, true},
                                           AloneCase{"NoBots", {"--no-bots"}, true, false},
                                           AloneCase{"NoPeers", {"--no-peers"}, false, true},
                                           AloneCase{"Alone", {"--no-bots", "--no-peers"}, false, false}),
                         [](const ::testing::TestParamInfo<AloneCase>& i) { return std::string(i.param.name); });

// The options of the rider's effort, the company and the clock reach the ride: a steady effort
// or steps of it, the crowd of the local real-time server, the ride clock's start (the
// machine's clock unless given), the quiet run without a line a second.
struct OptionCase {
  const char* name;
  std::vector<std::string> options;
  std::function<void(const CommandRun&)> check;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// The ridden seconds' lines ("MM:SS  ... near: ...").
std::vector<std::string> SecondLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.find("  near:") != std::string::npos) lines.push_back(line);
  return lines;
}

// The record's start (s since 1970) from its header.
int64_t RecordStart(const std::string& record) {
  int64_t start = -1;
  QuorinSTDecoder::Handlers h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.hFunc = [&start](const st::Header& m) {
    start = static_cast<int64_t>(m.timestamp());
    return true;
  };
  QuorinSTDecoder::DecodeBytes(reinterpret_cast<const uint8_t*>(record.data()), record.size(), h);
  return start;
}

const std::vector<OptionCase>& OptionCases() {
  static const std::vector<OptionCase> cases = {
      {"SteadyEffortQuietOnTheMachinesClock",
       {"--power", "250", "--cadence", "92", "--hr", "151", "--quiet"},
       [](const CommandRun& run) {
         EXPECT_NEAR(run.result.avgPower, 250, 3);
         EXPECT_NEAR(run.result.avgCadence, 92, 2);
         EXPECT_NEAR(run.result.avgHeartRate, 151, 2);
         EXPECT_TRUE(SecondLines(run.out).empty()) << run.out;
         const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
         EXPECT_NEAR(static_cast<double>(RecordStart(run.record)), static_cast<double>(now), 600);
       }},
      {"RiderStepsOnAGivenClock",
       {"--rider", "0:150/80/120,60:300/95/160", "--epoch", "1700000000000"},
       [](const CommandRun& run) {
         auto lines = SecondLines(run.out);
         ASSERT_FALSE(lines.empty()) << run.out;
         EXPECT_NE(lines.front().find(" 150 W"), std::string::npos) << lines.front();
         EXPECT_NE(lines.back().find(" 300 W"), std::string::npos) << lines.back();
         EXPECT_GT(run.result.avgPower, 150);
         EXPECT_LT(run.result.avgPower, 300);
         const int64_t start = RecordStart(run.record);
         EXPECT_GE(start, 1700000000);
         EXPECT_LT(start, 1700000000 + 600);
       }},
      // The local services hand out fair-play thresholds as a live server does: a 70 kg rider
      // at 1500 W is over the 10-s threshold (15.7 W/kg with a tenth of tolerance, 1209 W) once
      // ten samples are in, and capped from then on at the W/kg of the window below the one
      // reached: 15.7, 12.6, 10.3 and, past the 60th sample, 8.4 W/kg.
      {"AnEffortPastTheFairPlayThresholdIsCappedWindowByWindow",
       {"--power", "1500", "--epoch", "1700000000000"},
       [](const CommandRun& run) {
         auto lines = SecondLines(run.out);
         ASSERT_GE(lines.size(), 70u) << run.out;
         std::vector<int> seen;
         for (const auto& line : lines) {
           std::smatch m;
           ASSERT_TRUE(std::regex_search(line, m, std::regex(R"((\d+) W )"))) << line;
           int w = std::stoi(m[1]);
           if (seen.empty() || seen.back() != w) seen.push_back(w);
         }
         // The samples before the first line (the ride's start) decide where the first cap
         // falls; from then on the caps only come down, to 8.4 x 70 at the end.
         std::vector<int> caps = {1500, 1099, 882, 721, 588};
         ASSERT_GE(seen.size(), 4u) << run.out;
         auto at = std::find(caps.begin(), caps.end(), seen.front());
         ASSERT_NE(at, caps.end()) << seen.front();
         EXPECT_EQ(seen, std::vector<int>(at, caps.end())) << run.out;
         EXPECT_LT(run.result.avgPower, 1000);
       }},
      {"ACrowdAlone",
       {"--crowd", "30", "--no-peers", "--no-bots"},
       [](const CommandRun& run) {
         EXPECT_GT(run.result.nearbyRiders, 0) << run.out;
         for (uint32_t id : run.result.nearbyIds) {
           EXPECT_NE(id, 2001u);
           EXPECT_NE(id, 2002u);
           EXPECT_FALSE(BikeManager::IsRobot(id)) << id;
         }
         EXPECT_EQ(run.Summary("riders nearby"), std::to_string(run.result.nearbyRiders)) << run.out;
       }},
  };
  return cases;
}

class CommandLineSoundTest : public testing::DataDirTest {};
class CommandLineOptionTest : public testing::DataDirTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(CommandLineOptionTest, ReachesTheRide) {
  const OptionCase& c = GetParam();
  std::vector<std::string> args = {"--local-services", "--data-dir", data().Path(), "--script",
                                   "signin; connect; freeride; start; ride 2; finish"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  CommandRun run(args);
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  ASSERT_FALSE(run.record.empty()) << run.out;
  c.check(run);
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLineOptionTest, ::testing::ValuesIn(OptionCases()),
                         [](const ::testing::TestParamInfo<OptionCase>& i) { return std::string(i.param.name); });

// The loud stretches of a 16-bit stereo WAV at 48 kHz, in 10 ms steps: start and length (s).
std::vector<std::pair<double, double>> LoudStretches(const std::string& wav) {
  constexpr size_t kStep = 480 * 2 * 2;  // 10 ms of stereo 16-bit samples
  std::vector<std::pair<double, double>> out;
  bool inside = false;
  for (size_t at = 44, n = 0; at + kStep <= wav.size(); at += kStep, ++n) {
    bool loud = false;
    for (size_t i = at; i < at + kStep && !loud; i += 2)
      loud = std::abs(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8))) > 3000;
    if (loud && !inside) out.push_back({n * 0.01, 0});
    if (loud) out.back().second += 0.01;
    inside = loud;
  }
  return out;
}

// The ride's sound file: a bad value or a file that cannot be made stops the run before it
// starts; a ride writes its sound for the whole of its virtual time, a race's count-in in it:
// a short beep on 3, 2 and 1 and a longer one on "GO", a second apart.
TEST_F(CommandLineSoundTest, TheSoundFileIsRefusedWhenItCannotBeMadeAndHoldsTheRacesCountIn) {
  struct Bad {
    std::vector<std::string> options;
    const char* error;
  };
  for (const Bad& b : {Bad{{"--audio-out"}, "--audio-out needs a file"},
                       Bad{{"--audio-out", "/nonexistent-folder/ride.wav"}, "cannot write the sound file"}}) {
    std::vector<std::string> args = {"--local-services", "--script", "signin; connect; freeride; start; ride 1; finish"};
    args.insert(args.end(), b.options.begin(), b.options.end());
    CommandRun run(args);
    EXPECT_EQ(run.rc, 2) << b.options.back();
    EXPECT_NE(run.err.find(b.error), std::string::npos) << run.err;
  }
  const std::string wav = data().Path() + "/ride.wav";
  CommandRun run({"--local-services", "--quiet", "--no-peers", "--no-bots", "--audio-out", wav, "--script",
                  "signin; connect; race 15; start; ride 0.5; finish"});
  ASSERT_EQ(run.rc, 0) << run.out << run.err;
  const std::string sound = ReadFile(wav);
  ASSERT_GT(sound.size(), 44u + 40u * 48000 * 4);  // the wait for the start and the half minute ridden
  const auto loud = LoudStretches(sound);
  std::ostringstream heard;
  for (const auto& [at, length] : loud) heard << at << " s for " << length << " s\n";
  bool countedIn = false;
  for (size_t i = 0; i + 3 < loud.size() && !countedIn; ++i) {
    countedIn = true;
    for (size_t k = 0; k < 4; ++k) {
      const auto [at, length] = loud[i + k];
      countedIn = countedIn && (k == 3 ? length > 0.45 && length < 0.7 : length > 0.15 && length < 0.35);
      if (k > 0) countedIn = countedIn && std::abs(at - loud[i + k - 1].first - 1.0) < 0.15;
    }
  }
  EXPECT_TRUE(countedIn) << heard.str();
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

// --mic takes a WAV file as the voice chat microphone; a file it cannot read stops the run
// before anything starts, with the reason.
class CommandLineMicTest : public testing::DataDirTest {};

TEST_F(CommandLineMicTest, TakesAReadableWavFileOnly) {
  const std::string dir = data().Path();
  const std::string wav = dir + "/mic.wav", text = dir + "/notes.txt";
  std::ofstream(wav, std::ios::binary) << engine::WavMono16(std::vector<float>(4800, 0.25f), 16000);
  std::ofstream(text) << "hello";
  struct Case {
    std::string file;
    int rc;
    std::string message;
  } cases[] = {
      {dir + "/missing.wav", 2, "microphone file not found"},
      {text, 2, "not a WAV file"},
      {wav, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    engine::AppConfig::Unset("voice_mic_file");
    CommandRun run({"--mic", c.file, "--help"});
    EXPECT_EQ(run.rc, c.rc) << run.err;
    if (c.rc != 0) {
      EXPECT_NE(run.err.find("--mic " + c.file + ": " + c.message), std::string::npos) << run.err;
      EXPECT_EQ(engine::AppConfig::GetString("voice_mic_file"), "");
    } else {
      EXPECT_EQ(engine::AppConfig::GetString("voice_mic_file"), wav);
      EXPECT_NE(run.out.find("--mic FILE"), std::string::npos);
    }
  }
  engine::AppConfig::Unset("voice_mic_file");
}

}  // namespace
}  // namespace quorin::app
