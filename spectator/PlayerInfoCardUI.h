// The rider card of spectator mode: one enrolled rider's avatar, name, team, bike number and
// the private details the rider made public (`publicKeys`), with a climbing and a sprint bar of
// five cells filled in half steps. Details that are not public show "未知" (or "无" for the
// honours) and are never kept by the card.
//
//   auto* card = PlayerInfoCardUI::Build(parent);
//   card->ShowInfo(PlayerCardInfo::FromJson(em->enrollMembersDict[2001]));
//   card->climbingImgs[2]->fillAmount();   // 0.5 for a climbing ability of 2.5
//
// Main thread only.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

// An enrolled rider as the card reads it (from the event store's enrolment record).
struct PlayerCardInfo {
  std::string team_name, card, picture, name, email, birth, address, phone, wxno;
  int sex = -1;  // -1 unknown, 0 female, other values male
  float weight = 0, ftp = 0;
  std::string position, honor;
  float gradeability = 0, sprintability = 0;
  std::vector<std::string> publicKeys;
  bool IsPublic(const std::string& key) const;
  // Reads the record's keys; missing keys keep their defaults.
  static PlayerCardInfo FromJson(const nlohmann::json& j);
};

class PlayerInfoCardUI : public engine::Component {
 public:
  // The card and its rows under `parent` (hidden).
  static PlayerInfoCardUI* Build(engine::GameObject* parent);

  // The rider shown: the public fields only.
  std::optional<PlayerCardInfo> player;
  engine::ui::Image* avatarImg = nullptr;
  engine::ui::Text *nameTxt = nullptr, *teamTxt = nullptr, *posTxt = nullptr, *sexTxt = nullptr,
                   *bikeNoTxt = nullptr, *weightTxt = nullptr, *FTPTxt = nullptr, *descTxt = nullptr,
                   *emailTxt = nullptr, *phoneTxt = nullptr, *addressTxt = nullptr, *birthdayTxt = nullptr,
                   *wxTxt = nullptr;
  engine::GameObject *posParentObj = nullptr, *ftpParentObj = nullptr, *emailParentObj = nullptr,
                     *baseInfoObj = nullptr, *moreInfoObj = nullptr, *content = nullptr;
  engine::ui::Button *hideBtn = nullptr, *showBtn = nullptr, *closeBtn = nullptr;
  std::array<engine::ui::Image*, 5> climbingImgs{}, sprintAbilityImgs{};
  std::string defaultAvatar = "DefaultAvatar";

  // Fills and shows the card; nothing without a record.
  void ShowInfo(const std::optional<PlayerCardInfo>& playerInfo);
  void HideInfo();
  void ShowMore();
  void HideInfoView();
  static int GetActiveChildCount(engine::GameObject* parent);
  // The fill of bar cell k (0..4) for an ability: 1, 0.5 or 0.
  static float BarFill(float ability, int k);
  // The object `levels` levels above the text's own.
  static engine::GameObject* Above(engine::ui::Text* t, int levels);
};

}  // namespace quorin
