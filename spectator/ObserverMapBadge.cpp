/*
 * Draws a rider's badge as a disc with an avatar on it, through a drawing callback registered with
 * the world view while the component is enabled. On each call, Draw finds the icon among the
 * children, checks that the camera sees it, projects its position to the screen and turns its
 * width in world units into pixels. The id of the registered layer is the only state kept; the
 * rest is read afresh from the icon.
 */
#include "spectator/ObserverMapBadge.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CairoPainter.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "net/pictures/PictureHolder.h"
#include "spectator/ObserverCam.h"

namespace quorin {

namespace {

bool Drawn(const engine::GameObject* go, const engine::render::Camera& camera) {
  // The range check comes before the shift, so a layer number outside 0 to 31 counts as not drawn
  // instead of shifting beyond the 32-bit mask.
  return go && go->activeInHierarchy() && go->layer >= 0 && go->layer <= 31 && (camera.cullingMask & (1 << go->layer));
}

// The part of a sprite's texture it shows (the whole picture when the sprite covers it).
engine::Image SpritePicture(const engine::Sprite& sprite) {
  const engine::Image& all = sprite.texture->image();
  const int x0 = static_cast<int>(sprite.rect.x), y0 = static_cast<int>(sprite.rect.y);
  const int w = static_cast<int>(sprite.rect.width), h = static_cast<int>(sprite.rect.height);
  // An empty rectangle also gives the whole picture, so the copy below always has a positive size.
  if (w <= 0 || h <= 0 || (x0 == 0 && y0 == 0 && w == all.width() && h == all.height())) return all;
  engine::Image part(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) part.SetPixel(x, y, all.GetPixel(x0 + x, y0 + y));
  return part;
}

}  // namespace

void ObserverMapBadge::OnEnable() {
  // A layer already held is kept, so enabling twice doesn't register a second callback.
  if (layer_) return;
  auto handle = gameObject()->Handle();
  ObserverMapBadge* self = this;
  layer_ = engine::render::WorldView::AddLayer(
      [handle, self](engine::render::CairoPainter& painter, const engine::render::Camera& camera, engine::Rect screen) {
        // The handle is tested before the raw pointer is used, because the callback could
        // otherwise reach a destroyed component.
        if (!handle.expired()) self->Draw(painter, camera, screen);
      });
}

void ObserverMapBadge::OnDisable() {
  if (layer_) engine::render::WorldView::RemoveLayer(*layer_);
  // Clearing the id lets OnEnable register again and makes the second call, from OnDestroy, do
  // nothing.
  layer_.reset();
}

void ObserverMapBadge::OnDestroy() { OnDisable(); }

float ObserverMapBadge::WorldWidth() const {
  const auto* icon = gameObject()->GetComponentInChildren<ObserverBikeMapIcon>();
  if (!icon) return 0;
  const engine::Vector2 size = engine::ui::RectTransform::Of(icon->gameObject())->sizeDelta;
  // A mirrored icon has a negative scale, hence the absolute value: width 4 at scale -1.5 gives 6.
  return size.x * std::abs(icon->transform().localScale().x);
}

void ObserverMapBadge::Draw(engine::render::CairoPainter& painter, const engine::render::Camera& camera,
                            engine::Rect screen) const {
  const auto* icon = gameObject()->GetComponentInChildren<ObserverBikeMapIcon>();
  if (!icon || !Drawn(gameObject(), camera) || !Drawn(icon->gameObject(), camera)) return;
  engine::Vector2 centre;
  float distance = 0;
  if (!camera.WorldToScreen(icon->transform().Position(), screen, &centre, &distance)) return;
  // Pixels per metre at the badge (its distance for a perspective camera).
  const float focal = camera.orthographic
                          ? screen.height / 2 / std::max(camera.orthographicSize, 1e-3f)
                          : screen.height / 2 / std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * engine::kDeg2Rad / 2) /
                                std::max(distance, 1e-3f);
  const float radius = std::max(2.0f, WorldWidth() * focal / 2);
  const engine::Color ring = icon->headLineImage ? icon->headLineImage->color : engine::Color::White();
  painter.FillCircle(centre, radius, ring);
  if (!icon->headImage) return;
  auto sprite = PictureHolder::SpriteOf(icon->headImage);
  if (!sprite || !sprite->texture) return;
  // At radius 30 the half side is 21 and a corner lies about 29.7 from the centre, so the square
  // just fits in the disc.
  const float half = radius * kAvatarShare;
  painter.DrawImage(SpritePicture(*sprite), {centre.x - half, centre.y - half, 2 * half, 2 * half}, icon->headImage->color);
}

}  // namespace quorin
