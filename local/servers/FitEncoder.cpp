/*
 * Builds a complete FIT activity file in memory from a list of points, and makes such lists for
 * synthetic routes. Encode writes the messages through a Writer in the chosen byte order, puts a
 * header in front once the data size is known, and closes with a CRC. A definition fixes the
 * fields, sizes and order of the data messages under its local number, so the bytes written per
 * point must match recordFields exactly.
 */
#include "local/servers/FitEncoder.h"

#include <array>
#include <cmath>

namespace quorin::testing {

namespace {

constexpr uint16_t kCrcTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                    0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};

class Writer {
 public:
  explicit Writer(bool big) : big_(big) {}
  void U8(uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
  // Writes the low `size` bytes of v: 0x1234 in two bytes goes out as 12 34 big-endian, 34 12
  // little-endian.
  void U(uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      int shift = big_ ? (size - 1 - i) * 8 : i * 8;
      U8(v >> shift);
    }
  }
  std::string out;

 private:
  bool big_;
};

// 180 degrees are 2^31 units, so 90 degrees give 1073741824; south and west come out negative.
int32_t Semicircles(double degrees) {
  return static_cast<int32_t>(std::llround(degrees * 2147483648.0 / 180.0));
}

}  // namespace

// Feeds each byte through the table as two nibbles, low one first, starting from 0.
uint16_t FitEncoder::Crc(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char b : bytes) {
    uint16_t tmp = kCrcTable[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ tmp ^ kCrcTable[b & 0xF]);
    tmp = kCrcTable[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ tmp ^ kCrcTable[(b >> 4) & 0xF]);
  }
  return crc;
}

std::string FitEncoder::Encode(const std::vector<Point>& points, const Options& o) {
  Writer w(o.bigEndian);
  auto define = [&](int local, uint16_t global, std::vector<std::array<uint8_t, 3>> fields,
                    bool dev) {
    // 0x40 marks a definition, 0x20 announces developer fields after the normal ones, and the low
    // bits hold the local number.
    w.U8(0x40 | (dev ? 0x20 : 0) | local);
    w.U8(0);
    w.U8(o.bigEndian ? 1 : 0);
    w.U(global, 2);
    w.U8(static_cast<uint32_t>(fields.size()));
    for (auto& f : fields)
      for (uint8_t b : f) w.U8(b);
    if (dev) {
      w.U8(1);
      w.U8(0), w.U8(2), w.U8(0);  // field 0 of developer 0, two bytes
    }
  };
  // File id: type 4 (activity), maker 255, time created.
  define(0, 0, {{{0, 1, 0x00}}, {{1, 2, 0x84}}, {{4, 4, 0x86}}}, false);
  w.U8(0);
  w.U8(4);
  w.U(255, 2);
  w.U(points.empty() ? 0 : points.front().timestamp, 4);
  if (o.unknownMessage) {
    define(3, 0xFF00, {{{7, 4, 0x86}}, {{9, 3, 0x0D}}}, false);
    w.U8(3);
    w.U(0xDEADBEEF, 4);
    w.U8(1), w.U8(2), w.U8(3);
  }
  std::vector<std::array<uint8_t, 3>> altitude = {o.enhancedAltitude
                                                      ? std::array<uint8_t, 3>{78, 4, 0x86}
                                                      : std::array<uint8_t, 3>{2, 2, 0x84}};
  auto recordFields = [&](bool withTime) {
    std::vector<std::array<uint8_t, 3>> f;
    if (withTime) f.push_back({253, 4, 0x86});
    f.push_back({0, 4, 0x85});
    f.push_back({1, 4, 0x85});
    f.push_back(altitude[0]);
    f.push_back({5, 4, 0x86});
    f.push_back({3, 1, 0x02});  // heart rate, which the reader skips
    return f;
  };
  define(1, 20, recordFields(true), o.developerField);
  if (o.compressedTimestamps) define(2, 20, recordFields(false), o.developerField);
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    bool compressed = o.compressedTimestamps && i > 0;
    // 0x80 marks a compressed header, local type 2 sits in bits 5 and 6, and the low five bits of
    // the time follow: 1000000001 gives 0xC1. The full time can be restored only while
    // neighbouring points are less than 32 s apart.
    if (compressed)
      w.U8(0x80 | (2 << 5) | (p.timestamp & 0x1F));
    else
      w.U8(1);
    if (!compressed) w.U(p.timestamp, 4);
    w.U(static_cast<uint32_t>(Semicircles(p.latitude)), 4);
    w.U(static_cast<uint32_t>(Semicircles(p.longitude)), 4);
    // Stored as (metres + 500) * 5, so 400 m becomes 4500. The width must agree with the field
    // picked in `altitude`, or the rest of the record shifts.
    if (o.enhancedAltitude)
      w.U(p.altitude ? static_cast<uint32_t>(std::llround((*p.altitude + 500) * 5)) : 0xFFFFFFFFu,
          4);
    else
      w.U(p.altitude ? static_cast<uint32_t>(std::llround((*p.altitude + 500) * 5)) : 0xFFFFu, 2);
    w.U(static_cast<uint32_t>(std::llround(p.distance * 100)), 4);
    w.U8(140);
    if (o.developerField) w.U(0x1234, 2);
  }
  std::string data = std::move(w.out);
  // The header stays little-endian whatever o.bigEndian says; that option governs the messages
  // only.
  Writer h(false);
  h.U8(static_cast<uint32_t>(o.headerSize));
  h.U8(0x20);
  h.U(2132, 2);
  h.U(static_cast<uint32_t>(data.size()), 4);
  h.out += ".FIT";
  if (o.headerSize == 14) h.U(Crc(h.out), 2);
  std::string file = h.out + data;
  uint16_t crc = Crc(file);
  file.push_back(static_cast<char>(crc & 0xFF));
  file.push_back(static_cast<char>(crc >> 8));
  return file;
}

std::string FitEncoder::Encode(const std::vector<Point>& points) {
  return Encode(points, Options{});
}

std::vector<FitEncoder::Point> FitEncoder::Stretches(
    const std::vector<std::pair<double, double>>& stretches, double step, double start) {
  std::vector<Point> points;
  double d = 0, alt = start;
  uint32_t t = 1000000000;
  const double metresPerDegree = 111000.0;
  points.push_back({t, 47.3, 8.5, alt, 0});
  for (const auto& [metres, grade] : stretches) {
    // Rounds to whole steps: 25 m at a step of 10 makes 3 points, covering 30 m.
    int n = static_cast<int>(std::llround(metres / step));
    for (int i = 0; i < n; ++i) {
      d += step;
      alt += step * grade / 100.0;
      points.push_back({++t, 47.3 + d / metresPerDegree, 8.5, alt, d});
    }
  }
  return points;
}

std::vector<FitEncoder::Point> FitEncoder::Climb(double metres, double gradePercent, double step,
                                                 double start) {
  return Stretches({{metres, gradePercent}}, step, start);
}

}  // namespace quorin::testing
