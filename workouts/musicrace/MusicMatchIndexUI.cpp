/*
 * Builds the race index page and runs the join sequence behind its two tiles. A tile click goes
 * through the optional device check, stores the race type in MusicMatchManager and calls
 * JoinMusicMatch, whose later callback reads that type back, so it has to be stored first. Showing
 * the page resets the manager's matchmaking state and reports a race that was left because it did
 * not start. The opening window is kept in the manager as seconds of the local day; the page text,
 * the closed-race dialog and the entry check read it from there.
 */
#include "workouts/musicrace/MusicMatchIndexUI.h"

#include <ctime>
#include <tuple>
#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/WarningAlert.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicDownloadManager.h"
#include "workouts/musicrace/MusicMatchManager.h"

namespace quorin {
namespace {

// False also when there is no bridge yet, so callers treat an unknown machine as not being a
// spinning bike.
bool OnSpinningBike() { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::SpinningBike; }

// Seconds since local midnight, the unit of the manager's opening window: 19:30:05 gives 68400 +
// 1800 + 5 = 70205. The hook, when set, replaces the clock entirely.
int64_t LocalSecondsOfDay() {
  if (MusicMatchIndexUI::hooks.localSecondsOfDay) return MusicMatchIndexUI::hooks.localSecondsOfDay();
  // LocalTime() is divided down from milliseconds, since time_t is in seconds here.
  std::time_t t = static_cast<std::time_t>(NetworkController::LocalTime() / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string Clock(int64_t seconds) {
  // The double modulo folds any value into 0..86399, negative ones included: -3600 becomes 82800
  // and prints as 23:00, while 86400 wraps to 0:00.
  const int64_t day = ((seconds % 86400) + 86400) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>(day / 3600), static_cast<int>(day % 3600 / 60));
  return buf;
}

// The download manager's own link takes precedence; the loading page is switched off directly only
// when that link is not set.
void HideDownloadPage() {
  MusicDownloadManager* mdm = MusicDownloadManager::Instance();
  if (mdm && mdm->setPageStatus)
    mdm->setPageStatus(false);
  else if (auto* gc = GameController::manager; gc && gc->musicLoadingUI)
    gc->musicLoadingUI->SetActive(false);
}

}  // namespace

MusicMatchIndexUI* MusicMatchIndexUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MusicMatchIndexUI", parent);
  go->AddComponent<engine::ui::RectTransform>();
  go->SetActive(false);
  auto* page = go->AddComponent<MusicMatchIndexUI>();
  PageGround::MakeGround(go.get());
  // Back in the top corner, the page's title, the two race kinds side by side and the hours
  // the races open.
  page->closeBtn = DialogKit::MakeBackButton(go.get(), "backBtn").first;
  DialogKit::MakePageTitle(go.get(), "titleText", Tr("Music race"));
  page->singleBtn = DialogKit::MakeButton(go.get(), "singleBtn", {-220, 0}, {360, 220}, Tr("One-to-one race")).first;
  page->doubleBtn = DialogKit::MakeButton(go.get(), "doubleBtn", {220, 0}, {360, 220}, Tr("Team race")).first;
  // Each kind with its symbol over its name and a line saying what it is.
  for (auto [button, icon, line] : {std::tuple{page->singleBtn, "MusicRace/Single", "Race one rider to the beat"},
                                    std::tuple{page->doubleBtn, "MusicRace/Team", "Race as a team against a team"}}) {
    engine::GameObject* tile = button->gameObject();
    auto* symbol = DialogKit::MakeImage(tile, "icon", {0, 46}, {72, 72});
    symbol->sprite = icon;
    symbol->raycastTarget = false;
    if (auto* name = tile->Find("Text")) {
      auto* rt = engine::ui::RectTransform::Of(name);
      rt->sizeDelta = {340, 40};
      rt->SetAnchoredPosition({0, -24});
      name->GetComponent<engine::ui::Text>()->fontSize = 24;
    }
    DialogKit::MakeText(tile, "line", {0, -64}, {340, 30}, Tr(line), 16)->color = {0.72f, 0.75f, 0.8f, 1};
  }
  page->openTimeText = DialogKit::MakeText(go.get(), "openTimeText", {0, -200}, {1000, 40});
  // The hook is looked up at click time, so one set after Create still takes effect, and without
  // one the click does nothing.
  page->closeBtn->onClick.AddListener([] {
    if (hooks.backHome) hooks.backHome();
  });
  // The numbers are the musicMatchType values: 1 for a race of two riders, 2 for two teams of two.
  page->singleBtn->onClick.AddListener([page] { page->OnSelectType(1); });
  page->doubleBtn->onClick.AddListener([page] { page->OnSelectType(2); });
  return page;
}

bool MusicMatchIndexUI::IsAllowEnter(const std::vector<int64_t>& allowed, int64_t secondsOfDay) {
  if (allowed.size() < 2) return false;
  // Both bounds are exclusive: with {68400, 79200} the second 68400 is still closed, 68401 is open
  // and 79200 is closed again.
  return allowed[0] < secondsOfDay && secondsOfDay < allowed[1];
}

bool MusicMatchIndexUI::IsAllowEnter() {
  auto* m = MusicMatchManager::Instance();
  // Without a manager the race counts as closed.
  return m && IsAllowEnter(m->allowedTimeList, LocalSecondsOfDay());
}

std::string MusicMatchIndexUI::FormatTime(const std::vector<int64_t>& allowed) {
  // Missing entries become 0, so an empty list prints "0:00-0:00", and {68400, 79200} prints
  // "19:00-22:00".
  const int64_t a = allowed.size() > 0 ? allowed[0] : 0, b = allowed.size() > 1 ? allowed[1] : 0;
  // A window of a whole day or more is open round the clock (not "23:59-0:00").
  if (b - a >= 86400) return "0:00-24:00";
  return Clock(a) + "-" + Clock(b);
}

std::string MusicMatchIndexUI::FormatTime() {
  auto* m = MusicMatchManager::Instance();
  return FormatTime(m ? m->allowedTimeList : std::vector<int64_t>{});
}

// InitData comes first, so each showing of the page starts from CanStart with no riders. It leaves
// isMatchFailExitGame alone, which is why the flag can still be read further down.
void MusicMatchIndexUI::OnEnable() {
  auto* m = MusicMatchManager::Instance();
  if (!m) return;
  m->InitData();
  if (openTimeText)
    openTimeText->SetText(m->allowedTimeList.size() < 2 ? ""
                                                        : Tr("The daily opening time of pedal PK competition is {0}", FormatTime()));
  // The rest runs only after a race that was left because it did not start in time.
  if (!m->isMatchFailExitGame) return;
  nlohmann::json body = {{"id", Telemetry::GetShareBehaviorId()},
                         {"type", Util::GetGameType(OnSpinningBike(), GameController::manager
                                                                           ? GameController::manager->CurMatchType()
                                                                           : MatchType::None)}};
  Telemetry::SendEventToDataCollection("MusicMatchIndexUI", "VoluntaryWithdrawal", body.dump());
  // Clearing the flag makes the report and the toast happen once per failed match, not on every
  // later showing of the page.
  m->isMatchFailExitGame = false;
  const std::string text = Tr("Did not start on time, logged out of match");
  if (hooks.fullScreenToast)
    hooks.fullScreenToast(text);
  else if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(text);
}

// The type is stored inside `pass`, so a device check that does not pass leaves the previous race
// type in place.
void MusicMatchIndexUI::OnSelectType(int type) {
  auto pass = [type] {
    if (auto* m = MusicMatchManager::Instance()) m->musicMatchType = type;
    JoinMusicMatch();
  };
  if (hooks.checkDevices)
    hooks.checkDevices(pass);
  else
    pass();
}

// Checks run from cheap to costly: the needed objects, the opening window, the spinning ability,
// and only then the class request. Each failing check ends the sequence before the match type or
// the selected workout is touched.
void MusicMatchIndexUI::JoinMusicMatch() {
  // Runs before anything is read from the manager, so values the hook refreshes synchronously
  // already count for the window check and the class id below.
  if (hooks.beforeJoin) hooks.beforeJoin();
  auto* m = MusicMatchManager::Instance();
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!m || !gc || !net) {
    engine::Log::Error("[MusicMatch] the race cannot be joined without the root and the session");
    return;
  }
  if (!IsAllowEnter()) {
    const std::string content = Tr("The daily opening time of pedal PK competition is {0}", FormatTime());
    if (gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(Tr("Game Not Started"), content, {}, {}, Tr("I see"), "NO", ConfirmAlertType::Single,
                                         20, 160, engine::ui::TextAnchor::MiddleCenter);
    else
      engine::Log::Warning("[MusicMatch] closed: ", content);
    return;
  }
  // An ability of 0 stops the join only on a spinning bike; on another machine this check lets the
  // rider through.
  if (gc->userInfo.spinAbility == 0 && OnSpinningBike()) {
    if (hooks.showSportsAbilityWarn) hooks.showSportsAbilityWarn();
    return;
  }
  // Copied to a local so that the callback looks up the class that was requested, even if
  // SetQuickPlay changes the manager's mwid in the meantime.
  const int mwid = m->mwid;
  net->GetMusicCourseInfo(mwid, [mwid] {
    // The singletons are fetched again because the reply may come after the ones checked above
    // have gone; if one is absent the join ends silently.
    TrainingMan* tm = TrainingMan::Instance();
    auto* mm = MusicMatchManager::Instance();
    auto* root = GameController::manager;
    JoinEventManager* launcher = JoinEventManager::Instance();
    if (!tm || !mm || !root || !launcher) return;
    // Has to come before the lookup, which expects the fetched class in musicWorkoutDict.
    tm->AdoptRaceData();
    auto it = tm->musicWorkoutDict.find(mwid);
    if (it == tm->musicWorkoutDict.end() || !it->second) {
      engine::Log::Error("[MusicMatch] the race class ", mwid, " cannot be read");
      return;
    }
    MusicWorkoutPtr w = it->second;
    // IsMusicMatchEnd adds this length to the start time, so it must be that of the class being
    // raced.
    mm->courseTime = w->duration;
    // The root is marked as being in a music match, while the launcher below is given
    // MatchType::MusicWorkout; the two values differ, so changing one does not change the other.
    root->CurMatchType(MatchType::MusicMatch);
    tm->selectedMusicWorkout = w;
    launcher->JoinMusicWorkout(
        w, {},
        [w] {
          auto* m2 = MusicMatchManager::Instance();
          JoinEventManager* l = JoinEventManager::Instance();
          if (!m2 || !l) return;
          // The workout's cid carries the race type, 1 or 2, into EnterMusicMatch.
          w->cid = m2->musicMatchType;
          // Copied so that the click report names the type that was entered, whatever the manager
          // holds by then.
          const int type = m2->musicMatchType;
          l->EnterMusicMatch(w, [type] {
            HideDownloadPage();
            Telemetry::SentRidingSettingClickMsg("MusicMatchIndexUI", type == 1 ? "singleModel" : "doubleModel", "", "");
          });
        },
        MatchType::MusicWorkout);
  });
}

}  // namespace quorin
