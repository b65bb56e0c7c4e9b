/*
 * Ties each shown picture's lifetime to the scene object showing it. An image stores only a sprite
 * name, so a PictureHolder component on the same object holds the shared pointer behind it.
 * ImageTarget carries an image across a wait and looks it up again before Show.
 */
#include "net/pictures/PictureHolder.h"

namespace quorin {

void PictureHolder::Show(engine::ui::Image* image, std::shared_ptr<engine::Sprite> sprite) {
  if (!image || !image->gameObject()) return;
  auto* go = image->gameObject();
  auto* holder = go->GetComponent<PictureHolder>();
  if (!holder) holder = go->AddComponent<PictureHolder>();
  image->sprite = sprite ? sprite->name : std::string();
  // Replacing or erasing the entry drops this holder's reference to the previous picture.
  if (sprite) holder->pictures_[image] = std::move(sprite);
  else holder->pictures_.erase(image);
}

std::shared_ptr<engine::Sprite> PictureHolder::SpriteOf(const engine::ui::Image* image) {
  if (!image || !image->gameObject()) return nullptr;
  auto* holder = image->gameObject()->GetComponent<PictureHolder>();
  if (!holder) return nullptr;
  auto it = holder->pictures_.find(image);
  return it == holder->pictures_.end() ? nullptr : it->second;
}

ImageTarget ImageTarget::Of(engine::ui::Image* image) {
  ImageTarget t;
  if (image && image->gameObject()) {
    t.owner = image->gameObject()->Handle();
    t.image = image;
  }
  return t;
}

engine::ui::Image* ImageTarget::Get() const {
  auto go = owner.lock();
  if (!go || !image) return nullptr;
  // The object may outlive the image, so the raw pointer is only compared with the images found
  // now, never dereferenced first.
  for (auto* img : go->GetComponentsInChildren<engine::ui::Image>(true))
    if (img == image) return image;
  return nullptr;
}

bool ImageTarget::Show(const std::shared_ptr<engine::Sprite>& sprite) const {
  auto* img = Get();
  if (!img) return false;
  PictureHolder::Show(img, sprite);
  return true;
}

}  // namespace quorin
