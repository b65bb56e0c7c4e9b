// MusicMatchNearByItem: one row of the nearby list during a music race: rank, name (7
// characters at most, else 6 and "..."), avatar, streak ("x" n) and score, in the colours of
// the rider's side; the own row in the own-row colour. A click follows that rider. The list
// hands every entry of the nearby positions, in server order, to a row of its own.
//
//   NearByUI::updateMusicMatchUI = MusicMatchNearByItem::UpdateMusicMatchUI;
//   auto* row = parent->AddComponent<MusicMatchNearByItem>();
//   row->SetContent(entry, 0);     // rankText "1", nameText "Rival R...", scoreText "--"
//
// Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/proto/Positions.pb.h"

namespace quorin {

class NearByUI;

class MusicMatchNearByItem : public engine::Component {
 public:
  engine::ui::Image* bg = nullptr;
  std::array<std::string, 2> bgSprites{"musicmatch_row_blue", "musicmatch_row_red"};
  engine::ui::Image* rankBg = nullptr;
  std::array<std::string, 2> rankSprites{"musicmatch_rank_blue", "musicmatch_rank_red"};
  engine::ui::Text *rankText = nullptr, *nameText = nullptr, *comboText = nullptr;
  engine::ui::Image *avatarImage = nullptr, *avatarBgImage = nullptr;
  engine::ui::Text* scoreText = nullptr;
  engine::ui::Image* cameraImage = nullptr;
  std::array<const char*, 2> textColors{"#FFFFFF", "#C0FF35"};  // others, own row
  std::array<const char*, 2> teamColors{"#28C4ED", "#FF58A0"};  // blue, red
  proto::MsgUserPositionMessage nearbyMsg;
  bool hasMsg = false;
  bool selected = false;
  std::string preMusicAvatar;
  float height = 20;

  void Awake() override;
  void Update() override;
  // Fills the row with entry `msg` at place `index` (from 0) of the nearby list.
  void SetContent(const proto::MsgUserPositionMessage& msg, int index);
  // Follows the row's rider (at once when the bike is in the scene, else once it is).
  void OnPointerClick();

  // A name as the row shows it: longer than 7 characters gives the first 6 and "...".
  static std::string ShortName(const std::string& nickname);
  // The list's refresh in a music race: one row per entry, reused in order, the focused
  // rider's row scrolled to, surplus rows deleted.
  static void UpdateMusicMatchUI(NearByUI& ui);
};

}  // namespace quorin
