/*
 * Turns start-page and friend-list replies into the data the quick-play page draws, and a tap on a
 * card into the page or action for its type. Both replies are read into locals first and stored
 * only once they have parsed, the start page in ContentApi's shared store and the friends in the
 * manager's own list. `page`, `size` and `count` carry the paging state from one friend reply to
 * the next. Util::Join needs no manager object; where an action has both a hook and a default, a
 * hook that is set replaces the default.
 */
#include "rooms/quickplay/QuickPlayManager.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "net/api/ApiCall.h"
#include "net/api/ContentApi.h"
#include "net/api/records/FieldReader.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "workouts/musicrace/MusicMatchLinks.h"
#include "workouts/musicrace/MusicMatchManager.h"

namespace quorin {

using nlohmann::json;

// Both card lists are references into the shared store, so a newly stored start page shows through
// them at once.
QuickPlayManager::QuickPlayManager()
    : mainGroup(ContentApi::contentData.quickPlayPage.mainGroup),
      subPageInfoList(ContentApi::contentData.quickPlayPage.subPageInfoList) {
  last_ = this;
}

QuickPlayManager::~QuickPlayManager() {
  // An older manager destroyed after a newer one was built must not clear the newer one's entry.
  if (last_ == this) last_ = nullptr;
}

// A manager registered with the game controller wins, then the last one built. With neither the
// result is null, so callers test it.
QuickPlayManager* QuickPlayManager::Instance() {
  if (GameController::manager)
    if (auto* m = GameController::manager->Get<QuickPlayManager>()) return m;
  return last_;
}

std::string QuickPlayManager::ParsePageInfo(const json& data) {
  api::QuickPlayPage page;
  if (auto err = api::ParseQuickPlayPage(data, page); !err.empty()) return err;
  // Assigning replaces the contents of the same store object, so mainGroup and subPageInfoList
  // stay bound to it. Pointers to single cards do not survive this.
  ContentApi::contentData.quickPlayPage = std::move(page);
  AdoptMusicMatch();
  return "";
}

// A page without a music race id leaves the race's store as it was. Reading from the content store
// rather than from a reply lets the page run this again after its own request.
void QuickPlayManager::AdoptMusicMatch() {
  const auto& stored = ContentApi::contentData.quickPlayPage;
  if (stored.musicMatchMwid)
    if (auto* music = MusicMatchManager::Instance()) music->SetQuickPlay(*stored.musicMatchMwid, stored.allowedTimeList);
}

std::string QuickPlayManager::ParseFriendInfo(const json& data, bool add) {
  // The restart comes before the reply is checked, so a refused first page leaves an empty list
  // and page 1.
  if (!add) {
    friendInfoList.clear();
    page = 1;
  }
  api::FieldReader r(data, "friends");
  const int64_t replyPage = r.Int("page");
  const int64_t replySize = r.OptInt("size");
  const int64_t replyCount = r.OptInt("count");
  const json& list = r.OptArray("list");
  if (!r.ok()) return r.error();
  // With page 3 awaited, a late reply for page 2 ends here without an error, and its friends are
  // not appended a second time.
  if (replyPage != page) return "";  // a reply for another page
  // Entries gather here so that one bad entry refuses the reply before size, count or the shown
  // list has changed.
  std::vector<FriendInfo> read;
  for (size_t i = 0; i < list.size(); ++i) {
    api::FieldReader f(list[i], "friends.list[" + std::to_string(i) + "]");
    FriendInfo info;
    info.uid = f.Int("uid");
    info.username = f.OptText("username");
    info.avatar = f.OptText("avatar");
    info.title = f.OptText("title");
    info.matchType = static_cast<MatchType>(f.OptInt("entry_type", -1));
    if (!f.ok()) return f.error();
    const json& e = list[i];
    // "cid" and "pid" are read together: what came before a missing or mistyped one stays.
    if (e.contains("cid") && e["cid"].is_string()) {
      info.cid = e["cid"].get<std::string>();
      int64_t pid = 0;
      if (e.contains("pid") && api::ReadInteger(e["pid"], pid)) info.pid = pid;
    }
    int64_t mode = 0;
    if (e.contains("mode") && api::ReadInteger(e["mode"], mode)) info.mode = mode;
    read.push_back(std::move(info));
  }
  size = static_cast<int>(replySize);
  count = static_cast<int>(replyCount);
  friendInfoList.insert(friendInfoList.end(), read.begin(), read.end());
  // Whole division; page ends one past the last page as the end mark. With count 45 and size 20,
  // pages is 2: replies 1, 2 and 3 take page to 2, 3 and 4, and then 2 + 1 < 4 stops the asking. A
  // size of 0 counts as a single page.
  const int pages = size > 0 ? count / size : 0;
  if (pages + 1 >= page) ++page;
  return "";
}

// This is the same test ParseFriendInfo uses to advance page, so the two have to change together.
bool QuickPlayManager::MoreFriends() const { return (size > 0 ? count / size : 0) + 1 >= page; }

// --- the mode dispatcher ----------------------------------------------------------------------

namespace Util {
namespace {

void Show(UIPageType page) {
  if (joinHooks.showPage) return joinHooks.showPage(static_cast<int>(page));
  if (UIManager::instance) UIManager::instance->ShowPage(page);
}

void Hide(UIPageType page) {
  if (joinHooks.hidePage) return joinHooks.hidePage(static_cast<int>(page));
  if (UIManager::instance) UIManager::instance->HidePage(page);
}

// The page is looked up only after the wait, a frame after it was asked to show. The text goes in
// as a by-value parameter, which the coroutine keeps across the wait; a reference to `info` could
// be dangling by then.
void MatchDetail(const std::string& info) {
  if (joinHooks.matchDetail) return joinHooks.matchDetail(info);
  if (auto* events = EventManager::Instance()) events->isQuickJoin = true;
  Show(UIPageType::MatchDetailUI);
  engine::StartDetached([](std::string kind) -> engine::Task<void> {
    co_await engine::NextFrame();
    if (MatchDetailUI::Instance) {
      MatchDetailUI::Instance->SetInfoType(kind);
      MatchDetailUI::Instance->FetchData(kind);
    }
  }(info));
}

const char* MachineName(ConnectMode m) {
  switch (m) {
    case ConnectMode::Bicycle: return "Bicycle";
    case ConnectMode::SpinningBike: return "SpinningBike";
    case ConnectMode::Rower: return "Rower";
  }
  return "";
}

}  // namespace

// The enum has a fixed underlying type, so casting a card type unknown here, such as 99, is well
// defined; it passes the switch and gets "".
std::string JoinButtonName(int type) {
  switch (static_cast<QuickPlayItemType>(type)) {
    case QuickPlayItemType::WorkoutUI: return "Workout";
    case QuickPlayItemType::FreerideUI: return "FreeRide";
    case QuickPlayItemType::SingleMatchUI: return "Match";
    case QuickPlayItemType::Regiment: return "TeamWorkout";
    case QuickPlayItemType::SeriesUI: return "Series";
    case QuickPlayItemType::MusicMatchUI: return "MusicMatch";
    case QuickPlayItemType::ChallengeUI: return "Challenge";
    case QuickPlayItemType::DateRidingUI: return "DateRiding";
    case QuickPlayItemType::RowerWorkoutUI: return "RowMusicWorkout";
    case QuickPlayItemType::FreeRowUI: return "FreeRow";
    case QuickPlayItemType::ExploreFreerideUI: return "ExploreFreeRide";
    case QuickPlayItemType::RowerRoomMatchUI: return "RowerRoomMatch";
    case QuickPlayItemType::UserActivityUI: return "PlayerActivities";
  }
  return "";
}

void SentRidingSettingClickMsg(const std::string& pageName, const std::string& btnName) {
  Telemetry::SendButtonClickEvent(pageName, btnName, json{{"bleType", MachineName(api::ApiCall::Machine())}}.dump());
}

void Join(int type, const std::string& name) {
  // A guest stops here: no mode starts and no click is reported.
  if (auto* gc = GameController::manager; gc && gc->CheckShowGuestLogin()) return;
  bool telemetry = true;
  switch (static_cast<QuickPlayItemType>(type)) {
    case QuickPlayItemType::WorkoutUI:
    case QuickPlayItemType::RowerWorkoutUI: Show(UIPageType::Workout); break;
    case QuickPlayItemType::FreerideUI: Show(UIPageType::FreeRide); break;
    case QuickPlayItemType::SingleMatchUI: MatchDetail("match"); break;
    case QuickPlayItemType::Regiment: MatchDetail("regiment"); break;
    case QuickPlayItemType::SeriesUI: Show(UIPageType::SeriesUI); break;
    case QuickPlayItemType::MusicMatchUI:
      if (joinHooks.setClickMusicMatch) joinHooks.setClickMusicMatch();
      else MusicMatchLinks::SetClickMusicMatch();
      break;
    case QuickPlayItemType::ChallengeUI: Show(UIPageType::Challenge); break;
    case QuickPlayItemType::DateRidingUI:
      // The hall opens from the network controller's callback, not directly from the tap.
      if (auto* net = NetworkController::manager) net->DateRidingClickBtn([] { Show(UIPageType::RoomHallUI); });
      break;
    case QuickPlayItemType::FreeRowUI:
      // On a rower the click is not reported from here; on another machine nothing starts, but the
      // click still is.
      if (api::ApiCall::Machine() == ConnectMode::Rower) {
        telemetry = false;
        if (joinHooks.joinFreeRow) joinHooks.joinFreeRow();
        else engine::Log::Warning("[QuickPlay] free rowing is not installed");
      }
      break;
    case QuickPlayItemType::ExploreFreerideUI: Show(UIPageType::ExploreFreeRide); break;
    case QuickPlayItemType::RowerRoomMatchUI:
      // This card reports twice, here and after the switch. The hall gets its name before its page
      // is shown.
      Telemetry::SendButtonClickEvent("RowerRoomMatch", "entry");
      if (joinHooks.rowerRoomHall) joinHooks.rowerRoomHall(name);
      Show(UIPageType::RowerRoomHallUI);
      break;
    case QuickPlayItemType::UserActivityUI:
      Show(UIPageType::UserActivityUI);
      Hide(UIPageType::QuickPlayUI);
      if (joinHooks.userActivityType) joinHooks.userActivityType(1);
      break;
    default: break;
  }
  // A type the switch does not know is still reported, with an empty button name.
  if (telemetry) SentRidingSettingClickMsg("QuickPlayUI", JoinButtonName(type));
}

}  // namespace Util
}  // namespace quorin
