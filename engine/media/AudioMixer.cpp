/*
 * Keeps group levels in decibels and turns them into linear gains on request. Each group shares
 * ownership of its parent, and Path and LinearVolume follow that chain up to the root. An exposed
 * parameter is a name bound to a group, so setting or clearing it goes through SetVolumeDb and
 * ends a running fade.
 */
#include "engine/media/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine {

float DbToLinear(float db) {
  if (!(db > kMinDb)) return 0.0f;  // also NaN
  return std::pow(10.0f, db / 20.0f);
}

float LinearToDb(float linear) {
  if (!(linear > 0.0f)) return kMinDb;
  return std::clamp(20.0f * std::log10(linear), kMinDb, kMaxDb);
}

std::string AudioMixerGroup::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

void AudioMixerGroup::SetVolumeDb(float db) {
  volumeDb_ = std::isnan(db) ? kMinDb : std::clamp(db, kMinDb, kMaxDb);
  fadeLeft_ = 0;
}

void AudioMixerGroup::FadeTo(float db, double seconds) {
  // The negated test also sends a NaN duration down the immediate path.
  if (!(seconds > 0)) {
    SetVolumeDb(db);
    return;
  }
  fadeTargetDb_ = std::isnan(db) ? kMinDb : std::clamp(db, kMinDb, kMaxDb);
  fadeLeft_ = seconds;
}

void AudioMixerGroup::AdvanceFade(double dt) {
  if (fadeLeft_ <= 0 || !(dt > 0)) return;
  if (dt >= fadeLeft_) {
    volumeDb_ = fadeTargetDb_;
    fadeLeft_ = 0;
    return;
  }
  // Covers the share dt / fadeLeft_ of what remains, which keeps the pace even: from 0 to -20 dB
  // over 2 s, steps of 0.5 s give -5, then a third of the remaining -15, so -10.
  volumeDb_ += static_cast<float>((fadeTargetDb_ - volumeDb_) * (dt / fadeLeft_));
  fadeLeft_ -= dt;
}

float AudioMixerGroup::LinearVolume() const {
  float gain = 1.0f;
  for (const AudioMixerGroup* g = this; g; g = g->parent_.get()) {
    if (g->mute) return 0.0f;
    gain *= DbToLinear(g->volumeDb_);
  }
  return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  // Must stay the first entry, because master() returns the front of the list.
  groups_.push_back(std::make_shared<AudioMixerGroup>("Master", nullptr));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name, std::shared_ptr<AudioMixerGroup> parent) {
  auto g = std::make_shared<AudioMixerGroup>(name, parent ? std::move(parent) : master());
  groups_.push_back(g);
  return g;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
  std::vector<std::shared_ptr<AudioMixerGroup>> out;
  for (auto& g : groups_) {
    std::string path = g->Path();
    // A partial match must begin right after a slash: "SFX" matches "Master/SFX", but "FX" does
    // not.
    if (subPath.empty() || path == subPath ||
        (path.size() > subPath.size() && path.ends_with(subPath) && path[path.size() - subPath.size() - 1] == '/'))
      out.push_back(g);
  }
  return out;
}

void AudioMixer::ExposeParameter(const std::string& parameter, std::shared_ptr<AudioMixerGroup> group) {
  if (!group) return;
  // Read before the group pointer is moved from on the next line.
  float db = group->volumeDb();
  exposed_[parameter] = Exposed{std::move(group), db};
}

bool AudioMixer::SetFloat(const std::string& parameter, float value) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  it->second.group->SetVolumeDb(value);
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& value) const {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  value = it->second.group->volumeDb();
  return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  it->second.group->SetVolumeDb(it->second.defaultDb);
  return true;
}

void AudioMixer::AdvanceFades(double dt) {
  for (auto& g : groups_) g->AdvanceFade(dt);
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
  std::vector<std::string> names;
  for (auto& [n, e] : exposed_) names.push_back(n);
  return names;
}

}  // namespace quorin::engine
