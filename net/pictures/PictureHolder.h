// Shows downloaded pictures in UI images and keeps each shown picture alive while an image of
// the object shows it; a picture nothing shows any more is freed with its texture.
//
//   auto target = ImageTarget::Of(img);             // safe to keep across waits
//   target.Show(sprite);                            // img->sprite = sprite->name
//   auto shown = PictureHolder::SpriteOf(img);      // the picture behind it
//
// Main thread only.
#pragma once

#include <map>
#include <memory>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Image.h"

namespace quorin {

// Holds the pictures that the images of one scene object show.
class PictureHolder : public engine::Component {
 public:
  // Puts the picture into the image (its name becomes the image's sprite name).
  static void Show(engine::ui::Image* image, std::shared_ptr<engine::Sprite> sprite);
  // The picture the image shows through Show, or nullptr.
  static std::shared_ptr<engine::Sprite> SpriteOf(const engine::ui::Image* image);

 private:
  std::map<const engine::ui::Image*, std::shared_ptr<engine::Sprite>> pictures_;
};

// An image that may be gone by the time a download ends: Show does nothing then.
struct ImageTarget {
  std::weak_ptr<engine::GameObject> owner;
  engine::ui::Image* image = nullptr;

  // A target for `image` (nullptr gives an empty target).
  static ImageTarget Of(engine::ui::Image* image);
  // The image when it and its object still exist, else nullptr.
  engine::ui::Image* Get() const;
  // Shows the picture when the image still exists; returns whether it did.
  bool Show(const std::shared_ptr<engine::Sprite>& sprite) const;
};

}  // namespace quorin
