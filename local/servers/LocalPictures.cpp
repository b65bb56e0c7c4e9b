/*
 * Paints simple pictures on an ArtCanvas and returns them as encoded image bytes, PNG unless a
 * banner is asked for as JPEG. The drawing methods share one pattern: clamp the size, cover the
 * canvas with an opaque ground, lay shapes and text over it, encode. Later shapes cover earlier
 * ones, so the order of the calls is the layering. Positions are mostly fractions of the width and
 * height, which lets one layout serve many sizes. No state is kept between calls.
 */
#include "local/servers/LocalPictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/render/ArtCanvas.h"

namespace quorin::testing {
namespace {
// Linear blend: t = 0 gives `a`, t = 1 gives `b`, and the result is opaque whatever alpha the
// inputs have. A channel of 0.2 mixed towards white by 0.18 becomes 0.2 + 0.8 * 0.18 = 0.344. `t`
// is not clamped.
engine::Color Mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
}  // namespace

engine::Color LocalPictures::ColourOf(const std::string& key) {
  return engine::render::ArtCanvas::NameColour(key, 0.25f, 0.6f);
}

// Takes the first letter or digit of the first two words that open with one, in upper case:
// "anna-maria k" gives "AM".
std::string LocalPictures::Initials(const std::string& name) {
  std::string out;
  bool start = true;
  for (char c : name) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isspace(u) || c == '_' || c == '-') {
      start = true;
      continue;
    }
    if (start && std::isalnum(u) && out.size() < 2) out.push_back(static_cast<char>(std::toupper(u)));
    // Any character that is not a separator ends the word's start, even one that was not taken:
    // "(bob" yields no initial and falls back to "?".
    start = false;
  }
  return out.empty() ? "?" : out;
}

std::string LocalPictures::Avatar(const std::string& name, engine::Color colour, int size) {
  size = std::clamp(size, 16, 1024);
  float s = static_cast<float>(size);
  engine::render::ArtCanvas art(size, size);
  art.FillRoundedRect({0, 0, s, s}, 0, {colour.r, colour.g, colour.b, 1});
  // Only an empty name gets the icon; a name without usable initials, such as "--", shows "?".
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
  // This triangle lies wholly inside the one before it, so it must be painted second or it would
  // be hidden.
  art.FillPolygon({{w * 0.6f, h}, {w, h * 0.5f}, {w, h}}, Mix(base, {1, 1, 1, 1}, 0.32f));
  art.FillCircle({w * 0.82f, h * 0.3f}, h * 0.16f, Mix(base, {1, 1, 1, 1}, 0.45f));
  if (!title.empty()) art.Text(title, {w * 0.05f, h * 0.55f, w * 0.6f, h * 0.3f}, h * 0.2f, {1, 1, 1, 1});
  engine::Image img = art.ToImage();
  return jpeg ? img.EncodeToJPG(85) : img.EncodeToPNG();
}

std::string LocalPictures::Poster(const std::string& icon, engine::Color colour, int width, int height) {
  width = std::clamp(width, 16, 4096);
  height = std::clamp(height, 16, 4096);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  engine::render::ArtCanvas art(width, height);
  engine::Color base{colour.r, colour.g, colour.b, 1};
  art.FillRoundedRect({0, 0, w, h}, 0, base);
  art.FillPolygon({{w * 0.35f, h}, {w, h * 0.15f}, {w, h}}, Mix(base, {1, 1, 1, 1}, 0.16f));
  art.FillPolygon({{w * 0.6f, h}, {w, h * 0.5f}, {w, h}}, Mix(base, {1, 1, 1, 1}, 0.28f));
  // Sized from the shorter side so that the icon fits either orientation: at 400 x 200 the side is
  // 112 and its corner lands at (144, 44).
  const float side = std::min(w, h) * 0.56f;
  art.Icon(icon, {(w - side) / 2, (h - side) / 2, side, side}, {1, 1, 1, 0.95f});
  return art.ToImage().EncodeToPNG();
}

std::string LocalPictures::Sponsor(const std::string& name, engine::Color colour, int width, int height) {
  width = std::clamp(width, 16, 4096);
  height = std::clamp(height, 16, 4096);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  engine::render::ArtCanvas art(width, height);
  engine::Color base{colour.r, colour.g, colour.b, 1};
  art.FillRoundedRect({0, 0, w, h}, 0, base);
  art.FillPolygon({{w * 0.6f, h}, {w, h * 0.62f}, {w, h}}, Mix(base, {1, 1, 1, 1}, 0.3f));
  // A strip (a banner across a display's top) gives the name most of its upper half, so that it
  // reads at the strip's small height; a squarer picture keeps it in a band across the top.
  const bool strip = w >= 6 * h;
  // Fractions of the height: the line's position, the name's band and its text size. The band
  // starts at 0.04, so it ends at 0.48 on a strip and 0.30 otherwise, above the line at 0.56 or
  // 0.36. Keep that gap when changing these.
  const float line = strip ? 0.56f : 0.36f, band = strip ? 0.44f : 0.26f, size = strip ? 0.38f : 0.2f;
  art.FillRoundedRect({w * 0.2f, h * line, w * 0.6f, std::max(2.0f, h * 0.02f)}, 0, Mix(base, {1, 1, 1, 1}, 0.6f));
  if (!name.empty()) art.Text(name, {w * 0.12f, h * 0.04f, w * 0.76f, h * band}, h * size, {1, 1, 1, 1});
  return art.ToImage().EncodeToPNG();
}

// Upper bounds are exclusive: 54 is still grey and 55 takes the next colour. Negative values are
// grey too, and everything from 120 up shares the last colour.
engine::Color LocalPictures::ZoneColour(int percent) {
  if (percent < 55) return {0.62f, 0.62f, 0.62f, 1};
  if (percent < 75) return {0.0f, 0.66f, 0.83f, 1};
  if (percent < 90) return {0.07f, 0.71f, 0.39f, 1};
  if (percent < 105) return {1.0f, 0.86f, 0.08f, 1};
  if (percent < 120) return {1.0f, 0.63f, 0.29f, 1};
  return {1.0f, 0.41f, 0.29f, 1};
}

// Each step becomes a block as wide as its share of the total time and as high as its share of the
// highest percent. Steps of 60 s at 50 and 180 s at 100 take a quarter and three quarters of the
// width, at half and full height.
std::string LocalPictures::WorkoutChart(const std::string& title, const std::vector<ChartStep>& steps, int width,
                                        int height) {
  width = std::clamp(width, 64, 4096);
  height = std::clamp(height, 64, 4096);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  engine::render::ArtCanvas art(width, height);
  art.FillRoundedRect({0, 0, w, h}, 0, {20 / 255.f, 22 / 255.f, 30 / 255.f, 1});
  const float m = 8;
  // The steps fill the picture, under the title when there is one.
  const float top = title.empty() ? m : h * 0.3f;
  const engine::Rect band{m, top, w - 2 * m, h - top - m};
  long total = 0;
  // Starts at 1 so that the division below never meets zero, even when there are no steps or all
  // percents are zero or negative.
  int highest = 1;
  for (const ChartStep& s : steps) {
    total += std::max(0, s.seconds);
    highest = std::max(highest, s.percent);
  }
  float x = band.x;
  for (const ChartStep& s : steps) {
    // Steps without a positive duration count as zero in the total and draw nothing; without this
    // skip they would still get the one pixel minimum width.
    if (total <= 0 || s.seconds <= 0) continue;
    float bw = band.width * static_cast<float>(s.seconds) / static_cast<float>(total);
    float bh = band.height * static_cast<float>(std::max(0, s.percent)) / static_cast<float>(highest);
    // One pixel between blocks keeps the steps apart.
    art.FillRoundedRect({x, band.y + band.height - bh, std::max(1.0f, bw - 1), bh}, 0, ZoneColour(s.percent));
    // Advances by the full share, not by the narrower width drawn, so the blocks still end at the
    // band's right edge.
    x += bw;
  }
  if (!title.empty()) art.Text(title, {m, m, w - 2 * m, h * 0.22f}, h * 0.14f, {1, 1, 1, 1});
  return art.ToImage().EncodeToPNG();
}

// The route and its height profile are drawn independently; either is left out when it has fewer
// than two entries, and with neither the picture is plain ground.
std::string LocalPictures::RoutePreview(const std::vector<engine::Vector2>& points, const std::vector<float>& elevations,
                                       engine::Color ground, int width, int height) {
  width = std::clamp(width, 64, 4096);
  height = std::clamp(height, 64, 4096);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  engine::render::ArtCanvas art(width, height);
  engine::Color base{ground.r, ground.g, ground.b, 1};
  art.FillRoundedRect({0, 0, w, h}, 0, base);
  const float m = 16;
  const engine::Rect map{m, m, w - 2 * m, h * 0.66f - m};
  // The 64 pixel minimum matters here: below a height of about 57 the margin would exceed 0.28 h
  // and the strip's height would turn negative.
  const engine::Rect strip{m, h * 0.72f, w - 2 * m, h * 0.28f - m};
  // The profile: the area under the elevations over the strip, the lowest point at its foot.
  if (elevations.size() >= 2) {
    auto [lo, hi] = std::minmax_element(elevations.begin(), elevations.end());
    // At least 1, so a flat profile does not divide by zero.
    float range = std::max(*hi - *lo, 1.0f);
    // The outline starts at the strip's lower left corner and ends at its lower right, so it
    // closes along the foot.
    std::vector<engine::Vector2> area{{strip.x, strip.y + strip.height}};
    for (size_t i = 0; i < elevations.size(); ++i) {
      float x = strip.x + strip.width * static_cast<float>(i) / static_cast<float>(elevations.size() - 1);
      // The lowest elevation sits 15% of the strip's height above the foot and the highest touches
      // the top: 100, 110 and 120 land at 0.85, 0.425 and 0 of the height from the top.
      float y = strip.y + strip.height * (1 - 0.15f - 0.85f * (elevations[i] - *lo) / range);
      area.push_back({x, y});
    }
    area.push_back({strip.x + strip.width, strip.y + strip.height});
    art.FillPolygon(area, Mix(base, {1, 1, 1, 1}, 0.35f));
  }
  if (points.size() >= 2) {
    float minX = points[0].x, maxX = minX, minZ = points[0].y, maxZ = minZ;
    for (auto& p : points) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.y), maxZ = std::max(maxZ, p.y);
    }
    // One scale for both axes (north up), the route in the middle of the map's box.
    float span = std::max({maxX - minX, maxZ - minZ, 1.0f});
    // The smaller side of the box over the larger extent, so the route fits in both directions
    // without distortion. The span is at least 1, which covers points that all coincide.
    float scale = std::min(map.width, map.height) / span;
    // The y term is subtracted because picture rows grow downwards while north is the larger
    // value.
    auto at = [&](engine::Vector2 p) {
      return engine::Vector2{map.x + map.width / 2 + (p.x - (minX + maxX) / 2) * scale,
                             map.y + map.height / 2 - (p.y - (minZ + maxZ) / 2) * scale};
    };
    const float half = std::max(2.0f, h * 0.018f);
    for (size_t i = 1; i < points.size(); ++i) {
      engine::Vector2 a = at(points[i - 1]), b = at(points[i]);
      float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
      // Repeated points have no direction, and the normal below divides by the length.
      if (len <= 0) continue;
      // The segment's unit normal times half the line width: for dx = 3, dy = 4 and half = 2 it is
      // (-1.6, 1.2). Adding and subtracting it at both ends gives the segment's four corners, and
      // the disc at `b` fills the gap at the bend.
      float nx = -dy / len * half, ny = dx / len * half;
      art.FillPolygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, {1, 1, 1, 0.9f});
      art.FillCircle(b, half, {1, 1, 1, 0.9f});
    }
    // The markers come after the line so that they lie on top: a green disc at the start, then a
    // white ring at the end. On a closed route the ring is painted over the disc.
    art.FillCircle(at(points.front()), half * 2.4f, {0.3f, 0.85f, 0.4f, 1});
    art.StrokeCircle(at(points.back()), half * 2.2f, {1, 1, 1, 1}, half);
  }
  return art.ToImage().EncodeToPNG();
}

}  // namespace quorin::testing
