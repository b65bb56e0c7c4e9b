/*
 * Turns a ride's step file into a guide that moves on by itself. InitGameGuide picks a file and a
 * clock from the ride mode, the machine and the task condition, loads the steps, then registers
 * check-and-run pairs on them. CheckAutoJump runs the pairs of one step, and their actions go back
 * out through `links` to show another step or clear the screen. Order matters: StartTask sets the
 * condition that the choice reads, and loading a file drops every hook, so hooks must be
 * registered after the load.
 */
#include "home/guide/GuideManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "home/guide/GuideOverlay.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/RootManagers.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace {

constexpr int kSlot = 37;

using json = nlohmann::json;

// Reads a required key; throws json errors the parser reports.
template <typename T>
T Req(const json& j, const char* key) {
  return j.at(key).get<T>();
}

// Pass `withText` false for buttons that carry only a target, as the image tips do; `text` then
// stays empty and is not demanded of the file. A missing "toIndex" throws in both cases.
GuideBtnInfo ReadBtn(const json& j, bool withText) {
  GuideBtnInfo b;
  if (withText) b.text = Req<std::string>(j, "text");
  b.toIndex = JsonGet<int>(j.at("toIndex"));
  return b;
}

// Builds the record that matches the element's type word. A missing required key throws and so
// ends the whole file read, while an unknown type word only returns null and the caller drops that
// element.
std::shared_ptr<GuideBaseInfo> ReadElement(const json& e) {
  const std::string type = Req<std::string>(e, "type");
  std::shared_ptr<GuideBaseInfo> out;
  if (type == GuideType::confirm1 || type == GuideType::confirm2 || type == GuideType::confirm3) {
    auto c = std::make_shared<GuideConfirmInfo>();
    // An absent title becomes an empty string, but a title that is present with a non-string value
    // still throws.
    c->title = e.value("title", std::string());
    c->content = Req<std::string>(e, "content");
    c->leftInfo = ReadBtn(e.at("leftBtn"), true);
    // The right button is optional, so its shape is checked before ReadBtn is called: a malformed
    // one counts as no button and leaves `rightInfo` null. The left button above has no such check
    // and stops the parse when it is incomplete.
    if (auto it = e.find("rightBtn"); it != e.end() && it->is_object() && it->contains("text") &&
                                      it->contains("toIndex") && (*it)["text"].is_string() &&
                                      (*it)["toIndex"].is_number())
      c->rightInfo = std::make_unique<GuideBtnInfo>(ReadBtn(*it, true));
    out = c;
  } else if (type == GuideType::tip1) {
    auto t = std::make_shared<GuideTipInfo>();
    t->content = Req<std::string>(e, "content");
    t->anchor = Req<std::string>(e, "anchor");
    t->width = Req<float>(e, "width");
    t->height = Req<float>(e, "height");
    out = t;
  } else if (type == GuideType::tip2 || type == GuideType::tip3) {
    auto t = std::make_shared<GuideAutoHideTipInfo>();
    t->content = Req<std::string>(e, "content");
    // Unlike tip1, these timed tips may leave the anchor out; it is then empty.
    t->anchor = e.value("anchor", std::string());
    t->startTime = Req<float>(e, "startTime");
    t->endTime = Req<float>(e, "endTime");
    t->toIndex = JsonGet<int>(e.at("toIndex"));
    out = t;
  } else if (type == GuideType::outline || type == GuideType::withoutOutline) {
    auto o = std::make_shared<GuideOutlineInfo>();
    o->anchor = Req<std::string>(e, "anchor");
    o->width = Req<float>(e, "width");
    o->height = Req<float>(e, "height");
    out = o;
  } else if (type == GuideType::tipImage) {
    auto i = std::make_shared<GuideImageInfo>();
    i->anchor = Req<std::string>(e, "anchor");
    i->leftInfo = ReadBtn(e.at("leftBtn"), false);
    i->rightInfo = ReadBtn(e.at("rightBtn"), false);
    out = i;
  } else if (type == GuideType::continueBtn) {
    auto c = std::make_shared<GuideContinueBtnInfo>();
    c->toIndex = JsonGet<int>(e.at("toIndex"));
    out = c;
  } else if (type == GuideType::skipBtn) {
    auto s = std::make_shared<GuideSkipBtnInfo>();
    s->showText = Req<std::string>(e, "showText");
    s->toIndex = JsonGet<int>(e.at("toIndex"));
    out = s;
  } else if (type == GuideType::arrow) {
    auto a = std::make_shared<GuideArrowInfo>();
    a->anchor = Req<std::string>(e, "anchor");
    out = a;
  } else {
    // Since the caller skips null, an unknown element ahead of a timed tip does not hide it from
    // OwnTip, which looks at the first element that was kept.
    return nullptr;  // a type the guide does not know
  }
  // Set once here for all branches, so a new branch only has to fill its own fields and assign
  // `out`.
  out->type = type;
  return out;
}

// Timing reads only the first kept element of a step, so a timed tip placed second does not count.
// The result is null for a missing step, an empty one or another element type. The pointer is
// borrowed from the step and ends with it.
const GuideAutoHideTipInfo* OwnTip(const GuideInfo* step) {
  if (!step || step->detailInfos.empty()) return nullptr;
  return dynamic_cast<const GuideAutoHideTipInfo*>(step->detailInfos.front().get());
}

}  // namespace

std::string ParseGuideSteps(std::string_view text, std::vector<GuideInfo>& out) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // turns into an error text.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return "not a JSON array";
  for (size_t k = 0; k < doc.size(); ++k) {
    const json& s = doc[k];
    // The try block sits inside the loop and `info` is local, so a fault discards the whole step
    // being read but keeps the ones before it. With a fault in element 3, an `out` that began
    // empty holds steps 0 to 2 and the result starts with "step 3: ".
    try {
      GuideInfo info;
      info.id = JsonGet<int>(s.at("id"));
      for (const json& e : s.at("content"))
        if (auto el = ReadElement(e)) info.detailInfos.push_back(std::move(el));
      bool hasAddress = s.contains("address");
      if (hasAddress)
        for (const json& a : s.at("address"))
          info.addressInfos.push_back(
              {Req<std::string>(a, "name"), JsonGet<int>(a.at("toIndex"))});
      // Without an explicit "canHandle", the presence of the "address" key decides, not its
      // contents: an empty address array still gives true. An explicit value wins over both cases.
      info.canHandle = s.contains("canHandle") ? Req<bool>(s, "canHandle") : hasAddress;
      info.canChoose = s.contains("canChoose") ? Req<bool>(s, "canChoose") : false;
      out.push_back(std::move(info));
    } catch (const json::exception& ex) {
      return "step " + std::to_string(k) + ": " + ex.what();
    }
  }
  return "";
}

// Gives the links defaults that look their manager up on every call, so the engine can be built
// before those managers exist. `switchCamera`, `showGoalAlert`, `confirmGoalAlert` and `fileEvent`
// get no default and stay empty until someone installs them, which is why callers test a link
// before using it.
GuideManager::GuideManager() {
  links.rideDriverExists = [] { return BikeManager::manager && BikeManager::manager->primaryBike; };
  links.serverTimeMs = [] {
    return NetworkController::manager ? NetworkController::manager->GetServerTime() : 0;
  };
  links.connectMode = [] {
    return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle;
  };
  links.matchType = [] {
    return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
  };
  // Fetches the bike afresh for each reading, so the clock links below hold no bike pointer that
  // could outlive the ride.
  auto bike = [] { return BikeManager::manager ? BikeManager::manager->primaryBike : nullptr; };
  links.ridingTime = [bike] {
    auto* b = bike();
    return b ? b->RidingTime() : 0.f;
  };
  links.powerRidingTime = [bike] {
    auto* b = bike();
    return b ? b->PowerRidingTime() : 0.f;
  };
  links.cadenceRidingTime = [bike] {
    auto* b = bike();
    return b ? static_cast<float>(b->CadenceRidingTime()) : 0.f;
  };
  links.makeGuideMatchPlayer = [](int state) {
    if (BikeManager::manager)
      BikeManager::manager->MakeGuideMatchPlayer(static_cast<Utils::WindBreakState>(state));
  };
  links.deleteMatchGuideBike = [](std::function<void()> done) {
    if (BikeManager::manager) BikeManager::manager->DeleteMatchGuideBike(std::move(done));
  };
  links.makeGuideMusicWorkoutPlayer = [] {
    if (BikeManager::manager) BikeManager::manager->MakeGuideMusicWorkoutPlayer();
  };
  // Race length plus "overDistance", minus the distance ridden: 3000 + 0 with 2500 ridden leaves
  // 500. Without a bike the full length remains. The lambda reads this engine's `matchInfo`, so
  // the link belongs to this object.
  links.remainingDistance = [this, bike] {
    auto* b = bike();
    float race = matchInfo.raw.is_object() ? matchInfo.raw.value("distance", 0.f) +
                                                 matchInfo.raw.value("overDistance", 0.f)
                                           : 0.f;
    return race - (b ? b->AccumulateDistance() : 0.f);
  };
  links.realtimeConnected = [] {
    return NetworkController::manager && NetworkController::manager->isConnected;
  };
  links.showStep = [](int step) {
    if (auto* o = GuideOverlay::Get()) o->ShowStep(step);
  };
  links.clearUI = [] {
    if (auto* o = GuideOverlay::Get()) o->ClearUI();
  };
  links.delayExecute = [](Util::NoneParamFunction func, Util::NoneParamReturnBoolFunction pre) {
    if (auto* o = GuideOverlay::Get()) o->DelayExecute(std::move(func), std::move(pre));
  };
  links.reportTask = [](const std::string& word, int cid, std::function<void()> success) {
    auto* net = NetworkController::manager;
    if (!net) return;
    net->OnRequestFinishChallengeTask(word, cid,
                                      [success](const nlohmann::json&) {
                                        if (success) success();
                                      },
                                      {});
  };
}

GuideManager* GuideManager::Get() {
  return CurrentRootManager<GuideManager>();
}

// The factory order counts: the constructor sets default links, `created` may replace them, and
// Init runs last. Loaders must be in `demoLoaders` before the slot builds the engine, or Init
// passes their files over.
void GuideManager::InstallSlot() {
  ManagerSlots::Install(kSlot, "guideManager", [] {
    auto gm = std::make_unique<GuideManager>();
    if (created) created(*gm);
    gm->Init();
    return gm;
  });
}

const std::vector<std::string>& GuideManager::DemoActivityPaths() {
  static const std::vector<std::string> paths = {
      "Guide/Activity/China/bikeTraining",     "Guide/Activity/China/bikeFTP",
      "Guide/Activity/China/bikeErg",          "Guide/Activity/China/spinPosture",
      "Guide/Activity/China/spinScore",        "Guide/Activity/China/bikeFreeRide",
      "Guide/Activity/China/spinLiveTraining", "Guide/Activity/China/spinDeadTraining"};
  return paths;
}

// The returned list mixes two cases: a path with no registered loader is added without a log line,
// while a missing or rejected file is also logged.
std::vector<std::string> GuideManager::Init() {
  std::vector<std::string> failed;
  for (const std::string& path : DemoActivityPaths()) {
    auto loader = demoLoaders.find(path);
    if (loader == demoLoaders.end() || !loader->second) {
      failed.push_back(path);
      continue;
    }
    auto text = Resources::LoadText(path);
    std::string error = text ? loader->second(path, *text) : "no such resource";
    if (!error.empty()) {
      engine::Log::Warning("[Guide] demo activity ", path, ": ", error);
      failed.push_back(path);
      continue;
    }
    // Reached only after the loader accepted the file, so `freeRideLid` is not set for a route
    // that its store refused. The text is parsed again here because the loader returns only an
    // error string. A "lid" that is absent or not a string leaves the old value.
    if (path == kDemoFreeRidePath) {
      auto doc = nlohmann::json::parse(*text, nullptr, false);
      auto lid = doc.is_object() ? doc.find("lid") : doc.end();
      if (doc.is_object() && lid != doc.end() && lid->is_string())
        freeRideLid = lid->get<std::string>();
    }
  }
  return failed;
}

void GuideManager::StartTask(int32_t cid, const std::string& con) {
  condition = con;
  isInGuide = true;
  challengeId = cid;
}

// Clearing the condition also stops the task-bound rides from choosing a guide. Loaded steps and
// hooks are left as they are.
void GuideManager::EndTask() {
  isInGuide = false;
  challengeId = -1;
  condition.clear();
}

// Every mode other than rower and spinning bike, bicycle included, reports as "riding".
std::string GuideManager::MachineWord(ConnectMode mode) {
  if (mode == ConnectMode::Rower) return "boat";
  if (mode == ConnectMode::SpinningBike) return "spinning";
  return "riding";
}

// True means the report was handed to the link, not that the server accepted it; the answer
// arrives later through `success`. The id sent is the current `challengeId`, so call this before
// EndTask resets it to -1.
bool GuideManager::ReportTask(std::function<void()> success) {
  if (!links.reportTask) return false;
  ConnectMode mode = links.connectMode ? links.connectMode() : ConnectMode::Bicycle;
  links.reportTask(MachineWord(mode), challengeId, std::move(success));
  return true;
}

// Matches the condition against a fixed list: "riding-ftp" is reported here, "newguy-workout"
// returns false untouched. The task stays open afterwards, since this does not call EndTask.
bool GuideManager::CheckRideTaskFinish() {
  static const char* const kRideTasks[] = {"spinning-posture", "spinning-score", "riding-erg", "riding-ftp"};
  if (!isInGuide) return false;
  if (std::find(std::begin(kRideTasks), std::end(kRideTasks), condition) == std::end(kRideTasks)) return false;
  ReportTask();
  if (links.showStep) links.showStep(-3);
  return true;
}

// Hooks are keyed by step number, so those of the previous file would fire on unrelated steps if
// they were kept. Clearing `guideInfos` also ends the pointers that GetGuideInfo handed out.
std::string GuideManager::ParseGuideInfos(const std::string& path) {
  guideInfos.clear();
  leftCallbackDict.clear();
  rightCallbackDict.clear();
  additionCallbackDict.clear();
  checkNextCallbackDict.clear();
  skipCallbackDict.clear();
  autoJumpCheckCallbackDict.clear();
  autoJumpRunCallbackDict.clear();
  auto text = Resources::LoadText(path);
  std::string error = text ? ParseGuideSteps(*text, guideInfos) : "no such resource";
  if (!error.empty()) engine::Log::Warning("[Guide] step file ", path, ": ", error);
  return error;
}

// `step` is the position in the file, not the record's `id`. The pointer goes into `guideInfos`
// and holds only until the next load.
const GuideInfo* GuideManager::GetGuideInfo(int32_t step) const {
  if (step < 0 || step >= static_cast<int32_t>(guideInfos.size())) {
    engine::Log::Warning("Error Index : ", step, " - ", guideInfos.size());
    return nullptr;
  }
  return &guideInfos[static_cast<size_t>(step)];
}

// Registering again replaces the left hook. The right hook is replaced only when a new one is
// given, so an earlier right hook survives a call without one.
void GuideManager::RegisterBtnCallBack(int32_t id, Util::NoneParamFunction leftCallback,
                                       Util::NoneParamFunction rightCallback) {
  leftCallbackDict[id] = std::move(leftCallback);
  if (rightCallback) rightCallbackDict[id] = std::move(rightCallback);
}

void GuideManager::RegisterAdditionCallback(int32_t id, Util::NoneParamFunction callback) {
  additionCallbackDict[id] = std::move(callback);
}

void GuideManager::RegisterCheckNextCallback(int32_t id,
                                             Util::NoneParamReturnBoolFunction callback) {
  checkNextCallbackDict[id] = std::move(callback);
}

void GuideManager::RegisterSkipCallback(int32_t id, Util::NoneParamFunction callback) {
  skipCallbackDict[id] = std::move(callback);
}

// Adds to the step's pairs instead of replacing them, so a step can be configured more than once.
// Both lists grow together, even for empty callbacks, because CheckAutoJump matches a check to its
// action by index.
void GuideManager::RegisterAutoJumpCallback(int32_t id,
                                            Util::NoneParamReturnBoolFunction checkCallback,
                                            Util::NoneParamFunction runCallback) {
  autoJumpCheckCallbackDict[id].push_back(std::move(checkCallback));
  autoJumpRunCallbackDict[id].push_back(std::move(runCallback));
}

// Pairs stay registered after they run, so a check that is still true runs its action again on the
// next call for that step.
void GuideManager::CheckAutoJump(int32_t id) {
  auto checks = autoJumpCheckCallbackDict.find(id);
  auto runs = autoJumpRunCallbackDict.find(id);
  if (checks == autoJumpCheckCallbackDict.end() || runs == autoJumpRunCallbackDict.end()) return;
  // Copies: an action may load another step file, which empties the maps.
  auto c = checks->second;
  auto r = runs->second;
  // Each check is evaluated only after the earlier actions have run, so it sees their effects, and
  // several pairs can run in one call.
  for (size_t i = 0; i < c.size() && i < r.size(); ++i)
    if (c[i] && c[i]() && r[i]) r[i]();
}

// The machine matters only for the free ride, and the condition only for workout, music workout
// and match; both free rides get a guide whatever the condition is. `endIndex` is the last step
// timed at the start: a workout with "riding-ftp" gives the FTP file with steps 0 to 37 on the
// power clock.
GuideManager::GuideChoice GuideManager::ChooseGameGuide(MatchType mode, ConnectMode machine,
                                                        const std::string& condition) {
  using K = GuideChoice::ClockKind;
  switch (mode) {
    case MatchType::FreeRide:
      if (machine == ConnectMode::Bicycle) return {GuideFilePath::bikeFreeRide, 11, K::Riding};
      return {GuideFilePath::spinFreeRideNormal, 11, K::Riding};
    // The range stops at 4 because later steps wait for the goal dialog; InitGameGuide times 5 to
    // 16 once the class has started.
    case MatchType::MusicFreeRide:
      return {GuideFilePath::spinFreeRideCadence, 4, K::Cadence};
    case MatchType::Workout:
      if (condition == "newguy-workout") return {GuideFilePath::bikeTraining, 12, K::Power};
      if (condition == "riding-ftp") return {GuideFilePath::bikeFTP, 37, K::Power};
      if (condition == "riding-erg") return {GuideFilePath::bikeErg, 21, K::Power};
      return {};
    case MatchType::MusicWorkout:
      if (condition == "newguy-workout") return {GuideFilePath::spinTraining, 12, K::Cadence};
      if (condition == "newguy-match") return {GuideFilePath::spinTeamWorkout, 12, K::Cadence};
      if (condition == "spinning-posture") return {GuideFilePath::spinPosture, 28, K::Cadence};
      if (condition == "spinning-score") return {GuideFilePath::spinScore, 15, K::Cadence};
      return {};
    case MatchType::Match:
      if (condition == "newguy-match") return {GuideFilePath::bikeMatch, 15, K::Race};
      return {};
    default:
      return {};
  }
}

// With `startAt` 1000, a server time of 939000 ms gives 0 and 1000000 ms gives 61. Earlier times
// are negative, and the division truncates toward zero, so the last part-second before the zero
// point also reads 0.
int64_t GuideManager::RaceClock(int64_t serverMs, int64_t startAt) {
  return (serverMs - startAt * 1000 + 61000) / 1000;
}

// The clocks look up their link, and for a race `matchStartAt`, at each reading, so changing
// either later affects steps that are already timed. An unset link reads as 0. The None kind gives
// an empty function, which ConfigChangeStep refuses.
GuideManager::Clock GuideManager::ClockOf(GuideChoice::ClockKind kind) {
  using K = GuideChoice::ClockKind;
  switch (kind) {
    case K::Riding:
      return [this] { return links.ridingTime ? links.ridingTime() : 0.f; };
    case K::Power:
      return [this] { return links.powerRidingTime ? links.powerRidingTime() : 0.f; };
    case K::Cadence:
      return [this] { return links.cadenceRidingTime ? links.cadenceRidingTime() : 0.f; };
    case K::Race:
      return [this] {
        int64_t now = links.serverTimeMs ? links.serverTimeMs() : 0;
        return static_cast<float>(RaceClock(now, matchStartAt));
      };
    default:
      return {};
  }
}

// Parses into a local record and assigns it only after every check has passed, so a fault leaves
// the stored race and its start alone.
std::string GuideManager::InitMatch() {
  auto text = Resources::LoadText(kDemoMatchPath);
  std::string error;
  api::EventInfo info;
  if (!text) {
    error = "no such resource";
  } else {
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
      error = "not a JSON object";
    else
      error = api::ParseEventInfo(doc, info);
  }
  if (!error.empty()) {
    engine::Log::Warning("[Guide] demo race ", kDemoMatchPath, ": ", error);
    return error;
  }
  int64_t now = links.serverTimeMs ? links.serverTimeMs() : 0;
  // Rounds down to whole seconds: a server time of 1234567 ms gives 1304. The same value goes into
  // the record's "start_at", keeping the record and the race clock in step.
  matchStartAt = (now + 70000) / 1000;
  info.raw["start_at"] = matchStartAt;
  matchInfo = std::move(info);
  if (links.fileEvent) links.fileEvent(matchInfo);
  return "";
}

// Waiting for the connection can take any length of time, so the start is computed again when the
// wait ends. At a server time of 5000 ms it becomes 75, and RaceClock then reads -9. Other
// conditions return before the overlay is touched.
void GuideManager::InitMatchGuide() {
  if (condition != "newguy-match") return;
  if (auto* overlay = GuideOverlay::Get()) overlay->Restart();
  if (!links.delayExecute) return;
  links.delayExecute(
      [this] {
        // The start must be in place before InitGameGuide, so that the first reading of the race
        // clock already counts from it.
        int64_t now = links.serverTimeMs ? links.serverTimeMs() : 0;
        matchStartAt = (now + 70000) / 1000;
        matchInfo.raw["start_at"] = matchStartAt;
        InitGameGuide();
      },
      [this] { return links.realtimeConnected && links.realtimeConnected(); });
}

// Must run after the ride mode is known, as mode, machine and condition are read once here. A file
// that loaded only in part is refused even though its good steps stay in `guideInfos`.
bool GuideManager::InitGameGuide() {
  MatchType mode = links.matchType ? links.matchType() : MatchType::None;
  ConnectMode machine = links.connectMode ? links.connectMode() : ConnectMode::Bicycle;
  GuideChoice choice = ChooseGameGuide(mode, machine, condition);
  if (choice.path.empty()) return false;
  if (!ParseGuideInfos(choice.path).empty()) return false;  // logged; the ride goes on without it
  Clock clock = ClockOf(choice.clock);
  bool ok = InitGameAndCheckStart(0, choice.endIndex, clock);
  if (!ok) return false;
  if (mode == MatchType::MusicFreeRide) {
    // The goal dialog comes up with the step after step 1; step 4 confirms it, and the class
    // it starts (with a fresh cadence clock) times steps 5 to 16.
    ConfigChangeStep(1, clock, {}, [this] {
      if (links.showGoalAlert)
        links.showGoalAlert();
      else
        engine::Log::Warning("[Guide] no goal dialog in this ride");
    });
    // Step 4 was already timed by the first range, so this adds further pairs behind the existing
    // ones. The dialog is confirmed from the hide callback, that is when the step's end time is
    // reached.
    ConfigChangeStep(4, clock, [this, clock] {
      if (!links.confirmGoalAlert) {
        engine::Log::Warning("[Guide] no goal dialog to confirm");
        return;
      }
      links.confirmGoalAlert([this, clock] { InitGameAndCheckStart(5, 16, clock); });
    });
  }
  if (mode == MatchType::MusicWorkout && condition == "newguy-match") {
    ConfigChangeStep(2, clock, {}, [this] {
      if (links.switchCamera) links.switchCamera(3);
      if (links.makeGuideMusicWorkoutPlayer) links.makeGuideMusicWorkoutPlayer();
    });
  }
  if (mode == MatchType::Match) {
    // The guide bike follows from step 9 and leads from step 12.
    auto replaceGuideBike = [this](int state, bool camera) {
      // Builds a show callback, so it runs when the step that step 9 or 12 leads to comes up.
      // Creation is passed to the delete link as its completion, so that the old guide bike goes
      // before the new one is made; without that link the new one is made directly.
      return [this, state, camera] {
        auto make = [this, state, camera] {
          if (links.makeGuideMatchPlayer) links.makeGuideMatchPlayer(state);
          if (camera && links.switchCamera) links.switchCamera(3);
        };
        if (links.deleteMatchGuideBike)
          links.deleteMatchGuideBike(make);
        else
          make();
      };
    };
    ConfigChangeStep(9, clock, {}, replaceGuideBike(2, true));
    ConfigChangeStep(12, clock, {}, replaceGuideBike(1, false));
    // The last stretch of the demo race follows the remaining distance; each of those steps
    // counts from the moment it is shown.
    auto remaining = [this] { return links.remainingDistance ? links.remainingDistance() : 1e9f; };
    // Calling this takes the current server time and returns a clock that starts at 0: shown at
    // 10000 ms and read at 12500 ms, it gives 2.5. It therefore has to be called when the step
    // appears, not during set-up.
    auto sinceShown = [this] {
      int64_t shownAt = links.serverTimeMs ? links.serverTimeMs() : 0;
      return Clock([this, shownAt] {
        int64_t now = links.serverTimeMs ? links.serverTimeMs() : 0;
        return static_cast<float>(now - shownAt) / 1000.f;
      });
    };
    // Steps 16 to 19 lie beyond the range timed above, which ends at 15, so distance brings up 16,
    // 17 and 18 and their timing is registered only then. The guide bike is removed as step 16
    // appears, with nothing to run afterwards.
    WaitForShowStep(
        16, [remaining] { return remaining() <= 500; },
        [this, sinceShown] {
          if (links.deleteMatchGuideBike) links.deleteMatchGuideBike({});
          ConfigChangeStep(16, sinceShown());
        });
    WaitForShowStep(
        17, [remaining] { return remaining() <= 100; },
        [this, sinceShown] { ConfigChangeStep(17, sinceShown()); });
    WaitForShowStep(
        18, [remaining] { return remaining() <= 0; },
        [this, sinceShown] {
          // Steps 18 and 19 share one clock, so the times of step 19 also count from the moment
          // step 18 was shown.
          Clock c = sinceShown();
          ConfigChangeStep(18, c);
          ConfigChangeStep(19, c);
        });
  }
  return true;
}

// Registers two pairs on `step`: one acts at its tip's end time, the other at the start time of
// the step it leads to. With end 10, next start 12 and target 3, the screen is cleared at 10 and
// step 3 is shown at 12. If the next start is 10 or earlier, step 3 comes up without a gap.
bool GuideManager::ConfigChangeStep(int32_t step, Clock timeFunc,
                                    Util::NoneParamFunction hideCallback,
                                    Util::NoneParamFunction showCallback) {
  const GuideInfo* info = GetGuideInfo(step);
  if (!info) {
    engine::Log::Warning("Error Index : ", step);
    return false;
  }
  const GuideAutoHideTipInfo* own = OwnTip(info);
  if (!own || !timeFunc) {
    engine::Log::Warning("[Guide] step ", step, " has no timed tip first");
    return false;
  }
  // The hooks keep copies of these values rather than the tip pointer, so they do not depend on
  // `guideInfos` staying in place.
  const float endTime = own->endTime;
  const int toIndex = own->toIndex;
  // Stays empty when the target is negative or past the last step. The second pair then never
  // fires, and the first does the leaving alone.
  std::optional<float> nextStart;
  if (toIndex >= 0 && toIndex < static_cast<int>(guideInfos.size())) {
    const GuideAutoHideTipInfo* next = OwnTip(&guideInfos[static_cast<size_t>(toIndex)]);
    if (!next) {
      engine::Log::Warning("[Guide] step ", toIndex, " has no timed tip first");
      return false;
    }
    nextStart = next->startTime;
  }
  // The driver check matters because a race clock runs on server time and would move on even with
  // no bike in the scene.
  RegisterAutoJumpCallback(
      step, [this, timeFunc, endTime] { return DriverExists() && timeFunc() >= endTime; },
      [this, timeFunc, hideCallback, toIndex, nextStart] {
        if (hideCallback) hideCallback();
        // A negative target has no step to wait for, so it is passed to the overlay as soon as the
        // end time is reached. Otherwise the screen is cleared only while the next step's start is
        // still ahead.
        if (toIndex < 0) {
          if (links.showStep) links.showStep(toIndex);
        } else if (DriverExists() && nextStart && timeFunc() < *nextStart) {
          if (links.clearUI) links.clearUI();
        }
      });
  RegisterAutoJumpCallback(
      step,
      [this, timeFunc, nextStart] {
        return DriverExists() && nextStart && timeFunc() >= *nextStart;
      },
      [this, showCallback, toIndex] {
        // The callback goes first, so what it sets up, such as a guide bike or the goal dialog, is
        // requested before the next step is shown.
        if (showCallback) showCallback();
        if (links.showStep) links.showStep(toIndex);
      });
  return true;
}

// Times the steps from `startIndex` to `endIndex` inclusive. The first step that cannot be timed
// ends the call with false; pairs already registered stay, and no wait for the first step is set.
bool GuideManager::InitGameAndCheckStart(int32_t startIndex, int32_t endIndex, Clock timeFunc,
                                         Util::NoneParamFunction) {
  for (int32_t s = startIndex; s <= endIndex; ++s)
    if (!ConfigChangeStep(s, timeFunc)) return false;
  // The pairs only lead from one step to the next, so the first step needs its own wait on its
  // start time.
  const GuideAutoHideTipInfo* tip = OwnTip(GetGuideInfo(startIndex));
  if (!tip) return false;
  float start = tip->startTime;
  WaitForShowStep(startIndex,
                  [this, timeFunc, start] { return DriverExists() && timeFunc() >= start; });
  return true;
}

// Does nothing when the step is missing or has no elements, or when there is no wait link, and the
// caller is not told.
void GuideManager::WaitForShowStep(int32_t index, Util::NoneParamReturnBoolFunction judge,
                                   Util::NoneParamFunction finishCallback) {
  const GuideInfo* info = GetGuideInfo(index);
  if (!info || info->detailInfos.empty() || !links.delayExecute) return;
  links.delayExecute(
      [this, index, finishCallback] {
        // The step is shown before `finishCallback` because the race steps take their zero time
        // and register their timing in that callback.
        if (links.showStep) links.showStep(index);
        if (finishCallback) finishCallback();
      },
      std::move(judge));
}

}  // namespace quorin
