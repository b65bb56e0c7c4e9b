// A texture: a named picture that UI images and scene materials show, and the sprite that cuts a
// rectangle out of one.
//
//   auto tex = engine::Texture2D::FromBytes(pngBytes, "avatar_17");
//   if (!tex) return;                                   // not a PNG/JPEG
//   auto sprite = engine::Sprite::Create(tex);          // the whole texture
//   image->sprite = sprite;                             // a UI Image shows it
//
// Main thread (the UI holds these); a worker may make one with FromBytes that nothing else holds
// yet and hand it over, so that big bytes are not decoded in a frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/image/Image.h"

namespace quorin::engine {

class Texture2D {
 public:
  // A texture of this size, clear (all pixels 0). The pixels are made when first looked at: a
  // picture nothing draws into or shows (a camera's target in a run without a window) takes no
  // memory.
  Texture2D(int width, int height) {
    if (width > 0 && height > 0) laterWidth_ = width, laterHeight_ = height;
  }
  explicit Texture2D(Image image, std::string name = {}) : name(std::move(name)), image_(std::move(image)) {}

  std::string name;

  int width() const { return laterWidth_ ? laterWidth_ : image_.width(); }
  int height() const { return laterWidth_ ? laterHeight_ : image_.height(); }
  const Image& image() const { return Made(); }
  // Direct pixel access; call Apply() after changing pixels so viewers see a new revision.
  Image& image() { return Made(); }
  void Apply() { ++revision_; }
  // Grows by one each time the pixels were replaced or applied.
  uint64_t revision() const { return revision_; }

  // Replaces the picture with decoded PNG/JPEG bytes; on an error the texture keeps its picture.
  // The bytes are checked by decoding them; the pixels are decoded again, from the kept bytes,
  // when something first looks at them (a picture no frame shows holds only its file's bytes).
  ImageError LoadImage(std::string_view bytes);
  // Replaces the picture.
  void SetImage(Image image);
  std::string EncodeToPNG() const { return image().EncodeToPNG(); }
  std::string EncodeToJPG(int quality = 75) const { return image().EncodeToJPG(quality); }

  // A new texture from PNG/JPEG bytes; nullptr (and `error` set when given) for bad data. As
  // with LoadImage, the pixels are made again when first looked at.
  static std::shared_ptr<Texture2D> FromBytes(std::string_view bytes, std::string name = {},
                                              ImageError* error = nullptr);

 private:
  // Takes `decoded`'s size, and its pixels from `bytes` when first looked at.
  void Later(const Image& decoded, std::string_view bytes);
  // The picture, made now if it was not made yet: the decoded bytes, or a clear picture of the
  // size asked for.
  Image& Made() const {
    if (laterWidth_) MakeNow();
    return image_;
  }
  void MakeNow() const;

  mutable Image image_;
  // Not 0: the pixels are not made yet, from `encoded_` or (without bytes) clear.
  mutable int laterWidth_ = 0, laterHeight_ = 0;
  mutable std::string encoded_;
  uint64_t revision_ = 0;
};

// The edges of a sliced sprite that keep their size, in texture pixels.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const SpriteBorder&) const = default;
};

// A rectangle of a texture with a name; what UI Image components show.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture2D> texture;
  Rect rect;                  // in texture pixels, origin at the top-left
  Vector2 pivot{0.5f, 0.5f};  // relative to the rectangle
  SpriteBorder border;        // sliced images stretch only the middle

  // A sprite covering the whole texture, named after it unless `name` is given.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, std::string name = {});
  // A sprite over `rect` of the texture (clipped to the texture).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, std::string name = {});
  float width() const { return rect.width; }
  float height() const { return rect.height; }
};

}  // namespace quorin::engine
