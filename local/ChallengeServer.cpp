/*
 * Serves riding and spinning challenges, their tasks and rewards, and one competition, from sample
 * data built in the constructor. That data is a template: a rider gets a copy of it on first
 * access, and the POST handlers change that copy and pass the progress to the store mirror. Route
 * loads kept progress before it registers handlers, so SetRiderOf has to come first if old
 * documents without a user id are to reach the local rider's account. One mutex guards the State,
 * which the handlers keep alive by shared_ptr. A task at status 1 is current, at 2 finished with
 * its reward waiting, at 3 collected.
 */
#include "local/ChallengeServer.h"

#include "local/servers/LocalPictures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "local/servers/LocalStore.h"

namespace quorin::testing {

using json = nlohmann::json;
using Request = LocalHttpServer::Request;
using Reply = LocalHttpServer::Reply;

struct ChallengeServer::State {
  std::mutex mu;
  // The item and the task list each carry a status of their own, and starting a challenge sets
  // both to 2. An item at status 0 is locked and cannot be started.
  struct Challenge {
    std::string machine;
    json item;   // the list entry
    json tasks;  // the task list
  };
  std::map<int, Challenge> challenges;  // as a rider who has done nothing finds them
  std::map<uint32_t, std::map<int, Challenge>> riders;  // each rider's progress, by user id
  // This callback, riddenMetres and firstUseReport are called with mu held, so they must not call
  // back into this ChallengeServer: a std::mutex cannot be locked twice by one thread.
  std::function<uint32_t(const std::string&)> riderOf;
  uint32_t localRider = 0;
  json competition;
  StoreMirror kept{nullptr, "challenges"};  // each rider's progress in each challenge
  std::function<double(const std::string&)> riddenMetres;
  std::function<bool(const std::string&, int)> firstUseReport;

  // The tasks of `c` with the distance tasks counting the metres the token's rider has ridden.
  json Counted(const Challenge& c, const std::string& token) const {
    // The metres go into a copy and so do not enter the kept progress. Without riddenMetres the
    // stored process stands. Reaching the target does not change a task's status here.
    json tasks = c.tasks;
    if (!riddenMetres || !tasks.contains("tasks")) return tasks;
    const double metres = riddenMetres(token);
    for (json& t : tasks["tasks"])
      if (t.value("condition", "") == "normal-distance") t["process"] = static_cast<int64_t>(metres);
    return tasks;
  }

  // The rider of a token (every token the local rider's until the riders are told apart).
  uint32_t RiderOf(const std::string& token) const { return riderOf ? riderOf(token) : localRider; }
  // Rider `uid`'s challenges (mu held): as the challenges stand for a new rider until it acts.
  std::map<int, Challenge>& Of(uint32_t uid) {
    // Copying the whole template gives each rider an entry for each challenge id, which is why the
    // handlers can use [id] without adding an empty one. References handed out stay valid when
    // riders are added, since std::map does not move its elements.
    auto it = riders.find(uid);
    if (it == riders.end()) it = riders.emplace(uid, challenges).first;
    return it->second;
  }
  // Each rider's progress: the document "<uid>/<cid>" (a document "<cid>" of a build that kept
  // one for everybody is the local rider's; mu held).
  void Keep() {
    // Gathers the progress of all riders in memory, not just of the one who acted. Rider 7's
    // challenge 3 is keyed "7/3", and rider 0's is keyed "3".
    std::vector<std::pair<std::string, json>> docs;
    for (auto& [uid, own] : riders)
      for (auto& [cid, c] : own)
        docs.emplace_back((uid ? std::to_string(uid) + "/" : "") + std::to_string(cid), json{{"item", c.item}, {"tasks", c.tasks}});
    kept.Sync(docs);
  }
};

namespace {

// A distance target travels as text in param, "30000" for 30 km, while process is a number in
// metres. CurrentChallenge converts param back before dividing.
json TaskJson(int tid, const std::string& title, const std::string& condition, int status, const std::string& param,
              int process, bool equipment, const std::string& avatar) {
  json t = {{"tid", tid},     {"title", title},   {"type", "task"},   {"condition", condition},
            {"process", process}, {"param", param}, {"has_star", 1}, {"content", title + ": ride to finish it."},
            {"status", status}, {"avatar", avatar}};
  if (equipment)
    t["equipment"] = {{"image_addr", ""}, {"male_eid", "E1"}, {"female_eid", "E2"},
                      {"male_rid", "jersey_m"}, {"female_rid", "jersey_f"}};
  return t;
}

json Item(int cid, const std::string& title, int status, int stars, int starsGet, int endAt,
          const std::string& unlockTitle = "") {
  return {{"cid", cid},         {"title", title},       {"type", "newguy"},   {"pre", 0},
          {"task_num", 2},      {"task_idx", 1},        {"star_num", stars},  {"stars_get", starsGet},
          {"equipment_num", 1}, {"equipments_get", 0},  {"avatar_num", 0},    {"avatars_get", 0},
          {"thumb", ""},        {"thumb_long", ""},     {"proccessing", ""},  {"start_at", 1700000000},
          {"end_at", endAt},    {"status", status},     {"unlock", {{"id", 0}, {"title", unlockTitle}}}};
}

Reply Ok(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }

// The first task of `tasks` at status 1, or -1.
int Current(const json& tasks) {
  // The index returned counts from 0, whereas task_idx in the same document counts from 1.
  for (size_t i = 0; i < tasks["tasks"].size(); ++i)
    if (tasks["tasks"][i]["status"] == 1) return static_cast<int>(i);
  return -1;
}

// The cup's days: the first and the last day of the month the services run in ("yyyy.MM.dd").
std::pair<std::string, std::string> CupMonth() {
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  gmtime_r(&now, &day);
  // The table gives February 28 days and leap adds the 29th. tm_mon counts from 0, so February
  // 2024 reads kDays[1] = 28, adds 1 and yields "2024.02.01" and "2024.02.29". The month is that
  // of UTC.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = day.tm_year + 1900, month = day.tm_mon + 1;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = kDays[day.tm_mon] + (month == 2 && leap ? 1 : 0);
  char from[32], to[32];
  std::snprintf(from, sizeof from, "%04d.%02d.01", year, month);
  std::snprintf(to, sizeof to, "%04d.%02d.%02d", year, month, last);
  return {from, to};
}

}  // namespace

ChallengeServer::ChallengeServer(std::function<bool(const std::string&)> tokenValid)
    : tokenValid_(std::move(tokenValid)), state_(std::make_shared<State>()) {
  // Still fits a 32-bit int, whose largest value is 2147483647.
  constexpr int kEnd = 2'000'000'000;
  auto& c = state_->challenges;
  c[kFirstRideId] = {"riding", Item(kFirstRideId, "First Ride", 1, 2, 0, kEnd),
                     {{"title", "First Ride"}, {"type", "newguy"}, {"cid", kFirstRideId}, {"task_idx", 1}, {"status", 1},
                      {"tasks", {TaskJson(1, "Free ride", "newguy-free", 1, "", 0, true, ""),
                                 TaskJson(2, "FTP test", "riding-ftp", 0, "", 0, false, "P50002")}}}};
  // Locked: the item is at status 0 and no task is at status 1, so "start" answers 403 and
  // "complete" answers 400.
  c[kLockedId] = {"riding", Item(kLockedId, "Hill Week", 0, 3, 0, kEnd, "First Ride"),
                  {{"title", "Hill Week"}, {"cid", kLockedId}, {"task_idx", 1}, {"status", 1},
                   {"tasks", {TaskJson(1, "Climb", "riding-erg", 0, "", 0, false, "")}}}};
  // Already started and 12500 m into its 30000 m, a sample of partial progress.
  c[kDistanceId] = {"riding", Item(kDistanceId, "Long Road", 2, 1, 0, kEnd),
                    {{"title", "Long Road"}, {"cid", kDistanceId}, {"task_idx", 1}, {"status", 2},
                     {"tasks", {TaskJson(1, "Ride 30 km", "normal-distance", 1, "30000", 12500, false, "")}}}};
  c[kSpinFirstId] = {"spinning", Item(kSpinFirstId, "First Class", 1, 1, 0, kEnd),
                     {{"title", "First Class"}, {"cid", kSpinFirstId}, {"task_idx", 1}, {"status", 1},
                      {"tasks", {TaskJson(1, "Demo race", "newguy-match", 1, "", 0, false, "")}}}};
  // The spinning-bike competition is listed with the spinning challenges; its card opens it.
  json cup = Item(kCompetitionId, "Spring Cup", 1, 0, 0, kEnd);
  cup["type"] = "competition";
  cup["task_num"] = 0;
  cup["equipment_num"] = 0;
  c[kCompetitionId] = {"spinning", cup, {{"title", "Spring Cup"}, {"cid", kCompetitionId}, {"tasks", json::array()}}};
  // The cup runs through the month the services run in, so that it is open to enter.
  const auto [cupFrom, cupTo] = CupMonth();
  state_->competition = {{"name", "Spring Cup"},  {"start_at", cupFrom}, {"end_at", cupTo},
                         {"sign_num", 12},        {"content", "Ride the cup class."}, {"status", 2},
                         {"permission", 0},       {"sign_link", "https://example.test/cup/sign"},
                         {"poster", ""},          {"mwid", 0}, {"thumb", ""}, {"cover", ""}};
}

void ChallengeServer::SetCompetition(int status, int musicWorkoutId) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->competition["status"] = status;
  state_->competition["mwid"] = musicWorkoutId;
}

// Finishes the local rider's current task without a request, and returns false for an unknown
// challenge or when no task is at status 1. It does not call Keep; the change is gathered with the
// rest at the next POST that does.
bool ChallengeServer::CompleteCurrentTask(int cid) {
  std::lock_guard<std::mutex> lock(state_->mu);
  auto& own = state_->Of(state_->localRider);
  auto it = own.find(cid);
  if (it == own.end()) return false;
  json& tasks = it->second.tasks;
  const int i = Current(tasks);
  if (i < 0) return false;
  tasks["tasks"][i]["status"] = 2;
  // Finishing First Ride's first task (i = 0) opens the second and sets task_idx to 2. After the
  // last task there is nothing to open and task_idx stays.
  if (i + 1 < static_cast<int>(tasks["tasks"].size())) {
    tasks["tasks"][i + 1]["status"] = 1;
    tasks["task_idx"] = i + 2;
  }
  return true;
}

json ChallengeServer::Tasks(int cid) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Of may create the rider's copy even in this const method, as constness does not reach through
  // state_. The result is the stored list, without the metres Counted would fill in.
  auto& own = state_->Of(state_->localRider);
  auto it = own.find(cid);
  return it == own.end() ? json() : it->second.tasks;
}

void ChallengeServer::SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->riderOf = std::move(riderOf);
  state_->localRider = localRider;
}

void ChallengeServer::SetRiddenMetres(std::function<double(const std::string&)> metres) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->riddenMetres = std::move(metres);
}

void ChallengeServer::SetFirstUseReport(std::function<bool(const std::string&, int)> report) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->firstUseReport = std::move(report);
}

// Picks one riding challenge for the token's rider. A new rider with something left in First Ride
// gets that one; otherwise the first in id order with something left wins, started ones (status 2)
// before open ones (status 1). If none qualifies, the riding challenge with the highest id is
// reported, and with no riding challenge the object is empty.
json ChallengeServer::CurrentChallenge(const std::string& token, bool newRider, bool devicesSetUp) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  struct Standing {
    int cid = 0;
    const json* item = nullptr;
    int process = 0;  // percent
    bool left = false, reward = false;
  };
  auto standing = [&](int cid, const State::Challenge& c) {
    Standing s{cid, &c.item};
    const json tasks = state_->Counted(c, token);
    double done = 0;
    int steps = 0;
    // Setting up the devices is an extra step of First Ride that its task list does not hold. With
    // devices set up and both tasks unfinished, 1 of 3 steps is done and process is 33.
    if (cid == kFirstRideId) {
      ++steps;
      done += devicesSetUp ? 1 : 0;
      s.left = !devicesSetUp;
    }
    for (const json& t : tasks.value("tasks", json::array())) {
      ++steps;
      const int status = t.value("status", 0);
      if (status >= 2) {
        done += 1;
      } else if (t.value("condition", "") == "normal-distance") {
        // A partly ridden distance counts as a fraction of a step: 12500 of 30000 in a challenge
        // with one task gives floor(41.67) = 41. The cap of 1.0 stops a long ride from counting
        // for other tasks, and a target of 0 or unreadable text adds nothing instead of dividing
        // by zero.
        const double target = std::atof(t.value("param", "0").c_str());
        done += target > 0 ? std::min(1.0, t.value("process", 0.0) / target) : 0;
      }
      if (status < 2) s.left = true;
      if (status == 2) s.reward = true;
    }
    s.process = steps ? static_cast<int>(std::floor(100 * done / steps)) : 0;
    // A reward not yet collected keeps a challenge eligible although its tasks are finished; tasks
    // at status 3 set neither flag.
    s.left = s.left || s.reward;
    return s;
  };
  std::vector<Standing> riding;
  for (const auto& [cid, c] : state_->Of(state_->RiderOf(token)))
    if (c.machine == "riding" && c.item.value("type", "") != "competition") riding.push_back(standing(cid, c));
  // Points into riding, so it is set only once the vector is full, as push_back can move the
  // elements. The item pointers lead into State, so the reply is built while the lock is held.
  const Standing* current = nullptr;
  for (const Standing& s : riding)
    if (newRider && s.cid == kFirstRideId && s.left) current = &s;
  for (int wanted : {2, 1})
    for (const Standing& s : riding)
      if (!current && s.left && s.item->value("status", 0) == wanted) current = &s;
  if (!current && !riding.empty()) current = &riding.back();
  if (!current) return json::object();
  return {{"star", current->item->value("stars_get", 0)},
          {"title", current->item->value("title", "")},
          {"cid", current->cid},
          {"process", current->process},
          {"need_receive_reward", current->reward}};
}

void ChallengeServer::Route(LocalHttpServer& http) {
  auto state = state_;
  {
    std::lock_guard<std::mutex> lock(state->mu);
    state->kept = StoreMirror(http.Store(), "challenges");
    for (auto& [key, doc] : state->kept.Load()) {
      const auto slash = key.find('/');
      // In "7/3" strtoul stops at the slash and gives rider 7, and the text after it gives
      // challenge 3. A bare "3" goes to localRider as it is set at this moment.
      const uint32_t uid =
          slash == std::string::npos ? state->localRider : static_cast<uint32_t>(std::strtoul(key.c_str(), nullptr, 10));
      auto& own = state->Of(uid);
      auto it = own.find(std::atoi(key.c_str() + (slash == std::string::npos ? 0 : slash + 1)));
      // A document for an unknown challenge, or without both parts, is passed over and the
      // template's copy stays.
      if (it == own.end() || !doc.is_object() || !doc.contains("item") || !doc.contains("tasks")) continue;
      it->second.item = doc["item"];
      it->second.tasks = doc["tasks"];
    }
  }
  auto valid = tokenValid_;
  // Without a validator every request is let through.
  auto allowed = [valid](const Request& r) { return !valid || valid(r.Header("Authorization")); };
  // The challenges' pictures (no token: a picture store): what each is about, on its colour.
  http.RoutePrefix("GET", "/challenge/pictures/", [state](const Request& r) {
    const std::string name = r.path.substr(std::string("/challenge/pictures/").size());
    if (name == "competition.png") {
      Reply reply = Reply::Text(LocalPictures::Poster("trophy", {0.55f, 0.2f, 0.45f, 1}, 800, 450));
      reply.contentType = "image/png";
      return reply;
    }
    // atoi stops at the dot, so "3.png" gives 3.
    const int cid = std::atoi(name.c_str());
    std::string title;
    {
      // The title is copied out under the lock, so the picture is drawn without holding up other
      // handlers.
      std::lock_guard<std::mutex> lock(state->mu);
      auto it = state->challenges.find(cid);
      if (it == state->challenges.end()) return Reply::Status(404);
      title = it->second.item.value("title", "");
    }
    const char* icon = cid == kLockedId ? "image-filter-hdr" : cid == kDistanceId ? "road-variant" : cid == kSpinFirstId ? "music-note" : "bike";
    Reply reply = Reply::Text(LocalPictures::Poster(icon, LocalPictures::ColourOf(title), 400, 240));
    reply.contentType = "image/png";
    return reply;
  });
  for (const char* machine : {"riding", "spinning"}) {
    const std::string word = machine;
    const std::string base = "/api/v2/match/" + word + "/challenge";
    const std::string pictures = http.BaseUrl() + "/challenge/pictures/";
    http.Route("GET", base, [state, allowed, word, pictures](const Request& r) {
      if (!allowed(r)) return Reply::Json(R"({"code":401,"data":null})");
      std::lock_guard<std::mutex> lock(state->mu);
      json list = json::array();
      for (auto& [cid, c] : state->Of(state->RiderOf(r.Header("Authorization"))))
        if (c.machine == word) {
          // The picture address is set in the reply's copy, so this run's base URL does not get
          // into the kept item.
          list.push_back(c.item);
          // A challenge without a picture of its own shows the store's picture of it.
          if (list.back().value("thumb", "").empty()) list.back()["thumb"] = pictures + std::to_string(cid) + ".png";
        }
      return Ok(list);
    });
    // One prefix per challenge: longer than the guide's report route, so these answer first.
    for (auto& [cid, c] : state->challenges) {
      if (c.machine != word) continue;
      const std::string prefix = base + "/" + std::to_string(cid) + "/";
      const int id = cid;
      http.RoutePrefix("GET", prefix, [state, allowed, prefix, id](const Request& r) {
        if (!allowed(r)) return Reply::Json(R"({"code":401,"data":null})");
        if (r.path.substr(prefix.size()) != "tasks") return Reply::NoRoute(r);
        std::lock_guard<std::mutex> lock(state->mu);
        return Ok(state->Counted(state->Of(state->RiderOf(r.Header("Authorization")))[id], r.Header("Authorization")));
      });
      http.RoutePrefix("POST", prefix, [state, allowed, prefix, id](const Request& r) {
        if (!allowed(r)) return Reply::Json(R"({"code":401,"data":null})");
        const std::string rest = r.path.substr(prefix.size());
        std::lock_guard<std::mutex> lock(state->mu);
        auto& ch = state->Of(state->RiderOf(r.Header("Authorization")))[id];
        // Calls Keep on each way out of the handler below, refusals included. It is declared after
        // lock and so destroyed before it, which means Keep still runs with mu held; swapping the
        // two would break that.
        struct KeepAfter {
          State& s;
          ~KeepAfter() { s.Keep(); }
        } keep{*state};
        if (rest == "start") {
          if (ch.item["status"] == 0) return Reply::Json(R"({"code":403,"data":null})");
          ch.item["status"] = 2;
          ch.tasks["status"] = 2;
          return Ok(json::object());
        }
        // firstUseReport is asked first: if it returns true, the reply says finished and the task
        // list here is left alone. Otherwise the current task is finished as in
        // CompleteCurrentTask, but for the token's rider.
        if (rest == "complete") {
          // The new rider's device guide reports its step of the rider's challenge.
          if (state->firstUseReport && state->firstUseReport(r.Header("Authorization"), id))
            return Ok({{"cid", id}, {"finished", true}});
          const int i = Current(ch.tasks);
          if (i < 0) return Reply::Json(R"({"code":400,"data":null})");
          ch.tasks["tasks"][i]["status"] = 2;
          if (i + 1 < static_cast<int>(ch.tasks["tasks"].size())) {
            ch.tasks["tasks"][i + 1]["status"] = 1;
            ch.tasks["task_idx"] = i + 2;
          }
          return Ok({{"cid", id}, {"finished", true}});
        }
        const std::string receive = "receive/";
        if (rest.rfind(receive, 0) == 0) {
          const std::string n = rest.substr(receive.size());
          // Limiting the number to three digits keeps stoi within range. Tasks are numbered from
          // 1: "1" gives index 0, "0" gives -1 and is answered 400 below, and "1000" gets 404
          // here.
          if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 3)
            return Reply::Status(404);
          const int index = std::stoi(n) - 1;
          json& list = ch.tasks["tasks"];
          if (index < 0 || index >= static_cast<int>(list.size()) || list[index]["status"] != 2)
            return Reply::Json(R"({"code":400,"data":null})");
          // Leaving status 2 makes a repeated request fail the check above, so a task's star is
          // counted once.
          list[index]["status"] = 3;
          ch.item["stars_get"] = ch.item["stars_get"].get<int>() + 1;
          return Ok(json::object());
        }
        return Reply::NoRoute(r);
      });
    }
  }
  const std::string cover = http.BaseUrl() + "/challenge/pictures/competition.png";
  http.Route("GET", "/api/v2/match/competition/" + std::to_string(kCompetitionId), [state, allowed, cover](const Request& r) {
    if (!allowed(r)) return Reply::Json(R"({"code":401,"data":null})");
    std::lock_guard<std::mutex> lock(state->mu);
    // The competition is one shared document, not part of a rider's progress, and the cover is
    // filled in on a copy of it.
    json c = state->competition;
    if (c.value("cover", "").empty()) c["cover"] = cover;  // the store's picture of the cup
    return Ok(c);
  });
}

}  // namespace quorin::testing
