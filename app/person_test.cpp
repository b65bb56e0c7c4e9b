// A person at the window, under a private Xvfb: `quorin --window` started through its own
// command line, every press and key sent as X events through the X test extension. The test looks at the pages only to know where to point and when a page is up,
// as a person's eyes would; what it checks is what the person sees and what the servers keep.
#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "account/login/LoginData.h"
#include "account/login/LoginPageCtrl.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/IndexLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "account/pages/QuickLoginUI.h"
#include "app/AppCommandLine.h"
#include "app/AppResults.h"
#include "app/PersonRun.h"
#include "app/AppRide.h"
#include "engine/text/Texts.h"
#include "results/finish/GameResultChartUI.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultLineChart.h"
#include "results/finish/ResultUIAnim.h"
#include "local/LocalServices.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/pages/DeviceSearchItem.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceUI.h"
#include "engine/Clipboard.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/desktop/DesktopModule.h"
#include "engine/desktop/DesktopTestSupport.h"
#include "engine/desktop/GtkWebView.h"
#include "engine/media/ScreenCapture.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/UtilTables.h"
#include "engine/render/LayoutCheck.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "results/history/MyActivityUI.h"
#include "results/history/UploadFitItem.h"
#include "home/SportTypeUI.h"
#include "events/pages/MatchDetailUI.h"
#include "local/LocalEvents.h"
#include "local/LocalHistory.h"
#include "local/LocalWorkouts.h"
#include "local/LocalStartVideo.h"
#include "explore/FreeRideMan.h"
#include "explore/FreeRideUI.h"
#include "events/raceday/EventPreUI.h"
#include "foundation/LargeInfoConfirmAlert.h"
#include "ride/hud/CountDownAnim.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "series/pages/SeriesDetailUI.h"
#include "series/pages/SeriesEntranceUI.h"
#include "series/pages/SeriesUI.h"
#include "rooms/quickplay/QuickPlayUI.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/library/WorkoutTrainingViews.h"
#include "workouts/library/WorkoutUI.h"
#include "workouts/model/TrainingMan.h"
#include "net/gate/LoginGate.h"
#include "records/QuorinSTDecoder.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/FreeRideGameUI.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "ride/bike/RideContext.h"
#include "ride/hud/scene/RidingSetting.h"
#include "settings/SystemSettingsUI.h"
#include "settings/SettingsUI.h"
#include "foundation/PageGround.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/update/UpdateProtoUI.h"
#include "testing/TempDataDir.h"
#include "testing/FakePortal.h"
#include "testing/KeyringDaemon.h"
#include "testing/PrivateBus.h"
#include "local/servers/WebPagesServer.h"

#if defined(QUORIN_HAVE_XTEST)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

extern char** environ;

namespace quorin::app {
namespace {

#if defined(QUORIN_HAVE_XTEST)

using Clock = std::chrono::steady_clock;
using engine::GameObject;
using engine::ui::EventSystem;

bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
bool InScene(int index) {
  return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
}
// The first active component T of the scenes' objects.
template <typename T>
T* Find() {
  for (auto* scene : {&engine::SceneManager::ActiveScene(), &engine::SceneManager::PersistentScene()})
    for (auto& root : scene->rootObjects())
      if (auto* t = root->activeInHierarchy() ? root->template GetComponentInChildren<T>() : nullptr) return t;
  return nullptr;
}
bool ResultShown() { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; }

// The centre of `go` lies on the screen (a person can point at it).
bool OnScreen(const GameObject* go) {
  engine::Vector2 c = EventSystem::CenterOf(go);
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  return c.x >= 0 && c.y >= 0 && c.x < screen.width && c.y < screen.height;
}

// The window's picture shows `go`: the pixels of its place differ from the ground around it.
bool ShownOnWindow(const GameObject* go) {
  engine::Image frame = engine::ScreenCapture::CaptureScreenshotAsImage();
  return !frame.Empty() && engine::render::LayoutCheck::ShowsItself(frame, go);
}

// One thing the person does once its page is up: a tap on what `target` names, or, for keys,
// `act` once `ready` holds. A step with `optional` set is passed over once `optional` holds
// (a page the app shows only in some states, e.g. the welcome page after a remembered login).
struct Step {
  const char* name;
  std::function<GameObject*()> target;
  std::function<bool()> ready;
  std::function<void()> act;
  std::function<bool()> optional;
  // For a tap that may go unanswered (an entry the app still guards): tapped again every two
  // seconds, as a person would, until this holds.
  std::function<bool()> until;
};

Step Tap(const char* name, std::function<GameObject*()> target, std::function<bool()> optional = nullptr) {
  return Step{name, std::move(target), nullptr, nullptr, std::move(optional), nullptr};
}
Step TapUntil(const char* name, std::function<GameObject*()> target, std::function<bool()> until) {
  Step s{name, std::move(target), nullptr, nullptr, nullptr, nullptr};
  s.until = std::move(until);
  return s;
}
Step Do(const char* name, std::function<bool()> ready, std::function<void()> act) {
  return Step{name, nullptr, std::move(ready), std::move(act), nullptr, nullptr};
}

// The person: each frame looks at the screen and, once the next step's page is up and its
// target is uncovered and at rest, acts with X events alone. A step that does not come within
// its deadline ends the run: the person closes the window.
class Person : public engine::Component {
 public:
  Display* x = nullptr;
  ::Window window = 0;
  std::vector<Step> steps;
  size_t next = 0;
  std::vector<std::string> done;
  std::string gaveUpAt, why;
  bool closed = false;
  double stepSeconds = 120;

  void Update() override {
    if (closed) return;
    auto now = Clock::now();
    if (!FindWindow()) return;
    if (stepStart_ == Clock::time_point{}) stepStart_ = now;
    if (next >= steps.size()) return;
    Step& s = steps[next];
    if (now - stepStart_ > std::chrono::duration<double>(stepSeconds)) {
      gaveUpAt = s.name;
      if (s.target) {
        GameObject* go = s.target();
        why = !go ? "not there" : !OnScreen(go) ? "off the screen" : !ShownOnWindow(go) ? "the window shows nothing there"
                                                                     : EventSystem::WhyNotClickable(go);
        if (auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; alert && alert->IsShown())
          why += ", a dialog asks \"" + alert->titleText->text + ": " + alert->contentText->text + "\"";
      }
      CloseWindow();
      return;
    }
    if (s.optional && s.optional()) return Advance(s, "(passed over)");
    if (s.until && taps_ > 0 && s.until()) return Advance(s, taps_ > 1 ? "(tapped again)" : "");
    if (s.until && taps_ > 0 && now - lastTap_ < std::chrono::seconds(2)) return;
    if (s.target) {
      GameObject* go = s.target();
      // As eyes would: the target is on the screen, nothing covers it, the window shows it (its
      // place differs from the ground around it), and it stands still (no tween moving it) for
      // a few frames.
      if (!go || !OnScreen(go) || !EventSystem::WhyNotClickable(go).empty() || !ShownOnWindow(go)) {
        still_ = 0;
        return;
      }
      engine::Vector2 c = EventSystem::CenterOf(go);
      still_ = (still_ > 0 && c.x == lastCentre_.x && c.y == lastCentre_.y) ? still_ + 1 : 1;
      lastCentre_ = c;
      if (still_ < 3) return;
      TapAt(c);
      if (s.until) {
        ++taps_, lastTap_ = now, still_ = 0;
        XFlush(x);
        return;
      }
    } else {
      if (!s.ready()) return;
      s.act();
    }
    Advance(s, "");
  }

  // A tap on the centre of `go` as it is, answered or not (a dimmed button a person taps).
  void TapOn(GameObject* go) { TapAt(EventSystem::CenterOf(go)); }

  // Keys go to the window that has the X input focus.
  void Key(KeySym sym, bool down) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), down ? True : False, 0);
    XFlush(x);
  }
  void Press(KeySym sym) {
    Key(sym, true);
    Key(sym, false);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
      bool shift = false;
      if (c == '@') sym = XK_at, shift = true;
      else if (c == '!') sym = XK_exclam, shift = true;
      else if (c == '.') sym = XK_period;
      else if (c == '-') sym = XK_minus;
      else if (c == '_') sym = XK_underscore, shift = true;
      else if (c >= 'A' && c <= 'Z') sym = XK_a + static_cast<KeySym>(c - 'A'), shift = true;
      if (shift) Key(XK_Shift_L, true);
      Press(sym);
      if (shift) Key(XK_Shift_L, false);
    }
  }
  // Asks the window to close, as a window manager passes on its close button.
  void CloseWindow() {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &e);
    XFlush(x);
    closed = true;
  }
  // The window pixel under canvas point `p` (origin bottom-left).
  void WindowPixel(engine::Vector2 p, int* wx, int* wy) {
    XWindowAttributes a{};
    XGetWindowAttributes(x, window, &a);
    engine::Rect screen = engine::ui::Canvas::ScreenRect();
    *wx = static_cast<int>(p.x / screen.width * static_cast<float>(a.width));
    *wy = static_cast<int>((screen.height - p.y) / screen.height * static_cast<float>(a.height));
  }
  // The colour the X server shows at canvas point `p` (0xRRGGBB), -1 when unreadable.
  long PixelAt(engine::Vector2 p) {
    int wx = 0, wy = 0;
    WindowPixel(p, &wx, &wy);
    XSync(x, False);
    XImage* img = XGetImage(x, window, wx, wy, 1, 1, AllPlanes, ZPixmap);
    if (!img) return -1;
    long pixel = static_cast<long>(XGetPixel(img, 0, 0) & 0xFFFFFF);
    XDestroyImage(img);
    return pixel;
  }

  // What the X server shows over canvas rectangle `r`: the colour most of its pixels show
  // (0xRRGGBB, counted at 4 bits a channel) and how many of them are nearly white (letters).
  struct Seen {
    long ground = -1;
    int light = 0, pixels = 0;
  };
  Seen Look(const engine::Rect& r) {
    int x0 = 0, y1 = 0, x1 = 0, y0 = 0;
    WindowPixel({r.x, r.y}, &x0, &y1);
    WindowPixel({r.x + r.width, r.y + r.height}, &x1, &y0);
    Seen seen;
    if (x1 <= x0 || y1 <= y0) return seen;
    XSync(x, False);
    XImage* img = XGetImage(x, window, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!img) return seen;
    std::map<long, int> counts;
    std::map<long, long> sample;
    for (int yy = 0; yy < y1 - y0; ++yy)
      for (int xx = 0; xx < x1 - x0; ++xx) {
        const long p = static_cast<long>(XGetPixel(img, xx, yy) & 0xFFFFFF);
        const long key = (p >> 20 & 15) << 8 | (p >> 12 & 15) << 4 | (p >> 4 & 15);
        ++counts[key];
        sample.emplace(key, p);
        ++seen.pixels;
        if ((p >> 16 & 255) > 200 && (p >> 8 & 255) > 200 && (p & 255) > 200) ++seen.light;
      }
    XDestroyImage(img);
    auto most = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    seen.ground = sample[most->first];
    return seen;
  }
  // True when 0xRRGGBB `pixel` shows `c` (each channel within 6 of it).
  static bool Shows(long pixel, engine::Color c) {
    auto near = [](long v, float f) { return std::abs(v - std::lround(f * 255)) <= 6; };
    return pixel >= 0 && near(pixel >> 16 & 255, c.r) && near(pixel >> 8 & 255, c.g) && near(pixel & 255, c.b);
  }

  // How many pixels of the window's rectangle `r` (x, y, width, height in its pixels) `match`.
  int Count(std::array<int, 4> r, const std::function<bool(long)>& match) {
    XSync(x, False);
    XImage* img = XGetImage(x, window, r[0], r[1], static_cast<unsigned>(r[2]), static_cast<unsigned>(r[3]), AllPlanes, ZPixmap);
    if (!img) return 0;
    int n = 0;
    for (int yy = 0; yy < r[3]; ++yy)
      for (int xx = 0; xx < r[2]; ++xx) n += match(static_cast<long>(XGetPixel(img, xx, yy) & 0xFFFFFF)) ? 1 : 0;
    XDestroyImage(img);
    return n;
  }

  std::string Trail() const {
    std::string t;
    for (auto& d : done) t += d + "; ";
    return t;
  }

 private:
  void Advance(const Step& s, const char* note) {
    XFlush(x);
    done.push_back(std::string(s.name) + note);
    ++next;
    stepStart_ = Clock::now();
    still_ = 0;
    taps_ = 0;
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
    if (window) XSetInputFocus(x, window, RevertToParent, CurrentTime);
    return window != 0;
  }
  void TapAt(engine::Vector2 p) {
    int wx = 0, wy = 0, rx = 0, ry = 0;
    WindowPixel(p, &wx, &wy);
    ::Window child;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), wx, wy, &rx, &ry, &child);
    XTestFakeMotionEvent(x, -1, rx, ry, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
  }
  Clock::time_point stepStart_{}, lastTap_{};
  int taps_ = 0;
  engine::Vector2 lastCentre_;
  int still_ = 0;
};

// The app under a private X server, started as `quorin --window --data-dir DIR`, with a person
// who follows `steps`; the services' stored objects are looked at once the window closed.
class PersonTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    // Nor are the platform's page addresses an earlier test's app read from its servers.
    Util::protocolInfo = {};
    // The process's one X server, the desktop tests' session's: the desktop module opens GTK on
    // the display of its first use and keeps it for the process, so every window run lies on
    // that one. Its bus and portal are not these runs': each test has its own.
    testing::DesktopSession* desk = engine::DesktopForTests(&skip_);
    if (!desk) return;
    desk->Leave();
    const std::string& display = desk->DisplayName();
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    x_ = XOpenDisplay(display.c_str());
    if (!x_) skip_ = "no connection to Xvfb";
    // The desktop's link handler and file chooser: a fake portal on a bus of the test's own.
    if (!bus_.Start(&skip_)) return;
    portal_ = std::make_unique<testing::FakePortal>(bus_.Address());
    if (!portal_->Start(&skip_)) return;
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    unsetenv("SDL_VIDEODRIVER");
    testing::DataDirTest::TearDown();
  }
  // Runs the app with the person; returns its exit code.
  int Run(const std::function<void(Person&)>& plan) {
    // The simulated devices are the person's legs, whatever Bluetooth or network trainers the
    // test machine has. The person's steps have deadlines in real time, and a window's 3D frames
    // on a machine without a GPU (the software rasteriser) come too slowly for the ride to reach
    // its distance in time: the world is drawn in 2D here (the 3D world's pictures have their
    // own tests).
    std::vector<std::string> args = {"quorin", "--window", "--data-dir", data().Path(), "--set",
                                     "bluetooth_backend=sim", "--set", "mdns_backend=sim", "--set", "renderer=2d",
                                     "--set", "portal_bus_address=" + bus_.Address()};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    if (getenv("PERSON_VERBOSE")) args.push_back("--verbose");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [&](RideScriptOptions&) {
      person_ = engine::GameObject::Create("Person");
      person_->DontDestroyOnLoad();
      me = person_->AddComponent<Person>();
      me->x = x_;
      plan(*me);
    };
    std::vector<std::string> unrouted;
    hooks.closed = [&](LocalServices& services) {
      for (const std::string& key : uploadKeys) stored.push_back(services.Storage().Object(key).value_or(""));
      unrouted = services.Unrouted();
      if (onClosed) onClosed(services);
    };
    std::ostringstream o, e;
    int rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), o, e, hooks);
    out = o.str() + e.str();
    // Every request the person's app sent has a server that answers it.
    for (const std::string& request : unrouted) ADD_FAILURE() << "the local services have no route for " << request;
    return rc;
  }
  // The rectangle of the ride's bottom strip's speed figure.
  static engine::Rect StripRect() {
    for (auto& root : engine::SceneManager::ActiveScene().rootObjects())
      if (auto* strip = root->GetComponentInChildren<FreeRideGameUI>(); strip && strip->speedText)
        return engine::ui::RectTransform::WorldRectOf(strip->speedText->gameObject());
    return {};
  }
  // The figures a person reads off the ride's bottom strip ("" when it is not up).
  static std::string StripText(bool speed) {
    for (auto& root : engine::SceneManager::ActiveScene().rootObjects())
      if (auto* strip = root->GetComponentInChildren<FreeRideGameUI>()) {
        auto* t = speed ? strip->speedText : strip->powerText;
        return t && t->gameObject()->activeInHierarchy() ? t->text : "";
      }
    return "";
  }

  std::string skip_;
  std::vector<std::string> extraArgs_;  // more of the command line, for one test
  testing::PrivateBus bus_;
  std::unique_ptr<testing::FakePortal> portal_;
  Display* x_ = nullptr;
  std::shared_ptr<engine::GameObject> person_;
  Person* me = nullptr;
  std::string out;
  std::vector<std::string> uploadKeys, stored;
  std::function<void(LocalServices&)> onClosed;  // what the services hold once the window closed
};

// The login page's flow as a person takes it: consent, the login choice, both consents, the
// account and password typed (Tab between them, Return for the login button), the welcome page
// and the sport type page where the app shows them, then the home page.
std::vector<Step> SignIn(Person& me) {
  auto page = [] { return LoginPageCtrl::manager; };
  auto form = [page]() -> AccountLoginUI* {
    auto* p = page();
    return p && p->loginAlertUI ? p->loginAlertUI->accountLoginUI : nullptr;
  };
  auto home = [] { return InScene(SceneFlow::kHomeScene) && HomepageUI::instance && Shown(HomepageUI::instance->startBtn); };
  auto contentShown = [page] { return page() && page()->contentShown; };
  return {
      Tap("consent", [page]() -> GameObject* {
            auto* p = page();
            return p && p->gate && p->gate->updateProtoUI && p->gate->updateProtoUI->IsShown()
                       ? p->gate->updateProtoUI->agreeBtn->gameObject() : nullptr;
          }, [contentShown] {  // decided without the page (an agreement this version already has)
            return contentShown() && GameController::manager && GameController::manager->privacyAgreed;
          }),
      Tap("login choice", [page]() -> GameObject* {
            auto* p = page();
            return p && p->contentShown && Shown(p->indexLoginUI) ? p->indexLoginUI->loginBtn->gameObject() : nullptr;
          }),
      // The user agreement read first: the desktop's handler opens it.
      Tap("user agreement", [page]() -> GameObject* {
            auto* p = page();
            return p && Shown(p->loginAlertUI->userAgreementBtn) ? p->loginAlertUI->userAgreementBtn->gameObject() : nullptr;
          }),
      Tap("agreement", [page]() -> GameObject* {
            auto* p = page();
            return p && Shown(p->loginAlertUI->agreementToggle) ? p->loginAlertUI->agreementToggle->gameObject() : nullptr;
          }),
      Tap("over 14", [page]() -> GameObject* {
            auto* p = page();
            return p && p->loginAlertUI->agreementToggle->isOn() ? p->loginAlertUI->adultToggle->gameObject() : nullptr;
          }),
      Tap("account field", [page, form]() -> GameObject* {
            auto* p = page();
            return p && p->loginAlertUI->adultToggle->isOn() && form() && Shown(form()->accountInput)
                       ? form()->accountInput->gameObject() : nullptr;
          }),
      // Typed as a quick typist does: Tab and the password's first letter right after it, before
      // the app has drawn a frame; every letter lands in the field it was meant for.
      Do("account, Tab, password", [form] { return form()->accountInput->isFocused(); },
         [&me] {
           me.Type(LocalServices::kRiderAccount);
           me.Press(XK_Tab);  // on to the password
           me.Type(LocalServices::kRiderPassword);
         }),
      Do("both fields as typed", [form] {
           return form()->accountInput->text() == LocalServices::kRiderAccount &&
                  form()->passwordInput->text() == LocalServices::kRiderPassword && form()->passwordInput->isFocused();
         },
         [&me] { me.Press(XK_Return); }),  // the form's login button
      Tap("welcome start", [page]() -> GameObject* {
            auto* p = InScene(SceneFlow::kLoginScene) ? page() : nullptr;
            return p && Shown(p->quickLoginUI) ? p->quickLoginUI->startBtn->gameObject() : nullptr;
          }, [] { return InScene(SceneFlow::kHomeScene); }),
      Tap("bicycle", []() -> GameObject* { return SportTypeUI::instance && Shown(SportTypeUI::instance->bikeBtn) ? SportTypeUI::instance->bikeBtn->gameObject() : nullptr; },
          [home] { return home() && HomepageUI::instance->headerFills > 0 && !SportTypeUI::instance; }),
      Tap("machine confirmed", []() -> GameObject* {
            auto* s = SportTypeUI::instance;
            return s && s->confirmButton->IsInteractable() ? s->confirmButton->gameObject() : nullptr;
          }, [home] { return home() && !SportTypeUI::instance; }),
  };
}

bool AtHome() { return InScene(SceneFlow::kHomeScene) && HomepageUI::instance && Shown(HomepageUI::instance->startBtn); }
bool DevicePage() { return DeviceUI::instance && Shown(DeviceUI::instance->deviceTypePanelUi); }
// The search list's row of the device with address `uuid`.
GameObject* SearchRow(const char* uuid) {
  auto* page = DeviceUI::instance;
  auto* row = page && Shown(page->deviceSearchPanelUi) ? page->deviceSearchPanelUi->RowOf(uuid) : nullptr;
  return row ? row->itemButton->gameObject() : nullptr;
}
bool Connected(BLEType slot) {
  auto d = BLEBridge::manager ? BLEBridge::manager->GetDeviceInfoByType(slot) : nullptr;
  return d && d->connectStatus == 1;
}
// The device type page's row of `t` (while the search list is closed).
GameObject* SlotRow(BLEType t) {
  auto* row = DevicePage() && !Shown(DeviceUI::instance->deviceSearchPanelUi) ? DeviceUI::instance->deviceTypePanelUi->RowOf(t) : nullptr;
  return row ? row->button->gameObject() : nullptr;
}
GameObject* ShownConfirm() {
  auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
  return alert && alert->IsShown() ? alert->confirmBtn->gameObject() : nullptr;
}
void Then(std::vector<Step>& steps, const std::vector<Step>& more) { steps.insert(steps.end(), more.begin(), more.end()); }
// Puts `more` before the step named `name`.
void Before(std::vector<Step>& steps, const char* name, const std::vector<Step>& more) {
  auto at = std::find_if(steps.begin(), steps.end(), [name](const Step& s) { return std::string(s.name) == name; });
  steps.insert(at, more.begin(), more.end());
}
engine::Rect Inset(const engine::Rect& r, float by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }
float Brightness(long pixel) { return static_cast<float>((pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255)) / 3; }
// True once `shown` has held for a few frames in a row and long enough for the window to have
// shown several of them (the window draws about 30 frames a second of the loop's many, and
// fewer on a busy machine): the page drawn and at rest on the screen.
std::function<bool()> Settled(std::function<bool()> shown) {
  struct Held {
    int frames = 0;
    Clock::time_point since;
  };
  auto held = std::make_shared<Held>();
  return [shown = std::move(shown), held] {
    if (!shown()) {
      held->frames = 0;
      return false;
    }
    if (held->frames++ == 0) held->since = Clock::now();
    return held->frames >= 5 && Clock::now() - held->since >= std::chrono::milliseconds(400);
  };
}

// The device page from home as a person pairs: the bicycle, the location question where the
// app asks it, the simulated trainer and strap from the scan, back home.
std::vector<Step> PairTrainerAndStrap() {
  std::vector<Step> steps = {
      Tap("device page", []() -> GameObject* { return AtHome() ? HomepageUI::instance->noConnectBtn->gameObject() : nullptr; }),
      Tap("bicycle", []() -> GameObject* { return DevicePage() ? DeviceUI::instance->deviceTypePanelUi->bikeButton->gameObject() : nullptr; },
          [] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Bicycle; }),
      // Bluetooth scans ask for the location permission first.
      Tap("location permission", ShownConfirm,
          [] { return SlotRow(BLEType::Fec) && EventSystem::WhyNotClickable(SlotRow(BLEType::Fec)).empty(); }),
      Tap("trainer slot", [] { return SlotRow(BLEType::Fec); }),
      Tap("trainer", [] { return SearchRow("5A:00:00:00:00:01"); }),
      Tap("heart-rate slot", []() -> GameObject* { return Connected(BLEType::Fec) ? SlotRow(BLEType::Heart) : nullptr; }),
      Tap("strap", [] { return SearchRow("5A:00:00:00:00:03"); }),
      Tap("back home", []() -> GameObject* {
            return Connected(BLEType::Heart) && SlotRow(BLEType::Fec) ? DeviceUI::instance->deviceTypePanelUi->backButton->gameObject() : nullptr;
          }),
  };
  return steps;
}

// As PairTrainerAndStrap, with the power meter paired too and chosen as the power source on
// the page the app shows for it on the way back.
std::vector<Step> PairTrainerPowerMeterAndStrap() {
  std::vector<Step> steps = PairTrainerAndStrap();
  auto back = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return std::string(s.name) == "back home"; });
  auto choice = []() -> PowerSelectPanel* {
    auto* p = DeviceUI::instance ? DeviceUI::instance->powerSelectPanel : nullptr;
    return p && Shown(p) ? p : nullptr;
  };
  steps.insert(back, {
      Tap("power-meter slot", []() -> GameObject* { return Connected(BLEType::Heart) ? SlotRow(BLEType::Power) : nullptr; }),
      Tap("power meter", [] { return SearchRow("5A:00:00:00:00:02"); }),
      Do("the power meter connects", [] { return Connected(BLEType::Power); }, [] {}),
  });
  Then(steps, {
      Tap("the power meter as the source", [choice]() -> GameObject* {
            const PowerSelectPanel::Item* item = choice() ? choice()->ItemOf(BLEType::Power) : nullptr;
            return item ? item->button->gameObject() : nullptr;
          }),
      Tap("power source confirmed", [choice]() -> GameObject* {
            auto* p = choice();
            return p && p->_defaulPowerDeviceType == BLEType::Power ? p->NextButton->gameObject() : nullptr;
          }, [] { return AtHome() && !Shown(DeviceUI::instance); }),
  });
  return steps;
}

// The ride's own way out: its settings button, the settings page's quit button, the quit
// dialog's confirm. `ready` says when the person reaches for it.
std::vector<Step> QuitTheRide(std::function<bool()> ready) {
  return {
      Tap("ride settings", [ready]() -> GameObject* {
            auto* bar = Find<RidingSetting>();
            return bar && ready() ? bar->settingButton->gameObject() : nullptr;
          }),
      Tap("quit the ride", []() -> GameObject* {
            auto* page = Find<SystemSettingsUI>();
            // The page takes taps once its language list is in (its buttons are bound then).
            return page && page->LanguagesReady() && page->quitRidingBtn && Shown(page->quitRidingBtn)
                       ? page->quitRidingBtn->gameObject() : nullptr;
          }),
      Tap("confirm quit", ShownConfirm),
  };
}

// The result page's chart lines: the heart rate's and the cadence's colours.
constexpr long kHeartLine = 0xFF3B5C, kCadenceLine = 0x35C0FF;
// How many of the window's pixels over `chart` show `rgb` (each channel within 16: the power line's
// accent is another colour).
int ChartPixels(Person& me, const ResultLineChart* chart, long rgb) {
  const engine::Rect r = engine::ui::RectTransform::WorldRectOf(chart->gameObject());
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  me.WindowPixel({r.x, r.y + r.height}, &x0, &y0);
  me.WindowPixel({r.x + r.width, r.y}, &x1, &y1);
  return me.Count({x0, y0, x1 - x0, y1 - y0}, [rgb](long p) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) > 16) return false;
    return true;
  });
}

TEST_F(PersonTest, SignsInPairsRidesWithTheKeysQuitsTheRideAndLeavesTheAppByXEventsAlone) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  // What the person sees and the app sends on the way.
  int powerBeforeUp = -1, peakPower = 0;
  float followBike = -1, followEffort = -1;
  std::string shownPowerBefore, shownSpeedBefore, shownPowerAfter, shownSpeedAfter;
  Clock::time_point upFrom{};
  engine::sim::SimRiderStep before;
  long resultPixel = -1, ridePixel = -1;
  engine::Vector2 probe;
  bool resultPageSeen = false, homeAgain = false, secondRide = false;
  // What the window showed: the message on its plate clear of the form's buttons, the ride's
  // settings on their plate over the dimmed ride, and the result's charts after a tap on their dot.
  long messageGround = -1, settingsGround = -1, stripBefore = -1, stripUnder = -1;
  int messageLetters = 0;
  std::string buttonUnderMessage;
  bool chartsByDot = false;
  // The pixels of the heart rate's and the cadence's line colours over the chart with the power
  // chart, the heart-rate chart and the cadence chart shown.
  std::array<std::pair<int, int>, 3> chartColours{};
  int peakAfterKeys = -1, heldLater = -1;

  int rc = Run([&](Person& me) {
    auto sim = [] { return engine::sim::SimBluetooth::Instance(); };
    auto riding = [] {
      return BikeManager::manager && RideComposition::current && BikeManager::manager->primaryBike && !ResultShown() &&
             BikeManager::manager->statsData.AccumulateDistance() > 0;
    };
    auto distance = [] { return BikeManager::manager ? BikeManager::manager->statsData.AccumulateDistance() : 0.0f; };
    auto power = [sim] { return sim() ? static_cast<int>(sim()->RiderNow().power) : -1; };

    me.steps = SignIn(me);
    // LOG IN before the boxes are ticked answers with a message, on a plate of its own clear of
    // the form's buttons.
    auto form = []() -> AccountLoginUI* {
      auto* p = LoginPageCtrl::manager;
      return p && p->loginAlertUI ? p->loginAlertUI->accountLoginUI : nullptr;
    };
    auto message = [] { return GameController::manager ? GameController::manager->fullScreenWarningAlert : nullptr; };
    Before(me.steps, "agreement", {
        // The button stays dim until the boxes are ticked; a tap on it still answers.
        Do("log in, boxes unticked", Settled([form] { return form() && Shown(form()->loginBtn) && ShownOnWindow(form()->loginBtn->gameObject()); }),
           [&me, form] { me.TapOn(form()->loginBtn->gameObject()); }),
        // The toast stands for 2 s: the person looks until the window shows its plate, clear of
        // the form's buttons, and taps again (as one who missed it would) when it went before a
        // busy machine's window showed it.
        Do("the message clear of the form's buttons",
           [&, form, message, looked = std::make_shared<std::optional<Clock::time_point>>()] {
             const bool shown = message() && message()->IsShown() && message()->warningText->text == Tr("agreePolicy");
             if (!shown) {
               const auto now = Clock::now();
               if (!*looked) *looked = now;
               if (now - **looked > std::chrono::seconds(3) && form() && Shown(form()->loginBtn)) {
                 me.TapOn(form()->loginBtn->gameObject());
                 *looked = now;
               }
               return false;
             }
             const engine::Rect plate = engine::ui::RectTransform::WorldRectOf(message()->ground->gameObject());
             const Person::Seen seen = me.Look(Inset(plate, 4));
             messageGround = seen.ground, messageLetters = seen.light;
             if (!Person::Shows(seen.ground, WarningAlert::kPlate) || seen.light == 0) return false;
             for (engine::ui::Button* b : {form()->loginBtn, form()->forgetPasswordBtn}) {
               const Person::Seen under = me.Look(Inset(engine::ui::RectTransform::WorldRectOf(b->gameObject()), 2));
               if (Person::Shows(under.ground, WarningAlert::kPlate)) buttonUnderMessage = b->gameObject()->name();
             }
             return true;
           },
           [] {}),
    });
    Then(me.steps, PairTrainerAndStrap());
    std::vector<Step> ride = {
        Tap("free ride", []() -> GameObject* { return AtHome() && !Shown(DeviceUI::instance) ? HomepageUI::instance->startBtn->gameObject() : nullptr; }),
        Do("hold Up", [&, riding, distance] {
             if (!riding() || distance() < 20 || StripText(false).empty()) return false;
             shownPowerBefore = StripText(false), shownSpeedBefore = StripText(true);
             return true;
           },
           [&, power] {
             powerBeforeUp = power();
             upFrom = Clock::now();
             me.Key(XK_Up, true);
           }),
        Do("let go", [&, power] {
             peakPower = std::max(peakPower, power());
             return Clock::now() - upFrom >= std::chrono::seconds(20);
           },
           [&] { me.Key(XK_Up, false); }),
        // The trainer measures what the rider pushes: a few seconds after letting go the bike
        // rides on the raised effort (not on what the road would take at the old speed).
        Do("the bike follows", [&, sim] {
             if (!sim() || Clock::now() - upFrom < std::chrono::seconds(24)) return false;
             followBike = BikeManager::manager->primaryBike->Power(), followEffort = sim()->RiderNow().power;
             return true;
           },
           [] {}),
        // Single presses: Down -10 W, Right +5 rpm, PageUp +5 bpm; then Up with Shift held +50 W.
        Do("Down, Right, PageUp", [&, sim] {
             if (!sim() || Clock::now() - upFrom < std::chrono::seconds(21)) return false;  // the repeat has stopped
             before = sim()->RiderNow();
             return true;
           },
           [&] {
             me.Press(XK_Down);
             me.Press(XK_Right);
             me.Press(XK_Page_Up);
           }),
        Do("Shift held", [&, sim] {
             engine::sim::SimRiderStep now = sim()->RiderNow();
             return now.power == before.power - 10 && now.cadence == before.cadence + 5 && now.heartRate == before.heartRate + 5;
           },
           [&] { me.Key(XK_Shift_L, true); }),
        Do("Up with Shift", [] { return engine::ui::Input::GetKey(engine::ui::KeyCode::LeftShift); }, [&] { me.Press(XK_Up); }),
        Do("Shift let go", [&, sim] { return sim()->RiderNow().power == before.power + 40; },
           [&, power] {
             me.Key(XK_Shift_L, false);
             peakAfterKeys = power();
           }),
    };
    // Past 520 m the ride ends by its own way out, with the figures shown then.
    std::vector<Step> quit = QuitTheRide([&, riding, distance, power] {
      if (!riding() || distance() < 520) return false;
      heldLater = power();
      shownPowerAfter = StripText(false), shownSpeedAfter = StripText(true);
      probe = {engine::ui::Canvas::ScreenRect().width / 2, engine::ui::Canvas::ScreenRect().height / 2};
      ridePixel = me.PixelAt(probe);
      stripBefore = me.Look(StripRect()).ground;
      return true;
    });
    // The ride's settings stand on their plate, the ride dimmed around it.
    quit.insert(quit.begin() + 1,
                Do("the settings over the ride", Settled([] {
                     auto* panel = Find<SettingHelpUI>();
                     return panel && panel->plate && Shown(panel->plate);
                   }),
                   [&] {
                     const engine::Rect plate = engine::ui::RectTransform::WorldRectOf(Find<SettingHelpUI>()->plate->gameObject());
                     settingsGround = me.Look({plate.x + 8, plate.y + plate.height / 2 - 20, 24, 40}).ground;
                     stripUnder = me.Look(StripRect()).ground;
                   }));
    Then(ride, quit);
    Then(ride, {
        Do("result page", [&] {
             if (!ResultShown() || !RideComposition::current || RideComposition::current->uploads.man.uploadKey.empty()) return false;
             resultPixel = me.PixelAt(probe);
             resultPageSeen = resultPixel >= 0 && resultPixel != ridePixel;
             return resultPageSeen;
           },
           [&] {
             auto& man = RideComposition::current->uploads.man;
             uploadKeys.push_back(man.ridingRecord ? man.ridingRecord->FitUrl() : "");
           }),
        // The page's second dot turns it to the ride's charts.
        Tap("the charts' dot", []() -> GameObject* {
              GameResultUI* page = CurrentResultPage();
              return page && Shown(page->showChartToggle) && page->resultUIAnim->PositionsRecorded() ? page->showChartToggle->gameObject() : nullptr;
            }),
        Do("the charts page", [] {
             GameResultUI* page = CurrentResultPage();
             return page && page->resultUIAnim->curPageIndex == 1 && !page->resultUIAnim->Sliding() && page->showChartToggle->isOn();
           },
           [&] { chartsByDot = true; }),
        // The chart's tabs: each draws its own chart in its own colour where the power's stood.
        Do("the power chart drawn", Settled([] { return CurrentResultPage() && Shown(CurrentResultPage()->resultChartUI->powerChart); }),
           [&] {
             GameResultChartUI* c = CurrentResultPage()->resultChartUI;
             chartColours[0] = {ChartPixels(me, c->heartChart, kHeartLine), ChartPixels(me, c->heartChart, kCadenceLine)};
           }),
        Tap("the heart-rate tab", [] { return CurrentResultPage()->resultChartUI->chartBtnsList[1]->gameObject(); }),
        Do("the heart-rate chart drawn", Settled([] { return Shown(CurrentResultPage()->resultChartUI->heartChart); }),
           [&] {
             GameResultChartUI* c = CurrentResultPage()->resultChartUI;
             chartColours[1] = {ChartPixels(me, c->heartChart, kHeartLine), ChartPixels(me, c->heartChart, kCadenceLine)};
           }),
        Tap("the cadence tab", [] { return CurrentResultPage()->resultChartUI->chartBtnsList[2]->gameObject(); }),
        Do("the cadence chart drawn", Settled([] { return Shown(CurrentResultPage()->resultChartUI->cadenceChart); }),
           [&] {
             GameResultChartUI* c = CurrentResultPage()->resultChartUI;
             chartColours[2] = {ChartPixels(me, c->heartChart, kHeartLine), ChartPixels(me, c->heartChart, kCadenceLine)};
           }),
        Tap("back home from the result", []() -> GameObject* {
              GameResultUI* page = CurrentResultPage();
              return page && Shown(page) ? page->completeBtn->gameObject() : nullptr;
            }),
        // Home again, a second ride from the same button, to its first metres.
        Tap("free ride again", [&, riding]() -> GameObject* {
              homeAgain = homeAgain || AtHome();
              return AtHome() && !riding() ? HomepageUI::instance->startBtn->gameObject() : nullptr;
            }),
        Do("the second ride rolls", [riding] { return riding(); },
           [&] { secondRide = true; }),
    });
    // Left short of 500 m: no record, straight home.
    Then(ride, QuitTheRide([] { return true; }));
    Then(ride, {
        // At home the back key offers to leave the app; yes ends it.
        Do("Escape at home", [&, riding] { return AtHome() && !riding() && secondRide; }, [&] { me.Press(XK_Escape); }),
        Tap("leave the app", ShownConfirm),
    });
    Then(me.steps, ride);
  });
  EXPECT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail() << "\n" << out;
  EXPECT_EQ(me->next, me->steps.size()) << "the app ended after " << me->Trail();
  // Holding Up raised the trainer's effort, and the strip showed it.
  EXPECT_GE(peakPower - powerBeforeUp, 100) << "from " << powerBeforeUp << " W to " << peakPower << " W";
  EXPECT_NEAR(followBike, followEffort, 0.03f * followEffort) << "the rider gave " << followEffort << " W";
  EXPECT_NE(shownPowerAfter, shownPowerBefore);
  // The legs held what the keys set until the quit, with no key pressed in between.
  EXPECT_GT(peakAfterKeys, 0);
  EXPECT_EQ(heldLater, peakAfterKeys);
  EXPECT_GT(std::atof(shownSpeedAfter.c_str()), std::atof(shownSpeedBefore.c_str()));
  EXPECT_TRUE(resultPageSeen) << "the window showed " << std::hex << resultPixel << " at the result page as in the ride";
  // Where the message meets the button the window shows the message's plate with its letters.
  EXPECT_TRUE(Person::Shows(messageGround, WarningAlert::kPlate)) << std::hex << messageGround;
  EXPECT_GT(messageLetters, 0);
  EXPECT_EQ(buttonUnderMessage, "") << "the message hides a button of the form";
  // The ride's settings on their plate; the ride's figures under the shade, darker than before.
  EXPECT_TRUE(Person::Shows(settingsGround, PageGround::kPopupPanel)) << std::hex << settingsGround;
  EXPECT_LT(Brightness(stripUnder), 0.6f * Brightness(stripBefore)) << std::hex << stripBefore << " then " << stripUnder;
  EXPECT_TRUE(chartsByDot);
  // Power shown: neither line; then the heart rate's line alone; then the cadence's alone.
  EXPECT_EQ(chartColours[0].first, 0);
  EXPECT_EQ(chartColours[0].second, 0);
  EXPECT_GT(chartColours[1].first, 50) << "the heart-rate tab drew no heart-rate line";
  EXPECT_EQ(chartColours[1].second, 0);
  EXPECT_EQ(chartColours[2].first, 0);
  EXPECT_GT(chartColours[2].second, 50) << "the cadence tab drew no cadence line";
  EXPECT_TRUE(homeAgain);
  EXPECT_TRUE(secondRide);
  // The servers keep the record; its samples hold the raised power.
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_FALSE(stored[0].empty()) << "the object storage holds no " << uploadKeys[0];
  int first = -1, most = 0;
  auto h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.rFunc = [&](const st::Record& r) {
    if (r.has_power() && first < 0 && r.power() > 0) first = r.power();
    most = std::max(most, r.power());
    return false;
  };
  auto decoded = QuorinSTDecoder::DecodeBytes(reinterpret_cast<const uint8_t*>(stored[0].data()), stored[0].size(), h);
  EXPECT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_GE(most - first, 100) << "the record's power went from " << first << " W to " << most << " W";
  EXPECT_NE(out.find("scene: home"), std::string::npos) << out;
  // The desktop's handler got the agreement's address, the local services' page; the device
  // page scanned without the phone's location question.
  ASSERT_FALSE(portal_->Opened().empty());
  EXPECT_NE(portal_->Opened().front().find(testing::WebPagesServer::kAgreement), std::string::npos) << portal_->Opened().front();
  EXPECT_NE(std::find(me->done.begin(), me->done.end(), "location permission(passed over)"), me->done.end()) << me->Trail();
}

// The quick-play page's card of mode `type` (as the start page lists it).
GameObject* ModeCard(int64_t type) {
  QuickPlayUI* page = QuickPlayUI::instance;
  if (!page || !Shown(page)) return nullptr;
  for (auto* group : page->Groups())
    for (auto* card : group->Cards())
      if (card->_info.type == type) return card->startBtn->gameObject();
  for (auto* card : page->SubCards())
    if (card->_info.type == type) return card->startBtn->gameObject();
  return nullptr;
}
// The library's class page once its plan is built (nullptr before).
WorkoutDetailPanel* LibraryDetail() {
  auto* d = WorkoutUI::Instance ? WorkoutUI::Instance->workoutDetailPanel : nullptr;
  return d && Shown(d) && d->planBuilt ? d : nullptr;
}
// From home to the workout library's class at `index` of its catalogue (of two).
std::vector<Step> ToLibraryClass(const char* name, size_t index) {
  return {
      Tap("modes", []() -> GameObject* { return AtHome() && !Shown(DeviceUI::instance) ? HomepageUI::instance->modesBtn->gameObject() : nullptr; }),
      Tap("workouts", [] { return ModeCard(0); }),
      Tap(name, [index]() -> GameObject* {
            auto* c = WorkoutUI::Instance ? WorkoutUI::Instance->workoutCatalogPanel : nullptr;
            return c && Shown(c) && c->_workoutClassItems.size() == 2 ? c->_workoutClassItems[index]->button->gameObject() : nullptr;
          }),
  };
}
// The GO of the workout chosen on the class page.
Step WorkoutGo() {
  return Tap("GO", []() -> GameObject* {
    auto* d = LibraryDetail();
    auto* v = d ? d->workoutNormalTrainingView : nullptr;
    return v && Shown(v) && v->startButton->IsInteractable() ? v->startButton->gameObject() : nullptr;
  });
}
// The ride of mode `mode` has run its first second on the road.
bool FirstSecondOf(MatchType mode) {
  auto* bm = BikeManager::manager;
  return bm && RideComposition::current && bm->primaryBike && bm->matchType == mode && !ResultShown() &&
         bm->primaryBike->RidingTime() >= 1 && bm->statsData.AccumulateDistance() > 0;
}

// From home by clicks alone: the library's two-week class, week 2's second workout and GO, to
// the workout's first second; out of it, then the race on the event page (its map fetched
// first) entered, to the race's first second; the window closed in the race.
TEST_F(PersonTest, OpensAWorkoutFromTheLibraryAndARaceFromTheEventPageByClicksAlone) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  int workoutId = 0;
  bool workoutRolled = false, raceRolled = false;
  // The settings page's language list as the window showed it: each entry's ground and letters.
  std::vector<Person::Seen> languageRows;
  int rc = Run([&](Person& me) {
    auto event = []() -> MatchDetailUI* {
      auto* page = MatchDetailUI::Instance;
      return page && Shown(page) && page->detailObj->activeInHierarchy() ? page : nullptr;
    };
    // The race started a moment ago: an entry rides at once.
    LocalEventFixture::startAt = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    me.steps = SignIn(me);
    Then(me.steps, PairTrainerAndStrap());
    // The settings page's language list opens readable: light names on the list's dark ground.
    auto settingsPage = []() -> SystemSettingsUI* {
      auto* page = Find<SystemSettingsUI>();
      return page && Shown(page) && page->LanguagesReady() ? page : nullptr;
    };
    Then(me.steps, {
        Tap("settings", []() -> GameObject* { return AtHome() && !Shown(DeviceUI::instance) ? HomepageUI::instance->setBtn->gameObject() : nullptr; }),
        Tap("the language row", [settingsPage]() -> GameObject* { return settingsPage() ? settingsPage()->languageDropdown->gameObject() : nullptr; }),
        Do("the language list", Settled([settingsPage] { return settingsPage() && settingsPage()->languageDropdown->IsExpanded(); }),
           [&, settingsPage] {
             for (auto& item : settingsPage()->languageDropdown->ListObject()->children())
               if (item->FindDeep("Item Label"))
                 languageRows.push_back(me.Look(engine::ui::RectTransform::WorldRectOf(item.get())));
           }),
        Tap("the language kept", [settingsPage]() -> GameObject* {
              engine::GameObject* list = settingsPage() ? settingsPage()->languageDropdown->ListObject() : nullptr;
              return list && list->ChildCount() > 0 ? list->Child(0) : nullptr;
            }),
        Tap("back from the settings", [settingsPage]() -> GameObject* {
              auto* page = settingsPage();
              auto* container = page ? Find<SettingsUI>() : nullptr;
              return container && container->backOptionsBtn && !page->languageDropdown->IsExpanded()
                         ? container->backOptionsBtn->gameObject() : nullptr;
            }),
    });
    Then(me.steps, ToLibraryClass("the two-week class", 1));
    Then(me.steps, {
        Tap("week 2", []() -> GameObject* {
              auto* d = LibraryDetail();
              return d && d->GetRootCount() == 2 ? d->_workoutClassDetailRootItems[1]->button->gameObject() : nullptr;
            }),
        Tap("its second workout", []() -> GameObject* {
              auto* d = LibraryDetail();
              return d && d->_rIndex == 2 && d->GetDetailCount(2) == 2 ? d->_workoutClassDetailItems[2][1]->button->gameObject() : nullptr;
            }),
        WorkoutGo(),
        Do("the workout's first second", [] { return FirstSecondOf(MatchType::Workout); },
           [&] {
             workoutRolled = true;
             if (TrainingMan* tm = TrainingMan::Instance(); tm && tm->selectedNormalWorkout) workoutId = tm->selectedNormalWorkout->id;
           }),
    });
    Then(me.steps, QuitTheRide([] { return true; }));
    Then(me.steps, {
        Tap("modes again", []() -> GameObject* { return AtHome() ? HomepageUI::instance->modesBtn->gameObject() : nullptr; }),
        Tap("races", [] { return ModeCard(2); }),
        Tap("the race's map", [event]() -> GameObject* {
              auto* page = event();
              return page && Shown(page->downloadMapBtn) ? page->downloadMapBtn->gameObject() : nullptr;
            }, [event] { return event() && event()->downloadOver; }),
        Tap("its size confirmed", ShownConfirm, [event] { return event() && event()->downloadOver; }),
        // An entry within 6 s of the workout's is turned away by the app's entry guard, which
        // says so in a dialog: the person closes it and taps again.
        TapUntil("enter the race", [event]() -> GameObject* {
              if (GameObject* ok = ShownConfirm()) return ok;
              auto* page = event();
              return page && page->downloadOver && page->joinText->text == Tr("EnterTheEvent") && page->joinBtn->IsInteractable()
                         ? page->joinBtn->gameObject() : nullptr;
            }, [] { return engine::SceneManager::IsLoading() || !InScene(SceneFlow::kHomeScene); }),
        Do("the race's first second", [] { return FirstSecondOf(MatchType::Match); },
           [&] {
             raceRolled = true;
             me.CloseWindow();
           }),
    });
  });
  EXPECT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail() << "\n" << out;
  // Each entry of the language list on the list's dark ground, its name in light letters.
  ASSERT_EQ(languageRows.size(), 2u);
  for (const Person::Seen& row : languageRows) {
    EXPECT_LT(Brightness(row.ground), 110) << std::hex << row.ground;
    EXPECT_GT(row.light, 0);
  }
  EXPECT_TRUE(workoutRolled);
  EXPECT_EQ(workoutId, LocalLibraryFixture::kWeek2Second);
  EXPECT_TRUE(raceRolled);
  // Closed in the race, the app ended the race as its quit dialog would.
  EXPECT_NE(out.find("ride finished"), std::string::npos) << out;
}

// The colour at canvas point `p` is near `rgb` (each channel within `slack`).
bool Near(long pixel, long rgb, int slack = 12) {
  if (pixel < 0) return false;
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) > slack) return false;
  return true;
}

// On the route with road feel the person opens the ride's settings and taps the "?" of the
// ROAD FEEL row: the window shows the dialog that explains road feel, whose one button closes
// it. Then from home's modes the series page, the enrolled series, its competition leg and its
// start button: the window shows the start video over the whole ride, then the count, and the
// bike rolls once it has said GO.
TEST_F(PersonTest, TheRoadFeelTipAndASeriesRacesStartAreSeenInTheWindow) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  Person::Seen tipDialog, tipRow;
  std::string tipTitle, tipTitleWanted;
  long videoCentre = -1, videoCorner = -1;
  bool countSeen = false, rolledAfterGo = false, heldThroughCount = true;
  int rc = Run([&](Person& me) {
    me.steps = SignIn(me);
    Then(me.steps, PairTrainerAndStrap());
    auto routes = []() -> FreeRideUI* {
      auto* page = Find<FreeRideUI>();
      return page && Shown(page) && !page->Rows().empty() ? page : nullptr;
    };
    auto quarry = [routes]() -> FreeRideItem* {
      for (FreeRideItem* row : routes() ? routes()->Rows() : std::vector<FreeRideItem*>{})
        if (row->info && row->info->Lid() == "2") return row;
      return nullptr;
    };
    auto riding = [] {
      auto* ride = RideComposition::current;
      return ride && ride->rideStarted && BikeManager::manager && BikeManager::manager->primaryBike;
    };
    auto settings = []() -> SystemSettingsUI* {
      auto* page = Find<SystemSettingsUI>();
      return page && Shown(page) && page->LanguagesReady() ? page : nullptr;
    };
    auto largeAlert = []() -> LargeInfoConfirmAlert* {
      auto* alert = GameController::manager ? GameController::manager->largeInfoConfirmAlert : nullptr;
      return alert && alert->IsShown() ? alert : nullptr;
    };
    Then(me.steps, {
        Tap("free-ride routes", []() -> GameObject* {
              return AtHome() && !Shown(DeviceUI::instance) ? HomepageUI::instance->freeRideBtn->gameObject() : nullptr;
            }),
        Tap("the Quarry Climb", [quarry]() -> GameObject* { return quarry() ? quarry()->button->gameObject() : nullptr; },
            [quarry] { return quarry() && FreeRideMan::Instance()->selectedInfo == quarry()->info; }),
        Tap("ride it", [routes, quarry]() -> GameObject* {
              return quarry() && FreeRideMan::Instance()->selectedInfo == quarry()->info && !quarry()->info->lines.empty()
                         ? routes()->startBtn->gameObject() : nullptr;
            }),
        Tap("ride settings", [riding]() -> GameObject* {
              auto* bar = Find<RidingSetting>();
              return bar && riding() ? bar->settingButton->gameObject() : nullptr;
            }),
        Tap("the road-feel tip", [settings]() -> GameObject* {
              auto* page = settings();
              return page && Shown(page->roadIntensionSlider) ? page->roadIntensionGo->FindDeep("RoadTip") : nullptr;
            }),
        Do("its dialog", Settled([largeAlert] { return largeAlert() != nullptr; }),
           [&, largeAlert, settings] {
             LargeInfoConfirmAlert* alert = largeAlert();
             tipTitle = alert->titleText->text;
             tipTitleWanted = Tr("Introduction to road Feel");  // in the window's language
             tipDialog = me.Look(engine::ui::RectTransform::WorldRectOf(alert->contentText->gameObject()));
             tipRow = me.Look(engine::ui::RectTransform::WorldRectOf(settings()->roadIntensionGo));
           }),
        Tap("got it", [largeAlert]() -> GameObject* { return largeAlert() ? largeAlert()->confirmBtn->gameObject() : nullptr; }),
        Tap("quit the ride", [settings, largeAlert]() -> GameObject* {
              auto* page = settings();
              return page && !largeAlert() && page->quitRidingBtn ? page->quitRidingBtn->gameObject() : nullptr;
            }),
        Tap("confirm quit", ShownConfirm),
    });
    auto series = []() -> SeriesUI* {
      auto* page = SeriesUI::instance;
      return page && Shown(page) ? page : nullptr;
    };
    auto legs = [series]() -> SeriesDetailUI* {
      auto* d = series() ? series()->detailUI : nullptr;
      return d && Shown(d) && d->Rows().size() == 3 ? d : nullptr;
    };
    auto legPanel = [legs]() -> SeriesDetailUI* {
      auto* d = legs();
      return d && d->pageType == 1 && d->animFinish ? d : nullptr;
    };
    auto pre = []() -> EventPreUI* { return EventPreUI::instance; };
    Then(me.steps, {
        Tap("modes", []() -> GameObject* { return AtHome() ? HomepageUI::instance->modesBtn->gameObject() : nullptr; }),
        Tap("series", [] { return ModeCard(static_cast<int64_t>(QuickPlayItemType::SeriesUI)); }),
        Tap("the enrolled series", [series]() -> GameObject* {
              auto* item = series() ? series()->entranceUI->Item(0) : nullptr;
              return item && item->gameObject()->activeSelf() ? item->clickButton->gameObject() : nullptr;
            }),
        Tap("its competition leg", [legs]() -> GameObject* { return legs() ? legs()->Row(2)->clickButton->gameObject() : nullptr; }),
        Tap("the leg's map", [legPanel]() -> GameObject* {
              auto* d = legPanel();
              return d && Shown(d->downloadMapBtn) ? d->downloadMapBtn->gameObject() : nullptr;
            }, [legPanel] { return legPanel() && legPanel()->downloadOver; }),
        Tap("its size confirmed", ShownConfirm, [legPanel] { return legPanel() && legPanel()->downloadOver; }),
        Tap("start the leg", [legPanel]() -> GameObject* {
              auto* d = legPanel();
              return d && d->downloadOver && d->startButton->IsInteractable() ? d->startButton->gameObject() : nullptr;
            }),
        Do("the start video", Settled([pre] { return pre() && pre()->curStep == 1 && pre()->rawImage->color.a == 1; }),
           [&] {
             const engine::Rect screen = engine::ui::Canvas::ScreenRect();
             videoCentre = me.PixelAt({screen.width / 2, screen.height / 2});
             videoCorner = me.PixelAt({screen.width * 0.1f, screen.height * 0.9f});  // where the ride's buttons are
           }),
        Do("the count", Settled([pre] {
             CountDownAnim* count = pre() ? pre()->countDown : nullptr;
             return pre()->curStep == 2 && count && Shown(count) && count->timeText->text == "2";
           }),
           [&, pre] {
             countSeen = ShownOnWindow(pre()->countDown->timeText->gameObject());
             heldThroughCount = BikeManager::manager->primaryBike->lockSpeed;
           }),
        Do("rolling after GO", [] {
             MBike* me = BikeManager::manager ? BikeManager::manager->primaryBike : nullptr;
             return me && !me->lockSpeed && me->Speed() > 1;
           },
           [&] {
             rolledAfterGo = true;
             me.CloseWindow();
           }),
    });
  });
  EXPECT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail() << "\n" << out;
  EXPECT_EQ(tipTitle, tipTitleWanted);
  EXPECT_NE(tipTitle, "Introduction to road Feel");  // the language's own words, not the key
  EXPECT_GT(tipDialog.light, 0);              // its words in light letters
  EXPECT_LT(Brightness(tipDialog.ground), 110);  // on the dialog's dark ground
  EXPECT_LT(Brightness(tipRow.ground), 110);     // the settings dimmed behind it
  // The video's picture over the whole window: one of its seconds' colours, in the middle and
  // where the ride's buttons stand.
  auto videoColour = [](long pixel) {
    for (const engine::Color32& c : LocalStartVideoFixture::kColours)
      if (Near(pixel, static_cast<long>(c.r) << 16 | static_cast<long>(c.g) << 8 | c.b, 40)) return true;
    return false;
  };
  EXPECT_TRUE(videoColour(videoCentre)) << std::hex << videoCentre;
  EXPECT_TRUE(videoColour(videoCorner)) << std::hex << videoCorner;
  EXPECT_EQ(videoCentre, videoCorner);
  EXPECT_TRUE(countSeen);
  EXPECT_TRUE(heldThroughCount);
  EXPECT_TRUE(rolledAfterGo);
}


// On a desktop whose portal and link opener open nothing: the consent's Privacy Policy shows in
// the app's own web view, which lies inside the app's window (its ground and its bar are on the
// window's picture) and closes with Escape, without the app's quit question behind it; FILING,
// an outside address, is said with its address and a copy button.
TEST_F(PersonTest, AWebPageLiesInTheWindowAndEscapeClosesItAndALinkWithoutAProgramIsSaid) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  portal_->RefuseOpening(true);
  extraArgs_ = {"--set", "link_opener=false"};
  long pageGround = -1, bar = -1, beforePage = -1, afterClose = -1;
  int heading = 0;
  bool childOfTheWindow = false, quitAsked = true, closeShown = false;
  std::string said, copied;
  // The page's ground (right of its text) and its bar with the close control (at the top).
  const engine::Vector2 ground{1700, 250}, barAt{960, 1060};
  int rc = Run([&](Person& me) {
    auto consent = []() -> UpdateProtoUI* {
      auto* p = LoginPageCtrl::manager;
      return p && p->gate && p->gate->updateProtoUI && p->gate->updateProtoUI->IsShown() ? p->gate->updateProtoUI : nullptr;
    };
    auto page = []() -> engine::GtkWebView* {
      auto* v = engine::GtkWebView::Current();
      return v && v->Shown() && v->Title() == "Privacy Policy" ? v : nullptr;
    };
    auto alert = [] { return GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; };
    me.steps = {
        Tap("privacy policy", [&, consent]() -> GameObject* {
              auto* c = consent();
              if (!c) return nullptr;
              beforePage = me.PixelAt(barAt);
              return Shown(c->privacyPolicyStartEnBtn) ? c->privacyPolicyStartEnBtn->gameObject()
                                                       : Shown(c->privacyPolicyStartCnBtn) ? c->privacyPolicyStartCnBtn->gameObject() : nullptr;
            }),
        Do("the page in the window", [&, page] {
             auto* v = page();
             if (!v) return false;
             pageGround = me.PixelAt(ground);
             bar = me.PixelAt(barAt);
             heading = me.Count({0, 36, 480, 140}, [](long p) {
               const int r = (p >> 16) & 0xff, b = p & 0xff;
               return b > 140 && b > r + 80;
             });
             return Near(pageGround, 0xf6f7f9, 3) && Near(bar, 0x1d2330, 3) && heading > 100;
           },
           [&, page] {
             ::Window root = 0, parent = 0, *children = nullptr;
             unsigned int n = 0;
             if (XQueryTree(me.x, page()->NativeId(), &root, &parent, &children, &n)) childOfTheWindow = parent == me.window;
             if (children) XFree(children);
             closeShown = page()->Place().width > 0;
           }),
        Do("Escape", [page] { return page() != nullptr; }, [&] { me.Press(XK_Escape); }),
        // Closed, and the app's own picture drawn again where the page was.
        Do("the page closed", [&] { return engine::GtkWebView::Current() == nullptr && !Near(me.PixelAt(barAt), 0x1d2330, 3); },
           [&, alert] {
             quitAsked = alert() && alert()->IsShown();
             afterClose = me.PixelAt(barAt);
           }),
        Tap("agree", [consent]() -> GameObject* { return consent() ? consent()->agreeBtn->gameObject() : nullptr; }),
        Tap("filing", []() -> GameObject* {
              auto* p = LoginPageCtrl::manager;
              return p && p->contentShown && Shown(p->filingBtn) ? p->filingBtn->gameObject() : nullptr;
            }),
        Tap("copy", [&, alert]() -> GameObject* {
              auto* a = alert();
              if (!a || !a->IsShown() || !ShownOnWindow(a->contentText->gameObject())) return nullptr;
              said = a->contentText->text;
              return a->confirmBtn->gameObject();
            }),
        Do("leave", [] { return !engine::Clipboard::GetText().empty(); },
           [&] {
             copied = engine::Clipboard::GetText();
             me.CloseWindow();
           }),
    };
  });
  EXPECT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail()
                                    << "; page " << std::hex << pageGround << ", bar " << bar << std::dec << ", heading "
                                    << heading << "\n" << out;
  EXPECT_TRUE(childOfTheWindow) << "the page's window is not inside the app's";
  EXPECT_TRUE(closeShown);
  EXPECT_FALSE(quitAsked) << "Escape reached the app behind the page";
  // Where the page's bar was, the consent's dimmed ground shows again as before the page (the
  // launcher under it may still darken a little after the first look on a busy machine).
  EXPECT_FALSE(Near(bar, beforePage)) << std::hex << bar;
  EXPECT_TRUE(Near(afterClose, beforePage, 12)) << std::hex << afterClose << " after, " << beforePage << " before";
  EXPECT_NE(said.find(LoginPageCtrl::FilingUrl()), std::string::npos) << said;
  EXPECT_EQ(copied, LoginPageCtrl::FilingUrl());
  // The desktop was asked first each time.
  const auto asked = portal_->Opened();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find(testing::WebPagesServer::kPrivacy), std::string::npos) << asked[0];
  EXPECT_EQ(asked[1], LoginPageCtrl::FilingUrl());
}

// Without the desktop module the window run says so and keeps the simulated web view.
TEST_F(PersonTest, AWindowRunWithoutTheDesktopModuleSaysSoAndSimulatesItsWebPages) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  extraArgs_ = {"--set", "desktop_module=/nonexistent/libquorin_desktop_gtk.so"};
  bool simulated = false;
  int rc = Run([&](Person& me) {
    me.steps = {Do("the launcher", [] { return InScene(SceneFlow::kLauncherScene) || InScene(SceneFlow::kLoginScene); },
                   [&] {
                     simulated = !engine::GtkWebView::Installed() && engine::PluginRegistry::Has("quorin.platform.System");
                     me.CloseWindow();
                   })};
  });
  engine::AppConfig::Unset(engine::DesktopModule::kSetting);  // later runs of the process have it again
  EXPECT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << me->gaveUpAt << "\n" << out;
  EXPECT_TRUE(simulated);
  EXPECT_NE(out.find("platform: web pages simulated (no desktop module at /nonexistent/libquorin_desktop_gtk.so)"), std::string::npos)
      << out;
}

// Three starts of the app on one data folder, as a person has them. With the desktop keyring the
// person signs in by typing, rides past 500 m and closes the window; the next start signs in
// from the launcher without typing, asks neither the consent nor the machine again, and the
// history lists the ride once, uploaded once. The last start finds no keyring: the launcher does
// not show the rider signed in but asks for the password, the account filled in.
TEST_F(PersonTest, OverThreeStartsTheRiderStaysSignedInAndTheRideStaysInTheHistoryOnce) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  auto keyring = std::make_unique<testing::KeyringDaemon>();
  std::string why;
  ASSERT_TRUE(keyring->Start(bus_.Address(), &why)) << why;
  auto page = [] { return LoginPageCtrl::manager; };
  auto riding = [] {
    return BikeManager::manager && RideComposition::current && BikeManager::manager->primaryBike && !ResultShown() &&
           BikeManager::manager->statsData.AccumulateDistance() > 0;
  };
  std::string key;
  int completed = -1;
  size_t historyRides = 0;
  onClosed = [&](LocalServices& services) {
    completed = key.empty() ? -1 : services.Storage().CompletedCount(key);
    LocalHistory* history = HistoryStandIns(services.Http());
    historyRides = history ? history->Keys().size() : 0;
  };

  // 1: signed in by typing, a ride past 500 m, home, the window closed.
  int rc = Run([&](Person& me) {
    me.steps = SignIn(me);
    Then(me.steps, PairTrainerAndStrap());
    Then(me.steps, {
        Tap("free ride", []() -> GameObject* { return AtHome() && !Shown(DeviceUI::instance) ? HomepageUI::instance->startBtn->gameObject() : nullptr; }),
        Do("a hard effort", riding, [&] { me.Key(XK_Up, true); }),
        Do("held", [&] { return BikeManager::manager && BikeManager::manager->statsData.AccumulateDistance() > 60; },
           [&] { me.Key(XK_Up, false); }),
    });
    Then(me.steps, QuitTheRide([riding] { return riding() && BikeManager::manager->statsData.AccumulateDistance() > 520; }));
    Then(me.steps, {
        Do("uploaded", [] { return ResultShown() && RideComposition::current && !RideComposition::current->uploads.man.uploadKey.empty(); },
           [&] {
             auto& man = RideComposition::current->uploads.man;
             key = man.ridingRecord ? man.ridingRecord->FitUrl() : "";
           }),
        Tap("back home from the result", []() -> GameObject* {
              GameResultUI* p = CurrentResultPage();
              return p && Shown(p) ? p->completeBtn->gameObject() : nullptr;
            }),
        Do("close the window", [riding] { return AtHome() && !riding(); }, [&] { me.CloseWindow(); }),
    });
  });
  ASSERT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "start 1 stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail() << "\n" << out;
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(historyRides, 1u);

  // 2: the launcher's start button signs in; the history lists the ride. (Each start runs in
  // this process: the login state begins as a new process's would.)
  LoginData::Reset();
  bool askedAgain = false;
  std::string listed;
  size_t rows = 0;
  rc = Run([&](Person& me) {
    auto asked = [&] {
      auto* p = page();
      askedAgain = askedAgain || SportTypeUI::instance ||
                   (p && p->gate && p->gate->updateProtoUI && p->gate->updateProtoUI->IsShown());
      return askedAgain;
    };
    me.steps = {
        Tap("start on the launcher", [page, asked]() -> GameObject* {
              asked();
              auto* p = InScene(SceneFlow::kLoginScene) ? page() : nullptr;
              return p && p->contentShown && Shown(p->quickLoginUI) ? p->quickLoginUI->startBtn->gameObject() : nullptr;
            }),
        Tap("activities", [asked]() -> GameObject* {
              asked();
              return AtHome() && HomepageUI::instance->headerFills > 0 ? HomepageUI::instance->recordBtn->gameObject() : nullptr;
            }),
        Do("the ride is listed",
           [&] {
             auto* history = Find<MyActivityUI>();
             if (!history || history->pagesRequested == 0) return false;
             auto list = history->Rows(history->recordItemParent);
             if (list.empty() || !ShownOnWindow(list[0]->gameObject())) return false;
             rows = list.size();
             listed = list[0]->distanceText ? list[0]->distanceText->text : "";
             return true;
           },
           [&] { me.CloseWindow(); }),
    };
  });
  ASSERT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "start 2 stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail() << "\n" << out;
  EXPECT_FALSE(askedAgain) << "the consent or the machine was asked again";
  EXPECT_EQ(rows, 1u);
  EXPECT_FALSE(listed.empty());
  EXPECT_EQ(completed, 1) << "the ride was uploaded again";
  EXPECT_EQ(historyRides, 1u);

  // 3: no keyring answers: the password is asked for, the account filled in.
  keyring.reset();
  LoginData::Reset();
  bool quickShown = false;
  std::string account;
  rc = Run([&](Person& me) {
    auto form = [page]() -> AccountLoginUI* {
      auto* p = page();
      return p && p->contentShown && p->loginAlertUI ? p->loginAlertUI->accountLoginUI : nullptr;
    };
    me.steps = {
        Do("asked for the password",
           [&, page, form] {
             auto* p = page();
             quickShown = quickShown || (p && p->contentShown && Shown(p->quickLoginUI));
             auto* f = form();
             if (!f || !Shown(f) || !f->passwordInput->isFocused() || !ShownOnWindow(f->accountInput->gameObject())) return false;
             account = f->accountInput->text();
             return true;
           },
           [&] {
             me.Type(LocalServices::kRiderPassword);
             me.Press(XK_Return);
           }),
        Tap("start after the password", [page]() -> GameObject* {
              auto* p = InScene(SceneFlow::kLoginScene) ? page() : nullptr;
              return p && Shown(p->quickLoginUI) ? p->quickLoginUI->startBtn->gameObject() : nullptr;
            }, [] { return InScene(SceneFlow::kHomeScene); }),
        Do("home", [] { return AtHome(); }, [&] { me.CloseWindow(); }),
    };
  });
  ASSERT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "start 3 stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail() << "\n" << out;
  EXPECT_FALSE(quickShown) << "the launcher showed the rider signed in";
  EXPECT_EQ(account, LocalServices::kRiderAccount);
  EXPECT_EQ(historyRides, 1u);
}

// A machine too busy for the frames: every frame costs half its step of the wall clock more
// than it took, and every drawn one two steps more (the test's wall clock runs that much ahead
// of the machine's). The person pairs the trainer, the power meter (as the power source) and
// the strap, rides the library's ladder in ERG for two minutes of that wall clock and holds Up
// and Right for a while. The ride's distance is the integral of its speed over the wall clock,
// the workout's clock and the HUD's clock keep the wall clock's time, and the power the ride
// measures is the step's target whatever the keys.
class SlowFrames : public engine::Component {
 public:
  double extra = 0;  // s the frames cost beyond their real time
  void Update() override { extra += 0.5 * engine::MainLoop::Get().FrameInterval(); }
  void LateUpdate() override {
    if (!engine::MainLoop::Get().CatchingUp()) extra += 2.0 * engine::MainLoop::Get().FrameInterval();
  }
};

// What the test reads off the ride on every frame, on the test's wall clock.
class RideWatch : public engine::Component {
 public:
  bool on = false;
  double wall0 = 0, lastWall = 0, workout0 = 0, distance0 = 0, speedIntegral = 0, nextSample = 0, targetSince = 0;
  int64_t clock0 = 0;
  int lastTarget = -1, samples = 0, worstGap = 0;
  std::string worstAt;
  static MBike* Bike() { return BikeManager::manager ? BikeManager::manager->primaryBike : nullptr; }
  static double WorkoutClock() {
    TrainingMan* tm = TrainingMan::Instance();
    return tm && Bike() ? tm->skipedTime + Bike()->PowerRidingTime() : 0;
  }
  void Begin(double wall) {
    on = true;
    wall0 = lastWall = nextSample = wall;
    workout0 = WorkoutClock();
    distance0 = Bike()->AccumulateDistance();
    clock0 = RideClock::Now();
  }
  void Update() override {
    if (!on || !Bike() || ResultShown()) return;
    const double wall = engine::MainLoop::Get().WallNow();
    speedIntegral += Bike()->Speed() * (wall - lastWall);
    lastWall = wall;
    // Once a wall second: the measured power against the step's target, past its ramp.
    if (wall < nextSample) return;
    nextSample += 1;
    TrainingMan* tm = TrainingMan::Instance();
    const int target = tm ? static_cast<int>(tm->TargetPower()) : 0;
    if (target != lastTarget) lastTarget = target, targetSince = wall;
    if (target <= 0 || wall - targetSince < 5) return;
    ++samples;
    const int gap = std::abs(static_cast<int>(std::lround(Bike()->Power())) - target);
    if (gap > worstGap) worstGap = gap, worstAt = std::to_string(wall - wall0) + " s: target " + std::to_string(target);
  }
};

TEST_F(PersonTest, OnABusyMachineAWorkoutKeepsTheWallClocksTimeAndItsErgTargets) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  SlowFrames* slow = nullptr;
  RideWatch* watch = nullptr;
  double ridden = 0, distance = 0, speedIntegral = 0, workout = 0, clockAdvance = 0;
  std::string hudClock;
  std::vector<std::string> hudAllowed;
  // The legs as the keys found and left them: Up changes nothing while ERG holds the target,
  // Right still raises the cadence.
  engine::sim::SimRiderStep legsBefore, legsAfter;
  bool holdsPower = true, ergToldWhy = false;
  std::shared_ptr<GameObject> tools;
  int rc = Run([&](Person& me) {
    tools = GameObject::Create("BusyMachine");
    tools->DontDestroyOnLoad();
    slow = tools->AddComponent<SlowFrames>();
    watch = tools->AddComponent<RideWatch>();
    using Steady = std::chrono::steady_clock;
    auto real = [] { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); };
    engine::MainLoop::Get().SetWallClock({[slow, real] { return real() + slow->extra; }, [slow](double until) {
                                            std::this_thread::sleep_until(Steady::time_point(std::chrono::duration_cast<Steady::duration>(
                                                std::chrono::duration<double>(until - slow->extra))));
                                          }});
    auto wall = [] { return engine::MainLoop::Get().WallNow(); };
    me.steps = SignIn(me);
    Then(me.steps, PairTrainerPowerMeterAndStrap());
    Then(me.steps, ToLibraryClass("the local class", 0));
    Then(me.steps, {
        Tap("the ladder", []() -> GameObject* {
              auto* d = LibraryDetail();
              return d && d->_workoutClassDetailItems.size() == 2 && !d->_workoutClassDetailItems[1].empty()
                         ? d->_workoutClassDetailItems[1][0]->button->gameObject() : nullptr;
            }),
        WorkoutGo(),
        Do("the workout's first second", [] { return FirstSecondOf(MatchType::Workout); },
           [&, wall] {
             watch->Begin(wall());
             legsBefore = engine::sim::SimBluetooth::Instance()->RiderNow();
             me.Key(XK_Up, true);
             me.Key(XK_Right, true);
           }),
        Do("let go", [&, wall] {
             // The toast says why Up changes nothing while ERG holds the step's target.
             auto* toast = GameController::manager ? GameController::manager->fullScreenWarningAlert : nullptr;
             if (toast && toast->IsShown() && toast->warningText->text == Tr(RiderKeys::ErgHoldsText())) ergToldWhy = true;
             return wall() - watch->wall0 >= 8;
           },
           [&] {
             me.Key(XK_Up, false);
             me.Key(XK_Right, false);
             legsAfter = engine::sim::SimBluetooth::Instance()->RiderNow();
             holdsPower = engine::sim::SimBluetooth::Instance()->Rider().holdsPower;
           }),
        Do("two minutes", [&, wall] { return wall() - watch->wall0 >= 120; },
           [&, wall] {
             watch->on = false;
             ridden = wall() - watch->wall0;
             distance = RideWatch::Bike()->AccumulateDistance() - watch->distance0;
             speedIntegral = watch->speedIntegral;
             workout = RideWatch::WorkoutClock() - watch->workout0;
             const int64_t now = RideClock::Now();
             clockAdvance = static_cast<double>(now - watch->clock0) / 1000.0;
             if (auto* hud = Find<NetBatteryUI>(); hud && hud->timeText) hudClock = hud->timeText->text;
             // The HUD shows the clock's time of day as of its last refresh (every 30 s).
             for (int back = 0; back <= 31; ++back) {
               std::time_t t = static_cast<std::time_t>(now / 1000 - back);
               std::tm local{};
               localtime_r(&t, &local);
               char buf[16];
               std::strftime(buf, sizeof buf, "%H:%M", &local);
               hudAllowed.push_back(buf);
             }
           }),
    });
    Then(me.steps, QuitTheRide([] { return true; }));
    Then(me.steps, {
        Tap("back home from the result", []() -> GameObject* {
              GameResultUI* page = CurrentResultPage();
              return page && Shown(page) ? page->completeBtn->gameObject() : nullptr;
            }, [] { return AtHome(); }),
        Do("back at home", [] { return AtHome(); }, [&] { me.CloseWindow(); }),
    });
  });
  EXPECT_EQ(rc, 0) << out;
  ASSERT_TRUE(me->gaveUpAt.empty()) << "stopped at \"" << me->gaveUpAt << "\" (" << me->why << ") after " << me->Trail() << "\n" << out;
  ASSERT_GE(ridden, 120);
  EXPECT_GT(slow->extra, ridden / 2) << "the frames cost less than the test means them to";
  EXPECT_NEAR(distance, speedIntegral, 0.01 * speedIntegral);
  EXPECT_NEAR(workout, ridden, 0.01 * ridden);
  EXPECT_NEAR(clockAdvance, ridden, 0.01 * ridden);
  EXPECT_NE(std::find(hudAllowed.begin(), hudAllowed.end(), hudClock), hudAllowed.end()) << hudClock;
  // ERG held the targets through the keys: Up held for 8 s left the legs' power as it was
  // (while Right raised the cadence), and the rider was told why.
  EXPECT_FALSE(holdsPower);
  EXPECT_EQ(legsAfter.power, legsBefore.power);
  EXPECT_GT(legsAfter.cadence, legsBefore.cadence + 20);
  EXPECT_TRUE(ergToldWhy);
  EXPECT_GT(watch->samples, 60);
  EXPECT_LE(watch->worstGap, 2) << watch->worstAt;
}

#else
TEST(PersonTest, AWindowRunWithoutTheDesktopModuleSaysSoAndSimulatesItsWebPages) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
TEST(PersonTest, AWebPageLiesInTheWindowAndEscapeClosesItAndALinkWithoutAProgramIsSaid) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
TEST(PersonTest, SignsInPairsRidesWithTheKeysQuitsTheRideAndLeavesTheAppByXEventsAlone) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
TEST(PersonTest, OpensAWorkoutFromTheLibraryAndARaceFromTheEventPageByClicksAlone) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
TEST(PersonTest, OverThreeStartsTheRiderStaysSignedInAndTheRideStaysInTheHistoryOnce) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
TEST(PersonTest, OnABusyMachineAWorkoutKeepsTheWallClocksTimeAndItsErgTargets) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
TEST(PersonTest, TheRoadFeelTipAndASeriesRacesStartAreSeenInTheWindow) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
#endif

}  // namespace
}  // namespace quorin::app
