#include "engine/render/Window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/Text.h"
#include "testing/XvfbServer.h"

#if defined(QUORIN_HAVE_XTEST)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

#include <SDL.h>

extern char** environ;

namespace quorin::engine::render::test {
namespace {

// A window test: a button in the middle of a 200 x 100 screen that turns green when clicked.
class WindowTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (const char* d = std::getenv("SDL_VIDEODRIVER")) savedDriver = d;
    if (const char* d = std::getenv("DISPLAY")) savedDisplay = d;
    if (const char* d = std::getenv("WAYLAND_DISPLAY")) savedWayland = d;
    page = MakeCanvas("Page");
    GameObject* go = MakeRect(page, "PauseBtn", {}, {60, 30});
    bg = go->AddComponent<ui::Image>();
    bg->color = {1, 0, 0, 1};
    button = go->AddComponent<ui::Button>();
    button->onClick.AddListener([this] {
      ++clicks;
      bg->color = {0, 1, 0, 1};
    });
  }
  void TearDown() override {
    window.Close();
    Restore("SDL_VIDEODRIVER", savedDriver);
    Restore("DISPLAY", savedDisplay);
    Restore("WAYLAND_DISPLAY", savedWayland);
    RenderTest::TearDown();
  }
  static void Restore(const char* name, const std::string& value) {
    if (value.empty()) unsetenv(name);
    else setenv(name, value.c_str(), 1);
  }
  void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.windowID = 0;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  Window window;
  GameObject* page = nullptr;
  ui::Image* bg = nullptr;
  ui::Button* button = nullptr;
  int clicks = 0;
  std::string savedDriver, savedDisplay, savedWayland;
};

TEST_F(WindowTest, ClicksInTheWindowReachTheButtonAndClosingEndsThePump) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(window.Open("Quorin", 400, 200, &error)) << error;  // twice the screen: positions scale
  EXPECT_EQ(Window::VideoDriver(), "dummy");
  renderer->DrawFrame();
  window.Present(*renderer);
  // Window pixel (200, 100) is screen point (100, 50), the button's centre.
  Vector2 p = window.ToScreen(200, 100);
  EXPECT_NEAR(p.x, 100, 0.5);
  EXPECT_NEAR(p.y, 50, 0.5);
  PushMouse(SDL_MOUSEMOTION, 200, 100);
  PushMouse(SDL_MOUSEBUTTONDOWN, 200, 100);
  PushMouse(SDL_MOUSEBUTTONUP, 202, 101);
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_EQ(clicks, 1);
  // A press outside the button clicks nothing.
  PushMouse(SDL_MOUSEBUTTONDOWN, 20, 20);
  PushMouse(SDL_MOUSEBUTTONUP, 20, 20);
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_EQ(clicks, 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window.PumpEvents());
  EXPECT_TRUE(window.CloseRequested());
  window.Close();
  EXPECT_FALSE(window.IsOpen());
}

struct DragCounter : Component, ui::IBeginDragHandler, ui::IDragHandler, ui::IEndDragHandler {
  void OnBeginDrag(ui::PointerEventData&) override { ++begun; }
  void OnDrag(ui::PointerEventData& e) override { last = e.position; }
  void OnEndDrag(ui::PointerEventData&) override { ++ended; }
  int begun = 0, ended = 0;
  Vector2 last;
};

TEST_F(WindowTest, DragsInTheWindowReachTheDragHandler) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(window.Open("Quorin", kW, kH, &error)) << error;
  auto* drag = button->gameObject()->AddComponent<DragCounter>();
  PushMouse(SDL_MOUSEMOTION, 100, 50);
  PushMouse(SDL_MOUSEBUTTONDOWN, 100, 50);
  for (int x = 104; x <= 140; x += 4) PushMouse(SDL_MOUSEMOTION, x, 50);
  PushMouse(SDL_MOUSEBUTTONUP, 140, 50);
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_EQ(drag->begun, 1);
  EXPECT_EQ(drag->ended, 1);
  EXPECT_NEAR(drag->last.x, 140.5, 0.01);  // window pixel 140 is screen x 140.5
  EXPECT_EQ(clicks, 0);                    // a drag is not a click
}

// A text field over the left of the screen, for the keyboard tests.
ui::InputField* AddField(GameObject* canvas) {
  GameObject* go = GameObject::Create("Account", canvas).get();
  auto* rt = ui::RectTransform::Of(go);
  rt->sizeDelta = {80, 24};
  rt->SetAnchoredPosition({-55, 35});
  go->AddComponent<ui::Image>()->color = {0.1f, 0.1f, 0.1f, 1};
  auto* field = go->AddComponent<ui::InputField>();
  GameObject* label = GameObject::Create("Text", go).get();
  ui::RectTransform::Of(label)->sizeDelta = {80, 24};
  field->textComponent = label->AddComponent<ui::Text>();
  field->textComponent->raycastTarget = false;
  field->textComponent->color = {1, 1, 1, 1};
  return field;
}

TEST_F(WindowTest, KeysAndTypedTextReachTheFocusedFieldAndThePage) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(window.Open("Quorin", 200, 100, &error)) << error;
  ui::InputField* field = AddField(page);
  field->ActivateInputField();
  auto key = [](Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  };
  auto text = [](const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof e.text.text, "%s", t);
    SDL_PushEvent(&e);
  };
  key(SDL_KEYDOWN, SDLK_r);
  text("r");
  key(SDL_KEYUP, SDLK_r);
  text("id骑");
  key(SDL_KEYDOWN, SDLK_BACKSPACE);
  key(SDL_KEYDOWN, SDLK_BACKSPACE, true);
  key(SDL_KEYUP, SDLK_BACKSPACE);
  key(SDL_KEYDOWN, SDLK_HOME);
  text("G");
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_EQ(field->text(), "Gri");
  EXPECT_EQ(field->caretPosition(), 1);
  // The input method's pre-edit shows in the field until its text is committed.
  SDL_Event edit{};
  edit.type = SDL_TEXTEDITING;
  snprintf(edit.edit.text, sizeof edit.edit.text, "%s", "qi");
  edit.edit.start = 2;
  SDL_PushEvent(&edit);
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_EQ(field->DisplayText(), "Gqiri");
  EXPECT_EQ(field->text(), "Gri");
  text("骑");
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_EQ(field->DisplayText(), "G骑ri");
  // Escape ends the edit; the next one is the page's back key.
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  key(SDL_KEYUP, SDLK_ESCAPE);
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(ui::Input::GetKeyDown(ui::KeyCode::Escape));
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_TRUE(ui::Input::GetKeyDown(ui::KeyCode::Escape));
  // Page keys the app does not use are left out; the ride keys are there, one press a frame
  // (each frame's updates see the press before what follows it).
  key(SDL_KEYDOWN, SDLK_PAGEUP);
  key(SDL_KEYDOWN, SDLK_F1);
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_TRUE(ui::Input::GetKey(ui::KeyCode::PageUp));
  EXPECT_FALSE(ui::Input::GetKey(ui::KeyCode::F1));
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_TRUE(ui::Input::GetKey(ui::KeyCode::F1));
}

// Tab and a letter typed at once (both in the queue when the frame pumps): the letter waits for
// the frame whose updates moved the focus on Tab, and lands in the next field.
TEST_F(WindowTest, ALetterTypedJustAfterTabLandsInTheFieldTabMovedTo) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(window.Open("Quorin", 200, 100, &error)) << error;
  ui::InputField* account = AddField(page);
  ui::InputField* password = AddField(page);
  ui::RectTransform::Of(password->gameObject())->SetAnchoredPosition({-55, 5});
  account->ActivateInputField();
  SDL_Event tab{};
  tab.type = SDL_KEYDOWN;
  tab.key.keysym.sym = SDLK_TAB;
  SDL_PushEvent(&tab);
  SDL_Event letter{};
  letter.type = SDL_TEXTINPUT;
  snprintf(letter.text.text, sizeof letter.text.text, "%s", "l");
  SDL_PushEvent(&letter);
  EXPECT_TRUE(window.PumpEvents());
  ASSERT_TRUE(ui::Input::GetKeyDown(ui::KeyCode::Tab));
  EXPECT_EQ(account->text(), "");
  // The page's update of this frame: Tab moves on to the password.
  password->ActivateInputField();
  EXPECT_TRUE(window.PumpEvents());
  EXPECT_EQ(account->text(), "");
  EXPECT_EQ(password->text(), "l");
}

TEST_F(WindowTest, AFocusedFieldShowsItsCaretAfterTheTypedText) {
  ui::InputField* field = AddField(page);
  field->SetTextWithoutNotify("WWW");
  // The label's box spans x 5 … 85, y 3 … 27 of the 200 x 100 screen; the caret stands past
  // the text.
  Image frame;
  auto column = [&](int x) {  // bright pixels of columns x - 1 … x + 1
    int lit = 0;
    for (int c = x - 1; c <= x + 1; ++c)
      for (int y = 5; y < 25; ++y)
        if (frame.GetPixel(c, y).r > 100) ++lit;
    return lit;
  };
  float width = ui::Font::Default().MeasureWidth("WWW", field->textComponent->EffectiveFontSize());
  int caretX = static_cast<int>(5 + width);
  frame = Draw();
  int atEnd = column(caretX), atStart = column(5);
  field->ActivateInputField();
  frame = Draw();
  EXPECT_GT(column(caretX), atEnd + 6) << "no caret at x " << caretX;
  field->MoveCaretToStart();
  frame = Draw();
  EXPECT_GT(column(5), atStart + 6) << "no caret at the start";
  EXPECT_EQ(column(caretX), atEnd);
  // The input method's pre-edit stands at the caret, underlined, with the caret at its end.
  field->MoveCaretToEnd();
  float size = static_cast<float>(field->textComponent->EffectiveFontSize());
  int composedX = static_cast<int>(5 + ui::Font::Default().MeasureWidth("WWWii", size));
  int underlineY = static_cast<int>(3 + size * 1.2f - size * 0.12f);
  auto underline = [&] {
    int lit = 0;
    for (int x = caretX + 2; x < composedX - 2; ++x)
      for (int y = underlineY - 1; y <= underlineY + 1; ++y) lit += frame.GetPixel(x, y).r > 100;
    return lit;
  };
  frame = Draw();
  int plain = underline();
  field->SetComposition("ii", -1);
  frame = Draw();
  EXPECT_GT(underline(), plain + (composedX - caretX) / 2) << "no underline under the pre-edit";
  EXPECT_GT(column(composedX), atEnd + 6) << "no caret after the pre-edit";
  field->SetComposition("", 0);
  field->DeactivateInputField();
  frame = Draw();
  EXPECT_EQ(column(caretX), atEnd);
  EXPECT_EQ(column(5), atStart);
}

TEST_F(WindowTest, WithoutGlOnTheVideoDriverTheWindowShowsTheDrawnFramesAndSaysSo) {
  // SDL's dummy driver has no OpenGL: the window opens all the same, shows whole frames and
  // says once why it draws without a context of its own.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  AppConfig::Set("renderer", "3d");
  Log::StartCapture();
  std::string error;
  bool open = window.Open("Quorin", kW, kH, &error);
  int told = 0;
  for (const std::string& line : Log::Captured()) told += line.find("[Window] no OpenGL context for the window") != std::string::npos;
  Log::StopCapture();
  ASSERT_TRUE(open) << error;
  EXPECT_FALSE(window.usesOpenGL());
  EXPECT_EQ(told, 1);
  window.DrawAndPresent(*renderer);
  EXPECT_FALSE(renderer->frameOverWorld());
  EXPECT_EQ(window.framesShown(), 1);
  EXPECT_EQ(renderer->FrameImage().GetPixel(kW / 2, kH / 2), (Color32{255, 0, 0, 255})) << "the button in the frame";
}

TEST_F(WindowTest, WithoutADisplayOpeningFailsWithAReason) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", ":987", 1);  // no server there
  std::string error;
  EXPECT_FALSE(window.Open("Quorin", 200, 100, &error));
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_FALSE(window.PumpEvents());
  // Nothing chosen and no desktop: SDL would draw off screen; the window says there is no display.
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(window.Open("Quorin", 200, 100, &error));
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

#if defined(QUORIN_HAVE_XTEST)
// A window on a private X server, shown and ready for X test events.
class XvfbWindowTest : public WindowTest {
 protected:
  void TearDown() override {
    // Both connections go before the server does (Xlib ends the process on a lost server).
    if (x) XCloseDisplay(x);
    window.Close();
    WindowTest::TearDown();
  }
  // Starts the server and opens the window on it; false with the reason (the test skips).
  bool Open(std::string* why) {
    std::string display;
    if (!server.Start("640x480x24", &display, why)) return false;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // SDL drops a click that comes within 10 ms of the window taking the focus (the click that
    // focuses it); here the pointer's first move gives the focus just before the test's click.
    setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 1);
    if (!window.Open("Quorin", kW, kH, why)) return false;
    x = XOpenDisplay(display.c_str());
    xid = static_cast<::Window>(window.NativeId());
    if (!x || !xid) {
      *why = "no X connection or window id";
      return false;
    }
    XWindowAttributes attr{};
    for (auto until = Deadline(10); std::chrono::steady_clock::now() < until;) {
      window.PumpEvents();
      renderer->DrawFrame();
      window.Present(*renderer);
      if (XGetWindowAttributes(x, xid, &attr) && attr.map_state == IsViewable) break;
      poll(nullptr, 0, 5);
    }
    if (attr.map_state != IsViewable) {
      *why = "the window was not shown";
      return false;
    }
    ::Window child;
    XTranslateCoordinates(x, xid, DefaultRootWindow(x), 0, 0, &wx, &wy, &child);
    return true;
  }
  static std::chrono::steady_clock::time_point Deadline(double s) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(s));
  }
  // Pumps the window's events until `done` or 10 s.
  template <typename F>
  bool PumpUntil(F done) {
    for (auto until = Deadline(10); !done() && std::chrono::steady_clock::now() < until;) {
      window.PumpEvents();
      poll(nullptr, 0, 5);
    }
    return done();
  }
  testing::XvfbServer server;
  Display* x = nullptr;
  ::Window xid = 0;
  int wx = 0, wy = 0;  // the window's place on the screen
};

TEST_F(XvfbWindowTest, UnderXvfbAClickThroughXPressesTheButtonAndTheWindowShowsIt) {
  std::string why;
  if (!Open(&why)) {
    if (why.find("Xvfb") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  // Move to the button's centre and click with the real X pointer.
  XTestFakeMotionEvent(x, -1, wx + kW / 2, wy + kH / 2, 0);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  ASSERT_TRUE(PumpUntil([&] { return clicks != 0; }));
  ASSERT_EQ(clicks, 1);
  // The window shows the new colour: read its pixels back from the X server.
  unsigned long pixel = 0;
  for (auto until = Deadline(10); std::chrono::steady_clock::now() < until;) {
    renderer->DrawFrame();
    window.Present(*renderer);
    XSync(x, False);
    if (XImage* img = XGetImage(x, xid, kW / 2, kH / 2, 1, 1, AllPlanes, ZPixmap)) {
      pixel = XGetPixel(img, 0, 0);
      XDestroyImage(img);
      if (((pixel >> 8) & 0xFF) > 200) break;
    }
    poll(nullptr, 0, 5);
  }
  // Green, with the highlight tint of the hovered button (0.96 of full green).
  EXPECT_EQ((pixel >> 16) & 0xFF, 0u);
  EXPECT_EQ((pixel >> 8) & 0xFF, 245u);
  EXPECT_EQ(pixel & 0xFF, 0u);
}

TEST_F(XvfbWindowTest, UnderXvfbKeysTypedThroughXReachTheFocusedField) {
  ui::InputField* field = AddField(page);
  field->ActivateInputField();
  std::string why;
  if (!Open(&why)) {
    if (why.find("Xvfb") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  XTestFakeMotionEvent(x, -1, wx + 5, wy + 5, 0);  // keys go to the window under the pointer
  XSetInputFocus(x, xid, RevertToParent, CurrentTime);
  auto tap = [&](KeySym sym, bool shift = false) {
    KeyCode shiftCode = XKeysymToKeycode(x, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(x, shiftCode, True, 0);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), True, 0);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), False, 0);
    if (shift) XTestFakeKeyEvent(x, shiftCode, False, 0);
  };
  tap(XK_r, true);
  tap(XK_i);
  tap(XK_x);
  tap(XK_BackSpace);
  tap(XK_d);
  tap(XK_e);
  XFlush(x);
  EXPECT_TRUE(PumpUntil([&] { return field->text() == "Ride"; })) << field->text();
}
// A chase camera over a road with grass beside it and sky above, the page's button moved to the
// top left over the sky and a half-transparent blue panel over the road and grass below.
class XvfbWorldWindowTest : public XvfbWindowTest {
 protected:
  void SetUp() override {
    XvfbWindowTest::SetUp();
    AppConfig::Set("renderer", "3d");
    WorldRoad road;
    for (int z = -50; z <= 1200; z += 10) {
      road.centre.push_back({0, 0, static_cast<float>(z)});
      road.right.push_back({1, 0, static_cast<float>(z)});
    }
    road.width = 10;
    view.roads.push_back(road);
    camObject = GameObject::Create("ChaseCamera");
    camera = camObject->AddComponent<Camera>();
    camera->farClipPlane = 600;
    camObject->transform().SetLocalPosition({0, 2.5f, -6});
    camObject->transform().SetLocalRotation(Quaternion::Euler(8, 0, 0));
    renderer->SetWorldView(&view);
    ui::RectTransform::Of(button->gameObject())->SetAnchoredPosition({-60, 30});
    MakeImage(page, "Panel", {40, -35}, {80, 20}, {0, 0, 1, 0.5f});
    // A camera above the road drawing into a texture (as a page's picture of the world).
    topObject = GameObject::Create("TopCamera");
    top = topObject->AddComponent<Camera>();
    top->orthographic = true;
    top->orthographicSize = 20;
    top->farClipPlane = 1000;
    top->targetTexture = std::make_shared<RenderTexture>("TopCamera", 64, 32);
    topObject->transform().SetLocalPosition({0, 300, 20});
    topObject->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
  }
  void TearDown() override {
    topObject.reset();
    camObject.reset();
    XvfbWindowTest::TearDown();
  }
  // The window's pixels as the X server holds them (0xRRGGBB words, top row first).
  std::vector<unsigned long> WindowPixels() {
    std::vector<unsigned long> px;
    XSync(x, False);
    if (XImage* img = XGetImage(x, xid, 0, 0, kW, kH, AllPlanes, ZPixmap)) {
      for (int y = 0; y < kH; ++y)
        for (int c = 0; c < kW; ++c) px.push_back(XGetPixel(img, c, y));
      XDestroyImage(img);
    }
    return px;
  }
  static Color32 Rgb(unsigned long p) {
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
  }
  static int Diff(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  }
  WorldView view;
  std::shared_ptr<GameObject> camObject, topObject;
  Camera* camera = nullptr;
  Camera* top = nullptr;
};

TEST_F(XvfbWorldWindowTest, UnderXvfbTheWindowDrawsTheWorldThroughItsOwnGlContextWithThePageOverIt) {
  const int liveBefore = gl::LiveObjects();
  std::string why;
  if (!Open(&why)) {
    if (why.find("Xvfb") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  if (!window.usesOpenGL()) GTEST_SKIP() << "no OpenGL context for a window on this X server";
  // Until the server shows a frame whose top-left corner is the button's red.
  std::vector<unsigned long> shown;
  for (auto until = Deadline(10); std::chrono::steady_clock::now() < until;) {
    window.DrawAndPresent(*renderer);
    ASSERT_TRUE(renderer->frameOverWorld()) << "the world went into the frame, not the window";
    shown = WindowPixels();
    if (shown.size() == static_cast<size_t>(kW * kH) && Rgb(shown[20 * kW + 40]).r > 200) break;
    poll(nullptr, 0, 5);
  }
  ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
  auto at = [&](int px, int py) { return Rgb(shown[static_cast<size_t>(py * kW + px)]); };
  auto project = [&](Vector3 world) {
    Vector2 p;
    EXPECT_TRUE(camera->WorldToScreen(world, {0, 0, kW, kH}, &p));
    return std::make_pair(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // The frame the renderer holds now is only what lies over the world: clear over the road.
  auto [roadX, roadY] = project({3, 0, 5});
  EXPECT_EQ(renderer->FrameImage().GetPixel(roadX, roadY).a, 0);
  // 3D pixels: the road's grey, the grass's green, the sky's blue; UI pixels: the button's red
  // (hovered or not) over the sky and the blue panel blended half over the world.
  Color32 road = at(roadX, roadY);
  EXPECT_NEAR(road.r, 82, 10);
  EXPECT_NEAR(road.b, 87, 10);
  auto [grassX, grassY] = project({-12, -0.3f, 8});
  Color32 grass = at(grassX, grassY);
  EXPECT_GT(grass.g, grass.r + 20);
  Color32 sky = at(kW / 2, 2);
  EXPECT_GT(sky.b, sky.r + 30);
  Color32 red = at(40, 20);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g + red.b, 30);
  Color32 panel = at(140, 85);
  EXPECT_GT(panel.b, panel.r + 60) << "the panel's blue over the world";
  EXPECT_GT(panel.g, 20) << "the world through the half-transparent panel";

  // The texture camera's picture is read back in the window's context: the road from above.
  ASSERT_NE(top->targetTexture->texture(), nullptr);
  Image picture = top->targetTexture->texture()->image();
  Color32 below = picture.GetPixel(32, 16);
  EXPECT_NEAR(below.r, below.b, 12) << "the road's grey from above";
  EXPECT_LT(below.g, 140);

  // The same frame drawn headless (as a screenshot is) matches the window within a tolerance,
  // and so does the texture's picture.
  renderer->DrawFrame();
  EXPECT_FALSE(renderer->frameOverWorld());
  Image headless = renderer->FrameImage();
  for (auto [px, py] : {std::pair{roadX, roadY}, {grassX, grassY}, {kW / 2, 2}, {40, 20}, {140, 85}, {170, 60}})
    EXPECT_LE(Diff(at(px, py), headless.GetPixel(px, py)), 6) << "at " << px << ", " << py;
  long total = 0;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) total += Diff(at(px, py), headless.GetPixel(px, py));
  EXPECT_LE(static_cast<double>(total) / (kW * kH), 2.0) << "the mean difference per pixel";
  Image headlessPicture = top->targetTexture->texture()->image();
  int pictureApart = 0;
  for (int py = 0; py < 32; ++py)
    for (int px = 0; px < 64; ++px) pictureApart += Diff(picture.GetPixel(px, py), headlessPicture.GetPixel(px, py)) > 6;
  EXPECT_EQ(pictureApart, 0);

  // With the window gone its context takes the renderer's objects along; headless frames draw
  // again through the headless context and leave as many objects as before.
  EXPECT_GT(gl::LiveObjects(), liveBefore);
  window.Close();
  EXPECT_EQ(gl::LiveObjects(), liveBefore);
  renderer->DrawFrame();
  EXPECT_TRUE(renderer->drewWorldIn3D());
  EXPECT_LE(Diff(renderer->FrameImage().GetPixel(roadX, roadY), headless.GetPixel(roadX, roadY)), 2);
  renderer.reset();
  EXPECT_EQ(gl::LiveObjects(), liveBefore);
}

TEST_F(XvfbWorldWindowTest, WithTheTwoDimensionalRendererTheWindowHasNoGlContextAndSaysSo) {
  AppConfig::Set("renderer", "2d");
  Log::StartCapture();
  std::string why;
  if (!Open(&why)) {
    if (why.find("Xvfb") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  EXPECT_FALSE(window.usesOpenGL());
  int told = 0;
  for (const std::string& line : Log::Captured()) told += line.find("[Window] renderer=2d") != std::string::npos;
  Log::StopCapture();
  EXPECT_EQ(told, 1);
  window.DrawAndPresent(*renderer);
  EXPECT_FALSE(renderer->frameOverWorld());
  EXPECT_EQ(renderer->FrameImage().GetPixel(kW / 2, kH / 2).a, 255) << "the whole picture is in the frame";
}
#else
TEST_F(WindowTest, UnderXvfbAClickThroughXPressesTheButtonAndTheWindowShowsIt) {
  GTEST_SKIP() << "built without the X test extension (scripts/bootstrap installs libxtst-dev)";
}
#endif

}  // namespace
}  // namespace quorin::engine::render::test
