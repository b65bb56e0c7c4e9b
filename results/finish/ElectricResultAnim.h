// The entrance of the finish page's generated-energy panel: light, background, title, energy
// amount, CO2 figure, icons and close button fade and slide in on one 1.2 s timeline.
//
//   anim->ResetAnim();   // everything transparent, blocks at their start positions
//   anim->StartAnim();   // one frame later the timeline runs
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sequence.h"

namespace quorin {

class ElectricResultAnim : public engine::Component {
 public:
  engine::ui::Image *lightImage = nullptr, *bg = nullptr, *titleImage = nullptr, *closebutton = nullptr;
  engine::ui::CanvasGroup *electricenergyGroup = nullptr, *co2Group = nullptr, *ecoIconGroup = nullptr;
  engine::GameObject *titleRect = nullptr, *electricenergyRect = nullptr, *co2Rect = nullptr;
  engine::GameObject *titleRectFinishPoint = nullptr, *electricenergyRectFinishpoint = nullptr,
                     *co2RectFinishPoint = nullptr;
  engine::Vector3 titleRectInitialPos, electricenergyRectInitialPos, co2RectInitialPos;
  engine::ui::SequencePtr sequence;
  float bgEndAlpha = 0.7f;
  float lightImageFadeDuration = 0.12f, bgFadeDuration = 0.12f, titleImageFadeDuration = 0.28f,
        titleRectMoveDuration = 0.28f, electricenergyGroupFadeDuration = 0.4f,
        electricenergyRectMoveDuration = 0.4f, co2GroupFadeDuration = 0.24f, co2RectMoveDuration = 0.24f,
        ecoIconGroupFadeDuration = 0.2f, closebuttonFadeDuration = 0.32f;
  float electricenergyGroupInsertTime = 0.2f, co2GroupInsertTime = 0.36f, ecoIconGroupInsertTime = 0.76f,
        closebuttonInsertTime = 0.88f;
  int starts = 0;  // timelines built

  // Builds the panel's parts when the page gives none, and records the start positions.
  void Awake() override;
  void ResetAnim();
  void StartAnim();

 private:
  void Build();
  int generation_ = 0;
};

}  // namespace quorin
