/*
 * Draws placeholder avatars and banners on an ArtCanvas and returns them as encoded image bytes.
 * Sizes are clamped first, and shapes and text are placed as fractions of the result, so a layout
 * scales with the picture.
 */
#include "testing/LocalPictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/render/ArtCanvas.h"

namespace quorin::testing {
namespace {
// Moves from a (t = 0) to b (t = 1) and forces full opacity: a channel of 0.5 mixed with white at
// 0.18 becomes 0.5 + 0.5 * 0.18 = 0.59.
engine::Color Mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
}  // namespace

engine::Color LocalPictures::ColourOf(const std::string& key) {
  return engine::render::ArtCanvas::NameColour(key, 0.25f, 0.6f);
}

std::string LocalPictures::Initials(const std::string& name) {
  std::string out;
  bool start = true;
  for (char c : name) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes outside ASCII.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isspace(u) || c == '_' || c == '-') {
      start = true;
      continue;
    }
    // Only a word's first character counts, and digits do too: "7 hills" gives "7H". A word that
    // opens with punctuation adds nothing, because start is cleared either way.
    if (start && std::isalnum(u) && out.size() < 2) out.push_back(static_cast<char>(std::toupper(u)));
    start = false;
  }
  return out.empty() ? "?" : out;
}

std::string LocalPictures::Avatar(const std::string& name, engine::Color colour, int size) {
  size = std::clamp(size, 16, 1024);
  float s = static_cast<float>(size);
  engine::render::ArtCanvas art(size, size);
  art.FillRoundedRect({0, 0, s, s}, 0, {colour.r, colour.g, colour.b, 1});
  // Both boxes are centred: 0.22 + 0.56 + 0.22 and 0.2 + 0.6 + 0.2 each make the full width.
  if (name.empty()) art.Icon("account", {s * 0.22f, s * 0.22f, s * 0.56f, s * 0.56f}, {1, 1, 1, 1});
  else art.Text(Initials(name), {s * 0.2f, s * 0.25f, s * 0.6f, s * 0.5f}, s * 0.36f, {1, 1, 1, 1});
  return art.ToImage().EncodeToPNG();
}

std::string LocalPictures::Banner(const std::string& title, engine::Color colour, int width, int height, bool jpeg) {
  width = std::clamp(width, 16, 4096);
  height = std::clamp(height, 16, 4096);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  engine::render::ArtCanvas art(width, height);
  engine::Color base{colour.r, colour.g, colour.b, 1};
  art.FillRoundedRect({0, 0, w, h}, 0, base);
  // Sweeping bands from the lower left to the upper right, lighter each.
  art.FillPolygon({{w * 0.35f, h}, {w, h * 0.15f}, {w, h}}, Mix(base, {1, 1, 1, 1}, 0.18f));
  // Drawn over the first band, so the order matters. At 960 by 360 the first starts at x = 336 on
  // the bottom edge and this one at x = 576.
  art.FillPolygon({{w * 0.6f, h}, {w, h * 0.5f}, {w, h}}, Mix(base, {1, 1, 1, 1}, 0.32f));
  art.FillCircle({w * 0.82f, h * 0.3f}, h * 0.16f, Mix(base, {1, 1, 1, 1}, 0.45f));
  if (!title.empty()) art.Text(title, {w * 0.05f, h * 0.55f, w * 0.6f, h * 0.3f}, h * 0.2f, {1, 1, 1, 1});
  engine::Image img = art.ToImage();
  return jpeg ? img.EncodeToJPG(85) : img.EncodeToPNG();
}

}  // namespace quorin::testing
