// BikeEffectBreathing: the breathing glow of an equipped bicycle's frame and wheels. When it
// starts it runs a looping glow (0.1 → 3 over 3 s, 2 s pause, back to 0.1 over 3 s, 2 s pause:
// a 10 s cycle). `Process` gives the materials of the given renders an emission of white times
// the glow, each on a copy of its material made the first time; the frame and wheel switches
// are off, so no part glows unless a caller passes renders. The glow's sequence is placed where
// its time since the start puts it whenever the glow is read, rather than stepped each frame.
//
//   auto* glow = bicyclePart->AddComponent<BikeEffectBreathing>();
//   glow->resource = changer;  glow->frameRenders = {"frame"};  glow->WheelRenders = {"tire_b", "tire_f"};
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Sequence.h"

namespace quorin {

class AccessoryChanger;

class BikeEffectBreathing : public engine::Component {
 public:
  // A material copy with its emission colour.
  struct GlowMaterial {
    std::string name;
    engine::Color emission;
  };

  AccessoryChanger* resource = nullptr;
  std::vector<std::string> frameRenders, WheelRenders;  // render keys of the part
  engine::Color startEmission{0.1f, 0.1f, 0.1f, 1};
  std::map<std::string, GlowMaterial> mats;  // material → its glowing copy
  float glow = 0.1f;  // as last read (Glow)
  engine::ui::SequencePtr s;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void AnimCreate();
  void AnimPlay();
  // The glow now.
  float Glow();
  // Sets the emission of the materials the part's renders `keys` show.
  void Process(const std::vector<std::string>& keys);
  bool ShouldFrameOn() const { return false; }
  bool ShouldWheelOn() const { return false; }

 private:
  double startedAt_ = 0;  // the loop's time at the sequence's start
};

}  // namespace quorin
