/*
 * Turns the server's JSON replies and the offline queue's files into the lists and details that
 * the history pages read, and keeps small flags in the key-value store. Most parsers return an
 * empty string on success or the reason for a failure. The riding and rowing lists share one pair
 * of paging counters, which restart when a page is parsed with `add` false. Queued rides take two
 * steps: ReadQueueFiles loads the JSON values, then ParseUnUploadInfoList turns them into rows.
 * The profile is not held here but in ProfileApi's static data.
 */
#include "results/history/ActivityRecordManager.h"

#include "engine/text/Texts.h"
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "net/api/ProfileApi.h"
#include "net/api/records/FieldReader.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RecordRetransmissionMan.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace fs = std::filesystem;
using api::FieldReader;
using nlohmann::json;

ActivityRecordManager::Hooks ActivityRecordManager::hooks;

namespace {

// The suffix that makes the Merach keys per user. Without a root it is "0", so values written
// before the root exists land under other keys than the signed-in user's.
std::string UserIdText() {
  auto* gc = GameController::manager;
  return gc ? std::to_string(gc->userInfo.id) : "0";
}

float F(double v) { return static_cast<float>(v); }
int I(int64_t v) { return static_cast<int>(v); }

// An optional number that is 0 when missing or of another kind.
double LooseNumber(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}
// Only integer kinds count: 3 is read as 3, while 3.0 or "3" gives 0 without an error.
int64_t LooseInt(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && (it->is_number_integer() || it->is_number_unsigned()) ? it->get<int64_t>()
                                                                                : 0;
}

}  // namespace

// The fallback is a separate object with its own lists and counters. A pointer taken while the
// root had no manager keeps pointing at it after the root gets one, so call this anew rather than
// store the result.
ActivityRecordManager* ActivityRecordManager::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<ActivityRecordManager>()) return m;
  static ActivityRecordManager fallback;
  return &fallback;
}

void ActivityRecordManager::InstallSlot() {
  ManagerSlots::Install(kSlot, "activityRecordManager",
                        [] { return std::make_unique<ActivityRecordManager>(); });
}

// A const method can hand out a mutable reference because the profile is static data, not a
// member; a change made through it is seen by every manager object.
std::optional<UserProfile>& ActivityRecordManager::selfUserProfile() const {
  return ProfileApi::profileData.selfUserProfile;
}

// Lets pageIndex run to one past the last page and no further. With one page, 1 >= 1 moves it to
// 2; a further call finds 1 >= 2 false and leaves it there.
void ActivityRecordManager::AfterPage() {
  if (maxPageNum >= pageIndex) ++pageIndex;
}

// With `add` false the old rows are dropped before the reply is looked at, so a first page that
// cannot be read leaves an empty list and pageIndex 1.
std::string ActivityRecordManager::ParseUploadInfoList(const json& data, bool add) {
  if (!add) {
    uploadItemList.clear();
    pageIndex = 1;
  }
  FieldReader r(data, "history");
  int64_t pages = r.Int("page_num");
  const json& records = r.Array("records");
  // The reader gathers failures while members are read and is asked once afterwards; `pages` and
  // `records` must not be used before this check.
  if (!r.ok()) return r.error();
  // Taken over before the rows are read, so a bad row leaves the new page count in place although
  // pageIndex does not advance.
  maxPageNum = I(pages);
  for (size_t i = 0; i < records.size(); ++i) {
    FieldReader e(records[i], "history.records[" + std::to_string(i) + "]");
    UploadItemInfo u;
    u.key = e.Text("key");
    u.name = e.Text("name");
    u.distance = F(e.Number("distance"));
    u.elevation = F(e.Number("elevation"));
    u.calorie = F(e.Number("calorie"));
    u.time = F(e.Number("time"));
    // Stays 64 bits wide: a time in milliseconds such as 1719824700000 is far beyond the
    // 2147483647 that a 32-bit int can hold.
    u.startTime = e.Int("startTime");
    if (!e.ok()) return e.error();
    // Read past the reader on purpose of its result: a missing or non-numeric TSS becomes 0 and
    // the row is kept, whereas a missing IF below fails the page.
    u.TSS = LooseNumber(records[i], "TSS");
    u.total_score = I(e.OptInt("total_score"));
    u.cadence_hits = I(e.OptInt("cadence_hits"));
    u.useElectric = F(e.OptNumber("useElectric"));
    u.unusedElectirc = F(e.OptNumber("unusedElectirc"));
    u.IF = F(e.Number("IF"));
    u.uploadStatus = I(e.Int("uploadStatus"));
    u.type = I(e.Int("type"));
    // Checked again because the reads since the last check can fail too; a row enters the list
    // only after both.
    if (!e.ok()) return e.error();
    uploadItemList.push_back(std::move(u));
  }
  AfterPage();
  return "";
}

// Uses the same pageIndex and maxPageNum as the riding list, so only one of the two lists can be
// paged at a time. Changing from one to the other has to start with `add` false, or the counters
// still describe the other list.
std::string ActivityRecordManager::ParseUploadInfoListRower(const json& data, bool add) {
  if (!add) {
    uploadItemListRower.clear();
    pageIndex = 1;
  }
  FieldReader r(data, "rowing history");
  int64_t pages = r.Int("page_num");
  const json& records = r.Array("records");
  if (!r.ok()) return r.error();
  maxPageNum = I(pages);
  for (size_t i = 0; i < records.size(); ++i) {
    const json& o = records[i];
    FieldReader e(o, "rowing history.records[" + std::to_string(i) + "]");
    UploadItemInfoRower u;
    u.key = e.Text("key");
    u.name = e.Text("name");
    u.distance = F(e.Number("distance"));
    u.totalStroke = I(e.Int("totalStroke"));
    u.calorie = F(e.Number("calorie"));
    u.avgStroke = F(e.Number("avgStroke"));
    u.time = F(e.Number("time"));
    u.startTime = e.Int("startTime");
    u.type = I(e.Int("type"));
    u.avgPower = F(e.Number("avgPower"));
    u.maxPower = F(e.Number("maxPower"));
    u.maxSpeed = F(e.OptNumber("maxSpeed"));
    // A flag here, whereas the riding history reads the member of the same name as an integer.
    u.uploadStatus = e.Bool("uploadStatus");
    if (!e.ok()) return e.error();
    // Scores are optional and cannot fail the row: a missing or non-array value leaves the list
    // empty, and the first entry that is not an integer ends it.
    if (auto it = o.find("scores"); it != o.end() && it->is_array())
      for (const auto& s : *it) {
        if (!s.is_number_integer()) break;
        u.scores.push_back(s.get<int>());
      }
    u.eid = I(e.OptInt("eid"));
    // An absent evaluation leaves the optional empty, but one that is present must carry a
    // readable is_show, or the whole page fails.
    if (e.Has("evaluation")) {
      FieldReader ev(e.Object("evaluation"), "evaluation");
      u.evaluation = I(ev.Int("is_show"));
      if (!ev.ok()) return ev.error();
    }
    if (!e.ok()) return e.error();
    uploadItemListRower.push_back(std::move(u));
  }
  AfterPage();
  return "";
}

// Fills a local record and stores it as the last step. The map entry is named by the caller's
// `key`; the reply's own key goes to d.Key only, and the two are not compared.
std::string ActivityRecordManager::AddRecordDetail(const std::string& key, const json& data) {
  FieldReader r(data, "record detail");
  RecordDetailInfo d;
  d.Key = r.Text("key");
  d.Name = r.Text("name");
  d.Distance = F(r.Number("distance"));
  d.Elevation = F(r.Number("elevation"));
  d.Calorie = F(r.Number("calorie"));
  d.Type = I(r.Int("type"));
  d.Time = F(r.Number("time"));
  d.StartTime = r.Int("startTime");
  d.Tss = F(r.Number("TSS"));
  d.If = F(r.Number("IF"));
  d.Np = F(r.Number("NP"));
  d.Ap = F(r.Number("AP"));
  d.WKG = F(r.Number("WKG"));
  if (!r.ok()) return r.error();
  // The members read loosely from here on become 0 when they are missing or of another kind, so
  // they cannot fail the record.
  d.avgPower5sec = F(LooseNumber(data, "avgPower5sec"));
  d.avgPower1min = F(LooseNumber(data, "avgPower1min"));
  d.avgPower5min = F(LooseNumber(data, "avgPower5min"));
  d.avgPower20min = F(LooseNumber(data, "avgPower20min"));
  d.useElectric = F(LooseNumber(data, "useElectric"));
  d.unusedElectirc = F(LooseNumber(data, "unusedElectirc"));
  d.isCountry = I(LooseInt(data, "is_country"));
  d.useElectric4Rec = F(LooseNumber(data, "useElectric4Rec"));
  d.unusedElectirc4Rec = F(LooseNumber(data, "unusedElectirc4Rec"));
  d.UploadStatus = I(r.Int("uploadStatus"));
  d.CompletionDegree = I(r.Int("completion_degree"));
  d.TotalScore = I(r.Int("total_score"));
  d.CadenceHits = I(r.Int("cadence_hits"));
  d.Rank = I(r.Int("rank"));
  d.Score = F(r.Number("score"));
  d.BestScore = I(r.Int("best_score"));
  d.BestRank = I(r.Int("best_rank"));
  d.ExplorePercent = F(r.Number("explore_percent"));
  d.EventCount = I(r.Int("event_count"));
  const json& scores = r.Array("scores");
  const json& events = r.Array("events");
  const json& routes = r.Array("riding_routes");
  if (!r.ok()) return r.error();
  for (size_t i = 0; i < scores.size(); ++i) {
    // Stricter than the rowing list: one entry that is not an integer rejects the whole detail
    // instead of ending the scores.
    if (!scores[i].is_number_integer())
      return "record detail: scores[" + std::to_string(i) + "]: not an integer";
    d.Scores.push_back(scores[i].get<int>());
  }
  for (size_t i = 0; i < events.size(); ++i) {
    FieldReader e(events[i], "record detail.events[" + std::to_string(i) + "]");
    RecordLegInfo leg;
    leg.eid = I(e.Int("eid"));
    leg.name = e.Text("name");
    leg.rank = I(e.Int("rank"));
    leg.score = I(e.Int("score"));
    leg.reach_status = I(e.Int("reach_status"));
    if (!e.ok()) return e.error();
    d.Events.push_back(std::move(leg));
  }
  for (size_t i = 0; i < routes.size(); ++i) {
    FieldReader e(routes[i], "record detail.riding_routes[" + std::to_string(i) + "]");
    RoadStatusEx road;
    road.id = I(e.Int("lid"));
    road.dir = e.Bool("dir");
    road.minDistance = F(e.Number("minDistance"));
    road.maxDistance = F(e.Number("maxDistance"));
    if (!e.ok()) return e.error();
    d.RidingRoutes.push_back(road);
  }
  // A null extra_pk counts as absent; any other value that is not an object fails the record.
  if (auto it = data.find("extra_pk"); it != data.end() && !it->is_null()) {
    if (!it->is_object()) return "record detail: extra_pk: not an object";
    ExtraPk pk;
    pk.result = I(LooseInt(*it, "result"));
    // A missing list, or a rider missing a member, ends the list; the rest stays as read.
    if (auto info = it->find("info"); info != it->end() && info->is_array())
      for (size_t i = 0; i < info->size(); ++i) {
        FieldReader e((*info)[i], "extra_pk.info");
        MusicMatchResultRow row;
        // The rank is the rider's place in the reply's list, counted from 1, so the order of
        // `info` matters and must be kept.
        row.rank = I(i) + 1;
        row.uid = I(e.Int("uid"));
        row.userName = e.Text("username");
        row.sex = I(e.Int("sex"));
        row.group = I(e.Int("group"));
        row.avatar = e.Text("avatar");
        row.score = I(e.Int("score"));
        row.combo = I(e.Int("combo"));
        row.cal = I(e.Int("cal"));
        if (!e.ok()) break;
        pk.info.push_back(std::move(row));
      }
    d.extraPk = std::move(pk);
  }
  if (auto it = data.find("evaluation"); it != data.end() && !it->is_null()) {
    FieldReader ev(*it, "record detail.evaluation");
    d.evaluation = I(ev.Int("is_show"));
    if (!ev.ok()) return ev.error();
  }
  // Assigning over an existing entry keeps its map node, so a reference to that detail stays valid
  // and shows the new contents after a second fetch.
  recordDetails[key] = std::move(d);
  return "";
}

std::string ActivityRecordManager::ParseUserProfile(const json& data) {
  // The session's reader fills a new profile and stores it only once it was read whole, so a
  // reply that breaks off keeps the previous profile (and its outside-platform links).
  return ProfileApi::ParseUserProfile(data);
}

// An empty result means that the mode needs a name the summary lacks, which happens for mode 13
// only; the caller then rejects the queue. A name that is present but empty counts as a name.
std::optional<std::string> ActivityRecordManager::QueuedName(int matchType, const json& summary) {
  auto name = [&]() -> std::optional<std::string> {
    auto it = summary.find("name");
    if (it == summary.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  switch (matchType) {
    case 0:
    case 2:
    case 8:
      return Tr("FREE RIDE");
    case 3:
      return name().value_or("");
    case 4:
      return name().value_or(Tr("The Race"));
    case 6:
      return Tr("Record");
    case 11:
      return Tr("Friend Ride-竞速");
    case 12:
      return Tr("freeRower");
    case 13: {
      auto n = name();
      if (!n) return std::nullopt;
      return Tr("WORKOUTS:{0}", *n);
    }
    case 14:
      return Tr("自由骑行");
    case 15:
      return Tr("比赛");
    case 16:
      return Tr("约骑训练");
    case 17:
      return name().value_or(Tr("我的路线"));
    case 1:
    case 5:
    case 7:
    case 9:
    case 10: {
      // Same pattern as mode 13, but a missing name falls back to the plain title instead of
      // failing.
      auto n = name();
      return n ? Tr("WORKOUTS:{0}", *n) : Tr("WORKOUTS");
    }
    default:
      return Tr("Record");
  }
}

// Works on a local list that replaces unUploadItemList at the end. One unreadable file therefore
// rejects the whole rebuild, even if the files before it were fine.
std::string ActivityRecordManager::ParseUnUploadInfoList(const std::vector<json>& files) {
  std::vector<UploadItemInfo> list;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string where = "queue file " + std::to_string(i);
    FieldReader f(files[i], where);
    int64_t type = f.Int("matchType");
    std::string maniText = f.Text("mani");
    if (!f.ok()) return f.error();
    // The summary is JSON text inside a JSON string, hence the second parse. Exceptions are
    // switched off, so broken text gives a discarded value, which the is_object test below turns
    // away together with arrays and numbers.
    json mani = json::parse(maniText, nullptr, false);
    if (!mani.is_object()) return where + ": summary unreadable";
    UploadItemInfo u;
    u.type = kQueuedType;
    u.clientType = I(type);
    auto name = QueuedName(I(type), mani);
    if (!name) return where + ": the workout has no name";
    u.name = *name;
    FieldReader m(mani, where + " summary");
    u.distance = F(m.Number("totalDistance"));
    u.elevation = F(m.Number("elevation"));
    u.calorie = F(m.Number("cal"));
    u.time = F(m.Number("time"));
    u.startTime = m.Int("startRidingTime");
    // Required here, unlike in the riding history, where a missing TSS is listed as 0.
    u.TSS = m.Number("TSS");
    u.IF = F(m.Number("IF"));
    if (!m.ok()) return m.error();
    list.push_back(std::move(u));
  }
  unUploadItemList = std::move(list);
  return "";
}

// `out` is assigned only after the last file was read, so on failure the caller keeps what it
// held.
std::string ActivityRecordManager::ReadQueueFiles(std::vector<json>& out) const {
  std::vector<json> files;
  for (const std::string& path : RecordRetransmissionMan::Entries()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::error_code ec;
      if (!fs::exists(path, ec)) continue;  // sent and removed by the resend worker meanwhile
      return "queue file " + fs::path(path).filename().string() + ": cannot be read";
    }
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    // Only the syntax is judged here; whether the value has the members of a queue file is checked
    // in ParseUnUploadInfoList.
    if (j.is_discarded()) return "queue file " + fs::path(path).filename().string() + ": not JSON";
    files.push_back(std::move(j));
  }
  out = std::move(files);
  return "";
}

// Updates the first loaded riding row with this key. An unknown key changes nothing, and neither
// the rowing rows nor the stored details are touched.
void ActivityRecordManager::FreshUploadItemState(const std::string& key, int state) {
  for (auto& u : uploadItemList)
    if (u.key == key) {
      u.uploadStatus = state;
      return;
    }
}

// A folder that cannot be opened counts as empty: the error code form of the iterator does not
// throw and the loop is not entered. Subfolders are left out of the count.
int ActivityRecordManager::QueueFileCount() {
  std::string dir = RecordRetransmissionMan::GetDirFullName();
  if (dir.empty()) return 0;
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) ++n;
  return n;
}

// Compares counts, not names. With 2 stored, 3 files or 1 file give true and 2 files give false,
// even if they are other files than before.
bool ActivityRecordManager::HaveNewUnUploadFile() const {
  int n = QueueFileCount();
  return n != 0 && n != engine::KeyValueStore::Get().GetInt("ReUploadNum", 0);
}

void ActivityRecordManager::SaveFileNum() const {
  auto& kv = engine::KeyValueStore::Get();
  kv.SetInt("ReUploadNum", QueueFileCount());
  kv.Save();
}

// Does nothing when the hook is unset or the account is already bound. Otherwise a later key
// overwrites an earlier one, so the store holds the latest.
void ActivityRecordManager::SaveMerachFirstRecord(const std::string& key) {
  bool merach = hooks.merachDeviceConnected && hooks.merachDeviceConnected();
  if (!merach || IsBindMerachAccount()) return;
  auto& kv = engine::KeyValueStore::Get();
  kv.SetString("merachDeviceRecord" + UserIdText(), key);
  kv.Save();
}

// False as well while no profile has been read, so until then SaveMerachFirstRecord treats the
// account as not bound.
bool ActivityRecordManager::IsBindMerachAccount() const {
  const auto& p = selfUserProfile();
  return p && p->merach.status == 1;
}

bool ActivityRecordManager::HasMerachFirstRecord() const { return !GetMerachFirstRecord().empty(); }

std::string ActivityRecordManager::GetMerachFirstRecord() const {
  return engine::KeyValueStore::Get().GetString("merachDeviceRecord" + UserIdText(), "");
}

// A missing value reads as 0, so the alert is on for each user until 1 is stored.
bool ActivityRecordManager::ShowMerachAccountAlert() const {
  return engine::KeyValueStore::Get().GetInt("merachAccountState" + UserIdText(), 0) == 0;
}

void ActivityRecordManager::SetMerachAlertNotShow() const {
  auto& kv = engine::KeyValueStore::Get();
  kv.SetInt("merachAccountState" + UserIdText(), 1);
  kv.Save();
}

// Also switches the account alert off, not just the record key. The key is emptied rather than
// removed, which GetMerachFirstRecord reports the same way as a missing one.
void ActivityRecordManager::clearMerachFirstRecord() const {
  auto& kv = engine::KeyValueStore::Get();
  if (HasMerachFirstRecord()) kv.SetString("merachDeviceRecord" + UserIdText(), "");
  if (ShowMerachAccountAlert()) kv.SetInt("merachAccountState" + UserIdText(), 1);
  kv.Save();
}

bool ActivityRecordManager::IsOfMode(int code, MatchType m) {
  int plain = Util::GetGameType(false, m), spinning = Util::GetGameType(true, m);
  // A plain code of 0 stands for no match at all; without that test a record of code 0 would
  // belong to each mode whose plain code is 0.
  return plain != 0 && (code == plain || code == spinning);
}

// The division drops the milliseconds, and tm_mon counts from 0, so March (2) is printed as 03.
// The text has no year: the same minute of two years looks alike.
std::string ActivityRecordManager::StartTime(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min);
  return buf;
}

std::string ActivityRecordManager::RecordFilePath(const std::string& key) {
  if (key.empty() || key == "." || key == ".." || key.find("..") != std::string::npos) return "";
  // Unsigned on purpose of the comparison: as signed chars, UTF-8 bytes from 0x80 up would be
  // negative, fall below 0x20 and get the key refused.
  for (unsigned char c : key)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return "";
  return QuorinSTManager::GetFileFullName(key + ".fit");
}

}  // namespace quorin
