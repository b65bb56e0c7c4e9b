/*
 * Builds the page of recommended classes and fills it from the training model. Build only creates
 * the widgets; Start wires the close button and calls SetContent, which drops the old rows and
 * makes one per recommended class. A tapped row hands its loaded class to the workout page, and
 * the ids shown are reported to telemetry.
 */
#include "workouts/library/RecommendUI.h"

#include <nlohmann/json.hpp>

#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/UIManager.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutUI.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {

RecommendUI* RecommendUI::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "RecommendUI", 0, 0, 1920, 1080);
  engine::ui::RectTransform::Of(go)->SetStretch();
  auto* r = go->AddComponent<RecommendUI>();
  r->tip = library::Label(go, "tip", 160, 60, 1600, 60, 26);
  r->closeBtn = library::Press(go, "closeBtn", 1800, 40, 64, 64, "#2A2F3A");
  r->workoutClassItemParent = library::Rect(go, "List", 160, 160, 1600, 880);
  return r;
}

std::string RecommendUI::TipKey(int msgType) const {
  // The range check comes before the cast, since a negative type would turn into a huge index.
  return msgType >= 0 && msgType <= 2 ? tips[static_cast<size_t>(msgType)] : tips[0];
}

void RecommendUI::Start() {
  closeBtn->onClick.AddListener([] {
    auto* ui = UIManager::instance;
    if (!ui) return;
    ui->DestoryPage(UIPageType::GameGuideResult, [] {
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
    });
    ui->ShowPage(UIPageType::HomePage);
  });
  SetContent();
}

void RecommendUI::SetContent() {
  // The old rows are destroyed before the model is checked, so without a model the list ends up
  // empty.
  for (auto* row : rows) engine::GameObject::DestroyImmediate(row->gameObject());
  rows.clear();
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm) return;
  tip->text = Tr(TipKey(tm->recommendCats.msgType));
  nlohmann::json ids = nlohmann::json::array();
  float y = 0;
  for (const auto& pw : tm->recommendCats.workouts) {
    auto* row = WorkoutClassItem::Create(workoutClassItemParent);
    // Rows are stacked downwards by hand, each one its height plus 10 units below the last.
    engine::ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -y});
    y += WorkoutClassItem::kHeight + 10;
    row->SetContent(pw, 0, [](const PreWorkoutPtr& loaded) {
      // The library page is requested first, then its instance is looked up; if there is none, the
      // class is not opened.
      if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Workout);
      if (auto* page = WorkoutUI::Instance) {
        page->JumpFromRecommend();
        page->OnWorkoutCatalogPanelClassItemClick(loaded);
      }
    });
    rows.push_back(row);
    ids.push_back(pw->classid);
  }
  Telemetry::SendEventToDataCollection("RecommendUI", "RecommendClass", nlohmann::json{{"content", ids}}.dump());
}

}  // namespace quorin
