#include "app/RideScript.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "app/AppDisplay.h"
#include "app/LocalServices.h"
#include "app/RideCrowd.h"
#include "app/RideSignIn.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/GameObject.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "records/QuorinSTManager.h"
#include "records/RideRecorder.h"
#include "records/RideRestoreApply.h"
#include "records/upload/RideUploads.h"
#include "ride/bike/MBike.h"
#include "shell/CalculateFPS.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"

namespace quorin::app {
namespace {

using quorinnet::EnetClientThread;
using quorinnet::Message;
using quorinnet::MessageDispatcher;
using quorinnet::PayloadStream;

constexpr double kWallWait = 10.0;  // wall seconds a step may wait on the local servers
// The simulated plug-in's trainer and heart-rate strap (its default script).
constexpr const char* kSimTrainer = "5A:00:00:00:00:01";
constexpr const char* kSimHeartRate = "5A:00:00:00:00:03";

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// One real-time link: sends states, collects the states the server passes on.
struct Link {
  EnetClientThread client;
  MessageDispatcher dispatcher;
  std::map<uint32_t, size_t> counts;
  std::function<void(const proto::MsgRidingState&)> onState;
  explicit Link(uint16_t port) {
    client.SetMessageDispatcher(&dispatcher);
    client.Config("127.0.0.1", port);
    dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [this](int32_t, PayloadStream* s) {
      proto::MsgRidingState st;
      if (!s || !st.ParseFromString(s->ReadAllText())) return;
      ++counts[st.id()];
      if (onState) onState(st);
    });
    client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
  }
  bool Ready() { return client.Status() == EnetClientThread::LinkStatus::Ready; }
  size_t CountFrom(uint32_t id) const {
    auto it = counts.find(id);
    return it == counts.end() ? 0 : it->second;
  }
  void Send(const proto::MsgRidingState& s) {
    client.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(s.SerializeAsString()));
  }
};

// The ride's session over the own link (the local server's clock is the ride's clock).
struct LinkSession : IRideSession {
  Link* link = nullptr;
  int64_t GetServerTime() override { return RideClock::Now(); }
  void AdjustLocalTime() override {}
  int64_t GetServerTimeDiff(int64_t) override { return 0; }
  bool PublishStatus(const proto::MsgRidingState& s) override {
    if (!link || !link->Ready()) return false;
    link->Send(s);
    return true;
  }
};

// The ride's record hooks on the record stream of the signed-in rider.
struct RecordLink : IRideRecord {
  QuorinSTManager man;
  std::unique_ptr<RideRecorder> rec;
  RideRestoreContext ctx;
  bool finished = false, finishedOk = false;
  RecordLink() : rec(std::make_unique<RideRecorder>(man)) {}
  void StartRecord(int64_t nowMs) override {
    // A resumed ride continues in the driver with what its stream held.
    RestoredRide back = rec->Start(nowMs, ctx);
    if (BikeManager::manager) RideRestoreApply::Apply(back, *BikeManager::manager);
  }
  bool DuringRecording() const override { return rec->Recording(); }
  void WriteSample(const RideRecordSample& s) override {
    rec->Second(RideSecond{.t = s.time, .power = s.power, .speed = s.speed, .cadence = s.cadence,
                           .heart = s.heartRate, .distance = s.distance, .elevation = s.elevation,
                           .slope = s.slope, .posx = s.x, .posz = s.z, .routeId = static_cast<uint32_t>(s.roadId),
                           .direction = s.direction, .roadDistance = s.currentDistance,
                           .coachRidingTime = s.ridingTime, .electricEnergy = s.electricEnergy});
  }
  void WriteLapStart(int64_t t) override { rec->LapStart(t); }
  void WriteLapEnd(const RideRecordTotals& l) override {
    rec->LapEnd(LapTotals{.t = l.time, .lapTimeMs = l.lapTime, .totalEle = l.totalElevation, .totalDrop = l.totalDrop,
                          .distance = l.distance, .ridingTime = l.ridingTime, .calories = l.calories,
                          .maxPower = l.maxPower, .maxSpeed = l.maxSpeed, .maxCadence = l.maxCadence,
                          .maxHeart = l.maxHeart, .avgPower = l.avgPower, .avgCadence = l.avgCadence,
                          .avgHeart = l.avgHeart});
  }
  void Finish(const RideRecordTotals& r) override {
    finished = true;
    finishedOk = rec->Finish(RideTotals{.t = r.time, .totalEle = r.totalElevation, .distance = r.distance,
                                        .ridingTime = r.ridingTime, .calories = r.calories, .maxPower = r.maxPower,
                                        .maxSpeed = r.maxSpeed, .maxCadence = r.maxCadence, .maxHeart = r.maxHeart,
                                        .avgPower = r.avgPower, .avgSpeed = r.avgSpeed, .avgCadence = r.avgCadence,
                                        .avgHeart = r.avgHeart, .totalStrokes = static_cast<uint32_t>(r.totalStrokes)},
                             std::nullopt);
  }
  void EnsureFileClosed() override { man.EnSureFileClosed(); }
};

// Waits on the sockets with virtual time standing still.
bool WaitFrozen(const std::function<bool()>& done) {
  return engine::MainLoop::Get().RunUntilFrozen(done, kWallWait);
}

// A scripted rider on road 1 of the fixture world at a steady speed.
struct ScriptedPeer {
  uint32_t id;
  float speed, distance;
  uint32_t power;
  std::unique_ptr<Link> link;
  proto::MsgRidingState Next(int64_t t) {
    proto::MsgRidingState s;
    proto::Clear(s);
    s.set_id(id);
    s.set_power(power);
    proto::SetSpeed(s, speed);
    proto::SetAccelaration(s, 0);
    proto::SetDistance(s, distance);
    proto::SetServerTime(s, t);
    proto::SetRoadInfo(s, 1, 1, 2, 1);
    distance += speed;
    return s;
  }
};

class Runner {
 public:
  Runner(LocalServices& services, const RideScriptOptions& opt, std::ostream& out)
      : services_(services), opt_(opt), out_(out) {}
  ~Runner() {
    // The ride's objects go before the links, devices, record and uploads they point at.
    if (GameUIControl::uploads == &uploads_) GameUIControl::uploads = nullptr;
    uploads_.man.Join();
    if (rideRoot_) engine::GameObject::DestroyImmediate(rideRoot_.get());
    rideRoot_.reset();
    world_.reset();
    if (hubObject_) engine::GameObject::DestroyImmediate(hubObject_.get());
    hubObject_.reset();
    if (simInstalled_) engine::sim::SimBluetooth::Uninstall();
    if (crowd_) services_.Realtime().SetCrowd(nullptr);
    QuorinSTManager::hooks.now = nullptr;
    RideClock::Set(nullptr);
  }

  RideResult Run() {
    auto& loop = engine::MainLoop::Get();
    rideStartTime_ = loop.Time();
    // The ride's clock: the wall clock's second at the start, then virtual time. The record is
    // stamped on it like every other time of the ride, so a ride's record differs from the same
    // ride's at another pace only by that start.
    const int64_t epoch = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count() * 1000;
    RideClock::Set([epoch] { return epoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
    QuorinSTManager::hooks.now = [] { return RideClock::Now(); };
    for (const RideAction& a : opt_.actions) {
      bool ok = false;
      switch (a.kind) {
        case RideAction::Kind::SignIn: ok = SignIn(); break;
        case RideAction::Kind::Connect: ok = Connect(); break;
        case RideAction::Kind::FreeRide: ok = FreeRide(); break;
        case RideAction::Kind::Start: ok = Start(); break;
        case RideAction::Kind::Ride: ok = Ride(a.minutes); break;
        case RideAction::Kind::Finish: ok = Finish(); break;
      }
      if (!ok) return result_;
    }
    result_.ok = true;
    return result_;
  }

 private:
  bool Fail(const std::string& step, const std::string& why) {
    result_.failedStep = step;
    result_.error = why;
    return false;
  }

  bool SignIn() {
    std::string nickname, error;
    if (!RideSignIn::SignIn(LocalServices::kRiderAccount, LocalServices::kRiderPassword, &result_.riderId, &nickname,
                            &error))
      return Fail("sign-in", error);
    out_ << "signed in as " << nickname << " (id " << result_.riderId << ")\n";
    return true;
  }

  // The simulated Bluetooth plug-in with the scripted rider; the device hub scans for and connects
  // its trainer and heart-rate strap, the trainer becomes the power source.
  bool Connect() {
    using engine::sim::SimBluetooth;
    auto script = SimBluetooth::DefaultScript();
    script.rider.steps.clear();
    for (size_t i = 0; i < opt_.rider.size(); ++i) {
      const RiderStep& r = opt_.rider[i];
      double until = i + 1 < opt_.rider.size() ? opt_.rider[i + 1].fromSecond : 1e9;
      script.rider.steps.push_back({until, static_cast<float>(r.power), r.cadence, 30, r.heartRate, 0});
    }
    BLEBridge::hooks = BLEBridgeHooks{};
    SimBluetooth::Install(script);
    simInstalled_ = true;
    hubObject_ = engine::GameObject::Create("BLEBridge");
    hub_ = hubObject_->AddComponent<BLEBridge>();
    auto& loop = engine::MainLoop::Get();
    loop.RunFrames(2);
    auto connect = [&](BLEType type, const char* uuid) -> std::string {
      hub_->StartScan(ToInt(type));
      loop.RunFor(1.5);
      std::string name;
      for (auto& info : hub_->ListSearchable(ToInt(type)))
        if (info.uuid == uuid) {
          name = info.name.empty() ? info.uuid : info.name;
          hub_->Connect(type, info);
        }
      hub_->StopScan();
      loop.RunFor(1.0);
      return name;
    };
    std::string trainer = connect(BLEType::Fec, kSimTrainer);
    if (trainer.empty()) return Fail("connect", "the simulated trainer was not found in the scan");
    std::string strap = connect(BLEType::Heart, kSimHeartRate);
    if (strap.empty()) return Fail("connect", "the simulated heart-rate strap was not found in the scan");
    if (!hub_->SetDefaultPowerDevice(ToInt(BLEType::Fec)))
      return Fail("connect", "the trainer could not be made the power source");
    out_ << "connected trainer " << trainer << " and heart-rate strap " << strap << "\n";
    return true;
  }

  bool FreeRide() {
    world_ = std::make_unique<fixtures::FixtureWorld>();
    if (!world_->ok()) return Fail("free ride", "the fixture world did not load: " + world_->error);
    out_ << "free ride on the fixture world\n";
    return true;
  }

  bool Start() {
    if (!world_) return Fail("start", "no route chosen (the script needs freeride before start)");
    if (result_.riderId == 0) return Fail("start", "nobody is signed in (the script needs signin before start)");
    own_ = std::make_unique<Link>(services_.RealtimePort());
    if (opt_.peers) {
      peers_.push_back({2001, 7.5f, 60, 190, std::make_unique<Link>(services_.RealtimePort())});
      peers_.push_back({2002, 9.0f, 20, 280, std::make_unique<Link>(services_.RealtimePort())});
    }
    if (!WaitFrozen([&] {
          if (!own_->Ready()) return false;
          for (auto& p : peers_)
            if (!p.link->Ready()) return false;
          return true;
        }))
      return Fail("start", "the real-time server did not take the riders");
    if (!hub_) return Fail("start", "no trainer connected (the script needs connect before start)");
    session_.link = own_.get();
    record_.ctx.matchType = MatchType::FreeRide;
    record_.ctx.freeRideLid = "fixture-1";
    rideRoot_ = engine::GameObject::Create("Ride");
    bm_ = rideRoot_->AddComponent<BikeManager>();
    bm_->routeNet = world_->net;
    bm_->session = &session_;
    bm_->devices = nullptr;  // the device hub
    bm_->record = &record_;
    bm_->matchType = MatchType::FreeRide;
    bm_->spawnBots = opt_.bots;
    // The frame-rate governor decides whether riders are added and the bots advanced.
    bm_->frameRateStatus = [] { return CalculateFPS::RideStatus(); };
    if (CalculateFPS::Instance) bm_->peerCountAtMost = CalculateFPS::Instance->PeerCountAtMost;
    bm_->user = GameController::manager->userInfo;
    if (bm_->user.weight <= 0) bm_->user.weight = 72;
    bm_->predefinedLines = {1, 2, 1, 2, 1, 2, 1, 2};
    bm_->routeDirs = std::vector<bool>(bm_->predefinedLines.size(), true);
    // States wait for the start of the next ridden second (see Ride).
    own_->onState = [this](const proto::MsgRidingState& s) {
      held_.Add(s);
      if (crowd_ && crowd_->IsCrowdId(s.id())) ++crowdStates_;
    };
    if (opt_.crowd > 0) {
      crowd_ = std::make_shared<testing::LocalCrowd>(
          FixtureCrowdPlan(*world_->net, opt_.crowd, result_.riderId, RideClock::Now()));
      services_.Realtime().SetCrowd(crowd_);
    }
    if (GameController::manager) GameController::manager->SetCurMatchTypeDirectly(MatchType::FreeRide);
    SetUpDisplay();
    engine::MainLoop::Get().RunFrame(1 / 60.0);
    if (!bm_->finishInit || !bm_->primaryBike) return Fail("start", "the ride did not set up the rider's bike");
    result_.recordPath = record_.man.FullName();
    uploads_.man.InitRidingRecord(LocalDate(RideClock::Now()), RideClock::Now(), result_.recordPath);
    out_ << "ride started; recording to " << (result_.recordPath.empty() ? "(nothing)" : result_.recordPath) << "\n";
    return true;
  }

  bool Ride(double minutes) {
    if (!bm_) return Fail("ride", "the ride was not started (the script needs start before ride)");
    auto& loop = engine::MainLoop::Get();
    int seconds = static_cast<int>(std::lround(minutes * 60));
    auto wallStart = std::chrono::steady_clock::now();
    for (int i = 0; i < seconds && !AppDisplay::CloseRequested(); ++i) {
      int64_t t = RideClock::Now();
      // The peers' states of this second, and the crowd's answer to each state the rider sent,
      // reach the rider before the second is ridden.
      std::vector<size_t> want;
      for (auto& p : peers_) {
        want.push_back(own_->CountFrom(p.id) + 1);
        p.link->Send(p.Next(t));
      }
      const size_t crowdWant = crowd_ ? static_cast<size_t>(crowd_->Count()) * bm_->publishedCount : 0;
      if (!WaitForLink([&] {
            for (size_t k = 0; k < peers_.size(); ++k)
              if (own_->CountFrom(peers_[k].id) < want[k]) return false;
            return crowdStates_ >= crowdWant;
          }))
        return Fail("ride", "the real-time server stopped passing on the riders' states");
      BikeManager* bm = bm_;
      held_.ApplyTo([bm](const proto::MsgRidingState& s) { bm->RespondAction(s); });
      loop.RunFrames(static_cast<int>(std::lround(1.0 / loop.FrameInterval())));
      ++result_.seconds;
      MBike* me = bm_->primaryBike;
      result_.slopes.push_back(me->CurrentSlope());
      result_.distances.push_back(me->AccumulateDistance());
      if (opt_.printSeconds) PrintSecond();
      if (opt_.realtime) std::this_thread::sleep_until(wallStart + std::chrono::seconds(i + 1));
    }
    result_.rideWallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return true;
  }

  bool WaitForLink(const std::function<bool()>& done) { return WaitOnLink(own_->client, done, kWallWait); }

  void PrintSecond() {
    MBike* me = bm_->primaryBike;
    auto st = me->MakeState(RideClock::Now());
    int secs = result_.seconds;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%02d:%02d  %7.3f km  %5.1f km/h  %4.0f W  %3.0f rpm  %3.0f bpm  %+5.1f %%  road %d at %6.1f m  near:",
                  secs / 60, secs % 60, bm_->statsData.AccumulateDistance() / 1000, me->Speed() * 3.6f, me->Power(),
                  me->Cadence(), me->HeartRate(), me->CurrentSlope(), static_cast<int>(proto::GetCurRoadInfo(st).first),
                  me->CurrentDistance());
    out_ << line;
    for (auto& [id, bike] : bm_->GetPeers()) {
      if (bike == me) continue;
      std::optional<float> gap = bm_->GapAlongRoute(*bike);  // along the roads between the two
      if (!gap) continue;
      char n[64];
      std::snprintf(n, sizeof n, " %u%s %+.0f m", id, BikeManager::IsRobot(id) ? "(bot)" : "", *gap);
      out_ << n;
    }
    out_ << "\n";
  }

  // The display root and its uploads: the record upload manager reads this ride.
  void SetUpDisplay() {
    auto& h = uploads_.man.hooks;
    h.matchType = [] { return MatchType::FreeRide; };
    h.rower = [] { return false; };
    h.resultText = [](RecordUploadMan::Op) { return std::string(); };  // no route rank on the fixture world
    h.finishStream = [this] {
      if (bm_) bm_->FinishFitWritting();
    };
    h.nowMs = [] { return RideClock::Now(); };
    h.showFailedDialog = [this](std::function<void()> leave, std::function<void()>) {
      uploadFailed_ = true;
      if (leave) leave();
    };
    h.showResendDialog = [this](std::function<void()>, std::function<void()> quit) {
      uploadFailed_ = true;
      if (quit) quit();
    };
    // The summary comes from the ride's own statistics (the uploads' default); the route id is the ride's.
    uploads_.freeRideLid = record_.ctx.freeRideLid;
    GameUIControl::uploads = &uploads_;
    rideRoot_->AddComponent<GameUIControl>();
  }

  static std::string LocalDate(int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
  }

  // The rider confirms the quit: the ride ends, the record is uploaded, the result page shows.
  bool Finish() {
    if (!bm_) return Fail("finish", "the ride was not started");
    const RidingStatusData& s = bm_->statsData;
    result_.distance = s.AccumulateDistance();
    result_.avgPower = const_cast<RidingStatusData&>(s).AvgPower(false);
    result_.avgCadence = s.AvgCadence(false);
    result_.avgHeartRate = s.AvgHeartRate(false);
    result_.calories = s.calorie;
    for (auto& [id, bike] : bm_->GetPeers())
      if (bike != bm_->primaryBike) ++result_.nearbyRiders;
    MBike* me = bm_->primaryBike;
    result_.riderMass = me->Muser;
    result_.bikeMass = me->Mbicyle;
    result_.additionResist = me->AdditionResist;
    result_.airDensity = me->Dair;
    result_.dragArea = me->Sfrontal() * me->CAir;
    // The rider presses the exit button and answers YES to the quit dialog.
    bool asked = false, left = false;
    auto& hooks = Util::QuitHooks();
    hooks.dialog = [&asked](const std::string&, const std::string&, const std::string&, const std::string&,
                            Util::NoneParamFunction yes, Util::NoneParamFunction) {
      asked = true;
      if (yes) yes();
    };
    hooks.exitGame = [&left] { left = true; };
    hooks.recordFile = [this] { return record_.man.FullName(); };
    Util::StartToQuitGame();
    auto shown = [] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; };
    bool answered = engine::MainLoop::Get().RunUntil([&] { return shown() || left || uploadFailed_; }, 60.0);
    hooks = {};
    if (!asked) return Fail("finish", "the quit request showed no dialog");
    result_.recordClosed = record_.finished && record_.finishedOk;
    if (!result_.recordClosed) return Fail("finish", "the ride record was not closed cleanly");
    if (left && !shown()) {
      out_ << "quit confirmed on a ride under 500 m: no record is kept\n";
      result_.uploadStatus = "";
      result_.discarded = true;
      return true;
    }
    out_ << "quit confirmed\n";
    result_.recordKey = uploads_.man.ridingRecord ? uploads_.man.ridingRecord->FitUrl() : "";
    if (!answered) return Fail("upload", "the upload did not finish within a minute");
    if (uploadFailed_ || uploads_.man.uploadKey.empty())
      return Fail("upload", "the server did not take the record (it stays queued for the next start)");
    result_.uploadStatus = "uploaded as " + result_.recordKey + " (summary " + uploads_.man.uploadKey + ")";
    result_.resultShown = GameUIControl::instance && GameUIControl::instance->isShowGameResult;
    return true;
  }

  LocalServices& services_;
  const RideScriptOptions& opt_;
  std::ostream& out_;
  RideResult result_;
  double rideStartTime_ = 0;
  std::shared_ptr<engine::GameObject> rideRoot_;
  std::unique_ptr<fixtures::FixtureWorld> world_;
  std::unique_ptr<Link> own_;
  std::vector<ScriptedPeer> peers_;
  LinkSession session_;
  std::shared_ptr<engine::GameObject> hubObject_;
  BLEBridge* hub_ = nullptr;
  bool simInstalled_ = false;
  RecordLink record_;
  RideUploads uploads_;
  bool uploadFailed_ = false;
  BikeManager* bm_ = nullptr;
  HeldStates held_;
  std::shared_ptr<testing::LocalCrowd> crowd_;
  size_t crowdStates_ = 0;
};

}  // namespace

bool RideScript::Parse(const std::string& text, std::vector<RideAction>* actions, std::string* error) {
  actions->clear();
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ';')) {
    item = Trim(item);
    if (item.empty()) continue;
    std::istringstream words(item);
    std::string verb;
    words >> verb;
    RideAction a;
    if (verb == "signin") {
      a.kind = RideAction::Kind::SignIn;
    } else if (verb == "connect") {
      a.kind = RideAction::Kind::Connect;
    } else if (verb == "freeride") {
      a.kind = RideAction::Kind::FreeRide;
    } else if (verb == "start") {
      a.kind = RideAction::Kind::Start;
    } else if (verb == "ride") {
      a.kind = RideAction::Kind::Ride;
      if (!(words >> a.minutes) || !(a.minutes > 0) || a.minutes > 24 * 60) {
        if (error) *error = "\"" + item + "\": ride takes minutes (more than 0, at most a day)";
        return false;
      }
    } else if (verb == "finish") {
      a.kind = RideAction::Kind::Finish;
    } else {
      if (error) *error = "unknown action \"" + item + "\"";
      return false;
    }
    std::string extra;
    if (words >> extra) {
      if (error) *error = "\"" + item + "\": unexpected \"" + extra + "\"";
      return false;
    }
    actions->push_back(a);
  }
  if (actions->empty()) {
    if (error) *error = "the script holds no action";
    return false;
  }
  return true;
}

bool RideScript::ParseRider(const std::string& text, std::vector<RiderStep>* steps, std::string* error) {
  steps->clear();
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    item = Trim(item);
    RiderStep s;
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream in(item);
    std::string rest;
    if (!(in >> s.fromSecond >> c1 >> s.power >> c2 >> s.cadence >> c3 >> s.heartRate) || c1 != ':' || c2 != '/' ||
        c3 != '/' || (in >> rest) || s.fromSecond < 0 || s.power < 0 || s.power > 3000 || s.cadence < 0 ||
        s.cadence > 250 || s.heartRate < 0 || s.heartRate > 250 ||
        (!steps->empty() && s.fromSecond <= steps->back().fromSecond)) {
      if (error) *error = "bad rider step \"" + item + "\" (SECOND:POWER/CADENCE/HR, seconds rising)";
      return false;
    }
    steps->push_back(s);
  }
  if (steps->empty()) {
    if (error) *error = "no rider step";
    return false;
  }
  return true;
}

RideResult RideScript::Run(LocalServices& services, const RideScriptOptions& options, std::ostream& out) {
  Runner runner(services, options, out);
  return runner.Run();
}

void RideScript::PrintSummary(const RideResult& r, std::ostream& out) {
  char buf[512];
  if (!r.ok) {
    out << "ride failed at " << r.failedStep << ": " << r.error << "\n";
    return;
  }
  std::snprintf(buf, sizeof buf,
                "result: finished\n"
                "  distance      %.3f km\n"
                "  time          %d:%02d\n"
                "  average power %.0f W, cadence %.0f rpm, heart rate %.0f bpm\n"
                "  calories      %.1f kcal\n"
                "  riders nearby %d\n",
                r.distance / 1000, r.seconds / 60, r.seconds % 60, r.avgPower, r.avgCadence, r.avgHeartRate,
                r.calories, r.nearbyRiders);
  out << buf << "  record file   " << r.recordPath
      << (r.discarded ? " (deleted: under 500 m)" : r.uploadStatus.empty() ? "" : " (uploaded, then removed here)")
      << "\n  upload        " << (r.uploadStatus.empty() ? "none" : r.uploadStatus) << "\n"
      << "  result page   " << (r.resultShown ? "shown" : "not shown") << "\n";
}

}  // namespace quorin::app
