/*
 * Walks a chain of FIT files in a byte view and turns their record messages into FitRecords.
 * Decode and CheckWhole both step through the chain with CheckFile, which verifies header, size
 * and CRCs and hands back the bounds of the messages. Decode then reads the messages in order: a
 * definition fills one of 16 table entries with field offsets and a total length, and later data
 * messages of that local type are read, or stepped over, by that entry. The table and the last
 * timestamp start afresh with each chained file.
 */
#include "results/routes/FitDecoder.h"

#include <array>

namespace quorin {

namespace {

constexpr uint16_t kCrcTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                    0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};

constexpr uint16_t kRecordMessage = 20;
// 2^31 semicircles make 180 degrees, so a raw 0x40000000 (2^30) is 90 degrees.
constexpr double kSemicircle = 180.0 / 2147483648.0;

// Where a field of interest lies in a record message of one local type.
struct Slot {
  int16_t offset = -1;  // -1: not in the message
  uint8_t size = 0;     // the field's size in the message
};

// The layout that data messages of one local type follow. The length counts unread fields too,
// since it is what moves the reader on to the next message.
struct Definition {
  bool defined = false;
  bool bigEndian = false;
  uint16_t global = 0;
  uint32_t length = 0;  // bytes of one data message after its header (developer fields included)
  Slot timestamp, lat, lon, altitude, distance, enhancedAltitude;
};

// Puts the most significant byte first in either order: 34 12 read as little endian gives 0x1234.
// It checks no bounds, so callers compare lengths beforehand; sizes above 4 would lose their high
// bytes.
uint32_t Read(const unsigned char* p, int size, bool big) {
  uint32_t v = 0;
  if (big)
    for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  else
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::string_view FitErrorName(FitError e) {
  switch (e) {
    case FitError::None:
      return "none";
    case FitError::TooShort:
      return "too short";
    case FitError::BadHeaderSize:
      return "bad header size";
    case FitError::NotFit:
      return "not a FIT file";
    case FitError::BadHeaderCrc:
      return "bad header CRC";
    case FitError::Truncated:
      return "truncated";
    case FitError::BadFileCrc:
      return "bad file CRC";
    case FitError::UndefinedLocalType:
      return "undefined local message type";
    case FitError::BadDefinition:
      return "bad definition";
  }
  return "unknown";
}

// Takes each byte as two 4-bit halves, low half first, with one table lookup for the bits shifted
// out and one for the data. From 0, the byte 0x01 gives 0xCC01 after the first half and 0xC0C1
// after the second.
uint16_t FitDecoder::Crc(std::string_view bytes, uint16_t crc) {
  for (unsigned char b : bytes) {
    uint16_t tmp = kCrcTable[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ tmp ^ kCrcTable[b & 0xF]);
    tmp = kCrcTable[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ tmp ^ kCrcTable[(b >> 4) & 0xF]);
  }
  return crc;
}

namespace {

// Checks one file's header, sizes and CRCs at `at`; on success `dataStart` and `dataEnd` bound
// its messages and `next` is the offset after its CRC.
FitError CheckFile(std::string_view bytes, size_t at, size_t& dataStart, size_t& dataEnd,
                   size_t& next) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  size_t left = bytes.size() - at;
  // Covers the reads of p[0] to p[11] below; the second length check covers the header CRC at
  // p[12] and p[13].
  if (left < 12) return FitError::TooShort;
  uint8_t headerSize = p[0];
  if (headerSize != 12 && headerSize != 14) return FitError::BadHeaderSize;
  if (left < static_cast<size_t>(headerSize) + 2) return FitError::TooShort;
  if (p[8] != '.' || p[9] != 'F' || p[10] != 'I' || p[11] != 'T') return FitError::NotFit;
  if (headerSize == 14) {
    uint16_t stored = static_cast<uint16_t>(p[12] | (p[13] << 8));
    // A stored 0 means the header carries no CRC of its own, so it is accepted unchecked.
    if (stored != 0 && stored != FitDecoder::Crc(bytes.substr(at, 12)))
      return FitError::BadHeaderCrc;
  }
  uint32_t dataSize = Read(p + 4, 4, false);
  // Summed in 64 bits: with a 14-byte header, a data size of 0xFFFFFFF0 would wrap to 0 in 32 bits
  // and pass.
  if (static_cast<uint64_t>(headerSize) + dataSize + 2 > left) return FitError::Truncated;
  size_t crcAt = at + headerSize + dataSize;
  uint16_t stored = static_cast<uint16_t>(static_cast<unsigned char>(bytes[crcAt]) |
                                          (static_cast<unsigned char>(bytes[crcAt + 1]) << 8));
  // The file CRC spans header and data, including the header's own CRC bytes.
  if (FitDecoder::Crc(bytes.substr(at, headerSize + dataSize)) != stored)
    return FitError::BadFileCrc;
  dataStart = at + headerSize;
  dataEnd = crcAt;
  next = crcAt + 2;
  return FitError::None;
}

}  // namespace

FitError FitDecoder::CheckWhole(std::string_view bytes) {
  size_t at = 0;
  // The body runs before the test so that empty input reports TooShort. Bytes left after a file
  // count as the start of another one.
  do {
    size_t s = 0, e = 0, n = 0;
    if (FitError err = CheckFile(bytes, at, s, e, n); err != FitError::None) return err;
    at = n;
  } while (at < bytes.size());
  return FitError::None;
}

FitDecoder::Result FitDecoder::Decode(std::string_view bytes) {
  Result result;
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t at = 0;
  do {
    size_t start = 0, end = 0, next = 0;
    if (FitError err = CheckFile(bytes, at, start, end, next); err != FitError::None) {
      result.error = err;
      result.errorOffset = at;
      return result;
    }
    std::array<Definition, 16> defs{};
    uint32_t lastTimestamp = 0;
    size_t i = start;
    // Records gathered so far stay in the result; the offset is that of the failing message's
    // header byte.
    auto fail = [&](FitError e, size_t where) {
      result.error = e;
      result.errorOffset = where;
      return result;
    };
    while (i < end) {
      unsigned char header = base[i];
      size_t here = i++;
      // Must be tested first: in this kind of header bits 5 and 6 hold the local type (0 to 3), so
      // 0x40 and 0x20 do not have their usual meaning.
      if (header & 0x80) {
        // Compressed timestamp header: a data message with a 5-bit time offset.
        Definition& d = defs[(header >> 5) & 0x3];
        if (!d.defined) return fail(FitError::UndefinedLocalType, here);
        if (end - i < d.length) return fail(FitError::Truncated, here);
        uint32_t offset = header & 0x1F;
        uint32_t ts = (lastTimestamp & ~0x1Fu) + offset;
        // An offset below the old low five bits means the 32 s window rolled over. After 1000 (low
        // bits 8), offset 10 gives 1002, but offset 3 gives 995 + 32 = 1027.
        if (offset < (lastTimestamp & 0x1Fu)) ts += 0x20;
        lastTimestamp = ts;
        ++result.messages;
        if (d.global == kRecordMessage) {
          FitRecord r;
          r.timestamp = ts;
          const unsigned char* m = base + i;
          auto get = [&](const Slot& s, uint32_t invalid, std::optional<uint32_t>& out) {
            if (s.offset < 0) return;
            uint32_t v = Read(m + s.offset, s.size, d.bigEndian);
            if (v != invalid) out = v;
          };
          std::optional<uint32_t> lat, lon, alt, ealt, dist;
          get(d.lat, 0x7FFFFFFF, lat);
          get(d.lon, 0x7FFFFFFF, lon);
          get(d.altitude, 0xFFFF, alt);
          get(d.enhancedAltitude, 0xFFFFFFFF, ealt);
          get(d.distance, 0xFFFFFFFF, dist);
          // The cast restores the sign: 0xC0000000 becomes -2^30, or -90 degrees.
          if (lat) r.latitude = static_cast<int32_t>(*lat) * kSemicircle;
          if (lon) r.longitude = static_cast<int32_t>(*lon) * kSemicircle;
          // Raw steps are 1/5 m from -500 m, so 4500 is 400 m. An invalid enhanced value falls
          // back to the plain one.
          if (ealt)
            r.altitude = *ealt / 5.0 - 500.0;
          else if (alt)
            r.altitude = *alt / 5.0 - 500.0;
          if (dist) r.distance = *dist / 100.0;
          result.records.push_back(r);
        }
        i += d.length;
        continue;
      }
      int local = header & 0x0F;
      if (header & 0x40) {
        // Definition message.
        if (end - i < 5) return fail(FitError::Truncated, here);
        // Built from empty and stored only once fully parsed, so a redefinition keeps no slots of
        // the old layout.
        Definition d;
        d.defined = true;
        uint8_t arch = base[i + 1];
        if (arch > 1) return fail(FitError::BadDefinition, here);
        d.bigEndian = arch == 1;
        // The architecture byte governs this number as well, so it has to be read first.
        d.global = static_cast<uint16_t>(Read(base + i + 2, 2, d.bigEndian));
        uint8_t fields = base[i + 4];
        i += 5;
        if (end - i < static_cast<size_t>(fields) * 3) return fail(FitError::Truncated, here);
        uint32_t offset = 0;
        for (int f = 0; f < fields; ++f, i += 3) {
          uint8_t num = base[i], size = base[i + 1], type = base[i + 2];
          if (size == 0) return fail(FitError::BadDefinition, here);
          // Only whole fields of the expected width are read; others are skipped.
          auto take = [&](Slot& s, uint8_t want) {
            // Up to 255 fields of 255 bytes can push an offset past int16_t, where it could turn
            // negative and look absent; such fields are skipped.
            if (size == want && offset <= 0x7FFF) s = {static_cast<int16_t>(offset), size};
          };
          // Drops the high flag bits of the type byte, so 0x86 compares as 0x06.
          uint8_t baseType = type & 0x1F;
          // Taken for every message kind, because compressed offsets count from the latest
          // timestamp of any data message.
          if (num == 253 && (baseType == 0x06 || baseType == 0x0C)) take(d.timestamp, 4);
          if (d.global == kRecordMessage) {
            switch (num) {
              case 0:
                if (baseType == 0x05) take(d.lat, 4);
                break;
              case 1:
                if (baseType == 0x05) take(d.lon, 4);
                break;
              case 2:
                if (baseType == 0x04 || baseType == 0x0B) take(d.altitude, 2);
                break;
              case 5:
                if (baseType == 0x06 || baseType == 0x0C) take(d.distance, 4);
                break;
              case 78:
                if (baseType == 0x06 || baseType == 0x0C) take(d.enhancedAltitude, 4);
                break;
              default:
                break;
            }
          }
          offset += size;
        }
        if (header & 0x20) {
          if (end - i < 1) return fail(FitError::Truncated, here);
          uint8_t devFields = base[i++];
          if (end - i < static_cast<size_t>(devFields) * 3) return fail(FitError::Truncated, here);
          // Developer fields follow the ordinary ones, so adding their sizes changes only the
          // length, not the slots.
          for (int f = 0; f < devFields; ++f, i += 3) offset += base[i + 1];
        }
        d.length = offset;
        defs[static_cast<size_t>(local)] = d;
        continue;
      }
      // Data message with a normal header.
      Definition& d = defs[static_cast<size_t>(local)];
      if (!d.defined) return fail(FitError::UndefinedLocalType, here);
      if (end - i < d.length) return fail(FitError::Truncated, here);
      const unsigned char* m = base + i;
      ++result.messages;
      if (d.timestamp.offset >= 0) {
        uint32_t ts = Read(m + d.timestamp.offset, 4, d.bigEndian);
        // An invalid marker leaves the previous time as the base for compressed headers.
        if (ts != 0xFFFFFFFF) lastTimestamp = ts;
      }
      if (d.global == kRecordMessage) {
        FitRecord r;
        auto get = [&](const Slot& s, uint32_t invalid) -> std::optional<uint32_t> {
          if (s.offset < 0) return std::nullopt;
          uint32_t v = Read(m + s.offset, s.size, d.bigEndian);
          if (v == invalid) return std::nullopt;
          return v;
        };
        if (auto v = get(d.timestamp, 0xFFFFFFFF)) r.timestamp = *v;
        if (auto v = get(d.lat, 0x7FFFFFFF)) r.latitude = static_cast<int32_t>(*v) * kSemicircle;
        if (auto v = get(d.lon, 0x7FFFFFFF)) r.longitude = static_cast<int32_t>(*v) * kSemicircle;
        if (auto v = get(d.enhancedAltitude, 0xFFFFFFFF))
          r.altitude = *v / 5.0 - 500.0;
        else if (auto a = get(d.altitude, 0xFFFF))
          r.altitude = *a / 5.0 - 500.0;
        if (auto v = get(d.distance, 0xFFFFFFFF)) r.distance = *v / 100.0;
        result.records.push_back(r);
      }
      // Messages of other kinds are passed over here too. A length of 0 still advances, as the
      // header byte is already consumed.
      i += d.length;
    }
    at = next;
  } while (at < bytes.size());
  return result;
}

}  // namespace quorin
