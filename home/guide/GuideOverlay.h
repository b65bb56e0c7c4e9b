// The guide overlay: the full-screen layer that draws one guide step at a time over the page or
// ride on screen, runs the step commands (-1 end and report, -2 clear, -3 end without report),
// binds the real buttons a step names so that pressing them moves the guide on, and polls the
// engine's auto-jump pairs of the current step every frame. It is the root's `GuideUI`.
//
//   auto* overlay = GuideOverlay::Get();
//   overlay->Restart();
//   overlay->ShowStep(0);
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "home/guide/GuideElements.h"
#include "shell/GuideUI.h"

namespace quorin {

class GuideOverlay : public GuideUI {
 public:
  engine::GameObject* confirmParent = nullptr;
  engine::ui::Button* endBtn = nullptr;
  engine::ui::Button* deviceBtn = nullptr;
  engine::GameObject* btnsBg = nullptr;
  GuideConfirmUI *confirmType1UI = nullptr, *confirmType2UI = nullptr, *tipConfirmUI = nullptr;
  GuideTipUI *tipUI1 = nullptr, *tipUI2 = nullptr, *tipUI3 = nullptr;
  GuideOutlineUI* outlineUI = nullptr;
  GuideContinueBtnUI* continueBtnUI = nullptr;
  GuideSkipBtnUI* skipBtnUI = nullptr;
  GuideArrowUI* arrowUI = nullptr;
  GuideBackgroundUI* backgroundUI = nullptr;
  GuideImageUI* imageUI = nullptr;
  engine::GameObject* imageUIParent = nullptr;
  engine::ui::CanvasGroup* canvasGroup = nullptr;
  std::vector<int> actionList;  // listener ids, parallel to buttonList
  std::vector<engine::ui::Button*> buttonList;

  // What the overlay calls of the app (each may be empty).
  struct Hooks {
    std::function<bool()> inObserverMode;
    std::function<bool()> rideDriverExists;
    // Ends the ride at once, then runs `after`.
    std::function<void(std::function<void()> after)> forceQuitGame;
    std::function<void()> closeMusic;
    std::function<void()> startToQuitGame;  // the ride's quit flow
    std::function<void()> openDevicePage;   // the training-data page, equipment tab
    // Whether the challenge page exists and its task list has loaded (step 16 binds then).
    std::function<bool()> challengeListLoaded;
    std::function<int()> activeSceneIndex;
  };
  static inline Hooks hooks;

  // The root's overlay, or nullptr.
  static GuideOverlay* Get();
  // Builds the overlay object with its element views under `parent` (the "Pages/GuideUI" template).
  static std::shared_ptr<engine::GameObject> Build(engine::GameObject* parent);

  void ShowStep(int step);
  void ClearUI();
  void Restart();
  void Hide();
  void AddAddress(int step);
  void ClearAddress();
  // Runs `func` once `pre` holds (checked from the third frame on); dropped when the overlay hides.
  void DelayExecute(std::function<void()> func, std::function<bool()> pre);

  void OnEnable() override;
  void Update() override;

 private:
  void Draw(const GuideBaseInfo& e, const struct GuideInfo& info, int step);
  std::vector<std::weak_ptr<engine::GameObject>> buttonObjects_;  // parallel to buttonList
  int bindGeneration_ = 0;
  bool wired_ = false;
};

}  // namespace quorin
