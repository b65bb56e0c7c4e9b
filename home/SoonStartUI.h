// The soon-start strip of the home page: the races and group practices the rider enrolled in
// that start soon or have started, from the home data store's soon-start list, one row each
// (`SoonStartItem`) with a separator under every row but the last. A tap opens the event's page
// once its detail has been read. Rows are reused between fills; their texts do not count down.
//
//   strip->FreshUI();
//   strip->items[0]->tipMsg->text;   // "The competition you signed up for will begin in 30min"
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "net/api/records/ContentRecords.h"

namespace quorin {

class SoonStartItem : public engine::Component {
 public:
  engine::ui::Text* tipMsg = nullptr;
  engine::ui::Button* bt = nullptr;
  engine::GameObject* underline = nullptr;
  api::OrderActivityItem data;
  bool hasData = false;

  void SetContent(const api::OrderActivityItem& info, bool showUnderline);
  void ShowTime();
  // "59second", "1min", "1hour1min": whole units, no seconds from a minute on.
  static std::string GetI18NTimeStr(int64_t sec);
  void OnClick();
  // The seconds to the start now: the entry's time less the whole seconds since it came.
  int64_t SecondsLeft() const;
  // The row counts down: its text follows the time left as it changes.
  void Update() override;

 private:
  double receivedAt_ = 0;     // loop time when the entry came
  int64_t shownLeft_ = -1;    // the time left the text shows
};

class SoonStartUI : public engine::Component {
 public:
  // Neighbours installed by the app: the device check reset, the rider's machine, and opening an
  // entry's event (type 0 selects the stored race first; its page after the detail is read).
  struct Hooks {
    std::function<void()> resetDeviceCheck;
    std::function<bool()> rower;
    std::function<void(int64_t type, int eid)> openEvent;
  };
  static inline Hooks hooks;

  std::vector<SoonStartItem*> items;
  std::vector<engine::ui::Text*> rows;  // the rows' texts, in row order
  std::vector<api::OrderActivityItem> mData;

  static SoonStartUI* Create(engine::GameObject* page);
  void OnEnable() override;
  // Refills from the store; hides the strip when there is nothing to show.
  void FreshUI();
  void SetContent();
  // "MM:SS" (or "H:MM:SS") until the start; "started" below 1 s.
  static std::string StartsIn(int64_t seconds);
};

}  // namespace quorin
