#include "engine/render/FontLibrary.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "engine/AppConfig.h"
#include "engine/Log.h"

namespace quorin::engine::render {
namespace {
const AppConfig::Setting kFontDir{"font_dir", "/usr/share/fonts/truetype/dejavu"};
const AppConfig::Setting kFallbackFont{"font_fallback", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
constexpr const char* kFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
const cairo_user_data_key_t kFaceKey{};
}  // namespace

FontLibrary* FontLibrary::Get() {
  // Loaded once, also when the first call comes from a server thread drawing a picture.
  static const std::unique_ptr<FontLibrary> library = [] {
    std::unique_ptr<FontLibrary> lib(new FontLibrary());
    std::string error;
    if (lib->Load(kFontDir.Get(), &error)) {
      lib->LoadFallback(kFallbackFont.Get());
      return lib;
    }
    Log::Error("[Render] fonts not loaded (", error, "): texts are drawn as boxes");
    return std::unique_ptr<FontLibrary>();
  }();
  return library.get();
}

bool FontLibrary::Load(const std::string& dir, std::string* error) {
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) {
    *error = "FreeType did not start";
    return false;
  }
  ftLibrary_ = ft;
  for (int i = 0; i < 2; ++i) {
    std::string path = dir + "/" + kFiles[i];
    Face& f = faces_[static_cast<size_t>(i)];
    if (!OpenFace(path, f)) {
      *error = "cannot open " + path;
      return false;
    }
    if (i == 0) {
      auto face = static_cast<FT_Face>(f.ft);
      ascent_ = static_cast<float>(face->ascender) / f.unitsPerEm;
      descent_ = -static_cast<float>(face->descender) / f.unitsPerEm;
    }
    for (char32_t c = 0; c < 128; ++c) {
      auto [glyph, adv] = Lookup(f, c);
      f.asciiGlyph[c] = glyph;
      f.ascii[c] = adv;
    }
  }
  return true;
}

bool FontLibrary::OpenFace(const std::string& path, Face& f) {
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(ftLibrary_), path.c_str(), 0, &face) != 0) return false;
  f.ft = face;
  f.unitsPerEm = face->units_per_EM > 0 ? static_cast<float>(face->units_per_EM) : 2048.0f;
  f.cairo = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  // Cairo keeps the FreeType face until the Cairo face goes.
  cairo_font_face_set_user_data(f.cairo, &kFaceKey, face, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  return true;
}

void FontLibrary::LoadFallback(const std::string& path) {
  if (path.empty()) return;
  if (!OpenFace(path, fallback_)) {
    fallback_ = Face{};
    Log::Warning("[Render] no fallback font at ", path, ": characters DejaVu lacks are drawn as boxes");
  }
}

FontLibrary::~FontLibrary() {
  for (Face* f : {&faces_[0], &faces_[1], &fallback_})
    if (f->cairo) cairo_font_face_destroy(f->cairo);  // frees the FreeType face through its user data
  if (ftLibrary_) FT_Done_FreeType(static_cast<FT_Library>(ftLibrary_));
}

float FontLibrary::BoxAdvance(char32_t cp) { return ui::Font::IsFullWidth(cp) ? 1.0f : 0.6f; }

std::pair<unsigned, float> FontLibrary::Lookup(const Face& f, char32_t cp) const {
  auto face = static_cast<FT_Face>(f.ft);
  unsigned glyph = FT_Get_Char_Index(face, cp);
  if (glyph == 0) return {0, BoxAdvance(cp)};
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {0, BoxAdvance(cp)};
  return {glyph, static_cast<float>(face->glyph->advance.x) / f.unitsPerEm};
}

const std::pair<unsigned, float>& FontLibrary::Other(const Face& f, char32_t cp) const {
  auto it = f.other.find(cp);
  if (it != f.other.end()) return it->second;
  std::pair<unsigned, float> found = Lookup(f, cp);
  if (found.first == 0 && fallback_.cairo) {
    std::pair<unsigned, float> alt = Lookup(fallback_, cp);
    if (alt.first != 0) found = {alt.first | kFallbackGlyph, alt.second};
  }
  return f.other.emplace(cp, found).first->second;
}

float FontLibrary::Advance(char32_t cp, bool bold) const {
  const Face& f = faces_[bold ? 1 : 0];
  if (cp < 128) return f.asciiGlyph[cp] ? f.ascii[cp] : BoxAdvance(cp);
  return Other(f, cp).second;
}

unsigned FontLibrary::GlyphIndex(char32_t cp, bool bold) const {
  const Face& f = faces_[bold ? 1 : 0];
  if (cp < 128) return f.asciiGlyph[cp];
  return Other(f, cp).first;
}

}  // namespace quorin::engine::render
