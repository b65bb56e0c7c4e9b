#include "engine/render/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <optional>
#include <string_view>
#include <cctype>

#include "engine/GameObject.h"
#include "engine/image/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/LayoutGroup.h"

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

// An image that hides what lies under it: drawn with a picture or a plain colour, mostly opaque.
bool IsPicture(const GameObject* go) {
  const ui::Image* img = Enabled<ui::Image>(go);
  return img && img->color.a >= 0.8f;
}

// True when the subtree shows a text.
bool HoldsText(const GameObject* go) {
  if (!go->activeInHierarchy() || Hidden(go)) return false;
  if (ShowsText(go)) return true;
  for (auto& ch : go->children())
    if (HoldsText(ch.get())) return true;
  return false;
}

// A drawn white fill at least kBlock units on both sides whose mask does not hide it; a light
// plate under a text of its own is a look, not a missing picture.
constexpr float kBlock = 8;
bool IsWhiteBlock(const GameObject* go, const ui::Image& img) {
  if (img.color.a < 0.8f || std::min({img.color.r, img.color.g, img.color.b}) < 0.95f) return false;
  if (const ui::Mask* m = Enabled<ui::Mask>(go); m && !m->showMaskGraphic) return false;
  if (HoldsText(go) || Enabled<ui::InputField>(go)) return false;  // a field's light ground
  const Rect r = ui::RectTransform::WorldRectOf(go);
  return r.width >= kBlock && r.height >= kBlock;
}

// A mask clips its subtree to its rectangle, as the renderer draws it (a scroll view clips only
// through a mask on itself or its viewport: without one its rows are drawn where they lie).
bool Clips(const GameObject* go) { return Enabled<ui::RectMask2D>(go) || Enabled<ui::Mask>(go); }

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// The relative luminance of a colour (sRGB), and the contrast ratio of two (1 to 21).
float Luminance(float r, float g, float b) {
  auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}
float ContrastRatio(float l1, float l2) { return (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f); }

// What of a shown text is a value never filled in: a format slot ("{0}", "{}", "%s", "%d") or
// a doubled space between two words (where a number was meant to stand); "" when none.
std::string UnfilledSlot(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      size_t j = i + 1;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j < text.size() && text[j] == '}') return "the format slot \"" + text.substr(i, j - i + 1) + "\"";
    } else if (c == '%') {
      size_t j = i + 1;
      while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' || text[j] == '-')) ++j;
      if (j < text.size() && std::string_view("sdifux").find(text[j]) != std::string_view::npos &&
          (j + 1 >= text.size() || !std::isalpha(static_cast<unsigned char>(text[j + 1]))))
        return "the format slot \"" + text.substr(i, j - i + 1) + "\"";
    } else if (c == ' ' && i > 0 && i + 2 < text.size() && text[i + 1] == ' ' && text[i - 1] != ' ' &&
               text[i - 1] != '\n' && text[i + 2] != ' ' && text[i + 2] != '\n') {
      return "a doubled space after \"" + text.substr(i >= 12 ? i - 12 : 0, std::min<size_t>(i, 12)) + "\"";
    }
  }
  return "";
}

std::function<std::string(const std::string&)>& TextRule() {
  static std::function<std::string(const std::string&)> rule;
  return rule;
}

bool HasChinese(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0xE3 || c > 0xEF || i + 2 >= s.size()) continue;
    // The CJK blocks (U+3000 to U+9FFF) and the full-width forms (U+FF00 to U+FFEF) as UTF-8.
    const unsigned cp = (c & 0x0F) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
                        (static_cast<unsigned char>(s[i + 2]) & 0x3F);
    if ((cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF)) return true;
  }
  return false;
}

// A name as code writes it: letters and digits with a lower-case letter followed by a capital
// inside ("WaitMatchBegin", "3MatchTypeApplyTip") or words joined by '_' ("user_name").
bool CodeName(std::string_view s) {
  if (s.size() < 3) return false;
  bool camel = false, snake = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '_') {
      if (i == 0 || i + 1 == s.size()) return false;
      snake = true;
    } else if (!std::isalnum(c)) {
      return false;
    } else if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(s[i - 1]))) {
      camel = true;
    }
  }
  return camel || snake;
}

// True when `go` lies in a row of a list: an entry of a scroll list's content, of a vertical
// layout group or of an open drop-down's list.
bool InListRow(const GameObject* go) {
  for (const GameObject* g = go; g && g->parent(); g = g->parent()) {
    const GameObject* list = g->parent();
    if (Enabled<ui::VerticalLayoutGroup>(list)) return true;
    for (const GameObject* h = list->parent(); h; h = h->parent()) {
      if (const ui::ScrollRect* scroll = Enabled<ui::ScrollRect>(h); scroll && scroll->content && scroll->content->gameObject() == list)
        return true;
      if (const ui::Dropdown* d = Enabled<ui::Dropdown>(h); d && d->ListObject() == list) return true;
    }
  }
  return false;
}

class Checker {
 public:
  std::vector<LayoutFinding> findings;
  // With a frame: only the contrast of texts against the ground drawn under them is checked.
  const Image* frame = nullptr;

  // `clip`: the rectangle the masks above cut the subtree to (none: the whole plane).
  void Visit(const GameObject* go, const std::string& path, std::optional<Rect> clip = std::nullopt) {
    if (!go->activeInHierarchy() || Hidden(go)) return;
    if (frame) {
      CheckContrast(go, path, clip);
    } else {
      CheckText(go, path);
      CheckPicture(go, path);
      CheckCaption(go, path);
      CheckOnCanvas(go, path, clip);
      CheckSiblings(go, path);
    }
    if (Clips(go)) {
      const Rect own = ui::RectTransform::WorldRectOf(go);
      clip = clip ? Intersect(*clip, own) : own;
    }
    for (auto& ch : go->children()) {
      // A nested canvas that sorts on its own is checked in its own turn.
      if (auto* c = Enabled<ui::Canvas>(ch.get()); c && c->SortingCanvas() == c) continue;
      Visit(ch.get(), path + "/" + ch->name(), clip);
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
    float size = t->WorldFontSize();
    const ui::Font& f = t->GetFont();
    std::string quoted = "\"" + t->VisibleText().substr(0, 40) + "\"";
    if (std::string slot = UnfilledSlot(t->VisibleText()); !slot.empty())
      Add(LayoutFinding::Kind::UnfilledText, path, quoted + " shows " + slot);
    if (TextRule())
      if (std::string why = TextRule()(t->VisibleText()); !why.empty()) Add(LayoutFinding::Kind::Language, path, quoted + " " + why);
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

  // The ground of a text is the colour most of its rectangle's pixels show in the frame (the
  // letters cover the lesser part); the text's colour, as faded by its groups, over that ground
  // must stand out from it by a luminance contrast of kMinContrast at least. Texts with colour tags of
  // their own are left out.
  void CheckContrast(const GameObject* go, const std::string& path, const std::optional<Rect>& clip) {
    const ui::Text* t = Enabled<ui::Text>(go);
    if (!Drawn(t) || t->VisibleText().empty()) return;
    if (t->supportRichText && t->text.find("<color") != std::string::npos) return;
    Rect r = ui::RectTransform::WorldRectOf(go);
    if (clip) r = Intersect(r, *clip);
    const Rect screen = ui::Canvas::ScreenRect();
    r = Intersect(r, screen);
    if (r.width < kBlock || r.height < kBlock || screen.width <= 0 || screen.height <= 0) return;
    const float sx = static_cast<float>(frame->width()) / screen.width;
    const float sy = static_cast<float>(frame->height()) / screen.height;
    const int x0 = static_cast<int>((r.x - screen.x) * sx), x1 = static_cast<int>((r.x - screen.x + r.width) * sx);
    const int y0 = static_cast<int>((screen.y + screen.height - r.y - r.height) * sy);
    const int y1 = static_cast<int>((screen.y + screen.height - r.y) * sy);
    // Colours counted at 4 bits a channel, over at most about 64 x 32 samples.
    std::unordered_map<int, int> counts;
    const int stepX = std::max(1, (x1 - x0) / 64), stepY = std::max(1, (y1 - y0) / 32);
    for (int y = std::max(0, y0); y < std::min(frame->height(), y1); y += stepY)
      for (int x = std::max(0, x0); x < std::min(frame->width(), x1); x += stepX) {
        Color32 p = frame->GetPixel(x, y);
        ++counts[(p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4)];
      }
    if (counts.empty()) return;
    int ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    auto channel = [](int q) { return (static_cast<float>(q) * 16 + 8) / 255.f; };
    const float gr = channel(ground >> 8), gg = channel(ground >> 4 & 15), gb = channel(ground & 15);
    const float a = std::clamp(t->color.a * ui::CanvasGroup::EffectiveAlpha(go), 0.f, 1.f);
    const float tr = gr + (t->color.r - gr) * a, tg = gg + (t->color.g - gg) * a, tb = gb + (t->color.b - gb) * a;
    const float ratio = ContrastRatio(Luminance(tr, tg, tb), Luminance(gr, gg, gb));
    const bool row = InListRow(go);
    if (ratio >= (row ? LayoutCheck::kMinRowContrast : LayoutCheck::kMinContrast)) return;
    char detail[200];
    std::snprintf(detail, sizeof detail, "\"%s\" contrasts %.1f:1 with the ground under it (#%02X%02X%02X)%s",
                  t->VisibleText().substr(0, 40).c_str(), ratio, (ground >> 8) * 17, (ground >> 4 & 15) * 17,
                  (ground & 15) * 17, row ? ", a list row's text needs 4.5:1" : "");
    Add(LayoutFinding::Kind::Contrast, path, detail);
  }

  void CheckPicture(const GameObject* go, const std::string& path) {
    const ui::Image* img = Enabled<ui::Image>(go);
    if (Drawn(img) && !img->sprite.empty() && !Renderer::PictureOf(*img))
      Add(LayoutFinding::Kind::MissingPicture, path, "sprite \"" + img->sprite + "\" has no picture", {}, img->sprite);
    // An image without a sprite is filled with its colour; left at the default white it is a
    // block where a picture was meant (an icon never given its name). Lines and rules stay.
    const Rect seen = Intersect(ui::RectTransform::WorldRectOf(go), ui::Canvas::ScreenRect());
    if (Drawn(img) && img->sprite.empty() && seen.width > 0 && seen.height > 0 && IsWhiteBlock(go, *img))
      Add(LayoutFinding::Kind::MissingPicture, path, "no sprite: drawn as a white block", {}, img->sprite);
    if (auto* raw = Enabled<ui::RawImage>(go); Drawn(raw) && !raw->texture.empty() && !Renderer::FindSprite(raw->texture))
      Add(LayoutFinding::Kind::MissingPicture, path, "texture \"" + raw->texture + "\" has no picture", {}, raw->texture);
  }

  // A button's or toggle's caption that fills the widget is drawn in its middle row, as the
  // widget kit sets it; one left at the top or bottom (the text's default corner) is a finding.
  void CheckCaption(const GameObject* go, const std::string& path) {
    if (!Enabled<ui::Button>(go) && !Enabled<ui::Toggle>(go)) return;
    Rect widget = ui::RectTransform::WorldRectOf(go);
    auto check = [&](const GameObject* holder, const std::string& at) {
      const ui::Text* t = Enabled<ui::Text>(holder);
      if (!Drawn(t) || t->VisibleText().empty() || !holder->activeInHierarchy()) return;
      if (!Contains(ui::RectTransform::WorldRectOf(holder), widget)) return;
      int row = static_cast<int>(t->alignment) / 3;  // 0 upper, 1 middle, 2 lower
      if (row == 1) return;
      // A caption as high as its lines are (nothing to centre in) is where it should be.
      float lines = static_cast<float>(t->Lines().size()) * t->GetFont().LineHeight(t->WorldFontSize()) * t->lineSpacing;
      if (lines >= widget.height - 2 * kSlack) return;
      Add(LayoutFinding::Kind::Caption, at,
          "\"" + t->VisibleText().substr(0, 40) + "\" sits at the " + (row == 0 ? "top" : "bottom") + " of its " +
              Num(widget.width) + " x " + Num(widget.height) + " widget");
    };
    check(go, path);
    for (auto& ch : go->children()) check(ch.get(), path + "/" + ch->name());
  }

  // What is drawn (a text or a picture) stays on the screen's canvas: partly beyond its edge is
  // a finding; wholly beyond it (a panel parked out of view) or covering all of it (a backdrop) is
  // not. Under a mask only the part the mask lets through counts: a row scrolled past a list's
  // edge is cut there by design, a list whose own window runs past the screen is not.
  void CheckOnCanvas(const GameObject* go, const std::string& path, const std::optional<Rect>& clip) {
    if (!ShowsText(go) && !(IsPicture(go) && Drawn(Enabled<ui::Image>(go)))) return;
    if (const ui::RectTransform* rt = ui::RectTransform::Find(go); !rt || rt->overlay) return;
    Rect r = ui::RectTransform::WorldRectOf(go);
    if (clip) r = Intersect(r, *clip);
    const Rect c = ui::Canvas::ScreenRect();
    if (r.width <= 0 || r.height <= 0 || c.width <= 0 || Contains(r, c)) return;
    float w = std::min(r.x + r.width, c.x + c.width) - std::max(r.x, c.x);
    float h = std::min(r.y + r.height, c.y + c.height) - std::max(r.y, c.y);
    if (w <= 0 || h <= 0 || Contains(c, r)) return;
    const char* side = r.y < c.y - kSlack                          ? "foot"
                       : r.y + r.height > c.y + c.height + kSlack ? "top"
                       : r.x < c.x - kSlack                        ? "left edge"
                       : r.x + r.width > c.x + c.width + kSlack   ? "right edge"
                                                                  : nullptr;
    if (!side) return;
    Add(LayoutFinding::Kind::OffCanvas, path, std::string("runs past the canvas's ") + side + " (" + Num(r.x) + ", " +
                                                  Num(r.y) + ", " + Num(r.width) + " x " + Num(r.height) + ")");
  }

  void CheckSiblings(const GameObject* go, const std::string& path) {
    struct Item {
      const GameObject* go;
      Rect rect;
      bool content;  // else a plain picture
    };
    std::vector<Item> items;
    Rect parent = ui::RectTransform::WorldRectOf(go);
    for (auto& ch : go->children()) {
      const GameObject* c = ch.get();
      if (!c->activeInHierarchy() || Hidden(c)) continue;
      bool content = HasContent(c);
      if (!content && !IsPicture(c)) continue;
      const ui::RectTransform* rt = ui::RectTransform::Find(c);
      if (!rt || rt->overlay || Enabled<ui::Canvas>(c)) continue;
      Rect r = rt->WorldRect();
      if (r.width <= 0 || r.height <= 0) continue;
      if (Contains(r, parent)) continue;  // covers its whole parent: a pop-up, dimmer or backdrop
      items.push_back({c, r, content});
    }
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        // Two contents may not overlap; a plain picture may lie under content (a background),
        // not over most of it (an icon or mark at its side is drawn so by design).
        if (!items[i].content) continue;
        const Rect &a = items[i].rect, &b = items[j].rect;
        float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        if (!items[j].content && (w <= 0 || h <= 0 || w * h < 0.5f * a.width * a.height)) continue;
        if (w > kSlack && h > kSlack)
          Add(LayoutFinding::Kind::Overlap, path + "/" + items[i].go->name(),
              (items[j].content ? "overlaps by " : "is covered by a picture by ") + Num(w) + " x " + Num(h),
              path + "/" + items[j].go->name());
      }
  }
};
}  // namespace

std::string LayoutFinding::Describe() const {
  const char* k = kind == Kind::TextOverflow     ? "overflow"
                  : kind == Kind::MissingPicture ? "no picture"
                  : kind == Kind::Overlap        ? "overlap"
                  : kind == Kind::OffCanvas      ? "off canvas"
                  : kind == Kind::Contrast       ? "contrast"
                  : kind == Kind::ShowsThrough   ? "shows through"
                  : kind == Kind::InvisibleControl ? "invisible control"
                  : kind == Kind::UnfilledText   ? "unfilled"
                  : kind == Kind::OutsidePanel   ? "outside its panel"
                  : kind == Kind::Language       ? "language"
                  : kind == Kind::UnderControl   ? "across a control"
                  : kind == Kind::BareValue      ? "no caption"
                                                 : "caption";
  std::string s = std::string(k) + " " + path;
  if (!other.empty()) s += " with " + other;
  return s + ": " + detail;
}

std::string LanguageFault(const std::string& shown, const LanguageTables& t) {
  if (shown.empty() || t.served.count(shown)) return "";
  if (t.language == "en" && HasChinese(shown)) {
    // Names and texts the services sent stand as they come, inside a text of the app as well
    // ("Ana【0m】"): what is left once they are taken out must hold no Chinese.
    std::string rest = shown;
    std::vector<const std::string*> parts;
    for (const std::string& s : t.served)
      if (HasChinese(s) && rest.find(s) != std::string::npos) parts.push_back(&s);
    std::sort(parts.begin(), parts.end(), [](auto* a, auto* b) { return a->size() > b->size(); });
    for (const std::string* p : parts)
      for (size_t at; (at = rest.find(*p)) != std::string::npos;) rest.replace(at, p->size(), "\n");
    if (HasChinese(rest)) return "shows Chinese with English chosen";
  }
  // Is the text a text of the tables in the chosen language?
  auto isText = [&](const std::string& s) {
    for (const auto& [key, text] : t.texts)
      if (text == s) return true;
    return false;
  };
  if (t.language != "en")
    for (const auto& [key, english] : t.english)
      if (english == shown) {
        auto own = t.texts.find(key);
        if (own != t.texts.end() && own->second != english && !isText(shown))
          return "is the English text of \"" + key.substr(0, 40) + "\" where the language has \"" +
                 own->second.substr(0, 40) + "\"";
      }
  if (auto it = t.texts.find(shown); it != t.texts.end() && it->second != shown && !isText(shown))
    return "is the key of the text \"" + it->second.substr(0, 40) + "\", shown raw";
  if (CodeName(shown) && !isText(shown)) return "looks like a name of the code, not a text";
  return "";
}

void LayoutCheck::SetTextRule(std::function<std::string(const std::string& text)> rule) { TextRule() = std::move(rule); }

std::vector<LayoutFinding> LayoutCheck::RunOn(const GameObject* root) {
  Checker c;
  if (root) c.Visit(root, root->name());
  return std::move(c.findings);
}

namespace {
// Every active canvas in drawing order: the layout findings, or with a frame the contrast ones.
std::vector<LayoutFinding> RunOver(const Image* frame);
// The canvases the renderer draws, in drawing order.
std::vector<const ui::Canvas*> DrawnCanvases();
void CheckControlsAcrossPanels(const GameObject* root, std::vector<LayoutFinding>* out);
}  // namespace

namespace {
std::vector<LayoutException>& Exceptions() {
  static std::vector<LayoutException> list;
  return list;
}
std::function<bool(const GameObject*)>& IsPage() {
  static std::function<bool(const GameObject*)> f;
  return f;
}
bool StartsWith(const std::string& s, const std::string& prefix) { return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0; }
std::vector<LayoutFinding> WithoutExceptions(std::vector<LayoutFinding> all) {
  std::erase_if(all, [](const LayoutFinding& f) { return LayoutCheck::Excepted(f); });
  return all;
}
void CheckSeen(const Image& frame, std::vector<LayoutFinding>* out);
}  // namespace

void LayoutCheck::SetExceptions(std::vector<LayoutException> exceptions) { Exceptions() = std::move(exceptions); }

void LayoutCheck::SetPages(std::function<bool(const GameObject*)> isPage) { IsPage() = std::move(isPage); }

bool LayoutCheck::Excepted(const LayoutFinding& f, std::string* reason) {
  for (const LayoutException& e : Exceptions())
    if (e.kind == f.kind && (StartsWith(f.path, e.path) || StartsWith(f.other, e.path))) {
      if (reason) *reason = e.reason;
      return true;
    }
  return false;
}

std::vector<LayoutFinding> LayoutCheck::Run() { return WithoutExceptions(RunOver(nullptr)); }

std::vector<LayoutFinding> LayoutCheck::Contrast(const Image& frame) { return WithoutExceptions(RunOver(&frame)); }

std::vector<LayoutFinding> LayoutCheck::Seen(const Image& frame) {
  std::vector<LayoutFinding> all = RunOver(&frame);
  CheckSeen(frame, &all);
  return WithoutExceptions(std::move(all));
}

namespace {
void CheckAcrossPanels(const Image& frame, std::vector<LayoutFinding>* out);
void CheckStacked(std::vector<LayoutFinding>* out);
}  // namespace

std::vector<LayoutFinding> LayoutCheck::AcrossPanels(const Image& frame) {
  std::vector<LayoutFinding> all;
  CheckAcrossPanels(frame, &all);
  return WithoutExceptions(std::move(all));
}

std::vector<LayoutFinding> LayoutCheck::Stacked(const Image& frame) {
  (void)frame;
  std::vector<LayoutFinding> all;
  CheckStacked(&all);
  return WithoutExceptions(std::move(all));
}

std::vector<LayoutFinding> LayoutCheck::ControlsAcrossPanels() {
  std::vector<LayoutFinding> all;
  for (const ui::Canvas* canvas : DrawnCanvases()) CheckControlsAcrossPanels(canvas->gameObject(), &all);
  return all;
}

namespace {
// Buttons and toggles of one canvas under different parents that overlap: the sibling check
// does not see two panels' controls run into each other. A control inside a layer that covers
// the whole screen (a pop-up, a dimmer, a page over the page) or inside an overlay by design is
// left out, as are a control over its whole parent (a backdrop) and a control inside another.
// The page a path lies on: its first two names under the canvas ("Canvas/SettingsUI").
std::string Page(const std::string& path) {
  size_t a = path.find('/');
  size_t b = a == std::string::npos ? a : path.find('/', a + 1);
  return b == std::string::npos ? path : path.substr(0, b);
}

void CheckControlsAcrossPanels(const GameObject* root, std::vector<LayoutFinding>* out) {
  struct Control {
    const GameObject* go;
    std::string path;
    Rect rect;
  };
  std::vector<Control> controls;
  const Rect screen = ui::Canvas::ScreenRect();
  std::function<void(const GameObject*, const std::string&, bool, std::optional<Rect>)> visit =
      [&](const GameObject* go, const std::string& path, bool layered, std::optional<Rect> clip) {
    if (!go->activeInHierarchy() || Hidden(go)) return;
    const ui::RectTransform* rt = ui::RectTransform::Find(go);
    if (rt && rt->overlay) return;
    Rect r = ui::RectTransform::WorldRectOf(go);
    // A layer drawn over what lies under it: a picture over the whole screen, on the object or
    // as its first child (a page's ground).
    const GameObject* first = go->children().empty() ? nullptr : go->children().front().get();
    if (go != root && ((Contains(r, screen) && IsPicture(go)) ||
                       (first && first->activeSelf() && IsPicture(first) &&
                        Contains(ui::RectTransform::WorldRectOf(first), screen))))
      layered = true;
    const Rect full = r;
    if (clip) r = Intersect(r, *clip);  // what a mask above lets through
    if (Clips(go)) clip = clip ? Intersect(*clip, ui::RectTransform::WorldRectOf(go)) : ui::RectTransform::WorldRectOf(go);
    // A control over its whole parent is a backdrop (a card's or a dialog's tap area): what lies
    // over it is so by design.
    const bool backdrop = go->parent() && Contains(full, ui::RectTransform::WorldRectOf(go->parent()));
    if (!layered && !backdrop && Enabled<ui::Selectable>(go) && r.width > kSlack && r.height > kSlack) {
      controls.push_back({go, path, r});
      return;  // what a control holds belongs to it
    }
    for (auto& ch : go->children()) {
      if (auto* c = Enabled<ui::Canvas>(ch.get()); c && c->SortingCanvas() == c) continue;
      visit(ch.get(), path + "/" + ch->name(), layered, clip);
    }
  };
  visit(root, root->name(), false, std::nullopt);
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Control &a = controls[i], &b = controls[j];
      if (a.go->parent() == b.go->parent()) continue;  // siblings: the sibling check's
      if (Page(a.path) != Page(b.path)) continue;  // two pages: the later one is drawn over the other
      const Rect o = Intersect(a.rect, b.rect);
      if (o.width <= kSlack || o.height <= kSlack) continue;
      LayoutFinding f;
      f.kind = LayoutFinding::Kind::Overlap;
      f.path = a.path;
      f.other = b.path;
      f.detail = "overlaps a control of another panel by " + Num(o.width) + " x " + Num(o.height);
      out->push_back(std::move(f));
    }
}

std::vector<const ui::Canvas*> DrawnCanvases() {
  std::vector<const ui::Canvas*> canvases;
  for (const ui::Canvas* c : ui::Canvas::All())
    if (c->gameObject() && c->IsActiveAndEnabled() && c->SortingCanvas() == c &&
        !(c->gameObject()->parent() && ui::CanvasGroup::EffectiveAlpha(c->gameObject()->parent()) <= 0))
      canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const ui::Canvas* a, const ui::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

std::vector<LayoutFinding> RunOver(const Image* frame) {
  std::vector<LayoutFinding> all;
  for (const ui::Canvas* canvas : DrawnCanvases()) {
    const GameObject* go = canvas->gameObject();
    Checker check;
    check.frame = frame;
    check.Visit(go, go->name());
    all.insert(all.end(), check.findings.begin(), check.findings.end());
  }
  return all;
}
}  // namespace


namespace {
// What the renderer draws, in its order, as the seen checks need it.
struct DrawnItem {
  enum Role { Content, Cover, Dimmer, Veil };  // Veil: a half see-through ground of a panel
  const GameObject* go;
  std::string path;
  Rect rect;       // on the screen, cut by the masks above
  Role role;
  int page;        // the index of the innermost page it lies in, or -1
  size_t subtreeEnd = 0;  // the index after its subtree's last item
  bool control = false;
  Rect clip{};     // what the masks above (and the screen) let through
};
struct DrawnPage {
  const GameObject* go;
  std::string path;
  size_t first;  // the index of its first item
};

void CollectDrawn(const GameObject* go, const std::string& path, std::optional<Rect> clip, int page,
                  std::vector<DrawnItem>* items, std::vector<DrawnPage>* pages) {
  if (!go->activeInHierarchy() || Hidden(go)) return;
  const Rect screen = ui::Canvas::ScreenRect();
  if (IsPage() && IsPage()(go)) {
    pages->push_back({go, path, items->size()});
    page = static_cast<int>(pages->size()) - 1;
  }
  Rect r = Intersect(ui::RectTransform::WorldRectOf(go), screen);
  if (clip) r = Intersect(r, *clip);
  const size_t self = items->size();
  const float alpha = ui::CanvasGroup::EffectiveAlpha(go);
  const ui::Image* img = Enabled<ui::Image>(go);
  const ui::Selectable* control = Enabled<ui::Selectable>(go);
  const bool visible = r.width > kSlack && r.height > kSlack;
  if (visible && img && img->color.a * alpha >= 0.9f)
    items->push_back({go, path, r, DrawnItem::Cover, page});
  else if (visible && img && img->color.a * alpha >= 0.5f && Contains(r, screen) && Contains(screen, r))
    items->push_back({go, path, r, DrawnItem::Dimmer, page});
  else if (visible && img && img->color.a * alpha >= 0.5f)
    items->push_back({go, path, r, DrawnItem::Veil, page});
  if (visible && ((ShowsText(go) && alpha > 0.05f) || (control && control->IsInteractable()))) {
    items->push_back({go, path, r, DrawnItem::Content, page});
    items->back().control = control && control->IsInteractable();
    items->back().clip = clip ? Intersect(*clip, screen) : screen;
  }
  if (Clips(go)) clip = clip ? Intersect(*clip, ui::RectTransform::WorldRectOf(go)) : ui::RectTransform::WorldRectOf(go);
  for (auto& ch : go->children()) {
    if (auto* c = Enabled<ui::Canvas>(ch.get()); c && c->SortingCanvas() == c) continue;
    CollectDrawn(ch.get(), path + "/" + ch->name(), clip, page, items, pages);
  }
  for (size_t i = self; i < items->size(); ++i)
    if (items->at(i).go == go) items->at(i).subtreeEnd = items->size();
}

// What every drawn canvas draws, in the renderer's order.
void CollectAllDrawn(std::vector<DrawnItem>* items, std::vector<DrawnPage>* pages) {
  for (const ui::Canvas* canvas : DrawnCanvases()) {
    const GameObject* go = canvas->gameObject();
    CollectDrawn(go, go->name(), std::nullopt, -1, items, pages);
  }
}

// True when `go` is `root` or lies inside it.
bool Inside(const GameObject* go, const GameObject* root) {
  for (const GameObject* g = go; g; g = g->parent())
    if (g == root) return true;
  return false;
}

// Out of sight: a picture drawn after item `i` (not one of its own) hides the whole of it, or a
// dimmer over the screen dims it.
bool OutOfSight(const std::vector<DrawnItem>& items, size_t i) {
  const DrawnItem& it = items[i];
  for (size_t j = i + 1; j < items.size(); ++j) {
    const DrawnItem& c = items[j];
    if (c.role == DrawnItem::Content || c.role == DrawnItem::Veil || c.go == it.go || j < it.subtreeEnd) continue;
    if (c.role == DrawnItem::Dimmer || Contains(c.rect, it.rect)) return true;
  }
  return false;
}

// The frame's pixel rectangle of a canvas rectangle (x0, y0 top-left inclusive, x1, y1 exclusive).
struct PixelRect {
  int x0, y0, x1, y1;
};
PixelRect ToPixels(const Image& frame, const Rect& r) {
  const Rect screen = ui::Canvas::ScreenRect();
  const float sx = static_cast<float>(frame.width()) / screen.width, sy = static_cast<float>(frame.height()) / screen.height;
  PixelRect p{static_cast<int>((r.x - screen.x) * sx), static_cast<int>((screen.y + screen.height - r.y - r.height) * sy),
              static_cast<int>((r.x - screen.x + r.width) * sx), static_cast<int>((screen.y + screen.height - r.y) * sy)};
  p.x0 = std::max(0, p.x0), p.y0 = std::max(0, p.y0);
  p.x1 = std::min(frame.width(), p.x1), p.y1 = std::min(frame.height(), p.y1);
  return p;
}

int Distance(Color32 a, Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// A control draws something a person can tell from the ground around it when some of the
// pixels of its rectangle differ from the colour most of a thin ring just outside it shows.
// Returns the ground's colour when it draws nothing distinguishable.
std::optional<Color32> Indistinguishable(const Image& frame, const Rect& r) {
  const PixelRect in = ToPixels(frame, r);
  if (in.x1 - in.x0 < 4 || in.y1 - in.y0 < 4) return std::nullopt;
  constexpr int kRing = 3;
  std::unordered_map<int, int> counts;
  std::unordered_map<int, Color32> sample;
  auto ring = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height()) return;
    if (x >= in.x0 && x < in.x1 && y >= in.y0 && y < in.y1) return;
    Color32 p = frame.GetPixel(x, y);
    int key = (p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4);
    ++counts[key];
    sample.emplace(key, p);
  };
  for (int x = in.x0 - kRing; x < in.x1 + kRing; ++x)
    for (int d = 1; d <= kRing; ++d) ring(x, in.y0 - d), ring(x, in.y1 - 1 + d);
  for (int y = in.y0; y < in.y1; ++y)
    for (int d = 1; d <= kRing; ++d) ring(in.x0 - d, y), ring(in.x1 - 1 + d, y);
  if (counts.empty()) return std::nullopt;  // over the whole screen: nothing around to tell it from
  const int key = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  const Color32 ground = sample[key];
  int seen = 0, differing = 0;
  const int stepX = std::max(1, (in.x1 - in.x0) / 64), stepY = std::max(1, (in.y1 - in.y0) / 32);
  for (int y = in.y0; y < in.y1; y += stepY)
    for (int x = in.x0; x < in.x1; x += stepX, ++seen)
      if (Distance(frame.GetPixel(x, y), ground) > 30) ++differing;
  if (differing * 100 >= seen * 2) return std::nullopt;
  return ground;
}

}  // namespace

bool LayoutCheck::ShowsItself(const Image& frame, const GameObject* go) {
  if (!go || !go->activeInHierarchy() || frame.width() <= 0) return false;
  const Rect r = Intersect(ui::RectTransform::WorldRectOf(go), ui::Canvas::ScreenRect());
  if (r.width <= 0 || r.height <= 0) return false;
  return !Indistinguishable(frame, r);
}

namespace {
void CheckSeen(const Image& frame, std::vector<LayoutFinding>* out) {
  const Rect screen = ui::Canvas::ScreenRect();
  if (screen.width <= 0 || screen.height <= 0 || frame.width() <= 0) return;
  std::vector<DrawnItem> items;
  std::vector<DrawnPage> pages;
  CollectAllDrawn(&items, &pages);
  // Covered: a picture drawn later (not one of its own) hides the whole of it.
  auto covered = [&](size_t i, bool dimmedCounts) {
    const DrawnItem& it = items[i];
    for (size_t j = i + 1; j < items.size(); ++j) {
      const DrawnItem& c = items[j];
      if (c.role == DrawnItem::Content || c.role == DrawnItem::Veil) continue;
      if (j < it.subtreeEnd && c.go != it.go) continue;  // its own pictures
      if (c.go == it.go) continue;
      if (c.role == DrawnItem::Dimmer ? dimmedCounts : Contains(c.rect, it.rect)) return true;
    }
    return false;
  };
  // A text out of sight (under a picture drawn after it, or dimmed) has no contrast to judge.
  std::vector<std::string> hidden;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].role == DrawnItem::Content && covered(i, true)) hidden.push_back(items[i].path);
  std::sort(hidden.begin(), hidden.end());
  std::erase_if(*out, [&](const LayoutFinding& f) {
    return f.kind == LayoutFinding::Kind::Contrast && std::binary_search(hidden.begin(), hidden.end(), f.path);
  });
  // (1) A page's texts and controls seen through a page drawn after them, one finding a pair.
  struct Through {
    std::string over, under, example;
    int count = 0;
  };
  std::vector<Through> through;
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawnItem& it = items[i];
    if (it.role != DrawnItem::Content) continue;
    const DrawnPage* over = nullptr;
    for (const DrawnPage& p : pages)
      if (p.first > i && &p - pages.data() != it.page) {
        over = &p;
        break;
      }
    if (!over || covered(i, true)) continue;
    const std::string under = it.page >= 0 ? pages[it.page].path : Page(it.path);
    auto found = std::find_if(through.begin(), through.end(), [&](auto& t) { return t.over == over->path && t.under == under; });
    if (found == through.end()) {
      const ui::Text* t = Enabled<ui::Text>(it.go);
      through.push_back({over->path, under, t && ShowsText(it.go) ? "\"" + t->VisibleText().substr(0, 30) + "\"" : it.path, 0});
      found = through.end() - 1;
    }
    ++found->count;
  }
  for (const Through& t : through) {
    LayoutFinding f;
    f.kind = LayoutFinding::Kind::ShowsThrough;
    f.path = t.over;
    f.other = t.under;
    f.detail = std::to_string(t.count) + " texts and controls of the page under it are seen through it, as " + t.example;
    out->push_back(std::move(f));
  }
  // (2) Controls a person cannot see: nothing in their rectangle differs from the ground.
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawnItem& it = items[i];
    if (it.role != DrawnItem::Content || !it.control || Contains(it.rect, screen)) continue;
    if (covered(i, true)) continue;  // out of sight, or dimmed under a pop-up that takes its taps
    const Rect parent = it.go->parent() ? ui::RectTransform::WorldRectOf(it.go->parent()) : screen;
    if (Contains(ui::RectTransform::WorldRectOf(it.go), parent)) continue;  // a backdrop: its parent shows it
    if (auto ground = Indistinguishable(frame, it.rect)) {
      char detail[160];
      std::snprintf(detail, sizeof detail, "draws nothing that differs from the ground around it (#%02X%02X%02X)", ground->r,
                    ground->g, ground->b);
      LayoutFinding f;
      f.kind = LayoutFinding::Kind::InvisibleControl;
      f.path = it.path;
      f.detail = detail;
      out->push_back(std::move(f));
    }
  }
}

// The rectangle the letters of a text take in its own rectangle: its widest line's width and
// its lines' height, placed as its alignment puts them.
Rect Ink(const ui::Text& t, const Rect& box) {
  const float w = std::min(box.width, t.PreferredWidth()), h = std::min(box.height, t.PreferredHeight());
  const int a = static_cast<int>(t.alignment);
  const float x = a % 3 == 0 ? box.x : a % 3 == 1 ? box.x + (box.width - w) / 2 : box.x + box.width - w;
  // Rectangles measure y upwards: an upper alignment hugs the top edge.
  const float y = a / 3 == 0 ? box.y + box.height - h : a / 3 == 1 ? box.y + (box.height - h) / 2 : box.y;
  return {x, y, w, h};
}

bool Overlay(const GameObject* go) {
  for (const GameObject* g = go; g; g = g->parent())
    if (const ui::RectTransform* rt = ui::RectTransform::Find(g); rt && rt->overlay) return true;
  return false;
}

void CheckAcrossPanels(const Image& frame, std::vector<LayoutFinding>* out) {
  (void)frame;
  const Rect screen = ui::Canvas::ScreenRect();
  if (screen.width <= 0 || screen.height <= 0) return;
  std::vector<DrawnItem> items;
  std::vector<DrawnPage> pages;
  CollectAllDrawn(&items, &pages);
  auto covered = [&](size_t i) { return OutOfSight(items, i); };
  auto inside = Inside;
  // (1) Texts over texts: the letters of two shown texts of different parents cross.
  struct Shown {
    size_t item;
    Rect ink;
  };
  std::vector<Shown> texts;
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawnItem& it = items[i];
    const ui::Text* t = Enabled<ui::Text>(it.go);
    if (it.role != DrawnItem::Content || !t || !ShowsText(it.go) || Overlay(it.go) || covered(i)) continue;
    texts.push_back({i, Intersect(Ink(*t, ui::RectTransform::WorldRectOf(it.go)), it.rect)});
  }
  for (size_t a = 0; a < texts.size(); ++a)
    for (size_t b = a + 1; b < texts.size(); ++b) {
      const DrawnItem &x = items[texts[a].item], &y = items[texts[b].item];
      if (x.go->parent() == y.go->parent()) continue;  // siblings: the sibling check's
      if (inside(x.go, y.go) || inside(y.go, x.go)) continue;
      const Rect o = Intersect(texts[a].ink, texts[b].ink);
      if (o.width <= kSlack || o.height <= kSlack) continue;
      LayoutFinding f;
      f.kind = LayoutFinding::Kind::Overlap;
      f.path = x.path;
      f.other = y.path;
      f.detail = "its letters and those of a text of another panel are drawn over each other by " + Num(o.width) +
                 " x " + Num(o.height);
      out->push_back(std::move(f));
    }
  // (2) See-through panels: a panel's ground drawn half see-through (not a dimmer over the
  // whole screen) over shown texts of other panels that lie under it.
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawnItem& veil = items[i];
    if (veil.role != DrawnItem::Veil || Overlay(veil.go) || veil.rect.width < 100 || veil.rect.height < 50) continue;
    int seen = 0;
    std::string example;
    for (size_t j = 0; j < i; ++j) {
      const DrawnItem& under = items[j];
      if (under.role != DrawnItem::Content || !ShowsText(under.go) || inside(under.go, veil.go)) continue;
      if (!Contains(veil.rect, under.rect) || covered(j)) continue;
      if (seen++ == 0) example = under.path;
    }
    if (seen == 0) continue;
    const ui::Image* img = Enabled<ui::Image>(veil.go);
    const float a = img->color.a * ui::CanvasGroup::EffectiveAlpha(veil.go);
    LayoutFinding f;
    f.kind = LayoutFinding::Kind::ShowsThrough;
    f.path = veil.path;
    f.other = example;
    f.detail = std::to_string(seen) + " texts of other panels show through its ground (" +
               std::to_string(static_cast<int>(a * 100 + 0.5f)) + "% opaque)";
    out->push_back(std::move(f));
  }
  // (3) Controls outside their panel: a control that stands past the ground its panel draws
  // (the nearest picture among its ancestors that does not cover the whole screen).
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawnItem& it = items[i];
    if (it.role != DrawnItem::Content || !it.control || Overlay(it.go) || covered(i)) continue;
    const Rect r = ui::RectTransform::WorldRectOf(it.go);
    for (const GameObject* g = it.go->parent(); g; g = g->parent()) {
      if (!IsPicture(g)) continue;
      const Rect ground = ui::RectTransform::WorldRectOf(g);
      if (Contains(ground, screen)) break;  // a layer over the whole screen is no panel
      const Rect in = Intersect(r, ground);
      const float past = std::max(r.width - in.width, r.height - in.height);
      if (past > kSlack) {
        LayoutFinding f;
        f.kind = LayoutFinding::Kind::OutsidePanel;
        f.path = it.path;
        f.other = g->name();
        f.detail = "stands " + Num(past) + " past the ground of its panel " + g->name();
        out->push_back(std::move(f));
      }
      break;
    }
  }
}

// The rectangles the lines of a text take on the screen: each line as wide as its letters and
// one line high, placed as the text's alignment puts them in its rectangle (a text that overflows
// its rectangle by its own setting reaches past it), cut to `clip`.
std::vector<Rect> InkLines(const ui::Text& t, const Rect& box, const Rect& clip) {
  std::vector<Rect> out;
  const std::vector<std::string> lines = t.Lines();
  if (lines.empty()) return out;
  const float size = t.WorldFontSize();
  const ui::Font& font = t.GetFont();
  const float lh = font.LineHeight(size) * t.lineSpacing;
  const float block = lh * static_cast<float>(lines.size());
  const int a = static_cast<int>(t.alignment);
  // Rectangles measure y upwards: an upper alignment hangs the block from the top edge.
  float top = a / 3 == 0 ? box.y + box.height : a / 3 == 1 ? box.y + (box.height + block) / 2 : box.y + block;
  for (const std::string& line : lines) {
    const float w = font.MeasureWidth(line, size, t.IsBold());
    const float x = a % 3 == 0 ? box.x : a % 3 == 1 ? box.x + (box.width - w) / 2 : box.x + box.width - w;
    // The letters fill the middle of the line's height (its leading above and below stays free).
    const Rect r = Intersect({x, top - lh + 0.15f * lh, w, 0.7f * lh}, clip);
    if (r.width > 0 && r.height > 0 && !line.empty()) out.push_back(r);
    top -= lh;
  }
  return out;
}

bool HasLetters(std::string_view s) {
  for (unsigned char c : s)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// A figure standing alone: digits with at most a sign and a decimal mark ("290.2", "-3",
// "12"), or the dashes shown while a figure is not known ("--").
bool BareFigure(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s == "--" || s == "-.-" || s == "--.-") return true;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  bool digit = false, mark = false;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if ((c == '.' || c == ',') && digit && !mark) mark = true;
    else return false;
  }
  return digit && s.back() != '.' && s.back() != ',';
}

void CheckStacked(std::vector<LayoutFinding>* out) {
  const Rect screen = ui::Canvas::ScreenRect();
  if (screen.width <= 0 || screen.height <= 0) return;
  std::vector<DrawnItem> items;
  std::vector<DrawnPage> pages;
  CollectAllDrawn(&items, &pages);
  auto inside = Inside;
  auto related = [](const GameObject* a, const GameObject* b) { return Inside(a, b) || Inside(b, a); };
  auto covered = [&](size_t i) { return OutOfSight(items, i); };
  // Two things drawn at `a` and `b` (item indexes) are apart when a ground drawn between them,
  // of neither of them, covers where they meet (or dims the screen): the later one stands on it.
  auto apart = [&](size_t a, size_t b, const Rect& where) {
    if (a > b) std::swap(a, b);
    for (size_t k = a + 1; k < b; ++k) {
      const DrawnItem& g = items[k];
      if (g.role != DrawnItem::Cover && g.role != DrawnItem::Dimmer) continue;
      if (inside(g.go, items[a].go) || g.go == items[b].go) continue;
      if (g.role == DrawnItem::Dimmer || Contains(g.rect, where)) return true;
    }
    return false;
  };
  struct Shown {
    size_t item;
    std::vector<Rect> lines;
  };
  std::vector<Shown> texts;
  std::vector<size_t> controls;
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawnItem& it = items[i];
    if (it.role != DrawnItem::Content || Overlay(it.go) || covered(i)) continue;
    if (const ui::Text* t = Enabled<ui::Text>(it.go); t && ShowsText(it.go)) {
      // A text left to overflow its rectangle draws past it, as far as the masks above let it.
      const bool spills = t->overflow == ui::TextOverflow::Overflow;
      Shown s{i, InkLines(*t, ui::RectTransform::WorldRectOf(it.go), spills ? it.clip : it.rect)};
      if (!s.lines.empty()) texts.push_back(std::move(s));
    }
    // A control over its whole parent is a backdrop (a card's tap area), one over the whole
    // screen catches taps around a pop-up: what lies on them is so by design.
    if (it.control && !Contains(it.rect, screen) &&
        !(it.go->parent() && Contains(ui::RectTransform::WorldRectOf(it.go), ui::RectTransform::WorldRectOf(it.go->parent()))))
      controls.push_back(i);
  }
  auto crossing = [](const std::vector<Rect>& lines, const Rect& r) {
    Rect best{};
    for (const Rect& l : lines) {
      const Rect o = Intersect(l, r);
      if (o.width * o.height > best.width * best.height) best = o;
    }
    return best;
  };
  auto quoted = [](const GameObject* go) {
    const ui::Text* t = Enabled<ui::Text>(go);
    return "\"" + (t ? t->VisibleText().substr(0, 30) : std::string()) + "\"";
  };
  auto add = [&](LayoutFinding::Kind kind, const std::string& path, const std::string& other, std::string detail) {
    LayoutFinding f;
    f.kind = kind;
    f.path = path;
    f.other = other;
    f.detail = std::move(detail);
    out->push_back(std::move(f));
  };
  // (1) A text and a control of another panel drawn across each other.
  for (const Shown& t : texts)
    for (size_t c : controls) {
      const DrawnItem &x = items[t.item], &y = items[c];
      if (x.go->parent() == y.go->parent() || related(x.go, y.go)) continue;
      const Rect o = crossing(t.lines, y.rect);
      if (o.width <= kSlack || o.height <= kSlack || apart(t.item, c, o)) continue;
      add(LayoutFinding::Kind::UnderControl, x.path, y.path,
          quoted(x.go) + (t.item < c ? " lies under" : " is drawn over") + " a control of another panel by " + Num(o.width) +
              " x " + Num(o.height));
    }
  // (2) The letters of two texts of different panels drawn over each other.
  for (size_t a = 0; a < texts.size(); ++a)
    for (size_t b = a + 1; b < texts.size(); ++b) {
      const DrawnItem &x = items[texts[a].item], &y = items[texts[b].item];
      if (x.go->parent() == y.go->parent() || related(x.go, y.go)) continue;
      Rect o{};
      for (const Rect& l : texts[a].lines)
        if (Rect c = crossing(texts[b].lines, l); c.width * c.height > o.width * o.height) o = c;
      if (o.width <= kSlack || o.height <= kSlack || apart(texts[a].item, texts[b].item, o)) continue;
      add(LayoutFinding::Kind::Overlap, x.path, y.path,
          "the letters of " + quoted(x.go) + " and " + quoted(y.go) + " are drawn over each other by " + Num(o.width) + " x " +
              Num(o.height));
    }
  // (3) A figure with no caption or unit within reach: no text with letters that stands within
  // three letter heights beside it or one above or below it, nor on its line in the same panel
  // (a row's title at the row's far side).
  auto samePanel = [&](const GameObject* a, const GameObject* b) {
    for (const GameObject* g = a->parent(); g; g = g->parent())
      if (inside(b, g)) return g->parent() && !Contains(ui::RectTransform::WorldRectOf(g), screen);
    return false;
  };
  for (const Shown& t : texts) {
    const DrawnItem& x = items[t.item];
    const ui::Text* text = Enabled<ui::Text>(x.go);
    if (!BareFigure(text->VisibleText())) continue;
    bool inControl = false;
    for (const GameObject* g = x.go; g && !inControl; g = g->parent()) inControl = Enabled<ui::Selectable>(g) != nullptr;
    if (inControl) continue;  // a button's own number (a page, a step) says what it does by its place
    Rect ink = t.lines.front();
    for (const Rect& l : t.lines) ink = {std::min(ink.x, l.x), std::min(ink.y, l.y), std::max(ink.x + ink.width, l.x + l.width) - std::min(ink.x, l.x),
                                         std::max(ink.y + ink.height, l.y + l.height) - std::min(ink.y, l.y)};
    const float h = std::max(12.f, text->WorldFontSize());
    const Rect reach{ink.x - 3 * h, ink.y - h, ink.width + 6 * h, ink.height + 2 * h};
    bool captioned = false;
    for (const Shown& c : texts) {
      if (c.item == t.item) continue;
      const ui::Text* other = Enabled<ui::Text>(items[c.item].go);
      if (!HasLetters(other->VisibleText())) continue;
      for (const Rect& l : c.lines) {
        const Rect near = Intersect(l, reach);
        const float level = std::min(l.y + l.height, ink.y + ink.height) - std::max(l.y, ink.y);
        if ((near.width > 0 && near.height > 0) || (level >= 0.5f * ink.height && samePanel(x.go, items[c.item].go)))
          captioned = true;
      }
      if (captioned) break;
    }
    // An icon just before the figure, on its line, says what it counts (a star before the stars).
    for (size_t i = 0; i < items.size() && !captioned; ++i) {
      const DrawnItem& it = items[i];
      const ui::Image* icon = it.role == DrawnItem::Cover ? Enabled<ui::Image>(it.go) : nullptr;
      if (!icon || icon->sprite.empty() || it.rect.width > 2.5f * h || it.rect.height > 2.5f * h) continue;
      const float gap = ink.x - (it.rect.x + it.rect.width);
      const float level = std::min(it.rect.y + it.rect.height, ink.y + ink.height) - std::max(it.rect.y, ink.y);
      captioned = gap >= -1 && gap <= h && level >= 0.5f * ink.height;
    }
    if (!captioned)
      add(LayoutFinding::Kind::BareValue, x.path, "", quoted(x.go) + " stands with no caption or unit beside it");
  }
}
}  // namespace

}  // namespace quorin::engine::render
