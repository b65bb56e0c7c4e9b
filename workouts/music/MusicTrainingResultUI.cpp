/*
 * Fills the music part of the finish and history pages with rows made under itemParent. Show
 * destroys the former rows, then picks its source by mode: the current ScoreManager gives one row
 * for a class just ridden, the free ride manager's infoList one row per entry. The finished rows
 * go to the pager as game objects, while the rank comes later through a callback. The history page
 * makes the same kind of row from a single record.
 */
#include "workouts/music/MusicTrainingResultUI.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ride/hud/panels/PanelKit.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

engine::GameObject* Node(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go.get();
}

// Empties the list as well, since its plain pointers would otherwise outlive the destroyed rows.
void RemoveRows(std::vector<MusicTrainingResultItem*>& rows) {
  for (auto* r : rows) engine::GameObject::Destroy(r->gameObject());
  rows.clear();
}

}  // namespace

MusicTrainingResultUI* MusicTrainingResultUI::Create(engine::GameObject* parent) {
  engine::GameObject* go = Node(parent, "MusicTrainingResultUI");
  auto* ui = go->AddComponent<MusicTrainingResultUI>();
  // The section fills the finish page's card: its own ground, the class's name as the title and
  // the rows under it.
  engine::ui::RectTransform::Of(go)->SetStretch();
  auto* ground = go->AddComponent<engine::ui::Image>();
  ground->color = {30 / 255.f, 33 / 255.f, 38 / 255.f, 1};
  ground->raycastTarget = false;
  ui->musicName = panels::MakeText(go, "musicName", {32, 24}, {748, 44}, 28, engine::ui::TextAnchor::MiddleLeft);
  ui->musicName->fontStyle = engine::ui::FontStyle::Bold;
  // The title ends at 24 + 44 = 68 and the rows start at 80, which keeps a gap of 12; 80 + 520
  // ends them at 600.
  ui->itemParent = panels::MakeNode(go, "itemParent", {0, 0}, {0, 80}, {812, 520});
  return ui;
}

void MusicTrainingResultUI::Clear() { RemoveRows(musicTrainingResultItems); }

void MusicTrainingResultUI::Show(MatchType mode) {
  Clear();
  TrainingMan* tm = TrainingMan::Instance();
  const MusicWorkoutPtr cls = tm ? tm->selectedMusicWorkout : nullptr;
  musicName->SetText(cls ? cls->name : "");
  if (mode == MatchType::MusicWorkout || mode == MatchType::MusicTeam) {
    ScoreManager* score = ScoreManager::Current();
    if (score) {
      auto* row = MusicTrainingResultItem::Create(itemParent);
      row->SetMusicWorkoutContent(*score, ridingSeconds ? ridingSeconds() : 0,
                                  calories ? calories() : 0, camp && camp(),
                                  mode != MatchType::MusicTeam);
      const int total = score->GetTotalScore();
      // Set before RequestRank, so the reply finds it in place. The total is captured by value:
      // the reply reports the score as it stood when the row was made.
      row->onRank = [this, total](int rank) {
        if (setResultInfo) setResultInfo(rank, total);
      };
      if (cls && mode != MatchType::MusicTeam) row->RequestRank(cls->id);
      musicTrainingResultItems.push_back(row);
    }
  } else if (MusicFreeRideManager* m = MusicFreeRideManager::Instance()) {
    for (const MusicFreeRideInfo& info : m->infoList) {
      auto* row = MusicTrainingResultItem::Create(itemParent);
      row->SetMusicFreeRideContent(info);
      musicTrainingResultItems.push_back(row);
    }
  }
  // Also called with an empty list, so the pager is told when the rows it held are gone.
  if (setPagerRows) {
    std::vector<engine::GameObject*> rows;
    for (auto* r : musicTrainingResultItems) rows.push_back(r->gameObject());
    setPagerRows(rows);
  }
}

MusicTrainingResultUIForRec* MusicTrainingResultUIForRec::Create(engine::GameObject* parent) {
  engine::GameObject* go = Node(parent, "MusicTrainingResultUIForRec");
  auto* ui = go->AddComponent<MusicTrainingResultUIForRec>();
  ui->dataName = Node(go, "dataName")->AddComponent<engine::ui::Text>();
  ui->itemParent = Node(go, "itemParent");
  return ui;
}

void MusicTrainingResultUIForRec::ShowData(const MusicTrainingRecord& record) {
  // Cleared before the type check, so a record of another type leaves no row of the previous one
  // behind.
  RemoveRows(musicTrainingResultItems);
  const int t = record.type;
  if (t != 19 && t != 119 && t != 40 && t != 140) return;
  auto* row = MusicTrainingResultItem::Create(itemParent);
  row->SetData(record);
  musicTrainingResultItems.push_back(row);
  dataName->SetText(record.name);
}

}  // namespace quorin
