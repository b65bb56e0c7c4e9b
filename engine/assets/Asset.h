// One loaded asset: its address, the bytes the bundle holds for it, and readers for the kinds
// the app uses (text, JSON, picture, sound). Keeps its bundle in memory while it lives.
//
//   auto op = engine::Assets::LoadAssetAsync("Assets/_AB/Locales/url.json");
//   co_await op;
//   if (op.Succeeded()) auto names = op.Result()->Json().value("FileName", "");
//
// Main thread (Texture() caches a texture for the UI).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/image/Texture2D.h"
#include "engine/media/AudioClip.h"

namespace quorin::engine {

class Asset {
 public:
  Asset(std::string address, std::string bundleName, std::shared_ptr<const AssetBundle> bundle)
      : address_(std::move(address)), bundleName_(std::move(bundleName)), bundle_(std::move(bundle)) {
    if (bundle_)
      if (const std::string* d = bundle_->Find(address_)) data_ = *d;
  }

  const std::string& address() const { return address_; }
  const std::string& bundleName() const { return bundleName_; }
  // The asset's bytes as stored.
  std::string_view bytes() const { return data_; }
  std::string Text() const { return std::string(data_); }
  // The bytes read as JSON; a discarded value (is_discarded()) when they are not JSON.
  nlohmann::json Json() const { return nlohmann::json::parse(data_.begin(), data_.end(), nullptr, false); }
  // The bytes decoded as a PNG/JPEG picture (decoded once); nullptr when they are not one.
  std::shared_ptr<Texture2D> Texture() const {
    if (!texture_ && !textureTried_) {
      textureTried_ = true;
      texture_ = Texture2D::FromBytes(data_, address_);
    }
    return texture_;
  }
  // The bytes read as a WAV/MP3 sound clip named after the address; nullptr when they are not.
  std::shared_ptr<AudioClip> Clip() const { return AudioClip::FromBytes(data_, address_); }

 private:
  std::string address_;
  std::string bundleName_;
  std::shared_ptr<const AssetBundle> bundle_;
  std::string_view data_;
  mutable std::shared_ptr<Texture2D> texture_;
  mutable bool textureTried_ = false;
};

}  // namespace quorin::engine
