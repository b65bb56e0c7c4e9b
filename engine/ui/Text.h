// A text label: the string, colour, font size, alignment and the sizes it needs with its font
// (preferred width, wrapped height) so that pages can fit boxes to texts.
//
//   auto* label = go->AddComponent<ui::Text>();
//   label->SetText("你好 rider"); label->fontSize = 20;
//   float w = label->PreferredWidth();          // 2*20 + 6*10 = 100 with the default font
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace quorin::engine::ui {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// What a text does with lines that do not fit its rectangle: draw them beyond it, leave out
// what does not fit, or leave it out and end the last shown line with an ellipsis.
enum class TextOverflow { Overflow, Truncate, Ellipsis };

class Text : public Graphic, public ILayoutElement {
 public:
  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool supportRichText = true;
  // True: lines wrap at the rectangle's width; false: they overflow it.
  bool wrap = true;
  // Lines (or, unwrapped, the width) beyond the rectangle.
  TextOverflow overflow = TextOverflow::Overflow;
  // Best fit: the text is drawn at the largest size in [minSize, maxSize] that fits the
  // rectangle without breaking a word (down to minSize when nothing fits).
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  // Extra x shift of each visible character in drawing order (letter-spacing effects set it);
  // characters past its end are not shifted.
  std::vector<float> glyphShiftX;
  // Font used for measuring; nullptr means Font::Default().
  const Font* font = nullptr;

  // The language key the text came from and the text it gave, as a language switch found them
  // (so a text that several keys give follows its own key at the next switch).
  std::string languageKey, languageText;

  void SetText(std::string t) { text = std::move(t); }
  const Font& GetFont() const { return font ? *font : Font::Default(); }
  // The size the text is drawn at: fontSize, or the best fit when that is on.
  int EffectiveFontSize() const;
  // The size of the letters on screen: EffectiveFontSize as the object and its parents scale
  // it (a text in a wall drawn at half size has letters half as tall).
  float WorldFontSize() const;
  // Width of the widest line at the font size, rich-text tags left out.
  float PreferredWidth() const;
  // Height of the text wrapped at `width` (<= 0: only explicit line breaks).
  float PreferredHeight(float width) const;
  // Height wrapped at the own rectangle's width (or unwrapped when wrap is off).
  float PreferredHeight() const;
  // The lines as drawn in the own rectangle (at the effective font size), cut as `overflow` says.
  std::vector<std::string> Lines() const;
  // The lines at the effective size before any cut; `splitWord` (optional) tells whether a word
  // had to break.
  std::vector<std::string> WrappedLines(bool* splitWord = nullptr) const;
  // True for the bold styles (measured and drawn with the bold face).
  bool IsBold() const { return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic; }
  bool IsItalic() const { return fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic; }
  // The text without rich-text tags such as <color=#fff> and </b> (when supportRichText).
  std::string VisibleText() const;
  // True when `inner` (what stands between '<' and '>') is a rich-text tag the widget hides.
  static bool IsRichTextTag(const std::string& inner);

  // Layout sizes: the preferred width and the height wrapped at the own width.
  float preferredWidth() const override { return PreferredWidth(); }
  float preferredHeight() const override { return PreferredHeight(); }
};

}  // namespace quorin::engine::ui
