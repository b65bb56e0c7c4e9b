#include "engine/render/WorldView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/render/CairoPainter.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PaintDigest.h"
#include "engine/render/TagStack.h"
#include "engine/render/Terrain.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace quorin::engine::render {
namespace {
constexpr double kPi = 3.14159265358979323846;

bool& OverA3DPictureFlag() {
  static bool over = false;
  return over;
}

std::vector<std::pair<int, WorldView::Boxes>>& BoxSources() {
  static std::vector<std::pair<int, WorldView::Boxes>> all;
  return all;
}

// Whether two rectangles share more than an edge.
bool Meets(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::vector<std::weak_ptr<GameObject>>& TagCoverPanels() {
  static std::vector<std::weak_ptr<GameObject>> panels;
  return panels;
}

std::vector<std::pair<int, WorldView::Layer>>& Layers() {
  static std::vector<std::pair<int, WorldView::Layer>> layers;
  return layers;
}

struct Quad {
  std::vector<Vector2> points;
  float depth = 0;
};

// Clips a polygon in view space to z >= nearZ.
std::vector<Vector3> ClipNear(const std::vector<Vector3>& poly, float nearZ) {
  std::vector<Vector3> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vector3& a = poly[i];
    const Vector3& b = poly[(i + 1) % poly.size()];
    bool ain = a.z >= nearZ, bin = b.z >= nearZ;
    if (ain) out.push_back(a);
    if (ain != bin) {
      float t = (nearZ - a.z) / (b.z - a.z);
      out.push_back(Vector3::Lerp(a, b, t));
    }
  }
  return out;
}

Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A rectangle snapped to whole device pixels: such boxes fill at memory speed.
void PixelRect(cairo_t* cr, double x, double y, double w, double h) {
  double x0 = x, y0 = y, x1 = x + w, y1 = y + h;
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
  cairo_device_to_user(cr, &x0, &y0);
  cairo_device_to_user(cr, &x1, &y1);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
}

// A stable value in [0, 1) for a grid cell.
float CellHash(int x, int z, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u ^ salt * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// Hills on the horizon and grass tufts around the camera, for each terrain.
void DrawTerrains(cairo_t* cr, const Camera& camera, Rect screen, float horizon, const RenderQuality& q) {
  std::vector<Terrain*> terrains = Terrain::All();
  if (terrains.empty()) return;
  const Transform& t = camera.gameObject()->transform();
  Vector3 eye = t.Position();
  Vector3 fwd = t.Rotation() * Vector3::Forward();
  float yaw = std::atan2(fwd.x, fwd.z);
  float f = screen.height / 2 / std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * kDeg2Rad / 2);
  float hillDistance = std::min(camera.farClipPlane * 0.9f, 1500.0f);
  for (const Terrain* terrain : terrains) {
    // The hill line: one sample every `heightmapPixelError` pixels of the screen.
    float step = std::clamp(terrain->heightmapPixelError, 1.0f, 200.0f);
    Color hills = q.Fogged(terrain->hills, hillDistance, camera.farClipPlane);
    cairo_set_source_rgba(cr, hills.r, hills.g, hills.b, hills.a);
    cairo_move_to(cr, screen.x, horizon);
    // The samples counted first, so that a screen far out or not a number ends the line.
    const float wanted = std::ceil(screen.width / step);
    const int samples = wanted > 0 ? static_cast<int>(std::min(wanted, 100000.0f)) : 0;
    for (int k = 0;; ++k) {
      float sx = k >= samples ? screen.x + screen.width : std::min(screen.x + static_cast<float>(k) * step, screen.x + screen.width);
      float az = yaw + std::atan((sx - screen.x - screen.width / 2) / f);
      float h = terrain->hillHeight * (0.55f + 0.25f * std::sin(3 * az) + 0.2f * std::sin(7 * az + 1.3f));
      cairo_line_to(cr, sx, horizon - h * f / hillDistance);
      if (k >= samples || sx >= screen.x + screen.width) break;
    }
    cairo_line_to(cr, screen.x + screen.width, horizon);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Grass: one tuft in each 6 m cell around the camera that the density keeps.
    float keep = Clamp01(terrain->detailObjectDensity) * q.grassShare;
    if (keep <= 0) continue;
    constexpr float kCell = 6;
    int reach = static_cast<int>(std::clamp(terrain->detailDistance, 0.0f, 300.0f) / kCell);
    int cx = static_cast<int>(std::floor(eye.x / kCell)), cz = static_cast<int>(std::floor(eye.z / kCell));
    float ground = terrain->gameObject()->transform().Position().y;
    Color g = terrain->grass;
    cairo_set_source_rgba(cr, g.r, g.g, g.b, g.a);
    cairo_set_line_width(cr, 1.5);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);  // hundreds of thin blades: plain pixels
    bool any = false;
    for (int iz = cz - reach; iz <= cz + reach; ++iz)
      for (int ix = cx - reach; ix <= cx + reach; ++ix) {
        if (CellHash(ix, iz, 1) >= keep) continue;
        Vector3 base{(static_cast<float>(ix) + CellHash(ix, iz, 2)) * kCell, ground,
                     (static_cast<float>(iz) + CellHash(ix, iz, 3)) * kCell};
        Vector3 a = camera.ToView(base);
        if (a.z < camera.nearClipPlane + 1) continue;
        Vector3 b = camera.ToView(base + Vector3{0, 0.6f, 0});
        Vector2 pa = camera.ViewToScreen(a, screen), pb = camera.ViewToScreen(b, screen);
        if (pa.x < screen.x || pa.x > screen.x + screen.width || pa.y < screen.y || pb.y > screen.y + screen.height)
          continue;
        cairo_move_to(cr, pa.x, pa.y);
        cairo_line_to(cr, pb.x, pb.y);
        any = true;
      }
    if (any) cairo_stroke(cr);
    else cairo_new_path(cr);
  }
}

// Post-processing of the camera: the screen's edges darkened, in steps fading inward (solid
// whole-pixel bands fill far faster than a gradient).
void DrawVignette(cairo_t* cr, Rect s) {
  constexpr int kSteps = 16;
  float bx = std::round(s.width * 0.09f / kSteps), by = std::round(s.height * 0.12f / kSteps);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (int i = 0; i < kSteps; ++i) {
    // A ring one band wide; the outermost is the darkest.
    float x = bx * static_cast<float>(i), y = by * static_cast<float>(i);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.24 * (kSteps - i) / kSteps);
    PixelRect(cr, s.x + x, s.y + y, s.width - 2 * x, s.height - 2 * y);
    PixelRect(cr, s.x + x + bx, s.y + y + by, s.width - 2 * (x + bx), s.height - 2 * (y + by));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}


// A point of a rider's figure: `along` metres ahead, `up` metres above the road and `side`
// metres to the right of the rider's place.
struct Figure {
  const Camera& camera;
  Rect screen;
  Vector3 base, fwd, right;
  Vector3 upward{0, 1, 0};  // the figure's up (leaning with its right side)
  bool Project(float along, float up, float side, Vector2* out, float* depth = nullptr) const {
    Vector3 w = base + fwd * along + upward * up + right * side;
    Vector3 v = camera.ToView(w);
    if (v.z < camera.nearClipPlane) return false;
    *out = camera.ViewToScreen(v, screen);
    if (depth) *depth = v.z;
    return true;
  }
};

// The knee of a leg from the hip to the pedal (thigh and shin `len` long), bent forwards.
Vector2 Knee(Vector2 hip, Vector2 pedal, float len) {
  Vector2 d{pedal.x - hip.x, pedal.y - hip.y};
  float dist = std::min(std::sqrt(d.x * d.x + d.y * d.y), 2 * len * 0.999f);
  float along = dist / 2, off = std::sqrt(std::max(0.0f, len * len - along * along));
  float n = std::max(1e-4f, std::sqrt(d.x * d.x + d.y * d.y));
  Vector2 u{d.x / n, d.y / n};
  // Bent towards +along (the front of the bike) and up.
  return {hip.x + u.x * along - u.y * off, hip.y + u.y * along + u.x * off};
}
}  // namespace

void WorldView::DrawFigure(CairoPainter& painter, const Camera& camera, Rect screen, const WorldRider& r, Color marker,
                           const RenderQuality& q, float farClip) const {
  Vector3 fwd{r.forward.x, 0, r.forward.z};
  fwd = fwd.SqrMagnitude() > 1e-6f ? fwd.Normalized() : Vector3::Forward();
  Vector3 right = Vector3::Cross(Vector3{0, 1, 0}, fwd).Normalized();
  const Figure ground{camera, screen, r.position, fwd, right};
  // Leaning, its right and up axes turned about the line of the wheels.
  Figure fig = ground;
  if (r.roll != 0) {
    const float c = std::cos(r.roll), s = std::sin(r.roll);
    fig.right = right * c + Vector3{0, s, 0};
    fig.upward = Vector3{0, c, 0} - right * s;
  }
  Vector2 mid;
  float depth = 0;
  if (!ground.Project(0, 1.0f, 0, &mid, &depth)) return;
  float f = screen.height / 2 / std::tan(camera.fieldOfView * kDeg2Rad / 2);
  float m = f / std::max(depth, 0.1f);  // pixels a metre at the rider's distance
  auto fog = [&](Color c) { return q.Fogged(c, depth, farClip); };
  Color jersey = fog(r.jersey.a > 0 ? r.jersey : marker);
  Color helmet = fog(r.helmet.a > 0 ? r.helmet : Darker(jersey, 0.55f));
  Color skin = fog({0.93f, 0.76f, 0.62f, 1}), dark = fog({0.12f, 0.12f, 0.14f, 1});
  Color frame = r.frame.a > 0 ? fog(r.frame) : fog(Darker(jersey, 0.8f));
  Color shorts = fog({0.1f, 0.1f, 0.12f, 1});
  // A point behind the near plane has no place on the screen: it comes back as not a number,
  // and a part with such a point is left out (a rider passing the camera is cut, not drawn
  // through the corner of the screen).
  auto on = [](const Figure& figure, float along, float up, float side) {
    Vector2 p;
    if (!figure.Project(along, up, side, &p)) return Vector2{std::nanf(""), std::nanf("")};
    return p;
  };
  auto at = [&](float along, float up, float side = 0) { return on(fig, along, up, side); };
  auto shown = [](Vector2 p) { return !std::isnan(p.x); };
  auto allShown = [&](const std::vector<Vector2>& ps) { return std::all_of(ps.begin(), ps.end(), shown); };
  auto line = [&](Vector2 a, Vector2 b, Color c, float metres) {
    if (shown(a) && shown(b)) painter.Line(a, b, c, std::max(1.0f, metres * m));
  };
  auto disc = [&](Vector2 centre, float metres, Color c) {
    if (shown(centre)) painter.FillCircle(centre, std::max(1.5f, metres * m), c);
  };
  // In the side plane a point is (along, up); legs are solved there and then projected.
  auto side2 = [&](Vector2 p, float side) { return at(p.x, p.y, side); };
  float angle = r.crankTurns * 2 * static_cast<float>(kPi);
  if (r.own) {
    // The own rider stands in a bright ring on the road.
    std::vector<Vector2> ring;
    for (int i = 0; i < 24; ++i) {
      float a = static_cast<float>(i) / 24 * 2 * static_cast<float>(kPi);
      ring.push_back(on(ground, std::cos(a) * (r.rower ? 1.6f : 1.1f), 0.02f, std::sin(a) * 0.7f));
    }
    if (allShown(ring)) painter.Polyline(ring, {1.0f, 0.55f, 0.2f, 0.9f}, std::max(2.0f, 0.08f * m), true);
  }
  if (r.rower) {
    // The boat: a long hull on the water, the rower sliding on the seat and the oars sweeping.
    std::vector<Vector2> hull{at(1.7f, 0.15f), at(0.6f, 0.15f, 0.25f), at(-0.9f, 0.15f, 0.25f), at(-1.6f, 0.15f),
                              at(-0.9f, 0.15f, -0.25f), at(0.6f, 0.15f, -0.25f)};
    if (allShown(hull)) {
      painter.FillPolygon(hull, fog({0.92f, 0.92f, 0.9f, 1}));
      painter.Polyline(hull, fog({0.4f, 0.42f, 0.46f, 1}), std::max(1.0f, 0.03f * m), true);
    }
    float drive = 0.5f - 0.5f * std::cos(angle);  // 0 at the catch, 1 at the finish
    float seat = -0.2f + 0.35f * drive, lean = 0.25f - 0.45f * drive;
    Vector2 hip{seat, 0.4f}, shoulder{seat + lean, 0.95f};
    for (float sd : {-1.0f, 1.0f}) {
      float sweep = 0.6f - 1.2f * drive;
      line(at(shoulder.x + 0.25f, 0.7f, sd * 0.2f), at(sweep, 0.3f, sd * 1.6f), fog({0.55f, 0.4f, 0.25f, 1}), 0.04f);
    }
    line(side2(hip, 0), side2({hip.x + 0.55f - 0.3f * drive, 0.55f}, 0), shorts, 0.16f);
    line(side2(hip, 0), side2(shoulder, 0), jersey, 0.36f);
    disc(side2({shoulder.x + 0.05f, 1.15f}, 0), 0.12f, skin);
    disc(side2({shoulder.x + 0.03f, 1.2f}, 0), 0.13f, helmet);
    return;
  }
  // The bike: two wheels, the frame and the handlebar.
  const float wheel = 0.34f;
  for (float hub : {-0.52f, 0.52f}) {
    std::vector<Vector2> rim;
    for (int i = 0; i < 20; ++i) {
      float a = static_cast<float>(i) / 20 * 2 * static_cast<float>(kPi);
      rim.push_back(at(hub + std::cos(a) * wheel, wheel + std::sin(a) * wheel));
    }
    if (allShown(rim)) painter.Polyline(rim, dark, std::max(1.0f, 0.05f * m), true);
  }
  Vector2 rear = at(-0.52f, wheel), front = at(0.52f, wheel), bb = at(0, 0.3f), seatTop = at(-0.17f, 0.82f),
          headTube = at(0.38f, 0.8f), bar = at(0.45f, 0.95f);
  for (auto [a, b] : {std::pair{rear, bb}, {bb, seatTop}, {seatTop, rear}, {seatTop, headTube}, {headTube, bb},
                      {headTube, front}, {headTube, bar}})
    line(a, b, frame, 0.045f);
  // Legs: the far one first, each from the hip to its pedal, the cranks turning.
  Vector2 hip{-0.15f, 0.9f};
  for (int leg = 0; leg < 2; ++leg) {
    float a = angle + (leg == 0 ? static_cast<float>(kPi) : 0);
    float sd = leg == 0 ? -0.12f : 0.12f;
    Vector2 pedal{0.17f * std::cos(a), 0.3f + 0.17f * std::sin(a)};
    Vector2 knee = Knee(hip, pedal, 0.45f);
    Color c = leg == 0 ? Darker(skin, 0.8f) : skin;
    line(side2(hip, sd), side2(knee, sd), leg == 0 ? Darker(shorts, 0.8f) : shorts, 0.14f);
    line(side2(knee, sd), side2(pedal, sd), c, 0.11f);
  }
  // The body in the jersey, arms to the bar, the head in the helmet.
  Vector2 shoulder{0.22f, 1.32f};
  line(side2(hip, 0), side2(shoulder, 0), jersey, 0.36f);
  line(side2(shoulder, 0.15f), side2({0.45f, 0.95f}, 0.2f), jersey, 0.09f);
  line(side2(shoulder, -0.15f), side2({0.45f, 0.95f}, -0.2f), jersey, 0.09f);
  disc(side2({0.36f, 1.5f}, 0), 0.12f, skin);
  disc(side2({0.33f, 1.56f}, 0), 0.13f, helmet);
}

void WorldView::Draw(CairoPainter& painter, const Camera& camera, Rect screen, const RenderQuality& q) const {
  cairo_t* cr = painter.context();
  const cairo_antialias_t aa = q.smoothEdges ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE;
  const float farClip = camera.farClipPlane;
  const Transform& t = camera.gameObject()->transform();
  // Sky above the horizon, ground below it.
  Vector3 fwd = t.Rotation() * Vector3::Forward();
  Vector3 flat{fwd.x, 0, fwd.z};
  float horizon = screen.y + screen.height / 2;
  if (flat.SqrMagnitude() > 1e-8f) {
    Vector3 v = camera.ToView(t.Position() + flat.Normalized() * 1e6f);
    if (v.z > 0) horizon = camera.ViewToScreen(v, screen).y;
  } else {
    horizon = fwd.y < 0 ? screen.y : screen.y + screen.height;
  }
  horizon = std::clamp(horizon, screen.y, screen.y + screen.height);
  // The sky as bands of a gradient from its colour at the top to a pale haze at the horizon
  // (solid bands fill far faster than a per-pixel gradient).
  const int kBands = std::clamp(q.skyBands, 1, 256);
  float bandH = (horizon - screen.y) / kBands;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);  // whole-pixel rectangles fill at memory speed
  for (int b = 0; b < kBands && bandH > 0; ++b) {
    float t = (static_cast<float>(b) + 0.5f) / kBands;
    cairo_set_source_rgb(cr, Lerp(this->sky.r * 0.75f, 0.82f, t), Lerp(this->sky.g * 0.8f, 0.9f, t),
                         Lerp(this->sky.b, 0.97f, t));
    PixelRect(cr, screen.x, screen.y + bandH * static_cast<float>(b), screen.width, bandH + 0.5f);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, ground.r, ground.g, ground.b, ground.a);
  PixelRect(cr, screen.x, horizon, screen.width, screen.y + screen.height - horizon);
  cairo_fill(cr);
  cairo_set_antialias(cr, aa);
  DrawTerrains(cr, camera, screen, horizon, q);
  cairo_restore(cr);

  // Road ribbons, far to near: each stretch wholly in front of the camera is one polygon (its
  // left edge out, its right edge back) with its kerbs; pieces cut by the near plane are drawn
  // one by one.
  struct Piece {
    std::vector<Vector2> points;
    std::vector<Vector2> leftKerb, rightKerb;
    float depth = 0;
  };
  std::vector<Piece> pieces;
  const float fogSpan = q.fog ? farClip * (1 - q.fogStart) / 16 : 0;
  for (const WorldRoad& r : roads) {
    size_t n = std::min(r.centre.size(), r.right.size());
    if (n < 2) continue;
    std::vector<Vector3> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
      Vector3 side = (r.right[i] - r.centre[i]).Normalized() * (r.width / 2);
      left[i] = camera.ToView(r.centre[i] - side);
      right[i] = camera.ToView(r.centre[i] + side);
    }
    auto inFront = [&](size_t i) {
      return left[i].z >= camera.nearClipPlane && right[i].z >= camera.nearClipPlane;
    };
    auto tooFar = [&](size_t i) {
      return left[i].z > camera.farClipPlane && right[i].z > camera.farClipPlane;
    };
    size_t i = 0;
    while (i + 1 < n) {
      if (inFront(i) && inFront(i + 1) && !(tooFar(i) && tooFar(i + 1))) {
        size_t j = i + 1;
        // In fog a stretch is cut into pieces short enough in depth to fade along the road.
        while (j + 1 < n && inFront(j + 1) && !(tooFar(j) && tooFar(j + 1)) &&
               (fogSpan <= 0 || std::abs(left[j + 1].z - left[i].z) < fogSpan))
          ++j;
        Piece p;
        float depth = 0;
        // Pieces of fog reach one key point into the next (drawn over it), so that they leave
        // no seam.
        size_t last = fogSpan > 0 && j + 1 < n && inFront(j + 1) ? j + 1 : j;
        for (size_t k = i; k <= last; ++k) {
          Vector2 l = camera.ViewToScreen(left[k], screen), rr = camera.ViewToScreen(right[k], screen);
          // Far away many key points fall on one pixel: keep one point per two pixels or so.
          if (k != i && k != last && (l - p.leftKerb.back()).Magnitude() < q.pointSpacingPx &&
              (rr - p.rightKerb.back()).Magnitude() < q.pointSpacingPx)
            continue;
          p.leftKerb.push_back(l);
          p.rightKerb.push_back(rr);
          depth += left[k].z + right[k].z;
        }
        p.depth = depth / static_cast<float>(2 * p.leftKerb.size());
        p.points = p.leftKerb;
        p.points.insert(p.points.end(), p.rightKerb.rbegin(), p.rightKerb.rend());
        pieces.push_back(std::move(p));
        i = j;
        continue;
      }
      float zmax = std::max({left[i].z, right[i].z, left[i + 1].z, right[i + 1].z});
      if (zmax >= camera.nearClipPlane && !(tooFar(i) && tooFar(i + 1))) {
        auto poly = ClipNear({left[i], right[i], right[i + 1], left[i + 1]}, camera.nearClipPlane);
        if (poly.size() >= 3) {
          Piece p;
          float depth = 0;
          for (const Vector3& v : poly) {
            p.points.push_back(camera.ViewToScreen(v, screen));
            depth += v.z;
          }
          p.depth = depth / static_cast<float>(poly.size());
          pieces.push_back(std::move(p));
        }
      }
      ++i;
    }
  }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.depth > b.depth; });
  Color edge{0.9f, 0.9f, 0.88f, 1};
  cairo_save(cr);
  cairo_set_line_width(cr, 1.0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr, aa);  // big ribbons: the quicker edge smoothing is plenty
  for (const Piece& p : pieces) {
    Color roadColour = q.Fogged(road, p.depth, farClip);
    // Cut pieces are outlined in the road's colour too, so that they leave no seam.
    cairo_move_to(cr, p.points[0].x, p.points[0].y);
    for (size_t k = 1; k < p.points.size(); ++k) cairo_line_to(cr, p.points[k].x, p.points[k].y);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, roadColour.r, roadColour.g, roadColour.b, roadColour.a);
    if (p.leftKerb.empty()) {  // a cut piece beside a stretch
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
    if (!p.leftKerb.empty() && q.kerbs) {
      Color kerb = q.Fogged(edge, p.depth, farClip);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
      painter.Polyline(p.leftKerb, kerb, 2);
      painter.Polyline(p.rightKerb, kerb, 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_width(cr, 1.0);
    }
  }
  cairo_restore(cr);
  DrawOver(painter, camera, screen, q, true);
}

void WorldView::PlanOver(const Camera& camera, Rect screen, OverPlan& plan,
                         const std::vector<WorldRider>* frameRiders) const {
  plan.shown.clear();
  plan.tags.clear();
  plan.own.clear();
  plan.given = frameRiders;
  if (!frameRiders && riders) riders(plan.own);
  const std::vector<WorldRider>& list = plan.riders();
  // Riders, far to near (a camera from above shows them as dots).
  for (size_t i = 0; i < list.size(); ++i) {
    Vector2 p;
    float d = 0;
    if (camera.WorldToScreen(list[i].position + Vector3{0, 1.2f, 0}, screen, &p, &d) && d <= camera.farClipPlane)
      plan.shown.push_back({i, p, d});
  }
  std::sort(plan.shown.begin(), plan.shown.end(),
            [](const OverPlan::Shown& a, const OverPlan::Shown& b) { return a.depth > b.depth; });
  plan.ready = true;
  if (camera.orthographic) return;  // dots without tags
  // The name tags, placed nearest first (the own rider's before all): a tag that would cover
  // one placed already goes up above it, so that riders side by side keep readable tags.
  float f = screen.height / 2 / std::tan(camera.fieldOfView * kDeg2Rad / 2);
  for (const OverPlan::Shown& s : plan.shown) {
    const WorldRider& r = list[s.rider];
    if (r.name.empty()) continue;
    const float radius = std::clamp(0.7f * f / s.depth, 5.0f, 42.0f);  // about a rider's size on the screen
    Vector2 top;
    if (!camera.WorldToScreen(r.position + Vector3{0, r.rower ? 1.3f : 1.85f, 0}, screen, &top)) top = s.at;
    const float size = std::round(std::clamp(radius * 0.9f, 13.0f, 22.0f));  // whole sizes keep the glyph cache warm
    float w = ui::Font::Default().MeasureWidth(r.name, size, r.own) + size;
    float h = size * 1.5f;
    plan.tags.push_back({s.rider, Rect{top.x - w / 2, top.y - 6 - h, w, h}, size});
  }
  // Tags in drawing order (far to near): placed from the near end, the own first.
  std::vector<Rect> rects;
  std::vector<size_t> order;
  rects.reserve(plan.tags.size());
  order.reserve(plan.tags.size());
  for (const OverPlan::Tag& t : plan.tags) rects.push_back(t.rect);
  for (size_t i = plan.tags.size(); i-- > 0;)
    if (list[plan.tags[i].rider].own) order.push_back(i);
  for (size_t i = plan.tags.size(); i-- > 0;)
    if (!list[plan.tags[i].rider].own) order.push_back(i);
  StackTags(rects, order);
  for (size_t i = 0; i < plan.tags.size(); ++i) plan.tags[i].rect = rects[i];
}

void WorldView::DrawOver(CairoPainter& painter, const Camera& camera, Rect screen, const RenderQuality& q,
                         bool figures, const OverPlan* given) const {
  cairo_t* cr = painter.context();
  const cairo_antialias_t aa = q.smoothEdges ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE;
  const float farClip = camera.farClipPlane;
  // Over a 3D picture seen through a lens the lines lie on the ground in it already; maps seen
  // from above keep them as strokes of at least a pixel.
  if (figures || camera.orthographic) {
    cairo_save(cr);
    LineRenderer::DrawAll(painter, camera, screen);
    cairo_restore(cr);
  }

  OverPlan planned;
  if (!given || !given->ready) PlanOver(camera, screen, planned);
  const OverPlan& plan = given && given->ready ? *given : planned;
  const std::vector<WorldRider>& list = plan.riders();
  cairo_save(cr);
  cairo_set_antialias(cr, aa);  // figures and tags: the quick edge smoothing (text keeps its own)
  cairo_set_tolerance(cr, 0.3);  // their curves in fewer pieces, still smooth to the eye
  for (const OverPlan::Shown& s : plan.shown) {
    const WorldRider& r = list[s.rider];
    Color marker = r.own ? ownMarker : r.bot ? botMarker : riderMarker;
    if (camera.orthographic) {
      // From above a rider is a dot.
      float radius = std::clamp(2.0f * screen.height / 2 / std::max(camera.orthographicSize, 1e-3f), 4.0f, 42.0f);
      Color c = q.Fogged(marker, s.depth, farClip);
      painter.FillCircle(s.at, radius, c);
      painter.StrokeCircle(s.at, radius, r.own ? Color::White() : Darker(c, 0.6f), r.own ? 3.0f : 1.5f);
      continue;
    }
    if (figures) DrawFigure(painter, camera, screen, r, marker, q, farClip);
  }
  struct Tag {
    const WorldRider* rider;
    Rect rect;
    TextStyle style;
  };
  std::vector<Tag> tags;
  tags.reserve(plan.tags.size());
  for (const OverPlan::Tag& t : plan.tags) {
    const WorldRider& r = list[t.rider];
    TextStyle st;
    st.size = t.size;
    st.bold = r.own;
    st.alignment = ui::TextAnchor::MiddleCenter;
    st.wrap = false;
    st.color = Color::White();
    tags.push_back({&r, t.rect, st});
  }
  // The screen's panels cover only the main view, not the pictures of other cameras.
  const Rect main = ui::Canvas::ScreenRect();
  std::vector<Rect> covers;
  if (!tags.empty() && screen.x == 0 && screen.y == 0 && screen.width == main.width && screen.height == main.height)
    covers = TagCovers();
  for (const Tag& t : tags) {
    if (!PlaceableTag(t.rect)) continue;  // a rider with no place on the screen has no tag
    // A tag stacked above the top of the picture (or left beside it) touches none of its pixels;
    // a margin of its own size keeps any glyph reaching out of its plate.
    const Rect& r = t.rect;
    if (r.y + 2 * r.height < screen.y || r.y - r.height > screen.y + screen.height || r.x + r.width + r.height < screen.x ||
        r.x - r.height > screen.x + screen.width)
      continue;
    if (std::any_of(covers.begin(), covers.end(), [&](const Rect& c) { return Meets(c, t.rect); })) continue;
    painter.FillRoundedRect(t.rect, t.rect.height / 2, t.rider->own ? Color{0.85f, 0.3f, 0.18f, 0.9f} : Color{0, 0, 0, 0.6f});
    painter.Text(t.rider->name, t.rect, t.style);
  }
  cairo_restore(cr);
  const auto layers = Layers();  // a layer may remove itself while drawing
  OverA3DPictureFlag() = !figures;
  for (auto& [id, layer] : layers) {
    cairo_save(cr);
    layer(painter, camera, screen);
    cairo_restore(cr);
  }
  OverA3DPictureFlag() = false;
  if (q.postProcessing) DrawVignette(cr, screen);
}

bool WorldView::OverA3DPicture() { return OverA3DPictureFlag(); }

uint64_t WorldView::Digest(const Camera& camera) const {
  PaintDigest d;
  auto text = [&d](const std::string& s) {
    d.AddValue(s.size());
    d.Add(s.data(), s.size());
  };
  d.AddValue(roads.size());
  for (const WorldRoad& r : roads) {
    d.AddValue(r.centre.size());
    d.Add(r.centre.data(), r.centre.size() * sizeof(Vector3));
    d.AddValue(r.right.size());
    d.Add(r.right.data(), r.right.size() * sizeof(Vector3));
    d.AddValue(r.width);
  }
  for (const Color& c : {sky, ground, road, ownMarker, riderMarker, botMarker, waterColour}) d.AddValue(c);
  d.AddValue(water);
  d.AddValue(bareGroundY);
  std::vector<WorldRider> list;
  if (riders) riders(list);
  d.AddValue(list.size());
  for (const WorldRider& r : list) {
    for (const Vector3& v : {r.position, r.forward}) d.AddValue(v);
    for (const Color& c : {r.jersey, r.helmet, r.skin, r.shorts, r.shoes, r.frame}) d.AddValue(c);
    d.AddValue(r.crankTurns);
    for (bool b : {r.own, r.bot, r.rower, r.blobShadow}) d.AddValue(b);
    d.AddValue(r.layer);
    text(r.name);
  }
  std::vector<WorldBox> boxes;
  CollectBoxes(camera, boxes);
  d.AddValue(boxes.size());
  for (const WorldBox& b : boxes) {
    for (const Vector3& v : {b.centre, b.forward, b.half}) d.AddValue(v);
    d.AddValue(b.colour);
    for (bool f : {b.glow, b.flat}) d.AddValue(f);
    d.AddValue(b.picture.get());
    d.AddValue(b.pictureOffset);
    d.AddValue(b.layer);
  }
  Vector3 eye;
  Quaternion turn;
  camera.transform().Pose(eye, turn);
  d.AddValue(eye);
  d.AddValue(turn);
  for (float f : {camera.fieldOfView, camera.nearClipPlane, camera.farClipPlane, camera.orthographicSize}) d.AddValue(f);
  for (bool f : {camera.orthographic, camera.clearDepthOnly}) d.AddValue(f);
  d.AddValue(camera.cullingMask);
  for (float f : camera.layerCullDistances) d.AddValue(f);
  return d.Value();
}

int WorldView::AddBoxes(Boxes boxes) {
  static int next = 0;
  BoxSources().emplace_back(++next, std::move(boxes));
  return next;
}

void WorldView::RemoveBoxes(int id) {
  auto& all = BoxSources();
  all.erase(std::remove_if(all.begin(), all.end(), [id](const auto& b) { return b.first == id; }), all.end());
}

void WorldView::CollectBoxes(const Camera& camera, std::vector<WorldBox>& out) {
  const auto sources = BoxSources();  // a source may remove itself
  for (auto& [id, source] : sources) source(camera, out);
}

void WorldView::KeepTagsClearOf(GameObject* panel) {
  if (panel) TagCoverPanels().push_back(panel->Handle());
}

std::vector<Rect> WorldView::TagCovers() {
  auto& panels = TagCoverPanels();
  std::erase_if(panels, [](const std::weak_ptr<GameObject>& p) {
    auto go = p.lock();
    return !go || go->destroyed();
  });
  const float screenH = ui::Canvas::ScreenRect().height;
  std::vector<Rect> out;
  for (const auto& p : panels) {
    auto go = p.lock();
    if (!go->activeInHierarchy()) continue;
    Rect r = ui::RectTransform::WorldRectOf(go.get());  // y up from the bottom
    out.push_back({r.x, screenH - r.y - r.height, r.width, r.height});
  }
  return out;
}

int WorldView::AddLayer(Layer layer) {
  static int next = 0;
  Layers().emplace_back(++next, std::move(layer));
  return next;
}

void WorldView::RemoveLayer(int id) {
  auto& all = Layers();
  all.erase(std::remove_if(all.begin(), all.end(), [id](const auto& l) { return l.first == id; }), all.end());
}

}  // namespace quorin::engine::render
