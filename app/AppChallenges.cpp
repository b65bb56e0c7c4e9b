#include "app/AppChallenges.h"

#include "rewards/activity/ActivityMan.h"

#include "app/AppMusic.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/Task.h"
#include "events/challenges/ChallengeTaskListPanel.h"
#include "events/challenges/ChallengeUI.h"
#include "events/challenges/SpinningBikeMatch.h"
#include "explore/ExploreLaunch.h"
#include "explore/FreeRideMan.h"
#include "home/HomepageUI.h"
#include "home/guide/GuideManager.h"
#include "home/guide/GuideOverlay.h"
#include "home/previews/HelpCentre.h"
#include "records/QuorinSTManager.h"
#include "rewards/avatars/AvatarUI.h"
#include "rewards/tasks/TaskFinish.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"

namespace quorin::app {

namespace {

bool& CompetitionFlag() {
  static bool flag = false;
  return flag;
}

// The free ride of a challenge task: during a guide task the guide's demo route (its demo
// activities loaded again), else the chosen route when there is one, else the home page's own
// free ride.
void EnterTaskFreeRide() {
  FreeRideMan* frm = FreeRideMan::Instance();
  if (GuideManager* gm = GuideManager::Get(); gm && gm->isInGuide && frm) {
    gm->Init();
    if (FreeRideItemPtr demo = frm->GetInfoByLid(gm->freeRideLid); demo && !gm->freeRideLid.empty())
      frm->selectedInfo = demo;
    else
      engine::Log::Warning("[Challenge] the guide's demo route is not loaded");
  }
  if (frm && frm->selectedInfo && !frm->selectedInfo->lines.empty()) {
    EnterFreeRide([](bool entered) {
      if (!entered) engine::Log::Warning("[Challenge] the task's free ride was refused");
    });
    return;
  }
  auto it = HomepageUI::hooks.entries.find(UIPageType::QuickPlayUI);
  if (it != HomepageUI::hooks.entries.end() && it->second) it->second();
  else engine::Log::Warning("[Challenge] no free ride to enter");
}

// Opens challenge `cid` on its page and, when `tid` is not 0, shows that task once the pages
// are built.
void JumpChallenge(int cid, int tid) {
  if (!UIManager::instance) return;
  engine::GameObject* before = UIManager::instance->GetPage(UIPageType::Challenge);
  const bool wasShown = before && before->activeInHierarchy();
  UIManager::instance->ShowPage(UIPageType::Challenge);
  ChallengeUI* page = ChallengeUI::instance;
  if (!page) return;
  page->SelectedCid = cid;
  // A page already on screen lists its challenges again, so that the named one opens.
  if (wasShown) {
    engine::GameObject* list = page->challengeListPanel->gameObject();
    list->SetActive(false);
    list->SetActive(true);
  }
  if (tid == 0) return;
  engine::StartDetached([](int cid, int tid) -> engine::Task<void> {
    const double until = engine::Time::unscaledTime() + 10;
    auto loaded = [cid] {
      ChallengeUI* p = ChallengeUI::instance;
      return p && p->challengeTaskListPanel->loadFinish && p->challengeTaskListPanel->CurrentChallengeTaskBean &&
             p->challengeTaskListPanel->CurrentChallengeTaskBean->cid == cid;
    };
    co_await engine::WaitUntil([&] { return loaded() || engine::Time::unscaledTime() > until; });
    if (!loaded()) co_return;
    auto* panel = ChallengeUI::instance->challengeTaskListPanel;
    const auto& tasks = panel->CurrentChallengeTaskBean->tasks;
    for (size_t i = 0; i < tasks.size(); ++i)
      if (tasks[i].tid == tid) {
        panel->challengeTaskListPanelAnim->JumpPage(static_cast<int>(i), 0);
        break;
      }
  }(cid, tid));
}

// Another page reported a challenge task done: an open challenge page shows the server's new
// state (the task pages only when a challenge was opened on it).
void RefreshChallengePage() {
  ChallengeUI* page = ChallengeUI::instance;
  if (!page) return;
  if (page->challengeListPanel) page->challengeListPanel->OnRefreshList();
  if (page->challengeTaskListPanel && ChallengeManager::Instance().CurrentChallengeBean)
    page->challengeTaskListPanel->OnRefreshData();
}

bool GuideHolds(const char* condition) {
  GuideManager* gm = GuideManager::Get();
  return gm && gm->isInGuide && gm->condition == condition;
}

void RegisterPages() {
  Resources::RegisterTemplate("Pages/ChallengeUI", [](engine::GameObject* parent) -> std::shared_ptr<engine::GameObject> {
    auto* page = ChallengeUI::Build(parent);
    return page ? page->gameObject()->shared_from_this() : nullptr;
  });
  Resources::RegisterTemplate("Pages/SpinningBikeMatch",
                              [](engine::GameObject* parent) -> std::shared_ptr<engine::GameObject> {
                                auto* page = SpinningBikeMatch::Build(parent);
                                return page ? page->gameObject()->shared_from_this() : nullptr;
                              });
  Resources::AddPageNames({{"Challenge", "ChallengeUI"}, {"SpinningBikeMatch", "SpinningBikeMatch"}});
}

}  // namespace

bool CompetitionRideMarked() { return CompetitionFlag(); }

void InstallAppChallenges() {
  RegisterPages();
  auto& h = ChallengeManager::hooks;
  h.enterFreeRide = [] { EnterTaskFreeRide(); };
  h.prepareMusicDownload = [] { EnsureMusicDownloadPage(); };
  // A competition class entered: the ride is marked until the rider is home again.
  // The campaign store keeps the competition of the ride (its id goes into the summary).
  h.competitionRideEntered = [] {
    CompetitionFlag() = true;
    if (auto* am = ActivityMan::Instance()) {
      am->jumpToCompetitionId = SpinningBikeMatch::jumpToCompetitionId;
      am->isActivityCompetitionRide = true;
    }
  };
  TaskFinish::hooks.jumpChallenge = [](int cid, int pid) { JumpChallenge(cid, pid); };
  // The guide's avatar and feedback tasks: reported done by their pages, then an open
  // challenge page refreshes.
  AvatarUI::hooks.challengeTaskReported = [] { RefreshChallengePage(); };
  HelpUI::inFeedbackGuide = [] { return GuideHolds(ChallengeCondition::newguyFeedback); };
  HelpUI::finishFeedbackGuide = [] {
    GuideManager* gm = GuideManager::Get();
    if (!gm) return;
    gm->ReportTask([] { RefreshChallengePage(); });
    gm->EndTask();
  };
  HelpUI::endFeedbackGuide = [] {
    if (GuideManager* gm = GuideManager::Get()) gm->EndTask();
  };
  GuideOverlay::hooks.challengeListLoaded = [] {
    ChallengeUI* page = ChallengeUI::instance;
    return page && page->challengeTaskListPanel && page->challengeTaskListPanel->loadFinish;
  };

  // Home again, the competition ride is over (the listener of each start replaces the last).
  static int homeListener = -1;
  if (homeListener >= 0) engine::SceneManager::RemoveSceneLoadedListener(homeListener);
  homeListener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& s) {
    if (s.buildIndex() == SceneFlow::kHomeScene) CompetitionFlag() = false;
  });

  static bool installed = false;
  if (installed) return;
  installed = true;
  // The competition mark goes into the ride's manifest.
  auto prior = QuorinSTManager::hooks.manifestState;
  QuorinSTManager::hooks.manifestState = [prior] {
    RideManifest m = prior ? prior() : DefaultManifestState();
    m.isActivityCompetitionRide = m.isActivityCompetitionRide || CompetitionFlag();
    return m;
  };
}

}  // namespace quorin::app
