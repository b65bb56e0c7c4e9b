// The icon set the app's pictures draw their symbols from: the Material Design icon font of the
// Debian package fonts-materialdesignicons-webfont, with its icon names ("bike", "camera",
// "cog") read from the package's own name list, as a Cairo font face.
//
//   render::IconFont* icons = render::IconFont::Get();     // nullptr without the package
//   char32_t cp = icons ? icons->CodePoint("camera") : 0;  // 0: no such icon
//
// Any thread (the face is read-only once loaded). The font file is the setting "icon_font", the
// name list "icon_names".
#pragma once

#include <string>
#include <unordered_map>

typedef struct _cairo_font_face cairo_font_face_t;

namespace quorin::engine::render {

class IconFont {
 public:
  // The shared icon font, loaded on first use; nullptr (and a log line, once) when the font or
  // its name list is missing.
  static IconFont* Get();
  ~IconFont();
  IconFont(const IconFont&) = delete;
  IconFont& operator=(const IconFont&) = delete;

  // The code point of a named icon; 0 when the set has no such icon.
  char32_t CodePoint(const std::string& name) const;
  // The number of named icons.
  size_t Count() const { return names_.size(); }
  cairo_font_face_t* CairoFace() const { return cairo_; }
  // The "name": XXXX pairs of an icon name list (the package's SCSS variables); empty for a
  // text without any.
  static std::unordered_map<std::string, char32_t> ParseNames(const std::string& text);

 private:
  IconFont() = default;
  bool Load(const std::string& fontPath, const std::string& namesPath, std::string* error);

  void* ftLibrary_ = nullptr;
  cairo_font_face_t* cairo_ = nullptr;
  std::unordered_map<std::string, char32_t> names_;
};

}  // namespace quorin::engine::render
