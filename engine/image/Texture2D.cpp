/*
 * Checks PNG or JPEG bytes by decoding them at once, then keeps only the picture's size and the
 * encoded bytes. The first access to the pixels runs MakeNow, which decodes again and drops the
 * bytes. A nonzero laterWidth_ marks that pending state, so whatever sets image_ directly must
 * also reset it. Sprites are cut from the texture's size alone, which leaves pending pixels
 * unmade.
 */
#include "engine/image/Texture2D.h"

#include <algorithm>

#include "engine/Log.h"

namespace quorin::engine {

ImageError Texture2D::LoadImage(std::string_view bytes) {
  Image decoded;
  ImageError e = Image::Decode(bytes, decoded);
  if (e != ImageError::None) return e;
  Later(decoded, bytes);
  ++revision_;
  return ImageError::None;
}

void Texture2D::SetImage(Image image) {
  image_ = std::move(image);
  // Left nonzero, these would make the next pixel access overwrite the new picture.
  laterWidth_ = laterHeight_ = 0;
  encoded_.clear();
  ++revision_;
}

void Texture2D::Later(const Image& decoded, std::string_view bytes) {
  image_ = Image();
  encoded_.assign(bytes);
  laterWidth_ = decoded.width();
  laterHeight_ = decoded.height();
}

void Texture2D::MakeNow() const {
  const int w = laterWidth_, h = laterHeight_;
  laterWidth_ = laterHeight_ = 0;
  if (encoded_.empty()) {
    image_ = Image(w, h);
    return;
  }
  Image decoded;
  const ImageError e = Image::Decode(encoded_, decoded);
  // Swapping with a temporary releases the buffer; clear() may keep its capacity.
  std::string().swap(encoded_);
  // The size must match what width() and height() have already reported.
  if (e == ImageError::None && decoded.width() == w && decoded.height() == h) {
    image_ = std::move(decoded);
    return;
  }
  // The same bytes decoded once already (a decode limit lowered since): a clear picture.
  Log::Warning("[Texture2D] ", name, ": its picture no longer decodes (", ToString(e), "); it stays clear");
  image_ = Image(w, h);
}

std::shared_ptr<Texture2D> Texture2D::FromBytes(std::string_view bytes, std::string name, ImageError* error) {
  Image decoded;
  ImageError e = Image::Decode(bytes, decoded);
  if (error) *error = e;
  if (e != ImageError::None) return nullptr;
  auto texture = std::make_shared<Texture2D>(0, 0);
  texture->name = std::move(name);
  // Called directly, not through LoadImage, so the bytes aren't decoded again and the revision
  // stays 0.
  texture->Later(decoded, bytes);
  return texture;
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
  // With x0 and y0 as lower bounds, a negative size gives an empty rectangle. On a 3 x 4 texture,
  // {2, 1, 10, 10} becomes {2, 1, 1, 3}.
  float x1 = std::clamp(rect.x + rect.width, x0, tw), y1 = std::clamp(rect.y + rect.height, y0, th);
  s->rect = {x0, y0, x1 - x0, y1 - y0};
  // Reads the texture's name, so it must come before the move below.
  s->name = !name.empty() ? std::move(name) : (texture ? texture->name : std::string());
  s->texture = std::move(texture);
  return s;
}

}  // namespace quorin::engine
