/*
 * Answers the requests around one organiser's race: its detail, enrolment alone or in teams, team
 * badges, ranks, the rider's orders, the organiser's follows and likes, and a web form. One State,
 * shared by the handlers and the setters, holds the race and its enrolments under a mutex. Route
 * first takes up what the store kept, then adds the handlers through a wrapper that writes the
 * state back after each answer. A rider is known by the Authorization header, which `riderOf_`
 * turns into an id, 0 meaning not signed in. The orders stand apart, with their own count and
 * mutex, and are made up at each request.
 */
#include "local/servers/EventServer.h"

#include "local/servers/LocalStore.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "local/servers/ContentLanguage.h"
#include "local/servers/LocalPictures.h"
#include "local/servers/WebPageKit.h"

namespace quorin::testing {

namespace {

using json = nlohmann::json;
using Request = LocalHttpServer::Request;
using Reply = LocalHttpServer::Reply;

// `message` is a string in the JSON, so a structured payload has to be dumped to text first, as
// the form's "pay" control does.
std::string Msg(const std::string& type, const std::string& message) {
  return json({{"type", type}, {"message", message}}).dump();
}

Reply Html(const std::string& body, int status = 200) {
  Reply r;
  r.status = status;
  r.body = body;
  r.contentType = "text/html; charset=utf-8";
  return r;
}

// The "eid" of a request body as a number ("123" or 123); 0 when absent or unreadable.
int64_t EventIdOf(const json& body) {
  // A body that failed to parse is not an object and gives 0 here, so handlers can pass the result
  // of json::parse straight in.
  if (!body.is_object() || !body.contains("eid")) return 0;
  const json& e = body["eid"];
  if (e.is_number_integer()) return e.get<int64_t>();
  if (e.is_string()) {
    const std::string s = e.get<std::string>();
    // At most 12 digits fit easily in 64 bits, so stoll cannot throw. "0123" gives 123, while
    // "12a", "-5" and an empty string give 0.
    if (s.empty() || s.size() > 12 || !std::all_of(s.begin(), s.end(), ::isdigit)) return 0;
    return std::stoll(s);
  }
  return 0;
}

}  // namespace

// Held by shared pointer, so the routes' handlers keep it alive by themselves. The methods below
// do not lock: the caller holds `mu` for the call and for as long as it uses a pointer one of them
// returned.
struct EventServer::State {
  mutable std::mutex mu;
  int64_t startAt = 0;
  int mapId = 0;
  int matchType = 1;  // 1 online, else offline
  std::map<uint32_t, Rider> riders;
  std::vector<Team> teams;
  std::vector<uint32_t> singles;  // riders enrolled on their own
  std::set<uint32_t> followers;   // of the organiser (id 3)
  int likes = 0;
  // Has no store until Route puts the server's in; Keep is first called after that.
  StoreMirror kept{nullptr, "organiser"};

  // What the store keeps: the enrolments, the teams with their badges, the organiser's follows
  // and likes (mu held).
  void Keep() {
    // The race's start, map and type and the riders given to AddRider are not written, so they
    // have to be set again in each run.
    json teamList = json::array();
    for (const Team& t : teams)
      teamList.push_back({{"name", t.name}, {"owner", t.owner}, {"members", t.members}, {"badge", t.badge}});
    // The whole state is one entry under the key "state", the same key Route looks for when
    // loading.
    kept.Sync({{"state", {{"singles", singles}, {"teams", teamList}, {"followers", followers}, {"likes", likes}}}});
  }
  // `j` must be an object, since value() throws on other types; Route checks that before the call.
  // Missing lists come out empty, and a missing like count leaves `likes` as it is.
  void TakeUp(const json& j) {
    auto ids = [](const json& list, auto& into) {
      into.clear();
      // Inserting at the end suits both containers: the vectors keep the stored order, which the
      // ranks depend on, and the set takes it as a hint. Entries that are not unsigned numbers are
      // skipped.
      if (list.is_array())
        for (auto& v : list)
          if (v.is_number_unsigned()) into.insert(into.end(), v.get<uint32_t>());
    };
    ids(j.value("singles", json::array()), singles);
    ids(j.value("followers", json::array()), followers);
    likes = j.value("likes", likes);
    teams.clear();
    for (auto& t : j.value("teams", json::array())) {
      if (!t.is_object()) continue;
      Team team{t.value("name", ""), t.value("owner", 0u), {}, t.value("badge", "")};
      ids(t.value("members", json::array()), team.members);
      // A team without a name is dropped, because an empty name means enrolling alone in Enrol.
      if (!team.name.empty()) teams.push_back(std::move(team));
    }
  }

  // The pointer goes into the `teams` vector, so adding or erasing a team makes it invalid. Null
  // when the rider is in no team.
  Team* TeamOf(uint32_t uid) {
    for (Team& t : teams)
      if (std::find(t.members.begin(), t.members.end(), uid) != t.members.end()) return &t;
    return nullptr;
  }
  Team* Named(const std::string& name) {
    for (Team& t : teams)
      if (t.name == name) return &t;
    return nullptr;
  }
  bool IsEnrolled(uint32_t uid) {
    return TeamOf(uid) || std::find(singles.begin(), singles.end(), uid) != singles.end();
  }
  // Enrol puts a rider either in `singles` or in one team, so nobody is counted twice: two singles
  // and teams of three and one give 6.
  size_t Count() {
    size_t n = singles.size();
    for (const Team& t : teams) n += t.members.size();
    return n;
  }
  // Creates (1) or joins (2) a team; 200 or the refusal code.
  int Enrol(uint32_t uid, const std::string& name, int joinOrCreate) {
    // Checked before anything else, so a rider who is already in gets 400 whatever team it names.
    // This is what keeps a rider in one place, which TeamOf and Count rely on.
    if (IsEnrolled(uid)) return 400;
    if (name.empty()) {
      singles.push_back(uid);
      return 200;
    }
    // Names identify teams, so creating one that exists gives 453. Any value other than 1 is taken
    // as joining, where 454 means no such team and 455 a full one; callers have to sort out other
    // values beforehand.
    Team* t = Named(name);
    if (joinOrCreate == 1) {
      if (t) return 453;
      teams.push_back({name, uid, {uid}, ""});
      return 200;
    }
    if (!t) return 454;
    if (t->members.size() >= static_cast<size_t>(kTeamLimit)) return 455;
    t->members.push_back(uid);
    return 200;
  }
};

EventServer::EventServer(std::function<uint32_t(const std::string& token)> riderOf)
    : riderOf_(std::move(riderOf)), state_(std::make_shared<State>()) {}

void EventServer::SetRace(int64_t startAt, int mapId) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->startAt = startAt;
  state_->mapId = mapId;
}

void EventServer::SetOffline(bool offline) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->matchType = offline ? 2 : 1;
}

// Replaces an earlier rider of the same id. Enrolment does not need this entry: a rider without
// one is listed as "Rider " and its id.
void EventServer::AddRider(const Rider& r) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->riders[r.id] = r;
}

// The result of Enrol is dropped, so a taken name or an owner who is already enrolled changes
// nothing and is not reported. Nothing is stored here either; the team is written by Route or
// after the next request it answers.
void EventServer::CreateTeam(uint32_t owner, const std::string& name) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->Enrol(owner, name, 1);
}

// Gives a copy made under the lock, so the caller can read it after other requests have changed or
// removed the team.
std::optional<EventServer::Team> EventServer::TeamNamed(const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  if (Team* t = state_->Named(name)) return *t;
  return std::nullopt;
}

bool EventServer::Enrolled(uint32_t uid) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->IsEnrolled(uid);
}

// Takes the mutex itself, so a caller must not hold it. `base` goes in front of the paths to make
// full addresses.
json EventServer::Detail(uint32_t uid, const std::string& base, const std::string& language) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  State& s = *state_;
  const Team* team = s.TeamOf(uid);
  json info = json::object();
  // Filled for team riders only. A rider enrolled alone has `enrolled` true with this object
  // empty, `team_owner` -1 and no badge.
  if (team) info = {{"_id", "enrol-" + std::to_string(uid)}, {"is_team", 1}, {"team_name", team->name}};
  // The enrolment times follow from the start: they open 86400 seconds before it and close 600
  // before it, so a start of 1000000 gives 913600 and 999400.
  const int64_t start = s.startAt;
  return {{"eid", kOrganiserEventId},
          {"rid", 32},
          {"name", Said(language, "Organiser cup", "组织者杯")},
          {"type", "match"},
          {"start_at", start},
          {"time", 3600},
          {"enrolled", s.IsEnrolled(uid)},
          {"enroll_num", s.Count()},
          {"userLimit", 100},
          {"user_limit", 100},
          {"distance", 2000},
          {"map_id", s.mapId},
          {"lines", json::array({{{"id", 1}, {"dir", true}}})},
          {"narraters", json::array()},
          {"match", {{"distance", 2000}, {"elevation", 12}, {"least_time", 3600}, {"start_distance", 0}}},
          {"organiser_id", 3},
          {"organiser_match_id", kOrganiserMatchId},
          {"organiser_match_type", 0},
          {"matchType", s.matchType},
          {"mapUrl", base + kOfflinePagePath},
          {"win_cond", Said(language, "first over the line", "率先冲线者获胜")},
          {"rule", Said(language, "2 km on the Lakeside Loop", "湖畔环线2公里")},
          {"enrollUrl", base + kFormPath},
          {"sign_start_at", start - 86400},
          {"sign_end_at", start - 600},
          {"zirv_enroll_num", s.Count()},
          {"zirv_pub_num", s.Count()},
          {"zirv_enrolled", s.IsEnrolled(uid)},
          {"zirv_is_need_enroll", true},
          {"enroll_unit", json::array({1, 2})},
          {"is_shop", 0},
          {"enrolled_info", info},
          {"team_owner", team ? static_cast<int64_t>(team->owner) : -1},
          {"badge", team ? team->badge : ""},
          {"logo", base + "/web/organiser/logo.png"},
          {"poster_img", base + "/web/organiser/poster.PNG"}};
}

void EventServer::Route(LocalHttpServer& raw) {
  auto state = state_;
  {
    std::lock_guard<std::mutex> lock(state->mu);
    // Loading comes before the routes are added, so no request to them meets a half-filled state.
    // A stored state replaces the singles, teams and followers already in memory; with none
    // stored, those stay and the Keep below writes them.
    state->kept = StoreMirror(raw.Store(), "organiser");
    for (auto& [key, kept] : state->kept.Load())
      if (key == "state" && kept.is_object()) state->TakeUp(kept);
    state->Keep();  // the teams of other riders made before
  }
  // Each answer keeps what it changed before it goes.
  struct Keeping {
    LocalHttpServer& http;
    std::shared_ptr<State> state;
    void Route(const std::string& method, const std::string& path, LocalHttpServer::Handler handler) {
      http.Route(method, path, [state = state, handler](const Request& r) {
        Reply reply = handler(r);
        // The lock is taken again after the handler has returned and released its own; std::mutex
        // is not recursive, so holding it across this call would deadlock. Requests that just read
        // come through here too.
        std::lock_guard<std::mutex> lock(state->mu);
        state->Keep();
        return reply;
      });
    }
    std::string BaseUrl() const { return http.BaseUrl(); }
  } http{raw, state};
  auto riderOf = riderOf_;
  // Handlers capture this pointer rather than `http`, which is a local of Route and gone once it
  // returns. They ask it for the base address at each request.
  LocalHttpServer* server = &raw;
  // Without a `riderOf` function everyone counts as not signed in.
  auto rider = [riderOf](const Request& r) { return riderOf ? riderOf(r.Header("Authorization")) : 0u; };
  const std::string id = std::to_string(kOrganiserEventId);

  // This handler and the one for the orders capture `this`, so the EventServer must live as long
  // as requests can reach them; the others need just the shared state.
  http.Route("GET", "/api/v2/match/event/" + id, [this, rider, server](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    return Reply::Json(json{{"code", 200}, {"data", Detail(uid, server->BaseUrl(), ContentLanguage(r))}}.dump());
  });

  // The team enrolment of the dialog ({"eid", "omid", ..., "team_name", "is_create_team"}) and the
  // individual one of the page ({"eid"}).
  http.Route("POST", "/api/v1/blue/enroll", [state, rider](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    json body = json::parse(r.body, nullptr, false);
    if (EventIdOf(body) != kOrganiserEventId)
      return Reply::Json(R"({"code":404,"error":"no such event"})");
    std::string name;
    int joinOrCreate = 0;
    if (body.contains("team_name") && body["team_name"].is_string()) name = body["team_name"].get<std::string>();
    if (body.contains("is_create_team") && body["is_create_team"].is_number_integer())
      joinOrCreate = body["is_create_team"].get<int>();
    // An empty name enrols the rider alone and leaves `joinOrCreate` unused. With a name, an
    // absent or odd value is refused here, because Enrol would take it as a join: "Reds" with 3
    // gives 400.
    if (!name.empty() && joinOrCreate != 1 && joinOrCreate != 2)
      return Reply::Json(R"({"code":400,"error":"is_create_team must be 1 or 2"})");
    std::lock_guard<std::mutex> lock(state->mu);
    const int code = state->Enrol(uid, name, joinOrCreate);
    if (code == 200) return Reply::Json(R"({"code":200,"data":{}})");
    // Only "already enrolled" gets a text; 453, 454 and 455 go out with an empty error, and the
    // code says what happened.
    return Reply::Json(json{{"code", code}, {"error", code == 400 ? "already enrolled" : ""}}.dump());
  });

  http.Route("POST", "/api/v1/blue/cancelEnroll", [state, rider](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (EventIdOf(json::parse(r.body, nullptr, false)) != kOrganiserEventId)
      return Reply::Json(R"({"code":404,"error":"no such event"})");
    std::lock_guard<std::mutex> lock(state->mu);
    auto& s = state->singles;
    // The rider is taken out of the singles and of every team without asking where it was, so
    // cancelling twice, or without being enrolled, also answers 200.
    s.erase(std::remove(s.begin(), s.end(), uid), s.end());
    for (Team& t : state->teams) t.members.erase(std::remove(t.members.begin(), t.members.end(), uid), t.members.end());
    auto& teams = state->teams;
    // Runs after the members are removed, so a team that has just lost its last rider goes too and
    // its name can be used again.
    teams.erase(std::remove_if(teams.begin(), teams.end(), [](const Team& t) { return t.members.empty(); }), teams.end());
    return Reply::Json(R"({"code":200,"data":{}})");
  });

  http.Route("GET", "/api/v1/blue/team/info", [state, rider](const Request& r) {
    if (!rider(r)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (r.Param("omid") != std::to_string(kOrganiserMatchId))
      return Reply::Json(R"({"code":404,"error":"no such match"})");
    std::lock_guard<std::mutex> lock(state->mu);
    Team* t = state->Named(r.Param("team_name"));
    if (!t) return Reply::Json(R"({"code":454,"error":"no such team"})");
    json members = json::array();
    for (uint32_t m : t->members) {
      auto it = state->riders.find(m);
      members.push_back({{"name", it == state->riders.end() ? "Rider " + std::to_string(m) : it->second.name},
                         {"sex", it == state->riders.end() ? 0 : it->second.sex},
                         {"avatar", ""}});
    }
    return Reply::Json(json{{"code", 200}, {"data", members}}.dump());
  });

  // Only the team's owner may set its badge; the badge is the stored picture's address.
  http.Route("POST", "/api/v1/blue/team/badge", [state, rider, server](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("team_name") || !body["team_name"].is_string() ||
        !body.contains("file_key") || !body["file_key"].is_string() || body.value("type", 0) != 1 ||
        !body.contains("omid") || body["omid"] != std::to_string(kOrganiserEventId))
      return Reply::Json(R"({"code":400,"error":"bad badge request"})");
    std::lock_guard<std::mutex> lock(state->mu);
    Team* t = state->Named(body["team_name"].get<std::string>());
    // An unknown team is answered before ownership is looked at, so 454 and 403 stay distinct.
    if (!t) return Reply::Json(R"({"code":454,"error":"no such team"})");
    if (t->owner != uid) return Reply::Json(R"({"code":403,"error":"only the owner"})");
    t->badge = server->BaseUrl() + "/storage/" + body["file_key"].get<std::string>();
    return Reply::Json(R"({"code":200,"data":{}})");
  });

  // The ranks after the race: every enrolled rider by enrolment order, teams by their members'
  // best rank; the team list comes in pages of kTeamsPerPage.
  auto riderRow = [](const State& s, uint32_t uid, int rank) {
    auto it = s.riders.find(uid);
    const std::string name = it == s.riders.end() ? "Rider " + std::to_string(uid) : it->second.name;
    // The score follows from the rank, 60 apart: 3360 for rank 1, 3420 for rank 2. The other
    // figures are the same for every rider.
    return json{{"id", uid}, {"username", name}, {"rank", rank}, {"score", 3300.0 + 60 * rank},
                {"NP", 210}, {"WKG", 3.0}, {"device", 0}, {"limit", 0}, {"heartrate", 150.0},
                {"key", ""}, {"ability", ""}, {"weight", 70.0}};
  };
  http.Route("GET", "/api/v3/event/rank/" + id, [state, rider, riderRow](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    std::lock_guard<std::mutex> lock(state->mu);
    json ranks = json::array();
    json me = json::object();
    int rank = 0;
    // Team riders come first, team by team, and the singles after them: teams of two and one plus
    // a single rider take ranks 1 and 2, 3, and 4. The team ranking counts in the same order, so a
    // member has the same rank in both lists.
    for (const Team& t : state->teams)
      for (uint32_t m : t.members) {
        ranks.push_back(riderRow(*state, m, ++rank));
        if (m == uid) me = ranks.back();
      }
    for (uint32_t m : state->singles) {
      ranks.push_back(riderRow(*state, m, ++rank));
      if (m == uid) me = ranks.back();
    }
    // A rider who is not enrolled gets rank 0 and an empty `currUser`.
    return Reply::Json(json{{"code", 200}, {"data", {{"rank", me.value("rank", 0)}, {"ranks", ranks}, {"currUser", me}}}}.dump());
  });
  http.Route("GET", "/api/v3/event/team/rank/" + id, [state, rider, riderRow](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    const std::string pageText = r.Param("page");
    // Text that is empty, not all digits or longer than six characters becomes page 0, which is
    // refused below; the length limit keeps stoi from overflowing.
    const int page = pageText.empty() || !std::all_of(pageText.begin(), pageText.end(), ::isdigit) || pageText.size() > 6
                         ? 0 : std::stoi(pageText);
    if (page < 1) return Reply::Json(R"({"code":400,"error":"page"})");
    std::lock_guard<std::mutex> lock(state->mu);
    json teams = json::array();
    json mine = json::object();
    int rank = 0, teamRank = 0;
    // Goes through every team, not just those of the page asked for: the ranks are running counts,
    // and the rider's own team may be on another page.
    for (size_t i = 0; i < state->teams.size(); ++i) {
      const Team& t = state->teams[i];
      json members = json::array();
      for (uint32_t m : t.members) members.push_back(riderRow(*state, m, ++rank));
      // Ten points a member, so a team of three has 30; scores start at 3360 and rise by 60 a
      // team.
      json row = {{"team_name", t.name}, {"integral", 10 * static_cast<int>(t.members.size())},
                  {"score", 3360.0 + 60 * static_cast<double>(i)}, {"rank", ++teamRank}, {"player_rank", members}};
      if (std::find(t.members.begin(), t.members.end(), uid) != t.members.end())
        mine = {{"team_name", t.name}, {"integral", row["integral"]}, {"rank", teamRank}, {"score", row["score"]}};
      // Whole-number division gives the page: indexes 0 to kTeamsPerPage - 1 are on page 1 and
      // index kTeamsPerPage opens page 2. A page past the last one has an empty list.
      if (i / kTeamsPerPage + 1 == static_cast<size_t>(page)) teams.push_back(row);
    }
    json data = {{"page", page}, {"team_rank", teams}};
    if (!mine.empty()) data["my_team"] = mine;
    return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });

  // The organiser's logo (it needs no sign-in).
  http.Route("GET", "/web/organiser/logo.png", [](const Request&) {
    // Drawn at the first request and reused after that; a function static is initialised once even
    // when several threads arrive together.
    static const std::string png = LocalPictures::Avatar("Local Organiser", {0.2f, 0.5f, 0.45f, 1}, 128);
    Reply reply;
    reply.body = png;
    reply.contentType = "image/png";
    return reply;
  });
  // The race's poster with its title (it needs no sign-in).
  http.Route("GET", "/web/organiser/poster.PNG", [](const Request&) {
    static const std::string png = LocalPictures::Banner("Race day", {0.85f, 0.3f, 0.18f, 1}, 540, 960);
    Reply reply;
    reply.body = png;
    reply.contentType = "image/png";
    return reply;
  });

  // The rider's paid event orders, kOrdersPerPage a page ("p" from 1).
  http.Route("GET", "/api/v2/match/orders", [this, rider, server](const Request& r) {
    if (!rider(r)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    const std::string p = r.Param("p");
    if (p.empty() || p.size() > 6 || !std::all_of(p.begin(), p.end(), ::isdigit)) return Reply::Json(R"({"code":400,"error":"p"})");
    const int page = std::stoi(p);
    // Read once, so the page count and the loop below agree even if the count changes meanwhile.
    const int count = orderCount_.load();
    // Rounds up: one order more than a full page gives 2 pages, and no orders give 0.
    const int pages = (count + kOrdersPerPage - 1) / kOrdersPerPage;
    json orders = json::array();
    std::vector<std::string> thumbs;
    {
      // Copied under its own mutex, so the list is built without holding it.
      std::lock_guard<std::mutex> lock(orderMu_);
      thumbs = orderThumbs_;
    }
    const std::string lang = ContentLanguage(r);
    // The orders, newest first: one every few days before today, at their own prices.
    auto ordered = [](int i) {
      // The division cuts the time to midnight UTC, then each order goes three more days back:
      // order 0 is three days ago at 10:00, order 1 six days ago at 10:15, and order 4 is at 10:00
      // again.
      const std::time_t at = (std::time(nullptr) / 86400 - 3 * (i + 1)) * 86400 + 10 * 3600 + 15 * 60 * (i % 4);
      std::tm day{};
      gmtime_r(&at, &day);
      char text[32];
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &day);
      return std::string(text);
    };
    static const char* const kPrices[] = {"19.90", "29.90", "9.90"};
    // Page "0" passes the digit check and would start at a negative index; the `page >= 1` test
    // stops the loop before that, so the list is empty.
    for (int i = (page - 1) * kOrdersPerPage; page >= 1 && i < std::min(count, page * kOrdersPerPage); ++i)
      orders.push_back({{"order_id", 9000 + i}, {"order_sn", "SN" + std::to_string(9000 + i)},
                        {"good_name", Said(lang, "Race pack ", "参赛包 ") + std::to_string(i + 1)}, {"add_time", ordered(i)},
                        {"good_price", kPrices[i % 3]}, {"order_status", 1}, {"match_name", Said(lang, "Organiser cup", "组织者杯")},
                        {"thumb", thumbs.empty() ? std::string() : thumbs[static_cast<size_t>(i) % thumbs.size()]}});
    (void)server;
    return Reply::Json(json{{"code", 200}, {"data", {{"page_count", pages}, {"orders", orders}}}}.dump());
  });

  // The organiser's page with its follow and like counts.
  http.Route("GET", "/api/v1/blue/info", [state, rider, logo = http.BaseUrl() + "/web/organiser/logo.png"](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (r.Param("oid") != "3") return Reply::Json(R"({"code":404,"error":"no such organiser"})");
    std::lock_guard<std::mutex> lock(state->mu);
    const bool follows = state->followers.count(uid) > 0;
    // The two counts go out as strings, while `isFollow` is a number.
    return Reply::Json(json{{"code", 200},
                            {"data",
                             {{"oid", 3}, {"name", Said(ContentLanguage(r), "Local organiser", "本地组织者")}, {"logo", logo},
                              {"followNum", std::to_string(state->followers.size())},
                              {"socialNum", std::to_string(state->likes)}, {"isFollow", follows ? 1 : 0},
                              {"desc", Said(ContentLanguage(r), "Club races round the Lakeside Loop", "环湖赛道上的俱乐部比赛")}}}}
                           .dump());
  });
  for (const char* path : {"/api/v1/blue/vFollow", "/api/v1/blue/vCancelFollow", "/api/v1/blue/vSocial"}) {
    const std::string p = path;
    http.Route("POST", p, [state, rider, p](const Request& r) {
      const uint32_t uid = rider(r);
      if (!uid) return Reply::Json(R"({"code":401,"msg":"sign in"})");
      json body = json::parse(r.body, nullptr, false);
      if (!body.is_object() || body.value("oid", 0) != 3) return Reply::Json(R"({"code":404,"error":"no such organiser"})");
      std::lock_guard<std::mutex> lock(state->mu);
      // Followers are a set, so following twice counts once and cancelling without following does
      // nothing. Likes are a bare count: each request adds one, whoever sends it.
      if (p == "/api/v1/blue/vFollow") state->followers.insert(uid);
      else if (p == "/api/v1/blue/vCancelFollow") state->followers.erase(uid);
      else ++state->likes;
      return Reply::Json(R"({"code":200,"data":{}})");
    });
  }

  // The form: one control per bridge message; a submit enrols and reports once loaded.
  // The organiser's page of the race when it is held offline.
  http.Route("GET", kOfflinePagePath, [](const Request&) {
    return Html("<!doctype html>\n<html><head><title>Organiser cup on the road</title></head>"
                "<body>Meet at the square at nine.</body></html>\n");
  });
  http.Route("GET", kFormPath, [state, rider](const Request& r) {
    // Checked before anything else, so a token put in the address fails visibly; the rider is
    // taken from the Authorization header.
    if (r.query.find("tk=") != std::string::npos)
      return Html("<html><head><title>Refused</title></head><body>token in the address</body></html>", 400);
    std::string onload;
    const std::string submit = r.Param("submit");
    // The bare form needs no sign-in; a submit does.
    if (!submit.empty()) {
      const uint32_t uid = rider(r);
      if (!uid) return Html("<html><head><title>Sign in</title></head><body></body></html>", 401);
      // "submit=join&team=Reds" calls Enrol with "Reds" and 2. Any value but "create" and "join"
      // enrols the rider alone and drops the team.
      const int joinOrCreate = submit == "create" ? 1 : submit == "join" ? 2 : 0;
      std::lock_guard<std::mutex> lock(state->mu);
      const int code = state->Enrol(uid, joinOrCreate ? r.Param("team") : "", joinOrCreate);
      // A refusal is an ordinary page with the code in its title, such as "Refused 453" for a name
      // already taken.
      if (code != 200) return Html("<html><head><title>Refused " + std::to_string(code) + "</title></head></html>", 200);
      // Set only after Enrol has accepted, so a refused submit reports no enrolment.
      onload = Msg(joinOrCreate == 1 ? "teamEnroll" : joinOrCreate == 2 ? "teamJoin" : "enroll", "");
    }
    std::string body = "<h1>Organiser enrolment</h1>\n<p>Enrol for the organiser's race, alone or with a team.</p>\n";
    auto control = [&](const std::string& cid, const std::string& message) { body += WebPageKit::Control(cid, cid, message); };
    control("close", Msg("close", ""));
    control("enroll", Msg("enroll", ""));
    control("paySuccess", Msg("paySuccess", ""));
    control("matchPackage", Msg("matchPackage", ""));
    control("teamEnroll", Msg("teamEnroll", ""));
    control("teamJoin", Msg("teamJoin", ""));
    control("pay", Msg("pay", json({{"appid", "wx-local"}, {"partnerid", "1900000109"}, {"prepayid", "wx-prepay-7101"},
                                    {"noncestr", "n7101"}, {"timestamp", 1490840662}, {"package", "Sign=WXPay"},
                                    {"sign", "S7101"}})
                                  .dump()));
    // Written by hand because Msg always adds a `message`, and this one has to lack it.
    control("payNoOrder", R"({"type":"pay"})");
    control("uploadAvatar", Msg("uploadAvatar", "uploadAvatar"));
    control("allowPermission", Msg("uploadAvatar", "AllowPermission"));
    // The address inside the message is percent-encoded: %3A stands for a colon and %2F for a
    // slash.
    control("browser", Msg("message", "https%3A%2F%2Forganiser.example%2Frules%3Fid%3D7101"));
    control("script", Msg("message", "javascript%3Aalert(1)"));
    return Html(WebPageKit::Page("Organiser enrolment", body, onload));
  });
}

}  // namespace quorin::testing
