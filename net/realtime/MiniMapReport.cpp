#include "net/realtime/MiniMapReport.h"

#include <climits>

namespace quorin::proto {
namespace {

// A varint of at most five bytes whose value fits 32 bits, ending within `limit`: the place after
// it, or nullptr for any other (protobuf's own parse then reads it, whatever it is). Where the
// bytes run on to `end` far enough for the longest, they are read without a look at the end
// byte by byte (each byte's mark taken off as the next one is added).
inline const uint8_t* Varint32(const uint8_t* p, const uint8_t* limit, const uint8_t* end, uint32_t& v) {
  if (end - p >= 5) {
    uint32_t b = p[0];
    uint32_t r = b;
    const uint8_t* next = p + 1;
    if (b >= 0x80) {
      b = p[1], r += (b - 1) << 7, next = p + 2;
      if (b >= 0x80) {
        b = p[2], r += (b - 1) << 14, next = p + 3;
        if (b >= 0x80) {
          b = p[3], r += (b - 1) << 21, next = p + 4;
          if (b >= 0x80) {
            b = p[4], next = p + 5;
            if (b > 0x0F) return nullptr;
            r += (b - 1) << 28;
          }
        }
      }
    }
    if (next > limit) return nullptr;
    v = r;
    return next;
  }
  uint32_t r = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == limit) return nullptr;
    const uint8_t b = *p++;
    if (shift == 28 && b > 0x0F) return nullptr;
    r |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      v = r;
      return p;
    }
  }
  return nullptr;
}

// The fields of an entry in any order, repeated; false where one is missing or another is there.
bool ReadEntry(const uint8_t* p, const uint8_t* entryEnd, const uint8_t* end, MiniPositionMessage& e) {
  unsigned seen = 0;
  while (p < entryEnd) {
    const uint8_t field = *p++;
    uint32_t v = 0;
    if (!(p = Varint32(p, entryEnd, end, v))) return false;
    switch (field) {
      case 0x08: e.set_id(v), seen |= 1; break;
      case 0x10: e.set_x(v), seen |= 2; break;
      case 0x18: e.set_z(v), seen |= 4; break;
      default: return false;
    }
  }
  return seen == 7;
}

// The report in its usual form; false where anything needs protobuf's own reading.
bool ReadPlain(const uint8_t* p, const uint8_t* end, MsgUserMiniMapMessage& out) {
  out.Clear();
  bool haveTime = false;
  while (p < end) {
    const uint8_t tag = *p++;
    if (tag == 0x08) {  // 1: serverTimeSec
      uint32_t v = 0;
      if (!(p = Varint32(p, end, end, v))) return false;
      out.set_servertimesec(v);
      haveTime = true;
    } else if (tag == 0x12) {  // 2: an entry
      uint32_t length = 0;
      if (!(p = Varint32(p, end, end, length)) || length > static_cast<size_t>(end - p)) return false;
      const uint8_t* entryEnd = p + length;
      MiniPositionMessage* e = out.add_positions();
      // As the server writes it: id, x and z, once each and in order.
      uint32_t id = 0, x = 0, z = 0;
      const uint8_t* q = p;
      if (q < entryEnd && *q == 0x08 && (q = Varint32(q + 1, entryEnd, end, id)) && q < entryEnd && *q == 0x10 &&
          (q = Varint32(q + 1, entryEnd, end, x)) && q < entryEnd && *q == 0x18 &&
          (q = Varint32(q + 1, entryEnd, end, z)) && q == entryEnd) {
        e->set_id(id);
        e->set_x(x);
        e->set_z(z);
      } else if (!ReadEntry(p, entryEnd, end, *e)) {
        return false;
      }
      p = entryEnd;
    } else {
      return false;
    }
  }
  return haveTime;
}

}  // namespace

bool ParseMiniMapReport(const void* data, size_t size, MsgUserMiniMapMessage& out) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size <= static_cast<size_t>(INT_MAX) && (bytes || !size) && ReadPlain(bytes, bytes + size, out)) return true;
  return out.ParseFromArray(data, static_cast<int>(size));
}

}  // namespace quorin::proto
