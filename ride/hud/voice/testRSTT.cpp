/*
 * Fills in whichever buttons were not assigned and drives the voice service from clicks and frame
 * updates. Awake wires the buttons, Start initialises the service and Update polls it. Each of
 * these uses first checks that a service instance exists, so without one the buttons still swap
 * their pictures.
 */
#include "ride/hud/voice/testRSTT.h"

#include "engine/ui/RectTransform.h"
#include "services/voice/VoiceManager.h"

namespace quorin {
namespace {
engine::ui::Button* PanelButton(engine::GameObject* parent, const std::string& name, float x) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = go->AddComponent<engine::ui::RectTransform>();
  rt->sizeDelta = {80, 80};
  rt->SetAnchoredPosition({x, 0});
  go->AddComponent<engine::ui::Image>();
  return go->AddComponent<engine::ui::Button>();
}
}  // namespace

void testRSTT::Awake() {
  // A button assigned before Awake is kept; a null one is created here, 60 units to the left of
  // its anchor.
  if (!mai) mai = PanelButton(gameObject(), "mai", -60);
  if (!yang) yang = PanelButton(gameObject(), "yang", 60);
  mai->onClick.AddListener([this] {
    openV = !openV;
    if (auto* img = mai->gameObject()->GetComponent<engine::ui::Image>()) img->sprite = sprites1[openV ? 0 : 1];
    if (VoiceManager::instance) VoiceManager::instance->StartRecording();
  });
  yang->onClick.AddListener([this] {
    openC = !openC;
    if (auto* img = yang->gameObject()->GetComponent<engine::ui::Image>()) img->sprite = sprites2[openC ? 0 : 1];
    if (VoiceManager::instance) VoiceManager::instance->StopRecording();
  });
}

void testRSTT::Start() {
  if (VoiceManager::instance) VoiceManager::instance->InitVoice([] {});
}

void testRSTT::Update() {
  if (VoiceManager::instance) VoiceManager::instance->Poll();
}

}  // namespace quorin
