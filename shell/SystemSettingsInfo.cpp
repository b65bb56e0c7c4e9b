/*
 * Stores the settings as one object in the .NET binary serialization layout and reads them back.
 * Serialize writes header, library, class description and values through Writer; Deserialize has
 * ReadMembers collect the values by name, then converts them with Number, Bool and Text. Looking
 * members up by name makes reading independent of their order, while writing depends on it
 * strictly. SaveSystemInfo and ParseSystemInfo connect this to the file at FilePath, and a result
 * without a value tells the caller that there are no usable settings.
 */
#include "shell/SystemSettingsInfo.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <variant>

#include "engine/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Paths.h"

namespace quorin {
namespace {

// Record and type numbers of the binary object stream.
enum Record : uint8_t {
  // These numbers are part of the file format and must not be renumbered. ReadMembers accepts the
  // two class records that carry member types, 4 and 5, and refuses the other class records.
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
};
enum BinaryType : uint8_t { kPrimitive = 0, kString = 1 };
enum Primitive : uint8_t {
  kBoolean = 1, kByte = 2, kChar = 3, kDecimal = 5, kDouble = 6, kInt16 = 7, kInt32 = 8, kInt64 = 9,
  kSByte = 10, kSingle = 11, kTimeSpan = 12, kDateTime = 13, kUInt16 = 14, kUInt32 = 15, kUInt64 = 16,
};

// Names the assembly of the class inside the stream. The reader here skips this text without
// comparing it.
constexpr const char* kLibraryName = "Quorin.Shell, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Appends to a growing buffer, with numbers written low byte first whatever the machine's own byte
// order.
class Writer {
 public:
  void Byte(uint8_t v) { out.push_back(v); }
  void Int32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    // Shifting an unsigned copy keeps negative values well defined: 14 becomes 0E 00 00 00 and -1
    // becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Single(float f) {
    uint32_t u;
    // Copies the bit pattern instead of converting the number: 0.5 is 3F000000 and is stored as 00
    // 00 00 3F.
    std::memcpy(&u, &f, 4);
    Int32(static_cast<int32_t>(u));
  }
  // The length prefix counts bytes, not characters, in groups of 7 bits with the low group first;
  // the high bit says that another group follows. A length of 300 becomes AC 02, and an empty
  // string still writes one 0 byte because the loop tests at its end.
  void String(const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7f;
      n >>= 7;
      if (n) b |= 0x80;
      out.push_back(b);
    } while (n);
    out.insert(out.end(), s.begin(), s.end());
  }
  std::vector<uint8_t> out;
};

// Reads from a borrowed buffer, which must outlive the reader. Each read reports false when the
// bytes run out, and pos never passes the end.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& b) : bytes(b) {}
  bool Byte(uint8_t& v) {
    if (pos + 1 > bytes.size()) return false;
    v = bytes[pos++];
    return true;
  }
  bool Raw(void* dst, size_t n) {
    if (pos + n > bytes.size()) return false;
    std::memcpy(dst, bytes.data() + pos, n);
    pos += n;
    return true;
  }
  bool Int32(int32_t& v) {
    uint8_t b[4];
    if (!Raw(b, 4)) return false;
    // The top byte is widened to unsigned before the shift, since a value of 80 or more would
    // otherwise run into the sign bit of an int.
    v = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool String(std::string& s) {
    uint32_t n = 0;
    for (int i = 0; i < 5; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      n |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) break;
      // Five groups of 7 bits already cover 32 bits, so a fifth byte that announces another one is
      // refused.
      if (i == 4) return false;
    }
    // Compares with what is left instead of adding to pos, so a huge length cannot wrap around;
    // pos is at most the size, so the subtraction cannot go below zero.
    if (n > bytes.size() - pos) return false;
    s.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
    pos += n;
    return true;
  }
  const std::vector<uint8_t>& bytes;
  size_t pos = 0;
};

using Value = std::variant<std::monostate, double, bool, std::string>;

// Little-endian primitive of the given type as a number (or bool).
bool ReadPrimitive(Reader& r, uint8_t type, Value& out) {
  // Takes n bytes, at most 8, and hands them to the converter; on short input it fails and leaves
  // out as it was.
  auto fixed = [&](size_t n, auto conv) {
    uint8_t b[8] = {};
    if (!r.Raw(b, n)) return false;
    out = conv(b);
    return true;
  };
  // Builds the value from the low byte up, and the casts in the cases below then restore width and
  // sign: the two bytes FE FF give 65534, which int16_t turns into -2.
  auto le = [](const uint8_t* b, int n) {
    uint64_t u = 0;
    for (int i = 0; i < n; ++i) u |= static_cast<uint64_t>(b[i]) << (8 * i);
    return u;
  };
  switch (type) {
    case kBoolean: return fixed(1, [](const uint8_t* b) -> Value { return b[0] != 0; });
    case kByte: return fixed(1, [](const uint8_t* b) -> Value { return double(b[0]); });
    case kSByte: return fixed(1, [](const uint8_t* b) -> Value { return double(int8_t(b[0])); });
    case kInt16: return fixed(2, [&](const uint8_t* b) -> Value { return double(int16_t(le(b, 2))); });
    case kUInt16: case kChar: return fixed(2, [&](const uint8_t* b) -> Value { return double(uint16_t(le(b, 2))); });
    case kInt32: return fixed(4, [&](const uint8_t* b) -> Value { return double(int32_t(le(b, 4))); });
    case kUInt32: return fixed(4, [&](const uint8_t* b) -> Value { return double(uint32_t(le(b, 4))); });
    case kInt64: case kTimeSpan: case kDateTime:
      return fixed(8, [&](const uint8_t* b) -> Value { return double(int64_t(le(b, 8))); });
    case kUInt64: return fixed(8, [&](const uint8_t* b) -> Value { return double(le(b, 8)); });
    case kSingle: return fixed(4, [&](const uint8_t* b) -> Value {
        uint32_t u = uint32_t(le(b, 4));
        float f;
        std::memcpy(&f, &u, 4);
        return double(f);
      });
    case kDouble: return fixed(8, [&](const uint8_t* b) -> Value {
        uint64_t u = le(b, 8);
        double d;
        std::memcpy(&d, &u, 8);
        return d;
      });
    // A decimal is stored as text. If the text is no number, the value is left empty but the read
    // succeeds, because its bytes are consumed and the next member can still be read; lookups then
    // treat this one as missing.
    case kDecimal: {
      std::string text;
      if (!r.String(text)) return false;
      try {
        out = std::stod(text);
      } catch (...) {
        out = std::monostate{};
      }
      return true;
    }
    // The size of an unknown type is not known either, so nothing after it could be located.
    default:
      return false;
  }
}

// Reads the class record and its member values into name -> value. False when the stream is
// not one object of this form.
bool ReadMembers(const std::vector<uint8_t>& bytes, std::map<std::string, Value>& members) {
  Reader r(bytes);
  uint8_t type;
  int32_t a, b, c, d;
  if (!r.Byte(type) || type != kHeader) return false;
  // The last two numbers are the format version, 1 and 0, and must match; the root and header ids
  // are read only to get past them.
  if (!r.Int32(a) || !r.Int32(b) || !r.Int32(c) || !r.Int32(d) || c != 1 || d != 0) return false;
  // Skips any library records in front of the class. Each round consumes at least one byte, so the
  // loop ends with the input at the latest.
  while (true) {
    if (!r.Byte(type)) return false;
    if (type == kLibrary) {
      std::string lib;
      if (!r.Int32(a) || !r.String(lib)) return false;
      continue;
    }
    if (type != kClassWithMembersAndTypes && type != kSystemClassWithMembersAndTypes) return false;
    break;
  }
  bool system = type == kSystemClassWithMembersAndTypes;
  int32_t objectId, count;
  std::string className;
  if (!r.Int32(objectId) || !r.String(className) || !r.Int32(count)) return false;
  // The count comes from the file and sizes the vectors below, so it is bounded before anything is
  // allocated.
  if (count < 0 || count > 1024) return false;
  std::vector<std::string> names(count);
  for (auto& n : names)
    if (!r.String(n)) return false;
  std::vector<uint8_t> binaryTypes(count), extra(count, 0);
  for (auto& t : binaryTypes)
    if (!r.Byte(t)) return false;
  // The extra type details come after all the type bytes, and only for some types. Names and ids
  // of classes are read just to keep the position right for the values.
  for (int i = 0; i < count; ++i) {
    if (binaryTypes[i] == kPrimitive || binaryTypes[i] == 7 /* primitive array */) {
      if (!r.Byte(extra[i])) return false;
    } else if (binaryTypes[i] == 3 /* system class */) {
      std::string n;
      if (!r.String(n)) return false;
    } else if (binaryTypes[i] == 4 /* class */) {
      std::string n;
      if (!r.String(n) || !r.Int32(a)) return false;
    }
  }
  // A system class belongs to no library, so its record lacks this number; reading it anyway would
  // shift every value by four bytes.
  if (!system && !r.Int32(a)) return false;  // library id
  for (int i = 0; i < count; ++i) {
    Value v;
    if (binaryTypes[i] == kPrimitive) {
      if (!ReadPrimitive(r, extra[i], v)) return false;
    } else if (binaryTypes[i] == kString || binaryTypes[i] == 2 /* object */) {
      // A string value starts with its own record type: the text itself, null, or a reference. The
      // last two leave v empty, which the lookups report as absent.
      uint8_t rt;
      if (!r.Byte(rt)) return false;
      if (rt == kObjectString) {
        std::string s;
        if (!r.Int32(a) || !r.String(s)) return false;
        v = s;
      } else if (rt == kObjectNull) {
      } else if (rt == kMemberReference) {
        if (!r.Int32(a)) return false;  // a value stored elsewhere: treated as absent
      } else {
        return false;
      }
    } else {
      return false;  // arrays and nested objects are not part of this record
    }
    // If a name occurs twice, the later value replaces the earlier one.
    members[names[i]] = v;
  }
  // Reading stops after the last member; the end record is not looked at.
  return true;
}

// Accepts a number, a bool as 1 or 0, or text that is a number in full: "12" gives 12, while
// "12px" gives nothing because only 2 of its 4 characters were used. Empty text makes stod throw
// and gives nothing as well.
std::optional<double> Number(const std::map<std::string, Value>& m, const char* name) {
  auto it = m.find(name);
  if (it == m.end()) return std::nullopt;
  if (auto* d = std::get_if<double>(&it->second)) return *d;
  if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1.0 : 0.0;
  if (auto* s = std::get_if<std::string>(&it->second)) {
    try {
      size_t used = 0;
      double d = std::stod(*s, &used);
      if (used == s->size()) return d;
    } catch (...) {
    }
  }
  return std::nullopt;
}

// Numbers count as true unless they are 0; text must be one of the four spellings below, so "1" as
// text gives nothing.
std::optional<bool> Bool(const std::map<std::string, Value>& m, const char* name) {
  auto it = m.find(name);
  if (it == m.end()) return std::nullopt;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  if (auto* d = std::get_if<double>(&it->second)) return *d != 0;
  if (auto* s = std::get_if<std::string>(&it->second)) {
    if (*s == "True" || *s == "true") return true;
    if (*s == "False" || *s == "false") return false;
  }
  return std::nullopt;
}

// Converts nothing: a number or an empty value under this name counts as missing.
std::optional<std::string> Text(const std::map<std::string, Value>& m, const char* name) {
  auto it = m.find(name);
  if (it == m.end()) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

}  // namespace

// Settings for a rider with no usable file. Fields not set here keep the initial values of the
// class.
SystemSettingsInfo SystemSettingsInfo::Fresh(int32_t sizeIdx) {
  SystemSettingsInfo s;
  s.powerShow = false;
  s.graphQuality = 0;
  s.bgVolumeValue = 0.5f;
  s.envirVolumeValue = 0.5f;
  s.tipVolumeValue = 0.6f;
  s.voiceVolume = 0.5f;
  s.language = "en";
  s.subModel = 0;
  s.videoVoiceVolume = 0.5f;
  s.screenSizeIdx = sizeIdx;
  return s;
}

std::vector<uint8_t> SystemSettingsInfo::Serialize(const SystemSettingsInfo& info) {
  Writer w;
  w.Byte(kHeader);
  w.Int32(1);   // root id
  w.Int32(-1);  // header id
  w.Int32(1);
  w.Int32(0);
  w.Byte(kLibrary);
  // Ids tie the records together: 1 is the object, 2 this library, which the class record names
  // again after its types, and 3 the language string. They have to stay distinct.
  w.Int32(2);
  w.String(kLibraryName);
  w.Byte(kClassWithMembersAndTypes);
  w.Int32(1);
  w.String("SystemSettingsInfo");
  struct Member {
    const char* name;
    uint8_t binaryType;
    uint8_t primitive;
  };
  // The order of this table must equal the order of the value writes further down, as the stream
  // holds no names next to the values. The names are the keys Deserialize looks up, and some
  // differ from the fields: SizeIdx is screenSizeIdx and volumeValue is bgVolumeValue.
  static const Member members[14] = {
      {"GraphQuality", kPrimitive, kInt32},    {"PowerShow", kPrimitive, kBoolean},
      {"SizeIdx", kPrimitive, kInt32},         {"volumeValue", kPrimitive, kSingle},
      {"envirVolumeValue", kPrimitive, kSingle}, {"tipVolumeValue", kPrimitive, kSingle},
      {"voiceVolume", kPrimitive, kSingle},    {"videoVoiceVolume", kPrimitive, kSingle},
      {"language", kString, 0},                {"submodel", kPrimitive, kInt32},
      {"roadIntension", kPrimitive, kSingle},  {"dualPowerOn", kPrimitive, kBoolean},
      {"roadTurnOn", kPrimitive, kBoolean},    {"videoAutoPlay", kPrimitive, kBoolean},
  };
  // A new member needs this count, the array size, a table row and a value write at the same
  // place.
  w.Int32(14);
  for (auto& m : members) w.String(m.name);
  for (auto& m : members) w.Byte(m.binaryType);
  // Only primitives have this second byte, so 13 bytes follow for the 14 members; language has
  // none.
  for (auto& m : members)
    if (m.binaryType == kPrimitive) w.Byte(m.primitive);
  w.Int32(2);  // library id
  w.Int32(info.graphQuality);
  w.Byte(info.powerShow ? 1 : 0);
  w.Int32(info.screenSizeIdx);
  w.Single(info.bgVolumeValue);
  w.Single(info.envirVolumeValue);
  w.Single(info.tipVolumeValue);
  w.Single(info.voiceVolume);
  w.Single(info.videoVoiceVolume);
  // The string is written in place as a record of its own, with type and id ahead of the text.
  w.Byte(kObjectString);
  w.Int32(3);
  w.String(info.language);
  w.Int32(info.subModel);
  w.Single(info.roadIntension);
  w.Byte(info.dualPowerOn ? 1 : 0);
  w.Byte(info.roadTurnOn ? 1 : 0);
  w.Byte(info.videoAutoPlayTurnOn ? 1 : 0);
  w.Byte(kMessageEnd);
  return w.out;
}

std::optional<SystemSettingsInfo> SystemSettingsInfo::Deserialize(const std::vector<uint8_t>& bytes) {
  std::map<std::string, Value> m;
  if (!ReadMembers(bytes, m)) return std::nullopt;
  SystemSettingsInfo s;
  // Required members, in the reader's order; a missing or unconvertible one fails the read.
  auto gq = Number(m, "GraphQuality");
  auto ps = Bool(m, "PowerShow");
  auto si = Number(m, "SizeIdx");
  auto vv = Number(m, "volumeValue");
  auto vo = Number(m, "voiceVolume");
  auto vvv = Number(m, "videoVoiceVolume");
  auto lang = Text(m, "language");
  // An empty language passes, because the test is for presence and not for content.
  if (!gq || !ps || !si || !vv || !vo || !vvv || !lang) return std::nullopt;
  s.graphQuality = static_cast<int32_t>(*gq);
  s.powerShow = *ps;
  s.screenSizeIdx = static_cast<int32_t>(*si);
  s.bgVolumeValue = static_cast<float>(*vv);
  s.voiceVolume = static_cast<float>(*vo);
  s.videoVoiceVolume = static_cast<float>(*vvv);
  s.language = *lang;
  // Optional members: a missing one takes the value the reader gives it.
  s.envirVolumeValue = static_cast<float>(Number(m, "envirVolumeValue").value_or(0));
  // Zero is not the value of a fresh start: a file without this member gives a tip volume of 0,
  // whereas Fresh gives 0.6.
  s.tipVolumeValue = static_cast<float>(Number(m, "tipVolumeValue").value_or(0));
  s.subModel = static_cast<int32_t>(Number(m, "submodel").value_or(0));
  s.roadIntension = static_cast<float>(Number(m, "roadIntension").value_or(0));
  s.dualPowerOn = Bool(m, "dualPowerOn").value_or(false);
  s.roadTurnOn = Bool(m, "roadTurnOn").value_or(false);
  s.videoAutoPlayTurnOn = Bool(m, "videoAutoPlay").value_or(false);
  return s;
}

std::string SystemSettingsInfo::FilePath() {
  return (std::filesystem::path(engine::Paths::PersistentDataPath()) / fileName).string();
}

bool SystemSettingsInfo::SaveSystemInfo(const SystemSettingsInfo& info, std::string* error) {
  auto bytes = Serialize(info);
  // Replaced whole or not at all: a full disk or a crash leaves the last saved settings.
  return engine::AtomicFile::Replace(FilePath(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                     error);
}

// Gives no value for a missing, empty or unreadable file, and the caller then has to supply
// defaults, for which Fresh is there.
std::optional<SystemSettingsInfo> SystemSettingsInfo::ParseSystemInfo() {
  std::string path = FilePath();
  if (!std::filesystem::exists(path)) {
    // The stream closes at the end of this block, before the file is opened again for reading.
    std::ofstream create(path, std::ios::binary);  // created empty, as the start-up expects
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto info = Deserialize(bytes);
  // An empty file also fails to deserialize, but it is the normal state after a first start, so
  // only a file with content is worth a warning.
  if (!info && !bytes.empty()) engine::Log::Warning("[Settings] settings.stf is unreadable; using defaults");
  return info;
}

void SystemSettingsInfo::DelFile() {
  std::error_code ec;
  // With an error code the call does not throw; a file that is already gone is no error, and a
  // failed removal goes unreported.
  std::filesystem::remove(FilePath(), ec);
}

}  // namespace quorin
