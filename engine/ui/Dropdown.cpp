/*
 * Keeps a chosen index in step with its caption and builds the open list anew on each Show. A tap
 * on an entry reaches the toggle's listener, which sets the value and then calls Hide. The weak
 * list_ handle alone decides whether the drop-down counts as open. items_ holds plain pointers
 * into the list, so Hide clears it together with the handles. The blocker is created without a
 * parent, so it does not go away with the drop-down and Hide has to remove it.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace quorin::engine::ui {
namespace {
// Catches taps outside an open list.
class DropdownBlocker : public Component, public IPointerClickHandler {
 public:
  std::function<void()> onTap;
  void OnPointerClick(PointerEventData&) override {
    if (onTap) onTap();
  }
};
}  // namespace

void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  // Fits the old index to the new options and notifies if it had to move: index 4 with three
  // options becomes 2. An index that still fits makes Set return early, so the refresh below is
  // what brings the new text into the caption.
  Set(value_, true);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (auto& t : texts) options_.push_back({t, ""});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
  int count = static_cast<int>(options_.size());
  // An empty list is handled apart because std::clamp needs a lower bound that is not above the
  // upper one, and count - 1 would be -1.
  int c = count == 0 ? 0 : std::clamp(v, 0, count - 1);
  if (c == value_) return;
  value_ = c;
  RefreshShownValue();
  // Runs last, so listeners already see the new value and caption.
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  // With no options value_ is 0, which is not below the size 0, so the caption goes blank.
  const OptionData* o = value_ < static_cast<int>(options_.size()) ? &options_[static_cast<size_t>(value_)] : nullptr;
  if (captionText) captionText->text = o ? o->text : "";
  if (captionImage) {
    captionImage->sprite = o ? o->image : "";
    captionImage->SetEnabled(o && !o->image.empty());
  }
}

GameObject* Dropdown::ListObject() const {
  auto l = list_.lock();
  // A handle can still lock an object that is already marked destroyed, so both are checked.
  return l && !l->destroyed() ? l.get() : nullptr;
}

bool Dropdown::IsExpanded() const { return ListObject() != nullptr; }

void Dropdown::Show() {
  if (!IsInteractable() || IsExpanded() || options_.empty()) return;
  // The list draws above the page: its own canvas with a high order, blocking what is below.
  auto list = GameObject::Create("Dropdown List", gameObject());
  auto* canvas = list->AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = 30000;
  auto* rt = RectTransform::Of(list.get());
  // Anchored along the drop-down's bottom edge with the pivot at the list's own top, so it grows
  // downwards: three entries of height 40 make it 120 tall.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 0};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {0, itemHeight * static_cast<float>(options_.size())};
  list->AddComponent<Image>()->color = listColor;
  auto* group = list->AddComponent<ToggleGroup>();
  // Lets a tap on the chosen entry switch it off, which the listener below takes as keeping the
  // value and closing.
  group->allowSwitchOff = true;
  items_.clear();
  for (size_t i = 0; i < options_.size(); ++i) {
    auto item = GameObject::Create("Item " + std::to_string(i) + ": " + options_[i].text, list.get());
    auto* irt = RectTransform::Of(item.get());
    irt->anchorMin = {0, 1};
    irt->anchorMax = {1, 1};
    irt->pivot = {0.5f, 1};
    irt->sizeDelta = {0, itemHeight};
    // Entries stack down from the list's top: with height 40, entry 2 sits at -80.
    irt->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
    const bool chosen = static_cast<int>(i) == value_;
    auto* bg = item->AddComponent<Image>();
    bg->color = chosen ? chosenItemColor : listColor;
    auto* toggle = item->AddComponent<Toggle>();
    toggle->targetGraphic = bg;
    toggle->transition = Transition::None;
    // Set silently and before the listener is added, so that opening the list is not taken for a
    // pick.
    toggle->SetIsOnWithoutNotify(chosen);
    toggle->SetGroup(group);
    auto label = GameObject::Create("Item Label", item.get());
    auto* lrt = RectTransform::Of(label.get());
    lrt->SetStretch();
    lrt->sizeDelta = {-2 * itemIndent, 0};
    auto* text = label->AddComponent<Text>();
    text->text = options_[i].text;
    text->color = itemTextColor;
    // The entry's own size wins, then the caption's, then the default of Text.
    text->fontSize = itemFontSize > 0 ? itemFontSize : captionText ? captionText->fontSize : text->fontSize;
    text->alignment = TextAnchor::MiddleLeft;
    text->raycastTarget = false;
    int index = static_cast<int>(i);
    std::weak_ptr<GameObject> self = gameObject()->Handle();
    toggle->onValueChanged.AddListener([this, self, index](bool on) {
      // The handle is checked before `this` is touched, since the toggle may outlive the
      // drop-down.
      if (!self.lock()) return;
      if (!on) {
        // Switched off by another entry's pick (already on): that pick closes the list. Off with
        // none on: a tap on the chosen entry, which keeps its value and closes the list.
        for (Toggle* t : items_)
          if (t->isOn()) return;
        Hide();
        return;
      }
      SetValue(index);
      Hide();
    });
    items_.push_back(toggle);
    if (onItemCreated) onItemCreated(item.get(), index);
  }
  if (listEdgeColor.a > 0) {
    // The frame is drawn after the entries, over their outer pixels.
    auto edge = GameObject::Create("Edge", list.get());
    RectTransform::Of(edge.get())->SetStretch();
    struct Side {
      const char* name;
      Vector2 min, max, pivot, size;
    } sides[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 2}},
                 {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 2}},
                 {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {2, 0}},
                 {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {2, 0}}};
    for (const Side& side : sides) {
      auto line = GameObject::Create(side.name, edge.get());
      auto* lrt = RectTransform::Of(line.get());
      lrt->anchorMin = side.min;
      lrt->anchorMax = side.max;
      lrt->pivot = side.pivot;
      lrt->sizeDelta = side.size;
      lrt->SetAnchoredPosition({0, 0});
      auto* img = line->AddComponent<Image>();
      img->color = listEdgeColor;
      img->raycastTarget = false;
    }
  }
  // Until here IsExpanded is false, also while onItemCreated runs for the entries.
  list_ = list->Handle();

  auto blocker = GameObject::Create("Blocker");
  auto* bc = blocker->AddComponent<Canvas>();
  // One below the list's 30000: the blocker covers canvases of lower order but leaves the entries
  // tappable.
  bc->sortingOrder = 29999;
  RectTransform::Of(blocker.get())->SetStretch();
  // The image shows nothing but gives the raycast something to hit.
  blocker->AddComponent<Image>()->color = Color::Clear();
  std::weak_ptr<GameObject> self = gameObject()->Handle();
  blocker->AddComponent<DropdownBlocker>()->onTap = [this, self] {
    if (self.lock()) Hide();
  };
  blocker_ = blocker->Handle();
}

void Dropdown::Hide() {
  for (auto* w : {&list_, &blocker_}) {
    auto go = w->lock();
    if (go && !go->destroyed()) {
      // Raycasts skip inactive objects, so the list and blocker stop taking taps at once, whenever
      // the destruction itself completes.
      go->SetActive(false);
      GameObject::Destroy(go.get());
    }
    w->reset();
  }
  items_.clear();
}

bool Dropdown::Click() {
  if (!gameObject()->activeInHierarchy()) return false;
  // Sends a real tap through the event system. The result is the state afterwards, so a tap that
  // closes an open list gives false.
  EventSystem::Click(gameObject());
  return IsExpanded();
}

bool Dropdown::PickOption(int index) {
  if (!IsExpanded() || index < 0 || index >= static_cast<int>(items_.size())) return false;
  // The chosen entry's tap only closes the list (its toggle's listener sees to it).
  return EventSystem::Click(items_[static_cast<size_t>(index)]->gameObject());
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }
void Dropdown::OnCancel(BaseEventData&) { Hide(); }

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The blocker is no child of this object, so without this it would stay over the page and keep
  // taking taps.
  Hide();
}

void Dropdown::OnDestroy() { Hide(); }

}  // namespace quorin::engine::ui
