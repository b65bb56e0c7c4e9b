#include "engine/render/FontLibrary.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/SharedLibrary.h"
#include "engine/text/TextSegments.h"
#include "engine/text/Utf8.h"

namespace quorin::engine::render {

namespace {

// HarfBuzz (and the GLib it brings), loaded with the fonts, so that a run that never measures or
// draws a text does not map it at its start. The functions are the header's own declarations,
// looked up by name.
#define QUORIN_HB_FUNCTIONS(X)                                                                       \
  X(hb_blob_create_from_file_or_fail) X(hb_blob_destroy) X(hb_face_create) X(hb_face_destroy)      \
  X(hb_font_create) X(hb_font_destroy) X(hb_font_set_scale) X(hb_font_get_nominal_glyph)           \
  X(hb_buffer_create) X(hb_buffer_destroy) X(hb_buffer_add_utf8) X(hb_buffer_set_direction)        \
  X(hb_buffer_set_script) X(hb_script_from_string) X(hb_buffer_guess_segment_properties)           \
  X(hb_shape) X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions)

struct HarfBuzz {
#define QUORIN_HB_FIELD(name) decltype(&::name) name = nullptr;
  QUORIN_HB_FUNCTIONS(QUORIN_HB_FIELD)
#undef QUORIN_HB_FIELD
};

// The library (looked for once), or nullptr with the reason in `why`.
const HarfBuzz* Hb(std::string* why = nullptr) {
  return SharedLibrary::Once<HarfBuzz>("libharfbuzz.so.0", "HarfBuzz", [](SharedLibrary& so, HarfBuzz& t) {
#define QUORIN_HB_FIND(name) so.Find(#name, t.name);
    QUORIN_HB_FUNCTIONS(QUORIN_HB_FIND)
#undef QUORIN_HB_FIND
  }, why);
}

const AppConfig::Setting kFontDir{"font_dir", "/usr/share/fonts/truetype/dejavu"};
const AppConfig::Setting kFallbackFont{"font_fallback", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
constexpr const char* kFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
const cairo_user_data_key_t kFaceKey{};
// Faces fontconfig may add for characters the first faces lack.
constexpr size_t kMaxFaces = 48;
// Shaped lines kept per weight before the cache starts again.
constexpr size_t kMaxShaped = 4096;

// One character of a line: where it starts and ends in the line's bytes.
struct Char {
  char32_t cp;
  size_t at, end;
};

// Characters that belong to the character before them when faces are chosen: combining
// marks, joiners and variation selectors.
bool Attaches(char32_t cp) {
  return TextSegments::IsZeroWidth(cp) || cp == 0x200D || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EXTENDER);
}

bool NeedsBidi(const std::vector<Char>& chars) {
  for (const Char& c : chars) {
    UCharDirection d = u_charDirection(static_cast<UChar32>(c.cp));
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_RIGHT_TO_LEFT_EMBEDDING ||
        d == U_RIGHT_TO_LEFT_OVERRIDE || d == U_RIGHT_TO_LEFT_ISOLATE || d == U_FIRST_STRONG_ISOLATE)
      return true;
  }
  return false;
}

// A run of characters [begin, end) in one direction, in visual order.
struct Run {
  size_t begin, end;
  bool rtl;
};

// The line's runs in visual order, by Unicode's bidi algorithm (paragraph direction from its
// first strong character, left to right without one).
std::vector<Run> VisualRuns(const std::vector<Char>& chars) {
  if (chars.empty()) return {};
  if (!NeedsBidi(chars)) return {{0, chars.size(), false}};
  std::u16string units;
  std::vector<size_t> charOf;  // UTF-16 unit -> character
  for (size_t k = 0; k < chars.size(); ++k) {
    std::string one;
    Utf8::Append(one, chars[k].cp);
    for (char16_t u : Utf8::ToUtf16(one)) {
      units += u;
      charOf.push_back(k);
    }
  }
  charOf.push_back(chars.size());
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status);
  ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                UBIDI_DEFAULT_LTR, nullptr, &status);
  std::vector<Run> runs;
  int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    int32_t start = 0, length = 0;
    UBiDiDirection dir = ubidi_getVisualRun(bidi, i, &start, &length);
    runs.push_back({charOf[static_cast<size_t>(start)], charOf[static_cast<size_t>(start + length)], dir == UBIDI_RTL});
  }
  ubidi_close(bidi);
  if (runs.empty()) runs.push_back({0, chars.size(), false});
  return runs;
}

// The scripts of the characters, with common and inherited ones (spaces, digits, marks) taking
// the script around them.
std::vector<UScriptCode> Scripts(const std::vector<Char>& chars) {
  std::vector<UScriptCode> out(chars.size(), USCRIPT_COMMON);
  UScriptCode last = USCRIPT_COMMON;
  for (size_t k = 0; k < chars.size(); ++k) {
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(static_cast<UChar32>(chars[k].cp), &status);
    if (U_FAILURE(status) || s == USCRIPT_COMMON || s == USCRIPT_INHERITED) s = last;
    out[k] = last = s;
  }
  // Leading common characters take the first real script.
  for (size_t k = chars.size(); k-- > 0;)
    if (out[k] == USCRIPT_COMMON && k + 1 < chars.size()) out[k] = out[k + 1];
  return out;
}
}  // namespace

std::recursive_mutex& FontLibrary::GlyphLock() {
  static auto* lock = new std::recursive_mutex;  // kept past the static objects' end
  return *lock;
}

FontLibrary* FontLibrary::Get() {
  // Loaded once, also when the first call comes from a server thread drawing a picture.
  static const std::unique_ptr<FontLibrary> library = [] {
    std::unique_ptr<FontLibrary> lib(new FontLibrary());
    std::string error;
    if (lib->Load(kFontDir.Get(), &error)) return lib;
    Log::Error("[Render] fonts not loaded (", error, "): texts are drawn as boxes");
    return std::unique_ptr<FontLibrary>();
  }();
  return library.get();
}

bool FontLibrary::Load(const std::string& dir, std::string* error) {
  if (!Hb(error)) return false;
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) {
    *error = "FreeType did not start";
    return false;
  }
  ftLibrary_ = ft;
  faces_.reserve(kMaxFaces);
  for (const char* file : kFiles) {
    std::string path = dir + "/" + file;
    if (OpenFace(path, 0) < 0) {
      *error = "cannot open " + path;
      return false;
    }
  }
  auto regular = static_cast<FT_Face>(faces_[kRegular]->ft);
  ascent_ = static_cast<float>(regular->ascender) / faces_[kRegular]->unitsPerEm;
  descent_ = -static_cast<float>(regular->descender) / faces_[kRegular]->unitsPerEm;
  std::string fallback = kFallbackFont.Get();
  if (!fallback.empty()) {
    configuredFallback_ = OpenFace(fallback, 0);
    if (configuredFallback_ < 0)
      Log::Warning("[Render] no fallback font at ", fallback, ": characters DejaVu lacks come from the system's faces");
  }
  return true;
}

int FontLibrary::OpenFace(const std::string& path, int index) {
  if (faces_.size() >= kMaxFaces) return -1;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(ftLibrary_), path.c_str(), index, &face) != 0) return -1;
  hb_blob_t* blob = Hb()->hb_blob_create_from_file_or_fail(path.c_str());
  if (!blob) {
    FT_Done_Face(face);
    return -1;
  }
  hb_face_t* hbFace = Hb()->hb_face_create(blob, static_cast<unsigned>(index));
  Hb()->hb_blob_destroy(blob);
  auto f = std::make_unique<Face>();
  f->path = path;
  f->index = index;
  f->ft = face;
  f->unitsPerEm = face->units_per_EM > 0 ? static_cast<float>(face->units_per_EM) : 2048.0f;
  f->hb = Hb()->hb_font_create(hbFace);
  Hb()->hb_face_destroy(hbFace);
  // Positions come out in font units; the painter scales them by the size.
  Hb()->hb_font_set_scale(f->hb, static_cast<int>(f->unitsPerEm), static_cast<int>(f->unitsPerEm));
  f->cairo = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  // Cairo keeps the FreeType face until the Cairo face goes.
  cairo_font_face_set_user_data(f->cairo, &kFaceKey, face, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  faces_.push_back(std::move(f));
  return static_cast<int>(faces_.size()) - 1;
}

FontLibrary::~FontLibrary() {
  for (auto& f : faces_) {
    Hb()->hb_font_destroy(f->hb);
    cairo_font_face_destroy(f->cairo);  // frees the FreeType face through its user data
  }
  faces_.clear();
  if (ftLibrary_) FT_Done_FreeType(static_cast<FT_Library>(ftLibrary_));
}

float FontLibrary::BoxAdvance(char32_t cp) { return TextSegments::IsWide(cp) ? 1.0f : 0.6f; }

bool FontLibrary::Has(int face, char32_t cp) const {
  hb_codepoint_t glyph = 0;
  return face >= 0 && static_cast<size_t>(face) < faces_.size() &&
         Hb()->hb_font_get_nominal_glyph(faces_[static_cast<size_t>(face)]->hb, cp, &glyph) && glyph != 0;
}

int FontLibrary::Fallback(char32_t cp) const {
  auto it = fallbackOf_.find(cp);
  if (it != fallbackOf_.end()) return it->second;
  int face = Has(configuredFallback_, cp) ? configuredFallback_ : SystemFace(cp);
  fallbackOf_.emplace(cp, face);
  return face;
}

int FontLibrary::SystemFace(char32_t cp) const {
  static const bool started = FcInit() == FcTrue;
  if (!started) return -1;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, cp);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  int found = -1;
  for (int i = 0; set && found < 0 && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcCharSet* chars = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, cp)) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    // HarfBuzz shapes sfnt files only (TrueType and OpenType outlines), not Type 1 or WOFF.
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
    std::string_view kind = reinterpret_cast<const char*>(format);
    if (kind != "TrueType" && kind != "CFF") continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    std::string path = reinterpret_cast<const char*>(file);
    for (size_t k = 0; k < faces_.size() && found < 0; ++k)
      if (faces_[k]->path == path && faces_[k]->index == index) found = static_cast<int>(k);
    if (found < 0) found = const_cast<FontLibrary*>(this)->OpenFace(path, index);
    if (!Has(found, cp)) found = -1;
  }
  if (set) FcFontSetDestroy(set);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

int FontLibrary::FaceFor(char32_t cp, bool bold) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int first = bold ? kBold : kRegular;
  return Has(first, cp) ? first : Fallback(cp);
}

cairo_font_face_t* FontLibrary::CairoFace(int face) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return face >= 0 && static_cast<size_t>(face) < faces_.size() ? faces_[static_cast<size_t>(face)]->cairo : nullptr;
}

std::string FontLibrary::FacePath(int face) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return face >= 0 && static_cast<size_t>(face) < faces_.size() ? faces_[static_cast<size_t>(face)]->path : "";
}

float FontLibrary::LineWidth(std::string_view line, bool bold) const { return Shape(line, bold)->width; }

std::shared_ptr<const ShapedLine> FontLibrary::Shape(std::string_view line, bool bold) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& cache = shaped_[bold ? 1 : 0];
  std::string key(line);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= kMaxShaped) cache.clear();
  auto shaped = ShapeLocked(line, bold);
  cache.emplace(std::move(key), shaped);
  return shaped;
}

std::shared_ptr<const ShapedLine> FontLibrary::ShapeLocked(std::string_view line, bool bold) const {
  auto out = std::make_shared<ShapedLine>();
  std::vector<Char> chars;
  for (size_t i = 0; i < line.size();) {
    size_t at = i;
    int32_t c = Utf8::Next(line, i);
    chars.push_back({c < 0 ? Utf8::kReplacement : static_cast<char32_t>(c), at, i});
  }
  // Each character's face: the first face when it has it, else a fallback; marks and joiners
  // stay with the character they belong to.
  const int first = bold ? kBold : kRegular;
  std::vector<int> faceOf(chars.size(), first);
  for (size_t k = 0; k < chars.size(); ++k) {
    char32_t cp = chars[k].cp;
    if (k > 0 && Attaches(cp)) faceOf[k] = faceOf[k - 1];
    else if (!Has(first, cp) && cp >= 0x20) faceOf[k] = std::max(first, Fallback(cp));
    if (faceOf[k] < 0) faceOf[k] = first;
  }
  std::vector<UScriptCode> scripts = Scripts(chars);
  for (const Run& run : VisualRuns(chars)) {
    // Items of one face and one script; a right-to-left run shows its last item leftmost.
    std::vector<std::pair<size_t, size_t>> items;
    for (size_t k = run.begin; k < run.end; ++k) {
      if (k == run.begin || faceOf[k] != faceOf[k - 1] || scripts[k] != scripts[k - 1]) items.push_back({k, k});
      items.back().second = k + 1;
    }
    if (run.rtl) std::reverse(items.begin(), items.end());
    for (auto [b, e] : items)
      ShapeRun(line, chars[b].at, chars[e - 1].end, faceOf[b], run.rtl, static_cast<unsigned>(scripts[b]), *out);
  }
  return out;
}

void FontLibrary::ShapeRun(std::string_view line, size_t begin, size_t end, int face, bool rtl, unsigned script,
                           ShapedLine& out) const {
  const Face& f = *faces_[static_cast<size_t>(face)];
  const HarfBuzz& hb = *Hb();  // there: the faces are
  hb_buffer_t* buf = hb.hb_buffer_create();
  // The whole line goes in as context, so that joining forms see their neighbours.
  hb.hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), static_cast<unsigned>(begin),
                     static_cast<int>(end - begin));
  hb.hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  const char* tag = uscript_getShortName(static_cast<UScriptCode>(script));
  hb.hb_buffer_set_script(buf, tag ? hb.hb_script_from_string(tag, -1) : HB_SCRIPT_COMMON);
  hb.hb_buffer_guess_segment_properties(buf);
  hb.hb_shape(f.hb, buf, nullptr, 0);
  unsigned n = 0;
  hb_glyph_info_t* info = hb.hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb.hb_buffer_get_glyph_positions(buf, &n);
  const float unit = 1.0f / f.unitsPerEm;
  for (unsigned i = 0; i < n; ++i) {
    size_t cluster = info[i].cluster;
    size_t at = cluster;
    int32_t c = cluster < line.size() ? Utf8::Next(line, at) : -1;
    char32_t cp = c < 0 ? Utf8::kReplacement : static_cast<char32_t>(c);
    ShapedGlyph g;
    g.face = face;
    g.cluster = cluster;
    g.glyph = info[i].codepoint;
    if (g.glyph == 0) {
      // No face has it: a box, except for control characters, which take no room.
      if (u_charType(static_cast<UChar32>(cp)) == U_CONTROL_CHAR) continue;
      g.x = out.width;
      g.advance = BoxAdvance(cp);
    } else {
      g.x = out.width + static_cast<float>(pos[i].x_offset) * unit;
      g.y = -static_cast<float>(pos[i].y_offset) * unit;
      g.advance = static_cast<float>(pos[i].x_advance) * unit;
    }
    out.width += g.advance;
    out.glyphs.push_back(g);
  }
  hb.hb_buffer_destroy(buf);
}

}  // namespace quorin::engine::render
