#include "engine/image/Texture2D.h"

#include <algorithm>

namespace quorin::engine {

ImageError Texture2D::LoadImage(std::string_view bytes) {
  Image decoded;
  ImageError e = Image::Decode(bytes, decoded);
  if (e != ImageError::None) return e;
  SetImage(std::move(decoded));
  return ImageError::None;
}

void Texture2D::SetImage(Image image) {
  image_ = std::move(image);
  clearWidth_ = clearHeight_ = 0;
  ++revision_;
}

std::shared_ptr<Texture2D> Texture2D::FromBytes(std::string_view bytes, std::string name, ImageError* error) {
  Image decoded;
  ImageError e = Image::Decode(bytes, decoded);
  if (error) *error = e;
  if (e != ImageError::None) return nullptr;
  return std::make_shared<Texture2D>(std::move(decoded), std::move(name));
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, std::string name) {
  Rect whole{0, 0, texture ? static_cast<float>(texture->width()) : 0.f,
             texture ? static_cast<float>(texture->height()) : 0.f};
  return Create(std::move(texture), whole, std::move(name));
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, std::string name) {
  auto s = std::make_shared<Sprite>();
  float tw = texture ? static_cast<float>(texture->width()) : 0.f;
  float th = texture ? static_cast<float>(texture->height()) : 0.f;
  float x0 = std::clamp(rect.x, 0.f, tw), y0 = std::clamp(rect.y, 0.f, th);
  float x1 = std::clamp(rect.x + rect.width, x0, tw), y1 = std::clamp(rect.y + rect.height, y0, th);
  s->rect = {x0, y0, x1 - x0, y1 - y0};
  s->name = !name.empty() ? std::move(name) : (texture ? texture->name : std::string());
  s->texture = std::move(texture);
  return s;
}

}  // namespace quorin::engine
