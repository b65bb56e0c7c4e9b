/*
 * Builds the home page's side menu and runs the menu's and the opening's animations. Create makes
 * the hidden drawer, lets Awake build the widgets and hands the buttons to OptionsAnim, which
 * slides them in each time the drawer is enabled. Start then wires the clicks and begins a timer
 * that rebuilds the device tiles. Both menu components compare the current machine with their own
 * last value on update, one to change label and picture, the other to spin the picture. The
 * opening is separate: a coroutine plays its steps in turn and sets the flag that Hide waits for.
 */
#include "home/OptionsUI.h"
#include "engine/text/Texts.h"

#include "foundation/PageGround.h"

#include <algorithm>

#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "home/HomeKit.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "settings/SettingsMessages.h"
#include "foundation/UtilColor.h"

namespace quorin {

// --- side menu -----------------------------------------------------------------------------------

OptionsUI* OptionsUI::Create(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "OptionsUI", {-700, 0}, {520, 1080});
  engine::ui::RectTransform::Of(go)->overlay = true;  // the side menu slides over the home page
  // The home page beside the open drawer is dimmed, and takes no tap while it is open: the
  // dimmer is wide enough to cover the screen wherever the drawer slides.
  auto* dim = PageGround::MakeShade(go, 0.6f);
  engine::ui::RectTransform::Of(dim->gameObject())->sizeDelta = {1920 * 3, 1080 * 3};
  engine::ui::RectTransform::Of(dim->gameObject())->overlay = true;
  HomeKit::MakeImage(go, "bg", {0, 0}, {520, 1080}, HomeKit::HexColor("#14161C"))->raycastTarget = true;
  // Awake has run by the time this returns; the lines below already use the buttons it makes.
  auto* menu = go->AddComponent<OptionsUI>();
  auto* anim = go->AddComponent<OptionsAnim>();
  anim->deviceBtn = menu->deviceBtn->gameObject();
  anim->sportTypeBtn = menu->sportTpyeBtn->gameObject();
  anim->settingsBtn = menu->settingsBtn->gameObject();
  anim->helpBtn = menu->helpBtn->gameObject();
  anim->quitBtn = menu->quitBtn->gameObject();
  anim->sportTypeImage = menu->typeOfSportImage;
  // Needs the pointers set above, and must come before the panel is hidden so that the first
  // showing has positions to slide between.
  anim->Setup();
  go->SetActive(false);
  return menu;
}

void OptionsUI::Awake() {
  auto* go = gameObject();
  deviceBtn = HomeKit::MakeButton(go, "deviceBtn", {0, 300}, {440, 90}, Tr("DEVICE"));
  deviceBtnBg = HomeKit::MakeImage(deviceBtn->gameObject(), "deviceBtnBg", {0, 0}, {440, 90}, Util::AccentColor());
  deviceBtnBg->gameObject()->SetSiblingIndex(0);  // the accent under the button's label
  sportTpyeBtn = HomeKit::MakeButton(go, "sportTpyeBtn", {0, 180}, {440, 90});
  // The machine's name centred as the other entries' are, its picture at the button's left.
  typeOfSportText = HomeKit::MakeText(sportTpyeBtn->gameObject(), "typeOfSportText", {0, 0}, {240, 60});
  typeOfSportText->alignment = engine::ui::TextAnchor::MiddleCenter;
  typeOfSportImage = HomeKit::MakeImage(sportTpyeBtn->gameObject(), "typeOfSportImage", {-160, 0}, {72, 72});
  settingsBtn = HomeKit::MakeButton(go, "settingsBtn", {0, 60}, {440, 90}, Tr("SETTINGS"));
  helpBtn = HomeKit::MakeButton(go, "helpBtn", {0, -60}, {440, 90}, Tr("HELP"));
  quitBtn = HomeKit::MakeButton(go, "quitBtn", {0, -420}, {440, 90}, Tr("BACK"));
  connectedDevicesParent = HomeKit::MakeRect(go, "connectedDevicesParent", {0, -220}, {440, 120});
}

void OptionsUI::Start() {
  // A page opened from the menu closes the menu behind it: back from that page, home is as it
  // was before the menu opened.
  auto open = [this](UIPageType page) {
    return [this, page] {
      HomeKit::ShowPage(page);
      gameObject()->SetActive(false);
    };
  };
  deviceBtn->onClick.AddListener(open(UIPageType::Device));
  sportTpyeBtn->onClick.AddListener(open(UIPageType::Device));
  settingsBtn->onClick.AddListener(open(UIPageType::Settings));
  helpBtn->onClick.AddListener(open(UIPageType::HelpIndex));
  quitBtn->onClick.AddListener([this] { gameObject()->SetActive(false); });
  deviceBtnBg->gameObject()->SetActive(false);
  // Does nothing on the bicycle, as currentConnectMode already starts at 0; the plain
  // UpdateSportTypeRes call further down fills label and picture in that case.
  SetTypeOfSportView(HomeKit::Machine());
  // The tiles timer: first 3 s after start, then every 3 s, while the menu lives (shown or not).
  auto alive = gameObject()->Handle();
  // The handle is passed as a parameter, not captured: the coroutine keeps its own copy of
  // parameters, while the lambda object is gone after the first wait. Being weak, it does not keep
  // the menu alive, and the loop ends at the first tick after the menu is destroyed.
  engine::StartDetached([](std::weak_ptr<engine::GameObject> alive) -> engine::Task<void> {
    for (;;) {
      co_await engine::WaitSeconds(3.0);
      auto p = alive.lock();
      if (!p || p->destroyed()) co_return;
      if (auto* menu = p->GetComponent<OptionsUI>()) menu->RebuildTiles();
    }
  }(alive));
  UpdateSportTypeRes();
  if (auto* hub = HomeKit::Hub())
    optionsUIToken = hub->Subscribe<OptionsUIMessage>([this](const OptionsUIMessage&) { UpdateSportTypeRes(); });
}

void OptionsUI::Update() { SetTypeOfSportView(HomeKit::Machine()); }

void OptionsUI::OnDestroy() {
  // The subscribed handler holds this menu's pointer, so it must not outlive the menu.
  if (auto* hub = HomeKit::Hub()) hub->Unsubscribe(optionsUIToken);
}

// Called on every update, so an unchanged machine returns before any text or sprite is touched.
void OptionsUI::SetTypeOfSportView(ConnectMode mode) {
  if (static_cast<int>(mode) == currentConnectMode) return;
  currentConnectMode = static_cast<int>(mode);
  UpdateSportTypeRes();
}

void OptionsUI::UpdateSportTypeRes() {
  // Every machine other than the bicycle has the spinning bike's label and picture; the
  // rower has its own.
  const char* label = currentConnectMode == 0 ? "BIKE" : currentConnectMode == 2 ? "Rower" : "SPIN BIKE";
  typeOfSportText->SetText(HomeKit::Text(label));
  // The paths are asked for again on each refresh, and their order matters: index 0 is the
  // bicycle, 1 the spinning bike and 2 the rower.
  spriteTypeOfSport = {I18N::GetSpritePath("img_bike"), I18N::GetSpritePath("img_spinbike"),
                       I18N::GetSpritePath("img_rower")};
  typeOfSportImage->sprite = spriteTypeOfSport[static_cast<size_t>(currentConnectMode == 0 ? 0 : currentConnectMode == 2 ? 2 : 1)];
}

// The order of each list is also the left-to-right order of the tiles.
std::vector<BLEType> OptionsUI::SlotsOf(ConnectMode mode) {
  switch (mode) {
    case ConnectMode::Bicycle: return {BLEType::Fec, BLEType::Power, BLEType::Speed, BLEType::Heart, BLEType::Cadence};
    case ConnectMode::Rower: return {BLEType::Rower, BLEType::Heart};
    default: return {BLEType::SpinningBike, BLEType::Heart};
  }
}

// Starts from an empty row each time. The old tiles are destroyed at once because the loop runs
// until the child count is 0. With no bridge no tile is made and the accent goes off.
void OptionsUI::RebuildTiles() {
  if (!connectedDevicesParent) return;
  ++tileRebuilds;
  while (connectedDevicesParent->ChildCount() > 0) engine::GameObject::DestroyImmediate(connectedDevicesParent->Child(0));
  int made = 0;
  if (auto* hub = BLEBridge::manager)
    for (BLEType slot : SlotsOf(HomeKit::Machine()))
      if (auto dev = hub->GetDeviceInfoByType(slot)) {
        // Placed by the number of tiles made, not by slot, so empty slots leave no gap: x is -160,
        // then -50, then 60.
        auto* tile = HomeKit::MakeRect(connectedDevicesParent, "HomeConnectedDeviceItem", {-160.0f + 110.0f * made, 0}, {100, 100});
        if (fillTile)
          fillTile(tile, slot, *dev);
        else
          HomeKit::MakeText(tile, "name", {0, 0}, {100, 100}, dev->Name, 12);
        ++made;
      }
  deviceBtnBg->gameObject()->SetActive(made > 0);
}

// --- side menu motion ----------------------------------------------------------------------------

engine::GameObject* OptionsAnim::Button(int i) const {
  // The device button must stay first, as Update gives index 0 no delay.
  engine::GameObject* b[] = {deviceBtn, sportTypeBtn, settingsBtn, helpBtn, quitBtn};
  return b[i];
}

// Call it only once: a second call would take the shifted positions as the ends and move the
// buttons another 660 units out. With an end at x = 0 the start is x = 660.
void OptionsAnim::Setup() {
  for (int i = 0; i < 5; ++i) {
    auto* b = Button(i);
    if (!b) continue;
    endPos[i] = b->transform().localPosition();
    startPos[i] = endPos[i] + animPosOffset;
    b->transform().SetLocalPosition(startPos[i]);
  }
  set_ = true;
  CheckSpin();
}

void OptionsAnim::OnEnable() {
  // Before Setup there are no start and end positions, so enabling must not begin a slide.
  if (!set_) return;
  slideStart_ = engine::Time::time();
  for (int i = 0; i < 5; ++i)
    if (auto* b = Button(i)) slideFrom_[i] = b->transform().localPosition();
}

// Drops a slide still under way and puts the buttons back at their starts, so the next showing
// slides the full distance.
void OptionsAnim::OnDisable() {
  slideStart_ = -1;
  for (int i = 0; i < 5; ++i)
    if (auto* b = Button(i)) b->transform().SetLocalPosition(startPos[i]);
}

// A change during a spin restarts it from angle 0, since only the start time is kept.
void OptionsAnim::CheckSpin() {
  int mode = static_cast<int>(HomeKit::Machine());
  if (mode == currentConnectMode) return;
  currentConnectMode = mode;
  spinStart_ = engine::Time::time();
  ++spins;
}

void OptionsAnim::Update() {
  double now = engine::Time::time();
  if (slideStart_ >= 0) {
    bool done = true;
    for (int i = 0; i < 5; ++i) {
      auto* b = Button(i);
      if (!b) continue;
      double delay = i == 0 ? 0 : posAnimTimeOffest;
      // For a delayed button 0.16 s after the start this is (0.16 - 0.06) / 0.2 = 0.5, halfway.
      // The clamp holds it at 0 during the delay and at 1 afterwards.
      float t = static_cast<float>(std::clamp((now - slideStart_ - delay) / posAnimTime, 0.0, 1.0));
      if (t < 1) done = false;
      float k = animPosCurve(t);
      b->transform().SetLocalPosition(slideFrom_[i] + (endPos[i] - slideFrom_[i]) * k);
    }
    // The slide ends only when the last button has arrived; -1 marks it as idle.
    if (done) slideStart_ = -1;
  }
  CheckSpin();
  if (spinStart_ >= 0 && sportTypeImage) {
    float t = static_cast<float>(std::clamp((now - spinStart_) / rotationAnimTime, 0.0, 1.0));
    // With the linear curve, 1 s into the 4 s gives 0.25 * 2 * 360 = 180 degrees. The end value
    // 720 looks the same as 0, so the picture needs no reset.
    spinAngle = animRotationCurve(t) * rotationAnimNum * 360.0f;
    sportTypeImage->gameObject()->transform().SetLocalRotation(engine::Quaternion::Euler(0, spinAngle, 0));
    if (t >= 1) spinStart_ = -1;
  }
}

// --- opening -------------------------------------------------------------------------------------

OpeningAnim* OpeningAnim::Create(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "OpeningAnim", {0, 0}, {1920, 1080});
  auto* anim = go->AddComponent<OpeningAnim>();
  anim->OpeningGO = go;
  anim->bgMask = HomeKit::MakeImage(go, "bgMask", {0, 0}, {1920, 400}, HomeKit::HexColor("#14161C"));
  anim->logoImage = HomeKit::MakeImage(go, "logoImage", {0, 0}, {400, 120});
  anim->logoImage->sprite = "Image/logo_en";
  anim->logoImage->type = engine::ui::ImageType::Filled;
  // The shine that sweeps over the logo: a faint light band.
  anim->shaderImage = HomeKit::MakeImage(go, "shaderImage", {-220, 0}, {40, 120}, {1, 1, 1, 0.3f});
  anim->loadingImage = HomeKit::MakeImage(go, "loadingImage", {0, -200}, {60, 60});
  return anim;
}

void OpeningAnim::Start() {
  auto* mask = engine::ui::RectTransform::Of(bgMask->gameObject());
  // The full size is read before the band is collapsed to height 0, as Play opens it back to these
  // values.
  bgMaskWidth = mask->sizeDelta.x;
  bgMaskHeight = mask->sizeDelta.y;
  mask->sizeDelta = {bgMaskWidth, 0};
  logoImage->SetFillAmount(0);
  shaderImageStartPos = shaderImage->gameObject()->transform().localPosition();
  float logoWidth = engine::ui::RectTransform::Of(logoImage->gameObject())->sizeDelta.x;
  // With the logo 400 wide the shine travels 410 units, from x = -220 to 190, just past the logo's
  // right edge.
  shaderImageEndPos = shaderImageStartPos + engine::Vector3{logoWidth + 10, 0, 0};
  loadingImage->gameObject()->SetActive(false);
  StartCoroutine(Play());
}

// The waits and steps add up to 1.0 + 0.7 + 0.7 + 0.2 + 0.7 + 1.0 = 4.3 s. Each step is awaited
// before the next begins, so the locals they refer to stay alive in this coroutine.
engine::Task<void> OpeningAnim::Play() {
  co_await engine::WaitSeconds(1.0);
  auto* mask = engine::ui::RectTransform::Of(bgMask->gameObject());
  auto step = [this](std::function<void(float)> apply) -> engine::Task<void> {
    double start = engine::Time::time();
    for (;;) {
      float t = static_cast<float>(std::clamp((engine::Time::time() - start) / animTime, 0.0, 1.0));
      // Applied before the end check, so the last call always has t = 1 and no step stops short of
      // its final value.
      apply(animCurve(t));
      if (t >= 1) co_return;
      co_await engine::NextFrame();
    }
  };
  co_await step([&](float k) { mask->sizeDelta = {bgMaskWidth, bgMaskHeight * k}; });
  co_await step([&](float k) { logoImage->SetFillAmount(k); });
  co_await engine::WaitSeconds(0.2);
  auto* shine = shaderImage->gameObject();
  co_await step([&](float k) {
    shine->transform().SetLocalPosition(shaderImageStartPos + (shaderImageEndPos - shaderImageStartPos) * k);
  });
  co_await engine::WaitSeconds(1.0);
  loadingImage->gameObject()->SetActive(true);
  isFinish = true;
}

// May be called before the opening has finished; the coroutine then waits for the flag. The object
// is only deactivated, not destroyed.
void OpeningAnim::Hide() {
  StartCoroutine([](OpeningAnim* self) -> engine::Task<void> {
    while (!self->isFinish) co_await engine::NextFrame();
    if (self->OpeningGO) self->OpeningGO->SetActive(false);
  }(this));
}

}  // namespace quorin
