/*
 * Plays the health service behind the plug-in: Invoke records each call, updates the login,
 * session and subscription flags and, for calls that have an answer, schedules it through Answer.
 * A hidden Ticker component runs Tick on every update, which sends the answers that are due and,
 * while subscribed, periodic sport data to the callback object. Everything lives in one World,
 * created by Install or Script and dropped by Uninstall; the helpers dereference it without
 * checking, so it must exist before they run.
 */
#include "engine/plugins/health/SimHealthKit.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {

namespace {

struct Pending {
  double at;
  std::string method, text;
};

struct World {
  SimHealthKit::State state;
  std::vector<Pending> pending;
  // Weak, so that the world can notice when the object is gone and EnsureTicker can create
  // another.
  std::weak_ptr<GameObject> ticker;
};

std::unique_ptr<World>& W() {
  static std::unique_ptr<World> w;
  return w;
}

double Now() { return MainLoop::Get().UnscaledTime(); }

std::string ArgText(const PluginArg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* n = std::get_if<int64_t>(&a)) return std::to_string(*n);
  if (auto* d = std::get_if<double>(&a)) {
    // JSON text keeps doubles short and recognisable: 0.5 gives "0.5" and 2.0 gives "2.0".
    nlohmann::json j = *d;
    return j.dump();
  }
  if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
  return "";
}

void Tick();

class Ticker : public Component {
 public:
  void Update() override { Tick(); }
};

void EnsureTicker() {
  auto& w = *W();
  if (w.ticker.lock()) return;
  auto go = GameObject::Create("__SimHealthKit");
  go->AddComponent<Ticker>();
  // Keeps scheduled answers and sport data coming across a scene change.
  go->DontDestroyOnLoad();
  w.ticker = go;
}

// Schedules the answer of one call: the next queued one, else the default with `code`.
void Answer(const std::string& call, const std::string& callback, int code) {
  auto& w = *W();
  auto& s = w.state;
  SimHealthKit::Answer a{code, s.answerDelay, false};
  if (auto it = s.queued.find(call); it != s.queued.end() && !it->second.empty()) {
    // A queued entry replaces code, delay and silence together and serves one call, even when it
    // is silent. After Next("startSport", {150}) the first start answers "150" and the second the
    // computed code.
    a = it->second.front();
    it->second.pop_front();
  }
  if (a.silent) return;
  EnsureTicker();
  // With the clock at 10 and a delay of 0.5 the answer goes out on the first Tick at 10.5 or
  // later.
  w.pending.push_back({Now() + a.delay, callback, std::to_string(a.code)});
}

// The code the scripted answer of `call` will carry (the queued one, else `fallback`).
int CodeOf(const std::string& call, int fallback) {
  auto& q = W()->state.queued;
  // Only looks at the entry without removing it. It must therefore be called before Answer for the
  // same call, or it would see the following entry.
  if (auto it = q.find(call); it != q.end() && !it->second.empty()) return it->second.front().code;
  return fallback;
}

void Tick() {
  auto& w = *W();
  double now = Now();
  // Answers due now, in the order they were scheduled.
  std::vector<Pending> due;
  for (auto it = w.pending.begin(); it != w.pending.end();)
    if (it->at <= now) {
      // Moved out before anything is sent, because a receiver may call the plug-in again and add
      // to `pending`, which would invalidate the iterator.
      due.push_back(*it);
      it = w.pending.erase(it);
    } else {
      ++it;
    }
  for (auto& p : due) SendMessageToObject(SimHealthKit::kCallbackObject, p.method, p.text);
  auto& s = w.state;
  if (s.subscribed && now >= s.nextData) {
    // Counted from now, so a late update sends one message and not a burst to catch up.
    s.nextData = now + s.dataInterval;
    // Added before DataText reads the same data, so the message already includes the new strokes.
    if (s.machine == SimHealthKit::Machine::Rower) s.data.totalPaddle += s.strokesPerMessage;
    SendMessageToObject(SimHealthKit::kCallbackObject, "OnSportData", SimHealthKit::DataText(s.data.state));
  }
}

class KitPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    // A plug-in object that outlives Uninstall gets an empty answer.
    if (!W()) return "";
    auto& s = W()->state;
    SimHealthKit::Command c{name, {}};
    for (auto& a : args) c.args.push_back(ArgText(a));
    s.commands.push_back(c);
    if (name == "checkLoginStatus") {
      Answer(name, "OnCheckLoginStatus", s.authorised ? 0 : 1003);
    } else if (name == "loginHealth") {
      // Login sends no answer of its own; its effect shows in the next checkLoginStatus.
      if (s.approveOnLogin) s.authorised = true;
    } else if (name == "cancelScope") {
      if (CodeOf(name, 0) == 0) s.authorised = false;
      Answer(name, "OnCancelAuthStatus", 0);
    } else if (name == "startSport") {
      // A missing or non-integer type becomes -1, which ends as 151 below once login and machine
      // are in order.
      int type = args.empty() ? -1 : static_cast<int>(std::get_if<int64_t>(&args[0]) ? *std::get_if<int64_t>(&args[0]) : -1);
      int code = 0;
      if (!s.authorised) code = 1003;
      else if (s.machine == SimHealthKit::Machine::None) code = 150;
      else if ((type == 0) != (s.machine == SimHealthKit::Machine::SpinningBike) || type < 0) code = 151;
      // The flag follows the code that is scripted, not the computed one: a queued 0 opens a
      // session even where the checks gave 151.
      if (CodeOf(name, code) == 0) s.session = true;
      Answer(name, "OnStartSportStatus", code);
    } else if (name == "registerSportData") {
      int code = s.session ? 0 : 150;
      if (CodeOf(name, code) == 0) {
        s.subscribed = true;
        s.data.state = 2;
        // The first data message comes one full interval after registering.
        s.nextData = Now() + s.dataInterval;
        EnsureTicker();
      }
      Answer(name, "OnRegisterSportDataStatus", code);
    } else if (name == "endSport") {
      if (CodeOf(name, 0) == 0) s.session = false;
      Answer(name, "OnEndSportStatus", 0);
    } else if (name == "unregisterSportData") {
      if (CodeOf(name, 0) == 0) s.subscribed = false;
      Answer(name, "OnUnregisterSportDataStatus", 0);
    } else if (name == "sendTargetPower" || name == "SendResistance") {
      // Steering commands have no answer; they are only recorded.
    } else {
      Log::Warning("[SimHealthKit] unknown method ", name);
    }
    return "";
  }
};

}  // namespace

void SimHealthKit::State::Next(const std::string& method, std::vector<Answer> answers) {
  for (auto& a : answers) queued[method].push_back(a);
}

void SimHealthKit::State::Next(const std::string& method, std::initializer_list<int> codes) {
  // The delay is fixed when the code is queued; changing answerDelay later affects only default
  // answers.
  for (int c : codes) queued[method].push_back({c, answerDelay, false});
}

int SimHealthKit::State::Count(const std::string& method) const {
  int n = 0;
  for (auto& c : commands) n += c.method == method;
  return n;
}

void SimHealthKit::Install() {
  // A fresh World also discards whatever was scripted before, so Script changes belong after
  // Install.
  W() = std::make_unique<World>();
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<KitPlugin>(); });
}

void SimHealthKit::Uninstall() {
  PluginRegistry::Unregister(kClassName);
  if (W())
    if (auto t = W()->ticker.lock()) GameObject::Destroy(t.get());
  W().reset();
}

SimHealthKit::State& SimHealthKit::Script() {
  if (!W()) W() = std::make_unique<World>();
  return W()->state;
}

std::string SimHealthKit::DataText(int state) {
  const Data& d = Script().data;
  // The keys in the order the health service writes them.
  nlohmann::ordered_json j;
  // The parameter is written, not the stored `data.state`, so SendState can report a state without
  // changing the script.
  j["state"] = state;
  j["resultCode"] = 0;
  j["paddleFrequency"] = d.paddleFrequency;
  j["totalPaddle"] = d.totalPaddle;
  j["cadence"] = d.cadence;
  j["calorie"] = d.calorie;
  j["distance"] = d.distance;
  j["duration"] = d.duration;
  j["heart"] = d.heart;
  j["level"] = d.level;
  j["power"] = d.power;
  j["speed"] = d.speed;
  return j.dump();
}

void SimHealthKit::SendState(int state) { SendRaw(DataText(state)); }

// Sent at once, without waiting for a Tick or needing a subscription.
void SimHealthKit::SendRaw(const std::string& text) { SendMessageToObject(kCallbackObject, "OnSportData", text); }

}  // namespace quorin::engine
