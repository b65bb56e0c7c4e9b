/*
 * Connects the workout library to other pages through static hooks and copies the questionnaire's
 * recommended classes into the library's model. Each handler looks its page up when it is called,
 * so a page made after installation is still found. The guide result handler adopts the
 * recommendations before it shows the page.
 */
#include "app/AppLibrary.h"

#include "account/pages/BodyDataUI.h"
#include "engine/Log.h"
#include "home/GameTestUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "net/api/ContentApi.h"
#include "shell/UIManager.h"
#include "home/guide/HomeGuideUI.h"
#include "workouts/library/LibraryPages.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/library/WorkoutUI.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::app {

void AdoptRecommendations() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm) return;
  const auto& got = ContentApi::contentData.recommendCats;
  RecommendWorkoutCat r;
  r.msgType = static_cast<int>(got.msgType);
  for (const auto& c : got.workouts) {
    auto p = std::make_shared<PreWorkout>();
    p->classname = c.classname;
    p->difficulty = static_cast<int>(c.difficulty);
    p->classid = static_cast<int>(c.classid);
    p->type = c.type;
    p->isMusic = true;
    p->tag = "FREE";
    // A class already in the dictionary keeps its entry and the list shares it: if class 12 is
    // held, the new object is dropped and the held name and difficulty stay.
    auto [it, added] = tm->preWorkoutDict.try_emplace(p->classid, p);
    r.workouts.push_back(added ? p : it->second);
  }
  // Replaces the earlier list whole, so a repeated call does not append; classes added to the
  // dictionary remain.
  tm->recommendCats = std::move(r);
}

void InstallLibrary() {
  RegisterLibraryPages();
  // A notice's class: the library opens directly on it.
  RecentDevelopmentsItem::hooks.jumpWorkout = [](int64_t mode, int64_t cid, int64_t id, std::function<void()> fail) {
    auto* page = WorkoutUI::Instance;
    if (!page) {
      engine::Log::Warning("[Library] no library page for the notice's class");
      // With no page to take the callback, the failure is reported from here.
      if (fail) fail();
      return;
    }
    page->jumpFromActivities(static_cast<int>(mode), static_cast<int>(cid), static_cast<int>(id), std::move(fail), {});
  };
  // The body-data page's spinning ability: its page 0 is the input, 1 the test warning.
  BodyDataUI::hooks.showSportsAbility = [](int page, std::function<void(const std::string&)> confirm,
                                           const std::string& current) {
    auto* dialog = SportsAbilityUI::Ensure();
    if (!dialog) return;
    if (page != 0) {
      dialog->Show(SportsAbilityUI::SportsTestWarn, {});
      return;
    }
    // The ability is read at confirmation, so the caller gets the dialog's value at that moment.
    dialog->Show(SportsAbilityUI::SportsInputTip, [dialog, confirm] {
      if (confirm) confirm(dialog->GetAbility());
    });
    dialog->SetAbility(current);
  };
  // The questionnaire's answer: the result page turns to its recommendations.
  GameTestUI::showGuideResult = [](int index) {
    AdoptRecommendations();
    auto* ui = UIManager::instance;
    auto* page = ui ? ui->GetPage(UIPageType::GameGuideResult) : nullptr;
    if (auto* result = page ? page->GetComponent<GameGuideResultUI>() : nullptr) result->Show(index);
  };
}

}  // namespace quorin::app
