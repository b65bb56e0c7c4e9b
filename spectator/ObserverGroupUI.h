// The spectator's group views: the group strip on the main screen (one card per pack of the
// real-time group snapshot; a card click watches that pack's leader) and the group detail page
// (the packs as cards and, for the selected pack, its members ordered by distance with their
// place and time gap to the pack's leader).
//
//   auto* strip = ObserverMainGroupUI::Build(groupBar);
//   strip->UpdateGroupUI(ObserverManager::Instance()->observerGroupData());
//   strip->Cards()[1]->btn->Click();                      // watch the second pack's leader
//
//   auto* page = ObserverGroupDetailUI::Build(uiLayer);   // shown: pack 1 selected
//   page->GroupCards()[2]->btn->Click();                  // members of pack 3
//
// The cards keep their own copy of their pack: what they show never writes into the held
// snapshot. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "spectator/ObserverManager.h"

namespace quorin {

// What both kinds of group card show: number, name, member count, distance and the climb tip.
struct ObserverGroupCardParts {
  engine::ui::Text *groupIndexTxt = nullptr, *groupNameTxt = nullptr, *memberCountTxt = nullptr,
                   *distanceTxt = nullptr, *tipTxt = nullptr;
  std::optional<GroupData> groupData;  // the card's own copy of its pack
  engine::GameObject* infoObj = nullptr;  // the climb tip
  engine::ui::Image *distanceIcon = nullptr, *tipIcon = nullptr, *groupIndexImg = nullptr, *topBg = nullptr,
                    *centerBg = nullptr;
  std::vector<std::string> icons{"OB/GroupLeadDistance", "OB/GroupDistance"};
  std::vector<std::string> groupIndexIcons;  // entry i: the number picture of pack i + 1
  engine::GameObject* firstObj = nullptr;    // the leading pack's decoration
  engine::ui::Button* btn = nullptr;

  // "领先集团" for pack 1, else "第 {0} 集团" with the pack's number.
  static std::string GetGroupNameByGroupId(int32_t groupId);
  // More than 1000 m in kilometres with one decimal and " km ", else whole metres and " m ".
  static std::string FormatDistance(double metres);
  // The time a gap takes at a pack speed (cm/s): "+ --" below 1, else "m:s".
  static std::string GapTime(double gapMetres, int32_t speed);

  // Number, name and member count of the held pack; shows the card.
  void ApplyHead(engine::GameObject* card);
  // Stands the pack number's picture in the gap of the shown name ("第     集团", "Pack     "),
  // wherever the language puts it.
  void PlaceIndexInGap();
  // Black on yellow when selected, white on black otherwise.
  void ApplySelectLook(bool selected);

 protected:
  void MakeParts(engine::GameObject* card);
};

// One card of the main screen's group strip.
class ObserverMainGroupItem : public engine::Component, public ObserverGroupCardParts {
 public:
  static ObserverMainGroupItem* Build(engine::GameObject* parent);
  // Fills the card from a pack (a negative gap or front shows as 0); `isMainUI` has no effect.
  void SetData(const GroupData& data, bool isMainUI = true);
  void OnClick();
  void ChangeSelect(bool select) { ApplySelectLook(select); }
  void Update() override;
};

class ObserverMainGroupUI : public engine::Component {
 public:
  static constexpr float kCardWidth = 154;

  static ObserverMainGroupUI* Build(engine::GameObject* parent);

  engine::ui::ScrollRect* scrollRectList = nullptr;
  engine::GameObject* gropuContent = nullptr;
  std::vector<SubscriptionToken> tokens;

  // Reuses the cards in child order for the packs in snapshot order, makes the missing ones
  // and hides the rest.
  void UpdateGroupUI(const ObserverGroupData& data);
  void SetVisable(bool isShow);
  // Colours the cards for the selected pack and, two frames later, scrolls to its card.
  engine::Task<void> ChangeSelectGroupAsync();
  // Every card under the strip, in child order (hidden ones included).
  std::vector<ObserverMainGroupItem*> Cards() const;

  void Awake() override;
  void OnDestroy() override;
};

// One pack card of the group detail page; its click selects the pack on the page.
class ObserverGroupItem : public engine::Component, public ObserverGroupCardParts {
 public:
  std::function<void(int32_t)> cb;

  static ObserverGroupItem* Build(engine::GameObject* parent);
  // Fills the card (front for pack 1, gap and gap time for the others), colours it for the
  // page's selection, keeps `callback` when one is given and calls it when this pack is the
  // selected one.
  void SetData(const GroupData& data, std::function<void(int32_t)> callback, int32_t curSelectGroupId);
  void OnBtnClick();
  // A card without a pack is hidden instead.
  void ChangeSelectState(bool isSelect);
};

// One member row of the group detail page.
class ObserverGroupMemberItem : public engine::Component {
 public:
  engine::ui::Image *rankImg = nullptr, *avatarImg = nullptr;
  engine::ui::Text *nameTxt = nullptr, *rankTxt = nullptr, *timeDiffTxt = nullptr;
  std::vector<std::string> rankSprites{"OB/Rank1", "OB/Rank2", "OB/Rank3"};
  std::optional<ObserverNearByDataFromHTTP> data;

  static ObserverGroupMemberItem* Build(engine::GameObject* parent);
  void SetMemberData(int32_t uid, int32_t groupLeaderID, int rank);
  // "00:00" for the leader, "--" for a member below 1 cm/s or a leader without live data,
  // else the distance between them at the member's speed.
  static std::string TimeDiff(int32_t uid, int32_t groupLeaderID);
};

class ObserverGroupDetailUI : public engine::Component {
 public:
  struct CompareData {
    int32_t uid = 0;
    int32_t realDistance = 0;
  };

  static ObserverGroupDetailUI* Build(engine::GameObject* parent);

  engine::ui::Button* backBtn = nullptr;
  engine::GameObject *groupContent = nullptr, *memberContent = nullptr;
  engine::ui::Text* memberTitle = nullptr;  // the chosen pack's name and its riders' count
  engine::ui::Text* gapCaption = nullptr;   // over the riders' times: what they time
  engine::ui::ScrollRect* groupScroll = nullptr;
  std::vector<SubscriptionToken> tokens;
  int32_t curSelectGroupId = -1;
  bool isInit = false;
  std::vector<ObserverGroupItem*> showItems;

  void UpdateGroupUI(const ObserverGroupData& data);
  void UpdateMemberItems(const std::vector<int32_t>& uids, int32_t leaderId);
  // The page's selection: rebuilds the member list of pack `groupId` and colours the cards.
  void OnSelectGroup(int32_t groupId);
  std::vector<ObserverGroupItem*> GroupCards() const;
  std::vector<ObserverGroupMemberItem*> MemberRows() const;
  // The member rows shown now, top to bottom.
  std::vector<ObserverGroupMemberItem*> ShownMemberRows() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void HideAll();
};

}  // namespace quorin
