/*
 * Makes the local servers fail on demand, to show how the app copes. Parse turns a text plan into
 * faults, Add queues them, and Attach hooks into the three HTTP servers and the real-time server.
 * An HTTP request takes its fault in Intercept, which either answers in the route's place or
 * spoils the route's own reply. Real-time faults are taken in OnRealtime, one at most for each 60
 * riding states, and handed through a queue to a worker thread that carries them out. The fault
 * list, the queue and the counters are shared between threads under one mutex, which is released
 * before a route is asked for its reply.
 */
#include "local/LocalFaults.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "engine/Log.h"
#include "net/realtime/Message.h"

namespace quorin::app {

using Reply = testing::LocalHttpServer::Reply;
using Request = testing::LocalHttpServer::Request;

namespace {

// One row ties a family to its name in a plan and to the API paths that belong to it.
struct FamilyEntry {
  LocalFaults::Family family;
  const char* name;
  std::vector<const char*> prefixes;  // on the API server; none: a server of its own
};

// The delivery counters have one slot for each row and are indexed by the enum's value, so a
// family added to the enum needs a row here. Storage and realtime have no paths and are reached
// only through the hooks on their own servers, while logs is reached both by its path and by its
// own server.
const std::vector<FamilyEntry>& Families() {
  using F = LocalFaults::Family;
  static const std::vector<FamilyEntry> table = {
      {F::Accounts, "accounts",
       {"/api/account/", "/api/v2/login", "/api/v2/match/account", "/api/v2/match/profile", "/api/v2/match/register",
        "/api/v2/match/user", "/api/v2/match/avatar"}},
      {F::Config, "config",
       {"/api/v2/match/config", "/api/v1/config", "/api/v2/match/maintenance", "/api/v2/match/hotupdates",
        "/api/v3/match/version", "/api/v2/match/endpoints"}},
      {F::Home, "home", {"/api/v2/match/home", "/api/v2/match/ad", "/api/v1/survey"}},
      {F::Events, "events",
       {"/api/v2/match/event", "/api/v3/event", "/api/v3/mevent", "/api/v2/match/activity", "/api/v2/match/competition",
        "/api/v2/match/series", "/api/v1/ranks"}},
      {F::Rooms, "rooms", {"/api/v3/room", "/api/v2/match/room", "/api/v2/match/openroom", "/api/v2/match/tip"}},
      {F::Workouts, "workouts", {"/api/v2/match/workout"}},
      {F::Records, "records",
       {"/api/v2/stuffs/record", "/api/v2/riding/record", "/api/v1/rowing/record", "/api/v2/match/evaluations"}},
      {F::Riding, "riding", {"/api/v2/match/riding", "/api/v2/match/line", "/api/v1/bulletscreens"}},
      {F::Assets, "assets", {"/assets/"}},
      {F::Storage, "storage", {}},
      {F::Logs, "logs", {"/api/v2/stuffs/error"}},
      {F::Devices, "devices",
       {"/api/device/", "/api/app/v1/spu", "/api/v2/match/device", "/api/v2/match/halvik"}},
      {F::Pictures, "pictures", {"/pictures/", "/library/", "/campaign/img/", "/home/pictures/"}},
      {F::Realtime, "realtime", {}},
  };
  return table;
}

struct KindEntry {
  LocalFaults::Kind kind;
  const char* name;
  const char* what;
};

// Two rows carry the name "malformed", one for HTTP replies and one for real-time frames. A search
// by name therefore has to compare IsRealtime as well, as Parse does.
const std::vector<KindEntry>& Kinds() {
  using K = LocalFaults::Kind;
  static const std::vector<KindEntry> table = {
      {K::Status500, "500", "answer 500"},
      {K::Status502, "502", "answer 502"},
      {K::Status503, "503", "answer 503 (object storage: uploads refused)"},
      {K::Timeout, "timeout", "answer only after the app's request time limit"},
      {K::Reset, "reset", "close the connection half-way through the body"},
      {K::Truncated, "truncated", "a complete reply whose JSON stops half-way"},
      {K::Malformed, "malformed", "a reply that is not JSON"},
      {K::WrongType, "type", "an HTML page, status 200"},
      {K::Huge, "huge", "a 16 MB body"},
      {K::Trickle, "trickle", "the body trickled out over longer than the time limit"},
      {K::Drop, "drop", "real-time: the server drops every link"},
      {K::Silent, "silent", "real-time: the server stops answering for half a minute of riding"},
      {K::Garbage, "malformed", "real-time: frames that are not frames"},
      {K::Replay, "replay", "real-time: old riding states sent again"},
      {K::Refuse, "refuse", "real-time: the server drops the link and refuses the ride's token from then on"},
      {K::Clock, "clock", "real-time: clock:S sets the server's clock S seconds ahead of the machine's (-S behind)"},
  };
  return table;
}

// Real-time episodes come every this many riding states received from the riders (about a
// minute of one rider's riding).
constexpr int kStatesPerEpisode = 60;
// How long a silent server keeps quiet: while the riders send this many states (half a minute
// of riding), and never past a few seconds of wall clock.
constexpr size_t kSilentStates = 30;
constexpr auto kSilenceAtMost = std::chrono::seconds(5);

}  // namespace

const char* LocalFaults::Name(Family f) {
  for (const auto& e : Families())
    if (e.family == f) return e.name;
  return "?";
}

const char* LocalFaults::Name(Kind k) {
  for (const auto& e : Kinds())
    if (e.kind == k) return e.name;
  return "?";
}

// Decides which family a kind may be paired with in Parse and which side takes it in Take. A new
// real-time kind missing from this list would be accepted for the HTTP families instead.
bool LocalFaults::IsRealtime(Kind k) {
  return k == Kind::Drop || k == Kind::Silent || k == Kind::Garbage || k == Kind::Replay || k == Kind::Refuse ||
         k == Kind::Clock;
}

// The longest matching prefix wins, so the order of the table does not matter. Prefixes are plain
// text and need not end at a slash: "/api/v2/match/home" also covers
// "/api/v2/match/homepage/getMatchList". A path that matches no prefix has no family and gets no
// fault.
std::optional<LocalFaults::Family> LocalFaults::FamilyOf(const std::string& path) {
  std::optional<Family> best;
  size_t bestLength = 0;
  for (const auto& e : Families())
    for (const char* p : e.prefixes) {
      std::string prefix = p;
      if (path.rfind(prefix, 0) == 0 && prefix.size() > bestLength) {
        best = e.family;
        bestLength = prefix.size();
      }
    }
  return best;
}

// Reads items such as "home=500:2,realtime=clock:-250". The faults gather in a local plan that is
// moved to `out` only when every item was good, so a failed parse leaves the caller's list as it
// was. `error` may be null.
bool LocalFaults::Parse(const std::string& spec, std::vector<Fault>* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "--faults: " + why;
    return false;
  };
  std::vector<Fault> plan;
  std::stringstream in(spec);
  std::string item;
  while (std::getline(in, item, ',')) {
    // Stray commas are tolerated: "home=500," holds one fault. A plan of nothing but commas is
    // refused at the end as empty.
    if (item.empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string::npos) return fail("\"" + item + "\" is not family=fault[:count]");
    std::string family = item.substr(0, eq), kind = item.substr(eq + 1), count;
    // The part after the colon is a count, or the offset for clock. With no colon, or nothing
    // behind it, the count stays empty and the fault keeps its default count.
    if (size_t colon = kind.find(':'); colon != std::string::npos) {
      count = kind.substr(colon + 1);
      kind = kind.substr(0, colon);
    }
    auto f = std::find_if(Families().begin(), Families().end(), [&](const FamilyEntry& e) { return family == e.name; });
    if (f == Families().end()) return fail("unknown family \"" + family + "\"");
    Fault fault;
    fault.family = f->family;
    const bool realtime = f->family == Family::Realtime;
    auto k = std::find_if(Kinds().begin(), Kinds().end(),
                          [&](const KindEntry& e) { return kind == e.name && IsRealtime(e.kind) == realtime; });
    if (k == Kinds().end()) return fail("\"" + kind + "\" is no fault of " + family);
    fault.kind = k->kind;
    if (fault.kind == Kind::Clock) {
      // An offset, not a count: whole seconds, either way, up to a day.
      const std::string digits = !count.empty() && (count[0] == '-' || count[0] == '+') ? count.substr(1) : count;
      // The length is checked before stoi, which would throw on a number too large for int. Five
      // digits are enough for the limit of 86400.
      if (digits.empty() || digits.size() > 5 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          std::stoi(digits) > 86400)
        return fail("clock of " + family + " needs an offset in seconds (clock:250, clock:-250)");
      // Reading count[0] is valid here because an empty count has already failed the check for
      // digits.
      fault.seconds = count[0] == '-' ? -std::stoi(digits) : std::stoi(digits);
      plan.push_back(fault);
      continue;
    }
    if (!count.empty()) {
      // At most six digits, again so that stoi cannot overflow. Zero is refused because Take reads
      // 0 as used up, and a sign fails the digit test.
      if (count.size() > 6 || !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          std::stoi(count) == 0)
        return fail("count \"" + count + "\" of " + family + " is not a positive number");
      fault.count = std::stoi(count);
    }
    plan.push_back(fault);
  }
  if (plan.empty()) return fail("no fault given");
  *out = std::move(plan);
  return true;
}

std::string LocalFaults::Usage() {
  std::string text = "                       families:";
  for (const auto& e : Families()) text += std::string(" ") + e.name;
  text += "\n";
  for (const auto& e : Kinds()) {
    std::string name = e.name;
    // Pads names to ten columns so that the descriptions line up: "500" gets seven spaces, and a
    // name of ten or more letters gets one.
    text += "                         " + name + std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') + e.what + "\n";
  }
  return text;
}

LocalFaults::LocalFaults() : delivered_(Families().size(), 0) {}
// The hooks and the worker thread hold `this`, so they must be gone before the members are
// destroyed.
LocalFaults::~LocalFaults() { Detach(); }

// Starts by detaching, so a second call moves the hooks to the new servers instead of doubling
// them. Faults still queued stay and carry on there. `timeoutSeconds` is the app's request limit,
// which the timeout and trickle faults overrun by one second.
void LocalFaults::Attach(testing::LocalHttpServer& api, testing::LocalHttpServer& storage, testing::LocalHttpServer& logs,
                         testing::LocalRealtimeServer& realtime, double timeoutSeconds) {
  Detach();
  {
    std::lock_guard lock(mutex_);
    timeoutSeconds_ = timeoutSeconds;
    // Detach has just set this flag, and a worker started with it still set would end at once.
    stopping_ = false;
    api_ = &api;
    storage_ = &storage;
    logs_ = &logs;
    realtime_ = &realtime;
    // Applies a clock offset that was given before any server was attached, or that Detach took
    // off the previous one.
    realtime.SetServerTimeOffset(int64_t{clockSeconds_} * 1000);
  }
  api.SetInterceptor([this](const Request& req, const std::function<Reply()>& answer) -> std::optional<Reply> {
    auto family = FamilyOf(req.path);
    // Paths outside the families are left to their routes.
    if (!family) return std::nullopt;
    return Intercept(*family, req, answer);
  });
  storage.SetInterceptor([this](const Request& req, const std::function<Reply()>& answer) {
    return Intercept(Family::Storage, req, answer);
  });
  logs.SetInterceptor([this](const Request& req, const std::function<Reply()>& answer) {
    return Intercept(Family::Logs, req, answer);
  });
  tap_ = realtime.AddTap([this](int peer, int32_t msgno, const std::vector<uint8_t>& payload) { OnRealtime(peer, msgno, payload); });
  // Asked when a rider connects. The flag stays set after a refuse episode until Clear, so
  // reconnecting does not help the app.
  realtime.SetConnectRefusal([this] {
    std::lock_guard lock(mutex_);
    if (refusing_) engine::Log::Info("[Faults] realtime: the ride's token refused");
    return refusing_;
  });
  worker_ = std::thread([this] { RealtimeWorker(); });
}

// Stops the worker first, because it calls the real-time server through a pointer, and only then
// takes the hooks off and clears the pointers. Calling it again, or before Attach, finds nothing
// to undo.
void LocalFaults::Detach() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without holding mutex_, which the worker needs in order to see stopping_ and leave.
  if (worker_.joinable()) worker_.join();
  if (api_) api_->SetInterceptor(nullptr);
  if (storage_) storage_->SetInterceptor(nullptr);
  if (logs_) logs_->SetInterceptor(nullptr);
  if (realtime_) realtime_->SetConnectRefusal(nullptr);
  // Also undoes what an episode or a clock fault left on the server: the silence and the time
  // offset. clockSeconds_ itself is kept for a later Attach.
  if (realtime_ && tap_ >= 0) {
    realtime_->RemoveTap(tap_);
    realtime_->SetSilent(false);
    realtime_->SetServerTimeOffset(0);
  }
  std::lock_guard lock(mutex_);
  api_ = storage_ = logs_ = nullptr;
  realtime_ = nullptr;
  tap_ = -1;
}

// Queues the fault with its full count, except for clock, which takes effect at once, has no count
// and is entered as one delivery.
void LocalFaults::Add(const Fault& fault) {
  std::lock_guard lock(mutex_);
  if (fault.kind == Kind::Clock) {
    // Not an episode: the server's clock stands off from now on.
    clockSeconds_ = fault.seconds;
    if (realtime_) realtime_->SetServerTimeOffset(int64_t{clockSeconds_} * 1000);
    ++delivered_[static_cast<size_t>(Family::Realtime)];
    engine::Log::Info("[Faults] realtime clock ", fault.seconds, " s off the machine's");
    return;
  }
  faults_.push_back({fault, fault.count});
}

// Drops the waiting faults and episodes, accepts the ride's token again and sets the clock right.
// An episode the worker has already begun runs to its end, and the delivery counters are kept.
void LocalFaults::Clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  due_.clear();
  refusing_ = false;
  clockSeconds_ = 0;
  if (realtime_) realtime_->SetServerTimeOffset(0);
}

int LocalFaults::Delivered(Family family) const {
  std::lock_guard lock(mutex_);
  return delivered_[static_cast<size_t>(family)];
}

// Expects mutex_ to be held. Faults of a family are used up in the order they were added: after
// "home=500:2,home=timeout" the first two home requests get 500 and the third times out. A count
// of 0 is spent, and a negative one is not counted down, so it goes on for good and hides later
// faults of its family.
std::optional<LocalFaults::Kind> LocalFaults::Take(Family family, bool realtime) {
  for (auto& a : faults_) {
    if (a.fault.family != family || a.left == 0 || IsRealtime(a.fault.kind) != realtime) continue;
    if (a.left > 0) --a.left;
    ++delivered_[static_cast<size_t>(family)];
    return a.fault.kind;
  }
  return std::nullopt;
}

// Returns nothing when no fault is due, which leaves the request to its route. The fault and the
// time limit are copied under the lock, so slow replies are prepared without blocking the other
// hooks.
std::optional<Reply> LocalFaults::Intercept(Family family, const Request& req, const std::function<Reply()>& answer) {
  std::optional<Kind> kind;
  double limit = 30;
  {
    std::lock_guard lock(mutex_);
    kind = Take(family, false);
    limit = timeoutSeconds_;
  }
  if (!kind) return std::nullopt;
  engine::Log::Info("[Faults] ", Name(family), " ", Name(*kind), " for ", req.method, " ", req.path);
  // The failures that come before the route: nothing is done or stored for the request.
  switch (*kind) {
    case Kind::Status500: return Reply::Text("internal server error", 500);
    case Kind::Status502: return Reply::Text("bad gateway", 502);
    case Kind::Status503: return Reply::Text("service unavailable", 503);
    case Kind::Timeout: {
      Reply r = Reply::Text("too late", 504);
      // One second past the limit, 31 s for a limit of 30, so that the app gives up before the
      // answer comes.
      r.delaySeconds = limit + 1;
      return r;
    }
    case Kind::WrongType: {
      Reply r = Reply::Text("<html><body><h1>Welcome</h1>Sign in to the network first.</body></html>");
      r.contentType = "text/html";
      return r;
    }
    case Kind::Huge: {
      // Well-formed JSON around 16777216 letters, so that size is the only thing wrong with it.
      Reply r = Reply::Json(R"({"code":200,"data":")" + std::string(16u << 20, 'a') + R"("})");
      return r;
    }
    // The other kinds need the route's own reply, so the route runs and what it stores stays
    // stored even though the app sees a failure.
    default: break;
  }
  // The failures of the route's own reply on its way out.
  Reply r = answer();
  switch (*kind) {
    case Kind::Reset:
      // The body stays whole and the connection is to break after half of it, for example after 50
      // of 101 bytes.
      r.dropAfterBytes = static_cast<int64_t>(r.body.size() / 2);
      break;
    case Kind::Truncated:
      // Here the body itself is shortened, so the transfer ends normally and only the JSON is cut
      // off.
      r.body.resize(r.body.size() / 2);
      break;
    case Kind::Malformed:
      // The opened objects are not closed, so the text cannot parse, whatever the first 16
      // characters of the real reply are.
      r.body = "{\"code\":200,\"data\":{\"" + r.body.substr(0, 16) + "]]";
      r.contentType = "application/json";
      break;
    case Kind::Trickle:
      // An empty body would have nothing to trickle, so it gets a small one.
      if (r.body.empty()) r.body = R"({"code":200,"data":{}})";
      r.trickleSeconds = limit + 1;
      break;
    default: break;
  }
  return r;
}

// Called for messages at the real-time server; it counts riding states of all riders together, so
// two riders reach the next episode in half the time. The last 120 states are kept for replay.
void LocalFaults::OnRealtime(int, int32_t msgno, const std::vector<uint8_t>& payload) {
  if (msgno != quorinnet::Message::MSG_RIDING_INFO_SYNC) return;
  std::lock_guard lock(mutex_);
  oldStates_.push_back(payload);
  if (oldStates_.size() > 2 * kStatesPerEpisode) oldStates_.pop_front();
  // The 60th, 120th and later multiples each take at most one fault; without a fitting one that
  // turn passes.
  if (++states_ % kStatesPerEpisode != 0) return;
  if (auto kind = Take(Family::Realtime, true)) {
    due_.push_back(*kind);
    wake_.notify_all();
  }
}

// The episodes run here: the server's own thread cannot stop or silence itself.
void LocalFaults::RealtimeWorker() {
  std::unique_lock lock(mutex_);
  while (true) {
    // Checking the condition inside the wait catches an episode queued while the worker was busy.
    // A stop goes before episodes still waiting.
    wake_.wait(lock, [&] { return stopping_ || !due_.empty(); });
    if (stopping_) return;
    Kind kind = due_.front();
    due_.pop_front();
    testing::LocalRealtimeServer* server = realtime_;
    // Copied under the lock because OnRealtime goes on changing the list during the episode. The
    // front is the oldest state kept, so a replay sends one that is clearly out of date.
    std::vector<uint8_t> old = oldStates_.empty() ? std::vector<uint8_t>{} : oldStates_.front();
    lock.unlock();
    engine::Log::Info("[Faults] realtime ", Name(kind));
    switch (kind) {
      case Kind::Drop:
        server->Restart();
        break;
      case Kind::Refuse:
        // A server that lost the ride's session: the link goes, and the token with it.
        {
          // Locked only for the flag and released before the restart, because the refusal hook
          // takes the same mutex when riders connect again.
          std::lock_guard refuse(mutex_);
          refusing_ = true;
        }
        server->Restart();
        break;
      case Kind::Silent: {
        // Quiet while the riders send this many states (or at most a few seconds).
        const size_t until = server->CountReceived(quorinnet::Message::MSG_RIDING_INFO_SYNC) + kSilentStates;
        const auto deadline = std::chrono::steady_clock::now() + kSilenceAtMost;
        server->SetSilent(true);
        std::unique_lock quiet(mutex_);
        // Looks again every 5 ms because a received state does not by itself signal wake_. The
        // wait gives up mutex_ in between, so states are still recorded and Detach can end the
        // silence early.
        while (!stopping_ && std::chrono::steady_clock::now() < deadline &&
               server->CountReceived(quorinnet::Message::MSG_RIDING_INFO_SYNC) < until)
          wake_.wait_for(quiet, std::chrono::milliseconds(5));
        quiet.unlock();
        server->SetSilent(false);
        engine::Log::Info("[Faults] realtime answers again");
        break;
      }
      case Kind::Garbage:
        server->SendRawToAll({0x00});                                       // shorter than a header
        server->SendRawToAll({0xff, 0xff, 0x01, 0x01, 0x02});               // a length past the packet
        server->SendRawToAll({0x00, 0x06, 0x01, 0x01, 0xde, 0xad, 0xbe, 0xef});  // a state that is no state
        server->SendToAll(quorinnet::Message::MSG_PUSH_POPUP, "{\"style\":");         // unreadable JSON
        break;
      case Kind::Replay:
        if (!old.empty()) server->SendToAll(quorinnet::Message::MSG_RIDING_INFO_SYNC, std::string(old.begin(), old.end()), false);
        break;
      default: break;
    }
    // The wait at the top of the loop needs the lock held again.
    lock.lock();
  }
}

}  // namespace quorin::app
