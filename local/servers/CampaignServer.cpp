/*
 * Serves a campaign with one running and one ended activity: banners, tasks, rewards, prize draws,
 * a list of awards and the pictures they show. Open restores the stored riders and then registers
 * the routes; most of them pass through a wrapper that turns the Authorization header into a rider
 * id. Progress is not stored but counted from the rider's rides since enrolment, while what was
 * collected, drawn and awarded is kept in that rider's State. Rides are fetched before the lock is
 * taken, and the State is then read or changed under it. Three fields, bigPrizeWins, broadcasts
 * and firstTaskJump, are common to all riders: they live in world_ and are copied into a State
 * whenever one is handed out.
 */
#include "local/servers/CampaignServer.h"

#include "local/servers/LocalStore.h"

#include "local/servers/ContentLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <charconv>
#include <map>
#include <mutex>
#include <ctime>
#include <exception>
#include <future>

#include <qrencode.h>

#include "engine/image/Image.h"
#include "local/servers/LocalPictures.h"

namespace quorin::testing {

using json = nlohmann::json;
using Request = LocalHttpServer::Request;
using Reply = LocalHttpServer::Reply;

namespace {

constexpr int64_t kDay = 86400;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }
// The code is a member of the JSON body, where "error" takes the place of "data".
Reply Code(int code, const std::string& error) { return Reply::Json(json{{"code", code}, {"error", error}}.dump()); }

// Today's date as the reward records show it ("2027.01.02").
std::string Today() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct; plain localtime shares one buffer between the
  // server's threads.
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y.%m.%d", &local);
  return text;
}

// A missing member or one that is not a number counts as 0, so an incomplete ride record does not
// throw.
double Number(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

int ParamInt(const Request& r, const std::string& name, int fallback) {
  std::string v = r.Param(name);
  int out = fallback;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // The whole value must be a number that fits. For "12x" the parser has already put 12 into out,
  // so the fallback is returned explicitly; empty and overflowing values end here too.
  if (ec != std::errc() || p != v.data() + v.size()) return fallback;
  return out;
}

}  // namespace

std::string CampaignServer::QrPicture(const std::string& text) {
  // Version 0 lets the library pick the smallest symbol that holds the text, and the last argument
  // keeps upper and lower case apart. The result belongs to the caller and is freed below.
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  // The white border is four modules wide on each side, as readers need one to find the code. A 21
  // module symbol gives (21 + 8) * 4 = 116 pixels a side.
  const int quiet = 4, scale = 4, n = code->width, side = (n + 2 * quiet) * scale;
  engine::Image img(side, side, engine::Color32{255, 255, 255, 255});
  // The library packs several flags into each module's byte; the lowest bit alone says whether it
  // is dark. Each dark module becomes a 4 x 4 block of pixels.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (code->data[y * n + x] & 1)
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            img.SetPixel((x + quiet) * scale + dx, (y + quiet) * scale + dy, engine::Color32{0, 0, 0, 255});
  QRcode_free(code);
  return img.EncodeToPNG();
}

std::string CampaignServer::Picture(const std::string& name) {
  // Each page visit asks again for the same few pictures: drawn once, kept (a bounded few, as
  // the names come from the request). A request for a picture being drawn waits for that one
  // drawing.
  // Never destroyed: a drawing may still be under way while the process exits.
  static auto* mutex = new std::mutex;
  // Holds futures and not finished strings, so an entry can be claimed before its picture exists;
  // shared ones, because several requests may wait on the same drawing.
  static auto* drawn = new std::map<std::string, std::shared_future<std::string>>;
  std::promise<std::string> drawing;
  bool kept = false;
  {
    std::unique_lock lock(*mutex);
    if (auto it = drawn->find(name); it != drawn->end()) {
      std::shared_future<std::string> picture = it->second;
      // Released before waiting, or one slow drawing would hold up requests for every other
      // picture.
      lock.unlock();
      return picture.get();
    }
    if (drawn->size() < 64) {
      // Claimed under the same lock as the lookup, so two requests cannot both find the name
      // missing and draw it. Once 64 names are held, a further one is drawn anew for each request.
      drawn->emplace(name, drawing.get_future().share());
      kept = true;
    }
  }
  try {
    // Drawn with the lock released, so other names can be looked up or drawn meanwhile.
    std::string png = Draw(name);
    if (kept) drawing.set_value(png);
    return png;
  } catch (...) {
    // Passes the failure on to the requests waiting on this name; without it they would get a
    // broken promise error when the promise is destroyed.
    if (kept) drawing.set_exception(std::current_exception());
    throw;
  }
}

std::string CampaignServer::Draw(const std::string& name) {
  if (name == "qr") return QrPicture(kContactLink);
  // The banners carry their subject in the language they were asked in ("banner0-zh").
  if (name.rfind("banner", 0) == 0 && name.size() >= 7 && (name[6] == '0' || name[6] == '1')) {
    // The test above lets just '0' and '1' through, so the digit is a valid index into the
    // colours. "banner1-zh" gives index 1 and the Chinese title; any other ending gives the
    // English one.
    const int i = name[6] - '0';
    const bool zh = name.size() > 7 && name.substr(7) == "-zh";
    engine::Color c{kBannerColours[i][0] / 255.0f, kBannerColours[i][1] / 255.0f, kBannerColours[i][2] / 255.0f, 1};
    const char* title = i == 0 ? (zh ? "骑进春天" : "Ride into spring") : (zh ? "冬季杯赛" : "The winter cup");
    return LocalPictures::Banner(title, c, 750, 300);
  }
  // Prizes and awards: a picture of what they are, in their own colour, with no words on it
  // (the page names them in the rider's language).
  static const std::map<std::string, std::string> kSubjects = {
      {"jersey", "tshirt-crew"}, {"bottle", "cup-water"}, {"badge", "star-circle"}, {"cap", "crown"}, {"prize", "gift"}};
  auto subject = kSubjects.find(name);
  // A name without a subject still gets a picture, the gift, so this path has no "not found" case.
  return LocalPictures::Poster(subject == kSubjects.end() ? "gift" : subject->second, LocalPictures::ColourOf(name), 256, 256);
}

// Gives a full address because clients receive it as it stands. The ".png" added here is cut off
// again by the image route before the name reaches Picture.
std::string CampaignServer::Img(const std::string& name) const { return http_.BaseUrl() + "/campaign/img/" + name + ".png"; }

// For a check that just says yes or no: each accepted token is rider 1, so all of them share one
// state. An empty check accepts nobody.
CampaignServer::CampaignServer(LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid)
    : http_(http),
      riderOf_([tokenValid](const std::string& t) -> uint32_t { return tokenValid && tokenValid(t) ? 1 : 0; }),
      localRider_(1),
      openedAt_(Now()) {
  Open();
}

// For several riders: riderOf gives the id behind a token, and 0 for a token to be refused.
// localRider is the one meant by the calls that take no id.
CampaignServer::CampaignServer(LocalHttpServer& http, std::function<uint32_t(const std::string&)> riderOf,
                               uint32_t localRider)
    : http_(http), riderOf_(std::move(riderOf)), localRider_(localRider), openedAt_(Now()) {
  Open();
}

// Finds a rider's state or makes a new one. The caller must hold mu_, since this may add to
// riders_.
CampaignServer::State& CampaignServer::Of(uint32_t uid) {
  auto it = riders_.find(uid);
  if (it == riders_.end()) {
    State fresh = State{};
    it = riders_.emplace(uid, std::move(fresh)).first;
  }
  State& s = it->second;
  // Copied again at each call, as an Edit made through another rider may have changed the common
  // values since.
  s.bigPrizeWins = world_.bigPrizeWins;
  s.broadcasts = world_.broadcasts;
  s.firstTaskJump = world_.firstTaskJump;
  return s;
}

// The steps depend on their order: Reset clears the riders, the stored ones are then loaded, and
// the routes come last so that a request finds the restored state.
void CampaignServer::Open() {
  // A banner takes some 10 ms to draw: those of the home page are ready before it asks. The
  // Chinese ones are drawn when first asked for (drawing them would bring the Chinese face's
  // glyphs into memory for a rider who reads English).
  banners_ = std::async(std::launch::async, [] {
    // The results are dropped; the calls are made to fill Picture's store. The future goes into a
    // member because a discarded one from std::async would wait here until the drawing ended.
    for (const char* name : {"banner0", "banner1"}) (void)Picture(name);
  });
  Reset();
  {
    std::lock_guard lock(mu_);
    // Each rider's state: the document "state <uid>" (a document "state" of a build that kept
    // one for everybody is the local rider's).
    for (auto& [key, kept] : kept_.Load()) {
      if (!kept.is_object()) continue;
      uint32_t uid = 0;
      if (key == "state") uid = localRider_;
      else if (key.rfind("state ", 0) == 0) uid = static_cast<uint32_t>(std::strtoul(key.c_str() + 6, nullptr, 10));
      // Id 0 stands for "no rider" in the wrapper below as well, so a key without a usable number
      // is left out.
      if (uid == 0) continue;
      State& st = Of(uid);
      st.enrolled = kept.value("enrolled", st.enrolled);
      st.ridesBefore = kept.value("rides_before", 0);
      for (const char* member : {"collected", "drawn"})
        for (auto& id : kept.value(member, json::array()))
          if (id.is_number_integer()) (member[0] == 'c' ? st.collected : st.drawn).insert(id.get<int>());
      // What an earlier build kept as statuses (2: collected, drawn).
      if (kept.value("reward_task_status", 0) == 2) st.collected.insert(kRewardTask);
      // Older status fields and newer lists may both name the same prize; the sets keep it once.
      if (kept.value("group_one_status", 0) >= 2) st.drawn.insert(kGroupOne);
      if (kept.value("big_prize_status", 0) >= 2) st.drawn.insert(kGrandPrize);
      for (auto& r : kept.value("records", json::array()))
        if (r.is_object())
          st.records.push_back({r.value("type", ""), r.value("name", ""), r.value("img", ""), r.value("get_at", ""),
                                r.value("code_img", ""), r.value("status", 0), r.value("contact", "")});
    }
  }
  // Each answer is the asking rider's.
  auto guarded = [this](std::function<Reply(uint32_t rider, const Request&)> answer) {
    // Wraps a handler so that it runs for a known rider only. The id is looked up without holding
    // mu_, and the handlers take the lock themselves where they need it.
    return [this, answer](const Request& r) {
      const uint32_t rider = riderOf_ ? riderOf_(r.Header("Authorization")) : 0;
      if (rider == 0) return Code(401, "token expired");
      return answer(rider, r);
    };
  };
  // The running activity's banner opens the task centre of a rider who joined it (status 1).
  http_.Route("GET", "/api/v2/match/activity/banner", guarded([this](uint32_t rider, const Request& r) {
    const std::string zh = ContentLanguage(r) == "zh-cn" ? "-zh" : "";
    bool joined = false;
    {
      // The lock covers the one flag that is read; the reply is put together after it is released.
      std::lock_guard lock(mu_);
      joined = Of(rider).enrolled;
    }
    json list = json::array({{{"actid", kActivity}, {"banner", Img("banner0" + zh)}, {"status", joined ? 1 : 0}, {"ended", false}},
                             {{"actid", kEndedActivity}, {"banner", Img("banner1" + zh)}, {"status", 1}, {"ended", true}}});
    return Envelope(list);
  }));
  // The running activity's row is marked while the rider has not joined it or has a reward to
  // collect or a prize to draw there.
  http_.Route("GET", "/api/v2/match/activity/list", guarded([this](uint32_t rider, const Request& r) {
    const std::string lang = ContentLanguage(r);
    const std::vector<json> rides = RidesOfRider(rider);
    // Starts as true, which is the answer for a rider who has not joined.
    bool hint = true;
    {
      std::lock_guard lock(mu_);
      const State& st = Of(rider);
      if (st.enrolled) {
        const Earned e = Count(st, rides);
        // Each clause pairs something earned with it not yet being collected or drawn. After one
        // free ride the first clause holds; once that badge is collected the mark goes out until
        // another clause holds.
        hint = (e.freeRides >= 1 && !st.collected.count(kRideTask)) ||
               (e.rides >= kRidesToDo && !st.collected.count(kRewardTask)) ||
               (e.WeekOneDone() && !st.drawn.count(kGroupOne)) || (e.WeekTwoDone() && !st.drawn.count(kGroupTwo)) ||
               (e.WeekOneDone() && e.WeekTwoDone() && !st.drawn.count(kGrandPrize));
      }
    }
    return Envelope(json::array({{{"actid", kActivity}, {"name", Said(lang, "Spring Festival", "春节活动")}, {"has_hint", hint}},
                                 {{"actid", kEndedActivity}, {"name", Said(lang, "Winter Cup", "冬季杯")}, {"has_hint", false}}}));
  }));
  http_.Route("GET", "/api/v2/match/activity/awards", guarded([this](uint32_t rider, const Request& r) {
    const int page = ParamInt(r, "page", 1), size = ParamInt(r, "size", 20);
    std::lock_guard lock(mu_);
    const State& st = Of(rider);
    json awards = json::array();
    // Newest first, as the rider's list shows them.
    const int n = static_cast<int>(st.records.size());
    // Pages count from 1 and the index runs backwards through the records. With 45 records, page 3
    // of size 20 covers i from 40 to 44, which are records 4 down to 0. Page 0 would start at -20,
    // so the loop ends at once with an empty list, while count still gives the total.
    for (int i = (page - 1) * size; i < page * size && i < n && i >= 0; ++i) {
      const Record& rec = st.records[static_cast<size_t>(n - 1 - i)];
      awards.push_back({{"type", rec.type}, {"name", rec.name}, {"img", rec.img}, {"get_at", rec.get_at},
                        {"code_img", rec.code_img}, {"status", rec.status}, {"contact", rec.contact}});
    }
    return Envelope({{"page", page}, {"size", size}, {"count", n}, {"awards", awards}});
  }));
  http_.Route("GET", "/api/v2/match/broadcasts/activity", guarded([this](uint32_t, const Request&) {
    std::lock_guard lock(mu_);
    return Envelope(world_.broadcasts);
  }));
  // Not wrapped in guarded, so a picture loads without an Authorization header, as from a plain
  // image tag.
  http_.RoutePrefix("GET", "/campaign/img/", [](const Request& r) {
    std::string name = r.path.substr(std::string("/campaign/img/").size());
    // Drops the last four characters, the ".png" that Img added: "qr.png" becomes "qr". Shorter
    // names stay as they are.
    if (name.size() > 4) name.resize(name.size() - 4);
    Reply reply = Reply::Text(Picture(name));
    reply.contentType = "image/png";
    return reply;
  });
  // "/api/v2/match/activity/{id}[/enroll|/mission|/draw|/luckdraw]"
  auto activity = guarded([this](uint32_t rider, const Request& r) {
    // Splits the path into the id and the call: "7/mission" gives rest "7" and tail "mission", and
    // a path with no slash leaves tail empty.
    std::string rest = r.path.substr(std::string("/api/v2/match/activity/").size());
    std::string tail;
    if (auto slash = rest.find('/'); slash != std::string::npos) {
      tail = rest.substr(slash + 1);
      rest.resize(slash);
    }
    int actid = 0;
    auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), actid);
    // The whole segment must be a number, so "7x" and an empty id are refused like an unknown
    // activity.
    if (ec != std::errc() || p != rest.data() + rest.size()) return Code(404, "no such activity");
    if (actid != kActivity && actid != kEndedActivity) return Code(404, "no such activity");
    // The rider's rides, read before the campaign's lock is taken (the history has its own).
    const std::vector<json> rides = RidesOfRider(rider);
    std::lock_guard lock(mu_);
    // Stores the riders on each return below, so no branch has to remember to. It is declared
    // after the lock and therefore destroyed before it, which means Keep runs with mu_ still held
    // and after the reply is built.
    struct KeepAfter {
      CampaignServer& server;
      ~KeepAfter() { server.Keep(); }
    } keep{*this};
    State& st = Of(rider);
    // Answered before the enrolment test, so a rider can read about either activity without having
    // joined.
    if (r.method == "GET" && tail.empty()) return Envelope(Detail(st, actid, openedAt_, ContentLanguage(r)));
    if (r.method == "POST" && tail == "enroll") {
      if (actid != kActivity) return Code(403, "the activity has ended");
      // The tasks count the rides from the enrolment on.
      if (!st.enrolled) st.ridesBefore = static_cast<int>(rides.size());
      // Set after the test above, so enrolling twice keeps the first starting point: a rider who
      // joined with 12 rides and calls again at 15 still has 3 counted.
      st.enrolled = true;
      return Envelope(nullptr);
    }
    // From here on the calls need the running activity and a rider who joined it.
    if (actid != kActivity || !st.enrolled) return Code(403, "not enrolled");
    const Earned earned = Count(st, rides);
    if (r.method == "GET" && tail == "mission") return Envelope(Missions(st, earned, openedAt_, ContentLanguage(r)));
    // Parsing without exceptions gives a discarded value for bad JSON; that is no object, so the
    // next test turns it into a 400. An unknown POST call without a tgid ends there too.
    json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("tgid") || !body["tgid"].is_number_integer())
      return Code(400, "tgid missing");
    const int tgid = body["tgid"].get<int>();
    if (r.method == "POST" && tail == "draw") {
      // A task's reward, once the task is done, once.
      const int tid = body.contains("tid") && body["tid"].is_number_integer() ? body["tid"].get<int>() : 0;
      // Both rewarded tasks belong to the first group, so any other tgid leaves this false and
      // gets the 409.
      const bool done = tgid == kGroupOne && ((tid == kRideTask && earned.freeRides >= 1) ||
                                              (tid == kRewardTask && earned.rides >= kRidesToDo));
      if (!done || st.collected.count(tid)) return Code(409, "nothing to collect");
      // The check and this insert happen under one lock, so two requests at the same moment cannot
      // both collect the reward.
      st.collected.insert(tid);
      if (tid == kRideTask) {
        st.records.push_back({"badge", "Badge", Img("badge"), Today(), "", 0, ""});
        return Envelope({{"award", {{"name", "Badge"}, {"img", Img("badge")}, {"type", "badge"}, {"manual", json::object()}}}});
      }
      // Only the reward task is left here, as done is true for just the two tasks and the other
      // has returned.
      st.records.push_back({"equipment", "Festival Jersey", Img("jersey"), Today(), "", 0, ""});
      return Envelope({{"award",
                        {{"name", "Festival Jersey"},
                         {"img", Img("jersey")},
                         {"type", "equipment"},
                         {"equipment", {{"male_eid", "J100"}, {"female_eid", "J101"}, {"has_expire", false}}},
                         {"manual", json::object()}}}});
    }
    if (r.method == "POST" && tail == "luckdraw") {
      // A week's prize once its tasks are done, the grand prize once both weeks' are; each
      // drawn once.
      const bool ready = tgid == kGroupOne   ? earned.WeekOneDone()
                         : tgid == kGroupTwo ? earned.WeekTwoDone()
                         : tgid == kGrandPrize && earned.WeekOneDone() && earned.WeekTwoDone();
      // Unlike a reward, a draw that is not ready or already used is a normal answer with no win,
      // not an error.
      if (!ready || st.drawn.count(tgid)) return Envelope({{"win", 0}});
      // Marked before the outcome is decided, so a grand prize draw that does not win is used up
      // as well. The two weekly draws win whenever they are ready.
      st.drawn.insert(tgid);
      if (tgid == kGrandPrize && !st.bigPrizeWins) return Envelope({{"win", 0}});
      const std::string name = tgid == kGrandPrize ? "Smart Trainer" : tgid == kGroupOne ? "Water Bottle" : "Cap";
      const std::string img = tgid == kGrandPrize ? "prize" : tgid == kGroupOne ? "bottle" : "cap";
      // A won prize carries the address of the QR picture, which the award list hands on as
      // code_img.
      st.records.push_back({"manual", name, Img(img), Today(), Img("qr"), 0, "Call 555-0100"});
      return Envelope({{"win", 1}, {"award", {{"name", name}, {"img", Img(img)}, {"type", "manual"}}}});
    }
    return LocalHttpServer::Reply::Unserved(Code(404, "unknown call"));
  });
  // The prefix also covers the paths ending in banner, list and awards registered above. Those
  // must reach their own handlers: here "banner" would fail the number test and come back as 404.
  http_.RoutePrefix("GET", "/api/v2/match/activity/", activity);
  http_.RoutePrefix("POST", "/api/v2/match/activity/", activity);
}

// The callers pass openedAt_ as now, so the dates are fixed when the server opens and do not drift
// between requests.
json CampaignServer::Detail(const State& st, int actid, int64_t now, const std::string& language) const {
  const bool running = actid == kActivity;
  auto said = [&](const char* en, const char* zh) { return Said(language, en, zh); };
  // The running activity began a day before now and ends 7 days after it; the ended one ran from
  // 30 to 4 days before. Here the running one's status is -1 until the rider joins and 0
  // afterwards, unlike the banner list, where joined is 1.
  json info = {{"actid", actid},
               {"name", running ? said("Spring Festival", "春节活动") : said("Winter Cup", "冬季杯")},
               {"subject", running ? said("Ride into spring", "骑进春天") : said("The winter cup", "冬季杯赛")},
               {"subtitle", "unused"},
               {"start_at", running ? now - kDay : now - 30 * kDay},
               {"end_at", running ? now + 7 * kDay : now - 4 * kDay},
               {"rules", running ? said("Ride, collect, draw.", "骑行、收集、抽奖。") : said("Over.", "已结束。")},
               {"status", running ? (st.enrolled ? 0 : -1) : 0},
               {"stage", 1}};
  json awards = json::array({{{"name", said("Festival Jersey", "节日骑行服")}, {"img", Img("jersey")}, {"from", said("Week 1", "第1周")}},
                             {{"name", said("Water Bottle", "水壶")}, {"img", Img("bottle")}, {"from", "  "}}});
  return {{"info", info}, {"grand_prize", {{"name", said("Smart Trainer", "智能骑行台")}, {"img", Img("prize")}}}, {"awards", awards}};
}

// Works out progress from the rides alone, in a single pass that must see them oldest first, since
// climbing depends on what came before.
CampaignServer::Earned CampaignServer::Count(const State& st, const std::vector<json>& rides) {
  Earned e;
  // Skips the rides made before enrolment: with 12 before and 15 now, indexes 12 to 14 count. A
  // negative start is raised to 0, because as a size_t it would become huge; a list shorter than
  // the start gives no progress.
  for (size_t i = static_cast<size_t>(std::max(st.ridesBefore, 0)); i < rides.size(); ++i) {
    const json& ride = rides[i];
    if (!ride.is_object()) continue;
    const int type = static_cast<int>(Number(ride, "type"));
    if (type >= 200) continue;  // a row is no ride
    // The climbing counts once week 1's tasks are done (from the ride after).
    if (e.WeekOneDone()) e.climbed += std::max(0.0, Number(ride, "elevation"));
    // Raised after the climbing test above, so the ride that completes week 1 adds nothing to the
    // climb.
    ++e.rides;
    // The last two digits decide: types 12 and 112 are free rides, while 212 was already skipped
    // as a row.
    if (type % 100 == 12) ++e.freeRides;
  }
  return e;
}

json CampaignServer::Missions(const State& st, const Earned& e, int64_t now, const std::string& language) const {
  auto said = [&](const char* en, const char* zh) { return Said(language, en, zh); };
  // A task with a reward: 0 open, 1 done (its reward waits), 2 collected; one without: 2 once done.
  auto status = [&](int tid, bool done, bool rewarded) { return !done ? 0 : !rewarded || st.collected.count(tid) ? 2 : 1; };
  // For a draw: 2 once drawn, 1 when it is ready, 0 before that. Drawn is tested first, so a used
  // draw cannot show as ready again.
  auto prize = [&](int tgid, bool done) { return st.drawn.count(tgid) ? 2 : done ? 1 : 0; };
  const bool freeRide = e.freeRides >= 1, rides = e.rides >= kRidesToDo;
  // num is the plain count and is not capped at total, so three free rides are sent as 3 of 1.
  json rideTask = {{"tid", kRideTask},
                   {"name", said("Ride a free route", "骑一条自由路线")},
                   {"total", 1},
                   {"num", e.freeRides},
                   {"status", status(kRideTask, freeRide, true)},
                   {"award", {{"name", said("Badge", "徽章")}, {"img", Img("badge")}}},
                   {"index", 1},
                   {"jump", st.firstTaskJump}};
  json rewardTask = {{"tid", kRewardTask},
                     {"name", said("Ride 5 times", "骑行5次")},
                     {"total", kRidesToDo},
                     {"num", e.rides},
                     {"status", status(kRewardTask, rides, true)},
                     {"award", {{"name", said("Festival Jersey", "节日骑行服")}, {"img", Img("jersey")}}},
                     {"index", 2},
                     {"jump", {{"mode", 0}, {"page", 0}}}};
  // A group's num counts finished tasks, not rides: with the free ride done and the ride count not
  // yet reached it is 1 of 2.
  json one = {{"tgid", kGroupOne},   {"name", said("Week 1", "第1周")},  {"start_at", now - kDay}, {"end_at", now + 6 * kDay},
              {"total", 2},          {"num", int{freeRide} + int{rides}},
              {"status", prize(kGroupOne, e.WeekOneDone())},
              {"tasks", json::array({rideTask, rewardTask})},
              {"award", {{"text", said("Draw Week 1", "第1周抽奖")}, {"name", said("Water Bottle", "水壶")}, {"img", Img("bottle")}}},
              {"pre_cond", {{"tgid", 0}, {"name", ""}}}};
  // The fraction is cut off, so 499.9 metres are sent as 499.
  const int climbed = static_cast<int>(e.climbed);
  // This task has no reward to collect, so its status goes straight from 0 to 2.
  json locked = {{"tid", kLockedTask}, {"name", said("Climb 500 m", "爬升500米")}, {"total", kMetresToClimb}, {"num", climbed},
                 {"status", status(kLockedTask, e.WeekTwoDone(), false)},
                 {"index", 1},         {"jump", {{"mode", 0}, {"page", 3}}}};
  // pre_cond only tells the page that week 1 comes first; the rule itself is kept by Count, which
  // adds no climbing until then.
  json two = {{"tgid", kGroupTwo},  {"name", said("Week 2", "第2周")}, {"start_at", now - kDay}, {"end_at", now + 13 * kDay},
              {"total", 1},         {"num", int{e.WeekTwoDone()}},
              {"status", prize(kGroupTwo, e.WeekTwoDone())},
              {"tasks", json::array({locked})},
              {"award", {{"text", ""}, {"name", said("Cap", "骑行帽")}, {"img", Img("cap")}}},
              {"pre_cond", {{"tgid", kGroupOne}, {"name", said("Week 1", "第1周")}}}};
  // Counts finished weeks, whether or not their prizes were drawn. At 2 the grand prize is ready.
  const int weeks = int{e.WeekOneDone()} + int{e.WeekTwoDone()};
  json progress = {{"total", 2},
                   {"num", weeks},
                   {"status", prize(kGrandPrize, weeks == 2)},
                   {"prize", {{"text", said("Draw the grand prize", "抽取大奖")}, {"name", said("Smart Trainer", "智能骑行台")}, {"img", Img("prize")}}}};
  return {{"groups", json::array({one, two})}, {"progress", progress}};
}

// Writes every rider's document and must be called with mu_ held. The common fields of world_ are
// not stored, so they start from Reset's values at the next Open.
void CampaignServer::Keep() {
  std::vector<std::pair<std::string, json>> docs;
  for (const auto& [uid, st] : riders_) {
    json records = json::array();
    for (const Record& r : st.records)
      records.push_back({{"type", r.type}, {"name", r.name}, {"img", r.img}, {"get_at", r.get_at},
                         {"code_img", r.code_img}, {"status", r.status}, {"contact", r.contact}});
    // The key and member names are the ones Open reads back; it takes the id from the seventh
    // character on, so "state 5" has to keep this form.
    docs.emplace_back("state " + std::to_string(uid),
                      json{{"enrolled", st.enrolled}, {"rides_before", st.ridesBefore}, {"collected", st.collected},
                           {"drawn", st.drawn}, {"records", records}});
  }
  kept_.Sync(docs);
}

void CampaignServer::SetRides(RidesOf rides) {
  std::lock_guard lock(mu_);
  ridesOf_ = std::move(rides);
}

std::vector<json> CampaignServer::RidesOfRider(uint32_t uid) const {
  RidesOf rides;
  {
    std::lock_guard lock(mu_);
    // The function is copied under the lock and called after it is released, because the history
    // behind it has a lock of its own and holding both could deadlock.
    rides = ridesOf_;
  }
  // With no source set, a rider simply has no rides.
  return rides ? rides(uid) : std::vector<json>{};
}

CampaignServer::Earned CampaignServer::EarnedBy(uint32_t uid) const {
  const std::vector<json> rides = RidesOfRider(uid);
  const State st = Snapshot(uid);
  // A rider who has not joined has no starting point yet, so counting would take in the whole
  // history; an empty result is returned instead.
  return st.enrolled ? Count(st, rides) : Earned{};
}

void CampaignServer::Edit(const std::function<void(State&)>& change) { Edit(localRider_, change); }

CampaignServer::State CampaignServer::Snapshot() const { return Snapshot(localRider_); }

// Runs the change under mu_ and then copies the three common fields back into world_, so setting
// broadcasts through one rider sets them for all. Nothing is stored here; the next Keep picks it
// up.
void CampaignServer::Edit(uint32_t uid, const std::function<void(State&)>& change) {
  std::lock_guard lock(mu_);
  State& s = Of(uid);
  change(s);
  world_.bigPrizeWins = s.bigPrizeWins;
  world_.broadcasts = s.broadcasts;
  world_.firstTaskJump = s.firstTaskJump;
}

// Returns a copy and, unlike Of, adds no entry for an unknown rider, who gets the defaults with
// the common fields.
CampaignServer::State CampaignServer::Snapshot(uint32_t uid) const {
  std::lock_guard lock(mu_);
  State s = world_;
  if (auto it = riders_.find(uid); it != riders_.end()) {
    s = it->second;
    s.bigPrizeWins = world_.bigPrizeWins;
    s.broadcasts = world_.broadcasts;
    s.firstTaskJump = world_.firstTaskJump;
  }
  return s;
}

void CampaignServer::Reset() {
  std::lock_guard lock(mu_);
  // Clears the riders in memory and leaves the stored documents alone, which lets Open call this
  // before loading them.
  riders_.clear();
  world_ = State{};
  world_.broadcasts = json::array({{{"uid", 77}, {"user_name", "Mira"}, {"actid", kActivity}, {"tgid", kGroupOne},
                                    {"tid", kRewardTask}, {"aid", 1}, {"name", "Festival Jersey"}, {"time", 1766800000}},
                                   {{"uid", 78}, {"user_name", "Oskar"}, {"actid", kActivity}, {"tgid", 0}, {"tid", 0},
                                    {"aid", 2}, {"name", "Smart Trainer"}, {"time", 1766800100}}});
}

// Adds test awards for the local rider. The names run on from the records already there: with 3
// present, adding 2 gives "Prize 4" and "Prize 5". The first of each batch has a code picture and
// status 1, the rest have neither.
void CampaignServer::AddRecords(int n) {
  std::lock_guard lock(mu_);
  State& s = Of(localRider_);
  for (int i = 0; i < n; ++i)
    s.records.push_back({"manual", "Prize " + std::to_string(s.records.size() + 1), Img("prize"), "2026.12.01",
                         i == 0 ? Img("qr") : "", i == 0 ? 1 : 0, "Call 555-0100"});
}

}  // namespace quorin::testing
