/*
 * Turns a list of road numbers into a row of painted profile pieces. DrawAndSetChartValue clears
 * the parent, reads the roads' assets through a replaceable source, and works out one shared
 * height range before it makes any piece, because the pieces scale their heights by that range.
 * Painting comes later: OnPaint has ProfilePoints decode pixel row 0 of the picture into points,
 * then fills and strokes them. Only the downloadable path suspends, so only there can the parent
 * vanish midway.
 */
#include "home/previews/ElevationStrip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "foundation/StringUtils.h"
#include "foundation/UtilUi.h"
#include "home/previews/RouteMinTrace.h"
#include "ride/routes/RouteAssets.h"
#include "shell/SceneFlow.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using json = nlohmann::json;

std::string ElevationInfo::ToJson() const {
  std::string png = tex && tex->texture ? tex->texture->EncodeToPNG() : std::string();
  return json({{"roadId", roadId},
               {"prefix", prefix},
               {"elevationCount", elevationCount},
               {"minElevation", minElevation},
               {"maxElevation", maxElevation},
               {"tex", StringUtils::Encode(png)}})
      .dump();
}

// Malformed text, a missing required key, a wrong type or an unusable picture all end in nullopt.
// Parsing runs with exceptions off and gives a discarded value, which is not an object; the field
// reads do throw and are caught here. Only the prefix may be absent.
std::optional<ElevationInfo> ElevationInfo::FromJson(const std::string& text) {
  auto j = json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  try {
    ElevationInfo info;
    info.roadId = JsonGet<int32_t>(j.at("roadId"));
    info.prefix = j.value("prefix", std::string());
    info.elevationCount = JsonGet<int32_t>(j.at("elevationCount"));
    info.minElevation = j.at("minElevation").get<float>();
    info.maxElevation = j.at("maxElevation").get<float>();
    auto png = StringUtils::FromBase64URLSafe(j.at("tex").get<std::string>());
    if (!png) return std::nullopt;
    auto texture = engine::Texture2D::FromBytes(*png, info.prefix + std::to_string(info.roadId));
    if (!texture) return std::nullopt;
    info.tex = engine::Sprite::Create(texture);
    return info;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<engine::Vector2> ElevationChartPiece::ProfilePoints(engine::Rect box) const {
  std::vector<engine::Vector2> out;
  if (!tex || !tex->texture) return out;
  const engine::Image& img = tex->texture->image();
  int w = img.width();
  if (w <= 0) return out;
  float lo = material.minElevation, hi = material.maxElevation;
  float range = hi - lo;
  // The route's range spans the piece from 10 % above its bottom to 10 % below its top.
  float floorY = box.y + box.height * 0.9f;
  // Y grows downwards, so heights are subtracted from the floor: in a box at y 0 and 100 high the
  // floor is 90 and the span 80, which puts the lowest height at 90, the middle at 50 and the
  // highest at 10.
  float span = box.height * 0.8f;
  std::vector<float> heights(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) {
    // Backwards, the columns are read from the far end: with 5 columns, drawn column 0 takes
    // picture column 4. The points themselves still run left to right.
    int col = material.lineDirection >= 0.5f ? w - 1 - i : i;
    heights[static_cast<size_t>(i)] = RouteMinTrace::DecodeElevation(img.GetPixel(col, 0));
  }
  // The picture holds whole metres, so a gentle climb reads as a staircase: a smooth piece draws
  // each column as the mean of its neighbours, a window narrowing towards the ends so that the
  // first and last heights stay as they are and a steady grade stays straight.
  if (material.isSmooth >= 0.5f && w > 2) {
    // 100 columns give a reach of 6; below 45 it stays at 2, from 180 on at 12.
    const int reach = std::clamp(w / 15, 2, 12);
    std::vector<float> smooth(heights.size());
    for (int i = 0; i < w; ++i) {
      // Column 0 averages only itself and column 1 takes one neighbour on each side, so the window
      // never leaves the array. The means go to a second vector because later columns still need
      // the raw heights.
      const int k = std::min({reach, i, w - 1 - i});
      float sum = 0;
      for (int j = i - k; j <= i + k; ++j) sum += heights[static_cast<size_t>(j)];
      smooth[static_cast<size_t>(i)] = sum / static_cast<float>(2 * k + 1);
    }
    heights = std::move(smooth);
  }
  for (int i = 0; i < w; ++i) {
    float e = heights[static_cast<size_t>(i)];
    // A flat route has no range to divide by, so its line sits at mid-height. The clamp keeps
    // heights outside the stated range within the band.
    float t = range > 0 ? std::clamp((e - lo) / range, 0.0f, 1.0f) : 0.5f;
    float x = w == 1 ? box.x + box.width / 2 : box.x + box.width * static_cast<float>(i) / static_cast<float>(w - 1);
    out.push_back({x, floorY - t * span});
  }
  if (w == 1) {  // one column: a level line over the whole piece
    float y = out[0].y;
    out = {{box.x, y}, {box.x + box.width, y}};
  }
  return out;
}

void ElevationChartPiece::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  if (material.bgColor.a > 0) painter.FillRoundedRect(box, 0, material.bgColor);
  auto pts = ProfilePoints(box);
  if (pts.size() < 2) return;
  std::vector<engine::Vector2> area = pts;
  area.push_back({pts.back().x, box.y + box.height});
  area.push_back({pts.front().x, box.y + box.height});
  painter.FillPolygon(area, material.chartColor);
  // The width is a share of the height but at least 1: at 0.03, a box 100 high gets 3, and one 20
  // high gets 1 rather than 0.6.
  painter.Polyline(pts, material.lineColor, std::max(1.0f, material.lineWidth * box.height));
}

namespace Util {

namespace {

ElevationInfoSource& Source() {
  static ElevationInfoSource s;
  return s;
}

std::optional<ElevationInfo> ReadBuiltIn(const std::string& path) {
  if (Source().builtIn) return Source().builtIn(path);
  auto bytes = RouteAssets::LoadResource(path);
  if (!bytes) return std::nullopt;
  return ElevationInfo::FromJson(std::string(bytes->begin(), bytes->end()));
}

// The address is taken by value so that the coroutine frame owns it while the read is suspended.
engine::Task<std::optional<ElevationInfo>> ReadDownloadable(std::string address) {
  if (Source().downloadable) {
    auto t = Source().downloadable(address);
    co_return co_await t;
  }
  auto load = RouteAssets::LoadFromCatalogue(address);
  auto bytes = co_await load;
  if (!bytes) co_return std::nullopt;
  co_return ElevationInfo::FromJson(std::string(bytes->begin(), bytes->end()));
}

}  // namespace

void SetElevationInfoSource(ElevationInfoSource source) { Source() = std::move(source); }

std::string ElevationInfoResource(const std::string& prefix, int roadId) {
  return "ElevationInfo/" + prefix + std::to_string(roadId);
}

engine::GameObject* DefaultChartPiece(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ElevationPiece", parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {0, 0};
  auto* le = go->AddComponent<engine::ui::LayoutElement>();
  // With no minimum or preferred width, the flexible width set later decides a piece's share:
  // roads of 100 and 300 samples split the strip 1 to 3.
  le->minWidthValue = le->preferredWidthValue = 0;
  go->AddComponent<ElevationChartPiece>();
  return go.get();
}

engine::Task<void> DrawAndSetChartValue(engine::GameObject* elevationTransform, ChartPieceTemplate imageTemplate,
                                        std::vector<int> lines, std::vector<bool> directions, uint32_t mapId,
                                        bool maskable) {
  if (!elevationTransform) co_return;
  // The parent may be destroyed while a read is pending; the weak handle tells so after the await,
  // when the raw pointer can no longer be tested.
  std::weak_ptr<engine::GameObject> parentHandle = elevationTransform->Handle();
  std::string p = SceneFlow::GetMapPrefix(mapId);
  DeleteChildren(elevationTransform, 0);
  std::vector<ElevationInfo> infos;
  std::vector<bool> dirs;
  bool zudad = SceneFlow::IsZudadMap(mapId);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<ElevationInfo> info;
    if (zudad) {
      auto t = ReadDownloadable(SceneFlow::GetElevationInfoPath(p, lines[i]));
      info = co_await t;
      if (parentHandle.expired()) co_return;
    } else {
      info = ReadBuiltIn(ElevationInfoResource(p, lines[i]));
    }
    if (!info) {
      engine::Log::Warning("[ElevationStrip] no elevation info for road ", lines[i], " of map ", mapId);
      continue;
    }
    infos.push_back(std::move(*info));
    // Pushed together with the info, so that both lists stay in step when a road is skipped. A
    // road without a flag counts as forwards.
    dirs.push_back(i < directions.size() ? static_cast<bool>(directions[i]) : true);
  }
  // Starting from the opposite extremes lets the first road set both bounds: roads of 10..50 and
  // 30..90 give 10..90 for all pieces. With no roads the extremes go unused, as no piece is made.
  float mx = std::numeric_limits<float>::lowest(), mn = std::numeric_limits<float>::max();
  for (const auto& info : infos) {
    mx = std::max(mx, info.maxElevation);
    mn = std::min(mn, info.minElevation);
  }
  if (!imageTemplate) imageTemplate = DefaultChartPiece;
  for (size_t k = 0; k < infos.size(); ++k) {
    engine::GameObject* go = imageTemplate(elevationTransform);
    if (!go) continue;
    if (go->parent() != elevationTransform) go->SetParent(elevationTransform);
    auto* piece = go->GetComponent<ElevationChartPiece>();
    if (!piece) piece = go->AddComponent<ElevationChartPiece>();
    piece->tex = infos[k].tex;
    piece->maskable = maskable;
    auto* le = go->GetComponent<engine::ui::LayoutElement>();
    if (!le) le = go->AddComponent<engine::ui::LayoutElement>();
    le->flexibleWidthValue = static_cast<float>(infos[k].elevationCount);
    ElevationMaterial m;
    m.lineDirection = dirs[k] ? 0.0f : 1.0f;
    m.maxElevation = mx;
    m.minElevation = mn;
    piece->material = m;
  }
}

}  // namespace Util
}  // namespace quorin
