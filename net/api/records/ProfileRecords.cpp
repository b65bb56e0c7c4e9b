/*
 * Turns profile, history, route and survey replies into records, and builds the body of a survey
 * answer. Each parser reads through FieldReader into a local record and moves it into `out` as its
 * last step, so an early return leaves the caller's record alone. In lists one bad entry rejects
 * the whole reply, and At puts its index into the error text. ReadFlag covers members that may
 * come as a boolean or an integer.
 */
#include "net/api/records/ProfileRecords.h"

#include "foundation/UtilText.h"
#include "net/api/records/FieldReader.h"

namespace quorin::api {

using nlohmann::json;

namespace {

std::string At(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A link object; a missing one (allowed only where `required` is false) is status 0.
std::string ReadLink(const json& data, const char* key, bool required, PlatformLink& out) {
  // A link that is present must carry "status"; only the external members may be left out. A
  // missing optional link resets `out` to its defaults, and a present one replaces `out` only once
  // fully read.
  auto it = data.find(key);
  if (it == data.end() || it->is_null()) {
    if (required) return std::string("profile: ") + key + ": missing";
    out = {};
    return "";
  }
  FieldReader r(*it, std::string("profile.") + key);
  PlatformLink link;
  link.status = r.Int("status");
  link.externalId = r.OptId("external_id");
  link.externalName = r.OptText("external_name");
  link.externalAddr = r.OptText("external_addr");
  if (!r.ok()) return r.error();
  out = std::move(link);
  return "";
}

// A flag the servers send as a boolean or as 0 / 1.
bool ReadFlag(const json& v, bool& out) {
  // Any integer other than 0 counts as true, so 2 does too. Null or text returns false and leaves
  // `out` alone.
  if (v.is_boolean()) {
    out = v.get<bool>();
    return true;
  }
  int64_t n = 0;
  if (!ReadInteger(v, n)) return false;
  out = n != 0;
  return true;
}

}  // namespace

std::string ParseUserProfile(const json& data, UserProfile& out) {
  FieldReader r(data, "profile");
  UserProfile p;
  p.uid = r.Int("uid");
  p.time = r.Number("time");
  p.elevation = r.OptNumber("elevation");
  p.strokes = r.OptInt("strokes");
  p.cal = r.Number("cal");
  p.distance = r.Number("distance");
  p.userName = r.OptText("user_name");
  p.autoUpload = r.Bool("auto_upload");
  // Checked ahead of the links, so a bad plain member is the error reported even when a link is
  // broken as well.
  if (!r.ok()) return r.error();
  int64_t reg = 0;
  // An unreadable registration time is passed over: text or null here leaves regTime at 0 and the
  // profile still parses.
  if (auto it = data.find("reg_time"); it != data.end() && ReadInteger(*it, reg)) p.regTime = reg;
  if (auto err = ReadLink(data, "strava", true, p.strava); !err.empty()) return err;
  if (auto err = ReadLink(data, "merach", false, p.merach); !err.empty()) return err;
  if (auto err = ReadLink(data, "decathlon", false, p.decathlon); !err.empty()) return err;
  out = std::move(p);
  return "";
}

std::string ParseUploadInfoPage(const json& data, UploadInfoPage& out) {
  FieldReader r(data, "history");
  UploadInfoPage page;
  page.pageNum = r.Int("page_num");
  const json& records = r.OptArray("records");
  if (!r.ok()) return r.error();
  // A missing "records" arrives as null json, which makes an empty page and no error.
  for (size_t i = 0; records.is_array() && i < records.size(); ++i) {
    FieldReader e(records[i], At("history.records", i));
    UploadInfo u;
    u.key = e.Text("key");
    u.name = e.OptText("name");
    u.distance = e.OptNumber("distance");
    u.elevation = e.OptNumber("elevation");
    u.calorie = e.OptNumber("calorie");
    u.time = e.OptNumber("time");
    // Read as an id, so a number such as 1700 is kept as the text "1700".
    u.startTime = e.OptId("startTime");
    u.TSS = e.OptNumber("TSS");
    u.totalScore = e.OptNumber("total_score");
    u.cadenceHits = e.OptInt("cadence_hits");
    u.useElectric = e.OptNumber("useElectric");
    u.unusedElectirc = e.OptNumber("unusedElectirc");
    u.IF = e.OptNumber("IF");
    u.uploadStatus = e.OptInt("uploadStatus");
    u.type = e.OptInt("type");
    if (!e.ok()) return e.error();
    u.raw = records[i];
    page.records.push_back(std::move(u));
  }
  out = std::move(page);
  return "";
}

std::string ParseFreeRideItemList(const json& data, std::vector<FreeRideItem>& out) {
  if (!data.is_array()) return "free-ride routes: not an array";
  std::vector<FreeRideItem> items;
  for (size_t i = 0; i < data.size(); ++i) {
    FieldReader r(data[i], At("free-ride routes", i));
    FreeRideItem item;
    item.lid = r.Id("lid");
    item.name = r.OptText("name");
    item.sid = r.OptInt("sid");
    item.type = r.OptInt("type");
    item.distance = r.OptNumber("distance");
    item.elevation = r.OptNumber("elevation");
    item.difficulty = r.OptInt("difficulty");
    if (!r.ok()) return r.error();
    // The steering pair counts only when both members are present and not null; with one alone the
    // item keeps hasSteeringFeel false and neither is read. Has also guarantees the key for the
    // const operator[] below, which must not be used on a missing one.
    if (r.Has("isSteeringFeel") && r.Has("steeringFeel")) {
      if (!ReadFlag(data[i]["isSteeringFeel"], item.isSteeringFeel))
        return At("free-ride routes", i) + ": isSteeringFeel: not a flag";
      item.steeringFeel = r.Number("steeringFeel");
      if (!r.ok()) return r.error();
      item.hasSteeringFeel = true;
    }
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return "";
}

std::string ParseFitRoutePage(const json& data, FitRoutePage& out) {
  FieldReader r(data, "activity-file routes");
  FitRoutePage page;
  page.pageSize = r.OptInt("page_size");
  page.p = r.OptInt("p");
  page.pageCount = r.OptInt("page_count");
  const json& list = r.Array("list");
  const json& common = r.OptObject("common_config");
  if (!r.ok()) return r.error();
  for (size_t i = 0; i < list.size(); ++i) {
    FieldReader e(list[i], At("activity-file routes.list", i));
    FitRouteItem item;
    item.id = e.Id("id");
    item.type = e.OptInt("type");
    item.time = e.OptNumber("time");
    item.cal = e.OptNumber("cal");
    item.fileKey = e.OptText("fileKey");
    item.totalDistance = e.OptNumber("totalDistance");
    item.elevation = e.OptNumber("elevation");
    item.startRidingTime = e.OptId("startRidingTime");
    item.fileUrl = e.OptText("file_url");
    item.hashFile = e.OptText("hash_file");
    item.name = e.OptText("name");
    item.from = e.OptId("from");
    if (!e.ok()) return e.error();
    page.list.push_back(std::move(item));
  }
  // Without "common_config" the page keeps mapId 0, sid 0 and no lines.
  if (!common.is_null()) {
    FieldReader c(common, "activity-file routes.common_config");
    page.commonConfig.mapId = c.OptInt("map_id");
    page.commonConfig.sid = c.OptInt("sid");
    const json& lines = c.OptArray("lines");
    if (!c.ok()) return c.error();
    for (size_t i = 0; lines.is_array() && i < lines.size(); ++i) {
      FieldReader l(lines[i], At("activity-file routes.common_config.lines", i));
      FitRouteCommon::Line line;
      line.id = l.Int("id");
      if (!l.ok()) return l.error();
      if (l.Has("dir") && !ReadFlag(lines[i]["dir"], line.dir))
        return At("activity-file routes.common_config.lines", i) + ": dir: not a flag";
      page.commonConfig.lines.push_back(line);
    }
  }
  out = std::move(page);
  return "";
}

std::string ParseSurveyInfo(const json& data, SurveyInfo& out) {
  FieldReader r(data, "survey");
  const json& info = r.Array("info");
  if (!r.ok()) return r.error();
  SurveyInfo s;
  for (size_t i = 0; i < info.size(); ++i) {
    if (!info[i].is_string()) return At("survey.info", i) + ": not a text";
    s.serverSurveyContent.push_back(Util::Unicode2String(info[i].get<std::string>()));
  }
  auto it = data.find("isShow");
  bool show = false;
  if (it != data.end() && !it->is_null() && !ReadFlag(*it, show)) return "survey: isShow: not a flag";
  int64_t n = 0;
  // Stricter than ReadFlag, which has only ruled out other kinds by now: a boolean counts as it
  // is, but of the integers just 1 shows the survey. With 2, ReadFlag succeeds and `show` is true,
  // yet n == 1 fails and showCSR is false. Missing or null also gives false.
  s.showCSR = it != data.end() && (it->is_boolean() ? show : ReadInteger(*it, n) && n == 1);
  out = std::move(s);
  return "";
}

// ordered_json keeps the members in the order written here, where plain json would sort them by
// name. deviceJson goes out as a text member, not as nested JSON, and pleaseType is sent under
// "pleasedType". uid, finish and filePath stay out of the body.
nlohmann::ordered_json SurveyAnswerBody(const ResearchDetail& info) {
  return nlohmann::ordered_json{{"ridingType", info.ridingType},       {"ridingMode", info.ridingMode},
              {"deviceArr", info.deviceJson},        {"pleasedType", info.pleaseType},
              {"surveyContent", info.surveyContent}, {"userContent", info.userContent},
              {"recordId", info.recordId}};
}

}  // namespace quorin::api
