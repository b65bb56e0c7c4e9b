// The strict rules of a finished ride's record file: a clean ride passes, and each kind of
// broken file names the entry and the rule it breaks.
#include "records/RecordStrictCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "records/RecordTestSupport.h"

namespace quorin {
namespace {

// A whole second, because the header keeps seconds: the offsets in the expected texts then come
// out exact.
constexpr int64_t kStart = 1766050718000LL;
const std::string kFile = "MATCH_1001-1766050718-log.st";

// A ride of `seconds` samples with a lap and a free-ride line, each step open to a change.
struct RideFile {
  // Declared before enc, which is built with its address.
  recordtest::VectorOutput out;
  QuorinSTEncoder enc{&out, kStart};
  RideFile() { enc.isShowCyclingAnalysis = [] { return false; }; }
  // One second of riding: a position, then a sample, both written 20 ms past it. The position
  // keeps the 20 ms and the sample drops them, so second 6 is checked as +6020 and then +6000 and
  // relies on the rounding allowance in Stamp.
  void Sample(int second) {
    const int64_t t = kStart + second * 1000 + 20;
    enc.WriteQuorinInstantMsg(t, 1, true, 8.0f * second, 0, 0, ElectricEnergyStatus::NUll);
    enc.WriteRecord(200, 8, 85, 140, 8.0f * second, 10, 0, t, 0, 0, nullptr, nullptr);
  }
  void LapEnd(int second) {
    enc.WriteLapEnd(0, 0, second * 1000, 8.0f * second, second, 5, 200, 8, 85, 140, 200, 85, 140, kStart + second * 1000);
  }
  void ActEnd(int second) {
    enc.WriteActEnd(0, 8.0f * second, second, 5, 200, 8, 85, 140, 200, 8, 85, 140, kStart + second * 1000, 0);
  }
  std::string Bytes() const { return std::string(out.bytes.begin(), out.bytes.end()); }
};

// The whole clean ride: header, activity and line start, a lap, 10 samples, the ends.
std::string CleanRide(const std::function<void(RideFile&, int step)>& change = {}) {
  RideFile f;
  // Step 0 comes after the header, 1 after the start entries, 100 + s after sample s, 2 after the
  // lap end, 3 after the free-ride end and 4 after the end marker. What a change writes lands at
  // that place in the file.
  auto step = [&](int n) {
    if (change) change(f, n);
  };
  f.enc.WriteHeader(1, kStart, 1);
  step(0);
  f.enc.WriteActStart(kStart, 0);
  f.enc.WriteFreeRideStart(kStart + 10, "2");
  f.enc.WriteLapStart(kStart);
  step(1);
  for (int s = 1; s <= 10; ++s) {
    f.Sample(s);
    step(100 + s);
  }
  f.LapEnd(10);
  step(2);
  // The activity end after this counts as +10000, and 10999 is not below 10500; with +11000 or
  // later here the unchanged ride would break the order rule.
  f.enc.WriteFreeRideEnd(kStart + 10500, "2", true);
  step(3);
  f.ActEnd(10);
  f.enc.WriteEndMarker();
  step(4);
  return f.Bytes();
}

std::vector<RecordStrictCheck::Breach> CheckBytes(const std::string& bytes, std::optional<std::string> manifest = {}) {
  std::istringstream in(bytes);
  return RecordStrictCheck::Check(in, {"/data/1001/records/" + kFile, std::move(manifest)});
}

std::string Text(const std::vector<RecordStrictCheck::Breach>& bs) {
  std::string s;
  for (auto& b : bs) s += RecordStrictCheck::Describe(b) + "\n";
  return s;
}

// The free-ride record is left unset and goes out as the text "null", which counts as present when
// the manifest is read back, so the free-ride block parses.
std::string Manifest(const std::string& stream) {
  RideManifest m;
  m.lastSTFile = stream;
  m.matchType = MatchType::FreeRide;
  return m.ToText();
}

TEST(RecordStrictCheckTest, ACleanRideWithItsManifestPasses) {
  auto breaches = CheckBytes(CleanRide(), Manifest("/data/1001/records/" + kFile));
  EXPECT_TRUE(breaches.empty()) << Text(breaches);
}

TEST(RecordStrictCheckTest, EachBrokenRuleNamesItsEntryAndTheRule) {
  struct Case {
    const char* name;
    std::function<std::string()> file;
    std::string want;  // a part of the one breach's description
  };
  // A change has to break one rule alone, since the loop demands exactly one breach. The torn tail
  // has a length of 9 but one body byte; it also stands after the end marker, yet the walk stops
  // at the cut before testing for that.
  const std::vector<Case> cases = {
      {"torn tail", [] { return CleanRide() + std::string("\x04\x09\x08", 3); }, "RECORD: the entry is cut off"},
      {"entry after the end marker",
       [] {
         return CleanRide([](RideFile& f, int n) {
           if (n == 4) f.enc.WriteLapStart(kStart + 11000);
         });
       },
       "LAP_START: an entry follows the end marker"},
      {"no header first",
       [] {
         // Cuts off the header by its own length byte. Without a header Stamp stays silent, so the
         // missing header is the sole breach.
         const std::string all = CleanRide();
         return all.substr(2 + static_cast<uint8_t>(all[1]));
       },
       "ACT_START: the file does not open with its header"},
      {"no end marker", [] { return CleanRide().substr(0, CleanRide().size() - 2); }, "file: the file has no end marker"},
      {"unknown entry type",
       [] {
         return CleanRide([](RideFile& f, int n) {
           if (n == 1) f.out.bytes.insert(f.out.bytes.end(), {50, 1, 9});
         });
       },
       "UNKNOWN: entry type 50 is not a record stream entry"},
      {"undecodable body",
       [] {
         return CleanRide([](RideFile& f, int n) {
           if (n == 1) f.out.bytes.insert(f.out.bytes.end(), {4, 2, 0xFF, 0xFF});
         });
       },
       "RECORD: the body does not decode"},
      {"a second clock behind the start",
       [] {
         // Nine hours are 32400000 ms, and 4294967296 - 32400000 gives the 4262567296 in the
         // expected text.
         return CleanRide([](RideFile& f, int n) {
           if (n == 105) f.enc.WriteQuorinInstantMsg(kStart - 9 * 3600 * 1000LL, 1, true, 3, 0, 0, ElectricEnergyStatus::NUll);
         });
       },
       "POSITION: stamped 4262567296 ms from the header's start: before it, on another clock"},
      {"a sample missing",
       [] {
         // Second 4 is left out: 5 - 3 - 1 = 1 missing. Sample 6 follows 5 again, so the gap is
         // reported once.
         RideFile f;
         f.enc.WriteHeader(1, kStart, 1);
         f.enc.WriteActStart(kStart, 0);
         for (int s : {1, 2, 3, 5, 6}) f.Sample(s);
         f.ActEnd(6);
         f.enc.WriteEndMarker();
         return f.Bytes();
       },
       "RECORD: no sample for the 1 s after second 3"},
      {"two samples in one second",
       [] {
         // The repeated position at +4020 equals the latest stamp and passes; just the sample
         // repeats a second.
         return CleanRide([](RideFile& f, int n) {
           if (n == 104) f.Sample(4);
         });
       },
       "RECORD: a second sample in second 4"},
      {"stamped before an earlier entry",
       [] {
         // 2000 + 999 is below 6020. The mark stays at 6020, so sample 7 passes.
         return CleanRide([](RideFile& f, int n) {
           if (n == 106) f.enc.WriteQuorinInstantMsg(kStart + 2000, 1, true, 3, 0, 0, ElectricEnergyStatus::NUll);
         });
       },
       "POSITION: stamped +2000 ms, before the entry stamped +6020 ms"},
      {"lap end without its start",
       [] {
         return CleanRide([](RideFile& f, int n) {
           if (n == 2) f.LapEnd(10);
         });
       },
       "LAP_END: a lap ends without having started"},
      {"free-ride end without its start",
       [] {
         return CleanRide([](RideFile& f, int n) {
           if (n == 3) f.enc.WriteFreeRideEnd(kStart + 10600, "1", false);
         });
       },
       "FREE_RIDE_END: free ride on line 1 ends without having started"},
      {"activity end without its start",
       [] {
         // A sample outside an activity is no breach of its own, so the missing start shows just
         // at the activity end.
         RideFile f;
         f.enc.WriteHeader(1, kStart, 1);
         f.Sample(1);
         f.ActEnd(1);
         f.enc.WriteEndMarker();
         return f.Bytes();
       },
       "ACT_END: the activity ends without having started"},
      {"resumed on another clock",
       [] {
         // The resume time is compared with the header alone and does not enter the stamp order,
         // so the samples after it pass.
         return CleanRide([](RideFile& f, int n) {
           if (n == 0) {
             st::ResetTimeStamp ts;
             ts.set_timestamp(static_cast<uint64_t>(kStart - 60000));
             f.enc.WriteReStamp(ts);
           }
         });
       },
       "RESUMED: resumed at a time before the header's start"},
  };
  for (const auto& c : cases) {
    auto breaches = CheckBytes(c.file());
    ASSERT_EQ(breaches.size(), 1u) << c.name << "\n" << Text(breaches);
    EXPECT_NE(Text(breaches).find(c.want), std::string::npos) << c.name << "\n" << Text(breaches);
    // A breach of an entry names its place; one of the whole file names none.
    EXPECT_EQ(breaches[0].index < 0, c.want.rfind("file:", 0) == 0) << c.name;
  }
}

TEST(RecordStrictCheckTest, AResumedRideMayMissTheSecondsItWasAwayOnceOnly) {
  // The seconds sampled after the resume at +60 s; the saved ride has seconds 1 to 5.
  struct Case {
    const char* name;
    std::vector<int> after;
    std::string want;  // "" passes
  };
  // The gap from 5 to 61 spends the whole allowance, so 62 to 65 is reported: 65 - 62 - 1 = 2. In
  // the last case 6 and 60 spend it, and the jump to 62 misses one second.
  const std::vector<Case> cases = {
      {"straight back on", {61, 62, 63}, ""},
      {"quiet seconds around the time away", {6, 60, 61, 62}, ""},
      {"a later gap", {61, 62, 65}, "RECORD: no sample for the 2 s after second 62"},
      {"a gap after the quiet seconds", {6, 60, 62}, "RECORD: no sample for the 1 s after second 60"},
  };
  for (const auto& c : cases) {
    RideFile f;
    f.enc.WriteHeader(1, kStart, 1);
    f.enc.WriteActStart(kStart, 0);
    for (int s = 1; s <= 5; ++s) f.Sample(s);
    st::ResetTimeStamp ts;
    ts.set_timestamp(static_cast<uint64_t>(kStart + 60000));
    f.enc.WriteReStamp(ts);
    for (int s : c.after) f.Sample(s);
    f.ActEnd(c.after.back());
    f.enc.WriteEndMarker();
    auto breaches = CheckBytes(f.Bytes());
    if (c.want.empty()) {
      EXPECT_TRUE(breaches.empty()) << c.name << "\n" << Text(breaches);
    } else {
      ASSERT_EQ(breaches.size(), 1u) << c.name << "\n" << Text(breaches);
      EXPECT_NE(Text(breaches).find(c.want), std::string::npos) << c.name << "\n" << Text(breaches);
    }
  }
}

TEST(RecordStrictCheckTest, TheManifestMustNameThisFile) {
  struct Case {
    std::string manifest, want;
  };
  // The stream itself breaks no rule, so the manifest alone accounts for the breach. Text that
  // does not parse ends the check before the names are compared, hence one breach there too.
  for (const Case& c : std::vector<Case>{{Manifest("/data/1001/records/MATCH_1001-99-log.st"),
                                          "MANIFEST: the manifest names MATCH_1001-99-log.st, not " + kFile},
                                         {"{not json", "MANIFEST: the manifest cannot be read"}}) {
    auto breaches = CheckBytes(CleanRide(), c.manifest);
    ASSERT_EQ(breaches.size(), 1u) << Text(breaches);
    EXPECT_NE(Text(breaches).find(c.want), std::string::npos) << Text(breaches);
  }
}

}  // namespace
}  // namespace quorin
