// The quick-play start page (page QuickPlayUI): the server's groups of large and small mode
// cards (small cards paired into columns), the row of further cards, the tip panel of a group's
// description and the friend panel with the friends riding in a card's mode, each with a join
// button that follows the friend. A card's tap starts its mode (Util::Join).
//
//   auto* page = QuickPlayUI::Build(canvas);   // shown: the start page is asked for
//   page->Groups()[0]->Cards()[0]->startBtn->Click();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "shell/MessageHub.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class QuickPlayItem : public engine::Component {
 public:
  engine::ui::Button* startBtn = nullptr;
  engine::ui::Text *titleText = nullptr, *totalNumText = nullptr, *friendText = nullptr;
  engine::GameObject *titleObj = nullptr, *gift = nullptr, *friendObj = nullptr;
  engine::ui::Button* joinButton = nullptr;
  std::string placeholder;  // the look's background until the card image is there
  std::string imageUrl;
  float preferredHeight = 0;
  QuickPlayInfo _info;
  QuickPlayUIType _uiType = QuickPlayUIType::Sub;

  static QuickPlayItem* Create(engine::GameObject* parent, const std::string& name);
  void SetContent(const QuickPlayInfo& card, QuickPlayUIType look);
};

class QuickPlayGroupItem : public engine::Component {
 public:
  static constexpr float bigHeight = 180, smallHeight = 85;
  // Column width and pitch of the cards; a group's least width (its title row).
  static constexpr float kColumnWidth = 300, kColumnPitch = 320, kMinWidth = 620;
  engine::ui::Text* nameText = nullptr;
  engine::ui::Button* detailButton = nullptr;
  engine::GameObject* content = nullptr;
  QuickPlayGroup group;

  // The columns of a group's cards by style: two small cards in a row share a column, a
  // large card or a lone small card has its own, another style an empty one (card indexes).
  static std::vector<std::vector<size_t>> Columns(const std::vector<QuickPlayInfo>& cards);
  void SetContent(const QuickPlayGroup& g);
  std::vector<engine::GameObject*> ColumnObjects() const { return columns_; }
  std::vector<QuickPlayItem*> Cards() const;

 private:
  std::vector<engine::GameObject*> columns_;
};

class QuickPlayTipUI : public engine::Component {
 public:
  engine::ui::Text *topText = nullptr, *showText = nullptr;
  engine::ui::Button* closeButton = nullptr;
  void SetContent(const std::string& title, const std::string& content);
};

class FriendInfoItem : public engine::Component {
 public:
  static constexpr int limitWidth = 232;
  engine::ui::Text *nameText = nullptr, *descriptionText = nullptr;
  engine::ui::Button* joinButton = nullptr;
  FriendInfo _info;
  int _type = 0;
  void SetContent(int type, const FriendInfo& info);
  void OnJoin();

 private:
  engine::Task<void> Reenable();
};

class QuickPlayFriendUI : public engine::Component {
 public:
  engine::ui::Text* topText = nullptr;
  engine::ui::Button *closeButton = nullptr, *lookButton = nullptr;
  engine::GameObject *content = nullptr, *noFriendObj = nullptr;
  int _type = 0;
  std::string _name;
  bool requestData = false;
  bool built = false;

  void OnEnable() override;
  void SetContent(int type, const std::string& name);
  void GetRankData(bool add);
  // The list asks for more (its last row was laid out).
  void RequestRankData();
  // Fills row `row` with the friend at `index` (other indexes leave it).
  void UpdateItemMethod(FriendInfoItem* row, size_t index);
  std::vector<FriendInfoItem*> Rows() const;

 private:
  void InitList();
  std::vector<engine::GameObject*> rows_;
};

class QuickPlayUI : public engine::Component {
 public:
  static QuickPlayUI* Build(engine::GameObject* parent);
  static inline QuickPlayUI* instance = nullptr;

  engine::ui::Button* backButton = nullptr;
  engine::GameObject *groupContent = nullptr, *subContent = nullptr;
  QuickPlayTipUI* tipUI = nullptr;
  QuickPlayFriendUI* friendUI = nullptr;
  int loads = 0;  // start-page loads finished

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void SetUI();
  void SetContent();
  void OnBack();
  std::vector<QuickPlayGroupItem*> Groups() const;
  std::vector<QuickPlayItem*> SubCards() const;

 private:
  std::vector<SubscriptionToken> subs_;
  std::vector<engine::GameObject*> groups_, subs_cards_;
  bool built_ = false;
};

// Slides two buttons in from the side each time it is shown (the left one first).
class QuickPlayAnim : public engine::Component {
 public:
  engine::GameObject *leftBtn = nullptr, *rightBtn = nullptr;
  engine::Vector3 animPosOffset{660, 0, 0};
  float animTime = 0.2f, animTimeOffest = 0.06f;
  engine::Vector3 leftStart, leftEnd, rightStart, rightEnd;
  void GetStartAndEndPos();
  void SetStartPos();
  void CutInAnimPlay();
  void OnEnable() override { CutInAnimPlay(); }
  void OnDisable() override { SetStartPos(); }

 private:
  engine::Task<void> Slide(engine::GameObject* go, engine::Vector3 from, engine::Vector3 to, float delay);
};

}  // namespace quorin
