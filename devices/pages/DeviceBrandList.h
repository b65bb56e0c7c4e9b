// The supported-brand list of one slot, opened from a slot row's brand strip on the home device
// page: a panel that slides in from the left with one entry (name and picture) per brand of the
// boot configuration's table.
//
//   auto* list = DeviceBrandList::Build(page);
//   list->Show(BLEType::Heart);        // titled "DeviceBrandSupportOfHeart"
//
// Main thread only.
#pragma once

#include <vector>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class DeviceBrandList : public engine::Component {
 public:
  struct Entry {
    engine::ui::Image* image;
    engine::ui::Text* text;
  };
  engine::GameObject *parent = nullptr, *rect = nullptr;
  engine::ui::Button *closeButton = nullptr, *bgAsBtn = nullptr;
  engine::ui::Text* title = nullptr;
  std::vector<Entry> entries;

  // The list (hidden) under `parent`.
  static DeviceBrandList* Build(engine::GameObject* parentObject);
  // The title key of a slot's list.
  static const char* TitleKey(BLEType type);
  // Fills the list with the slot's brands and slides it in.
  void Show(BLEType type);
  void Hide() { gameObject()->SetActive(false); }
};

}  // namespace quorin
