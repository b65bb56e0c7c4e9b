/*
 * Answers medal, avatar and sponsor requests from one process-wide state that holds each rider's
 * medals and chosen avatar behind a mutex. Routing clears that state, loads the documents kept in
 * the server's store, and only then registers the handlers. Rider-specific handlers first turn the
 * Authorization header into a rider id, then lock, read or change that rider's record, and write
 * changes back before unlocking. The fixture's static functions work on the same state under the
 * same lock, while the medal art is drawn from the fixed catalogue alone.
 */
#include "local/LocalRewards.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "engine/image/Image.h"
#include "engine/render/ArtCanvas.h"
#include "net/http/RequestUrl.h"
#include "local/servers/LocalPictures.h"

#include "local/servers/LocalStore.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;
using F = LocalRewardsFixture;

// `mid` identifies a medal in request paths and kept documents, `rid` names its art, and `type` is
// what the release check compares with the posted type.
struct Medal {
  std::string mid, rid, name, type;
  float threshold = 0;  // the posted value that releases it; < 0: never by a check
  bool has = false;
  // Seconds since 1970; a `viewAt` of 0 means not seen yet, which both Unseen and the view route
  // rely on.
  int64_t viewAt = 0, obtainAt = 0;
  std::string rank = "7", desc;
};

// One rider's medals (had, seen) and the avatar the rider chose.
struct Rider {
  std::vector<Medal> medals;
  std::string chosen;
  bool Unseen() const {
    for (const Medal& m : medals)
      if (m.has && m.viewAt == 0) return true;
    return false;
  }
  // Only what a rider can change is kept; names, thresholds and texts come from the catalogue at
  // each start. A medal neither had nor seen is left out, and TakeUp then leaves it at its
  // catalogue values.
  json Kept() const {
    json got = json::object();
    for (const Medal& m : medals)
      if (m.has || m.viewAt) got[m.mid] = {{"has", m.has}, {"view_at", m.viewAt}, {"obtain_at", m.obtainAt}};
    return {{"medals", got}, {"chosen", chosen}};
  }
  // Walks the rider's own medals rather than the document, so a kept id that the catalogue lacks
  // is ignored, and a missing field leaves the present value as it is.
  void TakeUp(const json& j) {
    if (auto it = j.find("medals"); it != j.end() && it->is_object())
      for (Medal& m : medals)
        if (auto got = it->find(m.mid); got != it->end() && got->is_object()) {
          m.has = got->value("has", m.has);
          m.viewAt = got->value("view_at", m.viewAt);
          m.obtainAt = got->value("obtain_at", m.obtainAt);
        }
    chosen = j.value("chosen", chosen);
  }
};

// Each call gives fresh medals, so riders never share one. Threshold 0 (103) is met by a posted 0
// already, while the -1 of 104 to 106 keeps them out of the release check. 105 starts out owned
// and seen, so a new rider has nothing unseen; 106 is given by UploadMedals.
std::vector<Medal> Catalogue() {
  return {
      {"101", F::kCalMedal, "Calorie Starter", "cal", F::kCalThreshold, false, 0, 0, "41", "Burn 20 kcal"},
      {"102", F::kDistanceMedal, "First Kilometre", "distance", F::kDistanceThreshold, false, 0, 0, "88", "Ride 1 km"},
      {"103", F::kRaceMedal, "First Race", "match_num", 0, false, 0, 0, "12", "Finish 3 races"},
      {"104", "MEDAL_ELEV_1", "Climber", "elevation", -1, false, 0, 0, "5", "Climb 1000 m"},
      {"105", "MEDAL_CAL_0", "Old Burner", "cal", -1, true, 1690000000, 1690000000, "3", "Burn 5 kcal"},
      {"106", F::kRideMedal, "Weekend Rider", "days", -1, false, 0, 0, "20", "Ride on a weekend"},
  };
}

// Every rider's, kept per rider: the document "state <uid>" (a document "state" of a build
// that kept one for everybody is the local rider's).
struct State {
  std::mutex mu;
  std::map<uint32_t, Rider> riders;
  // Has no store behind it until RouteLocalRewards puts in a mirror of the HTTP server's store.
  testing::StoreMirror kept{nullptr, "rewards"};
  uint32_t localRider = 0;

  // The rider's medals and avatar (mu held): the catalogue's until the rider earns or sees one.
  Rider& Of(uint32_t uid) {
    // Even a read through here creates the rider's entry, which the next Keep writes too. The
    // reference stays good while other riders are added, since a std::map does not move its
    // elements, but Reset ends it.
    auto it = riders.find(uid);
    if (it == riders.end()) it = riders.emplace(uid, Rider{Catalogue(), ""}).first;
    return it->second;
  }
  // Writes what changed (mu held).
  void Keep() {
    // Hands over a document for every rider in memory, not just the changed one. The key, such as
    // "state 2001", must keep the prefix that RouteLocalRewards looks for when loading.
    std::vector<std::pair<std::string, json>> docs;
    for (const auto& [uid, rider] : riders) docs.emplace_back("state " + std::to_string(uid), rider.Kept());
    kept.Sync(docs);
  }
};

State& S() {
  static State s;
  return s;
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// A medal as the rider of `token` sees it: one had since before the account was made (kept by
// an earlier world, or the fixture's) is dated from the account's making.
json MedalJson(const Medal& m, const std::string& token) {
  // Without the hook `since` is 0 and the dates go out unchanged.
  const int64_t since = LocalRewardsFixture::accountMadeAt ? LocalRewardsFixture::accountMadeAt(token) : 0;
  // With an account made at 1700000000, a medal dated 1690000000 is shown as 1700000000. A 0 stays
  // 0, so an unseen medal does not turn into a seen one. Only the answer is adjusted, not the
  // rider's record.
  auto dated = [&](int64_t at) { return at > 0 && at < since ? since : at; };
  return {{"mid", m.mid},           {"rid", m.rid},       {"name", m.name}, {"type", m.type},
          {"is_has", m.has},        {"view_at", dated(m.viewAt)}, {"obtain_at", dated(m.obtainAt)},
          {"rank", m.rank},         {"desc", m.desc}};
}

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }

// A medal: a ribbon above a disc of its colour with a lighter rim; the middle keeps the plain colour.
std::string MedalPng(const uint8_t rgb[3]) {
  engine::Color c{rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1};
  // Moves each channel 40% of the way to white: a red of 230 (0.902) becomes about 0.941.
  engine::Color light{c.r + (1 - c.r) * 0.4f, c.g + (1 - c.g) * 0.4f, c.b + (1 - c.b) * 0.4f, 1};
  engine::render::ArtCanvas art(128, 128);
  art.FillPolygon({{34, 0}, {58, 0}, {72, 40}, {52, 44}}, {0.16f, 0.38f, 0.85f, 1});
  art.FillPolygon({{94, 0}, {70, 0}, {56, 40}, {76, 44}}, {0.85f, 0.2f, 0.2f, 1});
  // Drawn after the ribbons so that the disc, whose top is at y = 20, covers their ends at y = 40
  // to 44. The smaller disc on top leaves a light rim 8 pixels wide.
  art.FillCircle({64, 70}, 50, light);
  art.FillCircle({64, 70}, 42, c);
  art.StrokeCircle({64, 70}, 38, {light.r, light.g, light.b, 0.6f}, 2);
  return art.ToImage().EncodeToPNG();
}

}  // namespace

json LocalRewardsFixture::MedalRules() {
  if (!rulesOn) return json::array();
  // These targets are apart from the release thresholds: "cal" shows 20 here, while the release
  // check lets the medal go at 15.
  return json::array({{{"type", "cal"}, {"target", 20}, {"current", 5}},
                      {{"type", "distance"}, {"target", 1000}, {"current", 200}},
                      {{"type", "elevation"}, {"target", 0}, {"current", 0}},
                      {{"type", "match_num"}, {"target", 3}, {"current", 2}},
                      {{"type", "champion_num"}, {"target", 1}, {"current", 0}},
                      {{"type", "explore"}, {"target", 1}, {"current", 1}}});
}

// While the switch is on, each call reports the ride medal again and dates it anew. `viewAt` is
// not touched, so a medal the rider has already seen does not become unseen.
json LocalRewardsFixture::UploadMedals(uint32_t uid) {
  if (!uploadMedal) return json::array();
  State& s = S();
  std::lock_guard lock(s.mu);
  json out = json::array();
  for (auto& m : s.Of(uid).medals)
    if (m.rid == kRideMedal) {
      m.has = true;
      m.obtainAt = Now();
      out.push_back({{"mid", m.mid}, {"rid", m.rid}, {"name", m.name}});
    }
  s.Keep();
  return out;
}

bool LocalRewardsFixture::HasUnseenMedal(uint32_t uid) {
  State& s = S();
  std::lock_guard lock(s.mu);
  auto it = s.riders.find(uid);
  // Uses find instead of Of so that asking does not create an entry; an unknown rider is judged by
  // a fresh catalogue.
  return it == s.riders.end() ? Rider{Catalogue(), ""}.Unseen() : it->second.Unseen();
}

// Clears the memory only: nothing is written to the store here, and the accountMadeAt hook stays
// set.
void LocalRewardsFixture::Reset() {
  State& s = S();
  std::lock_guard lock(s.mu);
  s.riders.clear();
  rulesOn = false;
  uploadMedal = false;
}

std::string LocalRewardsFixture::ChosenAvatar(uint32_t uid) {
  State& s = S();
  std::lock_guard lock(s.mu);
  auto it = s.riders.find(uid);
  return it == s.riders.end() ? "" : it->second.chosen;
}

void RouteLocalRewards(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                       std::function<uint32_t()> localRider,
                       std::function<void(uint32_t rider, const std::string& aid)> onAvatarUse) {
  // Must come before loading, or riders of an earlier run would mix with those of this store. It
  // also turns rulesOn and uploadMedal off, so a switch meant for this run is set after routing.
  // It stands outside the block below because it takes the same mutex, which cannot be locked
  // twice by one thread.
  LocalRewardsFixture::Reset();
  {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.kept = testing::StoreMirror(http.Store(), "rewards");
    for (auto& [key, state] : s.kept.Load()) {
      if (!state.is_object()) continue;
      // `localRider` is called with the mutex held, so it must not call the fixture functions that
      // lock it.
      if (key == "state" && localRider) s.Of(localRider()).TakeUp(state);
      else if (key.rfind("state ", 0) == 0) s.Of(static_cast<uint32_t>(std::strtoul(key.c_str() + 6, nullptr, 10))).TakeUp(state);
    }
  }
  // Each answer is the asking rider's.
  auto guarded = [riderOf](std::function<Reply(uint32_t rider, const Request&)> answer) {
    return [riderOf, answer](const Request& r) {
      // The rider is looked up before a handler takes the mutex. Without a `riderOf` every rider
      // is 0 and each guarded request is refused.
      const uint32_t rider = riderOf ? riderOf(r.Header("Authorization")) : 0;
      if (rider == 0) return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(rider, r);
    };
  };
  http.Route("GET", std::string(RequestUrl::requestMedalUrl), guarded([](uint32_t rider, const Request& r) {
               State& s = S();
               std::lock_guard lock(s.mu);
               json list = json::array();
               for (const auto& m : s.Of(rider).medals) list.push_back(MedalJson(m, r.Header("Authorization")));
               return Envelope({{"types",
                                 {{"sort", {"cal", "distance", "match_num", "elevation", "days"}},
                                  {"titles", {"Calories", "Distance", "Races", "Climbing", "Riding days"}}}},
                                {"list", list}});
             }));
  const std::string detail(RequestUrl::requestShareMedalUrl), view(RequestUrl::viewMedalUrl);
  http.RoutePrefix("GET", detail, guarded([detail](uint32_t rider, const Request& r) {
                     State& s = S();
                     std::lock_guard lock(s.mu);
                     // What follows the prefix is the medal id, so a path ending in "103" right
                     // after it asks for medal 103.
                     const std::string mid = r.path.substr(detail.size());
                     for (const auto& m : s.Of(rider).medals)
                       if (m.mid == mid) return Envelope(MedalJson(m, r.Header("Authorization")));
                     return Reply::Json(R"({"code":404,"msg":"no such medal"})");
                   }));
  http.RoutePrefix("GET", view, guarded([view](uint32_t rider, const Request& r) {
                     State& s = S();
                     std::lock_guard lock(s.mu);
                     const std::string mid = r.path.substr(view.size());
                     // The first view sets the date and later ones leave it. An unknown id or a
                     // medal the rider lacks changes nothing and gets the same empty answer.
                     for (auto& m : s.Of(rider).medals)
                       if (m.mid == mid && m.has && m.viewAt == 0) m.viewAt = Now();
                     s.Keep();
                     return Envelope(json::object());
                   }));
  http.Route("POST", std::string(RequestUrl::confimShowMedalUrl), guarded([](uint32_t rider, const Request& r) {
               json body = json::parse(r.body, nullptr, false);
               // The kinds are checked before the typed get calls below, which throw on a
               // mismatch. Bad JSON fails at is_object.
               if (!body.is_object() || !body.contains("type") || !body["type"].is_string() || !body.contains("value") ||
                   !body["value"].is_number() || !body.contains("key") || !body["key"].is_string())
                 return Reply::Json(R"({"code":422,"msg":"type, value and key wanted"})");
               const std::string type = body["type"].get<std::string>();
               const double value = body["value"].get<double>();
               State& s = S();
               std::lock_guard lock(s.mu);
               json released = json::array();
               // A posted "cal" of 14 releases nothing and 15 releases 101; posting 15 again gives
               // an empty list, as the medal is now had. A medal released for the first time has
               // `viewAt` 0 and counts as unseen until the view route marks it.
               for (auto& m : s.Of(rider).medals)
                 if (m.type == type && !m.has && m.threshold >= 0 && value >= m.threshold) {
                   m.has = true;
                   m.obtainAt = Now();
                   released.push_back({{"mid", m.mid}, {"rid", m.rid}, {"name", m.name}});
                 }
               s.Keep();
               return Envelope(released);
             }));

  // The sponsor of the local race: a banner, a halfway tip and a loading picture, for the race's id only.
  for (const char* name : {"naming", "half", "loading"}) {
    const std::string n = name;
    // Points into static arrays, so the handler can keep the pointer after this function returns.
    const uint8_t* rgb = n == "naming" ? F::kSponsorBanner : n == "half" ? F::kSponsorHalf : F::kSponsorLoading;
    // The naming banner is a strip (the display's banner is eight times as wide as high); the
    // halfway tip and the loading picture fill a screen's shape.
    // Each is drawn when first asked for (only a sponsored race shows them), then kept.
    struct Picture {
      std::once_flag once;
      std::string png;
    };
    // Shared because the handler is stored as a copyable function and a once_flag cannot be
    // copied; all copies then use the same flag and picture.
    auto picture = std::make_shared<Picture>();
    auto draw = [picture, rgb, wide = n == "naming"]() -> const std::string& {
      // Requests that arrive together wait here for the one drawing. Afterwards the bytes are only
      // read, so no lock is needed.
      std::call_once(picture->once, [&] {
        picture->png = testing::LocalPictures::Sponsor(F::kSponsorName, {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1},
                                                       960, wide ? 120 : 540);
      });
      return picture->png;
    };
    // Not wrapped in `guarded`: a picture is served without a rider's token.
    http.Route("GET", std::string("/pictures/ad/") + name + ".png", [draw](const Request&) {
      Reply r;
      r.body = draw();
      r.contentType = "image/png";
      return r;
    });
  }
  http.Route("GET", "/api/v2/match/ad", guarded([](uint32_t, const Request& r) {
               // The id is compared as text, so just "7001" gets the sponsor record; another or a
               // missing id gets an empty object.
               if (r.Param("sid") != std::to_string(F::kSponsoredRace)) return Envelope(json::object());
               // Built from the request's Host header, so the picture addresses lead back to the
               // host and port the client used.
               const std::string base = "http://" + r.Header("Host") + "/pictures/ad/";
               return Envelope({{"naming", base + "naming.png"},
                                {"highlight", {{"logo", base + "naming.png"}, {"bgi", base + "half.png"}}},
                                {"arch", base + "naming.png"},
                                {"loading", {{"pc", ""}, {"mob", base + "loading.png"}}},
                                {"tip", {{"half", base + "half.png"}, {"hide30", ""}, {"last1000", ""}, {"slope", ""}, {"steep", ""}}},
                                {"stat_link", "https://sponsor.quorin.test/"}});
             }));

  // The avatar choice (the catalogue and its pictures are the library stand-ins').
  http.Route("POST", std::string(RequestUrl::changeAvatarUrl), guarded([onAvatarUse](uint32_t rider, const Request& r) {
               json body = json::parse(r.body, nullptr, false);
               if (!body.is_object() || !body.contains("type") || !body["type"].is_string() || !body.contains("avatar") ||
                   !body["avatar"].is_string())
                 return Reply::Json(R"({"code":422,"msg":"type and avatar wanted"})");
               // The id needs at least two digits after the prefix: "P50012" passes, "P5001" is
               // too short and "P500x1" fails on the letter.
               const std::string type = body["type"].get<std::string>(), aid = body["avatar"].get<std::string>();
               // Avatar ids are "P500" and a number.
               if (aid.size() < 6 || aid.rfind("P500", 0) != 0 ||
                   aid.find_first_not_of("0123456789", 4) != std::string::npos)
                 return Reply::Json(R"({"code":404,"msg":"no such avatar"})");
               // "view" is accepted but changes nothing; only "use" stores the choice.
               if (type != "view" && type != "use") return Reply::Json(R"({"code":422,"msg":"unknown type"})");
               std::string used;
               if (type == "use") {
                 State& s = S();
                 std::lock_guard lock(s.mu);
                 s.Of(rider).chosen = aid;
                 s.Keep();
                 used = aid;
               }
               // Called after the lock's block has ended, so the listener may itself call
               // ChosenAvatar or another function that takes the mutex.
               if (!used.empty() && onAvatarUse) onAvatarUse(rider, used);
               return Envelope(json::object());
             }));
}

void AddLocalMedalArt(engine::AssetBuilder& b) {
  b.Bundle("medal_items", {"medal"});
  // Every medal wears the same two pictures: drawn once each.
  const std::string owned = MedalPng(LocalRewardsFixture::kArtOwned), locked = MedalPng(LocalRewardsFixture::kArtLocked);
  // Going through the catalogue gives each medal its pair of entries, such as MEDAL_CAL_1.prefab
  // and MEDAL_CAL_1_N.prefab, so a medal added there gets its art without a change here. The
  // content added is PNG data despite the prefab ending.
  for (const auto& m : Catalogue()) {
    b.Add("Assets/_AB/Medal/_Items/" + m.rid + ".prefab", owned);
    b.Add("Assets/_AB/Medal/_Items/" + m.rid + "_N.prefab", locked);
  }
}

}  // namespace quorin::app
