/*
 * Connects the panel's controls to the quality settings, the terrains and the camera's
 * post-processor. Awake fills in missing controls and Start attaches the listeners that do the
 * work, so Awake has to run first: Start uses the control pointers without checking them. Start
 * ends by handing over to the base class, which sets the walker off.
 */
#include "services/Manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/QualitySettings.h"
#include "engine/Screen.h"
#include "engine/render/Terrain.h"
#include "engine/text/Texts.h"

namespace quorin {

Manager* Manager::instance = nullptr;

namespace {
// The component comes back as a raw pointer and the handle from Create is dropped, so this relies
// on the parent object keeping the child alive.
template <class T>
T* Control(engine::GameObject* parent, const char* name) {
  return engine::GameObject::Create(name, parent)->AddComponent<T>();
}

// Rounds to the nearest whole number, so 2199.9998 reads "2200".
std::string Whole(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
}  // namespace

void Manager::Awake() {
  instance = this;
  // A panel made without its template gets plain controls.
  engine::GameObject* go = gameObject();
  if (!dorp) dorp = Control<engine::ui::Dropdown>(go, "Quality");
  for (auto [slot, name] : {std::pair{&cameraEffectTog, "CameraEffect"}, {&treeTog, "Tree"}, {&shandowTog, "Shadow"},
                            {&vignetteSettingTog, "Vignette"}, {&blurSettingTog, "Blur"}, {&colorEffectTog, "ColorEffect"},
                            {&LUTTog, "LUT"}, {&cASToggle, "CAS"}, {&grassTog, "Grass"}})
    if (!*slot) *slot = Control<engine::ui::Toggle>(go, name);
  if (!screenResText) screenResText = Control<engine::ui::Text>(go, "ScreenRes");
  if (!leftBut) leftBut = Control<engine::ui::Button>(go, "Left");
  if (!rightBut) rightBut = Control<engine::ui::Button>(go, "Right");
}

void Manager::OnDestroy() {
  // A newer panel may have taken over `instance` in its own Awake; the older one going away must
  // then leave it alone.
  if (instance == this) instance = nullptr;
}

void Manager::ShowResolution() {
  screenResText->SetText(Tr("分辨率:{0}*{1}", Whole(screenW * factor), Whole(screenH * factor)));
}

void Manager::Start() {
  // 1. The presets; a chosen one applies and brings the camera effects on above the lowest.
  std::vector<std::string> names = engine::QualitySettings::Names();
  dorp->ClearOptions();
  dorp->AddOptions(names);
  // The template asks for a level past the presets there are: the highest one stands for it.
  int start = std::clamp(quliatyValue, 0, static_cast<int>(names.size()) - 1);
  // Attached before SetValue below, so that the starting level is applied like a later choice.
  // With quliatyValue 4 and three presets, start is 2.
  dorp->onValueChanged.AddListener([this](int level) {
    engine::QualitySettings::SetQualityLevel(level);
    cameraEffectTog->SetIsOn(level != 0);
  });
  dorp->SetValue(start);
  dorp->RefreshShownValue();
  // 2.
  engine::Screen::sleepTimeout = engine::Screen::kNeverSleep;
  // 3. The switches.
  cameraEffectTog->onValueChanged.AddListener([this](bool on) {
    engine::QualitySettings::SetMainCameraPostProcessing(on);
    if (cameraPost) cameraPost->SetEnabled(on);
  });
  treeTog->onValueChanged.AddListener([](bool on) {
    // The terrains are asked for at each switch, so ones created after Start are reached too.
    for (auto* t : engine::render::Terrain::All()) t->treeDistance = on ? 50 : 0;
  });
  grassTog->onValueChanged.AddListener([](bool on) {
    for (auto* t : engine::render::Terrain::All()) t->detailObjectDensity = on ? 0.05f : 0;
  });
  shandowTog->onValueChanged.AddListener([](bool) { engine::QualitySettings::SetShadows(false); });
  // `flag` is a pointer to member, so one listener body serves five switches. cameraPost is read
  // when a switch flips, so it may be assigned after Start or stay null.
  auto effect = [this](engine::ui::Toggle* tog, bool engine::render::PostProcessor::Settings::*flag) {
    tog->onValueChanged.AddListener([this, flag](bool on) {
      if (cameraPost) cameraPost->settings.*flag = on;
    });
  };
  effect(vignetteSettingTog, &engine::render::PostProcessor::Settings::VignetteEnabled);
  effect(blurSettingTog, &engine::render::PostProcessor::Settings::BlurEnabled);
  effect(colorEffectTog, &engine::render::PostProcessor::Settings::ColorGradingEnabled);
  effect(LUTTog, &engine::render::PostProcessor::Settings::LUTEnabled);
  effect(cASToggle, &engine::render::PostProcessor::Settings::ChromaticAbberationEnabled);
  // 4. The resolution in tenths of the screen.
  auto [w, h] = engine::QualitySettings::ScreenResolution();
  screenW = static_cast<float>(w);
  screenH = static_cast<float>(h);
  ShowResolution();
  auto step = [this](float by) {
    // Rounding back to tenths keeps float error from building up over many steps, and the floor
    // keeps factor at 0.1 or more. Sizes are taken from the screen size stored in Start, not from
    // the last step.
    factor = std::max(0.1f, std::round((factor + by) * 10) / 10);
    ShowResolution();
    engine::QualitySettings::SetResolution(static_cast<int>(screenW * factor), static_cast<int>(screenH * factor), true);
  };
  leftBut->onClick.AddListener([step] { step(-0.1f); });
  rightBut->onClick.AddListener([step] { step(0.1f); });
  // 5. and 6. The walker.
  WaypointWalker::Start();
}

}  // namespace quorin
