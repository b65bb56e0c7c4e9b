// QuickPlayManager: what the quick-play start page shows (groups of mode cards, the row of
// further cards, as the start-page request left them in the session's content store) and the
// friends online in one mode, page by page; and the mode dispatcher `Util::Join` that a card's
// tap runs.
//
//   auto* qp = QuickPlayManager::Instance();
//   qp->ParseFriendInfo(data, /*add=*/false);
//   Util::Join(7, "Online rooms");   // the room hall, after the entry visit
//
// The root owns one (`GameController.quickPlayManager`, slot 5). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/api/records/ContentRecords.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

enum class QuickPlayItemType : int {
  WorkoutUI = 0, FreerideUI = 1, SingleMatchUI = 2, Regiment = 3, SeriesUI = 4, MusicMatchUI = 5, ChallengeUI = 6,
  DateRidingUI = 7, RowerWorkoutUI = 8, FreeRowUI = 9, ExploreFreerideUI = 10, RowerRoomMatchUI = 11,
  UserActivityUI = 12,
};
enum class QuickPlayUIType : int { MainBig = 0, MainSmall = 1, Sub = 2 };

using QuickPlayInfo = api::QuickPlayInfo;
using QuickPlayGroup = api::QuickPlayGroup;

// One friend online in a mode.
struct FriendInfo {
  int64_t uid = 0;
  std::string username, avatar, title;
  std::string cid;  // what the friend is in
  int64_t pid = 0;
  MatchType matchType = MatchType::None;
  int64_t mode = 0;
};

// A group's detail button: the tip panel shows the text.
struct QuickPlayTipMessage : HubMessage {
  QuickPlayTipMessage(std::string t, std::string c) : title(std::move(t)), content(std::move(c)) {}
  std::string title, content;
};
// A card's friends button: the friend panel opens for the card's mode.
struct QuickPlayFriendMessage : HubMessage {
  QuickPlayFriendMessage(int t, std::string n, std::vector<FriendInfo> list)
      : friendInfoList(std::move(list)), name(std::move(n)), type(t) {}
  QuickPlayFriendMessage(int t, std::string n) : name(std::move(n)), type(t) {}
  std::vector<FriendInfo> friendInfoList;
  std::string name;
  int type = 0;
};
// The start page reloads.
struct QuickPlayUIRefreshMessage : HubMessage {};

class QuickPlayManager : public RootManager {
 public:
  QuickPlayManager();
  ~QuickPlayManager() override;
  static QuickPlayManager* Instance();

  // The cards (one copy: the session's content store, which the start-page request fills).
  std::vector<QuickPlayGroup>& mainGroup;
  std::vector<QuickPlayInfo>& subPageInfoList;
  int page = 1;   // next friend page to ask for
  int size = 0;   // page size of the last friend reply
  int count = 0;  // friends in all, by the last reply
  std::vector<FriendInfo> friendInfoList;

  // Replaces the cards from a start-page reply ("" or why it was refused; nothing changed).
  std::string ParsePageInfo(const nlohmann::json& data);
  // The music race of the last start page (its id and allowed times) goes to the race's store.
  void AdoptMusicMatch();
  // A friend page; `add` false starts the list again. A reply for another page is dropped.
  std::string ParseFriendInfo(const nlohmann::json& data, bool add);
  // Whether a further friend page is worth asking for.
  bool MoreFriends() const;

 private:
  static inline QuickPlayManager* last_ = nullptr;
};

namespace Util {

// What the dispatcher needs of parts built after the rooms; empty ones are skipped (logged).
struct JoinHooks {
  std::function<void(int page)> showPage, hidePage;  // default: the UI manager
  std::function<void()> joinFreeRow;                 // free rowing on the rower
  std::function<void(const std::string& name)> rowerRoomHall;  // the rower-room hall's entry name
  std::function<void(int type)> userActivityType;    // how the activities page was opened
  std::function<void()> setClickMusicMatch;          // default: the music race index
  std::function<void(const std::string& info)> matchDetail;  // default: the event detail page
};
inline JoinHooks joinHooks;

// Starts the mode of a card: `type` a QuickPlayItemType value, `name` the card's name. A guest
// gets the sign-in panel only.
void Join(int type, const std::string& name);
// The telemetry button of a card type ("" for a type without one).
std::string JoinButtonName(int type);
// Button-click telemetry with the rider's machine ({"bleType": "Rower"}).
void SentRidingSettingClickMsg(const std::string& pageName, const std::string& btnName);

}  // namespace Util
}  // namespace quorin
