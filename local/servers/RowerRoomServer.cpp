/*
 * Serves rowing rooms and their races on top of the shared room core. Impl fills in the core's
 * hooks for seats, bots, lanes and answers, and adds the event routes for a race's detail, ranking
 * and posted results. Starting a room gives it an event id and lanes; the core keeps these as a
 * race, which the event routes look up by that id. The public calls let a script build rooms, post
 * results and read the same state, each under the core's mutex apart from options().
 */
#include "local/servers/RowerRoomServer.h"

namespace quorin::testing {

namespace {

constexpr const char* kPrefix = "/api/v2/match/row/room/";
constexpr const char* kEventPrefix = "/api/v2/match/row/event/";

const std::vector<std::pair<int, int>>& Distances() {
  static const std::vector<std::pair<int, int>> d = {{1, 500}, {2, 1000}, {3, 2000}};
  return d;
}

// An unknown id falls back to 500, the distance of id 1.
int DistanceOf(int did) {
  for (auto [id, v] : Distances())
    if (id == did) return v;
  return 500;
}

}  // namespace

struct RowerRoomServer::Impl : RoomServerCore::State {
  // Rooms count from 5701. The first one gets code 770000 + 5701 = 775701 and, if made by a create
  // request, password 1000 + (5701 * 7919) % 9000 = 3219.
  Impl() : State({kPrefix, 5701, kFirstEid, 770000, 1000, 9000}) {}
  Options options;
  uint32_t nextBot = kFirstBotUid;

  // The room answer as `uid` sees it: the password only for the room's seated members.
  json RoomAnswer(const Room& r, uint32_t uid) const override {
    // A watcher is in the room but not seated, so the password field stays blank for watchers. It
    // is also blank for seated members unless `open` is 2.
    bool seated = false;
    json players = json::array();
    for (const auto& m : r.members) {
      if (m.uid == uid && m.type != 3) seated = true;
      players.push_back({{"uid", m.uid}, {"type", m.type}, {"ready", m.ready ? 1 : 0}});
    }
    return {{"owner", r.owner},
            {"eid", r.eid},
            {"no", r.no},
            {"code", r.code},
            {"timestamp", r.timestamp},
            {"room",
             {{"type", 1},
              {"map_id", r.mapId},
              {"did", r.did},
              {"open", r.open},
              {"watch", r.watch},
              {"limit", r.limit},
              {"name", r.name},
              {"duration", 1800},
              {"distance", DistanceOf(r.did)},
              {"password", seated && r.open == 2 ? r.password : ""}}},
            {"players", players}};
  }

  json HallRow(const Room& r) const override {
    // "num" counts seated members only, so watchers do not make a room look fuller. "status" is 1
    // until the room first starts a race, then 2.
    return {{"no", r.no}, {"map_id", r.mapId}, {"open", r.open}, {"watch", r.watch}, {"type", 1},
            {"distance", DistanceOf(r.did)}, {"name", r.name}, {"ownerid", r.owner},
            {"ownername", UserName(r.owner)}, {"limit", r.limit}, {"num", r.Seated()},
            {"status", r.eid == 0 ? 1 : 2}, {"img", options.coverImage}};
  }

  json Configuration() const override {
    json distance = json::array();
    for (auto [id, v] : Distances()) distance.push_back({{"id", id}, {"value", v}});
    json maps = json::array(
        {{{"id", 9}, {"name", "Rowing Lake"}, {"list_img", ""}, {"ready_img", options.courseImage}, {"blank", false}},
         {{"id", 10}, {"name", "River Bend"}, {"list_img", ""}, {"ready_img", options.courseImage}, {"blank", false}}});
    return {{"rank", 1}, {"distance", distance}, {"map", maps}};
  }

  json CheckInfo(const Room& r) const override {
    // Callers who are not members can ask this, so the password is always blank here. "full"
    // compares seats, not watchers, with the limit.
    return {{"no", r.no}, {"name", r.name}, {"open", r.open}, {"watch", r.watch},
            {"password", ""}, {"full", r.Seated() >= r.limit}, {"isGaming", r.eid != 0},
            {"eid", r.eid}, {"owner", r.owner}};
  }

  bool NewRoom(Room& r, const json& body) const override {
    if (!body.is_object()) return false;
    // Fields the body leaves out take these values; the limit becomes 4 here, not the 8 a plain
    // Room starts with.
    r.open = body.value("open", 1);
    r.watch = body.value("watch", 1);
    r.limit = body.value("limit", 4);
    r.did = body.value("did", 1);
    r.mapId = body.value("map_id", 9);
    return true;
  }

  // Tries for a seat first, then a watcher's place, then refuses. With limit 4 and four seated, a
  // newcomer to an open room becomes a watcher (type 3) if `watch` is 1 and gets 422 otherwise.
  // With seats free but no right to row, or a race already started, the refusal is 421.
  std::optional<Reply> Join(Room& r, uint32_t uid, const json& body) override {
    if (!body.is_object()) return Envelope(400, nullptr, "body unreadable");
    const std::string typed = body.contains("password") && body["password"].is_string()
                                  ? body["password"].get<std::string>()
                                  : std::string();
    // Only a password that was typed and is wrong is refused outright. An empty one goes on, so
    // that its sender may still watch.
    if (r.open != 1 && !typed.empty() && typed != r.password) return Envelope(423, nullptr, "wrong password");
    const bool mayRow = uid == r.owner || r.open == 1 || typed == r.password;
    if (mayRow && r.Seated() < r.limit && r.eid == 0) {
      // New members are not ready; their first status request makes them so.
      r.members.push_back({uid, uid == r.owner ? 1 : 2, false, 0});
    } else if (r.watch == 1) {
      r.members.push_back({uid, 3, false, 0});
    } else {
      return Envelope(r.Seated() >= r.limit ? 422 : 421);
    }
    return std::nullopt;
  }

  std::string UserName(int64_t uid) const override {
    // Bot uids start at kFirstBotUid and skip the name lookup. An empty name from nameOf falls
    // through to the numbered one.
    if (uid < kFirstBotUid && options.nameOf)
      if (std::string name = options.nameOf(static_cast<uint32_t>(uid)); !name.empty()) return name;
    return (uid >= kFirstBotUid ? "Bot " : "Rower ") + std::to_string(uid);
  }
  std::string Avatar(int64_t uid) const override {
    // The uid picks the image, so a rider keeps the same one while the list is unchanged: uid 2002
    // with three images gives index 1. The empty check also prevents a division by zero.
    return options.avatarIds.empty() ? std::string()
                                     : options.avatarIds[static_cast<size_t>(uid) % options.avatarIds.size()];
  }

  // Starts only when two or more are ready and every seated member is.
  std::optional<Reply> StartRefused(const Room& r) const override {
    // The owner counts as ready whatever the flag says, and bots are added ready, so an owner with
    // one bot can start. An owner with two riders of whom one is ready has 2 ready against 3
    // seated and gets 424.
    int ready = 0;
    for (const auto& m : r.members)
      if (m.type != 3 && (m.ready || m.type == 1)) ++ready;
    if (ready < 2 || ready < r.Seated()) return Envelope(424, nullptr, "not ready");
    return std::nullopt;
  }
  int StartInSeconds() const override { return options.startInSeconds; }
  // The race's lanes go to the seated members in turn; the rowers are unready again.
  int StartRace(Room& r) override {
    // Replaces the core's version, so it must itself set the event id and start time and touch the
    // room. Began copies the lanes right after, so they have to be complete on return.
    r.eid = nextEid++;
    r.startAt = Now() / 1000 + options.startInSeconds;
    // Lanes of the previous race are dropped first, or riders who have left would keep one.
    r.tracks.clear();
    // Lanes start at 1, which leaves 0 to mean no lane. Members in the order owner, watcher, rider
    // get lanes 1, none and 2.
    int lane = 1;
    for (const auto& m : r.members)
      if (m.type != 3) r.tracks[m.uid] = lane++;
    // Only the owner and bots stay ready. A rider becomes ready again with the next status
    // request, so the following race waits for everyone to be back in the room.
    for (auto& m : r.members) m.ready = m.type == 1 || m.type == 4;
    Touch(r);
    return r.eid;
  }

  std::optional<Reply> Action(const std::string& action, Room& r, uint32_t uid, const json& body) override {
    // A refusal here uses 423 for a full room and 424 for a bad level, unlike Join, where 423
    // means a wrong password.
    if (action == "addbot") {
      if (uid != r.owner) return Envelope(421);
      if (r.Seated() >= r.limit) return Envelope(423);
      if (!body.is_object() || !body.contains("level") || !body["level"].is_number_integer())
        return Envelope(424, nullptr, "level unreadable");
      // The bot takes a seat like a rider: it counts towards the limit, and in a race it gets a
      // lane.
      r.members.push_back({nextBot++, 4, true, body["level"].get<int>()});
      Touch(r);
      return Envelope(200, json::object());
    }
    if (action == "kickbot") {
      if (uid != r.owner) return Envelope(421);
      // An unreadable uid becomes 0 and is then refused with 422 unless it finds a bot.
      const uint32_t bot = body.is_object() && body.contains("uid") && body["uid"].is_number_integer()
                               ? body["uid"].get<uint32_t>()
                               : 0;
      Member* m = r.Find(bot);
      // The type check keeps the owner from removing real riders through this action.
      if (!m || m->type != 4) return Envelope(422);
      r.Remove(bot);
      Touch(r);
      return Envelope(200, json::object());
    }
    if (action == "entry") return Envelope(200, json::object());
    if (action == "config") {
      if (uid != r.owner) return Envelope(421);
      if (!body.is_object()) return Envelope(422);
      // Each field left out keeps its current value. Lowering the limit removes nobody; it only
      // stops further seats from being taken.
      r.mapId = body.value("map_id", r.mapId);
      r.did = body.value("did", r.did);
      r.open = body.value("open", r.open);
      r.watch = body.value("watch", r.watch);
      r.limit = body.value("limit", r.limit);
      Touch(r);
      return Envelope(200, RoomAnswer(r, uid));
    }
    return std::nullopt;
  }

  // The detail of race `race`, rowed in room `r`.
  json Detail(const Race& race, const Room& r) const {
    // Name and distance come from the room as it is now, while the start time comes from the kept
    // race, so it stays right after the room has raced again.
    return {{"eid", race.eid},
            {"name", r.name},
            {"duration", options.duration},
            {"distance", DistanceOf(r.did)},
            {"start_at", race.startAt},
            {"map_id", options.mapId},
            {"gvoice_node", options.voiceNode},
            {"left_side", json::array({"1", "2"})},
            {"right_side", json::array({"3"})}};
  }

  // The race's ranking: each rower's best result by time, then the race's rowers without one
  // (score 0).
  json Ranks(const Race& race, uint32_t caller) {
    // Starts from the posted results in ranked order and appends the race's remaining rowers by
    // rising uid. If 2001 and 2002 raced and only 2002 posted, 2002 has rank 1 and 2001 rank 2.
    std::vector<RaceStanding> rows = Results().RankedOverall(race.eid);
    for (const auto& [u, lane] : race.tracks)
      if (!RaceResults::Of(rows, u)) {
        RaceStanding missing;
        missing.uid = u;
        missing.name = UserName(u);
        rows.push_back(std::move(missing));
      }
    json ranks = json::array();
    json my;
    int place = 1;
    for (const auto& row : rows) {
      json j = {{"rank", place++}, {"uid", row.uid}, {"name", row.name}, {"aid", row.aid},
                {"score", row.secs}, {"strokes", row.strokes}};
      // Copied before `j` is moved into the list. A caller without a result is listed but gets no
      // "my".
      if (row.uid == caller && row.secs > 0) my = j;
      ranks.push_back(std::move(j));
    }
    json out = {{"ranks", ranks}};
    if (!my.is_null()) out["my"] = my;
    return out;
  }

  Reply HandleEvent(const std::string& method, const Request& req) {
    const uint32_t caller = uidOf ? uidOf(req.Header("Authorization")) : 0;
    if (caller == 0) return Envelope(401, nullptr, "sign in");
    // Locked here because Ranks, Detail and the lookups expect `mu` to be held. It is released on
    // return, before Serve locks it again to store the state.
    std::lock_guard<std::mutex> lock(mu);
    std::string rest = req.path.substr(std::string(kEventPrefix).size());
    // "41/rank" is cut to "41"; a path without the suffix asks for the race's detail. The size
    // check demands something before "/rank".
    const bool rank = rest.size() > 5 && rest.substr(rest.size() - 5) == "/rank";
    if (rank) rest.resize(rest.size() - 5);
    const bool post = method == "POST";
    if (post && !rank) return Envelope(404);
    // These are the names for FailNext and Bodies. A POST to the rank route counts as "result", so
    // posting and reading the ranking can be failed separately.
    const std::string action = post ? "result" : rank ? "rank" : "detail";
    if (post) {
      bodies[action].push_back(json::parse(req.body, nullptr, false));
    } else {
      // A GET has no body worth keeping, so its path is recorded instead.
      bodies[action].push_back(req.path);
    }
    if (int code = TakeFailure(action)) return Envelope(code);
    int eid = 0;
    try {
      eid = std::stoi(rest);
    } catch (...) {
      return Envelope(404);
    }
    const Race* race = FindRace(eid);
    if (!race) return Reply::Unserved(Envelope(404, nullptr, "no such race"));
    if (!rank) {
      // The race keeps only its room's number, so the detail needs the room as well. The ranking
      // below does not.
      const Room* r = FindRoom(race->no);
      return r ? Envelope(200, Detail(*race, *r)) : Envelope(404, nullptr, "the race's room is gone");
    }
    if (post) {
      json body = json::parse(req.body, nullptr, false);
      // Filed under the signed-in caller's uid, whatever uid the body may name.
      if (!Results().Post(eid, 0, caller, body)) return Envelope(400, nullptr, "no riding time");
      return Envelope(200, json::object());
    }
    return Envelope(200, Ranks(*race, caller));
  }
};

RowerRoomServer::RowerRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string&)> uidOf,
                                 std::function<int64_t()> nowMs)
    : RoomServerCore(std::make_shared<Impl>()) {
  // Both callbacks are set before any route exists, since requests may arrive on the server's
  // threads as soon as one does.
  core_->uidOf = std::move(uidOf);
  core_->nowMs = std::move(nowMs);
  // Both prefixes are served for both methods. The first Serve call takes up the store and the
  // later ones find that done.
  for (const char* method : {"GET", "POST"}) {
    Serve(http, method, kPrefix,
          [](State& s, const std::string& m, const Request& req) { return s.Handle(m, req.path, req); });
    Serve(http, method, kEventPrefix, [](State& s, const std::string& m, const Request& req) {
      return static_cast<Impl&>(s).HandleEvent(m, req);
    });
  }
}

RowerRoomServer::~RowerRoomServer() = default;

// The cast holds because the constructor always gives the core an Impl.
RowerRoomServer::Impl& RowerRoomServer::impl() const { return static_cast<Impl&>(*core_); }

RowerRoomServer::Options& RowerRoomServer::options() { return impl().options; }

void RowerRoomServer::SetClock(std::function<int64_t()> nowMs) {
  // Handlers read the clock under this mutex, for instance when they touch a room.
  std::lock_guard<std::mutex> lock(core_->mu);
  core_->nowMs = std::move(nowMs);
}

int RowerRoomServer::CreateRoom(uint32_t owner, const std::string& name, const std::string& password, int open,
                                int watch, int limit, int did, int mapId) {
  std::lock_guard<std::mutex> lock(core_->mu);
  Room r;
  r.owner = owner;
  r.name = name;
  r.password = password;
  r.open = open;
  r.watch = watch;
  r.limit = limit;
  r.did = did;
  r.mapId = mapId;
  // Keep adds the number, the code and the owner's seat. The password stays as given here; only
  // create requests derive one.
  return core_->Keep(r);
}

int RowerRoomServer::Leaves(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  const Room* r = core_->FindRoom(no);
  if (!r) return 0;
  auto h = r->leaves.find(uid);
  return h == r->leaves.end() ? 0 : h->second;
}

std::vector<uint32_t> RowerRoomServer::Bots(int no) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  std::vector<uint32_t> out;
  if (const Room* r = core_->FindRoom(no))
    for (const auto& m : r->members)
      if (m.type == 4) out.push_back(m.uid);
  return out;
}

std::string RowerRoomServer::Code(int no) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  const Room* r = core_->FindRoom(no);
  return r ? r->code : "";
}

int RowerRoomServer::Track(int no, uint32_t uid) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  const Room* r = core_->FindRoom(no);
  if (!r) return 0;
  auto t = r->tracks.find(uid);
  // 0 also stands for an unknown room, a watcher or a room that has not raced.
  return t == r->tracks.end() ? 0 : t->second;
}

std::vector<uint32_t> RowerRoomServer::RaceRowers(int no) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  // The map is ordered by uid, so pairs with the lane first are sorted to get lane order: lanes
  // {2001: 2, 2002: 1} give 2002, 2001.
  std::vector<std::pair<int, uint32_t>> lanes;
  if (const Room* r = core_->FindRoom(no))
    for (const auto& [uid, lane] : r->tracks) lanes.push_back({lane, uid});
  std::sort(lanes.begin(), lanes.end());
  std::vector<uint32_t> out;
  for (const auto& [lane, uid] : lanes) out.push_back(uid);
  return out;
}

void RowerRoomServer::SetResult(int eid, uint32_t uid, const std::string& name, double score, int strokes) {
  std::lock_guard<std::mutex> lock(core_->mu);
  // Goes through the same Post as a rider's request, with the field names of its body.
  core_->Results().Post(eid, 0, uid, {{"username", name}, {"ridingTime", score}, {"strokes", strokes}});
  // No request follows that would store the result, so it is done here, still under the lock.
  core_->Persist();
}

std::vector<uint32_t> RowerRoomServer::Ranking(int eid) const {
  std::lock_guard<std::mutex> lock(core_->mu);
  std::vector<uint32_t> out;
  if (const Race* race = core_->FindRace(eid)) {
    // Includes rowers without a result, at the end, just as the rank route lists them. An unknown
    // event gives an empty list.
    const json ranks = impl().Ranks(*race, 0)["ranks"];  // a copy: the answer is a temporary
    for (const auto& row : ranks) out.push_back(row["uid"].get<uint32_t>());
  }
  return out;
}

}  // namespace quorin::testing
