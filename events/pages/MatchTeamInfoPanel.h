// The team panel of organiser events and series: the team's name, its badge, how many members
// enrolled and one row per member. Every member may copy the team's invitation; the team's
// owner may upload a new badge picture. Also the hub messages around teams.
//
//   panel->Show("123", "45", "Alpha", 0);   // event 123 of organiser match 45
//   panel->copyTeamCodeBtn->Click();        // the invitation on the clipboard
//
// Main thread only (the picture upload delivers its outcome on the main thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/api/records/RaceData.h"
#include "shell/MessageHub.h"

namespace quorin {

class UploadImgBtn;

// The owner's badge was stored by the server.
struct UploadBadgrOkMsg : HubMessage {};
// A team row of a rank list opened / closed its member list.
struct MatchTeamRankShowMsg : HubMessage {
  MatchTeamRankShowMsg() = default;
  explicit MatchTeamRankShowMsg(int32_t index) : teamIndex(index) {}
  int32_t teamIndex = 0;
};
struct MatchTeamRankHideMsg : HubMessage {
  MatchTeamRankHideMsg() = default;
  explicit MatchTeamRankHideMsg(int32_t index) : teamIndex(index) {}
  int32_t teamIndex = 0;
};

// One member row.
class MatchTeamInfoUserItem : public engine::Component {
 public:
  static constexpr const char* kDefaultSex = "Sex/Unknown";
  engine::ui::Text* usernicknameTxt = nullptr;
  engine::ui::Image *avatar = nullptr, *avatarFrame = nullptr, *sex = nullptr, *bg = nullptr;
  std::vector<std::string> sexs{"Sex/Female", "Sex/Male"};
  std::string avatarId;  // the avatar asked for ("" keeps the template's)

  static MatchTeamInfoUserItem* Build(engine::GameObject* parent);
  void SetInfo(const api::TeamUserInfo& info);
};

class MatchTeamInfoPanel : public engine::Component {
 public:
  static inline MatchTeamInfoPanel* instance = nullptr;
  static constexpr const char* kBadgeGreen = "#C0FF35";

  std::string eidddd;
  engine::ui::Text *teamNameText = nullptr, *teamNumber = nullptr;
  engine::ui::Button* copyTeamCodeBtn = nullptr;
  engine::GameObject* content = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  std::string teamName, omeid;
  UploadImgBtn* leftBtn = nullptr;
  std::string teamIconSprite = "Team/DefaultBadge";
  engine::ui::Image *teamIcon = nullptr, *teamIconBg = nullptr;
  std::vector<std::string> uploadImageKeys;
  int enrollMatchType = 0;

  // The badge and owner of the selected series (the series pages install it).
  struct SeriesTeam {
    std::string badge;
    int teamOwner = -1;
  };
  static inline std::function<SeriesTeam()> selectedSeriesTeam;

  // Builds the hidden panel under `parent` (the root's object).
  static MatchTeamInfoPanel* Build(engine::GameObject* parent);
  void OnDestroy() override;

  // Fills and shows the panel: event id ("" for a series), organiser match or series id, team
  // name, 0 event or 1 series.
  void Show(const std::string& eid, const std::string& omid, const std::string& tn, int matchType);
  void OnClose();
  void SetTeamInfoList();
  void CopyTeamCode();
  void SendImg2Server();
  void UploadFail();
  void SendMsgAsync();
  // The member rows shown.
  std::vector<MatchTeamInfoUserItem*> Rows() const;

 private:
  void OnPictureShown();
  uint64_t request_ = 0;  // the member request whose answer is still wanted
};

}  // namespace quorin
