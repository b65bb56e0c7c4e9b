/*
 * Runs the record session against real files in the rider's folder and reads back the bytes and
 * JSON it leaves there. The tests steer the manager through the fixture's connectMode, nowMs and
 * state, then compare the stream's entries, the manifest text and the saved-ride fields with what
 * was put in. The manager's saved-ride fields are static, so a value left by one manager or one
 * loop pass is still there for the next, and several tests build on that. A stream is closed with
 * EnSureFileClosed or EndEncoding before another manager or CloseAsWritten takes it over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "records/QuorinSTManager.h"
#include "records/RecordTestSupport.h"
#include "records/RideRecorder.h"
#include "devices/control/LimitChecker.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
using recordtest::ReadAll;
using recordtest::ReadEntries;
using recordtest::ReadText;

// GoogleTest names a suite after its fixture class, so this empty subclass gives these tests their
// own suite name while the set-up stays in the shared fixture.
class SessionTest : public recordtest::RecordSessionTest {};

TEST_F(SessionTest, NewFileNamesHeaderAndManifestByMachine) {
  struct Case {
    ConnectMode mode;
    const char* prefix;
    int sport;
  };
  // Bicycle and SpinningBike share the prefix "MATCH_", so the file name does not tell them apart;
  // the sport number in the header does (1 against 2).
  for (auto tc : {Case{ConnectMode::Bicycle, "MATCH_", 1}, Case{ConnectMode::SpinningBike, "MATCH_", 2},
                  Case{ConnectMode::Rower, "ROWER_", 3}}) {
    connectMode = tc.mode;
    QuorinSTManager man;
    ASSERT_TRUE(man.Init("123456"));
    EXPECT_TRUE(man.duringRecording);
    EXPECT_EQ(man.fileName, std::string(tc.prefix) + "123456-" + FormatRecordTime(nowMs) + "-log.st");
    EXPECT_EQ(man.FullName(), RiderFolder() + "/records/" + man.fileName);
    auto e = ReadEntries(ReadAll(man.FullName()));
    // Init writes the header entry (type 1) and nothing more; the ActStart is a separate step.
    ASSERT_EQ(e.types, std::vector<int>{1});
    EXPECT_EQ(e.headers[0].sport(), tc.sport);
    // The header keeps whole seconds: the integer division drops the milliseconds of nowMs.
    EXPECT_EQ(e.headers[0].timestamp(), static_cast<uint32_t>(nowMs / 1000));
    auto j = nlohmann::json::parse(ReadText(ManifestPath()));
    EXPECT_EQ(j["lastSTFile"], man.FullName());
    man.EnSureFileClosed();
    // The first two cases share prefix and user id, so the clock must move on a full second.
    // Otherwise the second ride would be given a later name than the one expected from nowMs.
    nowMs += 1000;
  }
  // "yyyy-MM-dd-HH-mm-ss" is 4 + 5 * 2 digits plus 5 dashes, 19 characters.
  EXPECT_EQ(FormatRecordTime(nowMs).size(), 19u);
}

// Rides begun within one second each get a name of their own: the earlier file is not
// overwritten, and a name whose file went (uploaded) is not given again either.
TEST_F(SessionTest, RidesBegunWithinOneSecondNeverShareARecordName) {
  std::vector<std::string> names;
  std::vector<uint8_t> firstBytes;
  std::string firstPath;
  for (int ride = 0; ride < 3; ++ride) {
    QuorinSTManager man;
    // The starts lie 0, 300 and 600 ms after nowMs, yet the expected names are whole seconds
    // apart: a ride whose second is already taken moves on to the next one.
    ASSERT_TRUE(man.Init("123456", nowMs + ride * 300));  // three starts within 0.6 s
    names.push_back(man.fileName);
    man.EnSureFileClosed();
    if (ride == 0) {
      firstPath = man.FullName();
      firstBytes = ReadAll(firstPath);
    }
    if (ride == 1) {
      EXPECT_EQ(ReadAll(firstPath), firstBytes) << "the first ride's file was written over";
      // With the first file gone, a check for existing files alone would hand its name to the
      // third ride. The expected nowMs + 2000 shows that names already given out are remembered
      // apart from the disk.
      fs::remove(firstPath);  // the first ride uploaded and gone from disk
    }
  }
  EXPECT_EQ(names[0], "MATCH_123456-" + FormatRecordTime(nowMs) + "-log.st");
  EXPECT_EQ(names[1], "MATCH_123456-" + FormatRecordTime(nowMs + 1000) + "-log.st");
  EXPECT_EQ(names[2], "MATCH_123456-" + FormatRecordTime(nowMs + 2000) + "-log.st");
}

TEST_F(SessionTest, InitFailsWithoutAWritableFolder) {
  engine::Log::StartCapture();
  fs::create_directories(RiderFolder());
  // A plain file where the "records" folder belongs makes the set-up of the stream fail whatever
  // rights the test process has, which a read-only folder would not ensure.
  std::ofstream(RiderFolder() + "/records") << "not a folder";
  QuorinSTManager man;
  EXPECT_FALSE(man.Init("123456"));
  EXPECT_FALSE(man.duringRecording);
  // After a failed Init there is no encoder at all, so a caller must look at the result or at
  // duringRecording before writing an entry.
  EXPECT_EQ(man.encoder, nullptr);
  EXPECT_TRUE(engine::Log::CapturedContains("Fatal Error Init Record File: "));
  engine::Log::StopCapture();
}

TEST_F(SessionTest, ReCreateEncoderContinuesOrStartsAStream) {
  QuorinSTManager first;
  ASSERT_TRUE(first.Init("123456"));
  first.encoder->WriteActStart(nowMs, 16);
  // The first manager lets go of the file before the second one opens the same path for appending.
  first.EnSureFileClosed();
  std::string path = first.FullName();
  size_t before = ReadAll(path).size();

  QuorinSTManager again;
  std::string err;
  // The start is cut to whole seconds, the precision a stream header holds, while the reset stamp
  // keeps its milliseconds.
  ASSERT_TRUE(again.ReCreateEncoder(path, nowMs / 1000 * 1000, nowMs + 60000, ConnectMode::Bicycle, &err)) << err;
  EXPECT_EQ(again.fileName, first.fileName);
  auto bytes = ReadAll(path);
  EXPECT_GT(bytes.size(), before);
  auto e = ReadEntries(bytes);
  // The header (1) and ActStart (2) of the first session stay, and one ResetTimeStamp (100)
  // follows. A second header in the middle of the stream would show up here as another 1.
  EXPECT_EQ(e.types, (std::vector<int>{1, 2, 100}));
  EXPECT_EQ(e.stamps[0].timestamp(), static_cast<uint64_t>(nowMs + 60000));

  // The other machine's prefix is refused; a missing file starts with its header.
  QuorinSTManager rower;
  // The machine is checked against the file name's prefix, so a bicycle stream cannot be continued
  // as a rower ride; the error names the prefix that was expected.
  EXPECT_FALSE(rower.ReCreateEncoder(path, nowMs, nowMs, ConnectMode::Rower, &err));
  EXPECT_NE(err.find("ROWER_"), std::string::npos);
  std::string missing = RiderFolder() + "/records/MATCH_123456-2026-01-01-00-00-00-log.st";
  fs::create_directories(RiderFolder() + "/records");
  QuorinSTManager fresh;
  ASSERT_TRUE(fresh.ReCreateEncoder(missing, nowMs, nowMs + 5000, ConnectMode::Bicycle, &err)) << err;
  auto f = ReadEntries(ReadAll(missing));
  EXPECT_EQ(f.types, std::vector<int>{1});
  // A stream started in place of a missing file takes the reset stamp as its header time, here
  // nowMs + 5000 and not the start nowMs. It gets no ResetTimeStamp entry, since there is no
  // earlier part to set it apart from.
  EXPECT_EQ(f.headers[0].timestamp(), static_cast<uint32_t>((nowMs + 5000) / 1000));
}

TEST_F(SessionTest, EndEncodingWritesTheEndMarkerAndClosesOnce) {
  QuorinSTManager man;
  ASSERT_TRUE(man.Init("123456"));
  ASSERT_TRUE(man.EndEncoding());
  EXPECT_FALSE(man.duringRecording);
  auto bytes = ReadAll(man.FullName());
  ASSERT_GE(bytes.size(), 2u);
  // The end marker is two zero bytes, the last bytes of the file.
  EXPECT_EQ(bytes[bytes.size() - 2], 0);
  EXPECT_EQ(bytes.back(), 0);
  // The reader must use up every byte: a smaller count would mean that the stream holds something
  // that is no whole entry.
  EXPECT_EQ(ReadEntries(bytes).result.consumed, static_cast<int64_t>(bytes.size()));
  // Writing after the end is reported, not silently lost into a closed file.
  man.encoder->WriteLapStart(nowMs);
  // The encoder outlives EndEncoding, so a late write finds a valid object and shows up in its
  // status; the file keeps its size.
  EXPECT_EQ(man.encoder->status(), RecordWriteStatus::Closed);
  EXPECT_EQ(ReadAll(man.FullName()).size(), bytes.size());
}

// A stream nobody writes any more is closed as far as it reached the disk before it is sent:
// a cut-off last entry goes, the end marker follows; a whole stream, and a file that is no
// stream, stay as they are. Held open, a stream is never taken for whole.
TEST_F(SessionTest, StreamsAreClosedAsFarAsTheyReachedTheDisk) {
  QuorinSTManager man;
  ASSERT_TRUE(man.Init("123456"));
  man.encoder->WriteActStart(nowMs, 1);
  man.encoder->WriteLapStart(nowMs + 1000);
  EXPECT_TRUE(QuorinSTManager::HeldOpen(man.FullName()));
  EXPECT_FALSE(QuorinSTManager::StreamClosedWhole(man.FullName()));
  man.EnSureFileClosed();
  EXPECT_FALSE(QuorinSTManager::HeldOpen(man.FullName()));
  const auto open = ReadAll(man.FullName());  // header, start, lap start: no end marker
  std::vector<uint8_t> whole = open;
  // The whole stream is the open one plus the two-byte end marker, which is what both repairable
  // cases must become. The torn file carries four extra bytes, so it ends two bytes shorter than
  // it was.
  whole.insert(whole.end(), {0, 0});
  std::vector<uint8_t> torn = open;
  torn.insert(torn.end(), {4, 40, 8, 1});  // a record entry cut off after two of its bytes
  const std::vector<uint8_t> foreign = {7, 3, 1, 2, 3, 9};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes, after;
  };
  for (const Case& c : std::vector<Case>{{"without its end", open, whole},
                                         {"torn last entry", torn, whole},
                                         {"whole", whole, whole},
                                         {"not a stream", foreign, foreign}}) {
    SCOPED_TRACE(c.name);
    const std::string path = RiderFolder() + "/records/MATCH_123456-case-log.st";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before CloseAsWritten reads it. Each case truncates and refills the same path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                static_cast<std::streamsize>(c.bytes.size()));
    std::string why;
    // True means only that nothing went wrong in reading or writing. The foreign file returns true
    // as well and is left unclosed, so StreamClosedWhole has to be asked whether a stream is
    // complete.
    ASSERT_TRUE(QuorinSTManager::CloseAsWritten(path, &why)) << why;
    EXPECT_EQ(ReadAll(path), c.after);
    EXPECT_EQ(QuorinSTManager::StreamClosedWhole(path), c.after == whole);
  }
}

TEST_F(SessionTest, ClearAllFileDeletesOnlyInsideTheRecordFolder) {
  QuorinSTManager man;
  ASSERT_TRUE(man.Init("123456"));
  man.EnSureFileClosed();
  std::string outside = data_path() + "/precious.txt";
  std::ofstream(outside) << "keep";
  // The second path begins with the record folder as text but resolves to the same outside file,
  // since "records/../.." climbs to the data folder. A comparison of path prefixes without
  // resolving ".." would let it be deleted.
  for (std::string p : {outside, RiderFolder() + "/records/../../precious.txt"}) {
    // ClearAllFile removes the manifest even when it refuses the stream path, so each pass needs a
    // new one.
    ASSERT_TRUE(man.StoreManiFest());
    QuorinSTManager::lastFilePath = p;
    QuorinSTManager::ClearAllFile();
    EXPECT_TRUE(fs::exists(outside)) << p;
    EXPECT_FALSE(fs::exists(ManifestPath()));
    EXPECT_TRUE(QuorinSTManager::lastFilePath.empty());
  }
  ASSERT_TRUE(man.StoreManiFest());
  QuorinSTManager::lastFilePath = man.FullName();
  QuorinSTManager::ClearAllFile();
  EXPECT_FALSE(fs::exists(man.FullName()));
  EXPECT_FALSE(fs::exists(ManifestPath()));
  QuorinSTManager::ClearAllFile();  // nothing left: not an error
}

TEST(RouteIndex, RoadOfADistance) {
  std::vector<float> roads = {1000, 2000};
  struct Case {
    float d;
    int idx;
  };
  // The first road ends at 1000 m and the second at 3000 m. A road includes its end, so 1000 is
  // still road 0 and 1000.5 is road 1. At 3000 the planned distance is reached, which gives -1 and
  // not road 1.
  for (auto tc : {Case{500, 0}, Case{1000, 0}, Case{1000.5f, 1}, Case{2999, 1}, Case{3000, -1}, Case{4000, -1}})
    EXPECT_EQ(QuorinSTManager::GetRouteIdx(tc.d, 3000, roads), tc.idx) << tc.d;
  EXPECT_EQ(QuorinSTManager::GetRouteIdx(4000, 5000, roads), 0);  // the roads end first
  // Here 500 is past a planned distance of 0, yet the result is 0: having no roads counts before
  // the check for the end of the route.
  EXPECT_EQ(QuorinSTManager::GetRouteIdx(500, 0, {}), 0);         // no planned route
}

// ------------------------------------------------------------------ manifest

TEST_F(SessionTest, ManifestRoundTripsEachModeBlock) {
  struct Case {
    MatchType mode;
    const char* resultKey;
  };
  const Case cases[] = {{MatchType::FreeRide, "RoadChallengeResult"}, {MatchType::Competition, "CompetitionResult"},
                        {MatchType::Match, "MatchResult"},           {MatchType::DateRidingMatch, "MatchResult"},
                        {MatchType::RowerRoomMatch, "RowRoomMatchResult"}, {MatchType::FitRoute, "FitRouteResult"},
                        {MatchType::FreeRow, nullptr}};
  for (const auto& tc : cases) {
    // Every pass fills the records of all modes, not just its own, so the mode alone decides which
    // block is written and read back.
    state = {};
    state.matchType = tc.mode;
    state.modeResult = "result text";
    state.freeRideInfo = {{"name", "Lakeside"}, {"isChangedRoute", true}};
    state.seriesEventInfo = {{"name", "Series"}};
    state.eventInfo = {{"name", "Event"}};
    state.dateRidingDetailInfo = {{"name", "Room"}};
    state.basicRoomSettingInfo = {{"speed", 1}};
    state.participantInfoDic = {{"77", {{"nick", "a"}}}};
    state.rowDetailInfo = {{"name", "Row room"}};
    state.rowParticipantInfoDic = {{"78", {{"nick", "b"}}}};
    state.selectFitRouteInfo = {{"name", "Fit"}};
    state.fitRouteCommon = {{"sid", 4}};
    state.roomID = 55;
    // 4000000000 is above the int32_t maximum of 2147483647, so the owner's id survives only when
    // it is handled as unsigned throughout.
    state.rowHouseownerID = 4000000000u;
    state.connectedVornaEco = true;
    QuorinSTManager man;
    ASSERT_TRUE(man.StoreManiFest());
    auto j = nlohmann::json::parse(ReadText(ManifestPath()));
    EXPECT_EQ(j["matchType"], static_cast<int>(tc.mode));
    if (tc.resultKey) {
      EXPECT_EQ(j[tc.resultKey], "result text") << tc.resultKey;
    }
    ASSERT_TRUE(man.ParseManiFest());
    EXPECT_EQ(man.matchType, tc.mode);
    EXPECT_TRUE(man.connectVornaEco);
    // Whatever key a mode stores its result under, it comes back in this one static field. FreeRow
    // runs last, after FitRoute left "result text" there, so the empty value shows that the read
    // clears it.
    EXPECT_EQ(QuorinSTManager::lastRoadChallengeResult, tc.resultKey ? "result text" : "");
    const auto& saved = QuorinSTManager::savedManifest;
    switch (tc.mode) {
      case MatchType::FreeRide:
        EXPECT_EQ(saved.freeRideInfo["isChangedRoute"], true);
        EXPECT_EQ(QuorinSTManager::GetMatchNameByMatchType(tc.mode), "Lakeside");
        break;
      // The event record above holds only a name, so "reConnect" is added on the way through the
      // manifest; the rower room's record gets it too.
      case MatchType::Match: EXPECT_EQ(saved.eventInfo["reConnect"], true); break;
      case MatchType::DateRidingMatch:
        EXPECT_EQ(man.roomID, 55);
        EXPECT_EQ(man.participantInfoDic["77"]["nick"], "a");
        EXPECT_EQ(QuorinSTManager::GetMatchNameByMatchType(tc.mode), "Room");
        break;
      case MatchType::RowerRoomMatch:
        EXPECT_EQ(man.rowHouseownerID, 4000000000u);
        EXPECT_EQ(saved.rowDetailInfo["reConnect"], true);
        break;
      case MatchType::FitRoute: EXPECT_EQ(saved.fitRouteCommon["sid"], 4); break;
      case MatchType::FreeRow: EXPECT_EQ(QuorinSTManager::GetMatchNameByMatchType(tc.mode), ""); break;
      default: break;
    }
  }
}

TEST_F(SessionTest, ASeriesRaceNamesItsSeriesEventTwice) {
  state.matchType = MatchType::Competition;
  state.isSeries = true;
  state.seriesEventInfo = {{"name", "Spring series"}, {"eid", 9}};
  state.selectedEntranceEventInfo = {{"mid", 3}};
  state.modeResult = "race text";
  QuorinSTManager man;
  ASSERT_TRUE(man.StoreManiFest());
  std::string text = ReadText(ManifestPath());
  // A parsed object holds one value per key, so the repeated member can be seen only in the raw
  // text.
  const std::string member = "\"SeriesEventInfo\":";
  size_t first = text.find(member), second = text.find(member, first + 1);
  // If the member were missing altogether, first + 1 would wrap to 0 and the second search would
  // fail too, so this one check covers both positions.
  ASSERT_NE(second, std::string::npos) << text;
  // Once in the common part before the entrance record, once in the mode block before the result.
  EXPECT_LT(first, text.find("\"selectedEntranceEventInfo\""));
  EXPECT_LT(second, text.find("\"CompetitionResult\""));
  EXPECT_GT(second, text.find("\"isPowerLocked\""));
  ASSERT_TRUE(man.ParseManiFest());
  EXPECT_EQ(QuorinSTManager::savedManifest.seriesEventInfo["name"], "Spring series");
  EXPECT_EQ(QuorinSTManager::lastRoadChallengeResult, "race text");
  // Outside a series the race has its mode block's entry only.
  state.isSeries = false;
  ASSERT_TRUE(man.StoreManiFest());
  text = ReadText(ManifestPath());
  first = text.find(member);
  EXPECT_EQ(text.find(member, first + 1), std::string::npos) << text;
}

TEST_F(SessionTest, TheRideStoresTheManifestWhenWhatItSavesChanges) {
  state.matchType = MatchType::FreeRide;
  QuorinSTManager man;
  {
    // The recorder lives in an inner block so that the checks after it see the hooks once it is
    // destroyed.
    RideRecorder rec(man);
    RideRestoreContext ctx;
    ctx.matchType = MatchType::FreeRide;
    ASSERT_EQ(rec.Start(nowMs, ctx).outcome, RestoredRide::Outcome::NewRecording);
    ASSERT_TRUE(GameController::storeRideManifest);
    ASSERT_TRUE(LimitChecker::hooks.storeManifest);
    // A device mark (the trainer pedalled long enough), then the power lock engaging.
    state.connectedVornaEco = true;
    // The hook takes no arguments: the state is read anew at each store, so changing it beforehand
    // is enough.
    GameController::storeRideManifest();
    EXPECT_EQ(nlohmann::json::parse(ReadText(ManifestPath()))["connectedVornaEco"], true);
    state.isPowerLocked = true;
    LimitChecker::hooks.storeManifest();
    EXPECT_EQ(nlohmann::json::parse(ReadText(ManifestPath()))["isPowerLocked"], true);
  }
  // Both hooks must be empty once the recorder is gone, or the next device mark or power lock
  // would call into a destroyed object.
  EXPECT_FALSE(GameController::storeRideManifest);
  EXPECT_FALSE(LimitChecker::hooks.storeManifest);
}

TEST_F(SessionTest, ManifestFallbacksAndErrors) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Mode records are JSON texts stored as strings inside the manifest, so they are parsed a second
  // time. A manifest that is valid JSON can therefore still fail on its record, as "{bad" does.
  const Case cases[] = {
      {R"({"lastSTFile":"/x","matchType":1,"workoutInfo":"{\"name\":\"FTP\"}"})", true},
      {R"({"matchType":0})", false},                                        // no lastSTFile
      {"", false},                                                          // not JSON
      {R"({"lastSTFile":"/x","matchType":1})", false},                      // required record missing
      {R"({"lastSTFile":"/x","matchType":2,"FreeRideInfo":"{bad"})", false},  // record not JSON
      {R"({"lastSTFile":"/x","matchType":12})", true},                      // FreeRow: no block
  };
  fs::create_directories(RiderFolder());
  for (const auto& tc : cases) {
    std::ofstream(ManifestPath(), std::ios::trunc) << tc.text;
    QuorinSTManager man;
    std::string err;
    EXPECT_EQ(man.ParseManiFest(&err), tc.ok) << tc.text << " " << err;
    if (tc.ok) {
      // None of the accepted texts names these members, so the values are the read's fallbacks: no
      // skip, a blank device and map 6.
      EXPECT_FALSE(man.skipTraining);
      EXPECT_TRUE(man.isBlankDevice);
      EXPECT_EQ(QuorinSTManager::map, 6u);
      EXPECT_EQ(QuorinSTManager::lastFilePath, "/x");
    } else {
      EXPECT_FALSE(err.empty());
    }
  }
  // A series race carries "SeriesEventInfo" twice; the last one counts.
  std::ofstream(ManifestPath(), std::ios::trunc)
      << R"({"lastSTFile":"/x","isSeries":true,"SeriesEventInfo":"{\"name\":\"old\"}","selectedEntranceEventInfo":"{}",)"
         R"("matchType":3,"SeriesEventInfo":"{\"name\":\"S\"}"})";
  QuorinSTManager man;
  ASSERT_TRUE(man.ParseManiFest());
  EXPECT_EQ(QuorinSTManager::savedManifest.seriesEventInfo["name"], "S");
  // No manifest: no saved ride; the mode records go, the others keep their values.
  QuorinSTManager::savedManifest.selectedEntranceEventInfo = {{"mid", 3}};
  fs::remove(ManifestPath());
  // A missing manifest is a success, not an error, so a caller learns from the empty lastFilePath
  // that there is no saved ride. The map becomes 0 here, unlike the fallback of 6 for a manifest
  // without one.
  ASSERT_TRUE(man.ParseManiFest());
  EXPECT_TRUE(QuorinSTManager::lastFilePath.empty());
  EXPECT_EQ(man.matchType, MatchType::Relax);
  EXPECT_EQ(QuorinSTManager::map, 0u);
  EXPECT_TRUE(QuorinSTManager::savedManifest.seriesEventInfo.is_null());
  EXPECT_EQ(QuorinSTManager::savedManifest.selectedEntranceEventInfo["mid"], 3);
}

TEST_F(SessionTest, SkipTrainingSurvivesLaterManifestWrites) {
  state.matchType = MatchType::Workout;
  state.workoutInfo = {{"name", "FTP"}};
  QuorinSTManager man;
  ASSERT_TRUE(man.StoreManiFest());
  ASSERT_TRUE(QuorinSTManager::MarkSkipTraining());
  // This store builds the manifest from state, where the test sets no skip. The mark survives
  // because MarkSkipTraining also keeps it for the later writes of the ride.
  ASSERT_TRUE(man.StoreManiFest());  // e.g. the power lock engaged later
  ASSERT_TRUE(man.ParseManiFest());
  EXPECT_TRUE(man.skipTraining);
  // Members keep their order; the skip mark comes last.
  auto j = QuorinSTManager::GetManiFestJson();
  ASSERT_TRUE(j);
  // The order can be checked because the tree is an ordered_json, which keeps members as they were
  // written; a plain json object would sort them by key.
  EXPECT_EQ(j->begin().key(), "lastSTFile");
  EXPECT_EQ((--j->end()).key(), "skipTraining");
}

TEST_F(SessionTest, ManifestWriteIsAtomic) {
  QuorinSTManager man;
  state.matchType = MatchType::FreeRow;
  ASSERT_TRUE(man.StoreManiFest());
  std::string before = ReadText(ManifestPath());
  // The temporary file cannot be made: the old manifest stays whole.
  fs::create_directories(ManifestPath() + ".tmp");
  // The mode changes first, so that a write which got through would alter the text compared below.
  state.matchType = MatchType::Relax;
  std::string err;
  // A directory now stands at the temporary path and cannot be opened as a file, so the store
  // fails before it replaces the manifest.
  EXPECT_FALSE(man.StoreManiFest(&err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(ReadText(ManifestPath()), before);
  fs::remove(ManifestPath() + ".tmp");
  ASSERT_TRUE(man.StoreManiFest());
  EXPECT_FALSE(fs::exists(ManifestPath() + ".tmp"));
  // The stored mode went from FreeRow to Relax, so differing text proves that the store after the
  // failure really replaced the file.
  EXPECT_NE(ReadText(ManifestPath()), before);
}

}  // namespace
}  // namespace quorin
