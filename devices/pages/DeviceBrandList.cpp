/*
 * Builds a hidden panel once and refills it on every showing. Show relies on the parts that Build
 * creates and does not test them for null. It replaces the listeners and rows of the previous
 * call, then reads the brands from the current device type table.
 */
#include "devices/pages/DeviceBrandList.h"

#include "devices/bridge/DeviceTypeManager.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tweens.h"
#include "foundation/DialogKit.h"
#include "net/pictures/ImageCache.h"
#include "shell/I18N.h"

namespace quorin {

namespace {
}  // namespace

DeviceBrandList* DeviceBrandList::Build(engine::GameObject* parentObject) {
  auto* go = DialogKit::MakePanel(parentObject, "DeviceBrandList");
  go->SetActive(false);
  auto* list = go->AddComponent<DeviceBrandList>();
  list->bgAsBtn = DialogKit::MakeButton(go, "bgAsBtn", {0, 0}, {1920, 1080}, "").first;
  list->rect = DialogKit::MakeRect(go, "rect", {0, 0}, {500, 1080});
  list->title = DialogKit::MakeText(list->rect, "title", {0, 480}, {460, 50}, "", 22);
  list->closeButton = DialogKit::MakeButton(list->rect, "closeButton", {210, 480}, {50, 50}, "X").first;
  list->parent = DialogKit::MakeRect(list->rect, "parent", {0, -40}, {460, 900});
  return list;
}

const char* DeviceBrandList::TitleKey(BLEType type) {
  if (type == BLEType::Heart) return "DeviceBrandSupportOfHeart";
  if (type == BLEType::SpinningBike) return "DeviceBrandSupportOfSpinning";
  return "DeviceBrandSupportOfDevice";
}

void DeviceBrandList::Show(BLEType type) {
  title->SetText(Tr(TitleKey(type)));
  for (auto* b : {closeButton, bgAsBtn}) {
    // The buttons are reused, so without this removal each showing would add one more listener.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this] { Hide(); });
  }
  auto* rt = engine::ui::RectTransform::Of(rect);
  // Placed at its starting point before activation, so the panel is not seen at its old position
  // before it slides.
  rt->SetAnchoredPosition({-250, 0});
  gameObject()->SetActive(true);
  engine::ui::MoveXTo(rt, 0, 0.3);
  // The image's parent is the whole row, so the text goes with it. Rows are removed before the
  // table lookups; a slot without brands then shows an empty list, not the previous slot's.
  for (auto& e : entries) engine::GameObject::Destroy(e.image->gameObject()->parent());
  entries.clear();
  auto* types = DeviceTypeManager::current;
  if (!types) return;
  auto it = types->supportBandDict.find(type);
  if (it == types->supportBandDict.end()) return;
  // Rows are 60 high on a step of 70, so they sit at 420, 350, 280 with a gap of 10.
  float y = 420;
  for (const auto& brand : it->second) {
    auto* item = DialogKit::MakeRect(parent, "brandItem", {0, y}, {460, 60});
    auto* image = DialogKit::MakeImage(item, "image", {-180, 0}, {50, 50});
    auto* text = DialogKit::MakeText(item, "text", {40, 0}, {360, 50}, brand.name, 18);
    engine::StartRoutine(ImageCache::DownloadImage(brand.thumb, ImageTarget::Of(image)));
    entries.push_back({image, text});
    y -= 70;
  }
}

}  // namespace quorin
