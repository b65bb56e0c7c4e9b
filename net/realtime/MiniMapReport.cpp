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

// A varint of at most five bytes whose value fits 32 bits, with five bytes readable from `p`:
// the place after it (wherever it ends: the caller looks at where the entry's last one ends), or
// nullptr for any other.
[[gnu::always_inline]] inline const uint8_t* Varint32Within(const uint8_t* p, uint32_t& v) {
  uint32_t b = p[0];
  if (b < 0x80) {
    v = b;
    return p + 1;
  }
  uint32_t r = b;
  b = p[1], r += (b - 1) << 7;
  if (b < 0x80) {
    v = r;
    return p + 2;
  }
  b = p[2], r += (b - 1) << 14;
  if (b < 0x80) {
    v = r;
    return p + 3;
  }
  b = p[3], r += (b - 1) << 21;
  if (b < 0x80) {
    v = r;
    return p + 4;
  }
  b = p[4];
  if (b > 0x0F) return nullptr;
  v = r + ((b - 1) << 28);
  return p + 5;
}

// The longest entry as the server writes it: three one-byte tags and three five-byte numbers.
constexpr ptrdiff_t kLongestPlainEntry = 18;

// An entry as the server writes it, id, x and z once each and in order, from `p` to `entryEnd`
// (`end` the body's): false where it is not so.
inline bool ReadPlainEntry(const uint8_t* p, const uint8_t* entryEnd, const uint8_t* end, uint32_t& id,
                           uint32_t& x, uint32_t& z) {
  if (end - p >= kLongestPlainEntry) {
    // Every byte such an entry may take is there: its numbers are read without a look at its end
    // but the last one's (a number running past it leaves the reading beyond the end for good).
    const uint8_t* q = p;
    if (q[0] != 0x08 || !(q = Varint32Within(q + 1, id)) || q[0] != 0x10 || !(q = Varint32Within(q + 1, x)) ||
        q[0] != 0x18 || !(q = Varint32Within(q + 1, z)))
      return false;
    return q == entryEnd;
  }
  const uint8_t* q = p;
  return q < entryEnd && *q == 0x08 && (q = Varint32(q + 1, entryEnd, end, id)) && q < entryEnd && *q == 0x10 &&
         (q = Varint32(q + 1, entryEnd, end, x)) && q < entryEnd && *q == 0x18 &&
         (q = Varint32(q + 1, entryEnd, end, z)) && q == entryEnd;
}

// The report in its usual form; false where anything needs protobuf's own reading. The entries
// are written over those the message holds from the report before, in their place (an entry
// with unknown fields cleared first): every entry read sets its three fields, so each ends as a
// cleared one set; those left over at the end are taken off. `plainEntries`: no entry held
// carries unknown fields, so none needs a look.
bool ReadPlain(const uint8_t* p, const uint8_t* end, MsgUserMiniMapMessage& out, bool plainEntries) {
  auto& positions = *out.mutable_positions();
  const int had = positions.size();
  out.clear_servertimesec();
  if (!out.unknown_fields().empty()) out.mutable_unknown_fields()->Clear();
  int n = 0;  // entries read
  auto next = [&]() -> MiniPositionMessage* {
    if (n < had) {
      MiniPositionMessage* e = positions.Mutable(n++);
      if (!plainEntries && !e->unknown_fields().empty()) e->Clear();
      return e;
    }
    ++n;
    return positions.Add();
  };
  bool haveTime = false;
  while (p < end) {
    const uint8_t tag = *p++;
    if (tag == 0x12) {  // 2: an entry
      uint32_t length = 0;
      if (p < end && *p < 0x80) {
        length = *p++;
      } else if (!(p = Varint32(p, end, end, length))) {
        return false;
      }
      if (length > static_cast<size_t>(end - p)) return false;
      const uint8_t* entryEnd = p + length;
      MiniPositionMessage* e = next();
      uint32_t id = 0, x = 0, z = 0;
      if (ReadPlainEntry(p, entryEnd, end, id, x, z)) {
        e->set_id(id);
        e->set_x(x);
        e->set_z(z);
      } else if (!ReadEntry(p, entryEnd, end, *e)) {
        return false;
      }
      p = entryEnd;
    } else if (tag == 0x08) {  // 1: serverTimeSec
      uint32_t v = 0;
      if (!(p = Varint32(p, end, end, v))) return false;
      out.set_servertimesec(v);
      haveTime = true;
    } else {
      return false;
    }
  }
  while (positions.size() > n) positions.RemoveLast();
  return haveTime;
}

}  // namespace

bool ParseMiniMapReport(const void* data, size_t size, MsgUserMiniMapMessage& out) {
  bool plainEntries = false;
  return ParseMiniMapReport(data, size, out, plainEntries);
}

bool ParseMiniMapReport(const void* data, size_t size, MsgUserMiniMapMessage& out, bool& plainEntries) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size <= static_cast<size_t>(INT_MAX) && (bytes || !size) && ReadPlain(bytes, bytes + size, out, plainEntries)) {
    plainEntries = true;  // every entry held was written by the reading above, which adds no unknown field
    return true;
  }
  plainEntries = false;  // protobuf's own parse may keep unknown fields in the entries
  return out.ParseFromArray(data, static_cast<int>(size));
}

}  // namespace quorin::proto
