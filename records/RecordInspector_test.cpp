/*
 * Feeds Print streams built in memory by QuorinSTEncoder and searches the text for fragments. The
 * first test covers ordinary rows plus damaged bytes at the end, the second entries older than the
 * header. Both expect false, and the fragments include the spacing between columns, so a change to
 * the row layout has to be matched here.
 */
#include "records/RecordInspector.h"

#include <gtest/gtest.h>

#include <sstream>

#include "devices/bridge/BLEBridge.h"
#include "records/RecordTestSupport.h"

namespace quorin {
namespace {

TEST(RecordInspectorTest, PrintsRowsAndNamesBadAndTornEntries) {
  recordtest::VectorOutput out;
  const int64_t start = 1766050718000LL;
  QuorinSTEncoder enc(&out, start);
  enc.isShowCyclingAnalysis = [] { return false; };
  enc.WriteHeader(1, start, 3);
  // The same moment prints differently by entry: +00:00:02.500 for the position, kept in
  // milliseconds, and +00:00:02.000 for the record, kept in whole seconds.
  enc.WriteQuorinInstantMsg(start + 2500, 7, false, 12.5f, 2, 0, ElectricEnergyStatus::NUll);
  enc.WriteRecord(201, 8.5f, 24, 140, 1234.5f, 12.7f, 1.5f, start + 2500, 0, 0, nullptr, nullptr);
  DeviceEventEntry gear;  // the shifter's front derailleur: rear 4 of 11, front 1 of 2
  gear.Type = 42;
  gear.GearChangeData = 0x0102040Bu;
  gear.Timestamp = (start + 3000) / 1000;
  enc.WriteDevice(gear);
  enc.WriteActEnd(5, 1234.5f, 2, 30, 201, 8.5f, 24, 140, 201, 8.5f, 24, 140, start + 3000, 9);
  enc.WriteEndMarker();
  // Three pieces: a type 4 entry whose two body bytes cannot be decoded, an unknown type 50 with
  // one byte, and a type 4 head that promises 40 bytes but has one, leaving a 3-byte tail.
  std::vector<uint8_t> bad = {4, 2, 0xFF, 0xFF, 50, 1, 9, 4, 40, 8};
  out.bytes.insert(out.bytes.end(), bad.begin(), bad.end());
  std::istringstream in(std::string(out.bytes.begin(), out.bytes.end()));
  std::ostringstream text;
  EXPECT_FALSE(RecordInspector::Print(in, text));
  std::string s = text.str();
  for (const char* want :
       {"#0 @0  HEADER", "sport=3", "POSITION  +00:00:02.500", "road=7 backward at=12.50 m", "RECORD  +00:00:02.000",
        "power=201 W speed=8.500 m/s cadence=24", "distance=1234.50 m slope=1.50% altitude=12 m lat=36.032",
        "gears front 1/2 rear 4/11", "ACT_END  +00:00:03.000", "strokes=9", "  END", "ERROR @", "invalid entry body",
        "UNKNOWN(50)  1 bytes skipped", "TORN @", "3 bytes of a cut-off entry"})
    EXPECT_NE(s.find(want), std::string::npos) << want << "\n" << s;
}

TEST(RecordInspectorTest, EntriesStampedBeforeTheStartAreOutOfRange) {
  // A header from one clock and entries from another 9 hours behind it: the unsigned offsets wrap.
  recordtest::VectorOutput out;
  const int64_t start = 1766050718000LL, behind = start - 9 * 3600 * 1000LL;
  QuorinSTEncoder enc(&out, start);
  enc.isShowCyclingAnalysis = [] { return false; };
  enc.WriteHeader(1, start, 1);
  enc.WriteQuorinInstantMsg(behind, 1, true, 5, 0, 0, ElectricEnergyStatus::NUll);
  enc.WriteRecord(150, 7, 80, 120, 10, 0, 0, behind, 0, 0, nullptr, nullptr);
  // A good entry after the stray ones shows that they do not disturb later rows.
  enc.WriteRecord(150, 7, 80, 120, 17, 0, 0, start + 1000, 0, 0, nullptr, nullptr);
  enc.WriteEndMarker();
  std::istringstream in(std::string(out.bytes.begin(), out.bytes.end()));
  std::ostringstream text;
  EXPECT_FALSE(RecordInspector::Print(in, text));
  std::string s = text.str();
  // 9 h before the start: -32,400 s as an unsigned 32-bit offset, -32,400,000 ms likewise.
  for (const char* want : {"RECORD  OUT OF RANGE offset 4294934896 s", "POSITION  OUT OF RANGE offset 4262567296 ms",
                           "RECORD  +00:00:01.000", "ERROR: 2 entries stamped before the header's start"})
    EXPECT_NE(s.find(want), std::string::npos) << want << "\n" << s;
  // 4294934896 s added to the start would fall in the year 2162, so this proves that the wrapped
  // offset was not printed as a date.
  EXPECT_EQ(s.find("2162"), std::string::npos) << s;
}

}  // namespace
}  // namespace quorin
