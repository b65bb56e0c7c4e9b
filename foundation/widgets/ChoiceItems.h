// Rows of selectable items where one item is the chosen one. A manager holds the chosen (and
// confirmed or disabled) item; a click makes an item the chosen one; every item compares itself
// with its manager once per frame and switches its own look. No item tells another anything.
//
//   ChoiceItemManager rooms;
//   for (int i = 0; i < 3; ++i) items[i]->SetManager(&rooms, i, [=] { Pick(i); });
//   rooms.SetSelectItem(items[1]);     // item 1 shows its chosen look on the next frame
//
// Main thread only. Managers must outlive their items' frames (pages own both).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class ChoiceItem;
class MultipleChoiceItem;
class PlayerMultiChoiceItem;
class CircleItem;

class ChoiceItemManager {
 public:
  // Starts with nothing chosen.
  ChoiceItem* selectItem = nullptr;
  void SetSelectItem(ChoiceItem* item) { selectItem = item; }
};

class ChoiceItem : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  int index = 0;
  engine::ui::Image* normalImage = nullptr;
  engine::ui::Image* highlightImage = nullptr;
  engine::ui::Image* selectImage = nullptr;
  std::vector<engine::ui::Text*> targetText;
  std::vector<engine::Color> targetTextStartColor, targetTextEndColor;
  bool selected = false;
  ChoiceItemManager* itemManager = nullptr;
  std::function<void()> clickCallback;

  // Resets the look, stores manager and index, and the callback when one is given.
  void SetManager(ChoiceItemManager* manager, int idx, std::function<void()> callback = nullptr);
  void Init();
  void Update() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;

 private:
  void Labels(const std::vector<engine::Color>& colors);
};

class MultipleChoiceItemManager {
 public:
  MultipleChoiceItem* selectItem = nullptr;
  MultipleChoiceItem* confirmItem = nullptr;
  void SetSelectItem(MultipleChoiceItem* item) { selectItem = item; }
  void SetConfirmItem(MultipleChoiceItem* item) { confirmItem = item; }
};

// Items with chosen and confirmed states, new-item and lock badges and, for the first item,
// icons that depend on the rider's machine.
class MultipleChoiceItem : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  // True while the rider's machine is a spinning bike or a rower; the app points it at the
  // device layer's connect mode.
  static std::function<bool()> machineIsSpinningOrRower;

  int index = 0;
  engine::ui::Image* selectImage = nullptr;
  engine::ui::Image* normalImage = nullptr;
  engine::ui::Image* showImage = nullptr;
  engine::ui::Image* confirmImage = nullptr;
  engine::ui::Image* newImage = nullptr;
  engine::ui::Image* lockImage = nullptr;
  engine::ui::Text* targetText = nullptr;
  engine::Color targetTextEndColor = engine::Color::White();
  engine::ui::Image* icon = nullptr;
  std::vector<std::string> iconSps;
  bool selected = false;
  bool confirmed = false;
  MultipleChoiceItemManager* itemManager = nullptr;
  engine::Color targetTextStartColor = engine::Color::White();
  Util::NoneParamFunction clickCallback;
  Util::IntParamFunction intClickback;

  void SetManager(MultipleChoiceItemManager* manager, int idx, Util::NoneParamFunction callback = nullptr);
  void SetManagerForHomepage(MultipleChoiceItemManager* manager, int idx, Util::IntParamFunction callback = nullptr);
  void SetShowImageContent(const std::string& sprite);
  void SetNewImageState(bool isNew);
  void SetLockImageState(bool isLock);
  void Start() override;
  void Update() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;
};

class PlayerMultiChoiceItemManager : public engine::Component {
 public:
  PlayerMultiChoiceItem* selectItem = nullptr;
  PlayerMultiChoiceItem* confirmItem = nullptr;
  PlayerMultiChoiceItem* disableItem = nullptr;
  void SetSelectItem(PlayerMultiChoiceItem* item) { selectItem = item; }
  void SetDisableItem(PlayerMultiChoiceItem* item) { disableItem = item; }
  void SetConfirmItem(PlayerMultiChoiceItem* item) { confirmItem = item; }
};

class PlayerMultiChoiceItem : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  engine::ui::Image* normalImage = nullptr;
  engine::ui::Image* disableImage = nullptr;
  engine::ui::Image* selectImage = nullptr;
  engine::ui::Text* targetText = nullptr;
  engine::Color targetTextStartColor = engine::Color::White();
  engine::Color targetTextEndColor = engine::Color::White();
  engine::Color targetTextDisableColor;
  int index = 0;
  PlayerMultiChoiceItemManager* itemManager = nullptr;
  bool selected = false;

  PlayerMultiChoiceItem();
  void SetManager(PlayerMultiChoiceItemManager* manager, int idx);
  void SetSelectImageState();
  void SetDisableImageState();
  void Start() override;
  void Update() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;
};

class CircleItemManager {
 public:
  CircleItem* selectItem = nullptr;
  CircleItem* confirmItem = nullptr;
  void AddItem(CircleItem* item);
  void SetConfirmItem(CircleItem* item) { confirmItem = item; }
  void SetSelectItem(CircleItem* item) { selectItem = item; }
};

class CircleItem : public engine::Component,
                   public engine::ui::IPointerClickHandler,
                   public engine::ui::IPointerEnterHandler,
                   public engine::ui::IPointerExitHandler {
 public:
  int index = 0;
  engine::ui::Image* checkBg = nullptr;
  engine::ui::Image* checkMarkImage = nullptr;
  engine::ui::Image* normalBg = nullptr;
  engine::ui::Image* suspensionBg = nullptr;
  bool selected = false;
  bool confirmed = false;
  CircleItemManager* creator = nullptr;

  void SetManager(CircleItemManager* ctr) { creator = ctr; }
  // Hover look: the hover background instead of the normal one.
  void SetHighLightStatus(bool show);
  void Update() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
};

// An entry of a drop-down list that highlights the chosen entry.
class CoastomDropItem : public engine::Component {
 public:
  engine::ui::Dropdown* dropdown = nullptr;
  engine::ui::Toggle* selfToggle = nullptr;
  engine::ui::Image* itemImage = nullptr;
  engine::Color normalColor{0, 0, 0, 0};
  engine::Color pressedColor;
  CoastomDropItem();
  void Start() override;
};

// A drop-down's hover arrow.
class DropDownEffectCtr : public engine::Component,
                          public engine::ui::IPointerClickHandler,
                          public engine::ui::ICancelHandler,
                          public engine::ui::IPointerEnterHandler,
                          public engine::ui::IPointerExitHandler {
 public:
  engine::ui::Image* arrow = nullptr;
  bool isClick = false;
  void Start() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override { isClick = true; }
  void OnCancel(engine::ui::BaseEventData& e) override { isClick = false; }
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
};

// One label of a time axis; its flexible width is its share of the row.
class CustomAxisItem : public engine::Component {
 public:
  engine::ui::Text* showText = nullptr;
  engine::ui::LayoutElement* layoutElement = nullptr;
  void SetText(const std::string& t);
  void SetWidth(float width);
};

// A row of time labels under a chart, one per whole-minute section. Up to 3 minutes one label;
// from 3 to 4 minutes three; from 4 minutes on three or four: the count whose last section is
// closest to the others' width (four at a tie), so the row looks even.
class CustomAxisParent : public engine::Component {
 public:
  // Builds one label (the engine has no object cloning); when unset a bare label is made.
  std::function<CustomAxisItem*(engine::GameObject* parent)> itemPrefab;
  engine::GameObject* parent = nullptr;
  int GetItemsCount(int sec) const;
  // Replaces the labels of the last draw by the labels for `sec` seconds.
  void DrawItems(int sec);
  const std::vector<CustomAxisItem*>& Items() const { return items_; }

 private:
  std::vector<CustomAxisItem*> items_;
};

// The card-change panel: close hides it; apply changes nothing.
class ChangeInfoCardUI : public engine::Component {
 public:
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* applyBtn = nullptr;
  engine::ui::Image* headImage = nullptr;
  engine::ui::Image* headFrameImg = nullptr;
  engine::ui::Text* nicknameText = nullptr;
  engine::ui::Text* cardNameText = nullptr;
  engine::ui::Text* cardFromText = nullptr;
  void Start() override;
  void CloseInfoCard();
  void ApplyChanges() {}
};

}  // namespace quorin
