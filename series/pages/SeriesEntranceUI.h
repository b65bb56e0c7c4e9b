// The entrance list of the series page: one card per series of the store (cover, name, enrolled
// count, dates, the enrolled badge and a countdown refreshed every frame) in a window of cards
// that is refilled as the rider scrolls. Tapping a card loads the series' detail, then opens the
// detail page's leg list for an enrolled rider or the series' introduction web page.
//
//   entrance->SetContent();
//   entrance->Item(0)->clickButton->Click();
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "series/SeriesRecords.h"

namespace quorin {

class SeriesEntranceItem : public engine::Component {
 public:
  engine::ui::Button* clickButton = nullptr;
  engine::ui::Image* showImage = nullptr;
  engine::ui::Text *nameText = nullptr, *timeText = nullptr, *remainTimeText = nullptr, *enrollNumText = nullptr,
                   *enrolledTxt = nullptr;
  engine::GameObject* enrolledObj = nullptr;
  std::optional<SeriesEntranceInfo> info;

  // Fills the card; a tap selects its series, then runs `callback`.
  void SetContent(const SeriesEntranceInfo& series, std::function<void()> callback);
  const std::optional<SeriesEntranceInfo>& GetInfo() const { return info; }
  void Update() override;
  // The countdown text and whether it is the grey "over" form, at server time `nowMs`.
  static std::string Countdown(const SeriesEntranceInfo& s, int64_t nowMs, bool* over = nullptr);
  // "yyyy.MM.dd" of a time in seconds, in local time.
  static std::string Day(int64_t seconds);
};

class SeriesEntranceUI : public engine::Component {
 public:
  static constexpr int kCards = 5;  // the shown cards plus the two refilled at the ends

  engine::GameObject* content = nullptr;
  int firstIndex = 0;

  static SeriesEntranceUI* Build(engine::GameObject* parent);

  // Lays out the cards for the store's series from the first.
  void SetContent();
  void UpdateItemMethod(SeriesEntranceItem* row, int index);
  // Fetches the covers (only the first seven push theirs into a shown card).
  void DownLoadImage();
  SeriesEntranceItem* GetItemByMeid(int mid) const;
  // Runs the tap handling of a series (the detail, then the leg list or the intro page).
  void ItemClick(const SeriesEntranceInfo& series);
  // The list back at its first card (one frame later).
  void ScrollZero();
  // Scrolls so that series `index` is the first card.
  void ScrollTo(int index);
  void ForceFresh();
  SeriesEntranceItem* Item(int slot) const;

 private:
  void OnTap();
  std::vector<SeriesEntranceItem*> items_;
};

}  // namespace quorin
