// The leg rows' map pictures and elevation strips: each leg's map drawn with its lines by the
// home scene's route preview, the preview camera's picture copied into a texture of the page,
// faded into the row that shows the leg, and freed when the page is hidden.
#include <algorithm>

#include "engine/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Tweens.h"
#include "home/previews/ElevationStrip.h"
#include "home/previews/IndexMapCtrl.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesDetailUI.h"
#include "shell/SceneFlow.h"

namespace quorin {

using engine::render::RenderTexture;

namespace {

// The iterator pair selects the vector's range constructor, which converts element by element, so
// the braces raise no narrowing error. Each value must fit in an int.
std::vector<int> Ints(const std::vector<int64_t>& v) { return {v.begin(), v.end()}; }

}  // namespace

// ---- rows ------------------------------------------------------------------------------------

void SeriesDetailItem::OnDisable() {
  // A fade left running would go on changing the picture's colour while the row is off.
  if (fadeTween) fadeTween->Kill();
  fadeTween.reset();
}

void SeriesDetailItem::SetColor(engine::Color c) {
  if (mapImage) mapImage->color = c;
}

void SeriesDetailItem::SetMapShow(bool show) {
  if (mapImage) mapImage->gameObject()->SetActive(show);
}

// Restarts the row's picture from transparent: the fade takes one second and the image object is
// switched on three frames later. The image refers to the texture only by name, so its sprite has
// to be registered beforehand, as DeepCopy does, while the page's dictionary holds the texture
// itself.
void SeriesDetailItem::SetRawImage(const std::shared_ptr<RenderTexture>& texture) {
  if (!mapImage) return;
  // A reveal still waiting from an earlier call would otherwise switch the image on for a leg that
  // has no picture.
  showMap_.Stop();
  if (fadeTween) fadeTween->Kill();
  fadeTween.reset();
  SetColor({1, 1, 1, 0});
  if (!texture) {
    // A leg without a picture (a real-world route) shows none.
    mapImage->texture.clear();
    SetMapShow(false);
    return;
  }
  fadeTween = engine::ui::ColorTo(mapImage, engine::Color::White(), 1.0);
  mapImage->texture = texture->name;
  showMap_ = StartCoroutine(ShowMapLater());
}

engine::Task<void> SeriesDetailItem::ShowMapLater() {
  co_await engine::WaitFrames{3};
  SetMapShow(true);
}

// The lines and directions come by value, so the coroutine keeps its own copies if the row is
// given another leg while it waits.
engine::Task<void> SeriesDetailItem::DrawStripNextFrame(std::vector<int> lines, std::vector<bool> directions,
                                                        uint32_t mapId) {
  co_await engine::NextFrame();
  // Looked up after the wait, since the preview may have changed by then; without one, an empty
  // template is passed.
  IndexMapCtrl* ctrl = IndexMapCtrl::instance;
  auto draw = Util::DrawAndSetChartValue(elevationTransform, ctrl ? ctrl->imageTemplate : Util::ChartPieceTemplate{},
                                         std::move(lines), std::move(directions), mapId, true);
  co_await draw;
}

void SeriesDetailItem::DrawStrip() {
  // Stopped before the checks, so a strip still pending for the row's former leg cannot be drawn
  // after an early return.
  strip_.Stop();
  if (!elevationTransform || !info) return;
  // Counting down keeps the remaining indices valid even if a destroyed child leaves its parent at
  // once.
  if (info->isfitLine) {
    // A recycled row must not keep the strip of the leg it showed before.
    for (int i = elevationTransform->ChildCount() - 1; i >= 0; --i)
      engine::GameObject::Destroy(elevationTransform->Child(i));
    return;
  }
  strip_ = StartCoroutine(DrawStripNextFrame(Ints(info->lines), info->directions, static_cast<uint32_t>(info->map_id)));
}

// ---- page ------------------------------------------------------------------------------------

std::shared_ptr<RenderTexture> SeriesDetailUI::DeepCopy(const RenderTexture* source) {
  if (!source) {
    engine::Log::Error("Source RenderTexture is null!");
    return nullptr;
  }
  engine::render::RenderTextureDescriptor d;
  d.width = source->width();
  d.height = source->height();
  d.depthBufferBits = source->depth();
  d.colorFormat = source->format();
  d.sRGB = source->sRGB();
  d.msaaSamples = source->antiAliasing;
  auto copy = std::make_shared<RenderTexture>(d);
  copy->antiAliasing = source->antiAliasing;
  copy->wrapMode = source->wrapMode;
  copy->filterMode = source->filterMode;
  // The counter gives each copy a name of its own, such as SeriesLegMap/1 and then SeriesLegMap/2.
  // A leg's new picture is registered before its old one is released, so with a shared name that
  // release would remove the new sprite as well.
  copy->name = "SeriesLegMap/" + std::to_string(++copies_);
  // A failed copy returns before registration, and GetRenderTexture then keeps the picture the leg
  // already had.
  if (!RenderTexture::CopyTexture(*source, *copy)) {
    engine::Log::Error("[Series] the preview camera has no picture to copy");
    return nullptr;
  }
  engine::render::Renderer::RegisterSprite(copy->name, engine::Sprite::Create(copy->texture(), copy->name));
  return copy;
}

std::shared_ptr<RenderTexture> SeriesDetailUI::GetRenderTextureByDic(int64_t meid) const {
  auto it = renderTextureDic.find(meid);
  return it == renderTextureDic.end() ? nullptr : it->second;
}

// Null when no active row shows the leg; inactive rows are passed over even if their info still
// matches.
SeriesDetailItem* SeriesDetailUI::GetDetailItemByMeid(int64_t meid) const {
  for (SeriesDetailItem* row : rows_)
    if (row->gameObject()->activeSelf() && row->info && row->info->meid == meid) return row;
  return nullptr;
}

void SeriesDetailUI::SetAllDetailItemRawImage() {
  for (SeriesDetailItem* row : rows_)
    if (row->gameObject()->activeSelf() && row->info) row->SetRawImage(GetRenderTextureByDic(row->info->meid));
}

// Drops the sprite first, so the name no longer leads to a freed texture. The dictionary entry
// stays, and the caller has to replace or clear it.
void SeriesDetailUI::ReleaseRenderTexture(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return;
  engine::render::Renderer::RegisterSprite(texture->name, nullptr);
  texture->Release();
}

// Rows let go of their pictures before the textures are freed, so no row is left naming a released
// one.
void SeriesDetailUI::ReleaseRenderDic() {
  for (SeriesDetailItem* row : rows_) {
    if (!row->mapImage) continue;
    if (row->fadeTween) row->fadeTween->Kill();
    row->fadeTween.reset();
    row->mapImage->texture.clear();
    row->SetColor({1, 1, 1, 0});
    row->SetMapShow(false);
  }
  for (auto& [meid, texture] : renderTextureDic) ReleaseRenderTexture(texture);
  renderTextureDic.clear();
}

void SeriesDetailUI::GetRenderTextureAsync() {
  thumbnails_.Stop();
  // The page is a parameter, not a capture: captures live in the lambda object, which is gone once
  // this statement ends, whereas parameters are kept in the coroutine's frame. The flag is set
  // only when a run reaches its end, including one that found no series.
  thumbnails_ = StartCoroutine([](SeriesDetailUI* page) -> engine::Task<void> {
    auto run = page->GetRenderTexture();
    co_await run;
    page->GetRenderTextureOver = true;
  }(this));
}

// Legs are drawn strictly one after another because they share one preview camera and its single
// target; each picture must be copied out before the next leg is drawn.
engine::Task<void> SeriesDetailUI::GetRenderTexture() {
  const SeriesDetailInfo* d = SeriesManager::Instance()->CurrentDetail();
  if (!d) co_return;
  // The series as it is now; a later refresh does not change this run's legs.
  const std::vector<SeriesLegPtr> legs = d->seriesEventInfoList;
  for (const SeriesLegPtr& leg : legs) {
    if (!leg || leg->isfitLine) continue;
    IndexMapCtrl* ctrl = IndexMapCtrl::instance;
    if (!ctrl) {
      engine::Log::Error("[Series] no route preview to draw leg ", leg->meid);
      continue;
    }
    const uint32_t map = static_cast<uint32_t>(leg->map_id);
    // Maps of this kind are shown by a task that has to finish before the frame wait begins; the
    // others are shown by a plain call.
    if (SceneFlow::IsZudadMap(map)) {
      auto show = ctrl->ShowMapForZudadBase(map, Ints(leg->lines), leg->directions);
      co_await show;
    } else {
      ctrl->ShowMapBase(map, Ints(leg->lines), leg->directions);
    }
    // Gives the camera frames in which to render the leg just set up; copying at once could take
    // the previous content.
    co_await engine::WaitFrames{DelayFrame};
    // The preview camera as it is now (the home scene may have gone meanwhile).
    ctrl = IndexMapCtrl::instance;
    PreviewCamera* camera = ctrl ? ctrl->indexMapCamera : nullptr;
    std::shared_ptr<RenderTexture> copy = DeepCopy(camera ? camera->targetTexture.get() : nullptr);
    if (copy) {
      if (auto old = GetRenderTextureByDic(leg->meid)) ReleaseRenderTexture(old);
      renderTextureDic[leg->meid] = copy;
    }
    co_await engine::WaitFrames{DelayFrame};
    // The row is searched for only now, as rows may have been refilled during the waits. If none
    // shows the leg, the picture stays in the dictionary for SetAllDetailItemRawImage.
    if (SeriesDetailItem* row = GetDetailItemByMeid(leg->meid); row && copy) row->SetRawImage(copy);
    // A downloaded minimap is made anew for each leg: the one on view is looked up each time.
    ctrl = IndexMapCtrl::instance;
    mapController = ctrl ? ctrl->ShownMap() : nullptr;
    if (mapController) mapController->Reset();
  }
}

}  // namespace quorin
