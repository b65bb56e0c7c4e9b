// The music race result panels: `MusicMatchResultUI` on the finish page (fetched by the race
// id, with a retry button while the server has no result), `MusicMatchResultForRec` on the
// record detail page (from the record's race part), and their rows `MusicMatchResultItem`.
// Both show the verdict for the rider's side, each side's total and a row per rider, the
// winning side first (blue first on a draw).
//
//   auto* panel = MusicMatchResultUI::Create(finishPanel);
//   panel->Fetch();                    // SetContent on success, FetchFail otherwise
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "workouts/musicrace/MusicMatchManager.h"

namespace quorin {

struct RecordDetailInfo;

class MusicMatchResultItem : public engine::Component {
 public:
  static constexpr float kRowWidth = 720, kRowHeight = 64;
  engine::ui::Image* bg = nullptr;
  std::array<std::string, 2> bgSprites{"row_blue", "row_red"};
  engine::ui::Text* rankText = nullptr;
  engine::ui::Image* avaterImage = nullptr;
  engine::ui::Image* avatarBgImage = nullptr;
  engine::ui::Image* sexImage = nullptr;
  std::array<std::string, 2> sexSprites{"icon_female", "icon_male"};
  engine::ui::Text* userNameText = nullptr;
  engine::ui::Text* scoreText = nullptr;
  engine::ui::Text* comboText = nullptr;
  engine::ui::Text* caloryText = nullptr;
  std::array<const char*, 4> teamColors{"#2BD4FF", "#F76796", "#C0FF35", "#FFFFFF"};
  bool shownBlue = false;  // the side the row was shown in
  std::function<uint32_t()> ownUid;  // none: the signed-in rider

  static MusicMatchResultItem* Create(engine::GameObject* parent, const std::string& name);
  // One rider's row; the side is `isBlue`, or the rider's side in the race just ridden when
  // `sideFromRace`.
  void SetContent(const MusicMatchResultInfo& info, bool isBlue, bool sideFromRace = false);

 private:
  std::string shownAvatar_;
  bool avatarShown_ = false;
};

// What both panels hold.
class MusicMatchResultPanel : public engine::Component {
 public:
  engine::ui::Image* resultImage = nullptr;
  engine::ui::Button* updateScoreBtn = nullptr;
  engine::ui::Text* redTeamTotalScore = nullptr;
  engine::ui::Text* blueTeamTotalScore = nullptr;
  std::array<MusicMatchResultItem*, 4> musicMatchResultItem{};
  std::function<uint32_t()> ownUid;  // none: the signed-in rider

  void Build();

 protected:
  static constexpr float kRowWidth = MusicMatchResultItem::kRowWidth, kRowHeight = MusicMatchResultItem::kRowHeight;
  static constexpr float kRowsTop = 196;  // below the verdict and the totals
  uint32_t OwnUid() const;
  // Stacks the shown rows one under the other from the top of the rows' stretch.
  void StackRows();
  // Fills rows and totals: `first` in rows 0 (and 1), `second` in rows 2 (and 3); false when a
  // side holds fewer riders than the race needs.
  bool Fill(const std::vector<MusicMatchResultInfo>& first, bool firstBlue,
            const std::vector<MusicMatchResultInfo>& second, bool single, bool sideFromRace);
  void ShowVerdict(bool ownBlue, int result);
};

class MusicMatchResultUI : public MusicMatchResultPanel {
 public:
  // The result fetch (default: the session's, into the manager).
  std::function<void(int meid, std::function<void()> succ, std::function<void()> fail)> fetch;

  static MusicMatchResultUI* Create(engine::GameObject* parent);
  // The panel on an existing object (the finish page's own panel object); once per object.
  static MusicMatchResultUI* Attach(engine::GameObject* go);
  // Hides the verdict, shows the retry button and the hidden rows, and asks for the result.
  void Fetch();
  // Fills the panel from the manager; false (the failure path) when a side is too short.
  bool SetContent();
  void FetchFail();
};

class MusicMatchResultForRec : public MusicMatchResultPanel {
 public:
  std::vector<MusicMatchResultInfo> redTeamResult, blueTeamResult;

  static MusicMatchResultForRec* Create(engine::GameObject* parent);
  static MusicMatchResultForRec* Attach(engine::GameObject* go);
  // Fills the panel from a record's race part; false when the record holds none.
  bool SetContent(const RecordDetailInfo& info);
};

}  // namespace quorin
