/*
 * Turns the server's camp replies into the records the camp pages read, and requests the detail of
 * one camp. Reader checks JSON keys strictly and keeps its first error, while Guarded wraps keys
 * whose absence is tolerated. Both parsers fill local copies and touch the store only after the
 * whole reply was accepted; they return an empty text on success and the reason otherwise.
 * GetDetailData shows a busy overlay, lets ParseDetail fill the store before the success callback
 * runs, and turns known refusal codes into a dialog.
 */
#include "events/camps/TrainingCampManager.h"

#include <limits>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/DateUtils.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/api/ApiCall.h"
#include "net/http/RequestUrl.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Reads keys of one JSON object with strict types; the first failure names the key.
struct Reader {
  // Held by reference, so the JSON document must outlive the reader and the nested readers made
  // from its parts.
  const json& j;
  // Prefix of the messages. A second week whose first course lacks "wid" reports: week 1 course 0:
  // "wid" missing.
  std::string where;
  std::string error;

  // Once an error is set, later reads return null, so reads can be chained with && and the first
  // cause survives. The contains check has to precede j[k], because indexing a const nlohmann
  // object with an absent key is undefined.
  const json* Key(const char* k) {
    if (!error.empty()) return nullptr;
    if (!j.is_object() || !j.contains(k)) {
      error = where + ": \"" + k + "\" missing";
      return nullptr;
    }
    return &j[k];
  }
  // Returns false so that a getter can record the error and leave in one statement.
  bool Fail(const char* k, const char* type) {
    error = where + ": \"" + k + "\" is not " + type;
    return false;
  }
  // Like the other getters, this writes v only on success, so a failed read leaves the field's
  // default standing. Guarded depends on that.
  bool Text(const char* k, std::string& v) {
    const json* x = Key(k);
    if (!x) return false;
    if (!x->is_string()) return Fail(k, "a text");
    v = x->get<std::string>();
    return true;
  }
  bool Int64(const char* k, int64_t& v) {
    const json* x = Key(k);
    if (!x) return false;
    if (!x->is_number_integer()) return Fail(k, "a whole number");
    // nlohmann keeps large positive numbers as unsigned. One above 9223372036854775807 would turn
    // negative in the conversion below, so it is refused first.
    if (x->is_number_unsigned() && x->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return Fail(k, "a 64-bit number");
    v = x->get<int64_t>();
    return true;
  }
  bool Int32(const char* k, int32_t& v) {
    int64_t w = 0;
    if (!Int64(k, w)) return false;
    // The range is tested on the wide value, before the cast: 5000000000 is above 2147483647 and
    // is refused instead of being cut to other digits.
    if (w < std::numeric_limits<int32_t>::min() || w > std::numeric_limits<int32_t>::max())
      return Fail(k, "a 32-bit number");
    v = static_cast<int32_t>(w);
    return true;
  }
  bool Bool(const char* k, bool& v) {
    const json* x = Key(k);
    if (!x) return false;
    if (!x->is_boolean()) return Fail(k, "true or false");
    v = x->get<bool>();
    return true;
  }
  bool Double(const char* k, double& v) {
    const json* x = Key(k);
    if (!x) return false;
    if (!x->is_number()) return Fail(k, "a number");
    v = x->get<double>();
    return true;
  }
  bool Float(const char* k, float& v) {
    double d = 0;
    if (!Double(k, d)) return false;
    v = static_cast<float>(d);
    return true;
  }
  // A null result comes with the error set, so callers can return the reader's error and know it
  // is not "", which would mean success. Object follows the same rule.
  const json* Array(const char* k) {
    const json* x = Key(k);
    if (!x) return nullptr;
    if (!x->is_array()) {
      Fail(k, "a list");
      return nullptr;
    }
    return x;
  }
  const json* Object(const char* k) {
    const json* x = Key(k);
    if (!x) return nullptr;
    if (!x->is_object()) {
      Fail(k, "an object");
      return nullptr;
    }
    return x;
  }
};

// A guarded group: its keys are read in order until the first that is missing or of another
// type; the rest keep their defaults and reading goes on after the group.
template <typename... Steps>
void Guarded(Reader& r, Steps... steps) {
  // An error already present belongs to a mandatory key. Without this exit the clear at the end
  // would erase it and a bad reply would be accepted.
  if (!r.error.empty()) return;
  (void)((steps(r) && r.error.empty()) && ...);
  r.error.clear();
}

// Without a root the rider has id 0 and, in the two functions below, an empty name and avatar.
uint32_t SelfId() { return GameController::manager ? GameController::manager->userInfo.id : 0; }
std::string SelfName() { return GameController::manager ? GameController::manager->userInfo.nickname : ""; }
std::string SelfAvatar() { return GameController::manager ? GameController::manager->userInfo.avatar : ""; }

// Reads a row of the rank list, or with own set the summary, where uid and name come from the
// signed-in user and are not looked up in the JSON. A false result leaves the reason in r.error.
bool ReadRank(Reader& r, CampRankInfo& o, bool own) {
  if (!r.Int32("rank", o.rank)) return false;
  if (own) {
    o.uid = static_cast<int32_t>(SelfId());
    o.name = SelfName();
  } else if (!r.Int32("uid", o.uid) || !r.Text("name", o.name)) {
    return false;
  }
  return r.Int32("score", o.score) && r.Float("cal", o.cal) && r.Double("duration", o.duration) &&
         r.Int32("finish", o.finish) && r.Int32("total", o.total);
}

}  // namespace

// Writes the same eight keys that FromJson demands. A field added to only one of the two is either
// lost or makes the course unreadable.
nlohmann::json CampWorkoutInfo::ToJson() const {
  return {{"title", title}, {"cid", cid},       {"wid", wid},       {"index", index},
          {"duration", duration}, {"cal", cal}, {"status", status}, {"tc_id", tc_id}};
}

// Any missing key, wrong type or non-object input gives nullopt; the reader's message is dropped.
std::optional<CampWorkoutInfo> CampWorkoutInfo::FromJson(const nlohmann::json& j) {
  CampWorkoutInfo w;
  Reader r{j, "CampWorkoutInfo", ""};
  if (r.Text("title", w.title) && r.Int32("cid", w.cid) && r.Int32("wid", w.wid) && r.Int32("index", w.index) &&
      r.Int32("duration", w.duration) && r.Float("cal", w.cal) && r.Int32("status", w.status) &&
      r.Int32("tc_id", w.tc_id))
    return w;
  return std::nullopt;
}

// Takes seconds, while DateTime wants milliseconds, hence the factor 1000. The result is in the
// device's local zone.
std::string CampDate(int64_t unixSeconds, std::string_view format) {
  return DateTime::FromUnixMillisecondsLocal(unixSeconds * 1000).ToString(format);
}

int CampDayOfMonth(int64_t unixSeconds) { return DateTime::FromUnixMillisecondsLocal(unixSeconds * 1000).Day(); }

TrainingCampManager* TrainingCampManager::Instance() {
  return GameController::manager ? GameController::manager->Get<TrainingCampManager>() : nullptr;
}

std::string TrainingCampManager::ParseEntranceData(const nlohmann::json& data) {
  if (!data.is_array()) return "camp list: not a list";
  // Camps are gathered here first, so a bad entry late in the list cannot leave the store half
  // replaced.
  std::vector<CampEntrancePtr> read;
  for (size_t i = 0; i < data.size(); ++i) {
    auto c = std::make_shared<CampEntranceInfo>();
    Reader r{data[i], "camp " + std::to_string(i), ""};
    if (!data[i].is_object()) return r.where + ": not an object";
    (void)(r.Text("name", c->name) && r.Text("cover", c->cover));
    // Order matters: a camp without start_at also keeps the default end_at and tc_id, even if the
    // reply has both. If name or cover already failed, the group is skipped and that error is
    // reported below.
    Guarded(r, [&](Reader& g) { return g.Int64("start_at", c->start_at); },
            [&](Reader& g) { return g.Int64("end_at", c->end_at); },
            [&](Reader& g) { return g.Int32("tc_id", c->tc_id); });
    (void)(r.Int32("student_num", c->student_num) && r.Int32("status", c->status));
    if (!r.error.empty()) return "camp list: " + r.error;
    read.push_back(std::move(c));
  }
  // An accepted empty reply empties the list, unlike a refused one. Pages that hold a camp pointer
  // from before keep the older record, since new objects are made for each reply.
  CampEntranceInfoList.clear();
  CampEntranceInfoList.insert(CampEntranceInfoList.end(), read.begin(), read.end());
  return "";
}

std::string TrainingCampManager::ParseDetail(const nlohmann::json& data, int32_t tc_id) {
  if (!data.is_object()) return "camp detail: not an object";
  Reader top{data, "camp detail", ""};
  // The own student record.
  auto user = std::make_shared<CampUserInfo>();
  user->uid = SelfId();
  user->nikname = SelfName();
  user->avatar = SelfAvatar();
  if (const json* abs = top.Object("abstract")) {
    Reader a{*abs, "abstract", ""};
    if (a.Text("stu_sn", user->stu_sn) && a.Int64("joined_at", user->joined_at) &&
        a.Int64("graduated_at", user->graduated_at))
      if (const json* coach = a.Object("coach")) {
        Reader c{*coach, "coach", ""};
        (void)(c.Text("name", user->coachName) && c.Text("avatar", user->coachAvatar) &&
               c.Text("intro", user->coachIntro) && c.Text("description", user->coachDescription));
        // Errors climb from coach to abstract to top. Overwriting loses nothing, because the coach
        // object is only reached while a.error is still empty.
        a.error = c.error;
      }
    top.error = a.error;
  }
  if (!top.error.empty()) return top.error;
  // Flags that are absent or not boolean do not refuse the reply. The group also clears its own
  // error, which lets top go on to read the schedule.
  Guarded(top, [&](Reader& g) { return g.Bool("start_video_play", user->animState.start_video_play); },
          [&](Reader& g) { return g.Bool("end_video_play", user->animState.end_video_play); },
          [&](Reader& g) { return g.Bool("is_finished", user->animState.is_finished); });
  // The weeks with their courses and days.
  std::vector<CampScheduleInfo> weeks;
  const json* schedule = top.Array("schedule");
  if (!schedule) return top.error;
  for (size_t i = 0; i < schedule->size(); ++i) {
    CampScheduleInfo w;
    Reader r{(*schedule)[i], "week " + std::to_string(i), ""};
    if (!(*schedule)[i].is_object()) return r.where + ": not an object";
    if (!(r.Int64("start_at", w.start_at) && r.Int64("end_at", w.end_at) && r.Text("title", w.title) &&
          r.Bool("this_week", w.this_week) && r.Int32("status", w.status)))
      return r.error;
    const json* courses = r.Array("workouts");
    if (!courses) return r.error;
    for (size_t k = 0; k < courses->size(); ++k) {
      CampWorkoutInfo c;
      Reader cr{(*courses)[k], r.where + " course " + std::to_string(k), ""};
      if (!(cr.Int32("cid", c.cid) && cr.Text("title", c.title) && cr.Int32("wid", c.wid) &&
            cr.Int32("index", c.index) && cr.Int32("duration", c.duration) && cr.Float("cal", c.cal) &&
            cr.Int32("status", c.status)))
        return cr.error;
      // The camp id is taken from the request, not from the reply, so each course can name its
      // camp once it is stored apart from its week.
      c.tc_id = tc_id;
      w.workoutList.push_back(std::move(c));
    }
    const json* days = r.Array("days");
    if (!days) return r.error;
    for (size_t k = 0; k < days->size(); ++k) {
      CampDayInfo d;
      Reader dr{(*days)[k], r.where + " day " + std::to_string(k), ""};
      if (!(*days)[k].is_object()) return dr.where + ": not an object";
      // A day without a usable date is kept with the default; only week, ride and today are
      // required.
      Guarded(dr, [&](Reader& g) { return g.Int64("date", d.date); });
      if (!(dr.Int32("week", d.week) && dr.Bool("ride", d.ride) && dr.Bool("today", d.today))) return dr.error;
      w.dayList.push_back(d);
    }
    weeks.push_back(std::move(w));
  }
  // The ranks and the own summary.
  std::vector<CampRankInfo> ranks;
  const json* rows = top.Array("ranks");
  if (!rows) return top.error;
  for (size_t i = 0; i < rows->size(); ++i) {
    CampRankInfo row;
    Reader r{(*rows)[i], "rank " + std::to_string(i), ""};
    if (!ReadRank(r, row, false)) return r.error;
    ranks.push_back(std::move(row));
  }
  auto own = std::make_shared<CampRankInfo>();
  const json* summary = top.Object("summary");
  if (!summary) return top.error;
  Reader s{*summary, "summary", ""};
  if (!ReadRank(s, *own, true)) return s.error;
  // Everything read: the store takes it (lists refilled in place).
  selfCampUserInfo = std::move(user);
  // From here on no read can fail, so the store never mixes two camps. The chosen camp and course,
  // selectedEntranceInfo and selectedCampWorkout, are left alone.
  CampScheduleList.clear();
  for (auto& w : weeks) CampScheduleList.push_back(std::move(w));
  CampRankList.clear();
  CampRankList.insert(CampRankList.end(), ranks.begin(), ranks.end());
  selfCampRankInfo = std::move(own);
  return "";
}

// The returned texts are lookup keys for Tr, so rewording one here separates it from its
// translation.
std::string TrainingCampManager::FailureKey(int64_t code) {
  switch (code) {
    case 422: return "The training camp was not opened";
    case 423: return "User is not in this camp";
    case 424: return "You haven't got a training plan yet, please contact your coach.";
    default: return "";
  }
}

void TrainingCampManager::GetDetailData(int32_t tc_id, Util::NoneParamFunction success, Util::NoneParamFunction fail) {
  api::ApiCall::ShowOverlay();
  // The reply arrives after this function has returned, so the handlers hold copies of the id and
  // callbacks, and the store is looked up again on arrival instead of capturing this.
  api::ApiCall::Get(
      std::string(RequestUrl::getCampDetailUrl) + std::to_string(tc_id),
      [tc_id, success](const nlohmann::json& data) -> std::string {
        engine::Log::Info("[Camp] detail of camp ", tc_id, ": ", data.dump());
        // Hidden before the checks, so that the early returns below cannot leave the overlay
        // standing.
        api::ApiCall::HideOverlay();
        TrainingCampManager* store = Instance();
        if (!store) return "camp detail: no camp store";
        if (std::string err = store->ParseDetail(data, tc_id); !err.empty()) return err;
        // Runs after the store was filled, so the callback can read the new camp from it. An
        // unreadable reply calls neither callback from here.
        if (success) success();
        return "";
      },
      [fail](int64_t code) {
        api::ApiCall::HideOverlay();
        std::string key = FailureKey(code);
        auto* gc = GameController::manager;
        // For codes without a dialog text, or with no dialog to show it in, fail is not run; a
        // caller must not count on hearing of every failure.
        if (key.empty() || !gc || !gc->infoConfirmAlert) {
          engine::Log::Warning("GetData======code : ", code);
          return;
        }
        // fail is handed to the dialog instead of being called here, so it waits for the rider's
        // confirmation.
        gc->infoConfirmAlert->ShowWithText(Tr("reminder"), Tr(key), fail, {},
                                           Tr("I see"), "NO", ConfirmAlertType::Single, 20, 160,
                                           engine::ui::TextAnchor::MiddleCenter, false);
      });
}

// Camps whose id was not read share the default tc_id, so asking for that value finds the first of
// them.
CampEntrancePtr TrainingCampManager::GetCampEntranceInfo(int32_t id) const {
  for (const auto& c : CampEntranceInfoList)
    if (c && c->tc_id == id) return c;
  return nullptr;
}

}  // namespace quorin
