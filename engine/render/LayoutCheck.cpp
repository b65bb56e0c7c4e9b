#include "engine/render/LayoutCheck.h"

#include <algorithm>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace quorin::engine::render {
namespace {
// Overlaps and overflows smaller than this (canvas units) are anti-aliasing, not layout.
constexpr float kSlack = 2;

std::string Num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f", v);
  return b;
}

template <typename T>
const T* Enabled(const GameObject* go) {
  for (auto& c : go->components())
    if (c->enabled())
      if (auto* t = dynamic_cast<const T*>(c.get())) return t;
  return nullptr;
}

bool Hidden(const GameObject* go) {
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<const ui::CanvasGroup*>(c.get()); g && c->enabled() && g->alpha <= 0) return true;
  return false;
}

bool Drawn(const ui::Graphic* g) { return g && g->color.a > 0; }

bool ShowsText(const GameObject* go) {
  const ui::Text* t = Enabled<ui::Text>(go);
  return Drawn(t) && !t->VisibleText().empty();
}

// True when the subtree shows a text or holds a clickable widget.
bool HasContent(const GameObject* go) {
  if (!go->activeInHierarchy() || Hidden(go)) return false;
  if (ShowsText(go) || Enabled<ui::Selectable>(go)) return true;
  for (auto& ch : go->children())
    if (HasContent(ch.get())) return true;
  return false;
}

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

class Checker {
 public:
  std::vector<LayoutFinding> findings;

  void Visit(const GameObject* go, const std::string& path) {
    if (!go->activeInHierarchy() || Hidden(go)) return;
    CheckText(go, path);
    CheckPicture(go, path);
    CheckSiblings(go, path);
    for (auto& ch : go->children()) {
      // A nested canvas that sorts on its own is checked in its own turn.
      if (auto* c = Enabled<ui::Canvas>(ch.get()); c && c->SortingCanvas() == c) continue;
      Visit(ch.get(), path + "/" + ch->name());
    }
  }

 private:
  void Add(LayoutFinding::Kind kind, const std::string& path, std::string detail, std::string other = {},
           std::string sprite = {}) {
    LayoutFinding f;
    f.kind = kind;
    f.path = path;
    f.other = std::move(other);
    f.sprite = std::move(sprite);
    f.detail = std::move(detail);
    findings.push_back(std::move(f));
  }

  void CheckText(const GameObject* go, const std::string& path) {
    const ui::Text* t = Enabled<ui::Text>(go);
    if (!Drawn(t) || t->VisibleText().empty()) return;
    Rect r = ui::RectTransform::WorldRectOf(go);
    bool split = false;
    std::vector<std::string> lines = t->WrappedLines(&split);
    float size = static_cast<float>(t->EffectiveFontSize());
    const ui::Font& f = t->GetFont();
    std::string quoted = "\"" + t->VisibleText().substr(0, 40) + "\"";
    if (split) {
      Add(LayoutFinding::Kind::TextOverflow, path, quoted + " breaks inside a word at size " + Num(size) + " in " +
                                                       Num(r.width) + " wide");
      return;
    }
    if (t->overflow != ui::TextOverflow::Overflow) return;  // cut to its box by its own setting
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, f.MeasureWidth(l, size, t->IsBold()));
    float height = static_cast<float>(lines.size()) * f.LineHeight(size) * t->lineSpacing;
    if (widest > r.width + kSlack)
      Add(LayoutFinding::Kind::TextOverflow, path, quoted + " is " + Num(widest) + " wide in " + Num(r.width));
    else if (height > r.height + 0.25f * size + kSlack)
      Add(LayoutFinding::Kind::TextOverflow, path,
          quoted + " takes " + std::to_string(lines.size()) + " lines, " + Num(height) + " high in " + Num(r.height));
  }

  void CheckPicture(const GameObject* go, const std::string& path) {
    if (auto* img = Enabled<ui::Image>(go); Drawn(img) && !img->sprite.empty() && !Renderer::PictureOf(*img))
      Add(LayoutFinding::Kind::MissingPicture, path, "sprite \"" + img->sprite + "\" has no picture", {}, img->sprite);
    if (auto* raw = Enabled<ui::RawImage>(go); Drawn(raw) && !raw->texture.empty() && !Renderer::FindSprite(raw->texture))
      Add(LayoutFinding::Kind::MissingPicture, path, "texture \"" + raw->texture + "\" has no picture", {}, raw->texture);
  }

  void CheckSiblings(const GameObject* go, const std::string& path) {
    struct Item {
      const GameObject* go;
      Rect rect;
    };
    std::vector<Item> items;
    Rect parent = ui::RectTransform::WorldRectOf(go);
    for (auto& ch : go->children()) {
      const GameObject* c = ch.get();
      if (!HasContent(c)) continue;
      const ui::RectTransform* rt = ui::RectTransform::Find(c);
      if (!rt || rt->overlay || Enabled<ui::Canvas>(c)) continue;
      Rect r = rt->WorldRect();
      if (r.width <= 0 || r.height <= 0) continue;
      if (Contains(r, parent)) continue;  // covers its whole parent: a pop-up, dimmer or backdrop
      items.push_back({c, r});
    }
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Rect &a = items[i].rect, &b = items[j].rect;
        float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        if (w > kSlack && h > kSlack)
          Add(LayoutFinding::Kind::Overlap, path + "/" + items[i].go->name(),
              "overlaps by " + Num(w) + " x " + Num(h), path + "/" + items[j].go->name());
      }
  }
};
}  // namespace

std::string LayoutFinding::Describe() const {
  const char* k = kind == Kind::TextOverflow ? "overflow" : kind == Kind::MissingPicture ? "no picture" : "overlap";
  std::string s = std::string(k) + " " + path;
  if (!other.empty()) s += " with " + other;
  return s + ": " + detail;
}

std::vector<LayoutFinding> LayoutCheck::RunOn(const GameObject* root) {
  Checker c;
  if (root) c.Visit(root, root->name());
  return std::move(c.findings);
}

std::vector<LayoutFinding> LayoutCheck::Run() {
  std::vector<const ui::Canvas*> canvases;
  for (const ui::Canvas* c : ui::Canvas::All())
    if (c->gameObject() && c->IsActiveAndEnabled() && c->SortingCanvas() == c) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const ui::Canvas* a, const ui::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<LayoutFinding> all;
  for (const ui::Canvas* c : canvases) {
    const GameObject* go = c->gameObject();
    if (go->parent() && ui::CanvasGroup::EffectiveAlpha(go->parent()) <= 0) continue;
    auto part = RunOn(go);
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

}  // namespace quorin::engine::render
