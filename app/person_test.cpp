// A person at the window, under a private Xvfb: every press, key and the window's close are X
// events sent through the X test extension; the test only looks at the pages to know where to
// point and when a page is up, as a person's eyes would.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "account/login/LoginPageCtrl.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/IndexLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "account/pages/QuickLoginUI.h"
#include "app/AppDisplay.h"
#include "app/AppRide.h"
#include "app/LocalServices.h"
#include "app/PersonRun.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/pages/DeviceSearchItem.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceUI.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/media/ScreenCapture.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "home/SportTypeUI.h"
#include "net/gate/LoginGate.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/update/UpdateProtoUI.h"
#include "testing/TempDataDir.h"

#if defined(QUORIN_HAVE_XTEST)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

extern char** environ;

namespace quorin::app {
namespace {

#if defined(QUORIN_HAVE_XTEST)

// A private X server on a free display number.
class Xvfb {
 public:
  bool Start(std::string* display, std::string* error) {
    const char* bin = "/usr/bin/Xvfb";
    if (access(bin, X_OK) != 0) {
      *error = "Xvfb is not installed (scripts/bootstrap installs the xvfb package)";
      return false;
    }
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {bin, "-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int rc = posix_spawn(&pid_, bin, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      *error = "Xvfb did not start";
      return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      *error = "Xvfb gave no display number";
      return false;
    }
    *display = ":" + number;
    return true;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

// The person: each frame looks at the screen's pages and, when the next step's page is up,
// acts on it with X events alone.
class Person : public engine::Component {
 public:
  Display* x = nullptr;
  ::Window window = 0;
  std::vector<std::string> done;  // steps taken, for the failure message
  std::string waitingFor;
  double upHeldFrom = -1;
  int powerAtUp = -1, powerPeak = 0;
  bool closed = false, gaveUp = false;
  std::chrono::steady_clock::time_point lastStep = std::chrono::steady_clock::now();

  struct Step {
    const char* name;
    std::function<bool()> ready;  // the page the step needs is up
    std::function<void()> act;    // X events only
  };
  std::vector<Step> steps;
  size_t next = 0;
  std::chrono::steady_clock::time_point readySince{};
  bool waiting = false;

  void Update() override {
    if (closed) return;
    auto now = std::chrono::steady_clock::now();
    // A page that never comes: the person gives up and closes the window.
    if (now - lastStep > std::chrono::seconds(90)) {
      std::fprintf(stderr, "person: gave up waiting for %s (window %lu)\n", waitingFor.c_str(), static_cast<unsigned long>(window));
      gaveUp = true;
      if (const char* shot = std::getenv("QUORIN_PERSON_SHOT")) engine::ScreenCapture::CaptureScreenshot(shot);
      if (FindWindow()) CloseWindow();
      XFlush(x);
      closed = true;
      return;
    }
    if (!FindWindow() || next >= steps.size()) return;
    Step& s = steps[next];
    waitingFor = s.name;
    if (!s.ready()) {
      waiting = false;
      return;
    }
    // A page that has just come up gets a moment to settle (tweens, layout), as eyes would.
    if (!waiting) {
      waiting = true;
      readySince = now;
      return;
    }
    if (now - readySince < std::chrono::milliseconds(300)) return;
    waiting = false;
    s.act();
    XFlush(x);
    done.push_back(s.name);
    std::fprintf(stderr, "person: %s\n", s.name);
    lastStep = now;
    ++next;
  }

  bool FindWindow() {
    if (window) return true;
    ::Window root = DefaultRootWindow(x), parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x, root, &root, &parent, &children, &n)) return false;
    for (unsigned int i = 0; i < n && !window; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.width > 100) window = children[i];
    }
    if (children) XFree(children);
    if (window) {
      XSetInputFocus(x, window, RevertToParent, CurrentTime);
      Move(10, 10);
    }
    return window != 0;
  }

  // The window pixel of a canvas point (canvas units, origin bottom-left).
  void Move(int wx, int wy) {
    int rx = 0, ry = 0;
    ::Window child;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), wx, wy, &rx, &ry, &child);
    XTestFakeMotionEvent(x, -1, rx, ry, 0);
  }
  void Tap(engine::GameObject* go) {
    XWindowAttributes a{};
    XGetWindowAttributes(x, window, &a);
    engine::Vector2 c = engine::ui::EventSystem::CenterOf(go);
    engine::Rect screen = engine::ui::Canvas::ScreenRect();
    int wx = static_cast<int>(c.x / screen.width * a.width);
    int wy = static_cast<int>((screen.height - c.y) / screen.height * a.height);
    Move(wx, wy);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
  }
  void Key(KeySym sym, bool down) { XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), down ? True : False, 0); }
  void Press(KeySym sym) {
    Key(sym, true);
    Key(sym, false);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      KeySym sym = NoSymbol;
      bool shift = false;
      if (c == '@') sym = XK_at, shift = true;
      else if (c == '.') sym = XK_period;
      else if (c == '-') sym = XK_minus;
      else if (c >= 'A' && c <= 'Z') sym = XK_a + (c - 'A'), shift = true;
      else sym = static_cast<KeySym>(static_cast<unsigned char>(c));
      if (shift) Key(XK_Shift_L, true);
      Press(sym);
      if (shift) Key(XK_Shift_L, false);
    }
  }
  // Asks the window to close, as a window manager passes on the close button.
  void CloseWindow() {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &e);
    closed = true;
  }
};

bool Shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
bool Shown(engine::GameObject* go) { return go && go->activeInHierarchy(); }
bool InScene(int index) {
  return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
}
bool ResultShown() { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; }

class PersonTest : public testing::DataDirTest {};

TEST_F(PersonTest, ASignInARideWithTheKeysAQuitAndTheWindowClosedAllByXEvents) {
  Xvfb server;
  std::string display, error;
  if (!server.Start(&display, &error)) GTEST_SKIP() << error;
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_NE(x, nullptr);
  struct Closer {
    Display* x;
    ~Closer() { XCloseDisplay(x); }
  } closer{x};

  LocalServices services;
  ASSERT_TRUE(services.Start(&error)) << error;
  DisplayOptions options;
  options.window = true;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(options, true, &error)) << error;

  auto keep = engine::GameObject::Create("Person");
  keep->DontDestroyOnLoad();
  Person* me = keep->AddComponent<Person>();
  me->x = x;
  auto sim = [] { return engine::sim::SimBluetooth::Instance(); };
  auto login = [] { return LoginPageCtrl::manager; };
  auto consent = [&] {
    auto* p = login();
    return p && p->gate && p->gate->updateProtoUI && p->gate->updateProtoUI->IsShown();
  };
  auto form = [&]() -> AccountLoginUI* {
    auto* p = login();
    return p && p->loginAlertUI ? p->loginAlertUI->accountLoginUI : nullptr;
  };
  auto home = [] { return InScene(SceneFlow::kHomeScene) && HomepageUI::instance && Shown(HomepageUI::instance->startBtn); };
  auto devicePage = [] { return DeviceUI::instance && Shown(DeviceUI::instance->deviceTypePanelUi); };
  auto searchRow = [](const char* uuid) -> DeviceSearchItem* {
    auto* page = DeviceUI::instance;
    return page && page->deviceSearchPanelUi && Shown(page->deviceSearchPanelUi) ? page->deviceSearchPanelUi->RowOf(uuid) : nullptr;
  };
  auto riding = [] { return BikeManager::manager && RideComposition::current && BikeManager::manager->primaryBike && !ResultShown(); };
  auto power = [&] { return sim() ? static_cast<int>(sim()->RiderNow().power) : -1; };
  InfoConfirmAlert* alert = nullptr;
  auto quitDialog = [&] {
    alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
    return alert && alert->IsShown();
  };
  std::string recordAfterRide;

  using Step = Person::Step;
  me->steps = {
      Step{"consent", consent, [&] { me->Tap(login()->gate->updateProtoUI->agreeBtn->gameObject()); }},
      Step{"login choice", [&] { return !consent() && login() && login()->indexLoginUI && Shown(login()->indexLoginUI->loginBtn); },
           [&] { me->Tap(login()->indexLoginUI->loginBtn->gameObject()); }},
      Step{"agreement", [&] { return Shown(login()->loginAlertUI ? login()->loginAlertUI->agreementToggle : nullptr); },
           [&] { me->Tap(login()->loginAlertUI->agreementToggle->gameObject()); }},
      Step{"adult", [&] { return login()->loginAlertUI->agreementToggle->isOn(); },
           [&] { me->Tap(login()->loginAlertUI->adultToggle->gameObject()); }},
      Step{"account", [&] { return login()->loginAlertUI->adultToggle->isOn() && form() && Shown(form()->accountInput); },
           [&] {
             me->Tap(form()->accountInput->gameObject());
             me->Type(LocalServices::kRiderAccount);
             me->Press(XK_Tab);  // to the password
           }},
      Step{"password", [&] { return form()->accountInput->text() == LocalServices::kRiderAccount && form()->passwordInput->isFocused(); },
           [&] {
             me->Type(LocalServices::kRiderPassword);
             me->Press(XK_Return);  // the form's login button
           }},
      Step{"welcome or home", [&] { return home() || (login() && login()->quickLoginUI && Shown(login()->quickLoginUI->startBtn)) || (SportTypeUI::instance && Shown(SportTypeUI::instance->bikeBtn)); },
           [&] {
             if (!home() && login() && login()->quickLoginUI && Shown(login()->quickLoginUI->startBtn))
               me->Tap(login()->quickLoginUI->startBtn->gameObject());
           }},
      Step{"sport type", [&] { return home() || (SportTypeUI::instance && Shown(SportTypeUI::instance->bikeBtn)); },
           [&] {
             if (!home()) me->Tap(SportTypeUI::instance->bikeBtn->gameObject());
           }},
      Step{"sport confirm", [&] { return home() || (SportTypeUI::instance && Shown(SportTypeUI::instance->confirmButton) && SportTypeUI::instance->confirmButton->IsInteractable()); },
           [&] {
             if (!home()) me->Tap(SportTypeUI::instance->confirmButton->gameObject());
           }},
      Step{"device page", [&] { return home() && Shown(HomepageUI::instance->noConnectBtn); },
           [&] { me->Tap(HomepageUI::instance->noConnectBtn->gameObject()); }},
      Step{"bicycle", devicePage, [&] { me->Tap(DeviceUI::instance->deviceTypePanelUi->bikeButton->gameObject()); }},
      Step{"trainer slot", [&] { return devicePage() && BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Bicycle; },
           [&] { me->Tap(DeviceUI::instance->deviceTypePanelUi->RowOf(BLEType::Fec)->button->gameObject()); }},
      Step{"trainer", [&] { return searchRow("5A:00:00:00:00:01") != nullptr; },
           [&] { me->Tap(searchRow("5A:00:00:00:00:01")->itemButton->gameObject()); }},
      Step{"back home", [&] {
             auto d = BLEBridge::manager ? BLEBridge::manager->GetDeviceInfoByType(BLEType::Fec) : nullptr;
             return devicePage() && d && d->connectStatus == 1 && !Shown(DeviceUI::instance->deviceSearchPanelUi);
           },
           [&] { me->Tap(DeviceUI::instance->deviceTypePanelUi->backButton->gameObject()); }},
      Step{"start", [&] { return home() && !DeviceUI::instance; }, [&] { me->Tap(HomepageUI::instance->startBtn->gameObject()); }},
      Step{"hold up", [&] { return riding() && BikeManager::manager->statsData.AccumulateDistance() > 20; },
           [&] {
             me->powerAtUp = power();
             me->upHeldFrom = engine::MainLoop::Get().UnscaledTime();
             me->Key(XK_Up, true);
           }},
      Step{"let go", [&] {
             me->powerPeak = std::max(me->powerPeak, power());
             return engine::MainLoop::Get().UnscaledTime() - me->upHeldFrom >= 20;
           },
           [&] { me->Key(XK_Up, false); }},
      Step{"escape", [&] { return riding() && BikeManager::manager->statsData.AccumulateDistance() > 520; }, [&] { me->Press(XK_Escape); }},
      Step{"confirm quit", quitDialog, [&] { me->Tap(alert->confirmBtn->gameObject()); }},
      Step{"close", [&] { return ResultShown() && RideComposition::current && !RideComposition::current->uploads.man.uploadKey.empty(); },
           [&] {
             recordAfterRide = RideComposition::current->uploads.man.uploadKey;
             me->CloseWindow();
           }},
  };
  std::ostringstream out;
  int rc = PersonRun::Run(services, 0, out);
  EXPECT_EQ(rc, 0);
  std::string trail;
  for (auto& s : me->done) trail += s + ", ";
  ASSERT_FALSE(me->gaveUp) << "stopped before step \"" << me->waitingFor << "\" after " << trail << "\n" << out.str();
  EXPECT_GE(me->powerPeak - me->powerAtUp, 100) << "holding Up raised the effort from " << me->powerAtUp << " to " << me->powerPeak;
  EXPECT_FALSE(recordAfterRide.empty());
  EXPECT_NE(out.str().find("scene: home"), std::string::npos) << out.str();
  engine::MainLoop::Reset();
}

#else
TEST(PersonTest, ASignInARideWithTheKeysAQuitAndTheWindowClosedAllByXEvents) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
#endif

}  // namespace
}  // namespace quorin::app
