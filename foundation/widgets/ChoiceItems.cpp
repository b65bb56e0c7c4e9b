/*
 * Choice is kept as one pointer in the manager, and the items poll it. A click writes that
 * pointer, and each item's Update then compares it with `this` and repaints when the answer has
 * changed, so the old and the new item switch without knowing each other. Callbacks run inside the
 * click, before the looks have followed. The later classes stand apart from this: a drop-down
 * entry and its hover arrow, a time axis that is rebuilt on each draw, and a panel that can be
 * closed.
 */
#include "foundation/widgets/ChoiceItems.h"

#include <cmath>
#include <cstdlib>

#include "engine/ui/Button.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"

namespace quorin {

namespace {
void Show(engine::ui::Image* img, bool on) {
  if (img) img->gameObject()->SetActive(on);
}

// Switches an item's chosen look when its state differs from the manager's choice: the select
// image instead of the normal one, and the labels through `labels(chosen)`.
template <typename Item, typename Labels>
void FollowChoice(Item& item, bool chosen, Labels&& labels) {
  // `selected` is the state last painted. Returning here keeps an item from rewriting its images
  // and labels on every frame, and it means a look set from elsewhere stays until the choice
  // flips.
  if (item.selected == chosen) return;
  item.selected = chosen;
  Show(item.selectImage, chosen);
  Show(item.normalImage, !chosen);
  labels(chosen);
}
}  // namespace

void ChoiceItem::SetManager(ChoiceItemManager* manager, int idx, std::function<void()> callback) {
  Init();
  itemManager = manager;
  index = idx;
  if (callback) clickCallback = std::move(callback);
}

// Texts and colours pair up by index; a text beyond the end of `colors` keeps its colour.
void ChoiceItem::Labels(const std::vector<engine::Color>& colors) {
  for (size_t i = 0; i < targetText.size(); ++i)
    if (targetText[i] && i < colors.size()) targetText[i]->color = colors[i];
}

void ChoiceItem::Init() {
  Show(normalImage, true);
  Show(highlightImage, false);
  Show(selectImage, false);
  Labels(targetTextStartColor);
}

void ChoiceItem::Update() {
  if (!itemManager) return;
  FollowChoice(*this, itemManager->selectItem == this,
               [this](bool chosen) { Labels(chosen ? targetTextEndColor : targetTextStartColor); });
}

void ChoiceItem::OnPointerClick(engine::ui::PointerEventData&) {
  // The manager is updated before the callback, so the callback already finds this item as the
  // chosen one.
  if (itemManager) itemManager->selectItem = this;
  if (clickCallback) clickCallback();
}

std::function<bool()> MultipleChoiceItem::machineIsSpinningOrRower;

void MultipleChoiceItem::SetManager(MultipleChoiceItemManager* manager, int idx, Util::NoneParamFunction callback) {
  itemManager = manager;
  index = idx;
  if (callback) clickCallback = std::move(callback);
}

void MultipleChoiceItem::SetManagerForHomepage(MultipleChoiceItemManager* manager, int idx,
                                               Util::IntParamFunction callback) {
  itemManager = manager;
  index = idx;
  if (callback) intClickback = std::move(callback);
}

void MultipleChoiceItem::SetShowImageContent(const std::string& sprite) {
  if (showImage) showImage->sprite = sprite;
}
void MultipleChoiceItem::SetNewImageState(bool isNew) { Show(newImage, isNew); }
void MultipleChoiceItem::SetLockImageState(bool isLock) { Show(lockImage, isLock); }

// The colour the label has at this moment becomes its unchosen colour, replacing whatever the
// field held. Set the label's colour before Start if it should be the one restored later.
void MultipleChoiceItem::Start() {
  if (targetText) targetTextStartColor = targetText->color;
}

void MultipleChoiceItem::Update() {
  if (!itemManager) return;
  FollowChoice(*this, itemManager->selectItem == this, [this](bool chosen) {
    if (targetText) targetText->color = chosen ? targetTextEndColor : targetTextStartColor;
  });
  // Unlike the choice, the confirmed look is written every frame without a test for change.
  confirmed = itemManager->confirmItem == this;
  Show(confirmImage, confirmed);
  if (icon && !iconSps.empty()) {
    // `iconSps` is read as chosen, not chosen, then the same pair again for when
    // machineIsSpinningOrRower returns true. The first item, unchosen, with that function
    // returning true gives 1 + 2 = 3. If the list has just two entries, 3 is out of range and the
    // icon keeps its sprite.
    size_t pick = selected ? 0 : 1;
    if (index == 0 && machineIsSpinningOrRower && machineIsSpinningOrRower()) pick += 2;
    if (pick < iconSps.size()) icon->sprite = iconSps[pick];
  }
}

void MultipleChoiceItem::OnPointerClick(engine::ui::PointerEventData&) {
  if (itemManager) itemManager->selectItem = this;
  Show(newImage, false);
  if (clickCallback) clickCallback();
  // Both callbacks run when both are set, the plain one first; this one also learns which item was
  // clicked.
  if (intClickback) intClickback(index);
}

PlayerMultiChoiceItem::PlayerMultiChoiceItem() : targetTextDisableColor(Util::GetColorFromString("#989DA3")) {}

void PlayerMultiChoiceItem::SetManager(PlayerMultiChoiceItemManager* manager, int idx) {
  itemManager = manager;
  index = idx;
}

// The reverse of MultipleChoiceItem: here the configured start colour is written to the label, not
// read from it.
void PlayerMultiChoiceItem::Start() {
  if (targetText) targetText->color = targetTextStartColor;
}

void PlayerMultiChoiceItem::SetSelectImageState() {
  if (!itemManager) return;
  FollowChoice(*this, itemManager->selectItem == this, [this](bool chosen) {
    if (targetText) targetText->color = chosen ? targetTextEndColor : targetTextStartColor;
  });
}

// Update doesn't call this, so call it after the manager's disableItem has been set. For any other
// item it does nothing.
void PlayerMultiChoiceItem::SetDisableImageState() {
  if (!itemManager || itemManager->disableItem != this) return;
  Show(disableImage, true);
  if (targetText) targetText->color = targetTextDisableColor;
}

void PlayerMultiChoiceItem::Update() { SetSelectImageState(); }

void PlayerMultiChoiceItem::OnPointerClick(engine::ui::PointerEventData&) {
  if (itemManager) itemManager->selectItem = this;
}

// The manager keeps no list; the item just gets the back pointer that its Update and click need.
void CircleItemManager::AddItem(CircleItem* item) {
  if (item) item->creator = this;
}

// This also hides the check images, which is why the hover handlers call it only while the item
// isn't selected.
void CircleItem::SetHighLightStatus(bool show) {
  Show(suspensionBg, show);
  Show(normalBg, !show);
  Show(checkBg, false);
  Show(checkMarkImage, false);
}

void CircleItem::Update() {
  if (!creator) return;
  bool chosen = creator->selectItem == this;
  // Acts on the two transitions only. While the choice stands still, the hover look set by the
  // pointer handlers is left alone.
  if (!selected && chosen) {
    selected = true;
    Show(suspensionBg, false);
    Show(normalBg, false);
    Show(checkBg, true);
    Show(checkMarkImage, true);
  } else if (selected && !chosen) {
    selected = false;
    Show(suspensionBg, false);
    Show(normalBg, true);
    Show(checkBg, false);
    Show(checkMarkImage, false);
  }
}

void CircleItem::OnPointerClick(engine::ui::PointerEventData&) {
  if (creator) creator->selectItem = this;
}
void CircleItem::OnPointerEnter(engine::ui::PointerEventData&) {
  if (!selected) SetHighLightStatus(true);
}
void CircleItem::OnPointerExit(engine::ui::PointerEventData&) {
  if (!selected) SetHighLightStatus(false);
}

CoastomDropItem::CoastomDropItem() : pressedColor(Util::GetColorFromString("#343D5A")) {}

void CoastomDropItem::Start() {
  if (!selfToggle) selfToggle = gameObject()->GetComponent<engine::ui::Toggle>();
  if (!itemImage) itemImage = gameObject()->GetComponentInChildren<engine::ui::Image>(true);
  // The listener below uses itemImage without a test, so it must not be added when the image is
  // missing.
  if (!selfToggle || !itemImage) return;
  auto* label = selfToggle->gameObject()->GetComponentInChildren<engine::ui::Text>(true);
  // The chosen entry is recognised by its text matching the drop-down's caption. This sets the
  // first colour; later changes arrive through the toggle.
  bool chosen = dropdown && dropdown->captionText && label && dropdown->captionText->text == label->text;
  itemImage->color = chosen ? pressedColor : normalColor;
  selfToggle->onValueChanged.AddListener([this](bool on) { itemImage->color = on ? pressedColor : normalColor; });
}

void DropDownEffectCtr::Start() { Show(arrow, false); }
void DropDownEffectCtr::OnPointerEnter(engine::ui::PointerEventData&) { Show(arrow, true); }
void DropDownEffectCtr::OnPointerExit(engine::ui::PointerEventData&) { Show(arrow, false); }

void CustomAxisItem::SetText(const std::string& t) {
  if (showText) showText->text = t;
}
void CustomAxisItem::SetWidth(float width) {
  if (layoutElement) layoutElement->flexibleWidthValue = width;
}

// With 400 s, four sections would be 60, 60, 60 and 220 (off by 160), and three would be 120, 120
// and 160 (off by 40), so the result is 3. With 500 s, four wins with 20 against 140.
int CustomAxisParent::GetItemsCount(int sec) const {
  if (sec < 180) return 1;
  if (sec < 240) return 3;
  // Three or four whole-minute sections: the count whose last label is nearest the others.
  int minutes = sec / 60;
  auto unevenness = [&](int count) {
    // Dividing before multiplying drops the fraction, so a section is a whole number of minutes.
    // The last one takes up the rest.
    int section = minutes / count * 60;
    int last = sec - (count - 1) * section;
    return std::abs(last - section);
  };
  return unevenness(4) <= unevenness(3) ? 4 : 3;
}

void CustomAxisParent::DrawItems(int sec) {
  for (auto* item : items_)
    if (item) engine::GameObject::Destroy(item->gameObject());
  items_.clear();
  engine::GameObject* where = parent ? parent : gameObject();
  int count = GetItemsCount(sec);
  int total = sec;
  // For 500 s this gives sections of 120: labels 2, 4 and 6, then the total as a time string, with
  // widths 120, 120, 120 and 140. The widths add up to `sec`. Below one minute the section is 0,
  // but then the single label takes the last branch and gets the full width.
  int section = total / 60 / count * 60;
  for (int k = 1; k <= count; ++k) {
    CustomAxisItem* item = nullptr;
    if (itemPrefab) {
      item = itemPrefab(where);
    } else {
      auto go = engine::GameObject::Create("AxisItem", where);
      item = go->AddComponent<CustomAxisItem>();
      item->showText = go->AddComponent<engine::ui::Text>();
      item->layoutElement = go->AddComponent<engine::ui::LayoutElement>();
    }
    // A builder may return null; that label is left out and the others are still made.
    if (!item) continue;
    if (k < count) {
      item->SetText(std::to_string(section / 60 * k));
      item->SetWidth(static_cast<float>(section));
    } else {
      item->SetText(Util::GetI18NTimeStr(total));
      item->SetWidth(static_cast<float>(sec - (count - 1) * section));
    }
    items_.push_back(item);
  }
}

void ChangeInfoCardUI::Start() {
  if (closeBtn) closeBtn->onClick.AddListener([this] { CloseInfoCard(); });
  if (applyBtn) applyBtn->onClick.AddListener([this] { ApplyChanges(); });
}

// Hides the panel without destroying it, so its fields and listeners remain for the next showing.
void ChangeInfoCardUI::CloseInfoCard() { gameObject()->SetActive(false); }

}  // namespace quorin
