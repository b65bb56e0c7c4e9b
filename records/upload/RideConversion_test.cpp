/*
 * Exercises the way from an interrupted ride to a queued upload, using streams written by the real
 * encoder and read back by the real decoder. The fixture writes a stream without closing entries
 * and builds the matching Input; the tests convert it and then inspect the outcome, the stream
 * file and the queue entry. Others drive UnfinishedRideCheck through its hooks, with a fixed clock
 * and captured dialog callbacks in place of a rider. RidingRecord and RideResultText are tested on
 * the text they generate. Queue entries, the resume flag and the static callbacks outlive a single
 * case, so the tests clear them by hand.
 */
#include <algorithm>
// The conversion of an unfinished ride into a queued ride.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "records/QuorinSTDecoder.h"
#include "records/RecordTestSupport.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "engine/storage/KeyValueStore.h"
#include "records/upload/RideConversion.h"
#include "records/upload/RideResultText.h"
#include "records/upload/RidingRecord.h"
#include "records/upload/UnfinishedRideCheck.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

// nowMs, from the base class, is both the start of the written rides and the clock given to the
// checks, so times can be compared exactly.
class RideConversionTest : public recordtest::RecordSessionTest {
 protected:
  // An unfinished ride of `metres` with a heart-rate strap, its last lap left open.
  std::string UnfinishedRide(float metres) {
    QuorinSTManager st;
    EXPECT_TRUE(st.Init("123456"));
    st.encoder->WriteActStart(nowMs, 2);
    st::DeviceEvent dev;
    // The disconnect flag is left unset, so the conversion lists this device in bleInfo.
    dev.set_uuid("hr-1");
    dev.set_type(3);
    dev.set_name("Strap");
    st.encoder->WriteDevice(dev);
    st.encoder->WriteLapStart(nowMs);
    int seconds = 60;
    // The distance grows evenly and the last sample carries exactly `metres`: for 450 m each
    // second adds 7.5 m. The speed argument stays 8 whatever the distance, so the two need not
    // agree.
    for (int i = 1; i <= seconds; ++i)
      st.encoder->WriteRecord(200, 8, 90, 140, metres * i / seconds, 10, 0, nowMs + i * 1000, 0, 0, nullptr, nullptr);
    // No lap end and no activity end has been written at this point, which is what makes the ride
    // unfinished.
    st.EnSureFileClosed();
    return st.FullName();
  }
  // The closing time lies 120 s after the start, later than the last sample at 60 s. The FTP of
  // 250 goes with the constant power of 200 in the stream.
  RideConversion::Input Input(const std::string& path, MatchType type = MatchType::FreeRide) {
    RideConversion::Input in;
    in.type = type;
    in.name = "River loop";
    in.key = "638999999999999999";
    in.stFilepath = path;
    in.FTP = 250;
    in.nowMs = nowMs + 120000;
    return in;
  }
};

TEST_F(RideConversionTest, LongEnoughRidesAreClosedAndQueuedShortOnesDeleted) {
  struct Case {
    float metres;
    MatchType type;
    bool queued;
  };
  // 450 m is under the general limit of 500 m, 500 m is exactly on it and kept, and 120 m passes
  // only because rowing needs just 100 m.
  for (Case c : {Case{450, MatchType::FreeRide, false}, Case{500, MatchType::FreeRide, true},
                 Case{120, MatchType::FreeRow, true}}) {
    SCOPED_TRACE(c.metres);
    std::string path = UnfinishedRide(c.metres);
    auto in = Input(path, c.type);
    auto out = RideConversion::ConvertFromSTMani(in);
    std::string entry = RecordRetransmissionMan::GetFileFullName("N" + in.key);
    if (!c.queued) {
      EXPECT_EQ(out.outcome, RideConversion::Outcome::TooShort);
      EXPECT_FALSE(fs::exists(path));
      EXPECT_FALSE(fs::exists(entry));
      continue;
    }
    ASSERT_EQ(out.outcome, RideConversion::Outcome::Queued) << out.error;
    auto e = recordtest::ReadEntries(recordtest::ReadAll(path));
    // Stops the test here if there are too few entries, because the next check indexes the last
    // but one.
    ASSERT_GE(e.types.size(), 2u);
    // The open lap is closed before the one activity end.
    EXPECT_EQ(e.types[e.types.size() - 2], 6);
    EXPECT_EQ(e.types.back(), 3);
    EXPECT_EQ(std::count(e.types.begin(), e.types.end(), 3), 1);
    // The entry is JSON whose "mani" member holds the summary as text, so it takes two parses to
    // reach the totals.
    auto queued = nlohmann::json::parse(recordtest::ReadText(entry));
    auto summary = nlohmann::json::parse(queued["mani"].get<std::string>());
    EXPECT_NEAR(summary["totalDistance"].get<double>(), c.metres, 0.5);
    EXPECT_EQ(summary["fitUrl"], fs::path(path).filename().string());
    // The ride's own devices, from its stream.
    ASSERT_EQ(summary["bleInfo"].size(), 1u);
    EXPECT_EQ(summary["bleInfo"][0]["name"], "Strap");
    // Constant power of 200 against the FTP of 250 gives 200 / 250 = 0.8.
    EXPECT_NEAR(summary["IF"].get<double>(), 0.8, 1e-3);
    // All cases share one key, so the entry and the stream have to go before the next case looks
    // for them.
    RecordRetransmissionMan::RmFile(entry, path);
  }
}

// The totals are the ride statistics': moving time without the stop, calories from the heart
// rate when there is no power, and the open lap closed with its own distance.
TEST_F(RideConversionTest, TotalsComeFromTheRideStatistics) {
  QuorinSTManager st;
  ASSERT_TRUE(st.Init("123456"));
  st.encoder->WriteActStart(nowMs, 2);
  float d = 0;
  for (int i = 1; i <= 200; ++i) {
    // Covers samples 101 to 130. The other 170 samples add 5 m each, which makes the 850 m
    // expected below.
    bool stopped = i > 100 && i <= 130;  // a 30 s stop at a junction
    float speed = stopped ? 0 : 5;
    d += speed;
    int64_t t = nowMs + i * 1000;
    // The first lap spans samples 1 to 150 and the second 151 to 200. Each start is written before
    // the sample of its own second, so that sample belongs to the new lap.
    if (i == 1 || i == 151) st.encoder->WriteLapStart(t);  // the second lap stays open
    // Written before the record because the conversion times a sample by the last instant it has
    // read. In the opposite order each sample would get the time of the second before.
    st.encoder->WriteQuorinInstantMsg(t, 1, true, d, 0, 0, ElectricEnergyStatus::NUll);
    // Power is 0 throughout while the heart rate stays at 140, so any calories in the result must
    // come from the heart rate.
    st.encoder->WriteRecord(0, speed, stopped ? 0 : 80, 140, d, 10, 0, t, 0, 0, nullptr, nullptr);
    // The first lap: 600 m in 119 s of riding (100 s, the stop, then 19 s after its first second).
    if (i == 150) st.encoder->WriteLapEnd(0, 0, 150000, 600, 119, 20, 0, 5, 80, 140, 0, 80, 140, t);
  }
  st.EnSureFileClosed();
  std::string path = st.FullName();
  auto in = Input(path);
  auto out = RideConversion::ConvertFromSTMani(in);
  ASSERT_EQ(out.outcome, RideConversion::Outcome::Queued) << out.error;
  auto summary = nlohmann::json::parse(out.summary);
  // 100 s, then 70 s after the stop of which the first second follows a stopped one: 169 s.
  EXPECT_FLOAT_EQ(summary["time"].get<float>(), 169);
  EXPECT_FLOAT_EQ(summary["totalDistance"].get<float>(), 850);
  EXPECT_GT(summary["cal"].get<double>(), 1.0);  // heart-rate calories: no power was measured
  EXPECT_EQ(summary["type"], 12);
  for (const char* angle : {"avgRightStartAngle", "avgLeftEndPeakAngle"}) EXPECT_TRUE(summary.contains(angle)) << angle;
  // The closing lap covers its own 250 m and 50 s; the activity end the whole ride.
  st::LapEnd lap;
  st::ActEnd act;
  // Both lap ends of the stream pass through the handler and each overwrites `lap`, so the one
  // left is the closing lap added by the conversion. The comma expression stores the message and
  // then returns false.
  auto h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.end = [&](const st::LapEnd& m) { return lap = m, false; };
  h.eFunc = [&](const st::ActEnd& m) { return act = m, false; };
  auto bytes = recordtest::ReadAll(path);
  ASSERT_TRUE(QuorinSTDecoder::DecodeBytes(bytes.data(), bytes.size(), h).ok());
  // Stored units are centimetres and milliseconds: 50 samples of 5 m give 250 m or 25000, and 50 s
  // give 50000. The whole ride has 850 m and 119 + 50 = 169 s.
  EXPECT_EQ(lap.totaldistance(), 25000u);
  EXPECT_EQ(lap.totaltime(), 50000u);
  EXPECT_EQ(act.totaldistance(), 85000u);
  EXPECT_EQ(act.totaltime(), 169000u);
  EXPECT_GT(act.totalcalories(), 0u);
  RecordRetransmissionMan::RmFile(RecordRetransmissionMan::GetFileFullName("N" + in.key), path);
}

TEST_F(RideConversionTest, AConversionErrorKeepsTheRidesFiles) {
  std::string path = UnfinishedRide(800);
  fs::create_directories(RiderFolder());
  // The content does not matter to the conversion; the file exists only to show that a failure
  // leaves it in place.
  std::ofstream(ManifestPath()) << "{}";
  auto in = Input(path);
  // Not a stream: the decoder finds no header.
  std::string bytes = recordtest::ReadText(path);
  // Overwrites the valid stream inside the record folder, so the path check passes and the failure
  // comes from the decode.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "garbage that is not a stream";
  auto out = RideConversion::ConvertFromSTMani(in);
  EXPECT_EQ(out.outcome, RideConversion::Outcome::Failed);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(fs::exists(ManifestPath()));
  EXPECT_FALSE(fs::exists(RecordRetransmissionMan::GetFileFullName("N" + in.key)));
  // A path outside the record folder is refused without touching it.
  std::string outside = data_path() + "/elsewhere.st";
  // Holds the valid stream saved above, so only its location can make the conversion refuse it.
  // Comparing the content afterwards shows that it was neither cut nor closed.
  std::ofstream(outside) << bytes;
  in.stFilepath = outside;
  EXPECT_EQ(RideConversion::ConvertFromSTMani(in).outcome, RideConversion::Outcome::Failed);
  EXPECT_EQ(recordtest::ReadText(outside), bytes);
}

TEST_F(RideConversionTest, HomeCheckMovesABrokenManifestAsideAndReportsItOnce) {
  fs::create_directories(RiderFolder());
  // Invalid JSON, so the manifest cannot be parsed at all.
  std::ofstream(ManifestPath()) << "{\"matchType\": [broken";
  UnfinishedRideCheck check;
  int reports = 0;
  check.hooks.reportBroken = [&](const std::string&, const std::string&) { reports++; };
  check.hooks.showDialog = [](auto&&...) { ADD_FAILURE() << "no dialog for a broken manifest"; };
  EXPECT_EQ(check.TryToRestoreRecordInIndex(), UnfinishedRideCheck::Outcome::BrokenManifest);
  EXPECT_TRUE(fs::exists(ManifestPath() + ".bad"));
  // The manifest now has the name ending in .bad, so the second check finds none and the report
  // count stays at 1.
  EXPECT_EQ(check.TryToRestoreRecordInIndex(), UnfinishedRideCheck::Outcome::Nothing);
  EXPECT_EQ(reports, 1);
}

TEST_F(RideConversionTest, HomeCheckDecidesByModeAndTime) {
  using O = UnfinishedRideCheck::Outcome;
  struct Case {
    const char* name;
    MatchType type;
    bool skipTraining;
    // The saved event infos are built from this end: nowS + 600 becomes a start at nowS + 540 with
    // a length of 60 s, an event still running at the fixed clock.
    int64_t eventEndS;  // event start + duration, seconds
    O outcome;
    // The defaults let most rows stop after the outcome; only the rows about the guide, an
    // activity ride or an absent rider spell these out.
    bool guide = false, activity = false, participant = true;
  };
  const int64_t nowS = nowMs / 1000;
  const Case cases[] = {
      {"workout skipped", MatchType::Workout, true, 0, O::Deleted},
      {"workout", MatchType::Workout, false, 0, O::OfferedResume},
      {"free row", MatchType::FreeRow, false, 0, O::Deleted},
      {"free row in the guide", MatchType::FreeRow, false, 0, O::Deleted, true},
      {"match running", MatchType::Match, false, nowS + 600, O::OfferedResume},
      {"match ended", MatchType::Match, false, nowS - 600, O::NoticeShown},
      {"fit route long ago", MatchType::FitRoute, false, nowS - 86400, O::OfferedResume},
      {"music free ride", MatchType::MusicFreeRide, false, nowS + 600, O::NoticeShown},
      {"free ride left in the guide", MatchType::FreeRide, false, 0, O::NoticeShown, true},
      {"activity competition ride", MatchType::FreeRide, false, 0, O::NoticeShown, false, true},
      {"date riding ended, rider in the room", MatchType::DateRidingMatch, false, nowS - 600, O::NoticeShown},
      {"date riding ended, rider not in the room", MatchType::DateRidingMatch, false, nowS - 600, O::Deleted, false,
       false, false},
      {"rower room ended, rider not in the room", MatchType::RowerRoomMatch, false, nowS - 600, O::Deleted, false,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from an empty state, so that no flag of the previous row carries over.
    state = {};
    state.matchType = c.type;
    state.skipTraining = c.skipTraining;
    state.guideState = c.guide;
    state.isActivityCompetitionRide = c.activity;
    // The same end time is stored in all three shapes, as the length is called "time", "leastTime"
    // or "duration" depending on the kind of event.
    state.eventInfo = {{"start_at", c.eventEndS - 60}, {"time", 60}};
    state.dateRidingDetailInfo = {{"name", "Room"}, {"start_at", c.eventEndS - 60}, {"matchInfo", {{"leastTime", 60}}}};
    state.rowDetailInfo = {{"name", "Row"}, {"start_at", c.eventEndS - 60}, {"duration", 60}};
    std::string path = UnfinishedRide(800);
    UnfinishedRideCheck check;
    // Both clocks return the same instant, so the outcome depends on the row and not on when the
    // test runs.
    check.hooks.serverNowMs = [this] { return nowMs; };
    check.hooks.localNowMs = [this] { return nowMs; };
    check.hooks.isSelfParticipant = [&c](MatchType) { return c.participant; };
    // Filled by the dialog hook and called later, as if the rider had pressed the button. They
    // stay empty when no dialog is shown.
    std::function<void()> yes, no;
    check.hooks.showDialog = [&](const std::string&, bool, std::function<void()> y, std::function<void()> n) {
      yes = y;
      no = n;
    };
    bool enterOk = false;
    // Captures enterOk by reference, so changing it between the two yes() calls below turns a
    // refused entry into an accepted one.
    check.hooks.resume = [&](const RideManifest&) { return enterOk; };
    int roomClosed = 0;
    check.hooks.closeDateRidingRoom = [&] { ++roomClosed; };
    ASSERT_EQ(check.TryToRestoreRecordInIndex(), c.outcome);
    // A saved room ride lets the open-room page close its room first, whatever follows.
    EXPECT_EQ(roomClosed, c.type == MatchType::DateRidingMatch ? 1 : 0);
    if (c.outcome == O::OfferedResume) {
      // YES whose entering fails withdraws the resume request; one that works keeps it.
      yes();
      EXPECT_FALSE(QuorinSTManager::restoreLastUnfinish);
      enterOk = true;
      yes();
      EXPECT_TRUE(QuorinSTManager::restoreLastUnfinish);
      // The flag is static and would otherwise still be set in the next row.
      QuorinSTManager::restoreLastUnfinish = false;
    }
    // Nothing is left to convert once the stream and the manifest are gone.
    if (c.outcome == O::Deleted) {
      EXPECT_FALSE(fs::exists(path));
      EXPECT_FALSE(fs::exists(ManifestPath()));
      continue;
    }
    // NO on the offer (also for a workout, which is dropped when no offer is made), or OK on the
    // notice, turns the ride into a queued upload.
    auto convert = c.outcome == O::OfferedResume ? no : yes;
    // An empty function here means that the dialog was never shown, and calling it would throw.
    ASSERT_TRUE(convert);
    convert();
    EXPECT_FALSE(fs::exists(ManifestPath()));
    EXPECT_TRUE(fs::exists(path));
    auto entries = RecordRetransmissionMan::Entries();
    // Exactly one entry, named with the leading N of a converted ride, while the stream stays on
    // disk because the entry still needs it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(fs::path(entries[0]).filename().string()[0], 'N');
    // Empties the queue, since the next row again expects a single entry.
    RecordRetransmissionMan::RmFile(entries[0], path);
  }

  // A stream file left empty: both files go, no dialog.
  state = {};
  state.matchType = MatchType::FreeRide;
  std::string path = UnfinishedRide(800);
  // Opening with trunc cuts the file to length 0 but leaves it in place, so the check meets an
  // existing stream without content.
  std::ofstream(path, std::ios::trunc).close();
  UnfinishedRideCheck check;
  check.hooks.showDialog = [](auto&&...) { ADD_FAILURE() << "no dialog for an empty stream"; };
  EXPECT_EQ(check.TryToRestoreRecordInIndex(), O::Nothing);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(ManifestPath()));

  // A ride the queue already holds (the app stopped between queueing it and removing its
  // manifest): no offer, the manifest goes, the record and its entry stay for the queue.
  state = {};
  state.matchType = MatchType::FreeRide;
  path = UnfinishedRide(800);
  // Queued before the check runs, with the same stream path that the manifest's ride uses.
  ASSERT_TRUE(RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType::FreeRide, "N1", "{}", path, ""));
  UnfinishedRideCheck queued;
  queued.hooks.showDialog = [](auto&&...) { ADD_FAILURE() << "no dialog for a queued ride"; };
  EXPECT_EQ(queued.TryToRestoreRecordInIndex(), O::Nothing);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(ManifestPath()));
  EXPECT_EQ(RecordRetransmissionMan::Entries().size(), 1u);
}

// YES on a saved free ride: the saved flags and mode come back, the ride is entered again on the
// first road of its route with recover, and the ride loads; a refused entry withdraws the request.
TEST_F(RideConversionTest, ResumingAFreeRideEntersItsRouteAgain) {
  // The resumed mode, flags and selections are written to a GameController, so the test needs a
  // live one.
  auto gcRoot = engine::GameObject::Create("GameController");
  auto* gc = gcRoot->AddComponent<GameController>();
  state = {};
  state.matchType = MatchType::FreeRide;
  state.isSeries = false;
  state.connectedSpeedDev = true;
  state.connectedVornaEco = true;
  state.isBlankDevice = false;
  // The route starts on road 3 with direction false, which the entry recorded below shows as "road
  // 3 back".
  state.freeRideInfo = {{"name", "Lakeside"}, {"sid", 4}, {"lines", {3, 5, 3}}, {"directions", {false, true, false}},
                        {"mapId", 7}};
  // Runs the whole resume twice: once with the entry accepted and once with it refused.
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    UnfinishedRide(800);
    UnfinishedRideCheck check;
    check.hooks.serverNowMs = [this] { return nowMs; };
    std::function<void()> yes;
    check.hooks.showDialog = [&](const std::string&, bool, std::function<void()> y, std::function<void()>) { yes = y; };
    std::vector<std::string> entered;
    int loads = 0;
    // Records its arguments as one line of text, so a single comparison covers them all. It
    // answers before returning, so the checks right after yes() already see the result.
    check.hooks.enterRide = [&](MatchType t, uint32_t map, int lid, bool dir, int rid, int cid, int sid,
                                std::function<void()> ok, std::function<void()> fail) {
      entered.push_back(std::to_string(static_cast<int>(t)) + " map " + std::to_string(map) + " road " +
                        std::to_string(lid) + (dir ? " fwd" : " back") + " rid " + std::to_string(rid) + " cid " +
                        std::to_string(cid) + " sid " + std::to_string(sid));
      accepted ? ok() : fail();
    };
    check.hooks.loadRide = [&loads] { ++loads; };
    // Back to another mode before each round; otherwise the second round would find FreeRide left
    // over from the first and prove nothing.
    gc->SetCurMatchTypeDirectly(MatchType::Relax);
    ASSERT_EQ(check.TryToRestoreRecordInIndex(), UnfinishedRideCheck::Outcome::OfferedResume);
    yes();
    // The saved "sid" of 4 arrives as cid, while sid itself is 0. The leading 2 is the numeric
    // value of MatchType::FreeRide.
    EXPECT_EQ(entered, std::vector<std::string>{"2 map 7 road 3 back rid 0 cid 4 sid 0"});
    // Mode, flags and selections are expected in both rounds: a refused entry does not undo them.
    // Only the ride load and the resume flag depend on the answer.
    EXPECT_EQ(gc->CurMatchType(), MatchType::FreeRide);
    EXPECT_TRUE(gc->connectedSpeedDev);
    EXPECT_TRUE(gc->connectedVornaEco);
    EXPECT_FALSE(gc->isBlankDevice);
    EXPECT_EQ(gc->predefinedLines, (std::vector<int>{3, 5, 3}));
    ASSERT_TRUE(gc->rideSelections.freeRide);
    EXPECT_EQ(gc->rideSelections.freeRide->name, "Lakeside");
    EXPECT_EQ(loads, accepted ? 1 : 0);
    EXPECT_EQ(QuorinSTManager::restoreLastUnfinish, accepted);
    // Clears the static flag and the ride's files, so the second round starts as the first did.
    QuorinSTManager::restoreLastUnfinish = false;
    QuorinSTManager::ClearAllFile();
  }
  gcRoot.reset();
}

TEST(RidingRecordTest, SummaryMetricsAndMusicClassIdOnce) {
  RidingRecord rec;
  rec.localfitName = "/data/123456/records/MATCH_1-log.st";
  RidingRecord::Inputs in;
  in.NP = 200;
  in.time = 3600;
  in.FTP = 250;
  // "mwid" is given here and again among the music members, to check that it is written only once.
  in.modeMembers = {{"cid", 3}, {"mwid", 77}, {"name", "Beat"}};
  in.musicMembers = {{"mwid", 77}, {"scores", {1, 2, 3}}};
  std::string text = rec.Generate(in);
  // Searched in the raw text because a parsed object would merge a repeated key and hide the
  // duplicate. First and last position are equal only if the key occurs once.
  EXPECT_EQ(text.find("\"mwid\""), text.rfind("\"mwid\"")) << text;
  auto j = nlohmann::json::parse(text);
  EXPECT_EQ(j["fitUrl"], "MATCH_1-log.st");
  // The intensity is 200 / 250 = 0.8, and one hour at it gives 0.8 * 0.8 * 100 = 64.
  EXPECT_NEAR(j["TSS"].get<double>(), 64, 1e-3);
  // Without an FTP there is nothing to divide by, and both metrics take the value -1.
  in.FTP = 0;
  RidingRecord rec2;
  auto k = nlohmann::json::parse(rec2.Generate(in));
  EXPECT_EQ(k["IF"], -1);
  EXPECT_EQ(k["TSS"], -1);
}

// The members the summary always carries and the conditional ones, in the endpoint's order.
TEST(RidingRecordTest, MembersInTheirOrder) {
  RidingRecord rec;
  rec.localfitName = "/data/1/records/MATCH_1-log.st";
  rec.startRidingTime = 1766050718000LL;
  RidingRecord::Inputs in;
  // Right side first, then left, each as start, end, peak start and peak end. The second value,
  // 170, is thus the right end angle and the last, 300, the left peak end.
  in.pedalAngles = {10, 170, 40, 120, 190, 350, 220, 300};
  std::string plain = rec.Generate(in);
  // None of the optional inputs is set yet, so none of their members may appear. "rank" is
  // searched with its quotes so that only the whole key matches.
  for (const char* absent : {"is_country", "\"rank\"", "camp_id", "comp_id", "ExploreFreeRide"})
    EXPECT_EQ(plain.find(absent), std::string::npos) << absent;
  in.isCountry = 1;
  in.resultRank = RidingRecord::Inputs::ResultRank{3, 1805.5, 40};
  in.modeMembers = {{"eid", 9}, {"name", "Spring"}};
  in.map = 7;
  in.type = 13;
  in.camp = std::pair<int64_t, int64_t>{12, 4};
  in.musicMembers = {{"scores", {1, 2, 3}}};
  in.compId = 55;
  in.exploreMembers = {{"lastPoint", {{"id", 1}, {"dir", true}, {"pos", 12.5}}}};
  std::string text = rec.Generate(in);
  // Parsed as ordered_json because the default type sorts its keys by name and would lose the
  // written order.
  auto j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  auto at = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  const char* order[] = {"unusedElectirc", "is_country", "useElectric4Rec", "avgPower20min", "avgRightStartAngle",
                         "avgLeftEndPeakAngle", "totalDistance", "startDistance", "avgHeart", "rank", "score",
                         "integral", "eid", "name", "map", "type", "bleInfo", "camp_id", "camp_workout_no",
                         "scores", "comp_id", "lastPoint"};
  // Compares neighbours only, so other members may stand between them as long as the relative
  // order holds.
  for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
  EXPECT_EQ(j["avgRightEndAngle"], 170);
  EXPECT_EQ(j["avgLeftEndPeakAngle"], 300);
  EXPECT_EQ(j["rank"], 3);
  EXPECT_EQ(j["camp_workout_no"], 4);
  EXPECT_EQ(j["comp_id"], 55);
}

TEST(RideResultTextTest, FreeRideResultByModeLocksAndDevices) {
  struct Case {
    MatchType mode;
    int locks;
    bool speedDev, validate;
    int limit;
    bool hasLid, hasBle;
  };
  // The first ride expects limit 2 with a lid and bleInfo. The second, with no locks and no
  // validation, expects limit 1 and no bleInfo. The music ride expects limit 0 and no lid, even
  // with 3 locks.
  for (Case c : {Case{MatchType::FreeRide, 2, true, true, 2, true, true},
                 Case{MatchType::FreeRide, 0, true, false, 1, true, false},
                 Case{MatchType::MusicFreeRide, 3, true, true, 0, false, true}}) {
    RideResultText::FreeRideInputs in;
    in.mode = c.mode;
    in.lid = "12";
    in.powerLocks = c.locks;
    in.connectedSpeedDev = c.speedDev;
    in.recordValidate = c.validate;
    auto j = nlohmann::json::parse(RideResultText::GenerateRidingResult(in));
    EXPECT_EQ(j["limit"], c.limit);
    EXPECT_EQ(j.contains("lid"), c.hasLid);
    EXPECT_EQ(j.contains("bleInfo"), c.hasBle);
  }
}

TEST_F(RideConversionTest, RaceSummaryIsStoredForOneRace) {
  RideResultText::MatchResultData d;
  d.distance = 20000 + 150;
  std::vector<std::string> sent;
  // The callback holds a reference to the local `sent`, so it is cleared again below before that
  // vector goes out of scope.
  GameController::sendDataCollection = [&sent](const std::string& page, const std::string& event,
                                               const std::string& body) { sent.push_back(page + "|" + event + "|" + body); };
  RideResultText::SaveMatchDataToLocal(d, 42);
  GameController::sendDataCollection = nullptr;
  ASSERT_EQ(sent.size(), 1u);
  // The body sent must be the same JSON text that ToJson returns for the race.
  EXPECT_EQ(sent[0], "SaveMatchDataToLocal|onClick|" + d.ToJson());
  auto& store = engine::KeyValueStore::Get();
  // The race index is stored beside the result, which ties the saved data to race 42.
  EXPECT_EQ(store.GetInt("curMatchResultIndex"), 42);
  EXPECT_EQ(nlohmann::json::parse(store.GetString("matchResultData"))["distance"], 20150);
}

}  // namespace
}  // namespace quorin
