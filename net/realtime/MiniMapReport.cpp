#include "net/realtime/MiniMapReport.h"

#include <climits>

namespace quorin::proto {
namespace {

// A varint of at most five bytes whose value fits 32 bits, within [p, end); false for any other
// (protobuf's own parse then reads it, whatever it is).
inline bool Varint32(const uint8_t*& p, const uint8_t* end, uint32_t& v) {
  uint32_t r = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == end) return false;
    const uint8_t b = *p++;
    if (shift == 28 && b > 0x0F) return false;
    r |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      v = r;
      return true;
    }
  }
  return false;
}

// The report in its usual form; false where anything needs protobuf's own reading.
bool ReadPlain(const uint8_t* p, const uint8_t* end, MsgUserMiniMapMessage& out) {
  out.Clear();
  bool haveTime = false;
  while (p < end) {
    const uint8_t tag = *p++;
    uint32_t v = 0;
    if (tag == 0x08) {  // 1: serverTimeSec
      if (!Varint32(p, end, v)) return false;
      out.set_servertimesec(v);
      haveTime = true;
    } else if (tag == 0x12) {  // 2: an entry
      uint32_t length = 0;
      if (!Varint32(p, end, length) || length > static_cast<size_t>(end - p)) return false;
      const uint8_t* entryEnd = p + length;
      MiniPositionMessage* e = out.add_positions();
      unsigned seen = 0;
      while (p < entryEnd) {
        const uint8_t field = *p++;
        if (!Varint32(p, entryEnd, v)) return false;
        switch (field) {
          case 0x08: e->set_id(v), seen |= 1; break;
          case 0x10: e->set_x(v), seen |= 2; break;
          case 0x18: e->set_z(v), seen |= 4; break;
          default: return false;
        }
      }
      if (seen != 7) return false;  // a field it must have is missing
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
