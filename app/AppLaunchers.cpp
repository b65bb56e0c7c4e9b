#include "app/AppLaunchers.h"

#include <string>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "foundation/UtilDelay.h"
#include "home/RecentDevelopmentsUI.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "rewards/tasks/TaskFinish.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "services/SystemCopyBuffer.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/library/WorkoutUI.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/musicrace/MusicMatchLinks.h"

namespace quorin::app {
namespace {

void ShowPage(UIPageType page) {
  if (UIManager::instance) UIManager::instance->ShowPage(page);
}

void Publish(auto message) {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(message);
}

// Part `pid` of the class the workout page shows: pressed, its week opened and scrolled to.
void OpenWorkoutPart(int pid) {
  auto* page = WorkoutUI::Instance;
  WorkoutDetailPanel* panel = page ? page->workoutDetailPanel : nullptr;
  WorkoutClassDetailItem* item = panel ? panel->GetDetaiItem(pid) : nullptr;
  if (!item) {
    api::ApiCall::Toast(Tr("该课程内不包含此内容"));
    return;
  }
  if (item->button) item->button->onClick.Invoke();
  panel->ResetAllRootItems();
  if (auto* root = panel->GetDetaiRootItem(pid)) {
    root->SetChildStatusOn(true);
    root->SetSelect(true);
  }
  Util::DelayExecuteWithFrame(2, [pid] {
    auto* p = WorkoutUI::Instance;
    WorkoutDetailPanel* d = p ? p->workoutDetailPanel : nullptr;
    if (auto* again = d ? d->GetDetaiItem(pid) : nullptr) d->SetScrollRate(*again);
  });
}

// The workout page (already shown) opens class `cid`, then part `pid` 200 ms later.
void ShowWorkout(int cid, int pid) {
  auto* page = WorkoutUI::Instance;
  if (!page) {
    engine::Log::Warning("[Task] no workout page for class ", cid);
    return;
  }
  page->jumpFromActivities(
      -1, 0, cid, [] { api::ApiCall::Toast(Tr("该课程不存在")); },
      [pid] {
        if (pid != 0) Util::DelayExecuteWithSecond(0.2f, [pid] { OpenWorkoutPart(pid); });
      });
}

// The workout page (already shown) turns to its first music category on a bicycle.
void JumpMusicWorkout() {
  Util::DelayExecuteWithFrame(1, [] {
    auto* page = WorkoutUI::Instance;
    WorkoutCatalogPanel* cat = page ? page->workoutCatalogPanel : nullptr;
    if (!cat) return;
    cat->GetCat(
        [] {
          auto* p = WorkoutUI::Instance;
          WorkoutCatalogPanel* c = p ? p->workoutCatalogPanel : nullptr;
          if (!c) return;
          c->SetWorkoutCatalogView();
          c->FreshCatItems(true);
          c->SetToggleStatus();
          Util::DelayExecuteWithFrame(1, [] {
            auto* p2 = WorkoutUI::Instance;
            WorkoutCatalogPanel* c2 = p2 ? p2->workoutCatalogPanel : nullptr;
            TrainingMan* tm = TrainingMan::Instance();
            if (!c2 || !tm) return;
            for (size_t i = 0; i < tm->cats.size() && i < c2->_workoutCatalogItems.size(); ++i) {
              if (!tm->cats[i] || !tm->cats[i]->isMusic) continue;
              // The tab bar scrolls to the category, and a frame later the tab is chosen.
              if (c2->barAnim && c2->barAnim->ScrollRect)
                c2->barAnim->ScrollRect->SetHorizontalNormalizedPosition(static_cast<float>(i) /
                                                                          static_cast<float>(tm->cats.size()));
              Util::DelayExecuteWithFrame(1, [i] {
                auto* p3 = WorkoutUI::Instance;
                WorkoutCatalogPanel* c3 = p3 ? p3->workoutCatalogPanel : nullptr;
                if (!c3 || i >= c3->_workoutCatalogItems.size()) return;
                if (auto* toggle = c3->_workoutCatalogItems[i]->toggle) {
                  toggle->onValueChanged.Invoke(true);
                  toggle->SetIsOn(true);
                }
              });
              return;
            }
          });
        },
        [] { engine::Log::Warning("[Task] the workout catalogue could not be loaded"); }, -1);
  });
}

// The event page on its race or group-training list.
void ShowEventList(const std::string& kind) {
  if (auto* em = EventManager::Instance()) em->isQuickJoin = true;
  ShowPage(UIPageType::MatchDetailUI);
  Util::DelayExecuteWithFrame(1, [kind] {
    auto* page = MatchDetailUI::Instance;
    if (!page) {
      engine::Log::Warning("[Task] no event page for the ", kind, " list");
      return;
    }
    page->SetInfoType(kind);
    page->FetchData(kind);
  });
}

// The series page, on series `cid` (its leg `pid` when given) a frame later.
void ShowSeries(int cid, int pid) {
  ShowPage(UIPageType::SeriesUI);
  if (cid == 0) return;
  Util::DelayExecuteWithFrame(1, [cid, pid] {
    if (pid != 0) {
      Publish(JumpToSeriesDetailInfoUI(cid, pid));
    } else {
      JumpToSeriesDetailListUI m;
      m.seriesId = cid;
      Publish(m);
    }
  });
}

}  // namespace

void InstallAppLaunchers() {
  // Home notices: the first course (a class by id) and an event chosen by id.
  RecentDevelopmentsItem::hooks.enterTargetClass = [](int64_t id, bool firstClass) {
    if (auto* launcher = JoinEventManager::Instance()) launcher->EnterTargetClass(static_cast<int>(id), firstClass);
  };
  RecentDevelopmentsItem::hooks.selectEvent = [](int64_t id) {
    auto* em = EventManager::Instance();
    if (!em) return;
    // An event the store does not hold leaves nothing selected: the page reads it by its id,
    // never an earlier event in its place.
    if (const EventInfo* held = em->GetEventInfoById(static_cast<int>(id))) em->selectedInfo = *held;
    else em->selectedInfo.reset();
  };
  RecentDevelopmentsItem::hooks.adoptEvent = [](int64_t id) {
    if (auto* em = EventManager::Instance()) em->AdoptRaceData(static_cast<int>(id));
  };

  // The task centre's jumps.
  auto& h = TaskFinish::hooks;
  h.showWorkout = ShowWorkout;
  h.jumpMusicWorkout = JumpMusicWorkout;
  h.eventList = ShowEventList;
  h.showSeries = ShowSeries;
  h.musicMatch = [] { MusicMatchLinks::SetClickMusicMatch(); };
  h.dateRidingHall = [] {
    auto* net = NetworkController::manager;
    if (!net) return;
    net->DateRidingClickBtn([] { ShowPage(UIPageType::RoomHallUI); });
  };
  h.freeRow = [] {
    if (auto* launcher = JoinEventManager::Instance()) launcher->JoinFreeRow();
  };
}

}  // namespace quorin::app
