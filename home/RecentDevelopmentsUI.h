// The recent developments feed of the home page: one item per notice of the home data store,
// with the publisher's avatar, name and title line, the text, up to three thumbnails (loaded one
// after the other in time: half a second per position in the feed, 0.2 s per further
// thumbnail) and the jump to what the notice is about once the rider's machine fits it. Item
// views are reused between fills; surplus ones are hidden.
//
//   auto* feed = RecentDevelopmentsUI::Create(page);
//   feed->FreshUI();                          // after each notice reply
//   feed->items[0]->jumpBtn->Click();         // opens the notice's target
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/api/records/ContentRecords.h"

namespace quorin {

// Targets of notices whose pages live in subsystems above the home pages; each empty hook
// logs that nobody took the jump.
struct NoticeTargetHooks {
  // WorkoutUI.jumpFromActivities(mode, cid, id, fail).
  std::function<void(int64_t mode, int64_t cid, int64_t id, std::function<void()> fail)> jumpWorkout;
  // EventManager.selectedInfo = the stored event `id`.
  std::function<void(int64_t id)> selectEvent;
  // The event `id` just read becomes the selected one (before its page opens).
  std::function<void(int64_t id)> adoptEvent;
  // MusicMatchManager.mwid = id.
  std::function<void(int64_t mwid)> setMusicMatchMwid;
  // JoinEventManager.EnterTargetClass(id, first class).
  std::function<void(int64_t id, bool firstClass)> enterTargetClass;
  // JoinEventManager.EnterFreeRow; `entered` once the entry succeeded.
  std::function<void(std::function<void()> entered)> enterFreeRow;
};

class RecentDevelopmentsItem : public engine::Component {
 public:
  static inline NoticeTargetHooks hooks;

  engine::ui::Image* avatar = nullptr;
  engine::ui::Text *nickname = nullptr, *position = nullptr, *des = nullptr;
  std::optional<api::NoticeItem> data;
  engine::ui::Image* singleImg = nullptr;
  engine::GameObject* singleImgGo = nullptr;
  engine::GameObject* tripImg = nullptr;
  engine::ui::Image* tripImgs[3] = {};
  engine::GameObject* tripImgGo[3] = {};
  engine::ui::Button* singleBtn = nullptr;
  engine::ui::Button* tripBtns[3] = {};
  engine::ui::Button* jumpBtn = nullptr;
  engine::GameObject* lookDetail = nullptr;
  int selfIndex = 0;
  // Game time at which each thumbnail load of the last fill began (single: slot 0).
  std::vector<std::pair<int, double>> thumbLoadsStarted;

  // Builds an item view under `parent`.
  static RecentDevelopmentsItem* Create(engine::GameObject* parent, const std::string& name);
  void Awake() override;
  // Fills the item with `notice` at feed position `index`.
  void SetContent(const api::NoticeItem& notice, int index);
  // A thumbnail click: the click report, then the full-size picture.
  void OnImageBtnClick(int index);
  // The notice click (the jump button).
  void OnJumpClick();

 private:
  void LoadThumb(engine::ui::Image* img, int slot, std::string url, double delay);
  void SendReport(const char* content);
  void OpenMusicRace();
  void HintDialog(const std::string& key);
};

class RecentDevelopmentsUI : public engine::Component {
 public:
  // The column's height, a card's, a card's without pictures (its plate ends under its text) and
  // the gap from one card to the next.
  static constexpr float kColumnHeight = 700, kCardHeight = 220, kTextCardHeight = 110, kCardGap = 10;
  static constexpr float kCardStep = kCardHeight + kCardGap;
  engine::GameObject* parent = nullptr;
  const std::vector<api::NoticeItem>* mData = nullptr;
  std::vector<RecentDevelopmentsItem*> items;
  int itemsMade = 0;  // item views made from the template so far

  static RecentDevelopmentsUI* Create(engine::GameObject* page);
  void Awake() override;
  void OnEnable() override;
  // Refills from the home data store, or hides the feed when it holds no notice.
  void FreshUI();
  // Fills with `notices` (the store's list, not a copy).
  void Fill(const std::vector<api::NoticeItem>& notices);
};

}  // namespace quorin
