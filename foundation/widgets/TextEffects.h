// Effects on text labels: an underline under every laid-out line that follows the label's text
// and colour, wider gaps between letters, an underline made of underscores as wide as another
// label, and a label with a separate underline picture.
//
//   label->gameObject()->AddComponent<_QRN::Scripts::Component::TextLine>();  // underlined
//   label->gameObject()->AddComponent<TextSpacing>()->_textSpacing = 2;
//
// Main thread only. Character positions come from the label's font metrics.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"

namespace quorin {

// One laid-out character of a label: its cursor x in the label's local space (origin at the
// pivot) and the line it is on.
struct LaidOutChar {
  float cursorX = 0;
  int line = 0;
};
// The characters of the label's laid-out lines in order, with their cursor positions.
std::vector<LaidOutChar> LayOutCharacters(const engine::ui::Text& text);

namespace _QRN::Scripts::Component {

struct UnderlineProperty {
  engine::Color ParamColor;
  engine::Vector3 ParamPosition;
  float ParamWidth = 0;
  float ParamHeight = 0;
  engine::Vector2 ParamPivot;
};

class TextLine : public engine::Component {
 public:
  engine::Color lineColor = engine::Color::Black();
  bool followTextColor = true;
  float lineOffset = 0;
  float lineHeight = 2;
  engine::ui::Text* _text = nullptr;
  int _curCharacterCount = 0;
  std::vector<engine::ui::Image*> _lines;
  bool _isInitUnderline = false;

  void Awake() override;
  void Update() override;
  std::vector<UnderlineProperty> GetUnderlinePropertys() const;
  // Replaces every underline picture by new ones built from `list`; a line of zero width gets
  // no picture.
  void CreateUnderLines(const std::vector<UnderlineProperty>& list);
  // Width of the line that starts at character `idx`.
  static float GetWidth(int idx, const std::vector<LaidOutChar>& characters);
  static engine::Vector2 GetTextAnchorPivot(engine::ui::TextAnchor alignment);
};

}  // namespace _QRN::Scripts::Component

// Widens the gap after every letter by `_textSpacing` units, keeping centred lines centred and
// right-aligned lines on their right edge. The shifts go to the label's glyphShiftX.
class TextSpacing : public engine::Component {
 public:
  float _textSpacing = 1;
  // The letter-spacing step on a glyph mesh (six vertices a glyph, x only here).
  void ModifyMesh(std::vector<engine::Vector3>& vertices);
  void LateUpdate() override;
  // The letters go back to their own places while the effect is off.
  void OnDisable() override;
};

// An underline of "_" characters as wide as `parentText`, worked out after layout has run.
class TextUnderLine : public engine::Component {
 public:
  engine::ui::Text* parentText = nullptr;
  engine::ui::Text* underlineText = nullptr;
  void OnEnable() override;
  // The number of underscores for the two widths (half to even; at least one).
  static int UnderscoreCount(float parentWidth, float underscoreWidth);
};

class UnderLineText : public engine::Component {
 public:
  engine::ui::Text* showText = nullptr;
  engine::ui::Image* underLineImage = nullptr;
  std::string Text() const { return showText ? showText->text : std::string(); }
  void SetText(const std::string& t) {
    if (showText) showText->text = t;
  }
  void SetUnderLineContent(engine::Color color, float underLineHeight);
};

}  // namespace quorin
