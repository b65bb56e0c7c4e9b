/*
 * Decorates text with underlines and extra letter spacing, working from where each character
 * starts. Cursors computes those places from the text's lines and alignment; the underline builder
 * uses them with line ends added, the spacing code without, as it needs exactly one per character.
 * TextLine rebuilds image children from them, while TextSpacing builds a stand-alone vertex list,
 * spreads it in ModifyMesh and hands the differences back to the text as glyph shifts. The
 * remaining two size an underline by repeating underscores or through a layout element.
 */
#include "foundation/widgets/TextEffects.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/widgets/ScrollAndPointer.h"
#include "engine/text/Utf8.h"

namespace quorin {

using engine::ui::TextAnchor;

namespace {
// 0 left, 1 centre, 2 right.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
}  // namespace

namespace {
// Each character's cursor, line by line as the text lays them out; with `lineEnds` one more
// cursor after each line's last character, where the line ends.
std::vector<LaidOutChar> Cursors(const engine::ui::Text& text, bool lineEnds) {
  std::vector<LaidOutChar> out;
  // Without a RectTransform the rectangle is all zeros and left-aligned lines start at x 0.
  auto* rt = engine::ui::RectTransform::Find(text.gameObject());
  engine::Rect r = rt ? rt->rect() : engine::Rect{};
  const auto& font = text.GetFont();
  float size = static_cast<float>(text.EffectiveFontSize());
  auto lines = text.Lines();
  for (size_t li = 0; li < lines.size(); ++li) {
    float lineWidth = font.MeasureWidth(lines[li], size);
    float x = r.x;
    int col = Column(text.alignment);
    if (col == 1) x = r.x + (r.width - lineWidth) * 0.5f;
    if (col == 2) x = r.x + r.width - lineWidth;
    // Each character's cursor is the shaped width of the line before it.
    const std::string& line = lines[li];
    // Next moves b past a whole UTF-8 character, so the prefix is never cut inside one.
    for (size_t b = 0; b < line.size();) {
      out.push_back({x + font.MeasureWidth(std::string_view(line).substr(0, b), size), static_cast<int>(li)});
      engine::Utf8::Next(line, b);
    }
    // An empty line adds no cursor at all, so line numbers in the result can skip.
    if (lineEnds && !line.empty()) out.push_back({x + lineWidth, static_cast<int>(li)});
  }
  return out;
}

// The characters' cursors as the text reports them to its effects: after each line's last
// character one more cursor, where the line ends (so a line's width reaches past its last
// letter, and a line of one letter has the width of that letter).
std::vector<LaidOutChar> CursorsWithLineEnds(const engine::ui::Text& text) { return Cursors(text, true); }
}  // namespace

std::vector<LaidOutChar> LayOutCharacters(const engine::ui::Text& text) { return Cursors(text, false); }

namespace _QRN::Scripts::Component {

void TextLine::Awake() {
  if (!_text) _text = gameObject()->GetComponent<engine::ui::Text>();
}

engine::Vector2 TextLine::GetTextAnchorPivot(TextAnchor alignment) {
  switch (alignment) {
    case TextAnchor::UpperLeft: return {0, 1};
    case TextAnchor::UpperCenter: return {0.5f, 1};
    case TextAnchor::UpperRight: return {1, 1};
    case TextAnchor::MiddleLeft: return {0, 0.5f};
    case TextAnchor::MiddleCenter: return {0.5f, 0.5f};
    case TextAnchor::MiddleRight: return {1, 0.5f};
    case TextAnchor::LowerLeft: return {0, 0};
    case TextAnchor::LowerCenter: return {0.5f, 0};
    case TextAnchor::LowerRight: return {1, 0};
  }
  // Reached only by a value outside the nine enumerators.
  return {0, 0};
}

// Width of the line whose first cursor is idx, found by walking until the cursor jumps back left.
// For cursors 0, 10, 25, 0, 12 index 0 stops at 25 > 0 and gives 25; index 3 meets no jump and
// takes the last cursor, giving 12. An index out of range, or on the last cursor, gives 0.
float TextLine::GetWidth(int idx, const std::vector<LaidOutChar>& characters) {
  int count = static_cast<int>(characters.size());
  if (idx < 0 || idx >= count) return 0;
  float x0 = characters[static_cast<size_t>(idx)].cursorX;
  float result = 0;
  while (idx < count - 1) {
    float here = characters[static_cast<size_t>(idx)].cursorX;
    float next = characters[static_cast<size_t>(idx + 1)].cursorX;
    if (here > next) return here - x0;
    if (idx + 2 == count) result = next - x0;
    ++idx;
  }
  return result;
}

std::vector<UnderlineProperty> TextLine::GetUnderlinePropertys() const {
  std::vector<UnderlineProperty> out;
  if (!_text) return out;
  auto chars = CursorsWithLineEnds(*_text);
  auto* rt = engine::ui::RectTransform::Find(_text->gameObject());
  float height = rt ? rt->rect().height : 0;
  int line = -1;
  for (size_t i = 0; i < chars.size(); ++i) {
    // Only the first cursor of each line makes an entry; blank lines have no cursors and so get no
    // underline.
    if (chars[i].line == line) continue;
    line = chars[i].line;
    UnderlineProperty p;
    p.ParamColor = _text->color;
    p.ParamHeight = lineHeight;
    p.ParamWidth = GetWidth(static_cast<int>(i), chars);
    p.ParamPosition = {chars[i].cursorX, -0.5f * height, 0};
    p.ParamPivot = GetTextAnchorPivot(_text->alignment);
    out.push_back(p);
  }
  return out;
}

void TextLine::CreateUnderLines(const std::vector<UnderlineProperty>& list) {
  // Walks a copy, as destroying a child may change the list itself. Every child of this object
  // goes, so it should hold nothing but underlines.
  for (auto& child : std::vector<std::shared_ptr<engine::GameObject>>(gameObject()->children()))
    engine::GameObject::Destroy(child.get());
  // These pointers belong to images on the children just destroyed.
  _lines.clear();
  int col = _text ? Column(_text->alignment) : 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& p = list[i];
    auto go = engine::GameObject::Create("Underline_" + std::to_string(i), gameObject());
    auto* rt = engine::ui::RectTransform::Of(go.get());
    rt->pivot = p.ParamPivot;
    // Sizes are cut to whole units: 47.8 becomes 47.
    auto w = static_cast<float>(static_cast<int>(p.ParamWidth));
    auto h = static_cast<float>(static_cast<int>(p.ParamHeight));
    // x matches the pivot's column: the line's start for left, the middle for centre, the line's
    // end for right. A right-aligned line starting at 40 and 60 wide is placed at 100.
    float x = col == 0 ? p.ParamPosition.x : col == 1 ? 0 : p.ParamPosition.x + p.ParamWidth;
    rt->SetAnchoredPosition({x, p.ParamPosition.y - lineOffset});
    rt->sizeDelta = {w, h};
    // A line without width would need a picture without pixels: it gets none.
    if (w < 1 || h < 1) continue;
    auto* img = go->AddComponent<engine::ui::Image>();
    img->color = p.ParamColor;
    img->raycastTarget = false;
    _lines.push_back(img);
  }
}

void TextLine::Update() {
  if (!_text) return;
  int count = static_cast<int>(CursorsWithLineEnds(*_text).size());
  bool hasLines = !_text->Lines().empty() && count > 0;
  if (hasLines && !_isInitUnderline) {
    _isInitUnderline = true;
    _curCharacterCount = count;
    CreateUnderLines(GetUnderlinePropertys());
  } else if (_isInitUnderline && count != _curCharacterCount) {
    _curCharacterCount = count;
    CreateUnderLines(GetUnderlinePropertys());
  }
  if (_lines.empty()) return;
  engine::Color want = followTextColor ? _text->color : lineColor;
  // The images all carry one colour, so comparing the first is enough.
  if (!(_lines.front()->color == want))
    for (auto* img : _lines) img->color = want;
}

}  // namespace _QRN::Scripts::Component

// Spreads the glyphs of each line, six vertices a glyph, then moves the line back to suit its
// alignment. Lines are split at '\n' in the text, so the vertices must hold a glyph for each
// break, as LateUpdate builds them.
void TextSpacing::ModifyMesh(std::vector<engine::Vector3>& vertices) {
  if (!IsActiveAndEnabled() || vertices.empty()) return;
  auto* text = gameObject()->GetComponent<engine::ui::Text>();
  if (!text) {
    engine::Log::Error("Missing Text component");
    return;
  }
  std::vector<std::string> parts;
  {
    std::string cur;
    for (char c : text->text) {
      if (c == '\n') {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    parts.push_back(cur);
  }
  int col = Column(text->alignment);
  int n = static_cast<int>(vertices.size());
  int start = 0;
  for (size_t li = 0; li < parts.size(); ++li) {
    int len = static_cast<int>(engine::Utf8::Decode(parts[li]).size());
    bool last = li + 1 == parts.size();
    // The extra glyph stands for the line break. The first line counts one even when no break
    // follows, and lastIdx below keeps the walk inside the vertices.
    int glyphs = (li == 0 || !last) ? len + 1 : len;
    Line line(start, glyphs);
    start = line.EndVertexIndex() + 1;
    int first = line.StartVertexIndex();
    if (first >= n) break;
    int lastIdx = std::min(line.EndVertexIndex(), n - 1);
    float firstBefore = vertices[static_cast<size_t>(first)].x;
    float lastBefore = vertices[static_cast<size_t>(lastIdx)].x;
    // Integer division gives the six vertices of a glyph the same offset: at spacing 4 the first
    // glyph moves 0, the second 4, the third 8.
    for (int j = first; j <= lastIdx; ++j)
      vertices[static_cast<size_t>(j)].x += _textSpacing * static_cast<float>((j - first) / 6);
    float firstAfter = vertices[static_cast<size_t>(first)].x;
    float lastAfter = vertices[static_cast<size_t>(lastIdx)].x;
    float shift = 0;
    // Spreading holds the first glyph and pushes the last. If the last went from 20 to 28, a
    // centred line moves back by 4 and a right-aligned one by 8.
    if (col == 1) shift = (firstBefore + lastBefore) * 0.5f - (firstAfter + lastAfter) * 0.5f;
    if (col == 2) shift = lastBefore - lastAfter;
    if (shift != 0)
      for (int j = first; j <= lastIdx; ++j) vertices[static_cast<size_t>(j)].x += shift;
  }
}

void TextSpacing::LateUpdate() {
  auto* text = gameObject()->GetComponent<engine::ui::Text>();
  if (!text) return;
  // The glyph mesh as the label lays it out: six vertices a character, the line breaks
  // included as empty glyphs as the mesh holds them.
  auto chars = LayOutCharacters(*text);
  std::vector<engine::Vector3> verts;
  // Maps characters to glyphs, since breaks take a glyph but no shift entry: "ab\nc" gives 0, 1,
  // 3.
  std::vector<int> glyphOfChar;
  size_t ci = 0;
  int glyph = 0;
  for (size_t i = 0; i < text->text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text->text[i]);
    if ((c & 0xC0) == 0x80) continue;  // inside a multi-byte character
    // Only the differences after ModifyMesh are used and the starting x cancels out of them, so 0
    // will do where no cursor is left.
    float x = ci < chars.size() ? chars[ci].cursorX : 0;
    if (c != '\n') {
      glyphOfChar.push_back(glyph);
      ++ci;
    }
    for (int v = 0; v < 6; ++v) verts.push_back({x, 0, 0});
    ++glyph;
  }
  std::vector<engine::Vector3> before = verts;
  ModifyMesh(verts);
  text->glyphShiftX.assign(glyphOfChar.size(), 0);
  for (size_t k = 0; k < glyphOfChar.size(); ++k) {
    size_t v = static_cast<size_t>(glyphOfChar[k]) * 6;
    if (v < verts.size()) text->glyphShiftX[k] = verts[v].x - before[v].x;
  }
}

void TextSpacing::OnDisable() {
  // Otherwise the last shifts would remain in the text.
  if (auto* text = gameObject()->GetComponent<engine::ui::Text>()) text->glyphShiftX.clear();
}

int TextUnderLine::UnderscoreCount(float parentWidth, float underscoreWidth) {
  if (!(underscoreWidth > 0)) return 1;  // nothing to divide by: keep the single one
  // A parent of 105 over underscores of 10 gives 10.5 and rounds to 10, while 115 gives 11.5 and
  // rounds to 12.
  auto count = static_cast<int>(std::nearbyint(parentWidth / underscoreWidth));  // half to even
  return count < 1 ? 1 : count;
}

namespace {
engine::Task<void> FitUnderline(TextUnderLine* self, std::weak_ptr<engine::GameObject> alive) {
  // Waits for three frame ends before measuring; the object may have gone by then, so the handle
  // is tested before self is used.
  for (int i = 0; i < 3; ++i) co_await engine::WaitEndOfFrame{};
  if (alive.expired() || !self->underlineText || !self->parentText) co_return;
  self->underlineText->transform().SetLocalScale(engine::Vector3::One());
  auto* prt = engine::ui::RectTransform::Find(self->parentText->gameObject());
  float parentWidth = prt ? prt->rect().width : 0;
  // The text must still be the single "_" set in OnEnable, as its preferred width is the divisor:
  // a parent of 200 and an underscore of 8 give 25.
  int count = TextUnderLine::UnderscoreCount(parentWidth, self->underlineText->PreferredWidth());
  std::string line(static_cast<size_t>(count), '_');
  self->underlineText->text = line;
  if (auto* urt = engine::ui::RectTransform::Find(self->underlineText->gameObject()))
    urt->SetWidth(self->underlineText->PreferredWidth());
}
}  // namespace

void TextUnderLine::OnEnable() {
  if (!underlineText) return;
  auto* go = underlineText->gameObject();
  auto* fitter = go->GetComponent<engine::ui::ContentSizeFitter>();
  // An existing fitter is reused, so enabling again adds no second one.
  if (!fitter) fitter = go->AddComponent<engine::ui::ContentSizeFitter>();
  fitter->horizontalFit = engine::ui::ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = engine::ui::ContentSizeFitter::FitMode::Unconstrained;
  // Set back to one underscore on each enabling, because FitUnderline measures this text to count
  // how many fit.
  underlineText->text = "_";
  underlineText->alignment = TextAnchor::LowerCenter;
  StartCoroutine(FitUnderline(this, gameObject()->Handle()));
}

void UnderLineText::SetUnderLineContent(engine::Color color, float underLineHeight) {
  if (!underLineImage) return;
  underLineImage->color = color;
  auto* le = underLineImage->gameObject()->GetComponent<engine::ui::LayoutElement>();
  if (!le) le = underLineImage->gameObject()->AddComponent<engine::ui::LayoutElement>();
  // The thickness is passed on as a preferred height, on a layout element that is added if the
  // image has none.
  le->preferredHeightValue = underLineHeight;
}

}  // namespace quorin
