/*
 * Turns a record stream into text rows and a verdict. Print reads the whole stream into memory,
 * walks it by each entry's two-byte head (type, body length) and gives known entries one at a time
 * to QuorinSTDecoder, whose handlers write through one shared Printer. The header's handler sets
 * the start that later rows add their offsets to, so clock times are right just for entries after
 * the header. The loop sets the byte offset before each entry, and the Printer raises the count
 * with each row. Undecodable or out-of-range entries make the result false; a torn tail or an
 * unknown type does not.
 */
#include "records/RecordInspector.h"

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>

#include "records/QuorinSTDecoder.h"

namespace quorin::RecordInspector {

namespace {

// Uses the time zone of the device it runs on, so the same file can print other clock times
// elsewhere. Milliseconds are dropped.
std::string Clock(int64_t unixMs) {
  std::time_t secs = static_cast<std::time_t>(unixMs / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// 3,723,045 ms gives +01:02:03.045. A negative ms can come from a RESUMED row, which has no range
// check; its fraction then prints as 000.
std::string Offset(int64_t ms) {
  char buf[48];
  int64_t s = ms / 1000;
  std::snprintf(buf, sizeof buf, "+%02lld:%02lld:%02lld.%03lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60),
                static_cast<long long>(ms % 1000 < 0 ? 0 : ms % 1000));
  return buf;
}

std::string Num(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Offsets are unsigned differences from the header's start: a time before the start wraps to
// a value with the top bit set, which no ride reaches (24 days in milliseconds, 68 years in
// seconds).
constexpr uint64_t kOffsetLimit = 0x80000000ULL;

struct Printer {
  std::ostream& out;
  int64_t start = 0;  // ms
  int64_t at = 0;     // byte offset of the next entry
  int64_t count = 0;
  int records = 0;
  int outOfRange = 0;

  // With `timed` false the row shows no time at all, as for the header, devices and skipped
  // entries.
  void Row(const std::string& type, int64_t offsetMs, const std::string& values, size_t, bool timed = true) {
    out << "#" << count << " @" << at << "  " << type;
    if (timed) out << "  " << Offset(offsetMs) << " (" << Clock(start + offsetMs) << ")";
    out << "  " << values << "\n";
    ++count;
  }
  // A row stamped with an offset in seconds (`ms` false) or milliseconds from the start.
  void Timed(const std::string& type, uint64_t raw, bool ms, const std::string& values, size_t size) {
    // Tested on the raw value, before any scaling: one second before the start arrives as
    // 4294967295, which must not be turned into a date. The count is raised here too, because Row
    // is bypassed and the numbering must go on.
    if (raw >= kOffsetLimit) {
      ++outOfRange;
      out << "#" << count << " @" << at << "  " << type << "  OUT OF RANGE offset " << raw << (ms ? " ms" : " s")
          << " (before the header's start)  " << values << "\n";
      ++count;
      return;
    }
    Row(type, static_cast<int64_t>(raw) * (ms ? 1 : 1000), values, size);
  }
};

}  // namespace

bool Print(std::istream& in, std::ostream& out) {
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Printer p{out};
  using H = QuorinSTDecoder::Handlers;
  H h;
  h.hFunc = [&](const st::Header& m) {
    // Widened before the multiply, since a present-day time in milliseconds does not fit in 32
    // bits.
    p.start = static_cast<int64_t>(m.timestamp()) * 1000;
    p.Row("HEADER", 0,
          "version=" + std::to_string(m.version()) + " start=" + Clock(p.start) + " platform=" +
              std::to_string(m.platform()) + " sport=" + std::to_string(m.sport()),
          m.ByteSizeLong(), false);
    return false;
  };
  h.sFunc = [&](const st::ActStart& m) {
    p.Timed("ACT_START", m.timestampoffset(), false, "acttype=" + std::to_string(m.acttype()), m.ByteSizeLong());
    return false;
  };
  h.eFunc = [&](const st::ActEnd& m) {
    std::string v = "distance=" + Num(m.totaldistance() / 100.0, 2) + " m time=" + Num(m.totaltime() / 1000.0, 1) +
                    " s elapsed=" + Num(m.totalelapsedtime() / 1000.0, 1) + " s ascent=" +
                    std::to_string(m.totalascent()) + " m calories=" + std::to_string(m.totalcalories()) +
                    " power avg/max=" + std::to_string(m.avgpower()) + "/" + std::to_string(m.maxpower()) +
                    " W speed avg/max=" + Num(m.avgspeed() / 1000.0, 3) + "/" + Num(m.maxspeed() / 1000.0, 3) +
                    " m/s cadence avg/max=" + std::to_string(m.avgcadence()) + "/" + std::to_string(m.maxcadence()) +
                    " heart avg/max=" + std::to_string(m.avgheart()) + "/" + std::to_string(m.maxheart());
    if (m.has_totalstrokes()) v += " strokes=" + std::to_string(m.totalstrokes());
    p.Timed("ACT_END", m.timestampoffset(), false, v, m.ByteSizeLong());
    return false;
  };
  h.rFunc = [&](const st::Record& m) {
    ++p.records;
    // Altitude is stored in fifths of a metre above -500 m: raw 2560 gives 512 - 500 = 12 m.
    // 11930465 is 2^32 / 360 rounded, which makes the positions degrees.
    std::string v = "power=" + std::to_string(m.power()) + " W speed=" + Num(m.speed() / 1000.0, 3) +
                    " m/s cadence=" + std::to_string(m.cadence()) + " heart=" + std::to_string(m.heart()) +
                    " distance=" + Num(m.distance() / 100.0, 2) + " m slope=" + Num(m.slope() / 100.0, 2) +
                    "% altitude=" + Num(m.altitude() / 5.0 - 500, 0) + " m lat=" +
                    Num(m.positionlat() / 11930465.0, 6) + " lon=" + Num(m.positionlong() / 11930465.0, 6);
    if (m.has_balance() && m.balance().lef_right_balance() != 0)
      v += " balance=" + std::to_string(m.balance().lef_right_balance());
    p.Timed("RECORD", m.timestampoffset(), false, v, m.ByteSizeLong());
    return false;
  };
  h.start = [&](const st::LapStart& m) {
    p.Timed("LAP_START", m.timestampoffset(), false, "", m.ByteSizeLong());
    return false;
  };
  h.end = [&](const st::LapEnd& m) {
    p.Timed("LAP_END", m.timestampoffset(), false,
          "distance=" + Num(m.totaldistance() / 100.0, 2) + " m time=" + Num(m.totaltime() / 1000.0, 1) +
              " s elapsed=" + Num(m.totalelapsedtime() / 1000.0, 1) + " s power avg/max=" + std::to_string(m.avgpower()) +
              "/" + std::to_string(m.maxpower()) + " W",
          m.ByteSizeLong());
    return false;
  };
  h.tFunc = [&](const st::ResetTimeStamp& m) {
    // This timestamp is an absolute time in milliseconds, not an offset, so the start is
    // subtracted and Timed is not used.
    p.Row("RESUMED", static_cast<int64_t>(m.timestamp()) - p.start, "at=" + Clock(static_cast<int64_t>(m.timestamp())),
          m.ByteSizeLong());
    return false;
  };
  h.csFunc = [&](const st::ChallengeStart& m) {
    // Passing through uint32_t keeps a negative offset a 32-bit number: -1000 becomes 4294966296
    // and lands in the out-of-range row, where widening it directly would print 20 digits.
    p.Timed("FREE_RIDE_START", static_cast<uint32_t>(m.msecoffset()), true, "lid=" + m.lid(), m.ByteSizeLong());
    return false;
  };
  h.ceFunc = [&](const st::ChallengeEnd& m) {
    p.Timed("FREE_RIDE_END", static_cast<uint32_t>(m.msecoffset()), true, "lid=" + m.lid() + (m.finish() ? " finished" : " not finished"),
          m.ByteSizeLong());
    return false;
  };
  h.iFunc = [&](const st::QuorinInstant& m) {
    p.Timed("POSITION", static_cast<uint32_t>(m.msecoffset()), true,
          "road=" + std::to_string(m.routeid()) + (m.direction() ? " forward" : " backward") + " at=" +
              Num(m.positiondistance() / 100.0, 2) + " m coach_time=" + std::to_string(m.coachridingtime()) +
              " s energy=" + std::to_string(m.electricenergy()) + " energy_status=" +
              std::to_string(m.electricenergystatus()),
          m.ByteSizeLong());
    return false;
  };
  h.dFunc = [&](const st::DeviceEvent& m) {
    std::string v = "type=" + std::to_string(m.type()) + " uuid=" + m.uuid() + " name=\"" + m.name() + "\"";
    if (m.has_c_info()) v += " caps=" + std::to_string(m.c_info());
    if (m.has_sn()) v += " sn=" + m.sn();
    if (m.has_gear_change_data()) {
      // Four numbers packed one to a byte, from the top: the front pair, then the rear pair. The
      // unsigned type keeps the shifts free of sign bits.
      uint32_t g = static_cast<uint32_t>(m.gear_change_data());
      v += " gears front " + std::to_string(g >> 24 & 0xFF) + "/" + std::to_string(g >> 16 & 0xFF) + " rear " +
           std::to_string(g >> 8 & 0xFF) + "/" + std::to_string(g & 0xFF) + " at " +
           Clock(static_cast<int64_t>(m.timestamp()) * 1000);
    }
    p.Row("DEVICE", 0, v, m.ByteSizeLong(), false);
    return false;
  };

  // Skipped entries (the end marker, unknown types) are shown as they are met.
  const auto* bytes = reinterpret_cast<const uint8_t*>(all.data());
  size_t pos = 0;
  bool ok = true;
  while (pos < all.size()) {
    // The first test guards the read of the length byte in the second. Leaving the loop with pos
    // unmoved lets the TORN line below name where the cut-off entry begins.
    if (pos + 2 > all.size() || pos + 2 + bytes[pos + 1] > all.size()) break;
    uint8_t type = bytes[pos], len = bytes[pos + 1];
    p.at = static_cast<int64_t>(pos);
    // A type outside these ranges is never decoded, so a new entry type needs adding here as well
    // as a handler.
    bool known = (type >= 1 && type <= 6) || (type >= 100 && type <= 104);
    if (!known) {
      p.Row(type == 0 && len == 0 ? std::string("END") : "UNKNOWN(" + std::to_string(type) + ")", 0,
            len ? std::to_string(len) + " bytes skipped" : "", len, false);
    } else {
      // Decoding a single entry per call keeps damage local: after an error the walk still finds
      // the next entry through the length byte.
      auto res = QuorinSTDecoder::DecodeBytes(bytes + pos, len + 2u, h);
      if (!res.ok()) {
        out << "ERROR @" << pos << ": " << ToString(res.code) << " (entry type " << int(type) << ", " << int(len)
            << " bytes)\n";
        ok = false;
      }
    }
    pos += len + 2u;
  }
  if (pos < all.size()) out << "TORN @" << pos << ": " << all.size() - pos << " bytes of a cut-off entry\n";
  // The verdict on stray clocks waits until the end, so that the rows themselves are all printed
  // first.
  if (p.outOfRange > 0) {
    out << "ERROR: " << p.outOfRange << " entries stamped before the header's start (the file mixes two clocks)\n";
    ok = false;
  }
  out << "entries=" << p.count << " records=" << p.records << " bytes=" << all.size()
      << (ok ? "" : " (with bad entries)") << "\n";
  return ok;
}

}  // namespace quorin::RecordInspector
