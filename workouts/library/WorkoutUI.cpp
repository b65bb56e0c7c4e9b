/*
 * Builds the page switched off, wires its buttons once and then swaps between two panels, hiding
 * the catalogue when the detail opens. Replies are parsed into TrainingMan, and the class to open
 * is looked up there by id. How the page was entered decides how it is left: the jump flags make
 * the back button close it, and hiding the page clears them.
 */
#include "workouts/library/WorkoutUI.h"
#include "foundation/DialogKit.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "net/http/RequestUrl.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/UIManager.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {

// Set by the first page to wake up and null again once that page is destroyed, so callers can rely
// on it only while the page exists.
WorkoutUI* WorkoutUI::Instance = nullptr;

// The object is inactive while it is put together, because OnEnable uses titleText and the
// catalogue panel as soon as it runs. Activating it before the fields are assigned would reach
// null pointers. The caller receives shared ownership of the page object.
std::shared_ptr<engine::GameObject> WorkoutUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("WorkoutUI", parent);
  go->SetActive(false);  // wakes up once its parts are in place
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  library::Box(go.get(), "Background", 0, 0, 1920, 1080, "#12141B");
  // The panels and widgets exist before the page component wakes up.
  auto* top = library::Rect(go.get(), "Top", 0, 0, 1920, 90);
  auto* back = DialogKit::MakeBackButton(top, "backButton").first;
  auto* title = library::Label(top, "titleText", 230, 24, 1000, 64, 32);
  title->alignment = engine::ui::TextAnchor::MiddleLeft;
  auto* mine = library::Press(top, "myWorkoutButton", 1648, 24, 240, 64, "#2A2F3A");  // level with the back button
  auto* mineText = library::Label(mine->gameObject(), "text", 0, 0, 240, 64, 22);
  mineText->text = Tr("MY WORKOUTS");
  mineText->alignment = engine::ui::TextAnchor::MiddleCenter;
  auto* catalogue = WorkoutCatalogPanel::Build(go.get());
  auto* detail = WorkoutDetailPanel::Build(go.get());
  TSSDataAlert::Ensure();  // the training-stress explanation the training views point to
  auto* page = go->AddComponent<WorkoutUI>();
  page->backButton = back;
  page->titleText = title;
  page->myWorkoutButton = mine;
  page->workoutCatalogPanel = catalogue;
  page->workoutDetailPanel = detail;
  go->SetActive(true);
  return go;
}

// The first page stays and a later one destroys itself. Start and OnEnable test Instance as well,
// so a duplicate still waiting for its end wires no buttons and shows no panel.
void WorkoutUI::Awake() {
  if (Instance && Instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  Instance = this;
}

// The test keeps a duplicate's destruction from clearing the pointer to the live page.
void WorkoutUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// Listeners are added here and not in OnEnable, which runs at each showing and would stack them
// up.
void WorkoutUI::Start() {
  if (Instance != this) return;
  backButton->onClick.AddListener([this] { OnBackButtonClick(); });
  myWorkoutButton->gameObject()->SetActive(library::Machine() == ConnectMode::Bicycle && !isJumpFromActivities);
  myWorkoutButton->onClick.AddListener([this] { RequestMyWorkouts(); });
  workoutCatalogPanel->SetClassItemClickCallback(
      [this](const PreWorkoutPtr& pw) { OnWorkoutCatalogPanelClassItemClick(pw); });
}

void WorkoutUI::OnEnable() {
  if (Instance && Instance != this) return;
  ++shown_;
  titleText->text = Tr("QUICK PLAY");
  // A jump from the home page already has its class open, so the catalogue stays hidden.
  if (!jumpFromHomepage) workoutCatalogPanel->gameObject()->SetActive(true);
}

// The flags hold for one showing, so the next one starts as a plain visit. The counter moves on
// hiding as well as on showing: a request sent at 1 finds 2 after hiding and 3 after reopening,
// and its reply is dropped.
void WorkoutUI::OnDisable() {
  isJumpFromActivities = jumpFromHomepage = jumpFromRecommend = false;
  ++shown_;
  if (workoutCatalogPanel) workoutCatalogPanel->gameObject()->SetActive(false);
}

void WorkoutUI::OnWorkoutCatalogPanelClassItemClick(const PreWorkoutPtr& preWorkout) {
  if (!preWorkout) return;
  titleText->text = preWorkout->classname;
  workoutCatalogPanel->gameObject()->SetActive(false);
  myWorkoutButton->gameObject()->SetActive(false);
  // The detail is filled before it is activated, so the panel does not appear with the previous
  // class.
  workoutDetailPanel->SetContent(preWorkout);
  workoutDetailPanel->gameObject()->SetActive(true);
}

void WorkoutUI::JumpFromHomePage(const PreWorkoutPtr& preWorkout) {
  OnWorkoutCatalogPanelClassItemClick(preWorkout);
  jumpFromHomepage = true;
}

// Runs two requests in a row: the categories for the mode, which should bring the class into
// preWorkoutDict, then the detail of the class found under id. The flag, the title and the panel
// change after the second has succeeded, so a failed jump leaves the detail closed. The fail
// function may be empty, since the wrapper tests it.
void WorkoutUI::jumpFromActivities(int mode, int /*catId*/, int id, Util::NoneParamFunction fail,
                                   Util::NoneParamFunction succ) {
  workoutCatalogPanel->gameObject()->SetActive(false);
  auto weak = gameObject()->weak_from_this();
  auto failed = [fail] {
    if (fail) fail();
  };
  workoutCatalogPanel->GetCat(
      [this, weak, id, failed, succ] {
        TrainingMan* tm = TrainingMan::Instance();
        if (weak.expired() || !tm) return failed();
        auto it = tm->preWorkoutDict.find(id);
        if (it == tm->preWorkoutDict.end()) return failed();
        workoutDetailPanel->GetDetailData(
            [this, weak, succ] {
              if (weak.expired()) return;
              isJumpFromActivities = true;
              myWorkoutButton->gameObject()->SetActive(false);
              workoutDetailPanel->gameObject()->SetActive(true);
              if (workoutDetailPanel->_preWorkout) titleText->text = workoutDetailPanel->_preWorkout->classname;
              if (succ) succ();
            },
            it->second, failed);
      },
      failed, mode);
}

// The home page message goes out on each press, even when the press merely returns to the
// catalogue. The page closes if it was opened directly or if no detail is showing, and the
// catalogue's remembered tab then goes back to 0.
void WorkoutUI::OnBackButtonClick() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
  if (!Direct()) {
    titleText->text = Tr("QUICK PLAY");
    if (workoutDetailPanel->gameObject()->activeSelf()) {
      workoutDetailPanel->gameObject()->SetActive(false);
      // Showing the catalogue asks for the categories again and reselects the remembered tab.
      workoutCatalogPanel->gameObject()->SetActive(true);
      // Opening the class had hidden this button, so it is restored here, again for bicycles
      // alone.
      myWorkoutButton->gameObject()->SetActive(library::Machine() == ConnectMode::Bicycle);
      return;
    }
  }
  workoutCatalogPanel->index = 0;
  if (UIManager::instance) UIManager::instance->DestoryPage(UIPageType::Workout);
}

void WorkoutUI::RequestMyWorkouts() {
  library::Busy(true);
  const int shown = shown_;
  bool sent = library::Get(
      std::string(RequestUrl::myWorkoutUrl), gameObject()->weak_from_this(),
      [this, shown](const nlohmann::json& data) {
        // The busy sign goes before the check for an outdated reply; otherwise a dropped reply
        // would leave it on screen.
        library::Busy(false);
        if (shown != shown_) return;  // the page was hidden before the reply
        TrainingMan* tm = TrainingMan::Instance();
        if (!tm || tm->ParseNormalWorkoutList(data) != 0) return;
        // The rider's own workouts are filed under class id 0.
        auto it = tm->preWorkoutDict.find(0);
        if (it != tm->preWorkoutDict.end()) OnWorkoutCatalogPanelClassItemClick(it->second);
      },
      [](int64_t) { library::Busy(false); });
  // Clears the busy sign itself when the request could not be sent, without waiting for a reply.
  if (!sent) library::Busy(false);
}

}  // namespace quorin
