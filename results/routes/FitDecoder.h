// A reader of activity files in the FIT format: the file header (12 or 14 bytes, ".FIT", the
// header CRC when present), definition and data messages (either byte order, 16 local message
// types, developer fields, compressed-timestamp headers), and the file CRC; chained files are
// read one after the other. Of the messages only the record messages (global number 20) are
// kept: time, position (semicircles turned into degrees), altitude (the enhanced one when given)
// and distance; fields holding their type's invalid marker are left absent, unknown messages
// and fields are skipped.
//
//   FitDecoder::Result r = FitDecoder::Decode(bytes);
//   if (r.error == FitError::None) for (const FitRecord& p : r.records) Use(p.distance,
//   p.altitude);
//
// Any thread (pure function of the bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

enum class FitError {
  None = 0,
  TooShort,            // fewer bytes than a header and its CRC
  BadHeaderSize,       // header size other than 12 or 14
  NotFit,              // no ".FIT" signature
  BadHeaderCrc,        // the header's own CRC does not match
  Truncated,           // the data size runs past the end of the bytes, or a message is cut off
  BadFileCrc,          // the CRC after the data does not match
  UndefinedLocalType,  // a data message before the definition of its local type
  BadDefinition,       // a definition message with an impossible layout
};

// The name of an error ("truncated", ...).
std::string_view FitErrorName(FitError e);

// One record message.
struct FitRecord {
  std::optional<uint32_t> timestamp;          // s since 1989-12-31 00:00 UTC
  std::optional<double> latitude, longitude;  // degrees
  std::optional<double> altitude;             // m
  std::optional<double> distance;             // m from the start
};

class FitDecoder {
 public:
  struct Result {
    FitError error = FitError::None;
    size_t errorOffset = 0;  // where the problem was found
    std::vector<FitRecord> records;
    int messages = 0;  // data messages read (of any kind)
  };

  // Decodes the whole file. On an error the records read so far are kept in the result, but the
  // file as a whole is not to be trusted.
  static Result Decode(std::string_view bytes);
  // The FIT CRC-16 of `bytes` continued from `crc`.
  static uint16_t Crc(std::string_view bytes, uint16_t crc = 0);
  // Whether the bytes form a whole file: header, sizes and CRCs (no message decoding).
  static FitError CheckWhole(std::string_view bytes);
};

}  // namespace quorin
