/*
 * Turns parts of the boot reply, given as JSON or as comma-separated text, into plain records and
 * reports trouble as a text, with "" meaning success. The record reader works on a copy and
 * commits at the end, while the three list readers add to the caller's container entry by entry,
 * so entries read before an error stay there. None of the list readers clears its container first.
 * Numbers that arrive as text go through small helpers that accept a value only when the whole
 * text was consumed.
 */
#include "net/api/records/BootConfig.h"

#include <charconv>
#include <cstdlib>

#include "net/api/records/FieldReader.h"

namespace quorin::api {

// Works on a copy of out, so an error at any point leaves the caller's values alone. Because the
// copy starts from out, a missing serQrcode or comQrcode object keeps the pictures already held
// there. Only the record members are copied back; lists and maps such as mapInfo are never
// written.
std::string ParseBootConfigRecord(const nlohmann::json& data, BootConfig& out) {
  FieldReader r(data, "boot configuration");
  BootConfig next = out;
  const auto& ser = r.OptObject("serQrcode");
  if (ser.is_object()) {
    FieldReader s(ser, "serQrcode");
    next.serQrcode.serBikeImg = s.OptText("serBikeImg");
    next.serQrcode.serSpinImg = s.OptText("serSpinImg");
    if (!s.ok()) return s.error();
  }
  next.serBikeImg = r.OptText("serBikeImg");
  next.serSpinImg = r.OptText("serSpinImg");
  const auto& com = r.OptObject("comQrcode");
  if (com.is_object()) {
    FieldReader c(com, "comQrcode");
    next.comQrcode.comBikeImg = c.OptText("comBikeImg");
    next.comQrcode.comSpinImg = c.OptText("comSpinImg");
    next.comQrcode.comBoatImg = c.OptText("comBoatImg");
    if (!c.ok()) return c.error();
  }
  next.name = r.OptText("name");
  next.img = r.OptText("img");
  next.shopStatsUrl = r.OptText("shopStatsUrl");
  if (!r.ok()) return r.error();
  out.serQrcode = next.serQrcode;
  out.serBikeImg = next.serBikeImg;
  out.serSpinImg = next.serSpinImg;
  out.comQrcode = next.comQrcode;
  out.name = next.name;
  out.img = next.img;
  out.shopStatsUrl = next.shopStatsUrl;
  return "";
}

namespace {

// Succeeds only if strtof stops exactly at the end of the text: "0.5" passes, "0.5x" stops one
// character early and fails. The empty text is refused first, since there begin and end would
// coincide and look like success.
bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  out = std::strtof(begin, &end);
  return end == begin + text.size();
}

// from_chars takes no leading blank or plus sign and reports overflow through ec, so "+3" and a
// value beyond int both fail. The pointer test refuses leftovers such as "3a".
bool ParseInt(const std::string& text, int& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

// Dropping a trailing '\r' lets lines that end in "\r\n" parse like those ending in "\n". Tabs are
// not removed.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace

std::string ParseTrainerModels(const std::string& text, std::vector<TrainerModel>& out) {
  size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    // For a last line without a line feed, end is the text size, so start moves past it and the
    // loop ends.
    start = end + 1;
    // Counted before the empty-line test, so the number in an error text matches the line's
    // position in the input.
    ++lineNo;
    if (line.empty()) continue;
    std::vector<std::string> f;
    size_t p = 0;
    // Splits at each comma and keeps empty fields: "a,,b" gives three fields and a trailing comma
    // adds an empty one, so exactly nine commas make a valid line. There is no quoting, so a name
    // can't contain a comma.
    while (true) {
      size_t c = line.find(',', p);
      f.push_back(Trim(line.substr(p, c == std::string::npos ? std::string::npos : c - p)));
      if (c == std::string::npos) break;
      p = c + 1;
    }
    std::string where = "traditionalStation line " + std::to_string(lineNo) + ": ";
    if (f.size() != 10) return where + "expected 10 fields, got " + std::to_string(f.size());
    TrainerModel m;
    m.id = f[0];
    m.manufacturerEnName = f[1];
    m.manufacturerZhName = f[2];
    m.deviceEnName = f[3];
    m.deviceZhName = f[4];
    if (!ParseInt(f[5], m.userSettingLevel)) return where + "userSettingLevel is not an integer";
    if (!ParseFloat(f[6], m.numA) || !ParseFloat(f[7], m.numB) || !ParseFloat(f[8], m.numC) ||
        !ParseFloat(f[9], m.numD))
      return where + "a coefficient is not a number";
    out.push_back(std::move(m));
  }
  return "";
}

namespace {
// A number sent as text; null or "" gives the fallback.
bool NumberText(const nlohmann::json& v, double fallback, double& out) {
  if (v.is_null()) {
    out = fallback;
    return true;
  }
  if (v.is_number()) {
    out = v.get<double>();
    return true;
  }
  if (!v.is_string()) return false;
  std::string s = Trim(v.get<std::string>());
  if (s.empty()) {
    out = fallback;
    return true;
  }
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}
}  // namespace

std::string ParseMapInfo(const nlohmann::json& list, std::map<int64_t, AddressableMapInfo>& out) {
  if (!list.is_array()) return "map_info: not an array";
  for (size_t i = 0; i < list.size(); ++i) {
    FieldReader r(list[i], "map_info[" + std::to_string(i) + "]");
    AddressableMapInfo m;
    m.map_id = r.Int("map_id");
    m.map_name = r.OptText("map_name");
    m.label = r.OptText("label");
    m.map_size = r.OptInt("map_size");
    m.isReverseX = r.OptBool("isReverseX");
    m.isReverseZ = r.OptBool("isReverseZ");
    if (!r.ok()) return r.error();
    struct {
      const char* key;
      double fallback;
      double* target;
    } numbers[] = {{"offsetX", 0, &m.offsetX},
                   {"offsetZ", 0, &m.offsetZ},
                   {"scaleFactorX", 1, &m.scaleFactorX},
                   {"scaleFactorZ", 1, &m.scaleFactorZ},
                   {"correspondingLongitude", 0, &m.correspondingLongitude},
                   {"correspondingLatitude", 0, &m.correspondingLatitude}};
    for (auto& n : numbers) {
      auto it = list[i].find(n.key);
      // Both outcomes become a temporary that the reference keeps alive for this pass. A missing
      // key turns into null and so takes the same fallback path as an explicit null.
      const nlohmann::json& v = it == list[i].end() ? nlohmann::json() : *it;
      if (!NumberText(v, n.fallback, *n.target))
        return "map_info[" + std::to_string(i) + "]: " + n.key + ": not a number";
    }
    // A repeated map_id replaces the earlier entry whole, which also puts progress and
    // downloadState back to their defaults.
    out[m.map_id] = m;
  }
  return "";
}

std::string ParseLocalEquip(const std::string& type, const nlohmann::json& list, std::vector<LocalEquip>& out) {
  if (!list.is_array()) return "equipment." + type + ": not an array";
  for (size_t i = 0; i < list.size(); ++i) {
    FieldReader r(list[i], "equipment." + type + "[" + std::to_string(i) + "]");
    LocalEquip e;
    e.type = type;
    e.idx = r.Int("idx");
    e.eid = r.Id("eid");
    e.rid = r.Id("rid");
    e.sex = r.Int("sex");
    if (!r.ok()) return r.error();
    // An entry without a readable attribute block gets all zero.
    auto it = list[i].find("attribute");
    if (it != list[i].end() && it->is_object()) {
      // This block has a reader of its own, so a failure here doesn't reject the entry, and the
      // three values are taken over together or not at all.
      FieldReader a(*it, "attribute");
      float w = static_cast<float>(a.OptNumber("weight"));
      float p = static_cast<float>(a.OptNumber("posture"));
      float d = static_cast<float>(a.OptNumber("aerodynamic"));
      if (a.ok()) {
        e.weight = w;
        e.posture = p;
        e.aerodynamic = d;
      }
    }
    out.push_back(std::move(e));
  }
  return "";
}

}  // namespace quorin::api
