// The series page (page 21): hosts the entrance list, the detail page of one series with its
// legs, the ranks page and the enrolled page, switches between them on `ShowSeriesPage`, goes
// back by the kind last shown, follows the two jump messages (a series' leg list, one leg) and
// shares a series poster a web page asks for.
//
//   UIManager::instance->ShowPage(UIPageType::SeriesUI);
//   HomeKit::Publish(ShowSeriesPage(SerisePageType::DetailListUI));
//   SeriesUI::instance->backButton->Click();     // back to the entrance list
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "series/SeriesRecords.h"
#include "shell/MessageHub.h"

namespace quorin {

class SeriesEntranceUI;
class SeriesDetailUI;
class SeriesRankUI;
class EnrolledInfoUI;

enum class SerisePageType : int { EntranceUI = 0, DetailInfoUI = 1, DetailListUI = 2, SeriesRankUI = 3, DetailRankUI = 4, EnrolledInfoUI = 5 };

struct ShowSeriesPage : HubMessage {
  ShowSeriesPage() = default;
  explicit ShowSeriesPage(SerisePageType t) : type(static_cast<int>(t)) {}
  explicit ShowSeriesPage(int t) : type(t) {}
  int type = 0;
};
struct JumpToSeriesDetailInfoUI : HubMessage {
  JumpToSeriesDetailInfoUI() = default;
  JumpToSeriesDetailInfoUI(int c, int p) : cid(c), pid(p) {}
  int cid = 0, pid = 0;
};
// A web page asks for a poster to be shared.
struct ShareRuzoR : HubMessage {
  std::string message;
};

// What the series pages reach outside this subsystem (the app installs them).
struct SeriesPageHooks {
  // Opens an in-app web page at an address whose query is complete; `closed` when it closes.
  std::function<void(const std::string& url, std::function<void()> closed)> openWeb;
  // Opens an address with the system (the WeChat enrolment page); whether WeChat is there.
  std::function<void(const std::string& url)> openUrl;
  std::function<bool()> tryOpenWechat;
  // The race information panel of a leg under `host` (the series page).
  std::function<void(SeriesLegPtr leg, engine::GameObject* host)> openRaceInformation;
  // Tells an open race information panel to close (the back button).
  std::function<void()> closeRaceInformation;
  // The rider info card of an enrolled rider under `host`; hides it for none.
  std::function<void(const SeriesEnrollMemberInfo* member, engine::GameObject* host)> showInfoCard;
  // The 3D model beside the ranks and the enrolled list shows this rider's user record.
  std::function<void(const nlohmann::json& userinfo)> showRiderModel;
  // The home rider model shows the signed-in rider again (its model by sex, its rower figure,
  // its equipment and outfit), when a ranks table is left.
  std::function<void()> showOwnRiderModel;
  // The series team panel (the series `mid`, the team's name).
  std::function<void(int mid, const std::string& teamName)> openTeamPanel;
  // Copies the series team's invitation (the series `mid`, the team's name).
  std::function<void(int mid, const std::string& teamName)> copyTeamCode;
  // The share sheet for one file; `completed` with the chosen channel.
  std::function<void(const std::string& path, std::function<void(const std::string& channel)> completed)> shareFile;
  // The spectator entry of an event-race leg (the event's detail, then the race as spectator).
  std::function<void(int eid, std::function<void()> done)> watchEvent;
  // The spectator entry of a competition leg (lines, then the room as spectator).
  std::function<void(SeriesLegPtr leg, std::function<void()> done)> watchCompetition;
};
inline SeriesPageHooks seriesPageHooks;

class SeriesUI : public engine::Component {
 public:
  static inline SeriesUI* instance = nullptr;

  SeriesDetailUI* detailUI = nullptr;
  SeriesEntranceUI* entranceUI = nullptr;
  SeriesRankUI* rankUI = nullptr;
  engine::ui::Text* titleText = nullptr;
  engine::ui::Button* backButton = nullptr;
  SerisePageType pageType = SerisePageType::EntranceUI;
  EnrolledInfoUI* enrolledInfoUI = nullptr;
  // Poster shares started (their target path), for the share log and tests.
  std::string lastPosterPath;

  // The page with its sub-pages under `parent` (hidden until the page manager shows it).
  static SeriesUI* Create(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Switches sub-pages by kind (0 to 5; any other hides them all).
  void ShowPage(int type);
  void OnBack();
  void JumpToList(int mid);
  void JumpToLeg(int cid, int pid);
  // Downloads the poster into the rider's folder and shares it.
  void OnShareClick(int id, const std::string& posterImg);
  // The poster's plain file name ("" for a poster address without a name).
  static std::string PosterFileName(const std::string& posterUrl);

 private:
  std::vector<SubscriptionToken> tokens_;
  int jump_ = 0;  // the newest jump; an older one's replies are dropped
  uint64_t download_ = 0;
};

}  // namespace quorin
