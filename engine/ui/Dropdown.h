// A drop-down: a list of options, the chosen index shown in a caption, and a list of entries
// (toggles with a label) that opens on a tap and closes when an entry is picked.
//
//   auto* region = go->AddComponent<ui::Dropdown>();
//   region->captionText = caption;
//   region->AddOptions({"Europe", "Asia"});
//   region->onValueChanged.AddListener([](int i) { ... });
//   region->Click();                       // opens the list: child "Dropdown List"
//   region->PickOption(1);                 // a rider's tap on the entry "Asia"
//
// While the list is open a full-screen blocker below it catches taps elsewhere and closes it.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace quorin::engine::ui {

class Toggle;

struct OptionData {
  std::string text;
  std::string image;  // sprite name, may be empty
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
 public:
  Text* captionText = nullptr;
  Image* captionImage = nullptr;
  // Height of one entry of the open list.
  float itemHeight = 40;
  // The open list's look: its ground, the chosen entry's ground and the entries' text (light on
  // dark, as a list on the app's pages reads), the text's size (0: the caption's) and its
  // indent from the entry's left edge.
  Color listColor{0.18f, 0.2f, 0.25f, 1};
  Color chosenItemColor{0.29f, 0.32f, 0.4f, 1};
  Color itemTextColor{0.93f, 0.94f, 0.96f, 1};
  // A thin frame round the open list, so that it stands out from the page it opens over
  // (clear: none).
  Color listEdgeColor{1, 1, 1, 0.18f};
  int itemFontSize = 0;
  float itemIndent = 16;
  // Called for each entry object as the list opens (index), so pages can decorate entries.
  std::function<void(GameObject* item, int index)> onItemCreated;
  UIEvent<int> onValueChanged;

  const std::vector<OptionData>& options() const { return options_; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& options);
  void ClearOptions();
  int value() const { return value_; }
  // Chooses an option (clamped to the list); listeners hear of a change.
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  // Shows the chosen option in the caption.
  void RefreshShownValue();

  // Opens the list of entries (a child object "Dropdown List"); closes it.
  void Show();
  void Hide();
  bool IsExpanded() const;
  // The open list, or nullptr.
  GameObject* ListObject() const;
  // A rider's tap on the drop-down (opens the list); true when it opened.
  bool Click();
  // A rider's tap on entry `index` of the open list; true when the entry took the tap.
  bool PickOption(int index);

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnCancel(BaseEventData& e) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Set(int v, bool notify);
  std::vector<OptionData> options_;
  int value_ = 0;
  std::weak_ptr<GameObject> list_, blocker_;
  std::vector<Toggle*> items_;
};

}  // namespace quorin::engine::ui
