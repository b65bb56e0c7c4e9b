/*
 * Polls the BLE slots from one endless coroutine and turns a changed drag level into the pop-up's
 * texts, pictures and fill. Awake builds the widgets hidden and starts Watch; Watch compares a
 * watched device's level with curData, ForLevel picks the content for the current scene and mode,
 * and Apply writes it to the widgets. curData and fristCheck are one pair for all slots, not one
 * per device. The bridge's clearFirstCheck hook resets fristCheck through the static instance, so
 * Awake and OnDestroy set and clear the two together.
 */
#include "devices/pages/ShowDeviceDataUI.h"

#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "foundation/DialogKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

ShowDeviceDataUI* ShowDeviceDataUI::instance = nullptr;

namespace {

constexpr int kLoadingScene = 3, kStartScene = 1, kHomeScene = 2;
constexpr int kSortingOrder = 90;


// The bar keeps a visible stub at the bottom and a gap at the top: level 0 fills 0.08, level 100
// fills 0.92.
float HomeFill(uint32_t level) { return static_cast<float>(level) * 0.0084f + 0.08f; }

// The modes in which a drag level is the rider's gear.
bool GearMode(MatchType m) {
  // A mode not listed, None included, counts as target power in ForLevel.
  switch (m) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::Competition:
    case MatchType::Match:
    case MatchType::MusicFreeRide:
    case MatchType::DateRidingMatch:
    case MatchType::ExploreFreeRide:
    case MatchType::FitRoute: return true;
    default: return false;
  }
}

}  // namespace

bool ShowDeviceDataUI::Watched(int modelId) {
  return modelId == 84 || modelId == 268 || modelId == 576 || modelId == 577;
}

ShowDeviceDataUI::Shown ShowDeviceDataUI::ForLevel(uint32_t level, int buildIndex, MatchType mode) {
  Shown s;
  // The scene is tested before the mode, so at home the mode has no say. Both picture indices keep
  // their default 0 here.
  if (buildIndex == kHomeScene) {
    s.nameKey = "Drag";
    s.output = std::to_string(level);
    s.fill = HomeFill(level);
  } else if (!GearMode(mode)) {
    s.nameKey = "Target power";
    s.output = std::to_string(level + 50) + "<size=14> % </size>";
    s.fill = HomeFill(level);
    s.background = 1;
  } else {
    s.nameKey = "Gear";
    // Rounds up, so levels 1 to 3 are L1 and level 4 (1.2) is L2; only level 0 gives L0.
    s.output = "L" + std::to_string(static_cast<int>(std::ceil(static_cast<double>(level) * 0.3)));
    s.fill = static_cast<float>(level) * 0.0081f + 0.095f;
    // Indices into bgSprites and progressImageSprites, which Apply uses unchecked: they must stay
    // below 3 and 2.
    s.background = 2;
    s.fillPicture = 1;
  }
  return s;
}

ShowDeviceDataUI* ShowDeviceDataUI::Create(engine::GameObject* parent) {
  if (instance) return instance;
  auto go = engine::GameObject::Create("ShowDeviceDataUI", parent);
  return go->AddComponent<ShowDeviceDataUI>();
}

void ShowDeviceDataUI::Awake() {
  // A second component removes its own object before it builds widgets or touches the hook; its
  // OnDestroy then sees a foreign instance and leaves the first one's hook in place.
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  auto* root = gameObject();
  // The root object draws nothing of its own: the pop-up is a canvas of its own, over the pages
  // and the ride.
  if (!root->GetComponent<engine::ui::Canvas>()) root->AddComponent<engine::ui::Canvas>()->sortingOrder = kSortingOrder;
  shouDataGO = DialogKit::MakeRect(root, "shouDataGO", {0, 300}, {260, 90});
  auto [button, label] = DialogKit::MakeButton(shouDataGO, "clickBtn", {0, 0}, {260, 90}, "");
  clickBtn = button;
  label->SetText("");
  bg = DialogKit::MakeImage(shouDataGO, "bg", {0, 0}, {260, 90});
  progressImage = DialogKit::MakeImage(shouDataGO, "progressImage", {0, -30}, {220, 12});
  nameText = DialogKit::MakeText(shouDataGO, "nameText", {-60, 15}, {120, 30}, "", 16);
  outputText = DialogKit::MakeText(shouDataGO, "outputText", {60, 15}, {120, 30}, "", 22);
  // The pictures let the tap through to the pop-up's button.
  bg->raycastTarget = false;
  progressImage->raycastTarget = false;
  shouDataGO->SetActive(false);
  nameText->SetText(Tr("Drag"));
  bg->SetSprite(bgSprites[0]);
  progressImage->SetSprite(progressImageSprites[0]);
  progressImage->SetFillAmount(HomeFill(curData));
  clickBtn->onClick.AddListener([this] { shouDataGO->SetActive(false); });
  // Unlinking a drag-level trainer makes the next device start with a new baseline.
  BLEBridge::hooks.clearFirstCheck = [] {
    // Captures nothing and looks the pop-up up at call time, so no pointer to a destroyed one is
    // kept.
    if (instance) instance->fristCheck = false;
  };
  StartCoroutine(Watch());
}

void ShowDeviceDataUI::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  BLEBridge::hooks.clearFirstCheck = nullptr;
}

void ShowDeviceDataUI::Apply(const Shown& s) {
  nameText->SetText(Tr(s.nameKey));
  outputText->SetText(s.output);
  progressImage->SetFillAmount(s.fill);
  bg->SetSprite(bgSprites[s.background]);
  progressImage->SetSprite(progressImageSprites[s.fillPicture]);
}

engine::Task<void> ShowDeviceDataUI::Watch() {
  for (;;) {
    for (int index = engine::SceneManager::ActiveScene().buildIndex(); index == kLoadingScene || index == kStartScene;
         index = engine::SceneManager::ActiveScene().buildIndex())
      co_await engine::WaitSeconds(1);
    for (int slot = 0; slot < kBLETypeCount; ++slot) {
      auto* hub = BLEBridge::manager;
      auto dev = hub ? hub->bleDevs[slot] : nullptr;
      if (!dev || !Watched(dev->ModelId())) continue;
      if (!fristCheck) {
        co_await engine::WaitSeconds(8);
        // The wait suspends the whole loop, and the hub or the device can be gone afterwards, so
        // both are fetched again. If the device is gone, fristCheck stays false and a later pass
        // starts a new 8 s wait.
        hub = BLEBridge::manager;
        dev = hub ? hub->bleDevs[slot] : nullptr;
        if (!dev) {
          engine::Log::Warning("++++++ BLE ShowDevice");
          continue;
        }
        fristCheck = true;
        curData = dev->Darg;
        progressImage->SetFillAmount(HomeFill(curData));
        continue;
      }
      uint32_t level = dev->Darg;
      // The signed 64-bit casts keep a falling level from wrapping around. curData moves only when
      // a change is shown, so slow steps add up: from 10, a reading of 11 is ignored and 12 is
      // shown.
      if (std::abs(static_cast<int64_t>(level) - static_cast<int64_t>(curData)) < 2) continue;
      curData = level;
      auto* gc = GameController::manager;
      Apply(ForLevel(curData, engine::SceneManager::ActiveScene().buildIndex(),
                     gc ? gc->CurMatchType() : MatchType::None));
      shouDataGO->SetActive(true);
      co_await engine::WaitSeconds(1.5);
    }
    // Without this wait a pass that finds nothing to show would never suspend, and the loop would
    // hang the main thread.
    co_await engine::WaitSeconds(0.1);
    // Runs on each pass, shown or not. If the level has changed again, the next pass shows the
    // pop-up without a wait in between.
    shouDataGO->SetActive(false);
  }
}

}  // namespace quorin
