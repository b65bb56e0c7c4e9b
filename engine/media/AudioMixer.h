// The audio mixer: a tree of groups under "Master", each with a volume in decibels, and named
// parameters exposed on group volumes that the app sets by name.
//
//   auto mixer = std::make_shared<engine::AudioMixer>("MainMixer");
//   auto sfx = mixer->AddGroup("SFX");
//   mixer->ExposeParameter("SFXVolumn", sfx);
//   mixer->SetFloat("SFXVolumn", -12);           // dB
//   source->outputAudioMixerGroup = sfx;         // the source is now 12 dB quieter
//
// Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorin::engine {

// Decibel limits of a group volume; at kMinDb or below a group is silent.
constexpr float kMinDb = -80.0f;
constexpr float kMaxDb = 20.0f;

// Linear gain of a level in dB (kMinDb and below give 0).
float DbToLinear(float db);
// Level in dB of a linear gain (0 and below give kMinDb).
float LinearToDb(float linear);

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
      : name_(std::move(name)), parent_(std::move(parent)) {}
  const std::string& name() const { return name_; }
  // "Master/SFX/Click".
  std::string Path() const;
  AudioMixerGroup* parent() const { return parent_.get(); }
  // The group's own level in dB, clamped to kMinDb..kMaxDb.
  float volumeDb() const { return volumeDb_; }
  // Sets the level at once (ends a fade).
  void SetVolumeDb(float db);
  // Moves the level to `db` over `seconds` of virtual time, evenly in dB (at once for 0 or less).
  void FadeTo(float db, double seconds);
  bool fading() const { return fadeLeft_ > 0; }
  // Moves a fade on by `dt` seconds (the sound mixer calls it every frame).
  void AdvanceFade(double dt);
  bool mute = false;
  // The gain a source routed here gets: the product of this group's and its parents' gains.
  float LinearVolume() const;

 private:
  std::string name_;
  std::shared_ptr<AudioMixerGroup> parent_;
  float volumeDb_ = 0;
  float fadeTargetDb_ = 0;
  double fadeLeft_ = 0;
};

class AudioMixer {
 public:
  explicit AudioMixer(std::string name = "AudioMixer");
  const std::string& name() const { return name_; }
  const std::shared_ptr<AudioMixerGroup>& master() const { return groups_.front(); }
  // Adds a group under `parent` (default: Master). Names may repeat under different parents.
  std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name, std::shared_ptr<AudioMixerGroup> parent = nullptr);
  // Groups whose path ends with `subPath` ("SFX", "Master/SFX"); every group for "".
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(const std::string& subPath) const;

  // Exposes the volume of `group` under `parameter`; its current level becomes the default that
  // ClearFloat returns to. Exposing a name again rebinds it.
  void ExposeParameter(const std::string& parameter, std::shared_ptr<AudioMixerGroup> group);
  // Sets an exposed parameter (dB, clamped); false for an unknown name.
  bool SetFloat(const std::string& parameter, float value);
  // Reads an exposed parameter; false (value untouched) for an unknown name.
  bool GetFloat(const std::string& parameter, float& value) const;
  // Returns the parameter to its default; false for an unknown name.
  bool ClearFloat(const std::string& parameter);
  std::vector<std::string> ExposedParameters() const;
  // Moves every group's fade on by `dt` seconds.
  void AdvanceFades(double dt);

 private:
  struct Exposed {
    std::shared_ptr<AudioMixerGroup> group;
    float defaultDb = 0;
  };
  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, Exposed> exposed_;
};

}  // namespace quorin::engine
