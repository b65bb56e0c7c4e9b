/*
 * Builds the guide layer and runs one step at a time on it. ShowStep takes the last step's
 * listeners off, then either carries out a negative command or clears the views, draws the step's
 * details through Draw and starts a coroutine that later binds page buttons with AddAddress. A
 * bound button or a view's jump callback leads back into ShowStep with the next index. Update
 * polls the manager for jumps and sets whether the layer can be seen and touched. A generation
 * counter ties each delayed binding to the step that started it.
 */
#include "home/guide/GuideOverlay.h"

#include "engine/text/Texts.h"
#include "engine/Log.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "shell/I18N.h"
#include "engine/Scene.h"
#include "engine/Task.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "home/EventPermeate.h"
#include "home/guide/GuideManager.h"
#include "shell/GameController.h"
#include "shell/Resources.h"

namespace quorin {

namespace {
// The shared pointer is dropped here, so the raw pointer relies on the parent keeping the object
// alive.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
  return engine::GameObject::Create(name, parent).get();
}
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name) {
  auto* go = Child(parent, name);
  go->AddComponent<engine::ui::Image>();
  return go->AddComponent<engine::ui::Button>();
}
template <typename T>
T* View(engine::GameObject* parent, const std::string& name) {
  auto* go = Child(parent, name);
  // Switched off before the component is added, so a view starts hidden, the same state ClearUI
  // puts it back into between steps.
  go->SetActive(false);
  return go->AddComponent<T>();
}
}  // namespace

// Null without a controller, a guide object or this component on it. Callbacks look the overlay up
// through here when they fire instead of keeping a pointer, so a late press finds nothing and does
// nothing.
GuideOverlay* GuideOverlay::Get() {
  auto* gc = GameController::manager;
  return gc && gc->guideUI ? gc->guideUI->GetComponent<GuideOverlay>() : nullptr;
}

std::shared_ptr<engine::GameObject> GuideOverlay::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("GuideUI", parent);
  // Inactive while it is put together, because OnEnable uses endBtn and deviceBtn, which are set
  // near the end. The object is also returned inactive; ShowStep or Restart turns it on.
  go->SetActive(false);
  // A canvas of its own over the page or ride under it: the overlay lives on the root object,
  // which no canvas draws.
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  // Kept below the 200 of NewRiderGuideUI's canvas, so the walkthrough is drawn over this layer.
  canvas->sortingOrder = 190;
  auto* ui = go->AddComponent<GuideOverlay>();
  auto* root = go.get();
  ui->canvasGroup = root->AddComponent<engine::ui::CanvasGroup>();
  auto* bg = Child(root, "Background");
  ui->backgroundUI = bg->AddComponent<GuideBackgroundUI>();
  ui->backgroundUI->backgroundImage = bg->AddComponent<engine::ui::Image>();
  ui->backgroundUI->backgroundImage->color = engine::Color::Black();  // dims what is under it
  bg->AddComponent<GuideBackdropPaint>()->image = ui->backgroundUI->backgroundImage;
  bg->AddComponent<EventPermeate>();
  ui->outlineUI = View<GuideOutlineUI>(root, "Outline");
  // The outline: an accent frame around what the step points at.
  ui->outlineUI->frame = DialogKit::MakeImage(ui->outlineUI->gameObject(), "Frame", {0, 0}, {240, 120});
  ui->outlineUI->frame->sprite = "img_frame_rider";
  ui->tipUI1 = GuideTipUI::Build(root, "TipUI1");
  ui->tipUI2 = GuideTipUI::Build(root, "TipUI2");
  ui->tipUI3 = GuideTipUI::Build(root, "TipUI3");
  ui->arrowUI = View<GuideArrowUI>(root, "Arrow");
  DialogKit::MakeImage(ui->arrowUI->gameObject(), "Image", {0, 0}, {64, 64})->sprite = "Guide/Arrow";
  // The continue button under the bubbles, the skip button in the top right corner.
  ui->continueBtnUI = View<GuideContinueBtnUI>(root, "ContinueBtn");
  ui->continueBtnUI->continueBtn =
      DialogKit::MakeButton(ui->continueBtnUI->gameObject(), "Button", {0, -300}, {300, 70}, Tr("CONTINUE")).first;
  if (auto* face = ui->continueBtnUI->continueBtn->gameObject()->GetComponent<engine::ui::Image>()) face->color = Util::AccentColor();
  ui->skipBtnUI = View<GuideSkipBtnUI>(root, "SkipBtn");
  auto [skip, skipLabel] = DialogKit::MakeButton(ui->skipBtnUI->gameObject(), "Button", {820, 460}, {200, 60}, "");
  ui->skipBtnUI->skipBtn = skip;
  ui->skipBtnUI->label = skipLabel;
  ui->imageUIParent = Child(root, "ImageParent");
  ui->tipConfirmUI = GuideConfirmUI::Build(root, "TipConfirm");
  ui->confirmParent = Child(root, "ConfirmParent");
  ui->confirmParent->SetActive(false);
  ui->confirmType1UI = GuideConfirmUI::Build(root, "Confirm1");
  ui->confirmType2UI = GuideConfirmUI::Build(root, "Confirm2");
  ui->btnsBg = Child(root, "BtnsBg");
  ui->endBtn = MakeButton(ui->btnsBg, "EndBtn");
  ui->deviceBtn = MakeButton(ui->btnsBg, "DeviceBtn");
  ui->btnsBg->SetActive(false);
  return go;
}

// Runs at every activation, and the overlay is hidden and shown again many times. The wired_ flag
// keeps the listeners from piling up, so one press calls a hook once.
void GuideOverlay::OnEnable() {
  if (wired_) return;
  wired_ = true;
  endBtn->onClick.AddListener([] {
    if (hooks.startToQuitGame) hooks.startToQuitGame();
  });
  deviceBtn->onClick.AddListener([] {
    if (hooks.openDevicePage) hooks.openDevicePage();
  });
}

void GuideOverlay::ShowStep(int step) {
  engine::Log::Info("ShowStep : ", step);
  // Done before any command can return, so no path leaves the last step's page buttons driving the
  // guide.
  ClearAddress();
  ++bindGeneration_;  // a binding scheduled for an earlier step is dropped
  auto* gm = GuideManager::Get();
  if (gm) gm->curStep = step;
  // Clears the views but leaves the active state alone, so an overlay on screen keeps its backdrop
  // and Update goes on polling with curStep at -2. The fifth tip of the cadence free ride names -2
  // as its next step, for example.
  if (step == -2) {
    ClearUI();
    return;
  }
  if (step == -3) {
    ClearUI();
    if (gm) gm->EndTask();
    Hide();
    return;
  }
  if (step == -1) {
    if (gm) {
      // Read before EndTask and copied into both callbacks, so they don't depend on what the
      // manager holds when they run.
      MatchType mode = gm->links.matchType ? gm->links.matchType() : MatchType::None;
      gm->ReportTask([mode] {
        if (!hooks.rideDriverExists || !hooks.rideDriverExists() || !hooks.forceQuitGame) return;
        hooks.forceQuitGame([mode] {
          if ((mode == MatchType::MusicFreeRide || mode == MatchType::MusicWorkout) &&
              hooks.closeMusic)
            hooks.closeMusic();
        });
      });
    }
    ClearUI();
    if (gm) gm->EndTask();
    Hide();
    return;
  }
  // An earlier end may have hidden the object, so it is turned on before anything is drawn.
  gameObject()->SetActive(true);
  ClearUI();
  const GuideInfo* info = gm ? gm->GetGuideInfo(step) : nullptr;
  // A step the manager doesn't know leaves the cleared overlay up, with nothing drawn or bound.
  if (!info) return;
  for (const auto& e : info->detailInfos) Draw(*e, *info, step);
  int generation = bindGeneration_;
  // Values go in as parameters, not captures: a coroutine copies its parameters into its own
  // frame, while the lambda object and its captures are gone after this statement.
  StartCoroutine([](GuideOverlay* self, int step, int generation) -> engine::Task<void> {
    if (step == 16) {
      while (!(hooks.challengeListLoaded && hooks.challengeListLoaded()))
        co_await engine::NextFrame();
    } else {
      co_await engine::WaitFrames{5};
      co_await engine::WaitEndOfFrame{};
    }
    // If step 3 started with generation 7 and step 4 is shown during the wait, the counter is 8
    // and step 3 binds nothing.
    if (generation == self->bindGeneration_) self->AddAddress(step);
  }(this, step, generation));
}

// The type string alone vouches for the static_cast, so a type must keep arriving with its own
// info struct. A type that matches no branch draws nothing.
void GuideOverlay::Draw(const GuideBaseInfo& e, const GuideInfo& info, int step) {
  auto jump = [](int to) {
    if (auto* o = Get()) o->ShowStep(to);
  };
  const std::string& t = e.type;
  if (t == GuideType::confirm1 || t == GuideType::confirm2 || t == GuideType::confirm3) {
    auto& c = static_cast<const GuideConfirmInfo&>(e);
    if (t == GuideType::confirm3) {
      tipConfirmUI->Show(c, step, jump);
    } else {
      confirmParent->SetActive(true);
      (t == GuideType::confirm1 ? confirmType1UI : confirmType2UI)->Show(c, step, jump);
    }
  } else if (t == GuideType::tip1) {
    tipUI1->Show(static_cast<const GuideTipInfo&>(e));
  } else if (t == GuideType::tip2 || t == GuideType::tip3) {
    (t == GuideType::tip2 ? tipUI2 : tipUI3)->Show(static_cast<const GuideAutoHideTipInfo&>(e));
  } else if (t == GuideType::outline) {
    auto& o = static_cast<const GuideOutlineInfo&>(e);
    backgroundUI->SetRectState(o, info.canHandle);
    outlineUI->Show(o);
  } else if (t == GuideType::withoutOutline) {
    backgroundUI->gameObject()->SetActive(false);
  } else if (t == GuideType::tipImage) {
    // The image view is made on first use, and a second image detail in the same step reuses it.
    // If the template can't be made, the detail is skipped.
    if (!imageUI) {
      auto img = Resources::Instantiate("Guide/TipImgBg", imageUIParent);
      imageUI = img ? img->GetComponent<GuideImageUI>() : nullptr;
    }
    if (imageUI) imageUI->Show(static_cast<const GuideImageInfo&>(e), step, info.canChoose, jump);
  } else if (t == GuideType::continueBtn) {
    continueBtnUI->Show(static_cast<const GuideContinueBtnInfo&>(e), jump);
  } else if (t == GuideType::skipBtn) {
    skipBtnUI->Show(static_cast<const GuideSkipBtnInfo&>(e), step, jump);
  } else if (t == GuideType::arrow) {
    backgroundUI->gameObject()->SetActive(false);
    arrowUI->Show(static_cast<const GuideArrowInfo&>(e));
  }
}

// Returns to the state each step is drawn from: backdrop on and reset, element views off. It
// leaves btnsBg alone because Update sets that every frame.
void GuideOverlay::ClearUI() {
  confirmParent->SetActive(false);
  confirmType1UI->gameObject()->SetActive(false);
  confirmType2UI->gameObject()->SetActive(false);
  tipConfirmUI->gameObject()->SetActive(false);
  if (imageUI) {
    engine::GameObject::Destroy(imageUI->gameObject());
    // Without this the next image detail would call Show on the destroyed view.
    imageUI = nullptr;
  }
  for (GuideTipUI* tip : {tipUI1, tipUI2, tipUI3}) tip->gameObject()->SetActive(false);
  outlineUI->gameObject()->SetActive(false);
  continueBtnUI->gameObject()->SetActive(false);
  skipBtnUI->gameObject()->SetActive(false);
  arrowUI->gameObject()->SetActive(false);
  backgroundUI->gameObject()->SetActive(true);
  backgroundUI->ResetState();
}

// Shows a cleared overlay without choosing a step: curStep and the bound buttons stay as they are.
void GuideOverlay::Restart() {
  gameObject()->SetActive(true);
  ClearUI();
}

void GuideOverlay::Hide() {
  engine::Log::Info("Hide.........");
  ++bindGeneration_;
  // Also drops functions still waiting in DelayExecute.
  StopAllCoroutines();
  gameObject()->SetActive(false);
}

void GuideOverlay::AddAddress(int step) {
  auto* gm = GuideManager::Get();
  const GuideInfo* info = gm ? gm->GetGuideInfo(step) : nullptr;
  if (!info) return;
  for (const auto& a : info->addressInfos) {
    engine::Log::Info("address.name : ", a.name);
    engine::GameObject* go = engine::GameObject::FindObject(a.name);
    auto* btn = go ? go->GetComponent<engine::ui::Button>() : nullptr;
    if (!btn) continue;
    int to = a.toIndex;
    // A check callback for the step can refuse the press, and then neither the extra callback nor
    // the jump happens. With no entry, or an empty one, the press goes through.
    int id = btn->onClick.AddListener([step, to] {
      auto* gm = GuideManager::Get();
      if (!gm) return;
      if (auto it = gm->checkNextCallbackDict.find(step);
          it != gm->checkNextCallbackDict.end() && it->second && !it->second())
        return;
      if (auto it = gm->additionCallbackDict.find(step);
          it != gm->additionCallbackDict.end() && it->second)
        it->second();
      if (auto* o = Get()) o->ShowStep(to);
    });
    // The three lists grow together, so one index names the same binding in each; ClearAddress
    // depends on that.
    actionList.push_back(id);
    buttonList.push_back(btn);
    buttonObjects_.push_back(go->Handle());
  }
}

void GuideOverlay::ClearAddress() {
  for (size_t i = 0; i < buttonList.size() && i < actionList.size(); ++i) {
    // A button whose object is gone is skipped.
    auto go = i < buttonObjects_.size() ? buttonObjects_[i].lock() : nullptr;
    // Removal by id takes off the guide's listener and leaves the page's own in place. The weak
    // handle is checked first because the raw button pointer dangles once its object is gone.
    if (go && !go->destroyed()) buttonList[i]->onClick.RemoveListener(actionList[i]);
  }
  actionList.clear();
  buttonList.clear();
  buttonObjects_.clear();
}

void GuideOverlay::DelayExecute(std::function<void()> func, std::function<bool()> pre) {
  StartCoroutine([](std::function<void()> func, std::function<bool()> pre) -> engine::Task<void> {
    // An empty condition lets the function run right after these two frames.
    co_await engine::WaitFrames{2};
    while (pre && !pre()) co_await engine::NextFrame();
    if (func) func();
  }(std::move(func), std::move(pre)));
}

void GuideOverlay::Update() {
  // In observer mode the whole update is skipped, so the visibility stays as last set.
  if (hooks.inObserverMode && hooks.inObserverMode()) return;
  auto* gm = GuideManager::Get();
  if (gm) gm->CheckAutoJump(gm->curStep);
  if (!gameObject()->activeSelf()) return;  // an action ended the guide
  bool visible = CanShow();
  // Hidden through the canvas group and not by deactivating, so Update keeps running and can show
  // the layer again.
  canvasGroup->alpha = visible ? 1.f : 0.f;
  canvasGroup->interactable = visible;
  canvasGroup->blocksRaycasts = visible;
  // Without the hook the scene is -1, which matches neither index below, so the buttons stay off.
  int scene = hooks.activeSceneIndex ? hooks.activeSceneIndex() : -1;
  btnsBg->SetActive(gm && gm->isInGuide && gm->condition != "newguy-device" &&
                    (scene == 5 || scene == 7));
  // Kept last because -3 hides the overlay; this guide ends at the first touch, without a report.
  if (gm && gm->condition == "newguy-device" && engine::ui::Input::touchCount() > 0) ShowStep(-3);
}

}  // namespace quorin
