/*
 * Assembles dialog and page widgets from a few nested builders: the text, image and button makers
 * create a MakeRect child and add components to it, and the page pieces then move it to their own
 * anchors. The remaining functions restyle or resize objects that already exist. They find some
 * parts by child name ("Text", "StatusSymbol", "Edge"), so those names must stay in step with the
 * code that creates them.
 */
#include "foundation/DialogKit.h"

#include <algorithm>

#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/UtilColor.h"

namespace quorin::DialogKit {

engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return go.get();
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& text, int fontSize) {
  auto* t = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Text>();
  t->raycastTarget = false;
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  return t;
}

namespace {

// The lowest edge (canvas space) of the shown texts and pictures under `go`; `low` when none is lower.
float LowestDrawn(const engine::GameObject* go, float low, const engine::GameObject* plate,
                  std::initializer_list<const engine::GameObject*> skip) {
  for (auto& child : go->children()) {
    const engine::GameObject* c = child.get();
    // Leaving out an object leaves out everything under it, whereas an empty text or a fully
    // transparent image below only fails to count itself and its children are still visited.
    if (!c->activeInHierarchy() || c == plate || std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
    if (auto* rt = engine::ui::RectTransform::Find(c); rt && rt->overlay) continue;
    const auto* text = c->GetComponent<engine::ui::Text>();
    const auto* image = c->GetComponent<engine::ui::Image>();
    if ((text && !text->text.empty()) || (image && image->color.a > 0))
      low = std::min(low, engine::ui::RectTransform::WorldRectOf(c).y);
    low = LowestDrawn(c, low, plate, skip);
  }
  return low;
}

}  // namespace

// Call it while root is shown: children that are not active in the hierarchy are passed over, so a
// hidden page would measure as empty and get only pad, clamped to the limits. minHeight must not
// exceed maxHeight, as std::clamp requires.
float FitPlateHeight(engine::GameObject* plate, const engine::GameObject* root, float pad, float minHeight,
                     float maxHeight, std::initializer_list<const engine::GameObject*> skip) {
  auto* rt = engine::ui::RectTransform::Of(plate);
  const engine::Rect r = rt->WorldRect();
  const float scale = engine::ui::RectTransform::WorldScaleOf(plate).y;
  const float top = r.y + r.height;
  const float low = LowestDrawn(root, top, plate, skip);
  // World distance is divided by the scale to get the plate's own units: top 800, low 500, scale 2
  // and pad 20 give 150 + 20 = 170.
  const float height = std::clamp((top - low) / (scale > 0 ? scale : 1) + pad, minHeight, maxHeight);
  // The top edge stays where it is.
  auto pos = rt->anchoredPosition();
  // Uses the old height, so it must run before sizeDelta changes. Shrinking 200 to 170 with pivot
  // 0.5 raises the pivot by 15; the half height falls from 100 to 85, and the top stays put.
  pos.y += (rt->sizeDelta.y - height) * (1 - rt->pivot.y);
  rt->sizeDelta.y = height;
  rt->SetAnchoredPosition(pos);
  return height;
}

engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, engine::Color color) {
  auto* img = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Image>();
  img->color = color;
  return img;
}

std::pair<engine::ui::Button*, engine::ui::Text*> MakeButton(engine::GameObject* parent, const std::string& name,
                                                             engine::Vector2 pos, engine::Vector2 size,
                                                             const std::string& label) {
  auto* go = MakeRect(parent, name, pos, size);
  // The kit's button plate: a dark slate under its white caption (pages colour their own).
  go->AddComponent<engine::ui::Image>()->color = {0.23f, 0.25f, 0.31f, 1};
  auto* button = go->AddComponent<engine::ui::Button>();
  auto* text = MakeText(go, "Text", {0, 0}, size, label);
  // The hook runs last, so it finds the button with its plate and caption already in place.
  if (buttonMade) buttonMade(go);
  return {button, text};
}

std::pair<engine::ui::Button*, engine::ui::Text*> MakeBackButton(engine::GameObject* parent,
                                                                 const std::string& name) {
  auto* go = MakeRect(parent, name, {0, 0}, kBackButtonSize);
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->SetTopLeft();
  rt->SetAnchoredPosition({kBackButtonMargin.x, -kBackButtonMargin.y});
  go->AddComponent<engine::ui::Image>()->color = {0.23f, 0.25f, 0.31f, 1};
  auto* button = go->AddComponent<engine::ui::Button>();
  const float h = kBackButtonSize.y, w = kBackButtonSize.x;
  // From the left edge at -84, a gap of 14 and half the icon's 36 put its centre at -52.
  auto* icon = MakeImage(go, "Icon", {-w / 2 + 14 + 18, 0}, {36, 36});
  icon->sprite = "Common/Back";
  icon->raycastTarget = false;
  // The label spans -26 to 78: 8 after the icon's right edge at -34 and 6 short of the plate's
  // edge.
  auto* text = MakeText(go, "Text", {26, 0}, {w - 64, h}, Tr("Back"), 24);
  text->alignment = engine::ui::TextAnchor::MiddleLeft;
  if (buttonMade) buttonMade(go);
  return {button, text};
}

engine::ui::Text* MakePageTitle(engine::GameObject* parent, const std::string& name, const std::string& text) {
  auto* t = MakeText(parent, name, {0, 0}, {1100, kBackButtonSize.y}, text, 34);
  auto* rt = engine::ui::RectTransform::Of(t->gameObject());
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->pivot = {0.5f, 1};
  rt->SetAnchoredPosition({0, -kBackButtonMargin.y});
  t->overflow = engine::ui::TextOverflow::Ellipsis;
  return t;
}

void AddEdge(engine::ui::Image* plate, engine::Color color) {
  // An existing child named Edge ends the call, so repeated calls do not stack frames, and a new
  // colour is not applied.
  if (!plate || plate->gameObject()->Find("Edge")) return;
  auto edge = engine::GameObject::Create("Edge", plate->gameObject());
  engine::ui::RectTransform::Of(edge.get())->SetStretch();
  // Each side stretches along its edge, where its size is 0, and is 2 thick across it; the pivot
  // on that same edge keeps the line inside the plate.
  struct Side {
    const char* name;
    engine::Vector2 min, max, pivot, size;
  } sides[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 2}},
               {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 2}},
               {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {2, 0}},
               {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {2, 0}}};
  for (const Side& side : sides) {
    auto line = engine::GameObject::Create(side.name, edge.get());
    auto* rt = engine::ui::RectTransform::Of(line.get());
    rt->anchorMin = side.min;
    rt->anchorMax = side.max;
    rt->pivot = side.pivot;
    rt->sizeDelta = side.size;
    rt->SetAnchoredPosition({0, 0});
    auto* img = line->AddComponent<engine::ui::Image>();
    img->color = color;
    img->raycastTarget = false;
  }
}

void SetTabLook(engine::GameObject* tab, bool selected, engine::ui::Image* plate) {
  if (!tab) return;
  if (!plate) plate = tab->GetComponent<engine::ui::Image>();
  if (plate) plate->color = selected ? Util::AccentColor() : engine::Color{0.16f, 0.18f, 0.22f, 1};
  for (engine::ui::Text* label : tab->GetComponentsInChildren<engine::ui::Text>())
    label->color = selected ? engine::Color::White() : engine::Color{0.62f, 0.65f, 0.7f, 1};
}

void SetStatusLook(engine::ui::Button* button, bool status, engine::Color color, const std::string& symbol,
                   engine::Color plate) {
  if (!button) return;
  engine::GameObject* go = button->gameObject();
  // A plate that cannot be seen still takes the taps.
  if (auto* face = go->GetComponent<engine::ui::Image>()) face->color = status ? engine::Color{0, 0, 0, 0.01f} : plate;
  engine::ui::Text* text = nullptr;
  if (engine::GameObject* t = go->Find("Text")) text = t->GetComponent<engine::ui::Text>();
  // Leaving the status keeps the text's current colour, so a caller that wants another sets it
  // itself.
  if (text) text->color = status ? color : text->color;
  engine::GameObject* mark = go->Find("StatusSymbol");
  if (!status || symbol.empty()) {
    if (mark) mark->SetActive(false);
    if (text) engine::ui::RectTransform::Of(text->gameObject())->SetAnchoredPosition({0, 0});
    return;
  }
  // The symbol is made once and later only switched on and off and restyled.
  if (!mark) {
    auto* image = MakeImage(go, "StatusSymbol", {0, 0}, {24, 24});
    image->raycastTarget = false;
    mark = image->gameObject();
  }
  auto* image = mark->GetComponent<engine::ui::Image>();
  image->sprite = symbol;
  image->color = color;
  mark->SetActive(true);
  // The symbol stands just before the text, the two centred together on the button.
  const float width = text ? std::min(text->PreferredWidth(), engine::ui::RectTransform::Of(go)->sizeDelta.x - 40) : 0;
  // With a text 100 wide, the 24-wide symbol spans -66 to -42 and the text -34 to 66, so the pair
  // is centred with a gap of 8. Capping the width at 40 less than the button's keeps the symbol
  // inside it.
  engine::ui::RectTransform::Of(mark)->SetAnchoredPosition({-(width / 2) - 4, 0});
  if (text) engine::ui::RectTransform::Of(text->gameObject())->SetAnchoredPosition({16, 0});
}

engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  go->SetActive(false);
  return go.get();
}

}  // namespace quorin::DialogKit
