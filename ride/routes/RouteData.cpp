/*
 * Converts route records between RouteData and MessagePack, and checks that a record is consistent
 * enough to use. Decoding unpacks the whole input first, then copies the known map entries into a
 * new RouteData; encoding writes the same thirteen keys by hand in a fixed order. Each array has a
 * presence flag that both directions honour, so an absent array (nil) stays distinct from an empty
 * one. Decoding checks only types and shapes; how the arrays relate to each other is left to
 * ValidateRouteData.
 */
#include "ride/routes/RouteData.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <msgpack.hpp>

namespace quorin {

// Needed for records filled in code: the encoder goes by these flags, so a filled array whose flag
// is false would be written as nil.
void RouteData::MarkAllPresent() {
  hasPoints = hasSidePoints = hasSlopesOrigin = hasSlopes = hasElevations = hasDistanceArray =
      hasKeyPointArray = hasKeyPointArraySide = true;
}

namespace {

// --- decoding -------------------------------------------------------------------------------

struct DecodeError {
  // Goes into the caller's error text unchanged. The struct does not derive from std::exception,
  // so DecodeRouteData catches it separately.
  std::string what;
};

// Integers are accepted because an encoder may store a whole number such as 5 in integer form. Nil
// is refused, so a scalar field may be left out of the map but not set to nil.
float ReadFloat(const msgpack::object& o, const char* field) {
  switch (o.type) {
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64:
      // msgpack widens a 32-bit float to double when it unpacks, so one member serves both types.
      return static_cast<float>(o.via.f64);
    case msgpack::type::POSITIVE_INTEGER:
      return static_cast<float>(o.via.u64);
    case msgpack::type::NEGATIVE_INTEGER:
      return static_cast<float>(o.via.i64);
    default:
      throw DecodeError{std::string("field ") + field + " holds a non-number"};
  }
}

Vector3 ReadVector(const msgpack::object& o, const char* field) {
  if (o.type != msgpack::type::ARRAY || o.via.array.size != 3)
    throw DecodeError{std::string("field ") + field + " holds a position that is not 3 numbers"};
  const msgpack::object* e = o.via.array.ptr;
  return {ReadFloat(e[0], field), ReadFloat(e[1], field), ReadFloat(e[2], field)};
}

// Returns false for nil (an absent array).
bool ReadFloats(const msgpack::object& o, const char* field, std::vector<float>& out) {
  // Cleared before the nil test, so a repeated key replaces the earlier array and nil leaves none
  // of it.
  out.clear();
  if (o.type == msgpack::type::NIL) return false;
  if (o.type != msgpack::type::ARRAY)
    throw DecodeError{std::string("field ") + field + " is not an array"};
  // The count can be relied on for the reservation: unpacking has already succeeded, so that many
  // elements exist.
  out.reserve(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i) out.push_back(ReadFloat(o.via.array.ptr[i], field));
  return true;
}

bool ReadVectors(const msgpack::object& o, const char* field, std::vector<Vector3>& out) {
  out.clear();
  if (o.type == msgpack::type::NIL) return false;
  if (o.type != msgpack::type::ARRAY)
    throw DecodeError{std::string("field ") + field + " is not an array"};
  out.reserve(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i)
    out.push_back(ReadVector(o.via.array.ptr[i], field));
  return true;
}

// The key in the unpacked object carries a length and no terminating zero, so strcmp would not do.
// Comparing lengths first also keeps "slopes" from matching "slopesOrigin".
bool KeyIs(const msgpack::object_str& key, const char* name) {
  size_t n = std::strlen(name);
  return key.size == n && std::memcmp(key.ptr, name, n) == 0;
}

// A key that never appears leaves its field and flag as RouteData's constructor set them; if a key
// appears twice, the later value stands.
void ReadEntry(RouteData& d, const msgpack::object_str& key, const msgpack::object& v) {
  if (KeyIs(key, "points")) d.hasPoints = ReadVectors(v, "points", d.points);
  else if (KeyIs(key, "sidePoints")) d.hasSidePoints = ReadVectors(v, "sidePoints", d.sidePoints);
  else if (KeyIs(key, "slopesOrigin")) d.hasSlopesOrigin = ReadFloats(v, "slopesOrigin", d.slopesOrigin);
  else if (KeyIs(key, "slopes")) d.hasSlopes = ReadFloats(v, "slopes", d.slopes);
  else if (KeyIs(key, "elevations")) d.hasElevations = ReadFloats(v, "elevations", d.elevations);
  else if (KeyIs(key, "maxElevation")) d.maxElevation = ReadFloat(v, "maxElevation");
  else if (KeyIs(key, "minElevation")) d.minElevation = ReadFloat(v, "minElevation");
  else if (KeyIs(key, "pStart")) d.pStart = ReadVector(v, "pStart");
  else if (KeyIs(key, "pEnd")) d.pEnd = ReadVector(v, "pEnd");
  else if (KeyIs(key, "totalDistance")) d.totalDistance = ReadFloat(v, "totalDistance");
  else if (KeyIs(key, "distanceArray")) d.hasDistanceArray = ReadFloats(v, "distanceArray", d.distanceArray);
  else if (KeyIs(key, "keyPointArray")) d.hasKeyPointArray = ReadVectors(v, "keyPointArray", d.keyPointArray);
  else if (KeyIs(key, "keyPointArraySide"))
    d.hasKeyPointArraySide = ReadVectors(v, "keyPointArraySide", d.keyPointArraySide);
  // Any other key: its value was parsed whole and is ignored.
}

// --- encoding -------------------------------------------------------------------------------

class Writer {
 public:
  std::vector<uint8_t> bytes;
  void Byte(uint8_t b) { bytes.push_back(b); }
  // MessagePack stores numbers with the high byte first, and shifting gives that order on any
  // machine.
  void Be16(uint16_t v) { Byte(uint8_t(v >> 8)); Byte(uint8_t(v)); }
  void Be32(uint32_t v) { Be16(uint16_t(v >> 16)); Be16(uint16_t(v)); }
  // The marker holds the length in its low five bits: "points" becomes 0xA6 and six characters. A
  // key of 32 bytes or more would run into other markers.
  void Key(const char* s) {
    size_t n = std::strlen(s);  // every key is shorter than 32 bytes: fixstr
    Byte(uint8_t(0xA0 + n));
    bytes.insert(bytes.end(), s, s + n);
  }
  void Float(float f) {
    // Copies the bit pattern without converting the value: 1.0f is written as CA 3F 80 00 00.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Byte(0xCA);
    Be32(bits);
  }
  void Vector(const Vector3& v) {
    Byte(0x93);
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  // Uses the shortest form that fits: 15 elements give the single byte 9F, 16 give DC 00 10, and
  // 65536 give DD 00 01 00 00.
  void ArrayHeader(size_t n) {
    if (n <= 15) Byte(uint8_t(0x90 + n));
    else if (n <= 0xFFFF) { Byte(0xDC); Be16(uint16_t(n)); }
    else { Byte(0xDD); Be32(uint32_t(n)); }
  }
  // Absent gives nil (C0), while present but empty gives an array of length zero (90); ReadFloats
  // turns these back into false and true.
  void Floats(bool present, const std::vector<float>& v) {
    if (!present) return Byte(0xC0);
    ArrayHeader(v.size());
    for (float f : v) Float(f);
  }
  void Vectors(bool present, const std::vector<Vector3>& v) {
    if (!present) return Byte(0xC0);
    ArrayHeader(v.size());
    for (const auto& p : v) Vector(p);
  }
};

}  // namespace

// Null has two meanings, told apart by `error`: with text the input was bad, with an empty string
// the record was a valid nil. A bad entry discards the whole record; no partly filled data is
// returned.
std::unique_ptr<RouteData> DecodeRouteData(const uint8_t* bytes, size_t size, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<RouteData> {
    if (error) *error = why;
    return nullptr;
  };
  if (error) error->clear();
  if (size == 0 || bytes == nullptr) return fail("empty asset");
  try {
    // After unpacking, this is the position just past the first value, which shows whether
    // anything follows it.
    size_t offset = 0;
    // Every element takes at least one byte, so no count can exceed the input size.
    msgpack::unpack_limit limit(size, size, size, size, size, 32);
    msgpack::object_handle oh = msgpack::unpack(reinterpret_cast<const char*>(bytes), size, offset,
                                                nullptr, nullptr, limit);
    if (offset != size) return fail("trailing bytes after the record");
    // The unpacked objects belong to `oh`. The readers copy values into RouteData's own vectors,
    // so the result outlives it.
    const msgpack::object& root = oh.get();
    if (root.type == msgpack::type::NIL) return nullptr;
    if (root.type != msgpack::type::MAP) return fail("the asset is not a map");
    auto data = std::make_unique<RouteData>();
    for (uint32_t i = 0; i < root.via.map.size; ++i) {
      const msgpack::object_kv& kv = root.via.map.ptr[i];
      if (kv.key.type != msgpack::type::STR) return fail("a key is not a string");
      ReadEntry(*data, kv.key.via.str, kv.val);
    }
    return data;
  } catch (const DecodeError& e) {
    return fail(e.what);
  } catch (const std::exception& e) {
    return fail(std::string("malformed MessagePack: ") + e.what());
  }
}

std::vector<uint8_t> EncodeRouteData(const RouteData* d) {
  Writer w;
  if (!d) {
    w.Byte(0xC0);
    return w.bytes;
  }
  // A position takes 16 bytes (one marker and three floats of 5) and a single float 5. The 64 is
  // just a starting allowance; the vector grows if headers and keys need more.
  w.bytes.reserve(64 + 16 * (d->points.size() + d->sidePoints.size() + d->keyPointArray.size() +
                             d->keyPointArraySide.size()) +
                  5 * (d->slopes.size() + d->slopesOrigin.size() + d->elevations.size() +
                       d->distanceArray.size()));
  // A map marker with its entry count in the low four bits: 0x80 + 13. Adding or removing a key
  // below must change it, or readers will miscount the entries.
  w.Byte(0x8D);
  w.Key("points"); w.Vectors(d->hasPoints, d->points);
  w.Key("sidePoints"); w.Vectors(d->hasSidePoints, d->sidePoints);
  w.Key("slopesOrigin"); w.Floats(d->hasSlopesOrigin, d->slopesOrigin);
  w.Key("slopes"); w.Floats(d->hasSlopes, d->slopes);
  w.Key("elevations"); w.Floats(d->hasElevations, d->elevations);
  w.Key("maxElevation"); w.Float(d->maxElevation);
  w.Key("minElevation"); w.Float(d->minElevation);
  w.Key("pStart"); w.Vector(d->pStart);
  w.Key("pEnd"); w.Vector(d->pEnd);
  w.Key("totalDistance"); w.Float(d->totalDistance);
  w.Key("distanceArray"); w.Floats(d->hasDistanceArray, d->distanceArray);
  w.Key("keyPointArray"); w.Vectors(d->hasKeyPointArray, d->keyPointArray);
  w.Key("keyPointArraySide"); w.Vectors(d->hasKeyPointArraySide, d->keyPointArraySide);
  return w.bytes;
}

// Returns the first broken rule, or an empty string when none is. The checks are ordered so that
// later ones may index by sizes proved earlier.
std::string ValidateRouteData(const RouteData& d) {
  const size_t m = d.distanceArray.size();
  if (!d.hasDistanceArray || !d.hasKeyPointArray || !d.hasKeyPointArraySide)
    return "distanceArray, keyPointArray or keyPointArraySide is missing";
  if (m < 1) return "no key segment";
  // distanceArray has one entry per segment and key points bound the segments, so 20 distances
  // need 21 points.
  if (d.keyPointArray.size() != m + 1 || d.keyPointArraySide.size() != m + 1)
    return "key point arrays are not one longer than distanceArray";
  // Written as a negated comparison so that NaN fails too; infinity passes that half and is caught
  // by isfinite.
  if (!(d.totalDistance > 0) || !std::isfinite(d.totalDistance)) return "totalDistance is not positive";
  if (!d.hasSlopes || !d.hasElevations || d.slopes.empty()) return "no slope or elevation profile";
  if (d.elevations.size() != d.slopes.size() ||
      (d.hasSlopesOrigin && d.slopesOrigin.size() != d.slopes.size()))
    return "slope and elevation profiles differ in length";
  // Runs to m inclusive because of the extra end point, which the size check above guarantees in
  // both arrays.
  for (size_t i = 0; i <= m; ++i) {
    const Vector3& k = d.keyPointArray[i];
    const Vector3& s = d.keyPointArraySide[i];
    if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z) || !std::isfinite(s.x) ||
        !std::isfinite(s.y) || !std::isfinite(s.z))
      return "a key point is not finite";
  }
  return {};
}

}  // namespace quorin
