// A small writer of FIT activity files for tests and the local server: a file-id message, an
// optional message of a kind readers do not know, then one record message per point (time,
// position in semicircles, altitude or enhanced altitude, distance), in either byte order, with
// an optional developer field and compressed-timestamp headers, and the header and file CRCs.
//
//   auto points = testing::FitEncoder::Climb(2000, 5.0);       // 2 km at 5 %
//   std::string bytes = testing::FitEncoder::Encode(points, {.bigEndian = true});
//
// Any thread (pure functions).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorin::testing {

class FitEncoder {
 public:
  struct Point {
    uint32_t timestamp = 0;              // s since 1989-12-31 00:00 UTC
    double latitude = 0, longitude = 0;  // degrees
    std::optional<double> altitude;      // m; absent writes the invalid marker
    double distance = 0;                 // m
  };
  struct Options {
    bool bigEndian = false;
    bool developerField = false;        // one 2-byte developer field in every record
    bool compressedTimestamps = false;  // records after the first carry a 5-bit time offset
    bool enhancedAltitude = false;      // altitude in the 32-bit enhanced field
    bool unknownMessage = true;         // a message of an unassigned global number first
    int headerSize = 14;                // 12 or 14
  };

  static std::string Encode(const std::vector<Point>& points, const Options& options);
  static std::string Encode(const std::vector<Point>& points);
  // A climb of `metres` at `gradePercent`, one point every `step` metres, one a second, from
  // altitude `start` near 47.3 N 8.5 E heading north.
  static std::vector<Point> Climb(double metres, double gradePercent, double step = 10,
                                  double start = 400);
  // A route of stretches, each {metres, grade %}, joined in order.
  static std::vector<Point> Stretches(const std::vector<std::pair<double, double>>& stretches,
                                      double step = 10, double start = 400);
  // The FIT CRC-16 of `bytes`.
  static uint16_t Crc(const std::string& bytes);
};

}  // namespace quorin::testing
