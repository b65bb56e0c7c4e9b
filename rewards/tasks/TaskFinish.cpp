/*
 * Routes a task's jump record to the place where the task can be done. Finish is the entry: it
 * stops for a guest, checks the task's mode against the connected machine, then switches on the
 * page number, sending workout pages through WorkoutJump for a finer flywheel check. Each outside
 * step looks at the shared static hooks first and falls back to the page manager, the message hub,
 * the device bridge or the root dialog where a default exists. Unset targets without a default are
 * logged, so a jump can end with nothing opened.
 */
#include "rewards/tasks/TaskFinish.h"

#include <cctype>
#include <charconv>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "home/HomeMessages.h"
#include "net/api/ApiCall.h"
#include "shell/GameController.h"
#include "settings/SettingsMessages.h"

namespace quorin {

namespace {

// Empty text counts as blank too. The cast matters because isspace is undefined for negative char
// values, which UTF-8 bytes can be.
bool Blank(const std::string& s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

// Without a GameController the message is dropped silently.
void Publish(auto message) {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(message);
}

// Calling an empty std::function would throw, so an unset target becomes a log line instead.
void Call(const std::function<void()>& f, const char* what) {
  if (f) f();
  else engine::Log::Warning("[Task] no target for ", what);
}

}  // namespace

void TaskFinish::Install() {
  ManagerSlots::Install(kSlot, "taskFinish", [] { return std::make_unique<TaskFinish>(); });
}

TaskFinish* TaskFinish::Instance() {
  return GameController::manager ? GameController::manager->Get<TaskFinish>() : nullptr;
}

// The whole text must be consumed: "12 ", " 12" and "+5" all give 0, as does a value beyond 32
// bits such as "3000000000". Callers therefore can't tell a real "0" from bad text.
int32_t TaskFinish::GetInt(const std::string& text) {
  int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) {
    engine::Log::Warning("[Task] not a whole number: \"", text, "\"");
    return 0;
  }
  return v;
}

bool TaskFinish::ModeAccepts(int32_t mode, ConnectMode machine) {
  const int m = static_cast<int>(machine);
  // This test comes before the mode range check, so a machine outside the table is accepted even
  // for mode 9, while a bicycle with mode 9 is refused below.
  if (m < 0 || m > 2) return true;  // another machine: no test
  //                            bicycle spinning rower
  static const bool table[8][3] = {{true, true, true},   {true, false, false}, {false, true, false},
                                   {true, true, false},  {false, false, true}, {true, false, true},
                                   {false, true, false}, {true, true, true}};
  if (mode < 0 || mode > 7) return false;
  return table[mode][m];
}

ConnectMode TaskFinish::Machine() const {
  if (hooks.machine) return hooks.machine();
  return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle;
}

void TaskFinish::Show(UIPageType page) {
  // A set hook replaces the default entirely; the page manager is then not touched.
  if (hooks.showPage) return hooks.showPage(page);
  if (UIManager::instance) UIManager::instance->ShowPage(page);
}

void TaskFinish::Toast(const std::string& text) {
  if (hooks.toast) return hooks.toast(text);
  api::ApiCall::Toast(text);
}

void TaskFinish::ShowTip() {
  if (hooks.showTip) return hooks.showTip();
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  // Quick connect opens the device page; "got it" only closes.
  gc->infoConfirmAlert->ShowWithText("Tips", Tr("当前运动模式不支持此任务,请切换运动模式后重试"),
                                     [this] { Show(UIPageType::Device); }, {}, Tr("快速连接"), Tr("我知道了"));
}

void TaskFinish::ShowFreeride(const std::string& line) {
  // The page is opened before the line message goes out, so that a page which subscribes while
  // opening can still receive it.
  Show(UIPageType::FreeRide);
  JumpToTargetFreeRideLine m;
  m.id = line;
  Publish(m);
}

void TaskFinish::ShowAvatar() { Show(UIPageType::Avatar); }
void TaskFinish::ShowDeviceUI() { Show(UIPageType::Device); }

void TaskFinish::ShowAccountSettingUI() {
  Show(UIPageType::Settings);
  // The message waits 0.02 s so that the settings page can come up first. The lambda captures
  // nothing and so doesn't depend on this object still being there.
  Util::DelayExecuteWithSecond(0.02f, [] {
    JumpToAccountSettingUI m;
    m.index = 1;
    Publish(m);
  });
}

void TaskFinish::ShowWechat(const std::string& title, const std::string& content, const std::string& codeImage) {
  ShowWechatMessage m;
  m.title = title;
  m.content = content;
  m.codeImage = codeImage;
  Publish(m);
}

// Checks p1, the kind of machine the workout needs, then opens the library and, if p3 names one,
// the workout. A blank p1 skips the check.
void TaskFinish::WorkoutJump(const JumpType& jump) {
  const ConnectMode machine = Machine();
  if (!Blank(jump.p1)) {
    const int need = GetInt(jump.p1);
    int have = 0;
    if (machine == ConnectMode::Rower) {
      have = 4;
    } else if (machine == ConnectMode::SpinningBike) {
      const DeviceFlywheel fly = hooks.flywheel ? hooks.flywheel()
                                 : BLEBridge::manager ? BLEBridge::manager->deviceFlywheel
                                                      : DeviceFlywheel::Empty;
      // Reduces the machine to the codes p1 uses: 0 bicycle, 1 dead flywheel, 2 live flywheel, 4
      // rower. An unknown flywheel stays 0 and so passes as a bicycle.
      have = fly == DeviceFlywheel::LiveFly ? 2 : fly == DeviceFlywheel::DeadFly ? 1 : 0;
    }
    // Code 3 is a second bicycle kind, met by have 0. With a live flywheel (have 2), p1 "1" is
    // refused with toasts[1].
    if (!(need == have || (need == 3 && have == 0))) {
      // Must come before the lookup, since toasts has entries for 0 to 4 only; "7" ends the jump
      // without a message.
      if (need < 0 || need > 4) return;
      const std::string toasts[] = {Tr("你不是自行车模式，无法加入"), Tr("你不是动感单车死飞模式，无法加入"),
                                    Tr("你不是动感单车活飞模式，无法加入"), Tr("你不是自行车模式，无法加入"),
                                    Tr("你不是划船机模式，无法加入")};
      Toast(toasts[need]);
      return;
    }
  }
  if (Blank(jump.p3)) {
    Show(UIPageType::Workout);
    // An unknown flywheel also passed the check for 3, so the machine is tested again here to keep
    // the music classes to real bicycles.
    if (!Blank(jump.p1) && GetInt(jump.p1) == 3 && machine == ConnectMode::Bicycle)
      Call(hooks.jumpMusicWorkout, "the music classes");
    return;
  }
  const int cid = GetInt(jump.p3), pid = Blank(jump.p4) ? 0 : GetInt(jump.p4);
  Show(UIPageType::Workout);
  // A p3 that is 0 or no number leaves the rider in the library.
  if (cid == 0) return;
  if (hooks.showWorkout) hooks.showWorkout(cid, pid);
  else engine::Log::Warning("[Task] no target for workout ", cid);
}

// The order matters: the guest check may put up the login panel and must end the jump before any
// machine dialog or page appears.
void TaskFinish::Finish(const JumpType& jump) {
  bool guest = false;
  if (hooks.isGuest) guest = hooks.isGuest();
  else if (auto* gc = GameController::manager) guest = gc->CheckShowGuestLogin();
  if (guest) return;
  const ConnectMode machine = Machine();
  if (!ModeAccepts(jump.mode, machine)) {
    ShowTip();
    return;
  }
  const bool rower = machine == ConnectMode::Rower;
  // Shows the dialog and reports the refusal in one call, so a case can leave with a single test.
  auto refuseRower = [&] {
    if (rower) ShowTip();
    return rower;
  };
  switch (jump.page) {
    case 0:
      Show(UIPageType::QuickPlayUI);
      break;
    case 1:
    case 10:
      WorkoutJump(jump);
      break;
    case 2:
    case 6: {
      if (refuseRower()) return;
      const std::string kind = jump.page == 2 ? "regiment" : "match";
      if (Blank(jump.p4)) {
        if (hooks.eventList) hooks.eventList(kind);
        else Show(UIPageType::MatchDetailUI);
      } else if (hooks.showEvent) {
        hooks.showEvent(GetInt(jump.p4));
      } else {
        engine::Log::Warning("[Task] no target for event ", jump.p4);
      }
      break;
    }
    case 3:
      if (refuseRower()) return;
      Show(UIPageType::ExploreFreeRide);
      break;
    case 4:
      if (refuseRower()) return;
      if (Blank(jump.p4)) Show(UIPageType::FreeRide);
      else ShowFreeride(jump.p4);
      break;
    case 5:
      if (refuseRower()) return;
      // A blank p3, or no hook to open one series, leads to the series page itself.
      if (Blank(jump.p3)) Show(UIPageType::SeriesUI);
      else if (hooks.showSeries) hooks.showSeries(GetInt(jump.p3), Blank(jump.p4) ? 0 : GetInt(jump.p4));
      else Show(UIPageType::SeriesUI);
      break;
    case 7:
      // Only the bicycle and the rower are turned away here, so a spinning bike or a machine
      // outside the mode table goes on.
      if (rower || machine == ConnectMode::Bicycle) ShowTip();
      else Call(hooks.musicMatch, "the music races");
      break;
    case 8:
      if (refuseRower()) return;
      Call(hooks.dateRidingHall, "the room hall");
      break;
    case 9:
      if (refuseRower()) return;
      if (Blank(jump.p3)) Show(UIPageType::Challenge);
      else if (hooks.jumpChallenge) hooks.jumpChallenge(GetInt(jump.p3), Blank(jump.p4) ? 0 : GetInt(jump.p4));
      else Show(UIPageType::Challenge);
      break;
    case 11:
      if (!rower) ShowTip();
      else Call(hooks.freeRow, "free rowing");
      break;
    case 12:
      // Unlike page 11, which demands a rower, this names the two refused machines and lets others
      // through.
      if (machine == ConnectMode::Bicycle || machine == ConnectMode::SpinningBike) ShowTip();
      else Call(hooks.rowerRoomHall, "the rower-room hall");
      break;
    case 100:
      ShowDeviceUI();
      break;
    case 201:
      ShowAccountSettingUI();
      break;
    case 301:
      ShowAvatar();
      break;
    case 500:
      if (!Blank(jump.p4)) ShowWechat(Tr("奎林企业微信"), "", jump.p4);
      break;
    default:
      break;
  }
}

}  // namespace quorin
