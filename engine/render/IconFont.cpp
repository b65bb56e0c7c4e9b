/*
 * Loads an icon font and its name list once per process, then answers name lookups from memory.
 * Load parses the names before it starts FreeType, so a missing or empty list ends it early. The
 * opened FreeType face is tied to a Cairo face, whose destruction closes it. Lookups take no lock
 * because nothing here changes the names after loading.
 */
#include "engine/render/IconFont.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/AppConfig.h"
#include "engine/Log.h"

namespace quorin::engine::render {
namespace {
const AppConfig::Setting kIconFont{
    "icon_font", "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf",
    0, "the icon font file (fonts-materialdesignicons-webfont)"};
const AppConfig::Setting kIconNames{"icon_names",
                                    "/usr/share/fonts-materialdesignicons-webfont/scss/_variables.scss", 0,
                                    "the icon font's name list"};
// Cairo tells user data keys apart by address, so the content of this object does not matter.
const cairo_user_data_key_t kFaceKey{};
}  // namespace

IconFont* IconFont::Get() {
  // Loaded once, also when the first call comes from a server thread drawing a picture.
  static const std::unique_ptr<IconFont> font = [] {
    std::unique_ptr<IconFont> f(new IconFont());
    std::string error;
    if (f->Load(kIconFont.Get(), kIconNames.Get(), &error)) return f;
    Log::Error("[Render] icon font not loaded (", error, "): icons are drawn as outlines");
    // The null result is kept like a loaded font, so later calls neither retry nor log again.
    return std::unique_ptr<IconFont>();
  }();
  return font.get();
}

IconFont::~IconFont() {
  // Dropping the Cairo face comes first: its user data callback closes the FreeType face, which
  // needs the library still running.
  if (cairo_) cairo_font_face_destroy(cairo_);
  if (ftLibrary_) FT_Done_FreeType(static_cast<FT_Library>(ftLibrary_));
}

std::unordered_map<std::string, char32_t> IconFont::ParseNames(const std::string& text) {
  // Lines such as `    "access-point": F002,`.
  std::unordered_map<std::string, char32_t> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t q1 = line.find('"');
    if (q1 == std::string::npos) continue;
    size_t q2 = line.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    size_t colon = line.find(':', q2);
    if (colon == std::string::npos) continue;
    size_t h = line.find_first_not_of(" \t", colon + 1);
    if (h == std::string::npos) continue;
    char* end = nullptr;
    unsigned long cp = std::strtoul(line.c_str() + h, &end, 16);
    if (end == line.c_str() + h || cp < 0xE000 || cp > 0x10FFFF) continue;  // icons live in private use
    // The number must end cleanly: "F002," gives 0xF002, while "F00G" stops at the G and is
    // skipped.
    if (*end && *end != ',' && *end != ' ' && *end != '\r') continue;
    // For a repeated name emplace keeps the first code point.
    out.emplace(line.substr(q1 + 1, q2 - q1 - 1), static_cast<char32_t>(cp));
  }
  return out;
}

bool IconFont::Load(const std::string& fontPath, const std::string& namesPath, std::string* error) {
  std::ifstream in(namesPath, std::ios::binary);
  if (!in) {
    *error = "cannot open " + namesPath;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  names_ = ParseNames(ss.str());
  if (names_.empty()) {
    *error = "no icon names in " + namesPath;
    return false;
  }
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) {
    *error = "FreeType did not start";
    return false;
  }
  // Stored before the font is opened, so the destructor shuts FreeType down if a later step fails.
  ftLibrary_ = ft;
  FT_Face face = nullptr;
  if (FT_New_Face(ft, fontPath.c_str(), 0, &face) != 0) {
    *error = "cannot open " + fontPath;
    return false;
  }
  cairo_ = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_font_face_set_user_data(cairo_, &kFaceKey, face, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  return true;
}

char32_t IconFont::CodePoint(const std::string& name) const {
  auto it = names_.find(name);
  // 0 cannot clash with an icon, as ParseNames accepts nothing below 0xE000.
  return it == names_.end() ? 0 : it->second;
}

}  // namespace quorin::engine::render
