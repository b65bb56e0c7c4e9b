#include "ride/hud/map/GameMapUI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/render/WorldView.h"
#include "engine/ui/RectTransform.h"
#include "engine/text/Texts.h"
#include "engine/ui/Text.h"
#include "foundation/UtilColor.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/ElevationMap.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/map/MiniMapUI.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "ride/routes/RouteNet.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;
constexpr float kPi = 3.14159265358979f;

RectTransform* TopLeft(engine::GameObject* go, Vector2 pos, Vector2 size) {
  auto* rt = RectTransform::Of(go);
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return rt;
}

engine::ui::Text* Label(engine::GameObject* parent, const char* name, Vector2 pos, Vector2 size,
                        int fontSize,
                        engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft) {
  auto go = engine::GameObject::Create(name, parent);
  TopLeft(go.get(), pos, size);
  auto* t = go->AddComponent<engine::ui::Text>();
  t->fontSize = fontSize;
  t->wrap = false;
  t->alignment = align;
  t->raycastTarget = false;
  t->text = "--";
  return t;
}

// What "%.<decimals>f" prints for v, worked out without the C library where that is certain:
// |v| scaled is well away from a half and small enough that its rounding error cannot move it
// across one. nullopt: ask the library.
// The digits (as one whole number) and the sign that text shows.
struct PlainFigure {
  uint64_t n;
  bool negative;
};
std::optional<PlainFigure> PlainFigureOf(double v, int decimals) {
  static constexpr double kScales[] = {1, 10, 100, 1000};
  if (decimals < 0 || decimals > 3 || !std::isfinite(v)) return std::nullopt;
  const double t = std::fabs(v) * kScales[decimals];
  if (!(t < 1e9)) return std::nullopt;
  const double whole = std::floor(t);
  const double frac = t - whole;
  if (std::fabs(frac - 0.5) < 1e-6) return std::nullopt;
  // As the library: "-0.0" for a small negative value.
  return PlainFigure{static_cast<uint64_t>(frac > 0.5 ? whole + 1 : whole), std::signbit(v)};
}
std::optional<std::string> PlainFixed(double v, int decimals) {
  std::optional<PlainFigure> f = PlainFigureOf(v, decimals);
  if (!f) return std::nullopt;
  return panels::PointedDigits(f->n, decimals, f->negative);
}
bool IsFixedFormat(const char* fmt) {
  return fmt[0] == '%' && fmt[1] == '.' && fmt[2] >= '0' && fmt[2] <= '9' && fmt[3] == 'f' && !fmt[4];
}

// The panel asks for its figures every frame while the texts change far less often: the texts
// made lately are kept by their format and the exact value they were made of.
std::string Format(const char* fmt, double v) {
  struct Made {
    const char* fmt = nullptr;
    uint64_t bits = 0;
    std::string text;
  };
  thread_local std::array<Made, 16> made;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  uint64_t h = (bits ^ (bits >> 31) ^ reinterpret_cast<uintptr_t>(fmt) * 0x9E3779B97F4A7C15ull) *
               0xBF58476D1CE4E5B9ull;
  Made& m = made[(h >> 60) & 15];
  if (m.fmt == fmt && m.bits == bits) return m.text;
  m.fmt = fmt;
  m.bits = bits;
  // "%.Nf", the panel's only kind of format.
  std::optional<std::string> plain = IsFixedFormat(fmt) ? PlainFixed(v, fmt[2] - '0') : std::nullopt;
  if (plain) {
    m.text = std::move(*plain);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    m.text = buf;
  }
  return m.text;
}

// out = Format(fmt, v). The labels are written every frame with values whose shown figure
// changes far less often: nothing is made when `out` still holds the text last made for it of
// the same format and the same digits and sign (a label another path wrote to since is written
// again).
void SetFormat(std::string& out, const char* fmt, double v) {
  struct Shown {
    const std::string* label = nullptr;
    const char* fmt = nullptr;
    uint64_t n = 0;
    bool negative = false;
    std::string text;
    uint64_t asked = 0;  // the bits of the value the figure was last found for
  };
  // One entry for each label lately written (the panel has a handful), the oldest replaced.
  thread_local std::array<Shown, 8> shown;
  thread_local size_t next = 0;
  Shown* s = nullptr;
  for (Shown& e : shown)
    if (e.label == &out) {
      s = &e;
      break;
    }
  uint64_t asked;
  std::memcpy(&asked, &v, sizeof asked);
  // The very value the label's figure was found for (most of the panel's figures stand from
  // one frame to the next): the same figure, without working it out again.
  if (s && s->fmt == fmt && s->asked == asked && out == s->text) return;
  std::optional<PlainFigure> f = IsFixedFormat(fmt) ? PlainFigureOf(v, fmt[2] - '0') : std::nullopt;
  if (!f) {
    out = Format(fmt, v);
    return;
  }
  if (s && s->fmt == fmt && s->n == f->n && s->negative == f->negative && out == s->text) {
    s->asked = asked;
    return;
  }
  if (!s) s = &shown[next++ % shown.size()];
  out = Format(fmt, v);
  s->label = &out;
  s->fmt = fmt;
  s->n = f->n;
  s->negative = f->negative;
  s->text = out;
  s->asked = asked;
}
}  // namespace

// --- the top-down view
// ----------------------------------------------------------------------------

Vector2 TopDownMapView::ToBox(Vector3 w, Vector3 c, engine::Rect box) const {
  float k = orthographicSize > 0 ? box.height / (2 * orthographicSize) : 1;
  // Seen from above with +z up the picture and +x to the right.
  return {box.x + box.width / 2 + (w.x - c.x) * k, box.y + box.height / 2 - (w.z - c.z) * k};
}

void RouteMiniMap::OnPaint(engine::render::Painter& p, engine::Rect box) {
  if (!active || !active()) return;
  const CompRouteDataMan& r = CompRouteDataMan::Instance();
  const size_t n = std::min(r.lats.size(), r.lngs.size());
  if (n < 2) return;
  // The route's points on a flat map (a degree of longitude shrunk by the latitude's cosine),
  // fitted into the window with a margin, north up.
  const double lat0 = r.lats[0], k = std::cos(lat0 * 3.14159265358979 / 180);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (size_t i = 0; i < n; ++i) {
    const double x = r.lngs[i] * k, y = r.lats[i];
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const float margin = std::min(box.width, box.height) * 0.12f;
  const double span = std::max({maxX - minX, maxY - minY, 1e-9});
  const double scale = (std::min(box.width, box.height) - 2 * margin) / span;
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  auto at = [&](double lat, double lng) {
    return Vector2{static_cast<float>(box.x + box.width / 2 + (lng * k - cx) * scale),
                   static_cast<float>(box.y + box.height / 2 - (lat - cy) * scale)};
  };
  p.FillRoundedRect(box, 0, ground);
  std::vector<Vector2> line;
  line.reserve(n);
  for (size_t i = 0; i < n; ++i) line.push_back(at(r.lats[i], r.lngs[i]));
  const float width = std::max(2.0f, box.height / 40);
  p.Polyline(line, route, width);
  // The rider's place: its point and the part of the segment ahead it has ridden.
  const size_t i = static_cast<size_t>(std::clamp(r.curPosIdx, 0, static_cast<int>(n) - 1));
  const auto here = r.GetOtherLocation(static_cast<uint32_t>(i),
                                       static_cast<uint32_t>(std::clamp(r.ratio, 0.0, 1.0) * 10000));
  const Vector2 me = here ? at(here->first, here->second) : line[i];
  std::vector<Vector2> done(line.begin(), line.begin() + static_cast<long>(i) + 1);
  done.push_back(me);
  p.Polyline(done, ridden, width);
  p.FillCircle(me, width * 2.2f, own);
  p.StrokeCircle(me, width * 2.2f, engine::Color::White(), std::max(1.0f, width / 2));
}

void TopDownMapView::OnPaint(engine::render::Painter& p, engine::Rect box) {
  p.FillRoundedRect(box, 0, ground);
  auto* bm = BikeManager::manager;
  MBike* focus = bm ? bm->FocusBike() : nullptr;
  if (!focus) return;
  Vector3 c = BikeMapPosition(*focus);
  const float k = orthographicSize > 0 ? box.height / (2 * orthographicSize) : 1;
  std::vector<Vector2> pts;
  if (RouteNet* net = bm->routeNet)
    for (CatmullRomSpline* r : net->allRoutes) {
      if (!r || !r->data) continue;
      pts.clear();
      for (const Vector3& w : r->keyPointArray()) pts.push_back(ToBox(w, c, box));
      if (pts.size() >= 2) p.Polyline(pts, road, std::max(2.0f, r->roadWidth * k));
    }
  auto dot = [&](Vector3 w, float scale, engine::Color col) {
    Vector2 at = ToBox(w, c, box);
    float r = std::max(3.0f, scale * k);
    p.FillCircle(at, r + 1, {0.05f, 0.07f, 0.1f, 0.9f});
    p.FillCircle(at, r, col);
  };
  MBike* self = bm->primaryBike;
  if (auto* icons = BikeMapIconManager::manager) {
    for (BikeMapIcon* m : icons->Markers())
      if (!m->hidden && m->gameObject()->activeSelf() && m->curStyle != BikeMapIconStyle::Primary)
        dot(m->CurrentPos(), m->scale, other);
    for (BikeMapIcon* m : icons->Markers())
      if (m->curStyle == BikeMapIconStyle::Primary) dot(m->CurrentPos(), m->scale, own);
  } else if (self) {
    dot(BikeMapPosition(*self), 4, own);
  }
}

void SlopeSymbol::OnPaint(engine::render::Painter& p, engine::Rect box) {
  Vector2 c{box.x + box.width / 2, box.y + box.height / 2};
  float a = angle * kPi / 180;
  Vector2 d{std::cos(a) * box.width / 2, -std::sin(a) * box.width / 2};
  p.Line(c - d, c + d, color, std::max(2.0f, box.height / 5));
}

// --- the panel
// ------------------------------------------------------------------------------------

GameMapUI* GameMapUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("GameMapUI", parent);
  auto* rt = RectTransform::Of(go.get());
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
  rt->sizeDelta = {140, 224};
  rt->SetAnchoredPosition({-24, -24});
  go->transform().SetLocalScale({2, 2, 1});
  // An opaque ground: the figures under the map must not share their place with the world
  // seen through them (a roof or a tree behind the panel).
  auto* bg = go->AddComponent<engine::ui::Image>();
  bg->color = {0.05f, 0.06f, 0.07f, 1};
  auto* ui = go->AddComponent<GameMapUI>();
  ui->mapBg = go.get();
  engine::render::WorldView::KeepTagsClearOf(go.get());  // no rider's tag cut by the panel's edge

  auto window = engine::GameObject::Create("MapWindow", go.get());
  TopLeft(window.get(), {4, -4}, {132, 132});
  window->AddComponent<engine::ui::Image>()->color = {0.1f, 0.12f, 0.11f, 1};
  window->AddComponent<engine::ui::RectMask2D>();
  ui->mapWindow = window.get();
  ui->mapButton = window->AddComponent<engine::ui::Button>();
  ui->mapButton->onClick.AddListener([ui] { ui->ToggleZoom(); });
  auto view = engine::GameObject::Create("FocusCamera", window.get());
  RectTransform::Of(view.get())->SetStretch();
  ui->focusCamera = view->AddComponent<TopDownMapView>();
  ui->miniMap = go->AddComponent<MiniMapUI>();
  ui->miniMap->bigCamera = [ui] { return ui->isBigCamera; };
  MiniMapUI::CreateLayout(*ui->miniMap, window.get());
  // Over the world's map, a real-route race's own map (it draws only in such a race).
  {
    auto routeMap = engine::GameObject::Create("RouteMiniMap", window.get());
    RectTransform::Of(routeMap.get())->SetStretch();
    routeMap->AddComponent<RouteMiniMap>()->active = [] {
      auto* bm = BikeManager::manager;
      return bm && bm->matchType == MatchType::Competition && bm->context.seriesEventIsFitLine;
    };
  }

  ui->slopeImage = [&] {
    auto s = engine::GameObject::Create("SlopeImage", go.get());
    TopLeft(s.get(), {6, -142}, {18, 14});
    return s->AddComponent<SlopeSymbol>();
  }();
  ui->slopeText = Label(go.get(), "SlopeText", {28, -140}, {44, 18}, 12);
  ui->distanceText = Label(go.get(), "DistanceText", {76, -140}, {40, 18}, 12,
                           engine::ui::TextAnchor::MiddleRight);
  ui->distanceCompanyText = Label(go.get(), "DistanceUnit", {118, -140}, {20, 18}, 9);
  ui->surplusDisText = Label(go.get(), "SurplusDisText", {28, -160}, {88, 18}, 12,
                             engine::ui::TextAnchor::MiddleRight);
  ui->surplusDisCompanyText = Label(go.get(), "SurplusDisUnit", {118, -160}, {20, 18}, 9);
  {
    auto r = engine::GameObject::Create("RemainImage", go.get());
    TopLeft(r.get(), {8, -162}, {12, 12});
    ui->remainImage = r->AddComponent<engine::ui::Image>();
    ui->remainImage->color = {1, 1, 1, 0.3f};
  }
  {
    // The national flag beside the map window (shown by SetCountry).
    auto flag = engine::GameObject::Create("IsCountry", go.get());
    TopLeft(flag.get(), {112, -8}, {20, 14});
    flag->AddComponent<engine::ui::Image>()->color = {0.86f, 0.16f, 0.16f, 1};
    flag->SetActive(false);
    ui->isCountry = flag.get();
  }
  {
    auto back = engine::GameObject::Create("DistanceSliderBg", go.get());
    TopLeft(back.get(), {6, -182}, {128, 4});
    back->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.2f};
    auto fill = engine::GameObject::Create("DistanceSlider", go.get());
    TopLeft(fill.get(), {6, -182}, {128, 4});
    ui->distanceSlider = fill->AddComponent<engine::ui::Image>();
    ui->distanceSlider->type = engine::ui::ImageType::Filled;
    ui->distanceSlider->fillMethod = engine::ui::FillMethod::Horizontal;
    ui->distanceSlider->fillOrigin = 0;
    ui->distanceSlider->color = {0.69f, 0.92f, 0.19f, 1};
    ui->distanceSlider->SetFillAmount(0);
  }
  // The ride's normalized power after its caption, the climb after the climb mark (the junction
  // cards' own) and before its unit.
  Label(go.get(), "NPCaption", {6, -192}, {18, 16}, 9)->text = "NP";
  ui->npText = Label(go.get(), "NPText", {24, -192}, {44, 16}, 11);
  {
    auto mark = engine::GameObject::Create("ClimbImage", go.get());
    TopLeft(mark.get(), {72, -194}, {12, 12});
    auto* image = mark->AddComponent<engine::ui::Image>();
    image->sprite = "ChooseRoad/Climb";
    image->color = {1, 1, 1, 0.3f};
    image->raycastTarget = false;
  }
  ui->climbText =
      Label(go.get(), "ClimbText", {86, -192}, {34, 16}, 11, engine::ui::TextAnchor::MiddleRight);
  Label(go.get(), "ClimbUnit", {122, -192}, {12, 16}, 9)->text = "m";
  {
    auto b = engine::GameObject::Create("ScalBtn", go.get());
    TopLeft(b.get(), {120, -208}, {16, 14});
    b->AddComponent<engine::ui::Image>()->sprite = "GameMap/ScaleButton";
    ui->scalBtn = b->AddComponent<engine::ui::Button>();
  }
  return ui;
}

int GameMapUI::SceneIndex() const {
  return sceneBuildIndex ? sceneBuildIndex() : engine::SceneManager::ActiveScene().buildIndex();
}

void GameMapUI::Start() {
  auto* gc = GameController::manager;
  if (gc && gc->CurMatchType() == MatchType::RowerRoomMatch) return;
  if (focusCamera) focusCamera->orthographicSize = isBigCamera ? bigCameraSize : smallCameraSize;
  if (SceneIndex() == 7 && focusCamera) focusCamera->gameObject()->SetActive(false);
  if (scalBtn) scalBtn->onClick.AddListener([this] { OnSizeButton(); });
  if (remainImage)
    remainImage->sprite = gc && gc->CurMatchType() == MatchType::ExploreFreeRide
                              ? "MapPanel/Explore"
                              : "MapPanel/Distance";
}

namespace {
// SetFormat(out, fmt, v), answered at once while `memo` shows `out` holds the text made for
// the same format and the same value's bits; else through SetFormat, noted in `memo`.
[[gnu::noinline]] void SetFigureAnew(std::string& out, GameMapUI::FigureMemo& memo, const char* fmt, double v,
                                     uint64_t asked) {
  SetFormat(out, fmt, v);
  memo.label = &out;
  memo.fmt = fmt;
  memo.asked = asked;
  memo.text = out;
}
[[gnu::always_inline]] inline void SetFigure(std::string& out, GameMapUI::FigureMemo& memo, const char* fmt,
                                             double v) {
  uint64_t asked;
  std::memcpy(&asked, &v, sizeof asked);
  if (memo.label == &out && memo.fmt == fmt && memo.asked == asked && panels::SameText(out, memo.text)) return;
  SetFigureAnew(out, memo, fmt, v, asked);
}
}  // namespace

void GameMapUI::SetDistanceShow(float distance, engine::ui::Text* disText, engine::ui::Text* unitText,
                                FigureMemo& memo) {
  if (!disText || !unitText) return;
  auto unit = [unitText](std::string_view u) {
    if (!panels::SameText(unitText->text, u)) unitText->text.assign(u);
  };
  if (distance >= 1000) {
    SetFigure(disText->text, memo, "%.1f", distance / 1000.0);
    unit("km");
  } else {
    SetFigure(disText->text, memo, "%.0f", distance);
    unit("m");
  }
}

void GameMapUI::SetDistanceShow(float distance, engine::ui::Text* disText,
                                engine::ui::Text* unitText) {
  if (!disText || !unitText) return;
  // The unit is written only when it is not the label's text already (asked every frame).
  auto unit = [unitText](std::string_view u) {
    if (unitText->text != u) unitText->text.assign(u);
  };
  if (distance >= 1000) {
    SetFormat(disText->text, "%.1f", distance / 1000.0);
    unit("km");
  } else {
    SetFormat(disText->text, "%.0f", distance);
    unit("m");
  }
}

std::string GameMapUI::ExploredText(float share) {
  float p = std::clamp(share, 0.0f, 1.0f) * 100;
  return Format(std::abs(p - 100) < 1e-4f ? "%.0f" : "%.1f", p) + "%";
}

engine::Color GameMapUI::GetSlopeColor(float s) {
  return Util::GetColorFromString(SlopeColorStr[s < 5 ? 0 : s < 10 ? 1 : 2]);
}

int GameMapUI::GetNearbyPersonTotalDistance() const {
  auto* bm = BikeManager::manager;
  MBike* f = bm ? bm->FocusBike() : nullptr;
  if (!f || !f->recentRidingInfo) return 0;
  return static_cast<int>(f->recentRidingInfo->totaldistance());
}

void GameMapUI::SetCountry() {
  if (!isCountry) return;
  auto* gc = GameController::manager;
  const MatchType mode = gc ? gc->CurMatchType() : MatchType::None;
  const bool race = mode == MatchType::Match || mode == MatchType::Competition;
  engine::SetActiveFast(isCountry, race && nationalEvent && nationalEvent());
}

void GameMapUI::Update() {
  auto* bm = BikeManager::manager;
  if (!bm) return;
  // Spectators watch without the panel.
  if (bm->context.spectator) {
    gameObject()->SetActive(false);
    return;
  }
  SetCountry();
  auto* gc = GameController::manager;
  MatchType mode = gc ? gc->CurMatchType() : MatchType::FreeRide;
  MBike* focus = bm->FocusBike();
  const bool own = focus && focus == bm->primaryBike;
  // Past the line the own figures are the race's: they stand as the line left them.
  if (own && ownRaceOver && ownRaceOver()) return;
  const float e = bm->statsData.AccumulateDistance();
  if (npText) {
    if (own && std::abs(bm->statsData.NP) > 1e-4f) SetFigure(npText->text, npMemo_, "%.1f", bm->statsData.NP);
    else npText->text = "--";
  }
  if (climbText) {
    float c = bm->statsData.totalElevation;
    if (own) SetFigure(climbText->text, climbMemo_, c > 1000 ? "%.0f" : "%.1f", c);
    else climbText->text = "--";
  }
  const bool distanceModes = mode == MatchType::Competition || mode == MatchType::Match ||
                             mode == MatchType::DateRidingMatch || mode == MatchType::FitRoute;
  if (own) {
    SetDistanceShow(e, distanceText, distanceCompanyText, distanceMemo_);
  } else if (distanceModes) {
    SetDistanceShow(static_cast<float>(GetNearbyPersonTotalDistance()), distanceText,
                    distanceCompanyText, distanceMemo_);
  } else if (distanceText && distanceCompanyText) {
    distanceText->text = "--";
    distanceCompanyText->text = "m";
  }
  // Remaining distance and progress.
  float progress = 0;
  std::optional<float> remaining;
  // No figure once the music part of a music free ride began.
  auto* display = GameUIControl::instance;
  const bool music = display && display->musicFreeRideEntered && display->musicFreeRideEntered();
  const float R = routeLength && !music ? routeLength().value_or(0.0f) : 0.0f;
  const float g = static_cast<float>(GetNearbyPersonTotalDistance());
  if (R > 0) {
    switch (mode) {
      case MatchType::FreeRide:
      case MatchType::MusicFreeRide:
        if (own) {
          remaining = std::max(0.0f, R - e);
          progress = std::clamp(e / R, 0.0f, 1.0f);
        }
        break;
      case MatchType::Relax:
        if (own && focus->AccumulateDistance() > R) {
          remaining = std::max(0.0f, R - e);
          progress = std::clamp(e / R, 0.0f, 1.0f);
        }
        break;
      case MatchType::Match:
      case MatchType::DateRidingMatch:
      case MatchType::Competition:
      case MatchType::FitRoute:
        if (own) {
          remaining = std::max(0.0f, R - e);
          progress = std::clamp(e / R, 0.0f, 1.0f);
        } else {
          remaining = std::max(0.0f, R - g);
        }
        break;
      default:
        break;
    }
  }
  if (mode == MatchType::ExploreFreeRide && !music) {
    if (distanceSlider) distanceSlider->gameObject()->SetActive(false);
    std::optional<float> share = exploredShare ? exploredShare() : std::nullopt;
    // The share with what it is a share of, in the room the hidden unit leaves.
    if (surplusDisText) {
      surplusDisText->text = share ? Tr("{0} explored", ExploredText(*share)) : "--";
      auto* rt = engine::ui::RectTransform::Of(surplusDisText->gameObject());
      rt->sizeDelta.x = 112;
      rt->SetAnchoredPosition({22, -160});
    }
    if (surplusDisCompanyText) surplusDisCompanyText->gameObject()->SetActive(false);
  } else if (remaining) {
    SetDistanceShow(*remaining, surplusDisText, surplusDisCompanyText, surplusMemo_);
  } else if (surplusDisText && surplusDisCompanyText) {
    surplusDisText->text = "--";
    surplusDisCompanyText->text = "m";
  }
  if (distanceSlider) distanceSlider->SetFillAmount(progress);
  timer += static_cast<float>(engine::Time::deltaTime());
  if (timer >= 1) {
    timer -= 1;
    RefreshSlope();
  }
}

void GameMapUI::RefreshSlope() {
  auto* bm = BikeManager::manager;
  MBike* f = bm ? bm->FocusBike() : nullptr;
  if (!f) return;
  float s = f->CurrentSlope();
  if (slopeText) slopeText->text = Format("%.1f", s) + "<size=10>%</size>";
  if (slopeImage) {
    slopeImage->angle = 2 * s;
    slopeImage->color = GetSlopeColor(s);
  }
}

void GameMapUI::ToggleZoom() {
  if (isScaling) return;
  isScaling = true;
  isBigCamera = !isBigCamera;
  if (miniMap && miniMap->enabled()) miniMap->SetMiniMap(isBigCamera);
  const bool big = isBigCamera;
  auto done = [this, big] {
    isScaling = false;
    if (auto* icons = BikeMapIconManager::manager) icons->ChangeMapIconScale(big);
  };
  if (focusCamera && focusCamera->gameObject()->activeSelf()) {
    TopDownMapView* cam = focusCamera;
    zoom_ = engine::ui::Tween::To([cam] { return cam->orthographicSize; },
                                  [cam](float v) { cam->orthographicSize = v; },
                                  big ? bigCameraSize : smallCameraSize, cameraScaleTime);
    zoom_->SetLink(gameObject())->OnComplete(done);
  } else {
    zoom_ = engine::ui::Tween::DelayedCall(cameraScaleTime, done);
    zoom_->SetLink(gameObject());
  }
}

void GameMapUI::OnSizeButton() {
  ++clickNum;
  if (mapBg) RectTransform::Of(mapBg)->sizeDelta = {140, clickNum % 2 == 1 ? 148.0f : 224.0f};
}

void GameMapUI::SetFocusCamera() {
  if (focusCamera) focusCamera->orthographicSize = 500;
  if (auto* icons = BikeMapIconManager::manager) icons->ChangeMapIconScale(true);
}

}  // namespace quorin
